/*
 * Copies a borehole catalogue from a source file or server address into a new catalogue file or a
 * server database. The table and column layout comes from the embedded server schema, and the
 * source is read inside one read transaction so that every table comes from the same snapshot. For
 * each schema table the source's spelling is found and the columns both sides share are selected
 * in a fixed order. Each value is checked and converted, then written through batched multi-row
 * inserts inside a single target transaction that is committed only after the last table. A server
 * target is first created or proved empty under an exclusive lock; a file target is written
 * through a draft that is committed after its connection closes.
 */
#include "CatalogueCopy.h"

#include "ZavSafeFile.h"

#include "DMBorehole.h"
#include "DatabaseTemplate.h"
#include "ServerCatalogue.h"
#include "ZavConnection.h"
#include "ZavDataSet.h"
#include "ZavDatabaseError.h"
#include "ZavReader.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

// ---------------------------------------------------------------------------------------
// The catalogue's tables and columns, read from the embedded server schema (the same
// schema the template file was made from).

enum class TKind { Text, Integer, Real, Blob };

// Kind defaults to Text, which is what varchar and text columns keep, since CatalogueTables
// changes it only for the integer, real and bytea types.
struct TColumn
{
    QString Name;
    TKind Kind = TKind::Text;
};

// UniqueColumns holds only single-column unique indexes, because the index pattern captures
// exactly one column between the parentheses.
struct TTable
{
    QString Name;
    QList<TColumn> Columns;
    QStringList UniqueColumns; // each with a unique index of its own
};

// Works line by line. A "CREATE TABLE name" line at the start of a line opens a table. An indented
// line naming one of the six listed types adds a column to the table opened last, and a
// single-column unique index is added to every table of its name. All other lines are ignored, and
// an index seen before its table is dropped. Example: "  DEPTH double precision," gives a Real
// column DEPTH.
QList<TTable> CatalogueTables()
{
    const QString Schema = BuiltinServerSchema();
    // Without the schema no table can be described, so this refuses before any connection is
    // opened.
    if (Schema.isEmpty())
        throw EDatabaseError(QStringLiteral("Das Datenbankschema fehlt im Programm"));
    static const QRegularExpression Create(QStringLiteral(R"(^CREATE TABLE (\w+))"));
    // The type must be followed by whitespace, a comma or the line end, so a longer type name
    // beginning with one of these words is not taken as it.
    static const QRegularExpression Column(
        QStringLiteral(R"(^\s+(\w+) (varchar\((\d+)\)|smallint|integer|double precision|text|bytea)(?:[\s,]|$))"));
    static const QRegularExpression Unique(QStringLiteral(R"re(^CREATE UNIQUE INDEX "\w+" ON (\w+) \((\w+)\))re"));
    QList<TTable> Result;
    const QStringList Lines = Schema.split(u'\n');
    for (const QString &Line : Lines) {
        if (const auto M = Create.match(Line); M.hasMatch()) {
            Result.append(TTable{M.captured(1), {}, {}});
            continue;
        }
        if (const auto M = Unique.match(Line); M.hasMatch()) {
            for (TTable &T : Result) {
                if (T.Name == M.captured(1))
                    T.UniqueColumns.append(M.captured(2));
            }
            continue;
        }
        const auto M = Column.match(Line);
        // A column line with no table opened before it has nowhere to go and is skipped.
        if (!M.hasMatch() || Result.isEmpty())
            continue;
        TColumn C;
        C.Name = M.captured(1);
        const QString Type = M.captured(2);
        if (Type == u"smallint" || Type == u"integer")
            C.Kind = TKind::Integer;
        else if (Type == u"double precision")
            C.Kind = TKind::Real;
        else if (Type == u"bytea")
            C.Kind = TKind::Blob;
        Result.last().Columns.append(C);
    }
    return Result;
}

// ---------------------------------------------------------------------------------------
// Values

bool IsInteger(const QVariant &AValue)
{
    // Only these six meta types count as integers; bool and every other type falls to false, and
    // ForTarget then refuses it.
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool IsFloat(const QVariant &AValue)
{
    return AValue.typeId() == QMetaType::Double || AValue.typeId() == QMetaType::Float;
}

// A double as text the server reads back to the same bits: its number literals would turn
// -0 into 0, and a text is parsed by the column's own input function.
QString ServerDouble(double AValue)
{
    // NaN and the infinities are spelled as the server's text input for double precision accepts
    // them.
    if (std::isnan(AValue))
        return QStringLiteral("NaN");
    if (std::isinf(AValue))
        return AValue > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // Qt writes -0 as "0".
    if (AValue == 0 && std::signbit(AValue))
        return QStringLiteral("-0");
    // The shortest text that reads back to the same double; for example 0.1 gives "0.1", not
    // "0.10000000000000001".
    return QString::number(AValue, 'g', QLocale::FloatingPointShortest);
}

// AValue as the target column stores it, unchanged; an empty optional and AWhy when the
// target could take it only changed. The target's limits are checked before.
std::optional<QVariant> ForTarget(const QVariant &AValue, const TColumn &AColumn, bool AServer, QString &AWhy)
{
    // A null value passes for every kind as a null QVariant; whether the column may be null has
    // been checked by the caller's CheckColumnValue.
    if (AValue.isNull())
        return QVariant();
    switch (AColumn.Kind) {
    case TKind::Text: {
        // Only a QString source value fits a text column; a number is refused rather than turned
        // into text.
        if (AValue.typeId() != QMetaType::QString) {
            AWhy = QStringLiteral("kein Text");
            return std::nullopt;
        }
        // QtSql binds a null text as NULL; an empty one stays empty.
        QString Text = AValue.toString();
        if (Text.isNull())
            Text = QStringLiteral("");
        return QVariant(Text);
    }
    case TKind::Integer: {
        // Every integer type is widened to qlonglong, so the target binds one type regardless of
        // the source's integer width.
        if (IsInteger(AValue))
            return QVariant(AValue.toLongLong());
        // A file made elsewhere may hold a whole number as a double.
        const double D = AValue.toDouble();
        // A double is taken only when it is whole and its magnitude is below 9e18, so it fits a
        // qlonglong. 3.0 becomes 3, 3.5 is refused with "nur ganze Zahlen", and a non-numeric
        // value gets "ein Text, keine Zahl".
        if (IsFloat(AValue) && D == std::trunc(D) && std::fabs(D) < 9.0e18)
            return QVariant(qlonglong(D));
        AWhy = IsFloat(AValue) ? QStringLiteral("nur ganze Zahlen") : QStringLiteral("ein Text, keine Zahl");
        return std::nullopt;
    }
    case TKind::Real: {
        double D = 0;
        if (IsFloat(AValue)) {
            D = AValue.toDouble();
        } else if (IsInteger(AValue)) {
            const qlonglong V = AValue.toLongLong();
            D = double(V);
            // An integer is accepted only if its double converts back to the same integer.
            // 9007199254740993 becomes 9007199254740992.0, which differs, so it is refused rather
            // than stored changed.
            if (qlonglong(D) != V || std::fabs(D) > 9.0e18) {
                AWhy = QStringLiteral("als Gleitkommazahl nicht genau darstellbar");
                return std::nullopt;
            }
        } else {
            AWhy = QStringLiteral("ein Text, keine Zahl");
            return std::nullopt;
        }
        // A server gets the text form from ServerDouble so that -0, NaN and the infinities keep
        // their bits; a file target gets the double itself.
        if (AServer)
            return QVariant(ServerDouble(D));
        // SQLite would store -0 as 0.
        if (D == 0 && std::signbit(D)) {
            AWhy = QStringLiteral("eine Katalogdatei speichert -0 nur als 0");
            return std::nullopt;
        }
        return QVariant(D);
    }
    case TKind::Blob: {
        // Only a QByteArray fits a blob column; text is not converted to bytes.
        if (AValue.typeId() != QMetaType::QByteArray) {
            AWhy = QStringLiteral("kein Binärwert");
            return std::nullopt;
        }
        QByteArray Bytes = AValue.toByteArray();
        // A zero-length blob is read as a null array, which QtSql would bind as NULL.
        if (Bytes.isNull())
            Bytes = QByteArray("", 0);
        return QVariant(Bytes);
    }
    }
    // Reached only by a TKind value outside the four handled cases.
    return std::nullopt;
}

QString Join(const QStringList &AItems)
{
    return AItems.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------------------
// Writing: multi-row prepared inserts; a refused batch is written again row by row to find
// the row the target refuses.

class TBatchWriter
{
public:
    // The batch size is 2000 parameters divided by the column count, and never less than one row.
    // With 7 columns that is 285 rows, or 1995 parameters per statement; with no columns it is
    // treated as one column.
    TBatchWriter(TZavConnection &ATarget, const QString &ASourceTable, const QString &ATable,
                 const QStringList &AColumns)
        : FTarget(ATarget)
        , FSourceTable(ASourceTable)
        , FTable(ATable)
        , FColumns(AColumns)
        , FServer(ATarget.IsServer())
    {
        // Well below every engine's limit of parameters per statement.
        FBatchRows = qMax(1, 2000 / int(qMax<qsizetype>(1, AColumns.size())));
    }

    // ALabel: the row as the user finds it ("Zeile 5 (LOCID 3, RECID 1)").
    void Add(QList<QVariant> &&ARow, QString &&ALabel)
    {
        // Rows and labels are kept at the same index, and a batch that reaches FBatchRows is
        // flushed at once, so FRows never grows beyond it.
        FRows.append(std::move(ARow));
        FLabels.append(std::move(ALabel));
        if (FRows.size() >= FBatchRows)
            Flush();
    }

    void Flush()
    {
        if (FRows.isEmpty())
            return;
        // A full batch reuses the FFull statement, prepared on first use. A shorter one, normally
        // the table's last, gets a one-off statement sized to its rows.
        const bool Full = FRows.size() == FBatchRows;
        std::unique_ptr<QSqlQuery> Partial;
        QSqlQuery *Query = nullptr;
        if (Full) {
            if (!FFull)
                FFull = Prepare(FBatchRows);
            Query = FFull.get();
        } else {
            Partial = Prepare(int(FRows.size()));
            Query = Partial.get();
        }
        // Values are bound row after row in column order, which matches the order of the
        // placeholders in the VALUES groups.
        for (const QList<QVariant> &Row : std::as_const(FRows))
            for (const QVariant &V : Row)
                Query->addBindValue(V);
        // A refused statement spoils a server transaction; the savepoint keeps the rows
        // before it for the search below.
        if (FServer)
            FTarget.ExecRaw(QStringLiteral("SAVEPOINT zavrex_copy"));
        const bool Ok = Query->exec();
        // The error is taken before finish() so that finishing the query cannot lose it.
        const QSqlError Error = Query->lastError();
        Query->finish();
        // A non-refusal error is rethrown from RaiseUnlessRefusal. A refusal rolls back to the
        // savepoint, and FindRefusedRow always throws, so the release and clearing below run only
        // after a successful batch.
        if (!Ok) {
            RaiseUnlessRefusal(Error);
            if (FServer)
                FTarget.ExecRaw(QStringLiteral("ROLLBACK TO SAVEPOINT zavrex_copy"));
            FindRefusedRow(EngineMessage(Error));
        }
        if (FServer)
            FTarget.ExecRaw(QStringLiteral("RELEASE SAVEPOINT zavrex_copy"));
        FRows.clear();
        FLabels.clear();
    }

private:
    // A lost connection, a full disk or a busy lock ends the copy as such; a refused row
    // (ekOther) is looked for.
    void RaiseUnlessRefusal(const QSqlError &AError)
    {
        // Lets RaiseEngineError classify the error and swallows only an ekOther exception, so the
        // caller goes on to look for the refused row.
        try {
            FTarget.RaiseEngineError(AError, FStatement);
        } catch (const EDatabaseError &E) {
            if (E.Kind() != EDatabaseError::ekOther)
                throw;
        }
    }

    // Builds one placeholder group per row. For 3 columns and 2 rows that is "INSERT INTO T
    // (A,B,C) VALUES (?,?,?),(?,?,?)". The text is kept in FStatement, which every error raised
    // afterwards carries.
    std::unique_ptr<QSqlQuery> Prepare(int ARows)
    {
        QStringList Marks;
        Marks.fill(QStringLiteral("?"), FColumns.size());
        const QString One = u'(' + Marks.join(u',') + u')';
        QStringList Values;
        Values.fill(One, ARows);
        FStatement = QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(FTable, FColumns.join(u','), Values.join(u','));
        auto Query = std::make_unique<QSqlQuery>(FTarget.Database());
        if (!Query->prepare(FStatement))
            FTarget.RaiseEngineError(Query->lastError(), FStatement);
        return Query;
    }

    // Inserts the batch's rows one at a time, in order, after the batch itself was rolled back.
    // The first row refused alone is reported with its label and the engine's message. If every
    // row passes alone, the whole range from the first to the last label is reported with the
    // batch's message.
    [[noreturn]] void FindRefusedRow(const QString &ABatchMessage)
    {
        const std::unique_ptr<QSqlQuery> Single = Prepare(1);
        for (qsizetype I = 0; I < FRows.size(); ++I) {
            for (const QVariant &V : std::as_const(FRows[I]))
                Single->addBindValue(V);
            if (Single->exec())
                continue;
            const QSqlError Error = Single->lastError();
            RaiseUnlessRefusal(Error);
            // The savepoint again, so that the statements end cleanly; the transaction still
            // goes as a whole.
            if (FServer)
                FTarget.ExecRaw(QStringLiteral("ROLLBACK TO SAVEPOINT zavrex_copy"));
            throw EDatabaseError(QStringLiteral("Tabelle %1, %2: das Ziel nimmt die Zeile nicht an (%3). Es wurde "
                                                "nichts kopiert.")
                                     .arg(FSourceTable, FLabels[I], EngineMessage(Error)),
                                 FStatement);
        }
        throw EDatabaseError(QStringLiteral("Tabelle %1, %2 bis %3: das Ziel nimmt die Zeilen nicht an (%4). Es wurde "
                                            "nichts kopiert.")
                                 .arg(FSourceTable, FLabels.first(), FLabels.last(), ABatchMessage),
                             FStatement);
    }

    TZavConnection &FTarget;
    QString FSourceTable;
    QString FTable;
    QStringList FColumns;
    // FServer decides whether savepoints are used around each batch.
    bool FServer = false;
    int FBatchRows = 1;
    QString FStatement;
    // FFull is the prepared statement for exactly FBatchRows rows, kept across batches of the same
    // table.
    std::unique_ptr<QSqlQuery> FFull;
    QList<QList<QVariant>> FRows;
    QStringList FLabels;
};

// ---------------------------------------------------------------------------------------

// The source's spelling of a catalogue table: its own name or with the prefix (either
// case); empty when the source lacks it. Both at once is ambiguous.
QString SourceName(const QStringList &ASourceTables, const QString &ATable, const QString &ASource)
{
    // Matching ignores case, and the name returned is spelled as the source spells it. For S3STAMM
    // a source table "geodin_loc_s3stamm" is the prefixed spelling. When one spelling occurs more
    // than once, the last occurrence in the list wins.
    QString Plain;
    QString Prefixed;
    for (const QString &Name : ASourceTables) {
        if (Name.compare(ATable, Qt::CaseInsensitive) == 0)
            Plain = Name;
        else if (Name.compare(GEODIN_Prefix + ATable, Qt::CaseInsensitive) == 0)
            Prefixed = Name;
    }
    if (!Plain.isEmpty() && !Prefixed.isEmpty())
        throw EDatabaseError(QStringLiteral("<%1> enthält die Tabelle %2 zweimal (%3 und %4); es ist unklar, welche "
                                            "kopiert werden soll")
                                 .arg(TZavServerAddress::Shown(ASource), ATable, Plain, Prefixed));
    return Plain.isEmpty() ? Prefixed : Plain;
}

// The source read in one snapshot: a read transaction that ends with the copy.
class TReadTransaction
{
public:
    // A server reads at repeatable read and read only, so every SELECT of the copy sees one
    // snapshot; a file gets a plain BEGIN.
    explicit TReadTransaction(TZavConnection &AConnection)
        : FConnection(AConnection)
    {
        FConnection.ExecRaw(FConnection.IsServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY")
                                                    : QStringLiteral("BEGIN"));
    }
    // The transaction is always rolled back, never committed, because the source is only read.
    // Errors are swallowed since the destructor may run while another exception unwinds.
    ~TReadTransaction()
    {
        try {
            // After a lost connection there is nothing to roll back, and no reason to
            // connect again for it.
            if (FConnection.Connected() && !FConnection.ConnectionLost())
                FConnection.ExecRaw(QStringLiteral("ROLLBACK"));
        } catch (const EDatabaseError &) {
            // Nothing was written; a lost connection has ended the transaction anyway.
        }
    }
    TReadTransaction(const TReadTransaction &) = delete;
    TReadTransaction &operator=(const TReadTransaction &) = delete;

private:
    TZavConnection &FConnection;
};

// A file and a server address are never the same. Files are the same by absolute path or when
// ZavSameFile says so; servers by host, port and database, with any user ignored.
bool SameLocation(const QString &A, const QString &B)
{
    const bool ServerA = TZavServerAddress::IsServerAddress(A);
    if (ServerA != TZavServerAddress::IsServerAddress(B))
        return false;
    if (!ServerA)
        return QFileInfo(A).absoluteFilePath() == QFileInfo(B).absoluteFilePath() || ZavSameFile(A, B);
    const TZavServerAddress X = TZavServerAddress::Parse(A);
    const TZavServerAddress Y = TZavServerAddress::Parse(B);
    return X.Host == Y.Host && X.Port == Y.Port && X.Database == Y.Database;
}

// Makes the server target ready inside its transaction: the tables created in an empty
// database, or an existing catalogue locked against other writers and proved empty.
bool PrepareServerTarget(TZavConnection &ATarget, const QList<TTable> &ATables)
{
    // A database that serves something else is no place for a catalogue, and a mistyped
    // database name must not put one into it.
    QStringList Foreign;
    // Table names are compared without case, so a schema table in any case is not counted as
    // foreign.
    for (const QString &Name : ATarget.GetTableNames()) {
        if (std::none_of(ATables.cbegin(), ATables.cend(),
                         [&Name](const TTable &T) { return T.Name.compare(Name, Qt::CaseInsensitive) == 0; }))
            Foreign.append(Name);
    }
    if (!Foreign.isEmpty()) {
        Foreign.sort();
        throw EDatabaseError(QStringLiteral("Die Datenbank <%1> enthält Tabellen, die zu keinem Bohrungskatalog gehören "
                                            "(%2); kopiert wird nur in eine leere Datenbank oder einen leeren Katalog")
                                 .arg(ATarget.DatabasePath(), Join(Foreign)));
    }
    const QStringList Existing = ExistingCatalogueTables(ATarget, BuiltinServerSchema());
    // An empty database gets the catalogue's tables created, and true tells the caller they were
    // made.
    if (Existing.isEmpty()) {
        CreateServerCatalogue(ATarget);
        return true;
    }
    // A count that differs from the schema's means a partial catalogue; the lacking tables are
    // listed in schema order.
    if (Existing.size() != ATables.size()) {
        QStringList Lacking;
        for (const TTable &T : ATables)
            if (!Existing.contains(T.Name))
                Lacking.append(T.Name);
        throw EDatabaseError(QStringLiteral("Die Datenbank <%1> enthält nur einen Teil eines Bohrungskatalogs; es fehlen "
                                            "die Tabellen %2")
                                 .arg(ATarget.DatabasePath(), Join(Lacking)));
    }
    QStringList Names;
    for (const TTable &T : ATables)
        Names.append(T.Name);
    // The exclusive lock lasts until the caller's transaction ends, so no other writer can add
    // rows between the emptiness check below and the copy.
    ATarget.ExecRaw(QStringLiteral("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(Names.join(QStringLiteral(", "))));
    for (const QString &Name : std::as_const(Names)) {
        TZavReader Any(ATarget, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Name));
        if (Any.Next())
            throw EDatabaseError(QStringLiteral("Der Bohrungskatalog <%1> enthält schon Daten (Tabelle %2); kopiert wird "
                                                "nur in eine leere Datenbank oder einen leeren Katalog")
                                     .arg(ATarget.DatabasePath(), Name));
    }
    return false;
}

// Goes through the schema tables in schema order. A table the source lacks is reported, not
// refused; only a source with none of them is refused, after the loop. Rows, skipped columns and
// other tables are appended to AReport as the work goes on.
void CopyTables(TZavConnection &ASource, const QString &ASourceLocation, TZavConnection &ATarget,
                const QList<TTable> &ATables, const TCatalogueCopyOptions &AOptions, TCatalogueCopyReport &AReport)
{
    const QStringList SourceTables = ASource.GetTableNames();
    QStringList Used;
    for (const TTable &Table : ATables) {
        const QString Name = SourceName(SourceTables, Table.Name, ASourceLocation);
        if (Name.isEmpty()) {
            AReport.MissingTables.append(Table.Name);
            continue;
        }
        Used.append(Name);
        // Source column names are looked up upper-cased, so the shared columns keep the schema's
        // spelling and order.
        const QHash<QString, TZavColumnKind> SourceColumns = ASource.GetColumnKinds(Name);
        QList<TColumn> Columns;
        QStringList Names;
        for (const TColumn &C : Table.Columns) {
            if (SourceColumns.contains(C.Name.toUpper())) {
                Columns.append(C);
                Names.append(C.Name);
            }
        }
        // Source columns the schema lacks are reported as "SOURCETABLE.COLUMN" in sorted order and
        // are not copied.
        QStringList Unknown;
        for (auto It = SourceColumns.cbegin(); It != SourceColumns.cend(); ++It)
            if (!Names.contains(It.key(), Qt::CaseInsensitive))
                Unknown.append(Name + u'.' + It.key());
        Unknown.sort();
        AReport.SkippedColumns.append(Unknown);

        qint64 Count = 0;
        // A table with no shared column is not read at all, but is still reported with 0 rows.
        if (!Columns.isEmpty()) {
            // The order the source keeps its rows in: SQLite's rowid. A server moves a row
            // with every update, so there the identifiers, handed out in ascending order,
            // stand in for the order of insertion (as in the server's borehole list).
            QString Order = RowIdColumn(ASource.Engine());
            if (ASource.IsServer() && Names.contains(QStringLiteral("LOCID")) && Names.contains(QStringLiteral("RECID")))
                Order = QStringLiteral("LOCID, RECID, ") + Order;
            const QString Statement =
                QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(Names.join(u','), Name, Order);
            TZavReader Reader(ASource, Statement);
            TBatchWriter Writer(ATarget, Name, Table.Name, Names);
            const int LocIDAt = int(Names.indexOf(QStringLiteral("LOCID")));
            const int RecIDAt = int(Names.indexOf(QStringLiteral("RECID")));
            const bool Server = ATarget.IsServer();
            // Limits and Unique run parallel to Columns and Names, index for index, as do the
            // reader's value positions.
            QList<TZavColumnInfo> Limits;
            QList<bool> Unique;
            for (const TColumn &C : std::as_const(Columns)) {
                Limits.append(ATarget.ColumnInfo(Table.Name, C.Name));
                Unique.append(Table.UniqueColumns.contains(C.Name));
            }
            // The target is empty: a value of a unique column can only clash with one of
            // the rows copied before (value -> its row).
            QList<QHash<QString, qint64>> Seen(Columns.size());
            while (Reader.Next()) {
                ++Count;
                // The label is built only when needed, from the current Count and the row's LOCID
                // and RECID as text, or "NULL".
                auto Label = [&]() {
                    QString Result = QStringLiteral("Zeile %1").arg(Count);
                    if (LocIDAt >= 0 && RecIDAt >= 0)
                        Result += QStringLiteral(" (LOCID %1, RECID %2)")
                                      .arg(Reader.Value(LocIDAt).isNull() ? QStringLiteral("NULL") : Reader.Text(LocIDAt),
                                           Reader.Value(RecIDAt).isNull() ? QStringLiteral("NULL") : Reader.Text(RecIDAt));
                    return Result;
                };
                QList<QVariant> Row;
                Row.reserve(Columns.size());
                try {
                    for (int I = 0; I < Columns.size(); ++I) {
                        const QVariant Value = Reader.Value(I);
                        // The target's limits are checked before ForTarget, which is the
                        // precondition ForTarget relies on.
                        ATarget.CheckColumnValue(Limits[I], Value);
                        QString Why;
                        std::optional<QVariant> V = ForTarget(Value, Columns[I], Server, Why);
                        if (!V)
                            throw EDatabaseError::ValueRefused(Limits[I].Table, Limits[I].Column, Value, Why);
                        // For example, a value first seen in row 3 and met again in row 7 is
                        // refused with "dieser schon in Zeile 3".
                        if (Unique[I] && !V->isNull()) {
                            const auto Known = Seen[I].constFind(V->toString());
                            if (Known != Seen[I].constEnd())
                                throw EDatabaseError::ValueRefused(
                                    Limits[I].Table, Limits[I].Column, Value,
                                    QStringLiteral("jeder Wert nur einmal, dieser schon in Zeile %1").arg(*Known));
                            Seen[I].insert(V->toString(), Count);
                        }
                        Row.append(std::move(*V));
                    }
                } catch (const EDatabaseError &E) {
                    // Only value refusals are reworded with the table, row label and column; every
                    // other error passes unchanged.
                    if (E.Kind() != EDatabaseError::ekValueRefused)
                        throw;
                    throw E.Reworded(QStringLiteral("Tabelle %1, %2, Spalte %3: der Wert „%4“ passt nicht in den "
                                                    "Bohrungskatalog (%5). Es wurde nichts kopiert.")
                                         .arg(Name, Label(), E.Column(), ShownValue(E.Value()), E.Reason()));
                }
                Writer.Add(std::move(Row), Label());
                // Progress is reported every 1000 rows and again after each table; a false answer
                // throws, so the target transaction is never committed.
                if (AOptions.Progress && Count % 1000 == 0 && !AOptions.Progress(Name, Count))
                    throw EDatabaseError(QStringLiteral("Die Kopie wurde abgebrochen; es wurde nichts kopiert"));
            }
            // Writes the rows left over after the last full batch.
            Writer.Flush();
        }
        AReport.Rows.append({Table.Name, Count});
        if (AOptions.Progress && !AOptions.Progress(Name, Count))
            throw EDatabaseError(QStringLiteral("Die Kopie wurde abgebrochen; es wurde nichts kopiert"));
    }
    if (Used.isEmpty())
        throw EDatabaseError(
            QStringLiteral("<%1> ist kein Bohrungskatalog: keine seiner Tabellen (S3STAMM, S3SCHDAT, ...) ist da")
                .arg(TZavServerAddress::Shown(ASourceLocation)));
    // Source tables not taken over are listed in the source's order, compared in the source's own
    // spelling.
    for (const QString &Name : SourceTables)
        if (!Used.contains(Name))
            AReport.OtherTables.append(Name);
}

} // namespace

// Tries first without a password. Only a login failure whose message says no password was supplied
// leads to asking, and a second failure of Open is passed on unchanged.
void OpenCatalogueLocation(TZavConnection &AConnection, const QString &ALocation, const TServerPasswordPrompt &AAskPassword)
{
    AConnection.SetConnectionString(ConnectionStringFor(ALocation));
    try {
        AConnection.Open();
        return;
    } catch (const EDatabaseError &E) {
        // Asked only when libpq had none; a wrong one from ~/.pgpass is the server's refusal.
        if (E.Kind() != EDatabaseError::ekLoginFailed || !E.Message().contains(QStringLiteral("no password supplied")))
            throw;
    }
    const QString Shown = TZavServerAddress::Parse(ALocation).Display();
    const QString Password = AAskPassword ? AAskPassword(Shown) : QString();
    // A null password, from a missing prompt or a prompt that returns null, refuses; an empty but
    // non-null one is still tried.
    if (Password.isNull())
        throw EDatabaseError(QStringLiteral("Der Server <%1> verlangt ein Passwort, und es ist keines angegeben. Es kann "
                                            "über PGPASSWORD oder ~/.pgpass kommen oder im Terminal eingegeben werden.")
                                 .arg(Shown),
                             QString(), EDatabaseError::ekLoginFailed);
    AConnection.SetPassword(Password);
    AConnection.Open();
}

// The checks run before any connection: same location, an existing file target without
// ReplaceFile, a missing source file, then the schema. The source and its snapshot are opened
// before the target, and the snapshot is rolled back when the function returns.
TCatalogueCopyReport CopyCatalogue(const QString &ASource, const QString &ATarget, const TCatalogueCopyOptions &AOptions)
{
    if (SameLocation(ASource, ATarget))
        throw EDatabaseError(QStringLiteral("Quelle und Ziel sind derselbe Bohrungskatalog <%1>").arg(TZavServerAddress::Shown(ATarget)));
    const bool ServerTarget = TZavServerAddress::IsServerAddress(ATarget);
    // Only a file target is checked here; a server target is checked inside its transaction by
    // PrepareServerTarget.
    if (!ServerTarget && !AOptions.ReplaceFile && QFileInfo::exists(ATarget))
        throw EDatabaseError(QStringLiteral("Das Ziel <%1> existiert bereits und wird nicht überschrieben").arg(ATarget));
    if (!TZavServerAddress::IsServerAddress(ASource) && !QFileInfo::exists(ASource))
        throw EDatabaseError(QStringLiteral("Die Datenbankdatei <%1> wurde nicht gefunden").arg(ASource));
    const QList<TTable> Tables = CatalogueTables();

    TZavConnection Source;
    OpenCatalogueLocation(Source, ASource, AOptions.AskPassword);
    TReadTransaction Snapshot(Source);

    TCatalogueCopyReport Report;
    if (ServerTarget) {
        TZavConnection Target;
        OpenCatalogueLocation(Target, ATarget, AOptions.AskPassword);
        TZavTransaction Transaction(Target);
        Report.TablesCreated = PrepareServerTarget(Target, Tables);
        CopyTables(Source, ASource, Target, Tables, AOptions, Report);
        Transaction.Commit();
        return Report;
    }

    // Every EDatabaseError from the file target path goes through RaiseAsTargetFailure with
    // ATarget, and the connection is closed before the draft is committed.
    try {
        TZavDatabaseDraft Draft(ATarget);
        {
            TZavConnection Target;
            Target.SetConnectionString(ConnectionStringFor(Draft.Path()));
            Target.Open();
            TZavTransaction Transaction(Target);
            CopyTables(Source, ASource, Target, Tables, AOptions, Report);
            Transaction.Commit();
            Target.Close();
        }
        Draft.Commit();
    } catch (const EDatabaseError &E) {
        RaiseAsTargetFailure(E, ATarget);
    }
    return Report;
}
