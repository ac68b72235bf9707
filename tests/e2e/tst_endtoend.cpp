// The launcher program as a user meets it, on the test run's display: the real program on a
// fixture folder, keys typed through the X server with xdotool, the fake game as the game.
// What the user's keys did is read back from the launcher's log, the fake game's record and
// the clipboard.

#include "editionbuilder.h"
#include "iconifyingwm.h"
#include "launcherwindow.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"
#include "waitbound.h"
#include "xdisplay.h"

#include "saves/savelisting.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

class TestEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playStartsTheGameAndTheWindowComesBack();
    void emptyFolderShowsTheNotFoundScreen();
    void bothGamesSignsShowTheChoice();
    void closingDuringALongListingEndsTheProgram();

private:
    void startLauncher(const QString &gameRoot, const QProcessEnvironment &extra = {});
    // Gives the launcher's window the keyboard, then types the keys one after another.
    void type(const QStringList &keys);
    QString log() const;
    // The index of the first line at or after `from` that holds `text`, -1 when none does.
    int logLine(const QString &text, int from = 0) const;
    // Waits for a line holding `text` after the line `after`; `line` gets its index.
    bool waitForLogLine(const QString &text, int after, int *line) const;
    // A PC edition of the game in root, with the fake game as its executable.
    static bool makeEdition(const QString &root, const QString &game);

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSupport::LauncherWindow> m_launcher;
    QString m_window;
    IconifyingWindowManager m_windowManager;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing: setup.sh installs it with the test packages");
    QString error;
    QVERIFY2(m_windowManager.start(&error), qPrintable(error));
}

void TestEndToEnd::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
}

void TestEndToEnd::cleanup()
{
    m_launcher.reset();
    m_window.clear();
    m_dir.reset();
    m_localAppData.reset();
}

void TestEndToEnd::startLauncher(const QString &gameRoot, const QProcessEnvironment &extra)
{
    m_launcher = std::make_unique<TestSupport::LauncherWindow>(QStringLiteral(LAUNCHER_PROGRAM_PATH));
    QVERIFY2(
        m_launcher->start(
            {QStringLiteral("--game-root"), gameRoot, QStringLiteral("--lang"), QStringLiteral("en")}, extra),
        qPrintable(m_launcher->errorString()));
    m_window = m_launcher->window();
}

void TestEndToEnd::type(const QStringList &keys)
{
    QVERIFY2(m_launcher->type(keys), qPrintable(m_launcher->errorString()));
}

QString TestEndToEnd::log() const
{
    return m_launcher->log();
}

int TestEndToEnd::logLine(const QString &text, int from) const
{
    const QStringList lines = log().split(QLatin1Char('\n'));
    for (int i = qMax(0, from); i < lines.size(); ++i) {
        if (lines.at(i).contains(text))
            return i;
    }
    return -1;
}

bool TestEndToEnd::waitForLogLine(const QString &text, int after, int *line) const
{
    return QTest::qWaitFor([&] { return (*line = logLine(text, after + 1)) > after; },
                           TestSupport::kWaitBoundMs);
}

bool TestEndToEnd::makeEdition(const QString &root, const QString &game)
{
    TestSupport::EditionSpec spec;
    spec.game = game;
    spec.titleId =
        game == QLatin1String("Nocturn") ? QStringLiteral("ZKVA51873") : QStringLiteral("ZKVA40021");
    spec.executableSource = QStringLiteral(LAUNCHER_FAKEGAME_PATH);
    QString error;
    const bool built = TestSupport::buildEdition(root, spec, &error);
    if (!built)
        qWarning("cannot build the edition: %s", qPrintable(error));
    return built;
}

void TestEndToEnd::playStartsTheGameAndTheWindowComesBack()
{
    const QString root = m_dir->filePath(QStringLiteral("Cindral"));
    QVERIFY(makeEdition(root, QStringLiteral("Cindral")));
    const QString record = m_dir->filePath(QStringLiteral("record.json"));
    QProcessEnvironment game;
    game.insert(QStringLiteral("FAKEGAME_RECORD"), record);
    game.insert(QStringLiteral("FAKEGAME_WINDOW_DELAY_MS"), QStringLiteral("1000"));
    game.insert(QStringLiteral("FAKEGAME_EXIT_AFTER_MS"), QStringLiteral("5000"));
    // The launcher says where its keyboard focus goes and when the keys act there: the keys below
    // wait for it, not for a window that has only been mapped.
    game.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("launcher.focus.info=true"));
    startLauncher(root, game);
    QCOMPARE(logLine(QStringLiteral("play: ")), -1);

    // The Play button is the first stop of the keyboard on the home screen.
    type({QStringLiteral("Tab"), QStringLiteral("space")});

    const auto recorded = [&record] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    QTRY_VERIFY2_WITH_TIMEOUT(!recorded().isEmpty(), qPrintable(log().right(600)), TestSupport::kWaitBoundMs);
    QCOMPARE(QDir(recorded().value(QStringLiteral("workingDirectory")).toString()).canonicalPath(),
             QDir(root).canonicalPath());

    // The launch walks through its states: preparing, starting, running, and back to idle.
    int line = -1;
    for (const QString &step :
         {QStringLiteral("play: "), QStringLiteral("game process "), QStringLiteral("game window shown")})
        QVERIFY2(waitForLogLine(step, line, &line), qPrintable(step + "\n" + log()));

    // The launcher went out of the way while the game runs, and comes back at its end.
    QTRY_VERIFY_WITH_TIMEOUT(!m_windowManager.isViewable(m_window), TestSupport::kWaitBoundMs);
    QVERIFY2(waitForLogLine(QStringLiteral("game ended: exit code 0x0 "), line, &line), qPrintable(log()));
    QTRY_VERIFY_WITH_TIMEOUT(m_windowManager.isViewable(m_window), TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->isRunning());
    const int firstPlay = logLine(QStringLiteral("play: "));
    QCOMPARE(logLine(QStringLiteral("play: "), firstPlay + 1), -1);

    // Play kept the focus through the run; the launcher tells when the keys act on it again: the
    // window is active and Play can be pressed. Space alone starts the game again.
    QVERIFY2(waitForLogLine(QStringLiteral("keys: playButton"), line, &line), qPrintable(log()));
    type({QStringLiteral("space")});
    QVERIFY2(waitForLogLine(QStringLiteral("play: "), firstPlay, &line), qPrintable(log()));
    QVERIFY2(waitForLogLine(QStringLiteral("game ended: exit code 0x0 "), line, &line), qPrintable(log()));
}

void TestEndToEnd::emptyFolderShowsTheNotFoundScreen()
{
    const QString empty = m_dir->filePath(QStringLiteral("nothing/here"));
    QVERIFY(QDir().mkpath(empty));
    startLauncher(empty);

    // "Copy the details", the screen's second button, copies the report of the search.
    QGuiApplication::clipboard()->clear();
    type({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(
        QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Result: NotFound\n")),
        TestSupport::kWaitBoundMs);
    QVERIFY(QGuiApplication::clipboard()->text().contains(QStringLiteral("Launcher folder: ") +
                                                          QDir::toNativeSeparators(empty)));

    const int firstSearch = logLine(QStringLiteral("detection from"));
    QVERIFY(firstSearch >= 0);
    QCOMPARE(logLine(QStringLiteral("detection from"), firstSearch + 1), -1);
    // "Search again" runs the detection once more.
    type({QStringLiteral("shift+Tab"), QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(logLine(QStringLiteral("detection from"), firstSearch + 1) > firstSearch,
                             TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->isRunning());
}

void TestEndToEnd::bothGamesSignsShowTheChoice()
{
    const QString root = m_dir->filePath(QStringLiteral("Both"));
    QVERIFY(makeEdition(root, QStringLiteral("Nocturn")));
    QVERIFY(makeEdition(root, QStringLiteral("Cindral")));
    QCOMPARE(QProcess::execute(QStringLiteral(LAUNCHER_PROGRAM_PATH),
                               {QStringLiteral("--game-root"), root, QStringLiteral("--detect-report"),
                                m_dir->filePath(QStringLiteral("report.txt"))}),
             2); // ambiguous
    startLauncher(root);
    QCOMPARE(logLine(QStringLiteral("the user chose")), -1);

    // "Use Vantor: Cindral" on the first card.
    type({QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(
        logLine(QStringLiteral("the user chose cindral in ") + QDir::toNativeSeparators(root)) >= 0,
        TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->isRunning());
}

// Qt's thread pool waits for its running tasks before the program ends: the window vanished at
// once, yet the program stayed until the listing was done, and a second start met it running.
void TestEndToEnd::closingDuringALongListingEndsTheProgram()
{
    const QString root = m_dir->filePath(QStringLiteral("Cindral"));
    QVERIFY(makeEdition(root, QStringLiteral("Cindral")));
    // Started before the saves are there: the listing under way at the close is the one the
    // saves page starts, never a finished one whose long list the page is still taking in.
    startLauncher(root);

    // Many saves with a param.sfo just under the reader's limit, which is read whole: listing
    // them takes seconds, though each is only a hard link to one file.
    QByteArray sfo = TestSupport::buildParamSfo({{QStringLiteral("MAINTITLE"), QStringLiteral("Long")}});
    sfo.append(QByteArray(1000 * 1000 - sfo.size(), '\0'));
    const QString sfoFile = m_dir->filePath(QStringLiteral("param.sfo"));
    QVERIFY(TestSupport::writeFile(sfoFile, sfo));
    const QString userData = root + QStringLiteral("/userdata");
    const QString slots = userData + QStringLiteral("/home/1000/savedata/ZKVA40021/");
    for (int slot = 0; slot < 20000; ++slot) {
        const QString sceSys = slots + QStringLiteral("SAVE%1/sce_sys").arg(slot, 5, 10, QLatin1Char('0'));
        QVERIFY(QDir().mkpath(sceSys));
        QCOMPARE(::link(QFile::encodeName(sfoFile).constData(),
                        QFile::encodeName(sceSys + QStringLiteral("/param.sfo")).constData()),
                 0);
    }
    QElapsedTimer listing;
    listing.start();
    QCOMPARE(Launcher::listSaves(userData, {QStringLiteral("ZKVA40021")}).size(), 20000);
    const qint64 listingTime = listing.elapsed();
    qInfo("the fixture's saves are listed in %lld ms", listingTime);

    // The saves page lists the saves as it opens; the window closes right after.
    type({QStringLiteral("ctrl+3")});
    QElapsedTimer closing;
    closing.start();
    QVERIFY(TestSupport::closeWindow(m_window));
    QVERIFY2(m_launcher->process().waitForFinished(TestSupport::kWaitBoundMs),
             "the launcher is still running");
    // Measured against the listing's own time on this machine at this moment: a launcher that
    // waited for its listing would end only about that long after the close.
    QVERIFY2(closing.elapsed() < listingTime / 2,
             qPrintable(
                 QStringLiteral("the launcher ended %1 ms after its window was closed; a listing takes %2 ms")
                     .arg(closing.elapsed())
                     .arg(listingTime)));
    QCOMPARE(m_launcher->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher->process().exitCode(), 0);
}

int main(int argc, char *argv[])
{
    // The window manager it plays must manage no other test's window either.
    if (!TestSupport::onOwnDisplay(argc, argv))
        return 1;
    QGuiApplication app(argc, argv);
    TestEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_endtoend.moc"
