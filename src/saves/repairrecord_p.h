#pragma once

// What a repair did, kept on the disk beside the backups until a window has shown it: a repair
// removes the journal it settled, and a process ended (or a window closed) between that and the
// notice would otherwise leave saves moved into backups that nobody named. Internal to src/saves.

#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "saves/savesrepairreport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Launcher {

QString repairRecordPath(const QString &userDataDir);

// The largest record read: far above what a repair of every user's saves writes, and small
// enough that a record made by something else never becomes a notice that fills the screen.
inline constexpr qsizetype maxRepairRecordSize = 64 * 1024;

// The record's bytes for report told alone; what a window that showed report later removes (see
// forgetRepairRecord). Also how one notice is known among several: as this launcher writes it.
QByteArray repairRecordBytes(const SavesRepairReport &report);
// The record of several notices, oldest first; of one, as repairRecordBytes of it.
QByteArray repairRecordBytes(const QList<SavesRepairReport> &notices);

// What the record on the disk holds, read whole: Damaged (problem says why) when it was cut
// short, is no record this launcher writes, is too large or cannot be read. Changes nothing.
struct RepairRecord
{
    enum class State { Absent, Read, Damaged };
    State state = State::Absent;
    // Each repair whose notice no window has shown yet, oldest first: each is told, and goes, on
    // its own.
    QList<SavesRepairReport> notices;
    SavesRepairReport report; // all of notices in one, the later verdict of an item kept
    RepairRecordProblem problem;
};
RepairRecord readRepairRecord(const QString &userDataDir);

// All that reports say, merged in their order (see mergeRepairReports); one report as it is.
SavesRepairReport mergedReports(const QList<SavesRepairReport> &reports);

// What the earlier repairs did that no window has shown, to be told now, oldest first. With the
// saves' lock held, a damaged record is set aside (named after now) so that it is told once;
// without it, it stays where it is and is told as such.
QList<SavesRepairReport> untoldRepairs(const QString &userDataDir, const QDateTime &now, bool lockHeld);

// Only under the saves' lock, before the journal goes, as one replacement of the whole file (a
// process ended part-way leaves the record before or after it). False when it could not be
// written, with the file helper's failure; none when it would be larger than maxRepairRecordSize.
bool writeRepairRecord(const QString &userDataDir, const QList<SavesRepairReport> &notices,
                       FileFailure *failure = nullptr);
bool writeRepairRecord(const QString &userDataDir, const SavesRepairReport &report, FileFailure *failure = nullptr);

// Once a window has shown told (repairRecordBytes of the report shown): under the saves' lock,
// after this launcher's own work that holds it, takes that notice out of the record, the others
// staying, unless it is no longer there as told (a repair since has written it otherwise). False
// when the lock could not be had (another launcher holds it, or cancel was set), or the rest
// could not be written: the notice stays and is told again.
bool forgetRepairRecord(const QString &userDataDir, const QByteArray &told, const CancelFlag *cancel = nullptr);

// Adds what a later repair found to an earlier report: an item that both name keeps the later
// verdict alone.
void mergeRepairReports(SavesRepairReport *earlier, const SavesRepairReport &later);

// Takes out of report what told has said already (the same verdict of the same item, the same
// place, the same problem), so that one failure met by two repairs of one run is told once.
void removeWhatWasTold(SavesRepairReport *report, const SavesRepairReport &told);

// What report says that no earlier notice tells. A later repair of the same restore (the same
// safety copy, or none) that meets again what it could not settle says nothing new of it; the
// repair of another restore is news even where its verdicts are the same.
SavesRepairReport newsOf(const SavesRepairReport &report, const QList<SavesRepairReport> &earlier);

} // namespace Launcher
