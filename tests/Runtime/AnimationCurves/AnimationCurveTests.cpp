// The keyframed float curve: evaluation through both caches and every
// infinity mode, key edits, clip editing and the stored form.
#include "Support/ObjectBytes.h"

#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/Serialize/GenerateTypeTree.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>

namespace
{
// Serves three purposes below: the start time of an empty cache, the slope that makes a segment
// step, and the bounds of an empty curve's range.
const float kInf = std::numeric_limits<float>::infinity();

Keyframe Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    Keyframe key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

// The keys go in through SetKeys, which sorts them by time, so a test that needs them out of order
// has to bypass this helper.
AnimationCurve Curve(std::initializer_list<Keyframe> keys, int pre = kInfinityClamp, int post = kInfinityClamp)
{
    AnimationCurve curve;
    curve.SetKeys(keys.begin(), int(keys.size()));
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Flat slopes at both ends make this the smooth step 3u² - 2u³ and not a straight line: at 0.25 it
// gives 0.1875 - 0.03125 = 0.15625.
AnimationCurve Ramp(int pre = kInfinityClamp, int post = kInfinityClamp)
{
    return Curve({Key(0, 0), Key(1, 1)}, pre, post);
}

// Comparing bits is stricter than comparing floats, as it tells -0 from 0. It also lets a NaN
// match an identical NaN, which the negative infinite slope below relies on.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Each value pinned bit for bit: either a constant or another evaluation
// that must give the identical float.
TEST(AnimationCurveTest, EvaluationCases)
{
    // Every case builds its own curve, so no cache filled by one case can help another. The last
    // key already belongs to the range after the curve: with a loop, time 1 folds to 0 and gives
    // 0, not 1. Expected values that come from a second curve evaluate the folded time directly,
    // so folding must not cost a single bit.
    const struct
    {
        const char* name;
        std::function<float()> actual;
        std::function<float()> expected;
    } kCases[] = {
        {"no keys gives 0", [] { AnimationCurve c; return c.Evaluate(12.5f); }, [] { return 0.0f; }},
        {"one key gives its value before", [] { AnimationCurve c = Curve({Key(1, 3)}); return c.Evaluate(-9); },
         [] { return 3.0f; }},
        {"one key gives its value after", [] { AnimationCurve c = Curve({Key(1, 3)}); return c.Evaluate(9); },
         [] { return 3.0f; }},
        {"smooth step at 0.5", [] { AnimationCurve c = Ramp(); return c.Evaluate(0.5f); }, [] { return 0.5f; }},
        {"smooth step at 0.25", [] { AnimationCurve c = Ramp(); return c.Evaluate(0.25f); },
         [] { return 0.15625f; }},
        {"clamp after the last key", [] { AnimationCurve c = Ramp(); return c.Evaluate(2); }, [] { return 1.0f; }},
        {"at the last key", [] { AnimationCurve c = Ramp(kInfinityClamp, kInfinityLoop); return c.Evaluate(1); },
         [] { return 0.0f; }},
        {"loop at 2 is the value at 0", [] { AnimationCurve c = Ramp(kInfinityClamp, kInfinityLoop); return c.Evaluate(2); },
         [] { AnimationCurve c = Ramp(); return c.Evaluate(0); }},
        {"loop at 2.25 is the value at 0.25",
         [] { AnimationCurve c = Ramp(kInfinityClamp, kInfinityLoop); return c.Evaluate(2.25f); },
         [] { AnimationCurve c = Ramp(); return c.Evaluate(0.25f); }},
        {"loop before the first key",
         [] { AnimationCurve c = Ramp(kInfinityLoop, kInfinityClamp); return c.Evaluate(-0.75f); },
         [] { AnimationCurve c = Ramp(); return c.Evaluate(0.25f); }},
        {"ping-pong at 1.5 is the value at 0.5",
         [] { AnimationCurve c = Ramp(kInfinityClamp, kInfinityPingPong); return c.Evaluate(1.5f); },
         [] { AnimationCurve c = Ramp(); return c.Evaluate(0.5f); }},
        {"ping-pong at 2 is the value at 0",
         [] { AnimationCurve c = Ramp(kInfinityClamp, kInfinityPingPong); return c.Evaluate(2); },
         [] { return 0.0f; }},
        {"ping-pong at 1.25 is the uncached value at 0.75",
         [] { AnimationCurve c = Ramp(kInfinityClamp, kInfinityPingPong); return c.Evaluate(1.25f); },
         [] { return HermiteValue(0.75f, 0, 0, 0, 1); }},
        {"an unknown mode loops", [] { AnimationCurve c = Ramp(kInfinityClamp, 7); return c.Evaluate(2.25f); },
         [] { return HermiteValue(0.25f, 0, 0, 0, 1); }},
        {"pre clamp at -5", [] { AnimationCurve c = Curve({Key(0, 4), Key(1, 1)}); return c.Evaluate(-5); },
         [] { return 4.0f; }},
        {"an infinite out-slope steps", [] {
             // The segment holds its left value of 2 right up to the next key, even at 0.9.
             AnimationCurve c = Curve({Key(0, 2, 0, kInf), Key(1, 5)});
             return c.Evaluate(0.9f);
         },
         [] { return 2.0f; }},
        {"an infinite in-slope steps", [] {
             // An infinite slope on the arriving side is enough by itself to make the segment
             // step.
             AnimationCurve c = Curve({Key(0, 2), Key(1, 5, kInf, 0)});
             return c.Evaluate(0.5f);
         },
         [] { return 2.0f; }},
        {"a negative infinite slope is no step", [] {
             AnimationCurve c = Curve({Key(0, 2, 0, -kInf), Key(1, 5)});
             return c.Evaluate(0.5f);
         },
         [] {
             // The polynomial's own arithmetic, not the held value 2.
             const float dx = 1.0f, dy = 3.0f, m1 = -kInf, h = 1.0f;
             // With m1 at minus infinity, c0 is minus infinity and c1 plus infinity. Their sum is
             // NaN, so this case passes only because the bits are compared.
             const float c0 = ((dx * m1 + dx * 0.0f) - dy - dy) * h / dx;
             const float c1 = ((dy + dy + dy) - dx * m1 - dx * m1 - dx * 0.0f) * h;
             const float u = 0.5f;
             return ((c0 * u + c1) * u + m1) * u + 2.0f;
         }},
        {"a stepped uncached segment", [] {
             // Time 1.5 folds back to 0.5. Ping-pong takes the path without a cache, which needs
             // its own check for stepped segments.
             AnimationCurve c = Curve({Key(0, 2, 0, kInf), Key(1, 5)}, kInfinityClamp, kInfinityPingPong);
             return c.Evaluate(1.5f);
         },
         [] { return 2.0f; }},
        {"two keys 0.00005 apart use width 0.0001", [] {
             AnimationCurve c = Curve({Key(0, 0), Key(0.00005f, 1)});
             return c.Evaluate(0.000025f);
         },
         [] {
             // The polynomial of a 0.0001-wide segment at u = 0.000025.
             const float dx = 0.0001f, dy = 1.0f, h = 1.0f / (dx * dx);
             // The time is halfway between the keys but only a quarter of the widened segment, so
             // the result is about 0.156 and not 0.5. The terms keep the curve's own order of
             // operations, since another order could round differently.
             const float c0 = ((dx * 0 + dx * 0) - dy - dy) * h / dx, c1 = ((dy + dy + dy) - 0.0f - 0.0f - 0.0f) * h;
             const float u = 0.000025f;
             return ((c0 * u + c1) * u + 0.0f) * u + 0.0f;
         }},
        {"clamped evaluation ignores the modes",
         [] { AnimationCurve c = Ramp(kInfinityLoop, kInfinityLoop); return c.EvaluateClamped(2.25f); },
         [] { return 1.0f; }},
        {"clamped evaluation below the range",
         [] { AnimationCurve c = Curve({Key(0, 4), Key(1, 1)}, kInfinityLoop, kInfinityLoop); return c.EvaluateClamped(-3); },
         [] { return 4.0f; }},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Bits(c.actual()), Bits(c.expected()));
    }
}

TEST(AnimationCurveTest, CachesCoverTheSpansTheyWereFilledFor)
{
    AnimationCurve one = Curve({Key(1, 3)});
    one.Evaluate(5);
    // A start time of infinity marks an empty cache: no finite time lies at or after it, so the
    // next evaluation has to look up its segment.
    EXPECT_EQ(one.GetEvaluationCache().time, kInf) << "one key leaves the cache untouched";

    AnimationCurve pre = Curve({Key(0, 4), Key(1, 1)});
    pre.Evaluate(-5);
    // Before the first key the cached span starts 1000 before the time asked for, -5 - 1000 =
    // -1005, and ends at the first key.
    EXPECT_EQ(pre.GetEvaluationCache().time, -1005.0f);
    EXPECT_EQ(pre.GetEvaluationCache().timeEnd, 0.0f);

    AnimationCurve post = Ramp();
    post.Evaluate(3);
    EXPECT_EQ(post.GetEvaluationCache().time, 1.0f);
    // After the last key the clamped value holds for good, so the span has no end.
    EXPECT_EQ(post.GetEvaluationCache().timeEnd, kInf);

    // A loop caches the repetition of the segment that holds t.
    AnimationCurve loop = Curve({Key(0, 0), Key(1, 1), Key(2, 0)}, kInfinityClamp, kInfinityLoop);
    loop.Evaluate(4.5f);
    // The curve repeats every 2, so 4.5 is 0.5 in the third pass. Segment 0 is cached with its
    // times moved by 4, and later times in [4, 5) need no folding.
    EXPECT_EQ(loop.GetEvaluationCache().index, 0);
    EXPECT_EQ(loop.GetEvaluationCache().time, 4.0f);
    EXPECT_EQ(loop.GetEvaluationCache().timeEnd, 5.0f);

    // Ping-pong does not cache.
    AnimationCurve pingPong = Ramp(kInfinityClamp, kInfinityPingPong);
    pingPong.Evaluate(1.5f);
    EXPECT_EQ(pingPong.GetEvaluationCache().time, kInf);

    // The two caches are independent.
    AnimationCurve both = Curve({Key(0, 0), Key(1, 1), Key(2, 0)});
    both.Evaluate(0.5f);
    // The clamped evaluation lands in segment 1 and must leave the other cache at segment 0.
    both.EvaluateClamped(1.5f);
    EXPECT_EQ(both.GetEvaluationCache().index, 0);
    EXPECT_EQ(both.GetClampCache().index, 1);

    // Every edit resets.
    both.AddKey(Key(3, 1));
    // A cache kept over an edit would go on answering from keys that have since changed.
    EXPECT_EQ(both.GetEvaluationCache().time, kInf);
    EXPECT_EQ(both.GetClampCache().time, kInf);
}

TEST(AnimationCurveTest, SegmentSearchAndTimeRange)
{
    AnimationCurve empty;
    // The bounds are inverted, so merging this range into another with min and max leaves the
    // other unchanged.
    EXPECT_EQ(empty.GetTimeRange(), std::make_pair(kInf, -kInf));
    AnimationCurve curve = Curve({Key(0, 0), Key(1, 0), Key(2, 0), Key(3, 0), Key(4, 0), Key(5, 0), Key(6, 0)});
    EXPECT_EQ(curve.GetTimeRange(), std::make_pair(0.0f, 6.0f));
    // A key's time belongs to the segment it starts, so 1 gives segment 1. Times at or before the
    // first key and at or after the last one lie in no segment and give -1.
    const struct
    {
        float t;
        int index;
    } kSegments[] = {{-1, -1}, {0, -1}, {0.5f, 0}, {1, 1}, {5.99f, 5}, {6, -1}, {7, -1}};
    for (const auto& s : kSegments)
        EXPECT_EQ(curve.FindSegmentIndex(s.t), s.index) << s.t;
    // Far jumps fall back to the binary search and still land right.
    EXPECT_EQ(curve.Evaluate(0.5f), 0.0f);
    // All keys have the value 0, so the result cannot show which segment was used; the cached
    // index can.
    curve.Evaluate(5.5f);
    EXPECT_EQ(curve.GetEvaluationCache().index, 5);
    curve.Evaluate(0.25f);
    EXPECT_EQ(curve.GetEvaluationCache().index, 0);
}

TEST(AnimationCurveTest, KeyEdits)
{
    AnimationCurve curve = Ramp();
    // A second key at an existing time is refused with -1 and the curve stays as it was. A
    // successful insert returns the new key's index.
    EXPECT_EQ(curve.AddKey(Key(1, 5)), -1);
    EXPECT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.AddKey(Key(0.5f, 5)), 1);

    // Smoothing a new middle key weighs both neighbours by 0.5; the ends get chord slopes.
    AnimationCurve smooth = Curve({Key(0, 0), Key(2, 4)});
    EXPECT_EQ(smooth.AddKeyAndSmooth(1, 1), 1);
    // The chords are (1 - 0) / 1 = 1 on the left and (4 - 1) / 1 = 3 on the right, which average
    // to 2. The end keys have one neighbour each and take that chord whole.
    EXPECT_EQ(smooth.GetKey(1).inSlope, 1.0f * 0.5f + 3.0f * 0.5f);
    EXPECT_EQ(smooth.GetKey(1).outSlope, smooth.GetKey(1).inSlope);
    EXPECT_EQ(smooth.GetKey(0).outSlope, 1.0f);
    EXPECT_EQ(smooth.GetKey(2).inSlope, 3.0f);
    AnimationCurve single;
    EXPECT_EQ(single.AddKeyAndSmooth(1, 2), 0);
    // A lone key has no neighbour to take a chord from, so its slope stays 0.
    EXPECT_EQ(single.GetKey(0).outSlope, 0.0f);

    // Moving onto another key's time keeps the old time.
    AnimationCurve moving = Curve({Key(0, 0), Key(1, 1), Key(2, 2)});
    // Times are compared with a tolerance: 2.000005 counts as the time of the key at 2. Only the
    // time is refused; the new value is still taken.
    EXPECT_EQ(moving.MoveKey(1, Key(2.000005f, 7)), 1);
    EXPECT_EQ(moving.GetKey(1).time, 1.0f);
    EXPECT_EQ(moving.GetKey(1).value, 7.0f);
    // The key moves from 0 past its neighbour at 1, so it lands at index 1. Callers have to go on
    // with the returned index, as the old one now names another key.
    EXPECT_EQ(moving.MoveKey(0, Key(1.5f, 3)), 1);
    EXPECT_EQ(moving.GetKey(0).time, 1.0f);

    // The end index is exclusive, so (0, 1) removes a single key.
    moving.RemoveKeys(0, 1);
    EXPECT_EQ(moving.GetKeyCount(), 2);

    // Unsorted keys are sorted.
    AnimationCurve sorted = Curve({Key(2, 0), Key(0, 1), Key(1, 2)});
    EXPECT_EQ(sorted.GetKey(0).value, 1.0f);
    EXPECT_EQ(sorted.GetKey(2).time, 2.0f);

    AnimationCurve scaled = Curve({Key(1, 0, 2, 4)});
    scaled.ScaleTime(2);
    // Doubling the times halves the slopes, 2 to 1 and 4 to 2, because the values stay the same
    // while the curve gets wider.
    EXPECT_EQ(scaled.GetKey(0).time, 2.0f);
    EXPECT_EQ(scaled.GetKey(0).inSlope, 1.0f);
    EXPECT_EQ(scaled.GetKey(0).outSlope, 2.0f);
}

TEST(AnimationCurveTest, WrapModesMapOntoInfinityModes)
{
    // Reading back is not always the inverse of setting. Only 2, 4 and 8 return unchanged; 0, 1
    // and the unknown 99 all become infinity mode 2 and read back as 8.
    const struct
    {
        int set;
        int infinity;
        int readBack;
    } kModes[] = {{0, 2, 8}, {1, 2, 8}, {2, 1, 2}, {4, 0, 4}, {8, 2, 8}, {99, 2, 8}};
    for (const auto& m : kModes)
    {
        AnimationCurve curve;
        curve.SetPostWrapMode(m.set);
        curve.SetPreWrapMode(m.set);
        EXPECT_EQ(curve.GetPostInfinity(), m.infinity) << m.set;
        EXPECT_EQ(curve.GetPostWrapMode(), m.readBack) << m.set;
        EXPECT_EQ(curve.GetPreWrapMode(), m.readBack) << m.set;
    }
}

TEST(AnimationCurveTest, ClipEditing)
{
    AnimationCurve crop = Ramp();
    // Frames 10 to 20 at 30 per second are the times 1/3 to 2/3. The cropped keys are moved so
    // that the first one is at 0.
    EXPECT_TRUE(crop.CropToFrameRange(10, 20, 30));
    ASSERT_EQ(crop.GetKeyCount(), 2);
    EXPECT_EQ(crop.GetKey(0).time, 0.0f);
    // Written as a difference of two quotients because 10 / 30 may round to another float.
    EXPECT_EQ(crop.GetKey(1).time, 20.0f / 30.0f - 10.0f / 30.0f);
    // A fresh curve gives the values at the original times, as the cropped one has lost them.
    AnimationCurve reference = Ramp();
    EXPECT_EQ(crop.GetKey(0).value, reference.KeyframeAt(10.0f / 30.0f).value);
    EXPECT_EQ(crop.GetKey(1).value, reference.KeyframeAt(20.0f / 30.0f).value);

    AnimationCurve outside = Ramp();
    // Frame 40 is at 1.33 s, after the last key at 1. Nothing is left to keep, so the call returns
    // false and the curve ends up empty.
    EXPECT_FALSE(outside.CropToFrameRange(40, 50, 30));
    EXPECT_EQ(outside.GetKeyCount(), 0);

    // Interpolated keys: slope from the Hermite derivative, stepped segments infinite.
    const Keyframe middle = InterpolateKeyframe(Key(0, 0), Key(1, 1), 0.5f);
    EXPECT_EQ(middle.value, 0.5f);
    // The derivative of the smooth step is 6u - 6u², which is 1.5 at u = 0.5.
    EXPECT_EQ(middle.inSlope, 1.5f);
    EXPECT_EQ(InterpolateKeyframe(Key(0, 2, 0, kInf), Key(1, 1), 0.5f).outSlope, kInf);
    // Before the left key the result holds that key's value, but not its slope of 3: the curve is
    // flat out there.
    const Keyframe before = InterpolateKeyframe(Key(0, 2, 3, 3), Key(1, 1), -1);
    EXPECT_EQ(before.time, -1.0f);
    EXPECT_EQ(before.value, 2.0f);
    EXPECT_EQ(before.inSlope, 0.0f);

    AnimationCurve frames = Curve({Key(0, 0), Key(0.5f, 1), Key(1, 0)});
    // Frame 14 is at 0.467 s, so the next key is the one at 0.5. Frame 31 is past the last key,
    // and the search forward finds none.
    EXPECT_EQ(frames.FindKeyAtOrAfterFrame(14, 30), 1);
    EXPECT_EQ(frames.FindKeyAtOrAfterFrame(31, 30), -1);
    EXPECT_EQ(frames.FindKeyAtOrBeforeFrame(16, 30), 1);
    // Searching backwards from far beyond the end still finds the last key.
    EXPECT_EQ(frames.FindKeyAtOrBeforeFrame(40, 30), 2);

    AnimationCurve loop = Curve({Key(0, 0), Key(0.5f, 1)});
    // The added key sits at 30 / 30 = 1 s and repeats the value of the first key, so the end of
    // the loop meets its start.
    loop.AddLoopFrame(30, 30);
    ASSERT_EQ(loop.GetKeyCount(), 3);
    EXPECT_EQ(loop.GetKey(2).time, 1.0f);
    EXPECT_EQ(loop.GetKey(2).value, 0.0f);
    // Both halves come from the chord between the keys at 0 and 0.5, which rises 1 in 0.5 s, so
    // the slope is 2.
    EXPECT_EQ(loop.GetKey(0).outSlope, (0.0f - 1.0f) / (0.0f - 0.5f) * 0.5f + (1.0f - 0.0f) / 0.5f * 0.5f);
}

// A type tree is described from a root object, so the curve is wrapped in one. That gives it the
// name "curve", with which the paths in the stored form test begin.
struct CurveHolder
{
    AnimationCurve curve;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(curve, "curve");
    }
    static const char* GetTypeString() { return "CurveHolder"; }
};

TEST(AnimationCurveTest, StoredForm)
{
    // Every number in the keys differs within its own key, so two swapped fields would show up in
    // the bytes.
    AnimationCurve curve = Curve({Key(0, 1, 2, 3), Key(1, 4, 5, 6), Key(2, 7, 8, 9)}, kInfinityLoop, kInfinityPingPong);
    dynamic_array<uint8_t> bytes(kMemDefault);
    MemoryCacheWriter sink(bytes);
    BinaryWriteTransfer write(0);
    write.GetCachedWriter().Init(&sink);
    write.Transfer(curve, "curve");
    // The writer is completed before the bytes are looked at, as it may still hold data in its own
    // buffer.
    write.GetCachedWriter().CompleteWriting();
    // The layout is the key count, four floats for each key, then the mode before the curve and
    // the mode after it. The caches are not stored.
    std::vector<uint8_t> expected = Int32Bytes(3);
    for (float f : {0.0f, 1.0f, 2.0f, 3.0f, 1.0f, 4.0f, 5.0f, 6.0f, 2.0f, 7.0f, 8.0f, 9.0f})
        Append(expected, FloatBytes(f));
    Append(expected, Int32Bytes(1));
    Append(expected, Int32Bytes(0));
    EXPECT_EQ(ToHex(bytes), ToHex(expected));
    // Three keys of four 4-byte floats take 48 bytes, so the whole is 60.
    EXPECT_EQ(bytes.size(), 4u + 48u + 4u + 4u);

    AnimationCurve read;
    read.Evaluate(0); // cache state to be reset by the read
    MemoryCacheReader source(bytes);
    BinaryReadTransfer transfer(0);
    transfer.GetCachedReader().InitResourceImages(nullptr);
    transfer.GetCachedReader().Init(&source, 0, bytes.size());
    transfer.Transfer(read, "curve");
    // The reader must stop exactly at the end; a field read too much or too little would move this
    // position.
    EXPECT_EQ(transfer.GetCachedReader().End(), bytes.size());
    ASSERT_EQ(read.GetKeyCount(), 3);
    EXPECT_EQ(read.GetKey(2).outSlope, 9.0f);
    EXPECT_EQ(read.GetPreInfinity(), 1);
    // Reading replaces the keys, so a cache filled earlier has to be empty afterwards.
    EXPECT_EQ(read.GetEvaluationCache().time, kInf);

    TypeTree root;
    CurveHolder holder;
    TypeTreeTransfer describe(root, 0, nullptr, 0);
    describe.Transfer(holder, "Base");
    const TypeTree* node = FindChildByPath(root, "curve");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->type, "AnimationCurve");
    EXPECT_EQ(node->version, 2);
    const TypeTree* key = FindChildByPath(root, "curve.m_Curve.Array.data");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->type, "Keyframe");
    std::vector<std::string> names;
    for (const TypeTree& child : key->children)
        names.push_back(std::string(child.name.c_str()) + ":" + child.type.c_str());
    // The names and their order are part of the stored form, so renaming a key's field would break
    // this check.
    EXPECT_EQ(names, (std::vector<std::string>{"time:float", "value:float", "inSlope:float", "outSlope:float"}));
    EXPECT_EQ(FindChildByPath(root, "curve.m_PreInfinity")->type, "int");
    EXPECT_EQ(FindChildByPath(root, "curve.m_PostInfinity")->metaFlag & 1, 1u);
}
} // namespace

namespace
{
// Keys are stored in the order a file gives them; out of order, a folded
// time can land below the first key, where the segment search must still
// give a key of the curve.
TEST(AnimationCurveTest, KeysOutOfOrderStillEvaluateToAKey)
{
    AnimationCurve curve;
    // The keys are pushed straight into the array, since SetKeys would put them in order.
    curve.GetKeys().push_back(Key(1.0f, 5.0f));
    curve.GetKeys().push_back(Key(0.0f, 7.0f));
    curve.SetPreInfinity(kInfinityPingPong);
    curve.SetPostInfinity(kInfinityPingPong);
    // The result is the value of the key stored first, not a blend of 5 and 7.
    EXPECT_EQ(5.0f, curve.Evaluate(0.5f));
}
} // namespace
