#include "app/application.h"

#include "app/launcherlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>

namespace Launcher {

void Application::takeScreenshot(QObject *item)
{
    auto *quickItem = qobject_cast<QQuickItem *>(item);
    if (!quickItem || !screenshotMode())
        return;
    const QSize size(qRound(quickItem->width()), qRound(quickItem->height()));
    m_screenshotGrab = quickItem->grabToImage(size);
    if (!m_screenshotGrab) {
        logError(QStringLiteral("screenshot: grabToImage failed"));
        QCoreApplication::exit(3);
        return;
    }
    const QString path = m_options.screenshotPath;
    QQuickItemGrabResult *grab = m_screenshotGrab.data();
    connect(grab, &QQuickItemGrabResult::ready, this, [this, grab, path] { saveScreenshot(*grab, path); });
}

void Application::saveScreenshot(const QQuickItemGrabResult &result, const QString &path)
{
    const QImage image = result.image();
    const bool saved = image.save(path);
    // One pass, so that a "%" in the path is never taken for a placeholder.
    logInfo(QStringLiteral("screenshot %1: %2 (%3x%4)")
                .arg(saved ? QStringLiteral("saved") : QStringLiteral("NOT saved"),
                     QDir::toNativeSeparators(path), QString::number(image.width()),
                     QString::number(image.height())));
    QCoreApplication::exit(saved ? 0 : 4);
}

} // namespace Launcher
