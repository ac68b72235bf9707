/*
 * Answers questions about the Windows machine: its version, processor, memory, graphics adapters
 * and displays, and loads a library on request. The queries stand alone; what outlives a call is
 * the DXGI entry point that listAdapters looks up once. A failed query gives empty text, zero, one
 * processor or a shorter list instead of an error. Texts from Windows are cut at their terminator
 * and converted with toUtf8 before they leave, and listDisplays joins two sources by the GDI
 * device name.
 */
#include "platform/system.h"
#include "platform/text_win.h"

#include <windows.h>

#include <malloc.h>

#include <unknwn.h>

#include <string>
#include <system_error>
#include <utility>

namespace Launcher::Platform {

namespace fs = std::filesystem;

// The few DXGI interfaces the adapter list needs, declared in their vtable order. Methods this
// file never calls keep placeholder signatures: only their slots matter. They live outside the
// anonymous namespace on purpose: there, the compiler sees that no class implements them and
// may treat every call of their methods as unreachable.
namespace Dxgi {

// getDesc1 fills this struct by offset, so the field order, the types and the array length are
// fixed by DXGI and must not change.
struct AdapterDescription
{
    wchar_t description[128];
    UINT vendorId;
    UINT deviceId;
    UINT subSystemId;
    UINT revision;
    SIZE_T dedicatedVideoMemory;
    SIZE_T dedicatedSystemMemory;
    SIZE_T sharedSystemMemory;
    LUID adapterLuid;
    UINT flags;
};

// The bit in flags by which listAdapters leaves out software renderers.
constexpr UINT softwareAdapterFlag = 2;

// These four slots follow the three of IUnknown, so a derived interface's own methods start at
// slot 7, counted from 0. Removing or reordering one would send later calls to the wrong function.
struct Object : IUnknown
{
    virtual HRESULT STDMETHODCALLTYPE setPrivateData(const GUID &, UINT, const void *) = 0;
    virtual HRESULT STDMETHODCALLTYPE setPrivateDataInterface(const GUID &, const IUnknown *) = 0;
    virtual HRESULT STDMETHODCALLTYPE getPrivateData(const GUID &, UINT *, void *) = 0;
    virtual HRESULT STDMETHODCALLTYPE getParent(const GUID &, void **) = 0;
};

// getDesc1 must land in slot 10: three from IUnknown, four from Object, then three before it here.
struct Adapter1 : Object
{
    virtual HRESULT STDMETHODCALLTYPE enumOutputs(UINT, void **) = 0;
    virtual HRESULT STDMETHODCALLTYPE getDesc(void *) = 0;
    virtual HRESULT STDMETHODCALLTYPE checkInterfaceSupport(const GUID &, LARGE_INTEGER *) = 0;
    virtual HRESULT STDMETHODCALLTYPE getDesc1(AdapterDescription *) = 0;
};

// enumAdapters1 must land in slot 12, after seven inherited slots and the five declared before it.
struct Factory1 : Object
{
    virtual HRESULT STDMETHODCALLTYPE enumAdapters(UINT, void **) = 0;
    virtual HRESULT STDMETHODCALLTYPE makeWindowAssociation(HWND, UINT) = 0;
    virtual HRESULT STDMETHODCALLTYPE getWindowAssociation(HWND *) = 0;
    virtual HRESULT STDMETHODCALLTYPE createSwapChain(IUnknown *, void *, void **) = 0;
    virtual HRESULT STDMETHODCALLTYPE createSoftwareAdapter(HMODULE, void **) = 0;
    virtual HRESULT STDMETHODCALLTYPE enumAdapters1(UINT, Adapter1 **) = 0;
    virtual BOOL STDMETHODCALLTYPE isCurrent() = 0;
};

// IDXGIFactory1
constexpr GUID factory1Id = {0x770aae78, 0xf26f, 0x4dba, {0xa8, 0x29, 0x25, 0x3c, 0x83, 0xd1, 0xb3, 0x87}};

using CreateFactory1 = HRESULT(WINAPI *)(const GUID &, void **);

} // namespace Dxgi

namespace {

// ---- Registry ----

constexpr const wchar_t *currentVersionKey = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
// Key 0 is the first logical processor; its name stands for the whole machine.
constexpr const wchar_t *processorKey = L"HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";

// A REG_SZ value of HKEY_LOCAL_MACHINE read into 1024 bytes, trimmed; "" on any failure.
std::string registryString(const wchar_t *key, const wchar_t *name)
{
    wchar_t buffer[512] = {};
    // Counted in bytes, not characters. A value that does not fit makes the call fail, so it comes
    // back as "" and never cut short.
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return {};
    std::wstring_view text(buffer, wcsnlen(buffer, std::size(buffer)));
    const auto isSpace = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    // Only the view's ends move, nothing is copied. Testing for empty first keeps back() and
    // front() off an empty view when the value is all blanks.
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    return toUtf8(text);
}

// A REG_DWORD value of HKEY_LOCAL_MACHINE. A missing value, or one of another type, gives 0, which
// callers cannot tell from a stored 0.
std::uint32_t registryNumber(const wchar_t *key, const wchar_t *name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) !=
        ERROR_SUCCESS)
        return 0;
    return value;
}

// Takes the pointer by reference to clear it, so that a second release does nothing and no stale
// pointer remains for the next enumeration call to leave behind.
template <typename T> void release(T *&object)
{
    if (object)
        object->Release();
    object = nullptr;
}

// ---- Displays ----

std::wstring deviceText(const wchar_t *text, std::size_t capacity)
{
    // Stops at the terminator or at capacity, so a fixed array that is filled to its last
    // character is not read past its end.
    return std::wstring(text, wcsnlen(text, capacity));
}

// The monitors' own names by the GDI name of the output that shows them ("\\.\DISPLAY1").
std::vector<std::pair<std::wstring, std::wstring>> friendlyNames()
{
    std::vector<std::pair<std::wstring, std::wstring>> names;
    UINT32 pathCount = 0;
    UINT32 modeCount = 0;
    if (GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount) != ERROR_SUCCESS)
        return names;
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount);
    // The counts go in as capacity and come out as the number filled. If the displays changed
    // since the sizes were asked and now need more room, the call fails and the list stays empty.
    if (QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(),
                           nullptr) != ERROR_SUCCESS)
        return names;
    // Drops the unused tail, whose zeroed entries would otherwise be queried as paths.
    paths.resize(pathCount);
    for (const DISPLAYCONFIG_PATH_INFO &path : paths) {
        // The source is the output with the GDI name, the target the monitor it feeds. The
        // header's type, size and ids tell DisplayConfigGetDeviceInfo what is asked, so they must
        // be set before the call.
        DISPLAYCONFIG_SOURCE_DEVICE_NAME source = {};
        source.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME;
        source.header.size = sizeof source;
        source.header.adapterId = path.sourceInfo.adapterId;
        source.header.id = path.sourceInfo.id;
        DISPLAYCONFIG_TARGET_DEVICE_NAME target = {};
        target.header.type = DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME;
        target.header.size = sizeof target;
        target.header.adapterId = path.targetInfo.adapterId;
        target.header.id = path.targetInfo.id;
        if (DisplayConfigGetDeviceInfo(&source.header) != ERROR_SUCCESS ||
            DisplayConfigGetDeviceInfo(&target.header) != ERROR_SUCCESS)
            continue;
        std::wstring gdiName = deviceText(source.viewGdiDeviceName, std::size(source.viewGdiDeviceName));
        std::wstring friendly =
            deviceText(target.monitorFriendlyDeviceName, std::size(target.monitorFriendlyDeviceName));
        // Skipped before the lookup, so that a nameless monitor does not wipe out a name found
        // earlier for the same output.
        if (friendly.empty())
            continue;
        // A later path of the same output wins.
        bool replaced = false;
        // With one output cloned to monitors A and then B, the list holds a single pair for it,
        // with the text B.
        for (auto &[name, text] : names) {
            if (name == gdiName) {
                text = friendly;
                replaced = true;
            }
        }
        if (!replaced)
            names.emplace_back(std::move(gdiName), std::move(friendly));
    }
    return names;
}

} // namespace

// ---- Operating system -----------------------------------------------------------------------

OsVersion readOsVersion(const fs::path &, const fs::path &)
{
    // Each value is read on its own, so one that is missing leaves only its own field empty or 0.
    OsVersion version;
    version.family = OsFamily::Windows;
    version.productName = registryString(currentVersionKey, L"ProductName");
    version.displayVersion = registryString(currentVersionKey, L"DisplayVersion");
    version.buildNumber = registryString(currentVersionKey, L"CurrentBuildNumber");
    version.updateBuildRevision = registryNumber(currentVersionKey, L"UBR");
    return version;
}

// ---- Processor and memory -------------------------------------------------------------------

std::string readProcessorName(const fs::path &)
{
    return registryString(processorKey, L"ProcessorNameString");
}

int logicalProcessorCount()
{
    SYSTEM_INFO info = {};
    GetNativeSystemInfo(&info);
    // Never less than 1, so a caller may use it as a divisor or a thread count.
    return info.dwNumberOfProcessors > 0 ? int(info.dwNumberOfProcessors) : 1;
}

std::uint64_t totalPhysicalMemory()
{
    MEMORYSTATUSEX status = {};
    // The call fails unless the length is set beforehand.
    status.dwLength = sizeof status;
    if (!GlobalMemoryStatusEx(&status))
        return 0;
    return status.ullTotalPhys;
}

void releaseFreeHeapMemory()
{
    // The C runtime's heap gives back what it can; the process heap does so by itself.
    _heapmin();
}

// ---- Graphics adapters ----------------------------------------------------------------------

std::vector<AdapterEntry> listAdapters(const fs::path &, const fs::path &)
{
    std::vector<AdapterEntry> adapters;
    // Loaded on first use and kept for the program's life, as a linked DLL would be; a computer
    // without DXGI then has no adapters to list instead of a program that cannot start.
    static const Dxgi::CreateFactory1 createFactory = [] {
        // The static keeps a null result as well, so a failed load is not tried again. The search
        // is limited to the system folder.
        const HMODULE dxgi = LoadLibraryExW(L"dxgi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return dxgi ? reinterpret_cast<Dxgi::CreateFactory1>(
                          reinterpret_cast<void *>(GetProcAddress(dxgi, "CreateDXGIFactory1")))
                    : nullptr;
    }();
    Dxgi::Factory1 *factory = nullptr;
    if (createFactory && SUCCEEDED(createFactory(Dxgi::factory1Id, reinterpret_cast<void **>(&factory))) &&
        factory) {
        Dxgi::Adapter1 *adapter = nullptr;
        // The enumeration ends with DXGI_ERROR_NOT_FOUND after the last adapter, or earlier on
        // any other error.
        for (UINT index = 0; SUCCEEDED(factory->enumAdapters1(index, &adapter)) && adapter; ++index) {
            Dxgi::AdapterDescription description = {};
            // A skipped adapter does not end the loop: hardware at 0, software at 1 and hardware
            // at 2 give two entries.
            if (SUCCEEDED(adapter->getDesc1(&description)) &&
                !(description.flags & Dxgi::softwareAdapterFlag)) {
                AdapterEntry entry;
                entry.description =
                    toUtf8(deviceText(description.description, std::size(description.description)));
                entry.vendorId = description.vendorId;
                entry.deviceId = description.deviceId;
                entry.dedicatedVideoMemory = description.dedicatedVideoMemory;
                adapters.push_back(std::move(entry));
            }
            // Each successful enumAdapters1 hands over a reference, so it is given back for
            // skipped adapters too.
            release(adapter);
        }
        release(factory);
    }
    return adapters;
}

// ---- Displays -------------------------------------------------------------------------------

std::vector<DisplayEntry> listDisplays(const fs::path &)
{
    // Read once for all displays; an output without a match here keeps its friendlyName unset.
    const auto names = friendlyNames();
    std::vector<DisplayEntry> displays;
    DISPLAY_DEVICEW device = {};
    device.cb = sizeof device;
    // The index also counts outputs that are not part of the desktop, so those are passed over and
    // the loop ends only when the call fails.
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &device, 0); ++index) {
        if (device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) {
            DisplayEntry entry;
            const std::wstring deviceName = deviceText(device.DeviceName, std::size(device.DeviceName));
            entry.deviceName = toUtf8(deviceName);
            entry.primary = (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) != 0;
            for (const auto &[name, friendly] : names) {
                if (name == deviceName)
                    entry.friendlyName = toUtf8(friendly);
            }
            DISPLAY_DEVICEW monitor = {};
            monitor.cb = sizeof monitor;
            // Given an output's name, the same function lists the monitors on it; index 0 takes
            // the first.
            if (EnumDisplayDevicesW(deviceName.c_str(), 0, &monitor, 0))
                entry.monitorString =
                    toUtf8(deviceText(monitor.DeviceString, std::size(monitor.DeviceString)));
            DEVMODEW mode = {};
            mode.dmSize = sizeof mode;
            // When there is no current mode, the size and rate keep the defaults of DisplayEntry.
            if (EnumDisplaySettingsW(deviceName.c_str(), ENUM_CURRENT_SETTINGS, &mode)) {
                entry.width = int(mode.dmPelsWidth);
                entry.height = int(mode.dmPelsHeight);
                entry.refreshRate = int(mode.dmDisplayFrequency);
            }
            displays.push_back(std::move(entry));
        }
        // Clears what the last call wrote and sets cb again, which the next call needs.
        device = {};
        device.cb = sizeof device;
    }
    return displays;
}

// ---- Vulkan loader --------------------------------------------------------------------------

void *LoadedLibrary::symbol(const char *name) const
{
    if (!m_handle)
        return nullptr;
    return reinterpret_cast<void *>(GetProcAddress(static_cast<HMODULE>(m_handle), name));
}

void LoadedLibrary::close()
{
    // The handle is cleared as it is freed, so closing twice is harmless. Pointers obtained from
    // symbol() must not be used once the library is unloaded.
    if (m_handle)
        FreeLibrary(static_cast<HMODULE>(std::exchange(m_handle, nullptr)));
}

// An empty name or a failed load gives an object with a null handle, on which symbol() returns
// null and close() does nothing.
LoadedLibrary loadVulkanLoader(const std::string &library)
{
    LoadedLibrary loaded;
    if (library.empty())
        return loaded;
    const fs::path path(toWide(library));
    // A bare name comes from the system folder only, never from the program's or the current
    // folder, where anybody could have put a DLL of that name.
    const DWORD searchFlags = path.has_parent_path()
                                  ? LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32
                                  : LOAD_LIBRARY_SEARCH_SYSTEM32;
    std::error_code ignored;
    // LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR needs a full path, and LoadLibraryExW needs backslashes.
    // With the current folder D:\app, libs/a.dll becomes D:\app\libs\a.dll, and its own
    // dependencies are also looked for in D:\app\libs.
    const fs::path file = path.has_parent_path() ? fs::absolute(path, ignored).make_preferred() : path;
    loaded.m_handle = LoadLibraryExW(file.c_str(), nullptr, searchFlags);
    return loaded;
}

} // namespace Launcher::Platform
