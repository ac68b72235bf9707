#include "app/launcherlog.h"

#include "game/paths.h"

#include <QBasicMutex>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace Launcher {

namespace {

struct LogState
{
    QBasicMutex mutex;
    QFile *file = nullptr; // null while no log is open
};

// Constant-initialised, so it is usable before main and by messages raised during exit.
LogState logState;

// The file object is made once and never deleted: Qt may still send messages while static
// objects are destroyed at exit.
QFile *logFileObject()
{
    static QFile *file = new QFile;
    return file;
}

// A Qt message raised while this thread holds the mutex would come back through the handler
// and wait for the mutex forever; such a message is dropped instead.
thread_local bool insideLogWrite = false;

} // namespace

QString launcherDataFolder()
{
    return userSettingsRoot() + QStringLiteral("/Vantor PC Launcher");
}

QString launcherLogFilePath()
{
    return launcherDataFolder() + QStringLiteral("/launcher.log");
}

void initLauncherLog()
{
    const QString folder = launcherDataFolder();
    QDir().mkpath(folder);

    QFile *file = logFileObject();
    if (logState.file) {
        // A second start in one process (tests) closes the first log before rotating it.
        QMutexLocker locker(&logState.mutex);
        logState.file = nullptr;
        file->close();
    }

    const QString logPath = folder + QStringLiteral("/launcher.log");
    const QString previousPath = folder + QStringLiteral("/launcher.prev.log");
    if (QFile::exists(logPath)) {
        QFile::remove(previousPath);
        QFile::rename(logPath, previousPath);
    }

    // Lines end with CR LF on every system, as on Windows in text mode; the line format writes
    // them itself, so the file is opened in binary mode.
    file->setFileName(logPath);
    if (file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        QMutexLocker locker(&logState.mutex);
        logState.file = file;
    }

    qInstallMessageHandler(launcherMessageHandler);
}

void writeLogLine(const char *level, const QString &text)
{
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    const QByteArray line =
        QStringLiteral("[%1] [%2] %3\r\n").arg(stamp, QLatin1String(level), text).toUtf8();

    if (insideLogWrite)
        return;
    insideLogWrite = true;
    {
        QMutexLocker locker(&logState.mutex);
        if (QFile *file = logState.file) {
            file->write(line);
            file->flush();
        }
    }
    insideLogWrite = false;
}

void logInfo(const QString &text)
{
    writeLogLine("Info", text);
}

void logWarning(const QString &text)
{
    writeLogLine("Warning", text);
}

void logError(const QString &text)
{
    writeLogLine("Error", text);
}

void launcherMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    const char *level = "Error";
    switch (type) {
    case QtDebugMsg:
        level = "Debug";
        break;
    case QtInfoMsg:
        level = "Info";
        break;
    case QtWarningMsg:
        level = "Warning";
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        level = "Error";
        break;
    }
    writeLogLine(level, message);
}

} // namespace Launcher
