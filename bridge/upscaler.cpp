#include "bridge.h"

namespace CdpcDlss {

namespace {

// The list is written only on success. A null count or list pointer is refused before the SDK
// sees it: the SDK writes through both.
bool canQuery(const uint32_t *count, VkExtensionProperties *const *extensions) noexcept
{
    return state.configured && count && extensions;
}

int32_t readCapability(const char *name) noexcept
{
    int value = 0;
    NVSDK_NGX_Parameter_GetI(state.capabilityParameters, name, &value);
    return value;
}

} // namespace

int32_t CdpcDlssQueryInstanceExtensions(uint32_t *count, VkExtensionProperties **extensions) noexcept
{
    if (!canQuery(count, extensions))
        return 0;
    VkExtensionProperties *list = nullptr;
    if (!checkNgxResult("Instance extension query", NVSDK_NGX_VULKAN_GetFeatureInstanceExtensionRequirements(
                                                        &state.discoveryInfo, count, &list)))
        return 0;
    *extensions = list;
    return 1;
}

int32_t CdpcDlssQueryDeviceExtensions(VkInstance instance, VkPhysicalDevice physicalDevice, uint32_t *count,
                                      VkExtensionProperties **extensions) noexcept
{
    if (!canQuery(count, extensions))
        return 0;
    NVSDK_NGX_FeatureRequirement requirement{};
    if (!checkNgxResult("Feature requirement query",
                        NVSDK_NGX_VULKAN_GetFeatureRequirements(instance, physicalDevice,
                                                                &state.discoveryInfo, &requirement)))
        return 0;
    if (requirement.FeatureSupported != NVSDK_NGX_FeatureSupportResult_Supported) {
        logNotSupported(requirement.FeatureSupported);
        return 0;
    }
    VkExtensionProperties *list = nullptr;
    if (!checkNgxResult("Device extension query",
                        NVSDK_NGX_VULKAN_GetFeatureDeviceExtensionRequirements(
                            instance, physicalDevice, &state.discoveryInfo, count, &list)))
        return 0;
    *extensions = list;
    return 1;
}

int32_t CdpcDlssInitialize(VkInstance instance, VkPhysicalDevice physicalDevice, VkDevice device,
                           PFN_vkGetInstanceProcAddr getInstanceProcAddr,
                           PFN_vkGetDeviceProcAddr getDeviceProcAddr) noexcept
{
    if (!state.configured || state.ngxInitialized)
        return 0;
    if (!checkNgxResult("NGX initialization",
                        NVSDK_NGX_VULKAN_Init_with_ProjectID(
                            projectId, NVSDK_NGX_ENGINE_TYPE_CUSTOM, engineVersion, state.dataPath->chars(),
                            instance, physicalDevice, device, getInstanceProcAddr, getDeviceProcAddr,
                            &state.commonInfo, NVSDK_NGX_Version_API)))
        return 0;
    state.ngxInitialized = true;
    state.device = device;

    // Kept only when the query succeeded: what a failing SDK call wrote is not ours to destroy.
    NVSDK_NGX_Parameter *capabilities = nullptr;
    if (!checkNgxResult("Capability query", NVSDK_NGX_VULKAN_GetCapabilityParameters(&capabilities)))
        return 0;
    state.capabilityParameters = capabilities;

    const int32_t available = readCapability("SuperSampling.Available");
    const int32_t needsDriver = readCapability("SuperSampling.NeedsUpdatedDriver");
    if (needsDriver != 0) {
        logBridgeError("DLSS needs a newer NVIDIA driver");
        return 0;
    }
    if (available != 0)
        return 1;
    logBridgeError("DLSS Super Resolution is not available on this system");
    return 0;
}

void CdpcDlssShutdown() noexcept
{
    CdpcDlssReleaseFeature();
    destroyParameters(state.capabilityParameters);
    if (state.ngxInitialized) {
        NVSDK_NGX_VULKAN_Shutdown1(state.device);
        state.ngxInitialized = false;
        state.device = VK_NULL_HANDLE;
    }
    // The SDK no longer points at the path texts that configure replaced.
    if (state.searchPath)
        state.searchPath->dropReplaced();
    if (state.dataPath)
        state.dataPath->dropReplaced();
}

} // namespace CdpcDlss
