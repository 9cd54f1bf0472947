/*
 * Checks where a property's value comes from when a shader asks for it by name. Names of built-ins
 * go to the device's values; others are looked up in the given sheet, then in the global sheet,
 * and end at a default. An optional output reports which source answered. Texture environments
 * must also have a texture of the requested dimension, or the search goes on. Shader parameters
 * build on the same lookup, mixing constants with named properties.
 */
#include "Runtime/Shaders/PropertyResolution.h"

#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderParams.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Shaders/ShaderTestContext.h"

using namespace ShaderLang;

namespace
{
class ResolutionTest : public ShaderRuntimeTest
{
protected:
    void SetUp() override
    {
        ShaderRuntimeTest::SetUp();
        // Made after the base fixture is set up and released before it is torn down, so the sheet
        // lives wholly inside the runtime context.
        sheet = ORREX_NEW(PropertySheet, kMemRenderer)();
    }
    void TearDown() override
    {
        sheet->Release();
        ShaderRuntimeTest::TearDown();
    }
    PropertySheet* sheet = nullptr;
};
} // namespace

TEST_F(ResolutionTest, BuiltinThenSheetThenGlobalThenDefault)
{
    FastPropertyName mine("_Mine"), global("_Global"), both("_Both"), nowhere("_Nowhere");
    FastPropertyName builtin("_glesFFColor");
    Builtins().vectorParams[kShaderVecFFColor] = Vector4f(0.5f, 0.25f, 0.125f, 1.0f);
    // A sheet accepts a value under a built-in name, but resolving that name does not look at it.
    sheet->SetVector(builtin, Vector4f(9, 9, 9, 9));
    sheet->SetVector(mine, Vector4f(1, 2, 3, 4));
    sheet->SetVector(both, Vector4f(5, 5, 5, 5));
    GetGlobalProperties()->SetVector(both, Vector4f(6, 6, 6, 6));
    GetGlobalProperties()->SetVector(global, Vector4f(7, 7, 7, 7));

    struct Case
    {
        const char* name;
        FastPropertyName id;
        Vector4f value;
        PropertySource source;
    } cases[] = {
        {"built-in wins over the sheet", builtin, Vector4f(0.5f, 0.25f, 0.125f, 1.0f), kPropertyFromBuiltin},
        {"sheet", mine, Vector4f(1, 2, 3, 4), kPropertyFromSheet},
        {"sheet wins over global", both, Vector4f(5, 5, 5, 5), kPropertyFromSheet},
        {"global", global, Vector4f(7, 7, 7, 7), kPropertyFromGlobal},
        {"nowhere", nowhere, Vector4f(0, 0, 0, 0), kPropertyNotFound},
        {"no name", FastPropertyName(), Vector4f(0, 0, 0, 0), kPropertyNoName},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts at a real source, so in the cases with another outcome the check also shows that
        // the output was written.
        PropertySource source = kPropertyFromSheet;
        EXPECT_EQ(c.value, ResolveVector(sheet, c.id, &source));
        EXPECT_EQ(c.source, source);
    }
    // A float of a built-in vector is its first component.
    EXPECT_EQ(0.5f, ResolveFloat(sheet, builtin));
    // Without a sheet the search goes straight on to the global one.
    EXPECT_EQ(7.0f, ResolveVector(nullptr, global).x);
}

TEST_F(ResolutionTest, MatricesDefaultToTheIdentity)
{
    PropertySource source = kPropertyFromSheet;
    // The result is a reference even when nothing is found, so callers need no null check.
    const Matrix4x4f& absent = ResolveMatrix(sheet, FastPropertyName("_NoMatrix"), &source);
    EXPECT_TRUE(absent.IsIdentity());
    EXPECT_EQ(kPropertyNotFound, source);

    Matrix4x4f shadow;
    shadow.SetScale(Vector3f(2, 2, 2));
    Builtins().matrixParams[kShaderMatWorldToShadow] = shadow;
    // Element 0 is the x scale, 2 for the matrix stored above.
    EXPECT_EQ(2.0f, ResolveMatrix(sheet, FastPropertyName("orrex_World2Shadow0"), &source)[0]);
    EXPECT_EQ(kPropertyFromBuiltin, source);

    ResolveMatrix(sheet, FastPropertyName(), &source);
    // An empty name is reported apart from a name that no source knows.
    EXPECT_EQ(kPropertyNoName, source);
    EXPECT_EQ(0.0f, ResolveFloat(sheet, FastPropertyName("_NoFloat")));
    sheet->SetFloat(FastPropertyName("_SomeFloat"), 3.0f);
    EXPECT_EQ(3.0f, ResolveFloat(sheet, FastPropertyName("_SomeFloat")));
}

TEST_F(ResolutionTest, TextureEnvironmentsNeedATextureOfTheDimension)
{
    FastPropertyName mainTex("_MainTex");
    TestTexture flat, cube(kTexDimCUBE);
    PropertySource source = kPropertyFromSheet;

    TexEnv* blank = ResolveTexEnv(sheet, mainTex, kTexDim2D, &source);
    // The blank environment is one shared object for each dimension, so its address can be
    // compared.
    EXPECT_EQ(&GetBlankTexEnv(kTexDim2D), blank);
    EXPECT_EQ(kPropertyNotFound, source);

    sheet->SetTexture(mainTex, &flat);
    EXPECT_EQ(sheet->GetTexEnv(mainTex), ResolveTexEnv(sheet, mainTex, kTexDim2D, &source));
    EXPECT_EQ(kPropertyFromSheet, source);
    // kTexDimAny takes the sheet's environment whatever the dimension of its texture.
    EXPECT_EQ(sheet->GetTexEnv(mainTex), ResolveTexEnv(sheet, mainTex, kTexDimAny));
    // The wrong dimension falls through to the global sheet, then the blank.
    GetGlobalProperties()->SetTexture(mainTex, &cube);
    EXPECT_EQ(GetGlobalProperties()->GetTexEnv(mainTex), ResolveTexEnv(sheet, mainTex, kTexDimCUBE, &source));
    EXPECT_EQ(kPropertyFromGlobal, source);
    // The sheet holds a 2D texture and the global sheet a cubemap, so neither fits and the blank
    // of the requested dimension is returned.
    EXPECT_EQ(&GetBlankTexEnv(kTexDim3D), ResolveTexEnv(sheet, mainTex, kTexDim3D));

    // A built-in name resolves to the device's environment once it has a texture.
    FastPropertyName white("white");
    EXPECT_EQ(&GetBlankTexEnv(kTexDim2D), ResolveTexEnv(sheet, white, kTexDim2D));
    // An ID and a dimension are enough to count as having a texture; both pointers may be null.
    GetBuiltinTexEnv(kShaderTexEnvWhite).SetTexture(30, kTexDim2D, nullptr, nullptr);
    EXPECT_EQ(&GetBuiltinTexEnv(kShaderTexEnvWhite), ResolveTexEnv(sheet, white, kTexDim2D, &source));
    EXPECT_EQ(kPropertyFromBuiltin, source);
}

TEST_F(ResolutionTest, AnUnfitEnvironmentTriesItsDefaultTexture)
{
    FastPropertyName prop("_WithDefault");
    ShaderLang::TextureProperty& record = sheet->GetTextureProperty(prop);
    // The record owns its environment, so the old one is deleted under the same label before it is
    // replaced.
    ORREX_DELETE(record.texEnv, kMemRenderer);
    // This environment has no texture, only the name of a default one.
    record.texEnv = ORREX_NEW(TexEnv, kMemRenderer)(nullptr, "white", kTexDim2D, kTexGenDisabled);
    GetBuiltinTexEnv(kShaderTexEnvWhite).SetTexture(31, kTexDim2D, nullptr, nullptr);
    PropertySource source = kPropertyFromSheet;
    EXPECT_EQ(&GetBuiltinTexEnv(kShaderTexEnvWhite), ResolveTexEnv(sheet, prop, kTexDim2D, &source));
    // The source is that of the default texture, not of the sheet whose environment led to it.
    EXPECT_EQ(kPropertyFromBuiltin, source);
}

TEST_F(ResolutionTest, TexEnvSetupOfUserAndBuiltinNames)
{
    TestTexture cube(kTexDimCUBE);
    GetGlobalProperties()->SetTexture(FastPropertyName("_Reflection"), &cube);
    // The environment exists only after SetTexture above has created it.
    GetGlobalProperties()->GetTexEnv(FastPropertyName("_Reflection"))->SetTexGen(kTexGenCubeReflect);
    TexEnvSetup setup = GetTexEnvSetup(sheet, FastPropertyName("_Reflection"));
    EXPECT_EQ(kTexDimCUBE, setup.dimension);
    EXPECT_EQ(kTexGenCubeReflect, setup.texGen);
    setup = GetTexEnvSetup(sheet, FastPropertyName("_Missing"));
    // -1 stands for a name with no environment. The built-in "bump" below does have one, but
    // without a texture, so it gives kTexDimNone instead.
    EXPECT_EQ(-1, setup.dimension);
    EXPECT_EQ(-1, setup.texGen);
    setup = GetTexEnvSetup(sheet, FastPropertyName("bump"));
    EXPECT_EQ(kTexDimNone, setup.dimension);
}

TEST_F(ResolutionTest, ShaderParamsAreConstantsOrProperties)
{
    sheet->SetFloat(FastPropertyName("_Cutoff"), 0.75f);
    sheet->SetVector(FastPropertyName("_Tint"), Vector4f(1, 0, 1, 0));
    ShaderFloatParam constant(0.5f);
    // A parameter without a name yields its constant; once it has a valid name, the property is
    // read instead.
    ShaderFloatParam property;
    property.name = FastPropertyName("_Cutoff");
    EXPECT_EQ(0.5f, ResolveShaderFloat(constant, sheet));
    EXPECT_EQ(0.75f, ResolveShaderFloat(property, sheet));

    ShaderVectorParam mixed(1, 2, 3, 4);
    // Only the third component is looked up, so 3 gives way to the 0.75 of _Cutoff and the others
    // keep their constants.
    mixed.components[2] = property;
    EXPECT_EQ(Vector4f(1, 2, 0.75f, 4), ResolveShaderVector(mixed, sheet));
    ShaderVectorParam whole;
    // A name on the whole vector replaces it at once, without going through the components.
    whole.name = FastPropertyName("_Tint");
    EXPECT_EQ(Vector4f(1, 0, 1, 0), ResolveShaderVector(whole, sheet));
}
