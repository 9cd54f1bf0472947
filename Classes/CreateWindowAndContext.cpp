/*
 * Builds the host's views, settles the first orientation, and creates the OpenGL ES context and
 * surface, then takes them all down again. Everything lives in the shared HostState, which owns
 * the views while the view tree is linked by plain pointers. The order matters: views come before
 * the orientation that turns them, the context before the surface, and the surface before its size
 * can be reported. HostState's startup facts must be filled in beforehand, since they choose the
 * view controller and the optional steps.
 */
#include "Classes/CreateWindowAndContext.h"

#include "Classes/EAGLView.h"
#include "Classes/HostState.h"
#include "Classes/LaunchImage.h"
#include "Classes/OrientationSupport.h"
#include "Classes/OrrexViewController.h"
#include "Classes/WindowComposition.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/gles/EAGLContext.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>

namespace
{
// Any idiom other than phone counts as a pad.
bool IsPad()
{
    return UIDevice::CurrentDevice().GetUserInterfaceIdiom() != kUIUserInterfaceIdiomPhone;
}

// The bundle's setting wins, and the controller's own orientation is the fallback for a missing or
// unknown value. The two landscape names cross over: UIInterfaceOrientationLandscapeLeft gives
// kLandscapeRight, because interface and device orientations name opposite sides.
int InitialOrientation(const OrrexViewController& controller)
{
    const std::string key = NSBundle::MainBundle().GetInfoString("UIInterfaceOrientation");
    if (key == "UIInterfaceOrientationPortrait")
        return kPortrait;
    if (key == "UIInterfaceOrientationPortraitUpsideDown")
        return kPortraitUpsideDown;
    if (key == "UIInterfaceOrientationLandscapeLeft")
        return kLandscapeRight;
    if (key == "UIInterfaceOrientationLandscapeRight")
        return kLandscapeLeft;
    return OrientationFromInterface(controller.GetInterfaceOrientation(), nullptr);
}

// The GL layer's drawable starts at the screen's pixel size; the surface's
// storage sizes it again from the layer.
void PrepareContextSettings()
{
    const UIScreen& screen = UIScreen::MainScreen();
    const float scale = screen.RespondsToScale() ? screen.GetScale() : 1.0f;
    const CGRect bounds = screen.GetBounds();
    // Starting from the stored settings keeps the display and forceAPI1 choices made when the
    // application was constructed.
    GLESContextSettings settings = GetGLESContextSettings();
    // Points become pixels, rounded and at least 1: 320 x 480 points at scale 2 give 640 x 960.
    settings.width = std::max(1, int(std::lround(bounds.size.width * scale)));
    settings.height = std::max(1, int(std::lround(bounds.size.height * scale)));
    // The engine draws into the surface's framebuffers, never into the drawable's.
    settings.depthBits = 0;
    settings.stencilBits = 0;
    SetGLESContextSettings(settings);
}
} // namespace

bool CreateWindowAndContext(UIWindow** window, int* width, int* height, int* api)
{
    HostState& host = GetHostState();
    const UIScreen& screen = UIScreen::MainScreen();
    const CGRect bounds = screen.GetBounds();

    host.window.reset(new UIWindow(bounds));
    host.glView.reset(new EAGLView(bounds));
    // StartOrrex fills these facts from the system version before it starts the player.
    if (host.facts.osAtLeast60)
        host.viewController.reset(new OrrexViewController_IOS6());
    else
        host.viewController.reset(new OrrexViewController_preIOS6());

    host.launchImageView.reset(new UIImageView(bounds));
    if (UIView::RespondsToContentScaleFactor() && screen.RespondsToScale())
        host.launchImageView->SetContentScaleFactor(screen.GetScale());
    if (IsPad())
    {
        host.launchImageView->SetAutoresizingMask(kUIViewAutoresizingFlexibleWidth | kUIViewAutoresizingFlexibleHeight);
        host.launchImageView->SetAutoresizesSubviews(true);
    }

    // A negative style means no indicator, so loadingIndicator may stay null and its users have to
    // check for that.
    const int indicatorStyle = GetLoadingIndicatorStyle();
    if (indicatorStyle >= 0)
        host.loadingIndicator.reset(new UIActivityIndicatorView(indicatorStyle));

    if (host.facts.osAtLeast30)
        host.viewController->SetWantsFullScreenLayout(true);
    host.viewController->SetView(host.glView.get());
    host.glView->AddSubview(host.launchImageView.get());
    if (host.loadingIndicator != nullptr)
        host.launchImageView->AddSubview(host.loadingIndicator.get());
    host.window->AddSubview(host.glView.get());
    if (UIWindow::RespondsToRootViewController())
        host.window->SetRootViewController(host.viewController.get());
    host.window->BringSubviewToFront(host.launchImageView.get());

    NSNotificationCenter::DefaultCenter().PostNotification(UIDeviceOrientationDidChangeNotification,
                                                           &UIDevice::CurrentDevice());
    if (host.facts.osAtLeast50)
        UIViewController::AttemptRotationToDeviceOrientation();

    // Zero means no orientation has been settled yet; a value already present takes precedence
    // over the bundle's setting.
    int orientation = host.currentOrientation;
    if (orientation == 0)
        orientation = InitialOrientation(*host.viewController);
    // Only the four fixed orientations select an image of their own. Anything outside that range,
    // such as unknown or auto-rotation, uses the portrait image, while the screen manager still
    // receives the value unchanged.
    host.launchImageView->SetImageName(LaunchImageName(orientation >= kPortrait && orientation <= kLandscapeRight
                                                           ? orientation
                                                           : kPortrait));
    if (ScreenManager* manager = GetScreenManagerPtr())
        manager->SetScreenOrientation(orientation);

    // The views are laid out for portrait, so only other orientations need turning. On a pad the
    // launch image is not rotated here; it has flexible width and height instead.
    if (orientation != kPortrait)
    {
        ApplyOrientation(orientation);
        if (!IsPad())
            RotateLaunchImage(orientation);
    }
    host.currentOrientation = orientation;
    CenterLoadingIndicator(host.launchImageView->GetBounds());

    // A context that already exists is reused. Otherwise ES 2 is tried first and ES 1 second, both
    // with the settings stored just before; the caller learns which one succeeded from the api
    // output.
    if (host.context == nullptr)
    {
        PrepareContextSettings();
        host.context = EAGLContext::Create(kGLESAPI2);
        if (host.context == nullptr)
            host.context = EAGLContext::Create(kGLESAPI1);
        if (host.context == nullptr)
        {
            ErrorString(std::string("Could not create an OpenGL ES context: ") + GetGLESContextError());
            return false;
        }
    }
    if (!EAGLContext::SetCurrentContext(host.context))
    {
        // Clearing the pointer lets a later call create a new context, and tells
        // ReleaseWindowAndContext that there is no surface to destroy. The views stay until that
        // function runs.
        delete host.context;
        host.context = nullptr;
        return false;
    }

    // In a window the host shows what it composes: the view turned into the
    // portrait screen, the launch image over it.
    EAGLContext::SetWindowPresenter(&PresentComposedWindow, int(std::lround(bounds.size.width * screen.GetScale())),
                                    int(std::lround(bounds.size.height * screen.GetScale())));
    // Needs the current context set above. It fills in host.surface, whose width and height then
    // give the viewport and the size returned to the caller.
    InitSurface(host.glView.get(), Use32BitDisplayBuffer() ? GL_RGBA8_OES : GL_RGB565_OES, GL_DEPTH_COMPONENT16,
                GetAntiAliasingSamples(0), &host.surface);

    GLES_CHK(glViewport(0, 0, GLsizei(host.surface.width), GLsizei(host.surface.height)));
    host.window->MakeKeyAndVisible();
    *window = host.window.get();
    *width = int(host.surface.width);
    *height = int(host.surface.height);
    *api = host.context->GetAPI();
    host.glInitialized = true;
    return true;
}

// Undoes CreateWindowAndContext, and also copes with a creation that stopped before it had a
// context. The graphics device must already be gone, as the application's destructor arranges.
void ReleaseWindowAndContext()
{
    HostState& host = GetHostState();
    // The surface goes while its context still exists.
    if (host.context != nullptr)
        DestroySurface(&host.surface);
    delete host.context;
    host.context = nullptr;
    host.glInitialized = false;
    EAGLContext::SetWindowPresenter(nullptr, 0, 0);
    StopMotion();
    // Children go before the views that hold them, the reverse of how the tree was built, because
    // the links between them do not own anything.
    host.loadingIndicator.reset();
    host.launchImageView.reset();
    host.viewController.reset();
    host.glView.reset();
    host.window.reset();
    // Back to zero, so the next creation chooses its orientation afresh.
    host.currentOrientation = 0;
}
