#pragma once

// What the saves page and its notices tell the user of backups, restores and repairs, in the
// language asked for. Internal to src/saves.

#include "saves/saverestore.h"
#include "saves/savesrepairreport.h"

#include <QString>

namespace Launcher {

// A backup made, naming its folder.
QString backupMessage(const QString &backupPath, bool russian);
// No backup made, and why.
QString noBackupMessage(const SavesFailure &failure, bool russian);

QString closeTheGameText(bool russian);

// What a restore did, and where the saves it replaced are.
QString restoreMessage(bool ok, const RestoreReport &report, bool russian);

// Why a record of the saves' own could not be opened (a folder in its place, a system error's
// meaning), else detail as the system says it.
QString openFailureText(const OpenFailure &failure, const QString &detail, bool russian);

// The sentence of the notice about a record that could not be written or told; empty for none.
QString repairRecordProblemText(const RepairRecordProblem &problem, bool russian);

// One notice for everything the start repaired.
QString repairMessage(const SavesRepairReport &report, bool russian);

} // namespace Launcher
