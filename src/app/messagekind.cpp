/*
 * Maps each message kind to a fixed lowercase word; a value outside the enumerators also gives
 * "info".
 */
#include "app/messagekind.h"

namespace Launcher {

QString messageKindWord(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Ok:
        return QStringLiteral("ok");
    case MessageKind::Error:
        return QStringLiteral("error");
    case MessageKind::Info:
        break;
    }
    return QStringLiteral("info");
}

} // namespace Launcher
