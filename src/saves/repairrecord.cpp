#include "saves/repairrecord_p.h"

#include "game/fileutils.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QFile>
#include <QList>

namespace Launcher {

namespace {

constexpr char header[] = "launcher-repair-notice\t1";

// Each text as its UTF-16 units: a name that is no valid text (held as lone surrogates) comes
// back as it was, which UTF-8 would not give.
QByteArray field(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)))
        .toHex();
}

QString text(const QByteArray &field)
{
    const QByteArray units = QByteArray::fromHex(field);
    return QString(reinterpret_cast<const QChar *>(units.constData()),
                   units.size() / qsizetype(sizeof(QChar)));
}

// The lists of items, each under its own key.
struct ItemList
{
    const char *key;
    QStringList SavesRepairReport::*list;
};
constexpr ItemList itemLists[] = {
    {"completed", &SavesRepairReport::completed}, {"undone", &SavesRepairReport::undone},
    {"failed", &SavesRepairReport::failed},       {"missing", &SavesRepairReport::missing},
    {"anew", &SavesRepairReport::gameWroteAnew},  {"kept", &SavesRepairReport::keptAsBackups},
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

struct TextField
{
    const char *key;
    QString SavesRepairReport::*text;
};
constexpr TextField textFields[] = {
    {"safety", &SavesRepairReport::safetyCopy},
    {"journal", &SavesRepairReport::putAwayJournal},
};

// The reasons, each as its record's bytes. The keys of the words an earlier version wrote are
// read as those words.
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

} // namespace

QString repairRecordPath(const QString &userDataDir)
{
    return backupsFolder(userDataDir) + QStringLiteral("/.launcher-repair-notice");
}

QByteArray repairRecordBytes(const SavesRepairReport &report)
{
    QByteArray bytes = QByteArray(header) + '\n';
    for (const TextField &entry : textFields) {
        if (!(report.*entry.text).isEmpty())
            bytes += QByteArray(entry.key) + '\t' + field(report.*entry.text) + '\n';
    }
    for (const ItemList &entry : itemLists) {
        for (const QString &item : report.*entry.list)
            bytes += QByteArray(entry.key) + '\t' + field(item) + '\n';
    }
    SavesRepairReport fields = report; // the accessors below reach into a report they may change
    for (const PlaceList &entry : placeLists) {
        for (const SavesPlace &place : entry.list(fields))
            bytes += QByteArray(entry.key) + '\t' + field(place.item) + '\t' + field(place.folder) + '\n';
    }
    for (const FailureField &entry : failureFields) {
        if (const SavesFailure &failure = entry.failure(fields); failure.failed())
            bytes +=
                QByteArray(entry.key) + '\t' + field(QString::fromLatin1(failure.toBytes().toHex())) + '\n';
    }
    if (!report.journalProblem.isEmpty())
        bytes += "problem\t" + QByteArray::number(int(report.journalProblem.kind)) + '\t' +
                 field(report.journalProblem.detail) + '\n';
    // Why the journal could not be read, so that a later start words it as this one would.
    if (const OpenFailure &read = report.journalProblem.readFailure; read.kind != OpenFailure::Kind::None)
        bytes += "readfailure\t" + QByteArray::number(int(read.kind)) + '\t' +
                 QByteArray::number(int(read.systemCode.kind)) + '\t' +
                 QByteArray::number(read.systemCode.number) + '\t' + field(read.systemCode.systemText) + '\n';
    return bytes;
}

SavesRepairReport readRepairRecord(const QString &userDataDir)
{
    QFile in(repairRecordPath(userDataDir));
    if (!openRegularFile(in))
        return {};
    const QList<QByteArray> lines = in.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != header)
        return {};
    SavesRepairReport report;
    for (const QByteArray &line : lines.mid(1)) {
        const QList<QByteArray> fields = line.split('\t');
        const QByteArray &key = fields.first();
        for (const TextField &entry : textFields) {
            if (fields.size() == 2 && key == entry.key)
                report.*entry.text = text(fields[1]);
        }
        for (const ItemList &entry : itemLists) {
            if (fields.size() == 2 && key == entry.key)
                (report.*entry.list).append(text(fields[1]));
        }
        for (const PlaceList &entry : placeLists) {
            if (fields.size() == 3 && key == entry.key)
                entry.list(report).append({text(fields[1]), text(fields[2])});
        }
        for (const FailureField &entry : failureFields) {
            if (fields.size() != 2)
                continue;
            if (key == entry.key) {
                entry.failure(report) =
                    SavesFailure::fromBytes(QByteArray::fromHex(text(fields[1]).toLatin1()));
            } else if (key == entry.earlierKey) {
                entry.failure(report) = SavesFailure::of(SavesFailure::Kind::Earlier);
                entry.failure(report).earlierText = text(fields[1]);
            }
        }
        bool known = false;
        const int kind = fields.size() == 3 && key == "problem" ? fields[1].toInt(&known) : 0;
        if (known && kind > int(JournalProblem::Kind::None) &&
            kind <= int(JournalProblem::Kind::HalfOwnFolders))
            report.journalProblem = {JournalProblem::Kind(kind), text(fields[2]),
                                     report.journalProblem.readFailure};
        if (fields.size() == 5 && key == "readfailure") {
            const int openKind = fields[1].toInt();
            const int codeKind = fields[2].toInt();
            if (openKind > int(OpenFailure::Kind::None) && openKind <= int(OpenFailure::Kind::System) &&
                codeKind >= int(SystemCode::Kind::None) && codeKind <= int(SystemCode::Kind::Win32))
                report.journalProblem.readFailure = {
                    OpenFailure::Kind(openKind),
                    {SystemCode::Kind(codeKind), fields[3].toInt(), text(fields[4])}};
        }
    }
    return report;
}

bool writeRepairRecord(const QString &userDataDir, const SavesRepairReport &report, FileFailure *failure)
{
    // Written only under the saves' lock: the temporaries beside it are no live writer's.
    removeWriteLeftovers(repairRecordPath(userDataDir));
    return writeFileAtomically(repairRecordPath(userDataDir), repairRecordBytes(report), failure);
}

void forgetRepairRecord(const QString &userDataDir, const QByteArray &told)
{
    const QString path = repairRecordPath(userDataDir);
    QFile in(path);
    if (!openRegularFile(in) || in.readAll() != told)
        return; // a repair since has more to tell: its window tells it
    in.close();
    for (const QString &file : {path, path + QStringLiteral(".bak")})
        Platform::deleteFile(toNativePath(file));
}

void mergeRepairReports(SavesRepairReport *earlier, const SavesRepairReport &later)
{
    QStringList laterItems;
    for (const QStringList SavesRepairReport::*list :
         {&SavesRepairReport::completed, &SavesRepairReport::undone, &SavesRepairReport::failed,
          &SavesRepairReport::missing, &SavesRepairReport::gameWroteAnew})
        laterItems += later.*list;
    for (const SavesPlace &place : later.asideLeft.places)
        laterItems += place.item;
    const auto isLater = [&laterItems](const QString &item) { return laterItems.contains(item); };
    const auto isLaterPlace = [&isLater](const SavesPlace &place) { return isLater(place.item); };
    for (const ItemList &entry : itemLists) {
        if (entry.list != &SavesRepairReport::keptAsBackups)
            (earlier->*entry.list).removeIf(isLater);
        earlier->*entry.list += later.*entry.list;
        (earlier->*entry.list).removeDuplicates();
    }
    SavesRepairReport laterFields = later; // the accessors below reach into a report they may change
    for (const PlaceList &entry : placeLists) {
        entry.list(*earlier).removeIf(isLaterPlace);
        entry.list(*earlier) += entry.list(laterFields);
    }
    for (const TextField &entry : textFields) {
        if (!(later.*entry.text).isEmpty())
            earlier->*entry.text = later.*entry.text;
    }
    for (const FailureField &entry : failureFields) {
        if (entry.failure(laterFields).failed())
            entry.failure(*earlier) = entry.failure(laterFields);
    }
    if (!later.journalProblem.isEmpty())
        earlier->journalProblem = later.journalProblem;
    earlier->lockFailure = later.lockFailure;
    earlier->gameRunning = later.gameRunning;
}

} // namespace Launcher
