#pragma once

#include "ZavProfileFile.h"
#include "ZavProfileLayout.h"
#include "ZavProfileRecord.h"
#include "ZavSignatures.h"

#include <QLineF>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringView>

class QPainter;

// Several boreholes' columns side by side in one picture: a depth or NN height scale at the
// left, each column with its borehole's name above it, and thin lines joining layers of
// equal stratigraphy in neighbouring columns.

// The first code of a STRAT field, split as the stratigraphy parser splits it (at ",",
// "-", "!" and "?"; brackets stay in the code); empty when it holds none.
QString FirstStratCode(QStringView AStrat);

// Where everything of the picture lies; pure geometry, no fonts, so tests check it without
// painting. The columns are aligned on NN height when every borehole has one (a column
// starts as far below the highest start point as its own start point lies below that), on
// the depth below the start point otherwise. The vertical axis counts metres down from the
// top of the picture's range: the highest start point, or depth 0.
class TZavSideBySideLayout
{
public:
    TZavSideBySideLayout(const QList<TZavDrawnBorehole> &ABoreholes, const TZavProfileScale &AScale,
                         QPointF AOrigin = QPointF());

    // Millimetres of the drawing's parts.
    static double TitleHeightMm() { return 11; }
    static double HeaderHeightMm() { return 24; } // title and the names, down to the range's top
    static double BottomMarginMm() { return 6; }
    static double ScaleWidthMm() { return 20; }
    static double ColumnWidthMm() { return 20; }
    static double GapMm() { return 22; }

    bool AlignedOnHeight() const { return FOnHeight; }
    int ColumnCount() const { return int(FColumns.size()); }
    const TZavDrawnBorehole &Borehole(int AColumn) const { return FColumns[AColumn].Borehole; }
    const TZavProfileScale &Scale() const { return FScale; }
    double Mm(double AMm) const { return AMm * FScale.UnitsPerMm; }

    // Metres the column's start point lies below the top of the range: its height's
    // difference to the highest start point, 0 on depth.
    double Offset(int AColumn) const { return FColumns[AColumn].Offset; }
    // The deepest point of the range on the axis (at least one metre).
    double AxisDepth() const { return FAxisDepth; }
    // The highest start point (m NN) when aligned on height.
    double TopHeight() const { return FTopHeight; }

    double AxisToY(double AAxis) const;
    // The y of ADepth below the start point of AColumn.
    double DepthToY(int AColumn, double ADepth) const { return AxisToY(FColumns[AColumn].Offset + ADepth); }
    // What the scale reads at an axis point, and back: NN height or depth.
    double LevelOfAxis(double AAxis) const { return FOnHeight ? FTopHeight - AAxis : AAxis; }
    double LevelToY(double ALevel) const { return AxisToY(FOnHeight ? FTopHeight - ALevel : ALevel); }
    // The scale's ticks: levels at whole multiples of the tick step (1, 2 or 5 × 10^n
    // metres, at least 8 mm apart) within the range, from the top down.
    double TickStep() const { return FTickStep; }
    QList<double> TickLevels() const;

    // The whole drawing with a margin below for the last labels.
    QRectF Bounds() const;
    QRectF TitleRect() const;
    // Above each column: its name and its height.
    QRectF NameRect(int AColumn) const;
    double ScaleLine() const { return FOrigin.x() + Mm(ScaleWidthMm() - 2); }
    double ScaleLabelRight() const { return FOrigin.x() + Mm(ScaleWidthMm() - 4); }
    double ColumnLeft(int AColumn) const;
    // The column from its start point to its deepest layer base or final depth.
    QRectF ColumnRect(int AColumn) const;

    int LayerCount(int AColumn) const { return int(FColumns[AColumn].Tops.size()); }
    // A layer's top (the base of the layer above, 0 for the first) and base, in metres below
    // the column's start point; a base that is no number makes a layer without thickness.
    double LayerTop(int AColumn, int ALayer) const { return FColumns[AColumn].Tops[ALayer]; }
    double LayerBase(int AColumn, int ALayer) const { return FColumns[AColumn].Bases[ALayer]; }
    bool LayerIsEmpty(int AColumn, int ALayer) const { return !(LayerBase(AColumn, ALayer) > LayerTop(AColumn, ALayer)); }
    // The block of a layer; null for a layer without thickness (drawn as a mark).
    QRectF LayerRect(int AColumn, int ALayer) const;
    // The first code of the layer's STRAT.
    const QString &LayerStrat(int AColumn, int ALayer) const { return FColumns[AColumn].Strats[ALayer]; }

    // A layer of one column and a layer of the column to its right with the same first
    // stratigraphy code, and the lines joining their tops and their bases across the gap.
    struct TCorrelation
    {
        int LeftColumn = 0;
        int LeftLayer = 0;
        int RightLayer = 0;
        QString Code;
        QLineF Top;
        QLineF Base;
    };
    const QList<TCorrelation> &Correlations() const { return FCorrelations; }

private:
    struct TColumn
    {
        TZavDrawnBorehole Borehole;
        double Offset = 0;
        double Deepest = 0;
        QList<double> Tops;
        QList<double> Bases;
        QStringList Strats;
    };

    TZavProfileScale FScale;
    QPointF FOrigin;
    bool FOnHeight = false;
    double FTopHeight = 0;
    double FAxisDepth = 1;
    double FTickStep = 1;
    QList<TColumn> FColumns;
    QList<TCorrelation> FCorrelations;
};

// The usual scales 1:n of the picture, n ascending (100, 200, 250, 500, 1000, ...).
QList<double> SideBySideDenominators();
// The smallest usual n, at least AAtLeast, at which the range of ABoreholes side by side
// takes at most AMaxRangeMm millimetres of paper; the largest usual n when none does.
double SideBySideFittingDenominator(const QList<TZavDrawnBorehole> &ABoreholes, double AMaxRangeMm = 250,
                                    double AAtLeast = 0);

// Paints the picture as ALayout places it: the title with the alignment, the scale, the
// names, each layer's block filled with the sign and colour of its PETRO and FARBE and
// outlined, layers without thickness as red marks, and the correlation lines. Numbers
// follow QLocale(). Needs a QGuiApplication (fonts).
void PaintSideBySide(QPainter &APainter, const TZavSideBySideLayout &ALayout, const TZavSignatureTable &ATable);

// Writes the picture of ABoreholes at 1:AScaleDenominator to APath: PDF (one page as large
// as the picture), SVG or PNG, as its suffix says (AFormat, where given, whatever the
// suffix). Text stays text in PDF and SVG. All or nothing through the project's safe file
// writer; raises EZavError naming the file and the reason. Needs a QGuiApplication.
void WriteSideBySideFile(const QList<TZavDrawnBorehole> &ABoreholes, const TZavSignatureTable &ATable,
                         double AScaleDenominator, const QString &APath,
                         std::optional<TZavProfileFormat> AFormat = std::nullopt);
