#include "xdisplay.h"

#include <QProcess>

#include <cstdio>
#include <vector>

#include <unistd.h>

namespace TestSupport {

namespace {

constexpr int kXdotoolTimeout = 30000;
constexpr char ownDisplayVariable[] = "LAUNCHER_E2E_OWN_DISPLAY";

} // namespace

bool runXdotool(const QStringList &arguments, QString *firstLine)
{
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(kXdotoolTimeout) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (firstLine)
        *firstLine =
            QString::fromUtf8(process.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
    return true;
}

QString xdotool(const QStringList &arguments)
{
    QString line;
    return runXdotool(arguments, &line) ? line : QString();
}

bool onOwnDisplay(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ownDisplayVariable))
        return true;
    qputenv(ownDisplayVariable, "1");
    std::vector<char *> arguments{const_cast<char *>("xvfb-run"), const_cast<char *>("-a")};
    arguments.insert(arguments.end(), argv, argv + argc);
    arguments.push_back(nullptr);
    execvp("xvfb-run", arguments.data());
    std::perror("xvfb-run");
    return false;
}

void stopProgram(QProcess &program)
{
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(10000)) {
        program.kill();
        program.waitForFinished(10000);
    }
}

} // namespace TestSupport
