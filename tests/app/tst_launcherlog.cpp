/*
 * Checks the launcher's log: where its folder lies, how a new start sets the last log aside, how a
 * line is written, that threads do not mix their lines, and that a log which cannot be opened does
 * no harm. The tests that write start the log with initLauncherLog, send text through the log
 * functions or Qt's own messages, then read the file back. They share the process-wide message
 * handler, which starting the log takes over, so the test framework's own is noted once and put
 * back after each test.
 */
#include "app/launcherlog.h"
#include "game/paths.h"

#include "scopedlocalappdata.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <thread>
#include <vector>

using namespace Launcher;

namespace {

// A file that cannot be opened reads as empty. A check that some text is absent would then pass,
// so it needs a check beside it that other text is present.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestLauncherLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void dataFolder_data();
    void dataFolder();
    void threeStartsKeepTwoLogs();
    void lineFormatAndLevels();
    void linesFromSeveralThreadsStayWhole();
    void unopenableLogIsSilent();

private:
    QtMessageHandler m_testHandler = nullptr;
};

void TestLauncherLog::initTestCase()
{
    // Qt hands out the current handler only when another is installed, so it is swapped out for a
    // moment and put straight back.
    m_testHandler = qInstallMessageHandler(nullptr);
    qInstallMessageHandler(m_testHandler);
}

void TestLauncherLog::cleanup()
{
    // Runs after a failed test too. Without it, Qt messages from the next test would still go to
    // the log and not to the test output.
    qInstallMessageHandler(m_testHandler);
}

void TestLauncherLog::dataFolder_data()
{
    QTest::addColumn<QByteArray>("localAppData");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows path") << QByteArray("C:\\Users\\a\\AppData\\Local")
                                  << "C:/Users/a/AppData/Local/Vantor PC Launcher";
    QTest::newRow("slashes") << QByteArray("/tmp/lad") << "/tmp/lad/Vantor PC Launcher";
    // A variable that is set but empty is not used as the root; the folder is then built under the
    // home folder.
    QTest::newRow("empty") << QByteArray() << QDir::homePath() + "/AppData/Local/Vantor PC Launcher";
}

void TestLauncherLog::dataFolder()
{
    QFETCH(QByteArray, localAppData);
    QFETCH(QString, expected);
    const TestSupport::ScopedLocalAppData scoped;
    qputenv("LOCALAPPDATA", localAppData);
    QCOMPARE(launcherDataFolder(), expected);
    QCOMPARE(launcherLogFilePath(), expected + "/launcher.log");
    // The games' settings folders sit beside the launcher's own, under the same root.
    QCOMPARE(userSettingsRoot() + "/Vantor PC Launcher", expected);
}

void TestLauncherLog::threeStartsKeepTwoLogs()
{
    const TestSupport::ScopedLocalAppData scoped;
    // Each call of initLauncherLog counts as a new start, even within one process. The second
    // start moves run 1 to launcher.prev.log; the third puts run 2 there in its place, so run 1 is
    // gone.
    for (int run = 1; run <= 3; ++run) {
        initLauncherLog();
        logInfo(QStringLiteral("run %1").arg(run));
    }
    const QDir folder(launcherDataFolder());
    QCOMPARE(folder.entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("launcher.log"), QStringLiteral("launcher.prev.log")}));
    const QByteArray current = readAll(folder.filePath(QStringLiteral("launcher.log")));
    const QByteArray previous = readAll(folder.filePath(QStringLiteral("launcher.prev.log")));
    QVERIFY(current.contains("run 3"));
    QVERIFY(!current.contains("run 2"));
    QVERIFY(previous.contains("run 2"));
    QVERIFY(!previous.contains("run 1"));
}

void TestLauncherLog::lineFormatAndLevels()
{
    const TestSupport::ScopedLocalAppData scoped;
    initLauncherLog();
    // The text is no pattern: place markers in it must reach the file untouched.
    logInfo(QStringLiteral("keeps %1 and %2 as written"));
    logWarning(QStringLiteral("Привет"));
    logError(QStringLiteral("bad"));
    qDebug("from qDebug");
    qInfo("from qInfo");
    qWarning("from qWarning");
    qCritical("from qCritical");

    // The log is not closed first, so the lines must already be in the file by now.
    const QByteArray log = readAll(launcherLogFilePath());
    QVERIFY(log.endsWith("\r\n"));
    // Without its last line end the text splits into exactly one piece per message. The other
    // pieces still end in a carriage return, which the loop checks and cuts.
    const QList<QByteArray> lines = log.chopped(2).split('\n');
    const QStringList expected = {
        "[Info] keeps %1 and %2 as written",
        "[Warning] Привет",
        "[Error] bad",
        "[Debug] from qDebug",
        "[Info] from qInfo",
        "[Warning] from qWarning",
        "[Error] from qCritical",
    };
    QCOMPARE(lines.size(), expected.size());
    static const QRegularExpression stamp(
        QStringLiteral(R"(^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] (.*)$)"));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = QString::fromUtf8(lines.at(i));
        if (i + 1 < lines.size()) {
            QVERIFY2(line.endsWith(QLatin1Char('\r')), qPrintable(line));
            line.chop(1);
        }
        const QRegularExpressionMatch match = stamp.match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));
        QCOMPARE(match.captured(1), expected.at(i));
    }
}

void TestLauncherLog::linesFromSeveralThreadsStayWhole()
{
    const TestSupport::ScopedLocalAppData scoped;
    initLauncherLog();
    constexpr int threads = 4;
    constexpr int perThread = 300;
    const QString payload(200, QLatin1Char('w'));
    std::vector<std::thread> workers;
    for (int worker = 0; worker < threads; ++worker) {
        workers.emplace_back([worker, &payload] {
            for (int i = 0; i < perThread; ++i)
                qWarning("worker %d line %d %s", worker, i, qPrintable(payload));
        });
    }
    // This thread writes through logInfo while the workers use qWarning, so both ways into the
    // file are busy at once.
    for (int i = 0; i < perThread; ++i)
        logInfo(QStringLiteral("gui line %1 ").arg(i) + QString(200, QLatin1Char('g')));
    // The workers use payload by reference and must be done before it goes and before the file is
    // read.
    for (std::thread &worker : workers)
        worker.join();

    const QList<QByteArray> lines = readAll(launcherLogFilePath()).split('\n');
    // Five writers with 300 lines each make 1500, and the split adds an empty piece after the last
    // line end: 1501.
    QCOMPARE(lines.size(), (threads + 1) * perThread + 1);
    QVERIFY(lines.last().isEmpty());
    // The stamp is 23 characters between its brackets. The order of the lines is left open; only
    // their wholeness counts.
    static const QRegularExpression whole(QStringLiteral(
        R"(^\[[-0-9 :.]{23}\] (\[Warning\] worker \d line \d+ w{200}|\[Info\] gui line \d+ g{200})\r$)"));
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        QVERIFY2(whole.match(QString::fromUtf8(lines.at(i))).hasMatch(), lines.at(i).constData());
}

void TestLauncherLog::unopenableLogIsSilent()
{
    const TestSupport::ScopedLocalAppData scoped;
    // A file where the data folder should be: no log can be created, as when another program
    // holds launcher.log open.
    QFile blocker(launcherDataFolder());
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.write("not a folder");
    blocker.close();

    initLauncherLog();
    logInfo(QStringLiteral("dropped"));
    qWarning("dropped too");
    // The file in the way is neither replaced by a folder nor written to.
    QVERIFY(QFileInfo(launcherDataFolder()).isFile());
    QCOMPARE(readAll(launcherDataFolder()), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestLauncherLog)
#include "tst_launcherlog.moc"
