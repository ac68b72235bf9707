#include "game/platformqt.h"

#include "platform/status.h"

#include <QDir>

namespace Launcher {

std::filesystem::path toNativePath(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    return std::filesystem::path(path.toStdString());
#endif
}

QString fromNativePath(const std::filesystem::path &path)
{
#ifdef _WIN32
    return QDir::fromNativeSeparators(QString::fromStdWString(path.wstring()));
#else
    return QString::fromStdString(path.string());
#endif
}

QString fromUtf8(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toUtf8(const QString &text)
{
    return text.toStdString();
}

QDateTime fromSystemTime(std::chrono::system_clock::time_point time)
{
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(qint64(sinceEpoch.count()));
}

QString describeFailure(const QString &step, const Platform::Status &status)
{
    return QStringLiteral("%1: %2 (%3)")
        .arg(step, fromUtf8(status.errorText), QString::number(status.errorCode));
}

} // namespace Launcher
