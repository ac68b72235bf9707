#include "saves/saveslockwatch.h"

#include "game/workertask.h"
#include "saves/savelayout.h"
#include "saves/savelisting.h"

#include <QFileInfo>

#include <utility>

namespace Launcher {

SavesLockWatch::SavesLockWatch(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &SavesLockWatch::poll);
    // Any entry of the backups' folder taken or let go: the lock's file, its restore mark, a copy;
    // a user come, or a title's folder put in or taken out of a user's saves.
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &SavesLockWatch::look);
}

void SavesLockWatch::watchLockOf(const QString &userDataDir)
{
    if (userDataDir == m_userDataDir)
        return;
    ++m_serial;
    if (const QStringList watched = m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    m_userDataDir = userDataDir;
    m_lookAgain = false;
    m_followingFolders = false;
    setHolder(Holder::None);
    if (userDataDir.isEmpty()) {
        m_poll.stop();
        return;
    }
    m_poll.start();
    watchFolders();
    look();
}

void SavesLockWatch::setFollowingFolders(bool following)
{
    // The first such look also finds the saves' folders to watch.
    if (!std::exchange(m_followingFolders, following) && following)
        look();
}

bool SavesLockWatch::watchFolders(const QStringList &folders)
{
    const QStringList watched = m_watcher.directories();
    QStringList toWatch;
    const QString backups = backupsFolder(m_userDataDir);
    if (!watched.contains(backups) && QFileInfo(backups).isDir())
        toWatch.append(backups);
    for (const QString &folder : folders) {
        if (!watched.contains(folder) && !toWatch.contains(folder))
            toWatch.append(folder);
    }
    if (toWatch.isEmpty())
        return false;
    // One gone meanwhile is not watched, and a later look tries again.
    return m_watcher.addPaths(toWatch).size() < toWatch.size();
}

void SavesLockWatch::poll()
{
    // A folder removed is no longer watched; one made since is, and what it holds already (the
    // first backup of all, say) is looked at. Else only a lock's file or a holder still told needs
    // a look at who holds it.
    if (watchFolders() || m_holder != Holder::None || QFileInfo::exists(SavesLock::path(m_userDataDir)))
        look();
}

void SavesLockWatch::look()
{
    if (m_userDataDir.isEmpty())
        return;
    if (m_looking) {
        m_lookAgain = true;
        return;
    }
    m_looking = true;
    const qint64 serial = m_serial;
    const qint64 number = ++m_looksStarted;
    runWorkerTask<Look>(
        this,
        [userDataDir = m_userDataDir, following = m_followingFolders](const auto &) {
            Look look;
            look.holder = SavesLock::holderNow(userDataDir);
            // What the folders hold while a holder works on them is no state to list.
            look.free = look.holder == Holder::None && !SavesLock::isHeldByThisLauncher(userDataDir);
            if (look.free && following)
                look.stamp = savesStamp(userDataDir, &look.folders) + backupsStamp(userDataDir);
            return look;
        },
        {}, [this, serial, number](const Look &look) { onLooked(serial, number, look); });
}

void SavesLockWatch::onLooked(qint64 serial, qint64 number, const Look &found)
{
    m_looking = false;
    if (serial == m_serial) {
        setHolder(found.holder);
        // A folder watched from now on may have changed since this look read it.
        if (watchFolders(found.folders))
            m_lookAgain = true;
        if (found.free && !found.stamp.isEmpty())
            Q_EMIT foldersSeen(number, found.stamp);
    }
    // A look asked for while this one ran (or one for another folder) may see what it missed.
    if (std::exchange(m_lookAgain, false) || serial != m_serial)
        look();
}

void SavesLockWatch::setHolder(Holder holder)
{
    if (holder == m_holder)
        return;
    m_holder = holder;
    Q_EMIT holderChanged();
}

} // namespace Launcher
