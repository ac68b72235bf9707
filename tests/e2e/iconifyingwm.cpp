/*
 * Plays a minimal X11 window manager over its own xcb connection: it maps windows that ask to be
 * shown, grants configure requests as they stand, and unmaps a window that asks to be iconified.
 * start must succeed first, as it claims the manager role and looks up the atom that iconify
 * requests are matched against. After that a socket notifier, a timer and isViewable all lead into
 * handleEvents, which drains the queue and sends the answers.
 */
#include "iconifyingwm.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdlib>
#include <memory>

namespace {

// The value ICCCM gives to the iconic state, carried as the first data word of a WM_CHANGE_STATE
// message.
constexpr uint32_t kIconicState = 3;

// xcb hands out replies, errors and events from malloc, so they must be released with free and not
// with delete.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using XcbReply = std::unique_ptr<T, FreeDeleter>;

} // namespace

IconifyingWindowManager::IconifyingWindowManager(QObject *parent)
    : QObject(parent)
{
}

IconifyingWindowManager::~IconifyingWindowManager()
{
    // xcb_connect returns an object even when connecting fails, so a connection left by a failed
    // start is released here too.
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Returns false at the first step that fails and writes the reason to error, which must not be
// null.
bool IconifyingWindowManager::start(QString *error)
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection)) {
        *error = QStringLiteral("cannot connect to the display");
        return false;
    }
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;

    // Only one client at a time may redirect the root's children: that client is the manager.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The checked request waits for the server's answer. A null result means success; an error
    // means the redirect was refused.
    XcbReply<xcb_generic_error_t> failure(xcb_request_check(
        m_connection, xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask)));
    if (failure) {
        *error = QStringLiteral("another window manager runs on this display");
        return false;
    }

    const char name[] = "WM_CHANGE_STATE";
    // The length leaves out the terminating zero: sizeof gives 16, the name has 15 characters.
    // Passing 0 lets the server create the atom if no client has used it yet.
    XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr));
    if (!atom) {
        *error = QStringLiteral("cannot look up WM_CHANGE_STATE");
        return false;
    }
    m_changeState = atom->atom;

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &IconifyingWindowManager::handleEvents);
    // Events that xcb has already read from the socket wake no notifier.
    m_poll = new QTimer(this);
    connect(m_poll, &QTimer::timeout, this, &IconifyingWindowManager::handleEvents);
    m_poll->start(20);
    return true;
}

bool IconifyingWindowManager::isViewable(const QString &window)
{
    bool ok = false;
    // The id is parsed as decimal text, so a form such as "0x1f" is refused and gives false.
    const xcb_window_t id = window.toUInt(&ok);
    if (!ok || !m_connection)
        return false;
    // Pending map requests are answered first. The server handles one connection's requests in
    // order, so the attributes read next already reflect those answers.
    handleEvents();
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, id), nullptr));
    // An unknown window yields no reply and so false. Viewable also requires every ancestor to be
    // mapped.
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

void IconifyingWindowManager::handleEvents()
{
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(m_connection)}) {
        // The top bit only marks events sent by another client through SendEvent, as iconify
        // messages are. Without masking it off, they would match no case.
        switch (event->response_type & ~0x80) {
        case XCB_MAP_REQUEST: {
            // Under the redirect the server does not map the window itself, so it would stay
            // hidden without this call.
            const xcb_window_t window = reinterpret_cast<xcb_map_request_event_t *>(event.get())->window;
            xcb_map_window(m_connection, window);
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
            break;
        }
        case XCB_CONFIGURE_REQUEST: {
            const auto *request = reinterpret_cast<xcb_configure_request_event_t *>(event.get());
            // The server expects one value per set mask bit, packed in ascending bit order, so
            // these checks must keep their order. A mask of 68 (width 4, stack mode 64) gives
            // values[0] the width and values[1] the stack mode. Seven slots cover all seven bits.
            uint32_t values[7];
            int count = 0;
            const uint16_t mask = request->value_mask;
            if (mask & XCB_CONFIG_WINDOW_X)
                values[count++] = uint32_t(request->x);
            if (mask & XCB_CONFIG_WINDOW_Y)
                values[count++] = uint32_t(request->y);
            if (mask & XCB_CONFIG_WINDOW_WIDTH)
                values[count++] = request->width;
            if (mask & XCB_CONFIG_WINDOW_HEIGHT)
                values[count++] = request->height;
            if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
                values[count++] = request->border_width;
            if (mask & XCB_CONFIG_WINDOW_SIBLING)
                values[count++] = request->sibling;
            if (mask & XCB_CONFIG_WINDOW_STACK_MODE)
                values[count++] = request->stack_mode;
            xcb_configure_window(m_connection, request->window, mask, values);
            break;
        }
        case XCB_CLIENT_MESSAGE:
            handleClientMessage(reinterpret_cast<xcb_client_message_event_t *>(event.get()));
            break;
        default:
            break;
        }
    }
    // Requests are only buffered until flushed; without this, a map or unmap could sit unsent.
    xcb_flush(m_connection);
}

void IconifyingWindowManager::handleClientMessage(const xcb_client_message_event_t *event)
{
    // Unmapping is what makes isViewable turn false for the window. Messages of another type,
    // format or state are ignored.
    if (event->type == m_changeState && event->format == 32 && event->data.data32[0] == kIconicState)
        xcb_unmap_window(m_connection, event->window);
}
