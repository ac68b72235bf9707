#pragma once

// The repair: settling at the next start what a launcher stopped half-way (a restore cut short,
// a backup cut short) left in the saves. Plain functions on copies of their inputs, so they run
// on pool threads.

#include "game/fileutils.h"
#include "game/lockfile.h"
#include "saves/restorejournal.h"
#include "saves/savefolders.h"
#include "saves/savelisting.h"
#include "saves/saverestore.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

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

// What the start's look, and each look of a repair that waits, finds: one listing of the backups
// folder by name only (what a write left there is told by its name; no backup is read) and a few
// folders of the saves. What waits among the backups (see listBackups' incomplete) is neither
// listed nor restored, and is settled once the backups' listing has met it.
struct SavesLook
{
    // A restore's journal, or a restore's folders beside the game's save folders: repairSaves
    // settles them before the saves are used.
    bool due = false;
    // What a process ended part-way left only to be removed: a restore's folders hidden beside
    // the saves for their removal, files of a write of the journal, the restore's mark or the
    // repair's record, and a restore's mark that no holder of the lock wrote. Never listed nor
    // taken for saves, they need not hold anything up.
    bool toRemove = false;
    bool toTell = false; // what a repair did, which no window has told yet
};
SavesLook lookAtTheSaves(const QString &userDataDir, const QStringList &titleIds);

bool needsRepair(const QString &userDataDir, const QStringList &titleIds);
bool hasLeftoversToRemove(const QString &userDataDir, const QStringList &titleIds);

// Settles what a launcher stopped half-way left in userDataDir, under the saves' lock, and
// removes what waits to be removed; tells with it what an earlier repair did that no window has
// told (see SaveManager). A
// restore's journal is used only when it names nothing but the restore's own folders beside each
// item's live folder; else it is set aside and nothing is changed. From the journal, an item cut
// between its two moves is finished and every other unfinished item keeps its live saves.
// Without a journal nothing the player wrote is deleted: a set-aside folder goes back in place
// when the live one is missing, and is kept as a listed backup otherwise. Backups cut short are
// removed, and a whole one still incomplete under its own name is finished. Before each item's moves
// it asks gameRunning and looks at cancel: either stops it there, every item settled so far
// stays settled and the rest is left to the next repair.
SavesRepairReport repairSaves(const QString &userDataDir, const QStringList &titleIds,
                              const QDateTime &now = QDateTime::currentDateTime(),
                              const FolderMove &move = moveFolderThrough, const CancelFlag *cancel = nullptr,
                              const GameRunningCheck &gameRunning = {}, const TreeRemoval &removal = {});

// What a look, at the start or again while a repair waits, comes to.
struct RepairOutcome
{
    enum class Kind {
        NothingDue,          // nothing to settle or tell; what only waited to be removed went
        Settled,             // report says what was settled or is told now
        WaitForGame,         // the game runs: nothing was moved
        WaitForLock,         // another launcher holds the saves, or no lock can be had (report.lockFailure)
        WaitForThisLauncher, // this launcher's own backup, restore or pre-launch copy holds them
    };
    Kind kind = Kind::NothingDue;
    SavesRepairReport report;
};

// Looks whether anything is to be settled in userDataDir and settles it (see repairSaves), or
// tells what an earlier repair did that no window has shown. incomplete: what the backups'
// listing met among the backups. found is called, before any work, once something is due.
RepairOutcome lookAndRepair(const QString &userDataDir, const QStringList &titleIds,
                            const IncompleteBackups &incomplete, const QDateTime &now, const FolderMove &move,
                            const CancelFlag *cancel, const GameRunningCheck &gameRunning,
                            const std::function<void()> &found = {}, const TreeRemoval &removal = {});

} // namespace Launcher
