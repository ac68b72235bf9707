#pragma once

#include "saves/repairwait.h"

#include <QString>

namespace Launcher {

// Why Play, backups and restores wait for the repair of the saves, in one text wherever it is
// shown (under Play, on the saves page, as the answer to a press of Play): by what the repair
// waits for (the game, another launcher, its restore, or what `reason` names as holding it, such
// as a lock file of another computer or a disk with no room for one), or that it works.
QString repairWaitText(RepairWait wait, const QString &reason, bool russian);

// Why backups, restores and Play wait while another launcher holds the saves: its restore, or
// else its backup.
QString heldElsewhereText(bool restoring, bool russian);

} // namespace Launcher
