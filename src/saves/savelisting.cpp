#include "saves/savelisting.h"

#include "game/atomicwrite.h"
#include "game/cancelflag.h"
#include "game/fileeditlock.h"
#include "game/foldertree.h"
#include "game/openfile.h"
#include "game/paramsfo.h"
#include "game/paths.h"
#include "saves/savefolders_p.h"
#include "saves/savelayout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTimeZone>

#include <algorithm>
#include <optional>
#include <utility>

namespace Launcher {

namespace {

// Whether a file (or a link to one) is at path, for any name the system allows.
bool isFileAt(const QString &path)
{
    const std::filesystem::path native = toNativePath(path);
    std::vector<Platform::FolderEntry> entries;
    if (!Platform::readFolder(native.parent_path(), &entries))
        return false;
    const auto found =
        std::find_if(entries.cbegin(), entries.cend(),
                     [&](const Platform::FolderEntry &entry) { return entry.name == native.filename(); });
    if (found == entries.cend())
        return false;
    return found->kind == Platform::EntryKind::File ||
           (found->kind == Platform::EntryKind::Link && QFileInfo(path).isFile());
}

SaveEntry readSlot(const Folder &user, const Folder &slot, const CancelFlag *cancel)
{
    SaveEntry entry;
    entry.user = user.name;
    entry.dir = slot.name;
    entry.path = slot.path;
    const ParamSfo sfo = readParamSfo(entry.path + QStringLiteral("/sce_sys/param.sfo"));
    if (sfo.ok) {
        entry.title = sfo.value(QStringLiteral("MAINTITLE"));
        entry.subtitle = sfo.value(QStringLiteral("SUBTITLE"));
        entry.detail = sfo.value(QStringLiteral("DETAIL"));
    }
    const QString icon = entry.path + QStringLiteral("/sce_sys/icon0.png");
    if (isFileAt(icon))
        entry.icon = icon;
    const FolderStats stats = folderStats(entry.path, cancel);
    entry.size = stats.bytes;
    entry.modified = stats.newestModifiedMs;
    return entry;
}

// The time a name starts with, laid out as in layout: each of y, M, d, H, m and s stands for one
// digit of its field, any other character for itself. Read by hand: a listing reads thousands of
// names, and a parse by format asks the C library for the local time zone several times a name,
// each a look at the system's zone file.
std::optional<QDateTime> timeByLayout(const QString &name, QStringView layout, const QTimeZone &zone)
{
    if (name.size() < layout.size())
        return std::nullopt;
    constexpr QStringView parts = u"yMdHms";
    int fields[parts.size()] = {};
    for (qsizetype i = 0; i < layout.size(); ++i) {
        const QChar c = name.at(i);
        const qsizetype part = parts.indexOf(layout.at(i));
        if (part < 0 && c != layout.at(i))
            return std::nullopt;
        if (part < 0)
            continue;
        if (c < u'0' || c > u'9')
            return std::nullopt;
        fields[part] = fields[part] * 10 + (c.unicode() - u'0');
    }
    const QDate date(fields[0], fields[1], fields[2]);
    const QTime time(fields[3], fields[4], fields[5]);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime local(date, time, zone);
    return local.isValid() ? std::optional<QDateTime>(local) : std::nullopt;
}

// A backup's row before its figures: what its name and its folder's listing tell.
BackupEntry backupRow(const Folder &folder, const QTimeZone &zone)
{
    BackupEntry entry;
    entry.name = folder.name;
    entry.path = folder.path;
    entry.created = backupTimeFromName(entry.name, folder.modifiedMs, zone);
    entry.measured = false;
    entry.titleKnown = false;
    return entry;
}

// The row of a backup with its figures, from a walk of its saves.
BackupEntry measureBackup(BackupEntry entry, const QStringList &titleIds, const CancelFlag *cancel)
{
    entry.measured = true;
    entry.titleKnown = true;
    entry.hasTitle = false;
    forEachBackupTitle(entry.path, titleIds, [&](const QString &titleDir, qsizetype slots) {
        entry.saves += int(slots);
        entry.hasTitle = entry.hasTitle || slots > 0;
        entry.size += folderStats(titleDir, cancel).bytes;
        return !isCancelled(cancel);
    });
    return entry;
}

// What a listing keeps of a measured backup on the disk, by the backup's name: the folder's
// time then, and what a walk of it found.
struct Figures
{
    qint64 folderModifiedMs = 0;
    qint64 size = 0;
    int saves = 0;
    bool hasTitle = false;
};
using RecordedFigures = QMap<QString, Figures>;

// "launcher-backup-figures\t1", a line of the Title IDs measured, a line per backup (name, folder
// time, bytes, saves, whether the title is in it), and last the digest of all the lines before it,
// so that a file cut short or changed by anything but a listing is told apart from a real one.
constexpr char figuresHeader[] = "launcher-backup-figures\t1";
constexpr QCryptographicHash::Algorithm figuresDigest = QCryptographicHash::Sha256;
// Far beyond what a lifetime of backups takes (about 60 bytes each): anything bigger is no record
// of ours, and is not read into memory.
constexpr qint64 figuresMaxBytes = 64 * 1024 * 1024;

QByteArray figuresField(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

QByteArray titlesLine(const QStringList &titleIds)
{
    QByteArray line = "titles";
    for (const QString &titleId : titleIds)
        line += '\t' + figuresField(titleId);
    return line;
}

QByteArray figuresBytes(const QStringList &titleIds, const RecordedFigures &figures)
{
    QByteArray bytes = QByteArray(figuresHeader) + '\n' + titlesLine(titleIds) + '\n';
    for (auto it = figures.cbegin(); it != figures.cend(); ++it) {
        bytes += "backup\t" + figuresField(it.key()) + '\t' + QByteArray::number(it->folderModifiedMs) +
                 '\t' + QByteArray::number(it->size) + '\t' + QByteArray::number(it->saves) + '\t' +
                 (it->hasTitle ? '1' : '0') + '\n';
    }
    return bytes + "digest\t" + QCryptographicHash::hash(bytes, figuresDigest).toHex() + '\n';
}

std::optional<std::pair<QString, Figures>> figuresFromLine(const QByteArray &line)
{
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 6 || fields[0] != "backup")
        return std::nullopt;
    bool timeOk = false;
    bool sizeOk = false;
    bool savesOk = false;
    const Figures figures{fields[2].toLongLong(&timeOk), fields[3].toLongLong(&sizeOk),
                          fields[4].toInt(&savesOk), fields[5] == "1"};
    if (!timeOk || !sizeOk || !savesOk || figures.size < 0 || figures.saves < 0 ||
        (fields[5] != "1" && fields[5] != "0"))
        return std::nullopt;
    return std::pair{QString::fromUtf8(QByteArray::fromPercentEncoding(fields[1])), figures};
}

// The figures the file holds for titleIds; none at all unless the whole file is one a listing
// wrote for them. misplaced tells a folder, a pipe or another entry that is no file at its name.
RecordedFigures readFigures(const QString &userDataDir, const QStringList &titleIds, bool *misplaced)
{
    QFile file(backupFiguresPath(userDataDir));
    OpenFailure failure;
    // The open neither waits for a pipe's writer nor reads what is not a regular file.
    if (!openRegularFile(file, nullptr, &failure)) {
        *misplaced =
            failure.kind == OpenFailure::Kind::Folder || failure.kind == OpenFailure::Kind::NotRegular;
        return {};
    }
    if (file.size() > figuresMaxBytes)
        return {};
    QList<QByteArray> lines = file.readAll().split('\n');
    // The digest line, then the empty rest after its line end.
    if (lines.size() < 4 || !lines.constLast().isEmpty())
        return {};
    lines.removeLast();
    const QByteArray digestLine = lines.takeLast();
    const QByteArray body = lines.join('\n') + '\n';
    if (digestLine != "digest\t" + QCryptographicHash::hash(body, figuresDigest).toHex() ||
        lines[0] != figuresHeader || lines[1] != titlesLine(titleIds))
        return {};
    RecordedFigures figures;
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const auto backup = figuresFromLine(lines[i]);
        if (!backup)
            return {};
        figures.insert(backup->first, backup->second);
    }
    return figures;
}

// A failure only costs the next listing the walks that the file would have spared it.
// What stands at the file's name and is no file (misplaced) would refuse every write, and so cost
// every listing a walk of every backup: it is set aside once, under a name that keeps it for
// whoever put it there, and the figures are written in its place.
// True once the figures are in the file.
bool writeFigures(const QString &userDataDir, const QStringList &titleIds, const RecordedFigures &figures,
                  bool misplaced)
{
    const QString path = backupFiguresPath(userDataDir);
    // Launchers that list at the same moment take turns; one that finds the file's lock held
    // leaves it to the holder: a backup that neither keeps is only walked again.
    FileEditLock lock(path);
    if (!lock.lock(nullptr, 0))
        return false;
    if (misplaced && !moveFolderThrough(path, uniquePath(path + QStringLiteral(".damaged-") +
                                                         backupStamp(QDateTime::currentDateTime()))))
        return false;
    // A shortcut, written at every close of a walk: a wait for a busy disk would hold the close.
    return writeFileAtomically(path, figuresBytes(titleIds, figures), nullptr, FileKeeping::Disposable);
}

BackupEntry recordedBackup(BackupEntry entry, const Figures &figures)
{
    entry.size = figures.size;
    entry.saves = figures.saves;
    entry.hasTitle = figures.hasTitle;
    entry.measured = true;
    entry.titleKnown = true;
    return entry;
}

Figures figuresOf(qint64 folderModifiedMs, const BackupEntry &entry)
{
    return {folderModifiedMs, entry.size, entry.saves, entry.hasTitle};
}

// A backup found in the backups folder, as the listing takes it.
struct FoundBackup
{
    Folder folder;
    BackupEntry entry;
    bool toWalk = false;
    bool incomplete = false;
};

// Keeps the figures file in step with a walk: what was measured goes to the file every so often,
// whole (the file is replaced, never appended to), so that a listing after a close or a kill walks
// only what this one had not measured yet.
class FiguresKeeper
{
public:
    FiguresKeeper(const QString &userDataDir, const QStringList &titleIds, RecordedFigures figures,
                  bool misplaced, std::chrono::milliseconds every)
        : m_userDataDir(userDataDir)
        , m_titleIds(titleIds)
        , m_figures(std::move(figures))
        , m_misplaced(misplaced)
        , m_every(every)
    {
        m_sinceWritten.start();
    }

    void add(const QString &name, const Figures &figures)
    {
        m_figures.insert(name, figures);
        m_unwritten = true;
        if (std::chrono::milliseconds(m_sinceWritten.elapsed()) >= m_every)
            write();
    }
    // Writes what was not written yet; with vouchedForByTheFile false, also when nothing was
    // measured, as long as no write has been made.
    void finish(bool vouchedForByTheFile)
    {
        if (m_unwritten || (!vouchedForByTheFile && !m_written))
            write();
    }

private:
    void write()
    {
        if (writeFigures(m_userDataDir, m_titleIds, m_figures, m_misplaced)) {
            m_misplaced = false;
            m_written = true;
        }
        m_unwritten = false;
        m_sinceWritten.start();
    }

    QString m_userDataDir;
    QStringList m_titleIds;
    RecordedFigures m_figures;
    bool m_misplaced = false;
    std::chrono::milliseconds m_every;
    QElapsedTimer m_sinceWritten;
    bool m_unwritten = false;
    bool m_written = false;
};

} // namespace

void BackupsProgress::rowsFound(const QList<BackupEntry> &rows)
{
    const QMutexLocker locker(&m_mutex);
    m_rows = rows;
}

void BackupsProgress::measured(const BackupEntry &entry)
{
    const QMutexLocker locker(&m_mutex);
    m_measured.append(entry);
}

std::optional<QList<BackupEntry>> BackupsProgress::takeRows()
{
    const QMutexLocker locker(&m_mutex);
    return std::exchange(m_rows, std::nullopt);
}

QList<BackupEntry> BackupsProgress::takeMeasured()
{
    const QMutexLocker locker(&m_mutex);
    return std::exchange(m_measured, {});
}

QList<SaveEntry> listSaves(const QString &userDataDir, const QStringList &titleIds, const CancelFlag *cancel)
{
    QList<SaveEntry> entries;
    // A user, title or slot folder kept elsewhere behind a link (a synced folder) holds saves like
    // any other, as a backup copies it.
    for (const Folder &user : subfolders(savesFolder(userDataDir), true, Links::Followed)) {
        if (user.name == QLatin1String("trophies"))
            continue;
        for (const QString &titleId : titleIds) {
            for (const Folder &slot :
                 subfolders(titleFolder(user, titleId, Links::Followed), true, Links::Followed)) {
                if (cancel && *cancel)
                    return {};
                entries.append(readSlot(user, slot, cancel));
            }
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const SaveEntry &a, const SaveEntry &b) { return a.modified > b.modified; });
    return entries;
}

QList<BackupEntry> listBackups(const QString &userDataDir, const QStringList &titleIds,
                               BackupMeasurements *measured, const CancelFlag *cancel,
                               IncompleteBackups *incomplete, const BackupsMeasuring &measuring)
{
    IncompleteBackups incompleteSeen;
    const bool anew = measuring.figures == KeptFigures::Ignored;
    bool misplaced = false;
    const RecordedFigures recorded = readFigures(userDataDir, titleIds, &misplaced);
    // What the file goes on holding while the walks run: the records that still fit their
    // backups (also those a walk of every backup has not reached yet), and what was measured.
    RecordedFigures vouched;
    // The file is written again only for a backup it cannot vouch for: one removed since costs
    // no write, and its record goes with the next.
    bool unrecorded = misplaced;
    QList<FoundBackup> found;
    const QTimeZone zone = QTimeZone::systemTimeZone(); // backups are named by the local time
    const QList<Folder> folders =
        subfolders(backupsFolder(userDataDir), false, Links::LeftOut, &incompleteSeen.underPartialName);
    found.reserve(folders.size());
    for (const Folder &folder : folders) {
        const auto known = measured ? measured->constFind(folder.path) : BackupMeasurements::const_iterator();
        const bool unchanged =
            measured && known != measured->cend() && known->folderModifiedMs == folder.modifiedMs;
        const auto record = recorded.constFind(folder.name);
        const bool wasRecorded = record != recorded.cend() && record->folderModifiedMs == folder.modifiedMs;
        if (wasRecorded)
            vouched.insert(folder.name, *record);
        else if (unchanged && !anew)
            vouched.insert(folder.name, figuresOf(folder.modifiedMs, known->entry));
        unrecorded = unrecorded || anew || !wasRecorded;
        FoundBackup backup;
        backup.folder = folder;
        backup.toWalk = anew || (!unchanged && !wasRecorded);
        backup.entry = backup.toWalk ? backupRow(folder, zone)
                       : unchanged   ? known->entry
                                     : recordedBackup(backupRow(folder, zone), *record);
        found.append(std::move(backup));
    }
    // The newest first, as they are shown: the rows at the top of the list are measured first.
    std::sort(found.begin(), found.end(),
              [](const FoundBackup &a, const FoundBackup &b) { return a.entry.created > b.entry.created; });
    const qsizetype toWalk =
        std::count_if(found.cbegin(), found.cend(), [](const FoundBackup &backup) { return backup.toWalk; });
    if (measuring.progress && toWalk > 0) {
        QList<BackupEntry> rows;
        rows.reserve(found.size());
        for (const FoundBackup &backup : std::as_const(found))
            rows.append(backup.entry);
        measuring.progress->done = int(found.size() - toWalk);
        measuring.progress->total = int(found.size());
        measuring.progress->rowsFound(rows);
    }

    // Whether each backup holds the game's saves, before any walk: what a restore needs, told for
    // every row while the walks of thousands of backups take minutes. One look into each.
    if (measuring.progress && toWalk > 0) {
        for (FoundBackup &backup : found) {
            if (!backup.toWalk)
                continue;
            if (cancel && *cancel)
                break;
            backup.entry.hasTitle = holdsSavesOf(backup.folder.path, titleIds);
            backup.entry.titleKnown = true;
            measuring.progress->measured(backup.entry);
        }
    }

    FiguresKeeper keeper(userDataDir, titleIds, std::move(vouched), misplaced, measuring.keepEvery);
    for (FoundBackup &backup : found) {
        if (!backup.toWalk)
            continue;
        if (measuring.beforeWalk)
            measuring.beforeWalk();
        if (cancel && *cancel)
            break;
        // Only a whole backup was measured, and the mark of an incomplete copy, had it come since,
        // would have moved the folder's time: a look for it in each of thousands of backups would
        // cost the cold start a read of each one's folder.
        const Folder &folder = backup.folder;
        if (backupState(folder.name, Platform::EntryKind::Folder, folder.path) == BackupState::Incomplete) {
            incompleteSeen.underOwnName = true;
            backup.incomplete = true;
        } else {
            const BackupEntry entry = measureBackup(backup.entry, titleIds, cancel);
            // A walk cut short measured less than the backup holds.
            if (cancel && *cancel)
                break;
            backup.entry = entry;
            keeper.add(folder.name, figuresOf(folder.modifiedMs, entry));
            if (measuring.progress)
                measuring.progress->measured(entry);
        }
        if (measuring.progress)
            ++measuring.progress->done;
    }
    keeper.finish(!unrecorded);
    if (cancel && *cancel)
        return {};

    QList<BackupEntry> entries;
    entries.reserve(found.size());
    BackupMeasurements current;
    for (const FoundBackup &backup : std::as_const(found)) {
        if (backup.incomplete)
            continue;
        entries.append(backup.entry);
        if (measured)
            current.insert(backup.folder.path, {backup.folder.modifiedMs, backup.entry});
    }
    if (measured)
        *measured = std::move(current);
    if (incomplete)
        *incomplete = incompleteSeen;
    return entries;
}

// Both stamps are read with QDir rather than the listing's helpers: a look is no listing, and
// tests count what the listings read.
QByteArray savesStamp(const QString &userDataDir, QStringList *folders)
{
    QCryptographicHash digest(QCryptographicHash::Sha1);
    const QString home = savesFolder(userDataDir);
    if (folders && QFileInfo(home).isDir())
        *folders = {home};
    const QStringList users = QDir(home).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &user : users) {
        const QFileInfo savedata(home + u'/' + user + QStringLiteral("/savedata"));
        const qint64 modified = savedata.isDir() ? savedata.lastModified().toMSecsSinceEpoch() : -1;
        digest.addData(user.toUtf8().append('\t').append(QByteArray::number(modified)).append('\n'));
        if (folders && modified >= 0)
            folders->append(savedata.filePath());
    }
    return digest.result();
}

QByteArray backupsStamp(const QString &userDataDir)
{
    QStringList names =
        QDir(backupsFolder(userDataDir))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    names.removeIf([](const QString &name) { return name.startsWith(QLatin1Char('.')); });
    names.sort();
    QCryptographicHash digest(QCryptographicHash::Sha1);
    for (const QString &name : std::as_const(names))
        digest.addData(name.toUtf8().append('\n'));
    return digest.result();
}

QString backupFiguresPath(const QString &userDataDir)
{
    return backupsFolder(userDataDir) + QStringLiteral("/.launcher-backup-figures");
}

qint64 backupTimeFromName(const QString &name, qint64 fallbackMs)
{
    return backupTimeFromName(name, fallbackMs, QTimeZone::systemTimeZone());
}

qint64 backupTimeFromName(const QString &name, qint64 fallbackMs, const QTimeZone &zone)
{
    for (const QStringView layout : {u"yyyyMMdd_HHmmss", u"yyyy-MM-dd_HH-mm-ss"}) {
        if (const std::optional<QDateTime> time = timeByLayout(name, layout, zone))
            return time->toMSecsSinceEpoch();
    }
    return fallbackMs;
}

} // namespace Launcher
