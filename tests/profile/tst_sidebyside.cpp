// Several boreholes side by side: the geometry (alignment on NN height or on depth, the
// scale's ticks, the lines joining equal stratigraphy of neighbouring columns), the painted
// marks of layers without thickness, and the files written, read back (SVG as XML, PDF with
// pdftotext -bbox): the names above their columns, the alignment named; a failed write
// leaves no file.

#include "LocaleGuard.h"
#include "ProfileFixture.h"
#include "ReadBack.h"
#include "ZavError.h"
#include "ZavProfileSideBySide.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <cmath>
#include <optional>

namespace {

std::optional<TWord> Find(const QList<TWord> &AWords, const QString &AText)
{
    for (const TWord &W : AWords) {
        if (W.Text == AText)
            return W;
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

// Heights as a table column: NaN for none.
using THeights = QList<double>;

// Boreholes owned by the test, drawn with the heights given.
struct TBoreholes
{
    std::vector<std::unique_ptr<TZAV_Profil>> Owned;
    QList<TZavDrawnBorehole> Drawn;

    void Add(const QString &AName, const QList<TTestLayer> &ALayers, double AHeight = NAN)
    {
        Owned.push_back(MakeBorehole(ALayers));
        Owned.back()->SetName(AName);
        Owned.back()->SetZsys(QStringLiteral("NN"));
        Drawn.append(TZavDrawnBorehole(Owned.back().get(),
                                       std::isnan(AHeight) ? std::nullopt : std::optional<double>(AHeight)));
    }
};

} // namespace

class TestSideBySide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        UseBuiltinDictionaries();
        QVERIFY(Dir.isValid());
    }

    void firstStratCode_data()
    {
        QTest::addColumn<QString>("Strat");
        QTest::addColumn<QString>("Code");
        QTest::newRow("one code") << "qh" << "qh";
        QTest::newRow("a list") << "qp,qh" << "qp";
        QTest::newRow("a range") << "qw-qh" << "qw";
        QTest::newRow("certainty marks are separators") << "qh?" << "qh";
        QTest::newRow("a leading mark") << "?jo" << "jo";
        QTest::newRow("brackets stay in the code") << "q(w),qh" << "q(w)";
        QTest::newRow("blanks around") << " qh , qp" << "qh";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("only separators") << ",-" << "";
    }
    void firstStratCode()
    {
        QFETCH(QString, Strat);
        QFETCH(QString, Code);
        QCOMPARE(FirstStratCode(Strat), Code);
    }

    // Each column starts as far below the top of the range as its start point lies below
    // the highest one, when every borehole has a height; else all start at depth 0.
    void alignment_data()
    {
        QTest::addColumn<THeights>("Heights");
        QTest::addColumn<bool>("OnHeight");
        QTest::addColumn<THeights>("Offsets");
        QTest::newRow("all with heights") << THeights{312.45, 254.1, 300} << true << THeights{0, 58.35, 12.45};
        QTest::newRow("a height of 0 is one") << THeights{0, 5} << true << THeights{5, 0};
        QTest::newRow("below sea level") << THeights{-3.5, -1} << true << THeights{2.5, 0};
        QTest::newRow("one without height") << THeights{312.45, NAN, 300} << false << THeights{0, 0, 0};
        QTest::newRow("none with height") << THeights{NAN, NAN} << false << THeights{0, 0};
    }
    void alignment()
    {
        QFETCH(THeights, Heights);
        QFETCH(bool, OnHeight);
        QFETCH(THeights, Offsets);
        TBoreholes B;
        for (qsizetype I = 0; I < Heights.size(); ++I)
            B.Add(QStringLiteral("B%1").arg(I + 1), {{2, "S"}, {4 + double(I), "G"}}, Heights[I]);
        const TZavProfileScale Scale{200, 10};
        const TZavSideBySideLayout L(B.Drawn, Scale, QPointF(30, 40));
        QCOMPARE(L.AlignedOnHeight(), OnHeight);
        const double PerMetre = Scale.UnitsPerMetre();
        for (int C = 0; C < L.ColumnCount(); ++C) {
            QVERIFY2(std::abs(L.Offset(C) - Offsets[C]) < 1e-9, qPrintable(QString::number(L.Offset(C))));
            // The column's start point, and a layer base, at the y of their level.
            QVERIFY(std::abs(L.DepthToY(C, 0) - (L.AxisToY(0) + Offsets[C] * PerMetre)) < 1e-6);
            QVERIFY(std::abs(L.ColumnRect(C).top() - L.DepthToY(C, 0)) < 1e-6);
            QVERIFY(std::abs(L.LayerRect(C, 1).bottom() - L.DepthToY(C, 4 + C)) < 1e-6);
            const double Level = OnHeight ? Heights[C] - 2 : 2;
            QVERIFY(std::abs(L.LevelToY(Level) - L.LayerRect(C, 0).bottom()) < 1e-6);
            // Side by side, in order, none overlapping the next.
            if (C > 0)
                QVERIFY(L.ColumnRect(C).left() - L.ColumnRect(C - 1).right() >= L.Mm(TZavSideBySideLayout::GapMm()) - 1e-6);
        }
        // The range holds the deepest base of every column.
        for (int C = 0; C < L.ColumnCount(); ++C)
            QVERIFY(L.AxisDepth() >= L.Offset(C) + 4 + C - 1e-9);
        QVERIFY(L.Bounds().contains(L.ColumnRect(L.ColumnCount() - 1)));
    }

    // Ticks at whole multiples of a tidy step, at least 8 mm apart, spanning the range; on
    // height from the highest start point down.
    void ticks_data()
    {
        QTest::addColumn<THeights>("Heights");
        QTest::addColumn<double>("Denominator");
        QTest::addColumn<double>("Step");
        QTest::addColumn<double>("First");
        QTest::newRow("NN at 1:100") << THeights{312.45, 310} << 100.0 << 1.0 << 312.0;
        QTest::newRow("NN at 1:1000") << THeights{312.45, 254.1} << 1000.0 << 10.0 << 310.0;
        QTest::newRow("depth at 1:50") << THeights{NAN, 10} << 50.0 << 0.5 << 0.0;
    }
    void ticks()
    {
        QFETCH(THeights, Heights);
        QFETCH(double, Denominator);
        QFETCH(double, Step);
        QFETCH(double, First);
        TBoreholes B;
        for (const double H : Heights)
            B.Add(QStringLiteral("B"), {{6, "S"}, {20, "T"}}, H);
        const TZavSideBySideLayout L(B.Drawn, TZavProfileScale{Denominator, 4});
        QCOMPARE(L.TickStep(), Step);
        const QList<double> Levels = L.TickLevels();
        QVERIFY(Levels.size() >= 2);
        QCOMPARE(Levels.first(), First);
        for (qsizetype I = 1; I < Levels.size(); ++I) {
            QVERIFY(std::abs(std::abs(Levels[I] - Levels[I - 1]) - Step) < 1e-9);
            QVERIFY(L.LevelToY(Levels[I]) - L.LevelToY(Levels[I - 1]) >= L.Mm(8) - 1e-6);
        }
        QVERIFY(L.LevelToY(Levels.last()) <= L.AxisToY(L.AxisDepth()) + 1e-6);
        QVERIFY(L.AxisToY(L.AxisDepth()) - L.LevelToY(Levels.last()) < L.Mm(8) + 1e-6);
    }

    // Lines only between layers of adjacent columns whose first codes are equal: from the
    // left column's edge at the left layer's top (base) to the right column's edge at the
    // right layer's top (base).
    void correlations()
    {
        TBoreholes B;
        B.Add(QStringLiteral("A"), {{1, "Mu", "", "qh"}, {5, "G", "", "qp"}, {9, "T", "", "jo"}, {10, "S"}}, 100);
        B.Add(QStringLiteral("B"), {{2, "S", "", "qh,qp"}, {7, "G", "", "qw"}, {8, "U"}}, 98);
        B.Add(QStringLiteral("C"), {{3, "G", "", "qp"}, {6, "S", "", "qh?"}, {7, "T", "", "jo"}}, 101);
        const TZavSideBySideLayout L(B.Drawn, TZavProfileScale{100, 5});
        QStringList Pairs;
        for (const TZavSideBySideLayout::TCorrelation &C : L.Correlations())
            Pairs.append(QStringLiteral("%1:%2-%3 %4").arg(C.LeftColumn).arg(C.LeftLayer).arg(C.RightLayer).arg(C.Code));
        // Not A's qp with C's qp, nor A's jo with C's jo: those columns are no neighbours;
        // layers without stratigraphy never join.
        QCOMPARE(Pairs, (QStringList{QStringLiteral("0:0-0 qh"), QStringLiteral("1:0-1 qh")}));
        const TZavSideBySideLayout::TCorrelation &AB = L.Correlations()[0];
        QCOMPARE(AB.Top, QLineF(L.ColumnRect(0).right(), L.DepthToY(0, 0), L.ColumnRect(1).left(), L.DepthToY(1, 0)));
        QCOMPARE(AB.Base, QLineF(L.ColumnRect(0).right(), L.DepthToY(0, 1), L.ColumnRect(1).left(), L.DepthToY(1, 2)));
        const TZavSideBySideLayout::TCorrelation &BC = L.Correlations()[1];
        QCOMPARE(BC.Top, QLineF(L.ColumnRect(1).right(), L.DepthToY(1, 0), L.ColumnRect(2).left(), L.DepthToY(2, 3)));
        QCOMPARE(BC.Base, QLineF(L.ColumnRect(1).right(), L.DepthToY(1, 2), L.ColumnRect(2).left(), L.DepthToY(2, 6)));
        // On height the lines follow the offsets: A's top lies 1 m below C's, B's 3 m.
        QVERIFY(std::abs(AB.Top.y2() - AB.Top.y1() - 2 * L.Scale().UnitsPerMetre()) < 1e-6);
    }

    // A layer of no thickness (and one whose base is no number) has no block but a red mark
    // across the column; its neighbours stay whole.
    void emptyLayerIsMarked()
    {
        TBoreholes B;
        B.Add(QStringLiteral("A"), {{2, "S"}, {2, "G"}, {5, "T"}}, NAN);
        B.Add(QStringLiteral("B"), {{1, "S"}, {NAN, "G"}, {4, "T"}}, NAN);
        const TZavSideBySideLayout L(B.Drawn, TZavProfileScale{100, 4}, QPointF(10, 10));
        for (const auto &[Column, Layer, Depth] : {std::tuple{0, 1, 2.0}, std::tuple{1, 1, 1.0}}) {
            QVERIFY(L.LayerIsEmpty(Column, Layer));
            QVERIFY(L.LayerRect(Column, Layer).isNull());
            QCOMPARE(L.LayerBase(Column, Layer), Depth);
            QVERIFY(!L.LayerRect(Column, Layer + 1).isNull());
            QCOMPARE(L.LayerTop(Column, Layer + 1), Depth);
        }
        QImage Image(L.Bounds().size().toSize() + QSize(20, 20), QImage::Format_RGB32);
        Image.fill(Qt::white);
        {
            QPainter P(&Image);
            PaintSideBySide(P, L, TZavSignatureTable::Builtin());
        }
        for (const auto &[Column, Depth] : {std::pair{0, 2.0}, std::pair{1, 1.0}}) {
            // Just left of the column, where no block paints.
            const QColor Mark = Image.pixelColor(int(L.ColumnRect(Column).left() - L.Mm(0.8)),
                                                 int(std::round(L.DepthToY(Column, Depth))));
            QVERIFY2(Mark.red() > 150 && Mark.green() < 80 && Mark.blue() < 80, qPrintable(Mark.name()));
        }
    }

    void fittingScale_data()
    {
        QTest::addColumn<THeights>("Heights");
        QTest::addColumn<double>("MaxMm");
        QTest::addColumn<double>("AtLeast");
        QTest::addColumn<double>("Denominator");
        QTest::newRow("shallow, on depth") << THeights{NAN, 10} << 250.0 << 0.0 << 100.0;
        // 233,1 m apart and 25 m deep: 258 mm at 1:1000.
        QTest::newRow("far apart in height") << THeights{487.2, 254.1} << 250.0 << 0.0 << 2000.0;
        QTest::newRow("apart in height") << THeights{487.2, 264.1} << 250.0 << 0.0 << 1000.0;
        QTest::newRow("not below the scale asked for") << THeights{NAN, 10} << 250.0 << 500.0 << 500.0;
        QTest::newRow("a small page") << THeights{20, 10} << 100.0 << 0.0 << 500.0;
    }
    void fittingScale()
    {
        QFETCH(THeights, Heights);
        QFETCH(double, MaxMm);
        QFETCH(double, AtLeast);
        QFETCH(double, Denominator);
        TBoreholes B;
        for (const double H : Heights)
            B.Add(QStringLiteral("B"), {{25, "S"}}, H);
        QCOMPARE(SideBySideFittingDenominator(B.Drawn, MaxMm, AtLeast), Denominator);
    }

    // The names stand above their columns, in the order given; the header says how the
    // columns are aligned; texts stay text.
    void namesAboveTheColumns_data()
    {
        QTest::addColumn<QString>("Suffix");
        QTest::addColumn<THeights>("Heights");
        QTest::addColumn<QString>("Alignment");
        QTest::newRow("SVG on NN height") << "svg" << THeights{312.45, 254.1, 142.8} << "ausgerichtet auf NN-Höhe";
        QTest::newRow("PDF on NN height") << "pdf" << THeights{312.45, 254.1, 142.8} << "ausgerichtet auf NN-Höhe";
        QTest::newRow("SVG on depth") << "svg" << THeights{312.45, NAN, 142.8} << "ausgerichtet auf Tiefe";
        QTest::newRow("PDF on depth") << "pdf" << THeights{NAN, NAN, 142.8} << "ausgerichtet auf Tiefe";
    }
    void namesAboveTheColumns()
    {
        QFETCH(QString, Suffix);
        QFETCH(THeights, Heights);
        QFETCH(QString, Alignment);
        const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
        TBoreholes B;
        const QStringList Names{QStringLiteral("Hofgut"), QStringLiteral("Kiesgrube"), QStringLiteral("Lehmgrube")};
        for (qsizetype I = 0; I < Names.size(); ++I)
            B.Add(Names[I], {{0.5, "Mu", "dbn", "qh"}, {6 + double(I), "G,s", "gr", "qp"}}, Heights[I]);
        const QString Path = Dir.filePath(QStringLiteral("nebeneinander %1.%2").arg(++Runs).arg(Suffix));
        WriteSideBySideFile(B.Drawn, TZavSignatureTable::Builtin(), 100, Path);
        const bool Pdf = Suffix == u"pdf";
        QString Pages;
        const QList<TWord> Words = Pdf ? PdfWords(Path, &Pages) : SvgTexts(Path);
        const QString Text = AllText(Words);
        QVERIFY2(Text.contains(Alignment), qPrintable(Text));
        QVERIFY2(Text.contains(QStringLiteral("Maßstab 1:100")), qPrintable(Text));
        // Where the columns' left edges are: units per millimetre, the 5 mm margin.
        const double PerMm = Pdf ? 72 / 25.4 : 96 / 25.4;
        const TZavSideBySideLayout L(B.Drawn, TZavProfileScale{100, PerMm}, QPointF(5 * PerMm, 5 * PerMm));
        for (int C = 0; C < Names.size(); ++C) {
            const std::optional<TWord> Name = Find(Words, Names[C]);
            QVERIFY2(Name, qPrintable(Names[C] + u' ' + Text));
            QVERIFY2(std::abs(Name->X - L.ColumnRect(C).left()) < 1.5 * PerMm,
                     qPrintable(QStringLiteral("%1 at %2, column at %3").arg(Names[C]).arg(Name->X).arg(L.ColumnRect(C).left())));
            // Above every column's top, below the title.
            QVERIFY(Name->Y < L.AxisToY(0));
            QVERIFY(Name->Y > L.TitleRect().bottom() - PerMm);
        }
        if (Pdf) {
            // One page as large as the picture.
            const QSizeF Size = L.Bounds().size() + QSizeF(10 * PerMm, 10 * PerMm);
            const QStringList Page = Pages.split(u'x');
            QCOMPARE(Page.size(), 2);
            QVERIFY2(std::abs(Page[0].toDouble() - Size.width()) < 2 && std::abs(Page[1].toDouble() - Size.height()) < 2,
                     qPrintable(Pages));
        }
        // The scale reads NN heights or depths, in the locale's notation.
        if (L.AlignedOnHeight()) {
            QVERIFY2(Find(Words, QStringLiteral("m NN")) || Text.contains(QStringLiteral("m NN")), qPrintable(Text));
            QVERIFY2(Text.contains(QStringLiteral("312,45 m NN")), qPrintable(Text));
        } else {
            QVERIFY2(Text.contains(QStringLiteral("Tiefe")), qPrintable(Text));
        }
    }

    // A PNG of the same picture: as wide as its columns need at 150 dpi.
    void png()
    {
        TBoreholes B;
        B.Add(QStringLiteral("A"), {{10, "S"}}, 100);
        B.Add(QStringLiteral("B"), {{10, "G"}}, 100);
        const QString Path = Dir.filePath(QStringLiteral("zwei.png"));
        WriteSideBySideFile(B.Drawn, TZavSignatureTable::Builtin(), 100, Path);
        const QImage Image(Path);
        QVERIFY(!Image.isNull());
        const double PerMm = 150 / 25.4;
        const TZavSideBySideLayout L(B.Drawn, TZavProfileScale{100, PerMm}, QPointF(5 * PerMm, 5 * PerMm));
        QVERIFY(std::abs(Image.width() - (L.Bounds().right() + 5 * PerMm)) < 2);
        QVERIFY(std::abs(Image.height() - (L.Bounds().bottom() + 5 * PerMm)) < 2);
        // Painted: the columns are not blank.
        for (int C = 0; C < 2; ++C)
            QVERIFY(Image.pixel(L.ColumnRect(C).center().toPoint()) != qRgb(255, 255, 255));
    }

    // A failed write leaves no file, nor a draft beside it.
    void failedWrite_data()
    {
        QTest::addColumn<QString>("Target");
        QTest::addColumn<QString>("Reason");
        QTest::newRow("folder missing") << "fehlt/nebeneinander.pdf" << "kann nicht erstellt werden";
        QTest::newRow("unknown format") << "nebeneinander.jpg" << ".pdf, .svg oder .png";
    }
    void failedWrite()
    {
        QFETCH(QString, Target);
        QFETCH(QString, Reason);
        QTemporaryDir Out;
        TBoreholes B;
        B.Add(QStringLiteral("A"), {{3, "S"}}, 10);
        B.Add(QStringLiteral("B"), {{3, "S"}}, 12);
        try {
            WriteSideBySideFile(B.Drawn, TZavSignatureTable::Builtin(), 100, Out.filePath(Target));
            QFAIL("written");
        } catch (const EZavError &E) {
            QVERIFY2(E.Message().contains(Reason), qPrintable(E.Message()));
        }
        QVERIFY(QDir(Out.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    }

private:
    QTemporaryDir Dir;
    int Runs = 0;
};

QTEST_MAIN(TestSideBySide)
#include "tst_sidebyside.moc"
