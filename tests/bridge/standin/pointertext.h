#pragma once

// How the stand-in writes a pointer or a handle into its records, so tests can write the same.

#include <cinttypes>
#include <cstdio>
#include <string>

inline std::string pointerText(const void *pointer)
{
    if (!pointer)
        return "null";
    char text[32];
    std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<uintptr_t>(pointer));
    return text;
}

template <typename Handle> std::string handleText(Handle handle)
{
    return pointerText(reinterpret_cast<const void *>(handle));
}
