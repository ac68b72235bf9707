#include "saves/savesbackup.h"

#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace Launcher {

namespace {

constexpr qint64 abandonedLockMs = 10000;

QString restoringMarkPath(const QString &userDataDir)
{
    return RestoreJournal::path(userDataDir) + QStringLiteral(".lock.restoring");
}

// The text that says another launcher works on these saves, by what it left beside the backups.
QString otherLauncherText(const QString &userDataDir)
{
    return QFileInfo::exists(RestoreJournal::path(userDataDir)) ||
                   QFileInfo::exists(restoringMarkPath(userDataDir))
               ? QStringLiteral("another launcher is restoring these saves")
               : QStringLiteral("another launcher is backing up these saves");
}

} // namespace

SavesLock::SavesLock(const QString &userDataDir)
    : m_userDataDir(userDataDir)
    , m_lock(std::make_unique<QLockFile>(RestoreJournal::path(userDataDir) + QStringLiteral(".lock")))
{
    // A backup or restore may take minutes: only the end of its process frees the lock.
    m_lock->setStaleLockTime(0);
}

SavesLock::~SavesLock()
{
    if (m_toldRestoring)
        QFile::remove(restoringMarkPath(m_userDataDir));
}

void SavesLock::tellRestoring()
{
    m_toldRestoring = writeFileAtomically(restoringMarkPath(m_userDataDir), "restore");
}

bool SavesLock::lock(QString *error)
{
    std::error_code ignored; // a folder that cannot be made shows as the lock's failure
    std::filesystem::create_directories(toNativePath(backupsFolder(m_userDataDir)), ignored);
    m_heldElsewhere = false;
    if (m_lock->tryLock(0)) {
        QFile::remove(restoringMarkPath(m_userDataDir)); // of a holder that has ended
        return true;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        // A holder writes who it is right after creating the file. One that says nothing long
        // after (a power cut between the two) belongs to nobody and would block these saves for
        // good; anything else at that path (a folder) cannot be taken at all.
        qint64 pid = 0;
        QString host;
        QString application;
        const QFileInfo file(m_lock->fileName());
        const bool mute = !m_lock->getLockInfo(&pid, &host, &application);
        const bool abandoned = mute && file.isFile() &&
                               file.lastModified().msecsTo(QDateTime::currentDateTime()) > abandonedLockMs;
        if (abandoned && m_lock->removeStaleLockFile() && m_lock->tryLock(0)) {
            QFile::remove(restoringMarkPath(m_userDataDir));
            return true;
        }
        m_heldElsewhere =
            m_lock->error() == QLockFile::LockFailedError && (!mute || (file.isFile() && !abandoned));
    }
    if (error) {
        *error = m_heldElsewhere ? otherLauncherText(m_userDataDir)
                                 : QStringLiteral("cannot create the lock file %1 (is the disk full or "
                                                  "the folder read-only?)")
                                       .arg(pathForMessage(m_lock->fileName()));
    }
    return false;
}

bool backUpSaves(const QString &userDataDir, const QString &suffix, QString *backupPath, QString *error,
                 const QDateTime &now, const CancelFlag *cancel, const BackupCheck &check)
{
    if (!QFileInfo(savesFolder(userDataDir)).isDir())
        return createBackup(userDataDir, suffix, backupPath, error, now, cancel); // says there are none
    SavesLock lock(userDataDir);
    return lock.lock(error) && createBackup(userDataDir, suffix, backupPath, error, now, cancel, check);
}

bool createSavesBackup(const QString &userDataDir, const QStringList &titleIds, const QString &suffix,
                       QString *backupPath, QString *error, const QDateTime &now, const CancelFlag *cancel)
{
    const BackupCheck holdsSaves = [&](const QString &copy, QString *reason) {
        bool any = false;
        forEachBackupTitle(copy, titleIds,
                           [&any](const QString &titleDir) { any = any || countSubfolders(titleDir) > 0; });
        if (!any)
            *reason = QStringLiteral("there are no saves of %1 in %2")
                          .arg(titleIds.join(QLatin1Char('/')), pathForMessage(savesFolder(userDataDir)));
        return any;
    };
    return backUpSaves(userDataDir, suffix, backupPath, error, now, cancel, holdsSaves);
}

} // namespace Launcher
