#pragma once

// Files and folders, and the running program's own file.

#include <filesystem>
#include <string>
#include <vector>

namespace Launcher::Platform {

// The full path of the running program's executable; empty when the system cannot tell.
std::filesystem::path programPath();

// The program's command line as UTF-8 arguments, the program itself first. On Windows it is
// the process's own wide command line (argc and argv are ignored there); elsewhere it is argv.
std::vector<std::string> commandLineArguments(int argc, char **argv);

} // namespace Launcher::Platform
