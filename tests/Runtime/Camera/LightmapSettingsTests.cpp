// The lightmap list, its texture-ID cache and the additive append, over the
// recording device.

#include "TextureTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/LightmapAccess.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Support/LogCapture.h"

#include <string>
#include <vector>

namespace
{
// Checks how a list of lightmaps becomes a cache of device texture IDs, and how render loops and
// level loading use it. Setting or appending lightmaps and PostLoad rebuild the cache; lookups by
// index read only the cache and give zeros outside it. The fixture owns the settings objects it
// hands out and destroys them in TearDown. A test that registers one in the manager table must
// therefore clear the slot before it ends.
class LightmapSettingsTest : public TextureTest
{
protected:
    void TearDown() override
    {
        for (LightmapSettings* settings : m_Settings)
            Object::DestroyLocked(settings);
        TextureTest::TearDown();
    }

    // The returned reference is to the object, not to the vector's element, so it stays good when
    // further settings are created.
    LightmapSettings& NewSettings()
    {
        Object* object = Object::CreateByClassID(ClassID::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault);
        m_Settings.push_back(static_cast<LightmapSettings*>(object));
        return *m_Settings.back();
    }

    // A null texture is allowed and makes an empty slot. The third lightmap is left at its default
    // for the caller to fill.
    LightmapData Entry(Texture2D* lightmap, Texture2D* indirect = nullptr)
    {
        LightmapData data;
        data.m_Lightmap = lightmap;
        data.m_IndirectLightmap = indirect;
        return data;
    }

    // count entries, each with a texture of its own as its first lightmap.
    std::vector<LightmapData> Entries(int count)
    {
        std::vector<LightmapData> entries;
        for (int i = 0; i < count; ++i)
            entries.push_back(Entry(&NewTexture()));
        return entries;
    }

    std::vector<LightmapSettings*> m_Settings;
};

// ID 0 stands for no texture, so an entry is empty only when all three slots are 0.
bool IsEmpty(const LightmapTextureIDs& ids)
{
    return ids.ids[0] == 0 && ids.ids[1] == 0 && ids.ids[2] == 0;
}
} // namespace

// Slots 0, 1 and 2 of a cache entry hold the IDs of the first, indirect and third lightmap. A
// missing texture gives 0 in its slot and does not shift the others.
TEST_F(LightmapSettingsTest, CacheHoldsTheDeviceIDsOfEachEntryAndZerosPastIt)
{
    LightmapSettings& settings = NewSettings();
    Texture2D& first = NewTexture("first");
    Texture2D& indirect = NewTexture("indirect");
    Texture2D& third = NewTexture("third");
    LightmapData withThird = Entry(&third);
    // The texture named indirect goes into the third slot here, so slot 2 of entry 2 must return
    // its ID.
    withThird.m_ThirdLightmap = &indirect;
    settings.SetLightmaps({Entry(&first, &indirect), Entry(nullptr), withThird});
    ASSERT_EQ(3, settings.GetTextureIDCacheCount());

    LightmapTextureIDs ids = settings.GetLightmapTexturesForIndex(0);
    EXPECT_EQ(first.GetTextureID(), ids.ids[0]);
    EXPECT_EQ(indirect.GetTextureID(), ids.ids[1]);
    EXPECT_EQ(0, ids.ids[2]);
    // An entry without textures still takes a place in the cache. If it were skipped, the
    // renderers' indices behind it would point at the wrong lightmaps.
    EXPECT_TRUE(IsEmpty(settings.GetLightmapTexturesForIndex(1)));
    EXPECT_EQ(indirect.GetTextureID(), settings.GetLightmapTexturesForIndex(2).ids[2]);
    // A renderer with index 3 among 3 lightmaps, or none at all.
    for (int index : {3, 253, 254, 255, -1})
    {
        // Index 3 is the first one past the end. Negative and large values must end in the same
        // bounds check.
        SCOPED_TRACE(index);
        EXPECT_TRUE(IsEmpty(settings.GetLightmapTexturesForIndex(index)));
    }

    // An empty list must shrink the cache too, or index 0 would still return the first texture.
    settings.SetLightmaps({});
    EXPECT_EQ(0, settings.GetTextureIDCacheCount());
    EXPECT_TRUE(IsEmpty(settings.GetLightmapTexturesForIndex(0)));
}

// The cache is a copy of IDs, not a live view of the textures, so destroying a texture does not
// change it.
TEST_F(LightmapSettingsTest, CacheChangesOnlyWhenRebuilt)
{
    LightmapSettings& settings = NewSettings();
    // Created directly rather than through NewTexture, because the test destroys it partway
    // through.
    Texture2D* texture = static_cast<Texture2D*>(Object::CreateByClassID(ClassID::Texture2D, 0, kMemBaseObject,
                                                                        kCreateObjectDefault));
    texture->Reset();
    // Taken now, since the texture cannot be asked once it is destroyed.
    const TextureID id = texture->GetTextureID();
    settings.SetLightmaps({Entry(texture)});
    Object::DestroyLocked(texture);
    // Destroyed behind the list's back: the old ID stays until the next rebuild.
    EXPECT_EQ(id, settings.GetLightmapTexturesForIndex(0).ids[0]);
    // The rebuild looks the texture up again, finds it gone and stores 0.
    settings.PostLoad(0);
    EXPECT_EQ(0, settings.GetLightmapTexturesForIndex(0).ids[0]);
}

// The list always grows by the full number added, but only entries that fit under 254 are filled.
// For 10 onto 250, min(10, 254 - 250) = 4 are copied, the size becomes 260 and the last 6 stay
// empty.
TEST_F(LightmapSettingsTest, AppendCopiesUpToTheLimitAndLeavesTheRestEmpty)
{
    struct Case
    {
        const char* name;
        int current, added;
        size_t expectedErrors;
    };
    // The cases sit around the limit: 250 + 4 fills it exactly without an error, and at 254
    // nothing more is copied.
    const Case cases[] = {{"4 onto 250", 250, 4, 0}, {"10 onto 250", 250, 10, 1}, {"3 onto 254", 254, 3, 1},
                          {"2 onto 0", 0, 2, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightmapSettings& settings = NewSettings();
        // The entries already there have no textures, so every ID checked below comes from the
        // append.
        settings.SetLightmaps(std::vector<LightmapData>(c.current));
        const std::vector<LightmapData> added = Entries(c.added);
        // Capture starts after the setup, so only messages from the append are counted.
        LogCapture log;
        settings.AppendLightmaps(added);

        const int copied = std::min(c.added, kMaxLightmaps - c.current);
        // One message covers the whole append, however many entries are left out.
        EXPECT_EQ(c.expectedErrors, log.Count());
        if (c.expectedErrors != 0)
        {
            EXPECT_EQ(1u, log.CountContaining("Can't append " + std::to_string(c.added) +
                                              " lightmaps, since that would exceed the 254 lightmaps limit. "
                                              "Appending only " +
                                              std::to_string(copied) + " lightmaps."));
        }
        ASSERT_EQ(size_t(c.current + c.added), settings.GetLightmaps().size());
        ASSERT_EQ(c.current + c.added, settings.GetTextureIDCacheCount());
        for (int i = 0; i < c.added; ++i)
        {
            const int index = c.current + i;
            const LightmapData& entry = settings.GetLightmaps()[index];
            if (i < copied)
            {
                EXPECT_TRUE(entry.m_Lightmap == added[i].m_Lightmap) << index;
                EXPECT_EQ(added[i].m_Lightmap->GetTextureID(), settings.GetLightmapTexturesForIndex(index).ids[0]);
            }
            else
            {
                // The place exists in the list, but its reference is null.
                EXPECT_EQ(0, entry.m_Lightmap.GetInstanceID()) << index;
                EXPECT_TRUE(IsEmpty(settings.GetLightmapTexturesForIndex(index))) << index;
            }
        }
    }
}

// Level loading reaches lightmaps through a table of functions that accept any object, so these
// functions must check the type themselves.
TEST_F(LightmapSettingsTest, LevelLoadingServicesCountAndAppendSettingsOnly)
{
    EngineServices services = {};
    InstallLightmapServices(services);
    LightmapSettings& current = NewSettings();
    LightmapSettings& loaded = NewSettings();
    current.SetLightmaps(Entries(2));
    loaded.SetLightmaps(Entries(3));
    // Stops the test here if nothing was installed, before the call through the pointer.
    ASSERT_NE(nullptr, services.getLightmapCount);
    EXPECT_EQ(3, services.getLightmapCount(loaded));
    services.appendLightmaps(current, loaded);
    ASSERT_EQ(5u, current.GetLightmaps().size());
    // The loaded entries follow the two current ones, so loaded 0 lands at index 2 and loaded 2 at
    // index 4.
    EXPECT_TRUE(current.GetLightmaps()[2].m_Lightmap == loaded.GetLightmaps()[0].m_Lightmap);
    EXPECT_EQ(loaded.GetLightmaps()[2].m_Lightmap->GetTextureID(), current.GetLightmapTexturesForIndex(4).ids[0]);

    // Anything else counts no lightmaps and appends nothing.
    Texture2D& texture = NewTexture();
    // A texture is an object of another type, so it counts as 0 lightmaps instead of being read as
    // settings.
    EXPECT_EQ(0, services.getLightmapCount(texture));
    services.appendLightmaps(current, texture);
    EXPECT_EQ(5u, current.GetLightmaps().size());
}

// Null comes back at each missing link: no registered settings, settings without an asset, and an
// asset that has been destroyed.
TEST_F(LightmapSettingsTest, CurrentLightProbesAreTheSettingsAsset)
{
    EXPECT_EQ(nullptr, GetCurrentLightProbes());
    LightmapSettings& settings = NewSettings();
    SetManagerInTable(kLightmapSettingsIndex, &settings);
    EXPECT_EQ(&settings, GetLightmapSettingsPtr());
    EXPECT_EQ(nullptr, GetCurrentLightProbes());
    LightProbes* probes =
        static_cast<LightProbes*>(Object::CreateByClassID(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    settings.SetLightProbes(probes);
    EXPECT_EQ(probes, GetCurrentLightProbes());
    // The settings still refer to the probes here. The lookup must notice that the object is gone
    // and not return the old pointer.
    Object::DestroyLocked(probes);
    EXPECT_EQ(nullptr, GetCurrentLightProbes());
    // Cleared before TearDown destroys the settings, so the table does not keep a dangling
    // pointer.
    SetManagerInTable(kLightmapSettingsIndex, nullptr);
}

// The free functions used by render loops must also work with no settings registered: the mode is
// 0 and texture lookups report false.
TEST_F(LightmapSettingsTest, RenderLoopsReadTheCurrentSettings)
{
    TextureID ids[3];
    EXPECT_EQ(0, GetLightmapsMode());
    EXPECT_FALSE(GetLightmapTextures(0, ids));
    EXPECT_FALSE(HasUsableLightProbes());

    LightmapSettings& settings = NewSettings();
    settings.SetLightmapsMode(2);
    Texture2D& indirect = NewTexture();
    settings.SetLightmaps({Entry(&NewTexture()), Entry(&NewTexture(), &indirect)});
    SetManagerInTable(kLightmapSettingsIndex, &settings);
    EXPECT_EQ(2, GetLightmapsMode());
    // The array is filled only on success, so a failure has to stop the test before the IDs are
    // read.
    ASSERT_TRUE(GetLightmapTextures(1, ids));
    const LightmapTextureIDs cached = settings.GetLightmapTexturesForIndex(1);
    EXPECT_EQ(cached.ids[0], ids[0]);
    EXPECT_EQ(indirect.GetTextureID(), ids[1]);
    EXPECT_EQ(0, ids[2]);
    // With two lightmaps, 2 is the first index past the end.
    EXPECT_FALSE(GetLightmapTextures(2, ids));
    EXPECT_FALSE(GetLightmapTextures(-1, ids));

    // An asset without cells lights nothing.
    LightProbes* probes =
        static_cast<LightProbes*>(Object::CreateByClassID(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    settings.SetLightProbes(probes);
    EXPECT_FALSE(HasUsableLightProbes());
    Object::DestroyLocked(probes);
    SetManagerInTable(kLightmapSettingsIndex, nullptr);
}
