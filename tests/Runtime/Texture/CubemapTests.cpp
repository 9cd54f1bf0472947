// Cube maps and volumes over the recording device.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Texture/Texture3D.h"
#include "Support/LogCapture.h"
#include "TextureTestContext.h"

#include <vector>

namespace
{
// Puts the global device caps back after each test, so a test may switch cube map support off
// without that reaching the next one.
class CubemapTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        m_SavedCaps = gGraphicsCaps;
        gGraphicsCaps.hasCubeMapTextures = true;
    }
    void TearDown() override
    {
        gGraphicsCaps = m_SavedCaps;
        TextureTest::TearDown();
    }

    // Makes an object that comes from no file. It needs an instance ID of its own, since the
    // face-size test matches a log entry to its cube by that ID.
    template<class T>
    T& NewObject()
    {
        T* texture = ORREX_NEW(T, kMemTexture)(kMemTexture, kCreateObjectDefault);
        Object::AssignRuntimeInstanceID(texture);
        texture->Reset();
        return *texture;
    }

private:
    GraphicsCaps m_SavedCaps;
};

TEST_F(CubemapTest, FacesMustBeSquarePowersOfTwo)
{
    // 64 x 32 holds two powers of two, so only the square rule can refuse it. 64 x 48 breaks both
    // rules and must give the power-of-two message. Zero does not count as a power of two.
    const struct
    {
        int width, height;
        const char* error; // null: accepted
    } cases[] = {
        {64, 32, "Cubemap faces must be square"},
        {100, 100, "Texture has non-power of two size"},
        {64, 48, "Texture has non-power of two size"},
        {0, 0, "Texture has non-power of two size"},
        {32, 32, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Cubemap& cube = NewObject<Cubemap>();
        // Starts after the object is made, so the first entry is the one InitStorage wrote.
        LogCapture log;
        // The image count is always six.
        const bool accepted = cube.InitStorage(c.width, c.height, kTexFormatRGBA32, 0, 1);
        EXPECT_EQ(c.error == nullptr, accepted);
        if (c.error != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.error));
            ASSERT_FALSE(log.Entries().empty());
            EXPECT_EQ(cube.GetInstanceID(), log.Entries()[0].instanceID);
            continue;
        }
        EXPECT_EQ(6, cube.GetImageCount());
        EXPECT_EQ(kTexDimCUBE, cube.Dimension());
        // The complete image size covers one face, 32 * 32 * 4 = 4096 bytes, and not all six.
        EXPECT_EQ(32 * 32 * 4, cube.GetCompleteImageSize());
    }

    LogCapture log;
    EXPECT_EQ(nullptr, Cubemap::CreateForScripting(100, kTexFormatRGBA32, false));
    EXPECT_TRUE(log.Contains("Texture has non-power of two size"));
    Cubemap* made = Cubemap::CreateForScripting(16, kTexFormatRGBA32, true);
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(5, made->StoredMipCount());
    EXPECT_TRUE(made->IsUploaded());
}

TEST_F(CubemapTest, UploadSendsSixFacesClamped)
{
    Cubemap& cube = NewObject<Cubemap>();
    // Repeat is set on purpose: the clamp check further down shows that the mode has changed by
    // the time the upload is done.
    cube.SetWrapMode(kTexWrapRepeat);
    ASSERT_TRUE(cube.InitStorage(8, 8, kTexFormatRGBA32, Texture2D::kInitStorageMipChain, 6));
    cube.Apply(false);
    EXPECT_EQ((std::vector<std::string>{std::to_string(cube.GetTextureID()) + " " +
                                        std::to_string(cube.GetCompleteImageSize()) + " 8 4 4"}),
              CallsOf("UploadTextureCube"));
    EXPECT_EQ(kTexWrapClamp, cube.GetWrapMode());
    EXPECT_TRUE(cube.IsUploaded());

    // Without cube textures on the device nothing goes up.
    gGraphicsCaps.hasCubeMapTextures = false;
    Device().ClearCalls();
    cube.Apply(false);
    EXPECT_TRUE(CallsOf("UploadTextureCube").empty());
}

TEST_F(CubemapTest, TheWrongImageCountIsReportedAndUploadedAnyway)
{
    Cubemap& cube = NewObject<Cubemap>();
    // What a damaged file could hold: the Texture2D storage of five images.
    ASSERT_TRUE(cube.Texture2D::InitStorage(4, 4, kTexFormatRGBA32, 0, 5));
    // GetCompleteImageSize is the size of one image, so five times that fills the storage exactly;
    // a factor of six would run past its end.
    std::memset(cube.GetRawImageData(), 0x5A, size_t(cube.GetCompleteImageSize()) * 5);
    LogCapture log;
    cube.UploadToDevice(true);
    // The failed condition is logged as text and the upload goes on, so this entry is no sign that
    // the data was held back.
    EXPECT_TRUE(log.Contains("GetGLWidth() != GetGLHeight() || m_ImageCount != 6"));
    EXPECT_EQ(1u, CallsOf("UploadTextureCube").size());
    EXPECT_TRUE(cube.IsUploaded());
}

TEST_F(CubemapTest, FacePixelsRoundTripPerFaceAndLevel)
{
    Cubemap& cube = NewObject<Cubemap>();
    ASSERT_TRUE(cube.InitStorage(4, 4, kTexFormatRGBA32, Texture2D::kInitStorageMipChain, 6));
    for (int face = 0; face < 6; ++face)
        for (int mip = 0; mip < 3; ++mip)
        {
            const int side = MipLevelSide(4, mip);
            // Red names the face and green the level, so pixels written to a wrong place show up.
            // Level 1 asks for 0.5, which eight bits cannot hold exactly (127.5 of 255), hence the
            // tolerance when reading back.
            const ColorRGBAf color(face / 5.0f, mip / 2.0f, 1.0f, 1.0f);
            const std::vector<ColorRGBAf> colors(size_t(side * side), color);
            ASSERT_TRUE(cube.SetFacePixels(colors.data(), int(colors.size()), face, mip));
        }
    // Reading starts only when all eighteen images are written, so a write that spills into
    // another face or level is caught.
    for (int face = 0; face < 6; ++face)
        for (int mip = 0; mip < 3; ++mip)
        {
            const int side = MipLevelSide(4, mip);
            std::vector<ColorRGBAf> colors(size_t(side * side));
            ASSERT_TRUE(cube.GetFacePixels(face, mip, colors.data()));
            for (const ColorRGBAf& c : colors)
            {
                EXPECT_NEAR(face / 5.0f, c.r, 1.0f / 255) << face << " " << mip;
                EXPECT_NEAR(mip / 2.0f, c.g, 1.0f / 255) << face << " " << mip;
            }
        }
    EXPECT_EQ(ColorRGBA32(255, 0, 255, 255), ColorRGBA32(cube.GetPixel(5, 3, 3)));

    LogCapture log;
    // The refused calls below use a face past 5, a level past 2, and 15 colours where level 0
    // needs 16. The nines must survive, as a refused read leaves the caller's buffer alone.
    std::vector<ColorRGBAf> colors(16, ColorRGBAf(9, 9, 9, 9));
    EXPECT_FALSE(cube.GetFacePixels(6, 0, colors.data()));
    EXPECT_FALSE(cube.GetFacePixels(0, 3, colors.data()));
    EXPECT_FALSE(cube.SetFacePixels(colors.data(), 15, 0, 0));
    EXPECT_EQ(3u, log.Count());
    EXPECT_FLOAT_EQ(9.0f, colors[0].r);
}

TEST_F(CubemapTest, VolumesNeedPowerOfTwoSidesAndDepth)
{
    // Unlike cube faces, the sides may differ: 4 x 2 passes. A depth of 1 is allowed while 0 is
    // not.
    const struct
    {
        int width, height, depth;
        bool accepted;
    } cases[] = {{4, 4, 16, true}, {4, 2, 1, true}, {4, 4, 3, false}, {6, 4, 4, false}, {4, 4, 0, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " x " << c.depth);
        Texture3D& volume = NewObject<Texture3D>();
        LogCapture log;
        EXPECT_EQ(c.accepted, volume.InitStorage(c.width, c.height, kTexFormatAlpha8, 0, c.depth));
        EXPECT_EQ(!c.accepted, log.Contains("Texture has non-power of two size"));
        if (c.accepted)
        {
            EXPECT_EQ(c.depth, volume.GetDepth());
            EXPECT_EQ(kTexDim3D, volume.Dimension());
        }
    }
    Texture3D& volume = NewObject<Texture3D>();
    // Depth 8 is the largest side and gives levels of 8, 4, 2 and 1, so four; width 4 would give
    // three.
    ASSERT_TRUE(volume.InitStorage(4, 2, kTexFormatRGBA32, Texture2D::kInitStorageMipChain, 8));
    volume.UploadToDevice(true);
    // The mip chain runs down the largest of the three sides.
    EXPECT_EQ((std::vector<std::string>{std::to_string(volume.GetTextureID()) + " 4 2 8 4 4"}),
              CallsOf("UploadTexture3D"));
}
} // namespace
