/*
 * Binds the curves of every state's clip to objects below the game object. A rebuild first
 * resolves each distinct curve key to one entry in m_BoundTargets, then gives every state a table
 * with one slot per target, so a single index finds both a target and the curve that drives it in
 * each state. Both passes go through the same key map, which keeps their indices in step. Bound
 * objects are watched for destruction, and losing one drops all bindings and marks them dirty.
 */
#include "Runtime/Animation/AnimationBinding.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Core/Utilities/BindingStringHash.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

// XORs the path hash, attribute hash and class ID. Results 0 and 1 are raised to 2, because bind
// reads a stored 0 as a hash not computed yet.
uint32_t BindingKeyHash(const char* path, const char* attribute, int classID)
{
    const uint32_t hash = BindingStringHash(path) ^ BindingStringHash(attribute) ^ static_cast<uint32_t>(classID);
    return hash < 2 ? 2 : hash;
}

namespace
{
// Indexed by the kBound constants for rotation, position and scale, so the order here must match
// their values.
const char* const kTransformAttributes[] = {nullptr, nullptr, "m_LocalRotation", "m_LocalPosition", "m_LocalScale"};

// Compares prefixes only, so an attribute with a suffix such as "m_LocalPosition.x" also matches.
// The bits are ORed into m_ChannelMask: bound position and rotation give 3, and scale as well
// gives 11.
int ChannelBits(const char* attribute)
{
    if (std::strncmp(attribute, "m_LocalRotation", 15) == 0)
        return 2;
    if (std::strncmp(attribute, "m_LocalPosition", 15) == 0)
        return 1;
    if (std::strncmp(attribute, "m_LocalScale", 12) == 0)
        return 8;
    return 0;
}

// Drops all bindings rather than one, since erasing a single target would shift the indices that
// every curve table relies on.
void OnBoundComponentDestroyed(Object*, void* userData)
{
    static_cast<Animation*>(userData)->ClearBindings();
}
} // namespace

void Animation::ClearBindings()
{
    // When several targets are destroyed in turn, the first call empties the lists and later ones
    // return here.
    if (m_BoundTargets.empty() && m_AnimatedRoots.empty() && m_MaterialBindings.empty())
        return;
    RemoveBindingObservers();
    m_BoundTargets.clear();
    m_MaterialBindings.clear();
    m_AnimatedRoots.clear();
    m_ChannelMask = 0;
    m_BlendCacheCount = 0;
    for (AnimationState* state : m_States)
        state->FreeCurveTable();
    m_DirtyBits |= kRebindDirty;
}

// The receivers were registered with this animation as user data, so removing by that pointer
// leaves other animations' receivers alone.
void Animation::RemoveBindingObservers()
{
    if (m_BindingsObserved)
        if (NotificationManager* notifications = GetNotificationManager())
            notifications->RemoveAllReceiversWithData(kOnDestroyedComponent, this);
    m_BindingsObserved = false;
}

void Animation::RebuildBindings()
{
    RemoveBindingObservers();
    m_BoundTargets.clear();
    m_MaterialBindings.clear();
    m_AnimatedRoots.clear();
    m_ChannelMask = 0;
    m_BlendCacheCount = 0;
    // Cleared before the early return below, so a missing root transform leaves empty bindings and
    // no pending rebind.
    m_DirtyBits &= ~kRebindDirty;
    for (AnimationState* state : m_States)
        state->FreeCurveTable();
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (root == nullptr)
        return;

    // (hash, class, path, attribute, script) -> target index, -1 for a key
    // that did not bind; the bound transform of each Transform target.
    typedef std::tuple<uint32_t, int, std::string, std::string, MonoScript*> Key;
    std::map<Key, int> indices;
    std::vector<Transform*> transforms;
    auto bind = [&](const std::string& path, uint32_t& hash, int classID, const char* attribute,
                    MonoScript* script) -> int {
        // The hash is taken by reference and kept in the curve, so later binds skip the string
        // hashing. The key still holds the path and attribute, so two curves with colliding hashes
        // stay separate targets.
        if (hash == 0)
            hash = BindingKeyHash(path.c_str(), attribute, classID);
        Key key(hash, classID, path, attribute, script);
        auto found = indices.find(key);
        if (found != indices.end())
            return found->second;
        BoundTarget target;
        int index = -1;
        if (BindCurve(*root, path, classID, attribute, script, target))
        {
            index = static_cast<int>(m_BoundTargets.size());
            // For material kinds, location arrives holding a material index, not an address. It is
            // replaced by the index of the material and renderer pair in m_MaterialBindings:
            // material 2 on the first renderer bound becomes 0.
            if (BoundKindOf(target.kind) >= kBoundMaterialFloat)
                target.location = reinterpret_cast<void*>(static_cast<intptr_t>(
                    MaterialBindingIndex(static_cast<int>(reinterpret_cast<intptr_t>(target.location)),
                                         static_cast<Renderer*>(target.targetObject))));
            m_BoundTargets.push_back(target);
            const bool isTransform = classID == ClassID::Transform;
            // Pushed for every target, null for other classes, so that transforms and
            // m_BoundTargets share indices.
            transforms.push_back(isTransform ? static_cast<Transform*>(target.targetObject) : nullptr);
            if (isTransform)
                m_ChannelMask |= ChannelBits(attribute);
        }
        // Failures are stored as -1 too, so the second pass neither retries them nor adds targets
        // after the tables have been sized.
        indices.emplace(std::move(key), index);
        return index;
    };
    auto bindFloat = [&](FloatCurve& curve) {
        return bind(curve.path, curve.hash, curve.classID, curve.attribute.c_str(), curve.script);
    };

    // First pass: every distinct target of every state's clip.
    for (AnimationState* state : m_States)
    {
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        for (QuaternionCurve& curve : clip->GetRotationCurves())
            bind(curve.path, curve.hash, ClassID::Transform, kTransformAttributes[kBoundRotation], nullptr);
        for (Vector3Curve& curve : clip->GetPositionCurves())
            bind(curve.path, curve.hash, ClassID::Transform, kTransformAttributes[kBoundPosition], nullptr);
        for (Vector3Curve& curve : clip->GetScaleCurves())
            bind(curve.path, curve.hash, ClassID::Transform, kTransformAttributes[kBoundScale], nullptr);
        for (FloatCurve& curve : clip->GetFloatCurves())
            bindFloat(curve);
    }

    // A destroyed target clears the bindings before anything is written to it.
    if (NotificationManager* notifications = GetNotificationManager())
    {
        for (const BoundTarget& target : m_BoundTargets)
            notifications->AddReceiver(kOnDestroyedComponent, &OnBoundComponentDestroyed, this, target.targetObject);
        m_BindingsObserved = !m_BoundTargets.empty();
    }

    // Second pass: each state's curve table, honouring its mixing transforms.
    // Curves of fewer than two keys animate nothing.
    const int count = static_cast<int>(m_BoundTargets.size());
    for (AnimationState* state : m_States)
    {
        // Done before the clip check, so a state without a clip still has a table of full length.
        state->AllocateCurveTable(count);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        // Entries point at the clip's own curve objects, so the table is valid only while those
        // stay in place.
        AnimationState::BoundCurve* table = state->GetCurveTable();
        auto fillTransform = [&](const std::string& path, uint32_t& hash, int kind, int keyCount, void* curve) {
            const int index = bind(path, hash, ClassID::Transform, kTransformAttributes[kind], nullptr);
            // Mixing transforms filter only these curves; the float curves below are checked for
            // key count alone.
            if (index >= 0 && keyCount >= 2 && state->ShouldMixTransform(transforms[index]))
                table[index] = curve;
        };
        for (QuaternionCurve& curve : clip->GetRotationCurves())
            fillTransform(curve.path, curve.hash, kBoundRotation, curve.curve.GetKeyCount(), &curve);
        for (Vector3Curve& curve : clip->GetPositionCurves())
            fillTransform(curve.path, curve.hash, kBoundPosition, curve.curve.GetKeyCount(), &curve);
        for (Vector3Curve& curve : clip->GetScaleCurves())
            fillTransform(curve.path, curve.hash, kBoundScale, curve.curve.GetKeyCount(), &curve);
        for (FloatCurve& curve : clip->GetFloatCurves())
        {
            const int index = bindFloat(curve);
            if (index >= 0 && curve.curve.GetKeyCount() >= 2)
                table[index] = &curve;
        }
    }

    // The topmost bound transforms get the change notification.
    for (Transform* transform : transforms)
    {
        if (transform == nullptr)
            continue;
        // Walks all the way up, so unbound transforms in between don't matter: with A and A/B/C
        // bound, only A is kept. A transform with both position and rotation bound occurs twice in
        // the list, hence the duplicate check.
        bool below = false;
        for (Transform* parent = transform->GetParent(); parent != nullptr && !below; parent = parent->GetParent())
            below = std::find(transforms.begin(), transforms.end(), parent) != transforms.end();
        if (!below && std::find(m_AnimatedRoots.begin(), m_AnimatedRoots.end(), transform) == m_AnimatedRoots.end())
            m_AnimatedRoots.push_back(transform);
    }
}

// Finds or appends the pair, so targets on the same material and renderer share one entry. An
// index stays valid when the vector grows, where a pointer to the entry would not.
int Animation::MaterialBindingIndex(int materialIndex, Renderer* renderer)
{
    for (size_t i = 0; i < m_MaterialBindings.size(); ++i)
        if (m_MaterialBindings[i].materialIndex == materialIndex && m_MaterialBindings[i].renderer == renderer)
            return static_cast<int>(i);
    m_MaterialBindings.push_back(MaterialBinding{materialIndex, renderer});
    return static_cast<int>(m_MaterialBindings.size()) - 1;
}
