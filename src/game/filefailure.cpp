/*
 * Turns a failure record into one Russian or English phrase, and builds the record for a step that
 * the platform layer reports as failed. A helper that fails fills the record through failedAt or
 * setFailure, and no wording happens then. When the message is shown, FileFailure::text takes the
 * main phrase from mainText, which goes by the kind and asks stepText when a step failed. It then
 * adds what a backup writer left behind. The language is a parameter throughout, so one record can
 * be worded in both languages.
 */
#include "game/filefailure.h"

#include "game/language.h"
#include "game/lockfile.h"
#include "game/openfile.h"
#include "platform/status.h"

namespace Launcher {

// With a null failure the record is dropped but the result is still false, so a caller can end
// with "return failedAt(...)" whether or not anyone wants the reason.
bool failedAt(FileFailure *failure, FileStep step, const Platform::Status &status, const QString &path)
{
    setFailure(failure, FileFailure::at(step, path, SystemCode::of(status)));
    return false;
}

namespace {

// %1 the path, %2 the system code's text.
TextPair stepText(FileStep step)
{
    // There is no default label, so a compiler that warns about unhandled enumerators can point at
    // a step added without a text. Each pair needs both %1 and %2 in both languages, because
    // mainText always passes two arguments.
    switch (step) {
    case FileStep::CopyingAFile:
        return {"не удаётся скопировать файл %1: %2", "cannot copy the file %1: %2"};
    case FileStep::ReadingAFolder:
        return {"не удаётся прочитать папку %1: %2", "cannot read the folder %1: %2"};
    case FileStep::CreatingAFolder:
        return {"не удаётся создать папку %1: %2", "cannot create the folder %1: %2"};
    case FileStep::MovingAFolder:
        return {"не удаётся переместить папку %1: %2", "cannot move the folder %1: %2"};
    case FileStep::OpeningAFolder:
        return {"не удаётся открыть папку %1: %2", "cannot open the folder %1: %2"};
    case FileStep::DeletingAFile:
        return {"не удаётся удалить файл %1: %2", "cannot delete the file %1: %2"};
    case FileStep::RemovingAFolder:
        return {"не удаётся удалить папку %1: %2", "cannot remove the folder %1: %2"};
    case FileStep::RemovingALink:
        return {"не удаётся удалить ссылку %1: %2", "cannot remove the link %1: %2"};
    case FileStep::CreatingTheTemporaryFile:
        return {"не удаётся создать временный файл рядом с %1: %2",
                "cannot create a temporary file beside %1: %2"};
    case FileStep::WritingTheTemporaryFile:
        return {"не удаётся записать временный файл %1: %2", "cannot write the temporary file %1: %2"};
    case FileStep::ReplacingTheFile:
        return {"не удаётся заменить файл %1: %2", "cannot replace the file %1: %2"};
    case FileStep::FlushingTheCopiedFiles:
        return {"не удаётся записать на диск файлы, скопированные в %1: %2",
                "cannot flush the files copied into %1 to the disk: %2"};
    case FileStep::SettingPermissions:
        return {"не удаётся задать права доступа к %1: %2", "cannot set the permissions of %1: %2"};
    case FileStep::MarkingTheCopyIncomplete:
        return {"не удаётся пометить копию %1 как неполную: %2", "cannot mark the copy %1 as incomplete: %2"};
    case FileStep::None:
        break;
    }
    // Reached for Step::None: the path and the system's text still come out, just without naming
    // an action.
    return {"%1: %2", "%1: %2"};
}

// The failure itself, without what a backup writer left behind.
QString mainText(const FileFailure &failure, bool russian)
{
    using Kind = FileFailure::Kind;
    const QString path = pathForMessage(failure.path);
    const QString other = pathForMessage(failure.other);
    switch (failure.kind) {
    case Kind::None:
        break;
    case Kind::Cancelled:
        return pickText(russian, "отменено", "cancelled");
    case Kind::Step:
        // Both values go into a single arg call, which replaces the markers in one pass: a path
        // that itself contains "%2" stays as it is. Two chained calls would put the system's text
        // into the path.
        return stepText(failure.step).text(russian).arg(path, failure.code.text(russian));
    case Kind::NotAFolder:
        return pickText(russian, "%1 — не папка", "%1 is not a folder").arg(path);
    case Kind::NoSaves:
        return pickText(russian, "папки сохранений %1 нет", "there is no saves folder %1").arg(path);
    case Kind::NoSavesOf:
        // The order differs from the other phrases: %1 is the names and %2 the path. Names X and Y
        // give "there are no saves of X/Y in" and the path.
        return pickText(russian, "в %2 нет сохранений %1", "there are no saves of %1 in %2")
            .arg(failure.names.join(QLatin1Char('/')), path);
    case Kind::Refused:
        return pickText(russian, "отказано: %1 не находится внутри %2", "refused: %1 is not inside %2")
            .arg(path, other);
    case Kind::LinkLeadsNowhere:
        return pickText(russian, "%1 — ссылка на %2, которого нет: ничего не записано",
                        "%1 is a link to %2, which does not exist: nothing was written")
            .arg(path, other);
    case Kind::LinkUnresolved:
        return pickText(russian, "не удаётся скопировать %1: не найдена папка, на которую ведёт эта ссылка",
                        "cannot copy %1: the folder it links to cannot be resolved")
            .arg(path);
    case Kind::LinkHoldsTheCopy:
        return pickText(russian, "не удаётся скопировать %1: это ссылка на %2, где создаётся сама копия",
                        "cannot copy %1: it is a link to %2, which holds the copy being made")
            .arg(path, other);
    case Kind::HeldForEditing:
        // This kind also covers a lock that was not had for another reason, so the sentence about
        // another launcher is only handed to lockFailureText along with the lock's own failure.
        return lockFailureText(failure.lock,
                               pickText(russian, "другой лаунчер записывает %1 (файл блокировки %2)",
                                        "another launcher is writing %1 (it holds %2)")
                                   .arg(path, pathForMessage(failure.lock.fileName)),
                               russian);
    }
    // Kind::None ends here with an empty phrase.
    return {};
}

} // namespace

QString FileFailure::text(bool russian) const
{
    QString out = mainText(*this, russian);
    // The additions are joined on after the main phrase has had its arguments filled in, so a "%1"
    // inside a path there is not replaced again.
    if (!savesIn.isEmpty())
        out += pickText(russian, "; сохранения находятся в %1", "; the saves are in %1")
                   .arg(pathForMessage(savesIn));
    // The reason in brackets is a failure record of its own, worded by the same method in the same
    // language. Without a removal record the brackets stay empty.
    if (!leftCopy.isEmpty())
        out += pickText(russian, "; неполную копию не удалось удалить, она остаётся в %1 (%2)",
                        "; the incomplete copy could not be removed and stays in %1 (%2)")
                   .arg(pathForMessage(leftCopy), removal ? removal->text(russian) : QString());
    return out;
}

} // namespace Launcher
