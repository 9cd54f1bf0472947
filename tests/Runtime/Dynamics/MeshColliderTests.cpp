// Mesh colliders: the shared kit mesh of unscaled colliders and the private
// ones of scaled, mirrored or out-of-date meshes, rebuilds on mesh, convex
// and smooth changes, the body's mass, and a destroyed mesh.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/Geometry/Ray.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Orrex::GameObject;

namespace
{
// Scene, manager and object list come from PhysicsTest. This fixture adds the collider set-up and
// two probes: one reads the kit mesh directly, the other asks the scene through a ray.
class MeshColliderTest : public PhysicsTest
{
protected:
    // Convex is set first, while a plain collider has no mesh yet, so it is only stored and the
    // mesh assignment then builds the shape in the requested form.
    MeshCollider& AddMeshCollider(GameObject& object, Mesh& mesh, bool convex = false)
    {
        MeshCollider& collider = AddTo<MeshCollider>(object);
        collider.SetConvex(convex);
        collider.SetSharedMesh(&mesh);
        return collider;
    }

    // The distance along x between the first two points of the kit mesh.
    static float SpanOfKitMesh(const PhysicsKitShape& shape)
    {
        // The shape must be a triangle mesh shape with at least one point, since the mesh pointer
        // and the first coordinate are read unchecked.
        const PhysicsKitTriangleMesh& mesh = *shape.getTriangleMesh();
        float lo = mesh.GetPoints()[0], hi = lo;
        for (uint32_t i = 0; i < mesh.GetPointCount(); ++i)
        {
            // Points are packed as x, y, z, so index 3 * i is the x of point i. Every point widens
            // the range, which makes the result the x extent of the whole mesh: 1 for the unit
            // cube, and still 1 when only y is scaled.
            lo = std::min(lo, mesh.GetPoints()[3 * i]);
            hi = std::max(hi, mesh.GetPoints()[3 * i]);
        }
        return hi - lo;
    }

    // The mask lets every layer through and any collider below the point counts, so a test must
    // keep other objects out of that column.
    bool RayDownHits(const Vector3f& above)
    {
        RaycastHit hit;
        return m_Manager->Raycast(Ray(above, Vector3f(0, -1, 0)), 100.0f, hit, 0xFFFFFFFFu);
    }
};
} // namespace

TEST_F(MeshColliderTest, TwoUnscaledCollidersShareTheMeshesKitMeshAndOneOutlivesTheOther)
{
    Mesh& cube = NewCubeMesh();
    GameObject& a = NewObject("A", Vector3f(0, 0, 0));
    GameObject& b = NewObject("B", Vector3f(5, 0, 0));
    MeshCollider& first = AddMeshCollider(a, cube);
    MeshCollider& second = AddMeshCollider(b, cube);
    ASSERT_NE(nullptr, first.GetShape());
    ASSERT_NE(nullptr, second.GetShape());
    EXPECT_TRUE(first.UsesSharedMesh());
    EXPECT_EQ(cube.GetCookedTriangleMesh(), first.GetShape()->getTriangleMesh());
    EXPECT_EQ(first.GetShape()->getTriangleMesh(), second.GetShape()->getTriangleMesh());
    // Counted while both colliders live, so an unchanged count after A is gone shows that its
    // destruction released no kit mesh that B still uses.
    const int meshes = GetPhysicsSDK()->GetTriangleMeshCount();

    DestroyObjectImmediateChecked(&a, true);
    EXPECT_EQ(meshes, GetPhysicsSDK()->GetTriangleMeshCount());
    ASSERT_NE(nullptr, second.GetShape());
    // The ray at x 5 proves that B still collides, and the one at x 0 that A's shape really left
    // the scene.
    EXPECT_TRUE(RayDownHits(Vector3f(5, 3, 0)));
    EXPECT_FALSE(RayDownHits(Vector3f(0, 3, 0)));
}

// The rows run in order on one collider, so each also tests the change from the row before. The
// two rows with scale one must drop the private mesh again, not just stop using it.
TEST_F(MeshColliderTest, ScaleCooksAPrivateMeshAndScaleOneReturnsToTheSharedOne)
{
    Mesh& cube = NewCubeMesh();
    GameObject& object = NewObject("Scaled", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(object, cube);
    // The baseline already includes the shared kit mesh, which stays alive throughout; a private
    // mesh therefore shows up as exactly one more.
    const int shared = GetPhysicsSDK()->GetTriangleMeshCount();
    EXPECT_NEAR(1.0f, SpanOfKitMesh(*collider.GetShape()), 1e-5f);

    // The span only sees x, so the rows scaled by 3 along y and mirrored along x both keep 1.
    // There the shared flag and the mesh count tell the private mesh from the shared one.
    struct Case
    {
        Vector3f scale;
        bool shared;
        float span;
        int privateMeshes;
    } cases[] = {
        {Vector3f(2, 2, 2), false, 2.0f, 1},
        {Vector3f(1, 1, 1), true, 1.0f, 0},
        {Vector3f(1, 3, 1), false, 1.0f, 1},
        {Vector3f(-1, 1, 1), false, 1.0f, 1},
        {Vector3f(1, 1, 1), true, 1.0f, 0},
    };
    for (const Case& c : cases)
    {
        // Setting the scale is enough to rebuild the shape, so the shape is fetched from the
        // collider again after it and never kept across rows.
        GameObjectTestContext::TransformOf(object).SetLocalScale(c.scale);
        ASSERT_NE(nullptr, collider.GetShape()) << c.scale.x << " " << c.scale.y;
        EXPECT_EQ(c.shared, collider.UsesSharedMesh()) << c.scale.x << " " << c.scale.y;
        EXPECT_NEAR(c.span, SpanOfKitMesh(*collider.GetShape()), 1e-5f);
        EXPECT_EQ(shared + c.privateMeshes, GetPhysicsSDK()->GetTriangleMeshCount());
    }
    // Scaled by 2, the top is at 1.
    GameObjectTestContext::TransformOf(object).SetLocalScale(Vector3f(2, 2, 2));
    RaycastHit hit;
    // At x and z of 0.5 the ray would only graze the edge of the unscaled cube, but it falls well
    // inside the doubled one, which reaches from -1 to 1.
    ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0.5f, 5, 0.5f), Vector3f(0, -1, 0)), 100.0f, hit, 0xFFFFFFFFu));
    EXPECT_NEAR(1.0f, hit.point.y, 1e-3f);
}

TEST_F(MeshColliderTest, SettingsRebuildALiveShapeAndAreOnlyStoredWithoutOne)
{
    Mesh& cube = NewCubeMesh();
    Mesh& other = NewCubeMesh(2.0f);
    GameObject& object = NewObject("Live", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(object, cube);
    // Kept only to show that assigning the same mesh does not rebuild. The later steps do rebuild,
    // so they ask the collider for its shape each time.
    PhysicsKitShape* shape = collider.GetShape();
    ASSERT_NE(nullptr, shape);

    // The same mesh again: nothing.
    collider.SetSharedMesh(&cube);
    EXPECT_EQ(shape, collider.GetShape());

    // With a live shape the toggle takes effect at once, and the unscaled collider uses the mesh's
    // own cooked convex mesh instead of a private one.
    collider.SetConvex(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(kShapeConvex, collider.GetShape()->getType());
    EXPECT_EQ(cube.GetCookedConvexMesh(), collider.GetShape()->getConvexMesh());
    collider.SetSmoothSphereCollisions(true);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(uint32_t(kMeshSmoothSphereCollisions), collider.GetShape()->getMeshFlags());
    // Going back to a triangle mesh builds the shape from all stored settings, so the smooth flag
    // set while convex must survive.
    collider.SetConvex(false);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(kShapeMesh, collider.GetShape()->getType());
    EXPECT_EQ(uint32_t(kMeshSmoothSphereCollisions), collider.GetShape()->getMeshFlags());

    // Disabled: no shape, so toggles only store; a new mesh still builds.
    collider.SetEnabled(false);
    ASSERT_EQ(nullptr, collider.GetShape());
    collider.SetConvex(true);
    collider.SetSmoothSphereCollisions(false);
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_TRUE(collider.GetConvex());
    // The collider is still disabled here. The new shape is built from what was stored meanwhile,
    // convex on and smooth off, hence the convex mesh of the other cube and flags of 0.
    collider.SetSharedMesh(&other);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(other.GetCookedConvexMesh(), collider.GetShape()->getConvexMesh());
    EXPECT_EQ(0u, collider.GetShape()->getMeshFlags());
}

TEST_F(MeshColliderTest, OnAnInactiveObjectANewMeshIsStoredAndBuiltOnActivation)
{
    Mesh& cube = NewCubeMesh();
    GameObject& object = NewObject("Sleeper", Vector3f(0, 0, 0));
    // AddMeshCollider would assign the mesh while the object is still active and build at once, so
    // the collider is added bare and gets its mesh after the deactivation.
    MeshCollider& collider = AddTo<MeshCollider>(object);
    object.Deactivate(Orrex::kDeactivateByScript);
    collider.SetSharedMesh(&cube);
    EXPECT_EQ(&cube, collider.GetSharedMesh().Dereference());
    EXPECT_EQ(nullptr, collider.GetShape());
    // Activation alone has to build the shape from the stored mesh; nothing is assigned again.
    object.Activate();
    EXPECT_NE(nullptr, collider.GetShape());
}

TEST_F(MeshColliderTest, AConvexColliderMovesItsBodysCentreOfMass)
{
    Mesh& cube = NewCubeMesh();
    GameObject& root = NewObject("Body", Vector3f(0, 0, 0));
    Rigidbody& body = AddTo<Rigidbody>(root);
    AddTo<BoxCollider>(root);
    ASSERT_NE(nullptr, body.GetActor());
    // The box alone is centred on the body, which gives the starting point for the shift measured
    // below.
    EXPECT_NEAR(0.0f, body.GetActor()->getCMassLocalPose().position.x, 1e-4f);
    GameObject& side = NewObject("Side", Vector3f(2, 0, 0), &root);
    MeshCollider& hull = AddMeshCollider(side, cube, true);
    ASSERT_NE(nullptr, hull.GetShape());
    // The collider sits on a child without a Rigidbody, so its shape must join the actor of the
    // parent's body.
    EXPECT_EQ(body.GetActor(), &hull.GetShape()->getActor());
    // Two unit cubes, 2 apart: the centre halfway.
    EXPECT_NEAR(1.0f, body.GetActor()->getCMassLocalPose().position.x, 0.1f);

    // A triangle mesh adds no mass to the body.
    GameObject& far = NewObject("Far", Vector3f(-4, 0, 0), &root);
    AddMeshCollider(far, cube, false);
    // Had the third cube counted, the centre would be near (0 + 2 - 4) / 3 = -0.67, far outside
    // the tolerance around 1.
    EXPECT_NEAR(1.0f, body.GetActor()->getCMassLocalPose().position.x, 0.1f);
}

TEST_F(MeshColliderTest, ADestroyedMeshTakesTheShapeAway)
{
    Mesh& cube = NewCubeMesh();
    GameObject& object = NewObject("Holder", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(object, cube);
    ASSERT_NE(nullptr, collider.GetShape());
    // The entry is removed first, so m_Objects is not left with a pointer to a destroyed mesh. The
    // erase needs a valid iterator and so relies on NewCubeMesh having listed the cube.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &cube));
    Object::DestroyLocked(&cube);
    // The test never touches the collider after destroying the mesh, so the destruction itself
    // must reach it and remove its shape.
    EXPECT_EQ(nullptr, collider.GetShape());
    EXPECT_FALSE(RayDownHits(Vector3f(0, 3, 0)));
}

TEST_F(MeshColliderTest, AModifiedMeshMakesTheNextCreationCookPrivately)
{
    Mesh& cube = NewCubeMesh();
    GameObject& a = NewObject("Before", Vector3f(0, 0, 0));
    MeshCollider& before = AddMeshCollider(a, cube);
    ASSERT_TRUE(before.UsesSharedMesh());
    PhysicsKitTriangleMesh* shared = before.GetShape()->getTriangleMesh();

    std::vector<Vector3f> grown;
    // Tripling every position turns the span of 1 into 3, so the last check can tell a mesh cooked
    // from the new vertices from the outdated one.
    for (uint32_t v = 0; v < cube.GetVertexCount(); ++v)
        grown.push_back(cube.GetVertexData().GetPositions()[v] * 3.0f);
    cube.SetVertices(grown.data(), (uint32_t)grown.size());
    // The live shape keeps its kit mesh until it is rebuilt.
    EXPECT_EQ(shared, before.GetShape()->getTriangleMesh());
    GameObject& b = NewObject("After", Vector3f(10, 0, 0));
    MeshCollider& after = AddMeshCollider(b, cube);
    ASSERT_NE(nullptr, after.GetShape());
    // This object is unscaled and would normally share, so only the changed vertices can be the
    // reason for the private mesh.
    EXPECT_FALSE(after.UsesSharedMesh());
    EXPECT_NEAR(3.0f, SpanOfKitMesh(*after.GetShape()), 1e-4f);
}

TEST_F(MeshColliderTest, AddedNextToAMeshFilterItTakesTheFiltersMeshAndBuilds)
{
    Mesh& cube = NewCubeMesh();
    GameObject& object = NewObject("Filtered", Vector3f(0, 0, 0));
    // The filter needs its mesh before the collider is added, because adding the collider is the
    // moment it picks the mesh up.
    static_cast<MeshFilter&>(GameObjectTestContext::Add(object, ClassID::MeshFilter)).SetSharedMesh(&cube);
    MeshCollider& collider = AddTo<MeshCollider>(object);
    EXPECT_EQ(&cube, collider.GetSharedMesh().Dereference());
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_FALSE(collider.GetConvex());
    EXPECT_TRUE(RayDownHits(Vector3f(0, 3, 0)));
}

TEST_F(MeshColliderTest, AfterLoadingTheStoredSettingsRebuildAShapeThatNoLongerMatchesThem)
{
    Mesh& cube = NewCubeMesh();
    Mesh& other = NewCubeMesh(2.0f);
    GameObject& object = NewObject("Loaded", Vector3f(0, 0, 0));
    MeshCollider& collider = AddMeshCollider(object, cube);
    // The stored form of each setting, then the live shape put back, so
    // that loading the stored bytes leaves fields and shape apart.
    collider.SetConvex(true);
    collider.SetSmoothSphereCollisions(true);
    collider.SetSharedMesh(&other);
    // These bytes say convex, smooth and the other mesh. The three setters that follow return the
    // live shape to a plain triangle mesh of the first cube, so every setting differs.
    const std::vector<uint8_t> stored = WriteObjectBytes(collider);
    collider.SetSharedMesh(&cube);
    collider.SetSmoothSphereCollisions(false);
    collider.SetConvex(false);
    ASSERT_EQ(kShapeMesh, collider.GetShape()->getType());

    ASSERT_TRUE(ReadObjectBytes(collider, stored));
    // Reading the bytes changed the fields only; PostLoad has to bring the shape in line with
    // them.
    collider.PostLoad(0);
    ASSERT_NE(nullptr, collider.GetShape());
    EXPECT_EQ(kShapeConvex, collider.GetShape()->getType());
    EXPECT_EQ(uint32_t(kMeshSmoothSphereCollisions), collider.GetShape()->getMeshFlags());
    // Type and flags would also fit a convex shape of the first cube, so the mesh is compared as
    // well.
    EXPECT_EQ(other.GetCookedConvexMesh(), collider.GetShape()->getConvexMesh());
}
