// Our EAGL over Mesa: renderbuffer storage from a layer's drawable, and the
// present that copies it into the EGL drawable, read back from Mesa.
#include "Platform/gles/EAGLContext.h"
#include "Platform/gles/GLESExtensions.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

namespace
{
// Asks about whichever renderbuffer is bound, so the caller must have bound the right one. The
// value starts at -1 because a failed query leaves it unwritten, and a 0 would pass for a released
// storage.
GLint RenderbufferParameter(GLenum name)
{
    GLint value = -1;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

// The EGL drawable's pixel at (x, y), framebuffer 0.
std::vector<int> DrawablePixel(int x, int y)
{
    // The binding is saved and put back, so a test can look at the drawable halfway through and
    // still check afterwards which framebuffer the present left bound.
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

// Gives each test a current API 2 context, a bound renderbuffer that has no storage yet, and a
// layer of 160 by 120 points at scale 2. Tests change the layer before asking for storage, since
// its size and format are read by that call.
class EAGLContextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        context = EAGLContext::Create(kGLESAPI2);
        ASSERT_NE(nullptr, context) << GetGLESContextError();
        layer.bounds = CGRectMake(0, 0, 160, 120);
        layer.contentsScale = 2.0f;
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    }
    void TearDown() override
    {
        // This also runs when the assertion in SetUp failed; the context is then null and deleting
        // it does nothing.
        delete context;
        SetGLESContextSettings(DefaultGLESContextSettings());
    }

    EAGLContext* context = nullptr;
    EAGLLayer layer;
    GLuint renderbuffer = 0;
};

TEST_F(EAGLContextTest, StorageFromTheLayerHasItsPixelSizeAndColourFormatAndSizesTheDrawable)
{
    struct Case
    {
        EAGLColorFormat format;
        GLint internalFormat;
    };
    // Both formats go to the same renderbuffer, so the second round also shows that existing
    // storage is replaced by storage of the new format.
    for (const Case& c : {Case{kEAGLColorFormatRGBA8, GL_RGBA8}, Case{kEAGLColorFormatRGB565, GL_RGB565}})
    {
        SCOPED_TRACE(c.internalFormat);
        layer.drawableProperties.colorFormat = c.format;
        ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
        // Points times scale give pixels: 160 * 2 = 320 wide and 120 * 2 = 240 high.
        EXPECT_EQ(320, RenderbufferParameter(GL_RENDERBUFFER_WIDTH));
        EXPECT_EQ(240, RenderbufferParameter(GL_RENDERBUFFER_HEIGHT));
        EXPECT_EQ(c.internalFormat, RenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT));
        EXPECT_EQ(renderbuffer, context->GetDrawableRenderbuffer());
        int width = 0, height = 0;
        GetGLESDrawableSize(&width, &height);
        EXPECT_EQ(320, width);
        EXPECT_EQ(240, height);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }

    // A layer turned to landscape: the drawable follows.
    layer.bounds = CGRectMake(0, 0, 120, 160);
    // A fractional scale still gives whole pixels here: 120 * 1.5 = 180 and 160 * 1.5 = 240. The
    // width differs from the 320 before it, so a drawable that kept its old size would fail.
    layer.contentsScale = 1.5f;
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    int width = 0, height = 0;
    GetGLESDrawableSize(&width, &height);
    EXPECT_EQ(180, width);
    EXPECT_EQ(240, height);

    // A null layer is a valid request to let go of the storage, so it returns true. The
    // renderbuffer stays bound, yet the present after it has to fail because no drawable storage
    // belongs to it any more.
    EXPECT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr));
    EXPECT_EQ(0u, context->GetDrawableRenderbuffer());
    EXPECT_EQ(0, RenderbufferParameter(GL_RENDERBUFFER_WIDTH)) << "the layer's storage was released";
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER)) << "no drawable storage to show";
}

TEST_F(EAGLContextTest, ALayerOfNoPixelsOrNoBoundRenderbufferGetsNoStorage)
{
    // One side of zero is enough to refuse the layer, whatever the other side is.
    layer.bounds = CGRectMake(0, 0, 0, 480);
    EXPECT_FALSE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    // The layer is given a usable size again, so the next refusal can come only from the missing
    // renderbuffer binding.
    layer.bounds = CGRectMake(0, 0, 320, 480);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_FALSE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    EXPECT_EQ(0u, context->GetDrawableRenderbuffer());
}

TEST_F(EAGLContextTest, PresentCopiesTheRenderbufferIntoTheDrawableWhateverTheScissorAndBindings)
{
    ASSERT_TRUE(context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, &layer));
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // Attaching the renderbuffer to a framebuffer of the test's own makes the clears and reads
    // below reach it and not the drawable.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    // New storage starts black.
    unsigned char fresh[4] = {9, 9, 9, 9};
    glReadPixels(5, 5, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, fresh);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), (std::vector<int>{fresh[0], fresh[1], fresh[2], fresh[3]}));

    // The whole renderbuffer turns green, then the scissored clear turns just pixel (0, 0) red.
    // The scissor stays on for the present: a blit obeys it, so a present that left it on would
    // copy that one pixel and (319, 239) would not arrive green.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    EXPECT_NE((std::vector<int>{0, 255, 0, 255}), DrawablePixel(100, 100)) << "not yet presented";
    EXPECT_TRUE(context->PresentRenderbuffer(GL_RENDERBUFFER));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), DrawablePixel(0, 0));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 255}), DrawablePixel(319, 239)) << "copied whole, scissor or not";

    // The present has to leave the caller's state as it found it, since the caller goes on drawing
    // with the same scissor and framebuffer.
    EXPECT_EQ(GL_TRUE, glIsEnabled(GL_SCISSOR_TEST));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLint(framebuffer), bound);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());

    // The first renderbuffer still has the layer's storage at this point. The refusal therefore
    // shows that the present looks at what is bound, not merely at whether the context has storage
    // somewhere.
    GLuint other = 0;
    glGenRenderbuffers(1, &other);
    glBindRenderbuffer(GL_RENDERBUFFER, other);
    EXPECT_FALSE(context->PresentRenderbuffer(GL_RENDERBUFFER)) << "the bound renderbuffer has no drawable storage";
    glDisable(GL_SCISSOR_TEST);
}

TEST(EAGLContextLevels, AnAPI2RequestTheSettingsRefuseLeavesAPI1)
{
    // Create takes no settings of its own, so they are stored for the process beforehand and put
    // back at the end. A refused level gives null and no context of a lower level; the caller has
    // to ask for API 1 itself.
    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.forceAPI1 = true;
    SetGLESContextSettings(settings);
    EXPECT_EQ(nullptr, EAGLContext::Create(kGLESAPI2));
    EAGLContext* context = EAGLContext::Create(kGLESAPI1);
    ASSERT_NE(nullptr, context) << GetGLESContextError();
    EXPECT_EQ(kGLESAPI1, context->GetAPI());
    EXPECT_EQ(context, EAGLContext::GetCurrentContext());
    EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    EXPECT_EQ(nullptr, EAGLContext::GetCurrentContext());
    // The context is made current again so that the delete hits the current one and has to clear
    // it as well.
    EXPECT_TRUE(EAGLContext::SetCurrentContext(context));
    delete context;
    EXPECT_EQ(nullptr, EAGLContext::GetCurrentContext());
    SetGLESContextSettings(DefaultGLESContextSettings());
}

TEST(GLESExtensions, TheTestOverrideHidesDiscardAndTheCoreMultisamplesFromES3)
{
    ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings()));
    const std::string driver = GetGLESExtensionString();
    EXPECT_EQ(std::string::npos, driver.find("GL_APPLE_framebuffer_multisample")) << "Mesa lacks it";
    EXPECT_NE(std::string::npos, driver.find("GL_EXT_discard_framebuffer"));
    EXPECT_TRUE(HasGLESCoreMultisample()) << reinterpret_cast<const char*>(glGetString(GL_VERSION));

    GLESExtensionOverrides overrides;
    overrides.hideDiscardFramebuffer = true;
    // Overrides count when a context is made, so they must be set before the creation they are
    // meant for.
    SetGLESExtensionOverrides(overrides);
    EXPECT_EQ(driver, GetGLESExtensionString()) << "the context made before keeps its extensions";
    ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings()));
    EXPECT_EQ(std::string::npos, std::string(GetGLESExtensionString()).find("GL_EXT_discard_framebuffer"));
    // The function has to disappear along with the extension's name, or code that tests the
    // pointer would still use it.
    EXPECT_EQ(nullptr, GetGLESProcAddress("glDiscardFramebufferEXT"));
    // Overrides outlast the context, so they are taken back before the next one is made.
    SetGLESExtensionOverrides(GLESExtensionOverrides());

    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.forceAPI1 = true;
    ASSERT_EQ(kGLESAPI1, CreateGLESContext(settings));
    EXPECT_FALSE(HasGLESCoreMultisample()) << "a 1.1 context has no such core";
    DestroyGLESContext();
    EXPECT_FALSE(HasGLESCoreMultisample()) << "nor does no context";
}
} // namespace
