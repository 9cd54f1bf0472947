// The save-data pack's cost. The player starts in this process over the
// SaveData check bundle on the recording graphics device; every save goes
// to the player's documents folder (a temporary folder), synced to disk as
// every save is.
//   Progress19/oneFile            one save of the progress store's 19 values,
//                                 each a tag of one file, one by one (each
//                                 save rewrites the whole file; the baseline)
//   Progress19/batch              the same values as one batch: one write
//   Progress19/filePerIdentifier  the same values, one file each
//   Texture480x640/EncodeToPNG,   a photo-like texture encoded as PNG alone
//   Texture1000x1000/EncodeToPNG  (the baseline) ...
//   Texture480x640/SaveData, ...  ... and saved as a record, PNG included
// bytes_written is what one iteration writes to disk.
#include "PlayerBundleHost.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace
{
struct Bench
{
    bool started = false;
    MonoMethod* saveProgress = nullptr;
    MonoMethod* saveProgressOnly = nullptr;
    MonoMethod* makeTexture = nullptr;
    MonoMethod* saveTexture = nullptr;
    MonoMethod* encodeTexture = nullptr;

    Bench()
    {
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_SAVE_DATA_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexSaveData.dll", "OrrexSaveDataBench.dll"};
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexSaveDataBench", "SaveDataBenchScene");
        if (scene == nullptr)
            return;
        saveProgress = mono_class_get_method_from_name(scene, "SaveProgress", 1);
        saveProgressOnly = mono_class_get_method_from_name(scene, "SaveProgressOnly", 1);
        makeTexture = mono_class_get_method_from_name(scene, "MakeTexture", 2);
        saveTexture = mono_class_get_method_from_name(scene, "SaveTexture", 0);
        encodeTexture = mono_class_get_method_from_name(scene, "EncodeTexture", 0);
        started = saveProgress != nullptr && saveProgressOnly != nullptr && makeTexture != nullptr &&
                  saveTexture != nullptr && encodeTexture != nullptr;
    }

    // The boxed result (null for none); threw is set when the call threw.
    MonoObject* Call(MonoMethod* method, void** arguments, bool* threw) const
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        *threw = exception != nullptr;
        return exception == nullptr ? result : nullptr;
    }

    // A method's int64 result, or -1 when it threw.
    int64_t CallLong(MonoMethod* method, void** arguments) const
    {
        bool threw = false;
        MonoObject* result = Call(method, arguments, &threw);
        return threw || result == nullptr ? -1 : *static_cast<int64_t*>(mono_object_unbox(result));
    }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

// layout: 0 a file per value, 1 one file value by value, 2 one file in one batch.
void Progress(benchmark::State& state, int32_t layout)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the SaveData check bundle");
        return;
    }
    void* arguments[1] = {&layout};
    // The first save makes the files; the timed ones replace them.
    const int64_t bytes = bench.CallLong(bench.saveProgress, arguments);
    if (bytes < 0)
    {
        state.SkipWithError("the progress save threw");
        return;
    }
    bool threw = false;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        bench.Call(bench.saveProgressOnly, arguments, &threw);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (threw)
        {
            state.SkipWithError("the progress save threw");
            return;
        }
    }
    state.counters["bytes_written"] = double(bench.CallLong(bench.saveProgress, arguments));
}

void TextureSave(benchmark::State& state, int width, int height, bool record)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the SaveData check bundle");
        return;
    }
    int32_t size[2] = {width, height};
    void* arguments[2] = {&size[0], &size[1]};
    bool threw = false;
    bench.Call(bench.makeTexture, arguments, &threw);
    if (threw)
    {
        state.SkipWithError("the texture could not be made");
        return;
    }
    MonoMethod* method = record ? bench.saveTexture : bench.encodeTexture;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        bytes = bench.CallLong(method, nullptr);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (bytes < 0)
        {
            state.SkipWithError("the texture call threw");
            return;
        }
    }
    // The record's file, or the PNG it would hold.
    state.counters[record ? "bytes_written" : "png_bytes"] = double(bytes);
}
} // namespace

BENCHMARK_CAPTURE(Progress, oneFile, 1)->Name("Progress19/oneFile")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Progress, batch, 2)->Name("Progress19/batch")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Progress, filePerIdentifier, 0)
    ->Name("Progress19/filePerIdentifier")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TextureSave, encode480, 480, 640, false)
    ->Name("Texture480x640/EncodeToPNG")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextureSave, record480, 480, 640, true)
    ->Name("Texture480x640/SaveData")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextureSave, encode1000, 1000, 1000, false)
    ->Name("Texture1000x1000/EncodeToPNG")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(TextureSave, record1000, 1000, 1000, true)
    ->Name("Texture1000x1000/SaveData")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
