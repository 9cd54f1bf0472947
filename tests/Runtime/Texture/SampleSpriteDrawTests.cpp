// End to end: the sample bundle's "Sprite" read through the persistent
// manager, uploaded by its post-load through the OpenGL ES 2.0 device on
// Mesa and drawn over the whole drawable, point-sampled; every pixel read
// back must be its texel.

#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "Support/TestTexture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"
#include "Support/TestPaths.h"

#include <cstring>
#include <memory>

namespace
{
class SpriteDrawTest : public GLES20DeviceTest
{
protected:
    // Every pixel of the frame against the texel point sampling shows there.
    void ExpectFrameShows(const Texture2D& texture)
    {
        const std::vector<uint8_t> frame = Capture();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                int tx, ty;
                TexelUnderPixel(x, y, texture.PixelWidth(), texture.PixelHeight(), &tx, &ty);
                const ColorRGBA32 texel(texture.GetPixel(0, tx, ty));
                const Pixel expected = {texel.r, texel.g, texel.b, texel.a};
                if (!(PixelAt(frame, x, y) == expected) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << PixelAt(frame, x, y) << " instead of "
                                  << expected;
            }
        EXPECT_EQ(0, wrong);
    }
};

TEST_F(SpriteDrawTest, TheSampleSpriteDrawsExactly)
{
    const std::string previousBase = GetBaseDirectory();
    SetBaseDirectory(TestPath(ORREX_SAMPLE_DATA_DIR));
    {
        std::unique_ptr<PathNamePersistentManager> manager(new PathNamePersistentManager(2));
        Texture2D* sprite = DynamicObjectCast<Texture2D>(
            manager->LoadObject(manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", 1)));
        ASSERT_NE(nullptr, sprite);
        EXPECT_STREQ("Sprite", sprite->GetName());
        EXPECT_EQ(32, sprite->PixelWidth());
        EXPECT_EQ(kTexFormatARGB32, sprite->GetTextureFormat());
        EXPECT_EQ(kTexFilterNearest, sprite->GetFilterMode());
        EXPECT_TRUE(sprite->IsUploaded());
        // Transparent corners and an opaque middle.
        EXPECT_EQ(0, ColorRGBA32(sprite->GetPixel(0, 0, 0)).a);
        EXPECT_EQ(255, ColorRGBA32(sprite->GetPixel(0, 16, 16)).a);

        ClearTo(0.5f, 0.5f, 0.5f, 0.5f);
        DrawTextureFullScreen(*sprite);
        ExpectFrameShows(*sprite);
        Object::DestroyLocked(sprite);
    }
    SetBaseDirectory(previousBase);
}

TEST_F(SpriteDrawTest, TwoByTwoColoursFillTheFourQuadrants)
{
    TestTexture texture(kTexDim2D, 2, 2);
    // Bottom row first: red, green, then blue and half-transparent white.
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    std::memcpy(texture.GetRawImageData(), texels, 16);
    texture.SetFilterMode(kTexFilterNearest);
    texture.PostLoad(1);
    ClearTo(0, 0, 0, 0);
    DrawTextureFullScreen(texture);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), ReadPixel(10, 10));
    EXPECT_EQ((Pixel{0, 255, 0, 255}), ReadPixel(kWidth - 10, 10));
    EXPECT_EQ((Pixel{0, 0, 255, 255}), ReadPixel(10, kHeight - 10));
    EXPECT_EQ((Pixel{255, 255, 255, 128}), ReadPixel(kWidth - 10, kHeight - 10));
    ExpectFrameShows(texture);
}
} // namespace
