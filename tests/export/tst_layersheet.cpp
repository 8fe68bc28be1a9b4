// The layer record sheet read back with pdftotext: master data and layer fields as clear
// text, depths and dates in the locale's format, "Seite n von m" on every page, every
// layer once and never split across pages unless it alone is longer than a page.

#include "DMBorehole.h"
#include "ExportFixture.h"
#include "LocaleGuard.h"
#include "ZAVDictionaries.h"
#include "ZavError.h"
#include "ZavLayerSheet.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The text of page APage (1-based; 0: all pages), whitespace runs made one blank.
QString PdfText(const QString &APath, int APage = 0)
{
    QStringList Args;
    if (APage > 0)
        Args << QStringLiteral("-f") << QString::number(APage) << QStringLiteral("-l") << QString::number(APage);
    Args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << APath << QStringLiteral("-");
    QProcess P;
    P.start(QStringLiteral("pdftotext"), Args);
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdftotext failed: %s", P.readAllStandardError().constData());
    return QString::fromUtf8(P.readAllStandardOutput()).simplified();
}

int PdfPages(const QString &APath)
{
    QProcess P;
    P.start(QStringLiteral("pdfinfo"), {APath});
    if (!P.waitForFinished(60000) || P.exitCode() != 0)
        qFatal("pdfinfo failed");
    const QRegularExpressionMatch M =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(QString::fromUtf8(P.readAllStandardOutput()));
    return M.hasMatch() ? M.captured(1).toInt() : -1;
}

} // namespace

class TestLayerSheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sheetReadsWithoutTheKey_data();
    void sheetReadsWithoutTheKey();
    void longRecordOverSeveralPages();
    void layerLongerThanAPageBreaks();
    void headingMovesWithItsTable();
    void missingBoreholeAndBadTarget();

private:
    QString Write(const TZavBoreholeKey &AKey, const QString &AName);

    QTemporaryDir FDir;
    std::unique_ptr<TDMBorehole> FDM;
};

void TestLayerSheet::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(),
             "pdftotext (Debian poppler-utils) is needed to read the sheets back");
    QVERIFY(FDir.isValid());
    ZAV_Dictionaries = LoadDictionariesFromResource().release();
    QVERIFY(ZAV_Dictionaries);
    FDM = std::make_unique<TDMBorehole>();
    QVERIFY2(FDM->ConnectToDatabase(MakeExportCatalogue(FDir.path())), qPrintable(FDM->ConnectError()));
}

void TestLayerSheet::cleanupTestCase()
{
    FDM.reset();
    delete ZAV_Dictionaries;
    ZAV_Dictionaries = nullptr;
}

QString TestLayerSheet::Write(const TZavBoreholeKey &AKey, const QString &AName)
{
    const QString Path = QDir(FDir.path()).filePath(AName);
    WriteLayerSheetFile(*FDM, AKey, Path);
    return Path;
}

void TestLayerSheet::sheetReadsWithoutTheKey_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("expected");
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
        QStringLiteral("Seite 1 von 1"),
    };
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany)
                           << Common + QStringList{QStringLiteral("2,50"), QStringLiteral("12,50"),
                                                   QStringLiteral("3,25"), QStringLiteral("12.03.2024"),
                                                   QStringLiteral("3456789,125")};
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates)
                           << Common + QStringList{QStringLiteral("2.50"), QStringLiteral("12.50"),
                                                   QStringLiteral("3.25"), QStringLiteral("3/12/2024"),
                                                   QStringLiteral("3456789.125")};
}

void TestLayerSheet::sheetReadsWithoutTheKey()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, expected);
    const TLocaleGuard Guard(locale);
    const QString Text = PdfText(Write({1, QStringLiteral("ZAVGEN")}, QStringLiteral("B1.pdf")));
    for (const QString &E : std::as_const(expected))
        QVERIFY2(Text.contains(E), qPrintable(QStringLiteral("„%1“ missing in: %2").arg(E, Text)));
    const QString Printed = QLocale().toString(QDate::currentDate(), QLocale::ShortFormat);
    QVERIFY2(Text.contains(QStringLiteral("Gedruckt am ")), qPrintable(Printed));
    // Layers in depth order: the 2.5 m layer's clear text before the 12.5 m layer's.
    QVERIFY(Text.indexOf(QStringLiteral("Holozän")) < Text.indexOf(QStringLiteral("G,s,u'")));
}

void TestLayerSheet::longRecordOverSeveralPages()
{
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',10,1,'Tiefbohrung')"),
            QStringLiteral("WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM m WHERE j<200) "
                           "INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO,FARBE,ERGBEM,"
                           "INTKLASSE) SELECT 'ZAVGEN',10,j,0,j,0,j*0.5,'mS,fs2,g','bn','A'||printf('%03d',j),"
                           "'Z'||printf('%03d',j) FROM m")});
    const TLocaleGuard Guard(QLocale(QLocale::German, QLocale::Germany));
    const QString Path = Write({10, QStringLiteral("ZAVGEN")}, QStringLiteral("Tief.pdf"));
    const int Pages = PdfPages(Path);
    QVERIFY2(Pages >= 3, qPrintable(QString::number(Pages)));
    QStringList PageTexts;
    for (int P = 1; P <= Pages; ++P) {
        PageTexts.append(PdfText(Path, P));
        QVERIFY2(PageTexts.last().contains(QStringLiteral("Seite %1 von %2").arg(P).arg(Pages)), qPrintable(PageTexts.last()));
    }
    const QString All = PageTexts.join(u' ');
    for (int J = 1; J <= 200; ++J) {
        const QString First = QStringLiteral("A%1").arg(J, 3, 10, QChar(u'0'));
        const QString Last = QStringLiteral("Z%1").arg(J, 3, 10, QChar(u'0'));
        QCOMPARE(All.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(First))), 1);
        QCOMPARE(All.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(Last))), 1);
        // The layer's first and last line share a page.
        int PageOfFirst = -1, PageOfLast = -1;
        for (int P = 0; P < Pages; ++P) {
            if (PageTexts[P].contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(First))))
                PageOfFirst = P;
            if (PageTexts[P].contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(Last))))
                PageOfLast = P;
        }
        QVERIFY2(PageOfFirst == PageOfLast, qPrintable(QStringLiteral("layer %1 split").arg(J)));
    }
    QVERIFY(All.contains(QStringLiteral("100,00")));
}

void TestLayerSheet::layerLongerThanAPageBreaks()
{
    OnFile(FDM->Filename(),
           {QStringLiteral("INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',11,1,'Viele Unterschichten')"),
            QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO,PETRO) "
                           "VALUES ('ZAVGEN',11,1,0,1,0,30,'G')"),
            QStringLiteral("WITH RECURSIVE m(j) AS (SELECT 1 UNION ALL SELECT j+1 FROM m WHERE j<90) "
                           "INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,SART,ERGBEM) "
                           "SELECT 'ZAVGEN',11,j+1,0,1,j,'Ls','U'||printf('%03d',j) FROM m")});
    const QString Path = Write({11, QStringLiteral("ZAVGEN")}, QStringLiteral("Unterschichten.pdf"));
    QVERIFY(PdfPages(Path) >= 2);
    const QString All = PdfText(Path);
    for (int J = 1; J <= 90; ++J)
        QCOMPARE(All.count(QStringLiteral("U%1").arg(J, 3, 10, QChar(u'0'))), 1);
}

void TestLayerSheet::headingMovesWithItsTable()
{
    // Full master data, then a first layer too long for the rest of page 1 but not for a
    // page: the heading "Schichten" goes with it to page 2.
    QString AllFields;
    for (const char *Column : {"PETRO", "FARBE", "GENESE", "STRAT", "ZUSATZ", "ERGBEM", "BESCHBV", "BESCHBG", "GRUPPE",
                               "KALKGEH", "INTGRUPPE", "INTKLASSE"})
        AllFields += QString::fromLatin1(Column) + u',';
    const QString Values = QStringLiteral("'mS','bn','f','qh','x','Marke','w','k','SU','k1','ERST','1',");
    QStringList Statements{QStringLiteral(
        "INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME,SHORTNAME,XCOORD,YCOORD,KSYS,EPSG,ZCOORDB,HSYS,ZCOORDE,BLAND,TK25,"
        "ARFACH,BART,BVER,BZW,VERTR) VALUES ('ZAVGEN',12,1,'Lang','L',3456789.125,5432109.5,'GK3',31467,100,'NN',30,"
        "'BW','7916','BO','B','X','GWM','A')")};
    Statements.append(QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,%1DEPTHTO) "
                                     "VALUES ('ZAVGEN',12,1,0,1,0,%2 30)").arg(AllFields, Values));
    for (int Sub = 1; Sub <= 2; ++Sub)
        Statements.append(QStringLiteral("INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,%1SART) "
                                         "VALUES ('ZAVGEN',12,%2,0,1,%3,%4 'Ls')")
                              .arg(AllFields).arg(Sub + 1).arg(Sub).arg(Values));
    OnFile(FDM->Filename(), Statements);
    const QString Path = Write({12, QStringLiteral("ZAVGEN")}, QStringLiteral("Lang.pdf"));
    const QRegularExpression Heading(QStringLiteral("\\bSchichten\\b"));
    const QString First = PdfText(Path, 1);
    const QString Second = PdfText(Path, 2);
    QVERIFY2(!First.contains(Heading), qPrintable(First));
    QVERIFY2(Second.contains(Heading) && Second.contains(QStringLiteral("Klartext")), qPrintable(Second));
    QCOMPARE((First + Second).count(QStringLiteral("Marke")), 3);
}

void TestLayerSheet::missingBoreholeAndBadTarget()
{
    const QString Before = FolderState(FDir.path());
    try {
        Write({999, QStringLiteral("ZAVGEN")}, QStringLiteral("keine.pdf"));
        QFAIL("no error for a borehole that is not there");
    } catch (const EZavError &E) {
        QVERIFY2(E.Message().contains(QStringLiteral("999")), qPrintable(E.Message()));
    }
    QVERIFY_THROWS_EXCEPTION(EZavError, Write({1, QStringLiteral("ZAVGEN")}, QStringLiteral("fehlt/B1.pdf")));
    QCOMPARE(FolderState(FDir.path()), Before);
}

QTEST_MAIN(TestLayerSheet)
#include "tst_layersheet.moc"
