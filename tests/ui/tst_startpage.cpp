// The start page as the user meets it: without a catalogue, with an empty one, and the
// borehole list sorted and filtered, the selection staying with its borehole.

#include "AppSettings.h"
#include "DetailsPage.h"
#include "LocaleGuard.h"
#include "MainForm.h"
#include "RunAsNobody.h"
#include "StartPage.h"
#include "WindowTestUtil.h"
#include "ZAV_Profil.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {

// LOCID, name, project, final depth (9.25 and 9.5 tell numbers from digit runs); one of
// each kind of empty value.
const QStringList FourBoreholes = {
    u"INSERT INTO S3STAMM (LOCID,RECID,ANAME,PRJ_ID,ZCOORDE) VALUES (2,1,'B 2','P2',9.5)"_s,
    u"INSERT INTO S3STAMM (LOCID,RECID,ANAME,PRJ_ID,ZCOORDE) VALUES (10,1,'b 10','p1',9.25)"_s,
    u"INSERT INTO S3STAMM (LOCID,RECID,ANAME,PRJ_ID,ZCOORDE) VALUES (1,1,'Ärmel',NULL,20)"_s,
    u"INSERT INTO S3STAMM (LOCID,RECID,ANAME,PRJ_ID) VALUES (5,1,NULL,'P2')"_s,
};

} // namespace

// Drives the start page through its three states (stNoCatalogue, stNoBorehole, stList) with FForm,
// FDialogs and FDir from TWindowTest. Each check reaches widgets through the helpers below rather
// than through stored pointers.
class TestStartPage : public TWindowTest
{
    Q_OBJECT

private slots:
    // Each row names a start button by object name, the kind of file dialog it must show, and how
    // many boreholes the opened catalogue lists afterwards.
    void noCatalogueOffersTheWayIn_data();
    void noCatalogueOffersTheWayIn();
    void emptyCatalogueOffersTheFirstBorehole();
    void listReadsTopToBottom();
    void sortsByAnyColumn_data();
    void sortsByAnyColumn();
    void filterHidesWhatDoesNotMatch_data();
    void filterHidesWhatDoesNotMatch();
    void newBoreholeShowsThroughTheFilter();
    void reloadKeepsTheBorehole();
    void readOnlyCatalogue();

private:
    // Every helper goes through FForm on each call, so after RestartWindow replaces the form they
    // reach the new window's widgets and not the destroyed ones.
    TStartPage *Page() const { return FForm->TabSheetStart; }
    QTreeWidget *List() const { return Page()->lvBoreholes; }
    // Looks a widget up by object name below the start page. A missing name stops the whole run
    // with qFatal, so a renamed widget shows up at once instead of as a null dereference later.
    template <typename T = QWidget>
    T *Child(const char *AName) const
    {
        auto *W = Page()->findChild<T *>(QString::fromLatin1(AName));
        if (!W)
            qFatal("no %s", AName);
        return W;
    }
    // Writes a catalogue of FourBoreholes into the test directory and opens it through the window,
    // the way a user would. The path is returned so a test can change the file behind the window's
    // back.
    QString OpenFour();
    // The LOCIDs of the rows shown, top to bottom.
    QList<int> ShownLocIDs() const;
    // Sorting goes through a real click on the header, so Qt's own click handling toggles the
    // order: one click gives ascending, a second gives descending, as the data rows expect.
    void ClickHeader(int AColumn);
    // Makes the row with this LOCID current and checks that the form took it up as the active
    // borehole, so every later check starts from a known selection.
    void Select(int ALocID);
    // The old form is destroyed before the new one is built, so two main forms never exist at
    // once. Waiting for exposure makes the later isVisible checks meaningful.
    void RestartWindow();
    // The LOCID of the selected borehole, -1 without one.
    int ActiveLocID() const { return FForm->ActiveBorehole() ? FForm->ActiveBorehole()->LocID() : -1; }
};

QString TestStartPage::OpenFour()
{
    const QString Path = MakeCatalogue(FDir->path(), FourBoreholes);
    OpenCatalogue(*FForm, *FDialogs, Path);
    return Path;
}

QList<int> TestStartPage::ShownLocIDs() const
{
    QList<int> Result;
    // Rows the filter hides stay in the tree with isHidden set, so skipping them gives what the
    // user sees. With "p1" typed, for example, only 10 remains.
    for (int I = 0; I < List()->topLevelItemCount(); ++I) {
        if (!List()->topLevelItem(I)->isHidden())
            Result.append(List()->topLevelItem(I)->text(TStartPage::colLocID).toInt());
    }
    return Result;
}

void TestStartPage::ClickHeader(int AColumn)
{
    QHeaderView *Header = List()->header();
    // Clicks the centre of the section in viewport coordinates. For a section starting at 100 and
    // 80 wide the click lands at x = 140, half the header's height down.
    QTest::mouseClick(Header->viewport(), Qt::LeftButton, {},
                      QPoint(Header->sectionViewportPosition(AColumn) + Header->sectionSize(AColumn) / 2,
                             Header->height() / 2));
}

void TestStartPage::Select(int ALocID)
{
    const QList<QTreeWidgetItem *> Items =
        List()->findItems(QString::number(ALocID), Qt::MatchExactly, TStartPage::colLocID);
    // LOCID identifies a borehole, so any count other than one means a duplicated or missing row.
    QCOMPARE(Items.size(), 1);
    List()->setCurrentItem(Items.first());
    // The selection must reach the form straight away, without waiting for the event loop.
    QCOMPARE(ActiveLocID(), ALocID);
}

void TestStartPage::RestartWindow()
{
    FForm.reset();
    FForm = std::make_unique<TZAV3MainForm>();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm.get()));
}

// Row names are the button captions, so a failing row names the button as the user sees it.
void TestStartPage::noCatalogueOffersTheWayIn_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog"); // the file dialog the button shows
    QTest::addColumn<int>("boreholes");  // -1: the sample catalogue's, some
    QTest::newRow("Neu") << u"BtnStartCreateDatabase"_s << u"save"_s << 0;
    QTest::newRow("Öffnen...") << u"BtnStartOpenDatabase"_s << u"open"_s << 4;
    QTest::newRow("Beispielkatalog öffnen...") << u"BtnStartOpenSample"_s << u"save"_s << -1;
    // The recent-catalogue button opens its file directly and shows no dialog, so dialog stays
    // empty and the catalogue noted below is what must open.
    QTest::newRow("recent catalogue") << u"BtnRecent1"_s << QString() << 4;
}

void TestStartPage::noCatalogueOffersTheWayIn()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    QFETCH(int, boreholes);
    // Created and noted as recent before the restart, so the new window offers it as BtnRecent1.
    const QString Existing = MakeCatalogue(FDir->path(), FourBoreholes);
    NoteRecentCatalogue(Existing);
    // The recent catalogues as a new start of the program finds them.
    RestartWindow();

    QCOMPARE(Page()->State(), TStartPage::stNoCatalogue);
    QVERIFY(Page()->PanelNoCatalogue->isVisible());
    QVERIFY(!List()->isVisible());
    QCOMPARE(Child<QLabel>("LblNoCatalogue")->text(), u"Kein Katalog geöffnet"_s);
    QCOMPARE(Child<QToolButton>("BtnStartCreateDatabase")->text(), u"Neu"_s);
    QCOMPARE(Child<QToolButton>("BtnStartOpenDatabase")->text(), u"Öffnen..."_s);
    QCOMPARE(Child<QToolButton>("BtnStartOpenSample")->text(), u"Beispielkatalog öffnen..."_s);
    // The caption only has to begin with the file name; the tooltip carries the full path in the
    // platform's separators.
    QVERIFY(Child<QToolButton>("BtnRecent1")->text().startsWith(QFileInfo(Existing).fileName()));
    QCOMPARE(Child<QToolButton>("BtnRecent1")->toolTip(), QDir::toNativeSeparators(Existing));
    // Tab goes through them as they stand.
    QCOMPARE(NextByTab(Child("BtnStartCreateDatabase")), Child("BtnStartOpenDatabase"));
    QCOMPARE(NextByTab(Child("BtnStartOpenDatabase")), Child("BtnStartOpenSample"));
    QCOMPARE(NextByTab(Child("BtnStartOpenSample")), Child("BtnRecent1"));

    // An open dialog answers with the existing four-borehole file. A save dialog answers with a
    // new name, so "Neu" creates an empty catalogue there (0 boreholes) and the sample button
    // writes the sample catalogue to it.
    const QString Chosen = dialog == u"open"_s ? Existing : QDir(FDir->path()).filePath(u"Gewählt.sqlite"_s);
    FDialogs->FilePaths = {Chosen};
    // Child takes a const char*, hence the Latin-1 conversion of the object name.
    QTest::mouseClick(Child<QToolButton>(button.toLatin1().constData()), Qt::LeftButton);

    // Any error box the click raised would be recorded by FDialogs and appear here.
    QCOMPARE(FDialogs->Messages(), QStringList());
    // Only a button that showed a dialog can be checked for exactly one dialog of the expected
    // kind.
    if (!dialog.isEmpty()) {
        QCOMPARE(FDialogs->Shown.size(), 1);
        QCOMPARE(FDialogs->Shown.first().Kind, dialog);
    }
    const QString Opened = dialog.isEmpty() ? Existing : Chosen;
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Opened);
    if (boreholes == 0) {
        QCOMPARE(Page()->State(), TStartPage::stNoBorehole);
        QVERIFY(Page()->PanelNoBorehole->isVisible());
    } else {
        QCOMPARE(Page()->State(), TStartPage::stList);
        QVERIFY(List()->isVisible());
        QVERIFY(!Page()->PanelNoCatalogue->isVisible());
        // -1 marks the sample catalogue, whose size this test does not fix, so only "more than
        // one" is required.
        if (boreholes > 0)
            QCOMPARE(List()->topLevelItemCount(), boreholes);
        else
            QVERIFY(List()->topLevelItemCount() > 1);
        // Opening selects the first borehole, as the menu's commands do.
        QVERIFY(FForm->ActiveBorehole());
    }
}

void TestStartPage::emptyCatalogueOffersTheFirstBorehole()
{
    // No statements passed, so the catalogue exists but holds no borehole.
    const QString Path = MakeCatalogue(FDir->path());
    OpenCatalogue(*FForm, *FDialogs, Path);
    QCOMPARE(Page()->State(), TStartPage::stNoBorehole);
    QVERIFY(Page()->PanelNoBorehole->isVisible());
    QVERIFY(!List()->isVisible());
    QCOMPARE(Child<QLabel>("LblNoBorehole")->text(), u"Noch keine Bohrung"_s);
    auto *First = Child<QToolButton>("BtnStartNewBorehole");
    QCOMPARE(First->text(), u"Neue Bohrung"_s);
    QVERIFY(First->isEnabled());

    QTest::mouseClick(First, Qt::LeftButton);
    // The click writes the borehole row at once, before any detail is entered; as the first
    // borehole of an empty catalogue it gets LOCID 1.
    QCOMPARE(Rows(Path, u"SELECT LOCID FROM S3STAMM"_s), QStringList({u"1"_s}));
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    // Coming back, the page has switched from the empty panel to the list and keeps the new
    // borehole selected.
    FForm->BtnBack->click();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QCOMPARE(Page()->State(), TStartPage::stList);
    QVERIFY(List()->isVisible());
    QCOMPARE(ActiveLocID(), 1);
}

void TestStartPage::listReadsTopToBottom()
{
    OpenFour();
    auto *Filter = Child<QLineEdit>("EdtBoreholeFilter");
    QCOMPARE(Filter->placeholderText(), u"Filter: Name, ID, Projekt"_s);
    QVERIFY(!Filter->accessibleName().isEmpty());
    // Filter, list, the line about the list, then the commands.
    auto *Hint = Child<QLabel>("LblBoreholeHint");
    auto *FirstCommand = Child<QToolButton>("BtnNewBorehole");
    // Maps each widget's origin into page coordinates, so widgets from different layouts can be
    // compared by their y values.
    const auto Top = [&](QWidget *W) { return W->mapTo(Page(), QPoint()).y(); };
    QVERIFY(Top(Filter) + Filter->height() <= Top(List()));
    QVERIFY(Top(List()) + List()->height() <= Top(Hint));
    // The hint must sit directly under the list, less than 12 pixels below it, so it reads as
    // belonging to the list.
    QVERIFY(Top(Hint) - (Top(List()) + List()->height()) < 12);
    QVERIFY(Top(Hint) + Hint->height() <= Top(FirstCommand));
    // The focus order must match the visual order: filter, list, then the first command.
    QCOMPARE(NextByTab(Filter), static_cast<QWidget *>(List()));
    QCOMPARE(NextByTab(List()), static_cast<QWidget *>(FirstCommand));
}

void TestStartPage::sortsByAnyColumn_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks"); // 1 ascending, 2 descending
    QTest::addColumn<QList<int>>("order");
    // Empty cells (LOCID 5 has no name, LOCID 1 no project) go last either way.
    QTest::newRow("ID ascending, as numbers") << u"de_DE"_s << int(TStartPage::colLocID) << 1 << QList<int>{1, 2, 5, 10};
    QTest::newRow("ID descending") << u"de_DE"_s << int(TStartPage::colLocID) << 2 << QList<int>{10, 5, 2, 1};
    QTest::newRow("ID, en_US") << u"en_US"_s << int(TStartPage::colLocID) << 1 << QList<int>{1, 2, 5, 10};
    // Ärmel (1) sorts with A, ahead of B. "B 2" and "b 10" compare their digit runs as numbers, 2
    // before 10, with case ignored.
    QTest::newRow("name: case aside, umlaut as its letter, B 2 before b 10")
        << u"de_DE"_s << int(TStartPage::colName) << 1 << QList<int>{1, 2, 10, 5};
    QTest::newRow("name descending, empty still last") << u"de_DE"_s << int(TStartPage::colName) << 2
                                                        << QList<int>{10, 2, 1, 5};
    // 9.25 (10) < 9.5 (2) < 20 (1). Compared as text, "20" would come before "9.25", and with
    // de_DE decimal commas "9,25" would follow "9,5" if 25 were taken against 5 as a digit run.
    QTest::newRow("final depth as numbers, de_DE") << u"de_DE"_s << int(TStartPage::colMaxDepth) << 1
                                                   << QList<int>{5, 10, 2, 1};
    QTest::newRow("final depth as numbers, en_US") << u"en_US"_s << int(TStartPage::colMaxDepth) << 1
                                                   << QList<int>{5, 10, 2, 1};
    // p1 (10) before P2 with case ignored; the two P2 rows keep catalogue order, 2 before 5; LOCID
    // 1 has no project and comes last.
    QTest::newRow("project, equal keys in catalogue order") << u"de_DE"_s << int(TStartPage::colPrj_ID) << 1
                                                            << QList<int>{10, 2, 5, 1};
}

void TestStartPage::sortsByAnyColumn()
{
    QFETCH(QString, locale);
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QList<int>, order);
    // The same expectations must hold with decimal commas (de_DE) and decimal points (en_US).
    TLocaleGuard Guard{QLocale(locale)};
    OpenFour();
    // Unsorted at first: the catalogue's order.
    QCOMPARE(ShownLocIDs(), QList<int>({2, 10, 1, 5}));
    // Selecting 10 before sorting lets the test check that the selection follows the row wherever
    // it moves.
    Select(10);
    for (int I = 0; I < clicks; ++I)
        ClickHeader(column);
    QCOMPARE(ShownLocIDs(), order);
    QCOMPARE(List()->header()->sortIndicatorSection(), column);
    QVERIFY(List()->header()->isSortIndicatorShown());
    QCOMPARE(List()->header()->sortIndicatorOrder(), clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    // The borehole stays selected, wherever its row went, and the commands act on it.
    QCOMPARE(List()->selectedItems().size(), 1);
    QCOMPARE(ActiveLocID(), 10);
    // Return opens the selected borehole, which proves the data module's cursor moved to LOCID 10
    // too, and not only the tree's current item.
    QTest::keyClick(List(), Qt::Key_Return);
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QCOMPARE(DMBorehole->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), 10);
    QCOMPARE(FForm->TabSheetBHDetails->edtName->text(), u"b 10"_s);
}

void TestStartPage::filterHidesWhatDoesNotMatch_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QList<int>>("shown");
    QTest::addColumn<bool>("kept"); // whether LOCID 2 stays selected
    // "b 1" matches "b 10" with case ignored, but not "B 2". LOCID 2 is hidden, so the selection
    // is dropped.
    QTest::newRow("name, any case") << u"b 1"_s << QList<int>{10} << false;
    // "2" matches LOCID 2 by its ID and LOCID 5 by its project P2, and nothing else.
    QTest::newRow("ID, name or project") << u"2"_s << QList<int>{2, 5} << true;
    QTest::newRow("project") << u"P1"_s << QList<int>{10} << false;
    QTest::newRow("project of the selected") << u"p2"_s << QList<int>{2, 5} << true;
    QTest::newRow("nothing matches") << u"xyz"_s << QList<int>{} << false;
    // A filter of only spaces counts as empty and shows all four rows.
    QTest::newRow("spaces only: all") << u"  "_s << QList<int>{2, 10, 1, 5} << true;
}

void TestStartPage::filterHidesWhatDoesNotMatch()
{
    QFETCH(QString, typed);
    QFETCH(QList<int>, shown);
    QFETCH(bool, kept);
    OpenFour();
    // LOCID 2 is selected first, so each row can check whether the filter kept or dropped that
    // selection.
    Select(2);
    auto *Filter = Child<QLineEdit>("EdtBoreholeFilter");
    // Typed key by key, so the filter updates after each character as it does for a user.
    QTest::keyClicks(Filter, typed);
    QCOMPARE(ShownLocIDs(), shown);
    // When its row is hidden, the selection is cleared rather than moved to another visible row.
    QCOMPARE(FForm->ActiveBorehole() != nullptr, kept);
    QCOMPARE(List()->selectedItems().size(), kept ? 1 : 0);
    // Commands on one borehole wait for one to be selected.
    QCOMPARE(CommandOf(*FForm, "EditBorehole")->isEnabled(), kept);
    QCOMPARE(CommandOf(*FForm, "DeleteBorehole")->isEnabled(), kept);
    if (kept)
        QCOMPARE(ActiveLocID(), 2);

    // Emptied, the filter shows all again; a selection it took stays gone.
    Filter->clear();
    // Emptying the filter brings back every row in its earlier order.
    QCOMPARE(ShownLocIDs(), QList<int>({2, 10, 1, 5}));
    // A selection the filter cleared is not brought back.
    QCOMPARE(FForm->ActiveBorehole() != nullptr, kept);
}

void TestStartPage::newBoreholeShowsThroughTheFilter()
{
    const QString Path = OpenFour();
    // The filter is narrowed first, so the new borehole would be hidden unless the page clears the
    // filter.
    QTest::keyClicks(Child<QLineEdit>("EdtBoreholeFilter"), u"b 10"_s);
    QCOMPARE(ShownLocIDs(), QList<int>({10}));
    CommandOf(*FForm, "NewBorehole")->trigger();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    // The new borehole takes LOCID 11, one above the highest of the four.
    QCOMPARE(ActiveLocID(), 11);
    FForm->BtnBack->click();
    // Coming back, the filter is empty and the new row, appended last, can be seen and stays
    // selected.
    QVERIFY(Child<QLineEdit>("EdtBoreholeFilter")->text().isEmpty());
    QCOMPARE(ShownLocIDs(), QList<int>({2, 10, 1, 5, 11}));
    QCOMPARE(ActiveLocID(), 11);
}

void TestStartPage::reloadKeepsTheBorehole()
{
    const QString Path = OpenFour();
    // Sorting by ID first means the reloaded list must also keep the sort, putting 3 between 2 and
    // 5.
    ClickHeader(TStartPage::colLocID);
    Select(5);
    // Another user adds a borehole; the list is read again.
    OnFile(Path, {u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (3,1,'Neu')"_s});
    // Rebuilding the list must find the selected borehole again by its LOCID, not by its old row
    // position.
    DMBorehole->OpenTblBorehole();
    QCOMPARE(ShownLocIDs(), QList<int>({1, 2, 3, 5, 10}));
    QCOMPARE(ActiveLocID(), 5);
    // The data module's cursor must follow as well, so that commands act on LOCID 5.
    QCOMPARE(DMBorehole->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), 5);

    // Duplicating selects the copy; reading again keeps it.
    CommandOf(*FForm, "DuplicateBorehole")->trigger();
    FForm->BtnBack->click();
    QCOMPARE(ActiveLocID(), 11);
    DMBorehole->OpenTblBorehole();
    QCOMPARE(ShownLocIDs(), QList<int>({1, 2, 3, 5, 10, 11}));
    QCOMPARE(ActiveLocID(), 11);

    // A borehole the list no longer holds leaves no row selected.
    Select(3);
    // The selected borehole disappears from the file, so nothing is left to select after the
    // reload.
    OnFile(Path, {u"DELETE FROM S3STAMM WHERE LOCID = 3"_s});
    DMBorehole->OpenTblBorehole();
    QCOMPARE(ShownLocIDs(), QList<int>({1, 2, 5, 10, 11}));
    QCOMPARE(ActiveLocID(), -1);
}

void TestStartPage::readOnlyCatalogue()
{
    // Write-protected files, so the program runs as nobody (see main).
    const QString Empty = MakeCatalogue(FDir->path());
    // Both files are created before their permissions are dropped, since writing them needs write
    // access.
    const QString Four = MakeCatalogue(FDir->path(), FourBoreholes);
    // Owner read only, with no write bits, so the window opens each catalogue as read-only.
    for (const QString &Path : {Empty, Four})
        QVERIFY(QFile::setPermissions(Path, QFile::ReadOwner));

    // Nothing can be added: the page says so and offers nothing.
    OpenCatalogue(*FForm, *FDialogs, Empty);
    QVERIFY(FForm->CatalogueReadOnly());
    QCOMPARE(Page()->State(), TStartPage::stNoBorehole);
    QVERIFY(Child<QLabel>("LblNoBoreholeText")->text().contains(u"schreibgeschützt"_s));
    // With no borehole to show and none that can be added, the page offers no "new borehole"
    // action.
    QVERIFY(!Child<QToolButton>("BtnStartNewBorehole")->isEnabled());

    // Looking for a borehole is no change of the catalogue.
    OpenCatalogue(*FForm, *FDialogs, Four);
    QVERIFY(FForm->CatalogueReadOnly());
    auto *Filter = Child<QLineEdit>("EdtBoreholeFilter");
    // Typing in the filter only hides rows and writes nothing, so it stays editable.
    QVERIFY(!Filter->isReadOnly());
    QTest::keyClicks(Filter, u"p1"_s);
    QCOMPARE(ShownLocIDs(), QList<int>({10}));
}

// The application and the test object are built inside the callable passed to RunAsNobody, so the
// whole run, windows included, happens inside it; the callable returns qExec's result.
int main(int argc, char *argv[])
{
    return RunAsNobody([&] {
        QApplication App(argc, argv);
        TestStartPage Test;
        return QTest::qExec(&Test, argc, argv);
    });
}
#include "tst_startpage.moc"
