// Several users on one catalogue at once: each a data module with its own connection in
// a thread of its own (a QtSql connection lives in the thread that made it), on a server
// catalogue and on one catalogue file shared by two connections.

#include "DMBorehole.h"
#include "EngineTable.h"
#include "ZavDatabaseError.h"

#include <QTest>

#include <atomic>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int Tries = 300;

// Runs each body in a thread of its own with its own data module connected to
// AAddress; all start together. Yields the first failure of any of them, empty when none.
QString RunTogether(const QString &AAddress, const std::vector<std::function<void(TDMBorehole &)>> &ABodies)
{
    std::mutex Mutex;
    QString Failure;
    std::atomic<int> Ready{0};
    std::vector<std::thread> Threads;
    for (const auto &Body : ABodies) {
        Threads.emplace_back([&, Body] {
            try {
                TDMBorehole DM;
                if (!DM.ConnectToDatabase(AAddress))
                    throw EDatabaseError(DM.ConnectError());
                ++Ready;
                while (Ready < int(ABodies.size()))
                    std::this_thread::yield();
                Body(DM);
            } catch (const EDatabaseError &E) {
                ++Ready;
                std::lock_guard<std::mutex> Lock(Mutex);
                if (Failure.isEmpty())
                    Failure = E.Message() + u" ["_s + E.Statement() + u']';
            }
        });
    }
    for (auto &T : Threads)
        T.join();
    return Failure;
}

// One user's command, tried again while the catalogue is busy, as the message asks.
// Two writers in a tight loop on one file can starve each other past SQLite's busy
// timeout, which people clicking never do.
template <typename TAction>
auto Retrying(TAction AAction)
{
    for (int Try = 1;; ++Try) {
        try {
            return AAction();
        } catch (const EDatabaseError &E) {
            if (E.Kind() != EDatabaseError::ekBusy || Try == 20)
                throw;
        }
    }
}

// Rows, distinct keys and the largest key of a column of a table, with a condition.
struct TKeyCount
{
    int Rows = 0;
    int Distinct = 0;
    int Max = 0;
};

TKeyCount CountKeys(TDMBorehole &ADM, const QString &ATable, const QString &AColumn, const QString &AWhere = u"1=1"_s)
{
    TZavQuery Q(ADM.ConnBorehole);
    Q.SetSQL(u"SELECT COUNT(*) AS N, COUNT(DISTINCT %2) AS D, MAX(%2) AS M FROM %1 WHERE %3"_s.arg(ATable, AColumn, AWhere));
    Q.Open();
    return {Q.FieldByName(u"N"_s).AsInteger(), Q.FieldByName(u"D"_s).AsInteger(), Q.FieldByName(u"M"_s).AsInteger()};
}

// Makes the row of ALocID current in the borehole list (a server keeps no row order).
bool GoTo(TZavQuery &AList, int ALocID)
{
    for (AList.First(); !AList.Eof(); AList.Next())
        if (AList.FieldByName(u"LOCID"_s).AsInteger() == ALocID)
            return true;
    return false;
}

EDatabaseError::TKind KindOf(const std::function<void()> &AAction)
{
    try {
        AAction();
    } catch (const EDatabaseError &E) {
        return E.Kind();
    }
    return EDatabaseError::TKind(-1);
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { AddEngineRows(); }
    void init() { ENGINE_INIT(); }

    void twoWritersAddBoreholes();
    void twoWritersAddRowsToOneBorehole();
    void staleMasterRowIsRefused();
    void deletedBoreholeWrittenBack();
};

void TestConcurrency::twoWritersAddBoreholes()
{
    // One adds, the other adds and duplicates: both allocate LOCIDs from one maximum.
    TTestCatalogue Catalogue;
    std::vector<int> Got[2];
    const QString Failure = RunTogether(
        Catalogue.Address(),
        {[&](TDMBorehole &DM) {
             for (int I = 0; I < Tries; ++I)
                 Got[0].push_back(Retrying([&] { return DM.AddBorehole(); }));
         },
         [&](TDMBorehole &DM) {
             for (int I = 0; I < Tries; ++I)
                 Got[1].push_back(Retrying([&] {
                     return I % 2 == 0 ? DM.AddBorehole() : DM.DuplicateBorehole(Got[1].back(), u"ZAVGEN"_s);
                 }));
         }});
    QVERIFY2(Failure.isEmpty(), qPrintable(Failure));

    std::set<int> Distinct(Got[0].begin(), Got[0].end());
    Distinct.insert(Got[1].begin(), Got[1].end());
    QCOMPARE(int(Distinct.size()), 2 * Tries); // no LOCID handed out twice
    TDMBorehole DM;
    QVERIFY(DM.ConnectToDatabase(Catalogue.Address()));
    const TKeyCount Keys = CountKeys(DM, DM.S3Tablename(), u"LOCID"_s);
    QCOMPARE(Keys.Rows, 2 * Tries); // no row lost
    QCOMPARE(Keys.Distinct, 2 * Tries);
    QCOMPARE(Keys.Max, 2 * Tries); // one more than the maximum, every time
}

void TestConcurrency::twoWritersAddRowsToOneBorehole()
{
    TTestCatalogue Catalogue;
    int LocID = 0;
    {
        TDMBorehole DM;
        QVERIFY(DM.ConnectToDatabase(Catalogue.Address()));
        LocID = DM.AddBorehole();
        DM.AddBorehole(); // a neighbour whose rows must stay apart
    }
    auto Writer = [LocID](TDMBorehole &DM) {
        for (int I = 0; I < Tries / 3; ++I) {
            const int Layer = Retrying([&] { return DM.AddLayer(LocID, u"ZAVGEN"_s); });
            Retrying([&] { return DM.AddSublayer(LocID, Layer, u"ZAVGEN"_s); });
            Retrying([&] { return DM.AddWaterlevel(LocID, u"ZAVGEN"_s); });
            Retrying([&] { return DM.AddSample(LocID, u"ZAVGEN"_s); });
            Retrying([&] { return DM.AddLayer(LocID + 1, u"ZAVGEN"_s); });
        }
    };
    const QString Failure = RunTogether(Catalogue.Address(), {Writer, Writer});
    QVERIFY2(Failure.isEmpty(), qPrintable(Failure));

    TDMBorehole DM;
    QVERIFY(DM.ConnectToDatabase(Catalogue.Address()));
    const int Each = 2 * (Tries / 3);
    const QString Own = u"LOCID=%1"_s.arg(LocID);
    const TKeyCount Layers = CountKeys(DM, DM.S3SchichtTablename(), u"RECID"_s, Own);
    QCOMPARE(Layers.Rows, 2 * Each);
    QCOMPARE(Layers.Distinct, 2 * Each);
    QCOMPARE(Layers.Max, 2 * Each);
    // Every layer number once; every sublayer under an existing layer, counted 1 there.
    const TKeyCount LayerIDs = CountKeys(DM, DM.S3SchichtTablename(), u"LAYERID"_s, Own + u" AND LAYERCNTR=0"_s);
    QCOMPARE(LayerIDs.Rows, Each);
    QCOMPARE(LayerIDs.Distinct, Each);
    QCOMPARE(CountKeys(DM, DM.S3SchichtTablename(), u"LAYERID"_s, Own + u" AND LAYERCNTR=1"_s).Distinct, Each);
    for (const QString &Table : {DM.S3GrundWTablename(), DM.S3ProbenTablename()}) {
        const TKeyCount Keys = CountKeys(DM, Table, u"RECID"_s, Own);
        QCOMPARE(Keys.Rows, Each);
        QCOMPARE(Keys.Distinct, Each);
    }
    const TKeyCount Neighbour = CountKeys(DM, DM.S3SchichtTablename(), u"RECID"_s, u"LOCID=%1"_s.arg(LocID + 1));
    QCOMPARE(Neighbour.Rows, Each);
    QCOMPARE(Neighbour.Distinct, Each);
}

void TestConcurrency::staleMasterRowIsRefused()
{
    // A reads the list, B changes a borehole and saves. A's edit of another column goes
    // through and keeps B's; A's edit of the same column is refused, B's value kept, A's
    // typed value still in A's row, until A writes over it knowingly.
    TTestCatalogue Catalogue;
    TDMBorehole A;
    TDMBorehole B;
    QVERIFY(A.ConnectToDatabase(Catalogue.Address()));
    QVERIFY(B.ConnectToDatabase(Catalogue.Address()));
    const int LocID = A.AddBorehole();
    A.AddBorehole();
    QVERIFY(A.OpenTblBorehole());
    QVERIFY(B.OpenTblBorehole());
    QVERIFY(GoTo(A.QyStamm, LocID));
    QVERIFY(GoTo(B.QyStamm, LocID));

    B.QyStamm.Edit();
    B.QyStamm.SetFieldValue(u"ANAME"_s, u"Von B"_s);
    B.QyStamm.Post();

    TZavQuery Q(A.ConnBorehole);
    Q.SetSQL(u"SELECT ANAME, SHORTNAME FROM S3STAMM WHERE LOCID=%1"_s.arg(LocID));
    const auto Stored = [&] {
        Q.Close();
        Q.Open();
        return Q.FieldByName(u"ANAME"_s).AsString() + u'|' + Q.FieldByName(u"SHORTNAME"_s).AsString();
    };

    A.QyStamm.Edit();
    A.QyStamm.SetFieldValue(u"SHORTNAME"_s, u"Von A"_s); // another column: no conflict
    A.QyStamm.Post();
    QCOMPARE(Stored(), u"Von B|Von A"_s);

    A.QyStamm.Edit();
    A.QyStamm.SetFieldValue(u"ANAME"_s, u"Auch A"_s);
    QCOMPARE(KindOf([&] { A.QyStamm.Post(); }), EDatabaseError::ekRowChanged);
    QCOMPARE(A.QyStamm.State(), TZavDataSet::dsEdit);
    QCOMPARE(A.QyStamm.FieldByName(u"ANAME"_s).AsString(), u"Auch A"_s);
    QCOMPARE(Stored(), u"Von B|Von A"_s);
    // Refused again and again, until written over knowingly.
    QCOMPARE(KindOf([&] { A.QyStamm.Post(); }), EDatabaseError::ekRowChanged);
    A.QyStamm.Post(true);
    QCOMPARE(Stored(), u"Auch A|Von A"_s);

    // B, now stale in ANAME, is refused in turn.
    B.QyStamm.Edit();
    B.QyStamm.SetFieldValue(u"ANAME"_s, u"Nochmal B"_s);
    QCOMPARE(KindOf([&] { B.QyStamm.Post(); }), EDatabaseError::ekRowChanged);
    B.QyStamm.Cancel();
    QCOMPARE(Stored(), u"Auch A|Von A"_s);
}

void TestConcurrency::deletedBoreholeWrittenBack()
{
    TTestCatalogue Catalogue;
    TDMBorehole A;
    TDMBorehole B;
    QVERIFY(A.ConnectToDatabase(Catalogue.Address()));
    QVERIFY(B.ConnectToDatabase(Catalogue.Address()));
    const int LocID = A.AddBorehole();
    const int Layer = A.AddLayer(LocID, u"ZAVGEN"_s);
    QVERIFY(A.OpenTblBorehole());
    QVERIFY(GoTo(A.QyStamm, LocID));

    QVERIFY(B.DeleteBorehole(LocID, u"ZAVGEN"_s, true));

    // The master row written back: nothing to overwrite, nothing re-created, not even
    // when asked to write over.
    A.QyStamm.Edit();
    A.QyStamm.SetFieldValue(u"ANAME"_s, u"Gelöscht"_s);
    QCOMPARE(KindOf([&] { A.QyStamm.Post(); }), EDatabaseError::ekRowDeleted);
    QCOMPARE(KindOf([&] { A.QyStamm.Post(true); }), EDatabaseError::ekRowDeleted);
    A.QyStamm.Cancel();
    // New rows of the deleted borehole would belong to nothing.
    QCOMPARE(KindOf([&] { A.AddLayer(LocID, u"ZAVGEN"_s); }), EDatabaseError::ekRowDeleted);
    QCOMPARE(KindOf([&] { A.AddSublayer(LocID, Layer, u"ZAVGEN"_s); }), EDatabaseError::ekRowDeleted);
    QCOMPARE(KindOf([&] { A.AddWaterlevel(LocID, u"ZAVGEN"_s); }), EDatabaseError::ekRowDeleted);
    QCOMPARE(KindOf([&] { A.AddSample(LocID, u"ZAVGEN"_s); }), EDatabaseError::ekRowDeleted);
    QCOMPARE(KindOf([&] { A.DeleteLayer(LocID, u"ZAVGEN"_s, Layer); }), EDatabaseError::ekRowDeleted);
    QCOMPARE(KindOf([&] { A.DuplicateBorehole(LocID, u"ZAVGEN"_s); }), EDatabaseError::ekRowDeleted);
    QVERIFY(!A.ConnBorehole.InTransaction());
    for (const QString &Table : {A.S3Tablename(), A.S3SchichtTablename(), A.S3GrundWTablename(), A.S3ProbenTablename()})
        QCOMPARE(CountKeys(A, Table, u"RECID"_s, u"LOCID=%1"_s.arg(LocID)).Rows, 0);
    // The list read again no longer shows it; the connection works on.
    QVERIFY(A.OpenTblBorehole());
    QCOMPARE(A.QyStamm.RecordCount(), 0);
    QCOMPARE(A.AddBorehole(), 1);
}

ZAVREX_ENGINE_TEST_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
