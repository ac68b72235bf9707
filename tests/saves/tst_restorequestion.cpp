// A restore asked from the saves page waits in the save manager for the user's answer: only a
// listed backup can be asked for, the answer restores it or leaves everything as it was, and a
// change of game forgets the question.

#include "editionbuilder.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include "game/gameprofile.h"
#include "saves/savemanager.h"
#include "waitbound.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using namespace Launcher;
using namespace TestSupport;

namespace {

const QString titleId = QStringLiteral("ZKVA40021");

} // namespace

class RestoreQuestionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void aListedBackupWaitsForItsAnswer_data();
    void aListedBackupWaitsForItsAnswer();
    void onlyAListedBackupIsAskedFor_data();
    void onlyAListedBackupIsAskedFor();
    void anotherGameForgetsTheQuestion();
    void aBackupRemovedBeforeTheAnswerIsToldGone();

private:
    // The game's slot "S" of user 1000 below root, holding data.
    void writeSlot(const QString &root, const QByteArray &data);
    QString slotData(const QString &root) const;
    QString home() const { return m_userData + QStringLiteral("/home"); }
    QString backup() const { return m_userData + QStringLiteral("/savedata_backups/20260101_120000"); }
    // A manager on the game whose backups are listed; empty when they were not in time.
    std::unique_ptr<SaveManager> listedManager();

    std::unique_ptr<ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_userData;
    GameProfile m_profile;
};

void RestoreQuestionTest::initTestCase()
{
    m_localAppData = std::make_unique<ScopedLocalAppData>();
    QVERIFY(m_localAppData->isValid());
    m_profile.titleIds = {titleId};
}

void RestoreQuestionTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_userData = m_dir->path() + QStringLiteral("/userdata");
    writeSlot(home(), "live");
    writeSlot(backup(), "from the backup");
}

void RestoreQuestionTest::cleanup()
{
    QThreadPool::globalInstance()->waitForDone();
    m_dir.reset();
}

void RestoreQuestionTest::writeSlot(const QString &root, const QByteArray &data)
{
    const QString slot = root + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/S");
    QVERIFY(writeFile(slot + QStringLiteral("/sce_sys/param.sfo"),
                      buildParamSfo({{QStringLiteral("MAINTITLE"), QStringLiteral("S")}})));
    QVERIFY(writeFile(slot + QStringLiteral("/data.bin"), data));
}

QString RestoreQuestionTest::slotData(const QString &root) const
{
    return QString::fromUtf8(
        fileBytes(root + QStringLiteral("/1000/savedata/") + titleId + QStringLiteral("/S/data.bin")));
}

std::unique_ptr<SaveManager> RestoreQuestionTest::listedManager()
{
    auto manager = std::make_unique<SaveManager>();
    manager->setRussian(false);
    manager->setGame(&m_profile, m_userData);
    if (!QTest::qWaitFor([&manager] { return !manager->isChangingFiles(); }, TestSupport::kWaitBoundMs))
        return {};
    manager->refresh();
    if (!QTest::qWaitFor(
            [&manager] { return manager->backupsListed() && !manager->busy() && !manager->backupsLoading(); },
            TestSupport::kWaitBoundMs) ||
        manager->backups().size() != 1)
        return {};
    return manager;
}

// Asked, the restore waits with its backup as listed; the answer says whether it runs. Either
// way the question names the backup still, as it fades out.
void RestoreQuestionTest::aListedBackupWaitsForItsAnswer_data()
{
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QString>("liveAfter");
    QTest::newRow("confirmed") << true << QStringLiteral("from the backup");
    QTest::newRow("cancelled") << false << QStringLiteral("live");
}

void RestoreQuestionTest::aListedBackupWaitsForItsAnswer()
{
    QFETCH(bool, confirmed);
    QFETCH(QString, liveAfter);
    const auto manager = listedManager();
    QVERIFY(manager);
    const QVariantMap listed = manager->backups().first().toMap();
    QSignalSpy notified(manager.get(), &SaveManager::restoreChoiceChanged);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);

    QVERIFY(manager->askRestore(listed.value(QStringLiteral("path")).toString()));
    QCOMPARE(notified.size(), 1);
    QVERIFY(manager->restoreAsked());
    QCOMPARE(manager->restoreChoice(), listed);
    QVERIFY2(!manager->busy(), "nothing runs before the answer");
    // Asked again while it waits: the same question, told once.
    QVERIFY(manager->askRestore(listed.value(QStringLiteral("path")).toString()));
    QCOMPARE(notified.size(), 1);

    if (confirmed)
        manager->confirmRestore();
    else
        manager->cancelRestore();
    QCOMPARE(notified.size(), 2);
    QVERIFY(!manager->restoreAsked());
    QCOMPARE(manager->restoreChoice(), listed);
    // A second answer answers nothing.
    manager->confirmRestore();
    manager->cancelRestore();
    QCOMPARE(notified.size(), 2);

    if (confirmed) {
        QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
        QVERIFY2(finished.first().at(0).toBool(), qPrintable(finished.first().at(1).toString()));
    }
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(finished.size(), confirmed ? 1 : 0);
    QCOMPARE(slotData(home()), liveAfter);
    QCOMPARE(slotData(backup()), QStringLiteral("from the backup"));
}

// A path the list does not hold (a backup gone since, a mistyped one) asks nothing, and an
// answer with nothing asked restores nothing.
void RestoreQuestionTest::onlyAListedBackupIsAskedFor_data()
{
    // The path below the user data folder; none at all when null.
    QTest::addColumn<QString>("below");
    QTest::newRow("no path") << QString();
    QTest::newRow("not listed") << QStringLiteral("/savedata_backups/20250101_000000");
    QTest::newRow("the backups' folder") << QStringLiteral("/savedata_backups");
}

void RestoreQuestionTest::onlyAListedBackupIsAskedFor()
{
    QFETCH(QString, below);
    const QString path = below.isNull() ? QString() : QDir::toNativeSeparators(m_userData + below);
    const auto manager = listedManager();
    QVERIFY(manager);
    QSignalSpy notified(manager.get(), &SaveManager::restoreChoiceChanged);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);

    QVERIFY(!manager->askRestore(path));
    QVERIFY(!manager->restoreAsked());
    QVERIFY(manager->restoreChoice().isEmpty());
    manager->confirmRestore();
    QVERIFY(!manager->busy());
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(notified.size(), 0);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(slotData(home()), QStringLiteral("live"));
}

// The question was about the last game's backup: another game's page asks its own.
void RestoreQuestionTest::anotherGameForgetsTheQuestion()
{
    const auto manager = listedManager();
    QVERIFY(manager);
    QVERIFY(manager->askRestore(manager->backups().first().toMap().value(QStringLiteral("path")).toString()));
    QSignalSpy notified(manager.get(), &SaveManager::restoreChoiceChanged);
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);

    GameProfile other;
    other.titleIds = {QStringLiteral("ZKVA51873")};
    manager->setGame(&other, m_dir->path() + QStringLiteral("/other"));
    QCOMPARE(notified.size(), 1);
    QVERIFY(!manager->restoreAsked());
    QVERIFY(manager->restoreChoice().isEmpty());
    manager->confirmRestore();
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(finished.size(), 0);
    QCOMPARE(slotData(home()), QStringLiteral("live"));
}

// The backup removed on the disk while its question waits, then confirmed: the refusal says it is
// gone, not that it holds no saves, and the list read after the refusal drops it.
void RestoreQuestionTest::aBackupRemovedBeforeTheAnswerIsToldGone()
{
    const auto manager = listedManager();
    QVERIFY(manager);
    QVERIFY(manager->askRestore(manager->backups().first().toMap().value(QStringLiteral("path")).toString()));
    QVERIFY(QDir(backup()).removeRecursively());
    QSignalSpy finished(manager.get(), &SaveManager::operationFinished);

    manager->confirmRestore();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(finished.first().at(0).toBool(), false);
    QCOMPARE(finished.first().at(1).toString(),
             QStringLiteral("Nothing was restored: the backup %1 is no longer there")
                 .arg(QDir::toNativeSeparators(backup())));
    QTRY_VERIFY_WITH_TIMEOUT(!manager->busy() && !manager->backupsLoading() && manager->backups().isEmpty(),
                             TestSupport::kWaitBoundMs);
    QCOMPARE(slotData(home()), QStringLiteral("live"));
}

QTEST_GUILESS_MAIN(RestoreQuestionTest)
#include "tst_restorequestion.moc"
