#pragma once

// Processes: listing the running ones (and, beside it, starting and watching them).
// Plain C++ on purpose: this layer is shared by the Linux and Windows builds and knows no Qt.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Launcher::Platform {

// ---- Running processes ----------------------------------------------------------------------

struct ProcessEntry
{
    std::uint32_t pid = 0;
    // The file name of the process's executable (no folder), UTF-8. Where the image path cannot
    // be read (another user's process on Linux) the kernel's short command name stands in.
    std::string exeFileName;
};

// The processes running now, in the system's order. An empty list when they cannot be listed.
// procRoot is where the process tree lives; tests hand a fake one.
std::vector<ProcessEntry> listProcesses(const std::filesystem::path &procRoot = "/proc");

} // namespace Launcher::Platform
