#pragma once

#include <QObject>

namespace Launcher {

namespace RepairWaits {
Q_NAMESPACE

// What a waiting repair waits for: the game to end, another launcher that holds the saves
// (Restore: to restore them), a launcher on another computer that holds them, or room to make the
// lock (or to replace the one an ended launcher left). NotWaiting while it works or when none is
// due. The repair's states give it, the saves manager publishes it, the page and Play's texts
// read it: one enum, so that none of them can drift from another.
enum class Wait { NotWaiting, Game, Lock, Restore, Remote, Disk };
Q_ENUM_NS(Wait)

} // namespace RepairWaits

using RepairWait = RepairWaits::Wait;

} // namespace Launcher
