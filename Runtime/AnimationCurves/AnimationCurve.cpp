/*
 * Evaluates and edits keyframed cubic Hermite curves of floats, vectors and quaternions. Evaluate
 * and EvaluateClamped each keep the last segment used as a ready polynomial in a cache of their
 * own, and search the keys and refill it only when the time falls outside that span. The searches
 * are binary, so keys must stay sorted by time, and code that changes keys has to reset the caches
 * afterwards. A slope of +infinity marks a stepped segment, which holds its left value. The
 * editing, cropping and merging functions build on the same segment search and interpolation.
 */
#include "Runtime/AnimationCurves/AnimationCurve.h"

#include "Runtime/Math/ScalarMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Serves both as the slope that marks a step and as the open end of a cache span after the last
// key.
const float kInfinity = std::numeric_limits<float>::infinity();
// Segments narrower than this are widened for the cached polynomial.
const float kMinimumSegmentWidth = 0.0001f;
// Below the first key a clamped cache spans this many seconds.
const float kClampedSpanBelowFirstKey = 1000.0f;

// One infinite side is enough to step the segment. Only +infinity counts; -infinity does not.
bool IsStepped(float outSlope, float inSlope)
{
    return outSlope == kInfinity || inSlope == kInfinity;
}

// Keys at almost the same time contribute no slope here instead of a huge one.
template<class T>
T DivideOrZero(const T& a, float b)
{
    return std::fabs(b) > 0.00001f ? a / b : CurveValueTraits<T>::Zero();
}

// Component i of a segment is stepped when its left out-slope or right
// in-slope component is +infinity.
template<class T>
bool IsSteppedComponent(const T& outSlope, const T& inSlope, int i)
{
    return IsStepped(CurveValueTraits<T>::Component(outSlope, i), CurveValueTraits<T>::Component(inSlope, i));
}

template<class T>
bool AnySteppedComponent(const T& outSlope, const T& inSlope)
{
    for (int i = 0; i < CurveValueTraits<T>::kComponents; ++i)
        if (IsSteppedComponent(outSlope, inSlope, i))
            return true;
    return false;
}

// The left key of the segment for t, clamped to [0, count - 2].
template<class Key>
int ClampedSegmentIndex(const dynamic_array<Key>& keys, float t)
{
    // Keys at 0, 1, 2, 3: t = 1 gives 1, and t = 3 gives 3, clamped to 2 so that the key at index
    // + 1 exists. Callers must have at least two keys, since they read that one as well.
    const Key* upper = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float time, const Key& key) { return time < key.time; });
    return std::max(0, std::min(int(upper - keys.begin()) - 1, int(keys.size()) - 2));
}

// floor(time * rate + 0.5): round half up, also below 0. Key times come
// from files, so frames beyond the 32-bit range saturate.
int TimeToFrame(float time, float sampleRate)
{
    // At 10 frames a second, 0.25 s is 2.5 and gives frame 3, while -0.25 s is -2.5 and gives
    // frame -2.
    return FloatToInt32Saturated(std::floor(time * sampleRate + 0.5f));
}

// The polynomial runs in seconds from cache.time, not in a 0 to 1 fraction, so a span shifted for
// looping needs no other change.
template<class T>
T EvaluateCache(const typename AnimationCurveTpl<T>::SegmentCache& cache, float t)
{
    const float u = t - cache.time;
    return ((cache.coefficients[0] * u + cache.coefficients[1]) * u + cache.coefficients[2]) * u +
           cache.coefficients[3];
}

// The span is half open: a time exactly on a key belongs to the segment that starts there.
template<class T>
bool CacheHit(const typename AnimationCurveTpl<T>::SegmentCache& cache, float t)
{
    return cache.time <= t && t < cache.timeEnd;
}
} // namespace

// Every mode but loop and ping-pong becomes clamp, so the way back is not exact: WrapOnce (1)
// turns into clamp, and InfinityToWrapMode then gives 8.
int WrapModeToInfinity(int wrapMode)
{
    switch (wrapMode)
    {
    case 2: // WrapLoop
        return kInfinityLoop;
    case 4: // WrapPingPong
        return kInfinityPingPong;
    default:
        return kInfinityClamp;
    }
}

int InfinityToWrapMode(int infinityMode)
{
    switch (infinityMode)
    {
    case kInfinityLoop:
        return 2;
    case kInfinityPingPong:
        return 4;
    default:
        return 8; // WrapClampForever
    }
}

// Rounding down keeps negative times in range too: Repeat(-0.5, 2) is -0.5 + 2 = 1.5. The length
// must not be 0.
float Repeat(float t, float length)
{
    return t - std::floor(t / length) * length;
}

// Rises to length and falls back over a period of twice the length: PingPong(2.5, 2) is 2 - |2.5 -
// 2| = 1.5.
float PingPong(float t, float length)
{
    return length - std::fabs(Repeat(t, 2.0f * length) - length);
}

// u runs from 0 at p0 to 1 at p1. The slopes m0 and m1 are per unit of u, so callers multiply
// slopes per second by the segment width first.
float HermiteValue(float u, float p0, float m0, float m1, float p1)
{
    const float u2 = u * u;
    const float u3 = u2 * u;
    return p0 * (2.0f * u3 - 3.0f * u2 + 1.0f) + m0 * (u3 - 2.0f * u2 + u) + m1 * (u3 - u2) +
           p1 * (3.0f * u2 - 2.0f * u3);
}

// The derivative by u: m0 at u = 0 and m1 at u = 1. Callers divide by the segment width to get a
// slope per second.
float HermiteSlope(float u, float p0, float m0, float m1, float p1)
{
    const float u2 = u * u;
    return p0 * (6.0f * u2 - 6.0f * u) + m0 * (3.0f * u2 - 4.0f * u + 1.0f) + m1 * (3.0f * u2 - 2.0f * u) +
           p1 * (6.0f * u - 6.0f * u2);
}

// Makes the key that can split a segment at t. Value and slope come from the same cubic, so the
// two halves follow the old shape. Just outside the segment the small tolerance on u absorbs
// rounding; further out the result takes the nearer key's value.
Keyframe InterpolateKeyframe(const Keyframe& lhs, const Keyframe& rhs, float t)
{
    const float dx = rhs.time - lhs.time;
    const float u = (t - lhs.time) / dx;
    if (u < -0.00001f)
        return Keyframe(t, lhs.value);
    if (u > 1.00001f)
        return Keyframe(t, rhs.value);
    const float m0 = dx * lhs.outSlope;
    const float m1 = dx * rhs.inSlope;
    // Both sides of a key cut from a stepped segment stay stepped, so the held value carries on
    // across the new key.
    const bool stepped = IsStepped(lhs.outSlope, rhs.inSlope);
    float slope = dx <= 0.00000017453293f ? 5729578.0f : HermiteSlope(u, lhs.value, m0, m1, rhs.value) / dx;
    if (stepped)
        slope = kInfinity;
    Keyframe key(t, stepped ? lhs.value : HermiteValue(u, lhs.value, m0, m1, rhs.value));
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

// With the three upper coefficients zero, EvaluateCache returns value for any time in the span.
// The index is left alone, so it still serves as the starting point of the next search.
template<class T>
void AnimationCurveTpl<T>::SetConstantCache(SegmentCache& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coefficients[0] = CurveValueTraits<T>::Zero();
    cache.coefficients[1] = CurveValueTraits<T>::Zero();
    cache.coefficients[2] = CurveValueTraits<T>::Zero();
    cache.coefficients[3] = value;
}

// Playback moves in small steps, so the segment of the last hit and the two after it, or the two
// before it, are tried before the binary search. With the hint at 4, a later time is looked for in
// segments 4, 5 and 6. Only the hint is read from the cache; nothing is written to it.
template<class T>
void AnimationCurveTpl<T>::FindSegment(const SegmentCache& cache, float t, int* lhs, int* rhs) const
{
    const int count = GetKeyCount();
    const int start = cache.index;
    // -1 means there is no hint yet, and the upper test keeps an index beyond the present keys
    // from being read.
    if (start != -1 && start < count)
    {
        if (m_Curve[start].time < t)
        {
            for (int j = start; j < start + 3; ++j)
            {
                if (j + 1 < count && t < m_Curve[j + 1].time)
                {
                    *lhs = j;
                    *rhs = std::min(j + 1, count - 1);
                    return;
                }
            }
        }
        else
        {
            for (int j = start; j > start - 3; --j)
            {
                if (j >= 0 && t >= m_Curve[j].time)
                {
                    *lhs = j;
                    *rhs = std::min(j + 1, count - 1);
                    return;
                }
            }
        }
    }
    const Keyframe* upper = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                             [](float time, const Keyframe& key) { return time < key.time; });
    // k is the first key after t. At or past the last key both results are that key, a segment of
    // zero width that callers have to cope with.
    const int k = int(upper - m_Curve.begin());
    // A time below the first key (rounding in a folded time, or keys out of
    // order in a file) takes the first segment rather than index -1.
    *lhs = std::max(k - 1, 0);
    *rhs = std::min(k, count - 1);
}

// Turns the Hermite segment into a cubic in seconds from its left key. Keys (0, 0) and (2, 4) with
// zero slopes give -1, 3, 0, 0, so one second in the value is -1 + 3 = 2, halfway. timeOffset
// moves only the cached span, while the index still names the real key.
template<class T>
void AnimationCurveTpl<T>::FillSegmentCache(SegmentCache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    cache.index = lhs;
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;

    typedef CurveValueTraits<T> Traits;
    // Only the divisor is widened, to keep the coefficients finite; the cached span keeps the real
    // key times.
    float dx = r.time - l.time;
    if (dx < kMinimumSegmentWidth)
        dx = kMinimumSegmentWidth;
    const float h = 1.0f / (dx * dx);
    for (int i = 0; i < Traits::kComponents; ++i)
    {
        const float dy = Traits::Component(r.value, i) - Traits::Component(l.value, i);
        const float m1 = Traits::Component(l.outSlope, i);
        const float m2 = Traits::Component(r.inSlope, i);
        // Types that step as a whole are not handled here. Their infinite slopes run through the
        // formulas, and the constant cache after the loop replaces the result.
        const bool stepped = !Traits::kStepWholeValue && IsStepped(m1, m2);
        Traits::Component(cache.coefficients[0], i) = stepped ? 0.0f : ((dx * m1 + dx * m2) - dy - dy) * h / dx;
        Traits::Component(cache.coefficients[1], i) = stepped ? 0.0f : ((dy + dy + dy) - dx * m1 - dx * m1 - dx * m2) * h;
        Traits::Component(cache.coefficients[2], i) = stepped ? 0.0f : m1;
        Traits::Component(cache.coefficients[3], i) = Traits::Component(l.value, i);
    }
    // Has to come after the loop, since it overwrites the coefficients computed there.
    if (Traits::kStepWholeValue && AnySteppedComponent(l.outSlope, r.inSlope))
        SetConstantCache(cache, cache.time, cache.timeEnd, l.value);
}

// Tries the cached span first, then the clamped ends, then the segment inside the key range, and
// last the looping and ping-pong modes. Not const, because a miss normally refills the cache.
template<class T>
T AnimationCurveTpl<T>::Evaluate(float t)
{
    if (CacheHit<T>(m_Cache, t))
        return EvaluateCache<T>(m_Cache, t);
    const int count = GetKeyCount();
    // No keys give zero and a single key gives its value at any time, whatever the infinity modes;
    // neither case fills the cache.
    if (count == 0)
        return CurveValueTraits<T>::Zero();
    if (count == 1)
        return m_Curve[0].value;
    const float first = m_Curve[0].time;
    const float last = m_Curve[count - 1].time;
    if (t >= last && m_PostInfinity == kInfinityClamp)
    {
        SetConstantCache(m_Cache, last, kInfinity, m_Curve[count - 1].value);
        return EvaluateCache<T>(m_Cache, t);
    }
    // The span starts 1000 s before t, so moving further back in time still hits the cache.
    if (t < first && m_PreInfinity == kInfinityClamp)
    {
        SetConstantCache(m_Cache, t - kClampedSpanBelowFirstKey, first, m_Curve[0].value);
        return EvaluateCache<T>(m_Cache, t);
    }
    int lhs = 0;
    int rhs = 0;
    if (t >= first && t < last)
    {
        FindSegment(m_Cache, t, &lhs, &rhs);
        FillSegmentCache(m_Cache, lhs, rhs, 0.0f);
        return EvaluateCache<T>(m_Cache, t);
    }
    const int mode = t < first ? m_PreInfinity : m_PostInfinity;
    // Ping-pong plays some repeats backwards, and the cache can shift a segment in time but not
    // mirror it, so this case is computed anew on each call.
    if (mode != kInfinityLoop)
        return EvaluateWithoutCache(t);
    // The segment is cached where t lies, not where the keys are. With keys at 0 and 2 and t = 5,
    // the folded time is 1 and the offset 4, so the segment is cached as 4 to 6 and later times in
    // that repeat hit it.
    const float folded = first + Repeat(t - first, last - first);
    FindSegment(m_Cache, folded, &lhs, &rhs);
    FillSegmentCache(m_Cache, lhs, rhs, t - folded);
    return EvaluateCache<T>(m_Cache, t);
}

// Holds the end values outside the keys whatever the infinity modes say. Its own cache keeps it
// from disturbing Evaluate's. At least one key is required, as there is no test for an empty
// curve.
template<class T>
T AnimationCurveTpl<T>::EvaluateClamped(float t)
{
    if (CacheHit<T>(m_ClampCache, t))
        return EvaluateCache<T>(m_ClampCache, t);
    const int count = GetKeyCount();
    const float first = m_Curve[0].time;
    const float last = m_Curve[count - 1].time;
    if (t > last)
    {
        SetConstantCache(m_ClampCache, last, kInfinity, m_Curve[count - 1].value);
    }
    else if (t < first)
    {
        SetConstantCache(m_ClampCache, t - kClampedSpanBelowFirstKey, first, m_Curve[0].value);
    }
    else
    {
        int lhs = 0;
        int rhs = 0;
        FindSegment(m_ClampCache, t, &lhs, &rhs);
        FillSegmentCache(m_ClampCache, lhs, rhs, 0.0f);
    }
    return EvaluateCache<T>(m_ClampCache, t);
}

// Times from the first to the last key, both included, come back unchanged. Before the keys
// ping-pong mirrors: with keys from 1 to 3, t = 0.5 is 0.5 before the start and folds to 1.5.
// Needs at least one key.
template<class T>
float AnimationCurveTpl<T>::FoldTimeIntoRange(float t) const
{
    const float first = m_Curve[0].time;
    const float last = m_Curve[GetKeyCount() - 1].time;
    int mode;
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;
    if (mode == kInfinityClamp)
        return t < first ? first : last;
    if (mode == kInfinityPingPong)
        return first + PingPong(t - first, last - first);
    return first + Repeat(t - first, last - first);
}

// Computes the value directly and leaves the cache as it is, using only its index as a search
// hint. A segment of zero width gives the left key's value.
template<class T>
T AnimationCurveTpl<T>::EvaluateWithoutCache(float t) const
{
    const float folded = FoldTimeIntoRange(t);
    int lhs = 0;
    int rhs = 0;
    FindSegment(m_Cache, folded, &lhs, &rhs);
    typedef CurveValueTraits<T> Traits;
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    if (Traits::kStepWholeValue && AnySteppedComponent(l.outSlope, r.inSlope))
        return l.value;
    const float dx = r.time - l.time;
    const float u = dx != 0.0f ? (folded - l.time) / dx : 0.0f;
    T value = l.value;
    for (int i = 0; i < Traits::kComponents; ++i)
    {
        // value started as the left key, so a skipped component simply holds.
        if (IsSteppedComponent(l.outSlope, r.inSlope, i))
            continue;
        const float m0 = dx != 0.0f ? dx * Traits::Component(l.outSlope, i) : 0.0f;
        const float m1 = dx != 0.0f ? dx * Traits::Component(r.inSlope, i) : 0.0f;
        Traits::Component(value, i) =
            HermiteValue(u, Traits::Component(l.value, i), m0, m1, Traits::Component(r.value, i));
    }
    return value;
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const
{
    // The range is inverted on purpose: taking the minimum of starts and the maximum of ends with
    // another range leaves the other one unchanged.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve[GetKeyCount() - 1].time);
}

// -1 also covers times exactly on the first or last key. With keys at 0, 1, 2, t = 1 gives 1 but t
// = 0 gives -1.
template<class T>
int AnimationCurveTpl<T>::FindSegmentIndex(float t) const
{
    const int count = GetKeyCount();
    if (count == 0 || t <= m_Curve[0].time || t >= m_Curve[count - 1].time)
        return -1;
    const Keyframe* upper = std::upper_bound(m_Curve.begin(), m_Curve.end(), t,
                                             [](float time, const Keyframe& key) { return time < key.time; });
    return std::max(0, std::min(int(upper - m_Curve.begin()) - 1, count - 2));
}

// Inserts in time order and returns the new index. A key at exactly the same time is never
// replaced: the result is -1 and the keys stay as they were.
template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    ResetEvaluationCache();
    const Keyframe* lower = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                             [](const Keyframe& stored, float time) { return stored.time < time; });
    if (lower != m_Curve.end() && lower->time == key.time)
        return -1;
    const int index = int(lower - m_Curve.begin());
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

// The neighbours are smoothed as well, because their slopes depend on the key now standing beside
// them.
template<class T>
int AnimationCurveTpl<T>::AddKeyAndSmooth(float time, const T& value)
{
    const int index = AddKey(Keyframe(time, value));
    if (index == -1)
        return -1;
    if (index > 0)
        SmoothTangent(index - 1, 0.0f);
    SmoothTangent(index, 0.0f);
    if (index + 1 < GetKeyCount())
        SmoothTangent(index + 1, 0.0f);
    return index;
}

// Takes the key out and adds it again, so the returned index can differ from the one passed in. If
// the new time falls within 0.00001 s of a compared key, the key keeps its old time but still
// takes the new value and slopes.
template<class T>
int AnimationCurveTpl<T>::MoveKey(int index, const Keyframe& key)
{
    const float oldTime = m_Curve[index].time;
    // Removed first so that the key is not compared with itself; the indices below refer to the
    // shortened array.
    RemoveKeys(index, index + 1);
    Keyframe moved = key;
    const int count = GetKeyCount();
    const int i = FindSegmentIndex(key.time);
    int compared[4];
    int comparedCount = 0;
    if (i >= 0)
    {
        if (i > 0)
            compared[comparedCount++] = i - 1;
        compared[comparedCount++] = i;
        if (i + 1 < count)
            compared[comparedCount++] = i + 1;
        compared[comparedCount++] = count - 1;
    }
    else if (count > 0)
    {
        compared[comparedCount++] = 0;
        compared[comparedCount++] = count - 1;
    }
    for (int c = 0; c < comparedCount; ++c)
    {
        if (std::fabs(m_Curve[compared[c]].time - key.time) < 0.00001f)
            moved.time = oldTime;
    }
    return AddKey(moved);
}

// Removes the half-open range from first up to but not including last.
template<class T>
void AnimationCurveTpl<T>::RemoveKeys(int first, int last)
{
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
    ResetEvaluationCache();
}

// Keys may come in any order. The stable sort keeps keys of equal time in the order given, and
// unlike AddKey it does not turn duplicates away.
template<class T>
void AnimationCurveTpl<T>::SetKeys(const Keyframe* keys, int count)
{
    m_Curve.assign(keys, keys + count);
    std::stable_sort(m_Curve.begin(), m_Curve.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    ResetEvaluationCache();
}

// An inner key gets a weighted mean of the slopes to its two neighbours, and an end key the slope
// to its only one. With slopes 2 on the left and 4 on the right, bias 0 gives 3, bias 1 gives 2
// and bias -1 gives 4. Both sides of the key get the same slope.
template<class T>
void AnimationCurveTpl<T>::SmoothTangent(int index, float bias)
{
    const int count = GetKeyCount();
    if (count < 2)
        return;
    Keyframe& key = m_Curve[index];
    T slope;
    if (index == 0)
    {
        slope = (m_Curve[1].value - key.value) / (m_Curve[1].time - key.time);
    }
    else if (index == count - 1)
    {
        const Keyframe& previous = m_Curve[count - 2];
        slope = (key.value - previous.value) / (key.time - previous.time);
    }
    else
    {
        const Keyframe& previous = m_Curve[index - 1];
        const Keyframe& next = m_Curve[index + 1];
        slope = DivideOrZero(key.value - previous.value, key.time - previous.time) * (bias + 1.0f) * 0.5f +
                DivideOrZero(next.value - key.value, next.time - key.time) * (1.0f - bias) * 0.5f;
    }
    key.inSlope = slope;
    key.outSlope = slope;
    ResetEvaluationCache();
}

// Treats the first and last keys as one point of a cycle, so the first key's predecessor is the
// last but one and the last key's successor is the second. With just two keys that neighbour is
// the key itself, and DivideOrZero makes its share zero.
template<class T>
void AnimationCurveTpl<T>::SmoothTangentLooped(int index, float bias)
{
    const int count = GetKeyCount();
    if (count < 2)
        return;
    const int previousIndex = index == 0 ? count - 2 : index - 1;
    const int nextIndex = index == count - 1 ? 1 : index + 1;
    Keyframe& key = m_Curve[index];
    const Keyframe& previous = m_Curve[previousIndex];
    const Keyframe& next = m_Curve[nextIndex];
    const T slope = DivideOrZero(key.value - previous.value, key.time - previous.time) * (bias + 1.0f) * 0.5f +
                        DivideOrZero(next.value - key.value, next.time - key.time) * (1.0f - bias) * 0.5f;
    key.inSlope = slope;
    key.outSlope = slope;
    ResetEvaluationCache();
}

// Slopes are value per second, so they shrink as time stretches: with factor 2, a key at 1 s with
// slope 4 moves to 2 s with slope 2. The factor must be above 0, or the division fails or the keys
// end up in reverse order.
template<class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        key.inSlope /= factor;
        key.outSlope /= factor;
    }
    ResetEvaluationCache();
}

template<class T>
typename AnimationCurveTpl<T>::Keyframe AnimationCurveTpl<T>::KeyframeAt(float t) const
{
    // The same segment as FindSegmentIndex inside the range; at or outside
    // an end (frame rounding, keys out of order in a file) the end segment,
    // whose interpolation then gives the end key.
    const int lhs = ClampedSegmentIndex(m_Curve, t);
    return InterpolateKeyframe(m_Curve[lhs], m_Curve[lhs + 1], t);
}

namespace
{
// The first key at or after frame / rate, else the last key; that key or the
// one before it when its frame passes the test, else -1.
template<class Key, class FrameTest>
int FindKeyNearFrame(const dynamic_array<Key>& keys, int frame, float sampleRate, FrameTest passes)
{
    const int count = int(keys.size());
    if (count == 0)
        return -1;
    const float time = float(frame) / sampleRate;
    const Key* found = std::lower_bound(keys.begin(), keys.end(), time,
                                        [](const Key& key, float value) { return key.time < value; });
    // The last key can lie before the time and still round to the frame: at 30 frames a second a
    // key at 0.33 s is 9.9 and counts as frame 10, although 10 / 30 is later.
    if (found == keys.end())
        return passes(TimeToFrame(keys[count - 1].time, sampleRate)) ? count - 1 : -1;
    const int index = int(found - keys.begin());
    if (passes(TimeToFrame(found->time, sampleRate)))
        return index;
    // For index 0 this tests the same key again, which has just failed, so the result is -1.
    const int previous = std::max(index - 1, 0);
    return passes(TimeToFrame(keys[previous].time, sampleRate)) ? previous : -1;
}
} // namespace

template<class T>
int AnimationCurveTpl<T>::FindKeyAtOrAfterFrame(int frame, float sampleRate) const
{
    return FindKeyNearFrame(m_Curve, frame, sampleRate, [frame](int keyFrame) { return keyFrame >= frame; });
}

template<class T>
int AnimationCurveTpl<T>::FindKeyAtOrBeforeFrame(int frame, float sampleRate) const
{
    return FindKeyNearFrame(m_Curve, frame, sampleRate, [frame](int keyFrame) { return keyFrame <= frame; });
}

template<class T>
bool AnimationCurveTpl<T>::CropToFrameRange(int startFrame, int endFrame, float sampleRate)
{
    const int count = GetKeyCount();
    if (count < 2)
    {
        m_Curve.clear();
        ResetEvaluationCache();
        return false;
    }
    const int firstFrame = TimeToFrame(m_Curve[0].time, sampleRate);
    const int lastFrame = TimeToFrame(m_Curve[count - 1].time, sampleRate);
    const int s = std::min(std::max(startFrame, firstFrame), lastFrame);
    const int e = std::min(std::max(endFrame, firstFrame), lastFrame);
    // Both ends were clamped to the frames the keys cover, so they are equal when the wanted range
    // misses the curve or has no length. The curve is then emptied and false returned.
    if (s == e)
    {
        m_Curve.clear();
        ResetEvaluationCache();
        return false;
    }
    const int l = FindKeyAtOrAfterFrame(s, sampleRate);
    const int m = FindKeyAtOrBeforeFrame(e, sampleRate);

    // The result is gathered in a separate array because KeyframeAt interpolates from the
    // uncropped keys, which must stay intact until the end.
    dynamic_array<Keyframe> keys(kMemAnimation);
    if (l >= 0)
    {
        if (l > 0 && TimeToFrame(m_Curve[l].time, sampleRate) != s)
            keys.push_back(KeyframeAt(float(s) / sampleRate));
        else
            keys.push_back(m_Curve[l]);
    }
    if (l >= 0 && m >= 0 && l < m)
        for (int i = l + 1; i < m; ++i)
            keys.push_back(m_Curve[i]);
    if (m >= 0)
    {
        if (TimeToFrame(m_Curve[m].time, sampleRate) != e)
            keys.push_back(KeyframeAt(float(e) / sampleRate));
        else
            keys.push_back(m_Curve[m]);
    }
    // Shifts by the requested start and not the clamped one, so a curve that begins later keeps
    // its delay: at 30 frames a second with startFrame 30, a first key at 1.5 s lands at 0.5 s.
    const float shift = float(startFrame) / sampleRate;
    for (Keyframe& key : keys)
        key.time -= shift;
    m_Curve.assign(keys.begin(), keys.end());
    ResetEvaluationCache();
    return true;
}

// Closes a loop by repeating the first value at the end: 60 frames at 30 a second put the key at 2
// s. If a key already stands at exactly that time, AddKey leaves it as it is. Curves with fewer
// than two keys are not touched.
template<class T>
void AnimationCurveTpl<T>::AddLoopFrame(int frameCount, float sampleRate)
{
    if (GetKeyCount() < 2)
        return;
    Keyframe key(float(frameCount) / sampleRate, m_Curve[0].value);
    key.inSlope = m_Curve[0].outSlope;
    key.outSlope = m_Curve[0].outSlope;
    AddKey(key);
    SmoothTangentLooped(0, 0.0f);
    SmoothTangentLooped(GetKeyCount() - 1, 0.0f);
    ResetEvaluationCache();
}

// The version for vectors and quaternions works on each component separately, so one component can
// be stepped while the others follow their cubics.
template<class T>
KeyframeTpl<T> InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float t)
{
    typedef CurveValueTraits<T> Traits;
    const float dx = rhs.time - lhs.time;
    const float u = (t - lhs.time) / dx;
    if (u < -0.00001f)
        return KeyframeTpl<T>(t, lhs.value);
    if (u > 1.00001f)
        return KeyframeTpl<T>(t, rhs.value);
    KeyframeTpl<T> key(t, lhs.value);
    for (int i = 0; i < Traits::kComponents; ++i)
    {
        const float p0 = Traits::Component(lhs.value, i);
        const float p1 = Traits::Component(rhs.value, i);
        const float m0 = dx * Traits::Component(lhs.outSlope, i);
        const float m1 = dx * Traits::Component(rhs.inSlope, i);
        const bool stepped = IsSteppedComponent(lhs.outSlope, rhs.inSlope, i);
        float slope = dx <= 0.00000017453293f ? 5729578.0f : HermiteSlope(u, p0, m0, m1, p1) / dx;
        if (stepped)
            slope = kInfinity;
        Traits::Component(key.inSlope, i) = slope;
        Traits::Component(key.outSlope, i) = slope;
        Traits::Component(key.value, i) = stepped ? p0 : HermiteValue(u, p0, m0, m1, p1);
    }
    // For types that step as a whole, one stepped component makes the entire value hold, matching
    // what evaluation does with the segment.
    if (Traits::kStepWholeValue && AnySteppedComponent(lhs.outSlope, rhs.inSlope))
        key.value = lhs.value;
    return key;
}

namespace
{
float QuaternionDot(const Quaternionf& a, const Quaternionf& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// The tolerance is absolute. From 32 s upwards neighbouring floats lie further apart than this, so
// only equal times match there.
bool TimesMatch(float a, float b)
{
    return std::fabs(a - b) <= 0.000002f;
}
} // namespace

// q and -q are the same rotation, but interpolating components between opposite signs takes the
// long way round. Each key is negated when its dot product with the key before it is below 0, and
// the corrected key is what the next one is compared with. All slopes are then computed anew,
// replacing those the keys had.
void EnsureQuaternionContinuity(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    dynamic_array<KeyframeTpl<Quaternionf>>& keys = curve.GetKeys();
    // The first key is compared with the last one, its predecessor when the curve loops.
    Quaternionf previous = keys[count - 1].value;
    for (int i = 0; i < count; ++i)
    {
        if (QuaternionDot(previous, keys[i].value) < 0.0f)
            keys[i].value = -keys[i].value;
        previous = keys[i].value;
    }
    // A separate pass, because smoothing reads both neighbours and their signs must be final by
    // then.
    for (int i = 0; i < count; ++i)
        curve.SmoothTangent(i, 0.0f);
}

// Changes only the last key: its sign is matched to the key before it, and its slopes are smoothed
// as the end of a loop.
void EnsureLastKeyContinuity(AnimationCurveQuat& curve)
{
    const int count = curve.GetKeyCount();
    if (count < 2)
        return;
    dynamic_array<KeyframeTpl<Quaternionf>>& keys = curve.GetKeys();
    if (QuaternionDot(keys[count - 2].value, keys[count - 1].value) < 0.0f)
        keys[count - 1].value = -keys[count - 1].value;
    // This call also resets the caches, which the direct write through GetKeys does not.
    curve.SmoothTangentLooped(count - 1, 0.0f);
}

// Writes a float curve into one component of a vector or quaternion curve. An empty target takes
// over the source's key times; otherwise missing times are inserted first, then the component is
// set at every key. Merging x keys at 0 and 2, then y keys at 0, 1 and 2, gives three keys, with x
// at 1 interpolated. The infinity modes come from component 0's curve alone.
template<class T>
void MergeFloatCurveIntoComponent(const AnimationCurve& floatCurve, int component, AnimationCurveTpl<T>& curve)
{
    typedef CurveValueTraits<T> Traits;
    typedef KeyframeTpl<T> Key;
    const dynamic_array<Keyframe>& source = floatCurve.GetKeys();
    if (component == 0)
    {
        // Through the wrap-mode mapping: modes other than 0, 1 and 2 arrive as clamp.
        curve.SetPreInfinity(WrapModeToInfinity(InfinityToWrapMode(floatCurve.GetPreInfinity())));
        curve.SetPostInfinity(WrapModeToInfinity(InfinityToWrapMode(floatCurve.GetPostInfinity())));
    }
    dynamic_array<Key>& keys = curve.GetKeys();
    if (keys.empty())
    {
        for (const Keyframe& k : source)
        {
            Key key(k.time, Traits::Zero());
            Traits::Component(key.value, component) = k.value;
            Traits::Component(key.inSlope, component) = k.inSlope;
            Traits::Component(key.outSlope, component) = k.outSlope;
            keys.push_back(key);
        }
        curve.ResetEvaluationCache();
        return;
    }
    for (const Keyframe& k : source)
    {
        // One key gives no segment to interpolate, so it is copied to the new time; AddKey refuses
        // the copy if the time is the same.
        if (curve.GetKeyCount() < 2)
        {
            Key copy = keys[0];
            copy.time = k.time;
            curve.AddKey(copy);
            continue;
        }
        // keys refers to the curve's own array, so this search already sees the keys added in
        // earlier rounds.
        const int lhs = ClampedSegmentIndex(keys, k.time);
        if (TimesMatch(k.time, keys[lhs].time) || TimesMatch(k.time, keys[lhs + 1].time))
            continue;
        const Key added = InterpolateKeyframe(keys[lhs], keys[lhs + 1], k.time);
        curve.AddKey(added);
    }
    for (Key& key : keys)
    {
        // These zeros are what the component gets when the source has no keys. A source with a
        // single key sets the value and leaves the slopes flat.
        float value = 0.0f;
        float inSlope = 0.0f;
        float outSlope = 0.0f;
        if (source.size() == 1)
        {
            value = source[0].value;
        }
        else if (source.size() > 1)
        {
            const int lhs = ClampedSegmentIndex(source, key.time);
            Keyframe k;
            // A matching source key is copied whole, because interpolation would return one slope
            // for both sides and lose a difference between the in and out slopes.
            if (TimesMatch(key.time, source[lhs].time))
                k = source[lhs];
            else if (TimesMatch(key.time, source[lhs + 1].time))
                k = source[lhs + 1];
            else
                k = InterpolateKeyframe(source[lhs], source[lhs + 1], key.time);
            value = k.value;
            inSlope = k.inSlope;
            outSlope = k.outSlope;
        }
        Traits::Component(key.value, component) = value;
        Traits::Component(key.inSlope, component) = inSlope;
        Traits::Component(key.outSlope, component) = outSlope;
    }
    // The components were written through the key array, past the methods that reset the caches
    // themselves.
    curve.ResetEvaluationCache();
}

// The template bodies live in this source file, so other sources can link only against the types
// instantiated here. A further value type needs its own lines below.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;
template KeyframeTpl<Vector3f> InterpolateKeyframe(const KeyframeTpl<Vector3f>&, const KeyframeTpl<Vector3f>&, float);
template KeyframeTpl<Quaternionf> InterpolateKeyframe(const KeyframeTpl<Quaternionf>&, const KeyframeTpl<Quaternionf>&,
                                                      float);
template void MergeFloatCurveIntoComponent(const AnimationCurve&, int, AnimationCurveVec3&);
template void MergeFloatCurveIntoComponent(const AnimationCurve&, int, AnimationCurveQuat&);
