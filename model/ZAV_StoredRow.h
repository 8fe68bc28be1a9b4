#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>


class TZavDataSet;
class TZavQuery;

// The stored values of the columns a record writes back, as the engine gave them when the
// record was read, and the columns edited since, with the values to store. A write-back
// writes the edited columns only, so every other column keeps its stored value exactly,
// and it compares the stored values with the row as it is now, so that another user's
// change is never overwritten silently.
class TZAV_StoredRow
{
public:
    // Takes the values of AColumns and the project key (PRJ_ID) from the data set's current
    // row; forgets the edits.
    void Read(TZavDataSet &ADataset, const QStringList &AColumns);

    // Column AColumn (as named in the columns read) is to be written with AValue (a null
    // QVariant for NULL).
    void SetEdit(const QString &AColumn, const QVariant &AValue);
    bool HasEdits() const { return !FEditColumns.isEmpty(); }
    const QStringList &EditedColumns() const { return FEditColumns; }
    const QList<QVariant> &EditedValues() const { return FEditValues; }
    void ClearEdits();
    // Hands the value as read of each edited column to ARestore (columns never read are
    // skipped), then forgets the edits.
    void DiscardEdits(const std::function<void(const QString &, const QVariant &)> &ARestore);
    // The value of AColumn as it stands: as edited, else as read; AFound false when it was
    // neither edited nor read.
    QVariant Value(const QString &AColumn, bool *AFound = nullptr) const;
    // The value of AColumn as read, edits aside.
    QVariant ReadValue(const QString &AColumn, bool *AFound = nullptr) const;

    // Writes a record back into its row of ATablename, in one transaction on AQuery's
    // connection that holds the borehole's rows of that table against other clients. The
    // row is the one read: project key as read, LOCID = ALocID, RECID = ARecID (a record
    // never read, or read from a table without PRJ_ID, by LOCID and RECID alone). It is
    // read again (AColumns, a plain SELECT on AQuery); gone, it raises EDatabaseError
    // ekRowDeleted with "<AKind> wurde inzwischen von einem anderen Benutzer gelöscht",
    // holding other values than read, ekRowChanged with "... geändert". Else one UPDATE
    // writes the edited columns, "SET C1=:C1, ...", and the values are read anew. Without
    // values read the row is written unchecked. A key stored more than once (catalogues
    // taken over from Access have no unique key) is never written: ekOther, "<AKind>
    // (LOCID n, RECID m) im Projekt „P“ ist im Katalog doppelt gespeichert ..." (no
    // project named for an empty key), and so is any UPDATE that changed more than one
    // row (rolled back). True when the UPDATE changed exactly
    // one row, or when nothing was edited (then nothing is written); false when a record
    // never read finds no row. The edits are forgotten once written.
    // Only the edited columns are compared: another user's change of a column not written
    // here is no conflict. AOverwrite writes over another user's change knowingly (a row
    // deleted meanwhile still raises ekRowDeleted).
    bool WriteBack(TZavQuery &AQuery, const QString &ATablename, int ALocID, int ARecID, const QStringList &AColumns,
                   const QString &AKind, bool AOverwrite = false);

private:
    // Whether ANow (values of AColumns as stored now) holds in every edited column the
    // value as read.
    bool SameInEditedColumns(const QList<QVariant> &ANow, const QStringList &AColumns) const;
    // The WHERE condition of the record's row.
    QString RowCondition(int ALocID, int ARecID) const;
    // The UPDATE of the edited columns in the rows of ACondition; yields the rows it changed.
    int WriteEdits(TZavQuery &AQuery, const QString &ATablename, const QString &ACondition) const;

    QStringList FColumns; // as read
    QList<QVariant> FValues;
    QStringList FEditColumns;
    QList<QVariant> FEditValues;
    // Kept apart from FValues: a record without columns to compare is still one read.
    bool FRead = false;
    // The row's PRJ_ID as read (NULL as empty); FKeyed false when the row had no such column.
    QString FPrj_ID;
    bool FKeyed = false;
};
