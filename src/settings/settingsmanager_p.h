#pragma once

// Names and helpers shared by the sources of the settings manager.

#include "game/tomldocument.h"

#include <QString>
#include <QStringList>

namespace Launcher::SettingsInternal {

inline const QString windowedMode = QStringLiteral("windowed");
inline const QString borderlessMode = QStringLiteral("borderless");
inline const QString exclusiveMode = QStringLiteral("exclusive");
inline const QString standardProfile = QStringLiteral("standard");
inline const QString experimentalProfile = QStringLiteral("experimental");
inline const QString fullscreenId = QStringLiteral("display.fullscreen");
inline const QString fullscreenModeId = QStringLiteral("display.fullscreenMode");
inline const QString widthId = QStringLiteral("display.width");
inline const QString heightId = QStringLiteral("display.height");

// The stored rows a composite row stands for; empty for every other id.
QStringList storedRowsOf(const QString &id);

// The first entry of a user file that sets a table of the catalogue without a header of its own
// (a dotted key such as Display.width, or an inline table): the launcher cannot add a key to such
// a table without defining it twice, and the rows would not show those values. Null when the
// file has none; table receives the table's name.
const TomlEntry *headerlessCatalogueTable(const TomlDocument &document, QString *table);

} // namespace Launcher::SettingsInternal
