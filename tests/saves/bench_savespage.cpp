// The saves page beside a long history (every Play adds a backup and none is deleted): the real
// launcher on its saves page, desktop concept with reduced effects, beside 1 and 2,000 backups,
// with 40 and with 400 saves, on a display of its own. For each it prints
// - the process's PSS once the lists have arrived and the window's thread has gone quiet;
// - the longest stretch the window's thread was busy from the lists' arrival until then: the most it
//   worked on a processor without once going to sleep (when it cannot take the next event);
// - that thread's CPU from 1.5 s to 4 s after "Back up now" is pressed, while the card that tells
//   of the backup shows;
// - when the saves show at a cold start (a fresh process, the page cache dropped where allowed),
//   and when the backups do;
// then the figures beside 2,000 backups against those beside 1, with the aims. A backup is walked
// once, when a listing first meets it: each fixture is listed once before its runs, and that first
// listing is printed too.
//
// Usage: bench_savespage <launcher> [--rounds N]
//        bench_savespage --saves-shown <userdata folder> <saves> <backups>
//            (one cold showing, used by the above)
// Prints figures only: it fails when it cannot measure or a result is wrong, never on a figure.

#include "benchfigures.h"
#include "editionbuilder.h"
#include "launcherlogreader.h"
#include "pagecache.h"
#include "processmemory.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"
#include "xdisplay.h"

#include "app/launcherlog.h"
#include "game/gameprofile.h"
#include "saves/backupwriter.h"
#include "saves/savelayout.h"
#include "saves/savelisting.h"
#include "saves/savemanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const QString titleId = QStringLiteral("ZKVA40021");

constexpr int kStartTimeoutMs = 120000;
constexpr int kStepTimeoutMs = 30000;
// The window's thread counts as quiet once it used less than this share of a core over a second.
constexpr qint64 kQuietWindowNs = 1'000'000'000;
constexpr double kQuietCores = 0.05;
// Rows built one by one kept it busy for 27 s after 2,000 backups arrived.
constexpr qint64 kQuietLimitNs = 30'000'000'000;
constexpr qint64 kCardFromNs = 1'500'000'000;
constexpr qint64 kCardToNs = 4'000'000'000;
constexpr int kColdRounds = 3;
constexpr int kBackupsMany = 2000;

using TestSupport::Aim;
using TestSupport::median;
using TestSupport::realtimeNs;

// ---- The window's thread, watched from outside ----

struct Sample
{
    qint64 atNs = 0;   // CLOCK_REALTIME, as the launcher's log stamps its lines
    qint64 runNs = 0;  // time on a processor so far
    bool busy = false; // running or waiting for a processor, not asleep
};

// Reads the state and the run time of one thread of another process about every millisecond, on a
// thread of its own, until destroyed.
class ThreadSampler
{
public:
    ThreadSampler(qint64 pid, qint64 tid)
    {
        const QByteArray task = QStringLiteral("/proc/%1/task/%2/").arg(pid).arg(tid).toLatin1();
        m_stat = ::open(task + "stat", O_RDONLY | O_CLOEXEC);
        m_schedstat = ::open(task + "schedstat", O_RDONLY | O_CLOEXEC);
        if (m_stat < 0 || m_schedstat < 0)
            return;
        m_thread = std::thread([this] { run(); });
        // On a busy machine the samples keep their pace: the sampler takes a processor ahead of
        // others for its few microseconds a millisecond. Where that is not allowed, they come
        // as the scheduler lets them.
        sched_param priority{};
        priority.sched_priority = 1;
        pthread_setschedparam(m_thread.native_handle(), SCHED_FIFO, &priority);
    }
    ~ThreadSampler()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_stat >= 0)
            ::close(m_stat);
        if (m_schedstat >= 0)
            ::close(m_schedstat);
    }
    ThreadSampler(const ThreadSampler &) = delete;
    ThreadSampler &operator=(const ThreadSampler &) = delete;

    bool isSampling() const { return m_thread.joinable(); }
    std::vector<Sample> samples() const
    {
        std::lock_guard lock(m_mutex);
        return m_samples;
    }
    // Waits until a sample at or after the time has been taken; false when the thread is gone.
    bool waitForSampleAt(qint64 atNs) const
    {
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                if (!m_samples.empty() && m_samples.back().atNs >= atNs)
                    return true;
            }
            if (m_ended)
                return false;
            QThread::msleep(5);
        }
    }

private:
    void run()
    {
        char stat[1024];
        char schedstat[128];
        while (!m_stop) {
            Sample sample;
            sample.atNs = realtimeNs();
            const ssize_t statSize = ::pread(m_stat, stat, sizeof stat, 0);
            const ssize_t schedstatSize = ::pread(m_schedstat, schedstat, sizeof schedstat - 1, 0);
            // The state follows the command name, which may hold blanks and brackets.
            const char *nameEnd =
                statSize > 0 ? static_cast<const char *>(memrchr(stat, ')', size_t(statSize))) : nullptr;
            if (!nameEnd || nameEnd + 2 >= stat + statSize || schedstatSize <= 0)
                break; // the process has ended
            sample.busy = nameEnd[2] == 'R';
            schedstat[schedstatSize] = '\0';
            sample.runNs = std::strtoll(schedstat, nullptr, 10);
            {
                std::lock_guard lock(m_mutex);
                m_samples.push_back(sample);
            }
            usleep(1000);
        }
        m_ended = true;
    }

    int m_stat = -1;
    int m_schedstat = -1;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_ended = false;
    mutable std::mutex m_mutex;
    std::vector<Sample> m_samples;
};

struct Stretch
{
    double cpuMs = 0; // on a processor
    double ms = 0;    // from its start to its end, its waits for a processor included
};

// Of the runs of busy samples between the two times, the one with the most time on a processor:
// the longest the thread worked without once going back to sleep, which on a busy machine is
// shorter than it stayed awake.
Stretch longestBusyStretch(const std::vector<Sample> &samples, qint64 fromNs, qint64 toNs)
{
    Stretch longest;
    std::optional<size_t> first;
    for (size_t i = 0; i < samples.size() && samples[i].atNs <= toNs; ++i) {
        if (samples[i].atNs < fromNs)
            continue;
        const bool last = i + 1 == samples.size() || samples[i + 1].atNs > toNs;
        if (samples[i].busy && !first)
            first = i;
        if (first && (!samples[i].busy || last)) {
            // The stretch began between the sample before its first and its first, and ended
            // between its last and the sample after: from first to after is as long on average.
            const Stretch stretch{double(samples[i].runNs - samples[*first].runNs) / 1e6,
                                  double(samples[i].atNs - samples[*first].atNs) / 1e6};
            if (stretch.cpuMs > longest.cpuMs)
                longest = stretch;
            first.reset();
        }
    }
    return longest;
}

// The thread's share of a processor between the two times; -1 without samples on both sides.
double coresBetween(const std::vector<Sample> &samples, qint64 fromNs, qint64 toNs)
{
    const auto from = std::find_if(samples.begin(), samples.end(),
                                   [fromNs](const Sample &sample) { return sample.atNs >= fromNs; });
    const auto to = std::find_if(samples.rbegin(), samples.rend(),
                                 [toNs](const Sample &sample) { return sample.atNs <= toNs; });
    if (from == samples.end() || to == samples.rend() || to->atNs <= from->atNs)
        return -1;
    return double(to->runNs - from->runNs) / double(to->atNs - from->atNs);
}

// When the thread began a second in which it used less than kQuietCores, at or after fromNs.
std::optional<qint64> quietFrom(const std::vector<Sample> &samples, qint64 fromNs)
{
    size_t begin = 0;
    for (size_t end = 1; end < samples.size(); ++end) {
        while (begin + 1 < end && samples[begin + 1].atNs <= samples[end].atNs - kQuietWindowNs)
            ++begin;
        const qint64 spanNs = samples[end].atNs - samples[begin].atNs;
        if (samples[begin].atNs < fromNs || spanNs < kQuietWindowNs)
            continue;
        if (double(samples[end].runNs - samples[begin].runNs) / double(spanNs) < kQuietCores)
            return samples[begin].atNs;
    }
    return std::nullopt;
}

// ---- The launcher's log ----

using TestSupport::LogLine;
using TestSupport::readLauncherLog;

std::optional<LogLine> firstLine(const QList<LogLine> &lines, const QString &start)
{
    for (const LogLine &line : lines) {
        if (line.text.startsWith(start))
            return line;
    }
    return std::nullopt;
}

QString logText()
{
    QFile file(Launcher::launcherLogFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// ---- The fixture ----

struct Setup
{
    int saves = 0;
    int backups = 0;
    QString name() const
    {
        return QStringLiteral("%1 saves, %2")
            .arg(saves)
            .arg(backups == 1 ? QStringLiteral("1 backup") : QStringLiteral("%L1 backups").arg(backups));
    }
};

// What each of the many backups holds.
enum class BackupContent {
    TheSaves, // the 40 saves, as a backup of them does
    OneSave,  // one save: for what never reads deeper into a backup than its own folder
};

// One edition whose saves and backups are swapped in by renaming, so that 2,000 backups are
// written once for every setup that shows them. It lives under `base` (the system's temporary
// folder when empty).
class Fixture
{
public:
    explicit Fixture(const QString &base)
        : m_dir(base.isEmpty()
                    ? std::make_unique<QTemporaryDir>()
                    : std::make_unique<QTemporaryDir>(base + QStringLiteral("/bench_savespage-XXXXXX")))
    {
    }

    bool build(BackupContent content, QString *error)
    {
        if (!m_dir->isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        m_root = m_dir->filePath(QStringLiteral("Cindral"));
        if (!TestSupport::buildEdition(m_root, {}, error))
            return false;
        for (int saves : {1, 40, 400}) {
            const QString home = storePath(QStringLiteral("home_%1").arg(saves));
            for (int slot = 0; slot < saves; ++slot) {
                if (!writeSave(home, slot, error))
                    return false;
            }
            if (!linkBackup(home, storePath(QStringLiteral("backups_1_of_%1/20240101_200000").arg(saves)),
                            error))
                return false;
        }
        // Two years of Play, four a day. Older backups hold fewer saves than the 400 of a later
        // player: 2,000 backups of 400 saves would be 800,000 folders for this run.
        const QString home = storePath(content == BackupContent::TheSaves ? QStringLiteral("home_40")
                                                                          : QStringLiteral("home_1"));
        const QDateTime first(QDate(2024, 1, 2), QTime(8, 0));
        for (int i = 0; i < kBackupsMany; ++i) {
            const QString name =
                first.addSecs(qint64(i) * 6 * 3600).toString(QStringLiteral("yyyyMMdd_HHmmss"));
            if (!linkBackup(home, storePath(QStringLiteral("backups_many/") + name), error))
                return false;
        }
        return true;
    }

    QString root() const { return m_root; }
    QString userData() const { return m_root + QStringLiteral("/userdata"); }
    QString backupsFolder() const { return userData() + QStringLiteral("/savedata_backups"); }

    // Puts the setup's saves and backups in place; false when they could not be moved.
    bool enter(const Setup &setup)
    {
        m_home = storePath(QStringLiteral("home_%1").arg(setup.saves));
        m_backups = setup.backups == 1 ? storePath(QStringLiteral("backups_1_of_%1").arg(setup.saves))
                                       : storePath(QStringLiteral("backups_many"));
        return QDir().mkpath(userData()) && QDir().rename(m_home, userData() + QStringLiteral("/home")) &&
               QDir().rename(m_backups, backupsFolder());
    }
    // Puts them back, without the backups a run made (named as "Back up now" names them).
    bool leave(QString *error)
    {
        const QDir backups(backupsFolder());
        for (const QString &name :
             backups.entryList({QStringLiteral("*_launcher")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!QDir(backups.filePath(name)).removeRecursively())
                return fail(error, QStringLiteral("cannot remove the backup ") + name);
        }
        if (!QDir().rename(userData() + QStringLiteral("/home"), m_home) ||
            !QDir().rename(backupsFolder(), m_backups))
            return fail(error, QStringLiteral("cannot put the fixture's saves back"));
        return true;
    }

private:
    static bool fail(QString *error, const QString &text)
    {
        *error = text;
        return false;
    }

    QString storePath(const QString &name) const { return m_dir->filePath(QStringLiteral("store/") + name); }

    // One save slot as the game writes it: its param.sfo and its data.
    static bool writeSave(const QString &home, int slot, QString *error)
    {
        const QString folder = QStringLiteral("%1/1000/savedata/%2/SAVE%3")
                                   .arg(home, titleId)
                                   .arg(slot, 4, 10, QLatin1Char('0'));
        const QByteArray sfo = TestSupport::buildParamSfo(
            {{QStringLiteral("MAINTITLE"), QStringLiteral("The Ashen Road")},
             {QStringLiteral("SUBTITLE"), QStringLiteral("Chapter %1").arg(slot % 12 + 1)},
             {QStringLiteral("DETAIL"), QStringLiteral("Slot %1").arg(slot + 1)}});
        QByteArray data(24 * 1024, '\0');
        data[0] = char(slot);
        return TestSupport::writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), sfo, error) &&
               TestSupport::writeFile(folder + QStringLiteral("/data.bin"), data, error);
    }

    // A backup of the saves under home, its files linked rather than copied: a listing walks and
    // measures it as a copy, and 2,000 of them cost only their folders.
    static bool linkBackup(const QString &home, const QString &backup, QString *error)
    {
        const fs::path from = home.toStdString();
        const fs::path to = backup.toStdString();
        std::error_code failure;
        fs::create_directories(to, failure);
        for (auto entry = fs::recursive_directory_iterator(from, failure);
             !failure && entry != fs::recursive_directory_iterator(); entry.increment(failure)) {
            const fs::path target = to / entry->path().lexically_relative(from);
            if (entry->is_directory())
                fs::create_directory(target, failure);
            else
                fs::create_hard_link(entry->path(), target, failure);
        }
        if (failure)
            return fail(error, backup + QStringLiteral(": ") + QString::fromStdString(failure.message()));
        return true;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QString m_home;
    QString m_backups;
};

// ---- One run of the launcher on the saves page ----

struct PageFigures
{
    double arrivedMs = 0; // after the start
    double quietMs = -1;  // after the arrival; -1 when still busy at the limit
    double pssMb = 0;
    Stretch busiest;
    double cardShownMs = 0; // after the press
    double cardCores = 0;
};

class PageRun
{
public:
    PageRun(QString program, QString root, const Setup &setup)
        : m_program(std::move(program))
        , m_root(std::move(root))
        , m_setup(setup)
    {
    }
    ~PageRun() { TestSupport::stopProgram(m_launcher); }
    PageRun(const PageRun &) = delete;
    PageRun &operator=(const PageRun &) = delete;

    // Starts the launcher on the saves page, watches its window's thread until it has been quiet
    // for a second after the lists arrived, then presses "Back up now"; false with the reason
    // (and the launcher's log) when something could not be measured or went wrong.
    bool measure(PageFigures *figures, QString *error)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LOCALAPPDATA"), m_localAppData.path());
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("launcher.lists.info=true;launcher.focus.info=true"));
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        m_launcher.setProcessEnvironment(environment);
        m_launcher.setStandardOutputFile(QProcess::nullDevice());
        m_launcher.setStandardErrorFile(QProcess::nullDevice());
        const qint64 startNs = realtimeNs();
        m_launcher.start(m_program,
                         {QStringLiteral("--game-root"), m_root, QStringLiteral("--page"),
                          QStringLiteral("saves"), QStringLiteral("--concept"), QStringLiteral("desktop"),
                          QStringLiteral("--reduced"), QStringLiteral("--lang"), QStringLiteral("en")});
        if (!m_launcher.waitForStarted(kStartTimeoutMs))
            return fail(error, QStringLiteral("the launcher did not start: ") + m_launcher.errorString());
        const qint64 pid = m_launcher.processId();
        // The window's thread is the process's first.
        ThreadSampler sampler(pid, pid);
        if (!sampler.isSampling())
            return fail(error, QStringLiteral("the launcher's window thread cannot be read in /proc"));

        // The window is ready as soon as it shows; the page has read its lists when it says so.
        if (!waitFor([] { return firstLine(readLauncherLog(), QStringLiteral("interface: page read")).has_value(); },
                     kStartTimeoutMs))
            return fail(error, QStringLiteral("the launcher's page never read its lists"));
        std::optional<LogLine> arrival;
        waitFor([&] { return (arrival = listsArrival()).has_value(); }, kStepTimeoutMs);
        if (!arrival)
            return fail(error, QStringLiteral("the page did not list %1 saves and %2 backups")
                                   .arg(m_setup.saves)
                                   .arg(m_setup.backups));
        figures->arrivedMs = double(arrival->atNs - startNs) / 1e6;

        std::optional<qint64> quiet;
        waitFor(
            [&] {
                quiet = quietFrom(sampler.samples(), arrival->atNs);
                return quiet || realtimeNs() > arrival->atNs + kQuietLimitNs;
            },
            kQuietLimitNs / 1'000'000 + kStepTimeoutMs);
        if (!isRunning())
            return fail(error, QStringLiteral("the launcher ended on the saves page"));
        figures->quietMs = quiet ? double(*quiet - arrival->atNs) / 1e6 : -1;
        figures->pssMb = TestSupport::smapsRollupKb(QString::number(pid), "Pss") / 1024.0;
        figures->busiest = longestBusyStretch(sampler.samples(), arrival->atNs, realtimeNs());

        if (!tabTo(QStringLiteral("backupNowButton"), 12, error))
            return false;
        const qint64 pressNs = realtimeNs();
        if (!TestSupport::runXdotool({QStringLiteral("key"), QStringLiteral("space")}))
            return fail(error, QStringLiteral("xdotool could not press space"));
        std::optional<LogLine> told;
        if (!waitFor(
                [&] {
                    told = firstLine(readLauncherLog(), QStringLiteral("saves: "));
                    return told.has_value();
                },
                kStartTimeoutMs))
            return fail(error, QStringLiteral("\"Back up now\" told nothing"));
        if (!told->text.startsWith(QLatin1String("saves: ok Backup created: ")))
            return fail(error, QStringLiteral("\"Back up now\" failed: ") + told->text);
        figures->cardShownMs = double(told->atNs - pressNs) / 1e6;
        if (!sampler.waitForSampleAt(pressNs + kCardToNs))
            return fail(error, QStringLiteral("the launcher ended while the card showed"));
        figures->cardCores = coresBetween(sampler.samples(), pressNs + kCardFromNs, pressNs + kCardToNs);
        return true;
    }

private:
    bool isRunning() const { return m_launcher.state() == QProcess::Running; }

    bool fail(QString *error, const QString &text) const
    {
        *error = m_setup.name() + QStringLiteral(": ") + text + QStringLiteral("\n") + logText();
        return false;
    }

    // Polls until the condition holds; false when it did not within the time or the launcher ended.
    bool waitFor(const std::function<bool()> &condition, qint64 timeoutMs) const
    {
        QElapsedTimer waited;
        waited.start();
        while (!condition()) {
            if (!isRunning() || waited.elapsed() > timeoutMs)
                return false;
            QThread::msleep(20);
        }
        return true;
    }

    // The lists the page settled on once it had read them: the last to arrive; nothing while they
    // are not the fixture's. The page's own refresh may end just after it says so.
    std::optional<LogLine> listsArrival() const
    {
        std::optional<LogLine> arrival;
        for (const LogLine &line : readLauncherLog()) {
            if (line.text.startsWith(QLatin1String("lists: ")))
                arrival = line;
        }
        const QString expected =
            QStringLiteral("lists: %1 saves, %2 backups").arg(m_setup.saves).arg(m_setup.backups);
        if (!arrival || arrival->text != expected)
            return std::nullopt;
        return arrival;
    }

    // The control the launcher last reported the keyboard's focus on.
    static QString focus()
    {
        QString last;
        for (const LogLine &line : readLauncherLog()) {
            if (line.text.startsWith(QLatin1String("focus: ")))
                last = line.text.mid(7);
        }
        return last;
    }

    // Gives the window the keyboard and presses Tab until the focus is on the control.
    bool tabTo(const QString &control, int most, QString *error)
    {
        const QString pid = QString::number(m_launcher.processId());
        QString window;
        waitFor(
            [&] {
                window = TestSupport::xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                               QStringLiteral("--pid"), pid});
                return !window.isEmpty();
            },
            kStepTimeoutMs);
        if (window.isEmpty() ||
            !TestSupport::runXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}))
            return fail(error, QStringLiteral("the window did not take the keyboard"));
        for (int i = 0; i < most && focus() != control; ++i) {
            const qsizetype reported = logText().count(QLatin1String("focus: "));
            if (!TestSupport::runXdotool({QStringLiteral("key"), QStringLiteral("Tab")}))
                return fail(error, QStringLiteral("xdotool could not press Tab"));
            // Each Tab moves the focus somewhere, which the launcher reports.
            if (!waitFor([&] { return logText().count(QLatin1String("focus: ")) > reported; },
                         kStepTimeoutMs))
                return fail(error, QStringLiteral("a Tab moved the focus nowhere"));
        }
        return focus() == control || fail(error, QStringLiteral("Tab never reached ") + control);
    }

    QString m_program;
    QString m_root;
    Setup m_setup;
    TestSupport::ScopedLocalAppData m_localAppData;
    QProcess m_launcher;
};

// ---- The saves' first showing, in a fresh process ----

// From the choice of the game to its saves, and to its backups, as at the launcher's start (the
// look for a repair comes first); prints the two in milliseconds, "saves backups", and ends.
int showSavesOnce(const QString &userData, int saves, int backups)
{
    Launcher::GameProfile profile;
    profile.titleIds = {titleId};
    Launcher::SaveManager manager;
    QElapsedTimer timer;
    double savesShownMs = -1;
    const auto end = [](const QString &text, int code) {
        std::printf("%s\n", qPrintable(text));
        std::fflush(stdout);
        _exit(code);
    };
    QObject::connect(&manager, &Launcher::SaveManager::changed, &manager, [&] {
        const qsizetype shown = manager.saves().size();
        if (shown == 0)
            return;
        if (shown != saves)
            end(QStringLiteral("showed %1 saves instead of %2").arg(shown).arg(saves), 1);
        if (savesShownMs < 0)
            savesShownMs = double(timer.nsecsElapsed()) / 1e6;
        if (manager.backupsLoading())
            return;
        const qsizetype listed = manager.backups().size();
        if (listed != backups)
            end(QStringLiteral("listed %1 backups instead of %2").arg(listed).arg(backups), 1);
        end(QStringLiteral("%1 %2").arg(savesShownMs, 0, 'f', 3).arg(double(timer.nsecsElapsed()) / 1e6, 0, 'f', 3),
            0);
    });
    QTimer::singleShot(kStartTimeoutMs, [&] { end(QStringLiteral("the saves or backups never showed"), 1); });
    timer.start();
    manager.setGame(&profile, userData);
    manager.refresh();
    return QCoreApplication::exec();
}

struct ColdShowing
{
    double savesMs = 0;
    double backupsMs = 0;
};

// The saves' and backups' first showing in a fresh process of this program; nothing (and the
// error) when it did not show them.
std::optional<ColdShowing> shownInFreshProcess(const Setup &setup, const QString &userData, QString *error)
{
    QProcess child;
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--saves-shown"), userData, QString::number(setup.saves),
                 QString::number(setup.backups)});
    const bool finished = child.waitForFinished(kStartTimeoutMs * 2);
    if (!finished)
        TestSupport::stopProgram(child);
    const QString output = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    const QStringList figures = output.split(QLatin1Char(' '));
    bool savesOk = false;
    bool backupsOk = false;
    const ColdShowing shown{figures.value(0).toDouble(&savesOk), figures.value(1).toDouble(&backupsOk)};
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || figures.size() != 2 ||
        !savesOk || !backupsOk) {
        *error = QStringLiteral("the first showing: ") + output;
        return std::nullopt;
    }
    return shown;
}

// ---- The report ----

struct Results
{
    std::vector<PageFigures> runs;
    std::vector<double> savesShownMs;
    std::vector<double> backupsShownMs;
    // The listing that met the backups first, before the runs: in memory, then on disk.
    double firstMetMs = -1;
    double firstMetOnDiskMs = -1;

    double medianOf(double PageFigures::*member) const
    {
        std::vector<double> values;
        for (const PageFigures &figures : runs)
            values.push_back(figures.*member);
        return median(values);
    }
    double medianOf(double Stretch::*member) const
    {
        std::vector<double> values;
        for (const PageFigures &figures : runs)
            values.push_back(figures.busiest.*member);
        return median(values);
    }
};

double loadAverage()
{
    QFile loadavg(QStringLiteral("/proc/loadavg"));
    return loadavg.open(QIODevice::ReadOnly) ? loadavg.readAll().split(' ').first().toDouble() : -1;
}

void printComparison(int saves, const Results &one, const Results &many)
{
    const double pssOne = one.medianOf(&PageFigures::pssMb);
    const double pssMany = many.medianOf(&PageFigures::pssMb);
    const double workOne = one.medianOf(&Stretch::cpuMs);
    const double workMany = many.medianOf(&Stretch::cpuMs);
    const double cardOne = one.medianOf(&PageFigures::cardCores);
    const double cardMany = many.medianOf(&PageFigures::cardCores);
    const double shownOne = median(one.savesShownMs);
    const double shownMany = median(many.savesShownMs);
    const double arrivedOne = one.medianOf(&PageFigures::arrivedMs);
    const double arrivedMany = many.medianOf(&PageFigures::arrivedMs);
    const double backupsOne = median(one.backupsShownMs);
    const double backupsMany = median(many.backupsShownMs);
    const auto quiet = [](const Results &results) {
        const double ms = results.medianOf(&PageFigures::quietMs);
        return ms < 0 ? QStringLiteral("over 30") : QString::number(ms / 1000, 'f', 1);
    };

    std::printf("\n%-40s %10s %14s %10s  %s\n", qPrintable(QStringLiteral("%1 saves").arg(saves)), "1 backup",
                "2,000 backups", "2,000 : 1", "aim");
    std::printf("%-40s %10.0f %14.0f\n", "backups first met, each walked (ms)", one.firstMetMs,
                many.firstMetMs);
    std::printf("%-40s %10.0f %14.0f\n", "  on disk, for the cold start (ms)", one.firstMetOnDiskMs,
                many.firstMetOnDiskMs);
    std::printf("%-40s %10.0f %14.0f %9.2fx  %s\n", "lists arrived after the start (ms)", arrivedOne,
                arrivedMany, arrivedMany / arrivedOne,
                qPrintable(Aim::within(1.5, 300, "ms").judged(arrivedOne, arrivedMany)));
    std::printf("%-40s %10s %14s\n", "window thread quiet after them (s)", qPrintable(quiet(one)),
                qPrintable(quiet(many)));
    std::printf("%-40s %10.1f %14.1f %9.2fx  %s\n", "PSS, lists shown (MB)", pssOne, pssMany,
                pssMany / pssOne, qPrintable(Aim::within(1.15).judged(pssOne, pssMany)));
    std::printf("%-40s %10.1f %14.1f %10s  %s\n", "longest busy stretch after them (ms)", workOne, workMany,
                "", qPrintable(Aim::noneOver(50, "ms").judged(workOne, workMany)));
    std::printf("%-40s %10.1f %14.1f\n", "  awake, with its waits for a processor",
                one.medianOf(&Stretch::ms), many.medianOf(&Stretch::ms));
    std::printf("%-40s %10.3f %14.3f %+10.3f  %s\n", "window thread while a card shows (core)", cardOne,
                cardMany, cardMany - cardOne,
                qPrintable(Aim::sameUnder(0.1, "core").judged(cardOne, cardMany)));
    std::printf("%-40s %10.1f %14.1f %9.2fx  %s\n", "saves shown, cold (ms)", shownOne, shownMany,
                shownMany / shownOne, qPrintable(Aim::within(1.5, 10, "ms").judged(shownOne, shownMany)));
    std::printf("%-40s %10.1f %14.1f %9.2fx  %s\n", "backups shown, cold (ms)", backupsOne, backupsMany,
                backupsMany / backupsOne,
                qPrintable(Aim::within(1.5, 300, "ms").judged(backupsOne, backupsMany)));
    // The backups show no earlier than the saves: how long after them, never a negative time.
    std::printf("%-40s %10.1f %14.1f %10s  %s\n", "  after the saves (ms)", backupsOne - shownOne,
                backupsMany - shownMany, "",
                qPrintable(Aim::noneUnder(0, "ms").judged(backupsOne - shownOne, backupsMany - shownMany)));
}

const std::vector<Setup> &setups()
{
    static const std::vector<Setup> all{{40, 1}, {40, kBackupsMany}, {400, 1}, {400, kBackupsMany}};
    return all;
}

// Lists each setup's backups once before its runs, as the first listing beside them after an
// update does: the one that walks every backup, and keeps their figures for the listings after
// it. Its time goes to the setup's figure; false after a failure, which it prints.
bool meetTheBackups(Fixture &fixture, std::map<QString, Results> *results, double Results::*figure)
{
    for (const Setup &setup : setups()) {
        QString error;
        if (!fixture.enter(setup)) {
            std::printf("FAIL: %s could not be put in place\n", qPrintable(setup.name()));
            return false;
        }
        // The setups with 2,000 backups share them: each is timed as the first to meet them.
        QFile::remove(Launcher::backupFiguresPath(fixture.userData()));
        QElapsedTimer timer;
        timer.start();
        const qsizetype listed = Launcher::listBackups(fixture.userData(), {titleId}).size();
        (*results)[setup.name()].*figure = double(timer.nsecsElapsed()) / 1e6;
        if (listed != setup.backups) {
            std::printf("FAIL: %s: %lld backups listed\n", qPrintable(setup.name()), static_cast<long long>(listed));
            return false;
        }
        if (!fixture.leave(&error)) {
            std::printf("FAIL: %s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

// The window's figures of each setup, the setups taking turns in each round; false after a
// failure, which it prints.
bool measureTheWindow(const QString &launcher, int rounds, std::map<QString, Results> *results)
{
    // Tens of thousands of folders: a disk mounted with online discard takes minutes to remove
    // them, memory a second. The window reads none of them; the listing that does runs beforehand.
    const bool inMemory =
        QFileInfo(QStringLiteral("/dev/shm")).isDir() && QFileInfo(QStringLiteral("/dev/shm")).isWritable();
    QElapsedTimer clock;
    clock.start();
    Fixture fixture(inMemory ? QStringLiteral("/dev/shm") : QString());
    QString error;
    if (!fixture.build(BackupContent::TheSaves, &error)) {
        std::printf("FAIL: the fixture could not be built: %s\n", qPrintable(error));
        return false;
    }
    std::printf("window fixture built %s in %.0f s: 40 and 400 saves; 1 backup of them, or %d backups of 40 "
                "saves\n",
                inMemory ? "in memory (/dev/shm)" : "on disk", double(clock.elapsed()) / 1000, kBackupsMany);
    std::fflush(stdout);
    if (!meetTheBackups(fixture, results, &Results::firstMetMs))
        return false;
    for (int round = 0; round < rounds; ++round) {
        for (const Setup &setup : setups()) {
            if (!fixture.enter(setup)) {
                std::printf("FAIL: %s could not be put in place\n", qPrintable(setup.name()));
                return false;
            }
            PageFigures figures;
            bool measured = false;
            {
                PageRun run(launcher, fixture.root(), setup);
                measured = run.measure(&figures, &error);
            }
            if (!measured || !fixture.leave(&error)) {
                std::printf("FAIL: %s\n", qPrintable(error));
                return false;
            }
            (*results)[setup.name()].runs.push_back(figures);
            const QString quiet = figures.quietMs < 0
                                      ? QStringLiteral("not within 30 s")
                                      : QStringLiteral("after %1 ms").arg(figures.quietMs, 0, 'f', 0);
            std::printf("round %d, %-20s lists after %6.0f ms, quiet %s, PSS %6.1f MB, longest busy stretch "
                        "%6.1f ms (%.1f ms awake), card after %5.0f ms, thread %.3f core while it shows%s\n",
                        round + 1, qPrintable(setup.name()), figures.arrivedMs, qPrintable(quiet),
                        figures.pssMb, figures.busiest.cpuMs, figures.busiest.ms, figures.cardShownMs,
                        figures.cardCores,
                        figures.cardShownMs > double(kCardFromNs) / 1e6 ? " (from before it showed)" : "");
            std::fflush(stdout);
        }
    }
    return true;
}

// The saves' cold showing of each setup, on disk; false after a failure, which it prints.
bool measureTheColdShowing(std::map<QString, Results> *results, bool *cold)
{
    Fixture fixture({});
    QString error;
    if (!fixture.build(BackupContent::OneSave, &error)) {
        std::printf("FAIL: the fixture could not be built: %s\n", qPrintable(error));
        return false;
    }
    if (!meetTheBackups(fixture, results, &Results::firstMetOnDiskMs))
        return false;
    // The setups take turns, so that the load of the machine meets each alike.
    *cold = true;
    for (int round = 0; round < kColdRounds; ++round) {
        for (const Setup &setup : setups()) {
            if (!fixture.enter(setup)) {
                std::printf("FAIL: %s could not be put in place\n", qPrintable(setup.name()));
                return false;
            }
            *cold = TestSupport::dropPageCache() && *cold;
            const std::optional<ColdShowing> shown = shownInFreshProcess(setup, fixture.userData(), &error);
            if (!shown || !fixture.leave(&error)) {
                std::printf("FAIL: %s: %s\n", qPrintable(setup.name()), qPrintable(error));
                return false;
            }
            (*results)[setup.name()].savesShownMs.push_back(shown->savesMs);
            (*results)[setup.name()].backupsShownMs.push_back(shown->backupsMs);
        }
    }
    return true;
}

int runBenchmark(const QString &launcher, int rounds)
{
    for (const char *tool : {"xvfb-run", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIP: %s is not installed\n", tool);
            return 0;
        }
    }
    QElapsedTimer clock;
    clock.start();
    const double loadBefore = loadAverage();
    std::map<QString, Results> results;
    bool cold = false;
    if (!measureTheWindow(launcher, rounds, &results) || !measureTheColdShowing(&results, &cold))
        return 1;

    std::printf(
        "\nThe saves page (desktop concept, reduced effects, 1280x760) beside 1 and %d backups: medians of "
        "%d "
        "run(s), load average %.1f before and %.1f after.\n"
        "Longest busy stretch: the most the window's thread worked (on a processor) without once going to "
        "sleep,\nfrom the lists' arrival until it used under %.0f%% of a core for a second (at most 30 s).\n"
        "A card: that thread's share of a core from 1.5 s to 4 s after \"Back up now\" is pressed.\n"
        "Saves and backups shown: from the choice of the game to its saves, and to its backups, in a fresh "
        "process,\non disk, %s (median of %d); there the 2,000 backups hold one save each.\n"
        "Backups first met: the one listing before the runs that walks every backup and keeps its figures;\n"
        "every listing after it, the runs' own, takes them from there.\n"
        "At 400 saves the 2,000 backups hold 40 of them each (2,000 of 400 would be 800,000 folders); the "
        "one "
        "backup holds all 400.\n",
        kBackupsMany, rounds, loadBefore, loadAverage(), kQuietCores * 100,
        cold ? "cold: the page cache dropped before each" : "warm: the page cache could not be dropped here",
        kColdRounds);
    for (int saves : {40, 400})
        printComparison(saves, results[Setup{saves, 1}.name()], results[Setup{saves, kBackupsMany}.name()]);
    std::printf("\nall done in %.0f s\n", double(clock.elapsed()) / 1000);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const bool savesShown = argc == 5 && qstrcmp(argv[1], "--saves-shown") == 0;
    // A display of its own: the keys it types must reach no other program's window.
    if (!savesShown && !TestSupport::onOwnDisplay(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (savesShown)
        return showSavesOnce(arguments.at(2), arguments.at(3).toInt(), arguments.at(4).toInt());
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_savespage <launcher> [--rounds N]\n");
        return 2;
    }
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds =
        roundsAt > 0 && roundsAt + 1 < arguments.size() ? std::max(1, arguments.at(roundsAt + 1).toInt()) : 1;
    return runBenchmark(arguments.at(1), rounds);
}
