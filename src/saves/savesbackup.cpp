#include "saves/savesbackup.h"

#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"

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

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A restore's mark holds what the lock file said while that restore held it: a mark that an
// ended restore left never speaks for whoever holds the lock after it.
bool aRestoreHoldsTheLock(const QString &userDataDir)
{
    const QByteArray mark = contentOf(SavesLock::restoringMarkPath(userDataDir));
    return !mark.isEmpty() && mark == contentOf(SavesLock::path(userDataDir));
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

// Whether another launcher that holds these saves restores them, by what it left beside the
// backups (else it backs them up).
bool anotherLauncherRestores(const QString &userDataDir)
{
    return QFileInfo::exists(RestoreJournal::path(userDataDir)) || aRestoreHoldsTheLock(userDataDir);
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
    if (m_toldRestoring)
        QFile::remove(restoringMarkPath(m_userDataDir));
    if (!m_held)
        return;
    HeldHere &held = heldHere();
    const QMutexLocker locker(&held.mutex);
    m_lock->unlock();
    held.lockFiles.remove(heldHereKey(m_userDataDir));
    held.released.wakeAll();
}

bool SavesLock::isHeldByThisLauncher(const QString &userDataDir)
{
    HeldHere &held = heldHere();
    const QMutexLocker locker(&held.mutex);
    return held.lockFiles.contains(heldHereKey(userDataDir));
}

void SavesLock::tellRestoring()
{
    const QByteArray holder = contentOf(m_lock->fileName());
    m_toldRestoring = !holder.isEmpty() && writeFileAtomically(restoringMarkPath(m_userDataDir), holder);
}

QString SavesLock::restoringMarkPath(const QString &userDataDir)
{
    return path(userDataDir) + QStringLiteral(".restoring");
}

bool SavesLock::isMarkLeftOver(const QString &userDataDir)
{
    return !aRestoreHoldsTheLock(userDataDir);
}

bool SavesLock::lock(SavesFailure *failure)
{
    std::error_code ignored; // a folder that cannot be made shows as the lock's failure
    std::filesystem::create_directories(toNativePath(backupsFolder(m_userDataDir)), ignored);
    const QString key = heldHereKey(m_userDataDir);
    bool taken = false;
    {
        // Taken and recorded in one step, so that a failed attempt beside it knows whose it is.
        HeldHere &held = heldHere();
        const QMutexLocker locker(&held.mutex);
        // Never waited for: a backup or restore may hold it for minutes.
        taken = m_lock->tryLock(0) == LockFile::Outcome::Taken;
        m_heldByThisLauncher = !taken && held.lockFiles.contains(key);
        if (taken)
            held.lockFiles.insert(key);
    }
    m_held = taken;
    m_heldElsewhere = !m_heldByThisLauncher && m_lock->heldByAnother();
    if (taken) {
        // Of a holder that has ended.
        QFile::remove(restoringMarkPath(m_userDataDir));
        removeWriteLeftovers(restoringMarkPath(m_userDataDir));
    } else if (failure) {
        if (m_heldByThisLauncher) {
            *failure = SavesFailure::of(SavesFailure::Kind::OwnWorkRunning);
        } else {
            *failure = SavesFailure::of(SavesFailure::Kind::Lock);
            failure->lock = m_lock->failure();
            failure->restoring = anotherLauncherRestores(m_userDataDir);
        }
    }
    return taken;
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
        bool any = false;
        forEachBackupTitle(copy, titleIds,
                           [&any](const QString &titleDir) { any = any || countSubfolders(titleDir) > 0; });
        if (!any) {
            *reason = FileFailure::of(FileFailure::Kind::NoSavesOf, savesFolder(userDataDir));
            reason->names = titleIds;
        }
        return any;
    };
    return backUpSaves(userDataDir, suffix, backupPath, failure, now, cancel, holdsSaves);
}

} // namespace Launcher
