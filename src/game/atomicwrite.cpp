#include "game/atomicwrite.h"

#include "game/paths.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "platform/status.h"

#include <QDir>
#include <QFileInfo>

#include <filesystem>
#include <string_view>
#include <vector>

namespace Launcher {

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

} // namespace Launcher
