#pragma once

// Follows whether another launcher holds one game's saves, and what for, as it takes them and
// lets them go, so that a page says so before any click; and what the saves' folders hold while
// nobody holds them, so that the lists follow another launcher's work however short its hold.

#include "saves/savesbackup.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

namespace Launcher {

// A watch on the backups folder and the saves' folders tells of each lock taken or let go, and
// each folder come or gone, at once; a slow look on the window's thread (one status of the lock's
// file) catches what no watch tells: a holder that ended without letting go, a folder made later
// or one the system cannot watch. Each look at who holds the lock and what the folders hold reads
// them on a pool thread, and looks asked for meanwhile are made once after it.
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
    // How many looks have started: a look numbered up to this one began before now.
    qint64 looksStarted() const { return m_looksStarted; }
    // Whether looks read what the saves' folders hold (foldersSeen): not before the lists were
    // first asked for, when nothing would compare it. Off again with every change of folder.
    void setFollowingFolders(bool following);
    // How often the slow look comes; a second by default.
    void setPollInterval(int ms) { m_poll.setInterval(ms); }

Q_SIGNALS:
    void holderChanged();
    // A look found the saves free, nobody of this launcher nor another holding them, and read
    // what their folders hold then (savesStamp and backupsStamp, one after the other); look is its number
    // (see looksStarted). Told after holderChanged.
    void foldersSeen(qint64 look, const QByteArray &stamp);

private:
    struct Look
    {
        Holder holder = Holder::None;
        bool free = false; // nobody holds the saves, this launcher included
        QByteArray stamp;  // of the folders, when free and followed
        QStringList folders;
    };

    void poll();
    void look();
    void onLooked(qint64 serial, qint64 number, const Look &found);
    void setHolder(Holder holder);
    // Watches the backups folder when it exists and is not watched yet, and the other folders a
    // look found; true when it watches a folder it did not before.
    bool watchFolders(const QStringList &folders = {});

    QString m_userDataDir;
    QFileSystemWatcher m_watcher;
    QTimer m_poll;
    Holder m_holder = Holder::None;
    qint64 m_serial = 0; // moves on with every change of folder
    qint64 m_looksStarted = 0;
    bool m_followingFolders = false;
    bool m_looking = false;
    bool m_lookAgain = false;
};

} // namespace Launcher
