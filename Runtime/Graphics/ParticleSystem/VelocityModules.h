/*
 * Holds the settings of the velocity, force, speed limit and collision modules and carries them
 * through a transfer. Each Transfer begins with the enabled flag and then passes the fields in a
 * fixed order under fixed names; that order and those names are the stored form, so changing them
 * changes what existing data means. The three motion modules share their axis curves through
 * MinMaxCurveAxes. The modules start out disabled.
 */
#pragma once
// Stored forms of the modules that move particles during their life, and of
// the collision module. Their per-step work is not written yet; a system
// reads and writes them whole.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Rand.h"

#include <cstdint>

class Transform;

// The x, y and z curves the three motion modules store first.
struct MinMaxCurveAxes
{
    // Called right after TransferEnabled by the three motion modules, so a field added here moves
    // what follows in each of them.
    template<class TransferFunction>
    void TransferAxes(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
    MinMaxCurve x, y, z;
};

class VelocityModule : public ParticleSystemModule, public MinMaxCurveAxes
{
public:
    PARTICLE_MODULE_NAME(VelocityModule)
    VelocityModule() : ParticleSystemModule(false), inWorldSpace(false) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferAxes(transfer);
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Align();
    }
    // Names the space the curves are given in. They are turned by a matrix when it differs from
    // the simulation's space.
    bool inWorldSpace;
};

class ForceModule : public ParticleSystemModule, public MinMaxCurveAxes
{
public:
    PARTICLE_MODULE_NAME(ForceModule)
    ForceModule() : ParticleSystemModule(false), inWorldSpace(false), randomizePerFrame(false), random(0) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferAxes(transfer);
        transfer.Transfer(inWorldSpace, "inWorldSpace");
        transfer.Transfer(randomizePerFrame, "randomizePerFrame");
        // One Align after the two bools: they are stored next to each other, without padding
        // between them.
        transfer.Align();
    }
    bool inWorldSpace;
    // When set, x, y and z values are drawn from random in each update; otherwise they are derived
    // from the particle's own random value.
    bool randomizePerFrame;
    // Running state, not part of the transfer: a loaded module does not get its position in the
    // sequence back.
    Rand random;
};

class ClampVelocityModule : public ParticleSystemModule, public MinMaxCurveAxes
{
public:
    PARTICLE_MODULE_NAME(ClampVelocityModule)
    ClampVelocityModule() : ParticleSystemModule(false), separateAxis(false), dampen(1.0f) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        TransferAxes(transfer);
        transfer.Transfer(magnitude, "magnitude");
        transfer.Transfer(separateAxis, "separateAxis");
        // Stands between the bool and the float, not at the end, so dampen starts aligned in the
        // stored form.
        transfer.Align();
        transfer.Transfer(dampen, "dampen");
    }
    // The limit on the total speed, used while separateAxis is off; x, y and z are then not read
    // by the update.
    MinMaxCurve magnitude;
    bool separateAxis;
    // The share of the excess over the limit removed per update, from 0 to 1 after
    // CheckConsistency.
    float dampen;
};

// Bounces particles off up to six planes given by scene transforms.
class CollisionModule : public ParticleSystemModule
{
public:
    // Sizes both the planes and their name table; raising it without adding names would leave null
    // names in the table.
    static const int kMaxPlanes = 6;
    PARTICLE_MODULE_NAME(CollisionModule)
    CollisionModule()
        : ParticleSystemModule(false), type(0), dampen(0.0f), bounce(1.0f), energyLossOnCollision(0.0f),
          minKillSpeed(0.0f)
    {
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        static const char* const kPlaneNames[kMaxPlanes] = {"plane0", "plane1", "plane2",
                                                            "plane3", "plane4", "plane5"};
        // The planes are stored as separate named fields and not as an array, so empty slots are
        // transferred too and a plane keeps its slot.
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
};
