/*
 * Turns a mesh's vertices and triangles into cooked physics data and owns the kit meshes made from
 * it. A shared kit mesh comes about in one of two ways: Prebake leaves a cooked stream that
 * PostLoad or the first request converts, or the request cooks from the mesh directly. Both ways
 * run through Cook, which extracts, welds and optionally scales the geometry. Each kit mesh and
 * each stream is held by a raw pointer, where null means not made or already used up, and Release
 * frees whatever is left.
 */
#include "Runtime/Mesh/CollisionMeshData.h"

#include "Platform/physicskit/PhysicsKitCooking.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitStream.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Core/Utilities/VertexWelding.h"

namespace
{
const int kPostLoadKeepsData = 1;  // mode bit 0: the loader's data are still current
const int kPostLoadCreatesKit = 2; // mode bit 1: make the kit meshes of cooked streams

// The caller owns the returned stream. Null means cooking failed, which leaves a later request to
// cook from the mesh itself. The matrix is the identity because the shared meshes are unscaled.
MemoryStream* PrebakeStream(const Mesh& mesh, bool convex)
{
    MemoryStream* stream = ORREX_NEW(MemoryStream, kMemPhysics)();
    if (!CollisionMeshData::Cook(mesh, convex, Matrix4x4f::identity, kCollisionNoTransform, *stream))
    {
        ORREX_DELETE(stream, kMemPhysics);
        return nullptr;
    }
    return stream;
}

// The kit mesh of a stream cooked while loading; the stream is used up.
template<class KitMesh>
KitMesh* CreateFromStream(MemoryStream*& stream, bool convex)
{
    // Without a physics SDK there are no kit meshes.
    PhysicsSDK* sdk = GetPhysicsSDK();
    // Both branches are cast to the common base so that the conditional has one type. The cast
    // back to KitMesh below is unchecked, so the convex argument must match the template argument.
    PhysicsKitMesh* made = sdk == nullptr ? nullptr
                           : convex       ? static_cast<PhysicsKitMesh*>(sdk->CreateConvexMesh(*stream))
                                          : static_cast<PhysicsKitMesh*>(sdk->CreateTriangleMesh(*stream));
    // The stream goes even when no mesh was made. Since it is passed by reference, the caller's
    // member becomes null and the same data is not tried twice.
    ORREX_DELETE(stream, kMemPhysics);
    stream = nullptr;
    return static_cast<KitMesh*>(made);
}
} // namespace

CollisionMeshData::CollisionMeshData()
    : m_Convex(nullptr), m_Triangle(nullptr), m_ConvexStream(nullptr), m_TriangleStream(nullptr), m_OutOfDate(false)
{
}

CollisionMeshData::~CollisionMeshData()
{
    Release();
}

bool CollisionMeshData::ExtractCollisionData(const Mesh& mesh, dynamic_array<Vector3f>& positions,
                                             dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    // GetVertices writes through a bare pointer, so the array must have its full size first.
    positions.resize_uninitialized(vertexCount);
    mesh.GetVertices(positions.data());

    dynamic_array<uint32_t> triangles(kMemGeometryTemp);
    mesh.GetTriangles(triangles);
    // Indices are narrowed to 16 bits here, so they must lie between 0 and 65535. Welding comes
    // last because it works on both arrays together.
    indices.resize_uninitialized(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
        indices[i] = (uint16_t)triangles[i];

    WeldVertices(positions, indices, remap);
    return true;
}

bool CollisionMeshData::Cook(const Mesh& mesh, bool convex, const Matrix4x4f& matrix, int transformFlags,
                             PhysicsKitStream& stream)
{
    dynamic_array<Vector3f> positions(kMemGeometryTemp);
    dynamic_array<uint16_t> indices(kMemGeometryTemp);
    dynamic_array<uint16_t> remap(kMemGeometryTemp);
    if (!ExtractCollisionData(mesh, positions, indices, remap))
        return false;

    // Only the two scale flags bring the matrix into play; with kCollisionNoTransform or
    // kCollisionMirrored alone the positions stay as extracted.
    if (transformFlags & (kCollisionUniformScale | kCollisionNonUniformScale))
        for (Vector3f& position : positions)
            position = matrix.MultiplyVector3(position);
    // The kit wants more than one triangle.
    if (indices.size() == 3)
        for (int i = 0; i < 3; ++i)
            indices.push_back(indices[i]);

    // The convex branch hands over points only and lets the kit compute the hull, so neither the
    // indices nor the mirrored flag affects it.
    if (convex)
    {
        ConvexMeshDescription description;
        description.numVertices = (uint32_t)positions.size();
        description.pointStrideBytes = sizeof(Vector3f);
        description.points = positions.data();
        description.flags = kConvexComputeConvex;
        return CookConvexMesh(description, stream);
    }
    // The description points into the local arrays, which therefore have to live until cooking
    // returns. A mesh of one triangle arrives here with 6 indices and is passed as 2 triangles.
    TriangleMeshDescription description;
    description.numVertices = (uint32_t)positions.size();
    description.numTriangles = (uint32_t)(indices.size() / 3);
    description.pointStrideBytes = sizeof(Vector3f);
    description.triangleStrideBytes = 3 * sizeof(uint16_t);
    description.points = positions.data();
    description.triangles = indices.data();
    description.flags = kMesh16BitIndices | ((transformFlags & kCollisionMirrored) ? kMeshFlipNormals : 0);
    return CookTriangleMesh(description, stream);
}

// The result is not stored here, so it belongs to the caller. Without an SDK the check stops
// before any cooking is done.
PhysicsKitMesh* CollisionMeshData::CookAndCreate(const Mesh& mesh, bool convex, const Matrix4x4f& matrix,
                                                 int transformFlags)
{
    PhysicsSDK* sdk = GetPhysicsSDK();
    MemoryStream stream;
    if (sdk == nullptr || !Cook(mesh, convex, matrix, transformFlags, stream))
        return nullptr;
    if (convex)
        return sdk->CreateConvexMesh(stream);
    return sdk->CreateTriangleMesh(stream);
}

PhysicsKitConvexMesh* CollisionMeshData::GetSharedConvexMesh(const Mesh& mesh)
{
    // If the stream yields no mesh it has still been used up, and the next step cooks from the
    // mesh instead. The out-of-date flag plays no part in this choice.
    if (m_Convex == nullptr && m_ConvexStream != nullptr)
        m_Convex = CreateFromStream<PhysicsKitConvexMesh>(m_ConvexStream, true);
    if (m_Convex == nullptr)
        m_Convex = static_cast<PhysicsKitConvexMesh*>(
            CookAndCreate(mesh, true, Matrix4x4f::identity, kCollisionNoTransform));
    return m_Convex;
}

PhysicsKitTriangleMesh* CollisionMeshData::GetSharedTriangleMesh(const Mesh& mesh)
{
    if (m_Triangle == nullptr && m_TriangleStream != nullptr)
        m_Triangle = CreateFromStream<PhysicsKitTriangleMesh>(m_TriangleStream, false);
    if (m_Triangle == nullptr)
        m_Triangle = static_cast<PhysicsKitTriangleMesh*>(
            CookAndCreate(mesh, false, Matrix4x4f::identity, kCollisionNoTransform));
    return m_Triangle;
}

void CollisionMeshData::Prebake(const Mesh& mesh)
{
    // With usage flags 6 both forms are cooked, with 4 only the triangles. A stream already
    // waiting is kept and not cooked again.
    const int usage = mesh.GetMeshUsageFlags();
    if ((usage & kMeshUsageCookTriangles) && m_TriangleStream == nullptr)
        m_TriangleStream = PrebakeStream(mesh, false);
    if ((usage & kMeshUsageCookConvex) && m_ConvexStream == nullptr)
        m_ConvexStream = PrebakeStream(mesh, true);
}

void CollisionMeshData::PostLoad(int mode)
{
    // A waiting stream counts as held data just like a kit mesh. Mode 3 leaves the flag alone and
    // makes kit meshes; mode 2 with data held sets the flag and still makes them.
    const bool holdsData = m_Convex != nullptr || m_Triangle != nullptr || HasCookedStreams();
    if (holdsData && (mode & kPostLoadKeepsData) == 0)
        m_OutOfDate = true;
    if ((mode & kPostLoadCreatesKit) == 0)
        return;
    // A mesh that already has kit meshes keeps them: colliders hold them, and
    // a mesh object is never cooked anew for its shared meshes.
    if (m_TriangleStream != nullptr)
    {
        if (m_Triangle == nullptr)
            m_Triangle = CreateFromStream<PhysicsKitTriangleMesh>(m_TriangleStream, false);
        // CreateFromStream has already nulled the member, so this frees a stream only where an
        // existing kit mesh kept it from being used.
        ORREX_DELETE(m_TriangleStream, kMemPhysics);
        m_TriangleStream = nullptr;
    }
    if (m_ConvexStream != nullptr)
    {
        if (m_Convex == nullptr)
            m_Convex = CreateFromStream<PhysicsKitConvexMesh>(m_ConvexStream, true);
        ORREX_DELETE(m_ConvexStream, kMemPhysics);
        m_ConvexStream = nullptr;
    }
}

void CollisionMeshData::MarkOutOfDate()
{
    // With nothing held there is nothing to go stale: the next request cooks the geometry as it is
    // then.
    if (m_Convex != nullptr || m_Triangle != nullptr || HasCookedStreams())
        m_OutOfDate = true;
}

void CollisionMeshData::Release()
{
    // A mesh outliving the SDK is freed on its own.
    PhysicsSDK* sdk = GetPhysicsSDK();
    if (m_Triangle != nullptr)
    {
        if (sdk != nullptr)
            sdk->ReleaseTriangleMesh(*m_Triangle);
        else
            delete m_Triangle;
    }
    if (m_Convex != nullptr)
    {
        if (sdk != nullptr)
            sdk->ReleaseConvexMesh(*m_Convex);
        else
            delete m_Convex;
    }
    // Nulling all four pointers lets Release run again, as it does when the destructor follows an
    // explicit call.
    m_Triangle = nullptr;
    m_Convex = nullptr;
    ORREX_DELETE(m_TriangleStream, kMemPhysics);
    ORREX_DELETE(m_ConvexStream, kMemPhysics);
    m_TriangleStream = nullptr;
    m_ConvexStream = nullptr;
}
