#include "platform/system.h"

#include <string_view>
#include <utility>

namespace Launcher::Platform {

std::string edidMonitorName(const std::vector<unsigned char> &edid)
{
    // Four 18-byte descriptors from offset 54; a display descriptor starts with three zero bytes
    // and its type (0xFC: the monitor name), then 13 bytes of text ended by a line feed.
    static constexpr std::size_t firstDescriptor = 54;
    static constexpr std::size_t descriptorSize = 18;
    if (edid.size() < 128)
        return {};
    for (std::size_t offset = firstDescriptor; offset + descriptorSize <= 126; offset += descriptorSize) {
        if (edid[offset] != 0 || edid[offset + 1] != 0 || edid[offset + 2] != 0 || edid[offset + 3] != 0xFC)
            continue;
        std::string_view name(reinterpret_cast<const char *>(edid.data()) + offset + 5, 13);
        name = name.substr(0, name.find('\n'));
        const auto first = name.find_first_not_of(" \t\r");
        if (first == std::string_view::npos)
            return {};
        return std::string(name.substr(first, name.find_last_not_of(" \t\r") - first + 1));
    }
    return {};
}

// Only opening, looking up and closing differ between the systems.
LoadedLibrary::~LoadedLibrary()
{
    close();
}

LoadedLibrary::LoadedLibrary(LoadedLibrary &&other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr))
{
}

LoadedLibrary &LoadedLibrary::operator=(LoadedLibrary &&other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, nullptr);
    }
    return *this;
}

} // namespace Launcher::Platform
