#ifndef CDPC_DLSS_H
#define CDPC_DLSS_H

/*
 * The upscaler bridge as the game sees it. The game loads the library, looks up its one export
 * CdpcDlssGetApi and calls everything else through the table it returns. Every entry point
 * returns 1 for success and 0 for failure; failures are described through the log callback.
 * The entry points must not be called at the same time from two threads.
 *
 * Order of use: configure (may be repeated), queryInstanceExtensions, queryDeviceExtensions,
 * initialize, createFeature (again whenever sizes, quality or preset change), evaluate once a
 * frame, releaseFeature, and shutdown while the Vulkan device still exists. A game calls
 * shutdown after any initialize that reached the SDK, whatever initialize returned.
 */

#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#include <vulkan/vulkan_core.h>

#if defined(_WIN32)
#if defined(CDPC_DLSS_BUILDING)
#define CDPC_DLSS_EXPORT __declspec(dllexport)
#else
#define CDPC_DLSS_EXPORT __declspec(dllimport)
#endif
#else
#define CDPC_DLSS_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef enum CdpcDlssLogLevel { CdpcDlssLogInfo = 0, CdpcDlssLogError = 1 } CdpcDlssLogLevel;

typedef enum CdpcDlssQuality {
    CdpcDlssQualityDlaa = 0,
    CdpcDlssQualityQuality = 1,
    CdpcDlssQualityBalanced = 2,
    CdpcDlssQualityPerformance = 3,
    CdpcDlssQualityUltraPerformance = 4
} CdpcDlssQuality;

/* level is a CdpcDlssLogLevel; text has at most 1023 characters and is valid during the call. */
typedef void (*CdpcDlssLogFn)(int32_t level, const char *text);

typedef struct CdpcDlssCreateParams
{
    uint32_t renderWidth;
    uint32_t renderHeight;
    uint32_t outputWidth;
    uint32_t outputHeight;
    int32_t quality; /* a CdpcDlssQuality; below 0 counts as 0, above 4 as 4 */
    int32_t depthInverted;
    uint32_t preset; /* passed unchanged to every render preset hint */
    int32_t hdr;     /* non-zero: HDR colour input with automatic exposure */
} CdpcDlssCreateParams;

typedef struct CdpcDlssImageDesc
{
    VkImage image;
    VkImageView view; /* a view of image */
    VkImageSubresourceRange subresourceRange;
    VkFormat format;
    uint32_t width;
    uint32_t height;
} CdpcDlssImageDesc;

/* 220 bytes with no padding at its end: the library reads exactly these bytes, from their byte
   offsets, so the record may sit at any address. */
#pragma pack(push, 4)
typedef struct CdpcDlssEvalParams
{
    CdpcDlssImageDesc color;         /* at render size */
    CdpcDlssImageDesc depth;         /* at render size */
    CdpcDlssImageDesc motionVectors; /* at render size, without jitter */
    CdpcDlssImageDesc output;        /* at output size; the only image written */
    float jitterOffsetX;
    float jitterOffsetY;
    int32_t reset; /* non-zero: discard the upscaler's history for this frame */
    float frameTimeDeltaMs;
    float motionVectorScaleX; /* 0 means 1 */
    float motionVectorScaleY; /* 0 means 1 */
    float preExposure;        /* a value that is not greater than 0 means 1 */
} CdpcDlssEvalParams;
#pragma pack(pop)

typedef int32_t (*CdpcDlssConfigureFn)(const wchar_t *searchPath, const wchar_t *dataPath, CdpcDlssLogFn log);
typedef int32_t (*CdpcDlssQueryInstanceExtensionsFn)(uint32_t *count, VkExtensionProperties **extensions);
typedef int32_t (*CdpcDlssQueryDeviceExtensionsFn)(VkInstance instance, VkPhysicalDevice physicalDevice,
                                                   uint32_t *count, VkExtensionProperties **extensions);
typedef int32_t (*CdpcDlssInitializeFn)(VkInstance instance, VkPhysicalDevice physicalDevice, VkDevice device,
                                        PFN_vkGetInstanceProcAddr getInstanceProcAddr,
                                        PFN_vkGetDeviceProcAddr getDeviceProcAddr);
typedef int32_t (*CdpcDlssCreateFeatureFn)(VkCommandBuffer commandBuffer, const CdpcDlssCreateParams *params);
typedef int32_t (*CdpcDlssEvaluateFn)(VkCommandBuffer commandBuffer, const CdpcDlssEvalParams *params);
typedef void (*CdpcDlssReleaseFeatureFn)(void);
typedef void (*CdpcDlssShutdownFn)(void);

/* The extension arrays handed back belong to the SDK: read them, never free them. */
typedef struct CdpcDlssApi
{
    uint64_t version; /* 1 */
    CdpcDlssConfigureFn configure;
    CdpcDlssQueryInstanceExtensionsFn queryInstanceExtensions;
    CdpcDlssQueryDeviceExtensionsFn queryDeviceExtensions;
    CdpcDlssInitializeFn initialize;
    CdpcDlssCreateFeatureFn createFeature;
    CdpcDlssEvaluateFn evaluate;
    CdpcDlssReleaseFeatureFn releaseFeature;
    CdpcDlssShutdownFn shutdown;
} CdpcDlssApi;

typedef const CdpcDlssApi *(*CdpcDlssGetApiFn)(void);

/* The same table on every call, never null, usable before configure. */
CDPC_DLSS_EXPORT const CdpcDlssApi *CdpcDlssGetApi(void);

#ifdef __cplusplus
} /* extern "C" */
#define CDPC_DLSS_STATIC_ASSERT(condition) static_assert(condition, #condition)
#else
#define CDPC_DLSS_STATIC_ASSERT(condition) _Static_assert(condition, #condition)
#endif

/* Both sides are built apart: these widths and offsets are the interface. */
CDPC_DLSS_STATIC_ASSERT(sizeof(CdpcDlssApi) == 72);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, configure) == 8);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, queryInstanceExtensions) == 16);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, queryDeviceExtensions) == 24);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, initialize) == 32);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, createFeature) == 40);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, evaluate) == 48);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, releaseFeature) == 56);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssApi, shutdown) == 64);

CDPC_DLSS_STATIC_ASSERT(sizeof(CdpcDlssCreateParams) == 32);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssCreateParams, renderHeight) == 4);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssCreateParams, outputWidth) == 8);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssCreateParams, outputHeight) == 12);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssCreateParams, quality) == 16);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssCreateParams, depthInverted) == 20);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssCreateParams, preset) == 24);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssCreateParams, hdr) == 28);

CDPC_DLSS_STATIC_ASSERT(sizeof(CdpcDlssImageDesc) == 48);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssImageDesc, view) == 8);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssImageDesc, subresourceRange) == 16);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssImageDesc, format) == 36);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssImageDesc, width) == 40);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssImageDesc, height) == 44);

CDPC_DLSS_STATIC_ASSERT(sizeof(CdpcDlssEvalParams) == 220);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, depth) == 48);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, motionVectors) == 96);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, output) == 144);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, jitterOffsetX) == 192);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, jitterOffsetY) == 196);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, reset) == 200);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, frameTimeDeltaMs) == 204);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, motionVectorScaleX) == 208);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, motionVectorScaleY) == 212);
CDPC_DLSS_STATIC_ASSERT(offsetof(CdpcDlssEvalParams, preExposure) == 216);

#undef CDPC_DLSS_STATIC_ASSERT

#endif /* CDPC_DLSS_H */
