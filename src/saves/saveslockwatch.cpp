#include "saves/saveslockwatch.h"

#include "game/workertask.h"
#include "saves/savelayout.h"

#include <QFileInfo>

#include <utility>

namespace Launcher {

SavesLockWatch::SavesLockWatch(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(1000);
    connect(&m_poll, &QTimer::timeout, this, &SavesLockWatch::poll);
    // Any entry of the backups' folder taken or let go: the lock's file, its restore mark, a copy.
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
    setHolder(Holder::None);
    if (userDataDir.isEmpty()) {
        m_poll.stop();
        return;
    }
    m_poll.start();
    watchFolder();
    look();
}

void SavesLockWatch::watchFolder()
{
    const QString folder = backupsFolder(m_userDataDir);
    if (m_watcher.directories().isEmpty() && QFileInfo(folder).isDir())
        m_watcher.addPath(folder);
}

void SavesLockWatch::poll()
{
    // A folder removed is no longer watched; one made since is.
    watchFolder();
    // Only a lock's file or a holder still told needs a look at who holds it.
    if (m_holder != Holder::None || QFileInfo::exists(SavesLock::path(m_userDataDir)))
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
    runWorkerTask<Holder>(
        this, [userDataDir = m_userDataDir](const auto &) { return SavesLock::holderNow(userDataDir); }, {},
        [this, serial](const Holder &holder) { onLooked(serial, holder); });
}

void SavesLockWatch::onLooked(qint64 serial, Holder holder)
{
    m_looking = false;
    if (serial == m_serial)
        setHolder(holder);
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
