// Taking Access borehole catalogues over into catalogue files, on the Access fixtures: every
// value arrives exactly, table names keep their prefix, refusals and cancels leave no
// target, the source is only read. Which source tables are taken, left out or refused is
// decided on names alone, tested on lists no fixture holds.

#include "AccessImport.h"
#include "DMBorehole.h"
#include "DatabaseTestUtil.h"
#include "ZavAccessFile.h"
#include "ZavDatabaseError.h"
#include "ZavTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using namespace Qt::Literals::StringLiterals;

namespace {

// Resolves a fixture name against the ZAVREX_ACCESS_DATA directory given to the build, so every
// slot reads the same Access files wherever the test runs.
QString AccessData(const QString &AName)
{
    return QDir(QStringLiteral(ZAVREX_ACCESS_DATA)).filePath(AName);
}

// Equal as stored: the same type class, NULL only with NULL, doubles bit for bit.
bool SameValue(const QVariant &A, const QVariant &B)
{
    // A NULL matches only a NULL, so an empty text or a zero read back for a NULL source value
    // fails the comparison.
    if (A.isNull() || B.isNull())
        return A.isNull() && B.isNull();
    // As soon as either side is a double, both are converted and their bytes compared, so 0.0 and
    // -0.0 differ and a value that lost its last bit on the way is caught, which == on doubles
    // could let pass.
    if (A.typeId() == QMetaType::Double || B.typeId() == QMetaType::Double) {
        const double X = A.toDouble(), Y = B.toDouble();
        return std::memcmp(&X, &Y, sizeof X) == 0;
    }
    // Text must stay text: a string on one side and a number on the other fails even when their
    // printed forms agree.
    if (A.typeId() == QMetaType::QString || B.typeId() == QMetaType::QString)
        return A.typeId() == B.typeId() && A.toString() == B.toString();
    // Byte arrays compare by content, the path binary columns take.
    if (A.typeId() == QMetaType::QByteArray || B.typeId() == QMetaType::QByteArray)
        return A.toByteArray() == B.toByteArray();
    // Everything left, integers of any width and booleans, is compared as a 64-bit integer, so an
    // int16 read as int and stored as qlonglong still matches.
    return A.toLongLong() == B.toLongLong();
}

} // namespace

// Each slot writes its targets under FDir or its own temporary directory, and the fixtures are
// read but never changed, so the slots do not depend on one another's files.
class TestAccessImport : public QObject
{
    Q_OBJECT

private slots:
    // One data row per Access format, so both file generations go through the same value-by-value
    // check.
    void everyValueArrives_data();
    void everyValueArrives();
    void specialValues_data();
    void specialValues();
    void prefixedTablesResolve();
    void refusedWithoutTarget_data();
    void refusedWithoutTarget();
    void cancelLeavesNothing();
    void chooseTables_data();
    void chooseTables();

private:
    // Holds the targets the slots write and lives as long as the test object, which lets
    // specialValues import once and reuse that copy for all its rows.
    QTemporaryDir FDir;
};

void TestAccessImport::everyValueArrives_data()
{
    QTest::addColumn<QString>("source");
    QTest::newRow("Access 2010") << u"boreholes.accdb"_s;
    QTest::newRow("Access 2000") << u"boreholes.mdb"_s;
}

void TestAccessImport::everyValueArrives()
{
    QFETCH(QString, source);
    const QString Source = AccessData(source);
    // The source bytes are taken before the import and compared after it, proving the import never
    // writes to the Access file.
    const QByteArray SourceBytes = FileBytes(Source);
    const QString Target = FDir.filePath(source + u".sqlite"_s);
    const TAccessImportReport Report = ImportAccessCatalogue(Source, Target);
    QCOMPARE(FileBytes(Source), SourceBytes); // only read
    // Empty skip lists mean every table and every column of the fixture found a place in the
    // schema.
    QCOMPARE(Report.SkippedColumns, QStringList());
    QCOMPARE(Report.SkippedTables, QStringList());
    QCOMPARE(Report.Rows.size(), 15);

    // The source is read a second time, directly and apart from the import, to serve as the
    // reference for every value.
    const TZavAccessFile Access(Source);
    TZavConnection Conn;
    Conn.SetConnectionString(u"Provider=SQLite;Data Source="_s + Target);
    Conn.Open();
    // Each reported table is checked three ways: its reported row count, its row count in the
    // copy, then every cell.
    for (const auto &[Name, Rows] : Report.Rows) {
        const TZavAccessFile::TTable Table = Access.ReadTable(Name);
        QCOMPARE(Rows, int(Table.Rows.size()));
        TZavTable Copy(Conn);
        Copy.SetTableName(Name);
        Copy.Open();
        QCOMPARE(Copy.RecordCount(), int(Table.Rows.size()));
        // Rows are matched by position, so the check also requires the copy to keep the source's
        // row order.
        for (const QList<QVariant> &Row : Table.Rows) {
            for (int C = 0; C < Table.Columns.size(); ++C) {
                const QVariant Stored = Copy.FieldByName(Table.Columns[C]).Value();
                // The failure message names table, column and both values as text.
                QVERIFY2(SameValue(Row[C], Stored), qPrintable(u"%1.%2: %3 / %4"_s.arg(Name, Table.Columns[C],
                                                                                       Row[C].toString(), Stored.toString())));
            }
            // Advancing once per source row keeps the cursor of the copy in step with Table.Rows.
            Copy.Next();
        }
    }
    // The copy is a catalogue like any other.
    TDMBorehole DM;
    // Opening the copy through the borehole data module shows the import yields a file the
    // application accepts, and that the plain S3STAMM name is found in it.
    QVERIFY(DM.ConnectToDatabase(Target));
    QCOMPARE(DM.S3Tablename(), u"S3STAMM"_s);
}

void TestAccessImport::specialValues_data()
{
    // Each row is a query against the copy of the accdb fixture and the text its first field must
    // read as.
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("umlauts and ß") << u"SELECT ANAME FROM S3STAMM WHERE LOCID=1"_s
                                   << u"Brunnen Großenhain Süd-Öst, Überlauf äöü ÄÖÜ ß"_s;
    // The count is 1 only if the checked columns of that row stayed NULL, not 0 or empty text.
    QTest::newRow("NULL in every column of a row")
        << u"SELECT count(*) FROM S3STAMM WHERE LOCID=2 AND PRJ_ID IS NULL AND RECID IS NULL AND EPSG IS NULL"_s << u"1"_s;
    // quote() prints text in single quotes and NULL as NULL, so two empty strings give four quote
    // marks while two NULLs would give NULLNULL.
    QTest::newRow("empty text stays text") << u"SELECT quote(SHORTNAME)||quote(BART) FROM S3STAMM WHERE LOCID=3"_s
                                           << u"''''"_s;
    // quote() prints a REAL without quotes, so a number stored as text would fail with quotes
    // around it.
    QTest::newRow("12.5 and 3456789.5") << u"SELECT quote(ZCOORDE)||' '||quote(XCOORD) FROM S3STAMM WHERE LOCID=3"_s
                                        << u"12.5 3456789.5"_s;
    QTest::newRow("negative coordinates") << u"SELECT quote(YCOORD)||' '||quote(ZCOORDB) FROM S3STAMM WHERE LOCID=3"_s
                                          << u"-5678901.25 -3.25"_s;
    // SQLite compares exactly here, so 1 requires the stored double to equal the sum bit for bit,
    // not merely print alike.
    QTest::newRow("0.1 + 0.2 bit for bit") << u"SELECT OST = 0.1 + 0.2 FROM S3STAMM WHERE LOCID=1"_s << u"1"_s;
    // Dates are stored as days with the time as fraction: 44272.34375 is day 44272 plus 0.34375 of
    // a day, that is 8:15.
    QTest::newRow("a date with its time") << u"SELECT quote(GWDATUM) FROM S3GRUNDW WHERE LOCID=1 AND RECID=2"_s
                                          << u"44272.34375"_s;
    // A date before the zero day is a negative number of days and must arrive as the very same
    // number.
    QTest::newRow("a date before 1899-12-30") << u"SELECT quote(ERFDATUM) FROM S3STAMM WHERE LOCID=3"_s << u"-1.5"_s;
    QTest::newRow("GWZEIT 0 and negative") << u"SELECT group_concat(GWZEIT) FROM S3GRUNDW WHERE LOCID=1"_s
                                           << u"-24,0"_s;
    // Both ends of the int32 range and the lowest int16 value show that no value is narrowed or
    // clipped.
    QTest::newRow("integer limits") << u"SELECT ARNUM||' '||BIDEXT||' '||GRUNDWASS FROM S3STAMM WHERE LOCID=3"_s
                                    << u"2147483647 -2147483648 -32768"_s;
    // The remark fills the 254-character limit of ERGBEM exactly.
    QTest::newRow("the column-sized remark") << u"SELECT length(ERGBEM) FROM S3SCHDAT WHERE LOCID=1 AND RECID=5"_s
                                             << u"254"_s;
    // Reading the last five characters of the memo shows it arrived whole rather than cut at some
    // length.
    QTest::newRow("a memo whole") << u"SELECT substr(INTNOTIZ, -5) FROM S3SCHDAT WHERE LOCID=1 AND RECID=5"_s
                                  << u"Ende."_s;
}

void TestAccessImport::specialValues()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    const QString Target = FDir.filePath(u"special.sqlite"_s);
    // The file persists in FDir, so only the first row imports and the later rows query the same
    // copy.
    if (!QFile::exists(Target))
        ImportAccessCatalogue(AccessData(u"boreholes.accdb"_s), Target);
    TZavConnection Conn;
    Conn.SetConnectionString(u"Provider=SQLite;Data Source="_s + Target);
    Conn.Open();
    TZavQuery Q(Conn);
    Q.SetSQL(query);
    Q.Open();
    // Each query yields one row; its first field as text must equal the expected string.
    QCOMPARE(Q.Fields(0).AsString(), expected);
}

void TestAccessImport::prefixedTablesResolve()
{
    const QString Target = FDir.filePath(u"prefixed.sqlite"_s);
    const TAccessImportReport Report = ImportAccessCatalogue(AccessData(u"boreholes_prefixed.accdb"_s), Target);
    // The first reported table carries the prefixed name under which the source holds it, and Rows
    // lists only the four tables the source has.
    QCOMPARE(Report.Rows.first(), (QPair<QString, int>(u"GEODIN_LOC_S3STAMM"_s, 1)));
    QCOMPARE(Report.Rows.size(), 4);
    QCOMPARE(Report.SkippedTables, QStringList());
    TDMBorehole DM;
    // The data module finds the prefixed names in the copy, so the prefix survives the import
    // instead of being reduced to the plain name.
    QVERIFY(DM.ConnectToDatabase(Target));
    QCOMPARE(DM.S3Tablename(), u"GEODIN_LOC_S3STAMM"_s);
    QCOMPARE(DM.S3SchichtTablename(), u"GEODIN_LOC_S3SCHDAT"_s);
    // Opening the borehole table reads the one row of the prefixed fixture through the prefixed
    // name.
    QVERIFY(DM.OpenTblBorehole());
    QCOMPARE(DM.QyStamm.FieldByName(u"ANAME"_s).AsString(), u"Präfix-Bohrung Nr. 1"_s);
    // The tables the source lacks keep their plain names.
    QVERIFY(DM.ConnBorehole.GetTableNames().contains(u"S3ARCHIV"_s));
}

void TestAccessImport::refusedWithoutTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("text file") << u"text"_s << u"keine Access-Datei"_s;
    QTest::newRow("no borehole catalogue") << u"catalogue"_s
                                           << u"es fehlen die Tabellen S3STAMM, S3SCHDAT, S3GRUNDW, S3PROBEN"_s;
    // Truncated and randomised sources only have to be refused; their wording is not checked.
    QTest::newRow("truncated to half") << u"half"_s << QString();
    QTest::newRow("truncated to three pages") << u"three pages"_s << QString();
    QTest::newRow("random bytes after the header") << u"random"_s << QString();
    // Single damages to the definition of S3STAMM: refused, naming the table, never a
    // column left out.
    QTest::newRow("column name changed to another name")
        << u"renamed column"_s
        << u"ist beschädigt oder passt nicht zum Bohrungskatalog: der Tabelle „S3STAMM“ fehlen die Spalten „PRUEFER“, "
           u"dafür hat sie die unbekannten Spalten „PRUEFEX“. Es wurde nichts übernommen."_s;
    QTest::newRow("control character in a column name")
        << u"garbled column"_s
        << u"ist beschädigt: die Tabelle „S3STAMM“ hat eine unlesbare Spaltendefinition (Spalte 71: Name mit dem Zeichen "
           u"U+0001). Es wurde nichts übernommen."_s;
    QTest::newRow("unknown column type")
        << u"column type"_s
        << u"ist beschädigt: die Tabelle „S3STAMM“ hat eine unlesbare Spaltendefinition (Spalte 1 mit unbekanntem Typ 42). "
           u"Es wurde nichts übernommen."_s;
    QTest::newRow("page map in a row the page lacks")
        << u"page map"_s
        << u"ist beschädigt: die Tabelle „S3STAMM“ hat eine unlesbare Tabellendefinition (das Seitenverzeichnis verweist "
           u"auf die fehlende Zeile 32 der Seite 85). Es wurde nichts übernommen."_s;
}

void TestAccessImport::refusedWithoutTarget()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QTemporaryDir Dir;
    QString Source = QDir(Dir.path()).filePath(u"quelle.accdb"_s);
    // Every damaged source starts from the bytes of the accdb fixture.
    const QByteArray Fixture = FileBytes(AccessData(u"boreholes.accdb"_s));
    {
        QFile F(Source);
        QVERIFY(F.open(QIODevice::WriteOnly));
        if (kind == u"text")
            F.write("kein Bohrungskatalog\n");
        else if (kind == u"half")
            F.write(Fixture.left(Fixture.size() / 2));
        else if (kind == u"three pages")
            F.write(Fixture.left(3 * 4096));
        else if (kind == u"random") {
            // Everything from offset 4096 on is overwritten while the first 4096 bytes stay, so
            // the file still begins like the fixture and the refusal has to come from reading
            // further in.
            QByteArray Bytes = Fixture;
            // A linear congruential generator with the fixed seed 7 gives the same garbage on
            // every run, so a failure can be repeated.
            quint32 Seed = 7;
            for (qsizetype I = 4096; I < Bytes.size(); ++I) {
                Seed = Seed * 1103515245u + 12345u;
                // The top byte of the state is used, the low bits of such a generator being the
                // least random.
                Bytes[I] = char(Seed >> 24);
            }
            F.write(Bytes);
        } else if (kind != u"catalogue") {
            // The definition page of S3STAMM, the one table with a column PRUEFER.
            QByteArray Bytes = Fixture;
            // Turns text into its raw UTF-16 bytes, so a column name can be searched and replaced
            // as it lies in the file.
            const auto Utf16 = [](const QString &AText) {
                return QByteArray(reinterpret_cast<const char *>(AText.utf16()), AText.size() * 2);
            };
            // PRUEFER is seven UTF-16 units, 14 bytes, which is why each replacement below spans
            // 14 bytes and is 14 bytes long itself, leaving every later offset in place.
            const qsizetype Name = Bytes.indexOf(Utf16(u"PRUEFER"_s));
            // Rounds the offset down to the start of its 4096-byte page: an offset of 350000 gives
            // 85 * 4096 = 348160.
            const qsizetype Page = Name / 4096 * 4096;
            // Stops early if the name is missing or its page does not begin with the byte the test
            // expects, so a changed fixture fails here instead of patching unrelated bytes.
            QVERIFY(Name > 0 && Bytes[Page] == 0x02);
            if (kind == u"renamed column")
                Bytes.replace(Name, 14, Utf16(u"PRUEFEX"_s));
            else if (kind == u"garbled column")
                Bytes.replace(Name, 14, Utf16(u"PRUE"_s + QChar(1) + u"ER"_s));
            else if (kind == u"column type") // the first column's entry, after those of the two indexes
                Bytes[Page + 63 + 2 * 12] = 42;
            else if (kind == u"page map") // page 85, row 0 becomes row 32
                Bytes[Page + 55] = 32;
            F.write(Bytes);
        }
    }
    // For this kind the empty quelle.accdb created above stays in Dir and is part of the snapshot,
    // while the import reads a real catalogue fixture that lacks the borehole tables.
    if (kind == u"catalogue")
        Source = AccessData(u"catalogue.accdb"_s);
    // An existing target stays as it was.
    const QString Target = QDir(Dir.path()).filePath(u"ziel.sqlite"_s);
    {
        // The target already exists with three bytes in it, so the check at the end also shows
        // that a refusal neither replaces nor removes it.
        QFile F(Target);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write("alt");
    }
    // A snapshot of the whole directory catches a touched target as well as any leftover temporary
    // or journal file.
    const QString Before = FolderState(Dir.path());
    try {
        ImportAccessCatalogue(Source, Target);
        QFAIL("a file that is no borehole catalogue was taken over");
    } catch (const EDatabaseError &E) {
        // With no message given, any EDatabaseError passes; otherwise its text must contain the
        // fragment, and the full message is printed on failure.
        QVERIFY2(message.isEmpty() || E.Message().contains(message), qPrintable(E.Message()));
    }
    QCOMPARE(FolderState(Dir.path()), Before);
}

void TestAccessImport::cancelLeavesNothing()
{
    QTemporaryDir Dir;
    const QString Target = QDir(Dir.path()).filePath(u"ziel.sqlite"_s);
    QStringList Seen;
    // The progress callback records each table name and returns false on its third call, since 3 <
    // 3 fails, which cancels the import.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ImportAccessCatalogue(AccessData(u"boreholes.mdb"_s), Target,
                                                                   [&Seen](const QString &ATable, int, int) {
                                                                       Seen.append(ATable);
                                                                       return Seen.size() < 3;
                                                                   }));
    // Exactly three calls show the import stops at the first false and asks no further.
    QCOMPARE(Seen.size(), 3);
    // Hidden files are listed too, so not even a journal or a half-written target may remain.
    QCOMPARE(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void TestAccessImport::chooseTables_data()
{
    QTest::addColumn<QStringList>("source");
    QTest::addColumn<QStringList>("taken"); // "SCHEMA=SOURCE", in schema order
    QTest::addColumn<QStringList>("leftOut");
    // Empty when the choice must succeed; otherwise the exact message the refusal must carry.
    QTest::addColumn<QString>("refusal");
    // A table the schema lacks is left out and reported, not refused.
    QTest::newRow("plain names, one table of the user's own")
        << QStringList{u"S3STAMM"_s, u"Notizen"_s, u"S3SCHDAT"_s} << QStringList{u"S3STAMM=S3STAMM"_s, u"S3SCHDAT=S3SCHDAT"_s}
        << QStringList{u"Notizen"_s} << QString();
    // Prefix and name match in any case, and Taken follows schema order rather than source order.
    QTest::newRow("prefixed names in any case")
        << QStringList{u"geodin_loc_s3schdat"_s, u"GEODIN_LOC_S3STAMM"_s}
        << QStringList{u"S3STAMM=GEODIN_LOC_S3STAMM"_s, u"S3SCHDAT=geodin_loc_s3schdat"_s} << QStringList() << QString();
    // Only the exact prefix followed by an exact schema name counts; a suffix, another prefix or
    // half a prefix leaves a table out, reported in source order.
    QTest::newRow("near misses are left out, in source order")
        << QStringList{u"S3STAMM_ALT"_s, u"S3STAMM"_s, u"GEODIN_LOC_Notizen"_s, u"GEODIN_S3SCHDAT"_s, u"LOC_S3ARCHIV"_s}
        << QStringList{u"S3STAMM=S3STAMM"_s}
        << QStringList{u"S3STAMM_ALT"_s, u"GEODIN_LOC_Notizen"_s, u"GEODIN_S3SCHDAT"_s, u"LOC_S3ARCHIV"_s} << QString();
    // Names starting with MSys, in any case, are neither taken nor reported as left out.
    QTest::newRow("Access's system tables are not named")
        << QStringList{u"MSysCompactErrors"_s, u"S3STAMM"_s, u"msysACEs"_s} << QStringList{u"S3STAMM=S3STAMM"_s}
        << QStringList() << QString();
    QTest::newRow("both names of a table the schema lacks are left out")
        << QStringList{u"Notizen"_s, u"GEODIN_LOC_Notizen"_s} << QStringList() << QStringList{u"Notizen"_s, u"GEODIN_LOC_Notizen"_s}
        << QString();
    // A schema table present under both its plain and its prefixed name is refused outright, since
    // neither can be preferred.
    QTest::newRow("plain and prefixed: refused")
        << QStringList{u"S3STAMM"_s, u"GEODIN_LOC_S3STAMM"_s} << QStringList() << QStringList()
        << u"<quelle.accdb> enthält die Tabelle S3STAMM zweimal (S3STAMM und GEODIN_LOC_S3STAMM); es ist unklar, "
           u"welche übernommen werden soll"_s;
    // The message names the table in schema case and the plain name first, even when the source
    // lists the prefixed one first.
    QTest::newRow("plain and prefixed in other cases: refused")
        << QStringList{u"Geodin_Loc_S3ARCHIV"_s, u"S3STAMM"_s, u"s3archiv"_s} << QStringList() << QStringList()
        << u"<quelle.accdb> enthält die Tabelle S3ARCHIV zweimal (s3archiv und Geodin_Loc_S3ARCHIV); es ist unklar, "
           u"welche übernommen werden soll"_s;
}

void TestAccessImport::chooseTables()
{
    QFETCH(QStringList, source);
    QFETCH(QStringList, taken);
    QFETCH(QStringList, leftOut);
    QFETCH(QString, refusal);
    // A three-table schema keeps the expected lists short; S3ARCHIV is in it so the last row can
    // hit a refusal in mixed case.
    const QStringList Schema{u"S3STAMM"_s, u"S3SCHDAT"_s, u"S3ARCHIV"_s};
    try {
        const TAccessTableChoice Choice = ChooseAccessTables(u"quelle.accdb"_s, source, Schema);
        // Reaching this on a refusal row means a choice was made where there should have been a
        // refusal.
        QVERIFY2(refusal.isEmpty(), "a source holding a table under both names was taken");
        QStringList Taken;
        // Each pair becomes SCHEMA=SOURCE so it can be compared with the row's list in one step.
        for (const auto &[Table, Name] : Choice.Taken)
            Taken.append(Table + u'=' + Name);
        QCOMPARE(Taken, taken);
        QCOMPARE(Choice.LeftOut, leftOut);
    } catch (const EDatabaseError &E) {
        // On a success row refusal is empty, so any thrown message fails this comparison.
        QCOMPARE(E.Message(), refusal);
    }
}

QTEST_GUILESS_MAIN(TestAccessImport)
#include "tst_accessimport.moc"
