// Vector3 and quaternion curves: the stepped rules of each type, merging
// float curves into components, and rotation sign continuity.
#include "Runtime/AnimationCurves/AnimationCurve.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
// Checks keyframe curves whose values are three-component vectors or quaternions. The tests build
// a curve with AddKey, then evaluate it with clamping, cut a key out of a segment, or hand the
// curve to a function that rewrites its keys, and compare components of the result. An infinite
// slope marks a stepped segment, so this constant serves both to set such slopes and to recognise
// them in a result.
const float kInf = std::numeric_limits<float>::infinity();

TEST(VectorCurve, SteppedSlopeHoldsTheWholeQuaternionButOneVector3Component)
{
    AnimationCurveQuat rotation;
    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    // One infinite component, here y, is enough to hold all four: at 0.5 the result is still the
    // first key, although x, y, z and w all differ in the second.
    q0.outSlope = Quaternionf(0.0f, kInf, 0.0f, 0.0f);
    rotation.AddKey(q0);
    rotation.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1.0f, 1.0f, 1.0f, 0.0f)));
    EXPECT_EQ(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), rotation.EvaluateClamped(0.5f));

    AnimationCurveVec3 position;
    KeyframeTpl<Vector3f> v0(0.0f, Vector3f(0.0f, 0.0f, 0.0f));
    v0.outSlope = Vector3f(0.0f, kInf, 0.0f);
    position.AddKey(v0);
    position.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1.0f, 1.0f, 1.0f)));
    const Vector3f middle = position.EvaluateClamped(0.5f);
    EXPECT_FLOAT_EQ(0.5f, middle.x);
    EXPECT_FLOAT_EQ(0.0f, middle.y);
    EXPECT_FLOAT_EQ(0.5f, middle.z);
    // Interpolated keys follow the same rules.
    const KeyframeTpl<Vector3f> cut = InterpolateKeyframe(position.GetKey(0), position.GetKey(1), 0.5f);
    EXPECT_FLOAT_EQ(0.0f, cut.value.y);
    // The cut key keeps the infinite y slope, so y stays stepped to the right of the cut as well.
    EXPECT_EQ(kInf, cut.outSlope.y);
    EXPECT_FLOAT_EQ(0.5f, cut.value.x);
    EXPECT_NE(kInf, cut.outSlope.x);
}

TEST(VectorCurve, ClampedEvaluationHoldsTheEndKeys)
{
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1.0f, 2.0f, 3.0f)));
    curve.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(4.0f, 5.0f, 6.0f)));
    EXPECT_EQ(Vector3f(1.0f, 2.0f, 3.0f), curve.EvaluateClamped(-5.0f));
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), curve.EvaluateClamped(9.0f));
    // Time 2 lies exactly on the last key, where no further segment begins, and must give that
    // key's value.
    EXPECT_EQ(Vector3f(4.0f, 5.0f, 6.0f), curve.EvaluateClamped(2.0f));
}

TEST(VectorCurve, MergedComponentsGetTheUnionOfKeyTimes)
{
    AnimationCurve x;
    x.AddKey(Keyframe(0.0f, 0.0f, 2.0f, 2.0f));
    x.AddKey(Keyframe(1.0f, 2.0f, 2.0f, 2.0f));
    AnimationCurve y;
    y.AddKey(Keyframe(0.0f, 5.0f));
    y.AddKey(Keyframe(0.5f, 6.0f, 1.0f, 1.0f));
    // Gives y a mode other than the one expected at the end, so taking it over from component 1
    // would be noticed.
    y.SetPostInfinity(kInfinityLoop);
    AnimationCurveVec3 position;
    MergeFloatCurveIntoComponent(x, 0, position);
    MergeFloatCurveIntoComponent(y, 1, position);
    // Times 0 and 1 from x and 0 and 0.5 from y give 0, 0.5 and 1; the shared time 0 makes one
    // key, not two.
    ASSERT_EQ(3, position.GetKeyCount());
    EXPECT_FLOAT_EQ(0.5f, position.GetKey(1).time);
    AnimationCurve xCopy = x;
    // x has no key at 0.5, so the merge must sample it: a straight line from 0 to 2 with slope 2
    // gives 1 there.
    EXPECT_FLOAT_EQ(xCopy.Evaluate(0.5f), position.GetKey(1).value.x);
    EXPECT_FLOAT_EQ(5.0f, position.GetKey(0).value.y);
    EXPECT_FLOAT_EQ(6.0f, position.GetKey(1).value.y);
    EXPECT_FLOAT_EQ(1.0f, position.GetKey(1).outSlope.y);
    // Beyond y's last segment its right key is copied with slopes 0.
    EXPECT_FLOAT_EQ(6.0f, position.GetKey(2).value.y);
    EXPECT_FLOAT_EQ(0.0f, position.GetKey(2).inSlope.y);
    EXPECT_FLOAT_EQ(2.0f, position.GetKey(2).value.x);
    // Only component 0 carries its infinity modes over.
    EXPECT_EQ(kInfinityClamp, position.GetPostInfinity());
}

TEST(VectorCurve, QuaternionContinuityStartsFromTheLastKey)
{
    struct Case
    {
        const char* name;
        float w0, w1;
        float expected0, expected1;
    };
    // A quaternion and its negation are the same rotation, so flipping a key is harmless. Both
    // keys end with the sign of the last one: 1 and -1 become -1 and -1.
    const Case cases[] = {
        {"positive then negative", 1.0f, -1.0f, -1.0f, -1.0f},
        {"negative then positive", -1.0f, 1.0f, 1.0f, 1.0f},
        {"already continuous", 1.0f, 1.0f, 1.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationCurveQuat curve;
        curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, c.w0)));
        curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0.0f, 0.0f, 0.0f, c.w1)));
        EnsureQuaternionContinuity(curve);
        EXPECT_FLOAT_EQ(c.expected0, curve.GetKey(0).value.w);
        EXPECT_FLOAT_EQ(c.expected1, curve.GetKey(1).value.w);
        // With equal w in both keys the curve is flat; a slope left from the way between 1 and -1
        // would show here.
        EXPECT_FLOAT_EQ(0.0f, curve.GetKey(0).outSlope.w);
    }
}

TEST(VectorCurve, OppositeSignKeysPassNearZeroWithoutContinuity)
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0.0f, 0.0f, 0.0f, -1.0f)));
    const Quaternionf middle = curve.EvaluateClamped(0.5f);
    // Halfway from 1 to -1 is 0, which is no rotation: evaluation does not align the signs itself,
    // so that must happen beforehand.
    EXPECT_NEAR(0.0f, middle.w, 1e-6f);
    EXPECT_FLOAT_EQ(0.0f, middle.x);
}

TEST(VectorCurve, LastKeyContinuityFlipsOnlyTheLastKey)
{
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    curve.AddKey(KeyframeTpl<Quaternionf>(0.5f, Quaternionf(0.0f, 0.6f, 0.0f, 0.8f)));
    // Its dot product with the middle key is 0.8 * -1 = -0.8; being negative, it makes this key
    // flip to w = 1.
    curve.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0.0f, 0.0f, 0.0f, -1.0f)));
    EnsureLastKeyContinuity(curve);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(0).value.w);
    EXPECT_FLOAT_EQ(1.0f, curve.GetKey(2).value.w);
}
} // namespace
