#pragma once

// The program's command line: the options of the interface road and the headless report.

#include <QLatin1String>
#include <QSize>
#include <QString>
#include <QStringList>

namespace Launcher {

struct CommandLineOptions
{
    QString gameRoot;                             // --game-root
    QString screenshotPath;                       // --screenshot
    QString initialPage = QStringLiteral("home"); // --page
    QString visualConcept;                        // --concept ("concept" is a C++20 keyword)
    QString language;                             // --lang
    QSize contentSize;                            // --size, invalid when not given
    bool reducedEffects = false;                  // --reduced
};

// Where detection starts for a --game-root value: the launcher's own folder when it is empty,
// else the value made absolute against the working folder.
QString detectionStartFolder(const QString &gameRoot);

// The element after the first one equal to name (case-sensitive), whatever it looks like;
// empty when the name is absent or last.
QString optionValue(const QStringList &arguments, QLatin1String name);

// "WxH" with the first 'x' past the start: each side as a decimal number (0 when it is not one);
// anything else gives an invalid size.
QSize parseContentSize(const QString &value);

CommandLineOptions readCommandLineOptions(const QStringList &arguments);

// The program's arguments as the system hands them over, the program's path first.
QStringList programArguments(int argc, char **argv);

// Puts the value after "--scale" in argv into QT_SCALE_FACTOR; must run before the GUI
// application exists. Without "--scale" the environment is left alone.
void applyScaleOption(int argc, char **argv);

// The headless report needs no screen: with no display at all it renders offscreen.
void useOffscreenPlatformWithoutDisplay();

// Runs detection from startFolder (two levels up), writes the report as UTF-8 to reportPath and
// returns the detection status (0 to 3), or 10 when the report could not be written in full.
int writeDetectionReport(const QString &startFolder, const QString &reportPath);

} // namespace Launcher
