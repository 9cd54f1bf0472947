#pragma once
// Where a new particle starts and in which direction it moves: sphere,
// hemisphere (volume or shell), cone, box or a mesh. Its own generator is
// seeded from the system's randomSeed, or from a counter of its own.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"

#include <cstdint>

class Mesh;
class ParticleArrays;

enum ParticleShapeType
{
    kShapeSphere = 0,
    kShapeSphereShell = 1,
    kShapeHemisphere = 2,
    kShapeHemisphereShell = 3,
    kShapeCone = 4,
    kShapeBox = 5,
    kShapeMesh = 6,
};

class ShapeModule : public ParticleSystemModule
{
public:
    PARTICLE_MODULE_NAME(ShapeModule)

    ShapeModule();

    // type within 0..6; per type: placement 0..2, radius above 0.01, angle
    // 0..90 with radius at least 0, box sizes at least 0.
    void CheckConsistency() override;
    // After load: randomSeed, or when it is 0 the next value of the shape
    // counter (the first such seed is 4920).
    void Prepare(int32_t randomSeed);
    // Positions and directions of particles [first, count), in the emitter's
    // axes turned by the matrix's rotation; the direction keeps the length
    // the initial module gave it.
    void Start(ParticleArrays& particles, const Matrix4x4f& matrix, size_t first);

    Rand& GetRandom() { return m_Random; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferEnabled(transfer);
        transfer.Transfer(type, "type");
        transfer.Transfer(radius, "radius");
        transfer.Transfer(angle, "angle");
        transfer.Transfer(boxX, "boxX");
        transfer.Transfer(boxY, "boxY");
        transfer.Transfer(boxZ, "boxZ");
        transfer.Transfer(placementMode, "placementMode");
        transfer.Transfer(m_Mesh, "m_Mesh");
        transfer.Transfer(randomDirection, "randomDirection");
        transfer.Align();
    }

    int32_t type;
    float radius;
    float angle;
    float boxX, boxY, boxZ;
    int32_t placementMode;
    PPtr<Mesh> m_Mesh;
    bool randomDirection;

private:
    Rand m_Random;
};

// The shape seed counter behind randomSeed 0; 4919 at start-up, apart from
// the initial module's. Main thread.
uint32_t& ShapeModuleSeedCounter();
