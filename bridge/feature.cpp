#include "bridge.h"

namespace CdpcDlss {

int32_t CdpcDlssCreateFeature(VkCommandBuffer, const CdpcDlssCreateParams *) noexcept
{
    return 0;
}

int32_t CdpcDlssEvaluate(VkCommandBuffer, const CdpcDlssEvalParams *) noexcept
{
    return 0;
}

void CdpcDlssReleaseFeature() noexcept {}

} // namespace CdpcDlss
