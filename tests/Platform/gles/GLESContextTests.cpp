/*
 * Creates the GL ES context under various settings and asks GL what came out: its version, channel
 * and depth bits, viewport and pixels. A failed creation is recognised by the level kGLESAPINone
 * together with an error text that is not empty. The context and the stored settings belong to the
 * whole process, so the fixture destroys the one and resets the other after each test. Within a
 * test a new context may be made without destroying the one before.
 */
#include "Platform/gles/GLESContext.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

namespace
{
class GLESContextTest : public testing::Test
{
protected:
    void TearDown() override
    {
        // Some tests end without a context, so destroying has to be harmless when there is none.
        DestroyGLESContext();
        SetGLESContextSettings(DefaultGLESContextSettings());
    }
};

// glGetString gives null when no context is current, and building a std::string from null is
// undefined, so null becomes an empty string.
std::string GLString(GLenum name)
{
    const GLubyte* s = glGetString(name);
    return s != nullptr ? (const char*)s : "";
}

// Starts at -1 so that a failed query cannot pass for the 0 that some depth and stencil cases
// expect.
GLint GLInteger(GLenum name)
{
    GLint value = -1;
    glGetIntegerv(name, &value);
    return value;
}
} // namespace

TEST_F(GLESContextTest, DefaultSettingsMakeAnOffscreenES2ContextOnMesa)
{
    ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings())) << GetGLESContextError();
    EXPECT_EQ(kGLESAPI2, GetGLESAPILevel());
    EXPECT_FALSE(HasGLESWindow());
    EXPECT_STREQ("", GetGLESContextError());
    // A find result of 0 means that the string begins with the text, which is stricter than
    // containing it.
    EXPECT_EQ(0u, GLString(GL_RENDERER).find("llvmpipe"));
    EXPECT_EQ(0u, GLString(GL_VERSION).find("OpenGL ES "));

    int width = 0, height = 0;
    GetGLESDrawableSize(&width, &height);
    EXPECT_EQ(480, width);
    EXPECT_EQ(320, height);
    // GL sets the first viewport from the surface the context is made current with, so entries 2
    // and 3 show the real drawable size.
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(480, viewport[2]);
    EXPECT_EQ(320, viewport[3]);
}

// EGL treats requested sizes as minimums and may offer a larger config first. Asking for depth 16
// and stencil 0 must not end in 24 and 8, hence the exact comparisons.
TEST_F(GLESContextTest, ConfigHasExactlyEightBitChannelsAndTheAskedDepthAndStencil)
{
    struct Case
    {
        int depth;
        int stencil;
    } cases[] = {{24, 8}, {16, 0}, {0, 0}, {24, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << " stencil " << c.stencil);
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.depthBits = c.depth;
        settings.stencilBits = c.stencil;
        ASSERT_EQ(kGLESAPI2, CreateGLESContext(settings)) << GetGLESContextError();
        EXPECT_EQ(8, GLInteger(GL_RED_BITS));
        EXPECT_EQ(8, GLInteger(GL_GREEN_BITS));
        EXPECT_EQ(8, GLInteger(GL_BLUE_BITS));
        EXPECT_EQ(8, GLInteger(GL_ALPHA_BITS));
        EXPECT_EQ(c.depth, GLInteger(GL_DEPTH_BITS));
        EXPECT_EQ(c.stencil, GLInteger(GL_STENCIL_BITS));
        EXPECT_EQ(0, GLInteger(GL_SAMPLES));
    }
}

TEST_F(GLESContextTest, ForcedAPI1MakesAnES11Context)
{
    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.forceAPI1 = true;
    // The creation below takes no argument and reads the stored settings, so they have to be
    // stored first.
    SetGLESContextSettings(settings);
    ASSERT_EQ(kGLESAPI1, CreateGLESContext()) << GetGLESContextError();
    EXPECT_EQ(0u, GLString(GL_VERSION).find("OpenGL ES-CM 1.1"));
}

TEST_F(GLESContextTest, DrawableKeepsWhatWasDrawnAcrossPresent)
{
    ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings()));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    unsigned char pixel[4] = {};
    glReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(0, pixel[0]);
    EXPECT_EQ(255, pixel[1]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(255, pixel[3]);
    // The default settings open no window, and the present still has to report success.
    EXPECT_TRUE(PresentRenderbuffer());
}

TEST_F(GLESContextTest, OESEntryPointsResolve)
{
    ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings()));
    EXPECT_NE(nullptr, GetGLESProcAddress("glGenVertexArraysOES"));
    EXPECT_NE(nullptr, GetGLESProcAddress("glMapBufferOES"));
}

TEST_F(GLESContextTest, InvalidDisplayFailsCleanlyAndTheLayerRecovers)
{
    GLESContextSettings settings = DefaultGLESContextSettings();
    // The test relies on no X server running on this display.
    settings.display = ":77";
    EXPECT_EQ(kGLESAPINone, CreateGLESContext(settings));
    EXPECT_EQ(kGLESAPINone, GetGLESAPILevel());
    EXPECT_NE(std::string(), GetGLESContextError());
    EXPECT_FALSE(PresentRenderbuffer());

    // The failed attempt must leave nothing behind that blocks the next creation.
    EXPECT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings())) << GetGLESContextError();
}

TEST_F(GLESContextTest, InvalidDrawableIsRefused)
{
    // Each row spoils a single value and keeps the others usable, so the refusal can be traced to
    // that value.
    struct Case
    {
        const char* name;
        int width, height, depth, stencil;
    } cases[] = {{"zero width", 0, 32, 24, 8}, {"negative height", 32, -1, 24, 8}, {"negative depth", 32, 32, -8, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GLESContextSettings settings = DefaultGLESContextSettings();
        settings.width = c.width;
        settings.height = c.height;
        settings.depthBits = c.depth;
        settings.stencilBits = c.stencil;
        EXPECT_EQ(kGLESAPINone, CreateGLESContext(settings));
        EXPECT_NE(std::string(), GetGLESContextError());
    }
}

TEST_F(GLESContextTest, PresentWithoutContextFails)
{
    EXPECT_FALSE(PresentRenderbuffer());
}
