// The dictionary search panel offscreen with the built-in set: clear-text and code
// searches grouped by dictionary, the mode switch, the click that searches again, the
// copy actions, and a program without dictionaries.

#include "MainForm.h"
#include "LayerPage.h"
#include "SearchPanel.h"
#include "WindowTestUtil.h"
#include "ZAVDictNames.h"
#include "ZAVDictionaries.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

// Each slot drives the search panel of FForm, reading its widgets directly and checking the result
// lines against what the dictionary set itself holds.
class TestSearchPanel : public TWindowTest
{
    Q_OBJECT

private slots:
    void clearTextFromTheThirdLetter();
    void clearTextIgnoresCase();
    void codeListedOnceInEachDictionary();
    void gradedCodeFindsTheCode();
    void switchingTheModeSearchesAgain();
    void clickKeepsTheList();
    void stateSaysWhyTheListIsEmpty_data();
    void stateSaysWhyTheListIsEmpty();
    void resultGoesIntoTheLastCodeField_data();
    void resultGoesIntoTheLastCodeField();
    void resultWithoutCodeFieldSaysWhy();
    void ctrlFShowsTheSearchField();
    void hidingKeepsTextAndResults();
    void copyActions();
    void withoutDictionaries();
    void groupsAreNamedInGerman_data();
    void groupsAreNamedInGerman();
    void unknownTableHeadsItsGroupAsItself();
    void scrollsSidewaysOnlyForLongResults();

private:
    TSearchPanel *Panel() const { return FForm->PanelSearch; }
    // Sends one key click per character, so the text arrives through the line edit's key handling
    // as typed. Each QChar goes through toLatin1, so only Latin-1 letters reach the field as
    // intended.
    void Type(const QString &AText)
    {
        for (const QChar C : AText)
            QTest::keyClick(Panel()->edtSearch, C.toLatin1());
    }
    // The visible results: one line per shown group, "Name (TABLE): abbr=clear; ...".
    QStringList Results() const;
    // What the search should show for AText, from the set itself.
    static QStringList Expected(const QString &AText, bool AAbbr);
};


// Builds one line per visible group: the group's heading, then each child row as column 0 "="
// column 1, joined by "; ". For example, a group "Petrologie (S3PETRO)" with two rows gives
// "Petrologie (S3PETRO): a=x; b=y".
QStringList TestSearchPanel::Results() const
{
    QStringList Result;
    const QTreeWidget *List = Panel()->lvSearchResults;
    for (int I = 0; I < List->topLevelItemCount(); ++I) {
        const QTreeWidgetItem *Group = List->topLevelItem(I);
        // The panel keeps a group for every dictionary and hides the ones without hits, so hidden
        // groups stand for "not shown".
        if (Group->isHidden())
            continue;
        QStringList Rows;
        for (int R = 0; R < Group->childCount(); ++R)
            Rows.append(Group->child(R)->text(0) + u'=' + Group->child(R)->text(1));
        Result.append(Group->text(0) + u": "_s + Rows.join(u"; "_s));
    }
    return Result;
}

// Builds the same line format straight from the dictionaries. In code mode it takes the single
// atom from Find(AText, true), and in clear-text mode every atom from FindClearText. A dictionary
// without a hit adds no line, matching the hidden groups that Results skips. It does not apply the
// panel's three-letter minimum for clear text, so callers compare against it only with texts that
// long.
QStringList TestSearchPanel::Expected(const QString &AText, bool AAbbr)
{
    QStringList Result;
    for (int I = 0; I < ZAV_Dictionaries->Count(); ++I) {
        const TZAVDict *Dict = ZAV_Dictionaries->Dictionary(I);
        TZavAtomArray Found;
        if (AAbbr) {
            if (TZAVAtom *A = Dict->Find(AText, true))
                Found.append(A);
        } else {
            Found = Dict->FindClearText(AText, false);
        }
        QStringList Rows;
        for (const TZAVAtom *A : Found)
            Rows.append(A->Abbr() + u'=' + A->ClearText());
        if (!Rows.isEmpty())
            Result.append(DictionaryDisplayName(Dict->Tablename()) + u": "_s + Rows.join(u"; "_s));
    }
    return Result;
}

void TestSearchPanel::clearTextFromTheThirdLetter()
{
    // The panel starts hidden and this call shows it; clear-text mode is checked by default.
    FForm->ViewSearchPanelExecute(nullptr);
    QVERIFY(Panel()->rbCleartext->isChecked());
    Type(u"To"_s);
    // Two letters of clear text search nothing yet; the third letter starts the search.
    QCOMPARE(Results(), QStringList());
    Type(u"n"_s);
    const QStringList Shown = Results();
    QCOMPARE(Shown, Expected(u"Ton"_s, false));
    const QString Petro = Shown.value(0);
    QVERIFY2(Petro.startsWith(u"Petrologie (S3PETRO): "_s), qPrintable(Petro));
    // "=Ton;" matches only a row whose clear text is exactly "Ton" and that has another row after
    // it, so a row like "Tonstein" cannot satisfy it.
    for (const QString &Clear : {u"=Ton;"_s, u"=Tonstein"_s})
        QVERIFY2(Petro.contains(Clear), qPrintable(Petro));
    // Groups come in set order, headed by the dictionary's German name and table.
    QCOMPARE(Panel()->lvSearchResults->topLevelItemCount(), ZAV_Dictionaries->Count());
    QCOMPARE(Panel()->lvSearchResults->topLevelItem(0)->text(0), u"Petrologie (S3PETRO)"_s);
}

void TestSearchPanel::clearTextIgnoresCase()
{
    // setText rather than typing: the panel must react to any text change, not only to key
    // presses.
    Panel()->edtSearch->setText(u"ton"_s);
    const QStringList Lower = Results();
    Panel()->edtSearch->setText(u"TON"_s);
    QCOMPARE(Results(), Lower);
    // Guards the comparison above, which would also pass if both searches found nothing.
    QVERIFY(!Lower.isEmpty());
}

void TestSearchPanel::codeListedOnceInEachDictionary()
{
    // A code that more than one dictionary of the set holds.
    QString Shared;
    // The outer loops stop as soon as a shared code is found. The inner loop checks only later
    // dictionaries, which is enough because any pair is reached from its earlier member. Empty
    // codes are skipped.
    for (int I = 0; I < ZAV_Dictionaries->Count() && Shared.isEmpty(); ++I) {
        const TZAVDict *Dict = ZAV_Dictionaries->Dictionary(I);
        for (int E = 0; E < Dict->Count() && Shared.isEmpty(); ++E) {
            const QString Abbr = Dict->Atom(E)->Abbr();
            for (int J = I + 1; J < ZAV_Dictionaries->Count(); ++J) {
                if (!Abbr.isEmpty() && ZAV_Dictionaries->Dictionary(J)->Find(Abbr, false))
                    Shared = Abbr;
            }
        }
    }
    QVERIFY(!Shared.isEmpty());
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(Shared);
    const QStringList Shown = Results();
    QCOMPARE(Shown, Expected(Shared, true));
    QVERIFY(Shown.size() >= 2);
    // One row per group means the line holds the code's own equal signs plus exactly one
    // separator; for a code without "=", that is one.
    for (const QString &Group : Shown)
        QCOMPARE(Group.count(u'='), Shared.count(u'=') + 1);
}

void TestSearchPanel::gradedCodeFindsTheCode()
{
    // Petrologie holds "fs" but not "fs2", so a hit for "fs2" can only come from the lookup that
    // Find(..., true) does, which yields "fs".
    const TZAVDict *Petro = ZAV_Dictionaries->GetDictionary(wbPetro);
    QVERIFY(Petro->Find(u"fs", false));
    QVERIFY(!Petro->Find(u"fs2", false));
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(u"fs2"_s);
    QVERIFY2(Results().value(0).startsWith(u"Petrologie (S3PETRO): fs="_s), qPrintable(Results().value(0)));
    QCOMPARE(Results(), Expected(u"fs2"_s, true));
    // An empty text finds nothing.
    Panel()->edtSearch->clear();
    // In code mode there is no minimum length, but an empty field still clears the list.
    QCOMPARE(Results(), QStringList());
}

void TestSearchPanel::switchingTheModeSearchesAgain()
{
    Panel()->edtSearch->setText(u"fs"_s);
    // In the default clear-text mode two letters are below the minimum.
    QCOMPARE(Results(), QStringList()); // two letters of clear text: nothing yet
    // Switching the mode searches the unchanged text again; switching back drops it below the
    // minimum once more.
    Panel()->rbAbbr->click();
    QCOMPARE(Results(), Expected(u"fs"_s, true));
    QVERIFY(!Results().isEmpty());
    Panel()->rbCleartext->click();
    QCOMPARE(Results(), QStringList());
}

void TestSearchPanel::clickKeepsTheList()
{
    FForm->ViewSearchPanelExecute(nullptr);
    Panel()->edtSearch->setText(u"sand"_s);
    QTreeWidget *List = Panel()->lvSearchResults;
    int Shown = 0;
    // Skips hidden groups to reach the first group that shows hits for "sand".
    while (List->topLevelItem(Shown)->isHidden())
        ++Shown;
    QTreeWidgetItem *Row = List->topLevelItem(Shown)->child(0);
    QVERIFY(Row);
    // Lets the view lay out its rows so visualItemRect returns the row's real position.
    QCoreApplication::processEvents(); // the rows laid out
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualItemRect(Row).center());
    // Still the same row, selected: a click picks, it does not search again.
    QCOMPARE(List->topLevelItem(Shown)->child(0), Row);
    QCOMPARE(List->selectedItems(), QList<QTreeWidgetItem *>{Row});
    QCOMPARE(Results(), Expected(u"sand"_s, false));
}

void TestSearchPanel::stateSaysWhyTheListIsEmpty_data()
{
    QTest::addColumn<bool>("abbr");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("state");
    // The state label explains an empty list in German; for a hit or an empty field it stays
    // hidden.
    QTest::newRow("two letters of clear text") << false << u"sa"_s << u"mindestens 3 Zeichen"_s;
    QTest::newRow("clear text nowhere") << false << u"qqqxz"_s << u"keine Treffer"_s;
    QTest::newRow("unknown code") << true << u"qqq"_s << u"keine Treffer"_s;
    QTest::newRow("found") << false << u"sand"_s << QString();
    QTest::newRow("nothing typed") << false << QString() << QString();
}

void TestSearchPanel::stateSaysWhyTheListIsEmpty()
{
    QFETCH(bool, abbr);
    QFETCH(QString, text);
    QFETCH(QString, state);
    FForm->ViewSearchPanelExecute(nullptr);
    (abbr ? Panel()->rbAbbr : Panel()->rbCleartext)->click();
    // Setting "x" first makes the next setText a real change, so the panel reacts even when the
    // row's text is empty and the field already was.
    Panel()->edtSearch->setText(u"x"_s);
    Panel()->edtSearch->setText(text);
    QCOMPARE(Panel()->LblSearchState->isVisible(), !state.isEmpty());
    if (!state.isEmpty())
        QCOMPARE(Panel()->LblSearchState->text(), state);
}

void TestSearchPanel::resultGoesIntoTheLastCodeField_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("after");
    // The cursor column is where the field's cursor sits. The code goes in at that point with
    // commas added as the rows show, but none when inserting at the very start.
    QTest::newRow("empty field") << QString() << 0 << u"fs"_s;
    QTest::newRow("after a code") << u"mS"_s << 2 << u"mS,fs"_s;
    QTest::newRow("after a comma") << u"mS,"_s << 3 << u"mS,fs"_s;
    QTest::newRow("between codes") << u"mS,g"_s << 2 << u"mS,fs,g"_s;
    QTest::newRow("at the start") << u"mS"_s << 0 << u"fsmS"_s;
}

void TestSearchPanel::resultGoesIntoTheLastCodeField()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    // Opens a catalogue with one borehole and one layer so the layer page has a layer whose fields
    // can be edited.
    OpenCatalogue(*FForm, *FDialogs,
                  MakeCatalogue(FDir->path(),
                                {u"INSERT INTO S3STAMM (LOCID,RECID,PRJ_ID,ANAME) VALUES (1,1,'ZAVGEN','B1')"_s,
                                 u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,INTV,LAYERID,LAYERCNTR,DEPTHTO) "
                                 "VALUES ('ZAVGEN',1,1,0,1,0,2.5)"_s}));
    CommandOf(*FForm, "ShowLayers")->trigger();
    QLineEdit *Petro = FForm->TabSheetSchichten->edtLayerPetro;
    Petro->setFocus();
    // Focus arrives through the event loop, so this waits for it. The field must hold focus before
    // the panel opens so that it counts as the last code field.
    QTRY_VERIFY(Petro->hasFocus());
    Petro->setText(before);
    Petro->setCursorPosition(cursor);
    FForm->ViewSearchPanelExecute(nullptr);
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(u"fs"_s);
    QTreeWidget *List = Panel()->lvSearchResults;
    // Petrologie is the first group, so its first row is the "fs" hit.
    QTreeWidgetItem *Row = List->topLevelItem(0)->child(0);
    QCOMPARE(Row->text(0), u"fs"_s);
    // Enter on the row, as a keyboard user picks it.
    List->setFocus();
    List->setCurrentItem(Row);
    QTest::keyClick(List, Qt::Key_Return);
    QCOMPARE(Petro->text(), after);
    // After inserting, focus goes back to the code field so typing can continue there.
    QVERIFY(Petro->hasFocus());
    // A group's heading inserts nothing.
    emit List->itemActivated(List->topLevelItem(0), 0);
    QCOMPARE(Petro->text(), after);
}

void TestSearchPanel::resultWithoutCodeFieldSaysWhy()
{
    // No catalogue is open and no code field has had focus, so activating a row can only report
    // why in the status bar.
    FForm->ViewSearchPanelExecute(nullptr);
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(u"fs"_s);
    QTreeWidget *List = Panel()->lvSearchResults;
    emit List->itemActivated(List->topLevelItem(0)->child(0), 0);
    QVERIFY2(FForm->statusBar()->currentMessage().contains(u"Kein Kürzelfeld"_s),
             qPrintable(FForm->statusBar()->currentMessage()));
}

void TestSearchPanel::ctrlFShowsTheSearchField()
{
    QVERIFY(!Panel()->isVisible());
    QTest::keyClick(FForm.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Panel()->isVisible());
    // The focus change is delivered later, so this polls until the search field has it.
    QTRY_VERIFY(Panel()->edtSearch->hasFocus());
    // Again: it stays, with the cursor in the field.
    QTest::keyClick(FForm.get(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(Panel()->isVisible());
    QVERIFY(Panel()->edtSearch->hasFocus());
}

void TestSearchPanel::hidingKeepsTextAndResults()
{
    FForm->ViewSearchPanelExecute(nullptr);
    Panel()->edtSearch->setText(u"kies"_s);
    const QStringList Before = Results();
    // ViewSearchPanelExecute toggles the panel, so the second call hides it and the third shows it
    // again.
    FForm->ViewSearchPanelExecute(nullptr);
    QVERIFY(!Panel()->isVisible());
    FForm->ViewSearchPanelExecute(nullptr);
    QCOMPARE(Panel()->edtSearch->text(), u"kies"_s);
    QCOMPARE(Results(), Before);
}

void TestSearchPanel::copyActions()
{
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(u"mS"_s);
    QTreeWidgetItem *Row = Panel()->lvSearchResults->topLevelItem(0)->child(0);
    QVERIFY(Row);
    Panel()->lvSearchResults->setCurrentItem(Row);
    // CopyAbbr copies the current row's code and CopyClearText its column 1 text; a current item
    // must be set first.
    Panel()->CopyAbbr->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), u"mS"_s);
    Panel()->CopyClearText->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), Row->text(1));
    // The copy actions are attached to the result list itself.
    QVERIFY(Panel()->lvSearchResults->actions().contains(Panel()->CopyAbbr));
}

void TestSearchPanel::withoutDictionaries()
{
    // A null set leaves the panel with no groups; searching in either mode must then neither add
    // groups nor fail.
    Panel()->RebuildGroups(nullptr);
    QCOMPARE(Panel()->lvSearchResults->topLevelItemCount(), 0);
    Panel()->edtSearch->setText(u"Kies"_s);
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(u"G"_s);
    QCOMPARE(Panel()->lvSearchResults->topLevelItemCount(), 0);
}

void TestSearchPanel::groupsAreNamedInGerman_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("header");
    // Each row maps a table name to the heading its group must carry: the German name followed by
    // the table in parentheses.
    QTest::newRow("layer field") << u"S3BOGRP"_s << u"Bodengruppe (S3BOGRP)"_s;
    QTest::newRow("layer field, short caption spelled out") << u"S3BSBV"_s
                                                            << u"Beschaffenheit nach Bohrvorgang (S3BSBV)"_s;
    QTest::newRow("sublayer field") << u"S3SART"_s << u"Schichtart (S3SART)"_s;
    QTest::newRow("borehole field with umlaut") << u"S3HSYS"_s << u"Höhensystem (S3HSYS)"_s;
    QTest::newRow("further table") << u"S3KFIND"_s << u"Bestimmungsart der Koordinaten (S3KFIND)"_s;
    QTest::newRow("map sheets") << u"S3TK25"_s << u"TK 25 (S3TK25)"_s;
}

void TestSearchPanel::groupsAreNamedInGerman()
{
    QFETCH(QString, table);
    QFETCH(QString, header);
    const TZAVDict *Dict = ZAV_Dictionaries->GetDictionary(table);
    QVERIFY(Dict);
    // Groups stand in set order, so a dictionary's index in the set is its group's row.
    const QTreeWidgetItem *Group = Panel()->lvSearchResults->topLevelItem(ZAV_Dictionaries->IndexOf(Dict));
    QCOMPARE(Group->text(0), header);
    // Shown with a result; a narrow panel still shows the whole name, by scrolling or as
    // a tool tip.
    Panel()->rbAbbr->click();
    // The first code of the dictionary guarantees a hit, so the group becomes visible.
    Panel()->edtSearch->setText(Dict->Atom(0)->Abbr());
    QVERIFY(!Group->isHidden());
    QCOMPARE(Group->toolTip(0), header);
    const QFontMetrics Metrics(Group->font(0));
    // Both columns together are wider than the heading, so a heading wider than the panel can be
    // scrolled into view.
    QVERIFY(Panel()->lvSearchResults->columnWidth(0) + Panel()->lvSearchResults->columnWidth(1)
            > Metrics.horizontalAdvance(header));
}

void TestSearchPanel::unknownTableHeadsItsGroupAsItself()
{
    // A separate set loaded from the resource, so renaming a table leaves the program's own set
    // untouched.
    std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
    Set->Dictionary(0)->SetTablename(u"S3NEU"_s);
    Panel()->RebuildGroups(Set.get());
    // A table without a German name is shown as the bare table name, without parentheses; the next
    // group keeps its normal heading.
    QCOMPARE(Panel()->lvSearchResults->topLevelItem(0)->text(0), u"S3NEU"_s);
    QCOMPARE(Panel()->lvSearchResults->topLevelItem(1)->text(0), u"Farbe (S3FARBE)"_s);
}

void TestSearchPanel::scrollsSidewaysOnlyForLongResults()
{
    // A fixed window size makes the panel width, and so the scroll range, the same on every run.
    FForm->resize(1229, 660);
    FForm->ViewSearchPanelExecute(nullptr);
    QTreeWidget *List = Panel()->lvSearchResults;
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(u"fs"_s);
    // Lets the view recompute column widths and the horizontal scroll range before it is read; a
    // maximum of 0 means no sideways scrolling.
    QCoreApplication::processEvents();
    QCOMPARE(List->horizontalScrollBar()->maximum(), 0);
    // A clear text wider than the panel can be scrolled into view.
    Panel()->rbCleartext->click();
    Panel()->edtSearch->setText(u"organogene"_s);
    QCoreApplication::processEvents();
    QVERIFY(!Results().isEmpty());
    QVERIFY(List->horizontalScrollBar()->maximum() > 0);
    // Back to a short result: the room fits again.
    Panel()->rbAbbr->click();
    Panel()->edtSearch->setText(u"G"_s);
    QCoreApplication::processEvents();
    QCOMPARE(List->horizontalScrollBar()->maximum(), 0);
}

QTEST_MAIN(TestSearchPanel)
#include "tst_searchpanel.moc"
