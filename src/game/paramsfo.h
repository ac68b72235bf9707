#pragma once

// Reader of a console param.sfo: the small little-endian key/value table that a game's data
// and each of its saves carry in their sce_sys folder. Read-only: nothing here writes one.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVariant>

namespace Launcher {

struct ParamSfo
{
    bool ok = false; // the file was read and its header is sound
    QString error;   // English, why ok is false; empty when ok
    // Integers (format 0x0404) as uint, texts (0x0204) as QString, anything else as a
    // QByteArray of lower-case hexadecimal digits.
    QMap<QString, QVariant> values;

    // The field as text ("" when absent): an integer in decimal, a raw field as its hex digits.
    QString value(const QString &key) const;
    QString titleId() const { return value(QStringLiteral("TITLE_ID")); }
};

// Larger files are refused unread.
inline constexpr qint64 maxParamSfoSize = 1024 * 1024;

ParamSfo readParamSfo(const QString &path);
ParamSfo parseParamSfo(const QByteArray &bytes);

// The bytes cut at their earliest NUL, as UTF-8, or as Latin-1 when they are not valid UTF-8.
QString decodeSfoText(QByteArray bytes);

} // namespace Launcher
