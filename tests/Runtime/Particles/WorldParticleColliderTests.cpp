// The world particle collider over the physics manager's ray queries: a
// box floor 1 unit thick whose top face is y = 0.
#include "PhysicsTestContext.h"

#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/WorldParticleCollider.h"

using namespace GameObjectTestContext;
using Orrex::GameObject;

namespace
{
// The emitter and the collider sit on one game object, and the tests call the collider directly.
// Nothing else moves the particles, so a test gives the position at the end of a step and the
// collider works out the path from the velocity.
class WorldParticleColliderTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Floor = &NewObject("floor", Vector3f(0, -0.5f, 0));
        AddTo<BoxCollider>(*m_Floor).SetSize(Vector3f(20, 1, 20));
        GameObject& particles = NewObject("particles", Vector3f(0, 0, 0));
        m_Emitter = &AddTo<EllipsoidParticleEmitter>(particles);
        m_Emitter->SetEmit(false);
        m_Collider = &AddTo<WorldParticleCollider>(particles);
    }
    void TearDown() override
    {
        // The hook outlives the fixture object and may hold a lambda that captured it, so it is
        // cleared before the base class tears the objects down.
        OnReceive() = nullptr;
        PhysicsTest::TearDown();
    }
    // A particle of size 1 that has just fallen at 10 units per second to
    // y, in the emitter's space.
    void AddFalling(float y, float energy = 5.0f)
    {
        m_Emitter->EmitParticle(Vector3f(0, y, 0), Vector3f(0, -10, 0), 1.0f, energy, ColorRGBA32(0, 0, 0, 0), 0.0f,
                                0.0f);
    }
    void Collide(float dt = 0.1f)
    {
        // The collider reads the space from the emitter's info, so a test's SetUseWorldSpace has
        // to be copied there before the update.
        m_Emitter->GetInfo().useWorldSpace = m_Emitter->GetUseWorldSpace();
        m_Collider->Update(m_Emitter->GetParticleArray(), m_Emitter->GetInfo(), dt);
    }
    const Particle& First() const { return m_Emitter->GetParticleArray()[0]; }

    GameObject* m_Floor = nullptr;
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    WorldParticleCollider* m_Collider = nullptr;
};
} // namespace

TEST_F(WorldParticleColliderTest, AFallingParticleBouncesBackUpAtHalfItsSpeed)
{
    // In 0.1 s at speed 10 the particle came from y = 0.8 to -0.2, through the floor's top. It is
    // put back at half its size plus 0.01 above the surface, 0.51, and the default bounce of 0.5
    // turns -10 into 5.
    AddFalling(-0.2f);
    Collide();
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    EXPECT_NEAR(0.51f, First().position.y, 1e-4f);
    EXPECT_NEAR(5.0f, First().velocity.y, 1e-4f);
    EXPECT_EQ(5.0f, First().energy);

    // Far above the floor: no hit, nothing changes.
    m_Emitter->ClearParticles();
    // This path runs from 4 down to 3, well clear of the floor.
    AddFalling(3.0f);
    Collide();
    EXPECT_EQ(3.0f, First().position.y);
}

TEST_F(WorldParticleColliderTest, LocalSpaceParticlesCollideInWorldSpace)
{
    m_Emitter->SetUseWorldSpace(false);
    Transform& transform = TransformOf(*m_Emitter->GetGameObjectPtr());
    transform.SetPosition(Vector3f(0, 2, 0));
    // Half a turn about z flips y, so world y = 2 - local y. The bounce is worked out in the world
    // and written back: world 0.51 becomes local 1.49, and world velocity +5 becomes local -5.
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.1415927f));
    // Local y = 2.2 is world y = -0.2; local velocity +10 falls in the world.
    m_Emitter->EmitParticle(Vector3f(0, 2.2f, 0), Vector3f(0, 10, 0), 1.0f, 5.0f, ColorRGBA32(0, 0, 0, 0), 0.0f,
                            0.0f);
    Collide();
    ASSERT_EQ(1, m_Emitter->GetParticleCount());
    EXPECT_NEAR(2.0f - 0.51f, First().position.y, 1e-4f);
    EXPECT_NEAR(-5.0f, First().velocity.y, 1e-4f);
}

TEST_F(WorldParticleColliderTest, MasksBounceAndEnergyLossDecideWhatSurvives)
{
    // Each row sets the four collider properties afresh, so no row depends on the one before. The
    // field moved counts only for particles that survive.
    struct Case
    {
        const char* name;
        uint32_t mask;
        float bounce;
        float killSpeed;
        float loss;
        float energy;
        bool survives;
        bool moved;
    };
    // With bounce 0 the speed after the hit is 0, which is below a kill speed of 0.1 but not below
    // 0. An energy loss of 1 leaves 0.5 - 1 = -0.5, which kills, or 2 - 1 = 1, which does not.
    const Case cases[] = {
        {"no layers", 0u, 0.5f, 0.0f, 0.0f, 5.0f, true, false},
        {"stopped dead, kill speed 0.1", ~0u, 0.0f, 0.1f, 0.0f, 5.0f, false, true},
        {"stopped dead, kill speed 0", ~0u, 0.0f, 0.0f, 0.0f, 5.0f, true, true},
        {"loss 1 with 0.5 s left", ~0u, 0.5f, 0.0f, 1.0f, 0.5f, false, true},
        {"loss 1 with 2 s left", ~0u, 0.5f, 0.0f, 1.0f, 2.0f, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Emitter->ClearParticles();
        m_Collider->SetCollidesWith(c.mask);
        m_Collider->SetBounceFactor(c.bounce);
        m_Collider->SetMinKillVelocity(c.killSpeed);
        m_Collider->SetCollisionEnergyLoss(c.loss);
        AddFalling(-0.2f, c.energy);
        Collide();
        // This has to stop the test on failure, since First() reads element 0 even of an empty
        // array.
        ASSERT_EQ(c.survives ? 1 : 0, m_Emitter->GetParticleCount());
        if (c.survives)
        {
            // An exact comparison works because a particle without a hit keeps the very float it
            // was emitted with.
            EXPECT_EQ(c.moved, First().position.y != -0.2f);
        }
    }
}

TEST_F(WorldParticleColliderTest, EachHitTellsBothGameObjectsNamingTheOther)
{
    GameObject& particles = *m_Emitter->GetGameObjectPtr();
    RecordingComponent::AddTo(particles, ClassID::MonoBehaviour, "particle script");
    RecordingComponent::AddTo(*m_Floor, ClassID::MonoBehaviour, "floor script");
    m_Collider->SetSendCollisionMessage(true);
    AddFalling(-0.2f);
    AddFalling(-0.1f);
    // Messages received during the set-up are dropped, and the loop below still filters by name,
    // so only collision messages are compared.
    Deliveries().clear();
    Collide();
    std::vector<std::pair<Object*, uintptr_t>> seen;
    for (const Received& r : Deliveries())
        if (r.message == "OnParticleCollision")
            seen.push_back({static_cast<Orrex::Component*>(r.receiver)->GetGameObjectPtr(), r.payload.data});
    // The message carries the other object's address as an integer. For each hit the particles'
    // object is told first and the floor second, so two hits give four messages in turn.
    const uintptr_t floorID = reinterpret_cast<uintptr_t>(m_Floor);
    const uintptr_t particlesID = reinterpret_cast<uintptr_t>(&particles);
    EXPECT_EQ((std::vector<std::pair<Object*, uintptr_t>>{
                  {&particles, floorID}, {m_Floor, particlesID}, {&particles, floorID}, {m_Floor, particlesID}}),
              seen);
}

TEST_F(WorldParticleColliderTest, AReceiverClearingTheParticlesEndsTheWalk)
{
    RecordingComponent::AddTo(*m_Floor, ClassID::MonoBehaviour, "floor script");
    m_Collider->SetSendCollisionMessage(true);
    // The particles end at -0.1 to -0.4, and each crosses the floor's top in its step, so three
    // hits would still be due after the first message.
    for (int i = 0; i < 4; ++i)
        AddFalling(-0.1f * float(i + 1));
    // The receiver empties the array while the collider is walking it. A walk that kept its old
    // count would go on into removed particles.
    OnReceive() = [this](const Received&) { m_Emitter->ClearParticles(); };
    Collide();
    EXPECT_EQ(0, m_Emitter->GetParticleCount());
}
