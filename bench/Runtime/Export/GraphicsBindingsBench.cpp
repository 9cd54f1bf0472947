// Graphics bindings from managed loops, in one run, each against a baseline
// measured alongside:
//   MaterialByName: 10^6 Material.SetFloat("_Cutoff", x) and SetColor("_Color",
//   c), and 10^6 MaterialPropertyBlock.AddFloat(id, x) (emptied every 64),
//   against 10^6 empty internal calls taking the same string; each reports
//   the collections its loop caused, which for SetFloat must be none.
//   GetPixels32: a 256 x 256 ARGB32 texture's GetPixels32 (a new managed
//   array each call) against a native copy of its 256 KiB of pixels into a
//   new block; the managed allocation of an array that size is measured too,
//   as the part of GetPixels32 no binding can spare, and the runtime's floor
//   (GetPixels32/floor): a managed new Color32[65536] with the texture's
//   bytes copied natively into it by an internal call, which is all a
//   binding that must return a new array can do.
// The engine runs without a player on the recording device.
#include "ManagedBenchHost.h"

#include "External/shaderlang/ShaderLang.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const int kCalls = 1000000;
const int kPixelReads = 100;

void EmptyStringBinding(MonoString*)
{
}

const Texture2D* g_FloorTexture = nullptr;

// The floor's copy: the texture's bytes into the managed array as they are.
void CopyPixelsBinding(MonoArray* colors)
{
    const size_t bytes = size_t(g_FloorTexture->PixelWidth()) * size_t(g_FloorTexture->PixelHeight()) * 4;
    if (colors == nullptr || GetMonoArrayLengthSafe(colors) * 4 < bytes)
        abort();
    std::memcpy(GetMonoArrayElements(colors, sizeof(ColorRGBA32)), g_FloorTexture->GetRawImageData(), bytes);
}

struct BenchHost
{
    MonoMethod* emptyStringCalls = nullptr;
    MonoMethod* setFloats = nullptr;
    MonoMethod* setColors = nullptr;
    MonoMethod* blockAddFloats = nullptr;
    MonoMethod* newPixelArrays = nullptr;
    MonoMethod* getPixels32Calls = nullptr;
    MonoMethod* floorPixelReads = nullptr;
    const Texture2D* texture = nullptr;
};

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.GraphicsLoops::EmptyStringCall", BindingEntry<&EmptyStringBinding>());
    RegisterInternalCall("OrrexBench.GraphicsLoops::CopyPixels", BindingEntry<&CopyPixelsBinding>());
}

MonoObject* InvokeStatic(MonoMethod* method)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

BenchHost& Host()
{
    static BenchHost host = [] {
        InitShaderLang();
        SetGfxDevice(new RecordingGfxDevice());
        StartBenchHost(&RegisterCalls);
        BenchHost started;
        started.emptyStringCalls = BenchMethod("GraphicsLoops", "EmptyStringCalls", 1);
        started.setFloats = BenchMethod("GraphicsLoops", "SetFloats", 1);
        started.setColors = BenchMethod("GraphicsLoops", "SetColors", 1);
        started.blockAddFloats = BenchMethod("GraphicsLoops", "BlockAddFloats", 1);
        started.newPixelArrays = BenchMethod("GraphicsLoops", "NewPixelArrays", 1);
        started.getPixels32Calls = BenchMethod("GraphicsLoops", "GetPixels32Calls", 1);
        started.floorPixelReads = BenchMethod("GraphicsLoops", "FloorPixelReads", 1);
        InvokeStatic(BenchMethod("GraphicsLoops", "Setup", 0));
        started.texture = ConvertWrapper<Texture2D>(InvokeStatic(BenchMethod("GraphicsLoops", "Texture", 0)));
        if (started.texture == nullptr)
            abort();
        g_FloorTexture = started.texture;
        return started;
    }();
    return host;
}

void RunLoop(benchmark::State& state, MonoMethod* method, int count)
{
    void* arguments[1] = {&count};
    const int collectionsBefore = mono_gc_collection_count(0);
    RunBenchLoop(state, method, arguments);
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.SetItemsProcessed(state.iterations() * count);
}

void EmptyStringCall(benchmark::State& state)
{
    RunLoop(state, Host().emptyStringCalls, kCalls);
}

void SetFloat(benchmark::State& state)
{
    RunLoop(state, Host().setFloats, kCalls);
}

void SetColor(benchmark::State& state)
{
    RunLoop(state, Host().setColors, kCalls);
}

void BlockAddFloat(benchmark::State& state)
{
    RunLoop(state, Host().blockAddFloats, kCalls);
}

void NativePixelCopy(benchmark::State& state)
{
    const Texture2D& texture = *Host().texture;
    const size_t bytes = size_t(texture.PixelWidth()) * size_t(texture.PixelHeight()) * 4;
    const uint8_t* pixels = texture.GetRawImageData();
    for (auto _ : state)
    {
        for (int i = 0; i < kPixelReads; ++i)
        {
            // A new block each time, as GetPixels32 returns a new array.
            std::vector<uint8_t> copy(pixels, pixels + bytes);
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    }
    state.SetItemsProcessed(state.iterations() * kPixelReads);
}

void NewPixelArray(benchmark::State& state)
{
    RunLoop(state, Host().newPixelArrays, kPixelReads);
}

void GetPixels32(benchmark::State& state)
{
    RunLoop(state, Host().getPixels32Calls, kPixelReads);
}

void FloorPixelRead(benchmark::State& state)
{
    RunLoop(state, Host().floorPixelReads, kPixelReads);
}
} // namespace

BENCHMARK(EmptyStringCall)->Name("MaterialByName/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SetFloat)->Name("MaterialByName/SetFloat")->Unit(benchmark::kMillisecond);
BENCHMARK(SetColor)->Name("MaterialByName/SetColor")->Unit(benchmark::kMillisecond);
BENCHMARK(BlockAddFloat)->Name("MaterialByName/BlockAddFloat")->Unit(benchmark::kMillisecond);
BENCHMARK(NativePixelCopy)->Name("GetPixels32/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(NewPixelArray)->Name("GetPixels32/NewManagedArray")->Unit(benchmark::kMillisecond);
BENCHMARK(FloorPixelRead)->Name("GetPixels32/floor")->Unit(benchmark::kMillisecond);
BENCHMARK(GetPixels32)->Name("GetPixels32/GetPixels32")->Unit(benchmark::kMillisecond);
