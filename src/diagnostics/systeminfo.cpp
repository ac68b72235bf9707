/*
 * Gathers facts about the computer: OS version, processor, adapters, displays, processes and what
 * the Vulkan loader reports. Platform calls deliver raw readings, and separate functions turn them
 * into names and texts, so those rules can run on made-up input. collectSystemInfo and
 * listMonitors chain the two halves. The Vulkan probe works in strict order: load the library,
 * fetch entry points, create an instance, describe its devices, destroy the instance. A stage that
 * fails ends the probe with an error text beside whatever was learned before it.
 */
#include "diagnostics/systeminfo.h"

#include "game/platformqt.h"
#include "platform/process.h"
#include "platform/system.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace Launcher {

namespace {

// The few Vulkan types and entry points the probe needs, declared here so that the probe builds
// without the Vulkan headers and never links the loader.
#if defined(_WIN32) && !defined(_WIN64)
#define LAUNCHER_VKAPI __stdcall
#else
#define LAUNCHER_VKAPI
#endif

using VkResult = std::int32_t;
// Vulkan errors are negative and partial successes positive, so a test with != rejects both while
// a test with < lets partial results through.
constexpr VkResult vkSuccess = 0;
using VkInstance = struct VkInstanceHandle *;
using VkPhysicalDevice = struct VkPhysicalDeviceHandle *;

// The driver reads this struct by memory layout, so the order and width of its fields must stay
// those of the Vulkan C API. The same holds for the two structs below.
struct VkApplicationInfo
{
    std::int32_t sType = 0; // application info
    const void *pNext = nullptr;
    const char *pApplicationName = nullptr;
    std::uint32_t applicationVersion = 0;
    const char *pEngineName = nullptr;
    std::uint32_t engineVersion = 0;
    std::uint32_t apiVersion = 0;
};

// Null pointers with zero counts mean that no layers and no extensions are requested, so creation
// does not depend on any being installed.
struct VkInstanceCreateInfo
{
    std::int32_t sType = 1; // instance create info
    const void *pNext = nullptr;
    std::uint32_t flags = 0;
    const VkApplicationInfo *pApplicationInfo = nullptr;
    std::uint32_t enabledLayerCount = 0;
    const char *const *ppEnabledLayerNames = nullptr;
    std::uint32_t enabledExtensionCount = 0;
    const char *const *ppEnabledExtensionNames = nullptr;
};

// Written by the driver, not by this code: a struct smaller than the real one would let
// getProperties write past its end.
struct VkPhysicalDeviceProperties
{
    std::uint32_t apiVersion = 0;
    std::uint32_t driverVersion = 0;
    std::uint32_t vendorID = 0;
    std::uint32_t deviceID = 0;
    std::int32_t deviceType = 0;
    char deviceName[256] = {};
    std::uint8_t pipelineCacheUUID[16] = {};
    // The device limits and sparse properties follow (well under 1 KiB); only the leading fields
    // are read, the room is there for the driver to write them.
    alignas(8) unsigned char limitsAndSparseProperties[1024] = {};
};

using PFN_vkVoidFunction = void(LAUNCHER_VKAPI *)();
using PFN_vkGetInstanceProcAddr = PFN_vkVoidFunction(LAUNCHER_VKAPI *)(VkInstance, const char *);
using PFN_vkEnumerateInstanceVersion = VkResult(LAUNCHER_VKAPI *)(std::uint32_t *);
using PFN_vkCreateInstance = VkResult(LAUNCHER_VKAPI *)(const VkInstanceCreateInfo *, const void *,
                                                        VkInstance *);
using PFN_vkDestroyInstance = void(LAUNCHER_VKAPI *)(VkInstance, const void *);
using PFN_vkEnumeratePhysicalDevices = VkResult(LAUNCHER_VKAPI *)(VkInstance, std::uint32_t *,
                                                                  VkPhysicalDevice *);
using PFN_vkGetPhysicalDeviceProperties = void(LAUNCHER_VKAPI *)(VkPhysicalDevice,
                                                                 VkPhysicalDeviceProperties *);

// Packed as major << 22 | minor << 12 | patch, so 1.0.0 is 0x400000 and 1.1.0 adds 0x1000.
constexpr quint32 vulkanVersion10 = 0x400000;
constexpr quint32 vulkanVersion11 = 0x401000;

// The cast is unchecked: Function must match the signature of the named entry point, calling
// convention included. The result can be null and has to be tested before a call. With a null
// instance, Vulkan hands out just the global functions, such as vkCreateInstance.
template <typename Function>
Function instanceFunction(PFN_vkGetInstanceProcAddr getProcAddr, VkInstance instance, const char *name)
{
    return reinterpret_cast<Function>(getProcAddr(instance, name));
}

// Needs a live instance, so it has to run before the instance is destroyed. It returns finished
// text and no handles, which lets the result outlive the instance. Failure and a machine without
// devices both give an empty list.
QStringList physicalDeviceLines(PFN_vkGetInstanceProcAddr getProcAddr, VkInstance instance)
{
    const auto enumerateDevices =
        instanceFunction<PFN_vkEnumeratePhysicalDevices>(getProcAddr, instance, "vkEnumeratePhysicalDevices");
    const auto getProperties = instanceFunction<PFN_vkGetPhysicalDeviceProperties>(
        getProcAddr, instance, "vkGetPhysicalDeviceProperties");
    if (!enumerateDevices || !getProperties)
        return {};
    // With a null array the first call only reports how many devices there are; the second fills
    // an array of that size.
    std::uint32_t count = 0;
    if (enumerateDevices(instance, &count, nullptr) != vkSuccess || count == 0)
        return {};
    std::vector<VkPhysicalDevice> devices(count);
    // A device that disappeared between the two calls shortens the list ("incomplete" is fine).
    if (enumerateDevices(instance, &count, devices.data()) < vkSuccess)
        return {};
    // The second call sets count to the number of handles written. Cutting the list to it keeps
    // unfilled null handles out of the loop, and the minimum keeps resize from adding any.
    devices.resize(std::min<std::size_t>(count, devices.size()));

    QStringList lines;
    for (VkPhysicalDevice device : devices) {
        VkPhysicalDeviceProperties properties;
        getProperties(device, &properties);
        // The length is bounded by the array, so a name that fills all 256 bytes without a
        // terminator is not read beyond its end.
        const QString name = QString::fromUtf8(
            properties.deviceName, qsizetype(qstrnlen(properties.deviceName, sizeof properties.deviceName)));
        // The arguments go in together in one pass, so a percent sign followed by a digit in a
        // device name is not taken for a placeholder.
        lines.append(QStringLiteral("%1 (Vulkan %2, driver %3)")
                         .arg(name, vulkanVersionText(properties.apiVersion),
                              driverVersionText(properties.vendorID, properties.driverVersion)));
    }
    return lines;
}

// Four upper-case hex digits at least: 0x1F becomes 001F, and an id longer than four digits is
// kept whole.
QString pciIdText(quint32 id)
{
    return QString::number(id, 16).rightJustified(4, QLatin1Char('0')).toUpper();
}

} // namespace

// Seven bits of major, ten of minor and twelve of patch: 0x4030E7 gives 1, 3 and 231, so
// "1.3.231". The mask on the major part drops the variant held in the top three bits.
QString vulkanVersionText(quint32 version)
{
    return QStringLiteral("%1.%2.%3")
        .arg((version >> 22) & 0x7F)
        .arg((version >> 12) & 0x3FF)
        .arg(version & 0xFFF);
}

// For NVIDIA the top ten bits are the major number and the next eight the minor one, padded to two
// digits: 0x8C178000 gives 560 and 94, so "560.94", while a minor of 5 reads "05". The low 14 bits
// are left out. Other vendors' values are read as packed Vulkan versions.
QString driverVersionText(quint32 vendorId, quint32 driverVersion)
{
    if (vendorId != nvidiaVendorId)
        return vulkanVersionText(driverVersion);
    // NVIDIA packs its own "major.minor" scheme into the driver version.
    return QStringLiteral("%1.%2")
        .arg(driverVersion >> 22)
        .arg((driverVersion >> 14) & 0xFF, 2, 10, QLatin1Char('0'));
}

VulkanInfo probeVulkan()
{
    return probeVulkanLoader(QString::fromLatin1(Platform::defaultVulkanLoader));
}

// The loader object stays in scope until the function returns, and the function pointers taken
// from it are used within that time only. Callers can get an error together with loaderFound or a
// version, depending on how far the probe came.
VulkanInfo probeVulkanLoader(const QString &library)
{
    VulkanInfo info;
    Platform::LoadedLibrary loader = Platform::loadVulkanLoader(toUtf8(library));
    if (!loader.isLoaded()) {
        info.error = QStringLiteral("vulkan-1.dll not found");
        return info;
    }
    // Set before the entry point is looked up, so a library that loads but lacks it counts as
    // found and still carries an error.
    info.loaderFound = true;

    const auto getProcAddr =
        reinterpret_cast<PFN_vkGetInstanceProcAddr>(loader.symbol("vkGetInstanceProcAddr"));
    if (!getProcAddr) {
        info.error = QStringLiteral("vkGetInstanceProcAddr missing");
        return info;
    }

    std::uint32_t instanceVersion = vulkanVersion10;
    // Loaders older than 1.1 lack this entry point and speak 1.0.
    if (const auto enumerateVersion = instanceFunction<PFN_vkEnumerateInstanceVersion>(
            getProcAddr, nullptr, "vkEnumerateInstanceVersion"))
        enumerateVersion(&instanceVersion);
    // Stored before the instance is created, so the version is reported even when creation fails.
    info.loaderVersion = vulkanVersionText(instanceVersion);

    VkApplicationInfo application;
    application.pApplicationName = "Vantor PC Launcher";
    application.applicationVersion = 1;
    application.apiVersion = vulkanVersion11;
    VkInstanceCreateInfo createInfo;
    // Only the address is stored: application has to stay alive until createInstance has been
    // called.
    createInfo.pApplicationInfo = &application;

    VkInstance instance = nullptr;
    const auto createInstance =
        instanceFunction<PFN_vkCreateInstance>(getProcAddr, nullptr, "vkCreateInstance");
    if (!createInstance || createInstance(&createInfo, nullptr, &instance) != vkSuccess || !instance) {
        info.error = QStringLiteral("vkCreateInstance failed");
        return info;
    }

    const auto destroyInstance =
        instanceFunction<PFN_vkDestroyInstance>(getProcAddr, instance, "vkDestroyInstance");
    // Device handles belong to the instance, so the lines are built before it is destroyed. An
    // empty list sets no error here.
    info.devices = physicalDeviceLines(getProcAddr, instance);
    if (destroyInstance)
        destroyInstance(instance, nullptr);
    return info;
}

// Product "Windows 10 Pro", display version "23H2", build "22631" and revision 4317 give "Windows
// 11 Pro 23H2 (build 22631.4317)". A build that is not a number leaves the product name as it was,
// and an empty display version takes its leading space with it.
QString windowsVersionText(const QString &productName, const QString &displayVersion,
                           const QString &buildNumber, quint32 updateBuildRevision)
{
    QString product = productName;
    bool isNumber = false;
    // Windows 11 keeps "Windows 10" in its product name; only the build number tells them apart.
    if (buildNumber.toInt(&isNumber, 10) >= 22000 && isNumber)
        product.replace(QStringLiteral("Windows 10"), QStringLiteral("Windows 11"));
    if (product.isEmpty())
        product = QStringLiteral("Windows");
    const QString version = displayVersion.isEmpty() ? QString() : QLatin1Char(' ') + displayVersion;
    return QStringLiteral("%1%2 (build %3.%4)")
        .arg(product, version, buildNumber, QString::number(updateBuildRevision));
}

// Outside Windows, buildNumber is shown as the kernel version: "6.8.0" adds " (kernel 6.8.0)", and
// an empty one adds nothing.
QString osVersionText(const Platform::OsVersion &version)
{
    if (version.family == Platform::OsFamily::Windows)
        return windowsVersionText(fromUtf8(version.productName), fromUtf8(version.displayVersion),
                                  fromUtf8(version.buildNumber), version.updateBuildRevision);
    QString text = fromUtf8(version.productName).trimmed();
    if (text.isEmpty())
        text = QStringLiteral("Linux");
    if (!version.buildNumber.empty())
        text += QStringLiteral(" (kernel %1)").arg(fromUtf8(version.buildNumber).trimmed());
    return text;
}

// The name falls back from the description to vendor plus device name, then to the ids, so it is
// never empty: vendor 0x10DE with device 0x2684 ends as "PCI 10DE:2684".
GpuInfo gpuInfoFromAdapter(const Platform::AdapterEntry &adapter)
{
    GpuInfo gpu;
    gpu.vendorId = adapter.vendorId;
    gpu.deviceId = adapter.deviceId;
    gpu.dedicatedVideoMemory = adapter.dedicatedVideoMemory;
    gpu.name = fromUtf8(adapter.description).trimmed();
    if (gpu.name.isEmpty()) {
        QStringList parts;
        for (const std::string &part : {adapter.vendorName, adapter.deviceName}) {
            if (const QString text = fromUtf8(part).trimmed(); !text.isEmpty())
                parts.append(text);
        }
        gpu.name = parts.join(QLatin1Char(' '));
    }
    // Without a name list the ids are all there is to tell adapters apart.
    if (gpu.name.isEmpty())
        gpu.name = QStringLiteral("PCI %1:%2").arg(pciIdText(adapter.vendorId), pciIdText(adapter.deviceId));
    return gpu;
}

// Queries the system anew on each call. The readings do not depend on one another, so an empty or
// zero field says nothing about the rest.
SystemInfo collectSystemInfo()
{
    SystemInfo info;
    info.windows = osVersionText(Platform::readOsVersion());
    info.cpu = fromUtf8(Platform::readProcessorName()).trimmed();
    info.threads = Platform::logicalProcessorCount();
    info.memoryBytes = Platform::totalPhysicalMemory();
    for (const Platform::AdapterEntry &adapter : Platform::listAdapters())
        info.gpus.append(gpuInfoFromAdapter(adapter));
    return info;
}

bool hasNvidiaGpu(const QList<GpuInfo> &gpus)
{
    return std::any_of(gpus.cbegin(), gpus.cend(),
                       [](const GpuInfo &gpu) { return gpu.vendorId == nvidiaVendorId; });
}

// Goes by the adapter's name, so an NVIDIA adapter known by its ids alone, as "PCI ...", does not
// count as RTX.
bool hasNvidiaRtxGpu(const QList<GpuInfo> &gpus)
{
    return std::any_of(gpus.cbegin(), gpus.cend(), [](const GpuInfo &gpu) {
        return gpu.vendorId == nvidiaVendorId && gpu.name.contains(QLatin1String("RTX"), Qt::CaseSensitive);
    });
}

bool hasNvidiaRtx40Gpu(const QList<GpuInfo> &gpus)
{
    // Compiled once, before any thread can match against it.
    static const QRegularExpression modelNumber = [] {
        // Captures the first two of four digits after RTX, with an optional PRO between: "RTX
        // 4090" gives 40 and passes, "RTX 3080" gives 30 and does not. A name without such a
        // number, such as "RTX A6000", has no match and fails.
        QRegularExpression expression(QStringLiteral(R"(RTX\s*(?:PRO\s*)?(\d{2})\d{2})"));
        expression.optimize();
        return expression;
    }();
    return std::any_of(gpus.cbegin(), gpus.cend(), [](const GpuInfo &gpu) {
        if (gpu.vendorId != nvidiaVendorId)
            return false;
        const QRegularExpressionMatch match = modelNumber.match(gpu.name);
        return match.hasMatch() && match.captured(1).toInt() >= 40;
    });
}

// Works front to back in place: the first holder keeps the plain name and later ones get the next
// number. Three monitors named "A" become "A", "A (2)" and "A (3)".
void numberRepeatedNames(QList<MonitorInfo> &monitors)
{
    for (qsizetype k = 0; k < monitors.size(); ++k) {
        const QString name = monitors.at(k).name;
        const QString numberedPrefix = name + QStringLiteral(" (");
        // Earlier repeats have already been renamed and no longer equal name, hence the prefix
        // test: for the third "A" it finds "A" and "A (2)", so earlier is 2.
        const auto earlier =
            std::count_if(monitors.cbegin(), monitors.cbegin() + k, [&](const MonitorInfo &other) {
                return other.name == name || other.name.startsWith(numberedPrefix);
            });
        if (earlier > 0)
            monitors[k].name = QStringLiteral("%1 (%2)").arg(name, QString::number(earlier + 1));
    }
}

// The name is the friendly one, else the monitor string, else the output's device name.
QList<MonitorInfo> monitorsFromDisplays(const std::vector<Platform::DisplayEntry> &displays)
{
    QList<MonitorInfo> monitors;
    for (const Platform::DisplayEntry &display : displays) {
        MonitorInfo monitor;
        monitor.deviceName = fromUtf8(display.deviceName);
        monitor.name = fromUtf8(display.friendlyName);
        if (monitor.name.isEmpty())
            monitor.name = fromUtf8(display.monitorString);
        if (monitor.name.isEmpty())
            monitor.name = monitor.deviceName;
        monitor.width = display.width;
        monitor.height = display.height;
        monitor.refreshRate = display.refreshRate;
        monitor.primary = display.primary;
        monitors.append(monitor);
    }
    // Stable, so the other displays keep the system's order. It has to come before the numbering,
    // which leaves the plain name to the first holder: with equal names that is the primary
    // display.
    std::stable_partition(monitors.begin(), monitors.end(),
                          [](const MonitorInfo &monitor) { return monitor.primary; });
    numberRepeatedNames(monitors);
    return monitors;
}

QList<MonitorInfo> listMonitors()
{
    return monitorsFromDisplays(Platform::listDisplays());
}

// Compares the whole file name, not a part of it. The pid test lets a program ask about other
// instances of itself by passing its own pid.
bool isProcessInList(const std::vector<Platform::ProcessEntry> &processes, const QString &exeFileName,
                     quint32 exceptPid)
{
    return std::any_of(processes.cbegin(), processes.cend(), [&](const Platform::ProcessEntry &process) {
        return process.pid != exceptPid &&
               fromUtf8(process.exeFileName).compare(exeFileName, Qt::CaseInsensitive) == 0;
    });
}

// The answer fits the moment the list was taken; a process can start or end right after.
bool isProcessRunning(const QString &exeFileName, quint32 exceptPid)
{
    return isProcessInList(Platform::listProcesses(), exeFileName, exceptPid);
}

} // namespace Launcher
