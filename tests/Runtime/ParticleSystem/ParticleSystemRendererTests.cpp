// ParticleSystemRenderer over the capturing dynamic buffer: the quads of
// each mode, texture-sheet frames, sorting, chunks and jobs, the walk over
// renderer-less sub-emitters, and what draws nothing.

#include "ParticleTestContext.h"

#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/Mesh/Mesh.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Fixture for drawing one system and reading back what reached the device: ChunkCalls() lists the
// buffer calls as text and Chunk() holds the vertices written. Billboard vertices come out in view
// space, mesh vertices in world space.
class ParticleRendererTest : public ParticleTest
{
protected:
    // A system with a renderer holding count particles at position, size 1,
    // rotation given, long-lived; its state has seen one update.
    ParticleSystem& SystemWith(int count, const Vector3f& position, float rotation = 0.0f)
    {
        ParticleSystem& system = NewSystem("drawn", true);
        std::vector<ParticleRecord> records(count);
        for (ParticleRecord& r : records)
        {
            r = ParticleRecord();
            r.position = position;
            r.size = 1.0f;
            r.rotation = rotation;
            r.color = ColorRGBA32(255, 160, 0, 255);
            r.remainingLifetime = r.initialLifetime = 10.0f;
        }
        system.SetParticles(records.data(), count);
        // A zero-length update neither moves nor ages the particles, so the tests can expect exact
        // positions.
        Update(0.0f);
        return system;
    }
    // The view matrix is read from the camera on each call, so a camera moved between draws takes
    // effect. Nothing is cleared here: a test that draws twice has to call ClearChunks or
    // ClearCalls itself before comparing.
    void Draw(ParticleSystem& system)
    {
        Device().SetViewMatrix(GetCamera().GetWorldToCameraMatrix());
        RendererOf(system).Render(0, m_Channels);
    }
};

// Compares each component separately, so a failure shows which axis is off.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(ParticleRendererTest, BillboardCornersAtDepthTenAndTurned)
{
    ParticleSystem& system = SystemWith(1, Vector3f(0, 0, 0));
    Draw(system);
    ASSERT_EQ(1u, Device().GetChunks().size());
    // The second and third numbers of Lock are the vertex and index counts. A quad takes 4
    // vertices and no indices of its own, and counts as 2 triangles in Draw.
    EXPECT_EQ((std::vector<std::string>{"Lock 47 4 0 2", "Unlock 4 0", "Draw 2"}), ChunkCalls());
    // Corners run top left, top right, bottom right, bottom left, each half a size from the
    // centre. View space looks along -z, so a particle 10 units ahead has z = -10.
    ExpectNear(Vector3f(-0.5f, 0.5f, -10), Chunk()[0].position);
    ExpectNear(Vector3f(0.5f, 0.5f, -10), Chunk()[1].position);
    ExpectNear(Vector3f(0.5f, -0.5f, -10), Chunk()[2].position);
    ExpectNear(Vector3f(-0.5f, -0.5f, -10), Chunk()[3].position);
    EXPECT_EQ(ColorRGBA32(255, 160, 0, 255), Chunk()[0].color);
    EXPECT_EQ(Vector3f(0, 0, 1), Chunk()[0].normal);
    EXPECT_EQ(0.0f, Chunk()[0].uv[0]);
    EXPECT_EQ(1.0f, Chunk()[0].uv[1]);

    ParticleSystem& turned = SystemWith(1, Vector3f(0, 0, 0), 1.5707964f);
    Device().ClearChunks();
    Draw(turned);
    // A quarter turn is clockwise on screen: corner 0 moves from the top left to the top right.
    ExpectNear(Vector3f(0.5f, 0.5f, -10), Chunk()[0].position);
}

TEST_F(ParticleRendererTest, HorizontalStretchedAndVerticalQuads)
{
    ParticleSystem& system = SystemWith(1, Vector3f(0, 0, 0));
    ParticleSystemRenderer& renderer = RendererOf(system);
    const Matrix4x4f& view = GetCamera().GetWorldToCameraMatrix();

    renderer.SetRenderMode(kParticleRenderHorizontalBillboard);
    Draw(system);
    // The flat quad stands on its point in the xz plane: each corner is 0.5 from the centre along
    // one axis, so a side is about 0.71 long for size 1.
    const Vector3f horizontal[4] = {{-0.5f, 0, 0}, {0, 0, 0.5f}, {0.5f, 0, 0}, {0, 0, -0.5f}};
    for (int k = 0; k < 4; ++k)
        ExpectNear(view.MultiplyPoint3(horizontal[k]), Chunk()[k].position);

    // Stretched: 2 long (length scale 2 x size 1) and 1 wide at any speed.
    renderer.SetRenderMode(kParticleRenderStretched);
    system.GetParticles().velocity[0] = Vector3f(0, 3, 0);
    Device().ClearChunks();
    Draw(system);
    // Corners 0 and 1 span the length and corners 0 and 3 the width. The speed of 3 gives only the
    // direction here and does not add to the length.
    EXPECT_NEAR(2.0f, Magnitude(Chunk()[0].position - Chunk()[1].position), 1e-4f);
    EXPECT_NEAR(1.0f, Magnitude(Chunk()[0].position - Chunk()[3].position), 1e-4f);
    // Without a velocity there is no direction to stretch along, and all four corners fall on one
    // point.
    system.GetParticles().velocity[0] = Vector3f(0, 0, 0);
    Device().ClearChunks();
    Draw(system);
    for (int k = 1; k < 4; ++k)
        ExpectNear(Chunk()[0].position, Chunk()[k].position);

    // Upright quads under a camera looking straight down collapse to the
    // vertical axis: the right vector is zero.
    renderer.SetRenderMode(kParticleRenderVerticalBillboard);
    Transform& camera = TransformOf(*GetCamera().GetGameObjectPtr());
    camera.SetPosition(Vector3f(0, 10, 0));
    camera.SetRotation(AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f));
    Device().ClearChunks();
    Draw(system);
    const Matrix4x4f& down = GetCamera().GetWorldToCameraMatrix();
    // Corner 0 is offset along the right vector only, so it stays at the centre. Corner 1 is
    // offset along the vertical only and keeps its half size.
    ExpectNear(down.MultiplyPoint3(Vector3f(0, 0, 0)), Chunk()[0].position);
    ExpectNear(down.MultiplyPoint3(Vector3f(0, 0.5f, 0)), Chunk()[1].position);
}

// Local simulation on a moved system draws through its matrix; a sheet
// frame other than 0 reaches every particle's corners.
TEST_F(ParticleRendererTest, AMovedLocalSystemAndASheetFrame)
{
    ParticleSystem& system = SystemWith(2, Vector3f(0, 0, 0));
    system.GetParticles().position[1] = Vector3f(0, 1, 0);
    TransformOf(*system.GetGameObjectPtr()).SetPosition(Vector3f(2, 0, 0));
    UVModule& sheet = system.GetUVModule();
    sheet.enabled = true;
    sheet.tilesX = sheet.tilesY = 2;
    sheet.frameOverTime.minMaxState = kMMCScalar;
    // The curve value is a fraction of the whole sheet: 0.25 of 2 x 2 = 4 tiles is frame 1, the
    // right tile of the top row.
    sheet.frameOverTime.SetScalar(0.25f);
    system.Play();
    Update(0.01f); // a played step takes the tile counts
    Draw(system);
    ExpectNear(Vector3f(1.5f, 0.5f, -10), Chunk()[0].position);
    // Vertex 5 is corner 1 of the second particle: local (0, 1) moved by 2 in x, then half a size
    // right and up, gives (2.5, 1.5).
    ExpectNear(Vector3f(2.5f, 1.5f, -10), Chunk()[5].position);
    // Chunk() gives a copy: it must outlive the pointers into it.
    const std::vector<ParticleVertex> chunk = Chunk();
    for (int particle = 0; particle < 2; ++particle)
    {
        const ParticleVertex* quad = &chunk[particle * 4];
        EXPECT_EQ(0.5f, quad[0].uv[0]) << "frame 1 of 2 x 2";
        EXPECT_EQ(1.0f, quad[0].uv[1]);
        EXPECT_EQ(1.0f, quad[2].uv[0]);
        EXPECT_EQ(0.5f, quad[2].uv[1]);
        // The tangent carries the texture coordinates of the following frame for the same corner.
        // Frame 2 is the left tile of the bottom row, whose top left corner is (0, 0.5).
        EXPECT_EQ(0.0f, quad[0].tangent[0]) << "the next frame, 2";
        EXPECT_EQ(0.5f, quad[0].tangent[1]);
    }
}

TEST_F(ParticleRendererTest, SheetFramesAndTheirNextFrame)
{
    float u, v, du, dv;
    // Frames count from the top row, while v is the lower edge of the tile: u = column / tilesX
    // and v = 1 - (row + 1) / tilesY. Frame 4 of 4 x 2 is column 0 of row 1, so both are 0.
    ComputeSheetFrameUV(4, 4, 2, u, v, du, dv);
    EXPECT_EQ(0.0f, u);
    EXPECT_EQ(0.0f, v);
    ComputeSheetFrameUV(3, 2, 2, u, v, du, dv);
    EXPECT_EQ(0.5f, u);
    EXPECT_EQ(0.0f, v);
    // One past the last frame of a 2 x 2 sheet is not wrapped back: it counts as row 2, and v = 1
    // - 3/2 = -0.5.
    ComputeSheetFrameUV(4, 2, 2, u, v, du, dv);
    EXPECT_EQ(0.0f, u);
    EXPECT_EQ(-0.5f, v);
}

TEST_F(ParticleRendererTest, SortByDistanceDrawsTheFarthestFirst)
{
    ParticleArrays particles;
    ASSERT_TRUE(particles.Resize(3));
    const float depths[3] = {-1.0f, -5.0f, -3.0f};
    for (int i = 0; i < 3; ++i)
    {
        particles.position[i] = Vector3f(0, 0, -depths[i]);
        // The size serves as a tag with the original index, which also shows that the other arrays
        // are reordered together with the positions.
        particles.size[i] = float(i);
    }
    // The camera at the origin looking along +z: view z = -world z.
    Matrix4x4f view;
    view.SetIdentity();
    view.Get(2, 2) = -1.0f;
    SortParticles(view, particles, kParticleSortByDistance);
    // The particles lie 1, 5 and 3 units ahead, so the order by index becomes 1, 2, 0.
    EXPECT_EQ(1.0f, particles.size[0]);
    EXPECT_EQ(2.0f, particles.size[1]);
    EXPECT_EQ(0.0f, particles.size[2]);

    // Beyond about 53687 units the keys saturate and compare equal.
    particles.position[0] = Vector3f(0, 0, 60000);
    particles.position[1] = Vector3f(0, 0, 90000);
    particles.position[2] = Vector3f(0, 0, 1);
    SortParticles(view, particles, kParticleSortByDistance);
    EXPECT_EQ(1.0f, particles.position[2].z);

    particles.remainingLifetime[0] = 1.0f;
    particles.remainingLifetime[1] = 3.0f;
    particles.remainingLifetime[2] = 2.0f;
    // Age is judged by the remaining lifetime: youngest first puts the largest, 3, in front, and
    // oldest first the smallest, 1.
    SortParticles(view, particles, kParticleSortYoungestFirst);
    EXPECT_EQ(3.0f, particles.remainingLifetime[0]);
    SortParticles(view, particles, kParticleSortOldestFirst);
    EXPECT_EQ(1.0f, particles.remainingLifetime[0]);
}

TEST_F(ParticleRendererTest, SixThousandParticlesMakeTwoChunks)
{
    ParticleSystem& system = SystemWith(6000, Vector3f(0, 0, 0));
    Draw(system);
    // The first chunk takes 5333 particles (5333 x 4 = 21332 vertices, 10666 triangles) and the
    // second the other 667 (2668 vertices, 1334 triangles).
    EXPECT_EQ((std::vector<std::string>{"Lock 47 21332 0 2", "Unlock 21332 0", "Draw 10666", "Lock 47 2668 0 2",
                                         "Unlock 2668 0", "Draw 1334"}),
              ChunkCalls());
    // Every quad of the jobbed chunk was written, the last job's included.
    ExpectNear(Vector3f(0.5f, -0.5f, -10), Chunk(0)[21331 - 1].position);
    ExpectNear(Vector3f(-0.5f, 0.5f, -10), Chunk(1)[0].position);
}

// The update jobs and the vertex jobs of a large chunk, on workers and with
// no scheduler at all (a tool, a start-up that failed): the same vertices.
TEST_F(ParticleRendererTest, WithoutASchedulerTheJobsRunInlineToTheSameVertices)
{
    const int kCount = 3000;
    std::vector<ParticleRecord> records(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        ParticleRecord& r = records[i];
        r = ParticleRecord();
        // Position, depth speed and rotation vary from particle to particle, so a job that wrote
        // the wrong range would change the vertices.
        r.position = Vector3f(float(i % 50) * 0.1f, float(i / 50) * 0.1f, 0.0f);
        r.velocity = Vector3f(0.0f, 1.0f, float(i % 7) * 0.1f);
        r.size = 0.5f;
        r.rotation = float(i) * 0.01f;
        r.color = ColorRGBA32(255, 160, 0, 255);
        r.remainingLifetime = r.initialLifetime = 10.0f;
    }
    std::vector<std::vector<ParticleVertex>> drawn;
    for (int processors : {4, 0})
    {
        SCOPED_TRACE(processors);
        // Each pass starts without a scheduler. With 0 none is created afterwards, so the same
        // update and draw have to run on the calling thread.
        DestroyJobScheduler();
        if (processors > 0)
            CreateJobScheduler(processors);
        ParticleSystem& system = NewSystem("drawn", true);
        system.SetParticles(records.data(), kCount);
        system.Play();
        Update(0.1f);
        Device().ClearChunks();
        Draw(system);
        ASSERT_EQ(size_t(kCount) * 4, Chunk(0).size());
        drawn.push_back(Chunk(0));
        // This system still exists during the next pass, so it is stopped and emptied to keep it
        // out of that pass's update.
        system.Stop();
        system.Clear();
    }
    // The last job's quads were written too (in view space, ten units ahead).
    EXPECT_LT(drawn[0].back().position.z, -9.0f);
    // Bytes are compared, not values within a tolerance: splitting the work into jobs must not
    // change a single bit.
    EXPECT_EQ(0, std::memcmp(drawn[0].data(), drawn[1].data(), drawn[0].size() * sizeof(ParticleVertex)));
}

TEST_F(ParticleRendererTest, NothingIsDrawnWithoutSystemParticlesOrAKnownMode)
{
    Orrex::GameObject& bare = NewGameObject("bare");
    ParticleSystemRenderer& lone = static_cast<ParticleSystemRenderer&>(Add(bare, ClassID::ParticleSystemRenderer));
    Renderer::UpdateAllRenderers();
    // A renderer with no particle system beside it gets no place in the scene, and calling Render
    // on it directly must still return without drawing.
    EXPECT_EQ(-1, lone.GetSceneHandle());
    lone.Render(0, m_Channels);

    ParticleSystem& empty = NewSystem("empty", true);
    Draw(empty);
    ParticleSystem& odd = SystemWith(3, Vector3f(0, 0, 0));
    // A number that matches no render mode draws nothing, even with three living particles.
    RendererOf(odd).SetRenderMode(7);
    Draw(odd);
    EXPECT_TRUE(ChunkCalls().empty());
}

TEST_F(ParticleRendererTest, ARefusedChunkEndsTheSet)
{
    ParticleSystem& system = SystemWith(6000, Vector3f(0, 0, 0));
    Device().RefuseNextChunk();
    Draw(system);
    // After the refused Lock there must be no Unlock and no Draw, and the 667 particles left for a
    // second chunk are not tried either.
    EXPECT_EQ((std::vector<std::string>{"Lock 47 21332 0 2"}), ChunkCalls());
}

TEST_F(ParticleRendererTest, RendererLessSubEmittersDrawWithTheParentOnce)
{
    ParticleSystem& parent = SystemWith(2, Vector3f(0, 0, 0));
    ParticleSystem& child = NewSystem("child");
    ParticleSystem& own = NewSystem("own", true);
    std::vector<ParticleRecord> records(3);
    for (ParticleRecord& r : records)
    {
        r = ParticleRecord();
        r.position = Vector3f(0, 0, 5);
        r.size = 1.0f;
        r.remainingLifetime = r.initialLifetime = 10.0f;
    }
    child.SetParticles(records.data(), 3);
    own.SetParticles(records.data(), 3);
    parent.GetSubModule().subEmitterBirth = &child;
    // The child is named twice, for birth and for death, but must be collected and drawn once. The
    // system named for collisions has a renderer of its own and is left out.
    parent.GetSubModule().subEmitterDeath = &child;
    parent.GetSubModule().subEmitterCollision = &own;
    // The two renderer-less systems name each other: the walk still ends.
    child.GetSubModule().subEmitterBirth = &parent;

    dynamic_array<ParticleSystem*> tree;
    CollectSubEmitterTree(parent, tree);
    ASSERT_EQ(2u, tree.size());
    EXPECT_EQ(&child, tree[1]);

    Draw(parent);
    // Unsorted, each system is its own set: 2 x 4 = 8 vertices for the parent, then 3 x 4 = 12 for
    // the child.
    EXPECT_EQ((std::vector<std::string>{"Lock 47 8 0 2", "Unlock 8 0", "Draw 4", "Lock 47 12 0 2", "Unlock 12 0",
                                         "Draw 6"}),
              ChunkCalls());

    // Sorted by distance, they are merged into one set, the farther child
    // particles first.
    RendererOf(parent).SetSortMode(kParticleSortByDistance);
    Device().ClearCalls();
    Device().ClearChunks();
    Draw(parent);
    EXPECT_EQ((std::vector<std::string>{"Lock 47 20 0 2", "Unlock 20 0", "Draw 10"}), ChunkCalls());
    // The child's particles lie 5 units behind the parent's, at depth 15 against 10. The first
    // vertex of the 20 is therefore the child's and the last the parent's.
    EXPECT_NEAR(-15.0f, Chunk()[0].position.z, 1e-4f);
    EXPECT_NEAR(-10.0f, Chunk()[19].position.z, 1e-4f);
}

namespace
{
// Makes a 2 x 2 quad in the xy plane, as a strip of 4 indices or a list of 6 describing the same
// two triangles. Every submesh gets the same indices. The caller destroys the mesh.
Mesh& NewQuadMesh(bool strip, int subMeshes = 1)
{
    Mesh& mesh = *static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[4] = {{-1, -1, 0}, {1, -1, 0}, {-1, 1, 0}, {1, 1, 0}};
    mesh.SetVertices(positions, 4);
    const uint32_t list[6] = {0, 1, 2, 2, 1, 3};
    const uint32_t stripIndices[4] = {0, 1, 2, 3};
    mesh.SetSubMeshCount(subMeshes);
    for (int i = 0; i < subMeshes; ++i)
        if (strip)
            mesh.ReplaceSubMeshIndices(stripIndices, 4, i, kIndicesAreStrip);
        else
            mesh.ReplaceSubMeshIndices(list, 6, i, 0);
    return mesh;
}
} // namespace

TEST_F(ParticleRendererTest, MeshChunksAreLimitedByVerticesAndIndices)
{
    // Here the indices set the limit: 5332 x 6 = 31992 and 52 x 600 = 31200, while the vertices
    // come to only 21328 and 5200.
    EXPECT_EQ(5332, MeshParticlesPerChunk(4, 6));
    EXPECT_EQ(52, MeshParticlesPerChunk(100, 600));
    // Zero or less means that no chunk can be formed: one copy has too many vertices or too many
    // indices, or the mesh has no indices at all.
    EXPECT_GE(0, MeshParticlesPerChunk(32769, 3));
    EXPECT_GE(0, MeshParticlesPerChunk(4, 16001));
    EXPECT_GE(0, MeshParticlesPerChunk(4, 0));
}

TEST_F(ParticleRendererTest, MeshParticlesDrawTheCachedTrianglesScaledInWorldSpace)
{
    ParticleSystem& system = SystemWith(2, Vector3f(3, 0, 0));
    ParticleSystemRenderer& renderer = RendererOf(system);
    renderer.SetRenderMode(kParticleRenderMesh);
    Mesh& strip = NewQuadMesh(true);
    renderer.SetMesh(&strip);
    // The strip is cached as a triangle list.
    ASSERT_EQ(&strip, renderer.GetCachedMesh());
    // Four strip indices make two triangles, which are 6 indices as a list.
    EXPECT_EQ(6u, renderer.GetCachedIndices().size());
    system.GetParticles().size[1] = 2.0f;
    Draw(system);
    EXPECT_EQ((std::vector<std::string>{"Lock 47 8 12 0", "Unlock 8 12", "Draw 4"}), ChunkCalls());
    // Mesh particles are in world space; the second is twice the size and
    // its indices start at the second copy's vertices.
    ExpectNear(Vector3f(2, -1, 0), Chunk()[0].position);
    ExpectNear(Vector3f(1, -2, 0), Chunk()[4].position);
    EXPECT_EQ(4, Device().GetChunks().at(0).indices[6 + 0] - Device().GetChunks().at(0).indices[0]);
    EXPECT_EQ(ColorRGBA32(255, 160, 0, 255), Chunk()[0].color);

    // Two submeshes: nothing is cached or drawn.
    Mesh& two = NewQuadMesh(false, 2);
    // SetMesh rebuilds the cache at once, so the strip's triangles are gone before the next draw
    // and cannot be drawn by mistake.
    renderer.SetMesh(&two);
    EXPECT_EQ(nullptr, renderer.GetCachedMesh());
    Device().ClearCalls();
    Draw(system);
    EXPECT_TRUE(ChunkCalls().empty());
    Object::DestroyLocked(&strip);
    Object::DestroyLocked(&two);
}
