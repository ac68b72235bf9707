#include "pagecache.h"

#include <QFile>

#ifdef Q_OS_LINUX
#include <unistd.h>
#endif

namespace TestSupport {

bool dropPageCache()
{
#ifdef Q_OS_LINUX
    ::sync();
    QFile drop(QStringLiteral("/proc/sys/vm/drop_caches"));
    return drop.open(QIODevice::WriteOnly) && drop.write("3") == 1 && drop.flush();
#else
    return false;
#endif
}

} // namespace TestSupport
