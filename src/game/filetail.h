#pragma once

#include <QString>

namespace Launcher {

// The last whole lines (at most maxLines, within the last maxBytes) of a text file, LF-joined;
// "" when it cannot be read.
QString readFileTail(const QString &path, qint64 maxBytes, int maxLines);

} // namespace Launcher
