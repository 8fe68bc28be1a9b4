/*
 * Works out where one borehole's column lies on the page, with no painting. The constructor fixes
 * the tick step and chains each layer's top to the base above it. Every rectangle and hit test is
 * then built from DepthToY, which puts the first depth of the range just below the header.
 * ProfilePageRanges uses a layout over no depth only for its millimetre and tick values, then
 * splits the full depth range into pages whose breaks fall on ticks.
 */
#include "ZavProfileLayout.h"

#include <algorithm>
#include <cmath>

namespace {

// The smallest of 1, 2, 5 × 10^n metres that is at least AMinimum metres.
double TidyStep(double AMinimum)
{
    if (!(AMinimum > 0) || !std::isfinite(AMinimum))
        return 1;
    // Example: AMinimum 0.8 gives Power 0.1; 0.1, 0.2 and 0.5 are too small, so 1.0 is returned.
    const double Power = std::pow(10.0, std::floor(std::log10(AMinimum)));
    for (const double Factor : {1.0, 2.0, 5.0, 10.0}) {
        // The tolerance keeps a minimum that equals a tidy step, such as 2, from being pushed to
        // the next step by rounding.
        if (Factor * Power >= AMinimum * (1 - 1e-9))
            return Factor * Power;
    }
    return 10 * Power;
}

double Finite(double AValue, double AOtherwise)
{
    return std::isfinite(AValue) ? AValue : AOtherwise;
}

} // namespace

TZavProfileLayout::TZavProfileLayout(const TZavDrawnBorehole &ABorehole, const TZavProfileScale &AScale,
                                     double ADepthFrom, double ADepthTo, QPointF AOrigin)
    : FBorehole(ABorehole)
    , FScale(AScale)
    , FFrom(ADepthFrom)
    , FTo(std::max(ADepthFrom, ADepthTo))
    , FOrigin(AOrigin)
{
    // 8 mm of drawing expressed in metres of depth: at 1:100 one metre is 10 mm, so 0.8 m, giving
    // a 1 m step.
    FTickStep = TidyStep(8 / (FScale.UnitsPerMetre() / FScale.UnitsPerMm));
    if (const TZAV_Profil *B = FBorehole.Borehole) {
        double Top = 0;
        for (int I = 0; I < B->Count(); ++I) {
            // A base that is no number draws as a layer without thickness at its top.
            const double Base = Finite(FBorehole.LayerDepthTo(I), Top);
            // Tops follow list order, not depth: a base above the previous one gives a block of
            // negative thickness, which LayerIsEmpty reports.
            FTops.append(Top);
            FBases.append(Base);
            Top = Base;
        }
    }
}

std::pair<double, double> TZavProfileLayout::FullRange(const TZavDrawnBorehole &ABorehole)
{
    // Starting at 1 gives the one-metre minimum; non-finite depths are skipped by Take.
    double Deepest = 1;
    const auto Take = [&](double ADepth) {
        if (std::isfinite(ADepth))
            Deepest = std::max(Deepest, ADepth);
    };
    if (ABorehole.FinalDepth)
        Take(*ABorehole.FinalDepth);
    if (const TZAV_Profil *B = ABorehole.Borehole) {
        for (int I = 0; I < B->Count(); ++I)
            Take(ABorehole.LayerDepthTo(I));
        for (int I = 0; I < B->Waterlevels()->Count(); ++I) {
            const TZAV_Groundwater *W = B->Waterlevel(I);
            for (const double D : {W->Depth(), W->GWF(), W->GWS(), W->GWV(), W->GWR()})
                Take(D);
        }
        for (int I = 0; I < B->Samples()->Count(); ++I) {
            Take(B->Sample(I)->TopDepth());
            Take(B->Sample(I)->BottomDepth());
        }
    }
    return {0, Deepest};
}

double TZavProfileLayout::DepthToY(double ADepth) const
{
    return FOrigin.y() + Mm(HeaderHeightMm()) + (ADepth - FFrom) * FScale.UnitsPerMetre();
}

double TZavProfileLayout::YToDepth(double AY) const
{
    return FFrom + (AY - FOrigin.y() - Mm(HeaderHeightMm())) / FScale.UnitsPerMetre();
}

QRectF TZavProfileLayout::Bounds() const
{
    return QRectF(FOrigin, QPointF(Right(), DepthToY(FTo) + Mm(BottomMarginMm())));
}

QRectF TZavProfileLayout::HeaderRect() const
{
    return QRectF(FOrigin, QPointF(Right(), DepthToY(FFrom)));
}

QRectF TZavProfileLayout::BodyRect() const
{
    return QRectF(QPointF(FOrigin.x(), DepthToY(FFrom)), QPointF(Right(), DepthToY(FTo)));
}

QRectF TZavProfileLayout::ColumnRect() const
{
    return QRectF(QPointF(X(57), DepthToY(FFrom)), QPointF(X(77), DepthToY(FTo)));
}

QRectF TZavProfileLayout::LayerRect(int AIndex) const
{
    const double Top = std::max(FTops[AIndex], FFrom);
    const double Base = std::min(FBases[AIndex], FTo);
    // Also catches NaN bounds and layers wholly outside the range.
    if (!(Base > Top))
        return QRectF();
    const QRectF Column = ColumnRect();
    return QRectF(QPointF(Column.left(), DepthToY(Top)), QPointF(Column.right(), DepthToY(Base)));
}

int TZavProfileLayout::LayerAt(const QPointF &APoint) const
{
    const QRectF Column = ColumnRect();
    if (APoint.x() < Column.left() || APoint.x() > Column.right() || APoint.y() < Column.top()
        || APoint.y() > Column.bottom())
        return -1;
    // A mark of no thickness lies on the blocks around it: it wins near its line.
    for (int I = 0; I < LayerCount(); ++I) {
        // Empty layers are tried first, so a click within a millimetre of their line beats the
        // blocks on either side.
        if (LayerIsEmpty(I) && std::abs(APoint.y() - DepthToY(FBases[I])) <= Mm(1))
            return I;
    }
    const double Depth = YToDepth(APoint.y());
    // The first base at or below the click; the forward scan from there is enough while bases
    // ascend.
    const auto It = std::lower_bound(FBases.cbegin(), FBases.cend(), Depth);
    for (auto I = It; I != FBases.cend(); ++I) {
        const int Index = int(I - FBases.cbegin());
        if (!LayerIsEmpty(Index) && Depth >= FTops[Index] && Depth <= FBases[Index])
            return Index;
    }
    // Bases out of order: look at every block.
    for (int I = 0; I < LayerCount(); ++I) {
        if (!LayerIsEmpty(I) && Depth >= FTops[I] && Depth <= FBases[I])
            return I;
    }
    return -1;
}

QList<std::pair<double, double>> ProfilePageRanges(const TZavDrawnBorehole &ABorehole,
                                                   const TZavProfileScale &AScale, double AHeight)
{
    // Mm and TickStep do not depend on the depth range, so the range 0 to 0 is enough.
    const TZavProfileLayout Probe(ABorehole, AScale, 0, 0);
    const double Room = AHeight - Probe.Mm(TZavProfileLayout::HeaderHeightMm() + TZavProfileLayout::BottomMarginMm());
    const double Step = Probe.TickStep();
    // Whole tick steps per page: 250 mm of room at 1:100 is 25 m, with a 1 m step 25 m.
    double PerPage = std::floor(Room / AScale.UnitsPerMetre() / Step) * Step;
    if (!(PerPage > 0))
        PerPage = std::max(Step, Room / AScale.UnitsPerMetre());
    const double End = TZavProfileLayout::FullRange(ABorehole).second;
    QList<std::pair<double, double>> Pages;
    // Multiples, not sums: a break lies exactly on its tick.
    for (int Page = 0; Page * PerPage < End - 1e-9; ++Page)
        Pages.append({Page * PerPage, std::min((Page + 1) * PerPage, End)});
    if (Pages.isEmpty())
        Pages.append({0, End});
    return Pages;
}
