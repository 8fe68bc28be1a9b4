// The window on a catalogue that others write at the same time (a second client on the
// same file or server database): a write-back of the details page, a layer, a water level
// or a sample whose row another user changed or deleted is refused with a message and the
// offer to reload, a lost server connection keeps what was typed, and "Mit Server
// verbinden..." opens a server catalogue; rows added by others meanwhile never stand in for
// the row the window made, and two projects sharing a LOCID stay apart. Runs on both engines.

#include "DMBorehole.h"
#include "DetailsPage.h"
#include "EngineTable.h"
#include "LayerPage.h"
#include "LocaleGuard.h"
#include "SamplePage.h"
#include "ServerConnectDialog.h"
#include "StartPage.h"
#include "WaterlevelPage.h"
#include "WindowTestUtil.h"
#include "ZAV_Layer.h"
#include "ZAV_Profil.h"
#include "ZAV_WaterlevelsSamples.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

using namespace Qt::Literals::StringLiterals;

namespace {

// A record page of the window: its show command, the table, the field typed into and the
// word its messages use.
struct TPageKind
{
    // Name of the window command that shows this page, looked up through CommandOf; TypeInto
    // triggers it before looking for the field.
    const char *Show;
    // Also serves as the data row name in addingToADeletedBoreholeRebuildsTheList_data, so each
    // entry's command name must be unique.
    const char *New; // the command adding a record
    // Index into PageControl1, compared with PageShown() to tell which page the window stayed on.
    int Page;
    // Table and Column are spliced unquoted into SQL by StoredValue and changedRecordOffersReload,
    // so they must be plain identifiers of the catalogue.
    QString Table;
    QString Column;
    // Found with findChild over the whole form, so the object name must be unique in the window.
    QString Field; // object name of the edit
    // Starts the expected dialog headings (Word + " wurde inzwischen …") and names the data rows,
    // so it must match the window's wording exactly.
    QString Word;
};

const TPageKind PageKinds[] = {
    {"ShowLayers", "NewLayer", TZAV3MainForm::piLayers, u"S3SCHDAT"_s, u"PETRO"_s, u"edtLayerPetro"_s, u"Die Schicht"_s},
    {"ShowWaterlevels", "NewWaterlevel", TZAV3MainForm::piWaterlevels, u"S3GRUNDW"_s, u"GWS"_s, u"edtWLGWS"_s, u"Der Wasserstand"_s},
    {"ShowSamples", "NewSample", TZAV3MainForm::piSamples, u"S3PROBEN"_s, u"INVNAME"_s, u"edtSampleName"_s, u"Die Probe"_s},
};

// The value another user writes into the column, as SQL and as the field then shows it.
QString OtherValueSql(const TPageKind &AKind)
{
    // GWS is numeric, so it gets an unquoted decimal with a point; the other columns get a quoted
    // text literal.
    return AKind.Column == u"GWS" ? u"7.25"_s : u"'Fremd'"_s;
}
// The same value as the field shows it under the de_DE locale guard: 7.25 written by SQL appears
// as "7,25", and the text value is shown unchanged.
QString OtherValueShown(const TPageKind &AKind)
{
    return AKind.Column == u"GWS" ? u"7,25"_s : u"Fremd"_s;
}

// The window's data module, with another user writing right after each of its adds,
// before the window reads the rows again: the row the window then selects must be the one
// it made, not the one that came last.
class TInterleavedDM : public TDMBorehole
{
public:
    // Given the identifier the add yielded.
    std::function<void(int)> AfterAdd;

    // Each override calls the base add and routes its identifier through Then, so the hook runs
    // once the row exists but before the window gets the identifier back and rereads its lists.
    int AddBorehole() override { return Then(TDMBorehole::AddBorehole()); }
    // A duplicate counts as an add here: the copy's new LOCID goes through the hook too.
    int DuplicateBorehole(int SourceLocID, const QString &APrj_ID) override
    {
        return Then(TDMBorehole::DuplicateBorehole(SourceLocID, APrj_ID));
    }
    int AddLayer(int ALocID, const QString &APrj_ID) override { return Then(TDMBorehole::AddLayer(ALocID, APrj_ID)); }
    // A sublayer add carries the parent's RECID as well; only the returned identifier reaches the
    // hook.
    int AddSublayer(int ALocID, int ARecID, const QString &APrj_ID) override
    {
        return Then(TDMBorehole::AddSublayer(ALocID, ARecID, APrj_ID));
    }
    int AddWaterlevel(int ALocID, const QString &APrj_ID) override
    {
        return Then(TDMBorehole::AddWaterlevel(ALocID, APrj_ID));
    }
    int AddSample(int ALocID, const QString &APrj_ID) override { return Then(TDMBorehole::AddSample(ALocID, APrj_ID)); }

private:
    // With no hook set the identifier passes through unchanged, so the class acts as the plain
    // data module until a test assigns AfterAdd.
    int Then(int AID)
    {
        // The hook runs synchronously inside the add, so whatever it writes is already in the
        // catalogue when the window reads the rows again.
        if (AfterAdd)
            AfterAdd(AID);
        // The caller still gets the identifier the base add produced, never anything the hook
        // inserted.
        return AID;
    }
};

// What the window does to the second of two boreholes sharing LOCID 1.
enum TSharedAction {
    // Cast from the int column of projectsSharingALocIDStayApart_data; each value has exactly one
    // case in that test's switch, which drives the window.
    saEditDetails, saEditLayer, saAddLayer, saDeleteLayer, saAddSublayer, saEditWaterlevel, saAddWaterlevel,
    saDeleteWaterlevel, saEditSample, saAddSample, saDeleteSample, saDuplicate, saDeleteBorehole
};

} // namespace

// Inherits the window, data module, dialog stub and temporary folder from TWindowTest; each test
// function gets a fresh catalogue through init.
class TestSharedCatalogue : public TWindowTest
{
    Q_OBJECT

private slots:
    // Every test function runs once per engine row; those that need a server, or need none, skip
    // the other rows with ENGINE_ONLY.
    void initTestCase_data() { AddEngineRows(); }
    void init();
    void cleanup();

    void changedBoreholeOffersReload_data();
    void changedBoreholeOffersReload();
    void otherColumnsAreNoConflict();
    void deletedBoreholeRebuildsTheList();
    void ownEditsAreNeverStale();
    void changedRecordOffersReload_data();
    void changedRecordOffersReload();
    void deletedRecordIsReported_data();
    void deletedRecordIsReported();
    void addingToADeletedBoreholeRebuildsTheList_data();
    void addingToADeletedBoreholeRebuildsTheList();
    void lostConnectionKeepsTheTypedValues_data();
    void lostConnectionKeepsTheTypedValues();
    void newRowsAreFoundByTheirIdentifiers_data();
    void newRowsAreFoundByTheirIdentifiers();
    void duplicatingAVanishedBorehole();
    void deletingARecordGoneMeanwhile_data();
    void deletingARecordGoneMeanwhile();
    void projectsSharingALocIDStayApart_data();
    void projectsSharingALocIDStayApart();
    void connectDialogOpensAServerCatalogue();
    void passwordIsAskedWhenTheServerWantsOne();
    void connectDialogLooksRight();

private:
    // The catalogue with two boreholes ("Erste" LOCID 1, "Zweite" LOCID 2), the first with
    // a layer, a water level and a sample, opened in the window.
    void OpenSeeded();
    // Shows the page of AKind for the first borehole and types AText into its field.
    QLineEdit *TypeInto(const TPageKind &AKind, const QString &AText);
    // Reads the Column of AKind from the row with LOCID 1 over its own connection, not through the
    // window's data module; with several rows only the first is used, and with none the marker
    // "<keine Zeile>" is returned.
    QString StoredValue(const TPageKind &AKind);
    // Same as StoredValue for ANAME of the master row with the given LOCID, giving the same marker
    // when the row is gone.
    QString StoredName(int ALocID);
    // The rows of a statement on the catalogue, read as another program would, each row
    // "v1|v2|...", NULL as "<null>".
    QStringList Stored(const QString &AStatement);
    // The details page of the main form; its edits are the fields the window writes back for the
    // master row.
    TDetailsPage *Details() const { return FForm->TabSheetBHDetails; }
    // Index of the page PageControl1 shows, compared with the TZAV3MainForm::pi constants.
    int PageShown() const { return FForm->PageControl1->currentIndex(); }

    // Made anew in init and dropped in cleanup, so no test sees rows written by another.
    std::unique_ptr<TTestCatalogue> FCatalogue;
};

// Runs before each test function and each of its data rows.
void TestSharedCatalogue::init()
{
    // The engine of the current global data row is selected first, before the base init builds the
    // window.
    ENGINE_INIT();
    // Builds the window and its stubs, including FDir, whose folder the settings path below uses.
    TWindowTest::init();
    // Remembered server settings go to the test folder, never the user's.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir->path());
    // A fresh catalogue; OpenSeeded or the test itself fills it and opens it in the window.
    FCatalogue = std::make_unique<TTestCatalogue>();
}

void TestSharedCatalogue::cleanup()
{
    // The base cleanup runs first, so the catalogue is only dropped once the base has torn down
    // the window.
    TWindowTest::cleanup();
    FCatalogue.reset();
}

// Seeding goes through a second data module in an inner scope, standing for the other user; it is
// destroyed before the window opens the catalogue.
void TestSharedCatalogue::OpenSeeded()
{
    {
        TDMBorehole Other;
        // On failure the message shows the data module's connect error rather than a bare false.
        QVERIFY2(Other.ConnectToDatabase(FCatalogue->Address()), qPrintable(Other.ConnectError()));
        // A fresh catalogue hands out LOCIDs from 1; later tests address "Erste" as LOCID 1 and
        // "Zweite" as LOCID 2.
        QCOMPARE(Other.AddBorehole(), 1);
        QCOMPARE(Other.AddBorehole(), 2);
        // The layer, water level and sample belong to LOCID 1 only, each the first row of its
        // table; deletingARecordGoneMeanwhile expects the next S3SCHDAT rows to get RECIDs 2 and
        // 3.
        Other.AddLayer(1, u"ZAVGEN"_s);
        Other.AddWaterlevel(1, u"ZAVGEN"_s);
        Other.AddSample(1, u"ZAVGEN"_s);
        // The names are set by raw SQL because the add calls leave ANAME empty; tests find and
        // compare boreholes by these names.
        Other.ConnBorehole.ExecRaw(u"UPDATE S3STAMM SET ANAME='Erste' WHERE LOCID=1"_s);
        Other.ConnBorehole.ExecRaw(u"UPDATE S3STAMM SET ANAME='Zweite' WHERE LOCID=2"_s);
    }
    // The window opens the address by the same path as a file or server catalogue chosen by the
    // user.
    FForm->OpenCatalogueFile(FCatalogue->Address());
    // Opening must not raise any dialog; the later message counts rely on an empty Shown list
    // here.
    QCOMPARE(FDialogs->Messages(), QStringList());
    // Both seeded boreholes are listed, and the first one is active when a command needs a
    // borehole.
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
}

// Works for any page in PageKinds; the value is only typed into the field, and nothing is written
// until BtnBack is clicked.
QLineEdit *TestSharedCatalogue::TypeInto(const TPageKind &AKind, const QString &AText)
{
    // Shows the page for the active borehole, which after OpenSeeded is "Erste" with one record
    // per page.
    CommandOf(*FForm, AKind.Show)->trigger();
    auto *Edit = FForm->findChild<QLineEdit *>(AKind.Field);
    // A wrong page or a disabled field only logs a warning; the comparisons of the calling test
    // report the failure.
    if (PageShown() != AKind.Page || !Edit || !Edit->isEnabled())
        qWarning("the page of %s shows no record to edit", AKind.Show);
    // setText fires the edit's change signals as typing would, so the window counts the field as
    // changed.
    Edit->setText(AText);
    return Edit;
}

// A new connection from the catalogue's connection string reads what the catalogue holds, as
// another program would.
QString TestSharedCatalogue::StoredValue(const TPageKind &AKind)
{
    TZavConnection Conn;
    Conn.SetConnectionString(FCatalogue->ConnectionString());
    Conn.Open();
    TZavQuery Q(Conn);
    // For the water level page this reads SELECT GWS FROM S3GRUNDW WHERE LOCID=1.
    Q.SetSQL(u"SELECT %1 FROM %2 WHERE LOCID=1"_s.arg(AKind.Column, AKind.Table));
    Q.Open();
    // The marker lets deleted-row tests compare against a fixed string instead of checking for an
    // empty result.
    return Q.RecordCount() == 0 ? u"<keine Zeile>"_s : Q.Fields(0).AsString();
}

QString TestSharedCatalogue::StoredName(int ALocID)
{
    TZavConnection Conn;
    Conn.SetConnectionString(FCatalogue->ConnectionString());
    Conn.Open();
    TZavQuery Q(Conn);
    // ALocID is an int, so arg inserts plain digits and needs no quoting.
    Q.SetSQL(u"SELECT ANAME FROM S3STAMM WHERE LOCID=%1"_s.arg(ALocID));
    Q.Open();
    return Q.RecordCount() == 0 ? u"<keine Zeile>"_s : Q.Fields(0).AsString();
}

QStringList TestSharedCatalogue::Stored(const QString &AStatement)
{
    // RowsOn is given the connection string, so, like StoredValue, it reads through its own
    // connection.
    return RowsOn(FCatalogue->ConnectionString(), AStatement);
}

// The same conflict on the master row, answered with each of the three buttons the question
// offers.
void TestSharedCatalogue::changedBoreholeOffersReload_data()
{
    // Holds a TZavDialogs button value, cast back to TButton for the dialog stub.
    QTest::addColumn<int>("choice");
    QTest::newRow("reload: the stored values") << int(TZavDialogs::mbReload);
    QTest::newRow("cancel: the typed values stay") << int(TZavDialogs::mbCancel);
    QTest::newRow("save anyway: the typed values win") << int(TZavDialogs::mbOverwrite);
}

// The German locale makes "12,5" a decimal with a comma, read back in the same form from the
// catalogue.
void TestSharedCatalogue::changedBoreholeOffersReload()
{
    QFETCH(int, choice);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    OpenSeeded();
    // Opens the details page of the active borehole, "Erste".
    CommandOf(*FForm, "EditBorehole")->trigger();
    QCOMPARE(PageShown(), int(TZAV3MainForm::piDetails));
    // The name column is also changed by the other user below, so the typed name conflicts; the X
    // coordinate is typed only here.
    Details()->edtName->setText(u"Meins"_s);
    Details()->edtXCoord->setText(u"12,5"_s);
    // The other user changes the name and a column the window does not write.
    FCatalogue->Exec({u"UPDATE S3STAMM SET ANAME='Deren', ORTSBEZ='Dort' WHERE LOCID=1"_s});

    // The other user has just changed ANAME, which the window writes, and ORTSBEZ, which it does
    // not; the stub answers the coming question with the row's choice.
    FDialogs->Buttons = {TZavDialogs::TButton(choice)};
    // Leaving the page writes the details back, and the window finds the row changed.
    FForm->BtnBack->click();
    // Exactly one question, whatever the choice, so no second dialog follows an answer.
    QCOMPARE(FDialogs->Messages().size(), 1);
    const auto &Asked = FDialogs->Shown.last();
    QCOMPARE(Asked.Heading, u"Die Bohrung wurde inzwischen von einem anderen Benutzer geändert"_s);
    // All three ways out are offered for a changed row: reload, overwrite and cancel.
    QCOMPARE(Asked.Buttons, TZavDialogs::mbReload | TZavDialogs::mbOverwrite | TZavDialogs::mbCancel);
    // ORTSBEZ keeps the other user's value for every choice, overwrite included: the window writes
    // only what the page changed.
    QCOMPARE(Stored(u"SELECT ORTSBEZ FROM S3STAMM WHERE LOCID=1"_s), QStringList{u"Dort"_s});
    // Overwrite writes both typed fields over the other user's name and leaves the page; this is
    // the only case that returns here.
    if (choice == TZavDialogs::mbOverwrite) {
        // Written knowingly: the typed values, and the page is left.
        QCOMPARE(StoredName(1), u"Meins"_s);
        // Read back under the German locale as typed, "12,5".
        QCOMPARE(Stored(u"SELECT XCOORD FROM S3STAMM WHERE LOCID=1"_s), QStringList{u"12,5"_s});
        QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
        return;
    }
    // Cancel and reload both keep the other user's row and stay on the page; they differ only in
    // what the fields show.
    const bool Reload = choice == TZavDialogs::mbReload;
    // The other user's edit is kept; the page stays.
    QCOMPARE(StoredName(1), u"Deren"_s);
    // The page is not left, so the user can still act on the fields.
    QCOMPARE(PageShown(), int(TZAV3MainForm::piDetails));
    // Reload puts the stored name "Deren" into the field; cancel keeps "Meins" as typed.
    QCOMPARE(Details()->edtName->text(), Reload ? u"Deren"_s : u"Meins"_s);
    // Reloaded, the coordinate is empty because neither user wrote XCOORD; cancelled, the typed
    // "12,5" stays.
    QCOMPARE(Details()->edtXCoord->text(), Reload ? QString() : u"12,5"_s);

    // Kept, the typed values are refused again; reloaded, the next edit is written.
    FDialogs->Shown.clear();
    // After cancel the window still holds the old row version, so the same write is refused again;
    // answered with reload this time.
    if (!Reload) {
        FDialogs->Buttons = {TZavDialogs::mbReload};
        FForm->BtnBack->click();
        QCOMPARE(FDialogs->Messages().size(), 1);
        // Answering reload on the second question loads the other user's name as well.
        QCOMPARE(Details()->edtName->text(), u"Deren"_s);
        FDialogs->Shown.clear();
    }
    // After a reload the window holds the current version, so this edit is written with no
    // question.
    Details()->edtName->setText(u"Meins 2"_s);
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    QCOMPARE(StoredName(1), u"Meins 2"_s);
    // The start list shows the new name, so leaving the page also rereads the list.
    QVERIFY(!FForm->TabSheetStart->lvBoreholes->findItems(u"Meins 2"_s, Qt::MatchExactly, TStartPage::colName).isEmpty());
}

// Only fields the user changed on a page count for a conflict, as the checks below show on all
// four kinds of row.
void TestSharedCatalogue::otherColumnsAreNoConflict()
{
    // Another user's change of a column the window does not write is kept, without a
    // question: the master row, a layer, a water level and a sample.
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // Only the coordinate is typed; the name field is left as loaded.
    OpenSeeded();
    CommandOf(*FForm, "EditBorehole")->trigger();
    Details()->edtXCoord->setText(u"12,5"_s);
    // The other user changes the name, which is not typed here, so no conflict arises.
    FCatalogue->Exec({u"UPDATE S3STAMM SET ANAME='Deren' WHERE LOCID=1"_s});
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages(), QStringList());
    // Both changes are in the row: the other user's name and the window's coordinate.
    QCOMPARE(Stored(u"SELECT ANAME, XCOORD FROM S3STAMM WHERE LOCID=1"_s), QStringList{u"Deren|12,5"_s});
    // One statement per PageKinds entry, in the same order, each touching a column the page's
    // field does not write.
    const QString Others[] = {u"UPDATE S3SCHDAT SET FARBE='gr' WHERE LOCID=1"_s, u"UPDATE S3GRUNDW SET GWF=9 WHERE LOCID=1"_s,
                              u"UPDATE S3PROBEN SET PMAT='X' WHERE LOCID=1"_s};
    // After each BtnBack the start page is shown, so TypeInto starts from there on every round.
    for (int I = 0; I < int(std::size(PageKinds)); ++I) {
        const TPageKind &Kind = PageKinds[I];
        // "3" reads back unchanged in each column: text for PETRO and INVNAME, a whole number for
        // GWS.
        TypeInto(Kind, u"3"_s);
        FCatalogue->Exec({Others[I]});
        FForm->BtnBack->click();
        QCOMPARE(FDialogs->Messages(), QStringList());
        // The typed value is written despite the other user's change to the same row.
        QCOMPARE(StoredValue(Kind), u"3"_s);
    }
    // The other user's values survive the window's writes.
    QCOMPARE(Stored(u"SELECT FARBE FROM S3SCHDAT WHERE LOCID=1"_s), QStringList{u"gr"_s});
    QCOMPARE(Stored(u"SELECT GWF FROM S3GRUNDW WHERE LOCID=1"_s), QStringList{u"9"_s});
    QCOMPARE(Stored(u"SELECT PMAT FROM S3PROBEN WHERE LOCID=1"_s), QStringList{u"X"_s});
}

// The borehole being edited is deleted by the other user before the window writes.
void TestSharedCatalogue::deletedBoreholeRebuildsTheList()
{
    OpenSeeded();
    CommandOf(*FForm, "EditBorehole")->trigger();
    // A typed change makes the window write, and so notice the deletion, on leaving the page.
    Details()->edtName->setText(u"Meins"_s);
    {
        TDMBorehole Other;
        QVERIFY(Other.ConnectToDatabase(FCatalogue->Address()));
        // Deletes borehole 1 through the data module, as another user's delete would, so its child
        // rows go too.
        QVERIFY(Other.DeleteBorehole(1, u"ZAVGEN"_s, true));
    }
    // The write finds no row; no question with choices follows, only a message.
    FForm->BtnBack->click();
    // Messages() joins each dialog's heading and text with " | ".
    QCOMPARE(FDialogs->Messages(),
             QStringList{u"Die Bohrung wurde inzwischen von einem anderen Benutzer gelöscht | Die Liste der Bohrungen wird "
                         "neu gelesen."_s});
    // The window goes back to the start page with a freshly read list.
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    // ListRowTexts gives the rows of the list; one is left.
    QCOMPARE(ListRowTexts(FForm->TabSheetStart->lvBoreholes).size(), 1);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItem(0)->text(TStartPage::colName), u"Zweite"_s);
    // The typed name was not written by inserting the row anew.
    QCOMPARE(StoredName(1), u"<keine Zeile>"_s);
    // Nothing was brought back to life.
    QCOMPARE(StoredName(2), u"Zweite"_s);
}

// Three rounds of writes to the same rows by the window alone; its own earlier writes must never
// look like another user's change.
void TestSharedCatalogue::ownEditsAreNeverStale()
{
    // The window writes the same master row and layer again and again without reading
    // the list anew: no other user, no question.
    OpenSeeded();
    // Each round edits the details, then the layer, and returns to the start page between them.
    for (int N = 1; N <= 3; ++N) {
        CommandOf(*FForm, "EditBorehole")->trigger();
        Details()->edtName->setText(u"Name %1"_s.arg(N));
        FForm->BtnBack->click();
        // PageKinds[0] is the layer page; each round types a different value ("mS1", "mS2", "mS3")
        // so every write is a real change.
        TypeInto(PageKinds[0], u"mS%1"_s.arg(N));
        FForm->BtnBack->click();
        // No question in any round; a write by the window must not be taken for another user's
        // edit on the next write.
        QCOMPARE(FDialogs->Messages(), QStringList());
        QCOMPARE(StoredName(1), u"Name %1"_s.arg(N));
        QCOMPARE(StoredValue(PageKinds[0]), u"mS%1"_s.arg(N));
    }
}

// Three page kinds times three answers give nine rows, named by the page's Word.
void TestSharedCatalogue::changedRecordOffersReload_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("choice");
    for (int I = 0; I < int(std::size(PageKinds)); ++I) {
        QTest::addRow("%s, reload", qPrintable(PageKinds[I].Word)) << I << int(TZavDialogs::mbReload);
        QTest::addRow("%s, keep typed", qPrintable(PageKinds[I].Word)) << I << int(TZavDialogs::mbCancel);
        QTest::addRow("%s, save anyway", qPrintable(PageKinds[I].Word)) << I << int(TZavDialogs::mbOverwrite);
    }
}

// The same conflict as on the details page, for a layer, a water level or a sample of borehole 1.
void TestSharedCatalogue::changedRecordOffersReload()
{
    QFETCH(int, kind);
    QFETCH(int, choice);
    // Needed for the water level, whose GWS is shown with a decimal comma.
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    const TPageKind &Kind = PageKinds[kind];
    OpenSeeded();
    // The field stays valid across the test; the page is shown again and refilled on reload, not
    // rebuilt.
    QLineEdit *Edit = TypeInto(Kind, u"3"_s);
    // For the water level this runs UPDATE S3GRUNDW SET GWS=7.25 WHERE LOCID=1.
    FCatalogue->Exec({u"UPDATE %1 SET %2=%3 WHERE LOCID=1"_s.arg(Kind.Table, Kind.Column, OtherValueSql(Kind))});
    // The other user's value as stored, taken before the window writes, so the check below does
    // not depend on how an engine formats it.
    const QString Theirs = StoredValue(Kind);

    FDialogs->Buttons = {TZavDialogs::TButton(choice)};
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages().size(), 1);
    // The heading starts with the kind's Word, e.g. "Die Probe wurde inzwischen …".
    QCOMPARE(FDialogs->Shown.last().Heading, Kind.Word + u" wurde inzwischen von einem anderen Benutzer geändert"_s);
    QCOMPARE(FDialogs->Shown.last().Buttons, TZavDialogs::mbReload | TZavDialogs::mbOverwrite | TZavDialogs::mbCancel);
    // Overwrite writes the typed "3" and leaves the page, as on the details page.
    if (choice == TZavDialogs::mbOverwrite) {
        QCOMPARE(StoredValue(Kind), u"3"_s);
        QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
        return;
    }
    const bool Reload = choice == TZavDialogs::mbReload;
    // Reload and cancel keep the other user's value in the catalogue.
    QCOMPARE(StoredValue(Kind), Theirs);
    QCOMPARE(PageShown(), Kind.Page);
    // The record is still shown, so the field can be edited.
    QVERIFY(Edit->isEnabled());
    // Reloaded, the field shows the stored value in the German form, e.g. "7,25"; cancelled it
    // keeps "3".
    QCOMPARE(Edit->text(), Reload ? OtherValueShown(Kind) : u"3"_s);

    // Reloaded (now or when asked again), the record writes what is typed next.
    FDialogs->Shown.clear();
    // After cancel the next write is refused again and reloaded this time, giving the same state
    // as an immediate reload.
    if (!Reload) {
        FDialogs->Buttons = {TZavDialogs::mbReload};
        FForm->BtnBack->click();
        QCOMPARE(FDialogs->Messages().size(), 1);
        QCOMPARE(Edit->text(), OtherValueShown(Kind));
        FDialogs->Shown.clear();
    }
    // A new value, so the write is a real change against the version now held.
    Edit->setText(u"4"_s);
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    // The catalogue ends with the window's value after the reload.
    QCOMPARE(StoredValue(Kind), u"4"_s);
}

// For each page kind: the record deleted with a reload or a cancel, or the whole borehole deleted
// with a cancel.
void TestSharedCatalogue::deletedRecordIsReported_data()
{
    QTest::addColumn<int>("kind");
    // True deletes borehole 1 through the data module, removing its records too; false deletes
    // only the page's own rows by SQL.
    QTest::addColumn<bool>("wholeBorehole");
    QTest::addColumn<bool>("reload");
    for (int I = 0; I < int(std::size(PageKinds)); ++I) {
        QTest::addRow("%s deleted, reload", qPrintable(PageKinds[I].Word)) << I << false << true;
        QTest::addRow("%s deleted, keep typed", qPrintable(PageKinds[I].Word)) << I << false << false;
        QTest::addRow("%s, the borehole deleted", qPrintable(PageKinds[I].Word)) << I << true << false;
    }
}

// A write to a record another user has deleted is reported, and the window never brings the record
// back.
void TestSharedCatalogue::deletedRecordIsReported()
{
    QFETCH(int, kind);
    QFETCH(bool, wholeBorehole);
    QFETCH(bool, reload);
    const TPageKind &Kind = PageKinds[kind];
    OpenSeeded();
    QLineEdit *Edit = TypeInto(Kind, u"3"_s);
    // Deleting the borehole reaches a different message than deleting just the record.
    if (wholeBorehole) {
        TDMBorehole Other;
        QVERIFY(Other.ConnectToDatabase(FCatalogue->Address()));
        QVERIFY(Other.DeleteBorehole(1, u"ZAVGEN"_s, true));
    } else {
        FCatalogue->Exec({u"DELETE FROM %1 WHERE LOCID=1"_s.arg(Kind.Table)});
    }
    // With a deleted borehole the answer is never read as a choice; the window goes back to the
    // start page anyway.
    FDialogs->Buttons = {reload ? TZavDialogs::mbReload : TZavDialogs::mbCancel};
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages().size(), 1);
    // The whole borehole is gone: the borehole heading, the start page and a list with "Zweite"
    // only.
    if (wholeBorehole) {
        QCOMPARE(FDialogs->Shown.last().Heading, u"Die Bohrung wurde inzwischen von einem anderen Benutzer gelöscht"_s);
        QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
        QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 1);
        // Nothing was written back for the deleted record.
        QCOMPARE(StoredValue(Kind), u"<keine Zeile>"_s);
        return;
    }
    // The heading names the record's kind, not the borehole.
    QCOMPARE(FDialogs->Shown.last().Heading, Kind.Word + u" wurde inzwischen von einem anderen Benutzer gelöscht"_s);
    // Nothing to write over: no "Trotzdem speichern".
    QCOMPARE(FDialogs->Shown.last().Buttons, TZavDialogs::mbReload | TZavDialogs::mbCancel);
    // The page stays shown for both answers.
    QCOMPARE(PageShown(), Kind.Page);
    // The first tree widget on the page is taken as its list of records.
    auto *List = FForm->PageControl1->widget(Kind.Page)->findChild<QTreeWidget *>();
    // Cancel keeps the stale list row and the typed value; the next BtnBack asks again and is
    // answered with reload.
    if (!reload) {
        // The typed value stays in the field and nothing is written; asked again, the
        // user lets it go.
        QVERIFY(Edit->isEnabled());
        // Cancelled, the typed value is still in the field.
        QCOMPARE(Edit->text(), u"3"_s);
        // The list still shows the deleted record, since it was not read again.
        QCOMPARE(List->topLevelItemCount(), 1);
        QCOMPARE(StoredValue(Kind), u"<keine Zeile>"_s);
        FDialogs->Shown.clear();
        FDialogs->Buttons = {TZavDialogs::mbReload};
        FForm->BtnBack->click();
        QCOMPARE(FDialogs->Messages().size(), 1);
        // Even after the reload the page stays, showing that its record is gone.
        QCOMPARE(PageShown(), Kind.Page);
    }
    // The rows were read again: the record is gone from the page, which stays.
    QCOMPARE(List->topLevelItemCount(), 0);
    // With no record selected the field is disabled, so nothing more can be typed into it.
    QVERIFY(!Edit->isEnabled());
    // Nothing left to write: the page is left without a word.
    FDialogs->Shown.clear();
    // Nothing is typed or held any more, so leaving the page raises no dialog.
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    QCOMPARE(StoredValue(Kind), u"<keine Zeile>"_s);
}

// One row per page kind named by its add command, plus a sublayer added on the layer page.
void TestSharedCatalogue::addingToADeletedBoreholeRebuildsTheList_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("command");
    for (const TPageKind &Kind : PageKinds)
        QTest::newRow(Kind.New) << QString::fromLatin1(Kind.Show) << QString::fromLatin1(Kind.New);
    QTest::newRow("NewSublayer") << u"ShowLayers"_s << u"NewSublayer"_s;
}

// An add under a borehole another user has just deleted must insert nothing and send the window
// back to a rebuilt list.
void TestSharedCatalogue::addingToADeletedBoreholeRebuildsTheList()
{
    QFETCH(QString, page);
    QFETCH(QString, command);
    OpenSeeded();
    // The page is shown while the borehole still exists; the delete follows.
    CommandOf(*FForm, qPrintable(page))->trigger();
    // Each page command leaves the start page, so the add runs on its own page.
    QVERIFY(PageShown() != int(TZAV3MainForm::piStart));
    // A sublayer is added to the layer selected.
    if (command == u"NewSublayer") {
        // The seeded layer is the only one, and the sublayer add works on the selected layer.
        QTreeWidget *Layers = FForm->TabSheetSchichten->lvLayers;
        QCOMPARE(Layers->topLevelItemCount(), 1);
        Layers->setCurrentItem(Layers->topLevelItem(0));
    }
    {
        TDMBorehole Other;
        QVERIFY(Other.ConnectToDatabase(FCatalogue->Address()));
        // Deletes borehole 1 with its layer, water level and sample.
        QVERIFY(Other.DeleteBorehole(1, u"ZAVGEN"_s, true));
    }
    // The add runs after the deletion, against the borehole the window still has active.
    CommandOf(*FForm, qPrintable(command))->trigger();
    // The same message as when a write hits a deleted borehole.
    QCOMPARE(FDialogs->Messages(),
             QStringList{u"Die Bohrung wurde inzwischen von einem anderen Benutzer gelöscht | Die Liste der Bohrungen wird "
                         "neu gelesen."_s});
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    QCOMPARE(ListRowTexts(FForm->TabSheetStart->lvBoreholes).size(), 1);
    // Only "Zweite" is left in the list.
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItem(0)->text(TStartPage::colName), u"Zweite"_s);
    // Nothing was added to the borehole gone, nor to the other one.
    for (const QString &Table : {u"S3SCHDAT"_s, u"S3GRUNDW"_s, u"S3PROBEN"_s}) {
        // Each table is counted in full: the deletion removed borehole 1's rows, borehole 2 had
        // none, so any count above 0 is an insert.
        TZavConnection Conn;
        Conn.SetConnectionString(FCatalogue->ConnectionString());
        Conn.Open();
        TZavQuery Q(Conn);
        Q.SetSQL(u"SELECT COUNT(*) AS N FROM %1"_s.arg(Table));
        Q.Open();
        // A COUNT is always one row, so FieldByName on "N" is read without checking for rows.
        QCOMPARE(Q.FieldByName(u"N"_s).AsInteger(), 0);
    }
    // The window goes on with the borehole that is left.
    FDialogs->Shown.clear();
    // The remaining borehole is selected explicitly before its pages are used.
    FForm->TabSheetStart->lvBoreholes->setCurrentItem(FForm->TabSheetStart->lvBoreholes->topLevelItem(0));
    CommandOf(*FForm, "ShowLayers")->trigger();
    QCOMPARE(PageShown(), int(TZAV3MainForm::piLayers));
    // An add to the existing borehole works with no message and lists one layer, so the window's
    // state is not stuck on the deleted one.
    CommandOf(*FForm, "NewLayer")->trigger();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(FForm->TabSheetSchichten->lvLayers->topLevelItemCount(), 1);
}

// An add by the window with another user's insert coming right after it, before the window reads
// the rows again.
void TestSharedCatalogue::newRowsAreFoundByTheirIdentifiers_data()
{
    // Empty for the borehole commands, which run from the start page.
    QTest::addColumn<QString>("show"); // the page the command runs on; empty: the start page
    QTest::addColumn<QString>("command");
    // %1 becomes the window's new identifier plus one: if the add yields 3, the other row gets
    // LOCID or RECID 4.
    QTest::addColumn<QString>("other"); // what another user inserts right after the add; %1: new identifier + 1
    // The other user's borehole goes into a different project, ANDERE.
    QTest::newRow("Neue Bohrung") << QString() << u"NewBorehole"_s
                                  << u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ANDERE',%1,1,'Fremd')"_s;
    // Here the other user's borehole is in the same project ZAVGEN as the copy.
    QTest::newRow("Bohrung duplizieren")
        << QString() << u"DuplicateBorehole"_s
        << u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',%1,1,'Fremd')"_s;
    // A layer row: LAYERCNTR 0 and a DEPTHTO, as in the layers the seeding makes.
    QTest::newRow("Neue Schicht") << u"ShowLayers"_s << u"NewLayer"_s
                                  << u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO) "
                                     "VALUES ('ZAVGEN',1,%1,%1,0,50)"_s;
    // A sublayer row: LAYERID 1 ties it to the seeded layer, LAYERCNTR 5 places it among that
    // layer's sublayers.
    QTest::newRow("Neue Unterschicht") << u"ShowLayers"_s << u"NewSublayer"_s
                                       << u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,SART) "
                                          "VALUES ('ZAVGEN',1,%1,1,5,'ad')"_s;
    // A water level row of borehole 1.
    QTest::newRow("Neuer Wasserstand") << u"ShowWaterlevels"_s << u"NewWaterlevel"_s
                                       << u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID,GW) VALUES ('ZAVGEN',1,%1,9)"_s;
    // A sample row of borehole 1, named like the other user's value in the conflict tests.
    QTest::newRow("Neue Probe") << u"ShowSamples"_s << u"NewSample"_s
                                << u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME) VALUES ('ZAVGEN',1,%1,'Fremd')"_s;
}

// Checks that the window selects the row it made by the identifier the add returned, never the
// newest row.
void TestSharedCatalogue::newRowsAreFoundByTheirIdentifiers()
{
    QFETCH(QString, show);
    QFETCH(QString, command);
    QFETCH(QString, other);
    // The base's data module is replaced before the window opens the catalogue, so the window
    // works through the interleaved one.
    auto DM = std::make_unique<TInterleavedDM>();
    TInterleavedDM *Interleaved = DM.get();
    // FDM owns it from here; the raw pointer stays valid for the test's length.
    FDM = std::move(DM);
    // The global DMBorehole must point at the same module, since the window and the checks below
    // read it.
    DMBorehole = FDM.get();
    OpenSeeded();
    // The page the command runs on is shown before the hook is set, so showing it triggers no
    // inserts.
    if (!show.isEmpty())
        CommandOf(*FForm, qPrintable(show))->trigger();
    // Stays 0 if the command never reaches an add, which the check below catches.
    int Made = 0;
    // Set only after opening and showing the page, so only the command's add is interleaved; it
    // captures locals by reference, valid until the test returns.
    Interleaved->AfterAdd = [&](int AID) {
        Made = AID;
        // Runs inside the add, before the window rereads, so the other user's row is the newest
        // when the window reads again.
        FCatalogue->Exec({other.arg(AID + 1)});
    };
    // Runs the add command; the hook fires from inside it.
    CommandOf(*FForm, qPrintable(command))->trigger();
    // The other user's insert causes no question or message.
    QCOMPARE(FDialogs->Messages(), QStringList());
    QVERIFY(Made > 0);

    // The borehole commands open the details page of the new borehole.
    if (show.isEmpty()) {
        // The other user's borehole is listed after the new one; the details page shows
        // the new one, and the master query stands on its row.
        QCOMPARE(PageShown(), int(TZAV3MainForm::piDetails));
        // "Erste", "Zweite", the window's new borehole and the other user's.
        QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 4);
        // The active borehole is the one made, in project ZAVGEN, even for "Neue Bohrung", whose
        // other row is in ANDERE.
        QVERIFY(FForm->ActiveBorehole());
        QCOMPARE(FForm->ActiveBorehole()->LocID(), Made);
        QCOMPARE(FForm->ActiveBorehole()->Prj_ID(), u"ZAVGEN"_s);
        // The master query is on the new row, so the details page reads and writes that row.
        QCOMPARE(DMBorehole->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), Made);
        QCOMPARE(DMBorehole->QyStamm.FieldByName(u"PRJ_ID"_s).AsString(), u"ZAVGEN"_s);
        // The page's label shows the new LOCID.
        QCOMPARE(Details()->LblLocID->text(), u"ID: %1"_s.arg(Made));
        // A new borehole starts with no name; a copy of "Erste" is named "Kopie von Erste".
        QCOMPARE(Details()->edtName->text(), command == u"NewBorehole" ? QString() : u"Kopie von Erste"_s);
        // What is typed goes into the row made, not into the other user's.
        Details()->edtName->setText(u"Meine"_s);
        // Leaving the page writes the typed name.
        FForm->BtnBack->click();
        QCOMPARE(FDialogs->Messages(), QStringList());
        // The name went to the row made, and the other user's row keeps "Fremd".
        QCOMPARE(StoredName(Made), u"Meine"_s);
        QCOMPARE(StoredName(Made + 1), u"Fremd"_s);
        return;
    }
    // The record commands leave the page showing its list, with the new record active.
    int Active = 0;
    QTreeWidget *List = nullptr;
    if (show == u"ShowLayers") {
        List = FForm->TabSheetSchichten->lvLayers;
        QVERIFY(FForm->ActiveLayer());
        Active = FForm->ActiveLayer()->RecID();
        // The active layer is a TZAV_SubLayer exactly for the sublayer command.
        QCOMPARE(dynamic_cast<TZAV_SubLayer *>(FForm->ActiveLayer()) != nullptr, command == u"NewSublayer");
    } else if (show == u"ShowWaterlevels") {
        List = FForm->TabSheetWaterlevels->List;
        QVERIFY(FForm->ActiveWL());
        Active = FForm->ActiveWL()->RecID();
    } else {
        List = FForm->TabSheetSamples->List;
        QVERIFY(FForm->ActiveSample());
        Active = FForm->ActiveSample()->RecID();
    }
    // The seeded row, the one made and the other user's are listed; the one made is selected.
    QCOMPARE(List->topLevelItemCount(), 3);
    // Exactly one row is selected, and the active record is the one made.
    QCOMPARE(List->selectedItems().size(), 1);
    // The active record's RECID is the identifier the add returned, not the other user's, which is
    // one higher.
    QCOMPARE(Active, Made);
}

// Duplicating the active borehole after another user deleted it: the window must report the data
// module's own error and insert nothing.
void TestSharedCatalogue::duplicatingAVanishedBorehole()
{
    OpenSeeded();
    // Right after opening, "Erste" is the active borehole, the one the command will copy.
    QCOMPARE(FForm->ActiveBorehole()->Name(), u"Erste"_s);
    QString Expected;
    {
        TDMBorehole Other;
        QVERIFY(Other.ConnectToDatabase(FCatalogue->Address()));
        // Deletes borehole 1 through the data module, taking its child rows too.
        QVERIFY(Other.DeleteBorehole(1, u"ZAVGEN"_s, true));
        // What the data module says about such a copy, and it inserts nothing.
        try {
            // The same call the window will make, run on the other data module to learn its error
            // text.
            Other.DuplicateBorehole(1, u"ZAVGEN"_s);
        } catch (const EDatabaseError &E) {
            // The error kind for a deleted row; the message is kept as the text the window must
            // show.
            QCOMPARE(E.Kind(), EDatabaseError::ekRowDeleted);
            Expected = E.Message();
        }
    }
    // Empty means the duplicate threw nothing, so there is no message to compare with.
    QVERIFY(!Expected.isEmpty());
    CommandOf(*FForm, "DuplicateBorehole")->trigger();
    // The window's message names the command in its heading, with the data module's message as the
    // text.
    QCOMPARE(FDialogs->Messages(), QStringList{u"„Bohrung duplizieren“ wurde nicht ausgeführt | "_s + Expected});
    // Nothing opened, nothing inserted; the list shows what is left.
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    // Only "Zweite" is stored: no copy was inserted and "Erste" stays deleted.
    QCOMPARE(Stored(u"SELECT LOCID, ANAME FROM S3STAMM"_s), QStringList{u"2|Zweite"_s});
    // The list was read again and shows just "Zweite".
    QCOMPARE(ListRowTexts(FForm->TabSheetStart->lvBoreholes).size(), 1);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItem(0)->text(TStartPage::colName), u"Zweite"_s);
}

// The window deletes a record another user has already deleted: the window asks, then reports, and
// deletes nothing more.
void TestSharedCatalogue::deletingARecordGoneMeanwhile_data()
{
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("table");
    // Split on ";" and run in order, so the last row deletes the samples before the master row.
    QTest::addColumn<QString>("other"); // what another user deletes before the window does, ";" between statements
    QTest::addColumn<QStringList>("left"); // the RECIDs stored and listed afterwards
    // The layer and both sublayers are gone, so nothing is left.
    QTest::newRow("Schicht") << u"ShowLayers"_s << u"DeleteLayer"_s << u"S3SCHDAT"_s
                             << u"DELETE FROM S3SCHDAT WHERE LOCID=1"_s << QStringList();
    // The layer stays with the sublayer left: both go or neither.
    QTest::newRow("Schicht, eine Unterschicht gelöscht")
        << u"ShowLayers"_s << u"DeleteLayer"_s << u"S3SCHDAT"_s << u"DELETE FROM S3SCHDAT WHERE RECID=2"_s
        << QStringList{u"1"_s, u"3"_s};
    // The water level of borehole 1.
    QTest::newRow("Wasserstand") << u"ShowWaterlevels"_s << u"DeleteWaterlevel"_s << u"S3GRUNDW"_s
                                 << u"DELETE FROM S3GRUNDW WHERE LOCID=1"_s << QStringList();
    // The sample of borehole 1.
    QTest::newRow("Probe") << u"ShowSamples"_s << u"DeleteSample"_s << u"S3PROBEN"_s
                           << u"DELETE FROM S3PROBEN WHERE LOCID=1"_s << QStringList();
    // The whole borehole is gone, so the window reports the borehole rather than the sample.
    QTest::newRow("die ganze Bohrung") << u"ShowSamples"_s << u"DeleteSample"_s << u"S3PROBEN"_s
                                       << u"DELETE FROM S3PROBEN WHERE LOCID=1;DELETE FROM S3STAMM WHERE LOCID=1"_s
                                       << QStringList();
}

// Runs each row of deletingARecordGoneMeanwhile_data against borehole 1, whose layer gets two
// sublayers first.
void TestSharedCatalogue::deletingARecordGoneMeanwhile()
{
    QFETCH(QString, show);
    QFETCH(QString, command);
    QFETCH(QString, table);
    QFETCH(QString, other);
    QFETCH(QStringList, left);
    OpenSeeded();
    {
        // The layer (RECID 1) gets two sublayers.
        TDMBorehole Other;
        QVERIFY(Other.ConnectToDatabase(FCatalogue->Address()));
        // The seeded layer is RECID 1 in S3SCHDAT, so its sublayers get RECIDs 2 and 3.
        QCOMPARE(Other.AddSublayer(1, 1, u"ZAVGEN"_s), 2);
        QCOMPARE(Other.AddSublayer(1, 1, u"ZAVGEN"_s), 3);
    }
    // The page is shown after the sublayers exist, so the layer list includes them.
    CommandOf(*FForm, qPrintable(show))->trigger();
    // The first tree widget on the page shown is its record list.
    auto *List = FForm->PageControl1->widget(PageShown())->findChild<QTreeWidget *>();
    QVERIFY(List->topLevelItemCount() > 0);
    // The first row is selected; for the layer page that is the layer with RECID 1.
    List->setCurrentItem(List->topLevelItem(0));
    const int Page = PageShown();
    // The other user's deletion comes after the window has listed and selected the row.
    FCatalogue->Exec(other.split(u';'));
    const QString ReadBack = u"SELECT RECID FROM %1 WHERE LOCID=1 ORDER BY RECID"_s.arg(table);
    // What is left after the other user's deletion; the window must not change it.
    const QStringList Before = Stored(ReadBack);

    // The stub confirms the deletion, so the window goes on and finds the row changed.
    FDialogs->Buttons = {TZavDialogs::mbYes};
    CommandOf(*FForm, qPrintable(command))->trigger();
    // Asked, then told; nothing (more) deleted.
    QCOMPARE(FDialogs->Messages().size(), 2);
    QCOMPARE(FDialogs->Shown.first().MsgKind, TZavDialogs::mkConfirmation);
    // The same RECIDs are left as before the window's delete: for the sublayer row, 1 and 3 both
    // remain.
    QCOMPARE(Stored(ReadBack), Before);
    // Only the row that deleted the master row leads to the borehole message and the start page.
    if (other.contains(u"S3STAMM"_s)) {
        QCOMPARE(FDialogs->Shown.last().Heading, u"Die Bohrung wurde inzwischen von einem anderen Benutzer gelöscht"_s);
        QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
        // Only "Zweite" is left in the list.
        QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 1);
        return;
    }
    // The report says the record was deleted; its exact wording is not checked.
    QVERIFY2(FDialogs->Shown.last().Text.contains(u"gelöscht"_s), qPrintable(FDialogs->Shown.last().Text));
    // The page stays and shows the rows as they are now.
    QCOMPARE(PageShown(), Page);
    // Checks that the data row's expected RECIDs are what the other user's statement left.
    QCOMPARE(Before, left);
    // The list was read again and shows just those rows.
    QCOMPARE(List->topLevelItemCount(), left.size());
}

// Each action runs on borehole 1 of project P2 while project P1 has a borehole with the same LOCID
// and RECIDs.
void TestSharedCatalogue::projectsSharingALocIDStayApart_data()
{
    QTest::addColumn<int>("action");
    // Its result is compared row by row, in RowsOn's "v1|v2" form.
    QTest::addColumn<QString>("check"); // a statement on the second project's rows
    QTest::addColumn<QStringList>("expected");
    // Counts P2's rows in the given table.
    const QString Count = u"SELECT COUNT(*) FROM %1 WHERE PRJ_ID='P2'"_s;
    QTest::newRow("details edited") << int(saEditDetails) << u"SELECT ANAME FROM S3STAMM WHERE PRJ_ID='P2'"_s
                                    << QStringList{u"Beta 2"_s};
    QTest::newRow("layer edited") << int(saEditLayer) << u"SELECT PETRO FROM S3SCHDAT WHERE PRJ_ID='P2' AND RECID=1"_s
                                  << QStringList{u"G"_s};
    // P2 starts with a layer and a sublayer, so an added layer makes 3.
    QTest::newRow("layer added") << int(saAddLayer) << Count.arg(u"S3SCHDAT") << QStringList{u"3"_s};
    // The layer goes with its sublayer, leaving 0.
    QTest::newRow("layer deleted") << int(saDeleteLayer) << Count.arg(u"S3SCHDAT") << QStringList{u"0"_s};
    // A sublayer added to the selected layer also makes 3.
    QTest::newRow("sublayer added") << int(saAddSublayer) << Count.arg(u"S3SCHDAT") << QStringList{u"3"_s};
    QTest::newRow("water level edited") << int(saEditWaterlevel)
                                        << u"SELECT COUNT(*) FROM S3GRUNDW WHERE PRJ_ID='P2' AND GWF=7"_s
                                        << QStringList{u"1"_s};
    // P2 starts with one water level, so an add makes 2.
    QTest::newRow("water level added") << int(saAddWaterlevel) << Count.arg(u"S3GRUNDW") << QStringList{u"2"_s};
    QTest::newRow("water level deleted") << int(saDeleteWaterlevel) << Count.arg(u"S3GRUNDW") << QStringList{u"0"_s};
    QTest::newRow("sample edited") << int(saEditSample) << u"SELECT INVNAME FROM S3PROBEN WHERE PRJ_ID='P2'"_s
                                   << QStringList{u"PX"_s};
    QTest::newRow("sample added") << int(saAddSample) << Count.arg(u"S3PROBEN") << QStringList{u"2"_s};
    QTest::newRow("sample deleted") << int(saDeleteSample) << Count.arg(u"S3PROBEN") << QStringList{u"0"_s};
    // Ordered by LOCID, so the original comes before its copy, which gets a higher LOCID.
    QTest::newRow("borehole duplicated") << int(saDuplicate)
                                         << u"SELECT ANAME FROM S3STAMM WHERE PRJ_ID='P2' ORDER BY LOCID"_s
                                         << QStringList{u"Beta"_s, u"Kopie von Beta"_s};
    // Sums P2's rows over all four tables: 0 means the borehole and every child row are gone.
    QTest::newRow("borehole deleted")
        << int(saDeleteBorehole)
        << u"SELECT (SELECT COUNT(*) FROM S3STAMM WHERE PRJ_ID='P2') + (SELECT COUNT(*) FROM S3SCHDAT WHERE "
           "PRJ_ID='P2') + (SELECT COUNT(*) FROM S3GRUNDW WHERE PRJ_ID='P2') + (SELECT COUNT(*) FROM S3PROBEN "
           "WHERE PRJ_ID='P2')"_s
        << QStringList{u"0"_s};
}

// Runs one action of TSharedAction on P2's borehole and checks P2's rows, and that P1's rows are
// unchanged.
void TestSharedCatalogue::projectsSharingALocIDStayApart()
{
    QFETCH(int, action);
    QFETCH(QString, check);
    QFETCH(QStringList, expected);
    // Needed for the water level depth, shown with a decimal comma.
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // Two projects, each with borehole 1 and the same RECIDs in every table.
    FCatalogue->Exec({u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('P1',1,1,'Alpha'),('P2',1,1,'Beta')"_s,
                      u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,DEPTHTO,PETRO) VALUES "
                      "('P1',1,1,1,0,2,'A'),('P2',1,1,1,0,3,'B')"_s,
                      u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,LAYERID,LAYERCNTR,SART) VALUES "
                      "('P1',1,2,1,1,'ad'),('P2',1,2,1,1,'ad')"_s,
                      u"INSERT INTO S3GRUNDW (PRJ_ID,LOCID,RECID,GW) VALUES ('P1',1,1,1),('P2',1,1,2)"_s,
                      u"INSERT INTO S3PROBEN (PRJ_ID,LOCID,RECID,INVNAME) VALUES ('P1',1,1,'PA'),('P2',1,1,'PB')"_s});
    // Reads all of P1's rows in a fixed order, so two calls can be compared as lists.
    const auto FirstProject = [this] {
        return Stored(u"SELECT LOCID, ANAME FROM S3STAMM WHERE PRJ_ID='P1'"_s)
            + Stored(u"SELECT RECID, LAYERID, LAYERCNTR, DEPTHTO, PETRO, SART FROM S3SCHDAT WHERE PRJ_ID='P1' "
                     "ORDER BY RECID"_s)
            + Stored(u"SELECT RECID, GW, GWF FROM S3GRUNDW WHERE PRJ_ID='P1' ORDER BY RECID"_s)
            + Stored(u"SELECT RECID, INVNAME FROM S3PROBEN WHERE PRJ_ID='P1' ORDER BY RECID"_s);
    };
    // P1 as it was before the window touched anything.
    const QStringList Before = FirstProject();
    // The catalogue is opened directly, without OpenSeeded, so it holds only the two projects'
    // rows.
    FForm->OpenCatalogueFile(FCatalogue->Address());
    QTreeWidget *Boreholes = FForm->TabSheetStart->lvBoreholes;
    QCOMPARE(Boreholes->topLevelItemCount(), 2);
    // The borehole is found by name; LOCID 1 alone cannot tell the two apart.
    const QList<QTreeWidgetItem *> Beta = Boreholes->findItems(u"Beta"_s, Qt::MatchExactly, TStartPage::colName);
    QCOMPARE(Beta.size(), 1);
    Boreholes->setCurrentItem(Beta.first());
    // The selected borehole belongs to P2.
    QCOMPARE(FForm->ActiveBorehole()->Prj_ID(), u"P2"_s);

    // Each page shows the second project's rows only.
    const auto Show = [&](const char *ACommand, int ACount) {
        // Counts the rows of the page's first tree widget and selects the first row, which every
        // action below works on.
        CommandOf(*FForm, ACommand)->trigger();
        auto *List = FForm->PageControl1->currentWidget()->findChild<QTreeWidget *>();
        QCOMPARE(List->topLevelItemCount(), ACount);
        List->setCurrentItem(List->topLevelItem(0));
    };
    // Confirms any delete question the actions raise.
    FDialogs->Buttons = {TZavDialogs::mbYes};
    switch (TSharedAction(action)) {
    case saEditDetails:
        CommandOf(*FForm, "EditBorehole")->trigger();
        // The details page shows P2's name, "Beta".
        QCOMPARE(Details()->edtName->text(), u"Beta"_s);
        Details()->edtName->setText(u"Beta 2"_s);
        break;
    case saEditLayer:
        // Two rows: P2's layer and its sublayer, not P1's.
        Show("ShowLayers", 2);
        // "B" is P2's PETRO; P1's is "A".
        QCOMPARE(FForm->TabSheetSchichten->edtLayerPetro->text(), u"B"_s);
        FForm->TabSheetSchichten->edtLayerPetro->setText(u"G"_s);
        break;
    case saAddLayer:
        Show("ShowLayers", 2);
        CommandOf(*FForm, "NewLayer")->trigger();
        break;
    case saDeleteLayer:
        Show("ShowLayers", 2);
        CommandOf(*FForm, "DeleteLayer")->trigger();
        QCOMPARE(FForm->TabSheetSchichten->lvLayers->topLevelItemCount(), 0);
        break;
    case saAddSublayer:
        Show("ShowLayers", 2);
        CommandOf(*FForm, "NewSublayer")->trigger();
        break;
    case saEditWaterlevel:
        Show("ShowWaterlevels", 1);
        // P2's GW is 2 and P1's 1, so "2,00" shows that P2's water level is loaded.
        QCOMPARE(FForm->TabSheetWaterlevels->edtWLDepth->text(), u"2,00"_s);
        FForm->TabSheetWaterlevels->edtWLGWF->setText(u"7"_s);
        break;
    case saAddWaterlevel:
        Show("ShowWaterlevels", 1);
        CommandOf(*FForm, "NewWaterlevel")->trigger();
        break;
    case saDeleteWaterlevel:
        Show("ShowWaterlevels", 1);
        CommandOf(*FForm, "DeleteWaterlevel")->trigger();
        break;
    case saEditSample:
        Show("ShowSamples", 1);
        // "PB" is P2's sample; P1's is "PA".
        QCOMPARE(FForm->TabSheetSamples->edtSampleName->text(), u"PB"_s);
        FForm->TabSheetSamples->edtSampleName->setText(u"PX"_s);
        break;
    case saAddSample:
        Show("ShowSamples", 1);
        CommandOf(*FForm, "NewSample")->trigger();
        break;
    case saDeleteSample:
        Show("ShowSamples", 1);
        CommandOf(*FForm, "DeleteSample")->trigger();
        break;
    case saDuplicate:
        CommandOf(*FForm, "DuplicateBorehole")->trigger();
        // The copy stays in P2 and is opened on the details page.
        QCOMPARE(Details()->edtName->text(), u"Kopie von Beta"_s);
        QCOMPARE(FForm->ActiveBorehole()->Prj_ID(), u"P2"_s);
        break;
    case saDeleteBorehole:
        CommandOf(*FForm, "DeleteBorehole")->trigger();
        // Only "Alpha" is listed after P2's borehole is deleted.
        QCOMPARE(ListRowTexts(Boreholes).size(), 1);
        QCOMPARE(Boreholes->topLevelItem(0)->text(TStartPage::colName), u"Alpha"_s);
        break;
    }
    // Writes any typed value and returns to the start page.
    FForm->BtnBack->click();
    // Only questions before deleting, nothing else.
    for (const auto &S : std::as_const(FDialogs->Shown))
        QVERIFY2(S.Kind != u"message" || S.MsgKind == TZavDialogs::mkConfirmation, qPrintable(S.Heading));
    // Every action ends on the start page.
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    // P2's rows after the action, as listed in the data row.
    QCOMPARE(Stored(check), expected);
    // P1 is untouched, row for row.
    QCOMPARE(FirstProject(), Before);
}

// The details page and each record page, with each of the three answers to a failed write.
void TestSharedCatalogue::lostConnectionKeepsTheTypedValues_data()
{
    // -1 stands for the details page, whose name field is typed into.
    QTest::addColumn<int>("kind"); // -1: the details page
    QTest::addColumn<int>("choice");
    // Cancel, retry and discard; each runs on all four pages, giving twelve rows.
    const std::pair<const char *, int> Choices[] = {
        {"cancel", TZavDialogs::mbCancel}, {"retry", TZavDialogs::mbRetry}, {"discard", TZavDialogs::mbDiscard}};
    for (const auto &[Name, Choice] : Choices) {
        QTest::addRow("Bohrungsdetails, %s", Name) << -1 << Choice;
        for (int I = 0; I < int(std::size(PageKinds)); ++I)
            QTest::addRow("%s, %s", qPrintable(PageKinds[I].Word), Name) << I << Choice;
    }
}

void TestSharedCatalogue::lostConnectionKeepsTheTypedValues()
{
    // Only a server connection can be cut while the catalogue stays reachable.
    ENGINE_ONLY(TZavEngine::PostgreSQL, "a server connection that breaks");
    QFETCH(int, kind);
    QFETCH(int, choice);
    OpenSeeded();
    // The window's title, which must be the same after a cancel.
    const QString Title = FForm->windowTitle();
    QLineEdit *Edit = nullptr;
    int Page = TZAV3MainForm::piDetails;
    // On the details page the name field is typed into; on the others, the page's field through
    // TypeInto.
    if (kind < 0) {
        CommandOf(*FForm, "EditBorehole")->trigger();
        Edit = Details()->edtName;
        Edit->setText(u"4"_s);
    } else {
        Edit = TypeInto(PageKinds[kind], u"4"_s);
        Page = PageKinds[kind].Page;
    }
    // Reads back whatever the typed field writes, for the page chosen.
    const auto StoredNow = [&] { return kind < 0 ? StoredName(1) : StoredValue(PageKinds[kind]); };
    // Taken while the connection is still up, to show below that discard wrote nothing.
    const QString Before = StoredNow();
    // The window's own backend ends, as at a server restart.
    FCatalogue->Exec({u"SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name='Zavrex' "
                      "AND datname=current_database() AND pid <> pg_backend_pid()"_s});

    // The stub gives the row's answer to the coming question.
    FDialogs->Buttons = {TZavDialogs::TButton(choice)};
    // The write finds the connection cut.
    FForm->BtnBack->click();
    // One question, whatever the answer.
    QCOMPARE(FDialogs->Messages().size(), 1);
    const auto &Asked = FDialogs->Shown.last();
    // The heading says only that the input could not be saved; the text names the broken server
    // connection.
    QCOMPARE(Asked.Heading, u"Die Eingaben konnten nicht gespeichert werden"_s);
    QVERIFY2(Asked.Text.contains(u"Verbindung zum Server"_s) && Asked.Text.contains(u"abgebrochen"_s), qPrintable(Asked.Text));
    // Retry, discard and cancel are offered; there is no reload.
    QCOMPARE(Asked.Buttons, TZavDialogs::mbRetry | TZavDialogs::mbDiscard | TZavDialogs::mbCancel);
    // Retry reconnects and writes at once.
    if (choice == TZavDialogs::mbRetry) {
        // The first retry connects anew and writes.
        QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
        QCOMPARE(StoredNow(), u"4"_s);
        return;
    }
    // Discard leaves the page and drops the typed value.
    if (choice == TZavDialogs::mbDiscard) {
        // Left without writing.
        QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
        QCOMPARE(StoredNow(), Before);
        return;
    }
    // Cancel stays on the page with the typed value and the same catalogue open.
    QCOMPARE(PageShown(), Page);
    QCOMPARE(Edit->text(), u"4"_s);
    QCOMPARE(FForm->windowTitle(), Title);
    // The main commands stay enabled; the broken connection does not lock the window.
    for (const char *Command : {"EditBorehole", "ShowLayers", "NewBorehole", "ExportBoreholes"})
        QVERIFY2(CommandOf(*FForm, Command)->isEnabled(), Command);

    // The next command connects anew and writes what was typed.
    FDialogs->Shown.clear();
    // Leaving the page again reconnects and writes with no question.
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(PageShown(), int(TZAV3MainForm::piStart));
    QCOMPARE(StoredNow(), u"4"_s);
}

// Needs a PostgreSQL server, which the catalogue lives on under this engine.
void TestSharedCatalogue::connectDialogOpensAServerCatalogue()
{
    ENGINE_ONLY(TZavEngine::PostgreSQL, "a catalogue on a server");
    OpenSeeded();
    // A fresh empty file catalogue replaces the seeded one, so two boreholes listed later must
    // come from the server.
    FForm->OpenCatalogueFile(MakeCatalogue(FDir->path()));
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 0);
    // Host, port, database and user of the server catalogue, filled into the dialog below.
    const TZavServerAddress Server = TZavServerAddress::Parse(FCatalogue->Address());

    // The stub calls this for each modal dialog; anything other than the connect dialog is
    // rejected.
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        auto *D = qobject_cast<TServerConnectDialog *>(ADialog);
        if (!D)
            return int(QDialog::Rejected);
        D->edServerHost->setText(Server.Host);
        D->edServerPort->setValue(Server.Port);
        D->edServerDatabase->setText(Server.Database);
        D->edServerUser->setText(Server.User);
        // A password that must never show up in the title or the stored settings.
        D->edServerPassword->setText(u"geheim-123"_s);
        return int(QDialog::Accepted);
    };
    // Runs the connect dialog, then opens the server catalogue it names.
    CommandOf(*FForm, "ConnectServer")->trigger();
    // No error messages; the dialog itself is recorded in Shown but is not a message.
    QCOMPARE(FDialogs->Messages(), QStringList());
    // The last dialog recorded is the connect dialog, with this heading.
    QCOMPARE(FDialogs->Shown.last().Heading, u"Mit Server verbinden"_s);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
    // The data module now works on a server catalogue.
    QVERIFY(DMBorehole->IsServer());
    // The title shows the server address in its Display form, without the password.
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Server.Display());
    QVERIFY(!FForm->windowTitle().contains(u"geheim"_s));

    // Remembered for the next time, but never the password.
    QStringList Offered;
    // The second run only reads the fields the dialog starts with, then cancels.
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        auto *D = qobject_cast<TServerConnectDialog *>(ADialog);
        Offered = {D->edServerHost->text(), QString::number(D->edServerPort->value()), D->edServerDatabase->text(),
                   D->edServerUser->text(), D->edServerPassword->text()};
        return int(QDialog::Rejected);
    };
    CommandOf(*FForm, "ConnectServer")->trigger();
    // Host, port, database and user are offered again; the password field is empty.
    QCOMPARE(Offered, QStringList({Server.Host, QString::number(Server.Port), Server.Database, Server.User, QString()}));
    // Cancelled, the open catalogue stays.
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Server.Display());
    // The user-scope settings file under the folder set in init; its raw text is searched for the
    // password.
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, u"Zavrex"_s, u"Zavrex"_s);
    QFile Stored(Settings.fileName());
    QVERIFY(Stored.open(QIODevice::ReadOnly));
    QVERIFY(!Stored.readAll().contains("geheim"));

    // Files suggested from a server catalogue go to the home folder.
    FDialogs->OnDialog = [](QDialog *) { return int(QDialog::Accepted); };
    // An empty path answers the save dialog, so only the folder it suggests is checked.
    FDialogs->FilePaths = {QString()};
    CommandOf(*FForm, "ExportBoreholes")->trigger();
    QCOMPARE(FDialogs->Shown.last().Kind, u"save"_s);
    // The suggested file lies directly in the home folder: absolutePath gives the folder
    // containing the path.
    QCOMPARE(QFileInfo(FDialogs->Shown.last().Request.Directory).absolutePath(), QDir::homePath());
    // "Neu" is for files: the server catalogue stays open when a file is made.
    const QString NewFile = QDir(FDir->path()).filePath(u"neu.sqlite"_s);
    // The create-file dialog is answered with a path in the test folder.
    FDialogs->FilePaths = {NewFile};
    CommandOf(*FForm, "CreateDatabase")->trigger();
    // The window now shows the new file, and the server catalogue is closed.
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + NewFile);
    QVERIFY(!DMBorehole->IsServer());
}

void TestSharedCatalogue::passwordIsAskedWhenTheServerWantsOne()
{
    // Only a PostgreSQL server asks for passwords.
    ENGINE_ONLY(TZavEngine::PostgreSQL, "a server asking for a password");
    OpenSeeded();
    // The test server checks passwords for this one role only.
    ExecOn(TestServerAddress(),
           {u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zavrex_pw') THEN "
            "CREATE ROLE zavrex_pw LOGIN; END IF; END $$"_s,
            u"ALTER ROLE zavrex_pw PASSWORD 'zavrex-pw'"_s});
    // What an administrator grants a user of the catalogue; nothing more.
    FCatalogue->Exec({u"GRANT USAGE ON SCHEMA public TO zavrex_pw"_s,
                      u"GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO zavrex_pw"_s});
    // The server catalogue's address with the password role as its user and no password.
    QUrl Url(FCatalogue->Address());
    Url.setUserName(u"zavrex_pw"_s);
    // An empty file catalogue is opened first, so the server catalogue's boreholes show only once
    // the password is accepted.
    FForm->OpenCatalogueFile(MakeCatalogue(FDir->path()));
    // Dialogs from the setup are cleared, so only the password prompts are counted.
    FDialogs->Shown.clear();

    // As "zavrex postgresql://zavrex_pw@..." starts: asked until the password is right.
    FDialogs->Passwords = {u"falsch"_s, u"zavrex-pw"_s};
    // Opens the address the way the program's command line would.
    FForm->OpenCatalogueFile(Url.toString());
    QStringList Kinds;
    for (const auto &S : std::as_const(FDialogs->Shown))
        Kinds.append(S.Kind);
    // Exactly two prompts: no password first, then the wrong one, then the right one accepted.
    QCOMPARE(Kinds, QStringList({u"password"_s, u"password"_s}));
    // In German, without the engine's words: first none was given, then a wrong one.
    QVERIFY2(FDialogs->Shown[0].Text.startsWith(u"Der Server verlangt ein Passwort."_s), qPrintable(FDialogs->Shown[0].Text));
    // The second prompt says the password was rejected.
    QVERIFY2(FDialogs->Shown[1].Text.startsWith(u"Das Passwort wurde abgelehnt."_s), qPrintable(FDialogs->Shown[1].Text));
    // Neither prompt passes on the server's error text; each of these words is searched for
    // regardless of case.
    for (const auto &S : std::as_const(FDialogs->Shown)) {
        for (const QString &Engine : {u"fe_sendauth"_s, u"authentication"_s, u"supplied"_s, u"FATAL"_s})
            QVERIFY2(!S.Text.contains(Engine, Qt::CaseInsensitive), qPrintable(S.Text));
    }
    // The server catalogue is open with both seeded boreholes.
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
    // The title shows the user with the server.
    QVERIFY(FForm->windowTitle().contains(u"zavrex_pw@"_s));

    // A wrong password in the address is one given; the prompt never shows it.
    FDialogs->Shown.clear();
    // One right password is queued for the prompt.
    FDialogs->Passwords = {u"zavrex-pw"_s};
    QUrl WithPassword = Url;
    WithPassword.setPassword(u"geheim-falsch"_s);
    // The password in the address is tried first and rejected.
    FForm->OpenCatalogueFile(WithPassword.toString());
    // One prompt, saying the given password was rejected, without showing it.
    QCOMPARE(FDialogs->Shown.size(), 1);
    QVERIFY2(FDialogs->Shown[0].Text.startsWith(u"Das Passwort wurde abgelehnt."_s), qPrintable(FDialogs->Shown[0].Text));
    QVERIFY(!FDialogs->Shown[0].Text.contains(u"geheim"_s));
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
    // The wrong password appears nowhere in the title.
    QVERIFY(!FForm->windowTitle().contains(u"geheim"_s));

    // Cancelled, nothing else is said and the catalogue open before stays open.
    const QString Title = FForm->windowTitle();
    // No password queued: the prompt is left unanswered.
    FDialogs->Shown.clear();
    FDialogs->Passwords.clear();
    // The same address, opened again with no password.
    FForm->OpenCatalogueFile(Url.toString());
    // One prompt and nothing else, not even an error message.
    QCOMPARE(FDialogs->Shown.size(), 1);
    QCOMPARE(FDialogs->Shown.first().Kind, u"password"_s);
    // The catalogue open before stays, with its title, its list and its connection.
    QCOMPARE(FForm->windowTitle(), Title);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
    QVERIFY(DMBorehole->ConnBorehole.Connected());
}

void TestSharedCatalogue::connectDialogLooksRight()
{
    // The dialog is only built and read, so the SQLite row is enough.
    ENGINE_ONLY(TZavEngine::SQLite, "no server needed");
    TServerConnectDialog Dialog(FForm.get());
    // Starts at 5432, PostgreSQL's standard port.
    QCOMPARE(Dialog.edServerPort->value(), 5432);
    // The password is masked as typed.
    QCOMPARE(Dialog.edServerPassword->echoMode(), QLineEdit::Password);
    // Each caption names its field.
    for (QLineEdit *Edit : {Dialog.edServerHost, Dialog.edServerDatabase, Dialog.edServerUser, Dialog.edServerPassword}) {
        // Each edit must be the buddy of some label on the dialog.
        bool Named = false;
        for (const QLabel *Label : Dialog.findChildren<QLabel *>())
            Named = Named || Label->buddy() == Edit;
        QVERIFY2(Named, qPrintable(Edit->objectName()));
    }
    // Without a database there is nothing to connect to.
    QVERIFY(!Dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    // A database name is what enables OK; host and user fill the address.
    Dialog.edServerHost->setText(u"geo.example.org"_s);
    Dialog.edServerDatabase->setText(u"bohrungen"_s);
    Dialog.edServerUser->setText(u"mueller"_s);
    Dialog.edServerPassword->setText(u"geheim"_s);
    QVERIFY(Dialog.Buttons->button(QDialogButtonBox::Ok)->isEnabled());
    // The address has user, host, port and database, but never the password, which is kept apart.
    QCOMPARE(Dialog.Address(), u"postgresql://mueller@geo.example.org:5432/bohrungen"_s);
    // The password is returned apart from the address, as typed.
    QCOMPARE(Dialog.Password(), u"geheim"_s);
    // With the environment variable set, a picture of the filled dialog is saved to the path it
    // names.
    if (!qEnvironmentVariableIsEmpty("ZAVREX_SCREENSHOT"))
        Dialog.grab().save(qEnvironmentVariable("ZAVREX_SCREENSHOT"));
}

// A QApplication is needed because the tests build real widgets.
int main(int argc, char *argv[])
{
    QApplication App(argc, argv);
    TestSharedCatalogue Test;
    QTEST_SET_MAIN_SOURCE_PATH
    const int Result = QTest::qExec(&Test, argc, argv);
    // Runs once after every test function, whatever the result, to drop what the test server
    // instance holds.
    TTestServer::Instance().DropAll();
    // Returns QTest's result, so a failed check fails the program.
    return Result;
}

#include "tst_sharedcatalogue.moc"
