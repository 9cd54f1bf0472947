#pragma once
// A mesh's collision data: its geometry prepared for the physics kit (all
// positions welded, every submesh's triangles as one 16-bit list), cooked into
// kit meshes, and the one shared convex and triangle kit mesh that every
// collider on the unscaled, unchanged mesh uses. A mesh asset can have the
// cooking done on the loading thread (m_MeshUsageFlags: 2 convex, 4
// triangles); the cooked streams become kit meshes in the main-thread
// PostLoad. Prebake runs on the loading thread before the mesh reaches the
// main thread; everything else on the main thread.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class Mesh;
class MemoryStream;
class PhysicsKitConvexMesh;
class PhysicsKitMesh;
class PhysicsKitStream;
class PhysicsKitTriangleMesh;

// Transform flags given with a matrix to Cook and CookAndCreate.
enum CollisionTransformFlags
{
    kCollisionNoTransform = 1,
    kCollisionUniformScale = 2,    // the positions are multiplied by the matrix's upper 3x3
    kCollisionNonUniformScale = 4, // likewise
    kCollisionMirrored = 8,        // cooked with flipped normals
};

// Usage-flag bits of a mesh asking for cooking while it loads.
enum MeshCollisionUsage
{
    kMeshUsageCookConvex = 2,
    kMeshUsageCookTriangles = 4,
};

class CollisionMeshData
{
public:
    CollisionMeshData();
    // Releases what it holds (Release).
    ~CollisionMeshData();
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    // False for a mesh without vertices. Otherwise every position, every
    // submesh's triangles (strips as lists) and, after merging identical
    // positions, the remap from old to new vertex.
    static bool ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
    // Cooked convex or triangle data of the mesh into the stream; false for a
    // mesh without vertices or when the kit refuses it. A single triangle is
    // cooked twice.
    static bool Cook(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags,
                     PhysicsKitStream& stream);
    // Cooks into a temporary stream and makes the kit's convex or triangle
    // mesh from it; null when cooking failed. Scaled colliders and colliders
    // on out-of-date data make their own this way.
    static PhysicsKitMesh* CookAndCreate(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags);

    // The shared kit meshes, made on first request (from the stream cooked
    // while loading when there is one) and kept; null while the mesh gives
    // none, tried again on the next request.
    PhysicsKitConvexMesh* GetSharedConvexMesh(const Mesh& mesh);
    PhysicsKitTriangleMesh* GetSharedTriangleMesh(const Mesh& mesh);

    // Loading thread: cooks what the usage flags ask for into streams.
    void Prebake(const Mesh& mesh);
    // Main thread, from the mesh's PostLoad. Mode bit 0 clear: data held from
    // before is out of date. Mode bit 1: the cooked streams become kit meshes.
    void PostLoad(int mode);
    // Set when positions or indices change while data is held; never
    // cleared. The shared meshes stay as they are.
    void MarkOutOfDate();
    bool IsOutOfDate() const { return m_OutOfDate; }
    // Releases the kit meshes (triangle first, then convex) and any stream.
    void Release();

    bool HasCookedStreams() const { return m_ConvexStream != nullptr || m_TriangleStream != nullptr; }
    PhysicsKitConvexMesh* GetConvexMeshIfMade() const { return m_Convex; }
    PhysicsKitTriangleMesh* GetTriangleMeshIfMade() const { return m_Triangle; }

private:
    // Kit meshes and the streams cooked while loading are kept apart.
    PhysicsKitConvexMesh* m_Convex;
    PhysicsKitTriangleMesh* m_Triangle;
    MemoryStream* m_ConvexStream;
    MemoryStream* m_TriangleStream;
    bool m_OutOfDate;
};
