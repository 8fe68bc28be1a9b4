#pragma once

#include "ZavProfileLayout.h"
#include "ZavSignatures.h"

class QFont;
class QPainter;
class QPointF;
class QRectF;

// The drawings' font, APoints on paper at AUnitsPerMm units of the drawing per millimetre,
// whatever the resolution of the device AP paints on.
QFont ZavDrawingFont(const QPainter &AP, double AUnitsPerMm, double APoints, bool ABold);

// Paints one borehole's column after DIN 4023 onto any QPainter, as a layout places it:
// the depth scale with NN heights, each layer's block filled with the sign of its main
// component and its colour, secondary components sprinkled in, sublayers as marks, base
// depths and descriptions beside it, water levels, samples and the final depth. Paints
// nothing else and keeps nothing: a window calls it from paintEvent with the layout it
// also uses for hit-testing (TZavProfileLayout::LayerAt). Texts come from
// ZAV_Dictionaries, numbers and dates follow QLocale(). Needs a QGuiApplication (fonts).
class TZavProfilePainter
{
public:
    explicit TZavProfilePainter(const TZavSignatureTable &ATable)
        : FTable(ATable)
    {
    }

    // Paints the layout's depth range; the painter's state is restored afterwards.
    void Paint(QPainter &APainter, const TZavProfileLayout &ALayout, const TZavProfileMarks &AMarks = {}) const;

private:
    const TZavSignatureTable &FTable;
};

// One block of a column: ARect filled with AFill's colour, sign and sprinkles, the patterns
// anchored at AAnchor (the column's top left at depth 0, so neighbouring blocks continue
// them), AUnitsPerMm device units per millimetre; ASeed varies the sprinkles per block.
// No outline. For drawings of their own, such as several boreholes side by side.
void PaintProfileBlock(QPainter &APainter, const TZavLayerFill &AFill, const QRectF &ARect, QPointF AAnchor,
                       double AUnitsPerMm, quint32 ASeed);
