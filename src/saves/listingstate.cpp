#include "saves/listingstate.h"

#include "game/statetable.h"

#include <algorithm>

namespace Launcher {

namespace {

using Step = ListingState::Step;
using Listed = ListingState::Listed;
using Event = ListingState::Event;
using Tell = ListingState::Tell;
using Told = ListingState::Told;

struct Row
{
    Step from;
    Event event;
    Step to;
    // What is listed after the move: at least this much, or nothing when forgotten.
    Listed atLeast;
    bool forgetsListed;
    Told told;
};

// A start is told as busy also when busy was set already: the interface counts on a notify per
// request. The saves' step hands over to the backups' without a word on loading.
constexpr Row rows[] = {
    {Step::Idle, Event::Started, Step::Saves, Listed::Nothing, false,
     Told(Tell::Busy) | Tell::BackupsLoading | Tell::MeasuringEnds},
    {Step::Saves, Event::Started, Step::Saves, Listed::Nothing, false,
     Told(Tell::Busy) | Tell::MeasuringEnds},
    {Step::Backups, Event::Started, Step::Saves, Listed::Nothing, false,
     Told(Tell::Busy) | Tell::MeasuringEnds},
    {Step::Saves, Event::SavesListed, Step::Backups, Listed::Saves, false, Told(Tell::Busy)},
    {Step::Backups, Event::BackupsListed, Step::Idle, Listed::Both, false,
     Told(Tell::BackupsLoading) | Tell::MeasuringEnds},
    {Step::Saves, Event::Dropped, Step::Idle, Listed::Nothing, false,
     Told(Tell::Busy) | Tell::BackupsLoading | Tell::MeasuringEnds},
    {Step::Backups, Event::Dropped, Step::Idle, Listed::Nothing, false,
     Told(Tell::BackupsLoading) | Tell::MeasuringEnds},
    // The listing under way goes on until its result arrives, to be dropped then.
    {Step::Idle, Event::GameChanged, Step::Idle, Listed::Nothing, true, {}},
    {Step::Saves, Event::GameChanged, Step::Saves, Listed::Nothing, true, {}},
    {Step::Backups, Event::GameChanged, Step::Backups, Listed::Nothing, true, {}},
};

} // namespace

bool ListingState::allows(Step step, Event event)
{
    return rowOfMove(rows, step, event) != nullptr;
}

ListingState::Told ListingState::move(Event event)
{
    const Row *found = rowOfMove(rows, m_step, event);
    // A step's result arrives only while that step is the latest listing's.
    Q_ASSERT(found);
    if (!found)
        return {};
    m_step = found->to;
    m_listed = found->forgetsListed ? Listed::Nothing : std::max(m_listed, found->atLeast);
    return found->told;
}

} // namespace Launcher
