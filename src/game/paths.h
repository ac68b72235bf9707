#pragma once

// How this system's paths are compared, recognised and named. Paths may use "/" or "\".

#include <QString>

namespace Launcher {

// How this system compares paths: Windows ignores letter case, Linux does not ("Home" and
// "home" are two folders there, and a guard that folded case would reach the wrong one).
#ifdef Q_OS_WIN
inline constexpr Qt::CaseSensitivity pathCase = Qt::CaseInsensitive;
#else
inline constexpr Qt::CaseSensitivity pathCase = Qt::CaseSensitive;
#endif

// The folder of the user's local application data, where the launcher and each game keep
// theirs: LOCALAPPDATA with "/" separators, or the home folder + "/AppData/Local" when it is not
// set.
QString userSettingsRoot();

// path made absolute and cleaned: the text that isInsideFolder compares.
QString absoluteCleanPath(const QString &path);

// Whether path is root or lies below it, by their absolute, cleaned text.
bool isInsideFolder(const QString &root, const QString &path);

// A symbolic link or junction; false for a missing path.
bool isReparsePoint(const QString &path);

// Whether anything has the name path, a link that leads nowhere included: a look through links
// would call such a name free, and every move or folder made there would fail for ever.
bool isNameTaken(const QString &path);

// path itself when nothing is there, else the earliest free of path_2, path_3, ...
QString uniquePath(const QString &path);

} // namespace Launcher
