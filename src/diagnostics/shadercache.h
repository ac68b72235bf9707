#pragma once

// The game's shader cache: one root per Title ID under the cache folder, holding generation
// folders. A generation is in use while the game holds its "lock" file. Free functions, safe
// on any thread; they only read the file system.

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
};

// The file the game reads at its next start to clear its cache; written while it runs.
inline constexpr char shaderClearRequestName[] = "clear_shaders.request";
inline constexpr char shaderClearRequestText[] = "requested in Vantor PC Launcher\n";

// Whether another process holds generation + "/lock"; false when there is no lock file.
bool isGenerationInUse(const QString &generation);

// Looks at the sub-folders of folder (links and junctions excluded): one that holds a file of
// one of the marker names is a generation, appended to removable or counted in inUse.
void scanGenerationFolders(const QString &folder, const QStringList &markers, QStringList &removable,
                           int *inUse);

// The generation folders the game does not hold, as absolute paths; inUse (reset first) counts
// the held ones.
QStringList listRemovableGenerations(const QString &cacheDir, const QStringList &cacheRoots,
                                     int *inUse = nullptr);

CacheInfo collectCacheInfo(const QString &cacheDir, const QStringList &cacheRoots);

} // namespace Launcher
