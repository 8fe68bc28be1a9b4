// The drawn column written as PDF, SVG and PNG from a real catalogue, read back: PDF with
// pdftotext -bbox, SVG as XML. Depth labels lie at heights proportional to their depths at
// the scale asked for; a deep borehole over several pages loses no layer; a missing height
// is never drawn as 0; a layer of no thickness is named; a failed write leaves no file.

#include "DMBorehole.h"
#include "LocaleGuard.h"
#include "ProfileFixture.h"
#include "ReadBack.h"
#include "ZavError.h"
#include "ZavProfileFile.h"
#include "ZavProfileRecord.h"
#include "ZavSignatures.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QXmlStreamReader>

#include <cmath>

namespace {

// The height of the first word AText (a whole label for SVG, the first word for PDF).
std::optional<double> HeightOf(const QList<TWord> &AWords, const QString &AText)
{
    for (const TWord &W : AWords) {
        if (W.Text == AText)
            return W.Y;
    }
    return std::nullopt;
}

QString AllText(const QList<TWord> &AWords)
{
    QStringList Texts;
    for (const TWord &W : AWords)
        Texts.append(W.Text);
    return Texts.join(u' ');
}

} // namespace

class TestProfileFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UseBuiltinDictionaries();
        QVERIFY(Dir.isValid());
    }

    // Base-depth labels lie at heights proportional to their depths, at the scale asked
    // for: in the PDF in points (72 per inch), in the SVG in pixels of 96 per inch.
    void depthLabelsAtScale_data()
    {
        QTest::addColumn<QString>("Suffix");
        QTest::addColumn<double>("Scale");
        QTest::newRow("PDF 1:100") << "pdf" << 100.0;
        QTest::newRow("PDF 1:250") << "pdf" << 250.0;
        QTest::newRow("SVG 1:100") << "svg" << 100.0;
        QTest::newRow("SVG 1:50") << "svg" << 50.0;
    }
    void depthLabelsAtScale()
    {
        QFETCH(QString, Suffix);
        QFETCH(double, Scale);
        const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
        const QList<TTestLayer> Layers{{2.5, "Mu,h", "dbn", "qh"}, {6, "U,fs2,t", "bn", "qh"},
                                       {13.75, "G,s,u2", "gr", "qp"}, {20, "T,u2", "dgr", "jo"}};
        const QString Target = Write(Layers, Suffix, Scale);
        const bool Pdf = Suffix == u"pdf";
        const QList<TWord> Words = Pdf ? PdfWords(Target) : SvgTexts(Target);
        // Device units per metre of depth.
        const double PerMetre = (Pdf ? 72.0 : 96.0) / 25.4 * 1000 / Scale;
        const QStringList Labels{QStringLiteral("2,50"), QStringLiteral("6,00"), QStringLiteral("13,75"),
                                 QStringLiteral("20,00")};
        const double Depths[] = {2.5, 6, 13.75, 20};
        QList<double> Heights;
        for (const QString &Label : Labels) {
            const std::optional<double> Y = HeightOf(Words, Pdf ? Label : Label + QStringLiteral(" m"));
            QVERIFY2(Y, qPrintable(QStringLiteral("no label %1 in %2").arg(Label, AllText(Words))));
            Heights.append(*Y);
        }
        for (int I = 1; I < Heights.size(); ++I) {
            const double Expected = (Depths[I] - Depths[0]) * PerMetre;
            const double Got = Heights[I] - Heights[0];
            QVERIFY2(std::abs(Got - Expected) < 0.02 * PerMetre,
                     qPrintable(QStringLiteral("%1: %2 instead of %3").arg(Labels[I]).arg(Got).arg(Expected)));
        }
        // The depth scale's labels too: 10 m below 0 is ten metres down (steps of 0,5 m at
        // 1:50).
        if (!Pdf) {
            const bool Halves = Scale < 100;
            const std::optional<double> Zero = HeightOf(Words, Halves ? QStringLiteral("0,0") : QStringLiteral("0"));
            const std::optional<double> Ten = HeightOf(Words, Halves ? QStringLiteral("10,0") : QStringLiteral("10"));
            QVERIFY(Zero && Ten);
            QVERIFY(std::abs(*Ten - *Zero - 10 * PerMetre) < 0.02 * PerMetre);
        }
        // Clear texts, not codes.
        const QString Text = AllText(Words);
        QVERIFY2(Text.contains(QStringLiteral("Holozän")), qPrintable(Text));
        QVERIFY2(Text.contains(QStringLiteral("Schluff")), qPrintable(Text));
    }

    // 200 layers over several A4 pages: every base depth once, on a page whose range holds
    // it, every page numbered.
    void manyLayersPaged()
    {
        const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
        const QString Target = Write(EvenLayers(200, 0.5), QStringLiteral("pdf"), 100);
        const QList<TWord> Words = PdfWords(Target);
        int Pages = 0;
        for (const TWord &W : Words)
            Pages = std::max(Pages, W.Page + 1);
        QVERIFY2(Pages >= 5, qPrintable(QString::number(Pages)));
        QHash<QString, int> Seen;
        for (qsizetype I = 0; I < Words.size(); ++I) {
            // Not the header's "Fortsetzung ab 24,00 m".
            if (I == 0 || Words[I - 1].Text != u"ab")
                ++Seen[Words[I].Text];
        }
        for (int I = 1; I <= 200; ++I) {
            const QString Label = QLocale().toString(I * 0.5, 'f', 2);
            // A base label reads "x,yz m"; the depth scale writes whole metres only.
            QVERIFY2(Seen.value(Label) == 1, qPrintable(QStringLiteral("%1 seen %2 times").arg(Label).arg(Seen.value(Label))));
        }
        QCOMPARE(Seen.value(QStringLiteral("Seite")), Pages);
        // Each page continues where the one before ended.
        for (int Page = 1; Page < Pages; ++Page) {
            bool Continued = false;
            for (const TWord &W : Words)
                Continued |= W.Page == Page && W.Text == u"Fortsetzung";
            QVERIFY2(Continued, qPrintable(QString::number(Page)));
        }
    }

    // A height of NULL is never drawn as 0; a height of 0 is one.
    void height_data()
    {
        QTest::addColumn<QString>("Height");
        QTest::addColumn<QString>("Header");
        QTest::addColumn<bool>("Heights");
        QTest::newRow("NULL") << "" << "Ansatzhöhe nicht angegeben" << false;
        QTest::newRow("zero") << "0" << "Ansatzhöhe 0,00 m NN" << true;
        QTest::newRow("sea level above") << "312.45" << "Ansatzhöhe 312,45 m NN" << true;
    }
    void height()
    {
        QFETCH(QString, Height);
        QFETCH(QString, Header);
        QFETCH(bool, Heights);
        const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
        const QString Target = Write({{3, "S"}, {5, "G"}}, QStringLiteral("svg"), 100, Height);
        const QList<TWord> Texts = SvgTexts(Target);
        QVERIFY2(AllText(Texts).contains(Header), qPrintable(AllText(Texts)));
        // The NN height beside depth 2 m, and the column caption.
        const QString AtTwo = Height.isEmpty() ? QString() : QLocale().toString(Height.toDouble() - 2, 'f', 2);
        QCOMPARE(HeightOf(Texts, QStringLiteral("m NN")).has_value(), Heights);
        if (Heights)
            QVERIFY2(HeightOf(Texts, AtTwo), qPrintable(AtTwo));
        else
            QVERIFY(!HeightOf(Texts, QStringLiteral("-2,00")));
    }

    // A layer of no thickness is named and its neighbours stay whole. (The catalogue's
    // layers come in depth order; a negative thickness is the geometry's test.)
    void emptyLayer()
    {
        const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
        const QString Target = Write({{1.5, "U"}, {2, "S"}, {2, "G"}, {6, "T", "", "qh"}}, QStringLiteral("pdf"), 100);
        const QString Text = AllText(PdfWords(Target));
        QCOMPARE(Text.count(QStringLiteral("Schicht ohne Mächtigkeit")), 1);
        for (const char *Label : {"2,00", "1,50", "6,00"})
            QVERIFY2(Text.contains(QString::fromLatin1(Label)), Label);
        QVERIFY(Text.contains(QStringLiteral("Holozän")));
    }

    // A PNG is one tall picture: its height follows the depth at the scale.
    void png()
    {
        const QString Shallow = Write({{10, "S"}}, QStringLiteral("png"), 100);
        const QImage A(Shallow);
        const QString Deep = Write({{30, "S"}}, QStringLiteral("png"), 100);
        const QImage B(Deep);
        QVERIFY(!A.isNull() && !B.isNull());
        QCOMPARE(A.width(), B.width());
        // 20 m more at 1:100 is 20 cm more at 150 dpi.
        QVERIFY(std::abs((B.height() - A.height()) - 200 / 25.4 * 150) < 2);
        // Painted: the column is not blank.
        QVERIFY(A.pixel(A.width() * 67 / 178, A.height() / 2) != qRgb(255, 255, 255));
    }

    // A failed write leaves no file, nor a draft beside it.
    void failedWrite_data()
    {
        QTest::addColumn<QString>("Target");
        QTest::addColumn<QString>("Reason");
        QTest::newRow("folder missing") << "fehlt/profil.pdf" << "kann nicht erstellt werden";
        QTest::newRow("unknown format") << "profil.jpg" << ".pdf, .svg oder .png";
    }
    void failedWrite()
    {
        QFETCH(QString, Target);
        QFETCH(QString, Reason);
        QTemporaryDir Out;
        const auto B = MakeBorehole({{3, "S"}});
        const QString Path = Out.filePath(Target);
        try {
            WriteProfileFile({B.get()}, TZavSignatureTable::Builtin(), 100, Path);
            QFAIL("written");
        } catch (const EZavError &E) {
            QVERIFY2(E.Message().contains(Reason), qPrintable(E.Message()));
        }
        QVERIFY(QDir(Out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

private:
    // The borehole of a new catalogue holding ALayers, written at 1:AScale; the file's path.
    QString Write(const QList<TTestLayer> &ALayers, const QString &ASuffix, double AScale,
                  const QString &AHeight = QStringLiteral("312.45"))
    {
        const QString Sub = QStringLiteral("run%1").arg(++Runs);
        QDir(Dir.path()).mkdir(Sub);
        const QString Folder = Dir.filePath(Sub);
        const QString Catalogue = MakeProfileCatalogue(Folder, ALayers, AHeight);
        TDMBorehole DM;
        if (!DM.ConnectToDatabase(Catalogue))
            qFatal("cannot open the catalogue");
        const TZavProfileRecord Record = ReadProfileRecord(DM, 1, QString());
        const QString Target = QDir(Folder).filePath(QStringLiteral("profil.") + ASuffix);
        WriteProfileFile(Record.Drawn(), TZavSignatureTable::Builtin(), AScale, Target);
        return Target;
    }

    QTemporaryDir Dir;
    int Runs = 0;
};

QTEST_MAIN(TestProfileFile)
#include "tst_profilefile.moc"
