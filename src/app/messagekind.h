#pragma once

#include <QObject>

namespace Launcher {

namespace MessageKinds {
Q_NAMESPACE

// What a message for the player is: how its toast looks and how long it stands in sight. It goes
// in with the message and comes out of the messages' model as itself, so that the views compare
// it by its value and no word for it can drift from C++ to QML.
enum class Kind { Info, Ok, Error };
Q_ENUM_NS(Kind)

} // namespace MessageKinds

using MessageKind = MessageKinds::Kind;

} // namespace Launcher
