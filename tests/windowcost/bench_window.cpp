// What the launcher's window costs beside a bare Qt Quick window that shows the same art and
// four texts, on a virtual display of its own with a window manager, so that the window can
// take the focus. Figures per concept: the first painted frame (the median of three starts,
// taken in turns with the other programs before the round's other figures), PSS 5 s after the
// window shows, CPU over a focused idle on the home page, the first and a later showing of the
// settings page, the GUI thread's busiest 16 ms after one value changes there, and PSS after
// visiting all four pages. The bare window and the concepts take turns in every round, so a
// machine that is busy with other work loads them alike; medians are printed.
//
// Usage: bench_window <launcher> <bare window> <makedemo> <fakegame> [--rounds N] [--idle seconds]
//        [--only concept,...] [--baseline <an earlier launcher, measured in the same rounds>]
// The demo edition is built afresh in a temporary folder.
// Prints figures only: it fails when a window never shows, never on a figure.

#include "processmemory.h"
#include "xdisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr int kWindowTimeoutMs = 60000;
constexpr int kFirstFrameStarts = 3;
constexpr int kPssDelayMs = 5000;
constexpr int kPageSettleMs = 1500;
// How long a page change is watched: the fade, and what the page builds after its first frame.
constexpr int kPageWatchMs = 1500;
// How long the GUI thread is watched after a value changes, and the frame it must fit in.
constexpr int kValueWatchMs = 800;
constexpr qint64 kFrameNs = 16'000'000;

bool xErrorSeen = false;

int ignoreXError(Display *, XErrorEvent *)
{
    // A window may vanish or be unmapped between two requests; the poll simply tries again.
    xErrorSeen = true;
    return 0;
}

void sleepMs(int ms)
{
    QThread::msleep(ulong(ms));
}

// How many of two samplings' pixels differ by far in some channel; none when they cannot be
// compared.
size_t changedPixels(const std::vector<quint32> &before, const std::vector<quint32> &now)
{
    if (now.empty() || now.size() != before.size())
        return 0;
    size_t changed = 0;
    for (size_t i = 0; i < now.size(); ++i) {
        const int red = qAbs(int(now[i] >> 16 & 0xff) - int(before[i] >> 16 & 0xff));
        const int green = qAbs(int(now[i] >> 8 & 0xff) - int(before[i] >> 8 & 0xff));
        const int blue = qAbs(int(now[i] & 0xff) - int(before[i] & 0xff));
        if (std::max({red, green, blue}) > 32)
            ++changed;
    }
    return changed;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// CPU seconds (user and system, all threads) the process has used so far.
double cpuSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The command name may hold blanks; fields count from the ')' that ends it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return 0;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

// Nanoseconds the thread has run on a CPU, -1 where the system does not tell.
qint64 threadCpuNs(qint64 pid, qint64 tid)
{
    QFile schedstat(QStringLiteral("/proc/%1/task/%2/schedstat").arg(pid).arg(tid));
    if (!schedstat.open(QIODevice::ReadOnly))
        return -1;
    bool ok = false;
    const qint64 ns = schedstat.readAll().split(' ').first().toLongLong(&ok);
    return ok ? ns : -1;
}

// A field of smaps_rollup in MB (see smapsRollupKb), 0 where the system does not tell.
double rollupMb(qint64 pid, const QByteArray &field = "Pss")
{
    return std::max(0.0, TestSupport::smapsRollupKb(QString::number(pid), field)) / 1024.0;
}

// A virtual X server with openbox on it, ended with the object.
class VirtualDisplay
{
public:
    ~VirtualDisplay() { stop(); }

    bool start(QString *error)
    {
        for (int number = 80 + int(getpid() % 400), tries = 0; tries < 40; ++number, ++tries) {
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_name = QStringLiteral(":%1").arg(number);
            m_server.start(QStringLiteral("Xvfb"), {m_name, QStringLiteral("-screen"), QStringLiteral("0"),
                                                    QStringLiteral("1920x1080x24"),
                                                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            if (!m_server.waitForStarted(10000)) {
                *error = QStringLiteral("Xvfb: ") + m_server.errorString();
                return false;
            }
            QElapsedTimer waited;
            waited.start();
            while (m_server.state() == QProcess::Running && !m_display && waited.elapsed() < 10000) {
                m_display = XOpenDisplay(m_name.toLatin1().constData());
                if (!m_display)
                    sleepMs(50);
            }
            if (m_display)
                break;
            // Another server took the number first.
            TestSupport::stopProgram(m_server);
        }
        if (!m_display) {
            *error = QStringLiteral("no virtual display could be started");
            return false;
        }
        XSetErrorHandler(ignoreXError);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        m_manager.setProcessEnvironment(environment);
        m_manager.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!m_manager.waitForStarted(10000)) {
            *error = QStringLiteral("openbox: ") + m_manager.errorString();
            return false;
        }
        QElapsedTimer waited;
        waited.start();
        while (!managerRuns()) {
            if (waited.elapsed() > 15000 || m_manager.state() != QProcess::Running) {
                *error = QStringLiteral("openbox did not take the display");
                return false;
            }
            sleepMs(50);
        }
        return true;
    }

    void stop()
    {
        TestSupport::stopProgram(m_manager);
        if (m_display) {
            XCloseDisplay(m_display);
            m_display = nullptr;
        }
        TestSupport::stopProgram(m_server);
    }

    QString name() const { return m_name; }
    Display *display() const { return m_display; }

    // The managed top-level window of the process, 0 while there is none.
    Window windowOf(qint64 pid)
    {
        std::vector<Window> clients = windowList("_NET_CLIENT_LIST");
        for (Window window : clients) {
            const std::vector<long> pids = cardinals(window, "_NET_WM_PID");
            if (!pids.empty() && pids.front() == pid)
                return window;
        }
        return 0;
    }

    bool isActive(Window window)
    {
        const std::vector<Window> active = windowList("_NET_ACTIVE_WINDOW");
        return !active.empty() && active.front() == window;
    }

    // Rows of the window's pixels across its width, at evenly spaced heights; empty while the
    // window cannot be read (not yet mapped, gone).
    std::vector<quint32> sampleRows(Window window, int rows)
    {
        XWindowAttributes attributes;
        xErrorSeen = false;
        if (!XGetWindowAttributes(m_display, window, &attributes) || xErrorSeen ||
            attributes.map_state != IsViewable || attributes.width < 2 || attributes.height < rows + 2)
            return {};
        std::vector<quint32> pixels;
        pixels.reserve(size_t(attributes.width * rows));
        for (int row = 0; row < rows; ++row) {
            const int y = attributes.height * (row + 1) / (rows + 1);
            XImage *image =
                XGetImage(m_display, window, 0, y, unsigned(attributes.width), 1, AllPlanes, ZPixmap);
            XSync(m_display, False);
            if (!image || xErrorSeen) {
                if (image)
                    XDestroyImage(image);
                return {};
            }
            for (int x = 0; x < attributes.width; ++x)
                pixels.push_back(quint32(XGetPixel(image, x, 0)) & 0xffffffu);
            XDestroyImage(image);
        }
        return pixels;
    }

private:
    bool managerRuns() { return !windowList("_NET_SUPPORTING_WM_CHECK").empty(); }

    std::vector<long> property(Window window, const char *name, Atom type)
    {
        const Atom atom = XInternAtom(m_display, name, False);
        Atom actualType = 0;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        xErrorSeen = false;
        std::vector<long> values;
        if (XGetWindowProperty(m_display, window, atom, 0, 4096, False, type, &actualType, &format, &count,
                               &after, &data) == Success &&
            !xErrorSeen && data && format == 32) {
            const long *items = reinterpret_cast<const long *>(data);
            values.assign(items, items + count);
        }
        if (data)
            XFree(data);
        return values;
    }

    std::vector<long> cardinals(Window window, const char *name)
    {
        return property(window, name, XA_CARDINAL);
    }

    std::vector<Window> windowList(const char *name)
    {
        const std::vector<long> values = property(DefaultRootWindow(m_display), name, XA_WINDOW);
        return std::vector<Window>(values.begin(), values.end());
    }

    QString m_name;
    QProcess m_server;
    QProcess m_manager;
    Display *m_display = nullptr;
};

struct Subject
{
    QString name;
    bool launcher = false;
    QString look;
    QString program; // the launcher to run; the bare window's own for the yardstick
};

// From a key to a page's first frames, and to the moment it looks as it does once still; -1 where
// that never came.
struct PageTiming
{
    double answerMs = -1;
    double completeMs = -1;
};

struct Figures
{
    double firstFrameMs = 0;
    double pss5Mb = 0;
    double idleCpu10s = 0;
    PageTiming settingsCold;
    PageTiming settingsWarm;
    double valueChangeMs = -1;
    double pssPagesMb = 0;
    double anon5Mb = 0;
    double anonPagesMb = 0;
    bool focused = false;
};

class Bench
{
public:
    Bench(VirtualDisplay &display, QString bare, QString gameRoot, int idleSeconds)
        : m_display(display)
        , m_bare(std::move(bare))
        , m_gameRoot(std::move(gameRoot))
        , m_idleSeconds(idleSeconds)
    {
    }

    // One start of the subject, timed to its first painted frame and stopped there; nothing (and
    // the error) when no window came.
    std::optional<double> firstFrame(const Subject &subject, QString *error)
    {
        QTemporaryDir localAppData;
        QProcess program;
        double firstFrameMs = 0;
        const Window window = startAndWaitForFirstFrame(subject, localAppData, program, error, &firstFrameMs);
        TestSupport::stopProgram(program);
        if (!window)
            return std::nullopt;
        return firstFrameMs;
    }

    // Every figure but the first frame, from one start that runs through the pages.
    std::optional<Figures> run(const Subject &subject, QString *error)
    {
        QTemporaryDir localAppData;
        QProcess program;
        const Window window = startAndWaitForFirstFrame(subject, localAppData, program, error);
        if (!window) {
            TestSupport::stopProgram(program);
            return std::nullopt;
        }
        const qint64 pid = program.processId();
        Figures figures;

        sleepMs(kPssDelayMs);
        figures.pss5Mb = rollupMb(pid);
        figures.anon5Mb = rollupMb(pid, "Pss_Anon");

        focus(window);
        sleepMs(300);
        figures.focused = m_display.isActive(window);
        const double cpuBefore = cpuSeconds(pid);
        sleepMs(m_idleSeconds * 1000);
        figures.idleCpu10s = (cpuSeconds(pid) - cpuBefore) * 10.0 / m_idleSeconds;

        if (subject.launcher) {
            figures.settingsCold = timePageChange(window, QStringLiteral("ctrl+2"));
            key(QStringLiteral("ctrl+1"));
            // The later showing follows as long a wait as the first: a machine left idle for
            // seconds (the desktop concept draws nothing while idle) answers a key markedly
            // slower here, and that must not count as the page's first building.
            sleepMs(std::max(kPageSettleMs, m_idleSeconds * 1000));
            figures.settingsWarm = timePageChange(window, QStringLiteral("ctrl+2"));
            figures.valueChangeMs = busiestFrameAfterValueChange(window, pid);
            for (const char *page : {"ctrl+3", "ctrl+4", "ctrl+1"}) {
                sleepMs(kPageSettleMs);
                key(QString::fromLatin1(page));
            }
        } else {
            sleepMs(5 * kPageSettleMs);
        }
        sleepMs(kPageSettleMs);
        figures.pssPagesMb = rollupMb(pid);
        figures.anonPagesMb = rollupMb(pid, "Pss_Anon");
        TestSupport::stopProgram(program);
        return figures;
    }

    // Starts the subject with its own LOCALAPPDATA and waits for its window's first painted pixels,
    // whose time from the start it gives when asked. No window (and the error) when none came
    // within a minute.
    Window startAndWaitForFirstFrame(const Subject &subject, const QTemporaryDir &localAppData,
                                     QProcess &program, QString *error, double *firstFrameMs = nullptr)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        environment.insert(QStringLiteral("LOCALAPPDATA"), localAppData.path());
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        program.setProcessEnvironment(environment);
        program.setStandardOutputFile(QProcess::nullDevice());
        program.setStandardErrorFile(QProcess::nullDevice());

        QElapsedTimer clock;
        clock.start();
        if (subject.launcher)
            program.start(subject.program,
                          {QStringLiteral("--game-root"), m_gameRoot, QStringLiteral("--concept"),
                           subject.look, QStringLiteral("--lang"), QStringLiteral("en")});
        else
            program.start(m_bare, {m_gameRoot + QStringLiteral("/sce_sys/pic0.png")});
        if (!program.waitForStarted(10000)) {
            *error = subject.name + QStringLiteral(": ") + program.errorString();
            return 0;
        }
        const qint64 pid = program.processId();
        Window window = 0;
        while (clock.elapsed() < kWindowTimeoutMs && program.state() == QProcess::Running) {
            if (!window)
                window = m_display.windowOf(pid);
            if (window) {
                const std::vector<quint32> pixels = m_display.sampleRows(window, 5);
                if (std::any_of(pixels.begin(), pixels.end(), [](quint32 pixel) { return pixel != 0; })) {
                    if (firstFrameMs)
                        *firstFrameMs = double(clock.elapsed());
                    return window;
                }
            }
            sleepMs(2);
        }
        *error = subject.name + QStringLiteral(": no painted window within a minute");
        return 0;
    }

private:
    void focus(Window window)
    {
        xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(window)});
    }

    void key(const QString &keys) { xdotool({QStringLiteral("key"), keys}); }

    // xdotool on the bench's own display, quietly.
    void xdotool(const QStringList &arguments)
    {
        QProcess xdotool;
        startXdotool(xdotool, arguments);
        xdotool.waitForFinished(10000);
    }

    void startXdotool(QProcess &xdotool, const QStringList &arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_display.name());
        xdotool.setProcessEnvironment(environment);
        xdotool.setStandardOutputFile(QProcess::nullDevice());
        xdotool.setStandardErrorFile(QProcess::nullDevice());
        xdotool.start(QStringLiteral("xdotool"), arguments);
    }

    // The page answers a key once a tenth of the sampled pixels changed by far: its first frames.
    // It is complete from the moment on which all but a hundredth of them stay near where they are
    // at the end of the watch, its fade and its rows done. The ambient layer alone never changes
    // that many at once.
    PageTiming timePageChange(Window window, const QString &keys)
    {
        const std::vector<quint32> before = m_display.sampleRows(window, 8);
        std::vector<std::pair<double, std::vector<quint32>>> samplings;
        QElapsedTimer clock;
        clock.start();
        key(keys);
        while (clock.elapsed() < kPageWatchMs) {
            std::vector<quint32> pixels = m_display.sampleRows(window, 8);
            if (!pixels.empty())
                samplings.emplace_back(double(clock.nsecsElapsed()) / 1e6, std::move(pixels));
            sleepMs(1);
        }
        PageTiming timing;
        if (samplings.empty())
            return timing;
        for (const auto &[ms, pixels] : samplings) {
            if (changedPixels(before, pixels) * 10 > before.size()) {
                timing.answerMs = ms;
                break;
            }
        }
        const std::vector<quint32> &still = samplings.back().second;
        for (auto sampling = samplings.rbegin(); sampling != samplings.rend(); ++sampling) {
            if (changedPixels(still, sampling->second) * 100 > still.size())
                break;
            timing.completeMs = sampling->first;
        }
        return timing;
    }

    // The most GUI-thread CPU in any 16 ms after one value of the settings page changes, in ms;
    // -1 when nothing changed. At the default window size the window-mode list of the opening
    // section stands at the same place in every concept: a click opens it, Down and Return pick
    // the next choice, and the row, the one that depends on it and the save bar answer.
    double busiestFrameAfterValueChange(Window window, qint64 pid)
    {
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window),
                 QStringLiteral("1100"), QStringLiteral("334"), QStringLiteral("click"),
                 QStringLiteral("1")});
        sleepMs(kPageSettleMs / 2);
        const std::vector<quint32> before = m_display.sampleRows(window, 8);
        std::vector<std::pair<qint64, qint64>> samples;
        QElapsedTimer clock;
        clock.start();
        QProcess keys;
        startXdotool(keys, {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
        while (clock.elapsed() < kValueWatchMs) {
            // The GUI thread is the process's first.
            const qint64 cpu = threadCpuNs(pid, pid);
            if (cpu < 0)
                return -1;
            samples.emplace_back(clock.nsecsElapsed(), cpu);
            usleep(500);
        }
        keys.waitForFinished(10000);
        if (changedPixels(before, m_display.sampleRows(window, 8)) * 100 < before.size())
            return -1;
        qint64 busiest = 0;
        for (size_t first = 0, last = 0; first < samples.size(); ++first) {
            while (last + 1 < samples.size() && samples[last + 1].first - samples[first].first <= kFrameNs)
                ++last;
            busiest = std::max(busiest, samples[last].second - samples[first].second);
        }
        return double(busiest) / 1e6;
    }

    VirtualDisplay &m_display;
    QString m_bare;
    QString m_gameRoot;
    int m_idleSeconds;
};

// The bare window opens every round; the launchers take turns at following it. A program that
// starts after one that left the machine idle for seconds starts markedly slower here (a launcher
// first after the bare window showed its first frame 120 ms later than the same launcher run
// next), so a fixed order charged that to one concept in every round.
std::vector<Subject> roundOrder(const std::vector<Subject> &subjects, int round)
{
    std::vector<Subject> order(subjects);
    if (order.size() > 2)
        std::rotate(order.begin() + 1, order.begin() + 1 + round % int(order.size() - 1), order.end());
    return order;
}

QString column(double value, int width, int precision = 0)
{
    return value < 0 ? QStringLiteral("-").rightJustified(width)
                     : QString::number(value, 'f', precision).rightJustified(width);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments();
    int rounds = 1;
    int idleSeconds = 3;
    QStringList only;
    QString baseline;
    for (int i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments.at(i) == QLatin1String("--baseline"))
            baseline = arguments.at(i + 1);
        if (arguments.at(i) == QLatin1String("--only"))
            only = arguments.at(i + 1).split(QLatin1Char(','));
        if (arguments.at(i) == QLatin1String("--rounds"))
            rounds = std::max(1, arguments.at(i + 1).toInt());
        if (arguments.at(i) == QLatin1String("--idle"))
            idleSeconds = std::max(1, arguments.at(i + 1).toInt());
    }
    if (arguments.size() < 5) {
        std::fprintf(stderr,
                     "usage: bench_window <launcher> <bare window> <makedemo> <fakegame> [--rounds N] "
                     "[--idle s] [--only concept,...] [--baseline <earlier launcher>]\n");
        return 2;
    }
    for (const char *tool : {"Xvfb", "openbox", "xdotool"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::printf("SKIP: %s is not installed\n", tool);
            return 0;
        }
    }

    QTemporaryDir demo;
    const QString gameRoot = demo.filePath(QStringLiteral("Cindral"));
    QProcess makedemo;
    makedemo.setStandardOutputFile(QProcess::nullDevice());
    makedemo.setStandardErrorFile(QProcess::nullDevice());
    makedemo.start(arguments.at(3), {gameRoot, arguments.at(4)});
    if (!makedemo.waitForFinished(60000) || makedemo.exitStatus() != QProcess::NormalExit ||
        makedemo.exitCode() != 0) {
        std::printf("FAIL: the demo edition could not be built\n");
        return 1;
    }

    VirtualDisplay display;
    QString error;
    if (!display.start(&error)) {
        std::printf("SKIP: %s\n", qPrintable(error));
        return 0;
    }

    // The bare window always runs: every figure is a ratio to it. An earlier build of the
    // launcher, when given, takes its turns in the same rounds, so that before and after meet
    // the same load.
    std::vector<Subject> subjects{{QStringLiteral("bare window"), false, {}, {}}};
    for (const char *look : {"cinematic", "neon", "desktop"}) {
        const QString name = QString::fromLatin1(look);
        if (!only.isEmpty() && !only.contains(name))
            continue;
        if (!baseline.isEmpty())
            subjects.push_back({name + QStringLiteral(" before"), true, name, baseline});
        subjects.push_back({name, true, name, arguments.at(1)});
    }
    Bench bench(display, arguments.at(2), gameRoot, idleSeconds);
    std::map<QString, std::vector<Figures>> results;
    double loadBefore = 0;
    if (QFile loadavg(QStringLiteral("/proc/loadavg")); loadavg.open(QIODevice::ReadOnly))
        loadBefore = loadavg.readAll().split(' ').first().toDouble();
    for (int round = 0; round < rounds; ++round) {
        const std::vector<Subject> order = roundOrder(subjects, round);
        // A start's first frame varies by tens of milliseconds from one start to the next, as much
        // as the launcher's own cost, and with what ran just before it: a start right after
        // another is faster than one after seconds of idle or of animation. So the first frames
        // have a phase of their own, in which the subjects take turns start by start, and each
        // figure is the median of a few starts.
        std::map<QString, std::vector<double>> firstFrames;
        for (int start = 0; start < kFirstFrameStarts; ++start) {
            for (const Subject &subject : order) {
                const std::optional<double> ms = bench.firstFrame(subject, &error);
                if (!ms) {
                    std::printf("FAIL: %s\n", qPrintable(error));
                    return 1;
                }
                firstFrames[subject.name].push_back(*ms);
            }
        }
        for (const Subject &subject : order) {
            std::optional<Figures> figures = bench.run(subject, &error);
            if (!figures) {
                std::printf("FAIL: %s\n", qPrintable(error));
                return 1;
            }
            figures->firstFrameMs = median(firstFrames[subject.name]);
            results[subject.name].push_back(*figures);
            std::printf(
                "round %d %-16s first frame %5.0f ms, PSS %6.1f MB (anon %5.1f), idle CPU %5.2f s/10 s%s, "
                "settings %4.0f/%4.0f ms (complete %4.0f/%4.0f ms), value change %4.1f ms, "
                "PSS after pages %6.1f MB (anon %5.1f)\n",
                round + 1, qPrintable(subject.name), figures->firstFrameMs, figures->pss5Mb, figures->anon5Mb,
                figures->idleCpu10s, figures->focused ? "" : " (not focused)", figures->settingsCold.answerMs,
                figures->settingsWarm.answerMs, figures->settingsCold.completeMs,
                figures->settingsWarm.completeMs, figures->valueChangeMs, figures->pssPagesMb,
                figures->anonPagesMb);
            std::fflush(stdout);
        }
    }
    double loadAfter = 0;
    if (QFile loadavg(QStringLiteral("/proc/loadavg")); loadavg.open(QIODevice::ReadOnly))
        loadAfter = loadavg.readAll().split(' ').first().toDouble();

    auto medianOf = [&](const QString &name, double Figures::*member) {
        std::vector<double> values;
        for (const Figures &figures : results[name])
            values.push_back(figures.*member);
        return median(values);
    };
    // Each round's figure over the bare window's of the same round, so that a moment of load,
    // or other programs that map the same libraries (their pages count in PSS by share), meet
    // both alike.
    const QString bareName = subjects.front().name;
    auto ratioOf = [&](const QString &name, double Figures::*member) {
        std::vector<double> ratios;
        const std::vector<Figures> &bare = results[bareName];
        const std::vector<Figures> &mine = results[name];
        for (size_t round = 0; round < mine.size() && round < bare.size(); ++round) {
            if (bare[round].*member > 0)
                ratios.push_back(mine[round].*member / (bare[round].*member));
        }
        return median(ratios);
    };
    std::printf(
        "\nMedians of %d round(s), idle measured over %d s, load average %.1f before and %.1f after;\n"
        "ratios to the bare window of the same round; \"own\" is PSS without shared files (Pss_Anon);\n"
        "settings+: how much longer the first showing of the settings page takes than a later one to\n"
        "answer the key, complete+: to look complete; both showings follow the same idle;\n"
        "value: the GUI thread's busiest 16 ms after one value changes there\n",
        rounds, idleSeconds, loadBefore, loadAfter);
    std::printf("%-16s %15s %16s %16s %13s %11s %11s %10s %16s %16s\n", "", "first frame", "PSS at 5 s",
                "own at 5 s", "idle CPU/10s", "settings+", "complete+", "value", "PSS after pages",
                "own after pages");
    for (const Subject &subject : subjects) {
        // The first showing's extra time, as a column.
        auto extraOf = [&](double PageTiming::*member) {
            std::vector<double> extras;
            for (const Figures &figures : results[subject.name]) {
                if (figures.settingsCold.*member >= 0 && figures.settingsWarm.*member >= 0)
                    extras.push_back(figures.settingsCold.*member - figures.settingsWarm.*member);
            }
            return subject.launcher ? column(extras.empty() ? -1 : median(extras), 5) + QStringLiteral(" ms")
                                    : QStringLiteral("-");
        };
        std::vector<double> valueChanges;
        for (const Figures &figures : results[subject.name]) {
            if (figures.valueChangeMs >= 0)
                valueChanges.push_back(figures.valueChangeMs);
        }
        const QString valueText = subject.launcher && !valueChanges.empty()
                                      ? column(median(valueChanges), 5, 1) + QStringLiteral(" ms")
                                      : QStringLiteral("-");
        std::printf(
            "%-16s %6.0f ms %5.2fx %6.1f MB %5.2fx %6.1f MB %5.2fx %11.2f s %11s %11s %10s %6.1f MB %5.2fx "
            "%6.1f MB %5.2fx\n",
            qPrintable(subject.name), medianOf(subject.name, &Figures::firstFrameMs),
            ratioOf(subject.name, &Figures::firstFrameMs), medianOf(subject.name, &Figures::pss5Mb),
            ratioOf(subject.name, &Figures::pss5Mb), medianOf(subject.name, &Figures::anon5Mb),
            ratioOf(subject.name, &Figures::anon5Mb), medianOf(subject.name, &Figures::idleCpu10s),
            qPrintable(extraOf(&PageTiming::answerMs)), qPrintable(extraOf(&PageTiming::completeMs)),
            qPrintable(valueText), medianOf(subject.name, &Figures::pssPagesMb),
            ratioOf(subject.name, &Figures::pssPagesMb), medianOf(subject.name, &Figures::anonPagesMb),
            ratioOf(subject.name, &Figures::anonPagesMb));
    }
    return 0;
}
