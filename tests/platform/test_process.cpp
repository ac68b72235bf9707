#include "platform/files.h"
#include "platform/process.h"
#include "temptree.h"
#include "testchild.h"
#include "waitbound.h"
#include "wine.h"

#include <doctest/doctest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher::Platform;
using namespace TestChild;
namespace fs = std::filesystem;

namespace {

// A handle (a descriptor on Linux) open in this process and inheritable, numbered high so that
// the child's own files and handles cannot take the same number.
class InheritableHandle
{
public:
    InheritableHandle()
    {
#ifdef _WIN32
        for (int i = 0; i < 300; ++i)
            m_fillers.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        SetHandleInformation(m_fillers.back(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
        m_value = std::to_string(reinterpret_cast<std::uintptr_t>(m_fillers.back()));
#else
        const int opened = ::open("/dev/null", O_RDONLY); // no O_CLOEXEC: inheritable
        m_fd = ::fcntl(opened, F_DUPFD, 100);
        ::close(opened);
        m_value = std::to_string(m_fd);
#endif
    }
    ~InheritableHandle()
    {
#ifdef _WIN32
        for (HANDLE handle : m_fillers)
            CloseHandle(handle);
#else
        ::close(m_fd);
#endif
    }
    InheritableHandle(const InheritableHandle &) = delete;
    InheritableHandle &operator=(const InheritableHandle &) = delete;

    const std::string &value() const
    {
        return m_value;
    }

private:
#ifdef _WIN32
    std::vector<HANDLE> m_fillers;
#else
    int m_fd = -1;
#endif
    std::string m_value;
};

} // namespace

// ---- Starting and exit codes ----

TEST_CASE("a started program gets exactly its arguments, folder and environment")
{
    TempTree scratch;
    const fs::path record = scratch.path("record.txt");
    const fs::path folder = scratch.root() / utf8Path("game root \xC3\xBC"); // "ü"
    fs::create_directory(folder);
    InheritableHandle leaked;
    REQUIRE(std::stoull(leaked.value()) >= 100);

    const std::vector<std::string> environment = {
        "PROCESS_TEST_RECORD=" + utf8(record), "PROCESS_TEST_HANDLE=" + leaked.value(), "PROCESS_TEST_EXIT=3",
        "CDPC_PLAYER=\xD0\x98\xD0\xB3\xD1\x80\xD0\xBE\xD0\xBA"}; // "Игрок"
    SpawnRequest request = TestChild::request(folder, environment);
    request.arguments = {"--no-launcher", "", "say \"hi\" there", "back\\slash",
                         "\xD0\xA1\xD0\xB5\xD0\xB9\xD0\xB2"};
    // Windows hands the program this line alone; Linux hands it the list above.
    request.commandLine +=
        " --no-launcher \"\" \"say \\\"hi\\\" there\" back\\slash \xD0\xA1\xD0\xB5\xD0\xB9\xD0\xB2";

    CHECK(runToExit(request) == 3);

    CHECK(recordLines(record, "arg") == request.arguments);
    CHECK(recordLines(record, "cwd") == std::vector<std::string>{utf8(folder)});
    std::vector<std::string> expected = environment;
    expected.push_back("PROCESS_TEST_CHILD=1");
    std::vector<std::string> seen = recordLines(record, "env");
#ifdef _WIN32
    // Wine appends variables of its own after the block (WINE..., SystemDrive, SystemRoot);
    // Windows hands over the block alone.
    const auto isWines = [](const std::string &entry) {
        return entry.starts_with("WINE") || entry.starts_with("SystemDrive=") ||
               entry.starts_with("SystemRoot=");
    };
    if (seen.size() > expected.size())
        seen.erase(std::remove_if(seen.begin() + std::ptrdiff_t(expected.size()), seen.end(), isWines),
                   seen.end());
#endif
    CHECK(seen == expected);
    // Nothing of the launcher's own handles reaches the game.
    CHECK(recordLines(record, "handle-open") == std::vector<std::string>{"0"});
#ifndef _WIN32
    CHECK(recordLines(record, "stdin") == std::vector<std::string>{"/dev/null"});
    CHECK(recordLines(record, "own-session") == std::vector<std::string>{"1"});
#endif
}

TEST_CASE("a relative program path is found from this program's folder, not the new working folder")
{
    TempTree scratch;
    const fs::path record = scratch.path("record.txt");
    const fs::path folder = scratch.root() / "game root";
    fs::create_directory(folder);
    SpawnRequest request = TestChild::request(folder, {"PROCESS_TEST_RECORD=" + utf8(record)});
    request.program = fs::relative(request.program);
    REQUIRE(request.program.is_relative());

    CHECK(runToExit(request) == 0);
    CHECK(recordLines(record, "cwd") == std::vector<std::string>{utf8(folder)});
}

TEST_CASE("exit codes come back whole")
{
    TempTree scratch;
    CHECK(runToExit(TestChild::request(scratch.root(), {})) == 0);
    CHECK(runToExit(TestChild::request(scratch.root(), {"PROCESS_TEST_EXIT=255"})) == 255);
#ifdef _WIN32
    // A crash ends the game with its exception code: all 32 bits must survive.
    CHECK(runToExit(TestChild::request(scratch.root(), {"PROCESS_TEST_EXIT=0xC0000005"})) == int(0xC0000005));
#else
    // A death by signal is 128 + the signal.
    CHECK(runToExit(TestChild::request(scratch.root(), {"PROCESS_TEST_SIGNAL=" + std::to_string(SIGKILL)})) ==
          128 + SIGKILL);
    CHECK(runToExit(TestChild::request(scratch.root(), {"PROCESS_TEST_SIGNAL=" + std::to_string(SIGSEGV)})) ==
          128 + SIGSEGV);
#endif
}

TEST_CASE("a start that cannot happen fails with the system's reason and holds nothing")
{
    TempTree scratch;
#ifdef _WIN32
    const int missingProgram = ERROR_FILE_NOT_FOUND;
    const int folderIsAFile = ERROR_DIRECTORY;
#else
    const int missingProgram = ENOENT;
    const int folderIsAFile = ENOTDIR;
#endif
    SpawnRequest request = TestChild::request(scratch.root(), {});
    SUBCASE("missing program")
    {
        request.program = scratch.path("no-such-game.exe");
        request.commandLine = "\"" + utf8(request.program) + "\"";
        Process process;
        const Status status = spawnProcess(request, &process);
        CHECK_FALSE(status.ok);
        CHECK(status.errorCode == missingProgram);
        CHECK_FALSE(status.errorText.empty());
        CHECK_FALSE(process.isValid());
    }
    SUBCASE("working folder is a file")
    {
        request.workingDirectory = scratch.write("file", "x");
        Process process;
        const Status status = spawnProcess(request, &process);
        CHECK_FALSE(status.ok);
        CHECK(status.errorCode == folderIsAFile);
        CHECK_FALSE(process.isValid());
    }
}

TEST_CASE("the exit code is only known once the process has ended")
{
    TempTree scratch;
    Process process;
    REQUIRE(
        spawnProcess(TestChild::request(scratch.root(), {"PROCESS_TEST_SLEEP_MS=300", "PROCESS_TEST_EXIT=7"}),
                     &process)
            .ok);
    int code = -1;
    CHECK_FALSE(process.exitCode(&code).ok);
    CHECK(code == -1);
    REQUIRE(waitForExit(process, TestSupport::kWaitBoundMs));
    CHECK(process.exitCode(&code).ok);
    CHECK(code == 7);
}

TEST_CASE("a moved process handle is closed once, by its new owner")
{
    TempTree scratch;
    Process first;
    REQUIRE(spawnProcess(TestChild::request(scratch.root(), {"PROCESS_TEST_EXIT=4"}), &first).ok);
    Process second = std::move(first);
    CHECK_FALSE(first.isValid());
    REQUIRE(second.isValid());
    REQUIRE(waitForExit(second, TestSupport::kWaitBoundMs));
    int code = -1;
    CHECK(second.exitCode(&code).ok);
    CHECK(code == 4);
}

// ---- Finding, opening and adopting a running process ----

TEST_CASE("a running game is found by name, opened, and its image path read")
{
    TempTree scratch;
    const fs::path copy = scratch.path("Game Copy.exe");
    fs::copy_file(programPath(), copy);
    SpawnRequest request =
        TestChild::request(scratch.root(), {"PROCESS_TEST_SLEEP_MS=800", "PROCESS_TEST_EXIT=5"});
    request.program = copy;
    request.commandLine = "\"" + utf8(copy) + "\"";
    Process started;
    REQUIRE(spawnProcess(request, &started).ok);
    const std::uint32_t pid = started.id();

    const auto processes = listProcesses();
    const auto found = std::find_if(processes.begin(), processes.end(),
                                    [&](const ProcessEntry &process) { return process.pid == pid; });
    REQUIRE(found != processes.end());
    CHECK(found->exeFileName == "Game Copy.exe");

    started.close(); // the handle goes, the process stays
#ifndef _WIN32
    // A program deleted while it runs still reads as it was (Windows keeps a running image).
    fs::remove(copy);
#endif

    Process opened;
    REQUIRE(openProcess(pid, &opened).ok);
    CHECK(opened.id() == pid);
    fs::path image;
    REQUIRE(processImagePath(opened, &image).ok);
    CHECK(image == copy);

    REQUIRE(waitForExit(opened, TestSupport::kWaitBoundMs));
    int code = -1;
    const Status status = opened.exitCode(&code);
#ifdef _WIN32
    // An adopted game's exit code is known as well as that of one we started.
    CHECK(status.ok);
    CHECK(code == 5);
#else
    // Only the parent may collect a status: the adopted process's code stays unknown.
    CHECK_FALSE(status.ok);
    CHECK(status.errorCode == ECHILD);
    int waitStatus = 0;
    CHECK(::waitpid(pid_t(pid), &waitStatus, 0) == pid_t(pid));
    CHECK(WIFEXITED(waitStatus));
#endif
}

TEST_CASE("an opened process tells when and how it was started")
{
    TempTree scratch;
    SpawnRequest request = TestChild::request(scratch.root(), {"PROCESS_TEST_SLEEP_MS=20000"});
    request.arguments = {"-first", "two words"};
    request.commandLine += " -first \"two words\"";
    const auto before = std::chrono::system_clock::now();
    Process started;
    REQUIRE(spawnProcess(request, &started).ok);
    const auto after = std::chrono::system_clock::now();

    Process opened;
    REQUIRE(openProcess(started.id(), &opened).ok);
    std::chrono::system_clock::time_point startTime;
    REQUIRE(processStartTime(opened, &startTime).ok);
    // The system's clock for process starts is coarser than this one.
    CHECK(startTime >= before - std::chrono::seconds(1));
    CHECK(startTime <= after + std::chrono::seconds(1));

    // The spawn returns as the child's program replaces ours; its arguments are in place a
    // moment later.
    ProcessCommand command;
    Status commandStatus = processCommand(opened, &command);
    for (int waited = 0; commandStatus.ok && command.arguments.empty() && command.commandLine.empty() &&
                         waited < TestSupport::kWaitBoundMs;
         waited += 20) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        commandStatus = processCommand(opened, &command);
    }
#ifdef _WIN32
    if (underWine() && !commandStatus.ok) {
        // Wine does not answer this query (nor does Windows before 8.1): the call says so.
        MESSAGE("this system does not tell a process's command line");
        CHECK(commandStatus.errorCode == ERROR_INVALID_PARAMETER);
    } else {
        REQUIRE(commandStatus.ok);
        CHECK(command.commandLine == request.commandLine);
        CHECK(command.arguments.empty());
    }
#else
    REQUIRE(commandStatus.ok);
    CHECK(command.commandLine.empty());
    REQUIRE(command.arguments.size() == 3);
    CHECK(fs::equivalent(utf8Path(command.arguments[0]), request.program));
    CHECK(command.arguments[1] == "-first");
    CHECK(command.arguments[2] == "two words");
#endif
    stop(started);

    Process closed;
    CHECK_FALSE(processStartTime(closed, &startTime).ok);
    CHECK_FALSE(processCommand(closed, &command).ok);
}

TEST_CASE("opening a process that is gone fails")
{
    TempTree scratch;
    Process process;
    REQUIRE(spawnProcess(TestChild::request(scratch.root(), {}), &process).ok);
    const std::uint32_t pid = process.id();
    REQUIRE(waitForExit(process, TestSupport::kWaitBoundMs));
    int code = -1;
    REQUIRE(process.exitCode(&code).ok);
    process.close(); // Windows keeps an ended process's id while a handle to it is open

    // Wine's server lets an ended process go a moment after its last handle closed; Windows
    // and Linux at once.
    Process opened;
    Status status = openProcess(pid, &opened);
    for (int waited = 0; status.ok && waited < TestSupport::kWaitBoundMs; waited += 50) {
        opened.close();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        status = openProcess(pid, &opened);
    }
    CHECK_FALSE(status.ok);
#ifdef _WIN32
    CHECK(status.errorCode == ERROR_INVALID_PARAMETER);
#else
    CHECK(status.errorCode == ESRCH);
#endif
    CHECK_FALSE(opened.isValid());
    CHECK_FALSE(openProcess(0, &opened).ok);
}

TEST_CASE("the live process list holds this test")
{
    const auto processes = listProcesses();
    const auto it = std::find_if(processes.begin(), processes.end(), [](const ProcessEntry &process) {
        return process.pid == currentProcessId();
    });
    REQUIRE(it != processes.end());
    CHECK(it->exeFileName.starts_with("tst_platform"));
}

#ifndef _WIN32
namespace {

std::map<std::uint32_t, std::string> byPid(const std::vector<ProcessEntry> &processes)
{
    std::map<std::uint32_t, std::string> names;
    for (const ProcessEntry &process : processes)
        names[process.pid] = process.exeFileName;
    return names;
}

} // namespace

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
