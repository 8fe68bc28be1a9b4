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

} // namespace

void TZAV_StoredRow::Read(TZavDataSet &ADataset, const QStringList &AColumns)
{
    FValues = CurrentValues(ADataset, AColumns);
}

bool TZAV_StoredRow::WriteBack(TZavQuery &AQuery, const QString &ATablename, int ALocID, int ARecID,
                               const QStringList &AColumns, const QString &AKind, const std::function<int()> &AWrite)
{
    if (FValues.isEmpty())
        return AWrite() == 1;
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
    const QList<QVariant> Now = CurrentValues(AQuery, AColumns);
    AQuery.Close();
    for (qsizetype I = 0; I < Now.size(); ++I) {
        if (!SameValue(Now[I], FValues.value(I)))
            throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer geändert").arg(AKind),
                                 Select, EDatabaseError::ekRowChanged);
    }
    const int Changed = AWrite();
    if (Changed != 1)
        throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer gelöscht").arg(AKind),
                             AQuery.SQL(), EDatabaseError::ekRowDeleted);
    // The stored values now are what the next write-back compares with.
    AQuery.SetSQL(Select);
    AQuery.Open();
    const QList<QVariant> Written = AQuery.RecordCount() == 1 ? CurrentValues(AQuery, AColumns) : QList<QVariant>();
    AQuery.Close();
    Transaction.Commit();
    FValues = Written;
    return true;
}
