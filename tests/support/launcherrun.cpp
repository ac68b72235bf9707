#include "launcherrun.h"

#include "app/launcherlog.h"
#include "waitbound.h"

#include <QProcess>
#include <QProcessEnvironment>

namespace TestSupport {

QString iniPath()
{
    return Launcher::launcherDataFolder() + QStringLiteral("/launcher.ini");
}

LauncherRun runLauncher(const QString &program, const QStringList &arguments, const QString &localAppData,
                        const QList<QPair<QString, QString>> &environment)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("LOCALAPPDATA"), localAppData);
    for (const auto &[name, value] : environment) {
        if (value.isEmpty())
            variables.remove(name);
        else
            variables.insert(name, value);
    }
    QProcess process;
    process.setProcessEnvironment(variables);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    LauncherRun run;
    run.finished = process.waitForFinished(TestSupport::kWaitBoundMs);
    if (!run.finished) {
        process.kill();
        process.waitForFinished(TestSupport::kWaitBoundMs);
    } else {
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    run.output = process.readAll();
    return run;
}

} // namespace TestSupport
