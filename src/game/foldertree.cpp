#include "game/foldertree.h"

#include "game/paths.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "platform/status.h"

#include <QFileInfo>

#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

namespace Launcher {

namespace {

WalkStepHook walkStepHook;

// What a walk meets below its root: the entry's path relative to the root, and the entry.
using TreeVisitor =
    std::function<bool(const std::filesystem::path &relative, const Platform::FolderEntry &entry)>;

// What a walk does with a link it meets: visits it as a link, enters it as the folder it leads
// to, or ends (the decider said why).
enum class LinkStep { AsLink, Enter, Stop };
using LinkDecider = std::function<LinkStep(const std::filesystem::path &relative)>;

// Visits every entry below root, each folder before its content. Links are visited but never
// entered unless enterLink says so: Qt's iterator takes a Windows junction for a plain folder and
// would walk through it to wherever it points, maybe back into the tree. Returns false as soon
// as the visitor or enterLink does, a folder cannot be read (with its status in failure and its
// path in failedFolder), or cancel is set.
struct TreeWalk
{
    TreeWalk(std::filesystem::path root, const TreeVisitor &visit, const CancelFlag *cancel,
             bool skipUnreadable = false, LinkDecider enterLink = {})
        : root(std::move(root))
        , visit(visit)
        , cancel(cancel)
        , skipUnreadable(skipUnreadable)
        , enterLink(std::move(enterLink))
    {
    }

    std::filesystem::path root;
    const TreeVisitor &visit;
    const CancelFlag *cancel;
    bool skipUnreadable; // else the walk ends at the first folder it cannot read
    LinkDecider enterLink;
    Platform::Status failure;
    std::filesystem::path failedFolder;
    qint64 visited = 0;

    bool walk(const std::filesystem::path &relative)
    {
        std::vector<Platform::FolderEntry> entries;
        const std::filesystem::path folder = relative.empty() ? root : root / relative;
        if (Platform::Status status = Platform::readFolder(folder, &entries); !status) {
            if (skipUnreadable)
                return true;
            failure = status;
            failedFolder = folder;
            return false;
        }
        for (const Platform::FolderEntry &entry : entries) {
            if (isCancelled(cancel))
                return false;
            const std::filesystem::path path = relative / entry.name;
            Platform::FolderEntry asWalked = entry;
            if (entry.kind == Platform::EntryKind::Link && enterLink) {
                const LinkStep step = enterLink(path);
                if (step == LinkStep::Stop)
                    return false;
                if (step == LinkStep::Enter)
                    asWalked.kind = Platform::EntryKind::Folder;
            }
            if (!visit(path, asWalked))
                return false;
            if (walkStepHook)
                walkStepHook(++visited);
            if (asWalked.kind == Platform::EntryKind::Folder && !walk(path))
                return false;
        }
        return true;
    }
};

FileFailure refusal(const QString &root, const QString &path)
{
    return FileFailure::of(FileFailure::Kind::Refused, path, root);
}

// Creates path and the folders above it that are missing, by the system's own names.
Platform::Status makeFolderPath(const std::filesystem::path &path)
{
    if (Platform::isFolder(path))
        return {};
    const std::filesystem::path parent = path.parent_path();
    if (!parent.empty() && parent != path) {
        if (const Platform::Status made = makeFolderPath(parent); !made)
            return made;
    }
    const Platform::Status made = Platform::createFolder(path);
    return made || Platform::isFolder(path) ? Platform::Status{} : made;
}

// Enters the links that followed names, when they lead to a folder that neither holds the copy's
// destination nor lies inside it: a copy walking into what it writes would never end.
LinkDecider linkEntry(const std::filesystem::path &source, const std::filesystem::path &destination,
                      const FollowedLinks &followed, FileFailure *failure)
{
    if (!followed)
        return {};
    return [&source, &destination, &followed, failure](const std::filesystem::path &relative) {
        if (!followed(fromNativePath(relative)))
            return LinkStep::AsLink;
        const std::filesystem::path link = source / relative;
        if (!Platform::isFolder(link))
            return LinkStep::AsLink; // a link to a file, or to nothing: nothing to copy, as before
        const QString linkPath = fromNativePath(link);
        const QString target = QFileInfo(linkPath).canonicalFilePath();
        const QString into = QFileInfo(fromNativePath(destination)).canonicalFilePath();
        if (target.isEmpty() || into.isEmpty()) {
            setFailure(failure, FileFailure::of(FileFailure::Kind::LinkUnresolved, linkPath));
            return LinkStep::Stop;
        }
        if (isInsideFolder(target, into) || isInsideFolder(into, target)) {
            setFailure(failure, FileFailure::of(FileFailure::Kind::LinkHoldsTheCopy, linkPath, target));
            return LinkStep::Stop;
        }
        return LinkStep::Enter;
    };
}

} // namespace

bool copyFolder(const QString &from, const QString &to, FileFailure *failure, qint64 *copiedBytes,
                const CancelFlag *cancel, const FollowedLinks &followed)
{
    const std::filesystem::path source = toNativePath(from);
    const std::filesystem::path destination = toNativePath(to);
    if (!Platform::isFolder(source)) {
        setFailure(failure, FileFailure::of(FileFailure::Kind::NotAFolder, from));
        return false;
    }
    if (const Platform::Status made = makeFolderPath(destination); !made)
        return failedAt(failure, FileStep::CreatingAFolder, made, to);

    // A folder's permissions are given once its content is in: a read-only one would refuse it.
    std::vector<std::pair<std::filesystem::path, std::filesystem::perms>> folderPermissions;
    const TreeVisitor copy = [&](const std::filesystem::path &relative, const Platform::FolderEntry &entry) {
        const std::filesystem::path target = destination / relative;
        switch (entry.kind) {
        case Platform::EntryKind::Folder: {
            std::error_code unknown;
            const std::filesystem::file_status status = std::filesystem::status(source / relative, unknown);
            if (!unknown)
                folderPermissions.emplace_back(target, status.permissions());
            // A folder comes before its content, so its parent is there already: one creation
            // per folder, and none per file. The name is created as the system gave it: one
            // that is no valid text would come out another name through Qt, and the files
            // meant for it would find no folder.
            if (const Platform::Status made = Platform::createFolder(target);
                !made && !Platform::isFolder(target))
                return failedAt(failure, FileStep::CreatingAFolder, made, fromNativePath(target));
            return true;
        }
        case Platform::EntryKind::File:
            if (const Platform::Status status = Platform::copyFile(source / relative, target); !status)
                return failedAt(failure, FileStep::CopyingAFile, status, fromNativePath(source / relative));
            if (copiedBytes)
                *copiedBytes += qint64(entry.size);
            return true;
        case Platform::EntryKind::Link:
        case Platform::EntryKind::Other:
            // Links are neither copied nor recreated; a FIFO, socket or device is no save data,
            // and reading a FIFO would block the copy.
            return true;
        }
        return true;
    };
    TreeWalk walk{source, copy, cancel, false, linkEntry(source, destination, followed, failure)};
    if (walk.walk({})) {
        for (auto folder = folderPermissions.crbegin(); folder != folderPermissions.crend(); ++folder) {
            std::error_code failed;
            std::filesystem::permissions(folder->first, folder->second, failed);
            if (failed) {
                setFailure(failure, FileFailure::at(FileStep::SettingPermissions,
                                                    fromNativePath(folder->first), SystemCode::of(failed)));
                return false;
            }
        }
        return true;
    }
    if (isCancelled(cancel))
        setFailure(failure, FileFailure::of(FileFailure::Kind::Cancelled));
    else if (!walk.failure) // a folder could not be read; a visitor or link that failed said why already
        failedAt(failure, FileStep::ReadingAFolder, walk.failure, fromNativePath(walk.failedFolder));
    return false;
}

bool flushWrittenData(const QString &folder, FileFailure *failure)
{
    if (const Platform::Status status = Platform::flushFolderContent(toNativePath(folder)); !status)
        return failedAt(failure, FileStep::FlushingTheCopiedFiles, status, folder);
    return true;
}

bool removeInside(const QString &root, const QString &path, FileFailure *failure, const CancelFlag *cancel)
{
    const QString cleanRoot = absoluteCleanPath(root);
    const QString cleanPath = absoluteCleanPath(path);
    if (root.trimmed().isEmpty() || path.trimmed().isEmpty() || cleanPath.compare(cleanRoot, pathCase) == 0 ||
        !isInsideFolder(cleanRoot, cleanPath)) {
        setFailure(failure, refusal(root, path));
        return false;
    }

    // The layer walks down from the root itself, so a link anywhere on the way refuses the
    // removal, also one put there after any look taken from here.
    const qsizetype rootLength = cleanRoot.endsWith(u'/') ? cleanRoot.size() : cleanRoot.size() + 1;
    const Platform::RemovalResult removal =
        Platform::removeBelow(toNativePath(cleanRoot), toNativePath(cleanPath.mid(rootLength)), cancel);
    switch (removal.failure) {
    case Platform::RemovalFailure::None:
        return true;
    case Platform::RemovalFailure::Refused:
        setFailure(failure, refusal(root, path));
        return false;
    case Platform::RemovalFailure::Cancelled:
        setFailure(failure, FileFailure::of(FileFailure::Kind::Cancelled));
        return false;
    case Platform::RemovalFailure::OpeningTheWay:
        return failedAt(failure, FileStep::OpeningAFolder, removal.status, fromNativePath(removal.path));
    case Platform::RemovalFailure::ListingFolder:
        return failedAt(failure, FileStep::ReadingAFolder, removal.status, fromNativePath(removal.path));
    case Platform::RemovalFailure::RemovingLink:
        return failedAt(failure, FileStep::RemovingALink, removal.status, fromNativePath(removal.path));
    case Platform::RemovalFailure::DeletingFile:
        return failedAt(failure, FileStep::DeletingAFile, removal.status, fromNativePath(removal.path));
    case Platform::RemovalFailure::RemovingFolder:
        break;
    }
    return failedAt(failure, FileStep::RemovingAFolder, removal.status, fromNativePath(removal.path));
}

void setWalkStepHook(WalkStepHook hook)
{
    walkStepHook = std::move(hook);
}

FolderStats folderStats(const QString &path, const CancelFlag *cancel)
{
    FolderStats stats;
    if (path.isEmpty() || !Platform::isFolder(toNativePath(path)))
        return stats;
    const TreeVisitor count = [&stats](const std::filesystem::path &, const Platform::FolderEntry &entry) {
        if (entry.kind == Platform::EntryKind::File) {
            stats.bytes += qint64(entry.size);
            ++stats.files;
            stats.newestModifiedMs = qMax(stats.newestModifiedMs, qint64(entry.modifiedMs));
        }
        return true;
    };
    // A folder that cannot be read counts as empty: sizes are shown, never acted on.
    TreeWalk walk{toNativePath(path), count, cancel, true};
    walk.walk({});
    return stats;
}

} // namespace Launcher
