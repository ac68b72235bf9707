/*
 * Builds the sentence that tells the player why work on the saves is waiting, with a Russian and
 * an English wording handed to pickText each time. The functions keep no state: the result depends
 * on the arguments alone. repairWaitText goes from the particular to the general: first the three
 * waits with a wording of their own, then the given reason, then a plain sentence.
 */
#include "app/playwait.h"

#include "game/language.h"

namespace Launcher {

QString heldElsewhereText(bool restoring, bool russian)
{
    if (restoring)
        return pickText(russian,
                        "Другой лаунчер восстанавливает эти сохранения: копирование, восстановление и запуск "
                        "игры ждут, пока он не закончит.",
                        "Another launcher is restoring these saves: backups, restores and Play wait until it "
                        "is done.");
    return pickText(russian,
                    "Другой лаунчер делает копию этих сохранений: копирование, восстановление и запуск игры "
                    "ждут, пока он не закончит.",
                    "Another launcher is backing up these saves: backups, restores and Play wait until it "
                    "is done.");
}

QString repairWaitText(RepairWait wait, const QString &reason, bool russian)
{
    using Wait = RepairWait;
    // This check and the two after it return before the reason is looked at, so a reason passed
    // with Game, Lock or Restore does not appear in the text.
    if (wait == Wait::Game)
        return pickText(russian,
                        "Прерванная работа с сохранениями будет доведена до конца, когда игра закроется; "
                        "до тех пор сохранения можно только просматривать.",
                        "Saves work that was cut short is settled once the game is closed; until then the "
                        "saves can only be viewed.");
    if (wait == Wait::Lock)
        return pickText(russian,
                        "С этими сохранениями работает другой лаунчер: прерванная работа будет доведена до "
                        "конца, когда он закончит. Копирование, восстановление и запуск игры ждут.",
                        "Another launcher is using these saves: work cut short here is settled once it is "
                        "done. Backups, restores and Play wait.");
    // Shares the wording for a restore under way elsewhere, so both functions describe that state
    // alike.
    if (wait == Wait::Restore)
        return heldElsewhereText(true, russian);
    // A launcher on another computer, or a disk with no room for the lock: the reason names the
    // lock file the user can clear. It is put in whole, whatever it holds.
    if (!reason.isEmpty()) {
        // Both wordings need their %1, as the reason goes in after the language is chosen.
        const QString text =
            pickText(russian,
                     "Прерванная работа с сохранениями ждёт, и отложенные ею сохранения до тех пор остаются "
                     "в стороне: %1. Попытка повторяется каждую секунду; копирование, восстановление и "
                     "запуск игры ждут.",
                     "Saves work that was cut short waits, and any saves it set aside stay aside until then: "
                     "%1. It is tried again every second; backups, restores and Play wait.");
        // One arg call replaces markers in the template only, so a reason such as
        // "my%20saves.lock" keeps its "%20"; a second chained call would take that for a marker.
        return text.arg(reason);
    }
    // Reached by any other wait with an empty reason, which would leave the sentence above with
    // nothing after its colon.
    return pickText(
        russian,
        "Прерванная работа с сохранениями доводится до конца: копирование, восстановление и "
        "запуск игры ждут её.",
        "Saves work that was cut short is being settled: backups, restores and Play wait for it.");
}

} // namespace Launcher
