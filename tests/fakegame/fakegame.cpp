// Stands in for a game executable in tests and in the demo. Its behaviour comes from its
// environment, so a test chooses it without a command line the launcher would not pass:
//   FAKEGAME_EXIT_CODE       exit code (default 0)
//   FAKEGAME_EXIT_AFTER_MS   exit after this many milliseconds (default: when the window closes)
//   FAKEGAME_WINDOW          "0" shows no window (default "1")
//   FAKEGAME_STAY            "1": with no window and no exit time, runs until it is stopped
//                            (default "0": such a game ends at once)
//   FAKEGAME_WINDOW_TITLE    the window's title (default "Fake Game")
//   FAKEGAME_WINDOW_DELAY_MS show the window only after this many milliseconds (default 0)
//   FAKEGAME_RECORD          write a JSON file here at start: "arguments" (as received, without
//                            the program's own name), "workingDirectory" and "environment"
// Placed in an edition folder (its "<name>.toml" beside it or two folders up), it also plays
// the game's files, reading the folders from that file's [Paths] and [ShaderCache] tables:
//   FAKEGAME_GAME_FILES      "0" leaves the log and the shader cache alone (default "1")
//   FAKEGAME_TITLE_ID        the cache root's name (default the game's own Title ID)
//   FAKEGAME_DEVICE          the Vulkan device named in the log
//   FAKEGAME_GENERATIONS     shader-cache generations "gen1".."genN" to keep (default 1); the
//                            newest one's "lock" is held while the game runs
// At its start it clears the cache when "clear_shaders.request" lies in the cache folder, then
// writes a fresh log with its "session started" and "Vulkan device" lines.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcessEnvironment>
#include <QRasterWindow>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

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

// The folders of the game's defaults file that the fake game writes into, relative to the root.
struct GameFolders
{
    QString root;
    QString logs = QStringLiteral("logs");
    QString shaderCache = QStringLiteral("cache/shaders");
};

// Only the plain `key = "text"` lines of the two tables matter here.
bool findGameFolders(const QString &programPath, GameFolders &folders)
{
    const QFileInfo program(programPath);
    const QString configName = program.completeBaseName() + QStringLiteral(".toml");
    for (const QString &candidate :
         {program.absolutePath(), program.absolutePath() + QStringLiteral("/../..")}) {
        QFile config(QDir(candidate).filePath(configName));
        if (!config.open(QIODevice::ReadOnly))
            continue;
        folders.root = QDir(candidate).canonicalPath();
        static const QRegularExpression table(QStringLiteral("^\\s*\\[([^\\]]+)\\]"));
        static const QRegularExpression entry(QStringLiteral("^\\s*(\\w+)\\s*=\\s*\"([^\"]*)\""));
        QString current;
        for (const QString &line : QString::fromUtf8(config.readAll()).split(QLatin1Char('\n'))) {
            if (const auto match = table.match(line); match.hasMatch()) {
                current = match.captured(1).trimmed();
            } else if (const auto match = entry.match(line); match.hasMatch()) {
                if (current == QLatin1String("Paths") && match.captured(1) == QLatin1String("logs"))
                    folders.logs = match.captured(2);
                else if (current == QLatin1String("ShaderCache") && match.captured(1) == QLatin1String("dir"))
                    folders.shaderCache = match.captured(2);
            }
        }
        return true;
    }
    return false;
}

QString absoluteIn(const QString &root, const QString &path)
{
    return QDir::cleanPath(QDir(root).absoluteFilePath(path));
}

// Held like the game holds a generation's lock: nobody else can read it while it runs.
class HeldLock
{
public:
    bool hold(const QString &path)
    {
#ifdef Q_OS_WIN
        m_handle = CreateFileW(reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(path).utf16()),
                               GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        return m_handle != INVALID_HANDLE_VALUE;
#else
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
#endif
    }

private:
#ifdef Q_OS_WIN
    HANDLE m_handle = INVALID_HANDLE_VALUE;
#else
    int m_fd = -1;
#endif
};

QString defaultTitleId(const QString &programPath)
{
    const QString name = QFileInfo(programPath).completeBaseName();
    if (name == QLatin1String("NocturnPC"))
        return QStringLiteral("ZKVA51873");
    return QStringLiteral("ZKVA40021");
}

class GameFiles
{
public:
    void start(const QString &programPath)
    {
        GameFolders folders;
        if (qEnvironmentVariable("FAKEGAME_GAME_FILES", QStringLiteral("1")) == QLatin1String("0") ||
            !findGameFolders(programPath, folders))
            return;
        const QString name = QFileInfo(programPath).completeBaseName();
        const QString cacheFolder = absoluteIn(folders.root, folders.shaderCache);
        const QString cacheRoot =
            QDir(cacheFolder)
                .filePath(qEnvironmentVariable("FAKEGAME_TITLE_ID", defaultTitleId(programPath)));

        const QString logFolder = absoluteIn(folders.root, folders.logs);
        QDir().mkpath(logFolder);
        m_log.setFileName(QDir(logFolder).filePath(name + QStringLiteral(".log")));
        m_log.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QDateTime now = QDateTime::currentDateTime();
        log(QStringLiteral("%1 session started %2")
                .arg(name, now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        log(QStringLiteral("Vulkan device %1")
                .arg(qEnvironmentVariable("FAKEGAME_DEVICE",
                                          QStringLiteral("Fake Vulkan Device (fakegame)"))));

        const QString request = QDir(cacheFolder).filePath(QStringLiteral("clear_shaders.request"));
        if (QFileInfo::exists(request)) {
            QDir(cacheRoot).removeRecursively();
            QFile::remove(request);
            log(QStringLiteral("shader cache cleared on request"));
        }
        const int generations = std::max(1, envInt("FAKEGAME_GENERATIONS", 1));
        for (int i = 1; i <= generations; ++i) {
            const QString generation = QDir(cacheRoot).filePath(QStringLiteral("gen%1").arg(i));
            QDir().mkpath(generation);
            writeOnce(generation + QStringLiteral("/generation"), QByteArray::number(i));
            writeOnce(generation + QStringLiteral("/shaders.bin"), QByteArray(4096, char('a' + i % 26)));
        }
        const QString current = QDir(cacheRoot).filePath(QStringLiteral("gen%1/lock").arg(generations));
        if (m_lock.hold(current))
            log(QStringLiteral("shader cache generation gen%1 in use").arg(generations));
        m_log.flush();
    }

    void log(const QString &text)
    {
        if (!m_log.isOpen())
            return;
        const QString stamp =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        m_log.write(QStringLiteral("[%1] [info] %2\n").arg(stamp, text).toUtf8());
        m_log.flush();
    }

private:
    static void writeOnce(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        if (!file.exists() && file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    QFile m_log;
    HeldLock m_lock;
};

} // namespace

int main(int argc, char *argv[])
{
    const QStringList arguments = receivedArguments(argc, argv);
    QGuiApplication app(argc, argv);
    if (const QString record = qEnvironmentVariable("FAKEGAME_RECORD"); !record.isEmpty())
        recordStart(record, arguments);
    GameFiles gameFiles;
    gameFiles.start(QCoreApplication::applicationFilePath());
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
    else if (!showWindow && qEnvironmentVariable("FAKEGAME_STAY") != QLatin1String("1"))
        return exitCode;
    const int result = app.exec();
    gameFiles.log(QStringLiteral("session ended"));
    return result == 0 ? exitCode : result;
}
