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
