/*
 * Gives each host test a fresh player host on a simulated device, with its files in a sandbox
 * folder. SetUp resets the shared settings and installs a screen manager and a counting frame
 * function; a test then calls StartHost for the window and context, and PrepareRunLoop if it needs
 * the run loop's state. TearDown undoes this, because the host state, manager table and GL
 * settings are shared by the whole process. The free functions at the end read GL state back
 * without disturbing the current bindings.
 */
#include "HostTestContext.h"

#include "Classes/CreateWindowAndContext.h"
#include "Classes/EAGLView.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/gles/CADisplayLink.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/gles/GLESExtensions.h"
#include "Platform/gles/HostDeviceFacts.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/ApplicationFolders.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/PlayerPrefs.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlayerTestContext.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Camera/RenderManager.h"

#include <GLES3/gl3.h>

int HostTest::s_FramesRun = 0;
int HostTest::s_FramesWhileRecreating = 0;

namespace
{
// The host's player frame, as the tests see it: PlayerLoop would present
// the previous frame at its start.
void RunTestPlayerFrame()
{
    ++HostTest::s_FramesRun;
    // Counts the frames driven while the surface is being recreated; they are included in
    // s_FramesRun as well.
    if (GetHostState().surfaceRecreating)
        ++HostTest::s_FramesWhileRecreating;
    PresentSurface(&GetHostState().surface);
}
} // namespace

namespace HostTestContext
{
PlayerSettings& Player()
{
    // Created on first use and kept for the rest of the process, since the manager table holds the
    // pointer. Values therefore carry over between tests, and SetUp has to reset the ones that
    // tests change. The same first call also puts the RenderManager into the table.
    static PlayerSettings* settings = nullptr;
    if (settings == nullptr)
    {
        settings = PlayerTestContext::Create<PlayerSettings>();
        SetManagerInTable(kPlayerSettingsIndex, settings);
        SetManagerInTable(kRenderManagerIndex, PlayerTestContext::Create<RenderManager>());
    }
    return *settings;
}

QualitySettings& Quality()
{
    static QualitySettings* quality = nullptr;
    if (quality == nullptr)
    {
        quality = PlayerTestContext::Create<QualitySettings>();
        quality->Reset();
        SetManagerInTable(kQualitySettingsIndex, quality);
    }
    return *quality;
}

ScreenManagerIPhone& Screen()
{
    // The cast is unchecked and holds because SetUp installs a ScreenManagerIPhone. Use the result
    // only until TearDown releases it.
    return *static_cast<ScreenManagerIPhone*>(GetScreenManagerPtr());
}
} // namespace HostTestContext

void HostTest::SetUp()
{
    // The sandbox root is set before the reload, so that the preferences come from this test's
    // folder.
    SetSandboxRoot(sandbox.Path());
    PlayerPrefs::Reload();
    PlayerSettings& player = HostTestContext::Player();
    player.use32BitDisplayBuffer = false;
    player.targetResolution = 0;
    player.iosShowActivityIndicatorOnLoading = -1;
    player.useOSAutorotation = true;
    HostTestContext::Quality().SetAntiAliasing(0);
    InstallScreenManager(CreateScreenManagerIPhone());
    UseDevice(SimulatedDevice());
    NSBundle::MainBundle().SetBundlePath(sandbox.Path());
    UIApplication::SharedApplication().SetStatusBarOrientation(1);
    GetHostState().runPlayerFrame = &RunTestPlayerFrame;
    s_FramesRun = 0;
    s_FramesWhileRecreating = 0;
    SetGLESContextSettings(DefaultGLESContextSettings());
}

void HostTest::TearDown()
{
    // The window and context are released while the host state still describes their surface; only
    // then are its fields blanked.
    ReleaseWindowAndContext();
    HostState& host = GetHostState();
    host.facts = HostStartupFacts();
    host.surface = EAGLSurfaceDesc();
    host.applicationInactive = false;
    host.surfaceRecreating = false;
    host.pendingMovieOrientation = 0;
    host.runPlayerFrame = nullptr;
    SetDefaultFramebufferGLES(0);
    SetPendingScreenshotHooks(PendingScreenshotHooks{nullptr, nullptr});
    SetGLESExtensionOverrides(GLESExtensionOverrides());
    ReleaseScreenManager();
    ClearRotationCheckRequest();
    SetRootView(nullptr);
    UIView::SetAnimationsEnabled(true);
    SetSimulatedDevice(SimulatedDevice());
    ResetHostDeviceFacts();
    PlayerPrefs::Reload();
    SetSandboxRoot("");
    SetGLESContextSettings(DefaultGLESContextSettings());
}

void HostTest::UseDevice(const SimulatedDevice& device)
{
    SetSimulatedDevice(device);
    ResetHostDeviceFacts();
    HostDeviceFacts facts = {device.systemVersion.c_str()};
    SetHostDeviceFacts(facts);
    // Both sets of facts come from the same version text, so they cannot disagree: "5.1.1" also
    // sets osAtLeast50 but not osAtLeast60.
    GetHostState().facts = StartupFactsForSystemVersion(device.systemVersion.c_str());
}

// A failed ASSERT returns from this function only, and the calling test goes on unless it checks
// for a fatal failure itself.
void HostTest::StartHost()
{
    UIWindow* window = nullptr;
    ASSERT_TRUE(CreateWindowAndContext(&window, &width, &height, &api)) << GetGLESContextError();
    ASSERT_EQ(GetHostState().window.get(), window);
    // As device creation then tells the screen manager.
    SetScreenSize(width, height);
}

// Call this after StartHost, since asking GL for its extensions needs a current context.
void HostTest::PrepareRunLoop()
{
    HostState& host = GetHostState();
    host.facts.playerStarted = true;
    ProbeSurfaceExtensions();
    host.facts.runLoopPrepared = true;
}

GLint RenderbufferParameter(GLuint renderbuffer, GLenum name)
{
    // Name 0 is no renderbuffer object, and querying it would raise a GL error, so it reads as 0.
    if (renderbuffer == 0)
        return 0;
    GLint bound = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &bound);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    // The former binding is put back, so a check in the middle of a test does not change what the
    // host renders to.
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(bound));
    return value;
}

// Returns red, green, blue and alpha from 0 to 255, with y counted from the bottom row. The array
// starts at zero, so a failed read gives four zeros rather than random bytes.
std::vector<int> FramebufferPixel(GLuint framebuffer, int x, int y)
{
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    unsigned char rgba[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}
