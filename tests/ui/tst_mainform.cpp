// The main window offscreen, on real catalogues made from the template: the start state,
// the selection lists from the built-in set, the database commands, the borehole list,
// the page protocol and the error guard. Dialogs are answered by a script.

#include "DMBorehole.h"
#include "DatabaseTemplate.h"
#include "DatabaseTestUtil.h"
#include "DetailsPage.h"
#include "AppSettings.h"
#include "DictionariesPage.h"
#include "LayerPage.h"
#include "OptionsDialog.h"
#include "MainForm.h"
#include "ScriptedDialogs.h"
#include "SearchPanel.h"
#include "StartPage.h"
#include "WindowTestUtil.h"
#include "ZAVDictionaries.h"
#include "ZAV_Profil.h"
#include "ZavConnection.h"
#include "ZavQuery.h"

#include "LocaleGuard.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QCheckBox>
#include <QMenu>
#include <QSpinBox>
#include <QListWidget>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QRegularExpression>
#include <QtTest>

#include <QDir>
#include <QFile>

#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// The codes a list offers, the empty entry aside.
QStringList ComboAbbrs(const QComboBox *ACombo)
{
    QStringList Result;
    for (int I = 0; I < ACombo->count(); ++I) {
        const QVariant Code = CodeOfItem(ACombo, I);
        if (!Code.isNull())
            Result.append(Code.toString());
    }
    return Result;
}

QStringList ComboTexts(const QComboBox *ACombo)
{
    QStringList Result;
    for (int I = 0; I < ACombo->count(); ++I)
        Result.append(ACombo->itemText(I));
    return Result;
}

} // namespace

class TestMainForm : public TWindowTest
{
    Q_OBJECT

private slots:
    void commandsWaitForWhatTheyNeed();
    void optionsAreKept();
    void recentCataloguesInTheMenu();
    void lastCatalogueReopensAtStart_data();
    void lastCatalogueReopensAtStart();
    void startState();
    void commandsAndControlsAreNamed();
    void selectionListsFromTheBuiltInSet();
    void sortedSelectionLists();
    void qtDialogsSpeakGerman();
    void newCatalogueAndItsBoreholes();
    void cancelledDialogsChangeNothing();
    void openShowsTheList_data();
    void openShowsTheList();
    void failedOpenSaysWhy_data();
    void failedOpenSaysWhy();
    void failedTemplateWriteIsReported();
    void raisingHandlerShowsItsMessage();
    void damagedCatalogueIsDropped();
    void pageProtocolAndSearchPanel();
    void openWhileOnADetailPage();
    void commandsWithoutCatalogueDoNothing();
    void exitClosesTheWindow();
    void aboutBox();
    void newOverTheOpenCatalogue();
    void accessCatalogueIsTakenOver();
    void accessTakeOverCancelled_data();
    void accessTakeOverCancelled();

private:
    QString NewCatalogue(const QStringList &AStatements = {});
    void Open(const QString &APath);
    QAction *Command(const char *AName) const;
};

QString TestMainForm::NewCatalogue(const QStringList &AStatements)
{
    return MakeCatalogue(FDir->path(), AStatements);
}

void TestMainForm::Open(const QString &APath)
{
    OpenCatalogue(*FForm, *FDialogs, APath);
}

QAction *TestMainForm::Command(const char *AName) const
{
    return CommandOf(*FForm, AName);
}

void TestMainForm::startState()
{
    QCOMPARE(FForm->windowTitle(), u"Zavrex"_s);
    QCOMPARE(FForm->ProgramName(), u"Zavrex"_s);
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QVERIFY(!FForm->PanelTop->isVisible());
    QVERIFY(!FForm->PanelSearch->isVisible());
    QVERIFY(!Command("ViewSearchPanel")->isChecked());
    for (const char *Name : {"NewBorehole", "EditBorehole", "DeleteBorehole", "DuplicateBorehole", "ShowLayers",
                             "ShowWaterlevels", "ShowSamples"})
        QVERIFY2(!Command(Name)->isEnabled(), Name);
    QVERIFY(!FForm->TabSheetStart->lvBoreholes->isEnabled());
    for (const char *Name : {"CreateDatabase", "OpenDatabase", "ProgramExit", "ViewSearchPanel"})
        QVERIFY2(Command(Name)->isEnabled(), Name);
    QVERIFY(FForm->width() >= 500 && FForm->height() >= 600);
    QCOMPARE(FForm->minimumSize(), QSize(500, 600));
}

void TestMainForm::commandsAndControlsAreNamed()
{
    const char *Names[] = {"CreateDicts",   "SaveDictToFile",   "SaveBorehole",    "CreateDatabase", "OpenDatabase",
                           "ProgramExit",   "NewBorehole",      "ViewSearchPanel", "EditBorehole",   "DeleteBorehole",
                           "ShowLayers",    "NewLayer",         "DeleteLayer",     "NewSublayer",    "NewWaterlevel",
                           "DeleteWaterlevel", "ShowWaterlevels", "ShowSamples",   "NewSample",      "DeleteSample",
                           "DuplicateBorehole"};
    for (const char *Name : Names)
        QVERIFY2(!Command(Name)->text().isEmpty(), Name);
    QCOMPARE(Command("CreateDatabase")->text(), u"Neu"_s);
    // The tool tip tells the key as well.
    QCOMPARE(Command("CreateDatabase")->toolTip(),
             u"Erstellt eine neue Datenbank (%1)"_s.arg(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText)));
    QCOMPARE(Command("CreateDatabase")->shortcut(), QKeySequence(QKeySequence::New));
    QCOMPARE(Command("OpenDatabase")->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(Command("ProgramExit")->shortcut(), QKeySequence(QKeySequence::Quit));
    QCOMPARE(Command("DuplicateBorehole")->statusTip(), u"Erstellt eine Kopie der aktuellen Bohrung (nur Stammdaten)"_s);
    QVERIFY(Command("ViewSearchPanel")->isCheckable());
    // Every command with an image shows one.
    for (const char *Name : {"CreateDatabase", "OpenDatabase", "ProgramExit", "ViewSearchPanel", "DeleteBorehole"})
        QVERIFY2(!Command(Name)->icon().pixmap(24, 24).isNull(), Name);

    for (const char *Name : {"ToolBar1", "PanelTop", "BtnBack", "PageControl1", "Splitter1", "PanelSearch",
                             "lvBoreholes", "TabSheet1", "TabSheetStart", "TabSheetBHDetails", "TabSheetSchichten",
                             "TabSheetWaterlevels", "TabSheetSamples", "LBDicts", "edtName", "cmbState", "cmbTK25",
                             "cmbCoordSys", "cmbConfLevel", "edtSearch"})
        QVERIFY2(FForm->findChild<QObject *>(QString::fromLatin1(Name)), Name);
    QCOMPARE(FForm->BtnBack->toolTip(), u"Zurück"_s);
    QCOMPARE(FForm->BtnBack->accessibleName(), u"Zurück"_s);
    QCOMPARE(FForm->ToolBar1->actions().size(), 4);
    QCOMPARE(FForm->ToolBar1->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    // Pages in the listed order.
    const char *Pages[] = {"TabSheet1", "TabSheetStart", "TabSheetBHDetails", "TabSheetSchichten",
                           "TabSheetWaterlevels", "TabSheetSamples"};
    for (int I = 0; I < 6; ++I)
        QCOMPARE(FForm->PageControl1->widget(I)->objectName(), QString::fromLatin1(Pages[I]));

    // Captions name their fields.
    const QList<QLabel *> Labels = FForm->TabSheetBHDetails->findChildren<QLabel *>();
    auto BuddyOf = [&](const QString &AText) -> QWidget * {
        for (QLabel *L : Labels) {
            if (L->text() == AText)
                return L->buddy();
        }
        return nullptr;
    };
    QCOMPARE(BuddyOf(u"Name"_s), FForm->TabSheetBHDetails->edtName);
    QCOMPARE(BuddyOf(u"Koordinatensystem"_s), FForm->TabSheetBHDetails->cmbCoordSys);
    QCOMPARE(BuddyOf(u"Vertraulichkeit"_s), FForm->TabSheetBHDetails->cmbConfLevel);

    // The list's columns as captioned.
    const QTreeWidgetItem *Header = FForm->TabSheetStart->lvBoreholes->headerItem();
    QStringList Captions;
    for (int C = 0; C < Header->columnCount(); ++C)
        Captions.append(Header->text(C));
    QCOMPARE(Captions, QStringList({u"Bezeichnung"_s, u"ID"_s, u"Projekt"_s, u"X"_s, u"Y"_s, u"Koordinatensystem"_s,
                                    u"Endteufe [m]"_s, u"Höhe Bohransatzpunkt [m]"_s, u"Höhensystem"_s}));
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->selectionMode(), QAbstractItemView::SingleSelection);
}

void TestMainForm::selectionListsFromTheBuiltInSet()
{
    QVERIFY(ZAV_Dictionaries);
    const TDetailsPage *D = FForm->TabSheetBHDetails;

    // Only headings (codes of digits and dots holding a dot) are left out: letter codes,
    // EPSG numbers, the confidentiality levels 0 to 3 and the first map sheet, 0086, stay.
    const auto IsHeading = [](const QString &AAbbr) {
        return AAbbr.contains(u'.') && QRegularExpression(u"^[0-9.]+$"_s).match(AAbbr).hasMatch();
    };
    struct TList
    {
        const QComboBox *Combo;
        const char16_t *Dict;
    };
    for (const TList &L : {TList{D->cmbCoordSys, u"S3KSYS"}, TList{D->cmbConfLevel, u"S3VERT"},
                           TList{D->cmbState, u"S3BLAND"}, TList{D->cmbTK25, u"S3TK25"},
                           TList{D->cmbHSys, u"S3HSYS"}, TList{D->cmbTech, u"S3ASBBV"}}) {
        const TZAVDict *Dict = ZAV_Dictionaries->GetDictionary(QString::fromUtf16(L.Dict));
        QStringList Expected;
        for (int I = 0; I < Dict->Count(); ++I) {
            if (!IsHeading(Dict->Atom(I)->Abbr()))
                Expected.append(Dict->Atom(I)->Abbr());
        }
        QStringList Listed = ComboAbbrs(L.Combo);
        Listed.sort();
        Expected.sort();
        QCOMPARE(Listed, Expected);
    }
    QVERIFY(ComboAbbrs(D->cmbCoordSys).contains(u"25832"_s));
    QVERIFY(ComboAbbrs(D->cmbCoordSys).contains(u"DBRE"_s));
    QVERIFY(!ComboAbbrs(D->cmbCoordSys).contains(u"1.1.2"_s));
    // Every code once, in the order of the texts shown.
    QStringList Confidentiality = ComboAbbrs(D->cmbConfLevel);
    Confidentiality.sort();
    QCOMPARE(Confidentiality, QStringList({u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"A"_s, u"F"_s, u"N"_s, u"U"_s, u"V"_s,
                                           u"V1"_s, u"V2"_s, u"V3"_s, u"V4"_s}));
    QVERIFY(ComboAbbrs(D->cmbTK25).contains(u"0086"_s));
    QVERIFY(!ComboAbbrs(D->cmbState).contains(u"3.2"_s));

    // The map sheets are sorted by their text, whatever the dictionary order.
    QCollator Collator{QLocale()};
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    const QStringList Sheets = ComboTexts(D->cmbTK25);
    QVERIFY(!Sheets.isEmpty());
    QVERIFY(std::is_sorted(Sheets.begin(), Sheets.end(),
                           [&](const QString &A, const QString &B) { return Collator.compare(A, B) < 0; }));

    // Every dictionary of the set is listed on the dictionaries page.
    QCOMPARE(FForm->TabSheet1->findChild<QListWidget *>(u"LBDicts"_s)->count(), ZAV_Dictionaries->Count());
}

void TestMainForm::sortedSelectionLists()
{
    // As the drilling methods (a sorted list filled in dictionary order) end up: by text
    // in the locale's order, without regard to case, each item keeping its entry.
    TLocaleGuard Guard{QLocale(u"de_DE"_s)};
    QComboBox Combo;
    int Tag = 0;
    for (const QString &Text : {u"Zylinder"_s, u"ärmel"_s, u"Bohrung"_s, u"abc"_s, u"Öl"_s})
        Combo.addItem(Text, ++Tag);
    SortComboByText(&Combo);
    QCOMPARE(ComboTexts(&Combo), QStringList({u"abc"_s, u"ärmel"_s, u"Bohrung"_s, u"Öl"_s, u"Zylinder"_s}));
    QCOMPARE(Combo.itemData(1).toInt(), 2);
    QCOMPARE(Combo.itemData(4).toInt(), 1);
}

void TestMainForm::qtDialogsSpeakGerman()
{
    QVERIFY2(InstallGermanQtTranslations(), "qtbase_de.qm is installed (qt6-translations-l10n)");
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Abbrechen"_s);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Open"), u"Öffnen"_s);
}

void TestMainForm::newCatalogueAndItsBoreholes()
{
    const QString Path = FDir->filePath(u"Neuer Katalog ä.sqlite"_s);
    FDialogs->FilePaths = {Path};
    Command("CreateDatabase")->trigger();
    QCOMPARE(FDialogs->Shown.size(), 1);
    QCOMPARE(FDialogs->Shown[0].Request.Filters, QStringList{u"Bohrungskatalog (*.sqlite)"_s});
    QCOMPARE(FDialogs->Shown[0].Request.DefaultSuffix, u"sqlite"_s);
    QVERIFY(FDialogs->Shown[0].Request.ConfirmOverwrite);
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Path);
    QVERIFY(Command("NewBorehole")->isEnabled());
    QVERIFY(FForm->TabSheetStart->lvBoreholes->isEnabled());
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 0);

    // "Neue Bohrung" leads to the details page of the new borehole.
    Command("NewBorehole")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QVERIFY(FForm->PanelTop->isVisible());
    QCOMPARE(Rows(Path, u"SELECT LOCID, RECID, PRJ_ID FROM S3STAMM"_s), QStringList{u"1|1|ZAVGEN"_s});
    QVERIFY(FForm->ActiveBorehole());
    QCOMPARE(FForm->ActiveBorehole()->LocID(), 1);
    QCOMPARE(DMBorehole->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), 1);
    FForm->BtnBack->click();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QVERIFY(!FForm->PanelTop->isVisible());

    OnFile(Path, {u"UPDATE S3STAMM SET ANAME='B1' WHERE LOCID=1"_s});
    Command("NewBorehole")->trigger();
    FForm->BtnBack->click();
    FForm->TabSheetStart->lvBoreholes->setCurrentItem(FForm->TabSheetStart->lvBoreholes->topLevelItem(0));

    // Duplicate: a copy of the master row, its details page, the name field focused.
    FForm->activateWindow();
    Command("DuplicateBorehole")->trigger();
    QCOMPARE(Rows(Path, u"SELECT LOCID, ANAME FROM S3STAMM ORDER BY LOCID"_s),
             QStringList({u"1|B1"_s, u"2|<null>"_s, u"3|Kopie von B1"_s}));
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QCOMPARE(FForm->ActiveBorehole()->LocID(), 3);
    QTRY_COMPARE(QApplication::focusWidget(), FForm->TabSheetBHDetails->edtName);
    FForm->BtnBack->click();

    // Delete asks first; anything but Yes leaves the catalogue as it is.
    QCOMPARE(FForm->ActiveBorehole()->LocID(), 3);
    FDialogs->Shown.clear();
    FDialogs->Buttons = {TZavDialogs::mbCancel};
    Command("DeleteBorehole")->trigger();
    QCOMPARE(FDialogs->Messages(),
             QStringList{u"<Kopie von B1> löschen? | Bohrung, zugehörige Schichten, Proben und Wasserspiegel werden gelöscht"_s});
    QCOMPARE(FDialogs->Shown[0].MsgKind, TZavDialogs::mkConfirmation);
    QCOMPARE(FDialogs->Shown[0].Buttons, TZavDialogs::mbYes | TZavDialogs::mbCancel);
    QCOMPARE(Rows(Path, u"SELECT COUNT(*) FROM S3STAMM"_s), QStringList{u"3"_s});

    // Yes deletes the borehole with its layers and its rows in the catalogue's other tables,
    // which the question names; rows of another project with the same LOCID stay.
    OnFile(Path, {u"INSERT INTO S3SCHDAT (PRJ_ID,LOCID,RECID,DEPTHTO) VALUES ('ZAVGEN',3,1,2.5),('ANDERE',3,1,4)"_s,
                  u"INSERT INTO S3PROFIL (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',3,1)"_s,
                  u"INSERT INTO S3ARCHIV (PRJ_ID,LOCID,RECID) VALUES ('ZAVGEN',3,1),('ANDERE',3,1)"_s});
    FDialogs->Shown.clear();
    FDialogs->Buttons = {TZavDialogs::mbYes};
    Command("DeleteBorehole")->trigger();
    QCOMPARE(FDialogs->Messages(),
             QStringList{u"<Kopie von B1> löschen? | Bohrung, zugehörige Schichten, Proben und Wasserspiegel werden "
                         "gelöscht\n\nAuch ihre Einträge in S3ARCHIV, S3PROFIL werden gelöscht."_s});
    QCOMPARE(Rows(Path, u"SELECT LOCID FROM S3STAMM ORDER BY LOCID"_s), QStringList({u"1"_s, u"2"_s}));
    QCOMPARE(Rows(Path, u"SELECT PRJ_ID FROM S3SCHDAT"_s), QStringList{u"ANDERE"_s});
    QCOMPARE(Rows(Path, u"SELECT PRJ_ID FROM S3ARCHIV"_s), QStringList{u"ANDERE"_s});
    QCOMPARE(Rows(Path, u"SELECT COUNT(*) FROM S3PROFIL"_s), QStringList{u"0"_s});
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
    QCOMPARE(FForm->ActiveBorehole()->LocID(), 2);

    // Closed and opened again, the catalogue shows the same list.
    const QStringList Before = ListRowTexts(FForm->TabSheetStart->lvBoreholes);
    FForm.reset();
    FForm = std::make_unique<TZAV3MainForm>();
    Open(Path);
    QCOMPARE(ListRowTexts(FForm->TabSheetStart->lvBoreholes), Before);
    QCOMPARE(FForm->ActiveBorehole()->LocID(), 1);
}

void TestMainForm::cancelledDialogsChangeNothing()
{
    const QString Path = NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s});
    Open(Path);
    const QByteArray Bytes = [&] {
        QFile F(Path);
        return F.open(QIODevice::ReadOnly) ? F.readAll() : QByteArray();
    }();
    const QStringList Before = QDir(FDir->path()).entryList(QDir::Files);
    Command("CreateDatabase")->trigger(); // no path queued: cancelled
    Command("OpenDatabase")->trigger();
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Path);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 1);
    QCOMPARE(QDir(FDir->path()).entryList(QDir::Files), Before);
    QFile F(Path);
    QVERIFY(F.open(QIODevice::ReadOnly));
    QCOMPARE(F.readAll(), Bytes);
}

void TestMainForm::openShowsTheList_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("de_DE") << u"de_DE"_s
                           << QStringList({u"B1|4||3456789,5|5678901,25|%1|12,5|101,75|%2"_s, u"B2|7||0|0|XYZ|0|0|"_s,
                                           u"|9||-1E-20|1234567890123,45||0|0|"_s});
    QTest::newRow("en_US") << u"en_US"_s
                           << QStringList({u"B1|4||3456789.5|5678901.25|%1|12.5|101.75|%2"_s, u"B2|7||0|0|XYZ|0|0|"_s,
                                           u"|9||-1E-20|1234567890123.45||0|0|"_s});
}

void TestMainForm::openShowsTheList()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, rows);
    TLocaleGuard Guard{QLocale(locale)};
    const QString Path = NewCatalogue(
        {u"INSERT INTO S3STAMM (LOCID,RECID,ANAME,XCOORD,YCOORD,KSYS,ZCOORDE,ZCOORDB,HSYS) "
         u"VALUES (4,1,'B1',3456789.5,5678901.25,'GK3',12.5,101.75,'NN')"_s,
         u"INSERT INTO S3STAMM (LOCID,RECID,ANAME,KSYS) VALUES (7,1,'B2','XYZ')"_s,
         u"INSERT INTO S3STAMM (LOCID,RECID,XCOORD,YCOORD) VALUES (9,1,-1e-20,1234567890123.45)"_s});
    Open(Path);
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Path);
    const TZAVAtom *GK3 = ZAV_Dictionaries->GetDictionary(wbKSys)->Find(u"GK3", false);
    const TZAVAtom *NN = ZAV_Dictionaries->GetDictionary(wbHSys)->Find(u"NN", false);
    QVERIFY(GK3 && NN);
    rows[0] = rows[0].arg(GK3->ClearText(), NN->ClearText());
    QCOMPARE(ListRowTexts(FForm->TabSheetStart->lvBoreholes), rows);
    // The first row is selected and the master query stands on it.
    QCOMPARE(FForm->ActiveBorehole()->LocID(), 4);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->selectedItems().size(), 1);
    QCOMPARE(DMBorehole->QyStamm.FieldByName(u"LOCID"_s).AsInteger(), 4);
    QCOMPARE(FForm->FindDataObject(FForm->TabSheetStart->lvBoreholes, FForm->ActiveBorehole()),
             FForm->TabSheetStart->lvBoreholes->topLevelItem(0));
}

void TestMainForm::failedOpenSaysWhy_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing file") << u"missing"_s << u"nicht gefunden"_s;
    QTest::newRow("text file") << u"text"_s << u"keine SQLite-Datenbank"_s;
    QTest::newRow("SQLite file without catalogue tables") << u"notables"_s << u"S3STAMM"_s;
    QTest::newRow("catalogue without S3PROBEN") << u"noproben"_s << u"S3PROBEN"_s;
    QTest::newRow("damaged catalogue") << u"damaged"_s << u"beschädigt"_s;
}

void TestMainForm::failedOpenSaysWhy()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString Good = NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s,
                                       u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (2,1,'B2')"_s});
    Open(Good);
    QTreeWidget *List = FForm->TabSheetStart->lvBoreholes;
    List->setCurrentItem(List->topLevelItem(1));
    QCOMPARE(FForm->ActiveBorehole()->Name(), u"B2"_s);
    const QStringList ListBefore = ListRowTexts(List);

    QString Path = FDir->filePath(u"Ziel.sqlite"_s);
    if (kind == u"text") {
        QFile F(Path);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write("Dies ist kein Bohrungskatalog.\n");
    } else if (kind == u"notables") {
        Path = NewCatalogue({u"DROP TABLE S3PROBEN"_s, u"DROP TABLE S3GRUNDW"_s, u"DROP TABLE S3SCHDAT"_s,
                             u"DROP TABLE S3STAMM"_s, u"CREATE TABLE Notizen (Text TEXT)"_s});
    } else if (kind == u"noproben") {
        Path = NewCatalogue({u"DROP TABLE S3PROBEN"_s});
    } else if (kind == u"damaged") {
        Path = NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (9,1,'Fremd')"_s});
        DamageMasterTable(Path);
    }
    FDialogs->Shown.clear();
    Open(Path);
    QCOMPARE(FDialogs->Messages().size(), 1);
    const TScriptedDialogs::TShown &Shown = FDialogs->Shown.last();
    QCOMPARE(Shown.Heading, u"Bohrungskatalog kann nicht geöffnet werden"_s);
    QCOMPARE(Shown.MsgKind, TZavDialogs::mkError);
    QVERIFY2(Shown.Text.contains(QDir::toNativeSeparators(Path)), qPrintable(Shown.Text));
    QVERIFY2(Shown.Text.contains(reason), qPrintable(Shown.Text));

    // The first catalogue stays open and shown, with its selection.
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Good);
    QCOMPARE(DMBorehole->Filename(), Good);
    QVERIFY(DMBorehole->ConnBorehole.Connected());
    QCOMPARE(ListRowTexts(List), ListBefore);
    QCOMPARE(FForm->Boreholes()->Count(), 2);
    QVERIFY(List->isEnabled());
    QVERIFY(Command("NewBorehole")->isEnabled());
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QCOMPARE(List->selectedItems(), QList<QTreeWidgetItem *>{List->topLevelItem(1)});
    QCOMPARE(FForm->ActiveBorehole()->Name(), u"B2"_s);

    // And it is still the one written to.
    Command("EditBorehole")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QCOMPARE(FForm->TabSheetBHDetails->edtName->text(), u"B2"_s);
    FForm->TabSheetBHDetails->edtName->setText(u"B2 geändert"_s);
    FForm->BtnBack->click();
    QCOMPARE(FDialogs->Messages().size(), 1);
    QCOMPARE(Rows(Good, u"SELECT LOCID, ANAME FROM S3STAMM ORDER BY LOCID"_s),
             QStringList({u"1|B1"_s, u"2|B2 geändert"_s}));
    if (kind == u"missing")
        QVERIFY(!QFileInfo::exists(Path));
}

void TestMainForm::failedTemplateWriteIsReported()
{
    const QString Good = NewCatalogue();
    Open(Good);
    FDialogs->Shown.clear();
    FDialogs->FilePaths = {FDir->filePath(u"fehlt/neu.sqlite"_s)};
    Command("CreateDatabase")->trigger();
    QCOMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Shown.last().Text.contains(u"fehlt/neu.sqlite"_s), qPrintable(FDialogs->Shown.last().Text));
    QVERIFY(!QFileInfo::exists(FDir->filePath(u"fehlt"_s)));
    // No connection was attempted: the open catalogue stays.
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Good);
}

void TestMainForm::raisingHandlerShowsItsMessage()
{
    // Another program removed the master table: the command fails with the engine's
    // message, and the window lives on.
    const QString Path = NewCatalogue();
    Open(Path);
    OnFile(Path, {u"DROP TABLE S3STAMM"_s});
    FDialogs->Shown.clear();
    Command("NewBorehole")->trigger();
    QCOMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Shown.last().Text.contains(u"S3STAMM"_s), qPrintable(FDialogs->Shown.last().Text));
    QCOMPARE(FDialogs->Shown.last().MsgKind, TZavDialogs::mkError);
    QVERIFY(FForm->isVisible());
    // The window still works: another catalogue opens.
    Open(NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s}));
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 1);
}

void TestMainForm::damagedCatalogueIsDropped()
{
    const QString Path = NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s});
    Open(Path);
    Command("EditBorehole")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    FForm->BtnBack->click();
    // Damaged while open: the next command that meets the damage says so, and the
    // catalogue closes with its list instead of being written on.
    DamageMasterTable(Path);
    const QByteArray Damaged = FileBytes(Path);
    FDialogs->Shown.clear();
    Command("NewBorehole")->trigger();
    QCOMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Shown.last().Text.contains(u"beschädigt"_s), qPrintable(FDialogs->Shown.last().Text));
    QCOMPARE(FForm->windowTitle(), u"Zavrex"_s);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 0);
    QCOMPARE(FForm->Boreholes()->Count(), 0);
    QVERIFY(!Command("NewBorehole")->isEnabled());
    QCOMPARE(FileBytes(Path), Damaged);
}

void TestMainForm::pageProtocolAndSearchPanel()
{
    Open(NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s}));
    Command("EditBorehole")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piDetails));
    QVERIFY(FForm->PanelTop->isVisible());
    FForm->BtnBack->click();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QVERIFY(!FForm->PanelTop->isVisible());

    Command("ShowLayers")->trigger();
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piLayers));
    QCOMPARE(FForm->TabSheetSchichten->LblSchichtenHeader->text(), u"Schichten in Bohrung <B1>"_s);
    FForm->BtnBack->click();

    // The search panel: shown with its check mark and the focus in the search field,
    // hidden again by the second toggle.
    FForm->activateWindow();
    Command("ViewSearchPanel")->trigger();
    QVERIFY(FForm->PanelSearch->isVisible());
    QVERIFY(Command("ViewSearchPanel")->isChecked());
    QTRY_COMPARE(QApplication::focusWidget(), FForm->PanelSearch->findChild<QLineEdit *>(u"edtSearch"_s));
    Command("ViewSearchPanel")->trigger();
    QVERIFY(!FForm->PanelSearch->isVisible());
    QVERIFY(!Command("ViewSearchPanel")->isChecked());
}

void TestMainForm::openWhileOnADetailPage()
{
    Open(NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s}));
    Command("EditBorehole")->trigger();
    const QString Other = NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (5,1,'Andere')"_s,
                                        u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (6,1,'Zweite')"_s});
    Open(Other);
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QVERIFY(!FForm->PanelTop->isVisible());
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 2);
    QCOMPARE(FForm->ActiveBorehole()->Name(), u"Andere"_s);
}

void TestMainForm::commandsWithoutCatalogueDoNothing()
{
    FDialogs->Shown.clear();
    for (const char *Name : {"NewBorehole", "EditBorehole", "DeleteBorehole", "DuplicateBorehole", "ShowLayers",
                             "ShowWaterlevels", "ShowSamples", "SaveBorehole", "NewLayer", "DeleteLayer",
                             "NewSublayer", "NewWaterlevel", "DeleteWaterlevel", "NewSample", "DeleteSample"}) {
        // Called directly, as the pages do: disabled commands would not even trigger.
        QMetaObject::invokeMethod(Command(Name), "trigger");
        QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    }
    FForm->NewBoreholeExecute(nullptr);
    FForm->EditBoreholeExecute(nullptr);
    FForm->DuplicateBoreholeExecute(nullptr);
    FForm->DeleteBoreholeExecute(nullptr);
    FForm->ShowLayersExecute(nullptr);
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    QCOMPARE(FDialogs->Messages(), QStringList());
}

void TestMainForm::exitClosesTheWindow()
{
    Command("ProgramExit")->trigger();
    QVERIFY(!FForm->isVisible());
}

void TestMainForm::newOverTheOpenCatalogue()
{
    // The open catalogue chosen as the new one (after the overwrite prompt): it is closed,
    // replaced by an empty catalogue, and that one is open.
    const QString Path = NewCatalogue({u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s});
    Open(Path);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 1);
    FDialogs->FilePaths = {Path};
    Command("CreateDatabase")->trigger();
    QCOMPARE(FDialogs->Messages(), QStringList());
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Path);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 0);
    QCOMPARE(Rows(Path, u"SELECT count(*) FROM S3STAMM"_s), QStringList{u"0"_s});
    Command("NewBorehole")->trigger();
    QCOMPARE(Rows(Path, u"SELECT count(*) FROM S3STAMM"_s), QStringList{u"1"_s});
}

void TestMainForm::aboutBox()
{
    Command("HelpInfo")->trigger();
    QCOMPARE(FDialogs->Messages().size(), 1);
    const TScriptedDialogs::TShown &Shown = FDialogs->Shown.last();
    QVERIFY2(Shown.Heading.startsWith(u"Zavrex "_s), qPrintable(Shown.Heading));
    for (const QString &Part : {u"Wörterbücher in Gebrauch: eingebauter Satz"_s, u"Qt"_s, u"SQLite"_s, u"mdbtools"_s})
        QVERIFY2(Shown.Text.contains(Part), qPrintable(Shown.Text));
}

void TestMainForm::accessCatalogueIsTakenOver()
{
    QTemporaryDir Work;
    const QString Source = QDir(Work.path()).filePath(u"Bohrungen 2021.accdb"_s);
    QVERIFY(QFile::copy(QStringLiteral(ZAVREX_ACCESS_DATA "/boreholes.mdb"), Source));
    const QString Target = QDir(Work.path()).filePath(u"Bohrungen 2021.sqlite"_s);
    FDialogs->FilePaths = {Source, Target};
    FDialogs->Buttons = {TZavDialogs::mbOK};
    Command("OpenDatabase")->trigger();
    // Explained, the target proposed beside the source, the work shown.
    QCOMPARE(FDialogs->Shown[0].Request.Filters.value(1), u"Access-Bohrungskatalog (*.accdb *.mdb)"_s);
    QCOMPARE(FDialogs->Shown[1].Heading, u"Access-Bohrungskatalog übernehmen"_s);
    QCOMPARE(FDialogs->Shown[2].Kind, u"save"_s);
    QCOMPARE(FDialogs->Shown[2].Request.Directory, Target);
    QVERIFY(FDialogs->Shown[2].Request.ConfirmOverwrite);
    QVERIFY(!FDialogs->ProgressSteps.isEmpty());
    QCOMPARE(FDialogs->Messages().size(), 1);
    // The copy is open, its boreholes listed, the first selected.
    QCOMPARE(FForm->windowTitle(), u"Zavrex - "_s + Target);
    QCOMPARE(FForm->TabSheetStart->lvBoreholes->topLevelItemCount(), 3);
    QCOMPARE(FForm->ActiveBorehole()->Name(), u"Brunnen Großenhain Süd-Öst, Überlauf äöü ÄÖÜ ß"_s);
    QCOMPARE(Rows(Target, u"SELECT count(*) FROM S3SCHDAT"_s), QStringList{u"8"_s});
}

void TestMainForm::accessTakeOverCancelled_data()
{
    QTest::addColumn<QString>("where");
    QTest::newRow("the explanation") << u"message"_s;
    QTest::newRow("the target") << u"save"_s;
    QTest::newRow("the progress") << u"progress"_s;
}

void TestMainForm::accessTakeOverCancelled()
{
    QFETCH(QString, where);
    QTemporaryDir Work;
    const QString Source = QDir(Work.path()).filePath(u"alt.accdb"_s);
    QVERIFY(QFile::copy(QStringLiteral(ZAVREX_ACCESS_DATA "/boreholes.accdb"), Source));
    const QString Target = QDir(Work.path()).filePath(u"alt.sqlite"_s);
    FDialogs->FilePaths = {Source};
    if (where != u"save")
        FDialogs->FilePaths.append(Target);
    FDialogs->Buttons = {where == u"message" ? TZavDialogs::mbCancel : TZavDialogs::mbOK};
    if (where == u"progress")
        FDialogs->CancelAtStep = 2;
    Command("OpenDatabase")->trigger();
    QCOMPARE(QDir(Work.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"alt.accdb"_s});
    QCOMPARE(FForm->windowTitle(), u"Zavrex"_s);
    if (where == u"progress") // said, as every failure is
        QVERIFY2(FDialogs->Messages().last().contains(u"abgebrochen"_s), qPrintable(FDialogs->Messages().last()));
}

namespace {

void ForgetRecentAndStart()
{
    QSettings Settings = ZavUserSettings();
    Settings.remove(u"Recent"_s);
    Settings.remove(u"Start"_s);
}

QStringList MenuTexts(QMenu *AMenu)
{
    emit AMenu->aboutToShow();
    QStringList Result;
    for (const QAction *A : AMenu->actions())
        Result.append(A->text());
    return Result;
}

} // namespace

void TestMainForm::optionsAreKept()
{
    ForgetRecentAndStart();
    QCOMPARE(RecentCount(), 8);
    QVERIFY(!ReopenLastCatalogue());
    for (const bool Accept : {false, true}) {
        FDialogs->OnDialog = [&](QDialog *ADialog) {
            auto *Dialog = qobject_cast<TOptionsDialog *>(ADialog);
            Dialog->chkReopenLast->setChecked(true);
            Dialog->edtRecentCount->setValue(3);
            return int(Accept ? QDialog::Accepted : QDialog::Rejected);
        };
        CommandOf(*FForm, "Options")->trigger();
        QCOMPARE(ReopenLastCatalogue(), Accept);
        QCOMPARE(RecentCount(), Accept ? 3 : 8);
    }
    FDialogs->OnDialog = nullptr;
    ForgetRecentAndStart();
}

void TestMainForm::recentCataloguesInTheMenu()
{
    ForgetRecentAndStart();
    auto *Menu = FForm->findChild<QMenu *>(u"RecentMenu"_s);
    QVERIFY(Menu);
    QCOMPARE(MenuTexts(Menu), QStringList{u"(noch keiner)"_s});
    SetRecentCount(3);
    QStringList Paths;
    for (int I = 1; I <= 4; ++I) {
        QDir(FDir->path()).mkpath(QString::number(I));
        Paths.append(MakeCatalogue(QDir(FDir->path()).filePath(QString::number(I))));
        OpenCatalogue(*FForm, *FDialogs, Paths.last());
    }
    // The latest first, as many as chosen.
    QCOMPARE(MenuTexts(Menu), (QStringList{u"&1 "_s + Paths[3], u"&2 "_s + Paths[2], u"&3 "_s + Paths[1]}));
    Menu->findChild<QAction *>(u"Recent3"_s)->trigger();
    QVERIFY(FForm->windowTitle().contains(Paths[1]));
    QCOMPARE(RecentCatalogues().first(), Paths[1]);
    // A server address is kept without its password.
    NoteRecentCatalogue(u"postgresql://mueller:geheim@dbserver/bohrungen"_s);
    QVERIFY2(RecentCatalogues().first().startsWith(u"postgresql://mueller@dbserver"_s), qPrintable(RecentCatalogues().first()));
    QVERIFY(!ZavUserSettings().value(u"Recent/Catalogues"_s).toStringList().join(u' ').contains(u"geheim"_s));
    ForgetRecentAndStart();
}

void TestMainForm::lastCatalogueReopensAtStart_data()
{
    QTest::addColumn<bool>("reopen");
    QTest::addColumn<bool>("given");
    QTest::newRow("asked for") << true << false;
    QTest::newRow("not asked for") << false << false;
    QTest::newRow("a file given wins") << true << true;
}

void TestMainForm::lastCatalogueReopensAtStart()
{
    QFETCH(bool, reopen);
    QFETCH(bool, given);
    ForgetRecentAndStart();
    QDir(FDir->path()).mkpath(u"a"_s);
    QDir(FDir->path()).mkpath(u"b"_s);
    const QString Last = MakeCatalogue(QDir(FDir->path()).filePath(u"a"_s));
    const QString Given = MakeCatalogue(QDir(FDir->path()).filePath(u"b"_s));
    NoteRecentCatalogue(Last);
    SetReopenLastCatalogue(reopen);
    FForm = std::make_unique<TZAV3MainForm>();
    FForm->show();
    FForm->OpenAtStart(given ? QStringList{Given} : QStringList());
    const QString Title = FForm->windowTitle();
    if (given)
        QVERIFY2(Title.contains(Given), qPrintable(Title));
    else if (reopen)
        QVERIFY2(Title.contains(Last), qPrintable(Title));
    else
        QVERIFY2(!Title.contains(Last), qPrintable(Title));
    ForgetRecentAndStart();
}

void TestMainForm::commandsWaitForWhatTheyNeed()
{
    // Each state with the commands that must be enabled (+) or disabled (-) in it.
    const auto Check = [this](const char *AState, const QStringList &ACommands) {
        for (const QString &C : ACommands) {
            const bool Enabled = C.startsWith(u'+');
            QAction *Action = CommandOf(*FForm, C.mid(1).toLatin1().constData());
            QVERIFY2(Action->isEnabled() == Enabled, qPrintable(u"%1: %2"_s.arg(QString::fromLatin1(AState), C)));
        }
    };
    const QStringList OneBorehole{u"EditBorehole"_s, u"DeleteBorehole"_s, u"DuplicateBorehole"_s, u"ShowLayers"_s,
                                  u"ShowWaterlevels"_s, u"ShowSamples"_s, u"PrintLayerSheet"_s, u"ExportProfile"_s};
    const auto Signed = [](const QStringList &ANames, QChar ASign) {
        QStringList Result;
        for (const QString &N : ANames)
            Result.append(ASign + N);
        return Result;
    };
    Check("no catalogue", Signed(OneBorehole, u'-') + QStringList{u"-NewBorehole"_s, u"-ExportBoreholes"_s});
    OpenCatalogue(*FForm, *FDialogs,
                  MakeCatalogue(FDir->path(), {u"INSERT INTO S3STAMM (PRJ_ID,LOCID,RECID,ANAME) VALUES ('ZAVGEN',1,1,'B1')"_s}));
    Check("a borehole selected", Signed(OneBorehole, u'+') + QStringList{u"+NewBorehole"_s, u"+ExportBoreholes"_s});
    FForm->TabSheetStart->lvBoreholes->clearSelection();
    Check("none selected", Signed(OneBorehole, u'-') + QStringList{u"+NewBorehole"_s, u"+ExportBoreholes"_s});
    FForm->TabSheetStart->lvBoreholes->setCurrentItem(FForm->TabSheetStart->lvBoreholes->topLevelItem(0));
    CommandOf(*FForm, "ShowLayers")->trigger();
    Check("no layer", {u"+NewLayer"_s, u"-NewSublayer"_s, u"-DeleteLayer"_s});
    CommandOf(*FForm, "NewLayer")->trigger();
    Check("a layer selected", {u"+NewLayer"_s, u"+NewSublayer"_s, u"+DeleteLayer"_s});
    FForm->BtnBackClick(nullptr);
    CommandOf(*FForm, "ShowWaterlevels")->trigger();
    Check("no water level", {u"+NewWaterlevel"_s, u"-DeleteWaterlevel"_s});
    CommandOf(*FForm, "NewWaterlevel")->trigger();
    Check("a water level", {u"+DeleteWaterlevel"_s});
    FForm->BtnBackClick(nullptr);
    CommandOf(*FForm, "ShowSamples")->trigger();
    Check("no sample", {u"+NewSample"_s, u"-DeleteSample"_s});
    CommandOf(*FForm, "NewSample")->trigger();
    Check("a sample", {u"+DeleteSample"_s});
}

QTEST_MAIN(TestMainForm)
#include "tst_mainform.moc"
