#include "Platform/posix/SystemInfo.h"

#include <ctime>
#include <unistd.h>

int GetProcessorCount()
{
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
    static const double start = MonotonicSeconds();
    return MonotonicSeconds() - start;
}

int GetPhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return (int)((long long)pages * pageSize / (1024 * 1024));
}
