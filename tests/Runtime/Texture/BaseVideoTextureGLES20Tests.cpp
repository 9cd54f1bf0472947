// A video texture drawn through the OpenGL ES 2.0 device on Mesa: opaque
// black before its first frame, then the frame inside the padded texture.

#include "Support/PatternVideoTexture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <functional>

namespace
{
class VideoTextureGLES20Test : public GLES20DeviceTest
{
protected:
    // The pixels of the whole drawable that differ from expected (x, y);
    // the first few are reported.
    int CountWrongPixels(const std::function<Pixel(int x, int y)>& expected)
    {
        const std::vector<uint8_t> frame = Capture();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!(PixelAt(frame, x, y) == expected(x, y)) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << PixelAt(frame, x, y) << " instead of "
                                  << expected(x, y);
        return wrong;
    }
};

TEST_F(VideoTextureGLES20Test, BlackBeforeTheFirstFrameThenThePicture)
{
    for (TextureFormat format : {kTexFormatARGB32, kTexFormatBGRA32})
    {
        SCOPED_TRACE(format);
        PatternVideoTexture* video = PatternVideoTexture::Create(640, 480, format);
        ClearTo(0.5f, 0.5f, 0.5f, 0.5f);
        DrawTextureFullScreen(*video);
        EXPECT_EQ(0, CountWrongPixels([](int, int) { return Pixel{0, 0, 0, 255}; }));
        Object::DestroyLocked(video);
    }

    // 3 x 3 in a 4 x 4 texture: the draw shows only the picture.
    PatternVideoTexture* video = PatternVideoTexture::Create(3, 3);
    video->SetFilterMode(kTexFilterNearest);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
        {
            uint8_t* argb = reinterpret_cast<uint8_t*>(video->GetImageBuffer() + y * video->GetBufferRowLength() + x);
            argb[0] = 255;
            argb[1] = uint8_t(x * 100);
            argb[2] = uint8_t(y * 100);
            argb[3] = 7;
        }
    video->UploadFrame();
    ClearTo(0.5f, 0.5f, 0.5f, 0.5f);
    DrawTextureFullScreen(*video);
    EXPECT_EQ(0, CountWrongPixels([](int x, int y) {
        int tx, ty;
        TexelUnderPixel(x, y, 3, 3, &tx, &ty);
        return Pixel{uint8_t(tx * 100), uint8_t(ty * 100), 7, 255};
    }));
    Object::DestroyLocked(video);
}
} // namespace
