// Particle bindings from managed loops, in one run, each against a baseline
// measured alongside:
//   SystemParticles: GetParticles and SetParticles of 10,000 particles into
//   and out of the script's own array, against the native conversion of the
//   same particles to and from ParticleRecord.
//   LegacyParticles: the emitter's particles read (a new managed array each
//   time) and assigned, 16,250 of them, against a native copy of as many
//   ScriptParticle records into a new block.
// The engine runs without a player.
#include "ManagedBenchHost.h"

#include "Runtime/Particles/Particle.h"
#include "Runtime/Particles/ParticleEmitter.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

namespace
{
// Times bulk particle transfers between native storage and managed arrays, next to native copies
// of the same size. Host starts the engine once, runs the managed setup and keeps the method
// handles, the two native objects and two native buffers that the benchmarks share. The script
// benchmarks go through RunCounted with a call count, while the native ones loop over the shared
// buffers themselves. Each benchmark reaches this state through Host before its timed loop, so
// start-up is not measured.
const int kSystemParticles = 10000;
const int kLegacyParticles = 16250;
// One timed iteration makes 10 transfers on either side, so the cost of entering managed code is
// spread over 10 calls instead of falling on one.
const int kCalls = 10;

struct BenchHost
{
    MonoMethod* getParticles = nullptr;
    MonoMethod* setParticles = nullptr;
    MonoMethod* readLegacy = nullptr;
    MonoMethod* writeLegacy = nullptr;
    ParticleSystem* system = nullptr;
    ParticleEmitter* emitter = nullptr;
    // Sized and filled once in Host, then reused, so the system baselines time no allocation.
    // NativeRecordsOut overwrites it and NativeRecordsIn reads it; both rely on it holding
    // kSystemParticles entries.
    std::vector<ParticleRecord> records;
    std::vector<ScriptParticle> legacy;
};

void RegisterNothing()
{
}

// Runs a static managed method that takes no arguments. An exception ends the process, because
// timings over a half-built setup would mean nothing.
MonoObject* Invoke(MonoMethod* method)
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
        StartBenchHost(&RegisterNothing);
        BenchHost started;
        started.getParticles = BenchMethod("ParticleLoops", "GetParticles", 1);
        started.setParticles = BenchMethod("ParticleLoops", "SetParticles", 1);
        started.readLegacy = BenchMethod("ParticleLoops", "ReadLegacy", 1);
        started.writeLegacy = BenchMethod("ParticleLoops", "WriteLegacy", 1);
        Invoke(BenchMethod("ParticleLoops", "Setup", 0));
        started.system = ConvertWrapper<ParticleSystem>(Invoke(BenchMethod("ParticleLoops", "System", 0)));
        started.emitter = ConvertWrapper<ParticleEmitter>(Invoke(BenchMethod("ParticleLoops", "Emitter", 0)));
        // The native loops copy fixed counts, so the managed setup must have made exactly that
        // many particles. With 9,999 in the system the two sides would do unequal work, so the run
        // stops here.
        if (started.system == nullptr || started.emitter == nullptr ||
            started.system->GetParticleCount() != kSystemParticles ||
            started.emitter->GetParticleCount() != kLegacyParticles)
            abort();
        started.records.resize(kSystemParticles);
        started.system->GetParticles(started.records.data(), kSystemParticles);
        started.legacy.resize(kLegacyParticles);
        started.emitter->GetParticles(started.legacy.data(), 0, kLegacyParticles);
        return started;
    }();
    return host;
}

void RunCounted(benchmark::State& state, MonoMethod* method)
{
    // Mono takes a value-type argument by its address, so count must stay in this frame until the
    // loop has returned.
    int count = kCalls;
    void* arguments[1] = {&count};
    RunCountedBenchLoop(state, method, arguments, kCalls);
}

void NativeRecordsOut(benchmark::State& state)
{
    BenchHost& host = Host();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            host.system->GetParticles().CopyToRecords(host.records.data(), kSystemParticles);
            // Makes the compiler assume the written records are read, so it cannot merge the 10
            // identical copies into one.
            benchmark::ClobberMemory();
        }
    // An item is a whole transfer, not a particle: 3 iterations report 30 items, although 300,000
    // particles were converted.
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void NativeRecordsIn(benchmark::State& state)
{
    BenchHost& host = Host();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            host.system->GetParticles().CopyFromRecords(host.records.data(), kSystemParticles);
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void ScriptGetParticles(benchmark::State& state)
{
    RunCounted(state, Host().getParticles);
}

void ScriptSetParticles(benchmark::State& state)
{
    RunCounted(state, Host().setParticles);
}

void NativeLegacyCopy(benchmark::State& state)
{
    const ScriptParticle* legacy = Host().legacy.data();
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i)
        {
            // A new block each time, as a read returns a new array.
            std::vector<ScriptParticle> copy(legacy, legacy + kLegacyParticles);
            // Lets the block's address escape, so that with the clobber after it neither the
            // allocation nor the copy can be dropped. The vector dies at the end of each turn, so
            // freeing it is timed as well.
            benchmark::DoNotOptimize(copy.data());
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kCalls);
}

void ReadLegacy(benchmark::State& state)
{
    RunCounted(state, Host().readLegacy);
}

void WriteLegacy(benchmark::State& state)
{
    RunCounted(state, Host().writeLegacy);
}
} // namespace

BENCHMARK(NativeRecordsOut)->Name("SystemParticles/baselineOut")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptGetParticles)->Name("SystemParticles/GetParticles")->Unit(benchmark::kMicrosecond);
BENCHMARK(NativeRecordsIn)->Name("SystemParticles/baselineIn")->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptSetParticles)->Name("SystemParticles/SetParticles")->Unit(benchmark::kMicrosecond);
BENCHMARK(NativeLegacyCopy)->Name("LegacyParticles/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(ReadLegacy)->Name("LegacyParticles/Read")->Unit(benchmark::kMicrosecond);
BENCHMARK(WriteLegacy)->Name("LegacyParticles/Write")->Unit(benchmark::kMicrosecond);
