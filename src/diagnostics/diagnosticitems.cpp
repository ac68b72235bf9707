/*
 * Turns what the diagnostics manager has gathered into a flat list of items for the interface, and
 * that list into a plain text report. A rebuild fills a fresh list group by group, puts it in
 * place of m_items and emits changed(). The report reads m_items back, so it shows the values and
 * the language of the latest rebuild; only its header and the settings check are taken at the
 * moment of the call. Labels and values are stored as finished text, so a change of language or of
 * any gathered figure shows only after another rebuild.
 */
#include "diagnostics/diagnosticsmanager.h"

#include "app/launcherlog.h"
#include "game/detection.h"
#include "game/formatsize.h"
#include "game/language.h"
#include "settings/settingsmanager.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

namespace Launcher {

namespace {

// The states travel inside the item maps as plain strings. A mismatch or a partial failure gives
// "warn", something missing or unreadable that the game or the launcher needs gives "error", and a
// value that could not be read, or is not there yet, mostly gives "unknown".
const QString stateOk = QStringLiteral("ok");
const QString stateWarn = QStringLiteral("warn");
const QString stateError = QStringLiteral("error");
const QString stateUnknown = QStringLiteral("unknown");

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Pads to four lowercase hexadecimal digits, so 0x1a2 becomes "01a2". Four is the minimum width: a
// longer id is written whole, not cut.
QString hex4(quint32 id)
{
    return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

// Each item carries all six keys, with an empty path where the row names no file or folder, so a
// reader need not test which keys are present. The callers put the group's prefix in front of the
// id: "folder" occurs both in the game group and in the cache group, and only "game/folder" and
// "cache/folder" tell them apart.
DiagnosticsItemMap makeDiagnosticsItem(const QString &id, const QString &group, const QString &label,
                                       const QString &value, const QString &state, const QString &path)
{
    return DiagnosticsItemMap{{QStringLiteral("id"), id},       {QStringLiteral("group"), group},
                              {QStringLiteral("label"), label}, {QStringLiteral("value"), value},
                              {QStringLiteral("state"), state}, {QStringLiteral("path"), path}};
}

// The list is built in a local variable and replaces m_items in one step before changed() is
// emitted, so a reader woken by the signal finds it complete. The order of the calls is the order
// of the groups on show and in the report.
void DiagnosticsManager::rebuildItems()
{
    QVariantList items;
    if (hasGameProfile()) {
        appendGameItems(items);
        appendRuntimeItems(items);
    }
    appendComputerItems(items);
    // The condition is m_game alone: the cache group does not depend on hasGameProfile(), as the
    // two groups above do.
    if (m_game)
        appendCacheItems(items);
    appendLauncherItems(items);
    m_items = items;
    Q_EMIT changed();
}

void DiagnosticsManager::appendGameItems(QVariantList &items) const
{
    const QString group = localized("Игра", "Game");
    const QString groupId = QStringLiteral("game/");
    const QString unknown = localized("Не определено", "Unknown");
    // Both m_game and its profile are dereferenced here, which relies on the hasGameProfile() test
    // in rebuildItems.
    const GameProfile &profile = *m_game->profile;
    const ParamSfo &sfo = m_game->paramSfo;
    auto add = [&](const QString &id, const QString &label, const QString &value, const QString &state,
                   const QString &path = QString()) {
        items.append(makeDiagnosticsItem(groupId + id, group, label, value, state, path));
    };

    add(QStringLiteral("name"), localized("Игра", "Game"), profile.gameName + QStringLiteral(" — PC Edition"),
        stateOk);
    add(QStringLiteral("productId"), QStringLiteral("Product ID"), profile.productId, stateOk);

    // Three outcomes: no id in param.sfo is unknown, an id that matches is confirmed in the text,
    // and a different one is shown bare with a warning, so the player sees which title was found.
    const QString titleId = sfo.titleId();
    if (titleId.isEmpty())
        add(QStringLiteral("titleId"), QStringLiteral("Title ID"), unknown, stateUnknown);
    else if (m_game->titleMatches)
        add(QStringLiteral("titleId"), QStringLiteral("Title ID"),
            titleId + localized(" (подтверждён param.sfo)", " (confirmed by param.sfo)"), stateOk);
    else
        add(QStringLiteral("titleId"), QStringLiteral("Title ID"), titleId, stateWarn);

    // APP_VER decides whether the version counts as known. With APP_VER "01.09" and no VERSION the
    // row reads "01.09 (APP_VER), Unknown (VERSION)" and stays ok.
    const QString appVersion = sfo.value(QStringLiteral("APP_VER"));
    const QString version = sfo.value(QStringLiteral("VERSION"));
    if (appVersion.isEmpty())
        add(QStringLiteral("version"), localized("Версия игры", "Game version"), unknown, stateUnknown);
    else
        add(QStringLiteral("version"), localized("Версия игры", "Game version"),
            QStringLiteral("%1 (APP_VER), %2 (VERSION)")
                .arg(appVersion, version.isEmpty() ? unknown : version),
            stateOk);

    const QString contentId = sfo.value(QStringLiteral("CONTENT_ID"));
    add(QStringLiteral("contentId"), QStringLiteral("Content ID"), contentId.isEmpty() ? unknown : contentId,
        contentId.isEmpty() ? stateUnknown : stateOk);

    // One row answers for two checks: a title that does not match or a single missing file is
    // enough for the warning. Native separators are for display only; the path field keeps the
    // stored form.
    add(QStringLiteral("folder"), localized("Папка игры", "Game folder"), native(m_game->gameFolder),
        m_game->titleMatches && m_game->missingFiles.isEmpty() ? stateOk : stateWarn, m_game->gameFolder);
    add(QStringLiteral("editionFolder"), localized("Папка PC Edition", "PC Edition folder"),
        native(m_game->root), stateOk, m_game->root);
    // The path is passed on even when the exe was not found, so the row still tells where it is
    // expected.
    add(QStringLiteral("executable"), localized("Исполняемый файл", "Executable"),
        m_game->exeFound ? native(m_game->exePath) : localized("Не найден", "Not found"),
        m_game->exeFound ? stateOk : stateError, m_game->exePath);
}

void DiagnosticsManager::appendRuntimeItems(QVariantList &items) const
{
    const QString group = localized("PC Runtime", "PC runtime");
    const QString groupId = QStringLiteral("runtime/");
    const QString unknown = localized("Не определено", "Unknown");
    auto add = [&](const QString &id, const QString &label, const QString &value, const QString &state,
                   const QString &path = QString()) {
        items.append(makeDiagnosticsItem(groupId + id, group, label, value, state, path));
    };

    // A fixed text, not a value read here. The state stays unknown so that the number in the
    // version resource is not taken for the runtime's own.
    add(QStringLiteral("runtimeVersion"), localized("Версия PC Runtime", "PC runtime version"),
        unknown + localized(" — в exe нет собственного номера версии, а его ресурс версии (0.19.1) "
                            "принадлежит другому проекту",
                            ": the exe carries no version of its own, and the version resource it "
                            "does carry (0.19.1) belongs to another project"),
        stateUnknown);

    // With no version of its own, a build is told apart by its modification time and size. The
    // locale follows the launcher's language, not the system's, so that the date matches the text
    // around it.
    if (m_game->exeFound) {
        const QFileInfo exe(m_game->exePath);
        const QLocale locale(m_russian ? QLocale::Russian : QLocale::English);
        add(QStringLiteral("exeBuild"), localized("Сборка exe", "Exe build"),
            locale.toString(exe.lastModified(), QLocale::ShortFormat) + QStringLiteral(", ") +
                formatSize(exe.size(), m_russian),
            stateOk);
    } else {
        add(QStringLiteral("exeBuild"), localized("Сборка exe", "Exe build"), unknown, stateUnknown);
    }

    // Text and state come from different flags: a file that exists but could not be parsed shows
    // its path together with the error state.
    add(QStringLiteral("config"), localized("Конфигурация", "Configuration"),
        m_game->configFound ? native(m_game->configPath) : localized("Не найдена", "Not found"),
        m_game->configParsed ? stateOk : stateError, m_game->configPath);

    // Without a settings manager both rows are left out. A user file that does not exist yet is
    // only noted in the text; the error state depends on fileProblem() alone.
    if (m_settings) {
        const QString userFile = m_settings->userFile();
        add(QStringLiteral("userSettings"), localized("Настройки пользователя", "User settings"),
            native(userFile) +
                (QFileInfo::exists(userFile) ? QString() : localized(" (ещё нет)", " (none yet)")),
            m_settings->fileProblem().isEmpty() ? stateOk : stateError, userFile);
        add(QStringLiteral("launchProfile"), localized("Профиль запуска", "Launch profile"),
            m_settings->launchProfile() == QLatin1String("experimental")
                ? localized("Экспериментальный", "Experimental")
                : localized("Стандартный", "Standard"),
            stateOk);
    }

    // Existence is tested now, while the size, the session and the device come from the stored
    // m_gameLog record.
    const QString log = gameLogFilePath();
    if (QFileInfo::exists(log))
        add(QStringLiteral("gameLog"), localized("Журнал игры", "Game log"),
            QStringLiteral("%1 (%2)").arg(logPath(), formatSize(m_gameLog.size, m_russian)), stateOk, log);
    else
        add(QStringLiteral("gameLog"), localized("Журнал игры", "Game log"),
            localized("Ещё не создан", "Not created yet"), stateUnknown, log);

    // Both fields are empty when the log could not be opened or its head lacks the line; either
    // case shows as unknown.
    const QString &session = m_gameLog.sessionStarted;
    add(QStringLiteral("lastSession"), localized("Последний сеанс игры", "Last game session"),
        session.isEmpty() ? unknown : session, session.isEmpty() ? stateUnknown : stateOk);
    const QString &device = m_gameLog.device;
    add(QStringLiteral("activeDevice"),
        localized("Активное устройство (по журналу)", "Active device (from the log)"),
        device.isEmpty() ? unknown : device, device.isEmpty() ? stateUnknown : stateOk);
}

void DiagnosticsManager::appendComputerItems(QVariantList &items) const
{
    const QString group = localized("Компьютер", "Computer");
    const QString groupId = QStringLiteral("computer/");
    auto add = [&](const QString &id, const QString &label, const QString &value, const QString &state) {
        items.append(makeDiagnosticsItem(groupId + id, group, label, value, state));
    };
    // Until the system's facts have arrived, a single placeholder stands for the whole group. The
    // early return also holds back the Vulkan and display rows, so empty records are not shown as
    // findings, such as a missing loader.
    if (!m_systemKnown) {
        add(QStringLiteral("collecting"), localized("Компьютер", "Computer"),
            localized("Сбор сведений…", "Collecting…"), stateUnknown);
        return;
    }
    const QString unknown = localized("Не определено", "Unknown");

    add(QStringLiteral("system"), QStringLiteral("Windows"),
        m_system.windows.isEmpty() ? unknown : m_system.windows, stateOk);
    add(QStringLiteral("cpu"), localized("Процессор", "CPU"),
        m_system.cpu.isEmpty()
            ? unknown
            : QStringLiteral("%1 (%2 %3)")
                  .arg(m_system.cpu, QString::number(m_system.threads), localized("потоков", "threads")),
        stateOk);
    // Zero bytes means the amount was not determined, not a computer without memory.
    add(QStringLiteral("memory"), localized("Оперативная память", "Memory"),
        m_system.memoryBytes == 0 ? unknown : formatSize(qint64(m_system.memoryBytes), m_russian), stateOk);

    const QString gpuLabel = localized("Видеокарта", "GPU");
    // With no adapters the loop below does not run, so this is the group's only GPU row. Otherwise
    // the index keeps the ids apart, "gpu/0" and "gpu/1", under one shared label.
    if (m_system.gpus.isEmpty())
        add(QStringLiteral("gpu"), gpuLabel, unknown, stateUnknown);
    for (qsizetype i = 0; i < m_system.gpus.size(); ++i) {
        const GpuInfo &gpu = m_system.gpus.at(i);
        add(QStringLiteral("gpu/%1").arg(i), gpuLabel,
            QStringLiteral("%1 (%2 VRAM, %3:%4)")
                .arg(gpu.name, formatSize(qint64(gpu.dedicatedVideoMemory), m_russian), hex4(gpu.vendorId),
                     hex4(gpu.deviceId)),
            stateOk);
    }

    // A loader that was found but reported an error gives a warning, and whatever devices it
    // listed still follow. A missing loader is an error, because the game cannot draw without
    // Vulkan.
    if (m_vulkan.loaderFound) {
        add(QStringLiteral("vulkan"), QStringLiteral("Vulkan"),
            QStringLiteral("%1 %2").arg(localized("загрузчик", "loader"),
                                        m_vulkan.loaderVersion.isEmpty() ? unknown : m_vulkan.loaderVersion),
            m_vulkan.error.isEmpty() ? stateOk : stateWarn);
        for (qsizetype i = 0; i < m_vulkan.devices.size(); ++i)
            add(QStringLiteral("vulkanDevice/%1").arg(i), localized("Устройство Vulkan", "Vulkan device"),
                m_vulkan.devices.at(i), stateOk);
    } else {
        add(QStringLiteral("vulkan"), QStringLiteral("Vulkan"),
            localized("vulkan-1.dll не найден — игре нужен драйвер с Vulkan",
                      "vulkan-1.dll not found: the game needs a Vulkan driver"),
            stateError);
    }

    for (qsizetype i = 0; i < m_monitors.size(); ++i) {
        const MonitorInfo &monitor = m_monitors.at(i);
        // A primary display gives, for example, "Name — 2560 × 1440, 144 Hz, primary". All six
        // arguments go into one arg() call, which replaces them in a single pass, so a percent
        // sign in a monitor's name is not taken for a placeholder.
        add(QStringLiteral("display/%1").arg(i), localized("Монитор", "Display"),
            QStringLiteral("%1 — %2 × %3, %4 %5%6")
                .arg(monitor.name, QString::number(monitor.width), QString::number(monitor.height),
                     QString::number(monitor.refreshRate), localized("Гц", "Hz"),
                     monitor.primary ? localized(", основной", ", primary") : QString()),
            stateOk);
    }
}

void DiagnosticsManager::appendCacheItems(QVariantList &items) const
{
    const QString group = localized("Кэш шейдеров", "Shader cache");
    const QString groupId = QStringLiteral("cache/");
    const QString unknown = localized("Не определено", "Unknown");
    auto add = [&](const QString &id, const QString &label, const QString &value, const QString &state,
                   const QString &path = QString()) {
        items.append(makeDiagnosticsItem(groupId + id, group, label, value, state, path));
    };

    // cacheDir() is shown as it comes, while the check and the path field use "/" separators. An
    // empty or absent folder is unknown rather than an error.
    const QString folder = cacheDir();
    const QString folderPath = QDir::fromNativeSeparators(folder);
    add(QStringLiteral("folder"), localized("Папка", "Folder"), folder,
        !folderPath.isEmpty() && QFileInfo(folderPath).isDir() ? stateOk : stateUnknown, folderPath);

    // A change of game resets known(), so the figures of the previous game are not shown as this
    // one's; the next measurement sets it again. An empty cache that was measured therefore shows
    // a size of zero, not "Counting…".
    if (m_cacheState.known()) {
        // The generations alone, as the size beside the clear and on the home screens counts:
        // they are all a clear removes.
        const qint64 files = m_cache.generationFiles;
        // Russian needs three forms of the noun, as in 1 файл, 3 файла and 5 файлов, where English
        // has two.
        add(QStringLiteral("size"), localized("Размер", "Size"),
            QStringLiteral("%1 (%2 %3)")
                .arg(formatSize(m_cache.generationBytes, m_russian), QString::number(files),
                     pickCountForm(m_russian, files, "файл", "файла", "файлов", "file", "files")),
            stateOk);
        add(QStringLiteral("generations"), localized("Поколения кэша", "Cache generations"),
            QString::number(m_cache.generations) +
                (m_cache.someInUse ? localized(" (часть используется игрой)", " (some in use by the game)")
                                   : QString()),
            stateOk);
    } else {
        add(QStringLiteral("size"), localized("Размер", "Size"), localized("Подсчёт…", "Counting…"),
            stateUnknown);
        add(QStringLiteral("generations"), localized("Поколения кэша", "Cache generations"), unknown,
            stateUnknown);
    }
    // Stands outside the branch because the pipeline count is not known even after a measurement.
    add(QStringLiteral("pipelines"), localized("Число конвейеров", "Pipeline count"),
        unknown + localized(" — хранится внутри shaders.pack, надёжно не читается снаружи",
                            ": kept inside shaders.pack, not reliably readable from outside"),
        stateUnknown);
}

// These rows need neither a game nor settings, so the list is not empty even when nothing was
// detected. qVersion() gives the Qt library loaded at run time, which may differ from the one the
// launcher was built against.
void DiagnosticsManager::appendLauncherItems(QVariantList &items) const
{
    const QString group = localized("Лаунчер", "Launcher");
    const QString groupId = QStringLiteral("launcher/");
    const QString logFile = launcherLogFilePath();
    items.append(makeDiagnosticsItem(groupId + QStringLiteral("version"), group,
                                     localized("Версия лаунчера", "Launcher version"),
                                     QCoreApplication::applicationVersion(), stateOk));
    items.append(makeDiagnosticsItem(groupId + QStringLiteral("qt"), group, QStringLiteral("Qt"),
                                     QString::fromLatin1(qVersion()), stateOk));
    items.append(makeDiagnosticsItem(groupId + QStringLiteral("log"), group,
                                     localized("Журнал лаунчера", "Launcher log"), native(logFile), stateOk,
                                     logFile));
}

// Works from the finished items, so the report repeats what the interface was given, in the same
// language. State and path are left out: only labels and values are written.
QString DiagnosticsManager::report() const
{
    QString text =
        QStringLiteral("Vantor PC Launcher %1 — %2\n")
            .arg(QCoreApplication::applicationVersion(), QDateTime::currentDateTime().toString(Qt::ISODate));
    QString lastGroup;
    for (const QVariant &entry : m_items) {
        const QVariantMap item = entry.toMap();
        const QString group = item.value(QStringLiteral("group")).toString();
        // A heading is written whenever the group's name changes, which relies on the items of a
        // group standing together, as rebuildItems appends them. A group split in two would get
        // its heading twice.
        if (group != lastGroup) {
            text += QStringLiteral("\n[%1]\n").arg(group);
            lastGroup = group;
        }
        text += QStringLiteral("%1: %2\n")
                    .arg(item.value(QStringLiteral("label")).toString(),
                         item.value(QStringLiteral("value")).toString());
    }
    if (m_settings) {
        // The check runs now rather than at the last rebuild, and its section appears only when it
        // has something to say.
        const QString check = m_settings->checkUserFile();
        if (!check.isEmpty())
            text +=
                QStringLiteral("\n[%1]\n%2\n").arg(localized("Проверка настроек", "Settings check"), check);
    }
    return text;
}

} // namespace Launcher
