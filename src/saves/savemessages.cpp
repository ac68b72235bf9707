/*
 * Turns what backups, restores and repairs report into the sentences the user reads, in Russian or
 * English as a flag asks. Data runs one way: a failure or a report goes in and a QString comes
 * out, with no state kept between calls, so the same value can be told again in another language.
 * The innermost functions give a bare reason, which the message functions set in parentheses or
 * after a colon. restoreMessage and repairMessage gather whole sentences in a fixed order, since
 * some of them refer back to the one before, and joinSentences puts the full stops between them.
 */
#include "saves/savemessages_p.h"
#include "saves/repairrecord_p.h"

#include "game/language.h"
#include "game/lockfile.h"
#include "game/openfile.h"

#include <QDir>

#include <algorithm>

namespace Launcher {

// Gives the reason as a clause, in lower case and without a full stop, because callers put it
// after a colon or in parentheses. Which fields are read depends on kind: path is the folder
// complained of for most kinds, while for NotInPlace it is where the previous saves now are. The
// switch has no default, so a compiler that checks enum switches can point out a kind added
// without a text.
QString SavesFailure::text(bool russian) const
{
    // Each filled in one pass: a path holding "%2" stays as it is.
    switch (kind) {
    // No failure gives the empty string at the end of the function, not a text of its own.
    case Kind::None:
        break;
    case Kind::File:
        return file.text(russian);
    // The lock's failure is worded elsewhere; what is chosen here is the clause on what the other
    // launcher does with the saves, by whether it is restoring or backing up.
    case Kind::Lock:
        return lockFailureText(lock,
                               restoring ? pickText(russian, "другой лаунчер восстанавливает эти сохранения",
                                                    "another launcher is restoring these saves")
                                         : pickText(russian, "другой лаунчер делает копию этих сохранений",
                                                    "another launcher is backing up these saves"),
                               russian);
    case Kind::OwnWorkRunning:
        return pickText(russian, "этот лаунчер ещё не закончил работу с этими сохранениями",
                        "this launcher's own work on these saves has not ended yet");
    case Kind::LaunchCopying:
        // The advice suits a backup alone: a backup can be made once the game runs, while a
        // restore has to wait until the game has ended.
        return pickText(russian,
                        "игра запускается, и её сохранения сейчас копируются; сделайте копию, когда игра "
                        "запустится",
                        "the game is being started and its saves are being copied; back up once it has "
                        "started");
    case Kind::GameRunning:
        return pickText(russian, "игра запущена", "the game is running");
    case Kind::Cancelled:
        return pickText(russian, "отменено", "cancelled");
    case Kind::NotABackup:
        return pickText(russian, "это не резервная копия папки этой игры: %1",
                        "not a backup of this game's folder: %1")
            .arg(pathForMessage(path));
    // Titles are joined by a slash without spaces: "A" and "B" give "the backup has no saves of
    // A/B".
    case Kind::BackupHasNoSaves:
        return pickText(russian, "в копии нет сохранений %1", "the backup has no saves of %1")
            .arg(titles.join(QLatin1Char('/')));
    // %2 stands twice in each language, and the one argument for it fills both places: the link's
    // target is also where the user is told to copy the saves. The arguments follow the order
    // path, target, source, so a reworded text must keep those numbers.
    case Kind::LinkWouldBeReplaced:
        return pickText(russian,
                        "%1 — ссылка на %2, которую восстановление заменило бы: скопируйте сохранения из "
                        "%3 в %2 сами или удалите ссылку",
                        "%1 is a link to %2, which a restore would replace: copy the saves from %3 into %2 "
                        "yourself, or remove the link")
            .arg(pathForMessage(path), pathForMessage(target), pathForMessage(source));
    // Takes the same three fields as the kind above, but here the restore would remove the link
    // instead of replacing it, so the advice starts with the link and %2 is named once.
    case Kind::SlotLinkWouldGo:
        return pickText(russian,
                        "%1 — ссылка на %2, которую восстановление удалило бы: сначала удалите ссылку или "
                        "скопируйте сохранения из %3 сами",
                        "%1 is a link to %2, which a restore would remove: remove the link first, or copy "
                        "the saves from %3 yourself")
            .arg(pathForMessage(path), pathForMessage(target), pathForMessage(source));
    case Kind::ReadOnly:
        return pickText(russian,
                        "%1 доступна только для чтения, поэтому восстановление не может вынести её из "
                        "сохранений: разрешите запись в неё и восстановите снова",
                        "%1 is read-only, so a restore cannot move it out of the saves: make it writable, "
                        "then restore again")
            .arg(pathForMessage(path));
    case Kind::RestoreUnsettled:
        return pickText(russian, "прерванное восстановление этих сохранений ещё не разобрано",
                        "a restore of these saves that was cut short is not settled yet");
    // The question about the game is a hint, put there whatever the code says; the code's own text
    // in the parentheses is the actual cause.
    case Kind::NotMovedAside:
        return pickText(russian, "не удаётся убрать %1 с места (%2): может быть, игра запущена?",
                        "cannot move %1 aside (%2): is the game running?")
            .arg(pathForMessage(path), code.text(russian));
    // Built from up to three pieces, each with its own arg() call on its own text, so a percent
    // sign in a path added earlier is not filled by a later one. With path P and target T it reads
    // "cannot put the restored folder in place (reason); the previous saves are now in P and in
    // T".
    case Kind::NotInPlace: {
        QString out = pickText(russian, "не удаётся поставить восстановленную папку на место (%1)",
                               "cannot put the restored folder in place (%1)")
                          .arg(code.text(russian));
        // An empty path means there is no place of the previous saves to name, and the text ends
        // after the reason.
        if (!path.isEmpty())
            out += pickText(russian, "; прежние сохранения теперь в %1", "; the previous saves are now in %1")
                       .arg(pathForMessage(path));
        // Needs path as well as target: this piece continues the clause that path began, and "and
        // in" alone would hang on nothing.
        if (!path.isEmpty() && !target.isEmpty())
            out += pickText(russian, " и в %1", " and in %1").arg(pathForMessage(target));
        return out;
    }
    case Kind::NotBackInPlace:
        return pickText(russian, "не удаётся вернуть %1 на место (%2)", "cannot move %1 back in place (%2)")
            .arg(pathForMessage(path), code.text(russian));
    // Names the restored folder itself, where NotInPlace leaves it unnamed and tells where the
    // previous saves are.
    case Kind::StagedNotInPlace:
        return pickText(russian, "не удаётся поставить восстановленную папку %1 на место (%2)",
                        "cannot put the restored folder %1 in place (%2)")
            .arg(pathForMessage(path), code.text(russian));
    case Kind::LinkOnTheWay:
        return pickText(russian, "%1 — ссылка, и восстановление ничего не переносит через неё",
                        "%1 is a link, through which the repair moves nothing")
            .arg(pathForMessage(path));
    case Kind::LeadsOut:
        return pickText(russian, "не удаётся удалить %1: путь ведёт за пределы сохранений",
                        "cannot remove %1: it leads out of the saves")
            .arg(pathForMessage(path));
    case Kind::NotMovedOut:
        return pickText(russian, "не удаётся вынести %1 из сохранений, чтобы удалить (%2)",
                        "cannot move %1 out of the saves to remove it (%2)")
            .arg(pathForMessage(path), code.text(russian));
    // The cause may be unset, so its text is asked for after a check; without one the parentheses
    // stay empty.
    case Kind::NotKept:
        return pickText(russian, "не удаётся оставить %1 как резервную копию (%2)",
                        "cannot keep %1 as a backup (%2)")
            .arg(pathForMessage(path), cause ? cause->text(russian) : QString());
    case Kind::StillIncomplete:
        return pickText(russian, "резервная копия %1 всё ещё помечена как неполная",
                        "the backup %1 is still marked as an incomplete copy")
            .arg(pathForMessage(path));
    // Returned just as it was stored, so the russian flag has no effect here and the text stays in
    // whatever language it was written.
    case Kind::Earlier:
        return earlierText;
    // The counterpart of ReadOnly: there the folder has to be moved out of the saves, here it has
    // to take the restored saves in. The remedy is the same, the reason given differs.
    case Kind::ReadOnlyTarget:
        return pickText(russian,
                        "%1 доступна только для чтения, поэтому восстановление не может положить в неё "
                        "сохранения: разрешите запись в неё и восстановите снова",
                        "%1 is read-only, so a restore cannot put the saves in it: make it writable, then "
                        "restore again")
            .arg(pathForMessage(path));
    // Kept apart from ReadOnlyTarget because the cause is whatever the code says, so the user is
    // told to try again once writing works, not to change a permission.
    case Kind::NotWritable:
        return pickText(russian,
                        "в %1 не удаётся записать (%2), поэтому восстановление не может положить туда "
                        "сохранения: восстановите снова, когда запись станет возможна",
                        "%1 cannot be written (%2), so a restore cannot put the saves in it: restore again "
                        "once it can")
            .arg(pathForMessage(path), code.text(russian));
    case Kind::NotAFolderForSaves:
        return pickText(russian,
                        "%1 — не папка, а восстановление кладёт туда сохранения: переместите это в другое "
                        "место и восстановите снова",
                        "%1 is not a folder, yet a restore puts the saves in it: move it elsewhere, then "
                        "restore again")
            .arg(pathForMessage(path));
    case Kind::BackupGone:
        return pickText(russian, "резервной копии %1 больше нет", "the backup %1 is no longer there")
            .arg(pathForMessage(path));
    }
    // Reached for Kind::None, and for a value that has no case above.
    return {};
}

// Ends with the path and no full stop, so that a dot is not taken for part of the path. The
// separators are turned into the platform's own: on Windows "C:/a/b" is shown with backslashes.
QString backupMessage(const QString &backupPath, bool russian)
{
    return pickText(russian, QStringLiteral("Копия создана: %1"), QStringLiteral("Backup created: %1"))
        .arg(QDir::toNativeSeparators(backupPath));
}

// The failure's clause goes straight after the colon, which is why those clauses begin in lower
// case.
QString noBackupMessage(const SavesFailure &failure, bool russian)
{
    return pickText(russian, QStringLiteral("Копия не создана: %1"), QStringLiteral("No backup was made: %1"))
        .arg(failure.text(russian));
}

// Shared with outcomeText, so that a restore which the running game stopped before anything was in
// place is told in these same words.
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
    // Stops one short of the end, so the last sentence is left as it is: "Copy in X" and "Done."
    // become "Copy in X. Done.", while "Done." and "Copy in X" become "Done. Copy in X". The list
    // is the function's own copy, so the caller's is not changed. An empty list gives an empty
    // text, as the signed size makes the condition false at once.
    for (qsizetype i = 0; i + 1 < sentences.size(); ++i) {
        if (!sentences[i].endsWith(QLatin1Char('.')))
            sentences[i] += QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

// Each path takes its form for display before the join, so the commas between paths are not part
// of what pathForMessage sees.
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
    // The caller asks for this when keptAsBackups has entries; with none the sentence would end in
    // an empty list.
    return pickText(
               russian,
               QStringLiteral("Прежние сохранения, которых нет в копии, оставлены как резервные копии: %1."),
               QStringLiteral("Previous saves the copy does not hold were kept as backups: %1."))
        .arg(pathList(report.keptAsBackups));
}

// Shows where the saves lie and drops the item each place belongs to; the sentences that use it
// speak of the saves as a whole.
QString placeList(const QList<SavesPlace> &places)
{
    QStringList folders;
    for (const SavesPlace &place : places)
        folders.append(place.folder);
    return pathList(folders);
}

// The set-aside saves that could go nowhere yet (beside the live ones, or in a backup still
// incomplete): a restore's and a repair's alike, settled at the next start.
QString asideLeftText(const AsideLeft &left, bool russian)
{
    // Reason and folders go in by one arg() call, so a "%2" inside the reason's paths is not taken
    // for the place of the folders.
    return pickText(
               russian,
               QStringLiteral("Заменённые сохранения не удалось оставить как резервную копию (%1): они "
                              "находятся в %2, и лаунчер разберёт их при следующем запуске."),
               QStringLiteral("The saves that were replaced could not be kept as a backup (%1): they are "
                              "in %2, and the launcher settles them at its next start."))
        .arg(left.why.text(russian), placeList(left.places));
}

// Set-aside saves that the safety copy holds whole, whose folder could not be removed (or not
// all of it): where it stays, and that nothing is lost with it. Told only here: a later start
// tries again without a word.
QString asideStaysText(const AsideLeft &stays, const QString &safetyCopy, bool russian)
{
    // "They" are the previous saves, so this sentence has to follow one that has spoken of them;
    // restoreMessage therefore adds it last.
    return pickText(
               russian,
               QStringLiteral(
                   "Папку, в которую они были отложены, не удалось удалить (%1): она остаётся в %2, "
                   "а те же сохранения есть в %3; лаунчер попробует снова при следующем запуске."),
               QStringLiteral("The folder they were set aside in could not be removed (%1): it stays in %2, "
                              "and %3 holds the same saves; the launcher tries again at its next start."))
        .arg(stays.why.text(russian), placeList(stays.places), pathForMessage(safetyCopy));
}

// Picks the one sentence (or pair) that sums up the restore. The tests run from the special to the
// general and their order matters: each relies on those above having returned. By the last one,
// something was restored and something was not.
QString outcomeText(bool restoredAll, const RestoreReport &report, bool russian)
{
    // The tests below look at this displayed form, so they rely on an empty path staying empty
    // when made ready for display.
    const QString safetyCopy = pathForMessage(report.safetyCopy);
    // Holds while nothing has been restored. Once an item is in place, asking the user to close
    // the game would hide that, so such a restore falls through to the partial text, which names
    // what was done and gives the error.
    if (!restoredAll && report.gameRunning && report.restored.isEmpty())
        return closeTheGameText(russian);
    // The safety copy lacks what the game wrote at the swap: only the set-aside folders hold all,
    // which the sentence on them names.
    if (restoredAll && !report.asideLeft.isEmpty())
        return pickText(russian, QStringLiteral("Сохранения восстановлены."),
                        QStringLiteral("Saves restored."));
    // Comes after the test of asideLeft on purpose: a restore can have no safety copy and still
    // have replaced saves lying in a set-aside folder, and then "no previous saves" would be
    // untrue.
    if (restoredAll && safetyCopy.isEmpty())
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежних сохранений не было."),
                        QStringLiteral("Saves restored. There were no previous saves."));
    // Ends with the path; joinSentences adds a full stop when restoreMessage has more to say.
    if (restoredAll)
        return pickText(russian, QStringLiteral("Сохранения восстановлены. Прежние скопированы в %1"),
                        QStringLiteral("Saves restored. The previous ones are in %1"))
            .arg(safetyCopy);
    // Nothing is in place, so the error alone tells the whole result and the items need no
    // listing.
    if (report.restored.isEmpty())
        return pickText(russian, QStringLiteral("Восстановление не выполнено: %1"),
                        QStringLiteral("Nothing was restored: %1"))
            .arg(report.error.text(russian));

    // Earlier items are already in place: saying "nothing" would hide that the saves now mix two times.
    const QString separator = QStringLiteral(", ");
    // All three values go in by one arg() call. With A restored and B not, it reads "Saves partly
    // restored. Restored: A. Not restored: B (reason)."
    QStringList text{
        pickText(russian,
                 QStringLiteral(
                     "Сохранения восстановлены частично. Восстановлены: %1. Не восстановлены: %2 (%3)."),
                 QStringLiteral("Saves partly restored. Restored: %1. Not restored: %2 (%3)."))
            .arg(report.restored.join(separator), report.notRestored.join(separator),
                 report.error.text(russian))};
    // Without a safety copy the sentence is left out, not replaced by "there were no previous
    // saves": after a partial restore that is not claimed.
    if (!safetyCopy.isEmpty())
        text.append(pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                             QStringLiteral("The previous ones are in %1"))
                        .arg(safetyCopy));
    // The result may itself end with a path and no full stop; restoreMessage joins it as if it
    // were one sentence, which closes it where needed.
    return joinSentences(text);
}

} // namespace

// Words why a record could not be opened or read. The Russian texts refer to it by a feminine
// pronoun that fits "запись", the noun both callers use, so a use for a file named by another noun
// needs other words.
QString openFailureText(const OpenFailure &failure, const QString &detail, bool russian)
{
    switch (failure.kind) {
    case OpenFailure::Kind::Folder:
        return pickText(russian, QStringLiteral("на её месте папка"),
                        QStringLiteral("a folder stands in its place"));
    case OpenFailure::Kind::NotRegular:
        return pickText(russian, QStringLiteral("на её месте не обычный файл"),
                        QStringLiteral("something other than a file stands in its place"));
    // A failure the system reported has its own text, which OpenFailure words itself.
    case OpenFailure::Kind::System:
        return failure.text(russian);
    case OpenFailure::Kind::ReadFailed:
        return pickText(russian, QStringLiteral("чтение оборвалось с ошибкой"),
                        QStringLiteral("a read of it failed part-way"));
    // With no kind to go by, the caller's detail is all there is: it is returned unchanged,
    // whatever the language, and may be empty.
    case OpenFailure::Kind::None:
        break;
    }
    return detail;
}

// Tells a restore's result: first the outcome, then what became of the saves it replaced. The ok
// flag alone does not decide the wording, since a restore can have every item in place and still
// not count as a success.
QString restoreMessage(bool ok, const RestoreReport &report, bool russian)
{
    // Every item in place, though set-aside saves that could go nowhere make it no success.
    const bool restoredAll = report.notRestored.isEmpty() && (ok || !report.restored.isEmpty());
    // With ok false, A restored and nothing left over, restoredAll is true and the text starts
    // with "Saves restored". With ok false and both lists empty it is false, and the text says
    // that nothing was restored, with the error.
    QStringList sentences{outcomeText(restoredAll, report, russian)};
    if (!report.keptAsBackups.isEmpty())
        sentences.append(keptAsideText(report, russian));
    // When every item was restored, outcomeText has named no safety copy in this case, so this
    // sentence is the one that tells where the replaced saves are.
    if (!report.asideLeft.isEmpty())
        sentences.append(asideLeftText(report.asideLeft, russian));
    // The safety copy is passed along because the sentence reassures the user with it: the folder
    // that stays holds nothing that the copy lacks.
    if (!report.asideStays.isEmpty())
        sentences.append(asideStaysText(report.asideStays, report.safetyCopy, russian));
    return joinSentences(sentences);
}

namespace {

// Gives the clause that journalText sets in parentheses after "the record", to which its "it"
// refers. What detail holds depends on the kind: for Unreadable the fallback words of a read
// failure, for OtherSaves the saves named, for the two kinds on folders the item they lie beside.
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
    // Differs from HalfOwnFolders: here the folders named are not a restore's at all, there one of
    // its pair is named without the other.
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

// Tells of a restore's record that could not be used. repairMessage calls it when there is a
// problem, as the parentheses would be empty otherwise.
QString journalText(const SavesRepairReport &report, bool russian)
{
    const QString problem = journalProblemText(report.journalProblem, russian);
    const QString kept = pathForMessage(report.putAwayJournal);
    // No place was recorded for the put-away record, so the sentence ends without telling where it
    // went.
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
    // The item is the live folder that is missing and the folder is where its saves wait. Both
    // outcomes of the next start are told, because which one comes depends on whether the game
    // makes the folder again before then.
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
    // A null pointer means that the report ties no backup to this item. The text then says that a
    // backup was kept without naming it; its path can still appear in repairMessage's list of kept
    // backups.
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

// Adds a sentence for each part of the report that has something in it, so an empty report gives
// an empty text. Trouble with the records comes first, then the fate of each item, then where
// other saves were kept. Several parts can apply to one repair, as items are settled separately.
QString repairMessage(const SavesRepairReport &report, bool russian)
{
    const QString separator = QStringLiteral(", ");
    QStringList parts;
    // This is the record of what a repair did, kept for telling it later; the journal below is the
    // restore's own record, which a repair works from.
    if (!report.recordProblem.isEmpty())
        parts.append(repairRecordProblemText(report.recordProblem, russian));
    if (!report.journalProblem.isEmpty())
        parts.append(journalText(report, russian));
    // One sentence for each place, as each missing folder has its own set-aside saves to name.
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
    // Collects the backups that the sentences on remade folders name, so that the list of kept
    // backups further down does not name them a second time.
    QStringList namedBackups;
    for (const QString &item : report.gameWroteAnew) {
        // Takes the first place recorded for the item. The pointer made from it below points into
        // the report, which outlives the call that uses it.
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
    // One error stands for all the failed items: the report holds a single reason, not one for
    // each.
    if (!report.failed.isEmpty())
        parts.append(
            pickText(
                russian,
                QStringLiteral("Прерванное восстановление сохранений не удалось завершить: %1 (%2)."),
                QStringLiteral("A restore of the saves that was cut short could not be finished: %1 (%2)."))
                .arg(report.failed.join(separator), report.error.text(russian)));
    // A copy, as the report is const. With P and Q kept and P already named for a remade folder,
    // the list further down shows Q; with P alone that sentence is dropped. The match is by exact
    // text, so both lists of the report must spell a path the same way.
    QStringList kept = report.keptAsBackups;
    for (const QString &named : std::as_const(namedBackups))
        kept.removeAll(named);
    if (!kept.isEmpty())
        parts.append(pickText(russian,
                              QStringLiteral("Сохранения, найденные рядом с текущими, оставлены как "
                                             "резервные копии: %1."),
                              QStringLiteral("Saves found beside the current ones were kept as backups: %1."))
                         .arg(pathList(kept)));
    // The same sentence as a restore's, since these saves are in the same state whichever of the
    // two left them.
    if (!report.asideLeft.isEmpty())
        parts.append(asideLeftText(report.asideLeft, russian));
    // Where the safety copy lacks what the game wrote at the swap, the sentence above names
    // where that is instead.
    const bool inTheSafetyCopy =
        std::any_of(report.completed.cbegin(), report.completed.cend(),
                    [&](const QString &item) { return !report.asideLeft.holds(item); }) ||
        !report.missing.isEmpty();
    // With A and B completed and A held by asideLeft, B is enough to name the safety copy; with A
    // alone it is not, unless something is missing. Items merely undone do not call for it, as
    // their saves are where they were.
    if (!report.safetyCopy.isEmpty() && inTheSafetyCopy)
        parts.append(pickText(russian, QStringLiteral("Прежние скопированы в %1"),
                              QStringLiteral("The previous ones are in %1"))
                         .arg(pathForMessage(report.safetyCopy)));
    return joinSentences(parts);
}

// Most kinds set a short reason and share the closing sentence on a damaged record. NotWritten
// returns a text of its own, because there the record is not damaged: it could not be written.
QString repairRecordProblemText(const RepairRecordProblem &problem, bool russian)
{
    using Kind = RepairRecordProblem::Kind;
    QString why;
    switch (problem.kind) {
    case Kind::None:
        return {};
    case Kind::NotWritten:
        // The reason comes from the first source that has one: the write's own failure, then the
        // words an earlier record kept, then the size limit as what remains. The limit's number is
        // filled in before the reason becomes an argument, so the two %1 do not meet.
        return pickText(russian,
                        "Записать на диск сделанное с прерванной работой до показа этого сообщения не "
                        "удалось (%1): запись о прерванном восстановлении оставлена, и при следующем "
                        "запуске лаунчер скажет это снова.",
                        "What the repair did could not be written to the disk until this notice was shown "
                        "(%1): the record of the restore that was cut short is kept, and the next start "
                        "tells this again.")
            .arg(problem.writeFailure.failed() ? problem.writeFailure.text(russian)
                 : !problem.detail.isEmpty() ? problem.detail // as a record of an earlier write wrote it down
                                             : pickText(russian, "запись была бы больше %1 байт",
                                                        "the record would be larger than %1 bytes")
                                                   .arg(maxRepairRecordSize));
    case Kind::CutShort:
        why = pickText(russian, "она обрывается", "it is cut short");
        break;
    case Kind::Unknown:
        why = pickText(russian, "это не запись, которую пишет этот лаунчер",
                       "it is not a record this launcher writes");
        break;
    case Kind::TooLarge:
        why = pickText(russian, "она больше любой записи этого лаунчера",
                       "it is larger than any record of this launcher");
        break;
    // The reason carries parentheses of its own, and the closing sentence sets it within another
    // pair.
    case Kind::Unreadable:
        why = pickText(russian, "её не удаётся прочитать (%1)", "it cannot be read (%1)")
                  .arg(openFailureText(problem.readFailure, problem.detail, russian));
        break;
    }
    // An empty putAway means the damaged record is still in its old place, so the user is asked to
    // delete it; otherwise it is out of the way and its new place is named. Neither clause has a
    // full stop, as the closing sentence supplies it.
    const QString where =
        problem.putAway.isEmpty()
            ? pickText(russian, "она осталась в %1 — удалите её", "it stays at %1: delete it")
                  .arg(pathForMessage(problem.stays))
            : pickText(russian, "она отложена в %1", "it was set aside as %1")
                  .arg(pathForMessage(problem.putAway));
    // One arg() call: a chained one would also fill a "%2" that the reason itself holds.
    return pickText(russian,
                    "Запись о том, что ранее сделано с прерванной работой, повреждена (%1), и что в "
                    "ней сказано, неизвестно; %2.",
                    "The record of what an earlier repair did is damaged (%1), so what it said is not "
                    "known; %2.")
        .arg(why, where);
}

} // namespace Launcher
