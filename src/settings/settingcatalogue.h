#pragma once

// The settings the launcher knows, in the order the settings page shows them.

#include "settings/settingdefinition.h"

#include <QList>
#include <QString>

namespace Launcher {

// The catalogue in display order; built on first use, never changed, never copied.
const QList<SettingDefinition> &settingDefinitions();
// The row with exactly this id (case-sensitive), or nullptr. The pointer stays valid.
const SettingDefinition *findSettingDefinition(const QString &id);

} // namespace Launcher
