/*
 * Checks how a texture environment combines scale, offset, rotation and pivot into one matrix,
 * picks the texture to bind, and writes both into a TextureUnitSetup for the device. Default
 * textures are looked up through shared shader-runtime state, the built-in environments and the
 * global sheet, which the fixture sets up around each test.
 */
#include "Runtime/Shaders/TexEnv.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Shaders/ShaderTestContext.h"

using ShaderLang::TexEnv;

namespace
{
// Adds nothing to the base fixture but a suite name of its own; InitShaderLang still runs before
// each body and CleanupShaderLang after it.
class TexEnvTest : public ShaderRuntimeTest
{
};
} // namespace

TEST_F(TexEnvTest, ScaleAndOffsetWithinToleranceKeepTheIdentity)
{
    TexEnv env;
    env.SetScale(1.0000005f, 1.0f);
    EXPECT_TRUE(env.IsIdentity());
    // The exact comparison shows that a change within the tolerance leaves no trace: the scale
    // reads back as 1, not 1.0000005.
    EXPECT_EQ(1.0f, env.GetScaleX());
    env.SetOffset(5e-7f, -5e-7f);
    EXPECT_TRUE(env.IsIdentity());
    EXPECT_EQ(0.0f, env.GetOffsetX());
    env.SetRotation(5e-7f);
    EXPECT_TRUE(env.IsIdentity());
    env.SetScale(2.0f, 1.0f);
    EXPECT_FALSE(env.IsIdentity());
}

TEST_F(TexEnvTest, PlacementMatrix)
{
    TexEnv rotated;
    rotated.SetScale(2.0f, 2.0f);
    rotated.SetOffset(0.5f, 0.0f);
    rotated.SetRotation(90.0f);
    const Matrix4x4f& m = rotated.GetMatrix();
    // Get takes row, then column, so this placement is u' = 2v + 0.5 and v' = -2u: (0.25, 0.5)
    // goes to (1.5, -0.5). The tolerance is there because the cosine of 90 degrees is not exactly
    // zero in floating point.
    EXPECT_NEAR(0.0f, m.Get(0, 0), 1e-6f);
    EXPECT_NEAR(-2.0f, m.Get(1, 0), 1e-6f);
    EXPECT_NEAR(2.0f, m.Get(0, 1), 1e-6f);
    EXPECT_NEAR(0.0f, m.Get(1, 1), 1e-6f);
    EXPECT_NEAR(0.5f, m.Get(0, 3), 1e-6f);
    EXPECT_NEAR(0.0f, m.Get(1, 3), 1e-6f);
    EXPECT_EQ(1.0f, m.Get(2, 2));
    EXPECT_EQ(1.0f, m.Get(3, 3));

    TexEnv pivoted;
    pivoted.SetPivot(0.5f, 0.5f);
    pivoted.SetScale(2.0f, 2.0f);
    // Scaling about the pivot leaves it in place, which takes a translation of 0.5 - 2 * 0.5 =
    // -0.5.
    EXPECT_FLOAT_EQ(-0.5f, pivoted.GetMatrix().Get(0, 3));
    // Without a rotation a component only touches its own element.
    pivoted.SetMatrixComponent(2, 0.25f);
    EXPECT_FLOAT_EQ(0.25f, pivoted.GetMatrix().Get(0, 3));
    EXPECT_FLOAT_EQ(2.0f, pivoted.GetMatrix().Get(0, 0));

    Matrix4x4f custom;
    custom.SetScale(Vector3f(3, 3, 3));
    pivoted.SetMatrix(custom);
    EXPECT_FALSE(pivoted.IsIdentity());
    EXPECT_FALSE(pivoted.GetMatrixProperty().IsValid());
    EXPECT_EQ(3.0f, pivoted.GetMatrix().Get(0, 0));
}

TEST_F(TexEnvTest, UVScaleChangesReachTheScaleOffsetVector)
{
    TestTexture texture;
    texture.SetUVScale(0.5f, 0.5f);
    Vector4f st(0, 0, 0, 0);
    TexEnv env;
    env.SetScale(2.0f, 2.0f);
    env.SetTexture(texture.GetTextureID(), texture.Dimension(), &texture, &st);
    EXPECT_EQ(0.5f, env.GetUVScaleX());
    // The vector holds the set scale times the texture's UV scale, 2 * 0.5 = 1, in x and y, and
    // the offset in z and w.
    env.TextureUVScaleChanged(0.5f, 0.5f);
    EXPECT_EQ(Vector4f(1, 1, 0, 0), st);
    env.TextureMipBiasChanged(-1.0f);
    EXPECT_EQ(-1.0f, env.GetMipBias());
}

TEST_F(TexEnvTest, DefaultTexturesComeFromTheBuiltinsOrTheGlobalSheet)
{
    ShaderLang::GetBuiltinTexEnv(kShaderTexEnvWhite).SetTexture(11, kTexDim2D, nullptr, nullptr);
    // The constructor takes the matrix property's name first and the default texture's name
    // second. ID 11 has no texture object behind it, so reading it back shows that "white" led to
    // the built-in environment.
    TexEnv white(nullptr, "white", kTexDim2D, kTexGenDisabled);
    white.SetTexture(TexEnv::kNoTexture, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(11, white.GetTextureToBind());
    EXPECT_FALSE(white.HasAssignedTexture());

    TestTexture globalTexture;
    ShaderLang::GetGlobalProperties()->SetTexture(FastPropertyName("_GlobalFallback"), &globalTexture);
    TexEnv fallback(nullptr, "_GlobalFallback", kTexDim2D, kTexGenDisabled);
    fallback.SetTexture(TexEnv::kNoTexture, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(globalTexture.GetTextureID(), fallback.GetTextureToBind());
}

TEST_F(TexEnvTest, PrepareUnitRecordsWhatTheDeviceBinds)
{
    TestTexture texture;
    texture.SetUVScale(0.5f, 2.0f);
    texture.SetMipMapBias(-0.5f);
    TexEnv env(nullptr, nullptr, kTexDim2D, kTexGenSphereMap);
    env.SetTexture(texture.GetTextureID(), texture.Dimension(), &texture, nullptr);
    TextureUnitSetup setup;
    env.PrepareUnit(nullptr, setup);
    EXPECT_EQ(texture.GetTextureID(), setup.texture);
    EXPECT_EQ(-0.5f, setup.mipBias);
    EXPECT_EQ(kTexDim2D, setup.GetDimension());
    EXPECT_EQ(kTexGenSphereMap, setup.GetTexGen());
    // A UV scale other than one scales the rows and drops the identity bit.
    EXPECT_FALSE(setup.IsIdentity());
    EXPECT_EQ(0.5f, setup.matrix.Get(0, 0));
    EXPECT_EQ(2.0f, setup.matrix.Get(1, 1));

    // With a matrix property the matrix comes from the sheet.
    ShaderLang::PropertySheet* sheet = ORREX_NEW(ShaderLang::PropertySheet, kMemRenderer)();
    Matrix4x4f custom;
    custom.SetTranslate(Vector3f(0.25f, 0, 0));
    sheet->SetMatrix(FastPropertyName("_MyTexMatrix"), custom);
    TexEnv matrixEnv("_MyTexMatrix", nullptr, kTexDimAny, kTexGenDisabled);
    // No matrix has been read yet, but a named matrix property alone rules out the identity, since
    // its value is known only once a sheet is given.
    EXPECT_FALSE(matrixEnv.IsIdentity());
    // The setup still holds the first texture's values, so the checks below also show that
    // PrepareUnit overwrites the texture and the matrix.
    matrixEnv.PrepareUnit(sheet, setup);
    EXPECT_EQ(0.25f, setup.matrix.Get(0, 3));
    // No texture anywhere: an "any" environment binds as two-dimensional.
    EXPECT_EQ(TexEnv::kNoTexture, setup.texture);
    EXPECT_EQ(kTexDim2D, setup.GetDimension());
    sheet->Release();

    TexEnv plain;
    plain.PrepareUnit(nullptr, setup);
    EXPECT_TRUE(setup.IsIdentity());
}

TEST_F(TexEnvTest, CubeMapsNeedTheCapability)
{
    // The capabilities are global, so the old value is put back for later tests. EXPECT checks
    // carry on after a failure, so the restoring line is reached either way.
    bool saved = gGraphicsCaps.hasCubeMapTextures;
    gGraphicsCaps.hasCubeMapTextures = false;
    EXPECT_FALSE(IsTextureDimensionSupported(kTexDimCUBE));
    EXPECT_TRUE(IsTextureDimensionSupported(kTexDim2D));
    gGraphicsCaps.hasCubeMapTextures = saved;
    EXPECT_STREQ("cubemap", GetTextureDimensionName(kTexDimCUBE));
    EXPECT_STREQ("any", GetTextureDimensionName(kTexDimAny));
    EXPECT_STREQ("NONE", GetTextureDimensionName(kTexDimNone));
}
