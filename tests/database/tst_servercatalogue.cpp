// The catalogue on a PostgreSQL server: its schema keeps the file's limits, and copies
// between a file and a server keep every value. The server parts need the test server
// named by ZAVREX_TEST_POSTGRESQL; this program makes databases of its own there and drops
// them at the end.

#include "CatalogueCopy.h"
#include "DatabaseTestUtil.h"
#include "ServerCatalogue.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavQuery.h"
#include "ZavReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

QString ServerAddress()
{
    return qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
}

#define NEED_SERVER()                                                                                                  \
    do {                                                                                                               \
        if (ServerAddress().isEmpty())                                                                                 \
            QSKIP("ZAVREX_TEST_POSTGRESQL is not set: no PostgreSQL test server");                                     \
    } while (false)

QStringList CatalogueTableNames()
{
    QStringList Result;
    static const QRegularExpression Create(QStringLiteral(R"(CREATE TABLE (\w+))"));
    for (auto It = Create.globalMatch(BuiltinServerSchema()); It.hasNext();)
        Result.append(It.next().captured(1));
    return Result;
}

// Databases of this program on the test server, each new and empty; dropped at the end.
class TDatabases
{
public:
    QString Create()
    {
        const QString Name = QStringLiteral("%1tst_servercatalogue_%2_%3")
                                 .arg(qEnvironmentVariable("ZAVREX_TEST_DATABASE_PREFIX", QStringLiteral("zavtest_")))
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(FNames.size() + 1);
        OnServer({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name),
                  QStringLiteral("CREATE DATABASE %1").arg(Name)});
        FNames.append(Name);
        QUrl Url(ServerAddress());
        Url.setPath(u'/' + Name);
        return Url.toString();
    }
    void DropAll()
    {
        for (const QString &Name : std::as_const(FNames)) {
            try {
                OnServer({QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Name)});
            } catch (const EDatabaseError &E) {
                qWarning("could not drop %s: %s", qPrintable(Name), qPrintable(E.Message()));
            }
        }
        FNames.clear();
    }

private:
    static void OnServer(const QStringList &AStatements)
    {
        TZavConnection Conn;
        Conn.SetConnectionString(ConnectionStringFor(ServerAddress()));
        Conn.Open();
        for (const QString &S : AStatements)
            Conn.ExecRaw(S);
    }
    QStringList FNames;
};

void Exec(const QString &ALocation, const QStringList &AStatements)
{
    TZavConnection Conn;
    OpenCatalogueLocation(Conn, ALocation);
    for (const QString &S : AStatements)
        Conn.ExecRaw(S);
}

QStringList TablesAt(const QString &ALocation)
{
    TZavConnection Conn;
    OpenCatalogueLocation(Conn, ALocation);
    QStringList Names = Conn.GetTableNames();
    for (QString &N : Names)
        N = N.toUpper();
    Names.sort();
    return Names;
}

qint64 RowCount(const QString &ALocation, const QString &ATable)
{
    TZavConnection Conn;
    OpenCatalogueLocation(Conn, ALocation);
    TZavReader R(Conn, QStringLiteral("SELECT count(*) FROM %1").arg(ATable));
    R.Next();
    return R.Value(0).toLongLong();
}

// The rows of a table in the order its engine keeps them.
// The rows in storage order, or with AByKey in the order a server lists them (by LOCID
// and RECID, ties in storage order).
QList<QList<QVariant>> RowsOf(TZavConnection &AConn, const QString &ATable, const QStringList &AColumns, bool AByKey = false)
{
    const QString Order = (AByKey ? QStringLiteral("LOCID, RECID, ") : QString()) + RowIdColumn(AConn.Engine());
    TZavReader R(AConn, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3").arg(AColumns.join(u','), ATable, Order));
    QList<QList<QVariant>> Result;
    while (R.Next()) {
        QList<QVariant> Row;
        for (int I = 0; I < AColumns.size(); ++I)
            Row.append(R.Value(I));
        Result.append(Row);
    }
    return Result;
}

bool IsWhole(const QVariant &V)
{
    return V.typeId() == QMetaType::Int || V.typeId() == QMetaType::LongLong;
}

// The same stored value: NULL only as NULL, numbers of the same kind and value (doubles
// bit for bit), texts and blobs equal.
bool SameValue(const QVariant &A, const QVariant &B)
{
    if (A.isNull() || B.isNull())
        return A.isNull() && B.isNull();
    if (IsWhole(A) || IsWhole(B))
        return IsWhole(A) && IsWhole(B) && A.toLongLong() == B.toLongLong();
    if (A.typeId() == QMetaType::Double || B.typeId() == QMetaType::Double) {
        if (A.typeId() != B.typeId())
            return false;
        const double X = A.toDouble();
        const double Y = B.toDouble();
        return std::memcmp(&X, &Y, sizeof X) == 0;
    }
    return A.typeId() == B.typeId() && A == B;
}

QString Shown(const QVariant &V)
{
    if (V.isNull())
        return QStringLiteral("NULL");
    if (V.typeId() == QMetaType::Double)
        return QString::number(V.toDouble(), 'g', 17);
    if (V.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(V.toByteArray().toHex()));
    return QStringLiteral("%1 (%2)").arg(V.toString(), QString::fromLatin1(V.typeName()));
}

// Every catalogue table of two catalogues, row by row and value by value; "" when equal.
QString CompareCatalogues(const QString &AOne, const QString &ATwo, bool AByKey = false)
{
    TZavConnection One;
    TZavConnection Two;
    OpenCatalogueLocation(One, AOne);
    OpenCatalogueLocation(Two, ATwo);
    for (const QString &Table : CatalogueTableNames()) {
        const QStringList Columns = One.GetColumnKinds(Table).keys();
        const auto A = RowsOf(One, Table, Columns, AByKey);
        const auto B = RowsOf(Two, Table, Columns, AByKey);
        if (A.size() != B.size())
            return QStringLiteral("%1: %2 rows against %3").arg(Table).arg(A.size()).arg(B.size());
        for (qsizetype R = 0; R < A.size(); ++R)
            for (qsizetype C = 0; C < Columns.size(); ++C)
                if (!SameValue(A[R][C], B[R][C]))
                    return QStringLiteral("%1 row %2 %3: %4 against %5")
                        .arg(Table)
                        .arg(R + 1)
                        .arg(Columns[C], Shown(A[R][C]), Shown(B[R][C]));
    }
    return QString();
}

// A file as another program may have made it: no limits, some tables only.
QString MakeForeignFile(const QString &APath, const QStringList &AStatements)
{
    TZavConnection Conn;
    Conn.OpenNew(APath);
    TZavTransaction Transaction(Conn);
    for (const QString &S : AStatements)
        Conn.ExecRaw(S);
    Transaction.Commit();
    return APath;
}

const QString Emoji = QStringLiteral("\U0001F600");

} // namespace

class TestServerCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { FDatabases.DropAll(); }

    void schemaKeepsTheFileLimits_data();
    void schemaKeepsTheFileLimits();
    void columnsMatchTableByTable();
    void indexNamesAndDefaults();
    void createRefusesACatalogue();
    void roundTripKeepsEveryValue();
    void sourceWithSomeTablesOnly();
    void refusedValueLeavesNothing_data();
    void refusedValueLeavesNothing();
    void targetMustBeEmpty();
    void readOnlyLogin();

private:
    TDatabases FDatabases;
    QString FLimits; // a server catalogue for the limit probes
};

void TestServerCatalogue::schemaKeepsTheFileLimits_data()
{
    QTest::addColumn<QString>("column"); // of S3STAMM
    QTest::addColumn<QString>("value");  // an SQL literal both engines read alike
    QTest::addColumn<bool>("accepted");
    auto Row = [](const char *AName, const char *AColumn, const QString &AValue, bool AAccepted) {
        QTest::newRow(AName) << QString::fromLatin1(AColumn) << AValue << AAccepted;
    };
    Row("smallint max", "LOCID", QStringLiteral("32767"), true);
    Row("smallint max+1", "LOCID", QStringLiteral("32768"), false);
    Row("smallint min", "LOCID", QStringLiteral("-32768"), true);
    Row("smallint min-1", "LOCID", QStringLiteral("-32769"), false);
    Row("integer max", "ARNUM", QStringLiteral("2147483647"), true);
    Row("integer max+1", "ARNUM", QStringLiteral("2147483648"), false);
    Row("integer min", "EPSG", QStringLiteral("-2147483648"), true);
    Row("integer min-1", "EPSG", QStringLiteral("-2147483649"), false);
    Row("text at its size", "PRJ_ID", QStringLiteral("'ABCDEF'"), true);
    Row("text past its size", "PRJ_ID", QStringLiteral("'ABCDEFG'"), false);
    Row("umlauts count one", "PRJ_ID", QStringLiteral("'ÄÖÜäöß'"), true);
    Row("three emoji are six units", "PRJ_ID", QStringLiteral("'%1'").arg(Emoji.repeated(3)), true);
    Row("emoji count two", "PRJ_ID", QStringLiteral("'%1x'").arg(Emoji.repeated(3)), false);
    Row("one emoji in a text of one", "VERTR", QStringLiteral("'ab%1'").arg(Emoji), false);
    Row("long text", "NOTIZSTM", QStringLiteral("'%1'").arg(QString(20000, u'ü')), true);
    Row("text in an integer column", "LOCID", QStringLiteral("'abc'"), false);
    Row("text in a double column", "XCOORD", QStringLiteral("'abc'"), false);
    Row("number in a double column", "XCOORD", QStringLiteral("3456789.125"), true);
    Row("fraction in an integer column", "LOCID", QStringLiteral("1.5"), false);
}

void TestServerCatalogue::schemaKeepsTheFileLimits()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(bool, accepted);
    QTemporaryDir Dir;
    const QString File = MakeDatabase(Dir.path());
    const QString Insert = QStringLiteral("INSERT INTO S3STAMM (%1) VALUES (%2)").arg(column, value);
    auto Accepts = [&Insert](const QString &ALocation) {
        try {
            Exec(ALocation, {Insert});
            return true;
        } catch (const EDatabaseError &) {
            return false;
        }
    };
    QCOMPARE(Accepts(File), accepted);
    NEED_SERVER();
    if (FLimits.isEmpty()) {
        FLimits = FDatabases.Create();
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, FLimits);
        CreateServerCatalogue(Conn);
    }
    if (QByteArray(QTest::currentDataTag()) == "fraction in an integer column")
        QEXPECT_FAIL("", "the server rounds a number literal into smallint/integer; the file refuses it", Continue);
    QCOMPARE(Accepts(FLimits), accepted);
}

void TestServerCatalogue::columnsMatchTableByTable()
{
    NEED_SERVER();
    const QString Server = FDatabases.Create();
    {
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, Server);
        CreateServerCatalogue(Conn);
    }
    QTemporaryDir Dir;
    TZavConnection File;
    OpenCatalogueLocation(File, MakeDatabase(Dir.path()));
    TZavConnection Conn;
    OpenCatalogueLocation(Conn, Server);

    QStringList FileTables = File.GetTableNames();
    QStringList ServerTables;
    for (const QString &T : Conn.GetTableNames())
        ServerTables.append(T.toUpper());
    FileTables.sort();
    ServerTables.sort();
    QCOMPARE(ServerTables, FileTables);
    QCOMPARE(FileTables.size(), CatalogueTableNames().size());

    for (const QString &Table : std::as_const(FileTables)) {
        // The file: name, declared type and the limit its check sets.
        QStringList Expected;
        {
            QSqlQuery Sql(File.Database());
            QVERIFY(Sql.exec(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(Table)));
            QVERIFY(Sql.next());
            static const QRegularExpression Column(QStringLiteral(
                R"(^\s*(\w+) (TEXT|INTEGER|REAL|BLOB)(?: DEFAULT (-?\d+))?(?: CHECK \((?:length\(CAST\(\w+ AS BLOB\)\) / 2 <= (\d+)|\w+ BETWEEN (-?\d+) AND \d+)\))?,?$)"));
            for (const QString &Line : Sql.value(0).toString().split(u'\n')) {
                const auto M = Column.match(Line);
                if (!M.hasMatch())
                    continue;
                QString Type;
                if (M.captured(2) == u"TEXT")
                    Type = M.captured(4).isEmpty() ? QStringLiteral("text") : QStringLiteral("character varying(%1)").arg(M.captured(4));
                else if (M.captured(2) == u"INTEGER")
                    Type = M.captured(5) == u"-32768" ? QStringLiteral("smallint") : QStringLiteral("integer");
                else if (M.captured(2) == u"REAL")
                    Type = QStringLiteral("double precision");
                else
                    Type = QStringLiteral("bytea");
                Expected.append(QStringLiteral("%1 %2 %3").arg(M.captured(1), Type, M.captured(3)));
            }
        }
        // The server, from information_schema.
        QStringList Actual;
        {
            QSqlQuery Sql(Conn.Database());
            QVERIFY(Sql.exec(QStringLiteral("SELECT column_name, data_type, character_maximum_length, column_default "
                                            "FROM information_schema.columns WHERE table_schema = current_schema() "
                                            "AND table_name = '%1' ORDER BY ordinal_position")
                                 .arg(Table.toLower())));
            while (Sql.next()) {
                QString Type = Sql.value(1).toString();
                if (!Sql.value(2).isNull())
                    Type += QStringLiteral("(%1)").arg(Sql.value(2).toInt());
                Actual.append(QStringLiteral("%1 %2 %3").arg(Sql.value(0).toString().toUpper(), Type, Sql.value(3).toString()));
            }
        }
        QVERIFY2(!Expected.isEmpty(), qPrintable(Table));
        QCOMPARE(Actual, Expected);
    }
}

void TestServerCatalogue::indexNamesAndDefaults()
{
    NEED_SERVER();
    const QString Server = FDatabases.Create();
    TZavConnection Conn;
    OpenCatalogueLocation(Conn, Server);
    CreateServerCatalogue(Conn);

    QTemporaryDir Dir;
    TZavConnection File;
    OpenCatalogueLocation(File, MakeDatabase(Dir.path()));
    auto Names = [](TZavConnection &C, const QString &AStatement) {
        QStringList Result;
        TZavReader R(C, AStatement);
        while (R.Next())
            Result.append(R.Text(0) + u' ' + R.Text(1));
        Result.sort();
        return Result;
    };
    // Same names, same case, same uniqueness.
    const QStringList FileIndexes = Names(File, QStringLiteral("SELECT name, CASE WHEN sql LIKE 'CREATE UNIQUE%' THEN 'u' ELSE '' END "
                                                               "FROM sqlite_master WHERE type = 'index'"));
    const QStringList ServerIndexes = Names(Conn, QStringLiteral("SELECT indexname, CASE WHEN indexdef LIKE 'CREATE UNIQUE%' "
                                                                 "THEN 'u' ELSE '' END FROM pg_indexes WHERE schemaname = current_schema()"));
    QCOMPARE(ServerIndexes, FileIndexes);
    QVERIFY(ServerIndexes.contains(QStringLiteral("GEODIN_LOC_S3STAMM_I1 ")));
    QVERIFY(ServerIndexes.contains(QStringLiteral("GEODIN_LOC_S3PROBEN_I4 u")));

    Conn.ExecRaw(QStringLiteral("INSERT INTO S3STAMM (LOCID) VALUES (1)"));
    TZavReader Epsg(Conn, QStringLiteral("SELECT EPSG FROM S3STAMM"));
    QVERIFY(Epsg.Next());
    QCOMPARE(Epsg.Value(0).toInt(), 0);
    QVERIFY(!Epsg.Value(0).isNull());

    // Many samples without an inventory number, but each number once.
    for (int I = 0; I < 3; ++I)
        Conn.ExecRaw(QStringLiteral("INSERT INTO S3PROBEN (LOCID, RECID) VALUES (1, %1)").arg(I + 1));
    Conn.ExecRaw(QStringLiteral("INSERT INTO S3PROBEN (LOCID, RECID, INVID) VALUES (1, 4, 'P1')"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Conn.ExecRaw(QStringLiteral("INSERT INTO S3PROBEN (LOCID, RECID, INVID) VALUES (1, 5, 'P1')")));
    QCOMPARE(RowCount(Server, QStringLiteral("S3PROBEN")), 4);
}

void TestServerCatalogue::createRefusesACatalogue()
{
    NEED_SERVER();
    const QString Server = FDatabases.Create();
    // One table of a catalogue is enough to refuse, and nothing else appears.
    Exec(Server, {QStringLiteral("CREATE TABLE s3stamm (x integer)"), QStringLiteral("CREATE TABLE fremd (x integer)")});
    TZavConnection Conn;
    OpenCatalogueLocation(Conn, Server);
    try {
        CreateServerCatalogue(Conn);
        QFAIL("a database with a catalogue table was accepted");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"S3STAMM") && E.Message().contains(u"nichts angelegt"), qPrintable(E.Message()));
    }
    QCOMPARE(TablesAt(Server), (QStringList{QStringLiteral("FREMD"), QStringLiteral("S3STAMM")}));

    // Another program's tables are no obstacle; a second create is refused.
    Exec(Server, {QStringLiteral("DROP TABLE s3stamm")});
    CreateServerCatalogue(Conn);
    QCOMPARE(TablesAt(Server).size(), CatalogueTableNames().size() + 1);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CreateServerCatalogue(Conn));
}

void TestServerCatalogue::roundTripKeepsEveryValue()
{
    QTemporaryDir Dir;
    const QString Source = MakeDatabase(Dir.path(), QStringLiteral("quelle.sqlite"));
    {
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, Source);
        TZavTransaction Transaction(Conn);
        TZavQuery Q(Conn);
        auto Insert = [&Q](const QString &ATable, const QList<QPair<QString, QVariant>> &AValues) {
            QStringList Columns;
            QStringList Params;
            for (const auto &[C, V] : AValues) {
                Columns.append(C);
                Params.append(u':' + C);
            }
            Q.SetSQL(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(ATable, Columns.join(u','), Params.join(u',')));
            for (const auto &[C, V] : AValues)
                Q.ParamByName(C).SetValue(V);
            Q.ExecSQL();
        };
        // Rows in an order no sort would give.
        Insert(QStringLiteral("S3STAMM"),
               {{QStringLiteral("PRJ_ID"), QStringLiteral("")},
                {QStringLiteral("LOCID"), 32767},
                {QStringLiteral("RECID"), -32768},
                {QStringLiteral("XCOORD"), 0.1},
                {QStringLiteral("YCOORD"), 1e-300},
                {QStringLiteral("ZCOORDB"), -0.0},
                {QStringLiteral("ZCOORDE"), std::numeric_limits<double>::denorm_min()},
                {QStringLiteral("RECHTS"), std::numeric_limits<double>::max()},
                {QStringLiteral("HOCH"), std::numeric_limits<double>::infinity()},
                {QStringLiteral("SHORTNAME"), QStringLiteral("Ä") + Emoji},
                {QStringLiteral("LONGNAME"), Emoji.repeated(20)},
                {QStringLiteral("ANAME"), QStringLiteral("Müller's \"Brunnen\"\\ \t\r\nZeile 2 ß€")},
                {QStringLiteral("ARNUM"), 2147483647},
                {QStringLiteral("ENDDURCHM"), -2147483647 - 1},
                {QStringLiteral("DATUM"), 45123.123456789012},
                {QStringLiteral("ERFDATUM"), 2.0 / 3.0},
                {QStringLiteral("NOTIZSTM"), QString(5000, u'ö')},
                {QStringLiteral("EPSG"), QVariant()}});
        Insert(QStringLiteral("S3STAMM"), {{QStringLiteral("LOCID"), 1}});
        Insert(QStringLiteral("S3STAMM"), {{QStringLiteral("LOCID"), 3}, {QStringLiteral("PRJ_ID"), QStringLiteral("ZAVGEN")}});
        // More layers than one batch holds.
        for (int I = 300; I > 0; --I)
            Insert(QStringLiteral("S3SCHDAT"), {{QStringLiteral("LOCID"), I % 7},
                                                {QStringLiteral("RECID"), I},
                                                {QStringLiteral("DEPTHTO"), I * 0.1},
                                                {QStringLiteral("PETRO"), QStringLiteral("mS,fs%1").arg(I % 5)},
                                                {QStringLiteral("INTNOTIZ"), I % 3 ? QVariant(QStringLiteral("")) : QVariant()}});
        Insert(QStringLiteral("S3PROBEN"), {{QStringLiteral("LOCID"), 1}, {QStringLiteral("INVID"), QStringLiteral("P1")}});
        Insert(QStringLiteral("S3PROBEN"), {{QStringLiteral("LOCID"), 1}});
        Insert(QStringLiteral("S3PROBEN"), {{QStringLiteral("LOCID"), 1}});
        Insert(QStringLiteral("S3SNDREG"), {{QStringLiteral("LOCID"), 1}, {QStringLiteral("SNDDATA"), QByteArray("\0\x01\0\xff\0", 5)}});
        Insert(QStringLiteral("S3SNDREG"), {{QStringLiteral("LOCID"), 2}, {QStringLiteral("SNDDATA"), QByteArray("", 0)}});
        Insert(QStringLiteral("S3SNDREG"), {{QStringLiteral("LOCID"), 3}, {QStringLiteral("SNDDATA"), QVariant()}});
        Insert(QStringLiteral("S3GRUNDW"), {{QStringLiteral("LOCID"), 1}, {QStringLiteral("GWZEIT"), -1}, {QStringLiteral("GWDATUM"), -0.5}});
        Transaction.Commit();
    }
    // The awkward values went into the file as meant.
    {
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, Source);
        TZavReader R(Conn, QStringLiteral("SELECT typeof(SNDDATA), length(SNDDATA) FROM S3SNDREG WHERE LOCID = 2"));
        QVERIFY(R.Next());
        QCOMPARE(R.Text(0), QStringLiteral("blob"));
        QCOMPARE(R.Value(1).toInt(), 0);
    }

    // File to file needs no server.
    const QString Copy = QDir(Dir.path()).filePath(QStringLiteral("kopie.sqlite"));
    const TCatalogueCopyReport FileReport = CopyCatalogue(Source, Copy);
    QCOMPARE(CompareCatalogues(Source, Copy), QString());
    QVERIFY(FileReport.MissingTables.isEmpty() && FileReport.SkippedColumns.isEmpty() && !FileReport.TablesCreated);
    QCOMPARE(FileReport.Rows.size(), CatalogueTableNames().size());
    QCOMPARE(FileReport.Rows[1], (QPair<QString, qint64>(QStringLiteral("S3SCHDAT"), 300)));

    NEED_SERVER();
    const QString Server = FDatabases.Create();
    const TCatalogueCopyReport Up = CopyCatalogue(Source, Server);
    QVERIFY(Up.TablesCreated);
    QCOMPARE(CompareCatalogues(Source, Server), QString());
    const QString Back = QDir(Dir.path()).filePath(QStringLiteral("zurück.sqlite"));
    const TCatalogueCopyReport Down = CopyCatalogue(Server, Back);
    QCOMPARE(Down.Rows, Up.Rows);
    // A server keeps no order of insertion (an update moves a row), so a copy from it comes
    // in the order of its borehole list: every value back, the rows by LOCID and RECID.
    QCOMPARE(CompareCatalogues(Source, Back, true), QString());
    QVERIFY(CompareCatalogues(Source, Back) != QString());

    // Server to server, into a catalogue made beforehand.
    const QString Second = FDatabases.Create();
    {
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, Second);
        CreateServerCatalogue(Conn);
    }
    QVERIFY(!CopyCatalogue(Server, Second).TablesCreated);
    QCOMPARE(CompareCatalogues(Source, Second, true), QString());

    // A file holds -0 as 0 (SQLite's own rule), a server keeps its sign: between servers it
    // stays, into a file it is refused rather than changed.
    Exec(Server, {QStringLiteral("UPDATE S3GRUNDW SET GWF = '-0'")});
    const QString Third = FDatabases.Create();
    CopyCatalogue(Server, Third);
    {
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, Third);
        TZavReader R(Conn, QStringLiteral("SELECT GWF FROM S3GRUNDW"));
        QVERIFY(R.Next());
        QCOMPARE(R.Value(0).typeId(), QMetaType::Double);
        QVERIFY(R.Value(0).toDouble() == 0 && std::signbit(R.Value(0).toDouble()));
    }
    const QString NoFile = QDir(Dir.path()).filePath(QStringLiteral("minus-null.sqlite"));
    try {
        CopyCatalogue(Server, NoFile);
        QFAIL("-0 went into a file");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"s3grundw, Zeile 1 (LOCID 1, RECID NULL), Spalte GWF"), qPrintable(E.Message()));
    }
    QVERIFY(!QFileInfo::exists(NoFile));
}

void TestServerCatalogue::sourceWithSomeTablesOnly()
{
    QTemporaryDir Dir;
    const QString Source = MakeForeignFile(
        QDir(Dir.path()).filePath(QStringLiteral("fremd.db")),
        {QStringLiteral("CREATE TABLE GEODIN_LOC_S3STAMM (LOCID INTEGER, RECID INTEGER, PRJ_ID TEXT, EIGENE TEXT)"),
         QStringLiteral("CREATE TABLE s3schdat (LOCID INTEGER, DEPTHTO REAL)"),
         QStringLiteral("CREATE TABLE S3PETRO (ABBR TEXT)"),
         QStringLiteral("INSERT INTO GEODIN_LOC_S3STAMM VALUES (2, 1, 'A', 'x'), (1, 1, 'B', 'y')"),
         QStringLiteral("INSERT INTO s3schdat VALUES (2, 1.5)")});
    const QStringList Tables = CatalogueTableNames();
    QStringList Missing = Tables;
    Missing.removeAll(QStringLiteral("S3STAMM"));
    Missing.removeAll(QStringLiteral("S3SCHDAT"));

    QStringList Targets{QDir(Dir.path()).filePath(QStringLiteral("ziel.sqlite"))};
    if (!ServerAddress().isEmpty())
        Targets.append(FDatabases.Create());
    for (const QString &Target : std::as_const(Targets)) {
        const TCatalogueCopyReport Report = CopyCatalogue(Source, Target);
        QCOMPARE(Report.MissingTables, Missing);
        QCOMPARE(Report.SkippedColumns, QStringList{QStringLiteral("GEODIN_LOC_S3STAMM.EIGENE")});
        QCOMPARE(Report.OtherTables, QStringList{QStringLiteral("S3PETRO")});
        QCOMPARE(Report.Rows[0], (QPair<QString, qint64>(QStringLiteral("S3STAMM"), 2)));
        // Into the plain name, in the source's order; what the source lacks is NULL, except
        // where the catalogue has a default.
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, Target);
        const auto Rows = RowsOf(Conn, QStringLiteral("S3STAMM"),
                                 {QStringLiteral("LOCID"), QStringLiteral("PRJ_ID"), QStringLiteral("XCOORD"), QStringLiteral("EPSG")});
        QCOMPARE(Rows.size(), 2);
        QCOMPARE(Rows[0][0].toInt(), 2);
        QCOMPARE(Rows[1][1].toString(), QStringLiteral("B"));
        QVERIFY(Rows[0][2].isNull());
        QCOMPARE(Rows[0][3].toInt(), 0);
        QCOMPARE(RowCount(Target, QStringLiteral("S3SCHDAT")), 1);
        QVERIFY(!TablesAt(Target).contains(QStringLiteral("GEODIN_LOC_S3STAMM")));
    }

    // No catalogue table at all: refused, nothing made.
    const QString None = MakeForeignFile(QDir(Dir.path()).filePath(QStringLiteral("leer.db")),
                                         {QStringLiteral("CREATE TABLE S3PETRO (ABBR TEXT)")});
    const QString Target = QDir(Dir.path()).filePath(QStringLiteral("nichts.sqlite"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CopyCatalogue(None, Target));
    QVERIFY(!QFileInfo::exists(Target));
}

void TestServerCatalogue::refusedValueLeavesNothing_data()
{
    QTest::addColumn<QString>("target"); // file, database (empty), catalogue (empty)
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QString>("column"); // of the refused value; empty when the target refuses the row itself
    QTest::addColumn<QStringList>("named"); // what the message names
    QTest::addColumn<QString>("targetChange"); // run on the catalogue target first

    const QString Stamm = QStringLiteral("CREATE TABLE S3STAMM (LOCID INTEGER, RECID INTEGER, PRJ_ID TEXT, XCOORD REAL)");
    // Rows that fill several batches before the bad one.
    QStringList Good{Stamm, QStringLiteral("CREATE TABLE S3SCHDAT (LOCID INTEGER, RECID INTEGER, DEPTHTO REAL)")};
    for (int I = 1; I <= 400; ++I)
        Good.append(QStringLiteral("INSERT INTO S3SCHDAT VALUES (%1, 1, 0.5)").arg(I));
    for (int I = 1; I <= 199; ++I)
        Good.append(QStringLiteral("INSERT INTO S3STAMM VALUES (%1, 1, 'ZAVGEN', 1.5)").arg(I));
    struct TCase
    {
        const char *Name;
        QString Row;
        QString Column;
        bool FileRefuses;
    };
    const QList<TCase> Cases{
        {"text too long", QStringLiteral("200, 1, 'ABCDEFG', 1"), QStringLiteral("PRJ_ID"), true},
        {"emoji count two", QStringLiteral("200, 1, '%1', 1").arg(Emoji.repeated(4)), QStringLiteral("PRJ_ID"), true},
        {"U+0000 in a text", QStringLiteral("200, 1, 'A' || char(0) || 'B', 1"), QStringLiteral("PRJ_ID"), false},
        {"smallint out of range", QStringLiteral("40000, 1, 'A', 1"), QStringLiteral("LOCID"), true},
        {"fraction in an integer", QStringLiteral("200, 1.5, 'A', 1"), QStringLiteral("RECID"), true},
        {"text in a number column", QStringLiteral("200, 1, 'A', 'viel'"), QStringLiteral("XCOORD"), true},
    };
    for (const QString &Target : {QStringLiteral("file"), QStringLiteral("database"), QStringLiteral("catalogue")}) {
        for (const TCase &C : Cases) {
            if (Target == u"file" && !C.FileRefuses)
                continue;
            QTest::addRow("%s, %s", C.Name, qPrintable(Target))
                << Target << (Good + QStringList{QStringLiteral("INSERT INTO S3STAMM VALUES (%1)").arg(C.Row)}) << C.Column
                << QStringList{QStringLiteral("Tabelle S3STAMM, Zeile 200 (LOCID "), QStringLiteral("Spalte ") + C.Column}
                << QString();
        }
        // The unique index of the sample number, seen before the target sees the row.
        QStringList Samples{QStringLiteral("CREATE TABLE S3PROBEN (LOCID INTEGER, RECID INTEGER, INVID TEXT)")};
        for (int I = 1; I <= 150; ++I)
            Samples.append(QStringLiteral("INSERT INTO S3PROBEN VALUES (1, %1, %2)")
                               .arg(I)
                               .arg(I == 120 || I == 140 ? QStringLiteral("'P1'") : QStringLiteral("NULL")));
        QTest::addRow("same sample number twice, %s", qPrintable(Target))
            << Target << Samples << QStringLiteral("INVID")
            << QStringList{QStringLiteral("Tabelle S3PROBEN, Zeile 140 (LOCID 1, RECID 140), Spalte INVID: der Wert „P1“"),
                           QStringLiteral("schon in Zeile 120")}
            << QString();
    }
    // Refused by the target itself, found in the refused batch.
    QTest::addRow("refused by the server's own check, catalogue")
        << QStringLiteral("catalogue") << (Good + QStringList{QStringLiteral("INSERT INTO S3STAMM VALUES (200, 1, 'A', 1)")})
        << QString()
        << QStringList{QStringLiteral("Tabelle S3STAMM, Zeile 150 (LOCID 150, RECID 1): das Ziel nimmt die Zeile nicht an")}
        << QStringLiteral("ALTER TABLE s3stamm ADD CONSTRAINT kein150 CHECK (locid <> 150)");
}

void TestServerCatalogue::refusedValueLeavesNothing()
{
    QFETCH(QString, target);
    QFETCH(QStringList, source);
    QFETCH(QString, column);
    QFETCH(QStringList, named);
    QFETCH(QString, targetChange);
    if (target != u"file")
        NEED_SERVER();
    QTemporaryDir Dir;
    const QString Source = MakeForeignFile(QDir(Dir.path()).filePath(QStringLiteral("quelle.db")), source);
    QString Target = QDir(Dir.path()).filePath(QStringLiteral("ziel.sqlite"));
    if (target != u"file") {
        Target = FDatabases.Create();
        if (target == u"catalogue") {
            TZavConnection Conn;
            OpenCatalogueLocation(Conn, Target);
            CreateServerCatalogue(Conn);
            if (!targetChange.isEmpty())
                Conn.ExecRaw(targetChange);
        }
    }
    const QString Before = FolderState(Dir.path());
    try {
        CopyCatalogue(Source, Target);
        QFAIL("the copy went through");
    } catch (const EDatabaseError &E) {
        for (const QString &N : named)
            QVERIFY2(E.Message().contains(N), qPrintable(E.Message()));
        QCOMPARE(E.Kind(), column.isEmpty() ? EDatabaseError::ekOther : EDatabaseError::ekValueRefused);
        QCOMPARE(E.Column(), column);
    }
    QCOMPARE(FolderState(Dir.path()), Before);
    if (target == u"database")
        QCOMPARE(TablesAt(Target), QStringList());
    if (target == u"catalogue") {
        QCOMPARE(TablesAt(Target).size(), CatalogueTableNames().size());
        for (const QString &Table : CatalogueTableNames())
            QCOMPARE(RowCount(Target, Table), 0);
    }
}

void TestServerCatalogue::targetMustBeEmpty()
{
    QTemporaryDir Dir;
    const QString Source = MakeDatabase(Dir.path(), QStringLiteral("quelle.sqlite"));
    Exec(Source, {QStringLiteral("INSERT INTO S3STAMM (LOCID) VALUES (1)")});
    // An existing file stays as it was.
    const QString Existing = MakeDatabase(Dir.path(), QStringLiteral("da.sqlite"));
    const QByteArray Bytes = FileBytes(Existing);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CopyCatalogue(Source, Existing));
    QVERIFY(FileBytes(Existing) == Bytes);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, CopyCatalogue(Source, Source));

    NEED_SERVER();
    // A catalogue with rows, and a database with part of a catalogue.
    const QString Full = FDatabases.Create();
    CopyCatalogue(Source, Full);
    try {
        CopyCatalogue(Source, Full);
        QFAIL("a catalogue with rows was written into");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"enthält schon Daten (Tabelle S3STAMM)"), qPrintable(E.Message()));
    }
    QCOMPARE(RowCount(Full, QStringLiteral("S3STAMM")), 1);

    const QString Part = FDatabases.Create();
    Exec(Part, {QStringLiteral("CREATE TABLE s3stamm (locid smallint)")});
    try {
        CopyCatalogue(Source, Part);
        QFAIL("a part of a catalogue was written into");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"nur einen Teil"), qPrintable(E.Message()));
    }
    QCOMPARE(TablesAt(Part), QStringList{QStringLiteral("S3STAMM")});

    // Tables of its own, alone or beside an empty catalogue: the database serves something
    // else, nothing is created or written there.
    const QString Foreign = FDatabases.Create();
    Exec(Foreign, {QStringLiteral("CREATE TABLE messwerte (id integer)")});
    const QString Beside = FDatabases.Create();
    Exec(Beside, {QStringLiteral("CREATE TABLE messwerte (id integer)")});
    {
        TZavConnection Conn;
        OpenCatalogueLocation(Conn, Beside);
        CreateServerCatalogue(Conn);
    }
    const QStringList BesideTables = TablesAt(Beside);
    for (const QString &Target : {Foreign, Beside}) {
        try {
            CopyCatalogue(Source, Target);
            QFAIL("a database with tables of its own was written into");
        } catch (const EDatabaseError &E) {
            QVERIFY2(E.Message().contains(u"Tabellen, die zu keinem Bohrungskatalog gehören (messwerte)"),
                     qPrintable(E.Message()));
        }
    }
    QCOMPARE(TablesAt(Foreign), QStringList{QStringLiteral("MESSWERTE")});
    QCOMPARE(TablesAt(Beside), BesideTables);
    QCOMPARE(RowCount(Beside, QStringLiteral("S3STAMM")), 0);
}

void TestServerCatalogue::readOnlyLogin()
{
    NEED_SERVER();
    const QString Server = FDatabases.Create();
    const QString Role = QStringLiteral("zavtest_reader_%1").arg(QCoreApplication::applicationPid());
    TZavConnection Owner;
    OpenCatalogueLocation(Owner, Server);
    CreateServerCatalogue(Owner);
    // Before the catalogue's tables exist there is nothing to refuse.
    QVERIFY(!Owner.ReadOnly());
    Owner.ExecRaw(QStringLiteral("INSERT INTO s3stamm (locid, recid) VALUES (1, 1)"));
    Owner.ExecRaw(QStringLiteral("DROP ROLE IF EXISTS %1").arg(Role));
    Owner.ExecRaw(QStringLiteral("CREATE ROLE %1 LOGIN").arg(Role));
    const auto DropRole = qScopeGuard([&] {
        Owner.ExecRaw(QStringLiteral("DROP OWNED BY %1").arg(Role));
        Owner.ExecRaw(QStringLiteral("DROP ROLE %1").arg(Role));
    });
    Owner.ExecRaw(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA public TO %1").arg(Role));

    QUrl Url(Server);
    Url.setUserName(Role);
    TZavConnection Reader;
    OpenCatalogueLocation(Reader, Url.toString());
    QVERIFY(Reader.ReadOnly());
    TZavReader R(Reader, QStringLiteral("SELECT count(*) FROM s3stamm"));
    QVERIFY(R.Next());
    QCOMPARE(R.Value(0).toInt(), 1);
    try {
        Reader.ExecRaw(QStringLiteral("UPDATE s3stamm SET aname = 'x'"));
        QFAIL("a login that may only read changed a row");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekReadOnly);
        QVERIFY2(E.Message().startsWith(QStringLiteral("Der Bohrungskatalog <%1> ist schreibgeschützt;")
                                            .arg(TZavServerAddress::Shown(Url.toString()))),
                 qPrintable(E.Message()));
    }
    Reader.Close();

    TZavConnection Again;
    OpenCatalogueLocation(Again, Server);
    QVERIFY(!Again.ReadOnly());
}

QTEST_GUILESS_MAIN(TestServerCatalogue)
#include "tst_servercatalogue.moc"
