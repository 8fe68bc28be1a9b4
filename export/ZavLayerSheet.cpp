#include "ZavLayerSheet.h"

#include "DMBorehole.h"
#include "ZAV_LayerFields.h"
#include "ZavDateTime.h"
#include "ZavError.h"
#include "ZavExportRows.h"
#include "ZavNumbers.h"
#include "ZavProfileFile.h"
#include "ZavProfileRecord.h"
#include "ZavReader.h"
#include "ZavSafeFile.h"

#include <QBuffer>
#include <QDate>
#include <QFont>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// ---------------------------------------------------------------------------------------
// Values as the sheet shows them

// Depths with two decimals, as the layer list shows them; empty for a missing value.
QString Depth(double AValue)
{
    return FixedNumber(AValue, 2);
}

QString Depth(const QVariant &AValue)
{
    return AValue.isNull() ? QString() : Depth(AValue.toDouble());
}

// Coordinates and heights in the general format; a text some other program stored stays
// as it is, and infinity shows as nothing.
QString General(const QVariant &AValue)
{
    if (AValue.isNull())
        return QString();
    if (AValue.typeId() == QMetaType::QString)
        return AValue.toString();
    const double V = AValue.toDouble();
    return std::isfinite(V) ? GeneralNumber(V) : QString();
}

// Dates as the window shows them; a number that is no date shows as a number.
QString DateText(const QVariant &AValue)
{
    if (AValue.isNull())
        return QString();
    if (AValue.typeId() == QMetaType::QString)
        return AValue.toString();
    const QDateTime D = ZavDaysToDateTime(AValue.toDouble());
    return D.isValid() ? DateTimeText(D) : General(AValue);
}

// "clear text (code)"; the code alone where no dictionary entry has it.
QString Coded(const QString &ADictionary, const QString &ACode)
{
    if (ACode.isEmpty())
        return QString();
    const QString Clear = DictionaryClearText(ADictionary, ACode);
    return Clear.isEmpty() ? ACode : QStringLiteral("%1 (%2)").arg(Clear, ACode);
}

// ---------------------------------------------------------------------------------------
// Layout: rows of cells, grouped into blocks that stay on one page

struct TCell
{
    double X = 0; // from the left content edge, device units
    double Width = 0;
    QString Text;
    const QFont *Font = nullptr;
    Qt::Alignment Align = Qt::AlignLeft;
};

struct TRow
{
    QList<TCell> Cells;
    double Height = 0;
    bool RuleAbove = false; // a thin line over the row
    bool Shaded = false;    // a table header
};

struct TBlock
{
    QList<TRow> Rows;
    const TRow *Header = nullptr; // the table header this block belongs under
    bool KeepWithNext = false;    // a heading: never the last thing on a page
    double Height() const
    {
        double H = 0;
        for (const TRow &R : Rows)
            H += R.Height;
        return H;
    }
};

// A row, or the part of one that a page holds, at its place on the page.
struct TPlaced
{
    TRow Row;
    double Y;
};

// Line breaks of every kind stored in a value, as the one break QTextLayout honours.
QString WithLineBreaks(QString AText)
{
    AText.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    for (const char16_t Break : {u'\r', u'\n', u'\v', u'\f', u'\u0085', u'\u2029'})
        AText.replace(QChar(Break), QChar::LineSeparator);
    return AText;
}

// A value as one line, for the page header.
QString OnOneLine(const QString &AText)
{
    QString Result = WithLineBreaks(AText);
    Result.replace(QChar::LineSeparator, u' ');
    return Result;
}

class TSheet
{
public:
    explicit TSheet(QPdfWriter &AWriter)
        : FWriter(AWriter)
    {
        const QString Family = QStringLiteral("DejaVu Sans");
        FBody = QFont(Family, 9);
        FSmall = QFont(Family, 7);
        FBold = QFont(Family, 9, QFont::Bold);
        FSmallBold = QFont(Family, 7, QFont::Bold);
        FHeading = QFont(Family, 11, QFont::Bold);
        FTitle = QFont(Family, 16, QFont::Bold);
        const QRect Paint = AWriter.pageLayout().paintRectPixels(AWriter.resolution());
        FWidth = Paint.width();
        FHeight = Paint.height();
        FPadding = Mm(0.8);
    }

    double Mm(double AMm) const { return AMm * FWriter.resolution() / 25.4; }
    double Width() const { return FWidth; }

    const QFont &Body() const { return FBody; }
    const QFont &Small() const { return FSmall; }
    const QFont &Bold() const { return FBold; }
    const QFont &SmallBold() const { return FSmallBold; }
    const QFont &Heading() const { return FHeading; }
    const QFont &Title() const { return FTitle; }

    // Height of AText laid out in AWidth with AFont.
    double TextHeight(const QString &AText, const QFont &AFont, double AWidth)
    {
        QTextLayout Layout(AText, AFont, &FWriter);
        return LayOut(Layout, AWidth);
    }

    // Width of AText on one line with AFont.
    double TextWidth(const QString &AText, const QFont &AFont) const
    {
        return QFontMetricsF(AFont, &FWriter).horizontalAdvance(AText);
    }
    double Padding() const { return FPadding; }

    TRow MakeRow(QList<TCell> ACells)
    {
        TRow Row;
        for (TCell &C : ACells)
            C.Text = WithLineBreaks(C.Text);
        Row.Cells = std::move(ACells);
        Row.Height = RowHeight(Row);
        return Row;
    }

    void Add(TBlock ABlock) { FBlocks.append(std::move(ABlock)); }

    // Places every block on pages; a block moves to the next page whole where it fits on
    // one, else it breaks between rows. A row taller than a page breaks between its lines.
    // A table header is repeated on every page its rows continue on.
    void Paginate()
    {
        FPages = {QList<TPlaced>()};
        double Y = FirstTop();
        bool Fresh = true; // nothing but a repeated table header on the page yet
        const TRow *HeaderOnPage = nullptr;
        const auto PlaceRow = [&](const TRow &ARow) {
            FPages.last().append(TPlaced{ARow, Y});
            Y += ARow.Height;
        };
        const auto PlaceHeader = [&](const TRow *AHeader) {
            if (AHeader && HeaderOnPage != AHeader) {
                PlaceRow(*AHeader);
                HeaderOnPage = AHeader;
            }
        };
        const auto NewPage = [&](const TRow *AHeader) {
            FPages.append(QList<TPlaced>());
            Y = PageTop();
            HeaderOnPage = nullptr;
            Fresh = true;
            PlaceHeader(AHeader);
        };
        const double PageRoom = Bottom() - PageTop();
        // What a block needs to start on a page: its first row, or the first line of a row
        // that no page holds.
        const auto StartHeight = [&](const TBlock &ABlock) {
            if (ABlock.Rows.isEmpty())
                return 0.0;
            const TRow &First = ABlock.Rows.first();
            const double Header = ABlock.Header ? ABlock.Header->Height : 0;
            return First.Height <= PageRoom - Header ? First.Height : FirstLinesHeight(First);
        };
        for (int B = 0; B < FBlocks.size(); ++B) {
            const TBlock &Block = FBlocks[B];
            const double HeaderHeight = Block.Header ? Block.Header->Height : 0;
            // What must stand on the same page after a heading: the whole next block where
            // heading and block fit on one page together, else the start of the block.
            double Follow = 0;
            if (Block.KeepWithNext && B + 1 < FBlocks.size()) {
                const TBlock &Next = FBlocks[B + 1];
                const double NextHeader = Next.Header ? Next.Header->Height : 0;
                const double Whole = NextHeader + Next.Height();
                Follow = Block.Height() + Whole <= PageRoom ? Whole : NextHeader + StartHeight(Next);
            }
            const double HeaderHere = Block.Header && HeaderOnPage != Block.Header ? HeaderHeight : 0;
            const bool FitsOnAPage = HeaderHeight + Block.Height() + Follow <= PageRoom;
            if (!Fresh) {
                // A block that fits on a page moves on whole where the rest of this page is
                // too short; a longer one starts here if its start fits.
                const double Needed = FitsOnAPage ? Block.Height() : StartHeight(Block);
                if (Y + HeaderHere + Needed + Follow > Bottom())
                    NewPage(nullptr);
            }
            PlaceHeader(Block.Header);
            for (const TRow &Row : Block.Rows) {
                TRow Rest = Row;
                for (;;) {
                    if (Y + Rest.Height <= Bottom()) {
                        PlaceRow(Rest);
                        Fresh = false;
                        break;
                    }
                    // Only a block longer than a page gets here: a row that fits on a page
                    // goes there whole, a taller one fills this page line by line.
                    if (!Fresh && Rest.Height <= PageRoom - HeaderHeight) {
                        NewPage(Block.Header);
                        continue;
                    }
                    std::optional<std::pair<TRow, TRow>> Parts = SplitRow(Rest, Bottom() - Y);
                    if (!Parts) {
                        if (!Fresh) {
                            NewPage(Block.Header);
                            continue;
                        }
                        // Not one line fits on an empty page: nothing better can be done.
                        PlaceRow(Rest);
                        Fresh = false;
                        break;
                    }
                    PlaceRow(Parts->first);
                    Fresh = false;
                    Rest = std::move(Parts->second);
                    // Rounding may have called a row too tall that all fitted after all.
                    if (std::all_of(Rest.Cells.cbegin(), Rest.Cells.cend(),
                                    [](const TCell &C) { return C.Text.isEmpty(); }))
                        break;
                    NewPage(Block.Header);
                }
            }
        }
    }

    int PageCount() const { return int(FPages.size()); }

    // The area of a page that follows the table pages: below the header line, above the
    // footer.
    QRectF ProfileArea() const { return QRectF(QPointF(0, PageTop()), QPointF(FWidth, Bottom())); }

    // Paints the table pages, then the drawn column of AProfile at AScale on pages of its
    // own, every page with header line and footer.
    void Paint(const QString &AHeaderLine, const QString &APrinted, const TZavDrawnBorehole &AProfile,
               const TZavProfileScale &AScale, const TZavSignatureTable &ASignatures)
    {
        QPainter P;
        if (!P.begin(&FWriter))
            throw EZavError(QStringLiteral("Die PDF-Datei kann nicht angelegt werden."));
        const int Count = PageCount() + ProfilePageCount(AProfile, AScale, ProfileArea());
        // One line however long the name: the page body starts below it.
        const QString HeaderLine =
            QFontMetricsF(FSmall, &FWriter).elidedText(OnOneLine(AHeaderLine), Qt::ElideRight, FWidth);
        const auto Frame = [&](int APage) {
            if (APage > 0)
                DrawText(P, HeaderLine, FSmall, 0, 0, FWidth, Qt::AlignLeft, QTextOption::NoWrap);
            // The footer: date of printing and page number.
            const double FooterY = FHeight - FooterHeight() + Mm(1.5);
            P.setPen(QPen(Qt::gray, Mm(0.2)));
            P.drawLine(QPointF(0, FooterY - Mm(1)), QPointF(FWidth, FooterY - Mm(1)));
            P.setPen(Qt::black);
            DrawText(P, APrinted, FSmall, 0, FooterY, FWidth / 2, Qt::AlignLeft);
            DrawText(P, QStringLiteral("Seite %1 von %2").arg(APage + 1).arg(Count), FSmall, FWidth / 2, FooterY,
                     FWidth / 2, Qt::AlignRight);
        };
        for (int I = 0; I < PageCount(); ++I) {
            if (I > 0 && !FWriter.newPage())
                throw EZavError(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
            for (const TPlaced &Placed : FPages[I])
                DrawRow(P, Placed.Row, Placed.Y);
            Frame(I);
        }
        PaintProfilePages(P, FWriter, AProfile, ASignatures, AScale, ProfileArea(), PageCount(), Frame);
        if (!P.end())
            throw EZavError(QStringLiteral("Die PDF-Datei kann nicht geschrieben werden."));
    }

private:
    double RowHeight(const TRow &ARow)
    {
        double H = 0;
        for (const TCell &C : ARow.Cells)
            H = std::max(H, TextHeight(C.Text, *C.Font, C.Width - 2 * FPadding));
        return H + 2 * FPadding;
    }

    // The height of a row's first line in every cell: the least of it a page can hold.
    double FirstLinesHeight(const TRow &ARow)
    {
        double H = 0;
        for (const TCell &C : ARow.Cells) {
            QTextLayout Layout(C.Text, *C.Font, &FWriter);
            LayOut(Layout, C.Width - 2 * FPadding);
            if (Layout.lineCount() > 0)
                H = std::max(H, Layout.lineAt(0).height() + Leading(*C.Font));
        }
        return H + 2 * FPadding;
    }

    // ARow cut where its lines fill ARoom: the lines that fit, and the rest of every cell.
    // Nothing where not one line fits.
    std::optional<std::pair<TRow, TRow>> SplitRow(const TRow &ARow, double ARoom)
    {
        TRow Head = ARow;
        TRow Tail = ARow;
        Tail.RuleAbove = false;
        bool Any = false;
        for (int I = 0; I < ARow.Cells.size(); ++I) {
            const TCell &C = ARow.Cells[I];
            QTextLayout Layout(C.Text, *C.Font, &FWriter);
            LayOut(Layout, C.Width - 2 * FPadding);
            const double Gap = Leading(*C.Font);
            qsizetype Cut = C.Text.size();
            for (int L = 0; L < Layout.lineCount(); ++L) {
                const QTextLine Line = Layout.lineAt(L);
                if (Line.y() + Line.height() + Gap > ARoom - 2 * FPadding) {
                    Cut = Line.textStart();
                    break;
                }
            }
            QString First = C.Text.left(Cut);
            // The break that ended the last line here would open an empty one.
            if (First.endsWith(QChar::LineSeparator))
                First.chop(1);
            Any = Any || Cut > 0;
            Head.Cells[I].Text = First;
            Tail.Cells[I].Text = C.Text.mid(Cut);
        }
        if (!Any)
            return std::nullopt;
        Head.Height = RowHeight(Head);
        Tail.Height = RowHeight(Tail);
        return std::make_pair(std::move(Head), std::move(Tail));
    }

    double Leading(const QFont &AFont) const { return QFontMetricsF(AFont, &FWriter).leading(); }

    // Wraps at word boundaries, inside a word only where it alone is wider than the line
    // (a long code without blanks). Yields the height.
    double LayOut(QTextLayout &ALayout, double AWidth, Qt::Alignment AAlign = Qt::AlignLeft,
                  QTextOption::WrapMode AWrap = QTextOption::WrapAtWordBoundaryOrAnywhere) const
    {
        QTextOption Option;
        Option.setWrapMode(AWrap);
        Option.setAlignment(AAlign);
        ALayout.setTextOption(Option);
        ALayout.beginLayout();
        double H = 0;
        const double Gap = Leading(ALayout.font());
        for (;;) {
            QTextLine Line = ALayout.createLine();
            if (!Line.isValid())
                break;
            Line.setLineWidth(std::max(1.0, AWidth));
            Line.setPosition(QPointF(0, H));
            H += Line.height() + Gap;
        }
        ALayout.endLayout();
        return H;
    }

    void DrawText(QPainter &P, const QString &AText, const QFont &AFont, double AX, double AY, double AWidth,
                  Qt::Alignment AAlign,
                  QTextOption::WrapMode AWrap = QTextOption::WrapAtWordBoundaryOrAnywhere) const
    {
        if (AText.isEmpty())
            return;
        QTextLayout Layout(AText, AFont, &FWriter);
        LayOut(Layout, AWidth, AAlign, AWrap);
        Layout.draw(&P, QPointF(AX, AY));
    }

    void DrawRow(QPainter &P, const TRow &ARow, double AY) const
    {
        if (ARow.Shaded)
            P.fillRect(QRectF(0, AY, FWidth, ARow.Height), QColor(230, 230, 230));
        if (ARow.RuleAbove) {
            P.setPen(QPen(Qt::darkGray, Mm(0.15)));
            P.drawLine(QPointF(0, AY), QPointF(FWidth, AY));
            P.setPen(Qt::black);
        }
        for (const TCell &C : ARow.Cells)
            DrawText(P, C.Text, *C.Font, C.X + FPadding, AY + FPadding, C.Width - 2 * FPadding, C.Align);
    }

    double FooterHeight() const { return Mm(8); }
    double PageTop() const { return Mm(7); }
    double FirstTop() const { return 0; }
    double Bottom() const { return FHeight - FooterHeight(); }

    QPdfWriter &FWriter;
    QFont FBody, FSmall, FBold, FSmallBold, FHeading, FTitle;
    double FWidth = 0;
    double FHeight = 0;
    double FPadding = 0;
    QList<TBlock> FBlocks;
    QList<QList<TPlaced>> FPages;
};

// ---------------------------------------------------------------------------------------
// What the sheet holds

struct TMaster
{
    QHash<QString, QVariant> Values; // upper-case column -> value
    QVariant Value(const char *AColumn) const { return Values.value(QString::fromLatin1(AColumn)); }
    QString Text(const char *AColumn) const
    {
        const QVariant V = Value(AColumn);
        return V.isNull() ? QString() : V.toString();
    }
};

TMaster ReadMaster(TDMBorehole &ADM, const TZavBoreholeKey &AKey)
{
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select * from ") + ADM.S3Tablename() + BoreholeWhere(AKey));
    if (!Reader.Next())
        throw EZavError(QStringLiteral("Die Bohrung mit der ID %1 ist nicht im Bohrungskatalog.").arg(AKey.LocID));
    TMaster Master;
    for (const char *Column : {"LOCID", "PRJ_ID", "ANAME", "SHORTNAME", "XCOORD", "YCOORD", "KSYS", "KFIND", "EPSG",
                               "ZCOORDB", "HSYS", "HFIND", "ZCOORDE", "BLAND", "TK25", "BZW", "VERTR", "BART", "BVER",
                               "ARFACH"}) {
        const int Index = Reader.IndexOf(QString::fromLatin1(Column));
        if (Index >= 0)
            Master.Values.insert(QString::fromLatin1(Column), Reader.Value(Index));
    }
    return Master;
}

void AddMasterData(TSheet &S, const TMaster &M)
{
    const double W = S.Width();
    TBlock Title;
    Title.Rows.append(S.MakeRow({{0, W, QStringLiteral("Schichtenverzeichnis"), &S.Title(), Qt::AlignLeft}}));
    Title.Rows.append(S.MakeRow({{0, W, M.Text("ANAME"), &S.Heading(), Qt::AlignLeft}}));
    S.Add(Title);

    QString Id = M.Text("LOCID");
    if (!M.Text("PRJ_ID").isEmpty())
        Id += QStringLiteral(" (Projekt %1)").arg(M.Text("PRJ_ID"));
    // The column's default 0 stands for no code.
    QString Epsg = M.Text("EPSG");
    if (Epsg == u"0")
        Epsg.clear();
    const auto Code = [&](const char *ADictionary, const char *AColumn) {
        return Coded(QString::fromLatin1(ADictionary), M.Text(AColumn));
    };
    // The details page's captions in its order, numbers in its general format, so the
    // sheet reads like the page; the short name, which the page does not show, beside the ID.
    const QList<std::pair<QString, QString>> Pairs = {
        {QStringLiteral("Name"), M.Text("ANAME")},
        {QStringLiteral("ID"), Id},
        {QStringLiteral("Kurzname"), M.Text("SHORTNAME")},
        {QStringLiteral("Bundesland"), Code("S3BLAND", "BLAND")},
        {QStringLiteral("TK 25"), Code("S3TK25", "TK25")},
        {QStringLiteral("X-Koordinate"), General(M.Value("XCOORD"))},
        {QStringLiteral("Y-Koordinate"), General(M.Value("YCOORD"))},
        {QStringLiteral("EPSG"), Epsg},
        {QStringLiteral("Koordinatensystem"), Code("S3KSYS", "KSYS")},
        {QStringLiteral("Bestimmungsart der Koordinaten"), Code("S3KFIND", "KFIND")},
        {QStringLiteral("Höhe Bohransatzpunkt [m]"), General(M.Value("ZCOORDB"))},
        {QStringLiteral("Endteufe [m] u. Ansatzpunkt"), General(M.Value("ZCOORDE"))},
        {QStringLiteral("Höhensystem"), Code("S3HSYS", "HSYS")},
        {QStringLiteral("Bestimmungsart der Höhe"), Code("S3HFIND", "HFIND")},
        {QStringLiteral("Fachbereich"), Code("S3FACH", "ARFACH")},
        {QStringLiteral("Art der Bohrung"), Code("S3BART", "BART")},
        {QStringLiteral("techn. Verfahren"), Code("S3ASBBV", "BVER")},
        {QStringLiteral("Zweck der Bohrung"), Code("S3BZW", "BZW")},
        {QStringLiteral("Vertraulichkeit"), Code("S3VERT", "VERTR")},
    };
    TBlock Master;
    // Every caption on one line, "Bestimmungsart der Koordinaten" the longest.
    double LabelWidth = 0;
    for (const auto &Pair : Pairs)
        LabelWidth = std::max(LabelWidth, S.TextWidth(Pair.first, S.Bold()));
    LabelWidth += 2 * S.Padding() + S.Mm(4);
    bool First = true;
    for (const auto &[Label, Value] : Pairs) {
        if (Value.isEmpty() && Label != u"Name")
            continue;
        TRow Row = S.MakeRow({{0, LabelWidth, Label, &S.Bold(), Qt::AlignLeft},
                              {LabelWidth, W - LabelWidth, Value, &S.Body(), Qt::AlignLeft}});
        Row.RuleAbove = First;
        First = false;
        Master.Rows.append(Row);
    }
    S.Add(Master);
}

void AddHeading(TSheet &S, const QString &AText)
{
    TBlock Heading;
    // A gap above the heading.
    Heading.Rows.append(S.MakeRow({{0, S.Width(), QString(), &S.Body(), Qt::AlignLeft}}));
    Heading.Rows.append(S.MakeRow({{0, S.Width(), AText, &S.Heading(), Qt::AlignLeft}}));
    Heading.KeepWithNext = true;
    S.Add(Heading);
}

void AddNote(TSheet &S, const QString &AText)
{
    TBlock Note;
    Note.Rows.append(S.MakeRow({{0, S.Width(), AText, &S.Body(), Qt::AlignLeft}}));
    S.Add(Note);
}

// Columns of the layer table.
struct TLayerColumns
{
    double From, To, Field, Code, Clear, End;
};

void AddLayers(TSheet &S, const QList<TZavLayerRecord> &ALayers, const TRow *&AHeader, TRow &AHeaderStore)
{
    AddHeading(S, QStringLiteral("Schichten"));
    if (ALayers.isEmpty()) {
        AddNote(S, QStringLiteral("Keine Schichten erfasst."));
        return;
    }
    const double W = S.Width();
    const TLayerColumns C{0, S.Mm(16), S.Mm(32), S.Mm(72), S.Mm(108), W};
    const auto Cells = [&](const QString &AFrom, const QString &ATo, const QString &AField, const QString &ACode,
                           const QString &AClear, const QFont *AFieldFont) -> QList<TCell> {
        return {{C.From, C.To - C.From, AFrom, &S.Body(), Qt::AlignRight},
                {C.To, C.Field - C.To, ATo, &S.Body(), Qt::AlignRight},
                {C.Field, C.Code - C.Field, AField, AFieldFont, Qt::AlignLeft},
                {C.Code, C.Clear - C.Code, ACode, &S.Body(), Qt::AlignLeft},
                {C.Clear, C.End - C.Clear, AClear, &S.Body(), Qt::AlignLeft}};
    };
    AHeaderStore = S.MakeRow(Cells(QStringLiteral("von [m]"), QStringLiteral("bis [m]"), QStringLiteral("Feld"),
                                   QStringLiteral("Kürzel"), QStringLiteral("Klartext"), &S.Bold()));
    for (TCell &Cell : AHeaderStore.Cells)
        Cell.Font = &S.Bold();
    AHeaderStore.Shaded = true;
    AHeader = &AHeaderStore;

    const QList<TZAV_LayerField> &Fields = ZAV_LayerFields();
    const qsizetype IntGruppe = ZAV_LayerFieldByColumn(u"INTGRUPPE") - Fields.constData();
    TBlock Block;
    int SubNumber = 0;
    const auto Flush = [&] {
        if (!Block.Rows.isEmpty()) {
            Block.Header = AHeader;
            S.Add(Block);
        }
        Block = TBlock();
    };
    for (const TZavLayerRecord &L : ALayers) {
        if (!L.SubLayer) {
            Flush();
            SubNumber = 0;
        }
        QString From, To;
        const QString Indent = L.SubLayer ? QStringLiteral("   ") : QString();
        if (L.SubLayer) {
            ++SubNumber;
            Block.Rows.append(S.MakeRow(Cells(QString(), QString(), QStringLiteral("Unterschicht %1").arg(SubNumber),
                                              QString(), QString(), &S.Bold())));
        } else {
            From = Depth(L.Top);
            To = Depth(L.Base);
        }
        bool Any = false;
        for (int I = 0; I < Fields.size(); ++I) {
            const QString &Code = L.Values[I];
            // Every new layer gets "ERST": only another kind of interpretation says anything.
            if (Code.isEmpty() || (I == IntGruppe && Code == u"ERST"))
                continue;
            TRow Row = S.MakeRow(
                Cells(From, To, Indent + Fields[I].CaptionText(), Code, Fields[I].ClearText(Code), &S.Body()));
            Row.RuleAbove = !L.SubLayer && !Any;
            Block.Rows.append(Row);
            From.clear();
            To.clear();
            Any = true;
        }
        if (!Any && !L.SubLayer) {
            TRow Row = S.MakeRow(Cells(From, To, QString(), QString(), QString(), &S.Body()));
            Row.RuleAbove = true;
            Block.Rows.append(Row);
        }
    }
    Flush();
}

// A table of one row per record; the columns after the first share the width left.
void AddTable(TSheet &S, const QString &AHeading, const QString &AEmpty, const QStringList &ACaptions,
              double AFirstWidthMm, const QList<QStringList> &ARows, TRow &AHeaderStore)
{
    AddHeading(S, AHeading);
    if (ARows.isEmpty()) {
        AddNote(S, AEmpty);
        return;
    }
    const auto Cells = [&](const QStringList &ATexts, const QFont *AFont) {
        QList<TCell> Result;
        double X = 0;
        const double First = S.Mm(AFirstWidthMm);
        const double Other = (S.Width() - First) / std::max<qsizetype>(1, ATexts.size() - 1);
        for (int I = 0; I < ATexts.size(); ++I) {
            const double Width = I == 0 ? First : Other;
            Result.append({X, Width, ATexts[I], AFont, I == 0 ? Qt::AlignLeft : Qt::AlignRight});
            X += Width;
        }
        return Result;
    };
    // Small captions: the long single words of the water-level columns must fit.
    AHeaderStore = S.MakeRow(Cells(ACaptions, &S.SmallBold()));
    AHeaderStore.Shaded = true;
    for (const QStringList &R : ARows) {
        TBlock Block;
        TRow Row = S.MakeRow(Cells(R, &S.Body()));
        Row.RuleAbove = true;
        Block.Rows.append(Row);
        Block.Header = &AHeaderStore;
        S.Add(Block);
    }
}

QList<QStringList> ReadWaterlevels(TDMBorehole &ADM, const TZavBoreholeKey &AKey)
{
    QList<QStringList> Rows;
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select GWDATUM, GW, GWF, GWS, GWV, GWR, GWZEIT from ") +
                                            ADM.S3GrundWTablename() + BoreholeWhere(AKey) +
                                            QStringLiteral(" order by RECID"));
    while (Reader.Next()) {
        QStringList Row{DateText(Reader.Value(0))};
        for (int I = 1; I <= 5; ++I)
            Row.append(Depth(Reader.Value(I)));
        const QVariant Delta = Reader.Value(6);
        // -1 is how a missing time difference was stored by older versions.
        Row.append(Delta.isNull() || Delta.toInt() < 0 ? QString() : QString::number(Delta.toLongLong()));
        Rows.append(Row);
    }
    return Rows;
}

QList<QStringList> ReadSamples(TDMBorehole &ADM, const TZavBoreholeKey &AKey)
{
    QList<QStringList> Rows;
    TZavReader Reader(ADM.ConnBorehole, QStringLiteral("select INVNAME, INVZBEG, INVZEND from ") +
                                            ADM.S3ProbenTablename() + BoreholeWhere(AKey) +
                                            QStringLiteral(" order by RECID"));
    while (Reader.Next())
        Rows.append({Reader.Text(0), Depth(Reader.Value(1)), Depth(Reader.Value(2))});
    return Rows;
}

} // namespace

int WriteLayerSheet(TDMBorehole &ADM, const TZavBoreholeKey &AKey, QIODevice &AOut, double AProfileScale)
{
    const TMaster Master = ReadMaster(ADM, AKey);
    const TZavProfileRecord Profile = ReadProfileRecord(ADM, AKey.LocID, AKey.Prj_ID);
    QList<TZavLayerRecord> Layers;
    ForEachBoreholeLayers(ADM, AKey,
                          [&](const TZavBoreholeKey &, const QList<TZavLayerRecord> &ALayers) { Layers += ALayers; });
    const QList<QStringList> Waterlevels = ReadWaterlevels(ADM, AKey);
    const QList<QStringList> Samples = ReadSamples(ADM, AKey);

    QPdfWriter Writer(&AOut);
    Writer.setCreator(QStringLiteral("Zavrex"));
    Writer.setTitle(QStringLiteral("Schichtenverzeichnis %1").arg(Master.Text("ANAME")));
    Writer.setResolution(300);
    Writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 12, 12, 12),
                                     QPageLayout::Millimeter));

    TSheet Sheet(Writer);
    AddMasterData(Sheet, Master);
    const TRow *LayerHeader = nullptr;
    TRow LayerHeaderStore, WaterHeader, SampleHeader;
    AddLayers(Sheet, Layers, LayerHeader, LayerHeaderStore);
    AddTable(Sheet, QStringLiteral("Wasserstände"), QStringLiteral("Keine Wasserstände erfasst."),
             {QStringLiteral("Datum"), QStringLiteral("Angetroffen [m]"), QStringLiteral("Abgefallen auf [m]"),
              QStringLiteral("Angestiegen auf [m]"), QStringLiteral("Versickert bei [m]"),
              QStringLiteral("Ruhewasser\u00ADstand [m]"), QStringLiteral("Zeitdifferenz [h]")},
             24, Waterlevels, WaterHeader);
    AddTable(Sheet, QStringLiteral("Proben"), QStringLiteral("Keine Proben erfasst."),
             {QStringLiteral("Bezeichnung"), QStringLiteral("Oberkante [m]"), QStringLiteral("Unterkante [m]")},
             80, Samples, SampleHeader);
    Sheet.Paginate();
    QString HeaderLine = QStringLiteral("Schichtenverzeichnis %1").arg(Master.Text("ANAME"));
    HeaderLine += QStringLiteral(" (ID %1)").arg(Master.Text("LOCID"));
    // The user's corrections of the signs apply; what cannot be read of them is for the
    // window's message, the sheet draws with the rest.
    const TZavSignatureTable Signatures = TZavSignatureTable::Load();
    const TZavProfileScale Scale{AProfileScale, Writer.resolution() / 25.4};
    Sheet.Paint(HeaderLine,
                QStringLiteral("Gedruckt am %1").arg(QLocale().toString(QDate::currentDate(), ZavShortDateFormat())),
                Profile.Drawn(), Scale, Signatures);
    return Sheet.PageCount() + ProfilePageCount(Profile.Drawn(), Scale, Sheet.ProfileArea());
}

int WriteLayerSheetFile(TDMBorehole &ADM, const TZavBoreholeKey &AKey, const QString &APath, double AProfileScale)
{
    CheckNotTheCatalogue(ADM, APath);
    TZavSafeFile F(APath);
    if (!F.Open())
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht erstellt werden: %2").arg(APath, F.ErrorString()));
    // Made in memory first: QPdfWriter stops at a write cut short without a word, and the
    // file would be put in place cut short.
    QBuffer Made;
    Made.open(QIODevice::WriteOnly);
    int Pages = 0;
    try {
        Pages = WriteLayerSheet(ADM, AKey, Made, AProfileScale);
    } catch (const EZavError &E) {
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(APath, E.Message()));
    }
    if (!WriteCompletely(F.Device(), Made.data()) || !F.Commit())
        throw EZavError(QStringLiteral("Datei „%1“ kann nicht geschrieben werden: %2").arg(APath, F.ErrorString()));
    return Pages;
}
