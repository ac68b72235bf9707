// The yardstick of the window cost benchmark: a bare Qt Quick window of the launcher's size that
// shows the same art and four texts, and nothing else. Usage: barewindow <art file>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QUrl>

namespace {

const char windowQml[] = R"(
import QtQuick
import QtQuick.Window

Window {
    width: 1280
    height: 760
    visible: true
    color: "#0d0c0e"
    title: "Bare window"

    Image {
        anchors.fill: parent
        source: artUrl
        asynchronous: true
        fillMode: Image.PreserveAspectCrop
        sourceSize.width: 1920
    }
    Column {
        x: 60
        y: 200
        spacing: 16
        Text { text: "Vantor: Cindral"; color: "#b3aca6"; font.pixelSize: 14 }
        Text { text: "CINDRAL"; color: "#f5f2ef"; font.pixelSize: 84; font.bold: true }
        Text { text: "Play"; color: "#ffffff"; font.pixelSize: 18 }
        Text { text: "Not launched yet"; color: "#b3aca6"; font.pixelSize: 13 }
    }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty(
        QStringLiteral("artUrl"), arguments.size() > 1 ? QUrl::fromLocalFile(arguments.at(1)) : QUrl());
    engine.loadData(QByteArray(windowQml));
    if (engine.rootObjects().isEmpty())
        return 2;
    return app.exec();
}
