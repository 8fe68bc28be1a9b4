// The engine layer on both engines (a catalogue file made from the template, a catalogue
// on the test server): connecting, queries, parameters, commands, tables, the editable
// row, errors and transactions, the columns' limits and the values refused before they
// reach the engine; and what is about files only (paths, locks, damage).

#include "DatabaseTestUtil.h"
#include "EngineTable.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavDateTime.h"
#include "ZavQuery.h"
#include "ZavReader.h"
#include "ZavTable.h"

#include "LocaleGuard.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

using namespace Qt::Literals::StringLiterals;

// Registering TZavColumnKind lets it serve as a QTest data column read with QFETCH in columnFacts.
Q_DECLARE_METATYPE(TZavColumnKind)

namespace {

// Builds an SQLite connection string. The path is appended after arg() and not passed through it,
// so a % in a name such as "100%25 %s.accdb" is not read as a placeholder. The path stands last,
// and connectAnyPath shows that everything after Data Source= is read as the path, including
// semicolons and equals signs.
QString ConnectString(const QString &APath, int ABusyTimeout = 5000)
{
    return u"Provider=SQLite;Busy Timeout=%1;Data Source="_s.arg(ABusyTimeout) + APath;
}

// The condition is pasted in as raw SQL. The query only goes through the dialect translation, so
// AWhere must suit the engine of the connection.
int CountRows(TZavConnection &AConn, const QString &AWhere)
{
    TZavQuery Q(AConn);
    Q.SetSQL(u"SELECT COUNT(*) AS N FROM S3STAMM WHERE "_s + AWhere);
    Q.Open();
    return Q.FieldByName(u"N"_s).AsInteger();
}

// The error AWrite raises, if any.
std::optional<EDatabaseError> ErrorOf(const std::function<void()> &AWrite)
{
    try {
        AWrite();
    } catch (const EDatabaseError &E) {
        return E;
    }
    return std::nullopt;
}

} // namespace

// Test class for the engine layer. The rows added in initTestCase_data make Qt Test run every test
// once per row. Tests that concern only the file engine begin with ENGINE_ONLY(TZavEngine::SQLite,
// ...).
class TestZavEngine : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { AddEngineRows(); }
    void initTestCase();
    void init() { ENGINE_INIT(); }

    void connectAnyPath_data();
    void connectAnyPath();
    void connectFailures_data();
    void connectFailures();
    void connectLockedFileFails();
    void connectWaitsForALock();
    void connectionIsHardened();
    void tableNamesAreUserTables();
    void connectionStringWithoutPath();

    void queryWalksRows();
    void queryReadsTypes();
    void queryNullReads();
    void queryFieldLookup();
    void queryIsStatic();
    void queryDialect();
    void queryAsStringFollowsLocale();

    void paramsBindByName();
    void paramUnsetBindsNull();
    void paramUnknownNameFails();
    void paramEmptyTextIsNotNull();
    void paramSetSQLResets();
    void execSQLYieldsRowsAffected();

    void errors_data();
    void errors();
    void fullFileIsWriteFailure();
    void schemaRefusesBadValues_data();
    void schemaRefusesBadValues();

    void columnFacts_data();
    void columnFacts();
    void columnFactsOfTablesMadeElsewhere();
    void valueRefusedBeforeBinding_data();
    void valueRefusedBeforeBinding();
    void commandChecksParamsAgainstTheirColumns();

    void tableWalkReadWrite();
    void tableAppendPost();
    void tableFilter();

    void editCurrentRow();
    void editConvertsTextWithLocale_data();
    void editConvertsTextWithLocale();
    void editRefusesBadText();
    void editErrorKeepsEditMode();
    void editNotPossibleOnExpressions();

    void dateTimeDays_data();
    void dateTimeDays();
    void dateTimeColumns();

    void transactionRollsBackUnlessCommitted();
    void closeClosesDataSets();

    void writeTemplateErrors();
    void writeTemplateDropsOldJournal();

    void textLengthCountsCodeUnits_data();
    void textLengthCountsCodeUnits();
    void damagedFileIsRefused();
    void damageFoundDuringWorkClosesTheConnection();

private:
    // The bytes of the embedded template, read once. The tests compare files against it byte for
    // byte to prove that a failed or rolled-back operation wrote nothing.
    QByteArray FTemplate;
};

void TestZavEngine::initTestCase()
{
    FTemplate = TemplateBytes();
    // A QVERIFY2 failure in initTestCase stops the whole run, because without the template no file
    // test means anything.
    QVERIFY2(!FTemplate.isEmpty(), "the resource Template is embedded");
}

// Names holding characters that carry meaning in connection strings (; and =), in URIs (#, ? and
// %), in quoting, or in non-ASCII encoding. Each must be opened literally as the file named.
void TestZavEngine::connectAnyPath_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << u"my catalogue file.accdb"_s;
    // A naive split on ; would turn the tail of this name into connection settings of its own.
    QTest::newRow("semicolon") << u"a;Data Source=b;c.accdb"_s;
    QTest::newRow("hash") << u"nr#1.accdb"_s;
    QTest::newRow("question mark") << u"what?.accdb"_s;
    QTest::newRow("percent") << u"100%25 %s.accdb"_s;
    QTest::newRow("umlauts") << u"Bohrungen Köln Straße ä.accdb"_s;
    QTest::newRow("quote and equals") << u"o'neil=\"x\".accdb"_s;
}

void TestZavEngine::connectAnyPath()
{
    ENGINE_ONLY(TZavEngine::SQLite, "file paths");
    QFETCH(QString, name);
    QTemporaryDir Dir;
    // The folder name holds special characters too, so the whole path is tested and not only the
    // file name.
    const QString Sub = QDir(Dir.path()).filePath(u"Ordner ü;#?"_s);
    QVERIFY(QDir().mkpath(Sub));
    const QString Path = MakeDatabase(Sub, name);
    // A decoy: a wrongly cut or decoded path must not silently open another file.
    MakeDatabase(Sub, u"a"_s);

    // Opens, writes one row and closes. The checks that follow then show where the row went and
    // what the engine left in the folder.
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectString(Path));
    Conn.Open();
    QVERIFY(Conn.Connected());
    QCOMPARE(Conn.DatabasePath(), Path);
    Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (77)"_s);
    Conn.Close();
    QVERIFY(!Conn.Connected());

    QStringList Expected{u"a"_s, name};
    QStringList Listed = QDir(Sub).entryList(QDir::Files);
    Expected.sort();
    Listed.sort();
    QCOMPARE(Listed, Expected); // no journal or other file left behind
    QVERIFY(FileBytes(Path) != FTemplate);                             // the row went into the named file
    QCOMPARE(FileBytes(QDir(Sub).filePath(u"a"_s)), FTemplate); // and nowhere else
}

void TestZavEngine::connectFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // %1: the path
    const QString NotADatabase = u"Die Datei <%1> ist keine SQLite-Datenbank und damit kein Bohrungskatalog"_s;
    QTest::newRow("missing file") << u"missing"_s << u"Die Datenbankdatei <%1> wurde nicht gefunden"_s;
    QTest::newRow("folder") << u"folder"_s << u"<%1> ist keine Datei"_s;
    QTest::newRow("empty file") << u"empty"_s << u"Die Datei <%1> ist leer"_s;
    QTest::newRow("text file") << u"text"_s << NotADatabase;
    QTest::newRow("binary garbage of a page's size") << u"garbage"_s << NotADatabase;
}

// Every kind of bad target must fail Open with its own German message and leave the connection
// closed. The folder must match the FolderState snapshot taken before, so a failed open may not
// create a file or a journal.
void TestZavEngine::connectFailures()
{
    ENGINE_ONLY(TZavEngine::SQLite, "files that are no catalogue");
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir Dir;
    const QString Path = QDir(Dir.path()).filePath(u"target.accdb"_s);
    QVERIFY(MakeBadTarget(kind, Path));
    const QString Before = FolderState(Dir.path());

    TZavConnection Conn;
    Conn.SetConnectionString(ConnectString(Path));
    try {
        Conn.Open();
        QFAIL("something that is no catalogue was opened");
    } catch (const EDatabaseError &E) {
        // The message is built with arg(Path); this is fine here because the temporary path holds
        // no % sequence.
        QCOMPARE(E.Message(), message.arg(Path));
    }
    QVERIFY(!Conn.Connected());
    QCOMPARE(FolderState(Dir.path()), Before);
    // The target made as a folder must still be empty, and every other target must still not be a
    // folder.
    QVERIFY(QDir(Path).isEmpty() || !QFileInfo(Path).isDir());
}

// Other takes the lock with BEGIN EXCLUSIVE and keeps the insert uncommitted. Conn has a timeout
// of 200 instead of the default 5000, so it gives up while the lock is still held.
void TestZavEngine::connectLockedFileFails()
{
    ENGINE_ONLY(TZavEngine::SQLite, "SQLite file locks");
    QTemporaryDir Dir;
    const QString Path = MakeDatabase(Dir.path());
    TZavConnection Other; // another program holding the file exclusively
    Other.SetConnectionString(ConnectString(Path));
    Other.Open();
    Other.ExecRaw(u"BEGIN EXCLUSIVE"_s);
    Other.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (5)"_s);

    TZavConnection Conn;
    Conn.SetConnectionString(ConnectString(Path, 200));
    try {
        Conn.Open();
        QFAIL("a file locked past the busy timeout does not connect");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"locked"_s), qPrintable(E.Message()));
    }
    QVERIFY(!Conn.Connected());
    // After the rollback the file equals the template and the folder holds nothing but the
    // catalogue. This proves that the failed open left no journal behind.
    Other.ExecRaw(u"ROLLBACK"_s);
    Other.Close();
    QCOMPARE(FileBytes(Path), FTemplate);
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files), QStringList{u"catalogue.accdb"_s});
}

void TestZavEngine::connectWaitsForALock()
{
    ENGINE_ONLY(TZavEngine::SQLite, "SQLite file locks");
    QTemporaryDir Dir;
    const QString Path = MakeDatabase(Dir.path());
    std::promise<void> Locked;
    // The promise is only set after the insert, so Open starts while the lock is certainly held.
    // The writer commits after 400 ms, well inside the default timeout of 5000, so Open waits and
    // then sees the committed row.
    std::thread Writer([&] {
        TZavConnection Other;
        Other.SetConnectionString(ConnectString(Path));
        Other.Open();
        Other.ExecRaw(u"BEGIN EXCLUSIVE"_s);
        Other.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (5)"_s);
        Locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        Other.ExecRaw(u"COMMIT"_s);
        Other.Close();
    });
    Locked.get_future().wait();
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectString(Path));
    bool Connected = false;
    try {
        Conn.Open();
        Connected = Conn.Connected();
    } catch (const EDatabaseError &) {
    }
    Writer.join();
    QVERIFY2(Connected, "connect waits on a lock instead of failing at once");
    QCOMPARE(CountRows(Conn, u"LOCID=5"_s), 1);
}

// The connection must come up with trusted_schema set to 0 and with extension loading refused. The
// SQLite error says "not authorized" before any file is looked up.
void TestZavEngine::connectionIsHardened()
{
    ENGINE_ONLY(TZavEngine::SQLite, "SQLite pragmas");
    QTemporaryDir Dir;
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectString(MakeDatabase(Dir.path())));
    Conn.Open();
    TZavQuery Q(Conn);
    Q.SetSQL(u"PRAGMA trusted_schema"_s);
    Q.Open();
    QCOMPARE(Q.Fields(0).AsInteger(), 0);
    Q.SetSQL(u"SELECT load_extension('/nonexistent/libx')"_s);
    try {
        Q.Open();
        QFAIL("extension loading is off");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"not authorized"_s), qPrintable(E.Message()));
    }
}

// ANALYZE creates sqlite_stat1, and the TEMP table lives in a separate schema. GetTableNames must
// leave out both and list only the 15 catalogue tables, each beginning with S3.
void TestZavEngine::tableNamesAreUserTables()
{
    TTestCatalogue Catalogue;
    TZavConnection Conn;
    Conn.SetConnectionString(Catalogue.ConnectionString());
    Conn.Open();
    Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (1)"_s);
    Conn.ExecRaw(u"ANALYZE"_s); // creates sqlite_stat1
    Conn.ExecRaw(u"CREATE TEMP TABLE Scratch (A integer)"_s);
    const QStringList Names = Conn.GetTableNames();
    QCOMPARE(Names.size(), 15);
    // A server folds the unquoted names of the schema to lower case.
    const auto Case = OnServer() ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (const QString &N : Names)
        QVERIFY2(N.startsWith(u"S3"_s, Case), qPrintable(N));
    QVERIFY(Names.contains(OnServer() ? u"s3stamm"_s : u"S3STAMM"_s));
    QVERIFY(Names.contains(OnServer() ? u"s3sndreg"_s : u"S3SNDREG"_s));
}

// Open refuses a string with no Data Source and a provider other than SQLite, even though the
// second string names a path.
void TestZavEngine::connectionStringWithoutPath()
{
    TZavConnection Conn;
    Conn.SetConnectionString(u"Provider=SQLite;Busy Timeout=100"_s);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Conn.Open());
    Conn.SetConnectionString(u"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/tmp/x"_s);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Conn.Open());
}

namespace {

// A connection to a fresh catalogue of the current engine with three master rows.
struct TFixture
{
    TTestCatalogue Catalogue;
    QString Path;
    TZavConnection Conn;
    TFixture()
    {
        Path = Catalogue.Address();
        Conn.SetConnectionString(Catalogue.ConnectionString());
        Conn.Open();
        Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID,ANAME,XCOORD,EPSG) VALUES (1,1,'ZAVGEN','Bohrung 1',3456789.5,25832)"_s);
        Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (2,1,'Brunnen Müller')"_s);
        Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID) VALUES (3,1,'')"_s);
    }
};

} // namespace

void TestZavEngine::queryWalksRows()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    // A server keeps no order without ORDER BY; a file gives the order of insertion.
    Q.SetSQL(OnServer() ? u"SELECT LOCID, ANAME FROM S3STAMM ORDER BY LOCID"_s : u"SELECT LOCID, ANAME FROM S3STAMM"_s);
    QVERIFY(!Q.Active());
    Q.Open();
    QVERIFY(Q.Active());
    QCOMPARE(Q.RecordCount(), 3);
    QVERIFY(!Q.Eof());
    // Reads LOCID once per row with First/Next until Eof.
    QList<int> Seen;
    for (Q.First(); !Q.Eof(); Q.Next())
        Seen.append(Q.FieldByName(u"LOCID"_s).AsInteger());
    QCOMPARE(Seen, QList<int>({1, 2, 3})); // insertion order without ORDER BY
    QVERIFY(Q.Eof());
    QCOMPARE(Q.FieldByName(u"LOCID"_s).AsInteger(), 3); // behind the last row, the last row is current
    Q.Last();
    QVERIFY(Q.Eof());
    // RecNo counts from 0, so the third row is 2. Last also sets Eof.
    QCOMPARE(Q.RecNo(), 2);
    Q.Close();
    QVERIFY(!Q.Active());

    // An empty result is Bof and Eof at once, and its fields read as NULL instead of throwing.
    Q.SetSQL(u"SELECT LOCID FROM S3STAMM WHERE LOCID > 100"_s);
    Q.Open();
    QCOMPARE(Q.RecordCount(), 0);
    QVERIFY(Q.Eof());
    QVERIFY(Q.Bof());
    QVERIFY(Q.FieldByName(u"LOCID"_s).IsNull());
}

void TestZavEngine::queryReadsTypes()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT * FROM S3STAMM WHERE LOCID=1"_s);
    Q.Open();
    // S3STAMM has 104 columns, so SELECT * must return every one of them.
    QCOMPARE(Q.FieldCount(), 104);
    QCOMPARE(Q.FieldByName(u"ANAME"_s).AsString(), u"Bohrung 1"_s);
    QCOMPARE(Q.FieldByName(u"XCOORD"_s).AsFloat(), 3456789.5);
    QCOMPARE(Q.FieldByName(u"EPSG"_s).AsInteger(), 25832);
    QCOMPARE(Q.FieldByName(u"LOCID"_s).AsString(), u"1"_s);
    QCOMPARE(Q.FieldByName(u"EPSG"_s).AsFloat(), 25832.0);
    // Conversions between the As methods: an integer reads as the text "1", and 3456789.5 gives
    // 3456790 through AsInteger, so .5 rounds up and is not cut off.
    QCOMPARE(Q.FieldByName(u"XCOORD"_s).AsInteger(), 3456790); // rounded
    QVERIFY(!Q.FieldByName(u"PRJ_ID"_s).IsNull());
}

void TestZavEngine::queryNullReads()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT ANAME, XCOORD, EPSG, BZEITA, PRJ_ID FROM S3STAMM WHERE LOCID=3"_s);
    Q.Open();
    QVERIFY(Q.FieldByName(u"ANAME"_s).IsNull());
    // A NULL reads as empty text through AsString, as 0.0 through AsFloat and as 0 through
    // AsInteger; none of them throws.
    QCOMPARE(Q.FieldByName(u"ANAME"_s).AsString(), QString());
    QCOMPARE(Q.FieldByName(u"XCOORD"_s).AsFloat(), 0.0);
    QCOMPARE(Q.FieldByName(u"EPSG"_s).AsInteger(), 0); // the schema default
    QVERIFY(!Q.FieldByName(u"EPSG"_s).IsNull());
    QVERIFY(Q.FieldByName(u"BZEITA"_s).IsNull());
    QCOMPARE(Q.FieldByName(u"BZEITA"_s).AsDateTime(), 0.0);
    QVERIFY(!Q.FieldByName(u"PRJ_ID"_s).IsNull()); // empty text is not NULL
    QCOMPARE(Q.FieldByName(u"PRJ_ID"_s).AsString(), QString());

    Q.SetSQL(u"SELECT MAX(LOCID) AS MAXID FROM S3SCHDAT"_s);
    Q.Open();
    QCOMPARE(Q.RecordCount(), 1); // MAX gives one row even without rows
    QVERIFY(Q.FieldByName(u"MAXID"_s).IsNull());
    QCOMPARE(Q.FieldByName(u"MAXID"_s).AsInteger(), 0);
}

void TestZavEngine::queryFieldLookup()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"select locid, Aname from S3STAMM"_s);
    Q.Open();
    QVERIFY(Q.FindField(u"LOCID"_s));
    QVERIFY(Q.FindField(u"aname"_s));
    QCOMPARE(Q.FindField(u"ANAME"_s)->FieldName().toUpper(), u"ANAME"_s);
    QCOMPARE(Q.FindField(u"NOPE"_s), nullptr);
    try {
        Q.FieldByName(u"NOPE"_s);
        QFAIL("FieldByName raises for a missing field");
    } catch (const EDatabaseError &E) {
        QVERIFY(E.Message().contains(u"NOPE"_s));
    }
    QCOMPARE(Q.Fields(1).FieldName().toUpper(), u"ANAME"_s);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.Fields(2));
    Q.Close();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.FieldByName(u"LOCID"_s));
}

// Open reads the whole result at once. The insert and delete that follow on the same connection
// change neither the row count nor the current row. Reopening shows LOCID 2, 3 and 4, so the first
// row now has LOCID 2.
void TestZavEngine::queryIsStatic()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT LOCID FROM S3STAMM"_s);
    Q.Open();
    F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (4)"_s); // no read lock is held
    F.Conn.ExecRaw(u"DELETE FROM S3STAMM WHERE LOCID=1"_s);
    QCOMPARE(Q.RecordCount(), 3);
    QCOMPARE(Q.FieldByName(u"LOCID"_s).AsInteger(), 1);
    Q.Close();
    Q.Open();
    QCOMPARE(Q.RecordCount(), 3);
    QCOMPARE(Q.FieldByName(u"LOCID"_s).AsInteger(), 2);
}

// The input-dialect text is translated before it runs. <>Null leaves the depths 2.5 and 1.5, and
// ordering by depth puts RECID 3 first. "ERST" is stored as text. DELETE * then removes the 3 rows
// plus the one inserted, which makes 4.
void TestZavEngine::queryDialect()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3SCHDAT (LOCID,RECID,DEPTHTO) VALUES (1,1,2.5),(1,2,NULL),(1,3,1.5)"_s);
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"select * from S3SCHDAT\nwhere LOCID=1 and DEPTHTO<>Null\norder by DEPTHTO"_s);
    Q.Open();
    QCOMPARE(Q.RecordCount(), 2);
    QCOMPARE(Q.FieldByName(u"RECID"_s).AsInteger(), 3);
    Q.SetSQL(u"INSERT INTO S3SCHDAT (LOCID,RECID,INTGRUPPE) VALUES (1,4,\"ERST\")"_s);
    QCOMPARE(Q.ExecSQL(), 1);
    Q.SetSQL(u"SELECT INTGRUPPE FROM S3SCHDAT WHERE RECID=4"_s);
    Q.Open();
    QCOMPARE(Q.FieldByName(u"INTGRUPPE"_s).AsString(), u"ERST"_s);
    Q.SetSQL(u"DELETE * FROM S3SCHDAT WHERE (LOCID=1)"_s);
    QCOMPARE(Q.ExecSQL(), 4);
}

// AsString formats with the default locale at the moment it is called, not the one in force at
// Open. Switching the guard between reads changes the separator of the same field.
void TestZavEngine::queryAsStringFollowsLocale()
{
    TFixture F;
    F.Conn.ExecRaw(u"UPDATE S3STAMM SET ZCOORDB=12.5, ZCOORDE=3, YCOORD=1234567.125 WHERE LOCID=2"_s);
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT ZCOORDB, ZCOORDE, YCOORD FROM S3STAMM WHERE LOCID=2"_s);
    Q.Open();
    {
        TLocaleGuard G(QLocale(QLocale::German, QLocale::Germany));
        QCOMPARE(Q.FieldByName(u"ZCOORDB"_s).AsString(), u"12,5"_s);
        QCOMPARE(Q.FieldByName(u"ZCOORDE"_s).AsString(), u"3"_s);
        QCOMPARE(Q.FieldByName(u"YCOORD"_s).AsString(), u"1234567,125"_s); // no digit grouping
    }
    {
        TLocaleGuard G(QLocale::c());
        QCOMPARE(Q.FieldByName(u"ZCOORDB"_s).AsString(), u"12.5"_s);
    }
}

void TestZavEngine::paramsBindByName()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3GRUNDW (LOCID,RECID) VALUES (1,1)"_s);
    TZavQuery Q(F.Conn);
    // The parameters are written the way the pages write them, one per line and with commas at the
    // line ends.
    Q.SetSQL(u"UPDATE S3GRUNDW\nSET GW=:GW, GWZEIT=:GWZEIT, GWDATUM=:GWDATUM,\nGWATT=:GWATT\nWHERE (LOCID=1) AND (RECID=1)"_s);
    QCOMPARE(Q.ParamCount(), 4);
    // Set in another order than they stand, one in other letter case.
    Q.ParamByName(u"GWATT"_s).SetAsString(u"Süß"_s);
    // GWDATUM is bound as the day count 45000.25, which reads back unchanged.
    Q.ParamByName(u"gwdatum"_s).SetAsDateTime(45000.25);
    Q.ParamByName(u"GWZEIT"_s).SetAsInteger(12);
    Q.ParamByName(u"GW"_s).SetAsFloat(3.75);
    QCOMPARE(Q.ExecSQL(), 1);
    Q.SetSQL(u"SELECT * FROM S3GRUNDW"_s);
    Q.Open();
    QCOMPARE(Q.FieldByName(u"GW"_s).AsFloat(), 3.75);
    QCOMPARE(Q.FieldByName(u"GWZEIT"_s).AsInteger(), 12);
    QCOMPARE(Q.FieldByName(u"GWDATUM"_s).AsDateTime(), 45000.25);
    QCOMPARE(Q.FieldByName(u"GWATT"_s).AsString(), u"Süß"_s);

    // Both ? placeholders of :V take the one value 12. GW holds 3.75, so the single match comes
    // through GWZEIT.
    Q.SetSQL(u"SELECT COUNT(*) AS N FROM S3GRUNDW WHERE GW=:V OR GWZEIT=:V"_s);
    Q.ParamByName(u"V"_s).SetAsInteger(12); // one name standing twice
    Q.Open();
    QCOMPARE(Q.FieldByName(u"N"_s).AsInteger(), 1);
}

void TestZavEngine::paramUnsetBindsNull()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3GRUNDW (LOCID,RECID,GW,GWF) VALUES (1,1,5,6)"_s);
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"UPDATE S3GRUNDW SET GW=:GW, GWF=:GWF WHERE (LOCID=1) AND (RECID=1)"_s);
    Q.ParamByName(u"GW"_s).SetAsFloat(1);
    Q.ParamByName(u"GWF"_s).SetAsFloat(2);
    // Clear makes the parameter unset again. An unset parameter binds NULL, while GW keeps its
    // value 1.
    Q.ParamByName(u"GWF"_s).Clear();
    QCOMPARE(Q.ExecSQL(), 1);
    Q.SetSQL(u"SELECT GW, GWF FROM S3GRUNDW"_s);
    Q.Open();
    QCOMPARE(Q.FieldByName(u"GW"_s).AsFloat(), 1.0);
    QVERIFY(Q.FieldByName(u"GWF"_s).IsNull());
}

void TestZavEngine::paramUnknownNameFails()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"UPDATE S3SCHDAT SET DEPTHTO=:Depthto WHERE (LOCID=1) AND (RECID=1)"_s);
    // Names are matched without the colon; ":Depthto" is refused like any other unknown name.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.ParamByName(u"DepthTo2"_s));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.ParamByName(u":Depthto"_s));
    // A :Name inside a literal is no parameter, so ParamCount is 0 and ParamByName throws.
    Q.SetSQL(u"SELECT ':Inside' AS A FROM S3STAMM"_s);
    QCOMPARE(Q.ParamCount(), 0);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.ParamByName(u"Inside"_s));
}

void TestZavEngine::paramEmptyTextIsNotNull()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3SCHDAT (LOCID,RECID,PETRO,FARBE) VALUES (1,1,'G','bn')"_s);
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"UPDATE S3SCHDAT SET PETRO=:Petro, FARBE=:Farbe WHERE (LOCID=1) AND (RECID=1)"_s);
    // A null QString and an empty one are both stored as '' and never as NULL, so the count over
    // PETRO='' AND FARBE='' finds the row.
    Q.ParamByName(u"Petro"_s).SetAsString(QString());       // a null QString
    Q.ParamByName(u"Farbe"_s).SetAsString(u""_s);
    QCOMPARE(Q.ExecSQL(), 1);
    Q.SetSQL(u"SELECT COUNT(*) AS N FROM S3SCHDAT WHERE PETRO='' AND FARBE=''"_s);
    Q.Open();
    QCOMPARE(Q.FieldByName(u"N"_s).AsInteger(), 1);
}

void TestZavEngine::paramSetSQLResets()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT COUNT(*) AS N FROM S3STAMM WHERE LOCID=:L"_s);
    Q.ParamByName(u"L"_s).SetAsInteger(1);
    Q.Open();
    QCOMPARE(Q.FieldByName(u"N"_s).AsInteger(), 1);
    // SetSQL closes the data set and drops every parameter value, even when the text is the same.
    // LOCID=NULL then matches nothing, so the count is 0.
    Q.SetSQL(u"SELECT COUNT(*) AS N FROM S3STAMM WHERE LOCID=:L"_s);
    QVERIFY(!Q.Active());
    QVERIFY(Q.ParamByName(u"L"_s).IsNull());
    Q.Open();
    QCOMPARE(Q.FieldByName(u"N"_s).AsInteger(), 0);
}

// ExecSQL returns the number of rows changed: 3, then 0 for no match, then 1. DELETE * goes
// through the translation first.
void TestZavEngine::execSQLYieldsRowsAffected()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"UPDATE S3STAMM SET RECID=1"_s);
    QCOMPARE(Q.ExecSQL(), 3);
    Q.SetSQL(u"UPDATE S3STAMM SET RECID=1 WHERE LOCID=99"_s);
    QCOMPARE(Q.ExecSQL(), 0);
    Q.SetSQL(u"DELETE * FROM S3STAMM WHERE LOCID=2"_s);
    QCOMPARE(Q.ExecSQL(), 1);
}

void TestZavEngine::errors_data()
{
    // "german": how the message begins, %1 standing for the catalogue; the engine's own
    // text follows where the message names no cause the user can act on.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("asCommand");
    QTest::addColumn<QString>("german");
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<QString>("serverText");
    QTest::newRow("refused statement") << u"SELEKT * FROM S3STAMM"_s << false << u"Die Datenbank <%1> meldet einen Fehler: "_s
                                       << u"syntax error"_s << u"syntax error"_s;
    QTest::newRow("missing table") << u"SELECT * FROM S3NOPE"_s << false
                                   << u"Die Tabelle „S3NOPE“ fehlt im Bohrungskatalog <%1>"_s << QString() << QString();
    QTest::newRow("missing table in a write") << u"DELETE FROM S3NOPE WHERE LOCID=1"_s << true
                                              << u"Die Tabelle „S3NOPE“ fehlt im Bohrungskatalog <%1>"_s << QString()
                                              << QString();
    QTest::newRow("missing column") << u"SELECT NOPE FROM S3STAMM"_s << false
                                    << u"Beim Lesen aus dem Bohrungskatalog <%1> meldet die Datenbank einen Fehler: "_s
                                    << u"no such column"_s << u"column \"nope\" does not exist"_s;
    QTest::newRow("constraint") << u"INSERT INTO S3STAMM (LOCID) VALUES (40000)"_s << true
                                << u"Beim Speichern in den Bohrungskatalog <%1> meldet die Datenbank einen Fehler: "_s
                                << u"CHECK constraint failed"_s << u"out of range"_s;
    // Open of an UPDATE is refused because the statement gives no rows.
    QTest::newRow("command without result as query") << u"UPDATE S3STAMM SET RECID=1"_s << false
                                                     << u"Die Anweisung liefert keine Datenmenge"_s << QString()
                                                     << QString();
}

void TestZavEngine::errors()
{
    QFETCH(QString, statement);
    QFETCH(bool, asCommand);
    QFETCH(QString, german);
    QFETCH(QString, engineText);
    QFETCH(QString, serverText);
    if (OnServer())
        engineText = serverText;
    TFixture F;
    if (german.contains(u"%1"_s))
        german = german.arg(F.Conn.DatabasePath());
    TZavQuery Q(F.Conn);
    Q.SetSQL(statement);
    try {
        if (asCommand)
            Q.ExecSQL();
        else
            Q.Open();
        QFAIL("the engine refuses it");
    } catch (const EDatabaseError &E) {
        // The message begins with the German text, naming the catalogue path. Statement() holds
        // the text exactly as given, before translation, and what() is the message encoded as
        // UTF-8.
        QVERIFY2(E.Message().startsWith(german), qPrintable(E.Message()));
        QVERIFY2(engineText.isEmpty() || E.Message().contains(engineText), qPrintable(E.Message()));
        QCOMPARE(E.Statement(), statement);
        QCOMPARE(QString::fromUtf8(E.what()), E.Message());
    }
    // A failed Open or ExecSQL leaves the query inactive.
    QVERIFY(!Q.Active());
}

void TestZavEngine::schemaRefusesBadValues_data()
{
    QTest::addColumn<QString>("statement");
    QTest::newRow("LOCID above 32767") << u"INSERT INTO S3STAMM (LOCID) VALUES (32768)"_s;
    QTest::newRow("RECID below -32768") << u"INSERT INTO S3SCHDAT (RECID) VALUES (-32769)"_s;
    QTest::newRow("int32 above range") << u"INSERT INTO S3STAMM (EPSG) VALUES (2147483648)"_s;
    QTest::newRow("SHORTNAME longer than 15") << u"INSERT INTO S3STAMM (SHORTNAME) VALUES ('1234567890123456')"_s;
    // Seven characters against a limit of six. Each umlaut counts as one character, whatever its
    // UTF-8 byte count.
    QTest::newRow("PRJ_ID longer than 6, umlauts count once") << u"INSERT INTO S3STAMM (PRJ_ID) VALUES ('äöüÄÖÜß')"_s;
    QTest::newRow("letters in a double column") << u"INSERT INTO S3SCHDAT (DEPTHTO) VALUES ('abc')"_s;
    QTest::newRow("letters in an int column") << u"INSERT INTO S3GRUNDW (GWZEIT) VALUES ('zwölf')"_s;
    QTest::newRow("fraction in an int column") << u"INSERT INTO S3STAMM (LOCID) VALUES (1.5)"_s;
    // INVID has a unique index, so the second of two equal rows in one INSERT refuses the whole
    // statement.
    QTest::newRow("second equal INVID") << u"INSERT INTO S3PROBEN (INVID) VALUES ('X'),('X')"_s;
}

// The statements bind no parameters, so only the database's own constraints can refuse these
// values.
void TestZavEngine::schemaRefusesBadValues()
{
    QFETCH(QString, statement);
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(statement);
    // PostgreSQL rounds a fraction assigned to an integer column before any check can see
    // it. Zavrex never writes one (typed input for such a column must be a whole number,
    // a copy checks its values), only another program could.
    if (CurrentEngine() == TZavEngine::PostgreSQL && QByteArray(QTest::currentDataTag()).startsWith("fraction"))
        QEXPECT_FAIL("", "a server rounds a fraction written into an integer column", Continue);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.ExecSQL());
}
// Rows for ColumnInfo. A missing column or table must report Kind Blob, MaxLength 0 and no range;
// the placeholder zeros are only compared when hasRange is set.
void TestZavEngine::columnFacts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<TZavColumnKind>("kind");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<bool>("hasRange");
    QTest::addColumn<qlonglong>("min");
    QTest::addColumn<qlonglong>("max");
    QTest::newRow("limited text") << u"S3STAMM"_s << u"SHORTNAME"_s << true << TZavColumnKind::Text << 15 << false
                                  << 0LL << 0LL;
    QTest::newRow("names in other letter case") << u"s3schdat"_s << u"Ergbem"_s << true << TZavColumnKind::Text << 254
                                                << false << 0LL << 0LL;
    // A MaxLength of 0 means the text has no limit.
    QTest::newRow("text without limit") << u"S3STAMM"_s << u"NOTIZSTM"_s << true << TZavColumnKind::Text << 0 << false
                                        << 0LL << 0LL;
    QTest::newRow("16-bit integer") << u"S3STAMM"_s << u"LOCID"_s << true << TZavColumnKind::Integer << 0 << true
                                    << -32768LL << 32767LL;
    QTest::newRow("32-bit integer") << u"S3STAMM"_s << u"ARNUM"_s << true << TZavColumnKind::Integer << 0 << true
                                    << -2147483648LL << 2147483647LL;
    QTest::newRow("double") << u"S3STAMM"_s << u"XCOORD"_s << true << TZavColumnKind::Real << 0 << false << 0LL << 0LL;
    QTest::newRow("blob") << u"S3SNDREG"_s << u"SNDDATA"_s << true << TZavColumnKind::Blob << 0 << false << 0LL << 0LL;
    QTest::newRow("no such column") << u"S3STAMM"_s << u"NOPE"_s << false << TZavColumnKind::Blob << 0 << false << 0LL
                                    << 0LL;
    QTest::newRow("no such table") << u"S3NOPE"_s << u"LOCID"_s << false << TZavColumnKind::Blob << 0 << false << 0LL
                                   << 0LL;
}

void TestZavEngine::columnFacts()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(bool, exists);
    QFETCH(TZavColumnKind, kind);
    QFETCH(int, maxLength);
    QFETCH(bool, hasRange);
    QFETCH(qlonglong, min);
    QFETCH(qlonglong, max);
    TFixture F;
    const TZavColumnInfo Info = F.Conn.ColumnInfo(table, column);
    QCOMPARE(Info.Exists, exists);
    // The enum values are compared as int.
    QCOMPARE(int(Info.Kind), int(kind));
    QCOMPARE(Info.MaxLength, maxLength);
    QCOMPARE(Info.HasRange, hasRange);
    if (hasRange) {
        QCOMPARE(Info.Min, min);
        QCOMPARE(Info.Max, max);
    }
    // Named as a catalogue keeps them, whatever the question's letter case.
    QCOMPARE(Info.Table, exists ? table.toUpper() : table);
    QCOMPARE(Info.Column, exists ? column.toUpper() : column);
    // Typed is set only for a column that exists.
    QCOMPARE(Info.Typed, exists);
}

void TestZavEngine::columnFactsOfTablesMadeElsewhere()
{
    TFixture F;
    const QString Table = u"GEODIN_LOC_S3PROBEN"_s;
    // Asked before the table is there: the answer is not kept once it is made.
    QVERIFY(!F.Conn.ColumnInfo(Table, u"INVNAME"_s).Exists);
    // A file made elsewhere: no types held, checks in other spellings, a column without any.
    F.Conn.ExecRaw(OnServer() ? u"CREATE TABLE geodin_loc_s3proben (locid smallint, invname varchar(20), frei text, "
                                u"zahl double precision)"_s
                              : u"CREATE TABLE GEODIN_LOC_S3PROBEN (\"LOCID\" INTEGER CHECK ( \"LOCID\"  between 0 and 99 ), "
                                u"INVNAME TEXT CHECK (LENGTH(cast([INVNAME] as blob))/2<=20), FREI TEXT, ZAHL REAL)"_s);
    // On SQLite the limits are read from the CHECK texts: "between 0 and 99" gives Max 99, and the
    // LENGTH check gives MaxLength 20. On the server, smallint gives the 16-bit range with Max
    // 32767, and varchar(20) gives 20.
    const TZavColumnInfo Name = F.Conn.ColumnInfo(Table, u"invname"_s);
    QVERIFY(Name.Exists);
    QCOMPARE(Name.Table, Table);
    QCOMPARE(Name.Column, u"INVNAME"_s);
    QCOMPARE(Name.MaxLength, 20);
    QCOMPARE(F.Conn.ColumnInfo(Table, u"FREI"_s).MaxLength, 0);
    const TZavColumnInfo LocID = F.Conn.ColumnInfo(Table, u"LOCID"_s);
    QVERIFY(LocID.HasRange);
    QCOMPARE(LocID.Max, OnServer() ? 32767 : 99);

    // Twenty characters pass. Twenty-one throw an error naming the table, the column and the
    // limit.
    F.Conn.CheckColumnValue(Table, u"INVNAME"_s, QString(20, u'x'));
    const std::optional<EDatabaseError> E = ErrorOf([&] { F.Conn.CheckColumnValue(Table, u"INVNAME"_s, QString(21, u'x')); });
    QVERIFY(E);
    QCOMPARE(E->Table(), Table);
    QCOMPARE(E->Column(), u"INVNAME"_s);
    QCOMPARE(E->Reason(), u"höchstens 20 Zeichen"_s);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, F.Conn.CheckColumnValue(Table, u"LOCID"_s, OnServer() ? 32768 : 100));
    // Without types a file stores what its checks let pass; a server holds every column
    // to its type.
    if (OnServer()) {
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, F.Conn.CheckColumnValue(Table, u"ZAHL"_s, u"viel"_s));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, F.Conn.CheckColumnValue(Table, u"LOCID"_s, 1.5));
    } else {
        F.Conn.CheckColumnValue(Table, u"ZAHL"_s, u"viel"_s);
        F.Conn.CheckColumnValue(Table, u"LOCID"_s, 1.5);
        F.Conn.ExecRaw(u"INSERT INTO GEODIN_LOC_S3PROBEN (LOCID, ZAHL) VALUES (1.5, 'viel')"_s);
    }
}

void TestZavEngine::valueRefusedBeforeBinding_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("reason"); // empty: stored
    // Each Emoji is one surrogate pair of two code units. Seven of them plus "xy" make 16 units,
    // over the limit of 15, while seven plus "x" make exactly 15.
    const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString Int16 = u"nur ganze Zahlen von -32768 bis 32767"_s;
    QTest::newRow("text one unit too long") << u"SHORTNAME"_s << QVariant(QString(16, u'x')) << u"höchstens 15 Zeichen"_s;
    QTest::newRow("text at its limit") << u"SHORTNAME"_s << QVariant(QString(15, u'ä')) << QString();
    QTest::newRow("a surrogate pair counts two")
        << u"SHORTNAME"_s << QVariant(Emoji.repeated(7) + u"xy"_s) << u"höchstens 15 Zeichen"_s;
    QTest::newRow("surrogate pairs up to the limit") << u"SHORTNAME"_s << QVariant(Emoji.repeated(7) + u"x"_s) << QString();
    QTest::newRow("lone surrogate") << u"ANAME"_s << QVariant(u"a"_s + QChar(0xD800) + u"b"_s)
                                    << u"ein einzelnes UTF-16-Ersatzzeichen ist kein gültiges Zeichen"_s;
    QTest::newRow("16-bit integer one above") << u"GRUNDWASS"_s << QVariant(32768) << Int16;
    QTest::newRow("16-bit integer at its lower end") << u"GRUNDWASS"_s << QVariant(-32768) << QString();
    QTest::newRow("16-bit integer one below, as text") << u"GRUNDWASS"_s << QVariant(u"-32769"_s) << Int16;
    QTest::newRow("32-bit integer one above")
        << u"ARNUM"_s << QVariant(2147483648LL) << u"nur ganze Zahlen von -2147483648 bis 2147483647"_s;
    // A fraction is refused with the range message of the column, while a whole double such as
    // 12.0 is accepted.
    QTest::newRow("a fraction for an integer column") << u"GRUNDWASS"_s << QVariant(1.5) << Int16;
    QTest::newRow("a whole double for an integer column") << u"GRUNDWASS"_s << QVariant(12.0) << QString();
    QTest::newRow("letters for a REAL column") << u"XCOORD"_s << QVariant(u"abc"_s) << u"keine Zahl"_s;
    // An invalid QVariant stands for NULL, which every column here accepts.
    QTest::newRow("NULL") << u"GRUNDWASS"_s << QVariant() << QString();
}

void TestZavEngine::valueRefusedBeforeBinding()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, reason);
    // The German locale makes typed text be read with a decimal comma, as the edit path reads it.
    TLocaleGuard G(QLocale(QLocale::German, QLocale::Germany));
    TFixture F;
    // Known values in row 1 give the edit path something to compare with after a refusal.
    F.Conn.ExecRaw(u"UPDATE S3STAMM SET SHORTNAME='alt', GRUNDWASS=7, ARNUM=8 WHERE LOCID=1"_s);
    // Returns the marker text when no row exists, so "no row" can be told apart from a stored
    // NULL.
    auto StoredAt = [&](int ALocID) {
        TZavQuery R(F.Conn);
        R.SetSQL(u"SELECT %1 FROM S3STAMM WHERE LOCID=%2"_s.arg(column).arg(ALocID));
        R.Open();
        return R.RecordCount() == 0 ? QVariant(u"<keine Zeile>"_s) : R.Fields(0).Value();
    };
    const QVariant Before = StoredAt(1);
    const QString Insert = u"INSERT INTO S3STAMM (LOCID, RECID, %1) VALUES (:Nr, 1, :Wert)"_s.arg(column);

    // The same value through each way of writing: typed into an edited row, stored into an
    // appended one, bound to a command; each inside a transaction that must stay usable.
    const QStringList Ways{u"edit"_s, u"append"_s, u"command"_s};
    for (int W = 0; W < Ways.size(); ++W) {
        const QString &Way = Ways[W];
        // Each way gets its own LOCID (10, 11 or 12), so the rows of one way cannot be mistaken
        // for those of another.
        const int LocID = 10 + W;
        std::optional<EDatabaseError> E;
        {
            TZavTransaction Transaction(F.Conn);
            if (Way == u"edit") {
                TZavQuery Q(F.Conn);
                Q.SetSQL(u"SELECT LOCID, %1 FROM S3STAMM WHERE LOCID=1"_s.arg(column));
                Q.Open();
                Q.Edit();
                // A refused SetFieldValue leaves the query in dsEdit with the old value. Post then
                // writes the row unchanged.
                E = ErrorOf([&] { Q.SetFieldValue(column, value); });
                QCOMPARE(Q.State(), TZavDataSet::dsEdit);
                if (E)
                    QCOMPARE(Q.FieldByName(column).Value(), Before);
                Q.Post();
            } else if (Way == u"append") {
                TZavTable T(F.Conn);
                T.SetTableName(u"S3STAMM"_s);
                T.Open();
                T.Append();
                T.SetFieldValue(u"LOCID"_s, LocID);
                // SetFieldStored takes the field's index and not its name.
                E = ErrorOf([&] { T.SetFieldStored(T.FieldByName(column).Index(), value); });
                if (E)
                    T.Cancel();
                else
                    T.Post();
            } else {
                TZavQuery Q(F.Conn);
                Q.SetSQL(Insert);
                Q.ParamByName(u"Nr"_s).SetAsInteger(LocID);
                Q.ParamByName(u"Wert"_s).SetValue(value);
                E = ErrorOf([&] { Q.ExecSQL(); });
                if (E)
                    QCOMPARE(E->Statement(), Insert);
            }
            // This insert after a refusal proves that the transaction still works. The count
            // afterwards shows it was committed.
            F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (%1)"_s.arg(50 + W));
            Transaction.Commit();
        }
        QCOMPARE(CountRows(F.Conn, u"LOCID=%1"_s.arg(50 + W)), 1);

        // The edit path writes to row 1, and the other two paths write to their own LocID.
        const QVariant Written = StoredAt(Way == u"edit" ? 1 : LocID);
        if (reason.isEmpty()) {
            QVERIFY2(!E, E ? qPrintable(Way + u": "_s + E->Message()) : "");
            // Text is compared exactly and numbers as doubles, so an integer 12 and a stored 12.0
            // count as equal.
            if (value.isNull())
                QVERIFY(Written.isNull());
            else if (value.typeId() == QMetaType::QString)
                QCOMPARE(Written.toString(), value.toString());
            else
                QCOMPARE(Written.toDouble(), value.toDouble());
            continue;
        }
        QVERIFY2(E, qPrintable(Way + u": the value was taken"_s));
        QCOMPARE(E->Kind(), EDatabaseError::ekValueRefused);
        QCOMPARE(E->Table(), u"S3STAMM"_s);
        QCOMPARE(E->Column(), column);
        // Typed text goes to the check converted ("-32769" as a number).
        QCOMPARE(E->Value().toString(), value.toString());
        QCOMPARE(E->Reason(), reason);
        QVERIFY2(E->Message().contains(u"Spalte %1 der Tabelle S3STAMM"_s.arg(column)), qPrintable(E->Message()));
        // Nothing written: the edited row as it was, no appended or inserted row.
        if (Way == u"edit")
            QCOMPARE(Written, Before);
        else
            QCOMPARE(CountRows(F.Conn, u"LOCID=%1"_s.arg(LocID)), 0);
    }
}

// The parameter names differ from their columns. The command maps each one through the statement
// and checks its value against that column before running anything. A value that fails leaves the
// row as it was.
void TestZavEngine::commandChecksParamsAgainstTheirColumns()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3PROBEN (LOCID,RECID,INVZBEG,INVNAME) VALUES (1,2,1.5,'Probe A')"_s);
    auto Row = [&F] {
        TZavQuery R(F.Conn);
        R.SetSQL(u"SELECT INVZBEG, INVNAME FROM S3PROBEN WHERE RECID=2"_s);
        R.Open();
        return R.FieldByName(u"INVZBEG"_s).AsString() + u'|' + R.FieldByName(u"INVNAME"_s).AsString();
    };
    const QString Before = Row();
    // Parameters named otherwise than their columns, as the sample page writes them.
    const QString Statement = u"UPDATE S3PROBEN\nSET INVZBEG=:Oben, INVNAME=:Bezeichnung\nWHERE (LOCID=1) AND (RECID=2)"_s;
    TZavQuery Q(F.Conn);
    Q.SetSQL(Statement);
    Q.ParamByName(u"Oben"_s).SetAsFloat(2.5);
    // Twenty-one characters against INVNAME's limit of 20.
    Q.ParamByName(u"Bezeichnung"_s).SetAsString(u"abcdefghijklmnopqrstu"_s);
    std::optional<EDatabaseError> E = ErrorOf([&] { Q.ExecSQL(); });
    QVERIFY(E);
    QCOMPARE(E->Kind(), EDatabaseError::ekValueRefused);
    QCOMPARE(E->Message(), u"Der Wert „abcdefghijklmnopqrstu“ passt nicht in die Spalte INVNAME der Tabelle S3PROBEN: "
                           u"höchstens 20 Zeichen"_s);
    QCOMPARE(E->Table(), u"S3PROBEN"_s);
    QCOMPARE(E->Column(), u"INVNAME"_s);
    QCOMPARE(E->Value(), QVariant(u"abcdefghijklmnopqrstu"_s));
    QCOMPARE(E->Statement(), Statement);
    QCOMPARE(Row(), Before);

    Q.ParamByName(u"Bezeichnung"_s).SetAsString(u"abcdefghijklmnopqrst"_s);
    // INVNAME now fits, so the check reaches INVZBEG, a number column, where the text "oben" is
    // refused.
    Q.ParamByName(u"Oben"_s).SetAsString(u"oben"_s);
    E = ErrorOf([&] { Q.ExecSQL(); });
    QVERIFY(E);
    QCOMPARE(E->Column(), u"INVZBEG"_s);
    QCOMPARE(E->Reason(), u"keine Zahl"_s);
    QCOMPARE(Row(), Before);

    Q.ParamByName(u"Oben"_s).SetAsFloat(2.5);
    QCOMPARE(Q.ExecSQL(), 1);
    // AsString follows the current locale, so the expected text is built with the same QLocale.
    QCOMPARE(Row(), QLocale().toString(2.5) + u"|abcdefghijklmnopqrst"_s);
}

void TestZavEngine::tableWalkReadWrite()
{
    TFixture F;
    TZavTable T(F.Conn);
    // The name is kept as given, in lower case, while the fields come in storage order, PRJ_ID
    // first and EPSG last.
    T.SetTableName(u"s3stamm"_s);
    T.Open();
    QCOMPARE(T.TableName(), u"s3stamm"_s);
    QCOMPARE(T.FieldCount(), 104);
    QCOMPARE(T.Fields(0).FieldName(), u"PRJ_ID"_s);
    QCOMPARE(T.Fields(103).FieldName(), u"EPSG"_s);
    QCOMPARE(T.RecordCount(), 3);
    T.Next();
    QCOMPARE(T.Fields(1).AsInteger(), 2);
    QCOMPARE(T.FieldByName(u"ANAME"_s).AsString(), u"Brunnen Müller"_s);
    T.Edit();
    // Index 15 is ANAME, counted from 0 in storage order.
    T.SetFieldValue(15, u"Brunnen Maier"_s); // ANAME by position
    T.SetFieldValue(u"XCOORD"_s, 5.5);
    T.Post();
    QCOMPARE(T.FieldByName(u"ANAME"_s).AsString(), u"Brunnen Maier"_s);
    // Post returns the table to dsBrowse, and only row 2 is written.
    QCOMPARE(T.State(), TZavDataSet::dsBrowse);

    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT ANAME, XCOORD FROM S3STAMM WHERE LOCID=2"_s);
    Q.Open();
    QCOMPARE(Q.FieldByName(u"ANAME"_s).AsString(), u"Brunnen Maier"_s);
    QCOMPARE(Q.FieldByName(u"XCOORD"_s).AsFloat(), 5.5);
    QCOMPARE(CountRows(F.Conn, u"ANAME='Bohrung 1'"_s), 1); // the other rows kept
}

// Append switches to dsInsert. After Post the new row is the fourth, with RecNo 3. Columns left
// unset take their default or NULL.
void TestZavEngine::tableAppendPost()
{
    TFixture F;
    TZavTable T(F.Conn);
    T.SetTableName(u"S3STAMM"_s);
    T.Open();
    T.Append();
    QCOMPARE(T.State(), TZavDataSet::dsInsert);
    T.SetFieldValue(u"LOCID"_s, 9);
    T.SetFieldValue(u"ANAME"_s, u"Neu"_s);
    T.Post();
    QCOMPARE(T.RecordCount(), 4);
    QCOMPARE(T.RecNo(), 3);
    QCOMPARE(T.FieldByName(u"LOCID"_s).AsInteger(), 9);

    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT * FROM S3STAMM WHERE LOCID=9"_s);
    Q.Open();
    QCOMPARE(Q.RecordCount(), 1);
    QCOMPARE(Q.FieldByName(u"ANAME"_s).AsString(), u"Neu"_s);
    QCOMPARE(Q.FieldByName(u"EPSG"_s).AsInteger(), 0); // an unset column takes its default
    QVERIFY(Q.FieldByName(u"RECID"_s).IsNull());

    T.Append();
    // Cancelling an append that was never posted adds no row.
    T.Cancel();
    QCOMPARE(T.RecordCount(), 4);
    T.Append();
    // A value out of range is refused when it is set, and the table stays in dsInsert.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, T.SetFieldValue(u"LOCID"_s, 40000));
    QCOMPARE(T.State(), TZavDataSet::dsInsert);
}

// The filter is a WHERE condition: both LOCID=2 rows show. The appended LOCID 8 fails the filter
// but is still stored. Clearing the filter closes the table, and reopening shows 3 + 1 + 1 = 5
// rows.
void TestZavEngine::tableFilter()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID,ANAME) VALUES (2,'zweite 2')"_s);
    TZavTable T(F.Conn);
    T.SetTableName(u"S3STAMM"_s);
    T.SetFilter(u"LOCID=2"_s);
    T.Open();
    QCOMPARE(T.RecordCount(), 2);
    QCOMPARE(T.FieldByName(u"ANAME"_s).AsString(), u"Brunnen Müller"_s); // storage order
    T.Append();
    T.SetFieldValue(u"LOCID"_s, 8);
    T.Post();
    T.SetFilter(QString());
    QVERIFY(!T.Active());
    T.Open();
    QCOMPARE(T.RecordCount(), 5);
}

void TestZavEngine::editCurrentRow()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT LOCID, RECID, PRJ_ID, ANAME, XCOORD, EPSG FROM S3STAMM"_s);
    Q.Open();
    // A plain SELECT from one table can be edited, and EditTableName names that table.
    QCOMPARE(Q.EditTableName(), u"S3STAMM"_s);
    Q.Next();
    Q.Edit();
    QCOMPARE(Q.State(), TZavDataSet::dsEdit);
    Q.SetFieldValue(u"ANAME"_s, u"Geändert"_s);
    Q.SetFieldNull(u"PRJ_ID"_s);
    Q.SetFieldValue(u"EPSG"_s, 31467);
    QCOMPARE(Q.FieldByName(u"ANAME"_s).AsString(), u"Geändert"_s); // the edited value reads back
    Q.Post();
    QCOMPARE(Q.State(), TZavDataSet::dsBrowse);
    QCOMPARE(Q.FieldByName(u"ANAME"_s).AsString(), u"Geändert"_s);
    // RecNo stays on the edited row, and the counts below show that only LOCID 2 changed and no
    // row was added.
    QCOMPARE(Q.RecNo(), 1);

    QCOMPARE(CountRows(F.Conn, u"ANAME='Geändert' AND PRJ_ID IS NULL AND EPSG=31467 AND LOCID=2"_s), 1);
    QCOMPARE(CountRows(F.Conn, u"ANAME='Bohrung 1' AND EPSG=25832"_s), 1); // one row written
    QCOMPARE(CountRows(F.Conn, u"1=1"_s), 3);

    // Moving away from an edited row posts it (as Delphi's data sets did); a second edit
    // of a row posted before is no stale row.
    Q.Edit();
    Q.SetFieldValue(u"ANAME"_s, u"Zweimal"_s);
    try {
        Q.First();
    } catch (const EDatabaseError &E) {
        QFAIL(qPrintable(E.Message()));
    }
    QCOMPARE(CountRows(F.Conn, u"ANAME='Zweimal'"_s), 1);
}

// Rows for typed text under the German locale. Empty text gives NULL in a number column, and a
// text column keeps "12,5" as text.
void TestZavEngine::editConvertsTextWithLocale_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("stored");
    QTest::newRow("de_DE: comma decimal into a double") << u"XCOORD"_s << u"3456789,5"_s << QVariant(3456789.5);
    QTest::newRow("de_DE: whole number into a double") << u"XCOORD"_s << u"12"_s << QVariant(12.0);
    QTest::newRow("de_DE: negative") << u"XCOORD"_s << u"-0,25"_s << QVariant(-0.25);
    QTest::newRow("de_DE: integer column") << u"EPSG"_s << u"25832"_s << QVariant(25832);
    QTest::newRow("de_DE: empty text gives NULL") << u"XCOORD"_s << u""_s << QVariant();
    QTest::newRow("de_DE: text column keeps digits as text") << u"ANAME"_s << u"12,5"_s << QVariant(u"12,5"_s);
}

void TestZavEngine::editConvertsTextWithLocale()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QVariant, stored);
    TLocaleGuard G(QLocale(QLocale::German, QLocale::Germany));
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT LOCID, ANAME, XCOORD, EPSG FROM S3STAMM WHERE LOCID=1"_s);
    Q.Open();
    Q.Edit();
    Q.SetFieldValue(field, text);
    Q.Post();

    TZavQuery R(F.Conn);
    // typeof or pg_typeof shows that the text column received text and not a number.
    R.SetSQL((OnServer() ? u"SELECT %1 AS V, CAST(pg_typeof(%1) AS text) AS T FROM S3STAMM WHERE LOCID=1"_s
                         : u"SELECT %1 AS V, typeof(%1) AS T FROM S3STAMM WHERE LOCID=1"_s)
                 .arg(field));
    R.Open();
    if (!stored.isValid()) {
        QVERIFY(R.FieldByName(u"V"_s).IsNull());
    } else if (stored.typeId() == QMetaType::QString) {
        QCOMPARE(R.FieldByName(u"T"_s).AsString(), OnServer() ? u"character varying"_s : u"text"_s);
        QCOMPARE(R.FieldByName(u"V"_s).AsString(), stored.toString());
    } else {
        QCOMPARE(R.FieldByName(u"V"_s).AsFloat(), stored.toDouble());
    }
}

// Typed text that is no clean number is refused, and the reason names the reading meant. A dot
// followed by three digits is refused as ambiguous, and grouped "1.234,5" is refused as well,
// while nan and inf are no number at all.
void TestZavEngine::editRefusesBadText()
{
    TLocaleGuard G(QLocale(QLocale::German, QLocale::Germany));
    TFixture F;
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT LOCID, XCOORD, EPSG FROM S3STAMM WHERE LOCID=1"_s);
    Q.Open();
    Q.Edit();
    // Read as the pages read typed text: "12.5" is 12,5 there too; "12.500" could be 12500.
    const std::pair<QString, QString> Refused[] = {
        {u"abc"_s, u"keine Zahl"_s},   {u"12.500"_s, u"12,5 oder 12500?"_s}, {u"1.234,5"_s, u"1234,5"_s},
        {u"3 m"_s, u"keine Zahl"_s},   {u"nan"_s, u"keine Zahl"_s},           {u"inf"_s, u"keine Zahl"_s},
        {u"-inf"_s, u"keine Zahl"_s}};
    for (const auto &[Bad, Reason] : Refused) {
        const std::optional<EDatabaseError> E = ErrorOf([&] { Q.SetFieldValue(u"XCOORD"_s, Bad); });
        QVERIFY2(E, qPrintable(u"text %1 is refused"_s.arg(Bad)));
        QCOMPARE(E->Kind(), EDatabaseError::ekValueRefused);
        QCOMPARE(E->Column(), u"XCOORD"_s);
        QCOMPARE(E->Value(), QVariant(Bad));
        QVERIFY2(E->Reason().contains(Reason), qPrintable(E->Reason()));
    }
    Q.SetFieldValue(u"XCOORD"_s, u"12.5"_s);
    QCOMPARE(Q.FieldByName(u"XCOORD"_s).Value(), QVariant(12.5));
    const std::optional<EDatabaseError> E = ErrorOf([&] { Q.SetFieldValue(u"EPSG"_s, u"12,5"_s); });
    QVERIFY(E);
    // An integer column refuses "12,5" with its own reason.
    QCOMPARE(E->Reason(), u"keine ganze Zahl"_s);
    QCOMPARE(Q.State(), TZavDataSet::dsEdit);
    // Cancel drops the edit and restores the stored 3456789.5.
    Q.Cancel();
    QCOMPARE(Q.FieldByName(u"XCOORD"_s).AsFloat(), 3456789.5);
}

// Only the unique index knows that P1 is taken, so the refusal comes from Post with Kind ekOther.
// The query stays in dsEdit with the value typed, and a corrected value can be posted.
void TestZavEngine::editErrorKeepsEditMode()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3PROBEN (LOCID,RECID,INVID) VALUES (1,1,'P1'),(1,2,'P2')"_s);
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT LOCID, RECID, INVID FROM S3PROBEN WHERE RECID=2"_s);
    Q.Open();
    Q.Edit();
    // A sample number taken: only the engine's unique index knows.
    Q.SetFieldValue(u"INVID"_s, u"P1"_s);
    try {
        Q.Post();
        QFAIL("a second sample P1 is refused");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekOther);
        QVERIFY2(E.Message().contains(OnServer() ? u"duplicate key"_s : u"UNIQUE constraint failed"_s), qPrintable(E.Message()));
    }
    QCOMPARE(Q.State(), TZavDataSet::dsEdit);
    Q.SetFieldValue(u"INVID"_s, u"P3"_s);
    Q.Post();
    TZavQuery R(F.Conn);
    R.SetSQL(u"SELECT INVID FROM S3PROBEN WHERE RECID=2"_s);
    R.Open();
    QCOMPARE(R.Fields(0).AsString(), u"P3"_s);
}

// Aggregates, DISTINCT, joins and GROUP BY give no single row to write back, so EditTableName is
// empty and Edit throws.
void TestZavEngine::editNotPossibleOnExpressions()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    for (const QString &S : {u"SELECT MAX(LOCID) AS MAXID FROM S3STAMM"_s, u"SELECT DISTINCT LOCID FROM S3STAMM"_s,
                             u"SELECT A.LOCID FROM S3STAMM A, S3SCHDAT B"_s, u"SELECT LOCID FROM S3STAMM GROUP BY LOCID"_s}) {
        Q.SetSQL(S);
        Q.Open();
        QVERIFY2(Q.EditTableName().isEmpty(), qPrintable(S));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.Edit());
    }
    // The word FROM inside the literal must not be taken as the table.
    Q.SetSQL(u"select * from S3STAMM where PRJ_ID='a''FROM b' and LOCID=1 order by LOCID"_s);
    Q.Open();
    QCOMPARE(Q.EditTableName(), u"S3STAMM"_s);
    QCOMPARE(Q.FieldCount(), 104); // the rowid stays hidden
}

// Rows for the day count: whole days since 30 December 1899, with the fraction as the time of day.
// For -1.25, the whole part -1 gives 29 December and the .25 adds 06:00, counted forward from the
// start of that day.
void TestZavEngine::dateTimeDays_data()
{
    QTest::addColumn<double>("days");
    QTest::addColumn<QDateTime>("dateTime");
    QTest::newRow("the epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("1 January 1900") << 2.0 << QDateTime(QDate(1900, 1, 1), QTime(0, 0));
    QTest::newRow("noon") << 45000.5 << QDateTime(QDate(2023, 3, 15), QTime(12, 0));
    // The fraction .75 of a day is 18:00.
    QTest::newRow("quarter to six") << 36526.75 << QDateTime(QDate(2000, 1, 1), QTime(18, 0));
    QTest::newRow("before the epoch") << -1.25 << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
}

void TestZavEngine::dateTimeDays()
{
    QFETCH(double, days);
    QFETCH(QDateTime, dateTime);
    QCOMPARE(ZavDaysToDateTime(days), dateTime);
    QCOMPARE(ZavDateTimeToDays(dateTime), days);
}

void TestZavEngine::dateTimeColumns()
{
    TFixture F;
    F.Conn.ExecRaw(u"INSERT INTO S3GRUNDW (LOCID,RECID,GWDATUM) VALUES (1,1,45000.5)"_s);
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT GWDATUM FROM S3GRUNDW"_s);
    Q.Open();
    QCOMPARE(Q.FieldByName(u"GWDATUM"_s).AsDateTime(), 45000.5);
    QCOMPARE(ZavDaysToDateTime(Q.FieldByName(u"GWDATUM"_s).AsDateTime()), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    // An ISO date stored as text reads as the same day count, 45000.5.
    Q.SetSQL(u"SELECT '2023-03-15T12:00:00' AS D FROM S3GRUNDW"_s); // a text date of a file made elsewhere
    Q.Open();
    QCOMPARE(Q.FieldByName(u"D"_s).AsDateTime(), 45000.5);
    // Values a file made elsewhere may hold that are no date.
    for (double Bad : {qInf(), -qInf(), qQNaN(), 1e300, -1e18})
        QVERIFY(!ZavDaysToDateTime(Bad).isValid());
}

// A TZavTransaction rolls back when destroyed without Commit. An inner guard joins the outer one,
// so its Commit keeps nothing by itself.
void TestZavEngine::transactionRollsBackUnlessCommitted()
{
    TFixture F;
    {
        TZavTransaction T(F.Conn);
        QVERIFY(F.Conn.InTransaction());
        F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (10)"_s);
    }
    QVERIFY(!F.Conn.InTransaction());
    QCOMPARE(CountRows(F.Conn, u"LOCID=10"_s), 0);
    try {
        TZavTransaction T(F.Conn);
        F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (11)"_s);
        {
            TZavTransaction Inner(F.Conn); // joins the outer one
            F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (12)"_s);
            Inner.Commit();
        }
        // 99999 exceeds the LOCID range, so ExecRaw throws before T.Commit. Unwinding destroys T,
        // which rolls back 11 and 12.
        F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (99999)"_s);
        T.Commit();
        QFAIL("the last insert is refused");
    } catch (const EDatabaseError &) {
    }
    QCOMPARE(CountRows(F.Conn, u"LOCID IN (11,12)"_s), 0);
    // An inner guard that failed and whose error the caller caught: the outer Commit must
    // not keep the inner half.
    {
        TZavTransaction T(F.Conn);
        F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (14)"_s);
        try {
            TZavTransaction Inner(F.Conn);
            F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (15)"_s);
            F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (99999)"_s);
            Inner.Commit();
        } catch (const EDatabaseError &) {
        }
        // The inner failure taints the outer transaction, so its Commit throws and rolls back both
        // 14 and 15.
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, T.Commit());
    }
    QVERIFY(!F.Conn.InTransaction());
    QCOMPARE(CountRows(F.Conn, u"LOCID IN (14,15)"_s), 0);
    {
        TZavTransaction T(F.Conn);
        F.Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (13)"_s);
        T.Commit();
    }
    QCOMPARE(CountRows(F.Conn, u"LOCID=13"_s), 1);
}

// Closing the connection closes every data set open on it. Open then throws until the connection
// is opened again.
void TestZavEngine::closeClosesDataSets()
{
    TFixture F;
    TZavQuery Q(F.Conn);
    TZavTable T(F.Conn);
    Q.SetSQL(u"SELECT LOCID FROM S3STAMM"_s);
    Q.Open();
    T.SetTableName(u"S3STAMM"_s);
    T.Open();
    F.Conn.Close();
    QVERIFY(!Q.Active());
    QVERIFY(!T.Active());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Q.Open());
    F.Conn.Open();
    Q.Open();
    QCOMPARE(Q.RecordCount(), 3);
}

// WriteDatabaseTemplate writes the bytes exactly and replaces an existing file. Its error for a
// missing folder names the path, and an empty template is refused.
void TestZavEngine::writeTemplateErrors()
{
    ENGINE_ONLY(TZavEngine::SQLite, "the template file");
    QTemporaryDir Dir;
    const QString Path = QDir(Dir.path()).filePath(u"neu.accdb"_s);
    WriteDatabaseTemplate(Path, FTemplate);
    QCOMPARE(FileBytes(Path), FTemplate);
    // Replacing a file that is there.
    QFile Old(Path);
    QVERIFY(Old.open(QIODevice::WriteOnly));
    Old.write("old contents");
    Old.close();
    WriteDatabaseTemplate(Path, FTemplate);
    QCOMPARE(FileBytes(Path), FTemplate);
    // A path in a folder that does not exist.
    try {
        WriteDatabaseTemplate(QDir(Dir.path()).filePath(u"fehlt/neu.accdb"_s), FTemplate);
        QFAIL("an unwritable path raises");
    } catch (const EDatabaseError &E) {
        QVERIFY(E.Message().contains(u"fehlt"_s));
    }
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, WriteDatabaseTemplate(Path, QByteArray()));
}

void TestZavEngine::writeTemplateDropsOldJournal()
{
    ENGINE_ONLY(TZavEngine::SQLite, "SQLite journals");
    // A database that crashed mid-transaction: its file and its hot journal, copied while
    // the transaction is still open.
    QTemporaryDir Dir;
    const QString Crashed = QDir(Dir.path()).filePath(u"alt.accdb"_s);
    const QString Path = QDir(Dir.path()).filePath(u"neu.accdb"_s);
    {
        TZavConnection Conn;
        Conn.OpenNew(Crashed);
        // Five cache pages force the 200 blobs of 4000 bytes into the file before commit, so a hot
        // journal exists while the transaction is open.
        Conn.ExecRaw(u"PRAGMA cache_size=5"_s); // spill pages into the file before commit
        Conn.ExecRaw(u"CREATE TABLE OLD (X BLOB)"_s);
        Conn.ExecRaw(u"BEGIN"_s);
        for (int I = 0; I < 200; ++I)
            Conn.ExecRaw(u"INSERT INTO OLD VALUES (zeroblob(4000))"_s);
        QVERIFY(QFile::exists(Crashed + u"-journal"_s));
        QVERIFY(QFile::copy(Crashed, Path));
        QVERIFY(QFile::copy(Crashed + u"-journal"_s, Path + u"-journal"_s));
        Conn.ExecRaw(u"ROLLBACK"_s);
    }
    // An empty -wal is made as well, and it too must be removed.
    QFile(Path + u"-wal"_s).open(QIODevice::WriteOnly);

    // A journal left beside the new file would be taken as hot by SQLite and rolled back into the
    // template on the next open.
    WriteDatabaseTemplate(Path, FTemplate);
    QVERIFY(!QFile::exists(Path + u"-journal"_s));
    QVERIFY(!QFile::exists(Path + u"-wal"_s));
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectString(Path));
    Conn.Open();
    QVERIFY(Conn.GetTableNames().contains(u"S3STAMM"_s));
    QVERIFY(!Conn.GetTableNames().contains(u"OLD"_s));
    Conn.Close();
    // After open and close the file still equals the template, so opening rewrote nothing.
    QCOMPARE(FileBytes(Path), FTemplate);
}

ZAVREX_ENGINE_TEST_MAIN(TestZavEngine)
void TestZavEngine::textLengthCountsCodeUnits_data()
{
    // SHORTNAME holds 15 characters, counted as UTF-16 code units.
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    const QString Emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("15 umlauts") << QString(15, u'ä') << true;
    QTest::newRow("16 letters") << QString(16, u'x') << false;
    QTest::newRow("7 emoji and a letter: 15 units") << Emoji.repeated(7) + u'x' << true;
    QTest::newRow("8 emoji: 16 units") << Emoji.repeated(8) << false;
    // NUL is one code unit like any other and is stored exactly, so "a", NUL, "b" fits. With 20
    // more letters the text is 22 units, and 15 letters plus a NUL are 16 units.
    QTest::newRow("NUL inside, short") << u"a"_s + QChar(0) + u"b"_s << true;
    QTest::newRow("NUL inside, 22 units") << u"a"_s + QChar(0) + QString(20, u'x') << false;
    QTest::newRow("NUL at the end, 16 units") << QString(15, u'x') + QChar(0) << false;
    // A surrogate without its partner is no valid character, so the text is refused whatever its
    // length.
    QTest::newRow("unpaired high surrogate") << u"a"_s + QChar(0xD800) + u"b"_s << false;
    QTest::newRow("unpaired low surrogate at the end") << u"ab"_s + QChar(0xDC00) << false;
}

void TestZavEngine::textLengthCountsCodeUnits()
{
    QFETCH(QString, text);
    QFETCH(bool, stored);
    // PostgreSQL's text cannot hold the NUL character at all.
    if (OnServer() && text.contains(QChar(0)))
        stored = false;
    TFixture F;

    // Through a parameter of a command ...
    TZavQuery Command(F.Conn);
    Command.SetSQL(u"UPDATE S3STAMM SET SHORTNAME=:Name WHERE LOCID=1"_s);
    Command.ParamByName(u"Name"_s).SetAsString(text);
    if (stored) {
        QCOMPARE(Command.ExecSQL(), 1);
    } else {
        // A refused parameter raises ekValueRefused naming SHORTNAME before the UPDATE runs.
        const std::optional<EDatabaseError> E = ErrorOf([&] { Command.ExecSQL(); });
        QVERIFY(E);
        QCOMPARE(E->Kind(), EDatabaseError::ekValueRefused);
        QCOMPARE(E->Column(), u"SHORTNAME"_s);
    }

    // ... and through the edited row of a query.
    TZavQuery Row(F.Conn);
    Row.SetSQL(u"SELECT LOCID, SHORTNAME FROM S3STAMM WHERE LOCID=2"_s);
    Row.Open();
    Row.Edit();
    if (stored) {
        Row.SetFieldValue(u"SHORTNAME"_s, text);
        Row.Post();
    } else {
        const std::optional<EDatabaseError> E = ErrorOf([&] { Row.SetFieldValue(u"SHORTNAME"_s, text); });
        QVERIFY(E);
        QCOMPARE(E->Kind(), EDatabaseError::ekValueRefused);
        // Post after the refusal writes row 2 unchanged.
        Row.Post();
    }

    TZavQuery Back(F.Conn);
    Back.SetSQL(u"SELECT SHORTNAME FROM S3STAMM WHERE LOCID IN (1, 2) ORDER BY LOCID"_s);
    Back.Open();
    // The fixture leaves SHORTNAME NULL in rows 1 and 2, so a refusal on both paths must leave
    // both rows NULL.
    for (; !Back.Eof(); Back.Next()) {
        if (stored)
            QCOMPARE(Back.Fields(0).AsString(), text); // exactly, NUL included
        else
            QVERIFY(Back.Fields(0).IsNull());
    }
}

// A damaged file is refused at Open. The message mentions .recover, the file is left byte for byte
// as it was, and the connection stays closed.
void TestZavEngine::damagedFileIsRefused()
{
    ENGINE_ONLY(TZavEngine::SQLite, "damaged files");
    QTemporaryDir Dir;
    const QString Path = MakeDatabase(Dir.path());
    DamageMasterTable(Path);
    const QByteArray Before = FileBytes(Path);
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectString(Path));
    try {
        Conn.Open();
        QFAIL("a damaged file was opened");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"beschädigt"_s), qPrintable(E.Message()));
        QVERIFY2(E.Message().contains(u".recover"_s), qPrintable(E.Message()));
    }
    QVERIFY(!Conn.Connected());
    QCOMPARE(FileBytes(Path), Before);
}

void TestZavEngine::damageFoundDuringWorkClosesTheConnection()
{
    ENGINE_ONLY(TZavEngine::SQLite, "damaged files");
    TFixture F;
    int Damaged = 0;
    // OnDamaged must fire exactly once when damage is found.
    F.Conn.OnDamaged = [&Damaged] { ++Damaged; };
    TZavQuery Other(F.Conn);
    Other.SetSQL(u"SELECT LOCID FROM S3STAMM"_s);
    // Other is opened before the damage, to show that the shutdown closes data sets that were
    // already active.
    Other.Open();
    DamageMasterTable(F.Path);
    const QByteArray Before = FileBytes(F.Path);

    TZavQuery Q(F.Conn);
    Q.SetSQL(u"SELECT * FROM S3STAMM"_s);
    try {
        Q.Open();
        QFAIL("a damaged table was read");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"beschädigt"_s), qPrintable(E.Message()));
    }
    QCOMPARE(Damaged, 1);
    QVERIFY(!F.Conn.Connected());
    QVERIFY(!Other.Active());
    // Nothing more is written into the file.
    TZavQuery Insert(F.Conn);
    Insert.SetSQL(u"INSERT INTO S3SCHDAT (LOCID,RECID) VALUES (1,1)"_s);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, Insert.ExecSQL());
    QCOMPARE(FileBytes(F.Path), Before);
}

// Capping max_page_count at the current count makes the first insert that needs a new page fail as
// a full disk would. The loop of 30-umlaut rows runs until that happens, and the error must be
// ekWriteFailed with the message about a full disk.
void TestZavEngine::fullFileIsWriteFailure()
{
    ENGINE_ONLY(TZavEngine::SQLite, "SQLite's page limit stands in for a full disk");
    TFixture F;
    TZavReader Pages(F.Conn, u"PRAGMA page_count"_s);
    QVERIFY(Pages.Next());
    F.Conn.ExecRaw(u"PRAGMA max_page_count = %1"_s.arg(Pages.Value(0).toInt()));
    TZavQuery Q(F.Conn);
    Q.SetSQL(u"INSERT INTO S3STAMM (LOCID, RECID, ANAME) VALUES (:Id, 1, :Name)"_s);
    try {
        for (int Id = 10; Id < 10000; ++Id) {
            Q.ParamByName(u"Id"_s).SetValue(Id);
            Q.ParamByName(u"Name"_s).SetValue(QString(30, u'ä'));
            Q.ExecSQL();
        }
        QFAIL("the file took more pages than allowed");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekWriteFailed);
        QVERIFY2(E.Message().startsWith(u"Der Datenträger des Bohrungskatalogs <%1> ist voll; die Änderung wurde nicht "
                                        "gespeichert."_s.arg(F.Path)),
                 qPrintable(E.Message()));
    }
}

#include "tst_zavengine.moc"
