#include "game/paramsfo.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

namespace Launcher {

namespace {

constexpr qint64 headerSize = 20;
constexpr qint64 entrySize = 16;
constexpr quint32 maxEntries = 4096;
constexpr quint16 integerFormat = 0x0404;
constexpr quint16 textFormat = 0x0204;

ParamSfo failed(const QString &error)
{
    ParamSfo result;
    result.error = error;
    return result;
}

quint32 read32(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

quint16 read16(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QVariant decodeField(quint16 format, const QByteArray &data)
{
    if (format == integerFormat && data.size() >= 4)
        return QVariant::fromValue(read32(data, 0));
    if (format == textFormat)
        return decodeSfoText(data);
    return data.toHex();
}

} // namespace

QString ParamSfo::value(const QString &key) const
{
    return values.value(key).toString();
}

ParamSfo readParamSfo(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    if (file.size() > maxParamSfoSize)
        return failed(QStringLiteral("too large for a param.sfo"));
    // Bounded read: a file that grows after the size check still cannot make us read more.
    const QByteArray bytes = file.read(maxParamSfoSize + 1);
    if (bytes.size() > maxParamSfoSize)
        return failed(QStringLiteral("too large for a param.sfo"));
    return parseParamSfo(bytes);
}

ParamSfo parseParamSfo(const QByteArray &bytes)
{
    const qint64 size = bytes.size();
    if (size < headerSize || !bytes.startsWith(QByteArrayView("\0PSF", 4)))
        return failed(QStringLiteral("not a param.sfo (no \\0PSF header)"));

    // 64-bit arithmetic throughout: every field is a 32-bit value taken from outside.
    const qint64 keyTable = read32(bytes, 8);
    const qint64 dataTable = read32(bytes, 12);
    const quint32 count = read32(bytes, 16);
    if (count > maxEntries || headerSize + entrySize * count > size || keyTable > size || dataTable > size)
        return failed(QStringLiteral("damaged param.sfo header"));

    ParamSfo result;
    result.ok = true;
    for (quint32 i = 0; i < count; ++i) {
        const qint64 entry = headerSize + entrySize * i;
        const qint64 keyAt = keyTable + read16(bytes, entry);
        if (keyAt >= size)
            continue;
        const qint64 dataLength = read32(bytes, entry + 4);
        const qint64 dataAt = dataTable + read32(bytes, entry + 12);
        if (dataAt + dataLength > size)
            continue;

        qint64 keyEnd = bytes.indexOf('\0', keyAt);
        if (keyEnd < 0)
            keyEnd = size;
        const QString key = QString::fromLatin1(bytes.constData() + keyAt, keyEnd - keyAt);
        result.values.insert(key, decodeField(read16(bytes, entry + 2), bytes.mid(dataAt, dataLength)));
    }
    return result;
}

QString decodeSfoText(QByteArray bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    // Stateless, so that a sequence cut off at the end counts as invalid instead of pending.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

} // namespace Launcher
