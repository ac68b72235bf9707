#include "game/platformqt.h"

#include <QDir>

#include <algorithm>

namespace Launcher {

#ifndef _WIN32
namespace {

// A Linux name is any bytes, not necessarily UTF-8. A byte that is no part of valid UTF-8 is
// carried as the lone surrogate U+DC00 + byte, which valid UTF-8 can never produce, so that a
// name read from the system is found, copied and removed under exactly the bytes it has.
constexpr char16_t escapedByteBase = 0xDC00;

bool isEscapedByte(char16_t unit)
{
    return unit >= escapedByteBase + 0x80 && unit <= escapedByteBase + 0xFF;
}

// The length of the valid UTF-8 sequence at bytes[i], or 0 when none starts there.
int validSequenceLength(const std::string &bytes, std::size_t i)
{
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    int length = 0;
    char32_t min = 0;
    char32_t code = 0;
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (i + std::size_t(length) > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        if ((at(i + std::size_t(k)) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i + std::size_t(k)) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < min || code > 0x10FFFF || surrogate ? 0 : length;
}

} // namespace
#endif

std::filesystem::path toNativePath(const QString &path)
{
#ifdef _WIN32
    return std::filesystem::path(QDir::toNativeSeparators(path).toStdWString());
#else
    if (std::none_of(path.cbegin(), path.cend(), [](QChar c) { return isEscapedByte(c.unicode()); }))
        return std::filesystem::path(path.toStdString());
    std::string bytes;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscapedByte(path[i].unicode()))
            continue;
        bytes += path.mid(runStart, i - runStart).toStdString();
        if (i < path.size())
            bytes += char(path[i].unicode() - escapedByteBase);
        runStart = i + 1;
    }
    return std::filesystem::path(bytes);
#endif
}

QString fromNativePath(const std::filesystem::path &path)
{
#ifdef _WIN32
    return QDir::fromNativeSeparators(QString::fromStdWString(path.wstring()));
#else
    const std::string &bytes = path.native();
    QString text;
    std::size_t runStart = 0;
    for (std::size_t i = 0; i <= bytes.size();) {
        const int length = i < bytes.size() ? validSequenceLength(bytes, i) : 0;
        if (length > 0) {
            i += std::size_t(length);
            continue;
        }
        text += QString::fromUtf8(bytes.data() + runStart, qsizetype(i - runStart));
        if (i == bytes.size())
            break;
        text += QChar(char16_t(escapedByteBase + static_cast<unsigned char>(bytes[i])));
        runStart = ++i;
    }
    return text;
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

} // namespace Launcher
