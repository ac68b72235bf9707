#include "bridge.h"

namespace CdpcDlss {

int32_t CdpcDlssQueryInstanceExtensions(uint32_t *, VkExtensionProperties **) noexcept
{
    return 0;
}

int32_t CdpcDlssQueryDeviceExtensions(VkInstance, VkPhysicalDevice, uint32_t *,
                                      VkExtensionProperties **) noexcept
{
    return 0;
}

int32_t CdpcDlssInitialize(VkInstance, VkPhysicalDevice, VkDevice, PFN_vkGetInstanceProcAddr,
                           PFN_vkGetDeviceProcAddr) noexcept
{
    return 0;
}

void CdpcDlssShutdown() noexcept {}

} // namespace CdpcDlss
