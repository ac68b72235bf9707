// The changing side of the settings manager: edits, saving, the launch profile, the lock and
// the language.

#include "settings/settingsmanager.h"

#include "settings/settingcatalogue.h"
#include "settings/settingsmanager_p.h"

#include "game/atomicwrite.h"
#include "game/fileeditlock.h"
#include "game/filefailure.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace Launcher {

using namespace SettingsInternal;

namespace {

// An edit typed as the row's kind stores it; invalid when the value cannot become one.
QVariant typedEditValue(const SettingDefinition &definition, const QVariant &value)
{
    switch (definition.type) {
    case SettingType::Switch:
        return value.toBool();
    case SettingType::Slider: {
        const double d = value.toDouble();
        if (std::isnan(d))
            return {};
        // Rounded and clamped while still a double, so that no value overflows the conversion.
        const double rounded = d >= 0 ? std::trunc(d + 0.5) : std::trunc(d - 0.5);
        const double clamped =
            std::clamp(rounded, std::trunc(definition.minimum), std::trunc(definition.maximum));
        return QVariant(qlonglong(clamped));
    }
    case SettingType::Choice:
    case SettingType::Monitor:
        return value.toString();
    }
    return {};
}

QString stateFileHeader(const GameProfile &profile)
{
    return QStringLiteral("# %1 launcher: the launch profile and what the launcher does after a start\n")
        .arg(profile.productId);
}

QString userFileHeader(const GameProfile &profile)
{
    return QStringLiteral(
               "# %1 user settings, written by the PC settings (the game's Settings screen) and by Vantor PC "
               "Launcher.\n# They override %2 (the defaults); delete a line to use its value again.\n")
        .arg(profile.productId, profile.configFileName);
}

} // namespace

void SettingsManager::setValue(const QString &id, const QVariant &value)
{
    if (m_locked || !m_profile)
        return;
    if (id == launchProfileSettingId) {
        setLaunchProfile(value.toString());
        return;
    }

    if (id == windowModeSettingId) {
        // Exclusive full screen is only ever read from the file; the launcher never selects it.
        const QString mode = value.toString();
        if (mode == windowedMode) {
            setPendingValue(fullscreenId, false);
        } else if (mode == borderlessMode) {
            setPendingValue(fullscreenId, true);
            setPendingValue(fullscreenModeId, borderlessMode);
        }
    } else if (id == windowSizeSettingId) {
        int width = 0;
        int height = 0;
        if (parseWindowSize(value.toString(), width, height)) {
            setPendingValue(widthId, qlonglong(qBound(640, width, 7680)));
            setPendingValue(heightId, qlonglong(qBound(360, height, 4320)));
        }
    } else {
        const SettingDefinition *definition = findSettingDefinition(id);
        if (!definition)
            return;
        const QVariant typed = typedEditValue(*definition, value);
        if (typed.isValid())
            setPendingValue(id, typed);
    }
    bumpRevision();
    Q_EMIT valuesChanged();
}

void SettingsManager::setPendingValue(const QString &id, const QVariant &value)
{
    // A value the file holds but the runtime refuses reads as the default; an edit to the
    // default must still be kept, or the refused line could never be removed.
    QString issue;
    if (const SettingDefinition *definition = findSettingDefinition(id))
        readFileValue(*definition, &issue);
    if (issue.isEmpty() && sameSettingValue(value, savedValue(id)))
        m_pending.remove(id);
    else
        m_pending.insert(id, value);
}

QString SettingsManager::damagedFileMessage(const QString &path, const TomlError &error) const
{
    return pick("Файл %1 повреждён (%2) — изменения не записаны, файл не тронут.",
                "%1 is damaged (%2): nothing was written, the file is untouched.")
        .arg(QDir::toNativeSeparators(path), error.text(m_russian));
}

bool SettingsManager::save()
{
    m_lastError.clear();
    if (!m_profile)
        return false;
    if (m_locked) {
        m_lastError = m_lockReason;
        Q_EMIT saved(false, m_lastError);
        return false;
    }
    if (m_pending.isEmpty()) {
        Q_EMIT saved(true, QString());
        return true;
    }

    const auto failToWrite = [this](const QString &error) {
        m_lastError = pick("Не удалось записать %1: %2", "Could not write %1: %2")
                          .arg(QDir::toNativeSeparators(m_userFile), error);
        Q_EMIT saved(false, m_lastError);
        return false;
    };
    // Another launcher may save the same file: the edits go onto the file as it is now, and no
    // save of theirs comes between this read and this write.
    FileEditLock lock(m_userFile);
    if (FileFailure failure; !lock.lock(&failure))
        return failToWrite(failure.text(m_russian));

    TomlDocument document;
    if (QFileInfo::exists(m_userFile)) {
        TomlError error;
        if (!readTomlFile(m_userFile, document, &error)) {
            m_lastError = damagedFileMessage(m_userFile, error);
            Q_EMIT saved(false, m_lastError);
            return false;
        }
        if (QString table; const TomlEntry *entry = headerlessCatalogueTable(document, &table)) {
            m_lastError =
                pick("Файл %1 задаёт [%2] ключом с точкой или встроенной таблицей (строка %3) — "
                     "изменения не записаны, файл не тронут.",
                     "%1 sets [%2] through a dotted key or an inline table (line %3): nothing was "
                     "written, the file is untouched.")
                    .arg(QDir::toNativeSeparators(m_userFile), table, QString::number(entry->firstLine + 1));
            Q_EMIT saved(false, m_lastError);
            return false;
        }
    } else {
        document.parse(userFileHeader(*m_profile).toUtf8());
    }

    const auto failInternally = [this](const QString &error) {
        m_lastError =
            QStringLiteral("internal: the written text does not parse (%1); nothing was written").arg(error);
        Q_EMIT saved(false, m_lastError);
        return false;
    };

    // Catalogue order, so that the same edits always give the same bytes.
    QString error;
    for (const SettingDefinition &definition : settingDefinitions()) {
        const auto edit = m_pending.constFind(definition.id);
        if (edit == m_pending.constEnd())
            continue;
        if (sameSettingValue(*edit, defaultValue(definition))) {
            if (!document.remove(definition.table, definition.key, &error) && !error.isEmpty())
                return failInternally(error);
        } else if (!document.setValue(definition.table, definition.key, *edit, &error)) {
            return failInternally(error);
        }
    }

    const QByteArray bytes = document.toByteArray();
    TomlDocument check;
    if (!check.parse(bytes, &error))
        return failInternally(error);
    if (FileFailure failure; !writeFileAtomically(m_userFile, bytes, &failure))
        return failToWrite(failure.text(m_russian));

    m_pending.clear();
    // The bytes on disk are the ones just read back into check: reading the file a third time
    // would only repeat that.
    reloadAndAnnounce(&check);
    Q_EMIT saved(true, QDir::toNativeSeparators(m_userFile));
    return true;
}

void SettingsManager::revert()
{
    m_pending.clear();
    // Without edits the page shows the file as it is: a change from outside is read now.
    if (m_changedOutside) {
        reloadAndAnnounce();
        return;
    }
    bumpRevision();
    Q_EMIT valuesChanged();
}

void SettingsManager::resetSection(const QString &sectionId)
{
    if (m_locked)
        return;
    const QString idKey = QStringLiteral("id");
    for (const QVariant &section : std::as_const(m_sections)) {
        const QVariantMap sectionMap = section.toMap();
        if (sectionMap.value(idKey).toString() != sectionId)
            continue;
        const QVariantList groups = sectionMap.value(QStringLiteral("groups")).toList();
        for (const QVariant &group : groups) {
            const QVariantList rows = group.toMap().value(QStringLiteral("rows")).toList();
            for (const QVariant &row : rows) {
                const QVariantMap rowMap = row.toMap();
                const QString id = rowMap.value(idKey).toString();
                if (id == launchProfileSettingId)
                    continue;
                const QStringList stored = storedRowsOf(id);
                if (!stored.isEmpty()) {
                    for (const QString &part : stored)
                        setPendingValue(part, defaultValueFor(part));
                } else if (rowMap.value(QStringLiteral("available")).toBool()) {
                    setPendingValue(id, defaultValueFor(id));
                }
            }
        }
    }
    bumpRevision();
    Q_EMIT valuesChanged();
}

void SettingsManager::reload()
{
    reloadAndAnnounce();
}

void SettingsManager::setLaunchProfile(const QString &profile)
{
    const QString wanted = profile == experimentalProfile ? experimentalProfile : standardProfile;
    if (wanted == m_launchProfile || m_locked || !m_profile)
        return;

    const QString path = launcherStateFile();
    FileEditLock lock(path);
    if (FileFailure failure; !lock.lock(&failure)) {
        m_lastError = failure.text(m_russian);
        Q_EMIT saved(false, m_lastError);
        return;
    }
    TomlDocument document;
    if (QFileInfo::exists(path)) {
        // A state file we cannot read may hold more than the profile: never replace it blindly.
        TomlError error;
        if (!readTomlFile(path, document, &error)) {
            m_lastError = damagedFileMessage(path, error);
            Q_EMIT saved(false, m_lastError);
            return;
        }
    } else {
        document.parse(stateFileHeader(*m_profile).toUtf8());
    }
    QString error;
    if (!document.setValue(QString(), QStringLiteral("profile"), wanted, &error)) {
        m_lastError = error;
        Q_EMIT saved(false, m_lastError);
        return;
    }
    if (FileFailure failure; !writeFileAtomically(path, document.toByteArray(), &failure)) {
        m_lastError = failure.text(m_russian);
        Q_EMIT saved(false, m_lastError);
        return;
    }
    m_launchProfile = wanted;
    Q_EMIT launchProfileChanged();
    updateSections();
    Q_EMIT structureChanged();
    bumpRevision();
    Q_EMIT valuesChanged();
}

SettingsManager::Environment SettingsManager::launchEnvironment() const
{
    Environment environment;
    if (!m_profile)
        return environment;
    for (const auto &pair : m_profile->standardEnvironment)
        environment.append({pair.first, pair.second});
    if (m_launchProfile == experimentalProfile) {
        for (const auto &pair : m_profile->experimentalEnvironment)
            environment.append({pair.first, pair.second});
    }
    return environment;
}

void SettingsManager::setLocked(bool locked, const QString &reason)
{
    // Locking again with the same reason changes nothing the interface reads; unlocking still
    // re-reads the files below.
    const bool changed = locked != m_locked || reason != m_lockReason;
    m_locked = locked;
    m_lockReason = reason;
    if (changed)
        Q_EMIT editableChanged();
    // The game may have rewritten its files while it ran.
    if (!locked)
        reloadAndAnnounce();
}

void SettingsManager::setRussian(bool russian)
{
    if (russian == m_russian)
        return;
    m_russian = russian;
    updateSections();
    Q_EMIT structureChanged();
    bumpRevision();
    Q_EMIT valuesChanged();
}

} // namespace Launcher
