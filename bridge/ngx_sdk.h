/*
 * Describes what passes between the bridge and the SDK. A discovery record, which points at a
 * common record with search paths and logging, serves the queries made ahead of initialisation.
 * After that, values travel by name in a parameter block, and images travel as resource records
 * whose addresses are stored in it. The block is allocated and filled before a feature is created
 * from it, and it is used again at evaluation. The assertions stop the build if a record's size or
 * a field's offset drifts from the expected layout.
 */
#pragma once

// The part of the NGX SDK (Vulkan variant) that the bridge uses: its entry points, records and
// constants, laid out as the SDK lays them out on x86-64. The bridge is built against these
// declarations and links whatever library exports the SDK's C functions under their names.

#include <vulkan/vulkan_core.h>

#include <cstddef>
#include <cstdint>

// The fixed underlying type keeps this at 32 bits and lets it hold result codes that have no
// enumerator here, such as 0xBAD00002.
enum NVSDK_NGX_Result : unsigned int {
    NVSDK_NGX_Result_Success = 0x1,
    // The failure class: any result whose upper twelve bits are 0xBAD.
    NVSDK_NGX_Result_Fail = 0xBAD00000,
};

enum NVSDK_NGX_Version : unsigned int {
    NVSDK_NGX_Version_API = 0x15,
};

enum NVSDK_NGX_Feature : int {
    // Names the feature both in the discovery record and in the two creation calls.
    NVSDK_NGX_Feature_SuperSampling = 1,
};

enum NVSDK_NGX_EngineType : int {
    NVSDK_NGX_ENGINE_TYPE_CUSTOM = 0,
};

enum NVSDK_NGX_Application_Identifier_Type : int {
    NVSDK_NGX_Application_Identifier_Type_Project_Id = 1,
};

enum NVSDK_NGX_Logging_Level : int {
    NVSDK_NGX_LOGGING_LEVEL_OFF = 0,
};

// A bit set of the reasons why a feature is unsupported; 0 means supported.
enum NVSDK_NGX_Feature_Support_Result : unsigned int {
    NVSDK_NGX_FeatureSupportResult_Supported = 0,
};

enum NVSDK_NGX_Resource_VK_Type : int {
    NVSDK_NGX_RESOURCE_VK_TYPE_VK_IMAGEVIEW = 0,
};

// Set on the feature's creation parameters ("DLSS.Feature.Create.Flags").
enum NVSDK_NGX_DLSS_Feature_Flags : int {
    // The bit positions are the SDK's and are not consecutive: the values are 1, 2, 8 and 64. A
    // flag added here needs the SDK's own bit, not the next free one.
    NVSDK_NGX_DLSS_Feature_Flags_IsHDR = 1 << 0,
    NVSDK_NGX_DLSS_Feature_Flags_MVLowRes = 1 << 1,
    NVSDK_NGX_DLSS_Feature_Flags_DepthInverted = 1 << 3,
    NVSDK_NGX_DLSS_Feature_Flags_AutoExposure = 1 << 6,
};

// "PerfQualityValue" of the feature's creation parameters.
enum NVSDK_NGX_PerfQuality_Value : int {
    // The numbers follow neither the order of quality nor CdpcDlssQuality, and 4 has no name here.
    // The game's performance mode, 3, is 0 in this enum, so a quality has to go through the table
    // in feature.cpp and must not be cast.
    NVSDK_NGX_PerfQuality_Value_MaxPerf = 0,
    NVSDK_NGX_PerfQuality_Value_Balanced = 1,
    NVSDK_NGX_PerfQuality_Value_MaxQuality = 2,
    NVSDK_NGX_PerfQuality_Value_UltraPerformance = 3,
    NVSDK_NGX_PerfQuality_Value_DLAA = 5,
};

// The parameter block and the feature handle are the SDK's own; only pointers to them cross.
struct NVSDK_NGX_Parameter;
struct NVSDK_NGX_Handle;

using NVSDK_NGX_AppLogCallback = void (*)(const char *message, NVSDK_NGX_Logging_Level loggingLevel,
                                          NVSDK_NGX_Feature sourceComponent);
using PFN_NVSDK_NGX_ProgressCallback_C = void (*)(float currentProgress, bool *shouldCancel);

// Path points at an array of Length text pointers. The record owns neither the array nor the
// texts, so both must outlive its use; the bridge keeps a one-entry array in its module state for
// this.
struct NVSDK_NGX_PathListInfo
{
    const wchar_t *const *Path;
    unsigned int Length;
};

struct NVSDK_NGX_LoggingInfo
{
    // The signature has no user pointer, so the bridge's callback finds the game's log function
    // through the module state.
    NVSDK_NGX_AppLogCallback LoggingCallback;
    NVSDK_NGX_Logging_Level MinimumLoggingLevel;
    bool DisableOtherLoggingSinks;
};

// Declared without a definition because the bridge passes just a null pointer for it.
struct NVSDK_NGX_FeatureCommonInfo_Internal;

struct NVSDK_NGX_FeatureCommonInfo
{
    NVSDK_NGX_PathListInfo PathListInfo;
    NVSDK_NGX_FeatureCommonInfo_Internal *InternalData;
    NVSDK_NGX_LoggingInfo LoggingInfo;
};

// Holds pointers to the two texts, so they must stay valid while the record is in use. Four bytes
// of padding follow EngineType, which puts EngineVersion at 16.
struct NVSDK_NGX_ProjectIdDescription
{
    const char *ProjectId;
    NVSDK_NGX_EngineType EngineType;
    const char *EngineVersion;
};

// IdentifierType says which member of v is meant. The pointers inside v need 8-byte alignment, so
// v starts at 8 and the record takes 8 + 24 = 32 bytes.
struct NVSDK_NGX_Application_Identifier
{
    NVSDK_NGX_Application_Identifier_Type IdentifierType;
    union {
        NVSDK_NGX_ProjectIdDescription ProjectDesc;
    } v;
};

// FeatureInfo refers to the common record by address, so that record must stay in place as long as
// this one is used. The bridge points it at the copy in its module state, which does not move.
struct NVSDK_NGX_FeatureDiscoveryInfo
{
    NVSDK_NGX_Version SDKVersion;
    NVSDK_NGX_Feature FeatureID;
    NVSDK_NGX_Application_Identifier Identifier;
    const wchar_t *ApplicationDataPath;
    const NVSDK_NGX_FeatureCommonInfo *FeatureInfo;
};

// Filled in by the SDK. The fields take 4 + 4 + 255 = 263 bytes, rounded up to 264 by the 4-byte
// alignment.
struct NVSDK_NGX_FeatureRequirement
{
    NVSDK_NGX_Feature_Support_Result FeatureSupported;
    unsigned int MinHWArchitecture;
    char MinOSVersion[255];
};

// Has the same 48 bytes as the game's CdpcDlssImageDesc, but with the view first and the image
// second. Copying one over the other as bytes would swap the two handles, so fields must be
// assigned by name.
struct NVSDK_NGX_ImageViewInfo_VK
{
    VkImageView ImageView;
    VkImage Image;
    VkImageSubresourceRange SubresourceRange;
    VkFormat Format;
    unsigned int Width;
    unsigned int Height;
};

// Type selects the union member that is valid. The size is 48 for the view, 4 for Type and 1 for
// ReadWrite, padded from 53 to 56.
struct NVSDK_NGX_Resource_VK
{
    union {
        NVSDK_NGX_ImageViewInfo_VK ImageViewInfo;
    } Resource;
    NVSDK_NGX_Resource_VK_Type Type;
    bool ReadWrite;
};

// These numbers assume 8-byte pointers, so a 32-bit build stops here. Path and Length take 12
// bytes, padded to 16.
static_assert(sizeof(NVSDK_NGX_PathListInfo) == 16);
static_assert(offsetof(NVSDK_NGX_PathListInfo, Path) == 0);
static_assert(offsetof(NVSDK_NGX_PathListInfo, Length) == 8);

static_assert(sizeof(NVSDK_NGX_LoggingInfo) == 16);
static_assert(offsetof(NVSDK_NGX_LoggingInfo, LoggingCallback) == 0);
static_assert(offsetof(NVSDK_NGX_LoggingInfo, MinimumLoggingLevel) == 8);
static_assert(offsetof(NVSDK_NGX_LoggingInfo, DisableOtherLoggingSinks) == 12);

// Adds up without padding: 16 for the path list, 8 for the pointer and 16 for the logging record.
static_assert(sizeof(NVSDK_NGX_FeatureCommonInfo) == 40);
static_assert(offsetof(NVSDK_NGX_FeatureCommonInfo, PathListInfo) == 0);
static_assert(offsetof(NVSDK_NGX_FeatureCommonInfo, InternalData) == 16);
static_assert(offsetof(NVSDK_NGX_FeatureCommonInfo, LoggingInfo) == 24);

static_assert(sizeof(NVSDK_NGX_ProjectIdDescription) == 24);
static_assert(offsetof(NVSDK_NGX_ProjectIdDescription, ProjectId) == 0);
static_assert(offsetof(NVSDK_NGX_ProjectIdDescription, EngineType) == 8);
static_assert(offsetof(NVSDK_NGX_ProjectIdDescription, EngineVersion) == 16);

static_assert(sizeof(NVSDK_NGX_Application_Identifier) == 32);
static_assert(offsetof(NVSDK_NGX_Application_Identifier, IdentifierType) == 0);
static_assert(offsetof(NVSDK_NGX_Application_Identifier, v) == 8);

// The 32-byte identifier starts at 8, after two 4-byte enums, which puts the data path at 40.
static_assert(sizeof(NVSDK_NGX_FeatureDiscoveryInfo) == 56);
static_assert(offsetof(NVSDK_NGX_FeatureDiscoveryInfo, SDKVersion) == 0);
static_assert(offsetof(NVSDK_NGX_FeatureDiscoveryInfo, FeatureID) == 4);
static_assert(offsetof(NVSDK_NGX_FeatureDiscoveryInfo, Identifier) == 8);
static_assert(offsetof(NVSDK_NGX_FeatureDiscoveryInfo, ApplicationDataPath) == 40);
static_assert(offsetof(NVSDK_NGX_FeatureDiscoveryInfo, FeatureInfo) == 48);

static_assert(sizeof(NVSDK_NGX_FeatureRequirement) == 264);
static_assert(offsetof(NVSDK_NGX_FeatureRequirement, FeatureSupported) == 0);
static_assert(offsetof(NVSDK_NGX_FeatureRequirement, MinHWArchitecture) == 4);
static_assert(offsetof(NVSDK_NGX_FeatureRequirement, MinOSVersion) == 8);

static_assert(sizeof(NVSDK_NGX_ImageViewInfo_VK) == 48);
static_assert(offsetof(NVSDK_NGX_ImageViewInfo_VK, ImageView) == 0);
static_assert(offsetof(NVSDK_NGX_ImageViewInfo_VK, Image) == 8);
static_assert(offsetof(NVSDK_NGX_ImageViewInfo_VK, SubresourceRange) == 16);
static_assert(offsetof(NVSDK_NGX_ImageViewInfo_VK, Format) == 36);
static_assert(offsetof(NVSDK_NGX_ImageViewInfo_VK, Width) == 40);
static_assert(offsetof(NVSDK_NGX_ImageViewInfo_VK, Height) == 44);

static_assert(sizeof(NVSDK_NGX_Resource_VK) == 56);
static_assert(offsetof(NVSDK_NGX_Resource_VK, Resource) == 0);
static_assert(offsetof(NVSDK_NGX_Resource_VK, Type) == 48);
static_assert(offsetof(NVSDK_NGX_Resource_VK, ReadWrite) == 52);

extern "C" {

// Takes no Vulkan instance, so the game can learn which extensions are needed before it creates
// one.
NVSDK_NGX_Result
NVSDK_NGX_VULKAN_GetFeatureInstanceExtensionRequirements(const NVSDK_NGX_FeatureDiscoveryInfo *discoveryInfo,
                                                         uint32_t *extensionCount,
                                                         VkExtensionProperties **extensionProperties);

// The verdict on the GPU arrives in supported, apart from the returned result.
NVSDK_NGX_Result NVSDK_NGX_VULKAN_GetFeatureRequirements(VkInstance instance, VkPhysicalDevice physicalDevice,
                                                         const NVSDK_NGX_FeatureDiscoveryInfo *discoveryInfo,
                                                         NVSDK_NGX_FeatureRequirement *supported);

NVSDK_NGX_Result NVSDK_NGX_VULKAN_GetFeatureDeviceExtensionRequirements(
    VkInstance instance, VkPhysicalDevice physicalDevice, const NVSDK_NGX_FeatureDiscoveryInfo *discoveryInfo,
    uint32_t *extensionCount, VkExtensionProperties **extensionProperties);

// Takes the project identity, data path and version as separate arguments, while the queries read
// them from a discovery record.
NVSDK_NGX_Result NVSDK_NGX_VULKAN_Init_with_ProjectID(
    const char *projectId, NVSDK_NGX_EngineType engineType, const char *engineVersion,
    const wchar_t *applicationDataPath, VkInstance instance, VkPhysicalDevice physicalDevice, VkDevice device,
    PFN_vkGetInstanceProcAddr getInstanceProcAddr, PFN_vkGetDeviceProcAddr getDeviceProcAddr,
    const NVSDK_NGX_FeatureCommonInfo *featureInfo, NVSDK_NGX_Version sdkVersion);

NVSDK_NGX_Result NVSDK_NGX_VULKAN_GetCapabilityParameters(NVSDK_NGX_Parameter **parameters);
NVSDK_NGX_Result NVSDK_NGX_VULKAN_AllocateParameters(NVSDK_NGX_Parameter **parameters);
NVSDK_NGX_Result NVSDK_NGX_VULKAN_DestroyParameters(NVSDK_NGX_Parameter *parameters);

// The creation values must already be in the block when this is called; the new handle comes back
// through the last argument.
NVSDK_NGX_Result NVSDK_NGX_VULKAN_CreateFeature(VkCommandBuffer commandBuffer, NVSDK_NGX_Feature feature,
                                                NVSDK_NGX_Parameter *parameters, NVSDK_NGX_Handle **handle);
NVSDK_NGX_Result NVSDK_NGX_VULKAN_CreateFeature1(VkDevice device, VkCommandBuffer commandBuffer,
                                                 NVSDK_NGX_Feature feature, NVSDK_NGX_Parameter *parameters,
                                                 NVSDK_NGX_Handle **handle);
// The bridge passes null for progressCallback. The commands go into the given command buffer, so a
// success result does not mean that the GPU has finished the work.
NVSDK_NGX_Result NVSDK_NGX_VULKAN_EvaluateFeature_C(VkCommandBuffer commandBuffer,
                                                    const NVSDK_NGX_Handle *handle,
                                                    const NVSDK_NGX_Parameter *parameters,
                                                    PFN_NVSDK_NGX_ProgressCallback_C progressCallback);
NVSDK_NGX_Result NVSDK_NGX_VULKAN_ReleaseFeature(NVSDK_NGX_Handle *handle);
// Needs the device, so it has to run before the game destroys it.
NVSDK_NGX_Result NVSDK_NGX_VULKAN_Shutdown1(VkDevice device);

// C linkage allows no overloads, so the value's type is part of the name. A mismatched setter can
// still compile, because C++ converts the argument: 0.5f given to SetI arrives as 0.
void NVSDK_NGX_Parameter_SetUI(NVSDK_NGX_Parameter *parameters, const char *name, unsigned int value);
void NVSDK_NGX_Parameter_SetI(NVSDK_NGX_Parameter *parameters, const char *name, int value);
void NVSDK_NGX_Parameter_SetF(NVSDK_NGX_Parameter *parameters, const char *name, float value);
void NVSDK_NGX_Parameter_SetVoidPointer(NVSDK_NGX_Parameter *parameters, const char *name, void *value);
NVSDK_NGX_Result NVSDK_NGX_Parameter_GetI(NVSDK_NGX_Parameter *parameters, const char *name, int *value);

} // extern "C"
