/*
 * Drives a ProcessManager through real launches, adoptions, exits, cancels and destructions, with
 * a fake game as the child process. GameFolder builds a playable folder and a LaunchSpec for it. A
 * test hands the spec to the manager, spins the event loop until a state or signal arrives, and
 * compares texts, signals and files on disk. The recorders SeenAtStart and StateLog catch values
 * during the emission, since a polling wait can miss short-lived states. Process ids noted with
 * stopLater and games kept in m_outside are ended by cleanup after every test row, which then
 * fails the row if another child still runs.
 */
#include "game/gameprofile.h"
#include "launch/processmanager.h"
#include "platform/desktop.h"
#include "saves/savesbackup.h"

#include "editionbuilder.h"
#include "fakegame.h"
#include "poolgate.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "waitbound.h"

#include <QLockFile>
#include <QtTest>

#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using namespace Launcher;
using TestSupport::NotifyRecorder;

namespace {

// The state, message and details line as they read at each start: a game that ends or shows
// its window quickly replaces them before a polling wait gets to look.
struct SeenAtStart
{
    // The three lists grow together, so index n in each belongs to the n-th started signal. A test
    // that launches twice reads its second run at index 1.
    QStringList states;
    QStringList messages;
    QStringList details;

    // The manager is the connection's context and lives in the same thread, so the lambda runs
    // inside the emission and reads the values before anything later can replace them. It holds
    // this, so the recorder must stay where it is for as long as the manager may still emit
    // started.
    explicit SeenAtStart(ProcessManager &manager)
    {
        QObject::connect(&manager, &ProcessManager::started, &manager, [this, &manager] {
            states.append(manager.state());
            messages.append(manager.message());
            details.append(manager.details());
        });
    }
};

// Looks the process id up among the top-level windows that the platform lists now. A window that
// exists but is not shown yet does not count, so tests can wait on this before they let a manager
// adopt the game.
bool hasVisibleWindow(quint32 pid)
{
    for (const Platform::WindowInfo &window : Platform::listTopLevelWindows())
        if (window.processId == pid && window.visible)
            return true;
    return false;
}

// A game folder with the fake game as its executable, under a name no other test uses, so
// that the "already running" check sees only this test's games.
struct GameFolder
{
    // Owns the folder on disk: everything below it is removed when the GameFolder goes out of
    // scope, so the object must outlive the launches made from it.
    QTemporaryDir dir;
    QString root;
    QString exePath;

    // Builds the edition without an executable, then puts the fake game in its place under the
    // chosen name. A setup that fails ends the whole program through qFatal, because a constructor
    // has no result a test could check. The folder name holds a space on purpose of no test alone:
    // each launch from here has a path that needs quoting.
    explicit GameFolder(const QString &exeName = uniqueExeName())
    {
        root = dir.path() + "/Vantor Cindral";
        TestSupport::EditionSpec edition;
        edition.writeExecutable = false;
        QString error;
        if (!TestSupport::buildEdition(root, edition, &error))
            qFatal("%s", qPrintable(error));
        exePath = root + '/' + exeName;
        if (!TestSupport::installFakeGame(exePath))
            qFatal("cannot copy the fake game");
    }

    // The process id keeps two test programs running at once apart, and the counter keeps the
    // folders of one program apart. In process 4242 the first call gives LaunchTest4242_1.exe and
    // the next LaunchTest4242_2.exe.
    static QString uniqueExeName()
    {
        static int serial = 0;
        return QStringLiteral("LaunchTest%1_%2.exe").arg(QCoreApplication::applicationPid()).arg(++serial);
    }

    // Fills in what a launch from this folder needs and leaves the profile and the choice to copy
    // saves at their defaults. The user data folder is only named here: it exists once a test
    // writes a save below it, and without saves a launch makes no copy.
    LaunchSpec spec(const QList<QPair<QString, QString>> &environment = {}) const
    {
        LaunchSpec spec;
        spec.exePath = exePath;
        spec.workingDir = root;
        spec.gameFolder = root;
        spec.userDataDir = root + "/userdata";
        spec.arguments = {"--no-launcher"};
        spec.environment = environment;
        return spec;
    }
};

// This test's children that still run (zombies excluded), whoever started them.
QList<qint64> runningChildren()
{
    // Asks /proc rather than the test's own lists, so a game started by mistake is found too. A
    // process that ends between the listing and the open is skipped, as its status can no longer
    // be read.
    QList<qint64> children;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString &entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status("/proc/" + entry + "/stat");
        if (!status.open(QIODevice::ReadOnly))
            continue;
        // After the command name: state, parent id, ...
        const QByteArray line = status.readAll();
        // The command name stands in parentheses and may itself hold spaces or parentheses, so the
        // split starts after the last one. From "4711 (a game) S 4242 ..." the two skipped
        // characters are the parenthesis and the space, which leaves "S" as field 0 and the parent
        // id "4242" as field 1.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z" && fields[1] == self.toLatin1())
            children.append(entry.toLongLong());
    }
    return children;
}

// Only a child that was not reaped yet is killed: its id cannot belong to anybody else.
void stopChild(qint64 pid)
{
    // With WNOHANG the call returns 0 only for a child that is still running. It returns the id
    // when the child had ended and is reaped by this very call, and -1 when it is no child of this
    // process any more. After the kill a blocking wait reaps the child, so no zombie is left for
    // the next test.
    if (::waitpid(pid_t(pid), nullptr, WNOHANG) != 0)
        return; // already ended and reaped now, or reaped earlier
    ::kill(pid_t(pid), SIGKILL);
    ::waitpid(pid_t(pid), nullptr, 0);
}

// The process handles this test holds open.
int openPidFds()
{
    // Counts the open descriptors whose link in /proc/self/fd names a pidfd. Tests compare the
    // count with 0 after a game ended or a manager was destroyed, so a handle that stays open
    // shows up there.
    int count = 0;
    const QDir fds("/proc/self/fd");
    // These links mostly lead to pipes, sockets and kernel objects rather than to files or
    // folders. Without QDir::System such entries would be left out of the listing, and the count
    // would be 0 whatever was open.
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        // readlink writes no terminating zero. The buffer starts zeroed and one byte less than its
        // size is offered, so the text is terminated in any case. A target longer than 63
        // characters is cut and simply does not match.
        char target[64] = {};
        if (::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1) > 0 &&
            std::string_view(target) == "anon_inode:[pidfd]")
            ++count;
    }
    return count;
}

// Unlike runningChildren this asks about one id and does not care whose child it is.
bool processAlive(qint64 pid)
{
    // A zombie is gone as far as the game goes: its status line says so.
    QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = status.readAll();
    const qsizetype close = line.lastIndexOf(')');
    // An empty read, as when the process vanished after the open, gives -1 for the parenthesis and
    // counts as not alive. Otherwise the single character two places further on is the state
    // letter.
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

// This test's own process as under a Wayland session: no X display to look windows up on. The
// games it starts draw off screen, which nothing can look up either.
class NoWindowLookup
{
public:
    // Both the value and whether it was set are read before the variable is removed. The second is
    // needed because an unset variable and an empty one both read as an empty value.
    NoWindowLookup()
        : m_display(qgetenv("DISPLAY"))
        , m_hadDisplay(qEnvironmentVariableIsSet("DISPLAY"))
    {
        qunsetenv("DISPLAY");
    }
    // Puts the display back at the end of the scope, which includes the early return of a failed
    // check, so later tests can look windows up again. A variable that was not set before stays
    // unset.
    ~NoWindowLookup()
    {
        if (m_hadDisplay)
            qputenv("DISPLAY", m_display);
    }
    // A copy would restore the display at its own end, while the first object still counts on its
    // absence.
    NoWindowLookup(const NoWindowLookup &) = delete;
    NoWindowLookup &operator=(const NoWindowLookup &) = delete;

private:
    QByteArray m_display;
    bool m_hadDisplay;
};

// The states the manager passes through, one per stateChanged.
struct StateLog
{
    // Repeats are kept: a notification that changes the message but not the state adds the same
    // name again. An adoption whose window comes later therefore reads "running", "running",
    // "idle".
    QStringList states;
    explicit StateLog(ProcessManager &manager)
    {
        QObject::connect(&manager, &ProcessManager::stateChanged, &manager,
                         [this, &manager] { states.append(manager.state()); });
    }
};

} // namespace

// Qt Test calls init before and cleanup after each test function, and for a test with data around
// each row. The object itself lives through the whole run, so whatever a test puts into the
// members must be emptied in cleanup.
class TestProcessManager : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsIdle();
    void preparationFailures_data();
    void preparationFailures();
    void launchIsRefusedWhileBusy();
    void launchesTheGame();
    void copiesTheSavesBeforeLaunch();
    void aCopyInTheSameSecondGetsItsOwnFolder();
    void theCopyFollowsThisLaunchersOwnSavesWork();
    void aCancelEndsTheWaitForOwnSavesWork();
    void aFailedCopyLeavesNoBackupAndTheGameStarts_data();
    void aFailedCopyLeavesNoBackupAndTheGameStarts();
    void exitEndings_data();
    void exitEndings();
    void aStartThatFailsReportsTheCommandLine();
    void probeSlowsDownAfterSixtyMisses();
    void withoutAWindowLookupTheStartIsCountedByTime_data();
    void withoutAWindowLookupTheStartIsCountedByTime();
    void adoptsARunningGame();
    void adoptsNothingFromAnotherFolder();
    void adoptionIsRefusedWhileALaunchIsUnderWay();
    void destructionLeavesTheGameRunning();
    void destructionWhilePreparingStartsNothing();
    void cancelledPreparationStopsItsCopyAndStartsNothing();
    void textsInBothLanguages_data();
    void textsInBothLanguages();
    void propertiesNotifyOncePerChange_data();
    void propertiesNotifyOncePerChange();

private:
    // Called as soon as a start is seen, before further checks: a failed check returns from the
    // test at once, and an id noted only after it would be missing when cleanup stops the games.
    void stopLater(qint64 pid) { m_children.append(pid); }
    TestSupport::FakeGame *startOutside(const QString &exePath, const QStringList &environment);

    // Held by pointer because it is made and dropped once per test row, not once per test object.
    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    // Ids of games that a manager started. They are children of this test process, so stopChild
    // can both kill and reap them.
    QList<qint64> m_children;
    std::vector<std::unique_ptr<TestSupport::FakeGame>> m_outside; // run until the test ends
};

// Gives the coming test row its own local application data, so nothing stored there carries over
// from the row before.
void TestProcessManager::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
}

// Every game a test started ends here, whatever the test's outcome; one that the test did not
// expect to outlive it fails the test (it would hold the test's output open after its end).
void TestProcessManager::cleanup()
{
    // Stopping an id that already ended is harmless, since stopChild kills nothing that it cannot
    // still wait for. Tests therefore note their games without asking how they will end.
    for (const qint64 pid : std::as_const(m_children))
        stopChild(pid);
    m_children.clear();
    for (const auto &game : m_outside)
        game->stop();
    m_outside.clear();
    m_localAppData.reset();
    // Taken after the noted games and the outside ones are gone, so whatever remains was expected
    // by nobody. The leftovers are stopped before the check, because a failing QVERIFY2 returns at
    // once and would leave them running.
    const QList<qint64> leftRunning = runningChildren();
    for (const qint64 pid : leftRunning)
        stopChild(pid);
    QVERIFY2(leftRunning.isEmpty(), "a game was left running");
}

// Starts the fake game without any manager, as a player would from elsewhere. The pointer returned
// is borrowed: m_outside owns the game until cleanup. Further calls may grow the vector, but that
// moves only the owning pointers and not the games, so earlier results stay valid.
TestSupport::FakeGame *TestProcessManager::startOutside(const QString &exePath,
                                                        const QStringList &environment)
{
    QList<QPair<QString, QString>> variables;
    // Each entry is cut at its first equals sign. "FAKEGAME_WINDOW=0" gives the name and "0", and
    // a value that holds an equals sign itself stays whole, because the second section runs to the
    // end of the text.
    for (const QString &entry : environment)
        variables.append({entry.section('=', 0, 0), entry.section('=', 1)});
    m_outside.push_back(std::make_unique<TestSupport::FakeGame>(exePath, variables));
    return m_outside.back().get();
}

// The state before any launch: no process id, no texts, and an acknowledge that finds nothing to
// dismiss must leave it as it is.
void TestProcessManager::startsIdle()
{
    ProcessManager manager;
    QCOMPARE(manager.state(), QString("idle"));
    QVERIFY(!manager.busy());
    QVERIFY(!manager.gameRunning());
    QCOMPARE(manager.pid(), 0);
    QVERIFY(manager.message().isEmpty());
    QVERIFY(manager.commandLine().isEmpty());
    manager.acknowledge(); // nothing to dismiss
    QCOMPARE(manager.state(), QString("idle"));
}

// The breakage names a way to spoil the folder, which the test body carries out; the other columns
// hold what the player must then read. A new breakage needs a branch there too, or the launch
// meets an intact folder and does not fail.
void TestProcessManager::preparationFailures_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("detailsPattern"); // {root} and {exe} stand for the folder and file

    QTest::newRow("missing executable") << "no exe" << false << "The game's executable was not found"
                                        << "{root}/{exe}";
    QTest::newRow("missing executable, Russian") << "no exe" << true << "Исполняемый файл игры не найден"
                                                 << "{root}/{exe}";
    // With no path there is no file to name, so the details fall back to the executable name of
    // the profile in the spec.
    QTest::newRow("no executable path, profile named")
        << "empty exe path" << false << "The game's executable was not found"
        << "CindralPC.exe";
    QTest::newRow("executable is a folder") << "exe folder" << false << "The game's executable was not found"
                                            << "{root}/{exe}";
    // Missing files are listed one to a line in a fixed order, and all of them at once rather than
    // only the first.
    QTest::newRow("all three game files missing")
        << "no game files" << false << "Required game files were not found"
        << "{root}/eboot.bin\n{root}/sce_sys/param.sfo\n{root}/sce_module";
    // What stands at a path must also be of the right kind. The folder named eboot.bin and the
    // file named sce_module both count as missing, while param.sfo is left intact and so must not
    // be listed.
    QTest::newRow("eboot.bin a folder, sce_module a file")
        << "swapped kinds" << false << "Required game files were not found"
        << "{root}/eboot.bin\n{root}/sce_module";
    // The running copy has an upper-case name, yet the details must give the name as the spec
    // spells it. Neither letter case nor folder keeps two copies apart for this check.
    QTest::newRow("the game already runs from another folder, in other letters")
        << "already running" << false << "The game is already running"
        << "{exe}";
    QTest::newRow("the game already runs, Russian") << "already running" << true << "Игра уже запущена"
                                                    << "{exe}";
    // The copy would fail, and the game would write the saves that launcher copies or moves.
    QTest::newRow("another launcher holds the saves")
        << "saves held" << false << "Another launcher is using the saves"
        << "The game was not started: while another launcher copies or restores its saves, they can be "
           "neither copied nor changed. Start the game once it is done.";
    QTest::newRow("another launcher holds the saves, Russian")
        << "saves held" << true << "Сохранения заняты другим лаунчером"
        << "Игра не запущена: пока другой лаунчер копирует или восстанавливает её сохранения, их нельзя ни "
           "скопировать, ни менять. Запустите игру, когда он закончит.";
    // Its restore is named, as the saves page names it.
    QTest::newRow("another launcher restores the saves")
        << "saves restored" << false << "Another launcher is restoring these saves"
        << "The game was not started: while another launcher copies or restores its saves, they can be "
           "neither copied nor changed. Start the game once it is done.";
    QTest::newRow("another launcher restores the saves, Russian")
        << "saves restored" << true << "Другой лаунчер восстанавливает эти сохранения"
        << "Игра не запущена: пока другой лаунчер копирует или восстанавливает её сохранения, их нельзя ни "
           "скопировать, ни менять. Запустите игру, когда он закончит.";
}

// Spoils one thing in an otherwise playable folder, launches, and follows the failure to its end.
// The launch must go from "preparing" to "error" with one failed signal that carries the same two
// texts as the properties, must never emit started, and must let itself be dismissed back to
// "idle".
void TestProcessManager::preparationFailures()
{
    QFETCH(QString, breakage);
    QFETCH(bool, russian);
    QFETCH(QString, message);
    QFETCH(QString, detailsPattern);

    GameFolder game;
    std::unique_ptr<GameFolder> other;
    LaunchSpec spec = game.spec();
    // The profile is set for all rows, though only the one with an empty path shows its effect in
    // the details.
    const GameProfile *profile = findGameProfile(QStringLiteral("cindral"));
    QVERIFY(profile);
    spec.profile = profile;
    if (breakage == "no exe") {
        QVERIFY(QFile::remove(game.exePath));
    } else if (breakage == "empty exe path") {
        spec.exePath.clear();
    } else if (breakage == "exe folder") {
        QVERIFY(QFile::remove(game.exePath));
        QVERIFY(QDir().mkpath(game.exePath));
    } else if (breakage == "no game files") {
        QVERIFY(QFile::remove(game.root + "/eboot.bin"));
        QVERIFY(QFile::remove(game.root + "/sce_sys/param.sfo"));
        QVERIFY(QDir(game.root + "/sce_module").removeRecursively());
    } else if (breakage == "swapped kinds") {
        QVERIFY(QFile::remove(game.root + "/eboot.bin"));
        QVERIFY(QDir().mkpath(game.root + "/eboot.bin"));
        QVERIFY(QDir(game.root + "/sce_module").removeRecursively());
        QVERIFY(TestSupport::writeFile(game.root + "/sce_module", "file"));
    } else if (breakage == "already running") {
        // Same name in other letters and in another folder: LaunchTest4242_1.exe here runs there
        // as LAUNCHTEST4242_1.EXE. It runs for 20 seconds, well past the check, unless cleanup
        // stops it first.
        other = std::make_unique<GameFolder>(QFileInfo(game.exePath).fileName().toUpper());
        startOutside(other->exePath, {"FAKEGAME_WINDOW=0", "FAKEGAME_EXIT_AFTER_MS=20000"});
    }
    // Another launcher's lock: taken as Qt takes it, not through this launcher's own saves work,
    // which a launch would wait for. A restore takes its mark first.
    std::optional<QLockFile> restoreMark;
    // Optional, because a QLockFile takes its path at construction and most rows need none. Both
    // locks are declared at function level so that they are held until the test ends; inside the
    // branch below they would be released before the launch.
    std::optional<QLockFile> heldElsewhere;
    if (breakage == "saves held" || breakage == "saves restored") {
        // The launch needs a save to copy, or it would have no reason to want the lock. The
        // backups folder is made by hand as well, since no launcher has run here that would have
        // made it.
        QVERIFY(
            TestSupport::writeFile(spec.userDataDir + "/home/1000/savedata/ZKVA40021/SAVE0/data", "save"));
        QVERIFY(QDir().mkpath(spec.userDataDir + "/savedata_backups"));
        if (breakage == "saves restored") {
            // The mark is what tells the two rows apart: with it the message names a restore,
            // without it only that the saves are in use. A timeout of 0 takes the lock now or
            // fails the test, without waiting.
            restoreMark.emplace(SavesLock::restoringMarkPath(spec.userDataDir));
            QVERIFY(restoreMark->tryLock(0));
        }
        heldElsewhere.emplace(SavesLock::path(spec.userDataDir));
        QVERIFY(heldElsewhere->tryLock(0));
    }

    ProcessManager manager;
    manager.setRussian(russian);
    StateLog log(manager);
    QSignalSpy failed(&manager, &ProcessManager::failed);
    QSignalSpy started(&manager, &ProcessManager::started);
    manager.launch(spec);
    // The launch returns at once, and even a missing executable is reported later through the
    // event loop. Nothing has spun that loop yet, so the state can be read here without a race.
    QCOMPARE(manager.state(), QString("preparing"));
    QVERIFY(manager.busy());
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("error"), TestSupport::kWaitBoundMs);

    // Fills in the names that exist only at run time. For the first row "{root}/{exe}" becomes the
    // folder of this run followed by its LaunchTest name. The texts are replaced in a copy, as the
    // fetched pattern is only read.
    const QString details = QString(detailsPattern)
                                .replace("{root}", game.root)
                                .replace("{exe}", QFileInfo(game.exePath).fileName());
    QCOMPARE(manager.message(), message);
    QCOMPARE(manager.details(), QDir::toNativeSeparators(details));
    QCOMPARE(log.states, QStringList({"preparing", "error"}));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), message);
    QCOMPARE(failed.at(0).at(1).toString(), manager.details());
    QCOMPARE(started.count(), 0);
    QVERIFY(!manager.busy());
    // The command line belongs to an attempt to create the process. A failed preparation never
    // gets that far, whereas a creation that fails does leave its command line behind.
    QVERIFY(manager.commandLine().isEmpty());

    manager.acknowledge();
    QCOMPARE(manager.state(), QString("idle"));
    QVERIFY(manager.message().isEmpty() && manager.details().isEmpty());
}

// Tries a second launch in each busy state and counts notifications to show that it had no effect,
// then shows that an error is not busy. Counting matters, since a restarted launch could read
// "preparing" just the same.
void TestProcessManager::launchIsRefusedWhileBusy()
{
    GameFolder game;
    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy changes(&manager, &ProcessManager::stateChanged);

    // Preparing: a second request changes nothing.
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "20000"}}));
    manager.launch(game.spec());
    QCOMPARE(changes.count(), 1);
    // The first spec asks for a game without a window, so the state stays at "starting" and the
    // checks below have time to run in it.
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("starting"), TestSupport::kWaitBoundMs);
    stopLater(manager.pid());

    // Starting, with a process held.
    const int before = changes.count();
    manager.launch(game.spec());
    // A launch taken by mistake would show itself only when its background work reports back. All
    // such reports are let in first, so that an unchanged count means the request was refused.
    TestSupport::deliverEveryJobsReport();
    QCOMPARE(changes.count(), before);
    QCOMPARE(manager.state(), QString("starting"));
    // Only a finished result can be dismissed; a start under way stays as it is.
    manager.acknowledge();
    QCOMPARE(manager.state(), QString("starting"));

    // After an early end in "error", a new launch is accepted.
    ::kill(pid_t(manager.pid()), SIGKILL);
    // The game died before any window was seen, which counts as an early crash and ends in "error"
    // rather than "idle".
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("error"), TestSupport::kWaitBoundMs);
    QVERIFY(!manager.busy());
    // Makes the next launch fail in a way of its own. The new message proves that the launch
    // really ran and that the old error is not just still showing, and no second game is left to
    // stop.
    QVERIFY(QFile::remove(game.root + "/eboot.bin"));
    manager.launch(game.spec());
    QCOMPARE(manager.state(), QString("preparing"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("error"), TestSupport::kWaitBoundMs);
    QCOMPARE(manager.message(), QString("Required game files were not found"));
}

// One complete run with everything the child receives checked from the inside: the fake game
// writes its arguments, folder and environment to a record, which is read after it has ended.
// Before that, the signals and texts are followed from creation over the window to the exit.
void TestProcessManager::launchesTheGame()
{
    GameFolder game;
    const QString record = game.dir.filePath("record.json");
    // Two variables set in the launcher's own environment. The spec does not mention the first, so
    // the game must inherit it; the spec gives the second an empty value, which must remove it
    // from the game's environment rather than pass it on empty.
    qputenv("LAUNCHER_TEST_INHERITED", "from the launcher");
    qputenv("LAUNCHER_TEST_EMPTIED", "from the launcher");

    LaunchSpec spec = game.spec({{"FAKEGAME_RECORD", record},
                                 {"FAKEGAME_WINDOW_DELAY_MS", "300"},
                                 {"FAKEGAME_WINDOW_TITLE", "Vantor: Cindral"},
                                 {"FAKEGAME_EXIT_AFTER_MS", "4000"},
                                 {"CDPC_TEST_SWITCH", "1"},
                                 {"LAUNCHER_TEST_EMPTIED", ""}});
    // Each argument is a case of its own for quoting: a plain one, an empty one, one with a space
    // and quotes, and one with a space only. On the command line they read --no-launcher, "", "say
    // \"hi\"" and "two words".
    spec.arguments = {"--no-launcher", "", R"(say "hi")", "two words"};

    ProcessManager manager;
    manager.setRussian(false);
    StateLog log(manager);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy shown(&manager, &ProcessManager::windowShown);
    QSignalSpy finished(&manager, &ProcessManager::finished);
    QSignalSpy failed(&manager, &ProcessManager::failed);
    const SeenAtStart atStart(manager);

    manager.launch(spec);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    // The id in the signal and the one in the property must agree, because listeners may use
    // either.
    QCOMPARE(started.at(0).at(0).toLongLong(), manager.pid());
    QVERIFY(manager.pid() > 0);
    QCOMPARE(atStart.states, QStringList{"starting"});
    QCOMPARE(atStart.messages.value(0),
             QString("Process created (PID %1), waiting for the game window…").arg(manager.pid()));
    QCOMPARE(atStart.details.value(0), QString()); // no saves, no copy
    QVERIFY(manager.gameRunning() && manager.busy());
    QCOMPARE(manager.commandLine(),
             '"' + QDir::toNativeSeparators(game.exePath) + R"(" --no-launcher "" "say \"hi\"" "two words")");

    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(manager.state(), QString("running"));
    QCOMPARE(manager.message(), QString("The game is running"));

    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    // The length of the run is in whole seconds. The game ends itself after 4000 ms, so 4 is
    // expected; the lower limit of 3 leaves room for rounding, and the upper one lets a slow
    // machine pass while still catching a wrong unit.
    QVERIFY(finished.at(0).at(1).toLongLong() >= 3 && finished.at(0).at(1).toLongLong() < 30);
    QCOMPARE(finished.at(0).at(2).toBool(), false);
    // No state is skipped or repeated: one notification for each step from the launch to the exit.
    QCOMPARE(log.states, QStringList({"preparing", "starting", "running", "idle"}));
    QCOMPARE(failed.count(), 0);
    QVERIFY(!manager.busy() && !manager.gameRunning());
    QVERIFY(manager.pid() > 0);                // kept after the exit
    QVERIFY(!manager.commandLine().isEmpty()); // never cleared

    QFile file(record);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject recorded = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(recorded.value("arguments").toVariant().toStringList(), spec.arguments);
    // The child reports its folder with links resolved, so the expected path is resolved as well.
    // Otherwise a temporary folder reached through a link would fail the comparison.
    QCOMPARE(recorded.value("workingDirectory").toString(), QFileInfo(game.root).canonicalFilePath());
    const QJsonObject environment = recorded.value("environment").toObject();
    QCOMPARE(environment.value("CDPC_TEST_SWITCH").toString(), QString("1"));
    QCOMPARE(environment.value("LAUNCHER_TEST_INHERITED").toString(), QString("from the launcher"));
    QVERIFY(!environment.contains("LAUNCHER_TEST_EMPTIED"));
}

// Launches twice with one manager: first with the default, which copies the saves, then with the
// copy switched off. The signal spy and the recorder go on counting, so the second run is start
// number 2 and has its details at index 1.
void TestProcessManager::copiesTheSavesBeforeLaunch()
{
    GameFolder game;
    const QString save = "userdata/home/1000/savedata/ZKVA40021/SAVE0/sce_sys/param.sfo";
    QVERIFY(TestSupport::writeFile(game.root + '/' + save, "save"));

    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy started(&manager, &ProcessManager::started);
    const SeenAtStart atStart(manager);
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "300"}}));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());

    const QStringList backups =
        QDir(game.root + "/userdata/savedata_backups").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(backups.size(), 1);
    // Eight digits, an underscore and six digits: the date and the time of the copy. Listing by
    // name therefore also lists by age.
    QVERIFY(QRegularExpression("^\\d{8}_\\d{6}$").match(backups.first()).hasMatch());
    const QString backup = game.root + "/userdata/savedata_backups/" + backups.first();
    // The copy starts below "home": userdata/home/1000/savedata becomes 1000/savedata within the
    // dated folder.
    QVERIFY(QFileInfo(backup + "/1000/savedata/ZKVA40021/SAVE0/sce_sys/param.sfo").isFile());
    QCOMPARE(atStart.details.value(0), "Saves copied to " + QDir::toNativeSeparators(backup));
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);

    // Not asked for: nothing copied.
    QVERIFY(QDir(game.root + "/userdata/savedata_backups").removeRecursively());
    LaunchSpec spec = game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "0"}});
    spec.backupSaves = false;
    manager.launch(spec);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    QCOMPARE(atStart.details.value(1), QString());
    QVERIFY(!QFileInfo::exists(game.root + "/userdata/savedata_backups"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);
}

// Makes a clash of names certain by taking the names the copy could want beforehand, then checks
// that it landed beside them with the current save in it and did not mix with an old copy.
void TestProcessManager::aCopyInTheSameSecondGetsItsOwnFolder()
{
    GameFolder game;
    QVERIFY(TestSupport::writeFile(game.root + "/userdata/home/1000/savedata/ZKVA40021/SAVE0/data", "new"));
    // Copies of this second and the next exist already; the launch's copy takes the next free
    // name beside one of them and holds the saves as they are now.
    const QString backups = game.root + "/userdata/savedata_backups/";
    const QDateTime now = QDateTime::currentDateTime();
    // The launch may read the clock in this second or just after it turns, so both names are
    // taken. If the preparation runs later than that, it finds a free name, no folder ends in
    // "_2", and the test skips itself because it has shown nothing.
    for (const QDateTime &time : {now, now.addSecs(1)})
        QVERIFY(TestSupport::writeFile(backups + time.toString("yyyyMMdd_HHmmss") + "/1000/old", "old"));

    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy started(&manager, &ProcessManager::started);
    const SeenAtStart atStart(manager);
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "0"}}));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    const QStringList copies = QDir(backups).entryList({"*_2"}, QDir::Dirs | QDir::NoDotAndDotDot);
    if (copies.isEmpty())
        QSKIP("the preparation ran more than a second late");
    QCOMPARE(copies.size(), 1);
    QCOMPARE(atStart.details.value(0),
             "Saves copied to " + QDir::toNativeSeparators(backups + copies.first()));
    // The old folders hold only a file named "old". Finding "new" in the save shows that the copy
    // was taken from the saves as they stand.
    QCOMPARE(TestSupport::fileBytes(backups + copies.first() + "/1000/savedata/ZKVA40021/SAVE0/data"),
             QByteArray("new"));
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);
}

// Play pressed while this launcher's own clean-up or backup holds the saves: the copy waits for
// it, says so, and copies the saves as that work left them; it is never told as another
// launcher's work, nor refused.
void TestProcessManager::theCopyFollowsThisLaunchersOwnSavesWork()
{
    GameFolder game;
    const QString userData = game.root + "/userdata";
    QVERIFY(TestSupport::writeFile(userData + "/home/1000/savedata/ZKVA40021/SAVE0/data", "before"));
    // Held by pointer so that it can be released in the middle of the test while the manager keeps
    // running.
    auto ownWork = std::make_unique<SavesLock>(userData);
    QVERIFY(ownWork->lock(nullptr));

    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy failed(&manager, &ProcessManager::failed);
    const SeenAtStart atStart(manager);
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "0"}}));
    // The lock is held, so the copy cannot go ahead and the waiting text stays up until it is
    // seen. The launch still counts as preparing meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(manager.message(),
                              QString("The saves are copied once the launcher's other work on them is done…"),
                              TestSupport::kWaitBoundMs);
    QCOMPARE(manager.state(), QString("preparing"));

    // That work writes, then lets the saves go.
    QVERIFY(TestSupport::writeFile(userData + "/home/1000/savedata/ZKVA40021/SAVE0/data", "after"));
    // The save is rewritten before the lock goes. A copy made too early would hold "before", so
    // the "after" found below proves that the copy waited.
    ownWork.reset();
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    QCOMPARE(failed.count(), 0);
    const QStringList copies =
        QDir(userData + "/savedata_backups").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(TestSupport::fileBytes(userData + "/savedata_backups/" + copies.first() +
                                    "/1000/savedata/ZKVA40021/SAVE0/data"),
             QByteArray("after"));
    QCOMPARE(atStart.details.value(0),
             "Saves copied to " + QDir::toNativeSeparators(userData + "/savedata_backups/" + copies.first()));
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);
}

// The window closes while the copy waits for this launcher's own work: the wait ends at once, no
// copy is made and no game starts.
void TestProcessManager::aCancelEndsTheWaitForOwnSavesWork()
{
    GameFolder game;
    const QString userData = game.root + "/userdata";
    QVERIFY(TestSupport::writeFile(userData + "/home/1000/savedata/ZKVA40021/SAVE0/data", "save"));
    // Held to the end of the test and never released, so only the cancel can end the wait.
    SavesLock ownWork(userData);
    QVERIFY(ownWork.lock(nullptr));
    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy started(&manager, &ProcessManager::started);
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "0"}}));
    QTRY_VERIFY_WITH_TIMEOUT(manager.message().startsWith("The saves are copied once"),
                             TestSupport::kWaitBoundMs);
    // The order gives the check its worth. The background work must finish first, then the event
    // loop delivers whatever it reported, and only after that does a count of 0 mean that no game
    // was started.
    manager.cancelJobs();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    QCoreApplication::processEvents();
    QCOMPARE(started.count(), 0);
    // Hidden folders are listed too, so a half-made copy under a hidden name would also be caught.
    // A backups folder that was never made gives an empty list as well.
    QCOMPARE(QDir(userData + "/savedata_backups").entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// Two points of failure: before anything could be copied, and in the middle, when part of the copy
// already exists and has to be taken away again.
void TestProcessManager::aFailedCopyLeavesNoBackupAndTheGameStarts_data()
{
    QTest::addColumn<QString>("breakage");
    QTest::newRow("the backups folder is a file") << "backups file";
    QTest::newRow("a save too deep to copy, after others were copied") << "deep save";
}

// A copy that fails must not keep the player from the game. It starts all the same, and the
// details line tells that the saves were not copied and why.
void TestProcessManager::aFailedCopyLeavesNoBackupAndTheGameStarts()
{
    QFETCH(QString, breakage);
    GameFolder game;
    const QString home = game.root + "/userdata/home";
    const QString backups = game.root + "/userdata/savedata_backups";
    QVERIFY(TestSupport::writeFile(home + "/1000/savedata/ZKVA40021/SAVE0/data", "save"));
    if (breakage == "backups file") {
        QVERIFY(TestSupport::writeFile(backups, "not a folder"));
    } else {
        // A path that fits below "home" but not below the longer name of the copy's folder.
        QString deep = home + "/1001";
        // Linux takes paths of up to 4095 bytes. The loop ends at 4085 or 4086 characters, and
        // "/x" makes that at most 4088, which still fits. In the copy, "home" with 4 characters
        // becomes "savedata_backups/" and a dated name, 32 together, so at least 4113 are needed
        // and the copy fails. Pieces of at most 200 stay below the 255 bytes allowed for one name.
        while (deep.size() < 4085)
            deep += '/' + QString(qMin<qsizetype>(200, 4085 - deep.size()), 'd');
        QVERIFY(QDir().mkpath(deep));
        QVERIFY(TestSupport::writeFile(deep + "/x", "save"));
        // Made beforehand, so that the check at the end looks into a folder that is really there
        // and finds it empty.
        QVERIFY(QDir().mkpath(backups));
    }

    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy started(&manager, &ProcessManager::started);
    const SeenAtStart atStart(manager);
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "0"}}));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    QVERIFY2(atStart.details.value(0).startsWith("The saves were not copied: "),
             qPrintable(atStart.details.value(0)));
    // Nothing half-made is left to be restored later as if it were a whole backup.
    if (breakage == "deep save")
        QCOMPARE(QDir(backups).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);
}

// An end counts as an early crash only when both hold: no window was seen yet, and the code is not
// 0. The rows cover code 3 and code 255 before the window, code 0 before it, and a kill after it.
void TestProcessManager::exitEndings_data()
{
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashedEarly");
    QTest::addColumn<QString>("finalState");
    QTest::addColumn<QString>("details");

    QTest::newRow("code 3 before the window")
        << QStringList{"FAKEGAME_WINDOW=0", "FAKEGAME_EXIT_CODE=3", "FAKEGAME_EXIT_AFTER_MS=200"} << 3 << true
        << "error"
        << "The process ended with code 0x3 before the game window appeared.";
    QTest::newRow("code 0 before the window")
        << QStringList{"FAKEGAME_WINDOW=0", "FAKEGAME_EXIT_CODE=0", "FAKEGAME_EXIT_AFTER_MS=200"} << 0
        << false << "idle"
        << "";
    // Ended by the test once its window was seen: a timed exit could race the probe.
    QTest::newRow("killed after the window") << QStringList{} << 128 + SIGKILL << false << "idle"
                                             << "";
    // The code is shown in hexadecimal with capital letters, so 255 reads 0xFF. An exit after 0 ms
    // also covers a game that is gone almost as soon as it was created.
    QTest::newRow("code 255 before the window")
        << QStringList{"FAKEGAME_WINDOW=0", "FAKEGAME_EXIT_CODE=255", "FAKEGAME_EXIT_AFTER_MS=0"} << 255
        << true << "error"
        << "The process ended with code 0xFF before the game window appeared.";
}

// Runs the game to the end given by the row and checks the code, the crash flag and the texts. It
// also checks that the manager has reaped the process itself, since a second wait for it must find
// no such child.
void TestProcessManager::exitEndings()
{
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(bool, crashedEarly);
    QFETCH(QString, finalState);
    QFETCH(QString, details);

    GameFolder game;
    QList<QPair<QString, QString>> pairs;
    for (const QString &entry : environment)
        pairs.append({entry.section('=', 0, 0), entry.section('=', 1)});
    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy finished(&manager, &ProcessManager::finished);
    QSignalSpy failed(&manager, &ProcessManager::failed);
    QSignalSpy shown(&manager, &ProcessManager::windowShown);
    manager.launch(game.spec(pairs));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    const qint64 pid = manager.pid();
    stopLater(pid);
    // Only the row with an empty environment has no timed exit. Its game is killed here once the
    // window was reported, and a death by signal is given as 128 plus the signal number, here 128
    // + 9 = 137.
    if (!environment.join(' ').contains("FAKEGAME_EXIT_AFTER_MS")) {
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, TestSupport::kWaitBoundMs);
        ::kill(pid_t(pid), SIGKILL);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::kWaitBoundMs);
    // The ended game is reaped, and its handle closed, once its end is reported.
    QCOMPARE(::waitpid(pid_t(pid), nullptr, WNOHANG), -1);
    QCOMPARE(openPidFds(), 0);

    QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
    QCOMPARE(finished.at(0).at(2).toBool(), crashedEarly);
    QCOMPARE(manager.state(), finalState);
    QCOMPARE(manager.details(), details);
    QCOMPARE(manager.message(),
             crashedEarly ? QString("The game failed to start. Open the log for details") : QString());
    // An early crash is told through finished and its third argument. The failed signal is for
    // launches that never got a process, so it stays silent even when the state is "error".
    QCOMPARE(failed.count(), 0);
    QVERIFY(!manager.gameRunning());
}

// Reaches the step after the preparation: all files are there, but the system refuses to run the
// executable. The state becomes "error" through failed, with no started before it.
void TestProcessManager::aStartThatFailsReportsTheCommandLine()
{
    GameFolder game;
    // A file that passes the checks but is no program.
    QFile exe(game.exePath);
    QVERIFY(exe.open(QIODevice::WriteOnly | QIODevice::Truncate));
    exe.write("not a program");
    exe.close();
    // The permission to execute is kept, so that the refusal comes from the content of the file
    // and not from its mode.
    exe.setPermissions(exe.permissions() | QFileDevice::ExeOwner);

    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy failed(&manager, &ProcessManager::failed);
    QSignalSpy started(&manager, &ProcessManager::started);
    manager.launch(game.spec());
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(manager.state(), QString("error"));
    QCOMPARE(manager.message(), QString("The game failed to start. Open the log for details"));
    const QStringList lines = manager.details().split('\n');
    // The first line gives the failed call with the system's reason and error number, the second
    // the command line that was tried.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(QRegularExpression(R"(^CreateProcessW: .+ \(Win32 \d+\)$)").match(lines[0]).hasMatch(),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], manager.commandLine());
    QVERIFY(manager.commandLine().endsWith(" --no-launcher"));
    QCOMPARE(started.count(), 0);
    QVERIFY(!manager.gameRunning());
}

// Calls the probe by hand instead of waiting a minute for the timer, and checks both sides of the
// limit: the interval is still 1000 ms after 59 misses and becomes 3000 ms with the 60th.
void TestProcessManager::probeSlowsDownAfterSixtyMisses()
{
    GameFolder game;
    ProcessManager manager;
    // The timer is found by its object name, which is therefore part of what this test relies on.
    // Renaming it in the manager makes the lookup return null.
    QTimer *probe = manager.findChild<QTimer *>("windowProbe");
    QVERIFY(probe);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy finished(&manager, &ProcessManager::finished);
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "30000"}}));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    QVERIFY(probe->isActive());
    QCOMPARE(probe->interval(), 1000);

    // Runs for miss 1 to 59. The calls are direct and no event loop turns between them, so the
    // timer cannot slip in a miss of its own and shift the count.
    for (int miss = 1; miss < 60; ++miss)
        QMetaObject::invokeMethod(&manager, "probeWindow");
    QCOMPARE(probe->interval(), 1000);
    QMetaObject::invokeMethod(&manager, "probeWindow");
    QCOMPARE(probe->interval(), 3000);
    QVERIFY(probe->isActive());
    QCOMPARE(manager.state(), QString("starting"));

    // A death by signal before any window: reported as a crash, probe reset for the next start.
    ::kill(pid_t(manager.pid()), SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(finished.at(0).at(0).toInt(), 128 + SIGKILL);
    QCOMPARE(finished.at(0).at(2).toBool(), true);
    // The language is never set in this test, so the text comes in the manager's default, Russian.
    // The code 128 + 9 = 137 reads 0x89 in hexadecimal.
    QCOMPARE(manager.details(), QString("Процесс завершился с кодом 0x89 до появления окна игры."));
    QVERIFY(!probe->isActive());
    // The next game must be probed at the quick pace again, so the slower interval may not outlive
    // the run that caused it.
    QCOMPARE(probe->interval(), 1000);
}

// Without a window to wait for, time decides: a game that outlasts the early crash time counts as
// running, and one that ends with a code other than 0 before that has crashed. In the created text
// %1 takes the process id and %2 the seconds. Rows that never reach "running" leave that text
// empty, as it is not compared.
void TestProcessManager::withoutAWindowLookupTheStartIsCountedByTime_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("ending"); // "killed once started", or the game's own exit code
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("crashedEarly");
    QTest::addColumn<QStringList>("states");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("details");

    const QString created =
        "Process created (PID %1). Its window cannot be seen on this system: the game counts "
        "as started after %2 s…";
    const QString createdRu =
        "Процесс создан (PID %1). Окно игры на этой системе не видно: игра считается запущенной "
        "через %2 с…";
    // Its window shows where this launcher cannot look: it still counts as started by its time,
    // and its end after that is no early crash, whatever its code.
    QTest::newRow("past the time, then ended")
        << false << "killed once started" << 128 + SIGKILL << false
        << QStringList{"preparing", "starting", "running", "idle"} << created
        << "The game is running: 1 s without a crash (its window cannot be seen on this system)"
        << "";
    QTest::newRow("past the time, then ended, Russian")
        << true << "killed once started" << 128 + SIGKILL << false
        << QStringList{"preparing", "starting", "running", "idle"} << createdRu
        << "Игра запущена: 1 с без сбоя (её окно на этой системе не видно)"
        << "";
    QTest::newRow("code 3 within the time")
        << false << "3" << 3 << true << QStringList{"preparing", "starting", "error"} << created << ""
        << "The process ended with code 0x3 within 60 s of its start.";
    QTest::newRow("code 3 within the time, Russian")
        << true << "3" << 3 << true << QStringList{"preparing", "starting", "error"} << createdRu << ""
        << "Процесс завершился с кодом 0x3 в первые 60 с после запуска.";
    QTest::newRow("code 0 within the time")
        << false << "0" << 0 << false << QStringList{"preparing", "starting", "idle"} << created << ""
        << "";
}

void TestProcessManager::withoutAWindowLookupTheStartIsCountedByTime()
{
    QFETCH(bool, russian);
    QFETCH(QString, ending);
    QFETCH(int, exitCode);
    QFETCH(bool, crashedEarly);
    QFETCH(QStringList, states);
    QFETCH(QString, created);
    QFETCH(QString, running);
    QFETCH(QString, details);

    // Declared before the manager and so destroyed after it: no part of the manager's life sees
    // the display come back. The check that follows makes sure that the lookup is really off, or
    // the test would cover the ordinary path.
    const NoWindowLookup noDisplay;
    QVERIFY(!Platform::canListTopLevelWindows());
    const bool livesOn = ending == "killed once started";
    GameFolder game;
    ProcessManager manager;
    manager.setRussian(russian);
    // One second keeps the wait short for the game that must outlast it. The games that must end
    // within the time get 60, far more than an exit after 0 ms needs even on a slow machine.
    manager.setEarlyCrashTime(livesOn ? std::chrono::seconds(1) : std::chrono::seconds(60));
    StateLog log(manager);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy shown(&manager, &ProcessManager::windowShown);
    QSignalSpy finished(&manager, &ProcessManager::finished);
    const SeenAtStart atStart(manager);
    // The game inherits the environment without a display, so it is told to draw off screen; it
    // could not open its window otherwise.
    QList<QPair<QString, QString>> environment{{"QT_QPA_PLATFORM", "offscreen"}};
    if (!livesOn)
        environment +=
            {{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_CODE", ending}, {"FAKEGAME_EXIT_AFTER_MS", "0"}};
    manager.launch(game.spec(environment));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    const qint64 pid = manager.pid();
    stopLater(pid);
    QCOMPARE(atStart.messages.value(0), created.arg(pid).arg(livesOn ? 1 : 60));
    // Nothing is probed for: there is nothing to find.
    QVERIFY(!manager.findChild<QTimer *>("windowProbe")->isActive());

    if (livesOn) {
        // Nobody reports a window here, so the change to "running" can only come from the time
        // that has passed. The check that the process lives rules out an exit taken for a start.
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("running"), TestSupport::kWaitBoundMs);
        QCOMPARE(manager.message(), running);
        QVERIFY(processAlive(pid));
        ::kill(pid_t(pid), SIGKILL);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(finished.at(0).at(0).toInt(), exitCode);
    QCOMPARE(finished.at(0).at(2).toBool(), crashedEarly);
    QCOMPARE(log.states, states);
    QCOMPARE(manager.details(), details);
    // Counting as started is not the same as having shown a window: the state moves on, but
    // windowShown is kept for a window that was really seen.
    QCOMPARE(shown.count(), 0);
    // The timer must stop with the game. Left running, it would go off later with no game to
    // settle.
    QVERIFY(!manager.findChild<QTimer *>("earlyCrashTime")->isActive());
}

// Adopts a game that was started elsewhere and checks that the manager tells of the game's own
// run: its id, start time, command line and length, none of them counted from the moment of
// adoption.
void TestProcessManager::adoptsARunningGame()
{
    GameFolder game;
    // These two times enclose the real start. The process's own start time must fall between them,
    // with a second of tolerance on either side for coarser clocks.
    const QDateTime beforeStart = QDateTime::currentDateTime();
    TestSupport::FakeGame *running = startOutside(game.exePath, {"FAKEGAME_WINDOW_TITLE=Vantor: Cindral"});
    const QDateTime afterStart = QDateTime::currentDateTime();
    const quint32 pid = quint32(running->pid());
    // Wait until its window is up, so the adoption finds it at once, and until the adoption
    // comes clearly later than the start.
    QTRY_VERIFY_WITH_TIMEOUT(hasVisibleWindow(pid), TestSupport::kWaitBoundMs);
    // The wait gives the time checks their meaning. An adoption at least 2500 ms after the start
    // would miss the limit for the start time by 1.5 seconds if it took its own time instead, and
    // the run must come out at 2 seconds or more although it was watched only briefly.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentDateTime() >= afterStart.addMSecs(2500),
                             TestSupport::kWaitBoundMs);

    ProcessManager manager;
    manager.setRussian(false);
    StateLog log(manager);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy shown(&manager, &ProcessManager::windowShown);
    QSignalSpy finished(&manager, &ProcessManager::finished);
    // Another spelling of the same path: a folder part that goes up and comes back.
    QVERIFY(manager.attachRunning(game.root + "/../" + QFileInfo(game.root).fileName() + '/' +
                                  QFileInfo(game.exePath).fileName()));
    // No event loop has turned since the call, so an adoption is complete when it returns. It goes
    // straight to "running" without the states of a launch, and started stays silent because this
    // manager started nothing.
    QCOMPARE(manager.state(), QString("running"));
    QCOMPARE(manager.pid(), qlonglong(pid));
    QCOMPARE(log.states, QStringList({"running"}));
    QCOMPARE(manager.message(), QString("The game is running"));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(started.count(), 0);
    // The run is the process's own, from its start and with its command line.
    QVERIFY2(manager.startTime() >= beforeStart.addSecs(-1) && manager.startTime() <= afterStart.addSecs(1),
             qPrintable(manager.startTime().toString(Qt::ISODateWithMs)));
    QVERIFY2(manager.commandLine().contains(QFileInfo(game.exePath).fileName()),
             qPrintable(manager.commandLine()));
    QVERIFY(manager.gameRunning());

    // Already watching: a second adoption and a launch are refused.
    QVERIFY(!manager.attachRunning(game.exePath));
    // The refused launch must also leave the adopted game in place, as the id and the end that
    // follow are still its own.
    manager.launch(game.spec());
    QCOMPARE(manager.state(), QString("running"));

    running->stop();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(finished.at(0).at(2).toBool(), false); // an adopted game's code is not known
    QVERIFY(finished.at(0).at(1).toLongLong() >= 2);
    QCOMPARE(manager.state(), QString("idle"));
    QVERIFY(!manager.gameRunning());
}

// Two folders with an executable of the same name, only one of them running. The name alone must
// not be enough for an adoption, in contrast to the check before a launch, which refuses a game
// running from any folder.
void TestProcessManager::adoptsNothingFromAnotherFolder()
{
    GameFolder game;
    GameFolder other(QFileInfo(game.exePath).fileName());
    TestSupport::FakeGame *running =
        startOutside(other.exePath, {"FAKEGAME_WINDOW=0", "FAKEGAME_EXIT_AFTER_MS=20000"});
    QVERIFY(running->isRunning());

    ProcessManager manager;
    QSignalSpy changes(&manager, &ProcessManager::stateChanged);
    QVERIFY(!manager.attachRunning(game.exePath));
    // An empty path matches no game, not even the one that is running, and is refused without a
    // notification.
    QVERIFY(!manager.attachRunning(QString()));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(manager.state(), QString("idle"));
    QCOMPARE(manager.pid(), 0);
    // The one from its own folder is adopted.
    QVERIFY(manager.attachRunning(other.exePath));
    QCOMPARE(manager.pid(), running->pid());
}

// A game that could be adopted is running, but a launch is being prepared, and the two must not
// meet. The adoption is refused at once, and the launch then fails by itself when its checks come
// upon the running game.
void TestProcessManager::adoptionIsRefusedWhileALaunchIsUnderWay()
{
    GameFolder game;
    TestSupport::FakeGame *running =
        startOutside(game.exePath, {"FAKEGAME_WINDOW=0", "FAKEGAME_EXIT_AFTER_MS=20000"});
    QVERIFY(running->isRunning());

    ProcessManager manager;
    manager.setRussian(false);
    QSignalSpy failed(&manager, &ProcessManager::failed);
    manager.launch(game.spec());
    QCOMPARE(manager.state(), QString("preparing"));
    QVERIFY(!manager.attachRunning(game.exePath));
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(manager.message(), QString("The game is already running"));
    QVERIFY(!manager.gameRunning());
}

// Closing the launcher must not close the game. The inner scope ends the manager while the game
// runs, and what remains is checked from outside: the process lives and no handle to it is left
// open.
void TestProcessManager::destructionLeavesTheGameRunning()
{
    GameFolder game;
    qint64 pid = 0;
    {
        ProcessManager manager;
        QSignalSpy started(&manager, &ProcessManager::started);
        QSignalSpy finished(&manager, &ProcessManager::finished);
        manager.launch(game.spec({{"FAKEGAME_EXIT_AFTER_MS", "20000"}}));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
        pid = manager.pid();
        stopLater(pid);
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("running"), TestSupport::kWaitBoundMs);
        QCOMPARE(finished.count(), 0);
    }
    TestSupport::deliverEveryJobsReport(); // what the manager's end left to the pool and the event loop has
                                           // run
    QVERIFY(processAlive(pid));
    QCOMPARE(openPidFds(), 0); // the handle went with the manager
    ::kill(pid_t(pid), SIGKILL);
    // The wait blocks until the killed game is reaped, and its status tells how it ended. An end
    // by signal means that it was still running up to here; a game that had quit by itself would
    // show an ordinary exit.
    int status = 0;
    QCOMPARE(::waitpid(pid_t(pid), &status, 0), pid_t(pid));
    QVERIFY(WIFSIGNALED(status)); // it ran until stopped here
    // The child is reaped already, so its id is free for the system to give to another process.
    // Taking it off the list keeps cleanup from asking about it again.
    m_children.removeAll(pid);
}

// The manager goes while its preparation works in the thread pool. That work must be able to
// finish without it, and its report must start nothing.
void TestProcessManager::destructionWhilePreparingStartsNothing()
{
    GameFolder game;
    QVERIFY(TestSupport::writeFile(game.root + "/userdata/home/1000/savedata/ZKVA40021/SAVE0/data", "save"));
    {
        ProcessManager manager;
        manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "20000"}}));
        QCOMPARE(manager.state(), QString("preparing"));
    }
    // The preparation finishes on its own copies; its result has nobody left to start a game.
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    // Delivers any report still in the queue. A game started from it would be a child of this
    // process and would be found by the last check.
    QCoreApplication::processEvents();
    // Destruction alone cancels nothing: the copy is finished and whole. It takes cancelJobs to
    // stop a copy part of the way.
    QCOMPARE(
        QDir(game.root + "/userdata/savedata_backups").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(),
        1);
    QCOMPARE(runningChildren(), QList<qint64>());
}

// The window closes while the saves are copied before a launch: the copy stops at its next file
// and leaves no folder behind, and the game is not started.
void TestProcessManager::cancelledPreparationStopsItsCopyAndStartsNothing()
{
    GameFolder game;
    // 2000 saves of 4096 bytes make about 8 MB in 2000 files. That is work enough for the cancel,
    // which follows the launch directly, to come while the copy is still to be made or under way.
    for (int slot = 0; slot < 2000; ++slot) {
        const QString path = QStringLiteral("/userdata/home/1000/savedata/ZKVA40021/SAVE%1/data").arg(slot);
        QVERIFY(TestSupport::writeFile(game.root + path, QByteArray(4096, 's')));
    }
    ProcessManager manager;
    QSignalSpy started(&manager, &ProcessManager::started);
    manager.launch(game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "20000"}}));
    manager.cancelJobs();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    QCoreApplication::processEvents();
    QCOMPARE(started.count(), 0);
    // Neither a finished copy nor the beginnings of one may remain, whether its folder is hidden
    // or not.
    QCOMPARE(QDir(game.root + "/userdata/savedata_backups")
                 .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(runningChildren(), QList<qint64>());
}

// One row for each language with all the texts a run can show. In the created and adopted texts %1
// takes the process id, and in the copied one the folder. The text for a failed copy is only the
// beginning, as the reason follows it.
void TestProcessManager::textsInBothLanguages_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("preparing");
    QTest::addColumn<QString>("created");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("copyFailed");
    QTest::addColumn<QString>("startFailed");
    QTest::addColumn<QString>("endedEarly");
    QTest::addColumn<QString>("adopted");

    QTest::newRow("English") << false << "Checking files and copying the saves…"
                             << "Process created (PID %1), waiting for the game window…"
                             << "Saves copied to %1"
                             << "The game is running"
                             << "The saves were not copied: "
                             << "The game failed to start. Open the log for details"
                             << "The process ended with code 0x7 before the game window appeared."
                             << "The game is already running (PID %1)";
    QTest::newRow("Russian") << true << "Проверка файлов и копия сохранений…"
                             << "Процесс создан (PID %1), ждём окно игры…"
                             << "Копия сохранений: %1"
                             << "Игра запущена"
                             << "Копия сохранений не сделана: "
                             << "Произошла ошибка запуска. Откройте журнал для подробностей"
                             << "Процесс завершился с кодом 0x7 до появления окна игры."
                             << "Игра уже запущена (PID %1)";
}

// Goes through three runs with one manager: a start with its copy, a start whose copy fails and
// whose game ends early, and an adoption. Signal counts and recorder lists run on through all
// three, so the second run waits for 2 and reads index 1.
void TestProcessManager::textsInBothLanguages()
{
    QFETCH(bool, russian);
    QFETCH(QString, preparing);
    QFETCH(QString, created);
    QFETCH(QString, copied);
    QFETCH(QString, running);
    QFETCH(QString, copyFailed);
    QFETCH(QString, startFailed);
    QFETCH(QString, endedEarly);
    QFETCH(QString, adopted);

    GameFolder game;
    QVERIFY(TestSupport::writeFile(game.root + "/userdata/home/1000/savedata/ZKVA40021/SAVE0/data", "save"));
    ProcessManager manager;
    manager.setRussian(russian);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy shown(&manager, &ProcessManager::windowShown);
    QSignalSpy finished(&manager, &ProcessManager::finished);
    const SeenAtStart atStart(manager);

    // A start with its copy, up to the window: the copy's note stays under the running text.
    manager.launch(game.spec());
    QCOMPARE(manager.message(), preparing);
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    QCOMPARE(atStart.messages.value(0), created.arg(manager.pid()));
    const QStringList backups =
        QDir(game.root + "/userdata/savedata_backups").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(backups.size(), 1);
    const QString copiedDetails =
        copied.arg(QDir::toNativeSeparators(game.root + "/userdata/savedata_backups/" + backups.first()));
    QCOMPARE(atStart.details.value(0), copiedDetails);
    QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(manager.message(), running);
    QCOMPARE(manager.details(), copiedDetails);
    ::kill(pid_t(manager.pid()), SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::kWaitBoundMs);

    // A failed copy, then an end before any window.
    QVERIFY(QDir(game.root + "/userdata/savedata_backups").removeRecursively());
    // A file in the place of the backups folder makes the next copy fail, while the launch goes on
    // and the game ends with code 7 before it shows a window.
    QVERIFY(TestSupport::writeFile(game.root + "/userdata/savedata_backups", "not a folder"));
    manager.launch(
        game.spec({{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_CODE", "7"}, {"FAKEGAME_EXIT_AFTER_MS", "0"}}));
    QTRY_COMPARE_WITH_TIMEOUT(started.count(), 2, TestSupport::kWaitBoundMs);
    stopLater(manager.pid());
    QVERIFY2(atStart.details.value(1).startsWith(copyFailed), qPrintable(atStart.details.value(1)));
    if (russian) {
        // Why, in Russian too: nothing Latin but the paths.
        QString words = atStart.details.value(1);
        // The game folder goes first and as a whole, because its name holds a space. The
        // expression below takes a path only up to the next blank, so it would leave "Cindral"
        // behind, whose Latin letters would fail the check.
        words.remove(QDir::toNativeSeparators(game.root));
        words.remove(QRegularExpression(QStringLiteral("[/\\\\]\\S*")));
        QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(words));
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, TestSupport::kWaitBoundMs);
    QCOMPARE(manager.message(), startFailed);
    // The note about the copy has given way to the reason for the end. While the game ran
    // normally, the note had stayed.
    QCOMPARE(manager.details(), endedEarly);
    manager.acknowledge();

    // A game adopted without a window runs all the same: it is past the start we wait on.
    TestSupport::FakeGame *outside =
        startOutside(game.exePath, {"FAKEGAME_WINDOW=0", "FAKEGAME_EXIT_AFTER_MS=20000"});
    QVERIFY(manager.attachRunning(game.exePath));
    QCOMPARE(manager.state(), QString("running"));
    QCOMPARE(manager.message(), adopted.arg(outside->pid()));
    // An adoption makes no copy, and nothing from the run before may still show in the details.
    QCOMPARE(manager.details(), QString());
    QCOMPARE(shown.count(), 1); // the first run's window only
}

// Each list holds one state per notification, in order, and an empty one means that nothing may be
// announced. The last row has "running" twice: once for the adoption, and once when the window
// appears and only other properties change.
void TestProcessManager::propertiesNotifyOncePerChange_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<QStringList>("states"); // the state at each notification

    QTest::newRow("acknowledge while idle") << "acknowledge" << QStringList{};
    QTest::newRow("language switch") << "language" << QStringList{};
    QTest::newRow("nothing to adopt") << "adopt nothing" << QStringList{};
    QTest::newRow("failed preparation, a second launch refused meanwhile")
        << "failed preparation" << QStringList{"preparing", "error"};
    QTest::newRow("error acknowledged twice")
        << "acknowledge error" << QStringList{"preparing", "error", "idle"};
    QTest::newRow("creation fails") << "creation fails" << QStringList{"preparing", "error"};
    QTest::newRow("window, then the end")
        << "full run" << QStringList{"preparing", "starting", "running", "idle"};
    QTest::newRow("early crash") << "early crash" << QStringList{"preparing", "starting", "error"};
    QTest::newRow("adoption, then the end") << "adoption" << QStringList{"running", "idle"};
    QTest::newRow("adoption without a window, then one, then the end")
        << "windowless adoption" << QStringList{"running", "running", "idle"};
}

void TestProcessManager::propertiesNotifyOncePerChange()
{
    QFETCH(QString, scenario);
    QFETCH(QStringList, states);

    GameFolder game;
    ProcessManager manager;
    const QMetaObject *meta = manager.metaObject();
    // Starting at the offset leaves out the properties inherited from QObject, which have signals
    // of their own. All those the manager adds must share stateChanged, since the recorder's count
    // at the end relies on that one signal.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        QCOMPARE(meta->property(i).notifySignal().name(), QByteArray("stateChanged"));
    // Made before the scenario acts, so that it knows the values from which every later change is
    // measured.
    NotifyRecorder recorder(&manager);
    // The other signals come after stateChanged: nothing may show before it.
    QStringList changesBeforeNotify;
    // Collects properties that differ from what was last announced at the moment another signal
    // arrives. A listener to started or failed would otherwise read a new value that bindings have
    // not been told of yet.
    const auto checkAnnounced = [&] { changesBeforeNotify += recorder.unannouncedChanges(); };
    connect(&manager, &ProcessManager::started, this, checkAnnounced);
    connect(&manager, &ProcessManager::windowShown, this, checkAnnounced);
    connect(&manager, &ProcessManager::finished, this, checkAnnounced);
    connect(&manager, &ProcessManager::failed, this, checkAnnounced);
    StateLog log(manager);
    QSignalSpy started(&manager, &ProcessManager::started);
    QSignalSpy shown(&manager, &ProcessManager::windowShown);

    if (scenario == "acknowledge") {
        manager.acknowledge();
    } else if (scenario == "language") {
        // The manager begins in Russian, so the first call is a real change and the second goes
        // back. Neither may notify, since no text is on show.
        manager.setRussian(false);
        manager.setRussian(true);
    } else if (scenario == "adopt nothing") {
        QVERIFY(!manager.attachRunning(game.exePath));
    } else if (scenario == "failed preparation" || scenario == "acknowledge error") {
        QVERIFY(QFile::remove(game.root + "/eboot.bin"));
        manager.launch(game.spec());
        // The second request comes while the first is being prepared. Had it been accepted,
        // another "preparing" would stand in the log.
        manager.launch(game.spec());
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("error"), TestSupport::kWaitBoundMs);
        if (scenario == "acknowledge error") {
            manager.acknowledge();
            // The second call finds nothing left to dismiss, so "idle" may appear only once.
            manager.acknowledge();
        }
    } else if (scenario == "creation fails") {
        QFile exe(game.exePath);
        QVERIFY(exe.open(QIODevice::WriteOnly | QIODevice::Truncate));
        exe.write("not a program");
        exe.close();
        manager.launch(game.spec());
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("error"), TestSupport::kWaitBoundMs);
    } else if (scenario == "full run") {
        manager.launch(game.spec());
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
        stopLater(manager.pid());
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, TestSupport::kWaitBoundMs);
        ::kill(pid_t(manager.pid()), SIGKILL);
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);
    } else if (scenario == "early crash") {
        manager.launch(game.spec(
            {{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_CODE", "3"}, {"FAKEGAME_EXIT_AFTER_MS", "0"}}));
        QTRY_COMPARE_WITH_TIMEOUT(started.count(), 1, TestSupport::kWaitBoundMs);
        stopLater(manager.pid());
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("error"), TestSupport::kWaitBoundMs);
    } else if (scenario == "adoption") {
        TestSupport::FakeGame *running = startOutside(game.exePath, {});
        const quint32 pid = quint32(running->pid());
        // Adopted only once its window is up, so the adoption sees it at once.
        QTRY_VERIFY_WITH_TIMEOUT(hasVisibleWindow(pid), TestSupport::kWaitBoundMs);
        QVERIFY(manager.attachRunning(game.exePath));
        running->stop();
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);
    } else if (scenario == "windowless adoption") {
        // The window comes 4 seconds after the start, which leaves time to adopt the game before
        // it is there. That no window was reported yet is checked right after the adoption, so a
        // late adoption fails there.
        TestSupport::FakeGame *running =
            startOutside(game.exePath, {"FAKEGAME_WINDOW_DELAY_MS=4000", "FAKEGAME_EXIT_AFTER_MS=30000"});
        QVERIFY(manager.attachRunning(game.exePath));
        QCOMPARE(manager.state(), QString("running"));
        QCOMPARE(shown.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(shown.count(), 1, TestSupport::kWaitBoundMs);
        running->stop();
        QTRY_COMPARE_WITH_TIMEOUT(manager.state(), QString("idle"), TestSupport::kWaitBoundMs);
    } else {
        // A row whose scenario is misspelt would do nothing and could pass with an empty list of
        // states; here it fails instead.
        QFAIL("unknown scenario");
    }

    QCOMPARE(log.states, states);
    // Taken together, these checks make notifications and changes match one to one: as many as
    // there are states, none without a change, nothing changed ahead of its announcement, and
    // nothing left unannounced at the end.
    QCOMPARE(recorder.counts.value("stateChanged"), states.size());
    QCOMPARE(recorder.notifiesWithoutChange, QStringList());
    QCOMPARE(changesBeforeNotify, QStringList());
    QCOMPARE(recorder.unannouncedChanges(), QStringList());
}

// Creates the application object before the tests run. The timed waits above depend on its event
// loop to deliver the manager's reports, timers and exits.
QTEST_MAIN(TestProcessManager)
#include "tst_processmanager.moc"
