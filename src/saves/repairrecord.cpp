#include "saves/repairrecord_p.h"

#include "game/atomicwrite.h"
#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/paths.h"
#include "game/platformqt.h"
#include "platform/files.h"
#include "saves/recordfields_p.h"
#include "saves/savefields_p.h"
#include "saves/savelayout.h"
#include "saves/savesbackup.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <optional>

namespace Launcher {

namespace {

constexpr char name[] = "launcher-repair-notice";
// 4: several notices, each as version 3 wrote its one, a line nextLine between two. 3: every field
// a line of its own (recordfields_p.h), every enum by its name. 2: the reasons as the hex of a
// QDataStream of their fields and the read failure's kinds as numbers. 1: texts as UTF-16 units
// in the machine's order, the journal's problem as a number.
constexpr int version = 4;
// A record of one notice is written as version 3 wrote it: a launcher of that version, which
// sets aside any later one as a record it does not know, still tells it.
constexpr int oneNoticeVersion = 3;
// The last line of a record of version 2 on: one that lacks it was cut short.
constexpr char endLine[] = "end";
// Between two notices of a record of version 4: a line no field makes, as it holds no tab.
constexpr char nextLine[] = "next";

// The lists of the report, each under its own key: each of items and its verdict, but kept, which
// names backups.
struct ItemList
{
    const char *key;
    QStringList SavesRepairReport::*list;
    bool verdict = true;
};
constexpr ItemList itemLists[] = {
    {"completed", &SavesRepairReport::completed}, {"undone", &SavesRepairReport::undone},
    {"failed", &SavesRepairReport::failed},       {"missing", &SavesRepairReport::missing},
    {"anew", &SavesRepairReport::gameWroteAnew},  {"kept", &SavesRepairReport::keptAsBackups, false},
};

struct PlaceList
{
    const char *key;
    QList<SavesPlace> &(*list)(SavesRepairReport &report);
};
constexpr PlaceList placeLists[] = {
    {"earlier", [](SavesRepairReport &report) -> QList<SavesPlace> & { return report.earlierSaves; }},
    {"waiting", [](SavesRepairReport &report) -> QList<SavesPlace> & { return report.waitingAside; }},
    {"asideleft", [](SavesRepairReport &report) -> QList<SavesPlace> & { return report.asideLeft.places; }},
};

// The places of a report that is only read.
const QList<SavesPlace> &placesOf(const PlaceList &entry, const SavesRepairReport &report)
{
    return entry.list(const_cast<SavesRepairReport &>(report));
}

struct TextField
{
    const char *key;
    QString SavesRepairReport::*text;
};
constexpr TextField textFields[] = {
    {"safety", &SavesRepairReport::safetyCopy},
    {"journal", &SavesRepairReport::putAwayJournal},
};

// The reasons, each a record under its key. Version 2 wrote each as its record's bytes in hex,
// and version 1 in words, under earlierKey: those are read as those words.
struct FailureField
{
    const char *key;
    const char *earlierKey;
    SavesFailure &(*failure)(SavesRepairReport &report);
};
constexpr FailureField failureFields[] = {
    {"failure", "error", [](SavesRepairReport &report) -> SavesFailure & { return report.error; }},
    {"asidefailure", "asideerror",
     [](SavesRepairReport &report) -> SavesFailure & { return report.asideLeft.why; }},
};

// The kinds of the journal's problem and of the record's own, by the names version 2 gave them.
// None was never written.
using JournalKind = JournalProblem::Kind;
constexpr DiskName<JournalKind> journalProblemNames[] = {
    {JournalKind::Unreadable, "unreadable"},
    {JournalKind::Empty, "empty"},
    {JournalKind::Unknown, "unknown"},
    {JournalKind::Misplaced, "misplaced"},
    {JournalKind::NoBackup, "nobackup"},
    {JournalKind::SafetyCopyOutside, "outside"},
    {JournalKind::NoSaves, "nosaves"},
    {JournalKind::OtherSaves, "othersaves"},
    {JournalKind::NotOwnFolders, "notownfolders"},
    {JournalKind::HalfOwnFolders, "halfownfolders"},
};
using RecordKind = RepairRecordProblem::Kind;
constexpr DiskName<RecordKind> recordProblemNames[] = {
    {RecordKind::NotWritten, "notwritten"}, {RecordKind::CutShort, "cutshort"},
    {RecordKind::Unknown, "unknown"},       {RecordKind::TooLarge, "toolarge"},
    {RecordKind::Unreadable, "unreadable"},
};
// How version 1 numbered the journal's problems: the values then, in their order then.
constexpr JournalKind journalProblemsOfVersion1[] = {
    JournalKind::None,
    JournalKind::Unreadable,
    JournalKind::Empty,
    JournalKind::Unknown,
    JournalKind::Misplaced,
    JournalKind::NoBackup,
    JournalKind::SafetyCopyOutside,
    JournalKind::NoSaves,
    JournalKind::OtherSaves,
    JournalKind::NotOwnFolders,
    JournalKind::HalfOwnFolders,
};

// Version 1 wrote each text as its UTF-16 units in hex, in the order of the machine's memory,
// and the journal's problem as the number of its kind.
std::optional<QString> hexUnits(const QByteArray &field)
{
    if (field.size() % 4 != 0 ||
        !std::all_of(field.cbegin(), field.cend(), [](char c) { return std::isxdigit(uchar(c)); }))
        return std::nullopt;
    const QByteArray units = QByteArray::fromHex(field);
    return QString(reinterpret_cast<const QChar *>(units.constData()),
                   units.size() / qsizetype(sizeof(QChar)));
}

// The report the lines of a record of version 1 or 2 hold; nothing when a line is no line of such
// a record.
std::optional<SavesRepairReport> parseEarlierVersion(const QList<QByteArray> &lines, int readVersion)
{
    const auto text = [readVersion](const QByteArray &field) {
        return readVersion == 1 ? hexUnits(field) : decodeField(field);
    };
    SavesRepairReport report;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.split('\t');
        QStringList values; // the texts from the second field on; none when one is no text
        for (const QByteArray &field : fields.mid(1)) {
            const std::optional<QString> value = text(field);
            if (!value) {
                values.clear();
                break;
            }
            values.append(*value);
        }
        const QByteArray &key = fields.first();
        bool known = false;
        for (const TextField &entry : textFields) {
            if (key == entry.key && fields.size() == 2 && values.size() == 1) {
                report.*entry.text = values[0];
                known = true;
            }
        }
        for (const ItemList &entry : itemLists) {
            if (key == entry.key && fields.size() == 2 && values.size() == 1) {
                (report.*entry.list).append(values[0]);
                known = true;
            }
        }
        for (const PlaceList &entry : placeLists) {
            if (key == entry.key && fields.size() == 3 && values.size() == 2) {
                entry.list(report).append({values[0], values[1]});
                known = true;
            }
        }
        for (const FailureField &entry : failureFields) {
            if (fields.size() != 2 || values.size() != 1)
                continue;
            if (key == entry.key) {
                entry.failure(report) = savesFailureOfVersion2(QByteArray::fromHex(values[0].toLatin1()));
                known = entry.failure(report).failed();
            } else if (key == entry.earlierKey) {
                entry.failure(report) = SavesFailure::of(SavesFailure::Kind::Earlier);
                entry.failure(report).earlierText = values[0];
                known = true;
            }
        }
        if (key == "readfailure" && fields.size() == 5 && values.size() == 4) {
            const std::optional<OpenFailure::Kind> openKind =
                valueNumbered(openFailureKindsOfVersion2, values[0].toInt());
            const std::optional<SystemCode::Kind> codeKind =
                valueNumbered(systemCodeKindsOfVersion2, values[1].toInt());
            known = openKind && *openKind != OpenFailure::Kind::None && codeKind;
            if (known)
                report.journalProblem.readFailure = {*openKind, {*codeKind, values[2].toInt(), values[3]}};
        }
        if (key == "problem" && fields.size() == 3) {
            std::optional<JournalProblem::Kind> kind;
            if (readVersion == 1) {
                bool number = false;
                const int value = fields[1].toInt(&number);
                if (number && value != 0)
                    kind = valueNumbered(journalProblemsOfVersion1, value);
            } else {
                kind = valueNamed(journalProblemNames, fields[1]);
            }
            const std::optional<QString> detail = text(fields[2]);
            known = kind && detail;
            if (known)
                report.journalProblem = {*kind, *detail, report.journalProblem.readFailure};
        }
        if (key == "record" && fields.size() == 5 && readVersion > 1) {
            const std::optional<RecordKind> kind = valueNamed(recordProblemNames, fields[1]);
            values.clear();
            for (const QByteArray &field : fields.mid(2)) {
                if (const std::optional<QString> value = text(field))
                    values.append(*value);
            }
            known = kind && values.size() == 3;
            if (known)
                report.recordProblem = {*kind, values[0], {}, values[1], values[2], {}};
        }
        if (!known)
            return std::nullopt;
    }
    return report;
}

// The report the lines of a record hold; nothing when a line is no line of such a record.
std::optional<SavesRepairReport> parse(const QList<QByteArray> &lines)
{
    RecordFieldReader in;
    for (const QByteArray &line : lines) {
        if (!in.add(line))
            return std::nullopt;
    }
    SavesRepairReport report;
    for (const TextField &entry : textFields)
        report.*entry.text = in.text(entry.key);
    for (const ItemList &entry : itemLists)
        report.*entry.list = in.texts(entry.key);
    for (const PlaceList &entry : placeLists) {
        for (const QStringList &place : in.rows(entry.key, 2))
            entry.list(report).append({place[0], place[1]});
    }
    for (const FailureField &entry : failureFields)
        entry.failure(report) = readSavesFailure(in, entry.key);
    JournalProblem &journal = report.journalProblem;
    journal.kind = in.name<JournalProblem::Kind>("problem.kind");
    journal.detail = in.text("problem.detail");
    journal.readFailure = readOpenFailure(in, "problem.read");
    RepairRecordProblem &record = report.recordProblem;
    record.kind = in.name<RepairRecordProblem::Kind>("record.kind");
    record.detail = in.text("record.detail");
    record.readFailure = readOpenFailure(in, "record.read");
    record.putAway = in.text("record.putaway");
    record.stays = in.text("record.stays");
    record.writeFailure = readFileFailure(in, "record.write");
    if (!in.whole())
        return std::nullopt;
    return report;
}

// The notices of a record of version 4, oldest first: each one's lines up to the next nextLine.
// Nothing when a notice holds no line, or a line is no line of such a record.
std::optional<QList<SavesRepairReport>> parseNotices(const QList<QByteArray> &lines)
{
    QList<SavesRepairReport> notices;
    qsizetype first = 0;
    while (first <= lines.size()) {
        const qsizetype next = lines.indexOf(nextLine, first);
        const qsizetype end = next < 0 ? lines.size() : next;
        const std::optional<SavesRepairReport> notice = end > first ? parse(lines.mid(first, end - first))
                                                                    : std::nullopt;
        if (!notice)
            return std::nullopt;
        notices.append(*notice);
        first = end + 1;
    }
    return notices;
}

QByteArray header(int recordVersion)
{
    return QByteArray(name) + '\t' + QByteArray::number(recordVersion) + '\n';
}

// The lines of one notice, as version 3 on writes them.
QByteArray noticeFields(const SavesRepairReport &report)
{
    RecordFieldWriter out;
    for (const TextField &entry : textFields)
        out.text(entry.key, report.*entry.text);
    for (const ItemList &entry : itemLists)
        out.texts(entry.key, report.*entry.list);
    for (const PlaceList &entry : placeLists) {
        for (const SavesPlace &place : placesOf(entry, report))
            out.row(entry.key, {place.item, place.folder});
    }
    for (const FailureField &entry : failureFields)
        writeFields(out, entry.key, entry.failure(const_cast<SavesRepairReport &>(report)));
    // Why the journal or a record could not be read is kept as its kind and system code, so that
    // a later start words it in its own language as this one would.
    const JournalProblem &journal = report.journalProblem;
    out.name("problem.kind", journal.kind);
    out.text("problem.detail", journal.detail);
    writeFields(out, "problem.read", journal.readFailure);
    const RepairRecordProblem &record = report.recordProblem;
    out.name("record.kind", record.kind);
    out.text("record.detail", record.detail);
    writeFields(out, "record.read", record.readFailure);
    out.text("record.putaway", record.putAway);
    out.text("record.stays", record.stays);
    writeFields(out, "record.write", record.writeFailure);
    return out.bytes();
}

// Moves a record that cannot be told out of the way, under a name that keeps it for whoever
// wants to read it; where it is now.
void putAway(const QString &userDataDir, const QDateTime &now, RepairRecordProblem *problem)
{
    const QString path = repairRecordPath(userDataDir);
    const QString target = uniquePath(path + QStringLiteral(".damaged-") + backupStamp(now));
    if (moveFolderThrough(path, target)) {
        Platform::deleteFile(toNativePath(path + QStringLiteral(".bak")));
        problem->putAway = target;
    } else {
        problem->stays = path;
    }
}

} // namespace

QString repairRecordPath(const QString &userDataDir)
{
    return backupsFolder(userDataDir) + QStringLiteral("/.launcher-repair-notice");
}


QByteArray repairRecordBytes(const SavesRepairReport &report)
{
    return header(oneNoticeVersion) + noticeFields(report) + endLine + '\n';
}

QByteArray repairRecordBytes(const QList<SavesRepairReport> &notices)
{
    if (notices.size() == 1)
        return repairRecordBytes(notices.first());
    QByteArrayList fields;
    for (const SavesRepairReport &notice : notices)
        fields.append(noticeFields(notice));
    return header(version) + fields.join(QByteArray(nextLine) + '\n') + endLine + '\n';
}

RepairRecord readRepairRecord(const QString &userDataDir)
{
    RepairRecord record;
    const QString path = repairRecordPath(userDataDir);
    if (!QFileInfo::exists(path) && !isReparsePoint(path))
        return record;
    record.state = RepairRecord::State::Damaged;
    QFile in(path);
    if (!openRegularFile(in, nullptr, &record.problem.readFailure)) {
        record.problem.kind = RepairRecordProblem::Kind::Unreadable;
        return record;
    }
    const QByteArray content = in.read(maxRepairRecordSize + 1);
    if (content.size() > maxRepairRecordSize) {
        record.problem.kind = RepairRecordProblem::Kind::TooLarge;
        return record;
    }
    if (in.error() != QFileDevice::NoError) {
        record.problem.kind = RepairRecordProblem::Kind::Unreadable;
        record.problem.readFailure.kind = OpenFailure::Kind::ReadFailed;
        return record;
    }
    QList<QByteArray> lines = content.split('\n');
    const QList<QByteArray> header = lines.first().split('\t');
    bool numbered = false;
    const int readVersion = header.size() == 2 && header[0] == name ? header[1].toInt(&numbered) : 0;
    if (!numbered || readVersion < 1 || readVersion > version) {
        record.problem.kind = RepairRecordProblem::Kind::Unknown;
        return record;
    }
    // Whole when it ends with its line end (version 1), and its last line (from version 2 on).
    const bool whole = lines.size() >= 2 && lines.takeLast().isEmpty() &&
                       (readVersion == 1 || (lines.size() >= 2 && lines.takeLast() == endLine));
    if (!whole) {
        record.problem.kind = RepairRecordProblem::Kind::CutShort;
        return record;
    }
    std::optional<QList<SavesRepairReport>> notices;
    if (readVersion == 4) {
        notices = parseNotices(lines.mid(1));
    } else if (const std::optional<SavesRepairReport> report =
                   readVersion < 3 ? parseEarlierVersion(lines.mid(1), readVersion) : parse(lines.mid(1))) {
        notices = QList<SavesRepairReport>{*report};
    }
    if (!notices) {
        record.problem.kind = RepairRecordProblem::Kind::Unknown;
        return record;
    }
    record.state = RepairRecord::State::Read;
    record.notices = *notices;
    record.report = mergedReports(record.notices);
    return record;
}

SavesRepairReport mergedReports(const QList<SavesRepairReport> &reports)
{
    if (reports.size() == 1)
        return reports.first();
    SavesRepairReport merged;
    for (const SavesRepairReport &report : reports)
        mergeRepairReports(&merged, report);
    return merged;
}

QList<SavesRepairReport> untoldRepairs(const QString &userDataDir, const QDateTime &now, bool lockHeld)
{
    RepairRecord record = readRepairRecord(userDataDir);
    if (record.state != RepairRecord::State::Damaged)
        return record.notices;
    if (lockHeld)
        putAway(userDataDir, now, &record.problem);
    else
        record.problem.stays = repairRecordPath(userDataDir);
    SavesRepairReport report;
    report.recordProblem = record.problem;
    return {report};
}

bool writeRepairRecord(const QString &userDataDir, const QList<SavesRepairReport> &notices, FileFailure *failure)
{
    const QByteArray bytes = repairRecordBytes(notices);
    if (bytes.size() > maxRepairRecordSize)
        return false;
    // Written only under the saves' lock: the temporaries beside it are no live writer's.
    removeWriteLeftovers(repairRecordPath(userDataDir));
    return writeFileAtomically(repairRecordPath(userDataDir), bytes, failure);
}

bool writeRepairRecord(const QString &userDataDir, const SavesRepairReport &report, FileFailure *failure)
{
    return writeRepairRecord(userDataDir, QList<SavesRepairReport>{report}, failure);
}

bool forgetRepairRecord(const QString &userDataDir, const QByteArray &told, const CancelFlag *cancel)
{
    SavesLock lock(userDataDir);
    if (!lock.lockAfterOwnWork(nullptr, cancel))
        return false;
    // Compared as this launcher writes it now, so that a record of an earlier version goes too.
    RepairRecord record = readRepairRecord(userDataDir);
    const qsizetype seen = std::find_if(record.notices.cbegin(), record.notices.cend(),
                                        [&told](const SavesRepairReport &notice) {
                                            return repairRecordBytes(notice) == told;
                                        }) -
                           record.notices.cbegin();
    if (record.state != RepairRecord::State::Read || seen == record.notices.size())
        return true; // a repair since has more to tell: its window tells it
    record.notices.removeAt(seen);
    if (!record.notices.isEmpty())
        return writeRepairRecord(userDataDir, record.notices);
    const QString path = repairRecordPath(userDataDir);
    for (const QString &file : {path, path + QStringLiteral(".bak")})
        Platform::deleteFile(toNativePath(file));
    return true;
}

void mergeRepairReports(SavesRepairReport *earlier, const SavesRepairReport &later)
{
    QStringList laterItems;
    for (const ItemList &entry : itemLists) {
        if (entry.verdict)
            laterItems += later.*entry.list;
    }
    for (const SavesPlace &place : later.asideLeft.places)
        laterItems += place.item;
    const auto isLater = [&laterItems](const QString &item) { return laterItems.contains(item); };
    const auto isLaterPlace = [&isLater](const SavesPlace &place) { return isLater(place.item); };
    for (const ItemList &entry : itemLists) {
        if (entry.verdict)
            (earlier->*entry.list).removeIf(isLater);
        earlier->*entry.list += later.*entry.list;
        (earlier->*entry.list).removeDuplicates();
    }
    for (const PlaceList &entry : placeLists) {
        entry.list(*earlier).removeIf(isLaterPlace);
        entry.list(*earlier) += placesOf(entry, later);
    }
    for (const TextField &entry : textFields) {
        if (!(later.*entry.text).isEmpty())
            earlier->*entry.text = later.*entry.text;
    }
    for (const FailureField &entry : failureFields) {
        if (const SavesFailure &failure = entry.failure(const_cast<SavesRepairReport &>(later));
            failure.failed())
            entry.failure(*earlier) = failure;
    }
    if (!later.journalProblem.isEmpty())
        earlier->journalProblem = later.journalProblem;
    if (!later.recordProblem.isEmpty())
        earlier->recordProblem = later.recordProblem;
    earlier->lockFailure = later.lockFailure;
    earlier->gameRunning = later.gameRunning;
}

void removeWhatWasTold(SavesRepairReport *report, const SavesRepairReport &told)
{
    for (const ItemList &entry : itemLists)
        (report->*entry.list).removeIf([&](const QString &item) {
            return (told.*entry.list).contains(item);
        });
    for (const PlaceList &entry : placeLists)
        entry.list(*report).removeIf(
            [&](const SavesPlace &place) { return placesOf(entry, told).contains(place); });
    if (report->journalProblem.kind == told.journalProblem.kind &&
        report->journalProblem.detail == told.journalProblem.detail &&
        report->putAwayJournal == told.putAwayJournal)
        report->journalProblem = {};
    if (report->recordProblem == told.recordProblem)
        report->recordProblem = {};
}

SavesRepairReport newsOf(const SavesRepairReport &report, const QList<SavesRepairReport> &earlier)
{
    SavesRepairReport fresh = report;
    for (const SavesRepairReport &notice : earlier) {
        if (notice.safetyCopy == report.safetyCopy)
            removeWhatWasTold(&fresh, notice);
    }
    return fresh;
}

} // namespace Launcher
