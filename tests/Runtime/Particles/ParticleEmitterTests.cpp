// The legacy emitters: timed and one-shot emission, the population limit,
// the script-side particle records, the mesh emitter's sources and the
// ellipsoid's shell, through the emitters' own update.
#include "LegacyParticleTestContext.h"

#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/Math/Rand.h"
#include "Support/LogCapture.h"

#include <cmath>
#include <cstdint>

using namespace GameObjectTestContext;

namespace
{
// Exercises the ellipsoid and mesh emitters through their own calls: UpdateParticles for timed
// emission, Emit and EmitNow for immediate bursts, and SetParticles and GetParticles for script
// records. The results are read straight from the particle array and the emitter's info.
// NewEmitter gives a point source with no emission, so a test turns on only what it measures.
// Particles age only where an animator sits on the same object, so tests that need deaths add one.
// Random results can be repeated because the base fixture reseeds the generators before each test.
class ParticleEmitterTest : public LegacyParticleTest
{
};

// Xors each byte in and then multiplies, wrapping modulo 2^64, so the result depends on the order
// of the bytes as well as their values. The start value and the multiplier are part of the
// expected number in the fixed seed test; changing either one changes that number.
uint64_t HashBytes(const void* data, size_t size)
{
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ static_cast<const uint8_t*>(data)[i]) * 1099511628211ull;
    return hash;
}
} // namespace

TEST_F(ParticleEmitterTest, ScriptRecordsHaveTheManagedLayouts)
{
    // A field added, removed or padded differently changes these sizes, and records copied by
    // layout would then no longer line up.
    EXPECT_EQ(60u, sizeof(ScriptParticle));
    EXPECT_EQ(56u, sizeof(InternalEmitParticleArguments));
    EXPECT_EQ(48u, sizeof(Particle));
}

TEST_F(ParticleEmitterTest, AContinuousRateCarriesItsFractionFromFrameToFrame)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    emitter.SetMinEmission(32.0f);
    emitter.SetMaxEmission(32.0f);
    std::vector<int> emitted;
    for (int frame = 0; frame < 6; ++frame)
    {
        const int before = emitter.GetParticleCount();
        // 32 per second for 1/64 s owes exactly half a particle, so one comes out in every second
        // frame. Both numbers are exact in binary, so no rounding can shift the pattern.
        emitter.UpdateParticles(1.0f / 64.0f);
        emitted.push_back(emitter.GetParticleCount() - before);
    }
    EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0, 1}), emitted);
    EXPECT_TRUE(emitter.IsInEmitterList());
}

TEST_F(ParticleEmitterTest, AFrameBelowATenThousandthOfASecondUpdatesNoEmitter)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    emitter.SetMinEmission(16000.0f);
    emitter.SetMaxEmission(16000.0f);
    // The animator takes time off each particle's energy, so the energy checked at the end is what
    // is left after the same tick.
    AddTo<ParticleAnimator>(GameObjectOf(emitter));
    // 5e-5 s would owe 0.8 of a particle: the fraction must not carry.
    StepTime(20000);
    ASSERT_LT(GetTimeManager().GetDeltaTime(), 0.0001f);
    TickParticleEmitters();
    EXPECT_EQ(0, emitter.GetParticleCount());
    StepTime(30);
    TickParticleEmitters();
    // 16000 / 30 = 533.3. Had the skipped frame carried its 0.8, the sum would be 534.1 and one
    // more particle would appear.
    EXPECT_EQ(533, emitter.GetParticleCount());
    // New particles live their whole lifetime: the frame's step is added.
    EXPECT_FLOAT_EQ(10.0f + 0.001f, emitter.GetParticleArray()[0].energy);
}

TEST_F(ParticleEmitterTest, ThePopulationNeverPassesTheLimit)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    emitter.SetMinEmission(40000.0f);
    emitter.SetMaxEmission(40000.0f);
    emitter.SetMinEnergy(1.0f);
    emitter.SetMaxEnergy(1.0f);
    emitter.UpdateParticles(0.1f);
    // The array is reserved once at the limit, although 40000 per second with a life of 1 s would
    // ask for more.
    EXPECT_EQ(size_t(kMaxLegacyParticles), emitter.GetParticleArray().capacity());
    // The rate is held to the reserve: 16250 per second.
    EXPECT_EQ(1625, emitter.GetParticleCount());
    // 1625 + 20000 is over the limit, so the request is cut to the room that is left.
    emitter.Emit(20000, 1.0f);
    EXPECT_EQ(kMaxLegacyParticles, emitter.GetParticleCount());
    // The single-particle path keeps the same limit: a full array drops the request.
    emitter.EmitParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 1.0f, ColorRGBA32(0, 0, 0, 0), 0.0f, 0.0f);
    EXPECT_EQ(kMaxLegacyParticles, emitter.GetParticleCount());
}

TEST_F(ParticleEmitterTest, AOneShotEmitterBurstsAgainOnlyWhenAllHaveDied)
{
    // One rate on each side of the half, to show that the burst is rounded to the nearest whole
    // number and not cut down.
    for (float rate : {10.25f, 10.75f})
    {
        SCOPED_TRACE(rate);
        EllipsoidParticleEmitter& emitter = NewEmitter();
        emitter.SetOneShot(true);
        emitter.SetMinEmission(rate);
        emitter.SetMaxEmission(rate);
        emitter.SetMinEnergy(0.5f);
        emitter.SetMaxEnergy(0.5f);
        // Without the animator the particles would not age, and the second burst would not come.
        AddTo<ParticleAnimator>(GameObjectOf(emitter));
        const int burst = rate < 10.5f ? 10 : 11;
        emitter.UpdateParticles(0.1f);
        EXPECT_EQ(burst, emitter.GetParticleCount());
        emitter.UpdateParticles(0.1f);
        emitter.UpdateParticles(0.1f);
        // Three updates cover only part of the 0.5 s life, so the first burst is still there and
        // blocks another.
        EXPECT_EQ(burst, emitter.GetParticleCount());
        // Stops as soon as the array is empty, because one more update would already start the
        // next burst. The fixed bound keeps a particle that fails to die from hanging the test.
        for (int i = 0; i < 3 && emitter.GetParticleCount() > 0; ++i)
            emitter.UpdateParticles(0.1f);
        EXPECT_EQ(0, emitter.GetParticleCount());
        emitter.UpdateParticles(0.1f);
        EXPECT_EQ(burst, emitter.GetParticleCount());
    }
}

TEST_F(ParticleEmitterTest, SetParticlesDropsSpentRecordsButTheirPositionsWidenTheBounds)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    // The start energy defaults to 0 here, below the energy of 1; the middle record has no energy
    // left and is the one dropped.
    const ScriptParticle records[3] = {MakeScriptParticle(Vector3f(1, 0, 0), 1.0f),
                                       MakeScriptParticle(Vector3f(0, 7, 0), 0.0f),
                                       MakeScriptParticle(Vector3f(0, 0, -3), 2.0f, 1.0f)};
    emitter.SetParticles(records, 3);
    ASSERT_EQ(2, emitter.GetParticleCount());
    EXPECT_EQ(Vector3f(1, 0, 0), emitter.GetParticleArray()[0].position);
    EXPECT_EQ(Vector3f(0, 0, -3), emitter.GetParticleArray()[1].position);
    // Start energy 1 below energy 2: stored as 2.
    EXPECT_EQ(2.0f, emitter.GetParticleArray()[1].startEnergy);
    EXPECT_EQ(Vector3f(0, 0, -3), emitter.GetInfo().bounds.m_Min);
    // The 7 comes from the dropped record alone; neither of the stored particles has a y above 0.
    EXPECT_EQ(Vector3f(1, 7, 0), emitter.GetInfo().bounds.m_Max);

    ScriptParticle out[2];
    // The pair after the buffer is the first index and the count.
    emitter.GetParticles(out, 0, 2);
    EXPECT_EQ(2.0f, out[1].energy);
    EXPECT_EQ(1.0f, out[0].color.a);
}

TEST_F(ParticleEmitterTest, RecordsKeepTheirValuesInDegreesAndFloatColours)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    ScriptParticle record = MakeScriptParticle(Vector3f(1, 2, 3), 4.0f, 5.0f, 0.5f);
    record.velocity = Vector3f(0, 1, 0);
    record.rotation = 90.0f;
    record.angularVelocity = -180.0f;
    record.color = ColorRGBAf(1.0f, 0.5f, 0.0f, 2.0f);
    emitter.SetParticles(&record, 1);
    const Particle& stored = emitter.GetParticleArray()[0];
    // Particles store radians: 90 degrees is pi / 2, and -180 degrees per second is -pi.
    EXPECT_NEAR(1.5707964f, stored.rotation, 1e-6f);
    EXPECT_NEAR(-3.1415927f, stored.angularVelocity, 1e-6f);
    // Colours are stored as bytes: 0.5 * 255 = 127.5 rounds to 128, and the alpha of 2 is clamped
    // to 255.
    EXPECT_EQ(ColorRGBA32(255, 128, 0, 255), stored.color);
    ScriptParticle back;
    emitter.GetParticles(&back, 0, 1);
    EXPECT_NEAR(90.0f, back.rotation, 1e-4f);
    EXPECT_NEAR(-180.0f, back.angularVelocity, 1e-4f);
    // The rounding to a byte is not undone, so 0.5 comes back as about 0.502.
    EXPECT_NEAR(128.0f / 255.0f, back.color.g, 1e-6f);
    EXPECT_EQ(Vector3f(0, 1, 0), back.velocity);
}

TEST_F(ParticleEmitterTest, TooManyRecordsOrAReadOutOfRangeLogAnError)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    // One record more than the limit is enough to cause the error.
    std::vector<ScriptParticle> records(kMaxLegacyParticles + 1, MakeScriptParticle(Vector3f(0, 0, 0), 1.0f));
    {
        LogCapture log;
        emitter.SetParticles(records.data(), int(records.size()));
        EXPECT_EQ(1u, log.CountContaining("You are assigning more than 16250 particles"));
    }
    // The records up to the limit are still taken; only the excess is lost.
    EXPECT_EQ(kMaxLegacyParticles, emitter.GetParticleCount());

    ScriptParticle out[2] = {};
    // A marker to show that a refused read leaves the caller's buffer alone.
    out[0].size = 42.0f;
    // A negative start, a range that begins at the last particle but runs one past it (16249 + 2 =
    // 16251), and a negative count.
    for (const auto& range : std::vector<std::pair<int, int>>{{-1, 1}, {kMaxLegacyParticles - 1, 2}, {0, -1}})
    {
        LogCapture log;
        emitter.GetParticles(out, range.first, range.second);
        EXPECT_EQ(1u, log.CountContaining("Reading out of bounds particles"));
        EXPECT_EQ(42.0f, out[0].size);
    }
}

TEST_F(ParticleEmitterTest, TheSystematicMeshEmitterWalksTheVerticesInOrder)
{
    MeshParticleEmitter& emitter = AddTo<MeshParticleEmitter>(NewGameObject("mesh emitter"));
    emitter.SetSystematic(true);
    Mesh& four = NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {0, 1, 2, 1, 2, 3});
    emitter.SetMesh(&four);
    // Six particles over four vertices wrap round once, and the position in the walk is kept
    // between calls: the seventh continues at vertex 2.
    emitter.Emit(6, 0.0f);
    std::vector<float> xs;
    for (const Particle& p : emitter.GetParticleArray())
        xs.push_back(p.position.x);
    EXPECT_EQ((std::vector<float>{0, 1, 2, 3, 0, 1}), xs);
    emitter.Emit(1, 0.0f);
    EXPECT_EQ(2.0f, emitter.GetParticleArray()[6].position.x);
    // The index names the next vertex to use, so after vertex 2 it is 3, which lies outside the
    // two-vertex mesh below.
    ASSERT_EQ(3u, emitter.GetSystematicIndex());

    // A smaller mesh restarts the walk.
    Mesh& two = NewMesh({{5, 0, 0}, {6, 0, 0}}, {0, 1, 1});
    emitter.SetMesh(&two);
    emitter.Emit(1, 0.0f);
    // Vertex 0 shows a true restart: wrapping the old index, 3 modulo 2, would give vertex 1 at x
    // = 6.
    EXPECT_EQ(5.0f, emitter.GetParticleArray().back().position.x);
}

TEST_F(ParticleEmitterTest, AMeshFilterHandsTheEmitterItsMesh)
{
    Orrex::GameObject& gameObject = NewGameObject("filtered");
    MeshParticleEmitter& emitter = AddTo<MeshParticleEmitter>(gameObject);
    MeshFilter& filter = static_cast<MeshFilter&>(Add(gameObject, ClassID::MeshFilter));
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    // Setting the mesh on the filter is enough; the emitter on the same object receives it without
    // a SetMesh call.
    filter.SetSharedMesh(&mesh);
    EXPECT_EQ(PPtr<Mesh>(&mesh), emitter.GetMesh());
}

TEST_F(ParticleEmitterTest, AMeshEmitterWithNothingToEmitFromKeepsTheArraySize)
{
    MeshParticleEmitter& emitter = AddTo<MeshParticleEmitter>(NewGameObject("mesh emitter"));
    // No mesh is set, so the array must stay empty and not gain five unplaced particles.
    emitter.Emit(5, 0.0f);
    EXPECT_EQ(0, emitter.GetParticleCount());

    // A strip of degenerate triangles only: the search ends, nothing is emitted.
    emitter.SetInterpolateTriangles(true);
    // As a strip this reads (0,0,1), (0,1,1), (1,1,2) and (1,2,2). Each repeats an index and so
    // has no area.
    Mesh& degenerate = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1, 1, 2, 2}, true);
    emitter.SetMesh(&degenerate);
    emitter.Emit(5, 0.0f);
    EXPECT_EQ(0, emitter.GetParticleCount());

    // One valid triangle in the strip: every particle lands on it.
    Mesh& strip = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1, 2, 2, 2}, true);
    emitter.SetMesh(&strip);
    emitter.Emit(50, 0.0f);
    ASSERT_EQ(50, emitter.GetParticleCount());
    for (const Particle& p : emitter.GetParticleArray())
    {
        EXPECT_EQ(0.0f, p.position.z);
        // Inside the triangle x and y are at least 0 and sum to at most 1; the margins allow for
        // rounding in the interpolation.
        EXPECT_LE(p.position.x + p.position.y, 1.0f + 1e-5f);
        EXPECT_GE(std::min(p.position.x, p.position.y), -1e-6f);
    }
}

TEST_F(ParticleEmitterTest, TheMeshEmitterPushesAlongTheNormals)
{
    MeshParticleEmitter& emitter = AddTo<MeshParticleEmitter>(NewGameObject("mesh emitter"));
    Mesh& mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    const Vector3f normals[3] = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    mesh.SetNormals(normals, 3);
    emitter.SetMesh(&mesh);
    // Equal minimum and maximum take the randomness out of the speed.
    emitter.SetNormalVelocity(2.0f, 2.0f);
    // The stretched z axis shows that the normal is brought back to unit length after the
    // transform. A normal simply scaled by 4 would give a speed of 8.
    TransformOf(GameObjectOf(emitter)).SetLocalScale(Vector3f(1, 1, 4));
    emitter.Emit(3, 0.0f);
    for (const Particle& p : emitter.GetParticleArray())
        EXPECT_NEAR(-2.0f, p.velocity.z, 1e-3f);
}

TEST_F(ParticleEmitterTest, LocalSpaceParticlesMoveWithTheTransformAndInheritNoVelocity)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    emitter.SetUseWorldSpace(false);
    emitter.SetMinEmission(100.0f);
    emitter.SetMaxEmission(100.0f);
    Transform& transform = TransformOf(GameObjectOf(emitter));
    transform.SetPosition(Vector3f(5, 0, 0));
    emitter.UpdateParticles(0.1f);
    transform.SetPosition(Vector3f(50, 0, 0));
    emitter.UpdateParticles(0.1f);
    // 100 per second for 0.1 s gives 10 in each of the two updates.
    ASSERT_EQ(20, emitter.GetParticleCount());
    for (const Particle& p : emitter.GetParticleArray())
    {
        // Positions are relative to the emitter, so neither the place at 5 nor the move to 50
        // appears in them. Nor does the jump of 45 units in 0.1 s turn into velocity.
        EXPECT_EQ(Vector3f(0, 0, 0), p.position);
        EXPECT_EQ(Vector3f(0, 0, 0), p.velocity);
    }
}

TEST_F(ParticleEmitterTest, EmittingNowLeavesNoTrailFromAnOldPosition)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    emitter.SetMinEmission(100.0f);
    emitter.SetMaxEmission(100.0f);
    Transform& transform = TransformOf(GameObjectOf(emitter));
    emitter.UpdateParticles(0.1f);
    transform.SetPosition(Vector3f(100, 0, 0));
    emitter.ClearParticles();
    // The last update ran at the origin, so spreading these along the path would leave some
    // between 0 and 100.
    emitter.EmitNow(20);
    ASSERT_EQ(20, emitter.GetParticleCount());
    for (const Particle& p : emitter.GetParticleArray())
        EXPECT_EQ(Vector3f(100, 0, 0), p.position);

    // A timed emission after a move streaks back along the path.
    transform.SetPosition(Vector3f(0, 0, 0));
    emitter.ClearParticles();
    emitter.UpdateParticles(0.1f);
    float smallest = 100.0f;
    for (const Particle& p : emitter.GetParticleArray())
        smallest = std::min(smallest, p.position.x);
    // The emitter now stands at 0, yet even the particle nearest to it lies some way back towards
    // 100.
    EXPECT_GT(smallest, 0.0f);
}

TEST_F(ParticleEmitterTest, RangeOneSpawnsOnTheEllipsoidsSurfaceOnly)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    emitter.SetEllipsoid(Vector3f(2, 1, 1));
    // A minimum range of 1 removes the hollow inside, leaving only the shell.
    emitter.SetMinEmitterRange(1.0f);
    emitter.Emit(200, 0.0f);
    for (const Particle& p : emitter.GetParticleArray())
    {
        const Vector3f q = p.position;
        // The ellipsoid's equation with half axes 2, 1 and 1: x * x / 4 + y * y + z * z is 1 on
        // the surface.
        EXPECT_NEAR(1.0f, q.x * q.x / 4.0f + q.y * q.y + q.z * q.z, 1e-4f);
    }
}

TEST_F(ParticleEmitterTest, FixedSeedsGiveTheSameParticles)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    emitter.SetEllipsoid(Vector3f(1, 2, 3));
    emitter.SetMinEnergy(1.0f);
    emitter.SetMaxEnergy(3.0f);
    emitter.SetMinSize(0.1f);
    emitter.SetMaxSize(0.5f);
    // The random spreads are turned on together so that their draws enter the hash; an extra,
    // missing or reordered draw shifts the values that follow.
    emitter.SetRndVelocity(Vector3f(1, 1, 1));
    emitter.SetTangentVelocity(Vector3f(1, 0, 1));
    emitter.SetRndRotation(true);
    emitter.SetRndAngularVelocity(90.0f);
    emitter.SetMinEmission(10.0f);
    emitter.SetMaxEmission(30.0f);
    emitter.UpdateParticles(0.5f);
    std::vector<ScriptParticle> records(size_t(emitter.GetParticleCount()));
    emitter.GetParticles(records.data(), 0, emitter.GetParticleCount());
    // The hash covers the raw bytes of the records, so even a change in the last bit of a float
    // shows. On failure the actual hash is printed in hexadecimal, with the number of records.
    EXPECT_EQ(7144895620902086611ull, HashBytes(records.data(), records.size() * sizeof(ScriptParticle)))
        << std::hex << HashBytes(records.data(), records.size() * sizeof(ScriptParticle)) << std::dec << " of "
        << records.size();
}

TEST_F(ParticleEmitterTest, ListMembershipFollowsTheGameObject)
{
    EllipsoidParticleEmitter& emitter = NewEmitter();
    EXPECT_TRUE(emitter.IsInEmitterList());
    emitter.EmitParticle(Vector3f(0, 0, 0), Vector3f(0, 0, 0), 1.0f, 1.0f, ColorRGBA32(0, 0, 0, 0), 0.0f, 0.0f);
    emitter.UpdateParticles(0.1f);
    EXPECT_TRUE(emitter.GetInfo().hasEverEmitted);
    // Deactivating takes the emitter off the list and clears its emission history, but the
    // particle it holds stays.
    GameObjectOf(emitter).Deactivate(0);
    EXPECT_FALSE(emitter.IsInEmitterList());
    EXPECT_FALSE(emitter.GetInfo().hasEverEmitted);
    EXPECT_EQ(1, emitter.GetParticleCount());
    // Inactive: nothing happens.
    emitter.UpdateParticles(0.1f);
    EXPECT_FALSE(emitter.GetInfo().hasEverEmitted);
}

TEST_F(ParticleEmitterTest, TheLevelSwitchReseedsEveryLegacyGenerator)
{
    Rand* const generators[] = {&ParticleAnimator::GetAnimatorRandom(), &EllipsoidParticleEmitter::GetEllipsoidRandom(),
                                &MeshParticleEmitter::GetMeshRandom(), &ParticleEmitter::GetEmitterRandom()};
    // One draw moves each generator off its seed, so the check below cannot pass without the
    // reseeding.
    for (Rand* rand : generators)
        rand->Get();
    ReseedLevelGenerators();
    // Seeds run from 2 upwards in the order of the array: animator 2, ellipsoid 3, mesh 4, emitter
    // 5. Other tests depend on these numbers, such as the animator's draw count, which starts from
    // seed 2.
    uint32_t seed = 2;
    for (Rand* rand : generators)
    {
        Rand fresh(seed++);
        EXPECT_EQ(fresh.Get(), rand->Get());
    }
}
