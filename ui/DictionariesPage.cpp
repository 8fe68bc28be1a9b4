/*
 * Builds the dictionaries tab: a command strip for building the dictionary set from the catalogue
 * database and for saving it to a file, a list of the set's dictionaries, and a list of the
 * entries of the selected dictionary. ShowSet fills the dictionary list and stores each
 * dictionary's pointer in its item. Selecting an item makes LBDictsClick read that pointer back
 * and list the clear texts of the dictionary's entries. The items hold raw pointers into the set
 * last passed to ShowSet.
 */
#include "DictionariesPage.h"

#include "ExportDialog.h"
#include "FormZAVDict.h"
#include "MainForm.h"
#include "ZAVDictNames.h"
#include "ZAVDictionaries.h"

#include <QAction>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>

QString FixedCatalogueDatabasePath()
{
    // The path is fixed when the program is built; QStringLiteral needs the macro to expand to a
    // string literal.
    return QStringLiteral(ZAVREX_CATALOGUE_DATABASE);
}

QString FixedDictionaryFilePath()
{
    // Like the catalogue path, the macro must expand to a string literal.
    return QStringLiteral(ZAVREX_DICTIONARY_FILE);
}

TDictionariesPage::TDictionariesPage(TZAV3MainForm &AForm)
    : TZavPage(AForm, QStringLiteral("TabSheet1"))
{
    // Row 0 holds the command strip across both columns, row 1 the captions and row 2 the lists;
    // the entry list gets twice the stretch of the dictionary list.
    auto *Layout = new QGridLayout(this);
    QWidget *Strip = NewCommandStrip(this, {AForm.CreateDicts, AForm.SaveDictToFile});
    Layout->addWidget(Strip, 0, 0, 1, 2);
    auto *DictsCaption = new QLabel(QStringLiteral("Wörterbuch"), this);
    auto *EntriesCaption = new QLabel(QStringLiteral("Einträge"), this);
    LBDicts = new QListWidget(this);
    LBDicts->setObjectName(QStringLiteral("LBDicts"));
    DictsCaption->setBuddy(LBDicts);
    LBDictEntries = new QListWidget(this);
    LBDictEntries->setObjectName(QStringLiteral("LBDictEntries"));
    // Uniform sizes let the list skip measuring each entry, which matters for dictionaries with
    // many entries.
    LBDictEntries->setUniformItemSizes(true);
    EntriesCaption->setBuddy(LBDictEntries);
    Layout->addWidget(DictsCaption, 1, 0);
    Layout->addWidget(EntriesCaption, 1, 1);
    Layout->addWidget(LBDicts, 2, 0);
    Layout->addWidget(LBDictEntries, 2, 1);
    Layout->setColumnStretch(0, 1);
    Layout->setColumnStretch(1, 2);
    connect(LBDicts, &QListWidget::itemSelectionChanged, this,
            [this] { Form().Guarded([this] { LBDictsClick(LBDicts); }); });
}

void TDictionariesPage::ShowSet(const TZAVDictionaries *ASet)
{
    // The entries are cleared first because they belong to a dictionary of the set being left.
    LBDictEntries->clear();
    LBDicts->clear();
    if (!ASet)
        return;
    for (int I = 0; I < ASet->Count(); ++I) {
        TZAVDict *Dict = ASet->Dictionary(I);
        auto *Item = new QListWidgetItem(DictionaryDisplayName(Dict->Tablename()), LBDicts);
        // The dictionary travels as a void pointer in the item's user data, and LBDictsClick casts
        // it back, so an item is only usable while the set it came from lives.
        Item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void *>(Dict)));
    }
}

void TDictionariesPage::LBDictsClick(QObject *)
{
    // The entries are cleared even when nothing is selected, so the entry list never shows a
    // dictionary that is no longer selected.
    LBDictEntries->clear();
    const QList<QListWidgetItem *> Selected = LBDicts->selectedItems();
    if (Selected.isEmpty())
        return;
    // Only the first selected item counts.
    const auto *Dict = static_cast<const TZAVDict *>(Selected.constFirst()->data(Qt::UserRole).value<void *>());
    if (!Dict)
        return;
    QStringList Texts;
    Texts.reserve(Dict->Count());
    // Every element of a dictionary is read as a TZAVAtom.
    for (const TObject *Obj : *Dict)
        Texts.append(static_cast<const TZAVAtom *>(Obj)->ClearText());
    // Updates are turned off around a single addItems call, so the list repaints once and not once
    // for each entry.
    LBDictEntries->setUpdatesEnabled(false);
    LBDictEntries->addItems(Texts);
    LBDictEntries->setUpdatesEnabled(true);
}

void TDictionariesPage::CreateDictsExecute(QObject *)
{
    // Built aside: the set in use goes only when the new one is complete.
    std::unique_ptr<TZAVDictionaries> Set = BuildSetFromDB(FixedCatalogueDatabasePath(), ZAV_Dictionaries);
    // The raw pointer is taken before the move; comparing it with ZAV_Dictionaries afterwards
    // tells whether the new set was taken in, and only then is the database noted as the set's
    // source.
    const TZAVDictionaries *Built = Set.get();
    Form().ReplaceDictionaries(std::move(Set), QStringLiteral("aus der Datenbank %1").arg(FixedCatalogueDatabasePath()));
    if (ZAV_Dictionaries == Built)
        NoteDictionarySetDatabase(Built, FixedCatalogueDatabasePath());
}

void TDictionariesPage::SaveDictToFileExecute(QObject *)
{
    // Without a set, or with an empty one, nothing is saved.
    if (!ZAV_Dictionaries || ZAV_Dictionaries->Count() == 0)
        return;
    // Both paths are settings: set alike, or linked, saving would destroy the database.
    const QList<TZavReadFile> Sources = {
        {FixedCatalogueDatabasePath(), QStringLiteral("die Datenbank, aus der die Wörterbücher erstellt werden")},
        {DictionarySetDatabase(), QStringLiteral("die Datenbank, aus der der Wörterbuchsatz erstellt wurde")}};
    // The check also covers the open catalogue's file, and it skips a source whose path is empty,
    // for example when the set has no noted database.
    if (ZavMayWriteFile(this, FixedDictionaryFilePath(), Sources))
        ZAV_Dictionaries->SaveToFile(FixedDictionaryFilePath());
}
