// The SDL2 window on an X server of the test's own (Xvfb, started on a free
// display and stopped at the end): a picture shown in place of the drawable,
// then a swap that presents the drawable over it again, and the EAGL present
// of either API level reaching the window, read back from the server.
#include "Platform/gles/EAGLContext.h"
#include "Platform/gles/GLESContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would rename the headers above.
#include "Support/PrivateXServer.h"

namespace
{
bool ReadWindowMiddle(const std::string& displayName, int width, int height, unsigned char rgb[3])
{
    return ReadWindowPixel(displayName, width, height, width / 2, height / 2, rgb);
}

TEST(GLESWindowTest, APictureShowsUntilTheNextSwapPresentsTheDrawable)
{
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to open a window on (tools/install-deps.sh installs it)";
    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.display = server.Display().c_str();
    ASSERT_NE(kGLESAPINone, CreateGLESContext(settings)) << GetGLESContextError();
    ASSERT_TRUE(HasGLESWindow());

    // No picture without pixels; the window's own size only.
    EXPECT_FALSE(PresentPictureInWindow(nullptr, 480, 320));
    std::vector<unsigned char> tooLarge(size_t(481) * 320 * 4, 0);
    EXPECT_FALSE(PresentPictureInWindow(tooLarge.data(), 481, 320));

    std::vector<unsigned char> magenta(size_t(480) * 320 * 4);
    for (size_t i = 0; i < magenta.size(); i += 4)
    {
        magenta[i] = 230;
        magenta[i + 1] = 40;
        magenta[i + 2] = 200;
        magenta[i + 3] = 255;
    }
    ASSERT_TRUE(PresentPictureInWindow(magenta.data(), 480, 320));
    unsigned char shown[3] = {};
    ASSERT_TRUE(ReadWindowMiddle(server.Display(), 480, 320, shown));
    EXPECT_EQ(230, shown[0]);
    EXPECT_EQ(40, shown[1]);
    EXPECT_EQ(200, shown[2]);

    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ASSERT_TRUE(PresentRenderbuffer());
    glFinish();
    ASSERT_TRUE(ReadWindowMiddle(server.Display(), 480, 320, shown));
    EXPECT_EQ(0, shown[0]);
    EXPECT_EQ(255, shown[1]);
    EXPECT_EQ(0, shown[2]);

    DestroyGLESContext();
    SetGLESContextSettings(DefaultGLESContextSettings());
    EXPECT_FALSE(PresentPictureInWindow(magenta.data(), 480, 320)) << "no window after the context";
}

// The framebuffer calls of the context's level: core on API 2, the OES
// extension's on API 1.
struct FramebufferCalls
{
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
};

FramebufferCalls CallsFor(GLESAPILevel api)
{
    if (api == kGLESAPI2)
        return {glGenRenderbuffers, glBindRenderbuffer, glGenFramebuffers, glBindFramebuffer, glFramebufferRenderbuffer};
    FramebufferCalls calls = {};
    LoadGLESProcAddress(calls.genRenderbuffers, "glGenRenderbuffersOES");
    LoadGLESProcAddress(calls.bindRenderbuffer, "glBindRenderbufferOES");
    LoadGLESProcAddress(calls.genFramebuffers, "glGenFramebuffersOES");
    LoadGLESProcAddress(calls.bindFramebuffer, "glBindFramebufferOES");
    LoadGLESProcAddress(calls.framebufferRenderbuffer, "glFramebufferRenderbufferOES");
    return calls;
}

// The host's way to show a frame: a renderbuffer with the layer's storage
// drawn through a framebuffer of its own, then presented. Both levels show
// it in the window the right way up, the scissor and binding kept.
TEST(GLESWindowTest, ThePresentOfEitherLevelShowsTheRenderbufferInTheWindow)
{
    PrivateXServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to open a window on (tools/install-deps.sh installs it)";
    for (GLESAPILevel api : {kGLESAPI2, kGLESAPI1})
    {
        SCOPED_TRACE(api == kGLESAPI2 ? "OpenGL ES 2.0" : "OpenGL ES 1.1");
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.display = server.Display().c_str();
        settings.forceAPI1 = api == kGLESAPI1;
        SetGLESContextSettings(settings);
        EAGLContext* context = EAGLContext::Create(api);
        ASSERT_NE(nullptr, context) << GetGLESContextError();
        ASSERT_TRUE(HasGLESWindow());

        const FramebufferCalls gl = CallsFor(api);
        ASSERT_NE(nullptr, gl.framebufferRenderbuffer);
        GLuint renderbuffer = 0, framebuffer = 0;
        gl.genRenderbuffers(1, &renderbuffer);
        gl.bindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        EAGLLayer layer;
        layer.bounds = CGRectMake(0, 0, 480, 320);
        ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
        gl.genFramebuffers(1, &framebuffer);
        gl.bindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);

        // Blue below, yellow above (GL's y goes up).
        glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 160, 480, 160);
        glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);

        EXPECT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
        glFinish();
        unsigned char top[3] = {}, bottom[3] = {};
        ASSERT_TRUE(ReadWindowPixel(server.Display(), 480, 320, 240, 40, top));
        ASSERT_TRUE(ReadWindowPixel(server.Display(), 480, 320, 240, 280, bottom));
        EXPECT_EQ((std::vector<int>{255, 255, 0}), (std::vector<int>{top[0], top[1], top[2]}));
        EXPECT_EQ((std::vector<int>{0, 0, 255}), (std::vector<int>{bottom[0], bottom[1], bottom[2]}));

        EXPECT_EQ(GL_TRUE, glIsEnabled(GL_SCISSOR_TEST));
        GLint bound = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        EXPECT_EQ(GLint(framebuffer), bound);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        delete context;
    }
    SetGLESContextSettings(DefaultGLESContextSettings());
}
} // namespace
