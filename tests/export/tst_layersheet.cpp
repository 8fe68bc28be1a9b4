// The layer record sheet read back with pdftotext: master data and layer fields as clear
// text, depths and dates in the locale's format, "Seite n von m" on every page, every
// layer once and never split across pages unless it alone is longer than a page. With
// pdftotext -bbox: long values wrap and continue on the next page, never over the footer
// nor over each other, and line breaks in values hold. The drawn column follows on pages of
// its own, every base once at its depth's height, however many pages it takes.

#include "DMBorehole.h"
#include "ExportFixture.h"
#include "LocaleGuard.h"
#include "ZAVDictionaries.h"
#include "ZavError.h"
#include "ZavLayerSheet.h"

#include <QHash>
#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

// The text of page APage (1-based; 0: all pages), whitespace runs made one blank.
QString PdfText(const QString &APath, int APage = 0)
{
    // Without a page number all pages are read; -f and -l, both set to APage, limit pdftotext to
    // that one page.
    QStringList Args;
    if (APage > 0)
        Args << QStringLiteral("-f") << QString::number(APage) << QStringLiteral("-l") << QString::number(APage);
    // The final "-" sends the text to standard output instead of a file.
    Args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << APath << QStringLiteral("-");
    QProcess P;
    P.start(QStringLiteral("pdftotext"), Args);
    // Waits up to 60 seconds; a timeout or an error exit ends the whole test run.
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext failed: %s", P.readAllStandardError().constData());
    // simplified() turns every line break and run of blanks into one blank, so an expected text
    // matches even where the sheet wraps it over several lines.
    return QString::fromUtf8(P.readAllStandardOutput()).simplified();
}

// A word as pdftotext -bbox places it, in points from the page's top left.
struct TWord
{
    // The word as it stands on the page, with entities already decoded.
    QString Text;
    // Left, top, right and bottom as pdftotext gives them, with y growing downward.
    QRectF Box;
};

// The words of every page, in reading order.
QList<QList<TWord>> PdfWords(const QString &APath)
{
    QProcess P;
    P.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), APath,
                                          QStringLiteral("-")});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext -bbox failed: %s", P.readAllStandardError().constData());
    const QString Html = QString::fromUtf8(P.readAllStandardOutput());
    // One alternation matches either the start of a page element or a whole word element with its
    // four coordinates and its text, so the matches arrive in document order.
    static const QRegularExpression Tag(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<QList<TWord>> Pages;
    for (const QRegularExpressionMatch &M : Tag.globalMatch(Html)) {
        // A page start opens a new word list, and the words that follow go into it.
        if (M.captured(0) == u"<page ") {
            Pages.append(QList<TWord>());
            continue;
        }
        QString Text = M.captured(5);
        // &amp; is replaced last, so an escaped "&amp;lt;" becomes "&lt;" and not "<".
        Text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&apos;"), QStringLiteral("'"))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The coordinates come as xMin, yMin, xMax, yMax: the first pair is the top left corner,
        // the second the bottom right.
        const QPointF TopLeft(M.captured(1).toDouble(), M.captured(2).toDouble());
        const QPointF BottomRight(M.captured(3).toDouble(), M.captured(4).toDouble());
        Pages.last().append({Text, QRectF(TopLeft, BottomRight)});
    }
    return Pages;
}

// Empty when page APage (0-based) of APages is laid out cleanly, else what is wrong: the
// footer "Gedruckt am ... Seite n von m" stands alone below everything else, and no word
// is drawn over another.
QString LayoutFault(const QList<QList<TWord>> &APages, int APage)
{
    // APage is 0-based while the footer's numbers are 1-based; the page count is the number of
    // pages read.
    const QList<TWord> &Words = APages[APage];
    const QString PageNo = QString::number(APage + 1);
    const QString Count = QString::number(APages.size());
    double FooterTop = -1;
    // Looks for the four words "Seite n von m" in a row; if there are several matches, the lowest
    // one on the page, with the greatest top, becomes the footer.
    for (qsizetype I = 0; I + 3 < Words.size(); ++I) {
        if (Words[I].Text == u"Seite" && Words[I + 1].Text == PageNo && Words[I + 2].Text == u"von" &&
            Words[I + 3].Text == Count)
            FooterTop = std::max(FooterTop, Words[I].Box.top());
    }
    // A page without its own numbered footer is a fault.
    if (FooterTop < 0)
        return QStringLiteral("page %1: no footer").arg(PageNo);
    // Below the footer's top only the footer line: "Gedruckt am", the date, the page.
    QStringList Below;
    for (const TWord &W : Words) {
        // Words ending at or above the footer's top, with 0.01 pt of slack, belong to the page
        // body and are skipped.
        if (W.Box.bottom() <= FooterTop + 0.01)
            continue;
        // A word that starts more than half a point above the footer's top but ends below it
        // straddles the footer line.
        if (W.Box.top() < FooterTop - 0.5)
            return QStringLiteral("page %1: „%2“ runs over the footer").arg(PageNo, W.Text);
        Below.append(W.Text);
    }
    // The words between "Gedruckt am" and "Seite n von m" are the print date; a one-word date
    // gives seven words in all and a Date of one entry.
    const QStringList Date = Below.mid(2, Below.size() - 6);
    // Fewer than seven words, another start or end, a date of more than three words, or a date
    // without a digit means something else shares the footer line.
    if (Below.size() < 7 || Below.mid(0, 2) != QStringList{QStringLiteral("Gedruckt"), QStringLiteral("am")} ||
        Below.mid(Below.size() - 4) != QStringList{QStringLiteral("Seite"), PageNo, QStringLiteral("von"), Count} ||
        Date.size() > 3 || !Date.join(u' ').contains(QRegularExpression(QStringLiteral("\\d"))))
        return QStringLiteral("page %1: below the footer's top: %2").arg(PageNo, Below.join(u' '));
    // Every pair of words on the page is compared; an overlap of more than half a point in both
    // directions counts as one word drawn over another.
    for (qsizetype I = 0; I < Words.size(); ++I) {
        for (qsizetype J = I + 1; J < Words.size(); ++J) {
            // Half a point for the rounding of touching lines.
            const QRectF Common = Words[I].Box.intersected(Words[J].Box);
            if (Common.width() > 0.5 && Common.height() > 0.5)
                return QStringLiteral("page %1: „%2“ over „%3“").arg(PageNo, Words[I].Text, Words[J].Text);
        }
    }
    return QString();
}

// Words W0001, W0002, ... up to ALength characters.
QString NumberedWords(const QString &APrefix, qsizetype ALength)
{
    // Each word is the prefix, a four-digit zero-padded number and a blank, and the loop stops
    // once the text reaches ALength.
    QString Result;
    for (int I = 1; Result.size() < ALength; ++I)
        Result += QStringLiteral("%1%2 ").arg(APrefix).arg(I, 4, 10, QChar(u'0'));
    // The text is cut to exactly ALength: for 10000 characters, 1666 six-character words fill
    // 9996, and word 1667 is cut to four characters ("N166" for prefix N).
    Result.truncate(ALength);
    return Result;
}

int PdfPages(const QString &APath)
{
    QProcess P;
    // pdfinfo prints the document information, including a line "Pages: n".
    P.start(QStringLiteral("pdfinfo"), {APath});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdfinfo failed");
    const QRegularExpressionMatch M =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(P.readAllStandardOutput()));
    // Returns -1 when the page count line is missing, which then fails the callers' page checks.
    return M.hasMatch() ? M.captured(1).toInt() : -1;
}

// The lines of page 1 as pdftotext -layout sets them, each with its blanks made one and
// ligatures ("ﬁ") as their letters: a caption and the value beside it read as one line.
QStringList LayoutLines(const QString &APath)
{
    QProcess P;
    // -layout keeps words on their printed lines, with blanks for the gaps, so a caption and the
    // value beside it share one output line; only page 1 is read.
    P.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QStringLiteral("1"),
                                          QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-enc"),
                                          QStringLiteral("UTF-8"), APath, QStringLiteral("-")});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext -layout failed: %s", P.readAllStandardError().constData());
    QStringList Lines;
    for (const QString &Line : QString::fromUtf8(P.readAllStandardOutput()).split(u'\n'))
        Lines.append(Line.normalized(QString::NormalizationForm_KC).simplified());
    return Lines;
}

// The lines that start with the caption ACaption.
QStringList LinesOf(const QStringList &ALines, const QString &ACaption)
{
    QStringList Result;
    for (const QString &Line : ALines) {
        // The caption must be the whole line or be followed by a blank, so it never matches a line
        // where it is only the start of a longer word.
        if (Line == ACaption || Line.startsWith(ACaption + u' '))
            Result.append(Line);
    }
    return Result;
}

} // namespace

class TestLayerSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // Each _data slot feeds its test slot one row at a time through QFETCH.
    void sheetReadsWithoutTheKey_data();
    void sheetReadsWithoutTheKey();
    void masterValuesAsTheDetailsPageNamesThem_data();
    void masterValuesAsTheDetailsPageNamesThem();
    void allMasterValuesFitTheirLines();
    void defaultInterpretationIsLeftOut_data();
    void defaultInterpretationIsLeftOut();
    void longRecordOverSeveralPages();
    void layerLongerThanAPageBreaks();
    void headingMovesWithItsTable();
    void longNameStaysInItsPlace();
    void valueLongerThanAPageBreaksByLines();
    void lineBreaksInValuesHold_data();
    void lineBreaksInValuesHold();
    void missingBoreholeAndBadTarget();
    void profileFollowsTheTables();
    void deepProfileLosesNoLayer();

private:
    // Writes the sheet of borehole AKey into the test directory under AName and returns its path;
    // errors from WriteLayerSheetFile pass to the caller.
    QString Write(const TZavBoreholeKey &AKey, const QString &AName);

    // Holds the catalogue and every PDF; data rows of one slot overwrite that slot's file.
    QTemporaryDir FDir;
    // The one connection that all slots read from; slots add boreholes under LOCIDs of their own.
    std::unique_ptr<TDMBorehole> FDM;
};

void TestLayerSheet::initTestCase()
{
    // Every read-back goes through pdftotext, so the run stops here without it.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (Debian poppler-utils) is needed to read the sheets back");
    QVERIFY(FDir.isValid());
    // The global owns the dictionaries until cleanupTestCase deletes them.
    ZAV_Dictionaries = LoadDictionariesFromResource().release();
    QVERIFY(ZAV_Dictionaries);
    FDM = std::make_unique<TDMBorehole>();
    QVERIFY2(FDM->ConnectToDatabase(MakeExportCatalogue(FDir.path())), qPrintable(FDM->ConnectError()));
}

void TestLayerSheet::cleanupTestCase()
{
    // The connection is released first, then the dictionaries, and the global is cleared.
    FDM.reset();
    delete ZAV_Dictionaries;
    ZAV_Dictionaries = nullptr;
}

QString TestLayerSheet::Write(const TZavBoreholeKey &AKey, const QString &AName)
{
    const QString Path = QDir(FDir.path()).filePath(AName);
    // Throws EZavError for a missing borehole or an unusable target, as
    // missingBoreholeAndBadTarget checks.
    WriteLayerSheetFile(*FDM, AKey, Path);
    return Path;
}

void TestLayerSheet::sheetReadsWithoutTheKey_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("expected");
    // Texts that both locales print alike: clear texts with their codes in brackets, the second
    // line of the tricky name, the sublayer caption, and the footers of one table page and one
    // drawing page.
    const QStringList Common{
        QStringLiteral("Schichtenverzeichnis"),
        QStringLiteral("Östliche Aue"),
        QStringLiteral("Gauß-Krüger, Bessel-DHDN, 3. Gitterstreifen (GK3)"),
        QStringLiteral("31467"),
        QStringLiteral("Baden-Württemberg (BW)"),
        QStringLiteral("Villingen-Schwenningen (W) (7916)"),
        QStringLiteral("Mittelsand, schwach feinsandig, kiesig"),
        QStringLiteral("mS,fs2,g"),
        QStringLiteral("braun"),
        QStringLiteral("Holozän"),
        QStringLiteral("Unterschicht 1"),
        QStringLiteral("Wasserstände"),
        QStringLiteral("P;1"),
        QStringLiteral("Seite 1 von 2"),
        // The drawn column on a page of its own.
        QStringLiteral("Maßstab 1:100"),
        QStringLiteral("Seite 2 von 2"),
    };
    // German prints the decimal comma, depths with two decimals and day.month.year.
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                           << Common + QStringList{QStringLiteral("2,50"), QStringLiteral("12,50"),
                                                   QStringLiteral("3,25"), QStringLiteral("12.03.2024"),
                                                   QStringLiteral("3456789,125")};
    // US English prints the decimal point and month/day/year without leading zeros.
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << Common + QStringList{QStringLiteral("2.50"), QStringLiteral("12.50"),
                                                   QStringLiteral("3.25"), QStringLiteral("3/12/2024"),
                                                   QStringLiteral("3456789.125")};
}

void TestLayerSheet::sheetReadsWithoutTheKey()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, expected);
    // The default locale set by the guard decides how the sheet prints numbers and dates.
    const TLocaleGuard Guard(locale);
    // Borehole 1 of the fixture, read back as one text with collapsed whitespace.
    const QString Text = PdfText(Write({1, QStringLiteral("ZAVGEN")}, QStringLiteral("B1.pdf")));
    for (const QString &E : std::as_const(expected))
        QVERIFY2(Text.contains(E), qPrintable(QStringLiteral("„%1“ missing in: %2").arg(E, Text)));
    // The expected print date in the default locale's short format, shown if the caption is
    // missing.
    const QString Printed = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QVERIFY2(Text.contains(QStringLiteral("Gedruckt am ")), qPrintable(Printed));
    // Layers in depth order: the 2.5 m layer's clear text before the 12.5 m layer's.
    QVERIFY(Text.indexOf(QStringLiteral("Holozän")) < Text.indexOf(QStringLiteral("G,s,u'")));
}

void TestLayerSheet::masterValuesAsTheDetailsPageNamesThem_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("value"); // as SQL
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expected"); // empty: no line at all
    // Each row holds the S3STAMM column, its value as an SQL literal, the caption on the sheet and
    // the value expected after it.
    const auto Row = [](const char *AName, const char *AColumn, const QString &AValue, const QString &ACaption,
                        const QString &AExpected) {
        QTest::newRow(AName) << QString::fromLatin1(AColumn) << AValue << ACaption << AExpected;
    };
    // Every field of the details page, in its order.
    Row("name", "ANAME", QStringLiteral("'Brunnen Nord'"), QStringLiteral("Name"), QStringLiteral("Brunnen Nord"));
    Row("federal state", "BLAND", QStringLiteral("'BW'"), QStringLiteral("Bundesland"),
        QStringLiteral("Baden-Württemberg (BW)"));
    Row("map sheet", "TK25", QStringLiteral("'7916'"), QStringLiteral("TK 25"),
        QStringLiteral("Villingen-Schwenningen (W) (7916)"));
    Row("x", "XCOORD", QStringLiteral("3456789.125"), QStringLiteral("X-Koordinate"), QStringLiteral("3456789,125"));
    Row("y", "YCOORD", QStringLiteral("5432109.5"), QStringLiteral("Y-Koordinate"), QStringLiteral("5432109,5"));
    Row("EPSG", "EPSG", QStringLiteral("31467"), QStringLiteral("EPSG"), QStringLiteral("31467"));
    Row("coordinate system", "KSYS", QStringLiteral("'GK3'"), QStringLiteral("Koordinatensystem"),
        QStringLiteral("Gauß-Krüger, Bessel-DHDN, 3. Gitterstreifen (GK3)"));
    Row("how the coordinates were found", "KFIND", QStringLiteral("'D25'"),
        QStringLiteral("Bestimmungsart der Koordinaten"), QStringLiteral("aus DLM 25 ermittelt (D25)"));
    Row("ground level", "ZCOORDB", QStringLiteral("312.25"), QStringLiteral("Höhe Bohransatzpunkt [m]"),
        QStringLiteral("312,25"));
    Row("final depth", "ZCOORDE", QStringLiteral("12.5"), QStringLiteral("Endteufe [m] u. Ansatzpunkt"),
        QStringLiteral("12,5"));
    Row("height system", "HSYS", QStringLiteral("'HN'"), QStringLiteral("Höhensystem"),
        QStringLiteral("Höhennull nach Kronstädter Pegel [HS150] (HN)"));
    Row("how the height was found", "HFIND", QStringLiteral("'B'"), QStringLiteral("Bestimmungsart der Höhe"),
        QStringLiteral("barometrische Höhenmessung (B)"));
    Row("field of work", "ARFACH", QStringLiteral("'BD'"), QStringLiteral("Fachbereich"),
        QStringLiteral("Bodenkunde (BD)"));
    // These three expect the bare code, without a clear text in front of it.
    Row("type", "BART", QStringLiteral("'B'"), QStringLiteral("Art der Bohrung"), QStringLiteral("B"));
    Row("method", "BVER", QStringLiteral("'X'"), QStringLiteral("techn. Verfahren"), QStringLiteral("X"));
    Row("purpose", "BZW", QStringLiteral("'GWM'"), QStringLiteral("Zweck der Bohrung"), QStringLiteral("GWM"));
    Row("confidentiality", "VERTR", QStringLiteral("'V1'"), QStringLiteral("Vertraulichkeit"),
        QStringLiteral("Verschlusssache für Personenkreis 1 (V1)"));
    // Beside them: codes the set lacks, and values that are not there.
    Row("a code no entry has prints as it is", "KFIND", QStringLiteral("'ZZ'"),
        QStringLiteral("Bestimmungsart der Koordinaten"), QStringLiteral("ZZ"));
    // A dictionary heading's code still prints with the heading's text and the code in brackets.
    Row("a heading of the dictionary prints with its text", "HFIND", QStringLiteral("'1.4'"),
        QStringLiteral("Bestimmungsart der Höhe"), QStringLiteral("Höhenfindung (HFIND) (1.4)"));
    // NULL, an empty text, a missing height and EPSG 0 each leave out the caption's line entirely.
    Row("NULL: no line", "HFIND", QStringLiteral("NULL"), QStringLiteral("Bestimmungsart der Höhe"), QString());
    Row("empty text: no line", "KFIND", QStringLiteral("''"), QStringLiteral("Bestimmungsart der Koordinaten"),
        QString());
    Row("no height: no line", "ZCOORDB", QStringLiteral("NULL"), QStringLiteral("Höhe Bohransatzpunkt [m]"), QString());
    Row("EPSG 0 is no code", "EPSG", QStringLiteral("0"), QStringLiteral("EPSG"), QString());
}

void TestLayerSheet::masterValuesAsTheDetailsPageNamesThem()
{
    QFETCH(QString, column);
    QFETCH(QString, value);
    QFETCH(QString, caption);
    QFETCH(QString, expected);
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    // For ANAME the row's value is the name itself; for every other column a fixed name goes in,
    // and the column with its value is appended to the insert.
    const QString Name = column == u"ANAME" ? value : QStringLiteral("'Stammdaten'");
    const QString Other = column == u"ANAME" ? QString() : u',' + column;
    const QString OtherValue = column == u"ANAME" ? QString() : u',' + value;
    // Deletes LOCID 17 first, because every data row inserts it again with other values.
    OnFile(FDM->Filename(),
           {QStringLiteral("DELETE FROM S3STAMM WHERE LOCID=17"),
            QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME%1) VALUES ('ZAVGEN',17,1,%2%3)")
                .arg(Other, Name, OtherValue)});
    // Only page 1 is read line by line, since the master data stand there.
    const QStringList Lines = LayoutLines(Write({17, QStringLiteral("ZAVGEN")}, QStringLiteral("Stamm.pdf")));
    const QStringList Found = LinesOf(Lines, caption);
    // An empty expectation means the caption must not appear on page 1 at all; otherwise there
    // must be exactly one line made of the caption, one blank and the value.
    if (expected.isEmpty())
        QVERIFY2(Found.isEmpty(), qPrintable(Found.join(u" | ")));
    else
        QCOMPARE(Found, QStringList{caption + u' ' + expected});
}

void TestLayerSheet::allMasterValuesFitTheirLines()
{
    // Every master value at once, with the longest clear texts of their dictionaries and a
    // long name: each caption on one line beside its value, nothing over anything else.
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,SHORTNAME,XCOORD,YCOORD,KSYS,KFIND,EPSG,ZCOORDB,"
                           "HSYS,HFIND,ZCOORDE,BLAND,TK25,ARFACH,BART,BVER,BZW,VERTR) VALUES ('ZAVGEN',18,1,%1,'Kurz',"
                           "-3456789.125,5432109.0625,'GK3','D25',31467,-1234.5,'LAT','D25',34.75,'BW','7916','BD',"
                           "'B','X','GWM','A')")
                .arg(SqlText(NumberedWords(QStringLiteral("N"), 240)))});
    // The German locale sets the minus signs and decimal commas checked below.
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QString Path = Write({18, QStringLiteral("ZAVGEN")}, QStringLiteral("Alle.pdf"));
    const QList<QList<TWord>> Pages = PdfWords(Path);
    // No word on any page may overlap another word or the footer, even with the 240-character
    // name.
    for (int P = 0; P < Pages.size(); ++P)
        QVERIFY2(LayoutFault(Pages, P).isEmpty(), qPrintable(LayoutFault(Pages, P)));
    const QStringList Lines = LayoutLines(Path);
    // Each of these captions stays on exactly one line beside its value and is never wrapped onto
    // a second line.
    for (const QString &Caption :
         {QStringLiteral("Bestimmungsart der Koordinaten"), QStringLiteral("Endteufe [m] u. Ansatzpunkt"),
          QStringLiteral("Höhe Bohransatzpunkt [m]"), QStringLiteral("Bestimmungsart der Höhe"),
          QStringLiteral("Vertraulichkeit")})
        QCOMPARE(LinesOf(Lines, Caption).size(), 1);
    // A negative height prints with its sign and a decimal comma.
    QVERIFY(Lines.contains(QStringLiteral("Höhe Bohransatzpunkt [m] -1234,5")));
    QVERIFY(Lines.contains(QStringLiteral("Höhensystem Lowest Astronomical Tide [Seekartennull ab 2005] (LAT)")));
    // The longest clear text wraps within its cell, whole.
    const QString All = PdfText(Path, 1);
    QVERIFY2(All.contains(QStringLiteral(
                 "Ausbaudaten nicht freigegeben (für Dritte nur mit Einverständnis des Auftraggebers) (A)")),
             qPrintable(All));
}

void TestLayerSheet::defaultInterpretationIsLeftOut_data()
{
    QTest::addColumn<QString>("layerKind");
    QTest::addColumn<QString>("subLayerKind");
    QTest::addColumn<QStringList>("printed"); // the lines "Art Interpretation ..." in order
    // ERST in both the layer and the sublayer prints no interpretation line.
    QTest::newRow("ERST everywhere: left out") << QStringLiteral("ERST") << QStringLiteral("ERST") << QStringList();
    // A layer kind other than ERST prints once.
    QTest::newRow("another kind prints") << QStringLiteral("ZWEIT") << QStringLiteral("ERST")
                                         << QStringList{QStringLiteral("Art Interpretation ZWEIT")};
    // Only the sublayer's NEU prints, while the layer's ERST is left out.
    QTest::newRow("only the sublayer's") << QStringLiteral("ERST") << QStringLiteral("NEU")
                                         << QStringList{QStringLiteral("Art Interpretation NEU")};
    // The comparison is case-sensitive, so "erst" prints, and a NULL sublayer kind prints nothing.
    QTest::newRow("lower case is another value") << QStringLiteral("erst") << QString()
                                                 << QStringList{QStringLiteral("Art Interpretation erst")};
}

void TestLayerSheet::defaultInterpretationIsLeftOut()
{
    QFETCH(QString, layerKind);
    QFETCH(QString, subLayerKind);
    QFETCH(QStringList, printed);
    // Clears LOCID 19 first, since each data row rebuilds it: layer 1 has only its depth and kind,
    // layer 2 a petrography, and layer 2's sublayer a SART and a kind.
    OnFile(FDM->Filename(),
           {QStringLiteral("DELETE FROM S3STAMM WHERE LOCID=19"), QStringLiteral("DELETE FROM S3SCHDAT WHERE LOCID=19"),
            QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',19,1,'Deutung')"),
            // Only ERST beside the depth: the layer's row stays, with its depths.
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,INTGRUPPE) "
                           "VALUES ('ZAVGEN',19,1,0,1,0,2.5,%1)").arg(SqlText(layerKind)),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,INTGRUPPE) "
                           "VALUES ('ZAVGEN',19,2,0,2,0,4,'mS','ERST')"),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,SART,INTGRUPPE) "
                           "VALUES ('ZAVGEN',19,3,0,2,1,'Ls',%1)").arg(subLayerKind.isEmpty() ? QStringLiteral("NULL")
                                                                                               : SqlText(subLayerKind))});
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QString Path = Write({19, QStringLiteral("ZAVGEN")}, QStringLiteral("Deutung.pdf"));
    QStringList Lines = LayoutLines(Path);
    QStringList Kinds;
    for (const QString &Line : std::as_const(Lines)) {
        // The kind may follow other text on the same layout line, so the line is taken from the
        // caption onward.
        const qsizetype At = Line.indexOf(QStringLiteral("Art Interpretation"));
        if (At >= 0)
            Kinds.append(Line.mid(At));
    }
    // Lines come in page order, so with two kinds their order is checked as well.
    QCOMPARE(Kinds, printed);
    // Both layers with their depths, the sublayer too.
    const QString Text = PdfText(Path, 1);
    // 2,50 and 4,00 are the two layers' bases, so layer 1, with nothing but its kind, still gets a
    // row.
    for (const QString &Word : {QStringLiteral("2,50"), QStringLiteral("4,00"), QStringLiteral("Unterschicht 1")})
        QVERIFY2(Text.contains(Word), qPrintable(Word + QStringLiteral(": ") + Text));
}

void TestLayerSheet::longRecordOverSeveralPages()
{
    // 200 layers with bases from 0.5 m to 100 m; ERGBEM Annn and INTKLASSE Znnn are the markers
    // the loop below looks for at each layer's start and end.
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',10,1,'Tiefbohrung')"),
            QStringLiteral("WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM m WHERE j<200) "
                           "INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,ERGBEM,"
                           "INTKLASSE) SELECT 'ZAVGEN',10,j,0,j,0,j*0.5,'mS,fs2,g','bn','A'||printf('%03d',j),"
                           "'Z'||printf('%03d',j) FROM m")});
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QString Path = Write({10, QStringLiteral("ZAVGEN")}, QStringLiteral("Tief.pdf"));
    const int Pages = PdfPages(Path);
    // 200 layers cannot fit on fewer than three pages.
    QVERIFY2(Pages >= 3, qPrintable(QString::number(Pages)));
    QStringList PageTexts;
    for (int P = 1; P <= Pages; ++P) {
        PageTexts.append(PdfText(Path, P));
        // Each page's footer must carry its own number and the total page count.
        QVERIFY2(PageTexts.last().contains(QStringLiteral("Seite %1 von %2").arg(P).arg(Pages)), qPrintable(PageTexts.last()));
    }
    // Pages are joined with a blank, so a marker at the end of one page does not run into the
    // first word of the next.
    const QString All = PageTexts.join(u' ');
    for (int J = 1; J <= 200; ++J) {
        const QString First = QStringLiteral("A%1").arg(J, 3, 10, QChar(u'0'));
        const QString Last = QStringLiteral("Z%1").arg(J, 3, 10, QChar(u'0'));
        // Word boundaries keep a marker from matching inside a longer word, and each must appear
        // exactly once, so no layer is lost or printed twice at a break.
        QCOMPARE(All.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(First))), 1);
        QCOMPARE(All.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(Last))), 1);
        // The layer's first and last line share a page.
        int PageOfFirst = -1, PageOfLast = -1;
        // Records the last page each marker is on; since each marker appears once, that is its
        // only page.
        for (int P = 0; P < Pages; ++P) {
            if (PageTexts[P].contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(First))))
                PageOfFirst = P;
            if (PageTexts[P].contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(Last))))
                PageOfLast = P;
        }
        QVERIFY2(PageOfFirst == PageOfLast, qPrintable(QStringLiteral("layer %1 split").arg(J)));
    }
    // The deepest base, 100 m, prints with two decimals.
    QVERIFY(All.contains(QStringLiteral("100,00")));
}

void TestLayerSheet::layerLongerThanAPageBreaks()
{
    // One 30 m layer with 90 sublayers, each with the remark Unnn: more than one page can hold.
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',11,1,'Viele Unterschichten')"),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) "
                           "VALUES ('ZAVGEN',11,1,0,1,0,30,'G')"),
            QStringLiteral("WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM m WHERE j<90) "
                           "INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,SART,ERGBEM) "
                           "SELECT 'ZAVGEN',11,j+1,0,1,j,'Ls','U'||printf('%03d',j) FROM m")});
    const QString Path = Write({11, QStringLiteral("ZAVGEN")}, QStringLiteral("Unterschichten.pdf"));
    // The layer itself must therefore break across pages.
    QVERIFY(PdfPages(Path) >= 2);
    const QString All = PdfText(Path);
    // Each sublayer remark appears exactly once, so none is dropped or repeated where the page
    // breaks inside the layer.
    for (int J = 1; J <= 90; ++J)
        QCOMPARE(All.count(QStringLiteral("U%1").arg(J, 3, 10, QChar(u'0'))), 1);
}

void TestLayerSheet::headingMovesWithItsTable()
{
    // Full master data, then a first layer too long for the rest of page 1 but not for a
    // page: the heading "Schichten" goes with it to page 2.
    QString AllFields;
    // Each column name ends in a comma, and so does each value, so both lists slot in before
    // DEPTHTO or SART.
    for (const char *Column : {"PETRO", "FARBE", "GENESE", "STRAT", "ZUSATZ", "ERGBEM", "BESCHBV", "BESCHBG", "GRUPPE",
                               "KALKGEH", "INTGRUPPE", "INTKLASSE"})
        AllFields += QString::fromLatin1(Column) + u',';
    const QString Values = QStringLiteral("'mS','bn','f','qh','x','Marke','w','k','SU','k1','ERST','1',");
    // Full master data take up most of page 1.
    QStringList Statements{QStringLiteral(
        "INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,SHORTNAME,XCOORD,YCOORD,KSYS,EPSG,ZCOORDB,HSYS,ZCOORDE,BLAND,TK25,"
        "ARFACH,BART,BVER,BZW,VERTR) VALUES ('ZAVGEN',12,1,'Lang','L',3456789.125,5432109.5,'GK3',31467,100,'NN',30,"
        "'BW','7916','BO','B','X','GWM','A')")};
    // The layer at 30 m with every field filled; its ERGBEM is 'Marke'.
    Statements.append(QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,%1DEPTHTO) "
                                     "VALUES ('ZAVGEN',12,1,0,1,0,%2 30)").arg(AllFields, Values));
    // Two sublayers of layer 1, RECID 2 and 3, with the same fields, so 'Marke' stands in three
    // rows.
    for (int Sub = 1; Sub <= 2; ++Sub)
        Statements.append(QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,%1SART) "
                                         "VALUES ('ZAVGEN',12,%2,0,1,%3,%4 'Ls')")
                              .arg(AllFields).arg(Sub + 1).arg(Sub).arg(Values));
    OnFile(FDM->Filename(), Statements);
    const QString Path = Write({12, QStringLiteral("ZAVGEN")}, QStringLiteral("Lang.pdf"));
    // \b keeps the title "Schichtenverzeichnis" from counting as the heading.
    const QRegularExpression Heading(QStringLiteral("\\bSchichten\\b"));
    const QString First = PdfText(Path, 1);
    const QString Second = PdfText(Path, 2);
    // Page 1 must not end with the heading left alone.
    QVERIFY2(!First.contains(Heading), qPrintable(First));
    // On page 2 the heading stands with the table header, which holds "Klartext".
    QVERIFY2(Second.contains(Heading) && Second.contains(QStringLiteral("Klartext")), qPrintable(Second));
    // All three remarks appear once across both pages, so moving the table loses or repeats
    // nothing.
    QCOMPARE((First + Second).count(QStringLiteral("Marke")), 3);
}

void TestLayerSheet::longNameStaysInItsPlace()
{
    // 10000 characters, far more than a page can hold in one cell.
    const QString Name = NumberedWords(QStringLiteral("N"), 10000);
    // The template's length checks are off: another program's catalogue has none.
    OnFile(FDM->Filename(), {QStringLiteral("PRAGMA ignore_check_constraints = ON"),
                             QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,SHORTNAME) "
                                            "VALUES ('ZAVGEN',13,1,%1,'Kurz')").arg(SqlText(Name)),
                             QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO)"
                                            " VALUES ('ZAVGEN',13,1,0,1,0,2.5,'mS')")});
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QList<QList<TWord>> Pages = PdfWords(Write({13, QStringLiteral("ZAVGEN")}, QStringLiteral("Langname.pdf")));
    // The name alone spreads the sheet over at least two pages.
    QVERIFY(Pages.size() >= 2);
    for (int P = 0; P < Pages.size(); ++P) {
        const QString Fault = LayoutFault(Pages, P);
        QVERIFY2(Fault.isEmpty(), qPrintable(Fault));
    }
    // The whole name in the title and in the master data, the rest of the sheet after it;
    // the header line of the later pages is cut short.
    QHash<QString, int> Seen;
    // Counts how often each word appears across all pages.
    for (const QList<TWord> &Page : Pages) {
        for (const TWord &W : Page)
            ++Seen[W.Text];
    }
    const QStringList NameWords = Name.split(u' ', Qt::SkipEmptyParts);
    // Every word of the name, including the cut last one, must appear at least twice: once in the
    // title and once in the master data.
    for (const QString &W : NameWords)
        QVERIFY2(Seen.value(W) >= 2, qPrintable(W));
    // The short name and the layer's petrography still come after the long name.
    QVERIFY(Seen.contains(QStringLiteral("Kurz")) && Seen.contains(QStringLiteral("mS")));
}

void TestLayerSheet::valueLongerThanAPageBreaksByLines()
{
    // A 10000-character remark on the first layer, followed by a second layer whose remark is
    // "Schluss".
    const QString Remark = NumberedWords(QStringLiteral("R"), 10000);
    // Check constraints are ignored for these statements, so the oversized remark can be stored.
    OnFile(FDM->Filename(),
           {QStringLiteral("PRAGMA ignore_check_constraints = ON"),
            QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',14,1,'Langer Befund')"),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,ERGBEM)"
                           " VALUES ('ZAVGEN',14,1,0,1,0,2.5,'mS',%1)").arg(SqlText(Remark)),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,ERGBEM)"
                           " VALUES ('ZAVGEN',14,2,0,2,0,4,'G','Schluss')")});
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QList<QList<TWord>> Pages = PdfWords(Write({14, QStringLiteral("ZAVGEN")}, QStringLiteral("Befund.pdf")));
    QVERIFY(Pages.size() >= 2);
    // Collects the remark words of all pages in order, for comparison with the remark's own full
    // words, so a line repeated or dropped at a page break fails.
    QStringList Read;
    for (int P = 0; P < Pages.size(); ++P) {
        const QString Fault = LayoutFault(Pages, P);
        QVERIFY2(Fault.isEmpty(), qPrintable(Fault));
        // Every page the remark runs on has the table header above it.
        double HeaderBottom = -1;
        // For each page: where the table header's "Klartext" ends and where the first remark word
        // starts.
        double RemarkTop = 1e9;
        for (const TWord &W : Pages[P]) {
            if (W.Text == u"Klartext")
                HeaderBottom = W.Box.bottom();
            // Remark words are R plus four digits; the cut last word has four characters and is
            // left out, as is the regex filter used for comparison.
            if (W.Text.startsWith(u'R') && W.Text.size() == 5) {
                Read.append(W.Text);
                RemarkTop = std::min(RemarkTop, W.Box.top());
            }
        }
        // On every page with remark text, the header must exist and end at or above the first
        // remark word.
        if (RemarkTop < 1e9)
            QVERIFY2(HeaderBottom >= 0 && HeaderBottom <= RemarkTop, qPrintable(QStringLiteral("page %1").arg(P + 1)));
    }
    // Line by line: every word once, in order, nothing lost at a page break.
    QCOMPARE(Read, Remark.split(u' ', Qt::SkipEmptyParts).filter(QRegularExpression(QStringLiteral("^R\\d{4}$"))));
    // The last layer on the last page of the tables, before the drawn column.
    qsizetype Drawing = 0;
    // The first page holding "Maßstab" starts the drawing.
    while (Drawing < Pages.size()
           && std::none_of(Pages[Drawing].cbegin(), Pages[Drawing].cend(), [](const TWord &W) { return W.Text == u"Maßstab"; }))
        ++Drawing;
    // The drawing must exist and must not be on page 1.
    QVERIFY(Drawing > 0 && Drawing < Pages.size());
    bool Last = false;
    // The second layer's remark stands on the last table page, the one just before the drawing.
    for (const TWord &W : Pages[Drawing - 1])
        Last = Last || W.Text == u"Schluss";
    QVERIFY(Last);
}

void TestLayerSheet::lineBreaksInValuesHold_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("lineBreak");
    // The name, the layer remark and the sample name, each tried with LF and with CRLF.
    for (const char *Column : {"ANAME", "ERGBEM", "INVNAME"}) {
        QTest::addRow("%s, LF", Column) << QString::fromLatin1(Column) << QStringLiteral("\n");
        QTest::addRow("%s, CR LF", Column) << QString::fromLatin1(Column) << QStringLiteral("\r\n");
    }
    // The remark alone is also tried with CR, U+2028, U+2029 and an empty line.
    QTest::newRow("ERGBEM, CR") << QStringLiteral("ERGBEM") << QStringLiteral("\r");
    QTest::newRow("ERGBEM, line separator") << QStringLiteral("ERGBEM") << QStringLiteral("\u2028");
    QTest::newRow("ERGBEM, paragraph separator") << QStringLiteral("ERGBEM") << QStringLiteral("\u2029");
    QTest::newRow("ERGBEM, empty line between") << QStringLiteral("ERGBEM") << QStringLiteral("\n\n");
}

void TestLayerSheet::lineBreaksInValuesHold()
{
    QFETCH(QString, column);
    QFETCH(QString, lineBreak);
    // Two words around the break, as one SQL literal.
    const QString Value = SqlText(QStringLiteral("Obenauf") + lineBreak + QStringLiteral("Untenan"));
    // Only the row's own column gets the value; otherwise the name is a fixed word and the remark
    // is NULL.
    const QString Name = column == u"ANAME" ? Value : QStringLiteral("'Umbruch'");
    const QString Remark = column == u"ERGBEM" ? Value : QStringLiteral("NULL");
    // LOCID 15 is cleared first, since each data row writes it anew.
    QStringList Statements{
        QStringLiteral("DELETE FROM S3STAMM WHERE LOCID=15"), QStringLiteral("DELETE FROM S3SCHDAT WHERE LOCID=15"),
        QStringLiteral("DELETE FROM S3PROBEN WHERE LOCID=15"),
        QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',15,1,%1)").arg(Name),
        QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,ERGBEM)"
                       " VALUES ('ZAVGEN',15,1,0,1,0,2.5,'mS',%1)").arg(Remark)};
    // A sample is inserted only for the INVNAME rows.
    if (column == u"INVNAME")
        Statements.append(QStringLiteral("INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME,INVZBEG) "
                                         "VALUES ('ZAVGEN',15,1,%1,1.0)").arg(Value));
    OnFile(FDM->Filename(), Statements);
    const QList<QList<TWord>> Pages = PdfWords(Write({15, QStringLiteral("ZAVGEN")}, QStringLiteral("Umbruch.pdf")));
    // The table's page and the drawn column's.
    QCOMPARE(Pages.size(), 2);
    for (int P = 0; P < Pages.size(); ++P)
        QVERIFY2(LayoutFault(Pages, P).isEmpty(), qPrintable(LayoutFault(Pages, P)));
    int Pairs = 0;
    for (const TWord &First : Pages[0]) {
        // "Untenan" must be a word of its own: a dropped break would glue it to other text.
        QVERIFY2(!First.Text.contains(QStringLiteral("Untenan")) || First.Text == u"Untenan", qPrintable(First.Text));
        if (First.Text != u"Obenauf")
            continue;
        // Line 2 starts under line 1, at the same left edge of its cell.
        bool Below = false;
        for (const TWord &Second : Pages[0]) {
            Below = Below || (Second.Text == u"Untenan" && qAbs(Second.Box.left() - First.Box.left()) < 1 &&
                              Second.Box.top() >= First.Box.bottom() - 0.5 &&
                              Second.Box.top() < First.Box.bottom() + 3 * First.Box.height());
        }
        QVERIFY2(Below, qPrintable(QStringLiteral("no second line under the first at y %1").arg(First.Box.top())));
        // Each "Obenauf" is counted: once for the remark or the sample, twice for the name.
        ++Pairs;
    }
    // The name stands in the title and in the master data.
    QCOMPARE(Pairs, column == u"ANAME" ? 2 : 1);
}

void TestLayerSheet::missingBoreholeAndBadTarget()
{
    // A snapshot of the folder, to show that neither failing call leaves a file behind.
    const QString Before = FolderState(FDir.path());
    try {
        // LOCID 999 is not in the catalogue.
        Write({999, QStringLiteral("ZAVGEN")}, QStringLiteral("keine.pdf"));
        QFAIL("no error for a borehole that is not there");
    } catch (const EZavError &E) {
        // The message names the missing borehole's number.
        QVERIFY2(E.Message().contains(QStringLiteral("999")), qPrintable(E.Message()));
    }
    // A target in a folder that does not exist throws as well.
    QVERIFY_THROWS_EXCEPTION(EZavError, Write({1, QStringLiteral("ZAVGEN")}, QStringLiteral("fehlt/B1.pdf")));
    QCOMPARE(FolderState(FDir.path()), Before);
}

namespace {

// The base-depth labels of the drawn column ("2,50 m": a depth word followed by "m", right
// aligned at 94 mm from the left edge of the page's content, 18 mm from the paper's), with
// the page (0-based) and the middle height of each.
QList<std::tuple<QString, int, double>> ProfileDepthLabels(const QList<QList<TWord>> &APages)
{
    // Depth labels are decimals with a comma and two places, such as "12,50", so the callers set
    // the German locale.
    static const QRegularExpression Depth(QStringLiteral("^\\d+,\\d\\d$"));
    // 112 mm in points: 112 × 72 / 25.4 ≈ 317.5 pt from the paper's left edge.
    const double Right = (18 + 94) * 72 / 25.4;
    QList<std::tuple<QString, int, double>> Labels;
    for (int P = 0; P < APages.size(); ++P) {
        const QList<TWord> &Words = APages[P];
        for (qsizetype I = 0; I + 1 < Words.size(); ++I) {
            // A depth word counts only when the next word is "m" and that "m" ends within 1.5 pt
            // of the right edge, so depths elsewhere on the page are skipped.
            if (Depth.match(Words[I].Text).hasMatch() && Words[I + 1].Text == u"m"
                && qAbs(Words[I + 1].Box.right() - Right) < 1.5)
                Labels.append({Words[I].Text, P, Words[I].Box.center().y()});
        }
    }
    return Labels;
}

} // namespace

void TestLayerSheet::profileFollowsTheTables()
{
    // The German locale matches the "2,50"-style labels that ProfileDepthLabels accepts.
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QList<QList<TWord>> Pages = PdfWords(Write({1, QStringLiteral("ZAVGEN")}, QStringLiteral("Profil.pdf")));
    // One table page and one drawing page for the fixture's borehole 1.
    QCOMPARE(Pages.size(), 2);
    const auto Has = [&](int APage, const QString &AWord) {
        return std::any_of(Pages[APage].cbegin(), Pages[APage].cend(), [&](const TWord &W) { return W.Text == AWord; });
    };
    // The tables first, the drawing after them.
    QVERIFY(Has(0, QStringLiteral("Wasserstände")) && !Has(0, QStringLiteral("Maßstab")));
    QVERIFY(Has(1, QStringLiteral("Maßstab")) && Has(1, QStringLiteral("1:100")) && Has(1, QStringLiteral("Holozän")));
    // The drawing page also keeps its footer clear and its words apart.
    QVERIFY2(LayoutFault(Pages, 1).isEmpty(), qPrintable(LayoutFault(Pages, 1)));
    // Every base, at heights proportional to depth: 1 m is 1 cm, 28.35 points.
    const auto Labels = ProfileDepthLabels(Pages);
    // Three layers give three base labels, since the sublayer has no base.
    QCOMPARE(Labels.size(), 3);
    const double Depths[] = {2.5, 5, 12.5};
    const QStringList Texts{QStringLiteral("2,50"), QStringLiteral("5,00"), QStringLiteral("12,50")};
    for (int I = 0; I < 3; ++I) {
        QCOMPARE(std::get<0>(Labels[I]), Texts[I]);
        // All three labels stand on page index 1, the drawing's page.
        QCOMPARE(std::get<1>(Labels[I]), 1);
        const double Distance = std::get<2>(Labels[I]) - std::get<2>(Labels[0]);
        // Heights are measured from the first label: 12.5 m lies 10 m below 2.5 m, which is 10 cm,
        // so 10 × 72 / 2.54 ≈ 283.5 pt, with half a point of slack.
        QVERIFY2(qAbs(Distance - (Depths[I] - Depths[0]) * 72 / 2.54) < 0.5, qPrintable(QString::number(Distance)));
    }
}

void TestLayerSheet::deepProfileLosesNoLayer()
{
    // Ground level at 250 and 200 layers down to 100 m, with three petrography codes in turn.
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,ZCOORDB,ZCOORDE) "
                           "VALUES ('ZAVGEN',16,1,'Tiefe Zeichnung',250,100)"),
            QStringLiteral("WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM m WHERE j<200) "
                           "INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,STRAT) "
                           "SELECT 'ZAVGEN',16,j,0,j,0,j*0.5,CASE j%3 WHEN 0 THEN 'mS,fs2,g' WHEN 1 THEN 'T,u' "
                           "ELSE '^k' END,'bn','qh' FROM m")});
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QList<QList<TWord>> Pages = PdfWords(Write({16, QStringLiteral("ZAVGEN")}, QStringLiteral("Tiefprofil.pdf")));
    // Every page, tables and drawing alike, must have its footer and no overlapping words.
    for (int P = 0; P < Pages.size(); ++P)
        QVERIFY2(LayoutFault(Pages, P).isEmpty(), qPrintable(LayoutFault(Pages, P)));
    // Each base once, in order, over several pages of the drawing; on each page 0.5 m
    // apart is 5 mm.
    const auto Labels = ProfileDepthLabels(Pages);
    // 200 bases, none lost or doubled between the drawing's pages.
    QCOMPARE(Labels.size(), 200);
    QSet<int> ProfilePages;
    for (int I = 0; I < 200; ++I) {
        QCOMPARE(std::get<0>(Labels[I]), QLocale().toString((I + 1) * 0.5, 'f', 2));
        ProfilePages.insert(std::get<1>(Labels[I]));
        // Spacing is only compared within a page, since labels on different pages have unrelated
        // heights.
        if (I > 0 && std::get<1>(Labels[I]) == std::get<1>(Labels[I - 1])) {
            const double Gap = std::get<2>(Labels[I]) - std::get<2>(Labels[I - 1]);
            // 0.5 m at 1:100 is 5 mm, so 0.5 × 72 / 2.54 ≈ 14.2 pt.
            QVERIFY2(qAbs(Gap - 0.5 * 72 / 2.54) < 0.5, qPrintable(QStringLiteral("%1: %2").arg(I).arg(Gap)));
        }
    }
    // The 100 m column, 100 cm at 1:100, must take at least four drawing pages, and the last of
    // them is the document's last page.
    QVERIFY(ProfilePages.size() >= 4);
    // The drawing's pages follow the tables' to the end.
    QCOMPARE(*std::max_element(ProfilePages.cbegin(), ProfilePages.cend()), int(Pages.size()) - 1);
}

// QTEST_MAIN creates a GUI application object where Qt GUI is linked, unlike the core-only main of
// the CSV test.
QTEST_MAIN(TestLayerSheet)
#include "tst_layersheet.moc"
