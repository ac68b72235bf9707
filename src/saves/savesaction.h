#pragma once

#include "app/pressaction.h"

namespace Launcher {

// What a press of Back up now, or of Restore on a backup that holds the game's saves, does now.
// The saves manager decides it and refuses by it. Busy: this launcher's own listing, backup,
// restore or look for a repair runs. Waits: a repair is due or waits, or another launcher holds
// the saves. Off: no game is chosen, or, for a restore, the game runs.
using SavesAction = PressAction;

} // namespace Launcher
