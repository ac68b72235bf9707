#include "platform/files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace Launcher::Platform {

namespace {

namespace fs = std::filesystem;

int openRetrying(const char *path, int flags, mode_t mode = 0)
{
    int fd;
    do {
        fd = ::open(path, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int openAtRetrying(int folder, const char *name, int flags)
{
    int fd;
    do {
        fd = ::openat(folder, name, flags);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

Status writeAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastFailure();
        }
        if (written == 0)
            return failure(EIO);
        data += written;
        size -= std::size_t(written);
    }
    return {};
}

// Opens path only when it is a regular file, never waiting on a FIFO or a device; the caller's
// flags decide the rest (O_NOFOLLOW and O_CREAT among them). Truncating is left to the caller,
// since O_TRUNC would act before the check. Returns the descriptor, or -1 with status filled.
int openRegularFile(const char *path, int flags, mode_t mode, struct stat *info, Status *status)
{
    const int fd = openRetrying(path, flags | O_NONBLOCK, mode);
    if (fd < 0) {
        *status = lastFailure();
        return -1;
    }
    if (::fstat(fd, info) != 0) {
        *status = lastFailure();
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(info->st_mode)) {
        ::close(fd);
        *status = failure(S_ISDIR(info->st_mode) ? EISDIR : EINVAL);
        return -1;
    }
    // O_NONBLOCK stays: reads and writes of a regular file ignore it.
    return fd;
}

// Opens a regular file for writing, emptied, never through a link planted at the path.
int openOutputFile(const char *path, mode_t mode, Status *status)
{
    struct stat info = {};
    const int fd = openRegularFile(path, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, mode, &info, status);
    if (fd >= 0 && info.st_size != 0 && ::ftruncate(fd, 0) != 0) {
        *status = lastFailure();
        ::close(fd);
        return -1;
    }
    return fd;
}

// Creates prefix + a unique part for writing, exclusively: an existing file, a link or anything
// else at a name is never opened, the next name is tried. Returns the descriptor, or -1 with
// status filled.
int createUniqueFile(const fs::path &prefix, mode_t mode, fs::path *path, Status *status)
{
    // A collision needs two equal random parts: a handful of tries is plenty.
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path candidate = prefix;
        candidate += uniqueNamePart();
        const int fd =
            openRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd >= 0) {
            *path = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) {
            *status = lastFailure();
            return -1;
        }
    }
    *status = failure(EEXIST);
    return -1;
}

// Copies a regular file into a new file named prefix + a unique part (prefix receives the name),
// flushed to the disk; nothing is left behind when it fails.
Status copyToNewFile(const fs::path &from, fs::path *prefix);

// Makes a rename in folder durable; best effort, since the rename itself has already happened.
void syncFolderOf(const fs::path &path)
{
    fs::path folder = path.parent_path();
    if (folder.empty())
        folder = ".";
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

// ---- The running program ---------------------------------------------------------------------

std::filesystem::path programPath()
{
    // The link's length is not known in advance: grow the buffer until the target fits.
    std::string buffer(260, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length <= 0)
            return {};
        if (static_cast<size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<size_t>(length));
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> commandLineArguments(int argc, char **argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc && argv[i]; ++i)
        arguments.emplace_back(argv[i]);
    return arguments;
}

// ---- Listing ---------------------------------------------------------------------------------

namespace {

EntryKind kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return EntryKind::Link;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISREG(mode))
        return EntryKind::File;
    return EntryKind::Other;
}

// The kind the folder's own record gives an entry, Other where it keeps none (DT_UNKNOWN).
EntryKind listedKind(unsigned char type, bool *known)
{
    *known = type != DT_UNKNOWN;
    switch (type) {
    case DT_DIR:
        return EntryKind::Folder;
    case DT_REG:
        return EntryKind::File;
    case DT_LNK:
        return EntryKind::Link;
    default:
        return EntryKind::Other;
    }
}

// Lists the folder open at fd (for reading), which it takes over and closes. withStatus: each
// entry's size and time too, from a status read of each; else names and kinds, a status read
// only where the file system keeps no kind in its folders.
Status readFolderAt(int fd, std::vector<FolderEntry> *entries, bool withStatus = true)
{
    entries->clear();
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        const Status status = lastFailure();
        ::close(fd);
        return status;
    }
    Status status;
    for (;;) {
        errno = 0;
        const dirent *entry = ::readdir(dir);
        if (!entry) {
            if (errno != 0)
                status = lastFailure();
            break;
        }
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        bool known = false;
        const EntryKind kind = listedKind(entry->d_type, &known);
        if (!withStatus && known) {
            entries->push_back({fs::path(std::string(name)), kind, 0, 0});
            continue;
        }
        struct stat info = {};
        // An entry removed since the folder was read is simply no longer there.
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        FolderEntry &listed = entries->emplace_back();
        listed.name = fs::path(std::string(name));
        listed.kind = kindOf(info.st_mode);
        if (withStatus) {
            listed.size = S_ISREG(info.st_mode) ? std::uint64_t(info.st_size) : 0;
            listed.modifiedMs = std::int64_t(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1000000;
        }
    }
    ::closedir(dir); // closes fd too
    return status;
}

} // namespace

Status readFolder(const fs::path &folder, std::vector<FolderEntry> *entries)
{
    entries->clear();
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastFailure();
    return readFolderAt(fd, entries);
}

HeldFolder::~HeldFolder()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Status HeldFolder::open(const fs::path &path)
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = openRetrying(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return m_descriptor >= 0 ? Status() : lastFailure();
}

Status HeldFolder::readNames(const fs::path &relative, std::vector<FolderEntry> *entries) const
{
    entries->clear();
    if (m_descriptor < 0)
        return failure(EBADF);
    // Step by step, each folder opened from the one before it: O_NOFOLLOW refuses a link at
    // each step, which a whole relative path would follow everywhere but at its end. The held
    // folder itself is listed through a copy of its descriptor, from its start.
    int fd = relative.empty() ? ::fcntl(m_descriptor, F_DUPFD_CLOEXEC, 0) : m_descriptor;
    for (const fs::path &step : relative) {
        const int next = openAtRetrying(fd, step.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (fd != m_descriptor)
            ::close(fd);
        fd = next;
        errno = error;
        if (fd < 0)
            break;
    }
    if (fd < 0)
        return lastFailure();
    if (relative.empty() && ::lseek(fd, 0, SEEK_SET) != 0) {
        const Status status = lastFailure();
        ::close(fd);
        return status;
    }
    return readFolderAt(fd, entries, false);
}

// ---- Writing ---------------------------------------------------------------------------------

OutputFile::~OutputFile()
{
    close();
}

Status OutputFile::create(const fs::path &path)
{
    close();
    Status status;
    const int fd = openOutputFile(path.c_str(), 0666, &status);
    if (fd < 0)
        return status;
    m_handle = fd;
    return {};
}

Status OutputFile::createUnique(const fs::path &prefix, fs::path *path)
{
    close();
    Status status;
    const int fd = createUniqueFile(prefix, 0666, path, &status);
    if (fd < 0)
        return status;
    m_handle = fd;
    return {};
}

Status OutputFile::writeAll(std::string_view bytes)
{
    if (!isOpen())
        return failure(EBADF);
    return Platform::writeAll(int(m_handle), bytes.data(), bytes.size());
}

Status OutputFile::writeAllAndFlush(std::string_view bytes)
{
    if (Status status = writeAll(bytes); !status)
        return status;
    if (::fsync(int(m_handle)) != 0)
        return lastFailure();
    return {};
}

void OutputFile::close()
{
    if (isOpen())
        ::close(int(m_handle));
    m_handle = invalidHandle;
}

// ---- Replacing and moving --------------------------------------------------------------------

Status replaceFile(const fs::path &target, const fs::path &replacement, const fs::path &backup)
{
    // The copy goes to a file of its own and takes the backup's name only once it is whole and
    // on the disk: copied straight over the backup, a copy cut short (a full disk) would leave
    // the previous backup emptied, and two writers at once would mix their copies.
    fs::path staged = backup;
    staged += ".";
    if (Status status = copyToNewFile(target, &staged); !status)
        return status;
    if (::rename(staged.c_str(), backup.c_str()) != 0) {
        const Status status = lastFailure();
        ::unlink(staged.c_str());
        return status;
    }
    return moveFile(replacement, target);
}

Status moveFile(const fs::path &from, const fs::path &to, Flush flush)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return lastFailure();
    if (flush == Flush::ToDisk)
        syncFolderOf(to);
    return {};
}

Status moveFolder(const fs::path &from, const fs::path &to)
{
    // A plain rename would silently replace an empty folder at the target.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        if (error != EINVAL && error != ENOSYS)
            return failure(error);
        // File systems without RENAME_NOREPLACE: check, then rename.
        struct stat target;
        if (::lstat(to.c_str(), &target) == 0)
            return failure(EEXIST);
        if (::rename(from.c_str(), to.c_str()) != 0)
            return lastFailure();
    }
    // The move has happened: a failed flush cannot undo it, and reporting it as a failed move
    // would make the caller look for the folder where it no longer is.
    syncFolderOf(to);
    if (from.parent_path() != to.parent_path())
        syncFolderOf(from);
    return {};
}

bool isFolder(const fs::path &path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool existsAsIs(const fs::path &path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0;
}

Status createFolder(const fs::path &path)
{
    if (::mkdir(path.c_str(), 0777) != 0)
        return lastFailure();
    return {};
}

Status flushFolderContent(const fs::path &folder)
{
    // One flush of the file system costs about as much as one of a file, and a restore copies
    // thousands of them.
    const int fd = openRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return lastFailure();
    const Status status = ::syncfs(fd) == 0 ? Status() : lastFailure();
    ::close(fd);
    return status;
}

// ---- Copying ---------------------------------------------------------------------------------

namespace {

Status copyThroughBuffer(int in, int out)
{
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return lastFailure();
        }
        if (got == 0)
            return {};
        if (Status status = writeAll(out, buffer, std::size_t(got)); !status)
            return status;
    }
}

// The kernel copies (and may share the blocks, or copy on the server) where it can; file
// systems or kernels that cannot say so before anything was copied, and the loop takes over.
// Some kernels report a file whose size shows as 0 (those the kernel makes up as they are read)
// as ended at once: a first answer of 0 is checked by the loop, which also ends a really empty
// file at once.
Status copyContent(int in, int out)
{
    constexpr std::size_t chunk = std::size_t(1) << 30;
    bool copiedAny = false;
    for (;;) {
        const ssize_t copied = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
        if (copied > 0) {
            copiedAny = true;
            continue;
        }
        if (copied == 0)
            return copiedAny ? Status() : copyThroughBuffer(in, out);
        const int error = errno;
        if (error == EINTR)
            continue;
        const bool unsupported =
            error == ENOSYS || error == EXDEV || error == EINVAL || error == EOPNOTSUPP || error == EBADF;
        if (copiedAny || !unsupported)
            return failure(error);
        return copyThroughBuffer(in, out);
    }
}

} // namespace

Status openFileForReading(const fs::path &path, int *descriptor, NotRegular *found)
{
    *descriptor = -1;
    *found = NotRegular::None;
    Status status;
    struct stat info = {};
    const int fd = openRegularFile(path.c_str(), O_RDONLY | O_CLOEXEC, 0, &info, &status);
    if (fd < 0) {
        // The type is known only when the open itself went through.
        if (info.st_mode != 0)
            *found = S_ISDIR(info.st_mode) ? NotRegular::Folder : NotRegular::Other;
        return status;
    }
    // Reads that wait as usual, for readers that take a short read for the end.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        status = lastFailure();
        ::close(fd);
        return status;
    }
    *descriptor = fd;
    return {};
}

namespace {

// How the copy's output is opened: over the file at a path, or as a new file of a unique name.
enum class CopyOutput { Overwrite, NewUnique };

// Copies from's content, mode and times to to; with NewUnique, to is a prefix and receives the
// name of the file made, which is flushed to the disk and removed again when the copy fails.
Status copyRegularFile(const fs::path &from, fs::path *to, CopyOutput output)
{
    Status opening;
    struct stat source = {};
    const int in = openRegularFile(from.c_str(), O_RDONLY | O_CLOEXEC, 0, &source, &opening);
    if (in < 0)
        return opening;
    const bool unique = output == CopyOutput::NewUnique;
    const int out = unique ? createUniqueFile(*to, source.st_mode & 0777, to, &opening)
                           : openOutputFile(to->c_str(), source.st_mode & 0777, &opening);
    if (out < 0) {
        ::close(in);
        return opening;
    }

    Status status = copyContent(in, out);
    if (status) {
        const struct timespec times[2] = {source.st_atim, source.st_mtim};
        if (::fchmod(out, source.st_mode & 0777) != 0 || ::futimens(out, times) != 0)
            status = lastFailure();
    }
    if (status && unique && ::fsync(out) != 0)
        status = lastFailure();
    ::close(in);
    if (::close(out) != 0 && status)
        status = lastFailure();
    if (!status && unique)
        ::unlink(to->c_str());
    return status;
}

Status copyToNewFile(const fs::path &from, fs::path *prefix)
{
    return copyRegularFile(from, prefix, CopyOutput::NewUnique);
}

} // namespace

Status copyFile(const fs::path &from, const fs::path &to)
{
    fs::path output = to;
    return copyRegularFile(from, &output, CopyOutput::Overwrite);
}

// ---- Removing --------------------------------------------------------------------------------

bool isLink(const fs::path &path)
{
    struct stat info = {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

Status removeLink(const fs::path &path)
{
    if (!isLink(path))
        return failure(EINVAL);
    if (::unlink(path.c_str()) != 0)
        return lastFailure();
    return {};
}

Status deleteFile(const fs::path &path)
{
    // Only the folder's permissions govern unlink here; a read-only file goes like any other.
    if (::unlink(path.c_str()) != 0)
        return lastFailure();
    return {};
}

Status removeEmptyFolder(const fs::path &path)
{
    if (::rmdir(path.c_str()) != 0)
        return lastFailure();
    return {};
}

namespace {

// Opens the folder name in the folder open at parent, never through a link: the one place a
// removal descends, so that nothing below a link is ever reached. access is O_PATH for a folder
// only passed through, O_RDONLY for one to list. A link at name fails as a file does (ENOTDIR).
int openFolderAt(int parent, const char *name, int access)
{
    return openAtRetrying(parent, name, access | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

bool isLinkAt(int parent, const char *name)
{
    struct stat info = {};
    return ::fstatat(parent, name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

// The mode that lets the owner list a folder and remove its entries, 0 when it has that already.
mode_t ownerWritableMode(int fd)
{
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || (info.st_mode & S_IRWXU) == S_IRWXU)
        return 0;
    return (info.st_mode & 07777) | S_IRWXU;
}

// Opens the folder name of parent for listing, and lets its owner list it and remove its
// entries first where its mode did not: a backup keeps the modes of the folders it copies, and
// a read-only slot would keep its content, and so itself, for ever. A folder its owner may not
// even read is reached through a path descriptor, whose mode changes through its name in /proc
// (fchmod refuses such a descriptor). Returns the descriptor, or -1.
int openFolderForRemoval(int parent, const char *name)
{
    const int fd = openFolderAt(parent, name, O_RDONLY);
    if (fd >= 0) {
        if (const mode_t mode = ownerWritableMode(fd))
            ::fchmod(fd, mode); // one that stays read-only is reported by its removal
        return fd;
    }
    if (errno != EACCES)
        return -1;
    const int pathFd = openFolderAt(parent, name, O_PATH);
    if (pathFd < 0)
        return -1;
    if (const mode_t mode = ownerWritableMode(pathFd))
        ::chmod(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), mode);
    const int readable = openAtRetrying(pathFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int error = errno;
    ::close(pathFd);
    errno = error;
    return readable;
}

// Closes a descriptor at the end of a scope.
class Descriptor
{
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    {
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return m_fd; }
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// One removal: the first failure ends it and is kept in result.
struct TreeRemoval
{
    const std::atomic_bool *cancel;
    RemovalResult result;

    bool fail(RemovalFailure failure, const fs::path &path)
    {
        result = {failure, lastFailure(), path};
        return false;
    }

    // Removes the folder name of parent with everything in it; path names it in a report.
    bool removeFolder(int parent, const char *name, const fs::path &path)
    {
        // A folder that cannot be opened or listed may still be empty, and go; when it stays,
        // what kept it from being listed is the reason, not that it is not empty.
        Status unlisted;
        if (const int fd = openFolderForRemoval(parent, name); fd < 0) {
            unlisted = lastFailure();
        } else {
            const Descriptor folder(fd);
            if (!removeContent(folder.get(), path, &unlisted))
                return false;
        }
        if (::unlinkat(parent, name, AT_REMOVEDIR) != 0) {
            const int error = errno;
            if (!unlisted && (error == ENOTEMPTY || error == EEXIST)) {
                result = {RemovalFailure::ListingFolder, unlisted, path};
                return false;
            }
            result = {RemovalFailure::RemovingFolder, failure(error), path};
            return false;
        }
        return true;
    }

    // Removes what the folder open at folder holds; a listing that fails goes to unlisted and
    // removes nothing.
    bool removeContent(int folder, const fs::path &path, Status *unlisted)
    {
        // Listed whole before anything goes: a folder read while it changes may skip entries.
        std::vector<FolderEntry> entries;
        const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (listing < 0) {
            *unlisted = lastFailure();
            return true;
        }
        if (Status status = readFolderAt(listing, &entries); !status) {
            *unlisted = status;
            return true;
        }
        for (const FolderEntry &entry : entries) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                result = {RemovalFailure::Cancelled, {}, path};
                return false;
            }
            const fs::path entryPath = path / entry.name;
            if (entry.kind == EntryKind::Folder) {
                if (!removeFolder(folder, entry.name.c_str(), entryPath))
                    return false;
            } else if (::unlinkat(folder, entry.name.c_str(), 0) != 0) {
                return fail(entry.kind == EntryKind::Link ? RemovalFailure::RemovingLink
                                                          : RemovalFailure::DeletingFile,
                            entryPath);
            }
        }
        return true;
    }
};

} // namespace

RemovalResult removeBelow(const fs::path &root, const fs::path &relative, const std::atomic_bool *cancel)
{
    TreeRemoval removal{cancel, {}};
    const fs::path target = root / relative;
    if (!isStrictlyBelow(relative))
        return {RemovalFailure::Refused, failure(EINVAL), target};

    // The root is the caller's and may be reached through links; below it, nothing is.
    Descriptor folder(openRetrying(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {}; // nothing below it to remove
        return {RemovalFailure::OpeningTheWay, failure(error), root};
    }
    fs::path reached = root;
    const fs::path name = relative.filename();
    for (const fs::path &piece : relative.parent_path()) {
        reached /= piece;
        const int next = openFolderAt(folder.get(), piece.c_str(), O_PATH);
        if (next < 0) {
            const int error = errno;
            if (error == ENOTDIR && isLinkAt(folder.get(), piece.c_str()))
                return {RemovalFailure::Refused, failure(ELOOP), reached};
            // Nothing is below a file or a missing folder: the path is not there to remove.
            if (error == ENOENT || error == ENOTDIR)
                return {};
            return {RemovalFailure::OpeningTheWay, failure(error), reached};
        }
        folder.reset(next);
    }

    struct stat info = {};
    if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            removal.fail(RemovalFailure::RemovingFolder, target);
    } else if (S_ISLNK(info.st_mode)) {
        if (::unlinkat(folder.get(), name.c_str(), 0) != 0)
            removal.fail(RemovalFailure::RemovingLink, target);
    } else {
        // Anything but a folder fails its removal as a folder: only trees are asked for here.
        removal.removeFolder(folder.get(), name.c_str(), target);
    }
    return removal.result;
}

// ---- File manager ----------------------------------------------------------------------------

namespace {

using Command = std::vector<std::string>;

std::string findProgram(const std::string &name)
{
    const char *pathVariable = std::getenv("PATH");
    std::string_view rest = pathVariable ? pathVariable : "/usr/local/bin:/usr/bin:/bin";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        if (folder.empty())
            continue;
        std::string candidate = std::string(folder) + "/" + name;
        struct stat info = {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// Percent-encodes everything but unreserved characters and "/", which also keeps commas and
// quotes out of the D-Bus tools' argument syntax.
std::string fileUri(const fs::path &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const unsigned char c : path.native()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += char(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    return uri;
}

bool hasSessionBus()
{
    if (const char *address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return true;
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info = {};
    return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &info) == 0;
}

// The ways to ask, best first: the freedesktop file manager interface through either D-Bus
// tool, then opening the folder with the desktop's default handler.
std::vector<Command> fileManagerCommands(const fs::path &path, bool isFolder)
{
    const std::string method = isFolder ? "ShowFolders" : "ShowItems";
    const std::string uri = fileUri(path);
    std::vector<Command> commands;
    if (hasSessionBus()) {
        if (std::string gdbus = findProgram("gdbus"); !gdbus.empty())
            commands.push_back({gdbus, "call", "--session", "--timeout", "10", "--dest",
                                "org.freedesktop.FileManager1", "--object-path",
                                "/org/freedesktop/FileManager1", "--method",
                                "org.freedesktop.FileManager1." + method, "['" + uri + "']", "''"});
        if (std::string dbusSend = findProgram("dbus-send"); !dbusSend.empty())
            commands.push_back({dbusSend, "--session", "--print-reply", "--reply-timeout=10000",
                                "--dest=org.freedesktop.FileManager1", "--type=method_call",
                                "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1." + method,
                                "array:string:" + uri, "string:"});
    }
    if (std::string xdgOpen = findProgram("xdg-open"); !xdgOpen.empty())
        commands.push_back({xdgOpen, isFolder ? path.native() : path.parent_path().native()});
    return commands;
}

// Runs one command with no terminal input or output and waits for it; true on exit code 0.
bool runAndWait(const Command &command)
{
    std::vector<char *> argv;
    for (const std::string &argument : command)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, so a file manager started from here outlives the launcher's terminal.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0)
        return false;

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

bool isHeldByAnotherProcess(const fs::path &path)
{
    struct stat info
    {
    };
    if (::stat(path.c_str(), &info) != 0)
        return false;
    const int fd = openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return errno == EACCES;
    // A shared lock is refused only while somebody holds an exclusive one; ours is dropped with
    // the descriptor.
    int result;
    do {
        result = ::flock(fd, LOCK_SH | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    const bool held = result != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool showInFileManager(const fs::path &path, std::function<void(bool shown)> finished)
{
    struct stat info = {};
    if (!path.is_absolute() || ::stat(path.c_str(), &info) != 0)
        return false;
    std::vector<Command> commands = fileManagerCommands(path, S_ISDIR(info.st_mode));
    if (commands.empty())
        return false;
    // The tools can take seconds (a file manager starting on demand): never make the caller wait.
    std::thread([commands = std::move(commands), finished = std::move(finished)] {
        bool shown = false;
        for (const Command &command : commands) {
            if (runAndWait(command)) {
                shown = true;
                break;
            }
        }
        if (finished)
            finished(shown);
    }).detach();
    return true;
}

} // namespace Launcher::Platform
