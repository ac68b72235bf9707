#pragma once

// This test program doubles as the child that the process tests start: with PROCESS_TEST_CHILD
// in its environment it does what the variables below ask and exits before doctest's main runs.
//   PROCESS_TEST_RECORD   file to write "arg:", "cwd:", "env:" lines and the facts below into
//   PROCESS_TEST_HANDLE   a descriptor (Linux) or handle (Windows) value that the parent had
//                         open and inheritable: "handle-open:" 1 or 0
//   PROCESS_TEST_HOLD     a file to hold the way the game holds a lock file; once it is held,
//                         the file PROCESS_TEST_HOLD + ".held" appears
//   PROCESS_TEST_SLEEP_MS how long to wait before exiting
//   PROCESS_TEST_EXIT     the exit code (Windows: any 32-bit code, 0xC0000005 included)
//   PROCESS_TEST_SIGNAL   Linux: a signal to raise instead of exiting

#include "platform/process.h"
#include "waitbound.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace TestChild {

// The entries, each ended by a NUL, then one more NUL.
std::string environmentBlock(const std::vector<std::string> &entries);

// A request that starts this program as the child in folder, with exactly these variables
// (and PROCESS_TEST_CHILD); on Windows its command line names the program alone.
Launcher::Platform::SpawnRequest request(const std::filesystem::path &folder,
                                         std::vector<std::string> environment);

// Waits for the process to end; false when it did not end in time.
bool waitForExit(const Launcher::Platform::Process &process, int timeoutMs);

// Ends a child that outlived its test and collects it.
void stop(const Launcher::Platform::Process &process);

// Starts the request and returns its exit code, or -1 when it did not end in time.
int runToExit(const Launcher::Platform::SpawnRequest &request);

// The values of the record's lines of one kind ("arg", "cwd", ...), in their order.
std::vector<std::string> recordLines(const std::filesystem::path &file, const std::string &kind);

// Waits for a file to appear.
bool waitForFile(const std::filesystem::path &path, int timeoutMs = TestSupport::kWaitBoundMs);

// A path as UTF-8, the text the platform layer speaks on both systems.
std::string utf8(const std::filesystem::path &path);

std::filesystem::path utf8Path(const std::string &text);

std::uint32_t currentProcessId();

} // namespace TestChild
