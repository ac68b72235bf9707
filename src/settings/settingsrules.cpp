// Why a row or a choice cannot be used on this game or computer, and why a row does not apply
// under the current values of the others.

#include "settings/settingsmanager.h"

#include "settings/settingcatalogue.h"

namespace Launcher {

namespace {

// Each answer here is a ready sentence in the chosen language, and an empty string means there is
// no obstacle. Two independent questions are kept apart: availability compares bit masks of needs
// with the game's features and then the computer's capabilities, while activity reads the present
// values of other rows through conditionReason. isActive joins both, and nothing is cached, so an
// answer follows the profile, the capabilities and the values at the time of the call. With no
// game chosen, availability has nothing to compare with and reports no obstacle.
bool needsMet(quint32 needs, quint32 offered)
{
    return (needs & offered) == needs;
}

// True when the masks share at least one bit, unlike needsMet, which wants every needed bit. A
// need of 0 is met by anything.
bool hasBit(quint32 bits, quint32 bit)
{
    return (bits & bit) != 0;
}

} // namespace

QString SettingsManager::definitionUnavailableReason(const SettingDefinition &definition) const
{
    if (!m_profile)
        return {};

    // The game decides alone: a port that cannot do it is the reason even where the computer
    // also falls short.
    const quint32 features = quint32(m_profile->features);
    const quint32 gameNeeds = quint32(definition.gameNeeds);
    if (!needsMet(gameNeeds, features)) {
        // One sentence is shown even when several features are missing, so the order of the tests
        // decides: a row that needs both engine hooks and the render size switch, on a game with
        // neither, gets the hooks text.
        const quint32 hooks = quint32(GameFeature::EngineHooks);
        const quint32 renderSize = quint32(GameFeature::RenderSizeSwitch);
        if (hasBit(gameNeeds, hooks) && !hasBit(features, hooks))
            return pick(m_profile->noHooksReasonRu, m_profile->noHooksReasonEn);
        if (hasBit(gameNeeds, renderSize) && !hasBit(features, renderSize))
            return pick(m_profile->noRenderSizeReasonRu, m_profile->noRenderSizeReasonEn);
        return pick("Для этой игры рантайм этого не поддерживает.",
                    "The runtime does not support it for this game.");
    }

    const quint32 needs = quint32(definition.needs);
    if (!needsMet(needs, quint32(m_capabilities))) {
        // Frame generation is tested before the plain NVIDIA need, so a row that asks for both
        // gets the sentence that names the card series and the library file.
        if (hasBit(needs, quint32(SettingsCapability::DlssFrameGeneration)))
            return pick("Нужна GeForce RTX 40/50 и nvngx_dlssg.dll рядом с exe игры.",
                        "Needs a GeForce RTX 40/50 and nvngx_dlssg.dll next to the game's exe.");
        if (hasBit(needs, quint32(SettingsCapability::NvidiaGpu)))
            return pick("Нужна видеокарта NVIDIA.", "Needs an NVIDIA GPU.");
        return pick("Не поддерживается этим компьютером.", "Not supported by this computer.");
    }
    return {};
}

QString SettingsManager::choiceUnavailableReason(const SettingChoice &choice) const
{
    if (!m_profile)
        return {};

    const quint32 gameNeeds = quint32(choice.gameNeeds);
    if (!needsMet(gameNeeds, quint32(m_profile->features))) {
        if (hasBit(gameNeeds, quint32(GameFeature::HighFrameRate)))
            return pick(m_profile->noHighFpsReasonRu, m_profile->noHighFpsReasonEn);
        return pick(m_profile->noHooksReasonRu, m_profile->noHooksReasonEn);
    }

    const quint32 needs = quint32(choice.needs);
    if (!needsMet(needs, quint32(m_capabilities))) {
        if (hasBit(needs, quint32(SettingsCapability::Dlss)))
            return pick("Нужна GeForce RTX и nvngx_dlss.dll рядом с exe игры.",
                        "Needs a GeForce RTX and nvngx_dlss.dll next to the game's exe.");
        if (hasBit(needs, quint32(SettingsCapability::DlssFrameGeneration)))
            return pick("Нужна GeForce RTX 40/50 и nvngx_dlssg.dll рядом с exe игры.",
                        "Needs a GeForce RTX 40/50 and nvngx_dlssg.dll next to the game's exe.");
        if (hasBit(needs, quint32(SettingsCapability::FidelityFx)))
            return pick("Нет amd_fidelityfx_vk.dll рядом с exe игры.",
                        "amd_fidelityfx_vk.dll is not next to the game's exe.");
        // A need the computer lacks must not leave the choice enabled.
        return pick("Не поддерживается этим компьютером.", "Not supported by this computer.");
    }
    return {};
}

// A condition is either a row id, met while that row is on, or "id=value". activeSense applies to
// the second form only: true gives a reason when the values differ, false when they are equal. A
// bare id gives a reason whenever the row is off, so inactiveWhen needs the form with a value.
QString SettingsManager::conditionReason(const QString &condition, bool activeSense) const
{
    if (condition.isEmpty())
        return {};

    // The split is at the first "=": "display.fullscreenMode=borderless" gives the id
    // "display.fullscreenMode" and the expected text "borderless".
    const qsizetype equals = condition.indexOf(QLatin1Char('='));
    const QString id = equals < 0 ? condition : condition.left(equals);
    const SettingDefinition *named = findSettingDefinition(id);
    const QString label = named ? pick(named->labelRu, named->labelEn) : id;
    const QVariant current = value(id);

    if (equals < 0) {
        if (current.toBool())
            return {};
        return pick("Действует, когда включено «%1».", "Applies while \"%1\" is on.").arg(label);
    }

    const QString expected = condition.mid(equals + 1);
    // The comparison is textual, so a condition on a bool value has to spell it "true" or "false".
    const bool equal = current.toString() == expected;
    if (!activeSense) {
        if (!equal)
            return {};
        return pick("Не действует при текущем значении «%1».", "Does not apply with the current \"%1\".")
            .arg(label);
    }
    if (equal)
        return {};

    // The sentence shows the choice's label where the named row lists the expected value, and the
    // raw value otherwise.
    QString expectedLabel = expected;
    if (named) {
        for (const SettingChoice &choice : named->choices) {
            if (choice.value == expected)
                expectedLabel = pick(choice.labelRu, choice.labelEn);
        }
    }
    return pick("Действует, когда «%1» — %2.", "Applies while \"%1\" is %2.").arg(label, expectedLabel);
}

QString SettingsManager::unavailableReason(const QString &id) const
{
    const SettingDefinition *definition = findSettingDefinition(id);
    return definition ? definitionUnavailableReason(*definition) : QString();
}

QString SettingsManager::inactiveReason(const QString &id) const
{
    // The window size is a composite row, so its one dependency, on the window mode row, is
    // decided here rather than by a catalogue condition.
    if (id == windowSizeSettingId) {
        if (value(windowModeSettingId).toString() == QLatin1String("windowed"))
            return {};
        return pick("Размер окна действует в оконном режиме.", "The window size applies when windowed.");
    }
    const SettingDefinition *definition = findSettingDefinition(id);
    if (!definition)
        return {};
    // activeWhen is judged first, and inactiveWhen is consulted only once it is met, so a row
    // failing both shows the activeWhen sentence.
    const QString unmet = conditionReason(definition->activeWhen, true);
    if (!unmet.isEmpty())
        return unmet;
    return conditionReason(definition->inactiveWhen, false);
}

// inactiveReason says nothing about availability, so a row can be inactive here while that text is
// empty; the explanation is then in unavailableReason. An id the catalogue does not know counts as
// active unless it is the window size row.
bool SettingsManager::isActive(const QString &id) const
{
    const SettingDefinition *definition = findSettingDefinition(id);
    if (definition && !definitionUnavailableReason(*definition).isEmpty())
        return false;
    return inactiveReason(id).isEmpty();
}

} // namespace Launcher
