#pragma once

// The pure rules of starting the game: the Windows command line, the environment handed to
// the game and which of its windows counts as the game's window. Portable, so they are tested
// on every system.

#include "platform/process.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace Launcher {

namespace Platform {
struct WindowInfo;
}

struct DetectionCandidate;
struct GameProfile;

// One request to start the chosen game.
struct LaunchSpec
{
    const GameProfile *profile = nullptr; // only for the executable's name when exePath is empty
    QString exePath;
    QString workingDir;  // the game's root folder
    QString gameFolder;  // holds eboot.bin, sce_sys and sce_module
    QString userDataDir; // holds "home", the saves, and "savedata_backups"
    QStringList arguments;
    QList<QPair<QString, QString>> environment; // in order; an empty value removes the variable
    bool backupSaves = true;
};

// The launch of a chosen game: its executable, folders and profile arguments, with the given
// environment; the saves are copied first.
LaunchSpec launchSpecFor(const DetectionCandidate &game, const QList<QPair<QString, QString>> &environment);

// What the system is asked to start for a launch: the program, its arguments (also as the
// Windows command line), the environment block and the working folder.
Platform::SpawnRequest spawnRequest(const LaunchSpec &spec);

// Quotes one argument the way the Windows command-line splitting undoes it.
QString quoteWindowsArgument(const QString &text);

// The quoted program followed by its quoted arguments, separated by single blanks.
QString windowsCommandLine(const QString &nativeProgram, const QStringList &arguments);

// A running process's command line as the log shows that of a started one: the system's own
// text, or (where the system keeps a list) the list quoted the Windows way.
QString commandLineText(const Platform::ProcessCommand &command);

// The launcher's own environment with the pairs applied in order (an empty value removes the
// variable; names match without regard to letter case), as "NAME=VALUE" entries sorted by name.
QStringList buildEnvironment(const QList<QPair<QString, QString>> &pairs);

// The sort order of buildEnvironment: the names (text before the first "=") without case.
bool compareEnvironmentEntries(const QString &left, const QString &right);

// The entries each ended by a NUL, then one more NUL: what the system takes as an environment.
QString environmentBlock(const QStringList &entries);

// Whether a top-level window is the game's own: the game's process, visible, not owned by
// another window, not a console, titled.
bool isGameWindow(const Platform::WindowInfo &window, quint32 pid);

} // namespace Launcher
