#include "game/paramsfo.h"

#include "game/openfile.h"

#include <QFile>
#include <QStringDecoder>
#include <QtEndian>

#include <limits>
#include <map>
#include <vector>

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

QVariant decodeField(quint16 format, QByteArrayView data)
{
    if (format == integerFormat && data.size() >= 4)
        return QVariant::fromValue(qFromLittleEndian<quint32>(data.data()));
    if (format == textFormat)
        return decodeSfoText(data.toByteArray());
    return data.toByteArray().toHex();
}

// Byte ranges of the file that stored entries already use. Entries of a sound file never share
// bytes; letting them overlap would let 4096 entries each claim the whole file, and the record
// would grow with the square of the file's size.
class UsedRanges
{
public:
    bool overlaps(qint64 start, qint64 end) const
    {
        if (start == end)
            return false;
        auto next = m_ranges.upper_bound(start);
        if (next != m_ranges.end() && next->first < end)
            return true;
        return next != m_ranges.begin() && std::prev(next)->second > start;
    }
    void add(qint64 start, qint64 end)
    {
        if (start < end)
            m_ranges.emplace(start, end);
    }

private:
    std::map<qint64, qint64> m_ranges; // start -> end (exclusive)
};

// Where each key that starts in the key table's reach ends (one past its NUL, or the end of the
// file), found in one pass: scanning from each entry's key would cost the file's size per entry.
class KeyEnds
{
public:
    KeyEnds(const QByteArray &bytes, qint64 keyTable)
        : m_first(keyTable)
    {
        const qint64 size = bytes.size();
        const qint64 last = qMin(size, keyTable + qint64(std::numeric_limits<quint16>::max()) + 1);
        m_ends.resize(std::max<qint64>(0, last - keyTable));
        const qsizetype nulBeyond = last < size ? bytes.indexOf('\0', last) : -1;
        qint64 end = nulBeyond >= 0 ? nulBeyond + 1 : size;
        for (qint64 at = last - 1; at >= keyTable; --at) {
            if (bytes.at(at) == '\0')
                end = at + 1;
            m_ends[size_t(at - keyTable)] = end;
        }
    }
    // at lies in [keyTable, keyTable + 65535] and below the file's size.
    qint64 endOf(qint64 at) const { return m_ends[size_t(at - m_first)]; }

private:
    qint64 m_first;
    std::vector<qint64> m_ends;
};

} // namespace

QString ParamSfo::value(const QString &key) const
{
    return values.value(key).toString();
}

ParamSfo readParamSfo(const QString &path)
{
    QFile file(path);
    QString error;
    if (!openRegularFile(file, &error))
        return failed(error);
    const qint64 size = file.size();
    if (size > maxParamSfoSize)
        return failed(QStringLiteral("too large for a param.sfo"));
    // Sized by the file, not by the limit. One byte more notices a file that grew since: its rest
    // is read too, still never beyond the limit.
    QByteArray bytes = file.read(size + 1);
    if (bytes.size() > size)
        bytes += file.read(maxParamSfoSize + 1 - bytes.size());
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
    const KeyEnds keyEnds(bytes, keyTable);
    UsedRanges usedKeys;
    UsedRanges usedData;
    // Backwards, so that the later of two entries with one key is met first and wins. An entry
    // whose key or data shares bytes with a later stored entry is damaged and skipped.
    for (qint64 i = qint64(count) - 1; i >= 0; --i) {
        const qint64 entry = headerSize + entrySize * i;
        const qint64 keyAt = keyTable + read16(bytes, entry);
        if (keyAt >= size)
            continue;
        const qint64 dataLength = read32(bytes, entry + 4);
        const qint64 dataAt = dataTable + read32(bytes, entry + 12);
        if (dataAt + dataLength > size || usedData.overlaps(dataAt, dataAt + dataLength))
            continue;
        const qint64 keyEnd = keyEnds.endOf(keyAt);
        if (usedKeys.overlaps(keyAt, keyEnd))
            continue;
        usedKeys.add(keyAt, keyEnd);

        const qint64 keyLength = keyEnd - keyAt - (bytes.at(keyEnd - 1) == '\0' ? 1 : 0);
        const QString key = QString::fromLatin1(bytes.constData() + keyAt, keyLength);
        if (result.values.contains(key))
            continue;
        usedData.add(dataAt, dataAt + dataLength);
        result.values.insert(key, decodeField(read16(bytes, entry + 2),
                                              QByteArrayView(bytes.constData() + dataAt, dataLength)));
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
