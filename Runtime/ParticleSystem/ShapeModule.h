#pragma once
// Where a new particle starts and in which direction it moves: sphere,
// hemisphere (volume or shell), cone, box or a mesh. Its own generator is
// seeded from the system's randomSeed, or from a counter of its own.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;
class Object;
class ParticleArrays;

// One triangle of the mesh shape, with its area for the weighted pick.
struct ShapeTriangle
{
    float area;
    uint16_t indices[3];
};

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
    // After load: resolves the mesh for its owner (see SetMesh), then seeds
    // with randomSeed, or when it is 0 the next value of the shape counter
    // (the first such seed is 4920).
    void Prepare(Object& owner, int32_t randomSeed);
    // Leaves the old mesh's user list, resolves m_Mesh and joins its list
    // (the owner is told of changes), then rebuilds the triangle table.
    void SetMesh(Object& owner);
    // The area table of submesh 0, largest first; nothing without a mesh.
    void RebuildTriangles();
    // The mesh is going away: only the resolved pointer is cleared.
    void ForgetMesh() { m_ResolvedMesh = nullptr; }
    const dynamic_array<ShapeTriangle>& GetTriangles() const { return m_Triangles; }
    float GetTotalArea() const { return m_TotalArea; }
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
    void StartOnMesh(ParticleArrays& particles, const Matrix4x4f& matrix, size_t first);
    size_t StartConeInLanes(ParticleArrays& particles, const Matrix4x4f& matrix, size_t first, float sinAngle,
                            float cosAngle);
    // Turns the shape's point and direction by the matrix; the direction
    // keeps the initial module's speed.
    void PlaceParticle(ParticleArrays& particles, size_t i, const Matrix4x4f& matrix, const Vector3f& p, Vector3f d);

    Rand m_Random;
    Mesh* m_ResolvedMesh;
    dynamic_array<ShapeTriangle> m_Triangles;
    float m_TotalArea;
    ListNode<Object> m_MeshUser;
};

// The shape seed counter behind randomSeed 0; 4919 at start-up, apart from
// the initial module's. Main thread.
uint32_t& ShapeModuleSeedCounter();
