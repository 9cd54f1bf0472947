#pragma once
// The physics kit's SDK object: its parameter table, its scenes, and the
// collision and cloth meshes it makes from cooked streams (PhysicsKitCooking.h). One
// per process at a time, made by CreatePhysicsSDK with the caller's
// allocator and output stream, which must outlive it. Main thread, but a
// cloth scene stepping on a worker reads the parameters and reports Bullet's
// warnings to the output stream, and Bullet allocates from the allocator on
// any thread that steps.

#include "Platform/physicskit/PhysicsKitCallbacks.h"
#include "Platform/physicskit/PhysicsKitDescriptions.h"

#include <cstdint>

class PhysicsKitStream;
class PhysicsKitTriangleMesh;
class PhysicsKitConvexMesh;
class PhysicsKitCCDSkeleton;
class PhysicsKitScene;
class PhysicsKitClothMesh;

// The version the SDK answers to.
const uint32_t kPhysicsKitVersion = 0x02080300;

class PhysicsSDK
{
public:
    PhysicsSDK(PhysicsKitAllocator* allocator, PhysicsKitOutputStream* output);
    ~PhysicsSDK();
    PhysicsSDK(const PhysicsSDK&) = delete;
    PhysicsSDK& operator=(const PhysicsSDK&) = delete;

    // Every index below kSDKParameterCount reads back what was set; indices
    // 1, 2, 3, 4, 7, 8, 73 and 98 act (PhysicsKitTypes.h), the rest are
    // stored. False, logged, for an index out of range.
    bool setParameter(int index, float value);
    float getParameter(int index) const;

    // Null, logged, for a description that is not valid.
    PhysicsKitScene* createScene(const PhysicsKitSceneDesc& desc);
    void releaseScene(PhysicsKitScene& scene);
    int getNbScenes() const { return m_SceneCount; }

    // A mesh from the stream's next cooked mesh of that kind, or null when
    // the stream does not hold one (wrong form, cut short, an index past its
    // points).
    PhysicsKitTriangleMesh* CreateTriangleMesh(PhysicsKitStream& stream);
    void ReleaseTriangleMesh(PhysicsKitTriangleMesh& mesh);
    PhysicsKitConvexMesh* CreateConvexMesh(PhysicsKitStream& stream);
    void ReleaseConvexMesh(PhysicsKitConvexMesh& mesh);

    // A cloth mesh from the stream's next cooked cloth mesh, or null. A mesh
    // that cloths still use is not released (logged).
    PhysicsKitClothMesh* createClothMesh(PhysicsKitStream& stream);
    bool releaseClothMesh(PhysicsKitClothMesh& mesh);
    int getNbClothMeshes() const { return m_ClothMeshCount; }

    // points: x, y, z each; triangles: index triples. Null, logged, for an
    // empty mesh or an index past the points.
    PhysicsKitCCDSkeleton* createCCDSkeleton(const float* points, uint32_t pointCount, const uint32_t* triangles,
                                             uint32_t triangleCount);
    void releaseCCDSkeleton(PhysicsKitCCDSkeleton& skeleton);
    int getNbCCDSkeletons() const { return m_CCDSkeletonCount; }

    // Meshes made and not yet released.
    int GetTriangleMeshCount() const { return m_TriangleMeshCount; }
    int GetConvexMeshCount() const { return m_ConvexMeshCount; }

    // Refusals and warnings, to the output stream when there is one.
    void ReportError(int code, const char* message) const;
    PhysicsKitAllocator* GetAllocator() const { return m_Allocator; }

private:
    PhysicsKitAllocator* m_Allocator;
    PhysicsKitOutputStream* m_Output;
    float m_Parameters[kSDKParameterCount];
    int m_SceneCount;
    int m_TriangleMeshCount;
    int m_ConvexMeshCount;
    int m_CCDSkeletonCount;
    int m_ClothMeshCount;
};

// Null for another version or while an SDK exists. Kit memory goes to the
// allocator (null: the C heap), errors to the output stream (null: none).
PhysicsSDK* CreatePhysicsSDK(uint32_t version, PhysicsKitAllocator* allocator, PhysicsKitOutputStream* output);
void ReleasePhysicsSDK(PhysicsSDK& sdk);
// The SDK made by CreatePhysicsSDK, or null.
PhysicsSDK* GetPhysicsSDK();
