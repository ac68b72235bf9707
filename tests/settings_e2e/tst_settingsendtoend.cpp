// The settings page as a user meets it: the real launcher on a fixture folder, opened on the
// settings page, keys and clicks typed through the X server with xdotool. What they did is read
// back from the game's settings files, launcher.ini and the launcher's log.
//
// The keyboard walks the page in its focus order: "Defaults" first, then the six section
// entries ("display" ... "experiments", "Launcher"), then one control per available row of the
// shown section, then "Revert" and "Save". Which rows are available is asked of a settings
// manager of the test's own on the same folder.

#include "editionbuilder.h"
#include "launcherrun.h"
#include "launcherwindow.h"
#include "scopedlocalappdata.h"
#include "settings/settingsmanager.h"
#include "waitbound.h"
#include "xdisplay.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QByteArray userSettings = "# Tuned by hand, keep these notes\n"
                                "[Display]\n"
                                "fullscreen = false\n"
                                "fullscreenMode = \"exclusive\" # for the old monitor\n"
                                "customKnob = 7 # not a key the launcher knows\n"
                                "\n"
                                "[Experiments]\n"
                                "CDPC_CP_MODE = \"legacy\"\n"
                                "\n"
                                "[Mods]\n"
                                "enabled = true\n";

constexpr int kEntriesBeforeRows = 7; // "Defaults" and the six section entries

QStringList repeated(const QString &key, int times)
{
    QStringList keys;
    for (int i = 0; i < times; ++i)
        keys << key;
    return keys;
}

} // namespace

class TestSettingsEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void ctrlSWritesTheEditAndKeepsTheRestOfTheFile();
    void revertLeavesTheFileUnchanged();
    void defaultsNeverTouchTheLaunchProfile();
    void damagedFileIsLeftByteForByte();
    void launchProfileIsWrittenAtOnce();
    void anotherLanguageIsStored();
    void anotherDesignReplacesTheShellAndIsStored();
    void closingWithAnEditAsksFirst_data();
    void closingWithAnEditAsksFirst();
    void destroyedWindowEndsTheProgram_data();
    void destroyedWindowEndsTheProgram();

private:
    void startLauncher();
    // Gives the launcher's window the keyboard, then types the keys one after another.
    void type(const QStringList &keys);
    // The available rows of "display", in the page's order, as the launcher sees them.
    QStringList availableDisplayRows() const;
    // Tab presses from the start that put the focus on the control of the row `id` of "display".
    int tabsToDisplayRow(const QString &id) const;
    QString userFile() const { return m_localAppData->path() + QStringLiteral("/CindralPC/settings.toml"); }
    QString profileFile() const
    {
        return m_localAppData->path() + QStringLiteral("/CindralPC/launcher.toml");
    }
    QString preference(const QString &key) const;
    QString log() const;
    int logLines(const QString &text) const;
    // A dialog has closed and given the keys back to the page.
    bool keysActOnThePageAgain() const;

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestSupport::LauncherWindow> m_launcher;
    // openbox, for the tests that close the window as a desktop does.
    QProcess m_windowManager;
};

void TestSettingsEndToEnd::initTestCase()
{
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(),
             "xdotool is missing: setup.sh installs it with the test packages");
}

void TestSettingsEndToEnd::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
    TestSupport::EditionSpec spec;
    QString error;
    QVERIFY2(TestSupport::buildEdition(m_dir->filePath(QStringLiteral("Cindral")), spec, &error),
             qPrintable(error));
    QVERIFY(TestSupport::writeFile(userFile(), userSettings));
}

void TestSettingsEndToEnd::cleanup()
{
    const bool ran = m_launcher != nullptr;
    if (m_launcher)
        m_launcher->stop();
    const QString finalLog = ran ? log() : QString();
    m_launcher.reset();
    TestSupport::stopProgram(m_windowManager);
    m_dir.reset();
    m_localAppData.reset();
    // Qt's own messages reach the launcher's log: the page did its work without a QML warning.
    QVERIFY2(!finalLog.contains(QLatin1String("[Warning]")), qPrintable(finalLog));
}

void TestSettingsEndToEnd::startLauncher()
{
    m_launcher = std::make_unique<TestSupport::LauncherWindow>(QStringLiteral(LAUNCHER_PROGRAM_PATH));
    // The launcher tells where the keys act: a dialog that closes holds them until it is gone.
    QProcessEnvironment focusTold;
    focusTold.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("launcher.focus.info=true"));
    QVERIFY2(m_launcher->start({QStringLiteral("--game-root"), m_dir->filePath(QStringLiteral("Cindral")),
                                QStringLiteral("--lang"), QStringLiteral("en"), QStringLiteral("--page"),
                                QStringLiteral("settings")},
                               focusTold),
             qPrintable(m_launcher->errorString()));
}

bool TestSettingsEndToEnd::keysActOnThePageAgain() const
{
    const QString text = log();
    const qsizetype closed = text.lastIndexOf(QStringLiteral("keys: closingKeys"));
    const qsizetype last = text.lastIndexOf(QStringLiteral("keys: "));
    return closed >= 0 && last > closed;
}

void TestSettingsEndToEnd::type(const QStringList &keys)
{
    QVERIFY2(m_launcher->type(keys), qPrintable(m_launcher->errorString()));
}

QStringList TestSettingsEndToEnd::availableDisplayRows() const
{
    const QString root = m_dir->filePath(QStringLiteral("Cindral"));
    Launcher::SettingsManager manager;
    manager.setRussian(false);
    manager.setGame(Launcher::findGameProfile(QStringLiteral("cindral")),
                    root + QLatin1Char('/') + TestSupport::configFileName(QStringLiteral("Cindral")), root,
                    {}, {});
    QStringList ids;
    for (const QVariant &section : manager.sections()) {
        if (section.toMap().value(QStringLiteral("id")) != QLatin1String("display"))
            continue;
        for (const QVariant &group : section.toMap().value(QStringLiteral("groups")).toList()) {
            for (const QVariant &row : group.toMap().value(QStringLiteral("rows")).toList()) {
                if (row.toMap().value(QStringLiteral("available")).toBool())
                    ids << row.toMap().value(QStringLiteral("id")).toString();
            }
        }
    }
    return ids;
}

int TestSettingsEndToEnd::tabsToDisplayRow(const QString &id) const
{
    return kEntriesBeforeRows + int(availableDisplayRows().indexOf(id)) + 1;
}

QString TestSettingsEndToEnd::log() const
{
    return m_launcher->log();
}

int TestSettingsEndToEnd::logLines(const QString &text) const
{
    return int(log().count(text));
}

void TestSettingsEndToEnd::ctrlSWritesTheEditAndKeepsTheRestOfTheFile()
{
    startLauncher();
    // The window-mode row, the second of "display": from "Windowed" down to borderless full
    // screen, which stores two keys (the full screen type goes back to its default).
    QVERIFY(availableDisplayRows().contains(QStringLiteral("display.windowMode")));
    type(repeated(QStringLiteral("Tab"), tabsToDisplayRow(QStringLiteral("display.windowMode")))
         << QStringLiteral("Down") << QStringLiteral("ctrl+s"));

    const QString written = QStringLiteral("settings: written to ") + QDir::toNativeSeparators(userFile());
    QTRY_VERIFY2_WITH_TIMEOUT(logLines(written) == 1, qPrintable(log()), TestSupport::kWaitBoundMs);
    const QByteArray text = TestSupport::fileBytes(userFile());
    QVERIFY2(text.contains("fullscreen = true\n"), text.constData());
    QVERIFY2(!text.contains("fullscreenMode"), text.constData());
    for (const QByteArray &kept :
         {QByteArray("# Tuned by hand, keep these notes\n[Display]\n"),
          QByteArray("customKnob = 7 # not a key the launcher knows\n"),
          QByteArray("[Experiments]\nCDPC_CP_MODE = \"legacy\"\n"), QByteArray("[Mods]\nenabled = true\n")})
        QVERIFY2(text.contains(kept), text.constData());
    QVERIFY(m_launcher->isRunning());
}

void TestSettingsEndToEnd::revertLeavesTheFileUnchanged()
{
    startLauncher();
    // "Defaults" on "display" brings the full screen type back to borderless, unsaved; then
    // "Revert" on the save bar, past every row of the section.
    type({QStringLiteral("Tab"), QStringLiteral("space")});
    type(repeated(QStringLiteral("Tab"), kEntriesBeforeRows - 1 + int(availableDisplayRows().size()) + 1)
         << QStringLiteral("space"));
    // With nothing pending Ctrl+S does nothing at all. Seen once a later key has been handled:
    // "Defaults" on "experiments", saved, a write that the launcher makes after this one.
    // Revert hid the bar: the focus went back to "Defaults", the last edit's control, not to the
    // last row the walk passed.
    type({QStringLiteral("ctrl+s")});
    type(repeated(QStringLiteral("Tab"), 5) << QStringLiteral("space")
         << repeated(QStringLiteral("shift+Tab"), 5) << QStringLiteral("space") << QStringLiteral("ctrl+s"));
    // The file is replaced before the write is logged.
    QTRY_VERIFY2_WITH_TIMEOUT(!TestSupport::fileBytes(userFile()).contains("CDPC_CP_MODE") &&
                                  logLines(QStringLiteral("settings: written to ")) >= 1,
                              qPrintable(log()), TestSupport::kWaitBoundMs);
    QCOMPARE(logLines(QStringLiteral("settings: ")), 1);
    QVERIFY(TestSupport::fileBytes(userFile()).contains("fullscreenMode = \"exclusive\""));

    // The same "Defaults" on "display" without the revert is written.
    type({QStringLiteral("Tab"), QStringLiteral("space"), QStringLiteral("shift+Tab"),
          QStringLiteral("space"), QStringLiteral("ctrl+s")});
    QTRY_VERIFY2_WITH_TIMEOUT(logLines(QStringLiteral("settings: written to ")) == 2, qPrintable(log()),
                              TestSupport::kWaitBoundMs);
    QVERIFY(!TestSupport::fileBytes(userFile()).contains("fullscreenMode"));
}

void TestSettingsEndToEnd::defaultsNeverTouchTheLaunchProfile()
{
    const QByteArray profile = "# launch profile\nprofile = \"experimental\"\n";
    QVERIFY(TestSupport::writeFile(profileFile(), profile));
    startLauncher();
    // The "experiments" entry, then back to "Defaults" for that section, then save.
    type(repeated(QStringLiteral("Tab"), 6) << QStringLiteral("space"));
    type(repeated(QStringLiteral("shift+Tab"), 5) << QStringLiteral("space") << QStringLiteral("ctrl+s"));

    QTRY_VERIFY2_WITH_TIMEOUT(logLines(QStringLiteral("settings: written to ")) == 1, qPrintable(log()),
                              TestSupport::kWaitBoundMs);
    const QByteArray text = TestSupport::fileBytes(userFile());
    QVERIFY2(!text.contains("CDPC_CP_MODE"), text.constData());
    QVERIFY2(text.contains("fullscreenMode = \"exclusive\""), text.constData());
    QCOMPARE(TestSupport::fileBytes(profileFile()), profile);
}

void TestSettingsEndToEnd::damagedFileIsLeftByteForByte()
{
    const QByteArray damaged = "# half written\n[Display]\nfullscreen = = true\n\xff\xfe";
    QVERIFY(TestSupport::writeFile(userFile(), damaged));
    startLauncher();
    type(repeated(QStringLiteral("Tab"), tabsToDisplayRow(QStringLiteral("display.windowMode")))
         << QStringLiteral("Down") << QStringLiteral("ctrl+s"));

    const QString refused = QStringLiteral("settings: not written: ") + QDir::toNativeSeparators(userFile()) +
                            QStringLiteral(" is damaged");
    QTRY_VERIFY2_WITH_TIMEOUT(logLines(refused) == 1, qPrintable(log()), TestSupport::kWaitBoundMs);
    QCOMPARE(TestSupport::fileBytes(userFile()), damaged);
    QCOMPARE(QDir(QFileInfo(userFile()).absolutePath()).entryList({QStringLiteral("settings.toml.tmp*")}),
             QStringList());
    QVERIFY(m_launcher->isRunning());
}

void TestSettingsEndToEnd::launchProfileIsWrittenAtOnce()
{
    startLauncher();
    // "experiments", whose first row is the launch profile: from "standard" down to
    // "experimental", which rebuilds the catalogue from inside the pick.
    type(repeated(QStringLiteral("Tab"), kEntriesBeforeRows - 1)
         << QStringLiteral("space") << QStringLiteral("Tab") << QStringLiteral("Tab")
         << QStringLiteral("Down"));
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::fileBytes(profileFile()).contains("profile = \"experimental\""),
                             TestSupport::kWaitBoundMs);
    QCOMPARE(TestSupport::fileBytes(userFile()), userSettings);
    // The choice still has the keyboard: back to "standard".
    type({QStringLiteral("Up")});
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::fileBytes(profileFile()).contains("profile = \"standard\""),
                             TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->isRunning());
}

QString TestSettingsEndToEnd::preference(const QString &key) const
{
    return QSettings(TestSupport::iniPath(), QSettings::IniFormat).value(key).toString();
}

void TestSettingsEndToEnd::anotherLanguageIsStored()
{
    startLauncher();
    // "Launcher", then its first choice: one up from "English" is "Русский". The interface
    // retranslates from inside the pick.
    type(repeated(QStringLiteral("Tab"), kEntriesBeforeRows)
         << QStringLiteral("space") << QStringLiteral("Tab") << QStringLiteral("Up"));
    QTRY_COMPARE_WITH_TIMEOUT(preference(QStringLiteral("ui/language")), QStringLiteral("ru"),
                              TestSupport::kWaitBoundMs);
    // The same choice still has the keyboard, and goes back.
    type({QStringLiteral("Down")});
    QTRY_COMPARE_WITH_TIMEOUT(preference(QStringLiteral("ui/language")), QStringLiteral("en"),
                              TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->isRunning());
}

void TestSettingsEndToEnd::anotherDesignReplacesTheShellAndIsStored()
{
    startLauncher();
    // "Launcher", then its second choice, "Design": one down from "Cinematic" is "Neon Control".
    type(repeated(QStringLiteral("Tab"), kEntriesBeforeRows)
         << QStringLiteral("space") << QStringLiteral("Tab") << QStringLiteral("Tab"));
    // The launcher logs each shell it builds. A changed frame would prove nothing: the key changes
    // the choice's own text whether or not the shell is replaced.
    const QString cinematicBuilt = QStringLiteral("interface: CinematicShell built");
    const QString neonBuilt = QStringLiteral("interface: NeonShell built");
    QCOMPARE(logLines(cinematicBuilt), 1);
    QCOMPARE(logLines(neonBuilt), 0);
    type({QStringLiteral("Down")});

    QTRY_COMPARE_WITH_TIMEOUT(preference(QStringLiteral("ui/concept")), QStringLiteral("neon"),
                              TestSupport::kWaitBoundMs);
    QTRY_VERIFY2_WITH_TIMEOUT(logLines(neonBuilt) == 1, qPrintable(log()), TestSupport::kWaitBoundMs);
    QCOMPARE(logLines(cinematicBuilt), 1);
    QVERIFY(m_launcher->isRunning());
}

void TestSettingsEndToEnd::closingWithAnEditAsksFirst_data()
{
    QTest::addColumn<bool>("byTitleBar");
    QTest::addColumn<bool>("damaged");
    QTest::addColumn<QStringList>("answer");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<bool>("written");

    // The question opens with the focus on "Save", which Enter presses; Tab goes on round the
    // dialog's buttons to "Don't save".
    const QString tab = QStringLiteral("Tab");
    const QString space = QStringLiteral("space");
    const QString enter = QStringLiteral("Return");
    QTest::newRow("window system, Enter saves") << false << false << QStringList{enter} << true << true;
    QTest::newRow("window system, round to Save")
        << false << false << QStringList{tab, tab, tab, space} << true << true;
    QTest::newRow("title bar, don't save") << true << false << QStringList{tab, space} << true << false;
    QTest::newRow("window system, Escape") << false << false << QStringList{QStringLiteral("Escape")} << false
                                           << false;
    QTest::newRow("damaged file, the save fails") << false << true << QStringList{enter} << false << false;
}

void TestSettingsEndToEnd::closingWithAnEditAsksFirst()
{
    QFETCH(bool, byTitleBar);
    QFETCH(bool, damaged);
    QFETCH(QStringList, answer);
    QFETCH(bool, ends);
    QFETCH(bool, written);

    const QByteArray damagedText = "# half written\n[Display]\nfullscreen = = true\n";
    if (damaged)
        QVERIFY(TestSupport::writeFile(userFile(), damagedText));
    const QByteArray before = TestSupport::fileBytes(userFile());
    QString managerError;
    QVERIFY2(TestSupport::startWindowManager(m_windowManager, &managerError), qPrintable(managerError));
    startLauncher();
    type(repeated(QStringLiteral("Tab"), tabsToDisplayRow(QStringLiteral("display.windowMode")))
         << QStringLiteral("Down"));
    if (byTitleBar) {
        // The window's close button, at the right end of the title bar of a 1280 x 760 window.
        QVERIFY(TestSupport::runXdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), m_launcher->window(),
                                         QStringLiteral("1257"), QStringLiteral("17"), QStringLiteral("click"),
                                         QStringLiteral("1")}));
    } else {
        QVERIFY(TestSupport::closeWindow(m_launcher->window()));
    }
    // The close request reaches the window before the keys that follow it, and the question takes
    // the keyboard as it opens.
    type(answer);

    const QString writtenLine = QStringLiteral("settings: written to ") + QDir::toNativeSeparators(userFile());
    if (ends) {
        QTRY_VERIFY2_WITH_TIMEOUT(!m_launcher->isRunning(), qPrintable(log()), TestSupport::kWaitBoundMs);
        QCOMPARE(m_launcher->process().exitCode(), 0);
        QCOMPARE(logLines(writtenLine), written ? 1 : 0);
        const QByteArray text = TestSupport::fileBytes(userFile());
        QVERIFY2(written ? text.contains("fullscreen = true\n") : text == before, text.constData());
        return;
    }
    if (damaged) {
        QTRY_VERIFY2_WITH_TIMEOUT(logLines(QStringLiteral("settings: not written: ")) == 1, qPrintable(log()),
                                  TestSupport::kWaitBoundMs);
    }
    // Still open, the edit still pending: once the question has gone, Ctrl+S reaches it (and a
    // damaged file is still refused).
    QTRY_VERIFY2_WITH_TIMEOUT(keysActOnThePageAgain(), qPrintable(log()), TestSupport::kWaitBoundMs);
    type({QStringLiteral("ctrl+s")});
    QTRY_VERIFY2_WITH_TIMEOUT(logLines(damaged ? QStringLiteral("settings: not written: ") : writtenLine) ==
                                  (damaged ? 2 : 1),
                              qPrintable(log()), TestSupport::kWaitBoundMs);
    QVERIFY(m_launcher->isRunning());
    if (damaged)
        QCOMPARE(TestSupport::fileBytes(userFile()), damagedText);
}

void TestSettingsEndToEnd::destroyedWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("pending");
    QTest::newRow("nothing pending") << false;
    QTest::newRow("an edit pending") << true;
}

// The window system destroys the window outright (xdotool's windowclose) rather than asking it to
// close: nobody is left to answer a question, and the program ends; the edit stays unwritten.
void TestSettingsEndToEnd::destroyedWindowEndsTheProgram()
{
    QFETCH(bool, pending);
    const QByteArray before = TestSupport::fileBytes(userFile());
    QString managerError;
    QVERIFY2(TestSupport::startWindowManager(m_windowManager, &managerError), qPrintable(managerError));
    startLauncher();
    if (pending)
        type(repeated(QStringLiteral("Tab"), tabsToDisplayRow(QStringLiteral("display.windowMode")))
             << QStringLiteral("Down"));
    QVERIFY(TestSupport::runXdotool({QStringLiteral("windowclose"), m_launcher->window()}));
    QTRY_VERIFY2_WITH_TIMEOUT(!m_launcher->isRunning(), qPrintable(log()), TestSupport::kWaitBoundMs);
    QCOMPARE(m_launcher->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_launcher->process().exitCode(), 0);
    QCOMPARE(logLines(QStringLiteral("window: destroyed by the window system; the launcher ends")), 1);
    QCOMPARE(logLines(QStringLiteral(" without writing ")), pending ? 1 : 0);
    QCOMPARE(TestSupport::fileBytes(userFile()), before);
}

int main(int argc, char *argv[])
{
    if (!TestSupport::onOwnDisplay(argc, argv))
        return 1;
    QGuiApplication app(argc, argv);
    TestSettingsEndToEnd test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_settingsendtoend.moc"
