/*
 * Serialises a list of fields into one byte array. One pass grows three buffers side by side: the
 * key names, the values, and 16-byte index records that point into both. Only then are the table
 * positions known, so the header is written last and the buffers are joined behind it, with the
 * fields in the order given.
 */
#include "sfobuilder.h"

#include <QtEndian>

namespace TestSupport {

namespace {

constexpr quint16 integerFormat = 0x0404;
constexpr quint16 textFormat = 0x0204;

void appendLE32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void appendLE16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

} // namespace

QByteArray buildParamSfo(const QList<SfoField> &fields)
{
    QByteArray keys;
    QByteArray data;
    QByteArray index;
    for (const SfoField &field : fields) {
        const quint32 keyOffset = quint32(keys.size());
        keys.append(field.key.toUtf8());
        keys.append('\0');

        QByteArray bytes;
        quint16 format = textFormat;
        if (isInteger(field.value)) {
            format = integerFormat;
            appendLE32(bytes, field.value.toUInt());
        } else {
            bytes = field.value.toString().toUtf8();
            bytes.append('\0');
        }
        const quint32 length = quint32(bytes.size());
        // Rounds up to a multiple of four: nine characters and a terminator give length 10 and
        // maxLength 12, so two zero bytes follow.
        const quint32 maxLength = (length + 3) & ~3u;
        bytes.append(QByteArray(int(maxLength - length), '\0'));

        appendLE16(index, quint16(keyOffset));
        appendLE16(index, format);
        appendLE32(index, length);
        appendLE32(index, maxLength);
        // Taken before the append below, so it is this value's start within the data table.
        appendLE32(index, quint32(data.size()));
        data.append(bytes);
    }
    // Padding the keys keeps the data table on a four-byte boundary.
    while (keys.size() % 4)
        keys.append('\0');

    // 20 bytes of header and 16 per field: three fields put the key table at 68.
    const quint32 keyTable = quint32(20 + index.size());
    const quint32 dataTable = keyTable + quint32(keys.size());
    // The length is given because the literal starts with a zero byte, where a C string would end.
    QByteArray out("\0PSF", 4);
    appendLE32(out, 0x0101);
    appendLE32(out, keyTable);
    appendLE32(out, dataTable);
    appendLE32(out, quint32(fields.size()));
    out.append(index);
    out.append(keys);
    out.append(data);
    return out;
}

QByteArray buildGameParamSfo(const QString &titleId, const QString &appVersion)
{
    return buildParamSfo({
        {QStringLiteral("APP_VER"), appVersion},
        {QStringLiteral("CATEGORY"), QStringLiteral("gd")},
        {QStringLiteral("CONTENT_ID"), QStringLiteral("EP0000-%1_00-0000000000000000").arg(titleId)},
        {QStringLiteral("TITLE"), QStringLiteral("Test Game")},
        {QStringLiteral("TITLE_ID"), titleId},
        {QStringLiteral("VERSION"), appVersion},
        {QStringLiteral("SYSTEM_VER"), 0x05050000u},
    });
}

} // namespace TestSupport
