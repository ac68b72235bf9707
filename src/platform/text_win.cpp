/*
 * Converts text between UTF-8 and UTF-16 with paired Windows calls: the first measures, the second
 * fills a string of exactly that length.
 */
#include "platform/text_win.h"

#include <windows.h>

namespace Launcher::Platform {

std::wstring toWide(std::string_view text)
{
    if (text.empty())
        return {};
    // The explicit length means no terminator is counted or written.
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
    return wide;
}

std::string toUtf8(std::wstring_view text)
{
    // Windows rejects a length of 0, so empty text returns early.
    if (text.empty())
        return {};
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string narrow(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
    return narrow;
}

} // namespace Launcher::Platform
