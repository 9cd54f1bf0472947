#pragma once
// The host's virtual-memory statistics as page counts, the way the device
// reports them. Here they come from /proc/meminfo: free, active, inactive and
// wired pages are MemFree, Active, Inactive and Unevictable. Any thread.

#include <cstdint>

struct VmStatistics
{
    uint64_t freeCount = 0;
    uint64_t activeCount = 0;
    uint64_t inactiveCount = 0;
    uint64_t wireCount = 0;
    // [Units: bytes]
    uint64_t pageSize = 0;
};

// False when the statistics cannot be read; *stats is then unchanged.
using VmStatisticsSource = bool (*)(VmStatistics* stats);

bool QueryVmStatistics(VmStatistics* stats);

// Parses /proc/meminfo text (kB values) into page counts of pageSize bytes.
// False when a field is missing or pageSize is 0.
bool ParseMeminfo(const char* text, uint64_t pageSize, VmStatistics* stats);

// Replaces the source QueryVmStatistics asks (tests); null restores
// /proc/meminfo. Set it before other threads query.
void SetVmStatisticsSource(VmStatisticsSource source);
