/*
 * Covers what a graphics device does in its base class, using TestGfxDevice as the concrete type.
 * The tests go through initial values, world matrix handling, projection conversion, format and
 * size checks, frame statistics, texture IDs and the fatal error for a missing device. Most build
 * a local device; those that call free functions such as GetGPUProjectionMatrix use the scoped
 * one. Texture IDs come from a counter for the whole process, so that test depends on being the
 * first to draw from it.
 */
#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Support/TestGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
Matrix4x4f MatrixFrom(const float (&values)[16])
{
    return Matrix4x4f(values);
}
} // namespace

TEST(GfxDeviceBase, ConstructionSetsTheBaseValues)
{
    TestGfxDevice device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int i = 0; i < kShaderVecCount; ++i)
    {
        SCOPED_TRACE(i);
        // The four light positions start with x = 1, while every other vector starts at zero.
        bool lightPosition = i >= kShaderVecLightPosition0 && i < kShaderVecLightPosition0 + 4;
        EXPECT_EQ(Vector4f(lightPosition ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f), values.vectorParams[i]);
    }
    for (int i = 0; i < kShaderMatCount; ++i)
        for (int e = 0; e < 16; ++e)
            EXPECT_EQ(0.0f, values.matrixParams[i][e]);

    EXPECT_EQ(kFogDisabled, device.GetFogParams().mode);
    const BuiltinMatrixParamIndices& table = device.GetDefaultBuiltinMatrixParamIndices();
    for (const BuiltinMatrixParamIndex& entry : table.entries)
    {
        // Location -1 marks a matrix that no program parameter uses.
        EXPECT_EQ(-1, entry.location);
        EXPECT_EQ(0, entry.rows);
        EXPECT_EQ(0, entry.cols);
    }
    // Until a program supplies its own table, each shader stage points at the shared default one.
    for (int stage = 0; stage < GfxDevice::kShaderStageCount; ++stage)
        EXPECT_EQ(&table, device.GetBuiltinMatrixParamIndices(stage));

    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(64, stats.screenWidth);
    EXPECT_EQ(64, stats.screenHeight);
    EXPECT_EQ(0, stats.screenAntiAliasing);
    // 64 * 64 pixels at 12 bytes each: 4 plus 8 for a single sample. Anti-aliasing 0 therefore
    // counts as one sample.
    EXPECT_EQ(49152, stats.screenBytes);
    EXPECT_EQ(0, stats.drawCalls);
    EXPECT_EQ(nullptr, device.GetActiveRenderTexture());
    EXPECT_EQ(0, device.GetVBOCount());

    EXPECT_EQ(0, device.GetDefaultRTFormat());
    EXPECT_EQ(2, device.GetDefaultHDRRTFormat());
    EXPECT_TRUE(device.HandleInvalidState());
    EXPECT_EQ(0u, device.TokenQueryA());
    EXPECT_EQ(0u, device.TokenQueryB());
    EXPECT_FALSE(device.DeviceHookG());
}

TEST(GfxDeviceBase, SetWorldMatrixAndTypeSplitsTheTypeBits)
{
    struct Case
    {
        int type;
        int normalization;
        // Bit 8 of the type selects backface mode, bits 2 and 4 pass through as the normalization
        // mode, and bit 1 reaches neither. Type 10 is 8 + 2, so it gives normalization 2 with
        // backface on.
        bool backface;
    } cases[] = {{0, 0, false}, {8, 0, true}, {2, 2, false}, {4, 4, false}, {6, 6, false}, {10, 2, true}, {1, 0, false}};
    TestGfxDevice device;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        device.SetWorldMatrixAndType(world, c.type);
        EXPECT_EQ(c.normalization, device.lastNormalization);
        EXPECT_EQ(c.backface, device.lastBackface);
        // Element 14 is the z translation, so the matrix arrives whatever the type bits are.
        EXPECT_EQ(3.0f, device.GetWorldMatrix()[14]);
    }
}

TEST(GfxDeviceBase, SetInverseScaleWritesTheScaleVector)
{
    TestGfxDevice device;
    device.SetInverseScale(0.25f);
    // The inverse scale travels in w; the other three components stay zero.
    EXPECT_EQ(Vector4f(0.0f, 0.0f, 0.0f, 0.25f), device.GetBuiltinParamValues().GetVectorParam(kShaderVecScale));
}

TEST(GfxDeviceBase, GPUProjectionIsUnchangedBitForBitOnGLConventions)
{
    ScopedTestGfxDevice scoped;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Values that arithmetic or a float comparison would disturb or hide: a negative zero, a NaN
    // and a number below the normal float range.
    const float values[16] = {1.5f, -0.0f, nan, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f,
                              9.0f, 10.0f, 1e-38f, 12.0f, 13.0f, 14.0f, 15.0f, -16.0f};
    Matrix4x4f input = MatrixFrom(values);
    for (bool intoTexture : {false, true})
    {
        SCOPED_TRACE(intoTexture);
        Matrix4x4f output = GetGPUProjectionMatrix(input, intoTexture);
        // Bytes are compared because NaN never equals itself and -0.0f equals 0.0f, so a float
        // comparison would fail on one and miss the other.
        EXPECT_EQ(0, std::memcmp(&input, &output, sizeof(Matrix4x4f)));
    }
}

TEST(GfxDeviceBase, GPUProjectionWithoutGLConventionsFlipsAndRemapsDepth)
{
    ScopedTestGfxDevice scoped;
    // The first false turns off the GL conventions, so the conversion has work to do.
    scoped.device.SetRendererInfo(kGfxRendererOpenGLES20, false, false);
    float values[16];
    for (int i = 0; i < 16; ++i)
        values[i] = (float)(i + 1);
    Matrix4x4f input = MatrixFrom(values);

    Matrix4x4f screen = GetGPUProjectionMatrix(input, false);
    Matrix4x4f texture = GetGPUProjectionMatrix(input, true);
    for (int column = 0; column < 4; ++column)
    {
        SCOPED_TRACE(column);
        EXPECT_EQ(input.Get(1, column), screen.Get(1, column));
        // The y row is negated just for rendering into a texture; on screen it keeps its sign.
        EXPECT_EQ(-input.Get(1, column), texture.Get(1, column));
        // Depth moves from the range -w..w to 0..w: z = -w gives 0 and z = w gives w. A column
        // with 3 in the z row and 4 in the w row becomes 3.5.
        float depth = 0.5f * input.Get(2, column) + 0.5f * input.Get(3, column);
        EXPECT_EQ(depth, screen.Get(2, column));
        EXPECT_EQ(depth, texture.Get(2, column));
        EXPECT_EQ(input.Get(0, column), texture.Get(0, column));
        EXPECT_EQ(input.Get(3, column), texture.Get(3, column));
    }
}

TEST(GfxDeviceBase, DepthBufferFormatFromBits)
{
    struct Case
    {
        int bits;
        // Zero or fewer bits mean no depth buffer, and other requests round up to the next format:
        // 1 becomes 16 and 17 becomes 24.
        DepthBufferFormat format;
    } cases[] = {{-5, kDepthFormatNone}, {0, kDepthFormatNone}, {1, kDepthFormat16},
                 {16, kDepthFormat16},   {17, kDepthFormat24},  {24, kDepthFormat24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(c.format, DepthBufferFormatFromBits(c.bits));
    }
}

TEST(GfxDeviceBase, RenderTargetConfigFitsTheMaximumRenderTextureSize)
{
    TestGfxDevice device;
    // The caps are global, so they are restored at the end. The checks in between are EXPECTs,
    // which do not leave the test early and skip that.
    GraphicsCaps saved = gGraphicsCaps;
    gGraphicsCaps.maxRenderTextureSize = 128;
    // The limit is inclusive and applies to width and height separately.
    EXPECT_TRUE(device.IsRenderTargetConfigSupported(128, 128, 0, kDepthFormat24));
    EXPECT_FALSE(device.IsRenderTargetConfigSupported(129, 64, 0, kDepthFormatNone));
    EXPECT_FALSE(device.IsRenderTargetConfigSupported(64, 129, 0, kDepthFormatNone));
    gGraphicsCaps = saved;
}

TEST(GfxDeviceStats, DrawCallsCountDerivedPrimitivesOrTheDeclaredTriangles)
{
    TestGfxDevice device;
    // The arguments are triangles, vertices, ticks and derived primitives. A last argument of 0 or
    // -1 makes the declared triangles count as drawn primitives.
    device.AddDrawCall(10, 30, 100, 8);
    device.AddDrawCall(5, 12, 50, 0);
    device.AddDrawCall(4, 6, 25, -1);
    device.AddBatch(20, 40, 3, 70);
    const GfxDeviceStats& stats = device.GetFrameStats();
    // The batch of three draws is not added here; batches have counters of their own.
    EXPECT_EQ(3, stats.drawCalls);
    EXPECT_EQ(19, stats.triangles);
    EXPECT_EQ(8 + 5 + 4, stats.drawnPrimitives);
    EXPECT_EQ(48, stats.vertices);
    EXPECT_EQ(175u, stats.drawTicks);
    EXPECT_EQ(1, stats.batches);
    EXPECT_EQ(3, stats.batchedDrawCalls);
    EXPECT_EQ(20, stats.batchedTriangles);
    EXPECT_EQ(40, stats.batchedVertices);
    EXPECT_EQ(70u, stats.batchTicks);

    // Draw counters go back to zero, but the screen size describes the target and not the frame's
    // work, so it stays.
    device.ResetFrameStats();
    EXPECT_EQ(0, device.GetFrameStats().drawCalls);
    EXPECT_EQ(0u, device.GetFrameStats().drawTicks);
    EXPECT_EQ(64, device.GetFrameStats().screenWidth);
}

TEST(GfxDeviceStats, RestoreUndoesDrawsButKeepsRenderTextureBytes)
{
    TestGfxDevice device;
    device.AddDrawCall(2, 3, 7, 1);
    // The saved state holds one draw, and everything added after it is what the restore should
    // undo.
    device.SaveDrawStats();
    device.AddDrawCall(100, 300, 70, 100);
    device.GetFrameStats().AddUploadVB(1024);
    // Render texture memory stays allocated whatever happens to the draw counters, so the restore
    // must not roll it back.
    device.GetFrameStats().renderTextureBytes += 4096;
    device.GetFrameStats().SetScreen(320, 240, 2);
    device.RestoreDrawStats();

    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(1, stats.drawCalls);
    EXPECT_EQ(2, stats.triangles);
    EXPECT_EQ(3, stats.vertices);
    EXPECT_EQ(7u, stats.drawTicks);
    EXPECT_EQ(0, stats.vertexBufferUploads);
    EXPECT_EQ(4096, stats.renderTextureBytes);
    EXPECT_EQ(320, stats.screenWidth);
    // Two samples cost 4 + 8 * 2 = 20 bytes a pixel, and the new screen size survives the restore.
    EXPECT_EQ(320 * 240 * (4 + 8 * 2), stats.screenBytes);
}

TEST(GfxDeviceStats, FrameBracketAccumulatesTime)
{
    TestGfxDevice device;
    device.BeginFrameStats();
    EXPECT_TRUE(device.GetFrameStats().inFrame);
    device.EndFrameStats();
    EXPECT_FALSE(device.GetFrameStats().inFrame);
    float first = device.GetFrameStats().frameTime;
    // The comparisons allow equality, since an empty frame may take less time than the clock can
    // resolve.
    EXPECT_GE(first, 0.0f);
    device.BeginFrameStats();
    device.EndFrameStats();
    EXPECT_GE(device.GetFrameStats().frameTime, first);
}

// The only caller of CreateTextureID in this executable: the first ID of the
// process is 1, and IDs made on many threads at once are never repeated.
TEST(GfxDeviceBase, TextureIDsStartAtOneAndStayUniqueAcrossThreads)
{
    TestGfxDevice device;
    // ASSERT, because the ranges checked below rest on exactly two IDs being used up here.
    ASSERT_EQ(1, device.CreateTextureID());
    ASSERT_EQ(2, device.CreateTextureID());

    const int kThreads = 8;
    const int kPerThread = 5000;
    // Sized before the threads start, so the outer vector never moves and each thread writes to
    // its own element without a lock.
    std::vector<std::vector<TextureID>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&device, &made, t] {
            made[t].reserve(kPerThread);
            for (int i = 0; i < kPerThread; ++i)
                made[t].push_back(device.CreateTextureID());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<TextureID> all;
    for (const std::vector<TextureID>& ids : made)
    {
        // Within one thread the IDs rise, even though other threads take the values in between.
        EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
        all.insert(all.end(), ids.begin(), ids.end());
    }
    std::sort(all.begin(), all.end());
    ASSERT_EQ((size_t)(kThreads * kPerThread), all.size());
    // IDs 1 and 2 are gone, so the 40000 made by the threads must be 3 to 40002 with no gap or
    // repeat.
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ((TextureID)(i + 3), all[i]);
    // A freed ID is not handed out again: the next one is 40003, not 5.
    device.FreeTextureID(5);
    EXPECT_EQ(kThreads * kPerThread + 3, device.CreateTextureID());
}

// Asked for before any device is installed, the device accessors stop the
// process with their reason instead of dereferencing null.
TEST(GfxDeviceBaseDeathTest, AskingForTheDeviceBeforeItExistsIsANamedFatalError)
{
    // This style starts the test binary afresh for the child process, so threads from other tests
    // cannot interfere with it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_EQ(nullptr, GetGfxDevicePtr());
    // The log goes to standard output; the death test reads standard error.
    EXPECT_DEATH((dup2(STDERR_FILENO, STDOUT_FILENO), GetGfxDevice()),
                 "The graphics device was asked for before it was created");
    EXPECT_DEATH((dup2(STDERR_FILENO, STDOUT_FILENO), GetRealGfxDevice()),
                 "The graphics device was asked for before it was created");
}
