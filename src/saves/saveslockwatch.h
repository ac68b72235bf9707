#pragma once

// Follows whether another launcher holds one game's saves, and what for, as it takes them and
// lets them go, so that a page says so before any click.

#include "saves/savesbackup.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Launcher {

// A watch on the lock's folder tells of each lock taken or let go at once; a slow look on the
// window's thread (one status of the lock's file) catches what no watch tells: a holder that ended
// without letting go, a folder made later or one the system cannot watch. Each look at who holds
// the lock reads its files on a pool thread, and looks asked for meanwhile are made once after it.
class SavesLockWatch : public QObject
{
    Q_OBJECT
public:
    using Holder = SavesLock::Holder;

    explicit SavesLockWatch(QObject *parent = nullptr);

    // Watches the lock of the saves of userDataDir from now on, instead of any other's; none when
    // empty. The holder reads None until the first look has ended.
    void watchLockOf(const QString &userDataDir);
    // Watches nothing more: the program is closing.
    void stop() { watchLockOf({}); }
    // What another launcher holds the saves for, as the latest look found.
    Holder holder() const { return m_holder; }
    // How often the slow look comes; a second by default.
    void setPollInterval(int ms) { m_poll.setInterval(ms); }

Q_SIGNALS:
    void holderChanged();

private:
    void poll();
    void look();
    void onLooked(qint64 serial, Holder holder);
    void setHolder(Holder holder);
    // Watches the lock's folder when it exists and is not watched yet.
    void watchFolder();

    QString m_userDataDir;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    Holder m_holder = Holder::None;
    qint64 m_serial = 0; // moves on with every change of folder
    bool m_looking = false;
    bool m_lookAgain = false;
};

} // namespace Launcher
