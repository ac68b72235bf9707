#include "bridgetest.h"
#include "guardedmemory.h"

#include "ngx_standin.h"

#include <doctest/doctest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Creation from 1280x720 to 2560x1440 with depth inversion, HDR and preset all 0. creationCalls(),
// featureCreated and the sizes in frame() repeat these numbers, so they have to change together.
const CdpcDlssCreateParams defaultCreate{1280, 720, 2560, 1440, CdpcDlssQualityQuality, 0, 0, 0};

// The view's handle is the image's plus one, so callers keep their base values apart (0x2000,
// 0x2010 and so on) and swapping an image for its view, or one image for another, shows in the
// recorded text. The range covers one mip level and one layer, both from 0.
CdpcDlssImageDesc image(std::uintptr_t handles, VkImageAspectFlags aspect, VkFormat format, uint32_t width,
                        uint32_t height)
{
    return {fakeHandle<VkImage>(handles),
            fakeHandle<VkImageView>(handles + 1),
            {aspect, 0, 1, 0, 1},
            format,
            width,
            height};
}

// One frame at the default creation's sizes, with a value of its own in every field.
CdpcDlssEvalParams frame()
{
    CdpcDlssEvalParams params{};
    params.color = image(0x2000, VK_IMAGE_ASPECT_COLOR_BIT, VK_FORMAT_R16G16B16A16_SFLOAT, 1280, 720);
    params.depth = image(0x2010, VK_IMAGE_ASPECT_DEPTH_BIT, VK_FORMAT_D32_SFLOAT, 1280, 720);
    params.motionVectors = image(0x2020, VK_IMAGE_ASPECT_COLOR_BIT, VK_FORMAT_R16G16_SFLOAT, 1280, 720);
    params.output = image(0x2030, VK_IMAGE_ASPECT_COLOR_BIT, VK_FORMAT_R16G16B16A16_SFLOAT, 2560, 1440);
    // Quarters, eighths and halves are exact in binary floating point, so the recorded text of
    // these values is "0.25", "-0.125", "16.5" and "0.5" with no rounding digits. The two offsets
    // differ in size and sign, which exposes swapped axes.
    params.jitterOffsetX = 0.25f;
    params.jitterOffsetY = -0.125f;
    params.reset = 1;
    params.frameTimeDeltaMs = 16.5f;
    params.motionVectorScaleX = -1280.0f;
    params.motionVectorScaleY = -720.0f;
    params.preExposure = 0.5f;
    return params;
}

std::string resourceText(std::uintptr_t handles, int aspect, int format, const char *size, int readWrite)
{
    return "{view=" + pointerText(reinterpret_cast<const void *>(handles + 1)) +
           " image=" + pointerText(reinterpret_cast<const void *>(handles)) +
           " range=" + std::to_string(aspect) + "/0/1/0/1 format=" + std::to_string(format) +
           " size=" + size + " type=0 rw=" + std::to_string(readWrite) + "}";
}

// The bridge after a successful initialise with capability parameters P1.
class InitialisedBridge : public ConfiguredBridge
{
public:
    // REQUIRE ends the test case when initialise fails, so the tests that use this class can rely
    // on a ready SDK and on P1 being taken. Passing VK_NULL_HANDLE gives a bridge without a
    // device.
    explicit InitialisedBridge(VkDevice device = gameDevice) { REQUIRE(initialize(api(), device) == 1); }
    int32_t create(const CdpcDlssCreateParams &params = defaultCreate) const
    {
        return api().createFeature(gameCommands, &params);
    }
    int32_t evaluate(const CdpcDlssEvalParams &params = frame()) const
    {
        return api().evaluate(gameCommands, &params);
    }
};

// One setter call as recorded. The kind completes the function name: "UI", "I", "F" or
// "VoidPointer", so a value sent through a setter of another type fails the comparison even when
// its digits agree.
std::string set(const char *kind, const std::string &block, const std::string &name, const std::string &value)
{
    return std::string("NVSDK_NGX_Parameter_Set") + kind + "(" + block + ", " + name + ", " + value + ")";
}

// The 17 calls of a creation with defaultCreate on a bridge that has gameDevice: one allocation,
// six preset hints, nine further values and the creation itself. The order counts, because callers
// compare whole vectors. For another record or a null device, use sentValue() or compare single
// lines instead.
std::vector<std::string> creationCalls(const std::string &block)
{
    std::vector<std::string> calls{"NVSDK_NGX_VULKAN_AllocateParameters(out=set)"};
    for (const char *hint :
         {"DLAA", "Quality", "Balanced", "Performance", "UltraPerformance", "UltraQuality"})
        calls.push_back(set("UI", block, std::string("DLSS.Hint.Render.Preset.") + hint, "0"));
    // Quality 1 is expected as the SDK's value 2, and flags 2 is what remains with neither
    // inverted depth nor HDR. The creation comes last, since the block must be filled before the
    // SDK reads it.
    const std::vector<std::string> rest = {
        set("UI", block, "CreationNodeMask", "1"),
        set("UI", block, "VisibilityNodeMask", "1"),
        set("UI", block, "Width", "1280"),
        set("UI", block, "Height", "720"),
        set("UI", block, "OutWidth", "2560"),
        set("UI", block, "OutHeight", "1440"),
        set("I", block, "PerfQualityValue", "2"),
        set("I", block, "DLSS.Feature.Create.Flags", "2"),
        set("I", block, "DLSS.Enable.Output.Subrects", "0"),
        "NVSDK_NGX_VULKAN_CreateFeature1(device=" + handleText(gameDevice) +
            " commands=" + handleText(gameCommands) + " feature=1 parameters=" + block + " out=set)",
    };
    calls.insert(calls.end(), rest.begin(), rest.end());
    return calls;
}

// The 57 calls of one evaluation with frame() after a creation with defaultCreate. Block and
// handle are the names the creation got, "P2" and "H1" for the first one. Every setter has to come
// before the final evaluation call that uses the block.
std::vector<std::string> evaluationCalls(const std::string &block, const std::string &handle)
{
    std::vector<std::string> calls = {
        set("VoidPointer", block, "Color", resourceText(0x2000, 1, 97, "1280x720", 0)),
        set("VoidPointer", block, "Output", resourceText(0x2030, 1, 97, "2560x1440", 1)),
        set("VoidPointer", block, "Depth", resourceText(0x2010, 2, 126, "1280x720", 0)),
        set("VoidPointer", block, "MotionVectors", resourceText(0x2020, 1, 83, "1280x720", 0)),
        set("F", block, "Jitter.Offset.X", "0.25"),
        set("F", block, "Jitter.Offset.Y", "-0.125"),
        set("F", block, "Sharpness", "0"),
        set("I", block, "Reset", "1"),
        set("F", block, "MV.Scale.X", "-1280"),
        set("F", block, "MV.Scale.Y", "-720"),
    };
    // Inputs that the game's record has no field for are still written, as null. They are part of
    // the expected sequence, so leaving one out shifts the lines after it and fails the
    // comparison.
    for (const char *name :
         {"TransparencyMask", "ExposureTexture", "DLSS.Input.Bias.Current.Color.Mask", "GBuffer.Albedo",
          "GBuffer.Roughness", "GBuffer.Metallic", "GBuffer.Specular", "GBuffer.Subsurface",
          "GBuffer.Normals", "GBuffer.ShadingModelId", "GBuffer.MaterialId", "GBuffer.Attrib.8",
          "GBuffer.Attrib.9", "GBuffer.Attrib.10", "GBuffer.Attrib.11", "GBuffer.Attrib.12",
          "GBuffer.Attrib.13", "GBuffer.Attrib.14", "GBuffer.Attrib.15"})
        calls.push_back(set("VoidPointer", block, name, "null"));
    calls.push_back(set("UI", block, "TonemapperType", "0"));
    for (const char *name :
         {"MotionVectors3D", "IsParticleMask", "AnimatedTextureMask", "DepthHighRes", "Position.ViewSpace"})
        calls.push_back(set("VoidPointer", block, name, "null"));
    calls.push_back(set("F", block, "FrameTimeDeltaInMsec", "16.5"));
    for (const char *name : {"RayTracingHitDistance", "MotionVectorsReflection"})
        calls.push_back(set("VoidPointer", block, name, "null"));
    // Five inputs with two axes each give ten zero offsets: images are read from their upper left
    // corner. X comes before Y within each input.
    for (const char *input : {"Color", "Depth", "MV", "Translucency", "Bias.Current.Color"}) {
        for (const char *axis : {"X", "Y"})
            calls.push_back(
                set("UI", block, std::string("DLSS.Input.") + input + ".Subrect.Base." + axis, "0"));
    }
    for (const char *axis : {"X", "Y"})
        calls.push_back(set("UI", block, std::string("DLSS.Output.Subrect.Base.") + axis, "0"));
    // The dimensions are the render size of the creation, which equals the colour image's size in
    // frame(); the test of the render sub-rectangle tells the two apart.
    const std::vector<std::string> rest = {
        set("UI", block, "DLSS.Render.Subrect.Dimensions.Width", "1280"),
        set("UI", block, "DLSS.Render.Subrect.Dimensions.Height", "720"),
        set("F", block, "DLSS.Pre.Exposure", "0.5"),
        set("F", block, "DLSS.Exposure.Scale", "1"),
        set("I", block, "DLSS.Indicator.Invert.X.Axis", "0"),
        set("I", block, "DLSS.Indicator.Invert.Y.Axis", "0"),
        "NVSDK_NGX_VULKAN_EvaluateFeature_C(commands=" + handleText(gameCommands) + " handle=" + handle +
            " parameters=" + block + " progress=null)",
    };
    calls.insert(calls.end(), rest.begin(), rest.end());
    return calls;
}

// The value the last call that set the named value gave it.
std::string sentValue(const std::string &name)
{
    // Walks the record backwards, so after several creations or evaluations the newest value wins.
    const std::vector<std::string> calls = sdkCalls();
    // The separators on both sides make the name match as a whole: "Width" finds neither
    // "OutWidth" nor "DLSS.Render.Subrect.Dimensions.Width".
    const std::string marker = ", " + name + ", ";
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        const std::size_t at = call->find(marker);
        // The first test accepts setter calls only, by their prefix. The length leaves out the
        // closing parenthesis: in "(P2, Width, 1280)" the marker takes nine characters, and four
        // of the five after it remain, "1280".
        if (call->rfind("NVSDK_NGX_Parameter_Set", 0) == 0 && at != std::string::npos)
            return call->substr(at + marker.size(), call->size() - at - marker.size() - 1);
    }
    return "(not set)";
}

// The one message that a successful creation with defaultCreate logs. The quality in it is the
// game's number 1, not the 2 that the SDK is sent.
const Message featureCreated{CdpcDlssLogInfo, "DLSS 1280x720 -> 2560x1440, quality 1, preset 0"};

} // namespace

// Compares the complete record of one session in a single check, so an extra, missing or reordered
// SDK call anywhere between configure and shutdown fails it.
TEST_CASE("the whole road from configure to shutdown")
{
    LoadedBridge bridge;
    const CdpcDlssApi &api = bridge.api();
    REQUIRE(api.configure(L"search", L"data", collectMessage) == 1);
    // Both queries get the same count variable because the expected texts contain its address.
    uint32_t count = 0;
    VkExtensionProperties *list = nullptr;
    REQUIRE(api.queryInstanceExtensions(&count, &list) == 1);
    REQUIRE(api.queryDeviceExtensions(gameInstance, gamePhysicalDevice, &count, &list) == 1);
    REQUIRE(initialize(api) == 1);
    REQUIRE(api.createFeature(gameCommands, &defaultCreate) == 1);
    const CdpcDlssEvalParams params = frame();
    REQUIRE(api.evaluate(gameCommands, &params) == 1);
    api.releaseFeature();
    api.shutdown();

    // 10 values from the frame, 19 nulls, 1 tonemapper, 5 nulls, 1 frame time, 2 nulls, 12 offsets
    // and 7 closing lines make 57. The fixed number catches a helper that loses or gains a line.
    CHECK(evaluationCalls("P2", "H1").size() == 57);
    // The feature is released before the block it was created with is destroyed, and both go
    // before the shutdown calls. As releaseFeature has already dropped P2, shutdown must not
    // destroy it again.
    CHECK(sdkCalls() ==
          joined({{instanceQueryText(&count), requirementQueryText(), deviceQueryText(&count)},
                  initialiseCalls(),
                  creationCalls("P2"),
                  evaluationCalls("P2", "H1"),
                  {"NVSDK_NGX_VULKAN_ReleaseFeature(H1)", "NVSDK_NGX_VULKAN_DestroyParameters(P2)"},
                  shutdownCalls()}));
    // Creation is the only step that logs when all goes well.
    CHECK(messages() == std::vector<Message>{featureCreated});
}

// Each row makes one SDK function fail and then runs all entry points on a fresh bridge. A failed
// extension query must not hinder what follows, while a failed initialise or creation also makes
// the steps that depend on it return 0.
TEST_CASE("every SDK step that fails in turn stops its entry point, and only that one")
{
    struct Row
    {
        const char *function;
        const char *step;
        int32_t instanceQuery, deviceQuery, initialised, created, evaluated;
    };
    // Two SDK functions appear with deviceQuery 0, since queryDeviceExtensions asks for the
    // feature requirements before it asks for the list. Likewise initialise and createFeature each
    // consist of two SDK steps that can fail.
    const Row rows[] = {
        {"NVSDK_NGX_VULKAN_GetFeatureInstanceExtensionRequirements", "Instance extension query", 0, 1, 1, 1,
         1},
        {"NVSDK_NGX_VULKAN_GetFeatureRequirements", "Feature requirement query", 1, 0, 1, 1, 1},
        {"NVSDK_NGX_VULKAN_GetFeatureDeviceExtensionRequirements", "Device extension query", 1, 0, 1, 1, 1},
        {"NVSDK_NGX_VULKAN_Init_with_ProjectID", "NGX initialization", 1, 1, 0, 0, 0},
        {"NVSDK_NGX_VULKAN_GetCapabilityParameters", "Capability query", 1, 1, 0, 0, 0},
        {"NVSDK_NGX_VULKAN_AllocateParameters", "Parameter allocation", 1, 1, 1, 0, 0},
        {"NVSDK_NGX_VULKAN_CreateFeature1", "DLSS feature creation", 1, 1, 1, 0, 0},
        {"NVSDK_NGX_VULKAN_EvaluateFeature_C", "DLSS evaluation", 1, 1, 1, 1, 0},
    };
    for (const Row &row : rows) {
        CAPTURE(row.function);
        ConfiguredBridge bridge;
        const CdpcDlssApi &api = bridge.api();
        NgxStandinSetResult(row.function, 0xBAD0000E);
        uint32_t count = 0;
        // A recognisable value that is only compared, never followed. It shows afterwards whether
        // the bridge wrote to the pointer.
        VkExtensionProperties *instanceList = fakeHandle<VkExtensionProperties *>(0x5a5a);
        VkExtensionProperties *deviceList = instanceList;
        CHECK(api.queryInstanceExtensions(&count, &instanceList) == row.instanceQuery);
        CHECK(api.queryDeviceExtensions(gameInstance, gamePhysicalDevice, &count, &deviceList) ==
              row.deviceQuery);
        CHECK(initialize(api) == row.initialised);
        CHECK(api.createFeature(gameCommands, &defaultCreate) == row.created);
        const CdpcDlssEvalParams params = frame();
        CHECK(api.evaluate(gameCommands, &params) == row.evaluated);
        // Shutdown runs in every row, before the record is searched, so that a pointer kept from a
        // failed call would be handed back to the SDK and show up.
        api.shutdown();

        // The game's list pointer is written on success only, with the SDK's own list.
        CHECK((instanceList == fakeHandle<VkExtensionProperties *>(0x5a5a)) == (row.instanceQuery == 0));
        CHECK((deviceList == fakeHandle<VkExtensionProperties *>(0x5a5a)) == (row.deviceQuery == 0));
        // Exactly one error is expected: entry points refused because of an earlier failure add no
        // message of their own.
        std::vector<Message> expected{{CdpcDlssLogError, std::string(row.step) + " failed: 0xbad0000e"}};
        // The creation message goes where it falls in time. If evaluate succeeded too, the error
        // came from an earlier query and the message follows it; if evaluate failed, the message
        // precedes the error.
        if (row.created)
            expected.insert(row.evaluated ? expected.end() : expected.begin(), featureCreated);
        CHECK(messages() == expected);
        // Whatever a failing call wrote into an out-pointer never comes back to the SDK.
        CHECK_FALSE(anySdkCallMentions("poison"));
        CHECK_FALSE(anySdkCallMentions("unknown"));
    }
}

// For each quality a new bridge creates a feature, and both the value sent and the text logged are
// checked.
TEST_CASE("the quality is clamped before it picks the SDK's value, the message keeps it as given")
{
    // Within 0 to 4 the qualities map to 5, 2, 1, 0 and 3. Values outside go to the nearest end:
    // -3 and INT32_MIN count as 0 and give "5", 9 counts as 4 and gives "3".
    const std::pair<int32_t, const char *> rows[] = {{-3, "5"}, {0, "5"}, {1, "2"}, {2, "1"},
                                                     {3, "0"},  {4, "3"}, {9, "3"}, {INT32_MIN, "5"}};
    for (const auto &[quality, perfQuality] : rows) {
        CAPTURE(quality);
        InitialisedBridge bridge;
        CdpcDlssCreateParams params = defaultCreate;
        params.quality = quality;
        // The highest unsigned value shows that the preset stays unsigned on its way to the SDK
        // and to the message; treated as signed it would read -1.
        params.preset = 0xFFFFFFFF;
        REQUIRE(bridge.create(params) == 1);
        CHECK(sentValue("PerfQualityValue") == perfQuality);
        CHECK(sentValue("DLSS.Hint.Render.Preset.UltraQuality") == "4294967295");
        CHECK(messages().back().text ==
              "DLSS 1280x720 -> 2560x1440, quality " + std::to_string(quality) + ", preset 4294967295");
    }
}

TEST_CASE("the creation flags follow inverted depth and HDR")
{
    // Inverted depth adds 8 to the basic 2, and HDR adds 65: 2 + 8 = 10, 2 + 65 = 67, and both
    // together 75. The last row uses -1 and 7 because any non-zero value counts as set.
    const struct
    {
        int32_t depthInverted, hdr;
        const char *flags;
    } rows[] = {{0, 0, "2"}, {1, 0, "10"}, {0, 1, "67"}, {-1, 7, "75"}};
    for (const auto &row : rows) {
        CAPTURE(row.flags);
        InitialisedBridge bridge;
        CdpcDlssCreateParams params = defaultCreate;
        params.depthInverted = row.depthInverted;
        params.hdr = row.hdr;
        REQUIRE(bridge.create(params) == 1);
        CHECK(sentValue("DLSS.Feature.Create.Flags") == row.flags);
    }
}

// With a null device the recorded call is CreateFeature, which has no device field, instead of
// CreateFeature1. Only the last line is compared, as the setters are covered elsewhere.
TEST_CASE("without a device the feature is created through the SDK's call that takes none")
{
    InitialisedBridge bridge(VK_NULL_HANDLE);
    REQUIRE(bridge.create() == 1);
    CHECK(sdkCalls().back() == "NVSDK_NGX_VULKAN_CreateFeature(commands=" + handleText(gameCommands) +
                                   " feature=1 parameters=P2 out=set)");
}

// The old feature is given up before anything new is allocated, so a failing creation leaves the
// game with no feature rather than with the previous one.
TEST_CASE("a new creation releases the feature first, also when it then fails")
{
    InitialisedBridge bridge;
    REQUIRE(bridge.create() == 1);
    const std::size_t before = sdkCalls().size();
    NgxStandinSetResult("NVSDK_NGX_VULKAN_CreateFeature1", 0xBAD00001);
    CHECK(bridge.create() == 0);
    const std::vector<std::string> calls = sdkCalls(before);
    // Stops here if the record is too short, since the lines below index into it.
    REQUIRE(calls.size() >= 3);
    CHECK(calls[0] == "NVSDK_NGX_VULKAN_ReleaseFeature(H1)");
    CHECK(calls[1] == "NVSDK_NGX_VULKAN_DestroyParameters(P2)");
    CHECK(calls[2] == "NVSDK_NGX_VULKAN_AllocateParameters(out=set)");

    // No feature now: evaluate refuses quietly; the new block waits for the next release.
    const std::size_t afterFailure = sdkCalls().size();
    CHECK(bridge.evaluate() == 0);
    CHECK(sdkCalls().size() == afterFailure);
    CHECK(messages() == std::vector<Message>{featureCreated,
                                             {CdpcDlssLogError, "DLSS feature creation failed: 0xbad00001"}});
    bridge.api().releaseFeature();
    // Only the block P3 is left to destroy. There is no ReleaseFeature line, because H1 went
    // before the second creation and the failed call gave no usable handle.
    CHECK(sdkCalls(afterFailure) == std::vector<std::string>{"NVSDK_NGX_VULKAN_DestroyParameters(P3)"});
}

// Success without a handle counts as a failure for the game, but there is no error code to report,
// so nothing is logged.
TEST_CASE("a creation that the SDK reports done but that yields no handle fails quietly")
{
    InitialisedBridge bridge;
    NgxStandinSetCreateWithoutHandle(1);
    CHECK(bridge.create() == 0);
    CHECK(messages().empty());
    const std::size_t before = sdkCalls().size();
    CHECK(bridge.evaluate() == 0);
    CHECK(sdkCalls().size() == before);
    bridge.api().shutdown();
    // The block of the handleless creation is still owned by the bridge: shutdown destroys P2
    // first, then the capability block P1, and ends with the SDK's shutdown. No release is
    // expected without a handle.
    CHECK(sdkCalls(before) ==
          std::vector<std::string>{"NVSDK_NGX_VULKAN_DestroyParameters(P2)",
                                   "NVSDK_NGX_VULKAN_DestroyParameters(P1)",
                                   "NVSDK_NGX_VULKAN_Shutdown1(" + handleText(gameDevice) + ")"});
}

// doctest runs the whole case once for each subcase, so every run has its own bridge and the check
// at the end applies to each of them.
TEST_CASE("creation needs an initialised SDK with capability parameters")
{
    SUBCASE("initialise refused: never configured")
    {
        LoadedBridge bridge;
        CHECK(initialize(bridge.api()) == 0);
        CHECK(bridge.api().createFeature(gameCommands, &defaultCreate) == 0);
    }
    SUBCASE("the SDK's initialisation failed")
    {
        ConfiguredBridge bridge;
        NgxStandinSetResult("NVSDK_NGX_VULKAN_Init_with_ProjectID", 0xBAD00000);
        CHECK(initialize(bridge.api()) == 0);
        // Drops the expected initialisation error, so that the check at the end sees only what
        // createFeature logs.
        messages().clear();
        CHECK(bridge.api().createFeature(gameCommands, &defaultCreate) == 0);
        // The one call is the failed initialisation itself; createFeature added none.
        CHECK(sdkCalls().size() == 1);
    }
    SUBCASE("after shutdown")
    {
        InitialisedBridge bridge;
        bridge.api().shutdown();
        const std::size_t before = sdkCalls().size();
        CHECK(bridge.create() == 0);
        CHECK(sdkCalls().size() == before);
    }
    CHECK(messages().empty());
}

// Initialise returns 0 here, yet the SDK is initialised and its capability parameters are held,
// which is all that createFeature needs. A failed capability query differs: it leaves no
// parameters, and creation is refused.
TEST_CASE("creation goes on when the capability test said no")
{
    ConfiguredBridge bridge;
    NgxStandinSetCapability("SuperSampling.Available", 0);
    CHECK(initialize(bridge.api()) == 0);
    CHECK(bridge.api().createFeature(gameCommands, &defaultCreate) == 1);
}

// The count of recorded calls is taken anew before each group, so each check covers only the calls
// that the group made.
TEST_CASE("null records, evaluate before create and release or shutdown when idle make no SDK call")
{
    InitialisedBridge bridge;
    std::size_t calls = sdkCalls().size();
    CHECK(bridge.api().createFeature(gameCommands, nullptr) == 0);
    CHECK(bridge.evaluate() == 0);
    bridge.api().releaseFeature();
    CHECK(sdkCalls().size() == calls);

    REQUIRE(bridge.create() == 1);
    calls = sdkCalls().size();
    CHECK(bridge.api().evaluate(gameCommands, nullptr) == 0);
    CHECK(sdkCalls().size() == calls);

    // The second release finds nothing left, so the pair of lines appears once; the same holds for
    // the two shutdowns below.
    bridge.api().releaseFeature();
    bridge.api().releaseFeature();
    CHECK(sdkCalls(calls) == std::vector<std::string>{"NVSDK_NGX_VULKAN_ReleaseFeature(H1)",
                                                      "NVSDK_NGX_VULKAN_DestroyParameters(P2)"});
    calls = sdkCalls().size();
    bridge.api().shutdown();
    bridge.api().shutdown();
    CHECK(sdkCalls(calls) ==
          std::vector<std::string>{"NVSDK_NGX_VULKAN_DestroyParameters(P1)",
                                   "NVSDK_NGX_VULKAN_Shutdown1(" + handleText(gameDevice) + ")"});
    // The refusals above are silent: the only message comes from the successful creation.
    CHECK(messages() == std::vector<Message>{featureCreated});
}

// A motion-vector scale of zero becomes 1, while NaN is passed on. A pre-exposure is kept only if
// it is above zero, so 0, -1 and NaN all become 1.
TEST_CASE("evaluate's value rules for the motion-vector scales and the pre-exposure")
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        float scaleX, scaleY, exposure;
        const char *sentX, *sentY, *sentExposure;
    } rows[] = {
        {0.0f, 2.5f, 0.0f, "1", "2.5", "1"},
        {-0.0f, nan, -1.0f, "1", "nan", "1"},
        {3.0f, 0.0f, nan, "3", "1", "1"},
        {0.001f, -4.0f, 0.5f, "0.00100000005", "-4", "0.5"},
    };
    for (const auto &row : rows) {
        CAPTURE(row.sentX);
        InitialisedBridge bridge;
        REQUIRE(bridge.create() == 1);
        CdpcDlssEvalParams params = frame();
        params.motionVectorScaleX = row.scaleX;
        params.motionVectorScaleY = row.scaleY;
        params.preExposure = row.exposure;
        REQUIRE(bridge.evaluate(params) == 1);
        CHECK(sentValue("MV.Scale.X") == row.sentX);
        CHECK(sentValue("MV.Scale.Y") == row.sentY);
        CHECK(sentValue("DLSS.Pre.Exposure") == row.sentExposure);
    }
}

// Three creations run, at 1920x1080, 640x1080 (which fails) and 1600x900. The evaluation must then
// use 1600x900, neither an earlier size nor that of its colour image.
TEST_CASE("the render sub-rectangle is the last successful creation's render size")
{
    InitialisedBridge bridge;
    CdpcDlssCreateParams params = defaultCreate;
    params.renderWidth = 1920;
    params.renderHeight = 1080;
    REQUIRE(bridge.create(params) == 1);
    params.renderWidth = 640;
    NgxStandinSetResult("NVSDK_NGX_VULKAN_AllocateParameters", 0xBAD00000);
    REQUIRE(bridge.create(params) == 0);
    // A set result holds until it is replaced, so success has to be restored before the third
    // creation.
    NgxStandinSetResult("NVSDK_NGX_VULKAN_AllocateParameters", 1);
    params.renderWidth = 1600;
    params.renderHeight = 900;
    REQUIRE(bridge.create(params) == 1);

    CdpcDlssEvalParams evaluation = frame();
    // A size that no creation used, so that a bridge taking it from the colour image would be
    // caught.
    evaluation.color.width = 333;
    evaluation.color.height = 444;
    REQUIRE(bridge.evaluate(evaluation) == 1);
    CHECK(sentValue("DLSS.Render.Subrect.Dimensions.Width") == "1600");
    CHECK(sentValue("DLSS.Render.Subrect.Dimensions.Height") == "900");
}

// Both records are copied into guarded memory of exactly their size, so a read past the last field
// does not go unnoticed.
TEST_CASE("the records are read from their bytes, up to the last one, wherever they lie")
{
    InitialisedBridge bridge;
    GuardedMemory createRecord(sizeof(CdpcDlssCreateParams));
    std::memcpy(createRecord.data(), &defaultCreate, sizeof defaultCreate);
    REQUIRE(bridge.api().createFeature(gameCommands,
                                       static_cast<const CdpcDlssCreateParams *>(createRecord.data())) == 1);

    // 220 bytes at the end of a page: the record's eight-byte handles are not eight-byte aligned.
    GuardedMemory evaluationRecord(220);
    const CdpcDlssEvalParams params = frame();
    // Four image records of 48 bytes and seven values of 4 bytes make 220, where the last field
    // ends. With a page of 4096 bytes the copy starts at 3876, which is four past a multiple of
    // eight.
    std::memcpy(evaluationRecord.data(), &params, 220);
    const std::size_t before = sdkCalls().size();
    REQUIRE(bridge.api().evaluate(gameCommands,
                                  static_cast<const CdpcDlssEvalParams *>(evaluationRecord.data())) == 1);
    CHECK(sdkCalls(before) == evaluationCalls("P2", "H1"));
}

TEST_CASE("the resource records stay readable after evaluate returns")
{
    InitialisedBridge bridge;
    REQUIRE(bridge.create() == 1);
    // The record passed here is a temporary that is gone once this statement ends, so the resource
    // records must live in storage of the bridge's own.
    REQUIRE(bridge.evaluate() == 1);
    // The SDK may read its parameter block at any later time.
    const std::string kept = NgxStandinKept();
    // Each entry is the block, a dot, the parameter name and the record as read just now through
    // the kept pointer. A search is used because the text describes other kept pointers as well.
    for (const std::string &resource : {"P2.Color=" + resourceText(0x2000, 1, 97, "1280x720", 0),
                                        "P2.Depth=" + resourceText(0x2010, 2, 126, "1280x720", 0),
                                        "P2.MotionVectors=" + resourceText(0x2020, 1, 83, "1280x720", 0),
                                        "P2.Output=" + resourceText(0x2030, 1, 97, "2560x1440", 1)})
        CHECK(kept.find(resource) != std::string::npos);
}
