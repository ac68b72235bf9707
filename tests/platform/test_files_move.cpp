/*
 * Runs moveFolder on scratch trees in three situations: a free target, an occupied target and a
 * missing source. A success must leave the content at the target only, and a failure must carry a
 * non-zero error code.
 */
#include "platform/files.h"
#include "temptree.h"

#include <doctest/doctest.h>

#include <filesystem>

using namespace Launcher::Platform;
namespace fs = std::filesystem;

TEST_CASE("moveFolder moves a folder with its content")
{
    TempTree temp;
    temp.write("from/inner/save.dat", "bytes");
    const Status status = moveFolder(temp.path("from"), temp.path("to"));
    REQUIRE(status.ok);
    CHECK_FALSE(fs::exists(temp.path("from")));
    CHECK(fs::file_size(temp.path("to/inner/save.dat")) == 5);
}

TEST_CASE("moveFolder never replaces what is at the target")
{
    TempTree temp;
    temp.write("from/inner/save.dat", "bytes");
    // doctest runs the whole case again for each SUBCASE, so each kind of obstacle meets a fresh
    // tree and the checks below serve both.
    SUBCASE("an empty folder, which a plain rename would replace")
    {
        temp.makeFolder("to");
    }
    SUBCASE("a file")
    {
        temp.write("to", "keep");
    }
    const Status status = moveFolder(temp.path("from"), temp.path("to"));
    CHECK_FALSE(status.ok);
    CHECK(status.errorCode != 0);
    CHECK_FALSE(status.errorText.empty());
    // Five is the length of "bytes": the refused move left the source whole.
    CHECK(fs::file_size(temp.path("from/inner/save.dat")) == 5);
    CHECK(fs::exists(temp.path("to")));
}

TEST_CASE("moveFolder of a missing folder reports the system's error")
{
    TempTree temp;
    const Status status = moveFolder(temp.path("missing"), temp.path("to"));
    CHECK_FALSE(status.ok);
    CHECK(status.errorCode != 0);
    CHECK_FALSE(fs::exists(temp.path("to")));
}
