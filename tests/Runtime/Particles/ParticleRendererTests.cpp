// The legacy particle renderer over the recording device: frame tables,
// arrangements, the depth sort, the size limit, bounds and visibility. The
// camera sits at (0, 0, -10) looking along +z: view depth = -(z + 10).
#include "LegacyParticleTestContext.h"

#include "Runtime/Math/Quaternion.h"
#include "Support/LogCapture.h"

#include <cmath>
#include <cstring>

using namespace GameObjectTestContext;

namespace
{
// Tests share one emitter with its own emission turned off and a renderer on the same game object,
// so the particle array holds just what a test adds. Expected positions are in view space, where a
// particle at the world origin has z = -10.
class LegacyParticleRendererTest : public LegacyParticleTest
{
protected:
    void SetUp() override
    {
        LegacyParticleTest::SetUp();
        m_Emitter = &NewEmitter("sparks");
        m_Emitter->SetEmit(false);
        m_Renderer = &AddTo<ParticleRenderer>(GameObjectOf(*m_Emitter));
    }
    // The reference points into the emitter's array, so change the particle before adding another.
    // Energy starts at 1, which makes the remaining energy the remaining fraction of life.
    Particle& AddParticle(const Vector3f& position, float size = 1.0f, const Vector3f& velocity = Vector3f(0, 0, 0))
    {
        m_Emitter->EmitParticle(position, velocity, size, 1.0f, ColorRGBA32(1, 2, 3, 4), 0.0f, 0.0f);
        return m_Emitter->GetParticleArray().back();
    }
    void Draw()
    {
        // The recorder is emptied first, so Chunk() and ChunkCalls() describe this draw alone when
        // a test draws several times.
        Device().ClearChunks();
        Device().ClearCalls();
        Device().SetViewMatrix(GetCamera().GetWorldToCameraMatrix());
        m_Renderer->Render(0, m_Channels);
    }
    // Each quad takes four vertices, upper left first and upper right second, so the x difference
    // is a width only for unturned quads that face the camera.
    float Width(size_t quad = 0) const
    {
        const std::vector<LegacyParticleVertex> v = Chunk();
        return v[quad * 4 + 1].position.x - v[quad * 4].position.x;
    }
    EllipsoidParticleEmitter* m_Emitter = nullptr;
    ParticleRenderer* m_Renderer = nullptr;
};

void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(LegacyParticleRendererTest, TheFrameTableRunsLeftToRightFromTheTop)
{
    m_Renderer->SetUVAnimationXTile(4);
    m_Renderer->SetUVAnimationYTile(2);
    const dynamic_array<Rectf>& frames = m_Renderer->GetUVFrames();
    // A 4 x 2 sheet has 8 frames, each 0.25 wide and 0.5 high. Frame 3 ends the top row at x = 3 /
    // 4; frame 4 starts the lower row, so its y drops from 0.5 to 0.
    ASSERT_EQ(8u, frames.size());
    EXPECT_EQ(Rectf(0.0f, 0.5f, 0.25f, 0.5f), frames[0]);
    EXPECT_EQ(Rectf(0.75f, 0.5f, 0.25f, 0.5f), frames[3]);
    EXPECT_EQ(Rectf(0.0f, 0.0f, 0.25f, 0.5f), frames[4]);

    m_Renderer->SetUVAnimationXTile(1);
    // A tile count of 0 is raised to 1, and a sheet of a single frame needs no table.
    m_Renderer->SetUVAnimationYTile(0);
    EXPECT_EQ(1, m_Renderer->GetUVAnimation().yTile);
    EXPECT_EQ(0u, m_Renderer->GetUVFrames().size());

    // Sheets of 2^20 and then 2^40 frames build no table: the whole texture.
    LogCapture log;
    m_Renderer->SetUVAnimationXTile(1 << 20);
    m_Renderer->SetUVAnimationYTile(1 << 20);
    EXPECT_EQ(0u, m_Renderer->GetUVFrames().size());
    // Both setters rebuild the table, so each of the two calls logs once.
    EXPECT_EQ(2u, log.CountContaining("is too large"));
}

TEST_F(LegacyParticleRendererTest, AParticleRunsThroughTheSheetOverItsLife)
{
    m_Renderer->SetUVAnimationXTile(4);
    m_Renderer->SetUVAnimationYTile(2);
    // The gone fraction picks the frame: (1 - 0.625) x 8 = 3, while the newborn gets frame 0.
    AddParticle(Vector3f(0, 0, 0)).energy = 0.625f; // 3/8 of its life gone
    AddParticle(Vector3f(0, 0, 0));                 // newborn
    Draw();
    EXPECT_EQ((std::vector<std::string>{"Lock 15 8 0 2", "Unlock 8 0", "Draw 4"}), ChunkCalls());
    std::vector<LegacyParticleVertex> v = Chunk();
    // Frame 3 (0.75, 0.5, 0.25, 0.5): V0 at its upper left.
    EXPECT_EQ(0.75f, v[0].uv[0]);
    EXPECT_EQ(1.0f, v[0].uv[1]);
    EXPECT_EQ(0.5f, v[3].uv[1]);
    EXPECT_EQ(0.0f, v[4].uv[0]);
    EXPECT_EQ(1.0f, v[4].uv[1]);

    // The cycle count scales the gone fraction, so at 0 the older particle falls back from frame 3
    // to frame 0, whose upper left is (0, 1).
    m_Renderer->SetUVAnimationCycles(0.0f);
    Draw();
    EXPECT_EQ(0.0f, Chunk()[0].uv[0]);
    EXPECT_EQ(1.0f, Chunk()[0].uv[1]);
}

TEST_F(LegacyParticleRendererTest, WithoutATableEveryQuadShowsTheWholeTexture)
{
    AddParticle(Vector3f(0, 0, 0));
    Draw();
    const std::vector<LegacyParticleVertex> v = Chunk();
    ASSERT_EQ(4u, v.size());
    // Corners run upper left, upper right, lower right, lower left, with v growing upwards.
    const float expected[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(expected[k][0], v[k].uv[0]);
        EXPECT_EQ(expected[k][1], v[k].uv[1]);
        EXPECT_EQ(ColorRGBA32(1, 2, 3, 4), v[k].color);
        EXPECT_EQ(Vector3f(0, 0, 1), v[k].normal);
    }
    ExpectNear(Vector3f(-0.5f, 0.5f, -10), v[0].position);
    ExpectNear(Vector3f(0.5f, -0.5f, -10), v[2].position);
    // The view matrix is back after the draw.
    EXPECT_EQ(0, std::memcmp(&GetCamera().GetWorldToCameraMatrix(), &Device().GetViewMatrix(), sizeof(Matrix4x4f)));
}

TEST_F(LegacyParticleRendererTest, TheSortedArrangementOrdersTheEmittersArrayBackToFront)
{
    // The sort reorders the emitter's own array and not a copy, so code that keeps an index into
    // it can't rely on it across a draw. Depths -1, -5, -3 become -5, -3, -1, farthest first.
    m_Renderer->SetStretchParticles(kLegacySortedBillboard);
    AddParticle(Vector3f(0, 0, -9));
    AddParticle(Vector3f(0, 0, -5));
    AddParticle(Vector3f(0, 0, -7));
    Draw();
    std::vector<float> depths;
    for (const Particle& p : m_Emitter->GetParticleArray())
        depths.push_back(-(p.position.z + 10.0f));
    EXPECT_EQ((std::vector<float>{-5, -3, -1}), depths);
    EXPECT_NEAR(-5.0f, Chunk()[0].position.z, 1e-4f);
}

TEST_F(LegacyParticleRendererTest, TheSizeLimitCapsTheWidthAtEachDepth)
{
    // Far plane width 2 * 1000 * tan 30 * 4/3 at far 1000: at depth 10 a
    // quarter of the view is about 3.85 units.
    const float limit = 10.0f * GetCamera().GetFarPlaneWidth() * 0.25f / GetCamera().GetFar();
    // Size 5 exceeds the limit of about 3.85 and is cut to it; size 1 is below and keeps its
    // width. No maximum is set here, so the quarter is the default.
    AddParticle(Vector3f(0, 0, 0), 5.0f);
    AddParticle(Vector3f(0, 0, 0), 1.0f);
    Draw();
    EXPECT_NEAR(limit, Width(0), 1e-3f);
    EXPECT_NEAR(1.0f, Width(1), 1e-4f);
    // A limit of 0 shrinks the quads to no width but still writes their vertices, or Width(1)
    // would have nothing to read.
    m_Renderer->SetMaxParticleSize(0.0f);
    Draw();
    EXPECT_EQ(0.0f, Width(0));
    EXPECT_EQ(0.0f, Width(1));
}

TEST_F(LegacyParticleRendererTest, StretchedArrangements)
{
    // Leading, moving straight at the camera: laid along the screen's x.
    m_Renderer->SetStretchParticles(kLegacyStretchedLeading);
    // The stretch runs ahead of the particle by 2 x size, so from world z 0 to -2, which is view z
    // -10 to -8. The width of 1 stays on y, although this velocity has no direction on the screen.
    AddParticle(Vector3f(0, 0, 0), 1.0f, Vector3f(0, 0, -2));
    Draw();
    std::vector<LegacyParticleVertex> v = Chunk();
    ExpectNear(Vector3f(0, 0.5f, -10), v[0].position);
    ExpectNear(Vector3f(0, 0.5f, -8), v[1].position);
    ExpectNear(Vector3f(0, -0.5f, -8), v[2].position);

    // Trailing, at rest: head and tail coincide.
    m_Renderer->SetStretchParticles(kLegacyStretchedTrailing);
    m_Emitter->GetParticleArray()[0].velocity = Vector3f(0, 0, 0);
    // A zero velocity can't be normalised. The near comparison also fails on NaN, so this shows
    // that the quad collapses to finite points.
    Draw();
    v = Chunk();
    ExpectNear(v[0].position, v[1].position);
    ExpectNear(v[3].position, v[2].position);

    // Trailing, moving along +x: length scale 2 x size behind the head.
    m_Emitter->GetParticleArray()[0].velocity = Vector3f(3, 0, 0);
    Draw();
    v = Chunk();
    EXPECT_NEAR(0.0f, v[0].position.x, 1e-4f);
    EXPECT_NEAR(-2.0f, v[1].position.x, 1e-3f);
    // The length is 2 although the speed is 3, so speed does not scale it. The absolute value
    // leaves open which side of the path V0 lies on.
    EXPECT_NEAR(1.0f, std::fabs(v[0].position.y - v[3].position.y), 1e-4f);
}

TEST_F(LegacyParticleRendererTest, FlatQuadsTurnOnlyFromTheFirstRotatedParticle)
{
    m_Renderer->SetStretchParticles(kLegacyHorizontal);
    // The first particle is turned by 45 degrees, the second by 0, so a turn that leaked from one
    // quad to the next would show in the second.
    AddParticle(Vector3f(0, 0, 0), 2.0f).rotation = 0.7853982f;
    AddParticle(Vector3f(5, 0, 0), 2.0f);
    Draw();
    const std::vector<LegacyParticleVertex> v = Chunk();
    // Both are squares of side 2 in the x/z plane; the second at angle 0.
    for (int quad = 0; quad < 2; ++quad)
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(0.0f, v[quad * 4 + k].position.y, 1e-5f);
    EXPECT_NEAR(2.0f, Magnitude(v[1].position - v[0].position), 1e-4f);
    ExpectNear(Vector3f(4, 0, -11), v[4].position);
    ExpectNear(Vector3f(6, 0, -11), v[5].position);
    // Half the diagonal of a side-2 square is 1.414, so the 45 degree turn takes the corner from
    // (-1, -1) to (-1.414, 0) in x and z.
    ExpectNear(Vector3f(-1.4142135f, 0, -10), v[0].position);
}

TEST_F(LegacyParticleRendererTest, ArrangementsOutsideTheSixDrawNothing)
{
    AddParticle(Vector3f(0, 0, 0));
    // -1 and 6 lie directly outside the range 0 to 5, and 9 lies further out. Not even a vertex
    // lock may be recorded.
    for (int arrangement : {9, -1, 6})
    {
        m_Renderer->SetStretchParticles(arrangement);
        Draw();
        EXPECT_TRUE(ChunkCalls().empty()) << arrangement;
    }
}

TEST_F(LegacyParticleRendererTest, BoundsAreTheEmittersWidenedByHalfTheLargestDiagonal)
{
    Transform& transform = TransformOf(GameObjectOf(*m_Emitter));
    transform.SetPosition(Vector3f(1, 0, 0));
    m_Emitter->SetMaxSize(2.0f);
    // Both particles have size 1, yet the bounds must use the emitter's maximum size of 2.
    AddParticle(Vector3f(0, 0, 0));
    AddParticle(Vector3f(4, 2, 0));
    // The order matters: the emitter's update refreshes the bounds and queues the renderer, and
    // UpdateAllRenderers then works through that queue and enters it in the scene.
    m_Emitter->UpdateParticles(0.1f);
    EXPECT_TRUE(m_Renderer->IsInUpdateList());
    Renderer::UpdateAllRenderers();
    EXPECT_NE(-1, m_Renderer->GetSceneHandle());
    const AABB& world = m_Renderer->GetTransformInfo().worldAABB;
    ExpectNear(Vector3f(2, 1, 0), world.m_Center);
    // The positions span 4 x 2, giving half extents (2, 1, 0), and half the diagonal of a size-2
    // quad, 1.414, is added on each axis. The local centre is the world centre less the object's
    // offset of 1 in x.
    ExpectNear(Vector3f(2 + 1.4142135f, 1 + 1.4142135f, 1.4142135f), world.m_Extent);
    ExpectNear(Vector3f(1, 1, 0), m_Renderer->GetTransformInfo().localAABB.m_Center);

    // No particles: out of the scene.
    m_Emitter->ClearParticles();
    m_Emitter->UpdateParticles(0.1f);
    Renderer::UpdateAllRenderers();
    EXPECT_EQ(-1, m_Renderer->GetSceneHandle());
}
