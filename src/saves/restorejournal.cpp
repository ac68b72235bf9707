/*
 * Keeps a restore's progress as tab-separated lines in one file in the backups folder: the backup,
 * the safety copy and, for each save, its step and folder names. Writing uses the current version
 * alone; reading accepts version 1 up to the current one, turns older steps, texts and whole paths
 * into today's form, and has check vet the result before it counts as Usable. The file ends by
 * being removed or put away under another name, and its ".bak" goes with it. The name patterns
 * here also tell which folders and safety copies belong to a restore.
 */
#include "saves/restorejournal_p.h"

#include "game/atomicwrite.h"
#include "game/filefailure.h"
#include "game/openfile.h"
#include "game/paths.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "saves/savefields_p.h"
#include "saves/savefolders.h"
#include "saves/savelayout.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace Launcher {

namespace {

// The stamp that ends the name of a restore's staged copy or set-aside folder, and of a backup
// made of set-aside saves: "yyyyMMdd_HHmmss", made unique with "_2", "_3" and so on.
const QString stampPattern = QStringLiteral("(\\d{8}_\\d{6}(?:_\\d+)?)");

// Versions before 4 wrote each name as its native bytes, percent-encoded.
std::optional<QString> nativeText(const QByteArray &field)
{
    // The decoded bytes go in as char8_t so that the path takes them as UTF-8; plain char would be
    // read in the system's code page on Windows.
    const QByteArray bytes = QByteArray::fromPercentEncoding(field);
    return fromNativePath(std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t *>(bytes.constData()), std::size_t(bytes.size()))));
}

using Step = RestoreItem::Step;
// These words are what journals on the disk hold: a changed spelling would make journals already
// written unreadable.
constexpr DiskName<Step> stepNames[] = {
    {Step::Pending, "pending"}, {Step::Copied, "copied"}, {Step::Done, "done"}};
// Versions before 4 wrote a step as its number.
constexpr Step stepsAsNumbered[] = {Step::Pending, Step::Copied, Step::Done};

std::optional<Step> stepOf(const QByteArray &field, int version)
{
    if (version >= 4)
        return valueNamed(stepNames, field);
    bool number = false;
    // Writing the number back and comparing catches what toInt forgives: "+1" and "01" both give
    // 1, yet neither equals "1".
    const int step = field.toInt(&number);
    // Only the digits that version wrote: toInt also takes a sign or spaces.
    if (!number || field != QByteArray::number(step))
        return std::nullopt;
    return valueNumbered(stepsAsNumbered, step);
}

// Turns a whole path into the name of a folder directly inside parent; false when it is elsewhere.
bool nameIn(const QString &parent, QString *path)
{
    // Cleaned before its parent is taken, so "backups/../x" counts as lying beside backups and not
    // in it. The path is changed only on success.
    const QString clean = QDir::cleanPath(*path);
    const QFileInfo info(clean);
    if (QDir::cleanPath(info.path()).compare(QDir::cleanPath(parent), pathCase) != 0)
        return false;
    *path = info.fileName();
    return true;
}

} // namespace

// The name must be the title, a dot, the kind, a hyphen and the stamp, with nothing before or
// after. The captured stamp includes a "_2" ending, and is left untouched when the name does not
// match.
bool isLeftoverName(const QString &name, const QString &titleId, QLatin1String kind, QString *stamp)
{
    // Anchored whole: "$" alone also matches before a trailing line end, which a name may hold.
    const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(titleId + QLatin1Char('.') + kind + QLatin1Char('-')) + stampPattern));
    const QRegularExpressionMatch match = pattern.match(name);
    if (match.hasMatch() && stamp)
        *stamp = match.captured(1);
    return match.hasMatch();
}

bool isPlainName(const QString &name)
{
    // A name that passes adds one level when joined to a folder. The last test is for the null
    // character, which would cut a native path short.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar());
}

QString RestoreJournal::path(const QString &userDataDir)
{
    return backupsFolder(userDataDir) + QStringLiteral("/.launcher-restore");
}

bool RestoreJournal::write(const QString &userDataDir, FileFailure *failure) const
{
    // The reader splits on tabs and line ends, so a text may enter only through encodeField. An
    // item line has seven fields in the order the reader takes them; a changed order needs a new
    // version.
    QByteArray bytes = "launcher-restore\t" + QByteArray::number(version) + "\nbackup\t" +
                       encodeField(backup) + "\nsafety\t" + encodeField(safetyCopy) + '\n';
    for (const RestoreItem &item : items)
        bytes += "item\t" + nameOf(stepNames, item.step) + '\t' + encodeField(item.user) + '\t' +
                 encodeField(item.titleId) + '\t' + encodeField(item.staged) + '\t' +
                 encodeField(item.aside) + '\t' + encodeField(item.kept) + '\n';
    // Written only under the saves' lock: the temporaries beside it are no live writer's.
    removeWriteLeftovers(userDataDir);
    return writeFileAtomically(path(userDataDir), bytes, failure);
}

// Fills this journal as it goes and clears nothing first, so it needs a fresh object. After
// Unusable the members may be half filled, and only problem is to be used.
RestoreJournal::State RestoreJournal::read(const QString &userDataDir, const QStringList &titleIds,
                                           JournalProblem *problem)
{
    const QString file = path(userDataDir);
    // QFileInfo::exists follows links and says no to one whose target is gone; the second test
    // keeps such a link from passing as no journal.
    if (!QFileInfo::exists(file) && !isReparsePoint(file))
        return State::Absent;
    QFile in(file);
    OpenFailure failure;
    if (!openRegularFile(in, nullptr, &failure)) {
        *problem = {JournalProblem::Kind::Unreadable, {}, failure};
        return State::Unusable;
    }
    const QByteArray content = in.readAll();
    // readAll returns what it got before an error, so a partial journal is told apart only by
    // asking the file.
    if (in.error() != QFileDevice::NoError) {
        *problem = {JournalProblem::Kind::Unreadable, {}, {OpenFailure::Kind::ReadFailed, {}}};
        return State::Unusable;
    }
    // A write cut short before its first line (a full disk) names nothing to be misplaced.
    if (content.trimmed().isEmpty()) {
        *problem = {JournalProblem::Kind::Empty, {}, {}};
        return State::Unusable;
    }
    const QList<QByteArray> lines = content.split('\n');
    // A journal of the first version has no line that names it.
    int readVersion = 1;
    if (const QList<QByteArray> first = lines.first().split('\t');
        first.size() == 2 && first[0] == "launcher-restore") {
        bool known = false;
        readVersion = first[1].toInt(&known);
        // A version above this launcher's own is refused before any field is read, since its lines
        // may mean something else.
        if (!known || readVersion < 1 || readVersion > version) {
            *problem = {JournalProblem::Kind::Unknown, {}, {}};
            return State::Unusable;
        }
    }
    const auto text = [readVersion](const QByteArray &field) {
        return readVersion >= 4 ? decodeField(field) : nativeText(field);
    };
    for (const QByteArray &line : lines.mid(readVersion > 1 ? 1 : 0)) {
        const QList<QByteArray> fields = line.split('\t');
        // The texts of the fields from the first on, until one is no field.
        QStringList values;
        // Called last in each condition, after the tag and the number of fields have matched, so
        // values[0] exists once it succeeds. A text that cannot be decoded makes the condition
        // fail and the line ends in the refusing branch.
        const auto read = [&](qsizetype first) {
            for (qsizetype i = first; i < fields.size(); ++i) {
                const std::optional<QString> value = text(fields[i]);
                if (!value)
                    return false;
                values.append(*value);
            }
            return true;
        };
        bool ok = true;
        // The line end that closes the file leaves an empty last piece after the split.
        if (line.isEmpty()) {
            continue;
        } else if (fields.size() == 2 && fields[0] == "backup" && read(1)) {
            backup = values[0];
        } else if (fields.size() == 2 && fields[0] == "safety" && read(1)) {
            safetyCopy = values[0];
        } else if ((fields.size() == 6 || fields.size() == 7) && fields[0] == "item") {
            const std::optional<RestoreItem::Step> step = stepOf(fields[1], readVersion);
            // Reading starts after the tag and the step: six fields give four texts, seven give
            // five. With four, values.value(4) is an empty string, which stands for no kept
            // backup.
            ok = step && read(2);
            // Versions before 3 wrote down no kept backup.
            if (ok)
                items.append({values[0], values[1], *step, values[2], values[3], values.value(4)});
        } else {
            ok = false;
        }
        if (!ok) {
            *problem = {JournalProblem::Kind::Unknown, {}, {}};
            return State::Unusable;
        }
    }
    // Has to come before check, which refuses a name with a separator in it and so would refuse
    // each whole path.
    if (readVersion == 1 && !fromWholePaths(userDataDir, problem))
        return State::Unusable;
    return check(titleIds, problem) ? State::Usable : State::Unusable;
}

bool RestoreJournal::fromWholePaths(const QString &userDataDir, JournalProblem *problem)
{
    const QString backupsRoot = backupsFolder(userDataDir);
    const QString home = savesFolder(userDataDir);
    // The backup must be there, while an empty safety copy or folder name stays empty. One failure
    // keeps ok false, and the paths after it are left unconverted.
    bool ok = nameIn(backupsRoot, &backup) && (safetyCopy.isEmpty() || nameIn(backupsRoot, &safetyCopy));
    for (RestoreItem &item : items) {
        const QString beside = item.folder(home);
        ok = ok && (item.staged.isEmpty() || nameIn(beside, &item.staged)) &&
             (item.aside.isEmpty() || nameIn(beside, &item.aside));
    }
    if (!ok)
        *problem = {JournalProblem::Kind::Misplaced, {}, {}};
    return ok;
}

bool RestoreJournal::check(const QStringList &titleIds, JournalProblem *problem) const
{
    const auto refuse = [problem](JournalProblem::Kind kind, const QString &item = {}) {
        *problem = {kind, item.isEmpty() ? QString() : pathForMessage(item), {}};
        return false;
    };
    const auto isBackupName = [](const QString &name) {
        return isPlainName(name) && !name.startsWith(QLatin1Char('.'));
    };
    if (!isBackupName(backup))
        return refuse(JournalProblem::Kind::NoBackup);
    if (!safetyCopy.isEmpty() && !isBackupName(safetyCopy))
        return refuse(JournalProblem::Kind::SafetyCopyOutside);
    if (items.isEmpty())
        return refuse(JournalProblem::Kind::NoSaves);
    QSet<QString> seen;
    for (const RestoreItem &item : items) {
        // On Windows "Ann" and "ann" are one folder: listed twice, the item would be repaired twice.
        const QString key = pathCase == Qt::CaseInsensitive
                                ? (item.user + QLatin1Char('/') + item.titleId).toCaseFolded()
                                : item.user + QLatin1Char('/') + item.titleId;
        // The user is tested first: without a slash in it, the joined key cannot stand for two
        // different pairs.
        if (!isPlainName(item.user) || !titleIds.contains(item.titleId) || seen.contains(key))
            return refuse(JournalProblem::Kind::OtherSaves, item.name());
        seen.insert(key);
        const bool named = !item.staged.isEmpty() && !item.aside.isEmpty();
        // A Pending item may have neither folder, but from Copied on both are required. Copied
        // with only a staged name is refused here; Pending with only a staged name gets past this
        // and is refused by the next test.
        if ((named || item.step != RestoreItem::Step::Pending) &&
            !(isLeftoverName(item.staged, item.titleId, stagedKind) &&
              isLeftoverName(item.aside, item.titleId, asideKind)))
            return refuse(JournalProblem::Kind::NotOwnFolders, item.name());
        if (!named && (!item.staged.isEmpty() || !item.aside.isEmpty()))
            return refuse(JournalProblem::Kind::HalfOwnFolders, item.name());
        // A kept backup is made of set-aside saves, so it makes sense only for an item that names
        // its folders.
        if (!item.kept.isEmpty() && (!named || !isBackupName(item.kept)))
            return refuse(JournalProblem::Kind::NotOwnFolders, item.name());
    }
    return true;
}

bool RestoreJournal::remove(const QString &userDataDir)
{
    bool gone = true;
    // The previous version first: once the journal is gone, nothing of it may be left to tell.
    for (const QString &suffix : {QStringLiteral(".bak"), QString()}) {
        const QString file = path(userDataDir) + suffix;
        Platform::deleteFile(toNativePath(file));
        // Judged by what is still there and not by the deletion's result, so a file that was
        // already absent counts as gone. A ".bak" that stays does not stop the journal's own
        // deletion, but the answer is then false.
        gone = gone && !QFileInfo::exists(file) && !isReparsePoint(file);
    }
    return gone;
}

void RestoreJournal::removeWriteLeftovers(const QString &userDataDir)
{
    // The qualifier is needed: the bare name would find this member first, which also takes a
    // QString, and call itself without end.
    Launcher::removeWriteLeftovers(path(userDataDir));
}

bool isSafetyCopyName(const QString &backupName, const QString &stamp)
{
    // The first 15 characters are the bare "yyyyMMdd_HHmmss". A folder stamp ending in "_2"
    // therefore still matches a copy ending in "_before_restore" or "_before_restore_3", as each
    // name is made unique on its own.
    const QRegularExpression own(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(stamp.left(15)) + QStringLiteral("_before_restore(?:_\\d+)?")));
    return own.match(backupName).hasMatch();
}

// Links the two by time: the stamp in the set-aside folder's name must be the one that begins the
// safety copy's name.
bool RestoreJournal::isOwnSafetyCopy(const RestoreItem &item) const
{
    QString stamp;
    if (safetyCopy.isEmpty() || !isLeftoverName(item.aside, item.titleId, asideKind, &stamp))
        return false;
    return isSafetyCopyName(safetyCopy, stamp);
}

// Only works out a free name and moves nothing; the result is meant as the target of putAway.
QString RestoreJournal::putAwayPath(const QString &userDataDir, const QDateTime &now)
{
    return uniquePath(path(userDataDir) + QStringLiteral(".unused-") + backupStamp(now));
}

bool RestoreJournal::putAway(const QString &userDataDir, const QString &target)
{
    // The journal moves first, so a failed move leaves both it and its ".bak" in place. Whether
    // the ".bak" then goes does not change the answer.
    if (!moveFolderThrough(path(userDataDir), target))
        return false;
    Platform::deleteFile(toNativePath(path(userDataDir) + QStringLiteral(".bak")));
    return true;
}

} // namespace Launcher
