// The built-in textures over the recording device with a device that takes
// volumes, cube maps and Alpha16 (the GL ES devices take neither volumes nor
// Alpha16; BuiltinTexturesGLES20Tests covers them). They are made once per
// process, so this executable builds them once for all its tests.

#include "Runtime/ClassRegistry/RegisterAllClasses.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Texture/Cubemap.h"
#include "Runtime/Texture/Texture3D.h"
#include "Runtime/PropertyNames/BuiltinPropertyNames.h"
#include "Support/BuiltinTextureLookup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Shared by all tests and never cleared, so the uploads made during SetUp can still be read by the
// last test.
RecordingGfxDevice g_Device;

// Runs once before the first test. The order matters: classes must be registered before objects
// can be made, and the device and its capabilities must be in place before the build, which
// decides from them whether volumes, cube maps and Alpha16 are used.
class BuiltinTexturesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        RegisterAllClasses();
        Object::FinalizeClassRegistry();
        SetGfxDevice(&g_Device);
        gGraphicsCaps.has3DTexture = true;
        gGraphicsCaps.hasCubeMapTextures = true;
        gGraphicsCaps.supportsTextureFormat[kTexFormatAlpha16] = true;
        BuildBuiltinTextures();
    }
};
// The initializer registers the environment before main runs. GoogleTest takes ownership of the
// object, so nothing here deletes it.
testing::Environment* const g_Environment = testing::AddGlobalTestEnvironment(new BuiltinTexturesEnvironment);

// One built-in name with the size, mip count and single colour expected of its texture.
struct SolidCase
{
    const char* name;
    int width, height, mipLevels;
    ColorRGBA32 texel;
    const char* sameTextureAs; // another name of the same texture, or null
};

// Looks up each name, compares the texture's settings, and reads back every texel of every level.
// Aliases must give the very same object, not an equal copy.
TEST(BuiltinTextures, SolidTexturesHoldTheirTexelsUnderEveryName)
{
    // Only "red" has mips: three levels with sides 4, 2 and 1. Its alpha is 0, as is that of
    // "black" and its lightmap aliases.
    const SolidCase cases[] = {
        {"bump", 4, 4, 1, ColorRGBA32(127, 127, 255, 127), nullptr},
        {"white", 4, 4, 1, ColorRGBA32(255, 255, 255, 255), nullptr},
        {"black", 4, 4, 1, ColorRGBA32(0, 0, 0, 0), nullptr},
        {"lightmap", 4, 4, 1, ColorRGBA32(0, 0, 0, 0), "black"},
        {"orrex_Lightmap", 4, 4, 1, ColorRGBA32(0, 0, 0, 0), "black"},
        {"orrex_LightmapInd", 4, 4, 1, ColorRGBA32(0, 0, 0, 0), "black"},
        {"orrex_LightmapThird", 4, 4, 1, ColorRGBA32(0, 0, 0, 0), "black"},
        {"red", 4, 4, 3, ColorRGBA32(255, 0, 0, 0), nullptr},
        {"gray", 4, 4, 1, ColorRGBA32(127, 127, 127, 127), nullptr},
        {"grey", 4, 4, 1, ColorRGBA32(127, 127, 127, 127), "gray"},
    };
    for (const SolidCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Texture2D* texture = BuiltinTexture2D(c.name);
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.width, texture->PixelWidth());
        EXPECT_EQ(c.height, texture->PixelHeight());
        EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat());
        EXPECT_EQ(c.mipLevels, texture->StoredMipCount());
        EXPECT_EQ(13, texture->GetHideFlags());
        EXPECT_EQ(0, texture->GetAnisoLevel());
        for (int mip = 0; mip < c.mipLevels; ++mip)
        {
            const int side = MipLevelSide(c.width, mip);
            // The fill colour matches none of the expected ones, so a texel that GetPixels32 left
            // unwritten would fail the comparison.
            std::vector<ColorRGBA32> texels(size_t(side * side), ColorRGBA32(1, 2, 3, 4));
            texture->GetPixels32(mip, texels.data());
            for (const ColorRGBA32& texel : texels)
                EXPECT_EQ(c.texel, texel) << "level " << mip;
        }
        if (c.sameTextureAs != nullptr)
        {
            EXPECT_EQ(BuiltinTexture2D(c.sameTextureAs), texture);
        }
    }
    EXPECT_EQ(BuiltinTexture2D("white"), GetWhiteTexture());
    EXPECT_EQ(BuiltinTexture2D("black")->GetTextureID(), GetBlackTextureId());
}

// All four channels, alpha included, equal the column: texel 200 of either row is (200, 200, 200,
// 200). Both spellings of the name lead to one texture.
TEST(BuiltinTextures, TheGreyRampRisesAlongX)
{
    Texture2D* ramp = BuiltinTexture2D("grayscaleRamp");
    ASSERT_NE(nullptr, ramp);
    EXPECT_EQ(ramp, BuiltinTexture2D("greyscaleRamp"));
    EXPECT_EQ(256, ramp->PixelWidth());
    EXPECT_EQ(2, ramp->PixelHeight());
    EXPECT_EQ(kTexWrapClamp, ramp->GetWrapMode());
    // 256 columns by 2 rows.
    std::vector<ColorRGBA32> texels(512);
    ramp->GetPixels32(0, texels.data());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(ColorRGBA32(uint8_t(x), uint8_t(x), uint8_t(x), uint8_t(x)), texels[size_t(y * 256 + x)])
                << x << ", " << y;
}

// Building a texture also publishes its size in the device's built-in vector "<name>_TexelSize" as
// (1 / width, 1 / height, width, height). Aliases get vectors of their own.
TEST(BuiltinTextures, TexelSizesReachTheBuiltinVectors)
{
    // The ramp is 256 x 2, which gives (1 / 256, 0.5, 256, 2). The dither volume reports just its
    // 4 x 4 slice; its depth of 16 does not appear.
    const struct
    {
        const char* vector;
        Vector4f expected;
    } cases[] = {
        {"white_TexelSize", Vector4f(0.25f, 0.25f, 4, 4)},
        {"grey_TexelSize", Vector4f(0.25f, 0.25f, 4, 4)},
        {"orrex_LightmapThird_TexelSize", Vector4f(0.25f, 0.25f, 4, 4)},
        {"greyscaleRamp_TexelSize", Vector4f(1.0f / 256, 0.5f, 256, 2)},
        {"orrex_RandomRotation16_TexelSize", Vector4f(1.0f / 16, 1.0f / 16, 16, 16)},
        {"_DitherMaskLOD_TexelSize", Vector4f(0.25f, 0.25f, 4, 4)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.vector);
        const int index = FindBuiltinVectorParam(c.vector);
        // The index goes straight into vectorParams, so the test has to stop here if the name is
        // not found.
        ASSERT_GE(index, 0);
        const Vector4f& value = GetGfxDevice().GetBuiltinParamValues().vectorParams[index];
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(c.expected[i], value[i]) << i;
    }
}

// Each texel holds a 2 x 2 rotation matrix. The test checks its structure first, then pins the
// exact bytes with a hash.
TEST(BuiltinTextures, RandomRotationsAreUnitVectorsPinnedByTheirHash)
{
    Texture2D* rotations = BuiltinTexture2D("orrex_RandomRotation16");
    ASSERT_NE(nullptr, rotations);
    ASSERT_EQ(16, rotations->PixelWidth());
    ASSERT_EQ(kTexFormatRGBA32, rotations->GetTextureFormat());
    const uint8_t* texels = rotations->GetRawImageData();
    for (int i = 0; i < 256; ++i)
    {
        const uint8_t* t = texels + i * 4;
        // (cos, -sin, sin, cos) mapped from [-1, 1] to bytes.
        EXPECT_EQ(t[0], t[3]) << i;
        // Opposite values map to bytes that add up to 255, give or take rounding. A sine of 0
        // lands on 127.5 both times, so the pair may sum to 254 or 256.
        EXPECT_NEAR(255, int(t[1]) + int(t[2]), 1) << i;
        // Undoes the mapping: byte 255 becomes 1 and byte 0 becomes -1. One byte step is about
        // 0.008, so the squared length only comes close to 1.
        const float c = t[0] / 127.5f - 1.0f, s = t[2] / 127.5f - 1.0f;
        EXPECT_NEAR(1.0f, c * c + s * s, 0.02f) << i;
    }
    // FNV-1a over the 1024 bytes: the rotations come from a generator of
    // their own seeded with 0, so they never change.
    uint32_t hash = 2166136261u;
    // 16 x 16 texels of four bytes. The unsigned multiplication is meant to wrap, and the result
    // depends on byte order, so swapped texels change it too.
    for (int i = 0; i < 1024; ++i)
        hash = (hash ^ texels[i]) * 16777619u;
    EXPECT_EQ(2482612401u, hash);
}

// Checks two falloff tables at points that can be worked out by hand: a 64-wide radial spot around
// texel (32, 32), and a 1024-wide one-row curve.
TEST(BuiltinTextures, RadialAndLightFalloff)
{
    Texture2D* radial = GetRadialFalloffTexture();
    ASSERT_NE(nullptr, radial);
    EXPECT_EQ(64, radial->PixelWidth());
    EXPECT_EQ(kTexFormatAlpha8, radial->GetTextureFormat());
    EXPECT_EQ(kTexWrapClamp, radial->GetWrapMode());
    const uint8_t* alpha = radial->GetRawImageData();
    EXPECT_EQ(255, alpha[32 * 64 + 32]);
    // Corners lie more than a radius of 32 from the centre, where the falloff would be negative,
    // so it has to be held at 0.
    for (int corner : {0, 63, 63 * 64, 63 * 64 + 63})
        EXPECT_EQ(0, alpha[corner]) << corner;
    // Half way to the edge: 1 - 0.25 of the way down.
    EXPECT_EQ(191, alpha[32 * 64 + 48]);
    EXPECT_EQ(alpha[32 * 64 + 48], alpha[48 * 64 + 32]);

    Texture2D* light = GetLightFalloffTexture();
    ASSERT_NE(nullptr, light);
    EXPECT_EQ(1024, light->PixelWidth());
    EXPECT_EQ(1, light->PixelHeight());
    EXPECT_EQ(kTexFormatAlpha16, light->GetTextureFormat());
    EXPECT_EQ(kTexWrapClamp, light->GetWrapMode());
    // Reading two bytes a texel is valid because SetUp turned Alpha16 on. Without it the texture
    // is Alpha8.
    const uint16_t* curve = reinterpret_cast<const uint16_t*>(light->GetRawImageData());
    EXPECT_EQ(65535, curve[0]);
    // t = 0.5: 1 / (1 + 12.5).
    EXPECT_EQ(4854, curve[512]);
    // The curve may stay level but must not rise, and it ends almost at zero.
    for (int x = 1; x < 1024; ++x)
        ASSERT_LE(curve[x], curve[x - 1]) << x;
    EXPECT_LT(curve[1023], 20);
}

// Dimensions 2, 3 and 4 each have a mid-grey default, and 5 shares the 2D one. The other values
// tried give null, so callers must handle a dimension without a default.
TEST(BuiltinTextures, DefaultTexturesByDimension)
{
    EXPECT_EQ(nullptr, GetDefaultTextureForDimension(0));
    EXPECT_EQ(nullptr, GetDefaultTextureForDimension(1));
    EXPECT_EQ(nullptr, GetDefaultTextureForDimension(6));

    Texture2D* flat = dynamic_cast<Texture2D*>(GetDefaultTextureForDimension(2));
    ASSERT_NE(nullptr, flat);
    EXPECT_EQ(flat, GetDefaultTextureForDimension(5));
    EXPECT_EQ(16, flat->PixelWidth());
    std::vector<ColorRGBA32> texels(256);
    flat->GetPixels32(0, texels.data());
    for (const ColorRGBA32& texel : texels)
        EXPECT_EQ(ColorRGBA32(128, 128, 128, 128), texel);

    Texture3D* volume = dynamic_cast<Texture3D*>(GetDefaultTextureForDimension(3));
    ASSERT_NE(nullptr, volume);
    EXPECT_EQ(1, volume->PixelWidth());
    EXPECT_EQ(1, volume->GetDepth());
    EXPECT_EQ(kTexDim3D, volume->Dimension());
    // The volume is one texel, so its four bytes are the whole image.
    EXPECT_EQ(std::vector<uint8_t>(4, 128), std::vector<uint8_t>(volume->GetRawImageData(), volume->GetRawImageData() + 4));

    Cubemap* cube = dynamic_cast<Cubemap*>(GetDefaultTextureForDimension(4));
    ASSERT_NE(nullptr, cube);
    EXPECT_EQ(1, cube->PixelWidth());
    EXPECT_EQ(6, cube->GetImageCount());
    EXPECT_EQ(kTexWrapClamp, cube->GetWrapMode());
    // Six faces of one four-byte texel each make 24 bytes.
    EXPECT_EQ(std::vector<uint8_t>(24, 128), std::vector<uint8_t>(cube->GetRawImageData(), cube->GetRawImageData() + 24));

    // The guard: a second build makes nothing new.
    vector_labeled<Object*> before;
    // The count is taken before the second build and covers derived classes as well, so an extra
    // volume or cube map would show up too.
    Object::FindAllDerivedObjectPointers(ClassID::Texture, &before, false);
    BuildBuiltinTextures();
    vector_labeled<Object*> after;
    Object::FindAllDerivedObjectPointers(ClassID::Texture, &after, false);
    EXPECT_EQ(before.size(), after.size());
    EXPECT_EQ(flat, GetDefaultTextureForDimension(2));
}

// Each slice is a 4 x 4 pattern of fully shown or fully hidden texels, and later slices show more.
// Nearest filtering is expected, so that no in-between values are sampled.
TEST(BuiltinTextures, TheDitherVolumeShowsMoreTexelsPerLayer)
{
    Texture3D* dither = dynamic_cast<Texture3D*>(BuiltinTexture("_DitherMaskLOD"));
    ASSERT_NE(nullptr, dither);
    EXPECT_EQ(4, dither->PixelWidth());
    EXPECT_EQ(4, dither->PixelHeight());
    EXPECT_EQ(16, dither->GetDepth());
    EXPECT_EQ(kTexFormatAlpha8, dither->GetTextureFormat());
    EXPECT_EQ(kTexFilterNearest, dither->GetFilterMode());
    EXPECT_EQ(0, dither->GetAnisoLevel());
    // Texels shown (255) per slice, from the level table 0, 9, 3, 9, 9, 4,
    // 9, 7, 2, 9, 1, 9, 9, 6, 9, 5.
    const int shown[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    const uint8_t* texels = dither->GetRawImageData();
    for (int slice = 0; slice < 16; ++slice)
    {
        int count = 0;
        for (int j = 0; j < 16; ++j)
        {
            // Alpha8 has one byte a texel, so slices are 16 bytes apart.
            const uint8_t value = texels[slice * 16 + j];
            EXPECT_TRUE(value == 0 || value == 255) << slice << ", " << j;
            count += value == 255;
        }
        EXPECT_EQ(shown[slice], count) << "slice " << slice;
    }
    // Slice 1 shows only the level-0 texel; slices 7 and 8 split the texels
    // between them.
    EXPECT_EQ(255, texels[16 + 0]);
    for (int j = 0; j < 16; ++j)
        EXPECT_NE(texels[7 * 16 + j], texels[8 * 16 + j]) << j;
}

// Compares the complete lists of volume and cube uploads recorded since SetUp. Each texture must
// have been sent exactly once, the default volume before the dither volume, so a repeated build
// that uploaded again would fail here.
TEST(BuiltinTextures, VolumesAndCubeMapsUploadThroughTheirOwnCalls)
{
    std::vector<std::string> volumes, cubes;
    // Calls are kept in the order they were made, and the filter preserves it.
    for (const RecordedGfxCall& call : g_Device.GetCalls())
    {
        if (call.name == "UploadTexture3D")
            volumes.push_back(call.arguments);
        if (call.name == "UploadTextureCube")
            cubes.push_back(call.arguments);
    }
    const int volumeID = GetDefaultTextureForDimension(3)->GetTextureID();
    const int ditherID = BuiltinTexture("_DitherMaskLOD")->GetTextureID();
    EXPECT_EQ((std::vector<std::string>{std::to_string(volumeID) + " 1 1 1 4 1",
                                        std::to_string(ditherID) + " 4 4 16 1 1"}),
              volumes);
    const int cubeID = GetDefaultTextureForDimension(4)->GetTextureID();
    EXPECT_EQ((std::vector<std::string>{std::to_string(cubeID) + " 4 1 4 1"}), cubes);
}
} // namespace
