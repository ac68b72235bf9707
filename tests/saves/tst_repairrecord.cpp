// The repair's notice record on the disk: written whole and read back whole, every enum by its
// name, records of every earlier version still read, and a record that cannot be read told from
// its kind in the language shown, at its first telling and at every later one.

#include "game/filefailure.h"
#include "game/lockfile.h"
#include "game/openfile.h"
#include "game/systemcode.h"
#include "saves/repairrecord_p.h"
#include "saves/savelayout.h"
#include "saves/savemessages_p.h"
#include "saves/saverepair.h"
#include "scopedlocalappdata.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Launcher;

namespace {

const QString titleId = QStringLiteral("CUSA00001");
const QDateTime fixedNow(QDate(2026, 1, 2), QTime(3, 4, 5));

// Which form the reasons of a report take: as a record of version 2 wrote them (the record's
// own write failure in English words), or as records since.
enum class Reasons { AsRecords, AsVersion2Wrote };

// A report with every field set: each list, place and text, a reason nested three deep with a
// name that is no valid text, another launcher's lock from another computer, a journal that
// could not be read and a record that could not be written.
SavesRepairReport everyField(Reasons reasons)
{
    const QString root = QStringLiteral("C:/Games/Cindral/user");
    const QString odd = QStringLiteral("1000/savedata/CUSA00001") + QChar(char16_t(0xDCFF));
    SavesRepairReport report;
    report.completed = {QStringLiteral("1000\\savedata\\CUSA00001")};
    report.undone = {QStringLiteral("2000\\savedata\\CUSA00001")};
    report.failed = {odd};
    report.missing = {QStringLiteral("3000\\savedata\\CUSA00001")};
    report.gameWroteAnew = {QStringLiteral("4000\\savedata\\CUSA00001")};
    report.earlierSaves = {{QStringLiteral("4000\\savedata\\CUSA00001"),
                            root + QStringLiteral("/savedata_backups/20260102_030405_replaced")}};
    report.keptAsBackups = {root + QStringLiteral("/savedata_backups/20260102_030405_replaced_2")};
    report.waitingAside = {{QStringLiteral("5000\\savedata\\CUSA00001"),
                            root + QStringLiteral("/home/5000/savedata/CUSA00001.replaced-20260102_030405")}};
    report.safetyCopy = root + QStringLiteral("/savedata_backups/20260102_030405_before_restore");
    report.putAwayJournal =
        root + QStringLiteral("/savedata_backups/.launcher-restore-journal.damaged-20260102_030405");

    FileFailure removal =
        FileFailure::at(FileStep::RemovingAFolder, root + QStringLiteral("/savedata_backups/.partial-x/1000"),
                        {SystemCode::Kind::Win32, 32, {}});
    FileFailure copy =
        FileFailure::at(FileStep::CopyingAFile, odd,
                        {SystemCode::Kind::Errno, 28, QStringLiteral("No space left on device")});
    copy.leftCopy = root + QStringLiteral("/savedata_backups/.partial-x");
    copy.removal = std::make_shared<const FileFailure>(removal);
    report.error =
        SavesFailure::of(SavesFailure::Kind::NotKept,
                         root + QStringLiteral("/home/1000/savedata/CUSA00001.replaced-20260102_030405"));
    report.error.cause = std::make_shared<const SavesFailure>(SavesFailure::of(copy));

    SavesFailure lock = SavesFailure::of(SavesFailure::Kind::Lock);
    lock.restoring = true;
    lock.lock.outcome = LockFile::Outcome::HeldFromAnotherComputer;
    lock.lock.holder = {4242, QStringLiteral("launcher"), QStringLiteral("studio-pc"), "0123", "4567"};
    lock.lock.fileName = root + QStringLiteral("/savedata_backups/.launcher-saves.lock");
    report.asideLeft = {{{QStringLiteral("6000\\savedata\\CUSA00001"),
                          root + QStringLiteral("/home/6000/savedata/CUSA00001.replaced-20260102_030405")}},
                        lock};

    const OpenFailure denied{OpenFailure::Kind::System,
                             {SystemCode::Kind::Errno, 13, QStringLiteral("Permission denied")}};
    report.journalProblem = {JournalProblem::Kind::Unreadable, {}, denied};
    report.recordProblem.kind = RepairRecordProblem::Kind::NotWritten;
    if (reasons == Reasons::AsVersion2Wrote) {
        report.journalProblem.detail = QStringLiteral("Permission denied");
        report.recordProblem.detail =
            QStringLiteral("cannot replace the file C:\\Games\\x: the disk is full (Win32 39)");
    } else {
        report.recordProblem.writeFailure = FileFailure::at(
            FileStep::ReplacingTheFile, QStringLiteral("C:/Games/x"), {SystemCode::Kind::Win32, 39, {}});
    }
    return report;
}

// Two repairs of two restores of one item, oldest first, as two launchers told them.
QList<SavesRepairReport> twoNotices()
{
    const QString backups = QStringLiteral("C:/Games/Cindral/user/savedata_backups/");
    SavesRepairReport earlier;
    earlier.completed = {QStringLiteral("1000\\savedata\\CUSA00001")};
    earlier.safetyCopy = backups + QStringLiteral("20260102_030405_before_restore");
    SavesRepairReport later;
    later.completed = earlier.completed;
    later.undone = {QStringLiteral("2000\\savedata\\CUSA00001")};
    later.safetyCopy = backups + QStringLiteral("20260102_030405_before_restore_2");
    return {earlier, later};
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(LAUNCHER_TEST_DATA "/records/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray utf16Hex(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2).toHex();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class RepairRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void aRecordReadsBackWhole();
    void aRecordOfNamesNoBuildWroteIsNotRead_data();
    void aRecordOfNamesNoBuildWroteIsNotRead();
    void recordsOfEveryVersionRead_data();
    void recordsOfEveryVersionRead();
    void anUnreadableRecordIsToldInTheLanguageShown_data();
    void anUnreadableRecordIsToldInTheLanguageShown();
    void aRecordKeepsEachNoticeApart();
    void aRecordOfSeveralNoticesIsReadWholeOrNotAtAll_data();
    void aRecordOfSeveralNoticesIsReadWholeOrNotAtAll();

private:
    QString recordPath() const { return repairRecordPath(m_userData); }

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_userData;
};

void RepairRecordTest::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_userData = m_dir->path() + QStringLiteral("/user");
    QVERIFY(QDir().mkpath(m_userData + QStringLiteral("/home")));
    QVERIFY(QDir().mkpath(backupsFolder(m_userData)));
}

void RepairRecordTest::cleanup()
{
    m_dir.reset();
    m_localAppData.reset();
}

void RepairRecordTest::aRecordReadsBackWhole()
{
    const SavesRepairReport report = everyField(Reasons::AsRecords);
    QVERIFY(writeRepairRecord(m_userData, report));
    const RepairRecord read = readRepairRecord(m_userData);
    QCOMPARE(read.state, RepairRecord::State::Read);
    for (const bool russian : {false, true})
        QCOMPARE(repairMessage(read.report, russian), repairMessage(report, russian));
    QCOMPARE(repairRecordBytes(read.report), repairRecordBytes(report));
    // What no sentence shows comes back too.
    const FileFailure &copy = read.report.error.cause->file;
    QCOMPARE(copy.code.systemText, QStringLiteral("No space left on device"));
    QCOMPARE(copy.removal->code, (SystemCode{SystemCode::Kind::Win32, 32, {}}));
    QCOMPARE(read.report.asideLeft.why.lock.holder.hostId, QByteArray("0123"));
    QCOMPARE(read.report.asideLeft.why.lock.holder.bootId, QByteArray("4567"));
    QCOMPARE(read.report.recordProblem.writeFailure.step, FileStep::ReplacingTheFile);
    // The record's own form, every enum by its name: what the reader of every later build takes.
    QCOMPARE(repairRecordBytes(report), fixture(QStringLiteral("repair-notice-v3.txt")));
}

void RepairRecordTest::aRecordOfNamesNoBuildWroteIsNotRead_data()
{
    QTest::addColumn<QByteArray>("record");
    const QByteArray whole = repairRecordBytes(everyField(Reasons::AsRecords));
    QByteArray tooDeep = "launcher-repair-notice\t3\n";
    QByteArray key = "failure";
    for (int depth = 0; depth < 12; ++depth, key += ".cause")
        tooDeep += key + ".kind\tNotKept\n";
    tooDeep += "end\n";

    QTest::newRow("a kind no enum names") << QByteArray(whole).replace("\tNotKept\n", "\tNotKeptAnyMore\n");
    QTest::newRow("a step by its number") << QByteArray(whole).replace("\tCopyingAFile\n", "\t1\n");
    QTest::newRow("the first value, which is never written")
        << QByteArray(whole).replace("\tRemovingAFolder\n", "\tNone\n");
    QTest::newRow("a field twice") << QByteArray(whole).replace(
        "failure.kind\tNotKept\n", "failure.kind\tNotKept\nfailure.kind\tNotKept\n");
    QTest::newRow("a field of no record") << QByteArray(whole).replace("failure.path\t", "failure.place\t");
    QTest::newRow("fields of a reason without its kind")
        << QByteArray(whole).replace("asidefailure.kind\tLock\n", "");
    QTest::newRow("a value in no encoding of the record")
        << QByteArray(whole).replace("\tstudio-pc\n", "\tstudio pc\n");
    QTest::newRow("causes nested deeper than any repair's") << tooDeep;
}

// A record that names what no build of this launcher writes is told as one it does not know,
// never read as another reason.
void RepairRecordTest::aRecordOfNamesNoBuildWroteIsNotRead()
{
    QFETCH(QByteArray, record);
    QVERIFY(record != repairRecordBytes(everyField(Reasons::AsRecords)));
    writeFile(recordPath(), record);
    const RepairRecord read = readRepairRecord(m_userData);
    QCOMPARE(read.state, RepairRecord::State::Damaged);
    QCOMPARE(read.problem.kind, RepairRecordProblem::Kind::Unknown);
}

void RepairRecordTest::recordsOfEveryVersionRead_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<SavesRepairReport>("expected");

    SavesRepairReport first;
    first.completed = {QStringLiteral("1000\\savedata\\CUSA00001")};
    first.error = SavesFailure::of(SavesFailure::Kind::Earlier);
    first.error.earlierText = QStringLiteral("the game is running");
    first.journalProblem = {
        JournalProblem::Kind::OtherSaves, QStringLiteral("9000\\savedata\\CUSA09999"), {}};
    first.failed = {QStringLiteral("2000\\savedata\\CUSA00001")};
    // Texts as UTF-16 units in hex, the journal's problem as the number of its kind, reasons in words.
    const QByteArray firstVersion = "launcher-repair-notice\t1\ncompleted\t" + utf16Hex(first.completed[0]) +
                                    "\nfailed\t" + utf16Hex(first.failed[0]) + "\nerror\t" +
                                    utf16Hex(first.error.earlierText) + "\nproblem\t8\t" +
                                    utf16Hex(first.journalProblem.detail) + '\n';

    QTest::newRow("version 1") << firstVersion << first;
    QTest::newRow("version 2") << fixture(QStringLiteral("repair-notice-v2.txt"))
                               << everyField(Reasons::AsVersion2Wrote);
    QTest::newRow("version 3") << fixture(QStringLiteral("repair-notice-v3.txt"))
                               << everyField(Reasons::AsRecords);
}

// A record a launcher of an earlier version left tells, in either language, what it told then.
void RepairRecordTest::recordsOfEveryVersionRead()
{
    QFETCH(QByteArray, record);
    QFETCH(SavesRepairReport, expected);
    QVERIFY(!record.isEmpty());
    writeFile(recordPath(), record);
    const RepairRecord read = readRepairRecord(m_userData);
    QCOMPARE(read.state, RepairRecord::State::Read);
    for (const bool russian : {false, true})
        QCOMPARE(repairMessage(read.report, russian), repairMessage(expected, russian));
}

void RepairRecordTest::anUnreadableRecordIsToldInTheLanguageShown_data()
{
    QTest::addColumn<bool>("folderInItsPlace"); // else a file whose read fails once it is open
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("a folder in its place") << true << "a folder stands in its place"
                                           << "на её месте папка";
#ifdef Q_OS_LINUX
    QTest::newRow("a read that fails") << false << "a read of it failed part-way"
                                       << "чтение оборвалось с ошибкой";
#endif
}

// The first telling and the telling from the record the repair kept for a later start read the
// same in both languages: the record keeps why as a kind, never as the system's English words.
void RepairRecordTest::anUnreadableRecordIsToldInTheLanguageShown()
{
    QFETCH(bool, folderInItsPlace);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    if (folderInItsPlace)
        QVERIFY(QDir().mkpath(recordPath() + QStringLiteral("/inside")));
    else // opens as a file, and its first read fails (nothing is mapped at address 0)
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), recordPath()));

    const SavesRepairReport first = repairSaves(m_userData, {titleId}, fixedNow);
    QCOMPARE(first.recordProblem.kind, RepairRecordProblem::Kind::Unreadable);
    const QString firstEnglish = repairMessage(first, false);
    const QString firstRussian = repairMessage(first, true);
    QVERIFY2(firstEnglish.contains(QStringLiteral("it cannot be read (%1)").arg(english)),
             qPrintable(firstEnglish));
    QVERIFY2(firstRussian.contains(QStringLiteral("её не удаётся прочитать (%1)").arg(russian)),
             qPrintable(firstRussian));

    const RepairRecord kept = readRepairRecord(m_userData);
    QCOMPARE(kept.state, RepairRecord::State::Read);
    QCOMPARE(repairMessage(kept.report, false), firstEnglish);
    QCOMPARE(repairMessage(kept.report, true), firstRussian);
}

// Each notice of a record of several is read back apart, in its order, and goes on its own once
// seen: the one left is written as a record of one, which a launcher of the version before reads.
void RepairRecordTest::aRecordKeepsEachNoticeApart()
{
    const QList<SavesRepairReport> notices = twoNotices();
    QVERIFY(writeRepairRecord(m_userData, notices));
    QCOMPARE(repairRecordBytes(notices), fixture(QStringLiteral("repair-notice-v4.txt")));
    const RepairRecord read = readRepairRecord(m_userData);
    QCOMPARE(read.state, RepairRecord::State::Read);
    QCOMPARE(read.notices.size(), 2);
    for (qsizetype i = 0; i < notices.size(); ++i)
        QCOMPARE(repairRecordBytes(read.notices[i]), repairRecordBytes(notices[i]));
    QVERIFY(repairRecordBytes(notices.first()).startsWith("launcher-repair-notice\t3\n"));

    QVERIFY(forgetRepairRecord(m_userData, repairRecordBytes(notices.first())));
    QFile left(recordPath());
    QVERIFY(left.open(QIODevice::ReadOnly));
    QCOMPARE(left.readAll(), repairRecordBytes(notices.last()));
    QVERIFY(forgetRepairRecord(m_userData, repairRecordBytes(notices.first()))); // seen twice
    QCOMPARE(readRepairRecord(m_userData).notices.size(), 1);
    QVERIFY(forgetRepairRecord(m_userData, repairRecordBytes(notices.last())));
    QCOMPARE(readRepairRecord(m_userData).state, RepairRecord::State::Absent);
}

void RepairRecordTest::aRecordOfSeveralNoticesIsReadWholeOrNotAtAll_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<RepairRecordProblem::Kind>("problem");
    const QByteArray whole = fixture(QStringLiteral("repair-notice-v4.txt"));
    QVERIFY(whole.endsWith("\nend\n"));
    const qsizetype second = whole.indexOf("\nnext\n");
    QVERIFY(second > 0);
    using Kind = RepairRecordProblem::Kind;
    QTest::newRow("cut before its last line") << whole.chopped(4) << Kind::CutShort;
    QTest::newRow("cut between its notices") << whole.left(second + 6) << Kind::CutShort;
    QTest::newRow("a notice that holds nothing")
        << QByteArray(whole).replace("\nnext\n", "\nnext\nnext\n") << Kind::Unknown;
    QTest::newRow("of a version not yet written")
        << QByteArray(whole).replace("notice\t4\n", "notice\t5\n") << Kind::Unknown;
}

// A record of several notices is told whole or not at all: never as the notices before a cut.
void RepairRecordTest::aRecordOfSeveralNoticesIsReadWholeOrNotAtAll()
{
    QFETCH(QByteArray, record);
    QFETCH(RepairRecordProblem::Kind, problem);
    writeFile(recordPath(), record);
    const RepairRecord read = readRepairRecord(m_userData);
    QCOMPARE(read.state, RepairRecord::State::Damaged);
    QCOMPARE(read.problem.kind, problem);
    QVERIFY(read.notices.isEmpty());
}

QTEST_GUILESS_MAIN(RepairRecordTest)
#include "tst_repairrecord.moc"
