#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>

// The user's settings of the program, one file for all of them.
QSettings ZavUserSettings();

// The catalogues opened last, the latest first: file paths and server addresses as the
// title shows them, never with a password.
QStringList RecentCatalogues();
// Puts ALocation first among the recent catalogues, keeping RecentCount() of them.
void NoteRecentCatalogue(const QString &ALocation);
// How many recent catalogues "Zuletzt geöffnet" lists (8 unless the user chose).
int RecentCount();
void SetRecentCount(int ACount);
// Whether the last catalogue opens again at start.
bool ReopenLastCatalogue();
void SetReopenLastCatalogue(bool AValue);

// What "Bohrungen exportieren..." was given last: the table chosen, by its command-line
// name, and the folder of the file chosen; empty before the first export.
QString LastExportTable();
void SetLastExportTable(const QString &AName);
QString LastExportFolder();
void SetLastExportFolder(const QString &AFolder);
