#pragma once

// The steps of a restore that its repair takes too. Internal to src/saves.

#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "saves/restorejournal_p.h"
#include "saves/savelayout.h"
#include "saves/saverestore.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace Launcher {

// Everything a restore or its repair works with besides its items.
struct RestoreRun
{
    QString userDataDir;
    QString home;
    RestoreJournal journal;
    const FolderMove &move;
    const GameRunningCheck &gameRunning;
    const CancelFlag *cancel;
    const TreeRemoval &removal; // of the folders it discards; removeInside when empty

    QString backupPath() const { return backupsFolder(userDataDir) + QLatin1Char('/') + journal.backup; }
    QString safetyPath() const
    {
        return journal.safetyCopy.isEmpty()
                   ? QString()
                   : backupsFolder(userDataDir) + QLatin1Char('/') + journal.safetyCopy;
    }
    bool writeJournal(FileFailure *failure = nullptr) const { return journal.write(userDataDir, failure); }
};

// The staged copy is written down as given up before any of it goes: a process ended during its
// removal must never have a half-removed copy moved in at the next start. Without that in the
// journal the copy stays, unless the journal can go altogether.
void giveUpStaged(RestoreRun &run, RestoreItem &item);

// What became of the set-aside saves that had to be kept: listed backups of their own, or the
// items whose saves could not be kept, where those are now, with the reason.
struct KeptAside
{
    QStringList backups; // by path
    AsideLeft left;
    // Set-aside folders that the safety copy holds whole but that could not be removed: nothing
    // waits on them, they stay where they are and are removed at a later start, silently.
    AsideLeft stays;
};

// Writes down the name of the backup that the set-aside saves are about to go into; false when
// it cannot, and they stay where they are.
using KeptBackupNote = std::function<bool(const QString &backupName, FileFailure *failure)>;

// The note of a run's journal: item's kept backup written down in it.
KeptBackupNote journalNote(RestoreRun &run, RestoreItem &item);

// The player's saves from before a restore, set aside, moved among the backups as a listed
// backup of their own (copied, when they lie on another volume, until cancel is set); false with
// the reason in kept when they could not be, and where they are then.
bool keepAsBackup(const QString &userDataDir, const RestoreItem &item, const QString &aside,
                  const FolderMove &move, KeptAside *kept, const CancelFlag *cancel = nullptr,
                  const KeptBackupNote &note = {});

// The item's set-aside folder goes only when the restore's safety copy holds it whole, else it
// stays as a listed backup of its own, whose name the journal holds before the saves move.
// One that the safety copy holds and that cannot be removed is told in kept's stays.
void dropSetAside(RestoreRun &run, RestoreItem &item, KeptAside *kept);

// Whether a backup of the restore that set aside the folder at `aside` (its safety copy, known
// by the stamp in the folder's name) holds every file of it: then it is no more than a leftover.
bool safetyCopyHolds(const QString &userDataDir, const RestoreItem &item, const QString &aside);

} // namespace Launcher
