#pragma once

// Facts about this computer: the operating system, processor, memory, graphics adapters,
// displays, and loading the Vulkan loader. The layer only reads; naming and formatting rules
// live in the diagnostics code on top of it.
// Plain C++ on purpose: this layer is shared by the Linux and Windows builds and knows no Qt.
//
// The Linux readers take the tree they read as an argument whose default is the live system,
// so tests can hand them a fake tree. The Windows half reads the registry, DXGI and the display
// configuration and ignores these arguments.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Launcher::Platform {

// ---- Operating system -----------------------------------------------------------------------

enum class OsFamily { Windows, Linux };

struct OsVersion
{
    OsFamily family = OsFamily::Linux;
    // Windows: the registry's ProductName, DisplayVersion, CurrentBuildNumber and UBR.
    // Linux: the distribution's PRETTY_NAME (else NAME and VERSION), its VERSION_ID, the kernel
    // release and 0.
    std::string productName;
    std::string displayVersion;
    std::string buildNumber;
    std::uint32_t updateBuildRevision = 0;
};

OsVersion readOsVersion(const std::filesystem::path &osRelease = "/etc/os-release",
                        const std::filesystem::path &procRoot = "/proc");

// ---- Processor and memory -------------------------------------------------------------------

// The processor's name as the system reports it (untrimmed); empty when it cannot be read.
std::string readProcessorName(const std::filesystem::path &procRoot = "/proc");

// The number of logical processors online; at least 1.
int logicalProcessorCount();

// Total physical memory in bytes; 0 when the query fails.
std::uint64_t totalPhysicalMemory();

// Hands the memory the process's heap holds free back to the system, where the heap keeps it
// otherwise (glibc keeps what its threads' arenas freed, and rarely returns the middle of a heap).
void releaseFreeHeapMemory();

// ---- Graphics adapters ----------------------------------------------------------------------

struct AdapterEntry
{
    std::string description; // Windows: the adapter's own description; Linux: empty
    std::string vendorName;  // Linux: from the PCI id list when it knows the vendor
    std::string deviceName;  // Linux: from the PCI id list when it knows the device
    std::uint32_t vendorId = 0;
    std::uint32_t deviceId = 0;
    std::uint64_t dedicatedVideoMemory = 0; // 0 where the driver does not tell
};

// The hardware graphics adapters in the system's order; software adapters are left out.
// pciIds is the PCI id list consulted for names (skipped when it does not exist).
std::vector<AdapterEntry> listAdapters(const std::filesystem::path &sysRoot = "/sys",
                                       const std::filesystem::path &pciIds = "/usr/share/misc/pci.ids");

// ---- Displays -------------------------------------------------------------------------------

struct DisplayEntry
{
    std::string friendlyName;  // the monitor's own name (EDID), empty when unknown
    std::string monitorString; // Windows: the first monitor's device string; Linux: empty
    std::string deviceName;    // Windows: "\\.\DISPLAY1"; Linux: the output's name ("HDMI-1")
    int width = 0;             // 0 when the current mode cannot be read
    int height = 0;
    int refreshRate = 0; // Hz
    bool primary = false;
};

// The active displays in the system's order. On Linux: the X server's outputs when DISPLAY is
// set and the server answers, else the connected and enabled connectors of the kernel.
std::vector<DisplayEntry> listDisplays(const std::filesystem::path &sysRoot = "/sys");

#ifndef _WIN32
// The connected and enabled connectors under sysRoot/class/drm (the reader without X).
std::vector<DisplayEntry> listDrmDisplays(const std::filesystem::path &sysRoot = "/sys");
#endif

// The monitor name of an EDID block (its 0xFC descriptor), trimmed; empty when it has none.
std::string edidMonitorName(const std::vector<unsigned char> &edid);

// ---- Vulkan loader --------------------------------------------------------------------------

#ifdef _WIN32
inline constexpr const char *defaultVulkanLoader = "vulkan-1.dll";
#else
inline constexpr const char *defaultVulkanLoader = "libvulkan.so.1";
#endif

// A shared library held open for the lifetime of the object.
class LoadedLibrary
{
public:
    LoadedLibrary() = default;
    ~LoadedLibrary();
    LoadedLibrary(const LoadedLibrary &) = delete;
    LoadedLibrary &operator=(const LoadedLibrary &) = delete;
    LoadedLibrary(LoadedLibrary &&other) noexcept;
    LoadedLibrary &operator=(LoadedLibrary &&other) noexcept;

    bool isLoaded() const { return m_handle != nullptr; }
    // The address of an exported symbol; nullptr when it is missing or nothing is loaded.
    void *symbol(const char *name) const;
    void close();

private:
    friend LoadedLibrary loadVulkanLoader(const std::string &);
    void *m_handle = nullptr;
};

// Loads the Vulkan loader: by name from the system's library folders (on Windows only from the
// system folder), or the file itself when a path is given.
LoadedLibrary loadVulkanLoader(const std::string &library = defaultVulkanLoader);

} // namespace Launcher::Platform
