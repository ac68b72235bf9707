// A settings save killed at any moment leaves the file whole: the previous version or the new one.

#include "settingsversions.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace TestSupport;

namespace {

// The writer announces its loop once it is loaded, however long that took.
bool waitForSaving(QProcess &writer)
{
    while (!writer.canReadLine()) {
        if (!writer.waitForReadyRead(60000))
            return false;
    }
    return writer.readLine().trimmed() == "saving";
}

} // namespace

class TestAtomicSave : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedSaveLeavesAWholeVersion();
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
        QVERIFY(writer.waitForStarted());
        QVERIFY2(waitForSaving(writer), writer.readAllStandardError().constData());
        QThread::usleep(random.bounded(2000, 60000));
        writer.kill(); // SIGKILL: no handler, no flush, no clean-up runs
        QVERIFY(writer.waitForFinished());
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

QTEST_GUILESS_MAIN(TestAtomicSave)
#include "tst_atomicsave.moc"
