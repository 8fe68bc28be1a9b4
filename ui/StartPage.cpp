#include "StartPage.h"

#include "AccessImport.h"
#include "AppSettings.h"
#include "DMBorehole.h"
#include "DatabaseTemplate.h"
#include "SampleCatalogue.h"
#include "DetailsPage.h"
#include "FlowLayout.h"
#include "MainForm.h"
#include "ZavNumbers.h"
#include "ServerConnectDialog.h"
#include "ZAVDictionaries.h"
#include "ZAV_Profil.h"
#include "ZavAccessFile.h"
#include "ZavDialogs.h"

#include <QAction>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// The clear text of ACode in the dictionary of kind AKind, found exactly (no grade
// digit); the code itself without such an entry, dictionary or set.
QString ClearTextOf(TZAV_WB AKind, const QString &ACode)
{
    if (ZAV_Dictionaries && ZAV_Dictionaries->Count() > int(AKind)) {
        if (const TZAVAtom *Atom = ZAV_Dictionaries->GetDictionary(AKind)->Find(ACode, false))
            return Atom->ClearText();
    }
    return ACode;
}

TZAV_Profil *ProfilOf(const QTreeWidgetItem *AItem)
{
    if (!AItem)
        return nullptr;
    auto *Object = static_cast<TObject *>(AItem->data(TStartPage::colName, Qt::UserRole).value<void *>());
    return dynamic_cast<TZAV_Profil *>(Object);
}

const QString CatalogueFilter = QStringLiteral("Bohrungskatalog (*.sqlite)");
const QString OpenFilters = QStringLiteral("Bohrungskatalog (*.sqlite *.db)");
const QString AccessFilter = QStringLiteral("Access-Bohrungskatalog (*.accdb *.mdb)");
const QString AllFilesFilter = QStringLiteral("Alle Dateien (*)");

// The project key AddBorehole gives a new borehole.
const QString NewBoreholePrj_ID = QStringLiteral("ZAVGEN");
// A borehole just made that the list read next no longer holds.
const QString VanishedNewBorehole = QStringLiteral("Die %1 wurde inzwischen von einem anderen Benutzer gelöscht.");

// Where to save a new catalogue file: ADirectory proposes the file (empty: the dialog's
// choice), asking before an existing file is replaced.
TZavDialogs::TFileRequest CatalogueSaveRequest(const QString &ACaption, const QString &ADirectory)
{
    TZavDialogs::TFileRequest Request;
    Request.Caption = ACaption;
    Request.Filters = {CatalogueFilter};
    Request.DefaultSuffix = QStringLiteral("sqlite");
    Request.ConfirmOverwrite = true;
    Request.Directory = ADirectory;
    return Request;
}

// A catalogue's address as the user may see it: a server's never with a password.
QString ShownAddress(const QString &APath)
{
    return TZavServerAddress::IsServerAddress(APath) ? TZavServerAddress::Shown(APath) : QDir::toNativeSeparators(APath);
}

// Suspends a widget's redrawing while it lives, also when an error ends the work early.
class TUpdatesOff
{
public:
    explicit TUpdatesOff(QWidget *AWidget)
        : FWidget(AWidget)
    {
        FWidget->setUpdatesEnabled(false);
    }
    ~TUpdatesOff() { FWidget->setUpdatesEnabled(true); }
    TUpdatesOff(const TUpdatesOff &) = delete;
    TUpdatesOff &operator=(const TUpdatesOff &) = delete;

private:
    QWidget *FWidget;
};

// Texts in the user's order: case aside, "B 2" before "B 10". Made anew when the locale
// changed, not for every comparison.
const QCollator &TextOrder()
{
    static QLocale Locale;
    static QCollator Collator = [] {
        QCollator C(Locale);
        C.setCaseSensitivity(Qt::CaseInsensitive);
        C.setNumericMode(true);
        return C;
    }();
    if (QLocale() != Locale) {
        Locale = QLocale();
        Collator = QCollator(Locale);
        Collator.setCaseSensitivity(Qt::CaseInsensitive);
        Collator.setNumericMode(true);
    }
    return Collator;
}

// A row of the borehole list: numbers sort as numbers (SortRole), texts in the user's
// order; empty cells go last whichever way the column is sorted.
class TBoreholeItem : public QTreeWidgetItem
{
public:
    bool operator<(const QTreeWidgetItem &AOther) const override
    {
        const QTreeWidget *List = treeWidget();
        const int Column = List ? List->sortColumn() : 0;
        // Descending order shows the greater first: there the empty cell counts as least.
        const bool EmptyIsLeast = List && List->header()->sortIndicatorOrder() == Qt::DescendingOrder;
        const QVariant Mine = data(Column, TStartPage::SortRole);
        if (Mine.isValid()) {
            const double A = Mine.toDouble();
            const double B = AOther.data(Column, TStartPage::SortRole).toDouble();
            if (std::isnan(A) || std::isnan(B))
                return std::isnan(A) != std::isnan(B) && std::isnan(A) == EmptyIsLeast;
            return A < B;
        }
        const QString A = text(Column);
        const QString B = AOther.text(Column);
        if (A.isEmpty() || B.isEmpty())
            return A.isEmpty() != B.isEmpty() && A.isEmpty() == EmptyIsLeast;
        return TextOrder().compare(A, B) < 0;
    }
};

// A borehole named by its key, to find it again in a rebuilt list.
struct TBoreholeKey
{
    bool Valid = false;
    QString Prj_ID;
    int LocID = 0;
};

TBoreholeKey KeyOf(const TZAV_Profil *ABorehole)
{
    return ABorehole ? TBoreholeKey{true, ABorehole->Prj_ID(), ABorehole->LocID()} : TBoreholeKey();
}

QLabel *NewHeading(QWidget *AParent, const QString &AName, const QString &AText)
{
    auto *Heading = new QLabel(AText, AParent);
    Heading->setObjectName(AName);
    QFont Font = Heading->font();
    Font.setBold(true);
    Font.setPointSizeF(Font.pointSizeF() * 1.4);
    Heading->setFont(Font);
    return Heading;
}

QLabel *NewText(QWidget *AParent, const QString &AName, const QString &AText)
{
    auto *Text = new QLabel(AText, AParent);
    Text->setObjectName(AName);
    Text->setWordWrap(true);
    Text->setTextFormat(Qt::PlainText);
    return Text;
}

QToolButton *NewStartButton(QWidget *AParent, const QString &AName)
{
    auto *Button = new QToolButton(AParent);
    Button->setObjectName(AName);
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setMinimumSize(128, 28);
    return Button;
}

// A button that runs ACommand and follows its enabled state. Not the command's own tool
// button: that drops the "..." that tells a dialog comes next.
QToolButton *NewStartButton(QWidget *AParent, const QString &AName, QAction *ACommand)
{
    QToolButton *Button = NewStartButton(AParent, AName);
    Button->setText(ACommand->text());
    Button->setIcon(ACommand->icon());
    Button->setToolTip(ACommand->toolTip());
    Button->setEnabled(ACommand->isEnabled());
    QObject::connect(Button, &QToolButton::clicked, ACommand, &QAction::trigger);
    QObject::connect(ACommand, &QAction::changed, Button, [Button, ACommand] { Button->setEnabled(ACommand->isEnabled()); });
    return Button;
}

// A panel of guidance in place of the list: its contents keep a readable width.
QWidget *NewGuidePanel(QWidget *AParent, const QString &AName, QVBoxLayout *&AContents)
{
    auto *Panel = new QWidget(AParent);
    Panel->setObjectName(AName);
    auto *Outer = new QHBoxLayout(Panel);
    Outer->setContentsMargins(8, 16, 8, 8);
    auto *Column = new QWidget(Panel);
    Column->setMaximumWidth(640);
    AContents = new QVBoxLayout(Column);
    AContents->setContentsMargins(0, 0, 0, 0);
    AContents->setSpacing(10);
    Outer->addWidget(Column, 1);
    Outer->addStretch(0);
    return Panel;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The page

TStartPage::TStartPage(TZAV3MainForm &AForm)
    : TZavPage(AForm, QStringLiteral("TabSheetStart"))
{
    auto *Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    FStates = new QStackedWidget(this);
    FStates->setObjectName(QStringLiteral("StartPageStates"));
    Layout->addWidget(FStates);

    // No catalogue: the ways to one, the menu's commands.
    QVBoxLayout *Contents = nullptr;
    PanelNoCatalogue = NewGuidePanel(FStates, QStringLiteral("PanelNoCatalogue"), Contents);
    Contents->addWidget(NewHeading(PanelNoCatalogue, QStringLiteral("LblNoCatalogue"),
                                   QStringLiteral("Kein Katalog geöffnet")));
    Contents->addWidget(NewText(PanelNoCatalogue, QStringLiteral("LblNoCatalogueText"),
                                QStringLiteral("Die Bohrungen stehen in einem Bohrungskatalog. Legen Sie einen neuen "
                                               "an, öffnen Sie einen vorhandenen oder sehen Sie sich den "
                                               "Beispielkatalog an.")));
    auto *StartButtons = new QWidget(PanelNoCatalogue);
    auto *StartFlow = new TFlowLayout(StartButtons);
    StartFlow->setContentsMargins(0, 0, 0, 0);
    QToolButton *BtnNew = NewStartButton(StartButtons, QStringLiteral("BtnStartCreateDatabase"), AForm.CreateDatabase);
    QToolButton *BtnOpen = NewStartButton(StartButtons, QStringLiteral("BtnStartOpenDatabase"), AForm.OpenDatabase);
    // The menu's "Beispielkatalog öffnen..." is made after the pages: its handler it is.
    QToolButton *BtnSample = NewStartButton(StartButtons, QStringLiteral("BtnStartOpenSample"));
    BtnSample->setText(QStringLiteral("Beispielkatalog öffnen..."));
    BtnSample->setToolTip(QStringLiteral("Legt einen kleinen Beispielkatalog an und öffnet ihn"));
    connect(BtnSample, &QToolButton::clicked, this,
            [&AForm, BtnSample] { AForm.Guarded([&] { AForm.OpenSampleCatalogueExecute(BtnSample); }); });
    for (QToolButton *Button : {BtnNew, BtnOpen, BtnSample})
        StartFlow->addWidget(Button);
    Contents->addWidget(StartButtons);
    Contents->addSpacing(8);
    FLblRecent = new QLabel(QStringLiteral("Zuletzt geöffnet"), PanelNoCatalogue);
    FLblRecent->setObjectName(QStringLiteral("LblRecent"));
    QFont Bold = FLblRecent->font();
    Bold.setBold(true);
    FLblRecent->setFont(Bold);
    Contents->addWidget(FLblRecent);
    FRecentButtons = new QVBoxLayout;
    FRecentButtons->setSpacing(2);
    Contents->addLayout(FRecentButtons);
    Contents->addStretch(1);
    FLastStartButton = BtnSample;
    FStates->addWidget(PanelNoCatalogue);

    // A catalogue without boreholes: the first one.
    PanelNoBorehole = NewGuidePanel(FStates, QStringLiteral("PanelNoBorehole"), Contents);
    Contents->addWidget(NewHeading(PanelNoBorehole, QStringLiteral("LblNoBorehole"), QStringLiteral("Noch keine Bohrung")));
    FLblNoBoreholeText = NewText(PanelNoBorehole, QStringLiteral("LblNoBoreholeText"), QString());
    Contents->addWidget(FLblNoBoreholeText);
    QToolButton *BtnFirst = NewStartButton(PanelNoBorehole, QStringLiteral("BtnStartNewBorehole"), AForm.NewBorehole);
    Contents->addWidget(BtnFirst, 0, Qt::AlignLeft);
    Contents->addStretch(1);
    FStates->addWidget(PanelNoBorehole);

    // The list, its filter above and what the list offers below it.
    FPanelList = new QWidget(FStates);
    FPanelList->setObjectName(QStringLiteral("PanelBoreholeList"));
    auto *ListLayout = new QVBoxLayout(FPanelList);
    ListLayout->setContentsMargins(0, 8, 8, 8);
    ListLayout->setSpacing(4);
    auto *FilterRow = new QHBoxLayout;
    EdtBoreholeFilter = new QLineEdit(FPanelList);
    EdtBoreholeFilter->setObjectName(QStringLiteral("EdtBoreholeFilter"));
    EdtBoreholeFilter->setPlaceholderText(QStringLiteral("Filter: Name, ID, Projekt"));
    EdtBoreholeFilter->setAccessibleName(QStringLiteral("Bohrungen filtern nach Name, ID oder Projekt"));
    EdtBoreholeFilter->setClearButtonEnabled(true);
    EdtBoreholeFilter->setMaximumWidth(320);
    EdtBoreholeFilter->installEventFilter(this);
    FilterRow->addWidget(EdtBoreholeFilter, 1);
    FLblCount = new QLabel(FPanelList);
    FLblCount->setObjectName(QStringLiteral("LblBoreholeCount"));
    FilterRow->addWidget(FLblCount, 0);
    FilterRow->addStretch(0);
    ListLayout->addLayout(FilterRow);
    connect(EdtBoreholeFilter, &QLineEdit::textChanged, this, [this] { Form().Guarded([&] { ApplyFilter(); }); });

    lvBoreholes = NewReportList(FPanelList, QStringLiteral("lvBoreholes"), QStringLiteral("Bohrungen"),
                                {QStringLiteral("Bezeichnung"), QStringLiteral("ID"), QStringLiteral("Projekt"),
                                 QStringLiteral("X"), QStringLiteral("Y"), QStringLiteral("Koordinatensystem"),
                                 QStringLiteral("Endteufe [m]"), QStringLiteral("Höhe Bohransatzpunkt [m]"),
                                 QStringLiteral("Höhensystem")},
                                {150, 50, 70, 80, 80, 140, 80, 70, 120});
    // Unsorted, in the catalogue's order, until the user clicks a column's header.
    lvBoreholes->header()->setSortIndicator(-1, Qt::AscendingOrder);
    lvBoreholes->setSortingEnabled(true);
    lvBoreholes->installEventFilter(this);
    ListLayout->addWidget(lvBoreholes, 1);
    auto *Hint = new QLabel(QStringLiteral("Doppelklick oder Eingabetaste: Bohrung bearbeiten · "
                                           "Klick auf einen Spaltenkopf: sortieren"),
                            FPanelList);
    Hint->setObjectName(QStringLiteral("LblBoreholeHint"));
    Hint->setWordWrap(true);
    Hint->setForegroundRole(QPalette::PlaceholderText);
    ListLayout->addWidget(Hint);

    auto *Separator = new QAction(this);
    Separator->setSeparator(true);
    auto *Separator2 = new QAction(this);
    Separator2->setSeparator(true);
    lvBoreholes->setContextMenuPolicy(Qt::ActionsContextMenu);
    lvBoreholes->addActions({AForm.NewBorehole, AForm.DuplicateBorehole, AForm.EditBorehole, AForm.DeleteBorehole,
                             Separator, AForm.ShowLayers, AForm.ShowWaterlevels, AForm.ShowSamples, Separator2,
                             AForm.PrintLayerSheet, AForm.ExportProfile, AForm.CompareProfiles, AForm.ExportBoreholes});
    connect(lvBoreholes, &QTreeWidget::itemDoubleClicked, this,
            [&AForm] { AForm.Guarded([&] { AForm.EditBoreholeExecute(AForm.TabSheetStart->lvBoreholes); }); });
    // The page follows the list: rows come and go, the window enables it with a catalogue.
    for (auto Signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(lvBoreholes->model(), Signal, this, [this] { UpdateState(); });
    connect(lvBoreholes->model(), &QAbstractItemModel::modelReset, this, [this] { UpdateState(); });

    QWidget *Strip = NewCommandStrip(FPanelList, {AForm.NewBorehole, AForm.DuplicateBorehole, AForm.EditBorehole,
                                                  AForm.DeleteBorehole, AForm.ShowLayers, AForm.ShowWaterlevels,
                                                  AForm.ShowSamples, AForm.PrintLayerSheet, AForm.ExportProfile,
                                                  AForm.CompareProfiles, AForm.ExportBoreholes});
    Strip->layout()->setContentsMargins(0, 4, 0, 0);
    ListLayout->addWidget(Strip);
    FStates->addWidget(FPanelList);

    // Top to bottom as on the screen.
    setTabOrder(EdtBoreholeFilter, lvBoreholes);
    if (auto *First = Strip->findChild<QToolButton *>())
        setTabOrder(lvBoreholes, First);
    setTabOrder(BtnNew, BtnOpen);
    setTabOrder(BtnOpen, BtnSample);
    FStates->setCurrentWidget(FPanelList);
    UpdateState();
}

TStartPage::~TStartPage()
{
    // The list empties itself as it goes, after the panels it would switch between.
    disconnect(lvBoreholes->model(), nullptr, this, nullptr);
    lvBoreholes->removeEventFilter(this);
    EdtBoreholeFilter->removeEventFilter(this);
}

bool TStartPage::eventFilter(QObject *AWatched, QEvent *AEvent)
{
    // Delete removes the selected borehole (after asking), Enter opens it, as in any list.
    if (AWatched == lvBoreholes && AEvent->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(AEvent)->key();
        if (Key == Qt::Key_Delete) {
            Form().Guarded([&] { Form().DeleteBoreholeExecute(lvBoreholes); });
            return true;
        }
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            Form().Guarded([&] { Form().EditBoreholeExecute(lvBoreholes); });
            return true;
        }
    }
    // The window enables the list exactly while a catalogue is open.
    if (AWatched == lvBoreholes && AEvent->type() == QEvent::EnabledChange)
        UpdateState();
    // The filter is no field of the catalogue: it takes input in a read-only one too,
    // whatever the window sets on the page's fields.
    if (AWatched == EdtBoreholeFilter && AEvent->type() == QEvent::ReadOnlyChange && EdtBoreholeFilter->isReadOnly())
        EdtBoreholeFilter->setReadOnly(false);
    // Down from the filter goes on into the rows it let through.
    if (AWatched == EdtBoreholeFilter && AEvent->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(AEvent)->key() == Qt::Key_Down) {
        lvBoreholes->setFocus(Qt::TabFocusReason);
        if (lvBoreholes->selectedItems().isEmpty() && FirstShownRow() >= 0)
            lvBoreholes->setCurrentItem(lvBoreholes->topLevelItem(FirstShownRow()));
        return true;
    }
    return TZavPage::eventFilter(AWatched, AEvent);
}

void TStartPage::showEvent(QShowEvent *AEvent)
{
    // The recent catalogues may have changed while another page was shown.
    if (FState == stNoCatalogue)
        FillRecentButtons();
    TZavPage::showEvent(AEvent);
}

void TStartPage::PageEnter()
{
    // A name changed on the details page may no longer match the filter.
    ApplyFilter();
    UpdateState();
}

void TStartPage::UpdateState()
{
    TState State = stList;
    if (!lvBoreholes->isEnabledTo(this))
        State = stNoCatalogue;
    else if (lvBoreholes->topLevelItemCount() == 0)
        State = stNoBorehole;
    FLblNoBoreholeText->setText(Form().CatalogueReadOnly()
                                    ? QStringLiteral("Dieser Katalog enthält keine Bohrung. Er ist schreibgeschützt, "
                                                     "es kann hier keine angelegt werden.")
                                    : QStringLiteral("Dieser Katalog enthält noch keine Bohrung. Legen Sie die "
                                                     "erste an; ihre Stammdaten bearbeiten Sie danach."));
    if (State == stNoCatalogue && FState != stNoCatalogue)
        FillRecentButtons();
    FState = State;
    FStates->setCurrentWidget(State == stNoCatalogue ? PanelNoCatalogue
                              : State == stNoBorehole ? PanelNoBorehole
                                                      : FPanelList);
    UpdateCount();
}

void TStartPage::FillRecentButtons()
{
    while (QLayoutItem *Item = FRecentButtons->takeAt(0)) {
        delete Item->widget();
        delete Item;
    }
    const QStringList Locations = RecentCatalogues();
    FLblRecent->setVisible(!Locations.isEmpty());
    QWidget *Previous = FLastStartButton;
    for (qsizetype I = 0; I < Locations.size(); ++I) {
        const QString Location = Locations[I];
        auto *Button = new QToolButton(PanelNoCatalogue);
        Button->setObjectName(QStringLiteral("BtnRecent%1").arg(I + 1));
        Button->setAutoRaise(true);
        Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        Button->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
        // File name first, its folder after it, shortened in its middle where long (the
        // page keeps to the window's least width); the whole path in the tool tip.
        const QFontMetrics Metrics = Button->fontMetrics();
        QString Shown = Metrics.elidedText(Location, Qt::ElideMiddle, 400);
        if (!TZavServerAddress::IsServerAddress(Location)) {
            const QFileInfo Info(Location);
            const QString Name = Info.fileName() + QStringLiteral(" – ");
            Shown = Name + Metrics.elidedText(QDir::toNativeSeparators(Info.path()), Qt::ElideMiddle,
                                              qMax(80, 400 - Metrics.horizontalAdvance(Name)));
        }
        Button->setText(Shown.replace(u'&', QStringLiteral("&&")));
        Button->setToolTip(QDir::toNativeSeparators(Location));
        Button->setAccessibleName(QStringLiteral("Zuletzt geöffnet: %1").arg(QDir::toNativeSeparators(Location)));
        connect(Button, &QToolButton::clicked, this,
                [this, Location] { Form().Guarded([&] { Form().OpenCatalogueFile(Location); }); });
        FRecentButtons->addWidget(Button, 0, Qt::AlignLeft);
        setTabOrder(Previous, Button);
        Previous = Button;
    }
}

void TStartPage::UpdateCount()
{
    const int Total = lvBoreholes->topLevelItemCount();
    int Shown = 0;
    for (int I = 0; I < Total; ++I)
        Shown += lvBoreholes->topLevelItem(I)->isHidden() ? 0 : 1;
    const QString Of = Total == 1 ? QStringLiteral("1 Bohrung") : QStringLiteral("%1 Bohrungen").arg(Total);
    FLblCount->setText(Shown == Total ? Of : QStringLiteral("%1 von %2").arg(Shown).arg(Of));
}

void TStartPage::ApplyFilter()
{
    const QString Text = EdtBoreholeFilter->text().trimmed();
    bool SelectedHidden = false;
    for (int I = 0; I < lvBoreholes->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = lvBoreholes->topLevelItem(I);
        bool Shown = Text.isEmpty();
        for (int Column : {colName, colLocID, colPrj_ID})
            Shown = Shown || Item->text(Column).contains(Text, Qt::CaseInsensitive);
        SelectedHidden = SelectedHidden || (!Shown && Item->isSelected());
        // Only where it changes: each change is work for the view.
        if (Item->isHidden() == Shown)
            Item->setHidden(!Shown);
    }
    if (SelectedHidden)
        lvBoreholes->selectionModel()->clear();
    UpdateCount();
}

void TStartPage::ClearFilter()
{
    EdtBoreholeFilter->clear();
    ApplyFilter();
}

QTreeWidgetItem *TStartPage::ItemOfBorehole(const QString &APrj_ID, int ALocID) const
{
    for (int I = 0; I < lvBoreholes->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = lvBoreholes->topLevelItem(I);
        const TZAV_Profil *Borehole = ProfilOf(Item);
        if (Borehole && Borehole->LocID() == ALocID && Borehole->Prj_ID() == APrj_ID)
            return Item;
    }
    return nullptr;
}

int TStartPage::FirstShownRow() const
{
    for (int I = 0; I < lvBoreholes->topLevelItemCount(); ++I) {
        if (!lvBoreholes->topLevelItem(I)->isHidden())
            return I;
    }
    return -1;
}

int TStartPage::LastShownRow() const
{
    for (int I = lvBoreholes->topLevelItemCount() - 1; I >= 0; --I) {
        if (!lvBoreholes->topLevelItem(I)->isHidden())
            return I;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// The window's database commands and borehole list

void TZAV3MainForm::CreateDatabaseExecute(QObject *)
{
    // The shown page's edits belong to the catalogue open now.
    LeaveToStartPage();
    const QString Path =
        ZavDialogs().GetSaveFileName(this, CatalogueSaveRequest(QStringLiteral("Neuen Bohrungskatalog anlegen"), QString()));
    if (Path.isEmpty())
        return;
    // Replacing the catalogue that is open: its connection goes first. A server catalogue
    // is no file that could be replaced.
    if (DatabaseOpen() && !DMBorehole->IsServer()
        && QFileInfo(DMBorehole->Filename()).absoluteFilePath() == QFileInfo(Path).absoluteFilePath())
        CloseCatalogue();
    // All or nothing: a failed write raises with its reason and leaves any old file.
    WriteDatabaseTemplate(Path, BuiltinDatabaseTemplate());
    ConnectAndOpen(Path);
}

void TZAV3MainForm::OpenDatabaseExecute(QObject *)
{
    LeaveToStartPage();
    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("Bohrungskatalog öffnen");
    Request.Filters = {OpenFilters, AccessFilter, AllFilesFilter};
    const QString Path = ZavDialogs().GetOpenFileName(this, Request);
    if (!Path.isEmpty())
        OpenCatalogueFile(Path);
}

void TZAV3MainForm::ConnectServerExecute(QObject *)
{
    // The shown page's edits belong to the catalogue open now.
    LeaveToStartPage();
    TServerConnectDialog Dialog(this);
    if (ZavDialogs().ExecDialog(&Dialog) != QDialog::Accepted)
        return;
    Dialog.Remember();
    OpenServerCatalogue(Dialog.Address(), Dialog.Password());
}

void TZAV3MainForm::OpenServerCatalogue(const QString &AAddress, const QString &APassword)
{
    LeaveToStartPage();
    QString Address = AAddress;
    QString Password = APassword;
    for (;;) {
        bool LoginRefused = false;
        if (ConnectAndOpen(Address, Password, &LoginRefused)) {
            SelectBoreholeRow(TabSheetStart->FirstShownRow());
            DatsetToActiveBorehole();
            return;
        }
        if (!LoginRefused)
            return;
        // libpq's English words stay out of the prompt; whether a password went with the
        // attempt tells the two cases apart.
        bool Given = !Password.isEmpty();
        try {
            const TZavServerAddress Server = TZavServerAddress::Parse(Address);
            Given = Given || !Server.Password.isEmpty();
            // The password asked for replaces one the address held.
            Address = Server.Display();
        } catch (const EDatabaseError &) {
            return; // refused at login, so it parsed; nothing to ask for otherwise
        }
        Password.clear();
        const QString Reason = Given ? QStringLiteral("Das Passwort wurde abgelehnt.")
                                     : QStringLiteral("Der Server verlangt ein Passwort.");
        if (!ZavDialogs().PasswordQuery(this, QStringLiteral("Anmeldung am Server"),
                                        QStringLiteral("%1\n\n%2\n\nPasswort:").arg(Reason, Address), Password))
            return;
    }
}

void TZAV3MainForm::OpenCatalogueFile(const QString &APath)
{
    LeaveToStartPage();
    if (TZavServerAddress::IsServerAddress(APath)) {
        OpenServerCatalogue(APath, QString());
        return;
    }
    QString Path = APath;
    // Access files cannot be written here: the catalogue is taken over into a new one.
    if (TZavAccessFile::IsAccessFile(Path)) {
        Path = TakeOverAccessCatalogue(Path);
        if (Path.isEmpty())
            return;
    }
    if (ConnectAndOpen(Path)) {
        SelectBoreholeRow(TabSheetStart->FirstShownRow());
        DatsetToActiveBorehole();
    }
}

void TZAV3MainForm::OpenSampleCatalogueExecute(QObject *)
{
    LeaveToStartPage();
    const QString Path = ZavDialogs().GetSaveFileName(
        this, CatalogueSaveRequest(QStringLiteral("Beispielkatalog speichern"),
                                   QDir(QDir::homePath()).filePath(QStringLiteral("Beispielkatalog.sqlite"))));
    if (Path.isEmpty())
        return;
    // The old connection closes first: its file may be the one replaced.
    CloseCatalogue();
    WriteSampleCatalogue(Path);
    OpenCatalogueFile(Path);
}

QString TZAV3MainForm::TakeOverAccessCatalogue(const QString &ASource)
{
    const QFileInfo Source(ASource);
    if (ZavDialogs().MessageDlg(this, TZavDialogs::mkInformation, QStringLiteral("Access-Bohrungskatalog übernehmen"),
                                QStringLiteral("Access-Dateien können hier nicht geändert werden; der Katalog wird "
                                               "deshalb vollständig in einen neuen Zavrex-Bohrungskatalog übernommen, "
                                               "mit dem Sie dann arbeiten."),
                                TZavDialogs::mbOK | TZavDialogs::mbCancel)
        != TZavDialogs::mbOK)
        return QString();
    const QString Target = ZavDialogs().GetSaveFileName(
        this, CatalogueSaveRequest(QStringLiteral("Neuen Bohrungskatalog speichern"),
                                   QDir(Source.absolutePath()).filePath(Source.completeBaseName() + QStringLiteral(".sqlite"))));
    if (Target.isEmpty())
        return QString();
    // The old connection closes first: its file may be the one replaced.
    CloseCatalogue();
    TAccessImportReport Report;
    {
        std::unique_ptr<TZavDialogs::TProgress> Progress =
            ZavDialogs().BeginProgress(this, QStringLiteral("Der Access-Bohrungskatalog wird übernommen ..."));
        Report = ImportAccessCatalogue(ASource, Target, [&Progress](const QString &ATable, int ADone, int ATotal) {
            return !Progress
                || Progress->Step(ATable.isEmpty() ? QString() : QStringLiteral("Tabelle %1").arg(ATable), ADone, ATotal);
        });
    }
    // One message names all that stayed behind: the new catalogue is not the whole file.
    QStringList LeftOut;
    if (!Report.SkippedTables.isEmpty())
        LeftOut.append(
            QStringLiteral("Nicht übernommene Tabellen: %1").arg(Report.SkippedTables.join(QStringLiteral(", "))));
    if (!Report.SkippedColumns.isEmpty())
        LeftOut.append(QStringLiteral("Spalten ohne Gegenstück im Bohrungskatalog, ausgelassen: %1")
                           .arg(Report.SkippedColumns.join(QStringLiteral(", "))));
    if (!LeftOut.isEmpty())
        ZavDialogs().MessageDlg(this, TZavDialogs::mkWarning, QStringLiteral("Nicht alles wurde übernommen"),
                                LeftOut.join(QStringLiteral("\n\n")), TZavDialogs::mbOK);
    return Target;
}

void TZAV3MainForm::CloseCatalogue()
{
    TabSheetStart->lvBoreholes->clear();
    FBoreholes->Clear();
    DMBorehole->ConnBorehole.Close();
    ConnectionStateToGUI();
}

bool TZAV3MainForm::ConnectAndOpen(const QString &APath, const QString &APassword, bool *ALoginRefused)
{
    // The new location is tried on a data module of its own first, connected with the same
    // checks (file, database, triggers, the four tables); only when that succeeds does the
    // one connection switch over. So a catalogue that cannot be opened leaves the open
    // one, its list and its selection untouched.
    TDMBorehole Probe;
    Probe.ConnBorehole.SetPassword(APassword);
    bool Opened = Probe.ConnectToDatabase(APath);
    QString Error = Probe.ConnectError();
    EDatabaseError::TKind Kind = Probe.ConnectErrorKind();
    Probe.ConnBorehole.Close();
    if (Opened) {
        // The old connection closes with the switch: nothing of its list may stay.
        TabSheetStart->lvBoreholes->clear();
        FBoreholes->Clear();
        DMBorehole->ConnBorehole.SetPassword(APassword);
        // Fails only when the location changed since the probe; the old catalogue is
        // closed by then and stays so.
        Opened = DMBorehole->ConnectToDatabase(APath);
        Error = DMBorehole->ConnectError();
        Kind = DMBorehole->ConnectErrorKind();
    }
    if (Opened) {
        DMBorehole->QyStamm.AfterOpen = [this](TZavDataSet &ADataset) { AfterOpenStammTable(ADataset); };
        DMBorehole->OpenTblBorehole();
        NoteRecentCatalogue(APath);
        return true;
    }
    ConnectionStateToGUI();
    if (Kind == EDatabaseError::ekLoginFailed && TZavServerAddress::IsServerAddress(APath)) {
        if (ALoginRefused)
            *ALoginRefused = true;
        return false;
    }
    ZavDialogs().MessageDlg(this, TZavDialogs::mkError, QStringLiteral("Bohrungskatalog kann nicht geöffnet werden"),
                            QStringLiteral("%1\n\n%2").arg(ShownAddress(APath), Error), TZavDialogs::mbOK);
    return false;
}

void TZAV3MainForm::AfterOpenStammTable(TZavDataSet &ADataset)
{
    // The borehole selected before stays selected when the new list still shows it.
    const TBoreholeKey Selected = KeyOf(ActiveBorehole());
    TabSheetStart->lvBoreholes->clear();
    FBoreholes->Clear();
    ADataset.First();
    while (!ADataset.Eof()) {
        auto Profil = std::make_unique<TZAV_Profil>();
        Profil->ReadFromDB(&ADataset);
        FBoreholes->Add(Profil.release());
        ADataset.Next();
    }
    UpdateBoreholesView();
    if (Selected.Valid) {
        QTreeWidgetItem *Item = TabSheetStart->ItemOfBorehole(Selected.Prj_ID, Selected.LocID);
        if (Item && !Item->isHidden()) {
            SelectBoreholeRow(TabSheetStart->lvBoreholes->indexOfTopLevelItem(Item));
            DatsetToActiveBorehole();
        }
    }
    ConnectionStateToGUI();
}

void TZAV3MainForm::UpdateBoreholesView()
{
    QTreeWidget *List = TabSheetStart->lvBoreholes;
    const TBoreholeKey Selected = KeyOf(ActiveBorehole());
    List->clear();
    {
        TUpdatesOff Frozen(List);
        // Added in the catalogue's order, sorted once after (at once, not when the event
        // loop next runs: row numbers count from then on); also when an error stops the
        // filling.
        List->setSortingEnabled(false);
        QList<QTreeWidgetItem *> Items;
        auto AddAndSort = [&] {
            // Filled first and added in one step: one insertion instead of one per row.
            List->addTopLevelItems(Items);
            List->setSortingEnabled(true);
            TabSheetStart->ApplyFilter();
        };
        Items.reserve(FBoreholes->Count());
        try {
            for (TObject *Object : *FBoreholes) {
                auto *Item = new TBoreholeItem;
                Items.append(Item);
                ZAV_Profil2LI(static_cast<TZAV_Profil *>(Object), Item);
            }
        } catch (...) {
            AddAndSort();
            throw;
        }
        AddAndSort();
    }
    if (Selected.Valid) {
        QTreeWidgetItem *Item = TabSheetStart->ItemOfBorehole(Selected.Prj_ID, Selected.LocID);
        if (Item && !Item->isHidden())
            SelectBoreholeRow(List->indexOfTopLevelItem(Item));
    }
}

void TZAV3MainForm::ZAV_Profil2LI(TZAV_Profil *AProfil, QTreeWidgetItem *AListItem) const
{
    if (!AProfil || !AListItem)
        return;
    for (int I = 1; I < TStartPage::colCount; ++I)
        AListItem->setText(I, QString());
    AListItem->setData(TStartPage::colName, Qt::UserRole, QVariant::fromValue(static_cast<void *>(static_cast<TObject *>(AProfil))));
    AListItem->setText(TStartPage::colName, AProfil->Name());
    // Identifiers read as they are stored, without digit grouping.
    AListItem->setText(TStartPage::colLocID, QString::number(AProfil->LocID()));
    AListItem->setText(TStartPage::colPrj_ID, AProfil->Prj_ID());
    AListItem->setText(TStartPage::colX, GeneralNumber(AProfil->X()));
    AListItem->setText(TStartPage::colY, GeneralNumber(AProfil->Y()));
    AListItem->setText(TStartPage::colXYsys, ClearTextOf(wbKSys, AProfil->XYsys()));
    AListItem->setText(TStartPage::colMaxDepth, GeneralNumber(AProfil->MaxDepth()));
    AListItem->setText(TStartPage::colZ, GeneralNumber(AProfil->Z()));
    AListItem->setText(TStartPage::colZsys, ClearTextOf(wbHSys, AProfil->Zsys()));
    const std::pair<int, double> Numbers[] = {{TStartPage::colLocID, AProfil->LocID()}, {TStartPage::colX, AProfil->X()},
                                              {TStartPage::colY, AProfil->Y()}, {TStartPage::colMaxDepth, AProfil->MaxDepth()},
                                              {TStartPage::colZ, AProfil->Z()}};
    for (const auto &[Column, Value] : Numbers) {
        AListItem->setData(Column, TStartPage::SortRole, Value);
        AListItem->setTextAlignment(Column, Qt::AlignRight | Qt::AlignVCenter);
    }
}

TZAV_Profil *TZAV3MainForm::GetActiveBorehole() const
{
    const QList<QTreeWidgetItem *> Selected = TabSheetStart->lvBoreholes->selectedItems();
    // A row the filter hides is not worked on, even where it is still selected.
    if (Selected.isEmpty() || Selected.constFirst()->isHidden())
        return nullptr;
    return ProfilOf(Selected.constFirst());
}

QTreeWidgetItem *TZAV3MainForm::FindDataObject(QTreeWidget *AListview, const TObject *ADataObject) const
{
    if (!AListview || !ADataObject)
        return nullptr;
    for (int I = 0; I < AListview->topLevelItemCount(); ++I) {
        QTreeWidgetItem *Item = AListview->topLevelItem(I);
        const auto *Object = static_cast<const TObject *>(Item->data(0, Qt::UserRole).value<void *>());
        if (Object == ADataObject)
            return Item;
    }
    return nullptr;
}

bool TZAV3MainForm::DatsetToActiveBorehole()
{
    const TZAV_Profil *Borehole = ActiveBorehole();
    if (!Borehole)
        return false;
    // The project too: another project may have a borehole of the same LOCID. PRJ_ID NULL
    // reads as empty text, as the borehole read it.
    TZavQuery &Q = DMBorehole->QyStamm;
    for (Q.First(); !Q.Eof(); Q.Next()) {
        if (Q.FieldByName(QStringLiteral("LOCID")).AsInteger() == Borehole->LocID()
            && Q.FieldByName(QStringLiteral("PRJ_ID")).AsString() == Borehole->Prj_ID())
            return true;
    }
    return false;
}

bool TZAV3MainForm::SelectBorehole(const QString &APrj_ID, int ALocID)
{
    QTreeWidgetItem *Item = TabSheetStart->ItemOfBorehole(APrj_ID, ALocID);
    // The borehole the user is taken to must be seen: a filter that hides it goes.
    if (Item && Item->isHidden())
        TabSheetStart->ClearFilter();
    SelectBoreholeRow(Item ? TabSheetStart->lvBoreholes->indexOfTopLevelItem(Item) : -1);
    return Item && DatsetToActiveBorehole();
}

void TZAV3MainForm::SelectBoreholeRow(int ARow)
{
    QTreeWidget *List = TabSheetStart->lvBoreholes;
    List->clearSelection();
    QTreeWidgetItem *Item = ARow >= 0 ? List->topLevelItem(ARow) : nullptr;
    if (Item && !Item->isHidden()) {
        List->setCurrentItem(Item);
        Item->setSelected(true);
        List->scrollToItem(Item);
    }
}

QString TZAV3MainForm::SuggestedFolder() const
{
    if (!DMBorehole || DMBorehole->Filename().isEmpty() || DMBorehole->IsServer())
        return QDir::homePath();
    return QFileInfo(DMBorehole->Filename()).absolutePath();
}

TZAV_Profil *TZAV3MainForm::BoreholeToWorkOn(bool AOptional)
{
    if (!DatabaseOpen()) {
        ShowCannotAct(WhyCannotAct(EditBorehole));
        return nullptr;
    }
    // The rebuilt list releases every borehole a detail page might show.
    LeaveToStartPage();
    TZAV_Profil *Active = ActiveBorehole();
    // Reached by the Delete key as well, and the list may have lost its row meanwhile.
    if (!Active && !AOptional)
        ShowCannotAct(WhyCannotAct(EditBorehole));
    return Active;
}

void TZAV3MainForm::NewBoreholeExecute(QObject *)
{
    if (!DatabaseOpen())
        return;
    // The rebuilt list releases every borehole a detail page might show.
    LeaveToStartPage();
    const int LocID = DMBorehole->AddBorehole();
    DMBorehole->OpenTblBorehole();
    // Found by its key: another user may have added boreholes meanwhile.
    if (!SelectBorehole(NewBoreholePrj_ID, LocID))
        throw EDatabaseError(VanishedNewBorehole.arg(QStringLiteral("neue Bohrung")), QString(),
                             EDatabaseError::ekRowDeleted);
    ShowPage(piDetails);
    TabSheetBHDetails->edtName->setFocus(Qt::OtherFocusReason); // a new borehole starts with its name
}

void TZAV3MainForm::EditBoreholeExecute(QObject *)
{
    if (!DatabaseOpen() || !DatsetToActiveBorehole())
        return;
    ShowPage(piDetails);
}

void TZAV3MainForm::DuplicateBoreholeExecute(QObject *)
{
    const TZAV_Profil *Borehole = BoreholeToWorkOn();
    if (!Borehole)
        return;
    // The copy keeps the project of its source.
    const QString Prj_ID = Borehole->Prj_ID();
    int LocID = 0;
    try {
        LocID = DMBorehole->DuplicateBorehole(Borehole->LocID(), Prj_ID);
    } catch (const EDatabaseError &E) {
        // Deleted by another user since the list was read: the list shows what is left.
        if (E.Kind() == EDatabaseError::ekRowDeleted)
            DMBorehole->OpenTblBorehole();
        throw;
    }
    DMBorehole->OpenTblBorehole();
    if (!SelectBorehole(Prj_ID, LocID))
        throw EDatabaseError(VanishedNewBorehole.arg(QStringLiteral("Kopie der Bohrung")), QString(),
                             EDatabaseError::ekRowDeleted);
    ShowPage(piDetails);
    TabSheetBHDetails->edtName->setFocus();
}

void TZAV3MainForm::DeleteBoreholeExecute(QObject *)
{
    const TZAV_Profil *Borehole = BoreholeToWorkOn();
    if (!Borehole)
        return;
    const int LocID = Borehole->LocID();
    const QString Prj_ID = Borehole->Prj_ID();
    QString Text = QStringLiteral("Bohrung, zugehörige Schichten, Proben und Wasserspiegel werden gelöscht");
    // Rows in tables the program does not show go too; the user should know which.
    const QStringList Others = DMBorehole->OtherTablesOfBorehole(LocID, Prj_ID);
    if (!Others.isEmpty())
        Text += QStringLiteral("\n\nAuch ihre Einträge in %1 werden gelöscht.").arg(Others.join(QStringLiteral(", ")));
    if (ZavDialogs().MessageDlg(this, TZavDialogs::mkConfirmation, QStringLiteral("<%1> löschen?").arg(Borehole->Name()),
                                Text, TZavDialogs::mbYes | TZavDialogs::mbCancel)
        != TZavDialogs::mbYes)
        return;
    if (DMBorehole->DeleteBorehole(LocID, Prj_ID, true)) {
        DMBorehole->OpenTblBorehole();
        SelectBoreholeRow(TabSheetStart->LastShownRow());
    }
}
