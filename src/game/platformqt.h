#pragma once

// The one crossing between Qt types and the platform layer's plain C++ types.

#include <QDateTime>
#include <QString>

#include <chrono>

#include <filesystem>
#include <string>

namespace Launcher {

// A path as the system holds it and back, losslessly: on Linux, bytes that are no valid UTF-8
// travel as the lone surrogates U+DC80..U+DCFF. Qt's own file classes cannot open such a
// path; hand it to the platform layer.
std::filesystem::path toNativePath(const QString &path);
QString fromNativePath(const std::filesystem::path &path);
QString fromUtf8(const std::string &text);
std::string toUtf8(const QString &text);
QDateTime fromSystemTime(std::chrono::system_clock::time_point time);

} // namespace Launcher
