#include "platform/files.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string_view>

namespace Launcher::Platform {

namespace {

constexpr char uniqueDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr std::size_t uniquePartLength = 12;

} // namespace

std::string uniqueNamePart()
{
    // Random per thread and counted per process: two processes started in the same instant
    // still differ by their seeds, and one process never repeats itself.
    static std::atomic<std::uint64_t> counter{0};
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(),
                           unsigned(std::chrono::steady_clock::now().time_since_epoch().count())};
        return std::mt19937_64(seed);
    }();
    std::uint64_t bits =
        generator() ^ (counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B97F4A7C15ull);
    std::string part;
    for (std::size_t i = 0; i < uniquePartLength; ++i) {
        part += uniqueDigits[bits % 36];
        bits /= 36;
    }
    return part;
}

bool isUniqueNamePart(std::string_view text)
{
    return text.size() == uniquePartLength &&
           text.find_first_not_of(std::string_view(uniqueDigits, sizeof uniqueDigits - 1)) == std::string_view::npos;
}

bool isStrictlyBelow(const std::filesystem::path &relative)
{
    const auto plain = [](const std::filesystem::path &piece) {
        return !piece.empty() && piece != "." && piece != "..";
    };
    return !relative.empty() && !relative.has_root_path() &&
           std::all_of(relative.begin(), relative.end(), plain);
}

} // namespace Launcher::Platform
