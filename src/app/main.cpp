#include "app/application.h"
#include "app/commandline.h"
#include "app/embeddedfont.h"
#include "app/interfacetypes.h"
#include "app/launcherlog.h"
#include "app/windowwatch.h"
#include "game/detection.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QFuture>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Qt Quick keeps small pictures (the icons, the logo, save thumbnails) in one texture atlas that
// it sizes after the window and allocates whole with the first icon: 2048 x 1024 pixels (8 MB)
// for a 1280 x 760 window, four times that for a 2560 x 1440 one. The window shows a few dozen small
// pictures, which a 512 x 512 atlas holds; a picture that does not fit gets a texture of its own. Sizes set
// in the environment are kept.
void useSmallTextureAtlas()
{
    if (!qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH") && !qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT")) {
        qputenv("QSG_ATLAS_WIDTH", "512");
        qputenv("QSG_ATLAS_HEIGHT", "512");
    }
}

// The application engine looks every URL it resolves up in the file selectors' "+name" folders:
// a walk through the resource tree for each icon, picture and component that a page builds. The
// interface has no such folders.
void dropFileSelectors(QQmlApplicationEngine &engine)
{
    const QList<QQmlAbstractUrlInterceptor *> interceptors = engine.urlInterceptors();
    for (QQmlAbstractUrlInterceptor *interceptor : interceptors)
        engine.removeUrlInterceptor(interceptor);
}

int runInterface(QGuiApplication &app, const QStringList &arguments)
{
    // Only here: reading the icon loads the image-format plugins, which the report road never needs.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/brand/launcher.ico")));
    Launcher::initLauncherLog();
    Launcher::logInfo(
        QStringLiteral("Vantor PC Launcher %1 (Qt %2), %3")
            .arg(QStringLiteral(LAUNCHER_VERSION), QString::fromLatin1(qVersion()),
                 QDir::toNativeSeparators(Launcher::fromNativePath(Launcher::Platform::programPath()))));
    // Registering the display font first reads the system's whole font configuration, several
    // milliseconds that run beside the game's detection. The interface names the family, so the
    // font is in before the interface loads.
    QFuture<bool> fontRegistered = QtConcurrent::run(&Launcher::registerEmbeddedFont);
    const Launcher::CommandLineOptions options = Launcher::readCommandLineOptions(arguments);

    // Declared in this order so that the engine, which owns every interface object, goes first.
    Launcher::Application application(options);
    Launcher::keepInterfaceTypes();
    QQmlApplicationEngine engine;
    application.setEngine(&engine);
    // A game found here is applied before the interface exists, so its first frame shows it.
    application.detect();

    QQmlContext *context = engine.rootContext();
    context->setContextProperty(QStringLiteral("App"), &application);
    context->setContextProperty(QStringLiteral("GameSettings"), application.settingsManager());
    context->setContextProperty(QStringLiteral("Game"), application.processManager());
    context->setContextProperty(QStringLiteral("Saves"), application.saveManager());
    context->setContextProperty(QStringLiteral("Diag"), application.diagnosticsManager());

    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(2); },
        Qt::QueuedConnection);
    // Qt's pool waits for every running task before the program ends: a listing of many large
    // backups would keep the process alive long after its window has gone.
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &application, &Launcher::Application::cancelJobs);
    fontRegistered.waitForFinished();
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    engine.loadFromModule("Launcher", "Main");
#else
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Launcher/qml/Main.qml")));
#endif
    if (engine.rootObjects().isEmpty())
        return 2;
    // The engine sets its selector up while it loads the first file.
    dropFileSelectors(engine);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // The arguments as the system passed them, before Qt takes out the options it knows.
    const QStringList arguments = Launcher::programArguments(argc, argv);
    const QString reportPath = Launcher::optionValue(arguments, QLatin1String("--detect-report"));

    Launcher::applyScaleOption(argc, argv);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
#ifdef Q_OS_WIN
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Direct3D11);
#endif
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    useSmallTextureAtlas();
    Launcher::drawThroughEglUnderX11();
    if (!reportPath.isEmpty())
        Launcher::useOffscreenPlatformWithoutDisplay();

    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Vantor PC Launcher"));
    QGuiApplication::setOrganizationName(QStringLiteral("Vantor PC Edition"));
    QGuiApplication::setApplicationVersion(QStringLiteral(LAUNCHER_VERSION));

    if (!reportPath.isEmpty()) {
        const QString gameRoot = Launcher::optionValue(arguments, QLatin1String("--game-root"));
        return Launcher::writeDetectionReport(Launcher::detectionStartFolder(gameRoot), reportPath);
    }
    return runInterface(app, arguments);
}
