#pragma once

// The game's shader cache: one root per Title ID under the cache folder, holding generation
// folders. A generation is in use while the game holds its "lock" file. Free functions, safe
// on any thread; all but removeGenerations only read the file system.

#include "game/cancelflag.h"
#include "game/filefailure.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Launcher {

struct CacheInfo
{
    qint64 bytes = 0; // every file under the cache roots, generations or not
    qint64 files = 0;
    int generations = 0; // removable plus in use
    bool someInUse = false;
    // Only generations are ever cleared, so only they count as the cache's size: a folder
    // without a marker is neither counted here nor removed.
    qint64 generationBytes = 0;
    qint64 generationFiles = 0;
    int removableGenerations = 0; // those the game does not hold, which a clear removes now
    qint64 removableBytes = 0;
};

// The file the game reads at its next start to clear its cache; written while it runs.
inline constexpr char shaderClearRequestName[] = "clear_shaders.request";
inline constexpr char shaderClearRequestText[] = "requested in Vantor PC Launcher\n";

// Whether another process holds generation + "/lock"; false when there is no lock file.
bool isGenerationInUse(const QString &generation);

// What one clear did: the generations removed, those left because the game holds them, and the
// error of each removal that failed, in order.
struct CacheClearing
{
    int removed = 0;
    int inUse = 0;
    QList<FileFailure> errors;
};

// The generation folders the game does not hold, as absolute paths; inUse (reset first) counts
// the held ones.
QStringList listRemovableGenerations(const QString &cacheDir, const QStringList &cacheRoots,
                                     int *inUse = nullptr, const CancelFlag *stop = nullptr);

// Work for a pool thread; once stop is set it ends at its next file, its figures partial.
CacheInfo collectCacheInfo(const QString &cacheDir, const QStringList &cacheRoots,
                           const CancelFlag *stop = nullptr);

// Removes every generation the game does not hold, each only inside the first cache root. Work
// for a pool thread; stop ends it at its next file.
CacheClearing removeGenerations(const QString &cacheDir, const QStringList &cacheRoots,
                                const CancelFlag *stop = nullptr);

} // namespace Launcher
