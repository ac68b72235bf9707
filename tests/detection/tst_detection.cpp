/*
 * Builds small edition folders on disk and checks what game detection concludes from them: the
 * status, the candidates, the folders visited, the resolved paths and the evidence in English and
 * Russian. Before each test init() supplies a new temporary folder, and makeEdition() fills a part
 * of it from a spec that the test may alter. The test then calls detect() for the whole search
 * upwards through the parents, or evaluateCandidate() to judge one profile in one folder without
 * climbing. Report texts are compared literally, so a reworded message or a changed order of
 * evidence has to be matched here.
 */
#include "game/detection.h"

#include "editionbuilder.h"
#include "sfobuilder.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Launcher;
using TestSupport::EditionSpec;

namespace {

// Evidence and reports show paths with the platform's separators, while path(), makeEdition() and
// the path fields of a candidate use forward slashes. Expected texts therefore go through here,
// and expected fields do not.
QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Reduces evidence to the form its lines have in the English report, sign first, so that a test
// can compare part of the evidence without the report's header lines.
QStringList englishEvidence(const QList<DetectionEvidence> &evidence)
{
    QStringList lines;
    for (const DetectionEvidence &line : evidence)
        lines.append(QStringLiteral("%1 %2").arg(line.positive ? "[+]" : "[-]", line.textEn));
    return lines;
}

// The 2 is the number of parents the search may climb to, so at most three folders are looked at:
// the start, its parent and its grandparent. launcherThreeLevelsDownFindsNothing() pins that
// limit.
DetectionResult detect(const QString &start)
{
    return detectGame(gameProfiles(), start, 2);
}

} // namespace

// Qt Test runs each private slot as a test, apart from the reserved name init() and the _data
// functions, which fill the table for the slot they are named after. Helpers stay outside the
// slots section so that they are not run as tests.
class TestDetection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void resolveGamePath_data();
    void resolveGamePath();
    void launcherFolderHoldsThisProgram();
    void goldenEnglishReport();
    void goldenRussianReport();
    void configOnlyIsIncomplete();
    void twoConfigurationsAreAmbiguous();
    void otherGamesTitleIdIsAmbiguous();
    void foreignTitleIdSearchesOn();
    void executableFolders_data();
    void executableFolders();
    void nearestFolderWithASignWins();
    void launcherThreeLevelsDownFindsNothing();
    void brokenConfigurationKeepsDefaults();
    void configurationNamesTheFolders();
    void onlyTheHeadOfAHugeConfigurationIsRead();
    void damagedParamSfo();
    void emptyStartFolderLooksNowhere();
    void searchEndsAtTheFileSystemRoot();
    void folderNamedLikeTheConfigurationIsNoSign();

private:
    QString makeEdition(const QString &relative, const std::function<void(EditionSpec &)> &change = {});
    // cleanPath() folds a "." away, so makeEdition(".") builds in the temporary folder itself, the
    // parent of the other fixtures. It also makes the results comparable as plain strings.
    QString path(const QString &relative) const { return QDir::cleanPath(m_dir->path() + "/" + relative); }

    // Owns the folder of the current test; destroying the object deletes the folder with its
    // content.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before every test function and again before every data row. The assignment
// destroys the previous QTemporaryDir, so no row sees files left by another.
void TestDetection::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Starts from the default spec, which the tests use as a complete Cindral edition, and lets the
// callback change it before anything is written. A failure ends the program through qFatal(),
// because QVERIFY leaves a function with a plain return and cannot be used where a value is
// returned.
QString TestDetection::makeEdition(const QString &relative, const std::function<void(EditionSpec &)> &change)
{
    const QString root = path(relative);
    EditionSpec spec;
    // Calling an empty std::function throws, and the default argument is empty.
    if (change)
        change(spec);
    QString error;
    if (!TestSupport::buildEdition(root, spec, &error))
        qFatal("cannot build the fixture: %s", qPrintable(error));
    return root;
}

void TestDetection::resolveGamePath_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << "/games/c/./"
                           << ""
                           << "/games/c";
    QTest::newRow("dot") << "/games/c"
                         << "."
                         << "/games/c";
    QTest::newRow("relative") << "/games/c"
                              << "game/data/"
                              << "/games/c/game/data";
    // The result is normalised after joining: "/games/c" with "../shared" leaves the base and
    // gives "/games/shared", which is allowed.
    QTest::newRow("leaves the base") << "/games/c"
                                     << "../shared"
                                     << "/games/shared";
    // An absolute value replaces the base altogether and is still normalised, so "x/.."
    // disappears.
    QTest::newRow("absolute") << "/games/c"
                              << "/data/x/../y"
                              << "/data/y";
}

void TestDetection::resolveGamePath()
{
    QFETCH(QString, base);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The qualification is needed: inside this class the plain name finds the test slot of the
    // same name and not the function under test.
    QCOMPARE(Launcher::resolveGamePath(base, value), expected);
}

void TestDetection::launcherFolderHoldsThisProgram()
{
    QCOMPARE(launcherFolder(), QCoreApplication::applicationDirPath());
}

// The launcher folder is empty, so the search climbs one level and both folders appear as checked,
// nearest first. Evidence follows in the order of the profile table. Nocturn is no candidate, yet
// its negative title line is still reported.
void TestDetection::goldenEnglishReport()
{
    const QString edition = makeEdition("CindralPC");
    const QString launcher = path("CindralPC/launcher");
    QVERIFY(QDir().mkpath(launcher));
    const QString sfo = native(edition + "/sce_sys/param.sfo");

    const DetectionResult result = detect(launcher);
    QCOMPARE(result.status, DetectionStatus::Detected);
    const QStringList expected = {
        "Result: Detected",
        "Launcher folder: " + native(launcher),
        "Checked: " + native(launcher),
        "Checked: " + native(edition),
        "[+] Configuration file found: " + native(edition + "/CindralPC.toml"),
        "[+] Executable found: " + native(edition + "/CindralPC.exe"),
        "[+] Title ID ZKVA40021 in " + sfo + " is Vantor: Cindral",
        "[-] Title ID ZKVA40021 in " + sfo + " is not Vantor: Nocturn",
    };
    QCOMPARE(describeDetection(result, false), expected.join('\n'));

    // selected is an index into candidates, and -1 when nothing is chosen.
    QCOMPARE(result.selected, 0);
    QCOMPARE(result.candidates.size(), 1);
    const DetectionCandidate &game = result.candidates.first();
    // Compares addresses: a candidate points into the shared profile table and holds no copy.
    QCOMPARE(game.profile, findGameProfile("cindral"));
    QCOMPARE(game.root, edition);
    QCOMPARE(game.gameFolder, edition);
    QCOMPARE(game.userDataDir, edition + "/userdata");
    QCOMPARE(game.logsDir, edition + "/logs");
    QCOMPARE(game.shaderCacheDir, edition + "/cache/shaders");
    QVERIFY(game.paramSfo.ok);
    QVERIFY(game.missingFiles.isEmpty());
}

void TestDetection::goldenRussianReport()
{
    // The folder name carries Cyrillic letters and a literal %1. If the report were put together
    // by chained arg() calls, a later call would replace that %1 and spoil the path.
    const QString edition = makeEdition("Ночь %1", [&](EditionSpec &s) {
        s.game = "Nocturn";
        s.titleId = "ZKVA51873";
    });
    const QString sfo = native(edition + "/sce_sys/param.sfo");
    // The status word stays English in the Russian report. Cindral's rejection comes first because
    // its profile precedes Nocturn's in the table.
    const QStringList expected = {
        "Результат: Detected",
        "Папка лаунчера: " + native(edition),
        "Проверено: " + native(edition),
        "[-] Title ID ZKVA51873 в " + sfo + " \u2014 не Vantor: Cindral",
        "[+] Найден файл конфигурации " + native(edition + "/NocturnPC.toml"),
        "[+] Найден исполняемый файл " + native(edition + "/NocturnPC.exe"),
        "[+] Title ID ZKVA51873 в " + sfo + " \u2014 Vantor: Nocturn",
    };
    QCOMPARE(describeDetection(detect(edition), true), expected.join('\n'));
}

// A configuration file alone is enough to make a folder a candidate and to end the search there,
// but without the executable and the game files the status is only Incomplete.
void TestDetection::configOnlyIsIncomplete()
{
    const QString root = makeEdition("only-config", [&](EditionSpec &s) {
        s.game = "Nocturn";
        s.configText = "[Display]\nwidth = 1280\n";
        s.writeExecutable = false;
        s.writeConsoleData = false;
        s.writeArt = false;
    });
    const DetectionResult result = detect(root);
    QCOMPARE(result.status, DetectionStatus::Incomplete);
    QCOMPARE(result.checkedFolders, QStringList{root});
    QCOMPARE(result.selected, 0);
    const DetectionCandidate &game = result.candidates.first();
    QCOMPARE(game.profile->id, QStringLiteral("nocturn"));
    QVERIFY(game.configParsed);
    // These names keep their backslashes on every platform, as the evidence lines below show; only
    // the folder next to them is converted by native().
    QCOMPARE(game.missingFiles, (QStringList{"eboot.bin", "sce_sys\\param.sfo", "sce_module\\"}));
    const QStringList expected = {
        "[+] Configuration file found: " + native(root + "/NocturnPC.toml"),
        "[-] No " + native(root + "/sce_sys/param.sfo") + " (the game folder of [Game] path)",
        "[-] Game file eboot.bin is missing in " + native(root),
        "[-] Game file sce_sys\\param.sfo is missing in " + native(root),
        "[-] Game file sce_module\\ is missing in " + native(root),
    };
    QCOMPARE(englishEvidence(game.evidence), expected);
    // Cindral has no sign in this folder and adds no line, so the evidence of the whole result
    // equals that of the single candidate.
    QCOMPARE(englishEvidence(result.evidence), expected);
}

void TestDetection::twoConfigurationsAreAmbiguous()
{
    const QString root = makeEdition("both", [&](EditionSpec &s) {
        s.writeExecutable = false;
        s.writeArt = false;
    });
    // This second configuration next to Cindral's makes both profiles candidates of the same
    // folder.
    QVERIFY(TestSupport::writeFile(root + "/NocturnPC.toml", ""));
    // Above it lies a complete edition: the search must not climb past the ambiguous folder.
    makeEdition(".");

    const DetectionResult result = detect(root);
    QCOMPARE(result.status, DetectionStatus::Ambiguous);
    QCOMPARE(result.selected, -1);
    QCOMPARE(result.candidates.size(), 2);
    QCOMPARE(result.checkedFolders.size(), 1);
    // The closing line is a verdict on the folder and not on one game, hence the empty gameId.
    const DetectionEvidence &last = result.evidence.last();
    QVERIFY(last.gameId.isEmpty());
    QCOMPARE(last.textEn,
             native(root) + " has signs of more than one game, or signs that contradict each other");
    QVERIFY(describeDetection(result, true).startsWith("Результат: Ambiguous\n"));
}

// Configuration and executable speak for Cindral while param.sfo carries Nocturn's Title ID. Each
// game therefore has a sign of its own: Cindral becomes a candidate with conflictTitleId set,
// Nocturn one with titleMatches set.
void TestDetection::otherGamesTitleIdIsAmbiguous()
{
    const QString root = makeEdition("mixed", [&](EditionSpec &s) { s.titleId = "ZKVA51873"; });
    const DetectionResult result = detect(root);
    QCOMPARE(result.status, DetectionStatus::Ambiguous);
    QCOMPARE(result.candidates.size(), 2);
    const DetectionCandidate &cindral = result.candidates.at(0);
    const DetectionCandidate &nocturn = result.candidates.at(1);
    QCOMPARE(cindral.conflictTitleId, QStringLiteral("ZKVA51873"));
    QVERIFY(!cindral.titleMatches);
    QVERIFY(nocturn.titleMatches);
    QVERIFY(nocturn.conflictTitleId.isEmpty());
    QVERIFY(englishEvidence(cindral.evidence)
                .contains("[-] Title ID ZKVA51873 in " + native(root + "/sce_sys/param.sfo") +
                          " is not Vantor: Cindral"));
}

// A Title ID that belongs to no profile is not a sign of either game, so the folder does not stop
// the search and the edition above it is found. The evidence of the folder passed on the way is
// kept and precedes that of the edition.
void TestDetection::foreignTitleIdSearchesOn()
{
    const QString edition = makeEdition(".");
    const QString foreign = path("other");
    QVERIFY(
        TestSupport::writeFile(foreign + "/sce_sys/param.sfo", TestSupport::buildGameParamSfo("ABCD00001")));

    const DetectionResult result = detect(foreign);
    QCOMPARE(result.status, DetectionStatus::Detected);
    QCOMPARE(result.checkedFolders, (QStringList{foreign, edition}));
    QCOMPARE(result.candidates.first().root, edition);
    const QString sfo = native(foreign + "/sce_sys/param.sfo");
    const QStringList firstLines = englishEvidence(result.evidence).mid(0, 3);
    QCOMPARE(firstLines,
             (QStringList{
                 "[-] Title ID ABCD00001 in " + sfo + " is not Vantor: Cindral",
                 "[-] Title ID ABCD00001 in " + sfo + " is not Vantor: Nocturn",
                 "[-] " + native(foreign) + " holds a game with Title ID ABCD00001 - not supported",
             }));
    QCOMPARE(result.evidence.at(2).textRu,
             "В " + native(foreign) + " игра с Title ID ABCD00001 \u2014 не поддерживается");
}

void TestDetection::executableFolders_data()
{
    QTest::addColumn<bool>("inRoot");
    QTest::addColumn<bool>("inBuildBin");
    QTest::addColumn<QString>("expected"); // relative to the edition, "" for none
    QTest::newRow("root") << true << false << "CindralPC.exe";
    QTest::newRow("build/bin") << false << true << "build/bin/CindralPC.exe";
    QTest::newRow("both: the root wins") << true << true << "CindralPC.exe";
    QTest::newRow("none") << false << false << "";
}

void TestDetection::executableFolders()
{
    QFETCH(bool, inRoot);
    QFETCH(bool, inBuildBin);
    QFETCH(QString, expected);
    // Configuration and console data are written in every row, so even the row without an
    // executable yields a candidate and first() has something to return.
    const QString root = makeEdition("e", [&](EditionSpec &s) { s.writeExecutable = inRoot; });
    if (inBuildBin)
        QVERIFY(TestSupport::writeFile(root + "/build/bin/CindralPC.exe", "MZ"));

    const DetectionResult result = detect(root);
    const DetectionCandidate &game = result.candidates.first();
    QCOMPARE(game.exeFound, !expected.isEmpty());
    QCOMPARE(game.exePath, expected.isEmpty() ? QString() : root + "/" + expected);
    QCOMPARE(result.status, expected.isEmpty() ? DetectionStatus::Incomplete : DetectionStatus::Detected);
}

// The folder holds an executable but neither configuration nor console data. That one sign stops
// the climb, so the complete edition one level up is never considered and cannot lift the status
// to Detected.
void TestDetection::nearestFolderWithASignWins()
{
    makeEdition(".");
    const QString partial = makeEdition("partial", [&](EditionSpec &s) {
        s.writeConfig = false;
        s.writeConsoleData = false;
    });
    const DetectionResult result = detect(partial);
    QCOMPARE(result.status, DetectionStatus::Incomplete);
    QCOMPARE(result.checkedFolders, QStringList{partial});
    QCOMPARE(result.candidates.first().root, partial);
}

void TestDetection::launcherThreeLevelsDownFindsNothing()
{
    makeEdition("edition");
    const QString launcher = path("edition/a/b/c");
    QVERIFY(QDir().mkpath(launcher));
    const DetectionResult result = detect(launcher);
    QCOMPARE(result.status, DetectionStatus::NotFound);
    // c, b and a use up the three folders; the edition itself would have been the fourth.
    QCOMPARE(result.checkedFolders, (QStringList{launcher, path("edition/a/b"), path("edition/a")}));
    QVERIFY(result.candidates.isEmpty());
    QCOMPARE(result.selected, -1);
    const QString report = describeDetection(result, false);
    // The leading line break restricts the count to places where a report line begins.
    QCOMPARE(report.count("\nChecked: "), 3);
    QVERIFY(!report.contains("[+]"));
    QVERIFY(report.startsWith("Result: NotFound\n"));
}

// The first line lacks its closing bracket, so parsing fails there and the path on the second line
// is not used. The game folder stays the root and userdata keeps its default, which is why
// param.sfo is still found and the title matches.
void TestDetection::brokenConfigurationKeepsDefaults()
{
    const QString root =
        makeEdition("broken", [&](EditionSpec &s) { s.configText = "[Game\npath = \"elsewhere\"\n"; });
    const DetectionResult result = detect(root);
    QCOMPARE(result.status, DetectionStatus::Incomplete);
    const DetectionCandidate &game = result.candidates.first();
    QVERIFY(game.configFound);
    QVERIFY(!game.configParsed);
    QCOMPARE(game.configError, "line 1: ']' expected");
    QCOMPARE(game.gameFolder, root);
    QCOMPARE(game.userDataDir, root + "/userdata");
    QCOMPARE(game.evidence.first().textEn, "CindralPC.toml cannot be read: " + game.configError);
    // configError holds the English wording; the Russian line gives the same error in its own
    // words.
    QCOMPARE(game.evidence.first().textRu,
             QStringLiteral("CindralPC.toml не читается: строка 1: ожидается «]»"));
    QVERIFY(!game.evidence.first().positive);
    QVERIFY(game.titleMatches);
}

void TestDetection::configurationNamesTheFolders()
{
    // The console data lies in "game"; the root's own param.sfo is someone else's.
    const QString root = makeEdition("named", [&](EditionSpec &s) {
        s.configText = "[Game]\npath = \"game\"\n[Paths]\nuserData = "
                       "\"/abs/ud\"\nlogs = \"../logs\"\n[ShaderCache]\n"
                       "dir = \"\"\n";
        s.titleId = "ABCD00002";
    });
    // Nested inside the first edition, this one supplies the matching param.sfo that [Game] path
    // leads to.
    makeEdition("named/game", [&](EditionSpec &s) {
        s.writeConfig = false;
        s.writeExecutable = false;
    });

    const DetectionResult result = detect(root);
    QCOMPARE(result.status, DetectionStatus::Detected);
    const DetectionCandidate &game = result.candidates.first();
    QCOMPARE(game.gameFolder, root + "/game");
    QCOMPARE(game.userDataDir, QStringLiteral("/abs/ud"));
    // "../logs" is resolved against the root, which is the folder "named", and so ends beside it.
    QCOMPARE(game.logsDir, path("logs"));
    QCOMPARE(game.shaderCacheDir, root);
    // The root's unknown Title ID is still reported, as the last line, but does not take away the
    // Detected status earned through the game folder.
    QVERIFY(englishEvidence(result.evidence)
                .last()
                .endsWith("holds a game with Title ID ABCD00002 - not supported"));
}

void TestDetection::onlyTheHeadOfAHugeConfigurationIsRead()
{
    QByteArray text = "[Game]\npath = \"game\"\n";
    const QByteArray comment = "# " + QByteArray(97, 'x') + "\n";
    // The opening lines take 21 bytes and each comment 100, so the loop ends at 4194321 bytes, 17
    // past 4 MiB. The broken line added next lies wholly beyond the head, and the head ends inside
    // a comment.
    while (text.size() < 4 * 1024 * 1024)
        text += comment;
    text += "this is not [ toml\n"; // beyond the head: never read
    const QString root = makeEdition("huge", [&](EditionSpec &s) {
        s.configText = text;
        s.writeConsoleData = false;
    });
    const DetectionCandidate game = evaluateCandidate(gameProfiles(), gameProfiles().first(), root);
    QVERIFY2(game.configParsed, qPrintable(game.configError));
    QCOMPARE(game.gameFolder, root + "/game");

    // The head may end inside a character: what lies beyond the head is not damage.
    text.truncate(4 * 1024 * 1024 - 1);
    text += "\xC3\xA9\n";
    QVERIFY(TestSupport::writeFile(root + "/CindralPC.toml", text));
    const DetectionCandidate cut = evaluateCandidate(gameProfiles(), gameProfiles().first(), root);
    QVERIFY2(cut.configParsed, qPrintable(cut.configError));
    QCOMPARE(cut.gameFolder, root + "/game");
}

void TestDetection::damagedParamSfo()
{
    const QString root = makeEdition("damaged");
    // Overwrites the valid file from makeEdition(). A damaged param.sfo is reported as damaged and
    // not as missing, so missingFiles stays empty.
    QVERIFY(TestSupport::writeFile(root + "/sce_sys/param.sfo", "not a param.sfo at all"));
    const DetectionCandidate game = evaluateCandidate(gameProfiles(), gameProfiles().first(), root);
    QVERIFY(!game.paramSfo.ok);
    QVERIFY(!game.titleMatches);
    QVERIFY(!game.paramSfo.error.isEmpty());
    QVERIFY(englishEvidence(game.evidence).contains("[-] param.sfo is damaged: " + game.paramSfo.error));
    QVERIFY(game.missingFiles.isEmpty());
}

// QDir takes an empty path for the current folder; the search must not, or its result would depend
// on where the program was started.
void TestDetection::emptyStartFolderLooksNowhere()
{
    const DetectionResult result = detect(QString());
    QCOMPARE(result.status, DetectionStatus::NotFound);
    QVERIFY(result.checkedFolders.isEmpty());
    QVERIFY(result.searchedFolder.isEmpty());
}

// This looks at the real root of the machine, so the expected status presumes that no edition lies
// there.
void TestDetection::searchEndsAtTheFileSystemRoot()
{
    // The root has no parent: it is looked at once, however many levels are left.
    const DetectionResult result = detect(QDir::rootPath());
    QCOMPARE(result.checkedFolders, QStringList{QDir::rootPath()});
    QCOMPARE(result.status, DetectionStatus::NotFound);
}

// Only regular files count as signs. With no sign at all the candidate has no evidence either, not
// even lines about missing files.
void TestDetection::folderNamedLikeTheConfigurationIsNoSign()
{
    QVERIFY(QDir().mkpath(path("dir/CindralPC.toml")));
    QVERIFY(QDir().mkpath(path("dir/CindralPC.exe")));
    const DetectionCandidate game = evaluateCandidate(gameProfiles(), gameProfiles().first(), path("dir"));
    QVERIFY(!game.configFound);
    QVERIFY(!game.exeFound);
    QVERIFY(game.evidence.isEmpty());
}

// Creates a QCoreApplication only, so the tests need no display. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestDetection)
#include "tst_detection.moc"
