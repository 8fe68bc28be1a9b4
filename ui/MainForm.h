#pragma once

#include "ZavError.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QAction;
class QComboBox;
class QMenu;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TAbstractZAV_Layer;
class TDetailsPage;
class TDictionariesPage;
class TLayerPage;
class TSamplePage;
class TSearchPanel;
class TWaterlevelPage;
class TQDObjectList;
class TStartPage;
class TZAV_Groundwater;
class TZAV_Profil;
class TZAV_Sample;
class TZAVDictionaries;
class TZavDataSet;
class TObject;
class TZavPage;
class EDatabaseError;

// Ends a command once the user was told why it stopped (and chose what happens next):
// the window shows no further message for it.
class EZavCommandStopped : public EZavError
{
public:
    using EZavError::EZavError;
};

// The one window of the program: a tool bar, a main menu, the page stack PageControl1
// (pages without tabs) and the search panel at the right edge. It holds the borehole list
// Boreholes, the page protocol and the command table; each page lives in its own file.
class TZAV3MainForm : public QMainWindow
{
    Q_OBJECT

public:
    // Pages of PageControl1, in page order.
    enum TPageIndex { piDictionaries = 0, piStart = 1, piDetails = 2, piLayers = 3, piWaterlevels = 4, piSamples = 5 };

    explicit TZAV3MainForm(QWidget *AParent = nullptr);
    ~TZAV3MainForm() override;

    const QString &ProgramName() const { return fProgramName; }
    // One TZAV_Profil per row of the master query, owned.
    TQDObjectList *Boreholes() const { return FBoreholes; }
    TZAV_Profil *ActiveBorehole() const { return GetActiveBorehole(); }
    TAbstractZAV_Layer *ActiveLayer() const;
    TZAV_Groundwater *ActiveWL() const;
    TZAV_Sample *ActiveSample() const;

    // Commands, in the order of the command table.
    QAction *CreateDicts = nullptr;
    QAction *SaveDictToFile = nullptr;
    QAction *SaveBorehole = nullptr;
    QAction *CreateDatabase = nullptr;
    QAction *OpenDatabase = nullptr;
    QAction *ConnectServer = nullptr;
    QAction *ProgramExit = nullptr;
    QAction *NewBorehole = nullptr;
    QAction *ViewSearchPanel = nullptr;
    QAction *EditBorehole = nullptr;
    QAction *DeleteBorehole = nullptr;
    QAction *ShowLayers = nullptr;
    QAction *NewLayer = nullptr;
    QAction *DeleteLayer = nullptr;
    QAction *NewSublayer = nullptr;
    QAction *NewWaterlevel = nullptr;
    QAction *DeleteWaterlevel = nullptr;
    QAction *ShowWaterlevels = nullptr;
    QAction *ShowSamples = nullptr;
    QAction *NewSample = nullptr;
    QAction *DeleteSample = nullptr;
    QAction *DuplicateBorehole = nullptr;
    // Taking records out (ExportCommands.cpp).
    QAction *PrintLayerSheet = nullptr;
    QAction *ExportProfile = nullptr;
    QAction *CompareProfiles = nullptr;
    QAction *ExportBoreholes = nullptr;

    // Controls of the frame.
    QToolBar *ToolBar1 = nullptr;
    QWidget *PanelTop = nullptr;
    QToolButton *BtnBack = nullptr;
    QStackedWidget *PageControl1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    TSearchPanel *PanelSearch = nullptr;

    // The pages, in page order.
    TDictionariesPage *TabSheet1 = nullptr;
    TStartPage *TabSheetStart = nullptr;
    TDetailsPage *TabSheetBHDetails = nullptr;
    TLayerPage *TabSheetSchichten = nullptr;
    TWaterlevelPage *TabSheetWaterlevels = nullptr;
    TSamplePage *TabSheetSamples = nullptr;

    // Page protocol. The leaving protocol acts on the page shown, the entering one on the
    // page shown after the change; commands that bring a page forward use ShowPage.
    void PageControl1Changing(QObject *Sender, bool &AllowChange);
    void PageControl1Change(QObject *Sender);
    // Brings page AIndex forward and runs the entering protocol.
    void ShowPage(int AIndex);
    void BtnBackClick(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void ProgramExitExecute(QObject *Sender);
    void ViewSearchPanelExecute(QObject *Sender);
    void ConnectionStateToGUI();
    // The open catalogue may only be read (its file or folder, or the server login, allows
    // no writing): commands that write are disabled, fields cannot be edited, and leaving
    // a page writes nothing.
    bool CatalogueReadOnly() const;

    // Database commands and the borehole list (StartPage.cpp).
    void CreateDatabaseExecute(QObject *Sender);
    void OpenDatabaseExecute(QObject *Sender);
    // "Mit Server verbinden...": asks for the server catalogue and opens it.
    void ConnectServerExecute(QObject *Sender);
    void NewBoreholeExecute(QObject *Sender);
    void EditBoreholeExecute(QObject *Sender);
    void DuplicateBoreholeExecute(QObject *Sender);
    void DeleteBoreholeExecute(QObject *Sender);
    void AfterOpenStammTable(TZavDataSet &ADataset);
    void UpdateBoreholesView();
    void ZAV_Profil2LI(TZAV_Profil *AProfil, QTreeWidgetItem *AListItem) const;
    TZAV_Profil *GetActiveBorehole() const;
    QTreeWidgetItem *FindDataObject(QTreeWidget *AListview, const TObject *ADataObject) const;
    // Puts the master query on the row of the selected borehole (its project and LOCID);
    // false without selection (the query stays where it was) or when no row has that key.
    bool DatsetToActiveBorehole();

    // The layer record sheet of the selected borehole as PDF, and tables of the catalogue as
    // CSV (ExportCommands.cpp).
    void PrintLayerSheetExecute(QObject *Sender);
    void ExportProfileExecute(QObject *Sender);
    void ExportBoreholesExecute(QObject *Sender);
    // "Profile nebeneinander...": several boreholes' columns in one picture
    // (SideBySideDialog.cpp).
    void CompareProfilesExecute(QObject *Sender);

    // The details page into the master row (DetailsPage.cpp).
    void SaveBoreholeExecute(QObject *Sender);
    // The layer page's commands (LayerPage.cpp).
    void ShowLayersExecute(QObject *Sender);
    void NewLayerExecute(QObject *Sender);
    void NewSublayerExecute(QObject *Sender);
    void DeleteLayerExecute(QObject *Sender);
    // The water-level and sample pages' commands (WaterlevelPage.cpp, SamplePage.cpp).
    void ShowWaterlevelsExecute(QObject *Sender);
    void NewWaterlevelExecute(QObject *Sender);
    void DeleteWaterlevelExecute(QObject *Sender);
    void ShowSamplesExecute(QObject *Sender);
    void NewSampleExecute(QObject *Sender);
    void DeleteSampleExecute(QObject *Sender);
    // The dictionaries page's commands (DictionariesPage.cpp) and the dictionary set dialog.
    void CreateDictsExecute(QObject *Sender);
    void SaveDictToFileExecute(QObject *Sender);
    void EditDictionariesExecute(QObject *Sender);
    // Makes ASet the set in use and rebuilds everything that shows its entries; the old set
    // is released only then. The shown page is left first (its edits written); when that
    // fails, the old set stays.
    // ASource says where the set came from, for the about box.
    void ReplaceDictionaries(std::unique_ptr<TZAVDictionaries> ASet, const QString &ASource);
    // Where the set in use came from.
    const QString &DictionarySource() const { return FDictionarySource; }
    void InfoExecute(QObject *Sender);
    // Writes the sample catalogue to a file the user chooses and opens it.
    void OpenSampleCatalogueExecute(QObject *Sender);
    // Opens APath as "Öffnen..." does after the file dialog (an Access catalogue taken over);
    // a postgresql:// address opens that server catalogue.
    void OpenCatalogueFile(const QString &APath);
    // Opens the catalogue on a server at AAddress with APassword (empty: libpq's own
    // ways); asks for the password again while the server refuses the login.
    void OpenServerCatalogue(const QString &AAddress, const QString &APassword);

    // A borehole is named by its key, project and LOCID, everywhere below: two projects
    // may use the same LOCID. An empty project key stands for PRJ_ID NULL or empty.

    // A write-back refused because another user changed or deleted the row since it was
    // read (EDatabaseError ekRowChanged, ekRowDeleted) in the borehole (APrj_ID, ALocID): says
    // so (AChangedHeading for a changed row) and, as the user chooses, runs AReload (read the
    // stored rows again, dropping what was typed), keeps the typed values for later, or (for
    // a changed row, when AOfferOverwrite) writes over the change: then it returns true. A
    // borehole deleted meanwhile rebuilds the list and shows the start page; so does a
    // record added to it (the data module's ekRowDeleted). Every other way ends the command
    // (EZavCommandStopped).
    bool ResolveStaleWrite(const EDatabaseError &AError, const QString &APrj_ID, int ALocID,
                           const QString &AChangedHeading, const std::function<void()> &AReload,
                           bool AOfferOverwrite = false);
    // A write-back that failed for another reason than a value or another user (locked,
    // read-only, disk full, connection lost): asks "Erneut versuchen" (true), "Änderungen
    // verwerfen" (false) or "Abbrechen" (ends the command, the typed values staying).
    bool AskFailedWrite(const EDatabaseError &AError);
    // Runs AWrite (a write-back of typed values into the borehole (APrj_ID, ALocID); its
    // argument: write over another user's change) until it succeeds or the user gives up,
    // as ResolveStaleWrite and AskFailedWrite ask. True when written; false when the user
    // chose to discard the typed values (the caller shows the stored ones). A refused
    // value (ekValueRefused) propagates for the page to name its field.
    bool WriteBackAsking(const std::function<void(bool)> &AWrite, const QString &APrj_ID, int ALocID,
                         const QString &AChangedHeading, const std::function<void()> &AReload);
    // A record of the borehole (APrj_ID, ALocID) that a delete did not find (ekRowDeleted):
    // when the borehole itself is gone, as ResolveStaleWrite; otherwise runs AReload (the page
    // reads its rows again) and raises AError, whose message the window shows.
    [[noreturn]] void ResolveVanishedRecord(const EDatabaseError &AError, const QString &APrj_ID, int ALocID,
                                            const std::function<void()> &AReload);
    // Whether the catalogue still holds a master row of the borehole.
    bool BoreholeStillStored(const QString &APrj_ID, int ALocID);
    // Reads the borehole list again and selects the borehole (the details page, when shown,
    // shows its stored values); false when it is gone.
    bool ReloadBorehole(const QString &APrj_ID, int ALocID);
    // Selects the list row of the borehole and puts the master query on its row; false, and
    // no row selected, when the list has no such borehole.
    bool SelectBorehole(const QString &APrj_ID, int ALocID);

    // Runs AWork and shows any error it raises in a message box: every command handler
    // and event of the window runs inside it, so no error reaches the event loop. False
    // when an error was shown.
    template <typename F>
    bool Guarded(F &&AWork)
    {
        try {
            std::forward<F>(AWork)();
            return true;
        } catch (...) {
            ShowError(std::current_exception());
            return false;
        }
    }

    // Guarded, with ACaption naming what did not happen in the heading of an error message.
    template <typename F>
    bool RunCommand(const QString &ACaption, F &&AWork)
    {
        QString Caption = ACaption;
        Caption.remove(u'&');
        if (Caption.endsWith(QStringLiteral("...")))
            Caption.chop(3);
        const QString Outer = std::exchange(FRunningCommand, Caption);
        const bool Done = Guarded(std::forward<F>(AWork));
        FRunningCommand = Outer;
        return Done;
    }

    // At start: the catalogue given on the command line, else the last one when the user
    // asked for it in "Optionen...".
    void OpenAtStart(const QStringList &AFiles);

    // Why ACommand cannot act now (no catalogue, no selection, a read-only catalogue...);
    // empty when it can.
    QString WhyCannotAct(const QAction *ACommand) const;
    // True when ACommand can act; otherwise says why in the status bar.
    bool CanAct(const QAction *ACommand);
    // A line in the status bar for a command that stops without acting.
    void ShowCannotAct(const QString &AReason);

protected:
    void closeEvent(QCloseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;

private:
    // Enables each command where it can act: a catalogue open, a borehole, layer or record
    // selected, the catalogue writable.
    void UpdateCommandStates();
    // "Zuletzt geöffnet": one entry per recent catalogue.
    void FillRecentMenu(QMenu *AMenu);
    void FormCreate();
    void FormDestroy();
    void CreateCommands();
    void CreateMenusAndToolBar();
    void CreateFrame();
    // Fills a selection list from the dictionary named ADictname, without its headings
    // (codes of digits and dots such as "3.2") when SkipHeadings; false when there is none.
    bool FillItemsFromDict(QComboBox *TheItems, const QString &Dictname, bool SkipHeadings);
    // The set to start with: the one kept for later starts, else the built-in one.
    std::unique_ptr<TZAVDictionaries> LoadStartSet();
    // Fills what shows dictionary entries from ZAV_Dictionaries.
    void ShowDictionaries();
    void ShowError(std::exception_ptr AError);
    // A borehole catalogue is open: connected, and its four tables were found.
    bool DatabaseOpen() const;
    // Brings the start page forward after the leaving protocol of the page shown; an error
    // of the protocol propagates, so the caller's command stops and the page stays.
    void LeaveToStartPage();
    // Empties the borehole list when the catalogue went away under a command (found
    // damaged and closed); the shown detail page goes, its edits have nowhere to go.
    void DropLostCatalogue();
    TZavPage *Page(int AIndex) const;
    // Lets the fields of APage take no input (AReadOnly) or input again.
    static void SetPageReadOnly(QWidget *APage, bool AReadOnly);
    // Connects to APath (a server with APassword); on success opens the master query (the
    // list follows). On failure the open catalogue stays as it was and the reason is
    // shown; a server login refused (ALoginRefused set) is left to the caller, who asks
    // for the password.
    bool ConnectAndOpen(const QString &APath, const QString &APassword = QString(), bool *ALoginRefused = nullptr);
    // The folder to suggest for files written from the catalogue: a file catalogue's own,
    // the home folder for a server catalogue.
    QString SuggestedFolder() const;
    // Closes the open catalogue with its list (the start page is shown).
    void CloseCatalogue();
    // Takes the Access catalogue ASource over into a new catalogue the user places, with
    // progress; the new file's path, or empty when the user cancelled.
    QString TakeOverAccessCatalogue(const QString &ASource);
    void SelectBoreholeRow(int ARow);
    // The selected borehole for a command that changes the list, with the start page
    // brought forward first; null without catalogue or selection.
    // AOptional: the command works without one too (no line in the status bar then).
    TZAV_Profil *BoreholeToWorkOn(bool AOptional = false);

    QString fProgramName;
    QString FDictionarySource;
    // The caption of the command running, for the heading of its error message.
    QString FRunningCommand;
    TQDObjectList *FBoreholes = nullptr;
};

// The one main window, while it exists.
extern TZAV3MainForm *ZAV3MainForm;
