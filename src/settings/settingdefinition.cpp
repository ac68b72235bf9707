#include "settings/settingdefinition.h"

#include "settings/settingcatalogue_p.h"

namespace Launcher {

const QString launchProfileSettingId = QStringLiteral("launch.profile");
const QString windowModeSettingId = QStringLiteral("display.windowMode");
const QString windowSizeSettingId = QStringLiteral("display.windowSize");

const QList<SettingDefinition> &settingDefinitions()
{
    static const QList<SettingDefinition> catalogue = [] {
        QList<SettingDefinition> list;
        fillSettingCatalogue(list);
        return list;
    }();
    return catalogue;
}

const SettingDefinition *findSettingDefinition(const QString &id)
{
    for (const SettingDefinition &definition : settingDefinitions()) {
        if (definition.id == id)
            return &definition;
    }
    return nullptr;
}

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
    SettingDefinition definition =
        makeSettingDefinition(QStringLiteral("experiments.") + variable, QStringLiteral("Experiments"),
                              variable, SettingSection::Experiments, SettingType::Switch, labelRu, labelEn);
    definition.groupRu = groupRu;
    definition.groupEn = groupEn;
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

void fillSettingCatalogue(QList<SettingDefinition> &catalogue)
{
    SettingCatalogue::appendDisplayRows(catalogue);
    SettingCatalogue::appendRenderingRows(catalogue);
    SettingCatalogue::appendEffectsAndGameRows(catalogue);
    SettingCatalogue::appendExperimentRows(catalogue);
}

namespace SettingCatalogue {

Row row(const QString &id, const QString &table, const QString &key, SettingSection section, SettingType type,
        const QString &labelRu, const QString &labelEn)
{
    return Row(makeSettingDefinition(id, table, key, section, type, labelRu, labelEn));
}

Row experiment(const QString &variable, const QString &groupRu, const QString &groupEn,
               const QString &envOnValue, const QString &envOffValue, const QString &labelRu,
               const QString &labelEn, const QString &helpRu, const QString &helpEn)
{
    return Row(makeExperimentDefinition(variable, groupRu, groupEn, envOnValue, envOffValue, labelRu, labelEn,
                                        helpRu, helpEn));
}

Row &Row::group(const QString &ru, const QString &en)
{
    groupRu = ru;
    groupEn = en;
    return *this;
}

Row &Row::defaultSwitch(bool on)
{
    defaultValue = QVariant(on);
    return *this;
}

Row &Row::defaultText(const QString &value)
{
    defaultValue = QVariant(value);
    return *this;
}

Row &Row::slider(qlonglong value, qlonglong from, qlonglong to, qlonglong by, const QString &unitText)
{
    defaultValue = QVariant(value);
    minimum = double(from);
    maximum = double(to);
    step = double(by);
    unit = unitText;
    return *this;
}

Row &Row::choices(const QList<SettingChoice> &list)
{
    SettingDefinition::choices = list;
    return *this;
}

Row &Row::gameNeeds(quint32 features)
{
    SettingDefinition::gameNeeds = features;
    return *this;
}

Row &Row::needs(quint32 capabilities)
{
    SettingDefinition::needs = capabilities;
    return *this;
}

Row &Row::activeWhen(const QString &condition)
{
    SettingDefinition::activeWhen = condition;
    return *this;
}

Row &Row::inactiveWhen(const QString &condition)
{
    SettingDefinition::inactiveWhen = condition;
    return *this;
}

Row &Row::acceptsNumber()
{
    SettingDefinition::acceptsNumber = true;
    return *this;
}

Row &Row::acceptsSize()
{
    SettingDefinition::acceptsSize = true;
    return *this;
}

Row &Row::experimentChoice(const QString &absentValue)
{
    experiment = true;
    envAbsentValue = absentValue;
    return *this;
}

Row &Row::help(const QString &ru, const QString &en)
{
    setSettingHelp(*this, ru, en);
    return *this;
}

Row &Row::warning(const QString &ru, const QString &en)
{
    warnRu = ru;
    warnEn = en;
    return *this;
}

} // namespace SettingCatalogue
} // namespace Launcher
