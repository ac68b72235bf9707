/*
 * Answers what a repair's stage means by looking it up in one constant table. The query functions
 * go from a stage to its row through rowOf, while lockWait goes the other way, from a report on
 * the lock to the stage whose row accepts it. No stage is kept here: the caller holds it, and the
 * answers depend on the arguments alone.
 */
#include "saves/repairstate.h"

#include <algorithm>
#include <iterator>

namespace Launcher {

namespace {

using Stage = RepairState::Stage;
using Wait = RepairWait;
using Outcome = LockFile::Outcome;

// The table fills these fields by position, and three neighbours are bools: swapping two of them
// here without changing the rows would still compile and give wrong answers.
struct Row
{
    Stage stage;
    bool holdsTheLists;
    bool waitsForTheLock;
    bool repairing;
    Wait wait;
    bool toldWhy;
    // For a wait for the lock: whether a look that could not have it waits in this state.
    bool (*fromLock)(Outcome outcome, bool anotherLauncherRestores);
};

constexpr Row rows[] = {
    {Stage::None, false, false, false, Wait::NotWaiting, false, nullptr},
    {Stage::Checking, true, false, false, Wait::NotWaiting, false, nullptr},
    {Stage::Due, true, false, true, Wait::NotWaiting, false, nullptr},
    {Stage::WaitingForGame, false, false, true, Wait::Game, false, nullptr},
    {Stage::WaitingForLock, false, true, true, Wait::Lock, false,
     [](Outcome outcome, bool restores) { return outcome == Outcome::Held && !restores; }},
    {Stage::WaitingForRestore, false, true, true, Wait::Restore, false,
     [](Outcome outcome, bool restores) { return outcome == Outcome::Held && restores; }},
    {Stage::WaitingForRemote, false, true, true, Wait::Remote, true,
     [](Outcome outcome, bool) { return outcome == Outcome::HeldFromAnotherComputer; }},
    {Stage::WaitingForRoom, false, true, true, Wait::Disk, true,
     [](Outcome outcome, bool) { return outcome == Outcome::Abandoned || outcome == Outcome::CannotCreate; }},
    // Never from a lock that another holds: the look follows this launcher's own work.
    {Stage::WaitingForThisLauncher, false, true, false, Wait::NotWaiting, false, nullptr},
};

// Where Q_ASSERT is compiled out, an unlisted stage gets the first row, so None must stay first:
// it holds nothing back and waits for nothing.
const Row &rowOf(Stage stage)
{
    const auto found = std::find_if(std::begin(rows), std::end(rows),
                                    [stage](const Row &row) { return row.stage == stage; });
    Q_ASSERT(found != std::end(rows));
    return found != std::end(rows) ? *found : rows[0];
}

} // namespace

bool RepairState::holdsTheLists(Stage stage)
{
    return rowOf(stage).holdsTheLists;
}

bool RepairState::waitsForTheLock(Stage stage)
{
    return rowOf(stage).waitsForTheLock;
}

bool RepairState::repairing(Stage stage)
{
    return rowOf(stage).repairing;
}

RepairWait RepairState::wait(Stage stage)
{
    return rowOf(stage).wait;
}

bool RepairState::toldWhy(Stage stage)
{
    return rowOf(stage).toldWhy;
}

RepairState::Stage RepairState::lockWait(const SavesRepairReport &report)
{
    // The conditions exclude one another, so the order of rows does not matter here: Held with
    // anotherLauncherRestores set fails for WaitingForLock and gives WaitingForRestore.
    for (const Row &row : rows) {
        if (row.fromLock && row.fromLock(report.lockFailure.outcome, report.anotherLauncherRestores))
            return row.stage;
    }
    return Stage::None;
}

} // namespace Launcher
