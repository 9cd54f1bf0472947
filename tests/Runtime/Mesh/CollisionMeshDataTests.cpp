// A mesh's collision data on the physics kit: what is extracted and cooked,
// the shared kit meshes, loading-thread cooking, and when the data go out of
// date.
#include "MeshTestContext.h"

#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitStream.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Platform/physicskit/Support/PhysicsKitRayCast.h"
#include "Platform/physicskit/Support/PhysicsKitTestSDK.h"
#include "Runtime/Mesh/CollisionMeshData.h"
#include "Runtime/Core/Threads/Thread.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <cmath>
#include <set>
#include <vector>

namespace
{
// The fixture hands out meshes small enough to count by hand, so the tests can give exact numbers
// for the points and triangles that cooking leaves.
class CollisionMeshDataTest : public MeshTest
{
protected:
    void SetUp() override
    {
        MeshTest::SetUp();
        TestPhysicsSDK();
    }

    // A unit cube around the origin, its top at y 0.5: four vertices per
    // face, 24 in all, 12 triangles.
    Mesh& NewCube()
    {
        // Faces share no vertices, so each corner of the cube is stored three times, once per
        // axis. The 24 vertices therefore hold only 8 different positions, which gives the welding
        // something to merge.
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-0.5f, 0.5f})
            {
                const uint32_t first = (uint32_t)positions.size();
                for (int corner = 0; corner < 4; ++corner)
                {
                    // The modulo makes the three writes cover x, y and z once for each axis. Bit 0
                    // of corner picks the side along the next axis, bit 1 along the one after: for
                    // axis 1 and side 0.5, corner 1 is x -0.5, y 0.5, z 0.5.
                    float p[3];
                    p[axis] = side;
                    p[(axis + 1) % 3] = corner & 1 ? 0.5f : -0.5f;
                    p[(axis + 2) % 3] = corner & 2 ? 0.5f : -0.5f;
                    positions.push_back(Vector3f(p[0], p[1], p[2]));
                }
                for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
                    indices.push_back(first + i);
            }
        Mesh& mesh = NewMesh("Cube");
        mesh.SetVertices(positions.data(), (uint32_t)positions.size());
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this
        // function returns a reference.
        EXPECT_TRUE(mesh.ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0, 0));
        return mesh;
    }

    Mesh& NewTriangle()
    {
        const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
        // Wound 0, 2, 1 so that the right-hand normal points up: (0, 0, 1) cross (1, 0, 0) is (0,
        // 1, 0).
        const uint32_t indices[3] = {0, 2, 1};
        Mesh& mesh = NewMesh("Triangle");
        mesh.SetVertices(positions, 3);
        EXPECT_TRUE(mesh.ReplaceSubMeshIndices(indices, 3, 0, 0));
        return mesh;
    }

    PhysicsSDK& SDK() { return TestPhysicsSDK(); }
};

// Points lie in the kit mesh as a flat run of floats, so point i starts at 3 * i. The copies stay
// readable after the mesh is released.
std::vector<Vector3f> PointsOf(const PhysicsKitTriangleMesh& mesh)
{
    std::vector<Vector3f> points;
    for (uint32_t i = 0; i < mesh.GetPointCount(); ++i)
        points.push_back(Vector3f(mesh.GetPoints()[3 * i], mesh.GetPoints()[3 * i + 1], mesh.GetPoints()[3 * i + 2]));
    return points;
}

// Thread entry, hence the untyped argument. It must be a Mesh that stays alive until the thread
// has ended.
void* PrebakeOnThread(void* mesh)
{
    static_cast<Mesh*>(mesh)->PostLoadThreaded();
    return nullptr;
}
} // namespace

TEST_F(CollisionMeshDataTest, ACubeOf24VerticesWeldsTo8PointsAndIsHitOnTop)
{
    Mesh& cube = NewCube();
    dynamic_array<Vector3f> positions(kMemGeometryTemp);
    dynamic_array<uint16_t> indices(kMemGeometryTemp), remap(kMemGeometryTemp);
    ASSERT_TRUE(CollisionMeshData::ExtractCollisionData(cube, positions, indices, remap));
    EXPECT_EQ(8u, positions.size());
    EXPECT_EQ(36u, indices.size());
    ASSERT_EQ(24u, remap.size());
    std::set<uint16_t> welded(remap.begin(), remap.end());
    EXPECT_EQ(8u, welded.size());
    // remap leads from a source vertex to its welded point. The comparison is exact: welding
    // merges vertices but does not move them.
    for (size_t v = 0; v < 24; ++v)
        EXPECT_EQ(cube.GetVertexData().GetPositions()[v], positions[remap[v]]);

    const int meshes = SDK().GetTriangleMeshCount();
    PhysicsKitTriangleMesh* shared = cube.GetCookedTriangleMesh();
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(8u, shared->GetPointCount());
    EXPECT_EQ(12u, shared->GetTriangleCount());
    EXPECT_EQ(shared, cube.GetCookedTriangleMesh()) << "made once, then shared";
    EXPECT_FLOAT_EQ(0.5f, RayDown(shared->GetShape(), 0.1f, 0.2f));

    PhysicsKitConvexMesh* convex = cube.GetCookedConvexMesh();
    ASSERT_NE(nullptr, convex);
    EXPECT_EQ(8u, convex->GetPointCount());
    // Still one more than at the start: the second request made nothing new, and hulls are counted
    // apart.
    EXPECT_EQ(meshes + 1, SDK().GetTriangleMeshCount());

    // Destroying the mesh releases both.
    const int convexMeshes = SDK().GetConvexMeshCount();
    Destroy(cube);
    EXPECT_EQ(meshes, SDK().GetTriangleMeshCount());
    // convexMeshes was read while the hull existed, so one less is expected; meshes was read
    // before anything was cooked.
    EXPECT_EQ(convexMeshes - 1, SDK().GetConvexMeshCount());
}

TEST_F(CollisionMeshDataTest, OneTriangleCooksAsTwoAndAStripAsItsTriangles)
{
    PhysicsKitTriangleMesh* triangle = NewTriangle().GetCookedTriangleMesh();
    ASSERT_NE(nullptr, triangle);
    EXPECT_EQ(2u, triangle->GetTriangleCount());
    // Six bytes are the three 16-bit indices of one triangle, so the second triangle repeats the
    // first index for index.
    EXPECT_EQ(0, std::memcmp(triangle->GetTriangles(), triangle->GetTriangles() + 3, 6));

    // Five strip indices with one degenerate window: two triangles, the
    // second wound back.
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    const uint32_t strip[5] = {0, 1, 2, 2, 3};
    Mesh& mesh = NewMesh("Strip");
    mesh.SetVertices(positions, 4);
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(strip, 5, 0, kIndicesAreStrip));
    PhysicsKitTriangleMesh* cooked = mesh.GetCookedTriangleMesh();
    ASSERT_NE(nullptr, cooked);
    // Five indices make three windows, 0 1 2, 1 2 2 and 2 2 3, and only the first has three
    // different vertices. A count of 2 is also what a single triangle gives in the check above.
    EXPECT_EQ(2u, cooked->GetTriangleCount());
}

TEST_F(CollisionMeshDataTest, ScaledAndMirroredCollidersCookTheirOwn)
{
    Mesh& triangle = NewTriangle();
    PhysicsKitTriangleMesh* plain = triangle.GetCookedTriangleMesh();
    ASSERT_NE(nullptr, plain);

    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    scale.SetPosition(Vector3f(50, 50, 50)); // a translation is not cooked in
    // The false asks for a triangle mesh, and the downcast below is valid only because of it. The
    // result comes back as the common base type.
    PhysicsKitMesh* scaled = CollisionMeshData::CookAndCreate(triangle, false, scale, kCollisionNonUniformScale);
    ASSERT_NE(nullptr, scaled);
    const PhysicsKitTriangleMesh& s = *static_cast<PhysicsKitTriangleMesh*>(scaled);
    std::vector<Vector3f> points = PointsOf(s);
    // All three vertices differ, so nothing is welded and the points keep the source order. Only x
    // is doubled, and the 50s do not appear.
    ASSERT_EQ(3u, points.size());
    EXPECT_EQ(Vector3f(0, 0, 0), points[0]);
    EXPECT_EQ(Vector3f(2, 0, 0), points[1]);
    EXPECT_EQ(Vector3f(0, 0, 1), points[2]);
    EXPECT_EQ(0, std::memcmp(plain->GetTriangles(), s.GetTriangles(), 12)) << "scaling keeps the windings";

    scale.SetScale(Vector3f(-1, 1, 1));
    PhysicsKitMesh* mirrored =
        CollisionMeshData::CookAndCreate(triangle, false, scale, kCollisionNonUniformScale | kCollisionMirrored);
    ASSERT_NE(nullptr, mirrored);
    const PhysicsKitTriangleMesh& m = *static_cast<PhysicsKitTriangleMesh*>(mirrored);
    EXPECT_EQ(Vector3f(-1, 0, 0), PointsOf(m)[1]);
    // Negating x turns a triangle's facing round, so the second and third index change places to
    // turn it back. With point 1 at (-1, 0, 0), the order 0, 2, 1 would have its normal down; 0,
    // 1, 2 has it up again.
    for (uint32_t t = 0; t < 2; ++t)
    {
        const uint16_t* a = plain->GetTriangles() + 3 * t;
        const uint16_t* b = m.GetTriangles() + 3 * t;
        EXPECT_EQ(a[0], b[0]);
        EXPECT_EQ(a[1], b[2]);
        EXPECT_EQ(a[2], b[1]);
    }
    // CookAndCreate leaves the kit mesh to its caller, who has to release it. A mesh from
    // GetCookedTriangleMesh is released with its Mesh instead.
    SDK().ReleaseTriangleMesh(*static_cast<PhysicsKitTriangleMesh*>(scaled));
    SDK().ReleaseTriangleMesh(*static_cast<PhysicsKitTriangleMesh*>(mirrored));

    // No transform (flags 1) ignores the matrix.
    PhysicsKitMesh* untouched = CollisionMeshData::CookAndCreate(triangle, false, scale, kCollisionNoTransform);
    ASSERT_NE(nullptr, untouched);
    // scale still mirrors x, so applying it would give (-1, 0, 0) here.
    EXPECT_EQ(Vector3f(1, 0, 0), PointsOf(*static_cast<PhysicsKitTriangleMesh*>(untouched))[1]);
    SDK().ReleaseTriangleMesh(*static_cast<PhysicsKitTriangleMesh*>(untouched));
}

TEST_F(CollisionMeshDataTest, ColoursKeepTheDataUpToDatePositionsAndIndicesDoNot)
{
    Mesh& cube = NewCube();
    EXPECT_FALSE(cube.GetCollisionMeshData().IsOutOfDate());
    // Nothing cooked yet: changes mark nothing.
    Vector3f positions[24];
    cube.GetVertices(positions);
    cube.SetVertices(positions, 24);
    EXPECT_FALSE(cube.GetCollisionMeshData().IsOutOfDate());

    // From here on there is a cooked mesh that a change can put out of date.
    PhysicsKitTriangleMesh* shared = cube.GetCookedTriangleMesh();
    ASSERT_NE(nullptr, shared);
    std::vector<ColorRGBA32> colors(24, ColorRGBA32(255, 0, 0, 255));
    cube.SetColors(colors.data(), 24);
    EXPECT_FALSE(cube.GetCollisionMeshData().IsOutOfDate());

    positions[0].y += 1.0f;
    cube.SetVertices(positions, 24);
    EXPECT_TRUE(cube.GetCollisionMeshData().IsOutOfDate());
    EXPECT_EQ(shared, cube.GetCookedTriangleMesh()) << "the shared mesh stays; colliders cook their own";

    // New indices mark it only when asked to (flag 4).
    Mesh& quad = NewQuad();
    // Something must be cooked before a change can mark the data, and a hull is enough for that.
    ASSERT_NE(nullptr, quad.GetCookedConvexMesh());
    EXPECT_TRUE(quad.ReplaceSubMeshIndices(kQuadIndices, 3, 0, 0));
    EXPECT_FALSE(quad.GetCollisionMeshData().IsOutOfDate());
    // The same three indices as in the call before, so the flag alone makes the difference.
    EXPECT_TRUE(quad.ReplaceSubMeshIndices(kQuadIndices, 3, 0, kIndicesRebuildCollision));
    EXPECT_TRUE(quad.GetCollisionMeshData().IsOutOfDate());
}

TEST_F(CollisionMeshDataTest, AMeshWithoutVerticesGivesNoDataUntilItHasSome)
{
    Mesh& mesh = NewMesh();
    MemoryStream stream;
    EXPECT_FALSE(CollisionMeshData::Cook(mesh, false, Matrix4x4f::identity, kCollisionNoTransform, stream));
    EXPECT_EQ(nullptr, CollisionMeshData::CookAndCreate(mesh, true, Matrix4x4f::identity, kCollisionNoTransform));
    // A null result is not final: the same requests succeed below once the mesh has the data they
    // need.
    EXPECT_EQ(nullptr, mesh.GetCookedTriangleMesh());
    EXPECT_EQ(nullptr, mesh.GetCookedConvexMesh());

    mesh.SetVertices(kQuadPositions, 4);
    // Vertices without triangles still give a hull, but no triangle mesh.
    EXPECT_NE(nullptr, mesh.GetCookedConvexMesh());
    EXPECT_EQ(nullptr, mesh.GetCookedTriangleMesh());
    ASSERT_TRUE(mesh.ReplaceSubMeshIndices(kQuadIndices, 6, 0, 0));
    EXPECT_NE(nullptr, mesh.GetCookedTriangleMesh()) << "tried again on the next request";
}

TEST_F(CollisionMeshDataTest, UsageFlagsCookWhileLoadingAndPostLoadMakesTheKitMeshes)
{
    // Each case gives the usage flags and the mode for PostLoad, then which kit meshes must exist
    // afterwards and whether the data count as out of date. Only the case with mode 2 expects
    // that.
    struct Case
    {
        const char* name;
        int usage;
        int postLoadMode;
        bool triangles, convex, outOfDate;
    } cases[] = {
        {"triangles", kMeshUsageCookTriangles, 3, true, false, false},
        {"convex", kMeshUsageCookConvex, 3, false, true, false},
        {"both, not integrated by the loader", kMeshUsageCookTriangles | kMeshUsageCookConvex, 2, true, true, true},
        {"none", 0, 3, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& cube = NewCube();
        cube.SetMeshUsageFlags(c.usage);
        const int triangleMeshes = SDK().GetTriangleMeshCount(), convexMeshes = SDK().GetConvexMeshCount();

        Thread loader;
        loader.Run(PrebakeOnThread, &cube);
        // The loader works on the cube until it ends; reading the collision data before this would
        // race with the cooking.
        loader.WaitForExit();
        EXPECT_EQ(c.triangles || c.convex, cube.GetCollisionMeshData().HasCookedStreams());
        EXPECT_EQ(triangleMeshes, SDK().GetTriangleMeshCount()) << "the loading thread makes no kit mesh";

        cube.PostLoad(c.postLoadMode);
        // PostLoad uses the streams up when it makes the kit meshes from them.
        EXPECT_FALSE(cube.GetCollisionMeshData().HasCookedStreams());
        // The IfMade getters only look. GetCookedTriangleMesh would cook a missing mesh here and
        // hide that PostLoad had not made it.
        EXPECT_EQ(c.triangles, cube.GetCollisionMeshData().GetTriangleMeshIfMade() != nullptr);
        EXPECT_EQ(c.convex, cube.GetCollisionMeshData().GetConvexMeshIfMade() != nullptr);
        EXPECT_EQ(triangleMeshes + (c.triangles ? 1 : 0), SDK().GetTriangleMeshCount());
        EXPECT_EQ(convexMeshes + (c.convex ? 1 : 0), SDK().GetConvexMeshCount());
        EXPECT_EQ(c.outOfDate, cube.GetCollisionMeshData().IsOutOfDate());
        if (c.triangles)
        {
            // The request finds the mesh PostLoad made and cooks no second one, even when the data
            // are out of date.
            EXPECT_EQ(cube.GetCollisionMeshData().GetTriangleMeshIfMade(), cube.GetCookedTriangleMesh());
            EXPECT_EQ(12u, cube.GetCookedTriangleMesh()->GetTriangleCount());
        }
    }
}
