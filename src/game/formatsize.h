#pragma once

#include <QString>

namespace Launcher {

// "1023 B", "1 KB", "1.0 MB", "1.00 GB"; Russian units and a decimal comma when russian.
QString formatSize(qint64 bytes, bool russian);

} // namespace Launcher
