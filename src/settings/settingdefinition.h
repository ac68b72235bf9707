#pragma once

#include "game/gameprofile.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace Launcher {

// The kind of a setting's value. Monitor holds the name of a display ("" is the primary one).
enum class SettingType : qint32 {
    Switch = 0,
    Slider = 1,
    Choice = 2,
    Monitor = 3,
};

enum class SettingSection : qint32 {
    Display = 0,
    Rendering = 1,
    Effects = 2,
    Game = 3,
    Experiments = 4,
};

// What this computer offers; worked out when a game is chosen and tested against `needs`.
enum SettingsCapability : quint32 {
    Dlss = 0x1,
    DlssFrameGeneration = 0x2,
    NvidiaGpu = 0x4,
    FidelityFx = 0x8,
};

struct SettingChoice
{
    QString value;
    QString labelRu;
    QString labelEn;
    quint32 needs = 0;     // SettingsCapability bits
    quint32 gameNeeds = 0; // GameFeature bits
};

// One setting the launcher knows: where the game keeps it, its kind, range or choices, its
// default, its texts and when it is available and applies.
struct SettingDefinition
{
    QString id;
    QString table;
    QString key;
    SettingSection section = SettingSection::Display;
    QString groupRu;
    QString groupEn;
    SettingType type = SettingType::Switch;
    QList<SettingChoice> choices;
    double minimum = 0;
    double maximum = 0;
    double step = 1;
    QString unit;
    QVariant defaultValue; // bool, qlonglong or QString; null for the experiment rows
    QString labelRu;
    QString labelEn;
    QString helpRu;
    QString helpEn;
    quint32 gameNeeds = 0; // GameFeature bits
    quint32 needs = 0;     // SettingsCapability bits
    // A condition is a row id (true while that row is on) or "id=value" (split at the first "=").
    QString activeWhen;
    QString inactiveWhen;
    bool acceptsNumber = false; // a whole number from 20 to 1000 is valid besides the choices
    bool acceptsSize = false;   // "WIDTHxHEIGHT" with 3 to 5 digits each is valid besides the choices
    bool experiment = false;
    QString envOnValue;
    QString envOffValue;
    QString envAbsentValue;
    QString warnRu;
    QString warnEn;
};

// Rows the settings page shows although the catalogue does not hold them.
extern const QString launchProfileSettingId; // "launch.profile"
extern const QString windowModeSettingId;    // "display.windowMode": fullscreen + fullscreenMode
extern const QString windowSizeSettingId;    // "display.windowSize": width + height

SettingDefinition makeSettingDefinition(const QString &id, const QString &table, const QString &key,
                                        SettingSection section, SettingType type, const QString &labelRu,
                                        const QString &labelEn);
// An environment switch of the game: id "experiments." + variable, stored under the variable.
SettingDefinition makeExperimentDefinition(const QString &variable, const QString &groupRu,
                                           const QString &groupEn, const QString &envOnValue,
                                           const QString &envOffValue, const QString &labelRu,
                                           const QString &labelEn, const QString &helpRu,
                                           const QString &helpEn);
void setSettingHelp(SettingDefinition &definition, const QString &helpRu, const QString &helpEn);

} // namespace Launcher
