#pragma once

#include "ZavProfileLayout.h"
#include "ZavSignatures.h"

#include <QByteArray>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class QIODevice;
class QPagedPaintDevice;
class QPainter;

// The drawn column on paper and in files.

enum class TZavProfileFormat { Pdf, Svg, Png };

// The format a path asks for by its suffix (.pdf, .svg, .png, any case); none for another.
std::optional<TZavProfileFormat> ProfileFormatOfPath(const QString &APath);

// The pages that hold the whole borehole at AScale when each gives the drawing AArea
// (device units of the page).
int ProfilePageCount(const TZavDrawnBorehole &ABorehole, const TZavProfileScale &AScale, const QRectF &AArea);

// Paints the borehole over as many pages of ADevice as it takes, each in AArea, with
// APainter active on ADevice. AStart: the page number of the first (0-based), which starts
// a new page unless it is 0; AAfterPage is called with each page's number once its profile
// is painted (for a footer). Raises EZavError when a page cannot be begun.
void PaintProfilePages(QPainter &APainter, QPagedPaintDevice &ADevice, const TZavDrawnBorehole &ABorehole,
                       const TZavSignatureTable &ATable, const TZavProfileScale &AScale, const QRectF &AArea,
                       int AStart, const std::function<void(int)> &AAfterPage = {});

// Writes the drawn column of ABorehole at 1:AScaleDenominator to APath: PDF (A4 pages,
// continued as on the layer record sheet, "Seite n von m"), SVG or PNG (one tall
// picture), as its suffix says. Text stays text in PDF and SVG. All or nothing through the
// project's safe file writer: a failure leaves no new file and an earlier one as it was.
// Raises EZavError naming the file and the reason. Needs a QGuiApplication.
// AFormat, where given, is written whatever the suffix.
void WriteProfileFile(const TZavDrawnBorehole &ABorehole, const TZavSignatureTable &ATable,
                      double AScaleDenominator, const QString &APath,
                      std::optional<TZavProfileFormat> AFormat = std::nullopt);

// Writes AData whole to ADevice; false when it could not, with the device's error set. A
// write cut short without an error (a file size limit, a disk filling up) is taken up again
// for the rest, so that the device names the reason: Qt's writers (QPdfWriter, QImage) stop
// at a short write without a word, and the file would be put in place cut short.
bool WriteCompletely(QIODevice &ADevice, const QByteArray &AData);
