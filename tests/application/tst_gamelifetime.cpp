#include "app/application.h"
#include "app/launcherlog.h"
#include "diagnostics/diagnosticsmanager.h"
#include "game/lockfile.h"
#include "saves/savesbackup.h"

#include "editionbuilder.h"
#include "fakegame.h"
#include "launcherrun.h"
#include "poolgate.h"
#include "scopedlocalappdata.h"
#include "waitbound.h"

#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <memory>

using namespace Launcher;
using TestSupport::EditionSpec;

namespace {

QStringList logLines(const QString &containing)
{
    QFile file(launcherLogFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    // The log ends its lines the Windows way.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"))) {
        if (line.contains(containing))
            lines.append(line);
    }
    return lines;
}

// Sets an environment variable for the fake game for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char *name, const QByteArray &value)
        : m_name(name)
    {
        qputenv(name, value);
    }
    ~ScopedEnv() { qunsetenv(m_name); }

private:
    const char *m_name;
};

} // namespace

class TestGameLifetime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void playWithoutGameDoesNothing();
    void failedSaveStopsTheLaunch();
    void handlersRecordTheRun_data();
    void handlersRecordTheRun();
    void managerResultsBecomeToasts_data();
    void managerResultsBecomeToasts();
    void gameAndSavesStayFromTheLaunchRequest_data();
    void gameAndSavesStayFromTheLaunchRequest();
    void playAfterARunningBackupWaitsForIt();
    void playLaunchesTheGameAndComesBack();
    void runningGameIsAdoptedOutsideScreenshotMode_data();
    void runningGameIsAdoptedOutsideScreenshotMode();
    void gameStartedLaterLocksTheSaves();
    void theCacheIsMeasuredWhenTheGameStarts();
    void playWaitsForTheRepairOfTheSaves();
    void playNamesTheLockTheRepairWaitsFor_data();
    void playNamesTheLockTheRepairWaitsFor();
    void theRepairWaitsForTheGameItFindsRunning();
    void aRepairsNoticeWaitsUntilItWasSeen();
    void anOlderNoticeSeenLeavesTheNewerOnesRecord();
    void playNamesAnotherLaunchersRestore();
    void anotherLaunchersRestoreIsToldBeforeAnyClick();

private:
    QString makeEdition(const QString &game, bool realExecutable);
    std::unique_ptr<Application> makeApp(const QString &profileId, const QString &root);
    // Records a run of ten minutes that ended with an error, as an earlier launcher did.
    static void seedPreviousRun(const QString &profileId);
    // A last launch text that gives a date and nothing more.
    static bool isStartAlone(const QString &text);

    // Where makeEdition put the game's executable.
    QString exePath(const QString &root, const QString &game) const;

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QtMessageHandler m_testHandler = nullptr;
    // The built-in profiles, each test's games under executable names of their own: a launch
    // refuses while a game of its name runs anywhere, and tests of other programs run games at
    // the same time.
    QList<GameProfile> m_profiles;
};

void TestGameLifetime::initTestCase()
{
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void TestGameLifetime::init()
{
    static int serial = 0;
    ++serial;
    m_profiles = gameProfiles();
    for (GameProfile &profile : m_profiles) {
        profile.exeName = QStringLiteral("%1-lifetime%2-%3.exe")
                              .arg(QFileInfo(profile.exeName).completeBaseName())
                              .arg(QCoreApplication::applicationPid())
                              .arg(serial);
    }
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
    initLauncherLog();
}

void TestGameLifetime::cleanup()
{
    qInstallMessageHandler(m_testHandler);
    m_dir.reset();
    m_localAppData.reset();
}

QString TestGameLifetime::makeEdition(const QString &game, bool realExecutable)
{
    const QString root = m_dir->filePath(game);
    EditionSpec spec;
    spec.game = game;
    spec.titleId =
        game == QLatin1String("Nocturn") ? QStringLiteral("ZKVA51873") : QStringLiteral("ZKVA40021");
    if (realExecutable)
        spec.executableSource = QStringLiteral(LAUNCHER_FAKEGAME_PATH);
    QString error;
    if (!TestSupport::buildEdition(root, spec, &error))
        qWarning("buildEdition: %s", qPrintable(error));
    if (!QFile::rename(root + u'/' + TestSupport::executableName(game), exePath(root, game)))
        qWarning("the executable of %s cannot be renamed", qPrintable(game));
    return root;
}

QString TestGameLifetime::exePath(const QString &root, const QString &game) const
{
    for (const GameProfile &profile : m_profiles) {
        if (profile.id == game.toLower())
            return root + u'/' + profile.exeName;
    }
    return {};
}

std::unique_ptr<Application> TestGameLifetime::makeApp(const QString &profileId, const QString &root)
{
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    auto app = std::make_unique<Application>(options, &m_profiles);
    app->chooseGame(profileId, root);
    // The look for a repair runs on the pool once the event loop does: the tests start from what
    // it found.
    SaveManager *saves = app->saveManager();
    if (!QTest::qWaitFor([saves] { return !saves->isChangingFiles() || saves->repairing(); },
                         TestSupport::kWaitBoundMs))
        qWarning("the look for a repair did not end");
    return app;
}

void TestGameLifetime::seedPreviousRun(const QString &profileId)
{
    QSettings stored(TestSupport::iniPath(), QSettings::IniFormat);
    const QString last = QStringLiteral("last/%1/").arg(profileId);
    stored.setValue(last + QStringLiteral("time"), QDateTime::currentDateTime().addDays(-3));
    stored.setValue(last + QStringLiteral("seconds"), 600);
    stored.setValue(last + QStringLiteral("exitCode"), 5);
    stored.setValue(last + QStringLiteral("failed"), true);
}

bool TestGameLifetime::isStartAlone(const QString &text)
{
    return !text.isEmpty() && !text.contains(QStringLiteral(" \u00b7 ")) &&
           !text.startsWith(QStringLiteral("Not launched"));
}

void TestGameLifetime::playWithoutGameDoesNothing()
{
    CommandLineOptions options;
    Application app(options, &m_profiles);
    app.play();
    QCOMPARE(app.processManager()->state(), QStringLiteral("idle"));
    QVERIFY(logLines(QStringLiteral("play:")).isEmpty());
}

void TestGameLifetime::failedSaveStopsTheLaunch()
{
    // A file where the game's user settings folder belongs: the settings cannot be written.
    QVERIFY(TestSupport::writeFile(m_localAppData->path() + QStringLiteral("/CindralPC"), "not a folder"));
    const QString root = makeEdition(QStringLiteral("Cindral"), true);
    const auto app = makeApp(QStringLiteral("cindral"), root);
    QVERIFY(app->hasGame());
    SettingsManager *settings = app->settingsManager();
    settings->setValue(QStringLiteral("graphics.motionBlur"),
                       !settings->value(QStringLiteral("graphics.motionBlur")).toBool());
    QVERIFY(settings->isDirty());

    QSignalSpy messages(app.get(), &Application::message);
    app->play();
    QVERIFY(!messages.isEmpty());
    QCOMPARE(messages.first().at(0).toString(), settings->lastError());
    QCOMPARE(messages.first().at(1).value<MessageKind>(), MessageKind::Error);
    QVERIFY(!settings->lastError().isEmpty());
    QCOMPARE(app->processManager()->state(), QStringLiteral("idle"));
    QVERIFY(!app->processManager()->ownLaunch());
    QVERIFY(logLines(QStringLiteral("play:")).isEmpty());
}

void TestGameLifetime::handlersRecordTheRun_data()
{
    QTest::addColumn<bool>("minimize");
    QTest::addColumn<bool>("restore");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashedEarly");
    QTest::addColumn<int>("minimizeRequests");
    QTest::addColumn<int>("restoreRequests");
    QTest::addColumn<QString>("logged");
    QTest::newRow("both preferences on")
        << true << true << 0 << false << 1 << 1 << "exit code 0x0 after 75 s";
    QTest::newRow("both preferences off")
        << false << false << 3 << false << 0 << 0 << "exit code 0x3 after 75 s";
    QTest::newRow("early crash restores all the same")
        << false << false << -1 << true << 0 << 1
        << "exit code 0xffffffff after 75 s (before its window appeared)";
}

void TestGameLifetime::handlersRecordTheRun()
{
    QFETCH(bool, minimize);
    QFETCH(bool, restore);
    QFETCH(int, exitCode);
    QFETCH(bool, crashedEarly);
    QFETCH(int, minimizeRequests);
    QFETCH(int, restoreRequests);
    QFETCH(QString, logged);

    const QString root = makeEdition(QStringLiteral("Nocturn"), false);
    seedPreviousRun(QStringLiteral("nocturn"));
    {
        const auto app = makeApp(QStringLiteral("nocturn"), root);
        QVERIFY(app->hasGame());
        app->setMinimizeOnLaunch(minimize);
        app->setRestoreAfterExit(restore);
        QSignalSpy minimizeSpy(app.get(), &Application::requestMinimize);
        QSignalSpy restoreSpy(app.get(), &Application::requestRestore);
        QSignalSpy lastLaunch(app.get(), &Application::lastLaunchChanged);

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        Q_EMIT app->processManager()->started(4242);
        QVERIFY(!app->settingsManager()->isEditable());
        QVERIFY(!app->settingsManager()->lockReason().isEmpty());
        QVERIFY(app->saveManager()->locked());
        // A cache clear asked while the game runs leaves it a request at once, removing nothing.
        DiagnosticsManager *diagnostics = app->diagnosticsManager();
        QSignalSpy cleared(diagnostics, &DiagnosticsManager::clearFinished);
        diagnostics->clearShaderCache();
        QCOMPARE(cleared.size(), 1);
        QVERIFY(!diagnostics->isClearing());
        QCOMPARE(minimizeSpy.size(), minimizeRequests);
        // The run under way shows its start alone: the previous run's length and error are gone.
        QCOMPARE(lastLaunch.size(), 1);
        QVERIFY2(isStartAlone(app->lastLaunchText()), qPrintable(app->lastLaunchText()));
        const QSettings during(TestSupport::iniPath(), QSettings::IniFormat);
        QVERIFY(during.value("last/nocturn/time").toDateTime() >= before);
        for (const char *key : {"last/nocturn/seconds", "last/nocturn/exitCode", "last/nocturn/failed"})
            QVERIFY2(!during.contains(key), key);

        Q_EMIT app->processManager()->finished(exitCode, 75, crashedEarly);
        QVERIFY(app->settingsManager()->isEditable());
        QVERIFY(!app->saveManager()->locked());
        // Once it ended, a clear removes the generations itself.
        diagnostics->clearShaderCache();
        QVERIFY(diagnostics->isClearing());
        QTRY_COMPARE_WITH_TIMEOUT(cleared.size(), 2, TestSupport::kWaitBoundMs);
        QCOMPARE(lastLaunch.size(), 2);
        QCOMPARE(restoreSpy.size(), restoreRequests);
        QVERIFY(app->lastLaunchText().contains(QStringLiteral("1 min")));
        QCOMPARE(app->lastLaunchText().endsWith(QStringLiteral("ended with an error")), crashedEarly);
    }
    const QSettings stored(TestSupport::iniPath(), QSettings::IniFormat);
    QCOMPARE(stored.value("last/nocturn/seconds").toLongLong(), 75);
    QCOMPARE(stored.value("last/nocturn/exitCode").toInt(), exitCode);
    QCOMPARE(stored.value("last/nocturn/failed").toBool(), crashedEarly);
    QVERIFY(stored.allKeys().filter(QStringLiteral("cindral")).isEmpty());
    QCOMPARE(logLines(logged).size(), 1);
}

void TestGameLifetime::managerResultsBecomeToasts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toast"); // empty: no toast
    QTest::addColumn<MessageKind>("kind");
    QTest::addColumn<QString>("logged");
    QTest::newRow("settings written") << "settings" << true << "/x/settings.toml"
                                      << "Settings saved: /x/settings.toml"
                                      << MessageKind::Ok
                                      << "settings: written to /x/";
    QTest::newRow("nothing to write") << "settings" << true << ""
                                      << ""
                                      << MessageKind::Info
                                      << "";
    QTest::newRow("settings not written") << "settings" << false << "disk full"
                                          << "disk full"
                                          << MessageKind::Error
                                          << "settings: not written: disk full";
    QTest::newRow("backup made") << "saves" << true << "Backup created"
                                 << "Backup created"
                                 << MessageKind::Ok
                                 << "saves: ok Backup created";
    QTest::newRow("restore failed") << "saves" << false << "Restore failed"
                                    << "Restore failed"
                                    << MessageKind::Error
                                    << "saves: failed Restore failed";
    // The interface shows the process manager's own error state instead of a toast.
    QTest::newRow("launch failed") << "launch" << false << "Could not start the game"
                                   << ""
                                   << MessageKind::Info
                                   << "[Error] launch failed: Could not start the game (code 2)";
}

void TestGameLifetime::managerResultsBecomeToasts()
{
    QFETCH(QString, source);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    QFETCH(QString, toast);
    QFETCH(MessageKind, kind);
    QFETCH(QString, logged);

    CommandLineOptions options;
    options.language = QStringLiteral("en");
    Application app(options, &m_profiles);
    QSignalSpy messages(&app, &Application::message);
    if (source == QLatin1String("settings"))
        Q_EMIT app.settingsManager()->saved(ok, text);
    else if (source == QLatin1String("saves"))
        Q_EMIT app.saveManager()->operationFinished(ok, text);
    else
        Q_EMIT app.processManager()->failed(text, QStringLiteral("code 2"));

    if (logged.isEmpty())
        QVERIFY(logLines(QStringLiteral("settings:")).isEmpty());
    else
        QCOMPARE(logLines(logged).size(), 1);
    if (toast.isEmpty()) {
        QCOMPARE(messages.size(), 0);
        return;
    }
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.first().at(0).toString(), toast);
    QCOMPARE(messages.first().at(1).value<MessageKind>(), kind);
}

void TestGameLifetime::gameAndSavesStayFromTheLaunchRequest_data()
{
    QTest::addColumn<bool>("gameStarts");
    QTest::newRow("the game runs and ends") << true;
    QTest::newRow("the preparation fails") << false;
}

// From the moment Play is pressed ("preparing", while the saves are copied) until the game has
// ended, the game cannot be replaced and the settings and saves cannot change; a launch that
// fails before the game starts gives them back at once.
void TestGameLifetime::gameAndSavesStayFromTheLaunchRequest()
{
    QFETCH(bool, gameStarts);
    const QString cindral = makeEdition(QStringLiteral("Cindral"), true);
    const QString nocturn = makeEdition(QStringLiteral("Nocturn"), false);
    if (!gameStarts)
        QVERIFY(QFile::remove(cindral + QStringLiteral("/eboot.bin")));
    QVERIFY(TestSupport::writeFile(cindral + QStringLiteral("/userdata/home/1000/savedata/ZKVA40021/S/data"),
                                   "save"));
    const ScopedEnv exitAfter("FAKEGAME_EXIT_AFTER_MS", "3000");
    const auto app = makeApp(QStringLiteral("cindral"), cindral);
    app->setMinimizeOnLaunch(false);
    SaveManager *saves = app->saveManager();
    QTRY_VERIFY_WITH_TIMEOUT(!saves->busy(), TestSupport::kWaitBoundMs);
    QSignalSpy finished(app->processManager(), &ProcessManager::finished);
    QSignalSpy failed(app->processManager(), &ProcessManager::failed);
    QSignalSpy started(app->processManager(), &ProcessManager::started);
    QSignalSpy savesFinished(saves, &SaveManager::operationFinished);

    const auto verifyHeld = [&] {
        app->chooseGame(QStringLiteral("nocturn"), nocturn);
        app->redetect();
        QCOMPARE(app->profileId(), QStringLiteral("cindral"));
        QCOMPARE(app->gameRoot(), QDir::toNativeSeparators(cindral));
        QVERIFY(!app->settingsManager()->isEditable());
        QCOMPARE(app->settingsManager()->lockReason(),
                 QStringLiteral("The game is running: settings and saves are read-only until it is closed."));
        QVERIFY(saves->locked());
        savesFinished.clear();
        saves->restore(saves->backupsRoot() + QStringLiteral("/any"));
        QCOMPARE(savesFinished.size(), 1);
        QCOMPARE(savesFinished.first().at(1).toString(),
                 QStringLiteral("Close the game before restoring saves."));
    };

    app->play();
    QCOMPARE(app->processManager()->state(), QStringLiteral("preparing"));
    verifyHeld();
    // The launch makes its own copy of the saves now: a backup on request says so, and blames
    // no other launcher.
    savesFinished.clear();
    saves->backupNow();
    QCOMPARE(savesFinished.size(), 1);
    QCOMPARE(savesFinished.first().at(1).toString(),
             QStringLiteral("No backup was made: the game is being started and its saves are being copied; "
                            "back up once it has started"));
    if (gameStarts) {
        QTRY_VERIFY_WITH_TIMEOUT(!started.isEmpty() || !failed.isEmpty(), TestSupport::kWaitBoundMs);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        verifyHeld();
        QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    } else {
        QVERIFY(failed.wait(TestSupport::kWaitBoundMs));
    }
    QVERIFY(app->settingsManager()->isEditable());
    QVERIFY(!saves->locked());
    app->chooseGame(QStringLiteral("nocturn"), nocturn);
    QCOMPARE(app->profileId(), QStringLiteral("nocturn"));
}

// The pre-launch copy would read saves that a backup or restore is changing: Play waits for it.
void TestGameLifetime::playAfterARunningBackupWaitsForIt()
{
    const QString cindral = makeEdition(QStringLiteral("Cindral"), false);
    QVERIFY(TestSupport::writeFile(cindral + QStringLiteral("/userdata/home/1000/savedata/ZKVA40021/S/data"),
                                   "save"));
    const auto app = makeApp(QStringLiteral("cindral"), cindral);
    SaveManager *saves = app->saveManager();
    QSemaphore clockReleased;
    saves->setClock([&clockReleased] {
        clockReleased.acquire();
        return QDateTime::currentDateTime();
    });
    auto releaseClock = qScopeGuard([&] { clockReleased.release(); });
    QSignalSpy savesFinished(saves, &SaveManager::operationFinished);
    // the listing that choosing the game started
    QTRY_VERIFY_WITH_TIMEOUT(!saves->busy(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(app->playAction(), PressAction::Acts, TestSupport::kWaitBoundMs);
    QSignalSpy playActionChanged(app.get(), &Application::playActionChanged);
    saves->backupNow();
    QVERIFY(saves->isChangingFiles());
    QCOMPARE(app->playAction(), PressAction::Off); // Play does not act
    QCOMPARE(playActionChanged.size(), 1);

    // One launcher's own saves work takes turns: the launch, with its copy of the saves, follows
    // the backup.
    QSignalSpy messages(app.get(), &Application::message);
    app->play();
    app->play();
    QCOMPARE(app->processManager()->state(), QStringLiteral("idle"));
    QCOMPARE(logLines(QStringLiteral("play: waits for the saves work under way")).size(), 1);
    QCOMPARE(messages.size(), 1); // never a click that does nothing and says nothing
    QCOMPARE(messages[0][0].toString(),
             QStringLiteral("The game starts once the saves are copied or restored."));
    QSignalSpy failed(app->processManager(), &ProcessManager::failed);
    releaseClock.dismiss();
    clockReleased.release();
    QVERIFY(savesFinished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(app->processManager()->state(), QStringLiteral("preparing"));
    QVERIFY(app->processManager()->ownLaunch()); // the press's, though it waited
    QCOMPARE(app->playAction(), PressAction::Busy);
    // a stub executable: the game's already-running check or start fails
    QVERIFY(failed.wait(TestSupport::kWaitBoundMs));
    // The backup asked for, and the launch's own copy.
    QCOMPARE(QDir(saves->backupsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 2);
}

void TestGameLifetime::playLaunchesTheGameAndComesBack()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), true);
    const ScopedEnv exitAfter("FAKEGAME_EXIT_AFTER_MS", "1500");
    {
        const auto app = makeApp(QStringLiteral("cindral"), root);
        QVERIFY(app->hasGame());
        QSignalSpy minimize(app.get(), &Application::requestMinimize);
        QSignalSpy restore(app.get(), &Application::requestRestore);
        QSignalSpy finished(app->processManager(), &ProcessManager::finished);
        QSignalSpy failed(app->processManager(), &ProcessManager::failed);
        QSignalSpy messages(app.get(), &Application::message);
        // An unsaved edit is written first, and the launch goes on after it.
        SettingsManager *settings = app->settingsManager();
        settings->setValue(QStringLiteral("graphics.motionBlur"),
                           !settings->value(QStringLiteral("graphics.motionBlur")).toBool());
        QVERIFY(settings->isDirty());

        app->play();
        QVERIFY(app->processManager()->ownLaunch());
        QCOMPARE(app->playAction(), PressAction::Busy);
        QVERIFY(!settings->isDirty());
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first().at(0).toString(),
                 QStringLiteral("Settings saved: ") +
                     QDir::toNativeSeparators(m_localAppData->path() +
                                              QStringLiteral("/CindralPC/settings.toml")));
        QCOMPARE(messages.first().at(1).value<MessageKind>(), MessageKind::Ok);
        // A second request while the first is under way is ignored.
        app->play();
        QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty() || !failed.isEmpty(), TestSupport::kWaitBoundMs);
        QVERIFY2(failed.isEmpty(), qPrintable(failed.value(0).value(0).toString()));
        QCOMPARE(finished.first().at(0).toInt(), 0);
        QVERIFY(!app->processManager()->ownLaunch()); // over with the game
        QCOMPARE(minimize.size(), 1);
        QCOMPARE(restore.size(), 1);
        QCOMPARE(logLines(QStringLiteral("play: ")).size(), 1);
        const QString playLine = logLines(QStringLiteral("play: ")).first();
        QVERIFY2(playLine.endsWith(QDir::toNativeSeparators(exePath(root, QStringLiteral("Cindral"))) +
                                   ", profile standard"),
                 qPrintable(playLine));
        QCOMPARE(logLines(QStringLiteral("game process ")).size(), 1);
        QVERIFY(app->lastLaunchText().contains(QStringLiteral(" min")));
        QVERIFY(app->settingsManager()->isEditable());
    }
    const QSettings stored(TestSupport::iniPath(), QSettings::IniFormat);
    QVERIFY(stored.value("last/cindral/time").toDateTime().isValid());
    QVERIFY(stored.value("last/cindral/seconds").toLongLong() >= 1);
    QCOMPARE(stored.value("last/cindral/exitCode").toInt(), 0);
    QCOMPARE(stored.value("last/cindral/failed").toBool(), false);
}

void TestGameLifetime::runningGameIsAdoptedOutsideScreenshotMode_data()
{
    QTest::addColumn<bool>("screenshot");
    QTest::newRow("normal run") << false;
    QTest::newRow("screenshot run") << true;
}

void TestGameLifetime::runningGameIsAdoptedOutsideScreenshotMode()
{
    QFETCH(bool, screenshot);
    const QString root = makeEdition(QStringLiteral("Cindral"), true);
    seedPreviousRun(QStringLiteral("cindral"));
    const QDateTime beforeStart = QDateTime::currentDateTime();
    // A game without a window, which the launcher never sees starting; it runs until this test
    // stops it.
    TestSupport::FakeGame game(exePath(root, QStringLiteral("Cindral")),
                               {{"FAKEGAME_STAY", "1"}, {"FAKEGAME_WINDOW", "0"}});
    QVERIFY(game.isRunning());
    // The launcher opens clearly later than the game started.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() >= beforeStart.addMSecs(2500),
                             TestSupport::kWaitBoundMs);

    CommandLineOptions options;
    options.language = QStringLiteral("en");
    if (screenshot)
        options.screenshotPath = m_dir->filePath(QStringLiteral("shot.png"));
    {
        Application app(options, &m_profiles);
        QSignalSpy minimize(&app, &Application::requestMinimize);
        app.chooseGame(QStringLiteral("cindral"), root);
        QCOMPARE(app.processManager()->gameRunning(), !screenshot);
        QVERIFY(!app.processManager()->ownLaunch()); // found, not launched: Play is disabled
        QVERIFY(screenshot || app.playAction() == PressAction::Off);
        QCOMPARE(app.settingsManager()->isEditable(), screenshot);
        QCOMPARE(app.saveManager()->locked(), !screenshot);
        QCOMPARE(minimize.size(), screenshot ? 0 : 1);
        // Adopted, it runs at once; its run has no length until it ends.
        QCOMPARE(app.processManager()->state(),
                 screenshot ? QStringLiteral("idle") : QStringLiteral("running"));
        QVERIFY2(isStartAlone(app.lastLaunchText()) != screenshot, qPrintable(app.lastLaunchText()));
    }
    // The launcher let go of the game without stopping it.
    QVERIFY(game.isRunning());
    const QSettings stored(TestSupport::iniPath(), QSettings::IniFormat);
    const QDateTime recorded = stored.value("last/cindral/time").toDateTime();
    // The run is recorded from the game's own start, not from the launcher's; a screenshot run
    // leaves the previous run as it was.
    QCOMPARE(recorded >= beforeStart.addSecs(-1) && recorded <= beforeStart.addMSecs(1500), !screenshot);
    QCOMPARE(stored.contains("last/cindral/seconds"), screenshot);

    game.stop();
}

// A game started from its own folder after the launcher chose it is followed as one found
// running at the choice: the saves are locked while it runs and free again after it.
void TestGameLifetime::gameStartedLaterLocksTheSaves()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), true);
    const auto app = makeApp(QStringLiteral("cindral"), root);
    QVERIFY(!app->saveManager()->locked());
    TestSupport::FakeGame game(exePath(root, QStringLiteral("Cindral")),
                               {{"FAKEGAME_STAY", "1"}, {"FAKEGAME_WINDOW", "0"}});
    QVERIFY(game.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(app->saveManager()->locked(), TestSupport::kWaitBoundMs);
    QVERIFY(app->processManager()->gameRunning());
    game.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!app->saveManager()->locked(), TestSupport::kWaitBoundMs);
}

// The home screens show the cache's size from the diagnostics manager: a run that begins must
// measure it again, not leave the size of before the game until the diagnostics are refreshed.
void TestGameLifetime::theCacheIsMeasuredWhenTheGameStarts()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), true);
    const auto app = makeApp(QStringLiteral("cindral"), root);
    DiagnosticsManager *diagnostics = app->diagnosticsManager();
    QTRY_VERIFY_WITH_TIMEOUT(diagnostics->isCacheKnown(), TestSupport::kWaitBoundMs);
    QCOMPARE(diagnostics->cacheGenerations(), 0);

    // The run's generation is there by the time the launcher sees the game; the game itself
    // leaves its files alone, so nothing but the start can have measured it.
    const QString generation = root + QStringLiteral("/cache/shaders/ZKVA40021/gen1");
    QVERIFY(TestSupport::writeFile(generation + QStringLiteral("/generation"), QByteArray()));
    QVERIFY(TestSupport::writeFile(generation + QStringLiteral("/shaders.bin"), QByteArray(4096, 'a')));
    TestSupport::FakeGame game(
        exePath(root, QStringLiteral("Cindral")),
        {{"FAKEGAME_STAY", "1"}, {"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_GAME_FILES", "0"}});
    QVERIFY(game.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(app->processManager()->gameRunning(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(diagnostics->cacheGenerations(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(diagnostics->cacheBytes(), qlonglong(4096));
    game.stop();
}

namespace {

// User 1000's saves set aside by a restore that ended there, with no journal of it.
QString leaveSavesSetAside(const QString &root)
{
    const QString live = root + QStringLiteral("/userdata/home/1000/savedata/ZKVA40021");
    if (!TestSupport::writeFile(live + QStringLiteral(".replaced-20260314_092653/S/data"), "save"))
        return {};
    return live;
}

} // namespace

// The repair of a restore cut short runs once the event loop does, not while the game is
// chosen; until it has run, Play says why it waits.
void TestGameLifetime::playWaitsForTheRepairOfTheSaves()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), false);
    const QString live = leaveSavesSetAside(root);
    QVERIFY(!live.isEmpty());
    // Made here: the repair must not start before the test holds it.
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    const auto app = std::make_unique<Application>(options, &m_profiles);
    app->chooseGame(QStringLiteral("cindral"), root);
    SaveManager *saves = app->saveManager();
    QVERIFY(!QFileInfo::exists(live)); // untouched so far
    QCOMPARE(app->playAction(), PressAction::Off); // Play does not act
    QCOMPARE(app->playWaitReason(),
             QStringLiteral("The game can start once the launcher has checked the saves."));
    // Held in its move back, so that Play comes while it works.
    QSemaphore moveReleased;
    saves->setFolderMove([&moveReleased](const QString &from, const QString &to) {
        moveReleased.acquire();
        return moveFolderThrough(from, to);
    });
    auto release = qScopeGuard([&] { moveReleased.release(); });
    QTRY_VERIFY_WITH_TIMEOUT(saves->repairing(), TestSupport::kWaitBoundMs);
    QCOMPARE(app->playWaitReason(),
             QStringLiteral(
                 "Saves work that was cut short is being settled: backups, restores and Play wait for it."));
    app->setLanguage(QStringLiteral("ru"));
    QCOMPARE(app->playWaitReason(), QStringLiteral("Прерванная работа с сохранениями доводится до конца: "
                                                   "копирование, восстановление и запуск игры ждут её."));
    app->setLanguage(QStringLiteral("en"));

    QSignalSpy messages(app.get(), &Application::message);
    app->play();
    QCOMPARE(app->processManager()->state(), QStringLiteral("idle"));
    QVERIFY(!app->processManager()->ownLaunch());
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), app->playWaitReason()); // one text, under Play and after a press
    release.dismiss();
    moveReleased.release();
    QTRY_VERIFY_WITH_TIMEOUT(!saves->repairing(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 2, TestSupport::kWaitBoundMs);
    const QString told =
        QStringLiteral(
            "A restore of the saves that was cut short was undone, the saves are as they were: %1.")
            .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/ZKVA40021")));
    QCOMPARE(messages[1][0].toString(), told);
    QCOMPARE(saves->repairNotice(), told); // and on the saves page until read
    QVERIFY(QFileInfo::exists(live + QStringLiteral("/S/data")));
    QTRY_COMPARE_WITH_TIMEOUT(app->playWaitReason(), QString(), TestSupport::kWaitBoundMs);
    QCOMPARE(app->playAction(), PressAction::Acts);
}

void TestGameLifetime::playNamesTheLockTheRepairWaitsFor_data()
{
    QTest::addColumn<QString>("blocker");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a launcher on another computer")
        << "another computer"
        << "another launcher is using these saves from another computer, \"studio-pc\" (process 4242 of "
           "\"launcher\"); close the launcher on that computer, or delete %1 if none runs there any more";
    // What stands in the lock's way is named, not taken for a full disk.
    QTest::newRow("a folder where the lock file belongs")
        << "folder"
        << "cannot create the lock file %1: %1 is a folder, not a file";
    QTest::newRow("a file where the backups folder belongs")
        << "file"
        << "cannot create the lock file %1: %2 is a file, not a folder";
}

// A repair that waits for a lock that no launcher of this computer will let go: Play says why,
// naming the lock file, so that the user can clear it; once cleared the repair runs.
void TestGameLifetime::playNamesTheLockTheRepairWaitsFor()
{
    QFETCH(QString, blocker);
    QFETCH(QString, reason);
    const QString root = makeEdition(QStringLiteral("Cindral"), false);
    const QString live = leaveSavesSetAside(root);
    QVERIFY(!live.isEmpty());
    const QString backups = root + QStringLiteral("/userdata/savedata_backups");
    const QString lockPath = backups + QStringLiteral("/.launcher-restore.lock");
    QString blocking = lockPath;
    if (blocker == QLatin1String("another computer")) {
        QVERIFY(TestSupport::writeFile(lockPath, "4242\nlauncher\nstudio-pc\n0123456789abcdef\n\n"));
    } else if (blocker == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
    } else {
        QVERIFY(TestSupport::writeFile(backups, "not a folder"));
        blocking = backups;
    }
    const auto app = makeApp(QStringLiteral("cindral"), root);
    SaveManager *saves = app->saveManager();
    QSignalSpy messages(app.get(), &Application::message);
    QTRY_VERIFY_WITH_TIMEOUT(!saves->repairWaitReason().isEmpty(), TestSupport::kWaitBoundMs);
    const QString told =
        QStringLiteral(
            "Saves work that was cut short waits, and any saves it set aside stay aside until then: "
            "%1. It is tried again every second; backups, restores and Play wait.")
            .arg(reason.arg(QDir::toNativeSeparators(lockPath), QDir::toNativeSeparators(backups)));
    // Said under Play before it is pressed, on every home screen.
    QCOMPARE(app->playWaitReason(), told);

    app->play();
    QCOMPARE(app->processManager()->state(), QStringLiteral("idle"));
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), told);
    QVERIFY(!QFileInfo::exists(live));

    QVERIFY(QFile::remove(blocking) || QDir(blocking).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!saves->repairing(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(app->playWaitReason(), QString(), TestSupport::kWaitBoundMs);
    QVERIFY(QFileInfo::exists(live + QStringLiteral("/S/data")));
}

// The game runs when the launcher opens: the repair waits for its end, and runs after it.
void TestGameLifetime::theRepairWaitsForTheGameItFindsRunning()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), true);
    const QString live = leaveSavesSetAside(root);
    QVERIFY(!live.isEmpty());
    TestSupport::FakeGame game(exePath(root, QStringLiteral("Cindral")),
                               {{"FAKEGAME_STAY", "1"}, {"FAKEGAME_WINDOW", "0"}});
    QVERIFY(game.isRunning());
    QTRY_VERIFY_WITH_TIMEOUT(ProcessManager::openRunning(exePath(root, QStringLiteral("Cindral"))).isValid(),
                             TestSupport::kWaitBoundMs);

    const auto app = makeApp(QStringLiteral("cindral"), root);
    SaveManager *saves = app->saveManager();
    QSignalSpy messages(app.get(), &Application::message);
    QVERIFY(saves->locked());                                            // adopted
    QTRY_VERIFY_WITH_TIMEOUT(!saves->busy(), TestSupport::kWaitBoundMs); // the repair waits, the listing ran
    QVERIFY(saves->repairing());
    QVERIFY(!QFileInfo::exists(live));
    QVERIFY(messages.isEmpty());

    game.stop();
    QTRY_VERIFY_WITH_TIMEOUT(!saves->repairing(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, TestSupport::kWaitBoundMs);
    QVERIFY2(messages[0][0].toString().startsWith(
                 QStringLiteral("A restore of the saves that was cut short was undone")),
             qPrintable(messages[0][0].toString()));
    QVERIFY(QFileInfo::exists(live + QStringLiteral("/S/data")));
}

// A repair may end before any window can show it: its notice waits among the messages, and
// its record stays on the disk, until the player has seen the notice; another message seen
// meanwhile, or the interface reporting ready, lets nothing go.
void TestGameLifetime::aRepairsNoticeWaitsUntilItWasSeen()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), false);
    const QString live = leaveSavesSetAside(root);
    QVERIFY(!live.isEmpty());
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    Application app(options, &m_profiles);
    QQmlEngine engine;
    app.setEngine(&engine);
    app.chooseGame(QStringLiteral("cindral"), root);
    SaveManager *saves = app.saveManager();
    QTRY_VERIFY_WITH_TIMEOUT(!saves->repairNotice().isEmpty(), TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!saves->isChangingFiles(), TestSupport::kWaitBoundMs);
    Q_EMIT app.message(QStringLiteral("Copied."), MessageKind::Ok);

    QAbstractItemModel *messages = app.messages();
    QCOMPARE(messages->rowCount(), 2);
    const auto cell = [messages](int row, const char *role) {
        return messages->data(messages->index(row, 0), messages->roleNames().key(role));
    };
    QCOMPARE(cell(0, "text").toString(), saves->repairNotice());
    QCOMPARE(cell(0, "kind").value<MessageKind>(), MessageKind::Ok);
    const QString record =
        QDir::fromNativeSeparators(saves->backupsRoot()) + QStringLiteral("/.launcher-repair-notice");
    app.reportInterfaceReady();
    app.messageSeen(cell(1, "messageId").toInt());
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    QVERIFY(QFileInfo::exists(record));
    QCOMPARE(messages->rowCount(), 1);

    app.messageSeen(cell(0, "messageId").toInt());
    QCOMPARE(messages->rowCount(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(record), TestSupport::kWaitBoundMs);
}

// Each message carries the serial of the notice it tells: an older notice's message seen after a
// newer notice was told lets the older record go and keeps the newer one's for a later start,
// until its own message is seen.
void TestGameLifetime::anOlderNoticeSeenLeavesTheNewerOnesRecord()
{
    const QString older = makeEdition(QStringLiteral("Cindral"), false);
    QVERIFY(!leaveSavesSetAside(older).isEmpty());
    const QString newer = makeEdition(QStringLiteral("Nocturn"), false);
    QVERIFY(TestSupport::writeFile(
        newer + QStringLiteral("/userdata/home/1000/savedata/ZKVA51873.replaced-20260314_092653/S/data"),
        "save"));
    const auto record = [](const QString &root) {
        return root + QStringLiteral("/userdata/savedata_backups/.launcher-repair-notice");
    };
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    Application app(options, &m_profiles);
    QQmlEngine engine;
    app.setEngine(&engine);
    SaveManager *saves = app.saveManager();
    QAbstractItemModel *messages = app.messages();
    const auto messageId = [messages](int row) {
        return messages->data(messages->index(row, 0), messages->roleNames().key("messageId")).toInt();
    };

    app.chooseGame(QStringLiteral("cindral"), older);
    QTRY_COMPARE_WITH_TIMEOUT(messages->rowCount(), 1, TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!saves->isChangingFiles(), TestSupport::kWaitBoundMs);
    const qint64 olderNotice = saves->repairNoticeSerial();
    app.chooseGame(QStringLiteral("nocturn"), newer);
    QTRY_COMPARE_WITH_TIMEOUT(messages->rowCount(), 2, TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!saves->isChangingFiles(), TestSupport::kWaitBoundMs);
    QVERIFY(saves->repairNoticeSerial() > olderNotice);
    QVERIFY(QFileInfo::exists(record(older)));
    QVERIFY(QFileInfo::exists(record(newer)));

    app.messageSeen(messageId(0));
    TestSupport::deliverEveryJobsReport();
    QVERIFY(!QFileInfo::exists(record(older)));
    QVERIFY(QFileInfo::exists(record(newer)));
    QCOMPARE(messages->rowCount(), 1);

    app.messageSeen(messageId(0));
    TestSupport::deliverEveryJobsReport();
    QVERIFY(!QFileInfo::exists(record(newer)));
    QCOMPARE(messages->rowCount(), 0);
}

// Another launcher restores these saves as this one opens: its journal is no work cut short
// here, and Play, the strip and a press of Play say that a restore is under way.
void TestGameLifetime::playNamesAnotherLaunchersRestore()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), false);
    const QString userData = root + QStringLiteral("/userdata");
    const QString journal = userData + QStringLiteral("/savedata_backups/.launcher-restore");
    LockFile lock(SavesLock::path(userData));
    QVERIFY(QDir().mkpath(QFileInfo(journal).path()));
    QCOMPARE(lock.tryLock(0), LockFile::Outcome::Taken);
    QVERIFY(TestSupport::writeFile(journal, "launcher-restore\t4\nbackup\t20260314_092653_launcher\n"));

    const auto app = makeApp(QStringLiteral("cindral"), root);
    SaveManager *saves = app->saveManager();
    const QString english = QStringLiteral(
        "Another launcher is restoring these saves: backups, restores and Play wait until it is done.");
    QTRY_COMPARE_WITH_TIMEOUT(app->playWaitReason(), english, TestSupport::kWaitBoundMs);
    QVERIFY(saves->repairing());
    QSignalSpy messages(app.get(), &Application::message);
    app->play();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0][0].toString(), english);
    app->setLanguage(QStringLiteral("ru"));
    QCOMPARE(app->playWaitReason(),
             QStringLiteral("Другой лаунчер восстанавливает эти сохранения: копирование, восстановление и "
                            "запуск игры ждут, пока он не закончит."));

    // Its restore ends: the journal goes, then the lock. Nothing was cut short, nothing is told.
    QVERIFY(QFile::remove(journal));
    lock.unlock();
    QTRY_VERIFY_WITH_TIMEOUT(!saves->repairing(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(app->playWaitReason(), QString(), TestSupport::kWaitBoundMs);
    QVERIFY(saves->repairNotice().isEmpty());
}

// A launcher left idle while another takes its saves to restore them (its safety copy, before any
// journal): Play's reason says so with no call, and so does a press of Play, of Back up now or of
// Restore, which start nothing; Play waits rather than acts meanwhile, and acts again once the
// other lets them go.
void TestGameLifetime::anotherLaunchersRestoreIsToldBeforeAnyClick()
{
    const QString root = makeEdition(QStringLiteral("Cindral"), false);
    const QString userData = root + QStringLiteral("/userdata");
    QVERIFY(
        TestSupport::writeFile(userData + QStringLiteral("/home/1000/savedata/ZKVA40021/S/data"), "save"));
    QVERIFY(QDir().mkpath(userData + QStringLiteral("/savedata_backups")));
    const auto app = makeApp(QStringLiteral("cindral"), root);
    SaveManager *saves = app->saveManager();
    QTRY_VERIFY_WITH_TIMEOUT(!saves->busy() && !saves->isChangingFiles(), TestSupport::kWaitBoundMs);
    QCOMPARE(app->playWaitReason(), QString());

    // Taken as a restore takes them: its mark first, then the saves' lock.
    LockFile mark(SavesLock::restoringMarkPath(userData));
    QCOMPARE(mark.tryLock(0), LockFile::Outcome::Taken);
    LockFile lock(SavesLock::path(userData));
    QCOMPARE(lock.tryLock(0), LockFile::Outcome::Taken);
    QTRY_COMPARE_WITH_TIMEOUT(
        app->playWaitReason(),
        QStringLiteral("Another launcher is restoring these saves: backups, restores and "
                       "Play wait until it is done."),
        TestSupport::kWaitBoundMs);
    QVERIFY(!saves->repairing());
    QCOMPARE(app->playAction(), PressAction::Waits);
    const QString waitText = app->playWaitReason();
    QSignalSpy messages(app.get(), &Application::message);
    app->play();
    saves->backupNow();
    saves->restore(QDir::toNativeSeparators(userData + QStringLiteral("/savedata_backups/b")));
    QCOMPARE(messages.size(), 3);
    for (const QList<QVariant> &told : std::as_const(messages))
        QCOMPARE(told.at(0).toString(), waitText);
    QCOMPARE(app->processManager()->state(), QStringLiteral("idle"));
    QVERIFY(!saves->busy());
    app->setLanguage(QStringLiteral("ru"));
    QCOMPARE(app->playWaitReason(),
             QStringLiteral("Другой лаунчер восстанавливает эти сохранения: копирование, восстановление и "
                            "запуск игры ждут, пока он не закончит."));

    lock.unlock();
    mark.unlock();
    QTRY_COMPARE_WITH_TIMEOUT(app->playWaitReason(), QString(), TestSupport::kWaitBoundMs);
    QVERIFY(!saves->heldElsewhere());
    QCOMPARE(app->playAction(), PressAction::Acts);
}

QTEST_MAIN(TestGameLifetime)
#include "tst_gamelifetime.moc"
