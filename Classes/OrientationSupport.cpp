/*
 * Turns the GL view, the status bar and the screen manager to one of four orientations, and
 * remakes the drawing surface when portrait gives way to landscape or the reverse.
 * CheckOrientationRequest runs after a repaint's player frame and decides whether to turn;
 * ApplyOrientation does it and records the result in currentOrientation, which the next request is
 * compared with.
 */
#include "Classes/OrientationSupport.h"

#include "Classes/EAGLView.h"
#include "Classes/HostState.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/CATransaction.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/UIViewController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/GfxDevice/GfxDevice.h"

#include <cmath>

namespace
{
bool IsFixedOrientation(int orientation)
{
    // Relies on the four fixed orientations having consecutive values.
    return orientation >= kPortrait && orientation <= kLandscapeRight;
}

void FinishRendering()
{
    if (GfxDevice* device = GetGfxDevicePtr())
        device->FinishRendering();
}
} // namespace

CGAffineTransform RotationTransformForOrientation(int orientation)
{
    switch (orientation)
    {
    case kPortrait: return CGAffineTransformIdentity();
    case kPortraitUpsideDown: return CGAffineTransformMakeRotation(float(M_PI));
    case kLandscapeLeft: return CGAffineTransformMakeRotation(float(M_PI_2));
    case kLandscapeRight: return CGAffineTransformMakeRotation(-float(M_PI_2));
    default: return CGAffineTransform{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    }
}

CGRect ViewBoundsForOrientation(int orientation)
{
    const CGRect screen = UIScreen::MainScreen().GetBounds();
    if (orientation == kPortrait || orientation == kPortraitUpsideDown)
        return screen;
    // Width and height change places: a 320 by 480 screen gives bounds of 480 by 320.
    if (IsLandscapeOrientation(orientation))
        return CGRectMake(screen.origin.y, screen.origin.x, screen.size.height, screen.size.width);
    return CGRect();
}

bool IsLandscapeOrientation(int orientation)
{
    return orientation == kLandscapeLeft || orientation == kLandscapeRight;
}

void FillRecreatedSurface()
{
    HostState& host = GetHostState();
    // While this is set a present does nothing, so the two frames below only fill the surface. It
    // has to be cleared before PresentSurface, or the new picture would not be shown.
    host.surfaceRecreating = true;
    if (host.runPlayerFrame != nullptr)
    {
        host.runPlayerFrame();
        host.runPlayerFrame();
    }
    FinishRendering();
    host.surfaceRecreating = false;
    PresentSurface(&host.surface);
}

void ApplyOrientation(int orientation)
{
    // 0 would give the view the all-zero transform and empty bounds, and the
    // next surface no pixels: only the four fixed orientations rotate.
    if (!IsFixedOrientation(orientation))
        return;
    HostState& host = GetHostState();
    if (host.facts.runLoopPrepared)
        FinishRendering();

    CATransaction::Begin();
    HideKeyboardForRotation();
    if (EAGLView* view = host.glView.get())
    {
        view->SetTransform(RotationTransformForOrientation(orientation));
        view->SetBounds(ViewBoundsForOrientation(orientation));
    }
    UIApplication::SharedApplication().SetStatusBarOrientation(orientation);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenOrientation(orientation);
    // currentOrientation still holds the old value here, which is why it is assigned last. A half
    // turn, such as portrait to upside down, keeps the size and therefore the surface.
    if (host.glInitialized && host.glView != nullptr &&
        IsLandscapeOrientation(orientation) != IsLandscapeOrientation(host.currentOrientation))
    {
        DestroySurface(&host.surface);
        CreateSurface(host.glView.get(), &host.surface);
        FillRecreatedSurface();
    }
    CATransaction::Commit();

    // The keyboard returns in a transaction of its own, after the one with the rotation has been
    // committed.
    CATransaction::Begin();
    ShowKeyboardAfterRotation();
    CATransaction::Commit();
    host.currentOrientation = orientation;
}

void CheckOrientationRequest()
{
    HostState& host = GetHostState();
    const ScreenManager* screen = GetScreenManagerPtr();
    const int requested = screen != nullptr ? screen->GetRequestedOrientation() : kScreenOrientationUnknown;
    if (requested == kAutoRotation && host.facts.osAtLeast50 && IsRotationCheckRequested())
    {
        UIViewController::AttemptRotationToDeviceOrientation();
        ClearRotationCheckRequest();
    }
    // A movie's orientation goes first and is cleared even if it is already showing. The screen
    // manager's own request then waits for the next call.
    if (host.pendingMovieOrientation != 0)
    {
        if (host.pendingMovieOrientation != host.currentOrientation)
            ApplyOrientation(host.pendingMovieOrientation);
        host.pendingMovieOrientation = 0;
        return;
    }
    // A request outside the four fixed orientations gets through this test but is dropped in
    // ApplyOrientation, which leaves currentOrientation unchanged.
    if (requested != kAutoRotation && requested != host.currentOrientation)
        ApplyOrientation(requested);
}
