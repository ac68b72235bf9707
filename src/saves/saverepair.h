#pragma once

// The repair: settling at the next start what a launcher stopped half-way (a restore cut short,
// a backup cut short) left in the saves. Plain functions on copies of their inputs, so they run
// on pool threads.

#include "game/lockfile.h"
#include "saves/saverestore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace Launcher {

// What a repair did, by item ("<user>/savedata/<Title ID>").
struct SavesRepairReport
{
    QStringList completed; // the restore of these was finished
    QStringList undone;    // these hold the saves they had before that restore
    QStringList failed;    // left as they are; error says why
    // The journal says these were restored, yet neither the restored folder nor the one it
    // replaced is there: the item has no saves now (the previous ones are in safetyCopy, when
    // there is one).
    QStringList missing;
    // The game made these folders anew after the restore had set them aside and before its copy
    // was moved in: they hold only what the game wrote since, and the saves from before are in
    // keptAsBackups.
    QStringList gameWroteAnew;
    QString error;
    QString safetyCopy;        // the restore's "_before_restore" backup, when known
    QStringList keptAsBackups; // leftovers that may be wanted, now listed backups
    QString setAsideJournal;   // where a journal that could not be used was put; nothing was changed
    QString journalProblem;    // why it could not be used
    // Why the saves' lock could not be had (outcome Taken when it was): nothing was looked at.
    // Whatever holds it up (another launcher here or on another computer, a full disk) is waited
    // for: the repair is tried again later.
    LockFailure lockFailure;
    bool gameRunning = false; // the game was found running before a move: the rest waits

    bool anything() const
    {
        return !completed.isEmpty() || !undone.isEmpty() || !failed.isEmpty() || !missing.isEmpty() ||
               !gameWroteAnew.isEmpty() || !keptAsBackups.isEmpty() || !journalProblem.isEmpty();
    }
};

// Whether anything cut short is left in userDataDir for repairSaves to settle before the saves
// are used: a restore's journal or leftovers beside the game's save folders, a whole backup
// still marked as being written. Reads a few folders. A folder that only waits to be removed
// (see hasLeftoversToRemove) is no part of it.
bool needsRepair(const QString &userDataDir, const QStringList &titleIds);

// Whether folders that a removal left part-way wait for repairSaves to remove them: copies cut
// short among the backups, and a restore's folders hidden beside the saves for their removal.
// Never listed nor taken for saves, they need not hold anything up. Reads a few folders.
bool hasLeftoversToRemove(const QString &userDataDir, const QStringList &titleIds);

// Settles what a launcher stopped half-way left in userDataDir, under the saves' lock, and
// removes what waits to be removed. A
// restore's journal is used only when it names nothing but the restore's own folders beside each
// item's live folder; else it is set aside and nothing is changed. From the journal, an item cut
// between its two moves is finished and every other unfinished item keeps its live saves.
// Without a journal nothing the player wrote is deleted: a set-aside folder goes back in place
// when the live one is missing, and is kept as a listed backup otherwise. Backups cut short are
// removed, and a whole one still marked as being written is finished. Before each item's moves
// it asks gameRunning and looks at cancel: either stops it there, every item settled so far
// stays settled and the rest is left to the next repair.
SavesRepairReport repairSaves(const QString &userDataDir, const QStringList &titleIds,
                              const QDateTime &now = QDateTime::currentDateTime(),
                              const FolderMove &move = moveFolderThrough, const CancelFlag *cancel = nullptr,
                              const GameRunningCheck &gameRunning = {});

} // namespace Launcher
