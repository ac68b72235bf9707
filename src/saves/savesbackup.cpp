#include "saves/savesbackup.h"

#include "saves/restorejournal_p.h"
#include "saves/savefolders_p.h"

#include <QFile>
#include <QFileInfo>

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

// The text that says another launcher works on these saves, by what it left beside the backups.
QString otherLauncherText(const QString &userDataDir)
{
    return QFileInfo::exists(RestoreJournal::path(userDataDir)) || aRestoreHoldsTheLock(userDataDir)
               ? QStringLiteral("another launcher is restoring these saves")
               : QStringLiteral("another launcher is backing up these saves");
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

bool SavesLock::lock(QString *error)
{
    std::error_code ignored; // a folder that cannot be made shows as the lock's failure
    std::filesystem::create_directories(toNativePath(backupsFolder(m_userDataDir)), ignored);
    // Never waited for: a backup or restore may hold it for minutes.
    const bool taken = m_lock->tryLock(0) == LockFile::Outcome::Taken;
    m_heldElsewhere = m_lock->heldByAnother();
    if (taken) {
        // Of a holder that has ended.
        QFile::remove(restoringMarkPath(m_userDataDir));
        removeWriteLeftovers(restoringMarkPath(m_userDataDir));
    } else if (error)
        *error = m_lock->failureText(otherLauncherText(m_userDataDir));
    return taken;
}

bool backUpSaves(const QString &userDataDir, const QString &suffix, QString *backupPath, QString *error,
                 const QDateTime &now, const CancelFlag *cancel, const BackupCheck &check,
                 bool *heldElsewhere)
{
    if (heldElsewhere)
        *heldElsewhere = false;
    if (!QFileInfo(savesFolder(userDataDir)).isDir())
        return createBackup(userDataDir, suffix, backupPath, error, now, cancel); // says there are none
    SavesLock lock(userDataDir);
    if (!lock.lock(error)) {
        if (heldElsewhere)
            *heldElsewhere = lock.heldElsewhere();
        return false;
    }
    return createBackup(userDataDir, suffix, backupPath, error, now, cancel, check);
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
