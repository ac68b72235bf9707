#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Launcher {

// What a game's runtime offers; tested against the needs of setting rows and choices.
enum GameFeature : quint32 {
    EngineHooks = 0x1,
    RenderSizeSwitch = 0x2,
    ResolutionSwitch = 0x4,
    HighFrameRate = 0x8,
    AntiAliasingAndFov = 0x10,
};

// Environment switches of a launch profile as (name, value) pairs; the order is the order
// in which they are applied.
using EnvironmentSwitches = QList<QPair<QString, QString>>;

// Everything that is fixed about one supported game.
struct GameProfile
{
    QString id;
    QString productId;
    QString gameName;
    QString shortName;
    QString brand;
    QString editionTitle;
    QStringList titleIds;
    QString exeName;
    QString configFileName;
    QStringList exeSubfolders;
    QString logFileName;
    QString themeId;
    QStringList backgroundImages;
    QString defaultUserDataDir = QStringLiteral("userdata");
    QString defaultLogsDir = QStringLiteral("logs");
    QString defaultShaderCacheDir = QStringLiteral("cache/shaders");
    QStringList launchArguments;
    EnvironmentSwitches standardEnvironment;
    EnvironmentSwitches experimentalEnvironment;
    quint32 features = 0;
    QString noHooksReasonRu;
    QString noHooksReasonEn;
    QString noRenderSizeReasonRu;
    QString noRenderSizeReasonEn;
    QString noHighFpsReasonRu;
    QString noHighFpsReasonEn;
    QStringList unverifiedSettings;
    QString unverifiedReasonRu;
    QString unverifiedReasonEn;
};

GameProfile makeCindralProfile();
GameProfile makeNocturnProfile();

// The two supported games, built once; pointers into the list stay valid until the program ends.
const QList<GameProfile> &gameProfiles();

// The profile with exactly this id, or null.
const GameProfile *findGameProfile(const QString &id);

} // namespace Launcher
