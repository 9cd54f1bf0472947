// Start-up's device creation through the host: the window and context, the
// device services told the size, and the device the context's API asks for.
#include "HostTestContext.h"

#include "Classes/CreateGfxDeviceForHost.h"
#include "Platform/gles/EAGLContext.h"
#include "Platform/gles/GLESContext.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Camera/RenderManager.h"

namespace
{
// Holds the API level of the recording factory that ran last. A test sets it to 0 before creating
// a device, so a 0 afterwards means that neither factory ran.
int g_AskedLevel = 0;

GfxDevice* RecordAPI1()
{
    g_AskedLevel = 1;
    return ORREX_NEW(RecordingGfxDevice, kMemRenderer)();
}

GfxDevice* RecordAPI2()
{
    g_AskedLevel = 2;
    return ORREX_NEW(RecordingGfxDevice, kMemRenderer)();
}

class HostDeviceCreationTest : public HostTest
{
protected:
    // Factory registrations outlive a test, so level 1 is emptied and level 2 gets the real OpenGL
    // ES 2.0 factory back. Otherwise later tests in the same process would be handed a recording
    // device.
    void TearDown() override
    {
        RegisterGfxDeviceFactory(1, nullptr);
        RegisterGfxDeviceFactory(2, &CreateGfxDeviceGLES20);
        UnregisterHostGfxDevice();
        HostTest::TearDown();
    }
};

TEST_F(HostDeviceCreationTest, SystemVersionsSetTheStartupFactsNumerically)
{
    struct Case
    {
        const char* version;
        bool at30, at31, at50, at60;
    };
    // The versions must be compared as numbers: as text, "10.0" would sort before "3.0" and lose
    // its facts. "3.1.3" reaches 3.1 but not 5.0, so just its first two flags are true.
    const Case cases[] = {{"5.1.1", true, true, true, false}, {"6.0", true, true, true, true},
                          {"3.0", true, false, false, false}, {"3.1.3", true, true, false, false},
                          {"2.2.1", false, false, false, false}, {"10.0", true, true, true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        const HostStartupFacts facts = StartupFactsForSystemVersion(c.version);
        EXPECT_EQ(c.at30, facts.osAtLeast30);
        EXPECT_EQ(c.at31, facts.osAtLeast31);
        EXPECT_EQ(c.at50, facts.osAtLeast50);
        EXPECT_EQ(c.at60, facts.osAtLeast60);
    }
}

TEST_F(HostDeviceCreationTest, InitializeGfxDeviceAsksTheHostWhichTellsTheServicesTheSize)
{
    RegisterGfxDeviceFactory(2, &RecordAPI2);
    // The host must be registered before InitializeGfxDevice, which then goes through it to reach
    // the level 2 factory.
    RegisterHostGfxDevice();
    g_AskedLevel = 0;
    ASSERT_TRUE(InitializeGfxDevice());
    EXPECT_EQ(2, g_AskedLevel);
    EXPECT_EQ(GetHostState().window.get(), GetRootView());
    EXPECT_EQ(320, HostTestContext::Screen().GetWidth());
    EXPECT_EQ(480, HostTestContext::Screen().GetHeight());
    const Rectf& rect = GetRenderManager().GetWindowRect();
    EXPECT_EQ(320.0f, rect.width);
    EXPECT_EQ(480.0f, rect.height);
    EXPECT_TRUE(GetHostState().glInitialized);
    CleanupGfxDevice();
    EXPECT_EQ(nullptr, GetGfxDevicePtr());
}

TEST_F(HostDeviceCreationTest, WhenAPI2IsRefusedTheContextHasAPI1AndTheAPI1DeviceIsAsked)
{
    GLESContextSettings settings = DefaultGLESContextSettings();
    // Refusing API 2 makes context creation fall back to API 1, and the device level has to follow
    // the context rather than stay at 2.
    settings.forceAPI1 = true;
    SetGLESContextSettings(settings);
    RegisterGfxDeviceFactory(1, &RecordAPI1);
    g_AskedLevel = 0;
    GfxDevice* device = CreateGfxDeviceForHost();
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(1, g_AskedLevel);
    EXPECT_EQ(kGLESAPI1, GetHostState().context->GetAPI());
    EXPECT_NE(0u, GetHostState().surface.renderbuffer) << "the OES framebuffer calls made the surface";
    EXPECT_EQ(320, RenderbufferParameter(GetHostState().surface.renderbuffer, GL_RENDERBUFFER_WIDTH));
    // CreateGfxDeviceForHost was called directly here, so the test owns the device and deletes it
    // under the label its factory allocated it with.
    ORREX_DELETE(device, kMemRenderer);
}

TEST_F(HostDeviceCreationTest, NoContextMeansNoDevice)
{
    GLESContextSettings settings = DefaultGLESContextSettings();
    settings.display = ":98"; // a display that does not exist
    SetGLESContextSettings(settings);
    EXPECT_EQ(nullptr, CreateGfxDeviceForHost());
    // A failed start must leave the host state as if no context had been tried.
    EXPECT_FALSE(GetHostState().glInitialized);
    EXPECT_EQ(nullptr, GetHostState().context);
}
} // namespace
