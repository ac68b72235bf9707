#include "bridgetest.h"

#include "ngx_standin.h"

#include <doctest/doctest.h>

#include <cstring>
#include <optional>

namespace {

const std::string instanceQuery = "NVSDK_NGX_VULKAN_GetFeatureInstanceExtensionRequirements";

// Copies the names out of the SDK's array, so they can be compared by content rather than by
// pointer.
std::vector<std::string> extensionNames(const VkExtensionProperties *list, uint32_t count)
{
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i)
        names.emplace_back(list[i].extensionName);
    return names;
}

// A value the game's list pointer holds until the bridge writes it.
VkExtensionProperties *const untouchedList = fakeHandle<VkExtensionProperties *>(0x5a5a);

} // namespace

TEST_CASE("the extension queries hand the game the SDK's lists")
{
    ConfiguredBridge bridge;
    const char *instanceNames[] = {"VK_KHR_get_physical_device_properties2"};
    const char *deviceNames[] = {"VK_NVX_binary_import", "VK_NVX_image_view_handle"};
    // Device 0 sets the instance list and device 1 the device list. They differ in length and
    // names, so a mixed-up query fails.
    NgxStandinSetExtensions(0, instanceNames, 1);
    NgxStandinSetExtensions(1, deviceNames, 2);

    uint32_t count = 0;
    VkExtensionProperties *list = nullptr;
    REQUIRE(bridge.api().queryInstanceExtensions(&count, &list) == 1);
    CHECK(extensionNames(list, count) == std::vector<std::string>{instanceNames[0]});

    REQUIRE(bridge.api().queryDeviceExtensions(gameInstance, gamePhysicalDevice, &count, &list) == 1);
    CHECK(extensionNames(list, count) == std::vector<std::string>{deviceNames[0], deviceNames[1]});

    // Two queries make three SDK calls, as the device query first asks whether the feature is
    // supported. The count's address is part of the text, which shows that the game's own pointer
    // is passed on.
    CHECK(sdkCalls() == std::vector<std::string>{instanceQueryText(&count), requirementQueryText(),
                                                 deviceQueryText(&count)});
    CHECK(messages().empty());
}

TEST_CASE("configure with null paths gives the SDK \".\" for both")
{
    LoadedBridge bridge;
    bridge.api().configure(nullptr, nullptr, collectMessage);
    uint32_t count = 0;
    VkExtensionProperties *list = nullptr;
    REQUIRE(bridge.api().queryInstanceExtensions(&count, &list) == 1);
    // The two last arguments are the expected paths; a null from the game must not reach the SDK
    // as null.
    CHECK(sdkCalls() == std::vector<std::string>{instanceQueryText(&count, ".", ".")});
}

TEST_CASE("a later configure replaces the callback and the texts that both records point at")
{
    LoadedBridge bridge;
    // Static, because a lambda has to be free of captures to become a plain function pointer, and
    // such a lambda can still use a static variable.
    static std::vector<Message> laterMessages;
    laterMessages.clear();
    bridge.api().configure(L"search", L"data", collectMessage);
    bridge.api().configure(L"other search", L"other data", [](int32_t level, const char *text) {
        laterMessages.push_back({level, text});
    });

    // A failing query serves both purposes: its recorded call shows the new paths, and its error
    // message shows which callback is in use.
    NgxStandinSetResult(instanceQuery.c_str(), 0xBAD00001);
    uint32_t count = 0;
    VkExtensionProperties *list = nullptr;
    CHECK(bridge.api().queryInstanceExtensions(&count, &list) == 0);
    CHECK(sdkCalls() == std::vector<std::string>{instanceQueryText(&count, "other search", "other data")});
    CHECK(messages().empty());
    CHECK(laterMessages ==
          std::vector<Message>{{CdpcDlssLogError, "Instance extension query failed: 0xbad00001"}});
}

// Each call has exactly one null output pointer. The other one must stay untouched, and the
// refusal is silent.
TEST_CASE("a null count or list pointer is refused before the SDK is asked")
{
    ConfiguredBridge bridge;
    uint32_t count = 7;
    VkExtensionProperties *list = untouchedList;
    CHECK(bridge.api().queryInstanceExtensions(nullptr, &list) == 0);
    CHECK(bridge.api().queryInstanceExtensions(&count, nullptr) == 0);
    CHECK(bridge.api().queryDeviceExtensions(gameInstance, gamePhysicalDevice, nullptr, &list) == 0);
    CHECK(bridge.api().queryDeviceExtensions(gameInstance, gamePhysicalDevice, &count, nullptr) == 0);
    CHECK(count == 7);
    CHECK(list == untouchedList);
    CHECK(sdkCalls().empty());
    CHECK(messages().empty());
}

TEST_CASE("a GPU the SDK reports unsupported is named with its reason bits")
{
    // The second value has the highest bit set, so the code must be printed as unsigned
    // hexadecimal. It also shows that any non-zero set of reasons counts as unsupported, not just
    // a particular bit.
    for (const uint32_t reasons : {0x4u, 0x80000001u}) {
        CAPTURE(reasons);
        ConfiguredBridge bridge;
        NgxStandinSetFeatureSupported(reasons);
        uint32_t count = 0;
        VkExtensionProperties *list = untouchedList;
        CHECK(bridge.api().queryDeviceExtensions(gameInstance, gamePhysicalDevice, &count, &list) == 0);
        CHECK(list == untouchedList);
        // The refusal comes after the requirement query, so the SDK is never asked for the
        // device's extension list.
        CHECK(sdkCalls() == std::vector<std::string>{requirementQueryText()});
        const std::string code = reasons == 4 ? "0x4" : "0x80000001";
        CHECK(messages() ==
              std::vector<Message>{
                  {CdpcDlssLogError, "DLSS is not supported on this GPU/driver (code " + code + ")"}});
    }
}

TEST_CASE("an SDK result is a failure exactly when its upper twelve bits are 0xBAD")
{
    struct Row
    {
        uint32_t result;
        bool success;
        const char *message;
    };
    // The rows sit on both sides of the range 0xBAD00000 to 0xBADFFFFF: 0xBADFFFFF fails, and one
    // more is 0xBAE00000, whose upper bits are 0xBAE, so it succeeds. Even 0 and 0xFFFFFFFF are
    // successes by this rule.
    const Row rows[] = {
        {0x00000001, true, nullptr},
        {0x00000000, true, nullptr},
        {0xBAE00000, true, nullptr},
        {0xBAC00000, true, nullptr},
        {0xBADFFFFF + 1, true, nullptr},
        {0xFFFFFFFF, true, nullptr},
        {0xBAD00000, false, "NGX initialization failed: 0xbad00000"},
        {0xBAD00001, false, "NGX initialization failed: 0xbad00001"},
        {0xBAD0000A, false, "NGX initialization failed: 0xbad0000a"},
        {0xBADFFFFF, false, "NGX initialization failed: 0xbadfffff"},
    };
    for (const Row &row : rows) {
        CAPTURE(row.result);
        ConfiguredBridge bridge;
        NgxStandinSetResult("NVSDK_NGX_VULKAN_Init_with_ProjectID", row.result);
        CHECK(initialize(bridge.api()) == (row.success ? 1 : 0));
        if (row.success) {
            CHECK(sdkCalls() == initialiseCalls());
            CHECK(messages().empty());
        } else {
            // After a failed initialisation the capability query must not follow, so only the
            // first of the usual calls is recorded.
            CHECK(sdkCalls() == std::vector<std::string>{initialiseCalls().front()});
            CHECK(messages() == std::vector<Message>{{CdpcDlssLogError, row.message}});
        }
    }
}

TEST_CASE("initialise decides by the capability parameters, a newer driver first")
{
    struct Row
    {
        const char *name;
        // An empty optional stands for a value that the SDK leaves unwritten when it is read.
        std::optional<int> available;
        std::optional<int> needsDriver;
        int32_t result;
        std::vector<Message> messages;
    };
    // An unwritten value counts as 0: without a driver value the check passes, without an
    // availability value it does not. Where a newer driver is needed, only that message is
    // expected, whatever the availability says.
    const Row rows[] = {
        {"available", 1, 0, 1, {}},
        {"available, driver value unwritten", 1, std::nullopt, 1, {}},
        {"not available", 0, 0, 0, {notAvailable}},
        {"neither value written", std::nullopt, std::nullopt, 0, {notAvailable}},
        {"needs a newer driver", 0, 1, 0, {needsDriver}},
        {"available but needs a newer driver", 1, 1, 0, {needsDriver}},
    };
    for (const Row &row : rows) {
        CAPTURE(row.name);
        ConfiguredBridge bridge;
        NgxStandinRemoveCapability("SuperSampling.Available");
        NgxStandinRemoveCapability("SuperSampling.NeedsUpdatedDriver");
        if (row.available)
            NgxStandinSetCapability("SuperSampling.Available", *row.available);
        if (row.needsDriver)
            NgxStandinSetCapability("SuperSampling.NeedsUpdatedDriver", *row.needsDriver);

        CHECK(initialize(bridge.api()) == row.result);
        CHECK(sdkCalls() == initialiseCalls());
        CHECK(messages() == row.messages);

        // Initialised either way: a further initialise is refused until shutdown.
        CHECK(initialize(bridge.api()) == 0);
        CHECK(sdkCalls().size() == initialiseCalls().size());
        bridge.api().shutdown();
        CHECK(sdkCalls(initialiseCalls().size()) == shutdownCalls());
    }
}

// The SDK itself did start, so a second initialise is refused and shutdown still has to end the
// SDK, but with no block to destroy before it.
TEST_CASE("a failed capability query leaves the SDK initialised and keeps no parameters")
{
    ConfiguredBridge bridge;
    NgxStandinSetResult("NVSDK_NGX_VULKAN_GetCapabilityParameters", 0xBAD00002);
    CHECK(initialize(bridge.api()) == 0);
    CHECK(messages() == std::vector<Message>{{CdpcDlssLogError, "Capability query failed: 0xbad00002"}});
    CHECK(initialize(bridge.api()) == 0);

    const std::size_t before = sdkCalls().size();
    bridge.api().shutdown();
    // What the failing query wrote was never the bridge's to destroy.
    CHECK(sdkCalls(before) ==
          std::vector<std::string>{"NVSDK_NGX_VULKAN_Shutdown1(" + handleText(gameDevice) + ")"});
    CHECK_FALSE(anySdkCallMentions("poison"));
}

TEST_CASE("a failed SDK initialisation can be repeated, and shutdown lets initialise run again")
{
    ConfiguredBridge bridge;
    NgxStandinSetResult("NVSDK_NGX_VULKAN_Init_with_ProjectID", 0xBAD00000);
    CHECK(initialize(bridge.api()) == 0);
    bridge.api().shutdown();
    // The count stays at the one failed initialisation: shutdown has nothing to end and makes no
    // call.
    CHECK(sdkCalls().size() == 1);

    NgxStandinSetResult("NVSDK_NGX_VULKAN_Init_with_ProjectID", 1);
    CHECK(initialize(bridge.api()) == 1);
    bridge.api().shutdown();
    bridge.api().shutdown();
    CHECK(initialize(bridge.api()) == 1);

    // The failed attempt leaves one line, followed by a full initialise, one set of shutdown calls
    // and another full initialise. The second shutdown in a row adds nothing.
    CHECK(
        sdkCalls() ==
        joined({{initCallText("search", "data")}, initialiseCalls(1), shutdownCalls(1), initialiseCalls(2)}));
    CHECK(messages() == std::vector<Message>{{CdpcDlssLogError, "NGX initialization failed: 0xbad00000"}});
}

TEST_CASE("the procedure-address functions reach the SDK as the game gave them")
{
    ConfiguredBridge bridge;
    // Has no captures, so it converts to the plain function pointer type. It is never meant to be
    // called; only its address is compared.
    const auto getInstanceProcAddr = [](VkInstance, const char *) -> PFN_vkVoidFunction { return nullptr; };
    const PFN_vkGetInstanceProcAddr gipa = getInstanceProcAddr;
    // One address is given and the other is null, so the check shows both that they are not
    // swapped and that null is passed on as null.
    CHECK(bridge.api().initialize(gameInstance, gamePhysicalDevice, gameDevice, gipa, nullptr) == 1);
    const std::string expected = "gipa=" + pointerText(reinterpret_cast<const void *>(gipa)) + " gdpa=null";
    CHECK(sdkCalls().at(0).find(expected) != std::string::npos);
}

TEST_CASE("the SDK's log lines reach the game's callback whole, cut or empty")
{
    const std::string longLine(2000, 'x');
    struct Row
    {
        const char *sdkText;
        std::string delivered;
    };
    // A null text arrives as the bare prefix, and percent signs come through unchanged, so the
    // text is not used as a format. The long line is cut to 1023 characters in all: 5 for "NGX: "
    // and 1018 of the 2000.
    const Row rows[] = {
        {"runtime loaded", "NGX: runtime loaded"},
        {nullptr, "NGX: "},
        {"100% %s %n %x", "NGX: 100% %s %n %x"},
        {longLine.c_str(), "NGX: " + longLine.substr(0, 1018)},
    };
    for (const Row &row : rows) {
        CAPTURE(row.delivered.size());
        ConfiguredBridge bridge;
        REQUIRE(initialize(bridge.api()) == 1);
        REQUIRE(NgxStandinLog(row.sdkText) == 1);
        CHECK(messages() == std::vector<Message>{{CdpcDlssLogInfo, row.delivered}});
        bridge.api().shutdown();
    }
}

// Both failures below would log an error if there were a callback. The results have to be the same
// 0 without one.
TEST_CASE("with a null callback the library is silent and answers as before")
{
    LoadedBridge bridge;
    bridge.api().configure(L"search", L"data", nullptr);
    NgxStandinSetFeatureSupported(4);
    uint32_t count = 0;
    VkExtensionProperties *list = nullptr;
    CHECK(bridge.api().queryDeviceExtensions(gameInstance, gamePhysicalDevice, &count, &list) == 0);
    NgxStandinSetCapability("SuperSampling.Available", 0);
    CHECK(initialize(bridge.api()) == 0);
    // A result of 1 means that the SDK did have a logging callback to call: the bridge's own is
    // registered even now, and the line ends there.
    CHECK(NgxStandinLog("dropped") == 1);
    CHECK(messages().empty());
    bridge.api().shutdown();
}

TEST_CASE("configure after initialise keeps alive the texts the SDK still points at")
{
    ConfiguredBridge bridge;
    REQUIRE(initialize(bridge.api()) == 1);
    // Two further calls, because keeping only the texts of the one before would be enough for a
    // single call but not for this.
    bridge.api().configure(L"second search", L"second data", collectMessage);
    bridge.api().configure(L"third search", L"third data", collectMessage);

    // The SDK reads what it kept from the initialisation: its own copy of the first search path
    // pointer and the data path pointer, and the path list behind the common record.
    const std::string kept = NgxStandinKept();
    // The first two texts are still those of the initialisation, while the path list already shows
    // the latest configure. Comparing the position with 0 requires the text to begin this way.
    CHECK(kept.find("data=data path0=search common={paths=[third search]") == 0);

    bridge.api().shutdown();
    CHECK(initialize(bridge.api()) == 1);
    // Skips the calls of the first round. The new initialisation takes the paths of the last
    // configure; those of the second one are never used.
    CHECK(sdkCalls(initialiseCalls().size() + shutdownCalls().size()) ==
          initialiseCalls(2, "third search", "third data"));
    CHECK(std::string(NgxStandinKept()).find("data=third data path0=third search") == 0);
    bridge.api().shutdown();
}
