// The memory overview and the out-of-memory report built from it.
#include "Runtime/Core/Allocator/BaseAllocator.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// Reserved once before the report is written, so that text up to this length does not have to grow
// the string while memory is short.
const size_t kReportReserve = 30720;
// Row j covers sizes from 2^j to 2^(j+1) - 1, so 29 rows end at 536870911 and the shifts stay
// within 32 bits.
const int kHistogramClasses = 29;

void AppendFormat(MemoryOverviewString& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void AppendFormat(MemoryOverviewString& out, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    int length = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (length < 0)
        return;
    // vsnprintf returns the length without the terminator, so 511 characters still fit line, while
    // 512 would be cut and take the second pass below.
    if ((size_t)length < sizeof(line))
    {
        out.append(line, (size_t)length);
        return;
    }
    size_t start = out.size();
    // The extra byte takes the terminator that vsnprintf writes; the last resize drops it again.
    out.resize(start + (size_t)length + 1);
    // The first pass used up args, so the list has to be started afresh.
    va_start(args, format);
    vsnprintf(&out[start], (size_t)length + 1, format, args);
    va_end(args);
    out.resize(start + (size_t)length);
}

// Set while this thread builds a report, so that a failure inside the report
// itself does not start another one.
thread_local bool t_ReportingOutOfMemory = false;

// The destructor clears the flag on each way out of the scope, so a later failure on this thread
// is reported again.
struct ReportScope
{
    ReportScope() { t_ReportingOutOfMemory = true; }
    ~ReportScope() { t_ReportingOutOfMemory = false; }
};
} // namespace

void MemoryManager::AppendMemoryOverview(MemoryOverviewString& out, MemLabelId label)
{
    out += "Memory overview\n\n";
    BaseAllocator* labelAllocator = GetAllocator(label);
    for (int i = 0; i < m_NumAllocators; ++i)
    {
        BaseAllocator* allocator = m_Allocators[i];
        if (allocator == nullptr)
            continue;
        AppendFormat(out, "\n[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(), allocator->GetAllocatedBytes(),
                     allocator->GetPeakAllocatedBytes(), allocator->GetReservedBytes());
        // Only the allocator that serves the label gets a histogram; the others end with their
        // totals.
        if (allocator != labelAllocator)
            continue;
        AppendFormat(out, "%-15s|%10s|%10s|\n", "Size", "Num Used", "Num Free");
        int used[kHistogramClasses] = {};
        int freed[kHistogramClasses] = {};
        allocator->FillUsedSizeHistogram(used, kHistogramClasses);
        allocator->FillFreeSizeHistogram(freed, kHistogramClasses);
        for (int j = 0; j < kHistogramClasses; ++j)
            if (used[j] != 0 || freed[j] != 0)
                AppendFormat(out, "%7u-%-7u|%10u|%10u|\n", 1u << j, (1u << (j + 1)) - 1, (unsigned)used[j], (unsigned)freed[j]);
    }
}

void MemoryManager::ReportOutOfMemory(size_t size, size_t alignment, MemLabelId label, const char* file, int line)
{
    if (t_ReportingOutOfMemory)
        return;
    // Set before the string reserves its memory, since that allocation can fail too.
    ReportScope scope;
    MemoryOverviewString text;
    text.reserve(kReportReserve);
    text += "Could not allocate memory: System out of memory!\n";
    AppendFormat(text, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, (int)alignment, GetMemLabelName(label));
    AppendFormat(text, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    AppendMemoryOverview(text, label);
    ConsolePrintf("%s", text.c_str());
    LogMessage(text.c_str(), 0, __FILE__, __LINE__, kFatalMode, 0, 0);
}
