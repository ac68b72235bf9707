#include "platform/desktop.h"

#include <doctest/doctest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace Launcher::Platform;

#ifndef _WIN32
TEST_CASE("without a display there are no windows to list")
{
    const char *display = std::getenv("DISPLAY");
    const std::optional<std::string> saved = display ? std::optional<std::string>(display) : std::nullopt;
    ::unsetenv("DISPLAY");
    CHECK(listTopLevelWindows().empty());
    ::setenv("DISPLAY", "", 1);
    CHECK(listTopLevelWindows().empty());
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
        static const ATOM windowClass = [] {
            WNDCLASSW description = {};
            description.lpfnWndProc = DefWindowProcW;
            description.hInstance = GetModuleHandleW(nullptr);
            description.lpszClassName = L"LauncherTestWindow";
            return RegisterClassW(&description);
        }();
        REQUIRE(windowClass != 0);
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
    if (underWine() && !wineHasDisplay()) {
        MESSAGE("Wine without an X display cannot create windows");
        return;
    }
    const TestWindow main(L"Cindral \u00DC", nullptr, true);
    const TestWindow owned(L"Owned", main.handle(), true);
    const TestWindow hidden(L"Hidden", nullptr, false);

    std::vector<WindowInfo> ours;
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
    REQUIRE(ours.size() == 3);
    const WindowInfo shown = byTitle("Cindral \xC3\x9C");
    CHECK(shown.visible);
    CHECK_FALSE(shown.hasOwner);
    CHECK(byTitle("Owned").hasOwner);
    CHECK_FALSE(byTitle("Hidden").visible);
}
#endif
