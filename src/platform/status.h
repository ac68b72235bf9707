#pragma once

// The outcome of one operating-system call, taken right after the call failed.
// Plain C++ on purpose: this layer is shared by the Linux and Windows builds and knows no Qt.

#include <string>

namespace Launcher::Platform {

struct Status
{
    bool ok = true;
    int errorCode = 0;     // errno on Linux, GetLastError() on Windows
    std::string errorText; // the system's own message for errorCode, UTF-8

    explicit operator bool() const { return ok; }
};

// The system's message for an error code, UTF-8, without a trailing line end.
std::string systemErrorText(int code);

// The last error of the calling thread (errno / GetLastError()).
int lastSystemError();

// A failed Status from an error code, with the system's text.
Status failure(int code);

// A failed Status from the calling thread's last error.
inline Status lastFailure() { return failure(lastSystemError()); }

} // namespace Launcher::Platform
