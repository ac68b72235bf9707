// The saves and diagnostics pages as a user meets them: the real launcher started on a fixture
// edition with --page, keys typed through the X server with xdotool, the fake game as the game.
// What the keys did is read back from the fixture's folders, the launcher's log and the
// clipboard.

#include "editionbuilder.h"
#include "fakegame.h"
#include "launcherrun.h"
#include "launcherwindow.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"
#include "waitbound.h"
#include "xdisplay.h"

#include "platform/desktop.h"

#include <QClipboard>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QString kTitleId = QStringLiteral("ZKVA40021");

// One save slot of the game under <home>/<user>/savedata/<Title ID>/<slot>, with the file
// "data.bin" holding `data`.
bool writeSlot(const QString &home, const QString &slot, const QByteArray &data)
{
    const QString folder = QStringLiteral("%1/1000/savedata/%2/%3").arg(home, kTitleId, slot);
    const QByteArray sfo =
        TestSupport::buildParamSfo({{QStringLiteral("MAINTITLE"), QStringLiteral("The Ashen Road")},
                                    {QStringLiteral("SUBTITLE"), QStringLiteral("Chapter 2")}});
    return TestSupport::writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), sfo) &&
           TestSupport::writeFile(folder + QStringLiteral("/data.bin"), data);
}

QByteArray slotData(const QString &home, const QString &slot)
{
    return TestSupport::fileBytes(
        QStringLiteral("%1/1000/savedata/%2/%3/data.bin").arg(home, kTitleId, slot));
}

QStringList folderNames(const QString &folder)
{
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestPagesEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void backUpNow();
    void restoreAfterConfirmation();
    void copyReportAndClearTheCache();
    void clearWhileTheGameRunsLeavesTheRequest();
    void pageShortcutLeavesTheFocusOnItsEntry();
    void aButtonThatChangesThePageLeavesTheFocusOnItsEntry();
    void aDialogGivesTheFocusBackToItsOpener();
    void aLogThatNothingOpensIsShownHere();
    void choosingTheGameByKeyboardLeavesTheFocusOnPlay();

private:
    QString makeEdition();
    // Lets the fake game leave its log and `generations` shader-cache generations, as a run would.
    void playOnce(int generations);
    void startLauncher(const QString &page, const QProcessEnvironment &extra = {},
                       const QStringList &moreArguments = {});
    // The launcher with its focus reported in its log, on a display with a window manager.
    void startWatchingTheFocus(QProcess &windowManager, const QString &page, const QString &visualConcept,
                               QProcessEnvironment extra = {});
    // What the launcher needs to report the keyboard's focus in its log.
    static QProcessEnvironment focusReported();
    // The control that the launcher last reported the keyboard's focus on.
    QString focus() const;
    // The controls that took the focus after the first `reported` of them, in order.
    QStringList focusesSince(qsizetype reported) const;
    // Whether the focus, since the first `reported`, went from `control` elsewhere (into a dialog
    // the control opened) and came back: the dialog has closed and what it was told has been done.
    bool focusCameBack(const QString &control, qsizetype reported) const;
    // Presses Tab, one at a time, until the focus is on `control`; false after `most` presses.
    bool tabTo(const QString &control, int most);
    // Gives the launcher's window the keyboard, then presses the keys one after another.
    void type(const QStringList &keys);
    QStringList tabs(int count) const { return QStringList(count, QStringLiteral("Tab")); }
    // In an open dialog: the accept button is the last of its buttons, one step back.
    QStringList acceptKeys() const { return {QStringLiteral("shift+Tab"), QStringLiteral("space")}; }
    QString log() const;
    bool logHas(const QString &text) const { return log().contains(text); }

    QString home() const { return m_root + QStringLiteral("/userdata/home"); }
    QString backups() const { return m_root + QStringLiteral("/userdata/savedata_backups"); }
    QString cacheRoot() const { return m_root + QStringLiteral("/cache/shaders/") + kTitleId; }

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSupport::LauncherWindow> m_launcher;
    std::unique_ptr<TestSupport::FakeGame> m_game;
    QString m_root;
};

void TestPagesEndToEnd::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing: setup.sh installs it with the test packages");
}

void TestPagesEndToEnd::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
    // The window stays where the keys go while the game runs.
    QVERIFY(TestSupport::writeFile(TestSupport::iniPath(), "[launch]\nminimize=false\n"));
    m_root = makeEdition();
    QVERIFY(!m_root.isEmpty());
}

void TestPagesEndToEnd::cleanup()
{
    m_launcher.reset();
    if (m_game)
        m_game->stop();
    m_game.reset();
    m_dir.reset();
    m_localAppData.reset();
}

QString TestPagesEndToEnd::makeEdition()
{
    const QString root = m_dir->filePath(QStringLiteral("Cindral"));
    TestSupport::EditionSpec spec;
    spec.titleId = kTitleId;
    spec.executableSource = QStringLiteral(LAUNCHER_FAKEGAME_PATH);
    QString error;
    if (!TestSupport::buildEdition(root, spec, &error)) {
        qWarning("cannot build the edition: %s", qPrintable(error));
        return QString();
    }
    return root;
}

void TestPagesEndToEnd::playOnce(int generations)
{
    TestSupport::FakeGame game(m_root + QStringLiteral("/CindralPC.exe"),
                               {{QStringLiteral("FAKEGAME_WINDOW"), QStringLiteral("0")},
                                {QStringLiteral("FAKEGAME_EXIT_AFTER_MS"), QStringLiteral("0")},
                                {QStringLiteral("FAKEGAME_GENERATIONS"), QString::number(generations)}});
    QVERIFY(game.waitForFinished(TestSupport::kWaitBoundMs));
    QCOMPARE(folderNames(cacheRoot()).size(), generations);
}

void TestPagesEndToEnd::startLauncher(const QString &page, const QProcessEnvironment &extra,
                                      const QStringList &moreArguments)
{
    m_launcher = std::make_unique<TestSupport::LauncherWindow>(QStringLiteral(LAUNCHER_PROGRAM_PATH));
    // Ready means the page has read its lists too, so no button is disabled for a refresh.
    QVERIFY2(m_launcher->start(QStringList{QStringLiteral("--game-root"), m_root, QStringLiteral("--lang"),
                                           QStringLiteral("en"), QStringLiteral("--page"), page} +
                                   moreArguments,
                               extra),
             qPrintable(m_launcher->errorString()));
}

void TestPagesEndToEnd::startWatchingTheFocus(QProcess &windowManager, const QString &page,
                                              const QString &visualConcept, QProcessEnvironment extra)
{
    QString error;
    QVERIFY2(TestSupport::startWindowManager(windowManager, &error), qPrintable(error));
    extra.insert(focusReported());
    startLauncher(page, extra, {QStringLiteral("--concept"), visualConcept});
}

QProcessEnvironment TestPagesEndToEnd::focusReported()
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("launcher.focus.info=true"));
    return environment;
}

QString TestPagesEndToEnd::focus() const
{
    const QStringList seen = focusesSince(0);
    return seen.isEmpty() ? QString() : seen.last();
}

QStringList TestPagesEndToEnd::focusesSince(qsizetype reported) const
{
    static const QRegularExpression focusLine(QStringLiteral("focus: (\\S+)"));
    QStringList seen;
    for (auto match = focusLine.globalMatch(log()); match.hasNext();)
        seen << match.next().captured(1);
    return seen.mid(reported);
}

bool TestPagesEndToEnd::focusCameBack(const QString &control, qsizetype reported) const
{
    const QStringList seen = focusesSince(reported);
    const qsizetype first = seen.indexOf(control);
    return first >= 0 && seen.size() > first + 2 && seen.last() == control;
}

bool TestPagesEndToEnd::tabTo(const QString &control, int most)
{
    for (int i = 0; i < most; ++i) {
        const qsizetype reported = log().count(QStringLiteral("focus: "));
        if (!m_launcher->type({QStringLiteral("Tab")}))
            return false;
        // Each Tab moves the focus somewhere, which the launcher reports.
        if (!QTest::qWaitFor([&] { return log().count(QStringLiteral("focus: ")) > reported; },
                             TestSupport::kWaitBoundMs))
            return false;
        if (focus() == control)
            return true;
    }
    return false;
}

void TestPagesEndToEnd::type(const QStringList &keys)
{
    QVERIFY2(m_launcher->type(keys), qPrintable(m_launcher->errorString()));
}

QString TestPagesEndToEnd::log() const
{
    return m_launcher->log();
}

void TestPagesEndToEnd::backUpNow()
{
    QVERIFY(writeSlot(home(), QStringLiteral("SAVE0001"), "live"));
    startLauncher(QStringLiteral("saves"));
    QVERIFY(folderNames(backups()).isEmpty());

    // "Back up now" is the third button of the page: after "Refresh" and "Saves folder".
    type(tabs(3) << QStringLiteral("space"));

    QTRY_VERIFY2_WITH_TIMEOUT(logHas(QStringLiteral("saves: ok Backup created: ")), qPrintable(log()),
                              TestSupport::kWaitBoundMs);
    const QStringList made = folderNames(backups());
    QCOMPARE(made.size(), 1);
    QVERIFY2(QRegularExpression(QStringLiteral("^\\d{8}_\\d{6}_launcher$")).match(made.first()).hasMatch(),
             qPrintable(made.first()));
    QCOMPARE(slotData(backups() + QLatin1Char('/') + made.first(), QStringLiteral("SAVE0001")),
             QByteArray("live"));
    QCOMPARE(slotData(home(), QStringLiteral("SAVE0001")), QByteArray("live"));
}

void TestPagesEndToEnd::restoreAfterConfirmation()
{
    const QString backup = backups() + QStringLiteral("/20260101_120000");
    QVERIFY(writeSlot(backup, QStringLiteral("SAVE0001"), "from the backup"));
    QVERIFY(writeSlot(home(), QStringLiteral("SAVE0001"), "live"));
    startLauncher(QStringLiteral("saves"), focusReported());

    // The backup's "Restore" follows the three header buttons, the list of saves (its row, then
    // the row's folder button), the backups' folder button and the backup's row: each list is one
    // stop, and Tab goes on through its current row's buttons.
    const qsizetype reported = focusesSince(0).size();
    type(tabs(8) << QStringLiteral("space"));
    // Escape cancels: nothing is copied, nothing replaced.
    type({QStringLiteral("Escape")});
    QTRY_VERIFY2_WITH_TIMEOUT(focusCameBack(QStringLiteral("restoreButton"), reported), qPrintable(log()),
                              TestSupport::kWaitBoundMs);
    QCOMPARE(folderNames(backups()), QStringList{QStringLiteral("20260101_120000")});
    QCOMPARE(slotData(home(), QStringLiteral("SAVE0001")), QByteArray("live"));
    QVERIFY(!logHas(QStringLiteral("saves: ")));

    // The focus is back on "Restore"; this time the confirmation's own "Restore" is taken.
    type(QStringList{QStringLiteral("space")} << acceptKeys());
    QTRY_VERIFY2_WITH_TIMEOUT(logHas(QStringLiteral("saves: ok Saves restored. The previous ones are in ")),
                              qPrintable(log()), TestSupport::kWaitBoundMs);
    QCOMPARE(slotData(home(), QStringLiteral("SAVE0001")), QByteArray("from the backup"));
    QCOMPARE(slotData(backup, QStringLiteral("SAVE0001")), QByteArray("from the backup"));
    const QStringList safety = folderNames(backups()).filter(QStringLiteral("_before_restore"));
    QCOMPARE(safety.size(), 1);
    QCOMPARE(slotData(backups() + QLatin1Char('/') + safety.first(), QStringLiteral("SAVE0001")),
             QByteArray("live"));
}

void TestPagesEndToEnd::copyReportAndClearTheCache()
{
    playOnce(3);
    startLauncher(QStringLiteral("diagnostics"), focusReported());

    // "Copy report" follows "Refresh" in the page's header.
    QGuiApplication::clipboard()->clear();
    type(tabs(2) << QStringLiteral("space"));
    QTRY_VERIFY_WITH_TIMEOUT(
        QGuiApplication::clipboard()->text().startsWith(QStringLiteral("Vantor PC Launcher 1.0.0 — ")),
        TestSupport::kWaitBoundMs);
    const QString report = QGuiApplication::clipboard()->text();
    QVERIFY2(report.contains(QStringLiteral("\n[Shader cache]\n")), qPrintable(report));

    // The facts come next (their current row, the first, which names no folder), then the tools:
    // "Clear the shader cache" is the ninth; Escape in its confirmation keeps everything.
    const qsizetype reported = focusesSince(0).size();
    type(tabs(10) << QStringLiteral("space") << QStringLiteral("Escape"));
    QTRY_VERIFY2_WITH_TIMEOUT(focusCameBack(QStringLiteral("clearCacheTool"), reported), qPrintable(log()),
                              TestSupport::kWaitBoundMs);
    QCOMPARE(folderNames(cacheRoot()).size(), 3);
    QVERIFY(!logHas(QStringLiteral("shader cache: ")));

    type(QStringList{QStringLiteral("space")} << acceptKeys());
    QTRY_VERIFY2_WITH_TIMEOUT(logHas(QStringLiteral("shader cache: 3 generation(s) removed under ")),
                              qPrintable(log()), TestSupport::kWaitBoundMs);
    QCOMPARE(folderNames(cacheRoot()), QStringList());
    QVERIFY(!QFileInfo::exists(m_root + QStringLiteral("/cache/shaders/clear_shaders.request")));
}

void TestPagesEndToEnd::clearWhileTheGameRunsLeavesTheRequest()
{
    // The game runs before the launcher starts: the launcher takes it over as its running game.
    m_game = std::make_unique<TestSupport::FakeGame>(
        m_root + QStringLiteral("/CindralPC.exe"),
        QList<QPair<QString, QString>>{
            {QStringLiteral("FAKEGAME_WINDOW"), QStringLiteral("0")},
            {QStringLiteral("FAKEGAME_GENERATIONS"), QStringLiteral("2")},
            {QStringLiteral("FAKEGAME_EXIT_AFTER_MS"), QString::number(5 * TestSupport::kWaitBoundMs)}});
    QVERIFY2(m_game->isRunning(), qPrintable(m_game->errorString()));
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(cacheRoot()).size(), 2, TestSupport::kWaitBoundMs);

    startLauncher(QStringLiteral("diagnostics"));
    QTRY_VERIFY2_WITH_TIMEOUT(logHas(QStringLiteral("game process ")), qPrintable(log()),
                              TestSupport::kWaitBoundMs);

    // Refresh, Copy report, the facts, then the ninth tool.
    type(tabs(12) << QStringLiteral("space") << acceptKeys());
    const QString request = m_root + QStringLiteral("/cache/shaders/clear_shaders.request");
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(request), TestSupport::kWaitBoundMs);
    QCOMPARE(TestSupport::fileBytes(request), QByteArray("requested in Vantor PC Launcher\n"));
    // Nothing is removed under the running game.
    QCOMPARE(folderNames(cacheRoot()).size(), 2);
    QVERIFY(!logHas(QStringLiteral("shader cache: ")));
}

// Ctrl+3 leaves the focus on the navigation's "Saves" (the cinematic pill lies after the page in
// the order of Tab, one stop): the next Tab goes on from there into the page, to its "Refresh",
// "Saves folder" and "Back up now", on a desktop with a window manager.
void TestPagesEndToEnd::pageShortcutLeavesTheFocusOnItsEntry()
{
    QProcess windowManager;
    QString error;
    QVERIFY2(TestSupport::startWindowManager(windowManager, &error), qPrintable(error));
    QVERIFY(writeSlot(home(), QStringLiteral("SAVE0001"), "live"));
    startLauncher(QStringLiteral("saves"));

    // The focus stands somewhere on home before the page changes.
    type({QStringLiteral("ctrl+1"), QStringLiteral("Tab"), QStringLiteral("ctrl+3")});
    type(tabs(3) << QStringLiteral("space"));
    QTRY_VERIFY2_WITH_TIMEOUT(logHas(QStringLiteral("saves: ok Backup created: ")), qPrintable(log()),
                              TestSupport::kWaitBoundMs);
    QCOMPARE(folderNames(backups()).size(), 1);
    m_launcher.reset();
    TestSupport::stopProgram(windowManager);
}

// A button of a page that shows another page (the cinematic home's Settings beside Play) leaves
// the focus on that page's navigation entry, where Enter changes nothing: it once fell on the
// entry beside the button, "Home", and Enter led back home.
void TestPagesEndToEnd::aButtonThatChangesThePageLeavesTheFocusOnItsEntry()
{
    QProcess windowManager;
    const auto stopWindowManager = qScopeGuard([&] { TestSupport::stopProgram(windowManager); });
    startWatchingTheFocus(windowManager, QStringLiteral("home"), QStringLiteral("cinematic"));
    QVERIFY2(tabTo(QStringLiteral("settingsButton"), 6), qPrintable(log()));
    type({QStringLiteral("space")});
    QTRY_COMPARE_WITH_TIMEOUT(focus(), QStringLiteral("nav_settings"), TestSupport::kWaitBoundMs);
    type({QStringLiteral("Return")});
    // Return did not leave the page: the entry still has the focus, and Right moves along the
    // pill from it.
    type({QStringLiteral("Right")});
    QTRY_COMPARE_WITH_TIMEOUT(focus(), QStringLiteral("nav_saves"), TestSupport::kWaitBoundMs);
}

// While "It could not be opened" stands over the saves page, Ctrl+1 leaves the page under it;
// closed by Escape or by its button, the dialog gives the focus back to the button that opened
// it, whose Space opens it again.
void TestPagesEndToEnd::aDialogGivesTheFocusBackToItsOpener()
{
    QProcess windowManager;
    const auto stopWindowManager = qScopeGuard([&] { TestSupport::stopProgram(windowManager); });
    // A desktop with neither a file manager nor xdg-open: the saves folder opens nowhere.
    QTemporaryDir emptyBin;
    QProcessEnvironment noTools;
    noTools.insert(QStringLiteral("PATH"), emptyBin.path());
    QVERIFY(writeSlot(home(), QStringLiteral("SAVE0001"), "live"));
    startWatchingTheFocus(windowManager, QStringLiteral("saves"), QStringLiteral("desktop"), noTools);
    QVERIFY2(tabTo(QStringLiteral("savesFolderButton"), 6), qPrintable(log()));

    const QString opened = QStringLiteral("focus: openFailedDialog");
    for (const QStringList &close :
         {QStringList{QStringLiteral("Escape")},
          // The dialog's stops: "Copy the path", then "Close".
          QStringList{QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")}}) {
        const qsizetype before = log().count(opened);
        type({QStringLiteral("space")});
        QTRY_VERIFY2_WITH_TIMEOUT(log().count(opened) > before &&
                                      focus() == QStringLiteral("openFailedDialog"),
                                  qPrintable(log()), TestSupport::kWaitBoundMs);
        type({QStringLiteral("ctrl+1")});
        type(close);
        QTRY_COMPARE_WITH_TIMEOUT(focus(), QStringLiteral("savesFolderButton"), TestSupport::kWaitBoundMs);
    }
    // With no dialog open, the page keys work.
    type({QStringLiteral("ctrl+1")});
    QTRY_COMPARE_WITH_TIMEOUT(focus(), QStringLiteral("nav_home"), TestSupport::kWaitBoundMs);
}

void TestPagesEndToEnd::aLogThatNothingOpensIsShownHere()
{
    // A window manager on the display, as a user has: the dialog's keys go where it puts them.
    QProcess windowManager;
    QString error;
    QVERIFY2(TestSupport::startWindowManager(windowManager, &error), qPrintable(error));
    const auto stopWindowManager = qScopeGuard([&] { TestSupport::stopProgram(windowManager); });
    playOnce(1);
    QDirIterator logs(m_root, {QStringLiteral("CindralPC.log")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY(logs.hasNext());
    const QString gameLog = QFileInfo(logs.next()).absoluteFilePath();

    // A desktop with neither a file manager nor xdg-open: the launcher finds no tool to ask.
    QTemporaryDir emptyBin;
    QProcessEnvironment noTools;
    noTools.insert(QStringLiteral("PATH"), emptyBin.path());
    noTools.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("launcher.focus.info=true"));
    startLauncher(QStringLiteral("diagnostics"), noTools);
    const qint64 pid = m_launcher->process().processId();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (const auto &window : Launcher::Platform::listTopLevelWindows()) {
                if (window.processId == quint32(pid))
                    return true;
            }
            return false;
        }(),
        TestSupport::kWaitBoundMs);

    // "Open the logs folder" is the second tool, after Refresh, Copy report and the facts.
    QGuiApplication::clipboard()->clear();
    // The folder is what was asked for: the dialog shows and copies its path, not the log's.
    const QString logsFolder = QFileInfo(gameLog).absolutePath();
    QVERIFY2(tabTo(QStringLiteral("logsFolderTool"), 8), qPrintable(log()));
    type({QStringLiteral("space")});
    QTRY_VERIFY2_WITH_TIMEOUT(
        logHas(QStringLiteral("no application opened ") + logsFolder + QStringLiteral("\r\n")),
        qPrintable(log()), TestSupport::kWaitBoundMs);

    // The dialog's first stop copies the path.
    type({QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::clipboard()->text(), logsFolder, TestSupport::kWaitBoundMs);

    // Its answer "Show the log here" opens the page's log view on the game's log; its Copy copies
    // what it shows.
    type({QStringLiteral("Tab"), QStringLiteral("Tab"), QStringLiteral("space")});
    type({QStringLiteral("Tab"), QStringLiteral("space")});
    QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::clipboard()->text().contains(QStringLiteral("session started")),
                             TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->isRunning());
}

// The folder holds both games: the choice, made with the keyboard, leaves the keyboard on the
// chosen game's Play, where the next key starts it. The choice screen goes with the button that
// chose, and the focus once went with it, to nothing.
void TestPagesEndToEnd::choosingTheGameByKeyboardLeavesTheFocusOnPlay()
{
    TestSupport::EditionSpec nocturn;
    nocturn.game = QStringLiteral("Nocturn");
    nocturn.titleId = QStringLiteral("ZKVA51873");
    nocturn.executableSource = QStringLiteral(LAUNCHER_FAKEGAME_PATH);
    QString error;
    QVERIFY2(TestSupport::buildEdition(m_root, nocturn, &error), qPrintable(error));
    QProcess windowManager;
    const auto stopWindowManager = qScopeGuard([&] { TestSupport::stopProgram(windowManager); });
    QProcessEnvironment game;
    game.insert(QStringLiteral("FAKEGAME_WINDOW"), QStringLiteral("0"));
    game.insert(QStringLiteral("FAKEGAME_EXIT_AFTER_MS"), QStringLiteral("0"));
    startWatchingTheFocus(windowManager, QStringLiteral("home"), QStringLiteral("cinematic"), game);
    QVERIFY2(!logHas(QStringLiteral("Shell built")), qPrintable(log())); // the choice is on show

    QVERIFY2(tabTo(QStringLiteral("useButton"), 8), qPrintable(log()));
    type({QStringLiteral("Return")});
    QTRY_VERIFY2_WITH_TIMEOUT(logHas(QStringLiteral("the user chose ")), qPrintable(log()),
                              TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(focus(), QStringLiteral("playButton"), TestSupport::kWaitBoundMs);
    type({QStringLiteral("space")});
    QTRY_VERIFY2_WITH_TIMEOUT(logHas(QStringLiteral("play: ")), qPrintable(log()), TestSupport::kWaitBoundMs);
}

int main(int argc, char *argv[])
{
    // A display of its own: the keys it types must reach no other test's window.
    if (!TestSupport::onOwnDisplay(argc, argv))
        return 1;
    QGuiApplication app(argc, argv);
    TestPagesEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pages_e2e.moc"
