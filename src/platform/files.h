#pragma once

// Files and folders where the operating system itself is needed: the running program's own
// file, writing through a flushed file, replacing a file while keeping a backup, copies that
// keep the modification time, deleting links as links, and showing a path in the file manager.
// Everything else on files uses Qt. Failures come back as Status with the system's code.

#include "platform/status.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Launcher::Platform {

// ---- The running program ---------------------------------------------------------------------

// The full path of the running program's executable; empty when the system cannot tell.
std::filesystem::path programPath();

// The program's command line as UTF-8 arguments, the program itself first. On Windows it is
// the process's own wide command line (argc and argv are ignored there); elsewhere it is argv.
std::vector<std::string> commandLineArguments(int argc, char **argv);

// ---- Reading ---------------------------------------------------------------------------------

// What stood at a path that was opened but is no regular file.
enum class NotRegular { None, Folder, Other };

// Opens a regular file for reading, through links, and never waits on a FIFO or a device: the
// type is that of the opened file, so nothing put in place after an earlier look is read. On
// success descriptor holds a C runtime descriptor the caller owns. When the path held something
// else, found says what (a folder that the system refuses to open at all reads None, as any
// other failed open).
Status openFileForReading(const std::filesystem::path &path, int *descriptor, NotRegular *found);

// ---- Listing ---------------------------------------------------------------------------------

// What a folder entry is, as it stands: a link is never looked through.
enum class EntryKind { File, Folder, Link, Other };

struct FolderEntry
{
    std::filesystem::path name; // the entry's own name, without its folder
    EntryKind kind = EntryKind::Other;
    std::uint64_t size = 0;      // bytes, for a file
    std::int64_t modifiedMs = 0; // last modification, ms since the Unix epoch
};

// The entries of one folder (without "." and ".."), in the order the system keeps them, each
// with its kind, size and time from the listing itself. A symbolic link or junction (any
// reparse point on Windows) is a Link, whatever it points to; anything that is neither a
// regular file, a folder nor a link (a FIFO, a socket, a device) is Other.
Status readFolder(const std::filesystem::path &folder, std::vector<FolderEntry> *entries);

// A folder held open, for looks below it that neither name its path again nor pass through a
// link: a look at thousands of folders costs each one a single resolution of its path.
class HeldFolder
{
public:
    HeldFolder() = default;
    ~HeldFolder();
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    // Holds the folder at path (a link at path itself is followed).
    Status open(const std::filesystem::path &path);
    // The entries of the folder relative names below the held one (the held one itself when
    // empty), by name and kind only: size and time stay 0, and no entry's status is read where
    // the listing tells its kind. Each step of relative must be a folder, not a link: a link on
    // the way, or at relative itself, fails the call as a missing folder would.
    Status readNames(const std::filesystem::path &relative, std::vector<FolderEntry> *entries) const;

private:
#ifdef _WIN32
    std::filesystem::path m_path;
#else
    int m_descriptor = -1;
#endif
};

// ---- Writing ---------------------------------------------------------------------------------

// A file opened for writing only: created, or truncated when it exists; not shared while open.
// Never opens through a link at the path, nor anything but a regular file, and never blocks.
class OutputFile
{
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    Status create(const std::filesystem::path &path);
    // Creates a file that did not exist, named prefix followed by uniqueNamePart(): never opens
    // an existing file, nor a link or anything else at that name, so that writers sharing a
    // prefix each get a file of their own. path receives the name.
    Status createUnique(const std::filesystem::path &prefix, std::filesystem::path *path);
    // Fails on a short write as well; returns once the bytes are on the disk.
    Status writeAllAndFlush(std::string_view bytes);
    // As writeAllAndFlush, but returns once the system has the bytes, without waiting for the disk.
    Status writeAll(std::string_view bytes);
    void close();
    bool isOpen() const { return m_handle != invalidHandle; }

private:
    static constexpr std::intptr_t invalidHandle = -1;
    std::intptr_t m_handle = invalidHandle; // a descriptor, or a HANDLE on Windows
};

// A short name part, letters and digits, that no other call in this or another process gives
// out at the same time: for temporary files beside a file that several writers may replace.
std::string uniqueNamePart();

// Whether text has the form uniqueNamePart() gives out, so that a clean-up can tell a temporary
// file of its own from anything else of a similar name.
bool isUniqueNamePart(std::string_view text);

// ---- Replacing and moving --------------------------------------------------------------------

// Puts replacement in target's place and keeps the old target as backup (overwriting an older
// backup). Fails, leaving target and an older backup untouched, when the backup cannot be made
// whole; replacement is then left where it is.
Status replaceFile(const std::filesystem::path &target, const std::filesystem::path &replacement,
                   const std::filesystem::path &backup);

// Whether a step returns once what it did is on the disk, or once the system has it.
enum class Flush { ToDisk, Later };

// Renames a file onto to, replacing a file there; with Flush::ToDisk returns once the move is
// on the disk.
Status moveFile(const std::filesystem::path &from, const std::filesystem::path &to,
                Flush flush = Flush::ToDisk);

// Moves a file or folder to a path where nothing exists yet and makes the move durable before
// returning (both parent folders flushed). Never replaces what is at the target, never copies
// between volumes.
Status moveFolder(const std::filesystem::path &from, const std::filesystem::path &to);

// Whether path is a folder or a link to one.
bool isFolder(const std::filesystem::path &path);

// Whether anything stands at path, looked at as it is: a link counts whatever it leads to, one
// that leads nowhere included. A name is free for a new folder or a move only when this is false.
bool existsAsIs(const std::filesystem::path &path);

// Creates one folder in an existing parent; fails when anything is at the path already. Takes
// the name as the system holds it, so a name that is no valid text is created as it is.
Status createFolder(const std::filesystem::path &path);

// Makes the content of the files written below folder durable, for a step that gives up the
// only other copy right after: where the system can, the whole file system that holds folder is
// flushed once (Linux's syncfs), else each file below it in turn.
Status flushFolderContent(const std::filesystem::path &folder);

// ---- Copying ---------------------------------------------------------------------------------

// Copies a regular file's content, overwriting a file at to and keeping the modification time.
// Never writes through a link at to, and never reads anything but a regular file.
Status copyFile(const std::filesystem::path &from, const std::filesystem::path &to);

// ---- Removing --------------------------------------------------------------------------------

// A symbolic link or junction (any reparse point), not followed; false when nothing is there.
bool isLink(const std::filesystem::path &path);

// Removes the link itself, whether it points to a file, a folder or nowhere.
Status removeLink(const std::filesystem::path &path);

// Deletes a file, read-only ones included.
Status deleteFile(const std::filesystem::path &path);

Status removeEmptyFolder(const std::filesystem::path &path);

// How a removal below a folder ended.
enum class RemovalFailure {
    None,          // nothing is left at the path (or nothing was ever there)
    Refused,       // the path leads out of the folder (a link on the way, ".."): nothing removed
    Cancelled,     // the cancel flag was set before the end; what is left stays whole
    OpeningTheWay, // a folder on the way to the path could not be opened
    ListingFolder, // a folder in the tree could not be opened or listed, so it stays at path
    RemovingLink,  // these three: the step that failed, at path
    DeletingFile,
    RemovingFolder, // a file at the path given fails here too: it is not a folder tree
};

struct RemovalResult
{
    RemovalFailure failure = RemovalFailure::None;
    Status status;              // the system's code for the step that failed
    std::filesystem::path path; // the entry it failed at (below the folder given, named through it)

    explicit operator bool() const { return failure == RemovalFailure::None; }
};

// Removes what stands at relative below root: a link as the link itself, a folder with all it
// holds, walked down from root through the folders themselves (descriptors, handles), never by
// a path that could meanwhile lead elsewhere. root itself is followed wherever it leads; from
// there on no link is ever followed: one on the way to relative refuses the removal, and one
// met inside the tree is removed as a link, so nothing outside the tree is touched or changed.
// Each folder removed is first made listable and writable by its owner when its mode or
// read-only attribute did not let it (a backup keeps the modes of the folders it copies). The
// cancel flag is read before each entry. A relative that is not isStrictlyBelow is refused.
// Whether relative names an entry strictly below a folder: not empty, not rooted, no "." or ".."
// among its pieces.
bool isStrictlyBelow(const std::filesystem::path &relative);

RemovalResult removeBelow(const std::filesystem::path &root, const std::filesystem::path &relative,
                          const std::atomic_bool *cancel = nullptr);

// ---- Sharing ---------------------------------------------------------------------------------

// Whether another process holds the file so that it cannot be opened for reading: on Windows a
// sharing violation or a denied access; elsewhere an exclusive flock held on it, or a denied
// access. False when the file is missing or the test fails in any other way.
bool isHeldByAnotherProcess(const std::filesystem::path &path);

// ---- File manager ----------------------------------------------------------------------------

// Asks the desktop's file manager to show an existing absolute path: a folder opened, a file
// selected in its folder. Does not wait for the file manager; false when it could not be asked.
// When it returns true, finished (if given) is called once the desktop has answered, with
// whether it showed the path, on a thread of the layer's choosing (the desktop may have no
// application that opens it, which only its tools' answer tells).
bool showInFileManager(const std::filesystem::path &path, std::function<void(bool shown)> finished = {});

} // namespace Launcher::Platform
