/*
 * Turns the game's creation and evaluation records into named values in an SDK parameter block,
 * and creates, runs and releases the upscaling feature that uses it. Creation allocates and fills
 * the block, then stores the block, the handle and the record in the module state. Evaluation
 * refills that same block and runs the stored handle, so it is refused until a creation has
 * succeeded. Release gives up the handle and then the block, and creation starts with it, so the
 * module state holds at most one feature at a time.
 */
#include "bridge.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

namespace CdpcDlss {

namespace {

// The game's records are read from their byte offsets, never through the C structs: an
// evaluation record may sit at any address, and its last byte may be the last readable one.
template <typename Value> Value readAt(const unsigned char *record, std::size_t offset) noexcept
{
    // Copying bytes needs no alignment, so the record may start at an odd address; Value has to be
    // trivially copyable. Reading the float at offset 216 touches bytes 216 to 219, the last four
    // of a 220-byte evaluation record.
    Value value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

// Copies all 32 bytes into an aligned local, so the later steps neither depend on the address of
// the game's record nor read it again.
CdpcDlssCreateParams readCreateParams(const CdpcDlssCreateParams *params) noexcept
{
    static_assert(sizeof(CdpcDlssCreateParams) == 32);
    CdpcDlssCreateParams copy;
    std::memcpy(&copy, params, sizeof copy);
    return copy;
}

// The offset picks one of the four 48-byte images, at 0, 48, 96 and 144. The returned copy is
// aligned for its 8-byte handles even where the packed record is not.
CdpcDlssImageDesc readImage(const unsigned char *record, std::size_t offset) noexcept
{
    return readAt<CdpcDlssImageDesc>(record, offset);
}

// Indexed by CdpcDlssQuality, so the entries must stay in that enum's order. The SDK numbers its
// modes differently: 0 to 4 here give 5, 2, 1, 0 and 3.
constexpr int32_t perfQualityValues[] = {
    NVSDK_NGX_PerfQuality_Value_DLAA,
    NVSDK_NGX_PerfQuality_Value_MaxQuality,
    NVSDK_NGX_PerfQuality_Value_Balanced,
    NVSDK_NGX_PerfQuality_Value_MaxPerf,
    NVSDK_NGX_PerfQuality_Value_UltraPerformance,
};

int32_t perfQualityValue(int32_t quality) noexcept
{
    // The clamp keeps the index inside the table: -3 becomes 0 and yields the DLAA value 5, while
    // 9 becomes 4 and yields the UltraPerformance value 3.
    const int32_t clamped = quality < CdpcDlssQualityDlaa               ? CdpcDlssQualityDlaa
                            : quality > CdpcDlssQualityUltraPerformance ? CdpcDlssQualityUltraPerformance
                                                                        : quality;
    return perfQualityValues[clamped];
}

int32_t creationFlags(const CdpcDlssCreateParams &params) noexcept
{
    // Set in every case, because the game delivers motion vectors at render size. With inverted
    // depth and HDR as well the result is 2 + 8 + 1 + 64 = 75.
    int32_t flags = NVSDK_NGX_DLSS_Feature_Flags_MVLowRes;
    if (params.depthInverted != 0)
        flags |= NVSDK_NGX_DLSS_Feature_Flags_DepthInverted;
    // HDR brings automatic exposure with it; the evaluation passes a null ExposureTexture, so no
    // exposure image is supplied.
    if (params.hdr != 0)
        flags |= NVSDK_NGX_DLSS_Feature_Flags_IsHDR | NVSDK_NGX_DLSS_Feature_Flags_AutoExposure;
    return flags;
}

void setCreationValues(NVSDK_NGX_Parameter *parameters, const CdpcDlssCreateParams &params) noexcept
{
    static constexpr const char *presetHints[] = {
        "DLSS.Hint.Render.Preset.DLAA",
        "DLSS.Hint.Render.Preset.Quality",
        "DLSS.Hint.Render.Preset.Balanced",
        "DLSS.Hint.Render.Preset.Performance",
        "DLSS.Hint.Render.Preset.UltraPerformance",
        "DLSS.Hint.Render.Preset.UltraQuality",
    };
    // Each quality mode has its own hint, so the same preset is written to all six and applies
    // whichever mode the quality value selects.
    for (const char *hint : presetHints)
        NVSDK_NGX_Parameter_SetUI(parameters, hint, params.preset);
    NVSDK_NGX_Parameter_SetUI(parameters, "CreationNodeMask", 1);
    NVSDK_NGX_Parameter_SetUI(parameters, "VisibilityNodeMask", 1);
    NVSDK_NGX_Parameter_SetUI(parameters, "Width", params.renderWidth);
    NVSDK_NGX_Parameter_SetUI(parameters, "Height", params.renderHeight);
    NVSDK_NGX_Parameter_SetUI(parameters, "OutWidth", params.outputWidth);
    NVSDK_NGX_Parameter_SetUI(parameters, "OutHeight", params.outputHeight);
    // The SDK gets the mapped and clamped value here, while the stored record and the log line
    // keep the number the game passed.
    NVSDK_NGX_Parameter_SetI(parameters, "PerfQualityValue", perfQualityValue(params.quality));
    NVSDK_NGX_Parameter_SetI(parameters, "DLSS.Feature.Create.Flags", creationFlags(params));
    NVSDK_NGX_Parameter_SetI(parameters, "DLSS.Enable.Output.Subrects", 0);
}

// Zero-initialises the record and then assigns field by field, since the SDK's view record puts
// the view before the image and the game's description has them the other way round. Type tells
// the SDK that the union holds an image view.
NVSDK_NGX_Resource_VK toNgxResource(const CdpcDlssImageDesc &image, bool readWrite) noexcept
{
    NVSDK_NGX_Resource_VK resource{};
    NVSDK_NGX_ImageViewInfo_VK &view = resource.Resource.ImageViewInfo;
    view.ImageView = image.view;
    view.Image = image.image;
    view.SubresourceRange = image.subresourceRange;
    view.Format = image.format;
    view.Width = image.width;
    view.Height = image.height;
    resource.Type = NVSDK_NGX_RESOURCE_VK_TYPE_VK_IMAGEVIEW;
    resource.ReadWrite = readWrite;
    return resource;
}

// Negative zero equals 0 as well; a NaN passes unchanged.
float motionVectorScale(float scale) noexcept
{
    return scale == 0.0f ? 1.0f : scale;
}

// Anything that is not greater than 0, a NaN included, means 1.
float preExposure(float exposure) noexcept
{
    return exposure > 0.0f ? exposure : 1.0f;
}

// Writes an explicit null for inputs the bridge does not supply, so the block has a definite value
// under each of these names.
void setNullResources(NVSDK_NGX_Parameter *parameters, std::initializer_list<const char *> names) noexcept
{
    for (const char *name : names)
        NVSDK_NGX_Parameter_SetVoidPointer(parameters, name, nullptr);
}

// Refills the whole set of evaluation values, because the block is reused from one evaluation to
// the next. It reads the game's record by offset and takes the render size from the creation
// record.
void setEvaluationValues(NVSDK_NGX_Parameter *parameters, const unsigned char *record) noexcept
{
    EvaluationResources &resources = state.resources;
    // The block receives addresses, not copies. The caller must have filled state.resources before
    // the SDK evaluates, and the next evaluation overwrites the same four records.
    NVSDK_NGX_Parameter_SetVoidPointer(parameters, "Color", &resources.color);
    NVSDK_NGX_Parameter_SetVoidPointer(parameters, "Output", &resources.output);
    NVSDK_NGX_Parameter_SetVoidPointer(parameters, "Depth", &resources.depth);
    NVSDK_NGX_Parameter_SetVoidPointer(parameters, "MotionVectors", &resources.motionVectors);
    NVSDK_NGX_Parameter_SetF(parameters, "Jitter.Offset.X",
                             readAt<float>(record, offsetof(CdpcDlssEvalParams, jitterOffsetX)));
    NVSDK_NGX_Parameter_SetF(parameters, "Jitter.Offset.Y",
                             readAt<float>(record, offsetof(CdpcDlssEvalParams, jitterOffsetY)));
    NVSDK_NGX_Parameter_SetF(parameters, "Sharpness", 0.0f);
    NVSDK_NGX_Parameter_SetI(parameters, "Reset",
                             readAt<int32_t>(record, offsetof(CdpcDlssEvalParams, reset)));
    // A scale of 0 becomes 1, but a negative one passes through: -1 stays -1. The pre-exposure
    // further down differs, as -1 becomes 1 there.
    NVSDK_NGX_Parameter_SetF(
        parameters, "MV.Scale.X",
        motionVectorScale(readAt<float>(record, offsetof(CdpcDlssEvalParams, motionVectorScaleX))));
    NVSDK_NGX_Parameter_SetF(
        parameters, "MV.Scale.Y",
        motionVectorScale(readAt<float>(record, offsetof(CdpcDlssEvalParams, motionVectorScaleY))));
    setNullResources(parameters,
                     {"TransparencyMask", "ExposureTexture", "DLSS.Input.Bias.Current.Color.Mask",
                      "GBuffer.Albedo", "GBuffer.Roughness", "GBuffer.Metallic", "GBuffer.Specular",
                      "GBuffer.Subsurface", "GBuffer.Normals", "GBuffer.ShadingModelId", "GBuffer.MaterialId",
                      "GBuffer.Attrib.8", "GBuffer.Attrib.9", "GBuffer.Attrib.10", "GBuffer.Attrib.11",
                      "GBuffer.Attrib.12", "GBuffer.Attrib.13", "GBuffer.Attrib.14", "GBuffer.Attrib.15"});
    NVSDK_NGX_Parameter_SetUI(parameters, "TonemapperType", 0);
    setNullResources(parameters, {"MotionVectors3D", "IsParticleMask", "AnimatedTextureMask", "DepthHighRes",
                                  "Position.ViewSpace"});
    NVSDK_NGX_Parameter_SetF(parameters, "FrameTimeDeltaInMsec",
                             readAt<float>(record, offsetof(CdpcDlssEvalParams, frameTimeDeltaMs)));
    setNullResources(parameters, {"RayTracingHitDistance", "MotionVectorsReflection"});
    static constexpr const char *subrectBases[] = {
        "DLSS.Input.Color.Subrect.Base.X",
        "DLSS.Input.Color.Subrect.Base.Y",
        "DLSS.Input.Depth.Subrect.Base.X",
        "DLSS.Input.Depth.Subrect.Base.Y",
        "DLSS.Input.MV.Subrect.Base.X",
        "DLSS.Input.MV.Subrect.Base.Y",
        "DLSS.Input.Translucency.Subrect.Base.X",
        "DLSS.Input.Translucency.Subrect.Base.Y",
        "DLSS.Input.Bias.Current.Color.Subrect.Base.X",
        "DLSS.Input.Bias.Current.Color.Subrect.Base.Y",
        "DLSS.Output.Subrect.Base.X",
        "DLSS.Output.Subrect.Base.Y",
    };
    // Zero bases place every region at the top left corner of its image, so the game has to render
    // into that corner when an image is larger than the region.
    for (const char *name : subrectBases)
        NVSDK_NGX_Parameter_SetUI(parameters, name, 0);
    // The region size is the one given at creation. After creating with 1280x720, evaluations use
    // 1280x720 whatever width and height the image descriptions state, so a new render size needs
    // a new feature.
    NVSDK_NGX_Parameter_SetUI(parameters, "DLSS.Render.Subrect.Dimensions.Width",
                              state.createdParams.renderWidth);
    NVSDK_NGX_Parameter_SetUI(parameters, "DLSS.Render.Subrect.Dimensions.Height",
                              state.createdParams.renderHeight);
    NVSDK_NGX_Parameter_SetF(parameters, "DLSS.Pre.Exposure",
                             preExposure(readAt<float>(record, offsetof(CdpcDlssEvalParams, preExposure))));
    NVSDK_NGX_Parameter_SetF(parameters, "DLSS.Exposure.Scale", 1.0f);
    NVSDK_NGX_Parameter_SetI(parameters, "DLSS.Indicator.Invert.X.Axis", 0);
    NVSDK_NGX_Parameter_SetI(parameters, "DLSS.Indicator.Invert.Y.Axis", 0);
}

} // namespace

int32_t CdpcDlssCreateFeature(VkCommandBuffer commandBuffer, const CdpcDlssCreateParams *params) noexcept
{
    // A call refused here leaves an existing feature usable. Past the release below, a failure
    // leaves no feature at all.
    if (!params || !state.ngxInitialized || !state.capabilityParameters)
        return 0;
    const CdpcDlssCreateParams record = readCreateParams(params);
    // The stored block and handle are about to be replaced; without this release the old ones
    // would be lost undestroyed. On a first creation both are null and nothing happens.
    CdpcDlssReleaseFeature();

    // Kept only on success: what a failing SDK call wrote is not ours to use or destroy.
    NVSDK_NGX_Parameter *parameters = nullptr;
    if (!checkNgxResult("Parameter allocation", NVSDK_NGX_VULKAN_AllocateParameters(&parameters)))
        return 0;
    // Stored before the feature exists, so that if creation fails the block is still held and the
    // next release or creation destroys it.
    state.featureParameters = parameters;
    setCreationValues(parameters, record);

    NVSDK_NGX_Handle *handle = nullptr;
    // When the device is known it is passed explicitly; otherwise the SDK gets just the command
    // buffer.
    const NVSDK_NGX_Result result =
        state.device != VK_NULL_HANDLE
            ? NVSDK_NGX_VULKAN_CreateFeature1(state.device, commandBuffer, NVSDK_NGX_Feature_SuperSampling,
                                              parameters, &handle)
            : NVSDK_NGX_VULKAN_CreateFeature(commandBuffer, NVSDK_NGX_Feature_SuperSampling, parameters,
                                             &handle);
    // The result is tested first, so a failing one is logged. A missing handle counts as failure
    // too, and featureHandle then stays null, which makes evaluations return 0.
    if (!checkNgxResult("DLSS feature creation", result) || !handle)
        return 0;
    state.featureHandle = handle;
    state.createdParams = record;
    logFeatureCreated(record.renderWidth, record.renderHeight, record.outputWidth, record.outputHeight,
                      record.quality, record.preset);
    return 1;
}

int32_t CdpcDlssEvaluate(VkCommandBuffer commandBuffer, const CdpcDlssEvalParams *params) noexcept
{
    // Both are tested because a failed creation can leave a block without a handle.
    if (!params || !state.featureHandle || !state.featureParameters)
        return 0;
    // Viewed as bytes because using the struct's members would assume an alignment the record need
    // not have.
    const auto *record = reinterpret_cast<const unsigned char *>(params);
    EvaluationResources &resources = state.resources;
    resources.color = toNgxResource(readImage(record, offsetof(CdpcDlssEvalParams, color)), false);
    resources.depth = toNgxResource(readImage(record, offsetof(CdpcDlssEvalParams, depth)), false);
    resources.motionVectors =
        toNgxResource(readImage(record, offsetof(CdpcDlssEvalParams, motionVectors)), false);
    // The output is the one image marked as writable; the three inputs are passed as read-only.
    resources.output = toNgxResource(readImage(record, offsetof(CdpcDlssEvalParams, output)), true);
    setEvaluationValues(state.featureParameters, record);
    return checkNgxResult("DLSS evaluation",
                          NVSDK_NGX_VULKAN_EvaluateFeature_C(commandBuffer, state.featureHandle,
                                                             state.featureParameters, nullptr))
               ? 1
               : 0;
}

// Gives up the handle before the block it was created with. Both pointers end up null, so a
// repeated call does nothing. createdParams keeps its old values, which go unread until another
// creation succeeds, since evaluation needs a handle.
void CdpcDlssReleaseFeature() noexcept
{
    if (state.featureHandle) {
        NVSDK_NGX_VULKAN_ReleaseFeature(state.featureHandle);
        state.featureHandle = nullptr;
    }
    destroyParameters(state.featureParameters);
}

// Takes the pointer by reference so that the caller's own variable becomes null and the block
// cannot be destroyed twice through it.
void destroyParameters(NVSDK_NGX_Parameter *&parameters) noexcept
{
    if (parameters) {
        NVSDK_NGX_VULKAN_DestroyParameters(parameters);
        parameters = nullptr;
    }
}

} // namespace CdpcDlss
