// OnControllerColliderHit from CharacterController::Move with real scripts: a
// stand-in class in the managed ControllerColliderHit's place, filled by
// field order; hits only for game objects that handle the message; delivery
// ending when the handler disables the controller; a Move from inside a
// handler collecting its own hits; immediate destruction refused meanwhile.
#include "ScriptTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"

#include <string>

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
class CharacterControllerHitTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        PhysicsManager::CleanupPhysics();
        PhysicsManager::InitializePhysics();
        m_Manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        SetManagerInTable(kPhysicsManagerIndex, m_Manager);
        CommonClasses().controllerColliderHit = FixtureClass("ControllerHitStandIn");
        m_Floor = &Box("Floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
        // A wall whose face is at x 1.
        m_Wall = &Box("Wall", Vector3f(1.5f, 1, 0), Vector3f(1, 2, 20));
    }

    void TearDown() override
    {
        Hook() = nullptr;
        CommonClasses().controllerColliderHit = nullptr;
        ScriptTest::TearDown();
        SetManagerInTable(kPhysicsManagerIndex, nullptr);
        Object::DestroyLocked(m_Manager);
        PhysicsManager::CleanupPhysics();
        PhysicsManager::InitializePhysics();
    }

    static CommonScriptingClasses& CommonClasses()
    {
        return const_cast<CommonScriptingClasses&>(GetMonoManager().GetCommonClasses());
    }

    BoxCollider& Box(const char* name, const Vector3f& position, const Vector3f& size)
    {
        GameObject& box = NewGameObject(name);
        box.GetTransformComponent()->SetPosition(position);
        BoxCollider* collider = static_cast<BoxCollider*>(AddComponent(box, ClassID::BoxCollider, nullptr, nullptr));
        collider->SetSize(size);
        return *collider;
    }

    // A controller standing on the floor at x, with the listener script
    // when listening.
    CharacterController& Walker(const char* name, float x, bool listening)
    {
        GameObject& walker = NewGameObject(name);
        walker.GetTransformComponent()->SetPosition(Vector3f(x, 1.08f, 0));
        CharacterController* controller = static_cast<CharacterController*>(
            AddComponent(walker, ClassID::CharacterController, nullptr, nullptr));
        // The reset hook made it 0.5 wide without a mesh.
        controller->SetRadius(0.3f);
        EXPECT_NE(nullptr, controller->GetController());
        if (listening)
            AddScript(walker, "ControllerHitListener");
        return *controller;
    }

    static std::string Id(const Object& object)
    {
        return std::to_string(object.GetInstanceID());
    }

    PhysicsManager* m_Manager = nullptr;
    BoxCollider* m_Floor = nullptr;
    BoxCollider* m_Wall = nullptr;
};

TEST_F(CharacterControllerHitTest, EachTouchArrivesWithItsFieldsInOrder)
{
    CharacterController& walker = Walker("walker", 0.0f, true);
    Entries().clear();
    // Into the wall (its face 0.62 ahead of the centre, skin and radius
    // taken) and down onto the floor.
    const int flags = walker.Move(Vector3f(0.8f, -0.6f, 0.0f));
    EXPECT_EQ(0x5, flags);
    // The controller, the collider, the point (where on the wall's face
    // Bullet picks), the normal, the move's direction and length, then 0.
    ASSERT_EQ(2u, Entries().size());
    const std::string head = "walker hit " + Id(walker) + " ";
    EXPECT_EQ(0u, Entries()[0].find(head + Id(*m_Wall) + " (1 ")) << Entries()[0];
    EXPECT_NE(std::string::npos, Entries()[0].find(") (-1 0 0) (0.8 -0.6 0) 1 0")) << Entries()[0];
    EXPECT_EQ(0u, Entries()[1].find(head + Id(*m_Floor) + " (0.61")) << Entries()[1];
    EXPECT_NE(std::string::npos, Entries()[1].find(" 0 0) (0 1 0) (0.8 -0.6 0) 1 0")) << Entries()[1];
}

TEST_F(CharacterControllerHitTest, OnlyGameObjectsThatHandleTheMessageCollectHits)
{
    CharacterController& deaf = Walker("deaf", -5.0f, false);
    CharacterController& walker = Walker("walker", 0.0f, true);
    Entries().clear();
    EXPECT_EQ(0x4, deaf.Move(Vector3f(0.0f, -0.1f, 0.0f)));
    EXPECT_TRUE(Entries().empty());
    EXPECT_EQ(0x4, walker.Move(Vector3f(0.0f, -0.1f, 0.0f)));
    // The floor once: nothing was kept of the first move.
    ASSERT_EQ(1u, Entries().size());
    EXPECT_EQ(0u, Entries()[0].find("walker hit " + Id(walker) + " " + Id(*m_Floor)));

    // Without the managed class the hits are dropped.
    CommonClasses().controllerColliderHit = nullptr;
    Entries().clear();
    EXPECT_EQ(0x4, walker.Move(Vector3f(0.0f, -0.1f, 0.0f)));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CharacterControllerHitTest, DisablingTheControllerInTheHandlerEndsTheDelivery)
{
    CharacterController& walker = Walker("walker", 0.0f, true);
    ASSERT_EQ(0x4, walker.Move(Vector3f(0.0f, -0.1f, 0.0f)));
    Hook() = [&](MonoBehaviour&) { walker.SetEnabled(false); };
    Entries().clear();
    EXPECT_EQ(0x5, walker.Move(Vector3f(0.8f, -0.6f, 0.0f)));
    EXPECT_EQ(1u, Entries().size());
    EXPECT_EQ(nullptr, walker.GetController());
    // The flags of the interrupted move were not stored.
    EXPECT_EQ(0x4u, walker.GetCollisionFlags());
    EXPECT_FALSE(Object::IsImmediateDestroyBlocked());
}

TEST_F(CharacterControllerHitTest, AMoveInsideAHandlerCollectsItsOwnHits)
{
    CharacterController& walker = Walker("walker", 0.0f, true);
    CharacterController& other = Walker("other", -5.0f, true);
    bool nested = false;
    Hook() = [&](MonoBehaviour& behaviour) {
        if (nested || behaviour.GetGameObjectPtr() != walker.GetGameObjectPtr())
            return;
        nested = true;
        EXPECT_EQ(0x4, other.Move(Vector3f(0.0f, -0.1f, 0.0f)));
        EXPECT_TRUE(Object::IsImmediateDestroyBlocked());
    };
    Entries().clear();
    EXPECT_EQ(0x5, walker.Move(Vector3f(0.8f, -0.6f, 0.0f)));
    ASSERT_EQ(3u, Entries().size());
    EXPECT_EQ(0u, Entries()[0].find("walker hit " + Id(walker) + " " + Id(*m_Wall)));
    EXPECT_EQ(0u, Entries()[1].find("other hit " + Id(other) + " " + Id(*m_Floor)));
    EXPECT_EQ(0u, Entries()[2].find("walker hit " + Id(walker) + " " + Id(*m_Floor)));
    EXPECT_FALSE(Object::IsImmediateDestroyBlocked());
}

TEST_F(CharacterControllerHitTest, ImmediateDestructionIsRefusedWhileHitsAreDelivered)
{
    CharacterController& walker = Walker("walker", 0.0f, true);
    BoxCollider* wall = m_Wall;
    Hook() = [&](MonoBehaviour&) { DestroyObjectImmediateChecked(wall->GetGameObjectPtr(), false); };
    LogCapture log;
    walker.Move(Vector3f(0.8f, -0.6f, 0.0f));
    EXPECT_EQ(2u, log.CountContaining("Destroying object immediately is not permitted"));
    EXPECT_NE(nullptr, wall->GetShape());
    // Afterwards it is allowed again.
    DestroyObjectImmediateChecked(wall->GetGameObjectPtr(), false);
    EXPECT_EQ(2u, log.CountContaining("Destroying object immediately is not permitted"));
}
} // namespace
