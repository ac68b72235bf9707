#pragma once

#include <QObject>
#include <QString>

namespace Launcher {

namespace MessageKinds {
Q_NAMESPACE

// What a message for the player is: how its toast looks and how long it stands in sight.
enum class Kind { Info, Ok, Error };
Q_ENUM_NS(Kind)

} // namespace MessageKinds

using MessageKind = MessageKinds::Kind;

// The word the interface compares a message's kind with ("info", "ok", "error"): the messages'
// model gives it as its role, and nothing else in C++ speaks of a kind as a word.
QString messageKindWord(MessageKind kind);

} // namespace Launcher
