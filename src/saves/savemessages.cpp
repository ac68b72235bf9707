#include "saves/savemessages_p.h"
#include "saves/repairrecord_p.h"

#include "game/fileutils.h"
#include "game/language.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace Launcher {

namespace {

// The restore's and the repair's own reasons, as they write them: %1 a path, %2 a reason of its own
// (an error code or a file helper's failed step), given in the notice's language in turn.
constexpr TextPair framedReasons[] = {
    {"cannot move %1 back in place (%2)", "не удаётся вернуть %1 на место (%2)"},
    {"cannot keep %1 as a backup (%2)", "не удаётся оставить %1 как резервную копию (%2)"},
    {"cannot move %1 aside (%2): is the game running?",
     "не удаётся убрать %1 с места (%2): может быть, игра запущена?"},
    {"cannot put the restored folder %1 in place (%2)",
     "не удаётся поставить восстановленную папку %1 на место (%2)"},
    // Before the shorter form, which would take the rest as part of its reason.
    {"cannot put the restored folder in place (%2); the previous saves are now in %1",
     "не удаётся поставить восстановленную папку на место (%2); прежние сохранения теперь в %1"},
    {"cannot put the restored folder in place (%2)",
     "не удаётся поставить восстановленную папку на место (%2)"},
    {"cannot create %1 (%2)", "не удаётся создать %1 (%2)"},
    {"cannot move %1 out of the saves to remove it (%2)",
     "не удаётся вынести %1 из сохранений, чтобы удалить (%2)"},
    {"cannot remove %1: it leads out of the saves", "не удаётся удалить %1: путь ведёт за пределы сохранений"},
    {"not a backup of this game's folder: %1", "это не резервная копия папки этой игры: %1"},
    {"the backup has no saves of %1", "в копии нет сохранений %1"},
    {"%1 is a link, through which the repair moves nothing",
     "%1 — ссылка, и восстановление ничего не переносит через неё"},
    {"%1 is read-only, so a restore cannot move it out of the saves: make it writable, then restore again",
     "%1 доступна только для чтения, поэтому восстановление не может вынести её из сохранений: "
     "разрешите запись в неё и восстановите снова"},
};

// Reasons without a path, wherever they stand in a text.
constexpr TextPair plainReasons[] = {
    {"another launcher is restoring these saves", "другой лаунчер восстанавливает эти сохранения"},
    {"another launcher is backing up these saves", "другой лаунчер делает копию этих сохранений"},
    {"this launcher's own work on these saves has not ended yet",
     "этот лаунчер ещё не закончил работу с этими сохранениями"},
    {"a restore of these saves that was cut short is not settled yet",
     "прерванное восстановление этих сохранений ещё не разобрано"},
    {"the game is running", "игра запущена"},
};

QRegularExpression framedPattern(const TextPair &reason)
{
    QString english = QString::fromUtf8(reason.english);
    english.replace(QStringLiteral("%1"), QStringLiteral("PATHSLOT"))
        .replace(QStringLiteral("%2"), QStringLiteral("REASONSLOT"));
    QString pattern = QRegularExpression::escape(english);
    // The reason of its own may hold brackets: the frame's last one closes it.
    pattern.replace(QStringLiteral("PATHSLOT"), QStringLiteral("(?<path>.+?)"));
    pattern.replace(QStringLiteral("REASONSLOT"), QStringLiteral("(?<reason>.*)"));
    return QRegularExpression(QStringLiteral("^%1$").arg(pattern));
}

// "errno N" as the system's meaning and its number, the way the file helpers give theirs.
QString localizedSystemCodes(const QString &text)
{
    static const QRegularExpression code(QStringLiteral("\\b(errno|Win32) (\\d+)\\b"));
    QString out;
    qsizetype done = 0;
    for (QRegularExpressionMatchIterator it = code.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(done, match.capturedStart() - done);
        const QString meaning = match.captured(1) == QLatin1String("errno")
                                    ? systemErrorText(match.captured(2).toInt(), true)
                                    : QString();
        out += meaning.isEmpty() ? QStringLiteral("системная ошибка %1").arg(match.captured(2))
                                 : QStringLiteral("%1 (%2)").arg(meaning, match.captured(2));
        done = match.capturedEnd();
    }
    return out + text.mid(done);
}

// A reason the saves code wrote, in the notice's language. Paths and names stay as they are.
QString reasonText(const QString &text, bool russian)
{
    if (!russian || text.isEmpty())
        return text;
    static const QList<QRegularExpression> patterns = [] {
        QList<QRegularExpression> out;
        for (const TextPair &reason : framedReasons)
            out.append(framedPattern(reason));
        return out;
    }();
    for (qsizetype i = 0; i < patterns.size(); ++i) {
        const QRegularExpressionMatch match = patterns[i].match(text);
        if (!match.hasMatch())
            continue;
        // The path goes in last: it may hold "%2" itself.
        QString out = QString::fromUtf8(framedReasons[i].russian);
        out.replace(QStringLiteral("%1"), QStringLiteral("\x01"));
        out.replace(QStringLiteral("%2"), reasonText(match.captured(u"reason"), true));
        return out.replace(QStringLiteral("\x01"), match.captured(u"path"));
    }
    QString out = text;
    for (const TextPair &reason : plainReasons)
        out.replace(QString::fromUtf8(reason.english), QString::fromUtf8(reason.russian));
    return localizedSystemCodes(localizedFailure(out, true));
}

} // namespace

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
        .arg(reasonText(detail, russian));
}

QString closeTheGameText(bool russian)
{
    return pickText(russian, QStringLiteral("Закройте игру перед восстановлением сохранений."),
                    QStringLiteral("Close the game before restoring saves."));
}

namespace {

// Sentences joined by a space. One that ends with a path has no full stop of its own: it gets
// one only when another sentence follows.
QString joinSentences(QStringList sentences)
{
    for (qsizetype i = 0; i + 1 < sentences.size(); ++i) {
        if (!sentences[i].endsWith(QLatin1Char('.')))
            sentences[i] += QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

QString pathList(const QStringList &paths)
{
    QStringList shown;
    for (const QString &path : paths)
        shown.append(pathForMessage(path));
    return shown.join(QStringLiteral(", "));
}

// The saves set aside that the safety copy does not hold whole, kept as backups of their own.
QString keptAsideText(const RestoreReport &report, bool russian)
{
    return pickText(
               russian,
               QStringLiteral("Прежние сохранения, которых нет в копии, оставлены как резервные копии: %1."),
               QStringLiteral("Previous saves the copy does not hold were kept as backups: %1."))
        .arg(pathList(report.keptAsBackups));
}

QString placeList(const QList<SavesPlace> &places)
{
    QStringList folders;
    for (const SavesPlace &place : places)
        folders.append(place.folder);
    return pathList(folders);
}

// The saves set aside that could go nowhere yet: beside the live ones until the next start.
QString setAsideLeftText(const RestoreReport &report, bool russian)
{
    return pickText(russian,
                    QStringLiteral("Заменённые сохранения не удалось оставить как резервную копию (%1): они "
                                   "находятся в %2, и лаунчер разберёт их при следующем запуске."),
                    QStringLiteral("The saves it replaced could not be kept as a backup (%1): they are in "
                                   "%2, and the launcher settles them at its next start."))
        .arg(reasonText(report.setAsideError, russian), placeList(report.setAsideLeft));
}

QString outcomeText(bool restoredAll, const RestoreReport &report, bool russian)
{
    const QString safetyCopy = pathForMessage(report.safetyCopy);
    if (!restoredAll && report.gameRunning && report.restored.isEmpty())
        return closeTheGameText(russian);
    // The safety copy lacks what the game wrote at the swap: only the set-aside folders hold all.
    if (restoredAll && !report.setAsideLeft.isEmpty())
        return pickText(russian,
                        QStringLiteral("Сохранения восстановлены, но заменённые ими сохранения не удалось "
                                       "оставить как резервную копию (%1): они находятся в %2, и лаунчер "
                                       "разберёт их при следующем запуске."),
                        QStringLiteral("Saves restored, but the saves they replaced could not be kept as a "
                                       "backup (%1): they are in %2, and the launcher settles them at its "
                                       "next start."))
            .arg(reasonText(report.setAsideError, russian), placeList(report.setAsideLeft));
    if (restoredAll && safetyCopy.isEmpty())
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежних сохранений не было."),
                        QStringLiteral("Saves restored. There were no previous saves."));
    if (restoredAll)
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежние скопированы в %1"),
                        QStringLiteral("Saves restored. The previous ones are in %1"))
            .arg(safetyCopy);
    if (report.restored.isEmpty())
        return pickText(russian, QStringLiteral("Восстановление не выполнено: %1"),
                        QStringLiteral("Nothing was restored: %1"))
            .arg(reasonText(report.error, russian));

    // Earlier items are already in place: saying "nothing" would hide that the saves now mix two times.
    const QString separator = QStringLiteral(", ");
    QStringList text{
        pickText(russian,
                 QStringLiteral(
                     "Сохранения восстановлены частично. Восстановлены: %1. Не восстановлены: %2 (%3)."),
                 QStringLiteral("Saves partly restored. Restored: %1. Not restored: %2 (%3)."))
            .arg(report.restored.join(separator), report.notRestored.join(separator),
                 reasonText(report.error, russian))};
    if (!safetyCopy.isEmpty())
        text.append(pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                             QStringLiteral("The previous ones are in %1"))
                        .arg(safetyCopy));
    return joinSentences(text);
}

} // namespace

QString openFailureText(const OpenFailure &failure, const QString &detail, bool russian)
{
    switch (failure.kind) {
    case OpenFailure::Kind::Folder:
        return pickText(russian, QStringLiteral("на её месте папка"),
                        QStringLiteral("a folder stands in its place"));
    case OpenFailure::Kind::NotRegular:
        return pickText(russian, QStringLiteral("на её месте не обычный файл"),
                        QStringLiteral("something other than a file stands in its place"));
    case OpenFailure::Kind::System:
        if (const QString meaning = systemErrorText(failure.systemCode, russian); !meaning.isEmpty())
            return meaning;
        break;
    case OpenFailure::Kind::None:
        break;
    }
    return detail;
}

QString restoreMessage(bool ok, const RestoreReport &report, bool russian)
{
    // Every item in place, though set-aside saves that could go nowhere make it no success.
    const bool restoredAll = report.notRestored.isEmpty() && (ok || !report.restored.isEmpty());
    QStringList sentences{outcomeText(restoredAll, report, russian)};
    if (!report.keptAsBackups.isEmpty())
        sentences.append(keptAsideText(report, russian));
    if (!report.setAsideLeft.isEmpty() && !restoredAll)
        sentences.append(setAsideLeftText(report, russian));
    return joinSentences(sentences);
}

namespace {

QString journalProblemText(const JournalProblem &problem, bool russian)
{
    using Kind = JournalProblem::Kind;
    switch (problem.kind) {
    case Kind::Unreadable:
        return pickText(russian, QStringLiteral("её не удаётся прочитать (%1)"),
                        QStringLiteral("it cannot be read (%1)"))
            .arg(openFailureText(problem.readFailure, problem.detail, russian));
    case Kind::Empty:
        return pickText(russian, QStringLiteral("она пуста"), QStringLiteral("it is empty"));
    case Kind::Unknown:
        return pickText(russian, QStringLiteral("это не запись о восстановлении, известная этому лаунчеру"),
                        QStringLiteral("it is not a restore's record this launcher knows"));
    case Kind::Misplaced:
        return pickText(russian,
                        QStringLiteral("в ней названы папки не там, где их создало это восстановление"),
                        QStringLiteral("it names folders that are not where this restore made them"));
    case Kind::NoBackup:
        return pickText(russian, QStringLiteral("в ней не названа резервная копия этих сохранений"),
                        QStringLiteral("it names no backup of these saves"));
    case Kind::SafetyCopyOutside:
        return pickText(russian,
                        QStringLiteral("в ней названа копия прежних сохранений вне папки резервных копий"),
                        QStringLiteral("it names a safety copy outside the backups"));
    case Kind::NoSaves:
        return pickText(russian, QStringLiteral("в ней не названы сохранения"),
                        QStringLiteral("it names no saves"));
    case Kind::OtherSaves:
        return pickText(russian, QStringLiteral("в ней названы сохранения не этой игры: %1"),
                        QStringLiteral("it names saves other than this game's: %1"))
            .arg(problem.detail);
    case Kind::NotOwnFolders:
        return pickText(russian,
                        QStringLiteral("в ней названы папки рядом с %1, которые создало не восстановление"),
                        QStringLiteral("it names folders beside %1 that are not a restore's own"))
            .arg(problem.detail);
    case Kind::HalfOwnFolders:
        return pickText(russian,
                        QStringLiteral("в ней названа лишь одна из двух папок восстановления рядом с %1"),
                        QStringLiteral("it names half of a restore's folders beside %1"))
            .arg(problem.detail);
    case Kind::None:
        break;
    }
    return {};
}

QString journalText(const SavesRepairReport &report, bool russian)
{
    const QString problem = journalProblemText(report.journalProblem, russian);
    const QString kept = pathForMessage(report.putAwayJournal);
    if (kept.isEmpty())
        return pickText(
                   russian,
                   QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (%1), "
                                  "поэтому ничего не изменено."),
                   QStringLiteral("The record of a restore of the saves that was cut short cannot be used "
                                  "(%1), so nothing was changed."))
            .arg(problem);
    // One arg() call: a chained one would also fill a "%2" that the reason itself holds.
    return pickText(russian,
                    QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (%1), "
                                   "поэтому ничего не изменено; она отложена в %2."),
                    QStringLiteral("The record of a restore of the saves that was cut short cannot be used "
                                   "(%1), so nothing was changed; it was set aside as %2."))
        .arg(problem, kept);
}

// Saves that a restore cut short set aside and that wait there, their live folder missing.
QString waitingAsideText(const SavesPlace &place, bool russian)
{
    return pickText(russian,
                    QStringLiteral("Папки %1 сейчас нет: её сохранения находятся в %2. При следующем "
                                   "запуске лаунчер вернёт их на место, а если игра к тому времени создаст "
                                   "папку заново, оставит их как резервную копию."),
                    QStringLiteral("%1 is missing now: its saves are in %2. At its next start the launcher "
                                   "puts them back, or keeps them as a backup if the game has made the "
                                   "folder anew by then."))
        .arg(place.item, pathForMessage(place.folder));
}

// An item whose live folder the game made anew, and where its saves from before the restore are.
QString madeAnewText(const QString &item, const SavesPlace *earlier, bool russian)
{
    if (!earlier)
        return pickText(
                   russian,
                   QStringLiteral("Прерванное восстановление сохранений отменено, но игра уже создала "
                                  "заново %1: там только её новые сохранения, прежние оставлены как "
                                  "резервная копия."),
                   QStringLiteral("A restore of the saves that was cut short was undone, but the game had "
                                  "made %1 anew: it holds only the game's new saves, the previous "
                                  "ones were kept as a backup."))
            .arg(item);
    return pickText(russian,
                    QStringLiteral("Прерванное восстановление сохранений отменено, но игра уже создала "
                                   "заново %1: там только её новые сохранения, прежние находятся в "
                                   "резервной копии %2."),
                    QStringLiteral("A restore of the saves that was cut short was undone, but the game had "
                                   "made %1 anew: it holds only the game's new saves, the previous ones "
                                   "are in the backup %2."))
        .arg(item, pathForMessage(earlier->folder));
}

} // namespace

QString repairMessage(const SavesRepairReport &report, bool russian)
{
    const QString separator = QStringLiteral(", ");
    QStringList parts;
    if (!report.recordProblem.isEmpty())
        parts.append(repairRecordProblemText(report.recordProblem, russian));
    if (!report.journalProblem.isEmpty())
        parts.append(journalText(report, russian));
    for (const SavesPlace &place : report.waitingAside)
        parts.append(waitingAsideText(place, russian));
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
    QStringList namedBackups;
    for (const QString &item : report.gameWroteAnew) {
        const auto earlier = std::find_if(report.earlierSaves.cbegin(), report.earlierSaves.cend(),
                                          [&item](const SavesPlace &place) { return place.item == item; });
        const bool known = earlier != report.earlierSaves.cend();
        parts.append(madeAnewText(item, known ? &*earlier : nullptr, russian));
        if (known)
            namedBackups.append(earlier->folder);
    }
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
                .arg(report.failed.join(separator), reasonText(report.error, russian)));
    QStringList kept = report.keptAsBackups;
    for (const QString &named : std::as_const(namedBackups))
        kept.removeAll(named);
    if (!kept.isEmpty())
        parts.append(pickText(russian,
                              QStringLiteral("Сохранения, найденные рядом с текущими, оставлены как "
                                             "резервные копии: %1."),
                              QStringLiteral("Saves found beside the current ones were kept as backups: %1."))
                         .arg(pathList(kept)));
    if (!report.asideLeft.isEmpty())
        parts.append(
            pickText(russian,
                     QStringLiteral("Сохранения, отложенные восстановлением, не удалось оставить как "
                                    "резервную копию (%1): они находятся в %2; лаунчер попробует "
                                    "снова при следующем запуске."),
                     QStringLiteral("The saves a restore set aside could not be kept as a backup (%1): "
                                    "they are in %2; the launcher tries again at its next start."))
                .arg(reasonText(report.asideError, russian), placeList(report.asideLeft)));
    // Where the safety copy lacks what the game wrote at the swap, the sentence above names
    // where that is instead.
    const auto asideLeft = [&report](const QString &item) {
        return std::any_of(report.asideLeft.cbegin(), report.asideLeft.cend(),
                           [&item](const SavesPlace &place) { return place.item == item; });
    };
    const bool inTheSafetyCopy = std::any_of(report.completed.cbegin(), report.completed.cend(),
                                             [&](const QString &item) { return !asideLeft(item); }) ||
                                 !report.missing.isEmpty();
    if (!report.safetyCopy.isEmpty() && inTheSafetyCopy)
        parts.append(pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                              QStringLiteral("The previous ones are in %1"))
                         .arg(pathForMessage(report.safetyCopy)));
    return joinSentences(parts);
}

} // namespace Launcher
