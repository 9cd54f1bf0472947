/*
 * Starts the Mono scripting host for a benchmark process, finds managed methods by name and times
 * repeated invocations of them. StartBenchHost has to come first, because BenchMethod searches the
 * images it loaded. Failures during set-up abort the process, while a managed exception inside a
 * timed loop ends only that benchmark.
 */
#include "ManagedBenchHost.h"

#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/ScriptingHostStartup.h"
#include "Support/TestPaths.h"

#include <cstdio>
#include <cstdlib>

void StartBenchHost(void (*registerCalls)())
{
    ScriptingHostSettings settings;
    settings.dataFolder = TestPath(ORREX_BENCH_DATA_DIR);
    settings.assemblyNames.push_back("OrrexBench.dll");
    MonoManager* manager = StartScriptingHost(settings);
    if (manager == nullptr)
        abort();
    registerCalls();
    // The mask names every available assembly, so a partial load aborts as well.
    if (manager->ReloadAssembly(manager->GetAvailableAssemblyMask()) != MonoManager::kEverythingLoaded)
        abort();
}

MonoMethod* BenchMethod(const char* className, const char* name, int parameterCount)
{
    MonoClass* klass = GetMonoManager().FindClassInImages("OrrexBench", className);
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, name, parameterCount) : nullptr;
    if (method == nullptr)
    {
        fprintf(stderr, "OrrexBench.%s.%s is missing\n", className, name);
        abort();
    }
    return method;
}

void RunBenchLoop(benchmark::State& state, MonoMethod* method, void** arguments)
{
    for (auto _ : state)
    {
        MonoObject* exception = nullptr;
        benchmark::DoNotOptimize(mono_runtime_invoke(method, nullptr, arguments, &exception));
        if (exception != nullptr)
        {
            state.SkipWithError("the managed loop threw");
            return;
        }
    }
}

void RunCountedBenchLoop(benchmark::State& state, MonoMethod* method, void** arguments, int items)
{
    const int collectionsBefore = mono_gc_collection_count(0);
    RunBenchLoop(state, method, arguments);
    // A total over the whole run, not an average per iteration.
    state.counters["collections"] = mono_gc_collection_count(0) - collectionsBefore;
    state.SetItemsProcessed(state.iterations() * items);
}

MonoObject* InvokeKeptOrAbort(MonoMethod* method)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, nullptr, &exception);
    if (exception != nullptr || result == nullptr)
        abort();
    // The pinned handle is never freed, so the object neither moves nor gets collected and the raw
    // pointer stays valid.
    mono_gchandle_new(result, true);
    return result;
}
