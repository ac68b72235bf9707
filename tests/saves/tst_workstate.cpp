// The saves manager's own tasks on the saves: every move the table allows, checked against the
// rules it must keep (a backup or restore and a repair each run one at a time, each runs until its
// own end and no other's, a repair never starts beside a task of this launcher, and what busy and
// changingFiles read follows from what runs), and every work reached and left.

#include "saves/workstate.h"

#include "statetable.h"

#include <QTest>

using namespace Launcher;
using TestSupport::allOf;
using TestSupport::nameOf;

namespace {

using Work = WorkState::Work;
using Event = WorkState::Event;

// What the table's moves are held to: the works that hold a repair, by their names.
bool repairRunning(const WorkState &state)
{
    return state.work() == Work::Repair || state.work() == Work::OperationAndRepair;
}

} // namespace

class WorkStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachAllowedMoveKeepsTheRules_data();
    void eachAllowedMoveKeepsTheRules();
    void aTaskStartsAndEndsOnlyWhereItCan();
    void everyWorkIsReachedAndLeft();
};

void WorkStateTest::eachAllowedMoveKeepsTheRules_data()
{
    QTest::addColumn<Work>("from");
    QTest::addColumn<Event>("event");
    for (Work from : allOf<Work>()) {
        for (Event event : allOf<Event>()) {
            if (WorkState::allows(from, event))
                QTest::addRow("%s, %s", nameOf(from), nameOf(event)) << from << event;
        }
    }
}

void WorkStateTest::eachAllowedMoveKeepsTheRules()
{
    QFETCH(Work, from);
    QFETCH(Event, event);
    const WorkState before(from);
    WorkState moved = before;
    moved.move(event);

    // No operation or repair is lost or doubled: each starts only when none of its own runs, and
    // runs until its own end, whatever the other does.
    if (event == Event::OperationStarted || event == Event::OperationEnded)
        QCOMPARE(before.operationRunning(), event == Event::OperationEnded);
    if (event == Event::RepairStarted || event == Event::RepairEnded)
        QCOMPARE(repairRunning(before), event == Event::RepairEnded);
    QCOMPARE(moved.operationRunning(), event == Event::OperationStarted ||
                                           (before.operationRunning() && event != Event::OperationEnded));
    QCOMPARE(repairRunning(moved),
             event == Event::RepairStarted || (repairRunning(before) && event != Event::RepairEnded));
    // A repair would take a backup or restore half-made for one cut short.
    if (event == Event::RepairStarted)
        QVERIFY(!before.changingFiles());
    // The files change while either task runs, whichever of them; busy reads the operation alone.
    QCOMPARE(moved.changingFiles(), moved.operationRunning() || repairRunning(moved));
}

// What the manager counts on: an operation may start beside a running repair (one that only
// looks again for this launcher's own lock), a repair only when nothing of its own runs, and an
// end comes only for what runs.
void WorkStateTest::aTaskStartsAndEndsOnlyWhereItCan()
{
    for (Work work : allOf<Work>()) {
        const WorkState state(work);
        const QByteArray tag = nameOf(work);
        QVERIFY2(WorkState::allows(work, Event::OperationStarted) == !state.operationRunning(), tag);
        QVERIFY2(WorkState::allows(work, Event::OperationEnded) == state.operationRunning(), tag);
        QVERIFY2(WorkState::allows(work, Event::RepairStarted) == !state.changingFiles(), tag);
        QVERIFY2(WorkState::allows(work, Event::RepairEnded) == repairRunning(state), tag);
    }
}

// No work is a dead end and none is out of reach.
void WorkStateTest::everyWorkIsReachedAndLeft()
{
    const auto next = [](Work from, Event event) -> std::optional<Work> {
        if (!WorkState::allows(from, event))
            return std::nullopt;
        WorkState state(from);
        state.move(event);
        return state.work();
    };
    QCOMPARE(TestSupport::strandedFrom<Event>(Work::Idle, next), QStringList());
}

QTEST_GUILESS_MAIN(WorkStateTest)
#include "tst_workstate.moc"
