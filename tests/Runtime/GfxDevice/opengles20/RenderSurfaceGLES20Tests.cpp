// Render targets of the OpenGL ES 2.0 device on Mesa: surfaces, switching
// through the framebuffer cache, the back-buffer format and the depth tables.

#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/RenderSurfaceGLES.h"
#include "Support/LogCapture.h"
#include "opengles20/Support/GLCallRecorder.h"
#include "opengles20/Support/GLES20DeviceTestContext.h"

#include <GLES2/gl2ext.h>

namespace
{
// Keeps the surfaces a test creates and a copy of the global capabilities, so a test may change
// gGraphicsCaps or return early from a failed assertion and still leave the next test a clean
// start.
class RenderSurfaceTest : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        GLES20DeviceTest::SetUp();
        // Copied after the base set-up, so that TearDown puts back the capabilities as they stood
        // when the test body began.
        m_SavedCaps = gGraphicsCaps;
    }
    void TearDown() override
    {
        // A null colour and a null depth surface select the back buffer. This comes before the
        // loop because destroying a surface that is still active logs a warning and switches
        // targets by itself.
        RenderSurfaceBase* backBuffer = nullptr;
        Device().SetRenderTargets(1, &backBuffer, nullptr, -1, 0);
        // Taken by reference because DestroyRenderSurface sets the pointer it is given to null.
        // Entries cleared by Forget, or left null by a refused creation, are passed on too; the
        // call accepts null.
        for (RenderSurfaceBase*& surface : m_Surfaces)
            Device().DestroyRenderSurface(surface);
        gGraphicsCaps = m_SavedCaps;
        GLES20DeviceTest::TearDown();
    }

    RenderSurfaceBase* Color(int width, int height, int format = kRTFormatARGB32, uint32_t flags = 0)
    {
        // The result is stored even when creation fails, so callers that depend on the surface
        // check it for null themselves.
        m_Surfaces.push_back(Device().CreateRenderColorSurface(Device().CreateTextureID(), width, height, format, flags));
        return m_Surfaces.back();
    }
    RenderSurfaceBase* Depth(int width, int height, DepthBufferFormat format, bool texture = false)
    {
        // Texture name 0 asks for a depth renderbuffer; a real texture name makes the depth buffer
        // a texture that can be attached instead.
        m_Surfaces.push_back(
            Device().CreateRenderDepthSurface(texture ? Device().CreateTextureID() : 0, width, height, format));
        return m_Surfaces.back();
    }
    bool Activate(RenderSurfaceBase* color, RenderSurfaceBase* depth, int face = 0)
    {
        // Returns true when the targets changed and false when the same surfaces and face were
        // already active.
        return Device().SetRenderTargets(1, &color, depth, face, 0);
    }
    bool ActivateBackBuffer() { return Activate(nullptr, nullptr, -1); }
    static GLint BoundFramebuffer()
    {
        // Starts at -1, which is no framebuffer name, so a query that writes nothing cannot pass
        // for framebuffer 0.
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        return bound;
    }
    // Destroyed by the test itself: no longer destroyed at the end.
    void Forget(RenderSurfaceBase* surface)
    {
        // Call this before DestroyRenderSurface: that call nulls the caller's pointer, after which
        // no entry would match and TearDown would destroy the surface a second time.
        for (RenderSurfaceBase*& kept : m_Surfaces)
            if (kept == surface)
                kept = nullptr;
    }

private:
    GraphicsCaps m_SavedCaps;
    std::vector<RenderSurfaceBase*> m_Surfaces;
};

TEST(RenderSurfaceGLES, BackBufferFormatFromChannelBits)
{
    // The channel bits must match a 16-bit layout exactly. 5, 6, 5, 0 is RGB565, but 5, 6, 5, 1
    // matches none and falls back to ARGB32, as does 8, 8, 8 with or without alpha.
    struct Case
    {
        int bits[4];
        int format;
    } cases[] = {
        {{4, 4, 4, 4}, kRTFormatARGB4444}, {{5, 5, 5, 1}, kRTFormatARGB1555}, {{5, 6, 5, 0}, kRTFormatRGB565},
        {{8, 8, 8, 8}, kRTFormatARGB32},   {{8, 8, 8, 0}, kRTFormatARGB32},   {{5, 6, 5, 1}, kRTFormatARGB32},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.bits[0] << c.bits[1] << c.bits[2] << c.bits[3]);
        EXPECT_EQ(c.format, RenderTextureFormatFromChannelBits(c.bits[0], c.bits[1], c.bits[2], c.bits[3]));
    }
}

TEST(RenderSurfaceGLES, DepthFormatsFollowTheCapabilities)
{
    // depthFormat is 0 for none, 1 for 16 bits and 2 for 24 bits. The last column belongs to
    // GetDepthRenderbufferFormatGLES, which is not told about packed support; so the first row
    // expects plain 24-bit depth there while the ES 2.0 lookup gives the packed format. Without
    // either capability a 24-bit request drops to 16 bits.
    struct Case
    {
        const char* name;
        int depthFormat;
        bool packed, depth24;
        uint32_t renderbuffer, textureFormat, textureType, renderbuffer11;
    } cases[] = {
        {"24-bit, packed", 2, true, true, GL_DEPTH24_STENCIL8_OES, GL_DEPTH_STENCIL_OES, GL_UNSIGNED_INT_24_8_OES,
         GL_DEPTH_COMPONENT24_OES},
        {"24-bit only", 2, false, true, GL_DEPTH_COMPONENT24_OES, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
         GL_DEPTH_COMPONENT24_OES},
        {"24 without either", 2, false, false, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
         GL_DEPTH_COMPONENT16},
        {"16-bit", 1, true, true, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_DEPTH_COMPONENT16},
        {"none (a depth texture)", 0, true, true, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
         GL_DEPTH_COMPONENT16},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const DepthFormatGLES20 gl = GetDepthFormatGLES20(c.depthFormat, c.packed, c.depth24);
        EXPECT_EQ(c.renderbuffer, gl.renderbuffer);
        EXPECT_EQ(c.textureFormat, gl.textureFormat);
        EXPECT_EQ(c.textureType, gl.textureType);
        EXPECT_EQ(c.renderbuffer11, GetDepthRenderbufferFormatGLES(c.depthFormat, c.depth24));
    }
    // A format of 0 means there is no GL colour format for the depth-only type.
    EXPECT_EQ(0u, GetRenderColorFormatGLES(kRTFormatDepth).format);
    EXPECT_EQ(uint32_t(GL_UNSIGNED_SHORT_5_6_5), GetRenderColorFormatGLES(kRTFormatRGB565).type);
}

TEST_F(RenderSurfaceTest, MesaDrawableIsTheDefaultFormat)
{
    EXPECT_EQ(kRTFormatARGB32, Device().GetDefaultRTFormat());
    EXPECT_EQ(kRTFormatARGB32, Device().GetDefaultHDRRTFormat());
    EXPECT_EQ(kRTFormatARGB32, GetActiveColorFormat());
    EXPECT_TRUE(IsActiveTargetColor());
}

TEST_F(RenderSurfaceTest, DrawnPixelsLandInTheTargetAndTheBackBufferComesBack)
{
    RenderSurfaceBase* color = Color(64, 64);
    RenderSurfaceBase* depth = Depth(64, 64, kDepthFormat24);
    ASSERT_NE(nullptr, color);
    ASSERT_NE(nullptr, depth);
    EXPECT_TRUE(color->colorSurface);
    EXPECT_FALSE(depth->colorSurface);
    EXPECT_NE(0u, depth->renderbuffer);

    // Only the difference is compared, so switches counted earlier in the frame do not matter.
    const int switches = Device().GetFrameStats().renderTargetSwitches;
    ASSERT_TRUE(Activate(color, depth));
    EXPECT_EQ(switches + 1, Device().GetFrameStats().renderTargetSwitches);
    EXPECT_NE(0, BoundFramebuffer());
    EXPECT_EQ(color, Device().GetActiveRenderColorSurface(0));
    EXPECT_EQ(depth, Device().GetActiveRenderDepthSurface());
    EXPECT_EQ(uint32_t(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
    // The viewport is set by hand after each switch, since the target and the back buffer differ
    // in size.
    Device().SetViewport(0, 0, 64, 64);
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    // The quad spans x from 0 to 1 in clip space, which is columns 32 to 63 of 64. Column 16
    // therefore keeps the red clear and column 48 turns green.
    DrawQuad(0.0f, -1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(kRed, ReadPixel(16, 32));
    EXPECT_EQ(kGreen, ReadPixel(48, 32));

    ASSERT_TRUE(ActivateBackBuffer());
    EXPECT_EQ(0, BoundFramebuffer());
    EXPECT_EQ(nullptr, Device().GetActiveRenderColorSurface(0));
    Device().SetViewport(0, 0, kWidth, kHeight);
    // A colour that was not used in the surface, so the read below proves that drawing has moved
    // back to the back buffer.
    ClearTo(0.0f, 0.0f, 0.25f, 1.0f);
    EXPECT_EQ(kClearPixel, ReadPixel(kWidth / 2, kHeight / 2));
}

// The player's host makes its framebuffer again once the settings ask for
// another display format; leaving a render texture must reach the new one.
TEST_F(RenderSurfaceTest, TheBackBufferIsTheFramebufferTheHostNamedLast)
{
    RenderSurfaceBase* color = Color(16, 16);
    RenderSurfaceBase* depth = Depth(16, 16, kDepthFormat16);
    ASSERT_TRUE(Activate(color, depth));
    ASSERT_TRUE(ActivateBackBuffer());
    // Read after a round trip through a render target, so it is the name the device itself returns
    // to, which need not be 0.
    const GLint original = BoundFramebuffer();

    GLuint hostFramebuffer = 0, hostColor = 0;
    glGenRenderbuffers(1, &hostColor);
    glBindRenderbuffer(GL_RENDERBUFFER, hostColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, kWidth, kHeight);
    glGenFramebuffers(1, &hostFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, hostFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, hostColor);
    // Naming a new default framebuffer resets the cached format to -1, meaning not yet read. The
    // RGB565 storage differs from the ARGB32 of the original drawable, so a stale cached value
    // would show up below.
    SetDefaultFramebufferGLES(hostFramebuffer);
    EXPECT_EQ(-1, GetRenderTargetStateGLES().backBufferFormat) << "the new buffer's format is read again";

    ASSERT_TRUE(Activate(color, depth));
    ASSERT_TRUE(ActivateBackBuffer());
    EXPECT_EQ(GLint(hostFramebuffer), BoundFramebuffer());
    EXPECT_EQ(kRTFormatRGB565, GetBackBufferRenderTextureFormat());
    // Going back to the back buffer detaches attachments from the framebuffer being left. A
    // complete status shows that the host's own framebuffer was not the one stripped.
    EXPECT_EQ(uint32_t(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER)) << "its attachment stays";

    // The original has to be the default and bound again before the host's framebuffer is deleted;
    // otherwise the device would go on naming a framebuffer that no longer exists, for later tests
    // as well.
    SetDefaultFramebufferGLES(GLuint(original));
    ASSERT_TRUE(Activate(color, depth));
    ASSERT_TRUE(ActivateBackBuffer());
    EXPECT_EQ(original, BoundFramebuffer());
    glDeleteFramebuffers(1, &hostFramebuffer);
    glDeleteRenderbuffers(1, &hostColor);
}

TEST_F(RenderSurfaceTest, TheSameTargetsTwiceCostNothing)
{
    RenderSurfaceBase* color = Color(32, 32);
    RenderSurfaceBase* depth = Depth(32, 32, kDepthFormat16);
    ASSERT_TRUE(Activate(color, depth, 0));
    const int switches = Device().GetFrameStats().renderTargetSwitches;
    {
        GLCallRecorder gl;
        // False means nothing changed, and the empty call list shows that not even a redundant
        // bind was sent.
        EXPECT_FALSE(Activate(color, depth, 0));
        EXPECT_EQ(std::vector<std::string>(), gl.Names());
    }
    EXPECT_EQ(switches, Device().GetFrameStats().renderTargetSwitches);
    // Another face of the same surfaces is another target.
    EXPECT_TRUE(Activate(color, depth, 1));
    EXPECT_TRUE(ActivateBackBuffer());
    // The same shortcut holds for the back buffer: the second request in a row is no switch.
    EXPECT_FALSE(ActivateBackBuffer());
}

TEST_F(RenderSurfaceTest, OneFramebufferPerSizeForgottenWithTheContext)
{
    RenderSurfaceBase* a = Color(64, 64);
    RenderSurfaceBase* b = Color(64, 64);
    RenderSurfaceBase* c = Color(32, 64);
    RenderSurfaceBase* depthA = Depth(64, 64, kDepthFormat16);
    RenderSurfaceBase* depthC = Depth(32, 64, kDepthFormat16);
    GLCallRecorder gl;
    // a and b are both 64 by 64 and share one framebuffer, where only the attachment is exchanged.
    // c is 32 by 64, so it makes the second glGenFramebuffers call.
    Activate(a, depthA);
    const GLint first = BoundFramebuffer();
    Activate(b, depthA);
    EXPECT_EQ(first, BoundFramebuffer());
    EXPECT_EQ(1u, gl.Count("glGenFramebuffers"));
    Activate(c, depthC);
    EXPECT_NE(first, BoundFramebuffer());
    EXPECT_EQ(2u, gl.Count("glGenFramebuffers"));
    // Attachments change instead; the back buffer detaches the colour texture
    // and the depth renderbuffer of the framebuffer it leaves.
    gl.Clear();
    ActivateBackBuffer();
    EXPECT_EQ(1u, gl.Count("glFramebufferTexture2D"));
    // Argument 3 is the texture or renderbuffer name in these two calls; 0 detaches.
    EXPECT_EQ(0.0, gl.Find("glFramebufferTexture2D")[0].args[3]);
    EXPECT_EQ(0.0, gl.Find("glFramebufferRenderbuffer")[0].args[3]);

    // Recreating the resources empties the framebuffer cache, so the same surfaces need a newly
    // generated framebuffer although their size was seen before.
    Device().RecreateResources();
    gl.Clear();
    Activate(a, depthA);
    EXPECT_EQ(1u, gl.Count("glGenFramebuffers"));
}

TEST_F(RenderSurfaceTest, MipChainedTargetWarnsAndRegeneratesWhenLeft)
{
    // The warning goes to standard output rather than to the log, so the capture encloses just the
    // creation.
    testing::internal::CaptureStdout();
    RenderSurfaceBase* color = Color(64, 64, kRTFormatARGB32, kSurfaceCreateMipmap);
    EXPECT_EQ("WARNING: Render target created with mip-map chain - potential performance penalty!\n",
              testing::internal::GetCapturedStdout());
    RenderSurfaceBase* depth = Depth(64, 64, kDepthFormat16);
    Activate(color, depth);
    Device().SetViewport(0, 0, 64, 64);
    ClearTo(1.0f, 0.0f, 0.0f, 1.0f);
    {
        // Scoped so that this recorder is gone before the next one starts, as they share one list.
        // The mip levels are built on leaving the target, when its top level is finished.
        GLCallRecorder gl;
        ActivateBackBuffer();
        ASSERT_EQ(1u, gl.Count("glGenerateMipmap"));
        EXPECT_EQ(double(GL_TEXTURE_2D), gl.Find("glGenerateMipmap")[0].args[0]);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        // The mipmap call works on the bound texture, so the surface's texture must be bound for
        // it and is still bound afterwards.
        EXPECT_EQ(color->textureID, bound);
    }
    // Leaving the back buffer for another plain target regenerates nothing.
    RenderSurfaceBase* plain = Color(64, 64);
    Activate(plain, depth);
    // Started after the switch to the plain target, so the count covers just the step of leaving
    // it.
    GLCallRecorder gl;
    ActivateBackBuffer();
    EXPECT_EQ(0u, gl.Count("glGenerateMipmap"));
}

TEST_F(RenderSurfaceTest, DepthOnlyTargetGetsAColourRenderbufferAndItsDepthTexture)
{
    // Forced on so that the creation below does not depend on what the driver reports; TearDown
    // restores the saved value.
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    GLCallRecorder gl;
    RenderSurfaceBase* color = Color(64, 64, kRTFormatDepth);
    ASSERT_NE(nullptr, color);
    ASSERT_EQ(1u, gl.Count("glRenderbufferStorage"));
    // The depth-only colour surface has a small-format renderbuffer in place of a texture, which
    // gives the framebuffer a colour attachment of matching size.
    EXPECT_EQ((std::vector<double>{GL_RENDERBUFFER, GL_RGBA4, 64, 64}), gl.Find("glRenderbufferStorage")[0].args);
    RenderSurfaceBase* depth = Depth(64, 64, kDepthFormat24, true);
    ASSERT_NE(nullptr, depth);
    EXPECT_EQ(0u, depth->renderbuffer);
    const RecordedGLCall upload = gl.Find("glTexImage2D").back();
    // Argument 5 is the format, because the recorder leaves out the border. The expected value is
    // worked out from the current capabilities with 2 for 24 bits, so the test holds with and
    // without packed depth and stencil.
    EXPECT_EQ(double(GetDepthFormatGLES20(2, gGraphicsCaps.hasStencil, gGraphicsCaps.gles20.has24DepthFormat)
                         .textureFormat),
              upload.args[5]);

    gl.Clear();
    Activate(color, depth);
    // The usual roles are swapped here: colour is attached as a renderbuffer and depth as a
    // texture at level 0.
    EXPECT_EQ((std::vector<double>{GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, double(color->renderbuffer)}),
              gl.Find("glFramebufferRenderbuffer")[0].args);
    EXPECT_EQ((std::vector<double>{GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, double(depth->textureID), 0}),
              gl.Find("glFramebufferTexture2D")[0].args);
    EXPECT_FALSE(IsActiveTargetColor());
    EXPECT_EQ(kRTFormatDepth, GetActiveColorFormat());

    // Colour clears skip the depth-only target; colour writes are masked off.
    gl.Clear();
    ClearTo(1.0f, 1.0f, 1.0f, 1.0f);
    ASSERT_EQ(1u, gl.Count("glClear"));
    // The colour bit is dropped from the mask while the depth bit still goes through, so the clear
    // is reduced and not skipped.
    EXPECT_EQ(double(GL_DEPTH_BUFFER_BIT), gl.Find("glClear")[0].args[0]);
    GfxBlendState opaque;
    Device().SetBlendState(Device().CreateBlendState(opaque), 0.0f);
    ASSERT_EQ(1u, gl.Count("glColorMask"));
    EXPECT_EQ((std::vector<double>{0, 0, 0, 0}), gl.Find("glColorMask")[0].args);
}

TEST_F(RenderSurfaceTest, DestroyingTheActiveColourSurfaceFallsBackToTheBackBuffer)
{
    RenderSurfaceBase* color = Color(16, 16);
    RenderSurfaceBase* depth = Depth(16, 16, kDepthFormat16);
    Activate(color, depth);
    LogCapture log;
    Forget(color);
    // Destroying the active colour surface also lets go of the depth surface paired with it, which
    // is why both getters return null below and the later depth destruction logs nothing.
    Device().DestroyRenderSurface(color);
    EXPECT_EQ(nullptr, color);
    EXPECT_EQ(1u, log.CountContaining("RenderTexture warning: Destroying active render texture. Switching to main "
                                      "context."));
    EXPECT_EQ(0, BoundFramebuffer());
    EXPECT_EQ(nullptr, Device().GetActiveRenderColorSurface(0));
    EXPECT_EQ(nullptr, Device().GetActiveRenderDepthSurface());
    // The depth surface is no longer active: destroying it says nothing.
    Forget(depth);
    Device().DestroyRenderSurface(depth);
    // Still the one warning from the colour surface.
    EXPECT_EQ(1u, log.Count());
    RenderSurfaceBase* none = nullptr;
    Device().DestroyRenderSurface(none);
}

TEST_F(RenderSurfaceTest, RefusedFormatsAndMissingRenderToTextureGiveNoSurface)
{
    // The default formats are marked supported, but have no GL format of their own.
    ASSERT_TRUE(gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDefaultHDR]);
    // The capability flag alone is not enough: a format without a GL equivalent is refused with
    // null, and so is a number such as 42.
    EXPECT_EQ(nullptr, Device().CreateRenderColorSurface(Device().CreateTextureID(), 8, 8, kRTFormatDefaultHDR, 0));
    EXPECT_EQ(nullptr, Device().CreateRenderColorSurface(Device().CreateTextureID(), 8, 8, kRTFormatReserved8, 0));
    EXPECT_EQ(nullptr, Device().CreateRenderColorSurface(Device().CreateTextureID(), 8, 8, 42, 0));
    // Changed last, because without render-to-texture even the ordinary formats below are refused
    // and the earlier checks would prove nothing.
    gGraphicsCaps.hasRenderToTexture = false;
    EXPECT_EQ(nullptr, Device().CreateRenderColorSurface(Device().CreateTextureID(), 8, 8, kRTFormatARGB32, 0));
    EXPECT_EQ(nullptr, Device().CreateRenderDepthSurface(0, 8, 8, kDepthFormat16));
}

TEST_F(RenderSurfaceTest, CubeFacesAreAttachedByTheLevelArgument)
{
    RenderSurfaceBase* cube = Color(16, 16, kRTFormatARGB32, kSurfaceCreateCubemap);
    RenderSurfaceBase* depth = Depth(16, 16, kDepthFormat16);
    ASSERT_NE(nullptr, cube);
    GLCallRecorder gl;
    // Face 3 counts from the positive X face in GL's order +X, -X, +Y, -Y, so the attached texture
    // target is negative Y.
    Activate(cube, depth, 3);
    EXPECT_EQ(double(GL_TEXTURE_CUBE_MAP_NEGATIVE_Y), gl.Find("glFramebufferTexture2D")[0].args[2]);
    EXPECT_EQ(uint32_t(GL_FRAMEBUFFER_COMPLETE), glCheckFramebufferStatus(GL_FRAMEBUFFER));
}
} // namespace
