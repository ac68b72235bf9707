// Every kind of every failure record worded in both languages. The kinds are taken from the
// enums themselves, so a kind added without words fails here (its switch fails the build first).

#include "game/filefailure.h"
#include "game/lockfile.h"
#include "game/openfile.h"
#include "game/systemcode.h"
#include "game/tomlerror.h"
#include "saves/repairrecord_p.h"
#include "saves/savemessages_p.h"
#include "saves/savesfailure.h"

#include <QDir>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace Launcher;

namespace {

// What the fixture puts into the texts from outside: paths, names, Title IDs, a holder's names.
const QString gamePath = QStringLiteral("C:/Games/Cindral/user/home/1000/savedata/CUSA00001");
const QString otherPath = QStringLiteral("D:/Sync/Saves");
const QString targetPath = QStringLiteral("C:/Games/Cindral/user/savedata_backups/20260102_030405_replaced");
const QString sourcePath = QStringLiteral("C:/Games/Cindral/user/savedata_backups/20260102_030405");
const QString savesInPath = QStringLiteral("C:/Games/Cindral/user/savedata_backups/20260102_030405_launch");
const QString leftCopyPath =
    QStringLiteral("C:/Games/Cindral/user/savedata_backups/.partial-20260102_030405");
const QString lockPath = QStringLiteral("C:/Games/Cindral/user/savedata_backups/.launcher-saves.lock");
const QString obstaclePath = QStringLiteral("C:/Games/Cindral/user/savedata_backups");
const QString recordPath = QStringLiteral("C:/Games/Cindral/user/savedata_backups/.launcher-repair-notice");
const QString journalPath =
    QStringLiteral("C:/Games/Cindral/user/savedata_backups/.launcher-restore-journal");
const QString host = QStringLiteral("studio-pc");
const QString application = QStringLiteral("launcher");
const QString earlierWords = QStringLiteral("Earlier words as written");
const QString tomlKey = QStringLiteral("window_width");
const QString tomlTable = QStringLiteral("Display");
// Left out of `inserted`, because ownWords() takes Title IDs out by their pattern.
const QStringList titles{QStringLiteral("CUSA00001"), QStringLiteral("CUSA00002")};
// Holds the Latin word "savedata" beside its Title ID, so taking out the ID alone would not be
// enough: it has to stand in `inserted` as a whole.
const QString item = QStringLiteral("1000\\savedata\\CUSA00001");

// What ownWords() removes before the Russian text is searched for Latin letters. A new fixture
// value with Latin letters in it must be added here, or each Russian text that shows it unquoted
// fails.
const QStringList inserted{gamePath,     otherPath,  targetPath,  sourcePath,   savesInPath, leftCopyPath,
                           lockPath,     recordPath, journalPath, obstaclePath, host,        application,
                           earlierWords, tomlKey,    tomlTable,   item};

// A code the tables word, with a system text that must never show in its place.
const SystemCode diskFull{SystemCode::Kind::Errno, 28, QStringLiteral("No space left on device")};

// Works only for enums registered with Qt's meta-object system (Q_ENUM or Q_ENUM_NS). It walks the
// keys rather than a range of numbers, so gaps between the values do no harm.
template <typename Enum> QList<Enum> everyValue()
{
    const QMetaEnum meta = QMetaEnum::fromType<Enum>();
    QList<Enum> values;
    for (int i = 0; i < meta.keyCount(); ++i)
        values.append(Enum(meta.value(i)));
    return values;
}

// The kinds of a failure, but the one that says there was none.
template <typename Enum> QList<Enum> kindsBut(Enum none)
{
    QList<Enum> kinds = everyValue<Enum>();
    kinds.removeAll(none);
    return kinds;
}

// The enumerator's name as the source spells it, for row names that point straight at the kind
// whose words fail.
template <typename Enum> QByteArray nameOf(Enum value)
{
    return QMetaEnum::fromType<Enum>().valueToKey(int(value));
}

using Words = std::function<QString(bool russian)>;

// Both texts are made here, while the table is being filled, so a row carries finished strings and
// the test never calls the wording code itself. The order, English then Russian, must match the
// order of the columns. newRow() keeps its own copy of the name, so a temporary will do.
void addWords(const QByteArray &row, const Words &words)
{
    QTest::newRow(row.constData()) << words(false) << words(true);
}

LockFailure lockOf(LockFile::Outcome outcome, LockObstacle obstacle = LockObstacle::None)
{
    LockFailure lock;
    lock.outcome = outcome;
    // The two last values are digits only, so they pass the Latin check without being listed in
    // `inserted`; the two names before them are listed.
    lock.holder = {4242, application, host, "0123", "4567"};
    lock.fileName = lockPath;
    lock.obstacle = obstacle;
    // A path goes with an obstacle only: with LockObstacle::None it stays empty, so the fixture
    // never names a place that stood in the way of nothing.
    lock.obstaclePath = obstacle == LockObstacle::None ? QString() : obstaclePath;
    return lock;
}

// Every field a kind may name, filled, and what a backup writer left behind.
FileFailure fileFailure(FileFailure::Kind kind, FileStep step = FileStep::None)
{
    // Fields are filled whether or not the kind uses them, so one builder serves all kinds and a
    // text that names a field has something to show.
    FileFailure failure = FileFailure::of(kind, gamePath, otherPath);
    failure.step = step;
    failure.names = titles;
    failure.code = diskFull;
    failure.lock = lockOf(LockFile::Outcome::Held);
    failure.savesIn = savesInPath;
    failure.leftCopy = leftCopyPath;
    // A failure within the failure: the removal of the left copy failed too. Its code carries no
    // system text, unlike diskFull.
    failure.removal = std::make_shared<const FileFailure>(
        FileFailure::at(FileStep::RemovingAFolder, leftCopyPath, {SystemCode::Kind::Win32, 32, {}}));
    return failure;
}

// Fills the nested records as well, so that kinds which pass on the words of a file failure, a
// lock or a cause have them at hand.
SavesFailure savesFailure(SavesFailure::Kind kind, bool restoring = false)
{
    SavesFailure failure = SavesFailure::of(kind, gamePath, diskFull);
    failure.target = targetPath;
    failure.source = sourcePath;
    failure.titles = titles;
    failure.file = fileFailure(FileFailure::Kind::Step, FileStep::CopyingAFile);
    failure.lock = lockOf(LockFile::Outcome::HeldFromAnotherComputer);
    failure.restoring = restoring;
    // Built from failure.file, so it must come after that field is set; before it, the cause would
    // wrap an empty file failure.
    failure.cause = std::make_shared<const SavesFailure>(SavesFailure::of(failure.file));
    failure.earlierText = earlierWords;
    return failure;
}

// The words that are the language's own: what was put in from outside, quoted names and Title IDs
// taken out.
QString ownWords(QString text)
{
    // A text may show a path as pathForMessage() shapes it, with the platform's separators, or as
    // it was given, so all three forms are looked for.
    QStringList forms;
    for (const QString &value : inserted)
        forms << pathForMessage(value) << QDir::toNativeSeparators(value) << value;
    // Longest first, because some values lie within others. Were obstaclePath removed before
    // lockPath, "/.launcher-saves.lock" would be left, the whole path would no longer match, and
    // its Latin letters would fail a correct Russian text. The same goes for sourcePath within
    // targetPath, and for "launcher" within recordPath.
    std::sort(forms.begin(), forms.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &form : std::as_const(forms))
        text.remove(form);
    // Applied after the paths are gone: taking CUSA00001 out first would break gamePath, which
    // ends in it, and leave the rest of the path behind. Whatever stands between « and » is exempt
    // from the Latin check.
    static const QRegularExpression quotedOrTitleId(QStringLiteral("«[^»]*»|\\b[A-Z]{4}\\d{5}\\b"));
    return text.remove(quotedOrTitleId);
}

} // namespace

// Each test runs once for each row its _data slot of the same name adds, so one kind without words
// fails its own row and the others are still checked.
class FailureTextsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyKindIsWordedInBothLanguages_data();
    void everyKindIsWordedInBothLanguages();
    void countsTakeTheFormOfTheirNoun_data();
    void countsTakeTheFormOfTheirNoun();
};

void FailureTextsTest::everyKindIsWordedInBothLanguages_data()
{
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");

    // A row for each code that known() lists, named by kind and number: an Errno code 28 would be
    // "SystemCode/Errno/28".
    for (const SystemCode &code : SystemCode::known())
        addWords("SystemCode/" + nameOf(code.kind) + '/' + QByteArray::number(code.number),
                 [code](bool russian) { return code.text(russian); });
    for (const SystemCode::Kind kind : kindsBut(SystemCode::Kind::None)) {
        // Neither a listed number nor a system text to fall back on: even then the text must not
        // be empty in either language.
        const SystemCode unknown{kind, 987654, {}};
        addWords("SystemCode/" + nameOf(kind) + "/a number of no meaning",
                 [unknown](bool russian) { return unknown.text(russian); });
    }

    // Worded along two paths, the failure's own text() and openFailureText(), so both get a row
    // for each kind.
    for (const OpenFailure::Kind kind : kindsBut(OpenFailure::Kind::None)) {
        const OpenFailure failure{kind, diskFull};
        addWords("OpenFailure/" + nameOf(kind), [failure](bool russian) { return failure.text(russian); });
        addWords("OpenFailure/" + nameOf(kind) + ", of a record of the saves",
                 [failure](bool russian) { return openFailureText(failure, {}, russian); });
    }

    for (const FileFailure::Kind kind : kindsBut(FileFailure::Kind::None)) {
        // Step is worded by its FileStep, which is None here, so the next loop takes it once for
        // each step instead.
        if (kind != FileFailure::Kind::Step)
            addWords("FileFailure/" + nameOf(kind),
                     [failure = fileFailure(kind)](bool russian) { return failure.text(russian); });
    }
    for (const FileStep step : kindsBut(FileStep::None))
        addWords("FileFailure/Step/" + nameOf(step), [failure = fileFailure(FileFailure::Kind::Step, step)](
                                                         bool russian) { return failure.text(russian); });

    // Taken is the success among the outcomes and has no failure to word. The others are worded
    // through a SavesFailure of kind Lock, once for a backup and once for a restore.
    for (const LockFile::Outcome outcome : kindsBut(LockFile::Outcome::Taken)) {
        for (const bool restoring : {false, true}) {
            SavesFailure failure = SavesFailure::of(SavesFailure::Kind::Lock);
            failure.lock = lockOf(outcome);
            failure.restoring = restoring;
            addWords("LockFailure/" + nameOf(outcome) + (restoring ? ", restoring" : ", backing up"),
                     [failure](bool russian) { return failure.text(russian); });
        }
    }
    // None is kept in this time: a lock file that could not be created with no obstacle found
    // needs words too.
    for (const LockObstacle obstacle : everyValue<LockObstacle>()) {
        const LockFailure lock = lockOf(LockFile::Outcome::CannotCreate, obstacle);
        addWords("LockFailure/CannotCreate/" + nameOf(obstacle),
                 [lock](bool russian) { return lockFailureText(lock, {}, russian); });
    }

    for (const TomlError::Kind kind : kindsBut(TomlError::Kind::None)) {
        // The number is 0 for LargerThanLimit and 7 for the other kinds; key, table, limit and
        // open failure are filled for all of them.
        TomlError error(kind, kind == TomlError::Kind::LargerThanLimit ? 0 : 7, tomlKey, tomlTable);
        error.limit = 4;
        error.openFailure = {OpenFailure::Kind::System, diskFull};
        addWords("TomlError/" + nameOf(kind), [error](bool russian) { return error.text(russian); });
    }

    for (const SavesFailure::Kind kind : kindsBut(SavesFailure::Kind::None))
        addWords("SavesFailure/" + nameOf(kind),
                 [failure = savesFailure(kind)](bool russian) { return failure.text(russian); });

    // Worded through the whole repair message. The rest of the report keeps its defaults, so the
    // journal's problem is what the message has to tell.
    for (const JournalProblem::Kind kind : kindsBut(JournalProblem::Kind::None)) {
        SavesRepairReport report;
        report.journalProblem = {kind, item, {OpenFailure::Kind::System, diskFull}};
        report.putAwayJournal = journalPath;
        addWords("JournalProblem/" + nameOf(kind),
                 [report](bool russian) { return repairMessage(report, russian); });
    }

    for (const RepairRecordProblem::Kind kind : kindsBut(RepairRecordProblem::Kind::None)) {
        // The flag decides which one of putAway and stays gets the path; the other stays empty.
        for (const bool setAside : {false, true}) {
            RepairRecordProblem problem;
            problem.kind = kind;
            problem.readFailure = {OpenFailure::Kind::System, diskFull};
            (setAside ? problem.putAway : problem.stays) = recordPath;
            problem.writeFailure = fileFailure(FileFailure::Kind::Step, FileStep::ReplacingTheFile);
            addWords("RepairRecordProblem/" + nameOf(kind) + (setAside ? ", set aside" : ", left in place"),
                     [problem](bool russian) { return repairRecordProblemText(problem, russian); });
        }
    }
    // The loop gave NotWritten a write failure; here it keeps its default, so the words cannot
    // lean on a file step.
    RepairRecordProblem tooLargeToWrite;
    tooLargeToWrite.kind = RepairRecordProblem::Kind::NotWritten;
    addWords("RepairRecordProblem/NotWritten, too large",
             [tooLargeToWrite](bool russian) { return repairRecordProblemText(tooLargeToWrite, russian); });
}

// Not empty in either language; the Russian has no Latin word and the English no Cyrillic one
// of its own. A kind whose two languages are swapped, or whose words were left out, fails.
void FailureTextsTest::everyKindIsWordedInBothLanguages()
{
    QFETCH(QString, english);
    QFETCH(QString, russian);
    // Checked first, since an empty text would pass all the searches below.
    QVERIFY(!english.isEmpty());
    QVERIFY(!russian.isEmpty());
    static const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
    static const QRegularExpression cyrillic(QStringLiteral("\\p{Cyrillic}"));
    // Only the Russian goes through ownWords(): the inserted values hold Latin letters but no
    // Cyrillic ones, so the English can be searched whole.
    QVERIFY2(!ownWords(russian).contains(latin), qPrintable(russian));
    QVERIFY2(!english.contains(cyrillic), qPrintable(english));
    // Needed above all for the English, where a system text in Latin letters would pass the
    // Cyrillic check.
    QVERIFY2(!russian.contains(diskFull.systemText) && !english.contains(diskFull.systemText),
             qPrintable(english));
}

// The English noun is singular for 1 alone. After "глубже" the Russian takes "уровня" for 1 and 21
// and "уровней" for 2, 5 and 11.
void FailureTextsTest::countsTakeTheFormOfTheirNoun_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("1") << 1 << "arrays nested deeper than 1 level"
                       << "массивы вложены глубже 1 уровня";
    QTest::newRow("2") << 2 << "arrays nested deeper than 2 levels"
                       << "массивы вложены глубже 2 уровней";
    QTest::newRow("5") << 5 << "arrays nested deeper than 5 levels"
                       << "массивы вложены глубже 5 уровней";
    // Ends in 1 yet takes the plural, so a rule that looks at the last digit alone fails here.
    QTest::newRow("11") << 11 << "arrays nested deeper than 11 levels"
                        << "массивы вложены глубже 11 уровней";
    // The two languages part here: plural in English, singular in Russian.
    QTest::newRow("21") << 21 << "arrays nested deeper than 21 levels"
                        << "массивы вложены глубже 21 уровня";
}

void FailureTextsTest::countsTakeTheFormOfTheirNoun()
{
    QFETCH(int, count);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    TomlError error(TomlError::Kind::ArraysNestedTooDeep);
    // The limit is the count that the text names.
    error.limit = count;
    QCOMPARE(error.text(false), english);
    QCOMPARE(error.text(true), russian);
}

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(FailureTextsTest)
#include "tst_failuretexts.moc"
