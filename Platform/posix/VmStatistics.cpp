/*
 * Turns the text of /proc/meminfo into page counts. QueryVmStatistics calls whatever source is
 * set, at first ReadProcMeminfo, which reads the file and leaves the parsing to ParseMeminfo. The
 * source pointer is shared and has no lock.
 */
#include "Platform/posix/VmStatistics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
bool ReadProcMeminfo(VmStatistics* stats)
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return false;
    // One byte is kept for the terminator, so fields past the first 8191 bytes are not found.
    char text[8192];
    size_t length = std::fread(text, 1, sizeof(text) - 1, file);
    std::fclose(file);
    text[length] = '\0';
    long pageSize = sysconf(_SC_PAGE_SIZE);
    return pageSize > 0 && ParseMeminfo(text, (uint64_t)pageSize, stats);
}

VmStatisticsSource g_Source = ReadProcMeminfo;

// The kB value of the line that starts with "key:".
bool FindKilobytes(const char* text, const char* key, uint64_t* kilobytes)
{
    size_t keyLength = std::strlen(key);
    for (const char* line = text; line && *line; line = std::strchr(line, '\n'))
    {
        if (*line == '\n')
            ++line;
        // The colon must follow the key directly, or "Active" would also match "Active(anon)".
        if (std::strncmp(line, key, keyLength) == 0 && line[keyLength] == ':')
        {
            char* end = nullptr;
            unsigned long long value = std::strtoull(line + keyLength + 1, &end, 10);
            if (end == line + keyLength + 1)
                return false;
            *kilobytes = value;
            return true;
        }
    }
    return false;
}
} // namespace

bool ParseMeminfo(const char* text, uint64_t pageSize, VmStatistics* stats)
{
    // Parsed into locals first, so a missing field leaves *stats untouched.
    uint64_t freeKB, activeKB, inactiveKB, wiredKB;
    if (pageSize == 0 || !FindKilobytes(text, "MemFree", &freeKB) || !FindKilobytes(text, "Active", &activeKB) ||
        !FindKilobytes(text, "Inactive", &inactiveKB) || !FindKilobytes(text, "Unevictable", &wiredKB))
        return false;
    // 8 kB with 4096-byte pages gives 2 pages; a remainder is dropped.
    stats->freeCount = freeKB * 1024 / pageSize;
    stats->activeCount = activeKB * 1024 / pageSize;
    stats->inactiveCount = inactiveKB * 1024 / pageSize;
    stats->wireCount = wiredKB * 1024 / pageSize;
    stats->pageSize = pageSize;
    return true;
}

bool QueryVmStatistics(VmStatistics* stats)
{
    return g_Source(stats);
}

void SetVmStatisticsSource(VmStatisticsSource source)
{
    g_Source = source ? source : ReadProcMeminfo;
}
