#pragma once
// The fifteen modules of a ParticleSystem, held in one block the system owns
// so that its header needs none of the module headers. The system reaches
// them once per pass, never per particle.

#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/VelocityModules.h"

struct ParticleSystemModules
{
    InitialModule initialModule;
    ShapeModule shapeModule;
    EmissionModule emissionModule;
    SizeModule sizeModule;
    RotationModule rotationModule;
    ColorModule colorModule;
    UVModule uvModule;
    VelocityModule velocityModule;
    ForceModule forceModule;
    ClampVelocityModule clampVelocityModule;
    SizeBySpeedModule sizeBySpeedModule;
    RotationBySpeedModule rotationBySpeedModule;
    ColorBySpeedModule colorBySpeedModule;
    CollisionModule collisionModule;
    SubModule subModule;

    // Run-time, never stored: the sub-emitters' emission settings, copied on
    // the main thread, and this system's own emission phase.
    EmissionModule subEmission[SubModule::kSlotCount];
    EmissionAccumulator emission;
};
