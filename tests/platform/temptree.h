#pragma once

// A temporary folder tree for the platform tests: fake /proc, /sys and /etc trees are written
// into it and it is removed again at the end of the test.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <thread>

#ifdef _WIN32
#include <process.h>
#define TEMPTREE_PID _getpid()
#else
#include <unistd.h>
#define TEMPTREE_PID getpid()
#endif

class TempTree
{
public:
    // A folder of its own, claimed by creating it: a test in another PID namespace (another
    // container on the same /tmp) may have the same pid, and a tree taken over by name, or removed
    // as a leftover, would be another test's.
    TempTree()
    {
        static std::atomic<int> counter{0};
        std::random_device random;
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        do {
            m_root = temp / ("launcher-test-" + std::to_string(TEMPTREE_PID) + "-" + std::to_string(++counter) +
                             "-" + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_root));
    }
    ~TempTree()
    {
        std::error_code error;
        std::filesystem::remove_all(m_root, error);
#ifdef _WIN32
        // Wine lets go of an ended child's working folder a moment after the child is gone.
        for (int retry = 0; error && retry < 40; ++retry) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::filesystem::remove_all(m_root, error);
        }
#endif
    }
    TempTree(const TempTree &) = delete;
    TempTree &operator=(const TempTree &) = delete;

    const std::filesystem::path &root() const { return m_root; }
    std::filesystem::path path(std::string_view relative) const { return m_root / relative; }

    // Writes a file (creating its folders) and returns its path.
    std::filesystem::path write(std::string_view relative, std::string_view content) const
    {
        const std::filesystem::path file = path(relative);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(content.data(), std::streamsize(content.size()));
        return file;
    }

    std::filesystem::path makeFolder(std::string_view relative) const
    {
        const std::filesystem::path folder = path(relative);
        std::filesystem::create_directories(folder);
        return folder;
    }

private:
    std::filesystem::path m_root;
};
