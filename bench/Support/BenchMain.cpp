// Entry point of every benchmark executable: the engine's process set-up, then
// Google Benchmark.
#include "Runtime/Threads/CurrentThread.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    SetMainThreadID(GetCurrentThreadID());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
