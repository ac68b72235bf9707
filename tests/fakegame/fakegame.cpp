// Stands in for a game executable in tests and in the demo. Its behaviour comes from its
// environment, so a test chooses it without a command line the launcher would not pass:
//   FAKEGAME_EXIT_CODE       exit code (default 0)
//   FAKEGAME_EXIT_AFTER_MS   exit after this many milliseconds (default: when the window closes)
//   FAKEGAME_WINDOW          "0" shows no window (default "1")
//   FAKEGAME_WINDOW_TITLE    the window's title (default "Fake Game")

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QTimer>

namespace {

int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

class GameWindow : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(0x10, 0x18, 0x30));
        gradient.setColorAt(1, QColor(0x60, 0x20, 0x20));
        painter.fillRect(QRect(0, 0, width(), height()), gradient);
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, width(), height()), Qt::AlignCenter, title());
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int exitCode = envInt("FAKEGAME_EXIT_CODE", 0);
    const int exitAfterMs = envInt("FAKEGAME_EXIT_AFTER_MS", -1);

    GameWindow window;
    if (qEnvironmentVariable("FAKEGAME_WINDOW", QStringLiteral("1")) != QLatin1String("0")) {
        window.setTitle(qEnvironmentVariable("FAKEGAME_WINDOW_TITLE", QStringLiteral("Fake Game")));
        window.resize(640, 360);
        window.show();
    }
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&] { app.exit(exitCode); });
    if (exitAfterMs >= 0)
        QTimer::singleShot(exitAfterMs, &app, [&] { app.exit(exitCode); });
    else if (!window.isVisible())
        return exitCode;
    const int result = app.exec();
    return result == 0 ? exitCode : result;
}
