// 10^6 reads of Input.GetAxis("Horizontal") and of Input.GetKey(32) from a
// managed loop against the same number of empty internal calls, in one run,
// and GetAxis with a 300-character name no axis has. An input manager with
// the default axes stands in the manager table; the space key is held. Each
// reports the garbage collections its loop caused.
#include "ManagedBenchHost.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
const int kReads = 1000000;

void EmptyBinding()
{
}

struct BenchHost
{
    MonoMethod* emptyCalls = nullptr;
    MonoMethod* axisReads = nullptr;
    MonoMethod* keyReads = nullptr;
    MonoString* shortName = nullptr;
    MonoString* longName = nullptr;
};

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.MathLoops::EmptyCall", BindingEntry<&EmptyBinding>());
}

BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        InputManager* input = static_cast<InputManager*>(
            Object::CreateByClassID(ClassID::InputManager, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kInputManagerIndex, input);
        input->SetKeyState(32, true);
        BenchHost started;
        started.emptyCalls = BenchMethod("MathLoops", "EmptyCalls", 1);
        started.axisReads = BenchMethod("InputLoops", "AxisReads", 2);
        started.keyReads = BenchMethod("InputLoops", "KeyReads", 1);
        // The strings live as long as the process: pinned by a GC handle.
        started.shortName = NewManagedString("Horizontal");
        started.longName = NewManagedString(std::string(300, 'x').c_str());
        mono_gchandle_new(reinterpret_cast<MonoObject*>(started.shortName), true);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(started.longName), true);
        return started;
    }();
    return host;
}

void RunLoop(benchmark::State& state, MonoMethod* method, void** arguments)
{
    const int collectionsBefore = mono_gc_collection_count(0);
    RunBenchLoop(state, method, arguments);
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.SetItemsProcessed(state.iterations() * kReads);
}

void EmptyInternalCall(benchmark::State& state)
{
    int count = kReads;
    void* arguments[1] = {&count};
    RunLoop(state, Host().emptyCalls, arguments);
}

void KeyRead(benchmark::State& state)
{
    int count = kReads;
    void* arguments[1] = {&count};
    RunLoop(state, Host().keyReads, arguments);
}

void AxisRead(benchmark::State& state, bool longName)
{
    int count = kReads;
    void* arguments[2] = {&count, longName ? Host().longName : Host().shortName};
    RunLoop(state, Host().axisReads, arguments);
}
} // namespace

BENCHMARK(EmptyInternalCall)->Name("InputVsEmptyInternalCall/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(KeyRead)->Name("InputVsEmptyInternalCall/GetKey")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AxisRead, horizontal, false)->Name("InputVsEmptyInternalCall/GetAxis")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(AxisRead, longName, true)->Name("InputVsEmptyInternalCall/GetAxis300")->Unit(benchmark::kMillisecond);
