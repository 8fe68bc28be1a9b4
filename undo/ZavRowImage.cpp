/*
 * Snapshots the rows that a WHERE scope selects in one or more tables, so that they can later be
 * removed or put back as an undo step. Take reads every table inside one deferred transaction;
 * TakeBorehole, TakeRecords and TakeLayer build the scope and the record's German name.
 * MatchesStored and Remove read the scope again and compare it row by row through Compare and
 * SameStored. Remove and Restore first serialize on every (table, LOCID) they touch. Restore
 * refuses when the master row is gone or the scope already holds rows, and only then inserts.
 */
#include "ZavRowImage.h"

#include "DMBorehole.h"
#include "ZAV_Layer.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavFormat.h"
#include "ZavQuery.h"

#include <QSet>

#include <bit>
#include <cstdint>

namespace {

// %2 is FWhereSql placed verbatim into the statement; named parameters in it are filled from FBind
// by BindScope.
const QString QSelectScope = QStringLiteral("SELECT * FROM %1 WHERE %2");
const QString QCountScope = QStringLiteral("SELECT COUNT(*) AS NROWS FROM %1 WHERE %2");
const QString QDeleteScope = QStringLiteral("DELETE FROM %1 WHERE %2");
const QString QInsertRow = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)");

// "Die Schicht (LOCID 3, RECID 2) im Projekt „NEU“", as the data module names records.
QString RecordName(const QString &AWhat, const QString &APrj_ID, int ALocID, const QList<int> &ARecIDs = {})
{
    // Without a project the suffix is dropped, e.g. ("Die Bohrung", "", 5) gives "Die Bohrung
    // (LOCID 5)".
    QStringList RecIDs;
    for (int RecID : ARecIDs)
        RecIDs.append(QString::number(RecID));
    QString Result = RecIDs.isEmpty()
                         ? QStringLiteral("%1 (LOCID %2)").arg(AWhat).arg(ALocID)
                         : QStringLiteral("%1 (LOCID %2, RECID %3)").arg(AWhat).arg(ALocID).arg(RecIDs.join(u", "));
    if (!APrj_ID.isEmpty())
        Result += QStringLiteral(" im Projekt „%1“").arg(APrj_ID);
    return Result;
}

// Pronouns after the record's grammatical gender: "Der Wasserstand ...: seine Kennung".
bool Masculine(const QString &AWhat)
{
    // Only a text starting with "Der " or "Das " takes seine/er. Everything else, "Die Schicht" as
    // well as the lowercase "die Bohrung", takes ihre/sie.
    return AWhat.startsWith(u"Der ") || AWhat.startsWith(u"Das ");
}
QString Possessive(const QString &AWhat)
{
    return Masculine(AWhat) ? QStringLiteral("seine") : QStringLiteral("ihre");
}
QString Pronoun(const QString &AWhat)
{
    return Masculine(AWhat) ? QStringLiteral("er") : QStringLiteral("sie");
}

void SetParam(TZavQuery &AQuery, const QString &AName, const QVariant &AValue)
{
    // A null value becomes SQL NULL through Clear. Strings go through SetAsString, and every other
    // type is bound by SetValue.
    TZavParam &Param = AQuery.ParamByName(AName);
    // An empty text binds an empty text, never NULL.
    if (AValue.isNull())
        Param.Clear();
    else if (AValue.typeId() == QMetaType::QString)
        Param.SetAsString(AValue.toString());
    else
        Param.SetValue(AValue);
}

} // namespace

// Stored equality, stricter than QVariant's: null equals only null. Doubles are compared bit for
// bit, so 0.0 and -0.0 differ and a NaN equals an identical NaN. A double never equals an integer,
// so 1.0 and 1 differ. A string equals only a string, so "1" and 1 differ. All other pairs use
// QVariant's ==.
bool TZavRowImage::SameStored(const QVariant &A, const QVariant &B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() && B.isNull();
    const bool ADouble = A.typeId() == QMetaType::Double;
    const bool BDouble = B.typeId() == QMetaType::Double;
    if (ADouble || BDouble)
        return ADouble && BDouble && std::bit_cast<std::uint64_t>(A.toDouble()) == std::bit_cast<std::uint64_t>(B.toDouble());
    const bool AText = A.typeId() == QMetaType::QString;
    const bool BText = B.typeId() == QMetaType::QString;
    if (AText || BText)
        return AText && BText && A.toString() == B.toString();
    return A == B;
}

// TakeBorehole and TakeRecords pass an empty map, so for their images nothing is bound here.
void TZavRowImage::BindScope(TZavQuery &AQuery) const
{
    for (auto It = FBind.constBegin(); It != FBind.constEnd(); ++It)
        SetParam(AQuery, It.key(), It.value());
}

// Column names are upper-cased so that lookups of "LOCID" and "RECID" find them whatever case the
// database reports. Each row holds its values in the same order as Columns.
TZavRowImage::TTableRows TZavRowImage::ReadScope(TZavConnection &AConnection, const QString &ATable) const
{
    TZavQuery Query(AConnection);
    Query.SetSQL(QSelectScope.arg(ATable, FWhereSql));
    BindScope(Query);
    Query.Open();
    TTableRows Result;
    Result.Table = ATable;
    for (int I = 0; I < Query.FieldCount(); ++I)
        Result.Columns.append(Query.Fields(I).FieldName().toUpper());
    Result.Rows.reserve(Query.RecordCount());
    for (Query.First(); !Query.Eof(); Query.Next()) {
        QList<QVariant> Row;
        Row.reserve(Query.FieldCount());
        for (int I = 0; I < Query.FieldCount(); ++I)
            Row.append(Query.Fields(I).Value());
        Result.Rows.append(Row);
    }
    Query.Close();
    return Result;
}

TZavRowImage TZavRowImage::Take(TZavConnection &AConnection, const QStringList &ATables, const QString &AWhereSql,
                                const QVariantMap &ABind, const QString &AWhat)
{
    TZavRowImage Result;
    Result.FWhat = AWhat;
    Result.FWhereSql = AWhereSql;
    Result.FBind = ABind;
    // One snapshot of all tables: a file keeps writers out until the last table is read.
    TZavTransaction Transaction(AConnection, TZavTransaction::tmDeferred);
    for (const QString &Table : ATables)
        Result.FTables.append(Result.ReadScope(AConnection, Table));
    Transaction.Commit();
    return Result;
}

// The samples table is taken out and put back directly before the water-level table, wherever it
// stood before. Remove deletes in the reverse of this list.
TZavRowImage TZavRowImage::TakeBorehole(TDMBorehole &ADataModule, int ALocID, const QString &APrj_ID)
{
    // Layers, samples, water levels in the order the data module's borehole delete holds
    // them, so that a server never sees the two wait for each other.
    QStringList Tables = ADataModule.BoreholeTablenames();
    Tables.removeOne(ADataModule.S3ProbenTablename());
    Tables.insert(Tables.indexOf(ADataModule.S3GrundWTablename()), ADataModule.S3ProbenTablename());
    return Take(ADataModule.ConnBorehole, Tables, BoreholeKeyCondition(APrj_ID, ALocID), {},
                RecordName(QStringLiteral("Die Bohrung"), APrj_ID, ALocID));
}

// RECIDs {2, 5} give "<key condition> AND (RECID IN (2, 5))". Only the first RECID appears in the
// name, as "(LOCID 3, RECID 2)". The master fields let Restore refuse when the borehole row itself
// is gone.
TZavRowImage TZavRowImage::TakeRecords(TDMBorehole &ADataModule, const QString &ATable, int ALocID,
                                       const QString &APrj_ID, const QList<int> &ARecIDs, const QString &AWhat)
{
    QStringList RecIDs;
    for (int RecID : ARecIDs)
        RecIDs.append(QString::number(RecID));
    const QString Where = QStringLiteral("%1 AND (RECID IN (%2))")
                              .arg(BoreholeKeyCondition(APrj_ID, ALocID), RecIDs.join(QStringLiteral(", ")));
    TZavRowImage Result =
        Take(ADataModule.ConnBorehole, {ATable}, Where, {}, RecordName(AWhat, APrj_ID, ALocID, ARecIDs.mid(0, 1)));
    Result.FMasterTable = ADataModule.S3Tablename();
    Result.FMasterWhere = BoreholeKeyCondition(APrj_ID, ALocID);
    // Lowercase because the name stands in the middle of Restore's sentence.
    Result.FMasterName = RecordName(QStringLiteral("die Bohrung"), APrj_ID, ALocID);
    return Result;
}

TZavRowImage TZavRowImage::TakeLayer(TDMBorehole &ADataModule, int ALocID, const QString &APrj_ID,
                                     const TAbstractZAV_Layer &ALayer)
{
    // A layer brings the RECIDs of its sublayers, so they go and come back with it. A sublayer
    // alone, where the dynamic_cast fails, contributes only its own RECID and is named "Die
    // Unterschicht".
    QList<int> RecIDs{ALayer.RecID()};
    const auto *Layer = dynamic_cast<const TZAV_Layer *>(&ALayer);
    if (Layer) {
        for (TObject *Sub : *Layer->SubLayers())
            RecIDs.append(static_cast<TZAV_SubLayer *>(Sub)->RecID());
    }
    return TakeRecords(ADataModule, ADataModule.S3SchichtTablename(), ALocID, APrj_ID, RecIDs,
                       Layer ? QStringLiteral("Die Schicht") : QStringLiteral("Die Unterschicht"));
}

QStringList TZavRowImage::Tables() const
{
    QStringList Result;
    for (const TTableRows &Table : FTables)
        Result.append(Table.Table);
    return Result;
}

int TZavRowImage::RowCount() const
{
    int Result = 0;
    for (const TTableRows &Table : FTables)
        Result += int(Table.Rows.size());
    return Result;
}

// The table name is matched case-insensitively; an unknown table gives an empty list, and Rows
// does the same.
QStringList TZavRowImage::Columns(const QString &ATable) const
{
    for (const TTableRows &Table : FTables)
        if (Table.Table.compare(ATable, Qt::CaseInsensitive) == 0)
            return Table.Columns;
    return {};
}

QList<QList<QVariant>> TZavRowImage::Rows(const QString &ATable) const
{
    for (const TTableRows &Table : FTables)
        if (Table.Table.compare(ATable, Qt::CaseInsensitive) == 0)
            return Table.Rows;
    return {};
}

// Tables without a LOCID column and rows whose LOCID is null are skipped. Each distinct LOCID is
// serialized once per table, e.g. three rows with LOCID 7 give a single SerializeOn(table, 7).
void TZavRowImage::Serialize(TZavConnection &AConnection) const
{
    // The same (table, LOCID) the data module's writes take, so that no client of ours
    // writes these rows between the check and the write.
    for (const TTableRows &Table : FTables) {
        const qsizetype LocIDColumn = Table.Columns.indexOf(QStringLiteral("LOCID"));
        if (LocIDColumn < 0)
            continue;
        QSet<int> Done;
        for (const QList<QVariant> &Row : Table.Rows) {
            const int LocID = Row[LocIDColumn].toInt();
            if (!Row[LocIDColumn].isNull() && !Done.contains(LocID)) {
                AConnection.SerializeOn(Table.Table, LocID);
                Done.insert(LocID);
            }
        }
    }
}

// Columns are matched by name, and columns added since the snapshot are ignored. A column that is
// gone only matters when rows were taken; with no rows its -1 in At is never read.
TZavRowImage::TDifference TZavRowImage::Compare(const TTableRows &ATaken, const TTableRows &ANow,
                                                QString &ADetail) const
{
    // Where each column taken stands now; a column gone changes every row that had one.
    QList<qsizetype> At;
    for (const QString &Column : ATaken.Columns) {
        At.append(ANow.Columns.indexOf(Column));
        if (At.last() < 0 && !ATaken.Rows.isEmpty()) {
            ADetail = QStringLiteral("Tabelle %1, Spalte %2").arg(ATaken.Table, Column);
            return dfChanged;
        }
    }
    auto Same = [&](const QList<QVariant> &ATakenRow, const QList<QVariant> &ANowRow, QString *AColumn) {
        for (qsizetype C = 0; C < ATaken.Columns.size(); ++C) {
            if (!SameStored(ATakenRow[C], ANowRow[At[C]])) {
                if (AColumn)
                    *AColumn = ATaken.Columns[C];
                return false;
            }
        }
        return true;
    };
    // The rows as a multiset: a catalogue taken over from Access may hold a row twice.
    QList<bool> Used(ANow.Rows.size(), false);
    // Matching is greedy: each taken row claims the first unused row that is equal to it. With
    // taken [A, A] and now [A], the second A finds no match and falls through to the RECID check.
    for (const QList<QVariant> &Row : ATaken.Rows) {
        qsizetype Match = -1;
        for (qsizetype N = 0; N < ANow.Rows.size() && Match < 0; ++N)
            if (!Used[N] && Same(Row, ANow.Rows[N], nullptr))
                Match = N;
        if (Match >= 0) {
            Used[Match] = true;
            continue;
        }
        // Not there as taken: is a row with its identifiers still there (changed) or none?
        const qsizetype RecIDColumn = ATaken.Columns.indexOf(QStringLiteral("RECID"));
        for (qsizetype N = 0; N < ANow.Rows.size(); ++N) {
            if (RecIDColumn >= 0 && SameStored(Row[RecIDColumn], ANow.Rows[N][At[RecIDColumn]])) {
                QString Column;
                Same(Row, ANow.Rows[N], &Column);
                ADetail = QStringLiteral("Tabelle %1, Spalte %2").arg(ATaken.Table, Column);
                return dfChanged;
            }
        }
        // Without a RECID column, or with no current row carrying that RECID, the row counts as
        // deleted.
        ADetail = QStringLiteral("Tabelle %1").arg(ATaken.Table);
        return dfGone;
    }
    // Current rows that no taken row claimed mean rows were added to the scope, which counts as a
    // change.
    if (Used.contains(false)) {
        ADetail = QStringLiteral("Tabelle %1: neue Zeilen").arg(ATaken.Table);
        return dfChanged;
    }
    return dfNone;
}

// AWhy is optional. Example: "Die Bohrung (LOCID 5) wurde inzwischen von einem anderen Benutzer
// gelöscht (Tabelle …)." On a difference it returns before Commit.
bool TZavRowImage::MatchesStored(TZavConnection &AConnection, QString *AWhy) const
{
    TZavTransaction Transaction(AConnection, TZavTransaction::tmDeferred);
    for (const TTableRows &Table : FTables) {
        QString Detail;
        const TDifference Difference = Compare(Table, ReadScope(AConnection, Table.Table), Detail);
        if (Difference != dfNone) {
            if (AWhy)
                *AWhy = QStringLiteral("%1 wurde inzwischen von einem anderen Benutzer %2 (%3).")
                            .arg(FWhat, Difference == dfGone ? QStringLiteral("gelöscht") : QStringLiteral("geändert"),
                                 Detail);
            return false;
        }
    }
    Transaction.Commit();
    if (AWhy)
        AWhy->clear();
    return true;
}

// Runs in a write transaction. It serializes first, so the check and the delete happen under the
// same per-(table, LOCID) lock. Any difference throws EDatabaseError with ekRowDeleted or
// ekRowChanged before anything is deleted.
void TZavRowImage::Remove(TZavConnection &AConnection) const
{
    TZavTransaction Transaction(AConnection);
    Serialize(AConnection);
    for (const TTableRows &Table : FTables) {
        QString Detail;
        const TDifference Difference = Compare(Table, ReadScope(AConnection, Table.Table), Detail);
        if (Difference != dfNone)
            throw EDatabaseError(
                QStringLiteral("%1 kann nicht entfernt werden: %2 wurde inzwischen von einem anderen Benutzer %3 (%4).")
                    .arg(FWhat, Pronoun(FWhat),
                         Difference == dfGone ? QStringLiteral("gelöscht") : QStringLiteral("geändert"), Detail),
                QSelectScope.arg(Table.Table, FWhereSql),
                Difference == dfGone ? EDatabaseError::ekRowDeleted : EDatabaseError::ekRowChanged);
    }
    // Children before the master row, as the data module deletes a borehole.
    TZavQuery Query(AConnection);
    // Works from the last table to the first; tables that had no rows taken run no DELETE at all.
    for (qsizetype T = FTables.size() - 1; T >= 0; --T) {
        const TTableRows &Table = FTables[T];
        if (Table.Rows.isEmpty())
            continue;
        Query.SetSQL(QDeleteScope.arg(Table.Table, FWhereSql));
        BindScope(Query);
        // With 4 rows taken but 5 deleted, a row entered the scope after the check; the error
        // leaves the transaction uncommitted.
        const int Deleted = Query.ExecSQL();
        // A program without our lock wrote meanwhile (a server): nothing is kept.
        if (Deleted != Table.Rows.size())
            throw EDatabaseError(
                QStringLiteral("%1 kann nicht entfernt werden: %2 wurde inzwischen von einem anderen Benutzer geändert.")
                    .arg(FWhat, Pronoun(FWhat)),
                Query.SQL(), EDatabaseError::ekRowChanged);
    }
    Transaction.Commit();
}

void TZavRowImage::Restore(TZavConnection &AConnection) const
{
    TZavTransaction Transaction(AConnection);
    Serialize(AConnection);
    TZavQuery Query(AConnection);
    // Only images from TakeRecords have a master table; a whole borehole has no row above it to
    // check.
    if (!FMasterTable.isEmpty()) {
        Query.SetSQL(QCountScope.arg(FMasterTable, FMasterWhere));
        Query.Open();
        const int Masters = Query.FieldByName(QStringLiteral("NROWS")).AsInteger();
        Query.Close();
        if (Masters == 0)
            throw EDatabaseError(
                QStringLiteral("%1 kann nicht wiederhergestellt werden: %2 wurde inzwischen von einem anderen Benutzer "
                               "gelöscht.")
                    .arg(FWhat, FMasterName),
                Query.SQL(), EDatabaseError::ekRowDeleted);
    }
    // All checked before the first insert: a refusal writes nothing, even outside a
    // transaction of the caller's.
    for (const TTableRows &Table : FTables) {
        if (Table.Rows.isEmpty())
            continue;
        Query.SetSQL(QCountScope.arg(Table.Table, FWhereSql));
        BindScope(Query);
        Query.Open();
        const int Taken = Query.FieldByName(QStringLiteral("NROWS")).AsInteger();
        Query.Close();
        // Any row already in the scope refuses the whole restore, e.g. a single reused layer
        // RECID.
        if (Taken > 0)
            throw EDatabaseError(QStringLiteral("%1 kann nicht wiederhergestellt werden: %2 Kennung ist inzwischen "
                                                "vergeben.")
                                     .arg(FWhat, Possessive(FWhat)),
                                 Query.SQL(), EDatabaseError::ekRowChanged);
    }
    for (const TTableRows &Table : FTables) {
        if (Table.Rows.isEmpty())
            continue;
        // Parameters by place, not by column name: a catalogue made elsewhere may name a
        // column in a way no parameter can be named.
        QStringList Params;
        // Columns LOCID, RECID, TEUFE give ":V0, :V1, :V2", bound per row as V0 to V2, so every
        // value is written back exactly as it was taken.
        for (qsizetype C = 0; C < Table.Columns.size(); ++C)
            Params.append(QStringLiteral(":V%1").arg(C));
        Query.SetSQL(QInsertRow.arg(Table.Table, Table.Columns.join(QStringLiteral(", ")),
                                    Params.join(QStringLiteral(", "))));
        for (const QList<QVariant> &Row : Table.Rows) {
            for (qsizetype C = 0; C < Table.Columns.size(); ++C)
                SetParam(Query, QStringLiteral("V%1").arg(C), Row[C]);
            Query.ExecSQL();
        }
    }
    // Only reached when every insert succeeded, so the restore takes effect all at once.
    Transaction.Commit();
}
