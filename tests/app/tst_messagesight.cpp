// When a view of a message counts as drawn: the part of the rule of what the player has seen that
// reads the items (the frames and the window's state are the window tests' to follow).

#include "app/messagesight.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

using namespace Launcher;

class TestMessageSight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aViewCountsOnlyWhileItIsDrawn_data();
    void aViewCountsOnlyWhileItIsDrawn();
};

void TestMessageSight::aViewCountsOnlyWhileItIsDrawn_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("ancestorVisible");
    QTest::addColumn<qreal>("ancestorOpacity");
    QTest::addColumn<bool>("bandClips");
    // In the page, which fills the window's content, inside a band of its upper 100 pixels.
    QTest::addColumn<QRectF>("place");
    QTest::addColumn<bool>("inTheWindow");
    QTest::addColumn<bool>("drawn");

    const QRectF inside(20, 20, 200, 40);
    QTest::newRow("drawn") << true << true << 1.0 << false << inside << true << true;
    QTest::newRow("a fraction of a pixel over the edge")
        << true << true << 1.0 << false << QRectF(0, -0.3, 400, 40.3) << true << true;
    QTest::newRow("invisible") << false << true << 1.0 << false << inside << true << false;
    QTest::newRow("an ancestor invisible") << true << false << 1.0 << false << inside << true << false;
    QTest::newRow("an ancestor at half opacity") << true << true << 0.5 << false << inside << true << false;
    QTest::newRow("an ancestor fading in") << true << true << 0.999 << false << inside << true << false;
    QTest::newRow("no height") << true << true << 1.0 << false << QRectF(20, 20, 200, 0) << true << false;
    QTest::newRow("no width") << true << true << 1.0 << false << QRectF(20, 20, 0, 40) << true << false;
    QTest::newRow("partly below the window's content")
        << true << true << 1.0 << false << QRectF(20, 280, 200, 40) << true << false;
    QTest::newRow("left of the window's content")
        << true << true << 1.0 << false << QRectF(-300, 20, 200, 40) << true << false;
    QTest::newRow("below its band, which does not clip")
        << true << true << 1.0 << false << QRectF(20, 150, 200, 40) << true << true;
    QTest::newRow("below its band, which clips")
        << true << true << 1.0 << true << QRectF(20, 150, 200, 40) << true << false;
    QTest::newRow("not in the window") << true << true << 1.0 << false << inside << false << false;
}

void TestMessageSight::aViewCountsOnlyWhileItIsDrawn()
{
    QFETCH(bool, visible);
    QFETCH(bool, ancestorVisible);
    QFETCH(qreal, ancestorOpacity);
    QFETCH(bool, bandClips);
    QFETCH(QRectF, place);
    QFETCH(bool, inTheWindow);
    QFETCH(bool, drawn);

    QQuickWindow window;
    window.resize(400, 300);
    QQuickItem page;
    page.setSize(QSizeF(400, 300));
    page.setVisible(ancestorVisible);
    page.setOpacity(ancestorOpacity);
    if (inTheWindow)
        page.setParentItem(window.contentItem());
    QQuickItem band(&page);
    band.setSize(QSizeF(400, 100));
    band.setClip(bandClips);
    QQuickItem view(&band);
    view.setPosition(place.topLeft());
    view.setSize(place.size());
    view.setVisible(visible);

    QCOMPARE(itemDrawn(&view, &window), drawn);
    // Another window's item is in no frame of this one.
    QQuickWindow other;
    other.resize(400, 300);
    QVERIFY(!itemDrawn(&view, &other));
}

QTEST_MAIN(TestMessageSight)
#include "tst_messagesight.moc"
