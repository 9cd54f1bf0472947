// The temporary render-texture pool: hand-out, matching, release, the
// 15-frame collection, refusals and clean-up, on the OpenGL ES 2.0 device.

#include "RenderTextureTestContext.h"

#include "Support/LogCapture.h"

namespace
{
// Exercises the pool of temporary render textures on a live device. The fixture creates the pool
// once the device is up; a test then takes textures through Get, hands them back with
// ReleaseTempBuffer and checks the taken and free counts. GarbageCollect moves the frame counter
// on, and free entries age against that counter. Where the pool may destroy a texture, the test
// keeps its instance ID and asks IsLive, since the pointer can no longer be followed. The pool is
// destroyed by the base TearDown, before the sweep over the remaining render textures.
class RenderBufferManagerTest : public RenderTextureTest
{
protected:
    // The base set-up runs first, so the device and its capability record exist before the pool
    // does.
    void SetUp() override
    {
        RenderTextureTest::SetUp();
        CreateRenderBufferManager();
    }
    RenderBufferManager& Pool() { return GetRenderBufferManager(); }
    // Two calls with the same arguments describe the same texture, which is what the reuse tests
    // depend on. Depth comes after the colour format here but before it in GetTempBuffer, so the
    // two are swapped on the way through.
    RenderTexture* Get(int width = 64, int height = 64, int colorFormat = kRTFormatARGB32,
                       DepthBufferFormat depth = kDepthFormat24, bool cube = false, bool fromScript = false,
                       int sRGB = kRTReadWriteDefault)
    {
        return Pool().GetTempBuffer(width, height, depth, colorFormat, cube, fromScript, sRGB);
    }
    // Looks the object up by ID and follows no pointer, so it may be asked after the object was
    // destroyed.
    static bool IsLive(int instanceID) { return Object::FindByInstanceIDLocked(instanceID) != nullptr; }
};

TEST_F(RenderBufferManagerTest, NewTemporariesAreNamedHiddenAndNotYetCreated)
{
    // Size, colour format and depth all differ from the defaults of Get, so an argument lost on
    // the way would show in the checks below.
    RenderTexture* first = Get(64, 32, kRTFormatRGB565, kDepthFormat16, false, true);
    RenderTexture* second = Get();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_STREQ("TempBuffer 1", first->GetName());
    EXPECT_STREQ("TempBuffer 2", second->GetName());
    EXPECT_EQ(4, first->GetHideFlags());
    // A new temporary is not marked as made by a script, whatever the request.
    EXPECT_FALSE(first->IsCreatedFromScript());
    EXPECT_EQ(64, first->GetWidth());
    EXPECT_EQ(32, first->GetHeight());
    EXPECT_EQ(kRTFormatRGB565, first->GetColorFormat());
    EXPECT_EQ(kDepthFormat16, first->GetDepthFormat());
    EXPECT_EQ(kTexWrapClamp, first->GetWrapMode());
    EXPECT_FALSE(first->IsCreated());
    EXPECT_EQ(2u, Pool().GetTakenCount());
    EXPECT_EQ(0u, Pool().GetFreeCount());
    // Surfaces come with the first activation.
    ASSERT_TRUE(RenderTexture::SetActive(first));
    EXPECT_TRUE(first->IsCreated());
}

TEST_F(RenderBufferManagerTest, ReleasedAtFrameFIsReusedThroughFPlus15AndDestroyedAtFPlus16)
{
    // Moves the counter off its starting value, so the stamp of the release is compared with a
    // frame other than the first.
    for (int i = 0; i < 3; ++i)
        Pool().GarbageCollect();
    // Nothing is collected between this read and the release, so this is the frame the entry is
    // stamped with.
    const uint32_t released = Pool().GetFrameCounter();
    RenderTexture* rt = Get();
    const int id = rt->GetInstanceID();
    Pool().ReleaseTempBuffer(rt);
    EXPECT_EQ(1u, Pool().GetFreeCount());
    // Fifteen collections bring the entry to an age of exactly 15 frames, the last age at which it
    // is kept.
    for (uint32_t frame = released + 1; frame <= released + 15; ++frame)
        Pool().GarbageCollect();
    EXPECT_EQ(released + 15, Pool().GetFrameCounter());
    ASSERT_TRUE(IsLive(id));
    // Taken again at F + 15 and released then: its stamp is the new frame.
    RenderTexture* again = Get();
    EXPECT_EQ(rt, again);
    EXPECT_EQ(0u, Pool().GetFreeCount());
    Pool().ReleaseTempBuffer(again);
    // Ends 30 frames after the first release but only 15 after the second, so the texture survives
    // only if the second release renewed its stamp.
    for (int i = 0; i < 15; ++i)
        Pool().GarbageCollect();
    EXPECT_TRUE(IsLive(id));
    // The sixteenth collection takes the age past 15, and the texture itself is destroyed along
    // with its entry.
    Pool().GarbageCollect();
    EXPECT_FALSE(IsLive(id));
    EXPECT_EQ(0u, Pool().GetFreeCount());
}

TEST_F(RenderBufferManagerTest, OnlyAnEqualDescriptionIsReused)
{
    RenderTexture* rt = Get(64, 64, kRTFormatARGB32, kDepthFormat24);
    // Filter and wrap are set away from the defaults to show that they play no part in matching
    // and are reset on reuse.
    rt->SetFilterMode(kTexFilterNearest);
    rt->SetWrapMode(kTexWrapRepeat);
    Pool().ReleaseTempBuffer(rt);
    // Each row differs from the released texture in one property only, so a wrong match points to
    // the property that was not compared.
    struct Case
    {
        const char* name;
        int width, height, format;
        DepthBufferFormat depth;
        bool cube;
        int sRGB;
    } others[] = {
        {"width", 32, 64, kRTFormatARGB32, kDepthFormat24, false, kRTReadWriteDefault},
        {"height", 64, 32, kRTFormatARGB32, kDepthFormat24, false, kRTReadWriteDefault},
        {"colour format", 64, 64, kRTFormatRGB565, kDepthFormat24, false, kRTReadWriteDefault},
        {"depth format", 64, 64, kRTFormatARGB32, kDepthFormat16, false, kRTReadWriteDefault},
        {"cube", 64, 64, kRTFormatARGB32, kDepthFormat24, true, kRTReadWriteDefault},
    };
    for (const Case& c : others)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* other = Get(c.width, c.height, c.format, c.depth, c.cube, false, c.sRGB);
        ASSERT_NE(nullptr, other);
        EXPECT_NE(rt, other);
    }
    // The textures made in the loop stay taken, so the one free entry is still the texture
    // released at the start.
    EXPECT_EQ(1u, Pool().GetFreeCount());
    // Default is the device's format; the match gets default sampler
    // settings with clamp and the request's created-from-script flag.
    RenderTexture* match = Get(64, 64, kRTFormatDefault, kDepthFormat24, false, true);
    EXPECT_EQ(rt, match);
    EXPECT_EQ(kTexFilterBilinear, match->GetFilterMode());
    EXPECT_EQ(kTexWrapClamp, match->GetWrapMode());
    EXPECT_TRUE(match->IsCreatedFromScript());
    EXPECT_EQ(0u, Pool().GetFreeCount());
}

TEST_F(RenderBufferManagerTest, RequestsTheDeviceCannotServeGiveNull)
{
    // No camera is current, so a camera-sized request has nothing to take.
    EXPECT_EQ(nullptr, Get(-1, -1));
    EXPECT_EQ(nullptr, Get(0, 64));
    EXPECT_EQ(nullptr, Get(-1, 64, kRTFormatARGB32, kDepthFormat24, true));
    // A cube needs equal sides that are powers of two: 48 x 48 fails the second condition, 64 x 32
    // the first, and 32 x 32 below meets both.
    EXPECT_EQ(nullptr, Get(48, 48, kRTFormatARGB32, kDepthFormat24, true));
    EXPECT_EQ(nullptr, Get(64, 32, kRTFormatARGB32, kDepthFormat24, true));
    RenderTexture* cube = Get(32, 32, kRTFormatARGB32, kDepthFormat24, true);
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(kTexDimCUBE, cube->Dimension());
    // Only the cube is counted: a refused request leaves no taken entry behind.
    EXPECT_EQ(1u, Pool().GetTakenCount());
}

TEST_F(RenderBufferManagerTest, SRGBFollowsTheModeButNotForTheHDRFormat)
{
    // On GL ES the HDR default is the 32-bit default, so sRGB stays off for
    // ARGB32 whatever the mode; RGB565 keeps what the setter allows.
    RenderTexture* forced = Get(16, 16, kRTFormatRGB565, kDepthFormatNone, false, false, kRTReadWriteSRGB);
    RenderTexture* hdr = Get(16, 16, kRTFormatARGB32, kDepthFormatNone, false, false, kRTReadWriteSRGB);
    ASSERT_NE(nullptr, forced);
    ASSERT_NE(nullptr, hdr);
    EXPECT_FALSE(hdr->GetSRGBReadWrite());
    // Gamma space: the setter keeps sRGB off.
    EXPECT_FALSE(forced->GetSRGBReadWrite());
}

TEST_F(RenderBufferManagerTest, AForeignReleaseIsLoggedAndIgnored)
{
    RenderTexture& own = NewRenderTexture(16, 16);
    LogCapture log;
    Pool().ReleaseTempBuffer(&own);
    // Null is ignored without a message, as the single entry expected in the log shows.
    Pool().ReleaseTempBuffer(nullptr);
    ASSERT_EQ((std::vector<std::string>{"Attempting to release RenderTexture that were not gotten as a temp buffer"}),
              log.Messages());
    EXPECT_EQ(own.GetInstanceID(), log.Entries()[0].instanceID);
    EXPECT_EQ(0u, Pool().GetFreeCount());
    // Released twice: the second release is foreign.
    RenderTexture* rt = Get();
    Pool().ReleaseTempBuffer(rt);
    Pool().ReleaseTempBuffer(rt);
    // The same capture is still running, so this counts the foreign release above plus the second
    // release here.
    EXPECT_EQ(2u, log.Count());
    // The repeated release must not add a second free entry, or one texture could be handed to two
    // users.
    EXPECT_EQ(1u, Pool().GetFreeCount());
}

TEST_F(RenderBufferManagerTest, FreeEntriesComeFromTheirPool)
{
    // The memory pool is made on demand: there is none until the first release needs an entry.
    EXPECT_EQ(nullptr, Pool().GetFreeEntryPool());
    Pool().ReleaseTempBuffer(Get());
    const MemoryPool* pool = Pool().GetFreeEntryPool();
    ASSERT_NE(nullptr, pool);
    // One list node per entry (16 bytes with 32-bit pointers), 32 KB chunks.
    EXPECT_EQ(int(2 * sizeof(void*) + 8), pool->GetBlockSize());
    EXPECT_EQ(32768 / pool->GetBlockSize(), pool->GetBlocksPerChunk());
    EXPECT_EQ(1u, pool->GetChunkCount());
}

TEST_F(RenderBufferManagerTest, CleanupDestroysTakenAndFreeTextures)
{
    RenderTexture* taken = Get();
    RenderTexture* free = Get(32, 32);
    // Activation gives this texture real surfaces, so the byte count at the end shows that Cleanup
    // returned their memory. It is deactivated again before it goes back to the pool.
    ASSERT_TRUE(RenderTexture::SetActive(free));
    RenderTexture::SetActive(nullptr);
    const int takenID = taken->GetInstanceID();
    const int freeID = free->GetInstanceID();
    Pool().ReleaseTempBuffer(free);
    Pool().Cleanup();
    EXPECT_FALSE(IsLive(takenID));
    EXPECT_FALSE(IsLive(freeID));
    EXPECT_EQ(0u, Pool().GetTakenCount());
    EXPECT_EQ(0u, Pool().GetFreeCount());
    EXPECT_EQ(0, RenderTextureBytes());
}

TEST_F(RenderBufferManagerTest, ATemporaryDestroyedElsewhereIsSkipped)
{
    RenderTexture* rt = Get();
    Pool().ReleaseTempBuffer(rt);
    // Destroys the object behind the pool's back while its free entry still exists. The next
    // request has the same description and must not be given the dead texture.
    Object::DestroyLocked(rt);
    RenderTexture* fresh = Get();
    ASSERT_NE(nullptr, fresh);
    EXPECT_STREQ("TempBuffer 2", fresh->GetName());
    // Twenty collections go past the 15-frame limit, so the loop also covers ageing after the
    // texture has gone.
    for (int i = 0; i < 20; ++i)
        Pool().GarbageCollect();
    EXPECT_EQ(0u, Pool().GetFreeCount());
}
} // namespace
