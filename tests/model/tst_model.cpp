// The borehole model reading and writing its rows, on both engines of the table.

#include "DMBorehole.h"
#include "EngineTable.h"
#include "TableSnapshot.h"
#include "ZAVDictionaries.h"
#include "ZAV_Profil.h"
#include "ZAV_Layer.h"
#include "ZavDatabaseError.h"
#include "ZavFormat.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Missing level or depth; new water levels and samples read their levels as NaN and store them as
// NULL.
const double NaN = std::numeric_limits<double>::quiet_NaN();

// A fresh catalogue of the current engine, connected through its own data module.
class TFixture
{
public:
    // The catalogue file name holds an umlaut, so every test also opens a path with non-ASCII
    // characters.
    TFixture()
        : Catalogue(QStringLiteral("Bohrungen ä.accdb"))
    {
        // Only the connection can fail; tests that depend on it verify Ok first.
        Ok = DM.ConnectToDatabase(Catalogue.Address());
    }

    // Raw statements set up rows the model itself would not write, such as several project keys on
    // one borehole.
    void Exec(const QString &AStatement) { DM.ConnBorehole.ExecRaw(AStatement); }

    // A new borehole of project APrj_ID (empty: PRJ_ID NULL); its LOCID.
    int AddBorehole(const QString &APrj_ID)
    {
        const int Loc = DM.AddBorehole();
        // An empty key becomes NULL, any other key a quoted literal, so "O'B" is stored as
        // written.
        Exec(QStringLiteral("UPDATE S3STAMM SET PRJ_ID=%1 WHERE LOCID=%2")
                 .arg(APrj_ID.isEmpty() ? QStringLiteral("NULL") : SQLQuoted(APrj_ID), QString::number(Loc)));
        return Loc;
    }

    // The first row of a SELECT, column by column; NULL as an invalid QVariant.
    QVariantList Row(const QString &AStatement)
    {
        TZavQuery Q(DM.ConnBorehole);
        Q.SetSQL(AStatement);
        Q.Open();
        QVariantList Result;
        // No row gives an empty list, so value(0) then yields an invalid QVariant.
        if (Q.RecordCount() == 0)
            return Result;
        for (int I = 0; I < Q.FieldCount(); ++I)
            Result << (Q.Fields(I).IsNull() ? QVariant() : Q.Fields(I).Value());
        return Result;
    }

    int CountRows(const QString &AWhere, const QString &ATable = QStringLiteral("S3SCHDAT"))
    {
        // AWhere is inserted as given; without a result row the count reads as 0.
        return Row(QStringLiteral("select count(*) from %1 where %2").arg(ATable, AWhere)).value(0).toInt();
    }

    // A profile for the borehole LOCID, with the project key it has.
    std::unique_ptr<TZAV_Profil> Profile(int ALocID, const QString &APrj_ID)
    {
        auto P = std::make_unique<TZAV_Profil>();
        P->SetLocID(ALocID);
        P->SetPrj_ID(APrj_ID);
        return P;
    }

    bool ReadLayers(TZAV_Profil &P)
    {
        // Returns whether any layer was read: projectKeySelectsRows compares it with a non-empty
        // expectation.
        return P.ReadLayersFromDB(&DM.QyLayers, &DM.QySublayers, DM.S3SchichtTablename());
    }

    // Borehole 1 of projects NEU and ALT and without project key (its rows stored partly
    // with NULL, partly with empty PRJ_ID), each holding RECIDs 1 and 2 in every table; in
    // the layer table RECID 1 a layer and RECID 2 its sublayer. Borehole 2 without key has
    // rows of its own.
    void FillTwoProjects()
    {
        // Layer rows have counter 0 and a depth, sublayer rows counter 1 and no depth. Borehole 1
        // without key keeps RECID 1 under NULL and RECID 2 under '', so both forms of a missing
        // key are present.
        Exec(u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO,SART,PETRO) VALUES "
             u"('NEU',1,1,1,0,2,NULL,'mS'),('NEU',1,2,1,1,NULL,'B1','mS'),"
             u"('ALT',1,1,1,0,3,NULL,'fS'),('ALT',1,2,1,1,NULL,'B2','fS'),"
             u"(NULL,1,1,1,0,4,NULL,'gS'),('',1,2,1,1,NULL,'B3','gS'),"
             u"(NULL,2,1,1,0,9,NULL,'T'),('',2,2,1,1,NULL,'B9','T')"_s);
        Exec(u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID,GW) VALUES "
             u"('NEU',1,1,1.5),('NEU',1,2,1.75),('ALT',1,1,2.5),('ALT',1,2,2.75),"
             u"(NULL,1,1,3.5),('',1,2,3.75),(NULL,2,1,9.5),('',2,2,9.75)"_s);
        Exec(u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME) VALUES "
             u"('NEU',1,1,'NEU-1'),('NEU',1,2,'NEU-2'),('ALT',1,1,'ALT-1'),('ALT',1,2,'ALT-2'),"
             u"(NULL,1,1,'ohne-1'),('',1,2,'leer-2'),(NULL,2,1,'x-1'),('',2,2,'x-2')"_s);
    }

    // Declared before DM, so it is built first, as the constructor uses its address, and destroyed
    // after DM has gone.
    TTestCatalogue Catalogue;
    TDMBorehole DM;
    bool Ok = false;
};

// Depths as QString::number prints them: 2, 5.5, 12.
QStringList LayerDepths(const TZAV_Profil &P)
{
    QStringList Result;
    for (int I = 0; I < P.Count(); ++I)
        Result << QString::number(P.Layer(I)->DepthTo());
    return Result;
}

} // namespace

class TestModel : public QObject
{
    Q_OBJECT

private slots:
    // Each test function runs once per engine row.
    void initTestCase_data() { AddEngineRows(); }
    void init() { ENGINE_INIT(); }

    void statementsNameTheBorehole_data()
    {
        QTest::addColumn<QString>("prjId");
        QTest::addColumn<QString>("condition");
        // No key matches both NULL and empty text; a single quote in a key is doubled.
        QTest::newRow("no project key") << "" << "where ((PRJ_ID IS NULL) OR (PRJ_ID='')) AND (LOCID=7)";
        QTest::newRow("project key") << "ZAVGEN" << "where (PRJ_ID='ZAVGEN') AND (LOCID=7)";
        QTest::newRow("key with a single quote") << "O'B" << "where (PRJ_ID='O''B') AND (LOCID=7)";
    }

    void statementsNameTheBorehole()
    {
        QFETCH(QString, prjId);
        QFETCH(QString, condition);
        TFixture F;
        QVERIFY(F.Ok);
        auto P = F.Profile(7, prjId);
        // There are no rows for LOCID 7; the read still leaves its statement in the query, and
        // that statement is what is compared.
        F.ReadLayers(*P);
        QCOMPARE(F.DM.QyLayers.SQL(), "select * from S3SCHDAT\n" + condition + "\norder by PRJ_ID, RECID");
        // Water levels and samples share QyDynamic, so each statement is compared right after its
        // own read.
        P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename());
        QCOMPARE(F.DM.QyDynamic.SQL(), "select * from S3GRUNDW\n" + condition + "\norder by RECID");
        P->ReadSamplesFromDB(&F.DM.QyDynamic, F.DM.S3ProbenTablename());
        QCOMPARE(F.DM.QyDynamic.SQL(), "select * from S3PROBEN\n" + condition + "\norder by RECID");
    }

    void sublayerStatementNamesTheProject_data()
    {
        QTest::addColumn<QString>("prjId");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("key with a single quote") << "O'B" << "'O''B'";
        // A key is text, not a format: "%2" in it must not take the LOCID.
        QTest::newRow("key with a percent sign") << "A%2" << "'A%2'";
    }

    void sublayerStatementNamesTheProject()
    {
        QFETCH(QString, prjId);
        QFETCH(QString, quoted);
        TFixture F;
        // The key is stored exactly as the profile is given it, so the read must find the row
        // through the quoting.
        const int Loc = F.AddBorehole(prjId);
        const int Layer = F.DM.AddLayer(Loc, prjId);
        F.DM.AddSublayer(Loc, Layer, prjId);
        auto P = F.Profile(Loc, prjId);
        QVERIFY(F.ReadLayers(*P));
        QCOMPARE(F.DM.QyLayers.SQL(), "select * from S3SCHDAT\nwhere (PRJ_ID=" + quoted
                                          + QStringLiteral(") AND (LOCID=%1)\norder by PRJ_ID, RECID").arg(Loc));
        QCOMPARE(P->Count(), 1);
        QCOMPARE(P->Layer(0)->SubLayers()->Count(), 1);
    }

    void projectKeySelectsRows_data()
    {
        QTest::addColumn<QString>("prjId");
        QTest::addColumn<QStringList>("layers");    // depths
        QTest::addColumn<QStringList>("sublayers"); // kinds
        QTest::addColumn<QStringList>("levels");    // depths
        QTest::addColumn<QStringList>("samples");   // names
        QTest::newRow("project NEU") << "NEU" << QStringList{"2"} << QStringList{"B1"} << QStringList{"1.5", "1.75"}
                                     << QStringList{"NEU-1", "NEU-2"};
        QTest::newRow("project ALT") << "ALT" << QStringList{"3"} << QStringList{"B2"} << QStringList{"2.5", "2.75"}
                                     << QStringList{"ALT-1", "ALT-2"};
        // NULL and empty key are one borehole, without the other projects' rows.
        QTest::newRow("no project key") << "" << QStringList{"4"} << QStringList{"B3"} << QStringList{"3.5", "3.75"}
                                        << QStringList{"ohne-1", "leer-2"};
        // A project without rows: every read returns false and leaves its list empty.
        QTest::newRow("a project without rows") << "FREMD" << QStringList() << QStringList() << QStringList()
                                                << QStringList();
    }

    void projectKeySelectsRows()
    {
        QFETCH(QString, prjId);
        QFETCH(QStringList, layers);
        QFETCH(QStringList, sublayers);
        QFETCH(QStringList, levels);
        QFETCH(QStringList, samples);
        TFixture F;
        QVERIFY(F.Ok);
        F.FillTwoProjects();
        auto P = F.Profile(1, prjId);
        QCOMPARE(F.ReadLayers(*P), !layers.isEmpty());
        QCOMPARE(LayerDepths(*P), layers);
        QStringList Kinds;
        for (int I = 0; I < P->Count(); ++I) {
            // The sublayer lists hold TObject pointers; every item is a TZAV_SubLayer.
            for (TObject *Sub : *P->Layer(I)->SubLayers())
                Kinds << static_cast<TZAV_SubLayer *>(Sub)->SArt();
        }
        QCOMPARE(Kinds, sublayers);
        QCOMPARE(P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename()), !levels.isEmpty());
        QStringList Levels;
        for (TObject *W : *P->Waterlevels())
            Levels << QString::number(static_cast<TZAV_Groundwater *>(W)->Depth());
        QCOMPARE(Levels, levels);
        QCOMPARE(P->ReadSamplesFromDB(&F.DM.QyDynamic, F.DM.S3ProbenTablename()), !samples.isEmpty());
        QStringList Names;
        for (TObject *S : *P->Samples())
            Names << static_cast<TZAV_Sample *>(S)->Name();
        QCOMPARE(Names, samples);
    }

    void writeBackChangesOnlyItsRow_data()
    {
        QTest::addColumn<QString>("prjId");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("recId");
        QTest::addColumn<QString>("storedKey"); // the row's PRJ_ID as TableRows shows it
        // Per project, RECID 1 is the layer and RECID 2 its sublayer in S3SCHDAT, as
        // FillTwoProjects stores them.
        for (const char *Prj : {"NEU", "ALT"}) {
            const QString Key = u'\'' + QLatin1String(Prj) + u'\'';
            QTest::addRow("%s: layer", Prj) << Prj << "S3SCHDAT" << 1 << Key;
            QTest::addRow("%s: sublayer", Prj) << Prj << "S3SCHDAT" << 2 << Key;
            QTest::addRow("%s: water level", Prj) << Prj << "S3GRUNDW" << 1 << Key;
            QTest::addRow("%s: sample", Prj) << Prj << "S3PROBEN" << 2 << Key;
        }
        // Without a key, each table is written once through a NULL row and once through an '' row.
        QTest::newRow("no key: layer stored with NULL") << "" << "S3SCHDAT" << 1 << "NULL";
        QTest::newRow("no key: sublayer stored with ''") << "" << "S3SCHDAT" << 2 << "''";
        QTest::newRow("no key: water level stored with NULL") << "" << "S3GRUNDW" << 1 << "NULL";
        QTest::newRow("no key: water level stored with ''") << "" << "S3GRUNDW" << 2 << "''";
        QTest::newRow("no key: sample stored with NULL") << "" << "S3PROBEN" << 1 << "NULL";
        QTest::newRow("no key: sample stored with ''") << "" << "S3PROBEN" << 2 << "''";
    }

    void writeBackChangesOnlyItsRow()
    {
        // Every LOCID/RECID pair of borehole 1 is stored three times, once per project and
        // once without key: a write changes its own row and no other.
        QFETCH(QString, prjId);
        QFETCH(QString, table);
        QFETCH(int, recId);
        QFETCH(QString, storedKey);
        TFixture F;
        QVERIFY(F.Ok);
        F.FillTwoProjects();
        const QStringList Tables{u"S3SCHDAT"_s, u"S3GRUNDW"_s, u"S3PROBEN"_s};
        // Snapshot of all three tables before, so changes anywhere, also in the other tables, show
        // up.
        const QStringList Before = TablesRows(F.DM.ConnBorehole, Tables);
        auto P = F.Profile(1, prjId);
        F.ReadLayers(*P);
        P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename());
        P->ReadSamplesFromDB(&F.DM.QyDynamic, F.DM.S3ProbenTablename());

        QString Column;
        // N makes each write differ from the last, so the second write changes the row again.
        std::function<bool(int)> EditAndWrite;
        if (table == u"S3SCHDAT") {
            TAbstractZAV_Layer *Found = nullptr;
            for (int I = 0; I < P->Count(); ++I) {
                if (P->Layer(I)->RecID() == recId)
                    Found = P->Layer(I);
                for (TObject *Sub : *P->Layer(I)->SubLayers()) {
                    if (static_cast<TZAV_SubLayer *>(Sub)->RecID() == recId)
                        Found = static_cast<TZAV_SubLayer *>(Sub);
                }
            }
            QVERIFY(Found);
            // A found sublayer is edited in SART; a layer is edited in PETRO.
            auto *Sub = dynamic_cast<TZAV_SubLayer *>(Found);
            Column = Sub ? u"SART"_s : u"PETRO"_s;
            EditAndWrite = [&, Found, Sub](int N) {
                if (Sub)
                    Sub->SetSArt(u"C%1"_s.arg(N));
                else
                    Found->SetPetro(u"U%1"_s.arg(N));
                // LOCID 1 is the borehole of FillTwoProjects; all three kinds write through
                // QyLayers whatever the table.
                return Found->UpdateDB(1, &F.DM.QyLayers, table);
            };
        } else if (table == u"S3GRUNDW") {
            TZAV_Groundwater *W = nullptr;
            for (TObject *O : *P->Waterlevels()) {
                if (static_cast<TZAV_Groundwater *>(O)->RecID() == recId)
                    W = static_cast<TZAV_Groundwater *>(O);
            }
            QVERIFY(W);
            Column = u"GW"_s;
            EditAndWrite = [&, W](int N) {
                // The added .25 keeps the new depth apart from each stored value (1.5, 1.75 and so
                // on).
                W->SetDepth(N + 0.25);
                return W->UpdateDB(1, &F.DM.QyLayers, table);
            };
        } else {
            TZAV_Sample *S = nullptr;
            for (TObject *O : *P->Samples()) {
                if (static_cast<TZAV_Sample *>(O)->RecID() == recId)
                    S = static_cast<TZAV_Sample *>(O);
            }
            QVERIFY(S);
            Column = u"INVNAME"_s;
            EditAndWrite = [&, S](int N) {
                // A non-ASCII name also checks how the text is stored.
                S->SetName(u"Ä-%1"_s.arg(N));
                return S->UpdateDB(1, &F.DM.QyLayers, table);
            };
        }
        // Twice: the second write checks against the values the first one read back.
        QVERIFY(EditAndWrite(1));
        QVERIFY(EditAndWrite(2));

        const QStringList After = TablesRows(F.DM.ConnBorehole, Tables);
        // Counted per occurrence, so one changed row shows as exactly one gone and one added.
        const QStringList Gone = RowsMissingFrom(Before, After);
        const QStringList Added = RowsMissingFrom(After, Before);
        // Example: S3GRUNDW, key 'NEU', RECID 1 gives "S3GRUNDW|'NEU'|'1'|'1'"; TableRows quotes
        // every non-NULL value, LOCID included.
        const QString Key = QStringLiteral("%1|%2|'1'|'%3'").arg(table, storedKey).arg(recId);
        QCOMPARE(Gone.size(), 1);
        QCOMPARE(Added.size(), 1);
        QCOMPARE(RowKey(Gone[0]), Key);
        QCOMPARE(RowKey(Added[0]), Key);
        // Within the row, the edited column alone.
        const QStringList Old = Gone[0].split(u'|');
        const QStringList New = Added[0].split(u'|');
        QCOMPARE(New.size(), Old.size());
        QStringList Differing;
        // Parts 0 to 3 are table and key; each later part is "COLUMN=value", and its name is taken
        // for the list.
        for (qsizetype I = 4; I < Old.size(); ++I) {
            if (Old[I] != New[I])
                Differing << New[I].section(u'=', 0, 0);
        }
        QCOMPARE(Differing, QStringList{Column});
    }

    void unreadRecordOfASharedPairIsRefused()
    {
        // A record never read knows no project: where its LOCID/RECID pair is stored more
        // than once, its write would change them all, and is undone.
        TFixture F;
        QVERIFY(F.Ok);
        F.FillTwoProjects();
        const QStringList Tables{u"S3SCHDAT"_s, u"S3GRUNDW"_s, u"S3PROBEN"_s};
        const QStringList Before = TablesRows(F.DM.ConnBorehole, Tables);
        // Turns the outcome into text: "written", the message of an ekOther refusal, or the
        // message marked with another kind, so a mismatch shows in the QCOMPARE.
        auto Refusal = [](const std::function<bool()> &AWrite) -> QString {
            try {
                AWrite();
                return u"written"_s;
            } catch (const EDatabaseError &E) {
                return E.Kind() == EDatabaseError::ekOther ? E.Message() : u"another kind: "_s + E.Message();
            }
        };
        // Built in memory and never read, so it has no project key; LOCID 1 with RECID 1 is stored
        // three times.
        TZAV_Layer Layer(2);
        Layer.SetRecID(1);
        Layer.SetPetro(u"Z"_s);
        QCOMPARE(Refusal([&] { return Layer.UpdateDB(1, &F.DM.QyLayers, F.DM.S3SchichtTablename()); }),
                 u"Die Schicht (LOCID 1, RECID 1) ist im Katalog doppelt gespeichert und wird deshalb nicht "
                 u"geschrieben."_s);
        TZAV_SubLayer Sub;
        Sub.SetRecID(2);
        Sub.SetSArt(u"Z"_s);
        QCOMPARE(Refusal([&] { return Sub.UpdateDB(1, &F.DM.QyLayers, F.DM.S3SchichtTablename()); }),
                 u"Die Unterschicht (LOCID 1, RECID 2) ist im Katalog doppelt gespeichert und wird deshalb nicht "
                 u"geschrieben."_s);
        TZAV_Groundwater Level;
        Level.SetRecID(2);
        Level.SetDepth(8);
        QCOMPARE(Refusal([&] { return Level.UpdateDB(1, &F.DM.QyLayers, F.DM.S3GrundWTablename()); }),
                 u"Der Wasserstand (LOCID 1, RECID 2) ist im Katalog doppelt gespeichert und wird deshalb nicht "
                 u"geschrieben."_s);
        TZAV_Sample Sample;
        Sample.SetRecID(1);
        Sample.SetName(u"Z"_s);
        QCOMPARE(Refusal([&] { return Sample.UpdateDB(1, &F.DM.QyLayers, F.DM.S3ProbenTablename()); }),
                 u"Die Probe (LOCID 1, RECID 1) ist im Katalog doppelt gespeichert und wird deshalb nicht "
                 u"geschrieben."_s);
        // Every refusal left all three tables as they were.
        QCOMPARE(TablesRows(F.DM.ConnBorehole, Tables), Before);
        // The edits stay, to be written once the catalogue is repaired.
        QVERIFY(Layer.Edited() && Sub.Edited() && Level.Edited() && Sample.Edited());
    }

    // Expected read: layers sorted by depth are RECID 2 (2), 1 (5.5), 3 (9) and 8 (12). RECID 1
    // gets sublayers 5 and 4 by counter; rows 6 and 7, with counter 0 or NULL and no depth, are
    // neither. RECID 8 has LAYERID 3, so it is a sublayer of RECID 3 and of itself.
    void layersAndSublayersFromRows()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        // Layers inserted out of depth order.
        F.Exec(QStringLiteral("INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO,DEPTHFROM,PETRO) VALUES "
                              "(%1,1,1,0,5.5,2,'G'),(%1,2,2,0,2,NULL,'S'),(%1,3,3,0,9,5.5,'T')")
                   .arg(Loc));
        // Sublayers of layer 1, out of counter order; rows with counter 0 or NULL and no depth.
        F.Exec(QStringLiteral("INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,SART,PETRO) VALUES "
                              "(%1,4,1,2,'B3','X'),(%1,5,1,1,'ad','S'),(%1,6,1,0,'x',''),(%1,7,1,NULL,'y','')")
                   .arg(Loc));
        // A row with a depth and a counter: a layer and a sublayer of each layer of its LAYERID.
        F.Exec(QStringLiteral("INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO,SART) VALUES "
                              "(%1,8,3,1,12,'aug')")
                   .arg(Loc));

        auto P = F.Profile(Loc, QString());
        QVERIFY(F.ReadLayers(*P));
        QCOMPARE(LayerDepths(*P), QStringList({"2", "5.5", "9", "12"}));
        QCOMPARE(P->Layer(0)->DepthFrom(), 0.0); // NULL reads as 0
        QCOMPARE(P->Layer(1)->DepthFrom(), 2.0);
        QCOMPARE(P->Layer(0)->SubLayers()->Count(), 0);
        TZAV_Layer *First = P->Layer(1);
        QCOMPARE(First->SubLayers()->Count(), 2);
        QCOMPARE(First->SubLayer(0)->RecID(), 5);
        QCOMPARE(First->SubLayer(0)->SArt(), QStringLiteral("ad"));
        QCOMPARE(First->SubLayer(1)->RecID(), 4);
        QCOMPARE(P->Layer(2)->SubLayers()->Count(), 1);
        QCOMPARE(P->Layer(2)->SubLayer(0)->RecID(), 8);
        QCOMPARE(P->Layer(3)->SubLayers()->Count(), 1); // its own row
    }

    void boreholeWithoutLayersEmptiesTheProfile()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        F.DM.AddLayer(Loc, QString());
        auto P = F.Profile(Loc, QString());
        QVERIFY(F.ReadLayers(*P));
        QCOMPARE(P->Count(), 1);
        // After the only layer row is deleted, the read returns false and empties the profile
        // instead of keeping the old layer.
        F.DM.DeleteLayer(Loc, QString(), P->Layer(0)->RecID());
        QVERIFY(!F.ReadLayers(*P));
        QCOMPARE(P->Count(), 0);
    }

    // Each read replaces only its own list: the same layer and level objects survive a sample
    // read, and an empty result empties its list only.
    void readingOneKindLeavesTheOthers()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        F.DM.AddLayer(Loc, QString());
        F.DM.AddWaterlevel(Loc, QString());
        F.DM.AddSample(Loc, QString());
        F.DM.AddSample(Loc, QString());
        auto P = F.Profile(Loc, QString());
        F.ReadLayers(*P);
        P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename());
        P->ReadSamplesFromDB(&F.DM.QyDynamic, F.DM.S3ProbenTablename());
        TObject *Layer = P->Layer(0);
        TObject *Level = P->Waterlevel(0);

        F.Exec(QStringLiteral("DELETE FROM S3SCHDAT"));
        F.Exec(QStringLiteral("DELETE FROM S3GRUNDW"));
        QVERIFY(P->ReadSamplesFromDB(&F.DM.QyDynamic, F.DM.S3ProbenTablename()));
        QCOMPARE(P->Samples()->Count(), 2);
        QCOMPARE(P->Layer(0), Layer);
        QCOMPARE(P->Waterlevel(0), Level);

        QVERIFY(!P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename()));
        QCOMPARE(P->Waterlevels()->Count(), 0);
        QCOMPARE(P->Count(), 1);
        QCOMPARE(P->Samples()->Count(), 2);

        F.DM.AddWaterlevel(Loc, QString());
        QVERIFY(P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename()));
        QVERIFY(!F.ReadLayers(*P));
        QCOMPARE(P->Count(), 0);
        QCOMPARE(P->Waterlevels()->Count(), 1);
        QCOMPARE(P->Samples()->Count(), 2);
    }

    void waterlevelsAndSamplesInRecIdOrder()
    {
        TFixture F;
        // Stored out of order without PRJ_ID; an empty key finds NULL rows, and they read back
        // sorted by RECID.
        F.Exec(QStringLiteral("INSERT INTO S3GRUNDW (LOCID,RECID,GW) VALUES (1,3,3),(1,1,1),(1,2,2)"));
        auto P = F.Profile(1, QString());
        P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename());
        QCOMPARE(P->Waterlevels()->Count(), 3);
        for (int I = 0; I < 3; ++I)
            QCOMPARE(P->Waterlevel(I)->RecID(), I + 1);
    }

    void masterRowReadsIntoTheProfile()
    {
        TFixture F;
        F.Exec(QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD,YCOORD,ZCOORDB,ZCOORDE,KSYS,HSYS,"
                              "SHORTNAME) VALUES ('P1',4,1,'Bohrung Süd',3456789.5,5678901.25,101.5,30,'GK3','NHN','BS')"));
        F.Exec(QStringLiteral("INSERT INTO S3STAMM (LOCID,RECID) VALUES (5,1)"));
        // The profile reads the current record of QyStamm; Next below moves on to the row without
        // values.
        QVERIFY(F.DM.OpenTblBorehole());
        TZAV_Profil P;
        P.ReadFromDB(&F.DM.QyStamm);
        QCOMPARE(P.Name(), QStringLiteral("Bohrung Süd"));
        QCOMPARE(P.X(), 3456789.5);
        QCOMPARE(P.Y(), 5678901.25);
        QCOMPARE(P.Z(), 101.5);
        QCOMPARE(P.MaxDepth(), 30.0);
        QVERIFY(P.HasZ() && P.HasMaxDepth());
        QCOMPARE(P.XYsys(), QStringLiteral("GK3"));
        QCOMPARE(P.Zsys(), QStringLiteral("NHN"));
        QCOMPARE(P.Prj_ID(), QStringLiteral("P1"));
        QCOMPARE(P.LocID(), 4);
        QCOMPARE(P.Shortname(), QStringLiteral("BS"));

        F.DM.QyStamm.Next();
        P.ReadFromDB(&F.DM.QyStamm);
        QCOMPARE(P.Name(), QString());
        QCOMPARE(P.X(), 0.0);
        QCOMPARE(P.Prj_ID(), QString());
        QCOMPARE(P.LocID(), 5);
        // A missing height or final depth is known as missing, never taken for 0.
        QVERIFY(!P.HasZ() && !P.HasMaxDepth());
        QCOMPARE(P.Z(), 0.0);

        // Without a dataset nothing changes: the LOCID of the last read stays.
        P.ReadFromDB(nullptr);
        QCOMPARE(P.LocID(), 5);
    }

    void layerRoundTrip()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QStringLiteral("ZAVGEN"));
        const int Rec = F.DM.AddLayer(Loc, QStringLiteral("ZAVGEN"));
        // A column the layer write does not set, to check that the write leaves it alone.
        F.Exec(QStringLiteral("UPDATE S3SCHDAT SET DEPTHFROM=1.25"));
        auto P = F.Profile(Loc, QStringLiteral("ZAVGEN"));
        F.ReadLayers(*P);
        TZAV_Layer *L = P->Layer(0);
        QCOMPARE(L->RecID(), Rec);
        // A new layer from AddLayer carries ERST here, and is overwritten with empty text below.
        QCOMPARE(L->IntGruppe(), QStringLiteral("ERST"));
        // 0 is stored as a depth, not as NULL.
        L->SetDepthTo(0); // 0 is a depth
        L->SetPetro(QStringLiteral("mS,fs2,g3"));
        L->SetFarbe(QStringLiteral("hbn"));
        L->SetGenese(QStringLiteral("fl"));
        L->SetStrat(QStringLiteral("qh?"));
        L->SetZusatz(QStringLiteral("b2,en"));
        L->SetErgBem(QStringLiteral("Bemerkung mit Umlauten äöüß"));
        L->SetBeschBg(QString());
        L->SetBeschBv(QStringLiteral("x"));
        L->SetGruppe(QStringLiteral("GU-GT"));
        L->SetKalkGeh(QStringLiteral("k2"));
        L->SetIntGruppe(QString());
        L->SetIntKlasse(QStringLiteral("Ä1"));
        QVERIFY(L->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3SchichtTablename()));

        auto Back = F.Profile(Loc, QStringLiteral("ZAVGEN"));
        F.ReadLayers(*Back);
        TZAV_Layer *B = Back->Layer(0);
        QCOMPARE(B->DepthTo(), 0.0);
        QCOMPARE(B->DepthFrom(), 1.25);
        QCOMPARE(B->Petro(), L->Petro());
        QCOMPARE(B->Farbe(), L->Farbe());
        QCOMPARE(B->Genese(), L->Genese());
        QCOMPARE(B->Strat(), L->Strat());
        QCOMPARE(B->Zusatz(), L->Zusatz());
        QCOMPARE(B->ErgBem(), L->ErgBem());
        QCOMPARE(B->BeschBv(), L->BeschBv());
        QCOMPARE(B->Gruppe(), L->Gruppe());
        QCOMPARE(B->KalkGeh(), L->KalkGeh());
        QCOMPARE(B->IntKlasse(), L->IntKlasse());
        // Emptied fields are stored as empty text, not NULL; DEPTHFROM and the rest stay.
        const QVariantList Row = F.Row(
            QStringLiteral("select BESCHBG, INTGRUPPE, DEPTHFROM, LAYERCNTR, INTV, PRJ_ID from S3SCHDAT where RECID=%1").arg(Rec));
        QCOMPARE(Row.value(0), QVariant(QString()));
        QVERIFY(!Row.value(0).isNull());
        QCOMPARE(Row.value(1), QVariant(QString()));
        QCOMPARE(Row.value(2).toDouble(), 1.25);
        // Counter 0 and the project key stay, so the row still reads as a layer of ZAVGEN.
        QCOMPARE(Row.value(3).toInt(), 0);
        QCOMPARE(Row.value(5).toString(), QStringLiteral("ZAVGEN"));
    }

    // A sublayer row keeps DEPTHTO NULL; with a depth it would also read as a layer, as
    // layersAndSublayersFromRows shows for RECID 8.
    void sublayerRoundTripKeepsDepthNull()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        const int LayerRec = F.DM.AddLayer(Loc, QString());
        const int SubRec = F.DM.AddSublayer(Loc, LayerRec, QString());
        auto P = F.Profile(Loc, QString());
        F.ReadLayers(*P);
        TZAV_SubLayer *S = P->Layer(0)->SubLayer(0);
        QCOMPARE(S->RecID(), SubRec);
        S->SetSArt(QStringLiteral("B3"));
        S->SetPetro(QStringLiteral("X"));
        QVERIFY(S->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3SchichtTablename()));
        const QVariantList Row = F.Row(QStringLiteral("select SART, PETRO, DEPTHTO, LAYERCNTR from S3SCHDAT where RECID=%1").arg(SubRec));
        QCOMPARE(Row.value(0).toString(), QStringLiteral("B3"));
        QCOMPARE(Row.value(1).toString(), QStringLiteral("X"));
        QVERIFY(Row.value(2).isNull());
        QCOMPARE(Row.value(3).toInt(), 1);
        // The row reads back as a sublayer again, not as a layer.
        F.ReadLayers(*P);
        QCOMPARE(P->Count(), 1);
        QCOMPARE(P->Layer(0)->SubLayer(0)->SArt(), QStringLiteral("B3"));
    }

    void updateOfAMissingRowChangesNothing()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        F.DM.AddLayer(Loc, QString());
        TZAV_Layer Layer(3);
        Layer.SetRecID(99);
        Layer.SetPetro(QStringLiteral("G"));
        // A RECID with no row makes UpdateDB return false, and so does a null query.
        QVERIFY(!Layer.UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3SchichtTablename()));
        QVERIFY(!Layer.UpdateDB(Loc, nullptr, F.DM.S3SchichtTablename()));
        TZAV_SubLayer Sub;
        Sub.SetRecID(1);
        Sub.SetSArt(QStringLiteral("B3"));
        // An existing RECID under another LOCID also finds no row.
        QVERIFY(!Sub.UpdateDB(Loc + 1, &F.DM.QyLayers, F.DM.S3SchichtTablename()));
        TZAV_Groundwater Level;
        Level.SetRecID(5);
        Level.SetDepth(1.5);
        QVERIFY(!Level.UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3GrundWTablename()));
        QVERIFY(!Level.UpdateDB(Loc, nullptr, F.DM.S3GrundWTablename()));
        TZAV_Sample Sample;
        Sample.SetName(QStringLiteral("P1"));
        // A sample whose RECID was never set finds no row either.
        QVERIFY(!Sample.UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3ProbenTablename()));
        QCOMPARE(F.CountRows(QStringLiteral("PETRO='G'")), 0);
        // Nothing was written: only the one layer row exists, with its PETRO unchanged.
        QCOMPARE(F.CountRows(QStringLiteral("1=1")), 1);
    }

    void newWaterlevelAndSampleAreAllMissing()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QStringLiteral("ZAVGEN"));
        F.DM.AddWaterlevel(Loc, QStringLiteral("ZAVGEN"));
        F.DM.AddSample(Loc, QStringLiteral("ZAVGEN"));
        auto P = F.Profile(Loc, QStringLiteral("ZAVGEN"));
        P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename());
        P->ReadSamplesFromDB(&F.DM.QyDynamic, F.DM.S3ProbenTablename());
        TZAV_Groundwater *W = P->Waterlevel(0);
        TZAV_Sample *S = P->Sample(0);
        for (double V : {W->Depth(), W->GWF(), W->GWS(), W->GWV(), W->GWR(), S->TopDepth(), S->BottomDepth()})
            QVERIFY(std::isnan(V));
        // Date 0 and time difference -1 mean missing and are written as NULL, like the NaN levels.
        QCOMPARE(W->DateMeasured(), 0.0);
        QCOMPARE(W->DeltaTime(), -1);
        QCOMPARE(S->Name(), QString());

        QVERIFY(W->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3GrundWTablename()));
        QVERIFY(S->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3ProbenTablename()));
        // A fresh catalogue holds only this one level and one sample, so a select without where
        // reads them.
        const QVariantList WRow = F.Row(QStringLiteral("select GW,GWF,GWS,GWV,GWR,GWDATUM,GWZEIT from S3GRUNDW"));
        QCOMPARE(WRow.size(), 7);
        for (const QVariant &V : WRow)
            QVERIFY(V.isNull());
        const QVariantList SRow = F.Row(QStringLiteral("select INVZBEG,INVZEND,INVNAME from S3PROBEN"));
        QCOMPARE(SRow.size(), 3);
        for (const QVariant &V : SRow)
            QVERIFY(V.isNull());
    }

    void waterlevelValuesAndNulls_data()
    {
        QTest::addColumn<double>("depth");
        QTest::addColumn<double>("gwr");
        QTest::addColumn<double>("date");
        QTest::addColumn<int>("deltaTime");
        QTest::addColumn<QVariantList>("stored"); // GW, GWF, GWS, GWV, GWR, GWDATUM, GWZEIT
        const QVariant Null;
        QTest::newRow("depth present, the other levels missing")
            << 3.456 << NaN << 46000.5 << 12 << QVariantList{3.456, Null, Null, Null, Null, 46000.5, 12};
        // Only 0 as a date counts as missing; a 0 level or time difference is stored.
        QTest::newRow("depth 0 is a value") << 0.0 << 0.0 << 0.0 << 0 << QVariantList{0.0, Null, Null, Null, 0.0, Null, 0};
        // A negative date is kept; only -1 marks a time difference as missing, so -7 is stored.
        QTest::newRow("a date before 1900 is a date, a time difference of -1 is missing")
            << NaN << 2.5 << -3.25 << -1 << QVariantList{Null, Null, Null, Null, 2.5, -3.25, Null};
        QTest::newRow("a date of 0 is missing, a negative time difference a value")
            << 1.0 << NaN << 0.0 << -7 << QVariantList{1.0, Null, Null, Null, Null, Null, -7};
    }

    void waterlevelValuesAndNulls()
    {
        QFETCH(double, depth);
        QFETCH(double, gwr);
        QFETCH(double, date);
        QFETCH(int, deltaTime);
        QFETCH(QVariantList, stored);
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        TZAV_Groundwater W;
        // The RECID comes from a real row, so the update has a row to change.
        W.SetRecID(F.DM.AddWaterlevel(Loc, QString()));
        W.SetDepth(depth);
        W.SetGWF(NaN);
        W.SetGWS(NaN);
        W.SetGWV(NaN);
        W.SetGWR(gwr);
        W.SetDateMeasured(date);
        W.SetDeltaTime(deltaTime);
        QVERIFY(W.UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3GrundWTablename()));
        const QVariantList Row = F.Row(QStringLiteral("select GW,GWF,GWS,GWV,GWR,GWDATUM,GWZEIT from S3GRUNDW"));
        QCOMPARE(Row.size(), stored.size());
        for (int I = 0; I < Row.size(); ++I) {
            // NULL-ness first, then the value, since a NULL and a 0 would both convert to 0.0.
            QCOMPARE(Row[I].isNull(), stored[I].isNull());
            if (!stored[I].isNull())
                QCOMPARE(Row[I].toDouble(), stored[I].toDouble());
        }

        // Written back unchanged, every value stays as it is, a stored 0 included.
        auto P = F.Profile(Loc, QString());
        P->ReadWaterlevelsFromDB(&F.DM.QyDynamic, F.DM.S3GrundWTablename());
        // A read-and-write round trip must keep every value, a stored 0 included, and NULL as
        // NULL.
        QVERIFY(P->Waterlevel(0)->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3GrundWTablename()));
        QCOMPARE(F.Row(QStringLiteral("select GW,GWF,GWS,GWV,GWR,GWDATUM,GWZEIT from S3GRUNDW")), Row);
    }

    void sampleRoundTrip()
    {
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        TZAV_Sample S;
        S.SetRecID(F.DM.AddSample(Loc, QString()));
        S.SetName(QStringLiteral("P-ä1"));
        S.SetTopDepth(0);
        S.SetBottomDepth(1.75);
        QVERIFY(S.UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3ProbenTablename()));
        auto P = F.Profile(Loc, QString());
        P->ReadSamplesFromDB(&F.DM.QyDynamic, F.DM.S3ProbenTablename());
        QCOMPARE(P->Sample(0)->Name(), QStringLiteral("P-ä1"));
        // A top of 0 reads back as 0, not as missing.
        QCOMPARE(P->Sample(0)->TopDepth(), 0.0);
        QCOMPARE(P->Sample(0)->BottomDepth(), 1.75);

        // An empty name is stored as NULL; a name longer than its column is refused.
        P->Sample(0)->SetName(QString());
        QVERIFY(P->Sample(0)->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3ProbenTablename()));
        // An empty name is stored as NULL, unlike the emptied layer texts, which become ''.
        QVERIFY(F.Row(QStringLiteral("select INVNAME from S3PROBEN")).value(0).isNull());
        P->Sample(0)->SetName(QString(21, u'x'));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, P->Sample(0)->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3ProbenTablename()));
        // The refused name stays on the object; the stored NULL is checked after the next refusal.
        QCOMPARE(P->Sample(0)->Name(), QString(21, u'x'));
        // Also when a NUL hides the rest from a count that stops there.
        P->Sample(0)->SetName(u"a"_s + QChar(0) + QString(30, u'x'));
        QVERIFY_THROWS_EXCEPTION(EDatabaseError, P->Sample(0)->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3ProbenTablename()));
        // Both refused writes left the row as the empty name had stored it.
        QVERIFY(F.Row(QStringLiteral("select INVNAME from S3PROBEN")).value(0).isNull());
    }

    void layerWithoutDepthIsRefused()
    {
        // Stored as NULL, it would vanish from every later read, with its sublayers.
        TFixture F;
        const int Loc = F.AddBorehole(QString());
        auto P = F.Profile(Loc, QString());
        const int RecID = F.DM.AddLayer(Loc, QString());
        F.DM.AddSublayer(Loc, RecID, QString());
        QVERIFY(F.ReadLayers(*P));
        TZAV_Layer *Layer = P->Layer(0);
        Layer->SetDepthTo(NaN);
        Layer->SetPetro(QStringLiteral("G"));
        try {
            Layer->UpdateDB(Loc, &F.DM.QyLayers, F.DM.S3SchichtTablename());
            QFAIL("a layer without depth was stored");
        } catch (const EDatabaseError &E) {
            QCOMPARE(E.Message(), QStringLiteral("Schicht ohne Tiefe kann nicht gespeichert werden"));
        }
        // The refused write changed nothing: DEPTHTO is still the 1.0 of the new layer, and PETRO
        // is still NULL.
        QCOMPARE(F.Row(QStringLiteral("select DEPTHTO, PETRO from S3SCHDAT where RECID=%1").arg(RecID)),
                 QVariantList({1.0, QVariant()}));
        QVERIFY(F.ReadLayers(*P));
        QCOMPARE(P->Layer(0)->SubLayers()->Count(), 1);
    }

    // Rules shown by the rows: kf anywhere gives 0, k4 or k5 gives ++, any other lower-case k
    // gives +, and upper case or no k gives empty text.
    void limeContentClass_data()
    {
        QTest::addColumn<QString>("kalkGeh");
        QTest::addColumn<QString>("iso");
        QTest::newRow("kalkfrei") << "kf" << "0";
        QTest::newRow("k4") << "k4" << "++";
        QTest::newRow("k5") << "k5" << "++";
        QTest::newRow("k") << "k" << "+";
        QTest::newRow("k1") << "k1" << "+";
        QTest::newRow("k3") << "k3" << "+";
        QTest::newRow("kf wins over k4") << "k4,kf" << "0";
        QTest::newRow("upper case is no code") << "K4" << "";
        QTest::newRow("any other lower-case k") << "xk" << "+";
        QTest::newRow("no k") << "abc" << "";
        QTest::newRow("empty") << "" << "";
    }

    void limeContentClass()
    {
        QFETCH(QString, kalkGeh);
        QFETCH(QString, iso);
        TZAV_Layer L(1);
        L.SetKalkGeh(kalkGeh);
        QCOMPARE(L.GetISOLimeCont(), iso);
    }

    void completeDescriptionOfASublayer()
    {
        std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
        QVERIFY(Set);
        // Set only for this function and cleared below, as this class sets no dictionaries
        // otherwise.
        ZAV_Dictionaries = Set.get();
        TZAV_SubLayer S;
        S.SetSArt(QStringLiteral("B3"));
        S.SetPetro(QStringLiteral("X"));
        QCOMPARE(S.CompleteDescription(), QStringLiteral("etliche Brocken von: Steine"));
        ZAV_Dictionaries = nullptr;
        // Without dictionaries the description is the raw codes, kind before petrography.
        QCOMPARE(S.CompleteDescription(), QStringLiteral("B3: X"));
    }

    void newObjectsAndMissingDatasets()
    {
        TZAV_Layer L(4.5);
        QCOMPARE(L.DepthTo(), 4.5);
        QCOMPARE(L.DepthFrom(), 0.0);
        QCOMPARE(L.RecID(), 0);
        QCOMPARE(L.SubLayers()->Count(), 0);
        L.ReadFromDB(nullptr);
        QCOMPARE(L.DepthTo(), 4.5);
        TZAV_Groundwater W;
        // A new water level starts at 0 and time difference 0; levels read from a new row are NaN
        // and -1 instead (newWaterlevelAndSampleAreAllMissing).
        QCOMPARE(W.Depth(), 0.0);
        QCOMPARE(W.DeltaTime(), 0);
        W.ReadFromDB(nullptr);
        QCOMPARE(W.Depth(), 0.0);
        TZAV_Profil P;
        QCOMPARE(P.Count(), 0);
        // The profile owns its layers; profileFreesWhatItHolds relies on this.
        QVERIFY(P.OwnsObjects());
        QCOMPARE(P.Waterlevels()->Count(), 0);
        QCOMPARE(P.Samples()->Count(), 0);
    }

    void profileFreesWhatItHolds()
    {
        // Run under the sanitizers: nothing may leak or be freed twice.
        auto P = std::make_unique<TZAV_Profil>();
        auto *L = new TZAV_Layer(1);
        L->SubLayers()->Add(new TZAV_SubLayer);
        P->Add(L);
        P->Waterlevels()->Add(new TZAV_Groundwater);
        P->Samples()->Add(new TZAV_Sample);
        // Freeing the profile must free its layers, their sublayers, water levels and samples,
        // each once.
        P.reset();
    }
};

ZAVREX_ENGINE_TEST_MAIN(TestModel)
#include "tst_model.moc"
