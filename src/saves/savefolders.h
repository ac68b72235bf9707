#pragma once

// The two seams of every piece of work that moves the saves' folders (a restore, its repair):
// how a folder is moved, and whether the game runs at that moment.

#include "platform/status.h"

#include <QString>

#include <functional>

namespace Launcher {

// Moves a folder to a path where nothing exists yet, durably; never replaces what is there.
using FolderMove = std::function<Platform::Status(const QString &from, const QString &to)>;
Platform::Status moveFolderThrough(const QString &from, const QString &to);

// Whether the game runs at this moment; called on the restore's or the repair's thread.
using GameRunningCheck = std::function<bool()>;

} // namespace Launcher
