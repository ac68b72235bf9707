#include "app/windowwatch.h"

#include "platform/desktop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWindow>

namespace Launcher {

namespace {

// Whether a window's winId() is a handle of the window system that windowExists asks: an X window
// under xcb, an HWND on Windows. Under Wayland (or offscreen) it is a number of Qt's own, which X
// would read as no window at all, while a minimised window there is merely not exposed.
bool windowSystemCanBeAsked()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}

} // namespace

void drawThroughEglUnderX11()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "xcb_egl");
}

bool canRestoreMinimizedWindow(const QString &platformName)
{
    return !platformName.startsWith(QLatin1String("wayland"));
}

DestroyedWindowWatch::DestroyedWindowWatch(QWindow *window)
    : QObject(window)
    , m_window(window)
{
    // Elsewhere nothing tells a destroyed window from a hidden one: the watch stays silent.
    if (windowSystemCanBeAsked())
        window->installEventFilter(this);
}

bool DestroyedWindowWatch::eventFilter(QObject *watched, QEvent *event)
{
    // A window destroyed under its owner is first taken off the screen, which Qt reports as the
    // window no longer exposed; only then is it worth asking the window system whether it is
    // still there (a minimised window is unexposed too, and still exists).
    if (watched == m_window && event->type() == QEvent::Expose && !m_reported && m_window->handle() &&
        !m_window->isExposed() && !Platform::windowExists(std::uint64_t(m_window->winId()))) {
        m_reported = true;
        Q_EMIT windowDestroyed();
    }
    return QObject::eventFilter(watched, event);
}

ExposureWatch::ExposureWatch(QWindow *window)
    : QObject(window)
{
    window->installEventFilter(this);
    connect(window, &QWindow::visibilityChanged, this, &ExposureWatch::changed);
}

bool ExposureWatch::eventFilter(QObject *watched, QEvent *event)
{
    // The window's exposed state is set before its expose event is delivered.
    if (event->type() == QEvent::Expose)
        Q_EMIT changed();
    return QObject::eventFilter(watched, event);
}

} // namespace Launcher
