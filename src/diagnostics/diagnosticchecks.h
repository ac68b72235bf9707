#pragma once

// What the game's log says about its latest run, and the building blocks of the file and
// configuration checks.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Launcher {

struct GameLogInfo
{
    QString path;           // the log that was read, "/" separators
    qint64 size = 0;        // when it was opened; 0 when it could not be
    QString sessionStarted; // "yyyy-MM-dd HH:mm:ss" of the earliest "session started" line
    QString device;         // the earliest "Vulkan device" line's name, trimmed
};

// Only the head of the log is searched: the game writes both lines at its start.
inline constexpr qint64 gameLogHeadBytes = 1024 * 1024;
inline constexpr qint64 gameLogTailBytes = 256 * 1024;
inline constexpr qint64 launcherLogTailBytes = 128 * 1024;

// Safe on any thread; a log that cannot be read gives the empty record with its path.
GameLogInfo readGameLogInfo(const QString &path);

// Appends "[OK] text" or "[!!] text".
void appendCheckLine(QStringList &lines, bool ok, const QString &text);

} // namespace Launcher
