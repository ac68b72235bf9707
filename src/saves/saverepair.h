#pragma once

// The repair: settling at the next start what a launcher stopped half-way (a restore cut short,
// a backup cut short) left in the saves. Plain functions on copies of their inputs, so they run
// on pool threads.

#include "game/cancelflag.h"
#include "game/foldertree.h"
#include "game/lockfile.h"
#include "saves/restorejournal.h"
#include "saves/savefolders.h"
#include "saves/savelisting.h"
#include "saves/saverestore.h"
#include "saves/savesrepairreport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Launcher {

// What the start's look, and each look of a repair that waits, finds: one listing of the backups
// folder by name only (what a write left there is told by its name; no backup is read) and a few
// folders of the saves. What waits among the backups (see listBackups' incomplete) is neither
// listed nor restored, and is settled once the backups' listing has met it.
struct SavesLook
{
    // A restore's journal, or a restore's folders beside the game's save folders: repairSaves
    // settles them before the saves are used.
    bool due = false;
    // What a process ended part-way left only to be removed: a restore's folders hidden beside
    // the saves for their removal, files of a write of the journal, the restore's mark or the
    // repair's record, and a restore's mark that no holder of the lock wrote. Never listed nor
    // taken for saves, they need not hold anything up.
    bool toRemove = false;
    bool toTell = false; // what a repair did, which no window has told yet
};
SavesLook lookAtTheSaves(const QString &userDataDir, const QStringList &titleIds);

bool needsRepair(const QString &userDataDir, const QStringList &titleIds);
bool hasLeftoversToRemove(const QString &userDataDir, const QStringList &titleIds);

// Settles what a launcher stopped half-way left in userDataDir, under the saves' lock, and
// removes what waits to be removed; tells with it what an earlier repair did that no window has
// told (see SaveManager). A
// restore's journal is used only when it names nothing but the restore's own folders beside each
// item's live folder; else it is set aside and nothing is changed. From the journal, an item cut
// between its two moves is finished and every other unfinished item keeps its live saves.
// Without a journal nothing the player wrote is deleted: a set-aside folder goes back in place
// when the live one is missing, and is kept as a listed backup otherwise. Backups cut short are
// removed, and a whole one still incomplete under its own name is finished. Before each item's moves
// it asks gameRunning and looks at cancel: either stops it there, every item settled so far
// stays settled and the rest is left to the next repair. Returns all that is told now in one
// report; notices: the same as each repair's notice to tell, oldest first (see RepairOutcome).
SavesRepairReport repairSaves(const QString &userDataDir, const QStringList &titleIds,
                              const QDateTime &now = QDateTime::currentDateTime(),
                              const FolderMove &move = moveFolderThrough, const CancelFlag *cancel = nullptr,
                              const GameRunningCheck &gameRunning = {}, const TreeRemoval &removal = {},
                              QList<SavesRepairReport> *notices = nullptr);

// What a look, at the start or again while a repair waits, comes to.
struct RepairOutcome
{
    enum class Kind {
        NothingDue,          // nothing to settle or tell; what only waited to be removed went
        Settled,             // report says what was settled or is told now
        WaitForGame,         // the game runs: nothing was moved
        WaitForLock,         // another launcher holds the saves, or no lock can be had (report.lockFailure)
        WaitForThisLauncher, // this launcher's own backup, restore or pre-launch copy holds them
    };
    Kind kind = Kind::NothingDue;
    SavesRepairReport report; // all that notices tell, in one, and why the repair waits
    // What each repair whose notice no window has shown did, this one's last: each is told on its
    // own, in this order, and kept on the disk until a window has shown it.
    QList<SavesRepairReport> notices;
};

// Looks whether anything is to be settled in userDataDir and settles it (see repairSaves), or
// tells what an earlier repair did that no window has shown. incomplete: what the backups'
// listing met among the backups. found is called, before any work, once something is due.
RepairOutcome lookAndRepair(const QString &userDataDir, const QStringList &titleIds,
                            const IncompleteBackups &incomplete, const QDateTime &now, const FolderMove &move,
                            const CancelFlag *cancel, const GameRunningCheck &gameRunning,
                            const std::function<void()> &found = {}, const TreeRemoval &removal = {});

} // namespace Launcher
