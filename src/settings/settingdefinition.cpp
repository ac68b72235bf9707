/*
 * Builds the records that describe single settings and holds the ids of three rows that the
 * settings page shows beside the catalogue's own. makeSettingDefinition fills the fields a row
 * needs and leaves the others at the struct's defaults. makeExperimentDefinition starts from it,
 * adds what an environment switch needs and ends with setSettingHelp, which can also be called on
 * any finished record.
 */
#include "settings/settingdefinition.h"

namespace Launcher {

const QString launchProfileSettingId = QStringLiteral("launch.profile");
const QString windowModeSettingId = QStringLiteral("display.windowMode");
const QString windowSizeSettingId = QStringLiteral("display.windowSize");

SettingDefinition makeSettingDefinition(const QString &id, const QString &table, const QString &key,
                                        SettingSection section, SettingType type, const QString &labelRu,
                                        const QString &labelEn)
{
    SettingDefinition definition;
    definition.id = id;
    definition.table = table;
    definition.key = key;
    definition.section = section;
    definition.type = type;
    definition.labelRu = labelRu;
    definition.labelEn = labelEn;
    return definition;
}

SettingDefinition makeExperimentDefinition(const QString &variable, const QString &groupRu,
                                           const QString &groupEn, const QString &envOnValue,
                                           const QString &envOffValue, const QString &labelRu,
                                           const QString &labelEn, const QString &helpRu,
                                           const QString &helpEn)
{
    // For a variable FOO this gives the id "experiments.FOO" and the key FOO;
    // SettingsManager::defaultValue compares the bare key with the names in the launch
    // environment.
    SettingDefinition definition =
        makeSettingDefinition(QStringLiteral("experiments.") + variable, QStringLiteral("Experiments"),
                              variable, SettingSection::Experiments, SettingType::Switch, labelRu, labelEn);
    definition.groupRu = groupRu;
    definition.groupEn = groupEn;
    // With this flag the default comes from the launch environment, so defaultValue stays null.
    definition.experiment = true;
    definition.envOnValue = envOnValue;
    definition.envOffValue = envOffValue;
    setSettingHelp(definition, helpRu, helpEn);
    return definition;
}

void setSettingHelp(SettingDefinition &definition, const QString &helpRu, const QString &helpEn)
{
    definition.helpRu = helpRu;
    definition.helpEn = helpEn;
}

} // namespace Launcher
