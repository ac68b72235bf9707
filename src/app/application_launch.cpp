#include "app/application.h"

#include "app/launcherlog.h"

#include <QDir>

namespace Launcher {

namespace {

QString lastKey(const QString &profileId, const char *name)
{
    return QStringLiteral("last/%1/%2").arg(profileId, QLatin1String(name));
}

} // namespace

QString Application::lastLaunchText() const
{
    if (!m_currentGame)
        return QString();
    const QString id = m_currentGame->profile->id;
    const QDateTime time = m_preferences.value(lastKey(id, "time")).toDateTime();
    if (!time.isValid())
        return localized(QStringLiteral("Not launched yet \u00b7 from this launcher"),
                         QStringLiteral("Ещё не запускалась \u00b7 через этот лаунчер"));

    QString text = formatDate(time);
    const qlonglong seconds = m_preferences.value(lastKey(id, "seconds"), qlonglong(-1)).toLongLong();
    if (seconds >= 0) {
        const qlonglong hours = seconds / 3600;
        const qlonglong minutes = (seconds % 3600) / 60;
        text += QStringLiteral(" \u00b7 ");
        if (hours >= 1) {
            text += localized(QStringLiteral("%1 h %2 min"), QStringLiteral("%1 ч %2 мин"))
                        .arg(QString::number(hours), QString::number(minutes));
        } else {
            // A run shorter than a minute still counts as one.
            const qlonglong shown = seconds > 0 ? qMax<qlonglong>(minutes, 1) : 0;
            text += localized(QStringLiteral("%1 min"), QStringLiteral("%1 мин")).arg(shown);
        }
    }
    if (m_preferences.value(lastKey(id, "failed"), false).toBool())
        text += localized(QStringLiteral(" \u00b7 ended with an error"),
                          QStringLiteral(" \u00b7 завершилась с ошибкой"));
    return text;
}

} // namespace Launcher
