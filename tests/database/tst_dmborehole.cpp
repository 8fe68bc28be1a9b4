// The borehole data module on both engines (catalogue files made from the embedded
// template, catalogues on the test server): connecting and resolving table names,
// identifiers, inserts, deletes and duplication, on plain and on "GEODIN_LOC_" databases.

#include "DMBorehole.h"
#include "DatabaseTestUtil.h"
#include "EngineTable.h"
#include "ZavDatabaseError.h"
#include "ZavFormat.h"

#include "LocaleGuard.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs the borehole data module against fresh catalogues on each engine and asserts what it does:
// which table names it resolves at connect (plain or prefixed, in any letter case), how it numbers
// new boreholes and child rows, how it deletes and duplicates per project key, and how it refuses
// damaged, locked, stale or out-of-range cases. Each test gets a new scratch folder and module in
// init(). NewDatabase() makes catalogues, and cleanup() drops them after the module. The helpers
// at file scope read rows and counts back on the module's own connection, so assertions see what
// that connection committed.
const QStringList UsedTables{u"S3STAMM"_s, u"S3SCHDAT"_s, u"S3GRUNDW"_s, u"S3PROBEN"_s};
// The catalogue's whole set, in the order the data module keeps it.
const QStringList AllTables = UsedTables
    + QStringList{u"S3ARCHIV"_s, u"S3ASBBL"_s,  u"S3ASBFI"_s,  u"S3ASBRO"_s,  u"S3ASBSE"_s,  u"S3ASBSTM"_s,
                  u"S3ASBVF"_s,  u"S3PROFIL"_s, u"S3SCHTIT"_s, u"S3SNDDAT"_s, u"S3SNDREG"_s};

// The rows of a statement on the module's connection, each row as "v1|v2|...", NULL as "<null>".
QStringList Rows(TDMBorehole &ADM, const QString &AStatement)
{
    // The query runs on the module's own connection, so the rows are those the module itself would
    // see, including its own uncommitted work.
    TZavQuery Q(ADM.ConnBorehole);
    Q.SetSQL(AStatement);
    Q.Open();
    QStringList Result;
    for (; !Q.Eof(); Q.Next()) {
        QStringList Values;
        // IsNull is checked before the value is turned into text, so NULL and empty text stay
        // apart: a row (NULL, '') reads "<null>|", not "|".
        for (int I = 0; I < Q.FieldCount(); ++I)
            Values.append(Q.Fields(I).IsNull() ? u"<null>"_s : Q.Fields(I).Value().toString());
        Result.append(Values.join(u'|'));
    }
    return Result;
}

// Pastes ATable and AWhere into the statement as they stand, so ATable may be a resolved or
// prefixed name and AWhere any condition, e.g. "LOCID=1 AND PRJ_ID='ZAVGEN'". The default 1=1
// counts the whole table.
int Count(TDMBorehole &ADM, const QString &ATable, const QString &AWhere = u"1=1"_s)
{
    TZavQuery Q(ADM.ConnBorehole);
    Q.SetSQL(u"SELECT COUNT(*) AS N FROM %1 WHERE %2"_s.arg(ATable, AWhere));
    Q.Open();
    return Q.FieldByName(u"N"_s).AsInteger();
}

// One rename per table, e.g. S3PROBEN gives "ALTER TABLE S3PROBEN RENAME TO GEODIN_LOC_S3PROBEN".
// Passed to NewDatabase, it yields a catalogue in which the module must find the prefixed names at
// connect.
QStringList PrefixedStatements(const QStringList &ATables)
{
    QStringList Result;
    for (const QString &T : ATables)
        Result.append(u"ALTER TABLE %1 RENAME TO GEODIN_LOC_%1"_s.arg(T));
    return Result;
}

} // namespace

// Each slot checks one behaviour of TDMBorehole. Because initTestCase_data supplies global rows,
// every slot runs once per engine row. FDM is the module under test, and FCatalogues keeps every
// catalogue a slot made alive until cleanup.
class TestDMBorehole : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { AddEngineRows(); }
    void init();
    void cleanup();

    void createsWithDefaults();
    void connectNewDatabase();
    void connectFailures_data();
    void connectFailures();
    void connectLockedFile();
    void triggersAreRefused();
    void damagedCatalogue();
    void prefixedDatabase();
    void mixedPrefixes();
    void namesLiveAcrossConnects();
    void missingTable();
    void namesDifferingInCase();
    void reconnectClosesQueries();

    void openTblBoreholeRunsHook();
    void firstIdentifiersAreOne();
    void addBoreholeRow();
    void addLayerDepthGermanLocale();
    void childrenProjectKey_data();
    void childrenProjectKey();
    void sublayersOfLayerThree();
    void sublayerBesideSublayer();
    void sublayerOfMissingRow();
    void duplicateCopiesAllColumns();
    void duplicateIsExactOnPlainTables_data();
    void duplicateIsExactOnPlainTables();
    void duplicateMissingSource();
    void duplicatePrefixed();

    void deleteBoreholeWithChildren_data();
    void deleteBoreholeWithChildren();
    void deleteBoreholeWithoutChildren();
    void deleteBoreholeWithoutMasterRow();
    void deleteBoreholeFailureKeepsEverything();
    void deleteRows();
    void rowStoredTwice_data();
    void rowStoredTwice();

    void projectsSharingLocIDs_data();
    void projectsSharingLocIDs();
    void newLocIDAboveEveryTable_data();
    void newLocIDAboveEveryTable();
    void deleteAndAddAgainInheritsNothing();

    void identifierAbove32767Refused();
    void overlongTextRefused();
    void allocationWaitsForOtherWriter();
    void staleRowIsNotOverwritten();

private:
    // Makes a new catalogue, keeps it in FCatalogues, runs AStatements on it and returns the
    // address that ConnectToDatabase takes.
    QString NewDatabase(const QStringList &AStatements = {});
    // Every row of every table of the set, except those of the boreholes AExcept (pairs
    // of project key and LOCID), each as "TABLE: v1|v2|...", sorted.
    QStringList RowsExcept(const QList<QPair<QString, int>> &AExcept);

    // Scratch folder for files a test writes itself (bad targets, a plain-typed catalogue). It is
    // new in each init, so nothing left by one test is seen by the next.
    std::unique_ptr<QTemporaryDir> FDir;
    // Held by pointer, so each catalogue, and the address handed out for it, stays valid for the
    // whole test.
    std::vector<std::unique_ptr<TTestCatalogue>> FCatalogues;
    // Made fresh in each init, because resolved table names outlive a reconnect (see
    // namesLiveAcrossConnects) and would otherwise carry from one test into the next.
    std::unique_ptr<TDMBorehole> FDM;
};

void TestDMBorehole::init()
{
    ENGINE_INIT();
    FDir = std::make_unique<QTemporaryDir>();
    FDM = std::make_unique<TDMBorehole>();
}

void TestDMBorehole::cleanup()
{
    // The module goes first, so its connection is closed before the catalogues and then the folder
    // holding their files are removed.
    FDM.reset();
    FCatalogues.clear();
    FDir.reset();
}

QString TestDMBorehole::NewDatabase(const QStringList &AStatements)
{
    // Static, so the number keeps rising across tests and engine rows. Each call names a catalogue
    // not used before in this run, e.g. "Katalog 3.accdb".
    static int Counter = 0;
    FCatalogues.push_back(std::make_unique<TTestCatalogue>(u"Katalog %1.accdb"_s.arg(++Counter)));
    // The setup statements run before anything connects, so the module's connect sees the schema
    // and rows they leave.
    if (!AStatements.isEmpty())
        FCatalogues.back()->Exec(AStatements);
    return FCatalogues.back()->Address();
}

void TestDMBorehole::createsWithDefaults()
{
    // Before any connect the module holds the four plain names, no file name and a closed
    // connection.
    QCOMPARE(FDM->S3Tablename(), u"S3STAMM"_s);
    QCOMPARE(FDM->S3SchichtTablename(), u"S3SCHDAT"_s);
    QCOMPARE(FDM->S3GrundWTablename(), u"S3GRUNDW"_s);
    QCOMPARE(FDM->S3ProbenTablename(), u"S3PROBEN"_s);
    QCOMPARE(FDM->Filename(), QString());
    QVERIFY(!FDM->ConnBorehole.Connected());
    QCOMPARE(GEODIN_Prefix, u"GEODIN_LOC_"_s);
    QVERIFY(ConnectTemplate.contains(u"%s"_s));
    // The master list query names 21 columns; connectNewDatabase checks that QyStamm has exactly
    // that many fields.
    QCOMPARE(cmdTemplate,
             u"SELECT LOCID, RECID, PRJ_ID, ANAME, SHORTNAME, XCOORD, YCOORD, ZCOORDB, ZCOORDE, TK25, ARFACH, KFIND, KSYS, "
             u"HFIND, HSYS, BART, BVER, BZW, VERTR, BLAND, EPSG FROM %s"_s);
}

void TestDMBorehole::connectNewDatabase()
{
    const QString Path = NewDatabase();
    QVERIFY(FDM->ConnectToDatabase(Path));
    QCOMPARE(FDM->Filename(), Path);
    QVERIFY(FDM->OpenTblBorehole());
    QCOMPARE(FDM->QyStamm.RecordCount(), 0);
    // 21 is the column count of cmdTemplate, not of S3STAMM, which has 104 columns (see
    // duplicateCopiesAllColumns).
    QCOMPARE(FDM->QyStamm.FieldCount(), 21);
}

void TestDMBorehole::connectFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing file") << u"missing"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("empty file") << u"empty"_s;
    QTest::newRow("text file") << u"text"_s;
}

// Every data row makes a path that is no usable catalogue. The checks then prove that the failed
// attempt also drops the good catalogue connected before it and creates or changes no file in the
// folder.
void TestDMBorehole::connectFailures()
{
    ENGINE_ONLY(TZavEngine::SQLite, "files that are no catalogue");
    QFETCH(QString, kind);
    const QString Good = NewDatabase();
    QVERIFY(FDM->ConnectToDatabase(Good));
    const QString Path = QDir(FDir->path()).filePath(u"Ziel.accdb"_s);
    QVERIFY(MakeBadTarget(kind, Path));
    // The folder state is recorded after the bad target exists, so the comparison catches only
    // what the connect attempt itself would create.
    const QString Before = FolderState(FDir->path());
    // A new connect closes the current catalogue first, so after a failure the module is left with
    // no database rather than the old one.
    QVERIFY(!FDM->ConnectToDatabase(Path));
    QVERIFY(!FDM->ConnBorehole.Connected()); // the previous database is closed by the attempt
    QCOMPARE(FDM->Filename(), QString());
    QVERIFY(!FDM->ConnectError().isEmpty());
    QCOMPARE(FolderState(FDir->path()), Before);
}

void TestDMBorehole::triggersAreRefused()
{
    // A trigger that adds a layer to every new borehole would make rows nobody asked for.
    const QString Path = NewDatabase(
        OnServer() ? QStringList{u"CREATE FUNCTION extra() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN "
                                 u"INSERT INTO S3SCHDAT (LOCID,RECID,DEPTHTO) VALUES (NEW.LOCID,1,5); RETURN NEW; END$$"_s,
                                 u"CREATE TRIGGER Extra AFTER INSERT ON S3STAMM FOR EACH ROW EXECUTE FUNCTION extra()"_s}
                   : QStringList{u"CREATE TRIGGER Extra AFTER INSERT ON S3STAMM BEGIN "
                                 u"INSERT INTO S3SCHDAT (LOCID,RECID,DEPTHTO) VALUES (NEW.LOCID,1,5); END"_s});
    // Only a catalogue file can be compared byte for byte; on the server the snapshot stays empty
    // and the comparison below is skipped.
    const QByteArray Before = OnServer() ? QByteArray() : FileBytes(Path);
    // The trigger is found at connect and refused then, before any insert could fire it.
    QVERIFY(!FDM->ConnectToDatabase(Path));
    QCOMPARE(FDM->Filename(), QString());
    // A server folds the unquoted trigger name.
    const QString Named = OnServer() ? u"Trigger (extra)"_s : u"Trigger (Extra)"_s;
    // The message names the trigger as the catalogue stores it. The server keeps the unquoted name
    // in lower case, so the expected text differs per engine.
    QVERIFY2(FDM->ConnectError().contains(Named), qPrintable(FDM->ConnectError()));
    QVERIFY(!FDM->ConnBorehole.Connected());
    if (!OnServer())
        QCOMPARE(FileBytes(Path), Before);

    // A view beside the tables is harmless.
    QVERIFY(FDM->ConnectToDatabase(NewDatabase({u"CREATE VIEW Uebersicht AS SELECT LOCID, ANAME FROM S3STAMM"_s})));
    // A successful connect clears ConnectError, which the refused trigger catalogue just before
    // had set.
    QCOMPARE(FDM->ConnectError(), QString());
}

void TestDMBorehole::damagedCatalogue()
{
    ENGINE_ONLY(TZavEngine::SQLite, "damaged files");
    const QString Path = NewDatabase();
    QVERIFY(FDM->ConnectToDatabase(Path));
    for (int I = 0; I < 200; ++I)
        FDM->AddBorehole();
    QVERIFY(FDM->OpenTblBorehole());

    // Damaged while connected: the first statement that meets the damage closes the
    // catalogue, and nothing more is written into it.
    DamageMasterTable(Path);
    // The damaged bytes become the reference: any later write by the module, even one from a
    // failed add, would change them.
    const QByteArray Damaged = FileBytes(Path);
    // Throws, and the first statement that meets the damage also disconnects, as the empty file
    // name and closed connection checked next show.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDM->OpenTblBorehole());
    QCOMPARE(FDM->Filename(), QString());
    QVERIFY(!FDM->ConnBorehole.Connected());
    // After the forced close an add throws instead of reconnecting, so the file keeps exactly its
    // damaged bytes.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDM->AddLayer(1, u"ZAVGEN"_s));
    QCOMPARE(FileBytes(Path), Damaged);

    // And it is refused at the next connect, saying why.
    QVERIFY(!FDM->ConnectToDatabase(Path));
    // A second connect to the same file fails with a message that says the catalogue is damaged.
    QVERIFY2(FDM->ConnectError().contains(u"beschädigt"_s), qPrintable(FDM->ConnectError()));
    QCOMPARE(FileBytes(Path), Damaged);
}

void TestDMBorehole::connectLockedFile()
{
    ENGINE_ONLY(TZavEngine::SQLite, "SQLite file locks");
    const QString Path = MakeDatabase(FDir->path());
    TZavConnection Other;
    Other.SetConnectionString(u"Provider=SQLite;Data Source="_s + Path);
    Other.Open();
    // An exclusive transaction with a pending insert holds the file lock throughout the module's
    // connect attempt.
    Other.ExecRaw(u"BEGIN EXCLUSIVE"_s);
    Other.ExecRaw(u"INSERT INTO S3STAMM (LOCID) VALUES (1)"_s);
    const QString Before = FolderState(FDir->path());
    const auto Start = std::chrono::steady_clock::now();
    QVERIFY(!FDM->ConnectToDatabase(Path)); // waits out the busy timeout, then gives up
    const auto Waited = std::chrono::steady_clock::now() - Start;
    QVERIFY(!FDM->ConnBorehole.Connected());
    // At least four seconds shows the connect waited on the lock instead of failing at once.
    QVERIFY(Waited >= std::chrono::seconds(4));
    QCOMPARE(FolderState(FDir->path()), Before);
    Other.ExecRaw(u"ROLLBACK"_s);
    Other.Close();
    // After the rollback the file equals the template byte for byte and is the only file in the
    // folder, so the failed connect wrote nothing and left nothing beside it.
    QCOMPARE(FileBytes(Path), TemplateBytes());
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files).size(), 1);
}

void TestDMBorehole::prefixedDatabase()
{
    const QString Path = NewDatabase(PrefixedStatements(UsedTables));
    QVERIFY(FDM->ConnectToDatabase(Path));
    QCOMPARE(FDM->S3Tablename(), u"GEODIN_LOC_S3STAMM"_s);
    QCOMPARE(FDM->S3SchichtTablename(), u"GEODIN_LOC_S3SCHDAT"_s);
    QCOMPARE(FDM->S3GrundWTablename(), u"GEODIN_LOC_S3GRUNDW"_s);
    QCOMPARE(FDM->S3ProbenTablename(), u"GEODIN_LOC_S3PROBEN"_s);

    // Every sequence starts at 1 in the prefixed tables just as in plain ones.
    const int LocID = FDM->AddBorehole();
    QCOMPARE(LocID, 1);
    QCOMPARE(FDM->AddLayer(LocID, u"ZAVGEN"_s), 1);
    // The sublayer gets RECID 2 because RECID counts layers and sublayers of a borehole together.
    QCOMPARE(FDM->AddSublayer(LocID, 1, u"ZAVGEN"_s), 2);
    QCOMPARE(FDM->AddWaterlevel(LocID, u"ZAVGEN"_s), 1);
    QCOMPARE(FDM->AddSample(LocID, u"ZAVGEN"_s), 1);
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3STAMM"_s), 1);
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3SCHDAT"_s), 2);
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3GRUNDW"_s), 1);
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3PROBEN"_s), 1);
    QVERIFY(FDM->OpenTblBorehole());
    QCOMPARE(FDM->QyStamm.RecordCount(), 1);
    // RECID 2 is the sublayer. Layer 1 stays until DeleteBorehole with children removes it, which
    // the zero count of the layer table afterwards confirms.
    QVERIFY(FDM->DeleteLayer(LocID, u"ZAVGEN"_s, 2));
    QVERIFY(FDM->DeleteWaterlevel(LocID, u"ZAVGEN"_s, 1));
    QVERIFY(FDM->DeleteSample(LocID, u"ZAVGEN"_s, 1));
    QVERIFY(FDM->DeleteBorehole(LocID, u"ZAVGEN"_s, true));
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3SCHDAT"_s), 0);
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3STAMM"_s), 0);
}

void TestDMBorehole::mixedPrefixes()
{
    // Only S3SCHDAT and S3PROBEN are renamed. Each of the four names is resolved on its own, so
    // the other two stay plain.
    const QString Path = NewDatabase(PrefixedStatements({u"S3SCHDAT"_s, u"S3PROBEN"_s}));
    QVERIFY(FDM->ConnectToDatabase(Path));
    QCOMPARE(FDM->S3Tablename(), u"S3STAMM"_s);
    QCOMPARE(FDM->S3SchichtTablename(), u"GEODIN_LOC_S3SCHDAT"_s);
    QCOMPARE(FDM->S3GrundWTablename(), u"S3GRUNDW"_s);
    QCOMPARE(FDM->S3ProbenTablename(), u"GEODIN_LOC_S3PROBEN"_s);
}

void TestDMBorehole::namesLiveAcrossConnects()
{
    // A file with both S3STAMM and GEODIN_LOC_S3STAMM.
    const QString Both = NewDatabase({u"CREATE TABLE GEODIN_LOC_S3STAMM AS SELECT * FROM S3STAMM"_s});
    const QString Prefixed = NewDatabase(PrefixedStatements(UsedTables));
    QVERIFY(FDM->ConnectToDatabase(Both));
    // On the first connect, when both forms exist, the plain name is taken.
    QCOMPARE(FDM->S3Tablename(), u"S3STAMM"_s); // first connection: the default name
    QVERIFY(FDM->ConnectToDatabase(Prefixed));
    QCOMPARE(FDM->S3Tablename(), u"GEODIN_LOC_S3STAMM"_s);
    QVERIFY(FDM->ConnectToDatabase(Both));
    // Reconnecting to the file that holds both forms keeps the prefixed master name chosen on the
    // previous connect.
    QCOMPARE(FDM->S3Tablename(), u"GEODIN_LOC_S3STAMM"_s); // the earlier choice stays in force
    // S3SCHDAT exists only in plain form in this file, so its name switches back. Only a name
    // found in both forms keeps the earlier choice.
    QCOMPARE(FDM->S3SchichtTablename(), u"S3SCHDAT"_s);
    // The insert goes to the table the resolved name points at, showing that statements are built
    // from the resolved names.
    FDM->AddBorehole();
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3STAMM"_s), 1);
    QCOMPARE(Count(*FDM, u"S3STAMM"_s), 0);
}

void TestDMBorehole::missingTable()
{
    // A dropped table and a renamed one are both missing under the name the module looks for.
    for (const QString &Drop : {u"DROP TABLE S3PROBEN"_s, u"ALTER TABLE S3PROBEN RENAME TO PROBEN"_s}) {
        const QString Path = NewDatabase({Drop});
        QVERIFY(!FDM->ConnectToDatabase(Path));
        QCOMPARE(FDM->Filename(), QString());
        QVERIFY(FDM->ConnBorehole.Connected()); // the connection stays open
        // The name stays at its default after the failed connect; nothing from the refused
        // catalogue is taken over.
        QCOMPARE(FDM->S3ProbenTablename(), u"S3PROBEN"_s);
        QVERIFY2(FDM->ConnectError().contains(u"es fehlt die Tabelle S3PROBEN."_s), qPrintable(FDM->ConnectError()));
    }
    // Several missing tables are named together, in the plural.
    QVERIFY(!FDM->ConnectToDatabase(NewDatabase({u"DROP TABLE S3GRUNDW"_s, u"DROP TABLE S3PROBEN"_s})));
    // With two tables missing, the message lists them together in catalogue order and in the
    // plural form.
    QVERIFY2(FDM->ConnectError().contains(u"es fehlen die Tabellen S3GRUNDW, S3PROBEN."_s),
             qPrintable(FDM->ConnectError()));
}

void TestDMBorehole::namesDifferingInCase()
{
    const QString Path = NewDatabase({u"ALTER TABLE S3STAMM RENAME TO X1"_s, u"ALTER TABLE X1 RENAME TO s3stamm"_s,
                                      u"ALTER TABLE S3SCHDAT RENAME TO X2"_s, u"ALTER TABLE X2 RENAME TO S3SchDat"_s});
    QVERIFY(FDM->ConnectToDatabase(Path));
    // Tables stored as "s3stamm" and "S3SchDat" are still reported under the upper-case names.
    // Statements using those names reach the tables, as the count on s3stamm below shows.
    QCOMPARE(FDM->S3Tablename(), u"S3STAMM"_s);
    QCOMPARE(FDM->S3SchichtTablename(), u"S3SCHDAT"_s);
    const int LocID = FDM->AddBorehole();
    FDM->AddLayer(LocID, u"ZAVGEN"_s);
    QCOMPARE(Count(*FDM, u"s3stamm"_s), 1);
    // The catalogue still stores the name in lower case; the module renamed nothing.
    QVERIFY(FDM->ConnBorehole.GetTableNames().contains(u"s3stamm"_s));

    // Prefixed names in other letter case count too.
    const QString Lower = NewDatabase({u"ALTER TABLE S3GRUNDW RENAME TO geodin_loc_s3grundw"_s});
    QVERIFY(FDM->ConnectToDatabase(Lower));
    // A prefix in lower case is recognised too, and the resolved name is given in upper case.
    QCOMPARE(FDM->S3GrundWTablename(), u"GEODIN_LOC_S3GRUNDW"_s);
}

void TestDMBorehole::reconnectClosesQueries()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    QVERIFY(FDM->OpenTblBorehole());
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    // A reconnect closes queries still open, so none of them keeps showing rows of the previous
    // catalogue.
    QVERIFY(!FDM->QyStamm.Active());
}

void TestDMBorehole::openTblBoreholeRunsHook()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    FDM->AddBorehole();
    FDM->AddBorehole();
    int Calls = 0;
    int RowsSeen = 0;
    // The hook receives QyStamm itself, already active, and may move its cursor; it walks all rows
    // and leaves the cursor behind the end.
    FDM->QyStamm.AfterOpen = [&](TZavDataSet &ADataSet) {
        ++Calls;
        QVERIFY(ADataSet.Active());
        QCOMPARE(&ADataSet, static_cast<TZavDataSet *>(&FDM->QyStamm));
        for (ADataSet.First(); !ADataSet.Eof(); ADataSet.Next())
            ++RowsSeen;
    };
    QVERIFY(FDM->OpenTblBorehole());
    QCOMPARE(Calls, 1);
    QCOMPARE(RowsSeen, 2);
    QCOMPARE(FDM->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), 2); // behind the end: the last row
    // Each open calls the hook again: Calls counts opens, not rows.
    QVERIFY(FDM->OpenTblBorehole());
    QCOMPARE(Calls, 2);
}

void TestDMBorehole::firstIdentifiersAreOne()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const int LocID = FDM->AddBorehole();
    QCOMPARE(LocID, 1);
    const QString Key = u"ZAVGEN"_s;
    QCOMPARE(FDM->AddLayer(LocID, Key), 1);
    QCOMPARE(FDM->AddSample(LocID, Key), 1);
    QCOMPARE(FDM->AddWaterlevel(LocID, Key), 1);
    // The first layer row reads RECID 1, INTV 0, LAYERID 1, LAYERCNTR 0 (a layer, not a sublayer),
    // INTGRUPPE ERST, DEPTHTO 1 and the project key.
    QCOMPARE(Rows(*FDM, u"SELECT LOCID, RECID, INTV, LAYERID, LAYERCNTR, INTGRUPPE, DEPTHTO, PRJ_ID FROM S3SCHDAT"_s),
             QStringList{u"1|1|0|1|0|ERST|1|ZAVGEN"_s});
    // Samples and water levels get only the key, LOCID and RECID; their other columns, such as the
    // ones read here, stay NULL.
    QCOMPARE(Rows(*FDM, u"SELECT PRJ_ID, LOCID, RECID, INVZBEG, INVNAME FROM S3PROBEN"_s), QStringList{u"ZAVGEN|1|1|<null>|<null>"_s});
    QCOMPARE(Rows(*FDM, u"SELECT PRJ_ID, LOCID, RECID, GW, GWZEIT FROM S3GRUNDW"_s), QStringList{u"ZAVGEN|1|1|<null>|<null>"_s});
    // Second of each, and a second borehole.
    QCOMPARE(FDM->AddLayer(LocID, Key), 2);
    QCOMPARE(FDM->AddSample(LocID, Key), 2);
    QCOMPARE(FDM->AddWaterlevel(LocID, Key), 2);
    QCOMPARE(FDM->AddBorehole(), 2);
    QCOMPARE(FDM->AddLayer(2, Key), 1); // sequences are per borehole
}

void TestDMBorehole::addBoreholeRow()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    QCOMPARE(FDM->AddBorehole(), 1);
    TZavQuery Q(FDM->ConnBorehole);
    Q.SetSQL(u"SELECT * FROM S3STAMM"_s);
    Q.Open();
    QCOMPARE(Q.RecordCount(), 1);
    // Apart from the four columns checked by name, every column of the new master row must be
    // NULL: it holds LOCID 1, RECID 1, the ZAVGEN key and EPSG 0, and nothing else.
    for (int I = 0; I < Q.FieldCount(); ++I) {
        const QString Name = Q.Fields(I).FieldName().toUpper(); // a server gives lower case
        if (Name == u"LOCID" || Name == u"RECID")
            QCOMPARE(Q.Fields(I).AsInteger(), 1);
        else if (Name == u"PRJ_ID")
            QCOMPARE(Q.Fields(I).AsString(), u"ZAVGEN"_s);
        else if (Name == u"EPSG")
            QCOMPARE(Q.Fields(I).AsInteger(), 0);
        else
            QVERIFY2(Q.Fields(I).IsNull(), qPrintable(Name));
    }
}

void TestDMBorehole::addLayerDepthGermanLocale()
{
    // The guard switches the locale to German for this test, so a number written with the locale's
    // decimal comma would show up in the statement.
    TLocaleGuard G(QLocale(QLocale::German, QLocale::Germany));
    QVERIFY(FDM->ConnectToDatabase(NewDatabase({u"INSERT INTO S3STAMM (LOCID,RECID) VALUES (4,1)"_s,
                                                 u"INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO) VALUES (4,1,1,0,3)"_s,
                                                 u"INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO) VALUES (4,2,2,0,12.5)"_s,
                                                 u"INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO) VALUES (5,1,1,0,99)"_s})));
    // Borehole 4 has layers at depths 3 and 12.5, and borehole 5's 99 is not counted. The new
    // layer gets RECID 3, LAYERID 3 and DEPTHTO 12.5 + 1 = 13.5.
    QCOMPARE(FDM->AddLayer(4, QString()), 3);
    QVERIFY2(FDM->QyDynamic.SQL().endsWith(u",13.5)"_s), qPrintable(FDM->QyDynamic.SQL()));
    // With an empty project key the statement leaves PRJ_ID out entirely, and 13.5 is written with
    // a point despite the German locale.
    QCOMPARE(FDM->QyDynamic.SQL(),
             u"INSERT INTO S3SCHDAT (LOCID,RECID,INTV,LAYERID,LAYERCNTR,INTGRUPPE,DEPTHTO) VALUES (4,3,0,3,0,\"ERST\",13.5)"_s);
    QCOMPARE(Rows(*FDM, u"SELECT DEPTHTO, LAYERID FROM S3SCHDAT WHERE LOCID=4 AND RECID=3"_s), QStringList{u"13.5|3"_s});
}

void TestDMBorehole::childrenProjectKey_data()
{
    QTest::addColumn<QString>("prjId");
    QTest::addColumn<QString>("inStatement");
    QTest::addColumn<QString>("stored");
    QTest::newRow("no project key") << QString() << QString() << u"<null>"_s;
    QTest::newRow("ZAVGEN") << u"ZAVGEN"_s << u"('ZAVGEN',"_s << u"ZAVGEN"_s;
    // The single quote is doubled in the statement text but stored as typed.
    QTest::newRow("key with a single quote") << u"O'Neil"_s << u"('O''Neil',"_s << u"O'Neil"_s;
}

void TestDMBorehole::childrenProjectKey()
{
    QFETCH(QString, prjId);
    QFETCH(QString, inStatement);
    QFETCH(QString, stored);
    // The borehole's master row carries the key (NULL for none).
    QVERIFY(FDM->ConnectToDatabase(NewDatabase(
        {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID) VALUES (%1,1,1)"_s.arg(prjId.isEmpty() ? u"NULL"_s : SQLQuoted(prjId))})));
    const int LocID = 1;
    // QyDynamic keeps the last statement the module ran, so it is checked right after each add.
    auto CheckStatement = [&] {
        const QString S = FDM->QyDynamic.SQL();
        if (prjId.isEmpty())
            QVERIFY2(!S.contains(u"PRJ_ID"_s), qPrintable(S));
        else
            QVERIFY2(S.contains(u"(PRJ_ID,"_s) && S.contains(inStatement), qPrintable(S));
    };
    QCOMPARE(FDM->AddLayer(LocID, prjId), 1);
    CheckStatement();
    // The sublayer returns 2: RECID 1 is the layer just added, and sublayers share that sequence.
    QCOMPARE(FDM->AddSublayer(LocID, 1, prjId), 2);
    CheckStatement();
    QCOMPARE(FDM->AddWaterlevel(LocID, prjId), 1);
    CheckStatement();
    QCOMPARE(FDM->AddSample(LocID, prjId), 1);
    CheckStatement();
    QCOMPARE(Rows(*FDM, u"SELECT PRJ_ID FROM S3SCHDAT"_s), QStringList({stored, stored}));
    QCOMPARE(Rows(*FDM, u"SELECT PRJ_ID FROM S3GRUNDW"_s), QStringList{stored});
    QCOMPARE(Rows(*FDM, u"SELECT PRJ_ID FROM S3PROBEN"_s), QStringList{stored});
    // Look-ups go by the key: a row of another project with the same LOCID is no row of
    // this borehole.
    ExecOn(FDM->Filename(), {u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID) VALUES ('ANDERS',1,7)"_s});
    // RECID 7 of project ANDERS is ignored, so the next sample of this borehole is 2, not 8.
    QCOMPARE(FDM->AddSample(LocID, prjId), 2);
}

void TestDMBorehole::sublayersOfLayerThree()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const int LocID = FDM->AddBorehole();
    QCOMPARE(FDM->AddLayer(LocID, u"ZAVGEN"_s), 1);
    QCOMPARE(FDM->AddLayer(LocID, u"ZAVGEN"_s), 2);
    QCOMPARE(FDM->AddSublayer(LocID, 1, u"ZAVGEN"_s), 3); // a sublayer of layer 1 in between
    QCOMPARE(FDM->AddLayer(LocID, u"ZAVGEN"_s), 4);        // LAYERID 3
    // The parent is addressed by RECID 4, the row holding LAYERID 3, not by the layer number.
    QCOMPARE(FDM->AddSublayer(LocID, 4, u"ZAVGEN"_s), 5);
    QCOMPARE(FDM->AddSublayer(LocID, 4, u"ZAVGEN"_s), 6);
    // RECID counts every row, LAYERID only layers, and LAYERCNTR numbers sublayers within their
    // layer: RECID 5 and 6 are sublayers 1 and 2 of LAYERID 3. Sublayers carry no DEPTHTO.
    QCOMPARE(Rows(*FDM, u"SELECT RECID, LAYERID, LAYERCNTR, DEPTHTO, INTGRUPPE, INTV FROM S3SCHDAT ORDER BY RECID"_s),
             QStringList({u"1|1|0|1|ERST|0"_s, u"2|2|0|2|ERST|0"_s, u"3|1|1|<null>|ERST|0"_s, u"4|3|0|3|ERST|0"_s,
                          u"5|3|1|<null>|ERST|0"_s, u"6|3|2|<null>|ERST|0"_s}));
}

void TestDMBorehole::sublayerBesideSublayer()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const int LocID = FDM->AddBorehole();
    FDM->AddLayer(LocID, u"ZAVGEN"_s);                         // RECID 1, LAYERID 1
    FDM->AddLayer(LocID, u"ZAVGEN"_s);                         // RECID 2, LAYERID 2
    QCOMPARE(FDM->AddSublayer(LocID, 2, u"ZAVGEN"_s), 3);      // of layer 2
    QCOMPARE(FDM->AddSublayer(LocID, 3, u"ZAVGEN"_s), 4);      // beside sublayer 3: layer 2 again
    // LAYERCNTR 2: addressed through sublayer RECID 3, the new row joins layer 2 and is counted
    // after that sublayer's 1.
    QCOMPARE(Rows(*FDM, u"SELECT LAYERID, LAYERCNTR FROM S3SCHDAT WHERE RECID=4"_s), QStringList{u"2|2"_s});
}

void TestDMBorehole::sublayerOfMissingRow()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const int LocID = FDM->AddBorehole();
    FDM->AddLayer(LocID, u"ZAVGEN"_s);
    // Another program deleted the layer meanwhile: no sublayer of no layer is made.
    try {
        // RECID 42 names no row of this borehole, so the add throws and its message names that
        // RECID.
        FDM->AddSublayer(LocID, 42, u"ZAVGEN"_s);
        QFAIL("a sublayer of a missing layer was added");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().contains(u"RECID 42"_s), qPrintable(E.Message()));
    }
    // Only the one layer remains: the refused add wrote nothing.
    QCOMPARE(Rows(*FDM, u"SELECT RECID, LAYERCNTR FROM S3SCHDAT"_s), QStringList{u"1|0"_s});
}

void TestDMBorehole::duplicateCopiesAllColumns()
{
    // A source row with a value in each of the 104 columns.
    QStringList Columns;
    QStringList Values;
    {
        const QString Path = NewDatabase();
        QVERIFY(FDM->ConnectToDatabase(Path));
        TZavQuery Info(FDM->ConnBorehole);
        // Column names and types come from the catalogue itself. On the server the types are
        // mapped to INTEGER, TEXT or REAL; on the file engine table_info gives the declared type,
        // and anything other than TEXT or INTEGER falls into the last branch below.
        Info.SetSQL(OnServer() ? u"SELECT upper(column_name) AS name, CASE WHEN data_type IN ('smallint','integer') THEN 'INTEGER' "
                                 u"WHEN data_type IN ('text','character varying') THEN 'TEXT' ELSE 'REAL' END AS type "
                                 u"FROM information_schema.columns WHERE table_schema=current_schema() "
                                 u"AND table_name='s3stamm' ORDER BY ordinal_position"_s
                               : u"PRAGMA table_info(S3STAMM)"_s);
        Info.Open();
        int N = 0;
        // N numbers columns from 0, so every column gets a value of its own. Every third TEXT
        // column holds empty text (N % 3 == 0) and the others "ä" plus N; integer columns hold N;
        // the rest hold N + 0.25, e.g. column 5 holds 5.25.
        for (; !Info.Eof(); Info.Next(), ++N) {
            const QString Name = Info.FieldByName(u"name"_s).AsString();
            const QString Type = Info.FieldByName(u"type"_s).AsString();
            Columns.append(Name);
            if (Name == u"LOCID")
                Values.append(u"7"_s);
            else if (Name == u"ANAME")
                Values.append(u"'B1 Süd'"_s);
            else if (Name == u"GUID" || Name == u"BMLID")
                Values.append(u"'{6f1c2e3a-%1}'"_s.arg(Name));
            else if (Type == u"TEXT")
                Values.append(u"'%1'"_s.arg(N % 3 == 0 ? QString() : u"ä"_s + QString::number(N)));
            else if (Type == u"INTEGER")
                Values.append(QString::number(N));
            else
                Values.append(QString::number(N + 0.25, 'g', 15));
        }
        // The value list covers exactly the 104 columns of the master table.
        QCOMPARE(Columns.size(), 104);
        // Rows at LOCID 3 and 5 around the source 7 show that the copy reads only the source row.
        // The copy gets LOCID 8, one above the largest, 7.
        ExecOn(Path, {u"INSERT INTO S3STAMM (LOCID,ANAME) VALUES (3,'davor')"_s,
                      u"INSERT INTO S3STAMM (%1) VALUES (%2)"_s.arg(Columns.join(u','), Values.join(u',')),
                      u"INSERT INTO S3STAMM (LOCID,ANAME) VALUES (5,'danach')"_s});
    }
    // PRJ_ID, the first column, holds empty text: a borehole without project key.
    QCOMPARE(FDM->DuplicateBorehole(7, QString()), 8);

    QVERIFY(FDM->OpenTblBorehole());
    // The list is read after the copy was made, so its last row is the copy.
    FDM->QyStamm.Last();
    QCOMPARE(FDM->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), 8); // the new last row
    QCOMPARE(FDM->QyStamm.FieldByName(u"ANAME"_s).AsString(), u"Kopie von B1 Süd"_s);

    const QString All = Columns.join(u',');
    // The storage type of XCOORD is read as well, so a copy that turned a number into text would
    // fail the comparison.
    const QString Type = OnServer() ? u"CAST(pg_typeof(XCOORD) AS text)"_s : u"typeof(XCOORD)"_s;
    const QStringList Source = Rows(*FDM, u"SELECT %1, %2 FROM S3STAMM WHERE LOCID=7"_s.arg(All, Type));
    const QStringList Copy = Rows(*FDM, u"SELECT %1, %2 FROM S3STAMM WHERE LOCID=8"_s.arg(All, Type));
    QCOMPARE(Source.size(), 1);
    QCOMPARE(Copy.size(), 1);
    QStringList S = Source[0].split(u'|');
    QStringList C = Copy[0].split(u'|');
    const int LocIdx = int(Columns.indexOf(u"LOCID"_s));
    const int NameIdx = int(Columns.indexOf(u"ANAME"_s));
    QCOMPARE(C[LocIdx], u"8"_s);
    QCOMPARE(C[NameIdx], u"Kopie von B1 Süd"_s);
    // LOCID and ANAME must differ. Writing the copy's values into the source list lets the single
    // comparison below check all remaining columns.
    S[LocIdx] = C[LocIdx];
    S[NameIdx] = C[NameIdx];
    // GUID and BMLID each name one record: the copy has none.
    for (const QString &Column : {u"GUID"_s, u"BMLID"_s}) {
        const int At = int(Columns.indexOf(Column));
        QCOMPARE(S[At], u"{6f1c2e3a-%1}"_s.arg(Column));
        QCOMPARE(C[At], u"<null>"_s);
        S[At] = C[At];
    }
    // Every other column is equal as text, and XCOORD's storage type as well.
    QCOMPARE(C, S); // every other column equal, types included
    QCOMPARE(Count(*FDM, u"S3STAMM"_s), 4);
}

void TestDMBorehole::duplicateIsExactOnPlainTables_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("de_DE") << u"de_DE"_s;
    QTest::newRow("C") << u"C"_s;
}

void TestDMBorehole::duplicateIsExactOnPlainTables()
{
    ENGINE_ONLY(TZavEngine::SQLite, "SQLite's plain column types");
    // A catalogue made elsewhere with plain column types: dates kept as ISO text, a number
    // stored as German text, a blob, NULLs. The copy holds the very same values and types.
    QFETCH(QString, locale);
    // The copy runs under both locales, so a value that was formatted through the locale would
    // differ in one of the two runs.
    TLocaleGuard Locale{QLocale(locale)};
    const QString Path = QDir(FDir->path()).filePath(u"plain.sqlite"_s);
    {
        TZavConnection Conn;
        Conn.OpenNew(Path);
        // Loosely declared columns, some with no type at all, store these values as text, real,
        // integer and blob without conversion. The copy must keep each value's storage type.
        Conn.ExecScript(u"CREATE TABLE S3STAMM (PRJ_ID VARCHAR(6), LOCID INTEGER, RECID INTEGER, ANAME TEXT, "
                        u"XCOORD DOUBLE, YCOORD DOUBLE, ZCOORDB NUMERIC, BZEITA DATETIME, TK25, NOTIZ BLOB);"
                        u"CREATE TABLE S3SCHDAT (PRJ_ID, LOCID, RECID, LAYERID, LAYERCNTR, DEPTHTO);"
                        u"CREATE TABLE S3GRUNDW (PRJ_ID, LOCID, RECID);"
                        u"CREATE TABLE S3PROBEN (PRJ_ID, LOCID, RECID);"
                        u"INSERT INTO S3STAMM VALUES ('P1', 4, 1, 'Alt', '12,5', 7.25, NULL, "
                        u"'2024-05-03T10:15:00', 3625, x'00ff10');"_s);
    }
    QVERIFY(FDM->ConnectToDatabase(Path));
    // The copy gets LOCID 5, one above the only borehole, 4.
    QCOMPARE(FDM->DuplicateBorehole(4, u"P1"_s), 5);
    const QString Columns = u"quote(PRJ_ID), quote(RECID), quote(XCOORD), typeof(XCOORD), quote(YCOORD), "
                            u"quote(ZCOORDB), quote(BZEITA), typeof(BZEITA), quote(TK25), typeof(TK25), quote(NOTIZ)"_s;
    const QStringList Source = Rows(*FDM, u"SELECT %1 FROM S3STAMM WHERE LOCID=4"_s.arg(Columns));
    QCOMPARE(Rows(*FDM, u"SELECT %1 FROM S3STAMM WHERE LOCID=5"_s.arg(Columns)), Source);
    // "12,5" stays text even in the DOUBLE column because it is not a valid number. quote() and
    // typeof() show that the copy keeps that text, the integer in untyped TK25 and the blob
    // exactly.
    QCOMPARE(Source, QStringList{u"'P1'|1|'12,5'|text|7.25|NULL|'2024-05-03T10:15:00'|text|3625|integer|X'00FF10'"_s});
    QCOMPARE(Rows(*FDM, u"SELECT ANAME FROM S3STAMM WHERE LOCID=5"_s), QStringList{u"Kopie von Alt"_s});
}

void TestDMBorehole::duplicateMissingSource()
{
    // No such borehole: never was (another project's LOCID 3), or deleted meanwhile by
    // another user. Nothing is inserted, and the caller hears why.
    const QString Path = NewDatabase({u"INSERT INTO S3STAMM (PRJ_ID,LOCID,ANAME) VALUES ('ALT',3,'B3')"_s,
                                      u"INSERT INTO S3STAMM (PRJ_ID,LOCID,ANAME) VALUES ('ALT',4,'B4')"_s});
    QVERIFY(FDM->ConnectToDatabase(Path));
    {
        TDMBorehole Other;
        QVERIFY(Other.ConnectToDatabase(Path));
        // A second module deletes ALT 4 after this one connected, so this module learns of the
        // removal only through the refused copy.
        QVERIFY(Other.DeleteBorehole(4, u"ALT"_s, true));
    }
    const QStringList Before = Rows(*FDM, u"SELECT PRJ_ID, LOCID, ANAME FROM S3STAMM"_s);
    // Four misses: ALT 4 was deleted, NEU 3 and keyless 3 use the LOCID of another project's
    // borehole, and ALT 99 never existed. Each must throw ekRowDeleted and leave no transaction
    // open.
    for (const auto &[Prj, LocID] : {std::pair{u"ALT"_s, 4}, std::pair{u"NEU"_s, 3}, std::pair{QString(), 3}, std::pair{u"ALT"_s, 99}}) {
        try {
            FDM->DuplicateBorehole(LocID, Prj);
            QFAIL(qPrintable(u"a copy of %1/%2 was made"_s.arg(Prj).arg(LocID)));
        } catch (const EDatabaseError &E) {
            QCOMPARE(E.Kind(), EDatabaseError::ekRowDeleted);
            QVERIFY2(E.Message().contains(u"Bohrung (LOCID %1)"_s.arg(LocID)) && E.Message().contains(u"gibt es nicht mehr"_s)
                         && E.Message().contains(u"nichts kopiert"_s),
                     qPrintable(E.Message()));
        }
        QVERIFY(!FDM->ConnBorehole.InTransaction());
        QCOMPARE(Rows(*FDM, u"SELECT PRJ_ID, LOCID, ANAME FROM S3STAMM"_s), Before);
    }
    // A source without name gives "Kopie von ".
    QCOMPARE(FDM->AddBorehole(), 4);
    QCOMPARE(FDM->DuplicateBorehole(4, u"ZAVGEN"_s), 5);
    // A NULL ANAME gives the copy name with nothing after it. The new master row takes the
    // caller's key and RECID 1.
    QCOMPARE(Rows(*FDM, u"SELECT ANAME, PRJ_ID, RECID FROM S3STAMM WHERE LOCID=5"_s), QStringList{u"Kopie von |ZAVGEN|1"_s});
}

void TestDMBorehole::duplicatePrefixed()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase(PrefixedStatements(UsedTables))));
    const int LocID = FDM->AddBorehole();
    FDM->AddLayer(LocID, u"ZAVGEN"_s);
    QCOMPARE(FDM->DuplicateBorehole(LocID, u"ZAVGEN"_s), 2);
    // tblStamm also points at the resolved prefixed master table.
    QCOMPARE(FDM->tblStamm.TableName(), u"GEODIN_LOC_S3STAMM"_s);
    QCOMPARE(Rows(*FDM, u"SELECT LOCID, ANAME FROM GEODIN_LOC_S3STAMM"_s), QStringList({u"1|<null>"_s, u"2|Kopie von "_s}));
    QCOMPARE(Count(*FDM, u"GEODIN_LOC_S3SCHDAT"_s), 1); // children are not copied
}

void TestDMBorehole::deleteBoreholeWithChildren_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain tables") << QString();
    QTest::newRow("GEODIN_LOC_ tables") << GEODIN_Prefix;
}

void TestDMBorehole::deleteBoreholeWithChildren()
{
    // Borehole 1 of project ZAVGEN beside borehole 1 of project ALT, with rows in tables
    // the system never shows.
    QFETCH(QString, prefix);
    // The prefixed run renames all fifteen tables, so the tables the module does not show are also
    // found under their prefixed names.
    QVERIFY(FDM->ConnectToDatabase(NewDatabase(prefix.isEmpty() ? QStringList() : PrefixedStatements(AllTables))));
    for (int B = 0; B < 2; ++B) {
        const int LocID = FDM->AddBorehole();
        FDM->AddLayer(LocID, u"ZAVGEN"_s);
        FDM->AddSublayer(LocID, 1, u"ZAVGEN"_s);
        FDM->AddWaterlevel(LocID, u"ZAVGEN"_s);
        FDM->AddSample(LocID, u"ZAVGEN"_s);
    }
    QStringList Inserts{u"INSERT INTO %1S3STAMM (PRJ_ID,LOCID,RECID) VALUES ('ALT',1,1)"_s,
                        u"INSERT INTO %1S3SCHDAT (PRJ_ID,LOCID,RECID) VALUES ('ALT',1,1)"_s};
    // arg() with "%1" as the first value puts the placeholder back, so the loop further down can
    // fill in the prefix for every statement alike.
    for (const QString &Table : {u"S3ARCHIV"_s, u"S3ASBFI"_s, u"S3PROFIL"_s, u"S3SNDDAT"_s})
        Inserts << u"INSERT INTO %1%2 (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',1,1)"_s.arg(u"%1"_s, Table)
                << u"INSERT INTO %1%2 (PRJ_ID,LOCID,RECID) VALUES ('ALT',1,1)"_s.arg(u"%1"_s, Table);
    Inserts << u"INSERT INTO %1S3SNDDAT (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',1,2)"_s
            << u"INSERT INTO %1S3SCHTIT (PRJ_ID,LOCID,RECID) VALUES ('ALT',1,1)"_s
            << u"INSERT INTO %1S3ASBRO (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',2,1)"_s;
    for (QString &S : Inserts)
        S = S.arg(prefix);
    ExecOn(FDM->Filename(), Inserts);

    QStringList Expected;
    for (const QString &Table : {u"S3ARCHIV"_s, u"S3ASBFI"_s, u"S3PROFIL"_s, u"S3SNDDAT"_s})
        Expected.append(prefix + Table);
    // Only tables outside the shown four that hold rows of ZAVGEN's LOCID 1 are named, in
    // catalogue order. The S3ASBRO row has LOCID 2 and S3SCHTIT's row is ALT's, so neither is
    // named.
    QCOMPARE(FDM->OtherTablesOfBorehole(1, u"ZAVGEN"_s), Expected);
    QCOMPARE(FDM->OtherTablesOfBorehole(1, u"ALT"_s), QStringList({prefix + u"S3ARCHIV"_s, prefix + u"S3ASBFI"_s,
                                                                   prefix + u"S3PROFIL"_s, prefix + u"S3SCHTIT"_s,
                                                                   prefix + u"S3SNDDAT"_s}));
    // An empty key matches none of these rows, since each of them carries a key.
    QCOMPARE(FDM->OtherTablesOfBorehole(1, QString()), QStringList());

    QVERIFY(FDM->DeleteBorehole(1, u"ZAVGEN"_s, true));
    for (const QString &Table : AllTables) {
        // Nothing of ZAVGEN's borehole 1 is left; ALT's borehole 1 and borehole 2 keep theirs.
        QCOMPARE(Count(*FDM, prefix + Table, u"LOCID=1 AND PRJ_ID='ZAVGEN'"_s), 0);
        // These are the tables in which the fixture gave ALT's borehole 1 a row; the delete must
        // leave each of them at exactly one.
        const bool AltHasRows = QStringList({u"S3STAMM"_s, u"S3SCHDAT"_s, u"S3ARCHIV"_s, u"S3ASBFI"_s, u"S3PROFIL"_s,
                                             u"S3SCHTIT"_s, u"S3SNDDAT"_s})
                                    .contains(Table);
        QCOMPARE(Count(*FDM, prefix + Table, u"LOCID=1 AND PRJ_ID='ALT'"_s), AltHasRows ? 1 : 0);
    }
    // Borehole 2 keeps its layer and sublayer.
    QCOMPARE(Count(*FDM, prefix + u"S3SCHDAT"_s, u"LOCID=2"_s), 2);
    QCOMPARE(Count(*FDM, prefix + u"S3ASBRO"_s, u"LOCID=2"_s), 1);
    QCOMPARE(FDM->OtherTablesOfBorehole(1, u"ZAVGEN"_s), QStringList());
    // A second delete finds no master row and returns false.
    QVERIFY(!FDM->DeleteBorehole(1, u"ZAVGEN"_s, true));
}

void TestDMBorehole::deleteBoreholeWithoutChildren()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const int LocID = FDM->AddBorehole();
    FDM->AddLayer(LocID, u"ZAVGEN"_s);
    ExecOn(FDM->Filename(), {u"INSERT INTO S3ARCHIV (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',1,1)"_s});
    // With false only the master row goes; the layer and the S3ARCHIV row stay.
    QVERIFY(FDM->DeleteBorehole(LocID, u"ZAVGEN"_s, false));
    QCOMPARE(Count(*FDM, u"S3STAMM"_s), 0);
    QCOMPARE(Count(*FDM, u"S3SCHDAT"_s), 1);
    QCOMPARE(Count(*FDM, u"S3ARCHIV"_s), 1);
}

void TestDMBorehole::deleteBoreholeWithoutMasterRow()
{
    // Child rows of a borehole without master row, as another program may leave them
    // (the adds of this module refuse such a borehole).
    QVERIFY(FDM->ConnectToDatabase(NewDatabase({u"INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO) VALUES (5,1,1,0,1)"_s,
                                                 u"INSERT INTO S3PROBEN (LOCID,RECID) VALUES (5,1)"_s,
                                                 u"INSERT INTO S3GRUNDW (LOCID,RECID) VALUES (5,1)"_s})));
    // An add for a LOCID that has only child rows is refused.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDM->AddLayer(5, QString()));
    // Returns false because there is no master row, yet all three child rows are removed, as the
    // zero total shows.
    QVERIFY(!FDM->DeleteBorehole(5, QString(), true));
    QCOMPARE(Count(*FDM, u"S3SCHDAT"_s) + Count(*FDM, u"S3PROBEN"_s) + Count(*FDM, u"S3GRUNDW"_s), 0);
}

void TestDMBorehole::deleteBoreholeFailureKeepsEverything()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const int LocID = FDM->AddBorehole();
    FDM->AddLayer(LocID, u"ZAVGEN"_s);
    FDM->AddSample(LocID, u"ZAVGEN"_s);
    FDM->AddWaterlevel(LocID, u"ZAVGEN"_s);
    // The water-level delete (third) fails after the layer and sample deletes ran.
    FDM->SetS3GrundWTablename(u"S3FEHLT"_s);
    // The delete runs in one transaction: the layer and sample deletes succeed, then the delete on
    // the missing table throws.
    try {
        FDM->DeleteBorehole(LocID, u"ZAVGEN"_s, true);
        QFAIL("the delete on a missing table raises");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Message().startsWith(u"Die Tabelle „S3FEHLT“ fehlt im Bohrungskatalog"_s), qPrintable(E.Message()));
        QVERIFY(E.Statement().contains(u"S3FEHLT"_s));
    }
    // The transaction was rolled back, so the earlier deletes are undone and every table still
    // holds its one row.
    QVERIFY(!FDM->ConnBorehole.InTransaction());
    QCOMPARE(Count(*FDM, u"S3SCHDAT"_s), 1);
    QCOMPARE(Count(*FDM, u"S3PROBEN"_s), 1);
    QCOMPARE(Count(*FDM, u"S3GRUNDW"_s), 1);
    QCOMPARE(Count(*FDM, u"S3STAMM"_s), 1);
    // With the name restored, the same delete succeeds, so the failure left nothing half done.
    FDM->SetS3GrundWTablename(u"S3GRUNDW"_s);
    QVERIFY(FDM->DeleteBorehole(LocID, u"ZAVGEN"_s, true));
}

void TestDMBorehole::deleteRows()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const QString Key = u"ZAVGEN"_s;
    const int LocID = FDM->AddBorehole();
    FDM->AddLayer(LocID, Key);
    FDM->AddSublayer(LocID, 1, Key);
    FDM->AddWaterlevel(LocID, Key);
    FDM->AddSample(LocID, Key);
    // Returns the kind of the thrown database error, or -1 when nothing was thrown, a value
    // distinct from every kind the checks expect.
    auto KindOf = [](const std::function<void()> &AAction) {
        try {
            AAction();
        } catch (const EDatabaseError &E) {
            return E.Kind();
        }
        return EDatabaseError::TKind(-1);
    };
    // RECID 2 is the sublayer; deleting it leaves layer 1.
    QVERIFY(FDM->DeleteLayer(LocID, Key, 2));
    // Gone already: deleted meanwhile, as far as the caller knows.
    QCOMPARE(KindOf([&] { FDM->DeleteLayer(LocID, Key, 2); }), EDatabaseError::ekRowDeleted);
    QVERIFY(FDM->DeleteLayer(LocID, Key, 1));
    // A wrong LOCID and a missing key both address no row, and that is reported as a row deleted
    // meanwhile.
    QCOMPARE(KindOf([&] { FDM->DeleteWaterlevel(LocID + 1, Key, 1); }), EDatabaseError::ekRowDeleted);
    QCOMPARE(KindOf([&] { FDM->DeleteWaterlevel(LocID, QString(), 1); }), EDatabaseError::ekRowDeleted);
    QVERIFY(FDM->DeleteWaterlevel(LocID, Key, 1));
    QVERIFY(FDM->DeleteSample(LocID, Key, 1));
    // The delete statement keys on project, LOCID and RECID.
    QCOMPARE(FDM->ADOCommandDelete.SQL(), u"DELETE * FROM S3PROBEN WHERE (PRJ_ID='ZAVGEN') AND (LOCID=1) AND (RECID=1)"_s);
    QCOMPARE(KindOf([&] { FDM->DeleteSample(LocID, Key, 1); }), EDatabaseError::ekRowDeleted);
    // No refused delete leaves a transaction open.
    QVERIFY(!FDM->ConnBorehole.InTransaction());
    QCOMPARE(Count(*FDM, u"S3SCHDAT"_s) + Count(*FDM, u"S3GRUNDW"_s) + Count(*FDM, u"S3PROBEN"_s), 0);
}


void TestDMBorehole::rowStoredTwice_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("prjId");
    QTest::addColumn<QString>("named");
    // Catalogues taken over from Access have no unique key; for a borehole without
    // project key, NULL and empty text are one key.
    QTest::newRow("layer of project ALT") << u"S3SCHDAT"_s << u"ALT"_s << u"Die Schicht (LOCID 3, RECID 2) im Projekt „ALT“"_s;
    QTest::newRow("water level without project key") << u"S3GRUNDW"_s << QString() << u"Der Wasserstand (LOCID 3, RECID 2)"_s;
    QTest::newRow("sample of project ALT") << u"S3PROBEN"_s << u"ALT"_s << u"Die Probe (LOCID 3, RECID 2) im Projekt „ALT“"_s;
}

void TestDMBorehole::rowStoredTwice()
{
    QFETCH(QString, table);
    QFETCH(QString, prjId);
    QFETCH(QString, named);
    // Without a key the row is written with NULL and its twin with empty text. The module treats
    // these as one key, so rows (NULL,3,2) and ('',3,2) count as one row stored twice.
    const QString Key = prjId.isEmpty() ? u"NULL"_s : SQLQuoted(prjId);
    const QString Twin = prjId.isEmpty() ? u"''"_s : Key;
    // RECID 1 is stored once, RECID 2 twice under this key and once under NEU; the NEU row must
    // not count as a twin.
    QVERIFY(FDM->ConnectToDatabase(NewDatabase({u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID) VALUES (%1,3,1)"_s.arg(Key),
                                                 u"INSERT INTO %1 (PRJ_ID,LOCID,RECID) VALUES (%2,3,1)"_s.arg(table, Key),
                                                 u"INSERT INTO %1 (PRJ_ID,LOCID,RECID) VALUES (%2,3,2)"_s.arg(table, Key),
                                                 u"INSERT INTO %1 (PRJ_ID,LOCID,RECID) VALUES (%2,3,2)"_s.arg(table, Twin),
                                                 u"INSERT INTO %1 (PRJ_ID,LOCID,RECID) VALUES ('NEU',3,2)"_s.arg(table)})));
    const auto Delete = [&](int ARecID) {
        if (table == u"S3SCHDAT")
            return FDM->DeleteLayer(3, prjId, ARecID);
        if (table == u"S3GRUNDW")
            return FDM->DeleteWaterlevel(3, prjId, ARecID);
        return FDM->DeleteSample(3, prjId, ARecID);
    };
    const QString All = u"SELECT PRJ_ID, LOCID, RECID FROM %1 ORDER BY RECID, PRJ_ID"_s.arg(table);
    const QStringList Before = Rows(*FDM, All);
    try {
        Delete(2);
        QFAIL("a row stored twice was deleted");
    } catch (const EDatabaseError &E) {
        // ekOther, not ekRowDeleted: the row exists, just not only once.
        QCOMPARE(E.Kind(), EDatabaseError::ekOther);
        QVERIFY2(E.Message().startsWith(named) && E.Message().contains(u"doppelt gespeichert"_s)
                     && E.Message().contains(u"nicht gelöscht"_s),
                 qPrintable(E.Message()));
    }
    QVERIFY(!FDM->ConnBorehole.InTransaction());
    // The refused delete removed neither copy, nor anything else.
    QCOMPARE(Rows(*FDM, All), Before);
    // A row stored once goes, and only it.
    QVERIFY(Delete(1));
    // Rows are ordered by RECID, and only one row has RECID 1, so mid(1) drops exactly the row
    // just deleted.
    QCOMPARE(Rows(*FDM, All), Before.mid(1));
}

QStringList TestDMBorehole::RowsExcept(const QList<QPair<QString, int>> &AExcept)
{
    QStringList Conditions;
    // Each excepted borehole adds its key condition; the conditions are joined with OR.
    for (const auto &[Prj, LocID] : AExcept)
        Conditions.append(u"(%1)"_s.arg(BoreholeKeyCondition(Prj, LocID)));
    QStringList Result;
    // BoreholeTablenames gives the resolved name of every table in the set.
    for (const QString &Table : FDM->BoreholeTablenames()) {
        // CASE, not NOT(...): the condition is NULL, not false, on a row without PRJ_ID.
        for (const QString &Row : Rows(*FDM, u"SELECT CASE WHEN %1 THEN 1 ELSE 0 END AS ZEXCEPT, * FROM %2"_s.arg(
                                                  Conditions.join(u" OR "_s), Table))) {
            // ZEXCEPT is the first column, so a leading "0|" marks a row outside every excepted
            // borehole; mid(2) strips that marker.
            if (Row.startsWith(u"0|"_s))
                Result.append(Table + u": "_s + Row.mid(2));
        }
    }
    // Sorted so the list does not depend on row order, which a server does not keep.
    Result.sort();
    return Result;
}

void TestDMBorehole::projectsSharingLocIDs_data()
{
    QTest::addColumn<QString>("prjId");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("recId");    // the row addressed, where there is one
    QTest::addColumn<int>("expected"); // what the operation yields
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("after"); // the borehole's rows of that table afterwards

    // Borehole 3 of project NEU, and borehole 3 without project key (master row NULL,
    // children NULL and empty text), beside project ALT's borehole 3 with more rows.
    // Layers: RECID|LAYERID|LAYERCNTR|DEPTHTO|PRJ_ID; water levels, samples: RECID|PRJ_ID.
    const QString Neu = u"NEU"_s;
    const QString None;
    // NEU 3 has layer RECID 1 (LAYERID 1, depth 2.5) and its sublayer RECID 2. The new layer gets
    // RECID 3, LAYERID 2 and DEPTHTO 3.5, ignoring ALT 3's four rows.
    QTest::newRow("NEU: add layer") << Neu << u"AddLayer"_s << 0 << 3 << u"S3SCHDAT"_s
                                    << QStringList{u"1|1|0|2.5|NEU"_s, u"2|1|1|<null>|NEU"_s, u"3|2|0|3.5|NEU"_s};
    // The keyless borehole 3 counts its NULL and empty-text rows together: layers at 6 and 7.5, so
    // RECID 3, LAYERID 3 and DEPTHTO 8.5, stored with NULL.
    QTest::newRow("no key: add layer") << None << u"AddLayer"_s << 0 << 3 << u"S3SCHDAT"_s
                                       << QStringList{u"1|1|0|6|<null>"_s, u"2|2|0|7.5|"_s, u"3|3|0|8.5|<null>"_s};
    // Parent RECID 2 is a sublayer of layer 1, so the new row joins layer 1 with LAYERCNTR 2.
    QTest::newRow("NEU: add sublayer beside a sublayer") << Neu << u"AddSublayer"_s << 2 << 3 << u"S3SCHDAT"_s
                                                         << QStringList{u"1|1|0|2.5|NEU"_s, u"2|1|1|<null>|NEU"_s,
                                                                        u"3|1|2|<null>|NEU"_s};
    QTest::newRow("no key: add sublayer") << None << u"AddSublayer"_s << 2 << 3 << u"S3SCHDAT"_s
                                          << QStringList{u"1|1|0|6|<null>"_s, u"2|2|0|7.5|"_s, u"3|2|1|<null>|<null>"_s};
    // NEU 3 has one water level, so the new one is 2; NEU 1's row belongs to another borehole.
    QTest::newRow("NEU: add water level") << Neu << u"AddWaterlevel"_s << 0 << 2 << u"S3GRUNDW"_s
                                          << QStringList{u"1|NEU"_s, u"2|NEU"_s};
    // Keyless 3 has water levels at RECID 1 (NULL) and 2 (empty text), so 3.
    QTest::newRow("no key: add water level") << None << u"AddWaterlevel"_s << 0 << 3 << u"S3GRUNDW"_s
                                             << QStringList{u"1|<null>"_s, u"2|"_s, u"3|<null>"_s};
    QTest::newRow("NEU: add sample") << Neu << u"AddSample"_s << 0 << 3 << u"S3PROBEN"_s
                                     << QStringList{u"1|NEU"_s, u"2|NEU"_s, u"3|NEU"_s};
    // Only the empty-text sample RECID 1 belongs to keyless LOCID 3, so 2. The ('',2,1) row has
    // another LOCID.
    QTest::newRow("no key: add sample") << None << u"AddSample"_s << 0 << 2 << u"S3PROBEN"_s
                                        << QStringList{u"1|"_s, u"2|<null>"_s};
    QTest::newRow("NEU: delete layer") << Neu << u"DeleteLayer"_s << 1 << 1 << u"S3SCHDAT"_s
                                       << QStringList{u"2|1|1|<null>|NEU"_s};
    // RECID 2 is stored with empty text and is still found for a borehole without key.
    QTest::newRow("no key: delete layer stored with empty key") << None << u"DeleteLayer"_s << 2 << 1 << u"S3SCHDAT"_s
                                                                << QStringList{u"1|1|0|6|<null>"_s};
    QTest::newRow("NEU: delete water level") << Neu << u"DeleteWaterlevel"_s << 1 << 1 << u"S3GRUNDW"_s << QStringList();
    QTest::newRow("no key: delete water level") << None << u"DeleteWaterlevel"_s << 1 << 1 << u"S3GRUNDW"_s
                                                << QStringList{u"2|"_s};
    QTest::newRow("NEU: delete sample") << Neu << u"DeleteSample"_s << 2 << 1 << u"S3PROBEN"_s << QStringList{u"1|NEU"_s};
    QTest::newRow("no key: delete sample") << None << u"DeleteSample"_s << 1 << 1 << u"S3PROBEN"_s << QStringList();
    QTest::newRow("NEU: delete borehole") << Neu << u"DeleteBorehole"_s << 0 << 1 << QString() << QStringList();
    QTest::newRow("no key: delete borehole") << None << u"DeleteBorehole"_s << 0 << 1 << QString() << QStringList();
    // The copy: LOCID one above every table's, the source's project key.
    QTest::newRow("NEU: duplicate") << Neu << u"DuplicateBorehole"_s << 0 << 4 << u"S3STAMM"_s
                                    << QStringList{u"Kopie von Neu 3|NEU|1"_s};
    // 4 in both cases: the largest LOCID in any table is 3.
    QTest::newRow("no key: duplicate") << None << u"DuplicateBorehole"_s << 0 << 4 << u"S3STAMM"_s
                                       << QStringList{u"Kopie von Ohne 3|<null>|1"_s};
}

void TestDMBorehole::projectsSharingLocIDs()
{
    QFETCH(QString, prjId);
    QFETCH(QString, operation);
    QFETCH(int, recId);
    QFETCH(int, expected);
    QFETCH(QString, table);
    QFETCH(QStringList, after);

    QStringList Fixture;
    // Masters: ALT 1 and 3, NEU 1 and 3, no key 3 (NULL) and 2 (empty text).
    for (const QString &Row : {u"'ALT',1,'Alt 1'"_s, u"'ALT',3,'Alt 3'"_s, u"'NEU',1,'Neu 1'"_s, u"'NEU',3,'Neu 3'"_s,
                               u"NULL,3,'Ohne 3'"_s, u"'',2,'Leer 2'"_s})
        Fixture.append(u"INSERT INTO S3STAMM (PRJ_ID,LOCID,ANAME,RECID) VALUES (%1,1)"_s.arg(Row));
    // Layer rows read PRJ_ID, LOCID, RECID, LAYERID, LAYERCNTR, DEPTHTO.
    for (const QString &Row : {u"'ALT',3,1,1,0,4"_s, u"'ALT',3,2,2,0,9"_s, u"'ALT',3,3,2,1,NULL"_s, u"'ALT',3,4,3,0,20"_s,
                               u"'NEU',3,1,1,0,2.5"_s, u"'NEU',3,2,1,1,NULL"_s, u"NULL,3,1,1,0,6"_s, u"'',3,2,2,0,7.5"_s,
                               u"'ALT',1,1,1,0,1"_s, u"'NEU',1,1,1,0,3"_s, u"'NEU',1,2,2,0,5"_s, u"'',2,1,1,0,8"_s})
        Fixture.append(u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO) VALUES (%1)"_s.arg(Row));
    for (const QString &Row : {u"'ALT',3,1"_s, u"'ALT',3,2"_s, u"'ALT',3,3"_s, u"'NEU',3,1"_s, u"NULL,3,1"_s, u"'',3,2"_s,
                               u"'NEU',1,1"_s})
        Fixture.append(u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID) VALUES (%1)"_s.arg(Row));
    for (const QString &Row : {u"'ALT',3,1"_s, u"'ALT',3,2"_s, u"'ALT',3,3"_s, u"'ALT',3,4"_s, u"'NEU',3,1"_s,
                               u"'NEU',3,2"_s, u"'',3,1"_s, u"'',2,1"_s})
        Fixture.append(u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID) VALUES (%1)"_s.arg(Row));
    // These rows make the other-tables check differ by key: NEU 3 has rows in S3ARCHIV and
    // S3PROFIL, keyless 3 only in S3ARCHIV, because the empty-key S3PROFIL row has LOCID 2.
    for (const QString &Row : {u"'ALT',3,1"_s, u"'NEU',3,1"_s, u"NULL,3,1"_s})
        Fixture.append(u"INSERT INTO S3ARCHIV (PRJ_ID,LOCID,RECID) VALUES (%1)"_s.arg(Row));
    for (const QString &Row : {u"'NEU',3,1"_s, u"'',2,1"_s})
        Fixture.append(u"INSERT INTO S3PROFIL (PRJ_ID,LOCID,RECID) VALUES (%1)"_s.arg(Row));
    QVERIFY(FDM->ConnectToDatabase(NewDatabase(Fixture)));
    QCOMPARE(FDM->BoreholeTablenames(), AllTables);

    // LOCID 4 is excepted too, because that is where a duplicate lands.
    const QList<QPair<QString, int>> Touched{{prjId, 3}, {prjId, 4}};
    // The rows of all other boreholes are taken before the operation, to be compared after it.
    const QStringList Others = RowsExcept(Touched);
    QCOMPARE(FDM->OtherTablesOfBorehole(3, prjId),
             prjId.isEmpty() ? QStringList({u"S3ARCHIV"_s}) : QStringList({u"S3ARCHIV"_s, u"S3PROFIL"_s}));

    int Result = 0;
    if (operation == u"AddLayer")
        Result = FDM->AddLayer(3, prjId);
    else if (operation == u"AddSublayer")
        Result = FDM->AddSublayer(3, recId, prjId);
    else if (operation == u"AddWaterlevel")
        Result = FDM->AddWaterlevel(3, prjId);
    else if (operation == u"AddSample")
        Result = FDM->AddSample(3, prjId);
    else if (operation == u"DeleteLayer")
        Result = FDM->DeleteLayer(3, prjId, recId);
    else if (operation == u"DeleteWaterlevel")
        Result = FDM->DeleteWaterlevel(3, prjId, recId);
    else if (operation == u"DeleteSample")
        Result = FDM->DeleteSample(3, prjId, recId);
    else if (operation == u"DeleteBorehole")
        Result = FDM->DeleteBorehole(3, prjId, true);
    else if (operation == u"DuplicateBorehole")
        Result = FDM->DuplicateBorehole(3, prjId);
    QCOMPARE(Result, expected);

    // Every other borehole's rows, of every table, exactly as they were.
    QCOMPARE(RowsExcept(Touched), Others);
    // A borehole delete has no single table to inspect: every table must hold none of its rows.
    if (operation == u"DeleteBorehole") {
        for (const QString &Table : AllTables)
            QCOMPARE(Count(*FDM, Table, BoreholeKeyCondition(prjId, 3)), 0);
        QCOMPARE(FDM->OtherTablesOfBorehole(3, prjId), QStringList());
        return;
    }
    QString Columns = u"RECID, PRJ_ID"_s;
    int LocID = 3;
    if (table == u"S3SCHDAT") {
        Columns = u"RECID, LAYERID, LAYERCNTR, DEPTHTO, PRJ_ID"_s;
    } else if (table == u"S3STAMM") {
        Columns = u"ANAME, PRJ_ID, RECID"_s;
        // A duplicate's rows are read at its new LOCID 4.
        LocID = 4;
    }
    QStringList Got = Rows(*FDM, u"SELECT %1 FROM %2 WHERE %3"_s.arg(Columns, table, BoreholeKeyCondition(prjId, LocID)));
    // Sorted as text, the order in which the expected lists are written.
    Got.sort();
    QCOMPARE(Got, after);
}

void TestDMBorehole::newLocIDAboveEveryTable_data()
{
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<int>("expected");
    // Rows an older program left behind, without master row.
    QTest::newRow("rows only in S3ARCHIV")
        << QStringList{u"INSERT INTO S3ARCHIV (PRJ_ID,LOCID,RECID) VALUES ('ALT',40,1)"_s} << 41;
    QTest::newRow("rows only in S3PROFIL, without project key")
        << QStringList{u"INSERT INTO S3PROFIL (LOCID,RECID) VALUES (12,1)"_s} << 13;
    QTest::newRow("rows in GEODIN_LOC_S3PROFIL")
        << QStringList{u"ALTER TABLE S3PROFIL RENAME TO GEODIN_LOC_S3PROFIL"_s,
                       u"INSERT INTO GEODIN_LOC_S3PROFIL (PRJ_ID,LOCID,RECID) VALUES ('ALT',25,1)"_s}
        << 26;
    QTest::newRow("layers without master row")
        << QStringList{u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID) VALUES ('ALT',9,1)"_s} << 10;
    // S3ARCHIV's LOCID 1 is below the master's 2, so the new LOCID is 3.
    QTest::newRow("the master table holds the largest")
        << QStringList{u"INSERT INTO S3ARCHIV (PRJ_ID,LOCID,RECID) VALUES ('ALT',1,1)"_s} << 3;
}

void TestDMBorehole::newLocIDAboveEveryTable()
{
    QFETCH(QStringList, statements);
    QFETCH(int, expected);
    QVERIFY(FDM->ConnectToDatabase(
        NewDatabase(QStringList{u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',2,1,'B2')"_s} + statements)));
    // One above the largest LOCID in any table, whether or not that LOCID has a master row: e.g.
    // 40 in S3ARCHIV gives 41.
    QCOMPARE(FDM->AddBorehole(), expected);
    // The copy comes right after, one higher again.
    QCOMPARE(FDM->DuplicateBorehole(2, u"ZAVGEN"_s), expected + 1);
    // The new LOCID holds no rows in the other tables.
    QCOMPARE(FDM->OtherTablesOfBorehole(expected, u"ZAVGEN"_s), QStringList());
}

void TestDMBorehole::deleteAndAddAgainInheritsNothing()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    const QString Key = u"ZAVGEN"_s;
    QCOMPARE(FDM->AddBorehole(), 1);
    QCOMPARE(FDM->AddBorehole(), 2);
    FDM->AddLayer(2, Key);
    FDM->AddSublayer(2, 1, Key);
    FDM->AddWaterlevel(2, Key);
    FDM->AddSample(2, Key);
    ExecOn(FDM->Filename(), {u"INSERT INTO S3ARCHIV (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',2,1)"_s,
                             u"INSERT INTO S3SCHTIT (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',2,1)"_s});
    QVERIFY(FDM->DeleteBorehole(2, Key, true));

    // Nothing of the old borehole 2 is left, so its LOCID may come again, empty.
    QCOMPARE(FDM->AddBorehole(), 2);
    // After the full delete, only the new master row carries LOCID 2.
    for (const QString &Table : AllTables)
        QCOMPARE(Count(*FDM, Table, u"LOCID=2"_s), Table == u"S3STAMM" ? 1 : 0);
    QCOMPARE(FDM->OtherTablesOfBorehole(2, Key), QStringList());
    // Child numbering restarts at 1 for the reused LOCID.
    QCOMPARE(FDM->AddLayer(2, Key), 1);
    QCOMPARE(FDM->AddWaterlevel(2, Key), 1);

    // Deleted without its child rows, the LOCID stays taken by them.
    QVERIFY(FDM->DeleteBorehole(2, Key, false));
    // The layer and water level left at LOCID 2 keep the maximum at 2, so the next borehole is 3
    // and the copy 4.
    QCOMPARE(FDM->AddBorehole(), 3);
    QCOMPARE(FDM->DuplicateBorehole(1, Key), 4);
}

void TestDMBorehole::identifierAbove32767Refused()
{
    // LOCID 32767 and RECID 32767 make both next numbers 32768, which the LOCID and RECID columns
    // refuse (the server reports a smallint range error).
    QVERIFY(FDM->ConnectToDatabase(NewDatabase({u"INSERT INTO S3STAMM (LOCID,RECID) VALUES (32767,1)"_s,
                                                 u"INSERT INTO S3STAMM (LOCID,RECID) VALUES (1,1)"_s,
                                                 u"INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID) VALUES (1,32767,1)"_s})));
    try {
        FDM->AddBorehole();
        QFAIL("LOCID 32768 does not fit its column");
    } catch (const EDatabaseError &E) {
        // A server names the type rather than the column.
        QVERIFY2(E.Message().contains(OnServer() ? u"smallint out of range"_s : u"LOCID"_s), qPrintable(E.Message()));
        QVERIFY(E.Statement().contains(u"32768"_s));
    }
    try {
        FDM->AddLayer(1, QString());
        QFAIL("RECID 32768 does not fit its column");
    } catch (const EDatabaseError &E) {
        QVERIFY2(E.Statement().contains(u"32768"_s), qPrintable(E.Statement()));
    }
    // A copy of borehole 32767 would also need LOCID 32768.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDM->DuplicateBorehole(32767, QString()));
    // None of the three refusals leaves a transaction open or adds a row.
    QVERIFY(!FDM->ConnBorehole.InTransaction());
    QCOMPARE(Count(*FDM, u"S3STAMM"_s), 2);
    QCOMPARE(Count(*FDM, u"S3SCHDAT"_s), 1);
}

void TestDMBorehole::overlongTextRefused()
{
    QVERIFY(FDM->ConnectToDatabase(NewDatabase()));
    FDM->AddBorehole();
    QVERIFY(FDM->OpenTblBorehole());
    FDM->QyStamm.Edit();
    // ANAME takes at most 254 characters: 255 are refused as soon as they are set, 254 are
    // accepted.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDM->QyStamm.SetFieldValue(u"ANAME"_s, QString(255, u'x')));
    FDM->QyStamm.SetFieldValue(u"ANAME"_s, QString(254, u'x'));
    FDM->QyStamm.Post();
    // A copy's name longer than ANAME holds is refused, naming the column.
    try {
        // The copy prefix plus 254 characters no longer fits ANAME, so the copy is refused with
        // the column named.
        FDM->DuplicateBorehole(1, u"ZAVGEN"_s);
        QFAIL("the copy's name does not fit ANAME");
    } catch (const EDatabaseError &E) {
        QCOMPARE(E.Kind(), EDatabaseError::ekValueRefused);
        QCOMPARE(E.Column(), u"ANAME"_s);
    }
    QVERIFY(!FDM->ConnBorehole.InTransaction());
    QCOMPARE(Count(*FDM, u"S3STAMM"_s), 1);
}

void TestDMBorehole::allocationWaitsForOtherWriter()
{
    // Another program inserts borehole 1 and commits a little later. Our AddBorehole starts
    // meanwhile: it must wait for the write lock before looking up the maximum, or it would
    // read 0 and write a second LOCID 1.
    const QString Path = NewDatabase();
    QVERIFY(FDM->ConnectToDatabase(Path));
    std::promise<void> Locked;
    std::thread Other([&] {
        TZavConnection Conn;
        Conn.SetConnectionString(ConnectionStringFor(Path));
        Conn.Open();
        TZavTransaction T(Conn);
        // A server has no file lock: every writer takes the allocation lock as Zavrex does.
        Conn.SerializeOn(u"S3STAMM"_s, 0);
        Conn.ExecRaw(u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID) VALUES (1,1,'ZAVGEN')"_s);
        // Signals only after the insert, so AddBorehole starts while the other transaction holds
        // the lock and an uncommitted LOCID 1.
        Locked.set_value();
        // Keeps the lock for 300 ms, long enough that AddBorehole has to wait for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        T.Commit();
    });
    Locked.get_future().wait();
    int LocID = 0;
    int LayerRecID = 0;
    // Errors are swallowed so that the thread is always joined; a failed add leaves zeros, which
    // the comparisons below then report.
    try {
        LocID = FDM->AddBorehole();
        LayerRecID = FDM->AddLayer(LocID, u"ZAVGEN"_s);
    } catch (const EDatabaseError &) {
    }
    Other.join();
    // 2 shows the maximum was read after the other writer's commit.
    QCOMPARE(LocID, 2);
    QCOMPARE(LayerRecID, 1);
    QCOMPARE(Rows(*FDM, u"SELECT LOCID FROM S3STAMM ORDER BY LOCID"_s), QStringList({u"1"_s, u"2"_s}));
}

void TestDMBorehole::staleRowIsNotOverwritten()
{
    // Another program deletes borehole 2 and adds borehole 3, which SQLite stores under the
    // freed rowid (a server under a new row address). Posting our edit of the borehole 2 we
    // still show must not rename 3.
    const QString Path = NewDatabase();
    QVERIFY(FDM->ConnectToDatabase(Path));
    FDM->AddBorehole();
    FDM->AddBorehole();
    QVERIFY(FDM->OpenTblBorehole());
    // The last row is borehole 2, the one this module keeps showing while another module changes
    // the catalogue.
    FDM->QyStamm.Last();
    QCOMPARE(FDM->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), 2);
    {
        TDMBorehole Other;
        QVERIFY(Other.ConnectToDatabase(Path));
        QVERIFY(Other.DeleteBorehole(2, u"ZAVGEN"_s, true));
        QCOMPARE(Other.AddBorehole(), 2); // the maximum is 1 again
        // Moves the re-added row to LOCID 3 and names it, so the row that took borehole 2's place
        // now carries another LOCID.
        Other.ConnBorehole.ExecRaw(u"UPDATE S3STAMM SET LOCID=3, ANAME='Fremd' WHERE LOCID=2"_s);
    }
    FDM->QyStamm.Edit();
    FDM->QyStamm.SetFieldValue(u"ANAME"_s, u"Meins"_s);
    // The post is refused instead of changing the row that now holds LOCID 3.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, FDM->QyStamm.Post());
    // Borehole 1 is untouched, and LOCID 3 keeps the other writer's name.
    QCOMPARE(Rows(*FDM, u"SELECT LOCID, ANAME FROM S3STAMM ORDER BY LOCID"_s),
             QStringList({u"1|<null>"_s, u"3|Fremd"_s}));
}

ZAVREX_ENGINE_TEST_MAIN(TestDMBorehole)
#include "tst_dmborehole.moc"
