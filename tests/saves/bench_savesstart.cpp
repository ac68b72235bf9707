// The launcher's start on its saves page beside a long history: the real program, desktop concept
// with reduced effects, beside 1 and 5,000 backups, on a display of its own. For each it prints
// - when the backups' rows are on the screen after the start (the first frame swapped with them),
//   and when every one is, with its figures:
//   at a first start with no figures kept (each backup then walked), and with the figures kept,
//   cold (the page cache dropped where allowed) and warm;
// - how many listings the start ran: one, or the result is wrong;
// then the rows' times beside 5,000 backups against those beside 1, with the aim of 1.2x; and
// beside 5,000 backups the launcher's PSS after each of ten Refreshes in a row, against the first.
//
// Usage: bench_savesstart <launcher> [--rounds N]
// Prints figures only: it fails when it cannot measure or a result is wrong, never on a figure.

#include "benchfigures.h"
#include "editionbuilder.h"
#include "launcherlogreader.h"
#include "launcherwindow.h"
#include "pagecache.h"
#include "processmemory.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"
#include "xdisplay.h"

#include "saves/savelayout.h"
#include "saves/savelisting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;
using TestSupport::LogLine;

namespace {

const QString titleId = QStringLiteral("ZKVA40021");
constexpr int kSaves = 10;
constexpr int kBackupsMany = 5000;
constexpr int kRefreshes = 10;
// Generous: a first walk of 5,000 backups on a busy machine's disk takes minutes.
constexpr int kListedTimeoutMs = 15 * 60 * 1000;
constexpr int kStepTimeoutMs = 60000;

using TestSupport::Aim;
using TestSupport::median;
using TestSupport::realtimeNs;

// ---- The fixture: one edition whose backups folder is swapped in by renaming ----

class Fixture
{
public:
    bool build(QString *error)
    {
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));
        if (!TestSupport::buildEdition(root(), {}, error))
            return false;
        const QString home = userData() + QStringLiteral("/home");
        for (int slot = 0; slot < kSaves; ++slot) {
            const QString folder =
                QStringLiteral("%1/1000/savedata/%2/SAVE%3").arg(home, titleId).arg(slot, 4, 10, QLatin1Char('0'));
            const QByteArray sfo = TestSupport::buildParamSfo(
                {{QStringLiteral("MAINTITLE"), QStringLiteral("The Ashen Road")},
                 {QStringLiteral("SUBTITLE"), QStringLiteral("Chapter %1").arg(slot + 1)}});
            if (!TestSupport::writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), sfo, error) ||
                !TestSupport::writeFile(folder + QStringLiteral("/data.bin"), QByteArray(16 * 1024, char(slot)),
                                        error))
                return false;
        }
        // Every Play adds a backup and none is deleted: four a day, for about three and a half
        // years. Each holds one save, its files linked to the live one's: walked and measured as
        // a copy, while 5,000 of them cost only their folders.
        const fs::path save = (home + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/SAVE0000"))
                                  .toStdString();
        const QDateTime first(QDate(2023, 1, 2), QTime(8, 0));
        for (int i = 0; i < kBackupsMany; ++i) {
            const QString name = first.addSecs(qint64(i) * 6 * 3600).toString(QStringLiteral("yyyyMMdd_HHmmss"));
            const QString store = storeOf(kBackupsMany);
            if ((i == 0 && !linkSave(save, storeOf(1) + u'/' + name, error)) ||
                !linkSave(save, store + u'/' + name, error))
                return false;
        }
        return true;
    }

    QString root() const { return m_dir.filePath(QStringLiteral("Cindral")); }
    QString userData() const { return root() + QStringLiteral("/userdata"); }
    QString backupsFolder() const { return userData() + QStringLiteral("/savedata_backups"); }

    bool enter(int backups) { return QDir().rename(storeOf(backups), backupsFolder()); }
    // Puts the backups back, without the figures kept beside them.
    bool leave(int backups)
    {
        QFile::remove(Launcher::backupFiguresPath(userData()));
        return QDir().rename(backupsFolder(), storeOf(backups));
    }

private:
    static bool fail(QString *error, const QString &text)
    {
        *error = text;
        return false;
    }

    QString storeOf(int backups) const { return m_dir.filePath(QStringLiteral("store_%1").arg(backups)); }

    static bool linkSave(const fs::path &save, const QString &backup, QString *error)
    {
        const fs::path slot = fs::path(backup.toStdString()) / "1000" / "savedata" / titleId.toStdString() / "SAVE0000";
        std::error_code failure;
        fs::create_directories(slot / "sce_sys", failure);
        if (!failure)
            fs::create_hard_link(save / "sce_sys" / "param.sfo", slot / "sce_sys" / "param.sfo", failure);
        if (!failure)
            fs::create_hard_link(save / "data.bin", slot / "data.bin", failure);
        return !failure || fail(error, backup + QStringLiteral(": ") + QString::fromStdString(failure.message()));
    }

    QTemporaryDir m_dir;
};

// ---- One start of the launcher on the saves page ----

struct StartFigures
{
    double rowsShownMs = 0; // after the start: the backups' rows on the screen, measured or not
    double listedMs = 0;    // after the start: every backup on the screen with its figures
    int listings = 0;       // the listings the start ran
};

// The first line that tells the lists with `backups` backups on the screen, and with `measuring`
// also one that tells their rows on the screen while they are measured.
std::optional<LogLine> listsOnScreen(const QList<LogLine> &lines, int backups, bool measuring)
{
    const QString listed = QStringLiteral("lists on screen: %1 saves, %2 backups").arg(kSaves).arg(backups);
    for (const LogLine &line : lines) {
        if (line.text == listed || (measuring && line.text == listed + QStringLiteral(" being measured")))
            return line;
    }
    return std::nullopt;
}

qsizetype countLines(const QList<LogLine> &lines, const QString &text, bool whole)
{
    return std::count_if(lines.cbegin(), lines.cend(),
                         [&](const LogLine &line) { return whole ? line.text == text : line.text.startsWith(text); });
}

// The process's time on a processor so far, in clock ticks; -1 when it has ended.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // utime and stime, the 14th and 15th fields, come after the command name's closing bracket.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

class StartRun
{
public:
    StartRun(const QString &program, const QString &root, int backups)
        : m_window(program)
        , m_root(root)
        , m_backups(backups)
    {
    }

    // Starts the launcher on the saves page and waits until every backup is listed.
    bool measure(StartFigures *figures, QString *error)
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                           QStringLiteral("launcher.lists.info=true;launcher.focus.info=true"));
        const qint64 startNs = realtimeNs();
        if (!m_window.start({QStringLiteral("--game-root"), m_root, QStringLiteral("--page"), QStringLiteral("saves"),
                             QStringLiteral("--concept"), QStringLiteral("desktop"), QStringLiteral("--reduced"),
                             QStringLiteral("--lang"), QStringLiteral("en")},
                            environment))
            return fail(error, m_window.errorString());
        std::optional<LogLine> listed;
        const bool ended = QTest::qWaitFor(
            [&] {
                listed = listsOnScreen(TestSupport::readLauncherLog(), m_backups, false);
                return listed || !m_window.isRunning();
            },
            kListedTimeoutMs);
        if (!ended || !listed)
            return fail(error, QStringLiteral("the page did not list %1 backups\n").arg(m_backups) + m_window.log());
        const QList<LogLine> lines = TestSupport::readLauncherLog();
        const std::optional<LogLine> rowsShown = listsOnScreen(lines, m_backups, true);
        // No row is on the screen before the shell that holds the page is.
        const auto ready = std::find_if(lines.cbegin(), lines.cend(), [](const LogLine &line) {
            return line.text == QLatin1String("interface: ready");
        });
        const auto shown = std::find_if(lines.cbegin(), lines.cend(), [&rowsShown](const LogLine &line) {
            return line.text == rowsShown->text;
        });
        if (ready > shown)
            return fail(error, QStringLiteral("the lists were told on the screen before the shell was\n") +
                                   m_window.log());
        figures->rowsShownMs = double(rowsShown->atNs - startNs) / 1e6;
        figures->listedMs = double(listed->atNs - startNs) / 1e6;
        figures->listings = int(countLines(lines, QStringLiteral("listing: "), false));
        return true;
    }

    // Presses Refresh ten times, each once the lists of the one before have come and the launcher
    // has gone quiet, and reads its PSS then.
    bool refreshAgainAndAgain(std::vector<double> *pssMb, QString *error)
    {
        const QString listed = QStringLiteral("lists: %1 saves, %2 backups").arg(kSaves).arg(m_backups);
        for (int i = 0; i < kRefreshes; ++i) {
            if (!tabTo(QStringLiteral("refreshButton"), error))
                return false;
            const qsizetype before = countLines(TestSupport::readLauncherLog(), listed, true);
            if (!m_window.type({QStringLiteral("space")}))
                return fail(error, m_window.errorString());
            if (!QTest::qWaitFor(
                    [&] { return countLines(TestSupport::readLauncherLog(), listed, true) > before || !m_window.isRunning(); },
                    kListedTimeoutMs) ||
                !m_window.isRunning())
                return fail(error, QStringLiteral("Refresh %1 listed nothing\n").arg(i + 1) + m_window.log());
            if (!waitUntilQuiet())
                return fail(error, QStringLiteral("the launcher did not go quiet after Refresh %1").arg(i + 1));
            pssMb->push_back(TestSupport::smapsRollupKb(QString::number(m_window.process().processId()), "Pss") / 1024);
        }
        return true;
    }

private:
    static bool fail(QString *error, const QString &text)
    {
        *error = text;
        return false;
    }

    // Once the launcher used under 5% of a processor over a second: its JavaScript's garbage
    // collected, its rows built. False when it is still busy after a minute.
    bool waitUntilQuiet()
    {
        const qint64 pid = m_window.process().processId();
        const long ticksPerSecond = sysconf(_SC_CLK_TCK);
        QElapsedTimer waited;
        waited.start();
        qint64 ticks = cpuTicks(pid);
        while (waited.elapsed() < kStepTimeoutMs && ticks >= 0) {
            QTest::qWait(1000);
            const qint64 now = cpuTicks(pid);
            if (now >= 0 && double(now - ticks) < 0.05 * double(ticksPerSecond))
                return true;
            ticks = now;
        }
        return false;
    }

    static QString focus()
    {
        QString last;
        for (const LogLine &line : TestSupport::readLauncherLog()) {
            if (line.text.startsWith(QLatin1String("focus: ")))
                last = line.text.mid(7);
        }
        return last;
    }

    bool tabTo(const QString &control, QString *error)
    {
        for (int i = 0; i < 20 && focus() != control; ++i) {
            const qsizetype reported = countLines(TestSupport::readLauncherLog(), QStringLiteral("focus: "), false);
            if (!m_window.type({QStringLiteral("Tab")}))
                return fail(error, m_window.errorString());
            // Each Tab moves the focus somewhere, which the launcher reports.
            if (!QTest::qWaitFor(
                    [&] {
                        return countLines(TestSupport::readLauncherLog(), QStringLiteral("focus: "), false) > reported;
                    },
                    kStepTimeoutMs))
                return fail(error, QStringLiteral("a Tab moved the focus nowhere"));
        }
        return focus() == control || fail(error, QStringLiteral("Tab never reached ") + control);
    }

    TestSupport::LauncherWindow m_window;
    QString m_root;
    int m_backups = 0;
};

// ---- The report ----

enum class Start { First, Cold, Warm };

struct Results
{
    std::map<Start, std::vector<StartFigures>> starts;
    std::vector<double> refreshPssMb;

    double medianOf(Start start, double StartFigures::*member) const
    {
        std::vector<double> values;
        if (const auto found = starts.find(start); found != starts.end()) {
            for (const StartFigures &figures : found->second)
                values.push_back(figures.*member);
        }
        return median(values);
    }
};

// One start in a fresh LOCALAPPDATA; false after a failure, which it prints.
bool startOnce(const QString &launcher, const Fixture &fixture, int backups, Start start, Results *results)
{
    const TestSupport::ScopedLocalAppData localAppData;
    StartRun run(launcher, fixture.root(), backups);
    StartFigures figures;
    QString error;
    if (!run.measure(&figures, &error)) {
        std::printf("FAIL: beside %d backups: %s\n", backups, qPrintable(error));
        return false;
    }
    if (figures.listings != 1) {
        std::printf("FAIL: beside %d backups the start listed them %d times:\n", backups, figures.listings);
        for (const LogLine &line : TestSupport::readLauncherLog()) {
            if (!line.text.startsWith(QLatin1String("focus: ")))
                std::printf("  %s\n", qPrintable(line.text));
        }
        return false;
    }
    std::printf("beside %5d backups, %-22s rows after %7.0f ms, all listed after %8.0f ms\n", backups,
                start == Start::First  ? "first start, no figures"
                : start == Start::Cold ? "cold"
                                       : "warm",
                figures.rowsShownMs, figures.listedMs);
    std::fflush(stdout);
    results->starts[start].push_back(figures);
    if (start == Start::Warm && backups == kBackupsMany && results->refreshPssMb.empty() &&
        !run.refreshAgainAndAgain(&results->refreshPssMb, &error)) {
        std::printf("FAIL: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

bool measureStarts(const QString &launcher, int rounds, std::map<int, Results> *results, bool *cold)
{
    Fixture fixture;
    QString error;
    QElapsedTimer clock;
    clock.start();
    if (!fixture.build(&error)) {
        std::printf("FAIL: the fixture could not be built: %s\n", qPrintable(error));
        return false;
    }
    std::printf("fixture built on disk in %.0f s: %d saves; 1 or %d backups of one save\n",
                double(clock.elapsed()) / 1000, kSaves, kBackupsMany);
    std::fflush(stdout);
    *cold = true;
    for (int backups : {1, kBackupsMany}) {
        if (!fixture.enter(backups)) {
            std::printf("FAIL: %d backups could not be put in place\n", backups);
            return false;
        }
        // The first start walks every backup and keeps their figures for the starts after it.
        bool measured = startOnce(launcher, fixture, backups, Start::First, &(*results)[backups]);
        for (int round = 0; measured && round < rounds; ++round) {
            *cold = TestSupport::dropPageCache() && *cold;
            measured = startOnce(launcher, fixture, backups, Start::Cold, &(*results)[backups]) &&
                       startOnce(launcher, fixture, backups, Start::Warm, &(*results)[backups]);
        }
        if (!fixture.leave(backups) || !measured) {
            if (measured)
                std::printf("FAIL: %d backups could not be put back\n", backups);
            return false;
        }
    }
    return true;
}

void printReport(const Results &one, const Results &many, bool cold, int rounds)
{
    std::printf("\nThe start on the saves page (desktop concept, reduced effects) beside 1 and %d backups, "
                "%d saves: medians of %d start(s) each;\ncold: the page cache %s before each.\n",
                kBackupsMany, kSaves, rounds, cold ? "dropped" : "could NOT be dropped (these are warm too)");
    std::printf("\n%-44s %10s %14s %10s  %s\n", "", "1 backup", "5,000 backups", "5,000 : 1", "aim");
    for (const auto &[start, name] : {std::pair{Start::First, "first start, no figures kept"},
                                      std::pair{Start::Cold, "cold, figures kept"},
                                      std::pair{Start::Warm, "warm, figures kept"}}) {
        const double rowsOne = one.medianOf(start, &StartFigures::rowsShownMs);
        const double rowsMany = many.medianOf(start, &StartFigures::rowsShownMs);
        std::printf("%-44s %10.0f %14.0f %9.2fx  %s\n",
                    qPrintable(QStringLiteral("%1: rows shown (ms)").arg(QLatin1String(name))), rowsOne, rowsMany,
                    rowsMany / rowsOne, qPrintable(Aim::within(1.2).judged(rowsOne, rowsMany)));
        std::printf("%-44s %10.0f %14.0f %9.2fx\n", "  every backup listed with its figures (ms)",
                    one.medianOf(start, &StartFigures::listedMs), many.medianOf(start, &StartFigures::listedMs),
                    many.medianOf(start, &StartFigures::listedMs) / one.medianOf(start, &StartFigures::listedMs));
    }
    std::printf("\nPSS after each of %d Refreshes in a row beside %d backups (MB):", kRefreshes, kBackupsMany);
    for (double pss : many.refreshPssMb)
        std::printf(" %.1f", pss);
    if (!many.refreshPssMb.empty()) {
        const double first = many.refreshPssMb.front();
        const double most = *std::max_element(many.refreshPssMb.begin(), many.refreshPssMb.end());
        const Aim pssAim = Aim::withinPercent(5);
        std::printf("\n%-44s %+9.1f%%  %s\n", "  the last against the first",
                    (many.refreshPssMb.back() / first - 1) * 100,
                    qPrintable(pssAim.judged(first, many.refreshPssMb.back())));
        std::printf("%-44s %+9.1f%%  %s\n", "  the most against the first", (most / first - 1) * 100,
                    qPrintable(pssAim.judged(first, most)));
    }
    std::fflush(stdout);
}

int runBenchmark(const QString &launcher, int rounds)
{
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::printf("SKIP: xdotool is not installed\n");
        return 0;
    }
    QElapsedTimer clock;
    clock.start();
    std::map<int, Results> results;
    bool cold = false;
    if (!measureStarts(launcher, rounds, &results, &cold))
        return 1;
    printReport(results[1], results[kBackupsMany], cold, rounds);
    std::printf("\nall done in %.0f s\n", double(clock.elapsed()) / 1000);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // A display of its own: the keys it types must reach no other program's window.
    if (!TestSupport::onOwnDisplay(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_savesstart <launcher> [--rounds N]\n");
        return 2;
    }
    const qsizetype roundsAt = arguments.indexOf(QStringLiteral("--rounds"));
    const int rounds =
        roundsAt > 0 && roundsAt + 1 < arguments.size() ? std::max(1, arguments.at(roundsAt + 1).toInt()) : 1;
    return runBenchmark(arguments.at(1), rounds);
}
