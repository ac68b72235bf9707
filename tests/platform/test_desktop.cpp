/*
 * Compares the platform's list of top-level windows with windows the cases make themselves, whose
 * process, visibility, owner, class and title are therefore known beforehand. Win32 and XCB helper
 * classes make the windows; a case then takes a snapshot of the list and looks its own windows up
 * by title. Cases that need a real display skip themselves with a message where there is none,
 * while one case takes the display away on purpose and puts it back afterwards. Asking whether a
 * window exists is tried on both sides of its destruction.
 */
#include "platform/desktop.h"

#include "waitbound.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#if !defined(_WIN32) && __has_include(<xcb/xcb.h>)
#include <unistd.h>
#include <xcb/xcb.h>
// Set only where the XCB header is found, so that a build without it leaves out the X11 helper and
// its case instead of failing to compile.
#define TEST_WITH_XCB 1
#endif

using namespace Launcher::Platform;

#ifndef _WIN32
TEST_CASE("without a display there are no windows to list")
{
    const char *display = std::getenv("DISPLAY");
    // Copied, because setenv and unsetenv below may invalidate the pointer getenv gave. nullopt
    // keeps "was not set" apart from "was set to an empty text", so either is restored as it was.
    const std::optional<std::string> saved = display ? std::optional<std::string>(display) : std::nullopt;
    ::unsetenv("DISPLAY");
    CHECK(listTopLevelWindows().empty());
    CHECK_FALSE(canListTopLevelWindows());
    CHECK(windowExists(1)); // nothing to ask: nothing says it is gone
    ::setenv("DISPLAY", "", 1);
    // An empty DISPLAY is a case of its own: getenv then gives a pointer to "" and not null.
    CHECK(listTopLevelWindows().empty());
    CHECK_FALSE(canListTopLevelWindows());
    // A display named but not there (a Wayland session's leftover variable, say).
    ::setenv("DISPLAY", ":4097", 1);
    CHECK(listTopLevelWindows().empty());
    CHECK_FALSE(canListTopLevelWindows());
    // The checks above use CHECK and not REQUIRE, so a failed one still comes through here and the
    // variable is put back for the cases that read it later.
    if (saved)
        ::setenv("DISPLAY", saved->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
}
#endif

#ifdef _WIN32
#include "wine.h"

#include <windows.h>

#include <algorithm>

namespace {

// A window of this program's own, for the list to find.
class TestWindow
{
public:
    TestWindow(const wchar_t *title, HWND owner, bool show)
    {
        // A static local runs this once per process: registering the same class name a second time
        // would fail and give 0, and the second TestWindow would then stop at the REQUIRE below.
        static const ATOM windowClass = [] {
            WNDCLASSW description = {};
            description.lpfnWndProc = DefWindowProcW;
            description.hInstance = GetModuleHandleW(nullptr);
            description.lpszClassName = L"LauncherTestWindow";
            return RegisterClassW(&description);
        }();
        REQUIRE(windowClass != 0);
        // For a window that is not a child, the parent argument names its owner. That is how
        // hasOwner gets something to report: the popup style goes with an owner, the ordinary
        // overlapped style with none.
        m_window = CreateWindowExW(0, L"LauncherTestWindow", title, owner ? WS_POPUP : WS_OVERLAPPEDWINDOW,
                                   10, 10, 200, 100, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
        REQUIRE(m_window != nullptr);
        if (show)
            ShowWindow(m_window, SW_SHOWNOACTIVATE);
    }
    ~TestWindow() { DestroyWindow(m_window); }
    TestWindow(const TestWindow &) = delete;
    TestWindow &operator=(const TestWindow &) = delete;

    HWND handle() const { return m_window; }

private:
    HWND m_window = nullptr;
};

} // namespace

TEST_CASE("this program's windows are listed with their process, visibility, owner, class and title")
{
    // Asked before the Wine check: being able to list is expected even where no window can be
    // created.
    CHECK(canListTopLevelWindows());
    if (underWine() && !wineHasDisplay()) {
        MESSAGE("Wine without an X display cannot create windows");
        return;
    }
    // The letter is one UTF-16 unit here and the two UTF-8 bytes C3 9C in the title looked up
    // below, so the title's conversion is tested too. Destruction runs in reverse, so the owned
    // window goes before its owner, whose DestroyWindow would otherwise take it along.
    const TestWindow main(L"Cindral \u00DC", nullptr, true);
    const TestWindow owned(L"Owned", main.handle(), true);
    const TestWindow hidden(L"Hidden", nullptr, false);

    std::vector<WindowInfo> ours;
    // The list covers the whole desktop, and the system may add helper windows to this process, so
    // both process and class have to match before windows are counted.
    for (const WindowInfo &window : listTopLevelWindows()) {
        if (window.processId == GetCurrentProcessId() && window.className == "LauncherTestWindow")
            ours.push_back(window);
    }
    const auto byTitle = [&](const std::string &title) {
        const auto it =
            std::find_if(ours.begin(), ours.end(), [&](const WindowInfo &w) { return w.title == title; });
        REQUIRE(it != ours.end());
        return *it;
    };
    // Exactly three: the hidden and the owned window must be listed as well, and none of them
    // twice.
    REQUIRE(ours.size() == 3);
    const WindowInfo shown = byTitle("Cindral \xC3\x9C");
    CHECK(shown.visible);
    CHECK_FALSE(shown.hasOwner);
    CHECK(byTitle("Owned").hasOwner);
    CHECK_FALSE(byTitle("Hidden").visible);
}

TEST_CASE("a window exists until it is destroyed")
{
    if (underWine() && !wineHasDisplay()) {
        MESSAGE("Wine without an X display cannot create windows");
        return;
    }
    // Declared outside the block so that the handle's value outlives the window and can be asked
    // about once the destructor has run.
    HWND handle = nullptr;
    {
        const TestWindow window(L"Short-lived", nullptr, true);
        handle = window.handle();
        CHECK(windowExists(std::uint64_t(reinterpret_cast<std::uintptr_t>(handle))));
    }
    CHECK_FALSE(windowExists(std::uint64_t(reinterpret_cast<std::uintptr_t>(handle))));
}
#endif

#ifdef TEST_WITH_XCB
namespace {

// Windows made on the display of the test run, with the facts a window list reads.
class XWindows
{
public:
    // xcb_connect takes the display from DISPLAY and stores the preferred screen's number. It
    // gives a connection object even on failure, so isValid must be asked before use, and
    // disconnecting is right in both cases.
    XWindows() { m_connection = xcb_connect(nullptr, &m_screenNumber); }
    ~XWindows() { xcb_disconnect(m_connection); }
    XWindows(const XWindows &) = delete;
    XWindows &operator=(const XWindows &) = delete;

    bool isValid() const { return !xcb_connection_has_error(m_connection); }

    void destroy(xcb_window_t window)
    {
        // The request only sits in the connection's buffer until something flushes it. Waiting for
        // the reply to the harmless focus request makes sure the server has handled the
        // destruction before this returns.
        xcb_destroy_window(m_connection, window);
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    // What create puts on the window. An empty text, a false flag or no owner leaves the property
    // out altogether, so a case can see what the list makes of its absence.
    struct Facts
    {
        bool mapped = true;
        bool withPid = true;
        std::string classes; // WM_CLASS: instance, NUL, class, NUL
        std::string utf8Title;
        std::string legacyTitle;
        xcb_window_t owner = XCB_WINDOW_NONE;
    };

    xcb_window_t create(const Facts &facts)
    {
        // The screens come as a list that can only be stepped through, so the preferred one is
        // reached by advancing m_screenNumber times.
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int i = 0; i < m_screenNumber; ++i)
            xcb_screen_next(&screens);
        const xcb_window_t window = xcb_generate_id(m_connection);
        xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, screens.data->root, 0, 0, 40, 30, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screens.data->root_visual, 0, nullptr);
        if (facts.withPid) {
            const uint32_t pid = uint32_t(::getpid());
            set(window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        }
        if (!facts.classes.empty())
            set(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, facts.classes.size(), facts.classes.data());
        if (!facts.utf8Title.empty())
            set(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, facts.utf8Title.size(),
                facts.utf8Title.data());
        if (!facts.legacyTitle.empty())
            set(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, facts.legacyTitle.size(),
                facts.legacyTitle.data());
        if (facts.owner != XCB_WINDOW_NONE)
            set(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &facts.owner);
        if (facts.mapped)
            xcb_map_window(m_connection, window);
        // A round trip: the server has done all of the above before anybody else asks.
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        return window;
    }

private:
    // Makes the atom when the server does not know it yet, and gives XCB_ATOM_NONE when no reply
    // comes. The reply belongs to the caller and is freed here.
    xcb_atom_t atom(const char *name)
    {
        xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return result;
    }

    // length counts units of format bits, not bytes: 1 for a single 32-bit process id, the byte
    // count for a text of format 8.
    void set(xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint8_t format, std::size_t length,
             const void *data)
    {
        xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, name, type, format, uint32_t(length),
                            data);
    }

    xcb_connection_t *m_connection = nullptr;
    int m_screenNumber = 0;
};

// Gives a copy, which stays valid when the list it came from is replaced by a newer one.
std::optional<WindowInfo> findByTitle(const std::vector<WindowInfo> &windows, const std::string &title)
{
    const auto it = std::find_if(windows.begin(), windows.end(),
                                 [&](const WindowInfo &window) { return window.title == title; });
    return it == windows.end() ? std::nullopt : std::optional<WindowInfo>(*it);
}

} // namespace

TEST_CASE("a listed window carries its process, visibility, owner, class and title")
{
    const char *display = std::getenv("DISPLAY");
    if (!display || !*display) {
        MESSAGE("no display to make windows on");
        return;
    }
    XWindows x;
    REQUIRE(x.isValid());
    CHECK(canListTopLevelWindows());
    // The process id in the titles keeps these windows apart from those of another run on the same
    // display.
    const std::string tag = " " + std::to_string(::getpid());
    const std::string gameTitle = "Vantor: Синдрал" + tag;
    XWindows::Facts facts;
    // The length is given because the text holds NULs: 8 bytes for "cindral" and 10 for
    // "CindralPC", each with its NUL, make 18. Without it the string would end after "cindral".
    facts.classes = std::string("cindral\0CindralPC\0", 18);
    facts.utf8Title = gameTitle;
    const xcb_window_t game = x.create(facts);
    // Back to the defaults, so that nothing of the window before carries over into the next.
    facts = {};
    facts.mapped = false;
    facts.utf8Title = "hidden" + tag;
    x.create(facts);
    facts = {};
    facts.utf8Title = "owned" + tag;
    facts.owner = game;
    x.create(facts);
    facts = {};
    facts.withPid = false;
    facts.legacyTitle = "legacy" + tag;
    x.create(facts);

    // A window manager, where one runs, maps a window in its own time.
    const auto gameShown = [&](const std::vector<WindowInfo> &windows) {
        const auto window = findByTitle(windows, gameTitle);
        return window && window->visible;
    };
    std::vector<WindowInfo> windows = listTopLevelWindows();
    for (int waited = 0; waited < TestSupport::kWaitBoundMs && !gameShown(windows); waited += 100) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        windows = listTopLevelWindows();
    }

    const auto gameWindow = findByTitle(windows, gameTitle);
    REQUIRE(gameWindow);
    CHECK(gameWindow->processId == uint32_t(::getpid()));
    CHECK(gameWindow->visible);
    CHECK_FALSE(gameWindow->hasOwner);
    CHECK(gameWindow->className == "CindralPC");

    const auto hidden = findByTitle(windows, "hidden" + tag);
    REQUIRE(hidden);
    // Never mapped, yet it must be in the list, marked as not visible.
    CHECK_FALSE(hidden->visible);
    CHECK(hidden->className.empty());

    const auto owned = findByTitle(windows, "owned" + tag);
    REQUIRE(owned);
    CHECK(owned->hasOwner);

    const auto legacy = findByTitle(windows, "legacy" + tag);
    REQUIRE(legacy);
    // Without the process property the id is 0, and the title comes from the older WM_NAME, the
    // only one this window has.
    CHECK(legacy->processId == 0);
    CHECK(legacy->visible);

    // Another program (xdotool's windowclose) may destroy a window outright; its owner asks.
    // Checked on this connection: the virtual display resets when its last client leaves.
    CHECK(windowExists(game));
    x.destroy(game);
    CHECK_FALSE(windowExists(game));
}
#endif
