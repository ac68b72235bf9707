/*
 * Produces the text of the file and configuration checks and the log tails, all read on the
 * calling thread at the time of the call. The file check evaluates the game's folder anew rather
 * than relying on the stored candidate, while the configuration check asks the settings manager.
 * The log paths built here also serve the rest of the class, and game-related calls return an
 * empty string when no game with a profile is set.
 */
#include "diagnostics/diagnosticsmanager.h"

#include "app/launcherlog.h"
#include "game/detection.h"
#include "game/filetail.h"
#include "settings/settingsmanager.h"

#include <QDir>
#include <QFileInfo>

namespace Launcher {

namespace {

QString pathLine(const char *marker, const QString &path)
{
    // Both values are filled in by one arg() call, so a path that itself contains "%1" is left as
    // it is.
    return QStringLiteral("%1 %2").arg(QLatin1String(marker), QDir::toNativeSeparators(path));
}

QString existenceLine(const QString &path)
{
    // exists() accepts folders as well as files, which the "sce_module" entry of checkFiles relies
    // on.
    return pathLine(QFileInfo::exists(path) ? "[OK]" : "[!!]", path);
}

QString optionalFileLine(const QString &path)
{
    // A missing optional file gets "[--]" instead of the "[!!]" of a required one, and a folder of
    // the same name does not count.
    return pathLine(QFileInfo(path).isFile() ? "[OK]" : "[--]", path);
}

} // namespace

QString DiagnosticsManager::checkFiles() const
{
    if (!m_game || !m_game->profile)
        return {};
    // The disk as it is now, not as it was at detection.
    const DetectionCandidate fresh = evaluateCandidate(gameProfiles(), *m_game->profile, m_game->root);
    // The fresh evaluation serves this text only; m_game keeps what detection found.
    const GameProfile &profile = *m_game->profile;

    QStringList lines;
    // A configuration that is found but cannot be parsed fails with its full path shown; one that
    // is not found fails with just the expected file name.
    appendCheckLine(
        lines, fresh.configFound && fresh.configParsed,
        localized("Конфигурация %1", "Configuration %1")
            .arg(fresh.configFound ? QDir::toNativeSeparators(fresh.configPath) : profile.configFileName));
    appendCheckLine(lines, fresh.exeFound,
                    localized("Исполняемый файл %1", "Executable %1")
                        .arg(fresh.exeFound ? QDir::toNativeSeparators(fresh.exePath) : profile.exeName));
    const QString titleId = fresh.paramSfo.titleId();
    appendCheckLine(
        lines, fresh.titleMatches,
        QStringLiteral("param.sfo TITLE_ID %1").arg(titleId.isEmpty() ? QStringLiteral("\u2014") : titleId));

    const QDir gameFolder(fresh.gameFolder);
    for (const char *name : {"eboot.bin", "sce_sys/param.sfo", "sce_module"})
        lines.append(existenceLine(gameFolder.filePath(QLatin1String(name))));

    // The optional libraries are looked for beside the executable, so without one there is no
    // folder to search and their lines are left out.
    if (fresh.exeFound) {
        const QDir exeFolder = QFileInfo(fresh.exePath).absoluteDir();
        for (const char *name : {"amd_fidelityfx_vk.dll", "nvngx_dlss.dll", "nvngx_dlssg.dll",
                                 "NvLowLatencyVk.dll", "cdpc_dlss.dll"})
            lines.append(optionalFileLine(exeFolder.filePath(QLatin1String(name))));
    }
    return lines.join(QLatin1Char('\n'));
}

QString DiagnosticsManager::checkConfig() const
{
    if (!m_settings)
        return {};
    QStringList lines;
    lines.append(localized("Файл по умолчанию: %1", "Defaults: %1")
                     .arg(QDir::toNativeSeparators(m_settings->productFile())));
    lines.append(localized("Файл пользователя: %1", "User file: %1")
                     .arg(QDir::toNativeSeparators(m_settings->userFile())));
    const QString remarks = m_settings->checkUserFile();
    // An empty answer from checkUserFile means nothing to remark on, which is said in words so
    // that the check does not end without a verdict.
    lines.append(remarks.isEmpty()
                     ? localized("Замечаний нет: все ключи известны рантайму, значения допустимы.",
                                 "No remarks: every key is known to the runtime and every value is valid.")
                     : remarks);
    return lines.join(QLatin1Char('\n'));
}

QString DiagnosticsManager::logPath() const
{
    if (!m_game || !m_game->profile)
        return {};
    // The path is built whether or not the file exists; callers that open or reveal it have to
    // allow for a missing log.
    return QDir::toNativeSeparators(QDir(m_game->logsDir).filePath(m_game->profile->logFileName));
}

QString DiagnosticsManager::launcherLogPath() const
{
    return QDir::toNativeSeparators(launcherLogFilePath());
}

QString DiagnosticsManager::logTail(int lines) const
{
    const QString path = QDir::fromNativeSeparators(logPath());
    if (path.isEmpty())
        return {};
    // The byte limit holds beside the line limit, so a log with very long lines can give fewer
    // lines than asked for.
    return readFileTail(path, gameLogTailBytes, lines);
}

QString DiagnosticsManager::launcherLogTail(int lines) const
{
    return readFileTail(launcherLogFilePath(), launcherLogTailBytes, lines);
}

} // namespace Launcher
