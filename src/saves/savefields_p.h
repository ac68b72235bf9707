#pragma once

// The one way the saves' own records on the disk (the restore's journal, the repair's notice)
// write a text into a field of a line: each record starts with its name and a version, one line
// per entry, fields split by tabs. Internal to src/saves.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <optional>

namespace Launcher {

// A text as percent-encoded UTF-8, so that a tab or a line end in a name never splits a line.
// A name that is no valid text (a lone UTF-16 unit, as Windows allows and as a byte that is no
// UTF-8 is held on Linux) keeps that unit in UTF-8's three-byte form, so it comes back as it was.
QByteArray encodeField(const QString &text);

// The text of a field; nothing when it is no field that encodeField writes (a record damaged or
// of another kind).
std::optional<QString> decodeField(const QByteArray &field);

// An enum's value with the name a record gives it on the disk. A record names its values through
// such a table, by enumerator, never by a value's place in its enum: a value put anywhere in the
// enum changes nothing that an old record means.
template <typename Enum> struct DiskName
{
    Enum value;
    const char *name;
};

// The value the table gives that name; none for a name it lacks.
template <typename Enum, std::size_t count>
std::optional<Enum> valueNamed(const DiskName<Enum> (&table)[count], const QByteArray &name)
{
    for (const DiskName<Enum> &entry : table) {
        if (name == entry.name)
            return entry.value;
    }
    return std::nullopt;
}

// The name the table gives value; empty for a value it lacks.
template <typename Enum, std::size_t count>
QByteArray nameOf(const DiskName<Enum> (&table)[count], Enum value)
{
    for (const DiskName<Enum> &entry : table) {
        if (entry.value == value)
            return entry.name;
    }
    return {};
}

// The value that an earlier version wrote as number, from then: the enum's values as that version
// numbered them, in their order then. None for a number it never wrote.
template <typename Enum, std::size_t count>
std::optional<Enum> valueNumbered(const Enum (&then)[count], qint64 number)
{
    if (number < 0 || number >= qint64(count))
        return std::nullopt;
    return then[number];
}

} // namespace Launcher
