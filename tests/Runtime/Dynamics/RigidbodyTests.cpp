// Rigid bodies over the real kit: the consistency check, mass distribution,
// constraints, the kinematic transform drive, explosions, moving between the
// scenes, collision detection modes and the transfer.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/Audio/AudioSource.h"

namespace
{
using Orrex::GameObject;

// Turns gravity off for the tests here, so that a body moves only by what a test does to it and a
// velocity read after a step is the one the test caused.
class RigidbodyTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The base SetUp comes first because it creates m_Manager, and each test gets a new
        // manager, so the gravity has to be set anew each time.
        m_Manager->SetGravity(Vector3f(0.0f, 0.0f, 0.0f));
    }
};

TEST_F(RigidbodyTest, TheConsistencyCheckRaisesATooSmallMass)
{
    struct Case
    {
        float stored;
        float checked;
    };
    // Zero, a negative mass and one below the limit all end at 1e-7; 2.5 lies above it and passes
    // unchanged.
    const Case cases[] = {{0.0f, 1e-7f}, {-2.0f, 1e-7f}, {1e-8f, 1e-7f}, {2.5f, 2.5f}};
    for (const Case& c : cases)
    {
        Rigidbody& body = AddTo<Rigidbody>(NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f)));
        // The actor is released before the mass is set, so that the raw value is what
        // CheckConsistency finds. The mass is read only after PostLoad, the order in which a
        // loaded body goes through both.
        body.ReleaseActor(false);
        body.SetMass(c.stored);
        body.CheckConsistency();
        body.PostLoad(0);
        EXPECT_FLOAT_EQ(c.checked, body.GetMass()) << c.stored;
    }
}

TEST_F(RigidbodyTest, ABodyWithOnlyTriggersOrRaysKeepsItsMassAndUnitInertia)
{
    for (bool ray : {false, true})
    {
        GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody& body = AddTo<Rigidbody>(object);
        body.SetMass(3.0f);
        GameObject& child = NewObject("Child", Vector3f(2.0f, 0.0f, 0.0f), &object);
        if (ray)
            AddTo<RaycastCollider>(child);
        else
            AddTo<BoxCollider>(child).SetIsTrigger(true);
        // Set again now that the collider is there, so the mass is checked both for surviving the
        // collider and for being taken as given.
        body.SetMass(3.0f);
        EXPECT_FLOAT_EQ(3.0f, body.GetMass()) << "ray " << ray;
        // The child sits at x 2, where a solid box would pull the centre of mass, as the next test
        // shows. A trigger or a ray has no say in it, so the centre stays at 0 and the inertia at
        // 1 even with a mass of 3.
        EXPECT_EQ(0.0f, body.GetCenterOfMass().x) << "ray " << ray;
        EXPECT_EQ(1.0f, body.GetInertiaTensor().y) << "ray " << ray;
    }
}

TEST_F(RigidbodyTest, AChildColliderSitsAtItsPoseOnTheBodyAndMovesTheCentreNotTheMass)
{
    GameObject& object = NewObject("Body", Vector3f(1.0f, 0.0f, 0.0f));
    GameObjectTestContext::TransformOf(object).SetLocalScale(Vector3f(2.0f, 2.0f, 2.0f));
    Rigidbody& body = AddTo<Rigidbody>(object);
    body.SetMass(4.0f);
    // The position is a world value: 3 - 1 puts the child 2 units from the body. Under the body's
    // scale of 2 its local position is 1, so a shape pose of 2 shows that the offset is kept in
    // world units.
    GameObject& child = NewObject("Child", Vector3f(3.0f, 0.0f, 0.0f), &object);
    BoxCollider& box = AddTo<BoxCollider>(child);
    ASSERT_EQ(&body, box.GetAttachedRigidbody());
    EXPECT_EQ(1, body.GetActor()->getNbShapes());
    EXPECT_NEAR(2.0f, box.GetShape()->getLocalPose().position.x, 1e-5f) << "without the body's scale";
    EXPECT_FLOAT_EQ(4.0f, body.GetMass());
    // The child's box is the body's only shape, so the centre of mass falls on the centre of that
    // box.
    EXPECT_NEAR(2.0f, body.GetCenterOfMass().x, 1e-4f);

    // Moving the child inside the body moves the shape and the centre.
    GameObjectTestContext::TransformOf(child).SetPosition(Vector3f(1.0f, 1.0f, 0.0f));
    // The child's new world position less the body's is (1, 1, 0) - (1, 0, 0) = (0, 1, 0), hence 1
    // on y for both the pose and the centre.
    EXPECT_NEAR(1.0f, box.GetShape()->getLocalPose().position.y, 1e-5f);
    EXPECT_NEAR(1.0f, body.GetCenterOfMass().y, 1e-4f);
}

TEST_F(RigidbodyTest, AnExplicitCentreOfMassEndsTheAutomaticDistribution)
{
    GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(object);
    AddTo<BoxCollider>(NewObject("Child", Vector3f(2.0f, 0.0f, 0.0f), &object));
    // The box at x 2 would draw an automatic centre there. The explicit centre has to win over it
    // and also outlast the SetMass below, which must not distribute the mass again.
    body.SetCenterOfMass(Vector3f(0.0f, -1.0f, 0.0f));
    EXPECT_FALSE(body.HasAutomaticMassDistribution());
    body.SetMass(7.0f);
    EXPECT_FLOAT_EQ(7.0f, body.GetMass());
    EXPECT_FLOAT_EQ(-1.0f, body.GetCenterOfMass().y);
    EXPECT_FLOAT_EQ(0.0f, body.GetCenterOfMass().x);
}

TEST_F(RigidbodyTest, ConstraintsKeepTheSixFreezeBits)
{
    Rigidbody& body = AddTo<Rigidbody>(NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f)));
    struct Case
    {
        int start;
        int freezeRotation; // -1: SetConstraints(start) alone
        int stored;
    };
    // Stored is start & 0x7E, with the rotation bits 0x70 then set or cleared: 0x81 loses both its
    // bits, 0x02 | 0x70 gives 0x72, 0x7E without 0x70 gives 0x0E, and 0xFFFF is cut to 0x7E.
    const Case cases[] = {{0x81, -1, 0x00}, {0x02, 1, 0x72}, {0x7E, 0, 0x0E}, {0xFFFF, -1, 0x7E}};
    for (const Case& c : cases)
    {
        // One body serves all the cases, so each starts by overwriting the constraints left by the
        // one before.
        body.SetConstraints(c.start);
        if (c.freezeRotation >= 0)
            body.SetFreezeRotation(c.freezeRotation == 1);
        EXPECT_EQ(c.stored, body.GetConstraints()) << std::hex << c.start;
        // Freeze rotation reads true only where all of 0x70 is stored, which here means 0x72 and
        // 0x7E.
        EXPECT_EQ(c.freezeRotation == 1 || c.stored == 0x7E, body.GetFreezeRotation()) << std::hex << c.start;
        // Bit 0x1 lies outside the freeze bits, yet 0x81 and 0xFFFF both carry it. It must not
        // reach the actor's flag of the same value.
        EXPECT_FALSE(body.GetActor()->readBodyFlag(0x1)) << "gravity flag untouched";
    }
}

TEST_F(RigidbodyTest, AKinematicBodyMovedByItsTransformIsNotWrittenBackUntilMovedThroughTheBody)
{
    GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(object);
    AddTo<BoxCollider>(object);
    body.SetIsKinematic(true);
    Transform& transform = GameObjectTestContext::TransformOf(object);
    // This move notifies the body, which from then on counts as driven by its transform and
    // reaches y 2 in the next step.
    transform.SetPosition(Vector3f(0.0f, 2.0f, 0.0f));
    EXPECT_TRUE(body.IsTransformDriven());
    Step();
    EXPECT_FLOAT_EQ(2.0f, body.GetPosition().y) << "the kinematic move arrived";
    // The body is not told of this move and still stands at 2. If the step wrote the body's pose
    // back, the transform would read 2 instead of 5.
    transform.SetPositionWithoutNotification(Vector3f(0.0f, 5.0f, 0.0f));
    Step();
    EXPECT_FLOAT_EQ(5.0f, transform.GetPosition().y) << "not overwritten by the write-back";

    // Moving through the body ends the transform drive, so the step carries the body to 3 and
    // writes that over the transform's 5.
    body.MovePosition(Vector3f(0.0f, 3.0f, 0.0f));
    EXPECT_FALSE(body.IsTransformDriven());
    Step();
    EXPECT_FLOAT_EQ(3.0f, transform.GetPosition().y) << "written back again";
}

TEST_F(RigidbodyTest, MaskWithTheMoveOnlyBitIssuesOnlyTheKinematicMove)
{
    GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(object);
    body.SetIsKinematic(true);
    // Moved without notification, so that the TransformChanged call with the chosen mask is the
    // only one the body gets.
    GameObjectTestContext::TransformOf(object).SetPositionWithoutNotification(Vector3f(0.0f, 4.0f, 0.0f));
    // 0x11 is the position bit 0x1 with the move-only bit 0x10: the pose stays at 0 until a step
    // performs the move. The plain 0x1 further down sets the pose without a step.
    body.TransformChanged(0x11);
    EXPECT_FLOAT_EQ(0.0f, body.GetPosition().y) << "no direct set";
    Step();
    EXPECT_FLOAT_EQ(4.0f, body.GetPosition().y) << "moved there within the step";

    GameObjectTestContext::TransformOf(object).SetPositionWithoutNotification(Vector3f(0.0f, 6.0f, 0.0f));
    body.TransformChanged(0x1);
    EXPECT_FLOAT_EQ(6.0f, body.GetPosition().y) << "set at once";
}

TEST_F(RigidbodyTest, ExplosionsPushFromTheClosestPointWithFalloff)
{
    struct Case
    {
        Vector3f explosion;
        float radius;
        Vector3f velocity; // after an impulse of 10 on mass 1
    };
    // The distance runs from the explosion to the closest point of the box, whose face is at x
    // -0.5: from -3.5 that is 3, so the force is 10 * (1 - 3 / 6) = 5, and from -9.5 it is 9,
    // beyond the radius of 6. A point inside the box has no direction to push along, so the push
    // goes up.
    const Case cases[] = {
        {Vector3f(-3.5f, 0.0f, 0.0f), 0.0f, Vector3f(10.0f, 0.0f, 0.0f)},  // radius 0: full force
        {Vector3f(-3.5f, 0.0f, 0.0f), 6.0f, Vector3f(5.0f, 0.0f, 0.0f)},   // 3 of 6: half
        {Vector3f(-9.5f, 0.0f, 0.0f), 6.0f, Vector3f(0.0f, 0.0f, 0.0f)},   // out of reach
        {Vector3f(0.1f, 0.1f, 0.0f), 6.0f, Vector3f(0.0f, 10.0f, 0.0f)},   // inside: up
    };
    for (const Case& c : cases)
    {
        GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
        Rigidbody& body = AddTo<Rigidbody>(object);
        AddTo<BoxCollider>(object);
        body.AddExplosionForce(10.0f, c.explosion, c.radius, 0.0f, kImpulse);
        // The impulse shows in the velocity once a step has run.
        Step();
        const Vector3f v = body.GetVelocity();
        EXPECT_NEAR(c.velocity.x, v.x, 1e-3f) << c.explosion.x << " radius " << c.radius;
        EXPECT_NEAR(c.velocity.y, v.y, 1e-3f) << c.explosion.x << " radius " << c.radius;
        // Every case puts its body at the origin, so the last one has to go first or the two boxes
        // would overlap and push each other apart. The references above are dead after this call.
        GameObjectTestContext::ResetWorld();
    }
}

TEST_F(RigidbodyTest, ClosestPointOnBoundsWithoutShapesIsTheCentreOfMass)
{
    Rigidbody& body = AddTo<Rigidbody>(NewObject("Body", Vector3f(1.0f, 2.0f, 3.0f)));
    Vector3f closest;
    float sqrDistance = 0.0f;
    // The body has no collider, so its centre of mass, here its position (1, 2, 3), is the closest
    // point. The distance comes back squared: 6 - 3 = 3 gives 9.
    body.ClosestPointOnBounds(Vector3f(1.0f, 2.0f, 6.0f), closest, sqrDistance);
    EXPECT_FLOAT_EQ(3.0f, closest.z);
    EXPECT_FLOAT_EQ(9.0f, sqrDistance);
}

TEST_F(RigidbodyTest, AddingABodyAttachesTheChildrensCollidersThroughForceRecreate)
{
    GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    GameObject& child = NewObject("Child", Vector3f(0.0f, 1.0f, 0.0f), &object);
    // The collider is added before there is a body, so it starts out unattached and has to be
    // picked up when the body comes.
    SphereCollider& sphere = AddTo<SphereCollider>(child);
    ASSERT_EQ(nullptr, sphere.GetAttachedRigidbody());
    Rigidbody& body = AddTo<Rigidbody>(object);
    body.PostLoad(8);
    EXPECT_EQ(&body, sphere.GetAttachedRigidbody());
    EXPECT_EQ(1, body.GetActor()->getNbShapes());
}

TEST_F(RigidbodyTest, DeactivationKeepsTheBodyStateInTheInactiveScene)
{
    GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(object);
    BoxCollider& box = AddTo<BoxCollider>(object);
    body.SetVelocity(Vector3f(3.0f, 0.0f, 0.0f));
    body.SetAngularVelocity(Vector3f(0.0f, 1.0f, 0.0f));
    body.SetDrag(0.5f);
    body.SetMass(2.0f);
    body.SetIsKinematic(false);
    // The state set above has to survive on an actor in the other scene, while the collider's
    // shape goes away. No step runs before the reads, since the drag of 0.5 would slow the body.
    object.Deactivate(Orrex::kDeactivateByScript);
    EXPECT_FALSE(body.IsInMainScene());
    EXPECT_EQ(GetInactiveDynamicsScene(), &body.GetActor()->getScene());
    EXPECT_EQ(nullptr, box.GetShape());
    object.Activate();
    ASSERT_TRUE(body.IsInMainScene());
    EXPECT_EQ(GetDynamicsScene(), &body.GetActor()->getScene());
    EXPECT_FLOAT_EQ(3.0f, body.GetVelocity().x);
    EXPECT_FLOAT_EQ(1.0f, body.GetAngularVelocity().y);
    EXPECT_FLOAT_EQ(0.5f, body.GetDrag());
    EXPECT_FLOAT_EQ(2.0f, body.GetMass());
    // The shape was dropped on deactivation, so activation has to build one and find the body
    // again.
    ASSERT_NE(nullptr, box.GetShape());
    EXPECT_EQ(&body, box.GetAttachedRigidbody());
}

TEST_F(RigidbodyTest, TheGroupFollowsTheCollisionHandlers)
{
    struct Case
    {
        uint32_t mask;
        int group;
    };
    // The stay messages outrank enter and exit: both together give group 2, the same as stay
    // alone.
    const Case cases[] = {{0, 0}, {Orrex::kWantsCollisionEnterExit, 1}, {Orrex::kWantsCollisionStay, 2},
                          {Orrex::kWantsCollisionStay | Orrex::kWantsCollisionEnterExit, 2}};
    Rigidbody& body = AddTo<Rigidbody>(NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f)));
    // A collider without a body has its group on the actor its shape belongs to, so it is read
    // through the shape.
    BoxCollider& loose = AddTo<BoxCollider>(NewObject("Loose", Vector3f(5.0f, 0.0f, 0.0f)));
    for (const Case& c : cases)
    {
        body.SupportedMessagesDidChange(c.mask);
        loose.SupportedMessagesDidChange(c.mask);
        EXPECT_EQ(c.group, body.GetActor()->getGroup()) << c.mask;
        EXPECT_EQ(c.group, loose.GetShape()->getActor().getGroup()) << c.mask;
    }
}

TEST_F(RigidbodyTest, CollisionDetectionModesBuildSkeletonsAndTheDynamicFlag)
{
    GameObject& object = NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f));
    Rigidbody& body = AddTo<Rigidbody>(object);
    BoxCollider& box = AddTo<BoxCollider>(object);
    struct Case
    {
        int mode;
        bool skeleton;
        bool dynamicFlag;
    };
    // The order takes the box from one skeleton to another and then to none. The SDK's count must
    // read 1, 1, 0; a skeleton left behind by a mode change would raise it.
    const Case cases[] = {{1, true, false}, {2, true, true}, {0, false, false}};
    for (const Case& c : cases)
    {
        body.SetCollisionDetectionMode(c.mode);
        ASSERT_NE(nullptr, box.GetShape());
        EXPECT_EQ(c.skeleton, box.GetShape()->hasCCDSkeleton()) << c.mode;
        EXPECT_EQ(c.dynamicFlag, (box.GetShape()->getFlags() & kShapeDynamicDynamicCCD) != 0) << c.mode;
        EXPECT_EQ(c.skeleton ? 1 : 0, GetPhysicsSDK()->getNbCCDSkeletons()) << "the old skeleton is released";
    }
    // The same mode again leaves the shape alone.
    body.SetCollisionDetectionMode(2);
    // The loop ended in mode 0, so the set above is a real change. The pointer is taken after it
    // and must survive the repeated set.
    PhysicsKitShape* const shape = box.GetShape();
    body.SetCollisionDetectionMode(2);
    EXPECT_EQ(shape, box.GetShape());
    // Disabling the collider gives up its shape, and the skeleton has to go with it.
    box.SetEnabled(false);
    EXPECT_EQ(0, GetPhysicsSDK()->getNbCCDSkeletons());
}

TEST_F(RigidbodyTest, AudioSourcesHearTheBodysVelocity)
{
    Rigidbody& body = AddTo<Rigidbody>(NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f)));
    body.SetVelocity(Vector3f(0.0f, 0.0f, -34.0f));
    // The query is a hook that must be installed before audio code can ask for a velocity, hence
    // the check before the call.
    ASSERT_NE(nullptr, GetRigidbodyVelocityQuery());
    EXPECT_EQ(-34.0f, GetRigidbodyVelocityQuery()(body).z);
}

TEST_F(RigidbodyTest, ResetGoesThroughTheSettersWithAnActor)
{
    Rigidbody& body = AddTo<Rigidbody>(NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f)));
    body.SetMass(5.0f);
    body.SetDrag(2.0f);
    body.SetIsKinematic(true);
    body.SetUseGravity(false);
    body.SetInterpolation(1);
    // The mass, drag, kinematic, gravity and interpolation values set above all differ from the
    // defaults, so each getter shows that Reset took effect.
    body.Reset();
    EXPECT_FLOAT_EQ(1.0f, body.GetMass());
    EXPECT_FLOAT_EQ(0.0f, body.GetDrag());
    EXPECT_FLOAT_EQ(0.05f, body.GetAngularDrag());
    EXPECT_FALSE(body.GetIsKinematic());
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_EQ(0, body.GetInterpolation());
}

TEST_F(RigidbodyTest, TheEightFieldsAreWrittenInTransferOrderAndRoundTrip)
{
    Rigidbody& body = AddTo<Rigidbody>(NewObject("Body", Vector3f(0.0f, 0.0f, 0.0f)));
    // The order is the stored format: the version and the game object come ahead of the eight
    // fields, and moving a field breaks the reading of data already written.
    const std::vector<std::string> layout = {
        "version 2",                  "m_GameObject PPtr<GameObject> 10041",
        "m_Mass float 800",           "m_Drag float 800",
        "m_AngularDrag float 800",    "m_UseGravity bool 800",
        "m_IsKinematic bool 0",       "m_Interpolate UInt8 4000",
        "m_Constraints int 400001",   "m_CollisionDetection int 0"};
    EXPECT_EQ(layout, FieldLayout(body));

    body.SetMass(2.0f);
    body.SetDrag(0.25f);
    body.SetAngularDrag(0.5f);
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    body.SetInterpolation(2);
    // 0x12 lies within the freeze mask 0x7E, so it is stored whole and can be compared unchanged
    // after the round trip.
    body.SetConstraints(0x12);
    body.SetCollisionDetectionMode(1);
    const std::vector<uint8_t> bytes = WriteObjectBytes(body);
    body.Reset();
    // Set explicitly besides the Reset, so that the mode 1 checked at the end can only have come
    // from the bytes.
    body.SetCollisionDetectionMode(0);
    ASSERT_TRUE(ReadObjectBytes(body, bytes));
    body.PostLoad(0);
    EXPECT_FLOAT_EQ(2.0f, body.GetMass());
    EXPECT_FLOAT_EQ(0.25f, body.GetDrag());
    EXPECT_FLOAT_EQ(0.5f, body.GetAngularDrag());
    EXPECT_FALSE(body.GetUseGravity());
    EXPECT_TRUE(body.GetIsKinematic());
    EXPECT_EQ(2, body.GetInterpolation());
    EXPECT_EQ(0x12, body.GetConstraints());
    EXPECT_EQ(1, body.GetCollisionDetectionMode());
}
} // namespace
