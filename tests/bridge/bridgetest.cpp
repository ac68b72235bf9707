#include "bridgetest.h"

#include "ngx_standin.h"

#include <doctest/doctest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

#ifdef _WIN32
// Built from the program's own path, so the working directory of the test run doesn't matter.
std::filesystem::path libraryPath()
{
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    return std::filesystem::path(program).parent_path() / L"cdpc_dlss.dll";
}

void *load()
{
    return LoadLibraryW(libraryPath().c_str());
}

CdpcDlssGetApiFn lookUpGetApi(void *library)
{
    // Through a plain function type: a cast between two unrelated function types warns.
    const auto address =
        reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(library), "CdpcDlssGetApi"));
    return reinterpret_cast<CdpcDlssGetApiFn>(address);
}

void unload(void *library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}

bool isLoaded()
{
    return GetModuleHandleW(libraryPath().c_str()) != nullptr;
}
#else
std::filesystem::path libraryPath()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "libcdpc_dlss.so";
}

void *load()
{
    // RTLD_NOW resolves the symbols here, so a missing one fails the load rather than a later call
    // in the middle of a test.
    return dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
}

CdpcDlssGetApiFn lookUpGetApi(void *library)
{
    return reinterpret_cast<CdpcDlssGetApiFn>(dlsym(library, "CdpcDlssGetApi"));
}

void unload(void *library)
{
    dlclose(library);
}

bool isLoaded()
{
    // RTLD_NOLOAD finds the library only if it is already loaded, but a hit adds a reference.
    // Without the dlclose below, the check itself would keep the library loaded past unload.
    void *library = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}
#endif

} // namespace

LoadedBridge::LoadedBridge()
{
    NgxStandinReset();
    messages().clear();
    // A library still loaded from before would carry its old module state into this test, as
    // loading it again would only add a reference.
    REQUIRE_FALSE(isLoaded());
    m_library = load();
    REQUIRE(m_library);
    m_getApi = lookUpGetApi(m_library);
    REQUIRE(static_cast<bool>(m_getApi));
    m_api = m_getApi();
    REQUIRE(m_api);
}

LoadedBridge::~LoadedBridge()
{
    unload(m_library);
    // The next test needs the module state as loaded, so the library must really be gone.
    CHECK_FALSE(isLoaded());
    NgxStandinReset();
}

void collectMessage(int32_t level, const char *text)
{
    // The text is copied, so the sender's buffer need only last for the call.
    messages().push_back({level, text});
}

std::vector<Message> &messages()
{
    // Shared by the whole program and cleared when a LoadedBridge is constructed, not when it is
    // destroyed, so messages sent during unloading can still be read.
    static std::vector<Message> received;
    return received;
}

std::vector<std::string> sdkCalls(std::size_t from)
{
    std::vector<std::string> calls;
    // The bound matters: NgxStandinCall gives null past the end, which a string can't be built
    // from. A start at or beyond the count gives an empty list.
    for (uint32_t i = static_cast<uint32_t>(from); i < NgxStandinCallCount(); ++i)
        calls.emplace_back(NgxStandinCall(i));
    return calls;
}

bool anySdkCallMentions(const std::string &text)
{
    for (const std::string &call : sdkCalls()) {
        if (call.find(text) != std::string::npos)
            return true;
    }
    return false;
}

ConfiguredBridge::ConfiguredBridge()
{
    REQUIRE(api().configure(L"search", L"data", collectMessage) == 1);
}

int32_t initialize(const CdpcDlssApi &api, VkDevice device)
{
    return api.initialize(gameInstance, gamePhysicalDevice, device, nullptr, nullptr);
}

std::string commonInfoText(const std::string &searchPath)
{
    return "{paths=[" + searchPath + "] length=1 internal=null callback=set level=0 others=0}";
}

std::string discoveryText(const std::string &searchPath, const std::string &dataPath)
{
    return "{sdk=0x15 feature=1 id=1 project=5d2c7e1a-3b94-4f06-a8e5-c17f20b9d643 engine=0 version=CindralPC "
           "data=" +
           dataPath + " info=" + commonInfoText(searchPath) + "}";
}

std::string initCallText(const std::string &searchPath, const std::string &dataPath, VkDevice device)
{
    return "NVSDK_NGX_VULKAN_Init_with_ProjectID(project=5d2c7e1a-3b94-4f06-a8e5-c17f20b9d643 engine=0 "
           "version=CindralPC data=" +
           dataPath + " instance=" + handleText(gameInstance) +
           " physical=" + handleText(gamePhysicalDevice) + " device=" + handleText(device) +
           " gipa=null gdpa=null info=" + commonInfoText(searchPath) + " sdk=0x15)";
}

std::string instanceQueryText(const uint32_t *count, const std::string &search, const std::string &data)
{
    return "NVSDK_NGX_VULKAN_GetFeatureInstanceExtensionRequirements(discovery=" +
           discoveryText(search, data) + " count=" + pointerText(count) + " *list=null)";
}

std::string requirementQueryText()
{
    return "NVSDK_NGX_VULKAN_GetFeatureRequirements(instance=" + handleText(gameInstance) +
           " physical=" + handleText(gamePhysicalDevice) + " discovery=" + discoveryText("search", "data") +
           " requirement=zeroed)";
}

std::string deviceQueryText(const uint32_t *count)
{
    return "NVSDK_NGX_VULKAN_GetFeatureDeviceExtensionRequirements(instance=" + handleText(gameInstance) +
           " physical=" + handleText(gamePhysicalDevice) + " discovery=" + discoveryText("search", "data") +
           " count=" + pointerText(count) + " *list=null)";
}

// The block number counts the parameter blocks made since the reset, and numbers aren't reused. A
// second initialisation after a shutdown therefore expects P2, not P1.
std::vector<std::string> initialiseCalls(int block, const std::string &search, const std::string &data)
{
    const std::string parameters = "P" + std::to_string(block);
    return {initCallText(search, data), "NVSDK_NGX_VULKAN_GetCapabilityParameters(out=set)",
            "NVSDK_NGX_Parameter_GetI(" + parameters + ", SuperSampling.Available)",
            "NVSDK_NGX_Parameter_GetI(" + parameters + ", SuperSampling.NeedsUpdatedDriver)"};
}

std::vector<std::string> shutdownCalls(int block)
{
    // The parameters are destroyed before the shutdown, and comparing whole lists checks that
    // order too.
    return {"NVSDK_NGX_VULKAN_DestroyParameters(P" + std::to_string(block) + ")",
            "NVSDK_NGX_VULKAN_Shutdown1(" + handleText(gameDevice) + ")"};
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}
