#include "app/commandline.h"

#include "game/detection.h"
#include "game/gameprofile.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>

namespace Launcher {

QString optionValue(const QStringList &arguments, QLatin1String name)
{
    const qsizetype index = arguments.indexOf(name);
    if (index < 0 || index + 1 >= arguments.size())
        return QString();
    return arguments.at(index + 1);
}

QSize parseContentSize(const QString &value)
{
    const qsizetype separator = value.indexOf(QLatin1Char('x'));
    if (separator <= 0)
        return QSize();
    return QSize(value.left(separator).toInt(), value.mid(separator + 1).toInt());
}

CommandLineOptions readCommandLineOptions(const QStringList &arguments)
{
    CommandLineOptions options;
    options.gameRoot = optionValue(arguments, QLatin1String("--game-root"));
    options.screenshotPath = optionValue(arguments, QLatin1String("--screenshot"));
    const QString page = optionValue(arguments, QLatin1String("--page"));
    if (!page.isEmpty())
        options.initialPage = page;
    options.visualConcept = optionValue(arguments, QLatin1String("--concept"));
    options.language = optionValue(arguments, QLatin1String("--lang"));
    options.reducedEffects = arguments.contains(QLatin1String("--reduced"));
    options.contentSize = parseContentSize(optionValue(arguments, QLatin1String("--size")));
    return options;
}

QStringList programArguments(int argc, char **argv)
{
    QStringList arguments;
    for (const std::string &argument : Platform::commandLineArguments(argc, argv))
        arguments.append(fromUtf8(argument));
    return arguments;
}

void applyScaleOption(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") != 0)
            continue;
        const QString value = i + 1 < argc ? QString::fromLocal8Bit(argv[i + 1]) : QString();
        qputenv("QT_SCALE_FACTOR", value.toLatin1());
        return;
    }
}

void useOffscreenPlatformWithoutDisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString detectionStartFolder(const QString &gameRoot)
{
    return gameRoot.isEmpty() ? launcherFolder() : QFileInfo(gameRoot).absoluteFilePath();
}

int writeDetectionReport(const QString &startFolder, const QString &reportPath)
{
    const DetectionResult result = detectGame(gameProfiles(), startFolder, 2);
    QString text = describeDetection(result, true);
    if (result.selected >= 0 && result.selected < result.candidates.size()) {
        const DetectionCandidate &candidate = result.candidates.at(result.selected);
        text += QStringLiteral("\nprofile=%1\nroot=%2\nexe=%3\ngame=%4\nuserdata=%5\nlogs=%6\ncache=%7\n")
                    .arg(candidate.profile->id, QDir::toNativeSeparators(candidate.root),
                         QDir::toNativeSeparators(candidate.exePath),
                         QDir::toNativeSeparators(candidate.gameFolder),
                         QDir::toNativeSeparators(candidate.userDataDir),
                         QDir::toNativeSeparators(candidate.logsDir),
                         QDir::toNativeSeparators(candidate.shaderCacheDir));
    }
    text += QStringLiteral("\nstatus=%1\n").arg(int(result.status));

    constexpr int reportNotWritten = 10;
    QFile file(reportPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return reportNotWritten;
    // A short or failed write (a full disk) must not pass for a written report.
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return reportNotWritten;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return reportNotWritten;
    return int(result.status);
}

} // namespace Launcher
