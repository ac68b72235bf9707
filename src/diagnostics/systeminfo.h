#pragma once

// Facts about this computer for the diagnostics, the settings' capability bits and the launch
// checks. Reentrant free functions: they keep no state and may run on any thread at once.

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace Launcher {

namespace Platform {
struct OsVersion;
struct AdapterEntry;
struct DisplayEntry;
struct ProcessEntry;
} // namespace Platform

struct GpuInfo
{
    QString name;
    quint32 vendorId = 0; // PCI vendor id; 0x10DE is NVIDIA
    quint32 deviceId = 0;
    quint64 dedicatedVideoMemory = 0; // bytes
};

struct SystemInfo
{
    QString windows;         // the operating system's version text
    QString cpu;             // trimmed; empty when it cannot be read
    int threads = 0;         // logical processors
    quint64 memoryBytes = 0; // 0 when the query fails
    QList<GpuInfo> gpus;     // hardware adapters in the system's order
};

struct VulkanInfo
{
    bool loaderFound = false;
    QString loaderVersion; // "major.minor.patch" of the instance version
    QStringList devices;   // "name (Vulkan x.y.z, driver d)" per physical device
    QString error;         // empty, or one of the fixed English texts of the probe
};

struct MonitorInfo
{
    QString name;       // friendly name, numbered when it repeats; stored by the settings
    QString deviceName; // the system's name of the output
    int width = 0;
    int height = 0;
    int refreshRate = 0;
    bool primary = false;
};

inline constexpr quint32 nvidiaVendorId = 0x10DE;

SystemInfo collectSystemInfo();
// Loads the Vulkan loader and creates an instance, which loads every installed driver: slow,
// keep it off the GUI thread.
VulkanInfo probeVulkan();
// The same probe against a given loader library (a file name or a path).
VulkanInfo probeVulkanLoader(const QString &library);
// The active displays, the primary one first.
QList<MonitorInfo> listMonitors();

bool hasNvidiaGpu(const QList<GpuInfo> &gpus);
bool hasNvidiaRtxGpu(const QList<GpuInfo> &gpus);
// An NVIDIA RTX adapter of the 40 series or later.
bool hasNvidiaRtx40Gpu(const QList<GpuInfo> &gpus);

// Whether a process runs whose executable file name equals exeFileName regardless of case,
// ignoring the process exceptPid (0 ignores none).
bool isProcessRunning(const QString &exeFileName, quint32 exceptPid);

// "major.minor.patch" of a packed Vulkan version; the variant bits are ignored.
QString vulkanVersionText(quint32 version);

// The rules on top of the system's raw readings, exposed for their tests.
QString windowsVersionText(const QString &productName, const QString &displayVersion,
                           const QString &buildNumber, quint32 updateBuildRevision);
QString osVersionText(const Platform::OsVersion &version);
QString driverVersionText(quint32 vendorId, quint32 driverVersion);
GpuInfo gpuInfoFromAdapter(const Platform::AdapterEntry &adapter);
// Picks each display's name, puts the primary display first and numbers repeated names.
QList<MonitorInfo> monitorsFromDisplays(const std::vector<Platform::DisplayEntry> &displays);
void numberRepeatedNames(QList<MonitorInfo> &monitors);
bool isProcessInList(const std::vector<Platform::ProcessEntry> &processes, const QString &exeFileName,
                     quint32 exceptPid);

} // namespace Launcher
