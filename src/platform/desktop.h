#pragma once

// The desktop's top-level windows, as facts for a caller to filter. Plain C++: no system type
// appears here, so the Linux and Windows halves share this header.

#include <cstdint>
#include <string>
#include <vector>

namespace Launcher::Platform {

struct WindowInfo
{
    std::uint32_t processId = 0; // 0 when the window does not say
    bool visible = false;
    bool hasOwner = false; // owned by (transient for) another window
    std::string className; // UTF-8
    std::string title;     // UTF-8
};

// Every top-level window of the desktop, in the system's order. Empty when there is no
// desktop to ask (on Linux: no X display).
std::vector<WindowInfo> listTopLevelWindows();

// Whether there is a desktop whose top-level windows can be listed at all: always on Windows; on
// Linux an X display that answers. Under a Wayland session without one, no program's window can
// be seen, so an empty list there says nothing about a window being shown.
bool canListTopLevelWindows();

// Whether the window (an X window id on Linux, an HWND on Windows) still exists: another program
// can destroy it without the owner's consent. True when there is no desktop to ask, or when
// the desktop gives no clear answer.
bool windowExists(std::uint64_t handle);

} // namespace Launcher::Platform
