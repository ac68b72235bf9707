/*
 * Runs the built launcher as a separate process and judges it by its exit code, by the report file
 * it writes and by what it leaves in its data folder. init() gives every run a new working folder
 * and a new data folder, whose path is handed to the process, so preferences and log can be
 * planted and read back there. The expected report is put together in the test from the same
 * detection functions, plus the profile block and the closing status line. The last test checks
 * the opposite road: a report option without a usable file name must open the interface, which
 * shows by its log.
 */
#include "game/detection.h"

#include "editionbuilder.h"
#include "launcherrun.h"
#include "scopedlocalappdata.h"
#include "waitbound.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace Launcher;
using namespace TestSupport;

namespace {

// No display at all, as on a headless machine.
QList<QPair<QString, QString>> headlessWith(const QList<QPair<QString, QString>> &extra = {})
{
    // The display variables are blanked instead of being left as inherited, so a report that
    // succeeds does not lean on the desktop of the machine that runs the tests.
    return QList<QPair<QString, QString>>{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}} +
           extra;
}

// The part of the report that stands between the detection text and the status line, present only
// when a game was found. The root fills two fields, root and game.
QString profileBlock(const QString &root, const QString &exe)
{
    // One arg() call with all five values fills them in a single pass, so a path that itself holds
    // something like %2 is not filled a second time.
    return QStringLiteral("\nprofile=cindral\nroot=%1\nexe=%2\ngame=%1\nuserdata=%3\nlogs=%4\ncache=%5\n")
        .arg(QDir::toNativeSeparators(root), QDir::toNativeSeparators(exe),
             QDir::toNativeSeparators(root + "/userdata"), QDir::toNativeSeparators(root + "/logs"),
             QDir::toNativeSeparators(root + "/cache/shaders"));
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void reportOfADetectedGameIsRussian();
    void reportWithoutAGame();
    void reportFromTheLaunchersOwnFolder();
    void unwritableReport_data();
    void unwritableReport();
    void reportOptionWithoutAFileStartsTheInterface_data();
    void reportOptionWithoutAFileStartsTheInterface();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
};

void TestProgram::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    QVERIFY(m_dir->isValid());
}

void TestProgram::reportOfADetectedGameIsRussian()
{
    const QString root = m_dir->filePath("CindralPC");
    TestSupport::EditionSpec spec;
    spec.exeInBuildBin = true;
    QVERIFY(TestSupport::buildEdition(root, spec));
    // The stored interface language must not change the report's language.
    const QString dataFolder = m_localAppData->path() + "/Vantor PC Launcher";
    {
        // The inner scope matters: QSettings writes its file when it is destroyed, which has to
        // happen before the launcher starts and reads it.
        QSettings preferences(dataFolder + "/launcher.ini", QSettings::IniFormat);
        preferences.setValue("ui/language", "en");
    }

    const QString report = m_dir->filePath("report.txt");
    // Qt names every plugin folder it looks into: the report road needs no image format.
    const LauncherRun run =
        runLauncher(LAUNCHER_PROGRAM_PATH, {"--detect-report", report, "--game-root", root},
                    m_localAppData->path(), headlessWith({{"QT_DEBUG_PLUGINS", "1"}}));
    QVERIFY(run.finished);
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output.contains("platforms")); // the plugin output is there to be read
    QVERIFY(!run.output.contains("imageformats"));

    // With the executable placed in build/bin, the profile block must name it there, while the
    // root stays the edition's own folder.
    const QString expected = describeDetection(detectGame(gameProfiles(), root, 2), true) +
                             profileBlock(root, root + "/build/bin/CindralPC.exe") + "\nstatus=0\n";
    // The expected text comes from the launcher's own functions, so its opening is pinned to a
    // literal; otherwise both sides could turn English together and still match.
    QVERIFY(expected.startsWith(QStringLiteral("Результат: Detected\nПапка лаунчера: ")));
    QCOMPARE(QString::fromUtf8(fileBytes(report)), expected);
    // The raw bytes are checked because decoding from UTF-8 drops a leading byte order mark, so
    // the comparison above would not notice one.
    QVERIFY(!fileBytes(report).startsWith("\xEF\xBB\xBF"));
    // That road keeps no log.
    QCOMPARE(QDir(dataFolder).entryList(QDir::Files), QStringList{"launcher.ini"});
}

void TestProgram::reportWithoutAGame()
{
    const QString start = m_dir->filePath("a/b");
    QVERIFY(QDir().mkpath(start));
    const QString report = m_dir->filePath("report.txt");
    QVERIFY(TestSupport::writeFile(report, QByteArray(4096, 'x'))); // an older, longer report

    const LauncherRun run =
        runLauncher(LAUNCHER_PROGRAM_PATH, {"--detect-report", report, "--game-root", start},
                    m_localAppData->path(), headlessWith());
    QCOMPARE(run.exitCode, 3);
    const QString text = QString::fromUtf8(fileBytes(report));
    // Equality over the whole text also proves that the old file was cut: had it only been
    // overwritten from the start, the rest of its 4096 letters would follow the status line.
    QCOMPARE(text, describeDetection(detectGame(gameProfiles(), start, 2), true) + "\nstatus=3\n");
    QCOMPARE(text.count(QStringLiteral("\nПроверено: ")), 3);
    QVERIFY(!text.contains("profile="));
    QVERIFY(!QFileInfo::exists(m_localAppData->path() + "/Vantor PC Launcher/launcher.log"));
}

void TestProgram::reportFromTheLaunchersOwnFolder()
{
    // Without --game-root the search starts where the launcher itself lies.
    const QString root = m_dir->filePath("CindralPC");
    QVERIFY(TestSupport::buildEdition(root, {}));
    const QString launcher = root + "/launcher/launcher";
    QVERIFY(QDir().mkpath(root + "/launcher"));
    QVERIFY(QFile::copy(LAUNCHER_PROGRAM_PATH, launcher));
    // The process can start only if the copy may be executed, so that right is added to whatever
    // the copy already has.
    QVERIFY(QFile::setPermissions(launcher, QFile::permissions(launcher) | QFileDevice::ExeOwner));

    const QString report = m_dir->filePath("report.txt");
    const LauncherRun run =
        runLauncher(launcher, {"--detect-report", report}, m_localAppData->path(), headlessWith());
    QCOMPARE(run.exitCode, 0);
    const QString text = QString::fromUtf8(fileBytes(report));
    // The line break on each side makes this the whole line, so a longer path that merely begins
    // with the folder does not pass.
    QVERIFY2(text.contains("\nПапка лаунчера: " + QDir::toNativeSeparators(root + "/launcher") + "\n"),
             qPrintable(text));
    QVERIFY(text.contains(profileBlock(root, root + "/CindralPC.exe")));
}

void TestProgram::unwritableReport_data()
{
    QTest::addColumn<QString>("report");
    // True only where the path must still be absent afterwards. The other two rows name something
    // that exists before the launcher runs.
    QTest::addColumn<bool>("leavesNoFile");
    QTest::newRow("a folder in the way") << "folder" << false;
    QTest::newRow("missing folder") << "missing/report.txt" << true;
    // Opens, but every write fails: the report is not complete, so it did not succeed.
    QTest::newRow("full device") << "/dev/full" << false;
}

void TestProgram::unwritableReport()
{
    QFETCH(QString, report);
    QFETCH(bool, leavesNoFile);
    const QString path = QDir::isAbsolutePath(report) ? report : m_dir->filePath(report);
    QVERIFY(QDir().mkpath(m_dir->filePath("folder")));
    if (path == "/dev/full" && !QFileInfo::exists(path))
        QSKIP("this system has no /dev/full");

    const LauncherRun run =
        runLauncher(LAUNCHER_PROGRAM_PATH, {"--detect-report", path, "--game-root", m_dir->path()},
                    m_localAppData->path(), headlessWith());
    // No game lies in this folder, which alone would give 3 as in reportWithoutAGame(); the failed
    // write takes precedence and gives 10.
    QCOMPARE(run.exitCode, 10);
    if (leavesNoFile)
        QVERIFY(!QFileInfo::exists(path));
}

void TestProgram::reportOptionWithoutAFileStartsTheInterface_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("last argument") << QStringList{"--game-root", m_dir->path(), "--detect-report"};
    QTest::newRow("empty file name") << QStringList{"--detect-report", "", "--game-root", m_dir->path()};
}

// The process is started here and not through runLauncher(), because it has to be looked at while
// it is still running and then be ended by the test.
void TestProgram::reportOptionWithoutAFileStartsTheInterface()
{
    QFETCH(QStringList, arguments);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LOCALAPPDATA"), m_localAppData->path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(LAUNCHER_PROGRAM_PATH, arguments);
    QVERIFY(process.waitForStarted(TestSupport::kWaitBoundMs));

    // Only the interface road starts the log; the window keeps the program running.
    const QString log = m_localAppData->path() + "/Vantor PC Launcher/launcher.log";
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(log).size() > 0, TestSupport::kWaitBoundMs);
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    QVERIFY(process.waitForFinished(TestSupport::kWaitBoundMs));
    QVERIFY(fileBytes(log).contains("[Info] Vantor PC Launcher 1.0.0 (Qt "));
}

// The test itself needs no graphics; only the process it starts opens a window, on the offscreen
// platform.
QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
