/*
 * Allocates two pages, locks the second and hands out the last bytes of the first.
 */
#include "guardedmemory.h"

#include <doctest/doctest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

GuardedMemory::GuardedMemory(std::size_t size)
{
#ifdef _WIN32
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    m_pageSize = info.dwPageSize;
    m_pages = VirtualAlloc(nullptr, 2 * m_pageSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    REQUIRE(m_pages);
    DWORD previous = 0;
    REQUIRE(VirtualProtect(static_cast<char *>(m_pages) + m_pageSize, m_pageSize, PAGE_NOACCESS, &previous));
#else
    m_pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    m_pages = mmap(nullptr, 2 * m_pageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    REQUIRE(m_pages != MAP_FAILED);
    REQUIRE(mprotect(static_cast<char *>(m_pages) + m_pageSize, m_pageSize, PROT_NONE) == 0);
#endif
    // Only one page before the guard is usable, so a larger block would start before the
    // allocation.
    REQUIRE(size <= m_pageSize);
    // With 4096-byte pages and size 100, the block starts at offset 3996, and reading index 100
    // touches offset 4096, the locked page.
    m_data = static_cast<char *>(m_pages) + m_pageSize - size;
}

GuardedMemory::~GuardedMemory()
{
#ifdef _WIN32
    VirtualFree(m_pages, 0, MEM_RELEASE);
#else
    munmap(m_pages, 2 * m_pageSize);
#endif
}
