/*
 * Tests the path from a shader program's text to its parameters. The text's prefix decides whether
 * the current renderer supports it, and SubProgram turns it into a program, a quiet refusal or a
 * reported error. GpuProgramParameters then sorts what a program uses into built-in matrices,
 * values and textures, and finalizes itself at the first lookup. The support and refusal tests
 * need an installed device, because the answer depends on its renderer.
 */
#include "Runtime/GfxDevice/GpuProgram.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/ShaderErrors.h"
#include "Runtime/GfxDevice/SubProgram.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

namespace
{
struct Supported
{
    // The prefix is what counts: "!!GLESanything" is as acceptable as real GLES source, and text
    // with no known prefix passes on both renderers.
    const char* text;
    bool onES2;
    bool onES1;
};
} // namespace

TEST(GpuProgram, KindsByPrefix)
{
    const Supported cases[] = {
        {"!!ARBvp1.0 code", false, false}, {"3.0-!!ARBfp1.0", false, false}, {"!!GLSL", false, false},
        {"!!GLES\nvoid main(){}", true, false}, {"!!GLESanything", true, false}, {"vs_2_0 x", false, false},
        {"ps_dx11", false, false}, {"agal_ps", false, false}, {"sce_fp_rsx", false, false},
        {"something else", true, true},
    };
    for (int renderer : {(int)kGfxRendererOpenGLES20, (int)kGfxRendererOpenGLES})
    {
        TestGfxDevice device(renderer == kGfxRendererOpenGLES20 ? TestGfxDevice::kVBOsGLES20 : TestGfxDevice::kVBOsGLES);
        SetGfxDevice(&device);
        for (const Supported& c : cases)
        {
            SCOPED_TRACE(c.text);
            EXPECT_EQ(renderer == kGfxRendererOpenGLES20 ? c.onES2 : c.onES1, IsGpuProgramSupported(c.text));
        }
        // The device is local to the loop body, so the global pointer must be cleared before it
        // goes out of scope.
        SetGfxDevice(nullptr);
    }

    TestGfxDevice acceptsAll;
    // Renderer 4 is neither of the two ES renderers, and even ARB text passes with it.
    acceptsAll.SetRendererInfo(4, true, false);
    SetGfxDevice(&acceptsAll);
    EXPECT_TRUE(IsGpuProgramSupported("!!ARBvp1.0"));
    SetGfxDevice(nullptr);
}

TEST(GpuProgram, RefusedAndUnknownTextsMakeNoProgram)
{
    // The ES 1.1 renderer, so GLES text is refused before any GL work.
    ScopedTestGfxDevice scoped(TestGfxDevice::kVBOsGLES);
    struct Case
    {
        const char* text;
        // Expected standard output, compared whole, so an empty string means nothing may be
        // printed.
        const char* console;
        // Null means the text is refused without an error entry; an unreadable text must leave
        // exactly one.
        const char* error;
    } cases[] = {
        {"!!GLES\nvoid main(){}", "", nullptr},
        {"!!ARBfp1.0", "", nullptr},
        {"!!ATIfs1.0 x", "@TODO: found ATIfs1.0 shader; those are not supported anymore\n", nullptr},
        {"!!error", "Shader had programs with errors, disabling subshader\n", nullptr},
        {"", "", "Empty program string"},
        {"0123456789abcdef", "", "Unrecognized program string: 0123456789 ..."},
        {"short", "", "Unrecognized program string: short ..."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShaderErrors errors;
        // The capture surrounds just the constructor and ends before any other check can print.
        testing::internal::CaptureStdout();
        ShaderLang::SubProgram sub(c.text, errors);
        EXPECT_EQ(c.console, testing::internal::GetCapturedStdout());
        EXPECT_EQ(nullptr, sub.GetGpuProgram());
        if (c.error == nullptr)
        {
            EXPECT_FALSE(errors.HasErrorsOrWarnings());
            continue;
        }
        // Stops here on a wrong count, since the lines below index the first entry.
        ASSERT_EQ(1u, errors.GetEntries().size());
        // The message quotes at most the first ten characters, and the dots follow even when
        // nothing was cut, as with "short ...".
        EXPECT_EQ(c.error, errors.GetEntries()[0].message);
        // Line -1 says the error belongs to the whole text and not to one source line.
        EXPECT_EQ(-1, errors.GetEntries()[0].line);
        EXPECT_FALSE(errors.GetEntries()[0].warning);
    }
}

TEST(GpuProgramParameters, GLStateMatricesGoToTheirTable)
{
    GpuProgramParameters params;
    // A built-in matrix returns 1 and only fills its slot in the table. It takes no room among the
    // values, so the size stays zero after three of them.
    EXPECT_EQ(1, params.AddMatrixParam(3, "glstate_matrix_mvp", 4, 4));
    EXPECT_EQ(1, params.AddMatrixParam(4, "_Object2World", 4, 4));
    EXPECT_EQ(1, params.AddMatrixParam(5, "_glesNormalMatrix", 3, 3));
    EXPECT_TRUE(params.GetValueParams().empty());
    EXPECT_EQ(0, params.GetValuesSize());
    const BuiltinMatrixParamIndices& table = params.GetBuiltinMatrixParams();
    EXPECT_EQ(3, table.entries[kGLStateMatrixMVP].location);
    EXPECT_EQ(4, table.entries[kGLStateMatrixObject2World].location);
    EXPECT_EQ(3, table.entries[kGLStateMatrixNormalMatrix].rows);
    // A matrix the program never named keeps location -1.
    EXPECT_EQ(-1, table.entries[kGLStateMatrixProjection].location);

    int id = params.AddMatrixParam(6, "_LightMatrix0", 4, 4);
    // Any other matrix name returns its property index and becomes an ordinary value.
    EXPECT_EQ(FastPropertyName("_LightMatrix0").index, id);
    EXPECT_EQ(1u, params.GetValueParams().size());
    // Sixteen floats of 4 bytes each.
    EXPECT_EQ(64, params.GetValuesSize());
}

TEST(GpuProgramParameters, LookupsAreSortedAndSeparateVectorsFromMatrices)
{
    GpuProgramParameters params;
    params.AddVectorParam(10, 4, "_ZLast");
    params.AddVectorParam(11, 1, "_Cutoff");
    params.AddMatrixParam(12, "_Shared", 4, 4);
    // The same name as the matrix above, so a lookup has to consider the kind as well as the name.
    params.AddVectorParam(13, 3, "_Shared");
    params.AddTextureParam(0, "_MainTex", kTexDim2D);
    EXPECT_EQ(GpuProgramParameters::kStateDirty, params.GetState());
    // Each vector takes 16 bytes whatever its component count, the matrix 64 and the texture 80,
    // which makes 192.
    EXPECT_EQ(16 * 3 + 64 + 80, params.GetValuesSize());

    const GpuProgramParameters::ValueParameter* vector = params.FindVectorParam(FastPropertyName("_Shared"));
    const GpuProgramParameters::ValueParameter* matrix = params.FindMatrixParam(FastPropertyName("_Shared"));
    // No explicit call was made: the lookups moved the state from dirty to finalized.
    EXPECT_EQ(GpuProgramParameters::kStateFinalized, params.GetState());
    ASSERT_NE(nullptr, vector);
    ASSERT_NE(nullptr, matrix);
    EXPECT_EQ(13, vector->location);
    EXPECT_EQ(3, vector->cols);
    EXPECT_EQ(12, matrix->location);
    // The name exists, but as a vector, so the matrix lookup returns null.
    EXPECT_EQ(nullptr, params.FindMatrixParam(FastPropertyName("_Cutoff")));
    EXPECT_EQ(11, params.FindVectorParam(FastPropertyName("_Cutoff"))->location);

    const GpuProgramParameters::ValueParameters& values = params.GetValueParams();
    // The order follows the property index, not the alphabet. Equal neighbours are allowed because
    // "_Shared" occurs twice.
    for (size_t i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i - 1].name.index, values[i].name.index);
    EXPECT_EQ(1u, params.GetTextureParams().size());
}

TEST(ChannelAssigns, ChannelNamesAnyCase)
{
    EXPECT_EQ(kShaderChannelTexCoord1, ChannelAssigns::ChannelNameToSource("texcoord1"));
    EXPECT_EQ(kShaderChannelVertex, ChannelAssigns::ChannelNameToSource("Vertex"));
    EXPECT_EQ(kShaderChannelTangent, ChannelAssigns::ChannelNameToSource("TANGENT"));
    EXPECT_EQ(kShaderChannelNone, ChannelAssigns::ChannelNameToSource("TEXCOORD2"));
    // An empty name gives none, just like an unknown one.
    EXPECT_EQ(kShaderChannelNone, ChannelAssigns::ChannelNameToSource(""));
}
