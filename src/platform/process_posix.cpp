#include "platform/process.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <system_error>
#include <time.h>
#include <unistd.h>

namespace Launcher::Platform {

// ---- Running processes ----------------------------------------------------------------------

namespace {

// The kernel marks a replaced or removed image; the process still runs that program.
void stripDeletedMark(std::string &target)
{
    static constexpr std::string_view deletedMark = " (deleted)";
    if (target.size() > deletedMark.size() && target.ends_with(deletedMark))
        target.resize(target.size() - deletedMark.size());
}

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
    stripDeletedMark(target);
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

// ---- Starting, watching and opening processes ----------------------------------------------

namespace {

int openPidFd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// The entries of an environment block, as the NUL-ended strings execve wants.
std::vector<char *> environmentPointers(std::string &block)
{
    std::vector<char *> pointers;
    for (std::size_t at = 0; at < block.size() && block[at] != '\0';) {
        pointers.push_back(block.data() + at);
        at = block.find('\0', at);
        if (at == std::string::npos)
            break;
        ++at;
    }
    pointers.push_back(nullptr);
    return pointers;
}

class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

} // namespace

Process::~Process()
{
    close();
}

Process::Process(Process &&other) noexcept
    : m_handle(other.m_handle)
    , m_id(other.m_id)
    , m_child(other.m_child)
{
    other.m_handle = InvalidHandle;
    other.m_id = 0;
}

Process &Process::operator=(Process &&other) noexcept
{
    if (this != &other) {
        close();
        m_handle = other.m_handle;
        m_id = other.m_id;
        m_child = other.m_child;
        other.m_handle = InvalidHandle;
        other.m_id = 0;
    }
    return *this;
}

void Process::close()
{
    if (m_handle != InvalidHandle)
        ::close(int(m_handle));
    m_handle = InvalidHandle;
}

Status Process::exitCode(int *code) const
{
    // Only the parent may collect a status; an adopted process's code is not ours to know.
    if (!isValid() || !m_child)
        return failure(ECHILD);
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid_t(m_id), &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result < 0)
        return lastFailure();
    if (result == 0)
        return failure(EBUSY);
    if (WIFEXITED(status))
        *code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        *code = 128 + WTERMSIG(status);
    else
        *code = 0;
    return {};
}

Status spawnProcess(const SpawnRequest &request, Process *process)
{
    SpawnSetup setup;
    // Detached from the launcher's session and descriptors, reading nothing from its terminal.
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (!request.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, request.workingDirectory.c_str());
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);

    sigset_t noSignals;
    sigemptyset(&noSignals);
    posix_spawnattr_setsigmask(&setup.attributes, &noSignals);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);

    // The folder change happens before the program is looked up; like the Windows call, a
    // relative program path names a file from the launcher's folder, not the game's.
    std::error_code absoluteError;
    const std::filesystem::path program = std::filesystem::absolute(request.program, absoluteError);
    std::string programText = (absoluteError ? request.program : program).string();
    std::vector<std::string> argumentTexts = request.arguments;
    std::vector<char *> argv;
    argv.push_back(programText.data());
    for (std::string &argument : argumentTexts)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::string block = request.environmentBlock;
    std::vector<char *> envp = environmentPointers(block);

    pid_t pid = 0;
    const int error =
        ::posix_spawn(&pid, programText.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
    if (error != 0)
        return failure(error);

    const int pidFd = openPidFd(pid);
    if (pidFd < 0) {
        // A process nobody can watch would outlive every report about it: take it back.
        const Status status = lastFailure();
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return status;
    }
    process->close();
    process->m_handle = pidFd;
    process->m_id = std::uint32_t(pid);
    process->m_child = true;
    return {};
}

Status openProcess(std::uint32_t pid, Process *process)
{
    if (pid == 0)
        return failure(ESRCH);
    const int pidFd = openPidFd(pid_t(pid));
    if (pidFd < 0)
        return lastFailure();
    process->close();
    process->m_handle = pidFd;
    process->m_id = pid;
    process->m_child = false;
    return {};
}

namespace {

std::string processFile(const Process &process, const char *name)
{
    return "/proc/" + std::to_string(process.id()) + '/' + name;
}

// The id may have been reused since the process was opened; its pidfd knows. Asked after a
// read, so that what was read belongs to the process that was opened.
Status stillTheOpenedProcess(const Process &process)
{
    if (::syscall(SYS_pidfd_send_signal, int(process.waitHandle()), 0, nullptr, 0) != 0)
        return lastFailure();
    return {};
}

Status readWholeFile(const std::string &path, std::string *text)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return lastFailure();
    text->clear();
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            const Status status = lastFailure();
            ::close(fd);
            return status;
        }
        if (got == 0)
            break;
        text->append(buffer, std::size_t(got));
    }
    ::close(fd);
    return {};
}

// The stat line's start time, in clock ticks after boot. The command name in parentheses may
// itself hold blanks and parentheses, so the fields are counted from its last ')'.
bool startTicksFromStat(const std::string &stat, unsigned long long &ticks)
{
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos)
        return false;
    constexpr int startTimeField = 22; // the name is field 2, the state after it field 3
    std::size_t at = nameEnd + 1;
    for (int field = 3; field < startTimeField && at != std::string::npos; ++field)
        at = stat.find(' ', at + 1);
    if (at == std::string::npos)
        return false;
    ++at;
    const char *end = stat.data() + stat.size();
    const auto [next, error] = std::from_chars(stat.data() + at, end, ticks);
    return error == std::errc() && next != stat.data() + at;
}

std::chrono::nanoseconds clockNow(clockid_t clock)
{
    timespec now = {};
    ::clock_gettime(clock, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

Status processImagePath(const Process &process, std::filesystem::path *path)
{
    if (!process.isValid())
        return failure(EBADF);
    const std::string link = processFile(process, "exe");
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size());
    if (length < 0)
        return lastFailure();
    target.resize(std::size_t(length));
    if (const Status alive = stillTheOpenedProcess(process); !alive)
        return alive;
    stripDeletedMark(target);
    *path = target;
    return {};
}

Status processStartTime(const Process &process, std::chrono::system_clock::time_point *time)
{
    if (!process.isValid())
        return failure(EBADF);
    std::string stat;
    if (const Status read = readWholeFile(processFile(process, "stat"), &stat); !read)
        return read;
    unsigned long long ticks = 0;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!startTicksFromStat(stat, ticks) || ticksPerSecond <= 0)
        return failure(EPROTO);
    if (const Status alive = stillTheOpenedProcess(process); !alive)
        return alive;
    // The kernel counts the start on the boot clock, which goes on through a suspend; the
    // distance back from now on that clock is the same distance on the wall clock.
    const auto sinceBoot = std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::duration<double>(double(ticks) / double(ticksPerSecond)));
    const auto age = clockNow(CLOCK_BOOTTIME) - sinceBoot;
    const auto wallNow = clockNow(CLOCK_REALTIME);
    *time = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(wallNow - age));
    return {};
}

Status processCommand(const Process &process, ProcessCommand *command)
{
    if (!process.isValid())
        return failure(EBADF);
    std::string text;
    if (const Status read = readWholeFile(processFile(process, "cmdline"), &text); !read)
        return read;
    if (const Status alive = stillTheOpenedProcess(process); !alive)
        return alive;
    command->commandLine.clear();
    command->arguments.clear();
    // Each argument ends with a NUL; a process that rewrote its arguments may leave the last
    // one unended.
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\0', at);
        if (end == std::string::npos)
            end = text.size();
        command->arguments.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return {};
}

} // namespace Launcher::Platform
