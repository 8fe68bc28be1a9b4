/*
 * Keeps a row's values as read and the user's pending edits per column, and writes the edits back
 * with an optimistic check. WriteBack runs in a transaction: it serializes on the borehole,
 * rereads the row, compares the edited columns with their stored values and updates the edited
 * columns only. It then refreshes the stored values of those columns. Read must come first to set
 * the baseline; without it WriteBack writes blindly, with no comparison. Every failure is reported
 * as an EDatabaseError.
 */
#include "ZAV_StoredRow.h"

#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavFormat.h"
#include "ZavQuery.h"

namespace {

// NULL equals NULL; otherwise the values as the engine gave them.
bool SameValue(const QVariant &A, const QVariant &B)
{
    // NULL and an empty text differ, so a text another user emptied counts as a change.
    if (A.isNull() || B.isNull())
        return A.isNull() == B.isNull();
    return A == B;
}

QString SelectStatement(const QString &ATablename, const QStringList &AColumns, const QString &ACondition)
{
    // Column list, table and condition are spliced in as text; values only reach the database as
    // bound parameters in WriteEdits.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(AColumns.join(QStringLiteral(", ")), ATablename, ACondition);
}

// APrj_ID empty: the record names no project.
EDatabaseError StoredTwice(const QString &AKind, const QString &APrj_ID, int ALocID, int ARecID,
                           const QString &AStatement)
{
    // AKind names the record in the message, followed by its LOCID and RECID, then its project
    // when one is known.
    QString Record =
        QStringLiteral("%1 (LOCID %2, RECID %3)").arg(AKind, QString::number(ALocID), QString::number(ARecID));
    if (!APrj_ID.isEmpty())
        Record += QStringLiteral(" im Projekt „%1“").arg(APrj_ID);
    return EDatabaseError(
        Record + QStringLiteral(" ist im Katalog doppelt gespeichert und wird deshalb nicht geschrieben."), AStatement,
        EDatabaseError::ekOther);
}

QList<QVariant> CurrentValues(TZavDataSet &ADataset, const QStringList &AColumns)
{
    QList<QVariant> Result;
    Result.reserve(AColumns.size());
    for (const QString &Column : AColumns) {
        const TZavField &Field = ADataset.FieldByName(Column);
        // NULL becomes an invalid QVariant, so SameValue can tell it from 0 or an empty text.
        Result.append(Field.IsNull() ? QVariant() : Field.Value());
    }
    return Result;
}

} // namespace

void TZAV_StoredRow::Read(TZavDataSet &ADataset, const QStringList &AColumns)
{
    FValues = CurrentValues(ADataset, AColumns);
    FColumns = AColumns;
    FRead = true;
    // FindField, because a table without a PRJ_ID column is accepted; then FKeyed is false and the
    // row is addressed by LOCID and RECID alone.
    const TZavField *Prj_ID = ADataset.FindField(QStringLiteral("PRJ_ID"));
    FKeyed = Prj_ID != nullptr;
    FPrj_ID = Prj_ID && !Prj_ID->IsNull() ? Prj_ID->AsString() : QString();
    // A fresh read is a new baseline, so any edits pending from before are dropped.
    ClearEdits();
}

void TZAV_StoredRow::SetEdit(const QString &AColumn, const QVariant &AValue)
{
    // Editing one column twice keeps a single entry holding the last value, so the UPDATE sets
    // each column once.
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
        // A column that was edited but never read is not restored; its field keeps the edited text
        // even though the edit is forgotten.
        const QVariant Stored = ReadValue(Column, &Read);
        if (Read)
            ARestore(Column, Stored);
    }
    ClearEdits();
}

bool TZAV_StoredRow::SameInEditedColumns(const QList<QVariant> &ANow, const QStringList &AColumns) const
{
    for (const QString &Column : FEditColumns) {
        // Looked up by name, because the order of AColumns need not match the order of FColumns.
        const qsizetype Now = AColumns.indexOf(Column);
        const qsizetype At = FColumns.indexOf(Column);
        // A column never read has nothing to compare with.
        if (Now < 0 || At < 0 || At >= FValues.size() || Now >= ANow.size())
            continue;
        if (!SameValue(ANow[Now], FValues[At]))
            return false;
    }
    return true;
}

// A pending edit wins over the value as read.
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

QString TZAV_StoredRow::RowCondition(int ALocID, int ARecID) const
{
    // Two projects may share LOCIDs and RECIDs: a row read is addressed by its project too.
    const QString Borehole =
        FKeyed ? BoreholeKeyCondition(FPrj_ID, ALocID) : QStringLiteral("(LOCID=%1)").arg(ALocID);
    // For example, an unkeyed row with LOCID 7 and RECID 3 gives "(LOCID=7) AND (RECID=3)".
    return QStringLiteral("%1 AND (RECID=%2)").arg(Borehole).arg(ARecID);
}

int TZAV_StoredRow::WriteEdits(TZavQuery &AQuery, const QString &ATablename, const QString &ACondition) const
{
    QStringList Assignments;
    for (const QString &Column : FEditColumns)
        Assignments.append(QStringLiteral("%1=:%1").arg(Column));
    AQuery.Close();
    AQuery.SetSQL(QStringList{QStringLiteral("UPDATE ") + ATablename,
                              QStringLiteral("SET ") + Assignments.join(QStringLiteral(", ")),
                              QStringLiteral("WHERE ") + ACondition}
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
    // The result is used as the number of rows changed.
    return AQuery.ExecSQL();
}

bool TZAV_StoredRow::WriteBack(TZavQuery &AQuery, const QString &ATablename, int ALocID, int ARecID,
                               const QStringList &AColumns, const QString &AKind, bool AOverwrite)
{
    // Nothing edited: nothing to write, and every stored value stays exactly.
    if (!HasEdits())
        return true;
    TZavConnection &Connection = AQuery.Connection();
    const QString Condition = RowCondition(ALocID, ARecID);
    // Never read, so there is nothing to compare with: the edits are written directly. If no row
    // matched, the result is false and the edits are kept. If more than one matched, the error is
    // thrown before Commit.
    if (!FRead) {
        TZavTransaction Transaction(Connection);
        const int Changed = WriteEdits(AQuery, ATablename, Condition);
        if (Changed > 1)
            throw StoredTwice(AKind, QString(), ALocID, ARecID, AQuery.SQL());
        Transaction.Commit();
        if (Changed == 1)
            ClearEdits();
        return Changed == 1;
    }
    TZavTransaction Transaction(Connection);
    // Another Zavrex client cannot slip its write between this check and this write.
    Connection.SerializeOn(ATablename, ALocID);
    const QString Select = SelectStatement(ATablename, AColumns, Condition);
    AQuery.Close();
    AQuery.SetSQL(Select);
    AQuery.Open();
    // Exactly one match is required: none means the row was deleted, more than one means it is
    // stored twice.
    const int Found = AQuery.RecordCount();
    if (Found == 0) {
        AQuery.Close();
        throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer gelöscht").arg(AKind), Select,
                             EDatabaseError::ekRowDeleted);
    }
    if (Found > 1) {
        AQuery.Close();
        throw StoredTwice(AKind, FPrj_ID, ALocID, ARecID, Select);
    }
    AQuery.First();
    // Only the edited columns are compared, so another user's change to a column this user left
    // alone does not block the write.
    const bool Unchanged = AOverwrite || SameInEditedColumns(CurrentValues(AQuery, AColumns), AColumns);
    AQuery.Close();
    if (!Unchanged)
        throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer geändert").arg(AKind), Select,
                             EDatabaseError::ekRowChanged);
    const int Changed = WriteEdits(AQuery, ATablename, Condition);
    // The row was found a moment earlier, so no row changed now means it vanished in between.
    if (Changed < 1)
        throw EDatabaseError(QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer gelöscht").arg(AKind),
                             AQuery.SQL(), EDatabaseError::ekRowDeleted);
    if (Changed > 1)
        throw StoredTwice(AKind, FPrj_ID, ALocID, ARecID, AQuery.SQL());
    // The written columns now hold what the next write-back compares with; the others keep
    // the values the user saw, so a later edit of one changed meanwhile is still noticed.
    AQuery.SetSQL(Select);
    AQuery.Open();
    AQuery.First();
    // If the reread finds no row, the values as read are kept.
    const QList<QVariant> Written = AQuery.Eof() ? FValues : CurrentValues(AQuery, AColumns);
    AQuery.Close();
    Transaction.Commit();
    // Only the edited columns take the values now stored.
    for (const QString &Column : std::as_const(FEditColumns)) {
        const qsizetype At = FColumns.indexOf(Column);
        const qsizetype Now = AColumns.indexOf(Column);
        if (At >= 0 && At < FValues.size() && Now >= 0 && Now < Written.size())
            FValues[At] = Written[Now];
    }
    ClearEdits();
    return true;
}
