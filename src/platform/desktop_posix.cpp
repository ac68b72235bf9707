#include "platform/desktop.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#ifdef LAUNCHER_HAVE_XCB
#include <xcb/xcb.h>
#endif

namespace Launcher::Platform {

#ifdef LAUNCHER_HAVE_XCB

namespace {

// xcb replies are malloc'ed and must be freed; errors come back per request, so a window
// that vanishes during the walk costs one empty fact and never a process-wide error handler.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> Reply<T> take(T *reply)
{
    return Reply<T>(reply, &std::free);
}

class Connection
{
public:
    Connection() { m_connection = xcb_connect(nullptr, &m_screenNumber); }
    ~Connection() { xcb_disconnect(m_connection); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool isValid() const { return m_connection && !xcb_connection_has_error(m_connection); }
    xcb_connection_t *get() const { return m_connection; }

    xcb_window_t root() const
    {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        return screens.rem ? screens.data->root : xcb_window_t(XCB_WINDOW_NONE);
    }

    xcb_atom_t atom(const char *name) const
    {
        auto reply = take(xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 1, uint16_t(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The whole value of a property, or nothing when the window lacks it.
    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        if (name == XCB_ATOM_NONE)
            return take<xcb_get_property_reply_t>(nullptr);
        auto reply = take(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, name, type, 0, 1 << 20), nullptr));
        if (reply && reply->type == XCB_ATOM_NONE)
            reply.reset();
        return reply;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
};

std::string propertyText(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 8)
        return {};
    const auto *data = static_cast<const char *>(xcb_get_property_value(reply));
    return std::string(data, std::size_t(xcb_get_property_value_length(reply)));
}

std::vector<xcb_window_t> propertyWindows(const xcb_get_property_reply_t *reply)
{
    if (!reply || reply->format != 32)
        return {};
    const auto *data = static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
    return std::vector<xcb_window_t>(data, data + xcb_get_property_value_length(reply) / 4);
}

// The windows a window manager manages, or, with none running, the root's children.
std::vector<xcb_window_t> topLevelWindows(const Connection &x, xcb_window_t root)
{
    auto managed = x.property(root, x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    if (managed)
        return propertyWindows(managed.get());
    auto tree = take(xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

} // namespace

std::vector<WindowInfo> listTopLevelWindows()
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return {};
    Connection x;
    if (!x.isValid())
        return {};
    const xcb_window_t root = x.root();
    if (root == XCB_WINDOW_NONE)
        return {};
    const xcb_atom_t pidAtom = x.atom("_NET_WM_PID");
    const xcb_atom_t nameAtom = x.atom("_NET_WM_NAME");
    const xcb_atom_t utf8Atom = x.atom("UTF8_STRING");

    std::vector<WindowInfo> windows;
    for (const xcb_window_t window : topLevelWindows(x, root)) {
        WindowInfo info;
        auto attributes = take(
            xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
        if (!attributes)
            continue; // gone since the list was read
        info.visible = attributes->map_state == XCB_MAP_STATE_VIEWABLE;

        if (auto pid = x.property(window, pidAtom, XCB_ATOM_CARDINAL);
            pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) >= 4)
            info.processId = *static_cast<const uint32_t *>(xcb_get_property_value(pid.get()));

        auto owner = x.property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        const std::vector<xcb_window_t> owners = propertyWindows(owner.get());
        info.hasOwner = !owners.empty() && owners.front() != XCB_WINDOW_NONE;

        // WM_CLASS holds the instance name, a NUL, the class name and a NUL.
        const std::string classes =
            propertyText(x.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).get());
        const std::size_t split = classes.find('\0');
        if (split != std::string::npos)
            info.className = std::string(classes.c_str() + split + 1);

        info.title = propertyText(x.property(window, nameAtom, utf8Atom).get());
        if (info.title.empty())
            info.title = propertyText(x.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY).get());
        windows.push_back(std::move(info));
    }
    return windows;
}

bool canListTopLevelWindows()
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const Connection x;
    return x.isValid() && x.root() != XCB_WINDOW_NONE;
}

bool windowExists(std::uint64_t handle)
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display)
        return true;
    Connection x;
    if (!x.isValid())
        return true;
    xcb_generic_error_t *error = nullptr;
    auto attributes = take(xcb_get_window_attributes_reply(
        x.get(), xcb_get_window_attributes(x.get(), xcb_window_t(handle)), &error));
    const bool gone = error && error->error_code == XCB_WINDOW;
    std::free(error);
    return !gone;
}

#else

std::vector<WindowInfo> listTopLevelWindows()
{
    return {};
}

bool canListTopLevelWindows()
{
    return false;
}

bool windowExists(std::uint64_t)
{
    return true;
}

#endif

} // namespace Launcher::Platform
