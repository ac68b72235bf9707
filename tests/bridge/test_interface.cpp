/*
 * Checks the table of entry points that the bridge exports, and how those entry points behave
 * before and at configure, when no SDK call may happen yet.
 */
#include "bridgetest.h"

#include "ngx_standin.h"

#include <doctest/doctest.h>

#include <cstring>

// The table's address is compared before and after configure, since a game may keep the pointer it
// got first.
TEST_CASE("the table is one constant object of version 1 with eight entry points")
{
    LoadedBridge bridge;
    const CdpcDlssApi *before = bridge.getApi()();
    CHECK(bridge.getApi()() == before);

    // Compares raw memory, which fixes the version at the very start of the table: a little-endian
    // 1 with zeros up to the eighth byte.
    const unsigned char versionBytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    CHECK(std::memcmp(before, versionBytes, sizeof versionBytes) == 0);
    CHECK(static_cast<bool>(before->configure));
    CHECK(static_cast<bool>(before->queryInstanceExtensions));
    CHECK(static_cast<bool>(before->queryDeviceExtensions));
    CHECK(static_cast<bool>(before->initialize));
    CHECK(static_cast<bool>(before->createFeature));
    CHECK(static_cast<bool>(before->evaluate));
    CHECK(static_cast<bool>(before->releaseFeature));
    CHECK(static_cast<bool>(before->shutdown));

    CHECK(before->configure(L"search", L"data", collectMessage) == 1);
    CHECK(bridge.getApi()() == before);
    CHECK(before->version == 1);
}

// Empty texts are accepted like null ones, and configure alone neither calls the SDK nor logs.
TEST_CASE("configure accepts null paths and a null callback")
{
    LoadedBridge bridge;
    CHECK(bridge.api().configure(nullptr, nullptr, nullptr) == 1);
    CHECK(bridge.api().configure(L"", L"", collectMessage) == 1);
    CHECK(sdkCalls().empty());
    CHECK(messages().empty());
}

// The arguments are non-null where it matters, so each refusal comes from the lacking
// configuration and not from a null check. The two entry points without a result need only return.
TEST_CASE("before configure every entry point refuses without calling the SDK")
{
    LoadedBridge bridge;
    const CdpcDlssApi &api = bridge.api();
    uint32_t count = 0;
    VkExtensionProperties *list = nullptr;
    const CdpcDlssCreateParams create{1280, 720, 2560, 1440, 1, 0, 0, 0};
    const CdpcDlssEvalParams evaluation{};

    CHECK(api.queryInstanceExtensions(&count, &list) == 0);
    CHECK(api.queryDeviceExtensions(fakeHandle<VkInstance>(0x1100), fakeHandle<VkPhysicalDevice>(0x1200),
                                    &count, &list) == 0);
    CHECK(api.initialize(fakeHandle<VkInstance>(0x1100), fakeHandle<VkPhysicalDevice>(0x1200),
                         fakeHandle<VkDevice>(0x1300), nullptr, nullptr) == 0);
    CHECK(api.createFeature(fakeHandle<VkCommandBuffer>(0x1400), &create) == 0);
    CHECK(api.evaluate(fakeHandle<VkCommandBuffer>(0x1400), &evaluation) == 0);
    api.releaseFeature();
    api.shutdown();

    // A refused query leaves the game's list pointer as it was.
    CHECK(list == nullptr);
    CHECK(sdkCalls().empty());
}
