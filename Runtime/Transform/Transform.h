#pragma once
// Transform (class 4): a game object's place in the scene hierarchy. It holds
// rotation, position and scale relative to its father, its children in the
// order they were attached, and one cached local-to-world matrix with its
// transform type. World values are computed by walking the fathers; every
// change goes out as "OnTransformChanged" with a change mask (to the game
// object only when some component listens) and clears the matrix caches of
// the transform and all its descendants. Main thread only; nothing is locked.

#include "Runtime/Core/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/SerializedLinks.h"
#include "Runtime/BaseClasses/TaggedObjectPtr.h"
#include "Runtime/Math/TransformType.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>


// Change-mask bits of "OnTransformChanged".
enum TransformChangeMask
{
    kPositionChanged = 1,
    kRotationChanged = 2,
    kScaleChanged = 8,
    kParentingChanged = 32,
};

class Transform : public Orrex::Component
{
public:
    DECLARE_OBJECT_CLASS(Transform, Orrex::Component)

    // SetParent flags.
    enum
    {
        kWorldPositionStays = 1,
        kAllowParentingFromPrefab = 4,
    };
    typedef vector_labeled<TaggedObjectPtr<Transform>, kMemTransform> TransformComList;

    Transform(MemLabelId label, ObjectCreationMode mode);

    // After the Component part: "m_LocalRotation", "m_LocalPosition",
    // "m_LocalScale", then (not in clone copies) "m_Children" and "m_Father".
    DECLARE_OBJECT_SERIALIZE()

    // Clears the caches of the hierarchy below; without mode bit 1 (not a load)
    // also recomputes the type and sends mask 11.
    void PostLoad(int mode) override;
    // Invalid numbers become 0; the father and children links are repaired.
    void CheckConsistency() override;
    // The father lists this transform (it is added when not), and each child
    // exists, names this one as its father and is listed once (else it is
    // dropped, logged). Run by PostLoad too.
    void CheckHierarchyLinks();
    // Identity rotation, zero position, unit scale; mask 43.
    void Reset() override;
    // 8 when a component of the game object handles "OnTransformChanged".
    uint32_t GetSupportedMessages() override;

    // --- Local values ---
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    // Degrees.
    Vector3f GetLocalEulerAngles() const;
    void SetLocalPosition(const Vector3f& position);
    // Stored as given.
    void SetLocalRotation(const Quaternionf& rotation);
    void SetLocalRotationSafe(const Quaternionf& rotation);
    // Degrees.
    void SetLocalEulerAngles(const Vector3f& degrees);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    int GetLocalTransformType() const { return m_InternalTransformType; }

    // --- World values ---
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    void SetPosition(const Vector3f& position);
    // Stores only: no message, the cache is left as it is.
    void SetPositionWithoutNotification(const Vector3f& position);
    Vector3f GetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset) const;
    void SetPositionWithLocalOffset(const Vector3f& position, const Vector3f& localOffset);
    void SetRotation(const Quaternionf& rotation);
    void SetRotationSafe(const Quaternionf& rotation);
    // One message (mask 3).
    void SetPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetPositionAndRotationWithoutNotification(const Vector3f& position, const Quaternionf& rotation);

    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    // Radians; axes of squared length 0.00001 or less do nothing.
    void RotateAroundLocal(const Vector3f& localAxis, float angle);
    void RotateAround(const Vector3f& worldAxis, float angle);

    Matrix3x3f GetWorldRotationAndScale() const;
    void SetWorldRotationAndScale(const Matrix3x3f& worldRotationAndScale);
    Matrix3x3f GetWorldScale() const;
    Vector3f GetWorldScaleLossy() const;

    // --- Hierarchy ---
    // Null detaches. False (nothing changed) for a destroyed game object on
    // either side, a cycle, and a prefab without kAllowParentingFromPrefab.
    bool SetParent(Transform* newFather, int flags = kWorldPositionStays);
    Transform* GetParent() const { return m_Father.Resolve(); }
    // Leaves m_Father as it is; game-object destruction uses it.
    void RemoveFromParent();
    int GetHierarchyChildCount() const override { return GetChildrenCount(); }
    Orrex::GameObject* GetHierarchyChildGameObject(int index) const override
    {
        Transform* child = GetChild(index);
        return child != nullptr ? child->GetGameObjectPtr() : nullptr;
    }
    void RemoveFromHierarchyParent() override { RemoveFromParent(); }
    int GetChildrenCount() const { return int(m_Children.size()); }
    // Null for an entry whose transform names another father: walks down a
    // stored hierarchy whose lists disagree would otherwise go round a loop.
    Transform* GetChild(int index) const
    {
        Transform* child = m_Children[index].Resolve();
        return child != nullptr && child->m_Father.GetInstanceID() == GetInstanceID() ? child : nullptr;
    }
    // The index of the first entry that resolves to child; GetChildrenCount() when none.
    int FindChild(const Transform* child) const;
    // Cloning builds a copy's hierarchy directly: count children of none,
    // then each set once, which also makes this transform the child's
    // father. No messages; world values are not kept.
    void ResizeChildrenForCloning(int count);
    void SetChildForCloning(int index, Transform& child);
    // true for this transform and its ancestors.
    bool IsChildOf(const Transform& ancestor) const;
    Transform& GetRoot();
    int GetDepth() const;
    // This game object first, then every descendant depth first.
    void SendMessageToHierarchy(const MessageIdentifier& message, const MessagePayload& payload);
    // Relative ("a/b", "../b"), or from the roots with a leading '/'. Null when
    // nothing matches or the search nests deeper than 2000 calls.
    static Transform* FindByPath(Transform& transform, const char* path);

    // Clears the cache of this transform; sends "OnTransformChanged" when a
    // component of the game object listens; children get mask | 1.
    void SendTransformChanged(int mask);
    // After every change of the local scale.
    void UpdateTransformType();

    // --- Matrices (TransformMatrices.cpp) ---
    Matrix4x4f GetLocalToWorldMatrix() const;
    // Cached: each uncached level is computed once, top-down.
    Matrix4x4f GetLocalToWorldMatrixAndType(int& type) const;
    // Uncached ancestors are not cached; returns the raw OR of the types.
    int CalculateLocalToWorldMatrix(Matrix4x4f& matrix) const;
    // For renderers: with non-uniform scale the scale goes into scaleMatrix.
    int GetLocalToWorldMatrixSeparateScale(Matrix4x4f& matrix, Matrix4x4f& scaleMatrix, float& uniformScale) const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetWorldScaleMatrix() const;
    int GetPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const;
    bool HasValidCachedMatrix() const { return m_HasCachedMatrix != 0; }

protected:
    // Frees the children list; the father and the children are not touched.
    ~Transform() override;

private:
    void CutLoopBackToAncestor();
    static constexpr int kMatrixCacheDepth = 31;

    void ClearCachedMatrices();
    // A point of this transform's space in its father's space; every world
    // position is this step repeated up the chain.
    Vector3f TransformPointToFather(const Vector3f& point) const
    {
        return RotateVector(m_LocalRotation, Scale(point, m_LocalScale)) + m_LocalPosition;
    }
    // World position and rotation in one walk; returns the raw OR of the
    // local types along the chain.
    int AccumulateWorldPose(Vector3f& position, Quaternionf& rotation) const;
    Matrix4x4f GetLocalMatrix() const;
    Vector3f WorldToLocalPosition(const Vector3f& position) const;
    Quaternionf WorldToLocalRotation(const Quaternionf& rotation) const;
    int FinishTransformType(int type) const;
    // 1 / x per component; 0 for magnitudes of 0.00001 or less.
    static Vector3f InverseScaleSafe(const Vector3f& scale);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    // The reading operations fill the cache.
    mutable Matrix4x4f m_CachedLocalToWorld;
    mutable uint8_t m_CachedWorldTransformType;
    mutable uint8_t m_HasCachedMatrix;
    uint8_t m_InternalTransformType;
    mutable TransformComList m_Children;
    mutable TaggedObjectPtr<Transform> m_Father;
};

// The first active game object whose name starts the path (tagged ones
// first), searched on with FindByPath; a leading '/' allows roots only.
Transform* FindGameObjectByPath(const char* path);

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", 0x800);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", 0x800);
    transfer.Transfer(m_LocalScale, "m_LocalScale", 0x800);
    UpdateTransformType();
    if ((transfer.GetFlags() & kCloningCopy) != 0)
        return;

    vector_labeled<PPtr<Transform>, kMemTransform> children;
    children.reserve(m_Children.size());
    for (const TaggedObjectPtr<Transform>& child : m_Children)
        children.push_back(PPtr<Transform>(child.GetInstanceID()));
    transfer.Transfer(children, "m_Children", kStrongObjectLinkMetaFlags);
    m_Children.resize(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        StoreTransferredLink(m_Children[i], children[i]);

    PPtr<Transform> father(m_Father.GetInstanceID());
    transfer.Transfer(father, "m_Father", kFatherLinkMetaFlags);
    StoreTransferredLink(m_Father, father);
}
