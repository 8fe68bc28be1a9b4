/*
 * Turns a drawn borehole into a PDF, SVG or PNG file. WriteProfileFile checks format and scale
 * with DrawingFormat, then WriteDrawingFile runs the matching writer into a QBuffer and only
 * afterwards copies the bytes into a TZavSafeFile, committed once all have been written. PDF is
 * paged: ProfilePageRanges splits the depth range into pieces fitting the printable height, and
 * PaintProfilePages paints them one per page, calling back after each so the footer can be added.
 * SVG and PNG are one picture of the whole borehole laid out by PictureLayout inside a margin, at
 * a resolution lowered when the picture would be too tall.
 */
#include "ZavProfileFile.h"

#include "ZavDrawingFile.h"
#include "ZavError.h"
#include "ZavProfilePainter.h"
#include "ZavSafeFile.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>

#include <cmath>

namespace {

// Pictures are drawn at this resolution; a very deep borehole at less, so the picture
// stays within what an image may hold.
constexpr double PictureDpi = 150;
// Pixel height limit: PictureLayout lowers the resolution when a layout is taller than this.
constexpr double MaxPictureHeight = 30000;

TZavProfileScale ScaleAt(double ADenominator, double ADpi)
{
    // The second field is pixels per millimetre: 150 dpi gives about 5.9.
    return TZavProfileScale{ADenominator, ADpi / 25.4};
}

// A white margin around a picture, so that its title does not touch the edge.
constexpr double PictureMarginMm = 5;

// The whole borehole at ADpi as one picture's layout, inside the margin.
TZavProfileLayout PictureLayout(const TZavDrawnBorehole &ABorehole, double ADenominator, double &ADpi)
{
    const auto [From, To] = TZavProfileLayout::FullRange(ABorehole);
    const auto Make = [&] {
        // The margin is converted from millimetres to pixels: 5 mm at 150 dpi is about 29.5
        // pixels.
        const double Margin = PictureMarginMm * ADpi / 25.4;
        return TZavProfileLayout(ABorehole, ScaleAt(ADenominator, ADpi), From, To, QPointF(Margin, Margin));
    };
    TZavProfileLayout Layout = Make();
    const double Height = Layout.Bounds().height();
    // A layout 60000 pixels tall at 150 dpi gives 150 * 30000 / 60000 = 75 dpi, and the layout and
    // margin are rebuilt at that. ADpi is written back so the caller sizes its image or generator
    // at the same resolution.
    if (Height > MaxPictureHeight) {
        ADpi = ADpi * MaxPictureHeight / Height;
        Layout = Make();
    }
    return Layout;
}

// The picture's size: the drawing and its margin on every side.
QSizeF PictureSize(const TZavProfileLayout &ALayout)
{
    const QRectF Bounds = ALayout.Bounds();
    // Bounds start at the margin, so adding left to right and top to bottom repeats the margin on
    // the far side: a drawing from 29.5 to 529.5 gives a width of 559.
    return QSizeF(Bounds.right() + Bounds.left(), Bounds.bottom() + Bounds.top());
}

void WritePdf(const TZavDrawnBorehole &ABorehole, const TZavSignatureTable &ATable, double ADenominator,
              QIODevice &AOut)
{
    QPdfWriter Writer(&AOut);
    Writer.setCreator(QStringLiteral("Zavrex"));
    Writer.setTitle(QStringLiteral("Bohrprofil %1").arg(ABorehole.Borehole ? ABorehole.Borehole->Name() : QString()));
    Writer.setResolution(300);
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 12, 12, 12),
                                     QPageLayout::Millimeter));
    const QRect Paint = Writer.pageLayout().paintRectPixels(Writer.resolution());
    const double Mm = Writer.resolution() / 25.4;
    // The bottom 8 mm of each page is kept free of the drawing for the footer, which is drawn in
    // the lowest 6 mm.
    const QRectF Area(0, 0, Paint.width(), Paint.height() - 8 * Mm);
    // The scale is in PDF pixels: 300 / 25.4, about 11.8 per millimetre.
    const TZavProfileScale Scale = ScaleAt(ADenominator, Writer.resolution());
    // The count is taken before painting so every footer can show "of N".
    const int Count = ProfilePageCount(ABorehole, Scale, Area);
    QPainter P;
    if (!P.begin(&Writer))
        throw EZavError(QStringLiteral("Die PDF-Datei kann nicht angelegt werden."));
    QFont Footer(QStringLiteral("DejaVu Sans"));
    Footer.setPointSizeF(7);
    // Starting at 0 means no new page before the first; the callback gets the zero-based index,
    // shown as APage + 1.
    PaintProfilePages(P, Writer, ABorehole, ATable, Scale, Area, 0, [&](int APage) {
        P.setFont(Footer);
        P.setPen(Qt::black);
        P.drawText(QRectF(0, Paint.height() - 6 * Mm, Paint.width(), 6 * Mm), Qt::AlignRight | Qt::AlignBottom,
                   QStringLiteral("Seite %1 von %2").arg(APage + 1).arg(Count));
    });
    if (!P.end())
        throw EZavError(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
}

void WriteSvg(const TZavDrawnBorehole &ABorehole, const TZavSignatureTable &ATable, double ADenominator,
              QIODevice &AOut)
{
    // 96 dpi may be lowered by PictureLayout; the generator takes it rounded to whole dots.
    double Dpi = 96;
    const TZavProfileLayout Layout = PictureLayout(ABorehole, ADenominator, Dpi);
    const QSizeF Size = PictureSize(Layout);
    QSvgGenerator Generator;
    Generator.setOutputDevice(&AOut);
    Generator.setResolution(int(std::round(Dpi)));
    Generator.setSize(QSize(int(std::ceil(Size.width())), int(std::ceil(Size.height()))));
    // The view box equals the size, so layout coordinates map one to one onto the SVG.
    Generator.setViewBox(QRectF(QPointF(0, 0), Size));
    Generator.setTitle(QStringLiteral("Bohrprofil %1").arg(ABorehole.Borehole ? ABorehole.Borehole->Name() : QString()));
    QPainter P;
    if (!P.begin(&Generator))
        throw EZavError(QStringLiteral("Die SVG-Datei kann nicht angelegt werden."));
    // White ground for the whole picture, margin included, as the PNG has through NewDrawingImage.
    P.fillRect(QRectF(QPointF(0, 0), Size), Qt::white);
    TZavProfilePainter(ATable).Paint(P, Layout);
    if (!P.end())
        throw EZavError(QStringLiteral("Die SVG-Datei kann nicht geschrieben werden."));
}

void WritePng(const TZavDrawnBorehole &ABorehole, const TZavSignatureTable &ATable, double ADenominator,
              QIODevice &AOut)
{
    double Dpi = PictureDpi;
    const TZavProfileLayout Layout = PictureLayout(ABorehole, ADenominator, Dpi);
    const QSizeF Size = PictureSize(Layout);
    QImage Image = NewDrawingImage(Size, Dpi);
    {
        // The painter lives in its own scope so it has finished before the image is saved.
        QPainter P(&Image);
        TZavProfilePainter(ATable).Paint(P, Layout);
    }
    if (!Image.save(&AOut, "PNG"))
        throw EZavError(QStringLiteral("Das Bild kann nicht geschrieben werden."));
}

} // namespace

std::optional<TZavProfileFormat> ProfileFormatOfPath(const QString &APath)
{
    // Compared in lower case: "Profil.PDF" gives Pdf; a path without an ending gives no format.
    const QString Suffix = QFileInfo(APath).suffix().toLower();
    if (Suffix == u"pdf")
        return TZavProfileFormat::Pdf;
    if (Suffix == u"svg")
        return TZavProfileFormat::Svg;
    if (Suffix == u"png")
        return TZavProfileFormat::Png;
    return std::nullopt;
}

int ProfilePageCount(const TZavDrawnBorehole &ABorehole, const TZavProfileScale &AScale, const QRectF &AArea)
{
    return int(ProfilePageRanges(ABorehole, AScale, AArea.height()).size());
}

void PaintProfilePages(QPainter &APainter, QPagedPaintDevice &ADevice, const TZavDrawnBorehole &ABorehole,
                       const TZavSignatureTable &ATable, const TZavProfileScale &AScale, const QRectF &AArea,
                       int AStart, const std::function<void(int)> &AAfterPage)
{
    const TZavProfilePainter Painter(ATable);
    int Page = AStart;
    for (const auto &[From, To] : ProfilePageRanges(ABorehole, AScale, AArea.height())) {
        // A new page comes only when Page > 0, so an AStart above 0 begins with a new page,
        // continuing a document whose earlier pages are already painted.
        if (Page > 0 && !ADevice.newPage())
            throw EZavError(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
        Painter.Paint(APainter, TZavProfileLayout(ABorehole, AScale, From, To, AArea.topLeft()));
        if (AAfterPage)
            AAfterPage(Page);
        ++Page;
    }
}

bool WriteCompletely(QIODevice &ADevice, const QByteArray &AData)
{
    qint64 Done = 0;
    // write may accept only part, so the loop goes on from Done; a zero or negative result stops
    // with false.
    while (Done < AData.size()) {
        const qint64 Written = ADevice.write(AData.constData() + Done, AData.size() - Done);
        if (Written <= 0)
            return false;
        Done += Written;
    }
    return true;
}

TZavProfileFormat DrawingFormat(const QString &APath, std::optional<TZavProfileFormat> AFormat,
                                double AScaleDenominator)
{
    // An explicit format wins over the ending.
    const std::optional<TZavProfileFormat> Format = AFormat ? AFormat : ProfileFormatOfPath(APath);
    if (!Format)
        throw EZavError(QStringLiteral("Datei „%1“: das Format ergibt sich aus der Endung .pdf, .svg oder .png.")
                            .arg(APath));
    // The negated test also catches NaN, which fails every comparison; infinity is caught by
    // isfinite. So 0, -500 and NaN are rejected.
    if (!(AScaleDenominator > 0) || !std::isfinite(AScaleDenominator))
        throw EZavError(QStringLiteral("Der Maßstab 1:%1 ist nicht möglich.").arg(AScaleDenominator));
    return *Format;
}

void WriteDrawingFile(const QString &APath, const std::function<void(QIODevice &)> &AMake)
{
    // Made in memory first: the writers of Qt do not report a write cut short.
    QBuffer Made;
    Made.open(QIODevice::WriteOnly);
    try {
        // Only EZavError is reworded with the path; other exceptions pass through. Nothing has
        // touched APath yet when making fails.
        AMake(Made);
    } catch (const EZavError &E) {
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(APath, E.Message()));
    }
    TZavSafeFile F(APath);
    if (!F.Open())
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht erstellt werden: %2").arg(APath, F.ErrorString()));
    // Commit runs only after every byte was written; a short write skips it.
    if (!WriteCompletely(F.Device(), Made.data()) || !F.Commit())
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(APath, F.ErrorString()));
}

void WriteProfileFile(const TZavDrawnBorehole &ABorehole, const TZavSignatureTable &ATable,
                      double AScaleDenominator, const QString &APath, std::optional<TZavProfileFormat> AFormat)
{
    const TZavProfileFormat Format = DrawingFormat(APath, AFormat, AScaleDenominator);
    WriteDrawingFile(APath, [&](QIODevice &AOut) {
        switch (Format) {
        case TZavProfileFormat::Pdf:
            WritePdf(ABorehole, ATable, AScaleDenominator, AOut);
            break;
        case TZavProfileFormat::Svg:
            WriteSvg(ABorehole, ATable, AScaleDenominator, AOut);
            break;
        case TZavProfileFormat::Png:
            WritePng(ABorehole, ATable, AScaleDenominator, AOut);
            break;
        }
    });
}

QImage NewDrawingImage(const QSizeF &ASize, double ADpi)
{
    // Rounded up so a fractional size does not cut the edge: 559.2 gives 560 pixels.
    QImage Image(int(std::ceil(ASize.width())), int(std::ceil(ASize.height())), QImage::Format_RGB32);
    // A null image results when the pixels cannot be allocated.
    if (Image.isNull())
        throw EZavError(QStringLiteral("Das Bild ist zu groß für den Arbeitsspeicher."));
    // Fonts are sized for the image's own resolution.
    const int DotsPerMetre = int(std::round(ADpi / 0.0254));
    Image.setDotsPerMeterX(DotsPerMetre);
    Image.setDotsPerMeterY(DotsPerMetre);
    Image.fill(Qt::white);
    return Image;
}
