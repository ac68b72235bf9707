/*
 * Reads the head of the game's log for the session's start time and the Vulkan device's name, and
 * formats single lines of a check list.
 */
#include "diagnostics/diagnosticchecks.h"
#include "game/openfile.h"

#include <QFile>
#include <QRegularExpression>

namespace Launcher {

namespace {

const QRegularExpression &sessionStartedPattern()
{
    // A local static is compiled on the first call and initialised once even when threads arrive
    // together; matching does not change it.
    static const QRegularExpression pattern(
        QStringLiteral("session started (\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2})"));
    return pattern;
}

const QRegularExpression &vulkanDevicePattern()
{
    static const QRegularExpression pattern(QStringLiteral("Vulkan device ([^\\r\\n]+)"));
    return pattern;
}

} // namespace

GameLogInfo readGameLogInfo(const QString &path)
{
    GameLogInfo info;
    info.path = path;
    QFile file(path);
    // The logs folder is the game's: a FIFO planted at the log's name must not hold the refresh.
    if (!openRegularFile(file))
        return info;
    info.size = file.size();
    // The record's size is the whole file's, while the search stops at the head, so a line beyond
    // gameLogHeadBytes leaves its field empty.
    const QString head = QString::fromUtf8(file.read(gameLogHeadBytes));
    if (const QRegularExpressionMatch match = sessionStartedPattern().match(head); match.hasMatch())
        info.sessionStarted = match.captured(1);
    if (const QRegularExpressionMatch match = vulkanDevicePattern().match(head); match.hasMatch())
        info.device = match.captured(1).trimmed();
    return info;
}

void appendCheckLine(QStringList &lines, bool ok, const QString &text)
{
    lines.append(QStringLiteral("%1 %2").arg(ok ? QStringLiteral("[OK]") : QStringLiteral("[!!]"), text));
}

} // namespace Launcher
