// The dictionaries page and the dictionary set dialog offscreen: the set in use listed,
// replaced from a catalogue database or a dictionary file, kept for later starts, and
// never lost when a replacement fails.

#include "DMDict.h"
#include "DetailsPage.h"
#include "DictionariesPage.h"
#include "FormZAVDict.h"
#include "KeyMappingDialog.h"
#include "ZAVDictNames.h"
#include "MainForm.h"
#include "SearchPanel.h"
#include "WindowTestUtil.h"
#include "ZAVDictionaries.h"
#include "ZavConnection.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTableWidget>
#include <QUrl>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QtTest>

#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Resolves a name against the directory compiled in as ZAVREX_ACCESS_DATA; the catalogue fixtures
// handed to the scripted file picker come from here.
QString AccessData(const QString &AName)
{
    return QDir(QStringLiteral(ZAVREX_ACCESS_DATA)).filePath(AName);
}

// Same as AccessData, but for the key exchange fixtures under ZAVREX_KEY_EXCHANGE_DATA.
QString KeyFixture(const QString &AName)
{
    return QDir(QStringLiteral(ZAVREX_KEY_EXCHANGE_DATA)).filePath(AName);
}

// The mapping dialog's rows as "field|rows|choice".
QStringList MappingRows(const TFormZAVKeyMapping &ADialog)
{
    // Rows come out in table order, so a comparison of the whole list also checks the order.
    // Column 1 holds the number of key rows for the field, and TableChoice(Row) is that row's
    // combo box.
    QStringList Result;
    for (int Row = 0; Row < ADialog.lvFields->rowCount(); ++Row)
        Result.append(ADialog.lvFields->item(Row, 0)->text() + u'|' + ADialog.lvFields->item(Row, 1)->text() + u'|'
                      + ADialog.TableChoice(Row)->currentText());
    return Result;
}

// Returns the first row whose field column equals AField, or -1 when no row has it.
int MappingRow(const TFormZAVKeyMapping &ADialog, const QString &AField)
{
    for (int Row = 0; Row < ADialog.lvFields->rowCount(); ++Row) {
        if (ADialog.lvFields->item(Row, 0)->text() == AField)
            return Row;
    }
    return -1;
}

// The expected messages are built with this form: an absolute path with the platform's separators,
// so a path under FDir compares the same on every platform.
QString Native(const QString &APath)
{
    return QDir::toNativeSeparators(QFileInfo(APath).absoluteFilePath());
}

// The rows the entries dialog shows, as "abbr|clear text|grading".
QStringList ShownEntries(const QTreeWidget *AList)
{
    // Hidden rows are skipped, so the result is exactly what the filter leaves visible, in the
    // tree's order.
    QStringList Result;
    for (int I = 0; I < AList->topLevelItemCount(); ++I) {
        const QTreeWidgetItem *Item = AList->topLevelItem(I);
        if (!Item->isHidden())
            Result.append(Item->text(0) + u'|' + Item->text(1) + u'|' + Item->text(2));
    }
    return Result;
}

// Item texts in list order, for comparing a whole list in one QCOMPARE.
QStringList Lines(const QListWidget *AList)
{
    QStringList Result;
    for (int I = 0; I < AList->count(); ++I)
        Result.append(AList->item(I)->text());
    return Result;
}

} // namespace

// Each slot drives the main form through FForm and answers its dialogs through FDialogs. Before
// each command it scripts the answers FDialogs gives: OnDialog, FilePaths, Inputs and Passwords.
// It then reads back what was shown from Shown and Messages().
class TestDictionaries : public TWindowTest
{
    Q_OBJECT

private slots:
    void pageListsTheEntriesOfTheSelectedDictionary();
    void dialogListsTheSetInUse();
    void buildFromACatalogueReplacesEverything();
    // QtTest runs the slot of the same name once for each row added here.
    void failedBuildKeepsTheSetInUse_data();
    void failedBuildKeepsTheSetInUse();
    void dictionaryFileLoadsOrChangesNothing();
    void nonDictionaryFileChangesNothing_data();
    void nonDictionaryFileChangesNothing();
    void entriesBrowsedWithTheFilter_data();
    void entriesBrowsedWithTheFilter();
    void keptSetIsUsedAtTheNextStart();
    void replacingWritesTheShownPageFirst();
    void pageCommandWithoutCatalogueKeepsTheSet();
    void savingOverItsSourceIsRefused_data();
    void savingOverItsSourceIsRefused();
    void keyIsMappedBeforeTheSetIsReplaced();
    void keyFromAServerAddress();

private:
    // Runs the dictionaries dialog with AWork, and AMapping in the mapping dialog it opens
    // (whose answer it returns).
    void InDialogs(const std::function<void(TFormZAVDict &)> &AWork,
                   const std::function<int(TFormZAVKeyMapping &)> &AMapping);
    // Opens the dialog and runs AWork in it.
    void InDialog(const std::function<void(TFormZAVDict &)> &AWork);
    // Destroys the main form and builds a new one, which gives the start a program sees next time,
    // with the settings and the kept set left on disk.
    void Restart();
};

void TestDictionaries::InDialog(const std::function<void(TFormZAVDict &)> &AWork)
{
    // The callback captures AWork by reference. That is sound only while trigger() is on the
    // stack, which is why OnDialog is cleared right after. The cast takes every dialog to be the
    // dictionaries dialog, so work that opens the mapping dialog must use InDialogs.
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        AWork(*static_cast<TFormZAVDict *>(ADialog));
        // Accepted closes the dialog as if OK were pressed.
        return int(QDialog::Accepted);
    };
    CommandOf(*FForm, "EditDictionaries")->trigger();
    FDialogs->OnDialog = nullptr;
}

void TestDictionaries::InDialogs(const std::function<void(TFormZAVDict &)> &AWork,
                                 const std::function<int(TFormZAVKeyMapping &)> &AMapping)
{
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        // The mapping dialog opens from inside AWork, for example through BtnFromDB, so this
        // callback is entered again while AWork is still running. The qobject_cast tells the two
        // dialogs apart.
        if (auto *Mapping = qobject_cast<TFormZAVKeyMapping *>(ADialog))
            return AMapping(*Mapping);
        // Any dialog that is not the mapping dialog is taken to be the dictionaries dialog.
        AWork(*qobject_cast<TFormZAVDict *>(ADialog));
        return int(QDialog::Accepted);
    };
    CommandOf(*FForm, "EditDictionaries")->trigger();
    FDialogs->OnDialog = nullptr;
}

void TestDictionaries::Restart()
{
    // The old form is destroyed before the new one is built, so the two never exist together.
    FForm.reset();
    FForm = std::make_unique<TZAV3MainForm>();
    FForm->show();
}

void TestDictionaries::pageListsTheEntriesOfTheSelectedDictionary()
{
    // TabSheet1 is the dictionaries page: one row per dictionary, and the entries of the selected
    // one.
    TDictionariesPage *Page = FForm->TabSheet1;
    QCOMPARE(Page->LBDicts->count(), ZAV_Dictionaries->Count());
    // Rows read "display name (code)". The built-in set starts with S3PETRO.
    QCOMPARE(Page->LBDicts->item(0)->text(), u"Petrologie (S3PETRO)"_s);
    QCOMPARE(Page->LBDicts->item(ZAV_Dictionaries->IndexOf(ZAV_Dictionaries->GetDictionary(u"S3ASBBV"_s)))->text(),
             u"techn. Verfahren (S3ASBBV)"_s);
    const TZAVDict *Bland = ZAV_Dictionaries->GetDictionary(u"S3BLAND"_s);
    // Selecting a row is what fills LBDictEntries. The expected list is built from the same
    // dictionary's atoms, in order.
    Page->LBDicts->setCurrentRow(ZAV_Dictionaries->IndexOf(Bland));
    QStringList Expected;
    for (int I = 0; I < Bland->Count(); ++I)
        Expected.append(Bland->Atom(I)->ClearText());
    // Clear texts, the heading of the section included.
    QCOMPARE(Lines(Page->LBDictEntries), Expected);
    QCOMPARE(Page->LBDictEntries->item(0)->text(), Bland->Atom(0)->ClearText());
}

void TestDictionaries::dialogListsTheSetInUse()
{
    InDialog([&](TFormZAVDict &D) {
        QCOMPARE(D.windowTitle(), u"ZAV3 Wörterbücher"_s);
        // 21 is the number of dictionaries in the built-in set; later tests check the same count
        // after failed replacements.
        QCOMPARE(D.LBoxItems->count(), 21);
        QCOMPARE(D.LBoxItems->item(0)->text(),
                 u"Petrologie (S3PETRO): %1 Einträge"_s.arg(ZAV_Dictionaries->GetDictionary(wbPetro)->Count()));
        QCOMPARE(D.LBoxItems->item(ZAV_Dictionaries->IndexOf(ZAV_Dictionaries->GetDictionary(u"S3BSBG"_s)))->text(),
                 u"Beschaffenheit nach Bohrgut (S3BSBG): %1 Einträge"_s.arg(
                     ZAV_Dictionaries->GetDictionary(u"S3BSBG"_s)->Count()));
        // Only the OK button is visible in this dialog; Cancel is hidden.
        QVERIFY(!D.TFrameOKCancel1->BtnCancel->isVisibleTo(&D));
    });
    // FDialogs records each dialog it answered. The last one recorded here is the dictionaries
    // dialog, under its title.
    QCOMPARE(FDialogs->Shown.last().Heading, u"ZAV3 Wörterbücher"_s);
}

void TestDictionaries::buildFromACatalogueReplacesEverything()
{
    // The search shows a result of the set in use, which must not outlive it.
    FForm->PanelSearch->rbAbbr->click();
    // A search for "G" by abbreviation fills the result list with entries of the old set, so the
    // replacement has to rebuild that list too.
    FForm->PanelSearch->edtSearch->setText(u"G"_s);
    // Kept only to compare identities. It is never dereferenced after the replacement.
    const TZAVDictionaries *Before = ZAV_Dictionaries;
    InDialog([&](TFormZAVDict &D) {
        // FilePaths is the scripted answer of the file picker, so it must be set before the click
        // that asks for a file.
        FDialogs->FilePaths = {AccessData(u"catalogue.accdb"_s)};
        D.BtnFromDB->click();
        QCOMPARE(D.LBoxItems->count(), 21);
        // The catalogue fixture holds 9 S3PETRO entries; keptSetIsUsedAtTheNextStart and
        // savingOverItsSourceIsRefused rely on the same number.
        QCOMPARE(D.LBoxItems->item(0)->text(), u"Petrologie (S3PETRO): 9 Einträge"_s);
    });
    QVERIFY(ZAV_Dictionaries != Before);
    QCOMPARE(ZAV_Dictionaries->Count(), 21);
    QCOMPARE(FDialogs->Messages(), QStringList());
    // Everything that shows entries now shows those of the new set.
    QCOMPARE(FForm->TabSheet1->LBDicts->count(), 21);
    // Every entry but the headings ("4.8", digits and dots).
    int Offered = 0;
    // An abbreviation counts as a heading when it has a dot and, with the dots removed, parses to
    // a number above zero. "4.8" gives "48", so it is a heading and adds 0. "fS" has no dot and
    // adds 1. "0.0" gives 0 and is still counted as an entry.
    for (const TObject *Obj : *ZAV_Dictionaries->GetDictionary(u"S3VERT"_s)) {
        const QString Abbr = static_cast<const TZAVAtom *>(Obj)->Abbr();
        Offered += Abbr.contains(u'.') && QString(Abbr).remove(u'.').toUInt() > 0 ? 0 : 1;
    }
    // And the empty entry first.
    QCOMPARE(FForm->TabSheetBHDetails->cmbConfLevel->count(), Offered + 1);
    QVERIFY(Offered > 0);
    // The combo box stores raw atom pointers. Finding item 1's atom in the new S3VERT proves the
    // list was refilled from the new set and holds no pointers into the old one.
    const auto *Atom = static_cast<TZAVAtom *>(FForm->TabSheetBHDetails->cmbConfLevel->itemData(1).value<void *>());
    QVERIFY(ZAV_Dictionaries->GetDictionary(u"S3VERT"_s)->IndexOf(Atom) >= 0);
    // The search results hold one top-level item per dictionary, 21 here.
    QCOMPARE(FForm->PanelSearch->lvSearchResults->topLevelItemCount(), 21);
    const QTreeWidgetItem *Petro = FForm->PanelSearch->lvSearchResults->topLevelItem(0);
    QVERIFY(!Petro->isHidden());
    // The first hit under S3PETRO must show the clear text of the new set's "G" entry.
    QCOMPARE(Petro->child(0)->text(1), ZAV_Dictionaries->GetDictionary(wbPetro)->Find(u"G", true)->ClearText());
}

void TestDictionaries::failedBuildKeepsTheSetInUse_data()
{
    // catalogue is either a fixture path or the marker "text" or "bytes". heading is a substring
    // the error message must contain.
    QTest::addColumn<QString>("catalogue");
    QTest::addColumn<QString>("heading");
    QTest::newRow("a description table missing") << AccessData(u"catalogue_missing.accdb"_s) << u"S3GENES"_s;
    QTest::newRow("a text file") << u"text"_s << u"ist eine Textdatei, keine Datenbank"_s;
    QTest::newRow("random bytes") << u"bytes"_s << u"ist weder eine Access- noch eine SQLite-Datenbank"_s;
}

void TestDictionaries::failedBuildKeepsTheSetInUse()
{
    QFETCH(QString, catalogue);
    QFETCH(QString, heading);
    if (catalogue == u"text" || catalogue == u"bytes") {
        const bool Text = catalogue == u"text";
        // A marker is replaced by a generated file with an .accdb name, so only its content, not
        // its name, can reveal that it is not a database.
        catalogue = FDir->filePath(u"kein.accdb"_s);
        QFile F(catalogue);
        QVERIFY(F.open(QIODevice::WriteOnly));
        if (Text) {
            F.write("kein Katalog\n");
        } else {
            // 8192 bytes from a fixed formula rather than a random source, so every run writes the
            // same file.
            QByteArray Noise(8192, '\0');
            for (qsizetype I = 0; I < Noise.size(); ++I)
                Noise[I] = char((I * 7919 + 13) % 251);
            F.write(Noise);
        }
    }
    const TZAVDictionaries *Before = ZAV_Dictionaries;
    const int Petro = Before->GetDictionary(wbPetro)->Count();
    InDialog([&](TFormZAVDict &D) {
        FDialogs->FilePaths = {catalogue};
        D.BtnFromDB->click();
        // Inside the dialog, the list still shows the S3PETRO count of the old set.
        QCOMPARE(D.LBoxItems->item(0)->text(), u"Petrologie (S3PETRO): %1 Einträge"_s.arg(Petro));
    });
    // The same pointer proves the set was not replaced. The single message must name the reason
    // the build failed.
    QCOMPARE(ZAV_Dictionaries, Before);
    QCOMPARE(ZAV_Dictionaries->Count(), 21);
    QCOMPARE(FDialogs->Messages().size(), 1);
    QVERIFY2(FDialogs->Messages().first().contains(heading), qPrintable(FDialogs->Messages().first()));
}

void TestDictionaries::dictionaryFileLoadsOrChangesNothing()
{
    // A set of its own: the built-in one less its last dictionary.
    const QString File = FDir->filePath(u"Satz.WB3"_s);
    {
        // LoadDictionariesFromResource returns a fresh set owned here. Dropping its last
        // dictionary leaves 20, which sets it apart from the 21 in use, so the list count shows
        // which set is loaded.
        std::unique_ptr<TZAVDictionaries> Set = LoadDictionariesFromResource();
        Set->Delete(Set->Count() - 1);
        Set->SaveToFile(File);
    }
    const QString Damaged = FDir->filePath(u"kaputt.WB3"_s);
    {
        QFile In(File), Out(Damaged);
        QVERIFY(In.open(QIODevice::ReadOnly) && Out.open(QIODevice::WriteOnly));
        // Only the first half is copied, so the file starts like a valid set but ends early.
        Out.write(In.read(In.size() / 2));
    }
    const TZAVDictionaries *Before = ZAV_Dictionaries;
    InDialog([&](TFormZAVDict &D) {
        FDialogs->FilePaths = {Damaged};
        // The damaged file goes first, so its refusal is checked against the 21 built-in
        // dictionaries. The valid file loaded next brings the count down to 20.
        D.BtnLoadFile->click();
        QCOMPARE(D.LBoxItems->count(), 21);
        FDialogs->FilePaths = {File};
        D.BtnLoadFile->click();
        QCOMPARE(D.LBoxItems->count(), 20);
    });
    // Exactly one message is shown: the refusal of the damaged file. The successful load shows
    // none.
    QCOMPARE(FDialogs->Messages(),
             QStringList{u"„Wörterbuchdatei laden“ wurde nicht ausgeführt | "
                         u"Die Wörterbuchdatei „%1“ ist beschädigt oder unvollständig."_s.arg(Native(Damaged))});
    QVERIFY(ZAV_Dictionaries != Before);
    QCOMPARE(ZAV_Dictionaries->Count(), 20);
}

void TestDictionaries::nonDictionaryFileChangesNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // This reason is expected for content that is neither empty nor text.
    const QString Format = u"Ihr Inhalt hat nicht das Format eines Wörterbuchsatzes."_s;
    QTest::newRow("empty file") << QByteArray() << u"Sie ist leer."_s;
    QTest::newRow("text file with umlauts") << u"Kürzel;Klartext\nfs;feinsandig\n"_s.toUtf8() << u"Sie enthält Text."_s;
    // A short fixed binary blob.
    QTest::newRow("random bytes") << QByteArray::fromHex("8f3a00ffd2c47e0119b6e5aa0000f0") << Format;
    // The explicit length of 20 is needed because the literal contains NUL bytes, and QByteArray
    // would otherwise stop at the first one. It starts with the SQLite file header, so a database,
    // not a set, is offered as a dictionary file.
    QTest::newRow("a catalogue database") << QByteArray("SQLite format 3\0\x10\0\x01\x01", 20) << Format;
}

void TestDictionaries::nonDictionaryFileChangesNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString File = FDir->filePath(u"Liste.txt"_s);
    {
        QFile F(File);
        QVERIFY(F.open(QIODevice::WriteOnly));
        F.write(content);
    }
    const TZAVDictionaries *Before = ZAV_Dictionaries;
    const int Petro = Before->GetDictionary(wbPetro)->Count();
    InDialog([&](TFormZAVDict &D) {
        // The list is taken before the load, so the comparison afterwards shows that nothing in
        // the dialog changed.
        const QStringList Listed = Lines(D.LBoxItems);
        FDialogs->FilePaths = {File};
        D.BtnLoadFile->click();
        QCOMPARE(Lines(D.LBoxItems), Listed);
    });
    QCOMPARE(FDialogs->Messages(),
             QStringList{u"„Wörterbuchdatei laden“ wurde nicht ausgeführt | "
                         u"Die Datei „%1“ ist keine Wörterbuchdatei. %2"_s.arg(Native(File), reason)});
    QCOMPARE(ZAV_Dictionaries, Before);
    QCOMPARE(ZAV_Dictionaries->Count(), 21);
    QCOMPARE(ZAV_Dictionaries->GetDictionary(wbPetro)->Count(), Petro);
}

void TestDictionaries::entriesBrowsedWithTheFilter_data()
{
    // Rows of the built-in S3PETRO, "abbr|clear text|grading".
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("shown");
    // count is a format whose %1 is filled with the dictionary's total number of entries.
    QTest::addColumn<QString>("count");
    // The filter matches the clear text without regard to case, so "SAND" also finds "feinsandig".
    // The rows are listed in the dialog's order.
    QTest::newRow("clear text, other case") << u"SAND"_s
                                            << QStringList{u"S|Sand [allgemein]|"_s, u"^fs|Feinsandstein|"_s,
                                                           u"^gs|Grobsandstein|"_s, u"^ms|Mittelsandstein|"_s,
                                                           u"^s|Sandstein|"_s, u"fS|Feinsand [0,063-0,2 mm]|"_s,
                                                           u"fs|feinsandig|Stärke"_s, u"gS|Grobsand [0,63-2,0 mm]|"_s,
                                                           u"gs|grobsandig|Stärke"_s, u"mS|Mittelsand [0,2-0,63 mm]|"_s,
                                                           u"ms|mittelsandig|Stärke"_s, u"s|sandig|Stärke"_s}
                                            << u"12 von %1 Einträgen"_s;
    // "^GS" matches only the abbreviation "^gs": the caret is part of the text, so "gS" and "gs"
    // are not hit.
    QTest::newRow("code") << u"^GS"_s << QStringList{u"^gs|Grobsandstein|"_s} << u"1 von %1 Einträgen"_s;
    QTest::newRow("nothing matches") << u"xyzzy"_s << QStringList() << u"0 von %1 Einträgen"_s;
}

void TestDictionaries::entriesBrowsedWithTheFilter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, shown);
    QFETCH(QString, count);
    const TZAVDict *Petro = ZAV_Dictionaries->GetDictionary(wbPetro);
    // This dialog is built directly rather than through the command, so only the entries dialog
    // reaches OnDialog.
    TFormZAVDict Dialog(*FForm);
    // BtnShowEntries stays disabled until a dictionary is selected.
    QVERIFY(!Dialog.BtnShowEntries->isEnabled());
    Dialog.LBoxItems->setCurrentRow(ZAV_Dictionaries->IndexOf(Petro));
    QVERIFY(Dialog.BtnShowEntries->isEnabled());
    bool Shown = false;
    const auto Browse = [&](TFormZAVDictEntries *Entries) {
        Shown = true;
        QCOMPARE(Entries->windowTitle(), u"Wörterbuch Petrologie (S3PETRO)"_s);
        QCOMPARE(Entries->lvEntries->headerItem()->text(0), u"Kürzel"_s);
        QCOMPARE(ShownEntries(Entries->lvEntries).size(), Petro->Count());
        QCOMPARE(Entries->LblCount->text(), u"%1 Einträge"_s.arg(Petro->Count()));
        // keyClicks types one character at a time, so the filter runs on each text change, as it
        // does when a user types.
        QTest::keyClicks(Entries->edtFilter, filter);
        QCOMPARE(ShownEntries(Entries->lvEntries), shown);
        QCOMPARE(Entries->LblCount->text(), count.arg(Petro->Count()));
        // Clearing the filter must bring back every entry.
        Entries->edtFilter->clear();
        QCOMPARE(ShownEntries(Entries->lvEntries).size(), Petro->Count());
        Entries->BtnClose->click();
    };
    FDialogs->OnDialog = [&](QDialog *ADialog) {
        auto *Entries = qobject_cast<TFormZAVDictEntries *>(ADialog);
        // Any other dialog is rejected, and Shown then stays false.
        if (!Entries)
            return int(QDialog::Rejected);
        Browse(Entries);
        // BtnClose has already set the result; it is passed on as the dialog's answer.
        return Entries->result();
    };
    Dialog.BtnShowEntries->click();
    FDialogs->OnDialog = nullptr;
    QVERIFY(Shown);
    // Browsing leaves the selection and the set as they were.
    QCOMPARE(Dialog.LBoxItems->currentRow(), ZAV_Dictionaries->IndexOf(Petro));
    QCOMPARE(FDialogs->Messages(), QStringList());
}

void TestDictionaries::keptSetIsUsedAtTheNextStart()
{
    InDialog([&](TFormZAVDict &D) {
        FDialogs->FilePaths = {AccessData(u"catalogue.accdb"_s)};
        D.BtnFromDB->click();
        // BtnMakeDefault writes the set in use to DefaultDictionarySetPath(), which the next start
        // reads.
        D.BtnMakeDefault->click();
    });
    QVERIFY(QFile::exists(DefaultDictionarySetPath()));
    Restart();
    // 9 S3PETRO entries means the catalogue's set was loaded, not the built-in one.
    QCOMPARE(ZAV_Dictionaries->GetDictionary(wbPetro)->Count(), 9);
    QCOMPARE(FDialogs->Messages(), QStringList());

    // A damaged kept set: the built-in one, and the window says so once.
    {
        QFile F(DefaultDictionarySetPath());
        // Truncate removes the old content, so only these few bytes remain.
        QVERIFY(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
        F.write("\x01\x05\x00");
    }
    Restart();
    const std::unique_ptr<TZAVDictionaries> BuiltIn = LoadDictionariesFromResource();
    // The start falls back to the built-in set.
    QCOMPARE(ZAV_Dictionaries->GetDictionary(wbPetro)->Count(), BuiltIn->GetDictionary(wbPetro)->Count());
    QCOMPARE(FDialogs->Messages().size(), 1);
    // The message names the file and does not contain the word "Stream".
    QVERIFY(FDialogs->Messages().first().startsWith(u"Der Standard-Wörterbuchsatz kann nicht gelesen werden"_s));
    QVERIFY2(FDialogs->Messages().first().contains(
                 u"Die Datei „%1“ ist keine Wörterbuchdatei."_s.arg(Native(DefaultDictionarySetPath()))),
             qPrintable(FDialogs->Messages().first()));
    QVERIFY2(!FDialogs->Messages().first().contains(u"Stream"_s), qPrintable(FDialogs->Messages().first()));

    // "Eingebauten Satz verwenden" drops the kept set.
    InDialog([&](TFormZAVDict &D) { D.BtnBuiltIn->click(); });
    QVERIFY(!QFile::exists(DefaultDictionarySetPath()));
    Restart();
    // The message from the damaged start is still the only one, so a start without a kept file
    // adds none.
    QCOMPARE(FDialogs->Messages().size(), 1);
}

void TestDictionaries::replacingWritesTheShownPageFirst()
{
    // One borehole row whose KSYS is GK3, so the coordinate system combo box has an entry to
    // select.
    const QString Path = MakeCatalogue(FDir->path(), {u"INSERT INTO S3STAMM (LOCID,RECID,ANAME,KSYS) VALUES (1,1,'B1','GK3')"_s});
    OpenCatalogue(*FForm, *FDialogs, Path);
    CommandOf(*FForm, "EditBorehole")->trigger();
    // The name is edited on the details page but not saved before the replacement.
    FForm->TabSheetBHDetails->edtName->setText(u"B1 neu"_s);
    // As a menu command runs while the details page is shown.
    InDialog([&](TFormZAVDict &D) {
        FDialogs->FilePaths = {AccessData(u"catalogue.accdb"_s)};
        D.BtnFromDB->click();
    });
    // Rows joins the columns with "|". The edited name is on disk, so the shown page was written
    // before the set was replaced.
    QCOMPARE(Rows(Path, u"SELECT ANAME, KSYS FROM S3STAMM"_s), QStringList{u"B1 neu|GK3"_s});
    QCOMPARE(FForm->PageControl1->currentIndex(), int(TZAV3MainForm::piStart));
    // The list shows the clear text of the new set, the borehole still selected.
    QVERIFY(FForm->ActiveBorehole());
    CommandOf(*FForm, "EditBorehole")->trigger();
    // GK3 must still be selected, found in the new set's S3KSYS, which shows the combo box was
    // refilled and kept its choice.
    const int GK3 = IndexOfZAVAtom(u"GK3"_s, u"S3KSYS"_s, FForm->TabSheetBHDetails->cmbCoordSys);
    QCOMPARE(FForm->TabSheetBHDetails->cmbCoordSys->currentIndex(), GK3);
}

void TestDictionaries::pageCommandWithoutCatalogueKeepsTheSet()
{
    // The page's fixed catalogue path holds nothing here.
    if (QFile::exists(FixedCatalogueDatabasePath()))
        QSKIP("a catalogue database lies at the fixed path");
    const TZAVDictionaries *Before = ZAV_Dictionaries;
    // Calls trigger() by name through the meta-object system.
    QMetaObject::invokeMethod(CommandOf(*FForm, "CreateDicts"), "trigger");
    QCOMPARE(ZAV_Dictionaries, Before);
    QCOMPARE(FForm->TabSheet1->LBDicts->count(), 21);
    QCOMPARE(FDialogs->Messages().size(), 1);
    // The message names the fixed path that was looked up.
    QVERIFY(FDialogs->Messages().first().contains(FixedCatalogueDatabasePath()));
}

void TestDictionaries::savingOverItsSourceIsRefused_data()
{
    // source: the open catalogue, the database the set in use was built from, or the one
    // the page builds from; command: the dialog's "Speichern unter..." or the page's save
    // to its fixed file.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("variant");
    // named is the phrase the refusal must contain to say which source the target would overwrite.
    QTest::addColumn<QString>("named");
    const QString Open = u"der geöffnete Bohrungskatalog"_s;
    const QString Built = u"aus der der Wörterbuchsatz erstellt wurde"_s;
    QTest::newRow("dialog, the open catalogue itself") << u"catalogue"_s << u"dialog"_s << u"file"_s << Open;
    QTest::newRow("dialog, the open catalogue by a symbolic link") << u"catalogue"_s << u"dialog"_s << u"symlink"_s << Open;
    QTest::newRow("dialog, the open catalogue by a hard link") << u"catalogue"_s << u"dialog"_s << u"hardlink"_s << Open;
    QTest::newRow("dialog, the set's database itself") << u"built"_s << u"dialog"_s << u"file"_s << Built;
    QTest::newRow("dialog, the set's database by a symbolic link") << u"built"_s << u"dialog"_s << u"symlink"_s << Built;
    QTest::newRow("page, the open catalogue by a symbolic link") << u"catalogue"_s << u"page"_s << u"symlink"_s << Open;
    QTest::newRow("page, the set's database by a symbolic link") << u"built"_s << u"page"_s << u"symlink"_s << Built;
    QTest::newRow("page, its own database by a hard link")
        << u"fixed"_s << u"page"_s << u"hardlink"_s << u"aus der die Wörterbücher erstellt werden"_s;
}

void TestDictionaries::savingOverItsSourceIsRefused()
{
    QFETCH(QString, source);
    QFETCH(QString, command);
    QFETCH(QString, variant);
    QFETCH(QString, named);
    // The page writes a fixed relative path: here, inside the test's folder.
    if (command == u"page" && QFileInfo(FixedDictionaryFilePath()).isAbsolute())
        QSKIP("the page's dictionary file is set to an absolute path");
    const QString Previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(FDir->path()));
    // The guard restores the working directory even when a QVERIFY returns early.
    const auto Back = qScopeGuard([&] { QDir::setCurrent(Previous); });

    QString Source;
    if (source == u"catalogue") {
        Source = MakeCatalogue(FDir->path(), {u"INSERT INTO S3STAMM (LOCID,RECID,ANAME) VALUES (1,1,'B1')"_s});
        OpenCatalogue(*FForm, *FDialogs, Source);
    } else if (source == u"fixed") {
        // The fixed path is relative, so it is placed inside FDir.
        Source = FDir->filePath(FixedCatalogueDatabasePath());
        QVERIFY(QFile::copy(AccessData(u"catalogue.accdb"_s), Source));
    } else {
        // A copy of the catalogue fixture under its own name is used to build the set, so the set
        // in use comes from this file.
        Source = FDir->filePath(u"Wörterbücher.accdb"_s);
        QVERIFY(QFile::copy(AccessData(u"catalogue.accdb"_s), Source));
        InDialog([&](TFormZAVDict &D) {
            FDialogs->FilePaths = {Source};
            D.BtnFromDB->click();
        });
        QCOMPARE(ZAV_Dictionaries->GetDictionary(wbPetro)->Count(), 9);
    }
    QString Target = command == u"page" ? FDir->filePath(FixedDictionaryFilePath()) : FDir->filePath(u"Satz.WB3"_s);
    // "file" targets the source itself. "symlink" and "hardlink" reach it under another name. A
    // hard link shares the file with the source, so comparing names alone would not reveal it.
    if (variant == u"file")
        Target = Source;
    else if (variant == u"symlink")
        QVERIFY(QFile::link(Source, Target));
    else
        QCOMPARE(::link(QFile::encodeName(Source).constData(), QFile::encodeName(Target).constData()), 0);
    // The bytes are taken beforehand to prove the refused save wrote nothing into the source.
    const QByteArray Before = FileBytes(Source);
    // Earlier steps may already have shown messages, so only the one added by the save is checked.
    const qsizetype MessagesBefore = FDialogs->Messages().size();

    if (command == u"dialog") {
        InDialog([&](TFormZAVDict &D) {
            FDialogs->FilePaths = {Target};
            D.BtnSave->click();
        });
    } else {
        // The page's save writes to its fixed file, which is Target here.
        CommandOf(*FForm, "SaveDictToFile")->trigger();
    }
    QCOMPARE(FDialogs->Messages().size(), MessagesBefore + 1);
    const QString Message = FDialogs->Messages().last();
    // The message names Target as given, with native separators, not the file it resolves to.
    QVERIFY2(Message.startsWith(u"„%1“ wird nicht überschrieben"_s.arg(QDir::toNativeSeparators(Target))), qPrintable(Message));
    QVERIFY2(Message.contains(named), qPrintable(Message));
    QVERIFY(FileBytes(Source) == Before);
    // The link itself must remain a link and not be replaced by a file.
    if (variant == u"symlink")
        QVERIFY(QFileInfo(Target).isSymLink());
}

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"

void TestDictionaries::keyIsMappedBeforeTheSetIsReplaced()
{
    // These are the settings where the last key mapping is kept. Removing it makes the first run
    // below see the defaults.
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, u"Zavrex"_s, u"Zavrex"_s);
    Settings.remove(u"Dictionaries/LastKeyMapping"_s);
    const TZAVDictionaries *Before = ZAV_Dictionaries;

    // First time: the defaults, an unknown field left out until assigned. The user sends
    // the unknown field to S3ZUSAT and leaves "diverse" out.
    QStringList Shown;
    QString Kept;
    InDialogs(
        [&](TFormZAVDict &D) {
            FDialogs->FilePaths = {KeyFixture(u"key_exchange.sqlite"_s)};
            D.BtnFromDB->click();
        },
        [&](TFormZAVKeyMapping &M) {
            Shown = MappingRows(M);
            Kept = M.LblKept->text();
            // The index of S3ZUSAT is taken from row 0's combo box, which relies on every row
            // listing the same choices in the same order.
            M.TableChoice(MappingRow(M, u"FREMDFELD"_s))->setCurrentIndex(
                M.TableChoice(0)->findData(u"S3ZUSAT"_s));
            // Index 0 is "nicht übernehmen", the choice that leaves a field out.
            M.TableChoice(MappingRow(M, u"diverse"_s))->setCurrentIndex(0);
            return int(QDialog::Accepted);
        });
    // 23 fields are offered, with the unknown one last.
    QCOMPARE(Shown.size(), 23);
    QVERIFY2(Shown.contains(u"PETRO|226|Petrologie (S3PETRO)"_s), qPrintable(Shown.join(u'\n')));
    QVERIFY(Shown.contains(u"diverse|3|Petrologie (S3PETRO)"_s));
    QCOMPARE(Shown.last(), u"FREMDFELD|2|nicht übernehmen"_s);
    // Fields without rows feed nothing: those dictionaries stay as they are.
    QVERIFY2(Kept.contains(u"(S3BART)"_s) && !Kept.contains(u"(S3PETRO)"_s), qPrintable(Kept));

    QVERIFY(ZAV_Dictionaries != Before);
    QCOMPARE(ZAV_Dictionaries->GetDictionary(u"S3PETRO"_s)->Count(), 226);
    // S3ZUSAT holds the 2 FREMDFELD entries on top of 17 others.
    QCOMPARE(ZAV_Dictionaries->GetDictionary(u"S3ZUSAT"_s)->Count(), 17 + 2);
    // The report says where each field went.
    QCOMPARE(FDialogs->Messages().size(), 1);
    // The report is the text of the last dialog shown.
    const QString Report = FDialogs->Shown.last().Text;
    QVERIFY2(Report.contains(u"Datenfeld FREMDFELD: 2 Einträge → S3ZUSAT"_s), qPrintable(Report));
    QVERIFY2(Report.contains(u"Datenfeld diverse: 3 Einträge nicht übernommen (ausgelassen)"_s), qPrintable(Report));

    // Next time the choice comes back; cancelling the mapping keeps the set in use.
    const TZAVDictionaries *Chosen = ZAV_Dictionaries;
    FDialogs->Shown.clear();
    InDialogs(
        [&](TFormZAVDict &D) {
            // The same key as an Access file. The mapping chosen above must be restored from the
            // settings.
            FDialogs->FilePaths = {KeyFixture(u"key_exchange.accdb"_s)};
            D.BtnFromDB->click();
        },
        [&](TFormZAVKeyMapping &M) {
            Shown = MappingRows(M);
            // Rejecting the mapping cancels the build.
            return int(QDialog::Rejected);
        });
    QVERIFY2(Shown.contains(u"diverse|3|nicht übernehmen"_s), qPrintable(Shown.join(u'\n')));
    // DictionaryDisplayName gives the "name (code)" form shown in the choices.
    QCOMPARE(Shown.last(), u"FREMDFELD|2|"_s + DictionaryDisplayName(u"S3ZUSAT"_s));
    QCOMPARE(ZAV_Dictionaries, Chosen);
    QCOMPARE(FDialogs->Messages(), QStringList());
}

void TestDictionaries::keyFromAServerAddress()
{
    // Runs only against a server named by this variable.
    const QString Server = qEnvironmentVariable("ZAVREX_TEST_POSTGRESQL");
    if (Server.isEmpty())
        QSKIP("ZAVREX_TEST_POSTGRESQL not set");
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, u"Zavrex"_s, u"Zavrex"_s);
    Settings.remove(u"Dictionaries/LastKeyMapping"_s);
    {
        // A small key in a schema of its own, readable by the role that needs a password.
        TZavConnection Admin;
        Admin.SetConnectionString(ConnectionStringFor(Server));
        Admin.Open();
        // The statements can be run again: the role is created only if it is missing, and the
        // schema is dropped and rebuilt, so each run starts from the same three words.
        for (const QString &Statement :
             {u"DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = 'zavrex_pw') THEN "
              "CREATE ROLE zavrex_pw LOGIN; END IF; END $$"_s,
              u"ALTER ROLE zavrex_pw PASSWORD 'zavrex-pw'"_s, u"DROP SCHEMA IF EXISTS zavrex_ui_key CASCADE"_s,
              u"CREATE SCHEMA zavrex_ui_key"_s,
              u"CREATE TABLE zavrex_ui_key.\"SCHLUESSELTYPEN\" (\"Nebentypbez\" text, \"Datenfeld\" text, \"Langtext\" text)"_s,
              u"CREATE TABLE zavrex_ui_key.woerterbuch (typ text, kuerzel text, klartext text, attribute text)"_s,
              u"INSERT INTO zavrex_ui_key.\"SCHLUESSELTYPEN\" VALUES ('Petro_Allg', 'PETRO', 'Petrographie')"_s,
              u"INSERT INTO zavrex_ui_key.woerterbuch VALUES ('Petro_Allg', 'S', 'Sand', 'Quant_M'), "
              "('Petro_Allg', 'G', 'Kies', 'Quant_M'), ('Petro_Allg', 'T', 'Ton', NULL)"_s,
              u"GRANT USAGE ON SCHEMA zavrex_ui_key TO zavrex_pw"_s,
              u"GRANT SELECT ON ALL TABLES IN SCHEMA zavrex_ui_key TO zavrex_pw"_s})
            Admin.ExecRaw(Statement);
    }
    QUrl Url(Server);
    Url.setUserName(u"zavrex_pw"_s);
    // The schema is appended with '&', continuing the query part of the server address in the
    // variable.
    const QString Address = Url.toString() + u"&schema=zavrex_ui_key"_s;
    const TZAVDictionaries *Before = ZAV_Dictionaries;

    // A path is no address, a password does not belong in one; then the password is asked.
    QUrl WithPassword(Url);
    WithPassword.setPassword(u"zavrex-pw"_s);
    // The inputs come in this order: a file path, which is refused; an address carrying the
    // password, also refused; then the address without it. The first password is wrong, so the
    // password is asked twice.
    FDialogs->Inputs = {u"/tmp/schluessel.sqlite"_s, WithPassword.toString() + u"&schema=zavrex_ui_key"_s, Address};
    FDialogs->Passwords = {u"falsch"_s, u"zavrex-pw"_s};
    QStringList Shown;
    InDialogs([&](TFormZAVDict &D) { D.BtnFromServer->click(); },
              [&](TFormZAVKeyMapping &M) {
                  Shown = MappingRows(M);
                  return int(QDialog::Accepted);
              });
    QStringList Kinds;
    for (const auto &S : std::as_const(FDialogs->Shown))
        Kinds.append(S.Kind == u"message" ? S.Kind + u':' + S.Heading : S.Kind);
    // Entry 0 is the dictionaries dialog itself, so the prompts start at index 1, and the mapping
    // dialog comes after both passwords.
    QCOMPARE(Kinds.mid(1, 8), (QStringList{u"input"_s, u"message:Die Adresse kann nicht verwendet werden"_s, u"input"_s,
                                           u"message:Die Adresse kann nicht verwendet werden"_s, u"input"_s,
                                           u"password"_s, u"password"_s, u"dialog"_s}));
    // The password must never appear in any text or heading shown.
    for (const auto &S : std::as_const(FDialogs->Shown))
        QVERIFY2(!S.Text.contains(u"zavrex-pw"_s) && !S.Heading.contains(u"zavrex-pw"_s), qPrintable(S.Text));
    QCOMPARE(Shown, QStringList{u"PETRO|3|Petrologie (S3PETRO)"_s});
    QVERIFY(ZAV_Dictionaries != Before);
    QCOMPARE(ZAV_Dictionaries->GetDictionary(wbPetro)->Count(), 3);
    QCOMPARE(ZAV_Dictionaries->GetDictionary(wbPetro)->Find(u"T", true)->ClearText(), u"Ton"_s);
    // The address is offered again next time, without a password.
    FDialogs->Shown.clear();
    // The mapping answer 0 is Rejected, so this round changes nothing. It only shows the prompt.
    InDialogs([&](TFormZAVDict &D) { D.BtnFromServer->click(); }, [](TFormZAVKeyMapping &) { return 0; });
    // Entry 1 is the address prompt. It offers the accepted address again, without the password.
    QCOMPARE(FDialogs->Shown.at(1).Preset, Address);
}
