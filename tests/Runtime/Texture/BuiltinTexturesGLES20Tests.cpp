// The built-in textures made on the OpenGL ES 2.0 device on Mesa and drawn
// point-sampled over the whole drawable. They are made once per process and
// belong to the context they were uploaded in, so one test makes and draws
// them all. The classes are registered by the texture tests' context.

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/BuiltinTextures.h"
#include "Runtime/Shaders/PassState.h"
#include "Support/BuiltinTextureLookup.h"
#include "Support/TestTexture.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <cstring>
#include <functional>

namespace
{
class BuiltinTexturesGLES20Test : public GLES20DeviceTest
{
protected:
    static bool OnTexelEdge(int pixel, int pixels, int texels)
    {
        return (2 * pixel + 1) * texels % (2 * pixels) == 0;
    }

    // Every pixel of a full-screen draw shows the texel under it (colour
    // and alpha as the device stores the format); pixels whose centre falls
    // on a texel edge may show either texel and are left out.
    void ExpectDrawShows(Texture2D& texture, const std::function<Pixel(int x, int y)>& texelAt)
    {
        texture.SetFilterMode(kTexFilterNearest);
        ClearTo(0.5f, 0.5f, 0.5f, 0.5f);
        DrawTextureFullScreen(texture);
        const std::vector<uint8_t> frame = Capture();
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                if (OnTexelEdge(x, kWidth, texture.PixelWidth()) || OnTexelEdge(y, kHeight, texture.PixelHeight()))
                    continue;
                int tx, ty;
                TexelUnderPixel(x, y, texture.PixelWidth(), texture.PixelHeight(), &tx, &ty);
                const Pixel expected = texelAt(tx, ty);
                if (!(PixelAt(frame, x, y) == expected) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << PixelAt(frame, x, y) << " instead of "
                                  << expected;
            }
        EXPECT_EQ(0, wrong);
    }
};

TEST_F(BuiltinTexturesGLES20Test, BuiltinsDrawTheirTexels)
{
    BuildBuiltinTextures();

    const struct
    {
        const char* name;
        Pixel texel;
    } solids[] = {
        {"bump", {127, 127, 255, 127}}, {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 0}},
        {"lightmap", {0, 0, 0, 0}},     {"red", {255, 0, 0, 0}},         {"grey", {127, 127, 127, 127}},
    };
    for (const auto& solid : solids)
    {
        SCOPED_TRACE(solid.name);
        Texture2D* texture = BuiltinTexture2D(solid.name);
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(texture->IsUploaded());
        ExpectDrawShows(*texture, [&](int, int) { return solid.texel; });
    }
    {
        SCOPED_TRACE("grayscaleRamp");
        ExpectDrawShows(*BuiltinTexture2D("grayscaleRamp"), [](int x, int) {
            const uint8_t v = uint8_t(x);
            return Pixel{v, v, v, v};
        });
    }
    {
        SCOPED_TRACE("radial falloff");
        Texture2D* radial = GetRadialFalloffTexture();
        ASSERT_NE(nullptr, radial);
        const uint8_t* alpha = radial->GetRawImageData();
        // Alpha8 draws as black with the texel's alpha.
        ExpectDrawShows(*radial, [&](int x, int y) { return Pixel{0, 0, 0, alpha[y * 64 + x]}; });
        EXPECT_EQ(255, alpha[32 * 64 + 32]);
        EXPECT_EQ(0, alpha[0]);
    }
    {
        SCOPED_TRACE("default 2D");
        Texture2D* flat = dynamic_cast<Texture2D*>(GetDefaultTextureForDimension(kTexDim2D));
        ASSERT_NE(nullptr, flat);
        ExpectDrawShows(*flat, [](int, int) { return Pixel{128, 128, 128, 128}; });
    }

    // Neither volumes nor Alpha16 on this device; cube maps yes.
    EXPECT_EQ(kTexFormatAlpha8, GetLightFalloffTexture()->GetTextureFormat());
    EXPECT_EQ(255, GetLightFalloffTexture()->GetRawImageData()[0]);
    EXPECT_EQ(nullptr, GetDefaultTextureForDimension(kTexDim3D));
    EXPECT_EQ(nullptr, GetDefaultTextureForDimension(1));
    EXPECT_EQ(nullptr, BuiltinTexture("_DitherMaskLOD"));
    ASSERT_NE(nullptr, GetDefaultTextureForDimension(kTexDimCUBE));
    EXPECT_TRUE(dynamic_cast<Texture2D*>(GetDefaultTextureForDimension(kTexDimCUBE))->IsUploaded());

    // A 2D texture property with no texture whose default is "white" binds
    // the built-in white texture.
    ShaderLang::TexEnv property(nullptr, "white", kTexDim2D, kTexGenDisabled);
    property.ClearTexture(nullptr);
    EXPECT_EQ(GetWhiteTexture()->GetTextureID(), property.GetTextureToBind());
    TestTexture marker(kTexDim2D, 1, 1);
    std::memset(marker.GetRawImageData(), 0, 4);
    marker.PostLoad(1);
    ClearTo(0, 0, 0, 0);
    // The draw's stage shows the black marker unless the property's unit
    // replaces it.
    ShaderLang::PropertySheet* sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    ShaderLang::TextureStage stage;
    stage.texture = FastPropertyName("_MainTex");
    sheet->SetTexture(stage.texture, &marker);
    TextureCombiners* combiners = ShaderLang::CreatePassTextureCombiners(Device(), &stage, 1, sheet);
    ASSERT_NE(nullptr, combiners);
    ShaderLang::SetPassTextureCombiners(Device(), combiners, &stage, 1, sheet);
    TextureUnitSetup unit;
    property.PrepareUnit(sheet, unit);
    GetGfxDevice().ApplyTextureUnit(0, unit);
    const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Device().ImmediateBegin(kPrimitiveQuads);
    for (const float* corner : corners)
    {
        Device().ImmediateTexCoordAll(corner[0], corner[1], 0.0f);
        Device().ImmediateVertex(corner[0] * 2.0f - 1.0f, corner[1] * 2.0f - 1.0f, 0.0f);
    }
    Device().ImmediateEnd();
    Device().DeleteTextureCombiners(combiners);
    sheet->Release();
    EXPECT_EQ((Pixel{255, 255, 255, 255}), ReadPixel(kWidth / 2, kHeight / 2));
    EXPECT_EQ((Pixel{255, 255, 255, 255}), ReadPixel(3, kHeight - 3));
}
} // namespace
