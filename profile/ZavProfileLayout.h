#pragma once

#include "ZavProfileRecord.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <utility>

// How the drawing is scaled: device units per millimetre of the drawing (paper: the
// resolution in dots per inch / 25.4; a window: its logical dots per millimetre times the
// zoom) and the scale 1:Denominator (100: one metre of depth is one centimetre).
struct TZavProfileScale
{
    double Denominator = 100;
    double UnitsPerMm = 300 / 25.4;
    double UnitsPerMetre() const { return UnitsPerMm * 1000 / Denominator; }
};

// What the painter may emphasise; -1 for nothing. Indexes into the borehole's lists.
struct TZavProfileMarks
{
    int SelectedLayer = -1;
    int MarkedWaterlevel = -1;
    int MarkedSample = -1;
};

// Where everything of one borehole's column lies: depth → y, each layer's block, the
// zones beside the column. Pure geometry, no fonts, so that a window can hit-test a click
// without painting. Several boreholes side by side are several layouts whose origins the
// caller shifts (by width, and by the difference of their heights for NN alignment).
class TZavProfileLayout
{
public:
    // The drawing of ABorehole from ADepthFrom to ADepthTo (metres below the start point)
    // at AScale, its top left corner (the header's) at AOrigin.
    TZavProfileLayout(const TZavDrawnBorehole &ABorehole, const TZavProfileScale &AScale, double ADepthFrom,
                      double ADepthTo, QPointF AOrigin = QPointF());
    // From 0 to the deepest of layer bases, final depth, water levels and samples; at
    // least one metre.
    static std::pair<double, double> FullRange(const TZavDrawnBorehole &ABorehole);

    const TZavDrawnBorehole &Borehole() const { return FBorehole; }
    const TZavProfileScale &Scale() const { return FScale; }
    double DepthFrom() const { return FFrom; }
    double DepthTo() const { return FTo; }
    // Device units of AMm millimetres of the drawing.
    double Mm(double AMm) const { return AMm * FScale.UnitsPerMm; }

    double DepthToY(double ADepth) const;
    double YToDepth(double AY) const;

    // The whole drawing: header, body and a margin below for the last labels.
    QRectF Bounds() const;
    static double HeaderHeightMm() { return 17; }
    static double BottomMarginMm() { return 6; }
    static double WidthMm() { return 178; }
    // The header above the depth range.
    QRectF HeaderRect() const;
    // The band of the depth range over the full width.
    QRectF BodyRect() const;
    // The column over the depth range.
    QRectF ColumnRect() const;

    // Zones beside the column, as left and right x.
    double HeightLabelRight() const { return X(11); }
    double DepthLabelRight() const { return X(18); }
    double ScaleLine() const { return X(20); }
    double WaterLeft() const { return X(21); }
    double WaterSymbolLeft() const { return X(52); }
    double BaseLabelLeft() const { return X(79); }
    double BaseLabelRight() const { return X(94); }
    double PetroLeft() const { return X(96); }
    double StratLeft() const { return X(138); }
    double SampleLeft() const { return X(156); }
    double Right() const { return X(WidthMm()); }

    // The tick step of the depth scale: 1, 2 or 5 × 10^n metres, at least 8 mm apart.
    double TickStep() const { return FTickStep; }

    int LayerCount() const { return int(FTops.size()); }
    // A layer's top (the base of the layer above, 0 for the first) and base, in metres.
    double LayerTop(int AIndex) const { return FTops[AIndex]; }
    double LayerBase(int AIndex) const { return FBases[AIndex]; }
    // Zero or negative thickness: drawn as a mark, never hidden.
    bool LayerIsEmpty(int AIndex) const { return !(FBases[AIndex] > FTops[AIndex]); }
    // The block of a layer cut to the depth range; empty (null) when it lies outside or
    // has no thickness.
    QRectF LayerRect(int AIndex) const;
    // The layer whose block holds APoint; a layer without thickness answers within a
    // millimetre of its line. -1 for none.
    int LayerAt(const QPointF &APoint) const;

private:
    double X(double AMm) const { return FOrigin.x() + Mm(AMm); }

    TZavDrawnBorehole FBorehole;
    TZavProfileScale FScale;
    double FFrom = 0;
    double FTo = 0;
    QPointF FOrigin;
    double FTickStep = 1;
    QList<double> FTops;
    QList<double> FBases;
};

// The depth ranges of the pages that hold the whole borehole at AScale, each page giving
// the drawing AHeight device units (header and margin included). Page breaks fall on
// whole tick steps; a layer cut by one continues on the next page.
QList<std::pair<double, double>> ProfilePageRanges(const TZavDrawnBorehole &ABorehole, const TZavProfileScale &AScale,
                                                   double AHeight);
