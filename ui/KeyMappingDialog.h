#pragma once

#include "ZAVDictionaries.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QTableWidget;

// Before a key in the exchange form replaces the set: every data field the file holds,
// with its rows and the dictionary its entries go to, which the user may change or set
// to "nicht übernehmen". A field we do not know starts as "nicht übernehmen" unless the
// user assigned it last time.
class TFormZAVKeyMapping : public QDialog
{
    Q_OBJECT

public:
    TFormZAVKeyMapping(const TZAVKeyExchange &AKey, const QString &ASource, QWidget *AParent);

    // The mapping as chosen: every field of the file, a table or empty (left out).
    TZAVKeyMapping Mapping() const;
    // Keeps the mapping for the next time a key is read in the window.
    void Remember() const;
    // The mapping kept last; empty when none was.
    static TZAVKeyMapping Remembered();

    // The list of the field in row ARow; its first entry is "nicht übernehmen".
    QComboBox *TableChoice(int ARow) const;

    QTableWidget *lvFields = nullptr;
    QLabel *LblKept = nullptr;

private:
    void UpdateKept();

    QStringList FFields;
    QList<int> FRows;
};
