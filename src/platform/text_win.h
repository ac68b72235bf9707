#pragma once

// Text conversions between the layer's UTF-8 and the wide strings of the Windows calls.
// Windows sources only.

#include <string>
#include <string_view>

namespace Launcher::Platform {

// UTF-8 to UTF-16; embedded NULs are kept, invalid sequences become U+FFFD.
std::wstring toWide(std::string_view text);

// UTF-16 to UTF-8; embedded NULs are kept, unpaired surrogates become U+FFFD.
std::string toUtf8(std::wstring_view text);

} // namespace Launcher::Platform
