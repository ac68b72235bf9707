// The changing side of the settings manager: edits, saving, the launch profile, the lock and
// the language, and the signals each of them gives.

#include "propertysnapshot.h"
#include "settingsfixture.h"
#include "waitbound.h"

#include <QtTest>

#include <cmath>
#include <cstdio>
#include <limits>

using namespace Launcher;
using namespace TestSupport;

namespace {

// The box holds a qlonglong, the type the manager gives its whole-number rows. QVariant compares
// an int and a qlonglong of equal value as equal, so the tests that also compare typeId would fail
// on a plain int literal even when the number is right.
QVariant integer(qlonglong number)
{
    return QVariant(number);
}

// Goes through settingDefinitions(), so the map holds the keys that underlie an edit and not the
// composite window rows: after a size edit isPending(windowSizeSettingId) is true, yet only
// display.width and display.height appear here. The values are the edited ones, since value()
// shows a pending edit at once.
QVariantMap pendingOf(const SettingsManager &manager)
{
    QVariantMap edits;
    for (const SettingDefinition &definition : settingDefinitions()) {
        if (manager.isPending(definition.id))
            edits.insert(definition.id, manager.value(definition.id));
    }
    return edits;
}

// The exact bytes expected at the top of a user file that save() has to create. saveCreatesTheFile
// compares the whole file, so a change of this wording in the manager must be made here too. A
// file that already exists does not get the header, as saveChangesOnlyTheEditedLines shows.
const QByteArray newFileHeader =
    "# CindralPC user settings, written by the PC settings (the game's Settings screen) "
    "and by Vantor PC Launcher.\n"
    "# They override CindralPC.toml (the defaults); delete a line to use its value "
    "again.\n";

} // namespace

// QtTest runs the private slots and calls a slot once for each row of the slot with the same name
// plus _data. Every test builds its own SettingsFixture, so no test depends on files or edits left
// by another, and slots can be added or moved freely.
class SettingsEditsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalOrder_data();
    void signalOrder();
    void propertiesNotifyOncePerChange_data();
    void propertiesNotifyOncePerChange();
    void compositeEdits_data();
    void compositeEdits();
    void typedEdits_data();
    void typedEdits();
    void editBackToTheSavedValueIsDropped();
    void pendingEditsShowAtOnce();
    void saveCreatesTheFile();
    void saveChangesOnlyTheEditedLines();
    void saveLeavesTheDefaultsFileAlone();
    void saveRefusesADamagedFile_data();
    void saveRefusesADamagedFile();
    void saveReportsAFailedWrite_data();
    void saveReportsAFailedWrite();
    void tablesWithoutAHeaderAreNeverSavedOver_data();
    void tablesWithoutAHeaderAreNeverSavedOver();
    void lockStopsEditsAndWrites();
    void refusedFileValueCanBeCleared();
    void resetSection();
    void launchProfileWrites_data();
    void launchProfileWrites();
    void launchProfileRefusesADamagedFile();
    void launchProfileReportsAFailedWrite();
    void launchProfileOnlyWithAGameAndUnlocked();
    void launchEnvironmentOrder_data();
    void launchEnvironmentOrder();
    void editsLiveUntilSavedRevertedOrGameChanged();
    void fileChangedOutsideIsReadAgain_data();
    void fileChangedOutsideIsReadAgain();
    void fileChangedOutsideWithPendingEditsIsSaid();
    void fileMadeLaterInAFolderMadeLaterIsRead_data();
    void fileMadeLaterInAFolderMadeLaterIsRead();
    void ownSaveIsNoOutsideChange();
    void fileProblemFollowsTheLanguage_data();
    void fileProblemFollowsTheLanguage();
};

// Each row pairs an operation name, matched by string in signalOrder, with the full list of
// signals in the order they must come. An empty list demands silence. The save result is part of
// the recorded name, so saved(true) and saved(false) are different entries.
void SettingsEditsTest::signalOrder_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");

    const QString values = QStringLiteral("valuesChanged");
    const QString structure = QStringLiteral("structureChanged");
    const QString profile = QStringLiteral("launchProfileChanged");
    const QString editable = QStringLiteral("editableChanged");

    QTest::newRow("edit") << "edit" << QStringList{values};
    // A refused size leaves no edit, as compositeEdits shows for the same 99x99, yet valuesChanged
    // still comes and the revision moves by one. An id that names no row is silent instead.
    QTest::newRow("refused composite edit") << "refused size" << QStringList{values};
    QTest::newRow("edit of no row") << "edit of no row" << QStringList{};
    // Writing the profile announces the profile before the structure, while save, reload and a new
    // game announce the structure first. The lists are compared with their order, so swapping two
    // emits in the manager fails these rows.
    QTest::newRow("launch profile written") << "profile" << QStringList{profile, structure, values};
    QTest::newRow("launch profile unchanged") << "same profile" << QStringList{};
    QTest::newRow("launch profile write failed") << "profile fails" << QStringList{"saved(false)"};
    QTest::newRow("save with nothing pending") << "save nothing" << QStringList{"saved(true)"};
    QTest::newRow("save") << "save" << QStringList{structure, profile, values, "saved(true)"};
    QTest::newRow("revert") << "revert" << QStringList{values};
    QTest::newRow("reset section of no id") << "reset nothing" << QStringList{values};
    QTest::newRow("reload") << "reload" << QStringList{structure, profile, values};
    QTest::newRow("lock") << "lock" << QStringList{editable};
    // Unlocking gives editableChanged followed by the same three signals as a reload, because the
    // files are read again at that moment; lockStopsEditsAndWrites relies on this to see what was
    // written during the lock. Locking reads nothing and gives one signal.
    QTest::newRow("unlock") << "unlock" << QStringList{editable, structure, profile, values};
    QTest::newRow("language changed") << "english" << QStringList{structure, values};
    QTest::newRow("language unchanged") << "russian" << QStringList{};
    QTest::newRow("game chosen") << "game" << QStringList{structure, profile, values};
}

void SettingsEditsTest::signalOrder()
{
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);

    SettingsFixture f;
    f.start();
    // The edits and locks of the preparation give signals of their own, so they are made before
    // the recorder exists. For the save row this edit has already moved the revision once, which
    // is why the starting revision is also taken only afterwards.
    if (operation == QLatin1String("save"))
        f.manager.setValue("display.showFps", false);
    if (operation == QLatin1String("unlock"))
        f.manager.setLocked(true, "running");
    // The state file must be there first, so that there is a previous version to keep. The folder
    // made at its .bak path then stands where that copy has to go, and the write fails without any
    // change of permissions.
    if (operation == QLatin1String("profile fails")) {
        f.writeState("profile = \"standard\"\n");
        QVERIFY(QDir().mkpath(f.stateFile() + ".bak")); // the previous version cannot be kept
    }

    SignalRecorder recorder(&f.manager);
    const int revision = f.manager.revision();
    // Both save rows end in the branch that tests for the beginning "save"; they differ only in
    // the edit prepared above, and save() returns true for both. A name that matches no branch
    // fails the test, since a misspelt operation would otherwise pass wherever the expected list
    // is empty.
    if (operation == QLatin1String("edit"))
        f.manager.setValue("display.showFps", false);
    else if (operation == QLatin1String("refused size"))
        f.manager.setValue(windowSizeSettingId, "99x99");
    else if (operation == QLatin1String("edit of no row"))
        f.manager.setValue("no.such", 1);
    else if (operation == QLatin1String("profile") || operation == QLatin1String("profile fails"))
        f.manager.setLaunchProfile("experimental");
    else if (operation == QLatin1String("same profile"))
        f.manager.setLaunchProfile("standard");
    else if (operation.startsWith(QLatin1String("save")))
        QVERIFY(f.manager.save());
    else if (operation == QLatin1String("revert"))
        f.manager.revert();
    else if (operation == QLatin1String("reset nothing"))
        f.manager.resetSection("no such section");
    else if (operation == QLatin1String("reload"))
        f.manager.reload();
    else if (operation == QLatin1String("lock"))
        f.manager.setLocked(true, "running");
    else if (operation == QLatin1String("unlock"))
        f.manager.setLocked(false, QString());
    else if (operation == QLatin1String("english"))
        f.manager.setRussian(false);
    else if (operation == QLatin1String("russian"))
        f.manager.setRussian(true);
    else if (operation == QLatin1String("game"))
        f.start(&SettingsFixture::nocturn());
    else
        QFAIL("unknown operation");

    QCOMPARE(recorder.names, expected);
    // Bindings re-read on the revision: it moves exactly once before each valuesChanged.
    QCOMPARE(f.manager.revision() - revision, int(expected.count("valuesChanged")));
}

// The changes column lists the properties whose value differs after the operation, in any order,
// as the test sorts them. A false repeatIsSilent only skips the second run: a repeated revert, for
// example, still gives valuesChanged, as signalOrder shows with nothing pending.
void SettingsEditsTest::propertiesNotifyOncePerChange_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<bool>("repeatIsSilent");

    QTest::newRow("game chosen") << "no game"
                                 << "game"
                                 << QStringList{"sections", "revision", "userFile", "productFile",
                                                "launcherStateFile"}
                                 << false;
    QTest::newRow("damaged user file")
        << "no game, damaged file"
        << "game"
        << QStringList{"sections", "revision", "userFile", "productFile", "fileProblem", "launcherStateFile"}
        << false;
    QTest::newRow("edit") << ""
                          << "edit" << QStringList{"revision", "dirty", "pendingCount"} << false;
    // One call makes both the composite row and display.fullscreen pending. Each of the three
    // properties must still notify once for the call, not once for each row it touches.
    QTest::newRow("window mode edits two rows")
        << ""
        << "borderless" << QStringList{"revision", "dirty", "pendingCount"} << false;
    QTest::newRow("revert") << "edit"
                            << "revert" << QStringList{"revision", "dirty", "pendingCount"} << false;
    QTest::newRow("save") << "edit"
                          << "save" << QStringList{"revision", "dirty", "pendingCount"} << false;
    QTest::newRow("language") << ""
                              << "english" << QStringList{"sections", "revision"} << true;
    QTest::newRow("lock") << ""
                          << "lock" << QStringList{"editable", "lockReason"} << true;
    // The manager is already locked, so editable stays false and must not appear among the
    // changes; only the reason goes from "running" to "updating".
    QTest::newRow("lock reason") << "lock"
                                 << "lock for another reason" << QStringList{"lockReason"} << true;
    // The revision is in this list and not in the lock's, because unlocking reads the files again
    // and so gives valuesChanged.
    QTest::newRow("unlock") << "lock"
                            << "unlock" << QStringList{"revision", "editable", "lockReason"} << false;
    QTest::newRow("launch profile") << ""
                                    << "experimental" << QStringList{"revision", "launchProfile"} << true;
    // Goes through setProperty, as a binding would, and must announce the same changes as the
    // direct call to setLaunchProfile in the row above.
    QTest::newRow("launch profile property")
        << ""
        << "write property" << QStringList{"revision", "launchProfile"} << true;
}

// Compares a snapshot of the manager's properties before and after one operation, then checks the
// notify signals against the difference: every changed property was announced once, with its new
// value readable at that moment. Where the row asks for it, the operation is run again and must be
// silent.
void SettingsEditsTest::propertiesNotifyOncePerChange()
{
    QFETCH(QString, setup);
    QFETCH(QString, operation);
    QFETCH(QStringList, changes);
    QFETCH(bool, repeatIsSilent);

    SettingsFixture f;
    // The damage has to be on disk before start(), which reads the file; fileProblem then changes
    // together with the other properties of a newly chosen game.
    if (setup.contains(QLatin1String("damaged")))
        f.placeUserFile(QByteArray()); // a folder where the file should be
    if (!setup.startsWith(QLatin1String("no game")))
        f.start();
    if (setup == QLatin1String("edit"))
        f.manager.setValue("display.showFps", false);
    if (setup == QLatin1String("lock"))
        f.manager.setLocked(true, "running");

    // The lambda captures by reference so that it can be run twice on the same manager. It has to
    // return void, because QVERIFY and QFAIL leave it with a plain return; such a failure marks
    // the test as failed but ends only the lambda, and the lines after run() are still executed.
    const auto run = [&] {
        if (operation == QLatin1String("game"))
            f.start();
        else if (operation == QLatin1String("edit"))
            f.manager.setValue("display.showFps", false);
        else if (operation == QLatin1String("borderless"))
            f.manager.setValue(windowModeSettingId, "borderless");
        else if (operation == QLatin1String("revert"))
            f.manager.revert();
        else if (operation == QLatin1String("save"))
            QVERIFY(f.manager.save());
        else if (operation == QLatin1String("english"))
            f.manager.setRussian(false);
        else if (operation == QLatin1String("lock"))
            f.manager.setLocked(true, "running");
        else if (operation == QLatin1String("lock for another reason"))
            f.manager.setLocked(true, "updating");
        else if (operation == QLatin1String("unlock"))
            f.manager.setLocked(false, QString());
        else if (operation == QLatin1String("experimental"))
            f.manager.setLaunchProfile("experimental");
        else if (operation == QLatin1String("write property"))
            QVERIFY(f.manager.setProperty("launchProfile", "experimental"));
        else
            QFAIL("unknown operation");
    };

    // Made after the setup, so the signals of the preparing edit, lock or start are not counted.
    NotifyRecorder recorder(&f.manager);
    QVariantMap before = ownPropertyValues(f.manager);
    run();
    QVariantMap after = ownPropertyValues(f.manager);

    QStringList changed;
    // A QVariantMap runs in key order, so the list comes out sorted and can be compared with the
    // sorted expectation. A key absent from the first snapshot gives an invalid value there and
    // counts as changed.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.append(it.key());
    }
    changes.sort();
    QCOMPARE(changed, changes); // both in name order
    // Several properties may share one notify signal, so the count is looked up by signal and must
    // be one for all of them together. The value seen when the signal came must equal the final
    // one: the manager has to update its state before it emits, or a binding would read the old
    // value.
    for (const QString &property : std::as_const(changed)) {
        const QString signal = recorder.notifyOf(property);
        QVERIFY2(recorder.counts.value(signal) == 1, qPrintable(property + QStringLiteral(": ") + signal));
        QVERIFY2(recorder.seen.value(property) == after.value(property),
                 qPrintable(property + QStringLiteral(" was stale at its notify")));
    }
    // Covers the signals that belong to no changed property as well. One of those may come once,
    // but none may come twice for a single operation.
    for (auto it = recorder.counts.cbegin(); it != recorder.counts.cend(); ++it)
        QVERIFY2(it.value() == 1, qPrintable(it.key()));

    if (!repeatIsSilent)
        return;
    // The same call again changes nothing, so it must not announce anything.
    recorder.clear();
    // The state after the first run becomes the baseline, so the second run must leave every
    // property as it is and give no notify signal at all. Without the clear() above, the signals
    // of the first run would fail this check.
    before = after;
    run();
    QCOMPARE(ownPropertyValues(f.manager), before);
    QVERIFY2(recorder.counts.isEmpty(), qPrintable(QStringList(recorder.counts.keys()).join(", ")));
}

// The two composite rows are no keys of the file: an edit of them is split into edits of the keys
// below them. The edits column lists exactly those keys, and an empty map means that the value was
// refused or matched what is saved.
void SettingsEditsTest::compositeEdits_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QVariantMap>("edits");

    const QString size = windowSizeSettingId;
    const QString mode = windowModeSettingId;
    // Width and height are clamped separately, without regard to the ratio: 8000 becomes 7680 and
    // 5000 becomes 4320.
    QTest::newRow("size clamped above")
        << size << "8000x5000" << QByteArray()
        << QVariantMap{{"display.width", integer(7680)}, {"display.height", integer(4320)}};
    // 100x100 is still accepted as a size and raised to 640x360, while 99x99 below is refused
    // outright. The limit between clamping and refusing lies in the form of the text, not in the
    // range of the rows.
    QTest::newRow("size clamped below")
        << size << "100x100" << QByteArray()
        << QVariantMap{{"display.width", integer(640)}, {"display.height", integer(360)}};
    QTest::newRow("size") << size << "1920x1080" << QByteArray()
                          << QVariantMap{{"display.width", integer(1920)}, {"display.height", integer(1080)}};
    // With no user file the saved size is the default 1280x720, so both halves match what is saved
    // and neither becomes an edit.
    QTest::newRow("size equal to the saved one") << size << "1280x720" << QByteArray() << QVariantMap{};
    QTest::newRow("size too short") << size << "99x99" << QByteArray() << QVariantMap{};
    QTest::newRow("size with spaces") << size << "1920 x 1080" << QByteArray() << QVariantMap{};
    QTest::newRow("exclusive is never chosen") << mode << "exclusive" << QByteArray() << QVariantMap{};
    QTest::newRow("borderless from windowed")
        << mode << "borderless" << QByteArray() << QVariantMap{{"display.fullscreen", true}};
    // Only the type of full screen becomes an edit, because fullscreen is already true in the
    // file. From windowed it is the other way round: the type is already borderless by default and
    // only fullscreen is edited.
    QTest::newRow("borderless from exclusive")
        << mode << "borderless"
        << QByteArray("[Display]\nfullscreen = true\nfullscreenMode = \"exclusive\"\n")
        << QVariantMap{{"display.fullscreenMode", QStringLiteral("borderless")}};
    QTest::newRow("windowed keeps the full screen type")
        << mode << "windowed" << QByteArray("[Display]\nfullscreen = true\nfullscreenMode = \"exclusive\"\n")
        << QVariantMap{{"display.fullscreen", false}};
}

void SettingsEditsTest::compositeEdits()
{
    QFETCH(QString, id);
    QFETCH(QString, value);
    QFETCH(QByteArray, user);
    QFETCH(QVariantMap, edits);

    SettingsFixture f;
    if (!user.isEmpty())
        f.writeUser(user);
    f.start();
    f.manager.setValue(id, value);
    QCOMPARE(pendingOf(f.manager), edits);
    // The count is of the underlying keys: a new size counts as 2, and the composite row, although
    // it reports itself as pending, adds nothing to it.
    QCOMPARE(f.manager.pendingCount(), edits.size());
    QCOMPARE(f.manager.isDirty(), !edits.isEmpty());
    QCOMPARE(f.manager.isPending(id), !edits.isEmpty());
    // Comparing the maps accepts any numeric type of equal value, so the type is checked on its
    // own. The integer rows must hold a qlonglong and not an int.
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        QCOMPARE(f.manager.value(it.key()).typeId(), it.value().typeId());
}

// Feeds setValue with values of a type or range that the row does not hold and lists what must be
// stored. A number is rounded to the nearest whole one, halves away from zero, and kept within the
// range of the row.
void SettingsEditsTest::typedEdits_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("stored"); // invalid: no edit

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("half rounds up") << "display.width" << QVariant(1000.5) << integer(1001);
    QTest::newRow("below half rounds down") << "display.width" << QVariant(1000.49) << integer(1000);
    // Rules out rounding halves to the even neighbour, which would turn 10.5 into 10.
    QTest::newRow("10.5 rounds to 11") << "shaders.threads" << QVariant(10.5) << integer(11);
    QTest::newRow("12.49 rounds down") << "shaders.threads" << QVariant(12.49) << integer(12);
    QTest::newRow("-0.5 rounds away from zero, then clamps")
        << "display.width" << QVariant(-0.5) << integer(640);
    // Rounding gives 13, which is above the highest value of the row, so 12 is stored. With 12.49
    // above, rounding alone already gives 12.
    QTest::newRow("above the range") << "shaders.threads" << QVariant(12.5) << integer(12);
    // 1e30 does not fit into a qlonglong, and converting such a double to an integer is undefined
    // in C++. The value therefore has to be limited while it is still a double.
    QTest::newRow("1e30") << "display.width" << QVariant(1e30) << integer(7680);
    QTest::newRow("-1e30") << "display.width" << QVariant(-1e30) << integer(640);
    QTest::newRow("infinity") << "graphics.fov" << QVariant(inf) << integer(130);
    // NaN is neither below nor above a limit, so clamping cannot give it a place in the range. It
    // must leave the row without an edit, while infinity simply becomes the upper limit of 130.
    QTest::newRow("NaN makes no edit") << "graphics.fov" << QVariant(nan) << QVariant();
    QTest::newRow("number as text") << "graphics.fov" << QVariant(QStringLiteral("105")) << integer(105);
    QTest::newRow("switch from a number") << "display.showFps" << QVariant(0) << QVariant(false);
    QTest::newRow("choice is not checked")
        << "display.presentMode" << QVariant(QStringLiteral("turbo")) << QVariant(QStringLiteral("turbo"));
    QTest::newRow("monitor") << "display.monitor" << QVariant(QStringLiteral("LG"))
                             << QVariant(QStringLiteral("LG"));
}

void SettingsEditsTest::typedEdits()
{
    QFETCH(QString, id);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);

    SettingsFixture f;
    f.start();
    f.manager.setValue(id, value);
    // An invalid stored value stands for no edit at all, so this one comparison covers both kinds
    // of rows.
    QCOMPARE(f.manager.isPending(id), stored.isValid());
    if (stored.isValid()) {
        QCOMPARE(f.manager.value(id), stored);
        QCOMPARE(f.manager.value(id).typeId(), stored.typeId());
    }
}

// An edit is measured against the saved value, not against the default. The file says false and
// the default is true: choosing true is an edit although it is the default, and going back to
// false removes that edit instead of storing a second one.
void SettingsEditsTest::editBackToTheSavedValueIsDropped()
{
    SettingsFixture f;
    f.writeUser("[Display]\nshowFps = false\n");
    f.start();
    f.manager.setValue("display.showFps", true);
    QVERIFY(f.manager.isDirty());
    f.manager.setValue("display.showFps", false);
    QVERIFY(!f.manager.isDirty());
    QCOMPARE(f.manager.pendingCount(), 0);
}

void SettingsEditsTest::pendingEditsShowAtOnce()
{
    SettingsFixture f;
    f.manager.setRussian(false);
    f.start();
    // The render scale row is active while the upscaler is off, which is the saved state. Its
    // reason must follow the pending choice of dlss before anything is saved, while savedValue
    // keeps answering "off".
    QVERIFY(f.manager.inactiveReason("graphics.renderScale").isEmpty());
    f.manager.setValue("upscaling.upscaler", "dlss");
    QCOMPARE(f.manager.value("upscaling.upscaler"), QVariant(QStringLiteral("dlss")));
    QVERIFY(f.manager.isModified("upscaling.upscaler"));
    QCOMPARE(f.manager.inactiveReason("graphics.renderScale"),
             QStringLiteral("Applies while \"Upscaling technology\" is Off (Render scale)."));
    QCOMPARE(f.manager.valueText("upscaling.upscaler"), QStringLiteral("NVIDIA DLSS"));
    QCOMPARE(f.manager.savedValue("upscaling.upscaler"), QVariant(QStringLiteral("off")));
}

void SettingsEditsTest::saveCreatesTheFile()
{
    SettingsFixture f;
    f.start();
    // Set in an order unlike the catalogue's: the file must not depend on it.
    f.manager.setValue("experiments.CDPC_FB_ASYNC_COMPUTE", true);
    // The row id and its place in the file differ: upscaling.upscaler is written as the key
    // upscaler under [Graphics]. The expected text below therefore has no table called Upscaling.
    f.manager.setValue("upscaling.upscaler", "fsr");
    f.manager.setValue("display.showFps", false);
    f.manager.setValue(windowSizeSettingId, "1920x1080");
    SignalRecorder recorder(&f.manager);

    QVERIFY(f.manager.save());
    // The tables come as Display, Graphics, Experiments although the experiment was set first, and
    // width and height stand before showFps although the size was set last. Only edited keys are
    // written; the other rows stay out of the file.
    QCOMPARE(f.readUser(), newFileHeader + "\n[Display]\nwidth = 1920\nheight = 1080\nshowFps = false\n"
                                           "\n[Graphics]\nupscaler = \"fsr\"\n"
                                           "\n[Experiments]\nCDPC_FB_ASYNC_COMPUTE = true\n");
    // When a save succeeds, the saved signal carries the path of the written file in native form.
    // When it fails, it carries the error text instead.
    QCOMPARE(recorder.lastMessage, QDir::toNativeSeparators(f.userFile()));
    QVERIFY(f.manager.lastError().isEmpty());
    QVERIFY(!f.manager.isDirty());
    QCOMPARE(f.manager.value("display.width"), integer(1920));
    QVERIFY(f.manager.isModified(windowSizeSettingId));
    // The temporary file must not stay behind, and there is no .bak because no earlier version
    // existed to be kept.
    QVERIFY(!QFileInfo::exists(f.userFile() + ".tmp"));
    QVERIFY(!QFileInfo::exists(f.userFile() + ".bak"));
}

void SettingsEditsTest::saveChangesOnlyTheEditedLines()
{
    // The uneven spacing, the trailing comments, the single quotes and the unknown [Keyboard]
    // table are all there to be preserved. An editor that parsed the file and wrote it out anew
    // would lose them.
    const QByteArray before = "# my notes\n"
                              "[Display]\n"
                              "showFps = false # off for screenshots\n"
                              "width   =   1920  # wide\n"
                              "\n"
                              "[Keyboard]\n"
                              "jump = 'space'\n";
    SettingsFixture f;
    f.writeUser(before);
    f.start();
    f.manager.setValue("display.showFps", true); // the default: the line goes
    // The width line exists, so only its number changes, from 1920 to 2560, and its spacing and
    // comment stay. The height has no line and gets one directly after width, inside the table and
    // before the blank line that ends it.
    f.manager.setValue(windowSizeSettingId, "2560x1440");
    f.manager.setValue("display.presentMode", "fifo");

    QVERIFY(f.manager.save());
    QCOMPARE(f.readUser(), QByteArray("# my notes\n"
                                      "[Display]\n"
                                      "width   =   2560  # wide\n"
                                      "height = 1440\n"
                                      "presentMode = \"fifo\"\n"
                                      "\n"
                                      "[Keyboard]\n"
                                      "jump = 'space'\n"));
    // The .bak holds the file byte for byte as it was before the save.
    QCOMPARE(SettingsFixture::readAll(f.userFile() + ".bak"), before);
    QVERIFY(!QFileInfo::exists(f.userFile() + ".tmp"));
    QCOMPARE(f.manager.value("display.showFps"), QVariant(true));
    QVERIFY(!f.manager.isModified("display.showFps"));
}

void SettingsEditsTest::saveLeavesTheDefaultsFileAlone()
{
    // Three layers take part: the catalogue has 1280x720 with showFps on, this file has 1600x900
    // with it off, and the user file has 1920x1080. A user line is needed only where the value
    // differs from this middle layer.
    const QByteArray product = "[Display]\nwidth = 1600\nheight = 900\nshowFps = false\n";
    SettingsFixture f;
    f.writeProduct(product);
    f.writeUser("[Display]\nwidth = 1920\nheight = 1080\n");
    f.start();

    // Back to the defaults file's size: the overrides go, although they differ from the
    // catalogue's own defaults; the new key is written only because it differs from that file.
    f.manager.setValue(windowSizeSettingId, "1600x900");
    // True is the catalogue's default but not that of the defaults file, which says false. The
    // line must therefore be written, or the game would go on using false.
    f.manager.setValue("display.showFps", true);
    // The size counts as two keys, width and height, and showFps is the third.
    QCOMPARE(f.manager.pendingCount(), 3);
    QVERIFY(f.manager.save());
    QCOMPARE(f.readUser(), QByteArray("[Display]\nshowFps = true\n"));
    QCOMPARE(SettingsFixture::readAll(f.productFile()), product);
    QVERIFY(!QFileInfo::exists(f.productFile() + ".bak"));
    QVERIFY(!f.manager.isModified(windowSizeSettingId));
    QVERIFY(f.manager.isModified("display.showFps"));
}

void SettingsEditsTest::saveRefusesADamagedFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");

    QTest::newRow("malformed") << QByteArray("[Display]\nshowFps = \n# more\n") << "line 2: a value expected";
    // Empty content makes placeUserFile put a folder at the path. The wording for that case is not
    // fixed here, so the empty reason makes the test check only the beginning and the end of the
    // message.
    QTest::newRow("a folder") << QByteArray() << QString();
}

void SettingsEditsTest::saveRefusesADamagedFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);

    SettingsFixture f;
    f.placeUserFile(content);
    f.manager.setRussian(false);
    f.start();
    // A damaged file does not stop editing. The refusal comes with save(), and the edit must still
    // be pending afterwards so that it is not lost.
    f.manager.setValue("display.showFps", false);
    SignalRecorder recorder(&f.manager);

    QVERIFY(!f.manager.save());
    const QString path = QDir::toNativeSeparators(f.userFile());
    const QString message = f.manager.lastError();
    if (reason.isEmpty())
        QVERIFY2(message.startsWith(path + " is damaged ("), qPrintable(message));
    else
        QCOMPARE(message, path + " is damaged (" + reason + "): nothing was written, the file is untouched.");
    QVERIFY(message.endsWith("): nothing was written, the file is untouched."));
    QCOMPARE(recorder.names, QStringList{"saved(false)"});
    QCOMPARE(recorder.lastMessage, message);
    QCOMPARE(f.manager.pendingCount(), 1);
    if (!content.isEmpty())
        QCOMPARE(f.readUser(), content);
    QVERIFY(!QFileInfo::exists(f.userFile() + ".bak"));

    // A second attempt is needed because lastError holds the sentence of the last save. The new
    // language shows in the message of the next attempt.
    f.manager.setRussian(true);
    QVERIFY(!f.manager.save());
    QVERIFY(f.manager.lastError().startsWith(QStringLiteral("Файл %1 повреждён (").arg(path)));
}

void SettingsEditsTest::saveReportsAFailedWrite_data()
{
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("start");
    QTest::newRow("English") << false << "Could not write %1: ";
    QTest::newRow("Russian") << true << QStringLiteral("Не удалось записать %1: ");
}

void SettingsEditsTest::saveReportsAFailedWrite()
{
    QFETCH(bool, russian);
    QFETCH(QString, start);

    SettingsFixture f;
    const QByteArray before = "# mine\n";
    f.writeUser(before);
    QVERIFY(QDir().mkpath(f.userFile() + ".bak")); // the previous version cannot be kept
    f.manager.setRussian(russian);
    f.start();
    f.manager.setValue("display.showFps", false);
    SignalRecorder recorder(&f.manager);

    QVERIFY(!f.manager.save());
    const QString expectedStart = start.arg(QDir::toNativeSeparators(f.userFile()));
    QVERIFY2(f.manager.lastError().startsWith(expectedStart), qPrintable(f.manager.lastError()));
    // The text after the path tells why the write failed and is not fixed here. It is enough that
    // something follows the beginning, so an empty reason fails the test.
    QVERIFY(f.manager.lastError().size() > expectedStart.size());
    QCOMPARE(recorder.names, QStringList{"saved(false)"});
    QVERIFY(f.manager.isPending("display.showFps"));
    QCOMPARE(f.readUser(), before);
}

void SettingsEditsTest::tablesWithoutAHeaderAreNeverSavedOver_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("afterLoad"); // written after the launcher read the file
    QTest::addColumn<int>("line");
    QTest::addColumn<qlonglong>("width"); // as the row shows it; 0 for the default
    QTest::addColumn<QString>("issue");   // the row's remark on the file

    // The manager reads dotted keys, so the row shows 1920, but it does not read an inline table,
    // so that row keeps its default and carries a remark. Neither form has a [Display] header
    // under which save() could put a line, so both are refused.
    const QByteArray dotted = "# by hand\nDisplay.width = 1920\nDisplay.showFps = false\n";
    const QByteArray inlineTable = "# by a tool\n\nDisplay = { width = 1920, showFps = false }\n";
    const QString notRead =
        QStringLiteral("[Display] is set on line 3 without a header and is not read here");
    // QtTest checks the type of each cell against its column, so the width needs the LL suffix to
    // be a qlonglong; a plain 1920 would be an int and abort the run.
    QTest::newRow("dotted keys") << dotted << false << 2 << 1920LL << QString();
    QTest::newRow("inline table") << inlineTable << false << 3 << 0LL << notRead;
    QTest::newRow("dotted keys written meanwhile") << dotted << true << 2 << 0LL << QString();
    QTest::newRow("inline table written meanwhile") << inlineTable << true << 3 << 0LL << QString();
}

void SettingsEditsTest::tablesWithoutAHeaderAreNeverSavedOver()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, afterLoad);
    QFETCH(int, line);
    QFETCH(qlonglong, width);
    QFETCH(QString, issue);

    SettingsFixture f;
    f.manager.setRussian(false);
    if (!afterLoad)
        f.writeUser(text);
    f.start();
    const QString file = QDir::toNativeSeparators(f.userFile());
    if (!afterLoad) {
        const QString problem = f.manager.fileProblem();
        QVERIFY2(problem.startsWith(
                     QStringLiteral("The settings file %1 sets [Display] without a table header").arg(file)),
                 qPrintable(problem));
        QVERIFY2(problem.contains(QStringLiteral("(line %1)").arg(line)), qPrintable(problem));
        QCOMPARE(f.manager.checkUserFile(), problem);
    } else {
        QCOMPARE(f.manager.fileProblem(), QString());
        // No event loop runs between this write and save(), so a file watch cannot report it
        // first. The row still shows the default, and save() has to find the table itself when it
        // looks at the file on disk.
        f.writeUser(text);
    }
    // The row shows what the file sets, or says that it does not read it.
    QCOMPARE(f.manager.value("display.width"),
             width ? QVariant(width) : f.manager.defaultValueFor("display.width"));
    QCOMPARE(f.manager.fileIssue(windowSizeSettingId), issue);

    // The height of 1440 differs from the saved 720 in every row of the data, so there is always
    // an edit to refuse. The width alone would not do: with the dotted keys read at start, 1920 is
    // already the saved value.
    f.manager.setValue(windowSizeSettingId, "1920x1440");
    SignalRecorder recorder(&f.manager);
    QVERIFY(!f.manager.save());
    QCOMPARE(recorder.names, QStringList{"saved(false)"});
    QCOMPARE(recorder.lastMessage, QStringLiteral("%1 sets [Display] through a dotted key or an inline table "
                                                  "(line %2): nothing was written, the file is untouched.")
                                       .arg(file)
                                       .arg(line));
    QCOMPARE(f.readUser(), text);
    QVERIFY(!QFileInfo::exists(f.userFile() + ".bak"));
    QVERIFY(f.manager.isDirty());
}

void SettingsEditsTest::lockStopsEditsAndWrites()
{
    SettingsFixture f;
    // This manager was never given a game. It ignores the edit, and save() fails instead of
    // reporting that there was nothing to do.
    SettingsManager noGame;
    noGame.setValue("display.showFps", false);
    QVERIFY(!noGame.isDirty());
    QVERIFY(!noGame.save());

    f.start();
    f.manager.setValue("display.showFps", false);
    f.manager.setLocked(true, "The game is running.");
    QVERIFY(!f.manager.isEditable());
    QCOMPARE(f.manager.lockReason(), QStringLiteral("The game is running."));

    // Made after the lock, so that the three refused calls below must leave it empty: under the
    // lock they neither change anything nor give a signal. The edit made before the lock stays the
    // only one.
    SignalRecorder recorder(&f.manager);
    f.manager.setValue("display.presentMode", "fifo");
    f.manager.resetSection("display");
    f.manager.setLaunchProfile("experimental");
    QVERIFY(recorder.takeNames().isEmpty());
    QCOMPARE(f.manager.pendingCount(), 1);

    // A save under the lock does give a signal, and the reason for the lock serves as the error
    // text. The file must not be created either.
    QVERIFY(!f.manager.save());
    QCOMPARE(f.manager.lastError(), QStringLiteral("The game is running."));
    QCOMPARE(recorder.takeNames(), QStringList{"saved(false)"});
    QCOMPARE(recorder.lastMessage, QStringLiteral("The game is running."));
    QVERIFY(!QFileInfo::exists(f.userFile()));

    // The game rewrote its file while it ran; the edit survives the lock.
    f.writeUser("[Display]\nfullscreen = true\n");
    // Unlocking reads the file again: fullscreen = true with the default type makes the window
    // mode borderless. The edit of showFps is laid over what was read and stays pending.
    f.manager.setLocked(false, QString());
    QVERIFY(f.manager.isEditable());
    QCOMPARE(f.manager.value(windowModeSettingId), QVariant(QStringLiteral("borderless")));
    QVERIFY(f.manager.isPending("display.showFps"));

    f.manager.setLocked(true, "again");
    // Reverting is allowed under the lock, since it only gives up edits in memory and writes
    // nothing.
    f.manager.revert();
    QVERIFY(!f.manager.isDirty());
}

void SettingsEditsTest::refusedFileValueCanBeCleared()
{
    // Two lines are refused on reading: showFps is text where a switch belongs, and a width of 10
    // is below the lowest value of 640. The other two are valid, and height = 720 equals the
    // default.
    const QByteArray before =
        "[Display]\nshowFps = \"yes\"\nwidth = 10\nheight = 720\npresentMode = \"fifo\"\n";
    SettingsFixture f;
    f.writeUser(before);
    f.start();
    QVERIFY(!f.manager.fileIssue("display.showFps").isEmpty());

    // The refused line reads as the default; choosing the default must still remove it.
    f.manager.setValue("display.showFps", true);
    QVERIFY(f.manager.isPending("display.showFps"));
    QVERIFY(f.manager.save());
    QCOMPARE(f.readUser(), QByteArray("[Display]\nwidth = 10\nheight = 720\npresentMode = \"fifo\"\n"));

    // The refused width and the valid override fifo both go. The line height = 720 stays: the row
    // already has its default value, so resetting it makes no edit and save() has no reason to
    // touch the line.
    f.manager.resetSection("display");
    QVERIFY(f.manager.isPending("display.width"));
    QVERIFY(f.manager.save());
    QCOMPARE(f.readUser(), QByteArray("[Display]\nheight = 720\n"));
    QCOMPARE(f.manager.checkUserFile(), QString());
}

void SettingsEditsTest::resetSection()
{
    SettingsFixture f;
    QVERIFY(writeFile(f.userFolder(SettingsFixture::nocturn()) + "/settings.toml",
                      "[Display]\nshowFps = false\nwidth = 1920\nfullscreen = true\n"
                      "[Graphics]\nshadowQuality = \"high\"\nanisotropy = \"16\"\n"
                      "[Experiments]\nCDPC_R10_SPREAD = true\n"));
    QVERIFY(writeFile(f.userFolder(SettingsFixture::nocturn()) + "/launcher.toml",
                      "profile = \"experimental\"\n"));
    f.start(&SettingsFixture::nocturn());

    f.manager.resetSection("display");
    // Only the rows of the section that the file overrides become edits, each with its default
    // value. Nothing is written until save(), so the revert() below restores the overrides and
    // keeps the sections apart in this test.
    QCOMPARE(pendingOf(f.manager), (QVariantMap{{"display.showFps", true},
                                                {"display.width", integer(1280)},
                                                {"display.fullscreen", false}}));
    f.manager.revert();

    // The shadow row is unavailable on this game: its override is left alone.
    f.manager.resetSection("rendering");
    QCOMPARE(pendingOf(f.manager), (QVariantMap{{"graphics.anisotropy", QStringLiteral("game")}}));
    f.manager.revert();

    // The launch profile decides the defaults of the experiment rows, but resetting them must not
    // switch the profile itself, which would write to its own file at once.
    f.manager.resetSection("experiments");
    QCOMPARE(pendingOf(f.manager), (QVariantMap{{"experiments.CDPC_R10_SPREAD", false}}));
    QCOMPARE(f.manager.launchProfile(), QStringLiteral("experimental"));
    QVERIFY(!f.manager.isPending(launchProfileSettingId));
}

void SettingsEditsTest::launchProfileWrites_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QByteArray>("after"); // empty: nothing written

    QTest::newRow("new file") << QByteArray() << "experimental"
                              << "experimental"
                              << QByteArray(
                                     "# CindralPC launcher: the launch profile and what the launcher does "
                                     "after a start\nprofile = \"experimental\"\n");
    QTest::newRow("other lines kept")
        << QByteArray("# mine\nprofile = \"standard\" # was\nafterStart = \"minimize\"\n") << "experimental"
        << "experimental"
        << QByteArray("# mine\nprofile = \"experimental\" # was\nafterStart = \"minimize\"\n");
    // Values are matched with their case, so "Experimental" is an unknown profile and counts as
    // standard. Here that changes the current profile and the line is rewritten; in the next row
    // standard is already in use, so not even the file is made.
    QTest::newRow("capital E switches back to standard")
        << QByteArray("profile = \"experimental\"\n") << "Experimental"
        << "standard" << QByteArray("profile = \"standard\"\n");
    QTest::newRow("capital E on standard writes nothing") << QByteArray() << "Experimental"
                                                          << "standard" << QByteArray();
}

void SettingsEditsTest::launchProfileWrites()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, requested);
    QFETCH(QString, expected);
    QFETCH(QByteArray, after);

    SettingsFixture f;
    if (!before.isEmpty())
        f.writeState(before);
    f.start();
    // The profile row goes through setValue like any other, but it is written to its own file at
    // once, without save(). That is why the manager must not be dirty afterwards.
    f.manager.setValue(launchProfileSettingId, requested);
    QCOMPARE(f.manager.launchProfile(), expected);
    QCOMPARE(f.manager.value(launchProfileSettingId), QVariant(expected));
    // An empty after stands for an unchanged file. In the last row before is empty too, so the
    // state file must have no content, as it was never made.
    QCOMPARE(SettingsFixture::readAll(f.stateFile()), after.isEmpty() ? before : after);
    QVERIFY(!f.manager.isDirty());
    // The experiment rows take their defaults from the profile's environment.
    QCOMPARE(f.manager.value("experiments.CDPC_FB_ASYNC_COMPUTE"), QVariant(expected == "experimental"));
}

void SettingsEditsTest::launchProfileRefusesADamagedFile()
{
    // The profile line itself reads well; the damage is in the line after it. The write must still
    // be refused as a whole, because the file cannot be changed reliably while one of its lines
    // does not parse.
    const QByteArray before = "profile = \"standard\"\nafterStart = \n";
    SettingsFixture f;
    f.writeState(before);
    f.manager.setRussian(false);
    f.start();
    SignalRecorder recorder(&f.manager);

    // setProperty returns true even though the write is refused, because it only tells that the
    // property exists and took the call. The failure shows in the unchanged profile, in lastError
    // and in the saved signal.
    QVERIFY(f.manager.setProperty("launchProfile", "experimental"));
    QCOMPARE(f.manager.launchProfile(), QStringLiteral("standard"));
    QCOMPARE(recorder.names, QStringList{"saved(false)"});
    QCOMPARE(recorder.lastMessage,
             QDir::toNativeSeparators(f.stateFile()) +
                 " is damaged (line 2: a value expected): nothing was written, the file is "
                 "untouched.");
    QCOMPARE(f.manager.lastError(), recorder.lastMessage);
    QCOMPARE(SettingsFixture::readAll(f.stateFile()), before);

    f.manager.setRussian(true);
    QVERIFY(f.manager.setProperty("launchProfile", "experimental"));
    QCOMPARE(f.manager.lastError(),
             QStringLiteral("Файл %1 повреждён (строка 2: ожидается значение) — изменения "
                            "не записаны, файл не тронут.")
                 .arg(QDir::toNativeSeparators(f.stateFile())));
    QCOMPARE(SettingsFixture::readAll(f.stateFile()), before);
}

void SettingsEditsTest::launchProfileReportsAFailedWrite()
{
    SettingsFixture f;
    const QByteArray before = "profile = \"standard\" # mine\n";
    f.writeState(before);
    // A folder at the .bak path keeps the old version from being set aside, so the write fails
    // before the state file is touched. The profile in memory must stay standard as well, or it
    // would no longer match the file.
    QVERIFY(QDir().mkpath(f.stateFile() + ".bak"));
    f.start();
    SignalRecorder recorder(&f.manager);
    f.manager.setLaunchProfile("experimental");
    QCOMPARE(f.manager.launchProfile(), QStringLiteral("standard"));
    QCOMPARE(recorder.names, QStringList{"saved(false)"});
    QVERIFY(!recorder.lastMessage.isEmpty());
    QCOMPARE(f.manager.lastError(), recorder.lastMessage);
    QCOMPARE(SettingsFixture::readAll(f.stateFile()), before);
}

void SettingsEditsTest::launchProfileOnlyWithAGameAndUnlocked()
{
    SettingsFixture f;
    // No game is chosen yet, so there is no state file to write to. The call must do nothing at
    // all, without even a failed save being reported.
    SignalRecorder recorder(&f.manager);
    f.manager.setLaunchProfile("experimental");
    QCOMPARE(f.manager.launchProfile(), QStringLiteral("standard"));
    QVERIFY(recorder.names.isEmpty());

    f.start();
    f.manager.setLocked(true, "running");
    // Throws away the signals of start() and of the lock, so that the check below sees only those
    // of the refused call.
    recorder.takeNames();
    f.manager.setLaunchProfile("experimental");
    QCOMPARE(f.manager.launchProfile(), QStringLiteral("standard"));
    QVERIFY(recorder.names.isEmpty());
    QVERIFY(!QFileInfo::exists(f.stateFile()));
}

void SettingsEditsTest::launchEnvironmentOrder_data()
{
    QTest::addColumn<QString>("game");
    QTest::addColumn<bool>("experimental");
    QTest::newRow("Cindral standard") << "cindral" << false;
    QTest::newRow("Cindral experimental") << "cindral" << true;
    QTest::newRow("Nocturn standard") << "nocturn" << false;
    QTest::newRow("Nocturn experimental") << "nocturn" << true;
}

void SettingsEditsTest::launchEnvironmentOrder()
{
    QFETCH(QString, game);
    QFETCH(bool, experimental);

    // The pointer is used without a test, so the data rows may name only games that
    // findGameProfile knows.
    const GameProfile &profile = *findGameProfile(game);
    SettingsFixture f;
    if (experimental)
        QVERIFY(writeFile(f.userFolder(profile) + "/launcher.toml", "profile = \"experimental\"\n"));
    f.start(&profile);

    // The experimental pairs are appended after the standard ones and not merged into them, and
    // the comparison takes the order into account.
    SettingsManager::Environment expected;
    for (const auto &pair : profile.standardEnvironment)
        expected.append({pair.first, pair.second});
    if (experimental) {
        for (const auto &pair : profile.experimentalEnvironment)
            expected.append({pair.first, pair.second});
    }
    QCOMPARE(f.manager.launchEnvironment(), expected);
    // The expected list is built from the same tables that the manager uses, so a pair lost from a
    // table would go unnoticed above. The fixed counts catch that: 18 and 5 for cindral, 19 and 4
    // for nocturn, 23 for both with the experiments.
    QCOMPARE(expected.size(),
             (game == "cindral" ? 18 : 19) + (experimental ? (game == "cindral" ? 5 : 4) : 0));
    QCOMPARE(expected.constFirst().first, QStringLiteral("CDPC_CP_MODE"));
}

void SettingsEditsTest::editsLiveUntilSavedRevertedOrGameChanged()
{
    SettingsFixture f;
    f.start();
    f.manager.setValue("display.showFps", false);
    // Reading the files again and changing the language both rebuild what the rows show, but
    // neither may drop an edit. Only revert() and the choice of another game do so here.
    f.manager.reload();
    f.manager.setRussian(false);
    QVERIFY(f.manager.isPending("display.showFps"));
    f.manager.revert();
    QVERIFY(!f.manager.isDirty());

    f.manager.setValue("display.showFps", false);
    f.start(&SettingsFixture::nocturn());
    QVERIFY(!f.manager.isDirty());
}

void SettingsEditsTest::fileChangedOutsideIsReadAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("fileAtStart");

    // Editors and the game replace the file by a new one, which only a watch on the folder sees.
    QTest::newRow("written in place") << "in place" << true;
    QTest::newRow("replaced by a rename") << "rename" << true;
    QTest::newRow("created in the folder") << "in place" << false;
}

void SettingsEditsTest::fileChangedOutsideIsReadAgain()
{
    QFETCH(QString, how);
    QFETCH(bool, fileAtStart);

    SettingsFixture f;
    if (fileAtStart)
        f.writeUser("[Display]\nwidth = 1600\n");
    else
        QVERIFY(QDir().mkpath(f.userFolder()));
    f.manager.setRussian(false);
    f.start();
    QCOMPARE(f.manager.value("display.width"), integer(fileAtStart ? 1600 : 1280));

    const QByteArray edited = "[Display]\nwidth = 1920\nshowFps = 7\n";
    // The new content is complete under another name in the same folder before it takes the place
    // of the settings file, so the manager never meets half of it. std::rename is used because
    // QFile::rename refuses to replace a file that exists.
    if (how == "rename") {
        const QString temporary = f.userFolder() + "/settings.toml.new";
        QVERIFY(writeFile(temporary, edited));
        QVERIFY(std::rename(QFile::encodeName(temporary).constData(),
                            QFile::encodeName(f.userFile()).constData()) == 0);
    } else {
        f.writeUser(edited);
    }
    // The wait runs the event loop, without which no notice of a file change is delivered. It
    // tries again until the bound, since the time between the write and the notice is not fixed.
    QTRY_COMPARE_WITH_TIMEOUT(f.manager.value("display.width"), integer(1920), TestSupport::kWaitBoundMs);
    // showFps = 7 came in the same content as the width, so its remark proves that the remarks are
    // renewed with the values. With no edit pending the new content is simply taken over and no
    // notice is shown.
    QCOMPARE(f.manager.fileIssue("display.showFps"), QStringLiteral("not true/false in the file"));
    QVERIFY(f.manager.fileChangedNotice().isEmpty());

    // The next change is seen too: the watch follows the file that replaced the first.
    f.writeUser("[Display]\nwidth = 2560\n");
    QTRY_COMPARE_WITH_TIMEOUT(f.manager.value("display.width"), integer(2560), TestSupport::kWaitBoundMs);
    QVERIFY(f.manager.fileIssue("display.showFps").isEmpty());
}

void SettingsEditsTest::fileMadeLaterInAFolderMadeLaterIsRead_data()
{
    QTest::addColumn<bool>("rootMissing");
    QTest::addColumn<bool>("fileAtStart");

    QTest::newRow("its folder made, then the file") << false << false;
    QTest::newRow("two folders made one by one, then the file") << true << false;
    QTest::newRow("its folder removed, made again, then the file") << false << true;
}

// Written by hand into folders that did not exist when the launcher started: the watch waits on
// the nearest folder that exists and follows the folders down as they appear.
void SettingsEditsTest::fileMadeLaterInAFolderMadeLaterIsRead()
{
    QFETCH(bool, rootMissing);
    QFETCH(bool, fileAtStart);

    SettingsFixture f;
    // Points the data folder at a place that does not exist, before start() works out the paths.
    // Two levels are then missing above the file instead of one.
    if (rootMissing)
        qputenv("LOCALAPPDATA", QFile::encodeName(f.appData.path() + "/Local"));
    if (fileAtStart)
        f.writeUser("[Display]\nwidth = 1600\n");
    f.start();
    const QString file = f.manager.userFile();
    const QString folder = QFileInfo(file).absolutePath();
    // Confirms the starting point: start() itself must not have made the folder, or the steps
    // below would test nothing.
    QCOMPARE(QFileInfo::exists(folder), fileAtStart);
    QCOMPARE(f.manager.value("display.width"), integer(fileAtStart ? 1600 : 1280));

    if (fileAtStart) {
        // Seen gone: the watch has moved up to the folder above.
        QVERIFY(QDir(folder).removeRecursively());
        QTRY_COMPARE_WITH_TIMEOUT(f.manager.value("display.width"), integer(1280), TestSupport::kWaitBoundMs);
    }
    // mkdir makes a single level and fails when its parent is missing, so the upper folder has to
    // come first. No event loop runs until the wait below, so when the manager gets its first
    // notice the folders and the file may already all be there, and it must look further down by
    // itself.
    if (rootMissing)
        QVERIFY(QDir().mkdir(QFileInfo(folder).absolutePath()));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(writeFile(file, "[Display]\nwidth = 1920\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.manager.value("display.width"), integer(1920), TestSupport::kWaitBoundMs);

    // From there on the file itself is followed.
    QVERIFY(writeFile(file, "[Display]\nwidth = 2560\n"));
    QTRY_COMPARE_WITH_TIMEOUT(f.manager.value("display.width"), integer(2560), TestSupport::kWaitBoundMs);
}

void SettingsEditsTest::fileChangedOutsideWithPendingEditsIsSaid()
{
    SettingsFixture f;
    f.writeUser("[Display]\nwidth = 1600\n");
    f.manager.setRussian(false);
    f.start();
    // This pending edit is what turns an outside change into a notice; without it the file would
    // be read again silently, as in fileChangedOutsideIsReadAgain.
    f.manager.setValue("display.showFps", false);

    f.writeUser("[Display]\nwidth = 1920\n# by hand\n");
    QTRY_VERIFY_WITH_TIMEOUT(!f.manager.fileChangedNotice().isEmpty(), TestSupport::kWaitBoundMs);
    QCOMPARE(
        f.manager.fileChangedNotice(),
        QStringLiteral("The settings file was changed outside the launcher. Saving writes only your edits "
                       "into it and keeps its other lines as they are; Revert shows the file as it is now."));
    // The edits stay; the rows keep what was read until the edits are saved or given up.
    QVERIFY(f.manager.isPending("display.showFps"));
    QCOMPARE(f.manager.value("display.width"), integer(1600));

    // The edit is put into the file as it is on disk now, not as it was read: the width of 1920
    // and the new comment both survive. After the save the rows show the file again, so the width
    // goes from 1600 to 1920.
    QVERIFY(f.manager.save());
    QCOMPARE(f.readUser(), QByteArray("[Display]\nwidth = 1920\nshowFps = false\n# by hand\n"));
    QVERIFY(f.manager.fileChangedNotice().isEmpty());
    QCOMPARE(f.manager.value("display.width"), integer(1920));

    // The last save left nothing pending, so a new edit is needed for the next outside change to
    // give a notice. This time revert() ends it: the edit is dropped, and the row takes 2560 from
    // the file.
    f.manager.setValue("display.showFps", true);
    f.writeUser("[Display]\nwidth = 2560\n");
    QTRY_VERIFY_WITH_TIMEOUT(!f.manager.fileChangedNotice().isEmpty(), TestSupport::kWaitBoundMs);
    f.manager.revert();
    QVERIFY(f.manager.fileChangedNotice().isEmpty());
    QCOMPARE(f.manager.value("display.width"), integer(2560));
}

void SettingsEditsTest::ownSaveIsNoOutsideChange()
{
    SettingsFixture f;
    // The lines end in CRLF, so what the manager remembers of its own save must match the bytes on
    // disk in that case too. A difference in the line ends alone would look like an outside
    // change.
    f.writeUser("[Display]\r\nwidth = 1600\r\n");
    f.start();
    f.manager.setValue("display.showFps", false);
    QVERIFY(f.manager.save());
    // An edit must be pending while the file is looked at, because without one a file taken for
    // changed would be read again without a notice and the mistake would not show.
    f.manager.setValue("display.width", 1920);
    // What a watch would do once the save's own write is seen: nothing changed but the edit.
    f.manager.followFileOnDisk();
    QVERIFY(f.manager.fileChangedNotice().isEmpty());
    QVERIFY(f.manager.isPending("display.width"));
}

void SettingsEditsTest::fileProblemFollowsTheLanguage_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("russian");
    QTest::addColumn<QString>("english");

    QTest::newRow("does not read") << QByteArray("[Display]\nfullscreen = tru\n")
                                   << "Файл настроек %1 не читается (строка 2: неизвестное значение «tru»)"
                                   << "The settings file %1 cannot be read (line 2: unknown value \"tru\")";
    QTest::newRow("a table without a header")
        << QByteArray("# hand-made\nDisplay.width = 1920\n")
        << "Файл настроек %1 задаёт [Display] без заголовка таблицы — ключом с точкой или встроенной "
           "таблицей (строка 2)"
        << "The settings file %1 sets [Display] without a table header, through a dotted key or an "
           "inline table (line 2)";
}

// The problem is kept as what was found, not as a sentence: the language chosen later words it,
// and the look at the file that a page makes when it shows compares what was found, so a switch
// of language with an edit pending is no change of the file.
void SettingsEditsTest::fileProblemFollowsTheLanguage()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, russian);
    QFETCH(QString, english);

    SettingsFixture f;
    f.writeUser(text);
    f.manager.setRussian(true);
    f.start();
    const QString file = QDir::toNativeSeparators(f.userFile());
    // Returns an empty string on a match and the whole problem text otherwise, so a failing
    // QCOMPARE prints what the manager really said. Only the beginning is compared, as the data
    // rows give just that part of the message.
    const auto startsWith = [&f](const QString &beginning) {
        const QString problem = f.manager.fileProblem();
        return problem.startsWith(beginning) ? QString() : problem;
    };
    QCOMPARE(startsWith(russian.arg(file)), QString());
    // Negates the value shown at the moment, so this is an edit whatever the damaged file left in
    // the row.
    f.manager.setValue("display.showFps", !f.manager.value("display.showFps").toBool());
    QVERIFY(f.manager.isDirty());

    SignalRecorder recorder(&f.manager);
    f.manager.setRussian(false);
    QVERIFY(recorder.names.contains("valuesChanged"));
    QCOMPARE(startsWith(english.arg(file)), QString());
    // checkUserFile and the stored problem must give the same sentence, so both have to be worded
    // in the language now in use.
    QCOMPARE(f.manager.checkUserFile(), f.manager.fileProblem());

    // With an edit pending, any difference found in the file would set the notice. It stays empty
    // because the same problem on the same line is found again, although its sentence has changed
    // since start().
    f.manager.followFileOnDisk();
    QCOMPARE(f.manager.fileChangedNotice(), QString());
    QVERIFY(f.manager.isPending("display.showFps"));

    f.manager.setRussian(true);
    f.manager.followFileOnDisk();
    QCOMPARE(startsWith(russian.arg(file)), QString());
    QCOMPARE(f.manager.fileChangedNotice(), QString());

    // A change of the problem itself is still a change of the file.
    f.writeUser("[Display]\nfullscreen = true\nwidth = \n");
    f.manager.followFileOnDisk();
    QVERIFY(!f.manager.fileChangedNotice().isEmpty());
}

// The main made here has a QCoreApplication, which gives the file watch its event loop without
// needing a display. The moc file is included because the class with Q_OBJECT is declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(SettingsEditsTest)
#include "tst_settingsedits.moc"
