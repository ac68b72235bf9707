/*
 * Checks how a game start is put together: quoting of arguments for a Windows command line, the
 * environment handed to the process, and the choice of the window that belongs to the game. Table
 * rows feed the small text functions one rule at a time, and spawnRequestOfTheChosenGame then runs
 * a detected game through launchSpecFor and spawnRequest. No process is started; the results are
 * compared as plain values. The environment tests start from this process's own variables, so
 * initTestCase has to set the known ones first.
 */
#include "game/detection.h"
#include "game/gameprofile.h"
#include "launch/launchcommand.h"
#include "platform/desktop.h"

#include <QtTest>

#include <algorithm>

using namespace Launcher;

using EnvironmentPairs = QList<QPair<QString, QString>>;
// Lets a test column carry the list. The alias is needed because the comma inside QPair would
// otherwise split the macro's argument.
Q_DECLARE_METATYPE(EnvironmentPairs)

class TestLaunchCommand : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void quoteWindowsArgument_data();
    void quoteWindowsArgument();
    void commandLineQuotesProgramAndArguments();
    void commandLineOfARunningProcess_data();
    void commandLineOfARunningProcess();
    void buildEnvironment_data();
    void buildEnvironment();
    void environmentIsSortedByNameWithoutCase();
    void compareEnvironmentEntries_data();
    void compareEnvironmentEntries();
    void environmentBlockEndsWithTwoNuls();
    void spawnRequestOfTheChosenGame();
    void gameWindow_data();
    void gameWindow();
};

// Qt Test calls this once before the other slots and their data functions, so the two variables
// are in place for each row of buildEnvironment.
void TestLaunchCommand::initTestCase()
{
    // The launcher's own environment, which buildEnvironment starts from.
    qputenv("LAUNCHER_TEST_KEEP", "kept");
    // The mixed spelling is deliberate: rows below replace and remove this variable under a name
    // in other letters.
    qputenv("Launcher_Test_Mixed", "old");
}

// Quotes are added only for an empty text or one with a blank, a tab or a quote. Backslashes are
// doubled only in front of a quote, which includes the closing quote that the function adds
// itself.
void TestLaunchCommand::quoteWindowsArgument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("quoted");

    QTest::newRow("plain") << "--no-launcher"
                           << "--no-launcher";
    QTest::newRow("backslashes without blanks") << R"(C:\Games\Cindral)"
                                                << R"(C:\Games\Cindral)";
    // Without the pair of quotes an empty argument would vanish from the command line and the ones
    // after it would move up.
    QTest::newRow("empty") << ""
                           << R"("")";
    QTest::newRow("blank") << "a b"
                           << R"("a b")";
    QTest::newRow("tab") << "a\tb"
                         << "\"a\tb\"";
    QTest::newRow("quote") << R"(say "hi")"
                           << R"("say \"hi\"")";
    QTest::newRow("lone quote") << R"(")"
                                << R"("\"")";
    // The two backslashes before the quote become four, and a fifth escapes the quote itself.
    QTest::newRow("backslashes before a quote") << R"(a\\"b)"
                                                << R"("a\\\\\"b")";
    QTest::newRow("backslash not before a quote") << R"(a\b c)"
                                                  << R"("a\b c")";
    // A single backslash before the closing quote would escape it and run the argument into the
    // next one, so it is doubled.
    QTest::newRow("trailing backslashes") << R"(C:\Program Files\)"
                                          << R"("C:\Program Files\\")";
    QTest::newRow("two trailing backslashes") << R"(a b\\)"
                                              << R"("a b\\\\")";
}

void TestLaunchCommand::quoteWindowsArgument()
{
    QFETCH(QString, text);
    QFETCH(QString, quoted);
    // The qualified name is needed: inside the class the plain name finds the test slot, which
    // hides the function. The same holds for buildEnvironment and compareEnvironmentEntries below.
    QCOMPARE(Launcher::quoteWindowsArgument(text), quoted);
}

void TestLaunchCommand::commandLineQuotesProgramAndArguments()
{
    // The program path follows the same quoting rule as the arguments, and the empty argument
    // keeps its place as a pair of quotes.
    QCOMPARE(windowsCommandLine(R"(C:\Games\Vantor Cindral\CindralPC.exe)", {"--no-launcher", "", "a b"}),
             QString(R"("C:\Games\Vantor Cindral\CindralPC.exe" --no-launcher "" "a b")"));
    // With no arguments the line ends at the program, without a trailing blank.
    QCOMPARE(windowsCommandLine(R"(C:\Games\CindralPC.exe)", {}), QString(R"(C:\Games\CindralPC.exe)"));
}

void TestLaunchCommand::commandLineOfARunningProcess_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("shown");

    // The double blank and the quotes around a path that needs none must survive: text from the
    // system is shown unchanged, not split and quoted again.
    QTest::newRow("the system's text as it stands")
        << R"("C:\Games\CindralPC.exe"  -x)" << QStringList() << R"("C:\Games\CindralPC.exe"  -x)";
    // With no text from the system the line is built from the list, whose first element is the
    // program.
    QTest::newRow("a list, quoted") << "" << QStringList{"/games/Vantor Cindral/CindralPC.exe", "-x", "a b"}
                                    << R"("/games/Vantor Cindral/CindralPC.exe" -x "a b")";
    QTest::newRow("the program alone") << "" << QStringList{"/games/CindralPC.exe"} << "/games/CindralPC.exe";
    QTest::newRow("nothing told") << "" << QStringList() << "";
}

void TestLaunchCommand::commandLineOfARunningProcess()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(QString, shown);
    Launcher::Platform::ProcessCommand command;
    command.commandLine = text.toStdString();
    for (const QString &argument : arguments)
        command.arguments.push_back(argument.toStdString());
    QCOMPARE(commandLineText(command), shown);
}

// The present column holds whole NAME=value entries, the absentNames column bare names. Pairs are
// applied in order on top of the launcher's own variables, and an empty value removes the name.
void TestLaunchCommand::buildEnvironment_data()
{
    QTest::addColumn<EnvironmentPairs>("pairs");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absentNames");

    QTest::newRow("nothing asked keeps the launcher's own")
        << EnvironmentPairs{} << QStringList{"LAUNCHER_TEST_KEEP=kept", "Launcher_Test_Mixed=old"}
        << QStringList{};
    QTest::newRow("a switch is added")
        << EnvironmentPairs{{"CDPC_FAST", "1"}} << QStringList{"CDPC_FAST=1", "LAUNCHER_TEST_KEEP=kept"}
        << QStringList{};
    QTest::newRow("an empty value removes the launcher's variable")
        << EnvironmentPairs{{"LAUNCHER_TEST_KEEP", ""}} << QStringList{} << QStringList{"LAUNCHER_TEST_KEEP"};
    QTest::newRow("the later pair wins") << EnvironmentPairs{{"CDPC_MODE", "a"}, {"CDPC_MODE", "b"}}
                                         << QStringList{"CDPC_MODE=b"} << QStringList{};
    QTest::newRow("set, then removed") << EnvironmentPairs{{"CDPC_MODE", "a"}, {"CDPC_MODE", ""}}
                                       << QStringList{} << QStringList{"CDPC_MODE"};
    QTest::newRow("removed, then set")
        << EnvironmentPairs{{"LAUNCHER_TEST_KEEP", ""}, {"LAUNCHER_TEST_KEEP", "again"}}
        << QStringList{"LAUNCHER_TEST_KEEP=again"} << QStringList{};
    // Names match without regard to case, but the entry takes the spelling that was asked for, so
    // the old spelling must be gone.
    QTest::newRow("a name in other letters replaces the variable")
        << EnvironmentPairs{{"LAUNCHER_TEST_MIXED", "new"}} << QStringList{"LAUNCHER_TEST_MIXED=new"}
        << QStringList{"Launcher_Test_Mixed"};
    QTest::newRow("a name in other letters removes the variable")
        << EnvironmentPairs{{"launcher_test_mixed", ""}} << QStringList{}
        << QStringList{"Launcher_Test_Mixed", "launcher_test_mixed"};
}

void TestLaunchCommand::buildEnvironment()
{
    QFETCH(EnvironmentPairs, pairs);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absentNames);

    const QStringList entries = Launcher::buildEnvironment(pairs);
    // Counting instead of searching also catches an entry that was added twice.
    for (const QString &entry : present)
        QCOMPARE(entries.count(entry), 1);
    for (const QString &name : absentNames) {
        for (const QString &entry : entries)
            QVERIFY2(!entry.startsWith(name + '='), qPrintable(entry));
    }
    // Every variable appears once, whatever its spelling.
    QStringList names;
    for (const QString &entry : entries)
        names.append(entry.section('=', 0, 0).toUpper());
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
    // A variable that no row touches must arrive with its value unchanged.
    QVERIFY(entries.contains("PATH=" + qEnvironmentVariable("PATH")));
}

void TestLaunchCommand::environmentIsSortedByNameWithoutCase()
{
    // Compared by character code, "b_middle" would come after "C_LAST", because lower-case letters
    // follow all upper-case ones. The expected order holds only when case is ignored.
    const QStringList entries =
        Launcher::buildEnvironment({{"b_middle", "1"}, {"A_FIRST", "1"}, {"C_LAST", "1"}});
    const qsizetype first = entries.indexOf("A_FIRST=1");
    const qsizetype middle = entries.indexOf("b_middle=1");
    const qsizetype last = entries.indexOf("C_LAST=1");
    QVERIFY(first >= 0 && first < middle && middle < last);
    // The three known names show the right order; this extends the check to the inherited
    // variables, using the comparison itself.
    QVERIFY(std::is_sorted(entries.begin(), entries.end(), Launcher::compareEnvironmentEntries));
}

void TestLaunchCommand::compareEnvironmentEntries_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<bool>("less");

    QTest::newRow("letter case ignored") << "a=1"
                                         << "B=1" << true;
    QTest::newRow("letter case ignored, reversed") << "B=1"
                                                   << "a=1" << false;
    // Neither spelling comes first, so the two count as the same name.
    QTest::newRow("same name, other case") << "Path=1"
                                           << "PATH=2" << false;
    // By name alone, "A" sorts before "A-B", though "A-B=1" sorts first as a whole text.
    QTest::newRow("only the name counts") << "A=2"
                                          << "A-B=1" << true;
    // Equal names are never less than each other, even when the values differ; a sort needs this
    // from its comparison.
    QTest::newRow("value is ignored") << "A=2"
                                      << "A=1" << false;
}

void TestLaunchCommand::compareEnvironmentEntries()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(bool, less);
    QCOMPARE(Launcher::compareEnvironmentEntries(left, right), less);
}

void TestLaunchCommand::environmentBlockEndsWithTwoNuls()
{
    // Each entry ends with its own NUL and one more closes the block, so this one has 3 + 1 + 5 +
    // 1 + 1 = 11 characters.
    const QString block = environmentBlock({"A=1", "B=two"});
    QCOMPARE(block,
             QString(QStringLiteral("A=1") + QChar(0) + QStringLiteral("B=two") + QChar(0) + QChar(0)));
    QVERIFY(environmentBlock(Launcher::buildEnvironment({})).endsWith(QString(2, QChar(0))));
}

// From the detected game to what the system is asked to start, in one pure step.
void TestLaunchCommand::spawnRequestOfTheChosenGame()
{
    DetectionCandidate game;
    game.profile = findGameProfile(QStringLiteral("cindral"));
    game.root = QStringLiteral("/games/Vantor Cindral");
    game.exePath = game.root + QStringLiteral("/build/CindralPC.exe");
    game.gameFolder = game.root + QStringLiteral("/game");
    game.userDataDir = game.root + QStringLiteral("/userdata");
    // The variable exists only around launchSpecFor, and the pair that removes it is written in
    // lower case, so the removal has to ignore case as well.
    qputenv("LAUNCHER_TEST_GONE", "present");
    const LaunchSpec spec = launchSpecFor(game, {{"CDPC_HDR", "1"}, {"launcher_test_gone", ""}});
    qunsetenv("LAUNCHER_TEST_GONE");
    QCOMPARE(spec.profile, game.profile);
    QCOMPARE(spec.workingDir, game.root);
    QCOMPARE(spec.gameFolder, game.gameFolder);
    QCOMPARE(spec.userDataDir, game.userDataDir);
    // Nothing above asks for a backup of the saves; it is on by default.
    QVERIFY(spec.backupSaves);

    const Platform::SpawnRequest request = spawnRequest(spec);
    QCOMPARE(QString::fromStdString(request.program.string()), game.exePath);
    // The argument list leaves out the program, while commandLine holds the program and the
    // arguments together.
    QCOMPARE(request.arguments, std::vector<std::string>{"--no-launcher"});
    // The path is quoted for the blank in "Vantor Cindral". Separators are converted so that the
    // expected text fits on Windows, where they become backslashes, as well as elsewhere.
    QCOMPARE(QString::fromStdString(request.commandLine),
             QDir::toNativeSeparators(QStringLiteral("\"/games/Vantor Cindral/build/CindralPC.exe\"")) +
                 QStringLiteral(" --no-launcher"));
    QCOMPARE(QString::fromStdString(request.workingDirectory.string()), game.root);
    const QString block = QString::fromStdString(request.environmentBlock);
    // The entry may stand first or after another one. Asking for a NUL in front keeps a longer
    // name that merely ends in CDPC_HDR from matching.
    QVERIFY(block.startsWith(QStringLiteral("CDPC_HDR=1") + QChar(0)) ||
            block.contains(QChar(0) + QStringLiteral("CDPC_HDR=1") + QChar(0)));
    QVERIFY(!block.contains(QStringLiteral("LAUNCHER_TEST_GONE=")));
    QVERIFY(block.endsWith(QString(2, QChar(0))));
}

// The first row is a window that is accepted; a row that expects false spoils the property it is
// named after.
void TestLaunchCommand::gameWindow_data()
{
    QTest::addColumn<quint32>("processId");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("hasOwner");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("isGame");

    const quint32 game = 4242;
    QTest::newRow("the game's window") << game << true << false << "CindralPC"
                                       << "Vantor: Cindral" << true;
    QTest::newRow("another process") << game + 1 << true << false << "CindralPC"
                                     << "Vantor: Cindral" << false;
    // Process 0 stands for an unknown owner and must not match the game.
    QTest::newRow("no process named") << 0u << true << false << "CindralPC"
                                      << "Vantor: Cindral" << false;
    QTest::newRow("invisible") << game << false << false << "CindralPC"
                               << "Vantor: Cindral" << false;
    QTest::newRow("owned") << game << true << true << "CindralPC"
                           << "Loading" << false;
    // The process, visibility and title would all pass, so the class name alone has to rule out
    // the console.
    QTest::newRow("console") << game << true << false << "ConsoleWindowClass"
                             << "CindralPC.exe" << false;
    QTest::newRow("pseudo console") << game << true << false << "PseudoConsoleWindow"
                                    << "CindralPC.exe" << false;
    // Class names are compared with their exact letters, so this one is not taken for the console.
    QTest::newRow("console class in other letters") << game << true << false << "consolewindowclass"
                                                    << "x" << true;
    QTest::newRow("untitled") << game << true << false << "CindralPC"
                              << "" << false;
    // A missing class name does not rule a window out, whereas the missing title in the row above
    // does.
    QTest::newRow("no class, titled") << game << true << false << ""
                                      << "Vantor: Cindral" << true;
}

void TestLaunchCommand::gameWindow()
{
    QFETCH(quint32, processId);
    QFETCH(bool, visible);
    QFETCH(bool, hasOwner);
    QFETCH(QString, className);
    QFETCH(QString, title);
    QFETCH(bool, isGame);

    Platform::WindowInfo window;
    window.processId = processId;
    window.visible = visible;
    window.hasOwner = hasOwner;
    window.className = className.toStdString();
    window.title = title.toStdString();
    // The number repeats the constant game in gameWindow_data; the two have to change together.
    QCOMPARE(isGameWindow(window, 4242), isGame);
}

// Runs on a QCoreApplication, so no display is needed: window details are passed in as plain data.
QTEST_GUILESS_MAIN(TestLaunchCommand)
#include "tst_launchcommand.moc"
