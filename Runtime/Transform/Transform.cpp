#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <cmath>
#include <unordered_set>

IMPLEMENT_CLASS(Transform)
IMPLEMENT_OBJECT_SERIALIZE(Transform)

// A member of the game object, defined with the class it returns.
Transform* Orrex::GameObject::GetTransformComponent() const
{
    return static_cast<Transform*>(FindComponentOfExactClass(ClassID::Transform));
}

using Orrex::GameObject;

namespace
{
const float kScaleTypeEpsilon = 0.0001f;
const float kAxisEpsilon = 0.00001f;
const float kRadiansToDegrees = 0.5f / kPI * 360.0f;

float FiniteOrZero(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}
} // namespace

Transform::Transform(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode)
    , m_CachedWorldTransformType(kNoScaleTransform)
    , m_HasCachedMatrix(0)
    , m_InternalTransformType(kNoScaleTransform)
{
}

namespace
{
// The live transform a link names, without resolving it (which could load
// an object from its file).
Transform* LiveLinkTarget(const TaggedObjectPtr<Transform>& link)
{
    if (link.IsResolved())
        return reinterpret_cast<Transform*>(link.GetWord());
    return DynamicObjectCast<Transform>(Object::FindByInstanceIDNoLock(link.GetInstanceID()));
}
} // namespace

Transform::~Transform()
{
    // Deleted while still linked (the clean-up deletes what came from files
    // as it is; links that disagreed may leave a transform out of its game
    // object): no father or child keeps a pointer to it.
    const int instanceID = GetInstanceID();
    if (Transform* father = LiveLinkTarget(m_Father))
    {
        TransformComList& siblings = father->m_Children;
        for (size_t i = siblings.size(); i-- > 0;)
            if (siblings[i].GetWord() == reinterpret_cast<uintptr_t>(this) ||
                (!siblings[i].IsResolved() && siblings[i].GetInstanceID() == instanceID))
                siblings.erase(siblings.begin() + i);
    }
    for (const TaggedObjectPtr<Transform>& entry : m_Children)
    {
        Transform* child = LiveLinkTarget(entry);
        if (child != nullptr && child->m_Father.GetWord() == reinterpret_cast<uintptr_t>(this))
            child->m_Father = TaggedObjectPtr<Transform>();
    }
}

void Transform::UpdateTransformType()
{
    const float x = m_LocalScale.x, y = m_LocalScale.y, z = m_LocalScale.z;
    // Written so that any NaN falls through to the non-uniform case.
    if (std::fabs(x - y) < kScaleTypeEpsilon && std::fabs(y - z) < kScaleTypeEpsilon)
    {
        if (std::fabs(x - 1.0f) < kScaleTypeEpsilon)
            m_InternalTransformType = kNoScaleTransform;
        else if (x > 0.0f)
            m_InternalTransformType = kUniformScaleTransform;
        else
            m_InternalTransformType = kNonUniformScaleTransform | kOddNegativeScaleTransform;
        return;
    }
    m_InternalTransformType = kNonUniformScaleTransform;
    if (x <= 0.0f || y <= 0.0f || z <= 0.0f)
        m_InternalTransformType |= kOddNegativeScaleTransform;
}

void Transform::ClearCachedMatrices()
{
    m_HasCachedMatrix = 0;
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (Transform* child = GetChild(i))
            child->ClearCachedMatrices();
}

void Transform::SendTransformChanged(int mask)
{
    m_HasCachedMatrix = 0;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && (gameObject->GetSupportedMessages() & Orrex::kHandlesTransformChanged) != 0)
        gameObject->SendMessage(kOnTransformChanged, MessagePayload::Int(mask));
    for (int i = 0; i < GetChildrenCount(); ++i)
        if (Transform* child = GetChild(i))
            child->SendTransformChanged(mask | kPositionChanged);
}

uint32_t Transform::GetSupportedMessages()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged))
        return Orrex::kHandlesTransformChanged;
    return 0;
}

void Transform::PostLoad(int mode)
{
    Super::PostLoad(mode);
    // Walkers up and down the hierarchy (destroying among them) trust the
    // stored links; a file whose links loop back or disagree must not reach
    // them.
    CutLoopBackToAncestor();
    CheckHierarchyLinks();
    ClearCachedMatrices();
    if ((mode & 1) == 0)
    {
        UpdateTransformType();
        SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
    }
}

void Transform::Reset()
{
    Super::Reset();
    m_LocalRotation = Quaternionf::identity;
    m_LocalPosition = Vector3f::zero;
    m_LocalScale = Vector3f::one;
    UpdateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged | kParentingChanged);
}

void Transform::CheckConsistency()
{
    Super::CheckConsistency();
    for (int i = 0; i < 4; ++i)
        m_LocalRotation[i] = FiniteOrZero(m_LocalRotation[i]);
    for (int i = 0; i < 3; ++i)
    {
        m_LocalPosition[i] = FiniteOrZero(m_LocalPosition[i]);
        m_LocalScale[i] = FiniteOrZero(m_LocalScale[i]);
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    UpdateTransformType();

    CutLoopBackToAncestor();
    CheckHierarchyLinks();
}

void Transform::CheckHierarchyLinks()
{
    if (Transform* father = GetParent())
        if (father->FindChild(this) == father->GetChildrenCount())
            father->m_Children.push_back(TaggedObjectPtr<Transform>(this));

    for (size_t i = 0; i < m_Children.size();)
    {
        Transform* child = m_Children[i].Resolve();
        if (child == nullptr)
        {
            ErrorStringWithInstanceID("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            Object::NoteRepairedAsLoaded(GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
        }
        else if (child->GetParent() != this)
        {
            ErrorStringWithInstanceID("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            Object::NoteRepairedAsLoaded(GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
        }
        else if (FindChild(child) < int(i))
        {
            ErrorStringWithInstanceID("CheckConsistency: Transform child is listed twice", child->GetInstanceID());
            Object::NoteRepairedAsLoaded(GetInstanceID());
            m_Children.erase(m_Children.begin() + i);
        }
        else
        {
            ++i;
        }
    }
}

void Transform::CutLoopBackToAncestor()
{
    // A stored hierarchy can loop back on itself; every walk up or down it
    // would then never end. Two-speed walk first, so a sound chain costs no
    // allocation.
    Transform* slow = this;
    Transform* fast = this;
    bool loops = false;
    while (fast != nullptr && (fast = fast->GetParent()) != nullptr)
    {
        fast = fast->GetParent();
        slow = slow->GetParent();
        if (fast == slow)
        {
            loops = true;
            break;
        }
    }
    if (!loops)
        return;

    // Cut the link that closes the loop.
    std::unordered_set<const Transform*> seen;
    for (Transform* t = this; t != nullptr; t = t->GetParent())
    {
        seen.insert(t);
        Transform* father = t->GetParent();
        if (father != nullptr && seen.count(father) != 0)
        {
            ErrorStringWithInstanceID("CheckConsistency: Transform is its own ancestor; it is taken from its parent",
                                      t->GetInstanceID());
            Object::NoteRepairedAsLoaded(t->GetInstanceID());
            t->RemoveFromParent();
            t->m_Father.SetObject(nullptr);
            return;
        }
    }
}

// --- Local values ---

Vector3f Transform::GetLocalEulerAngles() const
{
    return QuaternionToEuler(NormalizeSafe(m_LocalRotation)) * kRadiansToDegrees;
}

void Transform::SetLocalPosition(const Vector3f& position)
{
    m_LocalPosition = position;
    SendTransformChanged(kPositionChanged);
}

void Transform::SetLocalRotation(const Quaternionf& rotation)
{
    m_LocalRotation = rotation;
    SendTransformChanged(kRotationChanged);
}

void Transform::SetLocalRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeSafe(rotation));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees)
{
    SetLocalRotationSafe(EulerToQuaternion(degrees * DegreesToRadians(1.0f)));
}

void Transform::SetLocalScale(const Vector3f& scale)
{
    m_LocalScale = scale;
    UpdateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

void Transform::SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    m_LocalRotation = NormalizeSafe(rotation);
    m_LocalPosition = position;
    m_LocalScale = scale;
    UpdateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

// --- World values ---

Vector3f Transform::GetPosition() const
{
    Vector3f position = m_LocalPosition;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        position = ancestor->TransformPointToFather(position);
    return position;
}

Quaternionf Transform::GetRotation() const
{
    Quaternionf rotation = m_LocalRotation;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
        rotation = ancestor->m_LocalRotation * rotation;
    return rotation;
}

int Transform::AccumulateWorldPose(Vector3f& position, Quaternionf& rotation) const
{
    position = m_LocalPosition;
    rotation = m_LocalRotation;
    int type = m_InternalTransformType;
    for (const Transform* ancestor = GetParent(); ancestor != nullptr; ancestor = ancestor->GetParent())
    {
        position = ancestor->TransformPointToFather(position);
        rotation = ancestor->m_LocalRotation * rotation;
        type |= ancestor->m_InternalTransformType;
    }
    return type;
}

void Transform::GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const
{
    AccumulateWorldPose(position, rotation);
}

Vector3f Transform::WorldToLocalPosition(const Vector3f& position) const
{
    const Transform* father = GetParent();
    return father != nullptr ? father->InverseTransformPoint(position) : position;
}

Quaternionf Transform::WorldToLocalRotation(const Quaternionf& rotation) const
{
    const Transform* father = GetParent();
    return father != nullptr ? Inverse(father->GetRotation()) * rotation : rotation;
}

void Transform::SetPosition(const Vector3f& position)
{
    SetLocalPosition(WorldToLocalPosition(position));
}

void Transform::SetPositionWithoutNotification(const Vector3f& position)
{
    m_LocalPosition = WorldToLocalPosition(position);
}

Vector3f Transform::GetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset) const
{
    return position + (TransformPoint(localOffset) - GetPosition());
}

void Transform::SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset)
{
    SetPosition(GetPositionWithLocalOffset(position, localOffset));
}

void Transform::SetRotation(const Quaternionf& rotation)
{
    SetLocalRotation(WorldToLocalRotation(rotation));
}

void Transform::SetRotationSafe(const Quaternionf& rotation)
{
    SetLocalRotation(NormalizeSafe(WorldToLocalRotation(rotation)));
}

void Transform::SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation)
{
    SetPositionAndRotationWithoutNotification(position, rotation);
    SendTransformChanged(kPositionChanged | kRotationChanged);
}

void Transform::SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation)
{
    m_LocalPosition = WorldToLocalPosition(position);
    m_LocalRotation = NormalizeSafe(WorldToLocalRotation(rotation));
}

Vector3f Transform::TransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    for (const Transform* t = this; t != nullptr; t = t->GetParent())
        result = t->TransformPointToFather(result);
    return result;
}

Vector3f Transform::InverseTransformPoint(const Vector3f& point) const
{
    Vector3f result = point;
    if (const Transform* father = GetParent())
        result = father->InverseTransformPoint(result);
    result -= m_LocalPosition;
    result = RotateVector(Inverse(m_LocalRotation), result);
    if (m_InternalTransformType != kNoScaleTransform)
        result = Scale(result, InverseScaleSafe(m_LocalScale));
    return result;
}

Vector3f Transform::TransformDirection(const Vector3f& direction) const
{
    return RotateVector(GetRotation(), direction);
}

Vector3f Transform::InverseTransformDirection(const Vector3f& direction) const
{
    return RotateVector(Inverse(GetRotation()), direction);
}

void Transform::RotateAroundLocal(const Vector3f& localAxis, float angle)
{
    if (SqrMagnitude(localAxis) <= kAxisEpsilon)
        return;
    m_LocalRotation = Normalize(AxisAngleToQuaternion(Normalize(localAxis), angle) * m_LocalRotation);
    SendTransformChanged(kRotationChanged);
}

void Transform::RotateAround(const Vector3f& worldAxis, float angle)
{
    const Vector3f localAxis = InverseTransformDirection(worldAxis);
    if (SqrMagnitude(localAxis) <= kAxisEpsilon)
        return;
    m_LocalRotation = Normalize(m_LocalRotation * AxisAngleToQuaternion(Normalize(localAxis), angle));
    SendTransformChanged(kRotationChanged);
}

Matrix3x3f Transform::GetWorldRotationAndScale() const
{
    Matrix3x3f result;
    if (const Transform* father = GetParent())
        result = father->GetWorldRotationAndScale();
    else
        result.SetIdentity();
    Matrix3x3f rotation;
    QuaternionToMatrix3x3(m_LocalRotation, rotation);
    Matrix3x3f scale;
    scale.SetScale(m_LocalScale);
    result *= rotation;
    result *= scale;
    return result;
}

void Transform::SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale)
{
    m_LocalScale = Vector3f::one;
    Matrix3x3f inverse = GetWorldRotationAndScale();
    inverse.Invert();
    inverse *= worldRotationAndScale;
    m_LocalScale = Vector3f(inverse[0], inverse[4], inverse[8]);
    UpdateTransformType();
    SendTransformChanged(kPositionChanged | kRotationChanged | kScaleChanged);
}

Matrix3x3f Transform::GetWorldScale() const
{
    Matrix3x3f result;
    QuaternionToMatrix3x3(Inverse(GetRotation()), result);
    result *= GetWorldRotationAndScale();
    return result;
}

Vector3f Transform::GetWorldScaleLossy() const
{
    const Matrix3x3f scale = GetWorldScale();
    return Vector3f(scale[0], scale[4], scale[8]);
}

Vector3f Transform::InverseScaleSafe(const Vector3f& scale)
{
    Vector3f result;
    for (int i = 0; i < 3; ++i)
        result[i] = std::fabs(scale[i]) > kAxisEpsilon ? 1.0f / scale[i] : 0.0f;
    return result;
}
