// Two clients on one catalogue (two data modules with connections of their own, as two
// Zavrex programs): a write-back of a layer, sublayer, water level or sample whose row the
// other changed or deleted since it was read is refused with the record's kind, and
// nothing of the other's edit is lost. Runs on both engines.

#include "DMBorehole.h"
#include "EngineTable.h"
#include "ZAV_Layer.h"
#include "ZAV_Profil.h"
#include "ZAV_WaterlevelsSamples.h"
#include "ZavDatabaseError.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// One client: its data module on the catalogue, the borehole read as the window reads it.
struct TClient
{
    explicit TClient(const QString &AAddress)
    {
        if (!DM.ConnectToDatabase(AAddress))
            qFatal("cannot connect: %s", qPrintable(DM.ConnectError()));
    }
    TDMBorehole DM;
    std::unique_ptr<TZAV_Profil> Borehole;
};

// A kind of record: how it is added, read, edited, written and deleted, and the column the
// edit changes (Edit(ARecord, N) sets it to a value of N).
struct TRecordKind
{
    QString Word;   // as the message names it
    QString Table;  // the default table name
    QString Column; // the column Edit changes
    std::function<int(TDMBorehole &, int)> Add;
    std::function<TObject *(TClient &, int)> Read; // the record of RECID ARecID, read anew
    std::function<void(TObject *, int)> Edit;
    std::function<bool(TObject *, TDMBorehole &, int)> Write;
    std::function<bool(TDMBorehole &, int, int)> Delete;
};

TZAV_Profil *FreshBorehole(TClient &AClient, int ALocID)
{
    AClient.Borehole = std::make_unique<TZAV_Profil>();
    AClient.Borehole->SetLocID(ALocID);
    AClient.Borehole->SetPrj_ID(u"ZAVGEN"_s);
    return AClient.Borehole.get();
}

TObject *LayerOf(TClient &AClient, int ALocID, int ARecID)
{
    TZAV_Profil *P = FreshBorehole(AClient, ALocID);
    P->ReadLayersFromDB(&AClient.DM.QyLayers, &AClient.DM.QySublayers, AClient.DM.S3SchichtTablename());
    for (int I = 0; I < P->Count(); ++I) {
        if (P->Layer(I)->RecID() == ARecID)
            return P->Layer(I);
        for (TObject *Sub : *P->Layer(I)->SubLayers()) {
            if (static_cast<TZAV_SubLayer *>(Sub)->RecID() == ARecID)
                return Sub;
        }
    }
    return nullptr;
}

template <typename T>
TObject *ChildOf(TQDObjectList *AList, int ARecID)
{
    for (TObject *O : *AList) {
        if (static_cast<T *>(O)->RecID() == ARecID)
            return O;
    }
    return nullptr;
}

QList<TRecordKind> Kinds()
{
    auto LayerWrite = [](TObject *R, TDMBorehole &DM, int ALocID) {
        return static_cast<TAbstractZAV_Layer *>(R)->UpdateDB(ALocID, &DM.QyLayers, DM.S3SchichtTablename());
    };
    auto LayerDelete = [](TDMBorehole &DM, int ALocID, int ARecID) { return DM.DeleteLayer(ALocID, ARecID); };
    return {
        {u"Die Schicht"_s, u"S3SCHDAT"_s, u"PETRO"_s,
         [](TDMBorehole &DM, int ALocID) { return DM.AddLayer(ALocID, u"ZAVGEN"_s); },
         [](TClient &C, int ARecID) { return LayerOf(C, C.Borehole ? C.Borehole->LocID() : 0, ARecID); },
         [](TObject *R, int N) { static_cast<TAbstractZAV_Layer *>(R)->SetPetro(u"mS%1"_s.arg(N)); }, LayerWrite,
         LayerDelete},
        {u"Die Unterschicht"_s, u"S3SCHDAT"_s, u"SART"_s,
         [](TDMBorehole &DM, int ALocID) {
             return DM.AddSublayer(ALocID, DM.AddLayer(ALocID, u"ZAVGEN"_s), u"ZAVGEN"_s);
         },
         [](TClient &C, int ARecID) { return LayerOf(C, C.Borehole ? C.Borehole->LocID() : 0, ARecID); },
         [](TObject *R, int N) { static_cast<TZAV_SubLayer *>(R)->SetSArt(u"B%1"_s.arg(N)); }, LayerWrite, LayerDelete},
        {u"Der Wasserstand"_s, u"S3GRUNDW"_s, u"GW"_s,
         [](TDMBorehole &DM, int ALocID) { return DM.AddWaterlevel(ALocID, u"ZAVGEN"_s); },
         [](TClient &C, int ARecID) {
             TZAV_Profil *P = FreshBorehole(C, C.Borehole ? C.Borehole->LocID() : 0);
             P->ReadWaterlevelsFromDB(&C.DM.QyDynamic, C.DM.S3GrundWTablename());
             return ChildOf<TZAV_Groundwater>(P->Waterlevels(), ARecID);
         },
         [](TObject *R, int N) { static_cast<TZAV_Groundwater *>(R)->SetDepth(N + 0.5); },
         [](TObject *R, TDMBorehole &DM, int ALocID) {
             return static_cast<TZAV_Groundwater *>(R)->UpdateDB(ALocID, &DM.QyLayers, DM.S3GrundWTablename());
         },
         [](TDMBorehole &DM, int ALocID, int ARecID) { return DM.DeleteWaterlevel(ALocID, ARecID); }},
        {u"Die Probe"_s, u"S3PROBEN"_s, u"INVNAME"_s,
         [](TDMBorehole &DM, int ALocID) { return DM.AddSample(ALocID, u"ZAVGEN"_s); },
         [](TClient &C, int ARecID) {
             TZAV_Profil *P = FreshBorehole(C, C.Borehole ? C.Borehole->LocID() : 0);
             P->ReadSamplesFromDB(&C.DM.QyDynamic, C.DM.S3ProbenTablename());
             return ChildOf<TZAV_Sample>(P->Samples(), ARecID);
         },
         [](TObject *R, int N) { static_cast<TZAV_Sample *>(R)->SetName(u"P-ä%1"_s.arg(N)); },
         [](TObject *R, TDMBorehole &DM, int ALocID) {
             return static_cast<TZAV_Sample *>(R)->UpdateDB(ALocID, &DM.QyLayers, DM.S3ProbenTablename());
         },
         [](TDMBorehole &DM, int ALocID, int ARecID) { return DM.DeleteSample(ALocID, ARecID); }},
    };
}

// The write's error kind and message; ekOther with an empty message when it succeeded.
std::pair<EDatabaseError::TKind, QString> TryWrite(const TRecordKind &AKind, TObject *ARecord, TClient &AClient,
                                                   int ALocID)
{
    try {
        if (!AKind.Write(ARecord, AClient.DM, ALocID))
            return {EDatabaseError::ekOther, u"no row written"_s};
        return {EDatabaseError::ekOther, QString()};
    } catch (const EDatabaseError &E) {
        return {E.Kind(), E.Message()};
    }
}

} // namespace

class TestStaleWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { AddEngineRows(); }
    void init() { ENGINE_INIT(); }

    void staleWriteIsRefused_data();
    void staleWriteIsRefused();
    void deletedRowIsReported_data();
    void deletedRowIsReported();
    void unchangedNullsCompareEqual();
    void duplicatedPairStaysChecked_data();
    void duplicatedPairStaysChecked();
};

void TestStaleWrites::staleWriteIsRefused_data()
{
    QTest::addColumn<int>("kind");
    const QList<TRecordKind> All = Kinds();
    for (int I = 0; I < All.size(); ++I)
        QTest::newRow(qPrintable(All[I].Word)) << I;
}

void TestStaleWrites::staleWriteIsRefused()
{
    QFETCH(int, kind);
    const TRecordKind Kind = Kinds().at(kind);
    TTestCatalogue Catalogue;
    TClient A(Catalogue.Address());
    TClient B(Catalogue.Address());
    const int Loc = A.DM.AddBorehole();
    const int Rec = Kind.Add(A.DM, Loc);
    FreshBorehole(A, Loc);
    FreshBorehole(B, Loc);
    TObject *Mine = Kind.Read(A, Rec);
    TObject *Theirs = Kind.Read(B, Rec);
    QVERIFY(Mine && Theirs);
    auto StoredValue = [&] {
        TZavQuery Q(A.DM.ConnBorehole);
        Q.SetSQL(u"SELECT %1 FROM %2 WHERE LOCID=%3 AND RECID=%4"_s.arg(Kind.Column, Kind.Table).arg(Loc).arg(Rec));
        Q.Open();
        return Q.Fields(0).Value().toString();
    };

    // B writes first; A's copy is stale now and is refused, B's value stays.
    Kind.Edit(Theirs, 1);
    QCOMPARE(TryWrite(Kind, Theirs, B, Loc).second, QString());
    const QString ValueOfB = StoredValue();
    Kind.Edit(Mine, 2);
    const auto [Refused, Message] = TryWrite(Kind, Mine, A, Loc);
    QCOMPARE(Refused, EDatabaseError::ekRowChanged);
    QCOMPARE(Message, Kind.Word + u" wurde inzwischen von einem anderen Benutzer geändert"_s);
    QCOMPARE(StoredValue(), ValueOfB);

    // Read anew, A may write; writing its own record again and again is never stale.
    Mine = Kind.Read(A, Rec);
    for (int N = 2; N < 5; ++N) {
        Kind.Edit(Mine, N);
        QCOMPARE(TryWrite(Kind, Mine, A, Loc).second, QString());
    }
    const QString ValueOfA = StoredValue();
    QVERIFY(ValueOfA != ValueOfB);
    // Now B's record, though B wrote it last itself, is the stale one.
    Kind.Edit(Theirs, 5);
    QCOMPARE(TryWrite(Kind, Theirs, B, Loc).first, EDatabaseError::ekRowChanged);
    QCOMPARE(StoredValue(), ValueOfA);
}

void TestStaleWrites::deletedRowIsReported_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("wholeBorehole");
    const QList<TRecordKind> All = Kinds();
    for (int I = 0; I < All.size(); ++I) {
        QTest::addRow("%s, the row deleted", qPrintable(All[I].Word)) << I << false;
        QTest::addRow("%s, the borehole deleted", qPrintable(All[I].Word)) << I << true;
    }
}

void TestStaleWrites::deletedRowIsReported()
{
    QFETCH(int, kind);
    QFETCH(bool, wholeBorehole);
    const TRecordKind Kind = Kinds().at(kind);
    TTestCatalogue Catalogue;
    TClient A(Catalogue.Address());
    TClient B(Catalogue.Address());
    const int Loc = A.DM.AddBorehole();
    const int Rec = Kind.Add(A.DM, Loc);
    FreshBorehole(B, Loc);
    TObject *Theirs = Kind.Read(B, Rec);
    QVERIFY(Theirs);
    if (wholeBorehole)
        QVERIFY(A.DM.DeleteBorehole(Loc, true));
    else
        QVERIFY(Kind.Delete(A.DM, Loc, Rec));
    Kind.Edit(Theirs, 1);
    const auto [Refused, Message] = TryWrite(Kind, Theirs, B, Loc);
    QCOMPARE(Refused, EDatabaseError::ekRowDeleted);
    QCOMPARE(Message, Kind.Word + u" wurde inzwischen von einem anderen Benutzer gelöscht"_s);
    // Nothing came back to life.
    TZavQuery Q(A.DM.ConnBorehole);
    Q.SetSQL(u"SELECT COUNT(*) AS N FROM %1 WHERE LOCID=%2 AND RECID=%3"_s.arg(Kind.Table).arg(Loc).arg(Rec));
    Q.Open();
    QCOMPARE(Q.FieldByName(u"N"_s).AsInteger(), 0);
}

void TestStaleWrites::unchangedNullsCompareEqual()
{
    // A new water level and sample hold only NULLs; read and edited, they write back without
    // complaint, and a NULL another client filled in since counts as a change.
    TTestCatalogue Catalogue;
    TClient A(Catalogue.Address());
    TClient B(Catalogue.Address());
    const int Loc = A.DM.AddBorehole();
    const QList<TRecordKind> All = Kinds();
    for (const TRecordKind &Kind : All.mid(2)) {
        const int Rec = Kind.Add(A.DM, Loc);
        FreshBorehole(A, Loc);
        FreshBorehole(B, Loc);
        TObject *Mine = Kind.Read(A, Rec);
        TObject *Theirs = Kind.Read(B, Rec);
        QCOMPARE(TryWrite(Kind, Mine, A, Loc).second, QString());
        Kind.Edit(Mine, 1);
        QCOMPARE(TryWrite(Kind, Mine, A, Loc).second, QString());
        // Unedited, B's copy writes nothing and stays quiet; edited, it is refused.
        QCOMPARE(TryWrite(Kind, Theirs, B, Loc).second, QString());
        Kind.Edit(Theirs, 2);
        QCOMPARE(TryWrite(Kind, Theirs, B, Loc).first, EDatabaseError::ekRowChanged);
    }
}

void TestStaleWrites::duplicatedPairStaysChecked_data()
{
    staleWriteIsRefused_data();
}

void TestStaleWrites::duplicatedPairStaysChecked()
{
    // Catalogues taken over from Access may hold a LOCID/RECID pair twice (there is no
    // unique key). Such a record is written as a whole and stays checked after every
    // write of its own.
    QFETCH(int, kind);
    const TRecordKind Kind = Kinds().at(kind);
    TTestCatalogue Catalogue;
    TClient A(Catalogue.Address());
    TClient B(Catalogue.Address());
    const int Loc = A.DM.AddBorehole();
    const int Rec = Kind.Add(A.DM, Loc);
    A.DM.ConnBorehole.ExecRaw(
        u"INSERT INTO %1 SELECT * FROM %1 WHERE LOCID=%2 AND RECID=%3"_s.arg(Kind.Table).arg(Loc).arg(Rec));
    FreshBorehole(A, Loc);
    FreshBorehole(B, Loc);
    TObject *Mine = Kind.Read(A, Rec);
    TObject *Theirs = Kind.Read(B, Rec);
    QVERIFY(Mine && Theirs);
    // How many rows the pair has, and how many different values in the edited column.
    auto Stored = [&] {
        TZavQuery Q(A.DM.ConnBorehole);
        Q.SetSQL(u"SELECT COUNT(*) AS N, COUNT(DISTINCT %1) AS D, MAX(%1) AS V FROM %2 WHERE LOCID=%3 AND RECID=%4"_s
                     .arg(Kind.Column, Kind.Table)
                     .arg(Loc)
                     .arg(Rec));
        Q.Open();
        return std::make_tuple(Q.FieldByName(u"N"_s).AsInteger(), Q.FieldByName(u"D"_s).AsInteger(),
                               Q.FieldByName(u"V"_s).AsString());
    };

    for (int N = 1; N <= 3; ++N) {
        Kind.Edit(Mine, N);
        const auto [Refused, Message] = TryWrite(Kind, Mine, A, Loc);
        QVERIFY2(Refused == EDatabaseError::ekOther, qPrintable(Message));
        QCOMPARE(std::get<0>(Stored()), 2);
        QCOMPARE(std::get<1>(Stored()), 1);
    }
    const QString ValueOfA = std::get<2>(Stored());
    Kind.Edit(Theirs, 7);
    QCOMPARE(TryWrite(Kind, Theirs, B, Loc).first, EDatabaseError::ekRowChanged);
    QCOMPARE(std::get<2>(Stored()), ValueOfA);

    // Read anew, B writes; now A's copy is the stale one.
    Theirs = Kind.Read(B, Rec);
    Kind.Edit(Theirs, 8);
    QCOMPARE(TryWrite(Kind, Theirs, B, Loc).first, EDatabaseError::ekOther);
    const QString ValueOfB = std::get<2>(Stored());
    QVERIFY(ValueOfB != ValueOfA);
    Kind.Edit(Mine, 9);
    QCOMPARE(TryWrite(Kind, Mine, A, Loc).first, EDatabaseError::ekRowChanged);
    QCOMPARE(std::get<2>(Stored()), ValueOfB);
    QCOMPARE(std::get<0>(Stored()), 2);
}

ZAVREX_ENGINE_TEST_MAIN(TestStaleWrites)
#include "tst_stalewrites.moc"
