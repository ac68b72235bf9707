#include "game/pathrevealer.h"

#include "app/launcherlog.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>

namespace Launcher {

namespace {

bool askPlatform(const QString &path, std::function<void(bool shown)> finished)
{
    return Platform::showInFileManager(toNativePath(path), std::move(finished));
}

} // namespace

PathRevealer::PathRevealer(QObject *parent)
    : QObject(parent)
    , m_asker(askPlatform)
{
}

PathRevealer &PathRevealer::instance()
{
    static PathRevealer revealer;
    return revealer;
}

void PathRevealer::setAsker(Asker asker)
{
    m_asker = asker ? std::move(asker) : Asker(askPlatform);
}

bool PathRevealer::reveal(const QString &path, Kind kind)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    // The desktop's answer may come on another thread, even at the program's end: it is posted
    // to the application, and this object is only looked at back on the GUI thread.
    QPointer<PathRevealer> self(this);
    const auto finished = [self, absolute, kind](bool shown) {
        QCoreApplication *application = QCoreApplication::instance();
        if (shown || !application)
            return;
        QMetaObject::invokeMethod(
            application,
            [self, absolute, kind] {
                if (self)
                    self->reportFailure(absolute, kind);
            },
            Qt::QueuedConnection);
    };
    if (info.exists() && m_asker(absolute, finished))
        return true;
    reportFailure(absolute, kind);
    return false;
}

void PathRevealer::reportFailure(const QString &path, Kind kind)
{
    const QString shown = QDir::toNativeSeparators(path);
    const bool missing = !QFileInfo::exists(path);
    logWarning(missing ? QStringLiteral("could not open %1: it does not exist").arg(shown)
                       : QStringLiteral("no application opened %1").arg(shown));
    Q_EMIT failed(shown, missing, kind == Kind::GameLog);
}

} // namespace Launcher
