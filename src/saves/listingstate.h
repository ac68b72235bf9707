#pragma once

// The life of the saves manager's listing in one place: which listing step runs (its saves, then
// its backups) and what of the game set now has been listed, with every move between them and
// what each move tells the interface in one table. A move that cannot happen has no row.

#include <QFlags>
#include <QMetaObject>

namespace Launcher {

class ListingState
{
    Q_GADGET
public:
    // The listing under way: none, its saves (busy), or its backups after them (loading only).
    enum class Step { Idle, Saves, Backups };
    Q_ENUM(Step)
    // What of the game set now has been listed at least once.
    enum class Listed { Nothing, Saves, Both };
    Q_ENUM(Listed)
    // Started: a listing begins, overtaking any under way. SavesListed and BackupsListed: the
    // latest listing's step ended and its lists are taken. Dropped: the latest listing's result
    // is not taken (the game changed or the jobs were cancelled). GameChanged: another game is set
    // (a listing under way is dropped when its result arrives).
    enum class Event { Started, SavesListed, BackupsListed, Dropped, GameChanged };
    Q_ENUM(Event)
    // What the manager tells after a move: busyChanged, backupsLoadingChanged, and that a walk's
    // progress counts no more (the walk ended, was overtaken or dropped).
    enum class Tell { Busy = 0x1, BackupsLoading = 0x2, MeasuringEnds = 0x4 };
    Q_DECLARE_FLAGS(Told, Tell)
    Q_FLAG(Told)

    ListingState() = default;
    ListingState(Step step, Listed listed)
        : m_step(step)
        , m_listed(listed)
    {
    }

    Step step() const { return m_step; }
    Listed listed() const { return m_listed; }
    // The saves are being listed: the page is busy.
    bool listingSaves() const { return m_step == Step::Saves; }
    // A listing is under way, its saves or its backups (which may take long).
    bool underWay() const { return m_step != Step::Idle; }
    bool savesListed() const { return m_listed != Listed::Nothing; }
    bool backupsListed() const { return m_listed == Listed::Both; }

    // Whether the event can come while this step runs.
    static bool allows(Step step, Event event);
    // Moves on by the event and says what is to be told.
    Told move(Event event);

private:
    Step m_step = Step::Idle;
    Listed m_listed = Listed::Nothing;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ListingState::Told)

} // namespace Launcher
