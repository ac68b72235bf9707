#pragma once

// What a repair did and why its record could not be kept or told: data only, so that the record
// on the disk, the notices and the repair itself can all hold it without including one another.

#include "game/filefailure.h"
#include "game/lockfile.h"
#include "game/openfile.h"
#include "saves/restorejournal.h"
#include "saves/saverestore.h"
#include "saves/savesfailure.h"

#include <QList>
#include <QMetaObject>
#include <QString>
#include <QStringList>

namespace Launcher {

// Why what a repair did could not be kept on the disk until a window has shown it, or why the
// record of an earlier repair could not be told.
struct RepairRecordProblem
{
    Q_GADGET
public:
    enum class Kind {
        None,
        NotWritten, // writeFailure: why, none when it was too large; the journal stays, so the next
                    // start tells it again
        CutShort,   // the record ends before its last line
        Unknown,    // not a record this launcher writes
        TooLarge,   // larger than any record this launcher writes
        Unreadable, // readFailure: why
    };
    Q_ENUM(Kind)
    Kind kind = Kind::None;
    // Why, in the words a record of version 2 or older wrote down; a record since keeps why as
    // readFailure and writeFailure.
    QString detail;
    OpenFailure readFailure;
    // Of a record that could not be told: where it was set aside, or where it stays when it
    // could not be.
    QString putAway;
    QString stays;
    FileFailure writeFailure;

    bool isEmpty() const { return kind == Kind::None; }
    bool operator==(const RepairRecordProblem &other) const
    {
        // The write's failure by what tells one apart from another: its kind, step and path.
        return kind == other.kind && detail == other.detail && readFailure == other.readFailure &&
               putAway == other.putAway && stays == other.stays &&
               writeFailure.kind == other.writeFailure.kind && writeFailure.step == other.writeFailure.step &&
               writeFailure.path == other.writeFailure.path;
    }
};

// What a repair did, by item ("<user>/savedata/<Title ID>").
struct SavesRepairReport
{
    QStringList completed; // the restore of these was finished
    QStringList undone;    // these hold the saves they had before that restore
    QStringList failed;    // left as they are; error says why
    // The journal says these were restored, yet neither the restored folder nor the one it
    // replaced is there: the item has no saves now (the previous ones are in safetyCopy, when
    // there is one).
    QStringList missing;
    // The game made these folders anew after the restore had set them aside and before its copy
    // was moved in: they hold only what the game wrote since, and the saves from before are in
    // keptAsBackups; earlierSaves says which backup holds each one's.
    QStringList gameWroteAnew;
    QList<SavesPlace> earlierSaves;
    SavesFailure error;
    QString safetyCopy;            // the restore's "_before_restore" backup, when known
    QStringList keptAsBackups;     // set-aside saves that may be wanted, now listed backups
    QString putAwayJournal;        // where a journal that could not be used was put; nothing was changed
    JournalProblem journalProblem; // why it could not be used
    // With such a journal: items whose live folder is missing, and the restore's folder beside it
    // that holds their saves (put back in place at the next start, which needs no journal).
    QList<SavesPlace> waitingAside;
    // Why the saves' lock could not be had (outcome Taken when it was): nothing was looked at.
    // Whatever holds it up (another launcher here or on another computer, a full disk) is waited
    // for: the repair is tried again later.
    LockFailure lockFailure;
    // The lock was held by this launcher's own backup, restore or pre-launch copy: waited for as
    // its own, never told as another launcher's.
    bool heldByThisLauncher = false;
    // Another launcher holds it to restore the saves: no work of its was cut short, it is
    // waited for as a restore under way.
    bool anotherLauncherRestores = false;
    bool gameRunning = false; // the game was found running before a move: the rest waits
    // The saves a restore set aside that could not be kept as a backup, by item: the item keeps
    // its own verdict, and the journal stays so that the next start tries again.
    AsideLeft asideLeft;
    RepairRecordProblem recordProblem;

    bool anything() const
    {
        return !completed.isEmpty() || !undone.isEmpty() || !failed.isEmpty() || !missing.isEmpty() ||
               !gameWroteAnew.isEmpty() || !keptAsBackups.isEmpty() || !journalProblem.isEmpty() ||
               !asideLeft.isEmpty() || !recordProblem.isEmpty();
    }
    // Everything the repair found was settled: no item failed or left set-aside saves it could
    // not keep, and the journal could be used. Only then does the journal go, and does its notice
    // read as done.
    bool settledEverything() const
    {
        return failed.isEmpty() && journalProblem.isEmpty() && asideLeft.isEmpty();
    }
};

} // namespace Launcher
