/*
 * Answers processor count, running time and memory size from the operating system. The test count
 * and the cached memory size are relaxed atomics, since each stands alone and guards no other
 * data.
 */
#include "Platform/posix/SystemInfo.h"

#include "Platform/posix/VmStatistics.h"

#include <atomic>
#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace
{
std::atomic<int> g_ProcessorCountForTests{0};
} // namespace

void SetProcessorCountForTests(int count)
{
    // Negative counts become 0, which GetProcessorCount takes as no override.
    g_ProcessorCountForTests.store(count < 0 ? 0 : count, std::memory_order_relaxed);
}

int GetProcessorCount()
{
    if (const int forced = g_ProcessorCountForTests.load(std::memory_order_relaxed))
        return forced;
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : (int)count;
}

namespace
{
double MonotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}
} // namespace

double GetTimeSinceStartup()
{
    // Initialised once even when threads race here, so all share one start.
    static const double start = MonotonicSeconds();
    return MonotonicSeconds() - start;
}

namespace
{
// 0 means not cached: a failed query is asked again next time.
std::atomic<int> g_PhysicalMemoryMB{0};
} // namespace

int GetPhysicalMemoryMB()
{
    int megabytes = g_PhysicalMemoryMB.load(std::memory_order_relaxed);
    if (megabytes != 0)
        return megabytes;
    VmStatistics stats;
    if (!QueryVmStatistics(&stats))
        return 0;
    // The sum is in pages: 262144 pages of 4096 bytes, shifted right by 20, give 1024 MB.
    uint64_t pages = stats.freeCount + stats.activeCount + stats.inactiveCount + stats.wireCount;
    megabytes = (int)((pages * stats.pageSize) >> 20);
    g_PhysicalMemoryMB.store(megabytes, std::memory_order_relaxed);
    return megabytes;
}

void ResetPhysicalMemoryCache()
{
    g_PhysicalMemoryMB.store(0, std::memory_order_relaxed);
}
