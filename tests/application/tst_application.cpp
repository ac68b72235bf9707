/*
 * Drives the Application object inside the test process, against real folders and a real
 * launcher.ini, and checks its properties, signals, stored settings and texts. init() gives every
 * data row its own data folder and working folder, and makeEdition() builds a game folder in the
 * latter. A typical test stores preferences first, then constructs Application with command line
 * options, then calls detect() or chooseGame(), since construction alone publishes no game. What
 * was stored is read back once the object has been destroyed. The texts that explain why Play
 * waits come from free functions and are checked straight from tables, in English and Russian.
 */
#include "app/application.h"
#include "app/launcherlog.h"
#include "app/playwait.h"
#include "game/tomlerror.h"

#include "editionbuilder.h"
#include "launcherrun.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include <QDir>
#include <QFile>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Launcher;
using TestSupport::EditionSpec;

namespace {

// Writes launcher.ini before the application object reads it.
void storePreferences(const QVariantMap &values)
{
    QDir().mkpath(launcherDataFolder());
    // The settings object is destroyed on return and writes its file then, so an Application
    // constructed afterwards finds the values.
    QSettings settings(TestSupport::iniPath(), QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        settings.setValue(it.key(), it.value());
}

// Reads through a settings object of its own on the same file. A key that was not written gives an
// invalid QVariant, which turns into an empty string or false.
QVariant storedPreference(const QString &key)
{
    const QSettings settings(TestSupport::iniPath(), QSettings::IniFormat);
    return settings.value(key);
}

// An empty language counts as not given, so the stored one can take effect; the other options keep
// their defaults.
CommandLineOptions optionsFor(const QString &gameRoot = QString(), const QString &language = QString())
{
    CommandLineOptions options;
    options.gameRoot = gameRoot;
    options.language = language;
    return options;
}

// The source text is also the English text, so getting it back means either that English is shown
// or that no translation is loaded.
const QString translatedSource = QStringLiteral("No supported game found");
const QString translatedText = QStringLiteral("Поддерживаемая игра не найдена");

// Asks Qt for the text anew at each call, so the answer follows whichever translators are
// installed at that moment. With none that knows the text, Qt returns the source.
QString translated()
{
    return QCoreApplication::translate("NotFoundView", "No supported game found");
}

} // namespace

class TestApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void defaultLanguage_data();
    void defaultLanguage();
    void preferenceSetters_data();
    void preferenceSetters();
    void storedValuesAreChecked_data();
    void storedValuesAreChecked();
    void notifications_data();
    void notifications();
    void repairWaitIsOneText_data();
    void repairWaitIsOneText();
    void heldElsewhereText_data();
    void heldElsewhereText();
    void commandLineOverridesAreNotStored();
    void translatorFollowsTheLanguage();
    void textsWithANumberTakeTheLanguagesPluralForm_data();
    void textsWithANumberTakeTheLanguagesPluralForm();
    void formatDate_data();
    void formatDate();

    void detectedGameIsPublished();
    void relativeGameRootIsMadeAbsolute();
    void ambiguousDetectionAndTheUsersChoice();
    void chooseGameIgnoresUnknownProfiles();
    void gameFacts_data();
    void gameFacts();
    void brokenConfigurationIsListedFirst_data();
    void brokenConfigurationIsListedFirst();
    void languageSwitchRetranslatesTheFacts();

    void lastLaunchText_data();
    void lastLaunchText();

    void takeScreenshotEndsOnlyWhenItShould_data();
    void takeScreenshotEndsOnlyWhenItShould();

private:
    // Builds a game folder under m_dir and returns its path. The change, when given, adjusts the
    // default specification before anything is written.
    QString makeEdition(const QString &relative, const std::function<void(EditionSpec &)> &change = {});

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs before every data row, so no row sees the settings or the game folders of the one before
// it. It has to come before any Application or storePreferences() call, both of which use the data
// folder.
void TestApplication::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_localAppData->isValid());
    QVERIFY(m_dir->isValid());
}

// Releasing both here, in the reverse order of init(), means the old folders are gone before their
// successors are made. Left to the assignments in init(), each new object would be constructed
// while the old one still existed.
void TestApplication::cleanup()
{
    m_dir.reset();
    m_localAppData.reset();
}

QString TestApplication::makeEdition(const QString &relative,
                                     const std::function<void(EditionSpec &)> &change)
{
    // The path is cleaned so that it can be compared as text with the paths Application reports.
    const QString root = QDir::cleanPath(m_dir->path() + QLatin1Char('/') + relative);
    EditionSpec spec;
    if (change)
        change(spec);
    // A failed build is only warned about and the path is returned all the same, so the calling
    // test goes on and fails at its own checks, with this warning above them to explain why.
    QString error;
    if (!TestSupport::buildEdition(root, spec, &error))
        qWarning("buildEdition: %s", qPrintable(error));
    return root;
}

// Only the first language decides: Russian in second place still gives English. The match is
// case-sensitive, and an empty list falls back to English.
void TestApplication::defaultLanguage_data()
{
    QTest::addColumn<QStringList>("uiLanguages");
    QTest::addColumn<QString>("expected");
    QTest::newRow("russian first") << QStringList{"ru-RU", "en-US"} << "ru";
    QTest::newRow("russian second") << QStringList{"en-US", "ru-RU"} << "en";
    QTest::newRow("bare ru") << QStringList{"ru"} << "ru";
    QTest::newRow("upper case is not russian") << QStringList{"RU-ru"} << "en";
    QTest::newRow("no languages") << QStringList{} << "en";
}

void TestApplication::defaultLanguage()
{
    QFETCH(QStringList, uiLanguages);
    QFETCH(QString, expected);
    // The namespace has to be written out, because inside this class the plain name means the test
    // method.
    QCOMPARE(Launcher::defaultLanguage(uiLanguages), expected);
}

// Two rules show in the rows. Language, concept and reduced effects are checked first and then
// compared, so "fr" turns into "ru", equals the current value, and neither signals nor stores; in
// screenshot mode they change and signal but are not stored. The two launch preferences signal and
// are stored on every write, an equal value and screenshot mode included.
void TestApplication::preferenceSetters_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("key");
    // A QVariant column lets one table hold both the texts and the switches, and it is also the
    // type that a property write takes.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<QVariant>("expectedValue");
    QTest::addColumn<int>("expectedSignals");
    QTest::addColumn<QString>("expectedStored"); // empty: the key is not written

    // The run starts in Russian (from the command line, so not stored), concept "cinematic",
    // no reduced effects, both launch preferences on.
    QTest::newRow("language changed")
        << QByteArray("language") << "ui/language" << QVariant("en") << false << QVariant("en") << 1 << "en";
    QTest::newRow("language equal after the check")
        << QByteArray("language") << "ui/language" << QVariant("fr") << false << QVariant("ru") << 0 << "";
    QTest::newRow("language in screenshot mode")
        << QByteArray("language") << "ui/language" << QVariant("en") << true << QVariant("en") << 1 << "";
    QTest::newRow("concept changed") << QByteArray("concept") << "ui/concept" << QVariant("neon") << false
                                     << QVariant("neon") << 1 << "neon";
    QTest::newRow("unknown concept is the default")
        << QByteArray("concept") << "ui/concept" << QVariant("retro") << false << QVariant("cinematic") << 0
        << "";
    QTest::newRow("concept in screenshot mode")
        << QByteArray("concept") << "ui/concept" << QVariant("desktop") << true << QVariant("desktop") << 1
        << "";
    QTest::newRow("reduced effects changed") << QByteArray("reducedEffects") << "ui/reducedEffects"
                                             << QVariant(true) << false << QVariant(true) << 1 << "true";
    QTest::newRow("reduced effects equal") << QByteArray("reducedEffects") << "ui/reducedEffects"
                                           << QVariant(false) << false << QVariant(false) << 0 << "";
    QTest::newRow("reduced effects in screenshot mode")
        << QByteArray("reducedEffects") << "ui/reducedEffects" << QVariant(true) << true << QVariant(true)
        << 1 << "";
    QTest::newRow("minimize changed") << QByteArray("minimizeOnLaunch") << "launch/minimize"
                                      << QVariant(false) << false << QVariant(false) << 1 << "false";
    QTest::newRow("minimize equal is still stored")
        << QByteArray("minimizeOnLaunch") << "launch/minimize" << QVariant(true) << false << QVariant(true)
        << 1 << "true";
    QTest::newRow("minimize in screenshot mode")
        << QByteArray("minimizeOnLaunch") << "launch/minimize" << QVariant(false) << true << QVariant(false)
        << 1 << "false";
    QTest::newRow("restore changed") << QByteArray("restoreAfterExit") << "launch/restoreAfterExit"
                                     << QVariant(false) << false << QVariant(false) << 1 << "false";
    QTest::newRow("restore equal is still stored")
        << QByteArray("restoreAfterExit") << "launch/restoreAfterExit" << QVariant(true) << false
        << QVariant(true) << 1 << "true";
    QTest::newRow("restore in screenshot mode") << QByteArray("restoreAfterExit") << "launch/restoreAfterExit"
                                                << QVariant(false) << true << QVariant(false) << 1 << "false";
}

void TestApplication::preferenceSetters()
{
    QFETCH(QByteArray, property);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(bool, screenshot);
    QFETCH(QVariant, expectedValue);
    QFETCH(int, expectedSignals);
    QFETCH(QString, expectedStored);

    // The language is fixed through the options, so the starting value depends neither on the
    // machine's languages nor on a stored preference.
    CommandLineOptions options = optionsFor(QString(), QStringLiteral("ru"));
    if (screenshot)
        options.screenshotPath = m_dir->filePath(QStringLiteral("shot.png"));
    {
        Application app(options);
        // The property is reached by its name through the meta-object, the way QML reaches it, so
        // the row also covers its declaration and its notify signal.
        const QMetaProperty meta = app.metaObject()->property(app.metaObject()->indexOfProperty(property));
        QVERIFY(meta.isValid());
        QVERIFY(meta.hasNotifySignal());
        // Attached after construction and before the write, so only what the write itself causes
        // is counted.
        TestSupport::NotifyRecorder recorder(&app);
        QVERIFY(meta.write(&app, value));
        QCOMPARE(meta.read(&app), expectedValue);
        // Counted by signal and not by property, since several properties share one: reduced
        // effects, minimize and restore are all told by prefsChanged.
        QCOMPARE(recorder.counts.value(QString::fromLatin1(meta.notifySignal().name())), expectedSignals);
        QCOMPARE(recorder.unannouncedChanges(), QStringList());
    }
    // The object is gone, so QSettings has written what it holds.
    const QSettings stored(TestSupport::iniPath(), QSettings::IniFormat);
    // Comparing the full list of keys proves more than a look at one key: nothing else may have
    // been written either, such as the language that came from the command line.
    QCOMPARE(stored.allKeys(), expectedStored.isEmpty() ? QStringList() : QStringList{key});
    // Compared as text because that is how an ini file holds a switch: true and false.
    if (!expectedStored.isEmpty())
        QCOMPARE(stored.value(key).toString(), expectedStored);
}

// A stored language other than the exact "en" reads as Russian in these rows, the upper-case form
// included. This differs from defaultLanguage(), where what is not recognised as Russian gives
// English. An unknown concept falls back to "cinematic".
void TestApplication::storedValuesAreChecked_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("expected");
    QTest::newRow("english") << "ui/language"
                             << "en" << QByteArray("language") << "en";
    QTest::newRow("french reads as russian") << "ui/language"
                                             << "fr" << QByteArray("language") << "ru";
    QTest::newRow("upper-case EN reads as russian") << "ui/language"
                                                    << "EN" << QByteArray("language") << "ru";
    QTest::newRow("neon") << "ui/concept"
                          << "neon" << QByteArray("concept") << "neon";
    QTest::newRow("desktop") << "ui/concept"
                             << "desktop" << QByteArray("concept") << "desktop";
    QTest::newRow("unknown concept") << "ui/concept"
                                     << "retro" << QByteArray("concept") << "cinematic";
}

void TestApplication::storedValuesAreChecked()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QByteArray, property);
    QFETCH(QString, expected);
    // This must come before the constructor, which is where the preferences are read. No language
    // is given in the options below, as it would hide the stored one.
    storePreferences({{key, stored}});
    const Application app(optionsFor());
    QCOMPARE(app.property(property.constData()).toString(), expected);
}

void TestApplication::notifications_data()
{
    // Counts of gameChanged, languageChanged, designChanged, prefsChanged, lastLaunchChanged,
    // graphicsApiChanged and playActionChanged after the action; the run is in English with a game
    // chosen unless the action is a detection.
    QTest::addColumn<QString>("action");
    // The positions follow the list of spies in notifications(), so a signal added there needs a
    // number in every row.
    QTest::addColumn<QList<int>>("expected");
    // A new language also announces the game and the last launch, because both carry texts in the
    // interface's language.
    QTest::newRow("language changed") << "language ru" << QList<int>{1, 1, 0, 0, 1, 0, 0};
    QTest::newRow("language equal") << "language en" << QList<int>{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("concept changed") << "concept neon" << QList<int>{0, 0, 1, 0, 0, 0, 0};
    QTest::newRow("concept equal") << "concept cinematic" << QList<int>{0, 0, 0, 0, 0, 0, 0};
    QTest::newRow("reduced effects changed") << "reduced on" << QList<int>{0, 0, 0, 1, 0, 0, 0};
    QTest::newRow("reduced effects equal") << "reduced off" << QList<int>{0, 0, 0, 0, 0, 0, 0};
    // Unlike the other preferences, an equal value is announced here, which matches the rows of
    // preferenceSetters_data().
    QTest::newRow("minimize equal") << "minimize on" << QList<int>{0, 0, 0, 1, 0, 0, 0};
    QTest::newRow("restore changed") << "restore off" << QList<int>{0, 0, 0, 1, 0, 0, 0};
    QTest::newRow("game detected") << "detect game" << QList<int>{1, 0, 0, 0, 1, 0, 0};
    // gameChanged comes even when the search finds nothing, since the folder searched and the
    // report are new. With no game there is no last launch to tell of.
    QTest::newRow("nothing detected") << "detect nothing" << QList<int>{1, 0, 0, 0, 0, 0, 0};
    QTest::newRow("game chosen again") << "choose cindral" << QList<int>{1, 0, 0, 0, 1, 0, 0};
    QTest::newRow("unknown game id") << "choose unknown" << QList<int>{0, 0, 0, 0, 0, 0, 0};
    // The sentence gives the new start, without the previous run's length, while the game runs.
    QTest::newRow("game started") << "started" << QList<int>{0, 0, 0, 0, 1, 0, 0};
    QTest::newRow("game finished") << "finished" << QList<int>{0, 0, 0, 0, 1, 0, 0};
}

// Performs one action on a prepared object and compares how often each of the seven signals came.
// The start and the end of a game are played by emitting the process manager's signals directly,
// so no game is run.
void TestApplication::notifications()
{
    QFETCH(QString, action);
    QFETCH(QList<int>, expected);

    const QString root = makeEdition(QStringLiteral("Cindral"));
    const QString empty = m_dir->filePath(QStringLiteral("empty"));
    QVERIFY(QDir().mkpath(empty));
    const bool detecting = action.startsWith(QLatin1String("detect"));
    Application app(
        optionsFor(action == QLatin1String("detect nothing") ? empty : root, QStringLiteral("en")));
    // The choice is made before the spies exist, so its own signals are not counted. The detection
    // rows skip it, because they must begin without a game.
    if (!detecting)
        app.chooseGame(QStringLiteral("cindral"), root);

    // A QSignalSpy cannot be copied into a list, so the list holds shared pointers. The loop below
    // can go over the signals because all seven have the same type, without arguments.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (const auto signal :
         {&Application::gameChanged, &Application::languageChanged, &Application::designChanged,
          &Application::prefsChanged, &Application::lastLaunchChanged, &Application::graphicsApiChanged,
          &Application::playActionChanged})
        spies.append(std::make_shared<QSignalSpy>(&app, signal));

    // What follows the first space: "choose cindral" gives "cindral". An action of one word, such
    // as "started", gives an empty text, which its branch does not use.
    const QString argument = action.section(QLatin1Char(' '), 1);
    if (action.startsWith(QLatin1String("language")))
        app.setLanguage(argument);
    else if (action.startsWith(QLatin1String("concept")))
        app.setDesignConcept(argument);
    else if (action.startsWith(QLatin1String("reduced")))
        app.setReducedEffects(argument == QLatin1String("on"));
    else if (action.startsWith(QLatin1String("minimize")))
        app.setMinimizeOnLaunch(argument == QLatin1String("on"));
    else if (action.startsWith(QLatin1String("restore")))
        app.setRestoreAfterExit(argument == QLatin1String("on"));
    else if (detecting)
        app.detect();
    else if (action.startsWith(QLatin1String("choose")))
        app.chooseGame(argument, root);
    else if (action == QLatin1String("started"))
        Q_EMIT app.processManager()->started(4242);
    else if (action == QLatin1String("finished"))
        Q_EMIT app.processManager()->finished(0, 5, false);
    else
        QFAIL(qPrintable(action));

    QList<int> counts;
    for (const auto &spy : spies)
        counts.append(int(spy->size()));
    QCOMPARE(counts, expected);
}

// Each state is listed in both languages, with its full sentence. NotWaiting has a text too: the
// work is then being settled, and Play still has to wait for it to end.
void TestApplication::repairWaitIsOneText_data()
{
    QTest::addColumn<RepairWait>("wait");
    using Wait = RepairWait;
    // Filled only for Remote, the one state here whose sentence quotes a cause.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("expected");
    const QString lockFile = QStringLiteral("C:\\b\\.launcher-restore.lock");
    QTest::newRow("being settled")
        << Wait::NotWaiting << "" << false
        << "Saves work that was cut short is being settled: backups, restores and Play wait "
           "for it.";
    QTest::newRow("being settled, ru") << Wait::NotWaiting << "" << true
                                       << "Прерванная работа с сохранениями доводится до конца: копирование, "
                                          "восстановление и запуск игры ждут её.";
    QTest::newRow("the game runs")
        << Wait::Game << "" << false
        << "Saves work that was cut short is settled once the game is closed; until then "
           "the saves can only be viewed.";
    QTest::newRow("the game runs, ru")
        << Wait::Game << "" << true
        << "Прерванная работа с сохранениями будет доведена до конца, когда игра "
           "закроется; до тех пор сохранения можно только просматривать.";
    QTest::newRow("another launcher")
        << Wait::Lock << "" << false
        << "Another launcher is using these saves: work cut short here is settled once "
           "it is done. Backups, restores and Play wait.";
    QTest::newRow("another launcher, ru")
        << Wait::Lock << "" << true
        << "С этими сохранениями работает другой лаунчер: прерванная работа будет "
           "доведена до конца, когда он закончит. Копирование, восстановление и "
           "запуск игры ждут.";
    QTest::newRow("another launcher restores")
        << Wait::Restore << "" << false
        << "Another launcher is restoring these saves: backups, restores and "
           "Play wait until it is done.";
    QTest::newRow("another launcher restores, ru")
        << Wait::Restore << "" << true
        << "Другой лаунчер восстанавливает эти сохранения: копирование, восстановление и запуск игры ждут, "
           "пока он не закончит.";
    // The reason is put in whole, a placeholder in it included.
    const QString remote = QStringLiteral("cannot create the lock file %1 (%2 is full)").arg(lockFile);
    // The arg() above fills only %1, so the reason still holds a literal %2. The expected sentence
    // is therefore joined with plus signs; a formatter that filled placeholders in the reason as
    // well would change the %2 and fail the row.
    QTest::newRow("held by a lock file")
        << Wait::Remote << remote << false
        << "Saves work that was cut short waits, and any saves it set aside stay aside "
           "until then: " +
               remote +
               ". It is tried again every second; backups, "
               "restores and Play wait.";
    QTest::newRow("held by a lock file, ru")
        << Wait::Remote << remote << true
        << "Прерванная работа с сохранениями ждёт, и отложенные ею сохранения до тех "
           "пор остаются в стороне: " +
               remote +
               ". Попытка повторяется каждую "
               "секунду; копирование, восстановление и запуск игры ждут.";
}

// Why Play waits for the repair is one text: under Play, on the saves page's strip, and as the
// answer to a press.
void TestApplication::repairWaitIsOneText()
{
    QFETCH(RepairWait, wait);
    QFETCH(QString, reason);
    QFETCH(bool, russian);
    QFETCH(QString, expected);
    QCOMPARE(repairWaitText(wait, reason, russian), expected);
}

void TestApplication::heldElsewhereText_data()
{
    QTest::addColumn<bool>("restoring");
    QTest::addColumn<bool>("russian");
    QTest::addColumn<QString>("expected");
    QTest::newRow("its restore")
        << true << false
        << "Another launcher is restoring these saves: backups, restores and Play wait "
           "until it is done.";
    QTest::newRow("its restore, ru") << true << true
                                     << "Другой лаунчер восстанавливает эти сохранения: копирование, "
                                        "восстановление и запуск игры ждут, пока он не закончит.";
    QTest::newRow("its backup")
        << false << false
        << "Another launcher is backing up these saves: backups, restores and Play wait "
           "until it is done.";
    QTest::newRow("its backup, ru")
        << false << true
        << "Другой лаунчер делает копию этих сохранений: копирование, восстановление "
           "и запуск игры ждут, пока он не закончит.";
}

// Another launcher's work that holds the saves is told in the words of the repair that waits for
// its restore: the page and Play say the same whichever of the two holds them.
void TestApplication::heldElsewhereText()
{
    QFETCH(bool, restoring);
    QFETCH(bool, russian);
    QFETCH(QString, expected);
    QCOMPARE(Launcher::heldElsewhereText(restoring, russian), expected);
    // Only a restore has a counterpart among the repair's waits. For a backup there is no second
    // text to compare with.
    if (restoring)
        QCOMPARE(repairWaitText(RepairWait::Restore, {}, russian), expected);
}

void TestApplication::commandLineOverridesAreNotStored()
{
    // Each stored value differs from its override below, so a write of any of the three would show
    // in the checks after the first object is gone.
    storePreferences({{"ui/language", "ru"}, {"ui/concept", "desktop"}, {"ui/reducedEffects", false}});
    CommandLineOptions options = optionsFor(QString(), QStringLiteral("en"));
    options.visualConcept = QStringLiteral("retro");
    options.reducedEffects = true;
    {
        Application app(options);
        QCOMPARE(app.language(), QStringLiteral("en"));
        // The command line is trusted: its concept is not checked against the known ones.
        QCOMPARE(app.designConcept(), QStringLiteral("retro"));
        QVERIFY(app.reducedEffects());
    }
    // Read after the inner scope has destroyed the object, so a write that was held back until
    // then would be seen as well.
    QCOMPARE(storedPreference("ui/language").toString(), QStringLiteral("ru"));
    QCOMPARE(storedPreference("ui/concept").toString(), QStringLiteral("desktop"));
    QCOMPARE(storedPreference("ui/reducedEffects").toBool(), false);

    // From the interface, the same word is checked and the result stored.
    {
        Application app(options);
        // The concept is already "retro" here, from the command line. The setter turns the word
        // into "cinematic" before it compares, so this counts as a change and is stored. Comparing
        // the raw words first would find them equal and leave "desktop" in the file.
        app.setDesignConcept(QStringLiteral("retro"));
        QCOMPARE(app.designConcept(), QStringLiteral("cinematic"));
    }
    QCOMPARE(storedPreference("ui/concept").toString(), QStringLiteral("cinematic"));
}

void TestApplication::translatorFollowsTheLanguage()
{
    // Declared before the object that is given a pointer to it, so it is destroyed after that
    // object.
    QQmlEngine engine;
    Application app(optionsFor(QString(), QStringLiteral("ru")));
    QCOMPARE(translated(), translatedSource); // nothing is loaded before the engine is set
    // From here on the translation follows the language. The language chosen at construction takes
    // effect at this call, without another setLanguage().
    app.setEngine(&engine);
    QCOMPARE(translated(), translatedText);

    app.setLanguage(QStringLiteral("en"));
    QCOMPARE(translated(), translatedSource);
    app.setLanguage(QStringLiteral("ru"));
    QCOMPARE(translated(), translatedText);
    // Switching twice must not leave a second copy installed.
    app.setLanguage(QStringLiteral("en"));
    // Qt asks every installed translator, so a second Russian copy left over from the switches
    // would still answer in Russian here.
    QCOMPARE(translated(), translatedSource);
}

// English has two forms, and zero takes the plural. Russian has three, chosen by the number's
// ending: 1 and 21 share one, 3 takes another and 5 the third. The Russian text about generations
// avoids the choice by putting the number after a colon.
void TestApplication::textsWithANumberTakeTheLanguagesPluralForm_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("copies");
    QTest::addColumn<QString>("generations");

    QTest::newRow("en 0") << "en" << 0 << "0 copies"
                          << "1.8 MB in 0 generations";
    QTest::newRow("en 1") << "en" << 1 << "1 copy"
                          << "1.8 MB in 1 generation";
    QTest::newRow("en 2") << "en" << 2 << "2 copies"
                          << "1.8 MB in 2 generations";
    QTest::newRow("en 21") << "en" << 21 << "21 copies"
                           << "1.8 MB in 21 generations";
    QTest::newRow("ru 1") << "ru" << 1 << "1 копия"
                          << "1.8 MB в поколениях: 1";
    QTest::newRow("ru 3") << "ru" << 3 << "3 копии"
                          << "1.8 MB в поколениях: 3";
    QTest::newRow("ru 5") << "ru" << 5 << "5 копий"
                          << "1.8 MB в поколениях: 5";
    QTest::newRow("ru 21") << "ru" << 21 << "21 копия"
                           << "1.8 MB в поколениях: 21";
}

void TestApplication::textsWithANumberTakeTheLanguagesPluralForm()
{
    QFETCH(QString, language);
    QFETCH(int, count);
    QFETCH(QString, copies);
    QFETCH(QString, generations);
    QQmlEngine engine;
    Application app(optionsFor(QString(), language));
    app.setEngine(&engine);
    // English needs translations for these texts too: the source "%n copies" would give "1
    // copies", and "generation(s)" would be shown as it stands.
    QCOMPARE(QCoreApplication::translate("SavesPage", "%n copies", nullptr, count), copies);
    // translate() fills in only the number, so %1 is still there for the size that arg() puts in.
    QCOMPARE(QCoreApplication::translate("DiagnosticsPage", "%1 in %n generation(s)", nullptr, count)
                 .arg(QStringLiteral("1.8 MB")),
             generations);
    // Every other English text is its source.
    QCOMPARE(translated(), language == QLatin1String("ru") ? translatedText : translatedSource);
}

// The day has no leading zero and the time is on the 24-hour clock in both languages. A time that
// is not valid is told by the language's word for unknown instead of an empty text.
void TestApplication::formatDate_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("expected");
    const QDateTime march(QDate(2025, 3, 5), QTime(18, 7));
    QTest::newRow("english") << "en" << march << "March 5, 2025, 18:07";
    QTest::newRow("russian") << "ru" << march << "5 марта 2025, 18:07";
    QTest::newRow("english unknown") << "en" << QDateTime() << "Unknown";
    QTest::newRow("russian unknown") << "ru" << QDateTime() << "Не определено";
    // Shown as stored, not converted to the local zone.
    QTest::newRow("utc kept") << "en" << QDateTime(QDate(2024, 12, 31), QTime(23, 30), Qt::UTC)
                              << "December 31, 2024, 23:30";
}

void TestApplication::formatDate()
{
    QFETCH(QString, language);
    QFETCH(QDateTime, time);
    QFETCH(QString, expected);
    const Application app(optionsFor(QString(), language));
    QCOMPARE(app.formatDate(time), expected);
}

// Follows one complete edition from construction to every fact the interface shows. Before
// detect() the object reads as "notfound", even though its folder holds a game.
void TestApplication::detectedGameIsPublished()
{
    const QString root = makeEdition(QStringLiteral("Cindral"));
    Application app(optionsFor(root, QStringLiteral("en")));
    QCOMPARE(app.status(), QStringLiteral("notfound"));
    QVERIFY(!app.hasGame());

    QSignalSpy changed(&app, &Application::gameChanged);
    QSignalSpy lastLaunch(&app, &Application::lastLaunchChanged);
    app.detect();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(lastLaunch.size(), 1);
    QCOMPARE(app.status(), QStringLiteral("detected"));
    QVERIFY(app.hasGame());
    // Folders are published with the platform's own separators, while the pictures below are file
    // URLs made from the path with forward slashes.
    QCOMPARE(app.searchedFolder(), QDir::toNativeSeparators(root));
    QCOMPARE(app.profileId(), QStringLiteral("cindral"));
    // Compared with the profile and not with a literal, so the name can change in one place; the
    // Title ID and the version are what the built param.sfo says.
    QCOMPARE(app.gameName(), gameProfiles().first().gameName);
    QCOMPARE(app.titleId(), QStringLiteral("ZKVA40021"));
    QCOMPARE(app.gameVersion(), QStringLiteral("01.00"));
    QCOMPARE(app.gameRoot(), QDir::toNativeSeparators(root));
    QCOMPARE(app.exePath(), QDir::toNativeSeparators(root + "/CindralPC.exe"));
    QCOMPARE(app.missingFiles(), QStringList());
    QCOMPARE(app.background(), QUrl::fromLocalFile(root + "/sce_sys/pic0.png"));
    QCOMPARE(app.gameIcon(), QUrl::fromLocalFile(root + "/sce_sys/icon0.png"));
    QCOMPARE(app.lastLaunchText(), QStringLiteral("Not launched yet \u00b7 from this launcher"));

    // The list of candidates is filled even when there is just one and it was taken without
    // asking.
    const QVariantList candidates = app.detectionCandidates();
    QCOMPARE(candidates.size(), 1);
    const QVariantMap candidate = candidates.first().toMap();
    QCOMPARE(candidate.value("id").toString(), QStringLiteral("cindral"));
    QCOMPARE(candidate.value("root").toString(), QDir::toNativeSeparators(root));
    QCOMPARE(candidate.value("titleId").toString(), QStringLiteral("ZKVA40021"));
    QCOMPARE(candidate.value("complete").toBool(), true);
    QVERIFY(app.detectionReport().contains(QDir::toNativeSeparators(root)));
}

void TestApplication::relativeGameRootIsMadeAbsolute()
{
    const QString root = makeEdition(QStringLiteral("Cindral"));
    // The working directory belongs to the whole process. It is put back before the checks,
    // because a failed check returns from the method at once and would leave later tests in a
    // folder that is about to be removed.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir->path()));
    Application app(optionsFor(QStringLiteral("Cindral")));
    app.detect();
    QDir::setCurrent(previous);
    QCOMPARE(app.searchedFolder(), QDir::toNativeSeparators(root));
    QVERIFY(app.hasGame());
}

void TestApplication::ambiguousDetectionAndTheUsersChoice()
{
    // Both games' configuration files and no executable: the folder contradicts itself.
    const QString root = makeEdition(QStringLiteral("both"), [](EditionSpec &s) {
        // The executable would speak for one of the two games and could settle the question, so it
        // is left out.
        s.writeExecutable = false;
        s.writeArt = false;
    });
    // An empty file is enough: its presence alone makes the second game a candidate.
    QVERIFY(TestSupport::writeFile(root + "/NocturnPC.toml", ""));

    Application app(optionsFor(root, QStringLiteral("en")));
    app.detect();
    QCOMPARE(app.status(), QStringLiteral("ambiguous"));
    QVERIFY(!app.hasGame());
    // Without a chosen game the version is empty, not the word for unknown that a chosen game
    // without a version gives in gameFacts().
    QCOMPARE(app.gameVersion(), QString());
    QCOMPARE(app.missingFiles(), QStringList());

    const QVariantList candidates = app.detectionCandidates();
    QCOMPARE(candidates.size(), 2);
    QCOMPARE(candidates.at(0).toMap().value("complete").toBool(), false);
    QCOMPARE(candidates.at(1).toMap().value("complete").toBool(), false);
    // Nocturn's configuration is there, but the Title ID is Cindral's: both signs are listed.
    const QStringList evidence = candidates.at(1).toMap().value("evidence").toStringList();
    // The loop demands a sign at the start of every line and also notes which signs occur. The
    // negative one is the minus character U+2212, not the hyphen of the keyboard, so the prefixes
    // have to match it exactly.
    bool positive = false;
    bool negative = false;
    for (const QString &line : evidence) {
        positive = positive || line.startsWith(QStringLiteral("+ "));
        negative = negative || line.startsWith(QStringLiteral("\u2212 "));
        QVERIFY2(line.startsWith(QStringLiteral("+ ")) || line.startsWith(QStringLiteral("\u2212 ")),
                 qPrintable(line));
    }
    QVERIFY2(positive && negative, qPrintable(evidence.join("\n")));

    // This is the evidence for the folder as a whole, apart from each candidate's own. Its last
    // entry gives the reason for the stalemate and counts against the result.
    const QVariantList overall = app.detectionEvidence();
    QVERIFY(!overall.isEmpty());
    const QVariantMap last = overall.last().toMap();
    QCOMPARE(last.value("positive").toBool(), false);
    QVERIFY(last.value("text").toString().contains(QStringLiteral("more than one game")));

    QSignalSpy changed(&app, &Application::gameChanged);
    // The user's word settles what detection could not, although this candidate is incomplete. The
    // root is passed with native separators, the form in which candidates publish it.
    app.chooseGame(QStringLiteral("nocturn"), QDir::toNativeSeparators(root));
    QCOMPARE(changed.size(), 1);
    QCOMPARE(app.status(), QStringLiteral("detected"));
    QVERIFY(app.hasGame());
    QCOMPARE(app.profileId(), QStringLiteral("nocturn"));
    QCOMPARE(app.gameRoot(), QDir::toNativeSeparators(root));
    // Choosing does not shorten the list: both candidates can still be read afterwards.
    QCOMPARE(app.detectionCandidates().size(), 2);
}

// A profile that is not known leaves the object as it was: no signal and no game, although the
// folder itself holds a complete edition.
void TestApplication::chooseGameIgnoresUnknownProfiles()
{
    const QString root = makeEdition(QStringLiteral("Cindral"));
    Application app(optionsFor(root));
    QSignalSpy changed(&app, &Application::gameChanged);
    app.chooseGame(QStringLiteral("Cindral"), root); // ids are case-sensitive
    QCOMPARE(changed.size(), 0);
    QVERIFY(!app.hasGame());
}

void TestApplication::gameFacts_data()
{
    // Names what gameFacts() alters in the default edition; that method compares these words
    // exactly, so a new word needs a branch there.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QString>("titleId");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("both pictures: pic0") << "pic1"
                                         << "en"
                                         << "sce_sys/pic0.png"
                                         << "ZKVA40021"
                                         << "01.00" << QStringList();
    QTest::newRow("only pic1") << "only pic1"
                               << "en"
                               << "sce_sys/pic1.png"
                               << "ZKVA40021"
                               << "01.00" << QStringList();
    QTest::newRow("no picture") << "no art"
                                << "en"
                                << ""
                                << "ZKVA40021"
                                << "01.00" << QStringList();
    QTest::newRow("no version, english") << "no version"
                                         << "en"
                                         << "sce_sys/pic0.png"
                                         << "ZKVA40021"
                                         << "Unknown" << QStringList();
    QTest::newRow("no version, russian") << "no version"
                                         << "ru"
                                         << "sce_sys/pic0.png"
                                         << "ZKVA40021"
                                         << "Не определено" << QStringList();
    // Without the file the Title ID falls back to the first one of the profile, while the version
    // has no fallback. The file is listed as missing twice, once for the Title ID it should prove
    // and once for itself, with backslashes on every platform.
    QTest::newRow("no param.sfo: the profile's Title ID")
        << "no sfo"
        << "en"
        << "sce_sys/pic0.png" << gameProfiles().first().titleIds.first() << "Unknown"
        << QStringList{"sce_sys\\param.sfo (TITLE_ID " + gameProfiles().first().titleIds.join('/') + ")",
                       "sce_sys\\param.sfo"};
}

void TestApplication::gameFacts()
{
    QFETCH(QString, change);
    QFETCH(QString, language);
    QFETCH(QString, background);
    QFETCH(QString, titleId);
    QFETCH(QString, version);
    QFETCH(QStringList, missing);

    const QString root = makeEdition(
        QStringLiteral("game"), [&](EditionSpec &s) { s.writeParamSfo = change != QLatin1String("no sfo"); });
    // The default edition brings only pic0. The first row adds pic1 beside it, to show that pic0
    // is preferred; the second also removes pic0 below, so that pic1 has to serve.
    if (change == QLatin1String("pic1") || change == QLatin1String("only pic1"))
        QVERIFY(TestSupport::writeFile(root + "/sce_sys/pic1.png", TestSupport::pngPicture(32, 32)));
    if (change == QLatin1String("only pic1") || change == QLatin1String("no art"))
        QVERIFY(QFile::remove(root + "/sce_sys/pic0.png"));
    if (change == QLatin1String("no version")) {
        // The replacement keeps the Title ID and leaves out the version, so only the version
        // becomes unknown and nothing is listed as missing.
        const QByteArray sfo =
            TestSupport::buildParamSfo({{QStringLiteral("TITLE_ID"), QStringLiteral("ZKVA40021")},
                                        {QStringLiteral("CATEGORY"), QStringLiteral("gd")}});
        QVERIFY(TestSupport::writeFile(root + "/sce_sys/param.sfo", sfo));
    }

    // No folder is given here and detect() is not called: chooseGame() alone must gather all the
    // facts from the folder it is handed.
    Application app(optionsFor(QString(), language));
    app.chooseGame(QStringLiteral("cindral"), root);
    QVERIFY(app.hasGame());
    // Having no picture means an empty URL. Joining the empty name to the root would instead give
    // the URL of the folder itself.
    QCOMPARE(app.background(), background.isEmpty() ? QUrl() : QUrl::fromLocalFile(root + "/" + background));
    QCOMPARE(app.titleId(), titleId);
    QCOMPARE(app.gameVersion(), version);
    QCOMPARE(app.missingFiles(), missing);
}

void TestApplication::brokenConfigurationIsListedFirst_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("fault");
    // The reader's fault in the interface's language, not the log's English inside a Russian list.
    QTest::newRow("English") << "en" << "CindralPC.toml (line 1: ']' expected)";
    // The expected Russian text is taken from the reader's own error type, so this row pins where
    // the text stands and how it is wrapped, not its wording.
    QTest::newRow("Russian") << "ru" << "CindralPC.toml (" + TomlError(TomlErrorKind::ClosingBracketExpected, 1).text(true) + ')';
}

void TestApplication::brokenConfigurationIsListedFirst()
{
    QFETCH(QString, language);
    QFETCH(QString, fault);
    const QString root = makeEdition(QStringLiteral("game"), [](EditionSpec &s) {
        s.configText = "[Game\npath = \".\"\n";
        // Leaving out the executable gives a second entry, without which the order of the list
        // could not be checked.
        s.writeExecutable = false;
    });
    Application app(optionsFor(QString(), language));
    app.chooseGame(QStringLiteral("cindral"), root);
    const QStringList missing = app.missingFiles();
    QCOMPARE(missing.size(), 2);
    QCOMPARE(missing.at(0), fault);
    // The expected text comes from the same source as the shown one, so both could be English at
    // once; this check would catch that.
    if (language == QLatin1String("ru"))
        QVERIFY2(!missing.at(0).contains(QLatin1String("line")), qPrintable(missing.at(0)));
    QCOMPARE(missing.at(1), QStringLiteral("CindralPC.exe"));
    QCOMPARE(app.exePath(), QString());
}

// The folder is ambiguous, so no game is chosen, and still the switch must announce everything:
// the report and the evidence are on show in that state too.
void TestApplication::languageSwitchRetranslatesTheFacts()
{
    const QString root =
        makeEdition(QStringLiteral("both"), [](EditionSpec &s) { s.writeExecutable = false; });
    QVERIFY(TestSupport::writeFile(root + "/NocturnPC.toml", ""));
    Application app(optionsFor(root, QStringLiteral("en")));
    app.detect();
    // Both texts are taken before the switch, because the same calls give Russian afterwards.
    const QString englishReport = app.detectionReport();
    const QString englishEvidence = app.detectionEvidence().last().toMap().value("text").toString();

    QSignalSpy language(&app, &Application::languageChanged);
    QSignalSpy changed(&app, &Application::gameChanged);
    QSignalSpy lastLaunch(&app, &Application::lastLaunchChanged);
    // The save manager must announce a change as well, so that views bound to it read their texts
    // again.
    QSignalSpy saves(app.saveManager(), &SaveManager::changed);
    app.setLanguage(QStringLiteral("ru"));
    QCOMPARE(language.size(), 1);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(lastLaunch.size(), 1);
    QCOMPARE(saves.size(), 1);
    QVERIFY(app.detectionReport() != englishReport);
    QVERIFY(app.detectionEvidence().last().toMap().value("text").toString() != englishEvidence);
    // The report must equal that of a new search described in Russian, so the switch may not leave
    // any part of it in English.
    QCOMPARE(app.detectionReport(), describeDetection(detectGame(gameProfiles(), root, 2), true));
}

// The length is given in whole minutes, rounded down: 3599 s are 59 min, and 3725 s, being 3600 +
// 120 + 5, are 1 h 2 min. A run shorter than a minute but longer than zero counts as 1 min, so 45
// s do not read as nothing. From one hour on, the minutes are shown even when they are 0.
void TestApplication::lastLaunchText_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QVariant>("seconds"); // invalid: not stored
    QTest::addColumn<bool>("failed");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QString>("expected");

    const QString en = QStringLiteral("March 5, 2025, 18:07");
    const QString ru = QStringLiteral("5 марта 2025, 18:07");
    const QString dot = QStringLiteral(" \u00b7 ");
    QTest::newRow("never, english") << "en" << QVariant() << false << false
                                    << "Not launched yet \u00b7 from this launcher";
    QTest::newRow("never, russian") << "ru" << QVariant() << false << false
                                    << "Ещё не запускалась \u00b7 через этот лаунчер";
    // A time without a length is a run whose end was not recorded: the sentence stops after the
    // date instead of claiming 0 min.
    QTest::newRow("started, not ended yet") << "en" << QVariant() << false << true << en;
    QTest::newRow("0 s") << "en" << QVariant(0) << false << true << en + dot + "0 min";
    QTest::newRow("45 s") << "en" << QVariant(45) << false << true << en + dot + "1 min";
    QTest::newRow("45 s, russian") << "ru" << QVariant(45) << false << true << ru + dot + "1 мин";
    QTest::newRow("3599 s") << "en" << QVariant(3599) << false << true << en + dot + "59 min";
    QTest::newRow("3600 s") << "en" << QVariant(3600) << false << true << en + dot + "1 h 0 min";
    QTest::newRow("3725 s") << "en" << QVariant(3725) << false << true << en + dot + "1 h 2 min";
    QTest::newRow("3725 s, russian") << "ru" << QVariant(3725) << false << true << ru + dot + "1 ч 2 мин";
    QTest::newRow("failed") << "en" << QVariant(3725) << true << true
                            << en + dot + "1 h 2 min" + dot + "ended with an error";
    QTest::newRow("failed, russian") << "ru" << QVariant(45) << true << true
                                     << ru + dot + "1 мин" + dot + "завершилась с ошибкой";
}

void TestApplication::lastLaunchText()
{
    QFETCH(QString, language);
    QFETCH(QVariant, seconds);
    QFETCH(bool, failed);
    QFETCH(bool, started);
    QFETCH(QString, expected);

    QVariantMap stored;
    if (started)
        stored.insert("last/cindral/time", QDateTime(QDate(2025, 3, 5), QTime(18, 7)));
    // Validity is asked, not the value, so that a length of 0 is stored and stays different from
    // no length at all.
    if (seconds.isValid())
        stored.insert("last/cindral/seconds", seconds.toLongLong());
    if (failed)
        stored.insert("last/cindral/failed", true);
    // Another game's record must not leak into this one's sentence.
    stored.insert("last/nocturn/time", QDateTime(QDate(2020, 1, 1), QTime(1, 1)));
    // A failure is planted for the other game because most rows expect none; a mix-up between the
    // games would add the words about an error.
    stored.insert("last/nocturn/failed", true);
    storePreferences(stored);

    const QString root = makeEdition(QStringLiteral("Cindral"));
    Application app(optionsFor(root, language));
    // The records are already on disk here, but the sentence belongs to a game, so it stays empty
    // until one is found.
    QCOMPARE(app.lastLaunchText(), QString()); // no game chosen yet
    app.detect();
    QCOMPARE(app.lastLaunchText(), expected);
}

// The program may end only in screenshot mode and only for a target that is an item. A picture
// that then cannot be taken ends it with code 3 instead of leaving it running.
void TestApplication::takeScreenshotEndsOnlyWhenItShould_data()
{
    QTest::addColumn<bool>("screenshot");
    QTest::addColumn<bool>("quickItem");
    QTest::addColumn<int>("exitCode"); // 7: the program was not ended
    QTest::newRow("outside screenshot mode") << false << true << 7;
    QTest::newRow("not an item") << true << false << 7;
    QTest::newRow("item without a window cannot be grabbed") << true << true << 3;
}

void TestApplication::takeScreenshotEndsOnlyWhenItShould()
{
    QFETCH(bool, screenshot);
    QFETCH(bool, quickItem);
    QFETCH(int, exitCode);

    CommandLineOptions options = optionsFor();
    if (screenshot)
        options.screenshotPath = m_dir->filePath(QStringLiteral("shot.png"));
    Application app(options);
    // The item has a size but belongs to no window, and Qt Quick can grab only what a window
    // draws, so the grab has to fail.
    QQuickItem item;
    item.setSize(QSizeF(64, 48));
    QObject plain;
    QObject *target = quickItem ? static_cast<QObject *>(&item) : &plain;

    // Ending the program ends every running event loop with its code.
    QEventLoop loop;
    // The call waits for the loop to run, because a request to end the program has no effect on a
    // loop that has not started.
    QTimer::singleShot(0, &app, [&] { app.takeScreenshot(target); });
    // The fallback ends the loop with 7, a code the launcher does not give in these rows, so 7
    // means that nothing else ended it in 300 ms. When the program ends first, this timer goes
    // with the loop it is tied to.
    QTimer::singleShot(300, &loop, [&] { loop.exit(7); });
    // Announced before the loop runs, since the warning comes during it. Qt Test also fails the
    // row when an announced message does not arrive, so this proves that a grab was tried.
    if (exitCode == 3)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("grabToImage")));
    QCOMPARE(loop.exec(), exitCode);
    // No row may leave a picture behind, the failed grab included.
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("shot.png"))));
}

QTEST_MAIN(TestApplication)
#include "tst_application.moc"
