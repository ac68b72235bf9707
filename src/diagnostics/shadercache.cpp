/*
 * Finds the generations in the shader cache, sorts them into those held by another process and
 * those that can be removed, and measures or removes them. Measuring and removal both start from
 * findGenerations, so the count shown and the list worked through follow the same rules. Nothing
 * is remembered between calls, so each one scans the disk again. A raised stop flag ends the work
 * early with partial results, which a caller that cancels has to discard.
 */
#include "diagnostics/shadercache.h"

#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "game/paths.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Launcher {

bool isGenerationInUse(const QString &generation)
{
    // The answer holds only for the moment of the call, which is why removeGenerations asks again
    // before each removal.
    return Platform::isHeldByAnotherProcess(toNativePath(generation + QStringLiteral("/lock")));
}

namespace {

struct GenerationFolders
{
    QStringList removable;
    QStringList inUse;
};

// Appends to found, so that several folders can be gathered into one result; when stopped, it
// leaves there what it had collected so far.
void collectGenerationFolders(const QString &folder, const QStringList &markers, GenerationFolders &found,
                              const CancelFlag *stop)
{
    const QDir dir(folder);
    // A folder that does not exist gives an empty list, so a title without a "native" folder needs
    // no special case. The order is whatever the file system returns.
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        if (isCancelled(stop))
            return;
        const QString generation = dir.filePath(name);
        // A link could lead the removal out of the cache; it is never a generation.
        if (isReparsePoint(generation))
            continue;
        // One marker is enough: under "native" a folder with only "vulkan.bin" counts. A folder
        // without any is passed over, as "native" itself is when the title's folder is scanned and
        // it holds no file named "generation".
        const bool marked = std::any_of(markers.cbegin(), markers.cend(), [&](const QString &marker) {
            return QFileInfo(generation + QLatin1Char('/') + marker).isFile();
        });
        if (!marked)
            continue;
        QStringList &kind = isGenerationInUse(generation) ? found.inUse : found.removable;
        kind.append(QFileInfo(generation).absoluteFilePath());
    }
}

GenerationFolders findGenerations(const QString &cacheDir, const QStringList &cacheRoots,
                                  const CancelFlag *stop)
{
    const QStringList generationMarker{QStringLiteral("generation")};
    const QStringList nativeMarkers{QStringLiteral("shaders.pack"), QStringLiteral("vulkan.bin")};
    GenerationFolders found;
    const QDir dir(cacheDir);
    // Each title id is searched in three places: for an id X these are X, X/native and
    // X/native_own, the last two with their own markers.
    for (const QString &titleId : cacheRoots) {
        const QString root = dir.filePath(titleId);
        collectGenerationFolders(root, generationMarker, found, stop);
        collectGenerationFolders(root + QStringLiteral("/native"), nativeMarkers, found, stop);
        collectGenerationFolders(root + QStringLiteral("/native_own"), nativeMarkers, found, stop);
    }
    return found;
}

FolderStats statsOf(const QStringList &folders, const CancelFlag *stop)
{
    FolderStats total;
    for (const QString &folder : folders) {
        const FolderStats stats = folderStats(folder, stop);
        total.bytes += stats.bytes;
        total.files += stats.files;
    }
    return total;
}

} // namespace

QStringList listRemovableGenerations(const QString &cacheDir, const QStringList &cacheRoots, int *inUse,
                                     const CancelFlag *stop)
{
    const GenerationFolders found = findGenerations(cacheDir, cacheRoots, stop);
    // Callers that need only the list may pass null for the count.
    if (inUse)
        *inUse = int(found.inUse.size());
    return found.removable;
}

CacheInfo collectCacheInfo(const QString &cacheDir, const QStringList &cacheRoots, const CancelFlag *stop)
{
    CacheInfo info;
    const QDir dir(cacheDir);
    // Counts everything under the title folders, including files outside any generation. If a
    // title holds 100 MB, with 60 MB in removable generations and 30 MB in held ones, bytes is 100
    // MB, removableBytes 60 MB and generationBytes 90 MB.
    for (const QString &titleId : cacheRoots) {
        const FolderStats stats = folderStats(dir.filePath(titleId), stop);
        info.bytes += stats.bytes;
        info.files += stats.files;
    }
    const GenerationFolders found = findGenerations(cacheDir, cacheRoots, stop);
    info.generations = int(found.removable.size() + found.inUse.size());
    info.someInUse = !found.inUse.isEmpty();
    info.removableGenerations = int(found.removable.size());
    const FolderStats removable = statsOf(found.removable, stop);
    const FolderStats inUse = statsOf(found.inUse, stop);
    info.removableBytes = removable.bytes;
    info.generationBytes = removable.bytes + inUse.bytes;
    info.generationFiles = removable.files + inUse.files;
    return info;
}

CacheClearing removeGenerations(const QString &cacheDir, const QStringList &cacheRoots,
                                const CancelFlag *stop)
{
    const QString guardRoot = cacheRoots.isEmpty() ? cacheDir : QDir(cacheDir).filePath(cacheRoots.first());
    CacheClearing clearing;
    const QStringList removable = listRemovableGenerations(cacheDir, cacheRoots, &clearing.inUse, stop);
    for (const QString &generation : removable) {
        if (isCancelled(stop))
            break;
        // The game may have started since the list was made: what it holds now is left as well.
        if (isGenerationInUse(generation)) {
            // Adds to the count taken with the list: with four removable and one in use at first,
            // one of the four being taken meanwhile makes inUse 2 and leaves at most three to
            // remove.
            ++clearing.inUse;
            continue;
        }
        FileFailure failure;
        if (removeInside(guardRoot, generation, &failure, stop))
            ++clearing.removed;
        else if (!isCancelled(stop))
            clearing.errors.append(failure);
    }
    return clearing;
}

} // namespace Launcher
