// The key in the exchange form: the same fixture as Access 2010, Access 2000, SQLite and on
// the test server builds the same 21 dictionaries; data fields are mapped by our table or
// the caller's, an unknown one is reported; sources that cannot be read are refused with
// their own message and the set in use stays as it was.

#include "ZAVDictionaries.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

QString Fixture(const QString &AName)
{
    return QDir(QStringLiteral(ZAVREX_KEY_EXCHANGE_DATA)).filePath(AName);
}

// Builds one line per entry in dictionary order, as "code=clear text/quantity type as a number",
// so two dictionaries compare equal only when they hold the same entries in the same order.
QStringList Entries(const TZAVDict *ADict)
{
    QStringList Result;
    for (int I = 0; I < ADict->Count(); ++I)
        Result.append(u"%1=%2/%3"_s.arg(ADict->Atom(I)->Abbr(), ADict->Atom(I)->ClearText())
                          .arg(int(ADict->Atom(I)->QuantityType())));
    return Result;
}

// Gives one line per dictionary, in set order, headed by its table name; comparing these lists
// checks a whole set at once and also checks that the built-in set was left untouched.
QStringList AllEntries(const TZAVDictionaries &ASet)
{
    QStringList Result;
    for (int I = 0; I < ASet.Count(); ++I)
        Result.append(ASet.Dictionary(I)->Tablename() + u": "_s + Entries(ASet.Dictionary(I)).join(u" | "_s));
    return Result;
}

// Quantity types of every entry of ACode in ATable.
QList<int> QuantityTypes(const TZAVDictionaries &ASet, const QString &ATable, const QString &ACode)
{
    QList<int> Result;
    const TZAVDict *Dict = ASet.GetDictionary(ATable);
    // A table the set does not have leaves Dict null, so the loop never runs and the result is
    // empty, the same as for a code that is absent; every match is collected, so repeated codes
    // show as a longer list.
    for (int I = 0; Dict && I < Dict->Count(); ++I) {
        if (Dict->Atom(I)->Abbr() == ACode)
            Result.append(int(Dict->Atom(I)->QuantityType()));
    }
    return Result;
}

// This schema is dropped with everything in it and created anew on each server run.
const QString ServerSchema = u"zavrex_key_exchange"_s;

// The SQLite fixture copied into ASchema of the server AAddress, every column as text.
void LoadIntoServer(const QString &AAddress, const QString &ASchema)
{
    TZavConnection Source;
    Source.SetConnectionString(ConnectionStringFor(Fixture(u"key_exchange.sqlite"_s)));
    Source.Open();
    TZavConnection Server;
    Server.SetConnectionString(ConnectionStringFor(AAddress));
    Server.Open();
    // CASCADE removes the tables of an earlier run, so every run starts from an empty schema.
    Server.ExecRaw(u"DROP SCHEMA IF EXISTS %1 CASCADE"_s.arg(ASchema));
    Server.ExecRaw(u"CREATE SCHEMA %1"_s.arg(ASchema));
    // Only these two tables are copied; the key is read from them alone.
    for (const QString &Table : {u"Schluesseltypen"_s, u"Woerterbuch"_s}) {
        QSqlQuery Read(Source.Database());
        QVERIFY(Read.exec(u"SELECT * FROM %1"_s.arg(Table)));
        const QSqlRecord Record = Read.record();
        QStringList Columns, Marks;
        for (int I = 0; I < Record.count(); ++I) {
            // Every column is created as text, and names are quoted so their case is kept as in
            // the SQLite fixture.
            Columns.append(u"\"%1\" text"_s.arg(Record.fieldName(I)));
            Marks.append(u"?"_s);
        }
        Server.ExecRaw(u"CREATE TABLE %1.\"%2\" (%3)"_s.arg(ASchema, Table, Columns.join(u", "_s)));
        QSqlQuery Insert(Server.Database());
        // There is one placeholder per column of the SELECT *, so the positional binds below fill
        // the columns in the same order they were read.
        QVERIFY(Insert.prepare(u"INSERT INTO %1.\"%2\" VALUES (%3)"_s.arg(ASchema, Table, Marks.join(u','))));
        while (Read.next()) {
            for (int I = 0; I < Record.count(); ++I)
                Insert.bindValue(I, Read.value(I).isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(Read.value(I).toString()));
            QVERIFY2(Insert.exec(), qPrintable(Insert.lastQuery()));
        }
    }
}

} // namespace

// QtTest runs these slots in their declared order, once each; initTestCase fills the members that
// every later slot compares against.
class TestKeyExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsTheSet_data();
    void buildsTheSet();
    void fieldsAreMappedByTableOrCaller_data();
    void fieldsAreMappedByTableOrCaller();
    void unreadableSources_data();
    void unreadableSources();
    void missingColumnIsNamed();
    void schemaInServerAddress();

private:
    // A copy of the SQLite fixture with an extra data field EXTRAFELD (one code) and the
    // table names in upper case.
    QString VariantWithExtraField();

    // Holds the files the tests create: the extra-field variant, the unreadable sources and the
    // copy without clear texts.
    QTemporaryDir FDir;
    // The set in use, passed to every Build; tables the source leaves without entries or skips are
    // kept from it.
    std::unique_ptr<TZAVDictionaries> FBuiltIn;
    // Snapshot taken before any build, compared again at the end of each test to prove that no
    // build changed the set in use.
    QStringList FBuiltInEntries;
    // The SQLite build with the default mapping, the reference every other source must match entry
    // by entry.
    QStringList FSqliteEntries;
};

void TestKeyExchange::initTestCase()
{
    QVERIFY(FDir.isValid());
    FBuiltIn = LoadDictionariesFromResource();
    QVERIFY(FBuiltIn);
    FBuiltInEntries = AllEntries(*FBuiltIn);
    const std::unique_ptr<TZAVKeyExchange> Key = TZAVKeyExchange::TryRead(Fixture(u"key_exchange.sqlite"_s));
    QVERIFY(Key);
    // The set returned by Build is a temporary that lives only until the end of this statement, so
    // only its entry lines are kept.
    FSqliteEntries = AllEntries(*Key->Build(TZAVKeyMapping(), FBuiltIn.get()));
}

void TestKeyExchange::buildsTheSet_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("Access 2010") << Fixture(u"key_exchange.accdb"_s);
    QTest::newRow("Access 2000") << Fixture(u"key_exchange.mdb"_s);
    QTest::newRow("SQLite") << Fixture(u"key_exchange.sqlite"_s);
    // The word "server" is only a marker; buildsTheSet replaces it with the address from the
    // environment, or skips the row.
    QTest::newRow("server schema") << u"server"_s;
}

void TestKeyExchange::buildsTheSet()
{
    QFETCH(QString, source);
    if (source == u"server") {
        const QString Address = qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
        if (Address.isEmpty())
            QSKIP("ZAVREX_TEST_POSTGRESQL not set");
        LoadIntoServer(Address, ServerSchema);
        source = Address + (Address.contains(u'?') ? u'&' : u'?') + u"schema="_s + ServerSchema;
    }
    const std::unique_ptr<TZAVKeyExchange> Key = TZAVKeyExchange::TryRead(source);
    QVERIFY(Key);
    TZAVKeyReport Report;
    const std::unique_ptr<TZAVDictionaries> Set = Key->Build(TZAVKeyMapping(), FBuiltIn.get(), &Report);

    // Expected counts, in the order the set must list its tables; S3BART, S3ASBBV and S3BZW take
    // their counts from the built-in set because they are kept from it, as Report.Kept and
    // TakenOver confirm below.
    const QList<QPair<QString, int>> Counts{
        {u"S3PETRO"_s, 229}, {u"S3FARBE"_s, 61}, {u"S3KSYS"_s, 39}, {u"S3HSYS"_s, 10},  {u"S3SART"_s, 4},
        {u"S3KALK"_s, 22},   {u"S3STRAT"_s, 45}, {u"S3GENES"_s, 30}, {u"S3BOGRP"_s, 42}, {u"S3ZUSAT"_s, 17},
        {u"S3BSBG"_s, 19},   {u"S3BSBV"_s, 15},  {u"S3FACH"_s, 28},  {u"S3KFIND"_s, 27}, {u"S3HFIND"_s, 27},
        {u"S3BART"_s, FBuiltIn->GetDictionary(u"S3BART"_s)->Count()},
        {u"S3ASBBV"_s, FBuiltIn->GetDictionary(u"S3ASBBV"_s)->Count()},
        {u"S3BZW"_s, FBuiltIn->GetDictionary(u"S3BZW"_s)->Count()},
        {u"S3VERT"_s, 13},   {u"S3BLAND"_s, 19}, {u"S3TK25"_s, 2}};
    QCOMPARE(Set->Count(), 21);
    // Both name and position are checked, so the order of the 21 tables is part of what a build
    // must give.
    for (int I = 0; I < 21; ++I) {
        QCOMPARE(Set->Dictionary(I)->Tablename(), Counts[I].first);
        QCOMPARE(Set->Dictionary(I)->Count(), Counts[I].second);
    }
    // Every source the same, entry by entry.
    QCOMPARE(AllEntries(*Set), FSqliteEntries);

    // Markers as the catalogue reader takes them: NULL, two markers, lower case.
    QCOMPARE(QuantityTypes(*Set, u"S3PETRO"_s, u"hz"_s), QList<int>{qtNone});
    QCOMPARE(QuantityTypes(*Set, u"S3PETRO"_s, u"x"_s), QList<int>{qtAnzahl});
    QCOMPARE(QuantityTypes(*Set, u"S3PETRO"_s, u"pf"_s), QList<int>{qtMenge});
    // "diverse" goes to S3PETRO; k stays in S3KALK as well, without its marker there.
    QCOMPARE(QuantityTypes(*Set, u"S3PETRO"_s, u"k"_s), QList<int>{qtStaerke});
    QCOMPARE(QuantityTypes(*Set, u"S3KALK"_s, u"k"_s), QList<int>{qtNone});
    // Repeated codes are kept.
    QCOMPARE(QuantityTypes(*Set, u"S3GENES"_s, u"agg"_s).size(), 2);
    QCOMPARE(QuantityTypes(*Set, u"S3KSYS"_s, u"GK."_s).size(), 2);
    // The made-up field is left out.
    QCOMPARE(QuantityTypes(*Set, u"S3PETRO"_s, u"zz1"_s), QList<int>());

    QStringList Lines;
    for (const TZAVKeyReport::TField &F : std::as_const(Report.Fields))
        Lines.append(u"%1 %2 %3"_s.arg(F.Field).arg(F.Rows).arg(F.Table));
    // There is one line per data field of the fixture, 23 in all, in source order with the
    // unmapped field last; the extra-field variant below has 24.
    QCOMPARE(Lines.size(), 23);
    // The fields mapped to S3PETRO add up to its count: PETRO gives 226 rows and "diverse" gives
    // 3, making 229.
    QVERIFY(Lines.contains(u"PETRO 226 S3PETRO"_s));
    QVERIFY(Lines.contains(u"diverse 3 S3PETRO"_s));
    // A field with no rows is still listed with its table, here as 0.
    QVERIFY(Lines.contains(u"BVER 0 S3ASBBV"_s));
    // An unknown field has no table, so its line ends with an empty table name after the blank.
    QCOMPARE(Lines.last(), u"FREMDFELD 2 "_s);
    QCOMPARE(Report.Kept.size(), 3);
    QCOMPARE(Report.Kept[0], qMakePair(u"S3BART"_s, u"Datenfeld BART ohne Einträge"_s));
    QCOMPARE(Entries(Set->GetDictionary(u"S3BART"_s)), Entries(FBuiltIn->GetDictionary(u"S3BART"_s)));

    // The window's way in: the same set, the kept ones named.
    QStringList TakenOver;
    // BuildSetFromDB gives the same set and names the kept tables in set order.
    const std::unique_ptr<TZAVDictionaries> Again = BuildSetFromDB(source, FBuiltIn.get(), &TakenOver);
    QCOMPARE(AllEntries(*Again), FSqliteEntries);
    QCOMPARE(TakenOver, (QStringList{u"S3BART"_s, u"S3ASBBV"_s, u"S3BZW"_s}));
    QCOMPARE(AllEntries(*FBuiltIn), FBuiltInEntries);
}

QString TestKeyExchange::VariantWithExtraField()
{
    // The variant is made once in FDir and reused, so every row of fieldsAreMappedByTableOrCaller
    // reads the same file.
    const QString Path = FDir.filePath(u"extra.sqlite"_s);
    if (QFile::exists(Path))
        return Path;
    QFile::copy(Fixture(u"key_exchange.sqlite"_s), Path);
    // QFile::copy also copies the fixture's permissions, so the owner is given write access before
    // the copy is changed.
    QFile(Path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    TZavConnection Conn;
    Conn.SetConnectionString(ConnectionStringFor(Path));
    Conn.Open();
    Conn.ExecRaw(u"INSERT INTO Schluesseltypen (Nebentypbez, Datenfeld, Langtext) VALUES ('Extra_Allg', 'EXTRAFELD', 'Extra')"_s);
    // The one entry of the extra field carries the marker Quant_Q, which the mapped row expects to
    // read as qtQuality.
    Conn.ExecRaw(u"INSERT INTO Woerterbuch (Typ, Kuerzel, Klartext, Attribute) VALUES ('Extra_Allg', 'ex', 'Extraeintrag', 'Quant_Q')"_s);
    // SQLite refuses a rename that only changes case: through a third name.
    Conn.ExecRaw(u"ALTER TABLE Woerterbuch RENAME TO w_tmp"_s);
    // After these renames the dictionary table is upper case and the key-type table lower case, so
    // the reader must find both regardless of case.
    Conn.ExecRaw(u"ALTER TABLE w_tmp RENAME TO WOERTERBUCH"_s);
    Conn.ExecRaw(u"ALTER TABLE Schluesseltypen RENAME TO s_tmp"_s);
    Conn.ExecRaw(u"ALTER TABLE s_tmp RENAME TO schluesseltypen"_s);
    return Path;
}

void TestKeyExchange::fieldsAreMappedByTableOrCaller_data()
{
    QTest::addColumn<TZAVKeyMapping>("mapping");
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("extraGoesTo");
    QTest::addColumn<QString>("kept");

    // With the default mapping, EXTRAFELD has no table and S3ZUSAT keeps its 17 entries; mapped to
    // S3ZUSAT (the name given in lower case), the one entry makes 18.
    QTest::newRow("defaults: unknown field left out") << TZAVKeyMapping() << u"S3ZUSAT"_s << 17 << QString() << QString();
    QTest::newRow("unknown field mapped, any case")
        << TZAVKeyMapping{{u"extrafeld"_s, u"S3ZUSAT"_s}} << u"S3ZUSAT"_s << 18 << u"S3ZUSAT"_s << QString();
    // Skipping "diverse" drops its 3 rows from S3PETRO, 229 - 3 = 226; mapping it to S3KALK
    // instead gives 22 + 3 = 25 there.
    QTest::newRow("diverse skipped") << TZAVKeyMapping{{u"diverse"_s, QString()}} << u"S3PETRO"_s << 226 << QString()
                                     << QString();
    QTest::newRow("diverse to S3KALK") << TZAVKeyMapping{{u"DIVERSE"_s, u"S3KALK"_s}} << u"S3KALK"_s << 25 << QString()
                                       << QString();
    // A count of -1 means the expected count is read from the built-in set, since a skipped FARBE
    // leaves S3FARBE as it is in the set in use.
    QTest::newRow("FARBE skipped: kept from the set in use")
        << TZAVKeyMapping{{u"FARBE"_s, QString()}} << u"S3FARBE"_s << -1 << QString() << u"S3FARBE"_s;
}

void TestKeyExchange::fieldsAreMappedByTableOrCaller()
{
    QFETCH(TZAVKeyMapping, mapping);
    QFETCH(QString, table);
    QFETCH(int, count);
    QFETCH(QString, extraGoesTo);
    QFETCH(QString, kept);

    const std::unique_ptr<TZAVKeyExchange> Key = TZAVKeyExchange::TryRead(VariantWithExtraField());
    QVERIFY(Key);
    const QList<TZAVKeyExchange::TField> Fields = Key->Fields();
    // The fixture's 23 fields plus EXTRAFELD make 24; EXTRAFELD has no default table, since the
    // built-in mapping does not know it.
    QCOMPARE(Fields.size(), 24);
    QCOMPARE(Fields.last().Field, u"EXTRAFELD"_s);
    QCOMPARE(Fields.last().Rows, 1);
    QCOMPARE(Fields.last().DefaultTable, QString());

    TZAVKeyReport Report;
    const std::unique_ptr<TZAVDictionaries> Set = Key->Build(mapping, FBuiltIn.get(), &Report);
    QCOMPARE(Set->Count(), 21);
    // Compares against the built-in count only in the row that uses the -1 marker.
    const int Expected = count >= 0 ? count : FBuiltIn->GetDictionary(table)->Count();
    QCOMPARE(Set->GetDictionary(table)->Count(), Expected);
    QCOMPARE(Report.Fields.last().Field, u"EXTRAFELD"_s);
    QCOMPARE(Report.Fields.last().Table, extraGoesTo);
    if (!extraGoesTo.isEmpty())
        QCOMPARE(QuantityTypes(*Set, extraGoesTo, u"ex"_s), QList<int>{qtQuality});
    const QString Text = Report.Text();
    QVERIFY2(Text.contains(extraGoesTo.isEmpty() ? u"Datenfeld EXTRAFELD: 1 Einträge nicht übernommen"_s
                                                 : u"Datenfeld EXTRAFELD: 1 Einträge → S3ZUSAT"_s),
             qPrintable(Text));
    if (!kept.isEmpty())
        QVERIFY2(Text.contains(kept + u" aus dem Satz in Gebrauch beibehalten (Datenfeld FARBE ausgelassen oder "
                                      u"anders zugeordnet)"_s),
                 qPrintable(Text));
    // Three tables are always kept from the set in use; a skipped FARBE adds S3FARBE as a fourth.
    QCOMPARE(Report.Kept.size(), kept.isEmpty() ? 3 : 4);
    QCOMPARE(AllEntries(*FBuiltIn), FBuiltInEntries);
}

void TestKeyExchange::unreadableSources_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");

    // Returns the first ABytes of a fixture, or an empty array if the fixture cannot be opened.
    const auto Head = [](const QString &AFixture, qint64 ABytes) {
        QFile F(Fixture(AFixture));
        return F.open(QIODevice::ReadOnly) ? F.read(ABytes) : QByteArray();
    };
    // Fills the bytes from their index alone, so the "random" file is the same on every run.
    QByteArray Random(5000, '\0');
    for (int I = 0; I < Random.size(); ++I)
        Random[I] = char((I * 7919 + 13) % 251);
    // A null array means no file is written at all; the empty-file row passes QByteArray(""),
    // which is empty but not null, so an empty file is created.
    QTest::newRow("missing file") << u"fehlt.sqlite"_s << QByteArray() << u"Die Datei „%1“ wurde nicht gefunden."_s;
    QTest::newRow("empty file") << u"leer.accdb"_s << QByteArray("") << u"Die Datei „%1“ ist leer."_s;
    QTest::newRow("folder") << u"ordner"_s << QByteArray("/") << u"„%1“ ist ein Ordner, keine Datenbankdatei."_s;
    QTest::newRow("text file") << u"schluessel.txt"_s << QByteArray("Kürzel;Klartext\nG;Kies\n")
                               << u"Die Datei „%1“ ist eine Textdatei, keine Datenbank."_s;
    QTest::newRow("random bytes") << u"zufall.mdb"_s << Random
                                  << u"Die Datei „%1“ ist weder eine Access- noch eine SQLite-Datenbank."_s;
    QTest::newRow("Access 2000 cut off") << u"kurz.mdb"_s << Head(u"key_exchange.mdb"_s, 100000)
                                         << u"Die Access-Datei „%1“ ist beschädigt und kann nicht gelesen werden."_s;
    QTest::newRow("Access 2010 cut at a page") << u"kurz.accdb"_s << Head(u"key_exchange.accdb"_s, 16384)
                                               << u"Die Access-Datei „%1“ ist beschädigt und kann nicht gelesen werden."_s;
    QTest::newRow("SQLite cut off") << u"kurz.sqlite"_s << Head(u"key_exchange.sqlite"_s, 30000)
                                    << u"Die SQLite-Datei „%1“ ist beschädigt und kann nicht gelesen werden."_s;
}

void TestKeyExchange::unreadableSources()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);

    const QString Path = FDir.filePath(name);
    // "/" is a marker that makes a directory under the name instead of a file.
    if (content == "/") {
        QVERIFY(QDir().mkpath(Path));
    } else if (!content.isNull()) {
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write(content);
    }
    // Both ways in, TryRead and the window's BuildSetFromDB, must throw the same
    // ECatalogueNotOpened, with the path filled into the message.
    for (int Way = 0; Way < 2; ++Way) {
        try {
            if (Way == 0)
                TZAVKeyExchange::TryRead(Path);
            else
                BuildSetFromDB(Path, FBuiltIn.get());
            QFAIL("an unreadable source was read");
        } catch (const ECatalogueNotOpened &E) {
            QCOMPARE(E.Message(), message.arg(Path));
        }
    }
    // A refused source must not change the set in use.
    QCOMPARE(AllEntries(*FBuiltIn), FBuiltInEntries);
}

void TestKeyExchange::missingColumnIsNamed()
{
    const QString Path = FDir.filePath(u"ohne-klartext.sqlite"_s);
    QVERIFY(QFile::copy(Fixture(u"key_exchange.sqlite"_s), Path));
    QFile(Path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        TZavConnection Conn;
        Conn.SetConnectionString(ConnectionStringFor(Path));
        Conn.Open();
        Conn.ExecRaw(u"ALTER TABLE Woerterbuch DROP COLUMN Klartext"_s);
    }
    try {
        TZAVKeyExchange::TryRead(Path);
        QFAIL("a key without clear texts was read");
    } catch (const ECatalogueNotOpened &E) {
        QCOMPARE(E.Message(), u"Der Tabelle „Woerterbuch“ in „%1“ fehlt die Spalte „Klartext“."_s.arg(Path));
    }
}

void TestKeyExchange::schemaInServerAddress()
{
    // Parse takes schema out of the query options and leaves the rest, here sslmode, in Options;
    // Display must keep the schema so that parsing its result gives it back.
    const TZavServerAddress Address =
        TZavServerAddress::Parse(u"postgresql://geo@db.example:5433/katalog?schema=schluessel&sslmode=require"_s);
    QCOMPARE(Address.Schema, u"schluessel"_s);
    QCOMPARE(Address.Options, QStringList{u"sslmode=require"_s});
    QCOMPARE(TZavServerAddress::Parse(Address.Display()).Schema, u"schluessel"_s);
    // An empty schema value is refused by Parse itself, before any server is contacted.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, TZavServerAddress::Parse(u"postgresql://h/db?schema="_s));

    const QString Server = qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
    if (Server.isEmpty())
        QSKIP("ZAVREX_TEST_POSTGRESQL not set");
    // A schema the server does not have is said so, not read as a key without tables.
    const QString Missing = Server + (Server.contains(u'?') ? u'&' : u'?') + u"schema=gibt_es_nicht"_s;
    try {
        TZAVKeyExchange::TryRead(Missing);
        QFAIL("a missing schema was read");
    } catch (const ECatalogueNotOpened &E) {
        QVERIFY2(E.Message().contains(u"Das Schema „gibt_es_nicht“ gibt es auf dem Server"_s), qPrintable(E.Message()));
    }
}

QTEST_GUILESS_MAIN(TestKeyExchange)
#include "tst_keyexchange.moc"
