#pragma once

// The one way the saves' own records on the disk (the restore's journal, the repair's notice)
// write a text into a field of a line: each record starts with its name and a version, one line
// per entry, fields split by tabs. Internal to src/saves.

#include <QByteArray>
#include <QString>

#include <optional>

namespace Launcher {

// A text as percent-encoded UTF-8, so that a tab or a line end in a name never splits a line.
// A name that is no valid text (a lone UTF-16 unit, as Windows allows and as a byte that is no
// UTF-8 is held on Linux) keeps that unit in UTF-8's three-byte form, so it comes back as it was.
QByteArray encodeField(const QString &text);

// The text of a field; nothing when it is no field that encodeField writes (a record damaged or
// of another kind).
std::optional<QString> decodeField(const QByteArray &field);

} // namespace Launcher
