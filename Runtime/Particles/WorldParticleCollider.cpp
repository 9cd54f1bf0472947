/*
 * Bounces particles off the scene's colliders by casting a ray along each one's last step. Update
 * converts a particle to world space if needed, reflects and re-places it on a hit, and writes it
 * back in its own space. It can then notify both game objects, takes energy, and kills particles
 * that are spent or too slow.
 */
#include "Runtime/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Reflect.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(WorldParticleCollider)
IMPLEMENT_OBJECT_SERIALIZE(WorldParticleCollider)

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_BounceFactor(0.5f), m_CollisionEnergyLoss(0.0f), m_CollidesWith(0xFFFFFFFFu),
      m_SendCollisionMessage(false), m_MinKillVelocity(0.0f)
{
}

WorldParticleCollider::~WorldParticleCollider()
{
}

// Repeats the constructor's defaults; the full mask collides with all layers.
void WorldParticleCollider::Reset()
{
    Super::Reset();
    m_BounceFactor = 0.5f;
    m_CollisionEnergyLoss = 0.0f;
    m_CollidesWith = BitField(0xFFFFFFFFu);
    m_SendCollisionMessage = false;
    m_MinKillVelocity = 0.0f;
}

namespace
{
// The point brought back through a rotation-and-translation matrix.
Vector3f InverseMultiplyPoint3Rigid(const Matrix4x4f& m, const Vector3f& p)
{
    const Vector3f d(p.x - m.m_Data[12], p.y - m.m_Data[13], p.z - m.m_Data[14]);
    // Dot products with the matrix's columns apply the transposed rotation, which equals its
    // inverse only while the matrix has no scale.
    return Vector3f(m.m_Data[0] * d.x + m.m_Data[1] * d.y + m.m_Data[2] * d.z,
                    m.m_Data[4] * d.x + m.m_Data[5] * d.y + m.m_Data[6] * d.z,
                    m.m_Data[8] * d.x + m.m_Data[9] * d.y + m.m_Data[10] * d.z);
}

// Directions have no place, so the translation is not subtracted.
Vector3f InverseMultiplyVector3Rigid(const Matrix4x4f& m, const Vector3f& v)
{
    return Vector3f(m.m_Data[0] * v.x + m.m_Data[1] * v.y + m.m_Data[2] * v.z,
                    m.m_Data[4] * v.x + m.m_Data[5] * v.y + m.m_Data[6] * v.z,
                    m.m_Data[8] * v.x + m.m_Data[9] * v.y + m.m_Data[10] * v.z);
}
} // namespace

void WorldParticleCollider::Update(ParticleArray& particles, ParticleEmitterInfo& info, float dt)
{
    PhysicsManager* physics = GetPhysicsManagerPtr();
    if (physics == nullptr)
        return;
    const float killSpeedSquared = m_MinKillVelocity * m_MinKillVelocity;
    const bool local = !info.useWorldSpace;
    Matrix4x4f toWorld = Matrix4x4f::identity;
    if (local)
    {
        const Orrex::GameObject* gameObject = GetGameObjectPtr();
        // Without a transform the matrix stays identity, and local values are treated as world
        // ones.
        if (const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr)
            toWorld = transform->GetLocalToWorldMatrixNoScale();
    }

    for (size_t i = 0; i < particles.size();)
    {
        Particle* p = &particles[i];
        const Vector3f position = local ? toWorld.MultiplyPoint3(p->position) : p->position;
        const Vector3f velocity = local ? toWorld.MultiplyVector3(p->velocity) : p->velocity;
        const Vector3f step = velocity * dt;
        const float length = Magnitude(step);
        // Too short a step to give a direction; this also avoids dividing by zero below.
        if (length < 0.00001f)
        {
            ++i;
            continue;
        }
        // From where the particle was one step ago, half its size further.
        RaycastHit hit;
        const Ray ray(position - step, step / length);
        // Half the size is added so the particle's edge hits, not its centre. At size 0.2, speed
        // 10 and dt 0.02, the ray is 0.3 long.
        if (!physics->Raycast(ray, p->size * 0.5f + length, hit, m_CollidesWith.m_Bits))
        {
            ++i;
            continue;
        }
        // The factor scales the whole velocity, sliding part included: (3, -4, 0) on a floor at
        // 0.5 becomes (1.5, 2, 0).
        const Vector3f bounced = ReflectVector(velocity * m_BounceFactor, hit.normal);
        // Slightly more than half the size, leaving a small gap between the particle's edge and
        // the surface.
        const Vector3f placed = hit.point + hit.normal * (p->size * 0.51f);
        p->velocity = local ? InverseMultiplyVector3Rigid(toWorld, bounced) : bounced;
        p->position = local ? InverseMultiplyPoint3Rigid(toWorld, placed) : placed;

        if (m_SendCollisionMessage && hit.collider != nullptr)
        {
            Orrex::GameObject* self = GetGameObjectPtr();
            Orrex::GameObject* other = hit.collider->GetGameObjectPtr();
            SendMessage(kOnParticleCollision, MessagePayload::Pointer(ClassID::GameObject, other));
            if (other != nullptr)
                hit.collider->SendMessage(kOnParticleCollision, MessagePayload::Pointer(ClassID::GameObject, self));
            // A receiver may have changed the array: read it again.
            if (i >= particles.size())
                break;
            p = &particles[i];
        }
        p->energy -= m_CollisionEnergyLoss;
        // Speed is tested after the bounce. The negated energy test also removes NaN.
        if (!(p->energy > 0.0f) || SqrMagnitude(p->velocity) < killSpeedSquared)
        {
            KillParticle(particles, i);
            // The index stays put, because another particle may now occupy this slot.
            continue;
        }
        // The hit moved this particle, so the bounds must take in its new position, in simulation
        // space.
        info.bounds.Encapsulate(p->position);
        ++i;
    }
}
