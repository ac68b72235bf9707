/*
 * Runs the launcher's file helpers against real files, folders, links and FIFOs and checks the
 * disk afterwards as well as the returned value. Before a test row starts, init() swaps in a new
 * temporary folder, and path() turns the relative names used in the tests into paths inside it. A
 * slot whose name ends in _data fills the table that the slot of the same name reads with QFETCH.
 * writeFile() and link() set a scene up, readFile() and entriesOf() tell what became of it, and
 * verifyFailureText() checks a failure's wording. Two tests install callbacks that outlive a call,
 * the walk hook and the revealer's asker, and take them out again so that later tests don't meet
 * them.
 */
#include "game/atomicwrite.h"
#include "game/cancelflag.h"
#include "game/fileeditlock.h"
#include "game/filefailure.h"
#include "game/filetail.h"
#include "game/foldertree.h"
#include "game/formatsize.h"
#include "game/openfile.h"
#include "game/pathrevealer.h"
#include "game/paths.h"
#include "game/systemcode.h"
#include "platform/status.h"
#include "scopedlocalappdata.h"
#include "waitbound.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <utility>

#ifdef Q_OS_UNIX
#include <atomic>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace Launcher;

namespace {

// The checks in here leave only this helper when they fail: the test is marked as failed, but its
// caller goes on with the next line. A scene that was not set up may therefore bring further
// failures after the first one.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // The result is not looked at, because a folder that could not be made lets the open below
    // fail, and that failure names the path.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file that cannot be opened gives a marker text instead of empty bytes, so comparing with
// QByteArray() proves that the file exists and is empty, not merely that nothing could be read.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// The target comes first and need not exist, which the dangling links below rely on. On Unix this
// makes a symbolic link; the FIFO test needs a hard link and calls the system's ::link with char
// pointers instead.
bool link(const QString &target, const QString &linkPath)
{
    return QFile::link(target, linkPath);
}

// The failure's English text, where "*" stands for the system code's words and number.
void verifyFailureText(const FileFailure &failure, const QString &expected)
{
    // Escaping turns the "*" of the expected text into "\*", and only that piece is then swapped
    // for a pattern, so dots and brackets in a path stay literal. "cannot remove the folder
    // /t/keep: *" thus matches an ending such as "not a folder (errno 20)", but not one without a
    // number.
    const QString pattern = QRegularExpression::escape(expected).replace(
        QStringLiteral("\\*"), QStringLiteral(".+ \\((errno|Win32) \\d+\\)"));
    const QString text = failure.text(false);
    // Anchoring makes the whole text count: words before or after the expected message fail the
    // check too.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch(),
             qPrintable(text));
}

} // namespace

// Lets a QVariant carry a SystemCode, which the "code" column of systemCodesInBothLanguages_data()
// and its QFETCH need. The macro has to stand at global scope, outside any namespace, and before
// the first such use.
Q_DECLARE_METATYPE(Launcher::SystemCode)

class TestFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name and runs the tests in the order of declaration. A table
    // and its test are tied only by the _data ending, so both must be renamed together.
    void systemCodesInBothLanguages_data();
    void systemCodesInBothLanguages();
    void init();

    void atomicWriteKeepsBackup();
    void disposableWriteReplacesTheFileAlone();
    void atomicWriteReportsFailedStep_data();
    void atomicWriteReportsFailedStep();
    void atomicWriteGoesThroughALink();
    void editLockRemovesOnlyTheFilesOwnLeftovers();
    void editLockHeldElsewhereRemovesNothing();
    void oneFileReachedThroughALinkAndDirectlySharesOneLock_data();
    void oneFileReachedThroughALinkAndDirectlySharesOneLock();

    void copyFolderCopiesTree();
    void copyFolderReportsFailure_data();
    void copyFolderReportsFailure();

    void isInsideFolder_data();
    void isInsideFolder();
    void removeInsideRefuses_data();
    void removeInsideRefuses();
    void removeInsideDeletesTree();
    void removeInsideTakesLinksAsLinks();
    void fileWorkStopsWhenTold();
    void isReparsePoint();

    void folderStatsCounts();
    void walksStopWhenCancelled();
    void aCancelInTheMiddleOfAFolderStopsTheWalkThere_data();
    void aCancelInTheMiddleOfAFolderStopsTheWalkThere();
    void formatSize_data();
    void formatSize();
    void openRegularFileOpensOnlyFiles_data();
    void openRegularFileOpensOnlyFiles();
#ifdef Q_OS_UNIX
    void aFifoSwappedInIsNeverWaitedOn();
#endif
    void readFileTail_data();
    void readFileTail();
    void readFileTailOfNoFile();
    void revealSaysWhenNothingOpened_data();
    void revealSaysWhenNothingOpened();

private:
    // Belongs to the test object and so spans the whole run, while m_temp is replaced before each
    // row.
    TestSupport::ScopedLocalAppData m_localAppData;
    std::unique_ptr<QTemporaryDir> m_temp;
    // An empty name gives the temporary folder itself, which one test uses to list it. Tests that
    // mean "no path at all" must therefore pass an empty QString on directly and not send it
    // through here.
    QString path(const QString &relative) const
    {
        return m_temp->filePath(relative);
    }
};

// Qt Test calls this before each test function, and before each row of one that has a table. The
// assignment destroys the previous QTemporaryDir, which deletes its folder with all that the last
// row left there.
void TestFiles::init()
{
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
}

// Three writes in a row show that the backup goes back one version only: after "first", "second"
// and an empty content, the backup holds "second" and "first" is gone.
void TestFiles::atomicWriteKeepsBackup()
{
    // Neither "deep" nor "er" exists yet, so the first write has to make both folders itself.
    const QString target = path(QStringLiteral("deep/er/settings.toml"));
    const QString tmp = target + QStringLiteral(".tmp");
    const QString bak = target + QStringLiteral(".bak");

    FileFailure error;
    QVERIFY2(writeFileAtomically(target, "first", &error), qPrintable(error.text(false)));
    QCOMPARE(readFile(target), QByteArray("first"));
    QVERIFY(!QFileInfo::exists(bak));
    QVERIFY(!QFileInfo::exists(tmp));

    // The caller may pass no place for the failure. The same is tried with a failing write in
    // atomicWriteReportsFailedStep().
    QVERIFY(writeFileAtomically(target, "second", nullptr));
    QCOMPARE(readFile(target), QByteArray("second"));
    QCOMPARE(readFile(bak), QByteArray("first"));
    QVERIFY(!QFileInfo::exists(tmp));

    // A file at a temporary-looking name may be another writer's: it is never opened.
    writeFile(tmp, "another writer's");
    // Empty content is a valid save: it must leave an empty file, not a missing one, and still
    // move "second" into the backup.
    QVERIFY(writeFileAtomically(target, QByteArray(), &error));
    QCOMPARE(readFile(target), QByteArray());
    QCOMPARE(readFile(bak), QByteArray("second"));
    QCOMPARE(readFile(tmp), QByteArray("another writer's"));
    // The full listing finds a leftover under any name, which the checks for the one name ending
    // in ".tmp" could not.
    QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("settings.toml"), QStringLiteral("settings.toml.bak"),
                          QStringLiteral("settings.toml.tmp")}));
    // The first and the third write were given this object and both succeeded, so nothing may have
    // been entered in it.
    QVERIFY(!error.failed());
}

// A file that only spares work is replaced whole as any other, with no ".bak" beside it and no
// temporary file left.
void TestFiles::disposableWriteReplacesTheFileAlone()
{
    const QString target = path(QStringLiteral("figures/kept"));
    FileFailure error;
    // The second round is the first with an older version to keep, so a backup would show up
    // there. The lengths go up and then down to zero, so bytes left over from a longer version
    // would be seen as well.
    for (const QByteArray &bytes : {QByteArray("first"), QByteArray("second, longer"), QByteArray()}) {
        QVERIFY2(writeFileAtomically(target, bytes, &error, FileKeeping::Disposable),
                 qPrintable(error.text(false)));
        QCOMPARE(readFile(target), bytes);
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList({QStringLiteral("kept")}));
    }
}

// Each row puts an obstacle in the way of one step. In "step", %1 becomes the target's path and
// "*" stands for the system code. Blocking the target or the backup ends in the same message,
// while a blocked parent fails earlier, before there is a temporary file to put in place.
void TestFiles::atomicWriteReportsFailedStep_data()
{
    QTest::addColumn<QString>("blocked"); // where a folder stands in the way
    QTest::addColumn<QString>("step");

    QTest::newRow("folder at the target")
        << QStringLiteral("settings.toml") << QStringLiteral("cannot replace the file %1: *");
    // The previous version cannot be kept: the save fails rather than lose it.
    QTest::newRow("folder at the backup")
        << QStringLiteral("settings.toml.bak") << QStringLiteral("cannot replace the file %1: *");
    QTest::newRow("file where the parent folder belongs")
        << QStringLiteral("parent") << QStringLiteral("cannot create a temporary file beside %1: *");
}

void TestFiles::atomicWriteReportsFailedStep()
{
    QFETCH(QString, blocked);
    QFETCH(QString, step);

    const bool parentBlocked = blocked == QLatin1String("parent");
    const QString target =
        parentBlocked ? path(QStringLiteral("parent/settings.toml")) : path(QStringLiteral("settings.toml"));
    // With a plain file named "parent", the folder of "parent/settings.toml" can't be made. In the
    // other rows the obstacle is a folder at the blocked name itself.
    if (parentBlocked) {
        writeFile(path(QStringLiteral("parent")), "a file");
    } else {
        // A folder already stands at the target in the first row, so there is no previous version
        // to write, and none to look for further down.
        if (blocked != QLatin1String("settings.toml"))
            writeFile(target, "previous");
        QVERIFY(QDir().mkpath(path(blocked)));
        // A file in the blocking folder shows later that the folder was not emptied to make room
        // for the save.
        writeFile(path(blocked + QStringLiteral("/inside")), "untouched");
    }

    FileFailure error;
    QVERIFY(!writeFileAtomically(target, "new content", &error));
    verifyFailureText(error, step.arg(QDir::toNativeSeparators(target)));
    if (!parentBlocked) {
        // Nothing but what stood there before: no temporary file, no backup copy under way.
        QStringList before = {QStringLiteral("settings.toml"), blocked};
        // When the target itself is blocked, both names are "settings.toml" and must count once.
        // For the backup row the list stays at two: "settings.toml" and "settings.toml.bak".
        // Sorting puts them in the order in which the folder is listed.
        before.removeDuplicates();
        before.sort();
        QCOMPARE(QDir(path(QString())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
    }
    // In the backup row a folder of that name was put there by the test, so only the other rows
    // can ask for its absence.
    if (blocked != QLatin1String("settings.toml.bak"))
        QVERIFY(!QFileInfo::exists(target + QStringLiteral(".bak")));
    if (parentBlocked) {
        QCOMPARE(readFile(path(QStringLiteral("parent"))), QByteArray("a file"));
    } else {
        QCOMPARE(readFile(path(blocked + QStringLiteral("/inside"))), QByteArray("untouched"));
        if (blocked != QLatin1String("settings.toml"))
            QCOMPARE(readFile(target), QByteArray("previous"));
    }
    // The failing path must also work when there is nowhere to report to.
    QVERIFY(!writeFileAtomically(target, "new content", nullptr));
}

// Writing through a link must change the file it leads to. A temporary file simply renamed over
// the link's own path would turn the link into a plain file and leave the linked file with its old
// content.
void TestFiles::atomicWriteGoesThroughALink()
{
    // Dotfiles kept elsewhere: the settings file is a link into that folder.
    const QString kept = path(QStringLiteral("dotfiles/cindral.toml"));
    const QString linkPath = path(QStringLiteral("CindralPC/settings.toml"));
    writeFile(kept, "first");
    QVERIFY(QDir().mkpath(path(QStringLiteral("CindralPC"))));
    if (!link(kept, linkPath))
        QSKIP("this system cannot create symbolic links here");

    FileFailure error;
    QVERIFY2(writeFileAtomically(linkPath, "second", &error), qPrintable(error.text(false)));
    QVERIFY(QFileInfo(linkPath).isSymLink());
    QCOMPARE(QFileInfo(linkPath).canonicalFilePath(), QFileInfo(kept).canonicalFilePath());
    QCOMPARE(readFile(kept), QByteArray("second"));
    // The backup takes the name and the folder of the real file, not those of the link.
    QCOMPARE(readFile(kept + QStringLiteral(".bak")), QByteArray("first"));
    // The link's folder holds the link alone, so neither the backup nor a temporary file was made
    // beside it.
    QCOMPARE(QDir(path(QStringLiteral("CindralPC")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList(QStringLiteral("settings.toml")));

    // A link to a file that is gone has nothing to update: it stays as it is, and so does the rest.
    QVERIFY(QFile::remove(kept));
    // With its target removed, the link is dangling. The write neither creates the missing file
    // nor replaces the link, and the message names the missing target so that the user can tell
    // which file is meant.
    QVERIFY(!writeFileAtomically(linkPath, "third", &error));
    QCOMPARE(error.kind, FileFailure::Kind::LinkLeadsNowhere);
    QVERIFY2(error.text(false).contains(QDir::toNativeSeparators(kept)), qPrintable(error.text(false)));
    QVERIFY(QFileInfo(linkPath).isSymLink());
    QVERIFY(!QFileInfo::exists(kept));
    // The backup left by the second write is still the only file here: the refused write made no
    // temporary file and did not touch it.
    QCOMPARE(QDir(path(QStringLiteral("dotfiles"))).entryList(QDir::Files | QDir::Hidden),
             QStringList(QStringLiteral("cindral.toml.bak")));
}

namespace {

// Everything directly in folder, hidden entries included, by name.
QStringList entriesOf(const QString &folder)
{
    // The System flag is needed for dangling links and FIFOs to be listed on Unix. Sorting by Name
    // alone respects case, as QStringList::sort() does. Ignoring case would put an ending "89a"
    // before "89AB", while the sorted expectation has them the other way round.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

} // namespace

// Taking the lock clears what earlier writers left behind. The names here mark out what counts:
// the file's own name, then ".tmp." or ".bak.", then exactly twelve lower-case letters or digits
// and nothing more, and only for a plain file directly in that folder.
void TestFiles::editLockRemovesOnlyTheFilesOwnLeftovers()
{
    const QString folder = path(QStringLiteral("CindralPC"));
    const QString target = folder + QStringLiteral("/settings.toml");
    writeFile(target, "current");
    // What writers killed mid-write leave: a temporary file and a backup copy under way.
    const QStringList leftovers = {QStringLiteral("settings.toml.bak.k2x9c0a7m4qz"),
                                   QStringLiteral("settings.toml.tmp.0123456789ab")};
    // Names alike, yet nothing a writer of settings.toml makes: another file's, another version's
    // fixed names, parts of the wrong length or letters, and a folder of a leftover's name.
    const QStringList others = {QStringLiteral("other.toml.tmp.0123456789ab"),
                                QStringLiteral("settings.toml.bak"),
                                QStringLiteral("settings.toml.tmp"),
                                QStringLiteral("settings.toml.tmp.0123456789AB"),
                                QStringLiteral("settings.toml.tmp.0123456789a"),
                                QStringLiteral("settings.toml.tmp.0123456789abc"),
                                QStringLiteral("settings.toml.tmp.0123456789ab.x"),
                                QStringLiteral("settings.toml.tmpx0123456789ab"),
                                QStringLiteral("xsettings.toml.tmp.0123456789ab")};
    for (const QString &name : leftovers + others)
        writeFile(folder + u'/' + name, name.toUtf8());
    // Both names fit the pattern, but one belongs to a folder and the other lies a level deeper.
    // Clearing must neither remove folders nor go down into them.
    writeFile(folder + QStringLiteral("/settings.toml.tmp.aaaaaaaaaaaa/inside"), "kept");
    writeFile(folder + QStringLiteral("/sub/settings.toml.tmp.bbbbbbbbbbbb"), "kept");
    const QString outside = path(QStringLiteral("outside.txt"));
    writeFile(outside, "kept");
    // A link with a leftover's name is no writer's file either: it must stay, and so must the file
    // it points to. Where no link can be made, the rest of the test runs without it.
    const bool linked = link(outside, folder + QStringLiteral("/settings.toml.bak.cccccccccccc"));

    {
        // The lock lives in a scope of its own, so that its destructor has run before the last
        // check asks whether the lock file is gone.
        FileEditLock lock(target);
        FileFailure error;
        QVERIFY2(lock.lock(&error), qPrintable(error.text(false)));
        // While the lock is held its own file is part of the listing. The two leftovers are the
        // only names missing from it.
        QStringList expected =
            others + QStringList{QStringLiteral("settings.toml"), QStringLiteral("settings.toml.lock"),
                                 QStringLiteral("settings.toml.tmp.aaaaaaaaaaaa"), QStringLiteral("sub")};
        if (linked)
            expected.append(QStringLiteral("settings.toml.bak.cccccccccccc"));
        expected.sort();
        QCOMPARE(entriesOf(folder), expected);
    }
    QCOMPARE(readFile(target), QByteArray("current"));
    QCOMPARE(readFile(folder + QStringLiteral("/settings.toml.tmp.aaaaaaaaaaaa/inside")), QByteArray("kept"));
    QCOMPARE(readFile(folder + QStringLiteral("/sub/settings.toml.tmp.bbbbbbbbbbbb")), QByteArray("kept"));
    QCOMPARE(readFile(outside), QByteArray("kept"));
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/settings.toml.lock"))); // gone with the lock
}

// Clearing leftovers is allowed only to the one who holds the lock. An attempt that fails must
// report who is in the way and leave the temporary file, although its name fits the leftover
// pattern.
void TestFiles::editLockHeldElsewhereRemovesNothing()
{
    const QString folder = path(QStringLiteral("CindralPC"));
    const QString target = folder + QStringLiteral("/settings.toml");
    const QString temporary = target + QStringLiteral(".tmp.0123456789ab");
    writeFile(target, "current");
    writeFile(temporary, "a writer's, maybe live");

    // The holder may be writing that very file.
    QLockFile holder(target + QStringLiteral(".lock"));
    // A plain QLockFile on the same name plays the other launcher. It lives to the end of the
    // function, so the attempt below finds the lock taken for its whole duration.
    QVERIFY(holder.tryLock(0));
    {
        FileEditLock lock(target);
        FileFailure error;
        QVERIFY(!lock.lock(&error, 0));
        QCOMPARE(error.kind, FileFailure::Kind::HeldForEditing);
        QVERIFY2(error.text(false).contains(QLatin1String("another launcher")),
                 qPrintable(error.text(false)));
        QVERIFY(QFileInfo::exists(temporary));
    }
}

// The last row has no settings file yet, so the shared lock must come from resolving the folder.
// For a link straight to a file there is no such row: with its target missing that link leads
// nowhere, a case atomicWriteGoesThroughALink() covers.
void TestFiles::oneFileReachedThroughALinkAndDirectlySharesOneLock_data()
{
    QTest::addColumn<QString>("linked"); // what the link stands for: the file, or its folder
    QTest::addColumn<bool>("written");
    QTest::newRow("a link to the file") << "file" << true;
    QTest::newRow("a link to its folder") << "folder" << true;
    QTest::newRow("a link to its folder, the file not written yet") << "folder" << false;
}

// Launchers reaching one settings file by two names take turns on it, and the holder clears
// the temporaries beside the file itself, which only writers under that one lock make.
void TestFiles::oneFileReachedThroughALinkAndDirectlySharesOneLock()
{
    QFETCH(QString, linked);
    QFETCH(bool, written);
    QVERIFY(QDir().mkpath(path(QStringLiteral("dotfiles"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("launcher"))));
    // The folder is resolved, not the file, since canonicalFilePath() gives an empty string for a
    // file that isn't there yet. Resolving is also needed because the temporary folder may itself
    // lie behind a link, and the message checked below names the resolved path.
    const QString real =
        QFileInfo(path(QStringLiteral("dotfiles"))).canonicalFilePath() + QStringLiteral("/cindral.toml");
    QString throughLink;
    bool made = false;
    if (linked == QLatin1String("file")) {
        throughLink = path(QStringLiteral("launcher/settings.toml"));
        made = link(real, throughLink);
    } else {
        throughLink = path(QStringLiteral("launcher/dotfiles/cindral.toml"));
        made = link(path(QStringLiteral("dotfiles")), path(QStringLiteral("launcher/dotfiles")));
    }
    if (!made)
        QSKIP("this system cannot create symbolic links here");
    if (written)
        writeFile(real, "kept");
    const QString realTemporary = real + QStringLiteral(".tmp.0123456789ab");
    writeFile(realTemporary, "a killed writer's");
    // For a link to the file, this lies in the link's folder under the link's name, and clearing
    // must not look there. For a link to the folder it would be the very file just written as
    // realTemporary, so it is made and checked only in the first case.
    const QString besideTheLink = throughLink + QStringLiteral(".tmp.0123456789ab");
    if (linked == QLatin1String("file"))
        writeFile(besideTheLink, "nothing a writer makes");

    // Either name may come first. Each round's locks are released at the end of the loop body,
    // without which the second round could not take its own.
    for (const auto &[first, second] : {std::pair(throughLink, real), std::pair(real, throughLink)}) {
        FileEditLock holder(first);
        FileFailure error;
        QVERIFY2(holder.lock(&error), qPrintable(error.text(false)));
        QVERIFY(QFileInfo(real + QStringLiteral(".lock")).isFile());
        FileEditLock other(second);
        QVERIFY(!other.lock(&error, 0));
        // The message names the real file and its lock, whichever name the caller used.
        QCOMPARE(error.text(false), QStringLiteral("another launcher is writing %1 (it holds %1.lock)")
                                        .arg(QDir::toNativeSeparators(real)));
    }
    QVERIFY(!QFileInfo::exists(realTemporary));
    if (linked == QLatin1String("file"))
        QCOMPARE(readFile(besideTheLink), QByteArray("nothing a writer makes"));
    // Taking the lock must not create the settings file: it exists afterwards only if the test
    // wrote it.
    QCOMPARE(QFileInfo::exists(real), written);
}

void TestFiles::copyFolderCopiesTree()
{
    const QString from = path(QStringLiteral("from"));
    const QString to = path(QStringLiteral("to"));
    writeFile(from + QStringLiteral("/a.bin"), "12345");
    writeFile(from + QStringLiteral("/.hidden"), "hid");
    writeFile(from + QStringLiteral("/sub/deeper/b.bin"), "1234567");
    QVERIFY(QDir().mkpath(from + QStringLiteral("/empty")));
    // Three days back is far enough from now to tell a kept modification time from the time of the
    // copy.
    const QDateTime stamp = QDateTime::currentDateTimeUtc().addDays(-3);
    {
        QFile file(from + QStringLiteral("/a.bin"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    writeFile(path(QStringLiteral("outside/precious")), "keep");
    QVERIFY(link(path(QStringLiteral("outside")), from + QStringLiteral("/folderLink")));
    QVERIFY(link(from + QStringLiteral("/a.bin"), from + QStringLiteral("/fileLink")));
    // Links, and the pipe below, are to be left out of the copy. This one points back to the top
    // of the tree being walked.
    QVERIFY(link(from, from + QStringLiteral("/sub/loop"))); // a walk through it would never end
#ifdef Q_OS_UNIX
    QCOMPARE(::mkfifo(QFile::encodeName(from + QStringLiteral("/pipe")).constData(), 0600), 0);
#endif
    // The target exists already: same-name files are overwritten, others stay.
    writeFile(to + QStringLiteral("/a.bin"), "old content, longer");
    writeFile(to + QStringLiteral("/other"), "stays");

    // The counter starts at 100 to show that the copy adds to it and doesn't reset it. The three
    // files have 5, 3 and 7 bytes, which makes 115; the bytes replaced in the target don't count.
    qint64 copied = 100;
    FileFailure error;
    QVERIFY2(copyFolder(from, to, &error, &copied), qPrintable(error.text(false)));
    QCOMPARE(copied, 100 + 5 + 3 + 7);
    QCOMPARE(readFile(to + QStringLiteral("/a.bin")), QByteArray("12345"));
    QCOMPARE(readFile(to + QStringLiteral("/.hidden")), QByteArray("hid"));
    QCOMPARE(readFile(to + QStringLiteral("/sub/deeper/b.bin")), QByteArray("1234567"));
    QCOMPARE(readFile(to + QStringLiteral("/other")), QByteArray("stays"));
    QVERIFY(QFileInfo(to + QStringLiteral("/empty")).isDir());
    // Compared in whole seconds, since file systems keep times with different precision.
    QCOMPARE(QFileInfo(to + QStringLiteral("/a.bin")).lastModified().toSecsSinceEpoch(),
             stamp.toSecsSinceEpoch());
    // exists() follows a link and is false for a dangling one, so isSymLink() is asked too.
    // Otherwise a link copied with a broken target would go unnoticed.
    for (const char *absent : {"/folderLink", "/fileLink", "/pipe", "/sub/loop"})
        QVERIFY2(!QFileInfo(to + QLatin1String(absent)).exists() &&
                     !QFileInfo(to + QLatin1String(absent)).isSymLink(),
                 absent);

    // An empty source still creates its target, the missing parent "new" included, and adds
    // nothing to the counter.
    QVERIFY(copyFolder(from + QStringLiteral("/empty"), path(QStringLiteral("new/empty")), nullptr, &copied));
    QCOMPARE(copied, 115);
    QVERIFY(QFileInfo(path(QStringLiteral("new/empty"))).isDir());
}

// An obstacle starts with "file:" or "folder:" to say what is put at the path after the colon. In
// a message, %1 is the temporary folder and "*" the system code. The first two rows have no "*": a
// source that is no folder is refused without a system code.
void TestFiles::copyFolderReportsFailure_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("obstacle"); // a file or folder placed before the copy
    QTest::addColumn<QString>("message");

    QTest::newRow("missing source") << "missing"
                                    << "to"
                                    << ""
                                    << "%1/missing is not a folder";
    QTest::newRow("source is a file") << "from/a.bin"
                                      << "to"
                                      << ""
                                      << "%1/from/a.bin is not a folder";
    QTest::newRow("target is a file") << "from"
                                      << "to"
                                      << "file:to"
                                      << "cannot create the folder %1/to: *";
    QTest::newRow("file where a sub-folder belongs") << "from"
                                                     << "to"
                                                     << "file:to/sub"
                                                     << "cannot create the folder %1/to/sub: *";
    QTest::newRow("folder where a file belongs") << "from"
                                                 << "to"
                                                 << "folder:to/a.bin"
                                                 << "cannot copy the file %1/from/a.bin: *";
}

void TestFiles::copyFolderReportsFailure()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, obstacle);
    QFETCH(QString, message);

    writeFile(path(QStringLiteral("from/a.bin")), "12345");
    QVERIFY(QDir().mkpath(path(QStringLiteral("from/sub"))));
    // The prefix is cut off by its length: "file:to/sub" leaves "to/sub". writeFile() also makes
    // the folder "to", so the copy gets past its top folder and fails only at the sub-folder.
    if (obstacle.startsWith(QLatin1String("file:")))
        writeFile(path(obstacle.mid(5)), "in the way");
    else if (obstacle.startsWith(QLatin1String("folder:")))
        QVERIFY(QDir().mkpath(path(obstacle.mid(7))));

    FileFailure error;
    QVERIFY(!copyFolder(path(source), path(target), &error));
    verifyFailureText(error, message.arg(QDir::toNativeSeparators(m_temp->path())));
}

// The answer depends on the paths alone; none of these folders is created. The root counts as
// inside itself here, unlike in removeInside(), which refuses to delete it.
void TestFiles::isInsideFolder_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("inside");

    QTest::newRow("equal") << "/x/sav"
                           << "/x/sav" << true;
    QTest::newRow("child") << "/x/sav"
                           << "/x/sav/a/b" << true;
    QTest::newRow("root with slash") << "/x/sav/"
                                     << "/x/sav/a" << true;
    QTest::newRow("dots") << "/x/sav"
                          << "/x/sav/./a/../b" << true;
    // Comparing the bare beginning would accept this one, since "/x/saves" starts with "/x/sav".
    // The match has to end at a separator.
    QTest::newRow("name merely begins like the root") << "/x/sav"
                                                      << "/x/saves" << false;
    QTest::newRow("parent") << "/x/sav"
                            << "/x" << false;
    // The dots are worked out first: "/x/sav/../other" is "/x/other", which no longer lies under
    // the root.
    QTest::newRow("dots leave the root") << "/x/sav"
                                         << "/x/sav/../other" << false;
    // This root already ends in its separator. Adding another one before comparing would look for
    // "//" and find nothing inside.
    QTest::newRow("filesystem root") << "/"
                                     << "/anything" << true;
#ifndef Q_OS_WIN
    QTest::newRow("case variant is another folder") << "/x/home"
                                                    << "/x/Home/a" << false;
#else
    QTest::newRow("case variant is the same folder") << "C:/x/home"
                                                     << "c:/X/Home/a" << true;
#endif
}

void TestFiles::isInsideFolder()
{
    QFETCH(QString, root);
    QFETCH(QString, path);
    QFETCH(bool, inside);
    // The test slot has the same name and hides the function inside the class, so the namespace
    // has to be spelled out. The same goes for isReparsePoint, formatSize and readFileTail below.
    QCOMPARE(Launcher::isInsideFolder(root, path), inside);
}

// Deleting is refused for the root in any spelling, for paths that leave it, for an empty root or
// path, and for a path that goes through a link. The last kind needs a look at the disk:
// "sav/link/precious" reads as inside, but leads to "outside".
void TestFiles::removeInsideRefuses_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("target");

    QTest::newRow("the root itself") << "sav"
                                     << "sav";
    QTest::newRow("the root with a slash") << "sav"
                                           << "sav/";
    QTest::newRow("the root through dots") << "sav"
                                           << "sav/sub/..";
    QTest::newRow("outside") << "sav"
                             << "outside";
    QTest::newRow("empty root") << ""
                                << "sav/sub";
    QTest::newRow("empty path") << "sav"
                                << "";
    QTest::newRow("sibling that begins like the root") << "sav"
                                                       << "saves";
    QTest::newRow("dots out of the root") << "sav"
                                          << "sav/sub/../../outside";
    QTest::newRow("parent of the root") << "sav"
                                        << "sav/..";
#ifndef Q_OS_WIN
    QTest::newRow("case variant") << "sav"
                                  << "SAV/sub";
#endif
    QTest::newRow("through a link on the way") << "sav"
                                               << "sav/link/precious";
    QTest::newRow("through a link to a folder outside") << "sav"
                                                        << "sav/link/inner";
    // This link leads to "sav/sub", which is inside the root, and is refused all the same: what
    // counts is that a link lies on the way, not where it ends.
    QTest::newRow("through a link that stays inside the root") << "sav"
                                                               << "sav/alias/file";
}

void TestFiles::removeInsideRefuses()
{
    QFETCH(QString, root);
    QFETCH(QString, target);

    // Every file here must survive the refused call.
    const QStringList files = {QStringLiteral("sav/sub/file"), QStringLiteral("saves/file"),
                               QStringLiteral("outside/precious"), QStringLiteral("outside/inner/deep"),
                               QStringLiteral("SAV/sub/file")};
    // Each file holds its own relative name, so the check at the end would also notice files that
    // had been swapped.
    for (const QString &file : files)
        writeFile(path(file), file.toUtf8());
    QVERIFY(link(path(QStringLiteral("outside")), path(QStringLiteral("sav/link"))));
    QVERIFY(link(path(QStringLiteral("sav/sub")), path(QStringLiteral("sav/alias"))));

    // Empty stays empty here, since path() would turn it into the temporary folder. As a root,
    // that folder does contain "sav/sub", and the row would no longer be about an empty root.
    const QString rootPath = root.isEmpty() ? QString() : path(root);
    const QString targetPath = target.isEmpty() ? QString() : path(target);
    FileFailure error;
    QVERIFY(!removeInside(rootPath, targetPath, &error));
    // The message gives both paths as the caller wrote them, dots included, and not in their
    // cleaned form.
    QCOMPARE(error.text(false),
             QStringLiteral("refused: %1 is not inside %2")
                 .arg(QDir::toNativeSeparators(targetPath), QDir::toNativeSeparators(rootPath)));
    for (const QString &file : files)
        QCOMPARE(readFile(path(file)), file.toUtf8());
    QVERIFY(QFileInfo(path(QStringLiteral("sav/link"))).isSymLink());
    QVERIFY(QFileInfo(path(QStringLiteral("sav/alias"))).isSymLink());
}

// The tree holds what a simple removal may trip over: a hidden file, a read-only file, an empty
// folder, nested folders and, on Unix, a FIFO. Its neighbour "keep" must survive.
void TestFiles::removeInsideDeletesTree()
{
    const QString root = path(QStringLiteral("root"));
    writeFile(root + QStringLiteral("/keep"), "keep");
    writeFile(root + QStringLiteral("/tree/.hidden"), "h");
    writeFile(root + QStringLiteral("/tree/a/b/c"), "c");
    writeFile(root + QStringLiteral("/tree/readonly"), "r");
    QVERIFY(QFile::setPermissions(root + QStringLiteral("/tree/readonly"), QFileDevice::ReadOwner));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/tree/empty")));
#ifdef Q_OS_UNIX
    // A FIFO has to be removed by name. A blocking open of it would wait, as nobody has the other
    // end.
    QCOMPARE(::mkfifo(QFile::encodeName(root + QStringLiteral("/tree/pipe")).constData(), 0600), 0);
#endif

    FileFailure error;
    QVERIFY2(removeInside(root, root + QStringLiteral("/tree"), &error), qPrintable(error.text(false)));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tree")));
    QCOMPARE(readFile(root + QStringLiteral("/keep")), QByteArray("keep"));

    // What is already gone counts as removed, even when its parent is missing as well.
    QVERIFY(removeInside(root, root + QStringLiteral("/missing/deeper"), &error));
    QVERIFY(removeInside(root + u'/', root + QStringLiteral("/missing"), nullptr));

    // A plain file is not a tree: it stays, and the folder step fails.
    QVERIFY(!removeInside(root, root + QStringLiteral("/keep"), &error));
    verifyFailureText(error, QStringLiteral("cannot remove the folder %1: *")
                                 .arg(QDir::toNativeSeparators(root + QStringLiteral("/keep"))));
    QCOMPARE(readFile(root + QStringLiteral("/keep")), QByteArray("keep"));
}

// A link is removed itself and never followed. That holds for links found inside a tree and for a
// link that is the target of the call, in contrast to removeInsideRefuses(), where the link is
// only on the way to the target.
void TestFiles::removeInsideTakesLinksAsLinks()
{
    const QString root = path(QStringLiteral("root"));
    writeFile(path(QStringLiteral("outside/precious")), "keep");
    writeFile(path(QStringLiteral("outside/sub/deep")), "keep too");
    writeFile(path(QStringLiteral("lone")), "keep as well");
    QVERIFY(QDir().mkpath(root + QStringLiteral("/tree")));
    QVERIFY(link(path(QStringLiteral("outside")), root + QStringLiteral("/tree/folderLink")));
    QVERIFY(link(path(QStringLiteral("lone")), root + QStringLiteral("/tree/fileLink")));
    QVERIFY(link(path(QStringLiteral("nowhere")), root + QStringLiteral("/tree/dangling")));
    QVERIFY(link(path(QStringLiteral("outside")), root + QStringLiteral("/direct")));
    QVERIFY(link(path(QStringLiteral("nowhere")), root + QStringLiteral("/danglingDirect")));

    FileFailure error;
    QVERIFY2(removeInside(root, root + QStringLiteral("/tree"), &error), qPrintable(error.text(false)));
    QVERIFY2(removeInside(root, root + QStringLiteral("/direct"), &error), qPrintable(error.text(false)));
    QVERIFY2(removeInside(root, root + QStringLiteral("/danglingDirect"), &error),
             qPrintable(error.text(false)));

    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tree")));
    // For a dangling link exists() is false even while the link is there, so only isSymLink()
    // shows that it was removed.
    for (const char *gone : {"/direct", "/danglingDirect"})
        QVERIFY2(!QFileInfo(root + QLatin1String(gone)).isSymLink() &&
                     !QFileInfo::exists(root + QLatin1String(gone)),
                 gone);
    QCOMPARE(readFile(path(QStringLiteral("outside/precious"))), QByteArray("keep"));
    QCOMPARE(readFile(path(QStringLiteral("outside/sub/deep"))), QByteArray("keep too"));
    QCOMPARE(readFile(path(QStringLiteral("lone"))), QByteArray("keep as well"));
}

// The question is about the entry itself and not about what it leads to, so a dangling link
// counts. Plain files, folders, missing paths and an empty path do not.
void TestFiles::isReparsePoint()
{
    writeFile(path(QStringLiteral("file")), "x");
    QVERIFY(link(path(QStringLiteral("file")), path(QStringLiteral("link"))));
    QVERIFY(link(path(QStringLiteral("nowhere")), path(QStringLiteral("dangling"))));
    QVERIFY(Launcher::isReparsePoint(path(QStringLiteral("link"))));
    QVERIFY(Launcher::isReparsePoint(path(QStringLiteral("dangling"))));
    QVERIFY(!Launcher::isReparsePoint(path(QStringLiteral("file"))));
    QVERIFY(!Launcher::isReparsePoint(m_temp->path()));
    QVERIFY(!Launcher::isReparsePoint(path(QStringLiteral("missing"))));
    QVERIFY(!Launcher::isReparsePoint(QString()));
}

// Told to stop, the removal and the count go no further: what is left stays whole.
void TestFiles::fileWorkStopsWhenTold()
{
    const QString root = path(QStringLiteral("root"));
    writeFile(root + QStringLiteral("/tree/a"), "a");
    writeFile(root + QStringLiteral("/tree/sub/b"), "b");
    const CancelFlag stop = true;

    FileFailure error;
    // The flag is set before the call, so not even the first file may go.
    QVERIFY(!removeInside(root, root + QStringLiteral("/tree"), &error, &stop));
    QCOMPARE(error.kind, FileFailure::Kind::Cancelled);
    QCOMPARE(readFile(root + QStringLiteral("/tree/a")), QByteArray("a"));
    QCOMPARE(readFile(root + QStringLiteral("/tree/sub/b")), QByteArray("b"));
    QCOMPARE(folderStats(root, &stop).files, 0);

    // A flag that is not set must change nothing: the count finds both files and the removal takes
    // the whole tree.
    const CancelFlag going = false;
    QCOMPARE(folderStats(root, &going).files, 2);
    QVERIFY2(removeInside(root, root + QStringLiteral("/tree"), &error, &going),
             qPrintable(error.text(false)));
    QVERIFY(!QFileInfo::exists(root + QStringLiteral("/tree")));
}

void TestFiles::folderStatsCounts()
{
    QCOMPARE(folderStats(QString()).files, 0);
    writeFile(path(QStringLiteral("file")), "0123456789");
    // Only a folder can be measured. A file, a missing path or an empty one gives zeros, not an
    // error.
    const FolderStats ofFile = folderStats(path(QStringLiteral("file")));
    QCOMPARE(ofFile.bytes, 0);
    QCOMPARE(ofFile.files, 0);
    QCOMPARE(ofFile.newestModifiedMs, 0);
    QCOMPARE(folderStats(path(QStringLiteral("missing"))).files, 0);

    const QString tree = path(QStringLiteral("tree"));
    QVERIFY(QDir().mkpath(tree));
    QCOMPARE(folderStats(tree).files, 0);

    writeFile(tree + QStringLiteral("/ten"), "0123456789");
    writeFile(tree + QStringLiteral("/sub/.hidden"), "abc");
    // A fixed time in the past, in whole seconds so that a coarse file system can keep it. The
    // hidden file in the sub-folder gets it and "ten" gets a day less, so the newest time has to
    // come from below the top folder.
    const QDateTime newest = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    {
        QFile file(tree + QStringLiteral("/sub/.hidden"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(newest, QFileDevice::FileModificationTime));
        QFile older(tree + QStringLiteral("/ten"));
        QVERIFY(older.open(QIODevice::ReadWrite));
        QVERIFY(older.setFileTime(newest.addDays(-1), QFileDevice::FileModificationTime));
    }
    // The 5000 bytes and the current modification time of this file would show in the totals if a
    // link were followed. The folders of the tree were also just made, so a result equal to
    // "newest" proves that their times are left out.
    writeFile(path(QStringLiteral("outside/big")), QByteArray(5000, 'x'));
    QVERIFY(link(path(QStringLiteral("outside")), tree + QStringLiteral("/folderLink")));
    QVERIFY(link(path(QStringLiteral("outside/big")), tree + QStringLiteral("/fileLink")));
    QVERIFY(link(tree, tree + QStringLiteral("/sub/loop")));

    const FolderStats stats = folderStats(tree);
    // 10 bytes from "ten" and 3 from the hidden file.
    QCOMPARE(stats.bytes, 13);
    QCOMPARE(stats.files, 2);
    QCOMPARE(stats.newestModifiedMs, newest.toMSecsSinceEpoch());
}

// A cancel set before the walk reaches its next file stops it there: the copy fails with
// "cancelled" and has copied nothing more; the count is dropped by its caller.
void TestFiles::walksStopWhenCancelled()
{
    const QString from = path(QStringLiteral("from"));
    writeFile(from + QStringLiteral("/a.bin"), "12345");
    writeFile(from + QStringLiteral("/sub/b.bin"), "1234567");
    CancelFlag cancel(true);

    FileFailure error;
    qint64 copied = 0;
    QVERIFY(!copyFolder(from, path(QStringLiteral("to")), &error, &copied, &cancel));
    QCOMPARE(error.kind, FileFailure::Kind::Cancelled);
    QCOMPARE(copied, 0);
    // A missing folder lists as empty too, so this holds whether or not the copy made its target
    // folder before it stopped.
    QCOMPARE(QDir(path(QStringLiteral("to"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList());
    QCOMPARE(folderStats(from, &cancel).files, 0);

    cancel = false;
    QCOMPARE(folderStats(from, &cancel).files, 2);
    QVERIFY(copyFolder(from, path(QStringLiteral("to")), &error, &copied, &cancel));
    // 5 and 7 bytes. The cancelled copy added nothing to the same counter, so it starts from zero
    // here.
    QCOMPARE(copied, 12);
}

void TestFiles::aCancelInTheMiddleOfAFolderStopsTheWalkThere_data()
{
    QTest::addColumn<bool>("copy");
    QTest::newRow("a copy") << true;
    QTest::newRow("a measurement") << false;
}

// A close that comes while one save's folder of many files is copied or measured ends the walk
// within a file or two, not at the folder's end: the window waits for it.
void TestFiles::aCancelInTheMiddleOfAFolderStopsTheWalkThere()
{
    QFETCH(bool, copy);
    const QString from = path(QStringLiteral("from"));
    const int fileCount = 60;
    // All the files lie in one sub-folder, so a walk that looked at the flag only between folders
    // would run through all sixty before it stopped.
    for (int i = 0; i < fileCount; ++i)
        writeFile(from + QStringLiteral("/SAVE0001/file%1.bin").arg(i), "12345");
    CancelFlag cancel(false);
    const qint64 cancelledAt = 5;
    qint64 visited = 0;
    // The walk passes in how many entries it has visited so far. The hook keeps the last number
    // and sets the flag at the fifth, so the cancel comes at the same place in each run, without a
    // second thread or any timing.
    setWalkStepHook([&](qint64 count) {
        visited = count;
        if (count == cancelledAt)
            cancel = true;
    });
    // The hook refers to local variables and would be called by later walks too, so it has to go
    // even when a check below leaves the function early. The guard is declared after those
    // variables and is therefore destroyed before them.
    const auto unhook = qScopeGuard([] { setWalkStepHook({}); });

    if (copy) {
        FileFailure error;
        QVERIFY(!copyFolder(from, path(QStringLiteral("to")), &error, nullptr, &cancel));
        QCOMPARE(error.kind, FileFailure::Kind::Cancelled);
    } else {
        QVERIFY(folderStats(from, &cancel).files < fileCount);
    }
    // Cancelled at 5, the walk may reach 7 entries at most. The total named in the message is 61:
    // the sixty files and their folder.
    QVERIFY2(visited >= cancelledAt && visited <= cancelledAt + 2,
             qPrintable(QStringLiteral("%1 entries of %2 visited").arg(visited).arg(fileCount + 1)));
}

// The rows sit at the edges between units. Bytes and KB are whole numbers, MB have one decimal
// below 10 and none from there on, GB have two. A negative size stays in bytes. Russian has unit
// names of its own and a decimal comma.
void TestFiles::formatSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");

    // 64 bits wide, since 2560 * mib is 2,684,354,560 and would not fit an int.
    const qint64 mib = 1024 * 1024;
    QTest::newRow("zero") << qint64(0) << "0 B"
                          << "0 Б";
    QTest::newRow("negative") << qint64(-5) << "-5 B"
                              << "-5 Б";
    QTest::newRow("1023") << qint64(1023) << "1023 B"
                          << "1023 Б";
    QTest::newRow("1024") << qint64(1024) << "1 KB"
                          << "1 КБ";
    // 2047 bytes are almost 2 KB, yet the fraction is cut off and not rounded.
    QTest::newRow("KB drops the fraction") << qint64(2047) << "1 KB"
                                           << "1 КБ";
    QTest::newRow("1 MiB - 1") << mib - 1 << "1023 KB"
                               << "1023 КБ";
    QTest::newRow("1 MiB") << mib << "1.0 MB"
                           << "1,0 МБ";
    // The multiplication comes first: mib * 19 / 2 is exactly 9.5 MiB, while 19 / 2 on its own
    // would be the integer 9.
    QTest::newRow("9.5 MiB") << mib * 19 / 2 << "9.5 MB"
                             << "9,5 МБ";
    QTest::newRow("10 MiB") << 10 * mib << "10 MB"
                            << "10 МБ";
    QTest::newRow("1023 MiB") << 1023 * mib << "1023 MB"
                              << "1023 МБ";
    QTest::newRow("1 GiB") << 1024 * mib << "1.00 GB"
                           << "1,00 ГБ";
    QTest::newRow("2.5 GiB") << 2560 * mib << "2.50 GB"
                             << "2,50 ГБ";
}

void TestFiles::formatSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QCOMPARE(Launcher::formatSize(bytes, false), english);
    QCOMPARE(Launcher::formatSize(bytes, true), russian);
}

void TestFiles::openRegularFileOpensOnlyFiles_data()
{
    // The test reads these words by their beginning and end: "link" at the start puts a link at
    // the opened path, and "file" or "fifo" at the end says what is made at the target. "missing"
    // matches none of them, so nothing is made.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // empty: opens and reads "text"

    QTest::newRow("file") << "file" << QString();
    QTest::newRow("link to a file") << "link to file" << QString();
    QTest::newRow("missing") << "missing"
                             << "No such file or directory";
#ifdef Q_OS_UNIX
    QTest::newRow("folder") << "folder"
                            << "file to open is a directory";
    QTest::newRow("FIFO") << "fifo"
                          << "not a regular file";
    QTest::newRow("link to a FIFO") << "link to fifo"
                                    << "not a regular file";
#endif
}

void TestFiles::openRegularFileOpensOnlyFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("opened"));
    // Without a link, target and path are the same, so what is made at the target is opened
    // directly.
    const QString target =
        kind.startsWith(QStringLiteral("link")) ? dir.filePath(QStringLiteral("target")) : path;
    if (kind.endsWith(QStringLiteral("file")))
        writeFile(target, "text");
    if (kind == QStringLiteral("folder"))
        QVERIFY(QDir().mkpath(target));
#ifdef Q_OS_UNIX
    if (kind.endsWith(QStringLiteral("fifo")))
        QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
#endif
    if (target != path)
        QVERIFY(link(target, path));

    QFile file(path);
    QString actual;
    // The FIFOs here have no writer, so an ordinary blocking open would hang the test at this
    // point instead of giving an error.
    const bool opened = openRegularFile(file, &actual);
    QCOMPARE(actual, error);
    QCOMPARE(opened, error.isEmpty());
    if (opened)
        QCOMPARE(file.readAll(), QByteArray("text"));
}

#ifdef Q_OS_UNIX
namespace {

// Whether the thread sleeps in an open() of a path, as Linux tells of its threads: a blocking
// open of a FIFO sleeps there until a writer turns up.
bool sleepsInOpen(pid_t thread)
{
    // Linux keeps a folder for each thread here, named by the kernel's thread number. That is why
    // the reader stores gettid() and not its std::thread id.
    const QString task = QStringLiteral("/proc/self/task/%1/").arg(thread);
    QFile stat(task + QStringLiteral("stat"));
    QFile call(task + QStringLiteral("syscall"));
    // The number is 0 until the reader has started and stored it.
    if (thread == 0 || !stat.open(QIODevice::ReadOnly) || !call.open(QIODevice::ReadOnly))
        return false;
    // The state follows the name, which is in parentheses and may hold any character.
    const QByteArray status = stat.readAll();
    // In "812 (tst_files) S 1 ..." the state is the letter two places after the last closing
    // bracket. Searching from the end gets past a bracket inside the name. "S" is a sleep that a
    // signal can interrupt.
    const qsizetype nameEnd = status.lastIndexOf(") ");
    if (nameEnd < 0 || status.mid(nameEnd + 2, 1) != "S")
        return false;
    bool isNumber = false;
    // The file begins with the number of the system call the thread is blocked in, or with the
    // word "running", which is no number and gives false. State and call are read one after the
    // other and may belong to different moments, so the caller also tries the FIFOs before it
    // believes the answer.
    const long number = call.readAll().split(' ').value(0).toLong(&isNumber);
    return isNumber && (number == SYS_openat
#ifdef SYS_open
                        || number == SYS_open
#endif
                        );
}

// Opens each FIFO for writing without waiting, which succeeds where a reader has it open or waits
// in its open (and lets that reader go). Whether one did.
bool openForWriting(const QStringList &fifos)
{
    // All the FIFOs are tried, even after a hit, since which one the reader sits in is not known.
    bool found = false;
    for (const QString &fifo : fifos) {
        // Without O_NONBLOCK this open would itself wait for a reader. With it, a FIFO that nobody
        // reads gives an error at once.
        const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) {
            ::close(writer);
            found = true;
        }
    }
    return found;
}

} // namespace

// The path turns from a file into a FIFO and back while it is read: a reader that looked at the
// path before opening it would sometimes open the FIFO and wait for a writer.
void TestFiles::aFifoSwappedInIsNeverWaitedOn()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("swapped"));
    // New content is prepared under this name and then renamed over the path. A rename replaces in
    // one step, so the reader finds either a file or a FIFO there, never a gap.
    const QString staged = dir.filePath(QStringLiteral("staged"));
    writeFile(path, "text");

    // These four are shared by two threads without a lock, hence the atomics. The main thread sets
    // "stop", the reader sets the others.
    std::atomic<bool> stop = false;
    std::atomic<bool> readerDone = false;
    std::atomic<int> reads = 0;
    std::atomic<pid_t> readerThread = 0;
    std::thread reader([&] {
        readerThread = ::gettid();
        while (!stop) {
            QFile file(path);
            QString error;
            // Only two outcomes count as a good read: the file opened with its full text, or the
            // FIFO was refused by name. Anything else is not counted but doesn't end the loop.
            if (openRegularFile(file, &error) ? file.readAll() == "text" : error == "not a regular file")
                ++reads;
        }
        readerDone = true;
    });
    // FIFOs are kept under their own names, so that a reader caught in one can be let go.
    QStringList fifos;
    QElapsedTimer swapping;
    swapping.start();
    while (swapping.elapsed() < 1500) {
        writeFile(staged, "text");
        QCOMPARE(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
        const QString fifo = dir.filePath(QStringLiteral("fifo%1").arg(fifos.size()));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        fifos.append(fifo);
        // A second, hard link to the FIFO is what gets renamed over the path. When the path later
        // becomes a file again, the FIFO is still there under its own name, ready to be opened for
        // writing.
        QCOMPARE(::link(QFile::encodeName(fifo).constData(), QFile::encodeName(staged).constData()), 0);
        QCOMPARE(::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0);
    }
    stop = true;

    // A reader that never waits in a FIFO ends by itself once stopped; one caught in a FIFO sleeps
    // in its open. Opening the FIFOs for writing would also find the reader's own brief
    // non-blocking open of one, so that is asked only of a reader seen asleep in an open: a
    // writer then finds it in its FIFO, and lets it go.
    bool caughtInFifo = false;
    const bool settled = QTest::qWaitFor(
        [&] {
            // The order of the three conditions matters: the FIFOs are opened only once the reader
            // is seen asleep in an open. A hit is remembered, because the same open wakes the
            // reader, which then ends like one that was never caught.
            caughtInFifo = !readerDone && sleepsInOpen(readerThread) && openForWriting(fifos);
            return readerDone || caughtInFifo;
        },
        TestSupport::kWaitBoundMs);
    // A reader that neither ended nor was found asleep in a FIFO within the bound does not pass
    // either.
    const bool endedByItself = settled && !caughtInFifo;
    // Opening a FIFO helps only while the reader is waiting in it, so it is repeated until the
    // reader is done. As "stop" is set, a reader that gets free leaves its loop at the next check.
    for (const QDeadlineTimer bound(TestSupport::kWaitBoundMs); !readerDone && !bound.hasExpired();) {
        openForWriting(fifos);
        QThread::msleep(10);
    }
    // Joining a thread that is still blocked would hang the run, and destroying a std::thread that
    // was neither joined nor detached ends the program.
    if (!readerDone) {
        reader.detach();
        QFAIL("the reader could not be let go");
    }
    // The join comes before the checks, since a failing check returns at once and must not leave
    // the thread running.
    reader.join();
    QVERIFY2(endedByItself, "the reader waited in a FIFO");
    // Guards against passing with a reader that never had a result to judge.
    QVERIFY(reads > 0);
}
#endif

void TestFiles::readFileTail_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<qint64>("maxBytes");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<QString>("tail");

    const QByteArray three("one\ntwo\nthree\n"); // 14 bytes
    QTest::newRow("shorter than maxBytes") << three << qint64(100) << 10 << "one\ntwo\nthree\n";
    QTest::newRow("exactly maxBytes keeps the first line")
        << three << qint64(14) << 10 << "one\ntwo\nthree\n";
    // The last 13 bytes start at "ne", the rest of a cut line, which is dropped up to its line
    // end.
    QTest::newRow("one byte short drops the cut line") << three << qint64(13) << 10 << "two\nthree\n";
    // The last 10 bytes start exactly at "two". Even so that line is dropped: whenever the file is
    // longer than maxBytes, the text up to the first line end goes.
    QTest::newRow("cut just after a line end still drops a line") << three << qint64(10) << 10 << "three\n";
    // Splitting at line ends gives "one", "two", "three" and an empty last piece. The last two of
    // them, joined again, are "three" and its line end.
    QTest::newRow("the trailing empty piece counts as a line") << three << qint64(100) << 2 << "three\n";
    QTest::newRow("last lines only") << QByteArray("a\nb\nc\nd") << qint64(100) << 2 << "c\nd";
    QTest::newRow("CRLF") << QByteArray("one\r\ntwo\r\nthree\r\n") << qint64(100) << 10
                          << "one\ntwo\nthree\n";
    // The 12 bytes are "two" and "three" with two-byte line ends, 5 and 7. The first line goes as
    // cut, and the other gets a plain line end.
    QTest::newRow("CRLF cut") << QByteArray("one\r\ntwo\r\nthree\r\n") << qint64(12) << 10 << "three\n";
    // Without a line end there is nowhere to stop dropping, so the piece is kept rather than
    // giving nothing.
    QTest::newRow("no LF at all keeps the cut text") << QByteArray("abcdefghij") << qint64(4) << 10 << "ghij";
    QTest::newRow("invalid UTF-8 is replaced") << QByteArray("ok \xff!") << qint64(100) << 10 << "ok \uFFFD!";
    QTest::newRow("no lines wanted") << three << qint64(100) << 0 << "";
    QTest::newRow("empty file") << QByteArray() << qint64(100) << 10 << "";
}

void TestFiles::readFileTail()
{
    QFETCH(QByteArray, content);
    QFETCH(qint64, maxBytes);
    QFETCH(int, maxLines);
    QFETCH(QString, tail);

    writeFile(path(QStringLiteral("log.txt")), content);
    QCOMPARE(Launcher::readFileTail(path(QStringLiteral("log.txt")), maxBytes, maxLines), tail);
}

// A missing file and a folder both read as empty text, not as an error.
void TestFiles::readFileTailOfNoFile()
{
    QCOMPARE(Launcher::readFileTail(path(QStringLiteral("missing")), 100, 10), QString());
    QCOMPARE(Launcher::readFileTail(m_temp->path(), 100, 10), QString());
}

// "asked" and "failed" are separate answers: reveal() returns at once whether the desktop was
// asked, while a refusal by the desktop comes later as a signal. "answers no" therefore has both
// true. An empty path is the one case that is not asked and not reported either.
void TestFiles::revealSaysWhenNothingOpened_data()
{
    QTest::addColumn<QString>("target");   // relative to the temporary folder; "" for no path
    QTest::addColumn<QString>("selected"); // a file to select in the target folder; "" for none
    QTest::addColumn<QString>("desktop");  // "refuses", "answers no", "answers yes"
    QTest::addColumn<bool>("gameLog");
    QTest::addColumn<bool>("asked");    // what reveal() returns
    QTest::addColumn<QString>("shown"); // what the desktop was asked to show; "" for nothing
    QTest::addColumn<bool>("failed");

    QTest::newRow("shown") << "folder"
                           << ""
                           << "answers yes" << false << true << "folder" << false;
    QTest::newRow("no tool to ask") << "folder"
                                    << ""
                                    << "refuses" << false << false << "folder" << true;
    QTest::newRow("no application answers") << "folder"
                                            << ""
                                            << "answers no" << false << true << "folder" << true;
    QTest::newRow("the game's log") << "folder/game.log"
                                    << ""
                                    << "answers no" << true << true << "folder/game.log" << true;
    QTest::newRow("missing path") << "missing"
                                  << ""
                                  << "answers yes" << false << false << "" << true;
    QTest::newRow("no path") << ""
                             << ""
                             << "answers yes" << false << false << "" << false;
    // A folder asked for with its file selected: the failure names the folder, as asked.
    QTest::newRow("folder with its file selected")
        << "folder"
        << "folder/game.log"
        << "answers no" << true << true << "folder/game.log" << true;
    // With the file not there yet, its folder is what the desktop is asked to show, so the user
    // still gets to the right place.
    QTest::newRow("folder whose file is not there yet") << "folder"
                                                        << "folder/later.log"
                                                        << "refuses" << true << false << "folder" << true;
    QTest::newRow("missing folder") << "missing"
                                    << "missing/game.log"
                                    << "answers yes" << true << false << "" << true;
}

void TestFiles::revealSaysWhenNothingOpened()
{
    QFETCH(QString, target);
    QFETCH(QString, selected);
    QFETCH(QString, desktop);
    QFETCH(bool, gameLog);
    QFETCH(bool, asked);
    QFETCH(QString, shown);
    QFETCH(bool, failed);

    writeFile(path(QStringLiteral("folder/game.log")), "log");
    PathRevealer &revealer = PathRevealer::instance();
    // The desktop answers from a thread of its own, as the platform's tools do.
    std::thread answering;
    QString askedToShow;
    // Takes the place of the real desktop call. Returning false means that nobody could be asked,
    // and then "finished" is not called. With true, the answer follows through "finished" from the
    // other thread.
    revealer.setAsker([&](const QString &shownPath, std::function<void(bool)> finished) {
        askedToShow = shownPath;
        if (desktop == QLatin1String("refuses"))
            return false;
        // "finished" is copied into the thread, since the parameter ends with this call. The
        // "shown" in here is a new bool and not the path from the table.
        answering =
            std::thread([finished, shown = desktop == QLatin1String("answers yes")] { finished(shown); });
        return true;
    });
    // The spy has to be connected before the call, or a failure reported straight away would be
    // missed.
    QSignalSpy failures(&revealer, &PathRevealer::failed);
    const QString full = target.isEmpty() ? QString() : path(target);
    const auto kind = gameLog ? PathRevealer::Kind::GameLog : PathRevealer::Kind::Other;

    QCOMPARE(selected.isEmpty() ? revealer.reveal(full, kind) : revealer.revealIn(full, path(selected), kind),
             asked);
    // There is a thread only in the rows where the desktop answers. After the join its answer has
    // been handed over, which the branch for "nothing failed" below needs: one round of events is
    // then enough.
    if (answering.joinable())
        answering.join();
    // An empty "shown" must not go through path(), which would make it the temporary folder.
    QCOMPARE(askedToShow, shown.isEmpty() ? QString() : path(shown));
    if (failed) {
        // Waits with events running, as the signal may arrive only when this thread handles the
        // posted answer. Then the arguments are checked: the path as it was asked for, whether it
        // was missing, and whether it was the game's log.
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, TestSupport::kWaitBoundMs);
        QCOMPARE(failures.at(0).at(0).toString(), QDir::toNativeSeparators(full));
        QCOMPARE(failures.at(0).at(1).toBool(), target == QLatin1String("missing"));
        QCOMPARE(failures.at(0).at(2).toBool(), gameLog);
    } else {
        // The answer is posted back to this thread: once it was handled, nothing was said.
        QCoreApplication::processEvents();
        QCOMPARE(failures.size(), 0);
    }
    // The revealer is one object for the whole process, and the asker refers to local variables of
    // this function.
    revealer.setAsker({});
}

void TestFiles::systemCodesInBothLanguages_data()
{
    QTest::addColumn<SystemCode>("code");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    using Kind = SystemCode::Kind;
    // Plain char pointers keep the table a simple static array. The Russian text is UTF-8 and
    // becomes a QString only through fromUtf8() in the loop below.
    struct Row
    {
        const char *tag;
        Kind kind;
        int number;
        const char *english;
        const char *russian;
    };
    // The codes file work meets have words of their own in either numbering, on any system; the
    // system's text would be English on a Russian Linux and a number alone says nothing.
    static const Row rows[] = {
        {"no space", Kind::Errno, 28, "no space left on the disk (errno 28)",
         "на диске не осталось места (код ошибки 28)"},
        {"read-only file system", Kind::Errno, 30, "the file system is read-only (errno 30)",
         "диск доступен только для чтения (код ошибки 30)"},
        {"permission denied", Kind::Errno, 13, "permission denied (errno 13)",
         "доступ запрещён (код ошибки 13)"},
        {"busy", Kind::Errno, 16, "the file or folder is busy (errno 16)",
         "файл или папка заняты (код ошибки 16)"},
        {"exists", Kind::Errno, 17, "it exists already (errno 17)", "уже существует (код ошибки 17)"},
        {"not empty", Kind::Errno, 39, "the folder is not empty (errno 39)",
         "папка не пуста (код ошибки 39)"},
        {"not a folder", Kind::Errno, 20, "not a folder (errno 20)", "это не папка (код ошибки 20)"},
        {"no such file", Kind::Errno, 2, "no such file or folder (errno 2)",
         "нет такого файла или папки (код ошибки 2)"},
        {"too many links", Kind::Errno, 31, "too many links to the file (errno 31)",
         "слишком много ссылок на файл (код ошибки 31)"},
        {"sharing violation", Kind::Win32, 32, "the file is in use by another program (Win32 32)",
         "файл занят другой программой (код ошибки 32)"},
        {"lock violation", Kind::Win32, 33, "a part of the file is locked by another program (Win32 33)",
         "часть файла заблокирована другой программой (код ошибки 33)"},
        {"access denied", Kind::Win32, 5, "access is denied (Win32 5)", "доступ запрещён (код ошибки 5)"},
        {"disk full", Kind::Win32, 112, "there is not enough space on the disk (Win32 112)",
         "на диске недостаточно места (код ошибки 112)"},
        {"path not found", Kind::Win32, 3, "the path cannot be found (Win32 3)",
         "путь не найден (код ошибки 3)"},
        {"file not found", Kind::Win32, 2, "the file cannot be found (Win32 2)",
         "файл не найден (код ошибки 2)"},
        {"already exists", Kind::Win32, 183, "the file exists already (Win32 183)",
         "файл уже существует (код ошибки 183)"},
        {"folder not empty", Kind::Win32, 145, "the folder is not empty (Win32 145)",
         "папка не пуста (код ошибки 145)"},
    };
    // Each code is given a text from the system that must not appear in the result, which shows
    // that the launcher's own words win. The kind matters as much as the number: 2 is "no such
    // file or folder" as an errno, but "the file cannot be found" for Win32.
    for (const Row &row : rows) {
        QTest::newRow(row.tag) << SystemCode{row.kind, row.number, QStringLiteral("the system's own words")}
                               << QString::fromUtf8(row.english) << QString::fromUtf8(row.russian);
    }
    // Any other code keeps the system's text, and its number.
    QTest::newRow("another errno") << SystemCode{Kind::Errno, 71, QStringLiteral("Protocol error")}
                                   << QStringLiteral("Protocol error (errno 71)")
                                   << QStringLiteral("Protocol error (код ошибки 71)");
    // 0x7fff is 32767. With no text at all a general phrase stands in, so the message never
    // consists of a number alone.
    QTest::newRow("a Win32 code the system has no text for")
        << SystemCode{Kind::Win32, 0x7fff, {}} << QStringLiteral("a system error (Win32 32767)")
        << QStringLiteral("системная ошибка (код ошибки 32767)");
}

void TestFiles::systemCodesInBothLanguages()
{
    QFETCH(SystemCode, code);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QCOMPARE(code.text(false), english);
    QCOMPARE(code.text(true), russian);
}

// Makes a main() with a QCoreApplication: no display is needed, but there is an event loop for the
// answers posted in the reveal test. The moc file has to be included after it because the class
// with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
