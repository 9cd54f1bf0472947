// CharacterController over the kit controller: its stored form, the values
// it sends the kit, SimpleMove in the air and on landing, script moves and
// scale changes, disabling, bounds, the frame's write-back and the manager's
// life with physics.
#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitController.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Support/HexBytes.h"

#include <cmath>

using Orrex::GameObject;

namespace
{
// Fixture with a fixed frame time: a capture rate of 50 makes a TimeManager update advance by 1 /
// 50 = 0.02 s, so the speeds and distances in the tests can be worked out by hand. Its helpers
// build a floor and a standing controller and play one frame.
class CharacterControllerTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        TimeManager& time = GetTimeManager();
        time.ResetTime();
        time.SetCaptureFramerate(50);
        time.Update();
    }

    void TearDown() override
    {
        GetTimeManager().SetCaptureFramerate(0);
        PhysicsTest::TearDown();
    }

    // A static floor whose top is at y 0, from x -10 to x + 10 at most.
    void Floor(float y = 0.0f, float halfWidth = 10.0f)
    {
        // The box is 1 high, so its centre lies 0.5 below the wanted top; the width doubles
        // halfWidth, as SetSize takes full lengths.
        GameObject& ground = NewObject("Ground", Vector3f(0.0f, y - 0.5f, 0.0f));
        AddTo<BoxCollider>(ground).SetSize(Vector3f(2.0f * halfWidth, 1.0f, 20.0f));
    }

    // A controller of the default size standing on a floor at y 0 (its
    // centre at the skin above the capsule's height).
    CharacterController& Walker(const Vector3f& feet = Vector3f(0.0f, 0.0f, 0.0f))
    {
        // 1.08 is half the default height of 2 plus the skin of 0.08, so the capsule starts one
        // skin's width above the floor.
        GameObject& walker = NewObject("Walker", feet + Vector3f(0.0f, 1.08f, 0.0f));
        CharacterController& controller = AddTo<CharacterController>(walker);
        // The reset hook made it 0.5 wide without a mesh.
        controller.SetRadius(0.3f);
        EXPECT_NE(nullptr, controller.GetController());
        return controller;
    }

    // One 0.02 s frame: SimpleMove, then the frame's controller update.
    bool Frame(CharacterController& controller, const Vector3f& speed)
    {
        // The time has to advance first, since SimpleMove turns a speed into a distance with the
        // frame's delta; the manager's update comes last and writes the kit position back to the
        // transform.
        GetTimeManager().Update();
        const bool grounded = controller.SimpleMove(speed);
        m_Manager->UpdateAfterScripts();
        return grounded;
    }

    // Narrows the kit controller's own position to floats. The controller must be enabled, as the
    // kit pointer is used without a test for null.
    static Vector3f Centre(const CharacterController& controller)
    {
        const PhysicsKitExtendedVec3& p = controller.GetController()->getPosition();
        return Vector3f((float)p.x, (float)p.y, (float)p.z);
    }
};

// Checks both the field list and the raw bytes. The layout goes from the game object straight to
// the height, with no enabled flag, material or trigger field, though GetEnabled still reports
// true. The last 36 bytes are nine little-endian floats: six single settings and the three parts
// of the centre. 00000040, for example, is 0x40000000, or 2.0, the height.
TEST_F(CharacterControllerTest, TheStoredFormHasNoColliderPart)
{
    GameObject& walker = NewObject("Walker", Vector3f(0.0f, 0.0f, 0.0f));
    CharacterController& controller = AddTo<CharacterController>(walker);
    controller.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    controller.SetSlopeLimit(60.0f);
    const std::vector<std::string> layout = {"version 2",
                                             "m_GameObject PPtr<GameObject> 10041",
                                             "m_Height float 800",
                                             "m_Radius float 800",
                                             "m_SlopeLimit float 800",
                                             "m_StepOffset float 800",
                                             "m_SkinWidth float 800",
                                             "m_MinMoveDistance float 0",
                                             "m_Center Vector3f 200000"};
    EXPECT_EQ(layout, FieldLayout(controller));
    const std::vector<uint8_t> bytes = WriteObjectBytes(controller);
    ASSERT_GE(bytes.size(), 36u);
    // Height 2, radius 0.5 (the reset hook's without a mesh), slope 60,
    // step 0.3, skin 0.08, minimum 0, centre (0, 1, 0); nothing after them.
    const std::vector<uint8_t> tail(bytes.end() - 36, bytes.end());
    EXPECT_EQ("00000040 0000003f 00007042 9a99993e 0ad7a33d 00000000 00000000 0000803f 00000000", ToHex(tail));
    EXPECT_TRUE(controller.GetEnabled());
}

// The limit is set in degrees but sent as a cosine: 60 gives 0.5. Past 90 the cosine turns
// negative, about -0.17 at 100 degrees, and 0 is sent instead.
TEST_F(CharacterControllerTest, TheKitGetsTheCosineOfTheSlopeLimitAndNoNegative)
{
    Floor();
    CharacterController& controller = Walker();
    const struct
    {
        float degrees;
        float sent;
    } cases[] = {{45.0f, 0.70710677f}, {60.0f, 0.5f}, {90.0f, 0.0f}, {100.0f, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.degrees);
        controller.SetSlopeLimit(c.degrees);
        ASSERT_NE(nullptr, controller.GetController());
        EXPECT_NEAR(c.sent, controller.GetController()->getSlopeLimit(), 1e-6f);
    }
    controller.SetStepOffset(0.5f);
    EXPECT_EQ(0.5f, controller.GetController()->getStepOffset());
    EXPECT_EQ(0.08f, controller.GetController()->getSkinWidth());
    EXPECT_EQ(2, controller.GetController()->getInteraction());
    // The capsule is the collider's shape, on the game object's layer.
    EXPECT_EQ(controller.GetShape(), controller.GetController()->getActor()->getShapes()[0]);
    EXPECT_EQ(&controller, controller.GetShape()->userData);
}

// Covers three phases of SimpleMove: walking, falling past an edge and landing. The upper floor
// covers x -1 to 1; the lower one is centred at x 10 and 16 wide, so it covers 2 to 18, with its
// top at -1 + 0.5 = -0.5.
TEST_F(CharacterControllerTest, SimpleMoveInTheAirKeepsTheGroundedSpeedAndLandingStopsTheFall)
{
    // A floor ending at x 1, a lower one 0.5 m down from x 2.
    Floor(0.0f, 1.0f);
    GameObject& lower = NewObject("Lower", Vector3f(10.0f, -1.0f, 0.0f));
    AddTo<BoxCollider>(lower).SetSize(Vector3f(16.0f, 1.0f, 20.0f));
    CharacterController& controller = Walker();
    EXPECT_TRUE(Frame(controller, Vector3f(0.0f, 0.0f, 0.0f)));
    // Fast, so the capsule's rounded bottom does not rest on the edge.
    int frame = 0;
    // At 10 m/s a 0.02 s frame moves 0.2 m, so the edge is passed after a few frames; the count of
    // 100 ends the loop if the controller stays on the ground.
    while (controller.IsGrounded() && frame++ < 100)
        Frame(controller, Vector3f(10.0f, 0.0f, 0.0f));
    ASSERT_FALSE(controller.IsGrounded());
    // Off the edge the new horizontal speed is ignored and the fall grows.
    float fall = controller.GetFallSpeed();
    frame = 0;
    // Frame runs in the condition, so the body sees airborne frames and the loop ends with the
    // frame that lands. fall therefore keeps the speed of the last airborne frame for the check
    // below. Falling speeds are negative, so each must be less than the one before.
    while (!Frame(controller, Vector3f(-5.0f, 0.0f, 5.0f)) && frame++ < 100)
    {
        EXPECT_NEAR(10.0f, controller.GetVelocity().x, 1e-2f);
        EXPECT_NEAR(0.0f, controller.GetVelocity().z, 1e-3f);
        EXPECT_LT(controller.GetFallSpeed(), fall);
        fall = controller.GetFallSpeed();
    }
    ASSERT_TRUE(controller.IsGrounded());
    EXPECT_LT(fall, -2.0f);
    EXPECT_EQ(0.0f, controller.GetFallSpeed());
    // The centre rests 1.08 above the lower floor's top, at 0.58.
    EXPECT_NEAR(-0.5f + 1.08f, Centre(controller).y, 0.01f);
    EXPECT_GT(Centre(controller).x, 2.5f);
}

TEST_F(CharacterControllerTest, AScriptMovePlacesTheControllerAndScaleResizesIt)
{
    Floor();
    CharacterController& controller = Walker();
    controller.SetCenter(Vector3f(0.0f, 0.5f, 0.0f));
    PhysicsKitCapsuleController* kit = controller.GetController();
    ASSERT_NE(nullptr, kit);
    Frame(controller, Vector3f(0.0f, 0.0f, 0.0f));
    Transform& transform = *controller.GetTransform();
    // Setting the transform moves the kit controller at once, with no frame in between, and the
    // centre offset is added: 3 + 0.5 = 3.5.
    transform.SetPosition(Vector3f(2.0f, 3.0f, -1.0f));
    EXPECT_EQ(0.0f, controller.GetFallSpeed());
    EXPECT_NEAR(2.0f, Centre(controller).x, 1e-5f);
    EXPECT_NEAR(3.5f, Centre(controller).y, 1e-5f);
    EXPECT_NEAR(-1.0f, Centre(controller).z, 1e-5f);

    // The radius follows the horizontal scale, 0.3 * 2 = 0.6. The kit's height is that of the
    // straight part, without the two round caps: 2 * 3 - 2 * 0.6 = 4.8. The kit controller is
    // resized in place, as the unchanged pointer shows.
    transform.SetLocalScale(Vector3f(2.0f, 3.0f, 1.0f));
    EXPECT_EQ(kit, controller.GetController());
    EXPECT_NEAR(0.6f, kit->getRadius(), 1e-6f);
    EXPECT_NEAR(6.0f - 1.2f, kit->getHeight(), 1e-5f);
    EXPECT_NEAR(0.6f, controller.GetShape()->getRadius(), 1e-6f);
    controller.SetRadius(0.2f);
    EXPECT_NEAR(0.4f, kit->getRadius(), 1e-6f);
    EXPECT_NEAR(6.0f - 0.8f, kit->getHeight(), 1e-5f);
}

TEST_F(CharacterControllerTest, AMoveWritesTheTransformAndTheVelocity)
{
    Floor();
    // Feet at -1 put the transform at y 0.08; the centre offset of 1 then brings the capsule to
    // 1.08, standing on the floor.
    CharacterController& controller = Walker(Vector3f(0.0f, -1.0f, 0.0f));
    controller.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    Transform& transform = *controller.GetTransform();
    const Vector3f before = transform.GetPosition();
    GetTimeManager().Update();
    const int flags = controller.Move(Vector3f(0.1f, -0.05f, 0.0f));
    EXPECT_EQ(0x4, flags);
    EXPECT_NEAR(before.x + 0.1f, transform.GetPosition().x, 1e-4f);
    EXPECT_NEAR(Centre(controller).y - 1.0f, transform.GetPosition().y, 1e-5f);
    // The velocity is the distance moved over the frame time: 0.1 / 0.02 = 5 m/s.
    EXPECT_NEAR(0.1f * 50.0f, controller.GetVelocity().x, 1e-2f);
    EXPECT_EQ(0x4u, controller.GetCollisionFlags());

    // Nothing moved: the velocity is zero.
    controller.Move(Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), controller.GetVelocity());

    // The frame's write-back puts the centre on the kit position.
    PhysicsKitExtendedVec3 elsewhere;
    elsewhere.x = 3.0;
    elsewhere.y = 4.0;
    elsewhere.z = 5.0;
    controller.GetController()->setPosition(elsewhere);
    m_Manager->UpdateAfterScripts();
    EXPECT_NEAR(3.0f, transform.GetPosition().x, 1e-5f);
    EXPECT_NEAR(3.0f, transform.GetPosition().y, 1e-5f);
    EXPECT_NEAR(5.0f, transform.GetPosition().z, 1e-5f);
    // The write-back did not reach the controller as a script move would.
    EXPECT_NEAR(4.0, controller.GetController()->getPosition().y, 1e-9);
}

TEST_F(CharacterControllerTest, ADisabledControllerHasNoKitControllerAndKeepsItsFlags)
{
    Floor();
    CharacterController& controller = Walker();
    ASSERT_TRUE(Frame(controller, Vector3f(0.0f, 0.0f, 0.0f)));
    controller.SetEnabled(false);
    EXPECT_EQ(nullptr, controller.GetController());
    EXPECT_EQ(nullptr, controller.GetShape());
    // Without a kit controller Move returns 0 and leaves the stored flags alone, so IsGrounded
    // still answers from the last frame before the disabling.
    EXPECT_EQ(0, controller.Move(Vector3f(1.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(controller.IsGrounded());
    EXPECT_EQ(0, CharacterController::GetControllerManager()->getNbControllers());
    controller.SetEnabled(true);
    ASSERT_NE(nullptr, controller.GetController());
    EXPECT_EQ(1, CharacterController::GetControllerManager()->getNbControllers());
}

// The height of 4 does not enter the bounds: the extent is the radius in each direction. Under the
// scale (1, 3, 1) the largest factor is applied to the whole cube, 0.3 * 3 = 0.9, while the centre
// is scaled axis by axis: 2 + 1 * 3 = 5.
TEST_F(CharacterControllerTest, TheBoundsAreACubeOfTheRadius)
{
    GameObject& walker = NewObject("Walker", Vector3f(1.0f, 2.0f, 3.0f));
    CharacterController& controller = AddTo<CharacterController>(walker);
    controller.SetRadius(0.3f);
    controller.SetHeight(4.0f);
    controller.SetCenter(Vector3f(0.0f, 1.0f, 0.0f));
    AABB bounds = controller.GetBounds();
    EXPECT_NEAR(3.0f, bounds.m_Center.y, 1e-5f);
    EXPECT_EQ(Vector3f(0.3f, 0.3f, 0.3f), bounds.m_Extent);
    controller.GetTransform()->SetLocalScale(Vector3f(1.0f, 3.0f, 1.0f));
    bounds = controller.GetBounds();
    EXPECT_NEAR(0.9f, bounds.m_Extent.x, 1e-6f);
    EXPECT_NEAR(0.9f, bounds.m_Extent.y, 1e-6f);
    EXPECT_NEAR(5.0f, bounds.m_Center.y, 1e-5f);
}

// Ending physics releases the kit objects while the component lives on, so its pointers must read
// null and Move must return 0 rather than reach into the released kit.
TEST_F(CharacterControllerTest, PhysicsStartMakesTheManagerAndItsEndReleasesTheControllers)
{
    CharacterController& controller = Walker();
    ASSERT_NE(nullptr, CharacterController::GetControllerManager());
    const int actors = GetDynamicsScene()->getNbActors();
    EXPECT_GE(actors, 1);
    PhysicsManager::CleanupPhysics();
    EXPECT_EQ(nullptr, CharacterController::GetControllerManager());
    EXPECT_EQ(nullptr, controller.GetController());
    EXPECT_EQ(nullptr, controller.GetShape());
    EXPECT_EQ(0, controller.Move(Vector3f(1.0f, 0.0f, 0.0f)));
    PhysicsManager::InitializePhysics();
    EXPECT_NE(nullptr, CharacterController::GetControllerManager());
}

TEST_F(CharacterControllerTest, TheResetHookFitsTheRadiusAndHeightOnly)
{
    GameObject& walker = NewObject("Walker", Vector3f(0.0f, 0.0f, 0.0f));
    CharacterController& controller = AddTo<CharacterController>(walker);
    controller.SetCenter(Vector3f(0.0f, 0.25f, 0.0f));
    // The hook and Reset differ. The hook, run without a mesh here, sets radius 0.5 and height 2
    // and leaves the centre; Reset puts the defaults back, among them a radius of 0.3 and a centre
    // of zero.
    controller.ResetHook();
    EXPECT_EQ(0.5f, controller.GetRadius());
    EXPECT_EQ(2.0f, controller.GetHeight());
    EXPECT_EQ(Vector3f(0.0f, 0.25f, 0.0f), controller.GetCenter());
    controller.Reset();
    EXPECT_EQ(Vector3f(0.0f, 0.0f, 0.0f), controller.GetCenter());
    EXPECT_EQ(0.3f, controller.GetRadius());
    EXPECT_EQ(45.0f, controller.GetSlopeLimit());
    EXPECT_EQ(0.3f, controller.GetStepOffset());
    EXPECT_EQ(0.08f, controller.GetSkinWidth());
    EXPECT_EQ(0.0f, controller.GetMinMoveDistance());
}
} // namespace
