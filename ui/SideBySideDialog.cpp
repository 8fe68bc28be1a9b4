// "Profile nebeneinander...": the dialog and the window's command that opens it.

#include "SideBySideDialog.h"

#include "DMBorehole.h"
#include "ExportDialog.h"
#include "MainForm.h"
#include "QDStreamList.h"
#include "ZAV_Profil.h"
#include "ZavDialogs.h"
#include "ZavError.h"
#include "ZavNumbers.h"
#include "ZavProfileFile.h"
#include "ZavProfileSideBySide.h"

#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// A wait cursor while it lives.
class TBusy
{
public:
    // Push and pop are paired by scope, so an exception thrown while writing or printing still
    // restores the cursor.
    TBusy() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusy() { QGuiApplication::restoreOverrideCursor(); }
};

// A margin around the picture on screen, as in the files.
constexpr double PreviewMarginMm = 4;

} // namespace

// ---------------------------------------------------------------------------------------
// The preview

TSideBySidePreview::TSideBySidePreview(QWidget *AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("SideBySidePreview"));
    // paintEvent fills its exposed rectangle with white itself, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
}

TSideBySidePreview::~TSideBySidePreview() = default;

void TSideBySidePreview::SetPicture(const QList<TZavDrawnBorehole> &ABoreholes, double ADenominator,
                                    const TZavSignatureTable &ATable)
{
    // Only the address of ATable is kept; the table must outlive the preview's painting.
    FTable = &ATable;
    if (ABoreholes.isEmpty()) {
        FLayout.reset();
        // With nothing ticked, the layout is dropped and the widget is sized to the placeholder
        // line plus 24 pixels, which paintEvent centres.
        resize(fontMetrics().horizontalAdvance(QStringLiteral("Keine Bohrung angekreuzt.")) + 24,
               fontMetrics().height() + 24);
    } else {
        // Logical DPI over 25.4 gives units per millimetre. At 96 dpi that is about 3.78, so the 4
        // mm margin is about 15 units.
        const double UnitsPerMm = logicalDpiX() / 25.4;
        const double Margin = PreviewMarginMm * UnitsPerMm;
        FLayout = std::make_unique<TZavSideBySideLayout>(ABoreholes, TZavProfileScale{ADenominator, UnitsPerMm},
                                                         QPointF(Margin, Margin));
        const QRectF Bounds = FLayout->Bounds();
        // The layout starts at (Margin, Margin), so adding Margin past its right and bottom edges
        // gives equal margins. ceil keeps the last partial pixel inside the widget.
        resize(int(std::ceil(Bounds.right() + Margin)), int(std::ceil(Bounds.bottom() + Margin)));
    }
    update();
}

void TSideBySidePreview::paintEvent(QPaintEvent *AEvent)
{
    QPainter P(this);
    P.fillRect(AEvent->rect(), Qt::white);
    // A null layout covers the case with no boreholes; a null table covers a paint before any
    // SetPicture.
    if (!FLayout || !FTable) {
        P.setPen(palette().color(QPalette::PlaceholderText));
        P.drawText(rect(), Qt::AlignCenter, QStringLiteral("Keine Bohrung angekreuzt."));
        return;
    }
    PaintSideBySide(P, *FLayout, *FTable);
}

// ---------------------------------------------------------------------------------------
// The dialog

TSideBySideDialog::TSideBySideDialog(TZAV3MainForm &AForm, TDMBorehole &ADM, const QList<TEntry> &AEntries,
                                     int AChecked, const TZavSignatureTable &ATable, const QString &AFolder)
    : QDialog(&AForm)
    , FForm(AForm)
    , FDM(ADM)
    , FEntries(AEntries)
    , FTable(ATable)
    , FFolder(AFolder)
{
    setObjectName(QStringLiteral("SideBySideDialog"));
    setWindowTitle(QStringLiteral("Profile nebeneinander"));
    // One slot per entry, null until Load() reads that row, so a row index indexes both FEntries
    // and FRecords.
    FRecords.resize(FEntries.size());

    lstBoreholes = new QListWidget(this);
    lstBoreholes->setObjectName(QStringLiteral("lstBoreholes"));
    lstBoreholes->setSelectionMode(QAbstractItemView::SingleSelection);
    for (qsizetype I = 0; I < FEntries.size(); ++I) {
        auto *Item = new QListWidgetItem(FEntries[I].Name, lstBoreholes);
        Item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Only row AChecked starts ticked; -1 ticks none.
        Item->setCheckState(I == AChecked ? Qt::Checked : Qt::Unchecked);
    }
    lblBoreholes = new QLabel(QStringLiteral("&Bohrungen:"), this);
    lblBoreholes->setObjectName(QStringLiteral("lblBoreholes"));
    lblBoreholes->setBuddy(lstBoreholes);

    cmbScale = new QComboBox(this);
    cmbScale->setObjectName(QStringLiteral("cmbScale"));
    // Each item carries its denominator as data, so Denominator() and findData() work on the
    // number, not on the "1:n" text.
    for (const double Denominator : SideBySideDenominators())
        cmbScale->addItem(QStringLiteral("1:%1").arg(FixedNumber(Denominator, 0)), Denominator);
    lblScale = new QLabel(QStringLiteral("&Maßstab:"), this);
    lblScale->setObjectName(QStringLiteral("lblScale"));
    lblScale->setBuddy(cmbScale);

    scrPreview = new QScrollArea(this);
    scrPreview->setObjectName(QStringLiteral("scrPreview"));
    scrPreview->setBackgroundRole(QPalette::Dark);
    scrPreview->setMinimumSize(200, 150);
    Preview = new TSideBySidePreview(scrPreview);
    scrPreview->setWidget(Preview);
    // Not resizable: the preview keeps the size SetPicture gives it, and the area scrolls.
    scrPreview->setWidgetResizable(false);
    lblPreview = new QLabel(QStringLiteral("&Vorschau:"), this);
    lblPreview->setObjectName(QStringLiteral("lblPreview"));
    lblPreview->setBuddy(scrPreview);

    btnPrint = new QPushButton(QStringLiteral("Drucken..."), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnExport = new QPushButton(QStringLiteral("Exportieren..."), this);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnClose = new QPushButton(QStringLiteral("Schließen"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With auto-default off, none of the buttons becomes the default button that Enter presses.
    btnClose->setAutoDefault(false);
    btnPrint->setAutoDefault(false);
    btnExport->setAutoDefault(false);

    auto *Left = new QVBoxLayout;
    Left->addWidget(lblBoreholes);
    Left->addWidget(lstBoreholes, 1);
    Left->addWidget(lblScale);
    Left->addWidget(cmbScale);
    auto *LeftPanel = new QWidget(this);
    LeftPanel->setObjectName(QStringLiteral("pnlBoreholes"));
    LeftPanel->setLayout(Left);
    Left->setContentsMargins(0, 0, 0, 0);
    LeftPanel->setFixedWidth(220);
    auto *Right = new QVBoxLayout;
    Right->addWidget(lblPreview);
    Right->addWidget(scrPreview, 1);
    auto *Body = new QHBoxLayout;
    Body->addWidget(LeftPanel);
    Body->addLayout(Right, 1);
    auto *Buttons = new QHBoxLayout;
    Buttons->addWidget(btnPrint);
    Buttons->addWidget(btnExport);
    Buttons->addStretch(1);
    Buttons->addWidget(btnClose);
    auto *Outer = new QVBoxLayout(this);
    Outer->addLayout(Body, 1);
    Outer->addLayout(Buttons);
    resize(980, 640);

    // Ticking reads the row through Load(). If Load throws, Guarded returns false and the tick is
    // undone, with signals blocked so this handler is not entered again. Unticking keeps the
    // record and only redraws.
    connect(lstBoreholes, &QListWidget::itemChanged, this, [this](QListWidgetItem *AItem) {
        const int Row = lstBoreholes->row(AItem);
        if (AItem->checkState() == Qt::Checked && !FForm.Guarded([&] { Load(Row); })) {
            // Not readable (deleted meanwhile, say): it stays out of the picture.
            const QSignalBlocker Blocker(lstBoreholes);
            AItem->setCheckState(Qt::Unchecked);
        }
        FForm.Guarded([&] { Redraw(); });
    });
    // activated fires only for the user's choice, not for setCurrentIndex in Redraw(), so the
    // automatic fitting never sets FScaleChosen.
    connect(cmbScale, &QComboBox::activated, this, [this] {
        FScaleChosen = true;
        FForm.Guarded([&] { Redraw(); });
    });
    connect(btnExport, &QPushButton::clicked, this, [this] { FForm.Guarded([&] { ExportExecute(); }); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { FForm.Guarded([&] { PrintExecute(); }); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The same load-or-untick step as for a tick by hand, done here because setCheckState in the
    // loop above ran before the connection existed.
    if (AChecked >= 0 && AChecked < FEntries.size()) {
        lstBoreholes->setCurrentRow(AChecked);
        if (!FForm.Guarded([&] { Load(AChecked); })) {
            const QSignalBlocker Blocker(lstBoreholes);
            lstBoreholes->item(AChecked)->setCheckState(Qt::Unchecked);
        }
    }
    // Runs even with nothing ticked, so the preview shows its placeholder and Print and Export
    // start disabled.
    FForm.Guarded([&] { Redraw(); });
}

TSideBySideDialog::~TSideBySideDialog() = default;

void TSideBySideDialog::Load(int ARow)
{
    // A row ticked, unticked and ticked again is read only once; an out-of-range row is ignored.
    if (ARow < 0 || ARow >= int(FRecords.size()) || FRecords[ARow])
        return;
    const TEntry &E = FEntries[ARow];
    FRecords[ARow] = std::make_unique<TZavProfileRecord>(ReadProfileRecord(FDM, E.LocID, E.Prj_ID));
}

QList<TZavDrawnBorehole> TSideBySideDialog::Drawn() const
{
    QList<TZavDrawnBorehole> Result;
    for (int Row = 0; Row < lstBoreholes->count(); ++Row) {
        // A ticked row whose read failed has a null record and is left out.
        if (lstBoreholes->item(Row)->checkState() == Qt::Checked && FRecords[Row])
            Result.append(FRecords[Row]->Drawn());
    }
    return Result;
}

double TSideBySideDialog::Denominator() const
{
    return cmbScale->currentData().toDouble();
}

void TSideBySideDialog::Redraw()
{
    const QList<TZavDrawnBorehole> Boreholes = Drawn();
    // Until the user picks a scale, one at which the boreholes fit the view's paper.
    if (!FScaleChosen && !Boreholes.isEmpty()) {
        const int Index = cmbScale->findData(SideBySideFittingDenominator(Boreholes));
        if (Index >= 0)
            cmbScale->setCurrentIndex(Index);
    }
    // The drawn boreholes point into FRecords, which lives as long as the dialog, so they outlive
    // the preview's next SetPicture call.
    Preview->SetPicture(Boreholes, Denominator(), FTable);
    btnPrint->setEnabled(!Boreholes.isEmpty());
    btnExport->setEnabled(!Boreholes.isEmpty());
}

void TSideBySideDialog::ExportExecute()
{
    const QList<TZavDrawnBorehole> Boreholes = Drawn();
    if (Boreholes.isEmpty())
        return;
    QStringList Names;
    for (const TZavDrawnBorehole &B : Boreholes)
        Names.append(B.Borehole ? B.Borehole->Name() : QString());
    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("Profile nebeneinander exportieren");
    Request.Filters = {QStringLiteral("PDF-Dokument (*.pdf)"), QStringLiteral("SVG-Grafik (*.svg)"),
                       QStringLiteral("PNG-Bild (*.png)")};
    Request.DefaultSuffix = QStringLiteral("pdf");
    Request.ConfirmOverwrite = true;
    Request.Directory = QDir(FFolder).filePath(ZavSuggestedFileName(QStringLiteral("Profile"),
                                                                    Names.join(QStringLiteral(", ")),
                                                                    QStringLiteral("nebeneinander"),
                                                                    QStringLiteral("pdf")));
    const QString Path = ZavDialogs().GetSaveFileName(this, Request);
    // An empty path means the user cancelled.
    if (Path.isEmpty() || !ZavMayWriteFile(this, Path))
        return;
    // The format comes from the file extension alone; without .pdf, .svg or .png nothing is
    // written.
    if (!ProfileFormatOfPath(Path)) {
        ZavDialogs().MessageDlg(this, TZavDialogs::mkError, QStringLiteral("Die Zeichnung wurde nicht geschrieben"),
                                QStringLiteral("„%1“ hat keine der Endungen .pdf, .svg oder .png, an denen das Format "
                                               "zu erkennen ist.")
                                    .arg(QDir::toNativeSeparators(Path)),
                                TZavDialogs::mbOK);
        return;
    }
    {
        // The inner block restores the cursor before the status message appears; if the write
        // throws, no message is shown.
        const TBusy Busy;
        WriteSideBySideFile(Boreholes, FTable, Denominator(), Path);
    }
    FForm.statusBar()->showMessage(
        QStringLiteral("Profile nebeneinander geschrieben: %1").arg(QDir::toNativeSeparators(Path)));
}

void TSideBySideDialog::PrintExecute()
{
    if (Drawn().isEmpty())
        return;
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setDocName(QStringLiteral("Profile nebeneinander"));
    // Columns stand side by side: the page's long side across.
    Printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog Dialog(&Printer, this);
    Dialog.setObjectName(QStringLiteral("SideBySidePrintDialog"));
    if (ZavDialogs().ExecDialog(&Dialog) != QDialog::Accepted)
        return;
    const TBusy Busy;
    PrintOn(Printer);
}

void TSideBySideDialog::PrintOn(QPrinter &APrinter) const
{
    const QList<TZavDrawnBorehole> Boreholes = Drawn();
    // The page's printable area in printer pixels. At 1200 dpi, UnitsPerMm is about 47.24.
    const QRectF Area = APrinter.pageLayout().paintRectPixels(APrinter.resolution());
    const double UnitsPerMm = APrinter.resolution() / 25.4;
    // The scale shown, or the first usual one at which the range fits the page.
    const double RoomMm = Area.height() / UnitsPerMm - TZavSideBySideLayout::HeaderHeightMm()
                          - TZavSideBySideLayout::BottomMarginMm();
    // RoomMm is the printable height less the header and the bottom margin. The scale shown is
    // kept unless the range does not fit in that room.
    const double Denominator = SideBySideFittingDenominator(Boreholes, RoomMm, this->Denominator());
    const TZavSideBySideLayout Layout(Boreholes, TZavProfileScale{Denominator, UnitsPerMm});
    QPainter P;
    // Both failures throw EZavError, which the button's Guarded call reports.
    if (!P.begin(&APrinter))
        throw EZavError(QStringLiteral("Der Drucker kann nicht angesprochen werden."));
    // Many columns may still be wider than the page: then the whole picture is made smaller.
    const QRectF Bounds = Layout.Bounds();
    // The picture is never enlarged. For example, an area 10000 wide for bounds 12500 wide, with
    // the height fitting, gives 0.8 in both directions, so proportions are kept.
    const double Shrink = std::min({1.0, Area.width() / Bounds.width(), Area.height() / Bounds.height()});
    if (Shrink < 1)
        P.scale(Shrink, Shrink);
    PaintSideBySide(P, Layout, FTable);
    if (!P.end())
        throw EZavError(QStringLiteral("Der Druck ist fehlgeschlagen."));
}

// ---------------------------------------------------------------------------------------
// The window's command

void TZAV3MainForm::CompareProfilesExecute(QObject *)
{
    // Edits of a shown page are written first, so the drawing holds them.
    const TZAV_Profil *Selected = BoreholeToWorkOn(true);
    // Called before the check, so the edits are written even when the dialog does not open; with
    // no database or an empty list, nothing opens.
    if (!DatabaseOpen() || FBoreholes->IsEmpty())
        return;
    QList<TSideBySideDialog::TEntry> Entries;
    int Checked = -1;
    for (TObject *Object : *FBoreholes) {
        const auto *B = static_cast<const TZAV_Profil *>(Object);
        // Checked becomes the selected borehole's index in Entries and stays -1 when none is
        // selected.
        if (B == Selected)
            Checked = int(Entries.size());
        Entries.append({B->LocID(), B->Prj_ID(), B->Name()});
    }
    // A user's table with lines it cannot read still draws, with those lines named.
    QStringList Skipped;
    const TZavSignatureTable Table = TZavSignatureTable::Load(&Skipped);
    if (!Skipped.isEmpty())
        ZavDialogs().MessageDlg(this, TZavDialogs::mkWarning,
                                QStringLiteral("Die Zeichentabelle enthält Zeilen, die nicht gelesen werden konnten"),
                                Skipped.join(u'\n'), TZavDialogs::mbOK);
    // The dialog keeps a reference to the local Table, which lives until the modal run ends.
    TSideBySideDialog Dialog(*this, *DMBorehole, Entries, Checked, Table, SuggestedFolder());
    ZavDialogs().ExecDialog(&Dialog);
}
