#pragma once

// The one writer of the saves' backups: each one is a new folder, never seen half written.

#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace Launcher {

// Says of a whole copy, before it takes its name, whether it is a backup at all; false with the
// reason when not.
using BackupCheck = std::function<bool(const QString &copy, FileFailure *failure)>;

// How a new backup gets its content, and when. A copy goes in while the folder still has its
// partial name, so that nothing lists half a copy and a later start removes what a kill left.
// The only copy of some saves (a folder moved in) goes in once the folder has its own name: a
// partial folder is removed unseen, while a repair keeps a marked one that holds anything.
enum class BackupFill { Copy, OnlyCopy };
// Puts the content into the new backup's folder; false with the reason when it is not all there.
using BackupContent = std::function<bool(const QString &folder, FileFailure *failure)>;

// The one backup writer: a new folder of backupsRoot named name (name_2, name_3, ... when taken,
// also by another writer meanwhile), marked incomplete on the disk from its creation until its
// content is in. A folder whose content failed is removed, unless it holds an only copy; when
// the removal fails too, the error says where it stays.
bool writeBackupFolder(const QString &backupsRoot, const QString &name, BackupFill fill,
                       const BackupContent &content, QString *backupPath, FileFailure *failure,
                       const TreeRemoval &removal = {});

// Copies the tree below from into a new backup (writeBackupFolder), links as copyFolder; check
// says of the whole copy whether it is a backup at all. Stops when cancel is set.
bool writeBackup(const QString &from, const QString &backupsRoot, const QString &name, QString *backupPath,
                 FileFailure *failure, const TreeRemoval &removal = {}, const CancelFlag *cancel = nullptr,
                 const FollowedLinks &followed = {}, const BackupCheck &check = {});

// Copies the saves (userDataDir/home) into a new backup named by now and suffix (the one backup
// writer: on request, before a restore and before each launch), the linked folders that
// isSavesFolderLink names copied as the folders they lead to. False with NoSaves when there is
// no saves folder, else as writeBackup.
bool createBackup(const QString &userDataDir, const QString &suffix, QString *backupPath,
                  FileFailure *failure, const QDateTime &now = QDateTime::currentDateTime(),
                  const CancelFlag *cancel = nullptr, const BackupCheck &check = {});

} // namespace Launcher
