#pragma once

// The repair's states as the saves manager keeps them for the game set now, and what each one
// means for the lists, the saves' lock and the page, in one table: a state added or regrouped is
// changed in one row.

#include "saves/repairwait.h"
#include "saves/saverepair.h"

#include <QMetaObject>

namespace Launcher {

struct RepairState
{
    Q_GADGET
public:
    // Checking: whether anything is to be settled is being looked at; Due: it is being settled.
    // WaitingForThisLauncher: this launcher's own backup, restore or pre-launch copy holds the
    // saves, and the look follows it; nothing is known to be due meanwhile.
    enum class Stage {
        None,
        Checking,
        Due,
        WaitingForGame,
        WaitingForLock,
        WaitingForRestore,
        WaitingForRemote,
        WaitingForRoom,
        WaitingForThisLauncher
    };
    Q_ENUM(Stage)

    // The lists wait while it looks or works: what it moves would be listed half-way.
    static bool holdsTheLists(Stage stage);
    // It looks again, every second, for the saves' lock (or for this launcher's own work).
    static bool waitsForTheLock(Stage stage);
    // The page says that the saves are being repaired or that the repair waits; backups and
    // restores wait for it.
    static bool repairing(Stage stage);
    static RepairWait wait(Stage stage);
    // Why the lock cannot be had is told (the lock file and its holder, which the user can clear).
    static bool toldWhy(Stage stage);
    // What a repair waits for when the saves' lock could not be had (report.lockFailure); None when
    // it was had. None of these ends the wait for good: the holder here or on another computer
    // may end, the disk may get room, and what stands in the lock's way may be removed.
    static Stage lockWait(const SavesRepairReport &report);
};

} // namespace Launcher
