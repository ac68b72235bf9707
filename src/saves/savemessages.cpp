#include "saves/savemessages_p.h"

#include "game/fileutils.h"
#include "game/language.h"

#include <QDir>

namespace Launcher {

QString launchCopiesTheSavesText(bool russian)
{
    return pickText(russian,
                    QStringLiteral("игра запускается, и её сохранения сейчас копируются; "
                                   "сделайте копию, когда игра запустится"),
                    QStringLiteral("the game is being started and its saves are being "
                                   "copied; back up once it has started"));
}

QString backupMessage(bool ok, const QString &detail, bool russian)
{
    if (ok)
        return pickText(russian, QStringLiteral("Копия создана: %1"), QStringLiteral("Backup created: %1"))
            .arg(QDir::toNativeSeparators(detail));
    return pickText(russian, QStringLiteral("Копия не создана: %1"), QStringLiteral("No backup was made: %1"))
        .arg(detail);
}

QString closeTheGameText(bool russian)
{
    return pickText(russian, QStringLiteral("Закройте игру перед восстановлением сохранений."),
                    QStringLiteral("Close the game before restoring saves."));
}

namespace {

// The saves set aside that the safety copy does not hold whole, kept as backups of their own.
QString keptAsideText(const RestoreReport &report, bool russian)
{
    QStringList kept;
    for (const QString &path : report.keptAsBackups)
        kept.append(pathForMessage(path));
    return pickText(
               russian,
               QStringLiteral(" Прежние сохранения, которых нет в копии, оставлены как резервные копии: %1."),
               QStringLiteral(" Previous saves the copy does not hold were kept as backups: %1."))
        .arg(kept.join(QStringLiteral(", ")));
}

} // namespace

QString restoreMessage(bool ok, const RestoreReport &report, bool russian)
{
    if (!report.keptAsBackups.isEmpty()) {
        RestoreReport rest = report;
        rest.keptAsBackups.clear();
        return restoreMessage(ok, rest, russian) + keptAsideText(report, russian);
    }
    const QString safetyCopy = pathForMessage(report.safetyCopy);
    if (!ok && report.gameRunning && report.restored.isEmpty())
        return closeTheGameText(russian);
    if (ok && safetyCopy.isEmpty())
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежних сохранений не было."),
                        QStringLiteral("Saves restored. There were no previous saves."));
    if (ok)
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежние скопированы в %1"),
                        QStringLiteral("Saves restored. The previous ones are in %1"))
            .arg(safetyCopy);
    if (report.restored.isEmpty())
        return pickText(russian, QStringLiteral("Восстановление не выполнено: %1"),
                        QStringLiteral("Nothing was restored: %1"))
            .arg(report.error);

    // Earlier items are already in place: saying "nothing" would hide that the saves now mix two times.
    const QString separator = QStringLiteral(", ");
    QString text =
        pickText(russian,
                 QStringLiteral(
                     "Сохранения восстановлены частично. Восстановлены: %1. Не восстановлены: %2 (%3)."),
                 QStringLiteral("Saves partly restored. Restored: %1. Not restored: %2 (%3)."))
            .arg(report.restored.join(separator), report.notRestored.join(separator), report.error);
    if (!safetyCopy.isEmpty())
        text += QLatin1Char(' ') + pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                                            QStringLiteral("The previous ones are in %1"))
                                       .arg(safetyCopy);
    return text;
}

QString repairMessage(const SavesRepairReport &report, bool russian)
{
    const QString separator = QStringLiteral(", ");
    QStringList parts;
    if (!report.lockError.isEmpty())
        parts.append(
            pickText(russian, QStringLiteral("Не удалось проверить сохранения после прерванной работы: %1."),
                     QStringLiteral("The saves could not be checked for work that was cut short: %1."))
                .arg(report.lockError));
    if (!report.journalProblem.isEmpty()) {
        const QString kept = pathForMessage(report.setAsideJournal);
        parts.append(
            kept.isEmpty()
                ? pickText(
                      russian,
                      QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (%1), "
                                     "поэтому ничего не изменено."),
                      QStringLiteral("The record of a restore of the saves that was cut short cannot be used "
                                     "(%1), so nothing was changed."))
                      .arg(report.journalProblem)
                : pickText(
                      russian,
                      QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (%1), "
                                     "поэтому ничего не изменено; она отложена в %2."),
                      QStringLiteral("The record of a restore of the saves that was cut short cannot be used "
                                     "(%1), so nothing was changed; it was set aside as %2."))
                      .arg(report.journalProblem, kept));
    }
    if (!report.completed.isEmpty())
        parts.append(pickText(russian, QStringLiteral("Прерванное восстановление сохранений завершено: %1."),
                              QStringLiteral("A restore of the saves that was cut short was completed: %1."))
                         .arg(report.completed.join(separator)));
    if (!report.undone.isEmpty())
        parts.append(
            pickText(russian,
                     QStringLiteral("Прерванное восстановление сохранений отменено, сохранения "
                                    "остались прежними: %1."),
                     QStringLiteral("A restore of the saves that was cut short was undone, the saves are "
                                    "as they were: %1."))
                .arg(report.undone.join(separator)));
    if (!report.gameWroteAnew.isEmpty())
        parts.append(
            pickText(russian,
                     QStringLiteral("Прерванное восстановление сохранений отменено, но игра уже создала "
                                    "заново %1: там только её новые сохранения, прежние оставлены как "
                                    "резервная копия."),
                     QStringLiteral("A restore of the saves that was cut short was undone, but the game had "
                                    "made %1 anew: it holds only the game's new saves, the previous "
                                    "ones were kept as a backup."))
                .arg(report.gameWroteAnew.join(separator)));
    if (!report.missing.isEmpty())
        parts.append(
            pickText(
                russian,
                QStringLiteral("После прерванного восстановления сохранений нет ни восстановленных, "
                               "ни прежних сохранений: %1."),
                QStringLiteral(
                    "After a restore of the saves that was cut short, neither the restored nor the previous "
                    "saves are there: %1."))
                .arg(report.missing.join(separator)));
    if (!report.failed.isEmpty())
        parts.append(
            pickText(
                russian,
                QStringLiteral("Прерванное восстановление сохранений не удалось завершить: %1 (%2)."),
                QStringLiteral("A restore of the saves that was cut short could not be finished: %1 (%2)."))
                .arg(report.failed.join(separator), report.error));
    if (!report.keptAsBackups.isEmpty()) {
        QStringList kept;
        for (const QString &path : report.keptAsBackups)
            kept.append(pathForMessage(path));
        parts.append(pickText(russian,
                              QStringLiteral("Сохранения, найденные рядом с текущими, оставлены как "
                                             "резервные копии: %1."),
                              QStringLiteral("Saves found beside the current ones were kept as backups: %1."))
                         .arg(kept.join(separator)));
    }
    if (!report.safetyCopy.isEmpty() && (!report.completed.isEmpty() || !report.missing.isEmpty()))
        parts.append(pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                              QStringLiteral("The previous ones are in %1"))
                         .arg(pathForMessage(report.safetyCopy)));
    return parts.join(QLatin1Char(' '));
}

} // namespace Launcher
