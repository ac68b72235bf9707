/*
 * Tries the platform's file functions on real files, folders, links, FIFOs and locks, mostly
 * inside a temporary tree of the case's own. A shared helper wants a refusal to carry an error
 * code and a text, and the cases then read the disk again to see what changed and what did not.
 * Link helpers report when the system cannot make a link, so that part is skipped with a message.
 * Where permissions must bite, a forked child does the removal as an unprivileged user and reports
 * by exit code. File manager and lock cases use scripts and a child process, polled up to a time
 * limit.
 */
#include "platform/files.h"

#include "temptree.h"
#include "testchild.h"
#include "waitbound.h"
#include "wine.h"

#include <doctest/doctest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <initializer_list>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <io.h>
#include <winioctl.h>
#else
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher::Platform;
namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given, without newline translation on Windows. The stream is a
// temporary, so the file is flushed and closed at the end of the statement and the next line of a
// test can read it.
void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened reads as "", just like an empty one, so a comparison with a
// non-empty text also shows that the file is there.
std::string readText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A refusal must be complete: not ok, with a code to act on and a text to show. CHECK lets the
// case go on, so the state left on disk is examined as well.
void checkFailed(const Status &status)
{
    CHECK_FALSE(status.ok);
    CHECK(status.errorCode != 0);
    CHECK_FALSE(status.errorText.empty());
}

// Windows has separate kinds of link for files and folders, hence the flag; the target need not
// exist. Failure comes back as false and not as an exception, so that a case can skip itself where
// links are not allowed.
bool makeSymlink(const fs::path &target, const fs::path &link, bool folder)
{
    std::error_code error;
    if (folder)
        fs::create_directory_symlink(target, link, error);
    else
        fs::create_symlink(target, link, error);
    return !error;
}

#ifdef _WIN32
// Wine makes neither junctions nor symbolic links, yet shows a link of the host's file system
// as a folder with the reparse-point attribute, as Windows shows a junction; it cannot remove
// one either. Under Wine the host's own ln and rm do both (Wine starts host programs too).
// Runs the host program on the host's names of the paths, and waits (Wine cannot wait for a
// host program) until path exists or is gone, as asked. False on Windows itself.
bool runOnHost(const wchar_t *program, const std::vector<fs::path> &arguments, const fs::path &path,
               bool exists)
{
    // Only Wine's kernel32 exports this function, so its absence means Windows itself, and the
    // caller falls back on another way of making the link.
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    using UnixName = char *(CDECL *)(const wchar_t *);
    const auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void *>(GetProcAddress(kernel, "wine_get_unix_file_name")));
    if (!unixName)
        return false;
    std::wstring command = program;
    for (const fs::path &argument : arguments) {
        // The name is allocated on the process heap and is the caller's to free, so it is copied
        // into a string first and then released.
        char *name = unixName(fs::absolute(argument).c_str());
        const std::string text = name ? name : "";
        HeapFree(GetProcessHeap(), 0, name);
        command += L" \"" + std::wstring(text.begin(), text.end()) + L"\""; // the test's paths are ASCII
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Z: is where Wine shows the root of the host's file system. The first word of the command
    // names the program: "ln -s" followed by the paths gives Z:\bin\ln.
    const std::wstring executable = std::wstring(L"Z:\\bin\\") + std::wstring(command, 0, command.find(L' '));
    if (!CreateProcessW(executable.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const auto there = [&path] { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; };
    for (int waited = 0; waited < TestSupport::kWaitBoundMs && there() != exists; waited += 50)
        Sleep(50);
    // The state of the path is the answer, since there is no exit code to go by: after the time
    // limit this is false if the path is not as asked.
    return there() == exists;
}
#endif

// How a test's folder link was made, for its removal.
enum class FolderLink { None, System, Host };

// A link to the folder target: an NTFS junction on Windows (what the system and most tools make
// for a folder), a symbolic link elsewhere; None where the system does not let a test make one.
FolderLink makeFolderLink(const fs::path &target, const fs::path &link)
{
#ifdef _WIN32
    // The mount-point reparse data: substitute name "\??\<target>", then the print name.
    const std::wstring substitute = L"\\??\\" + fs::absolute(target).wstring();
    const std::wstring print = fs::absolute(target).wstring();
    // Both names are stored with a closing NUL. For the target C:\t the substitute name has 8
    // characters and the print name 4, so this is (8 + 1 + 4 + 1) * 2 = 28 bytes.
    const std::size_t pathBytes = (substitute.size() + 1 + print.size() + 1) * sizeof(wchar_t);
    // 8 bytes of header (tag, data length, a reserved field) and 8 for the four offsets and
    // lengths come before the names: 44 bytes for C:\t. The vector starts out zeroed, which leaves
    // the reserved field 0 as required.
    std::vector<unsigned char> buffer(8 + 8 + pathBytes);
    // Stores a 16-bit field with the low byte first, as the structure wants it: 36 becomes the
    // bytes 24 00 in hexadecimal.
    auto put16 = [&buffer](std::size_t at, std::size_t value) {
        buffer[at] = static_cast<unsigned char>(value & 0xff);
        buffer[at + 1] = static_cast<unsigned char>((value >> 8) & 0xff);
    };
    const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
    std::memcpy(buffer.data(), &tag, sizeof tag);
    // The data length leaves out the 8 header bytes. For C:\t the fields are 36 for the data, 0
    // and 16 for the substitute name, 18 and 8 for the print name. The lengths leave out the NULs,
    // but the second offset has to step over the first one.
    put16(4, 8 + pathBytes);                              // ReparseDataLength
    put16(8, 0);                                          // SubstituteNameOffset
    put16(10, substitute.size() * sizeof(wchar_t));       // SubstituteNameLength
    put16(12, (substitute.size() + 1) * sizeof(wchar_t)); // PrintNameOffset
    put16(14, print.size() * sizeof(wchar_t));            // PrintNameLength
    std::memcpy(buffer.data() + 16, substitute.c_str(), (substitute.size() + 1) * sizeof(wchar_t));
    std::memcpy(buffer.data() + 16 + (substitute.size() + 1) * sizeof(wchar_t), print.c_str(),
                (print.size() + 1) * sizeof(wchar_t));

    std::error_code error;
    // A junction is an empty folder that is then given reparse data, so the folder has to be made
    // first.
    if (fs::create_directory(link, error)) {
        // Backup semantics are what lets CreateFileW open a folder at all, and the reparse flag
        // makes it open the folder itself and not something it leads to.
        const HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                          FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        DWORD returned = 0;
        const bool made = handle != INVALID_HANDLE_VALUE &&
                          DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(),
                                          DWORD(buffer.size()), nullptr, 0, &returned, nullptr);
        if (handle != INVALID_HANDLE_VALUE)
            CloseHandle(handle);
        if (made)
            return FolderLink::System;
        // The plain folder must go before the next attempt: with it still there, the name would be
        // taken, and ln would put its link inside the folder.
        fs::remove(link, error);
    }
    if (runOnHost(L"ln -s", {target, link}, link, true))
        return FolderLink::Host;
#endif
    // Reached on other systems straight away, and on Windows when neither a junction nor the
    // host's ln worked.
    return makeSymlink(target, link, true) ? FolderLink::System : FolderLink::None;
}

// Takes a link that makeFolderLink made away again: a tree with the host's link left in it could
// not be removed at the end under Wine.
bool unlinkFolderLink(FolderLink made, const fs::path &link)
{
#ifdef _WIN32
    if (made == FolderLink::Host)
        return runOnHost(L"rm", {link}, link, false);
#endif
    // With no link made there is nothing to take away, which counts as success.
    return made == FolderLink::None || removeLink(link);
}

} // namespace

TEST_CASE("the program's own path names this test program")
{
    const std::filesystem::path path = programPath();
    REQUIRE_FALSE(path.empty());
    CHECK(path.is_absolute());
    CHECK(std::filesystem::is_regular_file(path));
    // The stem leaves out the extension, so the same check holds with and without ".exe".
    CHECK(path.stem() == "tst_platform");
}

TEST_CASE("an output file is created, truncated and written whole")
{
    TempTree temp;
    const fs::path path = temp.path("out.txt");
    // Longer than what is written next, so a missing truncation would show: the file would then
    // read "newuch longer old content".
    writeText(path, "a much longer old content");

    OutputFile file;
    REQUIRE(file.create(path));
    CHECK(file.isOpen());
    CHECK(file.writeAllAndFlush("new"));
    file.close();
    CHECK_FALSE(file.isOpen());
    CHECK(readText(path) == "new");

    fs::create_directory(temp.path("folder"));
    OutputFile blocked;
    // A failed create must leave the object closed, and writing to a closed one must give an error
    // status as well.
    checkFailed(blocked.create(temp.path("folder")));
    CHECK_FALSE(blocked.isOpen());
    checkFailed(blocked.writeAllAndFlush("x"));
}

TEST_CASE("an output file is never opened through a link nor on anything but a file")
{
    TempTree temp;
    fs::create_directory(temp.path("outside"));
    // The content gives away an open that follows the link: truncating alone would already empty
    // this file.
    writeText(temp.path("outside") / "precious", "keep");
    if (!makeSymlink(temp.path("outside") / "precious", temp.path("planted"), false)) {
        MESSAGE("this system cannot create symbolic links here");
        return;
    }
    OutputFile file;
    checkFailed(file.create(temp.path("planted")));
    CHECK_FALSE(file.isOpen());
    CHECK(readText(temp.path("outside") / "precious") == "keep");
#ifndef _WIN32
    // A FIFO without a reader would hold a blocking open for ever.
    REQUIRE(::mkfifo(temp.path("fifo").c_str(), 0600) == 0);
    checkFailed(file.create(temp.path("fifo")));
    CHECK_FALSE(file.isOpen());
#endif
}

TEST_CASE("replacing a file keeps the old content as the backup")
{
    TempTree temp;
    writeText(temp.path("target"), "old");
    writeText(temp.path("target.tmp"), "new");
    writeText(temp.path("target.bak"), "older");

    // Three contents move one place along: "new" from the temporary file becomes the target, "old"
    // becomes the backup, and "older" is gone for good. The temporary name must be free again
    // afterwards.
    REQUIRE(replaceFile(temp.path("target"), temp.path("target.tmp"), temp.path("target.bak")));
    CHECK(readText(temp.path("target")) == "new");
    CHECK(readText(temp.path("target.bak")) == "old");
    CHECK_FALSE(fs::exists(temp.path("target.tmp")));

    // Goes on from the state just reached, where the target holds "new". A folder now stands at
    // the backup's name, so the backup fails, and the target and the waiting new file must both be
    // untouched.
    SUBCASE("a backup that cannot be made leaves the target alone")
    {
        writeText(temp.path("target.tmp"), "newer");
        fs::remove(temp.path("target.bak"));
        fs::create_directory(temp.path("target.bak"));
        checkFailed(replaceFile(temp.path("target"), temp.path("target.tmp"), temp.path("target.bak")));
        CHECK(readText(temp.path("target")) == "new");
        CHECK(readText(temp.path("target.tmp")) == "newer");
        CHECK(fs::is_directory(temp.path("target.bak")));
        // No copy under way stays behind.
        CHECK(std::distance(fs::directory_iterator(temp.root()), fs::directory_iterator()) == 3);
    }
}

#ifndef _WIN32
TEST_CASE("a backup copy cut short by a full disk leaves the older backup whole")
{
    // A file size limit fails the copy's writes as a full disk would (EFBIG for ENOSPC), and
    // permissions play no part, so it works for root too.
    TempTree temp;
    // 4096 bytes are well over the limit of 100 set below, while the new content of 3 bytes is
    // well under it. So it is the copy of the old content that gets cut short.
    writeText(temp.path("target"), std::string(4096, 'o'));
    writeText(temp.path("target.tmp"), "new");
    writeText(temp.path("target.bak"), "older");
    // By default SIGXFSZ ends the process. Ignored, it lets the write that passes the limit fail
    // with an error, which is what the case is after.
    struct sigaction ignore = {}, previousAction = {};
    ignore.sa_handler = SIG_IGN;
    REQUIRE(::sigaction(SIGXFSZ, &ignore, &previousAction) == 0);
    struct rlimit previous = {};
    REQUIRE(::getrlimit(RLIMIT_FSIZE, &previous) == 0);
    // Only the soft limit is lowered. The hard limit stays as it is, so the old value can be set
    // again without privileges.
    struct rlimit small = previous;
    small.rlim_cur = 100;
    REQUIRE(::setrlimit(RLIMIT_FSIZE, &small) == 0);
    // The result is kept and looked at only after limit and signal are restored. The limit holds
    // for the whole process, so a test report written to a file could be cut short by it too.
    const Status status = replaceFile(temp.path("target"), temp.path("target.tmp"), temp.path("target.bak"));
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);

    checkFailed(status);
    CHECK(readText(temp.path("target.bak")) == "older");
    CHECK(readText(temp.path("target")) == std::string(4096, 'o'));
    CHECK(readText(temp.path("target.tmp")) == "new");
    // Target, new file and backup: a fourth entry would be the unfinished copy left behind.
    CHECK(std::distance(fs::directory_iterator(temp.root()), fs::directory_iterator()) == 3);
}
#endif

TEST_CASE("a unique output file is new each time and never opens what is there")
{
    TempTree temp;
    const fs::path prefix = temp.path("settings.toml.tmp.");
    std::vector<fs::path> names;
    // The files stay in place and are read back after the loop. Had a name been given out twice,
    // the earlier file would hold the later one's text.
    for (int i = 0; i < 20; ++i) {
        OutputFile file;
        fs::path name;
        REQUIRE(file.createUnique(prefix, &name));
        CHECK(file.writeAllAndFlush("file " + std::to_string(i)));
        CHECK(name.parent_path() == temp.root());
        // rfind with position 0 looks only at the start of the name, so this asks whether the name
        // begins with the prefix.
        CHECK(name.filename().string().rfind("settings.toml.tmp.", 0) == 0);
        names.push_back(name);
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        CHECK(readText(names[i]) == "file " + std::to_string(i));

    OutputFile blocked;
    fs::path name;
    // The folder of the prefix must exist already; it is not created on the way.
    checkFailed(blocked.createUnique(temp.path("missing") / "x.", &name));
    CHECK_FALSE(blocked.isOpen());
}

TEST_CASE("moving a file replaces a file but not a folder")
{
    TempTree temp;
    writeText(temp.path("from"), "moved");
    writeText(temp.path("to"), "replaced");
    REQUIRE(moveFile(temp.path("from"), temp.path("to")));
    CHECK(readText(temp.path("to")) == "moved");
    CHECK_FALSE(fs::exists(temp.path("from")));

    writeText(temp.path("from"), "again");
    fs::create_directory(temp.path("folder"));
    // The refused move must leave the source where it was, which the next line reads back.
    checkFailed(moveFile(temp.path("from"), temp.path("folder")));
    CHECK(readText(temp.path("from")) == "again");
    checkFailed(moveFile(temp.path("missing"), temp.path("to")));
}

namespace {

// The descriptor's bytes, closing it.
std::string readDescriptor(int descriptor)
{
    std::string text;
    char buffer[256];
    for (;;) {
#ifdef _WIN32
        const int got = ::_read(descriptor, buffer, sizeof buffer);
#else
        const auto got = ::read(descriptor, buffer, sizeof buffer);
#endif
        // 0 is the end of the file and a negative value an error; both end the loop, so a failed
        // read shows up as a text that is too short.
        if (got <= 0)
            break;
        text.append(buffer, std::size_t(got));
    }
#ifdef _WIN32
    ::_close(descriptor);
#else
    ::close(descriptor);
#endif
    return text;
}

} // namespace

TEST_CASE("a file opened for reading is a regular file, and reads block as usual")
{
    TempTree temp;
    writeText(temp.path("file"), "text");
    int descriptor = -1;
    // Starts at a value that would be wrong for a regular file, so the check for None below proves
    // that the call has set it.
    NotRegular found = NotRegular::Other;
    REQUIRE(openFileForReading(temp.path("file"), &descriptor, &found));
    CHECK(found == NotRegular::None);
#ifndef _WIN32
    // An open that uses O_NONBLOCK to get past a FIFO without a writer must clear the flag again
    // before it hands out the descriptor.
    CHECK((::fcntl(descriptor, F_GETFL) & O_NONBLOCK) == 0);
#endif
    CHECK(readDescriptor(descriptor) == "text");

    // descriptor still holds the number closed a moment ago, so finding -1 proves that failure
    // resets it. Otherwise a caller could close a number that has since been given to another
    // file. A missing file is an error but not a wrong kind, hence None.
    checkFailed(openFileForReading(temp.path("missing"), &descriptor, &found));
    CHECK(descriptor == -1);
    CHECK(found == NotRegular::None);

    fs::create_directory(temp.path("folder"));
    checkFailed(openFileForReading(temp.path("folder"), &descriptor, &found));
#ifdef _WIN32
    CHECK(found == NotRegular::None); // refused by the open itself
    checkFailed(openFileForReading("NUL", &descriptor, &found));
    CHECK(found == NotRegular::Other);
#else
    // A folder is told apart from other things that are not files, so that a caller can word its
    // message accordingly.
    CHECK(found == NotRegular::Folder);
    REQUIRE(::mkfifo(temp.path("fifo").c_str(), 0600) == 0);
    checkFailed(openFileForReading(temp.path("fifo"), &descriptor, &found)); // at once, no writer
    CHECK(found == NotRegular::Other);
#endif
    CHECK(descriptor == -1);
}

TEST_CASE("a copy overwrites and keeps the modification time")
{
    TempTree temp;
    // 204807 bytes: the odd 7 make the length no multiple of a usual buffer size, so the last,
    // partly filled buffer is tested too.
    const std::string big(200 * 1024 + 7, 'x'); // spans several buffers
    writeText(temp.path("source"), big);
    // Two days back, so a copy that merely got the current time is far off. The comparison below
    // allows 2 seconds, because some file systems store times coarsely.
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(temp.path("source"), stamp);
    writeText(temp.path("copy"), "something else entirely");

    REQUIRE(copyFile(temp.path("source"), temp.path("copy")));
    CHECK(readText(temp.path("copy")) == big);
    const auto copied = fs::last_write_time(temp.path("copy"));
    CHECK(std::chrono::abs(copied - stamp) < std::chrono::seconds(2));

    // The source is missing, so the copy must fail without leaving an empty file at the
    // destination.
    checkFailed(copyFile(temp.path("missing"), temp.path("copy2")));
    CHECK_FALSE(fs::exists(temp.path("copy2")));
    fs::create_directory(temp.path("folder"));
    checkFailed(copyFile(temp.path("folder"), temp.path("copy3")));
    checkFailed(copyFile(temp.path("source"), temp.path("folder")));
}

#ifdef __linux__
TEST_CASE("a file whose size shows as 0 is copied whole")
{
    TempTree temp;
    const fs::path source = "/proc/version";
    // States what the case rests on: /proc reports size 0 for a file that does have content. A
    // copy that trusted the size would end up empty, so it has to read until the end.
    REQUIRE(fs::file_size(source) == 0);
    const std::string text = readText(source);
    REQUIRE_FALSE(text.empty());
    REQUIRE(copyFile(source, temp.path("copy")));
    CHECK(readText(temp.path("copy")) == text);
}
#endif

#ifndef _WIN32
TEST_CASE("a copy never blocks on a FIFO nor writes through a link")
{
    TempTree temp;
    REQUIRE(::mkfifo((temp.path("fifo")).c_str(), 0600) == 0);
    // Opening a FIFO to read would wait for a writer that never comes. The refusal must also come
    // before the destination is created.
    checkFailed(copyFile(temp.path("fifo"), temp.path("copy")));
    CHECK_FALSE(fs::exists(temp.path("copy")));

    fs::create_directory(temp.path("outside"));
    writeText(temp.path("outside") / "precious", "keep");
    writeText(temp.path("source"), "intruder");
    REQUIRE(makeSymlink(temp.path("outside") / "precious", temp.path("planted"), false));
    checkFailed(copyFile(temp.path("source"), temp.path("planted")));
    CHECK(readText(temp.path("outside") / "precious") == "keep");
}
#endif

TEST_CASE("links are recognised and removed as links")
{
    TempTree temp;
    fs::create_directory(temp.path("outside"));
    writeText(temp.path("outside") / "precious", "keep");
    writeText(temp.path("file"), "plain");
    // The dangling link is tried only when the first link worked; if either fails, the case ends
    // here.
    if (!makeSymlink(temp.path("outside"), temp.path("folderLink"), true) ||
        !makeSymlink(temp.path("nowhere"), temp.path("dangling"), false)) {
        MESSAGE("this system cannot create symbolic links here");
        return;
    }

    CHECK(isLink(temp.path("folderLink")));
    CHECK(isLink(temp.path("dangling")));
    CHECK_FALSE(isLink(temp.path("file")));
    CHECK_FALSE(isLink(temp.path("outside")));
    CHECK_FALSE(isLink(temp.path("missing")));

    REQUIRE(removeLink(temp.path("folderLink")));
    REQUIRE(removeLink(temp.path("dangling")));
    // symlink_status looks at the link itself. A plain exists follows links and would call the
    // dangling one missing even before it was removed.
    CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("folderLink"))));
    CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("dangling"))));
    // Removing the link must not reach into the folder it leads to.
    CHECK(readText(temp.path("outside") / "precious") == "keep");
    checkFailed(removeLink(temp.path("missing")));
}

// A new folder or a move needs a name where nothing stands: a link that leads nowhere takes its
// name as much as a file does.
TEST_CASE("a name is taken by whatever stands there, a link that leads nowhere included")
{
    TempTree temp;
    temp.makeFolder("folder");
    writeText(temp.path("file"), "x");
    CHECK(existsAsIs(temp.path("folder")));
    CHECK(existsAsIs(temp.path("file")));
    CHECK_FALSE(existsAsIs(temp.path("missing")));
    // A name below a missing folder is free too; the missing parent does not count as an entry.
    CHECK_FALSE(existsAsIs(temp.path("missing") / "deeper"));
    if (!makeSymlink(temp.path("nowhere"), temp.path("dangling"), false)) {
        MESSAGE("this system cannot create symbolic links here");
        return;
    }
    CHECK(existsAsIs(temp.path("dangling")));
    // Both calls would have a free name if they looked through the link at its missing target.
    // They must refuse, and both the folder and the link must still be there afterwards.
    checkFailed(createFolder(temp.path("dangling")));
    checkFailed(moveFolder(temp.path("folder"), temp.path("dangling")));
    CHECK(isFolder(temp.path("folder")));
    CHECK(isLink(temp.path("dangling")));
}

// The walks of folder copies and sizes go by these kinds: a folder link or junction is a Link
// and is never entered, whatever it points to.
TEST_CASE("a folder's listing tells files, folders and links apart")
{
    TempTree temp;
    fs::create_directories(temp.path("tree") / "inner");
    writeText(temp.path("tree") / "five", "12345");
    fs::create_directory(temp.path("outside"));
    writeText(temp.path("outside") / "precious", "keep");
    const FolderLink link = makeFolderLink(temp.path("outside"), temp.path("tree") / "link");
    const bool linked = link != FolderLink::None;
    // An hour of room on either side allows for coarse or slightly different clocks, yet a wrong
    // unit or starting point in modifiedMs would still fall far outside.
    const auto before = std::chrono::system_clock::now() - std::chrono::hours(1);

    std::vector<FolderEntry> entries;
    REQUIRE(readFolder(temp.path("tree"), &entries));
    std::map<std::string, FolderEntry> byName;
    for (const FolderEntry &entry : entries)
        byName[entry.name.string()] = entry;

    // The count comes first, because the lookups below would add an empty entry for a name that is
    // not there. It also shows that "." and ".." are not listed.
    CHECK(byName.size() == (linked ? 3u : 2u));
    CHECK(byName["inner"].kind == EntryKind::Folder);
    CHECK(byName["five"].kind == EntryKind::File);
    CHECK(byName["five"].size == 5);
    // modifiedMs counts milliseconds from the epoch of system_clock, so it turns into a time point
    // without any shift.
    const auto modified =
        std::chrono::system_clock::time_point(std::chrono::milliseconds(byName["five"].modifiedMs));
    CHECK(modified > before);
    CHECK(modified < before + std::chrono::hours(2));
    if (linked) {
        CHECK(byName["link"].kind == EntryKind::Link);
        CHECK(unlinkFolderLink(link, temp.path("tree") / "link"));
        CHECK(readText(temp.path("outside") / "precious") == "keep");
    } else {
        MESSAGE("this system cannot create a junction or folder link here");
    }

    std::vector<FolderEntry> empty;
    REQUIRE(readFolder(temp.path("tree") / "inner", &empty));
    CHECK(empty.empty());
    checkFailed(readFolder(temp.path("missing"), &entries));
    // A file cannot be listed: that is an error and not an empty result.
    checkFailed(readFolder(temp.path("tree") / "five", &entries));
}

TEST_CASE("a held folder's looks below it tell names and kinds and never pass a link")
{
    TempTree temp;
    fs::create_directories(temp.path("held") / "user" / "data" / "slot");
    writeText(temp.path("held") / "user" / "data" / "file", "12345");
    // Holds a data folder as the held tree does, so that looking for "linked/data" below can fail
    // only because of the link and not because the folder is missing.
    fs::create_directories(temp.path("outside") / "data" / "slot");
    const FolderLink link = makeFolderLink(temp.path("outside"), temp.path("held") / "linked");

    HeldFolder held;
    REQUIRE(held.open(temp.path("held")));
    std::vector<FolderEntry> entries;
    REQUIRE(held.readNames(fs::path("user") / "data", &entries));
    std::map<std::string, FolderEntry> byName;
    for (const FolderEntry &entry : entries)
        byName[entry.name.string()] = entry;
    CHECK(byName.size() == 2u);
    CHECK(byName["slot"].kind == EntryKind::Folder);
    CHECK(byName["file"].kind == EntryKind::File);
    // An empty relative path means the held folder itself, which holds "user" and, where one could
    // be made, the link.
    REQUIRE(held.readNames({}, &entries));
    CHECK(entries.size() == (link != FolderLink::None ? 2u : 1u));
    if (link != FolderLink::None) {
        // A link is refused both as the folder to list and as a step on the way to one further
        // down.
        checkFailed(held.readNames("linked", &entries));
        checkFailed(held.readNames(fs::path("linked") / "data", &entries));
        CHECK(unlinkFolderLink(link, temp.path("held") / "linked"));
    }
    checkFailed(held.readNames("missing", &entries));
    checkFailed(held.readNames(fs::path("user") / "data" / "file", &entries));
}

TEST_CASE("a folder is created once, in an existing parent, and a written tree is flushed")
{
    TempTree temp;
    CHECK_FALSE(isFolder(temp.path("made")));
    REQUIRE(createFolder(temp.path("made")));
    CHECK(isFolder(temp.path("made")));
    // An existing folder is a failure here and not a quiet success, so a caller knows that a
    // folder it created is its own.
    checkFailed(createFolder(temp.path("made")));
    // Missing parents are not made along the way.
    checkFailed(createFolder(temp.path("missing") / "child"));
    writeText(temp.path("file"), "x");
    CHECK_FALSE(isFolder(temp.path("file")));
    checkFailed(createFolder(temp.path("file")));

    temp.write("made/a/b/data.bin", "bytes");
    CHECK(flushFolderContent(temp.path("made")));
    CHECK(readText(temp.path("made/a/b/data.bin")) == "bytes");
    checkFailed(flushFolderContent(temp.path("missing")));
}

namespace {

// On Windows the hidden attribute is set along with the read-only one, so a function that rewrites
// the attributes and keeps only one of them is noticed. Elsewhere the write bits of owner, group
// and others are taken away.
void makeReadOnly(const fs::path &path)
{
#ifdef _WIN32
    REQUIRE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
#else
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
#endif
}

// Reads the mark itself instead of trying to write, since root could write whatever the mode says.
// On Windows both attributes that makeReadOnly sets must be there.
bool isReadOnly(const fs::path &path)
{
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
           (attributes & FILE_ATTRIBUTE_HIDDEN);
#else
    return (fs::status(path).permissions() & fs::perms::owner_write) == fs::perms::none;
#endif
}

// Used for tidying up, so that the temporary tree can be removed. FILE_ATTRIBUTE_NORMAL clears
// read-only and hidden together; elsewhere only the owner gets the write bit back.
void makeWritable(const fs::path &path)
{
#ifdef _WIN32
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
#else
    fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
#endif
}

} // namespace

TEST_CASE("a copied tree holding read-only files is flushed, and they stay read-only")
{
    // Games mark saves read-only; a copy keeps the mark, and the flush before a restore's swap
    // must get through it.
    TempTree temp;
    const fs::path source = temp.write("source/slot/data.bin", "saved");
    makeReadOnly(source);
    fs::create_directories(temp.path("copy/slot"));
    REQUIRE(copyFile(source, temp.path("copy/slot/data.bin")));
    // REQUIRE, because with a writable copy the flush below would prove nothing about read-only
    // files.
    REQUIRE(isReadOnly(temp.path("copy/slot/data.bin")));

    const Status flushed = flushFolderContent(temp.path("copy"));
    CHECK_MESSAGE(flushed.ok, flushed.errorText);
    CHECK(isReadOnly(temp.path("copy/slot/data.bin")));
    CHECK(readText(temp.path("copy/slot/data.bin")) == "saved");
    makeWritable(source); // so the folders can go
    makeWritable(temp.path("copy/slot/data.bin"));
}

TEST_CASE("files and empty folders are deleted")
{
    TempTree temp;
    writeText(temp.path("readonly"), "x");
    // Given without an option, the permissions replace the old ones: only the read bits are left.
    fs::permissions(temp.path("readonly"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    REQUIRE(deleteFile(temp.path("readonly")));
    CHECK_FALSE(fs::exists(temp.path("readonly")));
    checkFailed(deleteFile(temp.path("readonly")));

    fs::create_directories(temp.path("full") / "inner");
    // Deleting a file must not take a folder, and removing an empty folder must not take a full
    // one; the inner folder shows that nothing was emptied on the way.
    checkFailed(deleteFile(temp.path("full")));
    checkFailed(removeEmptyFolder(temp.path("full")));
    CHECK(fs::exists(temp.path("full") / "inner"));
    REQUIRE(removeEmptyFolder(temp.path("full") / "inner"));
    CHECK_FALSE(fs::exists(temp.path("full") / "inner"));
}

TEST_CASE("deleting a link to a read-only file leaves that file as it was")
{
    TempTree temp;
    fs::create_directory(temp.path("outside"));
    const fs::path precious = temp.path("outside") / "precious";
    writeText(precious, "keep");
    fs::permissions(precious, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    if (!makeSymlink(precious, temp.path("link"), false)) {
        MESSAGE("this system cannot create symbolic links here");
        fs::permissions(precious, fs::perms::owner_write, fs::perm_options::add);
        return;
    }

    // Where a read-only mark has to be lifted before deleting, lifting it through the link would
    // change the target. The mode is therefore checked as well as the content.
    REQUIRE(deleteFile(temp.path("link")));
    CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("link"))));
    CHECK(readText(precious) == "keep");
    CHECK((fs::status(precious).permissions() & fs::perms::owner_write) == fs::perms::none);
    fs::permissions(precious, fs::perms::owner_write, fs::perm_options::add); // so the folder can go
}

namespace {

// A file's or folder's mode (its attributes on Windows), to tell that nothing changed it.
std::uint32_t modeOf(const fs::path &path)
{
#ifdef _WIN32
    return GetFileAttributesW(path.c_str());
#else
    return std::uint32_t(fs::status(path).permissions());
#endif
}

#ifndef _WIN32
// Has to differ from the codes the bodies give back, which run from 0 to 4 here, so that a child
// that could not change its user is not taken for a failed check.
constexpr int cannotDropRoot = 77;

// Left at its defaults it stands for the user the tests already run as, and the child then changes
// nothing before it runs the body.
struct Owner
{
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    bool dropRoot = false;
};

// Permissions never refuse root: as root, the tree below root is given to nobody, whom the
// child then runs as. Empty when there is no such user.
std::optional<Owner> unprivilegedOwnerOf(const fs::path &root)
{
    Owner owner;
    if (::geteuid() != 0)
        return owner;
    const passwd *nobody = ::getpwnam("nobody");
    if (!nobody)
        return std::nullopt;
    owner = {nobody->pw_uid, nobody->pw_gid, true};
    // lchown changes a link itself and not what it leads to, so nothing outside the tree changes
    // hands. The root folder is given away too, because removing an entry needs write permission
    // on the folder that holds it.
    REQUIRE(::lchown(root.c_str(), owner.uid, owner.gid) == 0);
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(root))
        REQUIRE(::lchown(entry.path().c_str(), owner.uid, owner.gid) == 0);
    return owner;
}

// Runs body in a forked child as owner; its exit code, -1 when it did not exit, cannotDropRoot
// when the child could not become owner.
int runAs(const Owner &owner, const std::function<int()> &body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The order counts: once setuid has given up root, the process may no longer change its
        // groups. Any step that fails ends the child before the body runs.
        if (owner.dropRoot &&
            (::setgroups(0, nullptr) != 0 || ::setgid(owner.gid) != 0 || ::setuid(owner.uid) != 0))
            ::_exit(cannotDropRoot);
        ::_exit(body());
    }
    int status = 0;
    // A child ended by a signal has no exit code; it gives -1, which none of the callers takes for
    // success.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
#endif

} // namespace

TEST_CASE("a link on the way of a removal refuses it, and what it leads to stays as it was")
{
    TempTree temp;
    temp.write("outside/inner/precious", "keep");
    temp.makeFolder("tree");
    // Makes a removal that lifts read-only marks on its way show itself: had it passed the link,
    // the mode compared below would have changed.
    makeReadOnly(temp.path("outside/inner"));
    const std::uint32_t mode = modeOf(temp.path("outside/inner"));
    const FolderLink link = makeFolderLink(temp.path("outside"), temp.path("tree/link"));
    if (link == FolderLink::None) {
        MESSAGE("this system cannot create a junction or folder link here");
    } else {
        const RemovalResult removal = removeBelow(temp.path("tree"), fs::path("link") / "inner");
        CHECK(removal.failure == RemovalFailure::Refused);
        // The path reported is the link where the walk stopped, not the inner folder that was
        // asked for.
        CHECK(removal.path == temp.path("tree") / "link");
        CHECK(readText(temp.path("outside/inner/precious")) == "keep");
        CHECK(modeOf(temp.path("outside/inner")) == mode);
        CHECK(isLink(temp.path("tree/link")));
        CHECK(unlinkFolderLink(link, temp.path("tree/link")));
    }
    // Runs on both branches, so that the tree can be removed at the end whether a link was made or
    // not.
    makeWritable(temp.path("outside/inner"));
}

TEST_CASE("links inside a removed tree go as links, and what they lead to stays as it was")
{
    TempTree temp;
    temp.write("outside/inner/precious", "keep");
    const fs::path lone = temp.write("outside/lone", "keep too");
    temp.write("tree/sub/file", "x");
    makeReadOnly(temp.path("outside/inner"));
    makeReadOnly(lone);
    const std::uint32_t innerMode = modeOf(temp.path("outside/inner"));
    const std::uint32_t loneMode = modeOf(lone);
    // One link is met while walking the tree and the other is itself the path to remove; both lead
    // to the same read-only folder.
    const FolderLink inTree = makeFolderLink(temp.path("outside/inner"), temp.path("tree/sub/folderLink"));
    const FolderLink given = makeFolderLink(temp.path("outside/inner"), temp.path("given"));
    if (inTree == FolderLink::None || given == FolderLink::None) {
        MESSAGE("this system cannot create a junction or folder link here");
    } else {
        // File links where the system makes them (Windows lets only some users).
        const bool fileLinks = makeSymlink(lone, temp.path("tree/fileLink"), false) &&
                               makeSymlink(temp.path("nowhere"), temp.path("tree/sub/dangling"), false);

        const RemovalResult treeRemoval = removeBelow(temp.root(), "tree");
        const RemovalResult givenRemoval = removeBelow(temp.root(), "given");
#ifdef _WIN32
        if (underWine()) {
            // Wine opens a link of the host's file system as what it leads to and cannot delete
            // one: the removal stops at it and leaves what is behind it alone.
            CHECK(treeRemoval.failure == RemovalFailure::RemovingLink);
            CHECK(treeRemoval.path == temp.path("tree/sub/folderLink"));
            CHECK(givenRemoval.failure == RemovalFailure::RemovingLink);
            CHECK(unlinkFolderLink(inTree, temp.path("tree/sub/folderLink")));
            CHECK(unlinkFolderLink(given, temp.path("given")));
        } else
#endif
        {
            CHECK_MESSAGE(treeRemoval, treeRemoval.status.errorText, " at ", treeRemoval.path.string());
            CHECK_MESSAGE(givenRemoval, givenRemoval.status.errorText);
            CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("tree"))));
            CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("given"))));
        }
        // Checked after either outcome: whether the links went or stopped the removal, what they
        // lead to must keep its content and its mode.
        CHECK(readText(temp.path("outside/inner/precious")) == "keep");
        CHECK(readText(lone) == "keep too");
        CHECK(modeOf(temp.path("outside/inner")) == innerMode);
        CHECK(modeOf(lone) == loneMode);
        if (!fileLinks)
            MESSAGE("this system cannot create file links here");
    }
    makeWritable(temp.path("outside/inner"));
    makeWritable(lone);
}

TEST_CASE("a read-only nested tree is removed by its owner")
{
    TempTree temp;
    temp.write("tree/slot/sce_sys/param.sfo", "p");
    temp.write("tree/slot/data.bin", "d");
    temp.write("tree/locked/inside", "l");
    temp.write("keep", "k");
#ifdef _WIN32
    for (const char *path : {"tree/slot/sce_sys/param.sfo", "tree/slot/data.bin", "tree/slot/sce_sys",
                             "tree/slot", "tree/locked/inside", "tree/locked", "tree"})
        makeReadOnly(temp.path(path));
    const RemovalResult removal = removeBelow(temp.root(), "tree");
    CHECK_MESSAGE(removal, removal.status.errorText, " at ", removal.path.string());
#else
    // As a backup keeps them: read-only slots, a folder its owner may only pass through, and
    // one its owner may not even read.
    for (const char *path : {"tree/slot/sce_sys/param.sfo", "tree/slot/data.bin", "tree/slot", "tree"})
        makeReadOnly(temp.path(path));
    // With only the execute bit the owner can reach entries by name but can neither list nor
    // change the folder. The removal has to widen the mode before it can empty it.
    fs::permissions(temp.path("tree/slot/sce_sys"), fs::perms::owner_exec);
    fs::permissions(temp.path("tree/locked"), fs::perms::none);
    const std::optional<Owner> owner = unprivilegedOwnerOf(temp.root());
    if (!owner) {
        MESSAGE("no unprivileged user to run as");
        return;
    }
    const fs::path root = temp.root();
    // Checks made inside the child would be lost to this process, so the body boils the result
    // down to an exit code: 0 for a complete removal, 1 for anything else.
    const int exitCode = runAs(*owner, [&root] { return removeBelow(root, "tree") ? 0 : 1; });
    if (exitCode == cannotDropRoot) {
        MESSAGE("this process may not run a child as nobody");
        return;
    }
    CHECK(exitCode == 0);
#endif
    // Looked at by the parent, after the child is gone. The neighbour "keep" shows that the
    // removal stayed within the tree.
    CHECK_FALSE(fs::exists(temp.path("tree")));
    CHECK(readText(temp.path("keep")) == "k");
}

TEST_CASE("a removal reaches no further than the path it is given")
{
    TempTree temp;
    temp.write("tree/sub/file", "x");
    temp.write("keep", "k");

    SUBCASE("a path that leads out of the folder or is the folder itself is refused")
    {
        // Judged by its parts and not by where it ends up: "tree/../keep" would stay inside the
        // folder and "./tree" names a real tree, yet both are refused. So are the empty path, one
        // that comes back to a parent, and an absolute one.
        for (const fs::path &relative :
             {fs::path(), fs::path(".."), fs::path("tree") / ".." / "keep", fs::path(".") / "tree",
              fs::path("tree") / "sub" / "..", temp.path("tree")}) {
            CAPTURE(relative.string());
            const RemovalResult removal = removeBelow(temp.root(), relative);
            CHECK(removal.failure == RemovalFailure::Refused);
            CHECK_FALSE(removal.status.ok);
        }
    }

    SUBCASE("nothing there is nothing to do")
    {
        // The aim of a removal is that nothing is left, so a missing name is a success at any
        // depth. That includes a name below "keep", which is a file and so can hold nothing.
        for (const fs::path &relative :
             {fs::path("missing"), fs::path("missing") / "deeper", fs::path("keep") / "deeper"})
            CHECK(removeBelow(temp.root(), relative));
        CHECK(removeBelow(temp.path("missing"), "tree"));
    }

    SUBCASE("a file is no tree to remove: it stays, and the folder step fails")
    {
        // The target of a removal is taken for a folder. For a file it is the step that removes
        // the folder which fails, and the file remains.
        const RemovalResult removal = removeBelow(temp.root(), "keep");
        CHECK(removal.failure == RemovalFailure::RemovingFolder);
        CHECK(removal.path == temp.path("keep"));
        checkFailed(removal.status);
    }

    SUBCASE("a cancel set before the first entry stops the removal there")
    {
        // Set before the call, so the outcome does not depend on timing: the removal must look at
        // the flag before it deletes its first entry.
        const std::atomic_bool cancel = true;
        const RemovalResult removal = removeBelow(temp.root(), "tree", &cancel);
        CHECK(removal.failure == RemovalFailure::Cancelled);
        CHECK(fs::exists(temp.path("tree/sub/file")));
    }

    // doctest runs the case anew for each subcase, with a fresh tree each time, so these two
    // checks hold for all four of them.
    CHECK(readText(temp.path("keep")) == "k");
    CHECK(readText(temp.path("tree/sub/file")) == "x");
}

#ifndef _WIN32
namespace {

// Runs body in a forked child as nobody, with the tree below temp's root given to nobody but for
// foreign (relative paths), which root keeps: entries of another user. Its exit code; none when
// that cannot be arranged here (only root can give entries away), with a message that says why.
std::optional<int> runBesideForeignEntries(const TempTree &temp, std::initializer_list<const char *> foreign,
                                           const std::function<int()> &body)
{
    if (::geteuid() != 0) {
        MESSAGE("only root can give a folder to another user");
        return std::nullopt;
    }
    const std::optional<Owner> owner = unprivilegedOwnerOf(temp.root());
    if (!owner) {
        MESSAGE("no unprivileged user to run as");
        return std::nullopt;
    }
    // Comes after the whole tree was given to nobody: the listed entries are handed back to root
    // one by one. In the other order they would be given away again.
    for (const char *path : foreign)
        REQUIRE(::lchown(temp.path(path).c_str(), 0, 0) == 0);
    const int exitCode = runAs(*owner, body);
    if (exitCode == cannotDropRoot) {
        MESSAGE("this process may not run a child as nobody");
        return std::nullopt;
    }
    return exitCode;
}

} // namespace

TEST_CASE("an entry its owner may not remove ends the removal with its step and its path")
{
    TempTree temp;
    temp.write("tree/foreign/file", "f");
    temp.write("tree/ownFile", "o");
    // Taken beforehand, to show that the removal did not manage to change the mode of a folder it
    // does not own.
    const std::uint32_t foreignMode = modeOf(temp.path("tree/foreign"));
    const fs::path root = temp.root();
    // Each exit code names the check that failed: 1 the step, 2 the path, 3 the error code or its
    // text. The child cannot report through doctest, so the number is what the parent gets to see.
    const std::optional<int> exitCode =
        runBesideForeignEntries(temp, {"tree/foreign", "tree/foreign/file"}, [&root] {
            const RemovalResult removal = removeBelow(root, "tree");
            if (removal.failure != RemovalFailure::DeletingFile)
                return 1;
            if (removal.path != root / "tree" / "foreign" / "file")
                return 2;
            return removal.status.errorCode == EACCES && !removal.status.errorText.empty() ? 0 : 3;
        });
    if (!exitCode)
        return;
    CHECK(*exitCode == 0);
    CHECK(readText(temp.path("tree/foreign/file")) == "f");
    CHECK(modeOf(temp.path("tree/foreign")) == foreignMode);
}

// A folder of another user, which its owner keeps closed: its removal may not even list it.
// Empty, it goes all the same (only its parent's permissions count then); with anything in it,
// the removal says that it could not be listed and why, not merely that it is not empty.
TEST_CASE("a folder that cannot be listed goes when empty, else its removal says why it could not be listed")
{
    TempTree temp;
    temp.write("tree/closed/file", "f");
    temp.makeFolder("tree/closedEmpty");
    // Open to the owner only. Once root owns these folders, nobody can neither list them nor
    // change their mode.
    for (const char *path : {"tree/closed", "tree/closedEmpty"})
        fs::permissions(temp.path(path), fs::perms::owner_all);
    const fs::path root = temp.root();
    const std::optional<int> exitCode =
        runBesideForeignEntries(temp, {"tree/closed/file", "tree/closed", "tree/closedEmpty"}, [&root] {
            // The empty folder is removed on its own first, since the removal of the whole tree
            // ends at the closed folder and might never come to it.
            if (!removeBelow(root, fs::path("tree") / "closedEmpty"))
                return 1;
            const RemovalResult removal = removeBelow(root, "tree");
            if (removal.failure != RemovalFailure::ListingFolder)
                return 2;
            if (removal.path != root / "tree" / "closed")
                return 3;
            return removal.status.errorCode == EACCES && !removal.status.errorText.empty() ? 0 : 4;
        });
    if (!exitCode)
        return;
    CHECK(*exitCode == 0);
    CHECK_FALSE(fs::exists(temp.path("tree/closedEmpty")));
    CHECK(readText(temp.path("tree/closed/file")) == "f");
}
#endif

TEST_CASE("the file manager is not asked about a missing or relative path")
{
    TempTree temp;
    CHECK_FALSE(showInFileManager(temp.path("missing")));
    // Refused for being relative: which folder such a path means would depend on the working
    // folder.
    CHECK_FALSE(showInFileManager(fs::path("relative")));
}

#ifndef _WIN32
namespace {

// Stand-ins for the desktop tools, found through PATH: each records its arguments, one per
// line, then exits with the given code after a pause that the caller must not wait for.
void fakeTool(const fs::path &bin, const char *name, int exitCode, const fs::path &record)
{
    const fs::path script = bin / name;
    writeText(script, "#!/bin/sh\nPATH=/usr/bin:/bin\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" +
                          record.string() + ".partial'\nmv '" + record.string() + ".partial' '" +
                          record.string() + "'\nsleep 1\nexit " + std::to_string(exitCode) + "\n");
    fs::permissions(script, fs::perms::owner_all);
}

// On a busy machine a script may take seconds to start.
bool waitForFile(const fs::path &path)
{
    for (int waited = 0; waited < TestSupport::kWaitBoundMs && !fs::exists(path); waited += 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(path);
}

// Sets a variable for the length of a scope and puts the old state back afterwards. Scopes may
// nest: they end in reverse order, so the inner one restores what the outer one had set. The name
// is kept as a pointer and must outlive the object, as a literal does.
class ScopedVariable
{
public:
    ScopedVariable(const char *name, const std::string &value)
        : m_name(name)
    {
        if (const char *old = std::getenv(name)) {
            m_old = old;
            // Kept apart from the text, because a variable set to an empty text and one that was
            // not set both leave m_old empty.
            m_had = true;
        }
        // An empty value means "take the variable away" and not "set it to nothing".
        if (value.empty())
            ::unsetenv(name);
        else
            ::setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (m_had)
            ::setenv(m_name, m_old.c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char *m_name;
    std::string m_old;
    bool m_had = false;
};

} // namespace

TEST_CASE("the file manager is asked over D-Bus, then by opening the folder, without waiting")
{
    TempTree temp;
    fs::create_directories(temp.path("bin"));
    fs::create_directories(temp.path("my saves, 1"));
    writeText(temp.path("my saves, 1") / "it's.txt", "x");
    // An address is set, so the D-Bus tools are worth trying, but nothing listens there. With PATH
    // reduced to the test's own folder, the desktop's real tools are out of reach.
    ScopedVariable bus("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    ScopedVariable path("PATH", (temp.path("bin")).string());

    SUBCASE("no tool at all")
    {
        ScopedVariable noBus("DBUS_SESSION_BUS_ADDRESS", "");
        ScopedVariable noRuntime("XDG_RUNTIME_DIR", "");
        fakeTool(temp.path("bin"), "gdbus", 0, temp.path("gdbus.args"));
        CHECK_FALSE(showInFileManager(temp.path("my saves, 1")));
    }

    SUBCASE("a file is selected through the freedesktop interface")
    {
        fakeTool(temp.path("bin"), "gdbus", 0, temp.path("gdbus.args"));
        const auto started = std::chrono::steady_clock::now();
        REQUIRE(showInFileManager(temp.path("my saves, 1") / "it's.txt"));
        CHECK(std::chrono::steady_clock::now() - started < std::chrono::milliseconds(800));
        REQUIRE(waitForFile(temp.path("gdbus.args")));
        const std::string args = readText(temp.path("gdbus.args"));
        CHECK(args.find("--method\norg.freedesktop.FileManager1.ShowItems\n") != std::string::npos);
        // The characters that could upset a list in quotes are percent-encoded: the space becomes
        // %20, the comma %2C and the apostrophe %27. A bare apostrophe would end the quoted text
        // early.
        CHECK(args.find("['file://" + temp.root().string() + "/my%20saves%2C%201/it%27s.txt']\n") !=
              std::string::npos);
    }

    SUBCASE("when every tool fails, the answer says that nothing showed it")
    {
        fakeTool(temp.path("bin"), "gdbus", 1, temp.path("gdbus.args"));
        fakeTool(temp.path("bin"), "dbus-send", 1, temp.path("dbus-send.args"));
        fakeTool(temp.path("bin"), "xdg-open", 3, temp.path("xdg-open.args"));
        std::promise<bool> answer;
        // The call itself returns true, since something could be started. Whether a tool worked is
        // known only later and comes through the callback.
        REQUIRE(
            showInFileManager(temp.path("my saves, 1"), [&answer](bool shown) { answer.set_value(shown); }));
        std::future<bool> shown = answer.get_future();
        // REQUIRE keeps get below from blocking for ever when no answer comes.
        REQUIRE(shown.wait_for(std::chrono::milliseconds(TestSupport::kWaitBoundMs)) == std::future_status::ready);
        CHECK_FALSE(shown.get());
        // The record is written before the script exits, so it is there by the time the answer
        // arrives, and it shows that the last tool was tried too.
        CHECK(fs::exists(temp.path("xdg-open.args")));
    }

    SUBCASE("the answer says that the first tool that worked showed it")
    {
        fakeTool(temp.path("bin"), "gdbus", 0, temp.path("gdbus.args"));
        std::promise<bool> answer;
        REQUIRE(
            showInFileManager(temp.path("my saves, 1"), [&answer](bool shown) { answer.set_value(shown); }));
        std::future<bool> shown = answer.get_future();
        REQUIRE(shown.wait_for(std::chrono::milliseconds(TestSupport::kWaitBoundMs)) == std::future_status::ready);
        CHECK(shown.get());
    }

    SUBCASE("a folder is opened by the default handler when D-Bus fails")
    {
        // Both D-Bus tools fail and only xdg-open works, so the answer can be true only if the
        // whole chain was walked.
        fakeTool(temp.path("bin"), "gdbus", 1, temp.path("gdbus.args"));
        fakeTool(temp.path("bin"), "dbus-send", 1, temp.path("dbus-send.args"));
        fakeTool(temp.path("bin"), "xdg-open", 0, temp.path("xdg-open.args"));
        std::promise<bool> answer;
        REQUIRE(
            showInFileManager(temp.path("my saves, 1"), [&answer](bool shown) { answer.set_value(shown); }));
        std::future<bool> shown = answer.get_future();
        REQUIRE(shown.wait_for(std::chrono::milliseconds(TestSupport::kWaitBoundMs)) == std::future_status::ready);
        // Where the chain broke, should it break: each tool that ran left its arguments.
        INFO("ran: gdbus " << fs::exists(temp.path("gdbus.args")) << ", dbus-send "
                           << fs::exists(temp.path("dbus-send.args")) << ", xdg-open "
                           << fs::exists(temp.path("xdg-open.args")));
        CHECK(shown.get());
        REQUIRE(fs::exists(temp.path("xdg-open.args")));
        // The default handler gets the plain path as a single argument, spaces and all, not the
        // encoded address that the D-Bus call gets.
        CHECK(readText(temp.path("xdg-open.args")) == (temp.path("my saves, 1")).string() + "\n");
        const std::string dbusSend = readText(temp.path("dbus-send.args"));
        // A folder is shown with ShowFolders, where a file is selected with ShowItems.
        CHECK(dbusSend.find("org.freedesktop.FileManager1.ShowFolders\n") != std::string::npos);
    }
}
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>

namespace {

// Holds the file the way the game holds a cache generation's lock while it runs.
class HeldFile
{
public:
    // A flock lock belongs to the opened file and not to the process. Another open of the same
    // path therefore runs into it even within this process, which lets one process play both
    // sides.
    explicit HeldFile(const fs::path &path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        // LOCK_NB gives up at once when somebody else has the lock. The descriptor is then closed,
        // so isHeld means "open and locked" and not merely "open".
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool isHeld() const { return m_fd >= 0; }
    // Closing the only descriptor drops the lock with it. Setting -1 makes a second call, such as
    // the destructor's after an early release, do nothing.
    void release()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd;
};

} // namespace
#else
#include <windows.h>

namespace {

class HeldFile
{
public:
    // Share mode 0 does the work of a lock: while this handle is open, other attempts to open the
    // file fail with a sharing violation.
    explicit HeldFile(const fs::path &path)
        : m_handle(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr))
    {
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool isHeld() const { return m_handle != INVALID_HANDLE_VALUE; }
    void release()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

} // namespace
#endif

TEST_CASE("a lock file counts as held only while somebody holds it")
{
    TempTree tree;
    const fs::path lock = tree.write("generation/lock", "");
    CHECK_FALSE(isHeldByAnotherProcess(lock));
    // A missing lock file is nobody's: it must be answered with "not held".
    CHECK_FALSE(isHeldByAnotherProcess(tree.path("generation/missing")));

    HeldFile holder(lock);
    REQUIRE(holder.isHeld());
    CHECK(isHeldByAnotherProcess(lock));
    // Asking must not take the lock away from its holder.
    CHECK(isHeldByAnotherProcess(lock));

    holder.release();
    CHECK_FALSE(isHeldByAnotherProcess(lock));
}

TEST_CASE("a lock held by another process is detected until that process ends")
{
    TempTree tree;
    const fs::path lock = tree.write("generation/lock", "");
    // The child is expected to make this second file once it has the lock. Waiting for it, and not
    // for a fixed time, keeps a slow start from being read as a free lock.
    const fs::path held = tree.path("generation/lock.held");
    Launcher::Platform::Process holder;
    REQUIRE(spawnProcess(TestChild::request(tree.root(), {"PROCESS_TEST_HOLD=" + TestChild::utf8(lock),
                                                          "PROCESS_TEST_SLEEP_MS=1500"}),
                         &holder)
                .ok);
    if (!TestChild::waitForFile(held)) {
        // FAIL leaves the case at once, so the child is stopped first and does not run on in a
        // folder that is about to be removed.
        TestChild::stop(holder);
        FAIL("the child did not take the lock");
    }
    CHECK(isHeldByAnotherProcess(lock));
    // The child ends by itself when its sleep of 1500 ms is over; the limit only keeps the case
    // from hanging.
    REQUIRE(TestChild::waitForExit(holder, TestSupport::kWaitBoundMs));
    // Wine's server closes an ended process's files a moment after the process is gone.
    bool stillHeld = isHeldByAnotherProcess(lock);
    for (int waited = 0; stillHeld && waited < TestSupport::kWaitBoundMs; waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stillHeld = isHeldByAnotherProcess(lock);
    }
    CHECK_FALSE(stillHeld);
}
#ifdef _WIN32
#include <windows.h>

TEST_CASE("the arguments are the process's own wide command line, whatever argv says")
{
    char bogus[] = "bogus";
    char *argv[] = {bogus, nullptr};
    // "bogus" must not come back: the first argument has to name this program, which only the
    // process's own command line can tell.
    const std::vector<std::string> arguments = commandLineArguments(1, argv);
    REQUIRE_FALSE(arguments.empty());
    CHECK(fs::path(arguments.front()).stem() == "tst_platform");
}

namespace {

// Whether the system deletes with POSIX semantics (Windows 10 1709 and later; Wine refuses).
bool deletesWithPosixSemantics(const TempTree &temp)
{
    const fs::path scratch = temp.write("scratch", "x");
    const HANDLE handle =
        CreateFileW(scratch.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(handle != INVALID_HANDLE_VALUE);
    FILE_DISPOSITION_INFO_EX info = {};
    // The flags ask for the deletion and for the POSIX way of doing it in one call, so a system
    // that lacks the latter refuses the whole request and the file stays.
    info.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS;
    const bool posix = SetFileInformationByHandle(handle, FILE_INFO_BY_HANDLE_CLASS(21), &info, sizeof info);
    CloseHandle(handle);
    std::error_code error;
    // Takes the file away where the request was refused. Where it worked the file has gone
    // already, and the error is of no interest.
    fs::remove(scratch, error);
    return posix;
}

} // namespace

// An indexer or an antivirus opens files with delete sharing: the file can be deleted, but with
// the classic call it stays "delete pending" while they hold it, and its folder is not empty.
// Deleted with POSIX semantics, its name goes at once and so does the folder; a system without
// them still removes what nobody holds, read-only files included, and the rest once let go.
TEST_CASE("a tree goes while another program holds a file in it open with delete sharing")
{
    TempTree temp;
    // Found out by trying on a scratch file before the tree is made, because the two ways of
    // deleting lead to different results below.
    const bool posix = deletesWithPosixSemantics(temp);
    const fs::path held = temp.write("tree/slot/held.bin", "x");
    const fs::path loose = temp.write("tree/slot/loose.bin", "y");
    REQUIRE(SetFileAttributesW(loose.c_str(), FILE_ATTRIBUTE_READONLY));
    const HANDLE open =
        CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(open != INVALID_HANDLE_VALUE);
    const RemovalResult removal = removeBelow(temp.root(), "tree");
    // Closed before the checks: with the classic call the file vanishes only when its last handle
    // is closed, and the second removal further down relies on that.
    CloseHandle(open);
    if (posix) {
        CHECK_MESSAGE(removal, removal.status.errorText, " at ", removal.path.string());
        CHECK_FALSE(fs::exists(temp.path("tree")));
        return;
    }
    MESSAGE("this system deletes with the classic semantics only");
    CHECK(removal.failure == RemovalFailure::RemovingFolder);
    CHECK(removal.status.errorCode == ERROR_DIR_NOT_EMPTY);
    // The folder of the held file is where it stops, as the file waiting to be deleted still
    // counts as content there.
    CHECK(removal.path == temp.path("tree/slot"));
    CHECK_FALSE(fs::exists(loose));
    CHECK(removeBelow(temp.root(), "tree"));
    CHECK_FALSE(fs::exists(temp.path("tree")));
}

TEST_CASE("a read-only file that cannot be deleted stays read-only")
{
    TempTree temp;
    const fs::path path = temp.write("in use", "x");
    REQUIRE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    // Open without delete sharing, as a running game holds its files.
    const HANDLE open = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    REQUIRE(open != INVALID_HANDLE_VALUE);
    // Windows refuses to delete a read-only file, so the mark may have to be lifted for the
    // attempt. When the attempt then fails, the mark must be back, which is checked below.
    checkFailed(deleteFile(path));
    CloseHandle(open);
    CHECK(fs::exists(path));
    CHECK((GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); // so the folder can go
}
#endif
