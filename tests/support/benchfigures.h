#pragma once

// What the benchmarks share to time and sum up their runs.

#include <QtGlobal>

#include <algorithm>
#include <vector>

#include <time.h>

namespace TestSupport {

// Now, as CLOCK_REALTIME counts: the clock the launcher's log stamps its lines by.
inline qint64 realtimeNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The middle value; -1 for none.
inline double median(std::vector<double> values)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

} // namespace TestSupport
