/*
 * Checks what readGameLogInfo reports about a log file: the path it was given, the full size, the
 * first session start time and the first device name. Table rows feed small logs through one
 * shared check, while two further tests cover how far into a large log the search goes and what
 * comes back for paths that hold no readable log. Each test works in its own temporary folder, so
 * no state passes between them.
 */
#include "diagnostics/diagnosticchecks.h"

#include "editionbuilder.h"
#include "game/filetail.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace Launcher;

class TestGameLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheEarliestLines_data();
    void readsTheEarliestLines();
    void onlyTheLeadingMebibyteIsSearched();
    void unreadableLogIsEmpty();
};

void TestGameLog::readsTheEarliestLines_data()
{
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<QString>("sessionStarted");
    QTest::addColumn<QString>("device");

    // The device text runs to the end of the line, so the bracketed driver part belongs to the
    // expected value.
    QTest::newRow("game's own format")
        << QByteArray(
               "[2026-03-01 10:00:00.001] [info] CindralPC session started 2026-03-01 10:00:00\n"
               "[2026-03-01 10:00:00.120] [info] Vulkan device NVIDIA GeForce RTX 4070 (driver 560.94)\n")
        << QStringLiteral("2026-03-01 10:00:00") << QStringLiteral("NVIDIA GeForce RTX 4070 (driver 560.94)");
    // The first match of each kind wins. The blanks around First GPU, the tab and the carriage
    // return must all be trimmed off.
    QTest::newRow("earliest of several, trailing blanks and CRLF")
        << QByteArray("session started 2026-01-02 03:04:05\r\nVulkan device  First GPU \t\r\n"
                      "session started 2026-05-06 07:08:09\r\nVulkan device Second GPU\r\n")
        << QStringLiteral("2026-01-02 03:04:05") << QStringLiteral("First GPU");
    // The first line has a one-digit month and the second a capital S, so neither counts and both
    // fields stay empty.
    QTest::newRow("malformed time is no session")
        << QByteArray("session started 2026-1-02 03:04:05\nSession started 2026-01-02 03:04:05\n")
        << QString() << QString();
    // No session line comes before the device here, so each field has to be found without the
    // other.
    QTest::newRow("device at the very end without a line end")
        << QByteArray("noise\nVulkan device Last Line") << QString() << QStringLiteral("Last Line");
    QTest::newRow("UTF-8 device name")
        << QByteArray("Vulkan device Видеокарта\n") << QString() << QStringLiteral("Видеокарта");
    QTest::newRow("empty log") << QByteArray() << QString() << QString();
}

void TestGameLog::readsTheEarliestLines()
{
    QFETCH(QByteArray, log);
    QFETCH(QString, sessionStarted);
    QFETCH(QString, device);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("logs/CindralPC.log"));
    QVERIFY(TestSupport::writeFile(path, log));
    const GameLogInfo info = readGameLogInfo(path);
    QCOMPARE(info.path, path);
    QCOMPARE(info.size, qint64(log.size()));
    QCOMPARE(info.sessionStarted, sessionStarted);
    QCOMPARE(info.device, device);
}

void TestGameLog::onlyTheLeadingMebibyteIsSearched()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CindralPC.log"));
    QByteArray log("session started 2026-02-03 04:05:06\n");
    const QByteArray filler(99, 'x');
    while (log.size() < 3 * 1024 * 1024)
        log += filler + '\n';
    log += "Vulkan device Beyond The Head\n";
    QVERIFY(TestSupport::writeFile(path, log));

    const GameLogInfo info = readGameLogInfo(path);
    // The size covers the whole file, although only its head is searched for the two fields.
    QCOMPARE(info.size, qint64(log.size()));
    QCOMPARE(info.sessionStarted, QStringLiteral("2026-02-03 04:05:06"));
    QVERIFY(info.device.isEmpty());
}

// A missing log, a folder, or a FIFO without a writer (which a plain open would wait on for
// ever) reads as an empty log, and its tail as no text.
void TestGameLog::unreadableLogIsEmpty()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("fifo.log"));
    // mkfifo is a plain POSIX call, so the path goes in as the file system's own bytes.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {dir.filePath(QStringLiteral("missing.log")), dir.path(), fifo}) {
        const GameLogInfo info = readGameLogInfo(path);
        QCOMPARE(info.path, path);
        // A folder must also report 0 here, whatever size the file system gives for it.
        QCOMPARE(info.size, qint64(0));
        QVERIFY(info.sessionStarted.isEmpty());
        QVERIFY(info.device.isEmpty());
        QCOMPARE(readFileTail(path, 1024, 10), QString());
    }
}

QTEST_GUILESS_MAIN(TestGameLog)
#include "tst_gamelog.moc"
