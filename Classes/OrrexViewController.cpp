/*
 * Answers UIKit's rotation questions from the screen manager and carries a finished rotation
 * through to the engine. A rotation comes as a pair of calls: the "will" call records the new
 * orientation, the "did" call acts on what was recorded. The root controller keeps it in the host
 * state and brings the screen manager and the GL surface into line with it. The movie controllers
 * keep theirs to themselves until the turn is over, then leave it pending in the same host state.
 * The free functions hold the shared answers, so both system families give the same ones.
 */
#include "Classes/OrrexViewController.h"

#include "Classes/EAGLView.h"
#include "Classes/HostState.h"
#include "Classes/LaunchImage.h"
#include "Classes/OrientationSupport.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/UIDevice.h"
#include "Runtime/Settings/ScreenManager.h"

const char* const kOrrexViewWillRotate = "kOrrexViewWillRotate";
const char* const kOrrexViewDidRotate = "kOrrexViewDidRotate";

namespace
{
bool IsPad()
{
    return UIDevice::CurrentDevice().GetUserInterfaceIdiom() != kUIUserInterfaceIdiomPhone;
}

// Rotation without UIKit's animations while the launch image shows or the
// engine rotates by itself.
bool RotatesWithoutAnimations()
{
    return GetHostState().launchImageView != nullptr || !UseOSAutorotation();
}
} // namespace

// UIKit names a landscape by the interface, the host by the device, so right and left change
// places: the interface's landscape right is the host's landscape left. The values agree, only the
// names cross.
int OrientationFromInterface(int interfaceOrientation, uint32_t* bit)
{
    int orientation = kPortrait;
    uint32_t mask = kAutorotateToPortrait;
    if (interfaceOrientation == kUIInterfaceOrientationLandscapeRight)
    {
        orientation = kLandscapeLeft;
        mask = kAutorotateToLandscapeLeft;
    }
    else if (interfaceOrientation == kUIInterfaceOrientationLandscapeLeft)
    {
        orientation = kLandscapeRight;
        mask = kAutorotateToLandscapeRight;
    }
    else if (interfaceOrientation == kUIInterfaceOrientationPortraitUpsideDown)
    {
        orientation = kPortraitUpsideDown;
        mask = kAutorotateToPortraitUpsideDown;
    }
    if (bit != nullptr)
        *bit = mask;
    return orientation;
}

// Under auto-rotation the allowed mask decides; otherwise only the requested orientation itself is
// accepted, whatever the mask holds. With 3 requested, a question about 3 is answered yes and one
// about 1 no. A request of 0 matches nothing, because the converted value is 1 to 4.
bool HostShouldAutorotateToInterfaceOrientation(int interfaceOrientation)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return false;
    uint32_t bit = 0;
    const int orientation = OrientationFromInterface(interfaceOrientation, &bit);
    if (screen->GetRequestedOrientation() == kAutoRotation)
        return (screen->GetAllowedAutorotation() & bit) != 0;
    return orientation == screen->GetRequestedOrientation();
}

bool HostShouldAutorotate()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->GetRequestedOrientation() == kAutoRotation;
}

// Translates bit by bit with the same landscape exchange as OrientationFromInterface. Allowed bits
// 1 and 4 give UIKit's portrait and landscape right. The requested orientation plays no part here;
// HostShouldAutorotate covers it.
uint32_t HostSupportedInterfaceOrientations()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const uint32_t allowed = screen != nullptr ? screen->GetAllowedAutorotation() : 0;
    uint32_t mask = 0;
    if (allowed & kAutorotateToPortrait)
        mask |= kUIInterfaceOrientationMaskPortrait;
    if (allowed & kAutorotateToPortraitUpsideDown)
        mask |= kUIInterfaceOrientationMaskPortraitUpsideDown;
    if (allowed & kAutorotateToLandscapeLeft)
        mask |= kUIInterfaceOrientationMaskLandscapeRight;
    if (allowed & kAutorotateToLandscapeRight)
        mask |= kUIInterfaceOrientationMaskLandscapeLeft;
    return mask;
}

void OrrexViewController::WillRotateToInterfaceOrientation(int orientation, double)
{
    HostState& host = GetHostState();
    // Set before the notification, so that observers and the launch image's name below already see
    // the new orientation.
    host.currentOrientation = OrientationFromInterface(orientation, nullptr);
    NSNotificationCenter::DefaultCenter().PostNotification(kOrrexViewWillRotate, this);
    if (RotatesWithoutAnimations())
        UIView::SetAnimationsEnabled(false);
    // A pad changes to the picture made for the new orientation; a phone keeps its picture and has
    // it turned once the rotation is done.
    if (host.launchImageView != nullptr && IsPad())
        host.launchImageView->SetImageName(LaunchImageName(host.currentOrientation));
}

void OrrexViewController::DidRotateFromInterfaceOrientation(int fromOrientation)
{
    HostState& host = GetHostState();
    if (host.launchImageView != nullptr && !IsPad())
        RotateLaunchImage(host.currentOrientation);
    if (GetView() != nullptr)
        CenterLoadingIndicator(GetView()->GetBounds());
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetScreenOrientation(host.currentOrientation);

    // Only a change between portrait and landscape exchanges the surface's width and height. From
    // 1 to 2 the surface stays; from 1 to 3 it is destroyed and made again.
    const int previous = OrientationFromInterface(fromOrientation, nullptr);
    if (host.glInitialized && host.glView != nullptr &&
        IsLandscapeOrientation(previous) != IsLandscapeOrientation(host.currentOrientation))
    {
        DestroySurface(&host.surface);
        CreateSurface(host.glView.get(), &host.surface);
        // Filling the surface runs player frames, so it waits until the run loop is prepared.
        if (host.facts.runLoopPrepared)
            FillRecreatedSurface();
    }
    if (RotatesWithoutAnimations())
        UIView::SetAnimationsEnabled(true);
    // Posted last, when the surface already has its new shape.
    NSNotificationCenter::DefaultCenter().PostNotification(kOrrexViewDidRotate, this);
}

void OrrexVideoViewController::WillRotateToInterfaceOrientation(int orientation, double)
{
    m_TargetOrient = OrientationFromInterface(orientation, nullptr);
}

void OrrexVideoViewController::DidRotateFromInterfaceOrientation(int)
{
    // CheckOrientationRequest takes this up ahead of the screen manager's request. The host's
    // current orientation is left alone until then.
    GetHostState().pendingMovieOrientation = m_TargetOrient;
}

UIViewController* GetRootViewController()
{
    return GetHostState().viewController.get();
}

namespace
{
template<class Controller>
MPMoviePlayerViewController* MakeMovieViewController(const std::string& contentURL)
{
    return new Controller(contentURL);
}
} // namespace

void RegisterMovieViewControllerClasses()
{
    // The names are plain strings, so renaming a class does not change them.
    RegisterMovieViewControllerClass("OrrexVideoViewController", &MakeMovieViewController<OrrexVideoViewController>);
    RegisterMovieViewControllerClass("OrrexVideoViewController_preIOS6",
                                     &MakeMovieViewController<OrrexVideoViewController_preIOS6>);
    RegisterMovieViewControllerClass("OrrexVideoViewController_IOS6",
                                     &MakeMovieViewController<OrrexVideoViewController_IOS6>);
}
