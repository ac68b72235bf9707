// Screenshot mode end to end: the built launcher renders its window on the test run's display,
// saves the picture and ends with an exit code that tells the result.

#include "editionbuilder.h"
#include "launcherrun.h"
#include "scopedlocalappdata.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

bool withinLevels(QRgb actual, QRgb expected, int levels)
{
    return qAbs(qRed(actual) - qRed(expected)) <= levels &&
           qAbs(qGreen(actual) - qGreen(expected)) <= levels &&
           qAbs(qBlue(actual) - qBlue(expected)) <= levels;
}

} // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void savesThePicture_data();
    void savesThePicture();
    void unwritablePathExitsWith4_data();
    void unwritablePathExitsWith4();
    void sameLookSamePixels();
    void noGameGradient();
    void glassShowsTheArtBehindIt_data();
    void glassShowsTheArtBehindIt();
    void logHoldsNoWarning_data();
    void logHoldsNoWarning();

private:
    TestSupport::LauncherRun runLauncher(const QStringList &arguments);
    QImage screenshot(const QString &name, const QStringList &arguments);

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_gameRoot;
    QList<QPair<QString, QString>> m_environment; // of the launcher's run, besides the test's own
};

void TestScreenshot::init()
{
    m_environment.clear();
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
    m_gameRoot = m_dir->filePath(QStringLiteral("Cindral"));
    QVERIFY(TestSupport::buildEdition(m_gameRoot, TestSupport::EditionSpec()));

    // The user's own choices, which a screenshot run must leave as they are.
    QDir().mkpath(QFileInfo(TestSupport::iniPath()).path());
    QSettings settings(TestSupport::iniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("ui/language"), QStringLiteral("ru"));
    settings.setValue(QStringLiteral("ui/concept"), QStringLiteral("desktop"));
}

void TestScreenshot::cleanup()
{
    m_dir.reset();
    m_localAppData.reset();
}

TestSupport::LauncherRun TestScreenshot::runLauncher(const QStringList &arguments)
{
    return TestSupport::runLauncher(QStringLiteral(LAUNCHER_PROGRAM_PATH),
                                    QStringList{"--game-root", m_gameRoot} + arguments,
                                    m_localAppData->path(), m_environment);
}

void TestScreenshot::savesThePicture_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("given size") << QStringList{"--size", "640x400", "--lang", "en", "--concept", "neon"}
                                << QSize(640, 400);
    QTest::newRow("window size") << QStringList{} << QSize(1280, 760);
    QTest::newRow("larger than the window") << QStringList{"--size", "1600x900"} << QSize(1600, 900);
    QTest::newRow("height from the window") << QStringList{"--size", "1600x0"} << QSize(1600, 760);
    // Pages that read their lists in the background.
    QTest::newRow("diagnostics") << QStringList{"--page", "diagnostics"} << QSize(1280, 760);
    QTest::newRow("saves") << QStringList{"--page", "saves"} << QSize(1280, 760);
}

void TestScreenshot::savesThePicture()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, expected);
    const QByteArray before = [&] {
        QFile file(TestSupport::iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString picture = m_dir->filePath(QStringLiteral("out.png"));

    const TestSupport::LauncherRun run = runLauncher(QStringList{"--screenshot", picture} + arguments);
    QVERIFY2(run.exitCode == 0, run.output.constData());
    const QImage image(picture);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), expected);

    QFile ini(TestSupport::iniPath());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);

    QFile log(m_localAppData->path() + QStringLiteral("/Vantor PC Launcher/launcher.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    QVERIFY2(logText.contains(QStringLiteral("screenshot saved: %1 (%2x%3)")
                                  .arg(QDir::toNativeSeparators(picture))
                                  .arg(expected.width())
                                  .arg(expected.height())),
             qPrintable(logText));
    QVERIFY(logText.contains(QStringLiteral("scene graph: ")));
    // The picture shows the finished page: taken after the interface said so, once.
    QCOMPARE(logText.count(QStringLiteral("interface: ready")), 1);
    QCOMPARE(logText.count(QStringLiteral("interface: page read")), 1);
    QVERIFY2(logText.indexOf(QStringLiteral("interface: page read")) <
                 logText.indexOf(QStringLiteral("screenshot saved: ")),
             qPrintable(logText));
}

void TestScreenshot::unwritablePathExitsWith4_data()
{
    QTest::addColumn<QString>("relative");
    QTest::newRow("no writer for the suffix") << "out.notanimage";
    QTest::newRow("missing folder") << "missing/out.png";
}

void TestScreenshot::unwritablePathExitsWith4()
{
    QFETCH(QString, relative);
    const QString picture = m_dir->filePath(relative);
    const TestSupport::LauncherRun run =
        runLauncher(QStringList{"--screenshot", picture, "--size", "640x400"});
    QVERIFY2(run.exitCode == 4, run.output.constData());
    QVERIFY(!QFileInfo::exists(picture));
}

QImage TestScreenshot::screenshot(const QString &name, const QStringList &arguments)
{
    const QString picture = m_dir->filePath(name);
    const TestSupport::LauncherRun run = runLauncher(QStringList{"--screenshot", picture} + arguments);
    if (run.exitCode != 0)
        qWarning("%s", run.output.constData());
    return QImage(picture);
}

void TestScreenshot::sameLookSamePixels()
{
    // The ambient layer stands still in screenshot mode, so nothing but the look decides. The
    // edges of a few glyphs may differ by some levels between runs (the glyph cache is filled in
    // the order the render thread meets the texts); anything that moves differs by far more, at
    // far more pixels.
    const QStringList look{"--size", "1600x900", "--concept", "cinematic", "--page", "home", "--lang", "en"};
    const QImage first = screenshot(QStringLiteral("first.png"), look).convertToFormat(QImage::Format_RGB32);
    const QImage second =
        screenshot(QStringLiteral("second.png"), look).convertToFormat(QImage::Format_RGB32);
    QCOMPARE(first.size(), QSize(1600, 900));
    QCOMPARE(second.size(), first.size());
    int differing = 0;
    int farOff = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            if (!withinLevels(first.pixel(x, y), second.pixel(x, y), 1))
                ++differing;
            if (!withinLevels(first.pixel(x, y), second.pixel(x, y), 16))
                ++farOff;
        }
    }
    QCOMPARE(farOff, 0);
    QVERIFY2(differing <= 64, qPrintable(QString::number(differing)));
}

void TestScreenshot::noGameGradient()
{
    // An empty folder with two parents that hold no game: the detection screen on the neutral
    // look's gradient, "#171a20" at the top edge to "#0e0f12" at the bottom edge.
    m_gameRoot = m_dir->filePath(QStringLiteral("empty/nothing/here"));
    QVERIFY(QDir().mkpath(m_gameRoot));
    const QImage image = screenshot(QStringLiteral("nogame.png"), {"--size", "1280x760", "--reduced"});
    QCOMPARE(image.size(), QSize(1280, 760));
    // Between the brand mark and the window buttons, and below the centred card.
    const QRgb top = image.pixel(640, 0);
    const QRgb bottom = image.pixel(640, 759);
    QVERIFY2(withinLevels(top, qRgb(0x17, 0x1a, 0x20), 2), qPrintable(QColor(top).name()));
    QVERIFY2(withinLevels(bottom, qRgb(0x0e, 0x0f, 0x12), 2), qPrintable(QColor(bottom).name()));
}

void TestScreenshot::glassShowsTheArtBehindIt_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("glass");
    QTest::newRow("glass") << QString() << QString() << true;
    // Qt's software scene graph draws no shader: the panels are plain surfaces there, whether
    // it was asked for on the display or came with a platform that has no OpenGL.
    QTest::newRow("software scene graph on the display")
        << QStringLiteral("QT_QUICK_BACKEND") << QStringLiteral("software") << false;
    QTest::newRow("offscreen platform")
        << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("offscreen") << false;
}

void TestScreenshot::glassShowsTheArtBehindIt()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, glass);
    // The fixture's art runs from dark blue at the top left to orange at the bottom right; a
    // page card is glass over it, so its two far corners differ as the art does. A plain
    // surface is the look's panel colour "#1a181b" nearly everywhere.
    if (!variable.isEmpty())
        m_environment.append({variable, value});
    const QImage image = screenshot(QStringLiteral("glass.png"),
                                    {"--size", "1280x760", "--concept", "cinematic", "--page", "settings"});
    QCOMPARE(image.size(), QSize(1280, 760));
    const QRgb topLeft = image.pixel(120, 400);
    // Inside the page, which ends 40 pixels above the navigation bar.
    const QRgb bottomRight = image.pixel(1160, 640);
    const QString seen = QColor(topLeft).name() + QLatin1Char(' ') + QColor(bottomRight).name();
    if (glass) {
        QVERIFY2(qRed(bottomRight) - qRed(topLeft) >= 20, qPrintable(seen));
    } else {
        QVERIFY2(withinLevels(topLeft, qRgb(0x1a, 0x18, 0x1b), 8), qPrintable(seen));
        QVERIFY2(withinLevels(bottomRight, qRgb(0x1a, 0x18, 0x1b), 8), qPrintable(seen));
    }
}

void TestScreenshot::logHoldsNoWarning_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The desktop home shows the art twice, in the window and in its banner, at one decode width
    // for windows up to 1920 wide: Qt makes one texture of both.
    QTest::newRow("desktop home") << QStringList{"--concept", "desktop", "--page", "home"};
    QTest::newRow("desktop settings") << QStringList{"--concept", "desktop", "--page", "settings"};
    QTest::newRow("cinematic home") << QStringList{"--concept", "cinematic", "--page", "home"};
    QTest::newRow("neon home") << QStringList{"--concept", "neon", "--page", "home"};
}

void TestScreenshot::logHoldsNoWarning()
{
    // Qt's own messages, the scene graph's among them, reach the launcher's log, which the QML
    // tests with their fakes never see.
    QFETCH(QStringList, arguments);
    const TestSupport::LauncherRun run =
        runLauncher(QStringList{"--screenshot", m_dir->filePath(QStringLiteral("look.png")), "--size",
                                "1280x760", "--lang", "en"} +
                    arguments);
    QVERIFY2(run.exitCode == 0, run.output.constData());
    QFile log(m_localAppData->path() + QStringLiteral("/Vantor PC Launcher/launcher.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString logText = QString::fromUtf8(log.readAll());
    QVERIFY2(logText.contains(QStringLiteral("screenshot saved: ")), qPrintable(logText));
    // The lines themselves: the whole log would be cut before them in the failure's message.
    QStringList warnings;
    for (const QString &line : logText.split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("[Warning]")))
            warnings.append(line);
    }
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

QTEST_GUILESS_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
