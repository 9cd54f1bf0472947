/*
 * Brings the ES2 device up through InitializeGfxDevice, runs three frames that clear, draw, read
 * back and present, then tears everything down. The shader translator is started before the device
 * and cleaned up after it, and the GL context goes last because the device's deletion comes before
 * it.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "External/shaderlang/ShaderLang.h"
#include "Platform/gles/GLESContext.h"
#include "Runtime/GfxDevice/opengles20/FixedFunctionProgramGLES20.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Support/PixelReadback.h"

#include <gtest/gtest.h>

TEST(GfxDeviceGLES20Setup, InitializeGfxDeviceMakesTheES2DeviceThatClearsDrawsAndPresents)
{
    InitShaderLang();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(InitializeGfxDevice());
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, output.find("Creating OpenGLES2.0 graphics device\n"));
    GfxDevice& device = GetGfxDevice();
    ASSERT_NE(nullptr, dynamic_cast<GfxDeviceGLES20*>(&device));
    EXPECT_EQ(kGLESAPI2, GetGLESAPILevel());

    int width = 0, height = 0;
    GetGLESDrawableSize(&width, &height);
    device.SetViewport(0, 0, width, height);
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        // Green runs through 0, 0.5 and 1, so a stale frame shows up as a wrong colour.
        const float color[4] = {0.0f, frame / 2.0f, 1.0f, 1.0f};
        device.BeginFrame(false);
        device.Clear(kGfxClearAll, color, 1.0f, 0);
        const float white[4] = {1, 1, 1, 1};
        device.SetColor(white);
        device.ImmediateBegin(kPrimitiveTriangles);
        // Covers the bottom-left corner only: pixel 0 is white and the far pixel keeps the clear
        // colour.
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(0.0f, -1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 0.0f, 0.0f);
        device.ImmediateEnd();
        device.EndFrame();

        std::vector<uint8_t> pixels((size_t)width * height * 4);
        // Read before the present, since the back buffer's contents need not survive a swap.
        ASSERT_TRUE(device.CaptureScreenshot(0, 0, width, height, pixels.data()));
        const uint8_t* corner = &pixels[0];
        EXPECT_EQ(255, corner[0]);
        const uint8_t* far = &pixels[((size_t)(height - 1) * width + width - 1) * 4];
        EXPECT_EQ(0, far[0]);
        EXPECT_NEAR(frame * 255 / 2, far[1], 1);
        EXPECT_EQ(255, far[2]);
        device.PresentFrame();
    }
    device.FinishRendering();

    // Emptied while the context that owns the cached GL objects still exists.
    ClearFixedFunctionCaches();
    SetGfxDevice(nullptr);
    delete &device;
    CleanupShaderLang();
    DestroyGLESContext();
}
