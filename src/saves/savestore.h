#pragma once

// The file work behind the save manager: listing saves and backups, making a backup and putting
// a backup's saves back. Plain functions on copies of their inputs, so they run on pool threads.

#include "game/fileutils.h"
#include "game/lockfile.h"
#include "platform/status.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Launcher {

// One save slot: home/<user>/savedata/<Title ID>/<dir>.
struct SaveEntry
{
    QString user;
    QString dir;
    QString path; // absolute, "/" separators
    QString title;
    QString subtitle;
    QString detail;
    QString icon; // sce_sys/icon0.png when the game wrote one, else empty
    qint64 size = 0;
    qint64 modified = 0; // newest file time in ms since the epoch; 0 for a slot without files
};

// One folder in "savedata_backups", counted for the game's Title IDs only.
struct BackupEntry
{
    QString name;
    QString path;
    qint64 size = 0;
    qint64 created = 0; // ms since the epoch
    int saves = 0;
    bool hasTitle = false;
};

// Saves of the given titles under userDataDir/home, newest first; users named "trophies" are not
// users. Empty once cancel is set.
QList<SaveEntry> listSaves(const QString &userDataDir, const QStringList &titleIds,
                           const CancelFlag *cancel = nullptr);

// A backup as it was measured, with the time of its folder then.
struct MeasuredBackup
{
    qint64 folderModifiedMs = 0;
    BackupEntry entry;
};
using BackupMeasurements = QHash<QString, MeasuredBackup>; // by the backup's path

// Backups under userDataDir/savedata_backups, newest first; links and incomplete copies are not
// listed. With measured, a backup whose folder time is what it was is taken from there instead
// of being walked again, and measured is left holding the backups listed now. The folder's time
// does not see a change deeper inside: reuse suits a listing right after the launcher's own
// backup or restore, which leave the other backups as they were. Empty once cancel is set.
QList<BackupEntry> listBackups(const QString &userDataDir, const QStringList &titleIds,
                               BackupMeasurements *measured = nullptr, const CancelFlag *cancel = nullptr);

// The local time a backup's name starts with ("yyyyMMdd_HHmmss" or "yyyy-MM-dd_HH-mm-ss"),
// else fallbackMs.
qint64 backupTimeFromName(const QString &name, qint64 fallbackMs);

// A backup of the saves on request: as backUpSaves, but a copy that holds no save slot of
// titleIds is removed before it is ever listed, and the error says "there are no saves of %1 in
// %2": a backup that restores nothing must not be reported made.
bool createSavesBackup(const QString &userDataDir, const QStringList &titleIds, const QString &suffix,
                       QString *backupPath, QString *error, const QDateTime &now = QDateTime::currentDateTime(),
                       const CancelFlag *cancel = nullptr);

// Moves a folder to a path where nothing exists yet, durably; never replaces what is there.
using FolderMove = std::function<Platform::Status(const QString &from, const QString &to)>;
Platform::Status moveFolderThrough(const QString &from, const QString &to);

// Whether the game runs at this moment; called on the restore's or the repair's thread.
using GameRunningCheck = std::function<bool()>;

// Held by every backup, restore and repair of one game's saves, across launchers, so that none
// of them reads or removes what another is writing. A lock left by a process that has ended is
// taken over (LockFile's rule); one held from another computer never is.
class SavesLock
{
public:
    explicit SavesLock(const QString &userDataDir);
    ~SavesLock();
    SavesLock(const SavesLock &) = delete;
    SavesLock &operator=(const SavesLock &) = delete;

    // False with the reason when it was not had: another launcher holds it (heldElsewhere), or
    // it cannot be created (a full disk, a folder that cannot be written).
    bool lock(QString *error);
    bool heldElsewhere() const { return m_heldElsewhere; }
    // Why lock() failed. Abandoned: no launcher works on these saves, but the lock an ended one
    // left cannot be replaced, so whatever it cut short waits for its repair.
    LockFile::Outcome outcome() const { return m_lock->outcome(); }

private:
    QString m_userDataDir;
    std::unique_ptr<LockFile> m_lock;
    bool m_heldElsewhere = false;
};

// createBackup under the saves' lock: the backup on request and the copy before each launch.
bool backUpSaves(const QString &userDataDir, const QString &suffix, QString *backupPath, QString *error,
                 const QDateTime &now = QDateTime::currentDateTime(), const CancelFlag *cancel = nullptr,
                 const BackupCheck &check = {});

// What a restore did, item by item ("<user>/savedata/<Title ID>" in native form).
struct RestoreReport
{
    QString safetyCopy; // the "_before_restore" backup; empty when there were no saves to copy
    QString error;
    QStringList restored;
    QStringList notRestored;
    bool gameRunning = false; // stopped because the game was found running
};

// Puts the saves of titleIds found in the backup at backupPath (inside savedata_backups) in
// place of the live ones, after a safety copy of home. Stops at the earliest failing item, when
// gameRunning says the game runs before a live folder is replaced, and at the next file once
// cancel is set (each item is replaced whole or not at all); items before it stay restored and
// are listed in the report. A restore that stops undoes its unfinished item there and then; only
// one cut short by the end of the process is left to recoverInterruptedWork.
bool restoreBackup(const QString &userDataDir, const QStringList &titleIds, const QString &backupPath,
                   RestoreReport *report, const QDateTime &now = QDateTime::currentDateTime(),
                   const FolderMove &move = moveFolderThrough, const CancelFlag *cancel = nullptr,
                   const GameRunningCheck &gameRunning = {});

// What the start found of work cut short, by item ("<user>/savedata/<Title ID>").
struct RecoveryReport
{
    QStringList completed; // the restore of these was finished
    QStringList undone;    // these hold the saves they had before that restore
    QStringList failed;    // left as they are; error says why
    QString error;
    QString safetyCopy;         // the restore's "_before_restore" backup, when known
    QStringList keptAsBackups;  // leftovers that may be wanted, now listed backups
    QString setAsideJournal;    // where a record that could not be used was put; nothing was changed
    QString journalProblem;     // why it could not be used
    QString lockError;          // the lock could not be created: nothing was looked at
    bool otherLauncher = false; // another launcher holds the saves: nothing was looked at

    bool anything() const
    {
        return !completed.isEmpty() || !undone.isEmpty() || !failed.isEmpty() || !keptAsBackups.isEmpty() ||
               !journalProblem.isEmpty() || !lockError.isEmpty();
    }
};

// Whether anything cut short is left in userDataDir for recoverInterruptedWork: a restore's
// record or leftovers beside the game's save folders, a backup cut short. Reads a few folders.
bool hasInterruptedWork(const QString &userDataDir, const QStringList &titleIds);

// Settles what a launcher stopped half-way left in userDataDir, under the saves' lock. A
// restore's record is used only when it names nothing but the restore's own folders beside each
// item's live folder; else it is set aside and nothing is changed. From the record, an item cut
// between its two moves is finished and every other unfinished item keeps its live saves.
// Without a record nothing the player wrote is deleted: a set-aside folder goes back in place
// when the live one is missing, and is kept as a listed backup otherwise. Backups cut short are
// removed, and a whole one still marked as being written is finished.
RecoveryReport recoverInterruptedWork(const QString &userDataDir, const QStringList &titleIds,
                                      const QDateTime &now = QDateTime::currentDateTime(),
                                      const FolderMove &move = moveFolderThrough);

} // namespace Launcher
