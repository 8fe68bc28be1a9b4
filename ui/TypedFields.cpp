/*
 * Turns field texts into typed values and stored values back into field texts. It also asks the
 * user what to do with a value that cannot be stored, and fits line edits with a length limit and
 * a wheel filter. ReadField and FieldText switch on TZavFieldKind: numbers, integers and dates go
 * to the shared readers and formatters, while text stays as typed. LimitToColumn pairs a private
 * length validator, which keeps the last refused input, with a queued handler on inputRejected
 * that reads that input back to build its warning.
 */
#include "TypedFields.h"

#include "MainForm.h"
#include "ZavDialogs.h"

#include <QEvent>
#include <QLineEdit>
#include <QValidator>

namespace {

// Refuses a text longer than the column holds and remembers it, for the message.
class TZavLengthValidator : public QValidator
{
public:
    // Parented to the edit, so it is deleted with it unless LimitToColumn deletes it first.
    TZavLengthValidator(QObject *AParent, int AMaxLength)
        : QValidator(AParent)
        , FMaxLength(AMaxLength)
    {
    }

    // Counts UTF-16 code units, as QString::size does. With a limit of 10, an 11-unit paste
    // returns Invalid and is kept in FRefused. Any accepted text clears FRefused, so a later
    // rejection for another reason finds it no longer than the limit.
    State validate(QString &AInput, int &) const override
    {
        if (AInput.size() <= FMaxLength) {
            FRefused.clear();
            return Acceptable;
        }
        FRefused = AInput;
        return Invalid;
    }

    int MaxLength() const { return FMaxLength; }
    const QString &Refused() const { return FRefused; }

private:
    int FMaxLength;
    // Mutable because validate is const yet must keep the refused text for the inputRejected
    // handler.
    mutable QString FRefused;
};

// Returning true keeps a wheel event from an unfocused widget. Leaving the event unaccepted lets
// Qt hand it on to the parent.
class TZavWheelFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *AWatched, QEvent *AEvent) override
    {
        if (AEvent->type() == QEvent::Wheel) {
            auto *Widget = qobject_cast<QWidget *>(AWatched);
            if (Widget && !Widget->hasFocus()) {
                // Passed on to the scrolling page instead.
                AEvent->ignore();
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }
};

} // namespace

// Number, Integer and Date go through the shared readers; Text falls through to the checks below,
// unconverted.
TZavTyped ReadField(TZavFieldKind AKind, const QString &AText, bool AEmptyTextIsNull)
{
    switch (AKind) {
    case TZavFieldKind::Number: return ReadTypedNumber(AText);
    case TZavFieldKind::Integer: return ReadTypedInteger(AText);
    case TZavFieldKind::Date: return ReadTypedDate(AText);
    case TZavFieldKind::Text: break;
    }
    // With AEmptyTextIsNull false, an empty field is stored as an empty string rather than NULL.
    if (AText.isEmpty())
        return AEmptyTextIsNull ? TZavTyped() : TZavTyped{TZavTyped::tsValue, QStringLiteral(""), QString()};
    return {TZavTyped::tsValue, AText, QString()};
}

// A NULL value gives an empty text for every kind. A Number that does not convert to double, or a
// Date whose days give no text, falls back to the variant's own text.
QString FieldText(TZavFieldKind AKind, const QVariant &AValue)
{
    if (AValue.isNull())
        return QString();
    switch (AKind) {
    case TZavFieldKind::Number: {
        bool Ok = false;
        const double Value = AValue.toDouble(&Ok);
        return Ok ? DblValueToStr(QString(), Value) : AValue.toString();
    }
    case TZavFieldKind::Integer: return ZavNumberLocale().toString(AValue.toLongLong());
    case TZavFieldKind::Date: {
        bool Ok = false;
        const double Days = AValue.toDouble(&Ok);
        const QString Text = Ok ? DateTextOfDays(Days) : QString();
        return Text.isEmpty() ? AValue.toString() : Text;
    }
    case TZavFieldKind::Text: break;
    }
    return AValue.toString();
}

// Returns only true; every other outcome throws after focusing AField. That includes Abbrechen and
// a box closed without a button (mbNone).
bool AskRefusedValue(QWidget *AParent, const QString &ACaption, const QString &ATyped, const QString &AReason,
                     QWidget *AField)
{
    const QString Heading = QStringLiteral("Der Wert „%1“ im Feld „%2“ kann nicht gespeichert werden: %3")
                                .arg(ATyped, ACaption, AReason);
    const TZavDialogs::TButton Chosen = ZavDialogs().MessageDlg(
        AParent, TZavDialogs::mkError, Heading,
        QStringLiteral("Abbrechen: den Wert im Feld korrigieren.\n"
                       "Änderungen verwerfen: die gespeicherten Werte wiederherstellen."),
        TZavDialogs::mbCancel | TZavDialogs::mbDiscard);
    if (Chosen == TZavDialogs::mbDiscard)
        return true;
    if (AField)
        AField->setFocus();
    // The exception carries the same heading the dialog showed.
    throw EZavCommandStopped(Heading);
}

// A second call with the same limit keeps the existing validator and its connection. A different
// limit deletes the old validator, and its connection with it, before a new one is made.
void LimitToColumn(QLineEdit *AEdit, const QString &ACaption, int AMaxLength)
{
    // Qt's own maximum length would cut a pasted text silently.
    AEdit->setMaxLength(32767);
    // A validator of another class gives null here: it is not deleted, only detached by
    // setValidator(nullptr).
    const auto *Old = dynamic_cast<const TZavLengthValidator *>(AEdit->validator());
    if (Old && Old->MaxLength() == AMaxLength)
        return;
    delete Old;
    AEdit->setValidator(nullptr);
    // A limit of 0 or less leaves the edit with no validator, so only the 32767 set above applies.
    if (AMaxLength <= 0)
        return;
    auto *Validator = new TZavLengthValidator(AEdit, AMaxLength);
    AEdit->setValidator(Validator);
    // Made on the validator: a later limit replaces both. Queued: a paste is undone only
    // after the signal, while a text the program sets stays, and is not for a message.
    QObject::connect(AEdit, &QLineEdit::inputRejected, Validator, [AEdit, Validator, ACaption] {
        // Refused for a reason of its own (read-only, ...), or not refused after all.
        if (Validator->Refused().size() <= Validator->MaxLength() || Validator->Refused() == AEdit->text())
            return;
        // Copied before the modal dialog so the message keeps this text even if validate runs
        // again while it is open.
        const QString Refused = Validator->Refused();
        ZavDialogs().MessageDlg(
            AEdit, TZavDialogs::mkWarning,
            QStringLiteral("Der Text ist zu lang für das Feld „%1“").arg(ACaption),
            QStringLiteral("Das Feld nimmt höchstens %1 Zeichen auf; der Text „%2“ hätte %3. Nichts wurde eingefügt.")
                .arg(Validator->MaxLength())
                .arg(Refused)
                .arg(Refused.size()),
            TZavDialogs::mbOK);
    }, Qt::QueuedConnection);
}

// The filter is parented to the widget and is deleted with it.
void WheelOnlyWithFocus(QWidget *AWidget)
{
    // The wheel alone gives no focus either.
    AWidget->setFocusPolicy(Qt::StrongFocus);
    AWidget->installEventFilter(new TZavWheelFilter(AWidget));
}
