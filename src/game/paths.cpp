#include "game/paths.h"

#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFileInfo>

namespace Launcher {

QString userSettingsRoot()
{
    QString localAppData = qEnvironmentVariable("LOCALAPPDATA");
    if (localAppData.isEmpty())
        return QDir::homePath() + QStringLiteral("/AppData/Local");
    // The variable may be written the Windows way on any system, where Qt's own separator
    // conversion would leave it alone.
    return localAppData.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

QString absoluteCleanPath(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool isInsideFolder(const QString &root, const QString &path)
{
    const QString cleanRoot = absoluteCleanPath(root);
    const QString cleanPath = absoluteCleanPath(path);
    if (cleanPath.compare(cleanRoot, pathCase) == 0)
        return true;
    const QString prefix = cleanRoot.endsWith(u'/') ? cleanRoot : cleanRoot + u'/';
    return cleanPath.startsWith(prefix, pathCase);
}

bool isReparsePoint(const QString &path)
{
    return !path.isEmpty() && Platform::isLink(toNativePath(path));
}

bool isNameTaken(const QString &path)
{
    return Platform::existsAsIs(toNativePath(path));
}

QString uniquePath(const QString &path)
{
    if (!isNameTaken(path))
        return path;
    for (int counter = 2;; ++counter) {
        const QString candidate = path + QStringLiteral("_%1").arg(counter);
        if (!isNameTaken(candidate))
            return candidate;
    }
}

} // namespace Launcher
