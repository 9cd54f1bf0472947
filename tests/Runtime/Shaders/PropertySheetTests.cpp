/*
 * Checks the sheet that stores a material's floats, vectors, matrices and textures by name. A
 * texture property brings companion vectors, _ST for scale and offset and _TexelSize for the size,
 * which the texture setters keep up to date and the record reaches through pointers. Environments
 * join the list of the texture they show and must leave it when the texture is cleared or the
 * sheet dies. Copying, blending two sheets and reference counting are covered as well. The
 * fixture's sheet is released before the shader runtime is torn down.
 */
#include "Runtime/Shaders/PropertySheet.h"

#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertyResolution.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Shaders/ShaderTestContext.h"
#include "Support/LogCapture.h"

using ShaderLang::PropertySheet;
using ShaderLang::TexEnv;
using ShaderLang::TextureProperty;

namespace
{
class PropertySheetTest : public ShaderRuntimeTest
{
protected:
    void TearDown() override
    {
        sheet.reset();
        ShaderRuntimeTest::TearDown();
    }
    struct Releaser
    {
        // Sheets are reference counted, so the pointer gives up its reference instead of deleting
        // the sheet.
        void operator()(PropertySheet* s) const { s->Release(); }
    };
    // A new sheet starts with a count of 1, and this pointer holds that reference.
    std::unique_ptr<PropertySheet, Releaser> sheet{ORREX_NEW(PropertySheet, kMemRenderer)()};
};
} // namespace

TEST_F(PropertySheetTest, ValuesAndTheirDefaults)
{
    FastPropertyName shininess("_Shininess"), color("_Color"), matrix("_MyMatrix"), absent("_NotThere");
    sheet->SetFloat(shininess, 0.25f);
    sheet->SetVector(color, 1.0f, 0.5f, 0.25f, 1.0f);
    // Writing one component of a vector that does not exist creates it with zeros elsewhere, here
    // (0, 0, 7, 0).
    sheet->SetVectorComponent(FastPropertyName("_Partial"), 2, 7.0f);
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    sheet->SetMatrix(matrix, m);

    EXPECT_EQ(0.25f, sheet->GetFloat(shininess));
    EXPECT_EQ(Vector4f(1.0f, 0.5f, 0.25f, 1.0f), sheet->GetVector(color));
    EXPECT_EQ(Vector4f(0, 0, 7, 0), sheet->GetVector(FastPropertyName("_Partial")));
    ASSERT_NE(nullptr, sheet->GetMatrix(matrix));
    EXPECT_EQ(Vector3f(1, 2, 3), sheet->GetMatrix(matrix)->GetPosition());
    // Absent floats and vectors read as zero, while absent matrices and environments are null.
    // HasProperty is the way to tell a stored zero from a missing value.
    EXPECT_EQ(0.0f, sheet->GetFloat(absent));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), sheet->GetVector(absent));
    EXPECT_EQ(nullptr, sheet->GetMatrix(absent));
    EXPECT_EQ(nullptr, sheet->GetTexEnv(absent));
    EXPECT_TRUE(sheet->HasProperty(matrix));
    EXPECT_FALSE(sheet->HasProperty(absent));

    sheet->MarkColorProperty(color);
    EXPECT_TRUE(sheet->IsColorProperty(color));
    EXPECT_FALSE(sheet->IsColorProperty(shininess));
    // The size counts the stored properties too, so it is larger than the bare object.
    EXPECT_GT(sheet->GetMemorySize(), (int)sizeof(PropertySheet));
}

TEST_F(PropertySheetTest, TexturePropertiesGetTheirCompanionVectors)
{
    FastPropertyName mainTex("_MainTex");
    // Asking for the record creates it, with an environment and both companion vectors.
    TextureProperty& record = sheet->GetTextureProperty(mainTex);
    ASSERT_NE(nullptr, record.texEnv);
    EXPECT_EQ(sheet.get(), record.texEnv->GetOwner());
    EXPECT_EQ(Vector4f(1, 1, 0, 0), sheet->GetVector(FastPropertyName("_MainTex_ST")));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), sheet->GetVector(FastPropertyName("_MainTex_TexelSize")));
    // The record points at the vector inside the sheet's map, so a write to either is seen through
    // the other.
    EXPECT_EQ(record.scaleOffset, &sheet->GetVectors().find(FastPropertyName("_MainTex_ST"))->second);

    // A built-in texture name links its texel size to the device's vector.
    FastPropertyName lightmap("lightmap");
    TextureProperty& builtin = sheet->GetTextureProperty(lightmap);
    EXPECT_EQ(&Builtins().vectorParams[FastPropertyName("lightmap_TexelSize").BuiltinIndex()], builtin.texelSize);
    // The size of a built-in texture lives in the device's vector, so the sheet keeps no copy that
    // could go stale. Scale and offset still belong to the sheet.
    EXPECT_FALSE(sheet->HasProperty(FastPropertyName("lightmap_TexelSize")));
    EXPECT_TRUE(sheet->HasProperty(FastPropertyName("lightmap_ST")));
}

TEST_F(PropertySheetTest, SetTextureFillsAndResetsTheCompanions)
{
    TestTexture texture;
    texture.SetUVScale(0.5f, 0.25f);
    FastPropertyName mainTex("_MainTex");
    // Scale and offset are set before there is a texture, and have to be kept until one is
    // assigned.
    sheet->SetTextureScale(mainTex, 2.0f, 2.0f);
    sheet->SetTextureOffset(mainTex, 0.1f, 0.2f);
    TexEnv* env = sheet->SetTexture(mainTex, &texture);
    ASSERT_NE(nullptr, env);
    EXPECT_EQ(texture.GetTextureID(), env->GetAssignedTexture());
    EXPECT_EQ(kTexDim2D, env->GetBoundDimension());
    EXPECT_TRUE(env->IsInTextureList());
    // The scale is multiplied by the texture's UV scale, 2 * 0.5 = 1 and 2 * 0.25 = 0.5; the
    // offset is taken as it is.
    EXPECT_EQ(Vector4f(1.0f, 0.5f, 0.1f, 0.2f), sheet->GetVector(FastPropertyName("_MainTex_ST")));
    // Holds one over the width and height, then the width and height, here 64 by 32.
    EXPECT_EQ(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), sheet->GetVector(FastPropertyName("_MainTex_TexelSize")));

    sheet->SetTexture(mainTex, nullptr);
    EXPECT_FALSE(env->HasAssignedTexture());
    EXPECT_FALSE(env->IsInTextureList());
    // Clearing the texture resets the companions to their defaults, even though a scale of 2 had
    // been set. The environment itself stays and is only emptied.
    EXPECT_EQ(Vector4f(1, 1, 0, 0), sheet->GetVector(FastPropertyName("_MainTex_ST")));
    EXPECT_EQ(Vector4f(1, 1, 1, 1), sheet->GetVector(FastPropertyName("_MainTex_TexelSize")));
}

TEST_F(PropertySheetTest, DimensionMismatchIsLoggedAndTheTextureStays)
{
    FastPropertyName prop("_DeclaredFlat");
    TextureProperty& record = sheet->GetTextureProperty(prop);
    // Declared dimensions come from the shader's property; made here as a
    // parsed property would be.
    TexEnv declared(nullptr, nullptr, kTexDim2D, kTexGenDisabled);
    // The record owns its environment, so the present one is deleted before the declared one takes
    // its place.
    ORREX_DELETE(record.texEnv, kMemRenderer);
    record.texEnv = ORREX_NEW(TexEnv, kMemRenderer)(declared);

    TestTexture cube(kTexDimCUBE);
    // The capture has to exist before the assignment that logs.
    LogCapture log;
    TexEnv* env = sheet->SetTexture(prop, &cube);
    EXPECT_EQ(1u, log.CountContaining("Error assigning cubemap texture to 2D texture property '_DeclaredFlat': "
                                      "Dimensions must match"));
    // A second message without the property's name is expected as well; the quoted name keeps the
    // two patterns from matching the same line.
    EXPECT_EQ(1u, log.CountContaining("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    // The mismatch is only reported: the cubemap is assigned, and the bound dimension becomes that
    // of the texture.
    EXPECT_EQ(cube.GetTextureID(), env->GetAssignedTexture());
    EXPECT_EQ(kTexDimCUBE, env->GetBoundDimension());
}

TEST_F(PropertySheetTest, PlacementSettersKeepScaleOffsetInStep)
{
    TestTexture texture;
    texture.SetUVScale(0.5f, 0.5f);
    FastPropertyName mainTex("_MainTex");
    TexEnv* env = sheet->SetTextureWithPlacement(mainTex, &texture, 2.0f, 2.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f);
    // A scale of 2 with a UV scale of 0.5 gives 1 on both axes.
    EXPECT_EQ(Vector4f(1.0f, 1.0f, 0.25f, 0.0f), sheet->GetVector(FastPropertyName("_MainTex_ST")));
    EXPECT_FALSE(env->IsIdentity());

    sheet->SetTextureScale(mainTex, 4.0f, 1.0f);
    sheet->SetTextureOffset(mainTex, 0.5f, 0.75f);
    // The UV scale still applies to later changes: 4 * 0.5 = 2 and 1 * 0.5 = 0.5.
    EXPECT_EQ(Vector4f(2.0f, 0.5f, 0.5f, 0.75f), sheet->GetVector(FastPropertyName("_MainTex_ST")));
    // Components follow the order of _ST: 1 is the y scale, stored as 6 * 0.5 = 3, and 3 is the y
    // offset, which is not multiplied.
    sheet->SetTextureMatrixComponent(mainTex, 1, 6.0f);
    sheet->SetTextureMatrixComponent(mainTex, 3, 0.125f);
    EXPECT_EQ(Vector4f(2.0f, 3.0f, 0.5f, 0.125f), sheet->GetVector(FastPropertyName("_MainTex_ST")));
    sheet->SetTextureRotation(mainTex, 90.0f);
    // After a quarter turn the first element is a cosine of 90 degrees, which floats only bring
    // close to zero, hence the tolerance.
    EXPECT_NEAR(0.0f, env->GetMatrix().Get(0, 0), 1e-6f);
}

TEST_F(PropertySheetTest, CopiesAreDeepAndLinkTheirOwnVectors)
{
    TestTexture texture;
    FastPropertyName mainTex("_MainTex");
    sheet->SetFloat(FastPropertyName("_Cutoff"), 0.5f);
    sheet->SetTexture(mainTex, &texture);
    sheet->SetTextureOffset(mainTex, 0.5f, 0.5f);

    PropertySheet* copy = ORREX_NEW(PropertySheet, kMemRenderer)(*sheet);
    // A copy starts without an owner, whatever it was copied from.
    EXPECT_EQ(nullptr, copy->GetOwner());
    EXPECT_EQ(0.5f, copy->GetFloat(FastPropertyName("_Cutoff")));
    const TextureProperty* record = copy->FindTextureProperty(mainTex);
    ASSERT_NE(nullptr, record);
    // Each sheet needs an environment of its own, since each deletes the ones it holds.
    EXPECT_NE(sheet->GetTexEnv(mainTex), record->texEnv);
    EXPECT_EQ(copy, record->texEnv->GetOwner());
    EXPECT_EQ(texture.GetTextureID(), record->texEnv->GetAssignedTexture());
    // Both environments show the texture; the copy joined its list.
    EXPECT_EQ(2u, texture.GetTexEnvUsers().size());
    EXPECT_EQ(Vector4f(1, 1, 0.5f, 0.5f), *record->scaleOffset);
    // The link must lead into the copy's own vectors. If it still led into the source, the offset
    // written below would change the source.
    EXPECT_EQ(&copy->GetVectors().find(FastPropertyName("_MainTex_ST"))->second, record->scaleOffset);

    copy->SetTextureOffset(mainTex, 0.0f, 0.0f);
    EXPECT_EQ(Vector4f(1, 1, 0.5f, 0.5f), sheet->GetVector(FastPropertyName("_MainTex_ST")));
    copy->Release();
    // Releasing the copy took its environment out of the texture's list; the source's is still
    // there.
    EXPECT_EQ(1u, texture.GetTexEnvUsers().size());
}

TEST_F(PropertySheetTest, LerpBlendsTheFloatsAndVectorsOfTheFirstSheet)
{
    PropertySheet* b = ORREX_NEW(PropertySheet, kMemRenderer)();
    PropertySheet* result = ORREX_NEW(PropertySheet, kMemRenderer)();
    FastPropertyName f("_LerpF"), v("_LerpV"), onlyA("_OnlyA"), onlyB("_OnlyB");
    sheet->SetFloat(f, 1.0f);
    sheet->SetFloat(onlyA, 4.0f);
    sheet->SetVector(v, 0.0f, 1.0f, 2.0f, 3.0f);
    b->SetFloat(f, 3.0f);
    b->SetFloat(onlyB, 9.0f);
    b->SetVector(v, 4.0f, 5.0f, 6.0f, 7.0f);

    // onlyA exists only in the first sheet and blends towards 0: 4 at t = 0, 2 at 0.5 and 0 at 1.
    // f goes from 1 to 3, so 0.5 gives 2.
    struct Case
    {
        float t;
        float f;
        float onlyA;
        Vector4f v;
    } cases[] = {{0.0f, 1.0f, 4.0f, Vector4f(0, 1, 2, 3)},
                 {1.0f, 3.0f, 0.0f, Vector4f(4, 5, 6, 7)},
                 {0.5f, 2.0f, 2.0f, Vector4f(2, 3, 4, 5)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        PropertySheet::LerpProperties(*result, *sheet, *b, c.t);
        EXPECT_EQ(c.f, result->GetFloat(f));
        EXPECT_EQ(c.onlyA, result->GetFloat(onlyA));
        EXPECT_EQ(c.v, result->GetVector(v));
        // The names come from the first sheet, so a property only the second one has is left out,
        // even at t = 1.
        EXPECT_FALSE(result->HasProperty(onlyB));
    }
    b->Release();
    result->Release();
}

TEST_F(PropertySheetTest, ReferenceCountsDeleteOnTheLastRelease)
{
    PropertySheet* shared = ORREX_NEW(PropertySheet, kMemRenderer)();
    EXPECT_EQ(1, shared->GetRefCount());
    shared->AddRef();
    shared->Release();
    // The added reference is gone and the sheet is still alive with its first one.
    EXPECT_EQ(1, shared->GetRefCount());
    TestTexture texture;
    shared->SetTexture(FastPropertyName("_MainTex"), &texture);
    // The last reference goes here, so the sheet is deleted and must not be used afterwards. The
    // texture is still alive, so its list can be checked.
    shared->Release();
    // The sheet's environments left the texture's list with it.
    EXPECT_TRUE(texture.GetTexEnvUsers().empty());
}
