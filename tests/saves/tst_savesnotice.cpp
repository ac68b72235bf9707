// The repair's notice record: the failures it tells in the notice's language, kept on disk until a
// window has shown them.

#include "savestestsupport.h"

#include "editionbuilder.h"
#include "fakegame.h"
#include "propertysnapshot.h"
#include "scopedlocalappdata.h"
#include "sfobuilder.h"

#include "diagnostics/systeminfo.h"
#include "game/foldertree.h"
#include "game/gameprofile.h"
#include "game/lockfile.h"
#include "game/openfile.h"
#include "game/paths.h"
#include "game/platformqt.h"
#include "launch/processmanager.h"
#include "platform/status.h"
#include "saves/repairrecord_p.h"
#include "saves/savefields_p.h"
#include "saves/savefolders_p.h"
#include "saves/savelisting.h"
#include "saves/savemanager.h"
#include "saves/savemessages_p.h"
#include "saves/saverepair.h"
#include "saves/saverestore.h"
#include "saves/saverestore_p.h"
#include "saves/savesbackup.h"
#include "waitbound.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/stat.h>
#endif

#ifdef Q_OS_LINUX
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Launcher;
using namespace TestSupport;
using namespace SavesTests;

// Makes the saves code fail or leave work half done, then checks what the user is told and how
// long it is kept. A test builds saves in the fixture's folders, damages them, and lets a backup,
// a restore, repairSaves or a SaveManager meet the damage. Failures come back as records worded in
// English or Russian on demand. What a repair did also goes into a record on disk, which a later
// start reads and tells again until noticeShown removes it. Saves and backups must therefore exist
// before the damage is made, and signal spies must be attached before setGame starts a repair.
class SavesNoticeTest : public SavesFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds a test's rows by name, in the slot called like the test with _data added.
    // Renaming one of the two alone leaves QFETCH with no column to read.
    void noticesSayFailuresInTheirLanguage_data();
    void noticesSayFailuresInTheirLanguage();
    void theRepairsNoticeStaysUntilDismissed_data();
    void theRepairsNoticeStaysUntilDismissed();
    void theNoticeOfTheGameChosenBeforeNamesIt();
    void aNoticeIsToldUntilAWindowHasShownIt_data();
    void aNoticeIsToldUntilAWindowHasShownIt();
    void aRecordThatCannotBeToldIsSetAsideAndSaysSo_data();
    void aRecordThatCannotBeToldIsSetAsideAndSaysSo();
    void aRecordThatCannotBeWrittenKeepsTheJournal();
    void recordsAndJournalsKeepEveryName_data();
    void recordsAndJournalsKeepEveryName();
    void aRecordIsForgottenOnlyUnderTheSavesLock();
    void eachLaunchersNoticeIsToldUntilSeen_data();
    void eachLaunchersNoticeIsToldUntilSeen();
    void aFailureMetAgainIsToldOnce();
};

namespace {

// The failure each row makes.
enum class Made {
    NoSavesFolder,
    NoSavesOfTheGame,
    FileForBackupsFolder,
    FolderForLockFile,
    LockFromAnotherComputer,
    RestoreOverLinkedUser,
    RestoreOverLinkedSlot,
    RestoreWhileOneWaits,
    BusyLiveFolder,
    NeitherInPlace,
    FullVolume,
    RepairCannotMoveBack,
    FolderForJournal,
    // Declared on every platform though its row exists only on Linux, so the switch over these
    // values compiles unchanged elsewhere.
    PipeForJournal,
    EmptyJournal,
};

} // namespace

void SavesNoticeTest::noticesSayFailuresInTheirLanguage_data()
{
    // Each failure is made for real by the code that meets it (a scripted move stands in for the
    // system's refusal where no test can make it: a busy folder, a full volume) and read as the
    // user gets it. {home}, {backups}, {lock}, {live}, {aside}, {elsewhere} and {backup} stand
    // for the paths of the fixture, {journal} for where the repair put an unusable journal.
    QTest::addColumn<Made>("failure");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    struct Row
    {
        // The texts are kept as UTF-8 bytes and turned into QString when the rows are added, with
        // fromUtf8, because the Russian ones do not fit in Latin-1.
        const char *tag;
        Made made;
        const char *english;
        const char *russian;
    };
    // {safety} is a placeholder too: the path of the safety copy, known only from the report of
    // the restore that failed. Placeholders are filled in by the test itself, after the failure
    // has been made.
    static const Row rows[] = {
        {"no saves folder", Made::NoSavesFolder, "No backup was made: there is no saves folder {home}",
         "Копия не создана: папки сохранений {home} нет"},
        {"no saves of the game", Made::NoSavesOfTheGame, "No backup was made: there are no saves of ZKVA40021 in {home}",
         "Копия не создана: в {home} нет сохранений ZKVA40021"},
        {"a file where the backups folder belongs", Made::FileForBackupsFolder,
         "No backup was made: cannot create the lock file {lock}: {backups} is a file, not a folder",
         "Копия не создана: не удаётся создать файл блокировки {lock}: {backups} — файл, а не папка"},
        {"a folder where the lock file belongs", Made::FolderForLockFile,
         "No backup was made: cannot create the lock file {lock}: {lock} is a folder, not a file",
         "Копия не создана: не удаётся создать файл блокировки {lock}: {lock} — папка, а не файл"},
        {"a lock held from another computer", Made::LockFromAnotherComputer,
         "No backup was made: another launcher is backing up these saves from another computer, "
         "\"studio-pc\" (process 4242 of \"launcher\"); close the launcher on that computer, or delete "
         "{lock} if none runs there any more",
         "Копия не создана: другой лаунчер делает копию этих сохранений с другого компьютера, «studio-pc» "
         "(процесс 4242 программы «launcher»); закройте лаунчер на том компьютере или удалите {lock}, если "
         "там он больше не работает"},
        {"a restore over a linked user folder", Made::RestoreOverLinkedUser,
         "Nothing was restored: {home}/1000 is a link to {elsewhere}, which a restore would replace: copy "
         "the saves from {backup}/1000 into {elsewhere} yourself, or remove the link",
         "Восстановление не выполнено: {home}/1000 — ссылка на {elsewhere}, которую восстановление "
         "заменило бы: скопируйте сохранения из {backup}/1000 в {elsewhere} сами или удалите ссылку"},
        {"a restore over a linked slot the backup lacks", Made::RestoreOverLinkedSlot,
         "Nothing was restored: {live}/LINKED is a link to {elsewhere}, which a restore would remove: "
         "remove the link first, or copy the saves from {backup}/1000/savedata/ZKVA40021 yourself",
         "Восстановление не выполнено: {live}/LINKED — ссылка на {elsewhere}, которую восстановление "
         "удалило бы: сначала удалите ссылку или скопируйте сохранения из {backup}/1000/savedata/ZKVA40021 "
         "сами"},
        {"a restore while one cut short waits", Made::RestoreWhileOneWaits,
         "Nothing was restored: a restore of these saves that was cut short is not settled yet",
         "Восстановление не выполнено: прерванное восстановление этих сохранений ещё не разобрано"},
        {"a busy live folder", Made::BusyLiveFolder,
         "Nothing was restored: cannot move {live} aside (the file or folder is busy (errno 16)): is the "
         "game running?",
         "Восстановление не выполнено: не удаётся убрать {live} с места (файл или папка заняты (код ошибки "
         "16)): может быть, игра запущена?"},
        {"neither the copy nor the old saves in place", Made::NeitherInPlace,
         "Nothing was restored: cannot put the restored folder in place (the file or folder is busy (errno "
         "16)); the previous saves are now in {aside} and in {safety}",
         "Восстановление не выполнено: не удаётся поставить восстановленную папку на место (файл или папка "
         "заняты (код ошибки 16)); прежние сохранения теперь в {aside} и в {safety}"},
        {"a full volume keeps the replaced saves out", Made::FullVolume,
         "Saves restored. The saves that were replaced could not be kept as a backup (cannot keep {aside} "
         "as a backup (cannot move the folder {aside}: no space left on the disk (errno 28))): they are in "
         "{aside}, and the launcher settles them at its next start.",
         "Сохранения восстановлены. Заменённые сохранения не удалось оставить как резервную копию (не "
         "удаётся оставить {aside} как резервную копию (не удаётся переместить папку {aside}: на диске не "
         "осталось места (код ошибки 28))): они находятся в {aside}, и лаунчер разберёт их при следующем "
         "запуске."},
        {"the repair cannot move saves back", Made::RepairCannotMoveBack,
         "A restore of the saves that was cut short could not be finished: 1000/savedata/ZKVA40021 (cannot "
         "move {aside} back in place (the file or folder is busy (errno 16))).",
         "Прерванное восстановление сохранений не удалось завершить: 1000/savedata/ZKVA40021 (не удаётся "
         "вернуть {aside} на место (файл или папка заняты (код ошибки 16)))."},
        {"a folder where the journal belongs", Made::FolderForJournal,
         "The record of a restore of the saves that was cut short cannot be used (it cannot be read (a "
         "folder stands in its place)), so nothing was changed; it was set aside as {journal}.",
         "Запись о прерванном восстановлении сохранений непригодна (её не удаётся прочитать (на её месте "
         "папка)), поэтому ничего не изменено; она отложена в {journal}."},
#ifdef Q_OS_LINUX
        {"a pipe where the journal belongs", Made::PipeForJournal,
         "The record of a restore of the saves that was cut short cannot be used (it cannot be read "
         "(something other than a file stands in its place)), so nothing was changed; it was set aside as "
         "{journal}.",
         "Запись о прерванном восстановлении сохранений непригодна (её не удаётся прочитать (на её месте не "
         "обычный файл)), поэтому ничего не изменено; она отложена в {journal}."},
#endif
        {"an empty journal", Made::EmptyJournal,
         "The record of a restore of the saves that was cut short cannot be used (it is empty), so nothing "
         "was changed; it was set aside as {journal}.",
         "Запись о прерванном восстановлении сохранений непригодна (она пуста), поэтому ничего не изменено; "
         "она отложена в {journal}."},
    };
    // The tag becomes the name Qt Test prints and accepts on the command line, so one failure can
    // be run alone by its tag.
    for (const Row &row : rows) {
        QTest::newRow(row.tag) << row.made << QString::fromUtf8(row.english) << QString::fromUtf8(row.russian);
    }
}

// Every reason the saves give is a record worded where it is shown: the same failure reads whole
// in either language, the Russian with no Latin word outside paths, names and Title IDs, and a
// repair's notice told at a later start reads as it did.
void SavesNoticeTest::noticesSayFailuresInTheirLanguage()
{
    QFETCH(Made, failure);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    const QString lockPath = SavesLock::path(m_userData);
    const QString elsewhere = m_dir->path() + QStringLiteral("/elsewhere");
    // The restores and repairs below run at fixedNow, so the folder they set aside has a name
    // known beforehand: the live folder's path, then .replaced- and fixedStamp.
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    QString backup;
    QString safety;
    QString journalKept;
    // Set by whichever of the three helpers below runs, and called once for each language, so a
    // single failure is worded twice without being made twice.
    std::function<QString(bool)> notice;
    // A QVERIFY that fails inside a helper returns from the helper alone and the test runs on. The
    // notice is assigned last, so it is still empty after such a failure and the check behind the
    // switch stops the test.
    const auto backUp = [&] {
        SavesFailure why;
        QString path;
        QVERIFY(
            !createSavesBackup(m_userData, {titleId}, QStringLiteral("_launcher"), &path, &why, fixedNow));
        // The reason is captured by value because the local it comes from is gone when the notice
        // is worded.
        notice = [why](bool inRussian) { return noBackupMessage(why, inRussian); };
    };
    // False is expected in each case that calls this, even for the full volume, whose text begins
    // with "Saves restored.": there the restored folder is in place, but the saves it replaced
    // could not be kept as a backup.
    const auto restore = [&](const FolderMove &move) {
        RestoreReport report;
        QVERIFY(!restoreBackup(m_userData, {titleId}, backup, &report, fixedNow, move));
        safety = report.safetyCopy;
        notice = [report](bool inRussian) { return restoreMessage(false, report, inRussian); };
    };
    // The journal's new place is taken from the report, since the repair chooses that name. In the
    // cases where no journal is put away, the expected text has no {journal} to fill.
    const auto repair = [&](const FolderMove &move) {
        const SavesRepairReport report = repairSaves(m_userData, {titleId}, fixedNow, move);
        journalKept = report.putAwayJournal;
        // Told by a later start from the record kept on the disk: the same words.
        QVERIFY(writeRepairRecord(m_userData, report));
        // Comparing the wording of both reports in both languages shows that the record lost
        // nothing a message uses, while the notice compared at the end comes from the report in
        // memory.
        const SavesRepairReport told = readRepairRecord(m_userData).report;
        QCOMPARE(repairMessage(told, false), repairMessage(report, false));
        QCOMPARE(repairMessage(told, true), repairMessage(report, true));
        notice = [report](bool inRussian) { return repairMessage(report, inRussian); };
    };

    // The backup is taken while the saves are still ordinary folders. The links are made
    // afterwards, so the backup holds user 1000 and its slots but knows nothing of LINKED.
    const auto prepareRestore = [&] {
        buildSaves();
        backup = buildOneSlotBackup();
        QVERIFY(QDir().mkpath(elsewhere));
    };
    const QString journal = RestoreJournal::path(m_userData);
    // The folder that holds the journal has to exist first, because mkfifo makes no parent
    // folders.
    const auto prepareJournal = [&] {
        buildSaves();
        QVERIFY(QDir().mkpath(backupsRoot()));
    };
    switch (failure) {
    case Made::NoSavesFolder:
        backUp();
        break;
    case Made::NoSavesOfTheGame:
        // A slot of another title makes the saves folder exist while it holds nothing of
        // ZKVA40021. Without it the backup would stop at the missing folder and give the text of
        // the row before.
        writeSlot(slotPath(home(), QStringLiteral("1000"), otherTitleId, QStringLiteral("S")),
                  QStringLiteral("S"), false, "other game's");
        backUp();
        break;
    case Made::FileForBackupsFolder:
        buildSaves();
        // The lock file belongs inside the backups folder, so a plain file of that name makes the
        // lock impossible to create, and the message has to name the file in the way and not just
        // the lock.
        QVERIFY(writeFile(backupsRoot(), "not a folder"));
        backUp();
        break;
    case Made::FolderForLockFile:
        buildSaves();
        // The folder gets something inside, so removing it as an empty folder fails and it stays
        // an obstacle.
        QVERIFY(QDir().mkpath(lockPath + QStringLiteral("/inside")));
        backUp();
        break;
    case Made::LockFromAnotherComputer:
        buildSaves();
        // The first three lines return in the expected text: 4242 as the process, launcher as the
        // program and studio-pc as the computer. A lock naming this computer would not lead to the
        // wording about another one.
        QVERIFY(writeFile(lockPath, "4242\nlauncher\nstudio-pc\n0123456789abcdef\n\n"));
        // Two days of age must not free the lock: the backup is still expected to refuse, since a
        // process on another computer cannot be looked up from here.
        setModified(lockPath, QDateTime::currentDateTime().addDays(-2));
        backUp();
        break;
    case Made::RestoreOverLinkedUser:
        prepareRestore();
        // The real folder must go before the link is made, as a link cannot take a name already in
        // use.
        QVERIFY(QDir(home() + QStringLiteral("/1000")).removeRecursively());
        QVERIFY(QFile::link(elsewhere, home() + QStringLiteral("/1000")));
        restore(moveFolderThrough);
        break;
    case Made::RestoreOverLinkedSlot:
        prepareRestore();
        // This link stands among the slots and has no counterpart in the backup, so the restore
        // would remove it and not replace it, which the expected text words differently from the
        // linked user folder.
        QVERIFY(QFile::link(elsewhere, live(QStringLiteral("1000")) + QStringLiteral("/LINKED")));
        restore(moveFolderThrough);
        break;
    case Made::RestoreWhileOneWaits:
        prepareRestore();
        // The content is plain words, yet the restore must refuse: a new restore beside an
        // unsettled journal would lose the account of the earlier one.
        QVERIFY(writeFile(journal, "left by a restore cut short"));
        restore(moveFolderThrough);
        break;
    case Made::BusyLiveFolder:
        prepareRestore();
        // The number picks the move that is refused as busy. The first move of a restore takes the
        // live folder out of the way, so nothing has changed yet when it fails and the message can
        // say that nothing was restored.
        restore(ScriptedMove{{1}});
        break;
    case Made::NeitherInPlace:
        prepareRestore();
        // Move 1 succeeds, so the old saves already stand in the set-aside folder. Move 2, putting
        // the copy in place, is refused, and so is move 3, bringing the old saves back. That is
        // why the message must name both the set-aside folder and the safety copy.
        restore(ScriptedMove{{2, 3}});
        break;
    case Made::FullVolume: {
        prepareRestore();
        // The game saves at the swap, so the replaced saves must be kept, on a full volume.
        const QString backups = backupsRoot();
        // Stands in for the mover and decides by source and target, not by counting, so it holds
        // even if the restore makes more moves. Paths are cleaned before comparing, so a doubled
        // or trailing separator cannot hide a match.
        restore([aside, backups](const QString &from, const QString &to) {
            // A file is added to the live folder just before it is moved aside. The folder set
            // aside then holds something the earlier safety copy lacks, so it cannot simply be
            // dropped.
            if (QDir::cleanPath(to) == QDir::cleanPath(aside))
                writeFile(from + QStringLiteral("/NEW/data.bin"), "written at the swap");
            // Refuses just the move that takes the set-aside folder into the backups folder, with
            // "no space left", errno 28. Any other move is really carried out, so the restored
            // saves do reach their place.
            if (QDir::cleanPath(from) == QDir::cleanPath(aside) && isInsideFolder(backups, to))
                return Platform::failure(ENOSPC);
            return moveFolderThrough(from, to);
        });
        break;
    }
    case Made::RepairCannotMoveBack:
        // Renaming the live folder leaves what a restore ended after its first move leaves. The
        // repair's own first move, bringing the folder back, is then the one refused.
        buildSaves();
        QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
        repair(ScriptedMove{{1}});
        break;
    case Made::FolderForJournal:
        prepareJournal();
        // A folder with content cannot be read as a file, nor removed as an empty folder, so the
        // repair has to move it away whole.
        QVERIFY(QDir().mkpath(journal + QStringLiteral("/inside")));
        repair(moveFolderThrough);
        // The journal's place must be free again, or the next restore would be refused because an
        // earlier one still waits.
        QVERIFY(!QFileInfo::exists(journal));
        break;
    case Made::PipeForJournal:
#ifdef Q_OS_LINUX
        prepareJournal();
        // Nothing ever writes to this pipe. An ordinary blocking open for reading would wait for a
        // writer without end, so the repair has to see what stands there before it reads.
        QCOMPARE(mkfifo(QFile::encodeName(journal).constData(), 0600), 0);
        repair(moveFolderThrough);
        QVERIFY(!QFileInfo::exists(journal));
#endif
        break;
    case Made::EmptyJournal:
        prepareJournal();
        // An empty file is a case of its own: it opens and reads without an error, so the reason
        // must come from its missing content and not from the system.
        QVERIFY(writeFile(journal, {}));
        repair(moveFolderThrough);
        QVERIFY(!QFileInfo::exists(journal));
        break;
    }
    // Catches both a failed check inside a helper and a value of the switch that set no notice.
    // Calling an empty std::function would throw instead.
    QVERIFY(notice);

    // Turns a row's text into what this run should show. Placeholders go first and take the form
    // messages give to paths. The relative folder written in the rows with forward slashes is
    // changed afterwards, which matters where the native separator is a backslash.
    const auto filled = [&](QString text) {
        const std::pair<const char *, QString> paths[] = {
            {"{home}", home()},         {"{backups}", backupsRoot()},
            {"{lock}", lockPath},       {"{live}", live(QStringLiteral("1000"))},
            {"{aside}", aside},         {"{elsewhere}", elsewhere},
            {"{backup}", backup},       {"{safety}", safety},
            {"{journal}", journalKept},
        };
        for (const auto &[name, path] : paths)
            text.replace(QLatin1String(name), pathForMessage(QDir::cleanPath(path)));
        return text.replace(QStringLiteral("1000/savedata/ZKVA40021"),
                            QDir::toNativeSeparators(QStringLiteral("1000/savedata/ZKVA40021")));
    };
    QCOMPARE(notice(false), filled(english));
    const QString inRussian = notice(true);
    QCOMPARE(inRussian, filled(russian));
    // What may stay Latin in Russian: paths, the names a lock file gives in quotes, Title IDs.
    QString words = inRussian;
    // Three things are cut out: a slash or backslash with all that follows up to the next space,
    // anything between « and », and an ID of four capitals and five digits. From
    // 1000/savedata/ZKVA40021 just the digits 1000 are left, and «studio-pc» goes whole. A Latin
    // letter still there afterwards is an untranslated word.
    words.remove(QRegularExpression(QStringLiteral("[/\\\\]\\S*|«[^»]*»|\\b[A-Z]{4}\\d{5}\\b")));
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(words));
}

namespace {

// What a restore cut short left for the repair: 1000's saves set aside with no live folder, or
// beside a live one, set aside with every move failing, or a journal that cannot be used.
enum class Left { AsideNoLive, AsideBesideLive, MoveFails, UnusableJournal };

} // namespace

void SavesNoticeTest::theRepairsNoticeStaysUntilDismissed_data()
{
    QTest::addColumn<Left>("fixture");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("english");
    // Both texts are compared as beginnings, so a row may stop where the wording is checked
    // elsewhere: the last row ends at the bracket that opens the reason.
    QTest::addColumn<QString>("russianStart");

    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    // With the live folder missing and no journal to complete from, the repair can only put the
    // old saves back, so this row expects "undone" and not "completed".
    QTest::newRow("undone") << Left::AsideNoLive << true
                            << QStringLiteral(
                                   "A restore of the saves that was cut short was undone, the saves are as "
                                   "they were: %1.")
                                   .arg(item)
                            << QStringLiteral("Прерванное восстановление сохранений отменено");
    QTest::newRow("kept as a backup")
        << Left::AsideBesideLive << true
        << QStringLiteral("Saves found beside the current ones were kept as backups: %1.")
               .arg(QDir::toNativeSeparators(QStringLiteral("{backups}/") + fixedStamp +
                                             QStringLiteral("_replaced")))
        << QStringLiteral("Сохранения, найденные рядом с текущими, оставлены как резервные копии");
    // {home} stays a placeholder because Qt Test runs this function before the init of any row, so
    // the row's test fills in its own folder. The three values go into one call of arg, which
    // fills them in a single pass, so a percent sign inside one is not taken for another place to
    // fill.
    QTest::newRow("could not be settled")
        << Left::MoveFails << false
        << QStringLiteral(
               "A restore of the saves that was cut short could not be finished: %1 (cannot move %2 back in "
               "place (%3)).")
               .arg(item,
                    QDir::toNativeSeparators(QStringLiteral("{home}/1000/savedata/") + titleId +
                                             QStringLiteral(".replaced-") + fixedStamp),
                    busyText)
        << QStringLiteral("Прерванное восстановление сохранений не удалось завершить");
    QTest::newRow("a journal set aside")
        << Left::UnusableJournal << false
        << QStringLiteral("The record of a restore of the saves that was cut short cannot be used (")
        << QStringLiteral("Запись о прерванном восстановлении сохранений непригодна (");
}

// Whatever the repair did is kept on the saves page until the user has read it: through later
// listings, in the language chosen since, and gone only when dismissed.
void SavesNoticeTest::theRepairsNoticeStaysUntilDismissed()
{
    QFETCH(Left, fixture);
    QFETCH(bool, ok);
    QFETCH(QString, english);
    QFETCH(QString, russianStart);
    buildSaves();
    const QString aside = live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp;
    // A copy leaves the live folder where it is, with the other one beside it. The last branch
    // serves two rows: both start with the live folder gone, and they differ in whether the
    // manager's first move is refused.
    if (fixture == Left::AsideBesideLive)
        QVERIFY(copyFolder(live(QStringLiteral("1000")), aside));
    else if (fixture == Left::UnusableJournal)
        QVERIFY(writeFile(backupsRoot() + QStringLiteral("/.launcher-restore"), "not a journal"));
    else
        QVERIFY(QDir().rename(live(QStringLiteral("1000")), aside));
    english.replace(QStringLiteral("{backups}"), QDir::toNativeSeparators(backupsRoot()))
        .replace(QStringLiteral("{home}"), QDir::toNativeSeparators(home()));

    SaveManager manager;
    manager.setRussian(false);
    // The kept backup is named by the time of the repair, so the clock must be fixed for the
    // expected name, fixedStamp followed by _replaced, to match.
    manager.setClock([] { return fixedNow; });
    // Has to come before setGame, which starts the repair that uses it.
    if (fixture == Left::MoveFails)
        manager.setFolderMove(ScriptedMove{{1}});
    // Both spies are attached before setGame, so a signal of the repair cannot come too early to
    // be counted.
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    QSignalSpy notice(&manager, &SaveManager::repairNoticeChanged);
    manager.setGame(&m_profile, m_userData);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QCOMPARE(finished[0][0].toBool(), ok);
    QVERIFY2(manager.repairNotice().startsWith(english), qPrintable(manager.repairNotice()));
    QCOMPARE(manager.repairNotice(), finished[0][1].toString());
    QCOMPARE(manager.repairNoticeOk(), ok);
    // One notice means one change. The count then follows each step: 2 after the language changes,
    // since the text does, 3 after the dismissal, and still 3 after a second dismissal that finds
    // nothing to take away.
    QCOMPARE(notice.count(), 1);

    // The first listing must be over before refresh is called, so that the listing after it is a
    // later one and the notice is seen to outlast it.
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), TestSupport::kWaitBoundMs);
    manager.refresh();
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), TestSupport::kWaitBoundMs);
    QVERIFY(manager.repairNotice().startsWith(english));
    manager.setRussian(true);
    QVERIFY2(manager.repairNotice().startsWith(russianStart), qPrintable(manager.repairNotice()));
    QCOMPARE(notice.count(), 2);

    manager.dismissRepairNotice();
    QCOMPARE(manager.repairNotice(), QString());
    QCOMPARE(notice.count(), 3);
    manager.dismissRepairNotice();
    QCOMPARE(notice.count(), 3);
}

// A repair still running for the game chosen before ends after the choice changed: what it did
// is told all the same, naming its game.
void SavesNoticeTest::theNoticeOfTheGameChosenBeforeNamesIt()
{
    buildSaves();
    QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                          live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
    // Both profiles share the title and differ in the name, so a notice beginning with Cindral can
    // come only from the game chosen before. Declared ahead of the manager, which is given its
    // address, it is also destroyed after it.
    GameProfile previous = m_profile;
    previous.gameName = QStringLiteral("Cindral");
    SaveManager manager;
    manager.setRussian(false);
    // Starts with no permits, so the repair's thread stops at acquire before the folder is moved.
    // One release lets one move through.
    QSemaphore moveReleased;
    manager.setFolderMove([&moveReleased](const QString &from, const QString &to) {
        moveReleased.acquire();
        return moveFolderThrough(from, to);
    });
    // If a check fails while the repair is held, this frees it. The guard is declared after the
    // manager and so runs before the manager is destroyed, which could otherwise be left with a
    // repair that cannot end.
    auto release = qScopeGuard([&] { moveReleased.release(); });
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&previous, m_userData);
    QTRY_VERIFY_WITH_TIMEOUT(manager.repairing(), TestSupport::kWaitBoundMs); // held in its move
    // The choice moves to another folder while the first repair still waits in its move, so its
    // result arrives when its game is no longer the current one.
    manager.setGame(&m_profile, m_dir->path() + QStringLiteral("/other"));
    // From here the release is done by hand, at the point the test needs it, so the guard must not
    // add a second permit.
    release.dismiss();
    moveReleased.release();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    const QString expected =
        QStringLiteral(
            "Cindral: A restore of the saves that was cut short was undone, the saves are as they were: %1.")
            .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId));
    QCOMPARE(finished[0][1].toString(), expected);
    QCOMPARE(manager.repairNotice(), expected);
    // The notice alone is not enough: the folder must really have been moved back for the game no
    // longer chosen.
    QVERIFY(QFileInfo::exists(live(QStringLiteral("1000"))));
}

namespace {

// How the run that told the notice ends: killed right after the notice, before any window; its
// manager gone with nothing shown; shown; or shown after a repair since wrote more on the disk
// than the notice shown.
enum class RunEnd { Killed, Closed, Shown, ShownThenRewritten };

} // namespace

void SavesNoticeTest::aNoticeIsToldUntilAWindowHasShownIt_data()
{
    QTest::addColumn<RunEnd>("end");
    // Stands for two facts at once: whether the record is still on disk after the first run, and
    // whether the next start tells a notice.
    QTest::addColumn<bool>("toldAgain");
    QTest::newRow("killed between the notice and the window") << RunEnd::Killed << true;
    QTest::newRow("closed before a window showed it") << RunEnd::Closed << true;
    QTest::newRow("shown") << RunEnd::Shown << false;
    // What the window showed is less than what the disk now holds, so having shown it must not
    // remove the record, or the later part would be lost untold.
    QTest::newRow("shown, though a repair since wrote more") << RunEnd::ShownThenRewritten << true;
}

// What a repair did stays on the disk until a window has shown it: a process ended between the
// notice and the window tells it again at the next start, and once shown it is never told again.
void SavesNoticeTest::aNoticeIsToldUntilAWindowHasShownIt()
{
    QFETCH(RunEnd, end);
    QFETCH(bool, toldAgain);
    buildSaves();
    QVERIFY(QDir().rename(live(QStringLiteral("1000")),
                          live(QStringLiteral("1000")) + QStringLiteral(".replaced-") + fixedStamp));
    const QString undone =
        QStringLiteral("A restore of the saves that was cut short was undone, the saves are as they were: %1.")
            .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId));
    // One start of the launcher. The messages are kept in a shared list because the connection and
    // the caller both hold it, and the connection is made before setGame so that the first notice
    // is caught.
    const auto start = [this] {
        auto manager = std::make_unique<SaveManager>();
        manager->setRussian(false);
        auto told = std::make_shared<QStringList>();
        QObject::connect(manager.get(), &SaveManager::operationFinished,
                         [told](bool, const QString &message) { told->append(message); });
        manager->setGame(&m_profile, m_userData);
        return std::pair{std::move(manager), told};
    };
    if (end == RunEnd::Killed) {
#ifdef Q_OS_LINUX
        // The child runs a launcher of its own on the same folders and leaves through _exit, which
        // runs no destructors, so nothing can be tidied up at the end, as with a real kill.
        const pid_t child = runInChild([&] {
            auto [manager, told] = start();
            // Killed in the notice's own signal, before any window could take it.
            QObject::connect(manager.get(), &SaveManager::operationFinished, [] { _exit(0); });
            if (!QTest::qWaitFor([told] { return !told->isEmpty(); }, TestSupport::kWaitBoundMs))
                _exit(3); // never told
            _exit(4);     // told, yet not in the notice's signal
        });
        // Zero comes only from the handler connected to the notice's signal. A notice emitted
        // before that handler was connected ends in 4, and no notice at all in 3.
        QCOMPARE(waitForChild(child), 0);
#else
        QSKIP("the launcher is killed by ending a forked process");
#endif
    } else {
        // The manager lives until this branch closes, so in the closed row it is destroyed with
        // its notice untouched before the next start below.
        auto [manager, told] = start();
        QTRY_COMPARE_WITH_TIMEOUT(told->size(), 1, TestSupport::kWaitBoundMs);
        QCOMPARE(told->first(), undone);
        QTRY_VERIFY_WITH_TIMEOUT(settled(*manager), TestSupport::kWaitBoundMs);
        if (end == RunEnd::ShownThenRewritten) {
            SavesRepairReport more;
            more.undone = QStringList{QDir::toNativeSeparators(QStringLiteral("2000/savedata/") + titleId)};
            // Taken for reading and rewriting together, so no other writer can come between them.
            // It is released at the end of this block, before noticeShown, whose removal of the
            // record needs the same lock.
            SavesLock lock(m_userData);
            QVERIFY(lock.lock(nullptr));
            const RepairRecord record = readRepairRecord(m_userData);
            QCOMPARE(record.state, RepairRecord::State::Read);
            // The record already on disk is merged into the new report, so the file then tells of
            // user 2000 as well as of user 1000, which was shown.
            mergeRepairReports(&more, record.report);
            QVERIFY(writeRepairRecord(m_userData, more));
        }
        if (end != RunEnd::Closed) {
            manager->noticeShown(manager->repairNoticeSerial());
            // The removal runs on the thread pool. Waiting for the lock to be free and then for
            // the pool to empty makes the check of the file below see the final state.
            QTRY_VERIFY_WITH_TIMEOUT(!SavesLock::isHeldByThisLauncher(m_userData), TestSupport::kWaitBoundMs);
            QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
        }
    }
    QVERIFY(QFileInfo::exists(live(QStringLiteral("1000"))));
    QCOMPARE(QFileInfo::exists(recordPath()), toldAgain);

    auto [next, toldNext] = start();
    QTRY_VERIFY_WITH_TIMEOUT(!next->isChangingFiles(), TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*next), TestSupport::kWaitBoundMs);
    QCOMPARE(toldNext->size(), toldAgain ? 1 : 0);
    // Looked for inside the message and not compared whole, because the rewritten record also
    // names the saves of user 2000.
    if (toldAgain)
        QVERIFY2(toldNext->first().contains(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)),
                 qPrintable(toldNext->first()));
    // The saves were settled by the first run, so what the next start tells comes from the record
    // and not from a second repair.
    QVERIFY(!needsRepair(m_userData, {titleId}));
}

void SavesNoticeTest::aRecordThatCannotBeToldIsSetAsideAndSaysSo_data()
{
    QTest::addColumn<QByteArray>("record"); // empty: a folder in its place
    QTest::addColumn<QString>("why");       // empty: read and told as it is

    SavesRepairReport report;
    report.completed = QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)};
    const QByteArray whole = repairRecordBytes(report);
    // As the first version wrote it: each text as its UTF-16 units, in the machine's order.
    const auto hexUnits = [](const QString &text) {
        // QString holds 16-bit units, so the number of bytes is twice its size. On a little-endian
        // machine the character 1 becomes the four digits 3100.
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2).toHex();
    };
    const QByteArray firstVersion =
        "launcher-repair-notice\t1\ncompleted\t" + hexUnits(report.completed[0]) + '\n';
    // Made of lines in the proper form, 208 bytes each, until the limit is passed, and closed
    // properly. The record is then refused for its size and not for its form.
    QByteArray large = "launcher-repair-notice\t2\n";
    while (large.size() <= maxRepairRecordSize)
        large += "failed\t" + QByteArray(200, 'x') + '\n';
    large += "end\n";

    QTest::newRow("whole") << whole << QString();
    QTest::newRow("whole, as the first version wrote it") << firstVersion << QString();
    // Loses the last three characters of its last entry as well as the closing line, so a
    // shortened name must not be told as a real one.
    QTest::newRow("cut short in a line") << whole.left(whole.indexOf("\nend") - 3) << "it is cut short";
    // Each line left is complete, so only the missing end line can show that something is gone.
    QTest::newRow("cut short at a line end") << whole.left(whole.indexOf("end\n")) << "it is cut short";
    // Takes off the line end and four hex digits, which are exactly one UTF-16 unit. The rest
    // still decodes evenly, so the missing line end has to reveal the cut.
    QTest::newRow("of the first version, cut short") << firstVersion.chopped(5) << "it is cut short";
    // The length is given because the first byte is zero: taken as a plain C string this would be
    // empty, which here stands for a folder. Twelve is 3 odd bytes, 7 letters, the line end and
    // the literal's closing zero.
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\x13garbage\n", 12)
                                    << "it is not a record this launcher writes";
    // One unknown word makes the whole record unusable. Skipping the line would drop part of what
    // the repair did without saying so.
    QTest::newRow("a line it does not know")
        << QByteArray(whole).replace("completed\t", "finished\t") << "it is not a record this launcher writes";
    // Relies on the current header ending in a tab and 3. If the written version changes, this
    // search must follow, or it finds nothing and the row tests a whole record.
    QTest::newRow("a newer version") << QByteArray(whole).replace("\t3\n", "\t5\n")
                                     << "it is not a record this launcher writes";
    QTest::newRow("well formed, too large") << large << "it is larger than any record of this launcher";
    QTest::newRow("a folder in its place") << QByteArray() << "it cannot be read (a folder stands in its place)";
}

// A record is read whole, or set aside under a name of its own and told once as damaged, with a
// notice of bounded size; nothing it says is told as if it were whole.
void SavesNoticeTest::aRecordThatCannotBeToldIsSetAsideAndSaysSo()
{
    QFETCH(QByteArray, record);
    QFETCH(QString, why);
    buildSaves();
    if (record.isEmpty())
        QVERIFY(QDir().mkpath(recordPath() + QStringLiteral("/inside")));
    else
        QVERIFY(writeFile(recordPath(), record));

    SaveManager manager;
    manager.setRussian(false);
    QSignalSpy finished(&manager, &SaveManager::operationFinished);
    manager.setGame(&m_profile, m_userData);
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(settled(manager), TestSupport::kWaitBoundMs);
    // Counted after the manager has settled, so a second telling of the same record would be seen.
    QCOMPARE(finished.count(), 1);
    const QString message = finished[0][1].toString();
    const QStringList setAside = namesStartingWith(backupsRoot(), QStringLiteral(".launcher-repair-notice.damaged-"));
    if (why.isEmpty()) {
        QCOMPARE(message, QStringLiteral("A restore of the saves that was cut short was completed: %1.")
                              .arg(QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)));
        QVERIFY(setAside.isEmpty());
    } else {
        // Exactly one file is set aside: none would mean the damaged record was dropped, and more
        // that it was put away repeatedly.
        QCOMPARE(setAside.size(), 1);
        const QString kept = backupsRoot() + u'/' + setAside[0];
        QCOMPARE(message, QStringLiteral("The record of what an earlier repair did is damaged (%1), so what it "
                                         "said is not known; it was set aside as %2.")
                              .arg(why, QDir::toNativeSeparators(kept)));
        // A bound on the notice itself, which matters for the oversized record: its lines must not
        // end up in the message.
        QVERIFY(message.size() < 1000);
        if (record.isEmpty())
            QVERIFY(QFileInfo::exists(kept + QStringLiteral("/inside")));
        else
            QCOMPARE(fileBytes(kept), record);
        // What was set aside lies in the backups folder, so the listing must not offer it as a
        // backup to restore.
        QVERIFY(listBackups(m_userData, {titleId}).isEmpty());
    }
    // Once shown, told no more.
    QVERIFY(showTheNotices(manager));
    // A repair run directly has nothing to report: the saves needed no work, and neither the
    // record nor the set-aside file is told again.
    const SavesRepairReport next = repairSaves(m_userData, {titleId});
    QVERIFY(!next.anything());
}

// The record of what the repair did cannot be written: the journal of the restore it completed
// stays, the notice says why at once, and the next start, the obstacle gone, settles it for good.
void SavesNoticeTest::aRecordThatCannotBeWrittenKeepsTheJournal()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    buildSaves();
    const QString backup = buildOneSlotBackup();
    // The child ends with its journal still on disk. The journal is what lets the repair finish
    // this restore, where a bare set-aside folder in the other tests is only put back.
    QVERIFY(restoreEndingBetweenTheMoves(m_userData, backup));
    // A record of earlier work that no window showed, whose previous version cannot be kept.
    SavesRepairReport earlier;
    earlier.undone = QStringList{QDir::toNativeSeparators(QStringLiteral("2000/savedata/") + titleId)};
    QVERIFY(writeFile(recordPath(), repairRecordBytes(earlier)));
    const QString obstacle = recordPath() + QStringLiteral(".bak/in the way");
    // A folder with something in it stands where the old record would be moved to, so it cannot be
    // replaced and writing the new record fails before the old one is touched.
    QVERIFY(QDir().mkpath(obstacle));

    const SavesRepairReport first = repairSaves(m_userData, {titleId}, fixedNow);
    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);
    QCOMPARE(first.completed, QStringList{item});
    QCOMPARE(first.recordProblem.kind, RepairRecordProblem::Kind::NotWritten);
    const QString message = repairMessage(first, false);
    QVERIFY2(message.startsWith(QStringLiteral("What the repair did could not be written to the disk until this "
                                               "notice was shown (")),
             qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("the next start tells this again.")), qPrintable(message));
    // The reason in the notice's language too: past paths and Title IDs, no Latin word in Russian.
    QString words = repairMessage(first, true);
    words.remove(QRegularExpression(QStringLiteral("[/\\\\]\\S*|\\b[A-Z]{4}\\d{5}\\b")));
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(words));
    // The journal may go only once its outcome is safely recorded. Removing it here would leave
    // nothing for the next start to tell.
    QVERIFY(!journalText(m_userData).isEmpty());
    // The failed write must also leave the earlier record readable, since no window has shown that
    // one either.
    QCOMPARE(readRepairRecord(m_userData).report.undone, earlier.undone);

    QVERIFY(QDir(recordPath() + QStringLiteral(".bak")).removeRecursively());
    // The journal is still there, so the same restore is reported as completed again. The earlier
    // record joins the same report, and with the record written the journal is finally removed.
    const SavesRepairReport second = repairSaves(m_userData, {titleId}, fixedNow);
    QCOMPARE(second.completed, QStringList{item});
    QCOMPARE(second.undone, earlier.undone);
    QVERIFY(second.recordProblem.isEmpty());
    QVERIFY(journalText(m_userData).isEmpty());
#endif
}

void SavesNoticeTest::recordsAndJournalsKeepEveryName_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QStringLiteral("1000");
    // Tab and line end are what separates fields and lines in the record, and percent begins an
    // escape. If the percent sign were written as it is, %41 would come back as the letter A.
    QTest::newRow("a tab, a line end and a percent sign") << QStringLiteral("a\tb\nc%41");
    // The last character lies above U+FFFF, so a QString holds it as two units that must be
    // written and read as one character.
    QTest::newRow("Cyrillic and beyond the basic plane") << QStringLiteral("Пётр\U0001F600");
    QTest::newRow("lone surrogates, as Windows names may hold") << QString(QChar(0xD800)) + QChar(0xDC81) + u'x';
    // The units are D83D, D83D, DE00. The first must stay alone and the last two form the pair;
    // joining from the front wrongly would lose or change a unit.
    QTest::newRow("a lone high surrogate before a pair")
        << QString(QChar(0xD83D)) + QStringLiteral("\U0001F600");
}

// The journal and the notice's record write every name the system allows and read it back as it
// was; a field that is no field of theirs makes the record unknown rather than another name.
void SavesNoticeTest::recordsAndJournalsKeepEveryName()
{
    QFETCH(QString, name);
    SavesRepairReport report;
    // The same name goes into a list, an error's path, a pair of places and a journal problem,
    // because each is written as a field of its own and could be escaped differently.
    report.failed = QStringList{name};
    report.error = SavesFailure::of(SavesFailure::Kind::NotBackInPlace, name);
    report.asideLeft = {{{name, name + QStringLiteral("/x")}}, SavesFailure::of(SavesFailure::Kind::StillIncomplete, name)};
    report.journalProblem = {JournalProblem::Kind::OtherSaves, name, {}};
    QVERIFY(writeRepairRecord(m_userData, report));
    const RepairRecord read = readRepairRecord(m_userData);
    QCOMPARE(read.state, RepairRecord::State::Read);
    QCOMPARE(read.report.failed, report.failed);
    QCOMPARE(read.report.error.path, name);
    QCOMPARE(read.report.asideLeft.places, report.asideLeft.places);
    QCOMPARE(read.report.asideLeft.why.path, name);
    QCOMPARE(read.report.journalProblem.kind, JournalProblem::Kind::OtherSaves);
    QCOMPARE(read.report.journalProblem.detail, name);
    // Comparing the bytes covers the fields not compared one by one above: anything lost in
    // reading would be missing when written again.
    QCOMPARE(repairRecordBytes(read.report), repairRecordBytes(report));

    QVERIFY(decodeField(encodeField(name)) == name);
    // Broken in turn by letters that are no hex digits, an escape cut short, an overlong form of
    // zero, a byte UTF-8 never uses, a bare space, and the first two bytes of a three-byte
    // character. Each must give no value at all.
    for (const QByteArray &broken : {QByteArray("%zz"), QByteArray("a%4"), QByteArray("%C0%80"), QByteArray("%FF"),
                                     QByteArray("a b"), QByteArray("%E2%82")})
        QVERIFY2(!decodeField(broken), broken.constData());
}

// Another launcher may be writing a record of its own repair while this one forgets the record
// its window showed: the record goes only under the saves' lock, and stays while another
// launcher holds it.
void SavesNoticeTest::aRecordIsForgottenOnlyUnderTheSavesLock()
{
    SavesRepairReport report;
    report.undone = QStringList{QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId)};
    QVERIFY(QDir().mkpath(backupsRoot()));
    {
        // This block ends the lock before the other launcher tries for it. Held any longer, it
        // would make the tryLock below fail.
        SavesLock lock(m_userData);
        QVERIFY(lock.lock(nullptr));
        QVERIFY(writeRepairRecord(m_userData, report));
    }
    // A second lock object on the same file plays the other launcher. With a timeout of 0 it
    // answers at once instead of waiting.
    LockFile otherLauncher(SavesLock::path(m_userData));
    QCOMPARE(otherLauncher.tryLock(0), LockFile::Outcome::Taken);
    // The bytes handed over say which record was shown, so the removal can be limited to that
    // content. Here they match exactly, so the refusal comes from the lock alone.
    QVERIFY(!forgetRepairRecord(m_userData, repairRecordBytes(report)));
    QVERIFY(QFileInfo::exists(recordPath()));

    otherLauncher.unlock();
    QVERIFY(forgetRepairRecord(m_userData, repairRecordBytes(report)));
    QVERIFY(!QFileInfo::exists(recordPath()));
}

void SavesNoticeTest::eachLaunchersNoticeIsToldUntilSeen_data()
{
    QTest::addColumn<bool>("earlierSeen"); // the second launcher's window showed the first notice
    QTest::addColumn<bool>("laterSeen");   // and its own
    QTest::newRow("neither seen") << false << false;
    QTest::newRow("the earlier seen") << true << false;
    QTest::newRow("the later seen") << false << true;
    QTest::newRow("both seen") << true << true;
}

// Two restores cut short, each repaired by a launcher of its own: the first launcher tells its
// notice behind a covered window and is killed; the second, which repairs the next one, tells
// both, the earlier first, each with its own safety copy. Each stays on the disk until a window
// has shown it, whichever was seen.
void SavesNoticeTest::eachLaunchersNoticeIsToldUntilSeen()
{
#ifndef Q_OS_LINUX
    QSKIP("the restores are cut short by ending forked processes");
#else
    QFETCH(bool, earlierSeen);
    QFETCH(bool, laterSeen);
    buildSaves();
    const QString backup = buildOneSlotBackup();
    // One launcher with the signals it sent. The spy is declared after the manager and is
    // therefore destroyed first, while the object it watches still exists.
    struct Launcher
    {
        std::unique_ptr<SaveManager> manager;
        std::unique_ptr<QSignalSpy> told;
        QString message(qsizetype i) const { return told->at(i).at(1).toString(); }
        // The third argument of the signal is the notice's serial, which noticeShown takes to know
        // which of several notices a window has shown.
        qint64 notice(qsizetype i) const { return told->at(i).at(2).toLongLong(); }
    };
    // Returned by value, yet the spy stays attached: moving the unique pointers does not move the
    // manager they own.
    const auto start = [this] {
        Launcher launcher;
        launcher.manager = std::make_unique<SaveManager>();
        launcher.manager->setRussian(false);
        launcher.manager->setClock([] { return fixedNow; });
        launcher.told = std::make_unique<QSignalSpy>(launcher.manager.get(), &SaveManager::operationFinished);
        launcher.manager->setGame(&m_profile, m_userData);
        return launcher;
    };
    // Reads the copy's path from the record on disk and not from a message. An index past the end
    // gives an empty report, hence an empty path, which the checks below reject.
    const auto safetyCopyOf = [](const QString &userData, qsizetype notice) {
        return QDir::toNativeSeparators(readRepairRecord(userData).notices.value(notice).safetyCopy);
    };

    QVERIFY(restoreEndingBetweenTheMoves(m_userData, backup));
    Launcher first = start();
    QTRY_COMPARE_WITH_TIMEOUT(first.told->size(), 1, TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*first.manager), TestSupport::kWaitBoundMs);
    const QString earlierSafety = safetyCopyOf(m_userData, 0);
    QVERIFY(!earlierSafety.isEmpty());
    QVERIFY2(first.message(0).endsWith(earlierSafety), qPrintable(first.message(0)));

    // The first launcher is still alive and has shown nothing, so its record is on disk when this
    // second restore is cut short and later repaired.
    QVERIFY(restoreEndingBetweenTheMoves(m_userData, backup));
    Launcher second = start();
    // Both are told at once, as the repair ends.
    QTRY_VERIFY_WITH_TIMEOUT(!second.told->isEmpty(), TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*second.manager), TestSupport::kWaitBoundMs);
    QCOMPARE(second.told->size(), 2);
    const QString laterSafety = safetyCopyOf(m_userData, 1);
    // Two different copies show that the second notice was added beside the first and neither
    // replaced it nor was merged into it.
    QVERIFY(!laterSafety.isEmpty() && laterSafety != earlierSafety);
    // The second launcher did not make this repair. It words the earlier notice from the record,
    // and the text must match to the letter.
    QCOMPARE(second.message(0), first.message(0));
    QVERIFY2(second.message(1).endsWith(laterSafety), qPrintable(second.message(1)));
    QCOMPARE(second.manager->repairNoticeSerial(), second.notice(1)); // the page keeps the latest

    // Starts with both messages in the order they were told and loses each one shown, so what
    // remains is exactly what the next start should tell.
    QStringList untold{second.message(0), second.message(1)};
    // Each pair joins a row's flag to the position of its notice: 0 for the earlier and 1 for the
    // later.
    for (const auto &[seen, notice] : {std::pair{earlierSeen, 0}, std::pair{laterSeen, 1}}) {
        if (seen) {
            second.manager->noticeShown(second.notice(notice));
            untold.removeOne(second.message(notice));
        }
    }
    // The records go one removal after another, on the pool: none is ever taken beyond those seen.
    QTRY_VERIFY_WITH_TIMEOUT(readRepairRecord(m_userData).notices.size() <= untold.size(),
                             TestSupport::kWaitBoundMs);
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    // The wait above accepts that number or fewer. The exact count is taken only after the pool is
    // empty, so a removal too many is caught as well.
    QCOMPARE(readRepairRecord(m_userData).notices.size(), untold.size());
    first.manager.reset(); // killed: its window never showed the notice
    second.manager.reset();

    Launcher next = start();
    QTRY_VERIFY_WITH_TIMEOUT(!next.manager->isChangingFiles(), TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(*next.manager), TestSupport::kWaitBoundMs);
    QCOMPARE(next.told->size(), untold.size());
    // Compared by position, so the order is tested too. The sizes were found equal just before,
    // which keeps the index within what was told.
    for (qsizetype i = 0; i < untold.size(); ++i)
        QCOMPARE(next.message(i), untold[i]);
#endif
}

// A repair that meets again what a notice not yet seen tells (an item it still cannot settle)
// tells it once; what settles it later is a notice of its own, told after.
void SavesNoticeTest::aFailureMetAgainIsToldOnce()
{
#ifndef Q_OS_LINUX
    QSKIP("the restore is cut short by ending a forked process");
#else
    buildSaves();
    QVERIFY(restoreEndingBetweenTheMoves(m_userData, buildOneSlotBackup()));
    // Refuses each move it is asked for, so the repair meets the same unsettled item however many
    // times it tries.
    const FolderMove busy = [](const QString &, const QString &) { return Platform::failure(EBUSY); };
    const QString item = QDir::toNativeSeparators(QStringLiteral("1000/savedata/") + titleId);

    QList<SavesRepairReport> notices;
    // Two passes stand for two starts. The second finds both the journal and the untold record of
    // the first, and must still leave one notice, in the list given back and on disk.
    for (int start = 0; start < 2; ++start) {
        QCOMPARE(repairSaves(m_userData, {titleId}, fixedNow, busy, nullptr, {}, {}, &notices).failed,
                 QStringList{item});
        QCOMPARE(notices.size(), 1);
        QCOMPARE(readRepairRecord(m_userData).notices.size(), 1);
    }
    // The journal outlives both failed passes. Without it the next repair could not complete the
    // restore.
    QVERIFY(!journalText(m_userData).isEmpty());

    // The same repair with real moves, so the obstacle is gone and the item can be settled.
    const SavesRepairReport later =
        repairSaves(m_userData, {titleId}, fixedNow, moveFolderThrough, nullptr, {}, {}, &notices);
    QCOMPARE(later.completed, QStringList{item});
    // The failure is kept although the item is now settled, because no window has shown it. The
    // success follows as a second notice and does not repeat the failure.
    QCOMPARE(notices.size(), 2);
    QCOMPARE(notices[0].failed, QStringList{item});
    QCOMPARE(notices[1].completed, QStringList{item});
    QVERIFY(notices[1].failed.isEmpty());
    // The disk must hold the same two notices in the same order as the caller was given, so a
    // start after this one would tell them alike.
    QCOMPARE(repairRecordBytes(readRepairRecord(m_userData).notices), repairRecordBytes(notices));
#endif
}


// The Q_OBJECT class is declared in a .cpp file, so the code moc generates for it has to be
// included in this same file, after the class. Without that include its meta-object would be
// missing when linking.
SAVES_TEST_MAIN(SavesNoticeTest)

#include "tst_savesnotice.moc"
