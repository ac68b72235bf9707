/*
 * Pins how the launcher's command line is read: the value after a named option, a content size
 * such as 1280x720, the options as a whole with their defaults, the bare --reduced flag, and
 * --scale, which ends up in an environment variable. Each _data slot fills a table, and the slot
 * of the same name runs once for each of its rows. The reading tests pass plain string lists and
 * leave nothing behind. The scale test alone builds a C-style argv and writes QT_SCALE_FACTOR,
 * which belongs to the whole process, so it clears the variable before and after the call.
 */
#include "app/commandline.h"

#include <QtTest>

#include <vector>

using namespace Launcher;

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionValue_data();
    void optionValue();
    void contentSize_data();
    void contentSize();
    void readsEveryOption();
    void reducedNeedsTheExactWord_data();
    void reducedNeedsTheExactWord();
    void scaleOption_data();
    void scaleOption();
};

void TestCommandLine::optionValue_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");
    const QString program = QStringLiteral("launcher");
    QTest::newRow("value") << QStringList{program, "--page", "saves"} << "saves";
    QTest::newRow("absent") << QStringList{program, "--lang", "en"} << "";
    QTest::newRow("last element") << QStringList{program, "--page"} << "";
    // An empty value, a missing value and an absent option all come back as the empty string, so a
    // caller cannot tell them apart.
    QTest::newRow("empty value") << QStringList{program, "--page", ""} << "";
    // The next element is taken whatever it looks like: an option left without its value swallows
    // the option after it.
    QTest::newRow("value looks like an option") << QStringList{program, "--page", "--lang"} << "--lang";
    QTest::newRow("first occurrence counts") << QStringList{program, "--page", "a", "--page", "b"} << "a";
    QTest::newRow("case differs") << QStringList{program, "--Page", "saves"} << "";
    QTest::newRow("prefix only") << QStringList{program, "--pages", "saves"} << "";
}

void TestCommandLine::optionValue()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // Qualified because the slot has the same name: inside the class a plain optionValue would
    // find the slot, which takes no arguments.
    QCOMPARE(Launcher::optionValue(arguments, QLatin1String("--page")), expected);
}

void TestCommandLine::contentSize_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("width and height") << "1280x720" << QSize(1280, 720);
    // QSize() is -1 by -1 and so not valid: this is the answer when the lower-case x is missing or
    // nothing stands before it.
    QTest::newRow("no width") << "x720" << QSize();
    QTest::newRow("no separator") << "1280" << QSize();
    QTest::newRow("capital X") << "1280X720" << QSize();
    // Once the text is split, a side that is no number counts as 0, and a size of 0 by 0 is still
    // valid to QSize.
    QTest::newRow("not numbers") << "AxB" << QSize(0, 0);
    QTest::newRow("no height") << "1280x" << QSize(1280, 0);
    // The split leaves "720x2" as the height, which is no number and so becomes 0.
    QTest::newRow("first x splits") << "1280x720x2" << QSize(1280, 0);
    QTest::newRow("empty") << "" << QSize();
}

void TestCommandLine::contentSize()
{
    QFETCH(QString, value);
    QFETCH(QSize, expected);
    const QSize size = parseContentSize(value);
    QCOMPARE(size, expected);
    QCOMPARE(size.isValid(), expected.isValid());
}

void TestCommandLine::readsEveryOption()
{
    const CommandLineOptions defaults = readCommandLineOptions({QStringLiteral("launcher")});
    QCOMPARE(defaults.initialPage, QStringLiteral("home"));
    QVERIFY(!defaults.contentSize.isValid());
    QVERIFY(defaults.gameRoot.isEmpty());
    QVERIFY(!defaults.reducedEffects);

    const CommandLineOptions options = readCommandLineOptions(
        {"launcher", "--game-root", "/games/c", "--screenshot", "/tmp/s.png", "--page", "saves", "--concept",
         "neon", "--lang", "ru", "--size", "1600x900", "--reduced"});
    QCOMPARE(options.gameRoot, QStringLiteral("/games/c"));
    QCOMPARE(options.screenshotPath, QStringLiteral("/tmp/s.png"));
    QCOMPARE(options.initialPage, QStringLiteral("saves"));
    QCOMPARE(options.visualConcept, QStringLiteral("neon"));
    QCOMPARE(options.language, QStringLiteral("ru"));
    QCOMPARE(options.contentSize, QSize(1600, 900));
    QVERIFY(options.reducedEffects);

    // An empty page counts as no page given, so the default stays.
    QCOMPARE(readCommandLineOptions({"launcher", "--page", ""}).initialPage, QStringLiteral("home"));
}

void TestCommandLine::reducedNeedsTheExactWord_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("reduced");
    QTest::newRow("anywhere") << QStringList{"launcher", "--lang", "en", "--reduced", "--page", "home"}
                              << true;
    // The flag is looked for in every place, even where another option expects its value.
    QTest::newRow("as another option's value") << QStringList{"launcher", "--page", "--reduced"} << true;
    QTest::newRow("prefix") << QStringList{"launcher", "--reduced-effects"} << false;
    QTest::newRow("case") << QStringList{"launcher", "--Reduced"} << false;
}

void TestCommandLine::reducedNeedsTheExactWord()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, reduced);
    QCOMPARE(readCommandLineOptions(arguments).reducedEffects, reduced);
}

void TestCommandLine::scaleOption_data()
{
    QTest::addColumn<QStringList>("arguments");
    // qgetenv gives an empty array both for an unset variable and for an empty one; this column
    // tells the two apart.
    QTest::addColumn<bool>("set");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("value") << QStringList{"launcher", "--scale", "1.25"} << true << QByteArray("1.25");
    QTest::newRow("last element") << QStringList{"launcher", "--scale"} << true << QByteArray();
    QTest::newRow("twice") << QStringList{"launcher", "--scale", "1.5", "--scale", "2"} << true
                           << QByteArray("1.5");
    QTest::newRow("absent") << QStringList{"launcher", "--lang", "en"} << false << QByteArray();
    QTest::newRow("case") << QStringList{"launcher", "--Scale", "2"} << false << QByteArray();
    // The program's own path is never taken for the option.
    QTest::newRow("program name") << QStringList{"--scale", "3"} << false << QByteArray();
}

void TestCommandLine::scaleOption()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, set);
    QFETCH(QByteArray, expected);

    // These arrays own the text that argv points into, so they must live until the call is over.
    std::vector<QByteArray> storage;
    for (const QString &argument : arguments)
        storage.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : storage)
        argv.push_back(argument.data());
    // As in main, a null follows the last argument and is not part of the count passed below.
    argv.push_back(nullptr);

    // A value inherited from the shell, or left by a row that failed before its last line, would
    // make the "absent" row see a set variable.
    qunsetenv("QT_SCALE_FACTOR");
    applyScaleOption(int(storage.size()), argv.data());
    QCOMPARE(qEnvironmentVariableIsSet("QT_SCALE_FACTOR"), set);
    QCOMPARE(qgetenv("QT_SCALE_FACTOR"), expected);
    qunsetenv("QT_SCALE_FACTOR");
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
