// The physics manager's queries, a collider's own ray, a body's sweeps and
// the texture coordinate of a hit, on the engine's colliders over the kit.
#include "PhysicsTestContext.h"

#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/RaycastTexCoord.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cmath>
#include <limits>

using Orrex::GameObject;

namespace
{
// Casts rays, capsules and body sweeps at colliders set at known places, mostly along the z axis,
// and compares the hits with distances worked out by hand. Gravity is zero, so bodies stay where
// they are put. The queries that return many hits hand out references to lists that a later query
// may overwrite. For mesh hits, the face and the barycentric pair go on to
// CalculateRaycastTexCoord, whose result is compared with coordinates derived from the vertex
// numbers.
const float kInfinity = std::numeric_limits<float>::infinity();
// A mask has one bit for each layer, so layer 5 is admitted by 1u << 5.
const uint32_t kAllLayers = 0xFFFFFFFFu;
const Vector3f kForward(0, 0, 1);

class PhysicsQueryTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Manager->SetGravity(Vector3f(0, 0, 0));
    }

    // The position is the centre and the size gives full edge lengths, so a unit box at z = 10 has
    // its near face at 9.5. The expected distances rely on this.
    BoxCollider& NewBox(const char* name, const Vector3f& position, const Vector3f& size = Vector3f(1, 1, 1))
    {
        BoxCollider& box = AddTo<BoxCollider>(NewObject(name, position));
        box.SetSize(size);
        return box;
    }

    MeshCollider& NewMeshCollider(Mesh& mesh, const Vector3f& position)
    {
        MeshCollider& collider = AddTo<MeshCollider>(NewObject("Mesh", position));
        collider.SetSharedMesh(&mesh);
        return collider;
    }

    // Gives each vertex a coordinate of its own, vertex 3 being (3, 1.5), so a result shows which
    // vertices it was mixed from. It has to agree with the coordinates that NewCubeMesh writes.
    static Vector2f UVOf(uint32_t vertex) { return Vector2f((float)vertex, 0.5f * (float)vertex); }

    // A face owns three indices in a row, so face 4 reads entries 12 to 14. The face must be below
    // the triangle count, as nothing is checked here.
    static void Triangle(const Mesh& mesh, uint32_t face, uint32_t out[3])
    {
        dynamic_array<uint32_t> indices;
        mesh.GetTriangles(indices);
        for (int i = 0; i < 3; ++i)
            out[i] = indices[3 * face + i];
    }
};
} // namespace

TEST_F(PhysicsQueryTest, InfiniteDistancesReachAFarBoxAndSweepAMillionUnits)
{
    BoxCollider& far = NewBox("Far", Vector3f(0, 0, 1e6f), Vector3f(100, 100, 1));
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), kForward), kInfinity, hit, kAllLayers));
    EXPECT_EQ(&far, hit.collider);
    // The near face is at 999999.5. Floats of this size are 0.0625 apart, hence the wide
    // tolerance.
    EXPECT_NEAR(1e6f - 0.5f, hit.distance, 1.0f);
    EXPECT_NEAR(-1.0f, hit.normal.z, 1e-3f);
    EXPECT_TRUE(m_Manager->RaycastTest(Ray(Vector3f(0, 0, 0), kForward), kInfinity, kAllLayers));
    // The same ray with a finite length stops far short of the box, so the limit is still obeyed.
    EXPECT_FALSE(m_Manager->RaycastTest(Ray(Vector3f(0, 0, 0), kForward), 1000.0f, kAllLayers));

    BoxCollider& near = NewBox("Near", Vector3f(0, 0, 10));
    ASSERT_TRUE(m_Manager->CapsuleCast(Vector3f(0, -0.5f, 0), Vector3f(0, 0.5f, 0), 0.25f, kForward, kInfinity, hit,
                                       kAllLayers));
    EXPECT_EQ(&near, hit.collider);
    // The capsule stands upright, so only its radius reaches forward: 10 - 0.5 - 0.25 = 9.25.
    EXPECT_NEAR(10 - 0.5f - 0.25f, hit.distance, 0.05f);
    // A capsule hit carries no barycentric pair. The zero must be written, because hit still held
    // the result of the ray.
    EXPECT_EQ(Vector2f(0, 0), hit.barycentricCoordinate);
}

TEST_F(PhysicsQueryTest, ACapsuleCastThroughTwoHundredSpheresKeeps128)
{
    // The centres run from z = 2 to z = 201 with gaps between the balls, so a cast along z meets
    // each one separately.
    for (int i = 0; i < 200; ++i)
        AddTo<SphereCollider>(NewObject("Ball", Vector3f(0, 0, 2.0f + i))).SetRadius(0.25f);
    const std::vector<RaycastHit>& hits =
        m_Manager->CapsuleCastAll(Vector3f(0, 0, 0), Vector3f(0, 0.5f, 0), 0.1f, kForward, kInfinity, kAllLayers);
    ASSERT_EQ(128u, hits.size());
    // The nearest ball must be among the 128 kept and come first: 2 - 0.25 - 0.1 = 1.65.
    EXPECT_NEAR(2 - 0.25f - 0.1f, hits[0].distance, 0.05f);
    for (size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    // The limit of 128 belongs to the capsule cast; a ray through the same balls returns all 200.
    EXPECT_EQ(200u, m_Manager->RaycastAll(Ray(Vector3f(0, 0, 0), kForward), kInfinity, kAllLayers).size());
}

TEST_F(PhysicsQueryTest, RaycastAllReusesItsListSoTheFirstResultIsGone)
{
    NewBox("A", Vector3f(0, 0, 3));
    NewBox("B", Vector3f(0, 0, 6));
    // Stands ten units to the side, so the first ray misses it and the second ray finds nothing
    // else.
    BoxCollider& side = NewBox("Side", Vector3f(10, 0, 3));
    const std::vector<RaycastHit>& first = m_Manager->RaycastAll(Ray(Vector3f(0, 0, 0), kForward), 100.0f, kAllLayers);
    ASSERT_EQ(2u, first.size());
    const std::vector<RaycastHit>& second =
        m_Manager->RaycastAll(Ray(Vector3f(10, 0, 0), kForward), 100.0f, kAllLayers);
    EXPECT_EQ(&first, &second);
    // first is a reference to the shared list, so its size has gone from 2 to 1 without being
    // touched here. A caller who needs the hits after another query has to copy them.
    ASSERT_EQ(1u, first.size());
    EXPECT_EQ(&side, first[0].collider);
}

TEST_F(PhysicsQueryTest, ACapsuleHitOnAMeshTakesTheUVOfItsTrianglesFirstVertex)
{
    Mesh& cube = NewCubeMesh();
    MeshCollider& collider = NewMeshCollider(cube, Vector3f(0, 0, 5));
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->CapsuleCast(Vector3f(0.1f, -0.1f, 0), Vector3f(0.1f, 0.1f, 0), 0.05f, kForward, 100.0f,
                                       hit, kAllLayers));
    EXPECT_EQ(&collider, hit.collider);
    EXPECT_EQ(Vector2f(0, 0), hit.barycentricCoordinate);
    // Checked before Triangle uses the face as an index.
    ASSERT_LT(hit.faceID, cube.GetTriangleCount());
    uint32_t triangle[3];
    Triangle(cube, hit.faceID, triangle);
    // A pair of (0, 0) puts the whole weight, 1 - 0 - 0, on the first corner, so the result is
    // that vertex's own coordinate and not the one at the point of contact.
    EXPECT_EQ(UVOf(triangle[0]), CalculateRaycastTexCoord(&collider, hit.barycentricCoordinate, hit.point,
                                                          hit.faceID, 0));
}

TEST_F(PhysicsQueryTest, TheTextureCoordinateOfARayHitFollowsTheUVSetAndRefusesBadFaces)
{
    Mesh& cube = NewCubeMesh();
    Mesh& bare = NewCubeMesh(1.0f, false);
    MeshCollider& collider = NewMeshCollider(cube, Vector3f(0, 0, 5));
    // Placed behind the start of the ray, so that the ray can only meet the mesh with UVs.
    MeshCollider& bareCollider = NewMeshCollider(bare, Vector3f(0, 0, -5));
    BoxCollider& box = NewBox("Box", Vector3f(5, 0, 0));
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0.2f, 0.1f, 0), kForward), 100.0f, hit, kAllLayers));
    ASSERT_EQ(&collider, hit.collider);
    // u weights the triangle's second corner and v its third; the first gets the rest. With u =
    // 0.25 and v = 0.5 the first corner gets 0.25.
    const float u = hit.barycentricCoordinate.x, v = hit.barycentricCoordinate.y;
    EXPECT_GE(u, 0.0f);
    EXPECT_GE(v, 0.0f);
    EXPECT_LE(u + v, 1.0f + 1e-5f);
    uint32_t t[3];
    Triangle(cube, hit.faceID, t);
    const Vector2f expected = UVOf(t[1]) * u + UVOf(t[2]) * v + UVOf(t[0]) * (1.0f - u - v);
    const uint32_t triangles = cube.GetTriangleCount();
    struct Case
    {
        const char* name;
        const Collider* collider;
        // The two huge faces aim at 32-bit overflow: 3 * 0x55555555 + 3 wraps to 2 and 3 *
        // 0xFFFFFFFF + 3 wraps to 0. A bounds check on the wrapped product would let both through.
        uint32_t face;
        // The cube has no second set, so asking for set 1 must give the same result as set 0.
        int set;
        Vector2f uv;
    } cases[] = {
        {"set 0", &collider, hit.faceID, 0, expected},
        {"set 1 without a second set", &collider, hit.faceID, 1, expected},
        {"no UVs", &bareCollider, hit.faceID, 0, Vector2f(0, 0)},
        {"face = triangle count", &collider, triangles, 0, Vector2f(0, 0)},
        {"face wrapping 3 face + 3", &collider, 0x55555555u, 0, Vector2f(0, 0)},
        {"face wrapping to 0", &collider, 0xFFFFFFFFu, 0, Vector2f(0, 0)},
        {"a box", &box, 0, 0, Vector2f(0, 0)},
        {"none", nullptr, 0, 0, Vector2f(0, 0)},
    };
    // The hit is the same in each case, so a zero result comes from the collider or the face and
    // not from the point. A box and a null collider give zero as well.
    for (const Case& c : cases)
    {
        const Vector2f uv = CalculateRaycastTexCoord(c.collider, hit.barycentricCoordinate, hit.point, c.face, c.set);
        EXPECT_NEAR(c.uv.x, uv.x, 1e-3f) << c.name;
        EXPECT_NEAR(c.uv.y, uv.y, 1e-3f) << c.name;
    }
    // A point on the hit triangle rebuilt from (u, v) is the hit point.
    EXPECT_NEAR(0.2f, hit.point.x, 1e-3f);
    EXPECT_NEAR(4.5f, hit.point.z, 1e-3f);
}

TEST_F(PhysicsQueryTest, LayerMasksAdmitOnlyTheirLayers)
{
    GameObject& object = NewObject("Layered", Vector3f(0, 0, 3));
    object.SetLayer(5);
    AddTo<BoxCollider>(object);
    struct Case
    {
        uint32_t mask;
        // The object is on layer 5, so a mask finds it exactly when bit 5 is set. The last mask
        // has all the other bits and still finds nothing.
        bool found;
    } cases[] = {{0u, false}, {kAllLayers, true}, {1u << 5, true}, {1u << 4, false}, {~(1u << 5), false}};
    for (const Case& c : cases)
    {
        RaycastHit hit;
        EXPECT_EQ(c.found, m_Manager->Raycast(Ray(Vector3f(0, 0, 0), kForward), 10.0f, hit, c.mask)) << c.mask;
        EXPECT_EQ(c.found, m_Manager->RaycastTest(Ray(Vector3f(0, 0, 0), kForward), 10.0f, c.mask)) << c.mask;
        EXPECT_EQ(c.found ? 1u : 0u, m_Manager->RaycastAll(Ray(Vector3f(0, 0, 0), kForward), 10.0f, c.mask).size());
        EXPECT_EQ(c.found, m_Manager->CapsuleCast(Vector3f(0, 0, 0), Vector3f(0, 0.2f, 0), 0.1f, kForward, 10.0f, hit,
                                                  c.mask))
            << c.mask;
        EXPECT_EQ(c.found, m_Manager->CheckSphere(Vector3f(0, 0, 3), 0.1f, c.mask)) << c.mask;
        EXPECT_EQ(c.found, m_Manager->CheckCapsule(Vector3f(0, 0, 2), Vector3f(0, 0, 3), 0.1f, c.mask)) << c.mask;
        // The sphere reaches z = 2.6 and the near face is at 2.5, so they overlap by 0.1 although
        // the sphere's centre is outside the box.
        EXPECT_EQ(c.found ? 1u : 0u, m_Manager->OverlapSphere(Vector3f(0, 0, 2.4f), 0.2f, c.mask).size()) << c.mask;
    }
}

TEST_F(PhysicsQueryTest, RaysPassTriggersWhenTheyMayNotHitThemWhileOverlapsStillSeeThem)
{
    SetRaycastsHitTriggers(false);
    BoxCollider& trigger = AddTo<BoxCollider>(NewObject("Trigger", Vector3f(0, 0, 3)));
    trigger.SetIsTrigger(true);
    BoxCollider& wall = NewBox("Wall", Vector3f(0, 0, 6));
    RaycastHit hit;
    ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), kForward), 100.0f, hit, kAllLayers));
    EXPECT_EQ(&wall, hit.collider);
    // 6 - 0.5 = 5.5 is the near face of the wall; the trigger's would have been at 2.5.
    EXPECT_NEAR(5.5f, hit.distance, 1e-3f);
    EXPECT_TRUE(m_Manager->CheckSphere(Vector3f(0, 0, 3), 0.1f, kAllLayers));
    const std::vector<Collider*>& found = m_Manager->OverlapSphere(Vector3f(0, 0, 3), 0.1f, kAllLayers);
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ(&trigger, found[0]);
    // The setting holds for rays only: a capsule cast still stops at the trigger, as the overlap
    // queries still report it.
    ASSERT_TRUE(m_Manager->CapsuleCast(Vector3f(0, 0, 0), Vector3f(0, 0.2f, 0), 0.1f, kForward, 100.0f, hit,
                                       kAllLayers));
    EXPECT_EQ(&trigger, hit.collider);
}

TEST_F(PhysicsQueryTest, BodiesOfInactiveObjectsAreNeverFound)
{
    GameObject& object = NewObject("Parked", Vector3f(0, 0, 3));
    AddTo<Rigidbody>(object);
    AddTo<BoxCollider>(object);
    RaycastHit hit;
    // Shows that the body can be found while active, so the misses below are due to the
    // deactivation.
    ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), kForward), 10.0f, hit, kAllLayers));
    object.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_FALSE(m_Manager->Raycast(Ray(Vector3f(0, 0, 0), kForward), 10.0f, hit, kAllLayers));
    EXPECT_FALSE(m_Manager->CheckSphere(Vector3f(0, 0, 3), 0.2f, kAllLayers));
    EXPECT_TRUE(m_Manager->OverlapSphere(Vector3f(0, 0, 3), 0.2f, kAllLayers).empty());
}

TEST_F(PhysicsQueryTest, ABodySweepsItsShapesAndWithoutAnActorFindsNothing)
{
    GameObject& object = NewObject("Mover", Vector3f(0, 0, 0));
    Rigidbody& body = AddTo<Rigidbody>(object);
    AddTo<SphereCollider>(object);
    BoxCollider& wall = NewBox("Wall", Vector3f(0, 0, 5));
    BoxCollider& further = NewBox("Further", Vector3f(0, 0, 9));
    RaycastHit hit;
    ASSERT_TRUE(body.SweepTest(kForward, kInfinity, hit));
    EXPECT_EQ(&wall, hit.collider);
    // The wall's half depth and the ball's radius both come off the distance: 5 - 0.5 - 0.5 = 4.
    // The body's own ball is not reported.
    EXPECT_NEAR(5 - 0.5f - 0.5f, hit.distance, 0.05f);
    // Unlike SweepTest, this goes on past the wall and lists the box behind it second.
    const std::vector<RaycastHit>& all = body.SweepTestAll(kForward, kInfinity);
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(&further, all[1].collider);
    EXPECT_NEAR(9 - 0.5f - 0.5f, all[1].distance, 0.05f);
    EXPECT_TRUE(body.SweepTestAll(Vector3f(0, 1, 0), 10.0f).empty());

    // Created without a game object, so it never gets an actor. Both sweeps must then report no
    // hit.
    Rigidbody* lone = static_cast<Rigidbody*>(
        Object::CreateByClassID(ClassID::Rigidbody, 0, kMemBaseObject, kCreateObjectDefault));
    EXPECT_EQ(nullptr, lone->GetActor());
    EXPECT_FALSE(lone->SweepTest(kForward, kInfinity, hit));
    EXPECT_TRUE(lone->SweepTestAll(kForward, kInfinity).empty());
    // No game object owns this body, so the test has to destroy it itself.
    Object::DestroyLocked(lone);
}

TEST_F(PhysicsQueryTest, AColliderRaycastsItsOwnShapeOnly)
{
    // Stands in the path of the ray, so a query on the whole scene would return this box and not
    // the target.
    NewBox("InFront", Vector3f(0, 0, 2));
    BoxCollider& target = NewBox("Target", Vector3f(0, 0, 10));
    RaycastHit hit;
    ASSERT_TRUE(target.Raycast(Ray(Vector3f(0, 0, 0), kForward), kInfinity, hit));
    EXPECT_EQ(&target, hit.collider);
    EXPECT_NEAR(9.5f, hit.distance, 1e-3f);
    // The near face is at 9.5, beyond a length of 5.
    EXPECT_FALSE(target.Raycast(Ray(Vector3f(0, 0, 0), kForward), 5.0f, hit));
    // A disabled collider cannot be hit even by its own ray.
    target.SetEnabled(false);
    EXPECT_FALSE(target.Raycast(Ray(Vector3f(0, 0, 0), kForward), kInfinity, hit));
}

TEST_F(PhysicsQueryTest, TheTextureCoordinateIsTheMeshesUVAtTheHitPointAlsoOnAMirroredCollider)
{
    Mesh& cube = NewCubeMesh();
    // A negative x scale mirrors the mesh and turns the winding of its triangles around; -2
    // stretches it as well, so a mix-up of corners would show in the result.
    const Vector3f scales[] = {Vector3f(1, 1, 1), Vector3f(-1, 1, 1), Vector3f(-2, 1, 1)};
    for (const Vector3f& scale : scales)
    {
        MeshCollider& collider = NewMeshCollider(cube, Vector3f(0, 0, 5));
        GameObjectTestContext::TransformOf(*collider.GetGameObjectPtr()).SetLocalScale(scale);
        RaycastHit hit;
        ASSERT_TRUE(m_Manager->Raycast(Ray(Vector3f(0.2f, 0.1f, 0), kForward), 100.0f, hit, kAllLayers));
        ASSERT_EQ(&collider, hit.collider);
        ASSERT_LT(hit.faceID, cube.GetTriangleCount());
        // The hit point's barycentric weights over the mesh's own corners.
        uint32_t t[3];
        Triangle(cube, hit.faceID, t);
        Vector3f p[3];
        for (int i = 0; i < 3; ++i)
        {
            const Vector3f local = cube.GetVertexData().GetPositions()[t[i]];
            // Repeats the collider's transform by hand: scale first, then the move to z = 5. The
            // offset must match the position given to NewMeshCollider.
            p[i] = Vector3f(local.x * scale.x, local.y * scale.y, local.z * scale.z) + Vector3f(0, 0, 5);
        }
        // Writes the hit point as p0 + u * e1 + v * e2 and solves for u and v from the dot
        // products with both edges. den is zero only for a triangle without area.
        const Vector3f e1 = p[1] - p[0], e2 = p[2] - p[0], w = hit.point - p[0];
        const float d11 = Dot(e1, e1), d12 = Dot(e1, e2), d22 = Dot(e2, e2);
        const float den = d11 * d22 - d12 * d12;
        const float u = (d22 * Dot(w, e1) - d12 * Dot(w, e2)) / den, v = (d11 * Dot(w, e2) - d12 * Dot(w, e1)) / den;
        // Built from the hit point alone and not from the reported barycentric pair, so an error
        // in that pair cannot hide in the expected value.
        const Vector2f expected = UVOf(t[1]) * u + UVOf(t[2]) * v + UVOf(t[0]) * (1.0f - u - v);
        const Vector2f uv = CalculateRaycastTexCoord(&collider, hit.barycentricCoordinate, hit.point, hit.faceID, 0);
        EXPECT_NEAR(expected.x, uv.x, 1e-3f) << scale.x;
        EXPECT_NEAR(expected.y, uv.y, 1e-3f) << scale.x;
        // The next pass puts its cube in the same place, so this one has to be gone at once or the
        // ray could hit it instead.
        DestroyObjectImmediateChecked(collider.GetGameObjectPtr(), true);
    }
}
