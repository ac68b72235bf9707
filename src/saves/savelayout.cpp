/*
 * Builds the paths and names of saves and backups by string work alone; only isCompleteBackup
 * looks at the disk.
 */
#include "saves/savelayout.h"

#include "game/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace Launcher {

QString savesFolder(const QString &userDataDir)
{
    return QDir(userDataDir).filePath(QStringLiteral("home"));
}

QString backupsFolder(const QString &userDataDir)
{
    return QDir(userDataDir).filePath(QStringLiteral("savedata_backups"));
}

QString backupStamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

bool isSavesFolderLink(const QString &relative)
{
    const QStringList parts = relative.split(u'/');
    if (parts.size() == 1)
        return true; // a user
    // "u1/savedata/T1/slot" has four parts and passes; a fifth part would lie inside a slot, and
    // "u1/other" fails on its second.
    return parts.size() <= 4 && parts.at(1).compare(QLatin1String("savedata"), pathCase) == 0;
}

QString partialName(const QString &name)
{
    return QLatin1String(partialPrefix) + name;
}

bool isPartialName(const QString &name)
{
    return name.startsWith(QLatin1String(partialPrefix));
}

bool isCompleteBackup(const QString &folder)
{
    // A path ending in "/" has an empty fileName(), which would hide the prefix.
    if (isPartialName(QFileInfo(folder).fileName()))
        return false;
    // Only the marker is looked for, so a folder that does not exist also gives true.
    return !QFileInfo::exists(QDir(folder).filePath(QLatin1String(incompleteBackupMarker)));
}

} // namespace Launcher
