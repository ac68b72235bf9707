#pragma once

// The diagnostics' work on the shader cache and what is known of it, as the diagnostics manager
// keeps it: whether a refresh (which measures the cache among the rest) or a clear runs, whether
// figures for the game now are on show, and whether the latest clear failed. Every move is one
// row of a table, and what a move tells the interface is what it changed.

#include <QFlags>
#include <QMetaObject>

namespace Launcher {

class CacheState
{
    Q_GADGET
public:
    // The tasks under way: a refresh and a clear may run side by side.
    enum class Work { Idle, Refreshing, Clearing, RefreshingAndClearing };
    Q_ENUM(Work)
    // RefreshStarted, RefreshEnded: a refresh task (one asked while another runs waits for it).
    // Measured: figures for the game now were taken. GameChanged: the figures on show are
    // another game's. ClearStarted, ClearEnded: the removal on a pool thread.
    // ClearSucceeded, ClearFailed: the outcome of a clear, or of a request left for the running
    // game. Cancelled: the program ends its tasks; what they bring is not applied.
    enum class Event {
        RefreshStarted,
        RefreshEnded,
        Measured,
        GameChanged,
        ClearStarted,
        ClearEnded,
        ClearSucceeded,
        ClearFailed,
        Cancelled
    };
    Q_ENUM(Event)
    // What the manager tells after a move: loadingChanged, clearingChanged, lastClearFailedChanged.
    enum class Tell { Loading = 0x1, Clearing = 0x2, LastClearFailed = 0x4 };
    Q_DECLARE_FLAGS(Told, Tell)
    Q_FLAG(Told)

    CacheState() = default;
    CacheState(Work work, bool known, bool lastClearFailed)
        : m_work(work)
        , m_known(known)
        , m_lastClearFailed(lastClearFailed)
    {
    }

    Work work() const { return m_work; }
    bool loading() const { return m_work == Work::Refreshing || m_work == Work::RefreshingAndClearing; }
    bool clearing() const { return m_work == Work::Clearing || m_work == Work::RefreshingAndClearing; }
    // Figures measured for the game now are on show.
    bool known() const { return m_known; }
    bool lastClearFailed() const { return m_lastClearFailed; }

    // Whether the event can come while this work runs.
    static bool allows(Work work, Event event);
    // Moves on by the event and says what changed. One that cannot come now is a fault; it
    // changes nothing.
    Told move(Event event);

private:
    Work m_work = Work::Idle;
    bool m_known = false;
    bool m_lastClearFailed = false;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(CacheState::Told)

} // namespace Launcher
