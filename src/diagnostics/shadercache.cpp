#include "diagnostics/shadercache.h"

#include "game/fileutils.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace Launcher {

bool isGenerationInUse(const QString &generation)
{
    return Platform::isHeldByAnotherProcess(toNativePath(generation + QStringLiteral("/lock")));
}

void scanGenerationFolders(const QString &folder, const QStringList &markers, QStringList &removable,
                           int *inUse, const CancelFlag *stop)
{
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        if (isCancelled(stop))
            return;
        const QString generation = dir.filePath(name);
        // A link could lead the removal out of the cache; it is never a generation.
        if (isReparsePoint(generation))
            continue;
        const bool marked = std::any_of(markers.cbegin(), markers.cend(), [&](const QString &marker) {
            return QFileInfo(generation + QLatin1Char('/') + marker).isFile();
        });
        if (!marked)
            continue;
        if (isGenerationInUse(generation)) {
            if (inUse)
                ++*inUse;
        } else {
            removable.append(QFileInfo(generation).absoluteFilePath());
        }
    }
}

QStringList listRemovableGenerations(const QString &cacheDir, const QStringList &cacheRoots, int *inUse,
                                     const CancelFlag *stop)
{
    if (inUse)
        *inUse = 0;
    const QStringList generationMarker{QStringLiteral("generation")};
    const QStringList nativeMarkers{QStringLiteral("shaders.pack"), QStringLiteral("vulkan.bin")};
    QStringList removable;
    const QDir dir(cacheDir);
    for (const QString &titleId : cacheRoots) {
        const QString root = dir.filePath(titleId);
        scanGenerationFolders(root, generationMarker, removable, inUse, stop);
        scanGenerationFolders(root + QStringLiteral("/native"), nativeMarkers, removable, inUse, stop);
        scanGenerationFolders(root + QStringLiteral("/native_own"), nativeMarkers, removable, inUse, stop);
    }
    return removable;
}

CacheInfo collectCacheInfo(const QString &cacheDir, const QStringList &cacheRoots, const CancelFlag *stop)
{
    CacheInfo info;
    const QDir dir(cacheDir);
    for (const QString &titleId : cacheRoots) {
        const FolderStats stats = folderStats(dir.filePath(titleId), stop);
        info.bytes += stats.bytes;
        info.files += stats.files;
    }
    int inUse = 0;
    const QStringList removable = listRemovableGenerations(cacheDir, cacheRoots, &inUse, stop);
    info.generations = int(removable.size()) + inUse;
    info.someInUse = inUse > 0;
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
            ++clearing.inUse;
            continue;
        }
        QString error;
        if (removeInside(guardRoot, generation, &error, stop))
            ++clearing.removed;
        else if (!isCancelled(stop))
            clearing.errors.append(error);
    }
    return clearing;
}

} // namespace Launcher
