#include "launcherlogreader.h"

#include "app/launcherlog.h"

#include <QDateTime>
#include <QFile>

namespace TestSupport {

QList<LogLine> readLauncherLog()
{
    QFile file(Launcher::launcherLogFilePath());
    QList<LogLine> lines;
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        // "[yyyy-MM-dd HH:mm:ss.zzz] [Level] text", in local time.
        const QDateTime at =
            QDateTime::fromString(line.mid(1, 23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        const qsizetype text = line.indexOf(QLatin1String("] "), 26);
        if (at.isValid() && text > 0)
            lines.append({at.toMSecsSinceEpoch() * 1'000'000, line.mid(text + 2)});
    }
    return lines;
}

} // namespace TestSupport
