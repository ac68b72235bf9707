// The lock between launchers: what it makes of a lock file that is already there, a takeover
// that a full disk stops, and two processes taking over one abandoned lock at once.

#include "game/lockfile.h"
#include "waitbound.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#ifdef Q_OS_LINUX
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher;
using Outcome = LockFile::Outcome;

Q_DECLARE_METATYPE(LockFile::Outcome)

namespace {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool age(const QString &path, int seconds)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(QDateTime::currentDateTime().addSecs(-seconds),
                                                               QFileDevice::FileModificationTime);
}

// A lock file as QLockFile writes one: pid, program, computer name, machine id, boot id.
QByteArray lockText(qint64 pid, const QByteArray &program, const QByteArray &host, const QByteArray &hostId,
                    const QByteArray &bootId)
{
    return QByteArray::number(pid) + '\n' + program + '\n' + host + '\n' + hostId + '\n' + bootId + '\n';
}

QByteArray thisProgram()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8();
}

#ifdef Q_OS_LINUX
// The id of a process that has run and ended, as a killed launcher's.
qint64 endedProcessId()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Leaves the lock at path as a launcher killed while holding it leaves it.
void leaveLockOfEndedProcess(const QString &path)
{
    const pid_t child = fork();
    if (child == 0) {
        LockFile lock(path);
        _exit(lock.tryLock() == Outcome::Taken ? 0 : 1);
    }
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    QVERIFY(QFileInfo(path).isFile());
}

// One byte through a pipe, or 0 when none came within the time.
char readByte(int descriptor, int timeoutMs)
{
    pollfd ready{descriptor, POLLIN, 0};
    char byte = 0;
    if (poll(&ready, 1, timeoutMs) == 1 && read(descriptor, &byte, 1) == 1)
        return byte;
    return 0;
}
#endif

} // namespace

class TestLockFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void judgesTheLockFileFound_data();
    void judgesTheLockFileFound();
    void aLockIsClearedUntakenOnlyOnceItsHolderHasEnded_data() { judgesTheLockFileFound_data(); }
    void aLockIsClearedUntakenOnlyOnceItsHolderHasEnded();
    void anEndedHoldersLockThatCannotBeReplacedSaysSo_data();
    void anEndedHoldersLockThatCannotBeReplacedSaysSo();
    void theHolderClearsGuardsThatEndedTakeoversLeft();
    void oneOfSeveralProcessesTakesOverAnAbandonedLock_data();
    void oneOfSeveralProcessesTakesOverAnAbandonedLock();

private:
#ifdef Q_OS_LINUX
    void placeFoundLock(QLockFile &holder, QByteArray *before);
#endif

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_lockPath;
    QProcess m_otherProgram;
};

void TestLockFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_lockPath = m_dir->filePath(QStringLiteral("settings.toml.lock"));
}

void TestLockFile::cleanup()
{
    if (m_otherProgram.state() != QProcess::NotRunning) {
        m_otherProgram.kill();
        m_otherProgram.waitForFinished(TestSupport::kWaitBoundMs);
    }
}

#ifdef Q_OS_LINUX
// Makes the lock file that the row of judgesTheLockFileFound_data finds (holder holds it for
// "held"); before is what the file holds then.
void TestLockFile::placeFoundLock(QLockFile &holder, QByteArray *before)
{
    QFETCH(QString, found);
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    if (found == QLatin1String("ended")) {
        leaveLockOfEndedProcess(m_lockPath);
    } else if (found == QLatin1String("other boot")) {
        // This very process's id, but of an earlier start of the computer.
        QVERIFY(writeFile(m_lockPath, lockText(QCoreApplication::applicationPid(), thisProgram(), host,
                                               machine, "00000000-0000-0000-0000-000000000000")));
    } else if (found == QLatin1String("id reused")) {
        m_otherProgram.start(QStringLiteral("sleep"), {QStringLiteral("60")});
        QVERIFY(m_otherProgram.waitForStarted(TestSupport::kWaitBoundMs));
        QVERIFY(
            writeFile(m_lockPath, lockText(m_otherProgram.processId(), thisProgram(), host, machine, boot)));
    } else if (found.startsWith(QLatin1String("unnamed"))) {
        QVERIFY(writeFile(m_lockPath, {}));
        if (found.endsWith(QLatin1String("old")))
            QVERIFY(age(m_lockPath, 60));
    } else if (found == QLatin1String("held")) {
        QVERIFY(holder.tryLock(0));
    } else if (found.startsWith(QLatin1String("other computer"))) {
        const QByteArray otherMachine =
            found.endsWith(QLatin1String("name")) ? QByteArray() : "0123456789abcdef";
        QVERIFY(
            writeFile(m_lockPath, lockText(endedProcessId(), "launcher", "studio-pc", otherMachine, boot)));
        QVERIFY(age(m_lockPath, 3600));
    } else {
        QVERIFY(QDir().mkpath(m_lockPath));
    }
    *before = QFileInfo(m_lockPath).isFile() ? readFile(m_lockPath) : QByteArray();
}
#endif

void TestLockFile::judgesTheLockFileFound_data()
{
    QTest::addColumn<QString>("found");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("left by a holder on this computer that has ended") << "ended" << Outcome::Taken;
    QTest::newRow("left before this computer last started") << "other boot" << Outcome::Taken;
    QTest::newRow("naming a holder whose id another program has now") << "id reused" << Outcome::Taken;
    QTest::newRow("naming nobody, made a minute ago") << "unnamed, old" << Outcome::Taken;
    QTest::newRow("held by a launcher on this computer") << "held" << Outcome::Held;
    QTest::newRow("naming nobody, just made") << "unnamed, new" << Outcome::Held;
    QTest::newRow("from another computer, by its machine id")
        << "other computer" << Outcome::HeldFromAnotherComputer;
    QTest::newRow("from another computer, by its name alone (an older writer)")
        << "other computer by name" << Outcome::HeldFromAnotherComputer;
    QTest::newRow("a folder where the lock file belongs") << "folder" << Outcome::CannotCreate;
}

// A lock file already there is taken over only when its holder has ended; a holder on another
// computer cannot be asked, so its lock stays, however old, and the message says whose it is.
void TestLockFile::judgesTheLockFileFound()
{
#ifndef Q_OS_LINUX
    QSKIP("ended processes are made by fork");
#else
    QFETCH(Outcome, outcome);
    QLockFile holder(m_lockPath);
    QByteArray before;
    placeFoundLock(holder, &before);
    if (QTest::currentTestFailed())
        return;

    LockFile lock(m_lockPath);
    QCOMPARE(lock.tryLock(), outcome);
    QCOMPARE(lock.heldByAnother(), outcome == Outcome::Held || outcome == Outcome::HeldFromAnotherComputer);
    const QString file = QDir::toNativeSeparators(m_lockPath);
    if (outcome == Outcome::Taken) {
        LockHolder now;
        QVERIFY(readLockHolder(m_lockPath, &now));
        QCOMPARE(now.pid, QCoreApplication::applicationPid());
        QVERIFY(!QFileInfo::exists(m_lockPath + QStringLiteral(".rmlock")));
        lock.unlock();
        QVERIFY(!QFileInfo::exists(m_lockPath));
        return;
    }
    if (QFileInfo(m_lockPath).isFile())
        QCOMPARE(readFile(m_lockPath), before); // left exactly as it was
    if (outcome == Outcome::Held) {
        QCOMPARE(lockFailureText(lock.failure(), QStringLiteral("another launcher is writing"), false),
                 QStringLiteral("another launcher is writing"));
    } else if (outcome == Outcome::HeldFromAnotherComputer) {
        QCOMPARE(lock.holder().host, QStringLiteral("studio-pc"));
        QCOMPARE(lockFailureText(lock.failure(), QStringLiteral("another launcher is writing"), false),
                 QStringLiteral("another launcher is writing from another computer, \"studio-pc\" "
                                "(process %1 of \"launcher\"); close the launcher on that computer, or "
                                "delete %2 if none runs there any more")
                     .arg(lock.holder().pid)
                     .arg(file));
        // Kept for a message in the language shown later.
        QCOMPARE(lockFailureText(lock.failure(), QStringLiteral("лаунчер пишет"), true),
                 QStringLiteral("лаунчер пишет с другого компьютера, «studio-pc» (процесс %1 программы "
                                "«launcher»); закройте лаунчер на том компьютере или удалите %2, если там "
                                "он больше не работает")
                     .arg(lock.holder().pid)
                     .arg(file));
    } else {
        QCOMPARE(lockFailureText(lock.failure(), QStringLiteral("another launcher is writing"), false),
                 QStringLiteral("cannot create the lock file %1: %1 is a folder, not a file").arg(file));
    }
#endif
}

// What tryLock would take over, and only that, is removed without the lock ever being taken: a
// lock whose holder runs, or may still be naming itself in its file, or runs on another computer,
// stays exactly as it was.
void TestLockFile::aLockIsClearedUntakenOnlyOnceItsHolderHasEnded()
{
#ifndef Q_OS_LINUX
    QSKIP("ended processes are made by fork");
#else
    QFETCH(Outcome, outcome);
    QLockFile holder(m_lockPath);
    QByteArray before;
    placeFoundLock(holder, &before);
    if (QTest::currentTestFailed())
        return;

    LockFile(m_lockPath).removeIfAbandoned();
    QVERIFY(!QFileInfo::exists(m_lockPath + QStringLiteral(".rmlock")));
    if (outcome == Outcome::Taken)
        QVERIFY(!QFileInfo::exists(m_lockPath));
    else if (outcome == Outcome::CannotCreate)
        QVERIFY(QFileInfo(m_lockPath).isDir());
    else
        QCOMPARE(readFile(m_lockPath), before);
#endif
}

void TestLockFile::anEndedHoldersLockThatCannotBeReplacedSaysSo_data()
{
    QTest::addColumn<QString>("found");
    QTest::addColumn<Outcome>("outcome");
    QTest::newRow("left by a holder that has ended") << "ended" << Outcome::Abandoned;
    QTest::newRow("naming nobody, made a minute ago") << "unnamed" << Outcome::Abandoned;
    QTest::newRow("held by a launcher on this computer") << "held" << Outcome::Held;
}

// A full disk, or a folder that cannot be written, where a lock must be replaced (here a folder
// stands where the takeover creates its file): the lock is known as left by an ended holder, not
// as another launcher's, and it stays as it was for a later start to take over.
void TestLockFile::anEndedHoldersLockThatCannotBeReplacedSaysSo()
{
#ifndef Q_OS_LINUX
    QSKIP("ended processes are made by fork");
#else
    QFETCH(QString, found);
    QFETCH(Outcome, outcome);
    QLockFile holder(m_lockPath);
    if (found == QLatin1String("ended")) {
        leaveLockOfEndedProcess(m_lockPath);
    } else if (found == QLatin1String("unnamed")) {
        QVERIFY(writeFile(m_lockPath, {}));
        QVERIFY(age(m_lockPath, 60));
    } else {
        QVERIFY(holder.tryLock(0));
    }
    QVERIFY(QDir().mkpath(m_lockPath + QStringLiteral(".rmlock/inside")));
    const QByteArray before = readFile(m_lockPath);

    LockFile lock(m_lockPath);
    QCOMPARE(lock.tryLock(), outcome);
    QCOMPARE(lock.heldByAnother(), outcome == Outcome::Held);
    QCOMPARE(readFile(m_lockPath), before);
    const QString text =
        lockFailureText(lock.failure(), QStringLiteral("another launcher is restoring these saves"), false);
    if (outcome == Outcome::Abandoned)
        QCOMPARE(text, QStringLiteral("the lock file %1 was left by a launcher that has ended and cannot be "
                                      "replaced (is the disk full or the folder read-only?)")
                           .arg(QDir::toNativeSeparators(m_lockPath)));
    else
        QCOMPARE(text, QStringLiteral("another launcher is restoring these saves"));

    // Once the disk has room again, the next try takes it over.
    QVERIFY(QDir(m_lockPath + QStringLiteral(".rmlock")).removeRecursively());
    holder.unlock();
    QCOMPARE(lock.tryLock(), Outcome::Taken);
#endif
}

// A launcher killed while taking a lock over leaves its guard, and one killed while taking over
// such a guard leaves the guard's guard. The next holder clears those whose holders have ended,
// at any depth, and leaves a guard a live process holds.
void TestLockFile::theHolderClearsGuardsThatEndedTakeoversLeft()
{
#ifndef Q_OS_LINUX
    QSKIP("ended processes are made by fork");
#else
    const QString guard = m_lockPath + QStringLiteral(".rmlock");
    const QString guardsGuard = guard + QStringLiteral(".rmlock");
    const QString deepest = guardsGuard + QStringLiteral(".rmlock");
    leaveLockOfEndedProcess(guardsGuard);
    QVERIFY(writeFile(deepest, {}));
    QVERIFY(age(deepest, 60));
    const QString otherName = guard + QStringLiteral("x");
    QVERIFY(writeFile(otherName, "not a guard"));
    QLockFile live(guard);
    QVERIFY(live.tryLock(0));

    LockFile lock(m_lockPath);
    QCOMPARE(lock.tryLock(), Outcome::Taken);
    QVERIFY(!QFileInfo::exists(guardsGuard));
    QVERIFY(!QFileInfo::exists(deepest));
    QVERIFY(QFileInfo(guard).isFile());
    QCOMPARE(readFile(otherName), QByteArray("not a guard"));
#endif
}

void TestLockFile::oneOfSeveralProcessesTakesOverAnAbandonedLock_data()
{
    QTest::addColumn<QString>("found");
    QTest::newRow("left by a holder that has ended") << "ended";
    QTest::newRow("naming nobody, made a minute ago") << "unnamed";
}

// Launchers that find one abandoned lock at the same moment: one takes it over, each other one
// finds it held, however their steps interleave. Each round lets them all go at once from a pipe
// they wait on, and the winner holds the lock until the round has been judged.
void TestLockFile::oneOfSeveralProcessesTakesOverAnAbandonedLock()
{
#ifndef Q_OS_LINUX
    QSKIP("the launchers are forked processes");
#else
    QFETCH(QString, found);
    constexpr int rounds = 100;
    constexpr int launchers = 4;
    const char taken = char('0' + int(Outcome::Taken));
    const char held = char('0' + int(Outcome::Held));
    for (int round = 0; round < rounds; ++round) {
        if (found == QLatin1String("ended")) {
            leaveLockOfEndedProcess(m_lockPath);
        } else {
            QVERIFY(writeFile(m_lockPath, {}));
            QVERIFY(age(m_lockPath, 60));
        }
        int start[2];
        int results[2];
        int release[2];
        QVERIFY(pipe(start) == 0 && pipe(results) == 0 && pipe(release) == 0);
        QList<pid_t> children;
        for (int i = 0; i < launchers; ++i) {
            const pid_t child = fork();
            if (child == 0) {
                close(start[1]);
                close(release[1]);
                char go = 0;
                if (read(start[0], &go, 1) != 0) // the parent closes its end: all wake together
                    _exit(2);
                LockFile lock(m_lockPath);
                const char outcome = char('0' + int(lock.tryLock()));
                if (write(results[1], &outcome, 1) != 1)
                    _exit(2);
                if (outcome == taken)
                    (void)!read(release[0], &go, 1);
                lock.unlock();
                _exit(0);
            }
            children.append(child);
        }
        close(start[0]);
        close(release[0]);
        close(results[1]);
        close(start[1]);
        QByteArray outcomes;
        for (int i = 0; i < launchers; ++i)
            outcomes += readByte(results[0], TestSupport::kWaitBoundMs);
        LockHolder holder;
        const bool named = readLockHolder(m_lockPath, &holder);
        close(release[1]);
        close(results[0]);
        for (const pid_t child : children) {
            if (outcomes.contains(char(0)))
                kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        const QString facts =
            QStringLiteral("round %1: outcomes %2").arg(round).arg(QString::fromLatin1(outcomes));
        QVERIFY2(!outcomes.contains(char(0)),
                 qPrintable(facts + QStringLiteral(", a launcher did not answer")));
        QVERIFY2(outcomes.count(taken) == 1, qPrintable(facts));
        // The others read it as another launcher's, never as a full disk.
        QVERIFY2(outcomes.count(held) == launchers - 1, qPrintable(facts));
        QVERIFY(named && children.contains(pid_t(holder.pid)));
        QVERIFY(!QFileInfo::exists(m_lockPath));
    }
#endif
}

QTEST_GUILESS_MAIN(TestLockFile)
#include "tst_lockfile.moc"
