// Blending the contributing states of an Animation onto its bound targets:
// weights distributed over layers, then a weighted sum per target
// (quaternions sign-aligned), then the additive states on top.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>

namespace
{
// Gate for both the blended and the additive pass. A state whose weight is 1e-4 or less counts as
// off, so it takes no part in the distribution at all.
bool Contributes(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > 1e-4f;
}

// Higher layers (first in sorted order) take their total weight of the
// whole, lower layers share what is left; the result sums to 1.
void DistributeLayerWeights(AnimationState* const* states, float* weights, size_t count)
{
    // The states must come sorted by layer, because a layer is found as a run of neighbours with
    // equal GetLayer. Example: a top layer with one state of weight 0.5 gets 0.5 and leaves 0.5; a
    // lower layer with two states of weight 1 has total 2, so scale is 0.5 * 1/2 = 0.25 and each
    // gets 0.25.
    float remaining = 1.0f;
    size_t groupStart = 0;
    while (groupStart < count)
    {
        size_t groupEnd = groupStart;
        float total = 0.0f;
        while (groupEnd < count && states[groupEnd]->GetLayer() == states[groupStart]->GetLayer())
            total += states[groupEnd++]->GetWeight();
        // A layer whose weights add up to more than 1 is scaled down to its share; one that adds
        // up to less keeps its raw weights and passes the rest on.
        const float scale = remaining * (total > 1.0f ? 1.0f / total : 1.0f);
        for (size_t i = groupStart; i < groupEnd; ++i)
            weights[i] = states[i]->GetWeight() * scale;
        // With a total above 1 the difference turns negative, so it is clamped and the lower
        // layers get nothing.
        remaining = std::max(0.0f, remaining - remaining * total);
        groupStart = groupEnd;
    }
    float sum = 0.0f;
    for (size_t i = 0; i < count; ++i)
        sum += weights[i];
    // Fills up what no layer claimed: two states of 0.3 in a single layer sum to 0.6 and end at
    // 0.5 each. A sum near zero gives zero weights instead of a huge factor.
    const float normalise = sum > 1e-4f ? 1.0f / sum : 0.0f;
    for (size_t i = 0; i < count; ++i)
        weights[i] *= normalise;
}

// The static_cast checks nothing at run time. The three samplers rely on the curve table holding,
// at a target's index, the curve type that belongs to the target's kind.
Quaternionf SampleRotation(AnimationState::BoundCurve curve, float time)
{
    return static_cast<QuaternionCurve*>(curve)->curve.Evaluate(time);
}

Vector3f SampleVector(AnimationState::BoundCurve curve, float time)
{
    return static_cast<Vector3Curve*>(curve)->curve.Evaluate(time);
}

float SampleFloat(AnimationState::BoundCurve curve, float time)
{
    return static_cast<FloatCurve*>(curve)->curve.Evaluate(time);
}

// The curve table test comes last but matters most to callers: they index GetCurveTable() without
// looking at it again.
bool ContributesToBlend(const AnimationState& state)
{
    return Contributes(state) && state.GetBlendMode() == kBlendModeBlend && state.GetCurveTable() != nullptr;
}

// Combines the samples of one target from the states given, each with its
// distributed weight; weights at or below minWeight are passed over. False
// when no state contributed.
template<class Sampler>
bool CombineTarget(const BoundTarget& target, size_t index, AnimationState* const* states, const float* weights,
                   size_t count, float minWeight, Sampler& write)
{
    bool wrote = false;
    // The whole kind word is compared, component bits included. A material word such as 0x20000007
    // (kind 7, component 2) matches no case and lands in default, where the float path handles it.
    switch (target.kind)
    {
    case kBoundRotation:
    {
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < count; ++i)
        {
            if (weights[i] <= minWeight)
                continue;
            const Quaternionf q = SampleRotation(states[i]->GetCurveTable()[index], states[i]->GetWrappedTime());
            // q and -q are the same rotation. Without the flip, two states holding q and -q at 0.5
            // each would cancel to zero; with it they add up to q. For the first sample sum is
            // zero, the dot product is 0 and the sign stays positive.
            const float sign = Dot(sum, q) < 0.0f ? -1.0f : 1.0f;
            sum += (sign * weights[i]) * q;
            wrote = true;
        }
        // When no state wrote, the target keeps its current value rather than being set to a zero
        // quaternion.
        if (wrote)
            *static_cast<Quaternionf*>(target.location) = NormalizeSafe(sum);
        return wrote;
    }
    case kBoundPosition:
    case kBoundScale:
    {
        Vector3f sum(0.0f, 0.0f, 0.0f);
        for (size_t i = 0; i < count; ++i)
        {
            if (weights[i] <= minWeight)
                continue;
            sum += SampleVector(states[i]->GetCurveTable()[index], states[i]->GetWrappedTime()) * weights[i];
            wrote = true;
        }
        if (wrote)
        {
            *static_cast<Vector3f*>(target.location) = sum;
            // The scale was stored through a raw pointer, so the transform has to be told
            // separately. Position needs no such call.
            if (target.kind == kBoundScale)
                static_cast<Transform*>(target.targetObject)->UpdateTransformType();
        }
        return wrote;
    }
    // Floats, bools and material components are all blended as plain floats; write decides how the
    // sum is stored.
    default:
    {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            if (weights[i] <= minWeight)
                continue;
            sum += SampleFloat(states[i]->GetCurveTable()[index], states[i]->GetWrappedTime()) * weights[i];
            wrote = true;
        }
        if (wrote)
            write(target, sum);
        return wrote;
    }
    }
}
} // namespace

// Compares the stored pointer with what its instance ID resolves to now, without dereferencing it,
// so it may be called when the object is already gone. Costs one lookup per target.
bool Animation::BoundTargetsAlive() const
{
    for (const BoundTarget& target : m_BoundTargets)
        if (Object::FindByInstanceIDNoLock(target.targetInstanceID) != target.targetObject)
            return false;
    return true;
}

// lastWritten carries the current run from call to call. A run is closed only when a write to
// another object comes, so the caller must start it at null and call PostLoad(0) on the last
// object after its loop. Material targets leave it alone.
void Animation::WriteFloatTarget(const BoundTarget& target, float value, Object*& lastWritten)
{
    const uint32_t kind = BoundKindOf(target.kind);
    if (kind == kBoundFloat || kind == kBoundBool)
    {
        // Each run of writes into one object ends with PostLoad(0) on it.
        if (lastWritten != nullptr && lastWritten != target.targetObject)
            lastWritten->PostLoad(0);
        lastWritten = target.targetObject;
        // A bool target is one byte and becomes 1 as soon as the blended value leaves the band of
        // 0.001 around zero, so a mix of 30% true and 70% false reads as true.
        if (kind == kBoundFloat)
            *static_cast<float*>(target.location) = value;
        else
            *static_cast<uint8_t*>(target.location) = (value > 0.001f || value < -0.001f) ? 1 : 0;
        return;
    }
    // For material kinds location is no address but an index in pointer form, and must not be
    // dereferenced.
    const MaterialBinding& binding = m_MaterialBindings[reinterpret_cast<intptr_t>(target.location)];
    WriteMaterialTarget(*binding.renderer, binding.materialIndex, target, value);
}

// The order matters: bindings first, since everything after writes through their raw pointers,
// then the sort, the weighted blend, the additive pass, and last the change messages.
void Animation::BlendAll()
{
    // The liveness check is skipped when a rebuild is due anyway or m_BindingsObserved is set. It
    // must come before any blending, because a stale location would be written to.
    if ((m_DirtyBits & kRebindDirty) == 0 && !m_BindingsObserved && !BoundTargetsAlive())
        ClearBindings();
    if ((m_DirtyBits & kRebindDirty) != 0)
        RebuildBindings();
    if ((m_DirtyBits & kResortDirty) != 0)
    {
        // Puts the states of one layer next to each other, as DistributeLayerWeights needs. Being
        // stable, it keeps the existing order within a layer.
        std::stable_sort(m_States.begin(), m_States.end(), AnimationStateLayerOrder());
        m_DirtyBits &= ~kResortDirty;
        // The bits of each stateMask follow the cache order. A count of 0 makes the comparison in
        // UpdateBlendCache fail for any contributing states, so the masks are rebuilt in the new
        // order.
        m_BlendCacheCount = 0;
    }
    if (m_BoundTargets.empty())
        return;

    m_BlendCacheUsed = UpdateBlendCache();
    if (m_BlendCacheUsed)
    {
        if (m_BlendCacheCount > 0)
            BlendCached();
    }
    else
    {
        BlendGeneral();
    }

    // Reads the blended values back from the targets and adds to them, so it has to follow the
    // blend.
    BlendAdditive();

    const int mask = m_ChannelMask | (m_AnimatePhysics ? 0x10 : 0);
    for (Transform* root : m_AnimatedRoots)
        root->SendTransformChanged(mask);
}

// Answers whether the blending states fit the fixed cache, refreshing cache and masks when the set
// changed. On false the old cache and masks stay as they were and the caller takes BlendGeneral.
bool Animation::UpdateBlendCache()
{
    AnimationState* collected[kBlendCacheSize];
    int count = 0;
    for (size_t i = 0; i < m_States.size(); ++i)
    {
        // Tested before each state, so collected cannot overflow. A full cache with states still
        // to look at gives up without asking whether those contribute.
        if (count == kBlendCacheSize)
            return false;
        if (ContributesToBlend(*m_States[i]))
            collected[count++] = m_States[i];
    }
    // The same states in the same order mean the masks still hold. Weights and times may differ,
    // as neither is cached.
    if (count == m_BlendCacheCount && std::equal(collected, collected + count, m_BlendCache))
        return true;
    m_BlendCacheCount = count;
    std::copy(collected, collected + count, m_BlendCache);
    for (size_t index = 0; index < m_BoundTargets.size(); ++index)
    {
        uint32_t mask = 0;
        // With curves in cached states 0 and 2 the mask is 1 | 4 = 5. The cache must not grow
        // beyond the 32 bits of the mask.
        for (int i = 0; i < count; ++i)
            if (m_BlendCache[i]->GetCurveTable()[index] != nullptr)
                mask |= 1u << i;
        m_BoundTargets[index].stateMask = mask;
    }
    return true;
}

void Animation::BlendCached()
{
    AnimationState* states[kBlendCacheSize];
    float weights[kBlendCacheSize];
    size_t count = 0;
    // No target with mask 0 reaches the comparison below, so 0 forces a distribution for the first
    // one that does.
    uint32_t previousMask = 0;
    Object* lastWritten = nullptr;
    auto write = [&](const BoundTarget& target, float value) { WriteFloatTarget(target, value, lastWritten); };
    for (size_t index = 0; index < m_BoundTargets.size(); ++index)
    {
        const BoundTarget& target = m_BoundTargets[index];
        if (target.stateMask == 0)
            continue;
        // Targets of the same clips share one weight distribution.
        if (target.stateMask != previousMask)
        {
            previousMask = target.stateMask;
            count = 0;
            // Picking by rising bit keeps the cache's layer order, which the distribution depends
            // on.
            for (int i = 0; i < m_BlendCacheCount; ++i)
                if ((target.stateMask & (1u << i)) != 0)
                    states[count++] = m_BlendCache[i];
            if (count == 1)
                weights[0] = 1.0f; // what the distribution gives a lone state
            else
                DistributeLayerWeights(states, weights, count);
        }
        // Every cached state with a curve adds in, whatever its share.
        CombineTarget(target, index, states, weights, count, -1.0f, write);
    }
    // Closes the final run, which no later write would end.
    if (lastWritten != nullptr)
        lastWritten->PostLoad(0);
}

// Path for more states than the cache holds: it tests curves per target and distributes weights
// anew for each, without masks.
void Animation::BlendGeneral()
{
    std::vector<AnimationState*> blending;
    for (AnimationState* state : m_States)
        if (ContributesToBlend(*state))
            blending.push_back(state);
    std::vector<AnimationState*> contributing;
    std::vector<float> weights;
    Object* lastWritten = nullptr;
    auto write = [&](const BoundTarget& target, float value) { WriteFloatTarget(target, value, lastWritten); };
    for (size_t index = 0; index < m_BoundTargets.size(); ++index)
    {
        contributing.clear();
        for (AnimationState* state : blending)
            if (state->GetCurveTable()[index] != nullptr)
                contributing.push_back(state);
        if (contributing.empty())
            continue;
        weights.resize(contributing.size());
        if (contributing.size() == 1)
            weights[0] = 1.0f;
        else
            DistributeLayerWeights(contributing.data(), weights.data(), contributing.size());
        // States with a negligible share are skipped before their curve is sampled.
        CombineTarget(m_BoundTargets[index], index, contributing.data(), weights.data(), contributing.size(), 1e-4f,
                      write);
    }
    if (lastWritten != nullptr)
        lastWritten->PostLoad(0);
}

// Adds each state's movement away from its own first key. Weights are used directly, without
// sharing between layers.
void Animation::BlendAdditive()
{
    std::vector<AnimationState*> additive;
    for (AnimationState* state : m_States)
        if (Contributes(*state) && state->GetBlendMode() == kBlendModeAdditive && state->GetCurveTable() != nullptr)
            additive.push_back(state);
    if (additive.empty())
        return;
    for (size_t index = 0; index < m_BoundTargets.size(); ++index)
    {
        BoundTarget& target = m_BoundTargets[index];
        // Only transform values take additive states; floats, bools and material properties keep
        // the blended result.
        if (target.kind != kBoundRotation && target.kind != kBoundPosition && target.kind != kBoundScale)
            continue;
        bool wrote = false;
        if (target.kind == kBoundRotation)
        {
            Quaternionf value = *static_cast<Quaternionf*>(target.location);
            for (AnimationState* state : additive)
            {
                QuaternionCurve* curve = static_cast<QuaternionCurve*>(state->GetCurveTable()[index]);
                // Without a key there is no reference pose to measure from.
                if (curve == nullptr || curve->curve.GetKeyCount() == 0)
                    continue;
                const float w = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
                // The rotation from the first key to now: identity while the curve still stands at
                // its first key, so such a state changes nothing.
                const Quaternionf delta = Inverse(curve->curve.GetKey(0).value) * curve->curve.Evaluate(state->GetWrappedTime());
                // Multiplied on the right, so states apply one after the other in m_States order,
                // and changing that order can change the result.
                value = value * Lerp(Quaternionf::identity, delta, w);
                wrote = true;
            }
            if (wrote)
                *static_cast<Quaternionf*>(target.location) = NormalizeSafe(value);
        }
        else
        {
            Vector3f value = *static_cast<Vector3f*>(target.location);
            for (AnimationState* state : additive)
            {
                Vector3Curve* curve = static_cast<Vector3Curve*>(state->GetCurveTable()[index]);
                if (curve == nullptr || curve->curve.GetKeyCount() == 0)
                    continue;
                const float w = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
                // With a first key of 2, a current sample of 5 and weight 0.5 this adds 1.5. Scale
                // is offset in the same way, not multiplied.
                value += (curve->curve.Evaluate(state->GetWrappedTime()) - curve->curve.GetKey(0).value) * w;
                wrote = true;
            }
            if (wrote)
            {
                *static_cast<Vector3f*>(target.location) = value;
                if (target.kind == kBoundScale)
                    static_cast<Transform*>(target.targetObject)->UpdateTransformType();
            }
        }
    }
}
