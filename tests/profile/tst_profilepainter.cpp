// The painter on odd and marked boreholes, painted into an SVG in memory and read back:
// the marks a window asks for are drawn, and data a catalogue may hold (no layers, depths
// missing, a sample upside down, a final depth above the layers) paints without harm and
// shows what it has.

#include "LocaleGuard.h"
#include "ProfileFixture.h"
#include "ZAVParser.h"
#include "ZavProfilePainter.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QSvgGenerator>
#include <QTest>

#include <cmath>

namespace {

// The borehole painted at 1:100, 96 dpi, between AFrom and ATo (the whole when ATo < 0),
// as SVG text.
QString PaintedSvg(const TZavDrawnBorehole &ABorehole, const TZavProfileMarks &AMarks = {}, double AFrom = 0,
                   double ATo = -1)
{
    const auto Whole = TZavProfileLayout::FullRange(ABorehole);
    const TZavProfileLayout Layout(ABorehole, {100, 96 / 25.4}, AFrom, ATo < 0 ? Whole.second : ATo);
    QBuffer Out;
    Out.open(QIODevice::WriteOnly);
    QSvgGenerator Svg;
    Svg.setOutputDevice(&Out);
    Svg.setResolution(96);
    Svg.setSize(Layout.Bounds().size().toSize());
    {
        QPainter P(&Svg);
        TZavProfilePainter(TZavSignatureTable::Builtin()).Paint(P, Layout, AMarks);
    }
    return QString::fromUtf8(Out.data());
}

TZAV_Groundwater *AddLevel(TZAV_Profil &AB, double AGW, double AGWR, double AGWV)
{
    auto *W = new TZAV_Groundwater;
    W->SetDepth(AGW);
    W->SetGWR(AGWR);
    W->SetGWV(AGWV);
    W->SetGWF(std::nan(""));
    W->SetGWS(std::nan(""));
    AB.Waterlevels()->Add(W);
    return W;
}

TZAV_Sample *AddSample(TZAV_Profil &AB, const QString &AName, double ATop, double ABottom)
{
    auto *S = new TZAV_Sample;
    S->SetName(AName);
    S->SetTopDepth(ATop);
    S->SetBottomDepth(ABottom);
    AB.Samples()->Add(S);
    return S;
}

const QString MarkColour = QStringLiteral("#006edc");

// A block of 60 × 80 mm at 96 dpi, its pattern anchored at the image's top left.
const QRectF BlockRect(0, 0, 60 * 96 / 25.4, 80 * 96 / 25.4);
constexpr double BlockUnitsPerMm = 96 / 25.4;

QImage BlankImage()
{
    QImage Image(BlockRect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    Image.fill(Qt::white);
    return Image;
}

// The block painted straight onto an image, as a window paints it.
QImage RasterBlock(const TZavLayerFill &AFill)
{
    QImage Image = BlankImage();
    QPainter P(&Image);
    P.setRenderHint(QPainter::Antialiasing, true);
    PaintProfileBlock(P, AFill, BlockRect, QPointF(0, 0), BlockUnitsPerMm, 7);
    return Image;
}

// The block recorded as shapes, as a file gets it, and then rasterized.
QImage VectorBlock(const TZavLayerFill &AFill)
{
    QPicture Picture;
    {
        QPainter P(&Picture);
        P.setRenderHint(QPainter::Antialiasing, true);
        PaintProfileBlock(P, AFill, BlockRect, QPointF(0, 0), BlockUnitsPerMm, 7);
    }
    QImage Image = BlankImage();
    QPainter P(&Image);
    P.drawPicture(0, 0, Picture);
    return Image;
}

// Mean red, green and blue of an image, and how much darker than AFill's colour it is on
// average: the ink of the pattern, however smoothing spreads it over pixels.
struct TInk
{
    double Red = 0, Green = 0, Blue = 0, Coverage = 0;
};

TInk MeasureInk(const QImage &AImage, const QColor &ABackground)
{
    TInk Ink;
    const double Lightness = qGray(ABackground.rgb());
    const double Pixels = double(AImage.width()) * AImage.height();
    for (int Y = 0; Y < AImage.height(); ++Y) {
        for (int X = 0; X < AImage.width(); ++X) {
            const QRgb C = AImage.pixel(X, Y);
            Ink.Red += qRed(C) / Pixels;
            Ink.Green += qGreen(C) / Pixels;
            Ink.Blue += qBlue(C) / Pixels;
            Ink.Coverage += std::max(0.0, Lightness - qGray(C)) / Lightness / Pixels;
        }
    }
    return Ink;
}

} // namespace

class TestProfilePainter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseBuiltinDictionaries(); }

    // What a window marks is drawn in the mark colour; nothing is without a mark.
    void marks_data()
    {
        QTest::addColumn<int>("Layer");
        QTest::addColumn<int>("Waterlevel");
        QTest::addColumn<int>("Sample");
        QTest::addColumn<bool>("Marked");
        QTest::newRow("nothing") << -1 << -1 << -1 << false;
        QTest::newRow("a layer") << 1 << -1 << -1 << true;
        QTest::newRow("a layer without thickness") << 2 << -1 << -1 << true;
        QTest::newRow("a water level") << -1 << 0 << -1 << true;
        QTest::newRow("a sample") << -1 << -1 << 0 << true;
        QTest::newRow("out of range") << 99 << 99 << 99 << false;
    }
    void marks()
    {
        QFETCH(int, Layer);
        QFETCH(int, Waterlevel);
        QFETCH(int, Sample);
        QFETCH(bool, Marked);
        auto B = MakeBorehole({{2, "S"}, {5, "G"}, {5, "T"}, {8, "U"}});
        AddLevel(*B, 3, 2.5, std::nan(""));
        AddSample(*B, QStringLiteral("P1"), 1, 1.5);
        const QString Svg = PaintedSvg({B.get(), 100.0, 8.0}, {Layer, Waterlevel, Sample});
        QCOMPARE(Svg.contains(MarkColour, Qt::CaseInsensitive), Marked);
    }

    // The layer being edited shows its typed codes and base, the others as stored.
    void editedLayerShowsTypedValues()
    {
        const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
        auto B = MakeBorehole({{2, "S"}, {5, "G"}});
        TZAV_Layer Typed(3);
        Typed.SetPetro(QStringLiteral("T"));
        TZavDrawnBorehole Drawn{B.get()};
        Drawn.EditedLayer = B->Layer(0);
        Drawn.EditedValues = &Typed;
        const QString Stored = PaintedSvg({B.get()});
        const QString Edited = PaintedSvg(Drawn);
        const QString Sand = u'>' + MakeNiceText(ParsePetroText(u"S")) + u'<';
        const QString Ton = u'>' + MakeNiceText(ParsePetroText(u"T")) + u'<';
        const QString Kies = u'>' + MakeNiceText(ParsePetroText(u"G")) + u'<';
        QVERIFY(Stored.contains(Sand) && !Stored.contains(Ton) && Stored.contains(u">2,00 m<"));
        QVERIFY(Edited.contains(Ton) && !Edited.contains(Sand) && Edited.contains(Kies));
        QVERIFY(Edited.contains(u">3,00 m<") && !Edited.contains(u">2,00 m<"));
    }

    // Odd records paint, and what they hold shows.
    void oddData_data()
    {
        QTest::addColumn<int>("Case");
        QTest::addColumn<QStringList>("Shown");
        QTest::newRow("no layers, only a final depth") << 0 << QStringList{"Endteufe 6,00 m"};
        QTest::newRow("a base missing") << 1 << QStringList{"Schicht ohne Mächtigkeit: Kies", "3,00 m"};
        QTest::newRow("sample upside down, sample without bottom")
            << 2 << QStringList{"P oben", "P ohne Unterkante", "Probe"};
        QTest::newRow("water levels of every kind")
            << 3 << QStringList{"1,50 m 01.05.2024", "1,20 m 01.05.2024 Ruhe", "4,40 m versickert"};
        QTest::newRow("final depth above the layers") << 4 << QStringList{"Endteufe 1,00 m", "9,00 m"};
        QTest::newRow("unknown codes only") << 5 << QStringList{"?", "xyz", "Qz, sandig"};
    }
    void oddData()
    {
        QFETCH(int, Case);
        QFETCH(QStringList, Shown);
        const TLocaleGuard German(QLocale(QLocale::German, QLocale::Germany));
        std::unique_ptr<TZAV_Profil> B;
        std::optional<double> Final;
        switch (Case) {
        case 0:
            B = MakeBorehole({});
            Final = 6;
            break;
        case 1:
            B = MakeBorehole({{3, "S"}, {std::nan(""), "G"}, {6, "T"}});
            break;
        case 2:
            B = MakeBorehole({{5, "S"}});
            AddSample(*B, QStringLiteral("P oben"), 3, 2);
            AddSample(*B, QStringLiteral("P ohne Unterkante"), 4, std::nan(""));
            AddSample(*B, QString(), 1, 1);
            AddSample(*B, QStringLiteral("P ohne Tiefe"), std::nan(""), std::nan(""));
            break;
        case 3:
            B = MakeBorehole({{5, "S"}});
            AddLevel(*B, 1.5, 1.2, 4.4)->SetDateMeasured(45413);
            AddLevel(*B, std::nan(""), std::nan(""), std::nan(""));
            break;
        case 4:
            B = MakeBorehole({{9, "T"}});
            Final = 1;
            break;
        case 5:
            B = MakeBorehole({{2, "xyz"}, {4, "Qz,s"}});
            break;
        }
        const QString Svg = PaintedSvg({B.get(), std::nullopt, Final});
        for (const QString &Text : Shown)
            QVERIFY2(Svg.contains(u'>' + Text + u'<'), qPrintable(Text));
        QVERIFY(!Svg.contains(QStringLiteral("P ohne Tiefe")));
        // A range below everything: nothing but the header and the scale.
        const QString Below = PaintedSvg({B.get(), std::nullopt, Final}, {}, 50, 60);
        QVERIFY(Below.contains(QStringLiteral("Fortsetzung ab 50,00 m")));
    }

    // A block on a screen (drawn from a kept tile) looks like the same block in a file
    // (drawn as shapes): the same mean colour and about as much ink.
    void rasterFillAgreesWithVector_data()
    {
        QTest::addColumn<QString>("Petro");
        QTest::addColumn<QString>("Farbe");
        QTest::newRow("sand, dots") << "mS" << "ge";
        QTest::newRow("sand with sprinkled gravel and silt") << "mS,fs2,g3,u" << "bngr";
        QTest::newRow("gravel, circles, sprinkled") << "G,s,u2" << "hbn";
        QTest::newRow("clay, hatching") << "T,u" << "dgr";
        QTest::newRow("limestone, bricks") << "^k" << "gr";
        QTest::newRow("stones and blocks") << "X,g,s" << "ol";
        QTest::newRow("peat") << "H,u" << "bn";
        QTest::newRow("loam, drawn as shapes") << "L" << "bn";
    }
    void rasterFillAgreesWithVector()
    {
        QFETCH(QString, Petro);
        QFETCH(QString, Farbe);
        const TZavLayerFill Fill = TZavSignatureTable::Builtin().Fill(Petro, Farbe);
        QVERIFY(Fill.Signature != TZavSignature::None);
        const TInk Raster = MeasureInk(RasterBlock(Fill), Fill.Colour);
        const TInk Vector = MeasureInk(VectorBlock(Fill), Fill.Colour);
        const QString Seen = QStringLiteral("raster rgb %1 %2 %3 ink %4, vector rgb %5 %6 %7 ink %8")
                                 .arg(Raster.Red)
                                 .arg(Raster.Green)
                                 .arg(Raster.Blue)
                                 .arg(Raster.Coverage)
                                 .arg(Vector.Red)
                                 .arg(Vector.Green)
                                 .arg(Vector.Blue)
                                 .arg(Vector.Coverage);
        QVERIFY2(std::abs(Raster.Red - Vector.Red) < 6 && std::abs(Raster.Green - Vector.Green) < 6
                     && std::abs(Raster.Blue - Vector.Blue) < 6,
                 qPrintable(Seen));
        QVERIFY2(Vector.Coverage > 0.005, qPrintable(Seen));
        QVERIFY2(std::abs(Raster.Coverage - Vector.Coverage) < 0.2 * Vector.Coverage, qPrintable(Seen));
    }

    // Blocks anchored alike continue one pattern: two halves painted apart on a screen
    // give the picture of the whole block.
    void rasterFillContinuesAcrossBlocks_data() { rasterFillAgreesWithVector_data(); }
    void rasterFillContinuesAcrossBlocks()
    {
        QFETCH(QString, Petro);
        QFETCH(QString, Farbe);
        const TZavLayerFill Fill = TZavSignatureTable::Builtin().Fill(Petro, Farbe);
        // Without sprinkles: those vary per block on purpose.
        TZavLayerFill Plain = Fill;
        Plain.Sprinkles.clear();
        const QImage Whole = RasterBlock(Plain);
        QImage Halves = BlankImage();
        {
            QPainter P(&Halves);
            P.setRenderHint(QPainter::Antialiasing, true);
            const double Middle = std::round(BlockRect.height() / 2);
            PaintProfileBlock(P, Plain, QRectF(0, 0, BlockRect.width(), Middle), QPointF(0, 0), BlockUnitsPerMm, 1);
            PaintProfileBlock(P, Plain, QRectF(0, Middle, BlockRect.width(), BlockRect.height() - Middle),
                              QPointF(0, 0), BlockUnitsPerMm, 2);
        }
        // Shapes kept off each block's edges may differ near the cut; the rest is one pattern.
        const TInk A = MeasureInk(Whole, Plain.Colour), B = MeasureInk(Halves, Plain.Colour);
        QVERIFY2(std::abs(A.Coverage - B.Coverage) < 0.1 * A.Coverage + 0.002,
                 qPrintable(QStringLiteral("ink %1 whole, %2 in halves").arg(A.Coverage).arg(B.Coverage)));
        int Differ = 0;
        const int Middle = int(std::round(BlockRect.height() / 2));
        for (int Y = 0; Y < Whole.height(); ++Y) {
            if (std::abs(Y - Middle) < 12)
                continue;
            for (int X = 0; X < Whole.width(); ++X)
                Differ += Whole.pixel(X, Y) != Halves.pixel(X, Y);
        }
        QVERIFY2(Differ < Whole.width() * Whole.height() / 50, qPrintable(QString::number(Differ)));
    }
};

QTEST_MAIN(TestProfilePainter)
#include "tst_profilepainter.moc"
