#pragma once

// Facts about the system the Windows tests run on: in CI, Wine stands in for Windows.

#ifdef _WIN32
#include <windows.h>

#include <cstdlib>

inline bool underWine()
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine shows windows and graphics adapters through an X display; it takes DISPLAY from the
// environment it was started in.
inline bool wineHasDisplay()
{
    const char *display = std::getenv("DISPLAY");
    return underWine() && display && *display;
}
#endif
