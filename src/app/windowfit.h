#pragma once

#include <QRect>
#include <QSize>

class QWindow;

namespace Launcher {

struct WindowFit
{
    QRect geometry;
    QSize minimumSize;
};

// The window's start geometry within a screen's available area (all in the window's own
// units): no larger than the area and wholly inside it, at its old place where that fits. The
// minimum size stays where the area allows it and shrinks to the area where it does not.
WindowFit fitWindowToArea(const QRect &geometry, const QSize &minimumSize, const QRect &available);

// Fits the window to the available area of its screen; nothing happens without a screen.
void fitWindowToScreen(QWindow *window);

} // namespace Launcher
