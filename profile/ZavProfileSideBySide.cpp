/*
 * Lays out and paints several boreholes as columns side by side, and writes them to PDF, SVG or
 * PNG. TZavSideBySideLayout works everything out once, in its constructor: each column's layer
 * tops, bases and first stratigraphy codes, its downward offset when every borehole has a height,
 * the shared axis depth, the tick step, and the lines joining equal codes in neighbouring columns.
 * TSideBySideJob reads only that layout and paints the header, the scale, then each column's name
 * and blocks, then the joining lines, inside one save and restore. Each writer builds a layout at
 * its device's resolution, sizes the page or image from its bounds and paints through
 * PaintSideBySide.
 */
#include "ZavProfileSideBySide.h"

#include "ZavDrawingFile.h"
#include "ZavError.h"
#include "ZavNumbers.h"
#include "ZavProfilePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

double Finite(double AValue, double AOtherwise)
{
    // Keeps NaN or infinite depths out of the geometry by putting AOtherwise in their place.
    return std::isfinite(AValue) ? AValue : AOtherwise;
}

bool HasHeight(const TZavDrawnBorehole &ABorehole)
{
    // A NULL or non-finite height counts as missing; a single such borehole makes the whole
    // drawing align on depth.
    return ABorehole.Height && std::isfinite(*ABorehole.Height);
}

} // namespace

QString FirstStratCode(QStringView AStrat)
{
    qsizetype Start = 0;
    // Splits at ',', '-', '!' and '?' and returns the first piece that is not blank after
    // trimming. The loop runs one past the end so that the last piece is tested too, e.g. "-, jo2
    // - jo1" gives "jo2" and ",,-" or "" give an empty string.
    for (qsizetype I = 0; I <= AStrat.size(); ++I) {
        if (I < AStrat.size()) {
            const QChar C = AStrat[I];
            if (!(C == u',' || C == u'-' || C == u'!' || C == u'?'))
                continue;
        }
        const QStringView Token = AStrat.sliced(Start, I - Start).trimmed();
        if (!Token.isEmpty())
            return Token.toString();
        Start = I + 1;
    }
    return QString();
}

// ---------------------------------------------------------------------------------------
// Geometry

TZavSideBySideLayout::TZavSideBySideLayout(const QList<TZavDrawnBorehole> &ABoreholes, const TZavProfileScale &AScale,
                                           QPointF AOrigin)
    : FScale(AScale)
    , FOrigin(AOrigin)
{
    // all_of is true for an empty list, hence the isEmpty test.
    FOnHeight = !ABoreholes.isEmpty() && std::all_of(ABoreholes.cbegin(), ABoreholes.cend(), HasHeight);
    if (FOnHeight) {
        // The highest start point becomes axis 0 and each column is pushed down by its difference
        // to it, e.g. heights 52.0 and 50.5 give offsets 0 and 1.5 m.
        FTopHeight = *ABoreholes.first().Height;
        for (const TZavDrawnBorehole &B : ABoreholes)
            FTopHeight = std::max(FTopHeight, *B.Height);
    }
    for (const TZavDrawnBorehole &B : ABoreholes) {
        TColumn Column;
        Column.Borehole = B;
        Column.Offset = FOnHeight ? FTopHeight - *B.Height : 0;
        // A column reaches down to its final depth or its deepest base, whichever is lower; a
        // non-finite final depth counts as 0.
        if (B.FinalDepth)
            Column.Deepest = std::max(Column.Deepest, Finite(*B.FinalDepth, 0));
        if (const TZAV_Profil *P = B.Borehole) {
            double Top = 0;
            for (int I = 0; I < P->Count(); ++I) {
                // Each layer starts at the previous base, the first at 0; a non-finite base takes
                // the top, leaving a layer of no height. These are the stored depths, not edited
                // values.
                const double Base = Finite(P->Layer(I)->DepthTo(), Top);
                Column.Tops.append(Top);
                Column.Bases.append(Base);
                Column.Strats.append(FirstStratCode(P->Layer(I)->Strat()));
                Column.Deepest = std::max(Column.Deepest, Base);
                Top = Base;
            }
        }
        // The deepest point of any column on the shared axis, offset included.
        FAxisDepth = std::max(FAxisDepth, Column.Offset + Column.Deepest);
        FColumns.append(Column);
    }
    // The same tidy steps as the single column's scale.
    FTickStep = TZavProfileLayout(TZavDrawnBorehole(), FScale, 0, 0).TickStep();

    // Lines join column C only to C+1. Each pair of layers with the same non-empty code gets two
    // lines, top to top and base to base, from C's right edge to the next column's left edge; a
    // code found twice in each column gives four pairs, eight lines.
    for (int C = 0; C + 1 < ColumnCount(); ++C) {
        const double From = ColumnRect(C).right(), To = ColumnLeft(C + 1);
        for (int I = 0; I < LayerCount(C); ++I) {
            const QString &Code = LayerStrat(C, I);
            if (Code.isEmpty())
                continue;
            for (int J = 0; J < LayerCount(C + 1); ++J) {
                if (LayerStrat(C + 1, J) != Code)
                    continue;
                FCorrelations.append({C, I, J, Code,
                                      QLineF(From, DepthToY(C, LayerTop(C, I)), To, DepthToY(C + 1, LayerTop(C + 1, J))),
                                      QLineF(From, DepthToY(C, LayerBase(C, I)), To,
                                             DepthToY(C + 1, LayerBase(C + 1, J)))});
            }
        }
    }
}

double TZavSideBySideLayout::AxisToY(double AAxis) const
{
    // Axis 0 sits below the title and names; each metre of axis adds the scale's units per metre.
    return FOrigin.y() + Mm(HeaderHeightMm()) + AAxis * FScale.UnitsPerMetre();
}

QList<double> TZavSideBySideLayout::TickLevels() const
{
    // On height the levels fall from the top; on depth they grow.
    const double A = LevelOfAxis(0), B = LevelOfAxis(FAxisDepth);
    const double Low = std::min(A, B), High = std::max(A, B);
    QList<double> Levels;
    // The small epsilon keeps a level that lies on a multiple of the step despite rounding. E.g.
    // from 47.3 to 52.0 with step 1 the levels are 48 to 52, reversed to 52 down to 48 on height,
    // so that they read top to bottom.
    const long long First = static_cast<long long>(std::ceil(Low / FTickStep - 1e-9));
    const long long Last = static_cast<long long>(std::floor(High / FTickStep + 1e-9));
    for (long long K = First; K <= Last; ++K)
        Levels.append(double(K) * FTickStep);
    if (FOnHeight)
        std::reverse(Levels.begin(), Levels.end());
    return Levels;
}

double TZavSideBySideLayout::ColumnLeft(int AColumn) const
{
    // The scale takes ScaleWidthMm plus 4 mm; each column before AColumn adds its width and the
    // gap.
    return FOrigin.x() + Mm(ScaleWidthMm() + 4 + AColumn * (ColumnWidthMm() + GapMm()));
}

QRectF TZavSideBySideLayout::Bounds() const
{
    // Room right of the last column for its name; the title needs some width of its own.
    const double Right = std::max(ColumnLeft(ColumnCount() - 1) + Mm(ColumnWidthMm() + GapMm() - 2),
                                  FOrigin.x() + Mm(90));
    return QRectF(FOrigin, QPointF(Right, AxisToY(FAxisDepth) + Mm(BottomMarginMm())));
}

QRectF TZavSideBySideLayout::TitleRect() const
{
    return QRectF(FOrigin, QPointF(Bounds().right(), FOrigin.y() + Mm(TitleHeightMm())));
}

QRectF TZavSideBySideLayout::NameRect(int AColumn) const
{
    const double Left = ColumnLeft(AColumn);
    return QRectF(QPointF(Left, FOrigin.y() + Mm(TitleHeightMm())),
                  QPointF(Left + Mm(ColumnWidthMm() + GapMm() - 2), FOrigin.y() + Mm(HeaderHeightMm() - 4)));
}

QRectF TZavSideBySideLayout::ColumnRect(int AColumn) const
{
    const double Left = ColumnLeft(AColumn);
    // Runs from the column's own depth 0 to its Deepest, both through DepthToY with this column's
    // index.
    return QRectF(QPointF(Left, DepthToY(AColumn, 0)),
                  QPointF(Left + Mm(ColumnWidthMm()), DepthToY(AColumn, FColumns[AColumn].Deepest)));
}

QRectF TZavSideBySideLayout::LayerRect(int AColumn, int ALayer) const
{
    // Empty layers get a null rectangle, which StratLabels tests with isNull.
    if (LayerIsEmpty(AColumn, ALayer))
        return QRectF();
    const double Left = ColumnLeft(AColumn);
    return QRectF(QPointF(Left, DepthToY(AColumn, LayerTop(AColumn, ALayer))),
                  QPointF(Left + Mm(ColumnWidthMm()), DepthToY(AColumn, LayerBase(AColumn, ALayer))));
}

QList<double> SideBySideDenominators()
{
    // Ascending; SideBySideFittingDenominator takes the first that fits, so the order matters.
    return {100, 200, 250, 500, 1000, 2000, 2500, 5000, 10000, 20000, 25000, 50000};
}

double SideBySideFittingDenominator(const QList<TZavDrawnBorehole> &ABoreholes, double AMaxRangeMm, double AAtLeast)
{
    // Metres of the range, whatever the scale.
    const double Range = TZavSideBySideLayout(ABoreholes, TZavProfileScale()).AxisDepth();
    const QList<double> Usual = SideBySideDenominators();
    for (const double Denominator : Usual) {
        // Range × 1000 / Denominator is the drawn length in mm. E.g. 37 m, at most 200 mm, at
        // least 100: 1:100 gives 370 mm and 1:200 gives 185 mm, so 200 is taken. When none fits,
        // the last and coarsest one is returned.
        if (Denominator >= AAtLeast && Range * 1000 / Denominator <= AMaxRangeMm)
            return Denominator;
    }
    return Usual.last();
}

// ---------------------------------------------------------------------------------------
// Painting

namespace {

class TSideBySideJob
{
public:
    TSideBySideJob(QPainter &APainter, const TZavSideBySideLayout &ALayout, const TZavSignatureTable &ATable)
        : P(APainter)
        , L(ALayout)
        , Table(ATable)
        , M(ALayout.Mm(1))
    {
        const auto Font = [&](double APoints, bool ABold) {
            return ZavDrawingFont(P, ALayout.Scale().UnitsPerMm, APoints, ABold);
        };
        Title = Font(9, true);
        Text = Font(6.5, false);
        Name = Font(7, true);
        Small = Font(5.5, false);
        Mark = Font(8, true);
    }

    void Run()
    {
        // Pen, font and hints set during the run are undone by restore. The joining lines come
        // last, after every column is painted.
        P.save();
        P.setRenderHint(QPainter::Antialiasing, true);
        P.setPen(Qt::black);
        Header();
        Scale();
        for (int C = 0; C < L.ColumnCount(); ++C) {
            ColumnName(C);
            Column(C);
        }
        Correlations();
        P.restore();
    }

private:
    QString Metres(double AValue) const { return FixedNumber(AValue, 2) + QStringLiteral(" m"); }

    // The height system the scale reads: the boreholes' own when they all share one.
    QString HeightSystem() const
    {
        QString System;
        for (int C = 0; C < L.ColumnCount(); ++C) {
            const TZAV_Profil *B = L.Borehole(C).Borehole;
            const QString Own = B ? B->Zsys() : QString();
            // A column without borehole, an empty system, or one that differs from the first
            // column's gives "NN". E.g. the same system in every column is shown; two different
            // ones give "NN".
            if (Own.isEmpty() || (C > 0 && Own != System))
                return QStringLiteral("NN");
            System = Own;
        }
        return System.isEmpty() ? QStringLiteral("NN") : System;
    }

    void Header()
    {
        const QRectF R = L.TitleRect();
        const QFontMetricsF TitleMetrics(Title, P.device());
        double Y = R.top() + TitleMetrics.ascent();
        P.setFont(Title);
        P.drawText(QPointF(R.left(), Y), QStringLiteral("Profile nebeneinander"));
        // The next baseline: the title's descent, the text font's ascent and 0.8 mm below the
        // title's.
        Y += TitleMetrics.descent() + QFontMetricsF(Text, P.device()).ascent() + 0.8 * M;
        const double Denominator = L.Scale().Denominator;
        const QString Line = QStringLiteral("%1   Maßstab 1:%2")
                                 .arg(L.AlignedOnHeight() ? QStringLiteral("ausgerichtet auf NN-Höhe")
                                                          : QStringLiteral("ausgerichtet auf Tiefe"),
                                      FixedNumber(Denominator, Denominator == std::round(Denominator) ? 0 : 1));
        P.setFont(Text);
        P.drawText(QPointF(R.left(), Y), Line);
    }

    void Scale()
    {
        const double X = L.ScaleLine();
        const double Step = L.TickStep();
        // Enough decimals for the step: 0.5 gives 1, 0.05 gives 2, any step of 1 or more gives 0.
        const int Decimals = Step >= 1 ? 0 : int(std::ceil(-std::log10(Step) - 1e-9));
        const QFontMetricsF Metrics(Text, P.device());
        // The axis line and the ticks, each 1.5 mm to the left of it, go out in one drawLines
        // call.
        QList<QLineF> Lines{QLineF(X, L.AxisToY(0), X, L.AxisToY(L.AxisDepth()))};
        const QList<double> Levels = L.TickLevels();
        for (const double Level : Levels) {
            const double Y = L.LevelToY(Level);
            Lines.append(QLineF(X - 1.5 * M, Y, X, Y));
        }
        P.setPen(QPen(Qt::black, 0.2 * M));
        P.drawLines(Lines);
        P.setFont(Text);
        // Lowers each label's baseline so that its text centres on the tick.
        const double Middle = (Metrics.ascent() - Metrics.descent()) / 2;
        for (const double Level : Levels) {
            // Never "-0" at a tick that is zero.
            const QString Label = FixedNumber(std::abs(Level) < Step * 1e-9 ? 0.0 : Level, Decimals);
            P.drawText(QPointF(L.ScaleLabelRight() - Metrics.horizontalAdvance(Label), L.LevelToY(Level) + Middle),
                       Label);
        }
        const QString Caption =
            L.AlignedOnHeight() ? QStringLiteral("m %1").arg(HeightSystem()) : QStringLiteral("Tiefe [m]");
        const QFontMetricsF SmallMetrics(Small, P.device());
        P.setFont(Small);
        // Set flush right against the scale line, 2.2 mm above the axis top.
        P.drawText(QPointF(L.ScaleLine() - SmallMetrics.horizontalAdvance(Caption),
                           L.AxisToY(0) - SmallMetrics.descent() - 2.2 * M),
                   Caption);
    }

    // The name over up to two lines, the second cut short where it must be, and the height.
    void ColumnName(int AColumn)
    {
        const QRectF R = L.NameRect(AColumn);
        const TZavDrawnBorehole &D = L.Borehole(AColumn);
        QString Whole = D.Borehole ? D.Borehole->Name() : QString();
        // Line breaks become blanks and simplified collapses runs of blanks, so the search below
        // sees single spaces only.
        Whole.replace(u'\n', u' ').replace(u'\r', u' ');
        Whole = Whole.simplified();
        const QFontMetricsF Metrics(Name, P.device());
        QStringList Lines;
        if (Metrics.horizontalAdvance(Whole) <= R.width()) {
            Lines.append(Whole);
        } else {
            // Break at the last blank that leaves a first line which fits.
            qsizetype Break = -1;
            // Ends when no further blank is found (indexOf gives −1) or the first line would be
            // too wide. Break stays −1 when the first word alone is too wide; the whole name is
            // then cut short on one line.
            for (qsizetype At = Whole.indexOf(u' '); At > 0; At = Whole.indexOf(u' ', At + 1)) {
                if (Metrics.horizontalAdvance(Whole.left(At)) > R.width())
                    break;
                Break = At;
            }
            if (Break > 0) {
                Lines.append(Whole.left(Break));
                Lines.append(Metrics.elidedText(Whole.mid(Break + 1), Qt::ElideRight, R.width()));
            } else {
                Lines.append(Metrics.elidedText(Whole, Qt::ElideRight, R.width()));
            }
        }
        P.setPen(Qt::black);
        P.setFont(Name);
        double Y = R.top() + Metrics.ascent();
        for (const QString &Line : std::as_const(Lines)) {
            P.drawText(QPointF(R.left(), Y), Line);
            // One font height per line, so Y ends one line below the last name line.
            Y += Metrics.height();
        }
        const QFontMetricsF SmallMetrics(Small, P.device());
        // Turns that position from a name baseline into a baseline for the small font, 0.3 mm
        // lower.
        Y += SmallMetrics.ascent() - Metrics.ascent() + 0.3 * M;
        const TZAV_Profil *B = D.Borehole;
        const QString System = B && !B->Zsys().isEmpty() ? B->Zsys() : QStringLiteral("NN");
        const QString Height = HasHeight(D) ? QStringLiteral("%1 m %2").arg(FixedNumber(*D.Height, 2), System)
                                            : QStringLiteral("Ansatzhöhe nicht angegeben");
        P.setFont(Small);
        P.drawText(QPointF(R.left(), Y), SmallMetrics.elidedText(Height, Qt::ElideRight, R.width()));
    }

    void Column(int AColumn)
    {
        const TZAV_Profil *B = L.Borehole(AColumn).Borehole;
        // Without a model borehole, no blocks or outline are painted; the name was already drawn.
        if (!B)
            return;
        const QRectF Whole = L.ColumnRect(AColumn);
        // The column's top left at depth 0, so that neighbouring blocks continue their signs.
        const QPointF Anchor(Whole.left(), L.DepthToY(AColumn, 0));
        QList<QRectF> Outlines;
        QList<int> Empty;
        for (int I = 0; I < L.LayerCount(AColumn); ++I) {
            if (L.LayerIsEmpty(AColumn, I)) {
                Empty.append(I);
                continue;
            }
            const QRectF R = L.LayerRect(AColumn, I);
            const TZavLayerFill Fill = Table.Fill(B->Layer(I)->Petro(), B->Layer(I)->Farbe());
            // The layer index as seed keeps each block's sprinkles the same on every repaint.
            PaintProfileBlock(P, Fill, R, Anchor, M, quint32(I));
            // Fills without a translation are marked with "?", but only in blocks taller than 3
            // mm.
            if (!Fill.Translated && R.height() > 3 * M) {
                P.setPen(Qt::black);
                P.setFont(Mark);
                P.drawText(R, Qt::AlignCenter, QStringLiteral("?"));
            }
            Outlines.append(R);
        }
        // Outlines follow every fill in one call, so no later block covers an edge; antialiasing
        // is off for them only.
        P.setRenderHint(QPainter::Antialiasing, false);
        P.setBrush(Qt::NoBrush);
        P.setPen(QPen(Qt::black, 0.25 * M));
        P.drawRects(Outlines.constData(), int(Outlines.size()));
        P.setRenderHint(QPainter::Antialiasing, true);
        StratLabels(AColumn);
        // Over the blocks' edges, which they share.
        for (const int I : std::as_const(Empty)) {
            const double Y = L.DepthToY(AColumn, L.LayerBase(AColumn, I));
            P.setPen(QPen(QColor(200, 0, 0), 0.5 * M));
            P.drawLine(QPointF(Whole.left() - 1.5 * M, Y), QPointF(Whole.right() + 1.5 * M, Y));
            P.setFont(Mark);
            P.drawText(QPointF(Whole.left() - 3.5 * M, Y + 1.2 * M), QStringLiteral("!"));
        }
    }

    // The first stratigraphy code inside each block that has room for it: what the lines
    // between the columns join.
    void StratLabels(int AColumn)
    {
        const QFontMetricsF Metrics(Small, P.device());
        P.setFont(Small);
        for (int I = 0; I < L.LayerCount(AColumn); ++I) {
            const QString &Code = L.LayerStrat(AColumn, I);
            const QRectF R = L.LayerRect(AColumn, I);
            // Skipped when there is no code, when the layer is empty, or when the block is lower
            // than one text line plus 0.4 mm.
            if (Code.isEmpty() || R.isNull() || R.height() < Metrics.height() + 0.4 * M)
                continue;
            const QString Shown = Metrics.elidedText(Code, Qt::ElideRight, R.width() - 1 * M);
            const double Width = Metrics.horizontalAdvance(Shown);
            // Top right corner of the block, on a nearly opaque white patch so that the code stays
            // readable over the sign.
            const QRectF Box(R.right() - Width - 0.8 * M, R.top() + 0.2 * M, Width + 0.6 * M, Metrics.height());
            P.fillRect(Box, QColor(255, 255, 255, 220));
            P.setPen(Qt::black);
            P.drawText(QPointF(Box.left() + 0.3 * M, Box.top() + Metrics.ascent()), Shown);
        }
    }

    void Correlations()
    {
        QList<QLineF> Lines;
        for (const TZavSideBySideLayout::TCorrelation &C : L.Correlations())
            Lines << C.Top << C.Base;
        // Drawn after every column, over whatever lies in the gaps.
        P.setPen(QPen(QColor(30, 90, 170), 0.18 * M));
        P.drawLines(Lines);
    }

    QPainter &P;
    const TZavSideBySideLayout &L;
    const TZavSignatureTable &Table;
    const double M;
    QFont Title, Text, Name, Small, Mark;
};

// ---------------------------------------------------------------------------------------
// Files

// A white margin around the picture.
constexpr double MarginMm = 5;

TZavSideBySideLayout LayoutAt(const QList<TZavDrawnBorehole> &ABoreholes, double ADenominator, double ADpi)
{
    // The 5 mm margin in device units puts the origin at (Margin, Margin).
    const double Margin = MarginMm * ADpi / 25.4;
    return TZavSideBySideLayout(ABoreholes, TZavProfileScale{ADenominator, ADpi / 25.4}, QPointF(Margin, Margin));
}

QSizeF PictureSize(const TZavSideBySideLayout &ALayout)
{
    const QRectF Bounds = ALayout.Bounds();
    // Adding left and top repeats the margin at the right and bottom, e.g. bounds from 5 to 205
    // give a width of 210.
    return QSizeF(Bounds.right() + Bounds.left(), Bounds.bottom() + Bounds.top());
}

void WritePdf(const QList<TZavDrawnBorehole> &ABoreholes, const TZavSignatureTable &ATable, double ADenominator,
              QIODevice &AOut)
{
    // One page as large as the picture: the columns stay side by side at the true scale.
    const TZavSideBySideLayout InMm = LayoutAt(ABoreholes, ADenominator, 25.4);
    const QSizeF PageMm = PictureSize(InMm);
    // Beyond what PDF readers open (200 inches).
    if (PageMm.width() > 5080 || PageMm.height() > 5080)
        throw EZavError(QStringLiteral("Bei 1:%1 wird die Zeichnung größer als eine PDF-Seite sein kann; "
                                       "ein kleinerer Maßstab hilft.")
                            .arg(FixedNumber(ADenominator, 0)));
    QPdfWriter Writer(&AOut);
    Writer.setCreator(QStringLiteral("Zavrex"));
    Writer.setTitle(QStringLiteral("Profile nebeneinander"));
    // The picture is painted at 300 dpi; the layout is rebuilt at Writer.resolution() so that its
    // units match the device.
    Writer.setResolution(300);
    // ExactMatch keeps the size as given instead of matching it to a standard page size.
    Writer.setPageLayout(QPageLayout(QPageSize(PageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                     QPageLayout::Portrait,
                                     QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter P;
    if (!P.begin(&Writer))
        throw EZavError(QStringLiteral("Die PDF-Datei kann nicht angelegt werden."));
    PaintSideBySide(P, LayoutAt(ABoreholes, ADenominator, Writer.resolution()), ATable);
    if (!P.end())
        throw EZavError(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
}

void WriteSvg(const QList<TZavDrawnBorehole> &ABoreholes, const TZavSignatureTable &ATable, double ADenominator,
              QIODevice &AOut)
{
    constexpr int Dpi = 96;
    const TZavSideBySideLayout Layout = LayoutAt(ABoreholes, ADenominator, Dpi);
    const QSizeF Size = PictureSize(Layout);
    QSvgGenerator Generator;
    Generator.setOutputDevice(&AOut);
    Generator.setResolution(Dpi);
    // The pixel size is rounded up to whole numbers; the view box keeps the exact size.
    Generator.setSize(QSize(int(std::ceil(Size.width())), int(std::ceil(Size.height()))));
    Generator.setViewBox(QRectF(QPointF(0, 0), Size));
    Generator.setTitle(QStringLiteral("Profile nebeneinander"));
    QPainter P;
    if (!P.begin(&Generator))
        throw EZavError(QStringLiteral("Die SVG-Datei kann nicht angelegt werden."));
    // A white ground for the picture's area before anything is painted.
    P.fillRect(QRectF(QPointF(0, 0), Size), Qt::white);
    PaintSideBySide(P, Layout, ATable);
    if (!P.end())
        throw EZavError(QStringLiteral("Die SVG-Datei kann nicht geschrieben werden."));
}

void WritePng(const QList<TZavDrawnBorehole> &ABoreholes, const TZavSignatureTable &ATable, double ADenominator,
              QIODevice &AOut)
{
    // 150 dpi, less where the picture would outgrow what an image may hold.
    constexpr double MaxSide = 30000, MaxPixels = 60e6;
    double Dpi = 150;
    const QSizeF At150 = PictureSize(LayoutAt(ABoreholes, ADenominator, Dpi));
    // The smallest factor wins. E.g. 40000 × 10000 at 150 dpi: the side limit gives 0.75 and the
    // pixel limit gives sqrt(60e6 / 4e8) ≈ 0.387, so about 58 dpi is used. A picture that is small
    // enough keeps 1.0.
    const double Shrink = std::min({1.0, MaxSide / At150.width(), MaxSide / At150.height(),
                                    std::sqrt(MaxPixels / (At150.width() * At150.height()))});
    Dpi *= Shrink;
    // Rebuilt at the lowered resolution; the scale on paper stays the same, only the pixels get
    // fewer.
    const TZavSideBySideLayout Layout = LayoutAt(ABoreholes, ADenominator, Dpi);
    const QSizeF Size = PictureSize(Layout);
    QImage Image = NewDrawingImage(Size, Dpi);
    {
        // The painter's scope ends before saving, so painting is finished when the image is
        // written.
        QPainter P(&Image);
        PaintSideBySide(P, Layout, ATable);
    }
    if (!Image.save(&AOut, "PNG"))
        throw EZavError(QStringLiteral("Das Bild kann nicht geschrieben werden."));
}

} // namespace

void PaintSideBySide(QPainter &APainter, const TZavSideBySideLayout &ALayout, const TZavSignatureTable &ATable)
{
    TSideBySideJob(APainter, ALayout, ATable).Run();
}

void WriteSideBySideFile(const QList<TZavDrawnBorehole> &ABoreholes, const TZavSignatureTable &ATable,
                         double AScaleDenominator, const QString &APath, std::optional<TZavProfileFormat> AFormat)
{
    // The format comes from DrawingFormat, given the path, the optional format and the
    // denominator; each case writes to the device that WriteDrawingFile passes in.
    const TZavProfileFormat Format = DrawingFormat(APath, AFormat, AScaleDenominator);
    WriteDrawingFile(APath, [&](QIODevice &AOut) {
        switch (Format) {
        case TZavProfileFormat::Pdf:
            WritePdf(ABoreholes, ATable, AScaleDenominator, AOut);
            break;
        case TZavProfileFormat::Svg:
            WriteSvg(ABoreholes, ATable, AScaleDenominator, AOut);
            break;
        case TZavProfileFormat::Png:
            WritePng(ABoreholes, ATable, AScaleDenominator, AOut);
            break;
        }
    });
}
