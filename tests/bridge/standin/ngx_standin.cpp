/*
 * Plays the SDK runtime for the bridge: it writes each SDK call down as a line of text and answers
 * with a result chosen by the test. One static Runtime holds the records, the chosen answers, the
 * live blocks and handles, and the pointers kept from the caller. SDK entry points go through
 * enter, which reads the kept pointers, records the call and looks up its result, before they fill
 * their out-pointers. The NgxStandin functions set the answers beforehand and read the records
 * afterwards. Nothing is locked, so calls must not overlap.
 */
#include "ngx_standin.h"

#include "ngx_sdk.h"
#include "pointertext.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#define NGX_SDK_EXPORT __declspec(dllexport)
#else
// Keeps the entry points visible even when the build hides symbols by default.
#define NGX_SDK_EXPORT __attribute__((visibility("default")))
#endif

// GetI reads only signedValues, which are filled when the block is made. SetUI, SetI and SetF are
// recorded as calls but not stored here, so GetI won't return what they set. SetVoidPointer does
// store its value, for readKept.
struct NVSDK_NGX_Parameter
{
    int id = 0;
    std::map<std::string, int> signedValues;
    std::map<std::string, void *> pointers;
};

struct NVSDK_NGX_Handle
{
    int id = 0;
};

namespace {

// A reset assigns a fresh Runtime, so the initialisers here are also the state in which a test
// starts after it.
struct Runtime
{
    std::vector<std::string> calls;
    // Keyed by the entry point's exact name; a function without an entry succeeds.
    std::map<std::string, uint32_t> results;
    uint32_t featureSupported = 0;
    std::map<std::string, int> capabilities{{"SuperSampling.Available", 1},
                                            {"SuperSampling.NeedsUpdatedDriver", 0}};
    // When set, a successful create leaves the caller's handle variable as it was.
    bool createWithoutHandle = false;
    std::vector<VkExtensionProperties> instanceExtensions;
    std::vector<VkExtensionProperties> deviceExtensions;
    int blocksMade = 0;
    int handlesMade = 0;
    // Held through unique_ptr so that a block's address, which the caller holds, stays the same
    // when the vector grows or other blocks are erased.
    std::vector<std::unique_ptr<NVSDK_NGX_Parameter>> blocks;
    std::vector<std::unique_ptr<NVSDK_NGX_Handle>> handles;

    // What a runtime keeps of the pointers it is handed and reads again later.
    const wchar_t *keptDataPath = nullptr;
    // Copied out of the path list at initialisation, so this string is read again even if the list
    // is changed to name another one.
    const wchar_t *keptFirstPath = nullptr;
    const NVSDK_NGX_FeatureCommonInfo *keptCommonInfo = nullptr;
    const NVSDK_NGX_FeatureDiscoveryInfo *keptDiscovery = nullptr;
    // The text of the latest readKept; it also owns the characters NgxStandinKept returns.
    std::string kept;
};

Runtime &runtime()
{
    static Runtime instance;
    return instance;
}

// Written into out-pointers by failing calls: never a block, handle or list of this runtime.
unsigned char poison[64];

constexpr uint32_t invalidParameter = NVSDK_NGX_Result_Fail | 0x3;
constexpr uint32_t notFound = NVSDK_NGX_Result_Fail | 0x5;

bool isFailure(uint32_t result)
{
    // Compares only the bits from 20 up, so a failure code matches whatever its low bits say:
    // invalidParameter differs from NVSDK_NGX_Result_Fail only by 0x3 and still counts as a
    // failure.
    return (result >> 20) == (NVSDK_NGX_Result_Fail >> 20);
}

std::string text(const char *chars)
{
    return chars ? chars : "null";
}

std::string wideText(const wchar_t *chars)
{
    if (!chars)
        return "null";
    std::string result;
    for (; *chars; ++chars) {
        const auto code = static_cast<uint32_t>(*chars);
        if (code >= 0x20 && code < 0x7f) {
            result += static_cast<char>(code);
        } else {
            char escape[16];
            std::snprintf(escape, sizeof escape, "\\u{%" PRIx32 "}", code);
            result += escape;
        }
    }
    return result;
}

std::string floatText(float value)
{
    // Handled apart because printf may spell a NaN with a sign or extra text, depending on the
    // platform.
    if (std::isnan(value))
        return "nan";
    char text[32];
    // Nine significant digits tell any two different floats apart; 0.1f, for example, becomes
    // 0.100000001.
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

// Names a block by comparing addresses and reads only from live ones. A pointer to a destroyed
// block is thus reported as unknown instead of being followed.
std::string blockText(const NVSDK_NGX_Parameter *block)
{
    if (!block)
        return "null";
    if (static_cast<const void *>(block) == poison)
        return "poison";
    for (const auto &live : runtime().blocks) {
        if (live.get() == block)
            return "P" + std::to_string(live->id);
    }
    return "unknown block " + pointerText(block);
}

std::string featureHandleText(const NVSDK_NGX_Handle *handle)
{
    if (!handle)
        return "null";
    // Shows that the caller used the handle variable after a failed create, instead of dropping
    // it.
    if (static_cast<const void *>(handle) == poison)
        return "poison";
    for (const auto &live : runtime().handles) {
        if (live.get() == handle)
            return "H" + std::to_string(live->id);
    }
    return "unknown handle " + pointerText(handle);
}

// Returns null for null, poison and destroyed blocks, without reading through the given pointer.
// Callers must test the result before they touch the block's maps.
NVSDK_NGX_Parameter *liveBlock(const NVSDK_NGX_Parameter *block)
{
    for (const auto &live : runtime().blocks) {
        if (live.get() == block)
            return live.get();
    }
    return nullptr;
}

std::string commonInfoText(const NVSDK_NGX_FeatureCommonInfo *info)
{
    if (!info)
        return "null";
    std::string paths;
    // A null list with a nonzero length gives empty brackets, while the length is still printed as
    // given. Two entries a and b give paths=[a,b].
    for (unsigned int i = 0; i < info->PathListInfo.Length && info->PathListInfo.Path; ++i)
        paths += (i ? "," : "") + wideText(info->PathListInfo.Path[i]);
    return "{paths=[" + paths + "] length=" + std::to_string(info->PathListInfo.Length) +
           " internal=" + pointerText(info->InternalData) +
           " callback=" + (info->LoggingInfo.LoggingCallback ? "set" : "null") +
           " level=" + std::to_string(info->LoggingInfo.MinimumLoggingLevel) +
           " others=" + std::to_string(info->LoggingInfo.DisableOtherLoggingSinks) + "}";
}

std::string discoveryText(const NVSDK_NGX_FeatureDiscoveryInfo *info)
{
    if (!info)
        return "null";
    // Read without a look at IdentifierType, so the caller must have filled the project
    // description.
    const NVSDK_NGX_ProjectIdDescription &project = info->Identifier.v.ProjectDesc;
    // Large enough for the extremes: the fixed text takes 20 characters, the hex number up to 8
    // and the two integers up to 11 each, 50 in all plus the terminator.
    char head[64];
    std::snprintf(head, sizeof head, "{sdk=0x%x feature=%d id=%d", static_cast<unsigned>(info->SDKVersion),
                  static_cast<int>(info->FeatureID), static_cast<int>(info->Identifier.IdentifierType));
    return head + std::string(" project=") + text(project.ProjectId) +
           " engine=" + std::to_string(project.EngineType) + " version=" + text(project.EngineVersion) +
           " data=" + wideText(info->ApplicationDataPath) + " info=" + commonInfoText(info->FeatureInfo) +
           "}";
}

std::string resourceText(const NVSDK_NGX_Resource_VK *resource)
{
    if (!resource)
        return "null";
    // Read whatever the resource's Type says, so the record must hold an image view.
    const NVSDK_NGX_ImageViewInfo_VK &view = resource->Resource.ImageViewInfo;
    const VkImageSubresourceRange &range = view.SubresourceRange;
    char text[256];
    std::snprintf(text, sizeof text,
                  "{view=%s image=%s range=%u/%u/%u/%u/%u format=%d size=%ux%u type=%d rw=%d}",
                  handleText(view.ImageView).c_str(), handleText(view.Image).c_str(), range.aspectMask,
                  range.baseMipLevel, range.levelCount, range.baseArrayLayer, range.layerCount,
                  static_cast<int>(view.Format), view.Width, view.Height, static_cast<int>(resource->Type),
                  resource->ReadWrite ? 1 : 0);
    return text;
}

// Reads through every kept pointer, as a runtime does whenever it looks at its state again.
void readKept()
{
    // The memory behind these pointers belongs to the caller. Since each SDK call comes through
    // here, a pointer freed too early is followed at the next call, not only when a test asks for
    // the kept text.
    Runtime &r = runtime();
    std::string kept = "data=" + wideText(r.keptDataPath) + " path0=" + wideText(r.keptFirstPath) +
                       " common=" + commonInfoText(r.keptCommonInfo) + " discovery.data=" +
                       (r.keptDiscovery ? wideText(r.keptDiscovery->ApplicationDataPath) : "null");
    // A resource record must stay readable for as long as a live block points to it: until the
    // block is destroyed or the same name is set to something else.
    for (const auto &block : r.blocks) {
        for (const auto &[name, pointer] : block->pointers) {
            if (pointer)
                kept += " P" + std::to_string(block->id) + "." + name + "=" +
                        resourceText(static_cast<const NVSDK_NGX_Resource_VK *>(pointer));
        }
    }
    r.kept = kept;
}

// Starts an SDK call: reads the kept pointers, records the call and gives its result.
uint32_t enter(const char *function, const std::string &arguments)
{
    // Comes before the call takes effect. During Shutdown1 the pointers from initialisation are
    // therefore still read, so the caller may release them only after it returns.
    readKept();
    Runtime &r = runtime();
    r.calls.push_back(std::string(function) + "(" + arguments + ")");
    // The lookup uses the name passed in. Helpers take it as an argument because __func__ inside
    // them would give the helper's own name.
    const auto forced = r.results.find(function);
    return forced == r.results.end() ? NVSDK_NGX_Result_Success : forced->second;
}

NVSDK_NGX_Result resultOf(uint32_t result)
{
    return static_cast<NVSDK_NGX_Result>(result);
}

NVSDK_NGX_Parameter *newBlock(std::map<std::string, int> signedValues = {})
{
    Runtime &r = runtime();
    auto block = std::make_unique<NVSDK_NGX_Parameter>();
    // Counted up from 1 and not reused before a reset, so after P1 is destroyed the next block is
    // P2 and the records tell them apart.
    block->id = ++r.blocksMade;
    block->signedValues = std::move(signedValues);
    r.blocks.push_back(std::move(block));
    return r.blocks.back().get();
}

NVSDK_NGX_Result allocateInto(const char *function, NVSDK_NGX_Parameter **parameters,
                              std::map<std::string, int> signedValues)
{
    // Recorded before the null check, so a call with a bad argument still shows up in the list.
    const uint32_t result = enter(function, "out=" + std::string(parameters ? "set" : "null"));
    // The missing out-pointer decides the result here, even if the test has set another one for
    // this function.
    if (!parameters)
        return resultOf(invalidParameter);
    *parameters =
        isFailure(result) ? reinterpret_cast<NVSDK_NGX_Parameter *>(poison) : newBlock(signedValues);
    return resultOf(result);
}

NVSDK_NGX_Result extensionList(const char *function, const std::string &head, uint32_t *count,
                               VkExtensionProperties **list, std::vector<VkExtensionProperties> &extensions)
{
    // Tells three cases apart: no out-pointer at all, one whose variable starts as null, and one
    // that already holds something.
    const std::string listText = list ? (*list ? "set" : "null") : "no list";
    const uint32_t result = enter(function, head + "count=" + pointerText(count) + " *list=" + listText);
    if (!count || !list)
        return resultOf(invalidParameter);
    // The list becomes poison while the count stays as the caller left it, so a caller that
    // ignores the result walks off with a pointer it must not use.
    if (isFailure(result)) {
        *list = reinterpret_cast<VkExtensionProperties *>(poison);
        return resultOf(result);
    }
    *count = static_cast<uint32_t>(extensions.size());
    *list = extensions.data();
    return resultOf(result);
}

// Looks at the raw bytes, padding included, so the caller must clear the whole record and not only
// its named fields.
bool isZeroed(const NVSDK_NGX_FeatureRequirement *requirement)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(requirement);
    for (std::size_t i = 0; i < sizeof *requirement; ++i) {
        if (bytes[i])
            return false;
    }
    return true;
}

// Shared by both create calls. Three outcomes are possible with a valid out-pointer: poison on
// failure, a new numbered handle on success, or success with the variable untouched if
// createWithoutHandle is set.
NVSDK_NGX_Result createInto(const char *function, const std::string &arguments, NVSDK_NGX_Handle **handle)
{
    const uint32_t result = enter(function, arguments + " out=" + (handle ? "set" : "null"));
    if (!handle)
        return resultOf(invalidParameter);
    Runtime &r = runtime();
    if (isFailure(result)) {
        *handle = reinterpret_cast<NVSDK_NGX_Handle *>(poison);
    } else if (!r.createWithoutHandle) {
        // Numbered from 1 like the blocks but with a separate counter, so H1 and P1 can exist
        // together.
        r.handles.push_back(std::make_unique<NVSDK_NGX_Handle>(NVSDK_NGX_Handle{++r.handlesMade}));
        *handle = r.handles.back().get();
    }
    return resultOf(result);
}

VkExtensionProperties extension(const char *name)
{
    VkExtensionProperties properties{};
    // Cuts a name that is too long for the fixed array and still terminates it.
    std::snprintf(properties.extensionName, sizeof properties.extensionName, "%s", name);
    properties.specVersion = 1;
    return properties;
}

void recordSet(const char *function, NVSDK_NGX_Parameter *parameters, const char *name,
               const std::string &value)
{
    // The result is dropped because the setters return nothing; setting a result for one of them
    // has no effect.
    enter(function, blockText(parameters) + ", " + text(name) + ", " + value);
}

} // namespace

extern "C" {

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_GetFeatureInstanceExtensionRequirements(
    const NVSDK_NGX_FeatureDiscoveryInfo *discoveryInfo, uint32_t *extensionCount,
    VkExtensionProperties **extensionProperties)
{
    // Stored before enter runs, so the new record, and not the one of an earlier query, is read
    // during this very call.
    runtime().keptDiscovery = discoveryInfo;
    return extensionList(__func__, "discovery=" + discoveryText(discoveryInfo) + " ", extensionCount,
                         extensionProperties, runtime().instanceExtensions);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_GetFeatureRequirements(
    VkInstance instance, VkPhysicalDevice physicalDevice, const NVSDK_NGX_FeatureDiscoveryInfo *discoveryInfo,
    NVSDK_NGX_FeatureRequirement *supported)
{
    runtime().keptDiscovery = discoveryInfo;
    // Examined before the call writes its answer; afterwards the record would no longer show how
    // the caller passed it.
    const std::string record = supported ? (isZeroed(supported) ? "zeroed" : "not zeroed") : "null";
    const uint32_t result =
        enter(__func__, "instance=" + handleText(instance) + " physical=" + handleText(physicalDevice) +
                            " discovery=" + discoveryText(discoveryInfo) + " requirement=" + record);
    if (!supported)
        return resultOf(invalidParameter);
    // On failure the record keeps the caller's contents, so its FeatureSupported says nothing
    // about support.
    if (!isFailure(result))
        supported->FeatureSupported =
            static_cast<NVSDK_NGX_Feature_Support_Result>(runtime().featureSupported);
    return resultOf(result);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_GetFeatureDeviceExtensionRequirements(
    VkInstance instance, VkPhysicalDevice physicalDevice, const NVSDK_NGX_FeatureDiscoveryInfo *discoveryInfo,
    uint32_t *extensionCount, VkExtensionProperties **extensionProperties)
{
    runtime().keptDiscovery = discoveryInfo;
    return extensionList(__func__,
                         "instance=" + handleText(instance) + " physical=" + handleText(physicalDevice) +
                             " discovery=" + discoveryText(discoveryInfo) + " ",
                         extensionCount, extensionProperties, runtime().deviceExtensions);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_Init_with_ProjectID(
    const char *projectId, NVSDK_NGX_EngineType engineType, const char *engineVersion,
    const wchar_t *applicationDataPath, VkInstance instance, VkPhysicalDevice physicalDevice, VkDevice device,
    PFN_vkGetInstanceProcAddr getInstanceProcAddr, PFN_vkGetDeviceProcAddr getDeviceProcAddr,
    const NVSDK_NGX_FeatureCommonInfo *featureInfo, NVSDK_NGX_Version sdkVersion)
{
    char version[16];
    std::snprintf(version, sizeof version, "0x%x", static_cast<unsigned>(sdkVersion));
    const uint32_t result =
        enter(__func__, "project=" + text(projectId) + " engine=" + std::to_string(engineType) +
                            " version=" + text(engineVersion) + " data=" + wideText(applicationDataPath) +
                            " instance=" + handleText(instance) + " physical=" + handleText(physicalDevice) +
                            " device=" + handleText(device) +
                            " gipa=" + pointerText(reinterpret_cast<const void *>(getInstanceProcAddr)) +
                            " gdpa=" + pointerText(reinterpret_cast<const void *>(getDeviceProcAddr)) +
                            " info=" + commonInfoText(featureInfo) + " sdk=" + version);
    // A failed initialisation keeps none of its pointers, and those of an earlier successful one
    // stay in place.
    if (isFailure(result))
        return resultOf(result);
    Runtime &r = runtime();
    r.keptDataPath = applicationDataPath;
    r.keptCommonInfo = featureInfo;
    // Null if there is no info, no list or a length of zero, so an empty list is not read.
    r.keptFirstPath = featureInfo && featureInfo->PathListInfo.Length && featureInfo->PathListInfo.Path
                          ? featureInfo->PathListInfo.Path[0]
                          : nullptr;
    return resultOf(result);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_GetCapabilityParameters(NVSDK_NGX_Parameter **parameters)
{
    // The block gets a copy of the capabilities as they are now. A test must change them before
    // this call; a later change reaches only blocks made afterwards.
    return allocateInto(__func__, parameters, runtime().capabilities);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_AllocateParameters(NVSDK_NGX_Parameter **parameters)
{
    return allocateInto(__func__, parameters, {});
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_DestroyParameters(NVSDK_NGX_Parameter *parameters)
{
    // Recorded before the erase, while the block can still be named; afterwards it would read as
    // unknown.
    const uint32_t result = enter(__func__, blockText(parameters));
    auto &blocks = runtime().blocks;
    // The block goes even when the test has set a failing result. An address that matches no live
    // block, such as null or poison, removes nothing.
    std::erase_if(blocks, [parameters](const auto &block) { return block.get() == parameters; });
    return resultOf(result);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_CreateFeature(VkCommandBuffer commandBuffer,
                                                               NVSDK_NGX_Feature feature,
                                                               NVSDK_NGX_Parameter *parameters,
                                                               NVSDK_NGX_Handle **handle)
{
    return createInto(__func__,
                      "commands=" + handleText(commandBuffer) + " feature=" + std::to_string(feature) +
                          " parameters=" + blockText(parameters),
                      handle);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_CreateFeature1(VkDevice device,
                                                                VkCommandBuffer commandBuffer,
                                                                NVSDK_NGX_Feature feature,
                                                                NVSDK_NGX_Parameter *parameters,
                                                                NVSDK_NGX_Handle **handle)
{
    return createInto(__func__,
                      "device=" + handleText(device) + " commands=" + handleText(commandBuffer) +
                          " feature=" + std::to_string(feature) + " parameters=" + blockText(parameters),
                      handle);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_EvaluateFeature_C(VkCommandBuffer commandBuffer,
                                                                   const NVSDK_NGX_Handle *handle,
                                                                   const NVSDK_NGX_Parameter *parameters,
                                                                   PFN_NVSDK_NGX_ProgressCallback_C progress)
{
    return resultOf(
        enter(__func__, "commands=" + handleText(commandBuffer) + " handle=" + featureHandleText(handle) +
                            " parameters=" + blockText(parameters) +
                            " progress=" + pointerText(reinterpret_cast<const void *>(progress))));
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_ReleaseFeature(NVSDK_NGX_Handle *handle)
{
    const uint32_t result = enter(__func__, featureHandleText(handle));
    // As with blocks, the handle is removed whatever the result, and releasing it a second time is
    // recorded as an unknown handle.
    std::erase_if(runtime().handles, [handle](const auto &live) { return live.get() == handle; });
    return resultOf(result);
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_VULKAN_Shutdown1(VkDevice device)
{
    const uint32_t result = enter(__func__, handleText(device));
    Runtime &r = runtime();
    // From here on the caller may free the paths and the common info. Blocks and handles are left
    // alone, so ones that were not destroyed beforehand remain live and their resources are still
    // read.
    r.keptDataPath = nullptr;
    r.keptFirstPath = nullptr;
    r.keptCommonInfo = nullptr;
    return resultOf(result);
}

NGX_SDK_EXPORT void NVSDK_NGX_Parameter_SetUI(NVSDK_NGX_Parameter *parameters, const char *name,
                                              unsigned int value)
{
    recordSet(__func__, parameters, name, std::to_string(value));
}

NGX_SDK_EXPORT void NVSDK_NGX_Parameter_SetI(NVSDK_NGX_Parameter *parameters, const char *name, int value)
{
    recordSet(__func__, parameters, name, std::to_string(value));
}

NGX_SDK_EXPORT void NVSDK_NGX_Parameter_SetF(NVSDK_NGX_Parameter *parameters, const char *name, float value)
{
    recordSet(__func__, parameters, name, floatText(value));
}

NGX_SDK_EXPORT void NVSDK_NGX_Parameter_SetVoidPointer(NVSDK_NGX_Parameter *parameters, const char *name,
                                                       void *value)
{
    // Every pointer the bridge sets is a resource record (or null).
    recordSet(__func__, parameters, name, resourceText(static_cast<const NVSDK_NGX_Resource_VK *>(value)));
    // An unknown block or a null name is recorded but stores nothing. A null value is stored and
    // replaces the earlier pointer, which ends the reading of that resource.
    if (NVSDK_NGX_Parameter *block = liveBlock(parameters); block && name)
        block->pointers[name] = value;
}

NGX_SDK_EXPORT NVSDK_NGX_Result NVSDK_NGX_Parameter_GetI(NVSDK_NGX_Parameter *parameters, const char *name,
                                                         int *value)
{
    // Recorded for the list only: a result set for this function is ignored, and the answer
    // depends on the block and the name.
    enter(__func__, blockText(parameters) + ", " + text(name));
    NVSDK_NGX_Parameter *block = liveBlock(parameters);
    if (!block || !name || !value)
        return resultOf(invalidParameter);
    const auto found = block->signedValues.find(name);
    // The caller's value stays unchanged, so it must check the result or start from a sensible
    // default. NgxStandinRemoveCapability leads here for blocks made after it.
    if (found == block->signedValues.end())
        return resultOf(notFound);
    *value = found->second;
    return NVSDK_NGX_Result_Success;
}

NGX_STANDIN_API void NgxStandinReset()
{
    // Also frees the remaining blocks and handles and forgets the kept pointers without reading
    // them. Pointers got earlier from the runtime must not be used afterwards.
    runtime() = Runtime{};
}

NGX_STANDIN_API void NgxStandinSetResult(const char *function, uint32_t result)
{
    // Stays in force for each later call of that function until it is replaced or reset. A name
    // that matches no entry point is stored without any effect.
    runtime().results[function] = result;
}

NGX_STANDIN_API void NgxStandinSetFeatureSupported(uint32_t reasons)
{
    runtime().featureSupported = reasons;
}

NGX_STANDIN_API void NgxStandinSetCapability(const char *name, int value)
{
    runtime().capabilities[name] = value;
}

NGX_STANDIN_API void NgxStandinRemoveCapability(const char *name)
{
    runtime().capabilities.erase(name);
}

NGX_STANDIN_API void NgxStandinSetCreateWithoutHandle(int withoutHandle)
{
    runtime().createWithoutHandle = withoutHandle != 0;
}

NGX_STANDIN_API void NgxStandinSetExtensions(int device, const char *const *names, uint32_t count)
{
    // A nonzero device picks the device list, zero the instance list. The names are copied, so the
    // caller's strings need only last for this call.
    auto &extensions = device ? runtime().deviceExtensions : runtime().instanceExtensions;
    extensions.clear();
    for (uint32_t i = 0; i < count; ++i)
        extensions.push_back(extension(names[i]));
}

NGX_STANDIN_API uint32_t NgxStandinCallCount()
{
    return static_cast<uint32_t>(runtime().calls.size());
}

NGX_STANDIN_API const char *NgxStandinCall(uint32_t index)
{
    const auto &calls = runtime().calls;
    // The characters belong to the record list, which may move them as it grows, so copy them
    // before the next SDK call or reset.
    return index < calls.size() ? calls[index].c_str() : nullptr;
}

// Sends a message the way the runtime would, through the callback the caller supplied. Returns 1
// if a callback was called and 0 if none is known.
NGX_STANDIN_API int NgxStandinLog(const char *text)
{
    const Runtime &r = runtime();
    const NVSDK_NGX_FeatureCommonInfo *info = r.keptCommonInfo;
    // Before initialisation or after shutdown only a query's discovery record can lead to a
    // callback. The info from a successful initialisation takes precedence.
    if (!info && r.keptDiscovery)
        info = r.keptDiscovery->FeatureInfo;
    if (!info || !info->LoggingInfo.LoggingCallback)
        return 0;
    info->LoggingInfo.LoggingCallback(text, static_cast<NVSDK_NGX_Logging_Level>(1),
                                      NVSDK_NGX_Feature_SuperSampling);
    return 1;
}

NGX_STANDIN_API const char *NgxStandinKept()
{
    // Reads everything anew, so the text shows what the kept pointers lead to now and not at the
    // last SDK call. The returned characters last until the next SDK call, the next call of this
    // function or a reset.
    readKept();
    return runtime().kept.c_str();
}

} // extern "C"
