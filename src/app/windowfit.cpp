#include "app/windowfit.h"

#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace Launcher {

WindowFit fitWindowToArea(const QRect &geometry, const QSize &minimumSize, const QRect &available)
{
    if (!available.isValid())
        return {geometry, minimumSize};
    const QSize minimum = minimumSize.boundedTo(available.size());
    const QSize size = geometry.size().boundedTo(available.size()).expandedTo(minimum);
    const int x =
        std::clamp(geometry.x(), available.left(), available.left() + available.width() - size.width());
    const int y =
        std::clamp(geometry.y(), available.top(), available.top() + available.height() - size.height());
    return {QRect(QPoint(x, y), size), minimum};
}

void fitWindowToScreen(QWindow *window)
{
    if (!window || !window->screen())
        return;
    // A large scale factor, or a small screen, makes the default size larger than the screen:
    // its own title bar buttons and the bottom of every page would lie beyond the edges.
    const WindowFit fit =
        fitWindowToArea(window->geometry(), window->minimumSize(), window->screen()->availableGeometry());
    window->setMinimumSize(fit.minimumSize);
    if (fit.geometry != window->geometry())
        window->setGeometry(fit.geometry);
}

} // namespace Launcher
