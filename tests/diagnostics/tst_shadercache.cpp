/*
 * Checks how shader cache folders are recognised, counted and offered for removal. Most tests
 * build a small tree of files, then compare listRemovableGenerations and collectCacheInfo on the
 * same tree, since the list and the totals have to agree. The last test runs the fake game
 * instead, because a lock must be held by a live process to make a generation count as in use.
 */
#include "diagnostics/shadercache.h"

#include "editionbuilder.h"
#include "fakegame.h"
#include "waitbound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace Launcher;

namespace {

// Names the root folder below the cache in most tests. The fake game has to write under this same
// id, since the lock path in the last test is built from it.
const QString cindralTitleId = QStringLiteral("ZKVA40021");

// Entries relative to the cache folder: "a/b" is a file of `fileSize` bytes, "a/b/" a folder.
void buildTree(const QString &root, const QStringList &entries, int fileSize = 100)
{
    // The trailing slash alone decides the kind: "g1/generation/" becomes a folder,
    // "g1/generation" a file filled with fileSize bytes.
    for (const QString &entry : entries) {
        const QString path = QDir(root).filePath(entry);
        if (entry.endsWith(QLatin1Char('/')))
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(TestSupport::writeFile(path, QByteArray(fileSize, 'x')));
    }
}

QStringList relativeTo(const QString &root, const QStringList &paths)
{
    // Sorting makes the comparison independent of the order in which folders were listed, so the
    // expected lists in the tests must be written in sorted order.
    QStringList relative;
    for (const QString &path : paths)
        relative.append(QDir(root).relativeFilePath(path));
    relative.sort();
    return relative;
}

} // namespace

class TestShaderCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detection_data();
    void detection();
    void linksAreNeitherGenerationsNorFollowed();
    void severalRootsAddUp();
    void heldLockKeepsItsGeneration();
};

void TestShaderCache::detection_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("removable"); // relative to the cache folder, sorted
    QTest::addColumn<qint64>("files");
    QTest::addColumn<qint64>("generationFiles"); // of those, the files inside generations

    const QString r = cindralTitleId + QLatin1Char('/');
    // With no entries, not even the cache folder is created. The next row creates the title's root
    // but leaves it empty, and both must give zeros.
    QTest::newRow("missing cache") << QStringList() << QStringList() << qint64(0) << qint64(0);
    QTest::newRow("empty root") << QStringList{r} << QStringList() << qint64(0) << qint64(0);
    // A file called generation marks a direct child of the root. The data file beside it is no
    // marker but still adds to the generation's files, hence 2 and 2.
    QTest::newRow("generation marker") << QStringList{r + "g1/generation", r + "g1/data.bin"}
                                       << QStringList{r + "g1"} << qint64(2) << qint64(2);
    QTest::newRow("native shaders.pack")
        << QStringList{r + "native/a/shaders.pack"} << QStringList{r + "native/a"} << qint64(1) << qint64(1);
    QTest::newRow("native vulkan.bin")
        << QStringList{r + "native/a/vulkan.bin"} << QStringList{r + "native/a"} << qint64(1) << qint64(1);
    // Either marker is enough below native or native_own. A folder holding both is still listed
    // once, with both files counted.
    QTest::newRow("native_own both markers count once")
        << QStringList{r + "native_own/b/shaders.pack", r + "native_own/b/vulkan.bin"}
        << QStringList{r + "native_own/b"} << qint64(2) << qint64(2);
    // Files outside a generation add to the total but are never offered for removal, so files is 2
    // while generationFiles stays 0.
    QTest::newRow("no marker: files count, no generation")
        << QStringList{r + "misc/data.bin", r + "loose.bin"} << QStringList() << qint64(2) << qint64(0);
    // A marker has to be a file. Folders are not counted as files either, so both totals are 0.
    QTest::newRow("marker that is a folder")
        << QStringList{r + "g1/generation/", r + "native/a/shaders.pack/"} << QStringList() << qint64(0)
        << qint64(0);
    // The pack must sit one level deeper, in a child of native; native itself must not become
    // removable. This row and the next two put a marker at a level where it does not apply.
    QTest::newRow("pack directly in native")
        << QStringList{r + "native/shaders.pack"} << QStringList() << qint64(1) << qint64(0);
    QTest::newRow("native marker at the root level")
        << QStringList{r + "a/shaders.pack"} << QStringList() << qint64(1) << qint64(0);
    QTest::newRow("root marker under native")
        << QStringList{r + "native/a/generation"} << QStringList() << qint64(1) << qint64(0);
    // A hidden folder's file is counted in the totals, yet the folder does not become a
    // generation.
    QTest::newRow("hidden folder") << QStringList{r + ".g1/generation"} << QStringList() << qint64(1)
                                   << qint64(0);
    // A lock file that merely exists does not keep its generation; some process has to hold it.
    // Here nobody does, so g1 stays removable and the lock file counts as one of its 2 files.
    QTest::newRow("released lock file")
        << QStringList{r + "g1/generation", r + "g1/lock"} << QStringList{r + "g1"} << qint64(2) << qint64(2);
    QTest::newRow("another game's root is not looked at")
        << QStringList{"ZKVA51873/g1/generation", "stray.bin"} << QStringList() << qint64(0) << qint64(0);
    // Four generations with one file each, plus one plain file outside them: 5 files in total, 4
    // of them in generations.
    QTest::newRow("every kind together")
        << QStringList{r + "g1/generation", r + "g2/generation", r + "native/a/shaders.pack",
                       r + "native_own/b/vulkan.bin", r + "plain/x.bin"}
        << QStringList{r + "g1", r + "g2", r + "native/a", r + "native_own/b"} << qint64(5) << qint64(4);
}

void TestShaderCache::detection()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, removable);
    QFETCH(qint64, files);
    QFETCH(qint64, generationFiles);

    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache/shaders"));
    buildTree(cache, entries);

    // Starts at -1 so that the check for 0 also proves the call wrote the count.
    int inUse = -1;
    QCOMPARE(relativeTo(cache, listRemovableGenerations(cache, {cindralTitleId}, &inUse)), removable);
    QCOMPARE(inUse, 0);

    const CacheInfo info = collectCacheInfo(cache, {cindralTitleId});
    QCOMPARE(info.files, files);
    // buildTree's default of 100 bytes per file makes byte totals follow from file counts: 5 files
    // give 500 bytes.
    QCOMPARE(info.bytes, files * 100);
    QCOMPARE(info.generations, int(removable.size()));
    // Nothing holds a lock in these trees, so the removable figures must equal the figures for all
    // generations.
    QCOMPARE(info.removableGenerations, int(removable.size()));
    QCOMPARE(info.generationBytes, generationFiles * 100);
    QCOMPARE(info.generationFiles, generationFiles);
    QCOMPARE(info.removableBytes, generationFiles * 100);
    QVERIFY(!info.someInUse);
}

void TestShaderCache::linksAreNeitherGenerationsNorFollowed()
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("cache"));
    const QString outside = dir.filePath(QStringLiteral("outside"));
    // The linked folder carries both kinds of marker, so it would pass as a generation at the root
    // and below native if links were accepted. Its files are 1000 bytes against 100 in the cache,
    // which makes any followed link show up in the byte total.
    buildTree(dir.path(),
              {QStringLiteral("outside/generation"), QStringLiteral("outside/shaders.pack"),
               QStringLiteral("outside/big.bin")},
              1000);
    // The empty native folder has to exist before the second link can be created inside it.
    buildTree(cache, {cindralTitleId + QStringLiteral("/g1/generation"),
                      cindralTitleId + QStringLiteral("/native/")});
    QVERIFY(QFile::link(outside, QDir(cache).filePath(cindralTitleId + QStringLiteral("/linked"))));
    QVERIFY(QFile::link(outside, QDir(cache).filePath(cindralTitleId + QStringLiteral("/native/linked"))));

    const QStringList removable = listRemovableGenerations(cache, {cindralTitleId});
    QCOMPARE(relativeTo(cache, removable), QStringList{cindralTitleId + QStringLiteral("/g1")});
    const CacheInfo info = collectCacheInfo(cache, {cindralTitleId});
    QCOMPARE(info.generations, 1);
    // Only g1's marker counts. Following both links would give 7 files and 6100 bytes.
    QCOMPARE(info.files, qint64(1));
    QCOMPARE(info.bytes, qint64(100));
}

void TestShaderCache::severalRootsAddUp()
{
    QTemporaryDir dir;
    buildTree(dir.path(), {QStringLiteral("A/g1/generation"), QStringLiteral("B/native/x/vulkan.bin"),
                           QStringLiteral("B/native/x/more.bin"), QStringLiteral("C/g1/generation")});
    // Root C also holds a generation but is not asked for, so the totals are 2 generations and 3
    // files instead of 3 and 4.
    const CacheInfo info = collectCacheInfo(dir.path(), {QStringLiteral("A"), QStringLiteral("B")});
    QCOMPARE(info.generations, 2);
    QCOMPARE(info.files, qint64(3));
    QCOMPARE(relativeTo(dir.path(),
                        listRemovableGenerations(dir.path(), {QStringLiteral("A"), QStringLiteral("B")})),
             (QStringList{QStringLiteral("A/g1"), QStringLiteral("B/native/x")}));
}

// The fake game creates its generations and holds the newest one's lock while it runs.
void TestShaderCache::heldLockKeepsItsGeneration()
{
    QTemporaryDir dir;
    TestSupport::EditionSpec spec;
    spec.executableSource = QStringLiteral(LAUNCHER_FAKEGAME_PATH);
    QString error;
    QVERIFY2(TestSupport::buildEdition(dir.path(), spec, &error), qPrintable(error));
    const QString cache = dir.filePath(QStringLiteral("cache/shaders"));

    TestSupport::FakeGame game(
        dir.filePath(TestSupport::executableName(spec.game)),
        {{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "60000"}, {"FAKEGAME_GENERATIONS", "3"}});
    QVERIFY(game.isRunning());
    const QString lock = QDir(cache).filePath(cindralTitleId + QStringLiteral("/gen3/lock"));
    // A running process may not have taken its lock yet, so the test waits for the lock before it
    // looks at the lists. The function takes the generation's folder, hence the path without the
    // file name.
    QTRY_VERIFY_WITH_TIMEOUT(isGenerationInUse(QFileInfo(lock).path()), TestSupport::kWaitBoundMs);

    int inUse = 0;
    const QStringList removable = listRemovableGenerations(cache, {cindralTitleId}, &inUse);
    // Unlike the list, which leaves the held generation out, the counter reports it.
    QCOMPARE(inUse, 1);
    QCOMPARE(relativeTo(cache, removable), (QStringList{cindralTitleId + QStringLiteral("/gen1"),
                                                        cindralTitleId + QStringLiteral("/gen2")}));
    const CacheInfo info = collectCacheInfo(cache, {cindralTitleId});
    // The held generation still counts in the totals and is missing only from the removable
    // figures: 3 against 2.
    QCOMPARE(info.generations, 3);
    QCOMPARE(info.removableGenerations, 2);
    QVERIFY(info.someInUse);
    QVERIFY(info.removableBytes < info.generationBytes);

    game.stop();
    // Once the game has stopped, its lock no longer counts, and gen3 joins the removable ones
    // although its files are still there.
    QVERIFY(!isGenerationInUse(QFileInfo(lock).path()));
    QCOMPARE(listRemovableGenerations(cache, {cindralTitleId}).size(), 3);
}

// Runs without a GUI application object, so the test process itself needs no display.
QTEST_GUILESS_MAIN(TestShaderCache)
#include "tst_shadercache.moc"
