// Saves kept elsewhere behind a link (a synced user, savedata or title folder): listed and backed
// up as the folders they lead to, never replaced or reached through by a restore; a backup that
// would hold no save of the game is never made; the restore journal's leftovers are cleared.

#include "editionbuilder.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include "game/filefailure.h"
#include "game/gameprofile.h"
#include "saves/backupwriter.h"
#include "saves/savelisting.h"
#include "saves/savemanager.h"
#include "saves/saverestore.h"
#include "saves/savesbackup.h"
#include "waitbound.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace Launcher;
using namespace TestSupport;

namespace {

// Runs the save listing, backup and restore code on real folder trees whose saves partly sit
// behind symbolic links. Each test starts from an empty user data folder in its own temporary
// directory, writes slots with writeSlot, and ties folders under a sibling "sync" folder into the
// saves with makeLink. Several tests take a filesBelow snapshot before the call and compare it
// afterwards, so a change on either side of a link shows up as a difference. Most tests call the
// functions directly, while the one about backups without saves goes through SaveManager and waits
// for its signal.
const QString titleId = QStringLiteral("ZKVA40021");
// Handed to the backup and restore calls made directly here, so the names they build do not depend
// on the real clock. It gives the stamp 20260314_092653.
const QDateTime fixedNow(QDate(2026, 3, 14), QTime(9, 26, 53));

// Every file below root by relative path and content, and every folder as "dir"; a link is
// recorded as a link, never looked through.
QMap<QString, QByteArray> filesBelow(const QString &root)
{
    // A sorted map, so two trees compare equal whatever order the file system hands their entries
    // out in.
    QMap<QString, QByteArray> tree;
    // Hidden and System are both needed: on Unix, Qt leaves a link that leads nowhere out of a
    // listing without System. FollowSymlinks is absent, so the walk does not descend into linked
    // folders.
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString key = QDir(root).relativeFilePath(path);
        // The link test has to come first, because isDir() looks through a link and would record a
        // linked folder as a plain "dir".
        if (info.isSymLink())
            tree.insert(key, "link:" + info.symLinkTarget().toUtf8());
        else if (info.isDir())
            tree.insert(key, "dir");
        else
            tree.insert(key, fileBytes(path));
    }
    return tree;
}

// The names directly in folder, hidden ones included.
QStringList namesIn(const QString &folder)
{
    // A folder that does not exist gives an empty list too, so comparing with an empty list
    // accepts both a missing folder and an empty one.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

class SaveLinksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // QTest runs init and cleanup around every test function and again around each data row, while
    // initTestCase runs once before them all.
    void init();
    void cleanup();

    void linkedUserSavedataAndTitleFoldersAreListedAndBackedUp();
    void aLinkHoldingTheBackupsIsNeverCopiedIntoOne();
    void backupWithoutSavesOfTheGameIsNotMade_data();
    void backupWithoutSavesOfTheGameIsNotMade();
    void restoreIntoALinkedFolderIsRefused_data();
    void restoreIntoALinkedFolderIsRefused();
    void restoreClearsTheJournalsLeftovers();

private:
    QString home() const { return m_userData + QStringLiteral("/home"); }
    QString backupsRoot() const { return m_userData + QStringLiteral("/savedata_backups"); }
    // The "sync" folder lies beside the user data folder, so nothing reaches it from there except
    // through a link. An empty relative path names the whole synced tree, which is how the
    // snapshots take it.
    QString outside(const QString &relative) const
    {
        return m_dir->path() + QStringLiteral("/sync/") + relative;
    }
    void writeSlot(const QString &titleDir, const QString &slot, const QByteArray &data);
    void makeLink(const QString &target, const QString &link);

    std::unique_ptr<ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_userData;
    // SaveManager is given the address of this profile, so it is kept in the test object, which
    // outlives the manager a test creates.
    GameProfile m_profile;
};

void SaveLinksTest::initTestCase()
{
    m_localAppData = std::make_unique<ScopedLocalAppData>();
    QVERIFY(m_localAppData->isValid());
    m_profile.titleIds = {titleId};
}

void SaveLinksTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_userData = m_dir->path() + QStringLiteral("/userdata");
    // Only the user data folder itself is made. The saves and backups folders are left to each
    // test, since their absence or content is part of what is tested.
    QVERIFY(QDir().mkpath(m_userData));
}

void SaveLinksTest::cleanup()
{
    // A backup started through the manager works on a pool thread, so the pool has to be idle
    // before the folder it writes in is deleted.
    QThreadPool::globalInstance()->waitForDone();
    m_dir.reset();
}

// Makes titleDir/slot with a param.sfo, titled after the slot, and one data file. For example,
// slot "A" with data "a" under sync/title gives sync/title/A/sce_sys/param.sfo and
// sync/title/A/data.bin.
void SaveLinksTest::writeSlot(const QString &titleDir, const QString &slot, const QByteArray &data)
{
    const QString folder = titleDir + QLatin1Char('/') + slot;
    QVERIFY(writeFile(folder + QStringLiteral("/sce_sys/param.sfo"),
                      buildParamSfo({{QStringLiteral("MAINTITLE"), slot}})));
    QVERIFY(writeFile(folder + QStringLiteral("/data.bin"), data));
}

void SaveLinksTest::makeLink(const QString &target, const QString &link)
{
    // QFile::link does not create the folders above the link, so they are made first. The target
    // is not checked, which lets a test make a link that leads nowhere.
    QVERIFY(QDir().mkpath(QFileInfo(link).absolutePath()));
    if (!QFile::link(target, link))
        QSKIP("this system cannot create symbolic links here");
}

void SaveLinksTest::linkedUserSavedataAndTitleFoldersAreListedAndBackedUp()
{
    // 1000: the title folder is synced; 2000: the whole user; 3000: its savedata folder.
    writeSlot(outside(QStringLiteral("title")), QStringLiteral("A"), "a");
    writeSlot(outside(QStringLiteral("title")), QStringLiteral("B"), "b");
    // What lies below each target continues the path from where the link stands: home/2000 leads
    // to sync/user, so home/2000/savedata/ZKVA40021/C is really sync/user/savedata/ZKVA40021/C.
    writeSlot(outside(QStringLiteral("user/savedata/") + titleId), QStringLiteral("C"), "c");
    writeSlot(outside(QStringLiteral("savedata/") + titleId), QStringLiteral("D"), "d");
    makeLink(outside(QStringLiteral("title")), home() + QStringLiteral("/1000/savedata/") + titleId);
    makeLink(outside(QStringLiteral("user")), home() + QStringLiteral("/2000"));
    makeLink(outside(QStringLiteral("savedata")), home() + QStringLiteral("/3000/savedata"));
    // 4000: one slot is synced.
    writeSlot(outside(QStringLiteral("far")), QStringLiteral("FAR"), "far");
    makeLink(outside(QStringLiteral("far/FAR")),
             home() + QStringLiteral("/4000/savedata/") + titleId + QStringLiteral("/FAR"));
    // Taken once all links stand. The home snapshot holds links by target, so one replaced by a
    // real folder would differ, and the synced snapshot shows a write made through a link.
    const QMap<QString, QByteArray> homeBefore = filesBelow(home());
    const QMap<QString, QByteArray> syncedBefore = filesBelow(outside(QString()));

    QStringList listed;
    for (const SaveEntry &entry : listSaves(m_userData, {titleId}))
        listed.append(entry.user + u'/' + entry.dir);
    // Sorted because the check is about which slots are found, not about the order the listing
    // gives them.
    listed.sort();
    QCOMPARE(listed,
             QStringList({QStringLiteral("1000/A"), QStringLiteral("1000/B"), QStringLiteral("2000/C"),
                          QStringLiteral("3000/D"), QStringLiteral("4000/FAR")}));

    QString backup;
    SavesFailure error;
    QVERIFY2(createSavesBackup(m_userData, {titleId}, QStringLiteral("_launcher"), &backup, &error, fixedNow),
             qPrintable(error.text(false)));
    // Real folders holding what the links lead to, so the backup stands on its own.
    const QString title = QStringLiteral("/savedata/") + titleId;
    // These checks cannot be left to the tree comparisons below: a walk that starts at a link goes
    // into its target, so a copied link would compare equal there.
    QVERIFY(!QFileInfo(backup + QStringLiteral("/1000") + title).isSymLink());
    QVERIFY(!QFileInfo(backup + QStringLiteral("/2000")).isSymLink());
    QVERIFY(!QFileInfo(backup + QStringLiteral("/3000/savedata")).isSymLink());
    // Keys are relative to each root, so the backup's title folder and sync/title both give
    // "A/data.bin" and compare equal although their paths differ.
    QCOMPARE(filesBelow(backup + QStringLiteral("/1000") + title),
             filesBelow(outside(QStringLiteral("title"))));
    QCOMPARE(filesBelow(backup + QStringLiteral("/2000")), filesBelow(outside(QStringLiteral("user"))));
    QCOMPARE(filesBelow(backup + QStringLiteral("/3000/savedata")),
             filesBelow(outside(QStringLiteral("savedata"))));
    QVERIFY(!QFileInfo(backup + QStringLiteral("/4000") + title + QStringLiteral("/FAR")).isSymLink());
    QCOMPARE(filesBelow(backup + QStringLiteral("/4000") + title + QStringLiteral("/FAR")),
             filesBelow(outside(QStringLiteral("far/FAR"))));
    const QList<BackupEntry> backups = listBackups(m_userData, {titleId});
    QCOMPARE(backups.size(), 1);
    // Two slots behind user 1000's link, then one each for 2000, 3000 and 4000.
    QCOMPARE(backups[0].saves, 5);

    QCOMPARE(filesBelow(home()), homeBefore);
    QCOMPARE(filesBelow(outside(QString())), syncedBefore);
}

void SaveLinksTest::aLinkHoldingTheBackupsIsNeverCopiedIntoOne()
{
    // A title folder linked to the game's user data folder would copy the backup into itself.
    writeSlot(home() + QStringLiteral("/1000/savedata/") + titleId, QStringLiteral("A"), "a");
    makeLink(m_userData, home() + QStringLiteral("/2000/savedata/") + titleId);

    QString backup;
    FileFailure error;
    // createBackup takes no Title IDs and reports a FileFailure, unlike createSavesBackup, so the
    // refusal is checked at the level of the copy itself.
    QVERIFY(!createBackup(m_userData, QStringLiteral("_launcher"), &backup, &error, fixedNow));
    QCOMPARE(error.kind, FileFailure::Kind::LinkHoldsTheCopy);
    // The failure names the link inside the saves, not the folder it leads to.
    QCOMPARE(error.path, home() + QStringLiteral("/2000/savedata/") + titleId);
    QVERIFY(backup.isEmpty());
    // Neither a half-written copy nor a lock file may remain beside the backups.
    QCOMPARE(namesIn(backupsRoot()), QStringList());
    QVERIFY(QFileInfo(home() + QStringLiteral("/2000/savedata/") + titleId).isSymLink());
}

void SaveLinksTest::backupWithoutSavesOfTheGameIsNotMade_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("an empty saves folder") << QStringLiteral("empty");
    QTest::newRow("only another title's saves") << QStringLiteral("other title");
    QTest::newRow("the title's folder without a slot") << QStringLiteral("no slot");
    QTest::newRow("a title link that leads nowhere") << QStringLiteral("dangling");
}

void SaveLinksTest::backupWithoutSavesOfTheGameIsNotMade()
{
    QFETCH(QString, layout);
    QVERIFY(QDir().mkpath(home() + QStringLiteral("/1000/savedata")));
    // The "empty" layout matches no branch and keeps the bare savedata folder made above. In "no
    // slot", note.txt is a file directly in the title folder, so the folder is not empty yet holds
    // no slot.
    if (layout == QLatin1String("other title"))
        writeSlot(home() + QStringLiteral("/1000/savedata/ZKVA51873"), QStringLiteral("O"), "other");
    else if (layout == QLatin1String("no slot"))
        QVERIFY(writeFile(home() + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/note.txt"),
                          "x"));
    else if (layout == QLatin1String("dangling"))
        makeLink(outside(QStringLiteral("gone")), home() + QStringLiteral("/1000/savedata/") + titleId);
    const QMap<QString, QByteArray> before = filesBelow(home());

    SaveManager manager;
    manager.setGame(&m_profile, m_userData);
    manager.setRussian(false);
    // Connected before the backup starts, so its report cannot be missed.
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.backupNow();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(finished[0][0].toBool(), false);
    // Both values go into one arg() call, so a percent sign in the temporary path is not taken for
    // a placeholder.
    QCOMPARE(finished[0][1].toString(), QStringLiteral("No backup was made: there are no saves of %1 in %2")
                                            .arg(titleId, QDir::toNativeSeparators(home())));
    // Not even a folder that a listing passes over is left.
    QCOMPARE(namesIn(backupsRoot()), QStringList());
    QCOMPARE(filesBelow(home()), before);
}

// Each row puts the link at another depth: user, savedata, title or slot. copyFrom is normally the
// same path inside the backup, but for the slot the backup lacks it is the title folder, the
// nearest one the backup has.
void SaveLinksTest::restoreIntoALinkedFolderIsRefused_data()
{
    QTest::addColumn<QString>("linked"); // below home: the folder that is a link
    QTest::addColumn<bool>("leadsNowhere");
    QTest::addColumn<QString>("copyFrom"); // below the backup: what the message says to copy
    const QString title = QStringLiteral("1000/savedata/") + titleId;
    QTest::newRow("title folder") << title << false << title;
    QTest::newRow("savedata folder") << QStringLiteral("1000/savedata") << false
                                     << QStringLiteral("1000/savedata");
    QTest::newRow("user folder") << QStringLiteral("1000") << false << QStringLiteral("1000");
    QTest::newRow("title link that leads nowhere") << title << true << title;
    QTest::newRow("slot the backup holds")
        << title + QStringLiteral("/FROM_BACKUP") << false << title + QStringLiteral("/FROM_BACKUP");
    // The restore would drop the synced slot with the folder it replaces.
    QTest::newRow("slot the backup does not hold") << title + QStringLiteral("/SYNCED") << false << title;
}

void SaveLinksTest::restoreIntoALinkedFolderIsRefused()
{
    QFETCH(QString, linked);
    QFETCH(bool, leadsNowhere);
    QFETCH(QString, copyFrom);
    const QString backup = backupsRoot() + QStringLiteral("/b");
    writeSlot(backup + QStringLiteral("/1000/savedata/") + titleId, QStringLiteral("FROM_BACKUP"), "backup");
    // What the link leads to holds the live saves, at the depth that the linked folder stands for.
    const QString below = QStringLiteral("1000/savedata/") + titleId;
    // The link's target in every row. When leadsNowhere is set nothing is written here, which is
    // what makes the link dangle.
    const QString target = outside(QStringLiteral("kept"));
    // below is 23 characters long, so only a slot path such as ".../FROM_BACKUP", with 35, is
    // longer, and sync/kept then becomes the slot itself. Otherwise the rest of the path is
    // recreated under the target: "1000" leaves "/savedata/ZKVA40021", giving
    // sync/kept/savedata/ZKVA40021/LIVE, and a linked title folder leaves nothing, giving
    // sync/kept/LIVE.
    if (!leadsNowhere && linked.size() > below.size()) // a slot: its own files
        writeSlot(QFileInfo(target).absolutePath(), QFileInfo(target).fileName(), "live");
    else if (!leadsNowhere)
        writeSlot(target + below.mid(linked.size()), QStringLiteral("LIVE"), "live");
    makeLink(target, home() + QLatin1Char('/') + linked);
    // An unlinked user whom the backup does not hold. These saves are part of the home snapshot
    // and so must stay untouched as well.
    writeSlot(home() + QStringLiteral("/2000/savedata/") + titleId, QStringLiteral("OTHER_USER"), "other");
    const QMap<QString, QByteArray> homeBefore = filesBelow(home());
    const QMap<QString, QByteArray> syncedBefore = filesBelow(outside(QString()));

    RestoreReport report;
    QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow));
    const QString link = QDir::toNativeSeparators(home() + QLatin1Char('/') + linked);
    const QString reason = report.error.text(false);
    QVERIFY2(reason.startsWith(link + QStringLiteral(" is a link to ")), qPrintable(reason));
    QVERIFY2(reason.contains(QStringLiteral("copy the saves from ") +
                             QDir::toNativeSeparators(backup + QLatin1Char('/') + copyFrom)),
             qPrintable(reason));
    // canonicalFilePath() is empty for a missing target, and every text contains an empty string,
    // so the check would prove nothing for the dangling row.
    if (!leadsNowhere)
        QVERIFY2(reason.contains(QDir::toNativeSeparators(QFileInfo(target).canonicalFilePath())),
                 qPrintable(reason));
    QVERIFY(report.restored.isEmpty());
    // The refusal has to come before the safety copy, so a restore that cannot go ahead leaves no
    // extra backup behind.
    QVERIFY(report.safetyCopy.isEmpty());

    // The link is still a link, and nothing on either side of it moved.
    QVERIFY(QFileInfo(home() + QLatin1Char('/') + linked).isSymLink());
    QCOMPARE(filesBelow(home()), homeBefore);
    QCOMPARE(filesBelow(outside(QString())), syncedBefore);
    // Hidden names are listed too, so this also rules out a journal or lock file left by the
    // refused restore.
    QCOMPARE(namesIn(backupsRoot()), QStringList(QStringLiteral("b")));
}

// This restore succeeds. The live slot is there so that it has something to copy, which makes
// report.safetyCopy name a real folder for the final comparison.
void SaveLinksTest::restoreClearsTheJournalsLeftovers()
{
    const QString backup = backupsRoot() + QStringLiteral("/b");
    writeSlot(backup + QStringLiteral("/1000/savedata/") + titleId, QStringLiteral("S"), "s");
    writeSlot(home() + QStringLiteral("/1000/savedata/") + titleId, QStringLiteral("LIVE"), "live");
    // What journal writes killed mid-write leave, beside a file of a name alike that is no leftover.
    const QStringList leftovers = {QStringLiteral(".launcher-restore.tmp.0123456789ab"),
                                   QStringLiteral(".launcher-restore.bak.k2x9c0a7m4qz")};
    // Shares the prefix of the first leftover but ends in "mine" rather than twelve letters and
    // digits. A cleanup that went by the prefix alone would delete it.
    const QString alike = QStringLiteral(".launcher-restore.tmp.mine");
    for (const QString &name : leftovers + QStringList(alike))
        QVERIFY(writeFile(backupsRoot() + QLatin1Char('/') + name, "left"));

    RestoreReport report;
    QVERIFY2(restoreBackup(m_userData, {titleId}, backup, &report, fixedNow),
             qPrintable(report.error.text(false)));
    // The complete content expected beside the backups: both leftovers are gone, and so are the
    // journal and lock of this restore.
    QStringList expected = {alike, QStringLiteral("b"), QFileInfo(report.safetyCopy).fileName()};
    // Sorted to match namesIn, which lists by name: the dot file first, then the dated safety
    // copy, then "b".
    expected.sort();
    QCOMPARE(namesIn(backupsRoot()), expected);
}

// No window is needed, but the main function still creates a QCoreApplication, whose event loop
// delivers the manager's signal to the waiting spy.
QTEST_GUILESS_MAIN(SaveLinksTest)
#include "tst_savelinks.moc"
