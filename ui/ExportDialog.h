#pragma once

#include "ZavCsvExport.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QRadioButton;

// Asks what "Bohrungen exportieren..." writes: which table, and of all boreholes or only
// the selected one; states the separator and decimal mark the file will use. Starts with
// the table chosen last (user settings).
class TExportDialog : public QDialog
{
    Q_OBJECT

public:
    // ASelectedName: the name of the selected borehole; ASelected false when there is none
    // (then only all boreholes can be exported).
    TExportDialog(QWidget *AParent, const TZavCsvFormat &AFormat, bool ASelected, const QString &ASelectedName);

    TZavExportKind Kind() const;
    bool OnlySelected() const;

    // Keeps the table chosen: the next dialog, also after a restart, offers it first.
    void NoteChoice() const;
    // The folder the save dialog starts in: that of the last export while it exists, else
    // ASuggested.
    static QString StartFolder(const QString &ASuggested);
    // Keeps the folder of APath for the next export.
    static void NoteFolder(const QString &APath);

    QComboBox *cmbExportKind = nullptr;
    QRadioButton *rbExportAll = nullptr;
    QRadioButton *rbExportSelected = nullptr;
    QLabel *lblExportFormat = nullptr;
};

// The file name a save dialog of the window suggests: APrefix and AName joined by a blank,
// ".ASuffix" after them, at most 100 characters in all. Control, format and line separator
// characters become blanks or go, what file systems refuse in a name becomes "_", and a
// name nothing is left of gives way to AFallback.
QString ZavSuggestedFileName(const QString &APrefix, const QString &AName, const QString &AFallback,
                             const QString &ASuffix);

// A file a command of the window reads, and what it is to the user ("die Datenbank, aus
// der ...").
struct TZavReadFile
{
    QString Path;
    QString What;
};

// Whether a command of the window may write APath: not over the open catalogue, nor over a
// file it reads (ASources), through whatever path or link, for the written file would take
// its place. False after a message naming the file; nothing is written then.
bool ZavMayWriteFile(QWidget *AParent, const QString &APath, const QList<TZavReadFile> &ASources = {});
