/*
 * Runs the diagnostics manager against real folders and compares its rows, report, signals and the
 * files left on disk. Tests that need a game build a Cindral edition in a temporary folder, let
 * detection make a candidate of it and hand that to the manager with setContext. Refreshes,
 * measurements and clears run on the global thread pool and their results arrive as events, so a
 * test waits with waitForRefresh, settle or clearAndWait before it reads them. The pool and the
 * redirected per-user folder are shared by the tests, so whatever one changes or leaves there can
 * reach the next.
 */
#include "diagnostics/diagnosticsmanager.h"

#include "app/launcherlog.h"
#include "editionbuilder.h"
#include "fakegame.h"
#include "game/detection.h"
#include "game/foldertree.h"
#include "game/gameprofile.h"
#include "game/pathrevealer.h"
#include "poolgate.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "settings/settingsmanager.h"
#include "sfobuilder.h"
#include "waitbound.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMetaProperty>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace Launcher {

// Stands in for the computer's facts, which a test cannot choose on a real machine.
struct DiagnosticsManagerTestAccess
{
    // Writes the facts straight into the manager's members and rebuilds the rows in the same call,
    // so a test can read them without running the pool. Where a test also refreshes, as
    // reportGolden does, this comes after the refresh has ended, so that the chosen facts are the
    // last ones written.
    static void setSystem(DiagnosticsManager &manager, const SystemInfo &system, const VulkanInfo &vulkan,
                          const QList<MonitorInfo> &monitors)
    {
        manager.m_system = system;
        manager.m_vulkan = vulkan;
        manager.m_monitors = monitors;
        // The facts count as known from here on. This has to precede rebuildItems(), which makes
        // the rows from the members as they stand at that moment.
        manager.m_systemKnown = true;
        manager.rebuildItems();
    }
};

} // namespace Launcher

using namespace Launcher;
using namespace TestSupport;

namespace {

// Has to equal the TITLE_ID that the edition builder writes by default: the tests build cache
// paths as shaderCacheDir/ZKVA40021, and the manager looks in the folder named after the title. A
// different value here would make the fixtures' generations invisible to it.
const QString titleId = QStringLiteral("ZKVA40021");
// A fixed modification time for the fixture's executable. The report prints it in the locale's
// short format, and placeholders() formats this same value to find and replace that text, so both
// must use the one constant.
const QDateTime exeTime(QDate(2026, 3, 1), QTime(12, 34));

// Holds a lock file the way the running game does.
class HeldLock
{
public:
    // Creates the lock file and takes an exclusive lock on it without waiting. A constructor
    // cannot return a result, so a failure to open or to lock leaves m_fd at -1 and the test asks
    // isHeld() before it relies on the lock.
    explicit HeldLock(const QString &path)
    {
        writeFile(path, QByteArray());
        // O_CLOEXEC keeps the descriptor out of programs started later. A child that inherited it
        // would share the lock and could keep it alive after this object is gone.
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        // An flock lock belongs to the open file description, not to the process. The manager
        // under test runs in this same process, yet its own open of the file conflicts with this
        // one, just as it would with a lock of the real game.
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            // Marks the object as holding nothing, so that the destructor does not close the
            // descriptor a second time.
            m_fd = -1;
        }
    }
    // Closing the descriptor releases the lock. The lock file itself stays on disk, which is why
    // the tests count it among the files that remain.
    ~HeldLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would share the descriptor number: the first of the two destroyed would release the
    // lock while the other still reported it as held, and the second would close a number that may
    // by then belong to another file.
    HeldLock(const HeldLock &) = delete;
    HeldLock &operator=(const HeldLock &) = delete;
    bool isHeld() const { return m_fd >= 0; }

private:
    // -1 means no lock. Zero would not do, as it is a valid descriptor.
    int m_fd = -1;
};

// The ways in which an edition can be sound or damaged. The data tables carry the value as an int
// and the tests cast it back with Fixture(fixture).
enum class Fixture { Complete, NoParamSfo, ForeignTitleId, UnreadableConfig };

// A Cindral edition under root and the candidate detection makes of it.
DetectionCandidate makeCandidate(const QString &root, Fixture fixture)
{
    // The changes below are made on the specification before anything is written, so detection
    // sees the damaged edition from the start. Damage that should come after detection is done by
    // the tests themselves, as checkFiles does.
    EditionSpec spec;
    // The folders are relative, and so is the game path ".". They resolve against the edition's
    // root, which gives the {ROOT}/logs and {ROOT}/cache/shaders that the tables expect.
    spec.configText =
        "[Game]\npath = \".\"\n\n[Paths]\nlogs = \"logs\"\n\n[ShaderCache]\ndir = \"cache/shaders\"\n";
    if (fixture == Fixture::NoParamSfo)
        spec.writeParamSfo = false;
    if (fixture == Fixture::ForeignTitleId)
        spec.titleId = QStringLiteral("ABCD12345");
    // The table header has no closing bracket and the key has no value, so the text is not valid
    // TOML. The file still exists, and detection still names its path: the row for it has the
    // state "error" together with that path.
    if (fixture == Fixture::UnreadableConfig)
        spec.configText = "[Game\npath = \n";
    QString error;
    // Ends the whole run when the fixture cannot be built. QVERIFY is no use here, since it leaves
    // the function with a bare return and this one has to return a candidate.
    if (!buildEdition(root, spec, &error))
        qFatal("%s", qPrintable(error));
    QFile exe(QDir(root).filePath(executableName(spec.game)));
    // ReadWrite keeps the file's content, where WriteOnly alone would truncate it. setFileTime
    // needs the file to be open.
    exe.open(QIODevice::ReadWrite);
    exe.setFileTime(exeTime, QFileDevice::FileModificationTime);
    // The edition is built for the first profile in the list, so that is the profile the candidate
    // is evaluated against; the full list goes along as well.
    const GameProfile &profile = gameProfiles().first();
    return evaluateCandidate(gameProfiles(), profile, root);
}

// A computer with two adapters, so that rows of the same kind appear twice and their ids have to
// differ. The processor's name is one that no real machine reports, which lets
// refreshKeepsTheSystemFactsItWasGiven tell these facts from gathered ones.
SystemInfo twoAdapterSystem()
{
    SystemInfo system;
    system.windows = QStringLiteral("Windows 11 Pro 24H2 (build 26100.2605)");
    system.cpu = QStringLiteral("Test CPU 9000");
    system.threads = 16;
    // The ull on the first factor makes the whole product 64 bits wide. 32 GB is 34,359,738,368
    // bytes, which would overflow an int.
    system.memoryBytes = 32ull * 1024 * 1024 * 1024;
    // The memory sizes are shifts of 64-bit values: 12ull << 30 is 12,884,901,888 bytes and is
    // shown as "12.00 GB", and 128ull << 20 is 128 MB. The second adapter's id 0x0A16 begins with
    // a zero, so a formatter without padding would print it one digit short.
    system.gpus = {GpuInfo{QStringLiteral("NVIDIA GeForce RTX 4070"), 0x10DE, 0x2786, 12ull << 30},
                   GpuInfo{QStringLiteral("Integrated Graphics"), 0x8086, 0x0A16, 128ull << 20}};
    return system;
}

// A loader and one device line for each adapter of twoAdapterSystem(). The error stays empty;
// itemStates fills it in for the failed probe, which turns the loader's row to "warn".
VulkanInfo workingVulkan()
{
    VulkanInfo vulkan;
    vulkan.loaderFound = true;
    vulkan.loaderVersion = QStringLiteral("1.3.290");
    vulkan.devices = {QStringLiteral("NVIDIA GeForce RTX 4070 (Vulkan 1.3.289, driver 565.90)"),
                      QStringLiteral("Integrated Graphics (Vulkan 1.3.215, driver 101.2115)")};
    return vulkan;
}

// Two monitors that differ in name, resolution and refresh rate, so a mix-up between them shows in
// the report. Each doubled backslash is one in the string, which gives the Windows device name
// \\.\DISPLAY1.
QList<MonitorInfo> twoMonitors()
{
    return {
        MonitorInfo{QStringLiteral("DELL U2723QE"), QStringLiteral("\\\\.\\DISPLAY1"), 3840, 2160, 60, true},
        MonitorInfo{QStringLiteral("Generic PnP Monitor"), QStringLiteral("\\\\.\\DISPLAY2"), 1920, 1080, 144,
                    false}};
}

QString readGolden(const QString &name)
{
    QFile file(QStringLiteral(LAUNCHER_TEST_DATA "/golden/") + name);
    // The text returned for a missing file cannot equal a report, so the comparison fails and its
    // output names the file. An empty string would leave the reason unclear.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing golden file %1>").arg(name);
    return QString::fromUtf8(file.readAll());
}

// DIAGNOSTICS_WRITE_GOLDEN=1 rewrites the golden file from what the code produced.
void compareGolden(const QString &actual, const QString &name)
{
    // It is enough that the variable exists: even an empty value or 0 switches the rewriting on.
    // The comparison below then reads back what was just written, so such a run passes and proves
    // nothing about the report.
    if (qEnvironmentVariableIsSet("DIAGNOSTICS_WRITE_GOLDEN")) {
        QFile out(QStringLiteral(LAUNCHER_TEST_DATA "/golden/") + name);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(actual.toUtf8());
    }
    // A failure here is recorded against the running test but leaves only this helper. The caller
    // goes on, so beforeAnythingIsKnown can report a mismatch in both of its golden files in one
    // run.
    QCOMPARE(actual, readGolden(name));
}

// Returns the first row with this group and label, or an empty map. Both texts are the translated
// ones, so the caller has to pass them in the language the manager currently speaks. A row that is
// missing reads as an empty value, which fails a comparison with any expected text.
QVariantMap findItem(const DiagnosticsManager &manager, const QString &group, const QString &label)
{
    for (const QVariant &entry : manager.items()) {
        const QVariantMap item = entry.toMap();
        if (item.value(QStringLiteral("group")) == group && item.value(QStringLiteral("label")) == label)
            return item;
    }
    return {};
}

// Handles events while it waits, which is what lets the result be applied. It returns at once when
// nothing is loading, so it belongs after refresh(), which sets the flag before it returns.
bool waitForRefresh(DiagnosticsManager &manager)
{
    return QTest::qWaitFor([&] { return !manager.isLoading(); }, TestSupport::kWaitBoundMs);
}

// Applies every result the pool has produced, and the results of the tasks those start, without
// relying on how long any of them takes.
bool settle(DiagnosticsManager &manager)
{
    QThreadPool *pool = QThreadPool::globalInstance();
    // One round may not be enough. After a clear, the first round waits for the removal and
    // delivers its end, which starts a measurement; the next round then waits for that one. The
    // limit of 100 keeps tasks that go on starting others from holding the test for ever.
    for (int round = 0; round < 100; ++round) {
        // Blocks without handling events, so results that finish here are only queued. They are
        // applied by the two calls below.
        if (!pool->waitForDone(TestSupport::kWaitBoundMs))
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Both conditions are needed: a refresh may still be marked as loading although the pool
        // is idle, and the events just handled may have put a new task on the pool.
        if (!manager.isLoading() && pool->activeThreadCount() == 0)
            return true;
    }
    return false;
}

// Starts a clear and waits for the message of its outcome; "" when none came.
QString clearAndWait(DiagnosticsManager &manager)
{
    // The spy has to exist before the clear is asked for, or an outcome announced during the call
    // itself would be missed.
    QSignalSpy finished(&manager, &DiagnosticsManager::clearFinished);
    manager.clearShaderCache();
    // wait() reports only a signal that comes after it is called. If the outcome is already in the
    // spy, waiting would run to the time limit and fail, so the list is checked first.
    if (finished.isEmpty() && !finished.wait(TestSupport::kWaitBoundMs))
        return QString();
    // The signal carries a success flag and then the message. This returns the message for
    // failures too, so a caller that cares about the result also checks lastClearFailed().
    return finished.first().at(1).toString();
}

// generations x filesEach files of generation folders under root.
bool writeGenerations(const QString &root, int generations, int filesEach)
{
    // The first file of each folder is the marker "generation", which makes the folder a
    // generation for the manager, and the rest are data. The marker is written even when filesEach
    // is 0.
    for (int g = 0; g < generations; ++g) {
        const QString folder = QStringLiteral("%1/gen%2").arg(root).arg(g);
        if (!writeFile(folder + QStringLiteral("/generation"), "g"))
            return false;
        for (int f = 1; f < filesEach; ++f) {
            // The marker has 1 byte and each of these has 6, so a generation of n files holds 1 +
            // 6 * (n - 1) bytes: 7 for two files, 25 for five and 121 for twenty-one. The sizes
            // expected in cacheSizeCountsItsFiles_data follow from this.
            if (!writeFile(QStringLiteral("%1/s%2.bin").arg(folder).arg(f), "shader"))
                return false;
        }
    }
    return true;
}

// Counts all files under root, whether or not they belong to a generation. Lock files are
// included: the held generation of clearRunsOnAPoolThread counts as 2, its marker and its lock.
int fileCount(const QString &root)
{
    return int(folderStats(root).files);
}

// Replaces what differs between machines and runs, so that the golden files can be compared as
// plain text. The text is taken by value and changed in place.
QString placeholders(QString text, const QString &root, const QString &localAppData)
{
    // Matches the first line alone: product, version, a dash and exactly 19 characters, the length
    // of an ISO date and time such as 2026-03-01T12:34:00. The first group keeps everything before
    // the time, so that a wrong version still fails the comparison.
    static const QRegularExpression header(QStringLiteral("^(Vantor PC Launcher \\S+ — )\\S{19}\\n"));
    const QRegularExpressionMatch match = header.match(text);
    // The 19 characters are replaced only when they parse as a date and time. Otherwise they stay
    // in the text and the golden comparison shows them. The match starts at 0, so the length of
    // the first group is also the offset of the time.
    if (match.hasMatch() &&
        QDateTime::fromString(text.mid(match.capturedLength(1), 19), Qt::ISODate).isValid())
        text.replace(match.capturedStart(), match.capturedLength(),
                     match.captured(1) + QStringLiteral("{NOW}\n"));
    // With no game the callers pass an empty root. Replacing an empty string would insert {ROOT}
    // between all the characters, hence the check.
    if (!root.isEmpty())
        text.replace(QDir::toNativeSeparators(root), QStringLiteral("{ROOT}"));
    text.replace(QDir::toNativeSeparators(localAppData), QStringLiteral("{LOCALAPPDATA}"));
    // Replaces the version of Qt that the test runs with, so that an update of the library does
    // not change the golden files.
    text.replace(QString::fromLatin1(qVersion()), QStringLiteral("{QT}"));
    // Tries the English and the Russian form of the executable's time, so the function need not be
    // told the language of the report. The form that does not occur replaces nothing.
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale(QLocale::Russian)})
        text.replace(locale.toString(exeTime, QLocale::ShortFormat), QStringLiteral("{EXETIME}"));
    return text;
}

} // namespace

// QTest runs the private slots in the order of their declaration, initTestCase first, and repeats
// a test for each row of the slot with the same name and the ending _data. Each test makes its own
// manager. A test that alters something global, such as the pool's size or the path revealer, puts
// it back through a scope guard, which also runs when a check fails and returns early.
class TestDiagnostics : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void reportGolden_data();
    void reportGolden();
    void itemStates_data();
    void itemStates();
    void beforeAnythingIsKnown();
    void languageSwitchRebuildsAtOnce();
    void rowsKeepTheirIdsInEitherLanguage();
    void cacheSizeCountsItsFiles_data();
    void cacheSizeCountsItsFiles();

    void refreshWithoutGame();
    void refreshAskedWhileRunningRunsAfter();
    void gameChangeDuringRefreshShowsNoStaleFigures();
    void measurementOfAnotherGameIsDropped();
    void destroyedWhileTasksRun();
    void notifySignals_data();
    void notifySignals();

    void clearMessages_data();
    void clearMessages();
    void clearOffersWhatItRemoves_data();
    void clearOffersWhatItRemoves();
    void clearKeepsWhatLinksPointTo();
    void clearLeavesGenerationsReachedThroughALinkedFolder();
    void clearRunsOnAPoolThread();
    void cancelJobsDropsWhatRuns();
    void clearRequestWhileRunning();
    void clearRequestFailures_data();
    void clearRequestFailures();
    void refreshKeepsTheSystemFactsItWasGiven();
    void noGame();

    void checkFiles_data();
    void checkFiles();
    void checkConfig_data();
    void checkConfig();
    void logTailsAtTheirLimits();
    void clipboardAndReveal();
    void aFailedRevealNamesWhatWasAskedFor_data();
    void aFailedRevealNamesWhatWasAskedFor();

private:
    // Held by a pointer so that the redirection starts in initTestCase and lasts until the test
    // object is destroyed, after the last test.
    std::unique_ptr<ScopedLocalAppData> m_localAppData;
};

void TestDiagnostics::initTestCase()
{
    // Has to come before any test asks for the settings file or the launcher's log, since both lie
    // under this folder. Without it the tests would read and overwrite the files of whoever runs
    // them.
    m_localAppData = std::make_unique<ScopedLocalAppData>();
    QVERIFY(m_localAppData->isValid());
    // The report's first line contains this version, and placeholders() leaves it alone, so the
    // golden files and the text in beforeAnythingIsKnown depend on it.
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4.0"));
}

// ---- Items and report ------------------------------------------------------------------------

void TestDiagnostics::reportGolden_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<bool>("withSettings");
    QTest::addColumn<int>("system"); // 0 two adapters, 1 no adapter and no Vulkan loader
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("golden");

    // The loop gives four rows, two fixtures in two languages, and the two rows after it exist in
    // one language each. That makes six golden files, from complete.en.txt to unreadable.ru.txt.
    for (const bool russian : {false, true}) {
        const QString suffix = russian ? QStringLiteral(".ru.txt") : QStringLiteral(".en.txt");
        const QByteArray tag = russian ? " ru" : " en";
        QTest::newRow(QByteArray("complete" + tag).constData())
            << int(Fixture::Complete) << true << 0 << russian << QStringLiteral("complete") + suffix;
        QTest::newRow(QByteArray("no param.sfo, no settings manager, bare computer" + tag).constData())
            << int(Fixture::NoParamSfo) << false << 1 << russian << QStringLiteral("bare") + suffix;
    }
    QTest::newRow("foreign TITLE_ID en")
        << int(Fixture::ForeignTitleId) << false << 1 << false << QStringLiteral("foreign.en.txt");
    QTest::newRow("unreadable configuration ru")
        << int(Fixture::UnreadableConfig) << false << 1 << true << QStringLiteral("unreadable.ru.txt");
}

// Puts an edition, settings, a cache and, for the full computer, a log in place, then compares the
// whole report with a golden file. Everything on disk has to be ready before refresh(), which
// reads it on the pool.
void TestDiagnostics::reportGolden()
{
    QFETCH(int, fixture);
    QFETCH(bool, withSettings);
    QFETCH(int, system);
    QFETCH(bool, russian);
    QFETCH(QString, golden);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture(fixture));
    SettingsManager settings;
    settings.setRussian(russian);
    // The location of the user's settings file follows from the game, so this comes before
    // userFile() is asked for.
    settings.setGame(game.profile, game.configPath, QFileInfo(game.exePath).path(), {}, {});
    if (withSettings) {
        QVERIFY(
            writeFile(QFileInfo(settings.userFile()).filePath(), "[Display]\nwidth = 1600\nmystery = 1\n"));
        // The file was written after setGame(), so the settings have to read it again. Its unknown
        // key "mystery" gives the report a remark to show.
        settings.reload();
    }
    const QString cache = QDir(game.shaderCacheDir).filePath(titleId);
    // Two generations of 1000 and 2000 bytes. The second is locked below with an empty file, so
    // the total stays at 3000 bytes while one generation counts as in use.
    QVERIFY(writeFile(cache + QStringLiteral("/g1/generation"), QByteArray(1000, 'a')));
    QVERIFY(writeFile(cache + QStringLiteral("/g2/generation"), QByteArray(2000, 'b')));
    HeldLock lock(cache + QStringLiteral("/g2/lock"));
    QVERIFY(lock.isHeld());
    if (system == 0)
        QVERIFY(writeFile(QDir(game.logsDir).filePath(QStringLiteral("CindralPC.log")),
                          "[2026-03-01 12:40:00.000] [info] CindralPC session started 2026-03-01 12:40:00\n"
                          "[2026-03-01 12:40:00.200] [info] Vulkan device NVIDIA GeForce RTX 4070 \n"));

    DiagnosticsManager manager;
    manager.setRussian(russian);
    manager.setContext(game, withSettings ? &settings : nullptr);
    if (system == 0) {
        manager.refresh();
        QVERIFY(waitForRefresh(manager));
        // Comes after the refresh has ended, because that refresh deals with the facts of the
        // machine the test runs on; these replace them, and the report no longer depends on it.
        DiagnosticsManagerTestAccess::setSystem(manager, twoAdapterSystem(), workingVulkan(), twoMonitors());
    } else {
        // No refresh on this path: the report is taken with the cache not yet measured. Four
        // threads are the one fact this computer knows about itself.
        SystemInfo bare;
        bare.threads = 4;
        DiagnosticsManagerTestAccess::setSystem(manager, bare, VulkanInfo(), {});
    }
    compareGolden(placeholders(manager.report(), dir.path(), m_localAppData->path()), golden);
}

void TestDiagnostics::itemStates_data()
{
    // Each row names one line of the page by its group and label and gives the value, state and
    // path it should have. {ROOT} and {LOCALAPPDATA} stand for folders that are known only when
    // the test runs.
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("system"); // 0 two adapters, 1 no adapter and no loader, 2 a failed probe,
                                     // 3 an odd processor name
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("value"); // "*" leaves the value unchecked
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("path");

    const QString any = QStringLiteral("*");
    const int complete = int(Fixture::Complete);
    QTest::newRow("confirmed title") << complete << 0 << "Game"
                                     << "Title ID"
                                     << "ZKVA40021 (confirmed by param.sfo)"
                                     << "ok"
                                     << "";
    QTest::newRow("sound game folder") << complete << 0 << "Game"
                                       << "Game folder" << any << "ok"
                                       << "{ROOT}";
    QTest::newRow("executable") << complete << 0 << "Game"
                                << "Executable"
                                << "{ROOT}/CindralPC.exe"
                                << "ok"
                                << "{ROOT}/CindralPC.exe";
    QTest::newRow("configuration") << complete << 0 << "PC runtime"
                                   << "Configuration"
                                   << "{ROOT}/CindralPC.toml"
                                   << "ok"
                                   << "{ROOT}/CindralPC.toml";
    QTest::newRow("log not created yet") << complete << 0 << "PC runtime"
                                         << "Game log"
                                         << "Not created yet"
                                         << "unknown"
                                         << "{ROOT}/logs/CindralPC.log";
    QTest::newRow("user settings none yet") << complete << 0 << "PC runtime"
                                            << "User settings"
                                            << "{LOCALAPPDATA}/CindralPC/settings.toml (none yet)"
                                            << "ok"
                                            << "{LOCALAPPDATA}/CindralPC/settings.toml";
    // The fixture creates no cache folder. The row still shows and links the place where it would
    // be, with the state "unknown" rather than an error.
    QTest::newRow("missing cache folder") << complete << 0 << "Shader cache"
                                          << "Folder"
                                          << "{ROOT}/cache/shaders/ZKVA40021"
                                          << "unknown"
                                          << "{ROOT}/cache/shaders/ZKVA40021";
    // The test never refreshes, so the cache has not been measured. The size then reads
    // "Counting…" while the number of generations reads "Unknown", although both wait for the same
    // measurement.
    QTest::newRow("counting") << complete << 0 << "Shader cache"
                              << "Size"
                              << "Counting…"
                              << "unknown"
                              << "";
    QTest::newRow("generations unknown") << complete << 0 << "Shader cache"
                                         << "Cache generations"
                                         << "Unknown"
                                         << "unknown"
                                         << "";
    QTest::newRow("launcher log") << complete << 0 << "Launcher"
                                  << "Launcher log"
                                  << "{LOCALAPPDATA}/Vantor PC Launcher/launcher.log"
                                  << "ok" << any;

    const int noSfo = int(Fixture::NoParamSfo);
    QTest::newRow("no param.sfo: title") << noSfo << 0 << "Game"
                                         << "Title ID"
                                         << "Unknown"
                                         << "unknown"
                                         << "";
    QTest::newRow("no param.sfo: version") << noSfo << 0 << "Game"
                                           << "Game version"
                                           << "Unknown"
                                           << "unknown"
                                           << "";
    QTest::newRow("no param.sfo: content") << noSfo << 0 << "Game"
                                           << "Content ID"
                                           << "Unknown"
                                           << "unknown"
                                           << "";
    // Without param.sfo the three rows above are merely unknown, but the folder as a whole gets a
    // warning, since the edition is incomplete.
    QTest::newRow("no param.sfo: folder") << noSfo << 0 << "Game"
                                          << "Game folder" << any << "warn"
                                          << "{ROOT}";

    const int foreign = int(Fixture::ForeignTitleId);
    // A title that is not the profile's own is shown without the words "confirmed by param.sfo"
    // and with a warning.
    QTest::newRow("foreign title") << foreign << 0 << "Game"
                                   << "Title ID"
                                   << "ABCD12345"
                                   << "warn"
                                   << "";
    QTest::newRow("foreign title: folder") << foreign << 0 << "Game"
                                           << "Game folder" << any << "warn"
                                           << "{ROOT}";

    QTest::newRow("unreadable configuration") << int(Fixture::UnreadableConfig) << 0 << "PC runtime"
                                              << "Configuration"
                                              << "{ROOT}/CindralPC.toml"
                                              << "error"
                                              << "{ROOT}/CindralPC.toml";

    QTest::newRow("no adapter") << complete << 1 << "Computer"
                                << "GPU"
                                << "Unknown"
                                << "unknown"
                                << "";
    QTest::newRow("no loader") << complete << 1 << "Computer"
                               << "Vulkan"
                               << "vulkan-1.dll not found: the game needs a Vulkan driver"
                               << "error"
                               << "";
    // Unlike the adapter's row above, the processor's row keeps the state "ok" even when its name
    // is unknown.
    QTest::newRow("bare processor") << complete << 1 << "Computer"
                                    << "CPU"
                                    << "Unknown"
                                    << "ok"
                                    << "";
    // A probe that failed half-way: the loader's version is known and one device was listed before
    // the error. The warning falls on the loader's row, and the device found keeps "ok" in the row
    // below.
    QTest::newRow("failed probe") << complete << 2 << "Computer"
                                  << "Vulkan"
                                  << "loader 1.3.290"
                                  << "warn"
                                  << "";
    QTest::newRow("device after a failed probe") << complete << 2 << "Computer"
                                                 << "Vulkan device"
                                                 << "Partial Device (Vulkan 1.3.0, driver 1.0.0)"
                                                 << "ok"
                                                 << "";
    // The name itself contains %1 and %2. Filling in the name and the thread count one after the
    // other would put the count into the name; the expected value shows both marks untouched and
    // 16 in its own place.
    QTest::newRow("placeholder-like text in a name") << complete << 3 << "Computer"
                                                     << "CPU"
                                                     << "Odd %2 CPU %1 (16 threads)"
                                                     << "ok"
                                                     << "";
    QTest::newRow("padded ids") << complete << 0 << "Computer"
                                << "GPU"
                                << "NVIDIA GeForce RTX 4070 (12.00 GB VRAM, 10de:2786)"
                                << "ok"
                                << "";
}

// Builds the edition, puts the chosen computer into the manager and looks up a single row. Nothing
// runs on the pool: setContext and setSystem make the rows at once.
void TestDiagnostics::itemStates()
{
    QFETCH(int, fixture);
    QFETCH(int, system);
    QFETCH(QString, group);
    QFETCH(QString, label);
    QFETCH(QString, value);
    QFETCH(QString, state);
    QFETCH(QString, path);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture(fixture));
    SettingsManager settings;
    settings.setGame(game.profile, game.configPath, QFileInfo(game.exePath).path(), {}, {});
    // The per-user folder is shared by all the tests, and reportGolden leaves a settings file of
    // the same name there. The row "user settings none yet" needs it gone. The removal follows
    // setGame(), which determines the path.
    QFile::remove(settings.userFile());
    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, &settings);
    SystemInfo computer = twoAdapterSystem();
    VulkanInfo vulkan = workingVulkan();
    if (system == 1) {
        computer = SystemInfo();
        vulkan = VulkanInfo();
    } else if (system == 2) {
        vulkan.error = QStringLiteral("vkEnumeratePhysicalDevices failed");
        vulkan.devices = {QStringLiteral("Partial Device (Vulkan 1.3.0, driver 1.0.0)")};
    } else if (system == 3) {
        computer.cpu = QStringLiteral("Odd %2 CPU %1");
    }
    DiagnosticsManagerTestAccess::setSystem(manager, computer, vulkan, twoMonitors());

    const QVariantMap item = findItem(manager, group, label);
    // Tells a row that is missing, or has another label, from one with a wrong value.
    QVERIFY2(!item.isEmpty(), qPrintable(label));
    // Values are shown to people and use the system's separators, while paths are handed back to
    // the manager or the file system and keep forward slashes. The flag chooses between the two
    // forms.
    auto fill = [&](QString text, bool native) {
        text.replace(QStringLiteral("{ROOT}"), dir.path());
        text.replace(QStringLiteral("{LOCALAPPDATA}"), m_localAppData->path());
        return native ? QDir::toNativeSeparators(text) : text;
    };
    if (value != QLatin1String("*"))
        QCOMPARE(item.value(QStringLiteral("value")).toString(), fill(value, true));
    QCOMPARE(item.value(QStringLiteral("state")).toString(), state);
    if (path != QLatin1String("*"))
        QCOMPARE(item.value(QStringLiteral("path")).toString(), fill(path, false));
}

void TestDiagnostics::beforeAnythingIsKnown()
{
    DiagnosticsManager manager;
    // A new manager has no rows at all, and its report is the header line alone. The first rows
    // appear when a language or a game is set.
    QVERIFY(manager.items().isEmpty());
    QCOMPARE(placeholders(manager.report(), QString(), m_localAppData->path()),
             QStringLiteral("Vantor PC Launcher 1.4.0 — {NOW}\n"));

    // Russian is the language a manager starts with, so this is a real change and makes it build
    // its rows. With the language it already has, the call would do nothing.
    manager.setRussian(false);
    compareGolden(placeholders(manager.report(), QString(), m_localAppData->path()), "nogame.en.txt");

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    // A game has been applied but nothing measured and no computer facts given: this golden file
    // fixes what the page shows in the first moments.
    manager.setContext(game, nullptr);
    compareGolden(placeholders(manager.report(), dir.path(), m_localAppData->path()), "applied.en.txt");
}

// The Size row counts the generations, as the size on the home screens and beside the clear
// does (a file outside them is never cleared), with the count's plural form in each language.
void TestDiagnostics::cacheSizeCountsItsFiles_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("value");
    QTest::newRow("one, English") << 1 << false << QStringLiteral("1 B (1 file)");
    QTest::newRow("two, English") << 2 << false << QStringLiteral("7 B (2 files)");
    QTest::newRow("one, Russian") << 1 << true << QStringLiteral("1 Б (1 файл)");
    QTest::newRow("two, Russian") << 2 << true << QStringLiteral("7 Б (2 файла)");
    // Russian has three forms: 1 and 21 take "файл", 2 and 22 take "файла", and 5 takes "файлов".
    // 11 and 12 also take "файлов" although they end in 1 and 2, so a rule that looks at the last
    // digit alone fails on them.
    QTest::newRow("five, Russian") << 5 << true << QStringLiteral("25 Б (5 файлов)");
    QTest::newRow("eleven, Russian") << 11 << true << QStringLiteral("61 Б (11 файлов)");
    QTest::newRow("twelve, Russian") << 12 << true << QStringLiteral("67 Б (12 файлов)");
    QTest::newRow("twenty-one, Russian") << 21 << true << QStringLiteral("121 Б (21 файл)");
    QTest::newRow("twenty-two, Russian") << 22 << true << QStringLiteral("127 Б (22 файла)");
}

void TestDiagnostics::cacheSizeCountsItsFiles()
{
    QFETCH(int, files);
    QFETCH(bool, russian);
    QFETCH(QString, value);
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString root = QDir(game.shaderCacheDir).filePath(titleId);
    QVERIFY(writeGenerations(root, 1, files));
    // This file and the one below lie outside any generation. If either were counted, the size
    // would jump from a few bytes to kilobytes, and the number of files would be too high.
    QVERIFY(writeFile(root + QStringLiteral("/index.bin"), QByteArray(50 * 1024, 'i')));
    QVERIFY(writeFile(root + QStringLiteral("/unmarked/big.bin"), QByteArray(4096, 'u')));
    DiagnosticsManager manager;
    manager.setRussian(russian);
    manager.setContext(game, nullptr);
    manager.refreshCache();
    QVERIFY(settle(manager));
    QVERIFY(manager.isCacheKnown());
    const QString shown =
        findItem(manager, russian ? "Кэш шейдеров" : "Shader cache", russian ? "Размер" : "Size")
            .value("value")
            .toString();
    QCOMPARE(shown, value);
    // The row and the cacheSize property have to format the same figure in the same way, so that
    // the page and the other places that show the size never disagree.
    QVERIFY(shown.startsWith(manager.cacheSize() + QStringLiteral(" (")));
}

void TestDiagnostics::languageSwitchRebuildsAtOnce()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    DiagnosticsManager manager;
    manager.setContext(game, nullptr);
    // Also establishes that the manager starts in Russian, without which the switch below would
    // change nothing and the signal counts would be 0.
    QCOMPARE(findItem(manager, "Кэш шейдеров", "Размер").value("value").toString(),
             QStringLiteral("Подсчёт…"));

    QSignalSpy changed(&manager, &DiagnosticsManager::changed);
    QSignalSpy cacheChanged(&manager, &DiagnosticsManager::cacheChanged);
    manager.setRussian(false);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(cacheChanged.size(), 1);
    // The switch translates what is already known. It must not start a refresh, which would make
    // the page flicker and read the disk again for no new facts.
    QVERIFY(!manager.isLoading());
    for (const QVariant &entry : manager.items()) {
        const QString text = entry.toMap().value("group").toString() +
                             entry.toMap().value("label").toString() +
                             entry.toMap().value("value").toString();
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))), qPrintable(text));
    }
    manager.setRussian(false); // the same language again changes nothing
    QCOMPARE(changed.size(), 1);
    QCOMPARE(cacheChanged.size(), 1);
}

// The interface tells rows apart by their id: the same fact keeps it in either language, and no
// two rows share one (two adapters, two monitors included).
void TestDiagnostics::rowsKeepTheirIdsInEitherLanguage()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    SettingsManager settings;
    settings.setGame(game.profile, game.configPath, QFileInfo(game.exePath).path(), {}, {});
    DiagnosticsManager manager;
    manager.setContext(game, &settings);
    DiagnosticsManagerTestAccess::setSystem(manager, twoAdapterSystem(), workingVulkan(), twoMonitors());
    // Reads both lists in one pass over the rows, so that the id and the label at one index belong
    // to the same row.
    const auto idsAndLabels = [&manager] {
        QStringList ids;
        QStringList labels;
        for (const QVariant &entry : manager.items()) {
            ids.append(entry.toMap().value("id").toString());
            labels.append(entry.toMap().value("label").toString());
        }
        return std::pair{ids, labels};
    };
    manager.setRussian(true);
    const auto [russianIds, russianLabels] = idsAndLabels();
    manager.setRussian(false);
    const auto [englishIds, englishLabels] = idsAndLabels();

    // Shows that the language really changed between the two readings. Without this, equal ids
    // would prove nothing.
    QVERIFY(russianLabels != englishLabels);
    // Compares the lists as they are, so the order of the rows must be the same in both languages
    // too.
    QCOMPARE(englishIds, russianIds);
    // A set drops duplicates, so equal sizes mean that no id occurs twice. The check further down
    // makes sure that the list held numbered rows for adapters and monitors, the kind most easily
    // given the same id.
    QCOMPARE(QSet<QString>(englishIds.cbegin(), englishIds.cend()).size(), englishIds.size());
    QVERIFY(!englishIds.contains(QString()));
    QVERIFY2(englishIds.contains("computer/gpu/1") && englishIds.contains("computer/display/1"),
             qPrintable(englishIds.join(' ')));
}

// ---- Refresh ---------------------------------------------------------------------------------

void TestDiagnostics::refreshWithoutGame()
{
    DiagnosticsManager manager;
    manager.setRussian(false);
    QSignalSpy loading(&manager, &DiagnosticsManager::loadingChanged);
    manager.refresh();
    // The flag is set within the call, before any event is handled. waitForRefresh() depends on
    // this, or it would return before the refresh had begun.
    QVERIFY(manager.isLoading());
    QVERIFY(waitForRefresh(manager));
    QCOMPARE(loading.size(), 2);
    // A refresh without a game ends with a cache that is known and empty, shown as "0 B".
    // refreshCache() alone behaves differently: in noGame it leaves the cache unknown.
    QVERIFY(manager.isCacheKnown());
    QCOMPARE(manager.cacheBytes(), qlonglong(0));
    QCOMPARE(manager.cacheSize(), QStringLiteral("0 B"));
    QStringList groups;
    for (const QVariant &entry : manager.items())
        if (const QString group = entry.toMap().value("group").toString(); !groups.contains(group))
            groups.append(group);
    // Compares the groups in the order of their first row. Those that belong to a game, such as
    // "Shader cache", are absent altogether rather than present with unknown values.
    QCOMPARE(groups, (QStringList{QStringLiteral("Computer"), QStringLiteral("Launcher")}));
    QVERIFY(findItem(manager, "Computer", "Computer").isEmpty()); // no longer "Collecting…"
}

void TestDiagnostics::refreshAskedWhileRunningRunsAfter()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    DiagnosticsManager manager;
    manager.setContext(game, nullptr);
    QList<bool> states;
    // Records what isLoading() returns inside the slot, not just that the signal came, so the test
    // also fails if the signal is sent before the flag has changed.
    connect(&manager, &DiagnosticsManager::loadingChanged, this, [&] { states.append(manager.isLoading()); });

    manager.refresh();
    // The game ends and writes its log while the first refresh runs; the refresh asked for
    // then must still happen and show the log.
    QVERIFY(writeFile(QDir(game.logsDir).filePath(QStringLiteral("CindralPC.log")),
                      "session started 2026-04-05 06:07:08\n"));
    manager.refresh();
    // Two refreshes give four changes: on, off, on, off. Had the second request been dropped or
    // merged into the first, only two would come and this would run to its time limit.
    QVERIFY(QTest::qWaitFor([&] { return states.size() == 4; }, TestSupport::kWaitBoundMs));
    QCOMPARE(states, (QList<bool>{true, false, true, false}));
    // The first refresh may or may not have seen the log, depending on how fast the pool was. Only
    // the second certainly started after it was written, so the row is checked at the very end.
    QCOMPARE(findItem(manager, "PC Runtime", "Последний сеанс игры").value("value").toString(),
             QStringLiteral("2026-04-05 06:07:08"));
}

void TestDiagnostics::gameChangeDuringRefreshShowsNoStaleFigures()
{
    QTemporaryDir first;
    QTemporaryDir second;
    const DetectionCandidate firstGame = makeCandidate(first.path(), Fixture::Complete);
    // The first game is given figures that the second cannot have: the device "First" and 5000
    // bytes of cache. Finding either later means that a result went to the wrong game.
    QVERIFY(writeFile(QDir(firstGame.logsDir).filePath(QStringLiteral("CindralPC.log")),
                      "session started 2026-01-01 01:01:01\nVulkan device First\n"));
    QVERIFY(writeFile(QDir(firstGame.shaderCacheDir).filePath(titleId + QStringLiteral("/g1/generation")),
                      QByteArray(5000, 'x')));
    DetectionCandidate chosen = firstGame; // the application overwrites its one record in place

    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(chosen, nullptr);
    struct Seen
    {
        bool cacheKnown;
        qlonglong bytes;
        QString device;
    };
    QList<Seen> seen;
    // Takes a picture of the page whenever the rows change while no refresh is marked as running,
    // which are the moments at which stale figures could be mistaken for final ones.
    connect(&manager, &DiagnosticsManager::changed, this, [&] {
        if (!manager.isLoading())
            seen.append(
                {manager.isCacheKnown(), manager.cacheBytes(),
                 findItem(manager, "PC runtime", "Active device (from the log)").value("value").toString()});
    });

    manager.refresh();
    // The record is overwritten while the first refresh may still be reading. The second refresh
    // asked for below has to wait for the first and must then work with the new game.
    chosen = makeCandidate(second.path(), Fixture::Complete);
    manager.setContext(chosen, nullptr);
    manager.refresh();
    QVERIFY(
        QTest::qWaitFor([&] { return seen.size() >= 2 && !manager.isLoading(); }, TestSupport::kWaitBoundMs));

    for (const Seen &entry : seen) {
        QVERIFY(entry.bytes != 5000);
        QVERIFY(entry.device != QLatin1String("First"));
    }
    // The first picture is from the end of the earlier game's refresh. Its measurement was
    // discarded, so the cache is still unknown rather than known with the wrong size.
    QVERIFY(!seen.first().cacheKnown);
    QVERIFY(seen.last().cacheKnown);
    // The second game has no cache folder, which a measurement reports as a known size of 0.
    QCOMPARE(seen.last().bytes, qlonglong(0));
}

void TestDiagnostics::measurementOfAnotherGameIsDropped()
{
    QTemporaryDir first;
    QTemporaryDir second;
    DetectionCandidate chosen = makeCandidate(first.path(), Fixture::Complete);
    QVERIFY(writeFile(QDir(chosen.shaderCacheDir).filePath(titleId + QStringLiteral("/g1/generation")),
                      QByteArray(5000, 'x')));
    DiagnosticsManager manager;
    manager.setContext(chosen, nullptr);
    manager.refreshCache();
    chosen = makeCandidate(second.path(), Fixture::Complete);
    // One byte against the earlier game's 5000, so the figures at the end show which of the two
    // was measured.
    QVERIFY(writeFile(QDir(chosen.shaderCacheDir).filePath(titleId + QStringLiteral("/g1/generation")), "1"));
    manager.setContext(chosen, nullptr);

    // The earlier game's figures arrive only now, after the change, whatever the machine's speed.
    QSignalSpy cacheChanged(&manager, &DiagnosticsManager::cacheChanged);
    // Delivers the result asked for before the change. The spy was made after setContext(), so it
    // does not count the signal of the change itself; any signal it sees would come from the stale
    // result.
    QVERIFY(settle(manager));
    QCOMPARE(cacheChanged.size(), 0);
    QVERIFY(!manager.isCacheKnown());
    QCOMPARE(manager.cacheBytes(), qlonglong(0));

    // A second measurement must go through. Discarding the first may not leave the manager waiting
    // for it or refusing later ones.
    manager.refreshCache();
    QVERIFY(settle(manager));
    QVERIFY(manager.isCacheKnown());
    QCOMPARE(manager.cacheGenerations(), 1);
    QCOMPARE(manager.cacheBytes(), qlonglong(1));
}

// The tasks work on copies: they finish after the manager and the game record are gone, and
// nothing is applied.
void TestDiagnostics::destroyedWhileTasksRun()
{
    QTemporaryDir dir;
    DetectionCandidate chosen = makeCandidate(dir.path(), Fixture::Complete);
    QVERIFY(writeFile(QDir(chosen.shaderCacheDir).filePath(titleId + QStringLiteral("/g1/generation")), "x"));
    auto manager = std::make_unique<DiagnosticsManager>();
    manager->setContext(chosen, nullptr);
    manager->refresh();
    manager->refreshCache();
    // Destroys the manager while its tasks may be waiting, running or finished with their results
    // still queued. All three cases have to end without touching it.
    manager.reset();
    chosen = DetectionCandidate();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    // Delivers whatever the tasks have queued by now. A result still addressed to the destroyed
    // manager would do its harm here, within the test, rather than in a later one.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void TestDiagnostics::notifySignals_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("loadingChanged");
    QTest::addColumn<int>("cacheChanged");
    QTest::addColumn<int>("lastClearFailedChanged");

    // The size changes with the language even when the figures do not, "B" against "Б", which is
    // why a switch also announces the cache.
    QTest::newRow("language switched") << "setRussian" << 1 << 0 << 1 << 0;
    QTest::newRow("another game chosen") << "setContext" << 1 << 0 << 1 << 0;
    // Applying the same game rebuilds the rows, as its files may have changed, but the figures of
    // the cache remain what they were and are not announced.
    QTest::newRow("the same game applied again, nothing measured") << "same context" << 1 << 0 << 0 << 0;
    QTest::newRow("refresh started") << "refresh" << 0 << 1 << 0 << 0;
    QTest::newRow("refresh asked while one runs") << "refresh again" << 0 << 0 << 0 << 0;
    // The refresh was started before the spies were made, so only its end is counted: one change
    // of the loading flag, one of the rows and one of the cache.
    QTest::newRow("refresh applied") << "refresh applied" << 1 << 1 << 1 << 0;
    QTest::newRow("cache measured") << "refreshCache" << 1 << 0 << 1 << 0;
    QTest::newRow("measurement of the earlier game") << "stale measurement" << 0 << 0 << 0 << 0;
    // Two measurements are involved, the one already asked for and the one that follows the clear,
    // yet only one change is announced. The page must not show the figures from before the clear
    // as if they were new.
    QTest::newRow("clear while an earlier measurement runs") << "clear" << 1 << 0 << 1 << 0;
    QTest::newRow("clear request while the game runs") << "clear while running" << 0 << 0 << 0 << 0;
    QTest::newRow("failed clear request while the game runs") << "failed clear" << 0 << 0 << 0 << 1;
    QTest::newRow("successful clear after a failed one") << "clear after failure" << 1 << 0 << 1 << 1;
    // The flag alone changes what a clear would achieve: while the game runs, the clear is a
    // request for its next start and covers the generations it holds as well. So it is announced
    // with the cache.
    QTest::newRow("game running flag") << "gameRunning" << 0 << 0 << 1 << 0;
}

// Counts each notify signal over one operation, and checks that no property the interface
// reads changes its value without its notify signal.
void TestDiagnostics::notifySignals()
{
    QFETCH(QString, operation);
    QFETCH(int, changed);
    QFETCH(int, loadingChanged);
    QFETCH(int, cacheChanged);
    QFETCH(int, lastClearFailedChanged);

    QTemporaryDir first;
    QTemporaryDir second;
    const DetectionCandidate firstGame = makeCandidate(first.path(), Fixture::Complete);
    const DetectionCandidate secondGame = makeCandidate(second.path(), Fixture::Complete);
    // Gives the first game a cache and leaves the second without one, so that a change of game
    // also changes the figures and a missing signal cannot go unnoticed.
    QVERIFY(writeFile(QDir(firstGame.shaderCacheDir).filePath(titleId + QStringLiteral("/g1/generation")),
                      QByteArray(1000, 'x')));
    DetectionCandidate chosen = firstGame;
    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(chosen, nullptr);

    // One pool thread runs the measurements in the order they were asked for, so the earlier one
    // is always applied first.
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    // The guard runs on every way out, including a failed check. It settles the tasks before the
    // pool gets its old size back. It is declared after the manager and so destroyed before it,
    // which keeps the reference valid.
    auto restorePool = qScopeGuard([&] {
        settle(manager);
        pool->setMaxThreadCount(threads);
    });

    if (operation == QLatin1String("setContext")) {
        // The cache has to be known first, so that choosing another game makes it unknown and
        // gives the signal something to announce.
        manager.refreshCache();
        QVERIFY(settle(manager));
        QVERIFY(manager.isCacheKnown());
    } else if (operation == QLatin1String("refresh again") || operation == QLatin1String("refresh applied")) {
        // Left running on purpose. For "refresh again" the operation is a second request during
        // the first; for "refresh applied" it is the delivery of this one.
        manager.refresh();
    } else if (operation == QLatin1String("stale measurement")) {
        manager.refreshCache();
        chosen = secondGame;
        manager.setContext(chosen, nullptr);
    } else if (operation == QLatin1String("clear")) {
        manager.refreshCache();
    } else if (operation == QLatin1String("clear while running")) {
        manager.setGameRunning(true);
    } else if (operation == QLatin1String("failed clear") ||
               operation == QLatin1String("clear after failure")) {
        // A folder where the request file belongs makes the request fail.
        QVERIFY(
            QDir().mkpath(QDir(firstGame.shaderCacheDir).filePath(QStringLiteral("clear_shaders.request"))));
        manager.setGameRunning(true);
        if (operation == QLatin1String("clear after failure")) {
            // Produces the failure that the later clear has to undo. The game is then marked as
            // stopped, so that the next clear removes generations itself and does not run into the
            // blocked request file again.
            QVERIFY(!clearAndWait(manager).isEmpty());
            QVERIFY(manager.lastClearFailed());
            manager.setGameRunning(false);
        }
    }

    // Made after the preparation, as are the spies, so that only the operation itself is counted.
    const NotifyRecorder recorder(&manager);
    QSignalSpy changedSpy(&manager, &DiagnosticsManager::changed);
    QSignalSpy loadingSpy(&manager, &DiagnosticsManager::loadingChanged);
    QSignalSpy cacheSpy(&manager, &DiagnosticsManager::cacheChanged);
    QSignalSpy clearFailedSpy(&manager, &DiagnosticsManager::lastClearFailedChanged);

    if (operation == QLatin1String("setRussian")) {
        manager.setRussian(true);
    } else if (operation == QLatin1String("setContext")) {
        chosen = secondGame;
        manager.setContext(chosen, nullptr);
    } else if (operation == QLatin1String("same context")) {
        manager.setContext(chosen, nullptr);
    } else if (operation == QLatin1String("refresh") || operation == QLatin1String("refresh again")) {
        // Not followed by settle(), so only the start of the refresh is counted. The scope guard
        // lets it finish after the checks.
        manager.refresh();
    } else if (operation == QLatin1String("refreshCache")) {
        manager.refreshCache();
        QVERIFY(settle(manager));
    } else if (operation.contains(QLatin1String("clear"))) {
        // Reached by the four operations with "clear" in their names; "refreshCache" does not
        // contain it. settle() then delivers the measurement that follows a removal, whose signals
        // belong to the operation.
        QVERIFY(!clearAndWait(manager).isEmpty());
        QVERIFY(settle(manager));
    } else if (operation == QLatin1String("gameRunning")) {
        manager.setGameRunning(true);
    } else {
        // "refresh applied" and "stale measurement" start nothing new here: their operation is the
        // arrival of what was asked for during the preparation.
        QVERIFY(settle(manager));
    }

    QCOMPARE(changedSpy.size(), changed);
    QCOMPARE(loadingSpy.size(), loadingChanged);
    QCOMPARE(cacheSpy.size(), cacheChanged);
    QCOMPARE(clearFailedSpy.size(), lastClearFailedChanged);
    // The spies count signals, while the recorder compares the properties themselves. It reports
    // those whose value changed although their signal never came.
    QCOMPARE(recorder.unannouncedChanges(), QStringList());
}

// ---- Shader cache ----------------------------------------------------------------------------

void TestDiagnostics::clearMessages_data()
{
    QTest::addColumn<int>("removable");
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("message");

    QTest::newRow("empty cache") << 0 << 0 << false << QStringLiteral("Cache generations removed: 0.");
    QTest::newRow("empty cache ru") << 0 << 0 << true << QStringLiteral("Удалено поколений кэша: 0.");
    // The sentence about generations in use appears only when some were left, and the number
    // counts those removed, not those found.
    QTest::newRow("three removed, two in use")
        << 3 << 2 << false << QStringLiteral("Cache generations removed: 3. Those in use were left.");
    QTest::newRow("three removed, two in use ru")
        << 3 << 2 << true << QStringLiteral("Удалено поколений кэша: 3. Используемые игрой оставлены.");
    QTest::newRow("all in use") << 0 << 1 << false
                                << QStringLiteral("Cache generations removed: 0. Those in use were left.");
}

void TestDiagnostics::clearMessages()
{
    QFETCH(int, removable);
    QFETCH(int, held);
    QFETCH(bool, russian);
    QFETCH(QString, message);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString root = QDir(game.shaderCacheDir).filePath(titleId);
    QVERIFY(writeFile(root + QStringLiteral("/loose.bin"), "kept"));
    // These lie under "native" and are recognised by shaders.pack, while the held ones below lie
    // directly under the root and are recognised by a file named "generation". So a single clear
    // has to handle both layouts.
    for (int i = 0; i < removable; ++i)
        QVERIFY(writeFile(QStringLiteral("%1/native/free%2/shaders.pack").arg(root).arg(i), "p"));
    // The locks are kept by pointer because a HeldLock can be neither copied nor moved. They last
    // until the end of the test, beyond the clear and the measurement after it.
    std::vector<std::unique_ptr<HeldLock>> locks;
    for (int i = 0; i < held; ++i) {
        const QString generation = QStringLiteral("%1/busy%2").arg(root).arg(i);
        QVERIFY(writeFile(generation + QStringLiteral("/generation"), "g"));
        locks.push_back(std::make_unique<HeldLock>(generation + QStringLiteral("/lock")));
        QVERIFY(locks.back()->isHeld());
    }

    initLauncherLog();
    DiagnosticsManager manager;
    manager.setRussian(russian);
    manager.setContext(game, nullptr);
    QCOMPARE(clearAndWait(manager), message);
    QVERIFY(!manager.lastClearFailed());
    QVERIFY(QTest::qWaitFor([&] { return manager.isCacheKnown(); }, TestSupport::kWaitBoundMs));
    // Each held generation has a marker of 1 byte and an empty lock file, so the number of
    // generations left and the number of bytes left are both equal to "held".
    QCOMPARE(manager.cacheGenerations(), held);
    // The loose file is no generation: neither counted nor removed.
    QCOMPARE(manager.cacheBytes(), qlonglong(held));
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/loose.bin")));
    // Also holds for the rows that create nothing under "native": the entry list of a folder that
    // does not exist is empty.
    QCOMPARE(QDir(root + QStringLiteral("/native")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList());

    QFile log(launcherLogFilePath());
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The entry must be the last one in the log, and the number in it must match the message.
    // Lines of the launcher's log end in CR LF.
    const QString expected = QStringLiteral("shader cache: %1 generation(s) removed under %2\r\n")
                                 .arg(removable)
                                 .arg(QDir::toNativeSeparators(game.shaderCacheDir));
    QVERIFY2(QString::fromUtf8(log.readAll()).endsWith(expected), qPrintable(expected));
}

void TestDiagnostics::clearOffersWhatItRemoves_data()
{
    QTest::addColumn<bool>("marked");    // a generation of 3 KB the game does not hold
    QTest::addColumn<bool>("held");      // a generation of 1 KB whose lock is held
    QTest::addColumn<bool>("running");   // the game runs: a clear becomes a request
    QTest::addColumn<qlonglong>("size"); // what the page counts
    QTest::addColumn<bool>("clearable");
    QTest::addColumn<QString>("clearSize");

    // The folder without a marker holds 1,800,000 bytes. If it were counted or offered, the sizes
    // would be in megabytes instead of the few kilobytes below.
    QTest::newRow("a folder without a marker only") << false << false << false << 0LL << false << "0 B";
    QTest::newRow("a generation beside it") << true << false << false << 3072LL << true << "3 KB";
    QTest::newRow("only a held generation") << false << true << false << 1024LL << false << "0 B";
    // The size shown and the size offered differ here: 3072 + 1024 = 4096 bytes are counted, but a
    // clear can remove only the 3072 that nobody holds.
    QTest::newRow("both, the held one left") << true << true << false << 4096LL << true << "3 KB";
    // While the game runs, a clear is carried out at its next start, when its locks are gone. So
    // the held generation is part of what is offered.
    QTest::newRow("the running game clears all") << false << true << true << 1024LL << true << "1 KB";
}

// A folder of the cache that is no generation (no marker) is never removed: it is neither
// counted nor promised, and with nothing else there the clear is not offered.
void TestDiagnostics::clearOffersWhatItRemoves()
{
    QFETCH(bool, marked);
    QFETCH(bool, held);
    QFETCH(bool, running);
    QFETCH(qlonglong, size);
    QFETCH(bool, clearable);
    QFETCH(QString, clearSize);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString root = QDir(game.shaderCacheDir).filePath(titleId);
    QVERIFY(writeFile(root + QStringLiteral("/unmarked/big.bin"), QByteArray(1800000, 'u')));
    if (marked) {
        // The marker's single byte is part of the size: 1 + 3071 = 3072 bytes here, and 1 + 1023 =
        // 1024 for the held generation.
        QVERIFY(writeFile(root + QStringLiteral("/g1/generation"), "g"));
        QVERIFY(writeFile(root + QStringLiteral("/g1/data.bin"), QByteArray(3071, 'd')));
    }
    // Declared outside the block below, because the lock has to be held until the clear and the
    // measurement are over.
    std::unique_ptr<HeldLock> lock;
    if (held) {
        QVERIFY(writeFile(root + QStringLiteral("/g2/generation"), "g"));
        QVERIFY(writeFile(root + QStringLiteral("/g2/data.bin"), QByteArray(1023, 'd')));
        lock = std::make_unique<HeldLock>(root + QStringLiteral("/g2/lock"));
        QVERIFY(lock->isHeld());
    }

    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    manager.setGameRunning(running);
    manager.refreshCache();
    QVERIFY(QTest::qWaitFor([&] { return manager.isCacheKnown(); }, TestSupport::kWaitBoundMs));
    QCOMPARE(manager.cacheBytes(), size);
    QCOMPARE(manager.isCacheClearable(), clearable);
    QCOMPARE(manager.cacheClearSize(), clearSize);
    // Nothing more to check without a removal: in these rows either there is nothing to remove or
    // the clear would only leave a request for the game.
    if (!clearable || running)
        return;

    QVERIFY(!clearAndWait(manager).isEmpty());
    // Knowing the cache is not enough to wait for, as the figures from before the clear may still
    // be there. The wait ends when the size has changed as well.
    QVERIFY(QTest::qWaitFor([&] { return manager.isCacheKnown() && manager.cacheBytes() != size; },
                            TestSupport::kWaitBoundMs));
    // Only the marked generation of 3072 bytes is gone. That leaves 0 bytes in one row and the
    // held 1024 in the other, and neither can be cleared again.
    QCOMPARE(manager.cacheBytes(), size - 3072);
    QVERIFY(!manager.isCacheClearable());
    QCOMPARE(QFileInfo(root + QStringLiteral("/unmarked/big.bin")).size(), qint64(1800000));
}

void TestDiagnostics::clearKeepsWhatLinksPointTo()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString root = QDir(game.shaderCacheDir).filePath(titleId);
    // Lies in the temporary folder but outside the cache. It has a marker of its own, so following
    // a link to it would make it look like a generation to be counted and removed.
    const QString outside = dir.filePath(QStringLiteral("precious"));
    QVERIFY(writeFile(outside + QStringLiteral("/generation"), "outside generation"));
    QVERIFY(writeFile(outside + QStringLiteral("/data.bin"), QByteArray(3000, 'd')));
    QVERIFY(writeFile(root + QStringLiteral("/g1/generation"), "g"));
    // Two places for a link: inside a generation, where a recursive removal could follow it, and
    // beside the generations, where the search for them could.
    QVERIFY(QFile::link(outside, root + QStringLiteral("/g1/inner-link")));
    QVERIFY(QFile::link(outside, root + QStringLiteral("/linked")));

    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    manager.refreshCache();
    QVERIFY(QTest::qWaitFor([&] { return manager.isCacheKnown(); }, TestSupport::kWaitBoundMs));
    // The linked folder is not a second generation, and the 3000 bytes behind the inner link are
    // not part of the first, whose size is that of its marker alone.
    QCOMPARE(manager.cacheGenerations(), 1);
    QCOMPARE(manager.cacheBytes(), qlonglong(1));

    QCOMPARE(clearAndWait(manager), QStringLiteral("Cache generations removed: 1."));
    // The generation goes together with the link inside it, but not with what the link points to.
    // The link beside it is no generation and stays.
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/g1")));
    QVERIFY(QFileInfo(root + QStringLiteral("/linked")).isSymLink());
    QCOMPARE(QDir(outside).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("data.bin"), QStringLiteral("generation")}));
    QCOMPARE(QFileInfo(outside + QStringLiteral("/data.bin")).size(), qint64(3000));
}

// "native" itself leads out of the cache: what lies behind it looks like generations, yet the
// clear must not reach it.
void TestDiagnostics::clearLeavesGenerationsReachedThroughALinkedFolder()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString root = QDir(game.shaderCacheDir).filePath(titleId);
    const QString outside = dir.filePath(QStringLiteral("elsewhere"));
    QVERIFY(writeFile(outside + QStringLiteral("/gen/shaders.pack"), QByteArray(3000, 'p')));
    QVERIFY(QDir().mkpath(root));
    // Shaders.pack marks a generation in folders under "native", so "gen" would qualify if the
    // link were followed.
    QVERIFY(QFile::link(outside, root + QStringLiteral("/native")));

    initLauncherLog();
    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    const QString message = clearAndWait(manager);
    // The message gives both the number removed, 0, and the refusal. The clear counts as failed: a
    // plain "0 removed" would look like an empty cache.
    QVERIFY2(message.startsWith(QStringLiteral("Cache generations removed: 0. refused: ")),
             qPrintable(message));
    QVERIFY(manager.lastClearFailed());
    QFile pack(outside + QStringLiteral("/gen/shaders.pack"));
    QVERIFY(pack.open(QIODevice::ReadOnly));
    QCOMPARE(pack.readAll(), QByteArray(3000, 'p'));
    QVERIFY(QFileInfo(root + QStringLiteral("/native")).isSymLink());
    // Lets the remaining work end while the folders still exist. The temporary folder is deleted
    // when the test returns, and no task should be walking it then.
    QVERIFY(settle(manager));
}

// The removal waits for a pool thread, never for the GUI thread: the call returns at once with
// the clear under way, a second clear meanwhile does nothing, and the outcome and the figures
// afterwards are those of a clear made in one go.
void TestDiagnostics::clearRunsOnAPoolThread()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString root = QDir(game.shaderCacheDir).filePath(titleId);
    // Four generations of 25 files are 100 files to remove. The held generation adds a marker and
    // a lock, so 102 files are there before the clear and 2 after it.
    QVERIFY(writeGenerations(root, 4, 25));
    QVERIFY(writeFile(root + QStringLiteral("/busy/generation"), "g"));
    const HeldLock held(root + QStringLiteral("/busy/lock"));
    QVERIFY(held.isHeld());

    initLauncherLog();
    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    QSignalSpy clearing(&manager, &DiagnosticsManager::clearingChanged);
    QSignalSpy finished(&manager, &DiagnosticsManager::clearFinished);
    {
        // While the gate is in scope the pool runs none of the manager's work, so the state
        // between the request and the removal can be examined without a race. Leaving the block
        // lets the work go.
        PoolGate gate;
        manager.clearShaderCache();
        QVERIFY(manager.isClearing());
        QCOMPARE(clearing.size(), 1);
        // Ignored, as a clear is already waiting. The counts below show it: a second clear would
        // give another outcome and two more changes of the clearing flag.
        manager.clearShaderCache();
        // Events flow meanwhile; nothing is removed before the pool runs it.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(fileCount(root), 4 * 25 + 2);
        QCOMPARE(finished.size(), 0);
    }
    // The signal may come during the wait or may already have been delivered. wait() sees only new
    // ones, so an outcome that is already there is accepted as well.
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs) || finished.size() == 1);
    QVERIFY(settle(manager));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toBool(), true);
    QCOMPARE(finished.first().at(1).toString(),
             QStringLiteral("Cache generations removed: 4. Those in use were left."));
    QVERIFY(!manager.isClearing());
    // Once when the clear was asked for and once when it ended.
    QCOMPARE(clearing.size(), 2);
    QCOMPARE(fileCount(root), 2);
    QVERIFY(manager.isCacheKnown());
    QCOMPARE(manager.cacheGenerations(), 1);
}

// At the end of the program the running tasks stop at their next file and bring nothing back;
// the manager takes new requests afterwards.
void TestDiagnostics::cancelJobsDropsWhatRuns()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString root = QDir(game.shaderCacheDir).filePath(titleId);
    QVERIFY(writeGenerations(root, 3, 20));

    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    QSignalSpy finished(&manager, &DiagnosticsManager::clearFinished);
    QSignalSpy cacheChanged(&manager, &DiagnosticsManager::cacheChanged);
    {
        PoolGate gate;
        // Three tasks are queued behind the gate, so that cancelJobs() meets a refresh, a
        // measurement and a clear at once, and none of them can have finished.
        manager.refresh();
        manager.refreshCache();
        manager.clearShaderCache();
        QVERIFY(manager.isLoading());
        QVERIFY(manager.isClearing());
        // The flags drop within the call, although the tasks are still on the pool. The program
        // can close without waiting for them to report.
        manager.cancelJobs();
        QVERIFY(!manager.isLoading());
        QVERIFY(!manager.isClearing());
    }
    // The gate is open now, so the cancelled tasks do get their turn. They have to notice the stop
    // and end without a message, without figures and without removing a file.
    QVERIFY(settle(manager));
    QCOMPARE(finished.size(), 0);
    QCOMPARE(cacheChanged.size(), 0);
    QVERIFY(!manager.isCacheKnown());
    QCOMPARE(fileCount(root), 3 * 20); // told to stop before its first file

    // The cancellation applies to the earlier tasks only. A new clear removes all three
    // generations, and a new refresh measures the cache.
    QCOMPARE(clearAndWait(manager), QStringLiteral("Cache generations removed: 3."));
    QCOMPARE(fileCount(root), 0);
    manager.refresh();
    QVERIFY(settle(manager));
    QVERIFY(manager.isCacheKnown());
}

void TestDiagnostics::clearRequestWhileRunning()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString request = QDir(game.shaderCacheDir).filePath(QStringLiteral("clear_shaders.request"));
    const QString generation = QDir(game.shaderCacheDir).filePath(titleId + QStringLiteral("/gen1"));
    // Nobody holds this generation, so a clear carried out directly would remove it. That it
    // survives shows that the launcher only left a request.
    QVERIFY(writeFile(generation + QStringLiteral("/generation"), "free, not locked"));

    DiagnosticsManager manager;
    manager.setContext(game, nullptr);
    manager.setGameRunning(true);
    QSignalSpy cacheChanged(&manager, &DiagnosticsManager::cacheChanged);
    // The manager was not given a language and answers in Russian. A request counts as a success,
    // but it removes nothing and says when the cache will be cleared.
    QCOMPARE(clearAndWait(manager),
             QStringLiteral("Игра запущена — кэш будет очищен при её следующем запуске."));
    QFile file(request);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("requested in Vantor PC Launcher\n"));
    file.close();
    QVERIFY(QFileInfo::exists(generation + QStringLiteral("/generation")));
    QVERIFY(!manager.lastClearFailed());

    // An older and longer file stands at the request's name. The 500 bytes have to be gone
    // afterwards: neither appending to the file nor writing over its beginning would give the
    // exact content checked below.
    QVERIFY(writeFile(request, QByteArray(500, 'z')));
    manager.setRussian(false);
    QCOMPARE(clearAndWait(manager),
             QStringLiteral("The game is running: the cache is cleared at its next start."));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("requested in Vantor PC Launcher\n"));
    TestSupport::deliverEveryJobsReport();
    QVERIFY(!manager.isCacheKnown()); // nothing was measured

    // The fake game honours the request at its next start.
    QVERIFY(QFile::remove(game.exePath)); // the fixture's stand-in, which cannot run
    FakeGame fakeGame(game.exePath, {{"FAKEGAME_WINDOW", "0"}});
    QVERIFY(fakeGame.waitForFinished(TestSupport::kWaitBoundMs));
    // The game removes the request once it has acted on it; otherwise each later start would clear
    // the cache again.
    QVERIFY(!QFileInfo::exists(request));
    QFile recreated(generation + QStringLiteral("/generation"));
    QVERIFY(recreated.open(QIODevice::ReadOnly));
    QCOMPARE(recreated.readAll(), QByteArray("1")); // the game's own, made after the clear
}

void TestDiagnostics::clearRequestFailures_data()
{
    QTest::addColumn<QString>("planted");
    // In its place the request can be neither opened for writing nor replaced as a file. The other
    // rows plant things that can be opened, or that lead somewhere else.
    QTest::newRow("request path is a folder") << QStringLiteral("folder");
    // /dev/full accepts being opened and fails on writing with "no space left", so this covers an
    // error that appears only after a successful open.
    QTest::newRow("a link to a device that cannot take the write") << QStringLiteral("device link");
    QTest::newRow("a link to a file outside the cache") << QStringLiteral("file link");
    // Opening a FIFO for writing normally blocks until someone reads from it. With no reader, a
    // plain open would hang the clear, and the test would run to its time limit.
    QTest::newRow("a FIFO without a reader") << QStringLiteral("fifo");
}

// Whatever sits at the request's name, the request is refused with the system's reason, nothing
// outside the cache is written and nothing waits.
void TestDiagnostics::clearRequestFailures()
{
    QFETCH(QString, planted);
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString request = QDir(game.shaderCacheDir).filePath(QStringLiteral("clear_shaders.request"));
    const QString outside = dir.filePath(QStringLiteral("precious.txt"));
    QVERIFY(writeFile(outside, "keep"));
    // The fixture does not create the cache folder, and none of the things below can be planted
    // without it.
    QVERIFY(QDir().mkpath(game.shaderCacheDir));
    if (planted == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(request));
    else if (planted == QLatin1String("file link"))
        QVERIFY(QFile::link(outside, request));
    else if (planted == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(request).constData(), 0600), 0);
    else if (!QFile::link(QStringLiteral("/dev/full"), request))
        QSKIP("no /dev/full here");

    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    manager.setGameRunning(true);
    const QString message = clearAndWait(manager);
    QVERIFY2(message.startsWith(QStringLiteral("Could not write the clear request: ")), qPrintable(message));
    // The prefix has exactly 35 characters, the last one a space. A longer message therefore
    // contains the system's reason after it.
    QVERIFY2(message.size() > 35, qPrintable(message));
    QVERIFY(manager.lastClearFailed());
    // The second attempt meets the same obstacle and has to fail in the same way. It also checks
    // that the prefix follows the language.
    manager.setRussian(true);
    QVERIFY(clearAndWait(manager).startsWith(QStringLiteral("Не удалось записать запрос очистки: ")));
    QCOMPARE(fileBytes(outside), QByteArray("keep"));
}

// The facts handed over at start-up are the ones shown: a refresh does not gather them again.
void TestDiagnostics::refreshKeepsTheSystemFactsItWasGiven()
{
    DiagnosticsManager manager;
    manager.setRussian(false);
    // Given before the refresh, which must then take the facts as known. Neither the processor nor
    // the pair of monitors would come from the machine that runs the test.
    manager.setSystemFacts(twoAdapterSystem(), twoMonitors());
    manager.refresh();
    QVERIFY(waitForRefresh(manager));
    const QString report = manager.report();
    QVERIFY2(report.contains(QStringLiteral("Test CPU 9000")), qPrintable(report));
    QVERIFY2(report.contains(QStringLiteral("DELL U2723QE")), qPrintable(report));
}

void TestDiagnostics::noGame()
{
    DiagnosticsManager manager;
    QCOMPARE(manager.cacheDir(), QString());
    // Empty while the cache is unknown, unlike the "0 B" of a cache that was measured and found
    // empty.
    QCOMPARE(manager.cacheSize(), QString());
    QSignalSpy clearFinished(&manager, &DiagnosticsManager::clearFinished);
    // Without a game there is nothing to clear: the call starts no task and announces no outcome,
    // so a caller that waits for clearFinished here would wait in vain.
    manager.clearShaderCache();
    QVERIFY(!manager.isClearing());
    QCOMPARE(clearFinished.size(), 0);
    QCOMPARE(manager.logPath(), QString());
    QCOMPARE(manager.logTail(), QString());
    QCOMPARE(manager.checkFiles(), QString());
    QCOMPARE(manager.checkConfig(), QString());
    manager.refreshCache();
    // Gives a measurement, had one been started, the chance to report before the check that
    // nothing became known.
    TestSupport::deliverEveryJobsReport();
    QVERIFY(!manager.isCacheKnown());
    QVERIFY(!manager.revealLog());
    QVERIFY(!manager.revealGameFolder());
    QVERIFY(!manager.revealConfigFolder());
    QVERIFY(!manager.revealCache());
}

// ---- Checks, tails, clipboard ----------------------------------------------------------------

void TestDiagnostics::checkFiles_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<QString>("change"); // done after detection
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("lines");

    // The files of the game itself. In the expected lines [OK] stands for what is there, [!!] for
    // something needed that is missing or unreadable, and [--] for an optional library that is
    // absent.
    const QStringList gameFiles{"[OK] {ROOT}/eboot.bin", "[OK] {ROOT}/sce_sys/param.sfo",
                                "[OK] {ROOT}/sce_module"};
    // Written for the row that adds nvngx_dlss.dll. The rows without it turn that one [OK] into
    // [--] with replaceInStrings, on a copy, since the call changes the list it is made on.
    const QStringList libraries{"[--] {ROOT}/amd_fidelityfx_vk.dll", "[OK] {ROOT}/nvngx_dlss.dll",
                                "[--] {ROOT}/nvngx_dlssg.dll", "[--] {ROOT}/NvLowLatencyVk.dll",
                                "[--] {ROOT}/cdpc_dlss.dll"};
    QTest::newRow("complete with one upscaler library")
        << int(Fixture::Complete) << "add nvngx_dlss.dll" << false
        << QStringList{"[OK] Configuration {ROOT}/CindralPC.toml", "[OK] Executable {ROOT}/CindralPC.exe",
                       "[OK] param.sfo TITLE_ID ZKVA40021"} +
               gameFiles + libraries;
    QTest::newRow("complete ru") << int(Fixture::Complete) << "add nvngx_dlss.dll" << true
                                 << QStringList{"[OK] Конфигурация {ROOT}/CindralPC.toml",
                                                "[OK] Исполняемый файл {ROOT}/CindralPC.exe",
                                                "[OK] param.sfo TITLE_ID ZKVA40021"} +
                                        gameFiles + libraries;
    // A configuration deleted after detection is named by its file name alone, as there is no
    // longer a path to point to. One that exists but cannot be read keeps its full path, as the
    // last row shows.
    QTest::newRow("configuration deleted after detection")
        << int(Fixture::Complete) << "delete configuration" << false
        << QStringList{"[!!] Configuration CindralPC.toml", "[OK] Executable {ROOT}/CindralPC.exe",
                       "[OK] param.sfo TITLE_ID ZKVA40021"} +
               gameFiles + QStringList(libraries).replaceInStrings("[OK]", "[--]");
    // Without the executable the list ends after the game's files: the libraries belong beside it,
    // so there is no place to look for them.
    QTest::newRow("executable deleted after detection")
        << int(Fixture::Complete) << "delete executable" << false
        << QStringList{"[OK] Configuration {ROOT}/CindralPC.toml", "[!!] Executable CindralPC.exe",
                       "[OK] param.sfo TITLE_ID ZKVA40021"} +
               gameFiles;
    QTest::newRow("no param.sfo") << int(Fixture::NoParamSfo) << "" << false
                                  << QStringList{"[OK] Configuration {ROOT}/CindralPC.toml",
                                                 "[OK] Executable {ROOT}/CindralPC.exe",
                                                 "[!!] param.sfo TITLE_ID \u2014",
                                                 "[OK] {ROOT}/eboot.bin",
                                                 "[!!] {ROOT}/sce_sys/param.sfo",
                                                 "[OK] {ROOT}/sce_module"} +
                                         QStringList(libraries).replaceInStrings("[OK]", "[--]");
    // A folder in the place of eboot.bin still counts as present here, whereas a folder named like
    // a library does not. The two kinds of entry are checked by different rules.
    QTest::newRow("foreign title, unreadable configuration")
        << int(Fixture::UnreadableConfig) << "eboot.bin becomes a folder" << false
        << QStringList{"[!!] Configuration {ROOT}/CindralPC.toml", "[OK] Executable {ROOT}/CindralPC.exe",
                       "[OK] param.sfo TITLE_ID ZKVA40021"} +
               gameFiles + QStringList(libraries).replaceInStrings("[OK]", "[--]");
}

void TestDiagnostics::checkFiles()
{
    QFETCH(int, fixture);
    QFETCH(QString, change);
    QFETCH(bool, russian);
    QFETCH(QStringList, lines);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture(fixture));
    // The change is made after detection, so the candidate still holds the paths found earlier.
    // checkFiles() has to look at the disk again instead of trusting them.
    if (change == QLatin1String("add nvngx_dlss.dll"))
        QVERIFY(writeFile(dir.filePath(QStringLiteral("nvngx_dlss.dll")), "dll"));
    else if (change == QLatin1String("delete configuration"))
        QVERIFY(QFile::remove(game.configPath));
    else if (change == QLatin1String("delete executable"))
        QVERIFY(QFile::remove(game.exePath));
    else if (change == QLatin1String("eboot.bin becomes a folder"))
        QVERIFY(QFile::remove(dir.filePath("eboot.bin")) && QDir().mkpath(dir.filePath("eboot.bin")));
    // A folder named like a library is not the library.
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("cdpc_dlss.dll"))));

    DiagnosticsManager manager;
    manager.setRussian(russian);
    manager.setContext(game, nullptr);
    // The placeholder is filled in first and the separators are converted afterwards, so that the
    // root's own separators are converted too.
    const QString expected =
        QDir::toNativeSeparators(lines.join(QLatin1Char('\n')).replace(QStringLiteral("{ROOT}"), dir.path()));
    QCOMPARE(manager.checkFiles(), expected);
}

void TestDiagnostics::checkConfig_data()
{
    QTest::addColumn<QByteArray>("userFile"); // empty: no file
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("last");

    QTest::newRow("no remarks")
        << QByteArray("[Display]\nwidth = 1600\n") << false
        << QStringLiteral("No remarks: every key is known to the runtime and every value is valid.");
    QTest::newRow("no remarks ru") << QByteArray("[Display]\nwidth = 1600\n") << true
                                   << QStringLiteral(
                                          "Замечаний нет: все ключи известны рантайму, значения допустимы.");
    // Both kinds of remark in one file: an unknown key in a known table, and a table that is
    // itself unknown. Each gives one line, in the order of the file.
    QTest::newRow("two remarks, one entry")
        << QByteArray("[Display]\nmystery = 1\n[Nowhere]\nkey = 2\n") << false
        << QStringLiteral("[Display] mystery: an unknown key (the runtime skips it, the line is kept)\n"
                          "[Nowhere] key: a table the runtime does not read (the line is kept)");
    // The reader's fault is told in the check's language; only the key is the file's own.
    const QByteArray keyTwice = "width = 1\nmysteryKey = 1\nmysteryKey = 2\n";
    QTest::newRow("unreadable") << keyTwice << false
                                << QStringLiteral(
                                       "The settings file %1 cannot be read (line 3: key mysteryKey "
                                       "defined twice at the root). The launcher will not overwrite it; "
                                       "at its start the game sets it aside as .corrupt and uses the "
                                       "defaults.");
    QTest::newRow("unreadable ru") << keyTwice << true
                                   << QStringLiteral(
                                          "Файл настроек %1 не читается (строка 3: ключ mysteryKey "
                                          "задан дважды в корне файла). Лаунчер его не перезапишет; "
                                          "игра при запуске отложит его как .corrupt и начнёт с "
                                          "настроек по умолчанию.");
}

void TestDiagnostics::checkConfig()
{
    QFETCH(QByteArray, userFile);
    QFETCH(bool, russian);
    QFETCH(QString, last);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    SettingsManager settings;
    settings.setRussian(russian);
    settings.setGame(game.profile, game.configPath, QFileInfo(game.exePath).path(), {}, {});
    QVERIFY(writeFile(settings.userFile(), userFile));
    // The file was written behind the settings manager's back, after setGame() had done its
    // reading. Without this the check would describe the earlier content.
    settings.reload();

    DiagnosticsManager manager;
    manager.setRussian(russian);
    manager.setContext(game, &settings);
    const QStringList lines = manager.checkConfig().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0),
             (russian ? QStringLiteral("Файл по умолчанию: %1") : QStringLiteral("Defaults: %1"))
                 .arg(QDir::toNativeSeparators(game.configPath)));
    QCOMPARE(lines.value(1),
             (russian ? QStringLiteral("Файл пользователя: %1") : QStringLiteral("User file: %1"))
                 .arg(QDir::toNativeSeparators(settings.userFile())));
    // The first two lines name the files and everything after them is the result, which may have
    // several lines. arg() is used only where the text contains %1, since Qt prints a warning when
    // there is nothing to fill in.
    QCOMPARE(lines.mid(2).join(QLatin1Char('\n')),
             last.contains(QLatin1String("%1")) ? last.arg(QDir::toNativeSeparators(settings.userFile()))
                                                : last);
}

// Lines of exactly 100 bytes, numbered from 0; 3000 of them make 300,000 bytes.
void TestDiagnostics::logTailsAtTheirLimits()
{
    QByteArray text;
    for (int i = 0; i < 3000; ++i)
        text +=
            QByteArray("line ") + QByteArray::number(i).rightJustified(5, '0') + QByteArray(89, '.') + "\r\n";
    // A line first has 5 + 5 + 89 = 99 characters and two for its end. With the carriage return
    // gone it is 100 bytes, so line n starts at byte 100 * n and the limits below can be worked
    // out by hand.
    text.replace("\r\n", "\n");
    QCOMPARE(text.size(), 300000);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    QVERIFY(writeFile(QDir(game.logsDir).filePath(QStringLiteral("CindralPC.log")), text));
    QVERIFY(writeFile(launcherLogFilePath(), text));
    DiagnosticsManager manager;
    manager.setContext(game, nullptr);
    QCOMPARE(manager.logPath(), QDir::toNativeSeparators(game.logsDir + QStringLiteral("/CindralPC.log")));
    QCOMPARE(manager.launcherLogPath(), QDir::toNativeSeparators(launcherLogFilePath()));

    // 300,000 - 262,144 cuts line 378; the tail starts at the next whole one. The final line
    // end leaves an empty last piece, which counts as a line.
    const QStringList game256k = manager.logTail(100000).split(QLatin1Char('\n'));
    QCOMPARE(game256k.size(), 2621 + 1);
    QVERIFY(game256k.first().startsWith(QStringLiteral("line 00379")));
    QVERIFY(game256k.at(game256k.size() - 2).startsWith(QStringLiteral("line 02999")));
    QVERIFY(game256k.last().isEmpty());
    // 300,000 - 131,072 cuts line 1689.
    const QStringList launcher128k = manager.launcherLogTail(100000).split(QLatin1Char('\n'));
    QCOMPARE(launcher128k.size(), 1310 + 1);
    QVERIFY(launcher128k.first().startsWith(QStringLiteral("line 01690")));

    // The interface calls both without a count.
    QString tail;
    // Calls by name, as the interface does, so the default count applies. 400 pieces include the
    // empty last one, which leaves 399 lines: 2601 to 2999. For the launcher's log it is 300
    // pieces and 299 lines, from 2701.
    QVERIFY(QMetaObject::invokeMethod(&manager, "logTail", Q_RETURN_ARG(QString, tail)));
    QCOMPARE(tail.split(QLatin1Char('\n')).size(), 400);
    QVERIFY(tail.startsWith(QStringLiteral("line 02601")));
    QVERIFY(QMetaObject::invokeMethod(&manager, "launcherLogTail", Q_RETURN_ARG(QString, tail)));
    QCOMPARE(tail.split(QLatin1Char('\n')).size(), 300);
    QVERIFY(tail.startsWith(QStringLiteral("line 02701")));
    // A count of 3 gives the last two lines and the empty piece after them. They start at bytes
    // 299,800 and 299,900, and 99 characters leave out the line end.
    QCOMPARE(manager.logTail(3),
             QStringLiteral("%1\n%2\n")
                 .arg(QString::fromLatin1(text.mid(299800, 99)), QString::fromLatin1(text.mid(299900, 99))));
}

void TestDiagnostics::clipboardAndReveal()
{
    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    manager.copyText(QStringLiteral("just this"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("just this"));
    manager.copyReport();
    // The first line contains the time at which the report was made, and this makes a second one.
    // Both sides drop that line, so a change of the second between the two calls does no harm.
    QCOMPARE(QGuiApplication::clipboard()->text().section(QLatin1Char('\n'), 1),
             manager.report().section(QLatin1Char('\n'), 1));
    // A game but no settings manager: there is no configuration folder to show.
    QVERIFY(!manager.revealConfigFolder());
}

void TestDiagnostics::aFailedRevealNamesWhatWasAskedFor_data()
{
    QTest::addColumn<QString>("button"); // "log", "logs folder", "logs folder in the log view"
    QTest::addColumn<bool>("logWritten");
    QTest::addColumn<QString>("shown"); // what the desktop is asked to show: "log" or "folder"
    QTest::addColumn<QString>("named"); // what the failure names
    QTest::addColumn<bool>("offersLogView");

    QTest::newRow("the log") << "log" << true << "log"
                             << "log" << true;
    // With no log to select, the folder is opened instead, and the failure names the folder too,
    // since that is what could not be shown.
    QTest::newRow("the log, not written yet") << "log" << false << "folder"
                                              << "folder" << true;
    // The folder opens with the log selected, but it is the folder that the user asked for.
    QTest::newRow("the logs folder") << "logs folder" << true << "log"
                                     << "folder" << true;
    QTest::newRow("the logs folder, no log yet") << "logs folder" << false << "folder"
                                                 << "folder" << true;
    // The log view is already open in this case, so the failure must not offer to open it.
    QTest::newRow("the logs folder from the log view") << "logs folder in the log view" << true << "log"
                                                       << "folder" << false;
}

void TestDiagnostics::aFailedRevealNamesWhatWasAskedFor()
{
    QFETCH(QString, button);
    QFETCH(bool, logWritten);
    QFETCH(QString, shown);
    QFETCH(QString, named);
    QFETCH(bool, offersLogView);

    QTemporaryDir dir;
    const DetectionCandidate game = makeCandidate(dir.path(), Fixture::Complete);
    const QString log = QDir(game.logsDir).filePath(QStringLiteral("CindralPC.log"));
    // The folder exists in every row, whether or not there is a log, so the choice between the two
    // depends on the log alone.
    QVERIFY(QDir().mkpath(game.logsDir));
    if (logWritten)
        QVERIFY(writeFile(log, "session started\n"));
    DiagnosticsManager manager;
    manager.setContext(game, nullptr);

    // A desktop with no file manager: nothing can be asked to show the path.
    PathRevealer &revealer = PathRevealer::instance();
    QString askedToShow;
    // Returning false says that nobody could be asked, so the failure is announced within the call
    // and the test need not wait. The callback is never used.
    revealer.setAsker([&](const QString &path, std::function<void(bool)>) {
        askedToShow = path;
        return false;
    });
    // The revealer is shared by the whole program and the asker refers to local variables here.
    // The guard is declared after them, so it removes the asker before they go out of scope.
    const auto restoreAsker = qScopeGuard([&] { revealer.setAsker({}); });
    QSignalSpy failures(&revealer, &PathRevealer::failed);

    // The flag passed to revealLogsFolder() is true only for the button outside the log view. It
    // comes back as the last argument of the failure, which the final check reads.
    if (button == QLatin1String("log"))
        QVERIFY(!manager.revealLog());
    else
        QVERIFY(!manager.revealLogsFolder(button == QLatin1String("logs folder")));
    const auto pathOf = [&](const QString &which) {
        return QFileInfo(which == QLatin1String("log") ? log : game.logsDir).absoluteFilePath();
    };
    // What the desktop is asked to show and what the failure names are checked apart. For the logs
    // folder with a log in it, the path asked for is the log, so that it appears selected, but the
    // message speaks of the folder.
    QCOMPARE(askedToShow, pathOf(shown));
    QCOMPARE(failures.size(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), QDir::toNativeSeparators(pathOf(named)));
    QCOMPARE(failures.at(0).at(1).toBool(), false);
    QCOMPARE(failures.at(0).at(2).toBool(), offersLogView);
}

// The clipboard needs a QGuiApplication, which QTEST_MAIN creates in a build with Qt's GUI module.
// The guiless form would leave clipboardAndReveal without one.
QTEST_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
