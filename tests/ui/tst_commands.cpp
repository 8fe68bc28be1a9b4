// The window's commands offscreen: which can act in which state, why the others cannot
// (tool tip, status bar), and the keys that run them.

#include "DMBorehole.h"
#include "LayerPage.h"
#include "MainForm.h"
#include "StartPage.h"
#include "WaterlevelPage.h"
#include "WindowTestUtil.h"

#include <QAction>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// The states a user meets, in the order they reach them.
enum TState {
    // Reach depends on this order. It compares with <= sNoBoreholeSelected, so the first three
    // states stop before any borehole is made current, and every later state builds on a selected
    // borehole.
    sNoCatalogue,
    sEmptyCatalogue,
    sNoBoreholeSelected,
    sBoreholeSelected,
    sLayersNoneSelected,
    sLayerSelected,
    sWaterlevelsNoneSelected
};

} // namespace

// Lets QTest::addColumn<TState> and QFETCH carry a state as a data column. Without it, the data
// slots below would not compile.
Q_DECLARE_METATYPE(TState)

class TestCommands : public TWindowTest
{
    Q_OBJECT

private slots:
    // Each *_data slot feeds rows to the slot of the same name. TWindowTest's init and cleanup run
    // around every row, so each row starts from a new window with no catalogue open and an empty
    // dialog script.
    void enabledByState_data();
    void enabledByState();
    void disabledSaysWhy();
    void keysRunCommands_data();
    void keysRunCommands();
    void keyOfACommandThatCannotAct_data();
    void keyOfACommandThatCannotAct();
    void deleteKeyWithoutSelection_data();
    void deleteKeyWithoutSelection();
    void tabOrderFollowsTheScreen_data();
    void tabOrderFollowsTheScreen();

private:
    // Brings the new window into AState through the commands a user would use. Afterwards
    // FDialogs->Shown is empty, so a test sees only what its own action showed.
    void Reach(TState AState);
    QString StatusLine() const { return FForm->statusBar()->currentMessage(); }
};

void TestCommands::Reach(TState AState)
{
    // init leaves the window with no catalogue open, so this state needs no step.
    if (AState == sNoCatalogue)
        return;
    QStringList Rows;
    // Every state after the empty catalogue gets two boreholes, B1 and B2. Only LOCID 1 gets a
    // layer, at depth 2.5 with PETRO 'S'. The empty catalogue stays as the template made it.
    if (AState != sEmptyCatalogue)
        Rows = {u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID,ANAME) VALUES (1,1,'ZAVGEN','B1')"_s,
                u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID,ANAME) VALUES (2,1,'ZAVGEN','B2')"_s,
                u"INSERT INTO S3SCHDAT (LOCID,RECID,PRJ_ID,LAYERID,LAYERCNTR,DEPTHTO,PETRO) VALUES (1,1,'ZAVGEN',1,0,2.5,'S')"_s};
    // Queues the new file's path for the scripted open dialog, then triggers OpenDatabase as the
    // user would.
    OpenCatalogue(*FForm, *FDialogs, MakeCatalogue(FDir->path(), Rows));
    // Drops the "open" entry recorded while the catalogue was picked.
    FDialogs->Shown.clear();
    QTreeWidget *Boreholes = FForm->TabSheetStart->lvBoreholes;
    // The selection is cleared explicitly, so this state has no selection whatever the window
    // picks on opening.
    if (AState == sNoBoreholeSelected)
        Boreholes->clearSelection();
    // sNoCatalogue has already returned, so this ends sEmptyCatalogue and sNoBoreholeSelected.
    if (AState <= sNoBoreholeSelected)
        return;
    // The row-0 borehole becomes current. For sLayerSelected it must be the one holding a layer,
    // since the layer list's row 0 is then selected.
    Boreholes->setCurrentItem(Boreholes->topLevelItem(0));
    // Both layer states open the layer page through its command. They then differ only in whether
    // the first layer row is current or nothing is selected.
    if (AState == sLayersNoneSelected || AState == sLayerSelected) {
        CommandOf(*FForm, "ShowLayers")->trigger();
        QTreeWidget *Layers = FForm->TabSheetSchichten->lvLayers;
        if (AState == sLayerSelected) {
            Layers->setCurrentItem(Layers->topLevelItem(0));
        }
        else
            Layers->clearSelection();
    }
    // The water-level state opens its page with the list untouched; the data holds no water levels
    // to select.
    if (AState == sWaterlevelsNoneSelected)
        CommandOf(*FForm, "ShowWaterlevels")->trigger();
    // Cleared again, in case ShowLayers or ShowWaterlevels recorded anything, so only the test's
    // own action remains.
    FDialogs->Shown.clear();
}

// Each row names the commands that must be enabled and those that must be disabled in that state.
// Commands in neither list are not checked for that row.
void TestCommands::enabledByState_data()
{
    QTest::addColumn<TState>("state");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("disabled");
    // Commands that need a current borehole.
    const QStringList OnBorehole{u"EditBorehole"_s,     u"DeleteBorehole"_s, u"DuplicateBorehole"_s,
                                 u"ShowLayers"_s,       u"ShowWaterlevels"_s, u"ShowSamples"_s,
                                 u"PrintLayerSheet"_s, u"ExportProfile"_s};
    // Commands enabled from the start, with or without a catalogue. Only the first two rows check
    // them.
    const QStringList Always{u"CreateDatabase"_s, u"OpenDatabase"_s, u"ConnectServer"_s, u"ProgramExit"_s,
                             u"ViewSearchPanel"_s, u"SaveDictToFile"_s};
    // Without a catalogue, even NewBorehole and ExportBoreholes wait. So does NewLayer, which
    // belongs to a page not yet reachable.
    QTest::newRow("no catalogue") << sNoCatalogue << Always
                                  << OnBorehole + QStringList{u"NewBorehole"_s, u"CompareProfiles"_s,
                                                              u"ExportBoreholes"_s, u"NewLayer"_s};
    // An empty catalogue already allows a new borehole and an export. CompareProfiles still waits,
    // here with no boreholes at all.
    QTest::newRow("empty catalogue") << sEmptyCatalogue << Always + QStringList{u"NewBorehole"_s, u"ExportBoreholes"_s}
                                     << OnBorehole + QStringList{u"CompareProfiles"_s};
    // With boreholes present but none selected, CompareProfiles becomes possible while everything
    // on a single borehole waits.
    QTest::newRow("no borehole selected")
        << sNoBoreholeSelected << QStringList{u"NewBorehole"_s, u"CompareProfiles"_s, u"ExportBoreholes"_s}
        << OnBorehole;
    QTest::newRow("borehole selected") << sBoreholeSelected << OnBorehole + QStringList{u"NewBorehole"_s}
                                       << QStringList();
    // On the layer page, NewSublayer and DeleteLayer need a selected layer; NewLayer and
    // SaveBorehole do not.
    QTest::newRow("layers, none selected") << sLayersNoneSelected << QStringList{u"NewLayer"_s, u"SaveBorehole"_s}
                                           << QStringList{u"NewSublayer"_s, u"DeleteLayer"_s};
    QTest::newRow("layer selected") << sLayerSelected
                                    << QStringList{u"NewLayer"_s, u"NewSublayer"_s, u"DeleteLayer"_s}
                                    << QStringList();
    QTest::newRow("water levels, none selected") << sWaterlevelsNoneSelected << QStringList{u"NewWaterlevel"_s}
                                                 << QStringList{u"DeleteWaterlevel"_s};
}

void TestCommands::enabledByState()
{
    QFETCH(TState, state);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, disabled);
    Reach(state);
    // CommandOf ends the whole test program with qFatal when a name has no action. A renamed
    // action therefore stops the run instead of passing unnoticed.
    for (const QString &Name : enabled)
        QVERIFY2(CommandOf(*FForm, Name.toLatin1().constData())->isEnabled(), qPrintable(Name));
    for (const QString &Name : disabled)
        QVERIFY2(!CommandOf(*FForm, Name.toLatin1().constData())->isEnabled(), qPrintable(Name));
}

void TestCommands::disabledSaysWhy()
{
    // The tool tip of a waiting command names what it waits for; once it can act, only its hint.
    QAction *Edit = CommandOf(*FForm, "EditBorehole");
    // Straight from init: no catalogue, so the tool tip names that reason.
    QVERIFY2(Edit->toolTip().contains(u"Kein Katalog geöffnet"_s), qPrintable(Edit->toolTip()));
    Reach(sNoBoreholeSelected);
    // Once a catalogue is open but nothing is selected, the reason named changes.
    QVERIFY2(Edit->toolTip().contains(u"Keine Bohrung ausgewählt"_s), qPrintable(Edit->toolTip()));
    FForm->TabSheetStart->lvBoreholes->setCurrentItem(FForm->TabSheetStart->lvBoreholes->topLevelItem(0));
    // An exact comparison, so no reason text may remain. It expects just the hint, with the
    // shortcut in the platform's native text in parentheses.
    QCOMPARE(Edit->toolTip(), u"Bohrung bearbeiten (%1)"_s.arg(Edit->shortcut().toString(QKeySequence::NativeText)));
}

void TestCommands::keysRunCommands_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("page");
    // Ctrl+1 to Ctrl+4 switch to the four borehole pages, compared by their page index.
    QTest::newRow("Stammdaten") << u"Ctrl+1"_s << int(TZAV3MainForm::piDetails);
    QTest::newRow("Schichten") << u"Ctrl+2"_s << int(TZAV3MainForm::piLayers);
    QTest::newRow("Wasserstände") << u"Ctrl+3"_s << int(TZAV3MainForm::piWaterlevels);
    QTest::newRow("Proben") << u"Ctrl+4"_s << int(TZAV3MainForm::piSamples);
}

void TestCommands::keysRunCommands()
{
    QFETCH(QString, key);
    QFETCH(int, page);
    Reach(sBoreholeSelected);
    // Focus is put in the borehole list so the shortcut reaches the window as a keystroke from the
    // start page would.
    FForm->TabSheetStart->lvBoreholes->setFocus();
    QTest::keySequence(FForm.get(), QKeySequence(key));
    QCOMPARE(FForm->PageControl1->currentIndex(), page);

    // A new layer by key on the layer page: the cursor lands in its first field.
    if (page == TZAV3MainForm::piLayers) {
        // Ctrl+Shift+S must add exactly one layer row when pressed on the layer page.
        const int Before = FForm->TabSheetSchichten->lvLayers->topLevelItemCount();
        QTest::keySequence(FForm.get(), QKeySequence(u"Ctrl+Shift+S"_s));
        QCOMPARE(FForm->TabSheetSchichten->lvLayers->topLevelItemCount(), Before + 1);
    }
}

void TestCommands::keyOfACommandThatCannotAct_data()
{
    QTest::addColumn<TState>("state");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("said");
    // Each row pairs a state with a key whose command cannot act there, and with the text the
    // status bar must then hold. The last row uses the layer page's key while the start page is
    // shown.
    QTest::newRow("no catalogue") << sNoCatalogue << u"Ctrl+Shift+B"_s << u"Kein Katalog geöffnet"_s;
    QTest::newRow("no borehole") << sNoBoreholeSelected << u"Ctrl+2"_s << u"Keine Bohrung ausgewählt"_s;
    QTest::newRow("no layer") << sLayersNoneSelected << u"Ctrl+Shift+U"_s << u"Keine Schicht ausgewählt"_s;
    QTest::newRow("another page's command") << sBoreholeSelected << u"Ctrl+Shift+S"_s
                                            << u"„Neue Schicht“ ist auf dieser Seite nicht möglich."_s;
}

void TestCommands::keyOfACommandThatCannotAct()
{
    QFETCH(TState, state);
    QFETCH(QString, key);
    QFETCH(QString, said);
    Reach(state);
    // Remembered so the check after the key can show that the refused command switched no page.
    const int Page = FForm->PageControl1->currentIndex();
    // Cleared first, so a status message left from reaching the state cannot satisfy the check.
    FForm->statusBar()->clearMessage();
    QTest::keySequence(FForm.get(), QKeySequence(key));
    QVERIFY2(StatusLine().contains(said), qPrintable(StatusLine()));
    QCOMPARE(FForm->PageControl1->currentIndex(), Page);
    // The refusal appears only in the status bar; no dialog of any kind may come up.
    QVERIFY(FDialogs->Shown.isEmpty());
}

void TestCommands::deleteKeyWithoutSelection_data()
{
    QTest::addColumn<TState>("state");
    QTest::addColumn<QString>("said");
    QTest::newRow("boreholes") << sNoBoreholeSelected << u"Keine Bohrung ausgewählt"_s;
    QTest::newRow("layers") << sLayersNoneSelected << u"Keine Schicht ausgewählt"_s;
    QTest::newRow("water levels") << sWaterlevelsNoneSelected << u"Kein Wasserstand ausgewählt"_s;
}

void TestCommands::deleteKeyWithoutSelection()
{
    // Delete in a list with nothing selected deletes nothing and says so.
    QFETCH(TState, state);
    QFETCH(QString, said);
    Reach(state);
    // The list in front in each state. The state leaves it with nothing selected, so Delete has
    // nothing to act on.
    QTreeWidget *List = state == sNoBoreholeSelected   ? FForm->TabSheetStart->lvBoreholes
                        : state == sLayersNoneSelected ? FForm->TabSheetSchichten->lvLayers
                                                       : FForm->TabSheetWaterlevels->List;
    List->setFocus();
    QTest::keyClick(List, Qt::Key_Delete);
    QVERIFY2(StatusLine().contains(said), qPrintable(StatusLine()));
    QVERIFY(FDialogs->Shown.isEmpty());
}

void TestCommands::tabOrderFollowsTheScreen_data()
{
    QTest::addColumn<QString>("command");
    // Each row opens one page through its command before walking the tab chain.
    QTest::newRow("Stammdaten") << u"EditBorehole"_s;
    QTest::newRow("Schichten") << u"ShowLayers"_s;
    QTest::newRow("Wasserstände") << u"ShowWaterlevels"_s;
    QTest::newRow("Proben") << u"ShowSamples"_s;
}

void TestCommands::tabOrderFollowsTheScreen()
{
    // Tab goes through the page's controls as one reads: along a row, then down.
    QFETCH(QString, command);
    Reach(sBoreholeSelected);
    CommandOf(*FForm, command.toLatin1().constData())->trigger();
    QWidget *Page = FForm->PageControl1->currentWidget();
    QWidget *First = nullptr;
    // Only a starting point inside the page: the first focusable child in findChildren order need
    // not be the page's first stop in the tab chain.
    for (QWidget *W : Page->findChildren<QWidget *>()) {
        if ((W->focusPolicy() & Qt::TabFocus) && W->isVisibleTo(FForm.get()) && W->isEnabled()) {
            First = W;
            break;
        }
    }
    QVERIFY(First);
    // Back to the first control of the page in the chain, then once round the page.
    const auto Focusable = [this](QWidget *AWidget) {
        return (AWidget->focusPolicy() & Qt::TabFocus) && AWidget->isVisibleTo(FForm.get()) && AWidget->isEnabled();
    };
    QWidget *W = First;
    // Walks backwards through the focus chain while it stays inside the page, keeping the earliest
    // focusable control. That control is where tabbing into the page starts.
    for (QWidget *P = W->previousInFocusChain(); P != First && Page->isAncestorOf(P); P = P->previousInFocusChain()) {
        if (Focusable(P))
            W = P;
    }
    First = W;
    QStringList Visited;
    QRect Before;
    // The 200-step cap ends the loop even if the chain never comes back to First or never leaves
    // the page.
    for (int Step = 0; Step < 200; ++Step) {
        // Form coordinates, so controls inside different containers on the page compare by where
        // they appear on screen.
        const QRect Here(W->mapTo(FForm.get(), QPoint()), W->size());
        // Each stop is recorded as name@x,y, so a failure message shows the whole path taken.
        Visited.append(W->objectName() + u'@' + QString::number(Here.x()) + u',' + QString::number(Here.y()));
        if (!Before.isNull()) {
            // Same row when the centres differ by less than half the taller height. For example,
            // heights 24 and 30 with centres at 100 and 112 differ by 12, which is under 15, so
            // they count as one row.
            const bool SameRow = qAbs(Here.center().y() - Before.center().y()) < qMax(Here.height(), Before.height()) / 2;
            // Below allows 2 pixels of overlap with the previous control's bottom edge.
            const bool Below = Here.top() >= Before.bottom() - 2;
            // A control inside another (the fit button on the drawing) reads with it.
            const bool Nested = Here.contains(Before) || Before.contains(Here);
            // A step is accepted if it goes right along the row, goes down, starts at or past the
            // previous control's right edge, or enters or leaves a control nested in the other.
            QVERIFY2((SameRow && Here.left() > Before.left()) || Below || Here.left() >= Before.right() || Nested,
                     qPrintable(Visited.join(u" → "_s)));
        }
        Before = Here;
        QWidget *Next = NextByTab(W);
        // Once round the page ends either when Tab leaves the page or when it comes back to the
        // first control.
        if (!Page->isAncestorOf(Next) || Next == First)
            break;
        W = Next;
    }
    // More than three stops are required, so a chain that breaks off almost at once does not pass.
    QVERIFY2(Visited.size() > 3, qPrintable(Visited.join(u" → "_s)));
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
