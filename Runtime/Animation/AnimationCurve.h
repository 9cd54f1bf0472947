#pragma once
// Keyframed curves of animation clips, as far as their compressed storage
// needs them: the keys (time, value, in- and out-slope), the pre- and
// post-infinity modes and the two evaluation caches that every change of
// keys or modes resets. Evaluation comes with the animation clips.
// A plain value type; one thread at a time.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>
#include <limits>

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // per component, value per second
    T outSlope;
};

// Infinity modes: what the curve does before its first and after its last key.
enum CurveInfinityMode
{
    kInfinityPingPong = 0,
    kInfinityLoop = 1,
    kInfinityClamp = 2,
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;

    // One cached segment: the left key's index and the polynomial valid from
    // time to timeEnd.
    struct SegmentCache
    {
        int index;
        float time;
        float timeEnd;
        T coefficients[4];
    };

    // No keys, both modes clamp, reset caches with zero coefficients.
    AnimationCurveTpl() : m_Curve(kMemAnimation), m_PreInfinity(kInfinityClamp), m_PostInfinity(kInfinityClamp)
    {
        // Values are plain floats: all bits zero is every coefficient 0.
        std::memset(static_cast<void*>(&m_Cache), 0, sizeof(m_Cache));
        std::memset(static_cast<void*>(&m_ClampCache), 0, sizeof(m_ClampCache));
        ResetEvaluationCache();
    }

    // Direct access; a change through it must be followed by
    // ResetEvaluationCache.
    dynamic_array<Keyframe>& GetKeys() { return m_Curve; }
    const dynamic_array<Keyframe>& GetKeys() const { return m_Curve; }
    int GetKeyCount() const { return (int)m_Curve.size(); }

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    // Each stores the mode and resets the caches.
    void SetPreInfinity(int mode)
    {
        m_PreInfinity = mode;
        ResetEvaluationCache();
    }
    void SetPostInfinity(int mode)
    {
        m_PostInfinity = mode;
        ResetEvaluationCache();
    }

    // Index 0 and time +infinity in both caches, so no time hits them.
    void ResetEvaluationCache()
    {
        m_Cache.index = 0;
        m_Cache.time = std::numeric_limits<float>::infinity();
        m_ClampCache.index = 0;
        m_ClampCache.time = std::numeric_limits<float>::infinity();
    }

    const SegmentCache& GetEvaluationCache() const { return m_Cache; }
    const SegmentCache& GetClampCache() const { return m_ClampCache; }

private:
    SegmentCache m_Cache;
    SegmentCache m_ClampCache;
    dynamic_array<Keyframe> m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;
