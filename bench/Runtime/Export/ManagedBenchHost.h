#pragma once
// The scripting host of the managed benchmarks: OrrexEngine.dll and
// OrrexBench.dll from the build's "Managed" folder, with a benchmark's own
// internal calls registered before the assemblies load.

#include "Runtime/Mono/MonoTypes.h"

#include <benchmark/benchmark.h>

// Starts the host once per process; aborts when it cannot.
void StartBenchHost(void (*registerCalls)());
// A method of a class in the OrrexBench namespace; aborts when missing.
MonoMethod* BenchMethod(const char* className, const char* name, int parameterCount);
// Calls a static set-up method that returns an object and keeps the object
// alive for the process; aborts on an exception or a null result.
MonoObject* InvokeKeptOrAbort(MonoMethod* method);
// Invokes the static method once per benchmark iteration; a managed exception
// ends the benchmark with an error.
void RunBenchLoop(benchmark::State& state, MonoMethod* method, void** arguments);
// The same, reporting the garbage collections the loop caused and items
// processed per iteration.
void RunCountedBenchLoop(benchmark::State& state, MonoMethod* method, void** arguments, int items);
