// The drawing surface on the real Mesa device: its buffers read back from GL,
// the order of the present's steps from the GL-call recorder.
#include "HostTestContext.h"

#include "Classes/EAGLView.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/gles/EAGLContext.h"
#include "Platform/gles/GLESExtensions.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/GfxDevice/opengles20/Support/GLCallRecorder.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

namespace
{
using HostTestContext::Player;
using HostTestContext::Quality;

// A reference into the host state rather than a copy, so checks made after a present or a restart
// see the names and sizes left there.
EAGLSurfaceDesc& Surface()
{
    return GetHostState().surface;
}

// The tests share an order of calls: overrides and player settings first, then StartHost, then
// PrepareRunLoop, and only then presents. A quality or colour depth setting changed later reaches
// the buffers through the next PresentSurface, so the tests present once after a change before
// they look at the surface or draw.
class SurfaceTest : public HostTest
{
protected:
    // Starts from default overrides and hides only the discard. The test calls it between SetUp
    // and StartHost, so the host starts with the extension already hidden.
    void HideDiscard()
    {
        GLESExtensionOverrides overrides;
        overrides.hideDiscardFramebuffer = true;
        SetGLESExtensionOverrides(overrides);
    }
    // Must come before StartHost, which makes the context; the tests then see api 1 instead of 2.
    // Only forceAPI1 differs from the default settings.
    void UseES11()
    {
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.forceAPI1 = true;
        SetGLESContextSettings(settings);
    }
    // Clears what the engine draws into to a colour.
    void ClearDefaultFramebuffer(float r, float g, float b)
    {
        // GetDefaultFramebufferGLES gives the multisample framebuffer while multisampling is on
        // and the surface's own framebuffer otherwise, so the same helper serves both kinds of
        // test. The framebuffer stays bound afterwards.
        glBindFramebuffer(GL_FRAMEBUFFER, GetDefaultFramebufferGLES());
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
};

// Each case needs a host started from nothing, so the loop runs TearDown and SetUp itself. The
// SetUp after the last case leaves the fixture ready for the TearDown that gtest still runs.
TEST_F(SurfaceTest, ColourFormatFollowsThe32BitSettingAndTheDepthBufferIs16Bit)
{
    struct Case
    {
        bool use32Bit;
        GLint format;
    };
    for (const Case& c : {Case{false, GL_RGB565}, Case{true, GL_RGBA8}})
    {
        SCOPED_TRACE(c.use32Bit);
        Player().use32BitDisplayBuffer = c.use32Bit;
        StartHost();
        EXPECT_EQ(320, width);
        EXPECT_EQ(480, height);
        EXPECT_EQ(2, api);
        EXPECT_EQ(c.format, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT));
        EXPECT_EQ(320, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_WIDTH));
        EXPECT_EQ(GL_DEPTH_COMPONENT16, RenderbufferParameter(Surface().depthbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT));
        EXPECT_EQ(0u, Surface().msaaFramebuffer);
        EXPECT_EQ(Surface().framebuffer, GetDefaultFramebufferGLES());
        EXPECT_EQ(GLenum(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
        // RGB565 stores no alpha, and GL reads a missing alpha as 1, so 255 is expected for both
        // formats.
        EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), FramebufferPixel(Surface().framebuffer, 10, 10)) << "starts black";
        TearDown();
        SetUp();
    }
}

TEST_F(SurfaceTest, TheSurfaceHasTheScreensPixelsUnlessTheTargetResolutionKeepsPoints)
{
    SimulatedDevice retina;
    retina.screenScale = 2.0f;
    struct Case
    {
        int targetResolution;
        int width;
        float contentScale;
    };
    // The screen is 320 points wide at scale 2. Target resolutions 0 and 2 give 320 * 2 = 640
    // pixels, and 1 keeps 320 with a content scale of 1. The height is always one and a half times
    // the width: 960 or 480.
    for (const Case& c : {Case{0, 640, 2.0f}, Case{2, 640, 2.0f}, Case{1, 320, 1.0f}})
    {
        SCOPED_TRACE(c.targetResolution);
        // The device and the resolution are set before StartHost on every pass, because the
        // surface is sized during start-up.
        UseDevice(retina);
        Player().targetResolution = c.targetResolution;
        StartHost();
        EXPECT_EQ(c.width, width);
        EXPECT_EQ(c.width * 3 / 2, height);
        EXPECT_EQ(c.contentScale, GetHostState().glView->GetContentScaleFactor());
        int drawableWidth = 0, drawableHeight = 0;
        GetGLESDrawableSize(&drawableWidth, &drawableHeight);
        EXPECT_EQ(c.width, drawableWidth) << "the EGL drawable follows the layer";
        TearDown();
        SetUp();
    }
}

// Walks one surface through 8, 0 and 1 samples. Each step sets the quality level and then
// presents, since the present is what rebuilds the buffers; the frame drawn before a change is
// still shown from the old ones.
TEST_F(SurfaceTest, AntiAliasingFollowsTheQualitySettingsAfterEachPresentOnTheES3Core)
{
    StartHost();
    EXPECT_EQ(0u, Surface().msaaSamples) << "the surface of start-up never multisamples";
    PrepareRunLoop();
    ASSERT_TRUE(IsMultisampleSupported()) << "Mesa's 3.2 core, without GL_APPLE_framebuffer_multisample";

    Quality().SetAntiAliasing(8);
    PresentSurface(&Surface());
    EXPECT_EQ(4u, Surface().msaaSamples) << "8 is clamped to 4";
    ASSERT_NE(0u, Surface().msaaFramebuffer);
    EXPECT_EQ(Surface().msaaFramebuffer, GetDefaultFramebufferGLES());
    EXPECT_EQ(4, RenderbufferParameter(Surface().msaaRenderbuffer, GL_RENDERBUFFER_SAMPLES));
    EXPECT_EQ(4, RenderbufferParameter(Surface().msaaDepthbuffer, GL_RENDERBUFFER_SAMPLES));
    // While multisampling, depth lives in the multisample depth buffer, so the single-sample one
    // is gone. It comes back when the level returns to 0.
    EXPECT_EQ(0u, Surface().depthbuffer);
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(Surface().msaaFramebuffer), bound);

    // What is drawn into the multisample framebuffer reaches the drawable.
    ClearDefaultFramebuffer(1.0f, 0.0f, 0.0f);
    PresentSurface(&Surface());
    // Framebuffer 0 is the EGL drawable, so the red pixel has passed both the resolve into the
    // surface's framebuffer and the copy from there.
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), FramebufferPixel(0, 100, 100));

    Quality().SetAntiAliasing(0);
    EXPECT_NE(0u, Surface().msaaFramebuffer) << "kept until the next present";
    PresentSurface(&Surface());
    EXPECT_EQ(0u, Surface().msaaFramebuffer);
    EXPECT_EQ(Surface().framebuffer, GetDefaultFramebufferGLES());
    EXPECT_EQ(GL_DEPTH_COMPONENT16, RenderbufferParameter(Surface().depthbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT));

    Quality().SetAntiAliasing(1);
    PresentSurface(&Surface());
    EXPECT_EQ(0u, Surface().msaaFramebuffer) << "one sample is no multisampling";
    EXPECT_NE(0u, Surface().depthbuffer);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// A red quad from x = 10.5 to 200 pixels, 100 to 300 high, drawn into what
// the engine draws into; the drawn frame's pixels of row 200.
std::vector<std::vector<int>> DrawHalfCoveredEdge(const EAGLSurfaceDesc& surface)
{
    // The shaders use attribute and gl_FragColor, the ES 2 shading language, so this helper needs
    // a host that was not forced to ES 1.1.
    const char* vertex = "attribute vec2 position; void main() { gl_Position = vec4(position, 0.0, 1.0); }";
    const char* fragment = "precision mediump float; void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    GLuint program = glCreateProgram();
    for (GLenum kind : {GLenum(GL_VERTEX_SHADER), GLenum(GL_FRAGMENT_SHADER)})
    {
        GLuint shader = glCreateShader(kind);
        const char* source = kind == GL_VERTEX_SHADER ? vertex : fragment;
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        // The shader is attached, so this only marks it for deletion; GL frees it when the program
        // is deleted below.
        glDeleteShader(shader);
    }
    // An attribute location takes effect at link time, so the binding has to precede
    // glLinkProgram.
    glBindAttribLocation(program, 0, "position");
    glLinkProgram(program);
    glUseProgram(program);
    const float w = surface.width;
    const float h = surface.height;
    // Pixels become clip coordinates by x / w * 2 - 1. On a surface 320 wide, 10.5 becomes about
    // -0.934 and 200 becomes 0.25.
    const float left = 10.5f / w * 2.0f - 1.0f, right = 200.0f / w * 2.0f - 1.0f;
    const float bottom = 100.0f / h * 2.0f - 1.0f, top = 300.0f / h * 2.0f - 1.0f;
    const float corners[] = {left, bottom, right, bottom, left, top, right, top};
    // With no array buffer bound, the pointer given to glVertexAttribPointer is read as client
    // memory; with one bound it would be taken as an offset into that buffer. The corners array
    // must therefore live until the draw.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, corners);
    glBindFramebuffer(GL_FRAMEBUFFER, GetDefaultFramebufferGLES());
    glViewport(0, 0, GLsizei(w), GLsizei(h));
    // Only colour is cleared here, so a depth test could reject the quad against old depth values.
    glDisable(GL_DEPTH_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    // The present resolves the samples into the surface's framebuffer, which is the one read
    // below; glReadPixels cannot read a multisample framebuffer directly.
    PresentSurface(&GetHostState().surface);
    std::vector<std::vector<int>> row;
    // The edge at 10.5 cuts pixel 10, which spans 10 to 11, in half. Pixel 9 lies outside, 11 is
    // the first fully covered one and 100 is well inside. The callers index the result in this
    // order.
    for (int x : {9, 10, 11, 100})
        row.push_back(FramebufferPixel(surface.framebuffer, x, 200));
    return row;
}

TEST_F(SurfaceTest, AMultisampledFrameBlendsTheHalfCoveredEdgeAndKeepsTheInterior)
{
    Player().use32BitDisplayBuffer = true;
    StartHost();
    PrepareRunLoop();
    const std::vector<std::vector<int>> plain = DrawHalfCoveredEdge(Surface());
    // The edge runs exactly through the centre of pixel 10, so rounding decides whether it is
    // covered. Both outcomes are accepted, but no value in between.
    EXPECT_TRUE(plain[1][0] == 0 || plain[1][0] == 255) << "without samples a pixel is in or out: " << plain[1][0];

    Quality().SetAntiAliasing(4);
    PresentSurface(&Surface());
    ASSERT_EQ(4u, Surface().msaaSamples);
    const std::vector<std::vector<int>> smooth = DrawHalfCoveredEdge(Surface());
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), smooth[0]) << "outside the quad";
    // Two of four samples covered average to about 255 / 2 = 128. The bounds leave room for other
    // sample positions and still exclude the 0 and 255 of an unblended edge.
    EXPECT_GT(smooth[1][0], 64) << "the edge pixel, half covered";
    EXPECT_LT(smooth[1][0], 192) << "the edge pixel, half covered";
    EXPECT_EQ(0, smooth[1][1]);
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), smooth[2]) << "the first whole pixel";
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), smooth[3]) << "the interior";
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(SurfaceTest, AColourDepthChangeWhileMultisamplingStillResolves)
{
    StartHost();
    PrepareRunLoop();
    Quality().SetAntiAliasing(2);
    PresentSurface(&Surface());
    ASSERT_EQ(GL_RGB565, RenderbufferParameter(Surface().msaaRenderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT));
    Player().use32BitDisplayBuffer = true;
    // This one present has to renew both the single-sample and the multisample colour storage.
    // Drawing starts only afterwards, since new storage does not hold the old picture.
    PresentSurface(&Surface());
    // The blit refuses to resolve between formats: the samples follow the
    // colour storage.
    EXPECT_EQ(GL_RGBA8, RenderbufferParameter(Surface().msaaRenderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT));
    // GL errors are printed to stdout, so an empty capture shows that the resolve raised none.
    testing::internal::CaptureStdout();
    ClearDefaultFramebuffer(0.0f, 0.0f, 1.0f);
    PresentSurface(&Surface());
    EXPECT_EQ("", testing::internal::GetCapturedStdout()) << "no GL error";
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), FramebufferPixel(Surface().framebuffer, 5, 5));
}

TEST_F(SurfaceTest, OnAn11ContextTheSampleCountStaysZeroAndTheLogSaysSoOnce)
{
    UseES11();
    StartHost();
    PrepareRunLoop();
    EXPECT_FALSE(IsMultisampleSupported()) << "an ES 1.1 context has no multisampling core";
    // Capturing starts after the host is up, so entries from start-up do not enter the counts.
    LogCapture log;
    PresentSurface(&Surface());
    EXPECT_EQ(0u, log.Count()) << "nothing asked for";
    Quality().SetAntiAliasing(4);
    PresentSurface(&Surface());
    PresentSurface(&Surface());
    // A different level asks again for something the context lacks, yet the count below stays 1:
    // three presents at levels 4, 4 and 2 log one entry.
    Quality().SetAntiAliasing(2);
    PresentSurface(&Surface());
    EXPECT_EQ(0u, Surface().msaaSamples);
    EXPECT_EQ(0u, Surface().msaaFramebuffer);
    ASSERT_EQ(1u, log.Count());
    EXPECT_TRUE(log.Contains("OpenGL ES 1.1 has no multisampling"));
}

// The pending screenshot of the tests: the pixel its read takes from the
// bound framebuffer.
std::vector<int> g_ScreenshotPixel;
// The hooks are plain function pointers without a context argument, so the request and its result
// are kept in globals.
bool g_ScreenshotPending = false;
bool IsScreenshotPending()
{
    return g_ScreenshotPending;
}
// Reads from whatever framebuffer the present has bound at that moment, so the pixel shows which
// one that was. Clearing the flag makes one request give one read.
void TakeScreenshot()
{
    unsigned char rgba[4] = {};
    glReadPixels(3, 3, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    g_ScreenshotPixel = {rgba[0], rgba[1], rgba[2], rgba[3]};
    g_ScreenshotPending = false;
}

// Keeps the order of the calls that mark a present's stages and drops the rest, such as binds, so
// the expected lists do not depend on state changes.
std::vector<std::string> PresentSteps(const GLCallRecorder& gl)
{
    std::vector<std::string> steps;
    for (const RecordedGLCall& call : gl.Calls())
    {
        if (call.name == "glBlitFramebuffer" || call.name == "glReadPixels" || call.name == "glDiscardFramebufferEXT" ||
            call.name == "eglSwapBuffers")
            steps.push_back(call.name);
    }
    return steps;
}

TEST_F(SurfaceTest, PresentResolvesThenTakesThePendingScreenshotThenDiscardsThenShows)
{
    StartHost();
    PrepareRunLoop();
    Quality().SetAntiAliasing(4);
    // This present only switches the surface to multisampling. The one measured is the next, after
    // the hooks are in and the frame has been cleared to blue.
    PresentSurface(&Surface());
    ASSERT_NE(0u, Surface().msaaFramebuffer);
    SetPendingScreenshotHooks(PendingScreenshotHooks{&IsScreenshotPending, &TakeScreenshot});
    g_ScreenshotPending = true;
    ClearDefaultFramebuffer(0.0f, 0.0f, 1.0f);

    GLCallRecorder gl;
    PresentSurface(&Surface());
    // The resolve, the screenshot's read, the discard, the copy into the drawable, the swap.
    EXPECT_EQ((std::vector<std::string>{"glBlitFramebuffer", "glReadPixels", "glDiscardFramebufferEXT",
                                        "glBlitFramebuffer", "eglSwapBuffers"}),
              PresentSteps(gl));
    EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), g_ScreenshotPixel) << "read from the resolved main framebuffer";
    const std::vector<RecordedGLCall> discards = gl.Find("glDiscardFramebufferEXT");
    ASSERT_EQ(1u, discards.size());
    // The recorder flattens the arguments: target, attachment count, then the attachments. The
    // samples are the read framebuffer after the resolve, and their colour can go too because it
    // has already been copied out.
    EXPECT_EQ((std::vector<double>{GL_READ_FRAMEBUFFER_APPLE, 3, GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT,
                                   GL_STENCIL_ATTACHMENT}),
              discards[0].args);

    gl.Clear();
    PresentSurface(&Surface());
    EXPECT_EQ((std::vector<std::string>{"glBlitFramebuffer", "glDiscardFramebufferEXT", "glBlitFramebuffer",
                                        "eglSwapBuffers"}),
              PresentSteps(gl))
        << "nothing pending: no read";
    // Removes the hooks so that later presents do not call them.
    SetPendingScreenshotHooks(PendingScreenshotHooks{nullptr, nullptr});
}

TEST_F(SurfaceTest, WithoutMultisamplingDepthAndStencilAreDiscardedAndWithoutDiscardNothing)
{
    StartHost();
    PrepareRunLoop();
    {
        GLCallRecorder gl;
        PresentSurface(&Surface());
        const std::vector<RecordedGLCall> discards = gl.Find("glDiscardFramebufferEXT");
        ASSERT_EQ(1u, discards.size());
        // Colour is missing from the list because this framebuffer is still to be copied into the
        // drawable; discarding it would lose the frame.
        EXPECT_EQ((std::vector<double>{GL_FRAMEBUFFER, 2, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}), discards[0].args);
    }
    TearDown();
    SetUp();
    HideDiscard();
    StartHost();
    PrepareRunLoop();
    EXPECT_FALSE(IsDiscardSupported());
    GLCallRecorder gl;
    PresentSurface(&Surface());
    EXPECT_EQ((std::vector<std::string>{"glBlitFramebuffer", "eglSwapBuffers"}), PresentSteps(gl));
}

// A 1.1 context offers the discard too; its present reads no GL error back.
TEST_F(SurfaceTest, OnAn11ContextThePresentDiscardsAndSwapsWithoutAGLError)
{
    UseES11();
    StartHost();
    ASSERT_EQ(1, api);
    PrepareRunLoop();
    EXPECT_TRUE(IsDiscardSupported());
    GLCallRecorder gl;
    testing::internal::CaptureStdout();
    PresentSurface(&Surface());
    PresentSurface(&Surface());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // Unlike the ES 2 path, no glBlitFramebuffer appears between the discard and the swap.
    EXPECT_EQ((std::vector<std::string>{"glDiscardFramebufferEXT", "eglSwapBuffers", "glDiscardFramebufferEXT",
                                        "eglSwapBuffers"}),
              PresentSteps(gl));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(SurfaceTest, NoPresentWhileInactiveOrRefillingAndAColourDepthChangeAfterTheNextPresent)
{
    StartHost();
    PrepareRunLoop();
    {
        GLCallRecorder gl;
        // Each flag is raised alone, so either one by itself must stop the swap.
        GetHostState().applicationInactive = true;
        PresentSurface(&Surface());
        GetHostState().applicationInactive = false;
        GetHostState().surfaceRecreating = true;
        PresentSurface(&Surface());
        GetHostState().surfaceRecreating = false;
        EXPECT_EQ(0u, gl.Count("eglSwapBuffers"));
    }
    Player().use32BitDisplayBuffer = true;
    EXPECT_EQ(GL_RGB565, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT));
    // The frame is shown from the old RGB565 storage first, and the storage is then remade as
    // RGBA8, which is why the format differs only after this call.
    PresentSurface(&Surface());
    EXPECT_EQ(GL_RGBA8, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_INTERNAL_FORMAT));
    EXPECT_EQ(Surface().framebuffer, GetDefaultFramebufferGLES());
    {
        GLCallRecorder gl;
        PresentSurface(&Surface());
        EXPECT_EQ(0u, gl.Count("glRenderbufferStorage")) << "an unchanged setting makes nothing again";
    }
}

TEST_F(SurfaceTest, ResolveBackbufferIntoOnlyResolvesIntoOtherFramebuffersWhileMultisampling)
{
    StartHost();
    PrepareRunLoop();
    GLuint target = 0;
    GLuint colour = 0;
    glGenFramebuffers(1, &target);
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    // Matches the surface's size and default RGB565 format, as a multisample resolve needs equal
    // formats. The test never attaches this renderbuffer to the target; ResolveBackbufferInto does
    // so from the names it is given.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 320, 480);
    EXPECT_FALSE(NeedsBackbufferResolve(target)) << "multisampling is off";
    EXPECT_FALSE(ResolveBackbufferInto(target, 0, colour, 0, 0));

    Quality().SetAntiAliasing(4);
    PresentSurface(&Surface());
    ClearDefaultFramebuffer(0.0f, 1.0f, 0.0f);
    // The surface's own two framebuffers are refused as targets, and the recorder must see no GL
    // call at all, not even a bind that is later undone.
    for (GLuint own : {Surface().framebuffer, Surface().msaaFramebuffer})
    {
        GLCallRecorder gl;
        EXPECT_FALSE(ResolveBackbufferInto(own, 0, colour, 0, 0));
        EXPECT_EQ(0u, gl.Calls().size()) << "no binding changed";
    }
    EXPECT_TRUE(NeedsBackbufferResolve(target));
    EXPECT_TRUE(ResolveBackbufferInto(target, 0, colour, 0, 0));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(Surface().msaaFramebuffer), bound) << "the binding is restored";
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), FramebufferPixel(target, 7, 7));
}

TEST_F(SurfaceTest, ColourStorageThatCannotBeMadeIsReportedAndLeavesNoSurface)
{
    StartHost();
    // A view without any area leaves no pixels to allocate, which makes the storage step of
    // CreateSurface fail.
    GetHostState().glView->SetBounds(CGRectMake(0, 0, 0, 0));
    testing::internal::CaptureStdout();
    CreateSurface(GetHostState().glView.get(), &Surface());
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("FAILED allocating render buffer storage from gles context\n")) << output;
    EXPECT_EQ(0u, Surface().renderbuffer);
    EXPECT_EQ(0u, Surface().framebuffer);
}

TEST_F(SurfaceTest, EveryGLErrorIsPrintedWithItsSourceLine)
{
    StartHost();
    // 0x1234 is no capability, so GL records GL_INVALID_ENUM, 0x0500, and holds it until it is
    // read.
    glEnable(0x1234);
    testing::internal::CaptureStdout();
    CheckGLESError("Classes/Somewhere.cpp", 12);
    CheckGLESError("Classes/Somewhere.cpp", 13);
    EXPECT_EQ("OpenGLES error 0x0500 in Classes/Somewhere.cpp:12\n", testing::internal::GetCapturedStdout());
}
} // namespace
