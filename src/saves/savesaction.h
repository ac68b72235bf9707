#pragma once

#include <QObject>

namespace Launcher {

namespace SavesActions {
Q_NAMESPACE

// What a press of Back up now, or of Restore on a backup that holds the game's saves, does now.
// The saves manager decides it and refuses by it; the page's buttons only show it. Acts: the work
// starts. Busy: this launcher's own listing, backup, restore or look for a repair runs: a press
// does nothing, and the button keeps the focus until it ends. Waits: a repair is due or waits, or
// another launcher holds the saves: the button keeps the focus too, and a press is answered with
// what it waits for. Off: it cannot act until the player does something (chooses a game; for a
// restore, closes the game): the button is disabled.
enum class Action { Acts, Busy, Waits, Off };
Q_ENUM_NS(Action)

} // namespace SavesActions

using SavesAction = SavesActions::Action;

} // namespace Launcher
