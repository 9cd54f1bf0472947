/*
 * Checks the OpenGL ES 1.1 capability probe against a real context created with forceAPI1. The
 * fixture makes the context and resets the global gGraphicsCaps, the probe then fills that global
 * and prints the driver strings, and the tests look at both results. Limits that vary with the
 * driver are compared with a fresh query, while the other expectations are fixed values for Mesa's
 * llvmpipe renderer.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Platform/gles/GLESContext.h"
#include "Platform/posix/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
std::string GLString(GLenum name)
{
    return (const char*)glGetString(name);
}

// The driver's answer, or the fallback when it refuses the query.
GLint GLIntegerOr(GLenum name, GLint fallback)
{
    // Errors stay recorded in GL until they are read. Draining them first means the check after
    // the query reports that query's own error and not one left by earlier code.
    while (glGetError() != GL_NO_ERROR)
    {
    }
    GLint value = fallback;
    glGetIntegerv(name, &value);
    return glGetError() == GL_NO_ERROR ? value : fallback;
}

class ProbeCapsGLES11Test : public testing::Test
{
protected:
    void SetUp() override
    {
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.forceAPI1 = true;
        // A fatal failure here makes gtest skip the test body, so no probe runs without a context;
        // TearDown still runs.
        ASSERT_EQ(kGLESAPI1, CreateGLESContext(settings)) << GetGLESContextError();
        // The caps are global and outlive a test, so without this reset a value left by an earlier
        // probe could satisfy an expectation.
        gGraphicsCaps = GraphicsCaps();
    }
    void TearDown() override { DestroyGLESContext(); }

    std::string Probe()
    {
        // The capture has to be closed in the same call, because gtest allows one stdout capture
        // at a time.
        testing::internal::CaptureStdout();
        ProbeCapsGLES11();
        return testing::internal::GetCapturedStdout();
    }
};
} // namespace

TEST_F(ProbeCapsGLES11Test, PrintsTheDriverStringsAndExtensions)
{
    // The comparison is exact, so the padding after the labels and the final newline are part of
    // the expected output.
    std::string expected = "Renderer: " + GLString(GL_RENDERER) + "\n" + "Vendor:   " + GLString(GL_VENDOR) + "\n" +
                           "Version:  " + GLString(GL_VERSION) + "\n" + GLString(GL_EXTENSIONS) + "\n";
    EXPECT_EQ(expected, Probe());
}

TEST_F(ProbeCapsGLES11Test, RecordsWhatMesaReports)
{
    Probe();
    const GraphicsCaps& caps = gGraphicsCaps;
    // find returns 0 when the string starts with the text, so these are prefix checks and the
    // version details that follow may change.
    EXPECT_EQ(0u, caps.rendererString.find("llvmpipe"));
    EXPECT_EQ(0u, caps.versionString.find("OpenGL ES-CM 1.1"));
    EXPECT_EQ(0u, caps.driverVersionString.find("Mesa "));
    EXPECT_EQ((float)EstimateVideoMemoryMB(GetPhysicalMemoryMB()), caps.videoMemoryMB);

    EXPECT_EQ(6, caps.shaderCaps);
    EXPECT_FALSE(caps.hasVertexPrograms);
    EXPECT_FALSE(caps.hasFragmentPrograms);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(0, caps.maxTexUnits);
    EXPECT_EQ(2, caps.maxTexCoords);
    GLint units = GLIntegerOr(GL_MAX_TEXTURE_UNITS, 8);
    // The unit count is clamped to 1 through 8: a driver answer of 16 is recorded as 8, and an
    // answer of 0 as 1.
    EXPECT_EQ(units < 1 ? 1 : (units > 8 ? 8 : units), caps.maxTexImageUnits);
    EXPECT_EQ(GLIntegerOr(GL_MAX_TEXTURE_SIZE, 1024), caps.maxTextureSize);
    // Mesa refuses the renderbuffer-size query on 1.1; the fallback stands.
    EXPECT_EQ(GLIntegerOr(GL_MAX_RENDERBUFFER_SIZE_OES, 1024), caps.maxRenderTextureSize);
    EXPECT_EQ(0, caps.maxCubeMapSize);

    EXPECT_FALSE(caps.hasMultiSample);
    EXPECT_FALSE(caps.hasSeparateAlphaBlend);
    EXPECT_FALSE(caps.hasBlendOps);
    EXPECT_TRUE(caps.hasBlendSquare);
    EXPECT_TRUE(caps.hasMipLevelBias);
    EXPECT_FALSE(caps.hasCubeMapTextures);
    EXPECT_FALSE(caps.hasRenderToCubemap);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_FALSE(caps.hasStencil);
    EXPECT_FALSE(caps.hasNativeDepthTexture);
    EXPECT_EQ(kNPOTFull, caps.npot);

    // Pairs of an index into the caps table and the support expected there; indices not listed are
    // not checked.
    struct Format
    {
        int format;
        bool supported;
    } formats[] = {{10, true},  {11, false}, {12, false}, {30, false}, {33, false},
                   {34, true},  {35, false}, {37, true},  {5, false},  {9, false}};
    for (const Format& f : formats)
        EXPECT_EQ(f.supported, caps.supportsTextureFormat[f.format]) << "texture format " << f.format;
    Format renderFormats[] = {{0, true},  {1, false}, {2, false}, {3, false}, {4, true},
                              {5, true},  {6, true},  {8, false}, {10, false}};
    for (const Format& f : renderFormats)
        EXPECT_EQ(f.supported, caps.supportsRenderTextureFormat[f.format]) << "render texture format " << f.format;

    // Mesa lists "GL_OES_vertex_array_object" on 1.1 but refuses its calls.
    EXPECT_NE(std::string::npos, GLString(GL_EXTENSIONS).find("GL_OES_vertex_array_object"));
    EXPECT_FALSE(caps.gles.hasVertexArrayObject);
    EXPECT_TRUE(caps.gles.has24DepthFormat);
    EXPECT_FALSE(caps.gles.isPowerVR);
    EXPECT_FALSE(caps.gles.isMali);
}

TEST_F(ProbeCapsGLES11Test, TheVertexArrayProbeLeavesNoErrorBehind)
{
    Probe();
    // The probe may provoke GL errors, but it has to consume them, or a later glGetError would
    // blame unrelated code. One call is enough, since it returns GL_NO_ERROR when no error is
    // recorded.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}
