#pragma once

#include "settings/settingdefinition.h"

// Internal to the catalogue's sources: a row under construction with chainable setters, so that
// each catalogue entry reads as one compact piece of data.
namespace Launcher::SettingCatalogue {

struct Row : SettingDefinition
{
    explicit Row(SettingDefinition definition)
        : SettingDefinition(std::move(definition))
    {
    }

    Row &group(const QString &ru, const QString &en);
    Row &defaultSwitch(bool on);
    Row &defaultText(const QString &value);
    // Sliders hold whole numbers, so their default is a qlonglong like the values read from TOML.
    Row &slider(qlonglong value, qlonglong from, qlonglong to, qlonglong by, const QString &unitText = {});
    Row &choices(const QList<SettingChoice> &list);
    Row &gameNeeds(quint32 features);
    Row &needs(quint32 capabilities);
    Row &activeWhen(const QString &condition);
    Row &inactiveWhen(const QString &condition);
    Row &acceptsNumber();
    Row &acceptsSize();
    // An experiment row that is a choice: the game falls back to `absentValue` when unset.
    Row &experimentChoice(const QString &absentValue);
    Row &help(const QString &ru, const QString &en);
    Row &warning(const QString &ru, const QString &en);
};

Row row(const QString &id, const QString &table, const QString &key, SettingSection section, SettingType type,
        const QString &labelRu, const QString &labelEn);
Row experiment(const QString &variable, const QString &groupRu, const QString &groupEn,
               const QString &envOnValue, const QString &envOffValue, const QString &labelRu,
               const QString &labelEn, const QString &helpRu, const QString &helpEn);

void appendDisplayRows(QList<SettingDefinition> &catalogue);
void appendRenderingRows(QList<SettingDefinition> &catalogue);
void appendEffectsAndGameRows(QList<SettingDefinition> &catalogue);
void appendExperimentRows(QList<SettingDefinition> &catalogue);

} // namespace Launcher::SettingCatalogue
