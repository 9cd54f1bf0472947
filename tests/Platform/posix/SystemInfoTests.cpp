/*
 * Checks how the physical memory size is summed from page counts, cached and asked for again after
 * a failure, and how meminfo text becomes page counts. The fixture puts a counting fake in place
 * of the statistics source, so a test can tell a cached answer from a new query by the counter
 * alone. The source and the cache outlive a single test, so both are reset before and after each
 * one. The meminfo tests need no fixture, since they hand text straight to the parser.
 */
#include "Platform/posix/SystemInfo.h"
#include "Platform/posix/VmStatistics.h"

#include <gtest/gtest.h>

namespace
{
int g_Queries = 0;
bool g_Fail = false;

bool FixedStatistics(VmStatistics* stats)
{
    // Counted before the failure check, so refused queries show up in the count too.
    ++g_Queries;
    if (g_Fail)
        return false;
    stats->freeCount = 10000;
    stats->activeCount = 20000;
    stats->inactiveCount = 15000;
    stats->wireCount = 5000;
    stats->pageSize = 4096;
    return true;
}

class PhysicalMemory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Queries = 0;
        g_Fail = false;
        SetVmStatisticsSource(FixedStatistics);
        ResetPhysicalMemoryCache();
    }
    void TearDown() override
    {
        SetVmStatisticsSource(nullptr);
        // Without this the 195 MB of the fake could be served to a later test from the cache.
        ResetPhysicalMemoryCache();
    }
};
} // namespace

TEST_F(PhysicalMemory, SumsThePageCountsAndCachesTheResult)
{
    // 50000 pages of 4096 bytes are 204,800,000 bytes, 195 MB rounded down.
    EXPECT_EQ(195, GetPhysicalMemoryMB());
    EXPECT_EQ(195, GetPhysicalMemoryMB());
    EXPECT_EQ(1, g_Queries);
}

TEST_F(PhysicalMemory, AFailedQueryGivesZeroAndIsAskedAgain)
{
    g_Fail = true;
    EXPECT_EQ(0, GetPhysicalMemoryMB());
    EXPECT_EQ(0, GetPhysicalMemoryMB());
    // Two calls made two queries: a failure is not cached, while the success below is.
    EXPECT_EQ(2, g_Queries);
    g_Fail = false;
    EXPECT_EQ(195, GetPhysicalMemoryMB());
    EXPECT_EQ(3, g_Queries);
}

TEST_F(PhysicalMemory, TheHostsOwnStatisticsGiveASize)
{
    SetVmStatisticsSource(nullptr);
    VmStatistics stats;
    ASSERT_TRUE(QueryVmStatistics(&stats));
    EXPECT_GT(stats.pageSize, 0u);
    EXPECT_GT(GetPhysicalMemoryMB(), 0);
}

TEST(Meminfo, MapsTheFourFieldsToPages)
{
    // "Active(anon)" and friends must not be taken for "Active".
    const char* text = "MemTotal:       8000000 kB\n"
                       "MemFree:          400000 kB\n"
                       "Active(anon):       9999 kB\n"
                       "Active:           800000 kB\n"
                       "Inactive:         600000 kB\n"
                       "Unevictable:        2000 kB\n";
    VmStatistics stats;
    ASSERT_TRUE(ParseMeminfo(text, 4096, &stats));
    // The kB figures are divided by the page size: 400000 kB / 4 kB = 100000 pages.
    EXPECT_EQ(100000u, stats.freeCount);
    EXPECT_EQ(200000u, stats.activeCount);
    EXPECT_EQ(150000u, stats.inactiveCount);
    EXPECT_EQ(500u, stats.wireCount);
    EXPECT_EQ(4096u, stats.pageSize);
}

TEST(Meminfo, RejectsTextWithoutEveryField)
{
    struct Case
    {
        const char* name;
        const char* text;
        uint64_t pageSize;
    };
    const Case cases[] = {
        {"no Unevictable", "MemFree: 1 kB\nActive: 1 kB\nInactive: 1 kB\n", 4096},
        {"value missing", "MemFree: kB\nActive: 1 kB\nInactive: 1 kB\nUnevictable: 1 kB\n", 4096},
        {"empty", "", 4096},
        {"page size 0", "MemFree: 1 kB\nActive: 1 kB\nInactive: 1 kB\nUnevictable: 1 kB\n", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        VmStatistics stats;
        // A marker value that shows a refused parse leaves the caller's structure as it was.
        stats.freeCount = 77;
        EXPECT_FALSE(ParseMeminfo(c.text, c.pageSize, &stats));
        EXPECT_EQ(77u, stats.freeCount);
    }
}
