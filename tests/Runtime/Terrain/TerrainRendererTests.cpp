// The terrain patch renderer over terrain data made in code: its selection,
// the neighbour restriction within and across terrains, the persistent patch
// meshes and the transient renderers it queues on the camera.
#include "TerrainRendererTestContext.h"

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Terrain/SplatMaterials.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Support/LogCapture.h"

#include <cmath>
#include <limits>
#include <memory>

namespace
{
// Runs the terrain patch renderer over small generated heightmaps and checks which patches are
// drawn, how their edges join and what is queued on the camera. A frame takes three steps in a
// fixed order: selection gives the patches their modes, restriction splits those too coarse for a
// neighbour, and drawing records edge masks, builds meshes and queues renderers. The fixture owns
// its renderers through a pointer that calls Dispose, so their meshes go with them. The last test
// leaves the renderer aside and swaps the global terrain cull hook for a recorder, which it has to
// put back.
struct RendererDisposer
{
    void operator()(TerrainRenderer* renderer) const { TerrainRenderer::Dispose(renderer); }
};
typedef std::unique_ptr<TerrainRenderer, RendererDisposer> RendererPtr;

class PatchRendererTest : public TerrainRendererTest
{
protected:
    void TearDown() override
    {
        // The renderers refer to terrain data made through the base fixture, so they are disposed
        // of before that fixture tears down.
        m_Renderers.clear();
        TerrainRendererTest::TearDown();
    }
    // A 129 x 129 (three levels) terrain of 128 x 16 x 128 with rolling
    // hills, so that every patch has some error.
    TerrainData& NewHills()
    {
        TerrainData& data = NewData();
        Heightmap& heightmap = data.GetHeightmap();
        heightmap.SetResolution(129);
        heightmap.SetSize(Vector3f(128, 16, 128));
        std::vector<float> heights(129 * 129);
        // Samples are stored row by row, sample (i, j) at j * 129 + i. The waves stay between 0.25
        // and 0.75, which the height of 16 turns into 4 to 12 units.
        for (int j = 0; j < 129; ++j)
            for (int i = 0; i < 129; ++i)
                heights[(size_t)j * 129 + i] = 0.5f + 0.25f * std::sin(i * 0.3f) * std::cos(j * 0.2f);
        heightmap.SetHeights(0, 0, 129, 129, heights.data(), false);
        return data;
    }
    TerrainRenderer& NewRenderer(TerrainData& data, const Vector3f& position = Vector3f(0, 0, 0), int lightmap = -1)
    {
        m_Renderers.emplace_back(new TerrainRenderer(PPtr<TerrainData>(&data), position, lightmap));
        return *m_Renderers.back();
    }
    // The queue is emptied just before drawing, so afterwards it holds what this frame queued and
    // its size can be compared with the number of drawn patches.
    static void Frame(TerrainRenderer& renderer, Camera& camera, int maximumLod = 0, float baseMapDistance = 1000)
    {
        renderer.SelectPatches(camera, maximumLod, 5.0f, baseMapDistance);
        renderer.RestrictNeighbours();
        ClearIntermediateRenderers(camera.GetIntermediateRenderers());
        renderer.DrawPatches(camera, 0, false);
    }
    // The pointers lead into the renderer's own patch array, so they must not be kept across
    // ReloadAll, which rebuilds it.
    static std::vector<const TerrainPatch*> Drawn(const TerrainRenderer& renderer)
    {
        std::vector<const TerrainPatch*> drawn;
        for (const TerrainPatch& patch : renderer.GetPatches())
            if (patch.mode == kPatchDrawn)
                drawn.push_back(&patch);
        return drawn;
    }
    // Every drawn patch: no side neighbour more than one level coarser, and
    // the side bit clear exactly where the neighbour is coarser.
    static void ExpectCrackFree(TerrainRenderer& renderer)
    {
        for (const TerrainPatch* patch : Drawn(renderer))
        {
            SCOPED_TRACE(std::to_string(patch->x) + ", " + std::to_string(patch->y) + " at level " +
                         std::to_string(patch->level));
            // The position in this table is the bit number in the mask: -x is 1, +x is 2, +y is 4
            // and -y is 8.
            const int offsets[4][2] = {{-1, 0}, {1, 0}, {0, 1}, {0, -1}};
            // The mask worked out now has to equal the one stored when the patch was drawn. A
            // difference would mean that a neighbour changed its mode after the strip was chosen.
            const int mask = renderer.EdgeMask(*patch);
            EXPECT_EQ(mask, patch->edgeMask);
            for (int side = 0; side < 4; ++side)
            {
                // Receives the terrain the neighbour was found in, which may be the one next door.
                // The parent is looked up there, because the neighbour's coordinates count within
                // its own terrain.
                TerrainRenderer* owner = nullptr;
                const TerrainPatch* neighbour = renderer.FindPatch(patch->x + offsets[side][0],
                                                                   patch->y + offsets[side][1], patch->level, &owner);
                // A missing neighbour, a drawn one of the same level and a split one all leave
                // this side at full detail. An idle one means that a coarser patch is drawn in its
                // place.
                if (neighbour == nullptr || neighbour->mode != kPatchIdle)
                {
                    EXPECT_NE(0, mask & (1 << side)) << side;
                    continue;
                }
                EXPECT_EQ(0, mask & (1 << side)) << side;
                // The coarser drawn patch is the neighbour's parent.
                const TerrainPatch* parent =
                    owner->FindPatch(neighbour->x / 2, neighbour->y / 2, neighbour->level + 1);
                // A drawn parent proves a gap of exactly one level. With a grandparent drawn
                // instead, the parent would be idle as well.
                ASSERT_NE(nullptr, parent);
                EXPECT_EQ(kPatchDrawn, parent->mode) << side;
            }
        }
    }
    // Holds pointers and not values, so a reference from NewRenderer stays good when a second
    // renderer makes the vector grow.
    std::vector<RendererPtr> m_Renderers;
};
} // namespace

TEST_F(PatchRendererTest, AtTheTopLevelTheWholeTerrainIsOneFullPatch)
{
    AddSplatShaders();
    TerrainData& data = NewHills();
    SetSplats(data, 2);
    Camera& camera = NewCameraAt(Vector3f(64, 100, 64));
    TerrainRenderer& renderer = NewRenderer(data);
    EXPECT_EQ(3, renderer.GetLevels());
    // 129 samples make 8 x 8 patches of 16 cells at level 0, then 4 x 4, 2 x 2 and 1: 64 + 16 + 4
    // + 1 = 85.
    EXPECT_EQ(85u, renderer.GetPatches().size());
    Frame(renderer, camera, 3);
    const std::vector<const TerrainPatch*> drawn = Drawn(renderer);
    ASSERT_EQ(1u, drawn.size());
    EXPECT_EQ(3, drawn[0]->level);
    ASSERT_NE(nullptr, drawn[0]->mesh);
    // The patch is a grid of 17 x 17 = 289 vertices, and its full strip has 16 x 16 x 2 = 512
    // triangles.
    EXPECT_EQ(289u, drawn[0]->mesh->GetVertexCount());
    EXPECT_EQ(512u, drawn[0]->mesh->GetTriangleCount());
    // Nothing lies beyond the terrain, so all four side bits are set.
    EXPECT_EQ(15, drawn[0]->edgeMask);
    EXPECT_EQ(4, drawn[0]->mesh->GetHideFlags());
    // One renderer for the one splat pass.
    ASSERT_EQ(1u, camera.GetIntermediateRenderers().size());
    EXPECT_EQ(drawn[0]->mesh, camera.GetIntermediateRenderers()[0]->GetMesh());
    // A level beyond the terrain's is the top one; a negative one the finest.
    Frame(renderer, camera, 7);
    EXPECT_EQ(3, renderer.GetMaximumLodLevel());
    renderer.SelectPatches(camera, -2, 5.0f, 1000.0f);
    EXPECT_EQ(0, renderer.GetMaximumLodLevel());
}

TEST_F(PatchRendererTest, ACameraInsideAPatchSplitsItToTheFinestLevel)
{
    TerrainData& data = NewHills();
    // The finest patch (0, 0) is 128 / 8 = 16 units wide and its hills run from about 4 to 12
    // units, so this point lies inside its box.
    Camera& camera = NewCameraAt(Vector3f(10, 8, 10));
    TerrainRenderer& renderer = NewRenderer(data);
    Frame(renderer, camera);
    const TerrainPatch* under = renderer.FindPatch(0, 0, 0);
    ASSERT_NE(nullptr, under);
    EXPECT_EQ(kPatchDrawn, under->mode);
    ExpectCrackFree(renderer);
}

TEST_F(PatchRendererTest, NeighboursTwoLevelsApartAreForcedWithinOne)
{
    // Flat but for a rough patch (3, 0) beside the border of the level-2
    // patch (1, 0): selection draws it at level 0 next to a level-2 patch.
    TerrainData& data = NewData();
    Heightmap& heightmap = data.GetHeightmap();
    heightmap.SetResolution(129);
    heightmap.SetSize(Vector3f(128, 16, 128));
    std::vector<float> heights(129 * 129, 0.25f);
    // The samples on the rough patch's border, x = 48 and 64 and z = 0 and 16, keep the height
    // 0.25. The level-2 patch starting at x = 64 therefore stays flat, while the patches that
    // contain the bumps do not.
    for (int z = 1; z < 16; ++z)
        for (int x = 49; x < 64; ++x)
            heights[(size_t)z * 129 + x] = ((x + z) & 1) != 0 ? 0.75f : 0.25f;
    heightmap.SetHeights(0, 0, 129, 129, heights.data(), false);
    // Above the middle of the rough patch, which spans x 48 to 64 and z 0 to 16.
    Camera& camera = NewCameraAt(Vector3f(56, 30, 8));
    TerrainRenderer& renderer = NewRenderer(data);
    // The steps are called one by one here so that the two-level gap can be seen before
    // restriction removes it.
    renderer.SelectPatches(camera, 0, 5.0f, 1000.0f);
    ASSERT_EQ(kPatchDrawn, renderer.FindPatch(3, 0, 0)->mode);
    ASSERT_EQ(kPatchDrawn, renderer.FindPatch(1, 0, 2)->mode);
    // A clear bit says that the eastern neighbour is coarser, not by how much. It is clear for the
    // gap of two levels here and still clear for the gap of one below.
    EXPECT_EQ(0, renderer.EdgeMask(*renderer.FindPatch(3, 0, 0)) & 2);

    renderer.RestrictNeighbours();
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    renderer.DrawPatches(camera, 0, false);
    // The level-2 patch was split; the rough patch's east side now meets a
    // level-1 patch.
    EXPECT_EQ(kPatchSplit, renderer.FindPatch(1, 0, 2)->mode);
    // Splitting level-2 patch (1, 0) gives level-1 patches from (2, 0) on. This one spans x 64 to
    // 96 and so touches the rough patch.
    EXPECT_EQ(kPatchDrawn, renderer.FindPatch(2, 0, 1)->mode);
    EXPECT_EQ(0, renderer.FindPatch(3, 0, 0)->edgeMask & 2);
    ExpectCrackFree(renderer);
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
}

TEST_F(PatchRendererTest, NeighbourTerrainsAreRestrictedAcrossTheirBorder)
{
    TerrainData& data = NewHills();
    // The camera low over the west terrain's east border.
    Camera& camera = NewCameraAt(Vector3f(126, 9, 64));
    TerrainRenderer& west = NewRenderer(data, Vector3f(0, 0, 0));
    TerrainRenderer& east = NewRenderer(data, Vector3f(128, 0, 0));
    // The first argument is the terrain on the -x side and the third the one on the +x side. Each
    // terrain gets its own link to the other.
    west.SetNeighbors(nullptr, nullptr, &east, nullptr);
    east.SetNeighbors(&west, nullptr, nullptr, nullptr);
    // Level 0 is eight patches wide, so x = 8 is one past the edge and comes back as the eastern
    // terrain's first patch. A side without a terrain gives null, as does a level outside 0 to 3.
    EXPECT_EQ(&east.GetPatches()[(size_t)0], west.FindPatch(8, 0, 0));
    EXPECT_EQ(nullptr, west.FindPatch(-1, 0, 0));
    EXPECT_EQ(nullptr, west.FindPatch(0, 0, 4));
    EXPECT_EQ(nullptr, west.FindPatch(0, 0, -1));

    // Make the east terrain coarse: far-off error only.
    west.SelectPatches(camera, 0, 5.0f, 1000.0f);
    east.SelectPatches(camera, 2, 5.0f, 1000.0f);
    west.RestrictNeighbours();
    east.RestrictNeighbours();
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    west.DrawPatches(camera, 0, false);
    east.DrawPatches(camera, 0, false);
    ExpectCrackFree(west);
    ExpectCrackFree(east);
    // The west border patches next to the east terrain are finer than its
    // level-2 patches were, so some of those had to split.
    int eastFiner = 0;
    // Selection stopped at level 2 for this terrain, so a finer drawn patch can only come from a
    // split made by restriction.
    for (const TerrainPatch* patch : Drawn(east))
        eastFiner += patch->level < 2 ? 1 : 0;
    EXPECT_GT(eastFiner, 0);
}

TEST_F(PatchRendererTest, MeshesPersistAndTheirStripChangesOnlyWithTheEdgeMask)
{
    TerrainData& data = NewHills();
    Camera& camera = NewCameraAt(Vector3f(2, 9, 2));
    TerrainRenderer& renderer = NewRenderer(data);
    Frame(renderer, camera);
    const int built = renderer.GetBuiltMeshCount();
    const TerrainPatch* corner = renderer.FindPatch(0, 0, 0);
    ASSERT_EQ(kPatchDrawn, corner->mode);
    Mesh* mesh = corner->mesh;
    // Its strip replaced behind the renderer's back shows whether the
    // renderer applies one again.
    const uint16_t triangle[3] = {0, 1, 17};
    // With 17 vertices in a row, 0, 1 and 17 form one triangle at the patch's corner. If the count
    // is still 1 after the next frame, the unchanged mask left the strip alone.
    mesh->ReplaceSubMeshIndices(triangle, 3, 0, kIndicesAre16Bit | kIndicesUseWholeMeshRange);
    Frame(renderer, camera);
    EXPECT_EQ(built, renderer.GetBuiltMeshCount());
    EXPECT_EQ(mesh, corner->mesh);
    EXPECT_EQ(1u, mesh->GetTriangleCount());

    // Its east neighbour now inside a coarser patch (a hand-made selection):
    // the same mesh gets the strip of the new mask.
    const int oldMask = corner->edgeMask;
    TerrainPatch* east = renderer.FindPatch(1, 0, 0);
    ASSERT_EQ(kPatchDrawn, east->mode);
    ASSERT_NE(0, oldMask & 2);
    // From here only DrawPatches runs, since selecting again would overwrite this mode.
    east->mode = kPatchIdle;
    const int mask = renderer.EdgeMask(*corner);
    EXPECT_EQ(oldMask & ~2, mask);
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    renderer.DrawPatches(camera, 0, false);
    EXPECT_EQ(mask, corner->edgeMask);
    EXPECT_EQ(mesh, corner->mesh);
    EXPECT_EQ(built, renderer.GetBuiltMeshCount());
    int bits = 0;
    for (int side = 0; side < 4; ++side)
        bits += (mask >> side) & 1;
    // A full strip has 480 + 4 * 8 = 512 triangles, and each side with a coarser neighbour costs
    // 8. A mask of 13 has three bits set, which gives 504.
    EXPECT_EQ(480u + 8u * (unsigned)bits, mesh->GetTriangleCount());
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
}

TEST_F(PatchRendererTest, BaseMapDistanceChoosesBetweenTheBaseMapAndEveryPass)
{
    AddSplatShaders();
    AddShader("Diffuse", false);
    TerrainData& data = NewHills();
    SetSplats(data, 6);
    Camera& camera = NewCameraAt(Vector3f(64, 60, 64));
    TerrainRenderer& renderer = NewRenderer(data);
    // With a distance of 0 the patches all lie beyond it, so each queues a single renderer with
    // the base map material.
    Frame(renderer, camera, 1, 0.0f);
    const size_t drawn = Drawn(renderer).size();
    ASSERT_GT(drawn, 0u);
    Material* base = renderer.GetSplatMaterials()->GetBaseMapMaterial();
    ASSERT_EQ(drawn, camera.GetIntermediateRenderers().size());
    for (IntermediateRenderer* r : camera.GetIntermediateRenderers())
        EXPECT_EQ(base, r->GetMaterial(0).Dereference());

    // Six splats take two passes. The base map distance has no part in choosing patches, so the
    // count from the first frame still holds.
    Frame(renderer, camera, 1, 1e9f);
    EXPECT_EQ(2, renderer.GetPassCount());
    EXPECT_EQ(drawn * 2, camera.GetIntermediateRenderers().size());
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
}

TEST_F(PatchRendererTest, DelayedPatchesSplitFullyAndRefillTheirVerticesEveryFrame)
{
    TerrainData& data = NewHills();
    Heightmap& heightmap = data.GetHeightmap();
    // Delayed heights make every touched patch's error infinite.
    std::vector<float> block(17 * 17, 0.9f);
    // Samples 0 to 16 each way cover finest patch (0, 0). The larger patches around it contain
    // them too, so the split goes all the way down however far off the camera is.
    heightmap.SetHeights(0, 0, 17, 17, block.data(), true);
    Camera& camera = NewCameraAt(Vector3f(500, 500, 500));
    TerrainRenderer& renderer = NewRenderer(data);
    Frame(renderer, camera);
    const TerrainPatch* delayed = renderer.FindPatch(0, 0, 0);
    ASSERT_EQ(kPatchDrawn, delayed->mode);
    EXPECT_EQ(std::numeric_limits<float>::infinity(), delayed->error);
    // A far patch of measured error stays coarse.
    EXPECT_EQ(kPatchIdle, renderer.FindPatch(7, 7, 0)->mode);

    StrideIterator<Vector3f> positions = delayed->mesh->GetVertexData().GetPositions();
    const Vector3f first = positions[0];
    // Written straight into the mesh. No height changes before the next frame, so getting the old
    // position back shows that the vertices were filled again.
    positions[0] = Vector3f(-50, -50, -50);
    Frame(renderer, camera);
    EXPECT_EQ(first, delayed->mesh->GetVertexData().GetPositions()[0]);
}

TEST_F(PatchRendererTest, ALightmapIndexPast255DrawsWithNoneAndSaysSo)
{
    TerrainData& data = NewHills();
    Camera& camera = NewCameraAt(Vector3f(64, 60, 64));
    TerrainRenderer& renderer = NewRenderer(data, Vector3f(0, 0, 0), 300);
    // Capturing starts after the renderer is made, so the message has to come from the frame and
    // not from the constructor.
    LogCapture log;
    Frame(renderer, camera, 3);
    ASSERT_EQ(1u, camera.GetIntermediateRenderers().size());
    EXPECT_EQ(255, camera.GetIntermediateRenderers()[0]->GetLightmapIndexByte());
    EXPECT_TRUE(log.Contains("Lightmap index must be less than 256"));
    renderer.SetLightmapIndex(3);
    Frame(renderer, camera, 3);
    EXPECT_EQ(3, camera.GetIntermediateRenderers()[0]->GetLightmapIndex());
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
}

TEST_F(PatchRendererTest, ANewTerrainDataWaitsForReloadAll)
{
    TerrainData& data = NewHills();
    TerrainData& small = NewData(); // 33 x 33: one level
    Camera& camera = NewCameraAt(Vector3f(64, 60, 64));
    TerrainRenderer& renderer = NewRenderer(data);
    Frame(renderer, camera, 3);
    // The last patch is the top-level one, which a limit of 3 draws, so it has a mesh. The ID is
    // kept because the mesh itself is gone after ReloadAll.
    const int meshID = renderer.GetPatches().back().mesh->GetInstanceID();
    renderer.SetTerrainData(PPtr<TerrainData>(&small));
    EXPECT_EQ(3, renderer.GetLevels());
    EXPECT_EQ(85u, renderer.GetPatches().size());
    // The queued renderer still names the old mesh, so the queue is emptied before ReloadAll
    // destroys it.
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    renderer.ReloadAll();
    EXPECT_FALSE(Object::InstanceIDExists(meshID));
    EXPECT_EQ(1, renderer.GetLevels());
    // 33 samples make 2 x 2 patches at level 0 and one above them.
    EXPECT_EQ(5u, renderer.GetPatches().size());
    Frame(renderer, camera, 1);
    EXPECT_EQ(1u, Drawn(renderer).size());
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
}

TEST_F(PatchRendererTest, ReloadsCopyBoundsAndErrorsAgainAndDisposeFreesTheMeshes)
{
    TerrainData& data = NewHills();
    Camera& camera = NewCameraAt(Vector3f(64, 60, 64));
    // A plain pointer, because the test calls Dispose itself.
    TerrainRenderer* renderer = new TerrainRenderer(PPtr<TerrainData>(&data), Vector3f(5, 0, 5), -1);
    const float before = renderer->GetPatches().back().bounds.m_Extent.y;
    data.GetHeightmap().SetSize(Vector3f(128, 64, 128));
    // The renderer holds copies of the bounds, so a resize does not show until ReloadBounds. The
    // height then goes from 16 to 64, four times the old extent.
    EXPECT_EQ(before, renderer->GetPatches().back().bounds.m_Extent.y);
    renderer->ReloadBounds();
    EXPECT_FLOAT_EQ(before * 4.0f, renderer->GetPatches().back().bounds.m_Extent.y);
    // The heightmap's bounds are relative to the terrain and the renderer adds its position: 64 +
    // 5 = 69.
    EXPECT_FLOAT_EQ(data.GetHeightmap().PatchBounds(0, 0, 3).m_Center.x + 5.0f,
                    renderer->GetPatches().back().bounds.m_Center.x);
    const float error = data.GetHeightmap().PatchError(0, 0, 3);
    renderer->ReloadPrecomputedError();
    EXPECT_EQ(error, renderer->GetPatches().back().error);

    Frame(*renderer, camera, 2);
    std::vector<int> meshes;
    for (const TerrainPatch* patch : Drawn(*renderer))
        meshes.push_back(patch->mesh->GetInstanceID());
    ASSERT_FALSE(meshes.empty());
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    TerrainRenderer::Dispose(renderer);
    for (int id : meshes)
        EXPECT_FALSE(Object::InstanceIDExists(id));
}

namespace
{
// The hook is a plain function pointer with no room for context, so the masks go into a static
// list that has to be cleared before use.
std::vector<uint32_t>& CulledMasks()
{
    static std::vector<uint32_t> masks;
    return masks;
}
void RecordCull(uint32_t mask)
{
    CulledMasks().push_back(mask);
}
} // namespace

TEST_F(PatchRendererTest, ACameraCullReachesTheTerrainsWithItsMaskUnlessItIsEmpty)
{
    Camera& camera = NewCameraAt(Vector3f(0, 10, 0));
    FrameSubsystems& frame = GetFrameSubsystems();
    void (*saved)(uint32_t) = frame.cullTerrains;
    frame.cullTerrains = &RecordCull;
    CulledMasks().clear();
    camera.SetCullingMask(0x5u);
    camera.Cull();
    camera.SetCullingMask(0u);
    camera.Cull();
    // Put back before the first ASSERT, which returns at once on failure and would leave the
    // recorder installed for later tests.
    frame.cullTerrains = saved;
    ASSERT_EQ(1u, CulledMasks().size());
    EXPECT_EQ(0x5u, CulledMasks()[0]);
}
