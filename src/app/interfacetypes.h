#pragma once

#include <QtGlobal>

// Registers the C++ types of the interface's module "Launcher" (its type registration, made by
// the build).
void qml_register_types_Launcher();

namespace Launcher {

// The module lives in a static library: a program that loads it calls this once, so that the
// linker keeps the module's type registration, which nothing else names.
inline void keepInterfaceTypes()
{
    volatile auto registration = &qml_register_types_Launcher;
    Q_UNUSED(registration);
}

} // namespace Launcher
