#include "platform/files.h"

#include <doctest/doctest.h>

TEST_CASE("the program's own path names this test program")
{
    const std::filesystem::path path = Launcher::Platform::programPath();
    REQUIRE_FALSE(path.empty());
    CHECK(path.is_absolute());
    CHECK(std::filesystem::is_regular_file(path));
    CHECK(path.stem() == "tst_platform");
}
