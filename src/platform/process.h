#pragma once

// Processes: listing the running ones (and, beside it, starting and watching them).
// Plain C++ on purpose: this layer is shared by the Linux and Windows builds and knows no Qt.

#include "platform/status.h"

#include <chrono>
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

// ---- Starting, watching and opening processes ----------------------------------------------

struct SpawnRequest
{
    std::filesystem::path program;
    // Linux hands the program these arguments as a list (the program's own name comes first
    // by itself); Windows hands it commandLine, which already quotes the program and them.
    std::vector<std::string> arguments;
    std::string commandLine;
    // "NAME=VALUE" entries, each ended by a NUL, then one more NUL; UTF-8.
    std::string environmentBlock;
    std::filesystem::path workingDirectory;
};

// A process this program created or opened, held until its exit has been handled.
// Move-only: the handle is closed exactly once. Closing it never stops the process.
class Process
{
public:
    Process() = default;
    ~Process();
    Process(Process &&other) noexcept;
    Process &operator=(Process &&other) noexcept;
    Process(const Process &) = delete;
    Process &operator=(const Process &) = delete;

    bool isValid() const { return m_handle != InvalidHandle; }
    std::uint32_t id() const { return m_id; }

    // What an event loop waits on for the exit: a pidfd that turns readable on Linux, a
    // process handle that turns signalled on Windows.
    std::intptr_t waitHandle() const { return m_handle; }

    // The exit code once the process has ended: 128 + the signal for a death by signal on
    // Linux. Fails while it runs, and on Linux for a process that is not our child, whose
    // code the system does not tell.
    Status exitCode(int *code) const;

    void close();

private:
    friend Status spawnProcess(const SpawnRequest &, Process *);
    friend Status openProcess(std::uint32_t, Process *);

    static constexpr std::intptr_t InvalidHandle = -1;
    std::intptr_t m_handle = InvalidHandle;
    std::uint32_t m_id = 0;
    bool m_child = false;
};

// Starts the program in a session (console) of its own, with exactly the given environment
// and working folder and nothing inherited but the standard output and error.
Status spawnProcess(const SpawnRequest &request, Process *process);

// Opens a running process to wait for it and read its image path.
Status openProcess(std::uint32_t pid, Process *process);

// The full path of the program file the process runs.
Status processImagePath(const Process &process, std::filesystem::path *path);

// When the system created the process (to about a hundredth of a second on Linux).
Status processStartTime(const Process &process, std::chrono::system_clock::time_point *time);

// How the process was started, as the system keeps it: on Windows the command line as one
// text (commandLine; Windows 8.1 and later), on Linux the argument list with the program's
// own name first (arguments). The other member stays empty.
struct ProcessCommand
{
    std::string commandLine;
    std::vector<std::string> arguments;
};
Status processCommand(const Process &process, ProcessCommand *command);

} // namespace Launcher::Platform
