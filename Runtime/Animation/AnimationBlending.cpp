// Blending the contributing states of an Animation onto its bound targets:
// weights distributed over layers, then a weighted sum per target
// (quaternions sign-aligned), then the additive states on top.
#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Graphics/Transform.h"

#include <algorithm>

namespace
{
bool Contributes(const AnimationState& state)
{
    return state.GetClip() != nullptr && state.GetEnabled() && state.GetWeight() > 1e-4f;
}

// Higher layers (first in sorted order) take their total weight of the
// whole, lower layers share what is left; the result sums to 1.
void DistributeLayerWeights(const std::vector<AnimationState*>& states, std::vector<float>& weights)
{
    float remaining = 1.0f;
    size_t groupStart = 0;
    while (groupStart < states.size())
    {
        size_t groupEnd = groupStart;
        float total = 0.0f;
        while (groupEnd < states.size() && states[groupEnd]->GetLayer() == states[groupStart]->GetLayer())
            total += states[groupEnd++]->GetWeight();
        const float scale = remaining * (total > 1.0f ? 1.0f / total : 1.0f);
        for (size_t i = groupStart; i < groupEnd; ++i)
            weights[i] = states[i]->GetWeight() * scale;
        remaining = std::max(0.0f, remaining - remaining * total);
        groupStart = groupEnd;
    }
    float sum = 0.0f;
    for (float weight : weights)
        sum += weight;
    const float normalise = sum > 1e-4f ? 1.0f / sum : 0.0f;
    for (float& weight : weights)
        weight *= normalise;
}

Quaternionf SampleRotation(AnimationState::BoundCurve curve, float time)
{
    return static_cast<QuaternionCurve*>(curve)->curve.Evaluate(time);
}

Vector3f SampleVector(AnimationState::BoundCurve curve, float time)
{
    return static_cast<Vector3Curve*>(curve)->curve.Evaluate(time);
}
} // namespace

bool Animation::BoundTargetsAlive() const
{
    for (const BoundTarget& target : m_BoundTargets)
        if (Object::FindByInstanceIDNoLock(target.targetInstanceID) != target.targetObject)
            return false;
    return true;
}

void Animation::BlendAll()
{
    if ((m_DirtyBits & kRebindDirty) == 0 && !BoundTargetsAlive())
        ClearBindings();
    if ((m_DirtyBits & kRebindDirty) != 0)
        RebuildBindings();
    if ((m_DirtyBits & kResortDirty) != 0)
    {
        std::stable_sort(m_States.begin(), m_States.end(), AnimationStateLayerOrder());
        m_DirtyBits &= ~kResortDirty;
    }
    if (m_BoundTargets.empty())
        return;

    std::vector<AnimationState*> blending;
    for (AnimationState* state : m_States)
        if (Contributes(*state) && state->GetBlendMode() == kBlendModeBlend && state->GetCurveTable() != nullptr)
            blending.push_back(state);
    std::vector<AnimationState*> contributing;
    std::vector<float> weights;
    for (size_t index = 0; index < m_BoundTargets.size(); ++index)
    {
        BoundTarget& target = m_BoundTargets[index];
        contributing.clear();
        for (AnimationState* state : blending)
            if (state->GetCurveTable()[index] != nullptr)
                contributing.push_back(state);
        if (contributing.empty())
            continue;
        weights.resize(contributing.size());
        if (contributing.size() == 1)
            weights[0] = 1.0f; // what the distribution gives a lone state
        else
            DistributeLayerWeights(contributing, weights);

        bool wrote = false;
        if (target.kind == kBoundRotation)
        {
            Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
            for (size_t i = 0; i < contributing.size(); ++i)
            {
                if (weights[i] <= 1e-4f)
                    continue;
                const Quaternionf q =
                    SampleRotation(contributing[i]->GetCurveTable()[index], contributing[i]->GetWrappedTime());
                const float sign = Dot(sum, q) < 0.0f ? -1.0f : 1.0f;
                sum += (sign * weights[i]) * q;
                wrote = true;
            }
            if (wrote)
                *static_cast<Quaternionf*>(target.location) = NormalizeSafe(sum);
        }
        else
        {
            Vector3f sum(0.0f, 0.0f, 0.0f);
            for (size_t i = 0; i < contributing.size(); ++i)
            {
                if (weights[i] <= 1e-4f)
                    continue;
                sum += SampleVector(contributing[i]->GetCurveTable()[index], contributing[i]->GetWrappedTime()) *
                       weights[i];
                wrote = true;
            }
            if (wrote)
            {
                *static_cast<Vector3f*>(target.location) = sum;
                if (target.kind == kBoundScale)
                    static_cast<Transform*>(target.targetObject)->UpdateTransformType();
            }
        }
    }

    BlendAdditive();

    const int mask = m_ChannelMask | (m_AnimatePhysics ? 0x10 : 0);
    for (Transform* root : m_AnimatedRoots)
        root->SendTransformChanged(mask);
}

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
        bool wrote = false;
        if (target.kind == kBoundRotation)
        {
            Quaternionf value = *static_cast<Quaternionf*>(target.location);
            for (AnimationState* state : additive)
            {
                QuaternionCurve* curve = static_cast<QuaternionCurve*>(state->GetCurveTable()[index]);
                if (curve == nullptr || curve->curve.GetKeyCount() == 0)
                    continue;
                const float w = std::min(std::max(state->GetWeight(), 0.0f), 1.0f);
                const Quaternionf delta = Inverse(curve->curve.GetKey(0).value) * curve->curve.Evaluate(state->GetWrappedTime());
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
