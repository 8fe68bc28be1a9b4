/*
 * The main window of the borehole editor. It turns a static command table into QActions, builds
 * the frame (a stacked page control with a search panel beside it), adds menus and a toolbar, and
 * loads a dictionary set. Every table command runs through RunCommand and is gated by CanAct.
 * WhyCannotAct is the one source of refusal reasons, used for enabled states and tool tips
 * (UpdateCommandStates), for refused keys (keyPressEvent) and at run time. Leaving a page goes
 * through PageControl1Changing, where PageLeave writes back. Showing a page goes through ShowPage
 * and PageControl1Change, where PageEnter runs and the read-only state is applied.
 */
#include "MainForm.h"

#include "AppSettings.h"
#include "DMBorehole.h"
#include "DetailsPage.h"
#include "DictionariesPage.h"
#include "FormZAVDict.h"
#include "LayerPage.h"
#include "ManualWindow.h"
#include "OptionsDialog.h"
#include "SamplePage.h"
#include "SearchPanel.h"
#include "StartPage.h"
#include "WaterlevelPage.h"
#include "ZAVDictionaries.h"
#include "ZAV_Profil.h"
#include "ZavDialogs.h"
#include "ZavError.h"
#include "ZavIcons.h"

#include <QAction>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// The one main form. The constructor sets it and the destructor clears it only if it still points
// to that form.
TZAV3MainForm *ZAV3MainForm = nullptr;

namespace {

// One row of the command table.
struct TCommandInfo
{
    // Pointer to the form's QAction* field that CreateCommands fills; UpdateCommandStates and
    // keyPressEvent read the action back through it.
    QAction *TZAV3MainForm::*Member;
    const char *Name;
    // Stored as the action's "category" property, empty text included.
    const char16_t *Category; // empty: none
    const char16_t *Caption;
    const char16_t *Hint; // empty: none
    // Any non-negative value is cast to TZavImage for ZavIcon.
    int Image;            // TZavImage, -1: none
    // A standard key wins; with UnknownKey, OwnKey is used instead, and with both unset the
    // command has no shortcut.
    QKeySequence::StandardKey Key;
    // Read only when Key is UnknownKey; an empty string leaves the action without a shortcut.
    const char *OwnKey; // portable text, where the platform has no standard key
    // Called with the triggering action as Sender, and only after CanAct has allowed it.
    void (TZAV3MainForm::*Execute)(QObject *Sender);
};

using F = TZAV3MainForm;
// Actions are created in this order, and keyPressEvent takes the first entry whose shortcuts hold
// the pressed key. Entries with UnknownKey and an empty OwnKey, such as DeleteLayer, get no
// shortcut at all.
const TCommandInfo Commands[] = {
    {&F::CreateDicts, "CreateDicts", u"Dictionary", u"Wörterbücher erstellen", u"", -1, QKeySequence::UnknownKey,
     "F5", &F::CreateDictsExecute},
    {&F::SaveDictToFile, "SaveDictToFile", u"Dictionary", u"Wörterbuch speichern", u"", -1, QKeySequence::UnknownKey,
     "Ctrl+Shift+K", &F::SaveDictToFileExecute},
    {&F::SaveBorehole, "SaveBorehole", u"Borehole", u"Bohrung speichern", u"", -1, QKeySequence::UnknownKey, "Ctrl+S",
     &F::SaveBoreholeExecute},
    {&F::CreateDatabase, "CreateDatabase", u"Database", u"Neu", u"Erstellt eine neue Datenbank", imDocumentEmpty,
     QKeySequence::New, "", &F::CreateDatabaseExecute},
    {&F::OpenDatabase, "OpenDatabase", u"Database", u"Öffnen...", u"Öffnet eine bestehende Datenbank", imFolderOpen,
     QKeySequence::Open, "", &F::OpenDatabaseExecute},
    {&F::ConnectServer, "ConnectServer", u"Database", u"Mit Server verbinden...",
     u"Öffnet einen Bohrungskatalog auf einem PostgreSQL-Server", -1, QKeySequence::UnknownKey, "Ctrl+Shift+O",
     &F::ConnectServerExecute},
    {&F::ProgramExit, "ProgramExit", u"", u"Beenden", u"Schließt das Programm", imClose, QKeySequence::Quit, "",
     &F::ProgramExitExecute},
    {&F::NewBorehole, "NewBorehole", u"Borehole", u"Neue Bohrung", u"", -1, QKeySequence::UnknownKey, "Ctrl+Shift+B",
     &F::NewBoreholeExecute},
    {&F::ViewSearchPanel, "ViewSearchPanel", u"", u"Suchfeld anzeigen",
     u"zur Suche von Kürzeln oder Klartext im Wörterbuch", imMagnifyingGlass, QKeySequence::UnknownKey, "F3",
     &F::ViewSearchPanelExecute},
    {&F::EditBorehole, "EditBorehole", u"Borehole", u"Bohrung bearbeiten", u"", -1, QKeySequence::UnknownKey, "Ctrl+1",
     &F::EditBoreholeExecute},
    // Deleting takes Delete in the list of what it deletes (the pages' key handling).
    {&F::DeleteBorehole, "DeleteBorehole", u"Borehole", u"Bohrung löschen", u"", imDelete, QKeySequence::UnknownKey,
     "", &F::DeleteBoreholeExecute},
    {&F::ShowLayers, "ShowLayers", u"Borehole", u"Schichten", u"", -1, QKeySequence::UnknownKey, "Ctrl+2",
     &F::ShowLayersExecute},
    {&F::NewLayer, "NewLayer", u"Borehole", u"Neue Schicht", u"", -1, QKeySequence::UnknownKey, "Ctrl+Shift+S",
     &F::NewLayerExecute},
    {&F::DeleteLayer, "DeleteLayer", u"Borehole", u"Schicht löschen", u"Markierte Schicht/Unterschicht löschen",
     imDelete, QKeySequence::UnknownKey, "", &F::DeleteLayerExecute},
    {&F::NewSublayer, "NewSublayer", u"Borehole", u"Neue Unterschicht",
     u"Erstellt für die markierte Schicht eine Unterschicht", -1, QKeySequence::UnknownKey, "Ctrl+Shift+U",
     &F::NewSublayerExecute},
    {&F::NewWaterlevel, "NewWaterlevel", u"Borehole", u"Neuer Wasserstand", u"", -1, QKeySequence::UnknownKey,
     "Ctrl+Shift+W", &F::NewWaterlevelExecute},
    {&F::DeleteWaterlevel, "DeleteWaterlevel", u"Borehole", u"Wasserstand löschen", u"", imDelete,
     QKeySequence::UnknownKey, "", &F::DeleteWaterlevelExecute},
    {&F::ShowWaterlevels, "ShowWaterlevels", u"Borehole", u"Wasserstände", u"", -1, QKeySequence::UnknownKey, "Ctrl+3",
     &F::ShowWaterlevelsExecute},
    {&F::ShowSamples, "ShowSamples", u"Borehole", u"Proben", u"", -1, QKeySequence::UnknownKey, "Ctrl+4",
     &F::ShowSamplesExecute},
    {&F::NewSample, "NewSample", u"Borehole", u"Neue Probe", u"", -1, QKeySequence::UnknownKey, "Ctrl+Shift+P",
     &F::NewSampleExecute},
    {&F::DeleteSample, "DeleteSample", u"Borehole", u"Probe löschen", u"", imDelete, QKeySequence::UnknownKey, "",
     &F::DeleteSampleExecute},
    {&F::DuplicateBorehole, "DuplicateBorehole", u"Borehole", u"Bohrung duplizieren",
     u"Erstellt eine Kopie der aktuellen Bohrung (nur Stammdaten)", -1, QKeySequence::UnknownKey, "Ctrl+Shift+D",
     &F::DuplicateBoreholeExecute},
    {&F::PrintLayerSheet, "PrintLayerSheet", u"Borehole", u"Schichtenverzeichnis drucken...",
     u"Schreibt das Schichtenverzeichnis der markierten Bohrung als PDF-Datei", -1, QKeySequence::Print, "",
     &F::PrintLayerSheetExecute},
    {&F::ExportProfile, "ExportProfile", u"Borehole", u"Profil exportieren...",
     u"Schreibt das gezeichnete Profil der markierten Bohrung als PDF-, SVG- oder PNG-Datei", -1,
     QKeySequence::UnknownKey, "Ctrl+Shift+R", &F::ExportProfileExecute},
    {&F::CompareProfiles, "CompareProfiles", u"Borehole", u"Profile nebeneinander...",
     u"Zeichnet die Profile mehrerer Bohrungen nebeneinander, zum Drucken oder als PDF-, SVG- oder PNG-Datei", -1,
     QKeySequence::UnknownKey, "Ctrl+Shift+N", &F::CompareProfilesExecute},
    {&F::ExportBoreholes, "ExportBoreholes", u"Borehole", u"Bohrungen exportieren...",
     u"Schreibt Stammdaten, Schichten, Wasserstände oder Proben als CSV-Datei", -1, QKeySequence::UnknownKey,
     "Ctrl+Shift+E", &F::ExportBoreholesExecute},
};

// A heading of a dictionary: a code of digits and dots that holds a dot ("3.2", "1.1.2").
// Every other entry, "0086" or "0" included, is one to choose.
bool IsHeadingCode(const QString &AText)
{
    // Without a dot a code is never a heading, so "0086" and "12" stay selectable.
    if (!AText.contains(u'.'))
        return false;
    // Any character other than a digit or a dot rules it out: "3.2" is a heading, "3.2a" is not,
    // and a lone "." counts as one.
    for (const QChar C : AText) {
        if (C != u'.' && (C < u'0' || C > u'9'))
            return false;
    }
    return true;
}

// What a clear text reads as: two texts differing only in case or spacing read alike.
QString ReadsAs(const TZAVAtom *AAtom)
{
    // simplified() trims and collapses runs of whitespace, and toCaseFolded() removes case, so "
    // Ton  Sand" and "ton sand" give the same key.
    return AAtom->ClearText().simplified().toCaseFolded();
}

// How an entry reads in a pick list: its clear text, with its code where another entry
// reads alike (AReadings counts the entries per reading: "Sonstiges (X1)"), and its code
// alone without a clear text, which would look like the empty entry.
QString ShownTextOfAtom(const TZAVAtom *AAtom, const QHash<QString, int> &AReadings)
{
    // An empty reading means the clear text is empty or only spaces, so the code is shown alone,
    // whatever the count.
    const QString Reading = ReadsAs(AAtom);
    if (Reading.isEmpty())
        return AAtom->Abbr();
    // For example, with two entries reading "sonstiges", Readings holds 2 for that key, and the
    // entry with code X1 shows as "Sonstiges (X1)".
    if (AReadings.value(Reading) > 1)
        return QStringLiteral("%1 (%2)").arg(AAtom->ClearText(), AAtom->Abbr());
    return AAtom->ClearText();
}

} // namespace

// The order matters: CreateMenusAndToolBar places the actions CreateCommands made, and FormCreate
// uses the pages, the search panel and ViewSearchPanel.
TZAV3MainForm::TZAV3MainForm(QWidget *AParent)
    : QMainWindow(AParent)
{
    // Set before any part is built, so the global is already valid while the form is being
    // constructed.
    ZAV3MainForm = this;
    CreateCommands();
    CreateFrame();
    CreateMenusAndToolBar();
    FormCreate();
}

TZAV3MainForm::~TZAV3MainForm()
{
    // Drops the active records without writing them back, then frees the borehole list and the
    // dictionary set.
    FormDestroy();
    if (ZAV3MainForm == this)
        ZAV3MainForm = nullptr;
}

void TZAV3MainForm::CreateCommands()
{
    for (const TCommandInfo &Info : Commands) {
        // Parented to the form, which owns it; the caption with its "&" mnemonic is also the
        // heading RunCommand receives.
        auto *Action = new QAction(QString::fromUtf16(Info.Caption), this);
        Action->setObjectName(QString::fromLatin1(Info.Name));
        Action->setProperty("category", QString::fromUtf16(Info.Category));
        const QString Hint = QString::fromUtf16(Info.Hint);
        // With no hint, no tool tip is set; QAction's toolTip() then falls back to the caption,
        // and that is what "zavHint" stores below.
        if (!Hint.isEmpty()) {
            Action->setToolTip(Hint);
            Action->setStatusTip(Hint);
        }
        if (Info.Image >= 0)
            Action->setIcon(ZavIcon(TZavImage(Info.Image)));
        // A standard key can stand for several sequences on one platform, so setShortcuts takes
        // all of them.
        if (Info.Key != QKeySequence::UnknownKey)
            Action->setShortcuts(Info.Key);
        else if (*Info.OwnKey)
            Action->setShortcut(QKeySequence(QString::fromLatin1(Info.OwnKey), QKeySequence::PortableText));
        // Copied into a local so the lambda captures only the member-function pointer by value.
        const auto Execute = Info.Execute;
        // CanAct checks again at run time, because an action can be triggered while its enabled
        // state is stale; when it refuses, the reason goes to the status bar and Execute is
        // skipped.
        connect(Action, &QAction::triggered, this, [this, Execute, Action] {
            RunCommand(Action->text(), [&] {
                if (CanAct(Action))
                    (this->*Execute)(Action);
            });
        });
        // The tool tip as set here; UpdateCommandStates adds the key and any reason to wait.
        Action->setProperty("zavHint", Action->toolTip());
        // Fills the form field named by the table row.
        this->*Info.Member = Action;
    }
    // Made checkable so the toolbar button shows whether the panel is open; ViewSearchPanelExecute
    // keeps the check in step with the panel.
    ViewSearchPanel->setCheckable(true);
    // The window's own commands work wherever the focus is.
    for (QAction *Action : {CreateDatabase, OpenDatabase, ProgramExit, ViewSearchPanel})
        addAction(Action);
}

void TZAV3MainForm::CreateFrame()
{
    auto *Central = new QWidget(this);
    auto *Outer = new QVBoxLayout(Central);
    Outer->setContentsMargins(0, 0, 0, 0);
    Outer->setSpacing(0);

    PanelTop = new QWidget(Central);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(41);
    auto *TopLayout = new QHBoxLayout(PanelTop);
    TopLayout->setContentsMargins(8, 4, 8, 4);
    BtnBack = new QToolButton(PanelTop);
    BtnBack->setObjectName(QStringLiteral("BtnBack"));
    BtnBack->setIcon(ZavIcon(imArrowLeft));
    BtnBack->setIconSize(QSize(32, 32));
    BtnBack->setFixedSize(37, 32);
    BtnBack->setAutoRaise(true);
    BtnBack->setToolTip(QStringLiteral("Zurück"));
    BtnBack->setAccessibleName(QStringLiteral("Zurück"));
    // Guarded handles errors from the back click; unlike RunCommand it passes no command caption.
    connect(BtnBack, &QToolButton::clicked, this, [this] { Guarded([&] { BtnBackClick(BtnBack); }); });
    // Escape and Alt+Left go back as the arrow does.
    auto *GoBack = new QAction(QStringLiteral("Zurück"), this);
    GoBack->setObjectName(QStringLiteral("GoBack"));
    GoBack->setShortcuts({QKeySequence(Qt::Key_Escape), QKeySequence(Qt::ALT | Qt::Key_Left)});
    addAction(GoBack);
    connect(GoBack, &QAction::triggered, this, [this] {
        Guarded([&] {
            // The top panel, and with it the back arrow, is hidden on the start page, but the
            // shortcuts still fire there, so they only explain in the status bar for 5 seconds.
            if (PageControl1->currentIndex() == piStart)
                statusBar()->showMessage(QStringLiteral("Die Startseite ist die erste Seite; zurück geht es nicht weiter."),
                                         5000);
            else
                BtnBackClick(BtnBack);
        });
    });
    TopLayout->addWidget(BtnBack);
    TopLayout->addStretch();
    auto *BtnForward = new QToolButton(PanelTop); // kept from the original layout, never shown
    BtnForward->setIcon(ZavIcon(imArrowRight));
    BtnForward->hide();
    TopLayout->addWidget(BtnForward);
    Outer->addWidget(PanelTop);

    Splitter1 = new QSplitter(Qt::Horizontal, Central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(4);
    Splitter1->setChildrenCollapsible(false);
    // Parented to the splitter here; addWidget below places it first, before the search panel.
    PageControl1 = new QStackedWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setContentsMargins(8, 0, 0, 0);

    TabSheet1 = new TDictionariesPage(*this);
    TabSheetStart = new TStartPage(*this);
    TabSheetBHDetails = new TDetailsPage(*this);
    TabSheetSchichten = new TLayerPage(*this);
    TabSheetWaterlevels = new TWaterlevelPage(*this);
    TabSheetSamples = new TSamplePage(*this);
    // Page indices follow this insertion order. Page() casts whatever widget stands at an index to
    // TZavPage, so only pages go into this control.
    for (TZavPage *P : std::initializer_list<TZavPage *>{TabSheet1, TabSheetStart, TabSheetBHDetails, TabSheetSchichten,
                                                         TabSheetWaterlevels, TabSheetSamples})
        PageControl1->addWidget(P);

    // After each page's own handler, which makes the chosen row the one worked on.
    for (QTreeWidget *List : {TabSheetStart->lvBoreholes, TabSheetSchichten->lvLayers, TabSheetWaterlevels->List,
                              TabSheetSamples->List})
        connect(List, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateCommandStates(); });
    // The search panel is the splitter's second pane; the main menu toggles its visibility.
    PanelSearch = new TSearchPanel(*this, Splitter1);
    Splitter1->addWidget(PageControl1);
    Splitter1->addWidget(PanelSearch);
    // The pages take all extra width while the search panel keeps its size; the start sizes 965 +
    // 264 add up to the window width of 1229 set below.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({965, 264});
    Outer->addWidget(Splitter1, 1);
    setCentralWidget(Central);
    // statusBar() creates the status bar on its first call, so it exists before any message is
    // shown.
    statusBar();

    setMinimumSize(500, 600);
    resize(1229, 660);
    // The window is centred on the primary screen's available area; without a screen it stays
    // where the system puts it.
    if (const QScreen *Screen = QGuiApplication::primaryScreen()) {
        QRect Frame(QPoint(), size());
        Frame.moveCenter(Screen->availableGeometry().center());
        move(Frame.topLeft());
    }
}

// Runs after CreateCommands, because it places the command actions in the toolbar and menus.
void TZAV3MainForm::CreateMenusAndToolBar()
{
    ToolBar1 = addToolBar(QStringLiteral("Werkzeugleiste"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setIconSize(QSize(24, 24));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setMovable(false);
    ToolBar1->setContentsMargins(8, 0, 0, 0);
    ToolBar1->addAction(CreateDatabase);
    ToolBar1->addAction(OpenDatabase);
    ToolBar1->addSeparator();
    ToolBar1->addAction(ViewSearchPanel);

    QMenu *Datei = menuBar()->addMenu(QStringLiteral("&Datei"));
    Datei->addAction(CreateDatabase);
    Datei->addAction(OpenDatabase);
    Datei->addAction(ConnectServer);
    // Not in the command table, so UpdateCommandStates never disables it and CanAct never checks
    // it; it still runs through RunCommand for the error heading.
    QAction *OpenSample = Datei->addAction(QStringLiteral("&Beispielkatalog öffnen..."));
    OpenSample->setObjectName(QStringLiteral("OpenSampleCatalogue"));
    OpenSample->setStatusTip(QStringLiteral("Legt einen kleinen Beispielkatalog an und öffnet ihn"));
    connect(OpenSample, &QAction::triggered, this,
            [this, OpenSample] { RunCommand(OpenSample->text(), [&] { OpenSampleCatalogueExecute(OpenSample); }); });
    // The catalogues opened last, read anew each time the menu opens.
    QMenu *Recent = Datei->addMenu(QStringLiteral("&Zuletzt geöffnet"));
    Recent->setObjectName(QStringLiteral("RecentMenu"));
    // The list is filled now and again each time the menu opens, so catalogues opened in the
    // meantime show up.
    connect(Recent, &QMenu::aboutToShow, this, [this, Recent] { FillRecentMenu(Recent); });
    FillRecentMenu(Recent);
    Datei->addSeparator();
    Datei->addAction(PrintLayerSheet);
    Datei->addAction(ExportProfile);
    Datei->addAction(CompareProfiles);
    Datei->addAction(ExportBoreholes);
    Datei->addSeparator();
    Datei->addAction(ProgramExit);
    // What works on the selected borehole, with the keys the page buttons do not show.
    QMenu *BoreholeMenu = menuBar()->addMenu(QStringLiteral("&Bohrung"));
    BoreholeMenu->setObjectName(QStringLiteral("BoreholeMenu"));
    BoreholeMenu->setToolTipsVisible(true);
    BoreholeMenu->addActions({NewBorehole, EditBorehole, DuplicateBorehole});
    BoreholeMenu->addSeparator();
    BoreholeMenu->addActions({ShowLayers, ShowWaterlevels, ShowSamples});
    // Lets a disabled file command show, on hover, the reason that UpdateCommandStates appended to
    // its tool tip.
    Datei->setToolTipsVisible(true);
    QMenu *Extras = menuBar()->addMenu(QStringLiteral("&Extras"));
    QAction *Options = Extras->addAction(QStringLiteral("&Optionen..."));
    Options->setObjectName(QStringLiteral("Options"));
    Options->setStatusTip(QStringLiteral("Katalog beim Start, Zahl der zuletzt geöffneten Kataloge"));
    connect(Options, &QAction::triggered, this, [this, Options] {
        RunCommand(Options->text(), [&] {
            // The dialog lives on the stack for this call; its settings are saved only when it is
            // accepted.
            TOptionsDialog Dialog(this);
            if (ZavDialogs().ExecDialog(&Dialog) == QDialog::Accepted)
                Dialog.Save();
        });
    });
    // Ctrl+F: the search panel, shown if it is not, with the cursor in its field.
    QAction *Find = Extras->addAction(QStringLiteral("Im Wörterbuch &suchen"));
    Find->setObjectName(QStringLiteral("FindInDictionaries"));
    Find->setShortcut(QKeySequence::Find);
    Find->setStatusTip(QStringLiteral("Zeigt das Suchfeld und setzt den Cursor hinein"));
    connect(Find, &QAction::triggered, this, [this] {
        Guarded([&] {
            // Only opens a hidden panel, because ViewSearchPanelExecute toggles, and calling it on
            // a shown panel would close it.
            if (!PanelSearch->isVisible())
                ViewSearchPanelExecute(nullptr);
            PanelSearch->edtSearch->setFocus(Qt::ShortcutFocusReason);
            // Selecting the old search text lets the user type over it at once.
            PanelSearch->edtSearch->selectAll();
        });
    });
    Extras->addSeparator();
    QAction *EditDictionaries = Extras->addAction(QStringLiteral("&Wörterbücher..."));
    EditDictionaries->setObjectName(QStringLiteral("EditDictionaries"));
    EditDictionaries->setStatusTip(QStringLiteral("Zeigt die Wörterbücher und lädt einen anderen Wörterbuchsatz"));
    connect(EditDictionaries, &QAction::triggered, this, [this, EditDictionaries] {
        RunCommand(EditDictionaries->text(), [&] { EditDictionariesExecute(EditDictionaries); });
    });
    QMenu *Hilfe = menuBar()->addMenu(QStringLiteral("&Hilfe"));
    QAction *Manual = Hilfe->addAction(QStringLiteral("&Handbuch"));
    Manual->setObjectName(QStringLiteral("ShowManual"));
    Manual->setShortcut(QKeySequence(Qt::Key_F1));
    Manual->setStatusTip(QStringLiteral("Zeigt das Handbuch in einem eigenen Fenster"));
    connect(Manual, &QAction::triggered, this, [this] { Guarded([&] { ShowManualWindow(this); }); });
    QAction *Info = Hilfe->addAction(QStringLiteral("&Info"));
    Info->setObjectName(QStringLiteral("HelpInfo"));
    connect(Info, &QAction::triggered, this, [this, Info] { Guarded([&] { InfoExecute(Info); }); });
}

void TZAV3MainForm::InfoExecute(QObject *)
{
    // The heading joins the program name with the build's version macro; the body names the
    // dictionary source that LoadStartSet or ReplaceDictionaries recorded.
    ZavDialogs().MessageDlg(
        this, TZavDialogs::mkInformation, QStringLiteral("%1 %2").arg(fProgramName, QStringLiteral(ZAVREX_VERSION)),
        QStringLiteral("Editor für geologische Bohrungsdaten: Stammdaten, Schichten nach SEP 3, Wasserstände und "
                       "Proben.\n\nWörterbücher in Gebrauch: %1\n\nVerwendet Qt %2 (LGPL 3), SQLite (gemeinfrei) und "
                       "mdbtools (LGPL 2).")
            .arg(FDictionarySource, QString::fromLatin1(qVersion())),
        TZavDialogs::mbOK);
}

void TZAV3MainForm::FormCreate()
{
    // Step 1 (null reads as empty text) is how the engine layer reads fields anyway.
    fProgramName = QStringLiteral("Zavrex");
    // The program starts on the start page, with the search panel and the top bar (back arrow)
    // hidden.
    PageControl1->setCurrentIndex(piStart);
    ViewSearchPanel->setChecked(false);
    PanelSearch->hide();
    PanelTop->hide();
    FBoreholes = new TQDObjectList(true);

    // The global set is a raw pointer owned by the form; any earlier set is freed before the start
    // set takes its place.
    delete ZAV_Dictionaries;
    ZAV_Dictionaries = LoadStartSet().release();
    // The set is shown before the connection state, which calls UpdateCommandStates again with the
    // catalogue closed.
    ShowDictionaries();
    ConnectionStateToGUI();
}

// Returns the kept set at DefaultDictionarySetPath() if that file exists and reads; otherwise it
// returns the set built into the resources. FDictionarySource records which of the two it used.
std::unique_ptr<TZAVDictionaries> TZAV3MainForm::LoadStartSet()
{
    // The set the user kept for later starts, else the built-in one.
    const QString Default = DefaultDictionarySetPath();
    if (QFileInfo::exists(Default)) {
        try {
            std::unique_ptr<TZAVDictionaries> Kept = LoadDictionariesFromFile(Default);
            FDictionarySource = QStringLiteral("Standardsatz %1").arg(QDir::toNativeSeparators(Default));
            return Kept;
        } catch (const std::exception &E) {
            // An EZavError gives its own message; any other exception gives what(), read in the
            // local 8-bit encoding.
            const QString Reason = dynamic_cast<const EZavError *>(&E) ? static_cast<const EZavError &>(E).Message()
                                                                       : QString::fromLocal8Bit(E.what());
            ZavDialogs().MessageDlg(this, TZavDialogs::mkWarning,
                                    QStringLiteral("Der Standard-Wörterbuchsatz kann nicht gelesen werden"),
                                    QStringLiteral("%1\n\n%2\n\nDie eingebauten Wörterbücher werden verwendet.")
                                        .arg(QDir::toNativeSeparators(Default), Reason),
                                    TZavDialogs::mbOK);
        }
    }
    FDictionarySource = QStringLiteral("eingebauter Satz");
    return LoadDictionariesFromResource(QStringLiteral("Dictionary"));
}

void TZAV3MainForm::ShowDictionaries()
{
    // Runs first because SaveDictToFile is enabled only when a non-empty set is loaded.
    UpdateCommandStates();
    TabSheet1->ShowSet(ZAV_Dictionaries);
    PanelSearch->RebuildGroups(ZAV_Dictionaries);
    PanelSearch->edtSearchChange(nullptr);
    TDetailsPage &D = *TabSheetBHDetails;
    // Every pick list is cleared, even when no set is loaded, so none keeps entries whose atoms
    // belong to a set that is going away.
    for (QComboBox *Combo : D.findChildren<QComboBox *>())
        Combo->clear();
    if (!ZAV_Dictionaries)
        return;
    // The third argument skips heading codes such as "3.2", so only entries that can be chosen are
    // offered.
    FillItemsFromDict(D.cmbState, QStringLiteral("S3BLAND"), true);
    FillItemsFromDict(D.cmbCoordSys, QStringLiteral("S3KSYS"), true);
    FillItemsFromDict(D.cmbCoordFind, QStringLiteral("S3KFIND"), true);
    FillItemsFromDict(D.cmbHFind, QStringLiteral("S3HFIND"), true);
    FillItemsFromDict(D.cmbHSys, QStringLiteral("S3HSYS"), true);
    FillItemsFromDict(D.cmbTK25, QStringLiteral("S3TK25"), true);
    FillItemsFromDict(D.cmbArfach, QStringLiteral("S3FACH"), true);
    FillItemsFromDict(D.cmbType, QStringLiteral("S3BART"), true);
    FillItemsFromDict(D.cmbTech, QStringLiteral("S3ASBBV"), true);
    FillItemsFromDict(D.cmbPurpose, QStringLiteral("S3BZW"), true);
    FillItemsFromDict(D.cmbConfLevel, QStringLiteral("S3VERT"), true);
    // Every list is read by its text: sorted by it, whatever order the codes have.
    for (QComboBox *Combo : {D.cmbState, D.cmbCoordSys, D.cmbCoordFind, D.cmbHFind, D.cmbHSys, D.cmbTK25, D.cmbArfach,
                             D.cmbType, D.cmbTech, D.cmbPurpose, D.cmbConfLevel})
        SortComboByText(Combo);
}

// Installs ASet as the dictionary set and rebuilds everything that shows dictionary texts, keeping
// the selected borehole selected. A null set is ignored, and the old set stays.
void TZAV3MainForm::ReplaceDictionaries(std::unique_ptr<TZAVDictionaries> ASet, const QString &ASource)
{
    if (!ASet)
        return;
    // The shown page writes its edits first; its lists and clear texts come from the set
    // about to go. A refused edit stops here, with the old set still in use.
    LeaveToStartPage();
    // Taken before the swap, so the same borehole can be selected again in the rebuilt list.
    const TZAV_Profil *Active = ActiveBorehole();
    // The old set is freed only when this function returns, after ShowDictionaries has cleared the
    // pick lists that held pointers to its atoms.
    std::unique_ptr<TZAVDictionaries> Old(ZAV_Dictionaries);
    ZAV_Dictionaries = ASet.release();
    FDictionarySource = ASource;
    ShowDictionaries();
    // The borehole list shows clear texts of the coordinate and height systems.
    UpdateBoreholesView();
    // If the row cannot be found, the index passed on is -1.
    if (Active)
        SelectBoreholeRow(TabSheetStart->lvBoreholes->indexOfTopLevelItem(FindDataObject(TabSheetStart->lvBoreholes, Active)));
}

void TZAV3MainForm::EditDictionariesExecute(QObject *)
{
    // Shows the dictionary dialog modally through ZavDialogs; nothing is done with its result
    // here.
    TFormZAVDict Dialog(*this);
    ZavDialogs().ExecDialog(&Dialog);
}

// Both dictionary commands only forward to the dictionaries page.
void TZAV3MainForm::CreateDictsExecute(QObject *Sender)
{
    TabSheet1->CreateDictsExecute(Sender);
}

void TZAV3MainForm::SaveDictToFileExecute(QObject *Sender)
{
    TabSheet1->SaveDictToFileExecute(Sender);
}

void TZAV3MainForm::FormDestroy()
{
    // Nothing is written back while the form goes away; the active records are only forgotten.
    TabSheetSchichten->DropActiveLayer();
    TabSheetWaterlevels->DropActiveRecord();
    TabSheetSamples->DropActiveRecord();
    // Clears the data module's AfterOpen hook, so it no longer points into this form.
    if (DMBorehole)
        DMBorehole->QyStamm.AfterOpen = nullptr;
    delete FBoreholes;
    FBoreholes = nullptr;
    delete ZAV_Dictionaries;
    ZAV_Dictionaries = nullptr;
}

// Fills TheItems with the entries of dictionary Dictname. It returns false, leaving the list
// untouched, when no set is loaded or the set has no such dictionary.
bool TZAV3MainForm::FillItemsFromDict(QComboBox *TheItems, const QString &Dictname, bool SkipHeadings)
{
    const TZAVDict *Dict = ZAV_Dictionaries ? ZAV_Dictionaries->GetDictionary(Dictname) : nullptr;
    if (!Dict)
        return false;
    TheItems->clear();
    // Repaints are held back while the items are added and allowed again at the end.
    TheItems->setUpdatesEnabled(false);
    QList<TZAVAtom *> Offered;
    QHash<QString, int> Readings;
    // The first pass counts readings over every offered entry, because whether a text needs its
    // code depends on all the others. For example, codes "1" Sand, "1.1" (a heading), and "2" sand
    // give Readings {"sand": 2} and the items "", "Sand (1)", "sand (2)".
    for (int I = 0; I < Dict->Count(); ++I) {
        TZAVAtom *Atom = Dict->Atom(I);
        if (SkipHeadings && IsHeadingCode(Atom->Abbr()))
            continue;
        Offered.append(Atom);
        ++Readings[ReadsAs(Atom)];
    }
    // First the empty entry, which clears the choice (it carries no entry: NULL).
    TheItems->addItem(QString());
    for (TZAVAtom *Atom : std::as_const(Offered))
        TheItems->addItem(ShownTextOfAtom(Atom, Readings), QVariant::fromValue(static_cast<void *>(Atom)));
    // Nothing is chosen until a borehole's value selects its entry.
    TheItems->setCurrentIndex(-1);
    TheItems->setUpdatesEnabled(true);
    return true;
}

bool TZAV3MainForm::DatabaseOpen() const
{
    // True only with a data module, a live connection and a non-empty file name.
    return DMBorehole && DMBorehole->ConnBorehole.Connected() && !DMBorehole->Filename().isEmpty();
}

bool TZAV3MainForm::CatalogueReadOnly() const
{
    return DatabaseOpen() && DMBorehole->ConnBorehole.ReadOnly();
}

// Returns the reason ACommand cannot run now, or an empty string when it can. The checks run in a
// fixed order, and the first failing one gives the text. For example, DeleteLayer without a
// catalogue gets "Kein Katalog geöffnet", on a read-only catalogue it gets the read-only text, and
// only after that the missing layer.
QString TZAV3MainForm::WhyCannotAct(const QAction *ACommand) const
{
    const auto Is = [ACommand](std::initializer_list<const QAction *> ACommands) {
        return std::find(ACommands.begin(), ACommands.end(), ACommand) != ACommands.end();
    };
    if (ACommand == SaveDictToFile && (!ZAV_Dictionaries || ZAV_Dictionaries->Count() == 0))
        return QStringLiteral("Es ist kein Wörterbuchsatz geladen, der gespeichert werden könnte.");
    const bool Writes = Is({NewBorehole, DeleteBorehole, DuplicateBorehole, SaveBorehole, NewLayer, NewSublayer,
                            DeleteLayer, NewWaterlevel, DeleteWaterlevel, NewSample, DeleteSample});
    const bool OnBorehole = Is({EditBorehole, DeleteBorehole, DuplicateBorehole, ShowLayers, ShowWaterlevels,
                                ShowSamples, PrintLayerSheet, ExportProfile});
    // Commands in none of the groups (SaveDictToFile aside) are never refused.
    if (!Writes && !OnBorehole && !Is({CompareProfiles, ExportBoreholes}))
        return QString();
    if (!DatabaseOpen())
        return QStringLiteral("Kein Katalog geöffnet: zuerst mit „Neu“ oder „Öffnen...“ einen Katalog "
                              "öffnen.");
    // iconText() is the caption without its "&" mnemonic.
    if (Writes && CatalogueReadOnly())
        return QStringLiteral("Der Katalog ist schreibgeschützt: „%1“ ist nicht möglich.")
            .arg(ACommand->iconText());
    if (OnBorehole && !GetActiveBorehole())
        return QStringLiteral("Keine Bohrung ausgewählt: zuerst eine Bohrung in der Liste wählen.");
    if (ACommand == CompareProfiles && (!FBoreholes || FBoreholes->IsEmpty()))
        return QStringLiteral("Der Katalog enthält noch keine Bohrung.");
    // These two need the layer page's active layer, which is null whenever the start page is
    // shown.
    if (Is({NewSublayer, DeleteLayer}) && !ActiveLayer())
        return QStringLiteral("Keine Schicht ausgewählt: zuerst eine Schicht in der Liste wählen.");
    if (ACommand == DeleteWaterlevel && !ActiveWL())
        return QStringLiteral("Kein Wasserstand ausgewählt: zuerst einen Wasserstand in der Liste wählen.");
    if (ACommand == DeleteSample && !ActiveSample())
        return QStringLiteral("Keine Probe ausgewählt: zuerst eine Probe in der Liste wählen.");
    return QString();
}

bool TZAV3MainForm::CanAct(const QAction *ACommand)
{
    // An allowed command returns true without touching the status bar.
    const QString Reason = WhyCannotAct(ACommand);
    if (Reason.isEmpty())
        return true;
    ShowCannotAct(Reason);
    return false;
}

void TZAV3MainForm::ShowCannotAct(const QString &AReason)
{
    // The reason stays in the status bar for 10 seconds.
    statusBar()->showMessage(AReason, 10000);
}

void TZAV3MainForm::UpdateCommandStates()
{
    // A disabled command says why in its tool tip, and in the status bar when its key is pressed.
    for (const TCommandInfo &Info : Commands) {
        // The tool tip is rebuilt from the stored "zavHint" each time, so the key and the reason
        // never pile up over calls. For example, "Neue Schicht" with Ctrl+Shift+S and no catalogue
        // reads as the caption, " (Ctrl+Shift+S)", then the reason on a new line.
        QAction *Action = this->*Info.Member;
        const QString Reason = WhyCannotAct(Action);
        Action->setEnabled(Reason.isEmpty());
        QString Tip = Action->property("zavHint").toString();
        if (!Action->shortcut().isEmpty())
            Tip += QStringLiteral(" (%1)").arg(Action->shortcut().toString(QKeySequence::NativeText));
        if (!Reason.isEmpty())
            Tip += u'\n' + Reason;
        Action->setToolTip(Tip);
    }
}

void TZAV3MainForm::keyPressEvent(QKeyEvent *AEvent)
{
    // A command's key that reached the window did not run it: disabled, or not on this page.
    const QKeySequence Pressed(AEvent->keyCombination());
    for (const TCommandInfo &Info : Commands) {
        const QAction *Action = this->*Info.Member;
        // Table commands only; the first one whose shortcuts hold the key decides the message.
        if (!Action->shortcuts().contains(Pressed))
            continue;
        const QString Reason = WhyCannotAct(Action);
        // Without a reason the command is enabled, so the key only missed its context; the message
        // says it is not possible on this page.
        ShowCannotAct(Reason.isEmpty()
                          ? QStringLiteral("„%1“ ist auf dieser Seite nicht möglich.").arg(Action->iconText())
                          : Reason);
        // Accepted, so the key does not travel further up to the parent.
        AEvent->accept();
        return;
    }
    QMainWindow::keyPressEvent(AEvent);
}

void TZAV3MainForm::ConnectionStateToGUI()
{
    // Open means connected with its four tables: a file that turned out to be no
    // borehole catalogue leaves the connection open but offers nothing to work on.
    const bool Open = DatabaseOpen();
    const bool ReadOnly = CatalogueReadOnly();
    TabSheetStart->lvBoreholes->setEnabled(Open);
    UpdateCommandStates();
    // The title is the program name, then " - " and the catalogue's file name when a catalogue is
    // open, then the read-only marker when it applies.
    QString Title = fProgramName;
    if (Open)
        Title += QStringLiteral(" - ") + DMBorehole->Filename();
    if (ReadOnly)
        Title += QStringLiteral(" (schreibgeschützt)");
    setWindowTitle(Title);
    // The page shown may hold fields of the catalogue just opened or closed.
    SetPageReadOnly(Page(PageControl1->currentIndex()), ReadOnly);
}

void TZAV3MainForm::SetPageReadOnly(QWidget *APage, bool AReadOnly)
{
    // Line edits are made read-only (their text can still be selected and copied); pick lists and
    // push buttons are disabled instead.
    for (QLineEdit *Edit : APage->findChildren<QLineEdit *>()) {
        // A pick list's own line is the list's business.
        if (!qobject_cast<QComboBox *>(Edit->parentWidget()))
            Edit->setReadOnly(AReadOnly);
    }
    for (QComboBox *Combo : APage->findChildren<QComboBox *>())
        Combo->setEnabled(!AReadOnly);
    // Buttons that fill fields; the command buttons follow their commands.
    for (QPushButton *Button : APage->findChildren<QPushButton *>())
        Button->setEnabled(!AReadOnly);
}

TZavPage *TZAV3MainForm::Page(int AIndex) const
{
    // Unchecked cast: it holds only because CreateFrame puts nothing but pages into PageControl1.
    return static_cast<TZavPage *>(PageControl1->widget(AIndex));
}

void TZAV3MainForm::PageControl1Changing(QObject *, bool &)
{
    // The page's part writes back what it edits; an error ends the caller's operation.
    Page(PageControl1->currentIndex())->PageLeave();
}

void TZAV3MainForm::PageControl1Change(QObject *)
{
    const int Index = PageControl1->currentIndex();
    // The top bar with the back arrow shows on every page but the start page.
    PanelTop->setVisible(Index != piStart);
    if (Index == piStart) {
        // Nothing of a borehole is active while the list is shown.
        TabSheetSchichten->DropActiveLayer();
        TabSheetWaterlevels->DropActiveRecord();
        TabSheetSamples->DropActiveRecord();
    }
    // The read-only state is applied after PageEnter, so it also covers the fields that PageEnter
    // filled.
    Page(Index)->PageEnter();
    SetPageReadOnly(Page(Index), CatalogueReadOnly());
}

void TZAV3MainForm::ShowPage(int AIndex)
{
    // Runs the change handler directly, but not PageControl1Changing; callers that leave a page
    // call that first.
    PageControl1->setCurrentIndex(AIndex);
    PageControl1Change(nullptr);
}

void TZAV3MainForm::BtnBackClick(QObject *Sender)
{
    bool AllowChange = true;
    // If PageLeave throws, ShowPage is skipped, and the caller's Guarded reports the error.
    PageControl1Changing(Sender, AllowChange);
    if (AllowChange)
        ShowPage(piStart);
}

void TZAV3MainForm::FillRecentMenu(QMenu *AMenu)
{
    AMenu->clear();
    const QStringList Locations = RecentCatalogues();
    // A disabled "(noch keiner)" entry keeps the menu from being empty.
    if (Locations.isEmpty()) {
        AMenu->addAction(QStringLiteral("(noch keiner)"))->setEnabled(false);
        return;
    }
    for (qsizetype I = 0; I < Locations.size(); ++I) {
        const QString Location = Locations[I];
        QString Text = QDir::toNativeSeparators(Location);
        // "&" is doubled so it shows in the menu as text and not as a mnemonic.
        Text.replace(u'&', QStringLiteral("&&"));
        // The first nine entries get "&1" to "&9" as accelerators; for example, the third reads
        // "&3 " followed by the path. Later entries show only the path.
        QAction *Action = AMenu->addAction(I < 9 ? QStringLiteral("&%1 %2").arg(I + 1).arg(Text) : Text);
        Action->setObjectName(QStringLiteral("Recent%1").arg(I + 1));
        // Each action captures its own copy of the location.
        connect(Action, &QAction::triggered, this, [this, Location] { Guarded([&] { OpenCatalogueFile(Location); }); });
    }
}

void TZAV3MainForm::OpenAtStart(const QStringList &AFiles)
{
    // A catalogue given at start opens as "Öffnen..." or "Mit Server verbinden..." would.
    if (!AFiles.isEmpty()) {
        // Only the first file given is opened; any others are ignored.
        Guarded([&] { OpenCatalogueFile(AFiles.first()); });
        return;
    }
    const QStringList Recent = RecentCatalogues();
    // With no file given, the most recent catalogue is reopened, but only if that option is set
    // and the list is not empty.
    if (ReopenLastCatalogue() && !Recent.isEmpty())
        Guarded([&] { OpenCatalogueFile(Recent.first()); });
}

void TZAV3MainForm::LeaveToStartPage()
{
    // On the start page there is nothing to write back.
    if (PageControl1->currentIndex() == piStart)
        return;
    bool AllowChange = true;
    // AllowChange is ignored; an exception from PageLeave leaves the page unchanged and reaches
    // the caller, which is how ReplaceDictionaries stops.
    PageControl1Changing(nullptr, AllowChange);
    ShowPage(piStart);
}

void TZAV3MainForm::FormCloseQuery(QObject *Sender, bool &CanClose)
{
    // Closing follows the same leaving protocol as the back arrow.
    PageControl1Changing(Sender, CanClose);
}

void TZAV3MainForm::closeEvent(QCloseEvent *AEvent)
{
    bool CanClose = true;
    // An edit the page refuses keeps the window open, so the user can correct it.
    if (!Guarded([&] { FormCloseQuery(this, CanClose); }) || !CanClose)
        AEvent->ignore();
    else
        AEvent->accept();
}

void TZAV3MainForm::ProgramExitExecute(QObject *)
{
    // Goes through closeEvent, so the shown page writes back before the window closes.
    close();
}

void TZAV3MainForm::ViewSearchPanelExecute(QObject *)
{
    // Toggles the panel and keeps the menu check in step; the search field gets the focus only
    // when the panel opens.
    const bool Show = !PanelSearch->isVisible();
    ViewSearchPanel->setChecked(Show);
    PanelSearch->setVisible(Show);
    if (Show)
        PanelSearch->edtSearch->setFocus();
}

void TZAV3MainForm::ShowError(std::exception_ptr AError)
{
    QString Text;
    try {
        std::rethrow_exception(AError);
    } catch (const EZavCommandStopped &) {
        return; // the user was told already
    } catch (const EZavError &E) {
        Text = E.Message();
    } catch (const std::bad_alloc &) {
        Text = QStringLiteral("Nicht genügend Arbeitsspeicher für diesen Befehl.");
    } catch (const std::exception &E) {
        Text = QString::fromLocal8Bit(E.what());
    } catch (...) {
        Text = QStringLiteral("Unbekannter Fehler.");
    }
    // The heading names what did not happen; the error's text explains why.
    const QString Heading = FRunningCommand.isEmpty()
                                ? QStringLiteral("Nicht ausgeführt")
                                : QStringLiteral("„%1“ wurde nicht ausgeführt").arg(FRunningCommand);
    ShowErrorMessage(this, Heading, Text);
    // An error can leave the catalogue closed, so the UI is cleared of its boreholes if that
    // happened.
    DropLostCatalogue();
}

void TZAV3MainForm::DropLostCatalogue()
{
    // It acts only when no catalogue is open but boreholes are still listed.
    if (DatabaseOpen() || FBoreholes->IsEmpty())
        return;
    // Without the leaving protocol: the catalogue it would write into is gone.
    PageControl1->setCurrentIndex(piStart);
    PanelTop->hide();
    // The active records are forgotten before the borehole list is cleared, so none is left
    // pointing into the boreholes being cleared.
    TabSheetSchichten->DropActiveLayer();
    TabSheetWaterlevels->DropActiveRecord();
    TabSheetSamples->DropActiveRecord();
    TabSheetStart->lvBoreholes->clear();
    FBoreholes->Clear();
    // Refreshes the title, the command states and the read-only state for the closed catalogue.
    ConnectionStateToGUI();
}

TAbstractZAV_Layer *TZAV3MainForm::ActiveLayer() const
{
    // The layer commands' state checks and handlers all defer to the layer page.
    return TabSheetSchichten->ActiveLayer();
}

void TZAV3MainForm::ShowLayersExecute(QObject *Sender)
{
    TabSheetSchichten->ShowLayersExecute(Sender);
}

void TZAV3MainForm::NewLayerExecute(QObject *Sender)
{
    TabSheetSchichten->NewLayerExecute(Sender);
}

void TZAV3MainForm::NewSublayerExecute(QObject *Sender)
{
    TabSheetSchichten->NewSublayerExecute(Sender);
}

void TZAV3MainForm::DeleteLayerExecute(QObject *Sender)
{
    TabSheetSchichten->DeleteLayerExecute(Sender);
}

TZAV_Groundwater *TZAV3MainForm::ActiveWL() const
{
    // The cast relies on the waterlevel page holding only groundwater records.
    return static_cast<TZAV_Groundwater *>(TabSheetWaterlevels->ActiveRecord());
}

TZAV_Sample *TZAV3MainForm::ActiveSample() const
{
    // The cast relies on the sample page holding only sample records.
    return static_cast<TZAV_Sample *>(TabSheetSamples->ActiveRecord());
}

void TZAV3MainForm::ShowWaterlevelsExecute(QObject *)
{
    // The waterlevel and sample pages share ShowRecords, NewRecord and DeleteRecord; Sender is not
    // passed on.
    TabSheetWaterlevels->ShowRecords();
}

void TZAV3MainForm::NewWaterlevelExecute(QObject *)
{
    TabSheetWaterlevels->NewRecord();
}

void TZAV3MainForm::DeleteWaterlevelExecute(QObject *)
{
    // The page deletes its own active record; CanAct has already made sure there is one.
    TabSheetWaterlevels->DeleteRecord();
}

void TZAV3MainForm::ShowSamplesExecute(QObject *)
{
    TabSheetSamples->ShowRecords();
}

void TZAV3MainForm::NewSampleExecute(QObject *)
{
    TabSheetSamples->NewRecord();
}

void TZAV3MainForm::DeleteSampleExecute(QObject *)
{
    // As for waterlevels, the sample page acts on its active record.
    TabSheetSamples->DeleteRecord();
}
