#pragma once

#include <QDialog>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class TZAV3MainForm;
class TZAVDict;
class TZAVDictionaries;

// A strip of dialog buttons along the bottom of its parent: OK closes with Accepted, the
// cancel button with Rejected.
class TFrameOKCancel : public QWidget
{
    Q_OBJECT

public:
    explicit TFrameOKCancel(QDialog *AParent);

    QPushButton *BtnOK = nullptr;
    QPushButton *BtnCancel = nullptr;
};

// The entries of one dictionary to read: abbreviation, clear text and how a grade digit
// after the abbreviation is read, narrowed by a filter on abbreviation or clear text.
class TFormZAVDictEntries : public QDialog
{
    Q_OBJECT

public:
    TFormZAVDictEntries(const TZAVDict &ADict, QWidget *AParent);

    // Shows the entries whose abbreviation or clear text contains the filter text,
    // without regard to case; all of them for an empty filter.
    void edtFilterChange(QObject *Sender);

    QLineEdit *edtFilter = nullptr;
    QTreeWidget *lvEntries = nullptr;
    QLabel *LblCount = nullptr;
    QPushButton *BtnClose = nullptr;
};

// The dictionary set dialog "ZAV3 Wörterbücher": the dictionaries of the set in use with
// their entry counts, the entries of the one selected to browse, and the ways to replace the set (from a catalogue database, from a
// dictionary file, the built-in set), to save it and to keep it for later starts.
class TFormZAVDict : public QDialog
{
    Q_OBJECT

public:
    explicit TFormZAVDict(TZAV3MainForm &AForm);

    // One line per dictionary of the set in use: "Petrologie (S3PETRO): 12 Einträge"; the
    // selected row stays selected.
    void FillItems();

    void OnSaveClick(QObject *Sender);
    void OnCreateFromDBClick(QObject *Sender);
    // Asks for a server address (postgresql://..., the key's schema as ?schema=NAME).
    void OnCreateFromServerClick(QObject *Sender);
    void OnLoadFileClick(QObject *Sender);
    void OnMakeDefaultClick(QObject *Sender);
    void OnBuiltInClick(QObject *Sender);
    // Shows the entries of the selected dictionary in a TFormZAVDictEntries.
    void OnShowEntriesClick(QObject *Sender);

    QListWidget *LBoxItems = nullptr;
    QPushButton *BtnSave = nullptr;
    QPushButton *BtnFromDB = nullptr;
    QPushButton *BtnFromServer = nullptr;
    QPushButton *BtnLoadFile = nullptr;
    QPushButton *BtnMakeDefault = nullptr;
    QPushButton *BtnBuiltIn = nullptr;
    QPushButton *BtnShowEntries = nullptr;
    TFrameOKCancel *TFrameOKCancel1 = nullptr;

private:
    // Replaces the set from a file or server address: a key in the exchange form after the
    // user has seen and perhaps changed where its data fields go, a catalogue database as
    // it is. Any failure keeps the set in use.
    void CreateFromSource(const QString &ASource);

    TZAV3MainForm &FForm;
};

// Where the set kept for later starts lives: in the user's data folder.
QString DefaultDictionarySetPath();

// Notes that ASet was built from the catalogue database ADatabase, which saving the set
// then must not replace.
void NoteDictionarySetDatabase(const TZAVDictionaries *ASet, const QString &ADatabase);
// The database the set in use was built from; empty when the set came from elsewhere.
QString DictionarySetDatabase();
