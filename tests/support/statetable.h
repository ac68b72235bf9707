#pragma once

// For the tests of a state table of ours: every value of its enums, a value's name for a row's
// tag, and the states its allowed moves reach from one.

#include <QList>
#include <QMetaEnum>
#include <QSet>
#include <QStringList>

#include <optional>

namespace TestSupport {

template <typename Enum> QList<Enum> allOf()
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    QList<Enum> values;
    for (int i = 0; i < meta.keyCount(); ++i)
        values.append(Enum(meta.value(i)));
    return values;
}

template <typename Enum> const char *nameOf(Enum value)
{
    return QMetaEnum::fromType<Enum>().valueToKey(int(value));
}

// The states reached from start by any number of moves; next(state, event) is the state after
// the event, none where the event cannot come.
template <typename Event, typename State, typename Next> QSet<State> reachedFrom(State start, Next next)
{
    QSet<State> reached{start};
    QList<State> todo{start};
    while (!todo.isEmpty()) {
        const State from = todo.takeLast();
        for (Event event : allOf<Event>()) {
            const std::optional<State> to = next(from, event);
            if (to && !reached.contains(*to)) {
                reached.insert(*to);
                todo.append(*to);
            }
        }
    }
    return reached;
}

// The states that the moves do not reach from start, or from which start is not reached again,
// by name: none for a table with no dead end and nothing out of reach.
template <typename Event, typename State, typename Next> QStringList strandedFrom(State start, Next next)
{
    const QSet<State> reached = reachedFrom<Event>(start, next);
    QStringList stranded;
    for (State state : allOf<State>()) {
        if (!reached.contains(state) || !reachedFrom<Event>(state, next).contains(start))
            stranded.append(QString::fromLatin1(nameOf(state)));
    }
    return stranded;
}

} // namespace TestSupport
