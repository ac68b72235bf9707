// Builds the demo edition folder of Cindral: the fake game as its executable, generated art,
// a param.sfo, a defaults TOML and a few saves. Usage: makedemo <folder> <fakegame>

#include "editionbuilder.h"
#include "sfobuilder.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTextStream>

#include <cmath>

using namespace TestSupport;

namespace {

// The raw string starts right after its opening parenthesis, so the written TOML begins with the #
// of its comment line. userData has to stay "userdata", because writeSave() spells that folder out
// itself.
const QByteArray demoConfig = R"(# Vantor: Cindral - PC Edition defaults
[Game]
path = "."

[Paths]
userData = "userdata"
logs = "logs"

[ShaderCache]
dir = "cache/shaders"

[Display]
monitor = ""
fullscreen = false
fullscreenMode = "borderless"
width = 1280
height = 720
presentMode = "mailbox"
frameRateLimit = "60"
showFps = true
)";

// Encodes in memory. QBuffer keeps a pointer to bytes, so the array is declared first and outlives
// it.
QByteArray toPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A dusk landscape: sky gradient, a glowing moon, stars and three ridges of mountains.
QImage demoArt(int width, int height)
{
    // A new QImage holds undefined pixels. The sky comes first because it is the one step sure to
    // cover the whole rectangle.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(0x0b, 0x10, 0x2a));
    sky.setColorAt(0.55, QColor(0x4a, 0x24, 0x4f));
    sky.setColorAt(0.85, QColor(0xd9, 0x6a, 0x3b));
    sky.setColorAt(1.0, QColor(0xf4, 0xb8, 0x6a));
    p.fillRect(image.rect(), sky);

    // The fixed seed gives the same stars for the same size on every run. Each star draws x, y,
    // radius and alpha in turn, so an added or moved draw shifts all later ones. Alpha runs from
    // 60 to 229.
    QRandomGenerator rng(40021);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        const double x = rng.bounded(width);
        const double y = rng.bounded(height * 0.5);
        const double r = 0.6 + rng.generateDouble() * 1.6;
        p.setBrush(QColor(255, 250, 235, 60 + rng.bounded(170)));
        p.drawEllipse(QPointF(x, y), r, r);
    }

    const QPointF moon(width * 0.72, height * 0.28);
    // Gradient and ellipse share one radius, so the glow reaches alpha 0 right at its edge and
    // shows no rim. At 1920x1080 the centre is (1382.4, 302.4) and the radius 324.
    QRadialGradient glow(moon, height * 0.3);
    glow.setColorAt(0, QColor(255, 236, 200, 160));
    glow.setColorAt(1, QColor(255, 236, 200, 0));
    p.setBrush(glow);
    p.drawEllipse(moon, height * 0.3, height * 0.3);
    p.setBrush(QColor(0xff, 0xf1, 0xd8));
    p.drawEllipse(moon, height * 0.07, height * 0.07);

    const QColor ridges[] = {QColor(0x3b, 0x1f, 0x3f), QColor(0x24, 0x14, 0x2c), QColor(0x10, 0x0a, 0x16)};
    // Ridges are painted from far to near, each over the one before. The sine weights 0.6 and 0.4
    // sum to 1, so a ridge stays within base plus or minus amplitude: at height 1080, layer 0
    // keeps y between 540 and 799.2.
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath path(QPointF(0, height));
        const double base = height * (0.62 + 0.12 * layer);
        const double amplitude = height * (0.12 - 0.025 * layer);
        for (int x = 0; x <= width; x += 8) {
            const double t = double(x) / width;
            const double y = base - amplitude * (0.6 * std::sin(t * (5 + 2 * layer) + layer)
                                                 + 0.4 * std::sin(t * (13 + 3 * layer) + 2 * layer));
            path.lineTo(x, y);
        }
        path.lineTo(width, height);
        path.closeSubpath();
        p.setBrush(ridges[layer]);
        p.drawPath(path);
    }
    return image;
}

struct DemoSave
{
    QString user;
    QString slot;
    QString title;
    QString subtitle;
    QString detail;
};

bool writeSave(const QString &root, const DemoSave &save, QString *error)
{
    // The three-argument arg() fills all places in one pass, so a %2 inside root is left alone.
    const QString folder = QStringLiteral("%1/userdata/home/%2/savedata/ZKVA40021/%3").arg(root, save.user, save.slot);
    const QByteArray sfo = buildParamSfo({
        {QStringLiteral("MAINTITLE"), save.title},
        {QStringLiteral("SUBTITLE"), save.subtitle},
        {QStringLiteral("DETAIL"), save.detail},
        {QStringLiteral("TITLE_ID"), QStringLiteral("ZKVA40021")},
    });
    QByteArray data(64 * 1024, '\0');
    // Filler bytes from the position and the length of the slot name: SAVEDATA00 has ten
    // characters, so its data begins 10, 41, 72.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char((i * 31 + save.slot.size()) & 0xff);
    return writeFile(folder + QStringLiteral("/sce_sys/param.sfo"), sfo, error)
        && writeFile(folder + QStringLiteral("/sce_sys/icon0.png"), toPng(demoArt(228, 128)), error)
        && writeFile(folder + QStringLiteral("/sdimg_savedata.dat"), data, error);
}

} // namespace

int main(int argc, char *argv[])
{
    // Has to precede QGuiApplication, which loads its platform plugin while being constructed. The
    // offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    // Counted after the application object exists, because QGuiApplication takes the Qt options it
    // recognises out of argc and argv.
    if (argc != 3) {
        err << "usage: makedemo <folder> <fakegame>\n";
        return 1;
    }
    const QString root = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    EditionSpec spec;
    spec.configText = demoConfig;
    spec.executableSource = QString::fromLocal8Bit(argv[2]);
    // The builder's own art is off; demoArt() supplies the pictures below.
    spec.writeArt = false;

    QString error;
    bool ok = buildEdition(root, spec, &error)
        && writeFile(root + QStringLiteral("/sce_sys/pic0.png"), toPng(demoArt(1920, 1080)), &error)
        && writeFile(root + QStringLiteral("/sce_sys/icon0.png"), toPng(demoArt(512, 512)), &error);
    const DemoSave saves[] = {
        {QStringLiteral("1000000001"), QStringLiteral("SAVEDATA00"), QStringLiteral("Vantor: Cindral"),
         QStringLiteral("Ashen Gate"), QStringLiteral("Chapter 3 - 12h 40m")},
        {QStringLiteral("1000000001"), QStringLiteral("SAVEDATA01"), QStringLiteral("Vantor: Cindral"),
         QStringLiteral("The Drowned Quarter"), QStringLiteral("Chapter 5 - 19h 05m")},
        {QStringLiteral("1000000001"), QStringLiteral("SAVEDATA02"), QStringLiteral("Vantor: Cindral"),
         QStringLiteral("Autosave"), QStringLiteral("Chapter 5 - 19h 31m")},
    };
    // Once ok is false the remaining saves are skipped, so error keeps the message of the first
    // failure.
    for (const DemoSave &save : saves)
        ok = ok && writeSave(root, save, &error);
    if (!ok) {
        err << "makedemo: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << root << "\n";
    return 0;
}
