// Stored script fields through the engine's binary transfers:
//   FloatArray65536/baseline    a memcpy of the array's 262,144 bytes
//   FloatArray65536/write       a component holding float[65536] written
//   FloatArray65536/read        the same record read back into the component
//   FloatArray65536/allocation  a fresh managed float[65536] alone, which
//                               every read makes; its first touch of new
//                               pages is most of the read's time here
//   FloatArray65536/floor       the runtime's floor under the read: that
//                               fresh array with the record's 262,144 bytes
//                               copied into it, which is all a read that
//                               must make a new array can do
//   NestedList1000/write, read  a List of 1,000 four-field [Serializable]
//                               objects; items are elements, so the rate is
//                               per element
// The write compares against the baseline's memcpy of the same run (target:
// at most 3 times its time), the read against the floor (target: at most 1.3
// times).
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Runtime/SerializeTransfer/MemoryCacheReader.h"
#include "Runtime/SerializeTransfer/MemoryCacheWriter.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
struct BenchHost
{
    MonoBehaviour* floatArray = nullptr;
    MonoBehaviour* nestedList = nullptr;
};

MonoBehaviour* NewBehaviour(MonoManager& manager, const char* className)
{
    MonoClass* klass = manager.FindClassInImages("OrrexScriptFieldBench", className);
    MonoScript* script = klass != nullptr ? CreateScriptForClass(klass) : nullptr;
    if (script == nullptr)
        abort();
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(
        Object::CreateByClassID(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    behaviour->SetScript(PPtr<MonoScript>(script));
    if (behaviour->GetInstance() == nullptr)
        abort();
    return behaviour;
}

BenchHost StartHost()
{
    ScriptingHostSettings settings;
    settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
    settings.assemblyNames.push_back("OrrexScriptFieldBench.dll");
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr || manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();
    BenchHost host;
    host.floatArray = NewBehaviour(*manager, "FloatArrayScript");
    host.nestedList = NewBehaviour(*manager, "NestedListScript");
    return host;
}

BenchHost& Host()
{
    static BenchHost host = StartHost();
    return host;
}

void Write(Object& object, dynamic_array<uint8_t>& bytes)
{
    bytes.clear();
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer transfer(0);
    transfer.GetCachedWriter().Init(&sink);
    object.TransferWrite(transfer);
    transfer.GetCachedWriter().CompleteWriting();
}

void Read(Object& object, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    CachedBlockReader& cursor = transfer.GetCachedReader();
    cursor.InitResourceImages(nullptr);
    cursor.Init(&source, 0, bytes.size());
    object.TransferRead(transfer);
    if (cursor.End() != bytes.size())
        abort();
}

void FloatArrayMemcpy(benchmark::State& state)
{
    std::vector<float> from(65536, 1.0f);
    std::vector<float> to(65536);
    for (auto _ : state)
    {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(float));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536 * 4);
}

void TransferWriteBench(benchmark::State& state, MonoBehaviour* behaviour, int64_t items)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    for (auto _ : state)
    {
        Write(*behaviour, bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
}

void TransferReadBench(benchmark::State& state, MonoBehaviour* behaviour, int64_t items)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    Write(*behaviour, bytes);
    for (auto _ : state)
        Read(*behaviour, bytes);
    state.SetItemsProcessed(int64_t(state.iterations()) * items);
}

void FloatArrayWrite(benchmark::State& state)
{
    TransferWriteBench(state, Host().floatArray, 65536);
}
void FloatArrayAllocation(benchmark::State& state)
{
    // The runtime first: the class is only there once it has started.
    Host();
    MonoClass* single = mono_get_single_class();
    for (auto _ : state)
        benchmark::DoNotOptimize(mono_array_new(mono_domain_get(), single, 65536));
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536 * 4);
}

void FloatArrayFloor(benchmark::State& state)
{
    Host();
    MonoClass* single = mono_get_single_class();
    const std::vector<float> record(65536, 1.0f);
    for (auto _ : state)
    {
        MonoArray* array = mono_array_new(mono_domain_get(), single, 65536);
        std::memcpy(mono_array_addr_with_size(array, sizeof(float), 0), record.data(), record.size() * sizeof(float));
        benchmark::DoNotOptimize(array);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 65536 * 4);
}

void FloatArrayRead(benchmark::State& state)
{
    TransferReadBench(state, Host().floatArray, 65536);
}
void NestedListWrite(benchmark::State& state)
{
    TransferWriteBench(state, Host().nestedList, 1000);
}
void NestedListRead(benchmark::State& state)
{
    TransferReadBench(state, Host().nestedList, 1000);
}
} // namespace

BENCHMARK(FloatArrayMemcpy)->Name("FloatArray65536/baseline");
BENCHMARK(FloatArrayWrite)->Name("FloatArray65536/write");
BENCHMARK(FloatArrayAllocation)->Name("FloatArray65536/allocation");
BENCHMARK(FloatArrayRead)->Name("FloatArray65536/read");
BENCHMARK(FloatArrayFloor)->Name("FloatArray65536/floor");
BENCHMARK(NestedListWrite)->Name("NestedList1000/write");
BENCHMARK(NestedListRead)->Name("NestedList1000/read");
