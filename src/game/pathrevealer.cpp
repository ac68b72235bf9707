#include "game/pathrevealer.h"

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
    return show(path, path, kind);
}

bool PathRevealer::revealIn(const QString &folder, const QString &file, Kind kind)
{
    return show(!file.isEmpty() && QFileInfo::exists(file) ? file : folder, folder, kind);
}

bool PathRevealer::show(const QString &path, const QString &asked, Kind kind)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString absolute = info.absoluteFilePath();
    const QString askedAbsolute = QFileInfo(asked).absoluteFilePath();
    // The desktop's answer may come on another thread, even at the program's end: it is posted
    // to the application, and this object is only looked at back on the GUI thread.
    QPointer<PathRevealer> self(this);
    const auto finished = [self, askedAbsolute, kind](bool shown) {
        QCoreApplication *application = QCoreApplication::instance();
        if (shown || !application)
            return;
        QMetaObject::invokeMethod(
            application,
            [self, askedAbsolute, kind] {
                if (self)
                    self->reportFailure(askedAbsolute, kind);
            },
            Qt::QueuedConnection);
    };
    if (info.exists() && m_asker(absolute, finished))
        return true;
    reportFailure(askedAbsolute, kind);
    return false;
}

void PathRevealer::reportFailure(const QString &path, Kind kind)
{
    Q_EMIT failed(QDir::toNativeSeparators(path), !QFileInfo::exists(path), kind == Kind::GameLog);
}

} // namespace Launcher
