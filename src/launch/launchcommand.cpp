#include "launch/launchcommand.h"

#include "game/detection.h"
#include "game/gameprofile.h"
#include "game/platformqt.h"
#include "platform/desktop.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <algorithm>

namespace Launcher {

LaunchSpec launchSpecFor(const DetectionCandidate &game, const QList<QPair<QString, QString>> &environment)
{
    LaunchSpec spec;
    spec.profile = game.profile;
    spec.exePath = game.exePath;
    spec.workingDir = game.root;
    spec.gameFolder = game.gameFolder;
    spec.userDataDir = game.userDataDir;
    spec.arguments = game.profile ? game.profile->launchArguments : QStringList();
    spec.environment = environment;
    spec.backupSaves = true;
    return spec;
}

Platform::SpawnRequest spawnRequest(const LaunchSpec &spec)
{
    Platform::SpawnRequest request;
    request.program = toNativePath(spec.exePath);
    for (const QString &argument : spec.arguments)
        request.arguments.push_back(toUtf8(argument));
    request.commandLine = toUtf8(windowsCommandLine(QDir::toNativeSeparators(spec.exePath), spec.arguments));
    request.environmentBlock = toUtf8(environmentBlock(buildEnvironment(spec.environment)));
    request.workingDirectory = toNativePath(spec.workingDir);
    return request;
}

QString quoteWindowsArgument(const QString &text)
{
    static const QRegularExpression needsQuotes(QStringLiteral("[\\s\"]"));
    if (!text.isEmpty() && !text.contains(needsQuotes))
        return text;
    QString quoted(QLatin1Char('"'));
    qsizetype backslashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only right before a quote.
        if (c == QLatin1Char('"'))
            quoted += QString(2 * backslashes + 1, QLatin1Char('\\'));
        else
            quoted += QString(backslashes, QLatin1Char('\\'));
        quoted += c;
        backslashes = 0;
    }
    quoted += QString(2 * backslashes, QLatin1Char('\\'));
    quoted += QLatin1Char('"');
    return quoted;
}

QString windowsCommandLine(const QString &nativeProgram, const QStringList &arguments)
{
    QString commandLine = quoteWindowsArgument(nativeProgram);
    for (const QString &argument : arguments)
        commandLine += QLatin1Char(' ') + quoteWindowsArgument(argument);
    return commandLine;
}

QString commandLineText(const Platform::ProcessCommand &command)
{
    if (!command.commandLine.empty() || command.arguments.empty())
        return fromUtf8(command.commandLine);
    QStringList arguments;
    for (const std::string &argument : command.arguments)
        arguments.append(fromUtf8(argument));
    const QString program = arguments.takeFirst();
    return windowsCommandLine(QDir::toNativeSeparators(program), arguments);
}

QStringList buildEnvironment(const QList<QPair<QString, QString>> &pairs)
{
    // Windows names are case-insensitive; the game sees its switches by the names given here,
    // so a set replaces any spelling of the name and takes the given one.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    QList<QPair<QString, QString>> variables;
    for (const QString &name : system.keys())
        variables.append({name, system.value(name)});
    for (const auto &[name, value] : pairs) {
        variables.removeIf([&](const QPair<QString, QString> &variable) {
            return variable.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!value.isEmpty())
            variables.append({name, value});
    }
    QStringList entries;
    entries.reserve(variables.size());
    for (const auto &[name, value] : variables)
        entries.append(name + QLatin1Char('=') + value);
    std::sort(entries.begin(), entries.end(), compareEnvironmentEntries);
    return entries;
}

bool compareEnvironmentEntries(const QString &left, const QString &right)
{
    return QString::compare(left.section(QLatin1Char('='), 0, 0), right.section(QLatin1Char('='), 0, 0),
                            Qt::CaseInsensitive) < 0;
}

QString environmentBlock(const QStringList &entries)
{
    QString block;
    for (const QString &entry : entries)
        block += entry + QChar(u'\0');
    block += QChar(u'\0');
    return block;
}

bool isGameWindow(const Platform::WindowInfo &window, quint32 pid)
{
    if (window.processId != pid || !window.visible || window.hasOwner)
        return false;
    const QString className = fromUtf8(window.className);
    if (className == QLatin1String("ConsoleWindowClass") || className == QLatin1String("PseudoConsoleWindow"))
        return false;
    return !window.title.empty();
}

} // namespace Launcher
