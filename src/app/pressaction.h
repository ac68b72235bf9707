#pragma once

#include <QObject>

namespace Launcher {

namespace PressActions {
Q_NAMESPACE

// What a press of a button does now, as the object that owns its work decides it and refuses
// by it; the button only shows it. Acts: the work starts. Busy: the work that the button started
// runs: a press does nothing, and the button keeps the focus (a disabled one would hand it to the
// control beside it, which a quick second key then presses) until it ends. Waits: something
// outside the button keeps it from acting: it keeps the focus too, and a press is answered with
// what it waits for. Off: it cannot act until the player does something else: the button is
// disabled.
enum class Action { Acts, Busy, Waits, Off };
Q_ENUM_NS(Action)

} // namespace PressActions

using PressAction = PressActions::Action;

} // namespace Launcher
