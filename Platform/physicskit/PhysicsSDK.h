#pragma once
// The physics kit's SDK object: it makes the kit's collision meshes from
// cooked streams (PhysicsKitCooking.h) and releases them. One per process,
// made on first use. Main thread.

#include <cstdint>

class PhysicsKitStream;
class PhysicsKitTriangleMesh;
class PhysicsKitConvexMesh;

class PhysicsSDK
{
public:
    PhysicsSDK();
    ~PhysicsSDK();
    PhysicsSDK(const PhysicsSDK&) = delete;
    PhysicsSDK& operator=(const PhysicsSDK&) = delete;

    // A mesh from the stream's next cooked mesh of that kind, or null when
    // the stream does not hold one (wrong form, cut short, an index past its
    // points).
    PhysicsKitTriangleMesh* CreateTriangleMesh(PhysicsKitStream& stream);
    void ReleaseTriangleMesh(PhysicsKitTriangleMesh& mesh);
    PhysicsKitConvexMesh* CreateConvexMesh(PhysicsKitStream& stream);
    void ReleaseConvexMesh(PhysicsKitConvexMesh& mesh);

    // Meshes made and not yet released.
    int GetTriangleMeshCount() const { return m_TriangleMeshCount; }
    int GetConvexMeshCount() const { return m_ConvexMeshCount; }

private:
    int m_TriangleMeshCount;
    int m_ConvexMeshCount;
};

PhysicsSDK* GetPhysicsSDK();
