#include "platform/status.h"

#include <cerrno>
#include <cstring>

namespace Launcher::Platform {

namespace {

// strerror_r comes in two flavours; overloads pick whichever this C library declares.
[[maybe_unused]] const char *errorTextOf(int result, const char *buffer)
{
    return result == 0 ? buffer : nullptr;
}

[[maybe_unused]] const char *errorTextOf(const char *result, const char *)
{
    return result;
}

} // namespace

std::string systemErrorText(int code)
{
    char buffer[256] = {};
    const char *text = errorTextOf(strerror_r(code, buffer, sizeof buffer), buffer);
    if (!text || !*text)
        return "Unknown error " + std::to_string(code);
    return text;
}

int lastSystemError()
{
    return errno;
}

Status failure(int code)
{
    return Status{false, code, systemErrorText(code)};
}

} // namespace Launcher::Platform
