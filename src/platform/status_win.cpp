/*
 * Turns Win32 error codes into Status values with a UTF-8 message; lastSystemError has to run
 * before any call that may change the thread's last error.
 */
#include "platform/status.h"
#include "platform/text_win.h"

#include <windows.h>

#include <string_view>

namespace Launcher::Platform {

std::string systemErrorText(int code)
{
    wchar_t *buffer = nullptr;
    // With ALLOCATE_BUFFER the system stores a new block's address in buffer, hence the cast.
    // IGNORE_INSERTS leaves placeholders such as %1 alone, as no arguments are passed.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
        DWORD(code), 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring_view text(buffer, buffer ? length : 0);
    // The system's texts end with a line break. A code Windows has no text for gives "".
    const auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    // The view points into the system's block, so the copy precedes LocalFree.
    std::string message = toUtf8(text);
    if (buffer)
        LocalFree(buffer);
    return message;
}

int lastSystemError()
{
    return int(GetLastError());
}

Status failure(int code)
{
    return Status{false, code, systemErrorText(code)};
}

} // namespace Launcher::Platform
