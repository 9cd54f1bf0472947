#pragma once
// The timed loops of the physics benchmarks: a scene built anew outside the
// timing for every iteration, then stepped.

#include "Runtime/Dynamics/PhysicsManager.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <memory>

// BulletScene has `world` and `bodies` (unique pointers to bodies with
// motion states); each step reads every body's transform, as the engine's
// pose write-back does.
template<class BulletScene>
void TimeBulletSteps(benchmark::State& state, int steps, float step)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<BulletScene> scene(new BulletScene());
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
        {
            scene->world.stepSimulation(step, 0);
            btScalar sum = 0;
            for (const auto& body : scene->bodies)
            {
                btTransform transform;
                body->getMotionState()->getWorldTransform(transform);
                sum += transform.getOrigin().y() + transform.getRotation().w();
            }
            benchmark::DoNotOptimize(sum);
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}

// EngineScene makes its game objects and destroys them again.
template<class EngineScene>
void TimeEngineSteps(benchmark::State& state, int steps)
{
    PhysicsManager& manager = GetPhysicsManager();
    manager.SetGravity(Vector3f(0.0f, -9.81f, 0.0f));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<EngineScene> scene(new EngineScene());
        state.ResumeTiming();
        for (int i = 0; i < steps; ++i)
            manager.FixedUpdate();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
