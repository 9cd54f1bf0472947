// The splat database: alphamap textures, weights and the base map, over the
// recording device.

#include "Runtime/Core/Threads/Thread.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"
#include "TerrainDataTestContext.h"

#include <algorithm>

namespace
{
// Builds small splat databases and compares their textures and weights with values worked out by
// hand. Prototypes decide how many alphamap textures exist, four layers to a texture; the
// alphamaps weigh the splat textures, and the base map is the weighed result. Changing weights
// only marks the base map dirty, so a test that writes weights recalculates before it looks at the
// pixels. The last test splits the same work between a preload thread and the main one.
class SplatDatabaseTest : public TerrainDataTest
{
protected:
    // A terrain data of 16-texel alphamaps and base map with these splats.
    SplatDatabase& NewSplats(const std::vector<Texture2D*>& textures, Vector2f tileSize = Vector2f(32.0f, 32.0f))
    {
        SplatDatabase& splats = NewData().GetSplatDatabase();
        // 16 is the lowest resolution that both setters keep, so whole maps stay small enough to
        // compare texel by texel.
        splats.SetAlphamapResolution(16);
        splats.SetBaseMapResolution(16);
        std::vector<SplatPrototype> prototypes(textures.size());
        for (size_t i = 0; i < textures.size(); ++i)
        {
            prototypes[i].texture = PPtr<Texture2D>(textures[i]);
            prototypes[i].tileSize = tileSize;
        }
        // All prototypes go in with one call, which also makes the alphamap textures and gives
        // layer 0 the full weight.
        splats.SetSplatPrototypes(prototypes);
        return splats;
    }
    // Weights lie texel by texel with the layers of one texel together, the order that
    // SetAlphamaps and GetAlphamaps use.
    static std::vector<float> Weights(int layers, std::initializer_list<float> texel, int texels = 16 * 16)
    {
        std::vector<float> values;
        for (int p = 0; p < texels; ++p)
            values.insert(values.end(), texel.begin(), texel.end());
        // Catches a weight list whose length is not the layer count, which would shift the layers
        // of every later texel.
        EXPECT_EQ(values.size(), size_t(layers) * texels);
        return values;
    }
};

TEST_F(SplatDatabaseTest, WithoutSplatsTheBaseMapIsWhiteAndThereIsNoAlphamap)
{
    // Taken straight from new data, without the 16-texel set-up, so that the default base map
    // width of 512 shows.
    SplatDatabase& splats = NewData().GetSplatDatabase();
    EXPECT_EQ(splats.GetAlphamapTextureCount(), 0);
    Texture2D* base = splats.GetBasemap();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->PixelWidth(), 512);
    EXPECT_NE(base->GetInstanceID(), 0);
    EXPECT_EQ(base->GetHideFlags(), 13);
    EXPECT_EQ(base->GetWrapMode(), 1);
    EXPECT_FALSE(splats.IsBasemapDirty());
    const uint8_t* bytes = base->GetRawImageData();
    // Alpha is 0xFF here too, unlike in a base map weighed from splats, where it is 0.
    EXPECT_TRUE(std::all_of(bytes, bytes + base->GetCompleteImageSize(), [](uint8_t b) { return b == 0xFF; }));
}

TEST_F(SplatDatabaseTest, AlphamapTexturesFollowThePrototypeCount)
{
    Texture2D& grey = NewTexture(4, 4, ColorRGBA32(128, 128, 128, 255));
    SplatDatabase& splats = NewSplats({&grey, &grey, &grey, &grey, &grey});
    // Five layers at four to a texture need a second one for the last layer.
    ASSERT_EQ(splats.GetAlphamapTextureCount(), 2);
    Texture2D* first = splats.GetAlphamapTexture(0);
    Texture2D* second = splats.GetAlphamapTexture(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(first->GetName(), "SplatAlpha 0");
    EXPECT_STREQ(second->GetName(), "SplatAlpha 1");
    EXPECT_EQ(first->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_TRUE(first->HasMipChain());
    EXPECT_EQ(first->GetWrapMode(), 1);
    // Channels are layers, alpha being the fourth. A new database has layer 0 at full weight and
    // the others at 0, so red is 255 in the first texture and the second is empty.
    EXPECT_EQ(Pixels(*first)[37], ColorRGBA32(255, 0, 0, 0));
    EXPECT_EQ(Pixels(*second)[37], ColorRGBA32(0, 0, 0, 0));
    EXPECT_EQ(splats.GetAlphamapTexture(2), nullptr);
    EXPECT_EQ(splats.GetAlphamapTexture(-1), nullptr);

    // The id is kept because the next prototype change destroys this texture and leaves the
    // pointer dangling.
    const int secondID = second->GetInstanceID();
    // Four is the most that one texture holds, so the second has to go.
    std::vector<SplatPrototype> four(4);
    splats.SetSplatPrototypes(four);
    EXPECT_EQ(splats.GetAlphamapTextureCount(), 1);
    EXPECT_EQ(Object::FindByInstanceIDNoLock(secondID), nullptr);
}

TEST_F(SplatDatabaseTest, ResolutionsAreClampedAndResetTheWeights)
{
    Texture2D& grey = NewTexture(4, 4, ColorRGBA32(128, 128, 128, 255));
    SplatDatabase& splats = NewSplats({&grey, &grey});
    // All weight is moved to layer 1 first; with the weights of a new database a reset would
    // change nothing that the test could see.
    const std::vector<float> swapped = Weights(2, {0.0f, 1.0f});
    ASSERT_TRUE(splats.SetAlphamaps(0, 0, 16, 16, swapped.data(), swapped.size()));
    const struct
    {
        // The range is 16 to 2048. 100 stays as it is, so sizes are not rounded to powers of two.
        int asked, stored;
    } cases[] = {{4096, 2048}, {1, 16}, {-3, 16}, {100, 100}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.asked);
        splats.SetBaseMapResolution(c.asked);
        EXPECT_EQ(splats.GetBaseMapResolution(), c.stored);
        EXPECT_EQ(splats.GetBasemap()->PixelWidth(), c.stored);
    }
    splats.SetAlphamapResolution(4096);
    EXPECT_EQ(splats.GetAlphamapResolution(), 2048);
    // This ends at the resolution it began with, yet the weights are gone, because they were reset
    // on the way through 2048.
    splats.SetAlphamapResolution(1);
    EXPECT_EQ(splats.GetAlphamapResolution(), 16);
    EXPECT_EQ(splats.GetAlphamapTexture(0)->PixelWidth(), 16);
    std::vector<float> read(16 * 16 * 2);
    ASSERT_TRUE(splats.GetAlphamaps(0, 0, 16, 16, read.data(), read.size()));
    EXPECT_EQ(read, Weights(2, {1.0f, 0.0f})); // layer 0 covers the terrain again
}

TEST_F(SplatDatabaseTest, TheBaseMapWeighsEachTexelInFixedPoint)
{
    // 255 on one splat: (texel * 255) >> 8, one below the texel; alpha 0.
    Texture2D& brown = NewTexture(16, 16, ColorRGBA32(200, 100, 50, 255));
    SplatDatabase& splats = NewSplats({&brown});
    // In numbers: 200 * 255 = 51000 and 51000 >> 8 = 199; 100 gives 99 and 50 gives 49.
    for (const ColorRGBA32& p : Pixels(*splats.GetBasemap()))
        ASSERT_EQ(p, ColorRGBA32(199, 99, 49, 0));

    // Two full weights of 200 sum to 398: red keeps 142 and carries into green.
    Texture2D& red = NewTexture(16, 16, ColorRGBA32(200, 0, 0, 255));
    SplatDatabase& both = NewSplats({&red, &red});
    // Weights are stored as given and not scaled to a sum of 1, so two full layers really count
    // twice.
    const std::vector<float> full = Weights(2, {1.0f, 1.0f});
    ASSERT_TRUE(both.SetAlphamaps(0, 0, 16, 16, full.data(), full.size()));
    EXPECT_TRUE(both.IsBasemapDirty());
    // The return value tells whether a rebuild took place; the second call finds the map up to
    // date.
    EXPECT_TRUE(both.RecalculateBasemapIfDirty());
    EXPECT_FALSE(both.RecalculateBasemapIfDirty());
    // 2 * 200 * 255 = 102000, and 102000 >> 8 = 398 = 256 + 142. The 256 is what appears as 1 in
    // green.
    EXPECT_EQ(Pixels(*both.GetBasemap())[0], ColorRGBA32(142, 1, 0, 0));
}

TEST_F(SplatDatabaseTest, ATileAsLargeAsTheTerrainMapsOneRepetition)
{
    // 33 x 33 heights of scale 1: a terrain 32 wide, one tile of 32.
    Texture2D& split = NewTexture(16, 16, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    SplatDatabase& splats = NewSplats({&split});
    const std::vector<ColorRGBA32> base = Pixels(*splats.GetBasemap());
    // 16 base texels over 32 units are 2 units each, so the 16 texels of the picture map one to
    // one: red in the left half, blue in the right. 255 * 255 >> 8 is 254.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(base[y * 16 + x], x < 8 ? ColorRGBA32(254, 0, 0, 0) : ColorRGBA32(0, 0, 254, 0)) << x << ", " << y;

    // Two tiles: the picture twice across.
    SplatDatabase& twice = NewSplats({&split}, Vector2f(16.0f, 32.0f));
    const std::vector<ColorRGBA32> repeated = Pixels(*twice.GetBasemap());
    // A tile of 16 units spans 8 base texels, red in the first 4 of them. One row is enough, as
    // the picture changes only across.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(repeated[5 * 16 + x].r, (x % 8) < 4 ? 254 : 0) << x;
}

TEST_F(SplatDatabaseTest, AnOffsetBeyondTheFixedPointRangeStillBuildsTheBaseMap)
{
    // The texel phase saturates; the sampler still steps through the picture.
    Texture2D& split = NewTexture(16, 16, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 255));
    // Both signs are tried, since the phase can leave the fixed-point range at either end.
    for (const float offset : {1e12f, -1e12f})
    {
        SCOPED_TRACE(offset);
        SplatDatabase& splats = NewData().GetSplatDatabase();
        splats.SetAlphamapResolution(16);
        splats.SetBaseMapResolution(16);
        std::vector<SplatPrototype> prototypes(1);
        prototypes[0].texture = PPtr<Texture2D>(&split);
        prototypes[0].tileSize = Vector2f(32.0f, 32.0f);
        prototypes[0].tileOffset = Vector2f(offset, offset);
        splats.SetSplatPrototypes(prototypes);
        // Which colour a texel gets depends on the saturated phase, so the test asks only that it
        // is one of the picture's two.
        for (const ColorRGBA32& p : Pixels(*splats.GetBasemap()))
            ASSERT_TRUE(p == ColorRGBA32(254, 0, 0, 0) || p == ColorRGBA32(0, 0, 254, 0));
    }
}

TEST_F(SplatDatabaseTest, MissingSplatTexturesAndAlphamapsAreReported)
{
    // The capture starts before the splats are set, because the message about the null splat is
    // already logged by then.
    LogCapture log;
    SplatDatabase& splats = NewSplats({nullptr});
    EXPECT_TRUE(log.Contains("Terrain splat 0 is null."));
    EXPECT_EQ(Pixels(*splats.GetBasemap())[3], ColorRGBA32(254, 254, 254, 0)); // white, weighed

    // Destroyed behind the database's back, which still counts one alphamap texture.
    Object::DestroyLocked(splats.GetAlphamapTexture(0));
    log.Clear();
    // Filled with 0.5 so that zeros written by the read can be told from a buffer left alone.
    std::vector<float> read(16 * 16, 0.5f);
    // A missing alphamap is not a refused block: the call succeeds, its layers read as 0 and the
    // loss is logged.
    ASSERT_TRUE(splats.GetAlphamaps(0, 0, 16, 16, read.data(), read.size()));
    EXPECT_TRUE(log.Contains("splatdatabase alphamap 0 is null"));
    EXPECT_EQ(read, std::vector<float>(16 * 16, 0.0f));
    EXPECT_TRUE(splats.SetAlphamaps(0, 0, 16, 16, read.data(), read.size()));
    // One message from the read and one from the write, as the log was cleared before both.
    EXPECT_EQ(log.CountContaining("splatdatabase alphamap 0 is null"), 2u);
}

TEST_F(SplatDatabaseTest, ScriptBlocksAreCheckedBeforeAnyWrite)
{
    Texture2D& grey = NewTexture(4, 4, ColorRGBA32(128, 128, 128, 255));
    SplatDatabase& splats = NewSplats({&grey, &grey, &grey, &grey, &grey});
    // Six texels of five layers, 30 floats, with a different weight for each layer so that swapped
    // layers show.
    const std::vector<float> block = Weights(5, {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}, 2 * 3);
    // The block ends exactly at the edge: 14 + 2 and 13 + 3 are both 16, the largest that is
    // accepted.
    ASSERT_TRUE(splats.SetAlphamaps(14, 13, 2, 3, block.data(), block.size()));
    std::vector<float> read(block.size());
    ASSERT_TRUE(splats.GetAlphamaps(14, 13, 2, 3, read.data(), read.size()));
    // Weights pass through 8-bit channels, so 0.25 comes back only to within one step of 1 / 255.
    for (size_t i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read[i], block[i], 1.0f / 255.0f) << i;
    // Texel (14, 13) is the block's first: layer 4 is red of the second texture.
    EXPECT_EQ(splats.GetAlphamapTexture(1)->GetPixel(0, 14, 13).r, 1.0f);

    const struct
    {
        const char* name;
        // With x = 1 and the largest int as width, x + width wraps to a negative number in 32
        // bits, so a plain comparison of the sum with the resolution would let the block through.
        int x, y, width, height;
        // The number of floats offered. The first two rows give what their blocks need, so only
        // the position can refuse them; the last needs 2 * 2 * 5 = 20 and is one short.
        size_t count;
    } refused[] = {
        {"past the alphamap", 15, 0, 2, 1, 10},
        {"negative y", 0, -1, 1, 1, 5},
        {"negative height", 0, 0, 1, -1, 5},
        {"x + width overflowing", 1, 0, 0x7FFFFFFF, 1, 5},
        {"array shorter than the block", 0, 0, 2, 2, 19},
    };
    const std::vector<float> ones(64, 1.0f);
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(splats.SetAlphamaps(c.x, c.y, c.width, c.height, ones.data(), c.count));
        // -1 is no weight, so even a partial write by a refused read would show.
        std::vector<float> out(64, -1.0f);
        EXPECT_FALSE(splats.GetAlphamaps(c.x, c.y, c.width, c.height, out.data(), c.count));
        EXPECT_EQ(out, std::vector<float>(64, -1.0f));
    }
    // Still the weights of a new database: a refused write of ones starting at (0, 0) would have
    // raised the other channels.
    EXPECT_EQ(splats.GetAlphamapTexture(0)->GetPixel(0, 0, 0), ColorRGBAf(1.0f, 0.0f, 0.0f, 0.0f));
}

TEST_F(SplatDatabaseTest, AnAlphamapOfAnotherSizeReadsZeroAndTakesNoWrites)
{
    Texture2D& grey = NewTexture(16, 16, ColorRGBA32(128, 128, 128, 255));
    SplatDatabase& splats = NewSplats({&grey});
    Texture2D& alphamap = *splats.GetAlphamapTexture(0);
    // Resized directly, so the database still expects 16 x 16 while the texture holds 64 texels.
    ASSERT_TRUE(alphamap.Resize(8, 8, kTexFormatARGB32, true));
    std::vector<ColorRGBA32> full(64, ColorRGBA32(255, 0, 0, 0));
    alphamap.SetPixels32(full.data(), int(full.size()), 0);
    LogCapture log;
    std::vector<float> read(16 * 16, 0.5f);
    // The block is checked against the resolution of 16 and passes; the texture of another size
    // then counts as weight 0.
    ASSERT_TRUE(splats.GetAlphamaps(0, 0, 16, 16, read.data(), read.size()));
    EXPECT_EQ(read, std::vector<float>(16 * 16, 0.0f));
    EXPECT_TRUE(log.Contains("splatdatabase alphamap 0 is 8 x 8, not the alphamap resolution 16"));
    // Zeros would wipe the red texels if the write reached them, so unchanged pixels prove that it
    // was dropped.
    const std::vector<float> zero(16 * 16, 0.0f);
    ASSERT_TRUE(splats.SetAlphamaps(0, 0, 16, 16, zero.data(), zero.size()));
    EXPECT_EQ(Pixels(alphamap), full);
    // The base map reads no texel past the small texture: its weights are 0.
    splats.RecalculateBasemap(false);
    for (const ColorRGBA32& p : Pixels(*splats.GetBasemap()))
        ASSERT_EQ(p, ColorRGBA32(0, 0, 0, 0));
}

TEST_F(SplatDatabaseTest, TheBaseMapIsBuiltOnThePreloadThreadAndUploadedOnTheMainOne)
{
    Texture2D& brown = NewTexture(16, 16, ColorRGBA32(200, 100, 50, 255));
    TerrainData& source = NewData();
    source.GetSplatDatabase().SetAlphamapResolution(16);
    source.GetSplatDatabase().SetBaseMapResolution(16);
    std::vector<SplatPrototype> one(1);
    one[0].texture = PPtr<Texture2D>(&brown);
    source.GetSplatDatabase().SetSplatPrototypes(one);
    TerrainData* loaded =
        static_cast<TerrainData*>(Object::CreateByClassID(ClassID::TerrainData, 0, kMemTerrain, kCreateObjectDefault));
    loaded->Reset();
    m_Data.push_back(loaded);
    // The copy goes through serialized bytes and has no base map prepared yet; the two load steps
    // below do that.
    ASSERT_TRUE(ReadObjectBytes(*loaded, WriteObjectBytes(source)));

    Thread preload;
    preload.Run([](void* data) -> void* {
        static_cast<TerrainData*>(data)->PostLoadThreaded();
        return nullptr;
    }, loaded);
    // The main thread waits here, so it never looks at the texture while the other thread is
    // building it.
    preload.WaitForExit();
    Texture2D* base = loaded->GetSplatDatabase().GetBasemap();
    ASSERT_NE(base, nullptr);
    // The pixels are complete at this point, but the texture has no instance id and nothing is on
    // the device.
    EXPECT_EQ(base->GetInstanceID(), 0);
    EXPECT_FALSE(base->IsUploaded());
    EXPECT_EQ(Pixels(*base)[0], ColorRGBA32(199, 99, 49, 0));

    loaded->PostLoad(2);
    // The same texture is kept: the main thread registers and uploads it and does not build a new
    // one.
    EXPECT_EQ(loaded->GetSplatDatabase().GetBasemap(), base);
    EXPECT_NE(base->GetInstanceID(), 0);
    EXPECT_EQ(base->GetHideFlags(), 13);
    EXPECT_TRUE(base->IsUploaded());
}
} // namespace
