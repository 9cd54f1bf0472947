// The detail database: the patch grid, painting, prototypes and the atlas.

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"
#include "TerrainDataTestContext.h"

#include <functional>

using namespace GameObjectTestContext;

namespace
{
// Takes a terrain's detail database from an empty patch grid through painting, reading back,
// storing and atlas packing. Each test starts from a new TerrainData and works on the
// DetailDatabase it holds, so no test sees another's cells. Prototypes have to be set before
// painting, because a layer is refused when its index names no prototype. Tests that need the
// owning terrain, to add a user or to serialise it, fetch it as the last entry of m_Data, which is
// right only until NewData is called again.
class DetailDatabaseTest : public TerrainDataTest
{
protected:
    // A grid of 4 x 4 patches of 8 cells with n grass prototypes.
    DetailDatabase& NewDetails(int prototypes)
    {
        TerrainData& data = NewData();
        DetailDatabase& details = data.GetDetailDatabase();
        // 32 cells at 8 per patch make 4 patches a side, so cell x = 8 is the first one of patch
        // (1, 0).
        details.SetDetailResolution(32, 8);
        Texture2D& grass = NewTexture(8, 8, ColorRGBA32(0, 255, 0, 255));
        std::vector<DetailPrototype> list(prototypes);
        // The prototypes share one texture, since the painting tests tell them apart by index
        // alone.
        for (DetailPrototype& p : list)
            p.prototypeTexture = PPtr<Texture2D>(&grass);
        details.SetDetailPrototypes(list);
        return details;
    }
    // Fills a block with one count and expects success, so it suits only blocks inside the grid;
    // the refusal tests call SetDetailLayer themselves. A value of 0 erases.
    static void Paint(DetailDatabase& details, int x, int y, int width, int height, int prototype, int value)
    {
        // Casting width first forms the product in size_t instead of int.
        const std::vector<int> values((size_t)width * height, value);
        EXPECT_TRUE(details.SetDetailLayer(x, y, width, height, prototype, values.data(), values.size()));
    }
};

// The side of the grid is the resolution divided by the requested cells per patch, while the cells
// per patch are limited to 8 to 1000 separately. A request of 100 and 3 therefore gives 33 patches
// of 8 cells.
TEST_F(DetailDatabaseTest, TheResolutionMakesAnEmptyGridOfPatches)
{
    DetailDatabase& details = NewData().GetDetailDatabase();
    const struct
    {
        // 2000000 / 100 is 20000 and is limited to 10000; 5 / 2000 is 0 in integers; zero or
        // negative cells per patch give no patches at all.
        int resolution, perPatch, patches, samples;
    } cases[] = {
        {1024, 16, 64, 16}, {100, 3, 33, 8}, {2000000, 100, 10000, 100}, {1024, -4, 0, 8},
        {5, 2000, 0, 1000}, {64, 0, 0, 8},
    };
    LogCapture log;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.resolution) + " / " + std::to_string(c.perPatch));
        // One database is resized for each case, so a grid left over from the case before would
        // show up in the counts.
        details.SetDetailResolution(c.resolution, c.perPatch);
        EXPECT_EQ(details.GetResolutionPerPatch(), c.samples);
        if (c.patches == 10000)
        {
            // 10^8 patches: more than the allocator gives a grid.
            EXPECT_EQ(details.GetPatchCount(), 0);
            // After the failed allocation the grid has no patches, yet the samples per patch
            // checked above keep their new value.
            EXPECT_TRUE(log.Contains("a detail grid of 10000 x 10000 patches cannot be allocated"));
            continue;
        }
        EXPECT_EQ(details.GetPatchCount(), c.patches);
        EXPECT_EQ(details.GetPatches().size(), size_t(c.patches) * c.patches);
    }
    details.SetDetailResolution(100, 3);
    // The reported resolution follows the grid, 33 patches x 8 cells = 264, and not the 100 that
    // was asked for.
    EXPECT_EQ(details.GetResolution(), 264);
    for (const DetailPatch& patch : details.GetPatches())
        ASSERT_TRUE(patch.layerIndices.empty() && patch.numberOfObjects.empty() && patch.dirty == 0);
}

// Paints a block across the border of patches (0, 0) and (1, 0), so that one call changes the
// first patch and leaves the second without a layer.
TEST_F(DetailDatabaseTest, PaintingClampsCountsAndDropsEmptiedLayers)
{
    DetailDatabase& details = NewDetails(3);
    Orrex::GameObject& user = NewGameObject("user");
    ProduceComponent(user, ClassID::MonoBehaviour, nullptr, nullptr);
    TerrainData& data = *m_Data.back();
    data.AddUser(&user);
    // The users read the touched patches' dirty flags while they hear 16.
    std::vector<bool> dirtyWhileHeard;
    // The callback runs while SetDetailLayer is still working. The flags are clear again once that
    // call returns, so they have to be captured here.
    OnReceive() = [&](const Received& r) {
        if (r.message == "OnTerrainChanged")
            dirtyWhileHeard = {details.IsPatchDirty(0, 0), details.IsPatchDirty(1, 0), details.IsPatchDirty(0, 1)};
    };
    // Values run along x first: cells (7, 0) and (8, 0) get 300 and -5, cells (7, 1) and (8, 1)
    // get 7 and 0. Counts are limited to 0 to 255, so 300 is stored as 255 and -5 as 0.
    const std::vector<int> values = {300, -5, 7, 0};
    ASSERT_TRUE(details.SetDetailLayer(7, 0, 2, 2, 1, values.data(), values.size()));
    // The lambda refers to locals of this test, so it must not outlive them; removing it now also
    // keeps the later paint from overwriting the record.
    OnReceive() = nullptr;
    // Patch (1, 0) only received zeros, which it already had.
    EXPECT_EQ(dirtyWhileHeard, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(details.IsPatchDirty(0, 0));
    // No stored count can be -1, so a cell that still holds it was not written.
    std::vector<int> read(4, -1);
    ASSERT_TRUE(details.GetDetailLayer(7, 0, 2, 2, 1, read.data(), read.size()));
    // Patch (1, 0) has no such layer: its cells keep what the caller put there.
    EXPECT_EQ(read, (std::vector<int>{255, -1, 7, -1}));
    // Patch (1, 0) holds only zeros now: its layer went.
    EXPECT_TRUE(details.IsPatchEmpty(1, 0));
    EXPECT_FALSE(details.IsPatchEmpty(0, 0));
    // A layer is stored under its prototype's index, here 1, although it is the patch's only
    // layer.
    EXPECT_EQ(details.GetPatches()[0].layerIndices, std::vector<uint8_t>{1});

    // Column x = 7 holds the last two counts of patch (0, 0), 255 and 7; zeroing both leaves its
    // layer empty.
    Paint(details, 7, 0, 1, 2, 1, 0);
    EXPECT_TRUE(details.IsPatchEmpty(0, 0));
    // Cells without the layer are not written, so a caller who wants them to read as zero clears
    // the buffer first, as here.
    std::vector<int> zeros(4, 0);
    ASSERT_TRUE(details.GetDetailLayer(7, 0, 2, 2, 1, zeros.data(), zeros.size()));
    EXPECT_EQ(zeros, std::vector<int>(4, 0));
}

// The query merges the layers of the patches it touches: the list comes back sorted and without
// duplicates, although the patches keep their own order.
TEST_F(DetailDatabaseTest, SupportedLayersAreTheDistinctPrototypesOfTheArea)
{
    DetailDatabase& details = NewDetails(6);
    Paint(details, 0, 0, 1, 1, 2, 1);
    Paint(details, 1, 0, 1, 1, 0, 1);
    Paint(details, 8, 0, 1, 1, 0, 1);
    Paint(details, 9, 0, 1, 1, 5, 1);
    // Inside a patch, layers stand in the order they were first painted, so 2 comes before 0.
    EXPECT_EQ(details.GetPatches()[0].layerIndices, (std::vector<uint8_t>{2, 0}));
    EXPECT_EQ(details.GetPatches()[1].layerIndices, (std::vector<uint8_t>{0, 5}));
    // A null array of length 0 asks for the number alone. The patches hold {2, 0} and {0, 5}; 0
    // counts once, which makes 3.
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 16, 1, nullptr, 0), 3);
    std::vector<int> layers(3, -1);
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 16, 1, layers.data(), layers.size()), 3);
    EXPECT_EQ(layers, (std::vector<int>{0, 2, 5}));
    std::vector<int> two(2, -1);
    // A short array receives the lowest layers that fit, while the result stays the full number,
    // so the caller can tell that the list was cut.
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 16, 1, two.data(), two.size()), 3);
    EXPECT_EQ(two, (std::vector<int>{0, 2}));
}

// A refused call changes neither the grid nor the caller's buffer; the -1 fill and the loop over
// the patches check both.
TEST_F(DetailDatabaseTest, PaintOperationsRefuseWhatTheyCannotDo)
{
    DetailDatabase& details = NewDetails(2);
    LogCapture log;
    const std::vector<int> values(64, 3);
    // With two prototypes the valid indices are 0 and 1, so 2 and -1 are the nearest ones outside.
    EXPECT_FALSE(details.SetDetailLayer(0, 0, 1, 1, 2, values.data(), values.size()));
    EXPECT_FALSE(details.SetDetailLayer(0, 0, 1, 1, -1, values.data(), values.size()));
    EXPECT_EQ(log.CountContaining("Detail index out of bounds in DetailDatabase.SetLayers"), 2u);
    const struct
    {
        const char* name;
        // The grid covers cells 0 to 31, so 31 + 2 runs past it. 1 + 0x7FFFFFFF does not fit a
        // 32-bit int, so a bounds check must not rely on that sum. A 4 x 4 block needs 16 values
        // and is given 15.
        int x, y, width, height;
        size_t count;
    } refused[] = {
        {"past the grid", 31, 0, 2, 1, 2},
        {"negative x", -1, 0, 2, 1, 2},
        {"negative width", 4, 4, -2, 1, 4},
        {"x + width overflowing", 1, 0, 0x7FFFFFFF, 1, 64},
        {"array shorter than the block", 0, 0, 4, 4, 15},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(details.SetDetailLayer(c.x, c.y, c.width, c.height, 0, values.data(), c.count));
        std::vector<int> out(64, -1);
        EXPECT_FALSE(details.GetDetailLayer(c.x, c.y, c.width, c.height, 0, out.data(), c.count));
        EXPECT_EQ(out, std::vector<int>(64, -1));
    }
    for (const DetailPatch& patch : details.GetPatches())
        ASSERT_TRUE(patch.layerIndices.empty());

    details.SetDetailResolution(0, 8);
    // Earlier messages are dropped so that the count of 3 below stands for one message from each
    // of the three calls.
    log.Clear();
    EXPECT_FALSE(details.SetDetailLayer(0, 0, 1, 1, 0, values.data(), values.size()));
    std::vector<int> out(1);
    EXPECT_FALSE(details.GetDetailLayer(0, 0, 1, 1, 0, out.data(), out.size()));
    EXPECT_EQ(details.GetSupportedLayers(0, 0, 1, 1, nullptr, 0), 0);
    EXPECT_EQ(log.CountContaining("Terrain has zero detail resolution"), 3u);
    details.RemoveDetailPrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor"));
}

// Stored patches that contradict the grid do not fail the load: reading succeeds, warns once and
// leaves an empty grid of 4 x 4 patches with 8 cells each.
TEST_F(DetailDatabaseTest, AStoredGridThatDisagreesIsEmptiedAtItsSize)
{
    DetailDatabase& details = NewDetails(1);
    Paint(details, 3, 3, 2, 2, 0, 9);
    // Fetched before the loop, because the NewData calls in it add terrains after this one.
    TerrainData& data = *m_Data.back();
    // The name travels in the stored bytes, so the warning logged while a new terrain is being
    // read can contain it.
    data.SetName("Meadow");
    const struct
    {
        const char* name;
        // Each case breaks one relation: the number of patches against the grid's side, a layer's
        // counts against the patch size, or the layer list against the counts.
        std::function<void(DetailDatabase&)> damage;
    } cases[] = {
        {"a patch missing", [](DetailDatabase& d) { const_cast<std::vector<DetailPatch>&>(d.GetPatches()).pop_back(); }},
        {"counts of another size",
         [](DetailDatabase& d) { const_cast<std::vector<DetailPatch>&>(d.GetPatches())[0].numberOfObjects.pop_back(); }},
        {"a layer without counts",
         [](DetailDatabase& d) { const_cast<std::vector<DetailPatch>&>(d.GetPatches())[2].layerIndices.push_back(0); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& source = NewData();
        // The damage is done to a copy made through the bytes, so the painted original stays
        // intact for the next case.
        ASSERT_TRUE(ReadObjectBytes(source, WriteObjectBytes(data)));
        ASSERT_EQ(source.GetDetailDatabase().GetPatches()[0].layerIndices.size(), 1u); // intact copy
        c.damage(source.GetDetailDatabase());
        TerrainData& copy = NewData();
        LogCapture log;
        // Writing carries the damage along unchanged; it is on reading that the mismatch is
        // noticed.
        ASSERT_TRUE(ReadObjectBytes(copy, WriteObjectBytes(source)));
        EXPECT_EQ(log.CountContaining("Terrain data 'Meadow': its stored detail patches do not match"), 1u);
        const DetailDatabase& read = copy.GetDetailDatabase();
        EXPECT_EQ(read.GetPatchCount(), 4);
        EXPECT_EQ(read.GetPatchSamples(), 8);
        ASSERT_EQ(read.GetPatches().size(), 16u);
        for (const DetailPatch& patch : read.GetPatches())
            ASSERT_TRUE(patch.layerIndices.empty() && patch.numberOfObjects.empty());
    }
}

// Prototypes without a usable texture or object keep their places in the list and merely get no
// geometry, so the indices of the others do not shift.
TEST_F(DetailDatabaseTest, PrototypesBecomeGrassQuadsInTheAtlas)
{
    TerrainData& data = NewData();
    DetailDatabase& details = data.GetDetailDatabase();
    Texture2D& green = NewTexture(16, 16, ColorRGBA32(0, 255, 0, 255));
    Texture2D& red = NewTexture(16, 16, ColorRGBA32(255, 0, 0, 255));
    std::vector<DetailPrototype> list(4);
    list[0].prototypeTexture = PPtr<Texture2D>(&green);
    list[1].prototypeTexture = PPtr<Texture2D>(&red);
    list[2].usePrototypeMesh = 1; // no object: nothing
    // list[3]: no texture: nothing
    Orrex::GameObject& user = NewGameObject("user");
    ProduceComponent(user, ClassID::MonoBehaviour, nullptr, nullptr);
    data.AddUser(&user);
    // Forgets what was delivered during the setup, so that the one delivery below belongs to
    // SetDetailPrototypes.
    Deliveries().clear();
    details.SetDetailPrototypes(list);
    ASSERT_EQ(Deliveries().size(), 1u);
    EXPECT_EQ(int(Deliveries()[0].payload.data), 8);
    // The geometry and the atlas are rebuilt within the call, which leaves nothing pending.
    EXPECT_FALSE(details.ArePrototypesDirty());

    const std::vector<DetailPrototype>& p = details.GetDetailPrototypes();
    ASSERT_EQ(p[0].vertices.size(), 4u);
    EXPECT_EQ(p[0].vertices[1], Vector3f(-0.5f, 1.0f, 0.0f));
    // Vertex 0, at the root, is darkened and has alpha 0; vertex 1, at the top, is white with
    // alpha 255.
    EXPECT_EQ(p[0].colors[0], ColorRGBA32(160, 160, 160, 0));
    EXPECT_EQ(p[0].colors[1], ColorRGBA32(255, 255, 255, 255));
    // The two triangles share the diagonal from vertex 0 to vertex 2.
    EXPECT_EQ(p[0].triangles, (std::vector<uint16_t>{0, 1, 2, 2, 3, 0}));
    EXPECT_TRUE(p[2].vertices.empty());
    EXPECT_TRUE(p[3].vertices.empty());

    Texture2D* atlas = details.GetAtlasTexture();
    ASSERT_NE(atlas, nullptr);
    EXPECT_NE(atlas->GetInstanceID(), 0);
    EXPECT_EQ(atlas->GetHideFlags(), 13);
    EXPECT_EQ(atlas->GetWrapMode(), 1);
    // Each quad's far corner, in the atlas, shows its own texture.
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        // Corners 0 and 2 lie opposite each other, so their mean is the middle of the rectangle,
        // where bilinear filtering does not blend in a neighbouring texture.
        const Vector2f mid = (p[i].uvs[0] + p[i].uvs[2]) * 0.5f;
        // A rectangle shrunk to a point could still sample the right colour, so its corners are
        // compared as well.
        EXPECT_NE(p[i].uvs[0], p[i].uvs[2]);
        const ColorRGBAf texel = atlas->GetPixelBilinear(0, mid.x, mid.y);
        EXPECT_NEAR(texel.r, i == 0 ? 0.0f : 1.0f, 0.01f);
        EXPECT_NEAR(texel.g, i == 0 ? 1.0f : 0.0f, 0.01f);
    }
}

// The atlas is packed on a loading thread and finished by PostLoad. Its rectangles are used only
// if the preload list matches the prototypes' textures in number and order; otherwise PostLoad
// packs again into the same texture object.
TEST_F(DetailDatabaseTest, APrebuiltAtlasIsCompletedOrPackedAnew)
{
    Texture2D& green = NewTexture(16, 16, ColorRGBA32(0, 255, 0, 255));
    Texture2D& red = NewTexture(16, 16, ColorRGBA32(255, 0, 0, 255));
    const struct
    {
        const char* name;
        std::vector<Texture2D*> preload;
        bool completed;
    } cases[] = {
        {"the prototypes' textures", {&green, &red}, true},
        {"another texture list", {&red, &green}, false},
        {"fewer rectangles", {&green}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TerrainData& data = NewData();
        DetailDatabase& details = data.GetDetailDatabase();
        std::vector<DetailPrototype> list(2);
        list[0].prototypeTexture = PPtr<Texture2D>(&green);
        list[1].prototypeTexture = PPtr<Texture2D>(&red);
        // Written straight into the list, because SetDetailPrototypes would pack an atlas at once
        // and leave nothing for the thread to do.
        const_cast<std::vector<DetailPrototype>&>(details.GetDetailPrototypes()) = list;
        for (Texture2D* t : c.preload)
            details.GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(t));

        Thread preload;
        // The lambda captures nothing and receives the terrain through the void pointer passed as
        // the second argument.
        preload.Run([](void* d) -> void* {
            static_cast<TerrainData*>(d)->PostLoadThreaded();
            return nullptr;
        }, &data);
        // The thread has to finish before this one reads the atlas and the rectangles it writes.
        preload.WaitForExit();
        Texture2D* atlas = details.GetAtlasTexture();
        ASSERT_NE(atlas, nullptr);
        // The texture has no instance ID until PostLoad runs, which the check after that call
        // relies on.
        EXPECT_EQ(atlas->GetInstanceID(), 0);
        EXPECT_EQ(details.GetPreloadedAtlasRects().size(), c.preload.size());

        data.PostLoad(2);
        EXPECT_EQ(details.GetAtlasTexture(), atlas);
        EXPECT_NE(atlas->GetInstanceID(), 0);
        EXPECT_TRUE(atlas->IsUploaded());
        const std::vector<DetailPrototype>& p = details.GetDetailPrototypes();
        for (int i = 0; i < 2; ++i)
        {
            const Vector2f mid = (p[i].uvs[0] + p[i].uvs[2]) * 0.5f;
            const ColorRGBAf texel = atlas->GetPixelBilinear(0, mid.x, mid.y);
            // Green must show for prototype 0 and red for prototype 1. With the swapped list,
            // taking the prebuilt rectangles by position would exchange the two colours.
            EXPECT_NEAR(texel.r, i == 0 ? 0.0f : 1.0f, 0.01f) << i;
        }
        if (c.completed)
        {
            const Rectf& first = details.GetPreloadedAtlasRects()[0];
            // On the matching path the UVs come from the prebuilt rectangle: corner 2 lies on its
            // right edge, x + width.
            EXPECT_FLOAT_EQ(p[0].uvs[2].x, first.x + first.width);
        }
    }
}
} // namespace
