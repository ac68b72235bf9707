// The watch for a window destroyed by the window system, on whichever platform the test runs:
// CTest runs it on the X display and again on the offscreen platform, which stands for every
// platform whose window ids are no X windows (Wayland among them).

#include "app/windowwatch.h"

#include "waitbound.h"
#include "xdisplay.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using namespace Launcher;

class TestWindowWatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWindowOffTheScreenIsNotReadAsDestroyed();
    void aWindowDestroyedByTheWindowSystemIsReported();
    void aMinimizedWindowComesBackWhereTheWindowSystemAllows_data();
    void aMinimizedWindowComesBackWhereTheWindowSystemAllows();
};

// Hidden, as a minimised window may be: unexposed, yet there.
void TestWindowWatch::aWindowOffTheScreenIsNotReadAsDestroyed()
{
    QWindow window;
    window.resize(200, 100);
    QSignalSpy destroyed(new DestroyedWindowWatch(&window), &DestroyedWindowWatch::windowDestroyed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kWaitBoundMs));

    window.hide();
    // The window reads as unexposed once the expose event that says so has reached the watch.
    QTRY_VERIFY_WITH_TIMEOUT(!window.isExposed(), TestSupport::kWaitBoundMs);
    QCOMPARE(destroyed.size(), 0);
}

void TestWindowWatch::aWindowDestroyedByTheWindowSystemIsReported()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("only the X window system can destroy a window behind its owner here");
    QWindow window;
    window.resize(200, 100);
    QSignalSpy destroyed(new DestroyedWindowWatch(&window), &DestroyedWindowWatch::windowDestroyed);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::kWaitBoundMs));

    QVERIFY(TestSupport::runXdotool({QStringLiteral("windowclose"), QString::number(window.winId())}));
    QTRY_COMPARE_WITH_TIMEOUT(destroyed.size(), 1, TestSupport::kWaitBoundMs);
}

void TestWindowWatch::aMinimizedWindowComesBackWhereTheWindowSystemAllows_data()
{
    QTest::addColumn<QString>("platform");
    QTest::addColumn<bool>("restorable");
    QTest::newRow("X") << "xcb" << true;
    QTest::newRow("Windows") << "windows" << true;
    QTest::newRow("offscreen") << "offscreen" << true;
    QTest::newRow("Wayland") << "wayland" << false;
    // Qt names its Wayland variants by the graphics they use.
    QTest::newRow("Wayland with EGL") << "wayland-egl" << false;
    QTest::newRow("Wayland with XComposite") << "wayland-xcomposite-egl" << false;
}

void TestWindowWatch::aMinimizedWindowComesBackWhereTheWindowSystemAllows()
{
    QFETCH(QString, platform);
    QFETCH(bool, restorable);
    QCOMPARE(canRestoreMinimizedWindow(platform), restorable);
}

QTEST_MAIN(TestWindowWatch)
#include "tst_windowwatch.moc"
