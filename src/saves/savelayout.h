#pragma once

// Where a game's saves and their backups lie, and how a backup's folders are named and marked
// while they are not whole.

#include <QDateTime>
#include <QString>

namespace Launcher {

// The saves of a game's user data folder, and the folder of their backups beside them.
QString savesFolder(const QString &userDataDir);
QString backupsFolder(const QString &userDataDir);

// "yyyyMMdd_HHmmss" of a local time: how backups and restore steps are named.
QString backupStamp(const QDateTime &time);

// Whether a link at relative (below the saves folder, "/" separators) is one of the folders a
// player may keep elsewhere, a synced folder say: a user, its savedata folder, a title's folder
// or a save slot. Those are the folders they lead to; any other link is no part of the saves.
bool isSavesFolderLink(const QString &relative);

// The file inside a backup folder that says its copy has not completed.
inline constexpr char incompleteBackupMarker[] = ".launcher-backup-incomplete";
// The start of the name of a folder that is not whole: a backup while it is written, a folder of
// the launcher's own while it is removed. Such a folder is never a backup, never listed and never
// taken for saves, and what a process ended part-way leaves under it is removed at a later start.
inline constexpr char partialPrefix[] = ".partial-";
QString partialName(const QString &name);
// Known by the name alone, on every system: nothing sets Windows' hidden attribute on it.
bool isPartialName(const QString &name);

// A backup folder that holds a whole copy (folders from before the marker existed count as whole);
// one still being written under its staging name is not.
bool isCompleteBackup(const QString &folder);

} // namespace Launcher
