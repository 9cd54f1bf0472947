#include "Runtime/Animation/AnimationBinding.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Utilities/BindingStringHash.h"

#include <algorithm>
#include <map>
#include <tuple>

uint32_t BindingKeyHash(const char* path, const char* attribute, int classID)
{
    const uint32_t hash = BindingStringHash(path) ^ BindingStringHash(attribute) ^ static_cast<uint32_t>(classID);
    return hash < 2 ? 2 : hash;
}

namespace
{
const char* const kTransformAttributes[] = {nullptr, nullptr, "m_LocalRotation", "m_LocalPosition", "m_LocalScale"};
const int kChannelOfKind[] = {0, 0, 2, 1, 8};

Transform* FindTransform(Transform& root, const std::string& path)
{
    return path.empty() ? &root : Transform::FindByPath(root, path.c_str());
}

void* LocationOf(Transform& transform, int kind)
{
    switch (kind)
    {
    case kBoundRotation:
        return const_cast<Quaternionf*>(&transform.GetLocalRotation());
    case kBoundPosition:
        return const_cast<Vector3f*>(&transform.GetLocalPosition());
    default:
        return const_cast<Vector3f*>(&transform.GetLocalScale());
    }
}
} // namespace

void Animation::ClearBindings()
{
    if (m_BoundTargets.empty() && m_AnimatedRoots.empty())
        return;
    m_BoundTargets.clear();
    m_AnimatedRoots.clear();
    m_ChannelMask = 0;
    for (AnimationState* state : m_States)
        state->FreeCurveTable();
    m_DirtyBits |= kRebindDirty;
}

void Animation::RebuildBindings()
{
    m_BoundTargets.clear();
    m_AnimatedRoots.clear();
    m_ChannelMask = 0;
    m_DirtyBits &= ~kRebindDirty;
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    Transform* root = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (root == nullptr)
        return;

    // (hash, path, kind) -> target index; the bound transform of each.
    typedef std::tuple<uint32_t, std::string, int> Key;
    std::map<Key, int> indices;
    std::vector<Transform*> transforms;
    auto bind = [&](const std::string& path, uint32_t& hash, int kind) -> int {
        if (hash == 0)
            hash = BindingKeyHash(path.c_str(), kTransformAttributes[kind], ClassID::Transform);
        const Key key(hash, path, kind);
        auto found = indices.find(key);
        if (found != indices.end())
            return found->second;
        Transform* transform = FindTransform(*root, path);
        int index = -1;
        if (transform != nullptr)
        {
            index = static_cast<int>(m_BoundTargets.size());
            m_BoundTargets.push_back(BoundTarget{LocationOf(*transform, kind), static_cast<uint32_t>(kind), 0,
                                                 transform, transform->GetInstanceID()});
            transforms.push_back(transform);
            m_ChannelMask |= kChannelOfKind[kind];
        }
        indices.emplace(key, index);
        return index;
    };

    // First pass: every distinct target of every state's clip.
    for (AnimationState* state : m_States)
    {
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        for (QuaternionCurve& curve : clip->GetRotationCurves())
            bind(curve.path, curve.hash, kBoundRotation);
        for (Vector3Curve& curve : clip->GetPositionCurves())
            bind(curve.path, curve.hash, kBoundPosition);
        for (Vector3Curve& curve : clip->GetScaleCurves())
            bind(curve.path, curve.hash, kBoundScale);
    }

    // Second pass: each state's curve table, honouring its mixing transforms.
    const int count = static_cast<int>(m_BoundTargets.size());
    for (AnimationState* state : m_States)
    {
        state->AllocateCurveTable(count);
        AnimationClip* clip = state->GetClip();
        if (clip == nullptr)
            continue;
        AnimationState::BoundCurve* table = state->GetCurveTable();
        auto fill = [&](const std::string& path, uint32_t& hash, int kind, void* curve) {
            const int index = bind(path, hash, kind);
            if (index >= 0 && state->ShouldMixTransform(transforms[index]))
                table[index] = curve;
        };
        for (QuaternionCurve& curve : clip->GetRotationCurves())
            fill(curve.path, curve.hash, kBoundRotation, &curve);
        for (Vector3Curve& curve : clip->GetPositionCurves())
            fill(curve.path, curve.hash, kBoundPosition, &curve);
        for (Vector3Curve& curve : clip->GetScaleCurves())
            fill(curve.path, curve.hash, kBoundScale, &curve);
    }

    // The topmost bound transforms get the change notification.
    for (Transform* transform : transforms)
    {
        bool below = false;
        for (Transform* parent = transform->GetParent(); parent != nullptr && !below; parent = parent->GetParent())
            below = std::find(transforms.begin(), transforms.end(), parent) != transforms.end();
        if (!below && std::find(m_AnimatedRoots.begin(), m_AnimatedRoots.end(), transform) == m_AnimatedRoots.end())
            m_AnimatedRoots.push_back(transform);
    }
}
