#pragma once

// The launcher's log as a test or benchmark reads it from outside: each line with the time the
// launcher stamped it.

#include <QList>
#include <QString>

namespace TestSupport {

struct LogLine
{
    qint64 atNs = 0; // since the epoch, as CLOCK_REALTIME counts (the log stamps milliseconds)
    QString text;    // after the time and the level
};

// The lines of the launcher's log under the current LOCALAPPDATA; none when there is no log.
QList<LogLine> readLauncherLog();

} // namespace TestSupport
