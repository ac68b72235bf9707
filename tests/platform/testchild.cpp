#include "testchild.h"

#include "platform/files.h"

#include <doctest/doctest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <optional>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

extern "C" char **environ;
#endif

using namespace Launcher::Platform;
namespace fs = std::filesystem;

namespace TestChild {

namespace {

#ifdef _WIN32

// The narrow C runtime reads variables in the ANSI code page; the child's paths need all of
// Unicode.
std::optional<std::string> variable(const char *name)
{
    const std::wstring wideName(name, name + std::strlen(name));
    const DWORD size = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0)
        return std::nullopt;
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(wideName.c_str(), value.data(), size));
    return utf8(fs::path(value));
}

std::vector<std::string> ownArguments()
{
    std::vector<std::string> arguments = commandLineArguments(0, nullptr);
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}

std::vector<std::string> ownEnvironment()
{
    std::vector<std::string> entries;
    wchar_t *block = GetEnvironmentStringsW();
    for (const wchar_t *entry = block; entry && *entry; entry += std::wcslen(entry) + 1)
        entries.push_back(utf8(fs::path(entry)));
    FreeEnvironmentStringsW(block);
    return entries;
}

bool handleIsOpen(const std::string &value)
{
    DWORD flags = 0;
    return GetHandleInformation(reinterpret_cast<HANDLE>(std::uintptr_t(std::stoull(value))), &flags);
}

bool hold(const fs::path &file)
{
    // Like the game: open for writing and share nothing, so nobody can open it to read.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle != INVALID_HANDLE_VALUE; // released when the child exits
}

[[noreturn]] void exitWith(const std::optional<std::string> &code)
{
    ExitProcess(code ? UINT(std::stoul(*code, nullptr, 0)) : 0u);
}

#else

std::optional<std::string> variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::vector<std::string> ownArguments()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(file, argument, '\0'))
        arguments.push_back(argument);
    if (!arguments.empty())
        arguments.erase(arguments.begin());
    return arguments;
}

std::vector<std::string> ownEnvironment()
{
    std::vector<std::string> entries;
    for (char **entry = environ; *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

bool handleIsOpen(const std::string &value)
{
    return ::fcntl(std::stoi(value), F_GETFD) != -1;
}

bool hold(const fs::path &file)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0; // released when the child exits
}

[[noreturn]] void exitWith(const std::optional<std::string> &code)
{
    if (const auto signal = variable("PROCESS_TEST_SIGNAL"))
        ::raise(std::stoi(*signal));
    std::exit(code ? std::stoi(*code) : 0);
}

#endif

[[noreturn]] void runAsChild()
{
    if (const auto recordPath = variable("PROCESS_TEST_RECORD")) {
        std::ofstream record(utf8Path(*recordPath), std::ios::binary);
        for (const std::string &argument : ownArguments())
            record << "arg:" << argument << '\n';
        record << "cwd:" << utf8(fs::current_path()) << '\n';
        for (const std::string &entry : ownEnvironment())
            record << "env:" << entry << '\n';
#ifndef _WIN32
        record << "stdin:" << fs::read_symlink("/proc/self/fd/0").string() << '\n';
        record << "own-session:" << (getsid(0) == getpid()) << '\n';
#endif
        if (const auto handle = variable("PROCESS_TEST_HANDLE"))
            record << "handle-open:" << handleIsOpen(*handle) << '\n';
    }
    if (const auto held = variable("PROCESS_TEST_HOLD"); held && hold(utf8Path(*held)))
        std::ofstream(utf8Path(*held + ".held")).put('1');
    if (const auto sleepMs = variable("PROCESS_TEST_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(*sleepMs)));
    exitWith(variable("PROCESS_TEST_EXIT"));
}

[[maybe_unused]] const bool childRan = [] {
    if (variable("PROCESS_TEST_CHILD"))
        runAsChild();
    return false;
}();

} // namespace

std::string environmentBlock(const std::vector<std::string> &entries)
{
    std::string block;
    for (const std::string &entry : entries)
        block += entry + '\0';
    return block + '\0';
}

SpawnRequest request(const fs::path &folder, std::vector<std::string> environment)
{
    environment.push_back("PROCESS_TEST_CHILD=1");
    SpawnRequest request;
    request.program = programPath();
    request.commandLine = "\"" + utf8(request.program) + "\"";
    request.workingDirectory = folder;
    request.environmentBlock = environmentBlock(environment);
    return request;
}

bool waitForExit(const Process &process, int timeoutMs)
{
#ifdef _WIN32
    return WaitForSingleObject(reinterpret_cast<HANDLE>(process.waitHandle()), DWORD(timeoutMs)) ==
           WAIT_OBJECT_0;
#else
    pollfd watch{int(process.waitHandle()), POLLIN, 0};
    return ::poll(&watch, 1, timeoutMs) == 1;
#endif
}

void stop(const Process &process)
{
#ifdef _WIN32
    TerminateProcess(reinterpret_cast<HANDLE>(process.waitHandle()), 1);
    WaitForSingleObject(reinterpret_cast<HANDLE>(process.waitHandle()), 10000);
#else
    ::kill(pid_t(process.id()), SIGKILL);
    ::waitpid(pid_t(process.id()), nullptr, 0);
#endif
}

int runToExit(const SpawnRequest &request)
{
    Process process;
    REQUIRE(spawnProcess(request, &process).ok);
    REQUIRE(process.isValid());
    if (!waitForExit(process, TestSupport::kWaitBoundMs)) {
        stop(process);
        return -1;
    }
    int code = -1;
    CHECK(process.exitCode(&code).ok);
    return code;
}

std::vector<std::string> recordLines(const fs::path &file, const std::string &kind)
{
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> values;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kind + ":", 0) == 0)
            values.push_back(line.substr(kind.size() + 1));
    return values;
}

bool waitForFile(const fs::path &path, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs && !fs::exists(path); waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(path);
}

std::string utf8(const fs::path &path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

fs::path utf8Path(const std::string &text)
{
    return fs::path(std::u8string(text.begin(), text.end()));
}

std::uint32_t currentProcessId()
{
#ifdef _WIN32
    return std::uint32_t(GetCurrentProcessId());
#else
    return std::uint32_t(getpid());
#endif
}

} // namespace TestChild
