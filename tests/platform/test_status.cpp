/*
 * Checks both states of Status: one that failure builds from a system error code, false in a
 * condition, and the default one, a success with code 0.
 */
#include "platform/status.h"

#include <doctest/doctest.h>

#include <cerrno>

using namespace Launcher::Platform;

TEST_CASE("a failure carries the system's code and a message for it")
{
    const Status status = failure(ENOENT);
    CHECK_FALSE(status.ok);
    CHECK_FALSE(static_cast<bool>(status));
    CHECK(status.errorCode == ENOENT);
    CHECK_FALSE(status.errorText.empty());
    // Windows ends its own message texts with a line break; errorText must not.
    CHECK(status.errorText.back() != '\n');
}

TEST_CASE("a default status is a success")
{
    const Status status;
    CHECK(status.ok);
    CHECK(status.errorCode == 0);
}

#ifdef _WIN32
TEST_CASE("a Windows error without a system text has an empty text")
{
    // Codes with the customer bit set are never the system's own.
    CHECK(failure(0x2000FFFF).errorText.empty());
}
#endif
