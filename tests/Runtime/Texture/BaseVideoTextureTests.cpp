// The video texture base over the recording device, through a texture that
// writes test patterns.

#include "Runtime/Image/Image.h"
#include "Support/LogCapture.h"
#include "Support/PatternVideoTexture.h"
#include "TextureTestContext.h"

namespace
{
using VideoTextureTest = TextureTest;

// A side that is not a power of two is padded up to the next one on the device, while the CPU
// buffer gets just one spare column or row on that side. The UV scale is the part of the padded
// texture that the picture covers.
TEST_F(VideoTextureTest, BufferAndDeviceTextureArePaddedToPowersOfTwo)
{
    // For 640 x 480 the padded size is 1024 x 512, the buffer is 641 x 481, and the scales are 640
    // / 1024 = 0.625 and 480 / 512 = 0.9375. In 3 x 8 only the width is padded, so only a spare
    // column is added.
    const struct
    {
        int width, height;
        int paddedWidth, paddedHeight, rowLength, rows;
        float uvScaleX, uvScaleY;
    } cases[] = {
        {640, 480, 1024, 512, 641, 481, 0.625f, 0.9375f},
        // Already powers of two: no spare row or column.
        {512, 512, 512, 512, 512, 512, 1.0f, 1.0f},
        {1, 1, 1, 1, 1, 1, 1.0f, 1.0f},
        {3, 8, 4, 8, 4, 8, 0.75f, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // Uploads from the previous case are dropped so that uploads[0] below is the one made by
        // this Create.
        Device().uploads.clear();
        PatternVideoTexture* video = PatternVideoTexture::Create(c.width, c.height);
        EXPECT_EQ(c.width, video->PixelWidth());
        EXPECT_EQ(c.height, video->DeviceHeight());
        EXPECT_EQ(c.paddedWidth, video->GetPaddedWidth());
        EXPECT_EQ(c.paddedHeight, video->GetPaddedHeight());
        EXPECT_EQ(c.rowLength, video->GetBufferRowLength());
        EXPECT_EQ(c.rows, video->GetBufferRows());
        EXPECT_FLOAT_EQ(c.uvScaleX, video->GetUVScaleX());
        EXPECT_FLOAT_EQ(c.uvScaleY, video->GetUVScaleY());
        // The size counts the padded device texture at four bytes a texel, not the smaller buffer:
        // 1024 * 512 * 4 for the first case.
        EXPECT_EQ(c.paddedWidth * c.paddedHeight * 4, video->GetObjectMemorySize());
        EXPECT_TRUE(video->IsUpdatedThisFrame());
        EXPECT_FALSE(video->IsPlaying());

        // Opaque black everywhere, in the buffer and on the device.
        for (int y = 0; y < c.rows; ++y)
            for (int x = 0; x < c.rowLength; ++x)
                ASSERT_EQ(255u, video->BufferPixel(x, y)) << x << ", " << y;
        // Creation alone uploads the whole padded texture once, so the texture can be drawn before
        // any frame has been written.
        ASSERT_EQ(1u, Device().uploads.size());
        const UploadCapturingDevice::Upload& upload = Device().uploads[0];
        EXPECT_EQ(video->GetTextureID(), upload.texture);
        EXPECT_EQ(c.paddedWidth, upload.width);
        EXPECT_EQ(c.paddedHeight, upload.height);
        EXPECT_EQ(kTexFormatARGB32, upload.format);
        EXPECT_EQ(1, upload.mipCount);
        ASSERT_EQ(size_t(c.paddedWidth) * size_t(c.paddedHeight) * 4, upload.bytes.size());
        // ARGB32 keeps alpha in byte 0 of each texel, so opaque black is 255, 0, 0, 0 here and 255
        // when the buffer pixel is read as a little-endian integer.
        for (size_t i = 0; i < upload.bytes.size(); ++i)
            ASSERT_EQ(i % 4 == 0 ? 255 : 0, upload.bytes[i]) << i;
        Object::DestroyLocked(video);
    }
    // Bilinear, clamped, no mips.
    const std::vector<std::string> params = CallsOf("SetTextureParams");
    ASSERT_FALSE(params.empty());
    EXPECT_NE(std::string::npos, params.back().find(" 2 1 1 1 0"));
}

// BGRA32 keeps alpha in byte 3. The 32-bit value that means opaque black in ARGB32 would be
// transparent blue here, so the fill has to depend on the format.
TEST_F(VideoTextureTest, BlackIsOpaqueInTheBufferFormat)
{
    PatternVideoTexture* video = PatternVideoTexture::Create(2, 2, kTexFormatBGRA32);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(video->GetImageBuffer());
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 255}), std::vector<uint8_t>(bytes, bytes + 4));
    ASSERT_EQ(1u, Device().uploads.size());
    EXPECT_EQ(kTexFormatBGRA32, Device().uploads[0].format);
    EXPECT_EQ(255, Device().uploads[0].bytes[3]);
    Object::DestroyLocked(video);
}

// UploadFrame repeats the last real column and row in the spare ones. Bilinear filtering at the
// picture's edge then blends with the same colour instead of the black fill.
TEST_F(VideoTextureTest, UploadFrameCopiesTheEdgesIntoTheSpareRowAndColumn)
{
    PatternVideoTexture* video = PatternVideoTexture::Create(3, 3);
    ASSERT_EQ(4, video->GetBufferRowLength());
    ASSERT_EQ(4, video->GetBufferRows());
    video->WriteFrame(7);
    video->UploadFrame();
    // Clamping the coordinates to 2 gives the expected source texel: buffer pixel (3, 1) repeats
    // (2, 1), and the corner (3, 3) repeats (2, 2).
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PatternVideoTexture::PatternPixel(7, std::min(x, 2), std::min(y, 2)), video->BufferPixel(x, y))
                << x << ", " << y;
    // The upload covers all 4 x 4 buffer pixels, spare ones included. This is checked before the
    // second texture uploads, because that would add another call to the list.
    EXPECT_EQ((std::vector<std::string>{std::to_string(video->GetTextureID()) + " 0 0 0 4 4 5"}),
              CallsOf("UploadTextureSubData2D"));

    // At 4 x 4 nothing is spare: the frame goes up as written.
    PatternVideoTexture* exact = PatternVideoTexture::Create(4, 4);
    exact->WriteFrame(2);
    exact->UploadFrame();
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(PatternVideoTexture::PatternPixel(2, x, y), exact->BufferPixel(x, y)) << x << ", " << y;

    // The picture without the spare column comes back through CopyIntoImage.
    Image copy(3, 3, kTexFormatARGB32);
    ASSERT_TRUE(video->CopyIntoImage(copy, 0));
    const uint32_t* copied = reinterpret_cast<const uint32_t*>(copy.GetImageData());
    // The image has rows of 3 pixels while the buffer has rows of 4, so pixel (2, 1) is at index
    // 5. A copy that kept the spare column would put another pixel there.
    EXPECT_EQ(PatternVideoTexture::PatternPixel(7, 2, 1), copied[1 * 3 + 2]);
    Object::DestroyLocked(exact);

    // The ID is read first because the object is gone after DestroyLocked. The other texture was
    // deleted earlier, so the last DeleteTexture call belongs to this one.
    const int id = video->GetTextureID();
    Object::DestroyLocked(video);
    EXPECT_EQ(std::to_string(id), CallsOf("DeleteTexture").back());
}

// UpdateAll advances just the textures that are playing. Pausing keeps both the frame counter and
// the picture, so a later Play goes on from there.
TEST_F(VideoTextureTest, OnlyPlayingTexturesUpdateAndPausedOnesKeepTheirFrame)
{
    PatternVideoTexture* playing = PatternVideoTexture::Create(2, 2);
    PatternVideoTexture* idle = PatternVideoTexture::Create(2, 2);
    playing->Play();
    BaseVideoTexture::UpdateAll();
    BaseVideoTexture::UpdateAll();
    EXPECT_EQ(2, playing->Frames());
    EXPECT_TRUE(playing->IsUpdatedThisFrame());
    EXPECT_EQ(0, idle->Frames());
    // The flag is set right after creation, so UpdateAll must also clear it on textures that are
    // not playing.
    EXPECT_FALSE(idle->IsUpdatedThisFrame());

    BaseVideoTexture::PauseAll();
    EXPECT_FALSE(playing->IsPlaying());
    for (int frame = 0; frame < 3; ++frame)
    {
        BaseVideoTexture::UpdateAll();
        EXPECT_FALSE(playing->IsUpdatedThisFrame());
    }
    EXPECT_EQ(2, playing->Frames());
    // The buffer still holds the pattern of frame 2, the last one written before the pause.
    EXPECT_EQ(PatternVideoTexture::PatternPixel(2, 1, 1), playing->BufferPixel(1, 1));

    playing->Play();
    idle->Play();
    BaseVideoTexture::UpdateAll();
    // The count goes from 2 to 3, which shows that Play resumed rather than starting over.
    EXPECT_EQ(3, playing->Frames());
    EXPECT_EQ(1, idle->Frames());
    BaseVideoTexture::StopAll();
    EXPECT_FALSE(playing->IsPlaying());
    EXPECT_FALSE(idle->IsPlaying());

    // A destroyed texture leaves the list.
    Object::DestroyLocked(idle);
    // UpdateAll walks the registered textures, so an entry left behind for the destroyed one would
    // be a dangling pointer here.
    playing->Play();
    BaseVideoTexture::UpdateAll();
    EXPECT_EQ(4, playing->Frames());
    Object::DestroyLocked(playing);
}

// A refused InitVideoMemory logs an error and leaves the earlier size and buffer in place, so the
// texture stays usable.
TEST_F(VideoTextureTest, SizesThatOverflowOrAreEmptyAreRefused)
{
    PatternVideoTexture* video = PatternVideoTexture::Create(8, 8);
    const uint32_t* buffer = video->GetImageBuffer();
    // At four bytes a pixel both sizes need more than 32 bits can count: 2^20 by 2^10 is 2^30
    // pixels and 2^32 bytes, although the pixel count itself still fits.
    for (const auto& size : {std::make_pair(40000, 40000), std::make_pair(1 << 20, 1 << 10)})
    {
        LogCapture log;
        video->InitVideoMemory(size.first, size.second);
        EXPECT_TRUE(log.Contains("integer overflow in multiplication")) << size.first;
    }
    {
        LogCapture log;
        video->InitVideoMemory(0, 16);
        EXPECT_EQ(1u, log.Count());
    }
    EXPECT_EQ(8, video->PixelWidth());
    // The same pointer as before the refused calls shows that the old buffer was not freed or
    // reallocated.
    EXPECT_EQ(buffer, video->GetImageBuffer());

    // No buffer: no frame upload, no image.
    PatternVideoTexture* empty = ORREX_NEW(PatternVideoTexture, kMemTexture)();
    Object::AssignRuntimeInstanceID(empty);
    empty->UploadFrame();
    EXPECT_TRUE(CallsOf("UploadTextureSubData2D").empty());
    Image image(2, 2, kTexFormatARGB32);
    EXPECT_FALSE(empty->CopyIntoImage(image, 0));
    EXPECT_EQ(16, empty->PixelWidth());
    Object::DestroyLocked(empty);
    Object::DestroyLocked(video);
}
} // namespace
