/*
 * Builds the dialog that lists the dictionaries of the set in use, and the browser for one
 * dictionary's entries, and carries out the ways to replace, save or keep that set. Each command
 * button runs its handler through the main form's RunCommand and then refills the list, so the
 * counts follow ZAV_Dictionaries after every command. Replacing from a source first tries to read
 * it as an exchange key, asking for a password while the server refuses the login; a source that
 * is not a key is built as a catalogue database. The new set goes to the main form, and its source
 * database is noted only if it became the set in use. Each save passes that noted database to
 * ZavMayWriteFile.
 */
#include "FormZAVDict.h"

#include "ExportDialog.h"
#include "KeyMappingDialog.h"
#include "MainForm.h"
#include "ZAVDictNames.h"
#include "ZAVDictionaries.h"
#include "ZavConnection.h"
#include "ZavDatabaseError.h"
#include "ZavDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Which set was built from which database; another set in use makes it stale.
struct TSetDatabase
{
    // Identifies the set by address only: it is compared with ZAV_Dictionaries and never
    // dereferenced here.
    const TZAVDictionaries *Set = nullptr;
    QString Database;
};
// One note for the whole program; each NoteDictionarySetDatabase call overwrites it.
TSetDatabase SetDatabase;

// The one source handed to ZavMayWriteFile before the set is written: the noted database with a
// label for messages. Its path is empty when the set in use was not built from a database.
QList<TZavReadFile> SetSources()
{
    return {{DictionarySetDatabase(), QStringLiteral("die Datenbank, aus der der Wörterbuchsatz erstellt wurde")}};
}

// How a grade digit after the abbreviation is read; empty where the entry takes none.
QString QuantityTypeName(TQuantityType AType)
{
    // qtNone, and any value not listed, falls through to the empty string, which leaves the grade
    // column blank.
    switch (AType) {
    case qtAnzahl:
        return QStringLiteral("Anzahl");
    case qtMenge:
        return QStringLiteral("Menge");
    case qtStaerke:
        return QStringLiteral("Stärke");
    case qtQuality:
        return QStringLiteral("Qualität");
    case qtNone:
        break;
    }
    return QString();
}

// Only exactly 1 takes the singular, so 0 gives "0 Einträge".
QString EntryCount(int ACount)
{
    return ACount == 1 ? QStringLiteral("1 Eintrag") : QStringLiteral("%1 Einträge").arg(ACount);
}

} // namespace

// Called only after the main form has taken ASet as the set in use, so the note names the set it
// describes.
void NoteDictionarySetDatabase(const TZAVDictionaries *ASet, const QString &ADatabase)
{
    SetDatabase = {ASet, ADatabase};
}

QString DictionarySetDatabase()
{
    // The null check matters: with no set in use and a note holding nullptr, the two pointers
    // would compare equal. Example: a set A built from x.accdb gives "x.accdb" while A is in use,
    // and empty once a file set B replaces it.
    return ZAV_Dictionaries && ZAV_Dictionaries == SetDatabase.Set ? SetDatabase.Database : QString();
}

QString DefaultDictionarySetPath()
{
    // The file is Standard.WB3 in the application's writable data folder; OnMakeDefaultClick
    // creates the folder if needed.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Standard.WB3"));
}

// The buttons sit right-aligned behind a stretch. OK is the default button, so Enter accepts the
// parent dialog.
TFrameOKCancel::TFrameOKCancel(QDialog *AParent)
    : QWidget(AParent)
{
    setObjectName(QStringLiteral("TFrameOKCancel1"));
    auto *Layout = new QHBoxLayout(this);
    Layout->addStretch();
    BtnOK = new QPushButton(QStringLiteral("OK"), this);
    BtnOK->setObjectName(QStringLiteral("BtnOK"));
    BtnOK->setDefault(true);
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    Layout->addWidget(BtnOK);
    Layout->addWidget(BtnCancel);
    // The buttons call the parent's accept and reject directly, so the frame only works with a
    // QDialog as its parent.
    connect(BtnOK, &QPushButton::clicked, AParent, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, AParent, &QDialog::reject);
}

// The entries are copied into tree items once, here. The dialog keeps no reference to ADict, and
// filtering works on the item texts alone.
TFormZAVDictEntries::TFormZAVDictEntries(const TZAVDict &ADict, QWidget *AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("FormZAVDictEntries"));
    setWindowTitle(QStringLiteral("Wörterbuch %1").arg(DictionaryDisplayName(ADict.Tablename())));
    auto *Outer = new QVBoxLayout(this);
    auto *FilterRow = new QHBoxLayout;
    auto *FilterCaption = new QLabel(QStringLiteral("&Filter"), this);
    edtFilter = new QLineEdit(this);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Kürzel oder Klartext"));
    edtFilter->setClearButtonEnabled(true);
    FilterCaption->setBuddy(edtFilter);
    LblCount = new QLabel(this);
    LblCount->setObjectName(QStringLiteral("LblCount"));
    FilterRow->addWidget(FilterCaption);
    FilterRow->addWidget(edtFilter, 1);
    FilterRow->addWidget(LblCount);
    Outer->addLayout(FilterRow);

    lvEntries = new QTreeWidget(this);
    lvEntries->setObjectName(QStringLiteral("lvEntries"));
    lvEntries->setHeaderLabels({QStringLiteral("Kürzel"), QStringLiteral("Klartext"), QStringLiteral("Abstufung")});
    lvEntries->setRootIsDecorated(false);
    lvEntries->setUniformRowHeights(true);
    lvEntries->setMinimumSize(620, 400);
    // The items are collected first and then added in one call, instead of being inserted row by
    // row.
    QList<QTreeWidgetItem *> Items;
    Items.reserve(ADict.Count());
    for (int I = 0; I < ADict.Count(); ++I) {
        const TZAVAtom *Atom = ADict.Atom(I);
        Items.append(new QTreeWidgetItem({Atom->Abbr(), Atom->ClearText(), QuantityTypeName(Atom->QuantityType())}));
    }
    lvEntries->addTopLevelItems(Items);
    // Column 0 fits the longest abbreviation, the clear text takes the spare width, and the grade
    // column fits its contents. The last section's stretch is turned off so it does not compete
    // with column 1.
    lvEntries->resizeColumnToContents(0);
    lvEntries->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    lvEntries->header()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    lvEntries->header()->setStretchLastSection(false);
    Outer->addWidget(lvEntries, 1);

    auto *Bottom = new QHBoxLayout;
    Bottom->addStretch();
    BtnClose = new QPushButton(QStringLiteral("Schließen"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    // With auto default off, Enter in the filter field does not trigger Close.
    BtnClose->setAutoDefault(false);
    Bottom->addWidget(BtnClose);
    Outer->addLayout(Bottom);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    // The filter is applied again on every keystroke; the sender argument is not used by the
    // handler.
    connect(edtFilter, &QLineEdit::textChanged, this, [this] { edtFilterChange(edtFilter); });
    // Run once before any typing, so the count label is filled and every item is shown.
    edtFilterChange(nullptr);
}

void TFormZAVDictEntries::edtFilterChange(QObject *)
{
    // Trimmed, so a filter of only blanks counts as no filter. Example: "sand" matches "Sand" in
    // either column regardless of case; 3 matches among 120 entries read "3 von 120 Einträgen".
    const QString Filter = edtFilter->text().trimmed();
    const int Total = lvEntries->topLevelItemCount();
    int Shown = 0;
    for (int I = 0; I < Total; ++I) {
        QTreeWidgetItem *Item = lvEntries->topLevelItem(I);
        const bool Match = Filter.isEmpty() || Item->text(0).contains(Filter, Qt::CaseInsensitive)
                           || Item->text(1).contains(Filter, Qt::CaseInsensitive);
        Item->setHidden(!Match);
        Shown += Match ? 1 : 0;
    }
    // Three label forms: the plain total when nothing is filtered, the singular "von 1 Eintrag"
    // when the dictionary has one entry, and otherwise "x von y Einträgen".
    if (Filter.isEmpty())
        LblCount->setText(EntryCount(Total));
    else if (Total == 1)
        LblCount->setText(QStringLiteral("%1 von 1 Eintrag").arg(Shown));
    else
        LblCount->setText(QStringLiteral("%1 von %2 Einträgen").arg(Shown).arg(Total));
}

// The main form is both the parent and FForm, so the reference outlives the dialog.
TFormZAVDict::TFormZAVDict(TZAV3MainForm &AForm)
    : QDialog(&AForm)
    , FForm(AForm)
{
    setObjectName(QStringLiteral("FormZAVDict"));
    setWindowTitle(QStringLiteral("ZAV3 Wörterbücher"));
    auto *Outer = new QVBoxLayout(this);
    auto *Body = new QHBoxLayout;
    LBoxItems = new QListWidget(this);
    LBoxItems->setObjectName(QStringLiteral("LBoxItems"));
    LBoxItems->setMinimumSize(385, 337);
    // Double-click opens the entries, as the button does.
    connect(LBoxItems, &QListWidget::itemActivated, this,
            [this] { FForm.Guarded([this] { OnShowEntriesClick(LBoxItems); }); });
    Body->addWidget(LBoxItems, 1);
    auto *Buttons = new QVBoxLayout;
    // Each command button gets a width of at least 161 pixels, or its caption's size hint if
    // wider, so the column lines up. A click runs the handler inside FForm.RunCommand, named by
    // the button's caption, and calls FillItems once RunCommand returns.
    auto AddButton = [&](const QString &AName, const QString &ACaption, void (TFormZAVDict::*AClick)(QObject *)) {
        auto *Button = new QPushButton(ACaption, this);
        Button->setObjectName(AName);
        Button->setMinimumWidth(qMax(161, Button->sizeHint().width()));
        Button->setAutoDefault(false);
        connect(Button, &QPushButton::clicked, this, [this, AClick, Button] {
            FForm.RunCommand(Button->text(), [&] { (this->*AClick)(Button); });
            FillItems();
        });
        Buttons->addWidget(Button);
        return Button;
    };
    BtnSave = AddButton(QStringLiteral("BtnSave"), QStringLiteral("Speichern unter..."), &TFormZAVDict::OnSaveClick);
    BtnFromDB = AddButton(QStringLiteral("BtnFromDB"), QStringLiteral("Aus Datenbank erstellen..."),
                          &TFormZAVDict::OnCreateFromDBClick);
    BtnFromServer = AddButton(QStringLiteral("BtnFromServer"), QStringLiteral("Vom Server erstellen..."),
                              &TFormZAVDict::OnCreateFromServerClick);
    BtnLoadFile = AddButton(QStringLiteral("BtnLoadFile"), QStringLiteral("Wörterbuchdatei laden..."),
                            &TFormZAVDict::OnLoadFileClick);
    BtnShowEntries = AddButton(QStringLiteral("BtnShowEntries"), QStringLiteral("Einträge anzeigen..."),
                               &TFormZAVDict::OnShowEntriesClick);
    Buttons->addSpacing(12);
    BtnMakeDefault = AddButton(QStringLiteral("BtnMakeDefault"), QStringLiteral("Als Standard verwenden"),
                               &TFormZAVDict::OnMakeDefaultClick);
    BtnBuiltIn = AddButton(QStringLiteral("BtnBuiltIn"), QStringLiteral("Eingebauten Satz verwenden"),
                           &TFormZAVDict::OnBuiltInClick);
    Buttons->addStretch();
    Body->addLayout(Buttons);
    Outer->addLayout(Body);
    TFrameOKCancel1 = new TFrameOKCancel(this);
    // Only OK is shown, and it only closes the dialog: every button acts at once, so there is
    // nothing to cancel.
    TFrameOKCancel1->BtnCancel->hide();
    Outer->addWidget(TFrameOKCancel1);
    // Show entries is usable only while a row is selected.
    connect(LBoxItems, &QListWidget::currentRowChanged, this,
            [this](int ARow) { BtnShowEntries->setEnabled(ARow >= 0); });
    FillItems();
}

void TFormZAVDict::FillItems()
{
    // The selection is kept by row index, not by dictionary. Example: row 5 selected, then a set
    // with 3 dictionaries is loaded: no row is selected afterwards.
    const int Row = LBoxItems->currentRow();
    LBoxItems->clear();
    if (ZAV_Dictionaries) {
        for (int I = 0; I < ZAV_Dictionaries->Count(); ++I) {
            const TZAVDict *Dict = ZAV_Dictionaries->Dictionary(I);
            LBoxItems->addItem(
                QStringLiteral("%1: %2").arg(DictionaryDisplayName(Dict->Tablename()), EntryCount(Dict->Count())));
        }
    }
    LBoxItems->setCurrentRow(Row < LBoxItems->count() ? Row : -1);
    // The button state is set again here so it matches the selection after the refill.
    BtnShowEntries->setEnabled(LBoxItems->currentRow() >= 0);
}

void TFormZAVDict::OnShowEntriesClick(QObject *)
{
    const int Row = LBoxItems->currentRow();
    // Guards against the list and the set disagreeing, such as a row index past the end of the
    // set.
    if (!ZAV_Dictionaries || Row < 0 || Row >= ZAV_Dictionaries->Count())
        return;
    // A modal dialog on the stack, destroyed when ExecDialog returns.
    TFormZAVDictEntries Entries(*ZAV_Dictionaries->Dictionary(Row), this);
    ZavDialogs().ExecDialog(&Entries);
}

void TFormZAVDict::OnSaveClick(QObject *)
{
    // Nothing to save without a set in use.
    if (!ZAV_Dictionaries)
        return;
    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("Wörterbuch speichern");
    Request.Filters = {QStringLiteral("Wörterbuch (*.WB3)")};
    Request.DefaultSuffix = QStringLiteral("WB3");
    const QString Path = ZavDialogs().GetSaveFileName(this, Request);
    // An empty path means the user cancelled. The set is written only when ZavMayWriteFile agrees
    // to the path, given the set's source database.
    if (!Path.isEmpty() && ZavMayWriteFile(this, Path, SetSources()))
        ZAV_Dictionaries->SaveToFile(Path);
}

void TFormZAVDict::OnCreateFromDBClick(QObject *)
{
    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("Wörterbuch-Datenbank öffnen");
    Request.Filters = {QStringLiteral("Wörterbuch-Datenbank (*.accdb *.mdb *.sqlite *.db)"),
                       QStringLiteral("Alle Dateien (*)")};
    const QString Path = ZavDialogs().GetOpenFileName(this, Request);
    if (!Path.isEmpty())
        CreateFromSource(Path);
}

// The address is remembered only once it has passed the checks; on first use a pattern is offered
// for editing.
void TFormZAVDict::OnCreateFromServerClick(QObject *)
{
    // The address asked last, never with a password.
    QSettings Settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zavrex"), QStringLiteral("Zavrex"));
    const QString Key = QStringLiteral("Dictionaries/LastServer");
    QString Address = Settings.value(Key).toString();
    if (Address.isEmpty())
        Address = QStringLiteral("postgresql://benutzer@server/datenbank?schema=");
    // Asks again until the address can be used or the user cancels. Address keeps the rejected
    // text, so the next prompt starts from it for correction.
    for (;;) {
        if (!ZavDialogs().InputQuery(this, QStringLiteral("Wörterbücher vom Server erstellen"),
                                     QStringLiteral("Adresse der Datenbank mit dem Schlüssel oder den Wörterbuchtabellen, "
                                                    "das Schema als ?schema=NAME:"),
                                     Address))
            return;
        Address = Address.trimmed();
        QString Problem;
        if (!TZavServerAddress::IsServerAddress(Address)) {
            Problem = QStringLiteral("„%1“ ist keine Serveradresse. Sie beginnt mit postgresql://.").arg(Address);
        } else {
            try {
                // Parse may throw EDatabaseError for a malformed address; its message becomes the
                // problem shown.
                if (!TZavServerAddress::Parse(Address).Password.isEmpty())
                    Problem = QStringLiteral("Die Adresse enthält ein Passwort. Es wird beim Verbinden abgefragt und "
                                             "gehört nicht in die Adresse.");
            } catch (const EDatabaseError &E) {
                Problem = E.Message();
            }
        }
        if (Problem.isEmpty())
            break;
        ZavDialogs().MessageDlg(this, TZavDialogs::mkError, QStringLiteral("Die Adresse kann nicht verwendet werden"),
                                Problem, TZavDialogs::mbOK);
    }
    // Stored before the build is tried, so an address whose build then fails is still offered next
    // time.
    Settings.setValue(Key, Address);
    CreateFromSource(Address);
}

void TFormZAVDict::CreateFromSource(const QString &ASource)
{
    // The form used in every message: server addresses through TZavServerAddress::Shown, file
    // paths with native separators.
    const QString Shown = TZavServerAddress::IsServerAddress(ASource) ? TZavServerAddress::Shown(ASource)
                                                                      : QDir::toNativeSeparators(ASource);
    auto Refused = [&](const QString &AText) {
        ZavDialogs().MessageDlg(this, TZavDialogs::mkError,
                                QStringLiteral("Aus „%1“ können keine Wörterbücher erstellt werden").arg(Shown), AText,
                                TZavDialogs::mbOK);
    };
    // The reader says what the source is instead: missing, empty, text, damaged, ...
    std::unique_ptr<TZAVKeyExchange> Key;
    QString Password;
    // The first attempt uses an empty password. Only a refused login leads to a password prompt;
    // any other failure ends with the Refused message. The reason text tells an empty password
    // (the server asks for one) from a rejected one.
    for (;;) {
        try {
            // A null result means the source is not a key, and it is then built as a catalogue
            // database.
            Key = TZAVKeyExchange::TryRead(ASource, Password);
            break;
        } catch (const ECatalogueNotOpened &E) {
            if (!E.IsLoginRefused()) {
                Refused(E.Message());
                return;
            }
            const QString Reason = Password.isEmpty() ? QStringLiteral("Der Server verlangt ein Passwort.")
                                                      : QStringLiteral("Das Passwort wurde abgelehnt.");
            // Cleared so the prompt starts empty instead of showing the refused password.
            Password.clear();
            if (!ZavDialogs().PasswordQuery(this, QStringLiteral("Anmeldung am Server"),
                                            QStringLiteral("%1\n\n%2\n\nPasswort:").arg(Reason, Shown), Password))
                return;
        }
    }

    // All 21 dictionaries, built aside; the set in use stays until the new one is complete.
    std::unique_ptr<TZAVDictionaries> Set;
    QString Report;
    QStringList TakenOver;
    if (Key) {
        // Cancelling the mapping leaves the set in use unchanged, and the choices are remembered
        // only after OK.
        TFormZAVKeyMapping Mapping(*Key, Shown, this);
        if (ZavDialogs().ExecDialog(&Mapping) != QDialog::Accepted)
            return;
        Mapping.Remember();
        TZAVKeyReport Built;
        // Build is given the mapping and the set in use, and fills Built with the report shown
        // after replacement.
        Set = Key->Build(Mapping.Mapping(), ZAV_Dictionaries, &Built);
        Report = Built.Text();
    } else {
        try {
            // TakenOver receives the names that the message below reports as missing from the
            // database and taken over from the current set.
            Set = BuildSetFromDB(ASource, ZAV_Dictionaries, &TakenOver);
        } catch (const ECatalogueNotOpened &E) {
            Refused(E.Message());
            return;
        }
    }
    // The raw pointer is taken before the move so the result of the replacement can be checked
    // against ZAV_Dictionaries.
    const TZAVDictionaries *Built = Set.get();
    FForm.ReplaceDictionaries(std::move(Set), QStringLiteral("aus der Datenbank %1").arg(Shown));
    // If the main form did not make the new set the one in use, nothing is noted and no report is
    // shown.
    if (ZAV_Dictionaries != Built)
        return;
    NoteDictionarySetDatabase(Built, ASource);
    // Report is filled only on the key path and TakenOver only on the database path, so at most
    // one of the two messages applies.
    if (!Report.isEmpty())
        ZavDialogs().MessageDlg(this, TZavDialogs::mkInformation,
                                QStringLiteral("Wörterbücher aus dem Schlüssel in „%1“ erstellt").arg(Shown), Report,
                                TZavDialogs::mbOK);
    else if (!TakenOver.isEmpty())
        ZavDialogs().MessageDlg(this, TZavDialogs::mkInformation,
                                QStringLiteral("Aus dem bisherigen Satz übernommen: %1").arg(TakenOver.join(u", ")),
                                QStringLiteral("Die Datenbank enthält diese Tabellen nicht."), TZavDialogs::mbOK);
}

// Notes no database, so once the loaded set is in use, DictionarySetDatabase yields empty.
void TFormZAVDict::OnLoadFileClick(QObject *)
{
    TZavDialogs::TFileRequest Request;
    Request.Caption = QStringLiteral("Wörterbuchdatei laden");
    Request.Filters = {QStringLiteral("Wörterbuch (*.WB3)"), QStringLiteral("Alle Dateien (*)")};
    const QString Path = ZavDialogs().GetOpenFileName(this, Request);
    if (!Path.isEmpty())
        FForm.ReplaceDictionaries(LoadDictionariesFromFile(Path),
                                  QStringLiteral("Wörterbuchdatei %1").arg(QDir::toNativeSeparators(Path)));
}

// Writes the set in use to the default path, after the same ZavMayWriteFile check as saving.
void TFormZAVDict::OnMakeDefaultClick(QObject *)
{
    if (!ZAV_Dictionaries)
        return;
    const QString Path = DefaultDictionarySetPath();
    if (!ZavMayWriteFile(this, Path, SetSources()))
        return;
    // The data folder may not exist yet on first use; mkpath creates any missing parent folders.
    QDir().mkpath(QFileInfo(Path).absolutePath());
    ZAV_Dictionaries->SaveToFile(Path);
}

void TFormZAVDict::OnBuiltInClick(QObject *)
{
    // A null result from the resource loader becomes an error for RunCommand to report.
    std::unique_ptr<TZAVDictionaries> BuiltIn = LoadDictionariesFromResource();
    if (!BuiltIn)
        throw EZavError(QStringLiteral("Die eingebauten Wörterbücher können nicht geladen werden."));
    FForm.ReplaceDictionaries(std::move(BuiltIn), QStringLiteral("eingebauter Satz"));
    // The default file is removed only after the built-in set has been handed over. If the removal
    // fails, the built-in set is already in use when the error is raised.
    const QString Path = DefaultDictionarySetPath();
    if (QFile::exists(Path) && !QFile::remove(Path))
        throw EZavError(QStringLiteral("Der Standard-Wörterbuchsatz <%1> kann nicht entfernt werden.").arg(Path));
}
