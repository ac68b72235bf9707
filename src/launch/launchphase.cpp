#include "launch/launchphase.h"

#include "game/statetable.h"

#include <QtGlobal>

namespace Launcher {

namespace {

using Phase = LaunchPhase::Phase;
using Event = LaunchPhase::Event;

using Move = StateMove<Phase, Event>;

// Only the time settles a game whose window cannot be looked up, and only the window one whose
// window can; either way a game once settled stays so until it ends.
constexpr Move moves[] = {
    {Phase::Idle, Event::LaunchPressed, Phase::Preparing},
    {Phase::Preparing, Event::LaunchFailed, Phase::Idle},
    {Phase::Preparing, Event::Spawned, Phase::OwnEarly},
    {Phase::Idle, Event::Adopted, Phase::AdoptedEarly},
    {Phase::OwnEarly, Event::WindowShown, Phase::OwnSettled},
    {Phase::OwnEarly, Event::EarlyCrashTimePassed, Phase::OwnSettled},
    {Phase::AdoptedEarly, Event::WindowShown, Phase::AdoptedSettled},
    {Phase::AdoptedEarly, Event::EarlyCrashTimePassed, Phase::AdoptedSettled},
    {Phase::OwnEarly, Event::Exited, Phase::Idle},
    {Phase::OwnSettled, Event::Exited, Phase::Idle},
    {Phase::AdoptedEarly, Event::Exited, Phase::Idle},
    {Phase::AdoptedSettled, Event::Exited, Phase::Idle},
};

const Move *moveOf(Phase phase, Event event)
{
    return rowOfMove(moves, phase, event);
}

} // namespace

bool LaunchPhase::ownLaunch() const
{
    return m_phase == Phase::Preparing || m_phase == Phase::OwnEarly || m_phase == Phase::OwnSettled;
}

bool LaunchPhase::holdsGame() const
{
    return m_phase != Phase::Idle && m_phase != Phase::Preparing;
}

bool LaunchPhase::early() const
{
    return m_phase == Phase::OwnEarly || m_phase == Phase::AdoptedEarly;
}

bool LaunchPhase::allows(Phase phase, Event event)
{
    return moveOf(phase, event) != nullptr;
}

void LaunchPhase::move(Event event)
{
    const Move *found = moveOf(m_phase, event);
    Q_ASSERT(found);
    if (found)
        m_phase = found->to;
}

} // namespace Launcher
