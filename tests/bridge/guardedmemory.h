#pragma once

#include <cstddef>

// A block of bytes that ends exactly where readable memory ends: the page after it can be
// neither read nor written, so a read past the block's end crashes the test.
class GuardedMemory
{
public:
    explicit GuardedMemory(std::size_t size);
    ~GuardedMemory();
    GuardedMemory(const GuardedMemory &) = delete;
    GuardedMemory &operator=(const GuardedMemory &) = delete;

    void *data() const { return m_data; }

private:
    void *m_pages = nullptr;
    std::size_t m_pageSize = 0;
    void *m_data = nullptr;
};
