#include "launch/processmanager.h"

#include "diagnostics/systeminfo.h"
#include "game/cancelflag.h"
#include "game/gameprofile.h"
#include "game/language.h"
#include "game/paths.h"
#include "game/platformqt.h"
#include "game/workertask.h"
#include "launch/launchcommand.h"
#include "platform/desktop.h"
#include "saves/savelayout.h"
#include "saves/savesbackup.h"

#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <QWinEventNotifier>
#include <qt_windows.h>
#else
#include <QSocketNotifier>
#endif

namespace Launcher {

namespace {

const auto StateIdle = QStringLiteral("idle");
const auto StatePreparing = QStringLiteral("preparing");
const auto StateStarting = QStringLiteral("starting");
const auto StateRunning = QStringLiteral("running");
const auto StateError = QStringLiteral("error");

constexpr int ProbeIntervalMs = 1000;
constexpr int SlowProbeIntervalMs = 3000;
constexpr int MissesBeforeSlowProbe = 60;

// Whole seconds for a status line, at least one.
qint64 wholeSeconds(std::chrono::milliseconds time)
{
    return qMax<qint64>(1, std::chrono::round<std::chrono::seconds>(time).count());
}

QString startFailedText(bool russian)
{
    return pickText(russian, "Произошла ошибка запуска. Откройте журнал для подробностей",
                    "The game failed to start. Open the log for details");
}

struct SavesCopy
{
    QString note; // the copy folder when copied, else the failure; empty when nothing was done
    bool copied = false;
    bool heldElsewhere = false; // another launcher works on the saves: the game must not start
    bool restoringElsewhere = false;
};

// Copies the saves before the game may change them, with the one backup writer: a launch in
// the same second as another gets a copy of its own, and a copy cut short is never left to be
// taken for a backup.
SavesCopy copySavesBeforeLaunch(const LaunchSpec &spec, bool russian, const CancelFlag *cancel,
                                const std::function<void()> &waitingForOwnWork)
{
    if (!spec.backupSaves || spec.userDataDir.isEmpty() || !QFileInfo(savesFolder(spec.userDataDir)).isDir())
        return {};
    QString target;
    SavesFailure failure;
    bool heldElsewhere = false;
    if (backUpSaves(spec.userDataDir, QString(), &target, &failure, QDateTime::currentDateTime(), cancel, {},
                    &heldElsewhere, waitingForOwnWork))
        return {QDir::toNativeSeparators(target), true, false, false};
    return {pickText(russian, "Копия сохранений не сделана: %1", "The saves were not copied: %1")
                .arg(failure.text(russian)),
            false, heldElsewhere, heldElsewhere && failure.restoring};
}

} // namespace

ProcessManager::ProcessManager(QObject *parent)
    : QObject(parent)
    , m_probeTimer(this)
    , m_earlyCrashTimer(this)
{
    m_probeTimer.setObjectName(QStringLiteral("windowProbe"));
    m_probeTimer.setInterval(ProbeIntervalMs);
    connect(&m_probeTimer, &QTimer::timeout, this, &ProcessManager::probeWindow);
    m_earlyCrashTimer.setObjectName(QStringLiteral("earlyCrashTime"));
    m_earlyCrashTimer.setSingleShot(true);
    connect(&m_earlyCrashTimer, &QTimer::timeout, this, &ProcessManager::onEarlyCrashTimePassed);
}

ProcessManager::~ProcessManager()
{
    if (m_exitNotifier)
        m_exitNotifier->setEnabled(false);
    m_process.close();
}

QString ProcessManager::localized(const char *russianText, const char *englishText) const
{
    return pickText(m_russian, russianText, englishText);
}

void ProcessManager::setState(const QString &state, const QString &message, const QString &details)
{
    m_state = state;
    m_message = message;
    m_details = details;
    Q_EMIT stateChanged();
}

void ProcessManager::acknowledge()
{
    if (m_state == StateError)
        setState(StateIdle, {}, {});
}

void ProcessManager::launch(const LaunchSpec &spec)
{
    if (busy())
        return;
    m_phase.move(LaunchPhase::Event::LaunchPressed);
    setState(StatePreparing,
             localized("Проверка файлов и копия сохранений…", "Checking files and copying the saves…"), {});
    const qint64 serial = ++m_launchSerial;
    m_preparationCancel = std::make_shared<CancelFlag>(false);
    // The copy waits for this launcher's own backup, restore or clean-up of the saves: the state
    // says so, since that may take a while.
    runWorkerTask<Prepared>(
        this,
        [spec, russian = m_russian, cancel = m_preparationCancel](const std::function<void()> &waiting) {
            return prepareLaunch(spec, russian, cancel.get(), waiting);
        },
        [this, serial] {
            if (serial == m_launchSerial && m_state == StatePreparing)
                setState(StatePreparing,
                         localized("Копия сохранений ждёт, пока лаунчер закончит с ними другую работу…",
                                   "The saves are copied once the launcher's other work on them is done…"),
                         {});
        },
        [this, spec, serial](const Prepared &prepared) { onPrepared(spec, serial, prepared); });
}

void ProcessManager::cancelJobs()
{
    ++m_launchSerial;
    if (m_preparationCancel)
        *m_preparationCancel = true;
}

ProcessManager::Prepared ProcessManager::prepareLaunch(const LaunchSpec &spec, bool russian,
                                                       const CancelFlag *cancel,
                                                       const std::function<void()> &waitingForOwnWork)
{
    Prepared prepared;
    if (spec.exePath.isEmpty() || !QFileInfo(spec.exePath).isFile()) {
        prepared.error =
            pickText(russian, "Исполняемый файл игры не найден", "The game's executable was not found");
        prepared.details = spec.exePath.isEmpty() && spec.profile ? spec.profile->exeName
                                                                  : QDir::toNativeSeparators(spec.exePath);
        return prepared;
    }

    const QDir gameFolder(spec.gameFolder);
    QStringList missing;
    for (const QString &name : {QStringLiteral("eboot.bin"), QStringLiteral("sce_sys/param.sfo")}) {
        if (!QFileInfo(gameFolder.filePath(name)).isFile())
            missing.append(QDir::toNativeSeparators(gameFolder.filePath(name)));
    }
    if (!QFileInfo(gameFolder.filePath(QStringLiteral("sce_module"))).isDir())
        missing.append(QDir::toNativeSeparators(gameFolder.filePath(QStringLiteral("sce_module"))));
    if (!missing.isEmpty()) {
        prepared.error =
            pickText(russian, "Не найдены необходимые игровые файлы", "Required game files were not found");
        prepared.details = missing.join(QLatin1Char('\n'));
        return prepared;
    }

    const QString exeFileName = QFileInfo(spec.exePath).fileName();
    if (isProcessRunning(exeFileName, 0)) {
        prepared.error = pickText(russian, "Игра уже запущена", "The game is already running");
        prepared.details = exeFileName;
        return prepared;
    }

    const SavesCopy copy = copySavesBeforeLaunch(spec, russian, cancel, waitingForOwnWork);
    // A game started now would write the saves that another launcher is copying or moving.
    if (copy.heldElsewhere) {
        prepared.error = copy.restoringElsewhere
                             ? pickText(russian, "Другой лаунчер восстанавливает эти сохранения",
                                        "Another launcher is restoring these saves")
                             : pickText(russian, "Сохранения заняты другим лаунчером",
                                        "Another launcher is using the saves");
        prepared.details =
            pickText(russian,
                     "Игра не запущена: пока другой лаунчер копирует или восстанавливает её "
                     "сохранения, их нельзя ни скопировать, ни менять. Запустите игру, когда он "
                     "закончит.",
                     "The game was not started: while another launcher copies or restores its "
                     "saves, they can be neither copied nor changed. Start the game once it is "
                     "done.");
        return prepared;
    }
    prepared.backupNote = copy.note;
    prepared.backupCopied = copy.copied;
    return prepared;
}

void ProcessManager::onPrepared(const LaunchSpec &spec, qint64 serial, const Prepared &prepared)
{
    if (serial != m_launchSerial)
        return;
    if (prepared.error.isEmpty()) {
        startProcess(spec, prepared);
        return;
    }
    m_phase.move(LaunchPhase::Event::LaunchFailed);
    setState(StateError, prepared.error, prepared.details);
    Q_EMIT failed(m_message, m_details);
}

void ProcessManager::startProcess(const LaunchSpec &spec, const Prepared &prepared)
{
    // Never two games: a watch that began meanwhile keeps the place, and its phase.
    if (m_process.isValid()) {
        setState(StateError, localized("Игра уже запущена", "The game is already running"),
                 QFileInfo(spec.exePath).fileName());
        Q_EMIT failed(m_message, m_details);
        return;
    }
    const Platform::SpawnRequest request = spawnRequest(spec);
    m_commandLine = fromUtf8(request.commandLine);

    Platform::Process process;
    const Platform::Status status = Platform::spawnProcess(request, &process);
    if (!status) {
        m_phase.move(LaunchPhase::Event::LaunchFailed);
        setState(StateError, startFailedText(m_russian),
                 QStringLiteral("CreateProcessW: %1 (Win32 %2)\n%3")
                     .arg(fromUtf8(status.errorText), QString::number(status.errorCode), m_commandLine));
        Q_EMIT failed(m_message, m_details);
        return;
    }

    m_startTime = QDateTime::currentDateTime();
    const qlonglong pid = process.id();
    attachProcess(std::move(process), LaunchPhase::Event::Spawned);
    QString details;
    if (prepared.backupCopied)
        details = localized("Копия сохранений: %1", "Saves copied to %1").arg(prepared.backupNote);
    else
        details = prepared.backupNote;
    const QString message =
        m_windowLookup
            ? localized("Процесс создан (PID %1), ждём окно игры…",
                        "Process created (PID %1), waiting for the game window…")
                  .arg(pid)
            : localized("Процесс создан (PID %1). Окно игры на этой системе не видно: игра считается "
                        "запущенной через %2 с…",
                        "Process created (PID %1). Its window cannot be seen on this system: the game "
                        "counts as started after %2 s…")
                  .arg(QString::number(pid), QString::number(wholeSeconds(m_earlyCrashTime)));
    setState(StateStarting, message, details);
    Q_EMIT started(pid);
}

void ProcessManager::attachProcess(Platform::Process process, LaunchPhase::Event came)
{
    m_process = std::move(process);
    m_pid = m_process.id();
    m_phase.move(came);
    m_probeTicks = 0;
    m_windowLookup = Platform::canListTopLevelWindows();

    delete m_exitNotifier;
#ifdef Q_OS_WIN
    m_exitNotifier = new QWinEventNotifier(reinterpret_cast<HANDLE>(m_process.waitHandle()), this);
#else
    m_exitNotifier = new QSocketNotifier(qintptr(m_process.waitHandle()), QSocketNotifier::Read, this);
#endif
    connect(m_exitNotifier, &std::remove_pointer_t<decltype(m_exitNotifier)>::activated, this,
            &ProcessManager::onProcessExited);
    if (m_windowLookup) {
        m_probeTimer.start();
        return;
    }
    // Nothing to wait for but time, counted from the process's own start (an adopted game may be
    // past it already).
    const auto lived =
        std::chrono::milliseconds(qMax<qint64>(0, m_startTime.msecsTo(QDateTime::currentDateTime())));
    m_earlyCrashTimer.start(qMax(std::chrono::milliseconds(0), m_earlyCrashTime - lived));
}

bool ProcessManager::gameWindowShown() const
{
    const std::vector<Platform::WindowInfo> windows = Platform::listTopLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [this](const Platform::WindowInfo &window) {
        return isGameWindow(window, quint32(m_pid));
    });
}

void ProcessManager::onWindowFound()
{
    m_phase.move(LaunchPhase::Event::WindowShown);
    m_probeTimer.stop();
    setState(StateRunning, localized("Игра запущена", "The game is running"), m_details);
    Q_EMIT windowShown();
}

void ProcessManager::onEarlyCrashTimePassed()
{
    if (!m_process.isValid())
        return;
    m_phase.move(LaunchPhase::Event::EarlyCrashTimePassed);
    // An adopted game is "running" already.
    if (m_state != StateStarting)
        return;
    setState(StateRunning,
             localized("Игра запущена: %1 с без сбоя (её окно на этой системе не видно)",
                       "The game is running: %1 s without a crash (its window cannot be seen on this system)")
                 .arg(wholeSeconds(m_earlyCrashTime)),
             m_details);
}

void ProcessManager::probeWindow()
{
    if (!m_process.isValid()) {
        m_probeTimer.stop();
        return;
    }
    if (!gameWindowShown()) {
        // Slower after about a minute; a game may load for long, so the probe never gives up.
        if (++m_probeTicks == MissesBeforeSlowProbe)
            m_probeTimer.setInterval(SlowProbeIntervalMs);
        return;
    }
    onWindowFound();
}

void ProcessManager::onProcessExited()
{
    if (!m_process.isValid())
        return;
    // A code that cannot be read (an adopted process's on Linux) counts as a clean exit.
    int exitCode = 0;
    if (!m_process.exitCode(&exitCode))
        exitCode = 0;
    m_exitNotifier->setEnabled(false);
    m_exitNotifier->deleteLater();
    m_exitNotifier = nullptr;
    m_process.close();
    m_probeTimer.stop();
    m_probeTimer.setInterval(ProbeIntervalMs);
    m_earlyCrashTimer.stop();
    const qlonglong seconds = m_startTime.secsTo(QDateTime::currentDateTime());

    const bool crashedEarly = m_phase.early() && exitCode != 0;
    m_phase.move(LaunchPhase::Event::Exited);
    if (crashedEarly) {
        const QString code = QString::number(quint32(exitCode), 16).toUpper();
        setState(StateError, startFailedText(m_russian),
                 m_windowLookup
                     ? localized("Процесс завершился с кодом 0x%1 до появления окна игры.",
                                 "The process ended with code 0x%1 before the game window appeared.")
                           .arg(code)
                     : localized("Процесс завершился с кодом 0x%1 в первые %2 с после запуска.",
                                 "The process ended with code 0x%1 within %2 s of its start.")
                           .arg(code, QString::number(wholeSeconds(m_earlyCrashTime))));
    } else {
        setState(StateIdle, {}, {});
    }
    Q_EMIT finished(exitCode, seconds, crashedEarly);
}

void ProcessManager::adoptStartFacts(const Platform::Process &process)
{
    const QDateTime now = QDateTime::currentDateTime();
    std::chrono::system_clock::time_point started;
    // A start said to lie ahead (a clock set back since) would count a negative run.
    m_startTime = Platform::processStartTime(process, &started) ? qMin(fromSystemTime(started), now) : now;
    Platform::ProcessCommand command;
    m_commandLine = Platform::processCommand(process, &command) ? commandLineText(command) : QString();
}

Platform::Process ProcessManager::openRunning(const QString &exePath)
{
    if (exePath.isEmpty())
        return {};
    const QFileInfo exe(exePath);
    const QString target = QDir::cleanPath(exe.absoluteFilePath());
    // The system reports the image with links resolved.
    const QString canonicalTarget = exe.canonicalFilePath();
    const QString name = exe.fileName();

    for (const Platform::ProcessEntry &entry : Platform::listProcesses()) {
        if (fromUtf8(entry.exeFileName).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        Platform::Process process;
        if (!Platform::openProcess(entry.pid, &process))
            continue;
        std::filesystem::path imagePath;
        if (!Platform::processImagePath(process, &imagePath))
            continue;
        const QString image = QDir::cleanPath(fromNativePath(imagePath));
        if (image.compare(target, pathCase) == 0 ||
            (!canonicalTarget.isEmpty() && image.compare(canonicalTarget, pathCase) == 0))
            return process;
    }
    return {};
}

bool ProcessManager::attachRunning(const QString &exePath)
{
    // Never two games: an adoption must not overtake a launch being prepared or started.
    if (busy())
        return false;
    Platform::Process process = openRunning(exePath);
    if (!process.isValid())
        return false;
    adoptStartFacts(process);
    attachProcess(std::move(process), LaunchPhase::Event::Adopted);
    m_details.clear();
    if (gameWindowShown()) {
        onWindowFound();
        return true;
    }
    // Its start lies behind it, unseen: it runs, with or without a window (one may never come),
    // and is no longer "starting". The probe goes on, so a window that comes is still noticed.
    setState(StateRunning,
             localized("Игра уже запущена (PID %1)", "The game is already running (PID %1)").arg(m_pid), {});
    return true;
}

} // namespace Launcher
