#pragma once

// The chosen game's saves and their backups, as the saves page shows them: listing on a pool
// thread, a backup on request and the restore of a backup, one operation at a time.

#include "saves/savestore.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>

namespace Launcher {

struct GameProfile;

class SaveManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList saves READ saves NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList backups READ backups NOTIFY changed FINAL)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged FINAL)
    Q_PROPERTY(QString savesRoot READ savesRoot NOTIFY changed FINAL)
    Q_PROPERTY(QString backupsRoot READ backupsRoot NOTIFY changed FINAL)
    Q_PROPERTY(QString totalSize READ totalSize NOTIFY changed FINAL)
    Q_PROPERTY(bool locked READ locked NOTIFY busyChanged FINAL)

public:
    using Clock = std::function<QDateTime()>;

    explicit SaveManager(QObject *parent = nullptr);
    ~SaveManager() override;

    // Lists the saves and backups again on a pool thread; a newer request overtakes an older one.
    Q_INVOKABLE void refresh();
    // Copies the whole saves folder into a new "_launcher" backup.
    Q_INVOKABLE void backupNow();
    // Puts the game's saves of the backup back in place, after a safety copy; refused while the game runs.
    Q_INVOKABLE void restore(const QString &backupPath);
    // Shows the path in the file manager; false when it does not exist.
    Q_INVOKABLE bool reveal(const QString &path) const;

    QVariantList saves() const;
    QVariantList backups() const;
    bool busy() const { return m_listing || m_operationRunning; }
    QString savesRoot() const;
    QString backupsRoot() const;
    QString totalSize() const;
    bool locked() const { return m_locked; }
    // A backup or restore is writing into the saves' folders (a listing only reads them).
    bool isChangingFiles() const { return m_operationRunning; }

    // The chosen game; empties the lists until the next refresh.
    void setGame(const GameProfile *profile, const QString &userDataDir);
    // While locked (from a launch request until the game ends) restores are refused; every call
    // emits busyChanged, also for an unchanged value.
    void setLocked(bool locked);
    // Picks the texts and size units; emits changed when the language changes.
    void setRussian(bool russian);
    // The time that names new backups and restore stamps; the system clock by default.
    void setClock(Clock clock);
    // How a restore moves folders; the platform's durable move by default.
    void setFolderMove(FolderMove move);

Q_SIGNALS:
    void changed();
    void busyChanged();
    void operationFinished(bool ok, const QString &message);

private:
    struct OperationResult
    {
        bool ok = false;
        QString message;
    };

    void runOperation(std::function<OperationResult()> task);
    struct Listing
    {
        QList<SaveEntry> saves;
        QList<BackupEntry> backups;
        BackupMeasurements measured;
    };

    void applyListing(qint64 request, const Listing &listing);
    QStringList titleIds() const;

    const GameProfile *m_profile = nullptr;
    QString m_userDataDir;
    QList<SaveEntry> m_saveEntries;
    QList<BackupEntry> m_backupEntries;
    BackupMeasurements m_backupMeasurements; // of the game set now, handed to the next listing
    // A listing that ends must not release a running backup or restore, so each keeps its own flag.
    bool m_listing = false;
    bool m_operationRunning = false;
    bool m_locked = false;
    bool m_russian = true;
    qint64 m_generation = 0;     // moves on with every listing and every change of game
    qint64 m_listingRequest = 0; // the generation of the latest listing asked for
    Clock m_clock;
    FolderMove m_folderMove = moveFolderThrough;
};

} // namespace Launcher
