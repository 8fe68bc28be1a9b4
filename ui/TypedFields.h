#pragma once

#include "ZavNumbers.h"

#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;

// What the pages' edit fields share: how a field's text becomes the value stored and a
// stored value the field's text, the question when a typed value cannot be stored, the
// limit of a field to what its column holds, and pick lists that ignore a passing wheel.

enum class TZavFieldKind { Text, Number, Integer, Date };

// The value typed into a field of that kind. An empty field is NULL (for text: an empty
// text, when AEmptyTextIsNull is false).
TZavTyped ReadField(TZavFieldKind AKind, const QString &AText, bool AEmptyTextIsNull = true);
// The text a field of that kind shows for a stored value (NULL: empty); numbers with two
// decimals, dates with their time of day.
QString FieldText(TZavFieldKind AKind, const QVariant &AValue);

// The value ATyped in the field ACaption cannot be stored (AReason why): says so, with the
// choice "Abbrechen" (stay and correct) or "Änderungen verwerfen". Returns true when the
// user chose to discard the changes; otherwise ends the command (EZavCommandStopped), the
// text staying in its field, which takes the focus (AField, when given).
bool AskRefusedValue(QWidget *AParent, const QString &ACaption, const QString &ATyped, const QString &AReason,
                     QWidget *AField = nullptr);

// AEdit takes no more than AMaxLength UTF-16 code units (0: no limit); a paste or a key
// that would exceed it is refused with a message naming ACaption, never cut.
void LimitToColumn(QLineEdit *AEdit, const QString &ACaption, int AMaxLength);

// A pick list or number field reacts to the mouse wheel only while it has the keyboard
// focus: scrolling the page over it changes nothing.
void WheelOnlyWithFocus(QWidget *AWidget);
