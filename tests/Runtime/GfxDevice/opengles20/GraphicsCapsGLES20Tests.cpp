/*
 * Runs the GLES 2.0 capability probe on a real context and compares the global caps with what GL
 * reports directly. The fixture creates the context and resets the caps before each test, then
 * Probe runs the detection and returns what it printed. Many expectations hold only for Mesa's
 * software renderer. Device model and system version are replaced through process-wide overrides,
 * which have to be in place before the probe runs.
 */
#include "Runtime/GfxDevice/opengles20/GraphicsCapsGLES20.h"

#include "Platform/gles/GLESContext.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/posix/SystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
// Needs a current context: without one glGetString returns null, and a std::string cannot be made
// from that.
std::string GLString(GLenum name)
{
    return (const char*)glGetString(name);
}

GLint GLInteger(GLenum name)
{
    // A name that GL rejects leaves the value untouched, so the result is 0 and not garbage.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

class ProbeCapsGLES20Test : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, though Google Test still calls TearDown.
        // The caps are reset so that values from an earlier test cannot satisfy a check.
        ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings())) << GetGLESContextError();
        gGraphicsCaps = GraphicsCaps();
    }
    void TearDown() override
    {
        // The overrides outlive a test, so they are put back here even though just one test
        // changes them.
        SetSimulatedDevice(SimulatedDevice());
        ResetHostDeviceFacts();
        DestroyGLESContext();
    }

    std::string Probe()
    {
        testing::internal::CaptureStdout();
        ProbeCapsGLES20();
        return testing::internal::GetCapturedStdout();
    }
};
} // namespace

TEST_F(ProbeCapsGLES20Test, PrintsTheDriverStringsAndExtensions)
{
    // The whole output is compared, so the probe must print these lines in this order and nothing
    // else.
    std::string expected = "Renderer: " + GLString(GL_RENDERER) + "\n" + "Vendor:   " + GLString(GL_VENDOR) + "\n" +
                           "Version:  " + GLString(GL_VERSION) + "\n" + GLString(GL_EXTENSIONS) + "\n";
    EXPECT_EQ(expected, Probe());
}

// Limits that depend on the driver build are compared with a fresh GL query, while features are
// expected as fixed values for this renderer.
TEST_F(ProbeCapsGLES20Test, RecordsWhatMesaReports)
{
    Probe();
    const GraphicsCaps& caps = gGraphicsCaps;
    EXPECT_EQ(0u, caps.rendererString.find("llvmpipe"));
    EXPECT_EQ(GLString(GL_VENDOR), caps.vendorString);
    EXPECT_EQ(GLString(GL_VERSION), caps.versionString);
    EXPECT_EQ(caps.versionString, caps.fixedVersionString);
    EXPECT_EQ(ParseGLDriverVersion(caps.versionString), caps.driverVersionString);
    EXPECT_EQ(0u, caps.driverVersionString.find("Mesa "));
    EXPECT_EQ(0, caps.vendorID);
    EXPECT_EQ(0, caps.rendererID);
    // The amount is estimated from the physical memory and not asked from the driver.
    EXPECT_EQ((float)EstimateVideoMemoryMB(GetPhysicalMemoryMB()), caps.videoMemoryMB);

    EXPECT_EQ(30, caps.shaderCaps);
    EXPECT_TRUE(caps.hasVertexPrograms);
    EXPECT_TRUE(caps.hasFragmentPrograms);
    EXPECT_EQ(4, caps.maxLights);
    // Mesa reports far more combined units than the eight the engine uses.
    ASSERT_GT(GLInteger(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 8);
    // The driver's number is cut to 8. The assertion before this line matters, because a driver
    // reporting exactly 8 would not show that a limit is applied.
    EXPECT_EQ(8, caps.maxTexUnits);
    EXPECT_EQ(8, caps.maxTexCoords);
    EXPECT_EQ(8, caps.maxTexImageUnits);
    EXPECT_EQ(GLInteger(GL_MAX_TEXTURE_SIZE), caps.maxTextureSize);
    EXPECT_EQ(GLInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE), caps.maxCubeMapSize);
    EXPECT_EQ(GLInteger(GL_MAX_RENDERBUFFER_SIZE), caps.maxRenderTextureSize);
    EXPECT_EQ(GLInteger(GL_MAX_VERTEX_ATTRIBS), caps.gles20.maxAttributes);
    EXPECT_TRUE(caps.hasAnisoFilter);
    EXPECT_GT(caps.maxAnisoLevel, 1);

    // Mesa lacks the Apple extension; its 3.2 core multisamples in its place.
    EXPECT_TRUE(caps.hasMultiSample);
    EXPECT_TRUE(caps.hasBlendOps);
    EXPECT_TRUE(caps.hasSeparateAlphaBlend);
    EXPECT_TRUE(caps.hasMipMaxLevel);
    EXPECT_TRUE(caps.hasCubeMapTextures);
    EXPECT_FALSE(caps.has3DTexture);
    EXPECT_EQ(kNPOTFull, caps.npot);
    EXPECT_TRUE(caps.hasRenderToTexture);
    EXPECT_TRUE(caps.hasStencil);
    EXPECT_TRUE(caps.hasTwoSidedStencil);
    EXPECT_TRUE(caps.hasNativeDepthTexture);
    EXPECT_TRUE(caps.hasStencilInDepthTexture);
    EXPECT_FALSE(caps.hasRenderLoopUnitFlag);
    EXPECT_TRUE(caps.hasFixedFunction);

    // The numbers index the support table directly. Formats left out of the list, such as 6 and 7,
    // are not checked.
    struct Format
    {
        int format;
        bool supported;
    } formats[] = {{4, true},   {5, false},  {8, false},  {9, false},  {10, true},  {11, true},
                   {12, true},  {30, false}, {31, false}, {32, false}, {33, false}, {34, true},
                   {35, false}, {36, false}, {37, false}};
    for (const Format& f : formats)
        EXPECT_EQ(f.supported, caps.supportsTextureFormat[f.format]) << "texture format " << f.format;
    Format renderFormats[] = {{0, true}, {1, true}, {2, false}, {4, true}, {5, true},
                              {6, true}, {7, true}, {8, false}, {9, true}, {10, false}};
    for (const Format& f : renderFormats)
        EXPECT_EQ(f.supported, caps.supportsRenderTextureFormat[f.format]) << "render texture format " << f.format;

    // These describe the GLES 2.0 back end alone. The renderer matches none of the special GPU
    // families, so their flags and workarounds must stay off.
    const GraphicsCapsGLES20& gles20 = caps.gles20;
    EXPECT_TRUE(gles20.hasGLSL);
    EXPECT_TRUE(gles20.hasVertexArrayObject);
    EXPECT_TRUE(gles20.hasMapbuffer);
    EXPECT_TRUE(gles20.has24DepthFormat);
    EXPECT_TRUE(gles20.hasDynamicGeometryInClientMemory);
    EXPECT_FALSE(gles20.isPowerVR);
    EXPECT_FALSE(gles20.buggyAlphaTest);
    EXPECT_FALSE(gles20.isTegra);
    EXPECT_FALSE(gles20.buggyColorMaskBlendMSAA);
}

// The probe has to bring back what the caller had bound. Both objects have nonzero names, so a
// probe that simply bound 0 at its end would fail here.
TEST_F(ProbeCapsGLES20Test, ColourTestRestoresTheFramebufferBindings)
{
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    Probe();
    EXPECT_EQ((GLint)framebuffer, GLInteger(GL_FRAMEBUFFER_BINDING));
    EXPECT_EQ((GLint)renderbuffer, GLInteger(GL_RENDERBUFFER_BINDING));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}

// The workaround needs both the model and a version from 4.3 up to but not including 5.0. 4.3.5 is
// inside, 4.2.1 and 5.0 are just outside, and the last case has a fitting version on the wrong
// model.
TEST_F(ProbeCapsGLES20Test, ColourMaskWorkaroundOnlyOnAnIPad2WithSystem43To50)
{
    struct Case
    {
        const char* model;
        const char* version;
        bool workaround;
    } cases[] = {
        {"iPad2,1", "4.3", true},   {"iPad2,4", "4.3.5", true}, {"iPad2,1", "5.0", false},
        {"iPad2,1", "4.2.1", false}, {"Pixel", "4.3", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.version);
        SimulatedDevice device;
        device.model = c.model;
        SetSimulatedDevice(device);
        // Facts from the previous case are dropped before the new version is set, and both steps
        // come before the probe reads them.
        ResetHostDeviceFacts();
        SetHostDeviceFacts({c.version});
        Probe();
        // The caps are not reset between cases, so the probe must also clear the flag: the third
        // case expects false right after two that set it.
        EXPECT_EQ(c.workaround, gGraphicsCaps.gles20.buggyColorMaskBlendMSAA);
    }
}
