#include "diagnostics/cachestate.h"

#include "game/statetable.h"

#include <QtGlobal>

namespace Launcher {

namespace {

using Work = CacheState::Work;
using Event = CacheState::Event;

// What a move does to the figures and to the latest clear's outcome.
enum class Mark { Keep, Set, Reset };

struct Move
{
    Work from;
    Event event;
    Work to;
    Mark known;
    Mark lastClearFailed;
};

// A refresh and a clear each start only when none of their own runs (a refresh asked meanwhile
// waits, a clear is refused), and each ends without touching the other. A clear's outcome comes
// once its removal has ended, or at once for a request left for the running game. Whatever runs,
// a measurement may arrive and the game may change, and the end of the program stops it all.
constexpr Move moves[] = {
    {Work::Idle, Event::RefreshStarted, Work::Refreshing, Mark::Keep, Mark::Keep},
    {Work::Clearing, Event::RefreshStarted, Work::RefreshingAndClearing, Mark::Keep, Mark::Keep},
    {Work::Refreshing, Event::RefreshEnded, Work::Idle, Mark::Keep, Mark::Keep},
    {Work::RefreshingAndClearing, Event::RefreshEnded, Work::Clearing, Mark::Keep, Mark::Keep},
    {Work::Idle, Event::ClearStarted, Work::Clearing, Mark::Keep, Mark::Keep},
    {Work::Refreshing, Event::ClearStarted, Work::RefreshingAndClearing, Mark::Keep, Mark::Keep},
    {Work::Clearing, Event::ClearEnded, Work::Idle, Mark::Keep, Mark::Keep},
    {Work::RefreshingAndClearing, Event::ClearEnded, Work::Refreshing, Mark::Keep, Mark::Keep},
    {Work::Idle, Event::ClearSucceeded, Work::Idle, Mark::Keep, Mark::Reset},
    {Work::Refreshing, Event::ClearSucceeded, Work::Refreshing, Mark::Keep, Mark::Reset},
    {Work::Idle, Event::ClearFailed, Work::Idle, Mark::Keep, Mark::Set},
    {Work::Refreshing, Event::ClearFailed, Work::Refreshing, Mark::Keep, Mark::Set},
    {Work::Idle, Event::Measured, Work::Idle, Mark::Set, Mark::Keep},
    {Work::Refreshing, Event::Measured, Work::Refreshing, Mark::Set, Mark::Keep},
    {Work::Clearing, Event::Measured, Work::Clearing, Mark::Set, Mark::Keep},
    {Work::RefreshingAndClearing, Event::Measured, Work::RefreshingAndClearing, Mark::Set, Mark::Keep},
    {Work::Idle, Event::GameChanged, Work::Idle, Mark::Reset, Mark::Keep},
    {Work::Refreshing, Event::GameChanged, Work::Refreshing, Mark::Reset, Mark::Keep},
    {Work::Clearing, Event::GameChanged, Work::Clearing, Mark::Reset, Mark::Keep},
    {Work::RefreshingAndClearing, Event::GameChanged, Work::RefreshingAndClearing, Mark::Reset, Mark::Keep},
    {Work::Idle, Event::Cancelled, Work::Idle, Mark::Keep, Mark::Keep},
    {Work::Refreshing, Event::Cancelled, Work::Idle, Mark::Keep, Mark::Keep},
    {Work::Clearing, Event::Cancelled, Work::Idle, Mark::Keep, Mark::Keep},
    {Work::RefreshingAndClearing, Event::Cancelled, Work::Idle, Mark::Keep, Mark::Keep},
};

bool marked(Mark mark, bool was)
{
    return mark == Mark::Keep ? was : mark == Mark::Set;
}

} // namespace

bool CacheState::allows(Work work, Event event)
{
    return rowOfMove(moves, work, event) != nullptr;
}

CacheState::Told CacheState::move(Event event)
{
    const Move *found = rowOfMove(moves, m_work, event);
    Q_ASSERT(found);
    if (!found)
        return {};
    const CacheState before = *this;
    m_work = found->to;
    m_known = marked(found->known, m_known);
    m_lastClearFailed = marked(found->lastClearFailed, m_lastClearFailed);
    Told told;
    told.setFlag(Tell::Loading, loading() != before.loading());
    told.setFlag(Tell::Clearing, clearing() != before.clearing());
    told.setFlag(Tell::LastClearFailed, m_lastClearFailed != before.m_lastClearFailed);
    return told;
}

} // namespace Launcher
