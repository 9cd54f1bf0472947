/*
 * Moves game objects by sweeping kit capsule controllers and copying the resulting positions back
 * to their transforms. Move runs the kit's sweep, during which the shared hit report collects
 * touches; it then sends them as script messages and finally stores flags, velocity and position.
 * SimpleMove adds gravity and ends in Move. One controller manager, one hit report and one list of
 * live controllers are shared by all components, so the manager must be created before Create can
 * do anything. A component is meant to be in the list just while it holds a kit controller.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitCallbacks.h"
#include "Platform/physicskit/PhysicsKitController.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/LocalBounds.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

#include <algorithm>
#include <cmath>
#include <vector>

IMPLEMENT_CLASS(CharacterController)
IMPLEMENT_OBJECT_SERIALIZE(CharacterController)

namespace
{
const float kMinimumSize = 0.00001f;
const float kDegreesToRadians = 3.14159265f / 180.0f;
// The header's IsGrounded tests the same bit as a literal, so the two must change together.
const uint32_t kGrounded = 0x4;
// The kit's controller interaction value the engine asks for.
const int kInteractionUseFilter = 2;
const uint32_t kFieldStatic = 0x10;

// Hands the kit's controller manager the C library's heap, unlabelled.
class ControllerManagerAllocator : public PhysicsKitHeapAllocator
{
};

// The kit's hit callback: records the touches of the move in progress that
// the controller's game object wants to hear of.
class ControllerHitReport : public PhysicsKitUserControllerHitReport
{
public:
    // Runs inside the kit's move, so it just records and leaves the messages to Move. Objects
    // without a handler are turned away first, which saves building records nobody would receive.
    int onShapeHit(const PhysicsKitControllerShapeHit& hit) override
    {
        CharacterController* controller = static_cast<CharacterController*>(hit.controller->userData);
        Orrex::GameObject* gameObject = controller != nullptr ? controller->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
            return 0;
        ControllerHitRecord record;
        record.collider = static_cast<Collider*>(hit.shape->userData);
        record.point = Vector3f((float)hit.worldPos.x, (float)hit.worldPos.y, (float)hit.worldPos.z);
        record.normal = FromKit(hit.worldNormal);
        record.moveDirection = FromKit(hit.dir);
        record.moveLength = hit.length;
        records.push_back(record);
        return 0;
    }
    int onControllerHit(const PhysicsKitControllersHit&) override { return 0; }

    // Filled during a move and emptied by Move, which swaps the contents out before it sends any
    // message.
    std::vector<ControllerHitRecord> records;
};

ControllerManagerAllocator g_ControllerAllocator;
ControllerHitReport g_HitReport;
PhysicsKitControllerManager* g_ControllerManager = nullptr;
List<CharacterController> g_LiveControllers;

PhysicsKitExtendedVec3 ToExtended(const Vector3f& v)
{
    PhysicsKitExtendedVec3 out;
    out.x = v.x;
    out.y = v.y;
    out.z = v.z;
    return out;
}

// A managed ControllerColliderHit filled by field order: controller,
// collider, point, normal, move direction, move length, then 0. Null while
// the managed class is missing.
MonoObject* NewManagedHit(CharacterController& controller, const ControllerHitRecord& record)
{
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().controllerColliderHit : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoObject* hit = mono_object_new(mono_domain_get(), klass);
    if (hit == nullptr)
        return nullptr;
    MonoObject* objects[2] = {GetOrCreateManagedWrapper(&controller), GetOrCreateManagedWrapper(record.collider)};
    const void* values[5] = {&record.point, &record.normal, &record.moveDirection, &record.moveLength, nullptr};
    // Sixteen zero bytes, the source for the seventh field when it is a value type; that field may
    // not be wider than this.
    const uint64_t zero[2] = {0, 0};
    void* iterator = nullptr;
    int index = 0;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        // Static fields are skipped without being counted, so the index follows the instance
        // fields alone. Reordering those in the managed class would put values in the wrong
        // places.
        if ((mono_field_get_flags(field) & kFieldStatic) != 0)
            continue;
        // Mono takes a reference field's object pointer itself but a value field's address, hence
        // the separate arrays. Index 2 reads values[0], the point, and index 5 reads values[3],
        // the move length.
        if (index < 2)
            mono_field_set_value(hit, field, objects[index]);
        else if (index < 6)
            mono_field_set_value(hit, field, const_cast<void*>(values[index - 2]));
        else if (mono_type_is_reference(mono_field_get_type(field)))
            mono_field_set_value(hit, field, nullptr);
        else
            mono_field_set_value(hit, field, const_cast<uint64_t*>(zero));
        if (++index == 7)
            break;
    }
    return hit;
}

uint32_t LayerCollisionMask(const Orrex::GameObject& gameObject)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const uint32_t layer = gameObject.GetLayer();
    // Without a manager, or with a layer that has no row in the matrix, every bit is set and no
    // layer is masked out.
    if (manager == nullptr || layer >= manager->GetLayerCollisionMatrix().size())
        return 0xFFFFFFFFu;
    return manager->GetLayerCollisionMatrix()[layer];
}
} // namespace

CharacterController::CharacterController(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Controller(nullptr), m_MinMoveDistance(0.0f), m_SkinWidth(0.08f), m_SlopeLimit(45.0f),
      m_StepOffset(0.3f), m_Height(2.0f), m_Radius(0.3f), m_Center(0.0f, 0.0f, 0.0f), m_DetectCollisions(true),
      m_FallSpeed(0.0f), m_Velocity(0.0f, 0.0f, 0.0f), m_GroundedMoveSpeed(0.0f, 0.0f, 0.0f), m_CollisionFlags(0),
      m_ControllerNode(this)
{
}

CharacterController::~CharacterController()
{
    Cleanup();
}

void CharacterController::Reset()
{
    Super::Reset();
    // The fields are written directly, so a live kit controller does not see these values until it
    // is resized or made anew. ResetHook goes through the setters instead.
    m_Center = Vector3f(0.0f, 0.0f, 0.0f);
    m_MinMoveDistance = 0.0f;
    m_SkinWidth = 0.08f;
    m_Height = 2.0f;
    m_StepOffset = 0.3f;
    m_Radius = 0.3f;
    m_SlopeLimit = 45.0f;
}

void CharacterController::ResetHook()
{
    AABB bounds;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && CalculateLocalAABB(*gameObject, bounds))
    {
        const Vector3f& c = bounds.m_Center;
        const Vector3f& e = bounds.m_Extent;
        // The capsule is measured from the local origin to the far side of the bounds, since
        // m_Center is not moved. Bounds centred at (0, 0.5, 0) with extents (0.5, 1, 0.5) give
        // radius 0.5 and height 2 * 1.5 = 3.
        SetRadius(std::max(c.x + e.x, c.z + e.z));
        SetHeight(2.0f * (c.y + e.y));
        return;
    }
    SetRadius(0.5f);
    SetHeight(2.0f);
}

void CharacterController::PostLoad(int mode)
{
    if (IsGameObjectActive())
        Create(nullptr);
    Super::PostLoad(mode);
}

float CharacterController::GetScaledRadius() const
{
    return ScaledCapsuleRadius(m_Radius, GetWorldScale());
}

float CharacterController::GetScaledHeight() const
{
    return ScaledCapsuleHeight(m_Radius, m_Height, GetWorldScale());
}

Vector3f CharacterController::WorldCenter() const
{
    const Transform* transform = GetTransform();
    return transform != nullptr ? transform->TransformPoint(m_Center) : m_Center;
}

void CharacterController::Create(Rigidbody*)
{
    PhysicsKitScene* scene = GetDynamicsScene();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    // Returning here leaves an existing controller as it is; the old one is released further down,
    // once a new one can be attempted.
    if (g_ControllerManager == nullptr || scene == nullptr || gameObject == nullptr || GetTransform() == nullptr)
        return;
    PhysicsKitCapsuleControllerDesc desc;
    // The kit receives the limit as a cosine: 45 degrees becomes about 0.707, and steeper limits
    // give smaller values. Past 90 degrees the cosine turns negative, so 120 degrees is passed as
    // 0.
    desc.slopeLimit = std::max(0.0f, std::cos(m_SlopeLimit * kDegreesToRadians));
    desc.skinWidth = m_SkinWidth;
    desc.stepOffset = m_StepOffset;
    desc.radius = GetScaledRadius();
    desc.height = GetScaledHeight();
    desc.callback = &g_HitReport;
    desc.interactionFlag = kInteractionUseFilter;
    desc.userData = this;
    desc.position = ToExtended(WorldCenter());
    if (m_Controller != nullptr)
    {
        // The shape belongs to the old controller's actor, so both pointers are cleared together
        // before the new controller is made.
        g_ControllerManager->releaseController(*m_Controller);
        m_Controller = nullptr;
        m_Shape = nullptr;
    }
    // The kit refuses what it cannot build; the component then has none.
    m_Controller = g_ControllerManager->createController(scene, desc);
    if (m_Controller == nullptr)
    {
        // After a failed rebuild the node may still be listed from the previous controller.
        // UpdateControllers uses m_Controller of listed components without a check, so the node
        // has to leave.
        m_ControllerNode.RemoveFromList();
        return;
    }
    m_Shape = m_Controller->getActor()->getShapes()[0];
    // Hits against this capsule find the component through the shape's user data, while the hit
    // report finds the moving one through the controller's.
    m_Shape->userData = this;
    m_Shape->setGroup(int(gameObject->GetLayer()));
    m_Controller->setCollision(m_DetectCollisions);
    g_LiveControllers.push_back(m_ControllerNode);
    SupportedMessagesDidChange(gameObject->GetSupportedMessages());
}

void CharacterController::Cleanup()
{
    if (m_Controller == nullptr)
        return;
    // The controller is given back just while the manager exists. ReleaseControllerManager has
    // already cleared m_Controller in listed components, so their later cleanup ends at the check
    // above.
    if (g_ControllerManager != nullptr)
        g_ControllerManager->releaseController(*m_Controller);
    m_Controller = nullptr;
    m_ControllerNode.RemoveFromList();
    m_Shape = nullptr;
}

void CharacterController::ResizeController()
{
    // Needs a live controller. Both sizes are set because a new radius also changes the distance
    // between the cap centres.
    m_Controller->setRadius(GetScaledRadius());
    m_Controller->setHeight(GetScaledHeight());
}

void CharacterController::ScaleChanged()
{
    if (m_Controller != nullptr)
        ResizeController();
}

void CharacterController::TransformChanged(int mask)
{
    Collider::TransformChanged(mask);
    if (m_Controller == nullptr)
        return;
    if ((mask & kScaleChanged) != 0)
        ResizeController();
    if ((mask & kPositionChanged) != 0)
    {
        // A position set from outside carries the capsule along and ends the current fall, so
        // SimpleMove starts again from zero speed.
        m_Controller->setPosition(ToExtended(WorldCenter()));
        m_FallSpeed = 0.0f;
    }
}

AABB CharacterController::GetBounds() const
{
    if (m_Controller == nullptr)
        return Collider::GetBounds();
    const Vector3f s = GetWorldScale();
    // Takes the largest of all three scales, unlike GetScaledRadius, which leaves Y out. Radius
    // 0.3 under scale (1, 2, 1) gives extents of 0.6, though the capsule's radius stays 0.3.
    const float scale = std::max(std::fabs(s.x), std::max(std::fabs(s.y), std::fabs(s.z)));
    const float extent = std::max(kMinimumSize, std::fabs(m_Radius * scale));
    return AABB(WorldCenter(), Vector3f(extent, extent, extent));
}

int CharacterController::Move(const Vector3f& displacement)
{
    if (m_Controller == nullptr)
        return 0;
    // Held by value so that it still has the position from before the sweep when the velocity is
    // worked out.
    const PhysicsKitExtendedVec3 old = m_Controller->getPosition();
    m_Controller->reportSceneChanged();
    uint32_t flags = 0;
    m_Controller->move(ToKit(displacement), LayerCollisionMask(*GetGameObjectPtr()), m_MinMoveDistance, flags, 1.0f,
                       nullptr);

    // Moves made from inside the messages collect their own hits.
    const bool wasBlocked = Object::IsImmediateDestroyBlocked();
    // Scripts run in the loop below, and m_Controller is read after each message, so this object
    // must outlast them. The earlier setting is put back on both ways out, which keeps a nested
    // Move from lifting the block of the outer one.
    Object::SetImmediateDestroyBlocked(true);
    std::vector<ControllerHitRecord> hits;
    // Swapping leaves the shared vector empty. A nested Move would otherwise append to the vector
    // being walked and could invalidate the loop's iterators.
    hits.swap(g_HitReport.records);
    for (const ControllerHitRecord& record : hits)
    {
        if (MonoObject* hit = NewManagedHit(*this, record))
            SendMessage(kOnControllerColliderHit, MessagePayload::Pointer(kMessageParameterControllerHit, hit));
        // A script disabled or destroyed the controller: the rest is dropped.
        if (m_Controller == nullptr)
        {
            Object::SetImmediateDestroyBlocked(wasBlocked);
            // The caller still gets this move's flags, but the stored flags, the velocity and the
            // transform are not updated.
            return int(flags);
        }
    }
    Object::SetImmediateDestroyBlocked(wasBlocked);

    // Stored after the messages, so a script that asks IsGrounded while handling a hit does not
    // yet see this move's result.
    m_CollisionFlags = flags;
    // Landing ends a fall, but an upward speed is kept.
    if ((flags & kGrounded) != 0 && m_FallSpeed < 0.0f)
        m_FallSpeed = 0.0f;
    const PhysicsKitExtendedVec3& now = m_Controller->getPosition();
    const float inverse = GetTimeManager().GetInvDeltaTime();
    // This is the distance really covered, not the one asked for, so a blocked move shows as
    // slower. Moving 0.1 with an inverse delta time of 50 gives 5. The subtraction comes before
    // the narrowing to float, which keeps small steps exact far from the origin.
    m_Velocity = Vector3f(float(now.x - old.x) * inverse, float(now.y - old.y) * inverse,
                          float(now.z - old.z) * inverse);
    Transform& transform = *GetTransform();
    // The kit position is the capsule's centre, so the centre's world offset is taken off. With
    // m_Center (0, 1, 0), no rotation and unit scale, a capsule at height 3 puts the transform at
    // height 2.
    const Vector3f offset = WorldCenter() - transform.GetPosition();
    transform.SetPositionWithoutNotification(Vector3f((float)now.x, (float)now.y, (float)now.z) - offset);
    return int(flags);
}

bool CharacterController::SimpleMove(const Vector3f& speed)
{
    const float dt = GetTimeManager().GetDeltaTime();
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    // Fall speed builds up over calls: gravity -9.81 and a step of 0.02 add -0.1962. Without a
    // physics manager nothing is added.
    m_FallSpeed += dt * (manager != nullptr ? manager->GetGravity().y : 0.0f);
    Vector3f velocity;
    if ((m_CollisionFlags & kGrounded) != 0)
    {
        // The vertical part of speed is ignored in favour of the fall speed. Once off the ground,
        // the horizontal speed of the last grounded call is reused, so the argument has no effect
        // in the air.
        m_GroundedMoveSpeed = Vector3f(speed.x, m_FallSpeed, speed.z);
        velocity = m_GroundedMoveSpeed;
    }
    else
        velocity = Vector3f(m_GroundedMoveSpeed.x, m_FallSpeed, m_GroundedMoveSpeed.z);
    return (Move(velocity * dt) & kGrounded) != 0;
}

void CharacterController::SetSlopeLimit(float degrees)
{
    m_SlopeLimit = degrees;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetStepOffset(float offset)
{
    m_StepOffset = offset;
    if (m_Controller != nullptr)
        m_Controller->setStepOffset(offset);
}

void CharacterController::SetCenter(const Vector3f& center)
{
    m_Center = center;
    if (m_Controller != nullptr)
        Create(nullptr);
}

void CharacterController::SetHeight(float height)
{
    m_Height = height;
    if (m_Controller != nullptr)
        ResizeController();
}

void CharacterController::SetRadius(float radius)
{
    m_Radius = radius;
    if (m_Controller != nullptr)
        ResizeController();
}

void CharacterController::SetDetectCollisions(bool detect)
{
    m_DetectCollisions = detect;
    if (m_Controller != nullptr)
        m_Controller->setCollision(detect);
}

void CharacterController::UpdateControllers()
{
    if (g_ControllerManager == nullptr)
        return;
    MessageHandler& handler = GetMessageHandler();
    // SetPosition below would otherwise come back through TransformChanged, which sets the kit
    // position again and zeroes the fall speed. The message must be switched on again at the end,
    // so the loop skips a component rather than returning.
    handler.SetMessageEnabled(ClassID::CharacterController, kOnTransformChanged.messageID, false);
    g_ControllerManager->updateControllers();
    for (ListNode<CharacterController>& node : g_LiveControllers)
    {
        CharacterController& controller = *node.GetData();
        Transform* transform = controller.GetTransform();
        if (transform == nullptr)
            continue;
        const PhysicsKitExtendedVec3& at = controller.m_Controller->getPosition();
        // The same offset as in Move with its sign turned, and therefore added. With m_Center (0,
        // 1, 0) and an unrotated scale of 2 it is (0, -2, 0).
        const Vector3f offset = transform->TransformPoint(-controller.m_Center) - transform->GetPosition();
        transform->SetPosition(Vector3f((float)at.x, (float)at.y, (float)at.z) + offset);
    }
    handler.SetMessageEnabled(ClassID::CharacterController, kOnTransformChanged.messageID, true);
}

void CharacterController::CreateControllerManager()
{
    if (g_ControllerManager == nullptr)
        g_ControllerManager = ::CreateControllerManager(&g_ControllerAllocator);
}

void CharacterController::ReleaseControllerManager()
{
    if (g_ControllerManager == nullptr)
        return;
    // Components outliving physics keep no pointer into the released kit.
    while (!g_LiveControllers.empty())
    {
        CharacterController& controller = *g_LiveControllers.front().GetData();
        controller.m_Controller = nullptr;
        controller.m_Shape = nullptr;
        // Taking the node out is what lets the loop end, as it works on the front until the list
        // is empty.
        controller.m_ControllerNode.RemoveFromList();
    }
    ::ReleaseControllerManager(*g_ControllerManager);
    g_ControllerManager = nullptr;
}

PhysicsKitControllerManager* CharacterController::GetControllerManager()
{
    return g_ControllerManager;
}
