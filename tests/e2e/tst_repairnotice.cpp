// A repair's notice as the player meets it with the real program: told on the window, and kept
// on the disk for the next start until the player has seen it, whatever ends the run before
// that (a kill, a close, a window that stays minimised or covered by another), on the home page
// as a toast or on the saves page. Read back from the launcher's log and from the record beside
// the backups.

#include "editionbuilder.h"
#include "iconifyingwm.h"
#include "launcherwindow.h"
#include "scopedlocalappdata.h"
#include "waitbound.h"
#include "xdisplay.h"

#include "app/messagesight.h"
#include "game/lockfile.h"
#include "saves/savesbackup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <QDateTime>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// How the run ends before the player could have seen the notice: killed or closed soon after its
// time began to run, closed while minimised, or while under another window that took the keyboard
// (a full-screen game or video say).
enum class End { Kill, Close, Minimised, Covered };

// Busy loops on every core and then some, until it goes: a machine that gives the launcher's
// window less time than it asks for.
class BusyWork
{
public:
    BusyWork()
    {
        for (int n = 0; n < 4 * QThread::idealThreadCount(); ++n) {
            m_loops.emplace_back([this] {
                unsigned spin = 0;
                while (!m_stop.load(std::memory_order_relaxed))
                    spin = spin * 1664525u + 1013904223u;
                m_sink += spin;
            });
        }
    }
    ~BusyWork()
    {
        m_stop = true;
        for (std::thread &loop : m_loops)
            loop.join();
    }
    BusyWork(const BusyWork &) = delete;
    BusyWork &operator=(const BusyWork &) = delete;

private:
    std::atomic_bool m_stop{false};
    std::atomic<unsigned> m_sink{0};
    std::vector<std::thread> m_loops;
};

// The time of each of the launcher's log lines that holds `text`, in the order they came.
QList<QDateTime> loggedAt(const QString &log, const QString &text)
{
    QList<QDateTime> times;
    for (const QStringView line : QStringView(log).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')) && line.contains(text))
            times.append(QDateTime::fromString(line.mid(1, 23).toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    }
    return times;
}

} // namespace

Q_DECLARE_METATYPE(End)

class TestRepairNotice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aRunEndedBeforeTheNoticeWasSeenLeavesItForTheNextStart_data();
    void aRunEndedBeforeTheNoticeWasSeenLeavesItForTheNextStart();
    void aNoticeThatStoodItsTimeIsNotToldAgain();
    void aNoticeOnTheSavesPageStandsItsTimeAfterTheWindowIsBuiltBesideBusyWork();

private:
    // An edition whose last restore was cut short between setting the saves aside and moving
    // the copy in: the next start puts them back and says so.
    void makeEditionWithARepairDue();
    bool start(const QString &language, const QString &page = QStringLiteral("home"),
               const QStringList &more = {});
    // The text of the notice the running launcher told, once it has told it.
    QString waitForTheNotice();
    // Whether the running launcher's rule of what the player has seen last said that nobody is
    // at its window, so that no message's time runs.
    bool sightSaysAway() const;
    QString userData() const { return m_root + QStringLiteral("/userdata"); }
    QString record() const
    {
        return userData() + QStringLiteral("/savedata_backups/.launcher-repair-notice");
    }

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSupport::LauncherWindow> m_launcher;
    QString m_root;
    IconifyingWindowManager m_windowManager;
};

void TestRepairNotice::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing: setup.sh installs it with the test packages");
    QString error;
    QVERIFY2(m_windowManager.start(&error), qPrintable(error));
}

void TestRepairNotice::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
    m_root = m_dir->filePath(QStringLiteral("Cindral"));
}

void TestRepairNotice::cleanup()
{
    m_launcher.reset();
    m_dir.reset();
    m_localAppData.reset();
}

void TestRepairNotice::makeEditionWithARepairDue()
{
    QVERIFY(TestSupport::buildEdition(m_root, TestSupport::EditionSpec()));
    QVERIFY(TestSupport::writeFile(
        userData() + QStringLiteral("/home/1000/savedata/ZKVA40021.replaced-20260314_092653/S/data"),
        "save"));
}

bool TestRepairNotice::start(const QString &language, const QString &page, const QStringList &more)
{
    m_launcher = std::make_unique<TestSupport::LauncherWindow>(QStringLiteral(LAUNCHER_PROGRAM_PATH));
    // The launcher says when the player is at its window and when a message's time runs: what
    // was not seen is checked against what it decided, not after a guessed time.
    QProcessEnvironment sight;
    sight.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("launcher.sight.info=true"));
    const bool started = m_launcher->start(QStringList{QStringLiteral("--game-root"), m_root, QStringLiteral("--lang"),
                                                       language, QStringLiteral("--page"), page}
                                               + more,
                                           sight);
    if (!started)
        qWarning("%s", qPrintable(m_launcher->errorString()));
    return started;
}

QString TestRepairNotice::waitForTheNotice()
{
    static const QRegularExpression toldLine(QStringLiteral("saves: ok (.*)$"),
                                             QRegularExpression::MultilineOption);
    QString text;
    const bool told = QTest::qWaitFor(
        [&] {
            text = toldLine.match(m_launcher->log()).captured(1).trimmed();
            return !text.isEmpty();
        },
        TestSupport::kWaitBoundMs);
    return told ? text : QString();
}

bool TestRepairNotice::sightSaysAway() const
{
    const QString log = m_launcher->log();
    const qsizetype last = log.lastIndexOf(QLatin1String("sight: the player is "));
    return last >= 0 && QStringView(log).mid(last).startsWith(QLatin1String("sight: the player is away"));
}

void TestRepairNotice::aRunEndedBeforeTheNoticeWasSeenLeavesItForTheNextStart_data()
{
    QTest::addColumn<End>("end");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("page");
    QTest::newRow("killed while its time runs") << End::Kill << "en"
                                                << "home";
    QTest::newRow("closed while its time runs") << End::Close << "ru"
                                                << "home";
    QTest::newRow("minimised all along") << End::Minimised << "en"
                                         << "home";
    QTest::newRow("covered by another window all along") << End::Covered << "en"
                                                         << "home";
    QTest::newRow("on the saves page, killed while its time runs") << End::Kill << "en"
                                                                   << "saves";
}

void TestRepairNotice::aRunEndedBeforeTheNoticeWasSeenLeavesItForTheNextStart()
{
    QFETCH(End, end);
    QFETCH(QString, language);
    QFETCH(QString, page);
    makeEditionWithARepairDue();
    // Held by the test while the window is minimised or covered: the repair, and its notice,
    // come only once nobody can see the window.
    Launcher::LockFile lock(Launcher::SavesLock::path(userData()));
    const bool outOfSight = end == End::Minimised || end == End::Covered;
    if (outOfSight) {
        QVERIFY(QDir().mkpath(QFileInfo(lock.fileName()).path()));
        QCOMPARE(lock.tryLock(0), Launcher::LockFile::Outcome::Taken);
    }
    QVERIFY(start(language, page));
    const QString window = m_launcher->window();
    QRasterWindow cover;
    if (end == End::Minimised) {
        QVERIFY(TestSupport::runXdotool({QStringLiteral("windowminimize"), window}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_windowManager.isViewable(window), TestSupport::kWaitBoundMs);
    } else if (end == End::Covered) {
        // Over the whole screen, the launcher's window still mapped and drawn beneath it.
        cover.setGeometry(QGuiApplication::primaryScreen()->geometry());
        cover.show();
        QVERIFY(QTest::qWaitForWindowActive(&cover, TestSupport::kWaitBoundMs));
        QVERIFY(m_windowManager.isViewable(window));
    }
    if (outOfSight) {
        // What the launcher made of it: nobody is at its window, before the notice exists.
        QTRY_VERIFY2_WITH_TIMEOUT(sightSaysAway(), qPrintable(m_launcher->log()), TestSupport::kWaitBoundMs);
        lock.unlock();
    }
    const QString told = waitForTheNotice();
    QVERIFY2(!told.isEmpty(), qPrintable(m_launcher->log()));
    QVERIFY(QFileInfo::exists(record()));

    // Ended while the notice's time runs, long before it has stood its whole time.
    const auto timeRuns = [this] { return m_launcher->log().contains(QLatin1String("its time runs")); };
    switch (end) {
    case End::Kill:
        QTRY_VERIFY2_WITH_TIMEOUT(timeRuns(), qPrintable(m_launcher->log()), TestSupport::kWaitBoundMs);
        m_launcher->process().kill();
        break;
    case End::Close:
        QTRY_VERIFY2_WITH_TIMEOUT(timeRuns(), qPrintable(m_launcher->log()), TestSupport::kWaitBoundMs);
        QVERIFY(TestSupport::closeWindow(window));
        break;
    case End::Minimised:
        QVERIFY(!m_windowManager.isViewable(window));
        QVERIFY(TestSupport::closeWindow(window));
        break;
    case End::Covered:
        QVERIFY(cover.isActive());
        QVERIFY(TestSupport::closeWindow(window));
        break;
    }
    QVERIFY(m_launcher->process().waitForFinished(TestSupport::kWaitBoundMs));
    const QString log = m_launcher->log();
    QVERIFY2(!log.contains(QLatin1String("notice was seen")), qPrintable(log));
    if (outOfSight) {
        // Nobody came to the window from the notice's start to the end, and its time never ran:
        // however long the window had stayed so, the notice would have waited.
        QVERIFY2(sightSaysAway(), qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("its time runs")), qPrintable(log));
    }
    QVERIFY(QFileInfo::exists(record()));
    cover.close();

    // The next start tells it again, in the same words, and once it was seen it goes.
    QVERIFY(start(language, page));
    QCOMPARE(waitForTheNotice(), told);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(record()), TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->log().contains(QLatin1String("saves: the repair's notice was seen")));
}

void TestRepairNotice::aNoticeThatStoodItsTimeIsNotToldAgain()
{
    makeEditionWithARepairDue();
    QVERIFY(start(QStringLiteral("ru")));
    QVERIFY(!waitForTheNotice().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(record()), TestSupport::kWaitBoundMs);
    QVERIFY(TestSupport::closeWindow(m_launcher->window()));
    QVERIFY(m_launcher->process().waitForFinished(TestSupport::kWaitBoundMs));

    // The page is read once the look at the saves has ended, having told what it found.
    QVERIFY(start(QStringLiteral("ru")));
    QVERIFY2(!m_launcher->log().contains(QLatin1String("saves: ")), qPrintable(m_launcher->log()));
    QVERIFY(!QFileInfo::exists(record()));
}

// A start on the saves page while the machine is busy, which leaves the window's shell long in
// the building: the notice's strip sits in the window meanwhile, undrawn until its page is
// complete (the window's own test follows that frame by frame). Beside the busy work the notice
// still counts as seen only once it has stood its whole time from the frame its time last began
// in. That frame may come before the window says it is built ("interface: ready"): the shell's
// Loader says so only once the page has also run its onCompleted handlers, a slice at a time,
// while Qt Quick already draws the page whole.
void TestRepairNotice::aNoticeOnTheSavesPageStandsItsTimeAfterTheWindowIsBuiltBesideBusyWork()
{
    makeEditionWithARepairDue();
    {
        BusyWork busy;
        QVERIFY(start(QStringLiteral("en"), QStringLiteral("saves"),
                      {QStringLiteral("--concept"), QStringLiteral("desktop"), QStringLiteral("--reduced")}));
        QVERIFY(!waitForTheNotice().isEmpty());
        QTRY_VERIFY2_WITH_TIMEOUT(!QFileInfo::exists(record()), qPrintable(m_launcher->log()),
                                  TestSupport::kWaitBoundMs);
    }
    const QString log = m_launcher->log();
    QCOMPARE(loggedAt(log, QStringLiteral("interface: ready")).size(), 1);
    const QList<QDateTime> stood = loggedAt(log, QStringLiteral("has stood its time"));
    QVERIFY2(stood.size() == 1, qPrintable(log));
    QDateTime began;
    for (const QDateTime &start : loggedAt(log, QStringLiteral("its time runs"))) {
        if (start <= stood.constFirst())
            began = start;
    }
    QVERIFY2(began.isValid(), qPrintable(log));
    QVERIFY2(began.msecsTo(stood.constFirst()) >= Launcher::messageStandingMs,
             qPrintable(QStringLiteral("seen %1 ms after its time began\n%2")
                            .arg(began.msecsTo(stood.constFirst()))
                            .arg(log)));
}

int main(int argc, char *argv[])
{
    // The window manager it plays must manage no other test's window either.
    if (!TestSupport::onOwnDisplay(argc, argv))
        return 1;
    QGuiApplication app(argc, argv);
    TestRepairNotice test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_repairnotice.moc"
