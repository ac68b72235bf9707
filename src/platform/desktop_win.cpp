#include "platform/desktop.h"
#include "platform/text_win.h"

#include <windows.h>

namespace Launcher::Platform {

namespace {

std::string windowTitle(HWND window)
{
    const int length = GetWindowTextLengthW(window);
    if (length <= 0)
        return {};
    std::wstring title(std::size_t(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, title.data(), length + 1);
    title.resize(std::size_t(copied > 0 ? copied : 0));
    return toUtf8(title);
}

BOOL CALLBACK collectWindow(HWND window, LPARAM context)
{
    WindowInfo info;
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    info.processId = std::uint32_t(processId);
    info.visible = IsWindowVisible(window) != FALSE;
    info.hasOwner = GetWindow(window, GW_OWNER) != nullptr;
    // Class names are at most 256 characters.
    wchar_t className[257] = {};
    const int classLength = GetClassNameW(window, className, 257);
    info.className = toUtf8(std::wstring_view(className, std::size_t(classLength > 0 ? classLength : 0)));
    info.title = windowTitle(window);
    reinterpret_cast<std::vector<WindowInfo> *>(context)->push_back(std::move(info));
    return TRUE;
}

} // namespace

std::vector<WindowInfo> listTopLevelWindows()
{
    std::vector<WindowInfo> windows;
    EnumWindows(collectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool canListTopLevelWindows()
{
    return true;
}

bool windowExists(std::uint64_t handle)
{
    return IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle))) != FALSE;
}

} // namespace Launcher::Platform
