#include "platform/files.h"

#include "temptree.h"
#include "testchild.h"

#include <doctest/doctest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Launcher::Platform;
namespace fs = std::filesystem;

namespace {

void writeText(const fs::path &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

std::string readText(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void checkFailed(const Status &status)
{
    CHECK_FALSE(status.ok);
    CHECK(status.errorCode != 0);
    CHECK_FALSE(status.errorText.empty());
}

bool makeSymlink(const fs::path &target, const fs::path &link, bool folder)
{
    std::error_code error;
    if (folder)
        fs::create_directory_symlink(target, link, error);
    else
        fs::create_symlink(target, link, error);
    return !error;
}

} // namespace

TEST_CASE("the program's own path names this test program")
{
    const std::filesystem::path path = programPath();
    REQUIRE_FALSE(path.empty());
    CHECK(path.is_absolute());
    CHECK(std::filesystem::is_regular_file(path));
    CHECK(path.stem() == "tst_platform");
}

TEST_CASE("an output file is created, truncated and written whole")
{
    TempTree temp;
    const fs::path path = temp.path("out.txt");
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
    checkFailed(blocked.create(temp.path("folder")));
    CHECK_FALSE(blocked.isOpen());
    checkFailed(blocked.writeAllAndFlush("x"));
}

TEST_CASE("an output file is never opened through a link nor on anything but a file")
{
    TempTree temp;
    fs::create_directory(temp.path("outside"));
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

    REQUIRE(replaceFile(temp.path("target"), temp.path("target.tmp"), temp.path("target.bak")));
    CHECK(readText(temp.path("target")) == "new");
    CHECK(readText(temp.path("target.bak")) == "old");
    CHECK_FALSE(fs::exists(temp.path("target.tmp")));

    SUBCASE("a backup that cannot be made leaves the target alone")
    {
        writeText(temp.path("target.tmp"), "newer");
        fs::remove(temp.path("target.bak"));
        fs::create_directory(temp.path("target.bak"));
        checkFailed(replaceFile(temp.path("target"), temp.path("target.tmp"), temp.path("target.bak")));
        CHECK(readText(temp.path("target")) == "new");
        CHECK(readText(temp.path("target.tmp")) == "newer");
    }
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
    NotRegular found = NotRegular::Other;
    REQUIRE(openFileForReading(temp.path("file"), &descriptor, &found));
    CHECK(found == NotRegular::None);
#ifndef _WIN32
    CHECK((::fcntl(descriptor, F_GETFL) & O_NONBLOCK) == 0);
#endif
    CHECK(readDescriptor(descriptor) == "text");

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
    const std::string big(200 * 1024 + 7, 'x'); // spans several buffers
    writeText(temp.path("source"), big);
    const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(temp.path("source"), stamp);
    writeText(temp.path("copy"), "something else entirely");

    REQUIRE(copyFile(temp.path("source"), temp.path("copy")));
    CHECK(readText(temp.path("copy")) == big);
    const auto copied = fs::last_write_time(temp.path("copy"));
    CHECK(std::chrono::abs(copied - stamp) < std::chrono::seconds(2));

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
    CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("folderLink"))));
    CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("dangling"))));
    CHECK(readText(temp.path("outside") / "precious") == "keep");
    checkFailed(removeLink(temp.path("missing")));
}

TEST_CASE("files and empty folders are deleted")
{
    TempTree temp;
    writeText(temp.path("readonly"), "x");
    fs::permissions(temp.path("readonly"),
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    REQUIRE(deleteFile(temp.path("readonly")));
    CHECK_FALSE(fs::exists(temp.path("readonly")));
    checkFailed(deleteFile(temp.path("readonly")));

    fs::create_directories(temp.path("full") / "inner");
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

    REQUIRE(deleteFile(temp.path("link")));
    CHECK_FALSE(fs::exists(fs::symlink_status(temp.path("link"))));
    CHECK(readText(precious) == "keep");
    CHECK((fs::status(precious).permissions() & fs::perms::owner_write) == fs::perms::none);
    fs::permissions(precious, fs::perms::owner_write, fs::perm_options::add); // so the folder can go
}

TEST_CASE("the file manager is not asked about a missing or relative path")
{
    TempTree temp;
    CHECK_FALSE(showInFileManager(temp.path("missing")));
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

bool waitForFile(const fs::path &path)
{
    for (int i = 0; i < 100 && !fs::exists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(path);
}

class ScopedVariable
{
public:
    ScopedVariable(const char *name, const std::string &value)
        : m_name(name)
    {
        if (const char *old = std::getenv(name)) {
            m_old = old;
            m_had = true;
        }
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
        CHECK(args.find("['file://" + temp.root().string() + "/my%20saves%2C%201/it%27s.txt']\n") !=
              std::string::npos);
    }

    SUBCASE("a folder is opened by the default handler when D-Bus fails")
    {
        fakeTool(temp.path("bin"), "gdbus", 1, temp.path("gdbus.args"));
        fakeTool(temp.path("bin"), "dbus-send", 1, temp.path("dbus-send.args"));
        fakeTool(temp.path("bin"), "xdg-open", 0, temp.path("xdg-open.args"));
        REQUIRE(showInFileManager(temp.path("my saves, 1")));
        REQUIRE(waitForFile(temp.path("xdg-open.args")));
        CHECK(readText(temp.path("xdg-open.args")) == (temp.path("my saves, 1")).string() + "\n");
        const std::string dbusSend = readText(temp.path("dbus-send.args"));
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
    explicit HeldFile(const fs::path &path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CLOEXEC))
    {
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~HeldFile() { release(); }
    HeldFile(const HeldFile &) = delete;
    HeldFile &operator=(const HeldFile &) = delete;
    bool isHeld() const { return m_fd >= 0; }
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
    const fs::path held = tree.path("generation/lock.held");
    Launcher::Platform::Process holder;
    REQUIRE(spawnProcess(TestChild::request(tree.root(), {"PROCESS_TEST_HOLD=" + TestChild::utf8(lock),
                                                          "PROCESS_TEST_SLEEP_MS=1500"}),
                         &holder)
                .ok);
    if (!TestChild::waitForFile(held)) {
        TestChild::stop(holder);
        FAIL("the child did not take the lock");
    }
    CHECK(isHeldByAnotherProcess(lock));
    REQUIRE(TestChild::waitForExit(holder, 10000));
    // Wine's server closes an ended process's files a moment after the process is gone.
    bool stillHeld = isHeldByAnotherProcess(lock);
    for (int waited = 0; stillHeld && waited < 5000; waited += 50) {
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
    const std::vector<std::string> arguments = commandLineArguments(1, argv);
    REQUIRE_FALSE(arguments.empty());
    CHECK(fs::path(arguments.front()).stem() == "tst_platform");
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
    checkFailed(deleteFile(path));
    CloseHandle(open);
    CHECK(fs::exists(path));
    CHECK((GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_READONLY) != 0);
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL); // so the folder can go
}
#endif
