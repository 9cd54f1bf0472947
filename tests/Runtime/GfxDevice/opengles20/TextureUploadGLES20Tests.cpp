/*
 * Uploads texel data through the device's texture calls on a live GL context and checks the result
 * from two sides: the GL calls seen by a GLCallRecorder, and the texels read back through a
 * framebuffer or from a drawn frame. The fixture owns one texture per test and restores
 * gGraphicsCaps afterwards, because some tests change those flags to force a fallback path. Upload
 * captures console output along the way, since format fallbacks print their warnings there. Where
 * calls are counted, the recorder is constructed just ahead of the upload it watches. The last
 * tests cover the opposite direction, framebuffer to image, and the format choice on its own.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureUploadGLES.h"
#include "Runtime/Image/DXTDecompressor.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Image/ImageTexelAccess.h"
#include "Runtime/Image/PVRTCDecompressor.h"
#include "Support/LogCapture.h"
#include "Support/TestTexture.h"
#include "opengles20/Support/GLCallRecorder.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <GLES2/gl2ext.h>

#include <cstring>
#include <vector>

namespace
{
// Tests may edit gGraphicsCaps freely: the copy taken in SetUp is written back in TearDown, so a
// format flag cleared by one test does not reach the next.
class TextureUploadTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        // Base set-up comes first because the texture needs its device, and the copy of the caps
        // then includes whatever that set-up wrote there.
        GLES20DeviceTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
        m_Texture = Device().CreateTextureID();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the texture is deleted while the device is still up, and the
        // base class tears down last.
        Device().DeleteTexture(m_Texture);
        gGraphicsCaps = m_SavedCaps;
        GLES20DeviceTest::TearDown();
    }

    // Uploads with console output captured into Output().
    void Upload(const void* data, int width, int height, TextureFormat format, int mipCount, int mipSkip = 0,
                TextureID texture = 0)
    {
        // googletest allows one stdout capture at a time, so it is opened and closed around this
        // single call. m_Output holds the text of the latest upload only.
        testing::internal::CaptureStdout();
        // A texture argument of 0 stands for the fixture's own texture.
        Device().UploadTexture2D(texture != 0 ? texture : m_Texture, kTexDim2D, static_cast<const uint8_t*>(data), 0,
                                 width, height, format, mipCount, 1, mipSkip, 0, 0);
        m_Output = testing::internal::GetCapturedStdout();
    }

    // RGBA of one level of the texture, through a framebuffer it is attached to.
    std::vector<uint8_t> ReadLevel(int level, int width, int height, TextureID texture = 0)
    {
        // ES 2.0 has no call that reads a texture directly, so the level is attached to a
        // temporary framebuffer and read as pixels. Core ES 2.0 accepts only level 0 as an
        // attachment; reading higher levels relies on the context allowing more.
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                               GLuint(texture != 0 ? texture : m_Texture), level);
        // EXPECT rather than ASSERT: the fatal macros return without a value, which does not
        // compile in a function that returns a vector.
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        // The fill shows when glReadPixels wrote nothing: the bytes stay 0xCD and cannot pass for
        // the zeros that some tests expect.
        std::vector<uint8_t> rgba(size_t(width) * height * 4, 0xCD);
        // Keeps rows packed at width * 4 bytes, as the vector is sized. An alignment of 8 would
        // pad a one-texel row from 4 bytes to 8.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return rgba;
    }

    const std::string& Output() const { return m_Output; }
    TextureID Name() const { return m_Texture; }

    // Repeatable pseudo-random bytes: a linear congruential generator on wrapping 32-bit
    // arithmetic. Each byte is taken from the top of the state, since the low bits of such a
    // generator repeat after short periods. Seed 0 starts from state 1 and yields 60 as its first
    // byte.
    static std::vector<uint8_t> Sequence(size_t count, int seed)
    {
        std::vector<uint8_t> bytes(count);
        uint32_t state = uint32_t(seed) * 2654435761u + 1;
        for (uint8_t& b : bytes)
        {
            state = state * 1664525u + 1013904223u;
            b = uint8_t(state >> 24);
        }
        return bytes;
    }

private:
    GraphicsCaps m_SavedCaps;
    TextureID m_Texture = 0;
    std::string m_Output;
};

TEST_F(TextureUploadTest, ARGB32GoesUpAsRGBA32ThroughTheBlitWithoutAWarning)
{
    // Alpha leads in memory, so 255, 10, 20, 30 must come back as 10, 20, 30, 255. The four alphas
    // differ, and the texel with alpha 0 keeps its colour, which would expose a swapped channel or
    // a multiply by alpha.
    const uint8_t argb[16] = {255, 10, 20, 30, 128, 40, 50, 60, 0, 70, 80, 90, 64, 100, 110, 120};
    GLCallRecorder recorder;
    Upload(argb, 2, 2, kTexFormatARGB32, 1);
    EXPECT_EQ("", Output());
    // Recorded arguments are target, level, internal format, width, height, format and type; the
    // border and the data pointer are not among them.
    const std::vector<RecordedGLCall> uploads = recorder.Find("glTexImage2D");
    ASSERT_EQ(1u, uploads.size());
    EXPECT_EQ((std::vector<double>{GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE}), uploads[0].args);
    EXPECT_EQ((std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 128, 70, 80, 90, 0, 100, 110, 120, 64}),
              ReadLevel(0, 2, 2));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(TextureUploadTest, PVRTCWithoutGPUSupportIsDecodedAndWarnsOncePerUpload)
{
    // The decode path runs only when the GPU lacks the format, so a context with PVRTC support
    // stops the test here instead of failing further down.
    ASSERT_FALSE(gGraphicsCaps.supportsTextureFormat[kTexFormatPVRTC_RGBA4]);
    // An 8 x 8 chain: 8, 4, 2 and 1 texels, 32 bytes each.
    const std::vector<uint8_t> chain = Sequence(MipChainByteSize(8, 8, kTexFormatPVRTC_RGBA4), 3);
    GLCallRecorder recorder;
    Upload(chain.data(), 8, 8, kTexFormatPVRTC_RGBA4, 4);
    // The whole output is compared, so a warning repeated for each of the four levels would fail.
    EXPECT_EQ("WARNING: PVRTC texture format is not supported, decompressing texture\n", Output());
    const std::vector<RecordedGLCall> uploads = recorder.Find("glTexImage2D");
    ASSERT_EQ(4u, uploads.size());
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ((std::vector<double>{GL_TEXTURE_2D, double(level), GL_RGBA, double(8 >> level), double(8 >> level),
                                       GL_RGBA, GL_UNSIGNED_BYTE}),
                  uploads[size_t(level)].args);
    EXPECT_EQ(0u, recorder.Count("glCompressedTexImage2D"));
    for (int level = 0; level < 4; ++level)
    {
        SCOPED_TRACE(level);
        const int side = 8 >> level;
        std::vector<uint8_t> decoded(size_t(side) * side * 4);
        // The expected texels come from decoding each level separately at its own offset; level 2
        // starts at byte 64, after two levels of 32. A wrong step between levels in the upload
        // would therefore show as different texels.
        ASSERT_TRUE(DecompressNativeFormat(kTexFormatPVRTC_RGBA4, side, side,
                                           chain.data() + MipLevelOffset(8, 8, kTexFormatPVRTC_RGBA4, level), side,
                                           side, decoded.data()));
        EXPECT_EQ(decoded, ReadLevel(level, side, side));
    }
}

TEST_F(TextureUploadTest, SupportedCompressedFormatsGoStraightToTheGPU)
{
    // Without these formats the upload would take a fallback, and no compressed call would be
    // recorded.
    ASSERT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatDXT1]);
    ASSERT_TRUE(gGraphicsCaps.supportsTextureFormat[kTexFormatETC_RGB4]);
    // firstLevelBytes is the size handed to GL. An 8 x 8 texture has 2 x 2 blocks: 32 bytes at 8
    // bytes a block for DXT1, 64 at 16 bytes a block for DXT5. It is a double because the recorder
    // stores every argument as one.
    struct Case
    {
        TextureFormat format;
        GLenum internal;
        int side;
        double firstLevelBytes;
    } cases[] = {
        {kTexFormatDXT1, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 8, 32},
        {kTexFormatDXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 8, 64},
        // 6 x 6 ETC1 is 2 x 2 blocks: 32 bytes, which the driver checks.
        {kTexFormatETC_RGB4, GL_ETC1_RGB8_OES, 6, 32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        const std::vector<uint8_t> data = Sequence(ImageByteSize(c.side, c.side, c.format), c.format);
        GLCallRecorder recorder;
        Upload(data.data(), c.side, c.side, c.format, 1);
        EXPECT_EQ("", Output());
        const std::vector<RecordedGLCall> uploads = recorder.Find("glCompressedTexImage2D");
        ASSERT_EQ(1u, uploads.size());
        // The side goes to GL unrounded: the ETC1 case passes 6 as width and height, while its
        // byte count covers whole blocks.
        EXPECT_EQ((std::vector<double>{GL_TEXTURE_2D, 0, double(c.internal), double(c.side), double(c.side),
                                       c.firstLevelBytes}),
                  uploads[0].args);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }
}

TEST_F(TextureUploadTest, DXTTexelReadsMatchTheDriversDecode)
{
    // 8 x 8 textures of arbitrary blocks, drawn point-sampled over the drawable.
    for (TextureFormat format : {kTexFormatDXT1, kTexFormatDXT3, kTexFormatDXT5})
    {
        SCOPED_TRACE(format);
        TestTexture texture(kTexDim2D, 8, 8);
        ASSERT_TRUE(texture.InitStorage(8, 8, format, 0, 1));
        const std::vector<uint8_t> blocks = Sequence(ImageByteSize(8, 8, format), format + 11);
        // Fills the texture's own storage, which InitStorage made for the same size and format, so
        // the block bytes fit it.
        std::memcpy(texture.GetRawImageData(), blocks.data(), blocks.size());
        // With point sampling each pixel shows exactly one texel. Any filtering would mix
        // neighbours and break the exact comparisons below.
        texture.SetFilterMode(kTexFilterNearest);
        texture.UploadToDevice(false);
        ClearTo(0, 0, 0, 0);
        DrawTextureFullScreen(texture);
        const std::vector<uint8_t> frame = Capture();
        for (int ty = 0; ty < 8; ++ty)
            for (int tx = 0; tx < 8; ++tx)
            {
                // Samples the middle of the area that a texel covers: each is kWidth / 8 pixels
                // wide, and half of that is kWidth / 16. This keeps clear of the edges, where
                // rounding could pick the neighbouring texel.
                const int x = tx * kWidth / 8 + kWidth / 16;
                const int y = ty * kHeight / 8 + kHeight / 16;
                // The same block bytes are decoded twice, here by ReadImageTexel and in the frame
                // by the driver, and must agree without tolerance. Arbitrary DXT1 blocks can use
                // the three-colour mode, whose fourth index is transparent, hence the separate
                // alpha rule for that format.
                const ColorRGBA32 ours = ReadImageTexel(blocks.data(), 8, 8, format, 0, tx, ty);
                const Pixel drawn = PixelAt(frame, x, y);
                ASSERT_EQ(ours.r, drawn.r) << tx << ", " << ty;
                ASSERT_EQ(ours.g, drawn.g) << tx << ", " << ty;
                ASSERT_EQ(ours.b, drawn.b) << tx << ", " << ty;
                // The RGB form of DXT1 the device uses has no alpha.
                ASSERT_EQ(format == kTexFormatDXT1 ? 255 : ours.a, drawn.a) << tx << ", " << ty;
            }
    }
}

TEST_F(TextureUploadTest, DXTWithoutGPUSupportUploadsTransparentBlack)
{
    // Clearing the flags makes the upload treat DXT as unsupported even on a GPU that has it.
    // TearDown puts them back.
    gGraphicsCaps.supportsTextureFormat[kTexFormatDXT1] = false;
    gGraphicsCaps.supportsTextureFormat[kTexFormatDXT3] = false;
    gGraphicsCaps.supportsTextureFormat[kTexFormatDXT5] = false;
    const std::vector<uint8_t> chain = Sequence(MipChainByteSize(8, 8, kTexFormatDXT5), 5);
    GLCallRecorder recorder;
    Upload(chain.data(), 8, 8, kTexFormatDXT5, 4);
    // The warning comes once for the upload, the line about swapping once for each of the four
    // levels.
    EXPECT_EQ("WARNING: DXT texture format is not supported, decompressing texture\n"
              "swapping DXT channels\nswapping DXT channels\nswapping DXT channels\nswapping DXT channels\n",
              Output());
    EXPECT_EQ(4u, recorder.Count("glTexImage2D"));
    EXPECT_EQ(0u, recorder.Count("glCompressedTexImage2D"));
    // No decoder of the upload knows DXT: the levels are cleared, not heap bytes.
    EXPECT_EQ(std::vector<uint8_t>(8 * 8 * 4, 0), ReadLevel(0, 8, 8));
    EXPECT_EQ(std::vector<uint8_t>(2 * 2 * 4, 0), ReadLevel(2, 2, 2));
}

TEST_F(TextureUploadTest, MipSkipAndTheMaximumSizeLeaveLevelsOut)
{
    // A 256 x 256 chain has nine levels, from 256 down to 1.
    const std::vector<uint8_t> chain = Sequence(MipChainByteSize(256, 256, kTexFormatRGBA32), 1);
    {
        GLCallRecorder recorder;
        // Skip 2 of 9: source level 2 (64 x 64) becomes GL level 0.
        Upload(chain.data(), 256, 256, kTexFormatRGBA32, 9, 2);
        const std::vector<RecordedGLCall> uploads = recorder.Find("glTexImage2D");
        // Nine levels less two skipped. GL levels 0 to 6 are then 64, 32 and so on down to 1 texel
        // wide.
        ASSERT_EQ(7u, uploads.size());
        for (size_t i = 0; i < uploads.size(); ++i)
        {
            EXPECT_EQ(double(i), uploads[i].args[1]);
            EXPECT_EQ(double(64 >> i), uploads[i].args[3]);
        }
        EXPECT_EQ((std::vector<double>{GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL_APPLE, 8}),
                  recorder.Find("glTexParameteri").at(0).args);
        // Cuts source level 2 out of the chain, from its own offset up to that of level 3: bytes
        // 327680 to 344064, which is 64 * 64 * 4 = 16384 bytes.
        const std::vector<uint8_t> level2(chain.begin() + MipLevelOffset(256, 256, kTexFormatRGBA32, 2),
                                          chain.begin() + MipLevelOffset(256, 256, kTexFormatRGBA32, 3));
        EXPECT_EQ(level2, ReadLevel(0, 64, 64));
    }
    {
        // A level wider than the maximum is left out, the next one still goes to GL level 1.
        gGraphicsCaps.maxTextureSize = 128;
        GLCallRecorder recorder;
        Upload(chain.data(), 256, 256, kTexFormatRGBA32, 9);
        const std::vector<RecordedGLCall> uploads = recorder.Find("glTexImage2D");
        // A skip renumbers the levels, the size limit does not: only the 256 level is dropped, and
        // the 128 level keeps its own number 1.
        ASSERT_EQ(8u, uploads.size());
        EXPECT_EQ(1, uploads[0].args[1]);
        EXPECT_EQ(128, uploads[0].args[3]);
    }
}

TEST_F(TextureUploadTest, SubRectanglesAndCubeFacesUpload)
{
    const std::vector<uint8_t> base(4 * 4 * 4, 0);
    Upload(base.data(), 4, 4, kTexFormatRGBA32, 1);
    const uint8_t argb[8] = {255, 1, 2, 3, 255, 4, 5, 6};
    // Updates a strip two texels wide and one high at x = 1, y = 2 of level 0, converting from
    // ARGB32 on the way.
    Device().UploadTextureSubData2D(Name(), argb, 0, 1, 2, 2, 1, kTexFormatARGB32);
    const std::vector<uint8_t> level = ReadLevel(0, 4, 4);
    // Row 2, columns 1 and 2 of a four-texel row are bytes 36 to 44. The check on level[0] then
    // shows that a texel outside the strip kept its zeros.
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 255, 4, 5, 6, 255}),
              std::vector<uint8_t>(level.begin() + (2 * 4 + 1) * 4, level.begin() + (2 * 4 + 3) * 4));
    EXPECT_EQ(0, level[0]);

    // Six RGB24 faces of 2 x 2, each one colour.
    TextureID cube = Device().CreateTextureID();
    // Red rises and green falls by 40 per face, so face 5 is 200, 55, 7. Swapped faces cannot
    // match.
    std::vector<uint8_t> faces;
    for (int face = 0; face < 6; ++face)
        for (int texel = 0; texel < 4; ++texel)
            for (int channel : {face * 40, 255 - face * 40, 7})
                faces.push_back(uint8_t(channel));
    // 12 is the byte size of one face, 2 * 2 * 3. Its rows are 6 bytes long, so if they are sent
    // as RGB, GL's default unpack alignment of 4 would read the second row from byte 8 instead of
    // 6. Texel (1, 1), checked below, lies in that second row.
    Device().UploadTextureCube(cube, faces.data(), 12, 2, kTexFormatRGB24, 1);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    for (int face = 0; face < 6; ++face)
    {
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        // The six face targets are consecutive enum values starting at POSITIVE_X, so the loop
        // index selects the face.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(face),
                               GLuint(cube), 0);
        uint8_t rgba[4] = {};
        glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        EXPECT_EQ(face * 40, rgba[0]) << face;
        EXPECT_EQ(255 - face * 40, rgba[1]) << face;
    }
    Device().DeleteTexture(cube);

    // A cube dimension passed to the 2D upload must be reported with its number, and must not end
    // in the other message, the one containing "not available".
    LogCapture log;
    Device().UploadTexture2D(Name(), kTexDimCUBE, base.data(), 0, 4, 4, kTexFormatRGBA32, 1, 0, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Incorrect texture dimension! (dimension = 4)"));
    EXPECT_FALSE(log.Contains("not available"));
}

TEST_F(TextureUploadTest, ReadbackLandsAtTheImagesRowPitch)
{
    ClearTo(0.2f, 0.4f, 0.6f, 1.0f);
    // The reference is read from the drawable instead of computed, so the driver's rounding of the
    // clear colour does not matter.
    Pixel cleared = ReadPixel(0, 0);

    // RGB24: the driver reads RGBA here, so the image gets it through a blit.
    Image rgb(3, 2, kTexFormatRGB24);
    // 18 bytes are two packed rows of 3 * 3 bytes. The loop below steps by 3 through all six
    // texels, so row padding or a wrong channel order would show.
    std::memset(rgb.GetImageData(), 0, 18);
    ASSERT_TRUE(Device().ReadbackImage(rgb, 10, 10, 3, 2, 0, 0));
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(cleared.r, rgb.GetImageData()[i * 3 + 0]);
        EXPECT_EQ(cleared.b, rgb.GetImageData()[i * 3 + 2]);
    }

    // A rectangle inside a wider RGBA32 image leaves the texels around it.
    Image rgba(4, 4, kTexFormatRGBA32);
    std::memset(rgba.GetImageData(), 9, 64);
    ASSERT_TRUE(Device().ReadbackImage(rgba, 0, 0, 2, 2, 1, 1));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            // The last two arguments of the readback are the target position, so columns and rows
            // 1 and 2 change. Everything else must still hold the fill value 9, which differs from
            // the cleared green of about 102.
            const bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(inside ? cleared.g : 9, rgba.GetRowPtr(y)[x * 4 + 1]) << x << ", " << y;
        }
    // ARGB32 always takes the blit; Alpha16 is not read at all.
    Image argb(1, 1, kTexFormatARGB32);
    ASSERT_TRUE(Device().ReadbackImage(argb, 0, 0, 1, 1, 0, 0));
    // Alpha is the first byte in this format and red the second.
    EXPECT_EQ(255, argb.GetImageData()[0]);
    EXPECT_EQ(cleared.r, argb.GetImageData()[1]);
    // The view has no pixel memory, so the readback has to refuse the format before it writes
    // anything.
    ImageView alpha16(1, 1, 2, kTexFormatAlpha16, nullptr);
    EXPECT_FALSE(Device().ReadbackImage(alpha16, 0, 0, 1, 1, 0, 0));
}

TEST_F(TextureUploadTest, ResolveUploadFormatFallsBackByTheTable)
{
    // The upload format alone does not tell the cases apart: ARGB32 and PVRTC both end as RGBA32,
    // but only PVRTC sets decompress, since its blocks must be decoded and not just reordered. The
    // table assumes a context with DXT1 and without PVRTC or ATC.
    struct Case
    {
        TextureFormat format;
        TextureFormat upload;
        bool compressed;
        bool decompress;
    } cases[] = {
        {kTexFormatRGBA32, kTexFormatRGBA32, false, false}, {kTexFormatARGB32, kTexFormatRGBA32, false, false},
        {kTexFormatRGB24Variant, kTexFormatRGB24, false, false}, {kTexFormatAlpha16, kTexFormatAlpha8, false, false},
        {kTexFormatARGBFloat, kTexFormatRGBA32, false, false}, {kTexFormatDXT1, kTexFormatDXT1, true, false},
        {kTexFormatPVRTC_RGB2, kTexFormatRGBA32, false, true}, {kTexFormatATC_RGBA8, kTexFormatRGBA32, false, true},
        {kTexFormatUnsized38, kTexFormatRGBA32, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.format);
        // Reset for each case, so that a flag set by the previous format cannot carry over.
        bool compressed = false, decompress = false;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.upload, ResolveUploadFormat(c.format, &compressed, &decompress));
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.compressed, compressed);
        EXPECT_EQ(c.decompress, decompress);
        if (c.format == kTexFormatATC_RGBA8)
        {
            EXPECT_EQ("WARNING: ATC texture format is not supported, decompressing texture\n", output);
        }
        // This format is also decoded, but without a warning.
        if (c.format == kTexFormatUnsized38)
        {
            EXPECT_EQ("", output);
        }
    }
}
} // namespace
