#include "app/windowwatch.h"

#include "platform/desktop.h"

#include <QEvent>
#include <QWindow>

namespace Launcher {

DestroyedWindowWatch::DestroyedWindowWatch(QWindow *window)
    : QObject(window)
    , m_window(window)
{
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

} // namespace Launcher
