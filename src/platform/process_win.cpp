#include "platform/process.h"
#include "platform/text_win.h"

#include <windows.h>

#include <tlhelp32.h>

#include <string>
#include <utility>

namespace Launcher::Platform {

namespace {

HANDLE asHandle(std::intptr_t handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

} // namespace

// ---- Running processes ----------------------------------------------------------------------

std::vector<ProcessEntry> listProcesses(const std::filesystem::path &)
{
    std::vector<ProcessEntry> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return processes;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        processes.push_back({std::uint32_t(entry.th32ProcessID), toUtf8(entry.szExeFile)});
    CloseHandle(snapshot);
    return processes;
}

// ---- Starting, watching and opening processes ----------------------------------------------

Process::~Process()
{
    close();
}

Process::Process(Process &&other) noexcept
    : m_handle(std::exchange(other.m_handle, InvalidHandle))
    , m_id(std::exchange(other.m_id, 0))
    , m_child(other.m_child)
{
}

Process &Process::operator=(Process &&other) noexcept
{
    if (this != &other) {
        close();
        m_handle = std::exchange(other.m_handle, InvalidHandle);
        m_id = std::exchange(other.m_id, 0);
        m_child = other.m_child;
    }
    return *this;
}

void Process::close()
{
    if (m_handle != InvalidHandle)
        CloseHandle(asHandle(m_handle));
    m_handle = InvalidHandle;
}

Status Process::exitCode(int *code) const
{
    if (!isValid())
        return failure(ERROR_INVALID_HANDLE);
    // STILL_ACTIVE is also a code a process may exit with: only the signalled handle tells.
    if (WaitForSingleObject(asHandle(m_handle), 0) == WAIT_TIMEOUT)
        return failure(ERROR_BUSY);
    DWORD value = 0;
    if (!GetExitCodeProcess(asHandle(m_handle), &value))
        return lastFailure();
    *code = int(value);
    return {};
}

Status spawnProcess(const SpawnRequest &request, Process *process)
{
    std::wstring commandLine = toWide(request.commandLine);
    if (commandLine.empty())
        commandLine = L"\"" + request.program.wstring() + L"\"";

    // Each entry ends with a NUL and the block with one more; an empty block is two NULs.
    std::wstring environment = toWide(request.environmentBlock);
    while (environment.size() < 2 || environment[environment.size() - 1] != L'\0' ||
           environment[environment.size() - 2] != L'\0')
        environment.push_back(L'\0');

    const std::wstring folder = request.workingDirectory.wstring();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created = {};
    if (!CreateProcessW(request.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_CONSOLE, environment.data(),
                        folder.empty() ? nullptr : folder.c_str(), &startup, &created))
        return lastFailure();
    CloseHandle(created.hThread);
    process->close();
    process->m_handle = reinterpret_cast<std::intptr_t>(created.hProcess);
    process->m_id = std::uint32_t(created.dwProcessId);
    process->m_child = true;
    return {};
}

Status openProcess(std::uint32_t pid, Process *process)
{
    if (pid == 0)
        return failure(ERROR_INVALID_PARAMETER);
    const HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!handle)
        return lastFailure();
    process->close();
    process->m_handle = reinterpret_cast<std::intptr_t>(handle);
    process->m_id = pid;
    process->m_child = false;
    return {};
}

Status processImagePath(const Process &process, std::filesystem::path *path)
{
    if (!process.isValid())
        return failure(ERROR_INVALID_HANDLE);
    std::wstring buffer(520, L'\0');
    for (;;) {
        DWORD size = DWORD(buffer.size());
        if (QueryFullProcessImageNameW(asHandle(process.waitHandle()), 0, buffer.data(), &size)) {
            buffer.resize(size);
            *path = std::filesystem::path(buffer);
            return {};
        }
        const Status status = lastFailure();
        if (status.errorCode != ERROR_INSUFFICIENT_BUFFER || buffer.size() >= 32768)
            return status;
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace Launcher::Platform
