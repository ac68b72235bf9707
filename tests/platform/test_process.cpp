#include "platform/process.h"
#include "temptree.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher::Platform;
namespace fs = std::filesystem;

// This test program doubles as the child it starts: with PROCESS_TEST_CHILD in its environment
// it does what the variables below ask, before doctest's main ever runs.
//   PROCESS_TEST_RECORD  file to write "arg:", "cwd:", "env:" lines and the facts below into
//   PROCESS_TEST_FD      a descriptor number the parent had open: "fd-open:" 1 or 0
//   PROCESS_TEST_SLEEP_MS, PROCESS_TEST_EXIT, PROCESS_TEST_SIGNAL
namespace {

#ifndef _WIN32
extern "C" char **environ;

int runAsChild(int argc, char **argv)
{
    if (const char *recordPath = std::getenv("PROCESS_TEST_RECORD")) {
        std::ofstream record(recordPath);
        for (int i = 1; i < argc; ++i)
            record << "arg:" << argv[i] << '\n';
        record << "cwd:" << fs::current_path().string() << '\n';
        for (char **entry = environ; *entry; ++entry)
            record << "env:" << *entry << '\n';
        record << "stdin:" << fs::read_symlink("/proc/self/fd/0").string() << '\n';
        record << "own-session:" << (getsid(0) == getpid()) << '\n';
        if (const char *fd = std::getenv("PROCESS_TEST_FD"))
            record << "fd-open:" << (fcntl(std::atoi(fd), F_GETFD) != -1) << '\n';
    }
    if (const char *sleepMs = std::getenv("PROCESS_TEST_SLEEP_MS"))
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(sleepMs)));
    if (const char *signal = std::getenv("PROCESS_TEST_SIGNAL"))
        ::raise(std::atoi(signal));
    const char *exitCode = std::getenv("PROCESS_TEST_EXIT");
    return exitCode ? std::atoi(exitCode) : 0;
}

std::vector<std::string> commandLineOfSelf()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    while (std::getline(file, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

[[maybe_unused]] const bool childRan = [] {
    if (!std::getenv("PROCESS_TEST_CHILD"))
        return false;
    std::vector<std::string> arguments = commandLineOfSelf();
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    std::exit(runAsChild(int(argv.size()), argv.data()));
}();

fs::path selfPath()
{
    return fs::read_symlink("/proc/self/exe");
}

bool waitForExit(const Process &process, int timeoutMs)
{
    pollfd watch{int(process.waitHandle()), POLLIN, 0};
    return ::poll(&watch, 1, timeoutMs) == 1;
}

std::string environmentBlock(const std::vector<std::string> &entries)
{
    std::string block;
    for (const std::string &entry : entries)
        block += entry + '\0';
    return block + '\0';
}

struct ScratchFolder
{
    fs::path path;
    ScratchFolder()
    {
        path = fs::temp_directory_path() / ("process-test-" + std::to_string(getpid()));
        fs::create_directories(path);
    }
    ~ScratchFolder() { fs::remove_all(path); }
};

std::vector<std::string> recordLines(const fs::path &file, const std::string &kind)
{
    std::ifstream in(file);
    std::vector<std::string> values;
    for (std::string line; std::getline(in, line);)
        if (line.rfind(kind + ":", 0) == 0)
            values.push_back(line.substr(kind.size() + 1));
    return values;
}

SpawnRequest childRequest(const ScratchFolder &scratch, std::vector<std::string> environment)
{
    environment.push_back("PROCESS_TEST_CHILD=1");
    SpawnRequest request;
    request.program = selfPath();
    request.workingDirectory = scratch.path;
    request.environmentBlock = environmentBlock(environment);
    return request;
}

// Starts the request and returns its exit code (or -1 when it did not end in time).
int runToExit(const SpawnRequest &request)
{
    Process process;
    REQUIRE(spawnProcess(request, &process).ok);
    REQUIRE(process.isValid());
    if (!waitForExit(process, 10000)) {
        ::kill(pid_t(process.id()), SIGKILL);
        ::waitpid(pid_t(process.id()), nullptr, 0);
        return -1;
    }
    int code = -1;
    CHECK(process.exitCode(&code).ok);
    return code;
}
#endif

} // namespace

#ifndef _WIN32

TEST_CASE("a started program gets exactly its arguments, folder and environment")
{
    ScratchFolder scratch;
    const fs::path record = scratch.path / "record.txt";
    fs::create_directories(scratch.path / "game root");
    // A descriptor the launcher has open must not reach the game.
    // Numbered high so the child's own files cannot take the same number.
    const int opened = ::open("/dev/null", O_RDONLY);
    const int leaked = ::fcntl(opened, F_DUPFD, 100);
    ::close(opened);
    REQUIRE(leaked >= 100);

    SpawnRequest request = childRequest(scratch, {"PROCESS_TEST_RECORD=" + record.string(),
                                                  "PROCESS_TEST_FD=" + std::to_string(leaked),
                                                  "PROCESS_TEST_EXIT=3", "CDPC_SWITCH=1"});
    request.workingDirectory = scratch.path / "game root";
    request.arguments = {"--no-launcher", "", "say \"hi\" there", "back\\slash"};
    request.commandLine = "ignored on this system";

    CHECK(runToExit(request) == 3);
    ::close(leaked);

    CHECK(recordLines(record, "arg") == request.arguments);
    CHECK(recordLines(record, "cwd") == std::vector<std::string>{(scratch.path / "game root").string()});
    CHECK(recordLines(record, "env") == std::vector<std::string>{"PROCESS_TEST_RECORD=" + record.string(),
                                                                 "PROCESS_TEST_FD=" + std::to_string(leaked),
                                                                 "PROCESS_TEST_EXIT=3", "CDPC_SWITCH=1",
                                                                 "PROCESS_TEST_CHILD=1"});
    CHECK(recordLines(record, "stdin") == std::vector<std::string>{"/dev/null"});
    CHECK(recordLines(record, "own-session") == std::vector<std::string>{"1"});
    CHECK(recordLines(record, "fd-open") == std::vector<std::string>{"0"});
}

TEST_CASE("exit codes: a plain exit and a death by signal")
{
    ScratchFolder scratch;
    CHECK(runToExit(childRequest(scratch, {})) == 0);
    CHECK(runToExit(childRequest(scratch, {"PROCESS_TEST_EXIT=255"})) == 255);
    CHECK(runToExit(childRequest(scratch, {"PROCESS_TEST_SIGNAL=" + std::to_string(SIGKILL)})) ==
          128 + SIGKILL);
    CHECK(runToExit(childRequest(scratch, {"PROCESS_TEST_SIGNAL=" + std::to_string(SIGSEGV)})) ==
          128 + SIGSEGV);
}

TEST_CASE("a start that cannot happen fails with the system's reason and holds nothing")
{
    ScratchFolder scratch;
    SUBCASE("missing program")
    {
        SpawnRequest request = childRequest(scratch, {});
        request.program = scratch.path / "no-such-game";
        Process process;
        const Status status = spawnProcess(request, &process);
        CHECK_FALSE(status.ok);
        CHECK(status.errorCode == ENOENT);
        CHECK_FALSE(status.errorText.empty());
        CHECK_FALSE(process.isValid());
    }
    SUBCASE("working folder is a file")
    {
        std::ofstream(scratch.path / "file").put('x');
        SpawnRequest request = childRequest(scratch, {});
        request.workingDirectory = scratch.path / "file";
        Process process;
        const Status status = spawnProcess(request, &process);
        CHECK_FALSE(status.ok);
        CHECK(status.errorCode == ENOTDIR);
        CHECK_FALSE(process.isValid());
    }
}

TEST_CASE("the exit code is only known once the process has ended")
{
    ScratchFolder scratch;
    Process process;
    REQUIRE(
        spawnProcess(childRequest(scratch, {"PROCESS_TEST_SLEEP_MS=300", "PROCESS_TEST_EXIT=7"}), &process)
            .ok);
    int code = -1;
    CHECK_FALSE(process.exitCode(&code).ok);
    CHECK(code == -1);
    REQUIRE(waitForExit(process, 10000));
    CHECK(process.exitCode(&code).ok);
    CHECK(code == 7);
}

TEST_CASE("an opened process: image path, exit seen, code unknown; closing leaves it running")
{
    ScratchFolder scratch;
    // A copy of the program that is deleted while it runs: its path still reads as it was.
    const fs::path copy = scratch.path / "Game Copy.exe";
    fs::copy_file(selfPath(), copy);
    SpawnRequest request = childRequest(scratch, {"PROCESS_TEST_SLEEP_MS=800"});
    request.program = copy;
    Process started;
    REQUIRE(spawnProcess(request, &started).ok);
    const std::uint32_t pid = started.id();
    started.close(); // the handle goes, the process stays
    fs::remove(copy);

    Process opened;
    REQUIRE(openProcess(pid, &opened).ok);
    CHECK(opened.id() == pid);
    fs::path image;
    REQUIRE(processImagePath(opened, &image).ok);
    CHECK(image == copy);

    CHECK(waitForExit(opened, 10000));
    int code = -1;
    const Status status = opened.exitCode(&code);
    CHECK_FALSE(status.ok);
    CHECK(status.errorCode == ECHILD);
    int waitStatus = 0;
    CHECK(::waitpid(pid_t(pid), &waitStatus, 0) == pid_t(pid));
    CHECK(WIFEXITED(waitStatus));
}

TEST_CASE("opening a process that is gone fails")
{
    ScratchFolder scratch;
    Process process;
    REQUIRE(spawnProcess(childRequest(scratch, {}), &process).ok);
    const std::uint32_t pid = process.id();
    REQUIRE(waitForExit(process, 10000));
    int code = -1;
    REQUIRE(process.exitCode(&code).ok);

    Process opened;
    const Status status = openProcess(pid, &opened);
    CHECK_FALSE(status.ok);
    CHECK(status.errorCode == ESRCH);
    CHECK_FALSE(opened.isValid());
    CHECK_FALSE(openProcess(0, &opened).ok);
}

TEST_CASE("a moved process handle is closed once, by its new owner")
{
    ScratchFolder scratch;
    Process first;
    REQUIRE(spawnProcess(childRequest(scratch, {"PROCESS_TEST_EXIT=4"}), &first).ok);
    Process second = std::move(first);
    CHECK_FALSE(first.isValid());
    REQUIRE(second.isValid());
    REQUIRE(waitForExit(second, 10000));
    int code = -1;
    CHECK(second.exitCode(&code).ok);
    CHECK(code == 4);
}

#endif

// ---- Running processes ----

namespace {

std::map<std::uint32_t, std::string> byPid(const std::vector<ProcessEntry> &processes)
{
    std::map<std::uint32_t, std::string> names;
    for (const ProcessEntry &process : processes)
        names[process.pid] = process.exeFileName;
    return names;
}

} // namespace

#ifndef _WIN32
TEST_CASE("the process list reads each process's image name from a proc tree")
{
    TempTree proc;
    proc.makeFolder("100");
    std::filesystem::create_symlink("/opt/games/CindralPC.exe", proc.path("100/exe"));
    proc.makeFolder("101");
    // A running program whose file was replaced keeps its name.
    std::filesystem::create_symlink("/opt/games/NocturnPC.exe (deleted)", proc.path("101/exe"));
    // Another user's process: no readable image, its short name stands in.
    proc.write("102/comm", "kworker/0:1\n");
    proc.makeFolder("103"); // ended while the list was read
    proc.write("self/comm", "test\n");
    proc.write("cpuinfo", "model name : x\n");
    proc.makeFolder("12ab");

    const auto names = byPid(listProcesses(proc.root()));
    CHECK(names == std::map<std::uint32_t, std::string>{
                       {100, "CindralPC.exe"}, {101, "NocturnPC.exe"}, {102, "kworker/0:1"}});
}

TEST_CASE("the process list of a missing tree is empty")
{
    TempTree tree;
    CHECK(listProcesses(tree.path("no-proc")).empty());
}
#endif

TEST_CASE("the live process list holds this test")
{
    const auto processes = listProcesses();
#ifdef _WIN32
    const std::uint32_t self = std::uint32_t(_getpid());
#else
    const std::uint32_t self = std::uint32_t(getpid());
#endif
    const auto it = std::find_if(processes.begin(), processes.end(),
                                 [&](const ProcessEntry &process) { return process.pid == self; });
    REQUIRE(it != processes.end());
    CHECK(it->exeFileName.starts_with("tst_platform"));
}
