#include "ZAV_StoredRow.h"

#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"

namespace {

// NULL equals NULL; otherwise the values as the engine gave them.
bool SameValue(const QVariant &A, const QVariant &B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    return A == B;
}

QString SelectStatement(const QString &ATablename, const QStringList &AColumns, int ALocID, int ARecID)
{
    return QStringLiteral("SELECT %1 FROM %2 WHERE (LOCID=%3) AND (RECID=%4)")
        .arg(AColumns.join(QStringLiteral(", ")), ATablename)
        .arg(ALocID)
        .arg(ARecID);
}

QList<QVariant> CurrentValues(TZavDataSet &ADataset, const QStringList &AColumns)
{
    QList<QVariant> Result;
    Result.reserve(AColumns.size());
    for (const QString &Column : AColumns) {
        const TZavField &Field = ADataset.FieldByName(Column);
        Result.append(Field.IsNull() ? QVariant() : Field.Value());
    }
    return Result;
}

bool SameValues(const QList<QVariant> &A, const QList<QVariant> &B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype I = 0; I < A.size(); ++I) {
        if (!SameValue(A[I], B[I]))
            return false;
    }
    return true;
}

} // namespace

void TZAV_StoredRow::Read(TZavDataSet &ADataset, const QStringList &AColumns)
{
    FValues = CurrentValues(ADataset, AColumns);
    FColumns = AColumns;
    FRead = true;
    ClearEdits();
}

void TZAV_StoredRow::SetEdit(const QString &AColumn, const QVariant &AValue)
{
    const qsizetype At = FEditColumns.indexOf(AColumn);
    if (At >= 0) {
        FEditValues[At] = AValue;
        return;
    }
    FEditColumns.append(AColumn);
    FEditValues.append(AValue);
}

void TZAV_StoredRow::ClearEdits()
{
    FEditColumns.clear();
    FEditValues.clear();
}

void TZAV_StoredRow::DiscardEdits(const std::function<void(const QString &, const QVariant &)> &ARestore)
{
    // A copy: restoring may mark the column edited again.
    const QStringList Columns = FEditColumns;
    for (const QString &Column : Columns) {
        bool Read = false;
        const QVariant Stored = ReadValue(Column, &Read);
        if (Read)
            ARestore(Column, Stored);
    }
    ClearEdits();
}

QVariant TZAV_StoredRow::Value(const QString &AColumn, bool *AFound) const
{
    const qsizetype At = FEditColumns.indexOf(AColumn);
    if (At < 0)
        return ReadValue(AColumn, AFound);
    if (AFound)
        *AFound = true;
    return FEditValues[At];
}

QVariant TZAV_StoredRow::ReadValue(const QString &AColumn, bool *AFound) const
{
    const qsizetype At = FColumns.indexOf(AColumn);
    const bool Found = At >= 0 && At < FValues.size();
    if (AFound)
        *AFound = Found;
    return Found ? FValues[At] : QVariant();
}

int TZAV_StoredRow::WriteEdits(TZavQuery &AQuery, const QString &ATablename, int ALocID, int ARecID) const
{
    QStringList Assignments;
    for (const QString &Column : FEditColumns)
        Assignments.append(QStringLiteral("%1=:%1").arg(Column));
    AQuery.Close();
    AQuery.SetSQL(QStringList{QStringLiteral("UPDATE ") + ATablename,
                              QStringLiteral("SET ") + Assignments.join(QStringLiteral(", ")),
                              QStringLiteral("WHERE (LOCID=%1) AND (RECID=%2)").arg(ALocID).arg(ARecID)}
                      .join(u'\n'));
    for (qsizetype I = 0; I < FEditColumns.size(); ++I) {
        // An empty text stays an empty text; a null QVariant binds NULL.
        if (FEditValues[I].isNull())
            AQuery.ParamByName(FEditColumns[I]).Clear();
        else if (FEditValues[I].typeId() == QMetaType::QString)
            AQuery.ParamByName(FEditColumns[I]).SetAsString(FEditValues[I].toString());
        else
            AQuery.ParamByName(FEditColumns[I]).SetValue(FEditValues[I]);
    }
    return AQuery.ExecSQL();
}

bool TZAV_StoredRow::WriteBack(TZavQuery &AQuery, const QString &ATablename, int ALocID, int ARecID,
                               const QStringList &AColumns, const QString &AKind)
{
    // Nothing edited: nothing to write, and every stored value stays exactly.
    if (!HasEdits())
        return true;
    if (!FRead) {
        const bool Written = WriteEdits(AQuery, ATablename, ALocID, ARecID) == 1;
        if (Written)
            ClearEdits();
        return Written;
    }
    TZavConnection &Connection = AQuery.Connection();
    TZavTransaction Transaction(Connection);
    // Another Zavrex client cannot slip its write between this check and this write.
    Connection.SerializeOn(ATablename, ALocID);
    const QString Select = SelectStatement(ATablename, AColumns, ALocID, ARecID);
    AQuery.Close();
    AQuery.SetSQL(Select);
    AQuery.Open();
    if (AQuery.RecordCount() == 0) {
        AQuery.Close();
        throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer gelöscht").arg(AKind), Select,
                             EDatabaseError::ekRowDeleted);
    }
    bool Unchanged = false;
    for (AQuery.First(); !AQuery.Eof() && !Unchanged; AQuery.Next())
        Unchanged = SameValues(CurrentValues(AQuery, AColumns), FValues);
    AQuery.Close();
    if (!Unchanged)
        throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer geändert").arg(AKind), Select,
                             EDatabaseError::ekRowChanged);
    const int Changed = WriteEdits(AQuery, ATablename, ALocID, ARecID);
    if (Changed < 1)
        throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer gelöscht").arg(AKind),
                             AQuery.SQL(), EDatabaseError::ekRowDeleted);
    // The stored values now are what the next write-back compares with. Rows of a pair
    // stored twice hold the same written values now; should the row not be found, the
    // values read stay, so that the next write-back is still checked.
    AQuery.SetSQL(Select);
    AQuery.Open();
    AQuery.First();
    const QList<QVariant> Written = AQuery.Eof() ? FValues : CurrentValues(AQuery, AColumns);
    AQuery.Close();
    Transaction.Commit();
    FValues = Written;
    ClearEdits();
    return Changed == 1;
}
