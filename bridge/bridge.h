#pragma once

// The library's inner workings: its module state and the functions the entry points share.

#include "cdpc_dlss.h"
#include "ngx_sdk.h"

#include <atomic>
#include <memory>

namespace CdpcDlss {

// A path text that the SDK may still point at after configure replaces it: each text keeps the
// texts it replaced alive until the SDK is shut down or the library is unloaded.
class KeptText
{
public:
    // Null when memory runs out.
    static std::unique_ptr<KeptText> copyOf(const wchar_t *text) noexcept;

    KeptText() = default;
    KeptText(const KeptText &) = delete;
    KeptText &operator=(const KeptText &) = delete;
    ~KeptText();

    const wchar_t *chars() const noexcept { return m_chars.get(); }
    void keepReplaced(std::unique_ptr<KeptText> replaced) noexcept { m_replaced = std::move(replaced); }
    void dropReplaced() noexcept;

private:
    std::unique_ptr<wchar_t[]> m_chars;
    std::unique_ptr<KeptText> m_replaced;
};

// The SDK records that the parameter block points at during an evaluation. They live as long as
// the library, since the SDK may read the block after the call that filled it has returned.
struct EvaluationResources
{
    NVSDK_NGX_Resource_VK color;
    NVSDK_NGX_Resource_VK depth;
    NVSDK_NGX_Resource_VK motionVectors;
    NVSDK_NGX_Resource_VK output;
};

struct CdpcDlssModuleState
{
    // Read by the SDK's own threads through its log callback while configure may replace it.
    std::atomic<CdpcDlssLogFn> logCallback{nullptr};
    std::unique_ptr<KeptText> searchPath;
    std::unique_ptr<KeptText> dataPath;
    const wchar_t *searchPathList[1] = {};
    NVSDK_NGX_FeatureCommonInfo commonInfo{};
    NVSDK_NGX_FeatureDiscoveryInfo discoveryInfo{};
    NVSDK_NGX_Parameter *capabilityParameters = nullptr;
    NVSDK_NGX_Parameter *featureParameters = nullptr;
    NVSDK_NGX_Handle *featureHandle = nullptr;
    CdpcDlssCreateParams createdParams{};
    VkDevice device = VK_NULL_HANDLE;
    bool configured = false;
    bool ngxInitialized = false;
    EvaluationResources resources{};
};

extern CdpcDlssModuleState state;

inline constexpr char projectId[] = "5d2c7e1a-3b94-4f06-a8e5-c17f20b9d643";
inline constexpr char engineVersion[] = "CindralPC";

// The SDK's application log callback.
void ngxLogCallback(const char *message, NVSDK_NGX_Logging_Level level, NVSDK_NGX_Feature source) noexcept;
void forwardNgxLog(const char *text) noexcept;

// True for success; a failure is reported with the step's name.
bool checkNgxResult(const char *step, NVSDK_NGX_Result result) noexcept;

void logNgxFailure(const char *step, NVSDK_NGX_Result result) noexcept;
void logNotSupported(uint32_t code) noexcept;
void logBridgeError(const char *text) noexcept;
void logFeatureCreated(uint32_t renderWidth, uint32_t renderHeight, uint32_t outputWidth,
                       uint32_t outputHeight, int32_t quality, uint32_t preset) noexcept;

// Destroys a held parameter block (its result is not tested) and forgets it.
void destroyParameters(NVSDK_NGX_Parameter *&parameters) noexcept;

int32_t CdpcDlssConfigure(const wchar_t *searchPath, const wchar_t *dataPath, CdpcDlssLogFn log) noexcept;
int32_t CdpcDlssQueryInstanceExtensions(uint32_t *count, VkExtensionProperties **extensions) noexcept;
int32_t CdpcDlssQueryDeviceExtensions(VkInstance instance, VkPhysicalDevice physicalDevice, uint32_t *count,
                                      VkExtensionProperties **extensions) noexcept;
int32_t CdpcDlssInitialize(VkInstance instance, VkPhysicalDevice physicalDevice, VkDevice device,
                           PFN_vkGetInstanceProcAddr getInstanceProcAddr,
                           PFN_vkGetDeviceProcAddr getDeviceProcAddr) noexcept;
int32_t CdpcDlssCreateFeature(VkCommandBuffer commandBuffer, const CdpcDlssCreateParams *params) noexcept;
int32_t CdpcDlssEvaluate(VkCommandBuffer commandBuffer, const CdpcDlssEvalParams *params) noexcept;
void CdpcDlssReleaseFeature() noexcept;
void CdpcDlssShutdown() noexcept;

} // namespace CdpcDlss
