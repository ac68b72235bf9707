// The saves and backups as the page lists them: users, titles and slots, backups with their kept
// figures, refreshes, and the manager's properties.

#include "savestestsupport.h"

#include "editionbuilder.h"
#include "propertysnapshot.h"

#include "game/cancelflag.h"
#include "game/formatsize.h"
#include "game/paths.h"
#include "saves/backupwriter.h"
#include "saves/savefolders_p.h"
#include "waitbound.h"

#include <QAbstractItemModelTester>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPersistentModelIndex>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimeZone>

#include <cstdio>
#include <ctime>
#include <thread>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace Launcher;
using namespace TestSupport;
using namespace SavesTests;

namespace {

// Moves a folder's own time an hour back, so that a later change at its top gives it another
// time even where timestamps are coarse.
void ageFolder(const QString &path)
{
    std::error_code error;
    const std::filesystem::path folder(path.toStdU16String());
    const auto time = std::filesystem::last_write_time(folder, error);
    QVERIFY(!error);
    std::filesystem::last_write_time(folder, time - std::chrono::hours(1), error);
    QVERIFY(!error);
}

#ifdef Q_OS_LINUX
// This test program started again to list the backups while strace watches it (see main).
const char listingMode[] = "--listing-for-trace";

// The saves page's listing at a launcher's start on userData (after the look for a repair), made
// in this process; with beforeAnyWalk it ends where the first backup's walk would begin.
int listForTrace(const QString &userData, bool beforeAnyWalk)
{
    GameProfile profile;
    profile.titleIds = {titleId};
    SaveManager manager;
    if (beforeAnyWalk)
        manager.setBeforeBackupWalk([] { _exit(0); });
    manager.setGame(&profile, userData);
    manager.refresh();
    if (!QTest::qWaitFor([&manager] { return manager.backupsListed() && !manager.backupsLoading(); },
                         TestSupport::kWaitBoundMs))
        return 2;
    QThreadPool::globalInstance()->waitForDone();
    return 0;
}

// What a traced listing asked of the system by path (strace's %file calls).
struct TracedListing
{
    qint64 calls = 0;
    QStringList backupCalls; // those that named one of the backups, or a path in one
    QString error;
};

TracedListing traceListing(const QString &userData, bool beforeAnyWalk)
{
    TracedListing traced;
    const TracedCalls calls =
        traceThisProgram({QString::fromLatin1(listingMode), userData, QString::number(int(beforeAnyWalk))});
    traced.error = calls.error;
    // The status of a descriptor already open (the C library's check of each folder it lists)
    // names nothing and looks nowhere.
    const QRegularExpression namesABackup(QStringLiteral("\"([^\"]*/)?20250101_\\d{6}"));
    const QRegularExpression ofADescriptor(QStringLiteral("^\\d+\\s+\\w+\\(\\d+, \"\","));
    for (const QString &line : calls.calls) {
        if (ofADescriptor.match(line).hasMatch())
            continue;
        ++traced.calls;
        if (namesABackup.match(line).hasMatch())
            traced.backupCalls.append(line);
    }
    return traced;
}
#endif

} // namespace

class SavesListingTest : public SavesFixture
{
    Q_OBJECT

private Q_SLOTS:
    void listSavesReadsUsersTitlesAndSlots();
    void backupTimeFromName_data();
    void backupTimeFromName();
    void listBackupsCountsOnlyTheGamesSaves();
    void uniquePathSkipsTakenNames();
    void listingMeasuresOnlyNewOrChangedBackups();
    void spoiledFiguresCostOnlyAWalk_data();
    void spoiledFiguresCostOnlyAWalk();
    void keptFiguresAreNeitherBackupNorSaveNorLeftover();
    void linksInsideBackupsAreNeverFollowed();
    void refreshWithoutGameDoesNothing();
    void onlyTheLatestRefreshApplies();
    void aListingOfThePreviousGameNeverFillsTheNext();
    void mapsAndPropertiesFollowTheLanguage();
    void setLockedAlwaysNotifies();
    void propertiesNotifyOncePerChange_data();
    void propertiesNotifyOncePerChange();
    void savesShowBeforeTheBackupsAreMeasured();
    void onlyTheRefreshWalksKnownBackupsAgain();
    void refreshReadsWhatChangedDeepInsideABackup_data();
    void refreshReadsWhatChangedDeepInsideABackup();
    void cancelledJobsStopAndReportNothing_data();
    void cancelledJobsStopAndReportNothing();
    void aWalkCutShortKeepsWhatItMeasured_data();
    void aWalkCutShortKeepsWhatItMeasured();
    void aLongWalkKeepsItsFiguresEverySecond();
    void rowsShowAtOnceAndFillInAsMeasured();
    void everyRowTellsWhetherItHoldsTheGamesSavesBeforeAnyWalk();
    void eachBackupIsLookedAtOnceForEachThingTheListingNeeds();
    void aLanguageChosenDuringTheListingShowsInItsRows();
    void theBackupsModelChangesOnlyWhatChanged();
    void aPageThatOpensListsOnlyWhenNothingIs_data();
    void aPageThatOpensListsOnlyWhenNothingIs();
};

void SavesListingTest::listSavesReadsUsersTitlesAndSlots()
{
    const QString newest = slotPath(home(), QStringLiteral("Trophies"), titleId, QStringLiteral("NEW"));
    const QString older = slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("OLD"));
    const QString empty = slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("EMPTY"));
    writeSlot(newest, QStringLiteral("Newest"), true, "new");
    writeSlot(older, QString(), false, "older bytes");
    QVERIFY(writeFile(older + QStringLiteral("/sce_sys/param.sfo.broken"), "x"));
    QVERIFY(QDir().mkpath(empty));
    writeSlot(slotPath(home(), QStringLiteral("trophies"), titleId, QStringLiteral("T")),
              QStringLiteral("No"), false, "t");
    writeSlot(slotPath(home(), QStringLiteral("1000"), otherTitleId, QStringLiteral("X")),
              QStringLiteral("No"), false, "x");
    setModified(newest + QStringLiteral("/data.bin"), QDateTime::currentDateTime().addDays(1));
    setModified(older + QStringLiteral("/data.bin"), QDateTime::currentDateTime().addDays(-10));
    setModified(older + QStringLiteral("/sce_sys/param.sfo.broken"),
                QDateTime::currentDateTime().addDays(-10));

    const QList<SaveEntry> saves = listSaves(m_userData, {titleId});

    QCOMPARE(saves.size(), 3);
    QCOMPARE(saves[0].user, QStringLiteral("Trophies"));
    QCOMPARE(saves[0].dir, QStringLiteral("NEW"));
    QCOMPARE(saves[0].path, newest);
    QCOMPARE(saves[0].title, QStringLiteral("Newest"));
    QCOMPARE(saves[0].subtitle, QStringLiteral("Newest sub"));
    QCOMPARE(saves[0].detail, QStringLiteral("Newest detail"));
    QCOMPARE(saves[0].icon, newest + QStringLiteral("/sce_sys/icon0.png"));

    QCOMPARE(saves[1].dir, QStringLiteral("OLD"));
    QVERIFY(saves[1].title.isEmpty() && saves[1].subtitle.isEmpty() && saves[1].detail.isEmpty());
    QVERIFY(saves[1].icon.isEmpty());
    QCOMPARE(saves[1].size, qint64(12));
    QVERIFY(saves[1].modified > 0 && saves[1].modified < saves[0].modified);

    QCOMPARE(saves[2].dir, QStringLiteral("EMPTY"));
    QCOMPARE(saves[2].size, qint64(0));
    QCOMPARE(saves[2].modified, qint64(0));

    QVERIFY(listSaves(m_dir->path() + QStringLiteral("/missing"), {titleId}).isEmpty());
}

void SavesListingTest::backupTimeFromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("zone");    // TZ while the name is read; empty: the machine's own
    QTest::addColumn<QDateTime>("expected"); // the local time, in that zone; invalid: the fallback

    const QDateTime noon(QDate(2025, 1, 1), QTime(12, 0, 0));
    QTest::newRow("compact with suffix") << "20250101_120000_launcher" << QByteArray() << noon;
    QTest::newRow("compact with counter") << "20250101_120000_before_restore_2" << QByteArray() << noon;
    QTest::newRow("compact alone") << "20250101_120000" << QByteArray() << noon;
    QTest::newRow("dashed with tail")
        << "2024-12-31_23-59-59_old" << QByteArray() << QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59));
    QTest::newRow("no date") << "old" << QByteArray() << QDateTime();
    QTest::newRow("month 13") << "20251301_000000" << QByteArray() << QDateTime();
    QTest::newRow("hour 24") << "20250101_240000" << QByteArray() << QDateTime();
    QTest::newRow("29 February of a common year") << "20250229_120000" << QByteArray() << QDateTime();
    QTest::newRow("date not at the start") << "x20250101_120000" << QByteArray() << QDateTime();
    QTest::newRow("too few digits") << "2025011_120000" << QByteArray() << QDateTime();
    QTest::newRow("cut short") << "20250101_1200" << QByteArray() << QDateTime();
    QTest::newRow("dashes of one layout, digits of the other")
        << "2025-01-01_120000" << QByteArray() << QDateTime();
    QTest::newRow("a sign among the digits") << "2025-1-01_12-00-00" << QByteArray() << QDateTime();
    // The time of year moves the offset where the clocks change, by an hour or by half of one.
    QTest::newRow("summer in New York")
        << "20250701_120000" << QByteArray("America/New_York") << QDateTime(QDate(2025, 7, 1), QTime(12, 0));
    QTest::newRow("winter in New York") << "2025-01-15_08-30-00" << QByteArray("America/New_York")
                                        << QDateTime(QDate(2025, 1, 15), QTime(8, 30));
    QTest::newRow("summer on Lord Howe") << "20250115_235959" << QByteArray("Australia/Lord_Howe")
                                         << QDateTime(QDate(2025, 1, 15), QTime(23, 59, 59));
    QTest::newRow("winter on Lord Howe") << "20250715_000000" << QByteArray("Australia/Lord_Howe")
                                         << QDateTime(QDate(2025, 7, 15), QTime(0, 0));
}

void SavesListingTest::backupTimeFromName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, expected);
    const QByteArray machineZone = qgetenv("TZ");
    const auto restoreZone = qScopeGuard([&] {
        if (machineZone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", machineZone);
        tzset();
    });
    if (!zone.isEmpty()) {
        QVERIFY2(QTimeZone(zone).isValid(), "the time zone data (tzdata) is missing");
        qputenv("TZ", zone);
        tzset();
    }
    // The local time as the C library reads it, in the zone set now.
    const auto local = [](const QDateTime &time) {
        return QDateTime(time.date(), time.time(), Qt::LocalTime).toMSecsSinceEpoch();
    };
    const qint64 fallback = 42;
    QCOMPARE(Launcher::backupTimeFromName(name, fallback), expected.isValid() ? local(expected) : fallback);
}

void SavesListingTest::listBackupsCountsOnlyTheGamesSaves()
{
    const QString dated = backupsRoot() + QStringLiteral("/20250101_120000_launcher");
    writeSlot(slotPath(dated, QStringLiteral("1000"), titleId, QStringLiteral("A")), QStringLiteral("A"),
              false, QByteArray(100, 'a'));
    writeSlot(slotPath(dated, QStringLiteral("trophies"), titleId, QStringLiteral("B")), QStringLiteral("B"),
              false, QByteArray(50, 'b'));
    writeSlot(slotPath(dated, QStringLiteral("1000"), otherTitleId, QStringLiteral("C")), QStringLiteral("C"),
              false, QByteArray(1000, 'c'));
    const QString undated = backupsRoot() + QStringLiteral("/old");
    writeSlot(slotPath(undated, QStringLiteral("1000"), otherTitleId, QStringLiteral("C")),
              QStringLiteral("C"), false, "c");
    QVERIFY(QFile::link(dated, backupsRoot() + QStringLiteral("/20260101_000000_link")));

    const QList<BackupEntry> backups = listBackups(m_userData, {titleId});

    QCOMPARE(backups.size(), 2);
    const BackupEntry &old = backups[0]; // dated by its folder: today, after 2025
    QCOMPARE(old.name, QStringLiteral("old"));
    QCOMPARE(old.saves, 0);
    QVERIFY(!old.hasTitle);
    QCOMPARE(old.size, qint64(0));
    QCOMPARE(old.created, QFileInfo(undated).fileTime(QFileDevice::FileModificationTime).toMSecsSinceEpoch());

    const BackupEntry &launcher = backups[1];
    QCOMPARE(launcher.name, QStringLiteral("20250101_120000_launcher"));
    QCOMPARE(launcher.path, dated);
    QCOMPARE(launcher.saves, 2);
    QVERIFY(launcher.hasTitle);
    const qint64 sfoBytes = QFileInfo(slotPath(dated, QStringLiteral("1000"), titleId, QStringLiteral("A")) +
                                      QStringLiteral("/sce_sys/param.sfo"))
                                .size();
    QCOMPARE(launcher.size, 150 + 2 * sfoBytes);
    QCOMPARE(launcher.created, QDateTime(QDate(2025, 1, 1), QTime(12, 0, 0)).toMSecsSinceEpoch());
}

void SavesListingTest::uniquePathSkipsTakenNames()
{
    const QString base = m_dir->path() + QStringLiteral("/name");
    QCOMPARE(uniquePath(base), base);
    QVERIFY(QDir().mkpath(base));
    QCOMPARE(uniquePath(base), base + QStringLiteral("_2"));
    QVERIFY(writeFile(base + QStringLiteral("_2"), "a file takes the name too"));
    QCOMPARE(uniquePath(base), base + QStringLiteral("_3"));
    // Nothing could be made or moved where a link stands, whether it leads anywhere or not.
    QVERIFY(QFile::link(m_dir->path() + QStringLiteral("/nowhere"), base + QStringLiteral("_3")));
    QCOMPARE(uniquePath(base), base + QStringLiteral("_4"));
}

// A written backup does not change: a listing walks only the backups it has not measured yet
// and those whose folder changed. (Bytes added deep inside a measured backup, which its folder
// does not notice, show that it was not walked again.)
void SavesListingTest::listingMeasuresOnlyNewOrChangedBackups()
{
    const QString first = buildOneSlotBackup();
    ageFolder(first);
    const qint64 firstSize = listBackups(m_userData, {titleId}).value(0).size;
    BackupMeasurements measured;
    QCOMPARE(listBackups(m_userData, {titleId}, &measured).value(0).size, firstSize);
    QCOMPARE(measured.size(), 1);

    const QString firstData =
        slotPath(first, QStringLiteral("1000"), titleId, QStringLiteral("S")) + QStringLiteral("/data.bin");
    QVERIFY(writeFile(firstData, QByteArray(1000, 'x')));
    const QString second = backupsRoot() + QStringLiteral("/29990101_000000_launcher"); // newer than "b"
    writeSlot(slotPath(second, QStringLiteral("1000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
              false, QByteArray(70, 'y'));

    QList<BackupEntry> backups = listBackups(m_userData, {titleId}, &measured);
    QCOMPARE(backups.size(), 2);
    QCOMPARE(backups[0].path, second); // measured: it is new
    QCOMPARE(backups[0].size, listBackups(m_userData, {titleId}).value(0).size);
    QCOMPARE(backups[1].path, first);
    QCOMPARE(backups[1].size, firstSize); // taken as measured before

    // A folder whose own time moved (here a user added at its top) is walked again, and a
    // backup that is gone is forgotten.
    QVERIFY(QDir().mkpath(first + QStringLiteral("/2000")));
    QVERIFY(QDir(second).removeRecursively());
    backups = listBackups(m_userData, {titleId}, &measured);
    QCOMPARE(backups.size(), 1);
    QCOMPARE(backups[0].size, firstSize + 1000 - 1);
    QCOMPARE(measured.keys(), QList<QString>{first});
}

namespace {

// What a backups' row shows, for comparing two listings.
QStringList rowsOf(const QList<BackupEntry> &backups)
{
    QStringList rows;
    for (const BackupEntry &backup : backups)
        rows.append(QStringLiteral("%1 %2 %3 bytes, %4 saves, %5")
                        .arg(backup.path)
                        .arg(backup.created)
                        .arg(backup.size)
                        .arg(backup.saves)
                        .arg(QLatin1String(backup.hasTitle ? "the title" : "no title")));
    return rows;
}

// The entries directly in folder, as a listing of it reads their statuses.
qint64 entriesIn(const QString &folder)
{
    return QDir(folder)
        .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
        .size();
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The kept figures with one backup's size replaced and the digest made to fit, when withDigest.
QByteArray withSizeOf(const QByteArray &figures, const QByteArray &backup, qint64 size, bool withDigest)
{
    QList<QByteArray> lines = figures.split('\n');
    for (QByteArray &line : lines) {
        QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 6 && fields[0] == "backup" && fields[1] == backup) {
            fields[3] = QByteArray::number(size);
            line = fields.join('\t');
        }
    }
    if (!withDigest)
        return lines.join('\n');
    lines.removeLast(); // after the digest's line end
    lines.removeLast(); // the digest
    const QByteArray body = lines.join('\n') + '\n';
    return body + "digest\t" + QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex() + '\n';
}

// What happens to the figures kept beside the backups, or to the backup they tell of.
enum class Spoil {
    Missing,
    CutShort,
    FigureChanged,
    AnotherVersion,
    OtherTitles,
    FolderInItsPlace,
    PipeInItsPlace,
    BackupChanged,
    BackupReplaced
};

} // namespace

void SavesListingTest::spoiledFiguresCostOnlyAWalk_data()
{
    QTest::addColumn<Spoil>("spoil");
    // What stood at the file's name and was set aside, else empty.
    QTest::addColumn<QString>("setAside");
    // The backup "b" holds more than it did at the first listing.
    QTest::addColumn<bool>("backupGrew");
    // The file beside the backups.
    QTest::newRow("missing") << Spoil::Missing << QString() << false;
    QTest::newRow("cut short") << Spoil::CutShort << QString() << false;
    QTest::newRow("a figure changed") << Spoil::FigureChanged << QString() << false;
    QTest::newRow("of another version, whole") << Spoil::AnotherVersion << QString() << false;
    QTest::newRow("written for other Title IDs") << Spoil::OtherTitles << QString() << false;
    QTest::newRow("a folder at its name: set aside once")
        << Spoil::FolderInItsPlace << QStringLiteral("folder") << false;
#ifdef Q_OS_LINUX
    QTest::newRow("a named pipe at its name: never waited for, set aside once")
        << Spoil::PipeInItsPlace << QStringLiteral("pipe") << false;
#endif
    // The backup it tells of.
    QTest::newRow("the backup's folder changed since") << Spoil::BackupChanged << QString() << true;
    QTest::newRow("another backup under that name") << Spoil::BackupReplaced << QString() << true;
}

namespace {

// What stands at path, as the set-aside rows name it.
QString entryKind(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return QStringLiteral("folder");
#ifdef Q_OS_LINUX
    struct stat status = {};
    if (lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode))
        return QStringLiteral("pipe");
#endif
    return info.isFile() ? QStringLiteral("file") : QStringLiteral("nothing");
}

} // namespace

// Whatever happened to the figures kept beside the backups, a listing shows what the backups hold:
// a record it cannot vouch for only costs a walk of the backup, after which it is kept again.
// What stands at the file's name and is no file is set aside once, so that the walk is not made
// again at every start.
void SavesListingTest::spoiledFiguresCostOnlyAWalk()
{
    QFETCH(Spoil, spoil);
    QFETCH(QString, setAside);
    QFETCH(bool, backupGrew);
    const QString backup = buildOneSlotBackup();
    const QString other = backupsRoot() + QStringLiteral("/20250101_120000_launcher");
    writeSlot(slotPath(other, QStringLiteral("2000"), titleId, QStringLiteral("T")), QStringLiteral("T"),
              false, QByteArray(700, 't'));
    // A change to either folder now moves its time.
    ageFolder(backup);
    ageFolder(other);
    const QList<BackupEntry> first = listBackups(m_userData, {titleId});
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0].path, backup); // dated by its folder: the newer
    const QString figures = backupFiguresPath(m_userData);
    const QByteArray kept = bytesOf(figures);
    QVERIFY(!kept.isEmpty());
    const qint64 wrongSize = first[0].size + 1000;

    switch (spoil) {
    case Spoil::Missing:
        QVERIFY(QFile::remove(figures));
        break;
    case Spoil::CutShort:
        QVERIFY(writeFile(figures, kept.left(kept.size() - 10)));
        break;
    case Spoil::FigureChanged:
        QVERIFY(writeFile(figures, withSizeOf(kept, "b", wrongSize, false)));
        break;
    case Spoil::AnotherVersion: {
        QByteArray newer = withSizeOf(kept, "b", wrongSize, false);
        newer.replace("launcher-backup-figures\t1\n", "launcher-backup-figures\t2\n");
        QVERIFY(writeFile(figures, withSizeOf(newer, "b", wrongSize, true)));
        break;
    }
    case Spoil::OtherTitles:
        // Of the other title, neither backup holds a save.
        QCOMPARE(listBackups(m_userData, {otherTitleId}).value(1).saves, 0);
        break;
    case Spoil::FolderInItsPlace:
        QVERIFY(QFile::remove(figures));
        QVERIFY(QDir().mkpath(figures + QStringLiteral("/inside")));
        break;
    case Spoil::PipeInItsPlace:
#ifdef Q_OS_LINUX
        QVERIFY(QFile::remove(figures));
        QCOMPARE(mkfifo(QFile::encodeName(figures).constData(), 0644), 0);
#endif
        break;
    case Spoil::BackupChanged:
        writeSlot(slotPath(backup, QStringLiteral("3000"), titleId, QStringLiteral("U")), QStringLiteral("U"),
                  false, QByteArray(2000, 'u'));
        break;
    case Spoil::BackupReplaced:
        QVERIFY(QDir(backup).removeRecursively());
        writeSlot(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("R")), QStringLiteral("R"),
                  false, QByteArray(3000, 'r'));
        break;
    }
    const QList<BackupEntry> listed = listBackups(m_userData, {titleId});
    QCOMPARE(listed.size(), 2);

    const QString asideName = QFileInfo(figures).fileName() + QStringLiteral(".damaged-");
    const QStringList aside = namesStartingWith(backupsRoot(), asideName);
    QCOMPARE(aside.size(), setAside.isEmpty() ? 0 : 1);
    if (!setAside.isEmpty())
        QCOMPARE(entryKind(backupsRoot() + u'/' + aside.constFirst()), setAside); // kept as it was

    // Kept again, whole: the next listing reads the backups folder and nothing inside a backup, and
    // sets nothing aside again.
    const FolderReads before = folderReads();
    QCOMPARE(rowsOf(listBackups(m_userData, {titleId})), rowsOf(listed));
    QCOMPARE(folderReads().statuses - before.statuses, entriesIn(backupsRoot()));
    QCOMPARE(namesStartingWith(backupsRoot(), asideName), aside);
    QVERIFY(QFile::remove(figures));
    // Against a listing that has nothing to go by.
    QCOMPARE(rowsOf(listed), rowsOf(listBackups(m_userData, {titleId})));
    if (backupGrew) {
        QCOMPARE(listed[0].path, backup); // its time is now
        QVERIFY(listed[0].size > first[0].size);
    } else {
        QCOMPARE(rowsOf(listed), rowsOf(first));
    }
}

// The figures kept beside the backups are no backup, no save and nothing for a repair to settle:
// a restore copies none of them into the saves, and its safety copy is listed and kept as well.
void SavesListingTest::keptFiguresAreNeitherBackupNorSaveNorLeftover()
{
    buildSaves();
    const QString backup = buildOneSlotBackup();
    QCOMPARE(listBackups(m_userData, {titleId}).size(), 1);
    QVERIFY(QFileInfo(backupFiguresPath(m_userData)).isFile());
    QVERIFY(!needsRepair(m_userData, {titleId}));
    QVERIFY(!hasLeftoversToRemove(m_userData, {titleId}));

    RestoreReport report;
    QVERIFY2(restoreBackup(m_userData, {titleId}, backup, &report, fixedNow),
             qPrintable(report.error.text(false)));
    const QString name = QFileInfo(backupFiguresPath(m_userData)).fileName();
    QVERIFY(!anyNameContains(home(), name));
    QVERIFY(!anyNameContains(report.safetyCopy, name));
    const QList<BackupEntry> listed = listBackups(m_userData, {titleId});
    QCOMPARE(listed.size(), 2);
    const auto safety = std::find_if(listed.cbegin(), listed.cend(), [&](const BackupEntry &entry) {
        return entry.path == report.safetyCopy;
    });
    QVERIFY(safety != listed.cend());
    QCOMPARE(safety->saves, 3);
    QVERIFY(QFile::remove(backupFiguresPath(m_userData)));
    QCOMPARE(rowsOf(listBackups(m_userData, {titleId})), rowsOf(listed));
    QVERIFY(!needsRepair(m_userData, {titleId}));
    QVERIFY(!hasLeftoversToRemove(m_userData, {titleId}));
}

// A user, savedata or slot folder of the saves kept elsewhere (a synced folder) is listed and
// backed up as the folder it leads to; a link inside a backup leads out of it, and is neither
// measured nor restored.
void SavesListingTest::linksInsideBackupsAreNeverFollowed()
{
    buildSaves();
    const QString outside = m_dir->path() + QStringLiteral("/outside");
    writeSlot(slotPath(outside, QStringLiteral("9"), titleId, QStringLiteral("FAR")), QStringLiteral("Far"),
              false, QByteArray(4096, 'f'));
    QVERIFY(QFile::link(outside + QStringLiteral("/9"), home() + QStringLiteral("/9")));
    QVERIFY(QFile::link(outside + QStringLiteral("/9/savedata/") + titleId + QStringLiteral("/FAR"),
                        home() + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/FAR")));
    QVERIFY(QDir().mkpath(home() + QStringLiteral("/3000")));
    QVERIFY(QFile::link(outside + QStringLiteral("/9/savedata"), home() + QStringLiteral("/3000/savedata")));
    const QString backup = buildOneSlotBackup();
    QVERIFY(QFile::link(outside + QStringLiteral("/9"), backup + QStringLiteral("/9")));
    QVERIFY(QDir().mkpath(backup + QStringLiteral("/5000/savedata")));
    QVERIFY(QFile::link(outside + QStringLiteral("/9/savedata/") + titleId,
                        backup + QStringLiteral("/5000/savedata/") + titleId));

    QStringList listed;
    for (const SaveEntry &entry : listSaves(m_userData, {titleId}))
        listed.append(entry.user + u'/' + entry.dir);
    listed.sort();
    QCOMPARE(listed, QStringList({QStringLiteral("1000/FAR"), QStringLiteral("1000/SAVE0"),
                                  QStringLiteral("1000/SAVE1"), QStringLiteral("2000/SAVE0"),
                                  QStringLiteral("3000/FAR"), QStringLiteral("9/FAR")}));
    const BackupEntry measured = listBackups(m_userData, {titleId}).value(0);
    QCOMPARE(measured.saves, 1);
    QCOMPARE(measured.size, listBackups(m_userData, {titleId}).value(0).size);
    QVERIFY(measured.size < 4096);

    QString copy;
    QVERIFY(createBackup(m_userData, QStringLiteral("_launcher"), &copy, nullptr, fixedNow));
    QVERIFY(!QFileInfo(copy + QStringLiteral("/9")).isSymLink());
    QVERIFY(QFileInfo::exists(slotPath(copy, QStringLiteral("9"), titleId, QStringLiteral("FAR"))));
    QVERIFY(QFileInfo::exists(slotPath(copy, QStringLiteral("3000"), titleId, QStringLiteral("FAR"))));
    QVERIFY(!QFileInfo(slotPath(copy, QStringLiteral("1000"), titleId, QStringLiteral("FAR"))).isSymLink());
    QVERIFY(QFileInfo::exists(slotPath(copy, QStringLiteral("1000"), titleId, QStringLiteral("FAR")) +
                              QStringLiteral("/data.bin")));

    // A restore would replace the synced slot (see tst_savelinks): it goes first.
    QVERIFY(QFile::remove(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("FAR"))));
    RestoreReport report;
    QVERIFY(restoreBackup(m_userData, {titleId}, backup, &report, fixedNow));
    QCOMPARE(report.restored,
             QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)});
    QVERIFY(QFileInfo(home() + QStringLiteral("/9")).isSymLink());
}

void SavesListingTest::refreshWithoutGameDoesNothing()
{
    SaveManager manager;
    QSignalSpy busy(&manager, &SaveManager::busyChanged);
    QSignalSpy changed(&manager, &SaveManager::changed);
    manager.refresh();
    manager.backupNow();
    manager.restore(backupsRoot() + QStringLiteral("/x"));
    manager.setGame(&m_profile, QString());
    changed.clear();
    manager.refresh();
    deliverEveryJobsReport();
    QCOMPARE(busy.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!manager.busy());
    QVERIFY(manager.savesRoot().isEmpty());
    QVERIFY(manager.backupsRoot().isEmpty());
}

void SavesListingTest::onlyTheLatestRefreshApplies()
{
    buildSaves();
    const QString otherUserData = m_dir->path() + QStringLiteral("/other");
    writeSlot(slotPath(otherUserData + QStringLiteral("/home"), QStringLiteral("9"), titleId,
                       QStringLiteral("ONLY")),
              QStringLiteral("Only"), false, "x");

    auto manager = makeManager();
    QList<bool> busyAtEachNotify;
    connect(manager.get(), &SaveManager::busyChanged, this,
            [&] { busyAtEachNotify.append(manager->busy()); });
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    // Hold every pool thread but one, so the stale listing is the one that reports first.
    QThreadPool *pool = QThreadPool::globalInstance();
    QSemaphore release;
    const int held = pool->maxThreadCount() - 1;
    for (int i = 0; i < held; ++i)
        pool->start([&release] { release.acquire(); });
    auto releaseHeld = qScopeGuard([&] { release.release(held); });

    manager->refresh();
    manager->setGame(&m_profile, otherUserData);
    manager->refresh();
    // setGame, then the latest listing's saves and backups
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 3, TestSupport::kWaitBoundMs);

    // The stale listing ends while the new game is looked at for a repair, which its listing follows.
    QCOMPARE(busyAtEachNotify, QList<bool>({true, true, false, true, false}));
    const QVariantList saves = manager->saves();
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves[0].toMap().value(QStringLiteral("dir")).toString(), QStringLiteral("ONLY"));
    releaseHeld.dismiss();
    release.release(held);
    deliverEveryJobsReport();
    QCOMPARE(changed.count(), 3);
}

// A search that finds no game while the last game's listing still runs: the lists stay empty
// and the manager is no longer busy once that listing ends.
void SavesListingTest::aListingOfThePreviousGameNeverFillsTheNext()
{
    buildSaves();
    auto manager = makeManager();
    QList<bool> busyAtEachNotify;
    connect(manager.get(), &SaveManager::busyChanged, this,
            [&] { busyAtEachNotify.append(manager->busy()); });
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    manager->refresh();
    manager->setGame(nullptr, QString());
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();

    QCOMPARE(busyAtEachNotify, QList<bool>({true, false}));
    QCOMPARE(changed.count(), 1); // the change of game only
    QVERIFY(manager->saves().isEmpty());
    QVERIFY(manager->backups().isEmpty());
}

void SavesListingTest::mapsAndPropertiesFollowTheLanguage()
{
    const QString slot = slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0"));
    writeSlot(slot, QStringLiteral("Gate"), true, QByteArray(2 * 1024 * 1024, 'x'));
    QVERIFY(QDir().mkpath(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("EMPTY"))));
    writeSlot(slotPath(backupsRoot() + QStringLiteral("/20250101_120000"), QStringLiteral("1000"), titleId,
                       QStringLiteral("A")),
              QStringLiteral("A"), false, "a");

    auto manager = makeManager();
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);

    QCOMPARE(manager->savesRoot(), QDir::toNativeSeparators(home()));
    QCOMPARE(manager->backupsRoot(), QDir::toNativeSeparators(backupsRoot()));
    const QVariantList saves = manager->saves();
    QCOMPARE(saves.size(), 2);
    const QVariantMap full = saves[0].toMap();
    QCOMPARE(full.value(QStringLiteral("path")).toString(), QDir::toNativeSeparators(slot));
    QCOMPARE(full.value(QStringLiteral("icon")).toString(),
             QUrl::fromLocalFile(slot + QStringLiteral("/sce_sys/icon0.png")).toString());
    QVERIFY(full.value(QStringLiteral("modified")).toDateTime().isValid());
    QVERIFY(full.value(QStringLiteral("size")).toString().endsWith(QStringLiteral(" MB")));
    const QVariantMap empty = saves[1].toMap();
    QCOMPARE(empty.value(QStringLiteral("icon")).toString(), QString());
    QVERIFY(!empty.value(QStringLiteral("modified")).toDateTime().isValid());
    QCOMPARE(empty.value(QStringLiteral("size")).toString(), QStringLiteral("0 B"));

    const QVariantMap backup = manager->backups().value(0).toMap();
    QCOMPARE(backup.value(QStringLiteral("name")).toString(), QStringLiteral("20250101_120000"));
    QCOMPARE(backup.value(QStringLiteral("saves")).toInt(), 1);
    QCOMPARE(backup.value(QStringLiteral("hasTitle")).toBool(), true);
    QCOMPARE(backup.value(QStringLiteral("created")).toDateTime(),
             QDateTime(QDate(2025, 1, 1), QTime(12, 0, 0)));

    const QString english = manager->totalSize();
    QVERIFY(english.endsWith(QStringLiteral(" MB")));
    manager->setRussian(true);
    QCOMPARE(manager->totalSize(), QString(english)
                                       .replace(QLatin1Char('.'), QLatin1Char(','))
                                       .replace(QStringLiteral("MB"), QStringLiteral("МБ")));
    QCOMPARE(manager->saves()[1].toMap().value(QStringLiteral("size")).toString(), QStringLiteral("0 Б"));
}

void SavesListingTest::setLockedAlwaysNotifies()
{
    SaveManager manager;
    QSignalSpy busy(&manager, &SaveManager::busyChanged);
    manager.setLocked(true);
    manager.setLocked(true);
    manager.setLocked(false);
    QCOMPARE(busy.count(), 3);
    QVERIFY(!manager.locked());
}

namespace {

enum class Operation {
    SetGameOther,
    SetGameSame,
    SetGameSettled,
    Repair,
    RepairAfterTheGame,
    Refresh,
    RefreshAgain,
    RefreshSettled,
    RefreshFromDiskSettled,
    RefreshWithoutFolder,
    Lock,
    LockAgain,
    Backup,
    BackupWhileBusy,
    RestoreLocked,
    Russian,
    English
};

} // namespace

void SavesListingTest::propertiesNotifyOncePerChange_data()
{
    // busy and locked at each busyChanged, as "idle" or "busy" and "open" or "locked"; backupsLoading
    // at each backupsLoadingChanged, as "loading" or "loaded"; changingFiles at each
    // changingFilesChanged, as "changing" or "still"; the repair's state at each repairingChanged,
    // as "none", "repairing" or what it waits for.
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("changed");
    QTest::addColumn<QStringList>("busyNotifies");
    QTest::addColumn<QStringList>("loadingNotifies");
    QTest::addColumn<QStringList>("changingNotifies");
    QTest::addColumn<QStringList>("repairNotifies");
    QTest::addColumn<int>("finished");

    const QStringList none;
    const QStringList loading{"loading"};
    const QStringList loadedAfter{"loading", "loaded"};
    const QStringList changing{"changing"};
    const QStringList changedBack{"changing", "still"};
    // Choosing a game starts the look for a repair, on the pool: the lists wait for it.
    QTest::newRow("another game") << Operation::SetGameOther << 1 << QStringList{"busy/open"} << none
                                  << changing << none << 0;
    QTest::newRow("the same game again empties the lists")
        << Operation::SetGameSame << 1 << QStringList{"busy/open"} << none << changing << none << 0;
    QTest::newRow("a look that finds nothing")
        << Operation::SetGameSettled << 1 << QStringList{"busy/open", "idle/open"} << none << changedBack
        << none << 0;
    QTest::newRow("a repair, then its listing")
        << Operation::Repair << 3 << QStringList{"busy/open", "idle/open", "busy/open", "idle/open"}
        << loadedAfter << changedBack << QStringList{"repairing", "none"} << 1;
    QTest::newRow("a repair that waits for the game, then runs")
        << Operation::RepairAfterTheGame << 5
        << QStringList{"busy/open", "idle/open", "busy/open", "idle/open",
                       "busy/open", "idle/open", "busy/open", "idle/open"}
        << QStringList{"loading", "loaded", "loading", "loaded"} << changedBack
        << QStringList{"repairing", "Game", "repairing", "none"} << 1;
    QTest::newRow("refresh started") << Operation::Refresh << 0 << QStringList{"busy/open"} << loading << none
                                     << none << 0;
    // A listing never waits for another; the interface is told again although busy stays set.
    QTest::newRow("refresh asked while one runs")
        << Operation::RefreshAgain << 0 << QStringList{"busy/open"} << none << none << none << 0;
    // The saves are shown first, the backups when they are measured.
    QTest::newRow("refresh applied") << Operation::RefreshSettled << 2
                                     << QStringList{"busy/open", "idle/open"} << loadedAfter << none << none
                                     << 0;
    // The player's Refresh walks every backup again, told the same way.
    QTest::newRow("the player's refresh applied")
        << Operation::RefreshFromDiskSettled << 2 << QStringList{"busy/open", "idle/open"} << loadedAfter
        << none << none << 0;
    QTest::newRow("refresh without a saves folder")
        << Operation::RefreshWithoutFolder << 0 << none << none << none << none << 0;
    QTest::newRow("game started") << Operation::Lock << 0 << QStringList{"idle/locked"} << none << none
                                  << none << 0;
    QTest::newRow("locked again") << Operation::LockAgain << 0 << QStringList{"idle/locked"} << none << none
                                  << none << 0;
    QTest::newRow("backup, then its refresh")
        << Operation::Backup << 2 << QStringList{"busy/open", "idle/open", "busy/open", "idle/open"}
        << loadedAfter << changedBack << none << 1;
    QTest::newRow("backup while a listing runs")
        << Operation::BackupWhileBusy << 0 << none << none << none << none << 0;
    QTest::newRow("restore while the game runs")
        << Operation::RestoreLocked << 0 << none << none << none << none << 1;
    QTest::newRow("language switched") << Operation::Russian << 1 << none << none << none << none << 0;
    QTest::newRow("the same language again") << Operation::English << 0 << none << none << none << none << 0;
}

// Counts each notify signal over one operation, and checks that no property the interface reads
// changes its value without its notify signal.
void SavesListingTest::propertiesNotifyOncePerChange()
{
    QFETCH(Operation, operation);
    QFETCH(int, changed);
    QFETCH(QStringList, busyNotifies);
    QFETCH(QStringList, loadingNotifies);
    QFETCH(QStringList, changingNotifies);
    QFETCH(QStringList, repairNotifies);
    QFETCH(int, finished);

    buildSaves();
    const QString otherUserData = m_dir->path() + QStringLiteral("/other");
    auto gameRuns = std::make_shared<std::atomic_bool>(operation == Operation::RepairAfterTheGame);
    auto manager = makeManager();
    manager->setGameRunningCheck([gameRuns] { return gameRuns->load(); });
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && !manager->isChangingFiles(), TestSupport::kWaitBoundMs);
    switch (operation) {
    case Operation::SetGameSame:
        manager->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        break;
    case Operation::RefreshAgain:
    case Operation::BackupWhileBusy:
        manager->refresh();
        break;
    case Operation::RefreshWithoutFolder:
        manager->setGame(&m_profile, QString());
        break;
    case Operation::LockAgain:
    case Operation::RestoreLocked:
        manager->setLocked(true);
        break;
    case Operation::Repair:
    case Operation::RepairAfterTheGame:
        // User 1000's saves set aside by a restore that ended there.
        QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                              live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
        break;
    default:
        break;
    }

    const NotifyRecorder recorder(manager.get());
    QSignalSpy changedSpy(manager.get(), &SaveManager::changed);
    QSignalSpy finishedSpy(manager.get(), &SaveManager::operationFinished);
    QStringList busySeen;
    connect(manager.get(), &SaveManager::busyChanged, this, [&] {
        busySeen.append(QStringLiteral("%1/%2").arg(QLatin1String(manager->busy() ? "busy" : "idle"),
                                                    QLatin1String(manager->locked() ? "locked" : "open")));
    });
    QStringList loadingSeen;
    connect(manager.get(), &SaveManager::backupsLoadingChanged, this,
            [&] { loadingSeen.append(QLatin1String(manager->backupsLoading() ? "loading" : "loaded")); });
    QStringList changingSeen;
    connect(manager.get(), &SaveManager::changingFilesChanged, this,
            [&] { changingSeen.append(QLatin1String(manager->isChangingFiles() ? "changing" : "still")); });
    QStringList repairSeen;
    connect(manager.get(), &SaveManager::repairingChanged, this, [&] {
        const RepairWait wait = manager->repairWait();
        repairSeen.append(!manager->repairing() ? QStringLiteral("none")
                          : wait == RepairWait::NotWaiting
                              ? QStringLiteral("repairing")
                              : QString::fromLatin1(QMetaEnum::fromType<RepairWait>().valueToKey(int(wait))));
    });

    switch (operation) {
    case Operation::SetGameOther:
        manager->setGame(&m_profile, otherUserData);
        break;
    case Operation::SetGameSame:
        manager->setGame(&m_profile, m_userData);
        break;
    case Operation::SetGameSettled:
        manager->setGame(&m_profile, m_userData);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && !manager->isChangingFiles(), TestSupport::kWaitBoundMs);
        break;
    case Operation::Repair:
        manager->setGame(&m_profile, m_userData);
        QVERIFY(finishedSpy.wait(TestSupport::kWaitBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        break;
    case Operation::RepairAfterTheGame:
        manager->setGame(&m_profile, m_userData);
        manager->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager) && manager->repairWait() == RepairWait::Game,
                                 TestSupport::kWaitBoundMs);
        *gameRuns = false;
        manager->retryRepair();
        QVERIFY(finishedSpy.wait(TestSupport::kWaitBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        break;
    case Operation::Refresh:
    case Operation::RefreshAgain:
    case Operation::RefreshWithoutFolder:
        manager->refresh();
        break;
    case Operation::RefreshSettled:
        manager->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        break;
    case Operation::RefreshFromDiskSettled:
        manager->refreshFromDisk();
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        break;
    case Operation::Lock:
    case Operation::LockAgain:
        manager->setLocked(true);
        break;
    case Operation::Backup:
        manager->backupNow();
        QVERIFY(finishedSpy.wait(TestSupport::kWaitBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        break;
    case Operation::BackupWhileBusy:
        manager->backupNow();
        break;
    case Operation::RestoreLocked:
        manager->restore(backupsRoot() + QStringLiteral("/20250101_120000"));
        break;
    case Operation::Russian:
    case Operation::English:
        manager->setRussian(operation == Operation::Russian);
        break;
    }
    QCOMPARE(changedSpy.size(), changed);
    QCOMPARE(busySeen.join(u','), busyNotifies.join(u','));
    QCOMPARE(loadingSeen.join(u','), loadingNotifies.join(u','));
    QCOMPARE(changingSeen.join(u','), changingNotifies.join(u','));
    QCOMPARE(repairSeen.join(u','), repairNotifies.join(u','));
    QCOMPARE(finishedSpy.size(), finished);
    QCOMPARE(recorder.unannouncedChanges(), QStringList());
}

// Listing the saves takes a moment, measuring many large backups may take minutes: the saves are
// shown as soon as they are known, and the backups (the earlier list meanwhile) when measured.
void SavesListingTest::savesShowBeforeTheBackupsAreMeasured()
{
    buildSaves();
    buildOneSlotBackup();
    auto manager = makeManager();
    QStringList seen;
    connect(manager.get(), &SaveManager::changed, this, [&] {
        seen.append(QStringLiteral("%1 saves, %2 backups, %3, %4")
                        .arg(manager->saves().size())
                        .arg(manager->backups().size())
                        .arg(QLatin1String(manager->busy() ? "busy" : "idle"),
                             QLatin1String(manager->backupsLoading() ? "loading" : "loaded")));
    });

    manager->refresh();
    QVERIFY(manager->backupsLoading());
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);

    QCOMPARE(seen, QStringList({"3 saves, 0 backups, idle, loading", "3 saves, 1 backups, idle, loaded",
                                "3 saves, 1 backups, idle, loading", "3 saves, 1 backups, idle, loaded"}));
}

// The listings of the start and after a backup take each backup's figures from where its first
// listing kept them, and walk only a backup new since (here the launcher's own); the player's
// Refresh walks every backup again.
void SavesListingTest::onlyTheRefreshWalksKnownBackupsAgain()
{
    buildSaves();
    const QString old = buildOneSlotBackup();
    auto manager = makeManager();
    const auto sizeOf = [&manager](const QString &path) {
        for (const QVariant &backup : manager->backups()) {
            const QVariantMap map = backup.toMap();
            if (map.value(QStringLiteral("path")).toString() == QDir::toNativeSeparators(path))
                return map.value(QStringLiteral("size")).toString();
        }
        return QStringLiteral("not listed");
    };
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    const QString before = sizeOf(old);
    QVERIFY(before.endsWith(QStringLiteral(" B")));

    FolderReads reads = folderReads();
    QCOMPARE(listSaves(m_userData, {titleId}).size(), 3);
    const qint64 savesStatuses = folderReads().statuses - reads.statuses;
    reads = folderReads();
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(folderReads().statuses - reads.statuses, savesStatuses + entriesIn(backupsRoot()));
    QCOMPARE(sizeOf(old), before);

    // Grown where the folder's own time does not show it: what the old backup shows next tells
    // whether it was walked again.
    QVERIFY(writeFile(slotPath(old, QStringLiteral("1000"), titleId, QStringLiteral("S")) +
                          QStringLiteral("/sce_sys/deeper/grown.bin"),
                      QByteArray(3 * 1024 * 1024, 'g')));
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->backupNow();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(manager->backups().size(), 2);
    QCOMPARE(sizeOf(old), before);
    for (const QVariant &backup : manager->backups()) {
        const QVariantMap map = backup.toMap();
        if (map.value(QStringLiteral("path")).toString() != QDir::toNativeSeparators(old))
            QCOMPARE(map.value(QStringLiteral("saves")).toInt(), 3); // walked: it is new
    }

    manager->refreshFromDisk();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(manager->backups().size(), 2);
    QVERIFY2(sizeOf(old) != before, qPrintable(sizeOf(old)));
}

namespace {

enum class DeepChange { Grown, SlotsDeleted };

// The bytes of the files under folder, as the disk holds them.
qint64 bytesUnder(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        bytes += QFileInfo(it.next()).size();
    return bytes;
}

} // namespace

void SavesListingTest::refreshReadsWhatChangedDeepInsideABackup_data()
{
    QTest::addColumn<DeepChange>("change");
    QTest::addColumn<int>("savesAfter");
    QTest::newRow("48 MiB added deep inside") << DeepChange::Grown << 40;
    QTest::newRow("5 of its 40 slots deleted") << DeepChange::SlotsDeleted << 35;
}

// A change deep inside a backup moves no folder's time that a listing looks at: the listings
// that keep figures show the backup as it was, and the player's Refresh, which walks every backup
// again, shows it as it is. Meanwhile the row keeps its figures; afterwards the kept figures are
// the new ones, so that the next start shows them without a walk.
void SavesListingTest::refreshReadsWhatChangedDeepInsideABackup()
{
    QFETCH(DeepChange, change);
    QFETCH(int, savesAfter);
    const QString backup = backupsRoot() + QStringLiteral("/b");
    for (int i = 0; i < 40; ++i)
        writeSlot(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S%1").arg(i)),
                  QStringLiteral("S"), false, QByteArray(1000, 's'));
    for (const QString &other :
         {QStringLiteral("20250101_120000_launcher"), QStringLiteral("20250102_120000")})
        writeSlot(
            slotPath(backupsRoot() + u'/' + other, QStringLiteral("2000"), titleId, QStringLiteral("T")),
            QStringLiteral("T"), false, "t");
    const QString titleFolder = backup + QStringLiteral("/1000/savedata/") + titleId;
    auto manager = makeManager();
    const auto row = [&manager, &backup] {
        for (const QVariant &entry : manager->backups()) {
            const QVariantMap map = entry.toMap();
            if (map.value(QStringLiteral("path")).toString() == QDir::toNativeSeparators(backup))
                return QStringLiteral("%1, %2 saves")
                    .arg(map.value(QStringLiteral("size")).toString())
                    .arg(map.value(QStringLiteral("saves")).toInt());
        }
        return QStringLiteral("not listed");
    };
    const auto asOnDisk = [&titleFolder](int saves) {
        return QStringLiteral("%1, %2 saves").arg(formatSize(bytesUnder(titleFolder), false)).arg(saves);
    };
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    const QString before = row();
    QCOMPARE(before, asOnDisk(40));

    switch (change) {
    case DeepChange::Grown: {
        const QString deep = slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S0")) +
                             QStringLiteral("/sce_sys/deeper");
        QVERIFY(QDir().mkpath(deep));
        QFile grown(deep + QStringLiteral("/grown.bin"));
        QVERIFY(grown.open(QIODevice::WriteOnly));
        QVERIFY(grown.resize(48 * 1024 * 1024));
        break;
    }
    case DeepChange::SlotsDeleted:
        for (int i = 35; i < 40; ++i)
            QVERIFY(QDir(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S%1").arg(i)))
                        .removeRecursively());
        break;
    }
    const QString after = asOnDisk(savesAfter);
    QVERIFY(after != before);
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(row(), before);

    QStringList shown;
    connect(manager.get(), &SaveManager::changed, this, [&] { shown.append(row()); });
    QList<std::pair<int, int>> progress;
    connect(manager.get(), &SaveManager::measuringChanged, this, [&] {
        progress.append({manager->backupsMeasured(), manager->backupsToMeasure()});
    });
    manager->refreshFromDisk();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    // The row shows its old figures until its walk has measured the new ones, then those.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.constLast(), after);
    const qsizetype firstAfter = shown.indexOf(after);
    for (qsizetype i = 0; i < shown.size(); ++i)
        QCOMPARE(shown.at(i), i < firstAfter ? before : after);
    // Told as counts of the three backups, and nothing once the walk has ended.
    for (const auto &[measured, toMeasure] : std::as_const(progress)) {
        QVERIFY(toMeasure == 0 || toMeasure == 3);
        QVERIFY(measured <= toMeasure);
    }
    QCOMPARE(manager->backupsMeasured(), 0);
    QCOMPARE(manager->backupsToMeasure(), 0);
    manager.reset();

    // Kept for the next start, which reads the backups folder and nothing inside a backup.
    const FolderReads reads = folderReads();
    const QList<BackupEntry> next = listBackups(m_userData, {titleId});
    QCOMPARE(folderReads().statuses - reads.statuses, entriesIn(backupsRoot()));
    const auto listed = std::find_if(next.cbegin(), next.cend(),
                                     [&](const BackupEntry &entry) { return entry.path == backup; });
    QVERIFY(listed != next.cend());
    QCOMPARE(listed->size, bytesUnder(titleFolder));
    QCOMPARE(listed->saves, savesAfter);

    // A walk of every backup counts each of them, done of found.
    BackupsProgress counted;
    BackupsMeasuring everything;
    everything.figures = KeptFigures::Ignored;
    everything.progress = &counted;
    listBackups(m_userData, {titleId}, nullptr, nullptr, nullptr, everything);
    QCOMPARE(counted.done.load(), 3);
    QCOMPARE(counted.total.load(), 3);
}

namespace {

enum class Job { Listing, Backup, Restore };

} // namespace

void SavesListingTest::cancelledJobsStopAndReportNothing_data()
{
    QTest::addColumn<Job>("job");
    QTest::newRow("listing") << Job::Listing;
    QTest::newRow("backup: no half backup is left") << Job::Backup;
    QTest::newRow("restore: the saves stay as they were") << Job::Restore;
}

// The window closes while a job runs: the job stops at its next file, leaves the saves and the
// backups as they were, and nothing is reported or listed afterwards.
void SavesListingTest::cancelledJobsStopAndReportNothing()
{
    QFETCH(Job, job);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    const auto before = treeHash(m_userData);
    auto manager = makeManager();
    HeldClock clock(*manager);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    switch (job) {
    case Job::Listing:
        manager->refresh();
        break;
    case Job::Backup:
        manager->backupNow();
        break;
    case Job::Restore:
        manager->restore(backup);
        break;
    }
    QVERIFY(manager->busy());
    manager->cancelJobs();
    clock.release(); // the backup or restore starts copying only now
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    deliverEveryJobsReport();

    QCOMPARE(finished.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(manager->saves().isEmpty());
    QCOMPARE(treeHash(m_userData), before);
}

namespace {

// Backups named by the days of January 2025, the latest newest, each with one slot of its own size.
QStringList buildDatedBackups(const QString &backupsRoot, int count)
{
    QStringList paths;
    for (int day = 1; day <= count; ++day) {
        const QString backup =
            backupsRoot + QStringLiteral("/202501%1_120000").arg(day, 2, 10, QLatin1Char('0'));
        writeSlot(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S")), QStringLiteral("S"),
                  false, QByteArray(100 + day, 'b'));
        paths.prepend(backup);
    }
    return paths;
}

QString rowFacts(const QVariant &row)
{
    const QVariantMap map = row.toMap();
    return map.value(QStringLiteral("measured")).toBool()
               ? QStringLiteral("%1 %2")
                     .arg(map.value(QStringLiteral("size")).toString())
                     .arg(map.value(QStringLiteral("saves")).toInt())
               : QStringLiteral("not measured");
}

} // namespace

void SavesListingTest::aWalkCutShortKeepsWhatItMeasured_data()
{
    QTest::addColumn<bool>("killed");
    QTest::newRow("the process killed mid-walk") << true;
    QTest::newRow("the window closed mid-walk") << false;
}

// A first walk of a long history, cut short by a kill or a close: what it had measured is in the
// figures file, and the next listing walks only the rest, and shows every backup as it is.
void SavesListingTest::aWalkCutShortKeepsWhatItMeasured()
{
    QFETCH(bool, killed);
    constexpr int backups = 12;
    constexpr int measuredFirst = 5;
    buildDatedBackups(backupsRoot(), backups);

    BackupsMeasuring cutShort;
    int walks = 0;
#ifdef Q_OS_LINUX
    if (killed) {
        // Written after each backup: the kill comes right before the walk after the fifth.
        cutShort.keepEvery = std::chrono::milliseconds(0);
        cutShort.beforeWalk = [&walks] {
            if (++walks > measuredFirst)
                _exit(0);
        };
        QCOMPARE(waitForChild(runInChild(
                     [&] { listBackups(m_userData, {titleId}, nullptr, nullptr, nullptr, cutShort); })),
                 0);
    }
#else
    if (killed)
        QSKIP("a killed process is forked on Linux only");
#endif
    if (!killed) {
        CancelFlag cancel(false);
        cutShort.beforeWalk = [&] {
            if (++walks > measuredFirst)
                cancel = true;
        };
        QVERIFY(listBackups(m_userData, {titleId}, nullptr, &cancel, nullptr, cutShort).isEmpty());
    }

    HeldWalk counted(0);
    BackupsMeasuring next;
    next.beforeWalk = counted.hook();
    const QList<BackupEntry> listed = listBackups(m_userData, {titleId}, nullptr, nullptr, nullptr, next);
    QCOMPARE(counted.walks(), backups - measuredFirst);
    BackupsMeasuring everything;
    everything.figures = KeptFigures::Ignored;
    QCOMPARE(rowsOf(listed),
             rowsOf(listBackups(m_userData, {titleId}, nullptr, nullptr, nullptr, everything)));
}

// A walk that runs longer than a second has what it measured in the figures file by then, before
// it ends: a kill later costs only what was measured since. The walk is made to last that second
// between its first and second backups.
void SavesListingTest::aLongWalkKeepsItsFiguresEverySecond()
{
    buildDatedBackups(backupsRoot(), 3);
    const QString figures = backupFiguresPath(m_userData);
    QVERIFY(!QFileInfo::exists(figures));
    constexpr std::chrono::milliseconds aSecond(1000);
    QElapsedTimer sinceTheWalkStarted;
    int walks = 0;
    bool keptBeforeTheLastWalk = false;
    BackupsMeasuring measuring; // the listing's own interval
    measuring.beforeWalk = [&] {
        ++walks;
        if (walks == 1)
            sinceTheWalkStarted.start();
        else if (walks == 2)
            std::this_thread::sleep_for(aSecond - std::chrono::milliseconds(sinceTheWalkStarted.elapsed()));
        else if (walks == 3)
            keptBeforeTheLastWalk = QFileInfo::exists(figures);
    };
    QCOMPARE(listBackups(m_userData, {titleId}, nullptr, nullptr, nullptr, measuring).size(), 3);
    QCOMPARE(walks, 3);
    QVERIFY2(keptBeforeTheLastWalk,
             "the figures of a walk that ran for a second were in the file before it ended");
}

// Beside a long history with no figures kept, the backups' rows show as soon as the backups
// folder is listed, not measured; the newest are measured first, and each row's figures and the
// count of those measured fill in while the others are still being walked.
void SavesListingTest::rowsShowAtOnceAndFillInAsMeasured()
{
    buildSaves();
    const QStringList backups = buildDatedBackups(backupsRoot(), 4);
    const QString newest =
        QStringLiteral("%1 1").arg(formatSize(listBackups(m_userData, {titleId}).value(0).size, false));
    QVERIFY(QFile::remove(backupFiguresPath(m_userData))); // that listing's own
    auto manager = makeManager();
    HeldWalk held(2);
    manager->setBeforeBackupWalk(held.hook());
    manager->refresh();
    const auto shown = [&manager] {
        QStringList rows;
        for (const QVariant &row : manager->backups())
            rows.append(rowFacts(row));
        return QStringLiteral("%1 of %2: %3")
            .arg(manager->backupsMeasured())
            .arg(manager->backupsToMeasure())
            .arg(rows.join(QStringLiteral(", ")));
    };
    const QString midWalk =
        QStringLiteral("1 of 4: %1, not measured, not measured, not measured").arg(newest);
    QTRY_COMPARE_WITH_TIMEOUT(shown(), midWalk, TestSupport::kWaitBoundMs);
    QVERIFY(manager->backupsLoading());
    QCOMPARE(manager->backups().value(3).toMap().value(QStringLiteral("path")).toString(),
             QDir::toNativeSeparators(backups.last()));

    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    for (const QVariant &row : manager->backups())
        QVERIFY2(row.toMap().value(QStringLiteral("measured")).toBool(), qPrintable(rowFacts(row)));
    QCOMPARE(manager->backupsToMeasure(), 0);
}

// Beside backups no walk has measured yet, every row tells whether it holds the game's saves
// before the first walk starts (Restore needs no more), and the walks then find the same.
void SavesListingTest::everyRowTellsWhetherItHoldsTheGamesSavesBeforeAnyWalk()
{
    buildSaves();
    const auto backup = [this](int day) {
        return backupsRoot() + QStringLiteral("/202501%1_120000").arg(day, 2, 10, QLatin1Char('0'));
    };
    writeSlot(slotPath(backup(6), QStringLiteral("1000"), titleId, QStringLiteral("A")), QStringLiteral("A"),
              false, "a");
    writeSlot(slotPath(backup(5), QStringLiteral("1000"), otherTitleId, QStringLiteral("B")),
              QStringLiteral("B"), false, "b");
    // Only a hidden folder and a file in the title's folder: no slot.
    QVERIFY(QDir().mkpath(slotPath(backup(4), QStringLiteral("1000"), titleId, QStringLiteral(".hidden"))));
    QVERIFY(writeFile(slotPath(backup(4), QStringLiteral("1000"), titleId, QStringLiteral("file")), "f"));
    // Every folder in a backup counts as a user, "trophies" too.
    writeSlot(slotPath(backup(3), QStringLiteral("trophies"), titleId, QStringLiteral("T")),
              QStringLiteral("T"), false, "t");
    // Links lead out of a backup: a savedata folder and a user that are links hold nothing.
    QVERIFY(QDir().mkpath(backup(2) + QStringLiteral("/1000")));
    QVERIFY(
        QFile::link(home() + QStringLiteral("/1000/savedata"), backup(2) + QStringLiteral("/1000/savedata")));
    QVERIFY(QDir().mkpath(backup(1)));
    QVERIFY(QFile::link(home() + QStringLiteral("/1000"), backup(1) + QStringLiteral("/1000")));
    const QString expected =
        QStringLiteral("20250106_120000 saves, 20250105_120000 none, 20250104_120000 none, "
                       "20250103_120000 saves, 20250102_120000 none, 20250101_120000 none");

    auto manager = makeManager();
    HeldWalk held(1);
    manager->setBeforeBackupWalk(held.hook());
    manager->refresh();
    const auto told = [&manager](bool measured) {
        QStringList rows;
        for (const QVariant &row : manager->backups()) {
            const QVariantMap map = row.toMap();
            if (map.value(QStringLiteral("measured")).toBool() != measured)
                return QStringLiteral("%1 measured: %2")
                    .arg(map.value(QStringLiteral("name")).toString())
                    .arg(!measured);
            rows.append(map.value(QStringLiteral("name")).toString() +
                        (!map.value(QStringLiteral("titleKnown")).toBool() ? QStringLiteral(" looking")
                         : map.value(QStringLiteral("hasTitle")).toBool()  ? QStringLiteral(" saves")
                                                                           : QStringLiteral(" none")));
        }
        return rows.join(QStringLiteral(", "));
    };
    QTRY_COMPARE_WITH_TIMEOUT(told(false), expected, TestSupport::kWaitBoundMs);
    QCOMPARE(held.walks(), 1); // held before it read anything

    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(told(true), expected);
}

// Beside thousands of backups, what the listing needs of each backup is read once, as the system
// sees it (strace on a child that lists, so that a look added by Qt, the C library or a call of
// our own shows): its kind and time from the listing of the backups folder, and, before any walk
// where no figures are kept, one look for the game's saves in it. Nothing else the listing does
// costs a look per backup (a row's time once read the system's zone file, every row).
void SavesListingTest::eachBackupIsLookedAtOnceForEachThingTheListingNeeds()
{
#ifndef Q_OS_LINUX
    QSKIP("the system's calls are counted by strace");
#else
    buildSaves();
    constexpr int backups = 1000;
    // What the program's own start costs, loading Qt and its plugins: far below a call per backup.
    constexpr int startCalls = 600;
    for (int i = 0; i < backups; ++i) {
        const QString backup = backupsRoot() + QStringLiteral("/20250101_%1").arg(i, 6, 10, QLatin1Char('0'));
        QVERIFY(writeFile(slotPath(backup, QStringLiteral("1000"), titleId, QStringLiteral("S")) +
                              QStringLiteral("/data.bin"),
                          "d"));
    }
    const auto told = [](const TracedListing &traced) {
        return QStringLiteral("%1 calls, %2 named a backup, the first: %3")
            .arg(traced.calls)
            .arg(traced.backupCalls.size())
            .arg(traced.backupCalls.mid(0, 4).join(QStringLiteral("; ")));
    };

    // No figures kept: the listing of the backups folder and the look for the game's saves.
    TracedListing traced = traceListing(m_userData, true);
    QVERIFY2(traced.error.isEmpty(), qPrintable(traced.error));
    QVERIFY2(traced.backupCalls.size() <= 2 * backups, qPrintable(told(traced)));
    // The look goes down from the backup it opened: user, savedata, the title's folder.
    QVERIFY2(traced.calls <= 5 * backups + startCalls, qPrintable(told(traced)));

    // The figures kept: the listing of the backups folder alone.
    QCOMPARE(listBackups(m_userData, {titleId}).size(), backups);
    traced = traceListing(m_userData, false);
    QVERIFY2(traced.error.isEmpty(), qPrintable(traced.error));
    QVERIFY2(traced.backupCalls.size() <= backups, qPrintable(told(traced)));
    QVERIFY2(traced.calls <= backups + startCalls, qPrintable(told(traced)));

    // One backup more: its walk, and the figures written with it, look at none of the others.
    QVERIFY(writeFile(slotPath(backupsRoot() + QStringLiteral("/20250102_000000"), QStringLiteral("1000"),
                               titleId, QStringLiteral("S")) +
                          QStringLiteral("/data.bin"),
                      "d"));
    traced = traceListing(m_userData, false);
    QVERIFY2(traced.error.isEmpty(), qPrintable(traced.error));
    QVERIFY2(traced.backupCalls.size() <= backups, qPrintable(told(traced)));
    QVERIFY2(traced.calls <= backups + startCalls, qPrintable(told(traced)));
#endif
}

// The listing builds the rows on its own thread in the language of its start: a language chosen
// meanwhile is the one its rows show, in the model as in backups().
void SavesListingTest::aLanguageChosenDuringTheListingShowsInItsRows()
{
    buildSaves();
    buildDatedBackups(backupsRoot(), 2);
    auto manager = makeManager();
    HeldWalk held(1);
    manager->setBeforeBackupWalk(held.hook());
    manager->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(held.walks(), 1, TestSupport::kWaitBoundMs);
    manager->setRussian(true);
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);

    const QVariantList rows = manager->backupsModel()->rows();
    QCOMPARE(rows.size(), 2);
    for (const QVariant &row : rows) {
        const QString size = row.toMap().value(QStringLiteral("size")).toString();
        QVERIFY2(size.endsWith(QStringLiteral("Б")), qPrintable(size));
    }
    QCOMPARE(rows, manager->backups());
}

namespace {

// The rows a model's dataChanged signals told, in the order told.
QList<int> toldRows(const QSignalSpy &changes)
{
    QList<int> rows;
    for (const QList<QVariant> &arguments : changes) {
        const int last = arguments.at(1).toModelIndex().row();
        for (int row = arguments.at(0).toModelIndex().row(); row <= last; ++row)
            rows.append(row);
    }
    return rows;
}

QList<int> rowsFrom(int first, int last)
{
    QList<int> rows;
    for (int row = first; row <= last; ++row)
        rows.append(row);
    return rows;
}

} // namespace

// The backups' model takes each listing by key and a walk's figures row by row: the rows that
// stay are the same rows (a view keeps their delegates, its current row and the focus in them),
// and a walk's figures change the rows measured alone, while the list is not told anew.
void SavesListingTest::theBackupsModelChangesOnlyWhatChanged()
{
    buildSaves();
    constexpr int count = 28; // days of one month: the names tell their times
    constexpr int measuredFirst = 3;
    const QStringList paths = buildDatedBackups(backupsRoot(), count);
    auto manager = makeManager();
    KeyedListModel *model = manager->backupsModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const auto measuredRows = [&] {
        QList<int> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row).data(model->roleNames().key("measured")).toBool())
                rows.append(row);
        }
        return rows;
    };
    HeldWalk held(measuredFirst + 1);
    manager->setBeforeBackupWalk(held.hook());
    QSignalSpy inserted(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(model, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(model, &QAbstractItemModel::dataChanged);
    QSignalSpy listTold(manager.get(), &SaveManager::backupsChanged);

    // A first walk, held after the newest backups: every row shows, those measured fill in.
    manager->refresh();
    QTRY_COMPARE_WITH_TIMEOUT(measuredRows(), rowsFrom(0, measuredFirst - 1), kWaitBoundMs);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(model->rowCount(), count);
    // Every row's look for the game's saves, and the figures of those measured.
    QList<int> toldFirst = toldRows(changes);
    std::sort(toldFirst.begin(), toldFirst.end());
    toldFirst.erase(std::unique(toldFirst.begin(), toldFirst.end()), toldFirst.end());
    QCOMPARE(toldFirst, rowsFrom(0, count - 1));
    QCOMPARE(listTold.count(), 1); // the rows handed over; their figures came through the model alone
    QList<QPersistentModelIndex> held0;
    for (int row = 0; row < count; ++row)
        held0.append(QPersistentModelIndex(model->index(row)));
    changes.clear();

    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), kWaitBoundMs);
    QCOMPARE(measuredRows(), rowsFrom(0, count - 1));
    QList<int> told = toldRows(changes);
    std::sort(told.begin(), told.end());
    QCOMPARE(told, rowsFrom(measuredFirst, count - 1));
    QCOMPARE(inserted.count() + removed.count() + moved.count() + reset.count(), 1);
    QCOMPARE(model->rows(), manager->backups());

    // A newer backup, the oldest gone: one row comes at the top, one goes at the end, and the
    // others are the same rows, their figures kept.
    writeSlot(slotPath(backupsRoot() + QStringLiteral("/20250301_120000"), QStringLiteral("1000"), titleId,
                       QStringLiteral("S")),
              QStringLiteral("S"), false, "newest");
    QVERIFY(QDir(paths.last()).removeRecursively());
    inserted.clear();
    changes.clear();
    manager->refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), kWaitBoundMs);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.first().at(1).toInt(), count - 1);
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.first().at(1).toInt(), 0);
    QCOMPARE(inserted.first().at(2).toInt(), 0);
    QCOMPARE(moved.count() + reset.count(), 0);
    for (const int row : toldRows(changes))
        QCOMPARE(row, 0); // the new one alone, maybe measured after it showed
    const int pathRole = model->roleNames().key("path");
    QVERIFY(!held0.last().isValid());
    for (int row = 0; row + 1 < count; ++row) {
        QCOMPARE(held0.at(row).row(), row + 1);
        QCOMPARE(held0.at(row).data(pathRole).toString(), QDir::toNativeSeparators(paths.at(row)));
    }
    QCOMPARE(model->rows(), manager->backups());
}

void SavesListingTest::aPageThatOpensListsOnlyWhenNothingIs_data()
{
    QTest::addColumn<bool>("whileWalking"); // the pages open while the start's listing walks
    QTest::addColumn<int>("pagesOpening");
    QTest::addColumn<int>("listings");
    QTest::newRow("the page opens while the start's listing walks the backups") << true << 1 << 1;
    QTest::newRow("the page opens after the start's listing") << false << 1 << 1;
    QTest::newRow("a second page opens (another concept's)") << false << 2 << 2;
}

// The saves page asks for the lists when it opens: the start's listing, under way or done, is the
// one it shows, rather than list the backups a second time; a page that opens after that lists.
void SavesListingTest::aPageThatOpensListsOnlyWhenNothingIs()
{
    QFETCH(bool, whileWalking);
    QFETCH(int, pagesOpening);
    QFETCH(int, listings);
    buildSaves();
    constexpr int backups = 3;
    buildDatedBackups(backupsRoot(), backups);
    auto manager = makeManager();
    HeldWalk held(whileWalking ? 1 : 0);
    manager->setBeforeBackupWalk(held.hook());
    const ListingCount listed;

    manager->refresh(); // the start's
    if (whileWalking)
        QTRY_COMPARE_WITH_TIMEOUT(held.walks(), 1, TestSupport::kWaitBoundMs);
    for (int page = 0; page < pagesOpening; ++page) {
        if (!whileWalking)
            QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        manager->refreshIfIdle();
    }
    held.release();
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    QCOMPARE(listed.count(), listings);
    // The figures kept, no backup walked twice.
    QCOMPARE(held.walks(), backups);
    QCOMPARE(manager->backups().size(), backups);
}

int main(int argc, char *argv[])
{
#ifdef Q_OS_LINUX
    if (argc == 4 && qstrcmp(argv[1], listingMode) == 0) {
        QCoreApplication app(argc, argv);
        return listForTrace(QString::fromLocal8Bit(argv[2]), qstrcmp(argv[3], "1") == 0);
    }
#endif
    QGuiApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    SavesListingTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_saveslisting.moc"
