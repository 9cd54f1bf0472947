// One 1024-frame stereo block mixed by the kit on the main thread, with one
// unit on the playing channel's chain:
//   ScriptFilterBlock/native_passthrough  a unit whose read callback returns at once
//   ScriptFilterBlock/script              a script filter whose OnAudioFilterRead
//                                         only counts its calls (copy in, invoke,
//                                         copy out)
// Each reports us_per_block and block_period_percent (of the 23.2 ms a block
// lasts at 44100 Hz; the script's aim is under 1 %), and the script its
// calls_per_block, which must be 1.
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const unsigned kBlock = 1024;
const double kBlockPeriodMicroseconds = 1e6 * kBlock / 44100.0;

void PassThrough(SoundKit::DSP*, float*, unsigned int, int) {}

struct BenchHost
{
    AudioManager* audio = nullptr;
    SoundKit::Channel channel = 0;
    SoundKit::DSP* native = nullptr;
    SoundKit::DSP* script = nullptr;
    MonoVTable* filterVTable = nullptr;
    MonoClassField* calls = nullptr;
};

int ScriptCalls(const BenchHost& host)
{
    int calls = 0;
    mono_field_static_get_value(host.filterVTable, host.calls, &calls);
    return calls;
}

BenchHost StartHost()
{
    ScriptingHostSettings settings;
    settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
    settings.assemblyNames.push_back("OrrexScriptFilterBench.dll");
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr ||
        manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();
    SetIsPlaying(true);
    GetAudioOutputOptions().stepped = true;
    BenchHost host;
    host.audio = static_cast<AudioManager*>(
        Object::CreateByClassID(ClassID::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kAudioManagerIndex, host.audio);
    host.audio->PostLoad(1);
    SoundKit::System* system = host.audio->GetSoundSystem();
    if (system == nullptr)
        abort();

    // A looping sine on one channel, whose chain holds the unit measured.
    std::vector<float> samples(44100);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / 44100.0f);
    SoundKit::CreateSoundInfo info;
    std::memset(&info, 0, sizeof(info));
    info.size = sizeof(info);
    info.length = unsigned(samples.size() * 4);
    info.channelCount = 1;
    info.defaultFrequency = 44100;
    info.format = SoundKit::kFormatPCMFloat;
    SoundKit::Sound* sound = nullptr;
    const uint32_t mode = SoundKit::kModeOpenMemory | SoundKit::kModeOpenRaw | SoundKit::kModeLoopNormal;
    system->CreateSound(reinterpret_cast<const char*>(samples.data()), mode, &info, &sound);
    system->PlaySound(-1, sound, false, &host.channel);

    SoundKit::DSPDescription passThrough{&PassThrough, nullptr};
    system->CreateDSP(&passThrough, &host.native);

    MonoClass* filterClass = manager->FindClassInImages("OrrexScriptFilterBench", "EmptyFilter");
    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("bench", components);
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        AddComponent(gameObject, ClassID::MonoBehaviour, CreateScriptForClass(filterClass), nullptr));
    host.script = behaviour != nullptr ? GetAudioCustomFilterDSP(*behaviour) : nullptr;
    host.filterVTable = mono_class_vtable(mono_domain_get(), filterClass);
    host.calls = mono_class_get_field_from_name(filterClass, "calls");
    if (host.channel == 0 || host.native == nullptr || host.script == nullptr || host.calls == nullptr)
        abort();
    return host;
}

BenchHost& Host()
{
    static BenchHost host = StartHost();
    return host;
}

void MixWith(benchmark::State& state, SoundKit::DSP* unit)
{
    BenchHost& host = Host();
    SoundKit::DSPRemove(host.native);
    SoundKit::DSPRemove(host.script);
    SoundKit::ChannelAddDSP(host.channel, unit);
    SoundKit::System* system = host.audio->GetSoundSystem();
    for (auto _ : state)
        system->MixBlocks(1);
    SoundKit::DSPRemove(unit);
}

void ReportPerBlock(benchmark::State& state)
{
    // Inverted rates: elapsed time over these give the time of one block in
    // microseconds, and as a share of the block period.
    const double blocks = double(state.iterations());
    state.counters["us_per_block"] =
        benchmark::Counter(blocks * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["block_period_percent"] = benchmark::Counter(
        blocks * kBlockPeriodMicroseconds * 1e-6 / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ScriptFilterBlock_NativePassThrough(benchmark::State& state)
{
    MixWith(state, Host().native);
    ReportPerBlock(state);
}
BENCHMARK(BM_ScriptFilterBlock_NativePassThrough)->Name("ScriptFilterBlock/native_passthrough");

void BM_ScriptFilterBlock_Script(benchmark::State& state)
{
    const int before = ScriptCalls(Host());
    MixWith(state, Host().script);
    ReportPerBlock(state);
    state.counters["calls_per_block"] = double(ScriptCalls(Host()) - before) / double(state.iterations());
}
BENCHMARK(BM_ScriptFilterBlock_Script)->Name("ScriptFilterBlock/script");
} // namespace
