#include "ZavProfilePainter.h"

#include "ZAVParser.h"
#include "ZavDateTime.h"
#include "ZavNumbers.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStaticText>
#include <QThread>

#include <QHash>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------
// Signs

// The pieces of a sign, collected and drawn in a few calls: thousands of single calls
// would cost more than the drawing.
struct TShapes
{
    QList<QLineF> Lines;
    QList<QPointF> Points;
    QPainterPath Circles;

    void Line(double AX1, double AY1, double AX2, double AY2) { Lines.append(QLineF(AX1, AY1, AX2, AY2)); }
    void Circle(QPointF ACentre, double ARadius) { Circles.addEllipse(ACentre, ARadius, ARadius); }
};

// Half the extent of a sign's element, in millimetres: sprinkled elements keep this far
// from a block's edge.
double ElementRadiusMm(TZavSignature ASignature)
{
    switch (ASignature) {
    case TZavSignature::Steine:
        return 1.1;
    case TZavSignature::Bloecke:
        return 1.8;
    default:
        return 0.8;
    }
}

// One element of a sign at AC: what is sprinkled for a secondary component and what the
// grid fills of most main components repeat.
void AddElement(TZavSignature ASignature, QPointF AC, double AMm, TShapes &AOut)
{
    const double X = AC.x(), Y = AC.y(), M = AMm;
    switch (ASignature) {
    case TZavSignature::Kies:
        AOut.Circle(AC, 0.5 * M);
        break;
    case TZavSignature::Sand:
    case TZavSignature::Lehm:
        AOut.Points.append(AC);
        break;
    case TZavSignature::Schluff:
    case TZavSignature::Loess:
        AOut.Line(X, Y - 0.5 * M, X, Y + 0.5 * M);
        break;
    case TZavSignature::Ton:
    case TZavSignature::Tonstein:
    case TZavSignature::Mergel:
    case TZavSignature::Mergelstein:
        AOut.Line(X - 0.45 * M, Y + 0.45 * M, X + 0.45 * M, Y - 0.45 * M);
        break;
    case TZavSignature::Steine:
        AOut.Circle(AC, 1.0 * M);
        break;
    case TZavSignature::Bloecke:
        AOut.Circle(AC, 1.7 * M);
        break;
    case TZavSignature::Torf:
        // A tuft: a short dash with a stalk.
        AOut.Line(X - 0.6 * M, Y, X + 0.6 * M, Y);
        AOut.Line(X, Y, X, Y - 0.7 * M);
        break;
    case TZavSignature::Mudde:
    case TZavSignature::Wasser:
        AOut.Line(X - 0.7 * M, Y, X + 0.7 * M, Y);
        break;
    case TZavSignature::Mutterboden:
        AOut.Line(X - 0.55 * M, Y + 0.4 * M, X - 0.15 * M, Y - 0.4 * M);
        AOut.Line(X + 0.15 * M, Y + 0.4 * M, X + 0.55 * M, Y - 0.4 * M);
        break;
    case TZavSignature::Auffuellung:
        AOut.Line(X - 0.5 * M, Y - 0.5 * M, X + 0.5 * M, Y + 0.5 * M);
        AOut.Line(X - 0.5 * M, Y + 0.5 * M, X + 0.5 * M, Y - 0.5 * M);
        break;
    case TZavSignature::Granit:
        AOut.Line(X - 0.6 * M, Y, X + 0.6 * M, Y);
        AOut.Line(X, Y - 0.6 * M, X, Y + 0.6 * M);
        break;
    case TZavSignature::Sandstein:
        AOut.Points.append(AC);
        break;
    case TZavSignature::Schluffstein:
        AOut.Line(X, Y - 0.4 * M, X, Y + 0.4 * M);
        break;
    case TZavSignature::Kalkstein:
    case TZavSignature::Dolomitstein:
    case TZavSignature::Fels:
        AOut.Line(X - 0.7 * M, Y - 0.35 * M, X + 0.7 * M, Y - 0.35 * M);
        AOut.Line(X - 0.7 * M, Y + 0.35 * M, X + 0.7 * M, Y + 0.35 * M);
        break;
    case TZavSignature::None:
        break;
    }
}

// A grid of elements over ARect, anchored at AAnchor so that a fill continues across a
// page break; every other row shifted by half a step. AMargin keeps elements inside.
template <typename TEach>
void ForGrid(const QRectF &ARect, QPointF AAnchor, double ADx, double ADy, bool AStagger, double AMargin, TEach AEach)
{
    const double Top = ARect.top() + AMargin, Bottom = ARect.bottom() - AMargin;
    const double Left = ARect.left() + AMargin, Right = ARect.right() - AMargin;
    if (Top > Bottom || Left > Right)
        return;
    const long long FirstRow = static_cast<long long>(std::floor((Top - AAnchor.y()) / ADy - 0.5));
    for (long long Row = FirstRow;; ++Row) {
        const double Y = AAnchor.y() + (double(Row) + 0.5) * ADy;
        if (Y > Bottom)
            break;
        if (Y < Top)
            continue;
        const double Shift = AStagger && (Row & 1) ? ADx / 2 : 0;
        const long long FirstColumn = static_cast<long long>(std::ceil((Left - AAnchor.x() - Shift) / ADx - 0.5));
        for (long long Column = FirstColumn;; ++Column) {
            const double X = AAnchor.x() + Shift + (double(Column) + 0.5) * ADx;
            if (X > Right)
                break;
            if (X >= Left)
                AEach(QPointF(X, Y), Row, Column);
        }
    }
}

// Diagonal lines ("/") ASpacing apart over ARect.
void Hatch(const QRectF &ARect, QPointF AAnchor, double ASpacing, TShapes &AOut)
{
    // Lines x + y = c; c steps by the spacing measured across the lines.
    const double Step = ASpacing * std::sqrt(2.0);
    const double Base = AAnchor.x() + AAnchor.y();
    const double First = std::ceil((ARect.left() + ARect.top() - Base) / Step);
    for (double K = First;; ++K) {
        const double C = Base + K * Step;
        if (C > ARect.right() + ARect.bottom())
            break;
        const double X1 = std::max(ARect.left(), C - ARect.bottom());
        const double X2 = std::min(ARect.right(), C - ARect.top());
        if (X2 > X1)
            AOut.Line(X1, C - X1, X2, C - X2);
    }
}

// Horizontal lines ASpacing apart; calls ABand with the top and bottom of each band
// between them (cut to ARect) and its number.
template <typename TBand>
void Beds(const QRectF &ARect, QPointF AAnchor, double ASpacing, TShapes &AOut, TBand ABand)
{
    const long long First = static_cast<long long>(std::floor((ARect.top() - AAnchor.y()) / ASpacing));
    for (long long K = First;; ++K) {
        const double Y = AAnchor.y() + double(K) * ASpacing;
        if (Y > ARect.bottom())
            break;
        if (Y >= ARect.top())
            AOut.Line(ARect.left(), Y, ARect.right(), Y);
        ABand(std::max(Y, ARect.top()), std::min(Y + ASpacing, ARect.bottom()), K);
    }
}

quint32 Mix(quint32 A, quint32 B, quint32 C)
{
    quint32 H = A * 0x9E3779B1u ^ (B + 0x7F4A7C15u) * 0x85EBCA77u ^ (C + 0x165667B1u) * 0xC2B2AE3Du;
    H ^= H >> 15;
    H *= 0x2C1B3C6Du;
    H ^= H >> 12;
    H *= 0x297A2D39u;
    H ^= H >> 15;
    return H;
}

double Unit(quint32 AHash)
{
    return double(AHash & 0xFFFFFF) / double(0x1000000);
}

// Bricks ABrickWidth wide between beds; ASlant shifts a joint's foot sideways (dolomite).
void Bricks(const QRectF &ARect, QPointF AAnchor, double ABed, double ABrickWidth, double ASlant, TShapes &AOut)
{
    Beds(ARect, AAnchor, ABed, AOut, [&](double ATop, double ABottom, long long ABand) {
        const double Shift = (ABand & 1) ? ABrickWidth / 2 : 0;
        const double First = std::floor((ARect.left() - AAnchor.x() - Shift) / ABrickWidth);
        for (double K = First;; ++K) {
            const double X = AAnchor.x() + Shift + K * ABrickWidth;
            if (X > ARect.right())
                break;
            const double X2 = X + ASlant * (ABottom - ATop) / ABed;
            if (X >= ARect.left() && X2 <= ARect.right())
                AOut.Line(X, ATop, X2, ABottom);
        }
    });
}

// The fill of a main component over ARect (the visible block).
void AddFill(TZavSignature ASignature, const QRectF &ARect, QPointF AAnchor, double AMm, TShapes &AOut)
{
    const double M = AMm;
    const auto Grid = [&](TZavSignature AElement, double ADx, double ADy, double AMargin) {
        ForGrid(ARect, AAnchor, ADx * M, ADy * M, true, AMargin * M,
                [&](QPointF AP, long long, long long) { AddElement(AElement, AP, M, AOut); });
    };
    switch (ASignature) {
    case TZavSignature::Kies:
        Grid(TZavSignature::Kies, 2.6, 2.2, 0.6);
        break;
    case TZavSignature::Sand:
        Grid(TZavSignature::Sand, 1.5, 1.3, 0.2);
        break;
    case TZavSignature::Schluff:
        Grid(TZavSignature::Schluff, 2.0, 1.8, 0.55);
        break;
    case TZavSignature::Ton:
        Hatch(ARect, AAnchor, 1.5 * M, AOut);
        break;
    case TZavSignature::Steine:
        Grid(TZavSignature::Steine, 5.0, 4.0, 1.1);
        break;
    case TZavSignature::Bloecke:
        Grid(TZavSignature::Bloecke, 8.0, 6.5, 1.8);
        break;
    case TZavSignature::Lehm:
        // Sand, silt and clay together: dots and strokes over a wide hatching.
        ForGrid(ARect, AAnchor, 2.4 * M, 2.0 * M, true, 0.55 * M, [&](QPointF AP, long long ARow, long long) {
            AddElement(ARow & 1 ? TZavSignature::Schluff : TZavSignature::Sand, AP, M, AOut);
        });
        Hatch(ARect, AAnchor, 4.0 * M, AOut);
        break;
    case TZavSignature::Loess:
        ForGrid(ARect, AAnchor, 2.0 * M, 1.8 * M, true, 0.55 * M, [&](QPointF AP, long long, long long AColumn) {
            AddElement(AColumn & 1 ? TZavSignature::Sand : TZavSignature::Schluff, AP, M, AOut);
        });
        break;
    case TZavSignature::Mergel:
        Hatch(ARect, AAnchor, 2.4 * M, AOut);
        Grid(TZavSignature::Schluff, 3.0, 2.6, 0.55);
        break;
    case TZavSignature::Torf:
        Grid(TZavSignature::Torf, 3.0, 2.5, 0.75);
        break;
    case TZavSignature::Mudde:
        Grid(TZavSignature::Mudde, 2.6, 1.6, 0.75);
        break;
    case TZavSignature::Mutterboden:
        Grid(TZavSignature::Mutterboden, 3.0, 2.4, 0.6);
        break;
    case TZavSignature::Auffuellung:
        Grid(TZavSignature::Auffuellung, 3.6, 3.2, 0.55);
        break;
    case TZavSignature::Kalkstein:
        Bricks(ARect, AAnchor, 2.5 * M, 5.0 * M, 0, AOut);
        break;
    case TZavSignature::Dolomitstein:
        Bricks(ARect, AAnchor, 2.5 * M, 5.0 * M, 1.2 * M, AOut);
        break;
    case TZavSignature::Sandstein:
        Beds(ARect, AAnchor, 3.0 * M, AOut, [&](double ATop, double ABottom, long long) {
            ForGrid(QRectF(ARect.left(), ATop, ARect.width(), ABottom - ATop), AAnchor, 1.6 * M, 1.5 * M, true,
                    0.4 * M, [&](QPointF AP, long long, long long) { AOut.Points.append(AP); });
        });
        break;
    case TZavSignature::Schluffstein:
        Beds(ARect, AAnchor, 3.0 * M, AOut, [&](double ATop, double ABottom, long long) {
            ForGrid(QRectF(ARect.left(), ATop, ARect.width(), ABottom - ATop), AAnchor, 2.0 * M, 3.0 * M, true,
                    0.6 * M, [&](QPointF AP, long long, long long) { AddElement(TZavSignature::Schluffstein, AP, M, AOut); });
        });
        break;
    case TZavSignature::Tonstein:
        Beds(ARect, AAnchor, 3.0 * M, AOut, [](double, double, long long) {});
        Hatch(ARect, AAnchor, 1.5 * M, AOut);
        break;
    case TZavSignature::Mergelstein:
        Bricks(ARect, AAnchor, 3.0 * M, 6.0 * M, 0, AOut);
        Hatch(ARect, AAnchor, 3.0 * M, AOut);
        break;
    case TZavSignature::Granit:
        Grid(TZavSignature::Granit, 3.2, 2.8, 0.65);
        break;
    case TZavSignature::Fels:
        Beds(ARect, AAnchor, 3.0 * M, AOut, [&](double ATop, double ABottom, long long ABand) {
            // Joints at places of their own in each bed.
            for (quint32 J = 0; J < 3; ++J) {
                const double X = ARect.left() + ARect.width() * Unit(Mix(quint32(ABand), J, 7));
                AOut.Line(X, ATop, X, ABottom);
            }
        });
        break;
    case TZavSignature::Wasser:
        Grid(TZavSignature::Wasser, 2.8, 1.6, 0.75);
        break;
    case TZavSignature::None:
        break;
    }
}

// Elements of a secondary component scattered over ARect, so many per area as ADensity
// says; their places follow from a grid of cells anchored like the fills, so they stay
// put across repaints and page breaks.
void AddSprinkles(const TZavSprinkle &ASprinkle, const QRectF &ARect, QPointF AAnchor, double AMm, quint32 ASeed,
                  TShapes &AOut)
{
    const double Cell = 4 * AMm;
    const double PerCell = 1.4 * ASprinkle.Density; // 1.4 elements per 16 mm² when plainly mentioned
    const double Margin = ElementRadiusMm(ASprinkle.Signature) * AMm;
    const QRectF Inner = ARect.adjusted(Margin, Margin, -Margin, -Margin);
    if (Inner.isEmpty())
        return;
    const long long Row0 = static_cast<long long>(std::floor((ARect.top() - AAnchor.y()) / Cell));
    const long long Row1 = static_cast<long long>(std::floor((ARect.bottom() - AAnchor.y()) / Cell));
    const long long Col0 = static_cast<long long>(std::floor((ARect.left() - AAnchor.x()) / Cell));
    const long long Col1 = static_cast<long long>(std::floor((ARect.right() - AAnchor.x()) / Cell));
    const quint32 Kind = quint32(ASprinkle.Signature) * 131u + ASeed;
    for (long long Row = Row0; Row <= Row1; ++Row) {
        for (long long Col = Col0; Col <= Col1; ++Col) {
            const quint32 H = Mix(quint32(Row), quint32(Col), Kind);
            int Count = int(PerCell);
            if (Unit(H) < PerCell - Count)
                ++Count;
            for (int K = 0; K < Count; ++K) {
                const QPointF P(AAnchor.x() + (double(Col) + Unit(Mix(H, quint32(K), 1))) * Cell,
                                AAnchor.y() + (double(Row) + Unit(Mix(H, quint32(K), 2))) * Cell);
                if (Inner.contains(P))
                    AddElement(ASprinkle.Signature, P, AMm, AOut);
            }
        }
    }
}

void DrawShapes(QPainter &P, const TShapes &AShapes, double AMm, const QColor &AInk)
{
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(AInk, 0.13 * AMm, Qt::SolidLine, Qt::FlatCap));
    if (!AShapes.Lines.isEmpty())
        P.drawLines(AShapes.Lines);
    if (!AShapes.Circles.isEmpty())
        P.drawPath(AShapes.Circles);
    if (!AShapes.Points.isEmpty()) {
        // Square dots without smoothing: as small as they are, they look the same, and
        // round smoothed ones cost a path each.
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setPen(QPen(AInk, 0.32 * AMm, Qt::SolidLine, Qt::SquareCap));
        P.drawPoints(AShapes.Points.constData(), int(AShapes.Points.size()));
        P.setRenderHint(QPainter::Antialiasing, true);
    }
}

// ---------------------------------------------------------------------------------------
// Labels

// Tops for labels of height AHeight that want their middles at AWanted (ascending), all
// between ALow and AHigh and none over another: pushed apart where they crowd. Where
// even that cannot hold them all, only every n-th is kept; NaN marks a label left out.
QList<double> SpreadLabels(const QList<double> &AWanted, double AHeight, double ALow, double AHigh)
{
    const qsizetype N = AWanted.size();
    QList<double> Tops(N, std::nan(""));
    if (N == 0 || AHigh - ALow < AHeight)
        return Tops;
    const qsizetype Fit = qsizetype((AHigh - ALow) / AHeight);
    const qsizetype Every = (N + Fit - 1) / Fit;
    QList<qsizetype> Kept;
    for (qsizetype I = 0; I < N; I += Every)
        Kept.append(I);
    double Bottom = ALow;
    for (const qsizetype I : Kept) {
        const double Top = std::max(AWanted[I] - AHeight / 2, Bottom);
        Tops[I] = Top;
        Bottom = Top + AHeight;
    }
    double Limit = AHigh;
    for (auto It = Kept.crbegin(); It != Kept.crend(); ++It) {
        Tops[*It] = std::min(Tops[*It], Limit - AHeight);
        Limit = Tops[*It];
    }
    return Tops;
}

struct TLabel
{
    QString Text;
    QColor Colour = Qt::black;
    bool Bold = false;
};

// A font with the widths of its characters, for texts whose width is needed before they
// are drawn: shaping a text only to measure it costs as much as drawing it.
class TMeasuredFont
{
public:
    TMeasuredFont(const QFont &AFont, QPaintDevice *ADevice)
        : Font(AFont)
        , Metrics(AFont, ADevice)
    {
    }

    // The sum of the characters' advances; kerning only ever narrows it.
    double Width(const QString &AText)
    {
        double W = 0;
        for (const QChar C : AText) {
            auto It = FAdvances.constFind(C.unicode());
            if (It == FAdvances.constEnd())
                It = FAdvances.insert(C.unicode(), Metrics.horizontalAdvance(C));
            W += *It;
        }
        return W;
    }
    // AText cut to AWidth with an ellipsis where it is longer.
    QString Elided(const QString &AText, double AWidth)
    {
        return Width(AText) <= AWidth ? AText : Metrics.elidedText(AText, Qt::ElideRight, AWidth);
    }

    QFont Font;
    QFontMetricsF Metrics;

private:
    QHash<char16_t, double> FAdvances;
};

// ---------------------------------------------------------------------------------------
// The painter's work for one call

using TStaticTexts = QHash<QString, QStaticText>;

QHash<QPair<qreal, int>, TStaticTexts> &KeptTexts()
{
    static QHash<QPair<qreal, int>, TStaticTexts> Kept;
    return Kept;
}

void ForgetKeptTexts()
{
    KeptTexts().clear();
}

// The texts kept for one font (by its point size and weight); null outside the
// application's thread. They go before the application does: they hold its fonts.
TStaticTexts *StaticTexts(const QFont &AFont)
{
    const QCoreApplication *App = QCoreApplication::instance();
    if (!App || QThread::currentThread() != App->thread())
        return nullptr;
    static const QCoreApplication *Registered = nullptr;
    if (Registered != App) {
        qAddPostRoutine(&ForgetKeptTexts);
        Registered = App;
    }
    return &KeptTexts()[qMakePair(AFont.pointSizeF(), AFont.weight())];
}

class TPaintJob
{
public:
    TPaintJob(QPainter &APainter, const TZavProfileLayout &ALayout, const TZavProfileMarks &AMarks,
              const TZavSignatureTable &ATable)
        : P(APainter)
        , L(ALayout)
        , Marks(AMarks)
        , Table(ATable)
        , B(ALayout.Borehole().Borehole)
        , M(ALayout.Mm(1))
        , Locale(QLocale())
        , Raster(APainter.paintEngine() && APainter.paintEngine()->type() == QPaintEngine::Raster)
    {
        const auto Font = [&](double APoints, bool ABold) {
            return ZavDrawingFont(P, ALayout.Scale().UnitsPerMm, APoints, ABold);
        };
        Text = Font(6.5, false);
        TextBold = Font(6.5, true);
        Small = Font(5.5, false);
        SmallBold = Font(5.5, true);
        Title = Font(9, true);
        Mark = Font(9, true);
        // Room for all: Measure hands out references into it.
        Measured.reserve(8);
        for (const QFont *F : {&Text, &TextBold, &Small, &SmallBold})
            Measured.emplace_back(*F, P.device());
        // A window paints a part of the drawing: what lies outside it is not laid out.
        // Files keep every text, also one clipped away.
        if (Raster && P.hasClipping())
            Visible = P.clipBoundingRect();
    }

    void Run()
    {
        P.save();
        P.setRenderHint(QPainter::Antialiasing, true);
        Header();
        const QRectF Body = L.BodyRect();
        P.save();
        P.setClipRect(Body.adjusted(0, -0.3 * M, 0, 0.3 * M));
        Layers();
        P.restore();
        // Unclipped: the labels of the first and last tick reach over the range's edges.
        Scale();
        FinalDepth();
        Waterlevels();
        Samples();
        LayerLabels();
        P.restore();
    }

private:
    QString Metres(double ADepth) const { return FixedNumber(ADepth, 2) + QStringLiteral(" m"); }
    bool InRange(double ADepth) const { return ADepth >= L.DepthFrom() - 1e-9 && ADepth <= L.DepthTo() + 1e-9; }
    // A base belongs to one page only: the first page holds 0, every other one its
    // bottom but not its top.
    bool BaseOnPage(double ADepth) const
    {
        return ADepth <= L.DepthTo() + 1e-9 && (ADepth > L.DepthFrom() + 1e-9 || L.DepthFrom() <= 0);
    }

    // The measured form of one of the label fonts.
    TMeasuredFont &Measure(const QFont &AFont)
    {
        for (TMeasuredFont &Entry : Measured) {
            if (Entry.Font == AFont)
                return Entry;
        }
        Measured.emplace_back(AFont, P.device());
        return Measured.back();
    }
    // Every change of the painter's font looks the font up anew: set it only when it
    // changes, and draw texts of one font together.
    void UseFont(const QFont &AFont)
    {
        if (CurrentFont != &AFont) {
            P.setFont(AFont);
            CurrentFont = &AFont;
        }
    }
    // On a screen or an image, texts laid out once and kept: a window paints the same
    // ones again and again. Files get plain text runs, which stay text.
    const QStaticText *Kept(const QFont &AFont, const QString &AText)
    {
        TStaticTexts *Cache = Raster ? StaticTexts(AFont) : nullptr;
        if (!Cache)
            return nullptr;
        TStaticTexts &Texts = *Cache;
        auto It = Texts.find(AText);
        if (It == Texts.end()) {
            // A bound on what is kept; the texts of one borehole are far fewer.
            if (Texts.size() > 4000)
                Texts.clear();
            QStaticText Made(AText);
            Made.setTextFormat(Qt::PlainText);
            Made.setPerformanceHint(QStaticText::AggressiveCaching);
            It = Texts.insert(AText, Made);
        }
        return &*It;
    }
    // Whether text of AFont on ABaseline, starting right of ALeft and ending left of
    // ARight, can reach the visible part.
    bool MayShow(const QFont &AFont, double ALeft, double ARight, double ABaseline)
    {
        if (Visible.isNull())
            return true;
        const QFontMetricsF &Metrics = Measure(AFont).Metrics;
        return ALeft <= Visible.right() && ARight >= Visible.left() && ABaseline - Metrics.ascent() <= Visible.bottom()
               && ABaseline + Metrics.descent() >= Visible.top();
    }

    void DrawLeft(const QFont &AFont, double AX, double ABaseline, const QString &AText)
    {
        if (!MayShow(AFont, AX, std::numeric_limits<double>::infinity(), ABaseline))
            return;
        UseFont(AFont);
        if (const QStaticText *Text = Kept(AFont, AText))
            P.drawStaticText(QPointF(AX, ABaseline - Measure(AFont).Metrics.ascent()), *Text);
        else
            P.drawText(QPointF(AX, ABaseline), AText);
    }
    void DrawRight(const QFont &AFont, double ARight, double ABaseline, const QString &AText)
    {
        if (!MayShow(AFont, -std::numeric_limits<double>::infinity(), ARight, ABaseline))
            return;
        UseFont(AFont);
        if (const QStaticText *Text = Kept(AFont, AText))
            // Measured on the device: the kept layout's own size is that of the screen.
            P.drawStaticText(QPointF(ARight - Measure(AFont).Width(AText), ABaseline - Measure(AFont).Metrics.ascent()),
                             *Text);
        else
            P.drawText(QPointF(ARight - Measure(AFont).Width(AText), ABaseline), AText);
    }
    QString Elided(const QFont &AFont, const QString &AText, double AWidth)
    {
        return Measure(AFont).Elided(AText, AWidth);
    }

    void Header()
    {
        const QRectF H = L.HeaderRect();
        P.setPen(Qt::black);
        QString Name = B ? B->Name() : QString();
        Name.replace(u'\n', u' ').replace(u'\r', u' ');
        const QFontMetricsF TitleMetrics(Title, P.device());
        double Y = H.top() + TitleMetrics.ascent();
        if (B)
            Name = QStringLiteral("%1 (ID %2)").arg(Name).arg(B->LocID());
        DrawLeft(Title, H.left(), Y, TitleMetrics.elidedText(Name, Qt::ElideRight, H.width()));
        Y += TitleMetrics.height();
        const std::optional<double> &Height = L.Borehole().Height;
        const QString System = B && !B->Zsys().isEmpty() ? B->Zsys() : QStringLiteral("NN");
        QString Line = Height ? QStringLiteral("Ansatzhöhe %1 m %2").arg(FixedNumber(*Height, 2), System)
                              : QStringLiteral("Ansatzhöhe nicht angegeben");
        const double Denominator = L.Scale().Denominator;
        Line += QStringLiteral("   Maßstab 1:%1").arg(FixedNumber(Denominator, Denominator == std::round(Denominator) ? 0 : 1));
        if (L.DepthFrom() > 0)
            Line += QStringLiteral("   Fortsetzung ab %1").arg(Metres(L.DepthFrom()));
        DrawLeft(Text, H.left(), Y + Measure(Text).Metrics.ascent(), Line);
        // Column captions above the body, clear of the first tick's label.
        const double Caption = H.bottom() - 2.4 * M;
        if (Height)
            DrawRight(Small, L.HeightLabelRight(), Caption, QStringLiteral("m %1").arg(System));
        DrawRight(Small, L.DepthLabelRight(), Caption, QStringLiteral("Tiefe"));
        DrawLeft(Small, L.WaterLeft(), Caption, QStringLiteral("Wasserstände"));
        DrawLeft(Small, L.ColumnRect().left(), Caption, QStringLiteral("Profil"));
        DrawLeft(Small, L.BaseLabelLeft(), Caption, QStringLiteral("Basis"));
        DrawLeft(Small, L.PetroLeft(), Caption, QStringLiteral("Petrographie"));
        DrawLeft(Small, L.StratLeft(), Caption, QStringLiteral("Stratigraphie"));
        DrawLeft(Small, L.SampleLeft(), Caption, QStringLiteral("Proben"));
    }

    QPointF Anchor() const { return QPointF(L.ColumnRect().left(), L.DepthToY(0)); }

    void Layers()
    {
        if (!B)
            return;
        const QRectF Column = L.ColumnRect();
        QList<QRectF> Outlines;
        QList<int> Empty;
        for (int I = 0; I < L.LayerCount(); ++I) {
            const TAbstractZAV_Layer &Layer = L.Borehole().Fields(*B->Layer(I));
            if (L.LayerIsEmpty(I)) {
                if (InRange(L.LayerBase(I)))
                    Empty.append(I);
                continue;
            }
            const QRectF R = L.LayerRect(I);
            if (R.isNull())
                continue;
            const TZavLayerFill Fill = Table.Fill(Layer.Petro(), Layer.Farbe());
            PaintProfileBlock(P, Fill, R, Anchor(), M, quint32(I));
            SubLayers(I, R);
            if (!Fill.Translated) {
                P.setPen(Qt::black);
                UseFont(Mark);
                P.drawText(R, Qt::AlignCenter, QStringLiteral("?"));
            }
            Outlines.append(R);
        }
        // Axis-parallel lines need no smoothing, and one call draws them all.
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setBrush(Qt::NoBrush);
        P.setPen(QPen(Qt::black, 0.25 * M));
        P.drawRects(Outlines.constData(), int(Outlines.size()));
        P.setRenderHint(QPainter::Antialiasing, true);
        // Over the blocks' edges, which they share.
        for (const int I : std::as_const(Empty))
            EmptyLayer(I);
        // Over all blocks, so no neighbour paints over it.
        if (Marks.SelectedLayer >= 0 && Marks.SelectedLayer < L.LayerCount()) {
            const int I = Marks.SelectedLayer;
            QRectF R = L.LayerRect(I);
            if (R.isNull() && InRange(L.LayerBase(I))) {
                const double Y = L.DepthToY(L.LayerBase(I));
                R = QRectF(QPointF(Column.left(), Y - 0.6 * M), QPointF(Column.right(), Y + 0.6 * M));
            }
            if (!R.isNull()) {
                P.setBrush(Qt::NoBrush);
                P.setPen(QPen(QColor(0, 110, 220), 0.7 * M));
                P.drawRect(R.adjusted(-0.35 * M, -0.35 * M, 0.35 * M, 0.35 * M));
            }
        }
    }

    // A layer of no thickness: a red line across the column with a mark beside it.
    void EmptyLayer(int AIndex)
    {
        const QRectF Column = L.ColumnRect();
        const double Y = L.DepthToY(L.LayerBase(AIndex));
        P.setPen(QPen(QColor(200, 0, 0), 0.5 * M));
        P.drawLine(QPointF(Column.left() - 1.5 * M, Y), QPointF(Column.right() + 1.5 * M, Y));
        UseFont(TextBold);
        P.drawText(QPointF(Column.left() - 3 * M, Y + 1 * M), QStringLiteral("!"));
    }

    // Sublayers as lenses inside their layer, evenly spaced over its full height.
    void SubLayers(int AIndex, const QRectF &AVisible)
    {
        const TZAV_Layer *Layer = B->Layer(AIndex);
        const int Count = Layer->SubLayers()->Count();
        if (Count == 0)
            return;
        const QRectF Column = L.ColumnRect();
        const double Top = L.DepthToY(L.LayerTop(AIndex)), Bottom = L.DepthToY(L.LayerBase(AIndex));
        const double Pitch = (Bottom - Top) / (Count + 1);
        const double Height = std::clamp(Pitch * 0.7, 0.5 * M, 1.8 * M);
        for (int S = 0; S < Count; ++S) {
            const double Y = Top + Pitch * (S + 1);
            if (Y < AVisible.top() || Y > AVisible.bottom())
                continue;
            const TAbstractZAV_Layer &Sub = L.Borehole().Fields(*Layer->SubLayer(S));
            const TZavLayerFill Fill = Table.Fill(Sub.Petro(), Sub.Farbe());
            const QRectF Lens(QPointF(Column.left() + 0.45 * Column.width(), Y - Height / 2),
                              QPointF(Column.right() - 1.5 * M, Y + Height / 2));
            P.setBrush(Fill.Colour);
            P.setPen(QPen(Qt::black, 0.2 * M, Qt::DashLine));
            P.drawEllipse(Lens);
        }
    }

    void Scale()
    {
        const double X = L.ScaleLine();
        const double Step = L.TickStep();
        const int Decimals = Step >= 1 ? 0 : int(std::ceil(-std::log10(Step) - 1e-9));
        const QFontMetricsF &Metrics = Measure(Text).Metrics;
        const std::optional<double> &Height = L.Borehole().Height;
        const long long First = static_cast<long long>(std::ceil(L.DepthFrom() / Step - 1e-9));
        QList<double> Depths;
        QList<QLineF> Ticks{QLineF(X, L.DepthToY(L.DepthFrom()), X, L.DepthToY(L.DepthTo()))};
        for (long long K = First; double(K) * Step <= L.DepthTo() + 1e-9; ++K) {
            Depths.append(double(K) * Step);
            const double Y = L.DepthToY(Depths.last());
            Ticks.append(QLineF(X - 1.5 * M, Y, X, Y));
        }
        P.setPen(QPen(Qt::black, 0.2 * M));
        P.drawLines(Ticks);
        const double Middle = (Metrics.ascent() - Metrics.descent()) / 2;
        for (const double Depth : std::as_const(Depths))
            DrawRight(Text, L.DepthLabelRight(), L.DepthToY(Depth) + Middle, FixedNumber(Depth, Decimals));
        if (Height) {
            for (const double Depth : std::as_const(Depths))
                DrawRight(Small, L.HeightLabelRight(), L.DepthToY(Depth) + Middle, FixedNumber(*Height - Depth, 2));
        }
    }

    void FinalDepth()
    {
        const std::optional<double> &Final = L.Borehole().FinalDepth;
        if (!Final || !std::isfinite(*Final) || !InRange(*Final))
            return;
        const double Y = L.DepthToY(*Final);
        const QRectF Column = L.ColumnRect();
        P.setPen(QPen(Qt::black, 0.45 * M, Qt::DashDotLine));
        P.drawLine(QPointF(L.ScaleLine(), Y), QPointF(Column.right() + 1.5 * M, Y));
        P.setPen(Qt::black);
        // Below the line, where the column has ended.
        DrawLeft(Small, Column.left(), Y + Measure(Small).Metrics.ascent() + 0.5 * M,
                 QStringLiteral("Endteufe %1").arg(Metres(*Final)));
    }

    // Labels in a zone between ALeft and ARight that want their middles at AWanted
    // (ascending), pushed apart, each with a leader line from ALeaderFrom to the label
    // where it had to move. ADescribe makes the label of an index, only for those that find
    // room: the texts of thin layers left out cost nothing.
    void PlaceLabels(const QList<double> &AWanted, bool ASmall, double ALeft, double ARight, double ALeaderFrom,
                     bool AAlignRight, const std::function<TLabel(qsizetype)> &ADescribe)
    {
        if (AWanted.isEmpty())
            return;
        const QFont &Font = ASmall ? Small : Text;
        const QFont &Bold = ASmall ? SmallBold : TextBold;
        const QFontMetricsF &Metrics = Measure(Font).Metrics;
        const double Height = Metrics.height();
        const QRectF Body = L.BodyRect();
        const QList<double> Tops = SpreadLabels(AWanted, Height, Body.top() - Height / 2,
                                                Body.bottom() + L.Mm(TZavProfileLayout::BottomMarginMm()) - Height);
        for (qsizetype I = 0; I < AWanted.size(); ++I) {
            if (std::isnan(Tops[I]))
                continue;
            const double Middle = Tops[I] + Height / 2;
            if (std::abs(Middle - AWanted[I]) > 0.4 * M) {
                P.setPen(QPen(QColor(90, 90, 90), 0.12 * M));
                const double Joint = AAlignRight ? ARight + 0.8 * M : ALeft - 0.8 * M;
                P.drawLine(QPointF(ALeaderFrom, AWanted[I]), QPointF(Joint, Middle));
            }
            if (!MayShow(Font, ALeft, ARight, Tops[I] + Metrics.ascent()))
                continue;
            const TLabel Label = ADescribe(I);
            P.setPen(Label.Colour);
            const QFont &Used = Label.Bold ? Bold : Font;
            const QString Shown = Elided(Used, Label.Text, ARight - ALeft);
            const double Baseline = Tops[I] + Metrics.ascent();
            if (AAlignRight)
                DrawRight(Used, ARight, Baseline, Shown);
            else
                DrawLeft(Used, ALeft, Baseline, Shown);
        }
    }

    void LayerLabels()
    {
        if (!B)
            return;
        // Where each label wants to stand, and whose it is.
        QList<double> BaseWanted, TextWanted, StratWanted;
        QList<int> BaseOf, TextOf, StratOf;
        for (int I = 0; I < L.LayerCount(); ++I) {
            const double Base = L.LayerBase(I);
            const bool Empty = L.LayerIsEmpty(I);
            if (BaseOnPage(Base) && std::isfinite(L.Borehole().LayerDepthTo(I))) {
                BaseWanted.append(L.DepthToY(Base));
                BaseOf.append(I);
            }
            double Wanted;
            if (Empty) {
                if (!BaseOnPage(Base))
                    continue;
                Wanted = L.DepthToY(Base);
            } else {
                const QRectF R = L.LayerRect(I);
                if (R.isNull())
                    continue;
                Wanted = R.center().y();
            }
            TextWanted.append(Wanted);
            TextOf.append(I);
            if (!L.Borehole().Fields(*B->Layer(I)).Strat().isEmpty()) {
                StratWanted.append(Wanted);
                StratOf.append(I);
            }
        }
        const auto Colour = [&](int AIndex) { return L.LayerIsEmpty(AIndex) ? QColor(200, 0, 0) : QColor(Qt::black); };
        PlaceLabels(BaseWanted, false, L.BaseLabelLeft(), L.BaseLabelRight(), L.ColumnRect().right(), true,
                    [&](qsizetype I) {
                        const int Layer = BaseOf[I];
                        return TLabel{Metres(L.LayerBase(Layer)), Colour(Layer), Layer == Marks.SelectedLayer};
                    });
        PlaceLabels(TextWanted, false, L.PetroLeft(), L.StratLeft() - 1.5 * M, L.BaseLabelRight() + 0.3 * M, false,
                    [&](qsizetype I) {
                        const int Layer = TextOf[I];
                        QString Petro = MakeNiceText(ParsePetroText(L.Borehole().Fields(*B->Layer(Layer)).Petro()));
                        if (L.LayerIsEmpty(Layer))
                            Petro = QStringLiteral("Schicht ohne Mächtigkeit: %1").arg(Petro);
                        return TLabel{Petro, Colour(Layer), Layer == Marks.SelectedLayer};
                    });
        PlaceLabels(StratWanted, false, L.StratLeft(), L.SampleLeft() - 1.5 * M, L.StratLeft() - 1 * M, false,
                    [&](qsizetype I) {
                        const int Layer = StratOf[I];
                        return TLabel{ParseStrat(L.Borehole().Fields(*B->Layer(Layer)).Strat()), Colour(Layer), false};
                    });
    }

    void Waterlevels()
    {
        if (!B)
            return;
        struct TLevel
        {
            double Depth;
            int Kind; // 0 GW, 1 GWR, 2 GWF, 3 GWS, 4 GWV
            int Index;
            QString Date;
        };
        QList<TLevel> Levels;
        for (int I = 0; I < B->Waterlevels()->Count(); ++I) {
            const TZAV_Groundwater *W = B->Waterlevel(I);
            QString Date;
            if (W->DateMeasured() != 0 && std::isfinite(W->DateMeasured())) {
                const QDateTime When = ZavDaysToDateTime(W->DateMeasured());
                if (When.isValid())
                    Date = Locale.toString(When.date(), ZavShortDateFormat());
            }
            const double Depths[5] = {W->Depth(), W->GWR(), W->GWF(), W->GWS(), W->GWV()};
            for (int K = 0; K < 5; ++K) {
                if (std::isfinite(Depths[K]) && InRange(Depths[K]))
                    Levels.append({Depths[K], K, I, Date});
            }
        }
        std::stable_sort(Levels.begin(), Levels.end(),
                         [](const TLevel &A, const TLevel &B) { return A.Depth < B.Depth; });
        const double SymbolLeft = L.WaterSymbolLeft();
        const double ColumnLeft = L.ColumnRect().left();
        QList<double> Wanted;
        QList<TLabel> Labels;
        static const char16_t *const Kinds[] = {u"", u"", u"abgefallen", u"angestiegen", u"versickert"};
        for (const TLevel &Level : Levels) {
            const double Y = L.DepthToY(Level.Depth);
            const bool Marked = Level.Index == Marks.MarkedWaterlevel;
            const QColor Ink = Marked ? QColor(0, 110, 220) : QColor(20, 60, 150);
            P.setPen(QPen(Ink, (Marked ? 0.4 : 0.25) * M));
            // The level line reaches the column.
            P.drawLine(QPointF(SymbolLeft, Y), QPointF(ColumnLeft, Y));
            if (Level.Kind <= 1) {
                // A triangle standing on its tip at the level: open when met, filled at rest.
                const double W = 1.6 * M, H = 1.6 * M;
                const double Cx = (SymbolLeft + ColumnLeft) / 2;
                const QPointF Triangle[3] = {QPointF(Cx, Y), QPointF(Cx - W, Y - H), QPointF(Cx + W, Y - H)};
                P.setBrush(Level.Kind == 1 ? QBrush(Ink) : QBrush(Qt::white));
                P.drawPolygon(Triangle, 3);
                P.setBrush(Qt::NoBrush);
            } else {
                P.drawLine(QPointF(SymbolLeft + 1 * M, Y - 0.8 * M), QPointF(SymbolLeft + 1 * M, Y + 0.8 * M));
            }
            QString Text = Metres(Level.Depth);
            if (Level.Kind <= 1) {
                if (!Level.Date.isEmpty())
                    Text += u' ' + Level.Date;
                if (Level.Kind == 1)
                    Text += QStringLiteral(" Ruhe");
            } else {
                Text += u' ' + QString::fromUtf16(Kinds[Level.Kind]);
            }
            Wanted.append(Y);
            Labels.append({Text, Ink, Marked});
        }
        PlaceLabels(Wanted, true, L.WaterLeft(), SymbolLeft - 0.5 * M, SymbolLeft, true,
                    [&](qsizetype I) { return Labels[I]; });
    }

    void Samples()
    {
        if (!B)
            return;
        QList<double> Wanted;
        QList<TLabel> Labels;
        const double X = L.SampleLeft() + 0.8 * M;
        for (int I = 0; I < B->Samples()->Count(); ++I) {
            const TZAV_Sample *S = B->Sample(I);
            double Top = S->TopDepth(), Bottom = S->BottomDepth();
            if (!std::isfinite(Top))
                Top = Bottom;
            if (!std::isfinite(Bottom))
                Bottom = Top;
            if (!std::isfinite(Top))
                continue;
            if (Bottom < Top)
                std::swap(Top, Bottom);
            if (Bottom < L.DepthFrom() || Top > L.DepthTo())
                continue;
            const bool Marked = I == Marks.MarkedSample;
            const QColor Ink = Marked ? QColor(0, 110, 220) : QColor(Qt::black);
            const double Y1 = L.DepthToY(std::max(Top, L.DepthFrom()));
            const double Y2 = L.DepthToY(std::min(Bottom, L.DepthTo()));
            P.setPen(QPen(Ink, 0.2 * M));
            P.setBrush(Ink);
            // A bar over the interval, at least a small square for a point sample.
            const double Length = std::max(Y2 - Y1, 0.8 * M);
            P.drawRect(QRectF(X - 0.5 * M, (Y1 + Y2 - Length) / 2, 1.0 * M, Length));
            P.setBrush(Qt::NoBrush);
            if (InRange(Top)) {
                Wanted.append((Y1 + Y2) / 2);
                Labels.append({S->Name().isEmpty() ? QStringLiteral("Probe") : S->Name(), Ink, Marked});
            }
        }
        P.setBrush(Qt::NoBrush);
        PlaceLabels(Wanted, true, X + 1.5 * M, L.Right(), X + 0.5 * M, false, [&](qsizetype I) { return Labels[I]; });
    }

    QPainter &P;
    const TZavProfileLayout &L;
    const TZavProfileMarks &Marks;
    const TZavSignatureTable &Table;
    const TZAV_Profil *B;
    const double M;
    const QLocale Locale;
    QFont Text, TextBold, Small, SmallBold, Title, Mark;
    std::vector<TMeasuredFont> Measured;
    const QFont *CurrentFont = nullptr;
    const bool Raster;
    // The part of the drawing a window paints; null: all of it.
    QRectF Visible;
};

} // namespace

namespace {

// ---------------------------------------------------------------------------------------
// Tiles: on a screen or an image, a fill drawn once and repeated by a textured brush; a
// block of hundreds of small smoothed shapes costs far more than copying pixels.

// The repeat of a main component's fill in millimetres; empty where it has none that a
// tile can hold (joints placed per block, hatchings out of step with their grid).
std::optional<QSizeF> FillPeriodMm(TZavSignature ASignature)
{
    const double Diagonal = std::sqrt(2.0);
    switch (ASignature) {
    case TZavSignature::Kies:
        return QSizeF(2.6, 4.4);
    case TZavSignature::Sand:
        return QSizeF(1.5, 2.6);
    case TZavSignature::Schluff:
        return QSizeF(2.0, 3.6);
    case TZavSignature::Ton:
        return QSizeF(1.5 * Diagonal, 1.5 * Diagonal);
    case TZavSignature::Steine:
        return QSizeF(5.0, 8.0);
    case TZavSignature::Bloecke:
        return QSizeF(8.0, 13.0);
    case TZavSignature::Loess:
        return QSizeF(4.0, 3.6);
    case TZavSignature::Torf:
        return QSizeF(3.0, 5.0);
    case TZavSignature::Mudde:
        return QSizeF(2.6, 3.2);
    case TZavSignature::Mutterboden:
        return QSizeF(3.0, 4.8);
    case TZavSignature::Auffuellung:
        return QSizeF(3.6, 6.4);
    case TZavSignature::Kalkstein:
    case TZavSignature::Dolomitstein:
        return QSizeF(5.0, 5.0);
    case TZavSignature::Sandstein:
        return QSizeF(1.6, 3.0);
    case TZavSignature::Schluffstein:
        return QSizeF(2.0, 6.0);
    case TZavSignature::Granit:
        return QSizeF(3.2, 5.6);
    case TZavSignature::Wasser:
        return QSizeF(2.8, 3.2);
    case TZavSignature::None:
        return QSizeF(4.0, 4.0);
    case TZavSignature::Lehm:
    case TZavSignature::Mergel:
    case TZavSignature::Tonstein:
    case TZavSignature::Mergelstein:
    case TZavSignature::Fels:
        break;
    }
    return std::nullopt;
}

// Secondary components sprinkled over a tile of ARect (anchored at its top left): cells
// of about 4 mm whose contents repeat with the tile, so neighbouring tiles join.
void AddTileSprinkles(const TZavSprinkle &ASprinkle, const QRectF &ATile, double AMm, TShapes &AOut)
{
    const int Columns = std::max(1, int(std::lround(ATile.width() / (4 * AMm))));
    const int Rows = std::max(1, int(std::lround(ATile.height() / (4 * AMm))));
    const double CellW = ATile.width() / Columns, CellH = ATile.height() / Rows;
    const double PerCell = 1.4 * ASprinkle.Density * CellW * CellH / (16 * AMm * AMm);
    const quint32 Kind = quint32(ASprinkle.Signature) * 131u;
    // One ring of cells around the tile: their elements reach into it.
    for (int Row = -1; Row <= Rows; ++Row) {
        for (int Col = -1; Col <= Columns; ++Col) {
            const quint32 H = Mix(quint32((Row + Rows) % Rows), quint32((Col + Columns) % Columns), Kind);
            int Count = int(PerCell);
            if (Unit(H) < PerCell - Count)
                ++Count;
            for (int K = 0; K < Count; ++K) {
                const QPointF P(ATile.left() + (double(Col) + Unit(Mix(H, quint32(K), 1))) * CellW,
                                ATile.top() + (double(Row) + Unit(Mix(H, quint32(K), 2))) * CellH);
                AddElement(ASprinkle.Signature, P, AMm, AOut);
            }
        }
    }
}

QColor FillInk(const TZavLayerFill &AFill)
{
    return AFill.Signature == TZavSignature::Wasser ? QColor(40, 90, 160) : QColor(Qt::black);
}

struct TTile
{
    QImage Image;
    // Millimetres of the drawing per pixel of the image along each axis.
    double MmPerPixelX = 0, MmPerPixelY = 0;
};

// The tile of AFill for AUnitsPerMm logical units per millimetre on a device of
// ADevicePixels per logical unit: whole periods, at least about 16 mm each way so the
// sprinkles do not look stamped, and whole pixels, the pattern stretched by less than a
// pixel to fit. Null where the fill has no period.
TTile MakeTile(const TZavLayerFill &AFill, double AUnitsPerMm, double ADevicePixels)
{
    const std::optional<QSizeF> Period = FillPeriodMm(AFill.Signature);
    if (!Period)
        return {};
    const double PixelsPerMm = AUnitsPerMm * ADevicePixels;
    const double WidthMm = Period->width() * std::max(1.0, std::ceil(16 / Period->width()));
    const double HeightMm = Period->height() * std::max(1.0, std::ceil(16 / Period->height()));
    const int W = std::max(1, int(std::lround(WidthMm * PixelsPerMm)));
    const int H = std::max(1, int(std::lround(HeightMm * PixelsPerMm)));
    // Very large tiles cost more than the shapes.
    if (W > 1024 || H > 1024)
        return {};
    TTile Tile;
    Tile.Image = QImage(W, H, QImage::Format_ARGB32_Premultiplied);
    Tile.Image.fill(AFill.Colour);
    Tile.MmPerPixelX = WidthMm / W;
    Tile.MmPerPixelY = HeightMm / H;
    // Drawn in millimetres; the shapes of one period beyond each edge wrap into the tile.
    const QRectF Mm(0, 0, WidthMm, HeightMm);
    const QRectF Around = Mm.adjusted(-Period->width() * 3, -Period->height() * 2, Period->width() * 3,
                                      Period->height() * 2);
    TShapes Shapes;
    AddFill(AFill.Signature, Around, QPointF(0, 0), 1.0, Shapes);
    for (const TZavSprinkle &S : AFill.Sprinkles)
        AddTileSprinkles(S, Mm, 1.0, Shapes);
    QPainter P(&Tile.Image);
    P.setRenderHint(QPainter::Antialiasing, true);
    P.scale(1 / Tile.MmPerPixelX, 1 / Tile.MmPerPixelY);
    DrawShapes(P, Shapes, 1.0, FillInk(AFill));
    return Tile;
}

// What a tile depends on.
struct TTileKey
{
    TZavSignature Signature;
    QRgb Colour;
    double UnitsPerMm, DevicePixels;
    QList<QPair<TZavSignature, double>> Sprinkles;

    bool operator==(const TTileKey &) const = default;
};

size_t qHash(const TTileKey &AKey, size_t ASeed = 0)
{
    return qHashMulti(ASeed, int(AKey.Signature), AKey.Colour, AKey.UnitsPerMm, AKey.DevicePixels,
                      AKey.Sprinkles.size());
}

// Tiles made on this thread, by fill, scale and device pixel ratio.
const TTile &KeptTile(const TZavLayerFill &AFill, double AUnitsPerMm, double ADevicePixels)
{
    thread_local QHash<TTileKey, TTile> Tiles;
    TTileKey Key{AFill.Signature, AFill.Colour.rgba(), AUnitsPerMm, ADevicePixels, {}};
    Key.Sprinkles.reserve(AFill.Sprinkles.size());
    for (const TZavSprinkle &S : AFill.Sprinkles)
        Key.Sprinkles.append(qMakePair(S.Signature, S.Density));
    auto It = Tiles.constFind(Key);
    if (It == Tiles.constEnd()) {
        // A bound; the fills of a few boreholes are far fewer.
        if (Tiles.size() > 256)
            Tiles.clear();
        It = Tiles.insert(Key, MakeTile(AFill, AUnitsPerMm, ADevicePixels));
    }
    return *It;
}

// In bands on a screen or an image: Qt hands a fill of more than about 96 lines to its
// thread pool, and waking that costs more than filling a column's narrow width.
void FillInBands(QPainter &APainter, const QRectF &ARect, const QBrush &ABrush)
{
    const QPaintEngine *Engine = APainter.paintEngine();
    const double Scale = std::abs(APainter.worldTransform().m22()) + std::abs(APainter.worldTransform().m21());
    if (!Engine || Engine->type() != QPaintEngine::Raster || !APainter.device() || Scale <= 0) {
        APainter.fillRect(ARect, ABrush);
        return;
    }
    const double Band = 16 / (Scale * APainter.device()->devicePixelRatioF());
    for (double Top = ARect.top(); Top < ARect.bottom(); Top += Band)
        APainter.fillRect(QRectF(ARect.left(), Top, ARect.width(), std::min(Band, ARect.bottom() - Top)), ABrush);
}

// Fills ARect from AFill's tile when the painter paints pixels without turning or
// shearing; false where the shapes must be drawn (files, which keep vectors).
bool PaintTiled(QPainter &APainter, const TZavLayerFill &AFill, const QRectF &ARect, QPointF AAnchor, double AUnitsPerMm)
{
    const QPaintEngine *Engine = APainter.paintEngine();
    if (!Engine || Engine->type() != QPaintEngine::Raster || !APainter.device()
        || APainter.worldTransform().type() > QTransform::TxScale || AUnitsPerMm <= 0)
        return false;
    const QTransform &World = APainter.worldTransform();
    const double Dpr = APainter.device()->devicePixelRatioF();
    // Pixels per logical unit; an uneven scale keeps the shapes.
    const double Sx = std::abs(World.m11()) * Dpr, Sy = std::abs(World.m22()) * Dpr;
    if (std::abs(Sx - Sy) > 1e-9 * Sx)
        return false;
    const TTile &Tile = KeptTile(AFill, AUnitsPerMm, Sx);
    if (Tile.Image.isNull())
        return false;
    // The anchor on a whole device pixel, so the tile is copied, not resampled.
    const QPointF Device = World.map(AAnchor) * Dpr;
    const QPointF Snapped = World.inverted().map(QPointF(std::round(Device.x()), std::round(Device.y())) / Dpr);
    QBrush Brush(Tile.Image);
    // One pixel of the tile on one of the device.
    Brush.setTransform(QTransform::fromTranslate(Snapped.x(), Snapped.y()).scale(1 / Sx, 1 / Sy));
    FillInBands(APainter, ARect, Brush);
    return true;
}

} // namespace

void PaintProfileBlock(QPainter &APainter, const TZavLayerFill &AFill, const QRectF &ARect, QPointF AAnchor,
                       double AUnitsPerMm, quint32 ASeed)
{
    if (PaintTiled(APainter, AFill, ARect, AAnchor, AUnitsPerMm))
        return;
    FillInBands(APainter, ARect, AFill.Colour);
    TShapes Shapes;
    AddFill(AFill.Signature, ARect, AAnchor, AUnitsPerMm, Shapes);
    for (const TZavSprinkle &S : AFill.Sprinkles)
        AddSprinkles(S, ARect, AAnchor, AUnitsPerMm, ASeed, Shapes);
    DrawShapes(APainter, Shapes, AUnitsPerMm, FillInk(AFill));
}

void TZavProfilePainter::Paint(QPainter &APainter, const TZavProfileLayout &ALayout, const TZavProfileMarks &AMarks) const
{
    TPaintJob(APainter, ALayout, AMarks, FTable).Run();
}

QFont ZavDrawingFont(const QPainter &AP, double AUnitsPerMm, double APoints, bool ABold)
{
    const double Dpi = AP.device() ? AP.device()->logicalDpiY() : 96;
    QFont F(QStringLiteral("DejaVu Sans"));
    F.setPointSizeF(APoints * AUnitsPerMm * 25.4 / Dpi);
    F.setBold(ABold);
    return F;
}
