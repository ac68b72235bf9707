#pragma once

// The smallest window manager that lets a test see a window being minimised and restored on a
// virtual display, which has none of its own: it maps and configures windows as their clients
// ask, gives each window it maps the keyboard (as a desktop does with a window that opens or
// comes back, so that the player is at it), and unmaps a window whose client asks for the
// iconic state (ICCCM WM_CHANGE_STATE). A restored window is mapped again by its own client. It
// runs on the test's event loop.

#include <QObject>
#include <QString>

#include <xcb/xcb.h>

class QSocketNotifier;
class QTimer;

class IconifyingWindowManager : public QObject
{
    Q_OBJECT

public:
    explicit IconifyingWindowManager(QObject *parent = nullptr);
    ~IconifyingWindowManager() override;

    // False when the display cannot be reached or another window manager runs there.
    bool start(QString *error);
    // True while the window (an X window id as xdotool prints it) is mapped and viewable.
    bool isViewable(const QString &window);

private:
    void handleEvents();
    void handleClientMessage(const xcb_client_message_event_t *event);

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_changeState = 0;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_poll = nullptr;
};
