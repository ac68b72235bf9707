#include "bridge.h"

#include <cwchar>
#include <new>

namespace CdpcDlss {

constinit CdpcDlssModuleState state;

namespace {

constexpr CdpcDlssApi api = {
    1,
    CdpcDlssConfigure,
    CdpcDlssQueryInstanceExtensions,
    CdpcDlssQueryDeviceExtensions,
    CdpcDlssInitialize,
    CdpcDlssCreateFeature,
    CdpcDlssEvaluate,
    CdpcDlssReleaseFeature,
    CdpcDlssShutdown,
};

// The SDK may read both records at any time: each is built whole and then copied over the old
// one, so no field passes through a transient value.
void fillCommonInfo() noexcept
{
    NVSDK_NGX_FeatureCommonInfo info{};
    info.PathListInfo.Path = state.searchPathList;
    info.PathListInfo.Length = 1;
    info.InternalData = nullptr;
    info.LoggingInfo.LoggingCallback = ngxLogCallback;
    info.LoggingInfo.MinimumLoggingLevel = NVSDK_NGX_LOGGING_LEVEL_OFF;
    info.LoggingInfo.DisableOtherLoggingSinks = false;
    state.commonInfo = info;
}

void fillDiscoveryInfo() noexcept
{
    NVSDK_NGX_FeatureDiscoveryInfo info{};
    info.SDKVersion = NVSDK_NGX_Version_API;
    info.FeatureID = NVSDK_NGX_Feature_SuperSampling;
    info.Identifier.IdentifierType = NVSDK_NGX_Application_Identifier_Type_Project_Id;
    info.Identifier.v.ProjectDesc.ProjectId = projectId;
    info.Identifier.v.ProjectDesc.EngineType = NVSDK_NGX_ENGINE_TYPE_CUSTOM;
    info.Identifier.v.ProjectDesc.EngineVersion = engineVersion;
    info.ApplicationDataPath = state.dataPath->chars();
    info.FeatureInfo = &state.commonInfo;
    state.discoveryInfo = info;
}

// The new text takes the place of the current one, which it keeps alive.
void replaceText(std::unique_ptr<KeptText> &current, std::unique_ptr<KeptText> replacement) noexcept
{
    replacement->keepReplaced(std::move(current));
    current = std::move(replacement);
}

} // namespace

std::unique_ptr<KeptText> KeptText::copyOf(const wchar_t *text) noexcept
{
    const std::size_t length = std::wcslen(text);
    std::unique_ptr<KeptText> copy(new (std::nothrow) KeptText);
    if (!copy)
        return nullptr;
    copy->m_chars.reset(new (std::nothrow) wchar_t[length + 1]);
    if (!copy->m_chars)
        return nullptr;
    std::wmemcpy(copy->m_chars.get(), text, length + 1);
    return copy;
}

KeptText::~KeptText()
{
    dropReplaced();
}

void KeptText::dropReplaced() noexcept
{
    // One by one: a game that configures often between two shutdowns builds a long chain.
    while (m_replaced)
        m_replaced = std::move(m_replaced->m_replaced);
}

int32_t CdpcDlssConfigure(const wchar_t *searchPath, const wchar_t *dataPath, CdpcDlssLogFn log) noexcept
{
    std::unique_ptr<KeptText> search = KeptText::copyOf(searchPath ? searchPath : L".");
    std::unique_ptr<KeptText> data = KeptText::copyOf(dataPath ? dataPath : L".");
    if (!search || !data)
        return 1; // out of memory: the previous configuration stays whole
    state.logCallback.store(log);
    replaceText(state.searchPath, std::move(search));
    replaceText(state.dataPath, std::move(data));
    state.searchPathList[0] = state.searchPath->chars();
    fillCommonInfo();
    fillDiscoveryInfo();
    state.configured = true;
    return 1;
}

} // namespace CdpcDlss

extern "C" CDPC_DLSS_EXPORT const CdpcDlssApi *CdpcDlssGetApi(void)
{
    return &CdpcDlss::api;
}
