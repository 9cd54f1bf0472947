// The modules that act over a particle's life: velocity, force and clamp in
// the step, colour and size on the renderer's copies, rotation, and the
// texture sheet's positions and frames.

#include "ParticleTestContext.h"

#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/VelocityModules.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Math/Quaternion.h"

#include <cmath>
#include <vector>

namespace
{
// Checks the particle modules along two paths. Velocity, force, clamp and rotation modules act
// during Update and are read back from the particle arrays; colour, size and sheet modules act on
// copies made by ApplyRenderModules, which Apply collects without advancing time. The fixture
// supplies a playing system with one particle, and the helpers build gradients and particles at
// chosen ages. Two tests go on to the renderer and inspect the vertices of the finished quad.
class ParticleModuleTest : public ParticleTest
{
protected:
    // A playing local-space system holding one particle.
    ParticleSystem& OneParticle(const Vector3f& velocity, float lifetime = 10.0f, float remaining = -1.0f)
    {
        ParticleSystem& system = NewSystem();
        PlayWith(system, {MakeParticle(Vector3f(0, 0, 0), velocity, lifetime, remaining)});
        return system;
    }
    // The speed is that of the particle's own velocity plus what modules added for the step, since
    // the two are stored apart and only their sum moves the particle.
    float Speed(ParticleSystem& system, size_t i = 0)
    {
        const ParticleArrays& p = system.GetParticles();
        return Magnitude(p.velocity[i] + p.moduleVelocity[i]);
    }
};

// Renderer copies of every particle's colour and size.
struct RenderCopies
{
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<float> sheet;
};

// Runs the render modules into fresh buffers, which need one entry per particle because the call
// gets bare pointers without a size. Sheet positions start at -1, outside their valid range from 0
// to 1, so an entry left unwritten cannot pass for frame 0.
RenderCopies Apply(const ParticleSystem& system)
{
    const ParticleArrays& p = system.GetParticles();
    RenderCopies copies;
    copies.colors.resize(p.array_size());
    copies.sizes.resize(p.array_size());
    copies.sheet.assign(p.array_size(), -1.0f);
    system.ApplyRenderModules(p, copies.colors.data(), copies.sizes.data(), copies.sheet.data());
    return copies;
}

// A gradient from one colour and alpha at time 0 to another at time 1.
void SetTwoKeyGradient(MinMaxGradient& gradient, const ColorRGBA32& from, const ColorRGBA32& to)
{
    // The mode makes the gradient read its keys instead of a constant colour. Colour and alpha
    // have separate key counts and times but share the key array, so both counts and both time
    // lists must be set. Times are stored as integers, with 65535 standing for time 1.
    gradient.minMaxState = kMMGGradient;
    Gradient& keys = gradient.maxGradient;
    keys.m_NumColorKeys = keys.m_NumAlphaKeys = 2;
    keys.m_Keys[0] = from;
    keys.m_Keys[1] = to;
    keys.m_ColorTimes[0] = keys.m_AlphaTimes[0] = 0;
    keys.m_ColorTimes[1] = keys.m_AlphaTimes[1] = 65535;
}

// Particles of lifetime 1 at the given normalised ages.
std::vector<ParticleRecord> AtAges(const std::vector<float>& ages, float randomValue = 0.5f)
{
    std::vector<ParticleRecord> records;
    for (float age : ages)
    {
        // Age is not stored directly. With a lifetime of 1 the normalised age is 1 - remaining, so
        // age 0.4 is written as 0.6 left.
        records.push_back(MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 1.0f - age));
        records.back().randomValue = randomValue;
    }
    return records;
}
} // namespace

TEST_F(ParticleModuleTest, VelocityModuleAddsItsVelocityForTheStepOnly)
{
    ParticleSystem& system = OneParticle(Vector3f(0, 0, 0));
    system.GetVelocityModule().enabled = true;
    Update(0.02f);
    Update(0.02f);
    const ParticleArrays& p = system.GetParticles();
    // One unit per second on each axis, never accumulated into the velocity.
    EXPECT_NEAR(0.04f, p.position[0].x, 1e-6f);
    EXPECT_NEAR(0.04f, p.position[0].z, 1e-6f);
    EXPECT_EQ(Vector3f(0, 0, 0), p.velocity[0]);
    system.GetVelocityModule().enabled = false;
    Update(0.02f);
    EXPECT_NEAR(0.04f, p.position[0].y, 1e-6f);
}

TEST_F(ParticleModuleTest, WorldForceTurnsIntoTheLocalSpaceOfARotatedSystem)
{
    ParticleSystem& system = OneParticle(Vector3f(0, 0, 0));
    // Half a turn about z flips x and y. The world force (0, -10, 0) becomes (0, 10, 0) in the
    // system's space, and 0.02 s of it gives a local velocity of +0.2 on y.
    TransformOf(*system.GetGameObjectPtr()).SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 3.14159265f));
    ForceModule& force = system.GetForceModule();
    force.enabled = true;
    force.inWorldSpace = true;
    force.x.SetScalar(0.0f);
    force.y.SetScalar(-10.0f);
    force.z.SetScalar(0.0f);
    Update(0.02f);
    const Vector3f v = system.GetParticles().velocity[0];
    EXPECT_NEAR(0.2f, v.y, 1e-5f);
    EXPECT_NEAR(0.0f, v.x, 1e-5f);
    // The same force in local space stays as given.
    force.inWorldSpace = false;
    // The local force adds -10 x 0.02 = -0.2 and cancels the 0.2 gained before, which is why 0 is
    // expected.
    Update(0.02f);
    EXPECT_NEAR(0.0f, system.GetParticles().velocity[0].y, 1e-5f);
}

TEST_F(ParticleModuleTest, RandomizedForcePicksAnewEachStepElseOncePerLife)
{
    for (bool perFrame : {true, false})
    {
        ParticleSystem& system = OneParticle(Vector3f(0, 0, 0));
        ForceModule& force = system.GetForceModule();
        force.enabled = true;
        force.randomizePerFrame = perFrame;
        // Two constants 0 and 1 on x: the force is the random value.
        force.x.minMaxState = kMMCTwoConstants;
        force.y.SetScalar(0.0f);
        force.z.SetScalar(0.0f);
        std::vector<float> gains;
        float last = 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            Update(0.02f);
            const float v = system.GetParticles().velocity[0].x;
            // Dividing the velocity gained by the step length gives back the force of that step.
            // The division also magnifies float rounding fifty times, hence the wide tolerances
            // below.
            gains.push_back((v - last) / 0.02f);
            last = v;
        }
        for (float gain : gains)
        {
            EXPECT_GE(gain, -1e-4f);
            EXPECT_LE(gain, 1.0001f);
        }
        if (perFrame)
            EXPECT_NE(gains[0], gains[1]);
        else
            for (float gain : gains)
                EXPECT_NEAR(gains[0], gain, 1e-3f) << "one choice for the particle's life";
        // The second round makes a new system, so the particle of this one is removed first.
        system.Clear();
    }
}

TEST_F(ParticleModuleTest, ClampDampsTheSpeedAboveTheLimit)
{
    struct Case
    {
        float speed, limit, dampen;
        std::vector<float> speeds; // after each step
    };
    // A step removes the share dampen of the speed above the limit. With dampen 0.5 and limit 2,
    // speed 5 loses half of 3 and becomes 3.5, then loses half of 1.5 and becomes 2.75. The
    // particle at rest covers the case where there is no direction to scale along, and speed 1
    // shows that slower particles are not raised to the limit.
    const Case cases[] = {
        {5.0f, 2.0f, 1.0f, {2.0f, 2.0f}},
        {5.0f, 2.0f, 0.5f, {3.5f, 2.75f}},
        {0.0f, 2.0f, 1.0f, {0.0f}},
        {1.0f, 2.0f, 1.0f, {1.0f}},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = OneParticle(Vector3f(0, c.speed, 0));
        ClampVelocityModule& clamp = system.GetClampVelocityModule();
        clamp.enabled = true;
        clamp.magnitude.SetScalar(c.limit);
        clamp.dampen = c.dampen;
        for (float expected : c.speeds)
        {
            Update(0.02f);
            EXPECT_NEAR(expected, Speed(system), 1e-5f) << c.speed << " limit " << c.limit << " dampen " << c.dampen;
        }
        system.Clear();
    }

    // Per axis, the limit applies to each component of the total velocity.
    ParticleSystem& axes = OneParticle(Vector3f(3, -3, 0.5f));
    ClampVelocityModule& clamp = axes.GetClampVelocityModule();
    clamp.enabled = true;
    // The axis limits and dampen keep their defaults, which cut a component to 1. The sign
    // survives, so -3 becomes -1, and 0.5 is already inside the limit.
    clamp.separateAxis = true;
    Update(0.02f);
    EXPECT_NEAR(1.0f, axes.GetParticles().velocity[0].x, 1e-6f);
    EXPECT_NEAR(-1.0f, axes.GetParticles().velocity[0].y, 1e-6f);
    EXPECT_NEAR(0.5f, axes.GetParticles().velocity[0].z, 1e-6f);
}

TEST_F(ParticleModuleTest, LoadedClampValuesAreLimited)
{
    ParticleSystem& system = OneParticle(Vector3f(0, 4, 0));
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.enabled = true;
    clamp.dampen = 1.5f;
    // The scalar is set directly, so the negative limit is still there when CheckConsistency runs
    // and raises it to 0.
    clamp.magnitude.scalar = -1.0f;
    clamp.CheckConsistency();
    EXPECT_EQ(1.0f, clamp.dampen);
    EXPECT_EQ(0.0f, clamp.magnitude.scalar);
    Update(0.02f);
    EXPECT_EQ(0.0f, Speed(system)) << "a limit of 0 stops the particle";
}

TEST_F(ParticleModuleTest, ColourFadesTheCopiesAndLeavesTheParticles)
{
    ParticleSystem& system = NewSystem();
    // No Update follows, so the particle at age 1 with no lifetime left is still in the arrays
    // when the copies are made.
    PlayWith(system, AtAges({0.0f, 0.5f, 1.0f}));
    ColorModule& color = system.GetColorModule();
    color.enabled = true;
    SetTwoKeyGradient(color.gradient, ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 0));
    const RenderCopies faded = Apply(system);
    EXPECT_EQ(255, faded.colors[0].a);
    EXPECT_NEAR(128, faded.colors[1].a, 1);
    EXPECT_EQ(0, faded.colors[2].a);
    EXPECT_EQ(255, faded.colors[2].r);
    // The module writes only to the copies. If it changed the stored colour, the fade would build
    // up with each frame drawn.
    EXPECT_EQ(255, system.GetParticles().color[2].a);
    color.enabled = false;
    EXPECT_EQ(255, Apply(system).colors[2].a);
}

TEST_F(ParticleModuleTest, SizeNeverGoesNegativeAndSpeedMapsToCurveTime)
{
    ParticleSystem& system = NewSystem();
    // The three particles share one age, so only their speeds of 0, 0.25 and 3 can make the sizes
    // differ.
    std::vector<ParticleRecord> records = AtAges({0.5f, 0.5f, 0.5f});
    records[1].velocity = Vector3f(0, 0.25f, 0);
    records[2].velocity = Vector3f(3, 0, 0);
    PlayWith(system, records);
    SizeModule& size = system.GetSizeModule();
    size.enabled = true;
    // A curve value of -2 would give a negative size, which is cut to 0.
    size.curve.SetScalar(-2.0f);
    EXPECT_EQ(0.0f, Apply(system).sizes[0]);

    size.enabled = false;
    SizeBySpeedModule& bySpeed = system.GetSizeBySpeedModule();
    bySpeed.enabled = true;
    // The default speed range maps 0 to 1 unit per second onto curve time 0 to 1. Speed 0.25 gives
    // 1 + 0.25 x 2 = 1.5, and speed 3 is held at time 1, giving 3.
    bySpeed.curve = StraightCurve(1.0f, 3.0f);
    const RenderCopies copies = Apply(system);
    EXPECT_NEAR(1.0f, copies.sizes[0], 1e-5f) << "at rest: curve time 0";
    EXPECT_NEAR(1.5f, copies.sizes[1], 1e-5f);
    EXPECT_NEAR(3.0f, copies.sizes[2], 1e-5f) << "faster than 1 u/s: curve time 1";

    // Both colour modules and both size modules multiply in.
    size.enabled = true;
    size.curve.SetScalar(2.0f);
    system.GetColorModule().enabled = true;
    system.GetColorModule().gradient.maxColor = ColorRGBA32(255, 128, 255, 255);
    ColorBySpeedModule& colorBySpeed = system.GetColorBySpeedModule();
    colorBySpeed.enabled = true;
    colorBySpeed.gradient.maxColor = ColorRGBA32(128, 255, 255, 255);
    const RenderCopies both = Apply(system);
    // The base size 1 is multiplied by 2 from the size curve and by 3 from the speed curve.
    EXPECT_NEAR(6.0f, both.sizes[2], 1e-5f);
    // Each tint lowers a different channel, so a result with both red and green at 128 needs both
    // modules.
    EXPECT_EQ(ColorRGBA32(128, 128, 255, 255), both.colors[0]);
}

TEST_F(ParticleModuleTest, LoadedSpeedRangesKeepAWidth)
{
    // Placing a speed within a range takes a width above zero, so equal bounds are pushed 0.001
    // apart. Colour and size lower the first bound, while rotation raises the second.
    ColorBySpeedModule color;
    color.range = Vector2f(2, 2);
    color.CheckConsistency();
    EXPECT_FLOAT_EQ(1.999f, color.range.x);
    EXPECT_EQ(2.0f, color.range.y);
    SizeBySpeedModule size;
    size.range = Vector2f(3, 3);
    size.CheckConsistency();
    EXPECT_FLOAT_EQ(2.999f, size.range.x);
    RotationBySpeedModule rotation;
    rotation.range = Vector2f(2, 2);
    rotation.CheckConsistency();
    EXPECT_EQ(2.0f, rotation.range.x);
    EXPECT_FLOAT_EQ(2.001f, rotation.range.y);
    // A range already wide enough is kept.
    rotation.range = Vector2f(0, 1);
    rotation.CheckConsistency();
    EXPECT_EQ(1.0f, rotation.range.y);
}

TEST_F(ParticleModuleTest, RotationModulesSetTheStepsAngularSpeed)
{
    ParticleSystem& system = OneParticle(Vector3f(0, 0, 0));
    RotationModule& rotation = system.GetRotationModule();
    rotation.enabled = true;
    rotation.curve.SetScalar(3.0f);
    Update(0.02f);
    Update(0.02f);
    // 3 radians per second over two steps of 0.02 s turn the particle by 0.12.
    EXPECT_NEAR(0.12f, system.GetParticles().rotation[0], 1e-6f);
    EXPECT_EQ(3.0f, system.GetParticles().angularSpeed[0]) << "reset each step, not summed";

    RotationBySpeedModule& bySpeed = system.GetRotationBySpeedModule();
    // The modules add up within a step: 3 + 0.5 = 3.5 radians per second, and 0.02 s of that is
    // the further 0.07.
    bySpeed.enabled = true;
    bySpeed.curve.SetScalar(0.5f);
    Update(0.02f);
    EXPECT_NEAR(0.12f + 0.07f, system.GetParticles().rotation[0], 1e-6f);
    EXPECT_TRUE(rotation.IsTimeDriven());
    EXPECT_FALSE(bySpeed.IsTimeDriven());
}

TEST_F(ParticleModuleTest, SheetPositionsRunThroughTheFrames)
{
    ParticleSystem& system = NewSystem();
    std::vector<float> ages;
    for (int i = 0; i < 16; ++i)
        ages.push_back((float(i) + 0.5f) / 16.0f);
    PlayWith(system, AtAges(ages));
    UVModule& sheet = system.GetUVModule();
    sheet.enabled = true;
    // The loop binds to a member of the temporary, which keeps the whole RenderCopies alive until
    // the loop ends.
    for (float position : Apply(system).sheet)
        EXPECT_EQ(0.0f, position) << "one tile, constant 1: Repeat (1, 1)";

    sheet.tilesX = sheet.tilesY = 4;
    sheet.frameOverTime = StraightCurve(0.0f, 1.0f);
    struct Case
    {
        float cycles;
        int frameOf[4]; // ages 0.5/16, 4.5/16, 8.5/16, 15.5/16
    };
    // The position is the fractional part of curve value x cycles, and the frame is position x 16
    // rounded down. With two cycles age 8.5/16 gives 17/16, which wraps to 1/16 and frame 1, and
    // age 15.5/16 gives 31/16, which wraps to frame 15. These values are exact in floats, so
    // landing on a frame edge is not a matter of rounding.
    const Case cases[] = {{1.0f, {0, 4, 8, 15}}, {2.0f, {1, 9, 1, 15}}};
    for (const Case& c : cases)
    {
        sheet.cycles = c.cycles;
        const std::vector<float> positions = Apply(system).sheet;
        const int picks[4] = {0, 4, 8, 15};
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(c.frameOf[k], int(std::floor(positions[picks[k]] * 16.0f)))
                << "cycles " << c.cycles << " age " << ages[picks[k]];
    }
}

TEST_F(ParticleModuleTest, SingleRowModeStaysInItsRow)
{
    ParticleSystem& system = NewSystem();
    PlayWith(system, AtAges({0.0f, 0.4f, 0.99f}, 0.6f));
    UVModule& sheet = system.GetUVModule();
    sheet.enabled = true;
    sheet.tilesX = sheet.tilesY = 4;
    sheet.animationType = 1;
    sheet.frameOverTime = StraightCurve(0.0f, 1.0f);
    for (bool randomRow : {true, false})
    {
        sheet.randomRow = randomRow;
        // The row index is set in both rounds. With a random row it must have no effect, and the
        // particle's random value picks the row: 0.6 x 4 = 2.4, so row 2.
        sheet.rowIndex = 1;
        const int row = randomRow ? 2 : 1; // random value 0.6 of 4 rows
        const std::vector<float> positions = Apply(system).sheet;
        for (float position : positions)
        {
            // A row covers a quarter of the position range. The upper bound is strict because the
            // next row starts there.
            EXPECT_GE(position, row / 4.0f - 1e-6f);
            EXPECT_LT(position, (row + 1) / 4.0f);
        }
        // The age runs over the four columns of the row: 0.4 x 4 = 1.6, so column 1. In row 2 the
        // position is (2 + 0.4) / 4 = 0.6 and the frame is 9; in row 1 it is 0.35 and the frame is
        // 5.
        EXPECT_EQ(row * 4 + 1, int(std::floor(positions[1] * 16.0f))) << "column 1 at age 0.4";
    }
}

TEST_F(ParticleModuleTest, TileCountsReachTheRendererWhileTheSheetIsOn)
{
    ParticleSystem& system = NewSystem("system", true);
    PlayWith(system, {MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 0.5f)});
    UVModule& sheet = system.GetUVModule();
    sheet.tilesX = 2;
    sheet.tilesY = 2;
    sheet.frameOverTime = StraightCurve(0.0f, 1.0f);
    Update(0.01f);
    // The sheet has its 2 x 2 tiles already but is off, so the state shared with the renderer must
    // still say one tile. Update carries the counts over, so another one is needed after enabling.
    EXPECT_EQ(1, system.GetState().tilesX);
    sheet.enabled = true;
    Update(0.01f);
    ASSERT_EQ(2, system.GetState().tilesX);
    ASSERT_EQ(2, system.GetState().tilesY);
    // Age 0.51: position 0.51, frame 2 (column 0 of row 1).
    RendererOf(system).Render(0, m_Channels);
    const std::vector<ParticleVertex> quad = Chunk();
    ASSERT_EQ(4u, quad.size());
    // The extremes start at the wrong ends of the range so that the vertices replace them.
    float minU = 1.0f, maxU = 0.0f;
    for (const ParticleVertex& vertex : quad)
    {
        minU = std::min(minU, vertex.uv[0]);
        maxU = std::max(maxU, vertex.uv[0]);
    }
    EXPECT_NEAR(0.0f, minU, 1e-6f);
    // Column 0 of two covers the left half of the texture, so u ends at 0.5 and not at 1.
    EXPECT_NEAR(0.5f, maxU, 1e-6f);
}

TEST_F(ParticleModuleTest, ColourOverLifeTintsBeforeColourBySpeed)
{
    // Each product is truncated, so the order shows: 200 x 4 / 255 = 3, then
    // 3 x 166 / 255 = 1; the other way round 130, then 2.
    ParticleSystem& system = NewSystem();
    std::vector<ParticleRecord> records = AtAges({0.5f});
    records[0].color = ColorRGBA32(200, 200, 200, 255);
    PlayWith(system, records);
    system.GetColorModule().enabled = true;
    // Both gradients stay constant colours, so age and speed play no part and only the order of
    // the two products decides the result.
    system.GetColorModule().gradient.maxColor = ColorRGBA32(4, 4, 4, 255);
    system.GetColorBySpeedModule().enabled = true;
    system.GetColorBySpeedModule().gradient.maxColor = ColorRGBA32(166, 166, 166, 255);
    EXPECT_EQ(ColorRGBA32(1, 1, 1, 255), Apply(system).colors[0]);
}

TEST_F(ParticleModuleTest, ZeroLifetimesAndHugeSheetsStayInRange)
{
    // A particle of lifetime 0 has no normalised age: it counts as at the
    // end of its life.
    ParticleSystem& system = NewSystem("system", true);
    // Dividing the remaining lifetime by the lifetime would be 0 / 0 here, which is not a number
    // and would spoil every lookup based on it.
    PlayWith(system, {MakeParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 0.0f, 0.0f)});
    ColorModule& color = system.GetColorModule();
    color.enabled = true;
    SetTwoKeyGradient(color.gradient, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    EXPECT_EQ(ColorRGBA32(0, 0, 255, 255), Apply(system).colors[0]);

    // Tile counts whose product leaves the int range still give frames
    // inside the index range.
    UVModule& sheet = system.GetUVModule();
    sheet.enabled = true;
    // 2^20 x 2^20 is 2^40, far above the 2^31 - 1 that a 32-bit int can hold.
    sheet.tilesX = sheet.tilesY = 1 << 20;
    sheet.animationType = 1;
    sheet.frameOverTime = StraightCurve(0.0f, 1.0f);
    // No Update runs in this test to carry the tile counts to the renderer, so they are written
    // into the state by hand.
    system.GetState().tilesX = system.GetState().tilesY = 1 << 20;
    const float position = Apply(system).sheet[0];
    EXPECT_GE(position, 0.0f);
    // A position of exactly 1 is accepted here, so the renderer has to cope with it as well.
    EXPECT_LE(position, 1.0f);
    RendererOf(system).Render(0, m_Channels);
    const std::vector<ParticleVertex> quad = Chunk();
    ASSERT_EQ(4u, quad.size());
    for (const ParticleVertex& vertex : quad)
    {
        // Neither an infinite value nor one that is not a number may reach the texture
        // coordinates.
        EXPECT_TRUE(std::isfinite(vertex.uv[0]));
        EXPECT_TRUE(std::isfinite(vertex.uv[1]));
    }
}
