// Two clients on one catalogue (two data modules with connections of their own, as two
// Zavrex programs): a write-back of a layer, sublayer, water level or sample whose row the
// other changed or deleted since it was read is refused with the record's kind, and
// nothing of the other's edit is lost; a record whose key is stored twice is never written.
// Runs on both engines.

#include "DMBorehole.h"
#include "EngineTable.h"
#include "TableSnapshot.h"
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
    QString Prj_ID = QStringLiteral("ZAVGEN"); // of the boreholes it reads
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
    AClient.Borehole->SetPrj_ID(AClient.Prj_ID);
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
    auto LayerDelete = [](TDMBorehole &DM, int ALocID, int ARecID) {
        return DM.DeleteLayer(ALocID, u"ZAVGEN"_s, ARecID);
    };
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
         [](TDMBorehole &DM, int ALocID, int ARecID) {
             return DM.DeleteWaterlevel(ALocID, u"ZAVGEN"_s, ARecID);
         }},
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
         [](TDMBorehole &DM, int ALocID, int ARecID) { return DM.DeleteSample(ALocID, u"ZAVGEN"_s, ARecID); }},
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
    void duplicatedKeyIsRefused_data();
    void duplicatedKeyIsRefused();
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
        QVERIFY(A.DM.DeleteBorehole(Loc, u"ZAVGEN"_s, true));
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

namespace {

// Where the copy of a record's row comes from.
enum TCopy { cpSameKey, cpSameKeySinceRead, cpNullAndEmptyKey, cpOtherProject };

} // namespace

void TestStaleWrites::duplicatedKeyIsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("copy");
    const QList<TRecordKind> All = Kinds();
    for (int I = 0; I < All.size(); ++I) {
        const QByteArray Word = All[I].Word.toUtf8();
        QTest::addRow("%s, stored twice", Word.constData()) << I << int(cpSameKey);
        QTest::addRow("%s, stored twice since the read", Word.constData()) << I << int(cpSameKeySinceRead);
        QTest::addRow("%s, stored with NULL and with empty key", Word.constData()) << I << int(cpNullAndEmptyKey);
        QTest::addRow("%s, a copy in another project", Word.constData()) << I << int(cpOtherProject);
    }
}

void TestStaleWrites::duplicatedKeyIsRefused()
{
    // Catalogues taken over from Access may hold a row key twice (there is no unique key).
    // A record cannot tell which of the rows it is, so it writes neither; a row of another
    // project with the same LOCID and RECID is another borehole's and stays as it is.
    QFETCH(int, kind);
    QFETCH(int, copy);
    const TRecordKind Kind = Kinds().at(kind);
    TTestCatalogue Catalogue;
    TClient A(Catalogue.Address());
    const int Loc = A.DM.AddBorehole();
    const int Rec = Kind.Add(A.DM, Loc);
    QString OwnKey = u"'ZAVGEN'"_s;
    QString CopyKey = OwnKey;
    if (copy == cpNullAndEmptyKey) {
        Catalogue.Exec({u"UPDATE %1 SET PRJ_ID=NULL WHERE LOCID=%2"_s.arg(Kind.Table).arg(Loc)});
        A.Prj_ID.clear();
        OwnKey = u"NULL"_s;
        CopyKey = u"''"_s;
    } else if (copy == cpOtherProject) {
        CopyKey = u"'ALT'"_s;
    }
    // Another program copies the row under CopyKey, marked so that it can be deleted alone.
    auto CopyRow = [&] {
        Catalogue.Exec({u"CREATE TEMP TABLE ZKOPIE AS SELECT * FROM %1 WHERE LOCID=%2 AND RECID=%3"_s.arg(Kind.Table)
                            .arg(Loc)
                            .arg(Rec),
                        u"UPDATE ZKOPIE SET PRJ_ID=%1, GUID='Kopie'"_s.arg(CopyKey),
                        u"INSERT INTO %1 SELECT * FROM ZKOPIE"_s.arg(Kind.Table), u"DROP TABLE ZKOPIE"_s});
    };
    if (copy != cpSameKeySinceRead)
        CopyRow();
    FreshBorehole(A, Loc);
    TObject *Mine = Kind.Read(A, Rec);
    QVERIFY(Mine);
    if (copy == cpSameKeySinceRead)
        CopyRow();
    const QString OwnRow = u"%1|%2|'%3'|'%4'"_s.arg(Kind.Table, OwnKey).arg(Loc).arg(Rec);
    const QStringList Before = TableRows(A.DM.ConnBorehole, Kind.Table);

    Kind.Edit(Mine, 1);
    const auto [Refused, Message] = TryWrite(Kind, Mine, A, Loc);
    if (copy == cpOtherProject) {
        QCOMPARE(Message, QString());
        const QStringList After = TableRows(A.DM.ConnBorehole, Kind.Table);
        const QStringList Gone = RowsMissingFrom(Before, After);
        const QStringList Added = RowsMissingFrom(After, Before);
        QCOMPARE(Gone.size(), 1);
        QCOMPARE(Added.size(), 1);
        QCOMPARE(RowKey(Gone[0]), OwnRow);
        QCOMPARE(RowKey(Added[0]), OwnRow);
        return;
    }
    QCOMPARE(Refused, EDatabaseError::ekOther);
    const QString Project = A.Prj_ID.isEmpty() ? QString() : u" im Projekt „%1“"_s.arg(A.Prj_ID);
    QCOMPARE(Message, Kind.Word + u" (LOCID %1, RECID %2)"_s.arg(Loc).arg(Rec) + Project
                          + u" ist im Katalog doppelt gespeichert und wird deshalb nicht geschrieben."_s);
    QCOMPARE(TableRows(A.DM.ConnBorehole, Kind.Table), Before);

    // Once the copy is gone, the same edit is written: nothing of the refusal stays behind.
    Catalogue.Exec({u"DELETE FROM %1 WHERE GUID='Kopie'"_s.arg(Kind.Table)});
    QCOMPARE(TryWrite(Kind, Mine, A, Loc).second, QString());
    const QStringList Added = RowsMissingFrom(TableRows(A.DM.ConnBorehole, Kind.Table), Before);
    QCOMPARE(Added.size(), 1);
    QCOMPARE(RowKey(Added[0]), OwnRow);
}

ZAVREX_ENGINE_TEST_MAIN(TestStaleWrites)
#include "tst_stalewrites.moc"
