/*
 * Tests the life cycle of the shader runtime: state before the first InitShaderLang, a repeated
 * call, cleanup and a new start. The global property sheet, the LOD limit and the tag table live
 * outside the test, so it follows them through these steps in order.
 */
#include "External/shaderlang/ShaderLang.h"

#include "Runtime/Shaders/GlobalProperties.h"
#include "Runtime/Shaders/PropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/TexEnv.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

#include <climits>

TEST(ShaderLang, InitialisesOnceAndCleansUp)
{
    ScopedTestGfxDevice device;
    EXPECT_FALSE(IsShaderLangInitialized());
    EXPECT_EQ(INT_MAX, GetGlobalMaximumShaderLOD());
    EXPECT_EQ(nullptr, ShaderLang::GetGlobalProperties());

    InitShaderLang();
    ShaderLang::PropertySheet* global = ShaderLang::GetGlobalProperties();
    ASSERT_NE(nullptr, global);
    EXPECT_EQ(1, global->GetRefCount());
    EXPECT_FALSE(global->HasProperty(FastPropertyName("_Anything")));
    SetGlobalMaximumShaderLOD(200);
    global->SetFloat(FastPropertyName("_KeptAcrossInit"), 1.0f);
    // The second call must change nothing: the same sheet and the limit of 200 remain.
    InitShaderLang();
    EXPECT_EQ(global, ShaderLang::GetGlobalProperties());
    EXPECT_EQ(200, GetGlobalMaximumShaderLOD());

    // The upper bound is included, so kTexDimAny has a blank entry too.
    for (int d = 0; d <= kTexDimAny; ++d)
    {
        SCOPED_TRACE(d);
        const ShaderLang::TexEnv& blank = ShaderLang::GetBlankTexEnv(d);
        EXPECT_EQ(d, blank.GetBoundDimension());
        EXPECT_EQ(d, blank.GetDeclaredDimension());
        EXPECT_FALSE(blank.HasAssignedTexture());
    }

    // Registers a tag, so that tag 0 would still have a name if cleanup kept the table.
    GetShaderTagID("SomeTag");
    CleanupShaderLang();
    EXPECT_FALSE(IsShaderLangInitialized());
    EXPECT_EQ(nullptr, ShaderLang::GetGlobalProperties());
    EXPECT_EQ("<unknown tag>", GetShaderTagName(0));

    InitShaderLang();
    EXPECT_EQ(INT_MAX, GetGlobalMaximumShaderLOD());
    EXPECT_FALSE(ShaderLang::GetGlobalProperties()->HasProperty(FastPropertyName("_KeptAcrossInit")));
    CleanupShaderLang();
}
