// Particle arrays: removal, growth, packed-block views and the script
// records; min-max curves and gradients; the random sampling functions.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/Math/RandomSampling.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Checks the particle arrays, min-max curves and gradients, and random sampling with inputs whose
// results can be worked out by hand. Fill stamps one particle with a tag, so a test can tell where
// that particle went after a move or copy; it leaves the two optional arrays to the caller. Curve
// and Key build curves with known slopes, and GeneratorGiving builds a generator whose first draw
// is known. The tests share these helpers but no state.
void Fill(ParticleArrays& p, size_t i, float tag)
{
    // Each vector carries the tag on a different axis, so mixing up two of the vector arrays would
    // show.
    p.position[i] = Vector3f(tag, 0, 0);
    p.velocity[i] = Vector3f(0, tag, 0);
    p.moduleVelocity[i] = Vector3f(0, 0, tag);
    p.rotation[i] = tag;
    p.angularSpeed[i] = tag;
    p.size[i] = tag;
    // The tag is narrowed to a byte here, so tags should be whole numbers from 0 to 255.
    p.color[i] = ColorRGBA32(uint8_t(tag), 0, 0, 255);
    p.randomValue[i] = tag;
    p.remainingLifetime[i] = tag;
    p.initialLifetime[i] = tag;
}

AnimationCurve Curve(std::vector<Keyframe> keys)
{
    AnimationCurve curve;
    curve.SetKeys(keys.data(), int(keys.size()));
    return curve;
}

Keyframe Key(float time, float value, float slope)
{
    Keyframe key(time, value);
    // Equal slopes on both sides keep the curve smooth through the key.
    key.inSlope = key.outSlope = slope;
    return key;
}
} // namespace

TEST(ParticleArraysTest, KillingTheLastMovesItOntoItselfAndGrowthIsExact)
{
    ParticleArrays p;
    ASSERT_TRUE(p.Resize(3));
    EXPECT_EQ(3u, p.position.capacity());
    for (size_t i = 0; i < 3; ++i)
        Fill(p, i, float(i + 1));
    // The arguments are the destination and then the source. Removing the last particle copies it
    // onto itself, which must do no harm before Resize drops it.
    p.MoveParticle(2, 2);
    ASSERT_TRUE(p.Resize(2));
    EXPECT_EQ(2u, p.remainingLifetime.size());
    // The tags were 1, 2 and 3, so slot 1 must still hold 2.
    EXPECT_EQ(Vector3f(2, 0, 0), p.position[1]);
    // Removing the first moves the last into its slot.
    p.MoveParticle(0, 1);
    ASSERT_TRUE(p.Resize(1));
    EXPECT_EQ(2.0f, p.size[0]);
    // Shrinking keeps the capacity; growing asks for exactly what is needed.
    EXPECT_EQ(3u, p.size.capacity());
    // Exactly 7, where a vector growing by a factor could reserve more.
    ASSERT_TRUE(p.Resize(7));
    EXPECT_EQ(7u, p.velocity.capacity());
}

TEST(ParticleArraysTest, RefusedGrowthKeepsEveryArrayAtTheOldCount)
{
    ParticleArrays p;
    ASSERT_TRUE(p.Resize(4));
    LogCapture log;
    // The cast matters: shifting a plain int by 40 bits is undefined. About 10^12 particles cannot
    // be allocated, so Resize has to report failure.
    EXPECT_FALSE(p.Resize(size_t(1) << 40));
    // Arrays from different places in the set are checked, because growth that failed halfway
    // would leave them with unequal counts.
    EXPECT_EQ(4u, p.position.size());
    EXPECT_EQ(4u, p.initialLifetime.size());
    EXPECT_EQ(4u, p.color.size());
}

TEST(ParticleArraysTest, RotationAxesAreUpForOldParticlesAndForwardForNewOnes)
{
    ParticleArrays p;
    ASSERT_TRUE(p.Resize(2));
    // Enabled after Resize, so the axes of the two existing particles have to be filled in here.
    p.EnableRotationAxis();
    EXPECT_EQ(Vector3f(0, 1, 0), p.rotationAxis[0]);
    EXPECT_EQ(Vector3f(0, 1, 0), p.rotationAxis[1]);
    p.EnableBirthEmissionRemainder();
    EXPECT_EQ(0.0f, p.birthEmissionRemainder[1]);
    // Once enabled, the optional arrays grow together with the others.
    ASSERT_TRUE(p.Resize(3));
    EXPECT_EQ(3u, p.rotationAxis.size());
    EXPECT_EQ(3u, p.birthEmissionRemainder.size());
}

TEST(ParticleArraysTest, PackedBlockViewsAndRecordsRoundTrip)
{
    ParticleArrays source;
    // Enabled while still empty, so the Resize below gives the optional arrays their size too.
    source.EnableRotationAxis();
    source.EnableBirthEmissionRemainder();
    ASSERT_TRUE(source.Resize(2));
    for (size_t i = 0; i < 2; ++i)
    {
        // The two particles get tags 5 and 6.
        Fill(source, i, float(i + 5));
        source.rotationAxis[i] = Vector3f(1, 0, 0);
        source.birthEmissionRemainder[i] = 0.5f;
    }
    std::vector<ParticleRecord> records(2);
    source.CopyToRecords(records.data(), 2);
    EXPECT_EQ(Vector3f(6, 0, 0), records[1].position);
    EXPECT_EQ(0.5f, records[1].birthEmissionRemainder);
    // The record's bytes: rotation at 48, colour at 60.
    float rotation;
    // memcpy reads the float from raw bytes without breaking the aliasing rules.
    std::memcpy(&rotation, reinterpret_cast<const uint8_t*>(&records[1]) + 48, 4);
    EXPECT_EQ(6.0f, rotation);
    EXPECT_EQ(6, reinterpret_cast<const uint8_t*>(&records[1])[60]);

    ParticleArrays packed;
    // The flags alone are set, with no arrays allocated, because the block will supply the
    // storage. They must be set before BlockBytes and ViewOverBlock, which lay out the block by
    // them.
    packed.usesRotationAxis = packed.usesBirthEmissionRemainder = true;
    // Per particle: three vectors of 12 bytes, six floats and a colour of 4 each make 64; the
    // rotation axis adds 12 and the emission remainder 4, giving 80.
    EXPECT_EQ(80u * 3, packed.BlockBytes(3));
    std::vector<uint8_t> block(packed.BlockBytes(3));
    packed.ViewOverBlock(block.data(), 3);
    // The arrays only point into the block, so it must outlive them.
    EXPECT_FALSE(packed.position.owns_data());
    ASSERT_EQ(3u, packed.array_size());
    // Copies to start at index 1, so source particles 0 and 1 land in slots 1 and 2.
    source.CopyInto(packed, 1);
    EXPECT_EQ(Vector3f(5, 0, 0), packed.position[1]);
    EXPECT_EQ(Vector3f(1, 0, 0), packed.rotationAxis[2]);
    // Velocities follow the 3n floats of positions in the block.
    float y;
    // 36 bytes of positions, 24 for the velocities of slots 0 and 1, and 4 for x lead to byte 64,
    // the y velocity of slot 2, whose tag is 6.
    std::memcpy(&y, block.data() + 12 * 3 + 12 * 2 + 4, 4);
    EXPECT_EQ(6.0f, y);

    ParticleArrays empty;
    // A null block is valid for zero particles.
    empty.ViewOverBlock(nullptr, 0);
    EXPECT_EQ(0u, empty.array_size());
    EXPECT_EQ(0u, empty.remainingLifetime.size());

    ParticleArrays back;
    back.EnableRotationAxis();
    back.EnableBirthEmissionRemainder();
    // The target needs the same optional arrays and count before the records are copied in.
    ASSERT_TRUE(back.Resize(2));
    back.CopyFromRecords(records.data(), 2);
    EXPECT_EQ(source.initialLifetime[1], back.initialLifetime[1]);
    EXPECT_EQ(source.color[0], back.color[0]);
}

TEST(MinMaxCurveTest, StraightCurveEvaluatesAlikeOnBothPaths)
{
    MinMaxCurve curve;
    curve.minMaxState = kMMCCurve;
    curve.maxCurve = Curve({Key(0, 0, 2), Key(1, 2, 2)});
    curve.scalar = 3.0f;
    // Needed after the fields are set directly, since plain assignments do not rebuild the
    // polynomials.
    curve.BuildPolynomials();
    ASSERT_TRUE(curve.hasPolynomialForm);
    EXPECT_NEAR(3.0f, curve.Evaluate(0.5f, 0.3f), 1e-5f);
    EXPECT_NEAR(3.0f, curve.EvaluateSlow(0.5f, 0.3f), 1e-5f);
    // Past 1 the copy of segment 0 is evaluated at t - 1.
    EXPECT_EQ(1.0f, curve.maxPolynomial.splitTime);
    EXPECT_NEAR(curve.maxPolynomial.Evaluate(0.25f), curve.maxPolynomial.Evaluate(1.25f), 1e-5f);
}

TEST(MinMaxCurveTest, CurvesThatDoNotQualifyUseTheKeyframes)
{
    // The first curve has four keys, where three still qualify; the second starts at 0.01 instead
    // of 0.
    const std::vector<AnimationCurve> curves = {
        Curve({Key(0, 0, 0), Key(0.3f, 1, 0), Key(0.6f, 0, 0), Key(1, 1, 0)}),
        Curve({Key(0.01f, 0, 1), Key(1, 1, 1)}),
    };
    for (const AnimationCurve& keys : curves)
    {
        MinMaxCurve curve;
        curve.minMaxState = kMMCCurve;
        curve.maxCurve = keys;
        curve.scalar = 2.0f;
        curve.BuildPolynomials();
        EXPECT_FALSE(curve.hasPolynomialForm);
        // The keyframe path must apply the scalar as well.
        EXPECT_NEAR(keys.EvaluateWithoutCache(0.4f) * 2.0f, curve.Evaluate(0.4f, 0.5f), 1e-6f);
    }
}

TEST(MinMaxCurveTest, ThreeKeysSplitAtTheMiddleKey)
{
    PolynomialCurve polynomial;
    ASSERT_TRUE(polynomial.Build(Curve({Key(0, 0, 0), Key(0.4f, 1, 0), Key(1, 0, 0)}), 1.0f));
    EXPECT_FLOAT_EQ(0.4f, polynomial.splitTime);
    // Exactly at the split is segment 0's end.
    EXPECT_NEAR(1.0f, polynomial.Evaluate(0.4f), 1e-5f);
    // The end of the second segment, where the last key is 0.
    EXPECT_NEAR(0.0f, polynomial.Evaluate(1.0f), 1e-5f);
}

TEST(MinMaxCurveTest, TwoConstantsIgnoreTimeAndScalarSettersRebuild)
{
    MinMaxCurve curve;
    curve.minMaxState = kMMCTwoConstants;
    curve.maxCurve = Curve({Key(0, 4, 0)});
    curve.minCurve = Curve({Key(0, 2, 0)});
    curve.scalar = 0.5f;
    // The random factor picks between the constants: 0 gives the minimum, 2 * 0.5 = 1, and 1 gives
    // the maximum, 4 * 0.5 = 2.
    EXPECT_EQ(1.0f, curve.Evaluate(0.9f, 0.0f));
    EXPECT_EQ(2.0f, curve.Evaluate(0.1f, 1.0f));

    MinMaxCurve lifetime;
    lifetime.minMaxState = kMMCCurve;
    // SetScalar rebuilds the polynomials itself, so EvaluatePolynomial works without a call to
    // BuildPolynomials.
    lifetime.SetScalar(5.0f);
    EXPECT_NEAR(5.0f, lifetime.EvaluatePolynomial(0.5f, 1.0f), 1e-5f);
}

TEST(MinMaxGradientTest, RandomBetweenTwoColoursUsesFactor255AtOne)
{
    MinMaxGradient gradient;
    gradient.minMaxState = kMMGRandomBetweenTwoColors;
    gradient.minColor = ColorRGBA32(0, 0, 0, 0);
    gradient.maxColor = ColorRGBA32(255, 255, 255, 255);
    const ColorRGBA32 c = gradient.Evaluate32(0.0f, 1.0f);
    EXPECT_EQ(ColorRGBA32::LerpBytes(gradient.minColor, gradient.maxColor, 255), c);
    gradient.minMaxState = kMMGColor;
    gradient.maxColor = ColorRGBA32(255, 160, 0, 255);
    // A single colour ignores both time and the random factor.
    EXPECT_EQ(ColorRGBA32(255, 160, 0, 255), gradient.Evaluate32(0.7f, 0.2f));
}

// A constant colour is handed back as stored; through floats and back (the
// random pair of two equal colours) every byte comes back the same.
TEST(MinMaxGradientTest, AConstantColourIsItsBytesAsTheFloatRoundTripGives)
{
    MinMaxGradient constant, pair;
    pair.minMaxState = kMMGRandomBetweenTwoColors;
    for (int b = 0; b < 256; ++b)
    {
        // The channels run differently, red up and green down, so swapped channels would show for
        // nearly every value.
        const ColorRGBA32 c(uint8_t(b), uint8_t(255 - b), uint8_t(b / 2), uint8_t(b));
        constant.maxColor = pair.minColor = pair.maxColor = c;
        EXPECT_EQ(c, constant.Evaluate32(0.3f, 0.6f)) << b;
        EXPECT_EQ(c, pair.Evaluate32(0.3f, 0.6f)) << b;
    }
}

namespace
{
// A generator whose next raw draw is value.
Rand GeneratorGiving(uint32_t value)
{
    Rand rand(0);
    // With x at zero the xorshift term t is zero, so the next draw depends on w alone.
    rand.x = rand.y = rand.z = 0;
    // w' = w ^ (w >> 19) ^ t ^ (t >> 8) with t = 0; pick w with w ^ (w >> 19)
    // equal to value by solving from the top bits down.
    uint32_t w = 0;
    // Bits 31 to 13 of w equal those of value, as the shift brings in zeros there. Each lower bit
    // needs the bit 19 places up, which is already solved. For 0x7FFFFF, bits 22 to 19 are set and
    // flip bits 3 to 0, so w is 0x7FFFF0.
    for (int bit = 31; bit >= 0; --bit)
    {
        const uint32_t shifted = bit + 19 <= 31 ? (w >> 19) & (1u << bit) : 0;
        if ((((value >> bit) & 1u) ^ (shifted != 0 ? 1u : 0u)) != 0)
            w |= 1u << bit;
    }
    rand.w = w;
    return rand;
}
} // namespace

TEST(RandomSamplingTest, RangeIntCases)
{
    Rand rand(12);
    const Rand before = rand;
    EXPECT_EQ(5, RandomRangeInt(rand, 5, 5));
    // An empty range returns its bound without using up a draw.
    EXPECT_EQ(before.w, rand.w);
    EXPECT_EQ(0, RandomRangeInt(rand, 0, 1));
    // A range with one possible result still uses a draw, so the sequence moves on.
    EXPECT_NE(before.w, rand.w);
    for (int i = 0; i < 200; ++i)
    {
        // With reversed bounds the first is still included and the second excluded: 3 down to -1.
        const int value = RandomRangeInt(rand, 3, -2);
        EXPECT_LE(value, 3);
        EXPECT_GT(value, -2);
    }
}

TEST(RandomSamplingTest, RawAllOnesIsTheUnitDrawOne)
{
    Rand sphere = GeneratorGiving(0x7FFFFF);
    // Get advances the generator, so the draw is checked on a copy and the original still gives it
    // to the sampler.
    Rand copy = sphere;
    ASSERT_EQ(0x7FFFFFu, copy.Get() & 0x7FFFFF);
    const Vector3f p = RandomPointOnUnitSphere(sphere);
    // A unit draw of exactly 1 lands on the pole, where the circle's radius is zero, so x and y
    // vanish whatever the angle.
    EXPECT_EQ(-1.0f, p.z);
    EXPECT_NEAR(0.0f, p.x, 1e-6f);
    EXPECT_NEAR(0.0f, p.y, 1e-6f);
}

TEST(RandomSamplingTest, EdgesAreEquallyLikelyAndShapesStayInside)
{
    // A fixed seed makes the counts the same in each run.
    Rand rand(99);
    int edges[3] = {0, 0, 0};
    const int draws = 30000;
    for (int i = 0; i < draws; ++i)
    {
        const Vector3f w = RandomBarycentricOnEdge(rand);
        EXPECT_NEAR(1.0f, w.x + w.y + w.z, 1e-5f);
        for (int k = 0; k < 3; ++k)
            if ((&w.x)[k] == 0.0f)
                ++edges[k];
    }
    // Each edge expects 10000 hits of 30000. The standard deviation is about 0.0027 of the draws,
    // so 0.02 leaves ample room.
    for (int count : edges)
        EXPECT_NEAR(1.0 / 3.0, double(count) / draws, 0.02);
    for (int i = 0; i < 1000; ++i)
    {
        EXPECT_LE(Magnitude(RandomPointInsideUnitSphere(rand)), 1.0f + 1e-5f);
        const Vector2f c = RandomPointInsideUnitCircle(rand);
        EXPECT_LE(c.x * c.x + c.y * c.y, 1.0f + 1e-5f);
    }
}
