// Stands in for a game executable in tests and in the demo. Its behaviour comes from its
// environment, so a test chooses it without a command line the launcher would not pass:
//   FAKEGAME_EXIT_CODE       exit code (default 0)
//   FAKEGAME_EXIT_AFTER_MS   exit after this many milliseconds (default: when the window closes)
//   FAKEGAME_WINDOW          "0" shows no window (default "1")
//   FAKEGAME_WINDOW_TITLE    the window's title (default "Fake Game")
//   FAKEGAME_WINDOW_DELAY_MS show the window only after this many milliseconds (default 0)
//   FAKEGAME_RECORD          write a JSON file here at start: "arguments" (as received, without
//                            the program's own name), "workingDirectory" and "environment"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcessEnvironment>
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

// Taken from argv before QGuiApplication removes the options it knows.
QStringList receivedArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

void recordStart(const QString &path, const QStringList &arguments)
{
    QJsonObject environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &name : system.keys())
        environment.insert(name, system.value(name));
    const QJsonObject record{{QStringLiteral("arguments"), QJsonArray::fromStringList(arguments)},
                             {QStringLiteral("workingDirectory"), QDir::currentPath()},
                             {QStringLiteral("environment"), environment}};
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(record).toJson());
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = receivedArguments(argc, argv);
    QGuiApplication app(argc, argv);
    if (const QString record = qEnvironmentVariable("FAKEGAME_RECORD"); !record.isEmpty())
        recordStart(record, arguments);
    const int exitCode = envInt("FAKEGAME_EXIT_CODE", 0);
    const int exitAfterMs = envInt("FAKEGAME_EXIT_AFTER_MS", -1);

    const bool showWindow =
        qEnvironmentVariable("FAKEGAME_WINDOW", QStringLiteral("1")) != QLatin1String("0");
    const int windowDelayMs = envInt("FAKEGAME_WINDOW_DELAY_MS", 0);

    GameWindow window;
    if (showWindow) {
        window.setTitle(qEnvironmentVariable("FAKEGAME_WINDOW_TITLE", QStringLiteral("Fake Game")));
        window.resize(640, 360);
        if (windowDelayMs > 0)
            QTimer::singleShot(windowDelayMs, &window, [&] { window.show(); });
        else
            window.show();
    }
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, [&] { app.exit(exitCode); });
    if (exitAfterMs >= 0)
        QTimer::singleShot(exitAfterMs, &app, [&] { app.exit(exitCode); });
    else if (!showWindow)
        return exitCode;
    const int result = app.exec();
    return result == 0 ? exitCode : result;
}
