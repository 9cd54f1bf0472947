/*
 * Turns the key window's root view controller to follow the device, and links controllers that
 * present one another. The first controller made registers UIKitRotation for orientation
 * notifications. A notification and AttemptRotationToDeviceOrientation both end in
 * RotateToDeviceOrientation, which asks the controller through Allows and then rotates it between
 * its two virtual callbacks. Presentation is a pair of pointers, m_Presented on one controller and
 * m_Presenting on the other, which are set and cleared together.
 */
#include "Platform/uikit/UIViewController.h"

#include "Platform/uikit/Application.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/VersionCompare.h"

const double kUIKitRotationDuration = 0.3;

namespace
{
int g_AttemptCount = 0;
} // namespace

// UIKit's side of rotation: follows the device's orientation notifications.
struct UIKitRotation
{
    static void Observe()
    {
        // Each constructor calls Observe; the flag lets only the first one register, so a turn is
        // not handled once per controller.
        static bool observing = false;
        if (observing)
            return;
        observing = true;
        NSNotificationCenter::DefaultCenter().AddObserver(UIDeviceOrientationDidChangeNotification, &DeviceTurned,
                                                          nullptr);
    }

    static void DeviceTurned(const NSNotification&, void*) { RotateToDeviceOrientation(); }

    static bool Allows(UIViewController& controller, int orientation)
    {
        // The numeric compare puts "10.0" above "6.0", which a plain text compare would not.
        if (CompareVersionNumbers(GetSimulatedDevice().systemVersion.c_str(), "6.0") < 0)
            return controller.ShouldAutorotateToInterfaceOrientation(orientation);
        uint32_t mask = controller.SupportedInterfaceOrientations();
        // With a delegate, both it and the controller must allow the orientation. The controller's
        // default mask is 26, so orientation 2 tests bit 4 and is refused, while 3 tests bit 8 and
        // passes.
        if (ApplicationDelegate* delegate = UIApplication::SharedApplication().GetDelegate())
            mask &= delegate->SupportedInterfaceOrientationsForWindow(UIWindow::GetKeyWindow());
        return controller.ShouldAutorotate() && (mask & (1u << orientation)) != 0;
    }

    static void RotateToDeviceOrientation()
    {
        UIWindow* window = UIWindow::GetKeyWindow();
        UIViewController* controller = window != nullptr ? window->GetRootViewController() : nullptr;
        const int orientation = UIDevice::CurrentDevice().GetOrientation();
        // Values outside 1 to 4 match no interface orientation. The range check also comes before
        // the shift in Allows and the index into angles, which both rely on it.
        if (controller == nullptr || orientation < kUIInterfaceOrientationPortrait ||
            orientation > kUIInterfaceOrientationLandscapeLeft ||
            orientation == controller->m_InterfaceOrientation || !Allows(*controller, orientation))
            return;

        const int from = controller->m_InterfaceOrientation;
        controller->WillRotateToInterfaceOrientation(orientation, kUIKitRotationDuration);
        UIApplication::SharedApplication().SetStatusBarOrientation(orientation);
        if (UIView* view = controller->GetView())
        {
            const CGRect screen = UIScreen::MainScreen().GetBounds();
            const bool landscape = orientation >= kUIInterfaceOrientationLandscapeRight;
            // Indexed by orientation, so entry 0 is only filler: 2 is half a turn, 3 and 4 are
            // quarter turns in opposite directions.
            const float angles[] = {0.0f, 0.0f, float(M_PI), float(M_PI_2), -float(M_PI_2)};
            view->SetTransform(orientation == kUIInterfaceOrientationPortrait
                                   ? CGAffineTransformIdentity()
                                   : CGAffineTransformMakeRotation(angles[orientation]));
            // Bounds are in the view's own, unrotated space. On a 320 by 480 screen landscape
            // takes 480 by 320, which the quarter turn lays over the 320 by 480 screen.
            view->SetBounds(landscape ? CGRectMake(0.0f, 0.0f, screen.size.height, screen.size.width)
                                      : CGRectMake(0.0f, 0.0f, screen.size.width, screen.size.height));
            view->SetCenter(CGPoint{screen.size.width * 0.5f, screen.size.height * 0.5f});
        }
        // Changed between the callbacks: the first still reads the old orientation from the
        // controller, the second reads the new one and gets the old as its argument.
        controller->m_InterfaceOrientation = orientation;
        controller->DidRotateFromInterfaceOrientation(from);
    }
};

UIViewController::UIViewController()
    : m_InterfaceOrientation(UIApplication::SharedApplication().GetStatusBarOrientation())
{
    UIKitRotation::Observe();
}

UIViewController::~UIViewController()
{
    // Both links are undone here, so no other controller keeps a pointer to this one after it is
    // gone.
    if (m_Presenting != nullptr)
        m_Presenting->DismissModalViewController(false);
    if (m_Presented != nullptr)
        DismissModalViewController(false);
}

void UIViewController::PresentModalViewController(UIViewController* controller, bool)
{
    // Refused before anything changes: a controller presents one at a time and is presented by one
    // at a time.
    if (controller == nullptr || m_Presented != nullptr || controller->m_Presenting != nullptr)
        return;
    // Climbs to the topmost superview. Without a view here the links are still made, but nothing
    // is added to the screen.
    UIView* window = m_View;
    while (window != nullptr && window->GetSuperview() != nullptr)
        window = window->GetSuperview();
    m_Presented = controller;
    controller->m_Presenting = this;
    if (window != nullptr && controller->GetView() != nullptr)
    {
        UIView* view = controller->GetView();
        const CGRect& bounds = window->GetBounds();
        view->SetBounds(CGRectMake(0.0f, 0.0f, bounds.size.width, bounds.size.height));
        view->SetCenter(CGPoint{bounds.size.width / 2, bounds.size.height / 2});
        window->AddSubview(view);
    }
}

void UIViewController::DismissModalViewController(bool animated)
{
    // A controller that presents nothing passes the request to its presenter. If A presents B and
    // B presents C, asking B removes C, and asking B again removes B.
    if (m_Presented == nullptr)
    {
        if (m_Presenting != nullptr)
            m_Presenting->DismissModalViewController(animated);
        return;
    }
    UIViewController* presented = m_Presented;
    m_Presented = nullptr;
    presented->m_Presenting = nullptr;
    if (presented->GetView() != nullptr)
        presented->GetView()->RemoveFromSuperview();
}

bool UIViewController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return orientation == kUIInterfaceOrientationPortrait;
}

bool UIViewController::ShouldAutorotate()
{
    return true;
}

uint32_t UIViewController::SupportedInterfaceOrientations()
{
    // 30 without bit 4 leaves 26: portrait, landscape right and landscape left.
    return kUIInterfaceOrientationMaskAll & ~uint32_t(kUIInterfaceOrientationMaskPortraitUpsideDown);
}

void UIViewController::WillRotateToInterfaceOrientation(int, double)
{
}

void UIViewController::DidRotateFromInterfaceOrientation(int)
{
}

void UIViewController::AttemptRotationToDeviceOrientation()
{
    // Counts requests, including those that end in no rotation.
    ++g_AttemptCount;
    UIKitRotation::RotateToDeviceOrientation();
}

int UIViewController::GetAttemptRotationCount()
{
    return g_AttemptCount;
}
