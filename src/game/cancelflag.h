#pragma once

#include <atomic>

namespace Launcher {

// Set from another thread to stop a long copy or walk at its next file: the window closes, or a
// newer listing makes this one useless.
using CancelFlag = std::atomic_bool;

inline bool isCancelled(const CancelFlag *cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace Launcher
