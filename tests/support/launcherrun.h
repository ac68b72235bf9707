#pragma once

// The launcher program as the tests run it, and the preferences file it keeps.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace TestSupport {

// launcher.ini of the launcher's data folder under the current LOCALAPPDATA.
QString iniPath();

struct LauncherRun
{
    bool finished = false; // within the minute it is given; killed otherwise
    int exitCode = -1;     // -1 after a crash or a kill
    QByteArray output;     // its standard output and error output together
};

// Runs the launcher program with the arguments, LOCALAPPDATA set to localAppData and the
// variables given on top of the test's environment (an empty value removes the variable).
LauncherRun runLauncher(const QString &program, const QStringList &arguments, const QString &localAppData,
                        const QList<QPair<QString, QString>> &environment = {});

} // namespace TestSupport
