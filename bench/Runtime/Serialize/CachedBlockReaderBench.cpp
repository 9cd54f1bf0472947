// Reading a 64 MB file through CachedBlockReader over FileCacherRead (the
// serialized-file set-up: 7168-byte blocks, 2 cached) in small and large
// reads, against one fread of the whole file. Every iteration times both, so
// the "ratio" counter (ours / fread) compares runs made under the same cache
// and machine state.

#include "BenchDataFile.h"
#include "Runtime/SerializeTransfer/CachedBlockReader.h"
#include "Runtime/SerializeTransfer/FileCacherRead.h"
#include "Runtime/Serialize/PersistentManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
const size_t kFileSize = size_t(64) << 20;
const size_t kCachedBlocks = 2;

std::string g_Path;

const std::string& DataFile()
{
    if (!g_Path.empty())
        return g_Path;
    std::string path = MakeBenchDataFile("orrex-bench");
    FILE* f = fopen(path.c_str(), "wb");
    std::vector<uint8_t> chunk(1 << 20);
    for (size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = uint8_t(i * 31 + 7);
    for (size_t written = 0; written < kFileSize; written += chunk.size())
    {
        if (f == nullptr || fwrite(chunk.data(), 1, chunk.size(), f) != chunk.size())
        {
            perror("write");
            exit(1);
        }
    }
    fclose(f);
    g_Path = path;
    return g_Path;
}

double FreadWholeFile(std::vector<uint8_t>& buffer)
{
    return ::FreadWholeFile(DataFile(), buffer, kFileSize);
}

// chunk: bytes per call; direct: ReadDirect instead of Read.
double ReadThroughCursor(std::vector<uint8_t>& buffer, size_t chunk, bool direct)
{
    auto start = std::chrono::steady_clock::now();
    FileCacherRead source(DataFile(), kPersistentFileBlockSize, kCachedBlocks);
    CachedBlockReader reader;
    reader.Init(&source, 0, kFileSize);
    uint8_t* out = buffer.data();
    for (size_t position = 0; position < kFileSize; position += chunk)
    {
        if (direct)
            reader.ReadDirect(out + position, chunk);
        else
            reader.Read(out + position, chunk);
    }
    size_t end = reader.End();
    benchmark::DoNotOptimize(end);
    benchmark::ClobberMemory();
    return SecondsSince(start);
}

void BM_CachedBlockReader(benchmark::State& state)
{
    const size_t chunk = size_t(state.range(0));
    const bool direct = state.range(1) != 0;
    std::vector<uint8_t> buffer(kFileSize);
    std::vector<uint8_t> baselineBuffer(kFileSize);
    DataFile();
    double ours = 0, baseline = 0;
    for (auto _ : state)
    {
        double b = FreadWholeFile(baselineBuffer);
        double t = ReadThroughCursor(buffer, chunk, direct);
        baseline += b;
        ours += t;
        state.SetIterationTime(t);
    }
    if (buffer != baselineBuffer)
        state.SkipWithError("cursor read differs from fread");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
    state.counters["fread_ms"] = benchmark::Counter(1000.0 * baseline / double(state.iterations()));
    state.counters["ours_ms"] = benchmark::Counter(1000.0 * ours / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(ours / baseline);
}

// The plain read on its own, for reference.
void BM_FreadWholeFile(benchmark::State& state)
{
    std::vector<uint8_t> buffer(kFileSize);
    DataFile();
    for (auto _ : state)
        state.SetIterationTime(FreadWholeFile(buffer));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}
} // namespace

BENCHMARK(BM_FreadWholeFile)->UseManualTime()->Unit(benchmark::kMillisecond);
// Scenario table: {bytes per call, ReadDirect}.
BENCHMARK(BM_CachedBlockReader)
    ->ArgNames({"chunk", "direct"})
    ->Args({4, 0})                   // small reads: the per-field path of transfers
    ->Args({64, 0})
    ->Args({4096, 0})                // large cached reads, below a block
    ->Args({1 << 20, 1})             // large runs through ReadDirect
    ->Args({int64_t(64) << 20, 1})   // the whole file in one ReadDirect
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
