#include "app/embeddedfont.h"

#include "app/launcherlog.h"

#include <QFontDatabase>
#include <QString>

namespace Launcher {

bool registerEmbeddedFont()
{
    const QString path = QStringLiteral(":/fonts/RobotoCondensed.ttf");
    if (QFontDatabase::addApplicationFont(path) >= 0)
        return true;
    logWarning(QStringLiteral("font %1 could not be registered").arg(path));
    return false;
}

} // namespace Launcher
