// Audio bindings against their baselines, in one run, on a playing source of
// a kit mixing one block per simulated frame on the main thread:
//   AudioVolume/baseline_empty_call   10^6 empty internal calls with one float
//   AudioVolume/baseline_native       10^6 AudioSource::SetVolume from C++
//   AudioVolume/setter                10^6 `source.volume = x` from a managed loop
// (the setter's aim: within 1.5x the sum of both baselines), and
//   AudioSpectrum/kit                 GroupGetSpectrum of the master group, 1024 bins
//   AudioSpectrum/script              AudioListener.GetSpectrumData(array, 0, Hanning)
// (aim: within 1.2x the kit call). Each reports the collections and the
// managed heap growth of its loop; the spectrum array is made once.
#include "ManagedBenchHost.h"

#include "Platform/soundkit/SoundKit.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// Calls per benchmark iteration. The managed loops receive it as their count argument, and
// SetItemsProcessed multiplies by it, so items per second means calls per second.
const int kSets = 1000000;
const int kBins = 1024;
// Window argument of the kit call. It has to name the same window the script loop asks for, or the
// two spectrum benchmarks would compare different work.
const int kHanning = 3;

void EmptyFloatBinding(float value)
{
    // Counts the argument as used, so passing the float stays part of what the baseline measures.
    benchmark::DoNotOptimize(value);
}

void RegisterCalls()
{
    // The string has to match the namespace, class and method of the managed declaration, because
    // the runtime finds the native function by that name.
    RegisterInternalCall("OrrexBench.AudioLoops::EmptyFloatCall", BindingEntry<&EmptyFloatBinding>());
}

// Filled once by Host() and shared by all benchmarks here. The two managed references are raw
// pointers, which stay valid only because Host() takes GC handles on them.
struct BenchHost
{
    AudioManager* audio = nullptr;
    AudioSource* source = nullptr;
    MonoObject* sourceWrapper = nullptr;
    MonoArray* bins = nullptr;
    MonoMethod* volumeSets = nullptr;
    MonoMethod* emptyFloatCalls = nullptr;
    MonoMethod* spectrum = nullptr;
};

// Invokes a static method, hence the null instance. The argument array follows Mono's convention:
// value types by address, reference types as the object pointer itself. An exception during setup
// aborts, since nothing useful could be measured after it.
MonoObject* InvokeOrAbort(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    if (exception != nullptr)
        abort();
    return result;
}

// The function-local static runs the setup once, on the first call. The benchmarks call Host()
// before their timed loops, so the setup never counts as measured time.
BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        SetIsPlaying(true);
        // Set before the manager is created and loaded below. Mixing then happens on the main
        // thread, where the spectrum loops drive it with MixBlocks.
        GetAudioOutputOptions().stepped = true;
        BenchHost started;
        started.audio = static_cast<AudioManager*>(
            Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
        // Entered in the table before PostLoad and before the managed setup, so that code reaching
        // the manager through the table finds this one.
        SetManagerInTable(kAudioManagerIndex, started.audio);
        started.audio->PostLoad(1);
        // The spectrum benchmarks use the sound system without a null check, so a missing one has
        // to stop the run here.
        if (started.audio->GetSoundSystem() == nullptr)
            abort();
        started.sourceWrapper = InvokeOrAbort(BenchMethod("AudioLoops", "PlayingSource", 0), nullptr);
        started.source = static_cast<AudioSource*>(ConvertWrapperOfClass(started.sourceWrapper, ClassID::AudioSource));
        int bins = kBins;
        void* binsArgument[1] = {&bins};
        started.bins = reinterpret_cast<MonoArray*>(InvokeOrAbort(BenchMethod("AudioLoops", "SpectrumArray", 1), binsArgument));
        if (started.source == nullptr || started.bins == nullptr)
            abort();
        // Both live as long as the process.
        mono_gchandle_new(started.sourceWrapper, true);
        // The handles are pinned, so the addresses stay fixed as well as the objects alive, and
        // the raw pointers in BenchHost hold even under a moving collector.
        mono_gchandle_new(reinterpret_cast<MonoObject*>(started.bins), true);
        // The last argument is the parameter count used to find the method: two for source and
        // count, one for a count or an array alone.
        started.volumeSets = BenchMethod("AudioLoops", "VolumeSets", 2);
        started.emptyFloatCalls = BenchMethod("AudioLoops", "EmptyFloatCalls", 1);
        started.spectrum = BenchMethod("AudioLoops", "Spectrum", 1);
        return started;
    }();
    return host;
}

// Both values are totals over the whole benchmark loop, not per iteration. Heap growth can be
// negative: 5,000,000 bytes used before and 3,000,000 after a collection gives -2,000,000.
void CountManagedWork(benchmark::State& state, int collectionsBefore, int64_t heapBefore)
{
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.counters["heap_growth_bytes"] = double(mono_gc_get_used_size() - heapBefore);
}

// withSource must agree with the method's parameters: true passes the wrapper and the count, false
// the count alone.
void VolumeLoop(benchmark::State& state, MonoMethod* method, bool withSource)
{
    BenchHost& host = Host();
    int count = kSets;
    void* withSourceArguments[2] = {host.sourceWrapper, &count};
    void* countArgument[1] = {&count};
    // Read after Host() has returned, so what the setup allocated is not charged to the loop.
    const int collectionsBefore = mono_gc_collection_count(0);
    const int64_t heapBefore = mono_gc_get_used_size();
    RunBenchLoop(state, method, withSource ? withSourceArguments : countArgument);
    CountManagedWork(state, collectionsBefore, heapBefore);
    state.SetItemsProcessed(state.iterations() * kSets);
}

void EmptyFloatCalls(benchmark::State& state)
{
    VolumeLoop(state, Host().emptyFloatCalls, false);
}

void VolumeSetter(benchmark::State& state)
{
    VolumeLoop(state, Host().volumeSets, true);
}

void NativeSetVolume(benchmark::State& state)
{
    AudioSource& source = *Host().source;
    for (auto _ : state)
    {
        // Alternating values make each call a real change. The last index, 999,999, is odd and
        // sets 0.75, so the next iteration's first 0.5 is a change too.
        for (int i = 0; i < kSets; ++i)
            source.SetVolume((i & 1) == 0 ? 0.5f : 0.75f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSets);
}

void KitSpectrum(benchmark::State& state)
{
    BenchHost& host = Host();
    SoundKit::System* system = host.audio->GetSoundSystem();
    SoundKit::ChannelGroup* master = nullptr;
    system->GetMasterChannelGroup(&master);
    std::vector<float> bins(kBins);
    for (auto _ : state)
    {
        // Mixed inside the timing, as in ScriptSpectrum, so both results contain the cost of one
        // block and each read follows newly mixed audio.
        system->MixBlocks(1);
        SoundKit::GroupGetSpectrum(master, bins.data(), kBins, 0, kHanning);
        benchmark::DoNotOptimize(bins.data());
    }
}

// Invokes the managed method once per iteration, so the cost of entering the runtime is part of
// each measured read.
void ScriptSpectrum(benchmark::State& state)
{
    BenchHost& host = Host();
    SoundKit::System* system = host.audio->GetSoundSystem();
    void* arguments[1] = {host.bins};
    const int collectionsBefore = mono_gc_collection_count(0);
    const int64_t heapBefore = mono_gc_get_used_size();
    for (auto _ : state)
    {
        system->MixBlocks(1);
        MonoObject* exception = nullptr;
        mono_runtime_invoke(host.spectrum, nullptr, arguments, &exception);
        if (exception != nullptr)
        {
            // SkipWithError only marks the run as failed and does not leave the loop, so the
            // return is needed. The counters are then left unset.
            state.SkipWithError("the managed call threw");
            return;
        }
    }
    CountManagedWork(state, collectionsBefore, heapBefore);
}
} // namespace

// With a million calls per iteration, one millisecond reads as one nanosecond per call. The
// spectrum benchmarks do one read per iteration and report microseconds.
BENCHMARK(EmptyFloatCalls)->Name("AudioVolume/baseline_empty_call")->Unit(benchmark::kMillisecond);
BENCHMARK(NativeSetVolume)->Name("AudioVolume/baseline_native")->Unit(benchmark::kMillisecond);
BENCHMARK(VolumeSetter)->Name("AudioVolume/setter")->Unit(benchmark::kMillisecond);
BENCHMARK(KitSpectrum)->Name("AudioSpectrum/kit")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptSpectrum)->Name("AudioSpectrum/script")->Unit(benchmark::kMicrosecond);
