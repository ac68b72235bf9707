#include "saves/savesbackup.h"

#include "game/atomicwrite.h"
#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/paths.h"
#include "saves/backupwriter.h"
#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"
#include "saves/savelayout.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QWaitCondition>

#include <optional>

#include <utility>

namespace Launcher {

namespace {

// Whether the restore's mark names the holder of the saves' lock. The mark is a lock file that a
// restore's own process takes just before the saves' lock (an earlier launcher's mark is a copy of
// the lock file it held), so while that restore holds the lock both name it alike in every field.
// The program's name counts as well: the process id of a restore that has ended may have gone to
// another program since.
bool markNames(const QString &userDataDir, const LockHolder &holder)
{
    LockHolder marked;
    return readLockHolder(SavesLock::restoringMarkPath(userDataDir), &marked) && marked == holder;
}

// The saves' locks this process holds, by lock file. The lock file names the process, not which
// of its tasks holds it: without this, a listing's look or a pre-launch copy that met the lock of
// this launcher's own copy or clean-up would take it for another launcher's.
struct HeldHere
{
    QMutex mutex;
    QWaitCondition released;
    QSet<QString> lockFiles;
};

HeldHere &heldHere()
{
    static HeldHere held;
    return held;
}

QString heldHereKey(const QString &userDataDir)
{
    const QString path = QDir::cleanPath(QFileInfo(SavesLock::path(userDataDir)).absoluteFilePath());
    return pathCase == Qt::CaseInsensitive ? path.toLower() : path;
}

} // namespace

SavesLock::SavesLock(const QString &userDataDir)
    : m_userDataDir(userDataDir)
    , m_lock(std::make_unique<LockFile>(path(userDataDir)))
{
}

QString SavesLock::path(const QString &userDataDir)
{
    // The name it has always had on the disk, the restore journal's with ".lock": launchers of
    // earlier versions take it there, and must keep excluding this one.
    return backupsFolder(userDataDir) + QStringLiteral("/.launcher-restore.lock");
}

SavesLock::~SavesLock()
{
    if (!m_held)
        return;
    // The saves' lock first: while it is held, the mark says what its holder does. Both are let
    // go under the registry's mutex: a backup of this process that takes the lock next must never
    // stand beside a mark that names this process too.
    HeldHere &held = heldHere();
    const QMutexLocker locker(&held.mutex);
    m_lock->unlock();
    letGoOfRestoringMark();
    held.lockFiles.remove(heldHereKey(m_userDataDir));
    held.released.wakeAll();
}

bool SavesLock::isHeldByThisLauncher(const QString &userDataDir)
{
    HeldHere &held = heldHere();
    const QMutexLocker locker(&held.mutex);
    return held.lockFiles.contains(heldHereKey(userDataDir));
}

bool SavesLock::lock(SavesFailure *failure)
{
    return take(Holder::Backup, failure);
}

bool SavesLock::lockToRestore(SavesFailure *failure)
{
    return take(Holder::Restore, failure);
}

bool SavesLock::takeRestoringMark()
{
    m_restoring = std::make_unique<LockFile>(restoringMarkPath(m_userDataDir));
    switch (m_restoring->tryLock(0)) {
    case LockFile::Outcome::Taken:
        return true;
    case LockFile::Outcome::Held:
    case LockFile::Outcome::HeldFromAnotherComputer:
        // Another launcher restores these saves, or is about to.
        return false;
    case LockFile::Outcome::Abandoned:
    case LockFile::Outcome::CannotCreate:
        break;
    }
    // Only the others' words depend on it: the restore goes on without it.
    m_restoring.reset();
    return true;
}

void SavesLock::letGoOfRestoringMark()
{
    if (m_restoring)
        m_restoring->unlock();
    m_restoring.reset();
}

// A look at another launcher's work may fall between any two steps of its taking or letting go
// of the lock: a restore takes its mark, then the saves' lock, and lets go of them the other way
// round; nothing else ever names itself in the mark, not even a backup that clears one left by
// an ended restore; the lock file names nobody for a moment after it is made.
SavesLock::Holder SavesLock::otherWork() const
{
    if (QFileInfo::exists(RestoreJournal::path(m_userDataDir)))
        return Holder::Restore;
    // A lock file still being written would leave a mark beside it unexplained: its maker could be
    // a backup as well as the restore that holds the mark.
    LockHolder holder;
    if (!readLockHolderOnceNamed(path(m_userDataDir), &holder))
        return Holder::None;
    if (markNames(m_userDataDir, holder))
        return Holder::Restore;
    // A restore that held the lock and let go of its mark meanwhile has let go of the lock before.
    LockHolder now;
    return readLockHolder(path(m_userDataDir), &now) && now == holder ? Holder::Backup : Holder::None;
}

QString SavesLock::restoringMarkPath(const QString &userDataDir)
{
    return path(userDataDir) + QStringLiteral(".restoring");
}

bool SavesLock::isMarkLeftOver(const QString &userDataDir)
{
    LockHolder holder;
    return !readLockHolder(path(userDataDir), &holder) || !markNames(userDataDir, holder);
}

SavesLock::Holder SavesLock::holderNow(const QString &userDataDir)
{
    SavesLock look(userDataDir);
    {
        // Under the registry's mutex, as lock() takes it: this launcher's own work that takes or
        // lets go of the lock meanwhile is never seen as another launcher's.
        HeldHere &held = heldHere();
        const QMutexLocker locker(&held.mutex);
        if (held.lockFiles.contains(heldHereKey(userDataDir)) || !look.m_lock->isHeldOnThisComputer())
            return Holder::None;
    }
    return look.otherWork();
}

bool SavesLock::take(Holder work, SavesFailure *failure)
{
    std::error_code ignored; // a folder that cannot be made shows as the lock's failure
    std::filesystem::create_directories(toNativePath(backupsFolder(m_userDataDir)), ignored);
    const QString key = heldHereKey(m_userDataDir);
    // A holder that lets go while its work is looked at is no longer in the way: tried again.
    Holder other = Holder::None;
    for (int round = 0; round < 3 && other == Holder::None; ++round) {
        bool taken = false;
        bool markRefused = false;
        {
            // Taken and recorded in one step, so that a failed attempt beside it knows whose it is.
            // A restore's mark is taken and let go in the same step: a backup of this process
            // beside it would hold the saves' lock under a mark that names this process.
            HeldHere &held = heldHere();
            const QMutexLocker locker(&held.mutex);
            m_heldByThisLauncher = held.lockFiles.contains(key);
            if (!m_heldByThisLauncher) {
                markRefused = work == Holder::Restore && !takeRestoringMark();
                // Never waited for: a backup or restore may hold it for minutes.
                taken = !markRefused && m_lock->tryLock(0) == LockFile::Outcome::Taken;
                if (taken)
                    held.lockFiles.insert(key);
                else if (!markRefused)
                    letGoOfRestoringMark();
            }
        }
        m_held = taken;
        if (markRefused) {
            if (failure) {
                *failure = SavesFailure::of(SavesFailure::Kind::Lock);
                failure->lock = m_restoring->failure();
                failure->restoring = true;
            }
            m_restoring.reset();
            m_heldElsewhere = true;
            return false;
        }
        m_heldElsewhere = !m_heldByThisLauncher && m_lock->heldByAnother();
        if (taken) {
            // A mark that a restore which has ended left is removed, never taken: a look by
            // another launcher at this moment would find it naming the holder of the saves' lock.
            if (!m_restoring)
                LockFile(restoringMarkPath(m_userDataDir)).removeIfAbandoned();
            removeWriteLeftovers(restoringMarkPath(m_userDataDir)); // of earlier versions' marks
            return true;
        }
        if (!m_heldElsewhere)
            break;
        other = otherWork();
    }
    if (failure) {
        if (m_heldByThisLauncher) {
            *failure = SavesFailure::of(SavesFailure::Kind::OwnWorkRunning);
        } else {
            *failure = SavesFailure::of(SavesFailure::Kind::Lock);
            failure->lock = m_lock->failure();
            failure->restoring = other == Holder::Restore;
        }
    }
    return false;
}

bool SavesLock::lockAfterOwnWork(SavesFailure *failure, const CancelFlag *cancel,
                                 const std::function<void()> &waiting)
{
    bool told = false;
    while (!lock(failure)) {
        if (!m_heldByThisLauncher)
            return false;
        if (waiting && !std::exchange(told, true))
            waiting();
        HeldHere &held = heldHere();
        const QString key = heldHereKey(m_userDataDir);
        QMutexLocker locker(&held.mutex);
        while (held.lockFiles.contains(key)) {
            if (isCancelled(cancel)) {
                if (failure)
                    *failure = SavesFailure::of(SavesFailure::Kind::Cancelled);
                return false;
            }
            // The cancel flag wakes nobody: it is looked at now and then.
            held.released.wait(&held.mutex, QDeadlineTimer(100));
        }
    }
    return true;
}

bool backUpSaves(const QString &userDataDir, const QString &suffix, QString *backupPath,
                 SavesFailure *failure, const QDateTime &now, const CancelFlag *cancel,
                 const BackupCheck &check, bool *heldElsewhere,
                 const std::function<void()> &waitingForOwnWork)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    std::optional<SavesLock> lock;
    // Without saves, the backup writer says there are none.
    if (QFileInfo(savesFolder(userDataDir)).isDir()) {
        lock.emplace(userDataDir);
        // This launcher's own backup, restore or clean-up is waited for: the copy follows it.
        if (!lock->lockAfterOwnWork(failure, cancel, waitingForOwnWork)) {
            if (heldElsewhere)
                *heldElsewhere = lock->heldElsewhere();
            return false;
        }
    }
    FileFailure fileFailure;
    if (createBackup(userDataDir, suffix, backupPath, &fileFailure, now, cancel, check))
        return true;
    if (failure)
        *failure = SavesFailure::of(fileFailure);
    return false;
}

bool createSavesBackup(const QString &userDataDir, const QStringList &titleIds, const QString &suffix,
                       QString *backupPath, SavesFailure *failure, const QDateTime &now,
                       const CancelFlag *cancel)
{
    const BackupCheck holdsSaves = [&](const QString &copy, FileFailure *reason) {
        const bool any = holdsSavesOf(copy, titleIds);
        if (!any) {
            *reason = FileFailure::of(FileFailure::Kind::NoSavesOf, savesFolder(userDataDir));
            reason->names = titleIds;
        }
        return any;
    };
    return backUpSaves(userDataDir, suffix, backupPath, failure, now, cancel, holdsSaves);
}

} // namespace Launcher
