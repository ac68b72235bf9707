#include "platform/files.h"
#include "platform/text_win.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace Launcher::Platform {

namespace fs = std::filesystem;

namespace {

DWORD attributesOf(const fs::path &path)
{
    return GetFileAttributesW(path.c_str());
}

bool isReparsePoint(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The attributes a program may set; the others (folder, link, compression) the system keeps.
constexpr DWORD settableAttributes =
    FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED |
    FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;

// Sets the attributes of what handle holds: a link opened as itself keeps the change to itself.
bool setAttributes(HANDLE handle, DWORD attributes)
{
    FILE_BASIC_INFO info = {}; // times of zero stay as they are
    info.FileAttributes = attributes & settableAttributes;
    if (info.FileAttributes == 0)
        info.FileAttributes = FILE_ATTRIBUTE_NORMAL; // zero would leave them as they are
    return SetFileInformationByHandle(handle, FileBasicInfo, &info, sizeof info);
}

} // namespace

// ---- The running program ---------------------------------------------------------------------

fs::path programPath()
{
    // The path's length is not known in advance: a full buffer means it may have been cut.
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        if (buffer.size() >= 32768)
            return {};
        buffer.resize(buffer.size() * 2);
    }
}

std::vector<std::string> commandLineArguments(int argc, char **argv)
{
    // argv comes in the ANSI code page, which cannot hold every path; the wide line holds all.
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    if (!wide) {
        for (int i = 0; i < argc && argv[i]; ++i)
            arguments.emplace_back(argv[i]);
        return arguments;
    }
    for (int i = 0; i < count; ++i)
        arguments.push_back(toUtf8(wide[i]));
    LocalFree(wide);
    return arguments;
}

// ---- Listing ---------------------------------------------------------------------------------

namespace {

std::int64_t unixMilliseconds(const FILETIME &time)
{
    // FILETIME counts 100 ns steps since 1601-01-01.
    constexpr std::int64_t unixEpoch = 116444736000000000LL;
    const std::int64_t ticks = (std::int64_t(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return (ticks - unixEpoch) / 10000;
}

EntryKind kindOf(DWORD attributes)
{
    // Junctions, folder and file links, mount points: the listing's attribute says so already,
    // so no entry is opened to find out, and none is ever looked through.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return EntryKind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return EntryKind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return EntryKind::Other;
    return EntryKind::File;
}

} // namespace

Status readFolder(const fs::path &folder, std::vector<FolderEntry> *entries)
{
    entries->clear();
    WIN32_FIND_DATAW found = {};
    const HANDLE search = FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // An empty drive root has not even "." to list.
        return error == ERROR_FILE_NOT_FOUND ? Status() : failure(int(error));
    }
    Status status;
    do {
        const std::wstring_view name(found.cFileName);
        if (name == L"." || name == L"..")
            continue;
        FolderEntry &listed = entries->emplace_back();
        listed.name = fs::path(std::wstring(name));
        listed.kind = kindOf(found.dwFileAttributes);
        if (listed.kind == EntryKind::File)
            listed.size = (std::uint64_t(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        listed.modifiedMs = unixMilliseconds(found.ftLastWriteTime);
    } while (FindNextFileW(search, &found));
    if (const DWORD error = GetLastError(); error != ERROR_NO_MORE_FILES)
        status = failure(int(error));
    FindClose(search);
    return status;
}

HeldFolder::~HeldFolder() = default;

Status HeldFolder::open(const fs::path &path)
{
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return lastFailure();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return failure(ERROR_DIRECTORY);
    m_path = path;
    return {};
}

Status HeldFolder::readNames(const fs::path &relative, std::vector<FolderEntry> *entries) const
{
    entries->clear();
    if (m_path.empty())
        return failure(ERROR_INVALID_HANDLE);
    // Windows opens no folder relative to another through its own calls: each step's attributes
    // prove it a folder and no junction or link before the next is looked at.
    fs::path folder = m_path;
    for (const fs::path &step : relative) {
        folder /= step;
        const DWORD attributes = attributesOf(folder);
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return lastFailure();
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || isReparsePoint(attributes))
            return failure(ERROR_DIRECTORY);
    }
    const Status status = readFolder(folder, entries);
    for (FolderEntry &entry : *entries) {
        entry.size = 0;
        entry.modifiedMs = 0;
    }
    return status;
}

// ---- Writing ---------------------------------------------------------------------------------

OutputFile::~OutputFile()
{
    close();
}

Status OutputFile::create(const fs::path &path)
{
    close();
    // CREATE_ALWAYS opens a file through a link planted at the path and would truncate and
    // write wherever it points.
    if (isReparsePoint(attributesOf(path)))
        return failure(ERROR_CANT_ACCESS_FILE);
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastFailure();
    m_handle = reinterpret_cast<std::intptr_t>(handle);
    return {};
}

Status OutputFile::createUnique(const fs::path &prefix, fs::path *path)
{
    close();
    // CREATE_NEW fails on anything at the name, a link included: nothing is ever opened through.
    for (int attempt = 0; attempt < 16; ++attempt) {
        fs::path candidate = prefix;
        candidate += uniqueNamePart();
        const HANDLE handle = CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            m_handle = reinterpret_cast<std::intptr_t>(handle);
            *path = std::move(candidate);
            return {};
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return failure(int(error));
    }
    return failure(ERROR_FILE_EXISTS);
}

Status OutputFile::writeAllAndFlush(std::string_view bytes)
{
    if (Status status = writeAll(bytes); !status)
        return status;
    if (!FlushFileBuffers(reinterpret_cast<HANDLE>(m_handle)))
        return lastFailure();
    return {};
}

Status OutputFile::writeAll(std::string_view bytes)
{
    if (!isOpen())
        return failure(ERROR_INVALID_HANDLE);
    const HANDLE handle = reinterpret_cast<HANDLE>(m_handle);
    // One call per gigabyte: WriteFile counts in 32 bits.
    constexpr std::size_t chunk = std::size_t(1) << 30;
    while (!bytes.empty()) {
        const DWORD wanted = DWORD(std::min(bytes.size(), chunk));
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data(), wanted, &written, nullptr))
            return lastFailure();
        // A short write sets no error of its own; on a local disk it means the disk is full.
        if (written != wanted)
            return failure(ERROR_HANDLE_DISK_FULL);
        bytes.remove_prefix(wanted);
    }
    return {};
}

void OutputFile::close()
{
    if (isOpen())
        CloseHandle(reinterpret_cast<HANDLE>(m_handle));
    m_handle = invalidHandle;
}

// ---- Replacing and moving --------------------------------------------------------------------

Status replaceFile(const fs::path &target, const fs::path &replacement, const fs::path &backup)
{
    // The old target is moved to the backup's name, never copied, so a backup is whole or absent.
    if (ReplaceFileW(target.c_str(), replacement.c_str(), backup.c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS,
                     nullptr, nullptr))
        return {};
    const Status status = lastFailure();
    // The target already went to the backup's name when the replacement could not follow it:
    // it goes back, so the file is never missing after a failed replace.
    if (status.errorCode == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
        MoveFileExW(backup.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH);
    return status;
}

Status moveFile(const fs::path &from, const fs::path &to, Flush flush)
{
    const DWORD throughToDisk = flush == Flush::ToDisk ? MOVEFILE_WRITE_THROUGH : 0;
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | throughToDisk))
        return lastFailure();
    return {};
}

Status moveFolder(const fs::path &from, const fs::path &to)
{
    // Without MOVEFILE_REPLACE_EXISTING the move fails on anything at the target, and without
    // MOVEFILE_COPY_ALLOWED it never turns into a copy between volumes.
    if (!MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_WRITE_THROUGH))
        return lastFailure();
    return {};
}

bool isFolder(const fs::path &path)
{
    const DWORD attributes = attributesOf(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool existsAsIs(const fs::path &path)
{
    // The attributes are those of a link itself, never of what it leads to.
    return attributesOf(path) != INVALID_FILE_ATTRIBUTES;
}

Status createFolder(const fs::path &path)
{
    if (!CreateDirectoryW(path.c_str(), nullptr))
        return lastFailure();
    return {};
}

namespace {

Status flushThroughHandle(const fs::path &path)
{
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastFailure();
    const Status status = FlushFileBuffers(handle) ? Status() : lastFailure();
    CloseHandle(handle);
    return status;
}

Status flushFile(const fs::path &path)
{
    // FlushFileBuffers needs a handle with write access, which a read-only file refuses: a save
    // the game marked read-only (and CopyFileW keeps the mark) is opened with the mark taken off
    // for the flush alone, and gets it back whatever the flush did.
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY))
        return flushThroughHandle(path);
    const DWORD kept = attributes & settableAttributes;
    const DWORD writable = kept & ~DWORD(FILE_ATTRIBUTE_READONLY);
    if (!SetFileAttributesW(path.c_str(), writable ? writable : FILE_ATTRIBUTE_NORMAL))
        return lastFailure();
    const Status flushed = flushThroughHandle(path);
    if (!SetFileAttributesW(path.c_str(), kept) && flushed)
        return lastFailure(); // the copy would no longer be what it was copied from
    return flushed;
}

} // namespace

Status flushFolderContent(const fs::path &folder)
{
    // A volume can be flushed whole only with administrator rights: each file goes on its own.
    std::vector<FolderEntry> entries;
    if (Status status = readFolder(folder, &entries); !status)
        return status;
    for (const FolderEntry &entry : entries) {
        Status status;
        if (entry.kind == EntryKind::File)
            status = flushFile(folder / entry.name);
        else if (entry.kind == EntryKind::Folder)
            status = flushFolderContent(folder / entry.name);
        if (!status)
            return status;
    }
    return {};
}

// ---- Reading ---------------------------------------------------------------------------------

Status openFileForReading(const fs::path &path, int *descriptor, NotRegular *found)
{
    *descriptor = -1;
    *found = NotRegular::None;
    // The sharing QFile itself asks for. A folder fails here already (access denied).
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return lastFailure();
    // Pipes and character devices (CON, NUL, COM1) are not read as files.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        *found = NotRegular::Other;
        return failure(ERROR_INVALID_PARAMETER);
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        return failure(ERROR_TOO_MANY_OPEN_FILES);
    }
    *descriptor = fd;
    return {};
}

// ---- Copying ---------------------------------------------------------------------------------

Status copyFile(const fs::path &from, const fs::path &to)
{
    // CopyFileW opens the target through a link planted there and would write wherever it points.
    if (isReparsePoint(attributesOf(to)))
        return failure(ERROR_CANT_ACCESS_FILE);
    const DWORD source = attributesOf(from);
    if (source == INVALID_FILE_ATTRIBUTES)
        return lastFailure();
    if (source & FILE_ATTRIBUTE_DIRECTORY)
        return failure(ERROR_ACCESS_DENIED); // what CopyFileW itself reports for a folder
    if (!CopyFileW(from.c_str(), to.c_str(), FALSE))
        return lastFailure();
    return {};
}

// ---- Removing --------------------------------------------------------------------------------

bool isLink(const fs::path &path)
{
    return isReparsePoint(attributesOf(path));
}

Status removeLink(const fs::path &path)
{
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return lastFailure();
    if (!isReparsePoint(attributes))
        return failure(ERROR_NOT_A_REPARSE_POINT);
    // Neither call follows the link: a folder link or junction goes with the first, a file link
    // with the second.
    if (RemoveDirectoryW(path.c_str()) || DeleteFileW(path.c_str()))
        return {};
    return lastFailure();
}

namespace {

// SetFileAttributesW follows a symbolic link and would change the file it points to, which may
// lie anywhere; a link's own attributes are set through a handle on the link itself.
void setOwnAttributes(const fs::path &path, DWORD attributes)
{
    if (!isReparsePoint(attributesOf(path))) {
        SetFileAttributesW(path.c_str(), attributes);
        return;
    }
    const HANDLE handle = CreateFileW(
        path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return;
    setAttributes(handle, attributes);
    CloseHandle(handle);
}

} // namespace

Status deleteFile(const fs::path &path)
{
    const DWORD attributes = attributesOf(path);
    // A folder keeps its attributes: DeleteFileW refuses it below anyway.
    const bool clearAttributes =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    if (clearAttributes)
        setOwnAttributes(path, FILE_ATTRIBUTE_NORMAL); // read-only files go as well
    if (DeleteFileW(path.c_str()))
        return {};
    const Status status = lastFailure();
    if (clearAttributes)
        setOwnAttributes(path, attributes); // a file that stays keeps what it had
    return status;
}

Status removeEmptyFolder(const fs::path &path)
{
    if (!RemoveDirectoryW(path.c_str()))
        return lastFailure();
    return {};
}

namespace {

// Closes a handle at the end of a scope.
class Handle
{
public:
    explicit Handle(HANDLE handle)
        : m_handle(handle)
    {
    }
    Handle(Handle &&other) noexcept
        : m_handle(std::exchange(other.m_handle, INVALID_HANDLE_VALUE))
    {
    }
    ~Handle()
    {
        if (isValid())
            CloseHandle(m_handle);
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;
    Handle &operator=(Handle &&) = delete;
    HANDLE get() const { return m_handle; }
    bool isValid() const { return m_handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE m_handle;
};

// Opens what stands at path itself, never what a link or junction there leads to. The system
// follows links on the way to it: the folders on the way must be held, proven no links.
HANDLE openOwn(const fs::path &path, DWORD access, DWORD share)
{
    return CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// The attributes of what handle holds, INVALID_FILE_ATTRIBUTES when the system cannot tell.
DWORD heldAttributes(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION info = {};
    return GetFileInformationByHandle(handle, &info) ? info.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
}

bool isMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The path of the folder that handle holds, with every link on the way to it resolved.
fs::path finalPathOf(HANDLE handle)
{
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(handle, buffer.data(), DWORD(buffer.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < buffer.size()) {
            buffer.resize(length);
            return fs::path(buffer);
        }
        buffer.resize(length); // the size it needs, its end included
    }
}

// The entries of the folder that handle holds (with list access), "." and ".." left out.
Status listFolder(HANDLE handle, std::vector<FolderEntry> *entries)
{
    entries->clear();
    std::vector<std::uint64_t> buffer(8 * 1024); // 64 KB, aligned for the records
    for (;;) {
        if (!GetFileInformationByHandleEx(handle, FileFullDirectoryInfo, buffer.data(),
                                          DWORD(buffer.size() * sizeof buffer[0]))) {
            const DWORD error = GetLastError();
            return error == ERROR_NO_MORE_FILES ? Status() : failure(int(error));
        }
        const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
        for (;;) {
            const auto *record = reinterpret_cast<const FILE_FULL_DIR_INFO *>(bytes);
            const std::wstring_view name(record->FileName, record->FileNameLength / sizeof(wchar_t));
            if (name != L"." && name != L"..") {
                FolderEntry &listed = entries->emplace_back();
                listed.name = fs::path(std::wstring(name));
                listed.kind = kindOf(record->FileAttributes);
            }
            if (record->NextEntryOffset == 0)
                break;
            bytes += record->NextEntryOffset;
        }
    }
}

// Whether a failed call was refused as one the system does not have (an older Windows, a file
// system without it, Wine), rather than for the file's sake.
bool isUnsupported(DWORD error)
{
    return error == ERROR_INVALID_PARAMETER || error == ERROR_NOT_SUPPORTED ||
           error == ERROR_INVALID_FUNCTION || error == ERROR_CALL_NOT_IMPLEMENTED;
}

// The information class of FILE_DISPOSITION_INFO_EX (Windows 10 1709 and later). MinGW-w64's
// header declares it behind a version test that no _WIN32_WINNT value passes.
constexpr auto fileDispositionInfoEx = FILE_INFO_BY_HANDLE_CLASS(21);

// Marks what handle holds, of the given attributes, to go once the handle closes. With POSIX
// semantics its name goes then even while another program (an indexer, an antivirus) holds it
// open with delete sharing; the classic call would leave it "delete pending" until that program
// lets go, and its folder's removal would fail as not empty meanwhile.
Status deleteOnClose(HANDLE handle, DWORD attributes)
{
    FILE_DISPOSITION_INFO_EX posix = {};
    posix.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS |
                  FILE_DISPOSITION_FLAG_IGNORE_READONLY_ATTRIBUTE;
    if (SetFileInformationByHandle(handle, fileDispositionInfoEx, &posix, sizeof posix))
        return {};
    const bool readOnly = attributes & FILE_ATTRIBUTE_READONLY;
    // A system that knows POSIX semantics but not the read-only flag (before 1809) may refuse
    // a read-only entry only for its mark.
    if (const DWORD error = GetLastError();
        !isUnsupported(error) && !(readOnly && error == ERROR_ACCESS_DENIED))
        return failure(int(error));
    // The classic call refuses what is read-only: the mark goes first, through the handle, and
    // comes back on what stays.
    if (readOnly && !setAttributes(handle, attributes & ~DWORD(FILE_ATTRIBUTE_READONLY)))
        return lastFailure();
    FILE_DISPOSITION_INFO classic = {};
    classic.DeleteFile = TRUE;
    if (SetFileInformationByHandle(handle, FileDispositionInfo, &classic, sizeof classic))
        return {};
    const Status status = lastFailure();
    if (readOnly)
        setAttributes(handle, attributes);
    return status;
}

// One removal: the first failure ends it and is kept in result. Entries are opened by their path
// below folders this removal holds open, which nothing can rename meanwhile; each is then acted
// on through its own handle, as what the handle says it is.
struct TreeRemoval
{
    const std::atomic_bool *cancel;
    RemovalResult result;

    bool fail(RemovalFailure failure, const fs::path &shown, Status status = lastFailure())
    {
        result = {failure, std::move(status), shown};
        return false;
    }

    // Removes the entry at path (shown names it in a report) that was listed as listed: a link
    // or file as itself, a folder with everything in it.
    bool removeEntry(const fs::path &path, const fs::path &shown, EntryKind listed)
    {
        const bool folderListed = listed == EntryKind::Folder;
        const RemovalFailure listedStep = folderListed                ? RemovalFailure::RemovingFolder
                                          : listed == EntryKind::Link ? RemovalFailure::RemovingLink
                                                                      : RemovalFailure::DeletingFile;
        // A folder is held without delete sharing, so that none renames it while its entries
        // are opened by their paths.
        const DWORD access = DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES | SYNCHRONIZE |
                             (folderListed ? FILE_LIST_DIRECTORY : 0);
        const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (folderListed ? 0 : FILE_SHARE_DELETE);
        const Handle handle(openOwn(path, access, share));
        if (!handle.isValid())
            return fail(listedStep, shown);
        const DWORD attributes = heldAttributes(handle.get());
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return fail(listedStep, shown);
        const bool link = isReparsePoint(attributes);
        // Listed as a link yet opened as something else: the system went through it (Wine does
        // with the host's links), and nothing is done to what lies behind.
        if (listed == EntryKind::Link && !link)
            return fail(RemovalFailure::RemovingLink, shown, failure(ERROR_CANT_ACCESS_FILE));
        const bool folder = !link && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        const RemovalFailure step = link     ? RemovalFailure::RemovingLink
                                    : folder ? RemovalFailure::RemovingFolder
                                             : RemovalFailure::DeletingFile;
        // A folder that cannot be listed may still be empty, and go; when it stays, what kept it
        // from being listed is the reason, not that it is not empty.
        Status unlisted;
        if (folder && folderListed && !removeContent(handle.get(), path, shown, &unlisted))
            return false;
        if (const Status status = deleteOnClose(handle.get(), attributes); !status) {
            if (!unlisted && status.errorCode == ERROR_DIR_NOT_EMPTY)
                return fail(RemovalFailure::ListingFolder, shown, unlisted);
            return fail(step, shown, status);
        }
        return true; // gone as the handle closes
    }

    // Removes what the folder held by folder holds; a listing that fails goes to unlisted and
    // removes nothing.
    bool removeContent(HANDLE folder, const fs::path &path, const fs::path &shown, Status *unlisted)
    {
        // Listed whole before anything goes.
        std::vector<FolderEntry> entries;
        if (Status status = listFolder(folder, &entries); !status) {
            *unlisted = status;
            return true;
        }
        for (const FolderEntry &entry : entries) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                result = {RemovalFailure::Cancelled, {}, shown};
                return false;
            }
            if (!removeEntry(path / entry.name, shown / entry.name, entry.kind))
                return false;
        }
        return true;
    }
};

} // namespace

RemovalResult removeBelow(const fs::path &root, const fs::path &relative, const std::atomic_bool *cancel)
{
    TreeRemoval removal{cancel, {}};
    fs::path shown = root;
    if (!isStrictlyBelow(relative))
        return {RemovalFailure::Refused, failure(ERROR_INVALID_PARAMETER), root / relative};

    // The root is the caller's and may be reached through links: it is resolved once, and the
    // walk goes on from where it really is. Every folder on the way is held without delete
    // sharing, so none is renamed or replaced by a link while the walk uses its path.
    std::vector<Handle> way;
    way.emplace_back(CreateFileW(root.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!way.back().isValid()) {
        const DWORD error = GetLastError();
        if (isMissing(error))
            return {}; // nothing below it to remove
        return {RemovalFailure::OpeningTheWay, failure(int(error)), root};
    }
    fs::path path = finalPathOf(way.back().get());
    if (path.empty())
        return {RemovalFailure::OpeningTheWay, lastFailure(), root};
    for (const fs::path &piece : relative.parent_path()) {
        path /= piece;
        shown /= piece;
        // Wine opens a link of the host's file system as what it leads to, whatever the flags,
        // yet tells it by its path: both must say that it is no link.
        if (isReparsePoint(attributesOf(path)))
            return {RemovalFailure::Refused, failure(ERROR_CANT_ACCESS_FILE), shown};
        way.emplace_back(openOwn(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE));
        if (!way.back().isValid()) {
            const DWORD error = GetLastError();
            // Nothing is below a file or a missing folder: the path is not there to remove.
            if (isMissing(error) || error == ERROR_DIRECTORY)
                return {};
            return {RemovalFailure::OpeningTheWay, failure(int(error)), shown};
        }
        const DWORD attributes = heldAttributes(way.back().get());
        if (isReparsePoint(attributes))
            return {RemovalFailure::Refused, failure(ERROR_CANT_ACCESS_FILE), shown};
        if (attributes == INVALID_FILE_ATTRIBUTES)
            return {RemovalFailure::OpeningTheWay, lastFailure(), shown};
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
            return {};
    }

    path /= relative.filename();
    shown /= relative.filename();
    // Looked at by its path, which does not follow the last piece: what it is decides only the
    // access asked for; what the handle then holds decides what is done.
    const DWORD attributes = attributesOf(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (isMissing(error))
            return {};
        return {RemovalFailure::RemovingFolder, failure(int(error)), shown};
    }
    if (!isReparsePoint(attributes) && !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return {RemovalFailure::RemovingFolder, failure(ERROR_DIRECTORY), shown}; // only trees go here
    removal.removeEntry(path, shown, kindOf(attributes));
    return removal.result;
}

// ---- Sharing ---------------------------------------------------------------------------------

bool isHeldByAnotherProcess(const fs::path &path)
{
    if (attributesOf(path) == INVALID_FILE_ATTRIBUTES)
        return false;
    // Shares everything itself, so only a holder that refuses readers makes the open fail.
    const HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
        return false;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED;
}

// ---- File manager ----------------------------------------------------------------------------

namespace {

// The shell's item functions need COM on the calling thread; the GUI thread has it already,
// any other thread gets it for the length of the call.
class ComScope
{
public:
    ComScope()
        : m_initialised(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)))
    {
    }
    ~ComScope()
    {
        if (m_initialised)
            CoUninitialize();
    }
    ComScope(const ComScope &) = delete;
    ComScope &operator=(const ComScope &) = delete;

private:
    bool m_initialised;
};

bool showInShell(const fs::path &path)
{
    const DWORD attributes = attributesOf(path);
    if (!path.is_absolute() || attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    const fs::path native = path.lexically_normal().make_preferred();
    // ShellExecuteW may hand the folder to a shell extension, which needs COM as well.
    ComScope com;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, L"open", native.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
        return result > 32;
    }
    PIDLIST_ABSOLUTE item = ILCreateFromPathW(native.c_str());
    if (!item)
        return false;
    const HRESULT result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    ILFree(item);
    return SUCCEEDED(result);
}

} // namespace

bool showInFileManager(const fs::path &path, std::function<void(bool shown)> finished)
{
    // The shell answers before these calls return: the answer is the result.
    const bool shown = showInShell(path);
    if (shown && finished)
        finished(true);
    return shown;
}

} // namespace Launcher::Platform
