/*
 * Pins the built-in table of game profiles: its order, identifiers, default folders, feature bits,
 * environment lists and a few texts. Most checks reach a profile through findGameProfile() and
 * compare its fields with literal values, so an intended change to the table has to be repeated
 * here. Others guard rules that users of the table build on, such as unique variable names within
 * one game and addresses that stay the same between calls.
 */
#include "game/gameprofile.h"

#include <QSet>
#include <QtTest>

using namespace Launcher;

class TestGameProfiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tableHoldsBothGamesInOrder();
    void environmentLists_data();
    void environmentLists();
    void findGameProfile_data();
    void findGameProfile();
    void pointersStayValid();
    void nocturnTexts();
};

// The order matters beyond this test: the detection tests take gameProfiles().first() for Cindral,
// and the rows of findGameProfile_data() name profiles by index.
void TestGameProfiles::tableHoldsBothGamesInOrder()
{
    const QList<GameProfile> &profiles = gameProfiles();
    QCOMPARE(profiles.size(), 2);
    QCOMPARE(profiles.at(0).id, QStringLiteral("cindral"));
    QCOMPARE(profiles.at(1).id, QStringLiteral("nocturn"));
    QCOMPARE(profiles.at(0).titleIds, QStringList{QStringLiteral("ZKVA40021")});
    QCOMPARE(profiles.at(1).titleIds, QStringList{QStringLiteral("ZKVA51873")});
    QCOMPARE(profiles.at(0).editionTitle, QStringLiteral("Vantor: Cindral \u2014 PC Edition"));
    QCOMPARE(profiles.at(0).exeSubfolders, (QStringList{QStringLiteral("."), QStringLiteral("build/bin")}));
    QCOMPARE(profiles.at(0).features, 0x1Fu);
    // 0x1E is 0x1F without its lowest bit; the check below makes sure that EngineHooks is not
    // among the bits Nocturn keeps.
    QCOMPARE(profiles.at(1).features, 0x1Eu);
    QVERIFY(!(profiles.at(1).features & EngineHooks));
    for (const GameProfile &profile : profiles) {
        QCOMPARE(profile.defaultUserDataDir, QStringLiteral("userdata"));
        QCOMPARE(profile.defaultLogsDir, QStringLiteral("logs"));
        QCOMPARE(profile.defaultShaderCacheDir, QStringLiteral("cache/shaders"));
        QCOMPARE(profile.launchArguments, QStringList{QStringLiteral("--no-launcher")});
    }
    // A default-constructed profile already has its folder names but no features, so a new table
    // entry has to switch each feature on itself.
    const GameProfile defaults;
    QCOMPARE(defaults.defaultShaderCacheDir, QStringLiteral("cache/shaders"));
    QCOMPARE(defaults.features, 0u);
}

void TestGameProfiles::environmentLists_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("standardCount");
    QTest::addColumn<int>("experimentalCount");
    QTest::addColumn<QStringList>("standardEnds");     // first and last name
    QTest::addColumn<QStringList>("experimentalEnds"); // first and last name
    // Counts and end names together reveal an entry lost, added or moved at either end. Both games
    // come to 23 variables in total, 18 + 5 here and 19 + 4 for Nocturn.
    QTest::newRow("cindral") << "cindral" << 18 << 5 << QStringList{"CDPC_CP_MODE", "CDPC_R11_EARLY_SUBMIT"}
                             << QStringList{"CDPC_REA_DEFER_WAIT_B", "CDPC_R11_AQ_ORDER_EPOCH"};
    QTest::newRow("nocturn") << "nocturn" << 19 << 4 << QStringList{"CDPC_CP_MODE", "CDPC_R10_SYSRT"}
                             << QStringList{"CDPC_FB_ASYNC_COMPUTE", "CDPC_R11_AQ_ORDER_EPOCH"};
}

void TestGameProfiles::environmentLists()
{
    QFETCH(QString, id);
    QFETCH(int, standardCount);
    QFETCH(int, experimentalCount);
    QFETCH(QStringList, standardEnds);
    QFETCH(QStringList, experimentalEnds);

    // Qualified because the plain name would find the test slot of this class. The null check has
    // to follow at once, since each line after it dereferences the pointer.
    const GameProfile *profile = Launcher::findGameProfile(id);
    QVERIFY(profile);
    QCOMPARE(profile->standardEnvironment.size(), standardCount);
    QCOMPARE(profile->experimentalEnvironment.size(), experimentalCount);
    QCOMPARE(profile->standardEnvironment.first().first, standardEnds.first());
    QCOMPARE(profile->standardEnvironment.last().first, standardEnds.last());
    QCOMPARE(profile->experimentalEnvironment.first().first, experimentalEnds.first());
    QCOMPARE(profile->experimentalEnvironment.last().first, experimentalEnds.last());

    // Appending the experimental list to the standard one must never repeat a name.
    QSet<QString> names;
    // Walks the joined list, so a name is caught whether it repeats within one list or across the
    // two. The message names the offending variable.
    for (const auto &pair : profile->standardEnvironment + profile->experimentalEnvironment) {
        QVERIFY2(!names.contains(pair.first), qPrintable(pair.first));
        names.insert(pair.first);
    }
    for (const auto &pair : profile->experimentalEnvironment)
        QCOMPARE(pair.second, QStringLiteral("1"));
}

void TestGameProfiles::findGameProfile_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("index"); // -1: not found
    QTest::newRow("cindral") << "cindral" << 0;
    QTest::newRow("nocturn") << "nocturn" << 1;
    // The lookup is case-sensitive.
    QTest::newRow("capitalised") << "Nocturn" << -1;
    QTest::newRow("empty") << "" << -1;
    // productId is a separate field and is not accepted in place of id.
    QTest::newRow("product id") << "NocturnPC" << -1;
}

void TestGameProfiles::findGameProfile()
{
    QFETCH(QString, id);
    QFETCH(int, index);
    const GameProfile *found = Launcher::findGameProfile(id);
    // The split keeps at() from being called with -1, which is out of range. For a hit the
    // addresses are compared, so a pointer to an equal copy of the profile would fail.
    if (index < 0)
        QCOMPARE(found, nullptr);
    else
        QCOMPARE(found, &gameProfiles().at(index));
}

// Detection candidates keep plain pointers to profiles. That works only while gameProfiles()
// returns one and the same list and its elements do not move, so both the list and an element are
// fetched twice and compared by address.
void TestGameProfiles::pointersStayValid()
{
    const QList<GameProfile> *first = &gameProfiles();
    const GameProfile *nocturn = Launcher::findGameProfile(QStringLiteral("nocturn"));
    QCOMPARE(&gameProfiles(), first);
    QCOMPARE(Launcher::findGameProfile(QStringLiteral("nocturn")), nocturn);
    QCOMPARE(nocturn->productId, QStringLiteral("NocturnPC"));
}

void TestGameProfiles::nocturnTexts()
{
    const GameProfile *nocturn = Launcher::findGameProfile(QStringLiteral("nocturn"));
    // Nocturn lacks the EngineHooks feature and carries a text giving the reason; Cindral has the
    // feature, and its text must be empty.
    QVERIFY(nocturn->noHooksReasonEn.contains(QStringLiteral("all_engine_hooks = false")));
    QCOMPARE(nocturn->noHighFpsReasonRu, QStringLiteral("Выше 60 к/с на Nocturn не включается."));
    // The number and both end entries are fixed, so a setting added to or dropped from the list
    // has to be counted here as well.
    QCOMPARE(nocturn->unverifiedSettings.size(), 12);
    QCOMPARE(nocturn->unverifiedSettings.first(), QStringLiteral("display.resolution"));
    QCOMPARE(nocturn->unverifiedSettings.last(), QStringLiteral("graphics.fov"));
    const GameProfile *cindral = Launcher::findGameProfile(QStringLiteral("cindral"));
    QVERIFY(cindral->noHooksReasonEn.isEmpty());
    QVERIFY(cindral->unverifiedSettings.isEmpty());
}

// Expands to its own main(), so this test is built as a program separate from the detection tests.
QTEST_GUILESS_MAIN(TestGameProfiles)
#include "tst_gameprofiles.moc"
