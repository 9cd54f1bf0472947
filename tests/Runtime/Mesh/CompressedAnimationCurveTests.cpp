// Compressed rotation curves: the time coding, the slope forms and their
// quantisation, the stored field order, and records whose counts do not fit.
#include "Runtime/Mesh/CompressedAnimationCurve.h"

#include "Runtime/SerializeTransfer/TypeTree.h"
#include "Runtime/SerializeTransfer/TypeTreeTransfer.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
typedef CompressedAnimationCurve::Keyframe Key;

// Both slopes get the same value, so a curve of these keys has equal slopes until a test changes
// one of them.
Key MakeKey(float time, const Quaternionf& value = Quaternionf::identity, const Quaternionf& slope = {0, 0, 0, 0})
{
    return Key{time, value, slope, slope};
}

// The two infinity modes differ, so that exchanging them would show.
QuaternionCurve Curve(const std::vector<Key>& keys)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    for (const Key& key : keys)
        curve.curve.GetKeys().push_back(key);
    curve.curve.SetPreInfinity(kInfinityPingPong);
    curve.curve.SetPostInfinity(kInfinityLoop);
    return curve;
}

std::vector<uint32_t> Items(const PackedBitVectorInt& vector)
{
    std::vector<uint32_t> items(vector.m_NumItems);
    vector.Unpack(items.data());
    return items;
}

// Each time is cut to whole hundredths and stored as the difference from the one before, the first
// from zero: 0, 0.5, 1.25 become 0, 50, 125 and then 0, 50, 75. The largest difference sets the
// width: 75 needs 7 bits, 33 needs 6.
TEST(CompressedAnimationCurve, TimesAreDeltaCodedHundredthsFromZero)
{
    struct Case
    {
        const char* name;
        std::vector<float> times;
        std::vector<uint32_t> stored;
        int bitSize;
        // Not always what went in: 0.333 loses its thousandths, and -0.5, 0.5 come back as 0, 1,
        // with the distance kept but the start lost.
        std::vector<float> decoded;
    } cases[] = {
        {"0, 0.5, 1.25", {0.0f, 0.5f, 1.25f}, {0, 50, 75}, 7, {0.0f, 0.5f, 1.25f}},
        {"truncated to hundredths", {0.333f}, {33}, 6, {0.33f}},
        {"negative times shift to start at 0", {-0.5f, 0.5f}, {0, 100}, 7, {0.0f, 1.0f}},
        {"no keys", {}, {}, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Key> keys;
        for (float t : c.times)
            keys.push_back(MakeKey(t));
        CompressedAnimationCurve compressed;
        compressed.Compress(Curve(keys));
        EXPECT_EQ(c.stored, Items(compressed.m_Times));
        EXPECT_EQ(c.bitSize, compressed.m_Times.m_BitSize);

        QuaternionCurve out;
        compressed.Decompress(out);
        ASSERT_EQ(c.decoded.size(), out.curve.GetKeys().size());
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(c.decoded[i], out.curve.GetKeys()[i].time);
    }
}

TEST(CompressedAnimationCurve, ValuesPathAndInfinityModesComeBack)
{
    const Quaternionf turned(0.0f, 0.70710677f, 0.0f, 0.70710677f);
    CompressedAnimationCurve compressed;
    compressed.Compress(Curve({MakeKey(0.0f), MakeKey(1.0f, turned)}));
    // Counted in whole rotations, whereas m_Slopes counts single components.
    EXPECT_EQ(2u, compressed.m_Values.m_NumItems);

    QuaternionCurve out;
    // An old key that must not survive: Decompress replaces the keys, so the count below is 2 and
    // not 3.
    out.curve.GetKeys().push_back(MakeKey(7.0f));
    compressed.Decompress(out);
    EXPECT_EQ("Root/Arm", out.path);
    EXPECT_EQ(kInfinityPingPong, out.curve.GetPreInfinity());
    EXPECT_EQ(kInfinityLoop, out.curve.GetPostInfinity());
    EXPECT_TRUE(std::isinf(out.curve.GetEvaluationCache().time)) << "the caches are reset";
    ASSERT_EQ(2, out.curve.GetKeyCount());
    const Quaternionf& value = out.curve.GetKeys()[1].value;
    EXPECT_NEAR(turned.y, value.y, 2e-3f);
    EXPECT_NEAR(turned.w, value.w, 2e-3f);
    EXPECT_NEAR(0.0f, value.x, 2e-3f);
    EXPECT_NEAR(1.0f, out.curve.GetKeys()[0].value.w, 2e-3f);
}

TEST(CompressedAnimationCurve, EqualSlopesStoreOneSetAndAnyDifferenceBoth)
{
    std::vector<Key> keys = {MakeKey(0.0f, Quaternionf::identity, {-1.0f, 0.5f, 0.0f, 1.0f}),
                             MakeKey(1.0f, Quaternionf::identity, {0.25f, -0.75f, 1.0f, 0.0f})};
    CompressedAnimationCurve equal;
    equal.Compress(Curve(keys));
    // Two keys of four components make 8 items, one set that serves as both the in and the out
    // slopes.
    EXPECT_EQ(8u, equal.m_Slopes.m_NumItems);
    EXPECT_EQ(6, equal.m_Slopes.m_BitSize);

    keys[1].outSlope.z = 0.5f;
    CompressedAnimationCurve different;
    different.Compress(Curve(keys));
    EXPECT_EQ(16u, different.m_Slopes.m_NumItems);
    QuaternionCurve out;
    different.Decompress(out);
    EXPECT_NEAR(1.0f, out.curve.GetKeys()[1].inSlope.z, 1e-6f);
    // Six bits over the range -1 to 1 give steps of 2 / 63, about 0.032, and 0.5 falls between two
    // of them. The 1.0 above is the end of the range, hence its tighter tolerance.
    EXPECT_NEAR(0.5f, out.curve.GetKeys()[1].outSlope.z, 2.0f / 63.0f);

    // A NaN never equals itself: both sets.
    keys[1].outSlope.z = keys[1].inSlope.z = NAN;
    CompressedAnimationCurve nan;
    nan.Compress(Curve(keys));
    EXPECT_EQ(16u, nan.m_Slopes.m_NumItems);
}

TEST(CompressedAnimationCurve, SlopesAreQuantisedToSixtyThreeSteps)
{
    std::vector<Key> keys;
    for (int i = 0; i < 5; ++i)
    {
        const float s = -1.0f + 0.45f * i; // -1 ... 0.8, and 1 below
        // The constant 1 and -1 fix the range whatever s is, so the start is -1 and the width 2.
        keys.push_back(MakeKey((float)i, Quaternionf::identity, {s, -s, 1.0f, -1.0f}));
    }
    CompressedAnimationCurve compressed;
    compressed.Compress(Curve(keys));
    EXPECT_FLOAT_EQ(-1.0f, compressed.m_Slopes.m_Start);
    EXPECT_FLOAT_EQ(2.0f, compressed.m_Slopes.m_Range);
    QuaternionCurve out;
    compressed.Decompress(out);
    for (const Key& key : out.curve.GetKeys())
        for (int c = 0; c < 4; ++c)
        {
            // Turns a slope back into its step number, which must be whole. For key 1, x went in
            // as -0.55, 14.175 steps above -1, and is kept as step 14, about -0.556.
            const float steps = (key.inSlope[c] + 1.0f) / (2.0f / 63.0f);
            EXPECT_NEAR(std::round(steps), steps, 1e-3f) << key.inSlope[c];
            // Exact equality holds because one stored set fills both slopes.
            EXPECT_EQ(key.inSlope[c], key.outSlope[c]);
        }
    EXPECT_FLOAT_EQ(-1.0f, out.curve.GetKeys()[0].inSlope.x);
    EXPECT_FLOAT_EQ(1.0f, out.curve.GetKeys()[0].inSlope.y);
}

TEST(CompressedAnimationCurve, FieldsAreStoredInTheirOrder)
{
    CompressedAnimationCurve compressed;
    TypeTree root;
    TypeTreeTransfer describe(root, 0, nullptr, 0);
    // The transfer adds a child for each field as it meets it, so the order of the children is the
    // stored order.
    describe.Transfer(compressed, "curve");
    EXPECT_STREQ("CompressedAnimationCurve", root.type.c_str());
    std::vector<std::string> names, types;
    for (const TypeTree& child : root.children)
    {
        names.push_back(child.name.c_str());
        types.push_back(child.type.c_str());
    }
    EXPECT_EQ((std::vector<std::string>{"m_Path", "m_Times", "m_Values", "m_Slopes", "m_PreInfinity",
                                         "m_PostInfinity"}),
              names);
    // Whole-number times and float slopes appear under the same type name.
    EXPECT_EQ("PackedBitVector", types[1]);
    EXPECT_EQ("PackedBitVector", types[3]);
}

TEST(CompressedAnimationCurve, CountsThatDoNotFitLeaveTheCurveWithoutKeys)
{
    // Three keys with equal slopes: 3 times, 3 rotations and 12 slope items. The cases below put
    // these numbers or their bytes out of step.
    CompressedAnimationCurve good;
    good.Compress(Curve({MakeKey(0.0f), MakeKey(0.5f), MakeKey(1.0f)}));
    struct Case
    {
        const char* name;
        void (*spoil)(CompressedAnimationCurve&);
    } cases[] = {
        {"more rotations than keys",
         [](CompressedAnimationCurve& c) {
             c.m_Values.m_NumItems = 4;
             // The bytes grow with the count, so the record is refused for having 4 rotations
             // against 3 keys and not for a shortage of bytes.
             c.m_Values.m_Data.resize_filled(16, 0);
         }},
        {"fewer rotations than keys", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 2; }},
        {"more slope items than two sets", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 25; }},
        {"slope items between one and two sets",
         [](CompressedAnimationCurve& c) {
             c.m_Slopes.m_NumItems = 16;
             // 16 items of 6 bits fill exactly 12 bytes, so the size fits. The count is refused
             // because it is neither 12, one set, nor 24, both.
             c.m_Slopes.m_Data.resize_filled(12, 0);
         }},
        {"time bytes too few", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems = 3000; }},
        {"rotation bytes too few", [](CompressedAnimationCurve& c) { c.m_Values.m_Data.resize_uninitialized(8); }},
    };
    // Of the one-line cases, 25 slope items are one past both sets, and 3000 times at 6 bits, the
    // width for a difference of 50, would need 2250 bytes.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedAnimationCurve spoilt = good;
        c.spoil(spoilt);
        QuaternionCurve out;
        // A refused record must clear this old key too, not leave it in place.
        out.curve.GetKeys().push_back(MakeKey(3.0f));
        LogCapture log;
        spoilt.Decompress(out);
        EXPECT_EQ(0, out.curve.GetKeyCount());
        // One message only, and it names the curve: the path is set even when the keys are
        // refused.
        EXPECT_EQ(1u, log.CountContaining("Compressed animation curve 'Root/Arm'"));
        EXPECT_EQ("Root/Arm", out.path);
    }
}
} // namespace
