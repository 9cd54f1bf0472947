#pragma once
// The engine started once for the physics benchmarks: a time manager with
// the given fixed step and a physics manager in its slot.

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Input/TimeManager.h"
#include "tests/Support/EngineStartup.h"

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
