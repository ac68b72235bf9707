// A stand-in for the Vulkan loader: the probe loads it by path and calls it as it would call the
// real one. Built against the system's Vulkan headers, so it also checks that the probe's own
// declarations of the Vulkan records agree with them. The test steers it and reads what it saw
// through the fakeVulkan* functions while it holds the library loaded itself.

#define VK_NO_PROTOTYPES
#include <vulkan/vulkan_core.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

// C linkage and default visibility let these functions be looked up by their plain names.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Single bits, tested one by one, with 0 for a loader that works. FakeLoader::Mode in the test
// repeats the values and has to change with them.
enum Mode : int {
    NoInstanceVersion = 0x1,
    CreateFails = 0x2,
    NoDevices = 0x4,
};

// The dynamic loader maps a library file once per process, so the probe's calls and the test's
// reads meet in these same variables.
int g_mode = 0;
int g_created = 0;
int g_destroyed = 0;
std::string g_createInfo;

// Gives the instance handle something to point at; its content is not read.
struct FakeInstance
{
    int marker = 0;
};
FakeInstance g_instance;

struct FakeDevice
{
    const char *name;
    uint32_t vendorId;
    uint32_t apiVersion;
    uint32_t driverVersion;
};

// The driver versions are packed in two ways: the first has 546 from bit 22 and 33 from bit 14,
// the second uses Vulkan's own layout. A reader has to choose by vendor id to get 546.33 and
// 2.0.279.
const FakeDevice g_devices[] = {
    {"NVIDIA GeForce RTX 4070", 0x10DE, VK_MAKE_API_VERSION(0, 1, 3, 277), (546u << 22) | (33u << 14)},
    {"AMD Radeon RX 7800 XT", 0x1002, VK_MAKE_API_VERSION(0, 1, 3, 260), VK_MAKE_API_VERSION(0, 2, 0, 279)},
};

VKAPI_ATTR VkResult VKAPI_CALL enumerateInstanceVersion(uint32_t *version)
{
    *version = VK_MAKE_API_VERSION(0, 1, 3, 280);
    return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL createInstance(const VkInstanceCreateInfo *info, const VkAllocationCallbacks *,
                                              VkInstance *instance)
{
    const VkApplicationInfo *app = info->pApplicationInfo;
    // Recorded before the failure check, so a refused attempt leaves its text too. Without
    // application info the last six parts are left out, and a null name is written as "-".
    g_createInfo = std::to_string(info->sType) + "|" + std::to_string(info->flags) + "|" +
                   std::to_string(info->enabledLayerCount) + "|" +
                   std::to_string(info->enabledExtensionCount);
    if (app) {
        g_createInfo += "|" + std::to_string(app->sType) + "|" +
                        (app->pApplicationName ? app->pApplicationName : "-") + "|" +
                        std::to_string(app->applicationVersion) + "|" +
                        (app->pEngineName ? app->pEngineName : "-") + "|" +
                        std::to_string(app->engineVersion) + "|" + std::to_string(app->apiVersion);
    }
    // A refused attempt is not counted and leaves *instance untouched.
    if (g_mode & CreateFails)
        return VK_ERROR_INCOMPATIBLE_DRIVER;
    ++g_created;
    *instance = reinterpret_cast<VkInstance>(&g_instance);
    return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL destroyInstance(VkInstance, const VkAllocationCallbacks *)
{
    // Nothing is released, as the instance is a static object; the count lets the test see that it
    // was given back.
    ++g_destroyed;
}

VKAPI_ATTR VkResult VKAPI_CALL enumeratePhysicalDevices(VkInstance, uint32_t *count,
                                                        VkPhysicalDevice *devices)
{
    const uint32_t available = (g_mode & NoDevices) ? 0 : uint32_t(std::size(g_devices));
    // The usual two calls: a null array asks for the number, the next call brings the array. With
    // room for one of the two devices, one is written, *count becomes 1 and the result is
    // VK_INCOMPLETE.
    if (!devices) {
        *count = available;
        return VK_SUCCESS;
    }
    const uint32_t written = std::min(*count, available);
    for (uint32_t i = 0; i < written; ++i)
        devices[i] = reinterpret_cast<VkPhysicalDevice>(const_cast<FakeDevice *>(&g_devices[i]));
    *count = written;
    return written < available ? VK_INCOMPLETE : VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL getPhysicalDeviceProperties(VkPhysicalDevice device,
                                                       VkPhysicalDeviceProperties *properties)
{
    // The handle is a pointer into g_devices, as enumeratePhysicalDevices() hands it out.
    const auto *fake = reinterpret_cast<const FakeDevice *>(device);
    // A real driver fills the whole record, limits included.
    std::memset(properties, 0xA5, sizeof *properties);
    // Fields not set from here on keep the 0xA5 pattern and do not read as zero.
    properties->apiVersion = fake->apiVersion;
    properties->driverVersion = fake->driverVersion;
    properties->vendorID = fake->vendorId;
    properties->deviceID = 0x1234;
    properties->deviceType = VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU;
    std::memset(properties->deviceName, 0, sizeof properties->deviceName);
    // Copying at most one byte less than the array holds leaves the last zero in place.
    std::strncpy(properties->deviceName, fake->name, sizeof properties->deviceName - 1);
}

} // namespace

FAKE_EXPORT PFN_vkVoidFunction VKAPI_CALL vkGetInstanceProcAddr(VkInstance instance, const char *name)
{
    const std::string function = name;
    // Without an instance only the two global functions are found, and with one only the other
    // three; a lookup made at the wrong stage gets null.
    if (!instance) {
        if (function == "vkEnumerateInstanceVersion" && !(g_mode & NoInstanceVersion))
            return reinterpret_cast<PFN_vkVoidFunction>(&enumerateInstanceVersion);
        if (function == "vkCreateInstance")
            return reinterpret_cast<PFN_vkVoidFunction>(&createInstance);
        return nullptr;
    }
    if (function == "vkDestroyInstance")
        return reinterpret_cast<PFN_vkVoidFunction>(&destroyInstance);
    if (function == "vkEnumeratePhysicalDevices")
        return reinterpret_cast<PFN_vkVoidFunction>(&enumeratePhysicalDevices);
    if (function == "vkGetPhysicalDeviceProperties")
        return reinterpret_cast<PFN_vkVoidFunction>(&getPhysicalDeviceProperties);
    return nullptr;
}

// To be called before each probe, since the mode, the counts and the recorded text otherwise carry
// over.
FAKE_EXPORT void fakeVulkanReset(int mode)
{
    g_mode = mode;
    g_created = 0;
    g_destroyed = 0;
    g_createInfo.clear();
}

FAKE_EXPORT int fakeVulkanCreatedInstances()
{
    return g_created;
}

FAKE_EXPORT int fakeVulkanDestroyedInstances()
{
    return g_destroyed;
}

// "sType|flags|layers|extensions|app sType|app name|app version|engine|engine version|api version"
FAKE_EXPORT const char *fakeVulkanCreateInfo()
{
    // The pointer belongs to g_createInfo and holds only until the next createInstance(), a reset
    // or the unloading of the library.
    return g_createInfo.c_str();
}
