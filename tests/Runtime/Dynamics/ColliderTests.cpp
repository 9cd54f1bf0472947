// Colliders over the real kit: which actor a shape goes on, re-parenting,
// triggers and the raycast flag, enabling, the kit sizes and their minimums,
// shape poses, CCD skeletons, bounds, the reset fit, the three errors and the
// transfers.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"

#include <cmath>
#include <limits>

namespace
{
using Orrex::GameObject;

// An illegal value for the error cases: one test puts it in a box size, another in a child's local
// position.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

class ColliderTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to come first, because the next line already works through m_Manager.
        // Gravity is zeroed so that the bodies made by these tests get no pull from it.
        PhysicsTest::SetUp();
        m_Manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    }
};

// FindRigidbody walks up from the collider's own object and returns the nearest body it accepts.
// Its argument names a body to ignore, so passing middleBody gives the answer that would hold if
// that body were gone, here rootBody.
TEST_F(ColliderTest, ABodyOnAnInactiveObjectIsPassedOverForTheNextAncestors)
{
    GameObject& root = NewObject("Root", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& rootBody = AddTo<Rigidbody>(root);
    GameObject& middle = NewObject("Middle", Vector3f(0.0f, 0.0f, 0.0f), &root);
    Rigidbody& middleBody = AddTo<Rigidbody>(middle);
    GameObject& leaf = NewObject("Leaf", Vector3f(0.0f, 0.0f, 0.0f), &middle);
    BoxCollider& box = AddTo<BoxCollider>(leaf);
    EXPECT_EQ(&middleBody, box.FindRigidbody(nullptr));
    EXPECT_EQ(&rootBody, box.FindRigidbody(&middleBody));
    // With Middle inactive, the same search with nothing to ignore has to skip its body and go on
    // up to Root, although the Rigidbody component is still there.
    middle.Deactivate(Orrex::kDeactivateByScript);
    leaf.Activate();
    EXPECT_EQ(&rootBody, box.FindRigidbody(nullptr));
}

// Each SetParent call alone must move the shape; nothing here rebuilds the collider by hand.
// Neither body object has a collider of its own, so its actor's shape count is 1 while the sphere
// is attached and 0 otherwise.
TEST_F(ColliderTest, ReparentingMovesTheShapeToTheRightActor)
{
    GameObject& bodyObject = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(bodyObject);
    GameObject& other = NewObject("Other", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& otherBody = AddTo<Rigidbody>(other);
    GameObject& loose = NewObject("Loose", Vector3f(2.0f, 0.0f, 0.0f));
    SphereCollider& sphere = AddTo<SphereCollider>(loose);
    ASSERT_EQ(nullptr, sphere.GetAttachedRigidbody());

    Transform& transform = GameObjectTestContext::TransformOf(loose);
    transform.SetParent(&GameObjectTestContext::TransformOf(bodyObject));
    EXPECT_EQ(&body, sphere.GetAttachedRigidbody());
    EXPECT_EQ(1, body.GetActor()->getNbShapes());
    transform.SetParent(&GameObjectTestContext::TransformOf(other));
    EXPECT_EQ(&otherBody, sphere.GetAttachedRigidbody());
    // The old actor must lose the shape as the new one gains it. Checking the attached body alone
    // would miss a shape left behind on the first actor.
    EXPECT_EQ(0, body.GetActor()->getNbShapes());
    transform.SetParent(nullptr);
    EXPECT_EQ(nullptr, sphere.GetAttachedRigidbody());
    // Losing the last body parent doesn't cost the collider its shape: it still has one, now on
    // neither body's actor.
    ASSERT_NE(nullptr, sphere.GetShape());
    EXPECT_EQ(0, otherBody.GetActor()->getNbShapes());
}

TEST_F(ColliderTest, TriggersSkipRaycastsOnlyWhenTheSettingSaysSo)
{
    struct Case
    {
        bool raycastsHitTriggers;
        bool trigger;
        uint32_t flags;
    };
    // A trigger reads 0x47 while raycasts skip triggers and 0x07 while they hit them, so the
    // setting decides the 0x40 bit alone. A collider that is no trigger has none of the masked
    // bits under either setting. The trigger value alternates from row to row, so after the first
    // row each SetIsTrigger call brings a changed value.
    const Case cases[] = {{false, true, 0x47}, {false, false, 0}, {true, true, 0x07}, {true, false, 0}};
    GameObject& object = NewObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& box = AddTo<BoxCollider>(object);
    for (const Case& c : cases)
    {
        // The setting goes first, so that the flags worked out for the trigger change below
        // already see it.
        SetRaycastsHitTriggers(c.raycastsHitTriggers);
        box.SetIsTrigger(c.trigger);
        EXPECT_EQ(c.flags, box.GetShape()->getFlags() & 0x47) << c.raycastsHitTriggers << c.trigger;
        // The flags are reached by two routes, the setter on a live shape and the building of a
        // new one. Both must agree, or a collider would behave differently after a rebuild.
        box.Recreate();
        EXPECT_EQ(c.flags, box.GetShape()->getFlags() & 0x47) << "rebuilt " << c.raycastsHitTriggers << c.trigger;
    }
}

TEST_F(ColliderTest, EnablingMakesAndDisablingReleasesTheShape)
{
    GameObject& object = NewObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    BoxCollider& box = AddTo<BoxCollider>(object);
    // Taken while the box is enabled, so the count includes the static actor that carries its
    // shape. That is why disabling is expected to give actors - 1.
    const int actors = GetDynamicsScene()->getNbActors();
    // Kept just to compare addresses: an equal pointer shows that the shape was not rebuilt. It
    // must not be dereferenced once the collider has been disabled.
    PhysicsKitShape* const shape = box.GetShape();
    box.SetEnabled(true);
    EXPECT_EQ(shape, box.GetShape()) << "the same value does nothing";
    box.SetEnabled(false);
    EXPECT_EQ(nullptr, box.GetShape());
    EXPECT_EQ(actors - 1, GetDynamicsScene()->getNbActors()) << "the static actor went";
    box.SetEnabled(true);
    EXPECT_NE(nullptr, box.GetShape());
    // A disabled collider ignores the body's call to attach.
    box.SetEnabled(false);
    // The body joins the same object while the collider is off, so it would be the one to attach
    // to. The shape must stay null both when the body is added and after its PostLoad.
    Rigidbody& body = AddTo<Rigidbody>(object);
    body.PostLoad(8);
    EXPECT_EQ(nullptr, box.GetShape());
}

TEST_F(ColliderTest, KitSizesFollowTheScaleRulesAndMinimums)
{
    struct Case
    {
        const char* what;
        int classID;
        Vector3f scale;
        // Applied after the collider is added, so a field it leaves alone keeps its default, such
        // as the capsule radius of 0.5 in the short capsule row.
        std::function<void(Collider&)> set;
        Vector3f dimensions; // box half extents, or (radius, height, 0)
    };
    // Box: half of size times scale without sign, so size 1 at scale (-2, 3, 1) gives (1, 1.5,
    // 0.5). Sphere: the radius takes the largest axis, 0.5 * 3 = 1.5. Capsule: the kit height
    // leaves out both caps, so 0.5 - 2 * 0.5 is negative and becomes 0.00001. Ray: 1.5 * 2 = 3
    // long with radius 0.00001, but 0.05 thick as a trigger.
    const Case cases[] = {
        {"negative box", ClassID::BoxCollider, Vector3f(1, 1, 1),
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(Vector3f(-2.0f, 4.0f, 0.0f)); },
         Vector3f(1.0f, 2.0f, 0.0f)},
        {"scaled box", ClassID::BoxCollider, Vector3f(-2, 3, 1),
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(Vector3f(1.0f, 1.0f, 1.0f)); },
         Vector3f(1.0f, 1.5f, 0.5f)},
        {"zero sphere", ClassID::SphereCollider, Vector3f(1, 1, 1),
         [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(0.0f); }, Vector3f(0.00001f, 0, 0)},
        {"sphere by largest axis", ClassID::SphereCollider, Vector3f(1, -3, 2),
         [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(0.5f); }, Vector3f(1.5f, 0, 0)},
        {"short capsule", ClassID::CapsuleCollider, Vector3f(1, 1, 1),
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(0.5f); }, Vector3f(0.5f, 0.00001f, 0)},
        {"capsule along x", ClassID::CapsuleCollider, Vector3f(2, 1, 1),
         [](Collider& c) {
             // Turning the capsule onto x doesn't bring the x scale into its height. The radius
             // takes the factor 2, 0.5 * 2 = 1, while the height keeps a factor of 1, so the kit
             // height is 3 * 1 - 2 * 1 = 1. With the x scale it would have been 6 - 2 = 4.
             static_cast<CapsuleCollider&>(c).SetDirection(0);
             static_cast<CapsuleCollider&>(c).SetHeight(3.0f);
         },
         Vector3f(1.0f, 1.0f, 0)},
        {"zero capsule", ClassID::CapsuleCollider, Vector3f(1, 1, 1),
         [](Collider& c) {
             // Radius and height each have their own minimum, so both zeros end at 0.00001.
             static_cast<CapsuleCollider&>(c).SetRadius(0.0f);
             static_cast<CapsuleCollider&>(c).SetHeight(0.0f);
         },
         Vector3f(0.00001f, 0.00001f, 0)},
        {"ray", ClassID::RaycastCollider, Vector3f(1, -2, 1),
         [](Collider& c) { static_cast<RaycastCollider&>(c).SetLength(1.5f); }, Vector3f(0.00001f, 3.0f, 0)},
        {"trigger ray", ClassID::RaycastCollider, Vector3f(1, 1, 1),
         [](Collider& c) { c.SetIsTrigger(true); }, Vector3f(0.05f, 1.0f, 0)},
    };
    for (const Case& c : cases)
    {
        GameObject& object = NewObject(c.what, Vector3f(0.0f, 0.0f, 0.0f));
        // The scale is in place before the collider exists, so the first shape is already built
        // with it.
        GameObjectTestContext::TransformOf(object).SetLocalScale(c.scale);
        Collider& collider = static_cast<Collider&>(GameObjectTestContext::Add(object, c.classID));
        c.set(collider);
        // The rebuild makes the checks read sizes worked out afresh from all the fields. Setters
        // alone can leave a different result, as the capsule radius does in the next test.
        collider.Recreate();
        const PhysicsKitShape& shape = *collider.GetShape();
        if (c.classID == ClassID::BoxCollider)
        {
            EXPECT_FLOAT_EQ(c.dimensions.x, shape.getDimensions().x) << c.what;
            EXPECT_FLOAT_EQ(c.dimensions.y, shape.getDimensions().y) << c.what;
            EXPECT_FLOAT_EQ(c.dimensions.z, shape.getDimensions().z) << c.what;
            // A box has neither radius nor height, so it stops here. A sphere goes on to the
            // radius check but skips the height.
            continue;
        }
        EXPECT_FLOAT_EQ(c.dimensions.x, shape.getRadius()) << c.what;
        if (c.classID != ClassID::SphereCollider)
        {
            EXPECT_FLOAT_EQ(c.dimensions.y, shape.getHeight()) << c.what;
        }
    }
}

// The kit height is worked out when the height is set, with the radius of that moment. Height 4
// and radius 0.5 give 4 - 2 * 0.5 = 3. SetRadius(1) changes the kit radius alone and leaves 3,
// where a rebuild would give 4 - 2 = 2. SetHeight(5) then uses the new radius: 5 - 2 * 1 is 3
// again, this time freshly computed.
TEST_F(ColliderTest, ACapsulesRadiusChangeLeavesTheKitHeightUntilTheHeightChanges)
{
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(NewObject("Capsule", Vector3f(0.0f, 0.0f, 0.0f)));
    capsule.SetHeight(4.0f);
    EXPECT_FLOAT_EQ(3.0f, capsule.GetShape()->getHeight());
    capsule.SetRadius(1.0f);
    EXPECT_FLOAT_EQ(1.0f, capsule.GetShape()->getRadius());
    EXPECT_FLOAT_EQ(3.0f, capsule.GetShape()->getHeight());
    capsule.SetHeight(5.0f);
    EXPECT_FLOAT_EQ(3.0f, capsule.GetShape()->getHeight());
}

// The kit capsule lies along its own Y, so the shape's pose has to carry the turn onto the chosen
// direction.
TEST_F(ColliderTest, ShapePosesTurnTheKitCapsuleOntoTheAxisAndHangTheRayBelowTheCentre)
{
    struct Case
    {
        int direction;
        Vector3f axis; // where the kit's Y axis points in the world
    };
    const Case cases[] = {{0, Vector3f(1, 0, 0)}, {1, Vector3f(0, 1, 0)}, {2, Vector3f(0, 0, 1)}};
    for (const Case& c : cases)
    {
        CapsuleCollider& capsule = AddTo<CapsuleCollider>(NewObject("Capsule", Vector3f(1.0f, 2.0f, 3.0f)));
        capsule.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
        capsule.SetDirection(c.direction);
        const PhysicsKitPose pose = capsule.GetShape()->getGlobalPose();
        const Vector3f axis = RotateVector(Quaternionf(pose.rotation.x, pose.rotation.y, pose.rotation.z,
                                                       pose.rotation.w),
                                           Vector3f(0.0f, 1.0f, 0.0f));
        // The sign is dropped because a capsule is the same from either end, so a turn onto the
        // negative axis is just as good.
        EXPECT_NEAR(1.0f, std::fabs(Dot(axis, c.axis)), 1e-5f) << c.direction;
        // The object's y of 2 plus the centre's 1. The turn for the direction must not move the
        // centre.
        EXPECT_NEAR(3.0f, pose.position.y, 1e-5f) << c.direction;
    }
    RaycastCollider& ray = AddTo<RaycastCollider>(NewObject("Ray", Vector3f(0.0f, 5.0f, 0.0f)));
    ray.SetLength(2.0f);
    ray.SetCenter(Vector3f(0.0f, 0.5f, 0.0f));
    // The centre field marks the top of the ray and the shape's pose its middle: 5 + 0.5 - 2 / 2 =
    // 4.5.
    EXPECT_NEAR(4.5f, ray.GetShape()->getGlobalPose().position.y, 1e-5f);
    EXPECT_NEAR(4.5f, ray.GetBounds().m_Center.y, 1e-4f);
    EXPECT_NEAR(1.0f, ray.GetBounds().m_Extent.y, 1e-3f) << "from 5.5 down to 3.5";
}

// The ray sits 3 units to the side of the body, so if it counted as mass it would pull the centre
// of mass along x and change the inertia.
TEST_F(ColliderTest, ARaycastColliderNeverChangesItsBodysMass)
{
    GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(object);
    AddTo<BoxCollider>(object);
    body.SetMass(2.0f);
    // Read after the box and the mass are set, as the reference for everything that follows. It is
    // compared exactly, since nothing done to the ray may cause even a recomputation with a
    // different result.
    const Vector3f inertia = body.GetInertiaTensor();
    RaycastCollider& ray = AddTo<RaycastCollider>(NewObject("Ray", Vector3f(3.0f, 0.0f, 0.0f), &object));
    ray.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    ray.SetLength(4.0f);
    EXPECT_EQ(inertia.x, body.GetInertiaTensor().x);
    EXPECT_NEAR(0.0f, body.GetCenterOfMass().x, 1e-6f);
}

// The objects are scaled by 3 so that a skeleton built from scaled sizes would show up. The unit
// box has a half extent of 0.5 and its first point lies at half of that, -0.25; with the scale it
// would be -0.75.
TEST_F(ColliderTest, CCDSkeletonsComeFromTheUnscaledFields)
{
    struct Case
    {
        int classID;
        uint32_t points, triangles;
        float firstY; // of the first point
    };
    // In each row the triangles equal 2 * points - 4, as on a closed surface made of triangles: 8
    // points give 12, 6 give 8 and 10 give 16.
    const Case cases[] = {{ClassID::BoxCollider, 8, 12, -0.25f},
                          {ClassID::SphereCollider, 6, 8, -0.25f},
                          {ClassID::CapsuleCollider, 10, 16, -0.5f}};
    for (const Case& c : cases)
    {
        GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
        GameObjectTestContext::TransformOf(object).SetLocalScale(Vector3f(3.0f, 3.0f, 3.0f));
        Rigidbody& body = AddTo<Rigidbody>(object);
        // The mode is set before the collider is added, so the shape gets its skeleton when it is
        // first made.
        body.SetCollisionDetectionMode(1);
        Collider& collider = static_cast<Collider&>(GameObjectTestContext::Add(object, c.classID));
        const PhysicsKitCCDSkeleton* skeleton = collider.GetShape()->getCCDSkeleton();
        ASSERT_NE(nullptr, skeleton) << c.classID;
        EXPECT_EQ(c.points, skeleton->GetPointCount()) << c.classID;
        EXPECT_EQ(c.triangles, skeleton->GetTriangleCount()) << c.classID;
        // The points are a flat run of floats, x, y, z, so index 1 is the y of the first point.
        EXPECT_FLOAT_EQ(c.firstY, skeleton->GetPoints()[1]) << c.classID;
        // Clears the world for each row, which lets the count after the loop show that no skeleton
        // outlives its shape. The references and the skeleton pointer of this pass must not be
        // used beyond this call.
        GameObjectTestContext::ResetWorld();
    }
    EXPECT_EQ(0, GetPhysicsSDK()->getNbCCDSkeletons());
    AddTo<Rigidbody>(NewObject("Ray", Vector3f(0.0f, 0.0f, 0.0f))).SetCollisionDetectionMode(1);
}

// Bounds are in world space and take in the centre offset. The closest point is found against
// those bounds, not against the shape itself.
TEST_F(ColliderTest, BoundsAndClosestPoints)
{
    SphereCollider& sphere = AddTo<SphereCollider>(NewObject("Sphere", Vector3f(1.0f, 0.0f, 0.0f)));
    sphere.SetRadius(2.0f);
    sphere.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(1.0f, sphere.GetBounds().m_Center.y);
    EXPECT_EQ(2.0f, sphere.GetBounds().m_Extent.z);

    CapsuleCollider& capsule = AddTo<CapsuleCollider>(NewObject("Capsule", Vector3f(0.0f, 0.0f, 0.0f)));
    capsule.SetHeight(4.0f);
    capsule.SetDirection(2);
    // The height field includes the caps, so along z the extent is 4 / 2 = 2, and across it is
    // just the radius of 0.5.
    EXPECT_NEAR(0.5f, capsule.GetBounds().m_Extent.x, 1e-5f);
    EXPECT_NEAR(2.0f, capsule.GetBounds().m_Extent.z, 1e-5f);

    BoxCollider& box = AddTo<BoxCollider>(NewObject("Box", Vector3f(10.0f, 0.0f, 0.0f)));
    Vector3f closest;
    // Starts at a value no squared distance can have, so a call that failed to write it could not
    // pass the zero check.
    float sqrDistance = -1.0f;
    box.ClosestPointOnBounds(Vector3f(10.2f, 0.1f, 0.0f), closest, sqrDistance);
    EXPECT_EQ(0.0f, sqrDistance) << "inside is its own closest point";
    EXPECT_EQ(10.2f, closest.x);
    box.ClosestPointOnBounds(Vector3f(13.5f, 0.0f, 0.0f), closest, sqrDistance);
    // The box reaches from 9.5 to 10.5 in x, so the point at 13.5 is clamped to 10.5 and lies 3
    // away, 9 when squared.
    EXPECT_NEAR(10.5f, closest.x, 1e-4f);
    EXPECT_NEAR(9.0f, sqrDistance, 1e-3f);

    // Without a shape the bounds shrink to a point at the object's position. The closest point is
    // then that position whatever is asked, and 13 - 10 = 3 gives 9.
    box.SetEnabled(false);
    EXPECT_EQ(10.0f, box.GetBounds().m_Center.x);
    EXPECT_EQ(0.0f, box.GetBounds().m_Extent.x);
    box.ClosestPointOnBounds(Vector3f(13.0f, 0.0f, 0.0f), closest, sqrDistance);
    EXPECT_EQ(10.0f, closest.x);
    EXPECT_EQ(9.0f, sqrDistance);
}

// ResetHook isn't called here: adding the collider is enough to have it fitted.
TEST_F(ColliderTest, TheResetHookFitsEachColliderToTheMeshBounds)
{
    Mesh* mesh = Keep(static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault)));
    // Centre (0, 1, 0) with half extents (0.5, 2, 1.5), all different, so each check shows which
    // axis was used. The box doubles them to 4 in y and 3 in z. The sphere takes the largest, 2.
    // The capsule takes the larger of x and z, 1.5, as radius and 2 * 2 = 4 as height. The ray is
    // 2 long and starts at the centre, so it ends at 1 - 2 = -1, the bottom of the bounds.
    mesh->SetBounds(AABB(Vector3f(0.0f, 1.0f, 0.0f), Vector3f(0.5f, 2.0f, 1.5f)));
    struct Case
    {
        int classID;
        std::function<void(Collider&)> check;
    };
    const Case cases[] = {
        {ClassID::BoxCollider,
         [](Collider& c) {
             EXPECT_EQ(3.0f, static_cast<BoxCollider&>(c).GetSize().z);
             EXPECT_EQ(4.0f, static_cast<BoxCollider&>(c).GetSize().y);
             EXPECT_EQ(1.0f, static_cast<BoxCollider&>(c).GetCenter().y);
         }},
        {ClassID::SphereCollider,
         [](Collider& c) {
             EXPECT_EQ(2.0f, static_cast<SphereCollider&>(c).GetRadius());
             EXPECT_EQ(1.0f, static_cast<SphereCollider&>(c).GetCenter().y);
         }},
        {ClassID::CapsuleCollider,
         [](Collider& c) {
             EXPECT_EQ(1.5f, static_cast<CapsuleCollider&>(c).GetRadius());
             EXPECT_EQ(4.0f, static_cast<CapsuleCollider&>(c).GetHeight());
             EXPECT_EQ(1, static_cast<CapsuleCollider&>(c).GetDirection());
         }},
        {ClassID::RaycastCollider,
         [](Collider& c) {
             EXPECT_EQ(2.0f, static_cast<RaycastCollider&>(c).GetLength());
             EXPECT_EQ(1.0f, static_cast<RaycastCollider&>(c).GetCenter().y);
         }},
    };
    for (const Case& c : cases)
    {
        GameObject& object = NewObject("Fitted", Vector3f(0.0f, 0.0f, 0.0f));
        // The mesh must be on the object before the collider is added, because the fit happens
        // during the add and would otherwise find no bounds.
        static_cast<MeshFilter&>(GameObjectTestContext::Add(object, ClassID::MeshFilter)).SetSharedMesh(mesh);
        Collider& collider = static_cast<Collider&>(GameObjectTestContext::Add(object, c.classID));
        // The checks run inside lambdas that don't know their row, so the trace supplies the class
        // ID when one fails.
        SCOPED_TRACE(c.classID);
        c.check(collider);
    }
}

TEST_F(ColliderTest, TheResetHookFallsBackToTheDefaultsWithoutBounds)
{
    BoxCollider& box = AddTo<BoxCollider>(NewObject("Box", Vector3f(0.0f, 0.0f, 0.0f)));
    box.SetSize(Vector3f(3.0f, 3.0f, 3.0f));
    // With no mesh on the object the size returns to 1. The kit shape must follow the field, so
    // its half extent is 0.5 again rather than the 1.5 left by size 3.
    box.ResetHook();
    EXPECT_EQ(1.0f, box.GetSize().x);
    EXPECT_FLOAT_EQ(0.5f, box.GetShape()->getDimensions().x) << "through the setters";
    CapsuleCollider& capsule = AddTo<CapsuleCollider>(NewObject("Capsule", Vector3f(0.0f, 0.0f, 0.0f)));
    capsule.SetDirection(2);
    capsule.SetRadius(3.0f);
    capsule.ResetHook();
    EXPECT_EQ(0.5f, capsule.GetRadius());
    EXPECT_EQ(1.0f, capsule.GetHeight());
    EXPECT_EQ(2, capsule.GetDirection()) << "the direction stays";
}

// Each block captures the log for itself, so its count covers its own error. A failure leaves
// GetShape null, and the message must appear exactly once.
TEST_F(ColliderTest, TheThreeErrorsLeaveTheColliderWithoutAShape)
{
    {
        LogCapture log;
        BoxCollider& box = AddTo<BoxCollider>(NewObject("Box", Vector3f(0.0f, 0.0f, 0.0f)));
        box.SetSize(Vector3f(kNaN, 1.0f, 1.0f));
        // The log has been open since before SetSize, so the single message expected below covers
        // the setter and this rebuild together.
        box.Recreate();
        EXPECT_EQ(nullptr, box.GetShape());
        EXPECT_EQ(1u, log.CountContaining("This collider has some illegal parameters. Choose 'Reset' in the "
                                          "component popup menu to fix it."));
    }
    {
        GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
        AddTo<Rigidbody>(object);
        GameObject& child = NewObject("Child", Vector3f(0.0f, 0.0f, 0.0f), &object);
        // The bad value sits on the child, so the body's own position stays valid and the trouble
        // arises in placing the shape relative to it.
        GameObjectTestContext::TransformOf(child).SetLocalPosition(Vector3f(kNaN, 0.0f, 0.0f));
        LogCapture log;
        CapsuleCollider& capsule = AddTo<CapsuleCollider>(child);
        EXPECT_EQ(nullptr, capsule.GetShape());
        // Adding the capsule has already tried to make a shape and may have logged. Clearing here
        // ties the count to the one explicit attempt that follows.
        log.Clear();
        capsule.CreateShapeIfNeeded();
        EXPECT_EQ(nullptr, capsule.GetShape());
        EXPECT_EQ(1u, log.CountContaining("Invalid parameter because it was infinity or nan."));
    }
    {
        GameObject& object = NewObject("Refused", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody& body = AddTo<Rigidbody>(object);
        // A body the kit refuses: without an actor, a negative drag reaches
        // the body description.
        body.ReleaseActor(false);
        body.SetDrag(-1.0f);
        LogCapture log;
        SphereCollider& sphere = AddTo<SphereCollider>(object);
        EXPECT_EQ(nullptr, sphere.GetShape());
        log.Clear();
        sphere.CreateShapeIfNeeded();
        EXPECT_EQ(nullptr, sphere.GetShape());
        EXPECT_EQ(1u, log.CountContaining("Could not create actor. Maybe you are using too many colliders or "
                                          "rigidbodies in your scene?"));
    }
}

TEST_F(ColliderTest, TheLayerIsTheShapesGroup)
{
    GameObject& object = NewObject("Box", Vector3f(0.0f, 0.0f, 0.0f));
    // Set before the collider is added, so the first check covers the group given at creation. The
    // second covers a live shape brought up to date through LayersChanged.
    object.SetLayer(9);
    BoxCollider& box = AddTo<BoxCollider>(object);
    EXPECT_EQ(9, box.GetShape()->getGroup());
    object.SetLayer(4);
    box.LayersChanged();
    EXPECT_EQ(4, box.GetShape()->getGroup());
}

// The layouts are compared as ordered lists, so moving, renaming or retyping a field, or changing
// its flags, fails the test as surely as removing one.
TEST_F(ColliderTest, EachColliderWritesTheColliderFieldsThenItsOwn)
{
    struct Case
    {
        int classID;
        std::vector<std::string> layout;
    };
    const std::vector<std::string> base = {"m_GameObject PPtr<GameObject> 10041", "m_Material PPtr<PhysicMaterial> 800",
                                           "m_IsTrigger bool 800", "m_Enabled bool 4101"};
    // Joins the optional version line, the shared collider fields and the collider's own fields,
    // in that order. A null version means that no such line is expected, as for the capsule and
    // the ray.
    auto with = [&](const char* version, std::vector<std::string> own) {
        std::vector<std::string> lines;
        if (version != nullptr)
            lines.push_back(version);
        lines.insert(lines.end(), base.begin(), base.end());
        lines.insert(lines.end(), own.begin(), own.end());
        return lines;
    };
    const Case cases[] = {
        {ClassID::BoxCollider, with("version 2", {"m_Size Vector3f 200800", "m_Center Vector3f 200000"})},
        {ClassID::SphereCollider, with("version 2", {"m_Radius float 800", "m_Center Vector3f 200000"})},
        {ClassID::CapsuleCollider, with(nullptr, {"m_Radius float 800", "m_Height float 800", "m_Direction int 0",
                                                  "m_Center Vector3f 200000"})},
        {ClassID::RaycastCollider, with(nullptr, {"m_Center Vector3f 200800", "m_Length float 800"})},
    };
    for (const Case& c : cases)
    {
        Collider& collider = static_cast<Collider&>(
            GameObjectTestContext::Add(NewObject("Collider", Vector3f(0.0f, 0.0f, 0.0f)), c.classID));
        EXPECT_EQ(c.layout, FieldLayout(collider)) << c.classID;
    }
}
} // namespace
