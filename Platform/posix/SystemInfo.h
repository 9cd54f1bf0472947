#pragma once
// Device facts from the operating system.

// Number of processors the system reports (at least 1), or the count a
// test set.
int GetProcessorCount();
// Test seam: the count GetProcessorCount answers; 0 gives the system's again.
void SetProcessorCountForTests(int count);

// Seconds since the first call, from the monotonic clock. The first call
// records the start.
double GetTimeSinceStartup();

// Memory in megabytes: the free, active, inactive and wired pages of the
// virtual-memory statistics (VmStatistics.h). Cached once known; 0, and asked
// again next time, when the statistics cannot be read. Any thread.
int GetPhysicalMemoryMB();
// Forgets the cached size (tests that replace the statistics source).
void ResetPhysicalMemoryCache();
