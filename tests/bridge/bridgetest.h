#pragma once

// The game's side of the bridge's tests: the library loaded at run time as a game loads it, the
// messages it sends, and what the stand-in SDK runtime saw.

#include "cdpc_dlss.h"
#include "pointertext.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

struct Message
{
    int32_t level = 0;
    std::string text;
    bool operator==(const Message &) const = default;
};

// Every test starts with a fresh library (module state as loaded) and a reset stand-in runtime,
// and unloads the library at its end.
class LoadedBridge
{
public:
    LoadedBridge();
    ~LoadedBridge();
    LoadedBridge(const LoadedBridge &) = delete;
    LoadedBridge &operator=(const LoadedBridge &) = delete;

    const CdpcDlssApi &api() const { return *m_api; }
    CdpcDlssGetApiFn getApi() const { return m_getApi; }

private:
    void *m_library = nullptr;
    CdpcDlssGetApiFn m_getApi = nullptr;
    const CdpcDlssApi *m_api = nullptr;
};

// The log callback the tests hand to configure, and what it received.
void collectMessage(int32_t level, const char *text);
std::vector<Message> &messages();

// The SDK calls the stand-in recorded since its reset, from the index on.
std::vector<std::string> sdkCalls(std::size_t from = 0);
bool anySdkCallMentions(const std::string &text);

// A Vulkan handle of the game that the stand-in only records.
template <typename Handle> Handle fakeHandle(std::uintptr_t value)
{
    return reinterpret_cast<Handle>(value);
}

// The game's Vulkan objects as the tests hand them over.
inline const VkInstance gameInstance = fakeHandle<VkInstance>(0x1100);
inline const VkPhysicalDevice gamePhysicalDevice = fakeHandle<VkPhysicalDevice>(0x1200);
inline const VkDevice gameDevice = fakeHandle<VkDevice>(0x1300);
inline const VkCommandBuffer gameCommands = fakeHandle<VkCommandBuffer>(0x1400);

// A library configured with the search path "search", the data path "data" and collectMessage.
class ConfiguredBridge : public LoadedBridge
{
public:
    ConfiguredBridge();
};

// initialize with the game's objects and no procedure-address functions.
int32_t initialize(const CdpcDlssApi &api, VkDevice device = gameDevice);

// The stand-in's records of the bridge's two SDK records, as configure fills them.
std::string commonInfoText(const std::string &searchPath);
std::string discoveryText(const std::string &searchPath, const std::string &dataPath);
std::string initCallText(const std::string &searchPath, const std::string &dataPath,
                         VkDevice device = gameDevice);

// The stand-in's records of the calls of each entry point on its successful road, for the game's
// count pointer and the capability parameters P<block>.
std::string instanceQueryText(const uint32_t *count, const std::string &search = "search",
                              const std::string &data = "data");
std::string requirementQueryText();
std::string deviceQueryText(const uint32_t *count);
std::vector<std::string> initialiseCalls(int block = 1, const std::string &search = "search",
                                         const std::string &data = "data");
std::vector<std::string> shutdownCalls(int block = 1);
std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts);

inline const Message notAvailable{CdpcDlssLogError, "DLSS Super Resolution is not available on this system"};
inline const Message needsDriver{CdpcDlssLogError, "DLSS needs a newer NVIDIA driver"};
