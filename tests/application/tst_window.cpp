// The window and its toast host, loaded from the interface module with the real application
// object and its managers published as the program publishes them.

#include "app/application.h"
#include "app/interfacetypes.h"
#include "app/messagesight.h"
#include "app/windowfit.h"

#include "editionbuilder.h"
#include "poolgate.h"
#include "scopedlocalappdata.h"
#include "waitbound.h"

#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <QTemporaryDir>

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Launcher;

// The frames of a window as a test follows them on the thread that renders: the first one swapped
// that was drawn from a state the window's thread marked.
struct FrameLog
{
    QElapsedTimer clock;
    std::atomic_bool marked{false};      // set on the window's thread
    std::atomic_bool drawsMarked{false}; // of the frame being rendered
    std::atomic<qint64> firstSwap{-1};   // of the first frame drawn from the marked state
    std::atomic<int> swaps{0};
};

// Gives the building of asynchronous components time only when the test says so, as a machine
// too busy to incubate leaves the window's shell half built while the window draws its frames.
class HeldIncubation : public QObject, public QQmlIncubationController
{
public:
    // Builds until `go` is cleared (between two objects) or nothing is left to build.
    void buildWhile(std::atomic<bool> *go) { incubateWhile(go); }
    // Builds for that long, at least one step.
    void buildFor(int ms) { incubateFor(ms); }
    // From now on everything is built as it comes, a slice at a time between events.
    void release()
    {
        m_released = true;
        buildOn();
    }

protected:
    void incubatingObjectCountChanged(int) override
    {
        if (m_released)
            QMetaObject::invokeMethod(this, &HeldIncubation::buildOn, Qt::QueuedConnection);
    }

private:
    void buildOn()
    {
        if (incubatingObjectCount() == 0)
            return;
        incubateFor(5);
        if (incubatingObjectCount() > 0)
            QMetaObject::invokeMethod(this, &HeldIncubation::buildOn, Qt::QueuedConnection);
    }

    bool m_released = false;
};

// QQuickItem tells whether its component is complete to its subclasses only.
struct CompletionProbe : QQuickItem
{
    static bool complete(const QQuickItem *item) { return (item->*(&CompletionProbe::isComponentComplete))(); }
};

class TestWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void windowSizeLimits();
    void fitWindowToArea_data();
    void fitWindowToArea();
    void startGeometryLiesOnTheScreen();
    void toastsShowEachMessage();
    void minimiseAndRestoreOnRequest();
    void aRepairDueAtStartShowsItsNoticeOnTheHomePage_data();
    void aRepairDueAtStartShowsItsNoticeOnTheHomePage();
    void aToastsTimeCountsFromItsFirstPresentedFrame();
    void aToastStandsItsWholeTimeAgainAfterAMinimise();
    void aNoticeOnTheSavesPageCountsOnlyOnceItsPageIsDrawn_data();
    void aNoticeOnTheSavesPageCountsOnlyOnceItsPageIsDrawn();
    void aNoticeCountsNothingWhileItsShellIsBeingBuilt();
    void aNoticeCountsNothingUnderADialog();
    void clearingTheCacheLeavesTheWindowGoing();

private:
    void load(const CommandLineOptions &options);
    // Closes the window and ends the application.
    void endRun();
    // Loads the window and waits until it is exposed; its shell is built by `incubation` (by the
    // window's own controller when null).
    void startLoading(const CommandLineOptions &options, QQmlIncubationController *incubation = nullptr);
    QQuickItem *item(const QString &objectName) const;
    QStringList toastTexts() const;
    // Gives the window the keyboard, as a desktop does with the window the player clicks or
    // opens: only a window the player is at counts a message's time.
    void giveFocus();
    // Emits a message and waits until its card has come in (its entry done); returns the card.
    QQuickItem *showToast(const QString &text, MessageKind kind);
    // Follows the window's frames into `frames` (marked by the caller); the connections to drop.
    QList<QMetaObject::Connection> followFrames(const std::shared_ptr<FrameLog> &frames,
                                                int holdMarkedMs = 0);
    // The player comes to the window, which presents frame after frame: message `id` counts
    // none of them and still waits. The frames are followed into `frames` from then on.
    void verifyFramesCountNothingFor(int id, const std::shared_ptr<FrameLog> &frames,
                                     QList<QMetaObject::Connection> *watching);
    // Waits until the message is seen (`seenAt` set by the frames' clock), stops following the
    // frames and checks that it stood its whole time after the first frame presented from the
    // marked state, said `since` in the failure.
    void verifySeenAfterItsWholeTime(const std::shared_ptr<FrameLog> &frames,
                                     const QList<QMetaObject::Connection> &watching, const qint64 &seenAt,
                                     const char *since);
    // Loads the window on an edition whose last restore was cut short: the start repairs it and
    // tells its notice. Returns the folder of the edition's live saves.
    QString loadWithARepairDue(QTemporaryDir *dir, CommandLineOptions options);
    // Makes an edition there whose last restore was cut short; returns the folder of its live
    // saves, empty when it could not be made.
    static QString makeEditionWithARepairDue(QTemporaryDir *dir);

    std::unique_ptr<TestSupport::ScopedLocalAppData> m_localAppData;
    std::unique_ptr<Application> m_app;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    std::atomic<int> m_frames = 0;
};

void TestWindow::init()
{
    m_localAppData = std::make_unique<TestSupport::ScopedLocalAppData>();
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    load(options);
}

void TestWindow::load(const CommandLineOptions &options)
{
    startLoading(options);
    if (QTest::currentTestFailed())
        return;
    // The shell is built after the window's first frame; a user acts on it only once it is drawn
    // and laid out, and so does a test.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->property("built").toBool(), TestSupport::kWaitBoundMs);
    // Shared with the render thread, which may still be in the slot as it is disconnected.
    const auto frames = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection counting = connect(
        m_window, &QQuickWindow::frameSwapped, this, [frames] { ++*frames; }, Qt::DirectConnection);
    m_window->update();
    QTRY_VERIFY_WITH_TIMEOUT(*frames > 0, TestSupport::kWaitBoundMs);
    disconnect(counting);
}

void TestWindow::startLoading(const CommandLineOptions &options, QQmlIncubationController *incubation)
{
    m_engine.reset();
    m_app = std::make_unique<Application>(options);
    m_app->detect();
    keepInterfaceTypes();
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The window takes the engine's controller when it has one.
    if (incubation)
        m_engine->setIncubationController(incubation);
    m_app->setEngine(m_engine.get());
    QQmlContext *context = m_engine->rootContext();
    context->setContextProperty(QStringLiteral("App"), m_app.get());
    context->setContextProperty(QStringLiteral("GameSettings"), m_app->settingsManager());
    context->setContextProperty(QStringLiteral("Game"), m_app->processManager());
    context->setContextProperty(QStringLiteral("Saves"), m_app->saveManager());
    context->setContextProperty(QStringLiteral("Diag"), m_app->diagnosticsManager());
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Launcher/qml/Main.qml")));
    QCOMPARE(m_engine->rootObjects().size(), 1);
    m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
    QVERIFY(m_window);
    QVERIFY(QTest::qWaitForWindowExposed(m_window, TestSupport::kWaitBoundMs));
}

QQuickItem *TestWindow::item(const QString &objectName) const
{
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeLast();
        if (candidate->objectName() == objectName)
            return candidate;
        pending += candidate->childItems();
    }
    return nullptr;
}

void TestWindow::giveFocus()
{
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window, TestSupport::kWaitBoundMs));
    QTRY_VERIFY_WITH_TIMEOUT(m_app->messageSight().watched(), TestSupport::kWaitBoundMs);
}

QQuickItem *TestWindow::showToast(const QString &text, MessageKind kind)
{
    Q_EMIT m_app->message(text, kind);
    QQuickItem *card = nullptr;
    [&] {
        QTRY_VERIFY_WITH_TIMEOUT((card = item(QStringLiteral("toast"))) && card->opacity() == 1.0,
                                 TestSupport::kWaitBoundMs);
    }();
    return card;
}

QStringList TestWindow::toastTexts() const
{
    QStringList texts;
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *candidate = pending.takeLast();
        if (candidate->objectName() == QLatin1String("toast"))
            texts.append(candidate->property("text").toString());
        pending += candidate->childItems();
    }
    return texts;
}

void TestWindow::cleanup()
{
    endRun();
    m_localAppData.reset();
}

void TestWindow::endRun()
{
    m_engine.reset();
    m_app.reset();
}

void TestWindow::windowSizeLimits()
{
    QCOMPARE(m_window->size(), QSize(1280, 760));
    QCOMPARE(m_window->minimumSize(), QSize(960, 600));
    QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->graphicsApi().isEmpty(), TestSupport::kWaitBoundMs);
}

void TestWindow::fitWindowToArea_data()
{
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("fitted");
    QTest::addColumn<QSize>("minimum");

    const QRect start(0, 0, 1280, 760);
    QTest::newRow("fits as it is") << start << QRect(0, 0, 1920, 1040) << start << QSize(960, 600);
    // 1920 x 1080 at 200 % with a 40 pixel task bar; 1366 x 768 at 125 %; 1080p at 150 %.
    QTest::newRow("1080p at 2") << start << QRect(0, 0, 960, 520) << QRect(0, 0, 960, 520) << QSize(960, 520);
    QTest::newRow("1366x768 at 1.25")
        << start << QRect(0, 0, 1093, 582) << QRect(0, 0, 1093, 582) << QSize(960, 582);
    QTest::newRow("1080p at 1.5") << start << QRect(0, 0, 1280, 693) << QRect(0, 0, 1280, 693)
                                  << QSize(960, 600);
    QTest::newRow("task bar at the top")
        << start << QRect(0, 30, 1280, 690) << QRect(0, 30, 1280, 690) << QSize(960, 600);
    QTest::newRow("moved back inside") << QRect(800, 500, 1280, 760) << QRect(0, 0, 1920, 1040)
                                       << QRect(640, 280, 1280, 760) << QSize(960, 600);
    QTest::newRow("a screen left of the primary")
        << start << QRect(-1920, 0, 1920, 1080) << QRect(-1280, 0, 1280, 760) << QSize(960, 600);
    QTest::newRow("no area known") << start << QRect() << start << QSize(960, 600);
}

void TestWindow::fitWindowToArea()
{
    QFETCH(QRect, geometry);
    QFETCH(QRect, available);
    QFETCH(QRect, fitted);
    QFETCH(QSize, minimum);
    const WindowFit fit = Launcher::fitWindowToArea(geometry, QSize(960, 600), available);
    QCOMPARE(fit.geometry, fitted);
    QCOMPARE(fit.minimumSize, minimum);
}

// Run also with a scale factor that makes the default size larger than the test display.
void TestWindow::startGeometryLiesOnTheScreen()
{
    const QRect available = m_window->screen()->availableGeometry();
    QVERIFY2(available.contains(m_window->geometry()),
             qPrintable(QStringLiteral("%1 outside %2")
                            .arg(QDebug::toString(m_window->geometry()), QDebug::toString(available))));
    QCOMPARE(m_window->minimumSize(), QSize(960, 600).boundedTo(available.size()));
    QCOMPARE(m_window->size(), QSize(1280, 760).boundedTo(available.size()));
}

void TestWindow::toastsShowEachMessage()
{
    const auto toasts = [this] {
        QList<QQuickItem *> items;
        QList<QQuickItem *> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeLast();
            if (item->objectName() == QLatin1String("toast"))
                items.append(item);
            pending += item->childItems();
        }
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return items;
    };
    // Laid out and clicked while the window has not been given the focus: nobody is at it, so
    // the toasts stay put whatever the machine's load.
    QVERIFY(!m_window->isActive());
    // The first and the third as the interface raises them, through the host: the kind it names
    // (the error stands longest), or none, an information.
    QObject *host = item(QStringLiteral("toastHost"))->property("item").value<QObject *>();
    QVERIFY(host);
    QVERIFY(QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, QStringLiteral("first")),
                                      Q_ARG(QVariant, int(MessageKind::Error))));
    Q_EMIT m_app->message(QStringLiteral("second"), MessageKind::Ok);
    QVERIFY(QMetaObject::invokeMethod(host, "show", Q_ARG(QVariant, QStringLiteral("third")),
                                      Q_ARG(QVariant, {})));
    QTRY_COMPARE_WITH_TIMEOUT(toasts().size(), 3, TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(toasts().at(2)->y() > toasts().at(1)->y(), TestSupport::kWaitBoundMs); // laid out
    const QList<QQuickItem *> shown = toasts();
    // The newest below the others.
    QCOMPARE(shown.at(0)->property("text").toString(), QStringLiteral("first"));
    QCOMPARE(shown.at(0)->property("kind").toInt(), int(MessageKind::Error));
    QCOMPARE(shown.at(2)->property("text").toString(), QStringLiteral("third"));
    QCOMPARE(shown.at(2)->property("kind").toInt(), int(MessageKind::Info));
    // Bottom right of the window.
    const QPointF corner = shown.at(2)->mapToScene(QPointF(shown.at(2)->width(), shown.at(2)->height()));
    QVERIFY(corner.x() > m_window->width() - 60);
    QVERIFY(corner.y() > m_window->height() - 60);

    // A click removes a toast at once.
    const QPointF centre =
        shown.at(1)->mapToScene(QPointF(shown.at(1)->width() / 2, shown.at(1)->height() / 2));
    QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(toasts().size(), 2, TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(toasts().at(1)->y() > toasts().at(0)->y(), TestSupport::kWaitBoundMs);
    QCOMPARE(toasts().at(1)->property("text").toString(), QStringLiteral("third"));

    // Once the player is at the window, the toasts go by themselves, the error last.
    giveFocus();
    QTRY_COMPARE_WITH_TIMEOUT(toasts().size(), 1, TestSupport::kWaitBoundMs);
    QCOMPARE(toasts().at(0)->property("text").toString(), QStringLiteral("first"));
    QTRY_COMPARE_WITH_TIMEOUT(toasts().size(), 0, TestSupport::kWaitBoundMs);
}

void TestWindow::minimiseAndRestoreOnRequest()
{
    Q_EMIT m_app->requestMinimize();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->windowStates() & Qt::WindowMinimized, Qt::WindowMinimized,
                              TestSupport::kWaitBoundMs);
    Q_EMIT m_app->requestRestore();
    QTRY_COMPARE_WITH_TIMEOUT(m_window->windowStates() & Qt::WindowMinimized, Qt::WindowNoState,
                              TestSupport::kWaitBoundMs);
    QCOMPARE(m_window->visibility(), QWindow::Windowed);
}

void TestWindow::aRepairDueAtStartShowsItsNoticeOnTheHomePage_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("told");
    QTest::newRow("English")
        << "en"
        << "A restore of the saves that was cut short was undone, the saves are as they were";
    QTest::newRow("Russian") << "ru"
                             << "Прерванное восстановление сохранений отменено, сохранения";
}

QString TestWindow::makeEditionWithARepairDue(QTemporaryDir *dir)
{
    const TestSupport::EditionSpec spec;
    if (!TestSupport::buildEdition(dir->path(), spec))
        return {};
    // A restore cut short between setting the live saves aside and moving its copy in.
    const QString live = dir->filePath(QStringLiteral("userdata/home/1000/savedata/")) + spec.titleId;
    if (!TestSupport::writeFile(live + QStringLiteral(".replaced-20260314_092653/S/data"), "save"))
        return {};
    return live;
}

QString TestWindow::loadWithARepairDue(QTemporaryDir *dir, CommandLineOptions options)
{
    const QString live = makeEditionWithARepairDue(dir);
    if (live.isEmpty())
        return {};
    options.gameRoot = dir->path();
    load(options);
    return QTest::currentTestFailed() ? QString() : live;
}

// The repair ends while the window is still being built, and maybe before the toasts can show:
// its notice shows on the home page all the same, in the language chosen, and once it has stood
// its time there the record that kept it for a later start goes.
void TestWindow::aRepairDueAtStartShowsItsNoticeOnTheHomePage()
{
    QFETCH(QString, language);
    QFETCH(QString, told);
    QTemporaryDir dir;
    CommandLineOptions options;
    options.language = language;
    const QString live = loadWithARepairDue(&dir, options);
    QVERIFY(!live.isEmpty());
    giveFocus();

    QTRY_COMPARE_WITH_TIMEOUT(toastTexts().size(), 1, TestSupport::kWaitBoundMs);
    const QString text = toastTexts().constFirst();
    QVERIFY2(text.startsWith(told), qPrintable(text));
    QCOMPARE(text, m_app->saveManager()->repairNotice());
    QCOMPARE(m_window->property("page").toString(), QStringLiteral("home"));
    QQuickItem *card = item(QStringLiteral("toast"));
    QVERIFY(card->isVisible());
    QVERIFY(QRectF(QPointF(0, 0), m_window->size()).contains(card->mapRectToScene(card->boundingRect())));

    const QString record = dir.filePath(QStringLiteral("userdata/savedata_backups/.launcher-repair-notice"));
    QTRY_VERIFY_WITH_TIMEOUT(toastTexts().isEmpty() && !QFileInfo::exists(record), TestSupport::kWaitBoundMs);
    QVERIFY(QFileInfo::exists(live + QStringLiteral("/S/data")));
}

QList<QMetaObject::Connection> TestWindow::followFrames(const std::shared_ptr<FrameLog> &frames,
                                                        int holdMarkedMs)
{
    // Shared with the render thread, which may still be in the slots as they are disconnected.
    // Each frame's flags are set and read on the thread that renders it, in its order.
    frames->clock.start();
    return {connect(
                m_window, &QQuickWindow::afterSynchronizing, this,
                [frames] { frames->drawsMarked = frames->marked.load(); }, Qt::DirectConnection),
            connect(
                m_window, &QQuickWindow::beforeRendering, this,
                [frames, holdMarkedMs] {
                    if (holdMarkedMs > 0 && frames->drawsMarked && frames->firstSwap < 0)
                        QThread::msleep(holdMarkedMs);
                },
                Qt::DirectConnection),
            connect(
                m_window, &QQuickWindow::frameSwapped, this,
                [frames] {
                    qint64 none = -1;
                    if (frames->drawsMarked)
                        frames->firstSwap.compare_exchange_strong(none, frames->clock.elapsed());
                    ++frames->swaps;
                },
                Qt::DirectConnection)};
}

void TestWindow::verifyFramesCountNothingFor(int id, const std::shared_ptr<FrameLog> &frames,
                                             QList<QMetaObject::Connection> *watching)
{
    giveFocus();
    *watching = followFrames(frames);
    for (int presented = 0; presented < 3; ++presented) {
        const int swaps = frames->swaps;
        m_window->update();
        QTRY_VERIFY_WITH_TIMEOUT(frames->swaps > swaps, TestSupport::kWaitBoundMs);
    }
    // Not for want of a view: one the rule had let go of would never be seen after.
    QVERIFY(!m_app->messageSight().counting(id));
}

void TestWindow::verifySeenAfterItsWholeTime(const std::shared_ptr<FrameLog> &frames,
                                             const QList<QMetaObject::Connection> &watching,
                                             const qint64 &seenAt, const char *since)
{
    QTRY_VERIFY_WITH_TIMEOUT(seenAt >= 0, TestSupport::kWaitBoundMs);
    for (const QMetaObject::Connection &connection : watching)
        disconnect(connection);
    QVERIFY(frames->firstSwap >= 0);
    QVERIFY2(seenAt - frames->firstSwap >= standingTimeMs(MessageKind::Ok),
             qPrintable(QStringLiteral("seen %1 ms after %2").arg(seenAt - frames->firstSwap).arg(QLatin1String(since))));
}

// A toast's time counts from the first frame swapped with it, not from when the window's thread
// put it in: the first frame drawn with it is held back (as a loaded machine's render loop would),
// and its time starts only once that frame has reached the screen.
void TestWindow::aToastsTimeCountsFromItsFirstPresentedFrame()
{
    giveFocus();
    const auto frames = std::make_shared<FrameLog>();
    const QList<QMetaObject::Connection> watching = followFrames(frames, 2000);
    QObject context;
    qint64 seenAt = -1;
    connect(m_app->messages(), &QAbstractItemModel::rowsRemoved, &context,
            [&seenAt, frames] { seenAt = frames->clock.elapsed(); });

    Q_EMIT m_app->message(QStringLiteral("held back"), MessageKind::Ok);
    QQuickItem *card = item(QStringLiteral("toast"));
    QVERIFY(card);
    // Marked on the window's thread as the card's entry ends, before any later synchronisation.
    const auto markCameIn = [card, frames] {
        if (card->opacity() == 1.0)
            frames->marked = true;
    };
    connect(card, &QQuickItem::opacityChanged, &context, markCameIn);
    markCameIn();
    verifySeenAfterItsWholeTime(frames, watching, seenAt, "its first frame on the screen");
}

// Nobody sees a minimised window: a toast that stood part of its time, then was minimised, stands
// its whole time again once the window is back, counted from then.
void TestWindow::aToastStandsItsWholeTimeAgainAfterAMinimise()
{
    giveFocus();
    QElapsedTimer clock;
    clock.start();
    QObject context;
    qint64 seenAt = -1;
    connect(m_app->messages(), &QAbstractItemModel::rowsRemoved, &context, [&] { seenAt = clock.elapsed(); });
    const int standing = standingTimeMs(MessageKind::Ok);
    QQuickItem *card = showToast(QStringLiteral("while away"), MessageKind::Ok);
    QVERIFY(card);
    const int id = card->property("messageId").toInt();
    // Part of its time in sight: the player looks at the window until half its time has run,
    // then minimises it. The pause stops its time, and it waits.
    QTRY_VERIFY_WITH_TIMEOUT(m_app->messageSight().stoodMs(id) >= standing / 2, TestSupport::kWaitBoundMs);
    m_window->showMinimized();
    QTRY_VERIFY_WITH_TIMEOUT(!m_app->messageSight().watched(), TestSupport::kWaitBoundMs);
    QVERIFY2(seenAt < 0, "seen before the window was minimised: the test's wait overran the toast's time");
    QVERIFY(!m_app->messageSight().counting(id));

    m_window->showNormal();
    QTRY_VERIFY_WITH_TIMEOUT(m_app->messageSight().watched(), TestSupport::kWaitBoundMs);
    const qint64 back = clock.elapsed();
    QTRY_VERIFY_WITH_TIMEOUT(seenAt >= 0, TestSupport::kWaitBoundMs);
    QVERIFY2(seenAt - back >= standing,
             qPrintable(QStringLiteral("seen %1 ms after the window came back").arg(seenAt - back)));
    QVERIFY(toastTexts().isEmpty());
}

void TestWindow::aNoticeOnTheSavesPageCountsOnlyOnceItsPageIsDrawn_data()
{
    QTest::addColumn<QString>("visualConcept");
    QTest::newRow("desktop") << "desktop";
    QTest::newRow("cinematic") << "cinematic";
    QTest::newRow("neon") << "neon";
}

// A start on the saves page while the player is away: its strip shows the repair's notice. When
// the player comes, the page is not drawn yet: its fade in is held, as a loaded machine holds a
// page's first frames. Shown and visible, the strip counts nothing until a frame draws its page
// whole; from that frame on it stands its whole time.
void TestWindow::aNoticeOnTheSavesPageCountsOnlyOnceItsPageIsDrawn()
{
    QFETCH(QString, visualConcept);
    QTemporaryDir dir;
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    options.visualConcept = visualConcept;
    options.initialPage = QStringLiteral("saves");
    QVERIFY(!loadWithARepairDue(&dir, options).isEmpty());
    QVERIFY(!m_window->isActive());
    // The notice's toast tells it too; hidden here, so that the strip alone can count it.
    QQuickItem *toasts = item(QStringLiteral("toastHost"));
    QVERIFY(toasts);
    toasts->setVisible(false);
    QQuickItem *strip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((strip = item(QStringLiteral("repairNotice"))) && strip->isVisible(),
                             TestSupport::kWaitBoundMs);
    QAbstractItemModel *messages = m_app->messages();
    QCOMPARE(messages->rowCount(), 1);
    const int id = messages->data(messages->index(0, 0), messages->roleNames().key("messageId")).toInt();
    const QString record = dir.filePath(QStringLiteral("userdata/savedata_backups/.launcher-repair-notice"));
    QVERIFY(QFileInfo::exists(record));

    // The page's slot leaves and comes back, its fade held for an hour.
    QQuickItem *slot = item(QStringLiteral("page_saves"));
    QVERIFY(slot);
    QObject *fade = slot->property("fade").value<QObject *>();
    QVERIFY(fade);
    const int fadeMs = fade->property("duration").toInt();
    fade->setProperty("duration", 3600 * 1000);
    m_window->setProperty("page", QStringLiteral("home"));
    QTRY_VERIFY_WITH_TIMEOUT(slot->opacity() < 1, TestSupport::kWaitBoundMs);
    m_window->setProperty("page", QStringLiteral("saves"));
    QVERIFY(strip->isVisible());

    const auto frames = std::make_shared<FrameLog>();
    const QList<QMetaObject::Connection> watching = followFrames(frames);
    QObject context;
    const auto markWhole = [slot, frames] {
        if (slot->opacity() == 1.0)
            frames->marked = true;
    };
    connect(slot, &QQuickItem::opacityChanged, &context, markWhole);
    qint64 seenAt = -1;
    connect(messages, &QAbstractItemModel::rowsRemoved, &context,
            [&seenAt, frames] { seenAt = frames->clock.elapsed(); });

    // The player comes: frames that show the page part faded count nothing.
    giveFocus();
    const int swapsAtFocus = frames->swaps;
    QTRY_VERIFY_WITH_TIMEOUT(frames->swaps > swapsAtFocus + 1, TestSupport::kWaitBoundMs);
    QVERIFY(slot->opacity() < 1);
    QVERIFY(!m_app->messageSight().counting(id));
    QCOMPARE(messages->rowCount(), 1);

    // Its fade ends at once: from the first frame that draws the page whole, the strip's time.
    fade->setProperty("duration", 1);
    m_window->setProperty("page", QStringLiteral("home"));
    m_window->setProperty("page", QStringLiteral("saves"));
    verifySeenAfterItsWholeTime(frames, watching, seenAt, "its page was first drawn whole");
    fade->setProperty("duration", fadeMs);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(record), TestSupport::kWaitBoundMs);
}

namespace {

// Clears the flag as the launcher's rule of what the player has seen is told that a view shows
// the message: the building it interrupts stops right after the view said so.
std::atomic<bool> *stopBuildingAtAView = nullptr;
QString viewShowsIt; // what the rule logs as it is told so
QtMessageHandler formerHandler = nullptr;

void stopAtAView(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (stopBuildingAtAView && qstrcmp(context.category, "launcher.sight") == 0 &&
        message.contains(viewShowsIt))
        *stopBuildingAtAView = false;
    formerHandler(type, context, message);
}

} // namespace

// A start on the saves page on a machine too busy to build the window's shell: the strip that
// shows the repair's notice sits in the window, visible, and says which notice it shows while
// its shell is still being built, of which Qt Quick draws nothing. The window's frames meanwhile
// count nothing; once the shell is built, the strip stands its whole time from the first frame
// presented with it.
void TestWindow::aNoticeCountsNothingWhileItsShellIsBeingBuilt()
{
    QTemporaryDir dir;
    QVERIFY(!makeEditionWithARepairDue(&dir).isEmpty());
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    options.visualConcept = QStringLiteral("desktop");
    options.reducedEffects = true;
    options.initialPage = QStringLiteral("saves");
    options.gameRoot = dir.path();
    HeldIncubation incubation;
    // The engine uses the controller, and the run keeps lock files in the edition's folder: both
    // end before these go.
    const auto endTheRun = qScopeGuard([this] { endRun(); });
    startLoading(options, &incubation);
    // The repair ends before anything of the shell is built.
    QAbstractItemModel *messages = m_app->messages();
    QTRY_COMPARE_WITH_TIMEOUT(messages->rowCount(), 1, TestSupport::kWaitBoundMs);
    const int id = messages->data(messages->index(0, 0), messages->roleNames().key("messageId")).toInt();

    // Built until the strip tells the notice, not a step further.
    QLoggingCategory::setFilterRules(QStringLiteral("launcher.sight.info=true"));
    std::atomic<bool> go{true};
    viewShowsIt = QStringLiteral("message %1 is shown in a view").arg(id);
    stopBuildingAtAView = &go;
    formerHandler = qInstallMessageHandler(stopAtAView);
    const auto buildUntilShown = [&] {
        incubation.buildWhile(&go);
        return !go;
    };
    QTRY_VERIFY_WITH_TIMEOUT(buildUntilShown(), TestSupport::kWaitBoundMs);
    qInstallMessageHandler(formerHandler);
    stopBuildingAtAView = nullptr;
    QLoggingCategory::setFilterRules(QString());
    QQuickItem *strip = item(QStringLiteral("repairNotice"));
    QVERIFY(strip);
    QVERIFY(strip->isVisible());
    // On, an object at a time, until the layout that places the strip is complete and lays it
    // out in the next frame, while the page around it is still being built.
    QQuickItem *page = strip;
    while (page && !page->inherits("QQuickLoader"))
        page = page->parentItem();
    QVERIFY(page);
    QVERIFY(page->property("status").toInt() == 2); // Loader.Loading
    QQuickItem *layout = strip->parentItem();
    while (!CompletionProbe::complete(layout) && incubation.incubatingObjectCount() > 0)
        incubation.buildFor(0);
    QVERIFY(CompletionProbe::complete(layout));
    QVERIFY(page->property("status").toInt() == 2);
    QVERIFY(!m_window->property("built").toBool());

    // The player is at the window, which draws frame after frame: none counts.
    const auto frames = std::make_shared<FrameLog>();
    QList<QMetaObject::Connection> watching;
    verifyFramesCountNothingFor(id, frames, &watching);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(messages->rowCount(), 1);

    // Built whole: from the first frame presented with the shell, the strip's whole time. Its
    // toast, which tells the notice too, is hidden, so that the strip alone counts it.
    QObject context;
    qint64 seenAt = -1;
    connect(messages, &QAbstractItemModel::rowsRemoved, &context,
            [&seenAt, frames] { seenAt = frames->clock.elapsed(); });
    item(QStringLiteral("toastHost"))->setVisible(false);
    // Marked as the first frame with the strip and every item above it complete is prepared,
    // before it is synchronised: Qt Quick draws the strip from then on, while the shell's Loader
    // may still be running the shell's onCompleted handlers.
    connect(m_window, &QQuickWindow::afterAnimating, &context, [strip, frames] {
        bool complete = true;
        for (const QQuickItem *up = strip; up && complete; up = up->parentItem())
            complete = CompletionProbe::complete(up);
        if (complete)
            frames->marked = true;
    });
    incubation.release();
    verifySeenAfterItsWholeTime(frames, watching, seenAt, "its strip was first presented built");
}

// The saves page's strip under the veil of a dialog of the window (a restore's question): the
// player reads the dialog, not the notice under it, which counts nothing until the dialog is gone.
void TestWindow::aNoticeCountsNothingUnderADialog()
{
    QTemporaryDir dir;
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    options.visualConcept = QStringLiteral("desktop");
    options.initialPage = QStringLiteral("saves");
    // The run keeps lock files in the edition's folder: it ends before the folder goes.
    const auto endTheRun = qScopeGuard([this] { endRun(); });
    QVERIFY(!loadWithARepairDue(&dir, options).isEmpty());
    QVERIFY(!m_window->isActive());
    item(QStringLiteral("toastHost"))->setVisible(false);
    QQuickItem *strip = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((strip = item(QStringLiteral("repairNotice"))) && strip->isVisible(),
                             TestSupport::kWaitBoundMs);
    QAbstractItemModel *messages = m_app->messages();
    QCOMPARE(messages->rowCount(), 1);
    const int id = messages->data(messages->index(0, 0), messages->roleNames().key("messageId")).toInt();
    QQuickItem *dialog = item(QStringLiteral("restoreConfirm"));
    QVERIFY(dialog);
    QVERIFY(QMetaObject::invokeMethod(dialog, "open"));
    QTRY_COMPARE_WITH_TIMEOUT(dialog->opacity(), 1.0, TestSupport::kWaitBoundMs);

    const auto frames = std::make_shared<FrameLog>();
    QList<QMetaObject::Connection> watching;
    verifyFramesCountNothingFor(id, frames, &watching);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(messages->rowCount(), 1);

    // Gone: from the first frame without it, the strip's whole time.
    QObject context;
    qint64 seenAt = -1;
    connect(messages, &QAbstractItemModel::rowsRemoved, &context,
            [&seenAt, frames] { seenAt = frames->clock.elapsed(); });
    connect(m_window, &QQuickWindow::afterAnimating, &context, [dialog, frames] {
        if (!dialog->isVisible())
            frames->marked = true;
    });
    QVERIFY(QMetaObject::invokeMethod(dialog, "close"));
    verifySeenAfterItsWholeTime(frames, watching, seenAt, "its dialog was gone");
}

// Removing many generations takes seconds: the window meanwhile draws, changes page, and then
// announces what a clear made in one go announced, with the same counts.
void TestWindow::clearingTheCacheLeavesTheWindowGoing()
{
    QTemporaryDir dir;
    TestSupport::EditionSpec spec;
    spec.configText = "[Game]\npath = \".\"\n\n[ShaderCache]\ndir = \"cache/shaders\"\n";
    QVERIFY(TestSupport::buildEdition(dir.path(), spec));
    const QString root = dir.filePath(QStringLiteral("cache/shaders/") + spec.titleId);
    for (int generation = 0; generation < 12; ++generation) {
        for (const char *name : {"generation", "a.bin", "b.bin"})
            QVERIFY(TestSupport::writeFile(
                QStringLiteral("%1/g%2/%3").arg(root).arg(generation).arg(QLatin1String(name)), "shader"));
    }
    CommandLineOptions options;
    options.language = QStringLiteral("en");
    options.gameRoot = dir.path();
    options.initialPage = QStringLiteral("diagnostics");
    load(options);
    DiagnosticsManager *diag = m_app->diagnosticsManager();
    QTRY_VERIFY_WITH_TIMEOUT(diag->isCacheKnown() && diag->cacheBytes() > 0, TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("clearCacheTool")) &&
                                 item(QStringLiteral("clearCacheTool"))->isEnabled(),
                             TestSupport::kWaitBoundMs);

    const auto click = [this](QQuickItem *target) {
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    };
    // Counted on the render thread, which may still swap a frame as the window goes.
    connect(
        m_window, &QQuickWindow::frameSwapped, this, [this] { ++m_frames; }, Qt::DirectConnection);

    TestSupport::PoolGate gate;
    click(item(QStringLiteral("clearCacheTool")));
    QQuickItem *confirm = item(QStringLiteral("clearConfirm"));
    QTRY_COMPARE_WITH_TIMEOUT(confirm->property("opened").toBool(), true, TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(confirm->opacity(), 1.0, TestSupport::kWaitBoundMs);
    click(confirm->findChild<QQuickItem *>(QStringLiteral("acceptButton")));
    QVERIFY(diag->isClearing());
    QVERIFY(QFileInfo::exists(root + QStringLiteral("/g0/generation")));

    const int before = m_frames;
    m_window->setProperty("page", QStringLiteral("home"));
    QTRY_VERIFY_WITH_TIMEOUT(!item(QStringLiteral("clearCacheTool")) ||
                                 !item(QStringLiteral("clearCacheTool"))->isVisible(),
                             TestSupport::kWaitBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_frames > before + 2, TestSupport::kWaitBoundMs);
    QVERIFY(diag->isClearing());
    QVERIFY(toastTexts().isEmpty());

    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(!diag->isClearing(), TestSupport::kWaitBoundMs);
    QTRY_COMPARE_WITH_TIMEOUT(toastTexts(), QStringList{QStringLiteral("Cache generations removed: 12.")},
                              TestSupport::kWaitBoundMs);
    QCOMPARE(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(diag->cacheGenerations(), 0, TestSupport::kWaitBoundMs);
    QCOMPARE(diag->cacheBytes(), qlonglong(0));
}

QTEST_MAIN(TestWindow)
#include "tst_window.moc"
