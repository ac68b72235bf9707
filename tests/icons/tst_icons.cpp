#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// Every name the interface and the settings catalogue may ask for; a missing or misnamed file
// shows as an empty square at run time, so it has to fail here.
const char *const iconNames[] = {
    "alert",    "archive",     "check",    "chevron-down", "clock",    "close",    "copy",
    "database", "diagnostics", "error",    "file-text",    "flask",    "folder",   "gamepad",
    "home",     "info",        "layers",   "lock",         "maximize", "minimize", "monitor",
    "palette",  "play",        "refresh",  "restore",      "saves",    "search",   "settings",
    "shield",   "sparkles",    "terminal", "trash",        "undo",     "bolt",     "chevron-right",
    "cpu",      "external",    "eye-off",  "globe",        "plus",     "user",
};

QString resourcePath(const QString &relative)
{
    return QStringLiteral(LAUNCHER_RESOURCES_DIR "/") + relative;
}

QString iconPath(const char *name)
{
    return resourcePath(QStringLiteral("icons/%1.svg").arg(QLatin1String(name)));
}

QImage rendered(QSvgRenderer &renderer, int edge)
{
    QImage image(edge, edge, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

double coverage(const QImage &image)
{
    qsizetype visible = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            visible += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return double(visible) / (image.width() * image.height());
}

QXmlStreamAttributes rootAttributes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader reader(&file);
    return reader.readNextStartElement() ? reader.attributes() : QXmlStreamAttributes();
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void picturesLoadAndRender_data();
    void picturesLoadAndRender();
    void iconsShareOneWhiteStrokeStyle_data();
    void iconsShareOneWhiteStrokeStyle();
    void logoHasATransparentSurround();
};

void TestIcons::picturesLoadAndRender_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QRectF>("viewBox");
    for (const char *name : iconNames)
        QTest::newRow(name) << iconPath(name) << QRectF(0, 0, 24, 24);
    QTest::newRow("embers glow") << resourcePath("icons/cindral/embers.svg") << QRectF(0, 0, 64, 64);
    QTest::newRow("neon glow") << resourcePath("icons/nocturn/neon.svg") << QRectF(0, 0, 64, 64);
    QTest::newRow("logo") << resourcePath("brand/launcher.svg") << QRectF(0, 0, 256, 256);
}

void TestIcons::picturesLoadAndRender()
{
    QFETCH(QString, path);
    QFETCH(QRectF, viewBox);
    // Qt SVG drops what it cannot draw with only a warning, which would leave a picture incomplete.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    QVERIFY2(QFile::exists(path), qPrintable(path));
    QSvgRenderer renderer(path);
    QVERIFY(renderer.isValid());
    QCOMPARE(renderer.viewBoxF(), viewBox);
    QCOMPARE(renderer.defaultSize(), viewBox.size().toSize());
    const QImage image = rendered(renderer, int(viewBox.width()));
    QVERIFY2(coverage(image) > 0.02, "the picture draws (almost) nothing");
}

void TestIcons::iconsShareOneWhiteStrokeStyle_data()
{
    QTest::addColumn<QString>("path");
    for (const char *name : iconNames)
        QTest::newRow(name) << iconPath(name);
}

// The interface tints an icon by replacing its colour and keeping its coverage; one stroke style
// keeps icons of one row equally heavy, and a drawing in any colour but white would show through a
// tint that keeps part of the source colour.
void TestIcons::iconsShareOneWhiteStrokeStyle()
{
    QFETCH(QString, path);
    const QXmlStreamAttributes root = rootAttributes(path);
    const QList<std::pair<QString, QString>> expected = {
        {"width", "24"},
        {"height", "24"},
        {"viewBox", "0 0 24 24"},
        {"fill", "none"},
        {"stroke", "#fff"},
        {"stroke-width", "1.8"},
        {"stroke-linecap", "round"},
        {"stroke-linejoin", "round"},
    };
    for (const auto &[attribute, value] : expected)
        QCOMPARE(root.value(attribute).toString(), value);

    QSvgRenderer renderer(path);
    const QImage image = rendered(renderer, 48);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const auto isWhite = [&](int channel) { return qAbs(channel - qAlpha(pixel)) <= 1; };
            QVERIFY2(isWhite(qRed(pixel)) && isWhite(qGreen(pixel)) && isWhite(qBlue(pixel)),
                     qPrintable(QStringLiteral("pixel (%1, %2) is not white").arg(x).arg(y)));
        }
    }
}

// The logo stands on title bars and pages of every look: only its rounded plate may cover them.
void TestIcons::logoHasATransparentSurround()
{
    QSvgRenderer renderer(resourcePath("brand/launcher.svg"));
    const QImage image = rendered(renderer, 256);
    for (const QPoint corner :
         {QPoint(4, 4), QPoint(251, 4), QPoint(4, 251), QPoint(251, 251), QPoint(10, 10)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);
    QCOMPARE(qAlpha(image.pixel(128, 128)), 255);
    QCOMPARE(qAlpha(image.pixel(30, 128)), 255);
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
