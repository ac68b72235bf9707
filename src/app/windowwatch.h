#pragma once

#include <QObject>

class QWindow;

namespace Launcher {

// Whether a program may minimise its own window and count on bringing it back: not under Wayland
// (a platform name starting with "wayland"), where a minimised window returns only when the user
// restores it.
bool canRestoreMinimizedWindow(const QString &platformName);

// Under X11, has Qt draw the windows through EGL rather than GLX, unless the environment chose
// (QT_XCB_GL_INTEGRATION). Mesa's software GLX, asked for the size of a window that another
// program has destroyed, hands back values it never set: a frame that begins in that moment
// allocates and clears a buffer of that size, which kept the render thread busy for minutes or
// crashed the launcher as it ended. Mesa's EGL reads an empty size there, and draws nothing.
// Called before the application object exists; under any other platform it changes nothing.
void drawThroughEglUnderX11();

// Tells when the window system destroys a window outright (another program destroys it, where a
// window manager's close button or Alt+F4 would ask it to close): Qt sees no more of that than
// the window hidden from view, as when it is minimised, so a program that ends with its last
// window would run on with no window and no way left to end it.
class DestroyedWindowWatch : public QObject
{
    Q_OBJECT

public:
    // Watches the window; the watch is a child of it. Only where the window lives in the window
    // system that can be asked (the xcb platform, Windows); under any other it never reports.
    explicit DestroyedWindowWatch(QWindow *window);

Q_SIGNALS:
    // Emitted once, when the window turns out to be gone.
    void windowDestroyed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWindow *m_window = nullptr;
    bool m_reported = false;
};

// Tells when the window may have come into sight or gone out of it: exposed or unexposed (Qt
// 6.4 has no signal for it), shown, hidden, minimised or restored.
class ExposureWatch : public QObject
{
    Q_OBJECT

public:
    // Watches the window; the watch is a child of it.
    explicit ExposureWatch(QWindow *window);

Q_SIGNALS:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Launcher
