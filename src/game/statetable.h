#pragma once

// The lookup of our state tables: each keeps its moves as rows of a constant array, one row per
// state it may move from and event that may come then.

#include <cstddef>

namespace Launcher {

// A move that changes the state alone.
template <typename State, typename Event> struct StateMove
{
    State from;
    Event event;
    State to;
};

// The row of the move from this state by this event; none where the event cannot come then.
template <typename Row, std::size_t count, typename State, typename Event>
const Row *rowOfMove(const Row (&rows)[count], State from, Event event)
{
    for (const Row &row : rows) {
        if (row.from == from && row.event == event)
            return &row;
    }
    return nullptr;
}

} // namespace Launcher
