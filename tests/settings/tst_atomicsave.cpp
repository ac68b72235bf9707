// A settings save killed at any moment leaves the file whole: the previous version or the new one;
// two launchers saving at once never mix their files nor lose each other's edits.

#include "settingsversions.h"

#include "game/tomldocument.h"
#include "waitbound.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <functional>

#ifdef Q_OS_LINUX
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace TestSupport;

namespace {

// The writer announces its loop once it is loaded, however long that took.
bool waitForSaving(QProcess &writer)
{
    while (!writer.canReadLine()) {
        if (!writer.waitForReadyRead(TestSupport::kWaitBoundMs))
            return false;
    }
    return writer.readLine().trimmed() == "saving";
}

QByteArray readWhole(const QString &path, bool *exists)
{
    QFile file(path);
    *exists = file.open(QIODevice::ReadOnly);
    return *exists ? file.readAll() : QByteArray();
}

// Two writer processes started together, with the given arguments; the check sees each version
// of the file that a reader meets while they write, and says what is wrong with it.
using ReadCheck = std::function<QString(const QByteArray &)>;

void runTwoWriters(const QString &path, const QStringList &first, const QStringList &second,
                   const QProcessEnvironment &environment, const ReadCheck &check)
{
    QProcess writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i].setProgram(QStringLiteral(LAUNCHER_SETTINGS_WRITER_PATH));
        writers[i].setArguments(i == 0 ? first : second);
        writers[i].setProcessEnvironment(environment);
        writers[i].start();
    }
    for (QProcess &writer : writers) {
        QVERIFY(writer.waitForStarted(TestSupport::kWaitBoundMs));
        QVERIFY2(waitForSaving(writer), writer.readAllStandardError().constData());
    }
    int reads = 0;
    const auto running = [&writers] {
        return writers[0].state() != QProcess::NotRunning || writers[1].state() != QProcess::NotRunning;
    };
    while (running()) {
        bool exists = false;
        const QByteArray bytes = readWhole(path, &exists);
        if (exists) {
            const QString fault = check(bytes);
            QVERIFY2(fault.isEmpty(), qPrintable(QStringLiteral("read %1: %2").arg(reads).arg(fault)));
            ++reads;
        }
        for (QProcess &writer : writers)
            writer.waitForFinished(1);
    }
    qInfo("%d reads while the writers saved", reads);
    for (QProcess &writer : writers) {
        QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
        QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    }
}

// The entries of the folder that are no part of what the writers leave: temporary files.
QStringList leftovers(const QString &folder, const QStringList &expected)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

} // namespace

class TestAtomicSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesAWholeVersion();
    void killedSettingsSavesLeaveNothingBehindTheNextSave();
    void theNextSaveTakesOverTheLockAKillLeft_data();
    void theNextSaveTakesOverTheLockAKillLeft();
    void twoWritersNeverMixTheFile();
    void twoLaunchersSavingKeepBothEdits();
};

void TestAtomicSave::killedSaveLeavesAWholeVersion()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("CindralPC/settings.toml"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("CindralPC"))));
    {
        QFile initial(path);
        QVERIFY(initial.open(QIODevice::WriteOnly));
        initial.write(settingsVersion(0));
    }

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("kill points from seed %u", seed);
    int latest = 0;
    int roundsThatSaved = 0;
    for (int round = 0; round < 40; ++round) {
        QProcess writer;
        writer.setProgram(QStringLiteral(LAUNCHER_SETTINGS_WRITER_PATH));
        // Each run starts above every number written so far: a later version is always new.
        writer.setArguments({path, QString::number(latest + 1)});
        writer.start();
        QVERIFY(writer.waitForStarted(TestSupport::kWaitBoundMs));
        QVERIFY2(waitForSaving(writer), writer.readAllStandardError().constData());
        QThread::usleep(random.bounded(2000, 60000));
        writer.kill(); // SIGKILL: no handler, no flush, no clean-up runs
        QVERIFY(writer.waitForFinished(TestSupport::kWaitBoundMs));
        QVERIFY2(writer.exitStatus() == QProcess::CrashExit, writer.readAllStandardError().constData());

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const int number = settingsVersionNumber(file.readAll());
        QVERIFY2(number >= latest, qPrintable(QStringLiteral("round %1: the file is no whole version at or "
                                                             "after %2 (seed %3)")
                                                  .arg(round)
                                                  .arg(latest)
                                                  .arg(seed)));
        if (number > latest)
            ++roundsThatSaved;
        latest = number;
    }
    qInfo("%d of 40 runs saved before they were killed; the last version is %d", roundsThatSaved, latest);
    QVERIFY(roundsThatSaved > 0);
}

void TestAtomicSave::killedSettingsSavesLeaveNothingBehindTheNextSave()
{
    QTemporaryDir appData;
    QVERIFY(appData.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOCALAPPDATA"), appData.path());
    const QString folder = appData.filePath(QStringLiteral("CindralPC"));
    const QStringList kept = {QStringLiteral("settings.toml"), QStringLiteral("settings.toml.bak")};
    const auto runWriter = [&](int first, int count, bool kill, quint32 delayUs) {
        QProcess writer;
        writer.setProgram(QStringLiteral(LAUNCHER_SETTINGS_WRITER_PATH));
        writer.setArguments({QStringLiteral("--setting"), QStringLiteral("display.width"), QString::number(first),
                             QString::number(count)});
        writer.setProcessEnvironment(environment);
        writer.start();
        QVERIFY(writer.waitForStarted(TestSupport::kWaitBoundMs));
        QVERIFY2(waitForSaving(writer), writer.readAllStandardError().constData());
        if (kill) {
            QThread::usleep(delayUs);
            writer.kill(); // SIGKILL: the save's temporaries and its lock stay where they are
        }
        QVERIFY(writer.waitForFinished(TestSupport::kWaitBoundMs));
        if (!kill) {
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
        }
    };

    const quint32 seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("kill points from seed %u", seed);
    int roundsWithLeftovers = 0;
    for (int round = 0; round < 30; ++round) {
        runWriter(700, 6000, true, random.bounded(2000, 40000));
        if (QTest::currentTestFailed())
            return;
        if (!leftovers(folder, kept).isEmpty())
            ++roundsWithLeftovers;
    }
    qInfo("%d of 30 kills left something beside the settings file", roundsWithLeftovers);

    // A writer killed as it created the lock (or the lock Qt takes to remove a stale one) leaves
    // it without its id, and only the lock's age then shows it abandoned: the next save comes a
    // while later.
    for (const QString &name : QDir(folder).entryList({QStringLiteral("*.lock"), QStringLiteral("*.rmlock")},
                                                      QDir::Files | QDir::Hidden)) {
        QFile file(folder + u'/' + name);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    // The next save takes over the lock of the killed one and clears what the kills left.
    runWriter(800, 1, false, 0);
    QCOMPARE(leftovers(folder, kept), QStringList());
    Launcher::TomlDocument document;
    QVERIFY(Launcher::readTomlFile(folder + QStringLiteral("/settings.toml"), document));
    QCOMPARE(document.value(QStringLiteral("Display"), QStringLiteral("width")), QVariant(qlonglong(800)));
}

void TestAtomicSave::theNextSaveTakesOverTheLockAKillLeft_data()
{
    QTest::addColumn<bool>("guardLeft");
    QTest::newRow("the lock, left empty") << false;
    QTest::newRow("a takeover's guard, left empty beside the lock an ended save left") << true;
}

// A save killed as it created its lock leaves it naming nobody; one killed while taking over an
// ended save's lock leaves that lock and the guard of the takeover. The next save, coming right
// after, takes them over within its wait instead of failing for half a minute.
void TestAtomicSave::theNextSaveTakesOverTheLockAKillLeft()
{
#ifndef Q_OS_LINUX
    QSKIP("the ended save is a forked process");
#else
    QFETCH(bool, guardLeft);
    QTemporaryDir appData;
    QVERIFY(appData.isValid());
    const QString folder = appData.filePath(QStringLiteral("CindralPC"));
    QVERIFY(QDir().mkpath(folder));
    const QString lock = folder + QStringLiteral("/settings.toml.lock");
    if (guardLeft) {
        const pid_t child = fork();
        if (child == 0) {
            QLockFile ended(lock);
            _exit(ended.tryLock(0) ? 0 : 1); // ends holding it
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        QFile guard(lock + QStringLiteral(".rmlock"));
        QVERIFY(guard.open(QIODevice::WriteOnly));
    } else {
        QFile empty(lock);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOCALAPPDATA"), appData.path());
    QProcess writer;
    writer.setProgram(QStringLiteral(LAUNCHER_SETTINGS_WRITER_PATH));
    writer.setArguments({QStringLiteral("--setting"), QStringLiteral("display.width"), QStringLiteral("800"),
                         QStringLiteral("1")});
    writer.setProcessEnvironment(environment);
    writer.start();
    QVERIFY(writer.waitForStarted(TestSupport::kWaitBoundMs));
    QVERIFY2(waitForSaving(writer), writer.readAllStandardError().constData());
    QElapsedTimer saving;
    saving.start();
    QVERIFY(writer.waitForFinished(TestSupport::kWaitBoundMs));
    qInfo("the save took %lld ms", saving.elapsed());
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QVERIFY2(writer.exitCode() == 0, writer.readAllStandardError().constData());
    QCOMPARE(leftovers(folder, {QStringLiteral("settings.toml")}), QStringList());
    Launcher::TomlDocument document;
    QVERIFY(Launcher::readTomlFile(folder + QStringLiteral("/settings.toml"), document));
    QCOMPARE(document.value(QStringLiteral("Display"), QStringLiteral("width")), QVariant(qlonglong(800)));
#endif
}

void TestAtomicSave::twoWritersNeverMixTheFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("settings.toml"));
    {
        QFile initial(path);
        QVERIFY(initial.open(QIODevice::WriteOnly));
        initial.write(settingsVersion(0));
    }
    const int rounds = 150;
    runTwoWriters(path, {path, QStringLiteral("1"), QString::number(rounds)},
                  {path, QStringLiteral("1001"), QString::number(rounds)},
                  QProcessEnvironment::systemEnvironment(), [](const QByteArray &bytes) {
                      return settingsVersionNumber(bytes) >= 0
                                 ? QString()
                                 : QStringLiteral("no whole version: %1 bytes starting \"%2\"")
                                       .arg(bytes.size())
                                       .arg(QString::fromUtf8(bytes.left(40)));
                  });
    if (QTest::currentTestFailed())
        return;

    bool exists = false;
    const int last = settingsVersionNumber(readWhole(path, &exists));
    QVERIFY2(last == rounds || last == 1000 + rounds, qPrintable(QString::number(last)));
    QVERIFY(settingsVersionNumber(readWhole(path + QStringLiteral(".bak"), &exists)) >= 0);
    QCOMPARE(leftovers(dir.path(), {QStringLiteral("settings.toml"), QStringLiteral("settings.toml.bak")}),
             QStringList());
}

void TestAtomicSave::twoLaunchersSavingKeepBothEdits()
{
    QTemporaryDir appData;
    QVERIFY(appData.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LOCALAPPDATA"), appData.path());
    const QString path = appData.filePath(QStringLiteral("CindralPC/settings.toml"));

    // Each save rewrites the one table both settings live in: a save based on a read from
    // before the other's save would put the other's value back.
    const int rounds = 150;
    runTwoWriters(
        path,
        {QStringLiteral("--setting"), QStringLiteral("display.width"), QStringLiteral("700"),
         QString::number(rounds)},
        {QStringLiteral("--setting"), QStringLiteral("display.height"), QStringLiteral("400"),
         QString::number(rounds)},
        environment, [seen = QHash<QString, qlonglong>()](const QByteArray &bytes) mutable {
            Launcher::TomlDocument document;
            QString error;
            if (!document.parse(bytes, &error))
                return QStringLiteral("does not parse (%1): %2").arg(error, QString::fromUtf8(bytes));
            // Each writer's value only grows: an older one back in the file is a lost edit.
            for (const QString &key : {QStringLiteral("width"), QStringLiteral("height")}) {
                const qlonglong value =
                    document.value(QStringLiteral("Display"), key, qlonglong(0)).toLongLong();
                if (value < seen.value(key))
                    return QStringLiteral("%1 went back from %2 to %3: %4")
                        .arg(key)
                        .arg(seen.value(key))
                        .arg(value)
                        .arg(QString::fromUtf8(bytes));
                seen.insert(key, value);
            }
            return QString();
        });
    if (QTest::currentTestFailed())
        return;

    Launcher::TomlDocument document;
    QVERIFY(Launcher::readTomlFile(path, document));
    QCOMPARE(document.value(QStringLiteral("Display"), QStringLiteral("width")),
             QVariant(qlonglong(700 + rounds - 1)));
    QCOMPARE(document.value(QStringLiteral("Display"), QStringLiteral("height")),
             QVariant(qlonglong(400 + rounds - 1)));
    QCOMPARE(leftovers(QFileInfo(path).absolutePath(),
                       {QStringLiteral("settings.toml"), QStringLiteral("settings.toml.bak")}),
             QStringList());
}

QTEST_GUILESS_MAIN(TestAtomicSave)
#include "tst_atomicsave.moc"
