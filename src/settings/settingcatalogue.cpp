/*
 * Builds the one list of settings and provides the pieces its rows are written with. The first
 * call to settingDefinitions runs the four append functions, and findSettingDefinition searches
 * that same list, so the pointers it returns lead into it. A row starts from row() or
 * experiment(), then chained setters fill in its fields. Where two setters write the same field,
 * as slider and defaultText do with defaultValue, the later one in the chain wins.
 */
#include "settings/settingcatalogue.h"

#include "settings/settingcatalogue_p.h"

namespace Launcher {

const QList<SettingDefinition> &settingDefinitions()
{
    // The lambda runs once, on the first call, even when several threads arrive together. The
    // append functions must not call settingDefinitions or findSettingDefinition: that would enter
    // this initialisation again before it has ended.
    static const QList<SettingDefinition> catalogue = [] {
        QList<SettingDefinition> list;
        SettingCatalogue::appendDisplayRows(list);
        SettingCatalogue::appendRenderingRows(list);
        SettingCatalogue::appendEffectsAndGameRows(list);
        SettingCatalogue::appendExperimentRows(list);
        return list;
    }();
    return catalogue;
}

const SettingDefinition *findSettingDefinition(const QString &id)
{
    // A linear search: if two rows shared an id, the later one could not be reached by it.
    for (const SettingDefinition &definition : settingDefinitions()) {
        if (definition.id == id)
            return &definition;
    }
    return nullptr;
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
    // The default stays a whole number in the variant while the bounds become doubles. Nothing
    // here checks that it lies between them.
    defaultValue = QVariant(value);
    minimum = double(from);
    maximum = double(to);
    step = double(by);
    unit = unitText;
    return *this;
}

Row &Row::choices(const QList<SettingChoice> &list)
{
    // The qualified name is needed: inside this method plain "choices" is the method itself, which
    // hides the field.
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
