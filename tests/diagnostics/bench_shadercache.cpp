// Figures, not a timed test: clearing a shader cache of many generations through the manager, as
// the interface asks for it, with the window's thread free meanwhile; and how soon a clear told
// to stop lets the pool go, as when the window closes. Each run checks its result; only a wrong
// result fails.

#include "diagnostics/diagnosticsmanager.h"
#include "editionbuilder.h"
#include "game/detection.h"
#include "game/foldertree.h"
#include "game/gameprofile.h"
#include "waitbound.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcher>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

using namespace Launcher;

namespace {

// As many generations as a large cache, with 40 rather than 100 files each: a few seconds in all.
constexpr int generations = 500;
constexpr int filesEach = 40;

// A Cindral edition under root whose shader cache holds the generations: the candidate detection
// makes of it, and its cache root ("" when the fixture could not be written).
QString makeGame(const QString &root, DetectionCandidate *game)
{
    TestSupport::EditionSpec spec;
    spec.configText = "[Game]\npath = \".\"\n\n[ShaderCache]\ndir = \"cache/shaders\"\n";
    if (!TestSupport::buildEdition(root, spec))
        return QString();
    *game = evaluateCandidate(gameProfiles(), gameProfiles().first(), root);
    const QString cacheRoot = QDir(game->shaderCacheDir).filePath(spec.titleId);
    const QByteArray shader(2048, 's');
    for (int g = 0; g < generations; ++g) {
        const QString folder = QStringLiteral("%1/native/gen%2").arg(cacheRoot).arg(g);
        if (!QDir().mkpath(folder))
            return QString();
        for (int f = 0; f < filesEach; ++f) {
            QFile out(f == 0 ? folder + QStringLiteral("/shaders.pack")
                             : QStringLiteral("%1/part%2.bin").arg(folder).arg(f));
            if (!out.open(QIODevice::WriteOnly) || out.write(shader) != shader.size())
                return QString();
        }
    }
    return cacheRoot;
}

} // namespace

class BenchShaderCache : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clear();
    void stopAtTheWindowsEnd();
};

void BenchShaderCache::clear()
{
    QTemporaryDir dir;
    DetectionCandidate game;
    const QString cacheRoot = makeGame(dir.path(), &game);
    QVERIFY(!cacheRoot.isEmpty());

    DiagnosticsManager manager;
    manager.setRussian(false);
    manager.setContext(game, nullptr);
    QSignalSpy finished(&manager, &DiagnosticsManager::clearFinished);
    // What the window's thread does meanwhile: a tick every 16 ms, as a frame would want.
    int ticks = 0;
    qint64 longestGapMs = 0;
    QElapsedTimer sinceTick;
    QTimer frame;
    frame.setInterval(16);
    connect(&frame, &QTimer::timeout, this, [&] {
        ++ticks;
        longestGapMs = qMax(longestGapMs, sinceTick.restart());
    });

    QElapsedTimer clearing;
    clearing.start();
    sinceTick.start();
    frame.start();
    manager.clearShaderCache();
    const qint64 returnedMs = clearing.elapsed();
    QVERIFY(finished.wait(TestSupport::kWaitBoundMs));
    const qint64 clearedMs = clearing.elapsed();
    frame.stop();

    QCOMPARE(finished.first().at(1).toString(),
             QStringLiteral("Cache generations removed: %1.").arg(generations));
    QCOMPARE(QDir(cacheRoot + QStringLiteral("/native")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             QStringList());
    qInfo("clearing %d generations of %d files (%d files): %lld ms; the call returned after %lld ms, "
          "the window's thread ticked %d times meanwhile, its longest wait %lld ms",
          generations, filesEach, generations * filesEach, clearedMs, returnedMs, ticks, longestGapMs);
    QThreadPool::globalInstance()->waitForDone();
}

void BenchShaderCache::stopAtTheWindowsEnd()
{
    QTemporaryDir dir;
    DetectionCandidate game;
    const QString cacheRoot = makeGame(dir.path(), &game);
    QVERIFY(!cacheRoot.isEmpty());

    DiagnosticsManager manager;
    manager.setContext(game, nullptr);
    QSignalSpy finished(&manager, &DiagnosticsManager::clearFinished);
    // The measurement walks the cache; the clear removes it a generation at a time.
    std::atomic<bool> measuring{false};
    setWalkStepHook([&measuring](qint64) { measuring = true; });
    const auto unhook = qScopeGuard([] { setWalkStepHook({}); });
    const QString generationsFolder = cacheRoot + QStringLiteral("/native");
    const auto cleared = [&generationsFolder] {
        return QDir(generationsFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size() < generations;
    };
    manager.clearShaderCache();
    manager.refreshCache();
    const QList<QFutureWatcherBase *> jobs = manager.findChildren<QFutureWatcherBase *>();
    QCOMPARE(jobs.size(), 2);
    int handedOver = 0;
    for (QFutureWatcherBase *job : jobs)
        connect(job, &QFutureWatcherBase::finished, this, [&handedOver] { ++handedOver; });
    // Both under way: the window's thread waits without handling its events, so that an end
    // reached meanwhile is not announced before the stop. With a pool of one thread the
    // measurement begins once the clear has ended.
    const QDeadlineTimer bound(TestSupport::kWaitBoundMs);
    while (!(measuring && cleared()) && !bound.hasExpired())
        QThread::msleep(1);
    QVERIFY(measuring && cleared());
    QElapsedTimer stopping;
    stopping.start();
    manager.cancelJobs();
    QVERIFY(QThreadPool::globalInstance()->waitForDone(TestSupport::kWaitBoundMs));
    const qint64 stoppedMs = stopping.elapsed();
    // Each job's end has reached the manager, which drops what a stopped job ended with.
    QTRY_COMPARE_WITH_TIMEOUT(handedOver, 2, TestSupport::kWaitBoundMs);
    QCOMPARE(finished.size(), 0);
    const qint64 left = folderStats(cacheRoot).files;
    qInfo("a clear and a measurement told to stop while under way: the pool was free after %lld ms, "
          "%lld of %d files left",
          stoppedMs, left, generations * filesEach);
}

QTEST_GUILESS_MAIN(BenchShaderCache)
#include "bench_shadercache.moc"
