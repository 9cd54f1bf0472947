#pragma once
// The engine started once for the physics benchmarks: a time manager with
// the given fixed step and a physics manager in its slot.

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Support/EngineStartup.h"

#include <benchmark/benchmark.h>

#include <memory>

inline void StartPhysicsForBench(float fixedStep)
{
    static bool started = [fixedStep] {
        StartEngineForTests();
        SetManagerInTable(kTimeManagerIndex,
                          Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetTimeManager().SetFixedDeltaTime(fixedStep);
        PhysicsManager* manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetManagerInTable(kPhysicsManagerIndex, manager);
        return true;
    }();
    (void)started;
}

// Times `steps` calls of step(scene) on a Scene made anew for every
// iteration; making and releasing it stay outside the timing.
template<class Scene, class Step>
void TimeFreshScenes(benchmark::State& state, int steps, Step&& step)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<Scene> scene(new Scene());
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
            step(*scene);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
