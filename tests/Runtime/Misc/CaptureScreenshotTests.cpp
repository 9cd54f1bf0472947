// Screenshots on the real OpenGL ES 2.0 device, written into a temporary
// sandbox's Documents folder.

#include "Runtime/Misc/CaptureScreenshot.h"

#include "Classes/PNGFile.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Camera/RenderManager.h"
#include "tests/Runtime/Utilities/TemporaryFolder.h"
#include "PlayerTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Each test gets its own sandbox, GL context and device, while the render manager stays in the
// manager table from one test to the next. The usual run is a request, a drawn frame,
// PerformPendingScreenshot, and then a wait for the writer before the file is looked at.
class ScreenshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh sandbox: the writer makes Documents itself.
        SetSandboxRoot(m_Sandbox.Path());
        // The context comes before the device, which is built on it. A failed ASSERT returns from
        // SetUp: gtest then skips the test's body but still runs TearDown.
        ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings())) << GetGLESContextError();
        testing::internal::CaptureStdout();
        m_Device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        testing::internal::GetCapturedStdout();
        SetGfxDevice(m_Device);
        // One manager for the whole executable, as the player keeps its own.
        if (GetRenderManagerPtr() == nullptr)
            SetManagerInTable(kRenderManagerIndex, PlayerTestContext::Create<RenderManager>());
        m_Manager = GetRenderManagerPtr();
        // Set for each test, as the manager outlives them and one test empties this rectangle. The
        // images read back below are expected at this same 480 by 320.
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
    }
    void TearDown() override
    {
        // A test may end with the writer still at work, so it is waited for while the sandbox is
        // in place. The device is unset before it is deleted, so the global does not point at a
        // dead object, and the context goes after it.
        WaitForScreenshotWriter();
        SetGfxDevice(nullptr);
        ORREX_DELETE(m_Device, kMemRenderer);
        DestroyGLESContext();
        SetSandboxRoot("");
    }

    // Bottom half green, top half red: the file's first row is the top.
    void DrawFrame()
    {
        const float red[4] = {1.0f, 0.0f, 0.0f, 1.0f};
        m_Device->Clear(kGfxClearColor, red, 1.0f, 0);
        // GL counts rows from the bottom, so the scissor box holds rows 0 to 159, the lower half,
        // and glClear leaves the red above it alone. The test is switched off again because it
        // would limit later clears too.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 480, 160);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    std::string Documents(const std::string& name) const { return GetDocumentsFolder() + "/" + name; }
    static bool Exists(const std::string& path)
    {
        struct stat info;
        return stat(path.c_str(), &info) == 0;
    }

    TemporaryFolder m_Sandbox;
    GfxDeviceGLES20* m_Device = nullptr;
    RenderManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ScreenshotTest, TheFrameIsWrittenAsAnRGBFileTopRowFirst)
{
    EXPECT_FALSE(IsScreenshotRequested());
    RequestScreenshot("shot.png", 1);
    EXPECT_TRUE(IsScreenshotRequested());
    DrawFrame();
    PerformPendingScreenshot();
    EXPECT_FALSE(IsScreenshotRequested());
    WaitForScreenshotWriter();

    PNGImage image;
    ASSERT_TRUE(ReadPNG(Documents("shot.png"), &image));
    EXPECT_EQ(480, image.width);
    EXPECT_EQ(320, image.height);
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    // An ASSERT, as rows 0 and 319 are indexed next. GL hands back the bottom row first, so an
    // image written without a flip would begin with green.
    ASSERT_EQ(320u, image.rows.size());
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}), std::vector<uint8_t>(image.rows[0].begin(), image.rows[0].begin() + 3));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0}),
              std::vector<uint8_t>(image.rows[319].begin(), image.rows[319].begin() + 3));
}

// A single request is held: the second name replaces the first, and the first file never appears.
TEST_F(ScreenshotTest, TwoRequestsInOneFrameWriteOnlyTheSecond)
{
    RequestScreenshot("first.png", 0);
    RequestScreenshot("second.png", 0);
    DrawFrame();
    PerformPendingScreenshot();
    // Nothing pending any more: a second presentation writes nothing.
    PerformPendingScreenshot();
    WaitForScreenshotWriter();
    EXPECT_FALSE(Exists(Documents("first.png")));
    PNGImage image;
    ASSERT_TRUE(ReadPNG(Documents("second.png"), &image));
    EXPECT_EQ(480, image.width);
}

TEST_F(ScreenshotTest, SuperSizesAreClampedToSixteen)
{
    struct Case
    {
        int requested, stored;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {16, 16}, {20, 16}};
    // Sizes are held to 0 to 16: -3 gives 0 and 20 gives 16. Each request replaces the one before,
    // so just the last, of size 16, is pending when the frame is captured.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        RequestScreenshot("size.png", c.requested);
        EXPECT_EQ(c.stored, GetRequestedScreenshotSuperSize());
    }
    // Until the on-screen cameras exist every size captures the screen.
    DrawFrame();
    PerformPendingScreenshot();
    WaitForScreenshotWriter();
    PNGImage image;
    ASSERT_TRUE(ReadPNG(Documents("size.png"), &image));
    EXPECT_EQ(480, image.width);
    EXPECT_EQ(320, image.height);
}

TEST_F(ScreenshotTest, FailuresAreLoggedAndDropTheRequest)
{
    {
        // An empty window cannot be read back.
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
        LogCapture log;
        RequestScreenshot("empty.png", 1);
        PerformPendingScreenshot();
        EXPECT_FALSE(IsScreenshotRequested());
        // The capture itself logs this failure, so it is there before the wait; the storing
        // failure below is looked for after one.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failed to capture screen shot", log.Messages()[0]);
        EXPECT_EQ("Runtime/Misc/CaptureScreenshot", log.Entries()[0].file);
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
        WaitForScreenshotWriter();
        EXPECT_FALSE(Exists(Documents("empty.png")));
    }
    {
        // With a window of real size again the capture succeeds, and the failure comes from the
        // missing folder under Documents.
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
        LogCapture log;
        RequestScreenshot("no-such-folder/shot.png", 1);
        DrawFrame();
        PerformPendingScreenshot();
        WaitForScreenshotWriter();
        // After the file layer's own line.
        ASSERT_EQ(1u, log.CountContaining("Failed to store screen shot"));
        EXPECT_EQ("Failed to store screen shot", log.Messages().back());
        EXPECT_EQ("Runtime/Misc/CaptureScreenshot", log.Entries().back().file);
        EXPECT_EQ(kErrorMode, log.Entries().back().mode);
    }
}

TEST_F(ScreenshotTest, CleanUpWaitsForTheWriter)
{
    InstallScreenshotServices();
    ASSERT_NE(nullptr, GetEngineServices().waitForScreenshotWriter);
    RequestScreenshot("late.png", 1);
    DrawFrame();
    PerformPendingScreenshot();
    // The wait goes through the installed service and not by a direct call, so the read below also
    // tests what was installed.
    GetEngineServices().waitForScreenshotWriter();
    // The file is complete once the wait returns.
    PNGImage image;
    EXPECT_TRUE(ReadPNG(Documents("late.png"), &image));
}
