// Labelled allocation against the C library, measured in the same run. Each
// scenario has a "baseline" (malloc/free) and the engine's path through
// MallocLabeled/FreeLabeled; the reporter prints the ratios at the end.
#include "Runtime/Core/Allocator/MemoryManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace
{
struct Heap
{
    static void* Allocate(size_t size) { return malloc(size); }
    static void Free(void* ptr) { free(ptr); }
};

template<MemLabelId Label>
struct Labeled
{
    static void* Allocate(size_t size) { return MallocLabeled(size, 16, Label, kAllocateOptionNone, __FILE__, __LINE__); }
    static void Free(void* ptr) { FreeLabeled(ptr, Label); }
};

struct NewDelete
{
    static void* Allocate(size_t size) { return ::operator new(size); }
    static void Free(void* ptr) { ::operator delete(ptr); }
};

// One small block allocated and freed at a time.
template<class Allocator>
void SmallBlockPair(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* ptr = Allocator::Allocate(64);
        benchmark::DoNotOptimize(ptr);
        Allocator::Free(ptr);
    }
}

// 256 small blocks of 16-256 bytes live at once, freed in allocation order.
template<class Allocator>
void SmallBlockBatch(benchmark::State& state)
{
    const int kBlocks = 256;
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] = Allocator::Allocate(16 + (size_t)(i * 37) % 241);
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = 0; i < kBlocks; ++i)
            Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

// Scratch memory the way frame code uses it: a few nested blocks of 64 bytes
// to 4 KB, released in reverse order.
template<class Allocator>
void TempScratch(benchmark::State& state)
{
    const int kBlocks = 8;
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] = Allocator::Allocate((size_t)64 << (i % 7));
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}

// Scratch buffers of 4 KB to 64 KB (mesh, string and decode buffers), nested
// and released in reverse order; 152 KB at most, inside the main thread's arena.
template<class Allocator>
void TempBuffers(benchmark::State& state)
{
    const int kBlocks = 8;
    void* blocks[kBlocks];
    for (auto _ : state)
    {
        for (int i = 0; i < kBlocks; ++i)
        {
            blocks[i] = Allocator::Allocate((size_t)4096 << (i % 5));
            benchmark::DoNotOptimize(blocks[i]);
        }
        for (int i = kBlocks - 1; i >= 0; --i)
            Allocator::Free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBlocks);
}
} // namespace

BENCHMARK_TEMPLATE(SmallBlockPair, Heap)->Name("SmallBlockPair/baseline");
BENCHMARK_TEMPLATE(SmallBlockPair, Labeled<kMemDefault>)->Name("SmallBlockPair/MallocLabeled");
BENCHMARK_TEMPLATE(SmallBlockPair, NewDelete)->Name("SmallBlockPair/operator_new");
BENCHMARK_TEMPLATE(SmallBlockBatch, Heap)->Name("SmallBlockBatch/baseline");
BENCHMARK_TEMPLATE(SmallBlockBatch, Labeled<kMemDefault>)->Name("SmallBlockBatch/MallocLabeled");
BENCHMARK_TEMPLATE(SmallBlockBatch, NewDelete)->Name("SmallBlockBatch/operator_new");
BENCHMARK_TEMPLATE(TempScratch, Heap)->Name("TempScratch/baseline");
BENCHMARK_TEMPLATE(TempScratch, Labeled<kMemDefaultTemp>)->Name("TempScratch/TempAllocator");
BENCHMARK_TEMPLATE(TempScratch, Labeled<kMemDefault>)->Name("TempScratch/MallocLabeled");
BENCHMARK_TEMPLATE(TempBuffers, Heap)->Name("TempBuffers/baseline");
BENCHMARK_TEMPLATE(TempBuffers, Labeled<kMemDefaultTemp>)->Name("TempBuffers/TempAllocator");
