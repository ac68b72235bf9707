#pragma once

// The enums of the objects the launcher publishes, for the interface to compare with by name:
// the objects themselves reach it as root-context properties ("Saves"), never created there.

#include "saves/savemanager.h"

#include <QtQml/qqml.h>

namespace Launcher {

struct SaveManagerForeign
{
    Q_GADGET
    QML_FOREIGN(Launcher::SaveManager)
    QML_NAMED_ELEMENT(SaveManager)
    QML_UNCREATABLE("The save manager is published as Saves.")
};

} // namespace Launcher
