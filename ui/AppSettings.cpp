/*
 * Keeps the program's user preferences in one INI file in the user scope: the list of recent
 * catalogues and how long it may grow, whether the last catalogue reopens at start, and the table
 * and folder of the last export. No state is held in this code. Each function opens its own
 * QSettings through ZavUserSettings, so every read and write goes to the same file. The recent
 * list is stored whole and cut to RecentCount() both when it is read and when it is written.
 */
#include "AppSettings.h"

#include "ZavConnection.h"
#include "ZavDatabaseError.h"

#include <QFileInfo>

namespace {

const QString RecentKey = QStringLiteral("Recent/Catalogues");
const QString RecentCountKey = QStringLiteral("Recent/Count");
const QString ReopenKey = QStringLiteral("Start/ReopenLast");
const QString ExportTableKey = QStringLiteral("Export/Table");
const QString ExportFolderKey = QStringLiteral("Export/Folder");
constexpr int DefaultRecentCount = 8;
constexpr int MaxRecentCount = 30;

// How a location is kept: a file by its absolute path, a server without its password.
QString KeptForm(const QString &ALocation)
{
    // A file is kept by its absolute path, so the same catalogue reached by a relative and by an
    // absolute path becomes one entry in the recent list.
    if (!TZavServerAddress::IsServerAddress(ALocation))
        return QFileInfo(ALocation).absoluteFilePath();
    try {
        return TZavServerAddress::Parse(ALocation).Display();
    } catch (const EDatabaseError &) {
        return QString(); // not kept: it did not open either
    }
}

} // namespace

QSettings ZavUserSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Zavrex"), QStringLiteral("Zavrex"));
}

QStringList RecentCatalogues()
{
    QStringList Result = ZavUserSettings().value(RecentKey).toStringList();
    // Empty entries are dropped before the cut, so none of them takes one of the RecentCount()
    // places.
    Result.removeAll(QString());
    return Result.mid(0, RecentCount());
}

void NoteRecentCatalogue(const QString &ALocation)
{
    const QString Kept = KeptForm(ALocation);
    if (Kept.isEmpty())
        return;
    QStringList List = ZavUserSettings().value(RecentKey).toStringList();
    // A location already listed is removed first, so it moves to the front instead of appearing
    // twice.
    List.removeAll(Kept);
    List.prepend(Kept);
    ZavUserSettings().setValue(RecentKey, List.mid(0, RecentCount()));
}

int RecentCount()
{
    bool Ok = false;
    const int Count = ZavUserSettings().value(RecentCountKey, DefaultRecentCount).toInt(&Ok);
    // A stored count that is no number falls back to 8, and one out of range is clamped: 0 reads
    // as 1, 50 as 30.
    return Ok ? qBound(1, Count, MaxRecentCount) : DefaultRecentCount;
}

void SetRecentCount(int ACount)
{
    QSettings Settings = ZavUserSettings();
    Settings.setValue(RecentCountKey, qBound(1, ACount, MaxRecentCount));
    // Lowering the count trims the stored list at once, so the entries that were cut do not come
    // back if the count is raised again later.
    Settings.setValue(RecentKey, Settings.value(RecentKey).toStringList().mid(0, qBound(1, ACount, MaxRecentCount)));
}

bool ReopenLastCatalogue()
{
    return ZavUserSettings().value(ReopenKey, false).toBool();
}

void SetReopenLastCatalogue(bool AValue)
{
    ZavUserSettings().setValue(ReopenKey, AValue);
}

QString LastExportTable()
{
    return ZavUserSettings().value(ExportTableKey).toString();
}

void SetLastExportTable(const QString &AName)
{
    ZavUserSettings().setValue(ExportTableKey, AName);
}

QString LastExportFolder()
{
    return ZavUserSettings().value(ExportFolderKey).toString();
}

void SetLastExportFolder(const QString &AFolder)
{
    ZavUserSettings().setValue(ExportFolderKey, AFolder);
}
