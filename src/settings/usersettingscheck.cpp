// Remarks on the user settings file for the diagnostics: tables the runtime does not read,
// keys it does not know and values it refuses. Only reports; the file is never touched. The file
// is read when the check runs: a hand edit since the manager last read it must not pass unseen.

#include "settings/settingsmanager.h"

#include "settings/settingcatalogue.h"

#include <QSet>

namespace Launcher {

namespace {

const QSet<QString> &knownFileTables()
{
    static const QSet<QString> tables = {
        QStringLiteral("Display"),     QStringLiteral("Graphics"),    QStringLiteral("Audio"),
        QStringLiteral("Input"),       QStringLiteral("Gamepad"),     QStringLiteral("Interface"),
        QStringLiteral("ShaderCache"), QStringLiteral("Language"),    QStringLiteral("System"),
        QStringLiteral("Keyboard"),    QStringLiteral("Experiments"),
    };
    return tables;
}

// Every key the runtime reads, as its table, "." and the key, spelt exactly as the runtime does.
const QSet<QString> &knownFileKeys()
{
    static const QSet<QString> keys = [] {
        const struct
        {
            const char *table;
            QStringList keys;
        } settingsKeys[] = {
            {"Display",
             {"fullscreen", "fullscreenMode", "width", "height", "monitor", "presentMode", "showFps",
              "frameRateLimit", "resolution", "aspectRatio", "hudSafeArea", "hudArea"}},
            {"Graphics",
             {"fsr",
              "sharpening",
              "sharpness",
              "smokeQuality",
              "particleResolution",
              "renderScale",
              "fov",
              "motionBlur",
              "motionBlurStrength",
              "reflectionQuality",
              "rainShadows",
              "anisotropy",
              "antiAliasing",
              "shadowQuality",
              "textureQuality",
              "upscaler",
              "upscaleQuality",
              "upscaleSharpness",
              "frameGeneration",
              "frameGenMultiplier",
              "reflex"}},
            {"Audio", {"volume", "device"}},
            {"Input",
             {"mouseSensitivity", "invertY", "mouseDeadzone", "captureMouse", "motionSensitivity",
              "sideways"}},
            {"Gamepad", {"vibration", "cameraSensitivity", "invertCameraX", "invertCameraY", "menuButton"}},
            {"Interface", {"language", "scale", "prompts"}},
            {"ShaderCache", {"precompile", "showProgress", "predictAll", "maxSizeMiB", "precompileThreads"}},
            {"Language", {"system"}},
            {"System", {"enterButton"}},
            {"Experiments", {"CDPC_CP_MODE",           "CDPC_CITY_PERFORMANCE",    "CDPC_REA_MERGE_RUNS",
                             "CDPC_CP_ROUND_NODRAIN",  "CDPC_P411_ASYNC_ACQUIRE",  "CDPC_P53_FRONTEND_THREAD",
                             "CDPC_CP_ASYNC_WRITES",   "CDPC_CP_ASYNC_FLIP",       "CDPC_CP_RING",
                             "CDPC_NATIVE_GBUFFER",    "CDPC_VK_EMIT_THREAD",      "CDPC_VK_EMIT_BATCH",
                             "CDPC_R11_EARLY_SUBMIT",  "CDPC_R11_ASYNC_SUBMIT",    "CDPC_ASYNC_PIPELINES",
                             "CDPC_R9_PCACHE",         "CDPC_R9_HEAP_WINDOW",      "CDPC_VRAM_ADAPT",
                             "CDPC_PIPE_PREFETCH",     "CDPC_R12_LIGHT_LIST_KEEP", "CDPC_FB_LAZY_WB",
                             "CDPC_REA_HEAP_READS",    "CDPC_REA_DEFER_WAIT_B",    "CDPC_FB_ASYNC_COMPUTE",
                             "CDPC_R10_AQ_MAIN_FREE",  "CDPC_R11_AQ_IMAGES",       "CDPC_R11_AQ_ORDER_EPOCH",
                             "CDPC_R11_FAST_LABEL",    "CDPC_R11_LABEL_WAIT",      "CDPC_R10_SCHED",
                             "CDPC_R10_SPREAD",        "CDPC_R10_RUN_PS",          "CDPC_R10_RUN_PS_MATERIAL",
                             "CDPC_R10_NATIVE_DRAWS",  "CDPC_R12_PSORT",           "CDPC_R10_AJM",
                             "CDPC_R10_SYSRT",         "CDPC_R8_CP_PROFILE_CSV",   "CDPC_R12_WEATHER",
                             "CDPC_R12_REFL_STATS",    "CDPC_R12_REFL_DIAG",       "CDPC_R12_REFL_HOOK",
                             "CDPC_R12_RAIN_STATS",    "CDPC_R12_RAIN_DIST",       "CDPC_R12_RAIN_CYCLE",
                             "CDPC_R12_RAIN_DIAG",     "CDPC_R12_RAIN_HOOK",       "CDPC_R12_LIGHT_CENSUS",
                             "CDPC_R12_WRITER_DETAIL", "CDPC_R12_READERS_OF",      "CDPC_R12_LAZY_TRACE"}},
        };
        QSet<QString> all;
        for (const auto &group : settingsKeys) {
            for (const QString &key : group.keys)
                all.insert(QLatin1String(group.table) + QLatin1Char('.') + key);
        }
        return all;
    }();
    return keys;
}

// An entry as the runtime reads it: a table of one piece with a key of one piece is a setting.
// A dotted key at the root sets the table of its first piece (Display.width = 1920), as a
// header would; a key of one piece at the root is in no table at all.
struct RuntimeName
{
    QStringList table;
    QStringList key;
};

RuntimeName runtimeNameOf(const TomlEntry &entry)
{
    const QStringList keyPieces = entry.keyPieces();
    if (!entry.table.isEmpty() || keyPieces.size() < 2)
        return {entry.tablePieces(), keyPieces};
    return {keyPieces.mid(0, 1), keyPieces.mid(1)};
}

// The entry as the file writes it, so that a remark names its line: a root key without the
// brackets of a table, and a piece that holds a dot in its quotes ("Display.width" = 1234 is a
// root key, not the width of [Display]).
QString entryAsWritten(const TomlEntry &entry)
{
    if (entry.table.isEmpty())
        return entry.key;
    return u'[' + entry.table + QStringLiteral("] ") + entry.key;
}

bool isOnePieceIn(const QStringList &pieces, const QSet<QString> &names)
{
    return pieces.size() == 1 && names.contains(pieces.first());
}

} // namespace

QString SettingsManager::checkUserFile() const
{
    const UserFileRead read = readUserFile();
    if (!read.ok())
        return problemText(read.problem);
    if (!read.exists) {
        return pick("Файла пользовательских настроек нет — игра использует %1.",
                    "No user settings file: the game uses %1.")
            .arg(m_profile ? m_profile->configFileName : QString());
    }

    const auto unknownKeyRemark = [this](const QString &written) {
        return pick("%1 — неизвестный ключ (рантайм его пропустит, строка сохранена)",
                    "%1: an unknown key (the runtime skips it, the line is kept)")
            .arg(written);
    };
    const QString keyboardTable = QStringLiteral("Keyboard");
    QStringList remarks;
    for (const TomlEntry &entry : read.document.entries) {
        const RuntimeName name = runtimeNameOf(entry);
        const QString written = entryAsWritten(entry);
        if (name.table.isEmpty()) {
            // Audio = {...}: a table the runtime reads, set on one line. A table of the catalogue
            // set so makes the whole file unreadable to the launcher, said before any remark.
            if (!isOnePieceIn(name.key, knownFileTables()))
                remarks.append(unknownKeyRemark(written));
            continue;
        }
        if (name.table == QStringList{keyboardTable})
            continue;
        if (!isOnePieceIn(name.table, knownFileTables())) {
            remarks.append(pick("%1 — таблица, которую рантайм не читает (строка сохранена)",
                                "%1: a table the runtime does not read (the line is kept)")
                               .arg(written));
            continue;
        }
        if (name.key.size() != 1 || !knownFileKeys().contains(name.table.first() + u'.' + name.key.first())) {
            remarks.append(unknownKeyRemark(written));
            continue;
        }
        for (const SettingDefinition &definition : settingDefinitions()) {
            if (definition.table != name.table.first() || definition.key != name.key.first())
                continue;
            QString issue;
            readFileValue(read.document, definition, &issue);
            if (!issue.isEmpty())
                remarks.append(QStringLiteral("%1 — %2").arg(written, issue));
        }
    }
    return remarks.join(QLatin1Char('\n'));
}

} // namespace Launcher
