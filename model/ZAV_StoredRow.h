#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class TZavDataSet;
class TZavQuery;

// The stored values of the columns a record writes back, as the engine gave them when the
// record was read. A write-back compares them with the row as it is now, so that another
// user's change is never overwritten silently.
class TZAV_StoredRow
{
public:
    // Takes the values of AColumns from the data set's current row.
    void Read(TZavDataSet &ADataset, const QStringList &AColumns);

    // Writes a record back into its row (LOCID = ALocID, RECID = ARecID) of ATablename, in
    // one transaction on AQuery's connection that holds the borehole's rows of that table
    // against other clients: the row is read again (AColumns, a plain SELECT on AQuery);
    // gone, it raises EDatabaseError ekRowDeleted with "<AKind> wurde inzwischen von einem
    // anderen Benutzer gelöscht", holding other values than read, ekRowChanged with "...
    // geändert". Else AWrite runs the record's UPDATE (yielding the rows it changed) and the
    // values are read anew. Without values read the row is written unchecked. A LOCID/RECID
    // pair stored twice (catalogues taken over from Access have no unique key) counts as
    // unchanged while one of its rows holds the values read, and is written as a whole.
    // True when AWrite changed exactly one row.
    bool WriteBack(TZavQuery &AQuery, const QString &ATablename, int ALocID, int ARecID, const QStringList &AColumns,
                   const QString &AKind, const std::function<int()> &AWrite);

private:
    QList<QVariant> FValues;
    // Kept apart from FValues: a record without columns to compare is still one read.
    bool FRead = false;
};
