#pragma once

// The saves' lock and the backup writer: all that a launch needs of the saves for its copy
// before the game starts.

#include "game/cancelflag.h"
#include "game/lockfile.h"
#include "saves/backupwriter.h"
#include "saves/savesfailure.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Launcher {

// Held by every backup, restore and repair of one game's saves, across launchers, so that none
// of them reads or removes what another is writing. A lock left by a process that has ended is
// taken over (LockFile's rule); one held from another computer never is. Within this process the
// holders are known as well: this launcher's own work is never told as another launcher's.
class SavesLock
{
public:
    // What a holder of the lock does. None: nobody holds it, or (for holderNow) this launcher's own
    // work does, its holder has ended, or a launcher of another computer holds it.
    enum class Holder { None, Backup, Restore };

    explicit SavesLock(const QString &userDataDir);
    ~SavesLock();
    // The lock's file, among the backups: it guards them as much as the saves.
    static QString path(const QString &userDataDir);
    SavesLock(const SavesLock &) = delete;
    SavesLock &operator=(const SavesLock &) = delete;

    // False with the reason when it was not had: this launcher's own work holds it
    // (heldByThisLauncher), another launcher does (heldElsewhere), or it cannot be created (a full
    // disk, a folder that cannot be written, something else where it belongs).
    bool lock(SavesFailure *failure);
    // As lock(), but this launcher's own work that holds it is waited for first, however long it
    // takes, unless cancel is set meanwhile (Cancelled then); waiting is called once as the wait
    // begins.
    bool lockAfterOwnWork(SavesFailure *failure, const CancelFlag *cancel,
                          const std::function<void()> &waiting = {});
    bool heldElsewhere() const { return m_heldElsewhere; }
    bool heldByThisLauncher() const { return m_heldByThisLauncher; }
    // Whether a backup, restore, repair or pre-launch copy of this process holds the lock now.
    static bool isHeldByThisLauncher(const QString &userDataDir);
    // Why lock() failed. Abandoned: no launcher works on these saves, but the lock an ended one
    // left cannot be replaced, so whatever it cut short waits for its repair.
    LockFile::Outcome outcome() const { return m_lock->outcome(); }
    // What lock() found when it failed, for a message made later (see lockFailureText).
    LockFailure failure() const { return m_lock->failure(); }
    // As lock(), for a restore: the launchers that find the lock held learn that it restores
    // (before its journal exists, its safety copy would read as a backup) from a mark beside the
    // lock file, a lock of its own that only a restore ever takes, before the saves' and let go
    // after them, so that no moment shows the saves' lock without it.
    bool lockToRestore(SavesFailure *failure);
    // The mark of a restore that holds the lock, beside the lock file.
    static QString restoringMarkPath(const QString &userDataDir);
    // Whether the mark there is one that a holder that has ended left, for the next holder to
    // remove.
    static bool isMarkLeftOver(const QString &userDataDir);
    // What another launcher of this computer holds the saves for now, by a look at the lock's
    // files that never takes the lock.
    static Holder holderNow(const QString &userDataDir);

private:
    bool take(Holder work, SavesFailure *failure);
    // Takes the mark before a restore takes the saves' lock; false when another launcher holds it.
    bool takeRestoringMark();
    void letGoOfRestoringMark();
    // What the holder of the lock does now, by its files; None when it has let the lock go.
    Holder otherWork() const;

    QString m_userDataDir;
    std::unique_ptr<LockFile> m_lock;
    bool m_held = false;
    bool m_heldElsewhere = false;
    bool m_heldByThisLauncher = false;
    std::unique_ptr<LockFile> m_restoring; // the mark, while held
};

// createBackup under the saves' lock: the backup on request and the copy before each launch. This
// launcher's own work that holds the lock is waited for (until cancel is set; waitingForOwnWork
// is called as that wait begins). heldElsewhere, when given, says whether it failed because
// another launcher holds the lock.
bool backUpSaves(const QString &userDataDir, const QString &suffix, QString *backupPath,
                 SavesFailure *failure, const QDateTime &now = QDateTime::currentDateTime(),
                 const CancelFlag *cancel = nullptr, const BackupCheck &check = {},
                 bool *heldElsewhere = nullptr, const std::function<void()> &waitingForOwnWork = {});

// A backup of the saves on request: as backUpSaves, but a copy that holds no save slot of
// titleIds is removed before it is ever listed, with NoSavesOf: a backup that restores nothing
// must not be reported made.
bool createSavesBackup(const QString &userDataDir, const QStringList &titleIds, const QString &suffix,
                       QString *backupPath, SavesFailure *failure,
                       const QDateTime &now = QDateTime::currentDateTime(),
                       const CancelFlag *cancel = nullptr);

} // namespace Launcher
