#pragma once

// What a repair did, kept on the disk beside the backups until a window has told it: a repair
// removes the journal it settled, and a process ended (or a window closed) between that and the
// notice would otherwise leave saves moved into backups that nobody named. Internal to src/saves.

#include "saves/saverepair.h"

#include <QByteArray>
#include <QString>

namespace Launcher {

QString repairRecordPath(const QString &userDataDir);

// The record's bytes for report; what a window that told report later removes (see
// forgetRepairRecord).
QByteArray repairRecordBytes(const SavesRepairReport &report);

// What the record on the disk tells; nothing when there is none or it cannot be read (it is
// then written over by the next repair).
SavesRepairReport readRepairRecord(const QString &userDataDir);

// Only under the saves' lock, before the journal goes.
bool writeRepairRecord(const QString &userDataDir, const SavesRepairReport &report,
                       FileFailure *failure = nullptr);

// Removes the record once a window has told it, unless a repair has written another since.
void forgetRepairRecord(const QString &userDataDir, const QByteArray &told);

// Adds what a later repair found to an earlier report: an item that both name keeps the later
// verdict alone.
void mergeRepairReports(SavesRepairReport *earlier, const SavesRepairReport &later);

} // namespace Launcher
