/*
 * Checks what the platform layer reports about the computer: system version, processor, graphics
 * adapters, displays and the Vulkan loader. On Linux the readers take a root folder, so the tests
 * build small imitations of proc and sysfs in a TempTree and can expect exact values. On Windows
 * the readers ask the real system, so the tests there hold only to what is true of any machine,
 * with stricter checks under Wine. The EDID parser, the processor and memory counts and the
 * missing loader are tested on both.
 */
#include "platform/system.h"
#include "temptree.h"

#include <doctest/doctest.h>

#include <string>
#include <vector>

using namespace Launcher::Platform;

namespace {

// A 128-byte EDID block whose second descriptor names the monitor.
std::string edidWithName(const std::string &name)
{
    std::string edid(128, '\0');
    // The length is given because the header starts with a zero byte; without it the string would
    // end there and be empty.
    const std::string header("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8);
    edid.replace(0, header.size(), header);
    // Descriptors are 18 bytes each and start at byte 54. A non-zero start marks a timing, so the
    // parser has to step over this one to reach the name.
    edid[54] = '\x01'; // a detailed timing descriptor first
    // 54 + 18 = 72, the second descriptor. Its first three bytes stay zero, which marks it as a
    // display descriptor; byte 3 holds its type and bytes 5 to 17 its text.
    const std::size_t descriptor = 72;
    edid[descriptor + 3] = '\xFC';
    // The text field is exactly 13 bytes. A shorter name ends with a line feed and is padded with
    // spaces, so "DELL" becomes "DELL", a line feed and eight spaces; a name of 13 characters
    // fills the field and has no terminator.
    std::string text = name.substr(0, 13);
    if (text.size() < 13)
        text += '\n';
    text.resize(13, ' ');
    edid.replace(descriptor + 5, 13, text);
    return edid;
}

std::vector<unsigned char> bytes(const std::string &text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

#ifndef _WIN32
// The values are written as given, so a caller decides whether the file ends with a line break, as
// sysfs files do.
void writeAdapter(const TempTree &sys, const std::string &card, const char *vendor, const char *device)
{
    sys.write("class/drm/" + card + "/device/vendor", vendor);
    sys.write("class/drm/" + card + "/device/device", device);
}
#endif

} // namespace

#ifndef _WIN32
TEST_CASE("the OS version comes from os-release and the kernel release")
{
    TempTree tree;
    tree.write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");

    SUBCASE("with a pretty name")
    {
        // PRETTY_NAME wins over NAME and VERSION, and its escaped inner quotes come back as plain
        // ones. displayVersion is VERSION_ID, not the longer VERSION.
        tree.write("os-release", "# comment\nNAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\n"
                                 "VERSION_ID=\"12\"\nPRETTY_NAME=\"Debian GNU/Linux 12 \\\"bookworm\\\"\"\n");
        const OsVersion version = readOsVersion(tree.path("os-release"), tree.path("proc"));
        CHECK(version.family == OsFamily::Linux);
        CHECK(version.productName == "Debian GNU/Linux 12 \"bookworm\"");
        CHECK(version.displayVersion == "12");
        CHECK(version.buildNumber == "6.1.0-18-amd64");
    }
    SUBCASE("without a pretty name")
    {
        // Without PRETTY_NAME the product name is NAME, a space and VERSION, here once in single
        // quotes and once bare. VERSION does not stand in for the absent VERSION_ID, so
        // displayVersion stays empty.
        tree.write("os-release", "NAME='Fedora Linux'\nVERSION=40\n");
        const OsVersion version = readOsVersion(tree.path("os-release"), tree.path("proc"));
        CHECK(version.productName == "Fedora Linux 40");
        CHECK(version.displayVersion.empty());
    }
    SUBCASE("with no file")
    {
        // The two sources are independent: losing os-release costs the names but not the kernel
        // release.
        const OsVersion version = readOsVersion(tree.path("missing"), tree.path("proc"));
        CHECK(version.productName.empty());
        CHECK(version.buildNumber == "6.1.0-18-amd64");
    }
}

TEST_CASE("the processor name is the first model name of cpuinfo")
{
    TempTree proc;
    SUBCASE("x86")
    {
        // The "model" line comes first and must not be taken for "model name". The value is
        // everything after the colon, with its spaces untouched, and the second processor's name
        // is ignored.
        proc.write("cpuinfo", "processor\t: 0\nvendor_id\t: AuthenticAMD\nmodel\t\t: 97\n"
                              "model name\t: AMD Ryzen 9 7950X 16-Core Processor  \nflags\t: fpu\n\n"
                              "processor\t: 1\nmodel name\t: second\n");
        CHECK(readProcessorName(proc.root()) == " AMD Ryzen 9 7950X 16-Core Processor  ");
    }
    SUBCASE("nothing known")
    {
        proc.write("cpuinfo", "processor\t: 0\nBogoMIPS\t: 50.00\n");
        CHECK(readProcessorName(proc.root()).empty());
    }
    SUBCASE("no cpuinfo")
    {
        CHECK(readProcessorName(proc.root()).empty());
    }
}

TEST_CASE("adapters are the PCI cards of the DRM class, in card order")
{
    TempTree sys;
    TempTree ids;
    // In this format a vendor starts its line, a device follows after one tab and a subsystem
    // after two. The "C 03" line opens the device classes, whose indented lines are not devices of
    // the vendor above.
    const auto pciIds =
        ids.write("pci.ids", "# comment\n10de  NVIDIA Corporation\n\t2684  AD102 [GeForce RTX 4090]\n"
                             "\t2786  AD104 [GeForce RTX 4070]\n\t\t1043 8890  ASUS card\n"
                             "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
                             "\t744c  Navi 31 [Radeon RX 7900 XT/7900 XTX]\n"
                             "C 03  Display controller\n\t00  VGA compatible controller\n");

    SUBCASE("two adapters, their connectors and a software one")
    {
        // The order is by number: as text, "card10" would come before "card2".
        writeAdapter(sys, "card10", "0x10de\n", "0x2786\n");
        writeAdapter(sys, "card2", "0x1002\n", "0x744c\n");
        sys.write("class/drm/card2/device/mem_info_vram_total", "25753026560\n");
        // Connectors, render nodes and the version file share the folder with the cards and must
        // not be listed as adapters.
        sys.write("class/drm/card2-DP-1/status", "connected\n");
        sys.write("class/drm/renderD128/dev", "226:128\n");
        sys.write("class/drm/version", "drm 1.1.0 20060810\n");
        sys.makeFolder("class/drm/card3/device"); // simpledrm: no PCI ids

        const auto adapters = listAdapters(sys.root(), pciIds);
        REQUIRE(adapters.size() == 2);
        CHECK(adapters[0].vendorId == 0x1002);
        CHECK(adapters[0].deviceId == 0x744c);
        CHECK(adapters[0].vendorName == "Advanced Micro Devices, Inc. [AMD/ATI]");
        CHECK(adapters[0].deviceName == "Navi 31 [Radeon RX 7900 XT/7900 XTX]");
        // The size is in bytes and does not fit in 32 bits. The other card has no such file and
        // reports 0.
        CHECK(adapters[0].dedicatedVideoMemory == 25753026560ull);
        CHECK(adapters[1].vendorId == 0x10de);
        CHECK(adapters[1].deviceId == 0x2786);
        CHECK(adapters[1].vendorName == "NVIDIA Corporation");
        CHECK(adapters[1].deviceName == "AD104 [GeForce RTX 4070]");
        CHECK(adapters[1].dedicatedVideoMemory == 0);
    }
    SUBCASE("a device the list does not know keeps only its vendor")
    {
        writeAdapter(sys, "card0", "0x10de", "0x9999");
        const auto adapters = listAdapters(sys.root(), pciIds);
        REQUIRE(adapters.size() == 1);
        CHECK(adapters[0].vendorName == "NVIDIA Corporation");
        CHECK(adapters[0].deviceName.empty());
    }
    SUBCASE("no id list")
    {
        // The numeric ids come from sysfs alone, so a missing list costs only the names.
        writeAdapter(sys, "card0", "0x8086", "0xa780");
        const auto adapters = listAdapters(sys.root(), ids.path("missing.ids"));
        REQUIRE(adapters.size() == 1);
        CHECK(adapters[0].vendorName.empty());
        CHECK(adapters[0].vendorId == 0x8086);
    }
    SUBCASE("no adapters")
    {
        sys.makeFolder("class/drm");
        CHECK(listAdapters(sys.root(), pciIds).empty());
        CHECK(listAdapters(sys.path("missing"), pciIds).empty());
    }
    SUBCASE("unreadable ids are skipped")
    {
        // Both cards have a good device id, so the vendor alone rules them out: one is not a
        // hexadecimal number, the other cannot be read as a file.
        writeAdapter(sys, "card0", "nvidia", "0x2786");
        sys.makeFolder("class/drm/card1/device/vendor"); // a folder where the file belongs
        sys.write("class/drm/card1/device/device", "0x2786");
        CHECK(listAdapters(sys.root(), pciIds).empty());
    }
}

TEST_CASE("displays without X are the connected and enabled DRM connectors")
{
    TempTree sys;
    sys.write("class/drm/card0/device/vendor", "0x10de");
    sys.write("class/drm/card0-DP-1/status", "connected\n");
    sys.write("class/drm/card0-DP-1/enabled", "enabled\n");
    // The first mode gives the size, 2560 by 1440. The list has no refresh rate, so refreshRate
    // stays 0.
    sys.write("class/drm/card0-DP-1/modes", "2560x1440\n1920x1080\n");
    sys.write("class/drm/card0-DP-1/edid", edidWithName("DELL U2723QE"));
    sys.write("class/drm/card0-DP-2/status", "disconnected\n");
    sys.write("class/drm/card0-DP-2/enabled", "disabled\n");
    // Connected but disabled: a monitor is plugged in yet shows nothing, so it is left out.
    sys.write("class/drm/card0-HDMI-A-1/status", "connected\n");
    sys.write("class/drm/card0-HDMI-A-1/enabled", "disabled\n");
    // There is no "enabled" file here, and the display still counts; only a connector that says it
    // is disabled is dropped.
    sys.write("class/drm/card1-eDP-1/status", "connected\n");
    sys.write("class/drm/card1-eDP-1/modes", "1920x1200\n");
    sys.write("class/drm/card1-eDP-1/edid", "");

    const auto displays = listDrmDisplays(sys.root());
    REQUIRE(displays.size() == 2);
    // The card prefix is cut off, so "card0-DP-1" becomes "DP-1". The first display listed is the
    // primary one.
    CHECK(displays[0].deviceName == "DP-1");
    CHECK(displays[0].friendlyName == "DELL U2723QE");
    CHECK(displays[0].width == 2560);
    CHECK(displays[0].height == 1440);
    CHECK(displays[0].refreshRate == 0);
    CHECK(displays[0].primary);
    CHECK(displays[1].deviceName == "eDP-1");
    CHECK(displays[1].friendlyName.empty());
    CHECK(displays[1].width == 1920);
    CHECK(displays[1].height == 1200);
    CHECK_FALSE(displays[1].primary);

    CHECK(listDrmDisplays(sys.path("missing")).empty());
}
#endif

TEST_CASE("the monitor name of an EDID block")
{
    CHECK(edidMonitorName(bytes(edidWithName("DELL U2723QE"))) == "DELL U2723QE");
    // Exactly 13 characters, so the name must end with the field and not run on into the next
    // descriptor.
    CHECK(edidMonitorName(bytes(edidWithName("LG ULTRAGEAR+"))) == "LG ULTRAGEAR+");
    CHECK(edidMonitorName(bytes(edidWithName(" "))).empty());
    std::string noName = edidWithName("X");
    noName[72 + 3] = '\xFE'; // an unspecified text descriptor is no name
    CHECK(edidMonitorName(bytes(noName)).empty());
    // The name at bytes 72 to 89 survives the cut to 100 bytes, but a block shorter than 128 is
    // refused as a whole.
    CHECK(edidMonitorName(bytes(edidWithName("DELL").substr(0, 100))).empty());
    CHECK(edidMonitorName({}).empty());
}

TEST_CASE("this computer has processors and memory")
{
    CHECK(logicalProcessorCount() >= 1);
    CHECK(totalPhysicalMemory() > 0);
}

TEST_CASE("a loader that does not exist is not loaded")
{
    TempTree tree;
    LoadedLibrary library = loadVulkanLoader(tree.path("no-such-loader.so").string());
    CHECK_FALSE(library.isLoaded());
    // Asking a library that is not loaded for a symbol is allowed and gives null.
    CHECK(library.symbol("vkGetInstanceProcAddr") == nullptr);
    CHECK_FALSE(loadVulkanLoader("").isLoaded());
}

#ifdef _WIN32
#include "platform/files.h"
#include "wine.h"

#include <algorithm>

namespace {

bool allDigits(const std::string &text)
{
    // The check for empty text is needed because all_of is true for an empty range.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

TEST_CASE("the OS facts are present and well-formed")
{
    const OsVersion version = readOsVersion();
    CHECK(version.family == OsFamily::Windows);
    CHECK_FALSE(version.productName.empty());
    CHECK(allDigits(version.buildNumber));
    CHECK_FALSE(readProcessorName().empty());
}

TEST_CASE("the displays are the desktop's outputs, exactly one of them primary")
{
    const auto displays = listDisplays();
    REQUIRE_FALSE(displays.empty());
    CHECK(std::count_if(displays.begin(), displays.end(), [](const DisplayEntry &d) { return d.primary; }) ==
          1);
    for (const DisplayEntry &display : displays) {
        CHECK(display.deviceName.starts_with("\\\\.\\DISPLAY"));
        CHECK(display.width > 0);
        CHECK(display.height > 0);
    }
}

TEST_CASE("adapters are hardware ones with a description and ids; under Wine with X there is one")
{
    const auto adapters = listAdapters();
    // An empty list passes, since a Windows machine may have no hardware adapter.
    for (const AdapterEntry &adapter : adapters) {
        CHECK_FALSE(adapter.description.empty());
        CHECK(adapter.vendorId != 0);
    }
    if (wineHasDisplay())
        CHECK(adapters.size() == 1);
}

TEST_CASE("under Wine the system folder holds a Vulkan loader")
{
    // Outside Wine the case passes without checking anything, as a loader there depends on what is
    // installed.
    if (!underWine())
        return;
    const LoadedLibrary loader = loadVulkanLoader();
    REQUIRE(loader.isLoaded());
    CHECK(loader.symbol("vkGetInstanceProcAddr") != nullptr);
    CHECK(loader.symbol("noSuchFunction") == nullptr);
}

TEST_CASE("a loader comes from the path given, but a bare name only from the system folder")
{
    TempTree temp;
    // Any module will do to show where the search looks: a copy of this program.
    const auto planted = temp.path("launcher-test-loader.dll");
    std::filesystem::copy_file(programPath(), planted);
    CHECK(loadVulkanLoader(planted.string()).isLoaded());

    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(temp.root());
    // The result is kept and checked later because the working folder belongs to the whole
    // process: it has to be put back for the tests that follow, and Windows does not delete a
    // folder that is in use as one.
    const bool loadedFromCurrentFolder = loadVulkanLoader("launcher-test-loader.dll").isLoaded();
    std::filesystem::current_path(previous);
    CHECK_FALSE(loadedFromCurrentFolder);
}
#endif
