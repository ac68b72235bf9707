/*
 * Lists, starts, opens and queries processes through the Win32 API. A Process owns one kernel
 * handle, filled in by spawnProcess or openProcess and given up by close, a move or the
 * destructor; the query functions borrow it and first check that it is valid. Both fill functions
 * replace the old handle after the new one exists, so a failed call leaves the caller's Process as
 * it was. Errors come back as a Status, which has to be built before another system call can
 * overwrite the thread's last error.
 */
#include "platform/process.h"
#include "platform/text_win.h"

#include <windows.h>

#include <tlhelp32.h>

#include <cstring>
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
    // An empty list also stands for a snapshot that could not be taken; the caller gets no error
    // code.
    std::vector<ProcessEntry> processes;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return processes;
    PROCESSENTRY32W entry = {};
    // Process32FirstW fails unless dwSize holds the structure's size beforehand.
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

// The source is left with InvalidHandle, so its destructor closes nothing and the handle has one
// owner.
Process::Process(Process &&other) noexcept
    : m_handle(std::exchange(other.m_handle, InvalidHandle))
    , m_id(std::exchange(other.m_id, 0))
    , m_child(other.m_child)
{
}

Process &Process::operator=(Process &&other) noexcept
{
    if (this != &other) {
        // The handle held so far is closed first, or overwriting m_handle would leak it. The
        // self-assignment test matters here: without it this close would destroy the very handle
        // about to be moved.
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
    // Resetting the handle makes a second close harmless, which the destructor relies on after an
    // explicit close.
    m_handle = InvalidHandle;
}

// Polls without blocking: a zero timeout returns at once, and a process still running is reported
// as ERROR_BUSY. *code is written on success only.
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
    // CreateProcessW may write into the command line, so it needs a mutable buffer of its own.
    // Without a given command line the program path is quoted, so that a path with spaces stays
    // one argument.
    std::wstring commandLine = toWide(request.commandLine);
    if (commandLine.empty())
        commandLine = L"\"" + request.program.wstring() + L"\"";

    // Each entry ends with a NUL and the block with one more; an empty block is two NULs.
    std::wstring environment = toWide(request.environmentBlock);
    // The size test comes first, so the two index expressions never reach before the start. "A=1"
    // gets two NULs appended, "A=1\0" one more, and a block already ending in two stays as it is.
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
    // The thread handle is not needed, and closing it does not stop the thread. The process handle
    // is kept in *process.
    CloseHandle(created.hThread);
    process->close();
    process->m_handle = reinterpret_cast<std::intptr_t>(created.hProcess);
    process->m_id = std::uint32_t(created.dwProcessId);
    process->m_child = true;
    return {};
}

Status openProcess(std::uint32_t pid, Process *process)
{
    // Pid 0 is the system's idle process, which cannot be opened.
    if (pid == 0)
        return failure(ERROR_INVALID_PARAMETER);
    // SYNCHRONIZE is what the wait in exitCode needs; the limited query right covers the exit
    // code, image path and times, and is granted for more processes than the full query right.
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
    // The buffer starts at 520 characters and doubles while the system calls it too small: 1040,
    // 2080 and so on up to 33280. That is past the longest path Windows supports, so the loop
    // gives up there.
    std::wstring buffer(520, L'\0');
    for (;;) {
        DWORD size = DWORD(buffer.size());
        if (QueryFullProcessImageNameW(asHandle(process.waitHandle()), 0, buffer.data(), &size)) {
            // On success size holds the number of characters without the terminating NUL, so this
            // cuts off the unused tail.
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

Status processStartTime(const Process &process, std::chrono::system_clock::time_point *time)
{
    if (!process.isValid())
        return failure(ERROR_INVALID_HANDLE);
    FILETIME created = {}, exited = {}, kernel = {}, user = {};
    if (!GetProcessTimes(asHandle(process.waitHandle()), &created, &exited, &kernel, &user))
        return lastFailure();
    // FILETIME counts 100 ns steps from 1601-01-01; the system clock counts from 1970-01-01.
    constexpr std::uint64_t stepsFrom1601To1970 = 116444736000000000ULL;
    // The two 32-bit halves are joined into one count. A count of 116444736010000000 is 10000000
    // steps past the 1970 offset, which gives a time point one second after 1970-01-01.
    const std::uint64_t steps = (std::uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
    // The subtraction below is unsigned, so an earlier time would wrap around to a huge value.
    if (steps < stepsFrom1601To1970)
        return failure(ERROR_INVALID_DATA);
    using Steps = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    *time =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            Steps(std::int64_t(steps - stepsFrom1601To1970))));
    return {};
}

namespace {

// The process's command line is a documented query of ntdll (Windows 8.1 and later) that no
// import library of the system's SDK declares; the call and its answer are written out here.
namespace Ntdll {

constexpr ULONG processCommandLineInformation = 60;

struct CountedText
{
    USHORT lengthInBytes;
    USHORT capacityInBytes;
    wchar_t *text;
};

using QueryInformationProcess = LONG(WINAPI *)(HANDLE, ULONG, void *, ULONG, ULONG *);
using StatusToError = ULONG(WINAPI *)(LONG);

// Returns nullptr when the export is missing, so callers test the result before calling. The
// module handle is not reference-counted and must not be freed; ntdll stays loaded in every
// Windows process.
template <typename Procedure> Procedure procedure(const char *name)
{
    const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll ? reinterpret_cast<Procedure>(reinterpret_cast<void *>(GetProcAddress(ntdll, name)))
                 : nullptr;
}

bool failed(LONG ntStatus)
{
    return ntStatus < 0;
}

// Translates an NTSTATUS into a Win32 code, the kind that failure() looks up a text for.
int errorCode(LONG ntStatus)
{
    static const auto toError = procedure<StatusToError>("RtlNtStatusToDosError");
    return toError ? int(toError(ntStatus)) : ERROR_GEN_FAILURE;
}

} // namespace Ntdll

} // namespace

Status processCommand(const Process &process, ProcessCommand *command)
{
    if (!process.isValid())
        return failure(ERROR_INVALID_HANDLE);
    static const auto query = Ntdll::procedure<Ntdll::QueryInformationProcess>("NtQueryInformationProcess");
    if (!query)
        return failure(ERROR_PROC_NOT_FOUND);
    // The answer is the counted text followed by its characters; its size is told on a first
    // call with too small a buffer.
    std::vector<unsigned char> buffer(sizeof(Ntdll::CountedText) + 1024);
    // The number of attempts is limited, so an answer that keeps outgrowing the buffer cannot loop
    // forever.
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG needed = 0;
        const LONG ntStatus = query(asHandle(process.waitHandle()), Ntdll::processCommandLineInformation,
                                    buffer.data(), ULONG(buffer.size()), &needed);
        if (!Ntdll::failed(ntStatus)) {
            Ntdll::CountedText counted;
            std::memcpy(&counted, buffer.data(), sizeof counted);
            // counted.text points into buffer, so the characters are copied while buffer is alive
            // and unchanged. The length is in bytes: 20 bytes are 10 characters.
            const std::wstring text(counted.text, counted.lengthInBytes / sizeof(wchar_t));
            command->commandLine = toUtf8(text);
            command->arguments.clear();
            return {};
        }
        // If the size asked for already fits, the failure has another cause and a larger buffer
        // would not help.
        if (needed <= buffer.size())
            return failure(Ntdll::errorCode(ntStatus));
        buffer.resize(needed);
    }
    return failure(ERROR_INSUFFICIENT_BUFFER);
}

} // namespace Launcher::Platform
