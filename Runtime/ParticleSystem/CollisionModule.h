#pragma once
// Bounces particles off up to six planes given by scene transforms. The
// planes are captured on the main thread once per update; every step of the
// system's job then tests each particle's last move against them.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class Transform;
class ParticleSystem;

class CollisionModule : public ParticleSystemModule
{
public:
    static const int kMaxPlanes = 6;
    PARTICLE_MODULE_NAME(CollisionModule)
    CollisionModule()
        : ParticleSystemModule(false), type(0), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f),
          minKillSpeed(0.0f), planeCount(0)
    {
    }
    // dampen and bounce to [0, 2], the energy loss to [0, 1].
    void CheckConsistency() override;
    // Main thread: the planes of the named transforms in simulation space,
    // packed in reference order, normals of unit length.
    void Prepare(bool localSimulation, const Matrix4x4f& localToWorld);
    // After a step's integration: reflects the particles of [first, end)
    // that crossed a plane in the step; kills lower end.
    void Update(ParticleSystem& system, size_t first, size_t& end, float dt) const;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                            "plane3", "plane4", "plane5"};
        for (int i = 0; i < kMaxPlanes; ++i)
            transfer.Transfer(planes[i], kPlaneNames[i]);
        transfer.Transfer(dampen, "dampen");
        transfer.Transfer(bounce, "bounce");
        transfer.Transfer(energyLossOnCollision, "energyLossOnCollision");
        transfer.Transfer(minKillSpeed, "minKillSpeed");
    }
    int32_t type;
    PPtr<Transform> planes[kMaxPlanes];
    float dampen;
    float bounce;
    float energyLossOnCollision;
    float minKillSpeed;

    // Rebuilt by every Prepare, never stored.
    Plane planeData[kMaxPlanes];
    int32_t planeCount;
};
