// When a view of a message counts as drawn: the part of the rule of what the player has seen that
// reads the items (the frames and the window's state are the window tests' to follow).

#include "app/messagesight.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Launcher;

namespace {

// Where a dialog of ours stands beside the view, built as a modal dialog is: its veil (with the
// cover the rule reads) over the whole page, its card painted after the veil.
enum class Veil {
    None,
    Open,             // over the page, the view under it
    FadingIn,         // open, the first step of its fade in
    Closed,           // hidden
    BelowThePage,     // stacked under the page that holds the view
    BesideTheView,    // a veil over another part of the window
    HoldsTheView,     // the view sits in the dialog's own card
};

// The part of the tree whose component is still being built, as an asynchronous Loader leaves
// the items it incubates.
enum class Building { Nothing, TheView, ThePage };

// Builds what is being incubated only when asked, a step at a time, as a busy machine leaves a
// page half built between the window's frames.
class StepIncubation : public QQmlIncubationController
{
public:
    void step() { incubateFor(0); }
};

} // namespace

Q_DECLARE_METATYPE(Veil)
Q_DECLARE_METATYPE(Building)

class TestMessageSight : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aViewCountsOnlyWhileItIsDrawn_data();
    void aViewCountsOnlyWhileItIsDrawn();
    void aViewInALoadedPageCountsFromTheFrameThatShowsIt();
};

void TestMessageSight::aViewCountsOnlyWhileItIsDrawn_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("ancestorVisible");
    QTest::addColumn<qreal>("ancestorOpacity");
    QTest::addColumn<bool>("bandClips");
    // In the page, which fills the window's content, inside a band of its upper 100 pixels.
    QTest::addColumn<QRectF>("place");
    QTest::addColumn<bool>("inTheWindow");
    QTest::addColumn<Building>("building");
    QTest::addColumn<Veil>("veil");
    QTest::addColumn<bool>("drawn");

    const QRectF inside(20, 20, 200, 40);
    const auto row = [&](const char *name) -> QTestData & {
        return QTest::newRow(name);
    };
    row("drawn") << true << 1.0 << true << 1.0 << false << inside << true << Building::Nothing << Veil::None << true;
    row("a fraction of a pixel over the edge") << true << 1.0 << true << 1.0 << false << QRectF(0, -0.3, 400, 40.3)
                                               << true << Building::Nothing << Veil::None << true;
    row("invisible") << false << 1.0 << true << 1.0 << false << inside << true << Building::Nothing << Veil::None
                     << false;
    row("at half opacity") << true << 0.5 << true << 1.0 << false << inside << true << Building::Nothing << Veil::None
                           << false;
    row("fading in") << true << 0.999 << true << 1.0 << false << inside << true << Building::Nothing << Veil::None
                     << false;
    row("an ancestor invisible") << true << 1.0 << false << 1.0 << false << inside << true << Building::Nothing
                                 << Veil::None << false;
    row("an ancestor at half opacity") << true << 1.0 << true << 0.5 << false << inside << true << Building::Nothing
                                       << Veil::None << false;
    row("an ancestor fading in") << true << 1.0 << true << 0.999 << false << inside << true << Building::Nothing
                                 << Veil::None << false;
    row("no height") << true << 1.0 << true << 1.0 << false << QRectF(20, 20, 200, 0) << true << Building::Nothing
                     << Veil::None << false;
    row("no width") << true << 1.0 << true << 1.0 << false << QRectF(20, 20, 0, 40) << true << Building::Nothing
                    << Veil::None << false;
    row("partly below the window's content") << true << 1.0 << true << 1.0 << false << QRectF(20, 280, 200, 40)
                                             << true << Building::Nothing << Veil::None << false;
    row("left of the window's content") << true << 1.0 << true << 1.0 << false << QRectF(-300, 20, 200, 40) << true
                                        << Building::Nothing << Veil::None << false;
    row("below its band, which does not clip") << true << 1.0 << true << 1.0 << false << QRectF(20, 150, 200, 40)
                                               << true << Building::Nothing << Veil::None << true;
    row("below its band, which clips") << true << 1.0 << true << 1.0 << true << QRectF(20, 150, 200, 40) << true
                                       << Building::Nothing << Veil::None << false;
    row("not in the window") << true << 1.0 << true << 1.0 << false << inside << false << Building::Nothing
                             << Veil::None << false;
    row("its component still being built") << true << 1.0 << true << 1.0 << false << inside << true
                                           << Building::TheView << Veil::None << false;
    row("its page still being built") << true << 1.0 << true << 1.0 << false << inside << true << Building::ThePage
                                      << Veil::None << false;
    row("under an open dialog's veil") << true << 1.0 << true << 1.0 << false << inside << true << Building::Nothing
                                       << Veil::Open << false;
    row("under a dialog's veil as it starts to fade in") << true << 1.0 << true << 1.0 << false << inside << true
                                                         << Building::Nothing << Veil::FadingIn << false;
    row("a closed dialog") << true << 1.0 << true << 1.0 << false << inside << true << Building::Nothing
                           << Veil::Closed << true;
    row("a dialog's veil stacked under its page") << true << 1.0 << true << 1.0 << false << inside << true
                                                  << Building::Nothing << Veil::BelowThePage << true;
    row("a dialog's veil over another part of the window")
        << true << 1.0 << true << 1.0 << false << inside << true << Building::Nothing << Veil::BesideTheView << true;
    row("in the card of an open dialog") << true << 1.0 << true << 1.0 << false << inside << true << Building::Nothing
                                         << Veil::HoldsTheView << true;
}

void TestMessageSight::aViewCountsOnlyWhileItIsDrawn()
{
    QFETCH(bool, visible);
    QFETCH(qreal, opacity);
    QFETCH(bool, ancestorVisible);
    QFETCH(qreal, ancestorOpacity);
    QFETCH(bool, bandClips);
    QFETCH(QRectF, place);
    QFETCH(bool, inTheWindow);
    QFETCH(Building, building);
    QFETCH(Veil, veil);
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
    view.setOpacity(opacity);

    // A modal dialog: the veil fills its area, under its card.
    std::unique_ptr<QQuickItem> dialog;
    if (veil != Veil::None) {
        dialog = std::make_unique<QQuickItem>(window.contentItem());
        dialog->setSize(veil == Veil::BesideTheView ? QSizeF(400, 100) : QSizeF(400, 300));
        dialog->setY(veil == Veil::BesideTheView ? 200 : 0);
        dialog->setZ(veil == Veil::BelowThePage ? -1 : 100);
        dialog->setVisible(veil != Veil::Closed);
        dialog->setOpacity(veil == Veil::FadingIn ? 0.01 : 1);
        auto *dim = new QQuickItem(dialog.get());
        dim->setSize(dialog->size());
        auto *cover = new MessageCover(dim);
        cover->setSize(dim->size());
        auto *card = new QQuickItem(dialog.get());
        card->setSize(QSizeF(400, 100));
        if (veil == Veil::HoldsTheView)
            view.setParentItem(card);
    }
    QQmlParserStatus *const incomplete = building == Building::TheView ? static_cast<QQmlParserStatus *>(&view)
                                         : building == Building::ThePage ? static_cast<QQmlParserStatus *>(&page)
                                                                         : nullptr;
    if (incomplete)
        incomplete->classBegin();

    QCOMPARE(itemDrawn(&view, &window), drawn);
    // Another window's item is in no frame of this one.
    QQuickWindow other;
    other.resize(400, 300);
    QVERIFY(!itemDrawn(&view, &other));
    if (incomplete)
        incomplete->componentComplete();
}

// A page that an asynchronous Loader builds a step at a time, with the view in a layout of it: at
// each step the view counts as drawn exactly when the window's frame shows it. Qt Quick shows it
// once it and every item above it are complete, some steps before the Loader says it is ready (it
// runs the page's onCompleted handlers first).
void TestMessageSight::aViewInALoadedPageCountsFromTheFrameThatShowsIt()
{
    QQuickWindow window;
    window.resize(400, 300);
    window.setColor(Qt::white);
    QQmlEngine engine;
    StepIncubation incubation;
    engine.setIncubationController(&incubation);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        Loader {
            width: 400; height: 300
            asynchronous: true
            sourceComponent: Item {
                Component.onCompleted: {}
                Item {
                    width: 400; height: 100
                    Component.onCompleted: {}
                    Rectangle {
                        objectName: "view"
                        x: 20; y: 20; width: 200; height: 40
                        color: "red"
                        Component.onCompleted: {}
                    }
                }
                Item { Component.onCompleted: {} }
            }
        })",
                      QUrl());
    const std::unique_ptr<QQuickItem> loader(qobject_cast<QQuickItem *>(component.create()));
    QVERIFY2(loader, qPrintable(component.errorString()));
    loader->setParentItem(window.contentItem());
    constexpr int ready = 1; // Loader.Ready

    int shownBeforeReady = 0;
    for (;;) {
        const QQuickItem *view = loader->findChild<QQuickItem *>(QStringLiteral("view"));
        const bool shown = QColor(window.grabWindow().pixel(120, 40)) == QColor(Qt::red);
        QCOMPARE(view && itemDrawn(view, &window), shown);
        if (loader->property("status").toInt() == ready)
            break;
        if (shown)
            ++shownBeforeReady;
        QVERIFY(incubation.incubatingObjectCount() > 0);
        incubation.step();
    }
    QVERIFY(shownBeforeReady > 0);
}

QTEST_MAIN(TestMessageSight)
#include "tst_messagesight.moc"
