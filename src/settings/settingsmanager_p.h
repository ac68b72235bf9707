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

} // namespace Launcher::SettingsInternal
