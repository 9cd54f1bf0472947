/*
 * Checks three helpers with tables of inputs, then the defaults of a fresh GraphicsCaps and the
 * extension string that is kept after its first fetch. The table tests put the running case into a
 * SCOPED_TRACE, so a failure tells which row broke. The extension test is the one that creates and
 * destroys a GL context, and its steps depend on their order because the fetched string outlives
 * the context.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Platform/gles/GLESContext.h"

#include <gtest/gtest.h>

TEST(GraphicsCaps, WholeWordSearch)
{
    // A match must end at a space or at an end of the list on both sides: "L_A" sits inside "GL_A"
    // and is still not found. A word that itself holds a space, an empty word and a null on either
    // side give false.
    struct Case
    {
        const char* list;
        const char* word;
        bool found;
    } cases[] = {
        {"GL_A GL_AB", "GL_A", true},
        {"GL_A GL_AB", "GL_AB", true},
        {"GL_A GL_AB", "GL_ABC", false},
        {"GL_A GL_AB", "L_A", false},
        {"GL_A GL_AB", "GL_A GL_AB", false},
        {"GL_A GL_AB", "", false},
        {"GL_A GL_AB", nullptr, false},
        {nullptr, "GL_A", false},
        // A longer word first: the search goes on behind it.
        {"GL_AB GL_A", "GL_A", true},
        {"GL_ABC GL_XAB GL_AB ", "GL_AB", true},
        {"XGL_A", "GL_A", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.list ? c.list : "(null)") << " / " << (c.word ? c.word : "(null)"));
        EXPECT_EQ(c.found, FindWholeWord(c.list, c.word));
    }
}

TEST(GraphicsCaps, DriverVersionIsTheTextAfterTheThirdSpace)
{
    // "OpenGL ES 2.0" has only two spaces and gives "n/a". Three spaces are not enough either,
    // since "WebGL", "GLES" and "v2.0" spoil the expected beginning. Spaces after the third belong
    // to the result, as in "Apple A5 build".
    struct Case
    {
        const char* version;
        const char* driver;
    } cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-63.14.2", "IMGSGX543-63.14.2"},
        {"OpenGL ES-CM 1.1 Apple A5 build", "Apple A5 build"},
        {"OpenGL ES 3.2 Mesa 22.3.6", "Mesa 22.3.6"},
        {"OpenGL ES 2.0", "n/a"},
        {"WebGL ES 2.0 build", "n/a"},
        {"OpenGL GLES 2.0 build", "n/a"},
        {"OpenGL ES v2.0 build", "n/a"},
        {"", "n/a"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(c.driver, ParseGLDriverVersion(c.version));
    }
}

TEST(GraphicsCaps, VideoMemoryEstimate)
{
    // 512, 256 and 1000 give a sixteenth, rounded down: 1000 / 16 = 62.5 becomes 62, and 1 becomes
    // 0. 700 and 3000 give far more than that, so the estimate does not simply grow with the
    // physical size.
    struct Case
    {
        int physical;
        int video;
    } cases[] = {{512, 32}, {1000, 62}, {1, 0}, {0, 0}, {256, 16}, {700, 256}, {3000, 1024}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.physical);
        EXPECT_EQ(c.video, EstimateVideoMemoryMB(c.physical));
    }
}

TEST(GraphicsCaps, StaticDefaults)
{
    GraphicsCaps caps;
    EXPECT_EQ("", caps.rendererString);
    EXPECT_EQ(5, caps.shaderCaps);
    EXPECT_EQ(16.0f, caps.videoMemoryMB);
    EXPECT_EQ(8, caps.maxLights);
    EXPECT_EQ(1, caps.maxTexImageUnits);
    EXPECT_EQ(256, caps.maxTextureSize);
    EXPECT_EQ(64, caps.maxCubeMapSize);
    EXPECT_EQ(128, caps.maxRenderTextureSize);
    EXPECT_TRUE(caps.hasFixedFunction);
    EXPECT_TRUE(caps.hasRenderLoopUnitFlag);
    EXPECT_FALSE(caps.hasMultiSample);
    for (int format = 0; format < kGraphicsCapsTextureFormatCount; ++format)
        EXPECT_EQ(format <= 12, caps.supportsTextureFormat[format]) << format;
    for (int format = 0; format < kGraphicsCapsRenderTextureFormatCount; ++format)
        EXPECT_EQ(format == 7 || format == 9, caps.supportsRenderTextureFormat[format]) << format;
}

// A driver answering null is asked again on the next call.
TEST(GraphicsCaps, ExtensionStringIsFetchedOnceTheDriverHasOne)
{
    // Without a context the driver has no string to give. This holds only if nothing earlier in
    // the process has fetched the string, because a fetched one is kept.
    DestroyGLESContext();
    EXPECT_FALSE(IsGLExtensionSupported("GL_OES_vertex_array_object"));
    ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings())) << GetGLESContextError();
    EXPECT_TRUE(IsGLExtensionSupported("GL_OES_vertex_array_object"));
    EXPECT_FALSE(IsGLExtensionSupported("GL_IMG_texture_compression_pvrtc"));
    DestroyGLESContext();
    // Kept: the answer no longer depends on a context.
    EXPECT_TRUE(IsGLExtensionSupported("GL_OES_vertex_array_object"));
}
