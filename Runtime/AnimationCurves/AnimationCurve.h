#pragma once
// Keyframed curves: sorted keys (time, value, in- and out-slope), one cubic
// Hermite segment between neighbouring keys, the pre- and post-infinity
// modes and two evaluation caches that every change of keys or modes
// resets. The float curve (AnimationCurve) serves clips, audio, particles
// and scripts; the quaternion curve of rotation clips shares its storage.
// A plain value type; one thread at a time, even for evaluation, which
// rewrites the caches.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/SerializeTransfer/SerializeTraits.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstring>
#include <limits>
#include <utility>

// What the curve code needs to know of a key's value type: its number of
// float components, component access, the all-zero value (a default
// Quaternionf is the identity, not zero) and whether a stepped slope holds
// the whole value (quaternions) or only its own component.
template<class T>
struct CurveValueTraits;

template<>
struct CurveValueTraits<float>
{
    static constexpr int kComponents = 1;
    static constexpr bool kStepWholeValue = true;
    static float Zero() { return 0.0f; }
    static float& Component(float& v, int) { return v; }
    static float Component(const float& v, int) { return v; }
};

template<>
struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponents = 3;
    static constexpr bool kStepWholeValue = false;
    static Vector3f Zero() { return Vector3f(0.0f, 0.0f, 0.0f); }
    static float& Component(Vector3f& v, int i) { return v[i]; }
    static float Component(const Vector3f& v, int i) { return v[i]; }
};

template<>
struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponents = 4;
    static constexpr bool kStepWholeValue = true;
    static Quaternionf Zero() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }
    static float& Component(Quaternionf& v, int i) { return v[i]; }
    static float Component(const Quaternionf& v, int i) { return v[i]; }
};

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;  // per component, value per second; +infinity steps
    T outSlope;

    KeyframeTpl() = default;
    // Both slopes 0.
    KeyframeTpl(float inTime, const T& inValue)
        : time(inTime), value(inValue), inSlope(CurveValueTraits<T>::Zero()), outSlope(CurveValueTraits<T>::Zero())
    {
    }
    KeyframeTpl(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime), value(inValue), inSlope(inIn), outSlope(inOut)
    {
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
    static const char* GetTypeString() { return "Keyframe"; }
};

// Vector3 keys are ten raw floats, quaternion keys thirteen.
template<>
struct TransferRawCopy<KeyframeTpl<Vector3f>>
{
    static constexpr bool value = true;
};
template<>
struct TransferRawCopy<KeyframeTpl<Quaternionf>>
{
    static constexpr bool value = true;
};

// Float keys are four raw little-endian floats: arrays of them move as one block.
template<>
struct TransferRawCopy<KeyframeTpl<float>>
{
    static constexpr bool value = true;
};

// Infinity modes: what the curve does before its first and after its last key.
enum CurveInfinityMode
{
    kInfinityPingPong = 0,
    kInfinityLoop = 1,
    kInfinityClamp = 2,
};

// The scripting API's wrap modes for the two infinity modes: loop (2) and
// ping-pong (4) map to themselves, everything else to clamp; clamp reads
// back as clamp-forever (8).
int WrapModeToInfinity(int wrapMode);
int InfinityToWrapMode(int infinityMode);

// t - floor(t / length) * length.
float Repeat(float t, float length);
// length - |Repeat(t, 2 length) - length|.
float PingPong(float t, float length);

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;

    // One cached segment: the left key's index (where the next search
    // starts) and the polynomial ((c0 u + c1) u + c2) u + c3, u = t - time,
    // valid from time to timeEnd (exclusive).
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

    // --- Evaluation (float curves) ---
    // Honours both infinity modes; 0 without keys, the key's value with one.
    T Evaluate(float t);
    // Both ends clamped whatever the modes. [Requires: at least one key]
    T EvaluateClamped(float t);
    // The polynomial of the segment between keys lhs and rhs, its origin
    // shifted by timeOffset.
    void FillSegmentCache(SegmentCache& cache, int lhs, int rhs, float timeOffset) const;
    // First and last key time; (+infinity, -infinity) without keys.
    std::pair<float, float> GetTimeRange() const;
    // The left key of the segment holding t, for t strictly inside the key
    // range; -1 at or outside either end.
    int FindSegmentIndex(float t) const;
    // The uncached evaluation of out-of-range modes other than loop and clamp.
    T EvaluateWithoutCache(float t) const;
    float FoldTimeIntoRange(float t) const;

    // --- Key edits (each resets both caches) ---
    // The insertion index; -1, nothing changed, when a key has that time.
    int AddKey(const Keyframe& key);
    // A key with slopes 0, then the tangents of it and its neighbours smoothed.
    int AddKeyAndSmooth(float time, const T& value);
    // Replaces the key at index, re-sorted; a time within 0.00001 of a
    // neighbour's keeps the old time. The new index, or -1.
    int MoveKey(int index, const Keyframe& key);
    // Erases [first, last).
    void RemoveKeys(int first, int last);
    // A sorted copy of count keys.
    void SetKeys(const Keyframe* keys, int count);
    void SmoothTangent(int index, float bias);
    void SmoothTangentLooped(int index, float bias);
    // Times multiplied by factor, slopes divided by it.
    void ScaleTime(float factor);
    void SetPreWrapMode(int wrapMode) { SetPreInfinity(WrapModeToInfinity(wrapMode)); }
    void SetPostWrapMode(int wrapMode) { SetPostInfinity(WrapModeToInfinity(wrapMode)); }
    int GetPreWrapMode() const { return InfinityToWrapMode(m_PreInfinity); }
    int GetPostWrapMode() const { return InfinityToWrapMode(m_PostInfinity); }

    // --- Clip editing ---
    // The key at t on the segment that holds it; outside the range the end key
    // moved to t. [Requires: at least two keys]
    Keyframe KeyframeAt(float t) const;
    // Cut to the frame range and moved to start at 0; false (no keys left)
    // when fewer than two keys or an empty clamped range.
    bool CropToFrameRange(int startFrame, int endFrame, float sampleRate);
    // A key at frameCount / sampleRate repeating the first, both ends smoothed cyclically.
    void AddLoopFrame(int frameCount, float sampleRate);
    // -1 when no key lies at or after (before) the frame.
    int FindKeyAtOrAfterFrame(int frame, float sampleRate) const;
    int FindKeyAtOrBeforeFrame(int frame, float sampleRate) const;

    // Direct access; a change through it must be followed by
    // ResetEvaluationCache.
    dynamic_array<Keyframe>& GetKeys() { return m_Curve; }
    const dynamic_array<Keyframe>& GetKeys() const { return m_Curve; }
    int GetKeyCount() const { return (int)m_Curve.size(); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }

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

    // "m_Curve" (keys, from a resource image without a copy when one is
    // active), "m_PreInfinity", "m_PostInfinity"; version 2. Reading resets
    // the caches.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", 1);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", 1);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", 1);
        if (transfer.IsReading())
            ResetEvaluationCache();
    }
    static const char* GetTypeString() { return "AnimationCurve"; }

private:
    // Left and right key of the segment for t, searched from cache's index.
    void FindSegment(const SegmentCache& cache, float t, int* lhs, int* rhs) const;
    // Fills cache with a constant span.
    static void SetConstantCache(SegmentCache& cache, float time, float timeEnd, const T& value);

    SegmentCache m_Cache;
    SegmentCache m_ClampCache;
    dynamic_array<Keyframe> m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef KeyframeTpl<float> Keyframe;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// p0 (2u^3 - 3u^2 + 1) + m0 (u^3 - 2u^2 + u) + m1 (u^3 - u^2) + p1 (3u^2 - 2u^3).
float HermiteValue(float u, float p0, float m0, float m1, float p1);
// Its derivative by u.
float HermiteSlope(float u, float p0, float m0, float m1, float p1);
// A key at t on the segment (lhs, rhs); outside it by more than 0.00001 of
// the width, the end key moved to t with slopes 0.
Keyframe InterpolateKeyframe(const Keyframe& lhs, const Keyframe& rhs, float t);
// The same per component for Vector3 and quaternion keys. A slope component
// is +infinity where either neighbouring slope of it is; the value holds the
// left key's per stepped component (Vector3) or whole (quaternion).
template<class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t);

// Rotation sign continuity: each key is made continuous with the one before
// it, the first with the last as it was; then every slope is re-smoothed.
void EnsureQuaternionContinuity(AnimationCurveQuat& curve);
// The last key's sign continuous with the one before it, re-smoothed looped.
void EnsureLastKeyContinuity(AnimationCurveQuat& curve);
// Writes float curve F into component c of every key of Q, adding keys to Q
// where F has times Q lacks (times matched within 0.000002). Component 0
// also copies F's infinity modes.
template<class T>
void MergeFloatCurveIntoComponent(const AnimationCurve& floatCurve, int component, AnimationCurveTpl<T>& curve);
