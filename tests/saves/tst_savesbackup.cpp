// Backups: their names, one operation at a time, and a copy that is never listed before it is whole.

#include "savestestsupport.h"

#include "editionbuilder.h"

#include "game/cancelflag.h"
#include "game/filefailure.h"
#include "game/foldertree.h"
#include "game/systemcode.h"
#include "saves/backupwriter.h"
#include "saves/savelayout.h"
#include "saves/saverestore_p.h"
#include "waitbound.h"

#include <QSignalSpy>
#include <QThreadPool>

using namespace Launcher;
using namespace TestSupport;
using namespace SavesTests;

class SavesBackupTest : public SavesFixture
{
    Q_OBJECT

private Q_SLOTS:
    void destroyedWhileABackupRuns();
    void backupWithoutSavesFolderFails();
    void backupsInTheSameSecondGetDistinctNames();
    void runningOperationBlocksAnotherUntilItEnds();
    void incompleteBackupIsNeverListed_data();
    void incompleteBackupIsNeverListed();
    void aBackupBeingWrittenIsNeverListed();
    void partialFoldersAreHiddenByTheirName_data();
    void partialFoldersAreHiddenByTheirName();
    void aCopyAcrossVolumesStopsWhenCancelled();
};

// The task works on its own copies: it finishes after the manager is gone, and nothing reports.
void SavesBackupTest::destroyedWhileABackupRuns()
{
    buildSaves();
    auto manager = makeManager();
    HeldClock clock(*manager);
    manager->backupNow();
    manager->refresh();
    manager.reset();
    clock.release();
    deliverEveryJobsReport();
    const QString backup = backupsRoot() + QLatin1Char('/') + fixedStamp + QStringLiteral("_launcher");
    QCOMPARE(treeHash(backup), treeHash(home()));
}

void SavesBackupTest::backupWithoutSavesFolderFails()
{
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    manager->backupNow();
    QVERIFY(manager->busy());
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(finished[0][0].toBool(), false);
    QCOMPARE(finished[0][1].toString(), QStringLiteral("No backup was made: there is no saves folder ") +
                                            QDir::toNativeSeparators(home()));
    QVERIFY(!QFileInfo::exists(backupsRoot()));
}

void SavesBackupTest::backupsInTheSameSecondGetDistinctNames()
{
    buildSaves();
    auto manager = makeManager();
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    for (int i = 0; i < 2; ++i) {
        manager->backupNow();
        QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
        // the refresh after each backup
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    }

    const QString first = backupsRoot() + QLatin1Char('/') + fixedStamp + QStringLiteral("_launcher");
    const QString second = first + QStringLiteral("_2");
    QCOMPARE(finished[0][1].toString(), QStringLiteral("Backup created: ") + QDir::toNativeSeparators(first));
    QCOMPARE(finished[1][1].toString(),
             QStringLiteral("Backup created: ") + QDir::toNativeSeparators(second));
    QCOMPARE(treeHash(first), treeHash(home()));
    QCOMPARE(treeHash(second), treeHash(home()));
    QCOMPARE(manager->backups().size(), 2);
    QCOMPARE(manager->backups()[0].toMap().value(QStringLiteral("saves")).toInt(), 3);
}

void SavesBackupTest::runningOperationBlocksAnotherUntilItEnds()
{
    buildSaves();
    auto manager = makeManager();
    HeldClock clock(*manager);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);
    QSignalSpy changed(manager.get(), &SaveManager::changed);

    manager->backupNow(); // waits in the clock
    manager->refresh();   // a listing is always accepted, and ends first
    QVERIFY(changed.wait(TestSupport::kWaitBoundMs));
    QVERIFY(manager->busy());
    manager->backupNow();
    manager->restore(backupsRoot() + QStringLiteral("/anything"));
    clock.release();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
    deliverEveryJobsReport();
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished[0][0].toBool());
    QCOMPARE(QDir(backupsRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
}

namespace {

// What stopped a backup half-way.
enum class Cut { CopyFails, CopyAndRemovalFail, Crash, NotYetNamed };

} // namespace

void SavesBackupTest::incompleteBackupIsNeverListed_data()
{
    QTest::addColumn<Cut>("cause");
    QTest::newRow("a failed copy is removed") << Cut::CopyFails;
    QTest::newRow("a failed copy that cannot be removed is named") << Cut::CopyAndRemovalFail;
    QTest::newRow("a copy cut short by a crash") << Cut::Crash;
    QTest::newRow("a whole copy not yet named when the writer stopped") << Cut::NotYetNamed;
}

// Whatever stopped a backup half-way, what it left is neither listed nor restorable, and the
// complete backup beside it stays listed.
void SavesBackupTest::incompleteBackupIsNeverListed()
{
#ifdef _WIN32
    QSKIP("the length limit that breaks the copy is that of Linux paths");
#endif
    QFETCH(Cut, cause);
    const QString complete = buildOneSlotBackup();
    writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")), QStringLiteral("S"),
              false, "live");
    const QString name = fixedStamp + QStringLiteral("_launcher");
    // Written under a passing name until whole; a crash may leave it there, or under its own
    // name while still marked.
    QString partial = backupsRoot() + QLatin1Char('/') + QLatin1String(partialPrefix) + name;

    FileFailure error;
    if (cause == Cut::NotYetNamed) {
        writeSlot(slotPath(partial, QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")),
                  QStringLiteral("S"), false, "whole");
    } else if (cause == Cut::Crash) {
        partial = backupsRoot() + QLatin1Char('/') + name;
        writeSlot(slotPath(partial, QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")),
                  QStringLiteral("S"), false, "half");
        QVERIFY(writeFile(partial + QLatin1Char('/') + QLatin1String(incompleteBackupMarker), {}));
    } else {
        // Fits below home, not below the longer backup folder.
        addTreeTooDeepToCopy(home() + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/SAVE1"),
                             4075);
        const bool removalFails = cause == Cut::CopyAndRemovalFail;
        const TreeRemoval refuse = [](const QString &, const QString &path, FileFailure *why) {
            *why = FileFailure::at(FileStep::DeletingAFile, path, {SystemCode::Kind::Errno, EBUSY, {}});
            return false;
        };
        QString written;
        QVERIFY(!writeBackup(home(), backupsRoot(), name, &written, &error,
                             removalFails ? refuse : TreeRemoval{}));
        QVERIFY(written.isEmpty());
        QCOMPARE(error.kind, FileFailure::Kind::Step);
        QVERIFY2(error.step == FileStep::CopyingAFile || error.step == FileStep::CreatingAFolder,
                 qPrintable(error.text(false)));
        QCOMPARE(QFileInfo::exists(partial), removalFails);
        QCOMPARE(error.leftCopy, removalFails ? partial : QString());
        QCOMPARE(error.text(false).endsWith(
                     QStringLiteral(
                         "; the incomplete copy could not be removed and stays in %1 (cannot delete the "
                         "file %1: the file or folder is busy (errno %2))")
                         .arg(QDir::toNativeSeparators(partial))
                         .arg(EBUSY)),
                 removalFails);
    }

    const QList<BackupEntry> backups = listBackups(m_userData, {titleId});
    QCOMPARE(backups.size(), 1);
    QCOMPARE(backups[0].path, complete);
    if (QFileInfo::exists(partial)) {
        const auto homeBefore = treeHash(home());
        RestoreReport report;
        QVERIFY(!restoreBackup(m_userData, {titleId}, partial, &report, fixedNow, ScriptedMove{}));
        QCOMPARE(report.error.kind, SavesFailure::Kind::NotABackup);
        QCOMPARE(treeHash(home()), homeBefore);
    }
}

// Listings run while backups are written: each backup they show is whole, never one whose
// folder exists before its copy started. (A race: a writer with that fault is caught in some
// runs, not in each.)
void SavesBackupTest::aBackupBeingWrittenIsNeverListed()
{
    writeSlot(slotPath(home(), QStringLiteral("1000"), titleId, QStringLiteral("SAVE0")), QStringLiteral("S"),
              false, "live");
    FileFailure error;
    QVERIFY2(writeBackup(home(), backupsRoot(), QStringLiteral("first"), nullptr, &error),
             qPrintable(error.text(false)));
    const QList<BackupEntry> whole = listBackups(m_userData, {titleId});
    QCOMPARE(whole.size(), 1);

    std::atomic<int> written = 0;
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 300; ++i) {
            if (writeBackup(home(), backupsRoot(), QStringLiteral("next"), nullptr, nullptr))
                ++written;
        }
        done = true;
    });
    const auto joinWriter = qScopeGuard([&] { writer.join(); });
    BackupMeasurements measured;
    do {
        for (const BackupEntry &entry : listBackups(m_userData, {titleId}, &measured)) {
            QVERIFY2(entry.saves == whole[0].saves && entry.size == whole[0].size,
                     qPrintable(QStringLiteral("%1 listed with %2 saves, %3 bytes")
                                    .arg(entry.path)
                                    .arg(entry.saves)
                                    .arg(entry.size)));
        }
    } while (!done);
    QCOMPARE(written.load(), 300);
}

void SavesBackupTest::partialFoldersAreHiddenByTheirName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");
    // Windows hides by an attribute that nothing sets on a partial folder: the name alone hides it.
    QTest::newRow("a partial copy") << partialName(fixedStamp) << false;
    QTest::newRow("a backup") << fixedStamp << true;
    QTest::newRow("a folder the system hides") << QStringLiteral(".sync") << false;
    QTest::newRow("a name that holds the prefix further on")
        << QStringLiteral("a") + partialName(fixedStamp) << true;
}

// A folder of that name, holding a save, among the backups and among the saves' users: listed
// as a backup and as a user, or neither.
void SavesBackupTest::partialFoldersAreHiddenByTheirName()
{
    QFETCH(QString, name);
    QFETCH(bool, listed);
    writeSlot(slotPath(backupsRoot() + u'/' + name, QStringLiteral("1000"), titleId, QStringLiteral("S")),
              QStringLiteral("S"), false, "s");
    writeSlot(slotPath(home(), name, titleId, QStringLiteral("S")), QStringLiteral("S"), false, "s");
    const QList<BackupEntry> backups = listBackups(m_userData, {titleId});
    const QList<SaveEntry> saves = listSaves(m_userData, {titleId});
    QCOMPARE(backups.size(), listed ? 1 : 0);
    QCOMPARE(saves.size(), listed ? 1 : 0);
    if (listed) {
        QCOMPARE(backups[0].name, name);
        QCOMPARE(saves[0].user, name);
    }
}

// Keeping set-aside saves across volumes copies them: a closed window stops that copy at its
// next file, and the saves stay whole where they were, with no backup made of half of them.
void SavesBackupTest::aCopyAcrossVolumesStopsWhenCancelled()
{
    buildSaves();
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
    const auto before = treeHash(aside);
    const CancelFlag cancel{true};
    const RestoreItem item{QStringLiteral("1000"), titleId, RestoreItem::Step::Done, {}, {}, {}};
    KeptAside kept;
    QVERIFY(!keepAsBackup(m_userData, item, aside, CrossVolumeMove{home()}, &kept, &cancel));
    QCOMPARE(kept.left.why.kind, SavesFailure::Kind::NotKept);
    QVERIFY(kept.left.why.cause);
    QCOMPARE(kept.left.why.cause->kind, SavesFailure::Kind::Cancelled);
    QCOMPARE(
        kept.left.places,
        (QList<SavesPlace>{{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId), aside}}));
    QCOMPARE(treeHash(aside), before);
    QVERIFY(listBackups(m_userData, {titleId}).isEmpty());
    QVERIFY(namesStartingWith(backupsRoot(), QLatin1String(partialPrefix)).isEmpty());
}

SAVES_TEST_MAIN(SavesBackupTest)

#include "tst_savesbackup.moc"
