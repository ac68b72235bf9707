#include "saves/backupwriter.h"

#include "game/paths.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "platform/status.h"
#include "saves/savefolders_p.h"
#include "saves/savelayout.h"

#include <QDir>
#include <QFileInfo>

#include <memory>
#include <utility>

namespace Launcher {

namespace {

// Creates a folder of its own, never one that another writer took a moment earlier.
bool createUniqueFolder(const QString &wanted, QString *created, FileFailure *failure)
{
    for (;;) {
        const QString candidate = uniquePath(wanted);
        const Platform::Status made = Platform::createFolder(toNativePath(candidate));
        if (made) {
            *created = candidate;
            return true;
        }
        if (!isNameTaken(candidate))
            return failedAt(failure, FileStep::CreatingAFolder, made, candidate);
    }
}

Platform::Status writeMarker(const QString &folder)
{
    Platform::OutputFile marker;
    Platform::Status status =
        marker.create(toNativePath(QDir(folder).filePath(QLatin1String(incompleteBackupMarker))));
    if (status)
        status = marker.writeAllAndFlush({});
    return status;
}

// Moves the staged backup to name, or name_2, name_3, ... when anything stands there, also
// when another writer took the name meanwhile. A failure names the place the move could not take.
bool moveToUniqueName(const QString &staged, const QString &wanted, QString *moved, FileFailure *failure)
{
    for (;;) {
        const QString candidate = uniquePath(wanted);
        const Platform::Status status = Platform::moveFolder(toNativePath(staged), toNativePath(candidate));
        if (status) {
            *moved = candidate;
            return true;
        }
        if (!isNameTaken(candidate))
            return failedAt(failure, FileStep::MovingAFolder, status, candidate);
    }
}

} // namespace

bool writeBackupFolder(const QString &backupsRoot, const QString &name, BackupFill fill,
                       const BackupContent &content, QString *backupPath, FileFailure *failure,
                       const TreeRemoval &removal)
{
    QDir().mkpath(backupsRoot); // a failure shows as the next step's
    QString folder;
    // Written under a name the listing passes over, and given its own name only once whole: a
    // listing that ran between the folder's creation and its marker would otherwise take it for a
    // complete, empty backup.
    if (!createUniqueFolder(QDir(backupsRoot).filePath(partialName(name)), &folder, failure))
        return false;

    FileFailure writeError;
    bool filled = false;
    bool written = false;
    if (const Platform::Status status = writeMarker(folder); !status) {
        failedAt(&writeError, FileStep::MarkingTheCopyIncomplete, status, folder);
    } else if ((fill == BackupFill::OnlyCopy || content(folder, &writeError)) &&
               moveToUniqueName(folder, QDir(backupsRoot).filePath(name), &folder, &writeError) &&
               (fill == BackupFill::Copy || content(folder, &writeError))) {
        filled = true;
        const QString marker = QDir(folder).filePath(QLatin1String(incompleteBackupMarker));
        if (const Platform::Status status = Platform::deleteFile(toNativePath(marker)); !status)
            failedAt(&writeError, FileStep::DeletingAFile, status, marker);
        else
            written = true;
    }
    if (written) {
        if (backupPath)
            *backupPath = folder;
        return true;
    }
    if (filled && fill == BackupFill::OnlyCopy) {
        // The saves' only copy: the next start takes the mark off.
        writeError.savesIn = folder;
        setFailure(failure, std::move(writeError));
        return false;
    }
    FileFailure removalError;
    if (!removeTree(removal, backupsRoot, folder, &removalError)) {
        writeError.leftCopy = folder;
        writeError.removal = std::make_shared<const FileFailure>(std::move(removalError));
    }
    setFailure(failure, std::move(writeError));
    return false;
}

bool writeBackup(const QString &from, const QString &backupsRoot, const QString &name, QString *backupPath,
                 FileFailure *failure, const TreeRemoval &removal, const CancelFlag *cancel,
                 const FollowedLinks &followed, const BackupCheck &check)
{
    if (!QFileInfo(from).isDir()) {
        setFailure(failure, FileFailure::of(FileFailure::Kind::NotAFolder, from));
        return false;
    }
    const BackupContent copy = [&](const QString &folder, FileFailure *copyError) {
        return copyFolder(from, folder, copyError, nullptr, cancel, followed) &&
               (!check || check(folder, copyError));
    };
    return writeBackupFolder(backupsRoot, name, BackupFill::Copy, copy, backupPath, failure, removal);
}

bool createBackup(const QString &userDataDir, const QString &suffix, QString *backupPath,
                  FileFailure *failure, const QDateTime &now, const CancelFlag *cancel,
                  const BackupCheck &check)
{
    const QString home = savesFolder(userDataDir);
    if (!QFileInfo(home).isDir()) {
        setFailure(failure, FileFailure::of(FileFailure::Kind::NoSaves, home));
        return false;
    }
    return writeBackup(home, backupsFolder(userDataDir), backupStamp(now) + suffix, backupPath, failure, {},
                       cancel, isSavesFolderLink, check);
}

} // namespace Launcher
