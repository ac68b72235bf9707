/*
 * Reads system facts from /proc, /sys, os-release and the PCI id list, and opens shared libraries
 * with dlopen. Small text helpers at the top turn missing or malformed files into empty values, so
 * the readers return partial data instead of failing. Adapters are collected from the kernel's
 * card folders, ordered by card number and then named from the id list. Displays come from the X
 * server when it lists at least one, otherwise from the kernel's connector folders; both ways end
 * by making sure that one display is primary.
 */
#include "platform/system.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include <dlfcn.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/sysinfo.h>
#include <unistd.h>

#ifdef LAUNCHER_HAVE_XRANDR
// Last: Xlib defines macros (Status, None, Bool) that would clash with other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#endif

namespace Launcher::Platform {

namespace fs = std::filesystem;

namespace {

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A file that cannot be opened gives nullopt, while an empty one gives an empty string.
std::optional<std::string> readFile(const fs::path &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad())
        return std::nullopt;
    return content.str();
}

// A missing file leaves the line empty, so callers cannot tell it from an empty file.
std::string firstLine(const fs::path &file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return trimmed(line);
}

std::optional<std::uint64_t> readNumber(const fs::path &file, int base)
{
    std::string text = firstLine(file);
    // from_chars does not accept a prefix, so "0x10de" is parsed as "10de".
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X")))
        text.erase(0, 2);
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value, base);
    // The whole text has to be a number: "12ab" in base 10 stops at the "a" and is refused instead
    // of read as 12.
    if (text.empty() || error != std::errc() || next != end)
        return std::nullopt;
    return value;
}

// The value of an os-release assignment: quotes removed, backslash escapes resolved.
std::string shellValue(std::string_view raw)
{
    // For a blank value find_last_not_of returns npos, and npos + 1 wraps to 0, which leaves an
    // empty view.
    raw = std::string_view(raw).substr(0, raw.find_last_not_of(" \t\r") + 1);
    // At least two characters are required, so that a lone quote is not taken as both the opening
    // and the closing one.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front()) {
        const bool doubleQuoted = raw.front() == '"';
        raw = raw.substr(1, raw.size() - 2);
        // Inside single quotes a backslash is an ordinary character, so the text is returned as it
        // stands.
        if (!doubleQuoted)
            return std::string(raw);
    }
    std::string value;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // Skips the backslash and keeps the character after it. A backslash at the very end has
        // nothing to escape and is kept.
        if (raw[i] == '\\' && i + 1 < raw.size())
            ++i;
        value.push_back(raw[i]);
    }
    return value;
}

std::map<std::string, std::string> readAssignments(const fs::path &file)
{
    std::map<std::string, std::string> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string text = trimmed(line);
        const auto equals = text.find('=');
        if (text.empty() || text.front() == '#' || equals == std::string::npos)
            continue;
        // The split is at the first "=", so a value may contain more of them. When a key occurs
        // twice the later line wins.
        values[text.substr(0, equals)] = shellValue(std::string_view(text).substr(equals + 1));
    }
    return values;
}

// card0, card1 ... but not their connectors (card0-HDMI-A-1).
std::optional<int> cardNumber(const std::string &name)
{
    if (!name.starts_with("card") || name.size() == 4)
        return std::nullopt;
    int number = 0;
    const char *end = name.data() + name.size();
    const auto [next, error] = std::from_chars(name.data() + 4, end, number);
    // "card0-HDMI-A-1" parses as 0 but stops at the dash before the end, so it is refused.
    if (error != std::errc() || next != end)
        return std::nullopt;
    return number;
}

// Writes the low 16 bits as four lowercase digits, filled from the right: 0x10de gives "10de" and
// 0x2 gives "0002". This is the form the PCI id list uses, so ids can be compared as text.
std::string hex4(std::uint32_t id)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text(4, '0');
    for (int i = 3; i >= 0; --i, id >>= 4)
        text[std::size_t(i)] = digits[id & 0xF];
    return text;
}

// Vendor and device names from the PCI id list: a vendor line "10de  NVIDIA Corporation" is
// followed by its devices, each "\t2786  AD104 [GeForce RTX 4070]".
void nameAdapters(std::vector<AdapterEntry> &adapters, const fs::path &pciIds)
{
    std::ifstream in(pciIds);
    if (!in || adapters.empty())
        return;
    std::string line;
    std::string vendor;
    while (std::getline(in, line)) {
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() != '\t') {
            // The device classes at the end of the list are not vendors.
            if (line.starts_with("C "))
                break;
            // Remembered for the device lines that follow, because a device id has a meaning only
            // under its vendor.
            vendor = line.substr(0, 4);
            for (AdapterEntry &adapter : adapters) {
                if (hex4(adapter.vendorId) == vendor)
                    adapter.vendorName =
                        trimmed(std::string_view(line).substr(std::min<std::size_t>(4, line.size())));
            }
        } else if (line.size() > 5 && line[1] != '\t') {
            // Lines with a second tab are subsystems and were skipped above. In "\t2786  AD104"
            // the id takes positions 1 to 4 and the name starts after it; the length check keeps
            // both substr calls in range.
            const std::string device = line.substr(1, 4);
            for (AdapterEntry &adapter : adapters) {
                if (hex4(adapter.vendorId) == vendor && hex4(adapter.deviceId) == device)
                    adapter.deviceName = trimmed(std::string_view(line).substr(5));
            }
        }
    }
}

// A missing or unreadable folder gives an empty list, since the error_code overloads do not throw.
// Directory order is unspecified, so sorting makes the result repeatable. It sorts as text, which
// puts card10 before card2.
std::vector<fs::path> sortedEntries(const fs::path &folder)
{
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    return entries;
}

void makeFirstPrimaryWhenNone(std::vector<DisplayEntry> &displays)
{
    // With no primary output chosen the desktop still treats the first one as the main display.
    if (!displays.empty() &&
        std::none_of(displays.begin(), displays.end(), [](const auto &d) { return d.primary; }))
        displays.front().primary = true;
}

#ifdef LAUNCHER_HAVE_XRANDR

std::vector<unsigned char> outputEdid(Display *display, RROutput output, Atom edidAtom)
{
    std::vector<unsigned char> edid;
    // The atom is 0 when the server knows no EDID property.
    if (edidAtom == 0)
        return edid;
    Atom actualType = 0;
    int actualFormat = 0;
    unsigned long items = 0;
    unsigned long bytesAfter = 0;
    unsigned char *data = nullptr;
    // The length is counted in 32-bit units, so 64 reads up to 256 bytes: the 128-byte base block
    // that edidMonitorName needs and one extension. Format 8 means that the items are single
    // bytes.
    if (XRRGetOutputProperty(display, output, edidAtom, 0, 64, False, False, AnyPropertyType, &actualType,
                             &actualFormat, &items, &bytesAfter, &data) == Success &&
        data && actualFormat == 8)
        edid.assign(data, data + items);
    // Xlib allocated the data, so it is freed even when its format was not the expected one.
    if (data)
        XFree(data);
    return edid;
}

// The rate is the pixel clock divided by the pixels of a whole frame, blanking included: 148500000
// / (2200 * 1125) = 60. An unknown mode gives 0.
int modeRefreshRate(const XRRScreenResources *resources, RRMode modeId)
{
    for (int i = 0; i < resources->nmode; ++i) {
        const XRRModeInfo &mode = resources->modes[i];
        if (mode.id != modeId)
            continue;
        double lines = mode.vTotal;
        if (mode.modeFlags & RR_DoubleScan)
            lines *= 2;
        // An interlaced field has half the lines, so the result is the field rate: 74250000 /
        // (2200 * 562.5) = 60.
        if (mode.modeFlags & RR_Interlace)
            lines /= 2;
        if (mode.hTotal == 0 || lines <= 0)
            return 0;
        return int(std::lround(double(mode.dotClock) / (double(mode.hTotal) * lines)));
    }
    return 0;
}

// The X server's active outputs; nullopt when no server answers or it has no usable RandR.
std::optional<std::vector<DisplayEntry>> listX11Displays()
{
    const char *displayName = std::getenv("DISPLAY");
    if (!displayName || !*displayName)
        return std::nullopt;
    // libXext keeps each extension's per-display records in one process-wide list and reads its
    // last-used entry without a lock, so two threads that open and close displays while asking
    // RandR can read a freed record. The GUI thread and the diagnostics worker both list displays.
    static std::mutex randrMutex;
    // Held until the function returns, so that XCloseDisplay on each path below still runs under
    // the lock.
    const std::lock_guard lock(randrMutex);
    // A busy server refuses a connection now and then (its listen queue is full) and takes the
    // next one; a display list that falls back for that reason would lose every monitor's name.
    Display *display = nullptr;
    // The pauses grow from 10 to 40 ms, so a server that never answers costs about 100 ms of sleep
    // in total.
    for (int attempt = 0; attempt < 5 && !display; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt));
        display = XOpenDisplay(nullptr);
    }
    if (!display)
        return std::nullopt;
    int eventBase = 0;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    // Current resources and the primary output need RandR 1.3.
    if (!XRRQueryExtension(display, &eventBase, &errorBase) || !XRRQueryVersion(display, &major, &minor) ||
        major < 1 || (major == 1 && minor < 3)) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    const Window root = DefaultRootWindow(display);
    // The "Current" variant returns what the server already knows, without the slow probing of the
    // outputs that the plain call causes.
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) {
        XCloseDisplay(display);
        return std::nullopt;
    }
    const RROutput primary = XRRGetOutputPrimary(display, root);
    // True asks for an existing atom only; when there is none the result is 0, which outputEdid
    // checks for.
    const Atom edidAtom = XInternAtom(display, RR_PROPERTY_RANDR_EDID, True);

    std::vector<DisplayEntry> displays;
    for (int i = 0; i < resources->noutput; ++i) {
        const RROutput output = resources->outputs[i];
        XRROutputInfo *info = XRRGetOutputInfo(display, resources, output);
        if (!info)
            continue;
        // A connected output without a CRTC is switched off and shows nothing, so it is not an
        // active display.
        if (info->connection == RR_Connected && info->crtc != 0) {
            DisplayEntry entry;
            entry.deviceName.assign(info->name, std::size_t(info->nameLen));
            entry.primary = output == primary;
            entry.friendlyName = edidMonitorName(outputEdid(display, output, edidAtom));
            // If the CRTC cannot be read the display is still listed, with size and rate left at
            // 0.
            if (XRRCrtcInfo *crtc = XRRGetCrtcInfo(display, resources, info->crtc)) {
                entry.width = int(crtc->width);
                entry.height = int(crtc->height);
                entry.refreshRate = modeRefreshRate(resources, crtc->mode);
                XRRFreeCrtcInfo(crtc);
            }
            displays.push_back(std::move(entry));
        }
        XRRFreeOutputInfo(info);
    }
    // modeRefreshRate reads the mode table in resources, so this has to wait until the loop is
    // done.
    XRRFreeScreenResources(resources);
    XCloseDisplay(display);
    return displays;
}

#endif

} // namespace

// ---- Operating system -----------------------------------------------------------------------

OsVersion readOsVersion(const fs::path &osRelease, const fs::path &procRoot)
{
    OsVersion version;
    version.family = OsFamily::Linux;
    auto values = readAssignments(osRelease);
    // Systems without /etc/os-release keep the vendor's copy in /usr/lib.
    if (values.empty() && osRelease == "/etc/os-release")
        values = readAssignments("/usr/lib/os-release");
    // Looking up a missing key inserts an empty string, so an absent entry reads as empty.
    version.productName = values["PRETTY_NAME"];
    if (version.productName.empty()) {
        // Both references stay valid although the second lookup may insert, because std::map does
        // not move its elements.
        const std::string &name = values["NAME"];
        const std::string &release = values["VERSION"];
        // The space is added only between two non-empty parts: "Debian" and "12" give "Debian 12",
        // while "Debian" alone stays without a trailing space.
        version.productName = name.empty() || release.empty() ? name + release : name + " " + release;
    }
    version.displayVersion = values["VERSION_ID"];
    version.buildNumber = firstLine(procRoot / "sys/kernel/osrelease");
    return version;
}

// ---- Processor and memory -------------------------------------------------------------------

std::string readProcessorName(const fs::path &procRoot)
{
    std::ifstream in(procRoot / "cpuinfo");
    std::string line;
    std::string hardware;
    while (std::getline(in, line)) {
        const auto colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The key is padded with tabs before the colon, so it must be trimmed before comparing.
        const std::string key = trimmed(std::string_view(line).substr(0, colon));
        // The file repeats this line for each logical processor; the first one is enough. A board
        // name found earlier is then dropped.
        if (key == "model name")
            return line.substr(colon + 1);
        // Some ARM kernels name only the board.
        if (key == "Hardware" && hardware.empty())
            hardware = line.substr(colon + 1);
    }
    return hardware;
}

int logicalProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which becomes 1 here.
    return count > 0 ? int(count) : 1;
}

std::uint64_t totalPhysicalMemory()
{
    struct sysinfo info = {};
    if (sysinfo(&info) != 0)
        return 0;
    // totalram counts units of mem_unit bytes. Widening it first keeps the product from
    // overflowing where unsigned long has 32 bits; a unit of 0 counts as 1.
    return std::uint64_t(info.totalram) * std::max<std::uint64_t>(info.mem_unit, 1);
}

void releaseFreeHeapMemory()
{
#ifdef __GLIBC__
    // The 0 asks for no spare room to be kept at the top of the heap.
    malloc_trim(0);
#endif
}

// ---- Graphics adapters ----------------------------------------------------------------------

std::vector<AdapterEntry> listAdapters(const fs::path &sysRoot, const fs::path &pciIds)
{
    std::vector<std::pair<int, AdapterEntry>> cards;
    // The folder also holds connectors and other entries, which cardNumber filters out.
    for (const fs::path &card : sortedEntries(sysRoot / "class/drm")) {
        const auto number = cardNumber(card.filename().string());
        if (!number)
            continue;
        const fs::path device = card / "device";
        // Virtual and firmware framebuffers (vkms, simpledrm) have no PCI ids: the software
        // adapters of this system.
        const auto vendor = readNumber(device / "vendor", 16);
        const auto deviceId = readNumber(device / "device", 16);
        if (!vendor || !deviceId)
            continue;
        AdapterEntry adapter;
        adapter.vendorId = std::uint32_t(*vendor);
        adapter.deviceId = std::uint32_t(*deviceId);
        // A driver without this file leaves the amount at 0; the adapter is listed all the same.
        adapter.dedicatedVideoMemory = readNumber(device / "mem_info_vram_total", 10).value_or(0);
        cards.emplace_back(*number, std::move(adapter));
    }
    // Orders by number, so that card2 comes before card10, unlike in the sorted folder list.
    std::stable_sort(cards.begin(), cards.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });

    std::vector<AdapterEntry> adapters;
    for (auto &card : cards)
        adapters.push_back(std::move(card.second));
    // Debian keeps the list in /usr/share/misc, other systems in /usr/share/hwdata.
    if (pciIds == "/usr/share/misc/pci.ids" && !fs::exists(pciIds))
        nameAdapters(adapters, "/usr/share/hwdata/pci.ids");
    else
        nameAdapters(adapters, pciIds);
    return adapters;
}

// ---- Displays -------------------------------------------------------------------------------

std::vector<DisplayEntry> listDrmDisplays(const fs::path &sysRoot)
{
    std::vector<DisplayEntry> displays;
    for (const fs::path &connector : sortedEntries(sysRoot / "class/drm")) {
        const std::string entryName = connector.filename().string();
        // The first dash separates card and output: "card0-HDMI-A-1" gives the card "card0" and
        // the device name "HDMI-A-1".
        const auto dash = entryName.find('-');
        if (dash == std::string::npos || !cardNumber(entryName.substr(0, dash)))
            continue;
        if (firstLine(connector / "status") != "connected")
            continue;
        // Older kernels have no "enabled" file; a connected output counts as active there.
        const std::string enabled = firstLine(connector / "enabled");
        if (!enabled.empty() && enabled != "enabled")
            continue;
        DisplayEntry entry;
        entry.deviceName = entryName.substr(dash + 1);
        const std::string mode = firstLine(connector / "modes");
        const auto x = mode.find('x');
        if (x != std::string::npos) {
            // The preferred mode comes first ("1920x1080", interlaced ones end in "i").
            std::from_chars(mode.data(), mode.data() + x, entry.width);
            // Parsing stops at the first character that is no digit, so "1920x1080i" gives a
            // height of 1080. The mode name holds no rate, so refreshRate stays 0.
            std::from_chars(mode.data() + x + 1, mode.data() + mode.size(), entry.height);
        }
        if (const auto edid = readFile(connector / "edid"))
            entry.friendlyName = edidMonitorName(std::vector<unsigned char>(edid->begin(), edid->end()));
        displays.push_back(std::move(entry));
    }
    // No entry above is marked primary, so here it is the first connector in name order.
    makeFirstPrimaryWhenNone(displays);
    return displays;
}

std::vector<DisplayEntry> listDisplays(const fs::path &sysRoot)
{
#ifdef LAUNCHER_HAVE_XRANDR
    // An X server that answers but lists no active output is treated like no server, and the
    // kernel's connectors are read instead.
    if (auto displays = listX11Displays(); displays && !displays->empty()) {
        makeFirstPrimaryWhenNone(*displays);
        return *displays;
    }
#endif
    return listDrmDisplays(sysRoot);
}

// ---- Vulkan loader --------------------------------------------------------------------------

void *LoadedLibrary::symbol(const char *name) const
{
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

void LoadedLibrary::close()
{
    // The handle is cleared as it is handed to dlclose, so a second close or the destructor does
    // not release it twice.
    if (m_handle)
        dlclose(std::exchange(m_handle, nullptr));
}

LoadedLibrary loadVulkanLoader(const std::string &library)
{
    LoadedLibrary loaded;
    // RTLD_NOW resolves the library's functions at once, so one with missing symbols fails here
    // and not at a later call. RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded
    // afterwards. On failure the handle stays null and isLoaded() is false.
    if (!library.empty())
        loaded.m_handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    return loaded;
}

} // namespace Launcher::Platform
