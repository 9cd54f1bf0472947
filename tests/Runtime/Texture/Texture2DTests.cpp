/*
 * Checks how Texture2D stores, converts and uploads pixels against the calls and byte copies that
 * a recording device keeps. A typical test makes a texture with NewTexture(), changes or uploads
 * it, then compares CallsOf() with a string from UploadArguments(), or reads Device().uploads for
 * the bytes. Calls pile up until ClearCalls(), so tests clear them before they look at index 0 of
 * a later step. Master limit, anisotropy mode, colour space and quality hooks outlive a test:
 * TearDown() resets the first two, and tests that change the others put them back themselves.
 */
#include "TextureTestContext.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Texture/TextureServices.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Settings/QualityTargets.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/StringOperations.h"
#include "Support/LogCapture.h"

#include <cstring>

namespace
{
// "texture dimension dataSize width height format mipCount flags limit lightmap colorSpace"
std::string UploadArguments(TextureID texture, int dataSize, int width, int height, int format, int mipCount,
                            int flags, int limit = 0, int colorSpace = 0)
{
    return FormatString("%d 2 %d %d %d %d %d %d %d 0 %d", texture, dataSize, width, height, format, mipCount, flags,
                        limit, colorSpace);
}

TEST_F(TextureTest, InitStorageRefusesOutOfRangeSizesAndKeepsTheOldStorage)
{
    Texture2D& texture = NewTexture();
    // 10000 is the largest side that is accepted; the cases below try 10001 and -1 on either axis.
    // The storage made here must survive each refusal.
    ASSERT_TRUE(texture.InitStorage(10000, 1, kTexFormatAlpha8, 0, 1));
    EXPECT_EQ(10000, texture.PixelWidth());
    const uint8_t* storage = texture.GetRawImageData();
    struct Case
    {
        int width, height;
        TextureFormat format;
        // Null stands for a refusal that must log nothing, as in the last case, where both sides
        // are within range and just the byte total is too large.
        const char* message;
    } cases[] = {
        {10001, 1, kTexFormatAlpha8, "Texture has out of range widht / height"},
        {-1, 1, kTexFormatAlpha8, "Texture has out of range widht / height"},
        {1, -1, kTexFormatAlpha8, "Texture has out of range widht / height"},
        {1, 10001, kTexFormatAlpha8, "Texture has out of range widht / height"},
        {4, 4, 25, "TextureFormat is invalid!"},
        {4, 4, 0, "TextureFormat is invalid!"},
        // Too large for a 32-bit size: refused without a message.
        {10000, 10000, kTexFormatARGBFloat, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " format " << c.format);
        LogCapture log;
        EXPECT_FALSE(texture.InitStorage(c.width, c.height, c.format, Texture2D::kInitStorageMipChain, 2));
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message));
            // The textures' folder moved; its log lines keep their source name.
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ("Runtime/Graphics/Texture2D.cpp", log.Entries()[0].file);
        }
        else
            EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(storage, texture.GetRawImageData());
        EXPECT_EQ(10000, texture.PixelWidth());
        EXPECT_EQ(kTexFormatAlpha8, texture.GetTextureFormat());
    }
}

TEST_F(TextureTest, NonPowerOfTwoTexturesUploadAScaledAndAPaddedChain)
{
    // Each side rounds up to a power of two for the device, 100 to 128 and 60 to 64, and the texel
    // size follows the device size. The stored chain keeps the source size: 100, 50, 25, 12, 6, 3,
    // 1 gives 7 levels, against 8 for the 128-wide chain uploaded below.
    Texture2D& texture = NewTexture(100, 60, kTexFormatRGB24, true);
    EXPECT_EQ(128, texture.DeviceWidth());
    EXPECT_EQ(64, texture.DeviceHeight());
    EXPECT_FLOAT_EQ(1.0f / 128, texture.GetTexelSizeX());
    EXPECT_FLOAT_EQ(1.0f / 64, texture.GetTexelSizeY());
    EXPECT_EQ(7, texture.StoredMipCount());
    EXPECT_EQ(int(MipChainByteSize(100, 60, kTexFormatRGB24)), texture.GetCompleteImageSize());
    // A picture: red along x, green along y.
    ImageView level;
    ASSERT_TRUE(texture.GetImageView(0, 0, &level));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
        {
            uint8_t* p = level.GetRowPtr(y) + x * 3;
            // The largest values, 99 * 2 = 198 and 59 * 4 = 236, fit a byte, so the ramps do not
            // wrap and the filtered result can be checked against them.
            p[0] = uint8_t(x * 2);
            p[1] = uint8_t(y * 4);
            p[2] = 7;
        }
    texture.RebuildMipMap();

    texture.PostLoad(1);
    const int chain = int(MipChainByteSize(128, 64, kTexFormatRGB24));
    const std::vector<std::string> uploads = CallsOf("UploadTexture2D");
    ASSERT_EQ(2u, uploads.size());
    // Both uploads carry the byte size of the 128 x 64 chain, not of the stored one. The final 1
    // is the flags value of a first upload; the reupload at the end of the test has 0.
    EXPECT_EQ(UploadArguments(texture.GetTextureID(), chain, 128, 64, kTexFormatRGB24, 8, 1), uploads[0]);
    const TextureID unscaled = texture.UnscaledTextureId();
    EXPECT_NE(texture.GetTextureID(), unscaled);
    EXPECT_EQ(UploadArguments(unscaled, chain, 128, 64, kTexFormatRGB24, 8, 1), uploads[1]);
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_TRUE(texture.IsUnscaledInUse());
    // Both device textures get the sampler settings.
    const std::vector<std::string> params = CallsOf("SetTextureParams");
    ASSERT_EQ(2u, params.size());
    EXPECT_EQ(FormatString("%d 2 1 0 1 1", texture.GetTextureID()), params[0]);
    EXPECT_EQ(FormatString("%d 2 1 0 1 1", unscaled), params[1]);

    // The scaled level 0 is the picture stretched (filtered); the padded one
    // holds it unscaled in its lower-left corner, with the edges repeated.
    const std::vector<uint8_t>& scaled = Device().uploads[0].bytes;
    const std::vector<uint8_t>& padded = Device().uploads[1].bytes;
    auto at = [](const std::vector<uint8_t>& bytes, int x, int y) { return &bytes[size_t(y * 128 + x) * 3]; };
    // Source texel (99, 59) keeps its place and also fills the far corner (127, 63). Column 120
    // repeats column 99 of its row, and row 63 repeats row 59 of its column.
    EXPECT_EQ(0, std::memcmp(level.GetRowPtr(59) + 99 * 3, at(padded, 99, 59), 3));
    EXPECT_EQ(0, std::memcmp(level.GetRowPtr(59) + 99 * 3, at(padded, 127, 63), 3));
    EXPECT_EQ(0, std::memcmp(level.GetRowPtr(10) + 99 * 3, at(padded, 120, 10), 3));
    EXPECT_EQ(0, std::memcmp(level.GetRowPtr(59) + 20 * 3, at(padded, 20, 63), 3));
    EXPECT_EQ(0, at(scaled, 0, 0)[0]);
    // Stretching maps the far corner to the last source texel, red 198 and green 236, and column
    // 64 of 128 to about column 50, whose red is near 100. The tolerance of 2 leaves room for
    // filter rounding.
    EXPECT_NEAR(198, at(scaled, 127, 63)[0], 2);
    EXPECT_NEAR(236, at(scaled, 127, 63)[1], 2);
    EXPECT_NEAR(99, at(scaled, 64, 0)[0], 2);

    // A second post-load while uploaded reuploads only without mode bit 1.
    Device().ClearCalls();
    texture.PostLoad(3);
    EXPECT_EQ(0, Device().CountCalls("UploadTexture2D"));
    texture.PostLoad(1);
    EXPECT_EQ(UploadArguments(texture.GetTextureID(), chain, 128, 64, kTexFormatRGB24, 8, 0), CallsOf("UploadTexture2D")[0]);
}

TEST_F(TextureTest, CompressedNonPowerOfTwoTexturesPadTheirBlocksAndScaleWhatTheyCanDecode)
{
    // 6 x 6 DXT1: no decoder of ours scales DXT, so the scaled RGBA32 chain is
    // transparent black (never old heap bytes); the padded chain holds the
    // blocks in the first block rows, zeros after them.
    Texture2D& texture = NewTexture(6, 6, kTexFormatDXT1, false);
    for (int i = 0; i < texture.GetCompleteImageSize(); ++i)
        texture.GetRawImageData()[i] = uint8_t(0x40 + i);
    texture.UploadToDevice(false);
    ASSERT_EQ(2u, Device().uploads.size());
    const UploadCapturingDevice::Upload& scaled = Device().uploads[0];
    const UploadCapturingDevice::Upload& padded = Device().uploads[1];
    EXPECT_EQ(kTexFormatRGBA32, scaled.format);
    EXPECT_EQ(std::vector<uint8_t>(8 * 8 * 4, 0), scaled.bytes);
    EXPECT_EQ(kTexFormatDXT1, padded.format);
    // Six texels take two 4 x 4 blocks per side, as do eight, so the source and the padded level
    // are both 2 * 2 * 8 = 32 bytes, and no zero blocks follow at this size.
    ASSERT_EQ(32u, padded.bytes.size());
    EXPECT_EQ(0, std::memcmp(texture.GetRawImageData(), padded.bytes.data(), 32));

    // PVRTC levels decode, so their scaled chain holds colours.
    Texture2D& pvrtc = NewTexture(8, 8, kTexFormatPVRTC_RGB4, false);
    std::memset(pvrtc.GetRawImageData(), 0xFF, 32);
    Device().uploads.clear();
    pvrtc.UploadToDevice(false);
    ASSERT_EQ(1u, Device().uploads.size());
    EXPECT_EQ(kTexFormatPVRTC_RGB4, Device().uploads[0].format);
}

TEST_F(TextureTest, PowerOfTwoTexturesUploadTheirOwnChainWithTheMasterLimit)
{
    Texture2D& texture = NewTexture(64, 16, kTexFormatRGBA32, true);
    // The limit reaches the device as an argument of its own, while size and mip count still
    // describe the whole chain: 64, 32, 16, 8, 4, 2, 1 is 7 levels.
    Texture::SetMasterTextureLimit(2, false);
    texture.UploadToDevice(false);
    ASSERT_EQ(1u, CallsOf("UploadTexture2D").size());
    EXPECT_EQ(UploadArguments(texture.GetTextureID(), texture.GetCompleteImageSize(), 64, 16, kTexFormatRGBA32, 7, 1, 2),
              CallsOf("UploadTexture2D")[0]);
    EXPECT_EQ(texture.GetTextureID(), texture.UnscaledTextureId());
    EXPECT_FLOAT_EQ(1.0f / 64, texture.GetTexelSizeX());

    // The colour space reaches the device only in linear rendering.
    texture.SetStoredColorSpace(1);
    Device().ClearCalls();
    texture.UploadToDevice(false);
    // The device texture exists by now, so flags drop to 0; passing true to UploadToDevice() below
    // brings back 1.
    EXPECT_EQ(UploadArguments(texture.GetTextureID(), texture.GetCompleteImageSize(), 64, 16, kTexFormatRGBA32, 7, 0, 2, 0),
              CallsOf("UploadTexture2D")[0]);
    SetActiveColorSpace(kLinearColorSpace);
    Device().ClearCalls();
    texture.UploadToDevice(true);
    // TearDown() does not reset the active colour space, so it goes back before the expectation
    // runs.
    SetActiveColorSpace(kGammaColorSpace);
    EXPECT_EQ(UploadArguments(texture.GetTextureID(), texture.GetCompleteImageSize(), 64, 16, kTexFormatRGBA32, 7, 1, 2, 1),
              CallsOf("UploadTexture2D")[0]);

    // A master limit change with reload uploads every texture again.
    Device().ClearCalls();
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(1, Device().CountCalls("DeleteTexture"));
    EXPECT_EQ(UploadArguments(texture.GetTextureID(), texture.GetCompleteImageSize(), 64, 16, kTexFormatRGBA32, 7, 1, 1),
              CallsOf("UploadTexture2D")[0]);
    Device().ClearCalls();
    Texture::SetMasterTextureLimit(1, true);
    EXPECT_EQ(0, Device().CountCalls("UploadTexture2D"));
}

TEST_F(TextureTest, UploadWithoutPixelsLogsAndNonReadableTexturesDropThem)
{
    Texture2D& empty = NewTexture();
    LogCapture log;
    empty.UploadToDevice(false);
    EXPECT_TRUE(log.Contains("No Texture memory available to upload"));
    EXPECT_EQ(0, Device().CountCalls("UploadTexture2D"));
    // Mode 0 and 4 without pixels do nothing, quietly.
    log.Clear();
    empty.PostLoad(0);
    empty.PostLoad(4);
    EXPECT_EQ(0u, log.Count());

    Texture2D& texture = NewTexture(4, 4, kTexFormatRGB24, true);
    // An upload of a non-readable texture frees the CPU copy once the device has the pixels, so
    // the pointer is null and the size 0 although the texture counts as uploaded.
    texture.SetIsReadable(false);
    texture.UploadToDevice(false);
    EXPECT_EQ(nullptr, texture.GetRawImageData());
    EXPECT_EQ(0, texture.GetCompleteImageSize());
    EXPECT_TRUE(texture.IsUploaded());
}

TEST_F(TextureTest, ApplyWithNoLongerReadableRebuildsUploadsAndFreesTheCopy)
{
    Texture2D& texture = NewTexture(2, 2, kTexFormatRGB24, true);
    ImageView level0;
    ASSERT_TRUE(texture.GetImageView(0, 0, &level0));
    std::memset(level0.GetImageData(), 200, 12);
    // One texel is 100 and three are 200, so the mean is (100 + 3 * 200) / 4 = 175. Level 0 takes
    // 2 * 2 * 3 = 12 bytes, which puts the first byte of level 1 at index 12.
    std::memset(level0.GetImageData(), 100, 3);
    // The mips must be rebuilt and uploaded before the CPU copy goes, since nothing could be
    // rebuilt afterwards.
    texture.Apply(true, true);
    // The 1 x 1 level is the mean of the four texels.
    ASSERT_EQ(1u, Device().uploads.size());
    EXPECT_EQ(175, Device().uploads[0].bytes[12]);
    EXPECT_FALSE(texture.IsReadable());
    EXPECT_TRUE(texture.IsUnreloadable());
    EXPECT_EQ(nullptr, texture.GetRawImageData());

    LogCapture log;
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), texture.GetPixel(0, 0, 0));
    EXPECT_TRUE(log.Contains("Texture 'Test' is not readable, the texture memory can not be accessed from scripts. "
                             "You can make the texture readable in the Texture Import Settings."));
    // Unreloadable: no reupload from anywhere.
    Device().ClearCalls();
    texture.ReuploadToDevice();
    EXPECT_EQ(0, Device().CountCalls("UploadTexture2D"));

    Texture2D& readable = NewTexture("Readable");
    log.Clear();
    readable.GetPixel(0, 0, 0);
    EXPECT_TRUE(log.Contains("Texture 'Readable' has no data"));
}

TEST_F(TextureTest, AnisotropyFollowsTheGlobalModeAndTheFilter)
{
    Texture2D& texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    // Takes the anisotropy from the last recorded SetTextureParams. One texture is alive in this
    // test, so that call belongs to it even after a change of the global mode.
    auto lastAniso = [&] {
        const std::vector<std::string> params = CallsOf("SetTextureParams");
        EXPECT_FALSE(params.empty());
        int id, dim, filter, wrap, aniso, mips;
        std::sscanf(params.back().c_str(), "%d %d %d %d %d %d", &id, &dim, &filter, &wrap, &aniso, &mips);
        return aniso;
    };
    texture.SetAnisoLevel(5);
    EXPECT_EQ(1, lastAniso()); // mode 0: limits 1 and 1
    Texture::SetAnisotropicFiltering(kAnisotropicEnable);
    EXPECT_EQ(5, lastAniso()); // every live texture applies its settings
    texture.SetAnisoLevel(40);
    EXPECT_EQ(16, lastAniso());
    Texture::SetAnisotropicFiltering(kAnisotropicForceEnable);
    // Forcing raises level 1 to 9, but level 0 still comes out as 1, and so does level 3 once the
    // filter is nearest.
    texture.SetAnisoLevel(1);
    EXPECT_EQ(9, lastAniso());
    texture.SetAnisoLevel(0);
    EXPECT_EQ(1, lastAniso());
    texture.SetAnisoLevel(3);
    texture.SetFilterMode(kTexFilterNearest);
    EXPECT_EQ(1, lastAniso());

    // The same value applies nothing.
    Device().ClearCalls();
    texture.SetFilterMode(kTexFilterNearest);
    texture.SetWrapMode(0);
    texture.SetMipMapBias(0.0f);
    EXPECT_EQ(0, Device().CountCalls("SetTextureParams"));

    LogCapture log;
    // Limits outside 1 to 16 are reported through asserts that only log, and both values are
    // stored as given.
    SetAnisotropyLimits(0, 17);
    EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
    EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
    EXPECT_EQ(kAssertMode, log.Entries()[0].mode);
    EXPECT_EQ(0, GetUserMinAniso());
    EXPECT_EQ(17, GetUserMaxAniso());
}

TEST_F(TextureTest, SamplerSettingsClampAndMipBiasReachTheEnvironments)
{
    Texture2D& texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    ShaderLang::TexEnv env;
    // The environment is bound before the setters run, so the values read from it show that the
    // texture passes later changes on to the environments using it.
    env.SetTexture(texture.GetTextureID(), texture.Dimension(), &texture, nullptr);
    texture.SetMipMapBias(-1.5f);
    EXPECT_EQ(-1.5f, env.GetMipBias());
    texture.SetUVScale(0.5f, 0.25f);
    EXPECT_EQ(0.25f, env.GetUVScaleY());
    texture.SetFilterMode(7);
    texture.SetWrapMode(-3);
    texture.CheckConsistency();
    EXPECT_EQ(kTexFilterTrilinear, texture.GetFilterMode());
    EXPECT_EQ(kTexWrapRepeat, texture.GetWrapMode());
    texture.Reset();
    EXPECT_EQ(kTexFilterBilinear, texture.GetFilterMode());
    EXPECT_EQ(0.0f, texture.GetMipBias());
}

TEST_F(TextureTest, QualityLevelsAndDeviceResetsReachTheTextures)
{
    // Connects the quality targets and the device's resource owners to the textures. The two lines
    // at the end undo this, or the hooks would reach into later tests.
    InstallTextureServices();
    Texture2D& texture = NewTexture(4, 4, kTexFormatRGBA32, false);
    GetQualityTargets().SetAnisotropicFiltering(kAnisotropicForceEnable);
    EXPECT_EQ(kAnisotropicForceEnable, Texture::GetAnisotropicFiltering());
    GetQualityTargets().SetMasterTextureLimit(1, false);
    EXPECT_EQ(1, Texture::GetMasterTextureLimit());

    texture.UploadToDevice(false);
    Device().ClearCalls();
    Device().RecreateResources();
    EXPECT_EQ(1, Device().CountCalls("DeleteTexture"));
    // Recreating the resources deletes the old device texture, so the upload starts over with
    // flags 1: 4 * 4 * 4 = 64 bytes, one level, and the limit 1 set through the quality targets.
    EXPECT_EQ(UploadArguments(texture.GetTextureID(), 64, 4, 4, kTexFormatRGBA32, 1, 1, 1), CallsOf("UploadTexture2D")[0]);

    SetQualityTargets(nullptr);
    GetGfxDeviceResourceOwners().reuploadTextures = nullptr;
}

TEST_F(TextureTest, ScriptTexturesAreUploadedOrDestroyed)
{
    vector_labeled<int> before;
    // Counted first to show that the refused 20000-wide request leaves no half-made object behind.
    const int count = Object::FindAllDerivedObjects(ClassID::Texture2D, &before, false);
    LogCapture log;
    EXPECT_EQ(nullptr, Texture2D::CreateForScripting(20000, 4, kTexFormatRGBA32, false, false));
    EXPECT_EQ(count, Object::FindAllDerivedObjects(ClassID::Texture2D, nullptr, false));

    // Sides 8, 4, 2, 1 make 4 levels. With the last argument false the stored colour space is 1;
    // with true it is 0.
    Texture2D* texture = Texture2D::CreateForScripting(8, 4, kTexFormatRGB24, true, false);
    ASSERT_NE(nullptr, texture);
    EXPECT_LT(texture->GetInstanceID(), 0);
    EXPECT_EQ(1, texture->GetStoredColorSpace());
    EXPECT_TRUE(texture->IsUploaded());
    EXPECT_EQ(4, texture->StoredMipCount());
    Texture2D* linear = Texture2D::CreateForScripting(8, 4, kTexFormatRGB24, false, true);
    EXPECT_EQ(0, linear->GetStoredColorSpace());
}

// Hands the texture list to the loading thread. It owns nothing: TearDown() destroys the textures,
// and the list must be complete before the thread starts.
struct QueueLoader
{
    std::vector<Texture2D*> textures;
};

void* QueueFromLoadingThread(void* userData)
{
    for (Texture2D* texture : static_cast<QueueLoader*>(userData)->textures)
        texture->PostLoadThreaded();
    return nullptr;
}

TEST_F(TextureTest, QueuedUploadsRunOnTheMainThreadOnceEach)
{
    QueueLoader loader;
    // Even entries take 512 * 256 * 4 bytes, or 512 KB, and odd ones 4 KB, so the queue gets a mix
    // of large and small uploads.
    for (int i = 0; i < 40; ++i)
        loader.textures.push_back(&NewTexture(i % 2 == 0 ? 512 : 4, 256, kTexFormatRGBA32, false));
    Thread thread;
    thread.Run(&QueueFromLoadingThread, &loader);
    while (thread.IsRunning())
        Texture2D::UploadQueuedTextures();
    thread.WaitForExit();
    // Entries queued after the loop's last pass, just before the thread ended, are picked up here;
    // without this call the count could fall short of 40.
    Texture2D::UploadQueuedTextures();
    EXPECT_EQ(40, Device().CountCalls("UploadTexture2D"));
    for (Texture2D* texture : loader.textures)
        EXPECT_TRUE(texture->IsUploaded());

    // A queued texture that goes before the main thread gets to it is forgotten.
    Device().ClearCalls();
    Texture2D& doomed = NewTexture(4, 4, kTexFormatRGBA32, false);
    Texture2D& kept = NewTexture(4, 4, kTexFormatRGBA32, false);
    doomed.PostLoadThreaded();
    kept.PostLoadThreaded();
    // The queue must drop its entry when the texture dies, or the next drain would use a destroyed
    // object. The single upload left is that of kept.
    Object::DestroyLocked(&doomed);
    Texture2D::UploadQueuedTextures();
    ASSERT_EQ(1, Device().CountCalls("UploadTexture2D"));
    EXPECT_TRUE(kept.IsUploaded());
}
} // namespace
