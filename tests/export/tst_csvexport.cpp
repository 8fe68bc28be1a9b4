// CSV exports read back with an RFC 4180 parser: quoting of separators, quotes and line
// breaks, umlauts, NULL as an empty field beside a stored 0, both locales' formats, the
// layer order and clear texts of the layer page, one borehole alone, all-or-nothing files,
// and the apostrophe before text that a spreadsheet would take for a formula.

#include "DMBorehole.h"
#include "ExportFixture.h"
#include "LocaleGuard.h"
#include "ZAVDictionaries.h"
#include "ZAV_LayerFields.h"
#include "ZavCsvExport.h"
#include "ZavError.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using TTable = QList<QStringList>;

// A strict reader of RFC 4180: fields separated by ASeparator, records ended by CRLF, a
// quoted field may hold anything with quotes doubled. Fails the test on malformed input.
TTable ParseCsv(const QString &AText, QChar ASeparator)
{
    // Rows collects finished records and Row the fields of the current one; Quoted is true between
    // an opening and a closing quote, and WasQuoted stays true after the closing quote until the
    // field ends, so only a separator or CRLF may follow it.
    TTable Rows;
    QStringList Row;
    QString Field;
    bool Quoted = false;
    bool WasQuoted = false;
    for (qsizetype I = 0; I < AText.size(); ++I) {
        const QChar C = AText[I];
        if (Quoted) {
            // Inside quotes a doubled quote is one literal quote and the second one is skipped,
            // while a single quote closes the field: the text "a""b" reads as a"b.
            if (C == u'"') {
                if (I + 1 < AText.size() && AText[I + 1] == u'"') {
                    Field += u'"';
                    ++I;
                } else {
                    Quoted = false;
                }
            } else {
                // Separators, CR and LF inside quotes are kept as text, which is how the line
                // break in TrickyName and the CRLF in TrickyRemark come back intact.
                Field += C;
            }
            continue;
        }
        // A quote may only open a field that has no text yet and was not quoted before, so a quote
        // in the middle of unquoted text fails the test.
        if (C == u'"') {
            if (!Field.isEmpty() || WasQuoted)
                qFatal("quote inside an unquoted field at %lld", qlonglong(I));
            Quoted = WasQuoted = true;
        } else if (C == ASeparator) {
            Row.append(Field);
            Field.clear();
            WasQuoted = false;
        } else if (C == u'\r') {
            if (I + 1 >= AText.size() || AText[I + 1] != u'\n')
                qFatal("bare CR at %lld", qlonglong(I));
            ++I;
            Row.append(Field);
            Rows.append(Row);
            Row.clear();
            Field.clear();
            WasQuoted = false;
        } else if (C == u'\n') {
            // A line break outside quotes must be CRLF, so an exporter writing bare LF fails here
            // instead of yielding rows that are too short.
            qFatal("bare LF outside quotes at %lld", qlonglong(I));
        } else {
            // Any character after a closing quote, even a blank, is malformed.
            if (WasQuoted)
                qFatal("text after a closing quote at %lld", qlonglong(I));
            Field += C;
        }
    }
    // The text must end with CRLF, because an open quote or a started last record means it was cut
    // off. Empty input gives an empty table.
    if (Quoted || !Field.isEmpty() || !Row.isEmpty())
        qFatal("unterminated last record");
    return Rows;
}

// One column of a parsed table by its header name, for the data rows.
QStringList Column(const TTable &ATable, const QString &AName)
{
    // The first row is the header, so the table must not be empty; Export ensures this by
    // demanding a header row.
    const qsizetype Index = ATable.first().indexOf(AName);
    if (Index < 0)
        qFatal("no column %s", qPrintable(AName));
    QStringList Values;
    // Data rows start at index 1. value() gives an empty string for a missing field, so a short
    // row would look like NULL here, but Export already rejects rows of another width.
    for (qsizetype R = 1; R < ATable.size(); ++R)
        Values.append(ATable[R].value(Index));
    return Values;
}

} // namespace

// Every slot works on the one catalogue built in initTestCase. Slots that insert extra boreholes
// delete them again, because other slots compare exact row counts of the fixture.
class TestCsvExport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Each _data slot feeds its test slot one row at a time, and QFETCH reads the columns by name.
    void formatOfLocale_data();
    void formatOfLocale();
    void boreholesRoundTrip_data();
    void boreholesRoundTrip();
    void layersInPageOrderWithClearTexts();
    void waterlevelsAndSamplesKeepNulls();
    void oneBoreholeAlone();
    void rowsAsTheLayerPageReadsThem();
    void fileIsAllOrNothing();
    void formulaGuardOnTextsOnly_data();
    void formulaGuardOnTextsOnly();

private:
    // Runs one export into memory and parses it with the given format's separator; AOnly limits
    // the export to one borehole key.
    TTable Export(TZavExportKind AKind, const TZavCsvFormat &AFormat,
                  const std::optional<TZavBoreholeKey> &AOnly = std::nullopt);

    // Holds the catalogue and the CSV files that fileIsAllOrNothing writes; the directory is
    // removed with the test object.
    QTemporaryDir FDir;
    // The one catalogue connection that every export reads from.
    std::unique_ptr<TDMBorehole> FDM;
};

void TestCsvExport::initTestCase()
{
    QVERIFY(FDir.isValid());
    // The global takes over the loaded dictionaries from the unique_ptr, and cleanupTestCase
    // deletes them.
    ZAV_Dictionaries = LoadDictionariesFromResource().release();
    QVERIFY(ZAV_Dictionaries);
    FDM = std::make_unique<TDMBorehole>();
    // If the connection fails, its error text becomes the test message.
    QVERIFY2(FDM->ConnectToDatabase(MakeExportCatalogue(FDir.path())), qPrintable(FDM->ConnectError()));
}

void TestCsvExport::cleanupTestCase()
{
    // The connection is released before the dictionaries are freed, and the global is set to null
    // so nothing reaches the freed object.
    FDM.reset();
    delete ZAV_Dictionaries;
    ZAV_Dictionaries = nullptr;
}

TTable TestCsvExport::Export(TZavExportKind AKind, const TZavCsvFormat &AFormat,
                             const std::optional<TZavBoreholeKey> &AOnly)
{
    QBuffer Buffer;
    Buffer.open(QIODevice::WriteOnly);
    // WriteCsvExport returns the number of data rows it wrote.
    const qint64 Rows = WriteCsvExport(*FDM, AKind, AFormat, Buffer, AOnly);
    // The bytes are decoded as UTF-8, so umlauts compare exactly as written in the fixture.
    const TTable Table = ParseCsv(QString::fromUtf8(Buffer.data()), AFormat.Separator);
    // The table is the header plus the reported rows: the fixture's two boreholes give 3 parsed
    // rows for a reported 2.
    if (Table.size() != Rows + 1)
        qFatal("%lld rows reported, %lld read back", qlonglong(Rows), qlonglong(Table.size() - 1));
    // Each record must be as wide as the header, so a missing or extra separator is caught even
    // where the compared values match.
    for (const QStringList &R : Table) {
        if (R.size() != Table.first().size())
            qFatal("a row of %lld fields under a header of %lld", qlonglong(R.size()), qlonglong(Table.first().size()));
    }
    return Table;
}

void TestCsvExport::formatOfLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QChar>("decimal");
    // German in Germany and Austria uses the semicolon, because the comma is the decimal mark.
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QChar(u';') << QChar(u',');
    QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << QChar(u';') << QChar(u',');
    // Swiss German keeps the semicolon even though its decimal mark is a point.
    QTest::newRow("de_CH: Swiss decimal point") << QLocale(QLocale::German, QLocale::Switzerland) << QChar(u';')
                                                << QChar(u'.');
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QChar(u',') << QChar(u'.');
    QTest::newRow("C") << QLocale::c() << QChar(u',') << QChar(u'.');
}

void TestCsvExport::formatOfLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QChar, separator);
    QFETCH(QChar, decimal);
    const TZavCsvFormat F = TZavCsvFormat::ForLocale(locale);
    QCOMPARE(F.Separator, separator);
    QCOMPARE(F.DecimalMark, decimal);
    // The format's description must name its separator.
    QVERIFY(F.Description().contains(separator));
}

void TestCsvExport::boreholesRoundTrip_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("x");
    // The fixture's X coordinate 3456789.125 in each locale's decimal mark, with all three
    // decimals kept.
    QTest::newRow("de_DE: semicolon, decimal comma") << QLocale(QLocale::German, QLocale::Germany)
                                                     << QStringLiteral("3456789,125");
    QTest::newRow("C: comma, decimal point") << QLocale::c() << QStringLiteral("3456789.125");
}

void TestCsvExport::boreholesRoundTrip()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, x);
    const TTable T = Export(TZavExportKind::Boreholes, TZavCsvFormat::ForLocale(locale));
    // The header plus the fixture's two boreholes.
    QCOMPARE(T.size(), 3);
    // The name with quotes, both kinds of separator and a line break reads back unchanged, so
    // quoting works under either separator.
    QCOMPARE(Column(T, QStringLiteral("ANAME")), QStringList({TrickyName(), QStringLiteral("Leer")}));
    QCOMPARE(Column(T, QStringLiteral("LOCID")), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
    // Borehole 2 stores no X coordinate, so its field is empty.
    QCOMPARE(Column(T, QStringLiteral("XCOORD")), QStringList({x, QString()}));
    // A stored 0 is "0"; NULL is empty.
    QCOMPARE(Column(T, QStringLiteral("ZCOORDB")), QStringList({QStringLiteral("0"), QString()}));
    // The integer EPSG code prints without a decimal part.
    QCOMPARE(Column(T, QStringLiteral("EPSG")).first(), QStringLiteral("31467"));
    // Each clear text comes in an extra column named after its code column plus _KLARTEXT.
    QCOMPARE(Column(T, QStringLiteral("KSYS_KLARTEXT")).first(), QStringLiteral("Gauß-Krüger, Bessel-DHDN, 3. Gitterstreifen"));
    QCOMPARE(Column(T, QStringLiteral("BLAND_KLARTEXT")).first(), QStringLiteral("Baden-Württemberg"));
    QCOMPARE(Column(T, QStringLiteral("TK25_KLARTEXT")).first(), QStringLiteral("Villingen-Schwenningen (W)"));
    // A code no entry has: the code stays, the clear text is empty.
    QCOMPARE(Column(T, QStringLiteral("BZW")).first(), QStringLiteral("GWM"));
    QCOMPARE(Column(T, QStringLiteral("BZW_KLARTEXT")).first(), QString());
}

void TestCsvExport::layersInPageOrderWithClearTexts()
{
    const TZavCsvFormat German = TZavCsvFormat::ForLocale(QLocale(QLocale::German, QLocale::Germany));
    const TTable T = Export(TZavExportKind::Layers, German);
    // 2.5, 5 with its sublayer, 12.5: the order of the layer page.
    QCOMPARE(Column(T, QStringLiteral("RECID")),
             QStringList({QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("4"), QStringLiteral("3")}));
    // DEPTHFROM is the previous layer's DEPTHTO, and 0 for the first layer; the sublayer has
    // neither depth, so both of its fields are empty.
    QCOMPARE(Column(T, QStringLiteral("DEPTHFROM")),
             QStringList({QStringLiteral("0"), QStringLiteral("2,5"), QString(), QStringLiteral("5")}));
    QCOMPARE(Column(T, QStringLiteral("DEPTHTO")),
             QStringList({QStringLiteral("2,5"), QStringLiteral("5"), QString(), QStringLiteral("12,5")}));
    QCOMPARE(Column(T, QStringLiteral("ANAME")).first(), TrickyName());
    // The code full of commas stays one field, because German uses the semicolon as separator.
    QCOMPARE(Column(T, QStringLiteral("PETRO")).first(), QStringLiteral("mS,fs2,g"));
    QCOMPARE(Column(T, QStringLiteral("PETRO_KLARTEXT")).first(), QStringLiteral("Mittelsand, schwach feinsandig, kiesig"));
    QCOMPARE(Column(T, QStringLiteral("FARBE_KLARTEXT")).first(), QStringLiteral("braun"));
    QCOMPARE(Column(T, QStringLiteral("STRAT_KLARTEXT")).first(), QStringLiteral("Holozän"));
    // Only the sublayer, RECID 4, has a SART.
    QCOMPARE(Column(T, QStringLiteral("SART")), QStringList({QString(), QString(), QStringLiteral("Ls"), QString()}));
    // The remark with quotes, a semicolon and a CRLF reads back whole in the last row.
    QCOMPARE(Column(T, QStringLiteral("ERGBEM")).last(), TrickyRemark());
    // Every translated field's clear text is the layer page's.
    for (const TZAV_LayerField &F : ZAV_LayerFields()) {
        const QString Name = QString::fromLatin1(F.Column);
        // A _KLARTEXT column exists exactly for the fields that have a Translate function.
        QCOMPARE(T.first().contains(Name + QStringLiteral("_KLARTEXT")), F.Translate != nullptr);
        if (!F.Translate)
            continue;
        const QStringList Codes = Column(T, Name);
        const QStringList Clear = Column(T, Name + QStringLiteral("_KLARTEXT"));
        // An empty code gets an empty clear text, and every other code must match the field's own
        // ClearText.
        for (int I = 0; I < Codes.size(); ++I)
            QCOMPARE(Clear[I], Codes[I].isEmpty() ? QString() : F.ClearText(Codes[I]));
    }
}

void TestCsvExport::waterlevelsAndSamplesKeepNulls()
{
    const TTable W = Export(TZavExportKind::Waterlevels, TZavCsvFormat::ForLocale(QLocale::c()));
    // The stored day number of MeasuredAt prints as year-month-day hours:minutes:seconds in the C
    // locale; the second water level has no date.
    QCOMPARE(Column(W, QStringLiteral("GWDATUM")), QStringList({QStringLiteral("2024-03-12 10:15:00"), QString()}));
    QCOMPARE(Column(W, QStringLiteral("GW")), QStringList({QStringLiteral("3.25"), QString()}));
    // GWS and GWZEIT store 0 in the first row and NULL in the second, which gives "0" versus an
    // empty field.
    QCOMPARE(Column(W, QStringLiteral("GWS")), QStringList({QStringLiteral("0"), QString()}));
    // GWF is set in neither row.
    QCOMPARE(Column(W, QStringLiteral("GWF")), QStringList({QString(), QString()}));
    QCOMPARE(Column(W, QStringLiteral("GWZEIT")), QStringList({QStringLiteral("0"), QString()}));

    // QLocale(German) without a country still gives the decimal comma, so 1.5 prints as 1,5.
    const TTable S = Export(TZavExportKind::Samples, TZavCsvFormat::ForLocale(QLocale(QLocale::German)));
    // "P;1" holds the German separator and still reads back as one field.
    QCOMPARE(Column(S, QStringLiteral("INVNAME")), QStringList({QStringLiteral("P;1"), QStringLiteral("ohne Tiefe")}));
    QCOMPARE(Column(S, QStringLiteral("INVZEND")), QStringList({QStringLiteral("1,5"), QString()}));
    // Each sample carries the name of its borehole.
    QCOMPARE(Column(S, QStringLiteral("ANAME")), QStringList({TrickyName(), QStringLiteral("Leer")}));
}

void TestCsvExport::oneBoreholeAlone()
{
    const TZavCsvFormat C = TZavCsvFormat::ForLocale(QLocale::c());
    // Borehole 2 of project ZAVGEN has no layers and one sample.
    const TZavBoreholeKey Second{2, QStringLiteral("ZAVGEN")};
    QCOMPARE(Column(Export(TZavExportKind::Boreholes, C, Second), QStringLiteral("ANAME")),
             QStringList({QStringLiteral("Leer")}));
    // An export with no data rows still writes the header.
    QCOMPARE(Export(TZavExportKind::Layers, C, Second).size(), 1); // the header alone
    QCOMPARE(Column(Export(TZavExportKind::Samples, C, Second), QStringLiteral("INVNAME")),
             QStringList({QStringLiteral("ohne Tiefe")}));
    // Another project's borehole of the same LOCID is not this one.
    QCOMPARE(Export(TZavExportKind::Samples, C, TZavBoreholeKey{2, QStringLiteral("ANDER")}).size(), 1);
}

void TestCsvExport::rowsAsTheLayerPageReadsThem()
{
    // A layer without LAYERID is layer 0 to the page, so sublayers of LAYERID 0 are its;
    // a borehole without project key takes its LOCID's rows of every project, in one
    // depth order.
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (20,1,'ohne Projekt')"),
            QStringLiteral("INSERT INTO S3SCHDAT (LOCID,RECID,LAYERCNTR,DEPTHTO,PETRO) VALUES (20,1,0,3,'G')"),
            QStringLiteral("INSERT INTO S3SCHDAT (LOCID,RECID,LAYERID,LAYERCNTR,SART) VALUES (20,2,0,1,'Ls')"),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO,PETRO) "
                           "VALUES ('ALT',20,3,5,0,1,'S')")});
    // An empty project in the key selects LOCID 20 in every project: the ALT layer at 1 m comes
    // first, then the layer without LAYERID at 3 m, then that layer's sublayer.
    const TTable T = Export(TZavExportKind::Layers, TZavCsvFormat::ForLocale(QLocale::c()), TZavBoreholeKey{20, QString()});
    QCOMPARE(Column(T, QStringLiteral("RECID")),
             QStringList({QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2")}));
    // DEPTHFROM runs across projects, so the layer without LAYERID starts at the ALT layer's 1 m.
    QCOMPARE(Column(T, QStringLiteral("DEPTHFROM")), QStringList({QStringLiteral("0"), QStringLiteral("1"), QString()}));
    // Removes LOCID 20 so the other slots see only the fixture.
    OnFile(FDM->Filename(), {QStringLiteral("DELETE FROM S3SCHDAT WHERE LOCID=20"),
                             QStringLiteral("DELETE FROM S3STAMM WHERE LOCID=20")});
}

void TestCsvExport::fileIsAllOrNothing()
{
    const TZavCsvFormat German = TZavCsvFormat::ForLocale(QLocale(QLocale::German));
    const QString Path = QDir(FDir.path()).filePath(QStringLiteral("Schichten.csv"));
    // Four layer rows, which is the count the function returns.
    QCOMPARE(ExportCsvFile(*FDM, TZavExportKind::Layers, German, Path), qint64(4));
    const QByteArray Bytes = FileBytes(Path);
    // The file starts with the bytes shown, then the German header separated by semicolons.
    QVERIFY(Bytes.startsWith("\xEF\xBB\xBF" "LOCID;PRJ_ID;ANAME;"));

    // Never over the open catalogue, whatever the user confirmed.
    const QByteArray CatalogueBytes = FileBytes(FDM->Filename());
    QVERIFY_THROWS_EXCEPTION(EZavError, ExportCsvFile(*FDM, TZavExportKind::Layers, German, FDM->Filename()));
    // Comparing the whole file shows that not even a partial write reached the catalogue.
    QCOMPARE(FileBytes(FDM->Filename()), CatalogueBytes);

    // A folder that does not exist: a clear message, no file.
    const QString Missing = QDir(FDir.path()).filePath(QStringLiteral("fehlt/Schichten.csv"));
    try {
        ExportCsvFile(*FDM, TZavExportKind::Layers, German, Missing);
        QFAIL("no error for a missing folder");
    } catch (const EZavError &E) {
        // The message must name the path that failed.
        QVERIFY2(E.Message().contains(Missing), qPrintable(E.Message()));
    }
    QVERIFY(!QFileInfo::exists(Missing));

    // A failing read (the layer table gone) leaves the earlier file as it was.
    const QStringList FilesBefore = QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // Renaming the layer table makes the read fail while the target file from the first export
    // already exists.
    FDM->ConnBorehole.ExecRaw(QStringLiteral("ALTER TABLE S3SCHDAT RENAME TO S3SCHDAT_WEG"));
    QVERIFY_THROWS_EXCEPTION(EZavError, ExportCsvFile(*FDM, TZavExportKind::Layers, German, Path));
    // The table is renamed back before the checks, so a failing comparison below still leaves the
    // catalogue whole for the later slots.
    FDM->ConnBorehole.ExecRaw(QStringLiteral("ALTER TABLE S3SCHDAT_WEG RENAME TO S3SCHDAT"));
    QCOMPARE(FileBytes(Path), Bytes);
    // No leftover file, hidden ones included, appears in the folder.
    QCOMPARE(QDir(FDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), FilesBefore);
}

void TestCsvExport::formulaGuardOnTextsOnly_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("guarded");
    // Adds one data row holding a value and the form it should take when guarded.
    const auto Row = [](const char *AName, const QString &AValue, const QString &AGuarded) {
        QTest::newRow(AName) << AValue << AGuarded;
    };
    // Values starting with =, +, -, @, a tab or a CR gain a leading apostrophe.
    Row("equals sign", QStringLiteral("=SUMME(A1:A9)"), QStringLiteral("'=SUMME(A1:A9)"));
    Row("plus", QStringLiteral("+Gr"), QStringLiteral("'+Gr"));
    Row("minus", QStringLiteral("-3,5"), QStringLiteral("'-3,5"));
    Row("at sign", QStringLiteral("@Ziel"), QStringLiteral("'@Ziel"));
    Row("tab", QStringLiteral("\tEingerückt"), QStringLiteral("'\tEingerückt"));
    Row("carriage return", QStringLiteral("\r=1+1"), QStringLiteral("'\r=1+1"));
    // Round trip exact for everything else.
    Row("plain", QStringLiteral("Brunnen Süd"), QStringLiteral("Brunnen Süd"));
    Row("sign inside", QStringLiteral("a=b+c-d@e"), QStringLiteral("a=b+c-d@e"));
    // Only the first character counts: a blank before the sign, an apostrophe already there, a
    // leading LF or the U+2212 minus leave the text as stored.
    Row("blank before the sign", QStringLiteral(" =1"), QStringLiteral(" =1"));
    Row("apostrophe already", QStringLiteral("'=1"), QStringLiteral("'=1"));
    Row("line feed first", QStringLiteral("\nZweite"), QStringLiteral("\nZweite"));
    Row("minus sign U+2212", QStringLiteral("−5"), QStringLiteral("−5"));
    Row("quotes and separators", QStringLiteral("\"x\";y,z"), QStringLiteral("\"x\";y,z"));
}

void TestCsvExport::formulaGuardOnTextsOnly()
{
    QFETCH(QString, value);
    QFETCH(QString, guarded);
    // The value as a name, a layer code, a sample name; negative numbers beside it.
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,XCOORD,ZCOORDB) "
                           "VALUES ('ZAVGEN',21,1,%1,-3.5,-12)").arg(SqlText(value)),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,ERGBEM) "
                           "VALUES ('ZAVGEN',21,1,0,1,0,2.5,%1)").arg(SqlText(value)),
            QStringLiteral("INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME,INVZBEG) VALUES ('ZAVGEN',21,1,%1,-1.25)")
                .arg(SqlText(value.left(20)))});
    // LOCID 21, which the fixture does not use, holds the value in all three exports.
    const TZavBoreholeKey Key{21, QStringLiteral("ZAVGEN")};
    // Each data row runs twice: once with the guard off, where every text must round-trip exactly,
    // and once with it on.
    for (const bool Guard : {false, true}) {
        TZavCsvFormat Format = TZavCsvFormat::ForLocale(QLocale(QLocale::German, QLocale::Germany));
        // Only GuardFormulas differs between the two passes; the separator and the decimal comma
        // stay German.
        Format.GuardFormulas = Guard;
        const QString Expected = Guard ? guarded : value;
        const QString Mode = Guard ? QStringLiteral("guarded") : QStringLiteral("as stored");
        const TTable B = Export(TZavExportKind::Boreholes, Format, Key);
        QVERIFY2(Column(B, QStringLiteral("ANAME")) == QStringList{Expected}, qPrintable(Mode));
        // Numbers are never touched.
        QCOMPARE(Column(B, QStringLiteral("XCOORD")), QStringList{QStringLiteral("-3,5")});
        // ZCOORDB -12 starts with a minus yet stays a bare number.
        QCOMPARE(Column(B, QStringLiteral("ZCOORDB")), QStringList{QStringLiteral("-12")});
        const TTable L = Export(TZavExportKind::Layers, Format, Key);
        QVERIFY2(Column(L, QStringLiteral("ERGBEM")) == QStringList{Expected}, qPrintable(Mode));
        // The layer export repeats the borehole name, guarded in the same way.
        QVERIFY2(Column(L, QStringLiteral("ANAME")) == QStringList{Expected}, qPrintable(Mode));
        QCOMPARE(Column(L, QStringLiteral("DEPTHTO")), QStringList{QStringLiteral("2,5")});
        const TTable S = Export(TZavExportKind::Samples, Format, Key);
        const QString Sample = value.left(20);
        // The sample gets an apostrophe only when the full value was guarded; every value here is
        // under 20 characters, so Sample equals value, and "'=1" stays as it is.
        const QString ExpectedSample = Guard && guarded != value ? QChar(u'\'') + Sample : Sample;
        QVERIFY2(Column(S, QStringLiteral("INVNAME")) == QStringList{ExpectedSample}, qPrintable(Mode));
        QCOMPARE(Column(S, QStringLiteral("INVZBEG")), QStringList{QStringLiteral("-1,25")});
    }
    // Deletes LOCID 21 so the next data row starts from the fixture alone.
    OnFile(FDM->Filename(), {QStringLiteral("DELETE FROM S3STAMM WHERE LOCID=21"),
                             QStringLiteral("DELETE FROM S3SCHDAT WHERE LOCID=21"),
                             QStringLiteral("DELETE FROM S3PROBEN WHERE LOCID=21")});
}

// A core application is enough here, since these tests create no GUI objects.
QTEST_GUILESS_MAIN(TestCsvExport)
#include "tst_csvexport.moc"
