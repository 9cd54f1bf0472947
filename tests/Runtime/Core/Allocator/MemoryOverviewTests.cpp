/*
 * Checks the memory manager's text report, both when asked for directly and when an allocation
 * fails. Counters vary between runs, so MaskNumbers reduces each number to N before the text is
 * compared with the template that ExpectedOverview builds. Failures are provoked with a size the
 * heaps cannot serve, while LogCapture collects the log entries and gtest collects the console
 * output. Both captures have to be running before the failing call.
 */
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Far beyond what the heap allocators' headers can describe.
const size_t kImpossibleSize = size_t(1) << 40;

// Counters change from run to run: every run of digits becomes "N".
std::string MaskNumbers(const std::string& text)
{
    std::string masked;
    for (size_t i = 0; i < text.size(); ++i)
    {
        // Only the first digit of a run writes an N, so 262144B and 0B both become NB and a change
        // in length does not matter. The i == 0 test keeps text[i - 1] in range.
        bool digit = text[i] >= '0' && text[i] <= '9';
        if (!digit)
            masked += text[i];
        else if (i == 0 || text[i - 1] < '0' || text[i - 1] > '9')
            masked += 'N';
    }
    return masked;
}

// The overview, numbers masked, with the histogram header after the
// allocator at labelAllocator.
std::string ExpectedOverview(int labelAllocator)
{
    // labelAllocator is an index into this list, which must stay in creation order: 3 is
    // ALLOC_GAMEOBJECT and 4 is ALLOC_GFX. With -1 no index matches and the histogram header is
    // left out.
    const char* const names[] = {"ALLOC_TEMP_THREAD", "ALLOC_DEFAULT", "IOS new_delete", "ALLOC_GAMEOBJECT", "ALLOC_GFX", "ALLOC_PROFILER"};
    std::string expected = "Memory overview\n\n";
    for (int i = 0; i < 6; ++i)
    {
        expected += std::string("\n[ ") + names[i] + " ] used: NB | peak: NB | reserved: NB \n";
        if (i == labelAllocator)
            expected += "Size           |  Num Used|  Num Free|\n";
    }
    return expected;
}
} // namespace

TEST(MemoryOverview, ListsEveryAllocatorAndTheHistogramOfTheLabelsAllocator)
{
    MemoryOverviewString overview;
    GetMemoryManager().AppendMemoryOverview(overview, kMemBaseObject);
    EXPECT_EQ(ExpectedOverview(3), MaskNumbers(overview.c_str()));

    MemoryOverviewString custom;
    // Label 400 has no allocator, so the overview lists all six but shows no histogram.
    GetMemoryManager().AppendMemoryOverview(custom, 400);
    EXPECT_EQ(ExpectedOverview(-1), MaskNumbers(custom.c_str()));
}

TEST(MemoryOverview, ShowsTheCountersOfEachAllocator)
{
    MemoryOverviewString overview;
    GetMemoryManager().AppendMemoryOverview(overview, kMemDefault);
    // Checked unmasked: the zeros are the point, since this allocator keeps no byte counters
    // although the program uses operator new.
    EXPECT_NE(std::string::npos, std::string(overview.c_str()).find("\n[ IOS new_delete ] used: 0B | peak: 0B | reserved: 0B \n"));
    EXPECT_NE(std::string::npos, std::string(overview.c_str()).find("| reserved: 262144B \n")) << "the main thread's temp arena";
}

TEST(MemoryOverview, AFailedAllocationPrintsAndLogsTheReport)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    // A made-up file and line are passed so that the report can be compared word for word.
    void* ptr = MallocLabeled(kImpossibleSize, 16, kMemTexture, kAllocateOptionNone, "Runtime/Fake/Loader.cpp", 42);
    // Ends the capture before the first check, so that gtest's own failure messages reach the real
    // console.
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, ptr);

    // 1099511627776 is kImpossibleSize, 2 to the power of 40, in decimal.
    const std::string report = "Could not allocate memory: System out of memory!\n"
                               "Trying to allocate: 1099511627776B with 16 alignment. MemoryLabel: Texture\n"
                               "Allocation happend at: Line:42 in Runtime/Fake/Loader.cpp\n";
    ASSERT_EQ(1u, log.Count());
    CapturedLogEntry entry = log.Entries()[0];
    EXPECT_EQ(kFatalMode, entry.mode);
    EXPECT_EQ(report, entry.message.substr(0, report.size()));
    // The overview follows the three report lines directly. Index 4 is ALLOC_GFX, which serves
    // kMemTexture.
    EXPECT_EQ(ExpectedOverview(4), MaskNumbers(entry.message.substr(report.size())));
    // Printed once directly, then as the fatal log entry's console line.
    EXPECT_EQ(0u, printed.find(entry.message));
    // The suffix sets the log's console line apart from the direct print, which the check above
    // finds at position 0.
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
        // Only the reallocation case needs a live block to start from; the others keep null, which
        // the FreeLabeled at the end accepts.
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
            // The inner failure is logged first, under the heap's label; the last entry carries
            // the label the caller used.
            EXPECT_NE(std::string::npos, log.Entries()[0].message.find("MemoryLabel: TempOverflow\n"));
        }
        EXPECT_NE(std::string::npos, log.Entries().back().message.find(std::string("alignment. MemoryLabel: ") + c.labelName + "\n"));
        FreeLabeled(block, c.label);
    }
}

TEST(MemoryOverview, OptionBitZeroFailsSilently)
{
    LogCapture log;
    testing::internal::CaptureStdout();
    void* ptr = MallocLabeled(kImpossibleSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    void* block = MallocLabeled(64, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
    // The result goes into its own variable because block stays valid after the failure and still
    // has to be freed.
    void* grown = ReallocLabeled(block, kImpossibleSize, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, ptr);
    EXPECT_EQ(nullptr, grown);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ("", printed);
    EXPECT_TRUE(GetMemoryManager().GetAllocator(kMemDefault)->Contains(block)) << "a failed reallocation keeps the block";
    FreeLabeled(block, kMemDefault);
}
