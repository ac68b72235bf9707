/*
 * Reads the end of a text file, bounded first by bytes and then by lines, so a huge log costs no
 * more than maxBytes.
 */
#include "game/filetail.h"

#include "game/openfile.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace Launcher {

QString readFileTail(const QString &path, qint64 maxBytes, int maxLines)
{
    QFile file(path);
    if (!openRegularFile(file))
        return QString();
    maxBytes = qMax<qint64>(0, maxBytes);
    const qint64 size = file.size();
    const qint64 start = qMax<qint64>(0, size - maxBytes);
    if (!file.seek(start))
        return QString();
    // What the size allowed, no more: a log that grows meanwhile cannot make the read larger.
    QByteArray data = file.read(size - start);
    // For 1000 bytes and a maxBytes of 300, reading starts at 700, perhaps inside a line or a
    // UTF-8 character, so everything through the first LF goes before decoding.
    if (start > 0) {
        const qsizetype lineEnd = data.indexOf('\n');
        if (lineEnd >= 0)
            data.remove(0, lineEnd + 1);
    }

    QStringList lines = QString::fromUtf8(data).split(u'\n');
    const qsizetype keep = qMax(0, maxLines);
    if (lines.size() > keep)
        lines = lines.mid(lines.size() - keep);
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines.join(u'\n');
}

} // namespace Launcher
