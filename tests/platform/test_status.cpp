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
    CHECK(status.errorText.back() != '\n');
}

TEST_CASE("a default status is a success")
{
    const Status status;
    CHECK(status.ok);
    CHECK(status.errorCode == 0);
}
