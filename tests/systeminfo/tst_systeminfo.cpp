/*
 * Checks how facts about the system become texts and lists, with made-up input first and the real
 * machine last. The conversions run from tables of rows. The Vulkan probe meets a missing file, a
 * library without the entry point and a fake loader that the test steers, and the process lookup
 * meets a fake game. The last two tests read the machine they run on, so they check the form of
 * the results and their agreement, not exact values.
 */
#include "diagnostics/systeminfo.h"
#include "platform/process.h"
#include "platform/system.h"

#include "fakegame.h"
#include "scopedlocalappdata.h"

#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

using namespace Launcher;

namespace {

// Vulkan's layout: major from bit 22, minor from bit 12, patch in the low 12 bits, so 1.1.0 is
// 0x400000 + 0x1000 = 0x401000. Nothing is masked: a number too large for its field would spill
// into the next one.
constexpr quint32 packVersion(quint32 major, quint32 minor, quint32 patch)
{
    return (major << 22) | (minor << 12) | patch;
}

// Sets the three texts a monitor's name can come from and the primary flag; whatever else the
// entry holds keeps its default.
Platform::DisplayEntry display(const char *friendly, const char *monitor, const char *device,
                               bool primary = false)
{
    Platform::DisplayEntry entry;
    entry.friendlyName = friendly;
    entry.monitorString = monitor;
    entry.deviceName = device;
    entry.primary = primary;
    return entry;
}

// The fake loader, held loaded by the test so that its counters outlive the probe's own load.
class FakeLoader
{
public:
    // The values are those of the fake library's own Mode and must stay equal to them, because
    // reset() hands them over as a plain int.
    enum Mode { Normal = 0, NoInstanceVersion = 0x1, CreateFails = 0x2, NoDevices = 0x4 };

    FakeLoader()
        : m_library(QStringLiteral(FAKE_VULKAN_LOADER_PATH))
    {
        if (m_library.load()) {
            // resolve() gives an untyped function pointer, so each cast has to repeat the
            // signature in the library exactly; the compiler cannot compare the two.
            reset = reinterpret_cast<void (*)(int)>(m_library.resolve("fakeVulkanReset"));
            created = reinterpret_cast<int (*)()>(m_library.resolve("fakeVulkanCreatedInstances"));
            destroyed = reinterpret_cast<int (*)()>(m_library.resolve("fakeVulkanDestroyedInstances"));
            createInfo = reinterpret_cast<const char *(*)()>(m_library.resolve("fakeVulkanCreateInfo"));
        }
    }
    // Gives up the test's own hold on the library, after which the function pointers must not be
    // called.
    ~FakeLoader() { m_library.unload(); }
    // Covers a failed load as well, since the pointers then stay null.
    bool isValid() const { return reset && created && destroyed && createInfo; }

    void (*reset)(int) = nullptr;
    int (*created)() = nullptr;
    int (*destroyed)() = nullptr;
    const char *(*createInfo)() = nullptr;

private:
    QLibrary m_library;
};

} // namespace

class TestSystemInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void windowsVersion_data();
    void windowsVersion();
    void linuxVersion();

    void adapterTests_data();
    void adapterTests();
    void adapterNames_data();
    void adapterNames();

    void vulkanVersion_data();
    void vulkanVersion();
    void driverVersion_data();
    void driverVersion();

    void probeWithoutLoader();
    void probeWithoutEntryPoint();
    void probeFakeLoader_data();
    void probeFakeLoader();
    void probeCreatesTheDescribedInstance();

    void monitorNames_data();
    void monitorNames();

    void processRunningUnderOtherCase();

    void thisMachine();
    void readersRunConcurrently();

private:
    // Made together with the test object, so the variable is already changed when the first slot
    // runs and comes back after the last.
    TestSupport::ScopedLocalAppData m_localAppData;
};

void TestSystemInfo::initTestCase()
{
    // When initTestCase() fails, Qt Test runs none of the tests, so none of them starts without
    // its temporary folder.
    QVERIFY(m_localAppData.isValid());
}

void TestSystemInfo::windowsVersion_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("displayVersion");
    QTest::addColumn<QString>("build");
    QTest::addColumn<quint32>("ubr");
    QTest::addColumn<QString>("expected");

    // The build number decides, not the product name: 22631 and 22000 turn "Windows 10" into
    // "Windows 11", while 19045 leaves it alone.
    QTest::newRow("windows 11 keeps 10 in its name")
        << "Windows 10 Pro"
        << "23H2"
        << "22631" << 4169u << "Windows 11 Pro 23H2 (build 22631.4169)";
    QTest::newRow("first windows 11 build") << "Windows 10 Home"
                                            << "21H2"
                                            << "22000" << 1u << "Windows 11 Home 21H2 (build 22000.1)";
    QTest::newRow("windows 10 stays") << "Windows 10 Pro"
                                      << "22H2"
                                      << "19045" << 3803u << "Windows 10 Pro 22H2 (build 19045.3803)";
    // An empty product name becomes plain "Windows", and an empty display version leaves no second
    // space behind.
    QTest::newRow("nothing known") << ""
                                   << ""
                                   << "19045" << 0u << "Windows (build 19045.0)";
    // With a build that does not parse as a number the product name stays as it came, and the
    // build text is still shown.
    QTest::newRow("build that is no number") << "Windows 10 Pro"
                                             << ""
                                             << "x22631" << 0u << "Windows 10 Pro (build x22631.0)";
    QTest::newRow("every occurrence, case-sensitive")
        << "Windows 10 / windows 10 / Windows 10"
        << ""
        << "26100" << 7u << "Windows 11 / windows 10 / Windows 11 (build 26100.7)";
    // Chained QString::arg() calls would take a %1 or %3 inside the registry texts for their own
    // placeholders; both have to come out untouched.
    QTest::newRow("registry texts are shown as they are")
        << "Windows 10 %1"
        << "%3"
        << "19045" << 5u << "Windows 10 %1 %3 (build 19045.5)";
}

void TestSystemInfo::windowsVersion()
{
    QFETCH(QString, product);
    QFETCH(QString, displayVersion);
    QFETCH(QString, build);
    QFETCH(quint32, ubr);
    QFETCH(QString, expected);
    QCOMPARE(windowsVersionText(product, displayVersion, build, ubr), expected);

    // The same row goes through the platform record as well, so both ways must end in the same
    // text.
    Platform::OsVersion version;
    version.family = Platform::OsFamily::Windows;
    version.productName = product.toStdString();
    version.displayVersion = displayVersion.toStdString();
    version.buildNumber = build.toStdString();
    version.updateBuildRevision = ubr;
    QCOMPARE(osVersionText(version), expected);
}

void TestSystemInfo::linuxVersion()
{
    // family is not set here, so the test relies on the default of OsVersion leading to the Linux
    // wording.
    Platform::OsVersion version;
    version.productName = "Debian GNU/Linux 12 (bookworm)";
    version.buildNumber = "6.1.0-18-amd64";
    QCOMPARE(osVersionText(version),
             QStringLiteral("Debian GNU/Linux 12 (bookworm) (kernel 6.1.0-18-amd64)"));
    version.productName.clear();
    version.buildNumber.clear();
    // With both texts empty the kernel part goes too, brackets included.
    QCOMPARE(osVersionText(version), QStringLiteral("Linux"));
}

void TestSystemInfo::adapterTests_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<quint32>("vendor");
    QTest::addColumn<bool>("nvidia");
    QTest::addColumn<bool>("rtx");
    QTest::addColumn<bool>("rtx40");

    // The last column means the 40 series or newer: 4070, 5090 and PRO 6000 are expected to pass,
    // 3080 and 2080 Ti are not.
    QTest::newRow("rtx 4070") << "NVIDIA GeForce RTX 4070" << 0x10DEu << true << true << true;
    QTest::newRow("rtx pro 6000") << "NVIDIA RTX PRO 6000 Blackwell" << 0x10DEu << true << true << true;
    QTest::newRow("rtx 5090 laptop") << "NVIDIA GeForce RTX 5090 Laptop GPU" << 0x10DEu << true << true
                                     << true;
    // The space between RTX and the number may be absent.
    QTest::newRow("no space") << "NVIDIA GeForce RTX4090" << 0x10DEu << true << true << true;
    QTest::newRow("pci list name") << "NVIDIA Corporation AD104 [GeForce RTX 4070]" << 0x10DEu << true << true
                                   << true;
    QTest::newRow("rtx 3080") << "NVIDIA GeForce RTX 3080" << 0x10DEu << true << true << false;
    // The digits 4000 alone do not qualify: with the A in front, the card counts as RTX but not as
    // one of the 40 series or newer.
    QTest::newRow("rtx a4000") << "NVIDIA RTX A4000" << 0x10DEu << true << true << false;
    QTest::newRow("rtx 2080 ti") << "NVIDIA GeForce RTX 2080 Ti" << 0x10DEu << true << true << false;
    // A leading 4 is not enough either; the number needs four digits.
    QTest::newRow("three digits only") << "NVIDIA RTX 409" << 0x10DEu << true << true << false;
    QTest::newRow("gtx 1080 ti") << "NVIDIA GeForce GTX 1080 Ti" << 0x10DEu << true << false << false;
    // RTX is matched with regard to case, so this card still counts as NVIDIA but as nothing more.
    QTest::newRow("lower case rtx") << "NVIDIA GeForce rtx 4070" << 0x10DEu << true << false << false;
    // The name has RTX and a fitting number, but the vendor id is not NVIDIA's 0x10DE, so all
    // three answers are no.
    QTest::newRow("other vendor with rtx name") << "Fake RTX 4090" << 0x1002u << false << false << false;
    QTest::newRow("intel") << "Intel(R) UHD Graphics 770" << 0x8086u << false << false << false;
}

void TestSystemInfo::adapterTests()
{
    QFETCH(QString, name);
    QFETCH(quint32, vendor);
    QFETCH(bool, nvidia);
    QFETCH(bool, rtx);
    QFETCH(bool, rtx40);

    GpuInfo other;
    other.name = QStringLiteral("Intel(R) UHD Graphics 770");
    other.vendorId = 0x8086;
    GpuInfo gpu;
    gpu.name = name;
    gpu.vendorId = vendor;
    // The adapter need not be the first one.
    const QList<GpuInfo> gpus{other, gpu};
    // Each question is put to the whole list, and one fitting adapter is enough for a yes.
    QCOMPARE(hasNvidiaGpu(gpus), nvidia);
    QCOMPARE(hasNvidiaRtxGpu(gpus), rtx);
    QCOMPARE(hasNvidiaRtx40Gpu(gpus), rtx40);
}

void TestSystemInfo::adapterNames_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("vendorName");
    QTest::addColumn<QString>("deviceName");
    QTest::addColumn<QString>("expected");

    // The description comes first and is trimmed. Vendor and device names are used when it is
    // empty, and the ids when all three texts are.
    QTest::newRow("description wins") << "  NVIDIA GeForce RTX 4070 "
                                      << "NVIDIA Corporation"
                                      << "AD104"
                                      << "NVIDIA GeForce RTX 4070";
    QTest::newRow("vendor and device") << ""
                                       << "NVIDIA Corporation"
                                       << "AD104 [GeForce RTX 4070]"
                                       << "NVIDIA Corporation AD104 [GeForce RTX 4070]";
    QTest::newRow("vendor only") << ""
                                 << "NVIDIA Corporation"
                                 << ""
                                 << "NVIDIA Corporation";
    // The ids are the ones adapterNames() sets for all its rows, written as four upper-case
    // hexadecimal digits each.
    QTest::newRow("ids only") << ""
                              << ""
                              << ""
                              << "PCI 10DE:0A2B";
}

void TestSystemInfo::adapterNames()
{
    QFETCH(QString, description);
    QFETCH(QString, vendorName);
    QFETCH(QString, deviceName);
    QFETCH(QString, expected);
    Platform::AdapterEntry adapter;
    adapter.description = description.toStdString();
    adapter.vendorName = vendorName.toStdString();
    adapter.deviceName = deviceName.toStdString();
    adapter.vendorId = 0x10DE;
    adapter.deviceId = 0x0A2B;
    // 12 GiB needs more than 32 bits: cut down to 32 it would come out as 0, so the last
    // comparison also guards the width of the field.
    adapter.dedicatedVideoMemory = 12ull << 30;
    const GpuInfo gpu = gpuInfoFromAdapter(adapter);
    QCOMPARE(gpu.name, expected);
    QCOMPARE(gpu.vendorId, 0x10DEu);
    QCOMPARE(gpu.deviceId, 0x0A2Bu);
    QCOMPARE(gpu.dedicatedVideoMemory, 12ull << 30);
}

void TestSystemInfo::vulkanVersion_data()
{
    QTest::addColumn<quint32>("packed");
    QTest::addColumn<QString>("expected");
    // 0x400000 is bit 22, the lowest of major; the next row adds bit 12, the lowest of minor.
    QTest::newRow("1.0.0") << 0x400000u << "1.0.0";
    QTest::newRow("1.1.0") << 0x401000u << "1.1.0";
    QTest::newRow("1.3.277") << packVersion(1, 3, 277) << "1.3.277";
    // The fields are 7, 10 and 12 bits wide; full, they take bits 0 to 28 and leave the three
    // variant bits above them clear.
    QTest::newRow("largest fields") << packVersion(127, 1023, 4095) << "127.1023.4095";
    // Sets all three variant bits. If they were not masked off, major would read 7 * 128 + 1 = 897
    // and not 1.
    QTest::newRow("variant ignored") << ((7u << 29) | packVersion(1, 2, 3)) << "1.2.3";
}

void TestSystemInfo::vulkanVersion()
{
    QFETCH(quint32, packed);
    QFETCH(QString, expected);
    QCOMPARE(vulkanVersionText(packed), expected);
}

void TestSystemInfo::driverVersion_data()
{
    QTest::addColumn<quint32>("vendor");
    QTest::addColumn<quint32>("packed");
    QTest::addColumn<QString>("expected");
    // NVIDIA's layout has major from bit 22 and minor from bit 14. Read in Vulkan's layout, the 33
    // would sit two bits too high and come out as 132.
    QTest::newRow("nvidia") << 0x10DEu << ((546u << 22) | (33u << 14)) << "546.33";
    // A minor of 5 is padded to two digits and shown as 05.
    QTest::newRow("nvidia minor padded") << 0x10DEu << ((546u << 22) | (5u << 14)) << "546.05";
    // 0x3FFF fills the 14 bits below the minor, which must not change the text.
    QTest::newRow("nvidia low bits ignored") << 0x10DEu << ((572u << 22) | (16u << 14) | 0x3FFFu) << "572.16";
    QTest::newRow("other vendor") << 0x1002u << packVersion(2, 0, 279) << "2.0.279";
}

void TestSystemInfo::driverVersion()
{
    QFETCH(quint32, vendor);
    QFETCH(quint32, packed);
    QFETCH(QString, expected);
    QCOMPARE(driverVersionText(vendor, packed), expected);
}

void TestSystemInfo::probeWithoutLoader()
{
    QTemporaryDir dir;
    // The path lies in a new, empty folder, so no such file exists. The expected error is a fixed
    // text that does not repeat the path that was tried.
    const VulkanInfo info = probeVulkanLoader(dir.filePath(QStringLiteral("libvulkan-missing.so.1")));
    QVERIFY(!info.loaderFound);
    QCOMPARE(info.error, QStringLiteral("vulkan-1.dll not found"));
    QVERIFY(info.loaderVersion.isEmpty());
    QVERIFY(info.devices.isEmpty());
}

void TestSystemInfo::probeWithoutEntryPoint()
{
    // Any library that loads but exports no Vulkan entry point.
    const VulkanInfo info = probeVulkanLoader(QStringLiteral("libm.so.6"));
    // The load itself succeeds, so the library counts as found and only the error text tells what
    // is wrong.
    QVERIFY(info.loaderFound);
    QCOMPARE(info.error, QStringLiteral("vkGetInstanceProcAddr missing"));
    QVERIFY(info.devices.isEmpty());
}

void TestSystemInfo::probeFakeLoader_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("loaderVersion");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<int>("destroyCalls");

    const QStringList twoDevices{QStringLiteral("NVIDIA GeForce RTX 4070 (Vulkan 1.3.277, driver 546.33)"),
                                 QStringLiteral("AMD Radeon RX 7800 XT (Vulkan 1.3.260, driver 2.0.279)")};
    QTest::newRow("two devices") << int(FakeLoader::Normal) << "1.3.280"
                                 << "" << twoDevices << 1;
    // Without vkEnumerateInstanceVersion the version is reported as 1.0.0, and the devices are
    // still listed.
    QTest::newRow("loader of vulkan 1.0") << int(FakeLoader::NoInstanceVersion) << "1.0.0"
                                          << "" << twoDevices << 1;
    // An instance is made and destroyed here too; the empty list comes with an empty error.
    QTest::newRow("no devices is no error") << int(FakeLoader::NoDevices) << "1.3.280"
                                            << "" << QStringList() << 1;
    // The version does not depend on an instance, so it is reported even here. With no instance
    // made there is none to destroy, hence the 0.
    QTest::newRow("create fails") << int(FakeLoader::CreateFails) << "1.3.280"
                                  << "vkCreateInstance failed" << QStringList() << 0;
}

void TestSystemInfo::probeFakeLoader()
{
    QFETCH(int, mode);
    QFETCH(QString, loaderVersion);
    QFETCH(QString, error);
    QFETCH(QStringList, devices);
    QFETCH(int, destroyCalls);

    FakeLoader fake;
    QVERIFY(fake.isValid());
    // Has to come before the probe: the library's mode and counts are globals, and this sets the
    // one and clears the others.
    fake.reset(mode);
    const VulkanInfo info = probeVulkanLoader(QStringLiteral(FAKE_VULKAN_LOADER_PATH));
    QVERIFY(info.loaderFound);
    QCOMPARE(info.loaderVersion, loaderVersion);
    QCOMPARE(info.error, error);
    QCOMPARE(info.devices, devices);
    // Both counts are held to the same number: one instance made and given back once, or none at
    // all when creation fails.
    QCOMPARE(fake.destroyed(), destroyCalls);
    QCOMPARE(fake.created(), destroyCalls);
}

void TestSystemInfo::probeCreatesTheDescribedInstance()
{
    FakeLoader fake;
    QVERIFY(fake.isValid());
    fake.reset(FakeLoader::Normal);
    // The result is not looked at; what matters is the text that the fake's createInstance()
    // records during the call.
    probeVulkanLoader(QStringLiteral(FAKE_VULKAN_LOADER_PATH));
    // Instance info: no flags, layers or extensions; application "Vantor PC Launcher" 1, no
    // engine, asking for Vulkan 1.1.
    QCOMPARE(QString::fromUtf8(fake.createInfo()),
             QStringLiteral("1|0|0|0|0|Vantor PC Launcher|1|-|0|%1").arg(packVersion(1, 1, 0)));
}

void TestSystemInfo::monitorNames_data()
{
    QTest::addColumn<QList<int>>("rows");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("devices");

    // Each row: the index of a fixture display below.
    QTest::newRow("two of one model")
        << QList<int>{0, 1} << QStringList{"M", "M (2)"} << QStringList{"DP-1", "DP-2"};
    QTest::newRow("three of one model")
        << QList<int>{0, 1, 2} << QStringList{"M", "M (2)", "M (3)"} << QStringList{"DP-1", "DP-2", "DP-3"};
    // Display 3 is the primary one. Though given second, it moves to the front before numbers are
    // dealt out, so HDMI-1 gets the plain "M" and DP-1 becomes "M (2)".
    QTest::newRow("primary first, then numbered")
        << QList<int>{0, 3} << QStringList{"M", "M (2)"} << QStringList{"HDMI-1", "DP-1"};
    // "M" and "m" are different names, so neither gets a number.
    QTest::newRow("case-sensitive names")
        << QList<int>{0, 4} << QStringList{"M", "m"} << QStringList{"DP-1", "DP-5"};
    QTest::newRow("fallback to monitor string")
        << QList<int>{5} << QStringList{"Generic PnP Monitor"} << QStringList{"\\\\.\\DISPLAY6"};
    // Fallback names are numbered like any others, while the device names stay as they are and may
    // repeat.
    QTest::newRow("fallback to device name")
        << QList<int>{6, 7} << QStringList{"DP-7", "DP-7 (2)"} << QStringList{"DP-7", "DP-7"};
    // The %1 is part of the name and has to survive the numbering.
    QTest::newRow("a name that looks like a placeholder")
        << QList<int>{8, 9} << QStringList{"M%1", "M%1 (2)"} << QStringList{"DP-8", "DP-9"};
}

void TestSystemInfo::monitorNames()
{
    QFETCH(QList<int>, rows);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, devices);

    // Each entry gives the friendly name, the monitor string and the device name. The rows refer
    // to entries by position, so a new one belongs at the end.
    const std::vector<Platform::DisplayEntry> fixture{
        display("M", "", "DP-1"),   display("M", "", "DP-2"),
        display("M", "", "DP-3"),   display("M", "", "HDMI-1", true),
        display("m", "", "DP-5"),   display("", "Generic PnP Monitor", "\\\\.\\DISPLAY6"),
        display("", "", "DP-7"),    display("", "", "DP-7"),
        display("M%1", "", "DP-8"), display("M%1", "", "DP-9"),
    };
    std::vector<Platform::DisplayEntry> displays;
    for (int row : rows)
        displays.push_back(fixture[std::size_t(row)]);
    const QList<MonitorInfo> monitors = monitorsFromDisplays(displays);
    QStringList names;
    QStringList deviceNames;
    for (const MonitorInfo &monitor : monitors) {
        names.append(monitor.name);
        deviceNames.append(monitor.deviceName);
    }
    QCOMPARE(names, expected);
    QCOMPARE(deviceNames, devices);
}

void TestSystemInfo::processRunningUnderOtherCase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // A name of this run's own: other tests start fake games as CindralPC.exe meanwhile.
    const QString name = QStringLiteral("SysInfoProbe%1.exe").arg(QCoreApplication::applicationPid());
    // The file gets an upper-case name, extension included, while the lookups below ask for it in
    // mixed and in lower case.
    const QString exe = dir.filePath(name.toUpper());
    QVERIFY(TestSupport::installFakeGame(exe));

    // Asked before the start, so that a later yes can only come from the game started here.
    QVERIFY(!isProcessRunning(name, 0));
    // The offscreen platform lets a Qt program run without a display.
    TestSupport::FakeGame game(
        exe,
        {{"FAKEGAME_WINDOW", "0"}, {"FAKEGAME_EXIT_AFTER_MS", "30000"}, {"QT_QPA_PLATFORM", "offscreen"}});
    QVERIFY2(game.isRunning(), qPrintable(game.errorString()));
    const auto pid = quint32(game.pid());

    // The second argument is a process id to leave out. 0 leaves none out, 12345 stands for some
    // other process, and the game's own id makes the only match disappear.
    QVERIFY(isProcessRunning(name, 0));
    QVERIFY(isProcessRunning(name.toLower(), 12345));
    QVERIFY(!isProcessRunning(name, pid));
    // Cuts off ".exe": the whole file name has to match, not just its beginning.
    QVERIFY(!isProcessRunning(name.chopped(4), 0));

    game.stop();
    // Needs the process to be gone by the time stop() returns.
    QVERIFY(!isProcessRunning(name, 0));
}

void TestSystemInfo::thisMachine()
{
    const SystemInfo info = collectSystemInfo();
    // These hold for any machine; names, adapters and displays differ from one to the next, so
    // they only go to the log.
    QVERIFY(!info.windows.isEmpty());
    QVERIFY(info.threads >= 1);
    QVERIFY(info.memoryBytes > 0);
    qInfo().noquote() << "OS:" << info.windows << "| CPU:" << info.cpu << "| threads:" << info.threads
                      << "| memory:" << info.memoryBytes << "| adapters:" << info.gpus.size();
    for (const GpuInfo &gpu : info.gpus)
        qInfo().noquote() << "adapter:" << gpu.name << Qt::hex << gpu.vendorId << gpu.deviceId;
    for (const MonitorInfo &monitor : listMonitors())
        qInfo().noquote() << "display:" << monitor.name << monitor.deviceName << monitor.width
                          << monitor.height << monitor.refreshRate << monitor.primary;

    const VulkanInfo vulkan = probeVulkan();
    qInfo().noquote() << "Vulkan: found" << vulkan.loaderFound << "version" << vulkan.loaderVersion << "error"
                      << vulkan.error << "devices" << vulkan.devices;
    // Either outcome passes. With a loader the version must be three numbers joined by dots, even
    // if the probe met an error later on; without one the error must be the fixed text.
    if (vulkan.loaderFound)
        QVERIFY(
            QRegularExpression(QStringLiteral(R"(^\d+\.\d+\.\d+$)")).match(vulkan.loaderVersion).hasMatch());
    else
        QCOMPARE(vulkan.error, QStringLiteral("vulkan-1.dll not found"));
}

void TestSystemInfo::readersRunConcurrently()
{
    // The GUI thread and the diagnostics worker read the same facts at the same time.
    struct Reading
    {
        QString os;
        QString cpu;
        quint64 memory = 0;
        QStringList monitors;
        bool rtx40 = false;
    };
    // Runs on several threads at once, so it works on its own locals and returns them by value.
    // The int is the list item that blockingMapped() passes in and has no use here.
    const auto read = [](int) {
        Reading reading;
        const SystemInfo info = collectSystemInfo();
        reading.os = info.windows;
        reading.cpu = info.cpu;
        reading.memory = info.memoryBytes;
        for (const MonitorInfo &monitor : listMonitors())
            reading.monitors.append(monitor.name);
        // A made-up card, so the answer is yes on every machine; what is tried is asking from many
        // threads at the same time.
        GpuInfo gpu;
        gpu.name = QStringLiteral("NVIDIA GeForce RTX 4080");
        gpu.vendorId = nvidiaVendorId;
        reading.rtx40 = hasNvidiaRtx40Gpu({gpu});
        return reading;
    };
    // Sixteen calls are shared out over the global thread pool; how many of them overlap depends
    // on the machine's cores.
    const QList<int> runs(16, 0);
    const QList<Reading> readings = QtConcurrent::blockingMapped(runs, read);
    // Read alone, once blockingMapped() has waited for the others, and used as the measure for all
    // sixteen.
    const Reading first = read(0);
    // Compared here and not in the lambda, because QCOMPARE() leaves the function it stands in
    // with a plain return, and the lambda has to return a Reading.
    for (const Reading &reading : readings) {
        QCOMPARE(reading.os, first.os);
        QCOMPARE(reading.cpu, first.cpu);
        QCOMPARE(reading.memory, first.memory);
        QCOMPARE(reading.monitors, first.monitors);
        QVERIFY(reading.rtx40);
    }
}

// Creates a QCoreApplication and no GUI application, so the test program itself opens no display.
QTEST_GUILESS_MAIN(TestSystemInfo)
#include "tst_systeminfo.moc"
