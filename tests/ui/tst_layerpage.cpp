// The layer page offscreen on real catalogues with rows made through the data module:
// the list, the edit panel and its live clear texts, write-back when the row changes or
// the page is left, new layers and sublayers, deletion, and refused writes.

#include "DMBorehole.h"
#include "LayerPage.h"
#include "LocaleGuard.h"
#include "MainForm.h"
#include "StartPage.h"
#include "WindowTestUtil.h"
#include "ZAVParser.h"
#include "ZAV_Layer.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QStatusBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Drives the layer page of the main form offscreen against catalogue files built fresh for each
// slot. ShowLayers writes borehole 1 with its layers and sublayers through the data module, opens
// that file in FForm and triggers the ShowLayers command. Each slot then acts as a user would: it
// sets edit texts, selects rows, presses keys or triggers named commands. It checks three things:
// the tree and panel widgets, the rows read back from the file with Rows, and the dialogs recorded
// by FDialogs, whose queued Buttons answer the next question. Write-back happens when the row
// changes or the page is left, so most slots type first and then call Select or go back before
// reading the file.
class TestLayerPage : public TWindowTest
{
    Q_OBJECT

private slots:
    void emptyBorehole();
    void escapeAndAltLeftGoBack_data();
    void escapeAndAltLeftGoBack();
    void newRecordsTakeTheCursor_data();
    void newRecordsTakeTheCursor();
    void listAndPanelShowTheLayers();
    void switchingRowsWritesBackTheOldLayer();
    void sameCodeOnTwoLayersShowsItsClearText();
    void depthAsTyped_data();
    void depthAsTyped();
    void clearTextFollowsEveryKey();
    void remarksAreStoredNotTranslated();
    void newLayerAndSublayers();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void leavingWritesTheLayerOnce_data();
    void leavingWritesTheLayerOnce();
    void refusedWriteKeepsTheEdit();
    void longClearTextsAreNotCutSilently();
    void hintsFollowEveryWriteBack();
    void untouchedLayersAreNeverWritten();
    void unknownCodesAreMarked_data();
    void unknownCodesAreMarked();
    void topsFollowTheBasesAbove_data();
    void topsFollowTheBasesAbove();
    void tabFollowsTheScreen();
    void codeFieldsWidenWithTheWindow();

private:
    // A catalogue with borehole 1 and its layers made through the data module; the
    // borehole's layer page is shown. ALayers: depth of each layer; ASublayers: the
    // number of sublayers of each layer.
    QString ShowLayers(const QList<double> &ALayers, const QList<int> &ASublayers = {}, const QStringList &AExtra = {});
    // The page under test is the form's TabSheetSchichten member, so every helper below reads the
    // live widget and not a copy.
    TLayerPage *Page() const { return FForm->TabSheetSchichten; }
    QTreeWidget *List() const { return Page()->lvLayers; }
    // Selecting by top-level index works because sublayers are top-level rows too; they sit right
    // after their layer, so a row number counts layers and sublayers together.
    void Select(int ARow) { List()->setCurrentItem(List()->topLevelItem(ARow)); }
    // Gives the hint checks a short name for TLayerPage::colPetro.
    static int colPetro() { return TLayerPage::colPetro; }
    // Set by each ShowLayers call and read by every Rows query that follows, so Rows must not be
    // called before ShowLayers.
    QString FPath;
};

// Each AddLayer is followed by AddSublayer calls, so RECIDs run through layers and their sublayers
// in list order. For example, depths {1.25, 3.25, 4.5} with sublayers {2, 1, 0} give layers 1, 4
// and 6 and sublayers 2, 3 and 5. Only layers get a DEPTHTO, and sublayers keep NULL. The AExtra
// statements run after all rows exist, so they may refer to any RECID.
QString TestLayerPage::ShowLayers(const QList<double> &ALayers, const QList<int> &ASublayers, const QStringList &AExtra)
{
    // The catalogue holds a single S3STAMM row with LOCID 1 and the name B1, which the page header
    // later shows as <B1>.
    FPath = MakeCatalogue(FDir->path(), {u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID,ANAME) VALUES (1,1,'ZAVGEN','B1')"_s});
    {
        // The inner block ends the data module's scope before the form opens the same path.
        TDMBorehole DM;
        if (!DM.ConnectToDatabase(FPath))
            qFatal("cannot connect");
        for (int I = 0; I < ALayers.size(); ++I) {
            const int RecID = DM.AddLayer(1, u"ZAVGEN"_s);
            // QList::value returns 0 past the end, so the default empty ASublayers gives every
            // layer no sublayers.
            for (int S = 0; S < ASublayers.value(I); ++S)
                DM.AddSublayer(1, RecID, u"ZAVGEN"_s);
            // QString::arg(double) with %1 formats with a decimal point whatever the default
            // locale is, so 12.5 stays valid SQL even while a de_DE guard is active.
            DM.ConnBorehole.ExecRaw(u"UPDATE S3SCHDAT SET DEPTHTO=%1 WHERE RECID=%2"_s.arg(ALayers[I]).arg(RecID));
        }
        for (const QString &S : AExtra)
            DM.ConnBorehole.ExecRaw(S);
    }
    // Opening and then triggering ShowLayers leaves the page on the layers screen with the first
    // row active, which the slots take as their starting state.
    OpenCatalogue(*FForm, *FDialogs, FPath);
    CommandOf(*FForm, "ShowLayers")->trigger();
    return FPath;
}

void TestLayerPage::emptyBorehole()
{
    // An empty borehole must leave the panel disabled and blank. The New Sublayer and Delete
    // commands must then neither write a row nor show a message, because there is no layer to
    // attach to or delete.
    ShowLayers({});
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piLayers));
    QCOMPARE(Page()->LblSchichtenHeader->text(), u"Schichten in Bohrung <B1>"_s);
    QCOMPARE(List()->topLevelItemCount(), 0);
    QVERIFY(!Page()->edtLayerPetro->isEnabled());
    QCOMPARE(Page()->edtLayerPetro->text(), QString());
    // New Sublayer on an empty list adds nothing; the count query below proves that no sublayer
    // was created without a layer.
    CommandOf(*FForm, "NewSublayer")->trigger();
    CommandOf(*FForm, "DeleteLayer")->trigger();
    QCOMPARE(Rows(FPath, u"SELECT COUNT(*) FROM S3SCHDAT"_s), QStringList{u"0"_s});
    QCOMPARE(FDialogs->Messages(), QStringList());
}

void TestLayerPage::listAndPanelShowTheLayers()
{
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // The fixture has layer RECID 1 to 2 m, layer RECID 2 to 12.5 m, and sublayer RECID 3 under
    // layer 2, so the SART update on RECID 3 lands on the sublayer.
    ShowLayers({2, 12.5}, {0, 1},
               {u"UPDATE S3SCHDAT SET PETRO='mS,fs2', FARBE='bn', STRAT='qh' WHERE RECID=1"_s,
                u"UPDATE S3SCHDAT SET SART='xy', PETRO='G' WHERE RECID=3"_s});
    const QString Petro = MakeNiceText(ParsePetroText(u"mS,fs2"));
    // ListRowTexts joins the columns with '|'. Under de_DE the list shows depths with two decimals
    // and a comma, such as 2,00 and 12,50. The second layer's top is the first layer's base. A
    // sublayer row has empty depth columns and shows its kind, indented by two spaces, in the
    // second column.
    QCOMPARE(ListRowTexts(List()), QStringList({u"0,00|2,00|%1|%2||%3|0"_s.arg(Petro, ParseColor(u"bn"), ParseStrat(u"qh")),
                                      u"2,00|12,50||||ERST|1"_s.replace(u"ERST"_s, ParseStrat(QString())),
                                      u"|  %1|%2||||"_s.arg(ParseSArtText(u"xy"), MakeNiceText(ParsePetroText(u"G")))}));
    // The first row is active: its fields are in the panel, its clear texts beside them.
    QCOMPARE(Page()->ActiveLayer()->RecID(), 1);
    QVERIFY(Page()->edtLayerPetro->isEnabled());
    // The edit shows the depth in its shortest form, 2 and later 12,5, unlike the list's fixed two
    // decimals.
    QCOMPARE(Page()->edtLayerDepth->text(), u"2"_s);
    QCOMPARE(Page()->edtLayerPetro->text(), u"mS,fs2"_s);
    QCOMPARE(Page()->LblPetroClear->text(), Petro);
    QVERIFY(Page()->edtLayerDepth->isVisible());
    QVERIFY(!Page()->edtSART->isVisible());

    Select(1);
    QCOMPARE(Page()->edtLayerDepth->text(), u"12,5"_s);
    QCOMPARE(Page()->LblPetroClear->text(), QString());
    // A sublayer shows its kind instead of the depth.
    Select(2);
    // Selecting a sublayer swaps the depth field for edtSART and hides edtIntGruppe, so only the
    // fields of that record kind are visible.
    QVERIFY(!Page()->edtLayerDepth->isVisible());
    QVERIFY(Page()->edtSART->isVisible());
    QCOMPARE(Page()->edtSART->text(), u"xy"_s);
    QCOMPARE(Page()->lblSartClear->text(), MakeNiceText(ParseSArtText(u"xy")));
    QVERIFY(!Page()->edtIntGruppe->isVisible());
}

void TestLayerPage::switchingRowsWritesBackTheOldLayer()
{
    ShowLayers({1, 2});
    // Three fields are typed without leaving the row; nothing is written until Select moves away
    // from it.
    Page()->edtLayerPetro->setText(u"G,s"_s);
    Page()->edtLayerColor->setText(u"bn"_s);
    Page()->edtKalkgeh->setText(u"k"_s);
    Select(1);
    // Rows shows NULL as <null>; the second layer was never edited, so its text columns stay NULL
    // rather than becoming empty strings.
    QCOMPARE(Rows(FPath, u"SELECT RECID, PETRO, FARBE, KALKGEH, DEPTHTO FROM S3SCHDAT ORDER BY RECID"_s),
             QStringList({u"1|G,s|bn|k|1"_s, u"2|<null>|<null>|<null>|2"_s}));
    // The old row shows what was written, the new one is in the panel.
    QCOMPARE(List()->topLevelItem(0)->text(TLayerPage::colPetro), MakeNiceText(ParsePetroText(u"G,s")));
    QCOMPARE(Page()->ActiveLayer()->RecID(), 2);
    QCOMPARE(Page()->edtLayerPetro->text(), QString());
}

void TestLayerPage::sameCodeOnTwoLayersShowsItsClearText()
{
    // The update has no WHERE clause, so both layers get the same PETRO and FARBE. Switching rows
    // must still fill the clear-text labels, although the code text in the edits does not change.
    ShowLayers({1, 2}, {}, {u"UPDATE S3SCHDAT SET PETRO='mS', FARBE='gr'"_s});
    const QString Clear = MakeNiceText(ParsePetroText(u"mS"));
    QCOMPARE(Page()->LblPetroClear->text(), Clear);
    Select(1);
    QCOMPARE(Page()->ActiveLayer()->RecID(), 2);
    QCOMPARE(Page()->LblPetroClear->text(), Clear);
    QCOMPARE(Page()->LblColorClear->text(), ParseColor(u"gr"));
}

void TestLayerPage::depthAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // An empty reason means the typed value is accepted and stored; otherwise the value is refused
    // and the reason ends the dialog heading.
    QTest::addColumn<QString>("reason"); // empty: taken
    QTest::newRow("12,5") << u"12,5"_s << u"12.5"_s << QString();
    QTest::newRow("the other decimal mark") << u"3.95"_s << u"3.95"_s << QString();
    // Refused cases expect 3.0, the fixture's base of 3 as SQLite's quote() renders a REAL,
    // because nothing is written.
    QTest::newRow("letters") << u"abc"_s << u"3.0"_s << u"keine Zahl"_s;
    QTest::newRow("trailing letter") << u"3,5x"_s << u"3.0"_s << u"keine Zahl"_s;
    // Under de_DE, 2.500 could mean 2,5 or 2500, so it is refused, whereas 3.95 with a single
    // point and two digits is taken as a decimal.
    QTest::newRow("grouping or decimal") << u"2.500"_s << u"3.0"_s << u"2,5 oder 2500?"_s;
    QTest::newRow("empty") << QString() << u"3.0"_s << u"eine Schicht braucht die Tiefe ihrer Unterkante"_s;
}

void TestLayerPage::depthAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, reason);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    ShowLayers({3, 20});
    Page()->edtLayerDepth->setText(typed);
    Page()->edtLayerPetro->setText(u"U"_s);
    // The queued Cancel answers the refusal dialog that the next Select raises; it keeps the layer
    // active with the typed text.
    FDialogs->Buttons = {TZavDialogs::mbCancel};
    Select(1);
    // quote() shows the stored REAL with its point, such as 12.5 or 3.0, whatever the locale, so
    // the expected texts do not depend on the guard.
    const QString Read = u"SELECT quote(DEPTHTO), PETRO FROM S3SCHDAT WHERE RECID=1"_s;
    // Accepted cases write the depth and the PETRO typed with it in one go; the early return skips
    // the refusal checks.
    if (reason.isEmpty()) {
        QCOMPARE(Rows(FPath, Read), QStringList{stored + u"|U"_s});
        QCOMPARE(FDialogs->Messages(), QStringList());
        return;
    }
    // Refused: nothing of the layer is written, and it stays active with what was typed.
    QCOMPARE(FDialogs->Messages().size(), 1);
    QCOMPARE(FDialogs->Shown.last().Heading,
             u"Der Wert „%1“ im Feld „Tiefe UK [m]“ kann nicht gespeichert werden: %2"_s.arg(typed, reason));
    // PETRO is still NULL: a refused depth blocks the whole layer, not just its own column.
    QCOMPARE(Rows(FPath, Read), QStringList{stored + u"|<null>"_s});
    QCOMPARE(Page()->ActiveLayer()->RecID(), 1);
    QCOMPARE(Page()->edtLayerDepth->text(), typed);
    QCOMPARE(Page()->edtLayerPetro->text(), u"U"_s);
    // Discarded: the stored values are back, nothing is written, the other layer is chosen.
    FDialogs->Buttons = {TZavDialogs::mbDiscard};
    Select(1);
    QCOMPARE(Rows(FPath, Read), QStringList{stored + u"|<null>"_s});
    QCOMPARE(Page()->ActiveLayer()->RecID(), 2);
    Select(0);
    QCOMPARE(Page()->edtLayerDepth->text(), u"3"_s);
    QCOMPARE(Page()->edtLayerPetro->text(), QString());
}

void TestLayerPage::clearTextFollowsEveryKey()
{
    ShowLayers({1}, {}, {u"UPDATE S3SCHDAT SET FARBE='bn'"_s});
    // The focus is set first because QTest::keyClick types into the widget as a user would, and
    // every key must update the clear text at once.
    Page()->edtLayerPetro->setFocus();
    QString Typed;
    for (const QChar C : u"mS,fs2"_s) {
        // The code string is ASCII, so toLatin1 yields the key character QTest expects.
        QTest::keyClick(Page()->edtLayerPetro, C.toLatin1());
        Typed += C;
        QCOMPARE(Page()->edtLayerPetro->text(), Typed);
        QCOMPARE(Page()->LblPetroClear->text(), MakeNiceText(ParsePetroText(Typed)));
    }
    // The final comparison pins the wording for mS,fs2, which MakeNiceText would otherwise only
    // check against itself.
    QCOMPARE(Page()->LblPetroClear->text(), u"Mittelsand, schwach feinsandig"_s);
    QCOMPARE(Page()->LblColorClear->text(), ParseColor(u"bn"));
    // Clearing the colour edit must empty its clear text, because the label follows each change
    // and not only the write-back.
    Page()->edtLayerColor->clear();
    QCOMPARE(Page()->LblColorClear->text(), QString());
}

void TestLayerPage::remarksAreStoredNotTranslated()
{
    ShowLayers({1, 2});
    // G,mS looks like petrography codes, but the remark field gets no translation and is written
    // back verbatim.
    Page()->edtErgbem->setText(u"G,mS"_s);
    QCOMPARE(Page()->lblErgbemClear->text(), QString());
    Select(1);
    QCOMPARE(Rows(FPath, u"SELECT ERGBEM FROM S3SCHDAT WHERE RECID=1"_s), QStringList{u"G,mS"_s});
}

void TestLayerPage::newLayerAndSublayers()
{
    // The stored rows below are compared with a decimal point, whatever the test's language.
    TLocaleGuard Guard{QLocale(u"en_US"_s)};
    ShowLayers({1.5});
    // The pending PETRO must reach the file before the new layer is added, as the first expected
    // row shows.
    Page()->edtLayerPetro->setText(u"S"_s);
    // A new layer goes below the others, after the edit was written.
    CommandOf(*FForm, "NewLayer")->trigger();
    // The new layer's base comes out 1 m below the last one here: 1.5 gives 2.5.
    QCOMPARE(Rows(FPath, u"SELECT RECID, PETRO, DEPTHTO FROM S3SCHDAT ORDER BY RECID"_s),
             QStringList({u"1|S|1.5"_s, u"2|<null>|2.5"_s}));
    QCOMPARE(Page()->ActiveLayer()->RecID(), 2);

    // A sublayer under the selected layer, selected after the rebuild ...
    CommandOf(*FForm, "NewSublayer")->trigger();
    QCOMPARE(Page()->ActiveLayer()->RecID(), 3);
    QVERIFY(dynamic_cast<TZAV_SubLayer *>(Page()->ActiveLayer()));
    // ... and one beside the selected sublayer, under the same layer.
    Page()->edtSART->setText(u"Ls"_s);
    CommandOf(*FForm, "NewSublayer")->trigger();
    QCOMPARE(Page()->ActiveLayer()->RecID(), 4);
    // Layers carry their own RECID as LAYERID and LAYERCNTR 0. Sublayers carry their layer's RECID
    // and count 1, 2 in order of creation.
    QCOMPARE(Rows(FPath, u"SELECT RECID, LAYERID, LAYERCNTR, SART FROM S3SCHDAT ORDER BY RECID"_s),
             QStringList({u"1|1|0|<null>"_s, u"2|2|0|<null>"_s, u"3|2|1|Ls"_s, u"4|2|2|<null>"_s}));
    QCOMPARE(List()->topLevelItemCount(), 4);
    // colSubLayers on layer row 1 counts its two sublayers.
    QCOMPARE(List()->topLevelItem(1)->text(TLayerPage::colSubLayers), u"2"_s);
    // Exactly one row is selected, the new sublayer at row 3, so the rebuild leaves no stale
    // selection behind.
    QCOMPARE(List()->selectedItems().size(), 1);
    QCOMPARE(List()->indexOfTopLevelItem(List()->selectedItems().constFirst()), 3);
}

void TestLayerPage::deleteAsksFirst_data()
{
    // The fixture's rows: 0 layer to 1.25 m (RECID 1) with sublayers 2 ("ad") and 3 ("xy",
    // no entry), 3 layer to 3.25 m (RECID 4) with sublayer 5 (no kind), 5 layer to 4.5 m
    // (RECID 6).
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("left"); // the RECIDs left after "Ja"
    QTest::addColumn<bool>("byKey");
    // The answer is kept as an int because the data column is typed int; the slot casts it back to
    // TZavDialogs::TButton.
    QTest::addColumn<int>("answer");
    struct TCase
    {
        const char *Name;
        int Row;
        QString Heading;
        QString Text;
        QStringList Left;
    };
    // Only the Ja answer deletes. Left lists the RECIDs that then remain: a layer takes its
    // sublayers with it, while a sublayer goes alone.
    const TCase Cases[] = {
        {"layer with two sublayers", 0, u"Schicht bis 1,25 m löschen?"_s, u"Mit ihr werden 2 Unterschichten gelöscht."_s,
         {u"4"_s, u"5"_s, u"6"_s}},
        {"layer with one sublayer", 3, u"Schicht bis 3,25 m löschen?"_s, u"Mit ihr wird 1 Unterschicht gelöscht."_s,
         {u"1"_s, u"2"_s, u"3"_s, u"6"_s}},
        {"layer without sublayers", 5, u"Schicht bis 4,5 m löschen?"_s, u"Sie hat keine Unterschichten."_s,
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}},
        {"sublayer named by its clear text", 1, u"Unterschicht „Adern von“ löschen?"_s,
         u"Sie gehört zur Schicht bis 1,25 m."_s, {u"1"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s}},
        {"sublayer named by a code without entry", 2, u"Unterschicht „xy“ löschen?"_s,
         u"Sie gehört zur Schicht bis 1,25 m."_s, {u"1"_s, u"2"_s, u"4"_s, u"5"_s, u"6"_s}},
        {"sublayer without kind", 4, u"Unterschicht löschen?"_s, u"Sie gehört zur Schicht bis 3,25 m."_s,
         {u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"6"_s}},
    };
    const struct
    {
        const char *Name;
        TZavDialogs::TButton Button;
    } Answers[] = {{"Ja", TZavDialogs::mbYes}, {"Nein", TZavDialogs::mbNo}, {"closed", TZavDialogs::mbNone}};
    // Six cases times three answers times two ways of asking give 36 data rows, each named after
    // case, way and answer.
    for (const TCase &C : Cases) {
        for (const auto &A : Answers) {
            for (const bool ByKey : {false, true}) {
                QTest::addRow("%s, %s, %s", C.Name, ByKey ? "Delete key" : "command", A.Name)
                    << C.Row << C.Heading << C.Text << C.Left << ByKey << int(A.Button);
            }
        }
    }
}

void TestLayerPage::deleteAsksFirst()
{
    QFETCH(int, row);
    QFETCH(QString, heading);
    QFETCH(QString, text);
    QFETCH(QStringList, left);
    QFETCH(bool, byKey);
    QFETCH(int, answer);
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // The fixture's base depths and sublayer counts give the RECIDs and rows that the data rows
    // list. SART 'ad' has a clear text and 'xy' has none, and sublayer 5 is left without a kind.
    ShowLayers({1.25, 3.25, 4.5}, {2, 1, 0},
               {u"UPDATE S3SCHDAT SET SART='ad' WHERE RECID=2"_s, u"UPDATE S3SCHDAT SET SART='xy' WHERE RECID=3"_s});
    // Checking the full RECID list first ensures the fixture matches the numbering that the data
    // rows assume.
    const QStringList All{u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s, u"6"_s};
    QCOMPARE(Rows(FPath, u"SELECT RECID FROM S3SCHDAT ORDER BY RECID"_s), All);
    Select(row);
    const int RecID = Page()->ActiveLayer()->RecID();
    // Shown is cleared so that first() below is the confirmation and not something recorded while
    // the rows were built.
    FDialogs->Shown.clear();
    // The single queued button answers the confirmation; the Delete key on the list and the
    // DeleteLayer command must both raise that question.
    FDialogs->Buttons = {TZavDialogs::TButton(answer)};
    if (byKey)
        QTest::keyClick(List(), Qt::Key_Delete);
    else
        CommandOf(*FForm, "DeleteLayer")->trigger();

    // Messages joins heading and text with " | ", and exactly one dialog may appear per deletion.
    QCOMPARE(FDialogs->Messages(), QStringList{heading + u" | "_s + text});
    QCOMPARE(FDialogs->Shown.first().MsgKind, TZavDialogs::mkConfirmation);
    QCOMPARE(FDialogs->Shown.first().Buttons, TZavDialogs::mbYes | TZavDialogs::mbNo);
    if (answer == TZavDialogs::mbYes) {
        // A layer goes with its sublayers; the list is read again, its first row active.
        QCOMPARE(Rows(FPath, u"SELECT RECID FROM S3SCHDAT ORDER BY RECID"_s), left);
        QCOMPARE(List()->topLevelItemCount(), left.size());
        // After a deletion the list is read again and its first remaining row becomes active, not
        // a neighbour of the deleted row.
        QCOMPARE(Page()->ActiveLayer()->RecID(), left.first().toInt());
    } else {
        // Nothing deleted, the row stays selected and active.
        QCOMPARE(Rows(FPath, u"SELECT RECID FROM S3SCHDAT ORDER BY RECID"_s), All);
        QCOMPARE(List()->topLevelItemCount(), All.size());
        QCOMPARE(Page()->ActiveLayer()->RecID(), RecID);
        // On Nein or a closed dialog, the current tree item must still be the row that was chosen.
        QCOMPARE(List()->indexOfTopLevelItem(List()->currentItem()), row);
    }
}

void TestLayerPage::leavingWritesTheLayerOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("back") << u"back"_s;
    QTest::newRow("closing the window") << u"close"_s;
    QTest::newRow("opening another catalogue") << u"open"_s;
}

void TestLayerPage::leavingWritesTheLayerOnce()
{
    QFETCH(QString, how);
    // STRAT is typed into the only layer and never leaves the row, so only the act of leaving the
    // page or window can write it.
    ShowLayers({1});
    Page()->edtLayerStrati->setText(u"qh"_s);
    if (how == u"back") {
        FForm->BtnBack->click();
        QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
        // Going back deactivates the page: ActiveLayer becomes null after its pending edit has
        // been written.
        QCOMPARE(Page()->ActiveLayer(), nullptr);
    } else if (how == u"close") {
        FForm->close();
        QVERIFY(!FForm->isVisible());
    } else {
        OpenCatalogue(*FForm, *FDialogs, MakeCatalogue(FDir->path()));
        // The new catalogue is open when the title ends in .sqlite and no longer names FPath; the
        // old file's STRAT is read afterwards.
        QCOMPARE(FForm->windowTitle().endsWith(u".sqlite"_s), true);
        QVERIFY(FForm->windowTitle() != u"Zavrex - "_s + FPath);
    }
    QCOMPARE(Rows(FPath, u"SELECT STRAT FROM S3SCHDAT"_s), QStringList{u"qh"_s});
    // No dialog may appear on any way of leaving, since the typed value is valid.
    QCOMPARE(FDialogs->Messages(), QStringList());
}

void TestLayerPage::refusedWriteKeepsTheEdit()
{
    ShowLayers({1, 2});
    // One character more than PETRO holds, as if typing were not limited.
    Page()->edtLayerPetro->setMaxLength(1000);
    Page()->edtLayerPetro->setText(QString(255, u'x'));
    Page()->edtErgbem->setText(u"bleibt"_s);
    Select(1);
    // One dialog names the field and quotes the full typed value, as the check on the heading
    // shows.
    QCOMPARE(FDialogs->Messages().size(), 1);
    const QString Message = FDialogs->Shown.last().Heading;
    QVERIFY2(Message.contains(u"„Petrologie“"_s) && Message.contains(QString(255, u'x')), qPrintable(Message.left(200)));
    // Nothing written; the layer stays active and selected with what was typed.
    QCOMPARE(Rows(FPath, u"SELECT PETRO, ERGBEM FROM S3SCHDAT WHERE RECID=1"_s), QStringList{u"<null>|<null>"_s});
    QCOMPARE(Page()->ActiveLayer()->RecID(), 1);
    QCOMPARE(List()->indexOfTopLevelItem(List()->selectedItems().value(0)), 0);
    QCOMPARE(Page()->edtErgbem->text(), u"bleibt"_s);
    // Going back does not leave the unwritten edit behind either.
    FForm->BtnBack->click();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piLayers));
    // Corrected, it is written.
    Page()->edtLayerPetro->setText(u"G"_s);
    Select(1);
    QCOMPARE(Rows(FPath, u"SELECT PETRO, ERGBEM FROM S3SCHDAT WHERE RECID=1"_s), QStringList{u"G|bleibt"_s});
    QCOMPARE(Page()->ActiveLayer()->RecID(), 2);
}

void TestLayerPage::longClearTextsAreNotCutSilently()
{
    ShowLayers({1});
    // A 500 px wide window makes the clear-text label too narrow for the long code list;
    // processEvents lets the layout settle before widths are read.
    FForm->resize(500, 600);
    Page()->edtLayerPetro->setText(u"mS,fs2,g3,u4,h,k5,gs1,mS,fs2,g3,u4,h"_s);
    QApplication::processEvents();
    const QString Whole = MakeNiceText(ParsePetroText(Page()->edtLayerPetro->text()));
    QCOMPARE(Page()->LblPetroClear->text(), Whole);
    // Too wide for the label: the whole text is its tool tip.
    QVERIFY(Page()->LblPetroClear->fontMetrics().horizontalAdvance(Whole) > Page()->LblPetroClear->width());
    QCOMPARE(Page()->LblPetroClear->toolTip(), Whole);
}

void TestLayerPage::hintsFollowEveryWriteBack()
{
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    // ZCOORDE 5 on the borehole is the 5 m named in the end-depth hint. At the start, the deepest
    // base, 5, equals it and the sublayer has kind B3, so no hint applies.
    ShowLayers({2, 5}, {0, 1},
               {u"UPDATE S3STAMM SET ZCOORDE=5"_s, u"UPDATE S3SCHDAT SET PETRO='mS' WHERE DEPTHTO IS NOT NULL"_s,
                u"UPDATE S3SCHDAT SET SART='B3' WHERE DEPTHTO IS NULL"_s});
    TZavHintLine *Hints = Page()->lblLayerHints;
    QCOMPARE(Hints->Lines(), QStringList());
    QVERIFY(!Hints->isVisible());

    // A base above the one before: nothing is said while typing, all of it after the write-back.
    Select(1);
    // Row 1 is the second layer (RECID 2). A base of 1,5 lies above the 2 m of the layer before,
    // and the keys append ,xq to mS.
    Page()->edtLayerDepth->setText(u"1,5"_s);
    QTest::keyClicks(Page()->edtLayerPetro, u",xq"_s);
    // Hints are computed only on write-back; typing alone must leave the line empty.
    QCOMPARE(Hints->Lines(), QStringList());
    Select(0);
    const QStringList Expected{
        u"Schicht 2: Basis 1,5 m liegt nicht tiefer als die Basis der Schicht darüber (2 m)."_s,
        u"Schicht 2: Petrologie: unbekanntes Kürzel „xq“"_s,
        u"Schicht 1: Die tiefste Basis (2 m) liegt über der Endteufe (5 m): die Schichtenfolge endet zu früh."_s};
    // With layer 2 at 1,5 m the deepest base is layer 1's 2 m, which lies above the 5 m end depth,
    // so layer 1 now gets a hint as well. Hint lines carry a Schicht prefix, and the row tool tips
    // drop it and join a row's hints with a newline.
    QCOMPARE(Hints->Lines(), Expected);
    QVERIFY(Hints->isVisible());
    QVERIFY(Hints->toolTip().contains(u"„xq“"_s));
    // The rows the hints are about are marked, with their own hints; others are not.
    QCOMPARE(List()->topLevelItem(1)->toolTip(colPetro()),
             u"Basis 1,5 m liegt nicht tiefer als die Basis der Schicht darüber (2 m).\nPetrologie: unbekanntes Kürzel „xq“"_s);
    QVERIFY(!List()->topLevelItem(1)->icon(0).isNull());
    QVERIFY(List()->topLevelItem(0)->toolTip(0).startsWith(u"Die tiefste Basis"_s));
    QCOMPARE(List()->topLevelItem(2)->toolTip(0), QString());
    QVERIFY(List()->topLevelItem(2)->icon(0).isNull());
    // Only a warning: the layer is stored as typed.
    QCOMPARE(Rows(FPath, u"SELECT DEPTHTO, PETRO FROM S3SCHDAT WHERE RECID=2"_s), QStringList{u"1,5|mS,xq"_s});

    // A sublayer kind emptied; the typo corrected.
    Select(2);
    Page()->edtSART->clear();
    Select(1);
    Page()->edtLayerPetro->setText(u"mS"_s);
    Page()->edtLayerDepth->setText(u"5"_s);
    Select(0);
    // Only the sublayer hint is left, prefixed with both its layer and sublayer numbers.
    QCOMPARE(Hints->Lines(), QStringList{u"Schicht 2, Unterschicht 1: Keine Art angegeben."_s});
    QCOMPARE(List()->topLevelItem(1)->toolTip(0), QString());
    QCOMPARE(List()->topLevelItem(2)->toolTip(0), u"Keine Art angegeben."_s);

    // Leaving the page takes the hints along.
    FForm->BtnBack->click();
    // Back hides the hint line together with the page.
    QVERIFY(!Hints->isVisible());
}

void TestLayerPage::untouchedLayersAreNeverWritten()
{
    // NULL texts, empty texts and a depth with 17 digits, in layers nobody types into.
    ShowLayers({1, 2, 3}, {1, 0, 0},
               {u"UPDATE S3SCHDAT SET FARBE='', DEPTHTO=2.0000000000000004 WHERE DEPTHTO=2"_s,
                u"UPDATE S3SCHDAT SET GENESE='' WHERE DEPTHTO IS NULL"_s});
    // quote() tells NULL from an empty string and shows the exact REAL, so the comparison catches
    // writes that would look the same on screen.
    const QString Read = u"SELECT RECID, quote(DEPTHTO), quote(PETRO), quote(FARBE), quote(GENESE), quote(SART), "
                         "quote(STRAT) FROM S3SCHDAT ORDER BY RECID"_s;
    const QStringList Before = Rows(FPath, Read);
    // Visited row by row, the page left and shown again: nothing changes.
    for (int Row = 0; Row < List()->topLevelItemCount(); ++Row)
        Select(Row);
    FForm->BtnBack->click();
    CommandOf(*FForm, "ShowLayers")->trigger();
    QCOMPARE(Rows(FPath, Read), Before);
    // Deleting the last layer writes none of the others.
    Select(List()->topLevelItemCount() - 1);
    FDialogs->Buttons = {TZavDialogs::mbYes};
    CommandOf(*FForm, "DeleteLayer")->trigger();
    FForm->BtnBack->click();
    // The last row is layer RECID 4 without sublayers, so deleting it removes only the last line
    // of Before.
    QCOMPARE(Rows(FPath, Read), Before.mid(0, Before.size() - 1));
    // One field typed: only its column changes.
    CommandOf(*FForm, "ShowLayers")->trigger();
    // Row 1 is sublayer RECID 2 once the page is shown again; its STRAT edit is typed and
    // Select(0) writes it.
    Select(1);
    Page()->edtLayerStrati->setText(u"qh"_s);
    Select(0);
    QStringList After = Before.mid(0, Before.size() - 1);
    // In a '|'-joined row the last NULL is quote(STRAT), the final column, so only that one
    // becomes 'qh'; the sublayer's quote(SART) NULL before it stays.
    After[1].replace(After[1].lastIndexOf(u"NULL"_s), 4, u"'qh'"_s);
    QCOMPARE(Rows(FPath, Read), After);
}

void TestLayerPage::escapeAndAltLeftGoBack_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
}

void TestLayerPage::escapeAndAltLeftGoBack()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ShowLayers({2});
    // From inside a field, as the arrow does: what was typed is written first.
    Page()->edtLayerPetro->setFocus();
    Page()->edtLayerPetro->setText(u"T"_s);
    QTest::keyClick(Page()->edtLayerPetro, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    // PETRO is T in the file, so the pending edit was written before the page changed.
    QCOMPARE(Rows(FPath, u"SELECT PETRO FROM S3SCHDAT"_s), QStringList{u"T"_s});
    // On the start page there is no further back; the status bar says so.
    QTest::keyClick(FForm.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QVERIFY(!FForm->statusBar()->currentMessage().isEmpty());
}

void TestLayerPage::newRecordsTakeTheCursor_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("field");
    // An empty page means the command is triggered from the start page itself, where NewBorehole
    // lives.
    QTest::newRow("borehole") << u""_s << u"NewBorehole"_s << u"edtName"_s;
    QTest::newRow("layer") << u"ShowLayers"_s << u"NewLayer"_s << u"edtLayerDepth"_s;
    QTest::newRow("sublayer") << u"ShowLayers"_s << u"NewSublayer"_s << u"edtSART"_s;
    QTest::newRow("water level") << u"ShowWaterlevels"_s << u"NewWaterlevel"_s << u"edtWLDepth"_s;
    QTest::newRow("sample") << u"ShowSamples"_s << u"NewSample"_s << u"edtSampleTop"_s;
}

void TestLayerPage::newRecordsTakeTheCursor()
{
    QFETCH(QString, page);
    QFETCH(QString, command);
    QFETCH(QString, field);
    ShowLayers({2});
    // Each row starts from the start page, so the show command must bring its own page up before
    // the new-record command runs.
    FForm->BtnBackClick(nullptr);
    if (!page.isEmpty())
        CommandOf(*FForm, page.toLatin1().constData())->trigger();
    CommandOf(*FForm, command.toLatin1().constData())->trigger();
    QWidget *Focus = QApplication::focusWidget();
    QVERIFY(Focus);
    QCOMPARE(Focus->objectName(), field);
    // The focused field must be on the page now shown, not a same-named widget on a hidden page.
    QVERIFY(FForm->PageControl1->currentWidget()->isAncestorOf(Focus));
}

void TestLayerPage::unknownCodesAreMarked_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("unknown");
    QTest::newRow("known code") << u"edtLayerPetro"_s << u"S"_s << QStringList();
    QTest::newRow("one of two unknown") << u"edtLayerPetro"_s << u"S,Xq"_s << QStringList{u"Xq"_s};
    QTest::newRow("empty") << u"edtLayerPetro"_s << QString() << QStringList();
    QTest::newRow("grade on a code without grades") << u"edtLayerPetro"_s << u"S,G9"_s << QStringList{u"G9"_s};
    QTest::newRow("two unknown, in order") << u"edtLayerPetro"_s << u"qq,S,zz"_s << QStringList{u"qq"_s, u"zz"_s};
    QTest::newRow("markup typed is text") << u"edtLayerPetro"_s << u"S,<b>"_s << QStringList{u"<b>"_s};
    // The colour reader names the rest it could not read, separator included.
    QTest::newRow("colour") << u"edtLayerColor"_s << u"bn,xx"_s << QStringList{u",xx"_s};
    QTest::newRow("stratigraphy") << u"edtLayerStrati"_s << u"qh,qqq"_s << QStringList{u"qqq"_s};
}

void TestLayerPage::unknownCodesAreMarked()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, unknown);
    ShowLayers({1});
    // The field is found by object name among the page's children, so the data rows can name any
    // edit.
    auto *Edit = Page()->findChild<QLineEdit *>(field);
    QVERIFY(Edit);
    TClearTextLabel *Label = nullptr;
    for (TClearTextLabel *L : Page()->findChildren<TClearTextLabel *>()) {
        // The matching label shares the edit's parent and y position and is visible; if several
        // match, the last one found is kept.
        if (L->parentWidget() == Edit->parentWidget() && L->y() == Edit->y() && L->isVisible())
            Label = L;
    }
    QVERIFY(Label);
    // QLineEdit emits textChanged only when the text differs, so going through S first makes the
    // empty row a change as well.
    Edit->setText(u"S"_s); // a change even for the empty row
    Edit->setText(typed);
    QCOMPARE(Label->UnknownCodes(), unknown);
    // The clear text itself is unchanged; only its display marks the codes.
    const QString Marked = Label->MarkedText();
    // Each unknown code must appear once inside this span, HTML-escaped, so a typed <b> shows as
    // text and never as markup in MarkedText or in the tool tip.
    const QString Style = u"<span style=\"color:#c00000; text-decoration:underline\">"_s;
    QCOMPARE(Marked.count(Style), unknown.size());
    for (const QString &Code : unknown) {
        QVERIFY2(Marked.contains(Style + Code.toHtmlEscaped() + u"</span>"_s), qPrintable(Marked));
        QVERIFY2(Label->toolTip().contains(Code.toHtmlEscaped()), qPrintable(Label->toolTip()));
    }
    QVERIFY(!Marked.contains(u"<b>"_s));
    if (unknown.isEmpty()) {
        QCOMPARE(Label->toolTip(), QString());
    } else {
        // The tool tip uses the singular heading for one code and the plural for more, and is
        // empty when every code is known.
        QVERIFY2(Label->toolTip().contains(unknown.size() == 1 ? u"Unbekanntes Kürzel: "_s : u"Unbekannte Kürzel: "_s),
                 qPrintable(Label->toolTip()));
        QVERIFY(!Label->toolTip().contains(u"<b><b>"_s));
    }
    // Painted, the marks show in red.
    const QImage Shot = Label->grab().toImage();
    bool Red = false;
    for (int Y = 0; Y < Shot.height() && !Red; ++Y) {
        for (int X = 0; X < Shot.width() && !Red; ++X) {
            const QColor C = Shot.pixelColor(X, Y);
            Red = C.red() > 150 && C.green() < 90 && C.blue() < 90;
        }
    }
    QCOMPARE(Red, !unknown.isEmpty());
    // When ZAVREX_SHOT_DIR is set, each grab is saved under the data tag with spaces turned into
    // hyphens.
    const QString Shots = qEnvironmentVariable("ZAVREX_SHOT_DIR");
    if (!Shots.isEmpty())
        Shot.save(u"%1/unknown-%2.png"_s.arg(Shots, QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-')));
}

void TestLayerPage::topsFollowTheBasesAbove_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("tops");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("topAfter");
    // Row 2 is the sublayer and shows no top. Row 3's top 12,50 is layer 2's base, so each layer's
    // top is the base of the layer before it.
    QTest::newRow("de_DE") << u"de_DE"_s << QStringList{u"0,00"_s, u"2,00"_s, QString(), u"12,50"_s} << u"3,25"_s
                           << u"3,25"_s;
    QTest::newRow("en_US") << u"en_US"_s << QStringList{u"0.00"_s, u"2.00"_s, QString(), u"12.50"_s} << u"3.25"_s
                           << u"3.25"_s;
}

void TestLayerPage::topsFollowTheBasesAbove()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, tops);
    QFETCH(QString, typed);
    QFETCH(QString, topAfter);
    TLocaleGuard Guard{QLocale(locale)};
    // The top of a layer is the base of the one above; a sublayer has no depth of its own.
    ShowLayers({2, 12.5, 20}, {0, 1, 0});
    QCOMPARE(List()->headerItem()->text(TLayerPage::colTop), u"von [m]"_s);
    QCOMPARE(List()->headerItem()->text(TLayerPage::colDepth), u"Tiefe UK [m]"_s);
    QStringList Shown;
    for (int I = 0; I < List()->topLevelItemCount(); ++I)
        Shown.append(List()->topLevelItem(I)->text(TLayerPage::colTop));
    QCOMPARE(Shown, tops);
    // A new base, once written back, is the top of the layer below.
    Page()->edtLayerDepth->setText(typed);
    Select(1);
    QCOMPARE(List()->topLevelItem(1)->text(TLayerPage::colTop), topAfter);
    QCOMPARE(List()->topLevelItem(0)->text(TLayerPage::colTop), tops[0]);
}

void TestLayerPage::tabFollowsTheScreen()
{
    ShowLayers({1});
    // At 1229×660 the whole panel is visible, and processEvents lets the layout settle before the
    // tab chain is walked.
    FForm->resize(1229, 660);
    QApplication::processEvents();
    // From the list through its commands to the fields from top to bottom, then the profile.
    QList<QWidget *> Expected{Page()->findChild<QWidget *>(u"BtnNewLayer"_s), Page()->findChild<QWidget *>(u"BtnNewSublayer"_s),
                              Page()->findChild<QWidget *>(u"BtnDeleteLayer"_s)};
    // These eleven fields are listed in their top-to-bottom screen order and must follow the three
    // command buttons in the tab chain.
    for (QLineEdit *Edit : {Page()->edtLayerDepth, Page()->edtLayerPetro, Page()->edtLayerColor, Page()->edtLayerGenese,
                            Page()->edtLayerStrati, Page()->edtZusatz, Page()->edtErgbem, Page()->edtBeschBV,
                            Page()->edtBeschBG, Page()->edtGruppe, Page()->edtKalkgeh})
        Expected.append(Edit);
    QWidget *At = List();
    for (QWidget *Next : std::as_const(Expected)) {
        QVERIFY(Next);
        // NextByTab takes one Tab step from At, and the widget it reaches is compared by object
        // name.
        At = NextByTab(At);
        QCOMPARE(At->objectName(), Next->objectName());
    }
    // The profile beside them comes last, never before the list.
    At = NextByTab(At);
    // Two widgets are allowed after the last field, BtnProfileFit or ProfileView, depending on
    // which of the profile's widgets is first in the chain.
    QVERIFY2(At->objectName() == u"BtnProfileFit"_s || At->objectName() == u"ProfileView"_s, qPrintable(At->objectName()));
    // Every field stays above the one after it on the screen.
    for (qsizetype I = 4; I < Expected.size(); ++I)
        QVERIFY2(Expected[I]->mapTo(Page(), QPoint()).y() > Expected[I - 1]->mapTo(Page(), QPoint()).y(),
                 qPrintable(Expected[I]->objectName()));
}

void TestLayerPage::codeFieldsWidenWithTheWindow()
{
    ShowLayers({1});
    // Each call resizes the form and runs the pending layout events before reading the PETRO
    // edit's width and its clear-text label's width.
    const auto Widths = [&](const QSize &ASize) {
        FForm->resize(ASize);
        QApplication::processEvents();
        return std::make_pair(Page()->edtLayerPetro->width(), Page()->LblPetroClear->width());
    };
    const auto Small = Widths(QSize(1229, 660));
    const auto Wide = Widths(QSize(1800, 800));
    // Going from 1229 to 1800 px wide must widen the PETRO edit by more than 100 px and also widen
    // its label.
    QVERIFY2(Wide.first > Small.first + 100, qPrintable(u"%1 -> %2"_s.arg(Small.first).arg(Wide.first)));
    QVERIFY2(Wide.second > Small.second, qPrintable(u"%1 -> %2"_s.arg(Small.second).arg(Wide.second)));
    // The depth stays a short field; the clear text stays right of its field.
    QVERIFY2(Page()->edtLayerDepth->width() < Wide.first / 2, qPrintable(QString::number(Page()->edtLayerDepth->width())));
    const int EditRight = Page()->edtLayerPetro->geometry().right();
    QVERIFY(Page()->LblPetroClear->geometry().left() > EditRight);
    // A long petrography still shows its whole text in the tool tip of its clear text.
    Widths(QSize(500, 600));
    Page()->edtLayerPetro->setText(u"mS,fs2,g3,u4,h,k5,gs1,mS,fs2,g3,u4,h,Xq"_s);
    // Only the first 20 characters of the shown clear text are sought, HTML-escaped, since the
    // tool tip also holds markup for the unknown code Xq.
    QVERIFY(Page()->LblPetroClear->toolTip().contains(Page()->LblPetroClear->text().left(20).toHtmlEscaped()));
    QVERIFY(Page()->LblPetroClear->toolTip().contains(u"Xq"_s));
    const QString Shots = qEnvironmentVariable("ZAVREX_SHOT_DIR");
    // When ZAVREX_SHOT_DIR is set, the whole form is grabbed at both sizes, and the file name
    // carries each size.
    if (!Shots.isEmpty()) {
        for (const QSize &Size : {QSize(1229, 660), QSize(500, 600)}) {
            Widths(Size);
            FForm->grab().save(u"%1/layers-unknown-%2x%3.png"_s.arg(Shots).arg(Size.width()).arg(Size.height()));
        }
    }
}

// QTEST_MAIN builds a main that creates the application and runs every private slot. The moc
// include is needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestLayerPage)
#include "tst_layerpage.moc"
