// Entry point of every benchmark executable: the engine's process set-up for
// the main thread, then Google Benchmark with each figure set against the
// baseline measured in the same run.
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Core/Threads/CurrentThread.h"
#include "Support/BaselineRatioReporter.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    SetMainThreadID(GetCurrentThreadID());
    GetMemoryManager().InitializeThreadTempAllocator(kMainThreadTempAllocatorSize);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BaselineRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    GetMemoryManager().ReleaseThreadTempAllocator();
    return 0;
}
