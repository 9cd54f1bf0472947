#pragma once
// What the physics step hears from the kit: trigger, contact and joint-break
// records, queued by three small report adapters while the scene fetches its
// results and dispatched as messages afterwards (PhysicsManager::FixedUpdate).
// Records hold engine pointers; immediate destruction is refused while they
// are dispatched. Main thread.

#include "Platform/physicskit/PhysicsKitCallbacks.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <cstdint>
#include <list>
#include <vector>

class Collider;
class Rigidbody;

struct TriggerRecord
{
    // 1 enter, 2 leave, otherwise stay.
    uint32_t status;
    Collider* trigger;
    Collider* other;
};

struct ContactPointRecord
{
    Collider* thisCollider;
    Collider* otherCollider;
    Vector3f point;
    Vector3f normal;
};

struct CollisionRecord
{
    // kNotifyOnStartTouch, kNotifyOnEndTouch, kNotifyOnTouch bits.
    uint32_t events;
    // 0 while side A receives the record, 1 while side B does.
    uint8_t flipped;
    Rigidbody* bodyA;
    Rigidbody* bodyB;
    Collider* colliderA;
    Collider* colliderB;
    Vector3f normalForce;
    Vector3f frictionForce;
    Vector3f relativeVelocity;
    std::vector<ContactPointRecord> points;
};

struct JointBreakRecord
{
    float impulse;
    int jointInstanceID;
};

struct InterpolationNode
{
    explicit InterpolationNode(Rigidbody* owner) : body(owner), skip(true), link(this) {}
    Vector3f previousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf previousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
    Rigidbody* body;
    // Set when the body was placed directly since the last fixed step.
    bool skip;
    ListNode<InterpolationNode> link;
};

typedef std::vector<TriggerRecord> TriggerQueue;
// A list: records keep their address while the dispatch hands them out.
typedef std::list<CollisionRecord> CollisionQueue;
typedef std::vector<JointBreakRecord> JointBreakQueue;

class TriggerMessage : public PhysicsKitTriggerReport
{
public:
    explicit TriggerMessage(TriggerQueue& queue) : m_Queue(queue) {}
    void onTrigger(PhysicsKitShape& triggerShape, PhysicsKitShape& otherShape, int status) override;
    bool Fills(const TriggerQueue& queue) const { return &m_Queue == &queue; }

private:
    TriggerQueue& m_Queue;
};

class ContactMessage : public PhysicsKitContactReport
{
public:
    explicit ContactMessage(CollisionQueue& queue) : m_Queue(queue) {}
    void onContactNotify(PhysicsKitContactPair& pair, uint32_t events) override;

private:
    CollisionQueue& m_Queue;
};

class BrokenJointMessage : public PhysicsKitUserNotify
{
public:
    explicit BrokenJointMessage(JointBreakQueue& queue) : m_Queue(queue) {}
    // Clears the joint component's kit joint and queues it; the kit then
    // releases its joint.
    bool onJointBreak(float breakingImpulse, PhysicsKitJoint& joint) override;
    void onWake(PhysicsKitActor**, uint32_t) override {}
    void onSleep(PhysicsKitActor**, uint32_t) override {}

private:
    JointBreakQueue& m_Queue;
};
