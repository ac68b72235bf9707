#include "launcherwindow.h"

#include "app/launcherlog.h"
#include "waitbound.h"
#include "xdisplay.h"

#include <QFile>
#include <QTest>

namespace TestSupport {

namespace {

// Keys a person types come apart; the launcher handles each in order all the same.
constexpr int kKeyPace = 150;

} // namespace

LauncherWindow::LauncherWindow(const QString &program)
    : m_program(program)
{
}

LauncherWindow::~LauncherWindow()
{
    stop();
}

bool LauncherWindow::fail(const QString &error)
{
    m_error = error;
    return false;
}

bool LauncherWindow::start(const QStringList &arguments, const QProcessEnvironment &extra)
{
    m_logPath = Launcher::launcherLogFilePath();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(extra);
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    m_process.start(m_program, arguments);
    if (!m_process.waitForStarted(TestSupport::kWaitBoundMs))
        return fail(QStringLiteral("the launcher did not start: ") + m_process.errorString());
    const QString pid = QString::number(m_process.processId());
    const bool shown = QTest::qWaitFor(
        [&] {
            m_window = xdotool(
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid});
            return !m_window.isEmpty() || !isRunning();
        },
        TestSupport::kWaitBoundMs);
    if (!shown || m_window.isEmpty())
        return fail(QStringLiteral("the launcher showed no window\n") + log());
    // The window's first frame comes before its pages are built, and the page's first listing
    // disables what it lists for: keys typed before go nowhere, or past a disabled button.
    if (!QTest::qWaitFor(
            [&] { return log().contains(QLatin1String("interface: page read")) || !isRunning(); },
            TestSupport::kWaitBoundMs) ||
        !isRunning())
        return fail(QStringLiteral("the launcher's interface never became ready\n") + log());
    return true;
}

bool LauncherWindow::type(const QStringList &keys)
{
    if (!isRunning())
        return fail(QStringLiteral("the launcher has ended\n") + log());
    if (!runXdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_window}))
        return fail(QStringLiteral("the window did not take the focus"));
    const QString focused = xdotool({QStringLiteral("getwindowfocus")});
    if (focused != m_window)
        return fail(
            QStringLiteral("the focus is on %1, not on the launcher's window %2").arg(focused, m_window));
    for (const QString &key : keys) {
        if (!runXdotool({QStringLiteral("key"), key}))
            return fail(QStringLiteral("xdotool could not type ") + key);
        QTest::qWait(kKeyPace);
    }
    return true;
}

QString LauncherWindow::log() const
{
    QFile file(m_logPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void LauncherWindow::stop()
{
    stopProgram(m_process);
}

} // namespace TestSupport
