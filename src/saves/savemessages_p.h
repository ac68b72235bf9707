#pragma once

// What the saves page and its notices tell the user of backups, restores and repairs, in the
// language asked for. Internal to src/saves.

#include "saves/saverepair.h"
#include "saves/saverestore.h"

#include <QString>

namespace Launcher {

// A backup made (detail: its folder) or not (detail: why).
QString backupMessage(bool ok, const QString &detail, bool russian);

// Why a backup on request waits while this launcher copies the saves before the game starts.
QString launchCopiesTheSavesText(bool russian);

QString closeTheGameText(bool russian);

// What a restore did, and where the saves it replaced are.
QString restoreMessage(bool ok, const RestoreReport &report, bool russian);

// Why a record of the saves' own could not be opened (a folder in its place, a system error's
// meaning), else detail as the system says it.
QString openFailureText(const OpenFailure &failure, const QString &detail, bool russian);

// One notice for everything the start repaired.
QString repairMessage(const SavesRepairReport &report, bool russian);

} // namespace Launcher
