#include "game/fileutils.h"

#include "game/language.h"
#include "game/lockfile.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "platform/status.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace Launcher {

namespace {

void setFailure(FileFailure *failure, FileFailure found)
{
    if (failure)
        *failure = std::move(found);
}

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The step that failed at path into failure; false, for the caller to return.
bool failedAt(FileFailure *failure, FileStep step, const Platform::Status &status, const QString &path)
{
    setFailure(failure, FileFailure::at(step, path, SystemCode::of(status)));
    return false;
}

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
            Platform::FolderEntry met = entry;
            if (entry.kind == Platform::EntryKind::Link && enterLink) {
                const LinkStep step = enterLink(path);
                if (step == LinkStep::Stop)
                    return false;
                if (step == LinkStep::Enter)
                    met.kind = Platform::EntryKind::Folder;
            }
            if (!visit(path, met))
                return false;
            if (walkStepHook)
                walkStepHook(++visited);
            if (met.kind == Platform::EntryKind::Folder && !walk(path))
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

} // namespace

namespace {

// Where a write of path goes: path itself, or the file its link leads to, so that a settings
// file kept elsewhere behind a link is updated there and the link stays a link. A link that
// leads nowhere is refused: there is no file to update, and replacing the link would cut it.
bool resolveWriteTarget(const QString &path, QString *target, FileFailure *failure)
{
    const QFileInfo info(path);
    if (!isReparsePoint(info.absoluteFilePath())) {
        *target = info.absoluteFilePath();
        return true;
    }
    *target = info.canonicalFilePath();
    if (!target->isEmpty())
        return true;
    setFailure(failure, FileFailure::of(FileFailure::Kind::LinkLeadsNowhere, info.absoluteFilePath(),
                                        info.symLinkTarget()));
    return false;
}

} // namespace

bool writeFileAtomically(const QString &path, const QByteArray &bytes, FileFailure *failure,
                         FileKeeping keeping)
{
    const bool durable = keeping == FileKeeping::Durable;
    QString target;
    if (!resolveWriteTarget(path, &target, failure))
        return false;
    QDir().mkpath(QFileInfo(target).absolutePath()); // a failure shows as the next step's
    const std::filesystem::path targetName = toNativePath(target);
    const std::filesystem::path backupName = toNativePath(target + QStringLiteral(".bak"));

    // A name of its own, created exclusively: writers in two processes never share a temporary
    // file, so neither can empty or extend the one the other is about to put in place.
    Platform::OutputFile file;
    std::filesystem::path temporaryName;
    if (const Platform::Status status =
            file.createUnique(toNativePath(target + QStringLiteral(".tmp.")), &temporaryName);
        !status) {
        return failedAt(failure, FileStep::CreatingTheTemporaryFile, status, target);
    }
    const std::string_view content(bytes.constData(), std::size_t(bytes.size()));
    if (const Platform::Status status = durable ? file.writeAllAndFlush(content) : file.writeAll(content);
        !status) {
        file.close();
        Platform::deleteFile(temporaryName);
        return failedAt(failure, FileStep::WritingTheTemporaryFile, status, fromNativePath(temporaryName));
    }
    file.close();

    // A backup that cannot be made fails the write: going on would report success while the
    // previous version is lost.
    const Platform::Status status =
        !durable                    ? Platform::moveFile(temporaryName, targetName, Platform::Flush::Later)
        : QFileInfo::exists(target) ? Platform::replaceFile(targetName, temporaryName, backupName)
                                    : Platform::moveFile(temporaryName, targetName);
    if (!status) {
        Platform::deleteFile(temporaryName);
        return failedAt(failure, FileStep::ReplacingTheFile, status, target);
    }
    return true;
}

namespace {

// The files that writeFileAtomically left beside path when its process died mid-write.
std::vector<std::filesystem::path> writeLeftovers(const QString &path)
{
    std::vector<std::filesystem::path> found;
    const QFileInfo info(path);
    if (isReparsePoint(info.absoluteFilePath()))
        return found;
    const std::filesystem::path folder = toNativePath(info.absolutePath());
    // By names and kinds alone: the file may lie among thousands of others (the backups'
    // figures beside the backups), each of which a status read would cost a look at every write.
    Platform::HeldFolder held;
    std::vector<Platform::FolderEntry> entries;
    if (!held.open(folder) || !held.readNames({}, &entries))
        return found;
    const QString fileName = info.fileName();
    for (const Platform::FolderEntry &entry : entries) {
        // A folder or link of such a name is nothing a writer made.
        if (entry.kind != Platform::EntryKind::File)
            continue;
        if (isWriteLeftoverName(fileName, fromNativePath(entry.name)))
            found.push_back(folder / entry.name);
    }
    return found;
}

} // namespace

bool isWriteLeftoverName(const QString &fileName, const QString &name)
{
    for (const QLatin1String kind : {QLatin1String(".tmp."), QLatin1String(".bak.")}) {
        const QString prefix = fileName + kind;
        if (name.size() > prefix.size() && name.startsWith(prefix, pathCase) &&
            Platform::isUniqueNamePart(toUtf8(name.mid(prefix.size()))))
            return true;
    }
    return false;
}

void removeWriteLeftovers(const QString &path)
{
    for (const std::filesystem::path &leftover : writeLeftovers(path))
        Platform::deleteFile(leftover); // one that stays is tried at the next lock
}

namespace {

// The path every name of a file leads to: links to the file and folder links on the way
// resolved, also for a file not written yet. A link that leads nowhere stays as it is (a write
// refuses it).
QString realFilePath(const QString &path)
{
    const QFileInfo info(path);
    if (const QString real = info.canonicalFilePath(); !real.isEmpty())
        return real;
    if (isReparsePoint(info.absoluteFilePath()))
        return info.absoluteFilePath();
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + u'/' + info.fileName();
}

} // namespace

FileEditLock::FileEditLock(const QString &path)
    : m_path(realFilePath(path))
    , m_lock(std::make_unique<LockFile>(m_path + QStringLiteral(".lock")))
{
}

FileEditLock::~FileEditLock() = default;

bool FileEditLock::lock(FileFailure *failure, int timeoutMs)
{
    QDir().mkpath(QFileInfo(m_lock->fileName()).absolutePath()); // a failure shows as the lock's
    // A holder keeps its lock file's system lock however long it stalls, so the lock is taken
    // over only from a holder that has ended, which the clean-up below relies on.
    if (m_lock->tryLock(timeoutMs) == LockFile::Outcome::Taken) {
        removeWriteLeftovers(m_path);
        return true;
    }
    FileFailure held = FileFailure::of(FileFailure::Kind::HeldForEditing, m_path);
    held.lock = m_lock->failure();
    setFailure(failure, std::move(held));
    return false;
}

namespace {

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

namespace {

// A link that leads nowhere takes its name as much as a folder does: a look through links would
// call it free, and every move or folder made there would fail for ever.
bool isTaken(const QString &path)
{
    return Platform::existsAsIs(toNativePath(path));
}

} // namespace

QString uniquePath(const QString &path)
{
    if (!isTaken(path))
        return path;
    for (int counter = 2;; ++counter) {
        const QString candidate = path + QStringLiteral("_%1").arg(counter);
        if (!isTaken(candidate))
            return candidate;
    }
}

namespace {

// Creates a folder of its own, never one that another writer took a moment earlier.
bool createUniqueFolder(const QString &wanted, QString *created, FileFailure *failure)
{
    for (;;) {
        const QString candidate = uniquePath(wanted);
        const Platform::Status made = Platform::createFolder(toNativePath(candidate));
        if (made) {
            *created = candidate;
            return true;
        }
        if (!isTaken(candidate))
            return failedAt(failure, FileStep::CreatingAFolder, made, candidate);
    }
}

Platform::Status writeMarker(const QString &folder)
{
    Platform::OutputFile marker;
    Platform::Status status =
        marker.create(toNativePath(QDir(folder).filePath(QLatin1String(incompleteBackupMarker))));
    if (status)
        status = marker.writeAllAndFlush({});
    return status;
}

// Moves the staged backup to name, or name_2, name_3, ... when anything stands there, also
// when another writer took the name meanwhile. A failure names the place the move could not take.
bool moveToUniqueName(const QString &staged, const QString &wanted, QString *moved, FileFailure *failure)
{
    for (;;) {
        const QString candidate = uniquePath(wanted);
        const Platform::Status status = Platform::moveFolder(toNativePath(staged), toNativePath(candidate));
        if (status) {
            *moved = candidate;
            return true;
        }
        if (!isTaken(candidate))
            return failedAt(failure, FileStep::MovingAFolder, status, candidate);
    }
}

} // namespace

bool writeBackupFolder(const QString &backupsRoot, const QString &name, BackupFill fill,
                       const BackupContent &content, QString *backupPath, FileFailure *failure,
                       const TreeRemoval &removal)
{
    QDir().mkpath(backupsRoot); // a failure shows as the next step's
    QString folder;
    // Written under a name the listing passes over, and given its own name only once whole: a
    // listing that ran between the folder's creation and its marker would otherwise take it for a
    // complete, empty backup.
    if (!createUniqueFolder(QDir(backupsRoot).filePath(partialName(name)), &folder, failure))
        return false;

    FileFailure writeError;
    bool filled = false;
    bool written = false;
    if (const Platform::Status status = writeMarker(folder); !status) {
        failedAt(&writeError, FileStep::MarkingTheCopyIncomplete, status, folder);
    } else if ((fill == BackupFill::OnlyCopy || content(folder, &writeError)) &&
               moveToUniqueName(folder, QDir(backupsRoot).filePath(name), &folder, &writeError) &&
               (fill == BackupFill::Copy || content(folder, &writeError))) {
        filled = true;
        const QString marker = QDir(folder).filePath(QLatin1String(incompleteBackupMarker));
        if (const Platform::Status status = Platform::deleteFile(toNativePath(marker)); !status)
            failedAt(&writeError, FileStep::DeletingAFile, status, marker);
        else
            written = true;
    }
    if (written) {
        if (backupPath)
            *backupPath = folder;
        return true;
    }
    if (filled && fill == BackupFill::OnlyCopy) {
        // The saves' only copy: the next start takes the mark off.
        writeError.savesIn = folder;
        setFailure(failure, std::move(writeError));
        return false;
    }
    FileFailure removalError;
    const bool removed = removal ? removal(backupsRoot, folder, &removalError)
                                 : removeInside(backupsRoot, folder, &removalError);
    if (!removed) {
        writeError.leftCopy = folder;
        writeError.removal = std::make_shared<const FileFailure>(std::move(removalError));
    }
    setFailure(failure, std::move(writeError));
    return false;
}

bool writeBackup(const QString &from, const QString &backupsRoot, const QString &name, QString *backupPath,
                 FileFailure *failure, const TreeRemoval &removal, const CancelFlag *cancel,
                 const FollowedLinks &followed, const BackupCheck &check)
{
    if (!QFileInfo(from).isDir()) {
        setFailure(failure, FileFailure::of(FileFailure::Kind::NotAFolder, from));
        return false;
    }
    const BackupContent copy = [&](const QString &folder, FileFailure *copyError) {
        return copyFolder(from, folder, copyError, nullptr, cancel, followed) &&
               (!check || check(folder, copyError));
    };
    return writeBackupFolder(backupsRoot, name, BackupFill::Copy, copy, backupPath, failure, removal);
}

QString savesFolder(const QString &userDataDir)
{
    return QDir(userDataDir).filePath(QStringLiteral("home"));
}

QString backupsFolder(const QString &userDataDir)
{
    return QDir(userDataDir).filePath(QStringLiteral("savedata_backups"));
}

QString backupStamp(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyyMMdd_HHmmss"));
}

bool isSavesFolderLink(const QString &relative)
{
    const QStringList parts = relative.split(u'/');
    if (parts.size() == 1)
        return true; // a user
    return parts.size() <= 4 && parts.at(1).compare(QLatin1String("savedata"), pathCase) == 0;
}

bool createBackup(const QString &userDataDir, const QString &suffix, QString *backupPath,
                  FileFailure *failure, const QDateTime &now, const CancelFlag *cancel,
                  const BackupCheck &check)
{
    const QString home = savesFolder(userDataDir);
    if (!QFileInfo(home).isDir()) {
        setFailure(failure, FileFailure::of(FileFailure::Kind::NoSaves, home));
        return false;
    }
    return writeBackup(home, backupsFolder(userDataDir), backupStamp(now) + suffix, backupPath, failure, {},
                       cancel, isSavesFolderLink, check);
}

QString partialName(const QString &name)
{
    return QLatin1String(partialPrefix) + name;
}

bool isPartialName(const QString &name)
{
    return name.startsWith(QLatin1String(partialPrefix));
}

bool isCompleteBackup(const QString &folder)
{
    if (isPartialName(QFileInfo(folder).fileName()))
        return false;
    return !QFileInfo::exists(QDir(folder).filePath(QLatin1String(incompleteBackupMarker)));
}

bool isInsideFolder(const QString &root, const QString &path)
{
    const QString cleanRoot = absoluteClean(root);
    const QString cleanPath = absoluteClean(path);
    if (cleanPath.compare(cleanRoot, pathCase) == 0)
        return true;
    const QString prefix = cleanRoot.endsWith(u'/') ? cleanRoot : cleanRoot + u'/';
    return cleanPath.startsWith(prefix, pathCase);
}

bool isReparsePoint(const QString &path)
{
    return !path.isEmpty() && Platform::isLink(toNativePath(path));
}

bool removeInside(const QString &root, const QString &path, FileFailure *failure, const CancelFlag *cancel)
{
    const QString cleanRoot = absoluteClean(root);
    const QString cleanPath = absoluteClean(path);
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

QString formatSize(qint64 bytes, bool russian)
{
    const double mebibytes = double(bytes) / 1048576.0;
    QString number;
    const char *unit = nullptr;
    const char16_t *russianUnit = nullptr;
    if (mebibytes >= 1024) {
        number = QString::number(mebibytes / 1024, 'f', 2);
        unit = "GB";
        russianUnit = u"ГБ";
    } else if (bytes < 1024) {
        number = QString::number(bytes);
        unit = "B";
        russianUnit = u"Б";
    } else if (bytes < 1048576) {
        number = QString::number(bytes / 1024);
        unit = "KB";
        russianUnit = u"КБ";
    } else {
        number = QString::number(mebibytes, 'f', mebibytes < 10 ? 1 : 0);
        unit = "MB";
        russianUnit = u"МБ";
    }
    if (russian)
        return number.replace(u'.', u',') + u' ' + QString::fromUtf16(russianUnit);
    return number + u' ' + QLatin1String(unit);
}

QString userSettingsRoot()
{
    QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    if (localAppData.isEmpty())
        return QDir::homePath() + QStringLiteral("/AppData/Local");
    // The variable may be written the Windows way on any system, where Qt's own separator
    // conversion would leave it alone.
    return localAppData.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString readFileTail(const QString &path, qint64 maxBytes, int maxLines)
{
    QFile file(path);
    if (!openRegularFile(file))
        return QString();
    maxBytes = qMax<qint64>(0, maxBytes);
    const qint64 size = file.size();
    const qint64 start = qMax<qint64>(0, size - maxBytes);
    if (!file.seek(start))
        return QString();
    // What the size allowed, no more: a log that grows meanwhile cannot make the read larger.
    QByteArray data = file.read(size - start);
    if (start > 0) {
        const qsizetype lineEnd = data.indexOf('\n');
        if (lineEnd >= 0)
            data.remove(0, lineEnd + 1);
    }

    QStringList lines = QString::fromUtf8(data).split(u'\n');
    const qsizetype keep = qMax(0, maxLines);
    if (lines.size() > keep)
        lines = lines.mid(lines.size() - keep);
    for (QString &line : lines) {
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    return lines.join(u'\n');
}

namespace {

// %1 the path, %2 the system code's text.
TextPair stepText(FileStep step)
{
    switch (step) {
    case FileStep::CopyingAFile:
        return {"не удаётся скопировать файл %1: %2", "cannot copy the file %1: %2"};
    case FileStep::ReadingAFolder:
        return {"не удаётся прочитать папку %1: %2", "cannot read the folder %1: %2"};
    case FileStep::CreatingAFolder:
        return {"не удаётся создать папку %1: %2", "cannot create the folder %1: %2"};
    case FileStep::MovingAFolder:
        return {"не удаётся переместить папку %1: %2", "cannot move the folder %1: %2"};
    case FileStep::OpeningAFolder:
        return {"не удаётся открыть папку %1: %2", "cannot open the folder %1: %2"};
    case FileStep::DeletingAFile:
        return {"не удаётся удалить файл %1: %2", "cannot delete the file %1: %2"};
    case FileStep::RemovingAFolder:
        return {"не удаётся удалить папку %1: %2", "cannot remove the folder %1: %2"};
    case FileStep::RemovingALink:
        return {"не удаётся удалить ссылку %1: %2", "cannot remove the link %1: %2"};
    case FileStep::CreatingTheTemporaryFile:
        return {"не удаётся создать временный файл рядом с %1: %2",
                "cannot create a temporary file beside %1: %2"};
    case FileStep::WritingTheTemporaryFile:
        return {"не удаётся записать временный файл %1: %2", "cannot write the temporary file %1: %2"};
    case FileStep::ReplacingTheFile:
        return {"не удаётся заменить файл %1: %2", "cannot replace the file %1: %2"};
    case FileStep::FlushingTheCopiedFiles:
        return {"не удаётся записать на диск файлы, скопированные в %1: %2",
                "cannot flush the files copied into %1 to the disk: %2"};
    case FileStep::SettingPermissions:
        return {"не удаётся задать права доступа к %1: %2", "cannot set the permissions of %1: %2"};
    case FileStep::MarkingTheCopyIncomplete:
        return {"не удаётся пометить копию %1 как неполную: %2", "cannot mark the copy %1 as incomplete: %2"};
    case FileStep::None:
        break;
    }
    return {"%1: %2", "%1: %2"};
}

// The failure itself, without what a backup writer left behind.
QString mainText(const FileFailure &failure, bool russian)
{
    using Kind = FileFailure::Kind;
    const QString path = pathForMessage(failure.path);
    const QString other = pathForMessage(failure.other);
    switch (failure.kind) {
    case Kind::None:
        break;
    case Kind::Cancelled:
        return pickText(russian, "отменено", "cancelled");
    case Kind::Step:
        return stepText(failure.step).text(russian).arg(path, failure.code.text(russian));
    case Kind::NotAFolder:
        return pickText(russian, "%1 — не папка", "%1 is not a folder").arg(path);
    case Kind::NoSaves:
        return pickText(russian, "папки сохранений %1 нет", "there is no saves folder %1").arg(path);
    case Kind::NoSavesOf:
        return pickText(russian, "в %2 нет сохранений %1", "there are no saves of %1 in %2")
            .arg(failure.names.join(QLatin1Char('/')), path);
    case Kind::Refused:
        return pickText(russian, "отказано: %1 не находится внутри %2", "refused: %1 is not inside %2")
            .arg(path, other);
    case Kind::LinkLeadsNowhere:
        return pickText(russian, "%1 — ссылка на %2, которого нет: ничего не записано",
                        "%1 is a link to %2, which does not exist: nothing was written")
            .arg(path, other);
    case Kind::LinkUnresolved:
        return pickText(russian, "не удаётся скопировать %1: не найдена папка, на которую ведёт эта ссылка",
                        "cannot copy %1: the folder it links to cannot be resolved")
            .arg(path);
    case Kind::LinkHoldsTheCopy:
        return pickText(russian, "не удаётся скопировать %1: это ссылка на %2, где создаётся сама копия",
                        "cannot copy %1: it is a link to %2, which holds the copy being made")
            .arg(path, other);
    case Kind::HeldForEditing:
        return lockFailureText(failure.lock,
                               pickText(russian, "другой лаунчер записывает %1 (файл блокировки %2)",
                                        "another launcher is writing %1 (it holds %2)")
                                   .arg(path, pathForMessage(failure.lock.fileName)),
                               russian);
    }
    return {};
}

} // namespace

QString FileFailure::text(bool russian) const
{
    QString out = mainText(*this, russian);
    if (!savesIn.isEmpty())
        out += pickText(russian, "; сохранения находятся в %1", "; the saves are in %1")
                   .arg(pathForMessage(savesIn));
    if (!leftCopy.isEmpty())
        out += pickText(russian, "; неполную копию не удалось удалить, она остаётся в %1 (%2)",
                        "; the incomplete copy could not be removed and stays in %1 (%2)")
                   .arg(pathForMessage(leftCopy), removal ? removal->text(russian) : QString());
    return out;
}

} // namespace Launcher
