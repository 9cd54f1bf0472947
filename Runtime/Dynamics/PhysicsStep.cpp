// The physics manager's fixed step, pose write-back, message dispatch and
// interpolation.
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kPhysicsManagerFile = "Runtime/Dynamics/PhysicsManager";
const int kLastBucket = PhysicsManager::kDepthBucketCount - 1;

// The body's pose is the kit's, unless nothing of it is worth writing.
bool IsAwakeActor(const Rigidbody& body)
{
    const PhysicsKitActor* actor = body.GetActor();
    return actor != nullptr && !actor->isSleeping();
}

void SendToComponent(Orrex::Component* component, const MessageIdentifier& message, const MessagePayload& payload)
{
    if (component != nullptr)
        component->SendMessage(message, payload);
}

// With neither a body nor a collider the result is null, which SendToComponent drops silently.
Orrex::Component* BodyOrCollider(Rigidbody* body, Collider* collider)
{
    return body != nullptr ? static_cast<Orrex::Component*>(body) : collider;
}

// Whether a written-back pose may be stored without its change message: the
// message would reach only the body itself, which ignores it (no other
// receiver on the game object, no children), and no cached matrix would be
// cleared by it. Most bodies of a physics scene, every fixed step.
bool OnlyBodyHearsWriteBack(const MessageHandler& handler, Rigidbody& body, Transform& transform)
{
    if (!body.IgnoresWriteBack() || transform.GetChildrenCount() != 0 || transform.HasValidCachedMatrix())
        return false;
    Orrex::GameObject* gameObject = body.GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    const int messageID = kOnTransformChanged.messageID;
    for (int i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int classID = gameObject->GetComponentClassIDAtIndex(i);
        if (!handler.HasMessageCallback(classID, messageID))
            continue;
        // The class alone is not enough: the listening component must be this very body, otherwise
        // somebody else would miss the message.
        if (classID != ClassID::Rigidbody || gameObject->GetComponentAtIndex(i) != &body)
            return false;
    }
    return true;
}

// Rotation by the angular velocity over the time.
Quaternionf AngularStep(const Vector3f& omega, float time)
{
    // For omega (0, 2, 0) over 0.01 the half angle is 0.01, giving y of about 0.01 and w of about
    // 0.99995. Very slow spins return early, which also keeps the division by length away from
    // zero.
    const float length = Magnitude(omega);
    if (length <= 1e-5f)
        return Quaternionf();
    const float half = length * time * 0.5f;
    const Vector3f axis = omega / length * std::sin(half);
    return NormalizeSafe(Quaternionf(axis.x, axis.y, axis.z, std::cos(half)));
}
} // namespace

void DeleteSceneReports(PhysicsKitScene& scene)
{
    // The pointers are read before the setters overwrite them, and the reports are deleted only
    // after the scene has let go of them, so the scene never holds a freed report.
    PhysicsKitTriggerReport* trigger = scene.getUserTriggerReport();
    PhysicsKitContactReport* contact = scene.getUserContactReport();
    PhysicsKitUserNotify* notify = scene.getUserNotify();
    scene.setUserTriggerReport(nullptr);
    scene.setUserContactReport(nullptr);
    scene.setUserNotify(nullptr);
    delete trigger;
    delete contact;
    delete notify;
}

// Removing first makes a repeated call replace the reports instead of leaking the old ones. The
// new reports refer to this manager's queues, so they must not stay in the scene longer than the
// manager lives.
void PhysicsManager::InstallReports()
{
    RemoveReports();
    PhysicsKitScene* scene = GetDynamicsScene();
    if (scene == nullptr)
        return;
    scene->setUserTriggerReport(new TriggerMessage(m_TriggerQueue));
    scene->setUserContactReport(new ContactMessage(m_CollisionQueue));
    scene->setUserNotify(new BrokenJointMessage(m_JointBreakQueue));
}

void PhysicsManager::RemoveReports()
{
    if (PhysicsKitScene* scene = GetDynamicsScene())
        DeleteSceneReports(*scene);
}

// The flag mirrors the handler's state so that WritePosesBack can ask the registered manager
// whether its colliders are muted. Each call with false needs a matching call with true, or
// colliders would stop hearing of ordinary moves.
void PhysicsManager::SetColliderTransformMessages(bool enabled)
{
    MessageHandler& handler = GetMessageHandler();
    for (int classID : m_ColliderClasses)
        handler.SetMessageEnabled(classID, kOnTransformChanged.messageID, enabled);
    m_ColliderTransformMessages = enabled;
}

// With N buckets, depths up to N-2 have a bucket of their own; N-1 and deeper log an error and
// share the last one, where no order between parent and child is kept.
void PhysicsManager::AddRigidbodyToDepthBucket(int depth, ListNode<Rigidbody>& node)
{
    int bucket = depth;
    if (depth > kLastBucket - 1)
    {
        // The origin is the log line's own name, not this source file.
        LogMessageString("Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange", 0,
                         kPhysicsManagerFile, 0, kErrorMode);
        bucket = kLastBucket;
    }
    m_DepthBuckets[bucket].push_back(node);
}

// The order matters: old poses are saved before the simulation overwrites them, poses are written
// back before messages go out so that handlers see the new transforms, and joint breaks come last
// because they destroy components.
void PhysicsManager::FixedUpdate()
{
    PhysicsKitScene* scene = GetDynamicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    for (ListNode<InterpolationNode>& link : m_InterpolationList)
    {
        InterpolationNode& node = *link.GetData();
        // A pose is saved again from here on, so a body that was placed directly may be smoothed
        // once more after this step.
        node.skip = false;
        // Only mode 1 blends from the previous pose; mode 2 works from the current pose and
        // velocity and needs none saved.
        if (node.body->GetInterpolation() == 1 && node.body->GetActor() != nullptr)
        {
            const PhysicsKitPose pose = node.body->GetActor()->getGlobalPose();
            node.previousPosition = FromKit(pose.position);
            node.previousRotation = FromKit(pose.rotation);
        }
    }
    // The inactive scene releases its actors at once: nothing is deferred
    // there, and it is never simulated.
    scene->simulate(GetTimeManager().GetFixedDeltaTime());
    scene->flushStream();
    // The report adapters fill the queues while results are fetched, so the dispatch has to come
    // after this call.
    scene->fetchResults(true);

    WritePosesBack();

    Object::SetImmediateDestroyBlocked(true);
    DispatchTriggers();
    DispatchCollisions();
    DispatchJointBreaks();
    Object::SetImmediateDestroyBlocked(false);
}

void PhysicsManager::UpdateCharacterControllers()
{
    CharacterController::UpdateControllers();
}

// Runs the step sequence with zero time, but writes no poses back and dispatches nothing; records
// queued meanwhile are left in the queues.
void PhysicsManager::SimulatePaused()
{
    PhysicsKitScene* scene = GetDynamicsScene();
    if (GetPhysicsSDK() == nullptr || scene == nullptr)
        return;
    scene->simulate(0.0f);
    scene->flushStream();
    scene->fetchResults(true);
}

void PhysicsManager::WritePosesBack()
{
    // These moves come from the kit, so colliders are not told to push them back to it.
    SetColliderTransformMessages(false);
    // A body knows the write-back by the manager in the table: another
    // manager's write-back reaches its handler as an ordinary move.
    const PhysicsManager* heard = GetPhysicsManagerPtr();
    const bool heardAsWriteBack = heard != nullptr && !heard->GetColliderTransformMessages();
    const MessageHandler& handler = GetMessageHandler();
    // Buckets are walked from the smallest depth up, so parents are written before their children.
    // The other way round, moving the parent afterwards would drag along a child whose world pose
    // was already set.
    for (List<Rigidbody>& bucket : m_DepthBuckets)
        for (ListNode<Rigidbody>& link : bucket)
        {
            Rigidbody& body = *link.GetData();
            // Passing this test also guarantees a non-null actor for the pose read below.
            if (!IsAwakeActor(body) || body.IsTransformDriven())
                continue;
            if (Transform* transform = body.GetTransform())
            {
                const PhysicsKitPose pose = body.GetActor()->getGlobalPose();
                if (heardAsWriteBack && OnlyBodyHearsWriteBack(handler, body, *transform))
                    transform->SetPositionAndRotationWithoutNotification(FromKit(pose.position),
                                                                         FromKit(pose.rotation));
                else
                    transform->SetPositionAndRotation(FromKit(pose.position), FromKit(pose.rotation));
            }
        }
    SetColliderTransformMessages(true);
}

void PhysicsManager::DispatchTriggers()
{
    // Handlers run inside this loop over a vector, so nothing may append to the queue meanwhile:
    // growth would invalidate the iteration. The queue is cleared only once all records are sent.
    for (const TriggerRecord& record : m_TriggerQueue)
    {
        const MessageIdentifier& message =
            record.status == kTriggerOnEnter ? kOnTriggerEnter
                                             : (record.status == kTriggerOnLeave ? kOnTriggerExit : kOnTriggerStay);
        // The trigger's collider is addressed directly, even if it has a body, while the other
        // side is heard by its attached body when there is one. Each side receives the opposite
        // collider.
        SendToComponent(record.trigger, message, MessagePayload::Pointer(ClassID::Collider, record.other));
        if (record.other != nullptr)
            SendToComponent(BodyOrCollider(record.other->GetAttachedRigidbody(), record.other), message,
                            MessagePayload::Pointer(ClassID::Collider, record.trigger));
    }
    m_TriggerQueue.clear();
}

void PhysicsManager::DispatchCollisions()
{
    const struct
    {
        uint32_t event;
        const MessageIdentifier* message;
    } kinds[] = {{kNotifyOnStartTouch, &kOnCollisionEnter},
                 {kNotifyOnEndTouch, &kOnCollisionExit},
                 {kNotifyOnTouch, &kOnCollisionStay}};
    // Event bits are tested independently, so a record carrying both start and stay bits sends
    // enter first and then stay, to both sides.
    for (CollisionRecord& record : m_CollisionQueue)
        for (const auto& kind : kinds)
        {
            if ((record.events & kind.event) == 0)
                continue;
            const MessagePayload payload = MessagePayload::Pointer(kMessageParameterCollision, &record);
            // Both receivers get a pointer to the same record, so the side must be set right
            // before each send. The pointer is good only until the queue is cleared below.
            record.flipped = 0;
            SendToComponent(BodyOrCollider(record.bodyA, record.colliderA), *kind.message, payload);
            record.flipped = 1;
            SendToComponent(BodyOrCollider(record.bodyB, record.colliderB), *kind.message, payload);
        }
    m_CollisionQueue.clear();
}

void PhysicsManager::DispatchJointBreaks()
{
    for (const JointBreakRecord& record : m_JointBreakQueue)
    {
        PPtr<Orrex::Component> joint(record.jointInstanceID);
        Orrex::Component* component = joint;
        if (component != nullptr && component->IsGameObjectActive())
            component->GetGameObjectPtr()->SendMessage(kOnJointBreak, MessagePayload::Float(record.impulse));
        // The handler may have destroyed the joint, so the ID is resolved a second time instead of
        // reusing the earlier pointer.
        component = joint;
        if (component != nullptr && component->GetGameObjectPtr() != nullptr)
        {
            // The block is lifted for just this one destruction and restored at once, because more
            // messages may follow and FixedUpdate expects it to be still in force.
            Object::SetImmediateDestroyBlocked(false);
            DestroyObjectImmediateChecked(component, true);
            Object::SetImmediateDestroyBlocked(true);
        }
    }
    m_JointBreakQueue.clear();
}

// Puts the kit's pose back over the smoothed one left by Interpolate. It is stored without a
// change message, so it does not count as a move.
void PhysicsManager::RestoreInterpolatedTransforms()
{
    for (ListNode<InterpolationNode>& link : m_InterpolationList)
    {
        Rigidbody& body = *link.GetData()->body;
        Transform* transform = body.GetTransform();
        if (!IsAwakeActor(body) || transform == nullptr)
            continue;
        const PhysicsKitPose pose = body.GetActor()->getGlobalPose();
        transform->SetPositionAndRotationWithoutNotification(FromKit(pose.position), FromKit(pose.rotation));
    }
}

void PhysicsManager::Interpolate()
{
    SetColliderTransformMessages(false);
    const TimeManager& time = GetTimeManager();
    const float delta = time.GetFixedDeltaTime();
    // With a fixed step of 0.02 and 0.005 elapsed, alpha is 0.25. Alpha is clamped to 0..1, and a
    // zero step gives 1, the current pose; elapsed itself stays unclamped for the extrapolation
    // below.
    const float elapsed = float(time.GetCurTime() - time.GetFixedTime());
    const float alpha = delta > 0.0f ? std::max(0.0f, std::min(1.0f, elapsed / delta)) : 1.0f;
    for (ListNode<InterpolationNode>& link : m_InterpolationList)
    {
        InterpolationNode& node = *link.GetData();
        Rigidbody& body = *node.body;
        Transform* transform = body.GetTransform();
        // After a direct placement the saved pose is out of date, and blending from it would show
        // the body sliding from its old place.
        if (node.skip || !IsAwakeActor(body) || transform == nullptr)
            continue;
        const PhysicsKitActor& actor = *body.GetActor();
        const PhysicsKitPose pose = actor.getGlobalPose();
        const Vector3f position = FromKit(pose.position);
        const Quaternionf rotation = FromKit(pose.rotation);
        // Mode 1 trails the simulation: x going from 1 to 2 at alpha 0.25 shows 1.25. Mode 2 runs
        // ahead of it: a speed of 4 with 0.005 elapsed adds 0.02, and the spin is applied in front
        // of the current rotation.
        if (body.GetInterpolation() == 1)
            transform->SetPositionAndRotation(Lerp(node.previousPosition, position, alpha),
                                              Slerp(node.previousRotation, rotation, alpha));
        else if (body.GetInterpolation() == 2)
            transform->SetPositionAndRotation(position + FromKit(actor.getLinearVelocity()) * elapsed,
                                              AngularStep(FromKit(actor.getAngularVelocity()), elapsed) * rotation);
    }
    SetColliderTransformMessages(true);
}
