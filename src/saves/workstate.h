#pragma once

// The saves manager's own tasks that write into the saves' folders, on pool threads: a backup or
// restore, and a repair, each with its start and end in one table. What busy and changingFiles
// read of them is said here too.

#include <QMetaObject>

namespace Launcher {

class WorkState
{
    Q_GADGET
public:
    // A backup or restore of this launcher (an operation) and a repair each run one at a time. A
    // repair starts only while no task of its own writes the saves; an operation may start beside
    // a repair that only looks again for the lock that this launcher's own work holds (its page
    // is not held then). The repair may be of the game set before: it runs on after a change of
    // game, and the new game's look waits for it.
    enum class Work { Idle, Operation, Repair, OperationAndRepair };
    Q_ENUM(Work)
    enum class Event { OperationStarted, OperationEnded, RepairStarted, RepairEnded };
    Q_ENUM(Event)

    WorkState() = default;
    explicit WorkState(Work work)
        : m_work(work)
    {
    }

    Work work() const { return m_work; }
    // A backup or restore runs: the page is busy, and Play waits for it.
    bool operationRunning() const { return m_work == Work::Operation || m_work == Work::OperationAndRepair; }
    // Some task of this launcher writes into the saves' folders.
    bool changingFiles() const { return m_work != Work::Idle; }

    // Whether the event can come while this work runs.
    static bool allows(Work work, Event event);
    // Moves on by the event. One that cannot come now is a fault; it changes nothing.
    void move(Event event);

private:
    Work m_work = Work::Idle;
};

} // namespace Launcher
