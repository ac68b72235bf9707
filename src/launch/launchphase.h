#pragma once

// Where a launch or a watched game stands, as the process manager keeps it: whether the press of
// Play made it, and, while a game is held, whether an exit now is an early crash. Every move
// between the phases is one row of a table; a move that cannot happen has no row.

#include <QMetaObject>

namespace Launcher {

class LaunchPhase
{
    Q_GADGET
public:
    // Idle: no launch under way and no game held. Preparing: Play was pressed, the files are
    // checked and the saves copied. Own* and Adopted*: a game is held, started by Play or found
    // running. *Early: neither its window was seen nor has it lived the early-crash time, so a
    // failing exit is an early crash; *Settled: one of them happened.
    enum class Phase { Idle, Preparing, OwnEarly, OwnSettled, AdoptedEarly, AdoptedSettled };
    Q_ENUM(Phase)
    // LaunchPressed: Play. LaunchFailed: the preparation or the start failed. Spawned: Play's
    // game was created. Adopted: a game found running is held. WindowShown, EarlyCrashTimePassed:
    // what settles a game. Exited: the game held ended.
    enum class Event {
        LaunchPressed,
        LaunchFailed,
        Spawned,
        Adopted,
        WindowShown,
        EarlyCrashTimePassed,
        Exited
    };
    Q_ENUM(Event)

    LaunchPhase() = default;
    explicit LaunchPhase(Phase phase)
        : m_phase(phase)
    {
    }

    Phase phase() const { return m_phase; }
    // Play made the launch under way or the game held.
    bool ownLaunch() const;
    bool holdsGame() const;
    // A launch is under way or a game is held: Play is not offered.
    bool busy() const { return m_phase != Phase::Idle; }
    // A failing exit now is an early crash.
    bool early() const;

    // Whether the event can come in this phase.
    static bool allows(Phase phase, Event event);
    // Moves on by the event. One that cannot come in this phase is a fault; it changes nothing.
    void move(Event event);

private:
    Phase m_phase = Phase::Idle;
};

} // namespace Launcher
