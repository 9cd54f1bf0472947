// Pixels drawn by the OpenGL ES 1.1 device on Mesa, read back.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Support/EGLSyncInspection.h"
#include "Support/TestTexture.h"
#include "opengles/Support/GLESDeviceTestContext.h"

#include <cstring>
#include <vector>

namespace
{
// Keeps what the last upload printed, so that a test can check for a fallback warning as well as
// for the pixels.
class GLESDrawTest : public GLESDeviceTest
{
protected:
    // The test texture's name with these pixels uploaded through the
    // device, point sampled.
    void UploadInto(TestTexture& texture, const uint8_t* data, int width, int height, TextureFormat format)
    {
        testing::internal::CaptureStdout();
        Device().UploadTexture2D(texture.GetTextureID(), kTexDim2D, data, 0, width, height, format, 1, 0, 0, 0, 0);
        m_UploadOutput = testing::internal::GetCapturedStdout();
        // Nearest filtering keeps neighbouring texels from blending into the pixels that the tests
        // compare.
        Device().SetTextureParams(texture.GetTextureID(), kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    }
    std::string m_UploadOutput;
};

// Within one step of 255 per channel: Mesa rounds the byte colours of the
// fixed pipeline either way.
void ExpectPixelNear(const Pixel& expected, const Pixel& actual)
{
    // The actual pixel is streamed in each line, so a failure in one channel shows the whole
    // colour.
    EXPECT_NEAR(expected.r, actual.r, 1) << actual;
    EXPECT_NEAR(expected.g, actual.g, 1) << actual;
    EXPECT_NEAR(expected.b, actual.b, 1) << actual;
    EXPECT_NEAR(expected.a, actual.a, 1) << actual;
}
} // namespace

// The 1.1 present has no copy into the drawable that would wait for
// llvmpipe; without the fence frames queued up without bound.
TEST_F(GLESDrawTest, EachPresentWaitsForTheFramePresentedBefore)
{
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    Device().PresentFrame();
    void* first = Device().GetFrameFence().sync;
    ASSERT_NE(nullptr, first);
    EXPECT_TRUE(EGLSyncExists(first));
    ClearTo(0.0f, 1.0f, 0.0f, 1.0f);
    Device().PresentFrame();
    // The old handle is only looked up, not used: the second present has to wait for the first
    // frame's fence and delete it before its own takes the place.
    EXPECT_FALSE(EGLSyncExists(first)) << "waited for and deleted";
    EXPECT_TRUE(EGLSyncExists(Device().GetFrameFence().sync));
    // A device outliving its context drops its fence unnamed to EGL.
    DestroyGLESContext();
}

TEST_F(GLESDrawTest, AnImmediateTriangleCoversTheCentreOnly)
{
    ClearTo(0.0f, 0.0f, 0.25f, 1.0f);
    DisableTextureStages();
    Device().ImmediateBegin(kPrimitiveTriangles);
    Device().ImmediateColor(0.0f, 1.0f, 0.0f, 1.0f);
    Device().ImmediateVertex(-0.5f, -0.5f, 0.0f);
    Device().ImmediateVertex(0.5f, -0.5f, 0.0f);
    Device().ImmediateVertex(0.0f, 0.5f, 0.0f);
    Device().ImmediateEnd();
    // The corners at -0.5 and 0.5 span the middle half of the screen in both directions, so the
    // centre is covered while the corner and the top edge keep the clear colour.
    EXPECT_EQ(kGreen, ReadPixel(kWidth / 2, kHeight / 2));
    // A blue of 0.25 is 63.75 in bytes, which rounds to 64.
    ExpectPixelNear({0, 0, 64, 255}, ReadPixel(5, 5));
    ExpectPixelNear({0, 0, 64, 255}, ReadPixel(kWidth / 2, kHeight - 5));
    EXPECT_EQ(1, Device().GetFrameStats().drawCalls);
}

TEST_F(GLESDrawTest, ATextureStageMultipliesTheTextureByThePrimaryColour)
{
    TestTexture texture(kTexDim2D, 2, 2);
    // Row 0 is red and green, row 1 blue and white; the four reads below each land in the middle
    // of one texel.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    UploadInto(texture, texels, 2, 2, kTexFormatRGBA32);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    Device().ImmediateColor(0.5f, 1.0f, 1.0f, 1.0f);
    DrawTextureFullScreen(texture, 0x01010103, 0x01050004); // texture * primary
    // Only red is halved by the primary colour: 255 x 0.5 = 127.5, which may land on 127 or 128.
    // Green and blue pass unchanged, so the white texel becomes 127, 255, 255.
    ExpectPixelNear({127, 0, 0, 255}, ReadPixel(kWidth / 4, kHeight / 4));
    ExpectPixelNear({0, 255, 0, 255}, ReadPixel(3 * kWidth / 4, kHeight / 4));
    ExpectPixelNear({0, 0, 255, 255}, ReadPixel(kWidth / 4, 3 * kHeight / 4));
    ExpectPixelNear({127, 255, 255, 255}, ReadPixel(3 * kWidth / 4, 3 * kHeight / 4));
}

TEST_F(GLESDrawTest, DecodedAndSwizzledFormatsShowTheirColours)
{
    // PVRTC is decoded on the CPU (Mesa has none); every texel shows its
    // decoded colour.
    ASSERT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC_RGB4]);
    std::vector<uint8_t> blocks(size_t(ImageByteSize(8, 8, kTexFormatPVRTC_RGB4)));
    // The bytes only need to vary; the cast wraps them, so i = 7 gives 270 and is stored as 14.
    for (size_t i = 0; i < blocks.size(); ++i)
        blocks[i] = uint8_t(i * 37 + 11);
    std::vector<uint8_t> decoded(8 * 8 * 4);
    // The reference comes straight from the CPU decoder, so this test shows that an upload keeps
    // the decoder's output, not that the decoding itself is right.
    ASSERT_TRUE(DecompressNativeFormat(kTexFormatPVRTC_RGB4, 8, 8, blocks.data(), 8, 8, decoded.data()));
    TestTexture pvrtc(kTexDim2D, 8, 8);
    UploadInto(pvrtc, blocks.data(), 8, 8, kTexFormatPVRTC_RGB4);
    EXPECT_EQ("WARNING: PVRTC texture format is not supported, decompressing texture\n", m_UploadOutput);
    Device().ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    DrawTextureFullScreen(pvrtc);
    for (int y = 20; y < kHeight; y += 40)
        for (int x = 30; x < kWidth; x += 60)
        {
            int tx = 0, ty = 0;
            TexelUnderPixel(x, y, 8, 8, &tx, &ty);
            const uint8_t* t = &decoded[size_t(ty * 8 + tx) * 4];
            SCOPED_TRACE(testing::Message() << "texel " << tx << ", " << ty);
            // Compared exactly, without the tolerance of ExpectPixelNear: the primary colour is
            // white, so no byte is scaled.
            EXPECT_EQ((Pixel{t[0], t[1], t[2], t[3]}), ReadPixel(x, y));
        }

    // BGRA32 goes to the GPU as it is, blue byte first.
    ASSERT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatBGRA32]);
    TestTexture bgra(kTexDim2D, 1, 1);
    // Stored as blue 0, green 128, red 255. Taken for RGBA, these bytes would show 0, 128, 255
    // instead of the orange expected below.
    const uint8_t orange[4] = {0, 128, 255, 255};
    UploadInto(bgra, orange, 1, 1, kTexFormatBGRA32);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawTextureFullScreen(bgra);
    ExpectPixelNear({255, 128, 0, 255}, ReadPixel(kWidth / 2, kHeight / 2));
}

TEST_F(GLESDrawTest, ARenderTextureIsDrawnIntoAndSampledBack)
{
    ASSERT_TRUE(gGraphicsCaps.hasRenderToTexture);
    TestTexture target(kTexDim2D, 64, 64);
    RenderSurfaceBase* color = Device().CreateRenderColorSurface(target.GetTextureID(), 64, 64, kRTFormatARGB32, 0);
    // With 0 in place of a texture name the depth surface has no texture behind it, so it must get
    // a renderbuffer of its own.
    RenderSurfaceBase* depth = Device().CreateRenderDepthSurface(0, 64, 64, kDepthFormat16);
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, depth);
    EXPECT_NE(0u, depth->renderbuffer);

    ASSERT_TRUE(Device().SetRenderTargets(1, &color, depth, 0, 0));
    // False here means that these targets are already set, not that the call failed.
    EXPECT_FALSE(Device().SetRenderTargets(1, &color, depth, 0, 0));
    // The viewport is set by hand after each change of target, here to the texture's size and
    // later back to the screen's.
    Device().SetViewport(0, 0, 64, 64);
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f); // left half red
    EXPECT_EQ(kRed, ReadPixel(10, 32));

    // A null colour surface stands for the back buffer.
    RenderSurfaceBase* backBuffer = nullptr;
    ASSERT_TRUE(Device().SetRenderTargets(1, &backBuffer, nullptr, -1, 0));
    Device().SetViewport(0, 0, kWidth, kHeight);
    // Blue occurs nowhere in the render texture, so a read of red or black below can only come
    // from the texture drawn over it.
    ClearTo(0.0f, 0.0f, 1.0f, 1.0f);
    Device().SetTextureParams(target.GetTextureID(), kTexDim2D, kTexFilterNearest, kTexWrapClamp, 1, false);
    Device().ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    DrawTextureFullScreen(target);
    EXPECT_EQ(kRed, ReadPixel(kWidth / 4, kHeight / 2));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), ReadPixel(3 * kWidth / 4, kHeight / 2));

    Device().DestroyRenderSurface(color);
    Device().DestroyRenderSurface(depth);
    // Destroying a surface also clears the caller's pointer, which is why it is passed as a
    // variable.
    EXPECT_EQ(nullptr, color);
}

TEST_F(GLESDrawTest, ReadbackImageFillsTheImageRectangle)
{
    ClearTo(0.0f, 0.0f, 0.0f, 1.0f);
    DrawQuad(-1.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f); // left half green
    // The value 7 marks bytes that the readback must leave alone; it is neither 0 nor 255, the two
    // values the frame holds in green.
    std::vector<uint8_t> pixels(8 * 4 * 3, 7);
    ImageView image(8, 4, 8 * 3, kTexFormatRGB24, pixels.data());
    // Four columns either side of the middle into columns 2 to 9, cut at 8.
    ASSERT_TRUE(Device().ReadbackImage(image, kWidth / 2 - 4, 0, 8, 4, 2, 0));
    for (int x = 0; x < 8; ++x)
    {
        SCOPED_TRACE(x);
        const uint8_t* p = &pixels[size_t(x) * 3];
        // Columns 0 and 1 lie before the destination and keep their 7. Columns 2 to 5 take the
        // four green columns left of the middle, 6 and 7 the first two black ones; the last two
        // source columns have no room.
        if (x < 2)
            EXPECT_EQ(7, p[1]);
        else
            EXPECT_EQ(x < 6 ? 255 : 0, p[1]);
    }
    // The size and rectangle are valid here, so the refusal is due to the format alone.
    ImageView unsupported(2, 2, 8, kTexFormatRGB565, pixels.data());
    EXPECT_FALSE(Device().ReadbackImage(unsupported, 0, 0, 2, 2, 0, 0));
}
