#pragma once

// The launcher's own log, launcher.log in its data folder, with the previous run's log kept
// beside it as launcher.prev.log. Safe to call from any thread.

#include <QString>
#include <QtGlobal>

namespace Launcher {

// The launcher's data folder under the user's local application data ("/" separators, no
// trailing separator); not created here.
QString launcherDataFolder();
QString launcherLogFilePath();

// Creates the data folder, keeps the last log as launcher.prev.log, opens a fresh log and sends
// Qt's messages into it. A log that cannot be opened leaves the run without a log, silently.
void initLauncherLog();

void logInfo(const QString &text);
void logWarning(const QString &text);
void logError(const QString &text);

// One line "[time] [level] text"; the text is taken as it is, placeholders included.
void writeLogLine(const char *level, const QString &text);

void launcherMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message);

} // namespace Launcher
