// Screenshots on the real OpenGL ES 2.0 device, written into a temporary
// sandbox's Documents folder.

#include "Runtime/Player/CaptureScreenshot.h"

#include "Classes/PNGFile.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Texture/Texture2D.h"
#include "Runtime/Texture/TextureSettings.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "PlayerTestContext.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Gives each test a GL context, a device built on it and a 480 by 320 window, the size behind the
// pixel numbers in the tests. A capture has two stages: PerformPendingScreenshot reads the frame
// back and clears the request, then a writer stores the file, so tests wait for the writer before
// they look in Documents.
class ScreenshotTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh sandbox: the writer makes Documents itself.
        SetSandboxRoot(m_Sandbox.Path());
        ASSERT_EQ(kGLESAPI2, CreateGLESContext(DefaultGLESContextSettings())) << GetGLESContextError();
        // Whatever the device prints while it is created is captured and dropped, which keeps it
        // out of the test output.
        testing::internal::CaptureStdout();
        m_Device = static_cast<GfxDeviceGLES20*>(CreateGfxDeviceGLES20());
        testing::internal::GetCapturedStdout();
        SetGfxDevice(m_Device);
        // One manager for the whole executable, as the player keeps its own.
        if (GetRenderManagerPtr() == nullptr)
            SetManagerInTable(kRenderManagerIndex, PlayerTestContext::Create<RenderManager>());
        m_Manager = GetRenderManagerPtr();
        // The manager outlives the test and one test empties this rectangle, so it is set again
        // each time.
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
    }
    void TearDown() override
    {
        // A write may still be running into the sandbox, so it has to end before the folder goes.
        // The device is then unset before it is deleted, and deleted while its GL context still
        // exists.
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
        glEnable(GL_SCISSOR_TEST);
        // GL counts from the bottom left, so this box covers the lower 160 of the 320 rows. The
        // scissor test limits glClear to it and is switched off again so that later clears reach
        // the whole screen.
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
    // Checked before the wait: the request ends with the capture, not with the finished file.
    EXPECT_FALSE(IsScreenshotRequested());
    WaitForScreenshotWriter();

    PNGImage image;
    ASSERT_TRUE(ReadPNG(Documents("shot.png"), &image));
    EXPECT_EQ(480, image.width);
    EXPECT_EQ(320, image.height);
    EXPECT_EQ(PNG_COLOR_TYPE_RGB, image.colorType);
    ASSERT_EQ(320u, image.rows.size());
    // GL reads rows from the bottom up while a PNG starts at the top, so a missing flip would swap
    // the red row 0 and the green row 319.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}), std::vector<uint8_t>(image.rows[0].begin(), image.rows[0].begin() + 3));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0}),
              std::vector<uint8_t>(image.rows[319].begin(), image.rows[319].begin() + 3));
}

TEST_F(ScreenshotTest, TwoRequestsInOneFrameWriteOnlyTheSecond)
{
    // There is room for one pending request, so the second name replaces the first.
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

namespace
{
// What each super-sampled pass saw from the GUI repaint entry, which then
// clears the screen to the pass's own colour.
struct PassRecord
{
    // Row 0 and row 1 of the projection's last column, which hold the x and y shift of an
    // orthographic camera.
    float projection03, projection13;
    int minAniso, maxAniso;
    float mipBias, flatBias;
};
// The repaint hook takes no arguments, so the recorder finds its camera and textures, and leaves
// its results, in these globals.
std::vector<PassRecord> g_Passes;
Camera* g_PassCamera = nullptr;
Texture2D* g_MipTexture = nullptr;
Texture2D* g_FlatTexture = nullptr;

void RecordPassAndClear()
{
    const Matrix4x4f& projection = g_PassCamera->GetProjectionMatrix();
    g_Passes.push_back({projection.Get(0, 3), projection.Get(1, 3), GetUserMinAniso(), GetUserMaxAniso(),
                        g_MipTexture->GetMipBias(), g_FlatTexture->GetMipBias()});
    const float colors[4][4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}};
    // The record was already added, hence the minus one: pass 0 clears to red, 1 to green, 2 to
    // blue and 3 to white. The modulo keeps the index in range if more passes run than expected.
    const float* color = colors[(g_Passes.size() - 1) % 4];
    GetGfxDevice().Clear(kGfxClearColor, color, 1.0f, 0);
}
} // namespace

TEST_F(ScreenshotTest, SuperSizeTwoInterleavesFourShiftedPassesAndPutsEverythingBack)
{
    const char* const components[] = {"Transform", "Camera", nullptr};
    Orrex::GameObject& gameObject = CreateGameObjectWithHideFlags("shot camera", true, 0, components);
    g_PassCamera = static_cast<Camera*>(gameObject.QueryComponent(ClassID::Camera));
    ASSERT_NE(nullptr, g_PassCamera);
    // With an orthographic camera w stays 1, so a shift of the image lands in the matrix's last
    // column, where the recorder reads it. A perspective camera would carry it in the third
    // column.
    g_PassCamera->SetOrthographic(true);
    g_PassCamera->SetOrthographicSize(5);
    g_PassCamera->SetClearFlags(kCameraClearSolidColor);
    g_PassCamera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    g_MipTexture = PlayerTestContext::Create<Texture2D>();
    // One texture has a mip chain and the other has none, to show that only the first gets its
    // bias changed during the passes.
    ASSERT_TRUE(g_MipTexture->Resize(8, 8, kTexFormatRGBA32, true));
    g_MipTexture->SetMipMapBias(0.25f);
    g_FlatTexture = PlayerTestContext::Create<Texture2D>();
    ASSERT_TRUE(g_FlatTexture->Resize(8, 8, kTexFormatRGBA32, false));
    g_FlatTexture->SetMipMapBias(0.5f);
    // Differs from the 16 and 16 expected during the passes, so the checks at the end can tell
    // that the limits were put back.
    SetAnisotropyLimits(1, 4);
    g_Passes.clear();
    // The hook is global. Left in place, it would make later repaints use a camera and textures
    // that this test destroys.
    FrameSubsystems::Step savedRepaint = GetFrameSubsystems().repaintGUI;
    GetFrameSubsystems().repaintGUI = &RecordPassAndClear;

    RequestScreenshot("super.png", 2);
    DrawFrame();
    PerformPendingScreenshot();
    WaitForScreenshotWriter();
    GetFrameSubsystems().repaintGUI = savedRepaint;

    // Passes run row by row; each shifts the projection by the pass's
    // offset in pixels over half the viewport, with sharper mips and full
    // anisotropy meanwhile.
    ASSERT_EQ(4u, g_Passes.size());
    // Pass k has x = (k % 2) / 2 - 0.5 and y = (k / 2) / 2 - 0.5, with k / 2 rounded down. Pass 1
    // therefore gives 0 and -0.5.
    const float offsets[4][2] = {{-0.5f, -0.5f}, {0.0f, -0.5f}, {-0.5f, 0.0f}, {0.0f, 0.0f}};
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        // Half of 480 is 240 and half of 320 is 160. The sign flips because moving the image right
        // makes each pixel sample further left: pass 0 expects 0.5 / 240, about 0.00208.
        EXPECT_FLOAT_EQ(-offsets[k][0] / 240.0f, g_Passes[k].projection03);
        EXPECT_FLOAT_EQ(-offsets[k][1] / 160.0f, g_Passes[k].projection13);
        EXPECT_EQ(16, g_Passes[k].minAniso);
        EXPECT_EQ(16, g_Passes[k].maxAniso);
        EXPECT_FLOAT_EQ(0.25f - 2.0f, g_Passes[k].mipBias);
        EXPECT_FLOAT_EQ(0.5f, g_Passes[k].flatBias);
    }

    PNGImage image;
    ASSERT_TRUE(ReadPNG(Documents("super.png"), &image));
    EXPECT_EQ(960, image.width);
    EXPECT_EQ(640, image.height);
    ASSERT_EQ(640u, image.rows.size());
    // The file's last row is the image's bottom row (y = 0).
    auto pixel = [&](int x, int y) {
        // Here y counts up from the bottom while rows count down from the top, so y = 639 is row
        // 0. A pixel takes three bytes, hence x * 3.
        const std::vector<uint8_t>& row = image.rows[639 - y];
        return std::vector<uint8_t>(row.begin() + x * 3, row.begin() + x * 3 + 3);
    };
    // Output pixel (x, y) comes from pass (y % 2) * 2 + x % 2. So (1, 0) is pass 1, green, (0, 1)
    // is pass 2, blue, and (959, 639) is pass 3, white.
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0}), pixel(0, 0));
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0}), pixel(1, 0));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255}), pixel(0, 1));
    EXPECT_EQ((std::vector<uint8_t>{255, 255, 255}), pixel(959, 639));

    EXPECT_EQ(1, GetUserMinAniso());
    EXPECT_EQ(4, GetUserMaxAniso());
    EXPECT_FLOAT_EQ(0.25f, g_MipTexture->GetMipBias());
    EXPECT_FLOAT_EQ(0.5f, g_FlatTexture->GetMipBias());
    EXPECT_EQ(Rectf(0, 0, 1, 1), g_PassCamera->GetNormalizedViewportRect());
    EXPECT_FLOAT_EQ(0.0f, g_PassCamera->GetProjectionMatrix().Get(0, 3));

    // The fixture's TearDown destroys no scene objects or textures, so the test removes its own.
    DestroyObjectImmediateChecked(&gameObject, true);
    Object::DestroyLocked(g_MipTexture);
    Object::DestroyLocked(g_FlatTexture);
}

TEST_F(ScreenshotTest, AFailedSuperSampledPassDropsTheRequestAndPutsEverythingBack)
{
    const char* const components[] = {"Transform", "Camera", nullptr};
    Orrex::GameObject& gameObject = CreateGameObjectWithHideFlags("shot camera", true, 0, components);
    Camera& camera = *static_cast<Camera*>(gameObject.QueryComponent(ClassID::Camera));
    // A viewport other than the full screen, so that a capture which left it changed would be
    // noticed.
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0, 0.5f, 1));
    Texture2D* texture = PlayerTestContext::Create<Texture2D>();
    ASSERT_TRUE(texture->Resize(8, 8, kTexFormatRGBA32, true));
    SetAnisotropyLimits(1, 4);

    // The recording device reads nothing back.
    RecordingGfxDevice recording;
    SetGfxDevice(&recording);
    LogCapture log;
    // Size 3 would take 3 * 3 = 9 passes, so a single readback shows that the capture stopped at
    // the first.
    RequestScreenshot("failed.png", 3);
    PerformPendingScreenshot();
    WaitForScreenshotWriter();
    // The recording device lives on this test's stack, so the real one must be current again
    // before the scope ends.
    SetGfxDevice(m_Device);

    EXPECT_FALSE(IsScreenshotRequested());
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ("Failed to capture screen shot", log.Messages()[0]);
    // The first pass's failure ends the capture.
    EXPECT_EQ(1, recording.CountCalls("ReadbackImage"));
    EXPECT_FALSE(Exists(Documents("failed.png")));
    EXPECT_EQ(1, GetUserMinAniso());
    EXPECT_EQ(4, GetUserMaxAniso());
    EXPECT_FLOAT_EQ(0.0f, texture->GetMipBias());
    EXPECT_EQ(Rectf(0.25f, 0, 0.5f, 1), camera.GetNormalizedViewportRect());

    DestroyObjectImmediateChecked(&gameObject, true);
    Object::DestroyLocked(texture);
}

TEST_F(ScreenshotTest, SuperSizesAreClampedToSixteen)
{
    struct Case
    {
        int requested, stored;
    } cases[] = {{-3, 0}, {0, 0}, {1, 1}, {16, 16}, {20, 16}};
    // Negative sizes become 0, and 0 is stored as it is, not raised to 1. No capture runs in
    // between, so each request replaces the last, and the final one of 20 gives way to the 0
    // below.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        RequestScreenshot("size.png", c.requested);
        EXPECT_EQ(c.stored, GetRequestedScreenshotSuperSize());
    }
    // Sizes 0 and 1 capture the screen itself.
    RequestScreenshot("size.png", 0);
    DrawFrame();
    PerformPendingScreenshot();
    WaitForScreenshotWriter();
    PNGImage image;
    ASSERT_TRUE(ReadPNG(Documents("size.png"), &image));
    EXPECT_EQ(480, image.width);
    EXPECT_EQ(320, image.height);
}

// The two failures surface at different stages. A failed readback is logged inside
// PerformPendingScreenshot and can be checked at once; a failed store is logged by the writer, so
// the log is read only after the wait.
TEST_F(ScreenshotTest, FailuresAreLoggedAndDropTheRequest)
{
    {
        // An empty window cannot be read back.
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 0.0f, 0.0f));
        LogCapture log;
        RequestScreenshot("empty.png", 1);
        PerformPendingScreenshot();
        EXPECT_FALSE(IsScreenshotRequested());
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Failed to capture screen shot", log.Messages()[0]);
        EXPECT_EQ("Runtime/Misc/CaptureScreenshot", log.Entries()[0].file);
        EXPECT_EQ(kErrorMode, log.Entries()[0].mode);
        WaitForScreenshotWriter();
        EXPECT_FALSE(Exists(Documents("empty.png")));
    }
    {
        m_Manager->SetWindowRect(Rectf(0.0f, 0.0f, 480.0f, 320.0f));
        LogCapture log;
        // The writer makes Documents but not a folder named inside the file name, so the frame is
        // captured and the store fails.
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
    // The wait goes through the services table alone; a direct call here would hide a hook that
    // does not wait.
    GetEngineServices().waitForScreenshotWriter();
    // The file is complete once the wait returns.
    PNGImage image;
    EXPECT_TRUE(ReadPNG(Documents("late.png"), &image));
}
