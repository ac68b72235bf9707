#include "platform/process.h"

#include <charconv>
#include <fstream>
#include <system_error>

namespace Launcher::Platform {

// ---- Running processes ----------------------------------------------------------------------

namespace {

bool parsePid(const std::string &text, std::uint32_t &pid)
{
    if (text.empty())
        return false;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, pid);
    return error == std::errc() && next == end && pid != 0;
}

std::string imageFileName(const std::filesystem::path &processDir)
{
    std::error_code error;
    std::string target = std::filesystem::read_symlink(processDir / "exe", error).string();
    if (error || target.empty())
        return {};
    // The kernel marks a replaced or removed image; the process still runs that program.
    static constexpr std::string_view deletedMark = " (deleted)";
    if (target.size() > deletedMark.size() && target.ends_with(deletedMark))
        target.resize(target.size() - deletedMark.size());
    return std::filesystem::path(target).filename().string();
}

std::string commandName(const std::filesystem::path &processDir)
{
    std::ifstream in(processDir / "comm");
    std::string name;
    std::getline(in, name);
    return name;
}

} // namespace

std::vector<ProcessEntry> listProcesses(const std::filesystem::path &procRoot)
{
    std::vector<ProcessEntry> processes;
    std::error_code error;
    std::filesystem::directory_iterator it(procRoot, error), end;
    for (; !error && it != end; it.increment(error)) {
        ProcessEntry entry;
        if (!parsePid(it->path().filename().string(), entry.pid))
            continue;
        entry.exeFileName = imageFileName(it->path());
        if (entry.exeFileName.empty())
            entry.exeFileName = commandName(it->path());
        // A process that ended while the folder was read leaves nothing behind to compare.
        if (!entry.exeFileName.empty())
            processes.push_back(std::move(entry));
    }
    return processes;
}

} // namespace Launcher::Platform
