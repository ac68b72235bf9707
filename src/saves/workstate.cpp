#include "saves/workstate.h"

#include "game/statetable.h"

#include <QtGlobal>

namespace Launcher {

namespace {

using Work = WorkState::Work;
using Event = WorkState::Event;

// Each task ends by its own end only, leaving the other be; a repair never starts beside an
// operation, which would find its copy half-made and take it for one cut short.
constexpr StateMove<Work, Event> moves[] = {
    {Work::Idle, Event::OperationStarted, Work::Operation},
    {Work::Repair, Event::OperationStarted, Work::OperationAndRepair},
    {Work::Operation, Event::OperationEnded, Work::Idle},
    {Work::OperationAndRepair, Event::OperationEnded, Work::Repair},
    {Work::Idle, Event::RepairStarted, Work::Repair},
    {Work::Repair, Event::RepairEnded, Work::Idle},
    {Work::OperationAndRepair, Event::RepairEnded, Work::Operation},
};

} // namespace

bool WorkState::allows(Work work, Event event)
{
    return rowOfMove(moves, work, event) != nullptr;
}

void WorkState::move(Event event)
{
    const auto *found = rowOfMove(moves, m_work, event);
    Q_ASSERT(found);
    if (found)
        m_work = found->to;
}

} // namespace Launcher
