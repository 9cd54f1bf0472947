/*
 * Checks the text the memory manager produces about its allocators: the overview on request, and
 * the report when an allocation fails. The expected overview is a regular expression put together
 * from one line per allocator, because the byte counts vary from run to run. Failures are provoked
 * with a size no allocator can serve, while the log and standard output are captured to see what
 * was reported, or that nothing was.
 */
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
// Far beyond what the heap allocators' headers can describe.
const size_t kImpossibleSize = size_t(1) << 40;

// Gives a regular expression, not plain text: brackets and bars are escaped and the counts match
// any digits. The name goes in unescaped, so it must hold no special characters.
std::string AllocatorLine(const char* name)
{
    return std::string("\\n\\[ ") + name + " \\] used: \\d+B \\| peak: \\d+B \\| reserved: \\d+B \\n";
}

// No size rows are expected after this header; the next allocator's line must follow directly.
const char* const kHistogramHeader = "Size           \\|  Num Used\\|  Num Free\\|\\n";

// The overview with the histogram header after the allocator of the label.
std::string OverviewPattern(int labelAllocator)
{
    // The order is that of the overview, and labelAllocator is an index into it: 3 is
    // ALLOC_GAMEOBJECT, 4 is ALLOC_GFX. An index of -1 matches none and leaves the histogram out.
    const char* const names[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    std::string pattern = "Memory overview\\n\\n";
    for (int i = 0; i < 6; ++i)
    {
        pattern += AllocatorLine(names[i]);
        if (i == labelAllocator)
            pattern += kHistogramHeader;
    }
    return pattern;
}
} // namespace

// regex_match must cover the whole text, so an extra, absent or reordered allocator line fails the
// test. Label 400 gets the same list but no histogram.
TEST(MemoryOverview, ListsEveryAllocatorAndTheHistogramOfTheLabelsAllocator)
{
    MemoryOverviewString overview;
    GetMemoryManager().AppendMemoryOverview(overview, kMemBaseObject);
    EXPECT_TRUE(std::regex_match(overview.c_str(), std::regex(OverviewPattern(3)))) << overview.c_str();

    MemoryOverviewString custom;
    GetMemoryManager().AppendMemoryOverview(custom, 400);
    EXPECT_TRUE(std::regex_match(custom.c_str(), std::regex(OverviewPattern(-1)))) << custom.c_str();
}

TEST(MemoryOverview, ShowsTheCountersOfEachAllocator)
{
    MemoryOverviewString overview;
    GetMemoryManager().AppendMemoryOverview(overview, kMemDefault);
    EXPECT_NE(std::string::npos, std::string(overview.c_str()).find("\n[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"));
    // 262144 bytes are 256 KiB.
    EXPECT_NE(std::string::npos, std::string(overview.c_str()).find("| reserved: 262144B \n")) << "the main thread's temp arena";
}

TEST(MemoryOverview, AFailedAllocationPrintsAndLogsTheReport)
{
    LogCapture log;
    // Output capture has to end before the expectations run, so that their own messages are not
    // swallowed.
    testing::internal::CaptureStdout();
    void* ptr = MallocLabeled(kImpossibleSize, 16, kMemTexture, kAllocateOptionNone, "Runtime/Fake/Loader.cpp", 42);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, ptr);

    // 1099511627776 is 2^40, the impossible size; the file and line are the ones passed to
    // MallocLabeled, not this test's.
    const std::string report = "Could not allocate memory: System out of memory!\n"
                               "Trying to allocate: 1099511627776B with 16 alignment. MemoryLabel: Texture\n"
                               "Allocation happend at: Line:42 in Runtime/Fake/Loader.cpp\n";
    ASSERT_EQ(1u, log.Count());
    CapturedLogEntry entry = log.Entries()[0];
    EXPECT_EQ(kFatalMode, entry.mode);
    // The fixed report is escaped and joined to the overview pattern, so the log entry must be the
    // report followed directly by the overview, with the histogram after ALLOC_GFX, the allocator
    // of kMemTexture.
    EXPECT_TRUE(std::regex_match(entry.message, std::regex(std::regex_replace(report, std::regex("[()|\\[\\]]"), "\\$&") + OverviewPattern(4))))
        << entry.message;
    // Printed once directly, then as the fatal log entry's console line.
    EXPECT_EQ(0u, printed.find(entry.message));
    EXPECT_NE(std::string::npos, printed.find(entry.message + "\n \n(Filename: "));
}

TEST(MemoryOverview, TheReportNamesCustomLabelsAndEveryFailingPath)
{
    struct Case
    {
        const char* name;
        MemLabelId label;
        bool reallocate;
        const char* labelName;
    };
    // Label 300 has no name of its own and is reported as Custom.
    const Case cases[] = {
        {"custom label", 300, false, "Custom"},
        {"temp label", kMemDefaultTemp, false, "DefaultTemp"},
        {"reallocation", kMemDefault, true, "Default"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        testing::internal::CaptureStdout();
        // Only the reallocation case needs a live block to start from; in the others block stays
        // null, and the FreeLabeled at the end receives that null.
        void* block = c.reallocate ? MallocLabeled(64, 16, c.label, kAllocateOptionNone, __FILE__, __LINE__) : nullptr;
        void* result = c.reallocate ? ReallocLabeled(block, kImpossibleSize, 16, c.label, kAllocateOptionNone, "F", 1)
                                    : MallocLabeled(kImpossibleSize, 32, c.label, kAllocateOptionNone, "F", 1);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(nullptr, result);
        // A temp request first fails as the stack allocator's heap overflow,
        // which reports on its own.
        ASSERT_EQ(c.label == kMemDefaultTemp ? 2u : 1u, log.Count());
        if (c.label == kMemDefaultTemp)
        {
            EXPECT_NE(std::string::npos, log.Entries()[0].message.find("MemoryLabel: TempOverflow\n"));
        }
        // The last entry is the one that names the requested label; for the temp label the
        // overflow entry comes before it.
        EXPECT_NE(std::string::npos, log.Entries().back().message.find(std::string("alignment. MemoryLabel: ") + c.labelName + "\n"));
        FreeLabeled(block, c.label);
    }
}

TEST(MemoryOverview, OptionBitZeroFailsSilently)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    void* ptr = MallocLabeled(kImpossibleSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    // This small request is meant to succeed and gives the reallocation a block; only the two
    // impossible requests carry the silent option.
    void* block = MallocLabeled(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    void* grown = ReallocLabeled(block, kImpossibleSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, ptr);
    EXPECT_EQ(nullptr, grown);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ("", printed);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(block)) << "a failed reallocation keeps the block";
    // The failed reallocation did not free the block, so it is released here.
    FreeLabeled(block, kMemDefault);
}
