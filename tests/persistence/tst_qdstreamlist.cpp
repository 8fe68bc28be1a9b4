/*
 * Tests the stream persistence of object lists. Strings are written as a little-endian 32-bit
 * count of UTF-16 units followed by those units. An object record is its class name followed by
 * whatever the registered load method reads. A list is an ownership byte, a 32-bit element count
 * and the element records. The helpers in the anonymous namespace build expected bytes by hand, so
 * tests can compare written output and feed damaged streams to the readers. initTestCase must run
 * first, since every read or write of a record depends on its registrations. The tests then check
 * round trips, error messages, stream positions after failures, what a list keeps when a read
 * stops, and saving and loading files.
 */
#include "QDStreamList.h"
#include "Str_util.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

#include <sys/stat.h>

namespace {

// A small streamable element with its own load and store names.
class TTestItem : public TObject
{
    ZAV_OBJECT

public:
    TTestItem() = default;
    explicit TTestItem(const QString &AValue)
        : FValue(AValue)
    {
    }
    QString Value() const { return FValue; }
    // Reads one counted string. The registry reaches this through the name LoadItem given to
    // RegisterStreamClass, not through a virtual call.
    void LoadItem(QIODevice *S) { FValue = LoadStrFromStream(S); }
    void StoreItem(QIODevice *S) const { WriteStrToStream(S, FValue); }

private:
    QString FValue;
};

// Describes the class to the registry: its name, its parent's info, a factory for an empty
// instance, and a table of name-to-callable pairs. Each callable casts the object back and
// forwards the stream. The load and store names given at registration refer to entries in this
// table.
TClass TTestItem::ClassInfo()
{
    // A function-local static is built once on the first call, so every call returns the same
    // address.
    static const TClassInfo Info{
        QStringLiteral("TTestItem"),
        TObject::ClassInfo(),
        [] { return static_cast<TObject *>(new TTestItem); },
        {{QStringLiteral("LoadItem"), [](TObject *O, QIODevice *S) { static_cast<TTestItem *>(O)->LoadItem(S); }},
         {QStringLiteral("StoreItem"), [](TObject *O, QIODevice *S) { static_cast<TTestItem *>(O)->StoreItem(S); }}}};
    return &Info;
}

// A list class with no operations of its own: it inherits ReadData/WriteData by name.
class TTestList : public TQDObjectList
{
    ZAV_OBJECT
public:
    using TQDObjectList::TQDObjectList;
};

// The method table is empty, yet ReadData and WriteData still work for this class once registered
// under those names; namedOperationsAreInheritedFromTheBase checks this.
TClass TTestList::ClassInfo()
{
    // The factory makes a non-owning list; after a read, OwnsObjects reflects the stream's
    // ownership byte instead.
    static const TClassInfo Info{QStringLiteral("TTestList"), TQDObjectList::ClassInfo(),
                                 [] { return static_cast<TObject *>(new TTestList(false)); }, {}};
    return &Info;
}

// Registered under names the class does not offer.
class TBrokenItem : public TObject
{
    ZAV_OBJECT
};

// Its table is empty and its parent is TObject, so neither registered name resolves;
// registryFailures relies on that to reach both the store and load errors.
TClass TBrokenItem::ClassInfo()
{
    static const TClassInfo Info{QStringLiteral("TBrokenItem"), TObject::ClassInfo(),
                                 [] { return static_cast<TObject *>(new TBrokenItem); }, {}};
    return &Info;
}

// Each int is truncated to one char, so pass values 0 to 255; {1, 0, 0, 0} is the little-endian
// length 1.
QByteArray Bytes(std::initializer_list<int> AValues)
{
    QByteArray B;
    for (int V : AValues)
        B.append(char(V));
    return B;
}

// Uses the library's own writer, so comparisons against it test consistency; the format itself is
// pinned by countedStringBytes. Example: "ab" gives 4 length bytes plus 2 units of 2 bytes each, 8
// bytes in all.
QByteArray CountedString(const QString &S)
{
    QBuffer Buf;
    Buf.open(QIODevice::WriteOnly);
    WriteStrToStream(&Buf, S);
    return Buf.data();
}

QByteArray Int32(qint32 V)
{
    // Left uninitialized because qToLittleEndian overwrites all four bytes; -5 becomes FB FF FF
    // FF.
    QByteArray B(4, Qt::Uninitialized);
    qToLittleEndian(V, B.data());
    return B;
}

// A complete record only for TTestItem, whose loader reads exactly one counted string after the
// class name.
QByteArray ItemRecord(const QString &AClassName, const QString &AValue)
{
    return CountedString(AClassName) + CountedString(AValue);
}

// ACount lets a test write a count that disagrees with the records supplied. ListBytes(true, {})
// gives 01 00 00 00 00, the five-byte header that emptyOwningListBytes expects.
QByteArray ListBytes(bool AOwns, const QList<QByteArray> &ARecords, std::optional<qint32> ACount = {})
{
    QByteArray B;
    B.append(char(AOwns ? 1 : 0));
    B.append(Int32(ACount.value_or(qint32(ARecords.size()))));
    for (const QByteArray &R : ARecords)
        B.append(R);
    return B;
}

// The static_cast assumes every element is a TTestItem; call it only on lists that hold nothing
// else.
QStringList Values(const TQDObjectList &AList)
{
    QStringList Result;
    for (TObject *O : AList)
        Result << static_cast<TTestItem *>(O)->Value();
    return Result;
}

// Reads two counted strings and a byte into fields that held "vorher", with one reader or
// field by field; what the fields hold then, the error and where the stream stands.
QString ReadRecord(QIODevice *S, bool AOneReader)
{
    // Byte stays -1 when the read stops before reaching it, and Error stays empty on success, so
    // both show in the compared result.
    QString A = QStringLiteral("vorher");
    QString B = A;
    int Byte = -1;
    QString Error;
    try {
        // One branch reads through a TStreamReader and the other through the free functions, so
        // the test can require both paths to stop alike.
        if (AOneReader) {
            TStreamReader R(S);
            R.ReadStr(A);
            R.ReadStr(B);
            Byte = R.ReadByte();
        } else {
            A = LoadStrFromStream(S);
            LoadStrFromStreamInto(S, B);
            Byte = ReadByte(S);
        }
    } catch (const EReadError &E) {
        Error = E.Message();
    }
    // Packing the fields, byte, message and position into one string lets a single QCOMPARE check
    // all of them.
    return QStringLiteral("%1|%2|%3 <%4> @%5").arg(A, B).arg(Byte).arg(Error).arg(S->pos());
}

// Only E and types derived from it are caught; any other exception passes out to the test
// framework. If nothing is thrown, the marker text is returned, so a missing error shows up as a
// message mismatch.
template <typename E, typename F>
QString MessageOf(F AFunction)
{
    try {
        AFunction();
    } catch (const E &Err) {
        return Err.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

class TestQDStreamList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this once before the first test function. TBrokenItem is registered under
    // method names its class does not offer.
    void initTestCase()
    {
        RegisterStreamClass(TTestItem::ClassInfo(), QStringLiteral("LoadItem"), QStringLiteral("StoreItem"));
        RegisterStreamClass(TTestList::ClassInfo(), QStringLiteral("ReadData"), QStringLiteral("WriteData"));
        RegisterStreamClass(TBrokenItem::ClassInfo(), QStringLiteral("NoSuchLoad"), QStringLiteral("NoSuchStore"));
    }

    // The length counts UTF-16 code units, not characters or bytes. The empty string is just a
    // zero length. A character outside the Basic Multilingual Plane becomes a surrogate pair, so
    // its length is 2 followed by four data bytes.
    void countedStringBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("empty string: four zero bytes") << QString() << Bytes({0, 0, 0, 0});
        QTest::newRow("one letter") << QStringLiteral("a") << Bytes({1, 0, 0, 0, 0x61, 0});
        QTest::newRow("umlaut as one UTF-16 unit") << QStringLiteral("ä") << Bytes({1, 0, 0, 0, 0xE4, 0});
        QTest::newRow("surrogate pair counts two units")
            << QString::fromUtf8("\xF0\x9F\x98\x80") << Bytes({2, 0, 0, 0, 0x3D, 0xD8, 0x00, 0xDE});
    }

    void countedStringBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        // Checks the writer against the fixed bytes and then the reader against the same bytes.
        QCOMPARE(CountedString(text), bytes);
        QBuffer Buf;
        Buf.setData(bytes);
        Buf.open(QIODevice::ReadOnly);
        QCOMPARE(LoadStrFromStream(&Buf), text);
        // atEnd shows the reader consumed exactly the length and its units, nothing more.
        QVERIFY(Buf.atEnd());
    }

    // Given a length of -5, the reader returns an empty string after reading only the four length
    // bytes. The 'a' unit after them is left for the next read, at position 4.
    void negativeLengthReadsEmptyAndConsumesOnlyTheLength()
    {
        QBuffer Buf;
        Buf.setData(Int32(-5) + Bytes({0x61, 0}));
        Buf.open(QIODevice::ReadOnly);
        QCOMPARE(LoadStrFromStream(&Buf), QString());
        QCOMPARE(Buf.pos(), qint64(4));
    }

    void recordReadsAgreeOnEveryStream_data()
    {
        QTest::addColumn<QByteArray>("record");
        // The full record is 19 bytes: "ab" takes 4 + 4, "cdä" takes 4 + 6, and the trailing byte
        // adds 1. The loop therefore adds 20 rows, cut after 0 through 19 bytes, the last being
        // the whole record.
        const QByteArray Good = CountedString(QStringLiteral("ab")) + CountedString(QStringLiteral("cdä")) + Bytes({7});
        for (qsizetype Cut = 0; Cut <= Good.size(); ++Cut)
            QTest::addRow("record of %d bytes cut after %d", int(Good.size()), int(Cut)) << Good.left(Cut);
        // The length claims 0x7FFFFFFF units while only three bytes follow.
        QTest::newRow("second length beyond the stream")
            << CountedString(QStringLiteral("ab")) + Int32(0x7FFFFFFF) + Bytes({0x61, 0, 7});
        // By the negative-length rule, the second field reads empty after four bytes and the next
        // byte read is 7.
        QTest::newRow("negative second length") << CountedString(QStringLiteral("ab")) + Int32(-3) + Bytes({7});
    }

    void recordReadsAgreeOnEveryStream()
    {
        // A file is read through the device, field by field: the reference. Memory buffers
        // are read from their bytes and must end the same way, fields, error and position.
        QFETCH(QByteArray, record);
        // The temporary directory and its file are removed when Dir goes out of scope.
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        QFile F(Dir.filePath(QStringLiteral("satz.bin")));
        QVERIFY(F.open(QIODevice::ReadWrite));
        QCOMPARE(F.write(record), record.size());
        // Writing left the position at the end, so seek back to read the record from its start.
        QVERIFY(F.seek(0));
        const QString Expected = ReadRecord(&F, false);
        QVERIFY(F.seek(0));
        QCOMPARE(ReadRecord(&F, true), Expected);
        for (const bool OneReader : {false, true}) {
            QBuffer Buf;
            Buf.setData(record);
            Buf.open(QIODevice::ReadOnly);
            QCOMPARE(ReadRecord(&Buf, OneReader), Expected);
        }
    }

    // A short string is one length byte followed by that many single bytes. Each byte maps through
    // code page 1252 to one character, as the expected three-character string shows.
    void shortStringUsesCodePage1252()
    {
        QBuffer Buf;
        Buf.setData(Bytes({3, 0x80, 0xE4, 0x41}));
        Buf.open(QIODevice::ReadOnly);
        QCOMPARE(LoadShortString(&Buf), QString::fromUtf8("€äA"));
    }

    void emptyOwningListBytes()
    {
        TQDObjectList List;
        QBuffer Buf;
        Buf.open(QIODevice::WriteOnly);
        List.WriteData(&Buf);
        QCOMPARE(Buf.data(), Bytes({1, 0, 0, 0, 0}));

        // Constructed non-owning to show the ownership flag comes from the stream rather than
        // being kept from construction.
        TQDObjectList Back(false);
        Buf.close();
        Buf.open(QIODevice::ReadOnly);
        Back.ReadData(&Buf);
        QVERIFY(Back.OwnsObjects());
        QCOMPARE(Back.Count(), 0);
    }

    void roundTripKeepsOrderAndOwnershipFlag()
    {
        // Not owning, because A and B live on the stack and must not be deleted by the list.
        TQDObjectList Source(false);
        TTestItem A(QStringLiteral("eins")), B(QStringLiteral("zwei"));
        Source.Add(&A);
        Source.Add(&B);
        QBuffer Buf;
        Buf.open(QIODevice::ReadWrite);
        Source.WriteData(&Buf);
        // The ReadWrite buffer's position is at the end after writing; the read must start at 0.
        Buf.seek(0);

        {
            TQDObjectList Back; // owning before the read
            Back.ReadData(&Buf);
            // The stream's flag, 0 here, replaces the list's owning state from construction.
            QVERIFY(!Back.OwnsObjects());
            QCOMPARE(Values(Back), QStringList({QStringLiteral("eins"), QStringLiteral("zwei")}));

            // The flag goes back out as it came in, byte for byte.
            QBuffer Again;
            Again.open(QIODevice::WriteOnly);
            Back.WriteData(&Again);
            QCOMPARE(Again.data(), Buf.data());
            // What the list read, it frees when it goes (LeakSanitizer watches this in the
            // sanitizer build), though the stream said it owns nothing.
        }

        // Also when it is cleared or an element is deleted; an extracted one is the caller's.
        Buf.seek(0);
        TQDObjectList Back(true);
        Back.ReadData(&Buf);
        // Items(1) is "zwei". Extract takes it out of the list without freeing it, and unique_ptr
        // takes over the delete.
        std::unique_ptr<TObject> Taken(Back.Extract(Back.Items(1)));
        // Deleting "eins" frees it, leaving the list empty with nothing left to free.
        Back.Delete(0);
        QCOMPARE(Back.Count(), 0);
        QCOMPARE(static_cast<TTestItem *>(Taken.get())->Value(), QStringLiteral("zwei"));
    }

    void notOwningListStillForgetsElementsItDidNotRead()
    {
        // Elements added by the program to a not-owning list stay the program's.
        TTestItem Local(QStringLiteral("lokal"));
        {
            TQDObjectList List(false);
            List.Add(&Local);
        }
        QCOMPARE(Local.Value(), QStringLiteral("lokal"));
    }

    // Class names are matched without regard to case. The object created reports the registered
    // spelling, not the spelling read from the stream.
    void classNameMatchesWithoutRegardToCase()
    {
        QBuffer Buf;
        Buf.setData(ListBytes(true, {ItemRecord(QStringLiteral("ttestitem"), QStringLiteral("x")),
                                     ItemRecord(QStringLiteral("TTESTITEM"), QStringLiteral("y"))}));
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        List.ReadData(&Buf);
        QCOMPARE(Values(List), QStringList({QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(List.Items(0)->ClassName(), QStringLiteral("TTestItem"));
    }

    // The first record is added before the unknown name throws, and the list keeps it.
    void unknownClassKeepsWhatWasReadBefore()
    {
        QBuffer Buf;
        Buf.setData(ListBytes(true, {ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("x")),
                                     ItemRecord(QStringLiteral("TUnbekannt"), QStringLiteral("y"))}));
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        QCOMPARE(MessageOf<EClassNotFound>([&] { List.ReadData(&Buf); }),
                 QStringLiteral("Klasse <TUnbekannt> ist nicht registriert"));
        QCOMPARE(Values(List), QStringList({QStringLiteral("x")}));
    }

    // A name one letter off from the previous record's name is refused like any unknown name, and
    // the earlier element is kept.
    void nameOneLetterOffThePreviousRecordsIsRefused()
    {
        QBuffer Buf;
        Buf.setData(ListBytes(true, {ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("x")),
                                     ItemRecord(QStringLiteral("TTestIteX"), QStringLiteral("y"))}));
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        QCOMPARE(MessageOf<EClassNotFound>([&] { List.ReadData(&Buf); }),
                 QStringLiteral("Klasse <TTestIteX> ist nicht registriert"));
        QCOMPARE(Values(List), QStringList({QStringLiteral("x")}));
    }

    // The middle element is a nested list written through the inherited WriteData. atEnd after the
    // read shows the nested record was consumed exactly, so the third record was read from the
    // right place.
    void recordsOfDifferentClassesInOneList()
    {
        TQDObjectList Source;
        Source.Add(new TTestItem(QStringLiteral("a")));
        auto *Inner = new TTestList(true);
        Inner->Add(new TTestItem(QStringLiteral("b")));
        Source.Add(Inner);
        Source.Add(new TTestItem(QStringLiteral("c")));
        QBuffer Buf;
        Buf.open(QIODevice::ReadWrite);
        Source.WriteData(&Buf);
        Buf.seek(0);

        TQDObjectList Back;
        Back.ReadData(&Buf);
        QVERIFY(Buf.atEnd());
        QCOMPARE(Back.Count(), 3);
        auto *First = dynamic_cast<TTestItem *>(Back.Items(0));
        auto *Middle = dynamic_cast<TTestList *>(Back.Items(1));
        auto *Last = dynamic_cast<TTestItem *>(Back.Items(2));
        QVERIFY(First && Middle && Last);
        QCOMPARE(First->Value(), QStringLiteral("a"));
        QCOMPARE(Values(*Middle), QStringList({QStringLiteral("b")}));
        QCOMPARE(Last->Value(), QStringLiteral("c"));
    }

    void changedLoaderNameTakesEffect()
    {
        // GetRegistration hands back the live registration, so changing its loader name affects
        // every later read.
        TMyObjItem *Item = GetRegistration(QStringLiteral("TTestItem"));
        QVERIFY(Item);
        // The guard restores the name even when a failed QCOMPARE returns early, so later tests
        // still load with LoadItem.
        const auto Restore = qScopeGuard([Item] { Item->SetLoaderName(QStringLiteral("LoadItem")); });
        QBuffer Buf;
        Buf.setData(ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("x")));
        Buf.open(QIODevice::ReadOnly);
        Item->SetLoaderName(QStringLiteral("NoSuchLoad"));
        // The delete frees the object if the read unexpectedly succeeds.
        QCOMPARE(MessageOf<EClassNotFound>([&] { delete ReadObjectFromStream(&Buf); }),
                 QStringLiteral("Die Load-Methode <NoSuchLoad> wurde nicht gefunden"));
        // A lowercase spelling still finds LoadItem, so method names are looked up without regard
        // to case.
        Item->SetLoaderName(QStringLiteral("loaditem"));
        // The failed read already consumed the class name; rewind to read the record again.
        Buf.seek(0);
        std::unique_ptr<TObject> Obj(ReadObjectFromStream(&Buf));
        QCOMPARE(static_cast<TTestItem *>(Obj.get())->Value(), QStringLiteral("x"));
    }

    void capacityErrorBeforeAnyElementIsRead_data()
    {
        QTest::addColumn<qint32>("count");
        QTest::newRow("count below the elements held") << 2;
        QTest::newRow("negative count") << -1;
    }

    // The list already holds 3 elements, and a count of 2 or -1 is refused. Position 5 shows only
    // the flag and the count were read, and the message repeats the count. The list keeps its 3
    // elements, with no record read.
    void capacityErrorBeforeAnyElementIsRead()
    {
        QFETCH(qint32, count);
        TQDObjectList List;
        for (int I = 0; I < 3; ++I)
            List.Add(new TTestItem(QString::number(I)));
        QBuffer Buf;
        Buf.setData(ListBytes(true, {ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("new"))}, count));
        Buf.open(QIODevice::ReadOnly);
        QCOMPARE(MessageOf<EListError>([&] { List.ReadData(&Buf); }),
                 QStringLiteral("Kapazität der Liste ist erschöpft (%1)").arg(count));
        QCOMPARE(Buf.pos(), qint64(5));
        QCOMPARE(List.Count(), 3);
    }

    // ReadData appends after existing elements rather than clearing the list first.
    void readAppendsBehindExistingElements()
    {
        TQDObjectList List;
        List.Add(new TTestItem(QStringLiteral("alt")));
        QBuffer Buf;
        Buf.setData(ListBytes(true, {ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("a")),
                                     ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("b"))}));
        Buf.open(QIODevice::ReadOnly);
        List.ReadData(&Buf);
        QCOMPARE(Values(List), QStringList({QStringLiteral("alt"), QStringLiteral("a"), QStringLiteral("b")}));
    }

    // Each row pairs a damaged stream with the expected message and the elements still held when
    // reading stops.
    void damagedCountKeepsWhatWasRead_data()
    {
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("kept");
        const QByteArray Good = ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("abc"));
        QTest::newRow("count 10, one complete element")
            << ListBytes(true, {Good}, 10) << QStringLiteral("Stream-Lesefehler") << QStringList{QStringLiteral("abc")};
        QTest::newRow("count far beyond the stream")
            << ListBytes(true, {Good}, 0x7FFFFFFF) << QStringLiteral("Stream-Lesefehler") << QStringList{QStringLiteral("abc")};
        // The count of 1000 exceeds what the stream holds, but the class error in the first record
        // comes first and nothing is kept.
        QTest::newRow("unregistered class in the first record, count beyond the stream")
            << ListBytes(true, {ItemRecord(QStringLiteral("TFremd"), QStringLiteral("x"))}, 1000)
            << QStringLiteral("Klasse <TFremd> ist nicht registriert") << QStringList{};
        QTest::newRow("unregistered class after a good record")
            << ListBytes(true, {Good, ItemRecord(QStringLiteral("TFremd"), QStringLiteral("x"))}, 50)
            << QStringLiteral("Klasse <TFremd> ist nicht registriert") << QStringList{QStringLiteral("abc")};
    }

    void damagedCountKeepsWhatWasRead()
    {
        QFETCH(QByteArray, stream);
        QFETCH(QString, message);
        QFETCH(QStringList, kept);
        QBuffer Buf;
        Buf.setData(stream);
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        // Caught as EZavError so the read-error rows and the class-error rows go through the same
        // check.
        QCOMPARE(MessageOf<EZavError>([&] { List.ReadData(&Buf); }), message);
        QCOMPARE(Values(List), kept);
        // Nothing was reserved for the damaged count.
        QVERIFY(List.Capacity() < 1000);
    }

    void damagedStreamsFailWithReadError_data()
    {
        QTest::addColumn<QByteArray>("stream");
        const QByteArray Good = ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("abc"));
        // Cutting the last byte leaves the final UTF-16 unit of the value half present.
        QTest::newRow("ends inside a counted string") << ListBytes(true, {Good.left(Good.size() - 1)});
        // Only two of the four length bytes of the class name remain.
        QTest::newRow("ends inside a length") << ListBytes(true, {Good.left(2)});
        // The flag and two of the four count bytes.
        QTest::newRow("ends before the count") << Bytes({1, 0, 0});
        QTest::newRow("empty stream") << QByteArray();
        QTest::newRow("string length beyond the stream")
            << ListBytes(true, {CountedString(QStringLiteral("TTestItem")) + Int32(0x7FFFFFFF) + Bytes({0x61, 0})});
        QTest::newRow("element count beyond an empty rest") << ListBytes(true, {}, 0x7FFFFFFF);
    }

    void damagedStreamsFailWithReadError()
    {
        QFETCH(QByteArray, stream);
        QBuffer Buf;
        Buf.setData(stream);
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        QCOMPARE(MessageOf<EReadError>([&] { List.ReadData(&Buf); }), QStringLiteral("Stream-Lesefehler"));
        // No element is added when the record fails partway through.
        QCOMPARE(List.Count(), 0);
        // Nothing was reserved for the damaged count.
        QVERIFY(List.Capacity() < 1000);
    }

    void deeplyNestedListsFailInsteadOfOverflowingTheStack()
    {
        // Lists of lists, each holding the next: legitimate a few levels deep, damage at
        // a hundred thousand.
        QByteArray Level = CountedString(QStringLiteral("TTestList")) + Bytes({1}) + Int32(1);
        // The outer header: owning, one element. Each Level is a TTestList record that owns
        // exactly one element, namely the next Level. Empty closes the chain with a list of count
        // 0.
        QByteArray Stream = Bytes({1}) + Int32(1);
        for (int I = 0; I < 100000; ++I)
            Stream += Level;
        const QByteArray Empty = CountedString(QStringLiteral("TTestList")) + Bytes({1}) + Int32(0);
        Stream += Empty;
        QBuffer Buf;
        Buf.setData(Stream);
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        QCOMPARE(MessageOf<EReadError>([&] { List.ReadData(&Buf); }), QStringLiteral("Stream-Lesefehler"));
        QCOMPARE(List.Count(), 0);

        // Three levels still read.
        Stream = Bytes({1}) + Int32(1) + Level + Level + Empty;
        // Close before setData, because QBuffer takes new data only while closed.
        Buf.close();
        Buf.setData(Stream);
        Buf.open(QIODevice::ReadOnly);
        List.ReadData(&Buf);
        QCOMPARE(List.Count(), 1);
    }

    void failedReadOfANotOwningListFreesWhatItRead()
    {
        // The inner list says it owns nothing and fails after one element: the element must
        // not leak (LeakSanitizer watches this in the sanitizer build).
        const QByteArray Item = ItemRecord(QStringLiteral("TTestItem"), QStringLiteral("a"));
        // The inner list is non-owning with a count of 2: one full item, then five bytes of the
        // next record. Those five are the four-byte length of "TTestItem" plus one byte of its
        // first unit, so the read fails inside the second class name.
        const QByteArray Inner = CountedString(QStringLiteral("TTestList")) + Bytes({0}) + Int32(2) + Item + Item.left(5);
        QBuffer Buf;
        Buf.setData(Bytes({1}) + Int32(1) + Inner);
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        QCOMPARE(MessageOf<EReadError>([&] { List.ReadData(&Buf); }), QStringLiteral("Stream-Lesefehler"));
        // The inner list whose read failed is not added to the outer list.
        QCOMPARE(List.Count(), 0);
    }

    void namedOperationsAreInheritedFromTheBase()
    {
        auto *Inner = new TTestList(true);
        Inner->Add(new TTestItem(QStringLiteral("innen")));
        TQDObjectList Outer;
        Outer.Add(Inner);
        QBuffer Buf;
        Buf.open(QIODevice::ReadWrite);
        Outer.WriteData(&Buf);
        Buf.seek(0);
        TQDObjectList Back;
        Back.ReadData(&Buf);
        QCOMPARE(Back.Count(), 1);
        auto *BackInner = dynamic_cast<TTestList *>(Back.Items(0));
        QVERIFY(BackInner);
        // The ownership flag of the nested list survives the round trip through the inherited
        // operations.
        QVERIFY(BackInner->OwnsObjects());
        QCOMPARE(Values(*BackInner), QStringList({QStringLiteral("innen")}));
    }

    void registryFailures()
    {
        QBuffer Buf;
        Buf.open(QIODevice::ReadWrite);
        // A null object is refused before anything reaches the buffer.
        QCOMPARE(MessageOf<EClassNotFound>([&] { WriteObjectToStream(nullptr, &Buf); }),
                 QStringLiteral("Quellobjekt: Zeiger nicht initialisiert"));
        QCOMPARE(Buf.size(), qint64(0));

        TQDObjectList Unregistered;
        // Only the subclass TTestList was registered, so the base list class itself is unknown for
        // writing and nothing is written.
        QCOMPARE(MessageOf<EClassNotFound>([&] { WriteObjectToStream(&Unregistered, &Buf); }),
                 QStringLiteral("Klasse <TQDObjectList> ist nicht registriert"));
        QCOMPARE(Buf.size(), qint64(0));

        TBrokenItem Broken;
        QCOMPARE(MessageOf<EClassNotFound>([&] { WriteObjectToStream(&Broken, &Buf); }),
                 QStringLiteral("Die Store-Methode <NoSuchStore> wurde nicht gefunden"));
        // The class name is already written when the storer turns out to be missing.
        QCOMPARE(Buf.data(), CountedString(QStringLiteral("TBrokenItem")));

        // The class name written above is read back and resolves to TBrokenItem, and then its load
        // method is not found.
        Buf.seek(0);
        QCOMPARE(MessageOf<EClassNotFound>([&] { delete ReadObjectFromStream(&Buf); }),
                 QStringLiteral("Die Load-Methode <NoSuchLoad> wurde nicht gefunden"));
    }

    void firstRegistrationWins()
    {
        // A second registration for the same class is ignored; the names from initTestCase remain.
        // Qt Test runs functions in declaration order, after changedLoaderNameTakesEffect has
        // restored LoadItem.
        RegisterStreamClass(TTestItem::ClassInfo(), QStringLiteral("Other"), QStringLiteral("Names"));
        const TMyObjItem *Item = GetRegistration(QStringLiteral("tTestItem"));
        QVERIFY(Item);
        QCOMPARE(Item->LoaderName(), QStringLiteral("LoadItem"));
        QCOMPARE(Item->StorerName(), QStringLiteral("StoreItem"));
        // An unknown name gives nullptr, not an exception.
        QCOMPARE(GetRegistration(QStringLiteral("TNichtDa")), nullptr);
    }

    void oldStyleClassNameIsAShortString()
    {
        QBuffer Buf;
        // With the second argument true, the class name is read as a short string: length byte 9,
        // then nine single-byte characters, then the counted string the loader reads.
        Buf.setData(Bytes({9}) + QByteArray("TTestItem") + CountedString(QStringLiteral("alt")));
        Buf.open(QIODevice::ReadOnly);
        std::unique_ptr<TObject> Obj(ReadObjectFromStream(&Buf, true));
        QCOMPARE(static_cast<TTestItem *>(Obj.get())->Value(), QStringLiteral("alt"));
    }

    void writeToAReadOnlyStreamFails()
    {
        QByteArray Data;
        // The buffer is open ReadOnly, and even an empty list writes its flag byte, so the very
        // first write fails.
        QBuffer Buf(&Data);
        Buf.open(QIODevice::ReadOnly);
        TQDObjectList List;
        QCOMPARE(MessageOf<EWriteError>([&] { List.WriteData(&Buf); }), QStringLiteral("Stream-Schreibfehler"));
    }

    void fileRoundTripAndFileErrors()
    {
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        // A name with a space and a non-ASCII letter checks that paths pass through unchanged.
        const QString Path = Dir.filePath(QStringLiteral("liste ä.bin"));
        TQDObjectList List;
        List.Add(new TTestItem(QStringLiteral("datei")));
        List.SaveToFile(Path);
        std::unique_ptr<TQDObjectList> Back = TQDObjectList::CreateFromFile(Path);
        QCOMPARE(Values(*Back), QStringList({QStringLiteral("datei")}));

        const QString Missing = Dir.filePath(QStringLiteral("fehlt/liste.bin"));
        // The directory in the path does not exist, so the file cannot be created. The message
        // quotes the path and appends a reason, which the size check below requires to be there.
        const QString CreateMsg = MessageOf<EFCreateError>([&] { List.SaveToFile(Missing); });
        QVERIFY2(CreateMsg.startsWith(QStringLiteral("Datei \"%1\" kann nicht erstellt werden. ").arg(Missing)),
                 qPrintable(CreateMsg));
        QVERIFY(CreateMsg.size() > QStringLiteral("Datei \"%1\" kann nicht erstellt werden. ").arg(Missing).size());

        TQDObjectList Target;
        // The open message shows the path without quotes, unlike the create message.
        const QString OpenMsg = MessageOf<EFOpenError>([&] { Target.LoadFromFile(Missing); });
        QVERIFY2(OpenMsg.startsWith(QStringLiteral("Datei %1 kann nicht geöffnet werden. ").arg(Missing)),
                 qPrintable(OpenMsg));
        // A directory path is also refused at open time.
        const QString DirMsg = MessageOf<EFOpenError>([&] { Target.LoadFromFile(Dir.path()); });
        QVERIFY2(DirMsg.startsWith(QStringLiteral("Datei %1 kann nicht geöffnet werden.").arg(Dir.path())),
                 qPrintable(DirMsg));
    }

    void failedSaveLeavesTheOldFile()
    {
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString Path = Dir.filePath(QStringLiteral("liste.bin"));
        TQDObjectList Good;
        Good.Add(new TTestItem(QStringLiteral("gut")));
        Good.SaveToFile(Path);
        QFile Before(Path);
        QVERIFY(Before.open(QIODevice::ReadOnly));
        const QByteArray OldBytes = Before.readAll();
        Before.close();

        // The second element cannot be stored: the file being replaced stays as it was.
        TQDObjectList Bad;
        Bad.Add(new TTestItem(QStringLiteral("neu")));
        // The unregistered TQDObjectList makes the save fail after "neu" has been written.
        Bad.Add(new TQDObjectList);
        QCOMPARE(MessageOf<EClassNotFound>([&] { Bad.SaveToFile(Path); }),
                 QStringLiteral("Klasse <TQDObjectList> ist nicht registriert"));
        QVERIFY(Before.open(QIODevice::ReadOnly));
        QCOMPARE(Before.readAll(), OldBytes);
        Before.close();
        // The temporary returned by CreateFromFile lives until the end of the full expression,
        // long enough for Values to copy the strings.
        QCOMPARE(Values(*TQDObjectList::CreateFromFile(Path)), QStringList{QStringLiteral("gut")});
        // No temporary file is left behind.
        QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("liste.bin")});
    }

    void saveToAFullDiskFails()
    {
        // /dev/full is the Linux device whose writes fail with "no space left on device".
        if (!QFileInfo::exists(QStringLiteral("/dev/full")))
            QSKIP("no /dev/full here");
        TQDObjectList List;
        // 70000 UTF-16 units make a record of more than 140000 bytes.
        List.Add(new TTestItem(QString(70000, u'x')));
        // The file and the reason, not just that a stream failed.
        QCOMPARE(MessageOf<EWriteError>([&] { List.SaveToFile(QStringLiteral("/dev/full")); }),
                 QStringLiteral("Datei \"/dev/full\" kann nicht geschrieben werden. Der Datenträger ist voll"));
        // The device is written to, never replaced by a file.
        QVERIFY(!QFileInfo(QStringLiteral("/dev/full")).isFile());
    }

    void fileCutShortKeepsWhatWasRead_data()
    {
        QTest::addColumn<int>("cut"); // bytes taken off the end; -1 leaves an empty file
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("last byte missing") << 1 << QStringList({QStringLiteral("eins"), QStringLiteral("zwei")});
        // Counted "drei" is 4 + 8 = 12 bytes. Cutting that much removes the last record's value,
        // leaving only its class name.
        QTest::newRow("last record missing but its class name")
            << int(CountedString(QStringLiteral("drei")).size())
            << QStringList({QStringLiteral("eins"), QStringLiteral("zwei")});
        QTest::newRow("empty file") << -1 << QStringList();
    }

    void fileCutShortKeepsWhatWasRead()
    {
        QFETCH(int, cut);
        QFETCH(QStringList, kept);
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString Path = Dir.filePath(QStringLiteral("liste.bin"));
        TQDObjectList Source;
        for (const char *V : {"eins", "zwei", "drei"})
            Source.Add(new TTestItem(QString::fromLatin1(V)));
        Source.SaveToFile(Path);
        QFile F(Path);
        QVERIFY(F.open(QIODevice::ReadWrite));
        // A negative cut truncates to zero bytes; otherwise the file is shortened by cut bytes.
        QVERIFY(F.resize(cut < 0 ? 0 : F.size() - cut));
        F.close();

        TQDObjectList List;
        QCOMPARE(MessageOf<EReadError>([&] { List.LoadFromFile(Path); }), QStringLiteral("Stream-Lesefehler"));
        QCOMPARE(Values(List), kept);
    }

    void loadRefusesWhatIsNoRegularFile()
    {
        QTemporaryDir Dir;
        QVERIFY(Dir.isValid());
        const QString Fifo = Dir.filePath(QStringLiteral("pipe"));
        // mkfifo returns 0 on success. The pipe has no writer, so only a refusal before opening
        // can avoid blocking.
        QCOMPARE(mkfifo(QFile::encodeName(Fifo).constData(), 0600), 0);
        TQDObjectList List;
        // Opening a pipe without a writer would block for ever.
        QCOMPARE(MessageOf<EFOpenError>([&] { List.LoadFromFile(Fifo); }),
                 QStringLiteral("Datei %1 kann nicht geöffnet werden. Keine reguläre Datei").arg(Fifo));
    }

    void indexErrorsNameTheIndex()
    {
        TQDObjectList List;
        // Index 0 on an empty list throws EListError, with the index in the message.
        QCOMPARE(MessageOf<EListError>([&] { List.Items(0); }),
                 QStringLiteral("Listenindex außerhalb des gültigen Bereichs (0)"));
    }

    void clipboardFormatIsStablePerName()
    {
        // Registering the same name again gives the same identifier that cf_TQDObject holds; a
        // different name gives a different one.
        QCOMPARE(RegisterClipboardFormat(QStringLiteral("Quandora Object")), cf_TQDObject);
        QVERIFY(RegisterClipboardFormat(QStringLiteral("Anderes Format")) != cf_TQDObject);
        // All identifiers checked here are at or above 0xC000.
        QVERIFY(cf_TQDObject >= 0xC000u);
    }
};

// Runs the tests with a QCoreApplication, so no GUI is needed. The moc include is required because
// the Q_OBJECT class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestQDStreamList)
#include "tst_qdstreamlist.moc"
