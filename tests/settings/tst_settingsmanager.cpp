// The read side of the settings manager: files, values, the rules of availability and
// activity, the sections handed to the interface and the check of the user's file.

#include "settingsfixture.h"

#include "game/paths.h"

#include <QSize>
#include <QtTest>

#include <memory>

using namespace Launcher;
using namespace TestSupport;

namespace {

// Wraps the number as a LongLong variant, the type in which the tests expect numeric settings
// back. A plain int variant would compare equal by value, yet fail the separate typeId() checks in
// valuePrecedence and readFileValue.
QVariant integer(qlonglong number)
{
    return QVariant(number);
}

// Builds one monitor for each size, in the order given. The window size rows feed it, and an empty
// list stands there for a computer whose displays are not known.
QList<MonitorInfo> monitorsOfSizes(const QList<QSize> &sizes)
{
    QList<MonitorInfo> monitors;
    for (const QSize &size : sizes) {
        MonitorInfo monitor;
        // The list does not hold the new monitor yet, so its size plus one numbers the names from
        // "Screen 1".
        monitor.name = QStringLiteral("Screen %1").arg(monitors.size() + 1);
        monitor.width = size.width();
        monitor.height = size.height();
        monitor.refreshRate = 60;
        // Must be asked before the append below: only then is the list empty for the first
        // monitor, which becomes the one primary.
        monitor.primary = monitors.isEmpty();
        monitors.append(monitor);
    }
    return monitors;
}

// Collects one field from each choice of a row, in the row's order, as text. A field that a choice
// lacks gives an empty string, so the positions still match the choices; a bool comes out as
// "true" or "false". A row without choices gives an empty list, on which constFirst() and
// constLast() must not be called.
QStringList choiceField(const QVariantMap &row, const QString &field)
{
    QStringList values;
    for (const QVariant &choice : row.value(QStringLiteral("choices")).toList())
        values.append(choice.toMap().value(field).toString());
    return values;
}

// Searches the nested maps of sections(), from sections through groups to rows, and returns the
// first row with the id. An unknown id gives an empty map, whose fields read as false, 0 or empty
// text, so a comparison with one of those values does not by itself prove that the row exists.
QVariantMap findRow(const QVariantList &sections, const QString &id)
{
    for (const QVariant &section : sections) {
        for (const QVariant &group : section.toMap().value(QStringLiteral("groups")).toList()) {
            for (const QVariant &row : group.toMap().value(QStringLiteral("rows")).toList()) {
                if (row.toMap().value(QStringLiteral("id")).toString() == id)
                    return row.toMap();
            }
        }
    }
    return {};
}

// Expected by three tests, for rows, for experiments and for a single choice, so the wording is
// held once. It is a byte array in UTF-8 and has to go through QString::fromUtf8 before it is
// compared.
const char nocturnHooksEn[] =
    "This setting does not work on Nocturn: the effects, shadows and textures hooks exist "
    "for Cindral's engine only (product: all_engine_hooks = false). Nocturn's addresses are "
    "still being found.";

} // namespace

// Runs each private slot as one test, and a slot with a _data twin once for each row of that twin.
// A test that uses the fixture follows the same order: write the files, choose the language, start
// the manager with a game, then ask it. The files come before start() because the manager answers
// from what it read then or at the last reload(); checkUserFile() is the exception and reads the
// disk when called. Each test makes its own fixture, so no settings pass from one row to the next.
class SettingsManagerTest : public QObject
{
    Q_OBJECT

private:
    // A profile of the test's own (features or environment changed); outlives the manager's use.
    std::unique_ptr<GameProfile> m_customProfile;
    // Returns the profile itself for a negative number, otherwise a copy in which the feature bits
    // are replaced as a whole, not added to. The copy belongs to the test object and the next call
    // that makes one destroys it, so a manager must not use the earlier pointer after that.
    const GameProfile *withFeatures(const GameProfile &base, int features)
    {
        // The data column is a signed int so that -1 can mean "keep the profile's own features"; 0
        // is a real value and means a game with no features at all.
        if (features < 0)
            return &base;
        m_customProfile = std::make_unique<GameProfile>(base);
        m_customProfile->features = quint32(features);
        return m_customProfile.get();
    }

private Q_SLOTS:
    void noGameMeansNoValues();
    void filesLieUnderLocalAppData();
    void valuePrecedence_data();
    void valuePrecedence();
    void experimentDefaultsFollowTheEnvironment_data();
    void experimentDefaultsFollowTheEnvironment();
    void readFileValue_data();
    void readFileValue();
    void windowModeComposite_data();
    void windowModeComposite();
    void windowSizeIssueNamesTheWidthFirst();
    void sameSettingValue_data();
    void sameSettingValue();
    void parseWindowSize_data();
    void parseWindowSize();
    void unreadableUserFile_data();
    void unreadableUserFile();
    void launchProfileFromStateFile_data();
    void launchProfileFromStateFile();
    void capabilities_data();
    void capabilities();
    void availability_data();
    void availability();
    void capabilityTextsOfOtherNeeds();
    void inactiveReasons_data();
    void inactiveReasons();
    void conditionTexts_data();
    void conditionTexts();
    void sectionStructure_data();
    void sectionStructure();
    void availableCountsFollowTheRules();
    void windowSizeChoices_data();
    void windowSizeChoices();
    void windowModeChoices();
    void catalogueRowMaps();
    void monitorChoices_data();
    void monitorChoices();
    void valueText_data();
    void valueText();
    void checkUserFileReport();
    void checkUserFileSimpleCases();
    void checkUserFileReadsTheFileAsItIs_data();
    void checkUserFileReadsTheFileAsItIs();
    void everyRowAnswersOnTheDemoDefaults();
};

// Before setGame() the manager has no catalogue values to offer: values and defaults are invalid
// variants rather than false, 0 or empty text, and nothing counts as modified. The ids cover an
// ordinary switch, both composite rows, the launch profile and an experiment.
void SettingsManagerTest::noGameMeansNoValues()
{
    // Declared before the manager, so it is destroyed after it.
    ScopedLocalAppData appData;
    SettingsManager manager;
    manager.setRussian(false);
    for (const QString &id : {QStringLiteral("display.showFps"), QStringLiteral("display.windowMode"),
                              QStringLiteral("display.windowSize"), QStringLiteral("launch.profile"),
                              QStringLiteral("experiments.CDPC_CP_MODE")}) {
        // A failing check leaves the test at once, so the id goes into the message to tell which
        // turn of the loop stopped.
        QVERIFY2(!manager.value(id).isValid(), qPrintable(id));
        QVERIFY2(!manager.defaultValueFor(id).isValid(), qPrintable(id));
        QVERIFY2(!manager.isModified(id), qPrintable(id));
        QVERIFY(manager.unavailableReason(id).isEmpty());
    }
    QVERIFY(manager.userFile().isEmpty());
    QVERIFY(manager.launcherStateFile().isEmpty());
    QVERIFY(manager.sections().isEmpty());
    QVERIFY(manager.launchEnvironment().isEmpty());
    // The sentence normally ends with the name of the defaults file, such as CindralPC.toml.
    // Without a game that name is empty, so the full stop follows the verb directly.
    QCOMPARE(manager.checkUserFile(), QStringLiteral("No user settings file: the game uses ."));
}

// The user's settings and the launcher's state lie side by side in a folder named after the game,
// while the defaults file is the path that was handed to the manager.
void SettingsManagerTest::filesLieUnderLocalAppData()
{
    SettingsFixture f;
    f.start();
    QCOMPARE(f.manager.userFile(), f.appData.path() + QStringLiteral("/CindralPC/settings.toml"));
    QCOMPARE(f.manager.launcherStateFile(), f.appData.path() + QStringLiteral("/CindralPC/launcher.toml"));
    QCOMPARE(f.manager.productFile(), f.productFile());

    // Changed only after the manager's paths have been compared. With the variable empty,
    // userSettingsRoot() must build the same place from the home folder instead of returning an
    // empty root, which would make the paths relative to the drive.
    qputenv("LOCALAPPDATA", QByteArray());
    QCOMPARE(userSettingsRoot(), QDir::homePath() + QStringLiteral("/AppData/Local"));
}

// Each row gives the content of the defaults file ("product") and of the user's file; empty bytes
// mean that the file is not written. The user's value goes first, then the defaults file, then the
// catalogue. Experiments leave out the defaults file and take their default from the game's
// environment. "modified" compares with the default in force, not with the catalogue.
void SettingsManagerTest::valuePrecedence_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("product");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("modified");

    QTest::newRow("catalogue default")
        << "display.width" << QByteArray() << QByteArray() << integer(1280) << false;
    // The defaults file moves the default itself: 1600 differs from the catalogue's 1280, yet the
    // setting is not modified.
    QTest::newRow("defaults file") << "display.width" << QByteArray("[Display]\nwidth = 1600\n")
                                   << QByteArray() << integer(1600) << false;
    QTest::newRow("user file over defaults file")
        << "display.width" << QByteArray("[Display]\nwidth = 1600\n")
        << QByteArray("[Display]\nwidth = 1920\n") << integer(1920) << true;
    // Being modified means differing from the default. A key that is present in the user's file
    // but repeats the default does not count.
    QTest::newRow("user file equal to the default")
        << "display.showFps" << QByteArray() << QByteArray("[Display]\nshowFps = true\n") << QVariant(true)
        << false;
    // The text "no" is not read as false. The value is dropped and the catalogue's true is used,
    // with no issue shown to the user.
    QTest::newRow("defaults file of the wrong type")
        << "display.showFps" << QByteArray("[Display]\nshowFps = \"no\"\n") << QByteArray() << QVariant(true)
        << false;
    // A whole number written as a fraction is accepted, and must come back as the integer 110, not
    // as a double.
    QTest::newRow("defaults file fraction")
        << "graphics.fov" << QByteArray("[Graphics]\nfov = 110.0\n") << QByteArray() << integer(110) << false;
    // TOML can write infinity as a number, but it has no integer form, so the slider falls back to
    // its catalogue value of 100.
    QTest::newRow("defaults file infinity is no number")
        << "graphics.fov" << QByteArray("[Graphics]\nfov = inf\n") << QByteArray() << integer(100) << false;
    // The defaults file is held to its types only. The same kind of unknown text in the user's
    // file is refused with an issue, as the choice rows of readFileValue show.
    QTest::newRow("defaults file choice is not checked")
        << "display.presentMode" << QByteArray("[Display]\npresentMode = \"turbo\"\n") << QByteArray()
        << QVariant(QStringLiteral("turbo")) << false;
    // The missing bracket makes the whole file unreadable, so the width line after it is lost too
    // and 1280 comes from the catalogue.
    QTest::newRow("broken defaults file is silent")
        << "display.width" << QByteArray("[Display\nwidth = 1600\n") << QByteArray() << integer(1280)
        << false;
    // Neither file exists, so true can only come from the game's environment list. Without its
    // pair in that list this same switch is false, as experimentDefaultsFollowTheEnvironment
    // checks.
    QTest::newRow("experiment on in the environment")
        << "experiments.CDPC_R11_EARLY_SUBMIT" << QByteArray() << QByteArray() << QVariant(true) << false;
    QTest::newRow("experiment absent from the environment")
        << "experiments.CDPC_FB_ASYNC_COMPUTE" << QByteArray() << QByteArray() << QVariant(false) << false;
    QTest::newRow("experiment choice from the environment")
        << "experiments.CDPC_CP_MODE" << QByteArray() << QByteArray() << QVariant(QStringLiteral("native"))
        << false;
    // An [Experiments] table has no effect in the defaults file, while the next row has the same
    // text work in the user's file.
    QTest::newRow("experiment ignores the defaults file")
        << "experiments.CDPC_FB_ASYNC_COMPUTE" << QByteArray("[Experiments]\nCDPC_FB_ASYNC_COMPUTE = true\n")
        << QByteArray() << QVariant(false) << false;
    QTest::newRow("experiment from the user file")
        << "experiments.CDPC_FB_ASYNC_COMPUTE" << QByteArray()
        << QByteArray("[Experiments]\nCDPC_FB_ASYNC_COMPUTE = true\n") << QVariant(true) << true;
    // The two halves are resolved apart and then joined: width 1920 comes from the user's file,
    // height 1080 from the defaults file. One changed half is enough to make the whole size
    // modified, as the default here is 1280x1080.
    QTest::newRow("composite size from both files")
        << "display.windowSize" << QByteArray("[Display]\nheight = 1080\n")
        << QByteArray("[Display]\nwidth = 1920\n") << QVariant(QStringLiteral("1920x1080")) << true;
    // The game reads a quoted key with a dot as one key of the root, never as a table's key.
    QTest::newRow("quoted root key with a dot")
        << "display.width" << QByteArray() << QByteArray("\"Display.width\" = 1234\n") << integer(1280)
        << false;
    // The root key neither overrides the table's width nor collides with it: 1234 is passed over
    // and 1600 is used.
    QTest::newRow("quoted key with a dot beside the table's")
        << "display.width" << QByteArray()
        << QByteArray("\"Display.width\" = 1234\n[Display]\nwidth = 1600\n") << integer(1600) << true;
    // Here the quotes close before the dot, so the dot still separates a table from its key and
    // the line does set the width of [Display].
    QTest::newRow("dotted root key with a quoted piece")
        << "display.width" << QByteArray() << QByteArray("\"Display\".width = 1234\n") << integer(1234)
        << true;
    QTest::newRow("composite size default") << "display.windowSize" << QByteArray() << QByteArray()
                                            << QVariant(QStringLiteral("1280x720")) << false;
}

void SettingsManagerTest::valuePrecedence()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, product);
    QFETCH(QByteArray, user);
    QFETCH(QVariant, expected);
    QFETCH(bool, modified);

    SettingsFixture f;
    // An empty column leaves the file out instead of writing an empty one, so these rows also
    // cover the missing file.
    if (!product.isEmpty())
        f.writeProduct(product);
    if (!user.isEmpty())
        f.writeUser(user);
    f.start();
    const QVariant value = f.manager.value(id);
    QCOMPARE(value, expected);
    // Needed beside the comparison above, because QVariant treats numbers of different types as
    // equal: an int 1280 would pass there and fail only here.
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(f.manager.isModified(id), modified);
    // No row puts a bad value into the user's file, so none may show an issue. That includes the
    // rows with a broken or wrongly typed defaults file, whose faults are not told here.
    QVERIFY(f.manager.fileIssue(id).isEmpty());
}

// The default of an experiment is worked out from name and value pairs. The standard list is used
// in both launch profiles; the experimental list is put after it only in the experimental profile,
// and the last pair with a matching name decides.
void SettingsManagerTest::experimentDefaultsFollowTheEnvironment_data()
{
    using Pairs = EnvironmentSwitches;
    QTest::addColumn<Pairs>("standard");
    QTest::addColumn<Pairs>("experimental");
    QTest::addColumn<bool>("experimentalProfile");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("expected");

    const QString cpMode = QStringLiteral("experiments.CDPC_CP_MODE");
    const QString early = QStringLiteral("experiments.CDPC_R11_EARLY_SUBMIT");
    const QString async = QStringLiteral("experiments.CDPC_FB_ASYNC_COMPUTE");
    // With no pair at all a choice still needs a value, and "parallel" is its catalogue default.
    QTest::newRow("choice absent") << Pairs{} << Pairs{} << false << cpMode
                                   << QVariant(QStringLiteral("parallel"));
    QTest::newRow("choice set") << Pairs{{"CDPC_CP_MODE", "legacy"}} << Pairs{} << false << cpMode
                                << QVariant(QStringLiteral("legacy"));
    // Each switch has its own value that means "on". This one is on at "256" and off at "1" in the
    // next row, while CDPC_FB_ASYNC_COMPUTE further down is on at "1". A general test for "not
    // zero" would break the next row.
    QTest::newRow("switch on value") << Pairs{{"CDPC_R11_EARLY_SUBMIT", "256"}} << Pairs{} << false << early
                                     << QVariant(true);
    QTest::newRow("switch other value")
        << Pairs{{"CDPC_R11_EARLY_SUBMIT", "1"}} << Pairs{} << false << early << QVariant(false);
    // Letter case counts in the names, so the lower-case pair is a different variable and the
    // switch stays off.
    QTest::newRow("name compared exactly")
        << Pairs{{"cdpc_r11_early_submit", "256"}} << Pairs{} << false << early << QVariant(false);
    // The "1" belongs to the experimental list, which the standard profile does not apply, so the
    // "0" of the standard list holds.
    QTest::newRow("experimental list ignored on standard")
        << Pairs{{"CDPC_FB_ASYNC_COMPUTE", "0"}} << Pairs{{"CDPC_FB_ASYNC_COMPUTE", "1"}} << false << async
        << QVariant(false);
    // The same two lists as above under the other profile: "0" comes first, "1" after it, and the
    // later one wins.
    QTest::newRow("last pair wins on experimental")
        << Pairs{{"CDPC_FB_ASYNC_COMPUTE", "0"}} << Pairs{{"CDPC_FB_ASYNC_COMPUTE", "1"}} << true << async
        << QVariant(true);
    QTest::newRow("last choice pair wins")
        << Pairs{{"CDPC_CP_MODE", "native"}} << Pairs{{"CDPC_CP_MODE", "legacy"}} << true << cpMode
        << QVariant(QStringLiteral("legacy"));
}

void SettingsManagerTest::experimentDefaultsFollowTheEnvironment()
{
    QFETCH(EnvironmentSwitches, standard);
    QFETCH(EnvironmentSwitches, experimental);
    QFETCH(bool, experimentalProfile);
    QFETCH(QString, id);
    QFETCH(QVariant, expected);

    // A copy, so the shared profile of the fixture stays as it is. It is declared before the
    // fixture because the manager is given its address: locals are destroyed in reverse order, so
    // the profile outlives the manager.
    GameProfile profile = SettingsFixture::cindral();
    profile.standardEnvironment = standard;
    profile.experimentalEnvironment = experimental;
    SettingsFixture f;
    // The profile has to be in the state file before start(). Without the file the manager takes
    // the standard profile.
    if (experimentalProfile)
        f.writeState("profile = \"experimental\"\n");
    f.start(&profile);
    QCOMPARE(f.manager.launchProfile(),
             experimentalProfile ? QStringLiteral("experimental") : QStringLiteral("standard"));
    QCOMPARE(f.manager.value(id), expected);
    // There is no user's file, so the value and the default must both be what the environment
    // gives.
    QCOMPARE(f.manager.defaultValueFor(id), expected);
}

// "written" is the raw TOML after the equals sign, quotes included, so that 75 and "75" are
// different inputs. An empty issueEn means that no issue may be reported; an empty issueRu only
// means that the Russian wording is not compared in that row. Whenever there is an issue, the
// expected value is the setting's default.
void SettingsManagerTest::readFileValue_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<QString>("issueEn");
    QTest::addColumn<QString>("issueRu");

    const QString notBool = QStringLiteral("not true/false in the file");
    const QString notNumber = QStringLiteral("not a number in the file");
    const QString notString = QStringLiteral("not a string in the file");

    QTest::newRow("switch") << "display.showFps" << QByteArray("false") << QVariant(false) << QString()
                            << QString();
    // The result is true because that is the default of this switch, not because the text was
    // understood.
    QTest::newRow("switch as text") << "display.showFps" << QByteArray("\"true\"") << QVariant(true)
                                    << notBool << QStringLiteral("в файле не true/false");
    QTest::newRow("slider") << "graphics.fov" << QByteArray("110") << integer(110) << QString() << QString();
    QTest::newRow("slider fraction") << "graphics.fov" << QByteArray("95.0") << integer(95) << QString()
                                     << QString();
    // A number out of range is not pulled to the nearest limit: 200 gives the default 100, not
    // 130.
    QTest::newRow("slider above") << "graphics.fov" << QByteArray("200") << integer(100)
                                  << QStringLiteral("200 is outside 80..130")
                                  << QStringLiteral("200 вне диапазона 80…130");
    // Again the default and not the limit: -1 gives 2048, where clamping would give 256.
    QTest::newRow("slider below") << "shaders.maxSize" << QByteArray("-1") << integer(2048)
                                  << QStringLiteral("-1 is outside 256..8192") << QString();
    QTest::newRow("slider as text") << "graphics.fov" << QByteArray("\"110\"") << integer(100) << notNumber
                                    << QStringLiteral("в файле не число");
    // A bool could be converted to 1. It must be refused as no number, not reported as a 1 that is
    // out of range.
    QTest::newRow("slider as bool") << "graphics.fov" << QByteArray("true") << integer(100) << notNumber
                                    << QString();
    // Infinity is a number in TOML, so the remark is about the range and not about the type.
    QTest::newRow("slider infinity") << "graphics.fov" << QByteArray("inf") << integer(100)
                                     << QStringLiteral("inf is outside 80..130") << QString();
    // NaN compares false with both limits, so a check of the form "below the minimum or above the
    // maximum" would let it through. It has to be caught all the same and told as out of range.
    QTest::newRow("slider nan") << "graphics.fov" << QByteArray("nan") << integer(100)
                                << QStringLiteral("nan is outside 80..130") << QString();
    // The range has to be judged while the value is still a floating point number, because 1e30
    // does not fit into a 64-bit integer and converting it first would give no usable result.
    QTest::newRow("slider beyond 64 bits") << "graphics.fov" << QByteArray("1e30") << integer(100)
                                           << QStringLiteral("1e+30 is outside 80..130") << QString();
    // This is 2 to the power of 63, one more than the largest signed 64-bit integer. It is
    // therefore handled as a floating point number and is shown with six significant digits.
    QTest::newRow("slider just beyond 64 bits")
        << "shaders.threads" << QByteArray("9223372036854775808") << integer(0)
        << QStringLiteral("9.22337e+18 is outside 0..12") << QString();
    QTest::newRow("choice") << "display.presentMode" << QByteArray("\"fifo\"")
                            << QVariant(QStringLiteral("fifo")) << QString() << QString();
    // Choices are compared with letter case. The refused text is quoted in the issue, and the
    // default "mailbox" takes its place.
    QTest::newRow("choice other case")
        << "display.presentMode" << QByteArray("\"FIFO\"") << QVariant(QStringLiteral("mailbox"))
        << QStringLiteral("the runtime does not take \"FIFO\"")
        << QStringLiteral("значение «FIFO» рантайм не принимает");
    // 75 is not among the listed choices, but this row also takes numbers written as text. The two
    // rows that follow, 19 and 1001, show that such numbers still have limits.
    QTest::newRow("choice number") << "display.frameRateLimit" << QByteArray("\"75\"")
                                   << QVariant(QStringLiteral("75")) << QString() << QString();
    QTest::newRow("choice number too small")
        << "display.frameRateLimit" << QByteArray("\"19\"") << QVariant(QStringLiteral("60"))
        << QStringLiteral("the runtime does not take \"19\"") << QString();
    QTest::newRow("choice number too large")
        << "display.frameRateLimit" << QByteArray("\"1001\"") << QVariant(QStringLiteral("60"))
        << QStringLiteral("the runtime does not take \"1001\"") << QString();
    // Free numbers are a property of single rows: the text accepted for the frame rate limit is
    // refused here.
    QTest::newRow("choice number on a row without numbers")
        << "display.presentMode" << QByteArray("\"75\"") << QVariant(QStringLiteral("mailbox"))
        << QStringLiteral("the runtime does not take \"75\"") << QString();
    // The bare number is refused even though "75" in quotes is accepted, since a choice must be a
    // string in the file.
    QTest::newRow("choice written as a number")
        << "display.frameRateLimit" << QByteArray("75") << QVariant(QStringLiteral("60")) << notString
        << QStringLiteral("в файле не строка");
    // This row takes any text in the form of a size, not just its listed choices.
    QTest::newRow("choice size") << "display.resolution" << QByteArray("\"1366x768\"")
                                 << QVariant(QStringLiteral("1366x768")) << QString() << QString();
    QTest::newRow("choice size capital X")
        << "display.resolution" << QByteArray("\"1920X1080\"") << QVariant(QStringLiteral("auto"))
        << QStringLiteral("the runtime does not take \"1920X1080\"") << QString();
    // The escape becomes a real line break at the end of the string. In a regular expression a
    // plain $ also matches before a last line break, so the pattern must be bound to the very end
    // of the text to refuse this.
    QTest::newRow("choice size with a line break")
        << "display.resolution" << QByteArray("\"1366x768\\n\"") << QVariant(QStringLiteral("auto"))
        << QStringLiteral("the runtime does not take \"1366x768\n\"") << QString();
    // Names of displays are not checked against the connected ones here, so any string is
    // accepted, spaces and brackets included.
    QTest::newRow("monitor") << "display.monitor" << QByteArray("\"DELL U2720Q (2)\"")
                             << QVariant(QStringLiteral("DELL U2720Q (2)")) << QString() << QString();
    // The fallback is the empty name, which stands for the primary display.
    QTest::newRow("monitor as number")
        << "display.monitor" << QByteArray("1") << QVariant(QString()) << notString << QString();
}

void SettingsManagerTest::readFileValue()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, written);
    QFETCH(QVariant, expected);
    QFETCH(QString, issueEn);
    QFETCH(QString, issueRu);

    const SettingDefinition *definition = findSettingDefinition(id);
    // Stops the row on a mistyped id before the pointer is used below.
    QVERIFY(definition);
    SettingsFixture f;
    // Table and key come from the catalogue entry, so a data row needs only the id and the written
    // value. The file holds this one setting and nothing else.
    f.writeUser("[" + definition->table.toUtf8() + "]\n" + definition->key.toUtf8() + " = " + written + "\n");
    f.manager.setRussian(false);
    f.start();

    QString issue;
    // The value is asked for directly here and through value() and fileIssue() below. All of them
    // must agree, or the interface could show a value beside an issue that belongs to another one.
    const QVariant value = f.manager.readFileValue(*definition, &issue);
    QCOMPARE(value, expected);
    QCOMPARE(value.typeId(), expected.typeId());
    QCOMPARE(issue, issueEn);
    QCOMPARE(f.manager.fileIssue(id), issueEn);
    QCOMPARE(f.manager.value(id), expected);
    // The language changes after the file was read and nothing is reloaded, so the issue must be
    // worded anew when it is asked for.
    if (!issueRu.isEmpty()) {
        f.manager.setRussian(true);
        QCOMPARE(f.manager.fileIssue(id), issueRu);
    }
}

// The mode shown to the user is made of two keys. Without fullscreen the result is "windowed"
// whatever the type says; with it only the exact text "exclusive" gives exclusive, and everything
// else ends as "borderless".
void SettingsManagerTest::windowModeComposite_data()
{
    QTest::addColumn<QByteArray>("display");
    QTest::addColumn<QString>("expected");

    QTest::newRow("nothing set") << QByteArray() << "windowed";
    QTest::newRow("full screen, default type") << QByteArray("fullscreen = true\n") << "borderless";
    QTest::newRow("exclusive") << QByteArray("fullscreen = true\nfullscreenMode = \"exclusive\"\n")
                               << "exclusive";
    // The capital letter makes the value unknown, so the type falls back to its default, which is
    // borderless.
    QTest::newRow("Exclusive is no exclusive")
        << QByteArray("fullscreen = true\nfullscreenMode = \"Exclusive\"\n") << "borderless";
    QTest::newRow("windowed whatever the type")
        << QByteArray("fullscreen = false\nfullscreenMode = \"exclusive\"\n") << "windowed";
}

void SettingsManagerTest::windowModeComposite()
{
    QFETCH(QByteArray, display);
    QFETCH(QString, expected);
    SettingsFixture f;
    f.writeUser("[Display]\n" + display);
    f.start();
    QCOMPARE(f.manager.value(windowModeSettingId), QVariant(expected));
    // Nothing has been set since the file was read, so the saved and the current value are the
    // same.
    QCOMPARE(f.manager.savedValue(windowModeSettingId), QVariant(expected));
    // The default mode is windowed, so exactly the other two modes count as modified.
    QCOMPARE(f.manager.isModified(windowModeSettingId), expected != QLatin1String("windowed"));
}

// Both halves are wrong, 10 by its range and "tall" by its type, but the row has room for one
// issue and tells the width's. Each half falls back on its own, which gives 1280x720.
void SettingsManagerTest::windowSizeIssueNamesTheWidthFirst()
{
    SettingsFixture f;
    f.writeUser("[Display]\nwidth = 10\nheight = \"tall\"\n");
    f.manager.setRussian(false);
    f.start();
    QCOMPARE(f.manager.fileIssue(windowSizeSettingId), QStringLiteral("10 is outside 640..7680"));
    QCOMPARE(f.manager.value(windowSizeSettingId), QVariant(QStringLiteral("1280x720")));
    // The mode row is made of other keys in the same table and must not pick up the issues of the
    // size.
    QVERIFY(f.manager.fileIssue(windowModeSettingId).isEmpty());
}

// Settings reach the comparison from different sources and in different types. A bool equals only
// a bool, and two invalid values are the same. Numbers and texts are compared by what they say, so
// 60 and "60" match, while texts differing in letter case do not.
void SettingsManagerTest::sameSettingValue_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<bool>("same");

    QTest::newRow("both invalid") << QVariant() << QVariant() << true;
    QTest::newRow("one invalid") << QVariant() << QVariant(false) << false;
    QTest::newRow("bools") << QVariant(true) << QVariant(true) << true;
    // Converting true to a number would give 1 and make these equal, so a bool has to be set apart
    // before anything is converted.
    QTest::newRow("bool against integer 1") << QVariant(true) << integer(1) << false;
    QTest::newRow("bool against text true") << QVariant(true) << QVariant(QStringLiteral("true")) << false;
    QTest::newRow("text against integer") << QVariant(QStringLiteral("60")) << integer(60) << true;
    QTest::newRow("texts differ in case")
        << QVariant(QStringLiteral("Fifo")) << QVariant(QStringLiteral("fifo")) << false;
    QTest::newRow("int against long long") << QVariant(int(5)) << integer(5) << true;
    QTest::newRow("integers differ") << integer(5) << integer(6) << false;
}

void SettingsManagerTest::sameSettingValue()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(bool, same);
    // The namespace is needed because this slot has the same name: an unqualified call would find
    // the member function and not compile with arguments.
    QCOMPARE(Launcher::sameSettingValue(a, b), same);
    // Asked in both directions, because a rule that looks only at the type of its first argument
    // could pass one way and fail the other.
    QCOMPARE(Launcher::sameSettingValue(b, a), same);
}

// A size is two numbers with a small "x" between them and nothing around them. Rows with three,
// four and five digits are accepted across these tests, two and six are not. For a refused text
// the label is the text itself, unchanged; an accepted one gets the multiplication sign with
// spaces.
void SettingsManagerTest::parseWindowSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("label");

    QTest::newRow("full hd") << "1920x1080" << true << 1920 << 1080 << QStringLiteral("1920 × 1080");
    QTest::newRow("five digits") << "10240x4320" << true << 10240 << 4320 << QStringLiteral("10240 × 4320");
    QTest::newRow("two digits") << "99x99" << false << 0 << 0 << "99x99";
    QTest::newRow("six digits") << "100000x1080" << false << 0 << 0 << "100000x1080";
    QTest::newRow("capital X") << "1920X1080" << false << 0 << 0 << "1920X1080";
    QTest::newRow("spaces") << "1920 x 1080" << false << 0 << 0 << "1920 x 1080";
    // The same edge as the size choice in readFileValue_data: the end of the pattern must not
    // allow a last line break.
    QTest::newRow("trailing line break") << "1920x1080\n" << false << 0 << 0 << "1920x1080\n";
    QTest::newRow("trailing text") << "1920x1080p" << false << 0 << 0 << "1920x1080p";
    QTest::newRow("auto") << "auto" << false << 0 << 0 << "auto";
}

void SettingsManagerTest::parseWindowSize()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, label);

    // Both start at 0, which is also what the refused rows expect. A parser that stored 1920
    // before it noticed the trailing "p" would be caught by this.
    int parsedWidth = 0;
    int parsedHeight = 0;
    QCOMPARE(Launcher::parseWindowSize(text, parsedWidth, parsedHeight), ok);
    QCOMPARE(parsedWidth, width);
    QCOMPARE(parsedHeight, height);
    QCOMPARE(windowSizeLabel(text), label);
}

// These files fail as a whole: good lines before the faulty place are not used either. An empty
// reason skips the comparison of the text in brackets, while the sentence around it is still
// checked.
void SettingsManagerTest::unreadableUserFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    // The bytes FF and FE cannot occur in UTF-8. The showFps line above them is well formed but is
    // lost with the rest of the file.
    QTest::newRow("not UTF-8") << QByteArray("[Display]\nshowFps = false\nmonitor = \"\xff\xfe\"\n")
                               << "the file is not UTF-8 text";
    QTest::newRow("malformed") << QByteArray("[Display]\nwidth = 1920\nheight = \n")
                               << "line 3: a value expected";
    QTest::newRow("a folder") << QByteArray() << QString();
    // One long comment that would be valid TOML, so only the size can be the cause: 4 × 1024 ×
    // 1024 = 4194304 letters plus the "#" and the line break, two bytes over the limit.
    QTest::newRow("over 4 MiB") << "#" + QByteArray(4 * 1024 * 1024, 'x') + "\n"
                                << "the file is larger than 4 MiB";
}

void SettingsManagerTest::unreadableUserFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    SettingsFixture f;
    f.placeUserFile(content);
    f.manager.setRussian(false);
    f.start();

    const QString problem = f.manager.fileProblem();
    // The message shows the path with the separators of the platform, so the expected text has to
    // be converted in the same way.
    const QString start =
        QStringLiteral("The settings file %1 cannot be read (").arg(QDir::toNativeSeparators(f.userFile()));
    QVERIFY2(problem.startsWith(start), qPrintable(problem));
    QVERIFY(problem.endsWith(
        QStringLiteral("). The launcher will not overwrite it; at its start the game sets it "
                       "aside as .corrupt and uses the defaults.")));
    if (!reason.isEmpty())
        QVERIFY2(problem.contains(QStringLiteral("(") + reason + QStringLiteral(")")), qPrintable(problem));
    // The check on demand finds the same file on the disk and has to tell the same problem, with
    // no remarks on single lines.
    QCOMPARE(f.manager.checkUserFile(), problem);

    // With an unreadable file every setting of the catalogue has to answer with its default and
    // count as unmodified.
    for (const SettingDefinition &definition : settingDefinitions()) {
        QCOMPARE(f.manager.value(definition.id), f.manager.defaultValue(definition));
        QVERIFY2(!f.manager.isModified(definition.id), qPrintable(definition.id));
    }
    // The composite rows are asked by their own ids, as they work out their state from several
    // keys.
    QVERIFY(!f.manager.isModified(windowModeSettingId));
    QVERIFY(!f.manager.isModified(windowSizeSettingId));

    // Worded in the language of the moment: a switch rewords it.
    f.manager.setRussian(true);
    QVERIFY2(f.manager.fileProblem().startsWith(QStringLiteral("Файл настроек ")),
             qPrintable(f.manager.fileProblem()));
    f.manager.setRussian(false);
    QCOMPARE(f.manager.fileProblem(), problem);
}

// The profile is experimental only if the state file can be read and has the exact text
// "experimental" under the root key. Every other content here, from a missing file to a number,
// gives the standard profile without an error.
void SettingsManagerTest::launchProfileFromStateFile_data()
{
    QTest::addColumn<QByteArray>("state");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no file") << QByteArray() << "standard";
    QTest::newRow("experimental") << QByteArray("# kept\nprofile = \"experimental\"\n") << "experimental";
    QTest::newRow("capital E") << QByteArray("profile = \"Experimental\"\n") << "standard";
    QTest::newRow("a number") << QByteArray("profile = 1\n") << "standard";
    // The key belongs to the table Launcher here, so the root has no profile.
    QTest::newRow("inside a table") << QByteArray("[Launcher]\nprofile = \"experimental\"\n") << "standard";
    // TOML forbids defining a key twice, so the file is unreadable as a whole and its first line
    // does not count.
    QTest::newRow("malformed") << QByteArray("profile = \"experimental\"\nprofile = \"standard\"\n")
                               << "standard";
}

void SettingsManagerTest::launchProfileFromStateFile()
{
    QFETCH(QByteArray, state);
    QFETCH(QString, expected);
    SettingsFixture f;
    if (!state.isEmpty())
        f.writeState(state);
    f.start();
    QCOMPARE(f.manager.launchProfile(), expected);
    QCOMPARE(f.manager.value(launchProfileSettingId), QVariant(expected));
    // Standard is the default of this setting, so it is modified exactly when the profile is
    // experimental.
    QCOMPARE(f.manager.isModified(launchProfileSettingId), expected == QLatin1String("experimental"));
}

// The expected number is a set of capability bits joined by "or". The NVIDIA bit follows from the
// vendor alone and the FidelityFX bit from its library alone. DLSS needs both an NVIDIA RTX
// adapter and its library; frame generation needs a newer RTX and a library of its own.
void SettingsManagerTest::capabilities_data()
{
    QTest::addColumn<QString>("gpu");
    QTest::addColumn<quint32>("vendor");
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<bool>("exeFound");
    QTest::addColumn<int>("expected");

    const QStringList all{"nvngx_dlss.dll", "nvngx_dlssg.dll", "amd_fidelityfx_vk.dll"};
    const quint32 nvidia = 0x10DE;
    const quint32 amd = 0x1002;
    QTest::newRow("nothing") << QString() << 0u << QStringList() << true << 0;
    // The FidelityFX library counts with no known adapter. The two NVIDIA libraries beside it give
    // nothing.
    QTest::newRow("libraries without an adapter") << QString() << 0u << all << true << int(FidelityFx);
    QTest::newRow("RTX 40 without libraries")
        << "NVIDIA GeForce RTX 4070" << nvidia << QStringList() << true << int(NvidiaGpu);
    QTest::newRow("RTX 40 with DLSS") << "NVIDIA GeForce RTX 4070" << nvidia << QStringList{"nvngx_dlss.dll"}
                                      << true << int(Dlss | NvidiaGpu);
    QTest::newRow("RTX 40 with everything") << "NVIDIA GeForce RTX 4070" << nvidia << all << true
                                            << int(Dlss | DlssFrameGeneration | NvidiaGpu | FidelityFx);
    // All three libraries are there, but an RTX 30 does not get the frame generation bit, so its
    // library alone is not enough.
    QTest::newRow("RTX 30 with everything")
        << "NVIDIA GeForce RTX 3080" << nvidia << all << true << int(Dlss | NvidiaGpu | FidelityFx);
    // The card is NVIDIA's but no RTX, so DLSS is missing even though its library is present.
    QTest::newRow("GTX with everything")
        << "NVIDIA GeForce GTX 1080 Ti" << nvidia << all << true << int(NvidiaGpu | FidelityFx);
    // The name matches an RTX 40 while the vendor id is another one. The vendor has to be checked
    // before the name is looked at.
    QTest::newRow("RTX in another vendor's name")
        << "RTX 4090 lookalike" << amd << all << true << int(FidelityFx);
    // Without the folder of the executable there is no place to look for libraries, so only the
    // bit that comes from the adapter is left.
    QTest::newRow("executable not found")
        << "NVIDIA GeForce RTX 4070" << nvidia << all << false << int(NvidiaGpu);
}

void SettingsManagerTest::capabilities()
{
    QFETCH(QString, gpu);
    QFETCH(quint32, vendor);
    QFETCH(QStringList, libraries);
    QFETCH(bool, exeFound);
    QFETCH(int, expected);

    SettingsFixture f;
    f.addLibraries(libraries);
    GpuInfoList gpus;
    if (!gpu.isEmpty())
        gpus.append(GpuInfo{gpu, vendor, 0x1234, 0});
    // The game is set directly, not through start(), because this test has to hand over an empty
    // game folder for the case of the executable not being found.
    f.manager.setGame(&SettingsFixture::cindral(), f.productFile(), exeFound ? f.gameFolder() : QString(),
                      gpus, {});
    QCOMPARE(f.manager.capabilities(), expected);
}

// A row asks about a setting, or about one of its choices if "choice" is filled. An empty "en"
// means that it is offered; an empty "ru" means that the Russian text is not compared. Features of
// -1 keep the game's own, and any other number replaces them. What the game lacks is told before
// what the computer lacks.
void SettingsManagerTest::availability_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<int>("features");
    QTest::addColumn<QString>("gpu");
    QTest::addColumn<QStringList>("libraries");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("ru");

    const QString rtx40 = QStringLiteral("NVIDIA GeForce RTX 4070");
    const QString rtx30 = QStringLiteral("NVIDIA GeForce RTX 3080");
    const QStringList all{"nvngx_dlss.dll", "nvngx_dlssg.dll", "amd_fidelityfx_vk.dll"};
    const QString t1en = QStringLiteral("The runtime does not support it for this game.");
    const QString t1ru = QStringLiteral("Для этой игры рантайм этого не поддерживает.");
    const QString t2en =
        QStringLiteral("Needs a GeForce RTX 40/50 and nvngx_dlssg.dll next to the game's exe.");
    const QString t2ru = QStringLiteral("Нужна GeForce RTX 40/50 и nvngx_dlssg.dll рядом с exe игры.");

    QTest::newRow("row without needs") << "nocturn" << -1 << QString() << QStringList() << "display.showFps"
                                       << QString() << QString() << QString();
    QTest::newRow("everything offered") << "cindral" << -1 << rtx40 << all << "upscaling.frameGenMultiplier"
                                        << QString() << QString() << QString();
    // The computer has everything, so the reason can come only from the game.
    QTest::newRow("no engine hooks") << "nocturn" << -1 << rtx40 << all << "graphics.shadowQuality"
                                     << QString() << QString::fromUtf8(nocturnHooksEn)
                                     << QStringLiteral(
                                            "На Nocturn эта настройка не работает: хуки эффектов, теней и "
                                            "текстур есть только для движка Cindral (product: "
                                            "all_engine_hooks = false). Адреса Nocturn ещё ищутся.");
    QTest::newRow("experiment without hooks")
        << "nocturn" << -1 << QString() << QStringList() << "experiments.CDPC_REA_DEFER_WAIT_B" << QString()
        << QString::fromUtf8(nocturnHooksEn) << QString();
    QTest::newRow("no RTX 40") << "cindral" << -1 << rtx30 << all << "upscaling.frameGenMultiplier"
                               << QString() << t2en << t2ru;
    // Two things are missing here, the feature of the game and the RTX 40. Only the first is told:
    // a better card would not help as long as the game cannot do it.
    QTest::newRow("game goes before the computer")
        << "nocturn" << 0x1C << rtx30 << all << "upscaling.frameGenMultiplier" << QString()
        << "Needs the engine's render size switch."
        << QStringLiteral("Нужен переключатель размера рендера движка.");
    QTest::newRow("no NVIDIA") << "cindral" << -1 << QString() << all << "upscaling.reflex" << QString()
                               << "Needs an NVIDIA GPU." << QStringLiteral("Нужна видеокарта NVIDIA.");
    QTest::newRow("no resolution switch")
        << "nocturn" << 0x1A << rtx40 << all << "display.resolution" << QString() << t1en << t1ru;
    QTest::newRow("field of view without anti-aliasing")
        << "nocturn" << 0x0E << rtx40 << all << "graphics.fov" << QString() << t1en << t1ru;
    QTest::newRow("DLSS choice without RTX")
        << "cindral" << -1 << QString() << all << "upscaling.upscaler"
        << "dlss"
        << "Needs a GeForce RTX and nvngx_dlss.dll next to the game's exe."
        << QStringLiteral("Нужна GeForce RTX и nvngx_dlss.dll рядом с exe игры.");
    // The card is good enough and only the file is missing, yet the text is the one from the row
    // above, since it names both conditions together.
    QTest::newRow("DLSS choice without library")
        << "cindral" << -1 << rtx40 << QStringList() << "upscaling.upscaler"
        << "dlss"
        << "Needs a GeForce RTX and nvngx_dlss.dll next to the "
           "game's exe."
        << QString();
    QTest::newRow("DLSS choice offered") << "cindral" << -1 << rtx40 << all << "upscaling.upscaler"
                                         << "dlss" << QString() << QString();
    // FSR does not depend on the card, so its reason speaks of the missing file only.
    QTest::newRow("FSR choice without library")
        << "cindral" << -1 << rtx40 << QStringList{"nvngx_dlss.dll"} << "upscaling.frameGeneration"
        << "fsr"
        << "amd_fidelityfx_vk.dll is not next to the game's exe."
        << QStringLiteral("Нет amd_fidelityfx_vk.dll рядом с exe игры.");
    QTest::newRow("frame generation choice on RTX 30")
        << "cindral" << -1 << rtx30 << all << "upscaling.frameGeneration"
        << "dlss" << t2en << t2ru;
    // The need belongs to the single choice: 90 is refused, while 60 in the same setting stays
    // open, as the next row checks.
    QTest::newRow("high frame rate choice")
        << "nocturn" << 0x16 << QString() << QStringList() << "display.frameRateLimit"
        << "90"
        << "Above 60 FPS is not offered on Nocturn."
        << QStringLiteral("Выше 60 к/с на Nocturn не включается.");
    QTest::newRow("60 stays") << "nocturn" << 0x16 << QString() << QStringList() << "display.frameRateLimit"
                              << "60" << QString() << QString();
}

void SettingsManagerTest::availability()
{
    QFETCH(QString, game);
    QFETCH(int, features);
    QFETCH(QString, gpu);
    QFETCH(QStringList, libraries);
    QFETCH(QString, id);
    QFETCH(QString, choice);
    QFETCH(QString, en);
    QFETCH(QString, ru);

    SettingsFixture f;
    f.addLibraries(libraries);
    GpuInfoList gpus;
    // Each named adapter gets NVIDIA's vendor id in this test. An empty name leaves the list
    // empty, so "no NVIDIA" is tested as no adapter at all.
    if (!gpu.isEmpty())
        gpus.append(GpuInfo{gpu, 0x10DE, 0x1234, 0});
    const GameProfile &base =
        game == QLatin1String("nocturn") ? SettingsFixture::nocturn() : SettingsFixture::cindral();
    f.manager.setRussian(false);
    // The changed profile is held by the test object and not by the fixture, so it is still alive
    // when the manager is destroyed at the end of the row.
    f.start(withFeatures(base, features), gpus);

    const SettingDefinition *definition = findSettingDefinition(id);
    QVERIFY(definition);
    // A function and not a stored string, because the same question is asked again after the
    // language has changed.
    const auto reason = [&] {
        if (choice.isEmpty())
            return f.manager.unavailableReason(id);
        for (const SettingChoice &each : definition->choices) {
            if (each.value == choice)
                return f.manager.choiceUnavailableReason(each);
        }
        // A mistyped choice must fail the comparison. An empty string here would look like a
        // choice that is offered.
        return QStringLiteral("no such choice");
    };
    QCOMPARE(reason(), en);
    // A setting is active only if it is available and no other setting switches it off. Choices
    // have no such state of their own, so this is asked for whole rows only.
    if (choice.isEmpty())
        QCOMPARE(f.manager.isActive(id), en.isEmpty() && f.manager.inactiveReason(id).isEmpty());
    if (!ru.isEmpty()) {
        f.manager.setRussian(true);
        QCOMPARE(reason(), ru);
    }
}

// Uses definitions made by hand, with one need at a time, to reach wordings that the catalogue's
// own rows may not show. No adapter and no library is given, so each need on the computer is
// unmet.
void SettingsManagerTest::capabilityTextsOfOtherNeeds()
{
    SettingsFixture f;
    f.manager.setRussian(false);
    f.start(&SettingsFixture::nocturn());

    // A row needing an upscaler library alone gets the general text; a choice names the library.
    SettingDefinition row;
    row.needs = Dlss;
    QCOMPARE(f.manager.definitionUnavailableReason(row), QStringLiteral("Not supported by this computer."));
    row.needs = FidelityFx;
    QCOMPARE(f.manager.definitionUnavailableReason(row), QStringLiteral("Not supported by this computer."));

    SettingChoice choice;
    // Both needs are missing, but the reason names one thing only, and DLSS goes before
    // FidelityFX.
    choice.needs = Dlss | FidelityFx;
    QCOMPARE(f.manager.choiceUnavailableReason(choice),
             QStringLiteral("Needs a GeForce RTX and nvngx_dlss.dll next to the game's exe."));
    // The sentence about an NVIDIA GPU is used for rows, such as upscaling.reflex in
    // availability_data. A choice with the same need gets the general text.
    choice.needs = NvidiaGpu;
    QCOMPARE(f.manager.choiceUnavailableReason(choice), QStringLiteral("Not supported by this computer."));
    // Cleared so that the computer plays no part and only the needs on the game are left to
    // answer.
    choice.needs = 0;
    choice.gameNeeds = EngineHooks | ResolutionSwitch;
    QCOMPARE(f.manager.choiceUnavailableReason(choice), QString::fromUtf8(nocturnHooksEn));

    // This fixture is never started, so its manager has no game. It must give no reason, although
    // the same row and choice were just refused by the other manager.
    SettingsFixture noGame;
    QVERIFY(noGame.manager.definitionUnavailableReason(row).isEmpty());
    QVERIFY(noGame.manager.choiceUnavailableReason(choice).isEmpty());
}

// Being inactive differs from being unavailable: the setting could work, but the current value of
// another setting leaves it without effect. The expected text names that other setting by its
// label, and empty text means that the row is active.
void SettingsManagerTest::inactiveReasons_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QString>("expected");

    QTest::newRow("render scale while upscaling is off")
        << "graphics.renderScale" << QByteArray() << QString();
    QTest::newRow("render scale with DLSS")
        << "graphics.renderScale" << QByteArray("[Graphics]\nupscaler = \"dlss\"\n")
        << "Applies while \"Upscaling technology\" is Off (Render scale).";
    // Two wordings exist. Render scale lists the value at which it applies and can name it;
    // quality lists the value at which it does not apply, so the text speaks only of the current
    // one.
    QTest::newRow("quality while upscaling is off")
        << "upscaling.quality" << QByteArray() << "Does not apply with the current \"Upscaling technology\".";
    QTest::newRow("quality with FSR")
        << "upscaling.quality" << QByteArray("[Graphics]\nupscaler = \"fsr\"\n") << QString();
    // Turning the upscaler on is not enough, since the multiplier follows frame generation, which
    // is still at its default here.
    QTest::newRow("multiplier without frame generation")
        << "upscaling.frameGenMultiplier" << QByteArray("[Graphics]\nupscaler = \"dlss\"\n")
        << "Does not apply with the current \"Frame generation\".";
    QTest::newRow("progress without preparation")
        << "shaders.showProgress" << QByteArray("[ShaderCache]\nprecompile = false\n")
        << "Applies while \"Prepare shaders at start\" is on.";
    // Experiments can depend on each other in the same way. The thread has to be switched off in
    // the file, as it is on by default.
    QTest::newRow("batched recording follows its thread")
        << "experiments.CDPC_VK_EMIT_BATCH" << QByteArray("[Experiments]\nCDPC_VK_EMIT_THREAD = false\n")
        << "Applies while \"Second Vulkan recording thread\" is on.";
    QTest::newRow("window size when windowed") << "display.windowSize" << QByteArray() << QString();
    // The size row has a sentence of its own. It is the same for both full screen modes, because
    // only the windowed mode uses the size.
    QTest::newRow("window size in borderless")
        << "display.windowSize" << QByteArray("[Display]\nfullscreen = true\n")
        << "The window size applies when windowed.";
    QTest::newRow("window size in exclusive")
        << "display.windowSize"
        << QByteArray("[Display]\nfullscreen = true\nfullscreenMode = \"exclusive\"\n")
        << "The window size applies when windowed.";
    // An id for which no such dependence is known gives no reason and counts as active.
    QTest::newRow("not a row") << "launch.profile" << QByteArray() << QString();
}

void SettingsManagerTest::inactiveReasons()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, user);
    QFETCH(QString, expected);

    SettingsFixture f;
    if (!user.isEmpty())
        f.writeUser(user);
    f.manager.setRussian(false);
    // No library is put beside the game, so the rows expected to be active must be ones that need
    // none. The multiplier row is unavailable as well in this setup, yet inactiveReason() must
    // tell only the dependence on the other setting.
    f.start(&SettingsFixture::cindral(), rtx4070());
    QCOMPARE(f.manager.inactiveReason(id), expected);
    QCOMPARE(f.manager.isActive(id), expected.isEmpty());
}

// A condition is an id alone, meaning that this switch is on, or id=value. With activeSense the
// condition has to be met for the setting to apply, so the text appears when it is not. Without it
// the id=value form works the other way round and the text appears when it is met.
void SettingsManagerTest::conditionTexts_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<bool>("activeSense");
    QTest::addColumn<QString>("en");
    QTest::addColumn<QString>("ru");

    QTest::newRow("empty") << QString() << true << QString() << QString();
    QTest::newRow("switch off") << "display.showFps" << true << "Applies while \"FPS counter\" is on."
                                << QStringLiteral("Действует, когда включено «Счётчик FPS».");
    // The bare form means the same in both lists: the switch must be on. So the text is the one
    // from the row above.
    QTest::newRow("bare form in the inactive list")
        << "display.showFps" << false << "Applies while \"FPS counter\" is on." << QString();
    // The stored value is "fifo", but the sentence uses the label that the user sees in the list,
    // here "On".
    QTest::newRow("value shown by its label")
        << "display.presentMode=fifo" << true << "Applies while \"Vertical sync\" is On."
        << QStringLiteral("Действует, когда «Вертикальная синхронизация» — Вкл..");
    // With no label to show, the value itself is put into the sentence.
    QTest::newRow("value without a choice")
        << "display.presentMode=turbo" << true << "Applies while \"Vertical sync\" is turbo." << QString();
    // Only the first equals sign separates: the id is display.presentMode and the value is "a=b".
    QTest::newRow("value holding =") << "display.presentMode=a=b" << true
                                     << "Applies while \"Vertical sync\" is a=b." << QString();
    // Mailbox is the value in force, since the file of this test does not set it, so the condition
    // is met and the setting is off.
    QTest::newRow("met in the inactive list")
        << "display.presentMode=mailbox" << false << "Does not apply with the current \"Vertical sync\"."
        << QStringLiteral("Не действует при текущем значении «Вертикальная "
                          "синхронизация».");
    QTest::newRow("unmet in the inactive list")
        << "display.presentMode=fifo" << false << QString() << QString();
    // A trailing equals sign is a comparison with empty text and not the bare form. The display is
    // empty by default, so the condition is met and nothing is said.
    QTest::newRow("empty value matches the primary display")
        << "display.monitor=" << true << QString() << QString();
    QTest::newRow("empty value in the inactive list")
        << "display.monitor=" << false << "Does not apply with the current \"Display\"." << QString();
    // An unknown id has no label and no value. It appears under its own name and its condition
    // counts as unmet.
    QTest::newRow("an id outside the catalogue")
        << "no.such=1" << true << "Applies while \"no.such\" is 1." << QString();
}

void SettingsManagerTest::conditionTexts()
{
    QFETCH(QString, condition);
    QFETCH(bool, activeSense);
    QFETCH(QString, en);
    QFETCH(QString, ru);

    SettingsFixture f;
    // Only showFps is changed, so that the bare condition on it fails. The other conditions are
    // judged against the defaults, such as "mailbox" and the empty display.
    f.writeUser("[Display]\nshowFps = false\n");
    f.manager.setRussian(false);
    f.start();
    QCOMPARE(f.manager.conditionReason(condition, activeSense), en);
    if (!ru.isEmpty()) {
        f.manager.setRussian(true);
        QCOMPARE(f.manager.conditionReason(condition, activeSense), ru);
    }
}

// Holds the titles of the sections and of their groups in the order of the interface, once for
// each language. The Game section has a single group without a title.
void SettingsManagerTest::sectionStructure_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<QStringList>>("groups");

    QTest::newRow("English")
        << false << QStringList{"Display", "Rendering", "Effects", "Game", "Experimental"}
        << QList<QStringList>{{"Display and window", "Sync and frame rate", "Resolution and HUD"},
                              {"Upscaling", "Quality", "Shader cache"},
                              {"Post-processing", "Particles and weather", "Camera"},
                              {""},
                              {"Launch profile", "Command processor and threads", "Pipelines and memory",
                               "GPU queues and frame pacing (compute)", "Diagnostics"}};
    QTest::newRow("Russian")
        << true
        << QStringList{QStringLiteral("Экран"), QStringLiteral("Рендеринг"), QStringLiteral("Эффекты"),
                       QStringLiteral("Игра"), QStringLiteral("Экспериментальные")}
        << QList<QStringList>{
               {QStringLiteral("Монитор и окно"), QStringLiteral("Синхронизация и кадры"),
                QStringLiteral("Разрешение и интерфейс")},
               {QStringLiteral("Масштабирование"), QStringLiteral("Качество"),
                QStringLiteral("Кэш шейдеров")},
               {QStringLiteral("Постобработка"), QStringLiteral("Частицы и погода"),
                QStringLiteral("Камера")},
               {""},
               {QStringLiteral("Профиль запуска"), QStringLiteral("Обработчик команд и потоки"),
                QStringLiteral("Конвейеры и память"),
                QStringLiteral("Очереди GPU и ровность кадров (compute)"), QStringLiteral("Диагностика")}};
}

void SettingsManagerTest::sectionStructure()
{
    QFETCH(bool, russian);
    QFETCH(QStringList, titles);
    QFETCH(QList<QStringList>, groups);

    SettingsFixture f;
    // With an RTX 4070 and all three libraries nothing is refused on Cindral, which is why
    // "available" can be compared with the totals below.
    f.addLibraries({"nvngx_dlss.dll", "nvngx_dlssg.dll", "amd_fidelityfx_vk.dll"});
    f.manager.setRussian(russian);
    f.start(&SettingsFixture::cindral(), rtx4070());

    const QVariantList sections = f.manager.sections();
    // Checked first, because the loop reads five sections by index.
    QCOMPARE(sections.size(), 5);
    const QStringList ids{"display", "rendering", "effects", "game", "experiments"};
    const QStringList icons{"monitor", "layers", "sparkles", "gamepad", "flask"};
    // Counts of rows as shown, 54 in all. Both composite rows and the launch profile are included;
    // the four keys behind the composites are not.
    const QList<int> totals{10, 16, 7, 3, 18};
    // These keys are edited only through the mode and size rows. Showing them as well would give
    // two controls for the same value.
    const QStringList hidden{"display.fullscreen", "display.fullscreenMode", "display.width",
                             "display.height"};
    for (int i = 0; i < 5; ++i) {
        const QVariantMap section = sections.at(i).toMap();
        QCOMPARE(section.value("id").toString(), ids.at(i));
        QCOMPARE(section.value("title").toString(), titles.at(i));
        QCOMPARE(section.value("icon").toString(), icons.at(i));
        QCOMPARE(section.value("total").toInt(), totals.at(i));
        QCOMPARE(section.value("available").toInt(), totals.at(i));
        QStringList groupTitles;
        int rows = 0;
        for (const QVariant &group : section.value("groups").toList()) {
            groupTitles.append(group.toMap().value("title").toString());
            for (const QVariant &row : group.toMap().value("rows").toList()) {
                QVERIFY(!hidden.contains(row.toMap().value("id").toString()));
                ++rows;
            }
        }
        QCOMPARE(groupTitles, groups.at(i));
        // The total that the section reports has to match the rows it really holds, or the counter
        // in the interface would be wrong.
        QCOMPARE(rows, totals.at(i));
    }

    const QVariantMap displayGroup = sections.at(0).toMap().value("groups").toList().at(0).toMap();
    QStringList displayRows;
    for (const QVariant &row : displayGroup.value("rows").toList())
        displayRows.append(row.toMap().value("id").toString());
    // The extra brackets keep the commas inside the braces from being taken as separate arguments
    // of the macro.
    QCOMPARE(displayRows, (QStringList{"display.monitor", "display.windowMode", "display.windowSize"}));
    const QVariantMap profileGroup = sections.at(4).toMap().value("groups").toList().at(0).toMap();
    // The launch profile is not an experiment of its own but opens that section, in a group that
    // holds nothing else.
    QCOMPARE(profileGroup.value("rows").toList().size(), 1);
    QCOMPARE(profileGroup.value("rows").toList().at(0).toMap().value("id").toString(),
             launchProfileSettingId);
}

void SettingsManagerTest::availableCountsFollowTheRules()
{
    SettingsFixture f;
    f.start(&SettingsFixture::nocturn());
    // Nocturn lacks the engine hooks; this computer offers no NVIDIA adapter and no library.
    const QList<int> available{10, 12, 1, 3, 15};
    const QVariantList sections = f.manager.sections();
    // Against the totals of 10, 16, 7, 3 and 18 in sectionStructure, four rows are missing in
    // rendering, six in effects and three among the experiments. A refused row lowers only this
    // count and stays in the list.
    for (int i = 0; i < 5; ++i)
        QCOMPARE(sections.at(i).toMap().value("available").toInt(), available.at(i));

    const QVariantMap reflex = findRow(sections, "upscaling.reflex");
    QCOMPARE(reflex.value("available").toBool(), false);
    // No language is chosen in this test, and the reason is expected in Russian.
    QCOMPARE(reflex.value("reason").toString(), QStringLiteral("Нужна видеокарта NVIDIA."));
}

// Ready sizes are offered up to the largest width and the largest height among the displays. The
// current size is always in the list: if the displays leave it out or it is no ready size, it is
// added at the end and marked.
void SettingsManagerTest::windowSizeChoices_data()
{
    QTest::addColumn<QList<QSize>>("displays");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("lastLabel");

    const QStringList all{"1280x720",  "1366x768",  "1600x900", "1920x1080",
                          "2560x1440", "3200x1800", "3840x2160"};
    // The limits are taken apart, width 2560 from the first display and height 1200 from the
    // second. 1920x1080 fits within them, while 2560x1440 fails on its height.
    QTest::newRow("largest width and height apart")
        << QList<QSize>{{2560, 1080}, {1920, 1200}} << QByteArray()
        << QStringList{"1280x720", "1366x768", "1600x900", "1920x1080"} << QStringLiteral("1920 × 1080");
    // With nothing known about the displays there is no limit, so all seven sizes are offered.
    QTest::newRow("no display known")
        << QList<QSize>{} << QByteArray() << all << QStringLiteral("3840 × 2160");
    // No ready size fits into 1024x768. The size in force, here the default 1280x720, is still
    // added, with the same mark that a saved size gets.
    QTest::newRow("small display") << QList<QSize>{{1024, 768}} << QByteArray() << QStringList{"1280x720"}
                                   << QStringLiteral("1280 × 720 (from the file)");
    // The saved size is already in the list, so it is neither repeated nor marked.
    QTest::newRow("saved preset that is offered")
        << QList<QSize>{{1920, 1080}} << QByteArray("[Display]\nwidth = 1600\nheight = 900\n")
        << QStringList{"1280x720", "1366x768", "1600x900", "1920x1080"} << QStringLiteral("1920 × 1080");
    QTest::newRow("saved preset too large")
        << QList<QSize>{{1920, 1080}} << QByteArray("[Display]\nwidth = 2560\nheight = 1440\n")
        << QStringList{"1280x720", "1366x768", "1600x900", "1920x1080", "2560x1440"}
        << QStringLiteral("2560 × 1440 (from the file)");
    // A size of the user's own goes after the largest ready one and is not sorted in by its width.
    QTest::newRow("saved size that is no preset")
        << QList<QSize>{} << QByteArray("[Display]\nwidth = 1000\nheight = 700\n")
        << all + QStringList{"1000x700"} << QStringLiteral("1000 × 700 (from the file)");
}

void SettingsManagerTest::windowSizeChoices()
{
    QFETCH(QList<QSize>, displays);
    QFETCH(QByteArray, user);
    QFETCH(QStringList, values);
    QFETCH(QString, lastLabel);

    SettingsFixture f;
    if (!user.isEmpty())
        f.writeUser(user);
    f.manager.setRussian(false);
    f.start(&SettingsFixture::cindral(), {}, monitorsOfSizes(displays));
    const QVariantMap row = findRow(f.manager.sections(), windowSizeSettingId);
    QCOMPARE(choiceField(row, "value"), values);
    QCOMPARE(choiceField(row, "label").constLast(), lastLabel);
    // One row stands for two keys, so both are named for a user who looks them up in the file.
    QCOMPARE(row.value("fileKey").toString(), QStringLiteral("[Display] width, height"));
}

// Exclusive mode is offered only while the file holds it, so a user who set it by hand sees it and
// can leave it, while others are not given it.
void SettingsManagerTest::windowModeChoices()
{
    SettingsFixture f;
    f.manager.setRussian(false);
    f.start();
    QVariantMap row = findRow(f.manager.sections(), windowModeSettingId);
    QCOMPARE(choiceField(row, "value"), (QStringList{"windowed", "borderless"}));
    // The composite has no help of its own and shows that of the full screen switch.
    QCOMPARE(row.value("help").toString(), findSettingDefinition("display.fullscreen")->helpEn);

    f.writeUser("[Display]\nfullscreen = true\nfullscreenMode = \"exclusive\"\n");
    // The file was written after start(), so without this the rows would still be built from the
    // values read before.
    f.manager.reload();
    row = findRow(f.manager.sections(), windowModeSettingId);
    QCOMPARE(choiceField(row, "value"), (QStringList{"windowed", "borderless", "exclusive"}));
    QCOMPARE(choiceField(row, "label").constLast(), QStringLiteral("Exclusive (from the file)"));
    // The key itself must be absent, not just empty: contains() would also find an empty reason.
    QVERIFY(!row.contains("reason"));
    QVERIFY(!row.value("choices").toList().at(0).toMap().contains("reason"));

    // Saving another mode re-reads the file, and the rebuilt row no longer offers exclusive.
    f.manager.setValue(windowModeSettingId, "borderless");
    QVERIFY(f.manager.save());
    row = findRow(f.manager.sections(), windowModeSettingId);
    QCOMPARE(choiceField(row, "value"), (QStringList{"windowed", "borderless"}));
}

void SettingsManagerTest::catalogueRowMaps()
{
    SettingsFixture f;
    // Written into Nocturn's folder, because the manager looks only in the folder of the game that
    // it is started with. The 75 and the 1366x768 are not listed choices, while the aspect ratio
    // is one.
    QVERIFY(
        writeFile(f.userFolder(SettingsFixture::nocturn()) + "/settings.toml",
                  "[Display]\nframeRateLimit = \"75\"\nresolution = \"1366x768\"\naspectRatio = \"16:9\"\n"
                  "showFps = false\n"));
    f.manager.setRussian(false);
    f.start(&SettingsFixture::nocturn());
    QVariantList sections = f.manager.sections();

    QVariantMap row = findRow(sections, "shaders.maxSize");
    QCOMPARE(row.value("unit").toString(), QStringLiteral("MiB"));
    QCOMPARE(row.value("type").toString(), QStringLiteral("slider"));
    QCOMPARE(row.value("min").toDouble(), 256.0);
    QCOMPARE(row.value("max").toDouble(), 8192.0);
    QCOMPARE(row.value("step").toDouble(), 256.0);
    QCOMPARE(row.value("fileKey").toString(), QStringLiteral("[ShaderCache] maxSizeMiB"));
    // A slider has no choices, so the list is empty. The limits above take their place.
    QVERIFY(row.value("choices").toList().isEmpty());

    row = findRow(sections, "experiments.CDPC_CP_MODE");
    QCOMPARE(row.value("experiment").toBool(), true);
    QCOMPARE(row.value("envName").toString(), QStringLiteral("CDPC_CP_MODE"));
    QCOMPARE(row.value("fileKey").toString(), QStringLiteral("[Experiments] CDPC_CP_MODE"));
    QCOMPARE(row.value("type").toString(), QStringLiteral("choice"));

    row = findRow(sections, "display.showFps");
    QCOMPARE(row.value("type").toString(), QStringLiteral("switch"));
    // Only experiments have an environment name. For an ordinary setting it is empty.
    QCOMPARE(row.value("envName").toString(), QString());
    QVERIFY(row.value("choices").toList().isEmpty());

    row = findRow(sections, "display.frameRateLimit");
    // A saved number that is not listed is added as the last choice. It stays enabled, since the
    // runtime accepts it.
    QCOMPARE(choiceField(row, "value").constLast(), QStringLiteral("75"));
    QCOMPARE(choiceField(row, "label").constLast(), QStringLiteral("75 (from the file)"));
    QCOMPARE(choiceField(row, "enabled").constLast(), QStringLiteral("true"));
    row = findRow(sections, "display.resolution");
    QCOMPARE(choiceField(row, "label").constLast(), QStringLiteral("1366 × 768 (from the file)"));
    // Nocturn marks this row as done but not yet confirmed. The end of the test checks that the
    // same row has no such mark on Cindral.
    QCOMPARE(row.value("unverified").toBool(), true);
    QCOMPARE(row.value("unverifiedReason").toString(),
             QStringLiteral("Done in code for Nocturn, not yet checked in play."));
    row = findRow(sections, "display.aspectRatio");
    QCOMPARE(choiceField(row, "value").size(), 6); // the saved value is a listed choice

    row = findRow(sections, "upscaling.upscaler");
    // Off can always be chosen. DLSS and FSR are shown but disabled, since this computer has
    // neither the card nor the libraries.
    QCOMPARE(choiceField(row, "enabled"), (QStringList{"true", "false", "false"}));
    QCOMPARE(choiceField(row, "reason").at(1),
             QStringLiteral("Needs a GeForce RTX and nvngx_dlss.dll next to the game's exe."));

    row = findRow(sections, "graphics.shadowQuality");
    QCOMPARE(row.value("available").toBool(), false);
    QCOMPARE(row.value("reason").toString(), QString::fromUtf8(nocturnHooksEn));
    QCOMPARE(choiceField(row, "value"), (QStringList{"low", "original", "high"}));
    // The row as a whole is refused, but its choices do not repeat that: "enabled" speaks only of
    // the needs of each single choice.
    QCOMPARE(choiceField(row, "enabled"), (QStringList{"true", "true", "true"}));

    f.manager.setRussian(true);
    // The maps are a copy made in the language of the moment, so they have to be fetched again
    // after a switch.
    sections = f.manager.sections();
    QCOMPARE(findRow(sections, "shaders.maxSize").value("unit").toString(), QStringLiteral("МиБ"));
    QCOMPARE(findRow(sections, "display.hudSafeArea").value("unit").toString(), QStringLiteral("%"));
    QCOMPARE(choiceField(findRow(sections, "display.frameRateLimit"), "label").constLast(),
             QStringLiteral("75 (из файла)"));

    SettingsFixture cindral;
    cindral.start();
    QCOMPARE(findRow(cindral.manager.sections(), "display.resolution").value("unverified").toBool(), false);
}

// "primary" is the index of the primary display, with -1 for none. "saved" is raw TOML with its
// quotes, and empty bytes mean that there is no file. The first choice always stands for the
// primary display and gives its name if it is known.
void SettingsManagerTest::monitorChoices_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("primary");
    QTest::addColumn<QByteArray>("saved");
    QTest::addColumn<QStringList>("labels");

    QTest::newRow("no monitors") << QStringList() << -1 << QByteArray() << QStringList{"Primary display"};
    QTest::newRow("no primary") << QStringList{"DELL"} << -1 << QByteArray()
                                << QStringList{"Primary display", "DELL — 1920 × 1080, 60 Hz"};
    QTest::newRow("primary named") << QStringList{"DELL", "LG"} << 0 << QByteArray()
                                   << QStringList{"Primary display (DELL)", "DELL — 1920 × 1080, 60 Hz",
                                                  "LG — 1920 × 1080, 60 Hz"};
    QTest::newRow("saved and connected")
        << QStringList{"DELL"} << 0 << QByteArray("\"DELL\"")
        << QStringList{"Primary display (DELL)", "DELL — 1920 × 1080, 60 Hz"};
    // A saved display that is gone stays in the list, with a note on what is used instead, so the
    // user's choice is not silently lost.
    QTest::newRow("saved and gone") << QStringList{"DELL"} << 0 << QByteArray("\"BenQ\"")
                                    << QStringList{"Primary display (DELL)", "DELL — 1920 × 1080, 60 Hz",
                                                   "BenQ (not connected: the primary display is used)"};
    // Displays are saved by name, so two with the same name could not be told apart and one entry
    // is enough. The saved empty name is the first choice and adds nothing.
    QTest::newRow("repeated name listed once")
        << QStringList{"M", "M"} << 1 << QByteArray("\"\"")
        << QStringList{"Primary display (M)", "M — 1920 × 1080, 60 Hz"};
    // If the name were put in first and the size by a later arg() call, the %2 inside the name
    // would be replaced too. All parts have to be filled in at once.
    QTest::newRow("name holding a marker")
        << QStringList{"%2 screen"} << 0 << QByteArray()
        << QStringList{"Primary display (%2 screen)", "%2 screen — 1920 × 1080, 60 Hz"};
}

void SettingsManagerTest::monitorChoices()
{
    QFETCH(QStringList, names);
    QFETCH(int, primary);
    QFETCH(QByteArray, saved);
    QFETCH(QStringList, labels);

    QList<MonitorInfo> monitors;
    // The fields are given by position: name, Windows device name, width, height, refresh rate and
    // whether the display is the primary one. The device names count from 1.
    for (int i = 0; i < names.size(); ++i)
        monitors.append(MonitorInfo{names.at(i), QStringLiteral("\\\\.\\DISPLAY%1").arg(i + 1), 1920, 1080,
                                    60, i == primary});
    SettingsFixture f;
    if (!saved.isEmpty())
        f.writeUser("[Display]\nmonitor = " + saved + "\n");
    f.manager.setRussian(false);
    f.start(&SettingsFixture::cindral(), {}, monitors);
    const QVariantMap row = findRow(f.manager.sections(), "display.monitor");
    QCOMPARE(choiceField(row, "label"), labels);
    // The choice for the primary display is saved as an empty name, so it keeps following
    // whichever display is the primary one.
    QCOMPARE(choiceField(row, "value").constFirst(), QString());
    QCOMPARE(row.value("type").toString(), QStringLiteral("choice"));
}

// The text for the current value is On or Off for a switch and the label for a listed choice, both
// in the chosen language. A value without a label is shown as it stands.
void SettingsManagerTest::valueText_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("expected");

    QTest::newRow("switch on") << "display.showFps" << QByteArray() << false << "On";
    QTest::newRow("switch off, Russian")
        << "display.showFps" << QByteArray("[Display]\nshowFps = false\n") << true << QStringLiteral("Выкл.");
    QTest::newRow("choice label") << "upscaling.upscaler" << QByteArray("[Graphics]\nupscaler = \"fsr\"\n")
                                  << false << "AMD FSR 3.1";
    QTest::newRow("choice label, Russian")
        << "display.presentMode" << QByteArray() << true << QStringLiteral("Выкл., без разрывов (Mailbox)");
    // 75 has no entry in the catalogue and so no label. The mark "(from the file)" belongs to the
    // list of choices and is not added here.
    QTest::newRow("number from the file")
        << "display.frameRateLimit" << QByteArray("[Display]\nframeRateLimit = \"75\"\n") << false << "75";
    QTest::newRow("slider") << "graphics.fov" << QByteArray() << false << "100";
    // The empty name gives empty text here. The label "Primary display" exists only in the list
    // built for the row.
    QTest::newRow("primary display") << "display.monitor" << QByteArray() << false << QString();
    QTest::newRow("named display") << "display.monitor" << QByteArray("[Display]\nmonitor = \"LG\"\n")
                                   << false << "LG";
    // The composite rows answer with their stored form, "1280x720" and "windowed", not with the
    // label that the lists show.
    QTest::newRow("window size") << "display.windowSize" << QByteArray() << false << "1280x720";
    QTest::newRow("window mode") << "display.windowMode" << QByteArray() << false << "windowed";
    QTest::newRow("experiment switch") << "experiments.CDPC_VK_EMIT_THREAD" << QByteArray() << false << "On";
}

void SettingsManagerTest::valueText()
{
    QFETCH(QString, id);
    QFETCH(QByteArray, user);
    QFETCH(bool, russian);
    QFETCH(QString, expected);

    SettingsFixture f;
    if (!user.isEmpty())
        f.writeUser(user);
    f.manager.setRussian(russian);
    f.start();
    QCOMPARE(f.manager.valueText(id), expected);
}

// The report goes through the file from top to bottom and gives one line for each key with
// something to tell. Nine of the fourteen keys get a remark; the accepted ones, such as the frame
// rate limit of "75" and the Keyboard entry, get none.
void SettingsManagerTest::checkUserFileReport()
{
    SettingsFixture f;
    // Some names contain %1 or %2, which must come out unchanged and not be replaced when the
    // remark is put together. The lower-case [display] is a different table from [Display], so its
    // width is not read. In [Graphics] the key fsr is accepted whatever it holds.
    f.writeUser("top = 1\n"
                "[Display]\n"
                "showFps = \"yes\"\n"
                "frameRateLimit = \"75\"\n"
                "a.b = 1\n"
                "\"%1x\" = 2\n"
                "[display]\n"
                "width = 1\n"
                "[Graphics]\n"
                "fsr = \"anything\"\n"
                "bogus = true\n"
                "fov = 500\n"
                "[Keyboard]\n"
                "anything = 1\n"
                "[Experiments]\n"
                "CDPC_CITY_PERFORMANCE = true\n"
                "CDPC_NOT_A_THING = true\n"
                "[\"odd%2\"]\n"
                "\"%1\" = 0\n"
                "[Audio]\n"
                "volume = 50\n");
    f.manager.setRussian(false);
    f.start();
    // A known key with a bad value gets a dash and the issue from fileIssue(). Unknown keys and
    // tables get a colon and the note that the line is kept. A name that needs quotes in TOML
    // keeps them, while a.b written as a dotted key has none.
    QCOMPARE(
        f.manager.checkUserFile(),
        QStringLiteral("top: an unknown key (the runtime skips it, the line is kept)\n"
                       "[Display] showFps — not true/false in the file\n"
                       "[Display] a.b: an unknown key (the runtime skips it, the line is kept)\n"
                       "[Display] \"%1x\": an unknown key (the runtime skips it, the line is kept)\n"
                       "[display] width: a table the runtime does not read (the line is kept)\n"
                       "[Graphics] bogus: an unknown key (the runtime skips it, the line is kept)\n"
                       "[Graphics] fov — 500 is outside 80..130\n"
                       "[Experiments] CDPC_NOT_A_THING: an unknown key (the runtime skips it, the line is "
                       "kept)\n"
                       "[\"odd%2\"] \"%1\": a table the runtime does not read (the line is kept)"));

    f.manager.setRussian(true);
    const QStringList russian = f.manager.checkUserFile().split('\n');
    // The count must not depend on the language: the same nine remarks, only worded differently.
    QCOMPARE(russian.size(), 9);
    QCOMPARE(russian.at(0),
             QStringLiteral("top — неизвестный ключ (рантайм его пропустит, строка сохранена)"));
    QCOMPARE(russian.at(1), QStringLiteral("[Display] showFps — в файле не true/false"));
    QCOMPARE(russian.at(2),
             QStringLiteral("[Display] a.b — неизвестный ключ (рантайм его пропустит, строка сохранена)"));
}

// Covers the two outcomes without remarks. A missing file is told in a sentence that names the
// defaults file, and a file with nothing to remark on gives empty text.
void SettingsManagerTest::checkUserFileSimpleCases()
{
    SettingsFixture f;
    f.manager.setRussian(false);
    f.start(&SettingsFixture::nocturn());
    QCOMPARE(f.manager.checkUserFile(),
             QStringLiteral("No user settings file: the game uses NocturnPC.toml."));
    f.manager.setRussian(true);
    QCOMPARE(f.manager.checkUserFile(),
             QStringLiteral("Файла пользовательских настроек нет — игра использует NocturnPC.toml."));

    QVERIFY(writeFile(f.userFolder(SettingsFixture::nocturn()) + "/settings.toml",
                      "# only good lines\n[Display]\nshowFps = false\nwidth = 1920\n[Graphics]\nfsr = 1\n"));
    f.manager.reload();
    QCOMPARE(f.manager.checkUserFile(), QString());
}

// Each row is the content that replaces a good file while the manager is running. Empty bytes mean
// that the file is deleted. A %1 in the remarks stands for the path of the file, which is known
// only when the test runs.
void SettingsManagerTest::checkUserFileReadsTheFileAsItIs_data()
{
    QTest::addColumn<QByteArray>("edited");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("remarks");

    QTest::newRow("hand edit")
        << QByteArray("[Display]\nwidth = \"wide\"\nfullscreen = 7\nbogus1 = 1\nbogus2 = 2\n[Mods]\nx = 1\n")
        << false
        << "[Display] width — not a number in the file\n"
           "[Display] fullscreen — not true/false in the file\n"
           "[Display] bogus1: an unknown key (the runtime skips it, the line is kept)\n"
           "[Display] bogus2: an unknown key (the runtime skips it, the line is kept)\n"
           "[Mods] x: a table the runtime does not read (the line is kept)";
    // A key at the root is in no table: told as the key alone, as the line starts.
    QTest::newRow("root key") << QByteArray("mysteryKey = 1\n[Display]\nwidth = 1920\n") << false
                              << "mysteryKey: an unknown key (the runtime skips it, the line is kept)";
    QTest::newRow("root key, Russian")
        << QByteArray("mysteryKey = 1\n") << true
        << "mysteryKey — неизвестный ключ (рантайм его пропустит, строка сохранена)";
    // Written with its quotes: without them the remark would read as the width of [Display].
    QTest::newRow("quoted key with a dot")
        << QByteArray("\"Display.width\" = 1234\n") << false
        << "\"Display.width\": an unknown key (the runtime skips it, the line is kept)";
    QTest::newRow("quoted key with a dot, Russian")
        << QByteArray("\"Display.width\" = 1234\n") << true
        << "\"Display.width\" — неизвестный ключ (рантайм его пропустит, строка сохранена)";
    QTest::newRow("quoted table with a dot")
        << QByteArray("[\"Display.x\"]\nwidth = 1\n") << false
        << "[\"Display.x\"] width: a table the runtime does not read (the line is kept)";
    QTest::newRow("quoted table with a dot, Russian")
        << QByteArray("[\"Display.x\"]\nwidth = 1\n") << true
        << "[\"Display.x\"] width — таблица, которую рантайм не читает (строка сохранена)";
    // A dotted key at the root sets its first piece's table, as the runtime reads it.
    QTest::newRow("dotted keys at the root")
        << QByteArray("Audio.volume = 50\nAudio.bogus = 1\nMods.x = 1\nKeyboard.jump = 1\nInput = { invertY "
                      "= true }\n")
        << false
        << "Audio.bogus: an unknown key (the runtime skips it, the line is kept)\n"
           "Mods.x: a table the runtime does not read (the line is kept)";
    QTest::newRow("removed") << QByteArray() << false
                             << "No user settings file: the game uses CindralPC.toml.";
    // The whole file has become unreadable, so the one sentence about the file replaces all
    // remarks on single lines.
    QTest::newRow("no longer TOML") << QByteArray("[Display\n") << false
                                    << "The settings file %1 cannot be read (line 1: "
                                       "']' expected). The launcher will not "
                                       "overwrite it; at its start the game sets it "
                                       "aside as .corrupt and uses the defaults.";
    QTest::newRow("no longer TOML, Russian")
        << QByteArray("[Display\n") << true
        << "Файл настроек %1 не читается (строка 1: ожидается «]»). Лаунчер его не перезапишет; игра при "
           "запуске отложит его как .corrupt и начнёт с настроек по умолчанию.";
}

void SettingsManagerTest::checkUserFileReadsTheFileAsItIs()
{
    // The check reads the file when it runs: an edit by hand since the manager read it, or the
    // edit's undoing, shows at once, without a reload.
    QFETCH(QByteArray, edited);
    QFETCH(bool, russian);
    QFETCH(QString, remarks);

    SettingsFixture f;
    const QByteArray clean = "[Display]\nwidth = 1920\nfullscreen = false\n";
    f.writeUser(clean);
    f.manager.setRussian(russian);
    f.start();
    // Checked before the edit, so that every remark found afterwards is sure to come from the
    // edit.
    QCOMPARE(f.manager.checkUserFile(), QString());

    if (edited.isEmpty())
        QVERIFY(QFile::remove(f.userFile()));
    else
        f.writeUser(edited);
    // The path is filled in only where there is a marker, because arg() on a text without one
    // prints a warning.
    QCOMPARE(f.manager.checkUserFile(),
             remarks.contains("%1") ? remarks.arg(QDir::toNativeSeparators(f.userFile())) : remarks);

    // For the deleted file this also creates it again. The remarks must vanish with their cause
    // and not be kept from the last check.
    f.writeUser(clean);
    QCOMPARE(f.manager.checkUserFile(), QString());
}

// Goes through the whole catalogue once with the best computer and a typical defaults file. A new
// setting without a valid default, or with one of the wrong type, fails here without a test of its
// own.
void SettingsManagerTest::everyRowAnswersOnTheDemoDefaults()
{
    SettingsFixture f;
    // These defaults repeat what the tests above show as catalogue values, so that a setting reads
    // the same with and without its line in this file.
    f.writeProduct("[Game]\npath = \".\"\n\n[Display]\nmonitor = \"\"\nfullscreen = false\nfullscreenMode = "
                   "\"borderless\"\nwidth = 1280\nheight = 720\npresentMode = \"mailbox\"\nframeRateLimit = "
                   "\"60\"\nshowFps = true\n");
    f.addLibraries({"nvngx_dlss.dll", "nvngx_dlssg.dll", "amd_fidelityfx_vk.dll"});
    f.start(&SettingsFixture::cindral(), rtx4070(), monitorsOfSizes({{2560, 1440}}));

    for (const SettingDefinition &definition : settingDefinitions()) {
        const QVariant value = f.manager.value(definition.id);
        const QVariant fallback = f.manager.defaultValueFor(definition.id);
        QVERIFY2(value.isValid() && fallback.isValid(), qPrintable(definition.id));
        // Switches are bools and sliders 64-bit integers. Everything else, lists and names of
        // displays alike, is text.
        const int expectedType = definition.type == SettingType::Switch   ? QMetaType::Bool
                                 : definition.type == SettingType::Slider ? QMetaType::LongLong
                                                                          : QMetaType::QString;
        QCOMPARE(value.typeId(), expectedType);
        // There is no user's file, so each value has to be its own default and cannot count as
        // modified.
        QVERIFY2(Launcher::sameSettingValue(value, fallback), qPrintable(definition.id));
        QVERIFY2(f.manager.unavailableReason(definition.id).isEmpty(), qPrintable(definition.id));
        QVERIFY(f.manager.fileIssue(definition.id).isEmpty());
        QVERIFY(!f.manager.isModified(definition.id));
    }
}

// Runs the tests with a QCoreApplication, so no window system is needed. The moc file is included
// after it because a class with Q_OBJECT defined in a source file needs its generated code in the
// same unit.
QTEST_GUILESS_MAIN(SettingsManagerTest)
#include "tst_settingsmanager.moc"
