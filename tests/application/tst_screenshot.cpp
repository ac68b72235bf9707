// Screenshot mode end to end: the built launcher renders its window on the test run's display,
// saves the picture and ends with an exit code that tells the result.

#include "editionbuilder.h"
#include "scopedlocalappdata.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

struct Run
{
    int exitCode = -1;
    QByteArray output;
};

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

private:
    Run runLauncher(const QStringList &arguments);
    QString iniPath() const
    {
        return m_localAppData->path() + QStringLiteral("/Vantor PC Launcher/launcher.ini");
    }

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_gameRoot;
};

void TestScreenshot::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
    m_gameRoot = m_dir->filePath(QStringLiteral("Cindral"));
    QVERIFY(TestSupport::buildEdition(m_gameRoot, TestSupport::EditionSpec()));

    // The user's own choices, which a screenshot run must leave as they are.
    QDir().mkpath(QFileInfo(iniPath()).path());
    QSettings settings(iniPath(), QSettings::IniFormat);
    settings.setValue(QStringLiteral("ui/language"), QStringLiteral("ru"));
    settings.setValue(QStringLiteral("ui/concept"), QStringLiteral("desktop"));
}

void TestScreenshot::cleanup()
{
    m_dir.reset();
    m_localAppData.reset();
}

Run TestScreenshot::runLauncher(const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOCALAPPDATA"), m_localAppData->path());
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(LAUNCHER_PROGRAM_PATH), QStringList{"--game-root", m_gameRoot} + arguments);
    Run run;
    if (!process.waitForStarted(10000))
        return run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.output = process.readAll();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

void TestScreenshot::savesThePicture_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("given size") << QStringList{"--size", "640x400", "--lang", "en", "--concept", "neon"}
                                << QSize(640, 400);
    QTest::newRow("window size") << QStringList{} << QSize(1280, 760);
}

void TestScreenshot::savesThePicture()
{
    QFETCH(QStringList, arguments);
    QFETCH(QSize, expected);
    const QByteArray before = [&] {
        QFile file(iniPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    const QString picture = m_dir->filePath(QStringLiteral("out.png"));

    const Run run = runLauncher(QStringList{"--screenshot", picture} + arguments);
    QVERIFY2(run.exitCode == 0, run.output.constData());
    const QImage image(picture);
    QVERIFY(!image.isNull());
    QCOMPARE(image.size(), expected);

    QFile ini(iniPath());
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
    const Run run = runLauncher(QStringList{"--screenshot", picture, "--size", "640x400"});
    QVERIFY2(run.exitCode == 4, run.output.constData());
    QVERIFY(!QFileInfo::exists(picture));
}

QTEST_GUILESS_MAIN(TestScreenshot)
#include "tst_screenshot.moc"
