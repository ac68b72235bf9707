#include "app/application.h"
#include "app/commandline.h"
#include "app/embeddedfont.h"
#include "app/launcherlog.h"
#include "game/detection.h"
#include "game/platformqt.h"
#include "platform/files.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QUrl>

namespace {

int runInterface(QGuiApplication &app, const QStringList &arguments)
{
    // Only here: reading the icon loads the image-format plugins, which the report road never needs.
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/brand/launcher.ico")));
    Launcher::initLauncherLog();
    Launcher::logInfo(
        QStringLiteral("Vantor PC Launcher %1 (Qt %2), %3")
            .arg(QStringLiteral(LAUNCHER_VERSION), QString::fromLatin1(qVersion()),
                 QDir::toNativeSeparators(Launcher::fromNativePath(Launcher::Platform::programPath()))));
    Launcher::registerEmbeddedFont();
    const Launcher::CommandLineOptions options = Launcher::readCommandLineOptions(arguments);

    // Declared in this order so that the engine, which owns every interface object, goes first.
    Launcher::Application application(options);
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
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    engine.loadFromModule("Launcher", "Main");
#else
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Launcher/qml/Main.qml")));
#endif
    if (engine.rootObjects().isEmpty())
        return 2;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, application.diagnosticsManager(),
                     &Launcher::DiagnosticsManager::cancelJobs);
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
