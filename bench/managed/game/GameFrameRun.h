#pragma once
// What the game's frame benchmarks share: static calls into the scene's
// script, System.GC's counters, and one iteration of frames played and timed.

#include "PlayerBundleHost.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

// The static method's boxed result; null when it threw.
inline MonoObject* CallStatic(MonoMethod* method, void** arguments)
{
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
    return exception == nullptr ? result : nullptr;
}

inline bool UnboxBool(MonoObject* boxed) { return boxed != nullptr && *static_cast<mono_bool*>(mono_object_unbox(boxed)); }

inline int UnboxInt(MonoObject* boxed) { return boxed != nullptr ? *static_cast<int32_t*>(mono_object_unbox(boxed)) : -1; }

// The managed bytes allocated on this thread and the generation 0 collections.
struct ManagedCounters
{
    MonoMethod* allocatedBytes = nullptr;
    MonoMethod* collectionCount = nullptr;

    bool Find()
    {
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        if (gc == nullptr)
            return false;
        allocatedBytes = mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0);
        collectionCount = mono_class_get_method_from_name(gc, "CollectionCount", 1);
        return allocatedBytes != nullptr && collectionCount != nullptr;
    }

    int64_t AllocatedBytes() const { return *static_cast<int64_t*>(mono_object_unbox(CallStatic(allocatedBytes, nullptr))); }

    int Collections() const
    {
        int32_t generation = 0;
        void* arguments[1] = {&generation};
        return UnboxInt(CallStatic(collectionCount, arguments));
    }
};

// Each iteration plays frames, timing each; reports managed_bytes_per_second
// (per second of game time, the counter's own reads taken out), collections
// per iteration and longest_frame_ms.
inline void PlayTimedFrames(benchmark::State& state, const ManagedCounters& counters, int frames, double frameTime)
{
    const int64_t readCost = counters.AllocatedBytes() - counters.AllocatedBytes();
    int64_t bytes = 0;
    int collections = 0;
    double longest = 0.0;
    for (auto _ : state)
    {
        const int collectedBefore = counters.Collections();
        const int64_t before = counters.AllocatedBytes();
        double total = 0.0;
        for (int frame = 0; frame < frames; ++frame)
        {
            const auto start = std::chrono::steady_clock::now();
            PlayBundleFrames(1);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            total += seconds;
            longest = std::max(longest, seconds);
        }
        state.SetIterationTime(total);
        bytes += counters.AllocatedBytes() - before + readCost;
        collections += counters.Collections() - collectedBefore;
    }
    const double iterations = double(state.iterations());
    state.counters["managed_bytes_per_second"] = double(bytes) / iterations / (frames * frameTime);
    state.counters["collections"] = double(collections) / iterations;
    state.counters["longest_frame_ms"] = longest * 1000.0;
}
