/*
 * Turns the kit's trigger, contact and joint-break callbacks into records appended to queues that
 * the adapters hold by reference. Shapes and actors are resolved to engine objects through their
 * userData while the callback runs, and forces, velocities and points are copied, so the records
 * carry no kit pointers. Nothing is sent to components from here; the physics manager drains the
 * queues later.
 */
#include "Runtime/Dynamics/PhysicsReports.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitJoint.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"

namespace
{
Collider* ColliderOf(const PhysicsKitShape* shape)
{
    return shape != nullptr ? static_cast<Collider*>(shape->userData) : nullptr;
}

Rigidbody* BodyOf(const PhysicsKitActor* actor)
{
    return actor != nullptr ? static_cast<Rigidbody*>(actor->userData) : nullptr;
}

Collider* FirstColliderOf(const PhysicsKitActor* actor)
{
    // The first shape's collider stands for the whole actor; the point records below name the
    // exact shapes that touched.
    return actor != nullptr && actor->getNbShapes() > 0 ? ColliderOf(actor->getShapes()[0]) : nullptr;
}

// Before the step: the solver has already stopped bodies that hit.
Vector3f BodyVelocity(const PhysicsKitActor* actor)
{
    return actor != nullptr && actor->isDynamic() ? FromKit(actor->getLinearVelocityBeforeStep())
                                                  : Vector3f(0.0f, 0.0f, 0.0f);
}
} // namespace

void TriggerMessage::onTrigger(PhysicsKitShape& triggerShape, PhysicsKitShape& otherShape, int status)
{
    m_Queue.push_back(TriggerRecord{uint32_t(status), ColliderOf(&triggerShape), ColliderOf(&otherShape)});
}

void ContactMessage::onContactNotify(PhysicsKitContactPair& pair, uint32_t events)
{
    m_Queue.emplace_back();
    CollisionRecord& record = m_Queue.back();
    // A deleted actor is treated as null and never dereferenced: its side gets a null body, a null
    // collider and zero velocity.
    const PhysicsKitActor* a = pair.isDeletedActor[0] ? nullptr : pair.actors[0];
    const PhysicsKitActor* b = pair.isDeletedActor[1] ? nullptr : pair.actors[1];
    record.events = events;
    record.flipped = 0;
    record.bodyA = BodyOf(a);
    record.bodyB = BodyOf(b);
    record.colliderA = FirstColliderOf(a);
    record.colliderB = FirstColliderOf(b);
    record.normalForce = FromKit(pair.sumNormalForce);
    record.frictionForce = FromKit(pair.sumFrictionForce);
    // A moving at (3, 0, 0) against B at (-1, 0, 0) gives (4, 0, 0); a static side counts as zero.
    record.relativeVelocity = BodyVelocity(a) - BodyVelocity(b);
    record.points.reserve(pair.points.size());
    for (const PhysicsKitContactPoint& point : pair.points)
        record.points.push_back(ContactPointRecord{ColliderOf(point.shapes[0]), ColliderOf(point.shapes[1]),
                                                   FromKit(point.point), FromKit(point.normal)});
}

bool BrokenJointMessage::onJointBreak(float breakingImpulse, PhysicsKitJoint& joint)
{
    // The kit releases its joint on this answer.
    if (Joint* component = static_cast<Joint*>(joint.userData))
    {
        component->ForgetKitJoint();
        // The ID is queued instead of the pointer, so the dispatch can find out whether the
        // component still exists.
        m_Queue.push_back(JointBreakRecord{breakingImpulse, component->GetInstanceID()});
    }
    return true;
}
