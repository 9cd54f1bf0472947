// RenderTexture on the OpenGL ES 2.0 device on Mesa: drawing into one and
// sampling it, creation and its refusals, sanitising, the setters, release,
// the memory estimate, grabs and the stored form.

#include "RenderTextureTestContext.h"

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/TextureServices.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"
#include "opengles20/Support/GLCallRecorder.h"

#include <functional>

namespace
{
// Takes render textures through their whole life on the device: described by setters, given
// surfaces by Create or by activation, drawn into, sampled, grabbed, released and stored. Tests
// mostly start from NewRenderTexture, which leaves the texture without surfaces, and compare the
// object's state with what the device shows: pixels, viewport, memory statistics, GL calls or log
// messages. Many edit the global capability record to reach a refusal or an optional path, and the
// fixture restores it afterwards. Order matters, because the setters for size, format and mode are
// refused while surfaces exist: a texture is described first and created after.
TEST_F(RenderTextureTest, DrawnIntoThenSampledOnAQuadOfTheBackBuffer)
{
    RenderTexture& rt = NewRenderTexture(64, 64);
    // Nearest filtering keeps the red and green halves from blending where they meet.
    rt.SetFilterMode(kTexFilterNearest);
    ASSERT_TRUE(RenderTexture::SetActive(&rt));
    EXPECT_TRUE(rt.IsCreated());
    EXPECT_EQ(&rt, RenderTexture::GetActive());
    int viewport[4];
    Device().GetViewport(viewport);
    EXPECT_EQ((std::vector<int>{0, 0, 64, 64}), std::vector<int>(viewport, viewport + 4));
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    // Covers x from 0 to 1 in clip space, the right half of the target, so the left half keeps the
    // red of the clear.
    DrawQuad(0.0f, -1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    // Activating it again changes nothing.
    EXPECT_FALSE(RenderTexture::SetActive(&rt));

    ASSERT_TRUE(RenderTexture::SetActive(nullptr));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    Device().GetViewport(viewport);
    EXPECT_EQ((std::vector<int>{0, 0, kWidth, kHeight}), std::vector<int>(viewport, viewport + 4));
    // A colour found nowhere in the texture, so a pixel that the full-screen draw missed would
    // fail the checks below.
    ClearTo(0.0f, 0.0f, 0.25f, 1.0f);
    DrawTextureFullScreen(rt);
    const std::vector<uint8_t> frame = Capture();
    EXPECT_EQ(kRed, PixelAt(frame, kWidth / 4, kHeight / 2));
    EXPECT_EQ(kGreen, PixelAt(frame, kWidth * 3 / 4, kHeight / 2));
    // Opposite corners show that the draw reaches the edges of the back buffer.
    EXPECT_EQ(kRed, PixelAt(frame, 0, 0));
    EXPECT_EQ(kGreen, PixelAt(frame, kWidth - 1, kHeight - 1));
}

TEST_F(RenderTextureTest, CreateRefusesWhatTheDeviceCannotMake)
{
    // An oversized power-of-two texture is halved until it fits, and no side goes below 4. With a
    // maximum of 256, 1024 x 8 becomes 512 x 4 and then 256 x 4. With a maximum of 3, an 8 x 8
    // texture can never fit, so it is refused. A size such as 300 x 200, not a power of two, is
    // refused without halving.
    struct Case
    {
        const char* name;
        int width, height;
        bool cube;
        int colorFormat;
        std::function<void()> caps;
        const char* message; // null: created
        int createdWidth, createdHeight;
    } cases[] = {
        {"zero size", 0, 16, false, kRTFormatARGB32, [] {}, "width & height must be larger than 0", 0, 0},
        {"cube not a power of two", 100, 100, true, kRTFormatARGB32, [] {},
         "cube maps must be power of two and width must match height", 0, 0},
        {"too large and not a power of two", 300, 200, false, kRTFormatARGB32,
         [] { gGraphicsCaps.maxRenderTextureSize = 256; }, "requested size is too large.", 0, 0},
        {"too large, halved", 512, 512, false, kRTFormatARGB32, [] { gGraphicsCaps.maxRenderTextureSize = 256; },
         nullptr, 256, 256},
        {"halved, each side not below 4", 1024, 8, false, kRTFormatARGB32,
         [] { gGraphicsCaps.maxRenderTextureSize = 256; }, nullptr, 256, 4},
        {"maximum of 3", 8, 8, false, kRTFormatARGB32, [] { gGraphicsCaps.maxRenderTextureSize = 3; },
         "maxRenderTextureSize is too small", 0, 0},
        {"unsupported format", 16, 16, false, kRTFormatRGB565,
         [] { gGraphicsCaps.supportsRenderTextureFormat[kRTFormatRGB565] = false; }, "format unsupported.", 0, 0},
        {"reserved format", 16, 16, false, kRTFormatReserved8, [] {}, "format unsupported.", 0, 0},
        {"no non-power-of-two targets", 100, 60, false, kRTFormatARGB32, [] { gGraphicsCaps.npot = kNPOTNone; },
         "non-power-of-two sizes not supported.", 0, 0},
        {"no cube targets", 32, 32, true, kRTFormatARGB32, [] { gGraphicsCaps.hasRenderToCubemap = false; },
         "cubemap not supported.", 0, 0},
        {"depth cube", 32, 32, true, kRTFormatDepth,
         [] { gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true; }, "cubemap not supported.", 0, 0},
    };
    const GraphicsCaps probed = gGraphicsCaps;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each row starts from the probed record, so a limit set for one row does not leak into
        // the next.
        gGraphicsCaps = probed;
        c.caps();
        // Made at a valid size first, because the helper runs PostLoad, which raises a zero size
        // to 1 and squares a cube. The setters that follow put in the raw values Create has to
        // judge.
        RenderTexture& rt = NewRenderTexture(16, 16, c.colorFormat);
        rt.SetCubemap(c.cube);
        rt.SetWidth(c.width);
        rt.SetHeight(c.height);
        const int bytes = RenderTextureBytes();
        LogCapture log;
        const bool created = rt.Create();
        EXPECT_EQ(c.message == nullptr, created);
        EXPECT_EQ(created, rt.IsCreated());
        if (c.message != nullptr)
        {
            ASSERT_EQ(1u, log.Count());
            EXPECT_EQ(std::string("RenderTexture.Create failed: ") + c.message, log.Messages()[0]);
            // A refused creation must leave the memory statistics as they were.
            EXPECT_EQ(bytes, RenderTextureBytes());
            continue;
        }
        EXPECT_EQ(0u, log.Count());
        EXPECT_EQ(c.createdWidth, rt.GetWidth());
        EXPECT_EQ(c.createdHeight, rt.GetHeight());
        // The surface is made at the reduced size too, not just reported so by the texture.
        EXPECT_EQ(c.createdWidth, rt.GetColorSurfaceHandle()->width);
        rt.Release();
    }
}

TEST_F(RenderTextureTest, CreateFailsQuietlyWhenOffAndLoudlyWhenTheDeviceMakesNothing)
{
    RenderTexture& rt = NewRenderTexture(16, 16);
    LogCapture log;
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(RenderTexture::IsEnabled());
    EXPECT_FALSE(rt.Create());
    EXPECT_EQ(0u, log.Count());
    // Activating it falls back to the back buffer.
    EXPECT_TRUE(RenderTexture::SetActive(&rt));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    RenderTexture::SetEnabled(true);

    // A device that makes no surfaces takes over, so Create gets past its own checks and fails at
    // the device.
    RecordingGfxDevice recording;
    SetGfxDevice(&recording);
    EXPECT_FALSE(rt.Create());
    // The real device goes back before the recording one leaves scope; the clean-up after the test
    // needs it as well.
    SetGfxDevice(&Device());
    // The capture has run since the start, so this single message also confirms that the attempts
    // made while switched off logged nothing.
    EXPECT_EQ((std::vector<std::string>{"RenderTexture.Create failed"}), log.Messages());
    EXPECT_EQ(rt.GetInstanceID(), log.Entries()[0].instanceID);
    EXPECT_FALSE(rt.IsCreated());
}

TEST_F(RenderTextureTest, PostLoadSanitises)
{
    // Repeat wrapping survives only on power-of-two sizes: 128 x 64 keeps it and 100 x 100 does
    // not. Depth formats lose both mips and repeat. A 64 x 32 cube takes its width for both sides,
    // and sizes of 0 and -5 both rise to 1.
    struct Case
    {
        const char* name;
        int width, height, colorFormat, wrapMode;
        bool cube, mipMap;
        int expectedWidth, expectedHeight, expectedWrap;
        bool expectedMipMap;
    } cases[] = {
        {"repeat on 100 x 100 becomes clamp", 100, 100, kRTFormatARGB32, kTexWrapRepeat, false, false, 100, 100,
         kTexWrapClamp, false},
        {"repeat on a power of two stays", 128, 64, kRTFormatARGB32, kTexWrapRepeat, false, true, 128, 64,
         kTexWrapRepeat, true},
        {"depth format: no mips, clamp", 64, 64, kRTFormatDepth, kTexWrapRepeat, false, true, 64, 64, kTexWrapClamp,
         false},
        {"shadow map: no mips", 64, 64, kRTFormatShadowMap, kTexWrapClamp, false, true, 64, 64, kTexWrapClamp, false},
        {"cube map square", 64, 32, kRTFormatARGB32, kTexWrapClamp, true, false, 64, 64, kTexWrapClamp, false},
        {"sizes at least 1", 0, -5, kRTFormatARGB32, kTexWrapClamp, false, false, 1, 1, kTexWrapClamp, false},
    };
    gGraphicsCaps.hasRenderTextureFlagA = true; // mips allowed, so that only the format turns them off
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The helper has already sanitised the texture once, so the row's raw values are set again
        // before the PostLoad under test.
        RenderTexture& rt = NewRenderTexture(c.width, c.height, c.colorFormat);
        rt.SetCubemap(c.cube);
        rt.SetMipMap(c.mipMap);
        rt.SetWidth(c.width);
        rt.SetHeight(c.height);
        rt.SetWrapMode(c.wrapMode);
        rt.PostLoad(0);
        EXPECT_EQ(c.expectedWidth, rt.GetWidth());
        EXPECT_EQ(c.expectedHeight, rt.GetHeight());
        EXPECT_EQ(c.expectedWrap, rt.GetWrapMode());
        EXPECT_EQ(c.expectedMipMap, rt.GetMipMap());
        // The texel size follows the sanitised width: 100 gives 0.01, and the width of 0 raised to
        // 1 gives 1.
        EXPECT_FLOAT_EQ(1.0f / float(c.expectedWidth), rt.GetTexelSizeX());
        EXPECT_FLOAT_EQ(1.0f, rt.GetUVScaleX());
    }
}

TEST_F(RenderTextureTest, DefaultFormatIsStoredAsTheDevicesAndDepthFormatsDropAnisotropy)
{
    RenderTexture& rt = NewRenderTexture(32, 32, kRTFormatDefault);
    // The placeholder is resolved when the format is set, so later code reads a real format and
    // never has to handle the default value.
    EXPECT_EQ(Device().GetDefaultRTFormat(), rt.GetColorFormat());
    EXPECT_NE(kRTFormatDefault, rt.GetColorFormat());
    // Anisotropy is set while the format is still a colour one; the change to depth then has
    // something to clear.
    rt.SetAnisoLevel(4);
    rt.SetColorFormat(kRTFormatDepth);
    EXPECT_EQ(0, rt.GetAnisoLevel());
    // No device mips: a mip request is turned off and not refused.
    rt.SetMipMap(true);
    EXPECT_FALSE(rt.GetMipMap());
}

TEST_F(RenderTextureTest, SettersAreRefusedOnceSurfacesExist)
{
    RenderTexture& rt = NewRenderTexture(32, 32);
    ASSERT_TRUE(rt.Create());
    // Mips are allowed here so that the request in the table is not simply turned off for want of
    // device support.
    gGraphicsCaps.hasRenderTextureFlagA = true;
    // The sizes, formats, mip mode and cube mode requested differ from the current ones, so a
    // setter that logged its refusal but still stored the value would be caught after the loop.
    struct Case
    {
        const char* message;
        std::function<void()> set;
    } cases[] = {
        {"Resizing of render texture that is loaded not supported!", [&] { rt.SetWidth(64); }},
        {"Resizing of render texture that is loaded not supported!", [&] { rt.SetHeight(64); }},
        {"Changing format of render texture that is loaded not supported!", [&] { rt.SetColorFormat(kRTFormatRGB565); }},
        {"Setting depth of render texture that is loaded not supported!", [&] { rt.SetDepthFormat(kDepthFormat16); }},
        {"Setting mipmap mode of render texture that is loaded not supported!", [&] { rt.SetMipMap(true); }},
        {"Setting cubemap mode of render texture that is loaded not supported!", [&] { rt.SetCubemap(true); }},
        {"Changing srgb mode of render texture that is loaded not supported!", [&] { rt.SetSRGBReadWrite(true); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // A fresh capture for each row: every setter must log its own message, and that one only.
        LogCapture log;
        c.set();
        EXPECT_EQ((std::vector<std::string>{c.message}), log.Messages());
    }
    EXPECT_EQ(32, rt.GetWidth());
    EXPECT_EQ(32, rt.GetHeight());
    EXPECT_EQ(kRTFormatARGB32, rt.GetColorFormat());
    EXPECT_EQ(kDepthFormat24, rt.GetDepthFormat());
    EXPECT_FALSE(rt.GetMipMap());
    EXPECT_FALSE(rt.IsCubemap());
    // Released, the setters work again.
    rt.Release();
    rt.SetWidth(64);
    EXPECT_EQ(64, rt.GetWidth());
}

TEST_F(RenderTextureTest, ReleasingTheActiveTextureLogsAndClearsIt)
{
    RenderTexture& rt = NewRenderTexture(32, 32);
    ASSERT_TRUE(RenderTexture::SetActive(&rt));
    LogCapture log;
    // Releasing the active texture is allowed but noisy: it is reported, and the back buffer
    // becomes the target before the surfaces go.
    rt.Release();
    EXPECT_TRUE(log.Contains("Releasing render texture that is set to be RenderTexture.active!"));
    EXPECT_TRUE(log.Contains("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    EXPECT_FALSE(rt.IsCreated());
    // The device must have let go of the surface as well, or it would keep drawing into one that
    // no longer exists.
    EXPECT_EQ(nullptr, Device().GetActiveRenderColorSurface(0));
    // The object lives on and can be made again.
    EXPECT_TRUE(rt.Create());
}

TEST_F(RenderTextureTest, MemoryEstimateEntersAndLeavesTheStatistics)
{
    // The sum is pixels times colour plus depth bytes. ARGB32 with 24-bit depth counts 4 + 4
    // bytes, so 64 x 64 gives 32768. RGB565 with 16-bit depth counts 2 + 2, so 32 x 16 gives 2048.
    // A cube counts six faces: 16 * 16 * 4 * 6 = 6144. Mips add a third, rounded down: 8192 + 2730
    // = 10922.
    struct Case
    {
        const char* name;
        int width, height, colorFormat, depthFormat;
        bool cube, mips;
        int bytes;
    } cases[] = {
        {"ARGB32 with 24-bit depth", 64, 64, kRTFormatARGB32, kDepthFormat24, false, false, 64 * 64 * 8},
        {"RGB565 with 16-bit depth", 32, 16, kRTFormatRGB565, kDepthFormat16, false, false, 32 * 16 * 4},
        {"cube without depth", 16, 16, kRTFormatARGB32, kDepthFormatNone, true, false, 16 * 16 * 4 * 6},
        {"mips add a third", 64, 64, kRTFormatARGB4444, kDepthFormatNone, false, true, 8192 + 8192 / 3},
    };
    gGraphicsCaps.hasRenderTextureFlagA = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture& rt = NewRenderTexture(c.width, c.height, c.colorFormat, c.depthFormat);
        rt.SetCubemap(c.cube);
        rt.SetMipMap(c.mips);
        EXPECT_EQ(c.bytes, rt.GetRenderTextureMemorySize());
        EXPECT_EQ(int(sizeof(RenderTexture)) + c.bytes, rt.GetObjectMemorySize());
        const int before = RenderTextureBytes();
        // Anything Create prints is captured and dropped, which keeps it out of the test output.
        testing::internal::CaptureStdout();
        ASSERT_TRUE(rt.Create());
        testing::internal::GetCapturedStdout();
        // The statistics must move by exactly the estimate, and back by the same amount on
        // release, or the total would drift as textures come and go.
        EXPECT_EQ(before + c.bytes, RenderTextureBytes());
        rt.Release();
        EXPECT_EQ(before, RenderTextureBytes());
    }
    // A native depth texture has no colour pixels.
    gGraphicsCaps.hasNativeDepthTexture = true;
    RenderTexture& depth = NewRenderTexture(32, 32, kRTFormatDepth, kDepthFormat16);
    // Only the two depth bytes per pixel count: 32 * 32 * 2 = 2048.
    EXPECT_EQ(32 * 32 * 2, depth.GetRenderTextureMemorySize());
}

TEST_F(RenderTextureTest, NativeDepthTextureBacksTheDepthSurface)
{
    // Both capabilities are forced on, so the native depth path runs whatever the device reported.
    gGraphicsCaps.hasNativeDepthTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    RenderTexture& rt = NewRenderTexture(32, 32, kRTFormatDepth, kDepthFormat24);
    ASSERT_TRUE(rt.Create());
    // The colour side is a plain renderbuffer that cannot be sampled, while the texture's own ID
    // backs the depth surface. Sampling this render texture therefore reads depth.
    EXPECT_EQ(0, rt.GetColorSurfaceHandle()->textureID);
    EXPECT_NE(0u, rt.GetColorSurfaceHandle()->renderbuffer);
    EXPECT_EQ(rt.GetTextureID(), rt.GetDepthSurfaceHandle()->textureID);
    // The flag concerns the separate second texture, which is not needed when the main one already
    // holds the depth.
    EXPECT_FALSE(rt.IsDepthTextureInUse());

    // A colour texture with depth gets the second texture as readable depth.
    RenderTexture& color = NewRenderTexture(32, 32, kRTFormatARGB32, kDepthFormat16);
    ASSERT_TRUE(color.Create());
    EXPECT_EQ(color.GetTextureID(), color.GetColorSurfaceHandle()->textureID);
    EXPECT_EQ(color.GetDepthTextureID(), color.GetDepthSurfaceHandle()->textureID);
    EXPECT_TRUE(color.IsDepthTextureInUse());
    ASSERT_TRUE(RenderTexture::SetActive(&color));
    // Asks the driver itself whether this pairing of colour texture and depth texture can be drawn
    // into.
    EXPECT_EQ(uint32_t(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
}

TEST_F(RenderTextureTest, GrabPixelsCopiesAScreenRectangle)
{
    RenderTexture& rt = NewRenderTexture(64, 64);
    ASSERT_TRUE(RenderTexture::SetActive(&rt));
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    RenderTexture::SetActive(nullptr);
    // The texture holds red and the screen green, so each pixel read later tells whether it was
    // copied or left alone.
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);

    const int switches = Device().GetFrameStats().renderTargetSwitches;
    {
        GLCallRecorder gl;
        // A negative x shortens the width; the height is cut to the texture's.
        rt.GrabPixels(-8, 10, 64, 100);
        ASSERT_EQ(1u, gl.Count("glCopyTexSubImage2D"));
        // After target, level and the offset in the texture come the screen x and y, then the
        // size. An x of -8 with width 64 becomes x 0 with width 56, and the height of 100 is cut
        // to 64.
        EXPECT_EQ((std::vector<double>{GL_TEXTURE_2D, 0, 0, 0, 0, 10, 56, 64}), gl.Find("glCopyTexSubImage2D")[0].args);
    }
    // The grab counts as one render-target switch in the frame statistics.
    EXPECT_EQ(switches + 1, Device().GetFrameStats().renderTargetSwitches);
    ASSERT_TRUE(RenderTexture::SetActive(&rt));
    EXPECT_EQ(kGreen, ReadPixel(10, 10));
    // The copy covers x 0 to 55 and y 0 to 63, so this is its far corner; x 60 below lies outside
    // and stays red.
    EXPECT_EQ(kGreen, ReadPixel(55, 63));
    EXPECT_EQ(kRed, ReadPixel(60, 10));

    // Nothing left of the rectangle: nothing copied.
    GLCallRecorder gl;
    // A rectangle from -80 with width 64 ends at -16, wholly off the screen.
    rt.GrabPixels(-80, 0, 64, 64);
    EXPECT_EQ(0u, gl.Count("glCopyTexSubImage2D"));
}

TEST_F(RenderTextureTest, GrabPixelsCreatesTheSurfacesFirst)
{
    RenderTexture& rt = NewRenderTexture(16, 16);
    // The texture was neither created nor activated, so the grab has to make the surfaces it
    // copies into.
    rt.GrabPixels(0, 0, 16, 16);
    EXPECT_TRUE(rt.IsCreated());
}

TEST_F(RenderTextureTest, SwitchingOffReleasesEveryRenderTexture)
{
    RenderTexture& a = NewRenderTexture(16, 16);
    RenderTexture& b = NewRenderTexture(32, 32);
    // One texture is created but idle and the other is active, so switching off has to deal with
    // both states.
    ASSERT_TRUE(a.Create());
    ASSERT_TRUE(RenderTexture::SetActive(&b));
    LogCapture log;
    RenderTexture::SetEnabled(false);
    EXPECT_FALSE(a.IsCreated());
    EXPECT_FALSE(b.IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // Unlike a direct Release of the active texture, switching off clears it without a message.
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(0, RenderTextureBytes());
}

TEST_F(RenderTextureTest, ARecreatedContextReleasesRenderTexturesAfterTexturesUpload)
{
    InstallTextureServices();
    RenderTexture& rt = NewRenderTexture(16, 16);
    ASSERT_TRUE(RenderTexture::SetActive(&rt));
    // The surfaces belonged to the old context and go with it, but the texture object stays usable
    // and gets new ones at the next activation.
    Device().RecreateResources();
    EXPECT_FALSE(rt.IsCreated());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
    // Back on the host's framebuffer of the new context (0 without a host).
    EXPECT_TRUE(RenderTexture::SetActive(&rt));
    EXPECT_TRUE(RenderTexture::SetActive(nullptr));
    // Starts at -1, so a query that wrote nothing cannot pass for framebuffer 0.
    GLint bound = -1;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(0, bound);
}

TEST_F(RenderTextureTest, GlobalPropertyAndTexelSign)
{
    RenderTexture& rt = NewRenderTexture(32, 16);
    rt.SetGlobalProperty("_GrabTexture");
    ShaderLang::PropertySheet* global = ShaderLang::GetGlobalProperties();
    ASSERT_NE(nullptr, global);
    const ShaderLang::TexEnv* env = global->GetTexEnv(FastPropertyName("_GrabTexture"));
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(rt.GetTextureID(), env->GetAssignedTexture());
    // Identity means that the property applies no scale or offset to the texture coordinates.
    EXPECT_TRUE(env->IsIdentity());
    // OpenGL conventions: the sign stays.
    Texture::FixTexelHeightSign(rt, true);
    // A height of 16 gives 0.0625, and it must still be positive after the call.
    EXPECT_FLOAT_EQ(1.0f / 16.0f, rt.GetTexelSizeY());
}

TEST_F(RenderTextureTest, ScriptMadeTexturesAreFlaggedAndSanitised)
{
    RenderTexture* rt = Internal_CreateRenderTexture();
    ASSERT_NE(nullptr, rt);
    EXPECT_TRUE(rt->IsCreatedFromScript());
    EXPECT_EQ(256, rt->GetWidth());
    EXPECT_EQ(kTexWrapClamp, rt->GetWrapMode());
    EXPECT_EQ(kTexDim2D, rt->Dimension());
    // Both buffer handles are available although the test never calls Create or activates the
    // texture.
    EXPECT_NE(nullptr, rt->GetColorBuffer());
    EXPECT_NE(nullptr, rt->GetDepthBuffer());
}

// 64 x 32 RGB565, 16-bit depth, mips, named "R", as stored.
const char* const kStoredRenderTexture =
    "01000000 52000000"                   // m_Name "R", aligned
    "40000000 20000000 01000000 04000000" // width, height, depth format, colour format
    "000100 00"                           // cube map, mip map, sRGB, alignment
    "00000000 01000000 0000803f 01000000"; // filter, aniso, mip bias 1, wrap

TEST_F(RenderTextureTest, StoredFormMatchesItsHandWrittenBytes)
{
    // Without this flag SetMipMap would turn the request off, and the stored mip byte would be 0.
    gGraphicsCaps.hasRenderTextureFlagA = true;
    RenderTexture& rt = NewRenderTexture(64, 32, kRTFormatRGB565, kDepthFormat16);
    rt.SetName("R");
    rt.SetMipMap(true);
    rt.SetFilterMode(kTexFilterNearest);
    rt.SetMipMapBias(1.0f);
    // The expected text goes through FromHex and ToHex so that its spacing does not count. Numbers
    // are stored low byte first: 40000000 is 64, and 0000803f is the float 1.0.
    EXPECT_EQ(ToHex(FromHex(kStoredRenderTexture)), WriteObjectHex(rt));
    // The order, types and flags of the fields are part of the stored form, so a change to them is
    // caught here even if the bytes happen to agree.
    const std::vector<std::string> layout = {
        "m_Name string 8001",  "m_Width int 0",    "m_Height int 0",     "m_DepthFormat int 0",
        "m_ColorFormat int 0", "m_IsCubemap bool 0", "m_MipMap bool 0", "m_SRGB bool 4000",
        "m_TextureSettings GLTextureSettings 0"};
    EXPECT_EQ(layout, FieldLayout(rt));

    // Starts from another size, format and depth, so the values checked below can only have come
    // from the bytes.
    RenderTexture& read = NewRenderTexture(8, 8);
    ASSERT_TRUE(ReadObjectHex(read, kStoredRenderTexture));
    EXPECT_STREQ("R", read.GetName());
    EXPECT_EQ(64, read.GetWidth());
    EXPECT_EQ(32, read.GetHeight());
    EXPECT_EQ(kDepthFormat16, read.GetDepthFormat());
    EXPECT_EQ(kRTFormatRGB565, read.GetColorFormat());
    EXPECT_TRUE(read.GetMipMap());
    EXPECT_EQ(kTexFilterNearest, read.GetFilterMode());
    EXPECT_FLOAT_EQ(1.0f, read.GetMipBias());
}
} // namespace
