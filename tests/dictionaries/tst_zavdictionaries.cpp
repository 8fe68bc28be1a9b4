/*
 * Tests the dictionary set that comes from the built-in resource and from files. It checks the
 * set's order and contents, lookups by kind and by table name, saving back byte for byte, and the
 * errors raised for missing, foreign, truncated, nested and randomly damaged files. One set is
 * loaded in initTestCase and only read by the tests that share it; tests that change a set or the
 * global build their own. A separate reader walks the resource bytes by the framing rules alone,
 * as a second check beside the program's loader.
 */
#include "RawResource.h"
#include "Str_util.h"
#include "ZAVDictNames.h"
#include "ZAVDictionaries.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <memory>

namespace {

// Table names in the order the built-in set must hold them. Positions, the independent reader's
// list and the expected count of 21 are all compared against this list.
const QStringList SetOrder = {"S3PETRO", "S3FARBE", "S3KSYS", "S3HSYS", "S3SART", "S3KALK", "S3STRAT",
                              "S3GENES", "S3BOGRP", "S3ZUSAT", "S3BSBG", "S3BSBV", "S3FACH", "S3KFIND",
                              "S3HFIND", "S3BART", "S3ASBBV", "S3BZW", "S3VERT", "S3BLAND", "S3TK25"};

// Gives an empty array when the resource cannot be opened, so byte comparisons and the reader fail
// on content rather than on a null device.
QByteArray ResourceBytes()
{
    std::unique_ptr<QIODevice> Res = OpenRawResource(QStringLiteral("Dictionary"));
    return Res ? Res->readAll() : QByteArray();
}

// A reader of the dictionary file written from the format description alone, sharing no
// code with the program: it checks the framing and that nothing follows the set.
class TIndependentReader
{
public:
    // Reading starts at position zero, and FPos only moves forward.
    explicit TIndependentReader(const QByteArray &AData)
        : FData(AData)
    {
    }

    // Returns an empty string when the file is well-formed, else what is wrong.
    QString Check(QList<QPair<QString, int>> &ADicts)
    {
        // Layout checked here: a byte 1, then a little-endian count of dictionaries. Each
        // dictionary has a class name, a table name, a byte 1 and an entry count. Each entry has a
        // class name, three strings and a one-byte quantity type. ADicts is appended to, not
        // cleared.
        if (!Byte(1))
            return QStringLiteral("set ownership byte");
        qint32 D = 0;
        // A negative count is refused. A zero count skips the loop, so only the trailing-bytes
        // check remains.
        if (!Int(D) || D < 0)
            return QStringLiteral("dictionary count");
        for (qint32 I = 0; I < D; ++I) {
            QString Cls, Table;
            if (!Str(Cls) || Cls != u"TZAVDict")
                return QStringLiteral("dictionary class name at %1").arg(FPos);
            if (!Str(Table) || !Byte(1))
                return QStringLiteral("dictionary head at %1").arg(FPos);
            qint32 E = 0;
            if (!Int(E) || E < 0)
                return QStringLiteral("entry count at %1").arg(FPos);
            for (qint32 J = 0; J < E; ++J) {
                QString AtomCls, Abbr, Clear, ZS;
                if (!Str(AtomCls) || AtomCls != u"TZAVAtom" || !Str(Abbr) || !Str(Clear) || !Str(ZS))
                    return QStringLiteral("entry at %1").arg(FPos);
                // The quantity type is read as an unsigned byte, and only values 0 to 4 pass; a
                // byte 5 is refused.
                if (FPos >= FData.size() || uchar(FData[FPos]) > 4)
                    return QStringLiteral("quantity type at %1").arg(FPos);
                ++FPos;
            }
            // Records the table name and its entry count so the caller can compare them with the
            // loaded dictionaries.
            ADicts.append({Table, E});
        }
        // Succeeds only when every byte was consumed; a single extra byte after the last
        // dictionary gives "trailing bytes".
        return FPos == FData.size() ? QString() : QStringLiteral("trailing bytes");
    }

private:
    // Consumes the byte only when it matches; on a mismatch FPos stays where it was.
    bool Byte(int AExpected)
    {
        if (FPos >= FData.size() || FData[FPos] != char(AExpected))
            return false;
        ++FPos;
        return true;
    }
    // Needs four bytes left. The value is read little-endian whatever the host order is.
    bool Int(qint32 &V)
    {
        if (FPos + 4 > FData.size())
            return false;
        V = qFromLittleEndian<qint32>(FData.constData() + FPos);
        FPos += 4;
        return true;
    }
    // A string is a 4-byte count of UTF-16 code units followed by two bytes per unit, so "S3PETRO"
    // takes 4 + 14 = 18 bytes. The qint64 cast keeps 2 * N from overflowing before the bounds
    // test.
    bool Str(QString &S)
    {
        qint32 N = 0;
        // When the length is refused, the four count bytes have already been consumed.
        if (!Int(N) || N < 0 || FPos + 2 * qint64(N) > FData.size())
            return false;
        S = QString::fromUtf16(reinterpret_cast<const char16_t *>(FData.constData() + FPos), N);
        FPos += 2 * N;
        return true;
    }

    QByteArray FData;
    // Offset of the next unread byte; the error messages report it.
    qsizetype FPos = 0;
};

} // namespace

// FSet is the shared set from initTestCase; the tests only read it, so their order does not
// matter.
class TestZAVDictionaries : public QObject
{
    Q_OBJECT

    std::unique_ptr<TZAVDictionaries> FSet;

private slots:
    void initTestCase()
    {
        // If this fails, QtTest skips every remaining test, which all rely on FSet.
        FSet = LoadDictionariesFromResource();
        QVERIFY(FSet);
    }

    void builtInSetHoldsTwentyOneSortedDictionariesInOrder()
    {
        // Each dictionary must be owned, non-empty and sorted. Neighbours may compare equal, as
        // the repeated abbreviations in S3KSYS at positions 21 and 22 require.
        QCOMPARE(FSet->Count(), SetOrder.size());
        QVERIFY(FSet->OwnsObjects());
        for (int I = 0; I < FSet->Count(); ++I) {
            TZAVDict *D = FSet->Dictionary(I);
            QCOMPARE(D->Tablename(), SetOrder[I]);
            QVERIFY(D->OwnsObjects());
            QVERIFY2(D->Count() > 0, qPrintable(D->Tablename()));
            for (int J = 1; J < D->Count(); ++J)
                QVERIFY2(CompareZAVAtoms(D->Atom(J - 1), D->Atom(J)) <= 0,
                         qPrintable(D->Tablename() + u' ' + D->Atom(J)->Abbr()));
        }
    }

    void kindsFindTheDescriptionDictionaries()
    {
        // Each kind must select the dictionary of the matching table name in the loaded set.
        QCOMPARE(FSet->GetDictionary(wbPetro)->Tablename(), QStringLiteral("S3PETRO"));
        QCOMPARE(FSet->GetDictionary(wbFarbe)->Tablename(), QStringLiteral("S3FARBE"));
        QCOMPARE(FSet->GetDictionary(wbStrat)->Tablename(), QStringLiteral("S3STRAT"));
        QCOMPARE(FSet->GetDictionary(wbBsBv)->Tablename(), QStringLiteral("S3BSBV"));
    }

    void shortCataloguesAsListed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("abbr");
        QTest::addColumn<QString>("clearText");
        // Each row gives a table, its expected entry count, a position, and the abbreviation and
        // clear text there. Texts are compared exactly, including a trailing blank and a
        // misspelling.
        QTest::newRow("S3BLAND heading") << "S3BLAND" << 20 << 0 << "3.2" << "Bundesland (BLAND)";
        QTest::newRow("S3BLAND last") << "S3BLAND" << 20 << 19 << "ZZ" << "zur Zeit keinem Bundesland zugeordnet";
        QTest::newRow("S3HSYS trailing blank") << "S3HSYS" << 11 << 7 << "NH16" << "Deutsches Haupthöhennetz 2016 (DHHN2016) ";
        QTest::newRow("S3HSYS NHN") << "S3HSYS" << 11 << 8 << "NHN" << "Normalhöhennull [bezogen auf DHHN92]";
        QTest::newRow("S3VERT numeric code 0") << "S3VERT" << 15 << 0 << "0" << "ohne Beschränkung, offen für Dritte";
        QTest::newRow("S3VERT numeric code 3") << "S3VERT" << 15 << 3 << "3" << "vertrauliche Verschlusssache, Freigabe durch Amtsleitung";
        QTest::newRow("S3VERT V4") << "S3VERT" << 15 << 14 << "V4" << "Verschlusssache für Personenkreis 4";
        QTest::newRow("S3FACH NO") << "S3FACH" << 29 << 22 << "NO" << "Offshorebohrungen [Nordsee, Ostsee], [hist.]";
        QTest::newRow("S3KFIND DGPS") << "S3KFIND" << 28 << 7 << "DGPS" << "differenzielle Ortung durch Satellit";
        QTest::newRow("S3HFIND GPS") << "S3HFIND" << 28 << 12 << "GPS" << "3D-GPS-Handgerät";
        QTest::newRow("S3KSYS EPSG code") << "S3KSYS" << 43 << 4 << "25831" << "UTM, ETRS89, Zone 31N (Ostwert 6-stellig, ohne Zonenangabe)";
        QTest::newRow("S3KSYS misspelt as published") << "S3KSYS" << 43 << 7 << "3068" << "Soldner-Koordiantensystem LS500, Berlin";
        QTest::newRow("S3KSYS GK. first") << "S3KSYS" << 43 << 21 << "GK." << "Gauß-Krüger, DHDN/PD, Bessel-Ellipsoid";
        QTest::newRow("S3KSYS GK. repeated") << "S3KSYS" << 43 << 22 << "GK." << "Gauß-Krüger, DHDN/PD, Bessel-Ellipsoid";
        QTest::newRow("S3KSYS UTM. first") << "S3KSYS" << 43 << 38 << "UTM." << "UTM-System, ETRS89, GRS80-Ellipsoid";
        QTest::newRow("S3KSYS UTM. repeated") << "S3KSYS" << 43 << 39 << "UTM." << "UTM-System, ETRS89, GRS80-Ellipsoid";
        QTest::newRow("S3KSYS last") << "S3KSYS" << 43 << 42 << "UTM3" << "UTM / ETRS89, Zone 33";
    }

    void shortCataloguesAsListed()
    {
        QFETCH(QString, table);
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(QString, abbr);
        QFETCH(QString, clearText);
        TZAVDict *D = FSet->GetDictionary(table);
        QVERIFY(D);
        QCOMPARE(D->Count(), count);
        QCOMPARE(D->Atom(position)->Abbr(), abbr);
        QCOMPARE(D->Atom(position)->ClearText(), clearText);
        // Every entry in these catalogues must have no quantity type and an empty ZS.
        for (int I = 0; I < D->Count(); ++I) {
            QCOMPARE(D->Atom(I)->QuantityType(), qtNone);
            QVERIFY(D->Atom(I)->ZS().isEmpty());
        }
    }

    void lookupByTableName()
    {
        // Name lookup is case-sensitive, and in the loaded set an empty name matches nothing.
        QCOMPARE(FSet->GetDictionary(QStringLiteral("s3petro")), nullptr);
        QCOMPARE(FSet->GetDictionary(QStringLiteral("S3PETRO")), FSet->Dictionary(0));
        QCOMPARE(FSet->GetDictionary(QStringLiteral("S3TK25")), FSet->Dictionary(20));
        QCOMPARE(FSet->GetDictionary(QString()), nullptr);

        // A default set holds 12 dictionaries, and an empty name finds the one at position 0, so
        // the lookup by empty name returns the first of them.
        TZAVDictionaries Fresh;
        QCOMPARE(Fresh.Count(), 12);
        QCOMPARE(Fresh.GetDictionary(QString()), Fresh.Dictionary(0));
        QCOMPARE(Fresh.GetDictionary(QStringLiteral("S3PETRO")), nullptr);

        // Two dictionaries of one name: the lower position wins.
        Fresh.Dictionary(3)->SetTablename(QStringLiteral("S3X"));
        Fresh.Dictionary(7)->SetTablename(QStringLiteral("S3X"));
        QCOMPARE(Fresh.GetDictionary(QStringLiteral("S3X")), Fresh.Dictionary(3));
    }

    void kindBeyondTheSetIsAListError()
    {
        TZAVDictionaries Set;
        // With eleven dictionaries left, asking for wbBsBv raises an error naming index 11, which
        // shows that this kind is looked up by position.
        Set.Delete(11);
        try {
            Set.GetDictionary(wbBsBv);
            QFAIL("no error");
        } catch (const EListError &E) {
            QCOMPARE(E.Message(), QStringLiteral("Listenindex außerhalb des gültigen Bereichs (11)"));
        }
    }

    void readingIntoAnUnclearedSetKeepsTheEmptyDictionariesInFront()
    {
        TZAVDictionaries Set;
        // The resource is named here in capitals and elsewhere in lower case, and both open.
        std::unique_ptr<QIODevice> Res = OpenRawResource(QStringLiteral("DICTIONARY"));
        QVERIFY(Res);
        // Reading appends to the 12 default dictionaries: 12 + 21 = 33. Kind lookup goes by
        // position, so wbPetro still finds the empty dictionary at 0.
        Set.ReadData(Res.get());
        QCOMPARE(Set.Count(), 12 + SetOrder.size());
        QCOMPARE(Set.GetDictionary(wbPetro)->Count(), 0);
        QCOMPARE(Set.GetDictionary(wbPetro)->Find(u"G", true), nullptr);
        // By name the loaded ones are still found.
        QCOMPARE(Set.GetDictionary(QStringLiteral("S3PETRO")), Set.Dictionary(12));
    }

    void savedSetEqualsTheResourceByteForByte()
    {
        QTemporaryDir Dir;
        // The non-ASCII file name checks that saving and loading handle such paths.
        const QString Path = Dir.filePath(QStringLiteral("Wörterbuch.WB3"));
        FSet->SaveToFile(Path);
        QFile F(Path);
        QVERIFY(F.open(QIODevice::ReadOnly));
        const QByteArray Saved = F.readAll();
        QCOMPARE(Saved, ResourceBytes());

        // After the byte comparison, a reload must give back the same tables, counts and entry
        // fields, position by position.
        std::unique_ptr<TZAVDictionaries> Back = LoadDictionariesFromFile(Path);
        QCOMPARE(Back->Count(), FSet->Count());
        for (int I = 0; I < FSet->Count(); ++I) {
            TZAVDict *A = FSet->Dictionary(I);
            TZAVDict *B = Back->Dictionary(I);
            QCOMPARE(B->Tablename(), A->Tablename());
            QCOMPARE(B->Count(), A->Count());
            for (int J = 0; J < A->Count(); ++J) {
                QCOMPARE(B->Atom(J)->Abbr(), A->Atom(J)->Abbr());
                QCOMPARE(B->Atom(J)->ClearText(), A->Atom(J)->ClearText());
                QCOMPARE(B->Atom(J)->QuantityType(), A->Atom(J)->QuantityType());
            }
        }
    }

    void independentReaderAcceptsTheBuiltInSet()
    {
        QList<QPair<QString, int>> Dicts;
        TIndependentReader Reader(ResourceBytes());
        // An empty result means the reader accepted every byte of the resource.
        QCOMPARE(Reader.Check(Dicts), QString());
        QCOMPARE(Dicts.size(), SetOrder.size());
        for (int I = 0; I < Dicts.size(); ++I) {
            QCOMPARE(Dicts[I].first, SetOrder[I]);
            QCOMPARE(Dicts[I].second, FSet->Dictionary(I)->Count());
        }
    }

    void missingResourceGivesNoSet()
    {
        // An unknown resource name yields a null set rather than an exception.
        QVERIFY(!LoadDictionariesFromResource(QStringLiteral("NoSuchResource")));
        QVERIFY(LoadDictionariesFromResource(QStringLiteral("dictionary")));
    }

    void nestedDictionariesAreRefusedBeforeTheyAreRead()
    {
        // A dictionary where an entry belongs, holding another, and so on: refused at the
        // first nesting, not read level by level until the stack overflows.
        QBuffer Buf;
        Buf.open(QIODevice::ReadWrite);
        // Builds a set byte and a count of 1, then 50000 dictionary heads, each claiming one entry
        // that is in fact the next dictionary head. The load must fail with the damaged-file
        // message naming the native path.
        WriteByte(&Buf, 1);
        WriteInt32(&Buf, 1);
        for (int I = 0; I < 50000; ++I) {
            WriteStrToStream(&Buf, QStringLiteral("TZAVDict"));
            WriteStrToStream(&Buf, QStringLiteral("S3PETRO"));
            WriteByte(&Buf, 1);
            WriteInt32(&Buf, 1);
        }
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("verschachtelt.WB3"));
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(Buf.data());
        F.close();
        try {
            LoadDictionariesFromFile(Path);
            QFAIL("no error");
        } catch (const Exception &E) {
            QCOMPARE(E.Message(), QStringLiteral("Die Wörterbuchdatei „%1“ ist beschädigt oder unvollständig.")
                                      .arg(QDir::toNativeSeparators(Path)));
        }
    }

    void nonDictionaryFilesSaySo_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The message ends in a blank so that each reason sentence can be appended directly.
        const QString Not = QStringLiteral("Die Datei „%1“ ist keine Wörterbuchdatei. ");
        const QString Format = Not + QStringLiteral("Ihr Inhalt hat nicht das Format eines Wörterbuchsatzes.");
        const QByteArray Good = ResourceBytes();
        // The rows split foreign files into empty, text and unrecognised format. Real dictionary
        // bytes that are cut short must instead get the damaged-file message.
        QTest::newRow("empty file") << QByteArray() << Not + QStringLiteral("Sie ist leer.");
        QTest::newRow("text file") << QByteArray("S3PETRO;Kuerzel;Klartext\r\nG;Kies\r\n")
                                   << Not + QStringLiteral("Sie enthält Text.");
        QTest::newRow("text file in UTF-8 with umlauts") << QStringLiteral("Höhe über NN\n").toUtf8()
                                                         << Not + QStringLiteral("Sie enthält Text.");
        QTest::newRow("one line of text without line break") << QByteArray("abc") << Not + QStringLiteral("Sie enthält Text.");
        QTest::newRow("random bytes") << QByteArray::fromHex("8f3a00ffd2c47e0119b6e5aa0000f0") << Format;
        QTest::newRow("Latin-1 text") << QByteArray("H\xf6he \xfc" "ber NN") << Not + QStringLiteral("Sie enthält Text.");
        // A well-framed list of another class counts as not a dictionary file at all, rather than
        // as a damaged one.
        QTest::newRow("list of another class") << QByteArray::fromHex("0101000000") + QByteArray("\x05\0\0\0T\0X\0Y\0Z\0W\0", 14)
                                               << Format;
        QTest::newRow("dictionary file cut short") << Good.left(Good.size() / 3)
                                                   << QStringLiteral("Die Wörterbuchdatei „%1“ ist beschädigt oder unvollständig.");
        // Seven bytes of the real file already count as a damaged dictionary file, while the
        // three-byte row below counts as not being one.
        QTest::newRow("dictionary file cut inside its head") << Good.left(7)
                                                             << QStringLiteral("Die Wörterbuchdatei „%1“ ist beschädigt oder unvollständig.");
        QTest::newRow("too short for a head") << QByteArray("\x01\x05\x00", 3) << Format;
    }

    void nonDictionaryFilesSaySo()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("Liste.txt"));
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(content);
        F.close();
        // The set in use is another object; a failed load leaves it as it was.
        std::unique_ptr<TZAVDictionaries> InUse = LoadDictionariesFromResource();
        // The global points at a separate in-use set. The scope guard clears it on every exit,
        // including an early return from QFAIL or QVERIFY. The checks after the catch show that a
        // failed load neither replaced the global nor changed the set's contents.
        ZAV_Dictionaries = InUse.get();
        const auto Reset = qScopeGuard([] { ZAV_Dictionaries = nullptr; });
        const int Petro = InUse->GetDictionary(wbPetro)->Count();
        try {
            LoadDictionariesFromFile(Path);
            QFAIL("no error");
        } catch (const Exception &E) {
            // The file name in the message must be absolute and use native separators.
            QCOMPARE(E.Message(), message.arg(QDir::toNativeSeparators(QFileInfo(Path).absoluteFilePath())));
            // No message may expose wording about the stream underneath.
            QVERIFY(!E.Message().contains(QStringLiteral("Stream")));
        }
        QCOMPARE(ZAV_Dictionaries, InUse.get());
        QCOMPARE(InUse->Count(), 21);
        QCOMPARE(InUse->GetDictionary(wbPetro)->Count(), Petro);
    }

    void missingFileSaysItCannotBeOpened()
    {
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("fehlt.WB3"));
        try {
            LoadDictionariesFromFile(Path);
            QFAIL("no error");
        } catch (const EFOpenError &E) {
            // Opening a file that does not exist raises EFOpenError, and its message must say in
            // German that the file was not found.
            QVERIFY2(E.Message().contains(QStringLiteral("Die Datei wurde nicht gefunden")), qPrintable(E.Message()));
        }
    }

    void everyDictionaryHasAGermanName()
    {
        std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
        QSet<QString> Names;
        for (const QString &Table : SetOrder) {
            // Every table must have a non-empty German name that is distinct from the others. Its
            // display name must be "name (TABLE)".
            const QString Name = DictionaryGermanName(Table);
            QVERIFY2(!Name.isEmpty(), qPrintable(Table));
            QCOMPARE(DictionaryDisplayName(Table), QStringLiteral("%1 (%2)").arg(Name, Table));
            Names.insert(Name);
        }
        // The set size equals the list size only if no two tables share a German name.
        QCOMPARE(Names.size(), SetOrder.size());
    }

    void displayNames_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("shown");
        QTest::newRow("layer field") << QStringLiteral("S3PETRO") << QStringLiteral("Petrologie (S3PETRO)");
        QTest::newRow("layer field with a short caption") << QStringLiteral("S3BSBG")
                                                          << QStringLiteral("Beschaffenheit nach Bohrgut (S3BSBG)");
        QTest::newRow("borehole field with umlaut") << QStringLiteral("S3HFIND")
                                                    << QStringLiteral("Bestimmungsart der Höhe (S3HFIND)");
        QTest::newRow("borehole field as the page writes it") << QStringLiteral("S3ASBBV")
                                                              << QStringLiteral("techn. Verfahren (S3ASBBV)");
        // An unknown or wrongly cased table name is shown unchanged, and an empty one stays empty.
        QTest::newRow("unknown table") << QStringLiteral("S3NEU") << QStringLiteral("S3NEU");
        QTest::newRow("known name in other case is unknown") << QStringLiteral("s3petro") << QStringLiteral("s3petro");
        QTest::newRow("empty") << QString() << QString();
    }

    void displayNames()
    {
        QFETCH(QString, table);
        QFETCH(QString, shown);
        QCOMPARE(DictionaryDisplayName(table), shown);
    }

    void damagedFilesRaiseErrorsAndNeverCrash()
    {
        const QByteArray Good = ResourceBytes();
        QTemporaryDir Dir;
        const QString Path = Dir.filePath(QStringLiteral("kaputt.WB3"));
        // A fixed seed makes every run damage the file in the same way, so a failure can be
        // repeated.
        QRandomGenerator Rng(20261210);
        int Failures = 0;
        // The first 60 rounds truncate the file and must all throw. The last 60 overwrite four
        // random bytes and may still load.
        for (int Round = 0; Round < 120; ++Round) {
            QByteArray Bad = Good;
            if (Round < 60) {
                // bounded gives 0 to size - 1, so at least one byte is always cut, and an empty
                // file is possible.
                Bad.truncate(qsizetype(Rng.bounded(quint32(Good.size()))));
            } else {
                for (int K = 0; K < 4; ++K)
                    Bad[qsizetype(Rng.bounded(quint32(Bad.size())))] = char(Rng.bounded(256));
            }
            QFile F(Path);
            // Truncate keeps the tail of an earlier, longer round from surviving in the file.
            QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
            F.write(Bad);
            F.close();
            try {
                std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromFile(Path);
                // A flipped byte inside a text can leave a readable set.
                QVERIFY(Round >= 60);
            } catch (const Exception &) {
                ++Failures;
            }
        }
        // Together with the check inside the try, this requires every truncated file to be
        // refused.
        QVERIFY(Failures >= 60);
    }
};

// Runs the tests without a GUI. The moc include below is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestZAVDictionaries)
#include "tst_zavdictionaries.moc"
