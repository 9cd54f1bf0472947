#pragma once
// View controllers and UIKit's rotation protocol. When the device turns (or
// AttemptRotationToDeviceOrientation is asked), UIKit asks the key window's
// root view controller whether it may rotate to the matching interface
// orientation: on systems from 6.0 through ShouldAutorotate and
// SupportedInterfaceOrientations (masked with the application delegate's
// supported orientations for the window), before 6.0 through
// ShouldAutorotateToInterfaceOrientation. A rotation tells the controller
// before and after, turns the status bar and rotates the controller's view
// (transform and bounds) about the screen's centre. Main thread only.

#include <cstdint>

class UIView;

// Equal to the device orientations they follow (3 is the device's landscape
// left, which is the interface's landscape right).
enum UIInterfaceOrientation
{
    kUIInterfaceOrientationPortrait = 1,
    kUIInterfaceOrientationPortraitUpsideDown = 2,
    kUIInterfaceOrientationLandscapeRight = 3,
    kUIInterfaceOrientationLandscapeLeft = 4,
};

// Mask bit of interface orientation o: 1 << o.
enum UIInterfaceOrientationMask
{
    kUIInterfaceOrientationMaskPortrait = 1 << 1,
    kUIInterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    kUIInterfaceOrientationMaskLandscapeRight = 1 << 3,
    kUIInterfaceOrientationMaskLandscapeLeft = 1 << 4,
    kUIInterfaceOrientationMaskAll = 30,
};

class UIViewController
{
public:
    UIViewController();
    virtual ~UIViewController();
    UIViewController(const UIViewController&) = delete;
    UIViewController& operator=(const UIViewController&) = delete;

    UIView* GetView() const { return m_View; }
    void SetView(UIView* view) { m_View = view; }
    bool GetWantsFullScreenLayout() const { return m_WantsFullScreenLayout; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }

    // The interface orientation UIKit last rotated this controller to; the
    // status bar's orientation when the controller was made.
    int GetInterfaceOrientation() const { return m_InterfaceOrientation; }

    // Before 6.0. UIKit's default: portrait only.
    virtual bool ShouldAutorotateToInterfaceOrientation(int orientation);
    // From 6.0. UIKit's defaults: yes; every orientation but upside down.
    virtual bool ShouldAutorotate();
    virtual uint32_t SupportedInterfaceOrientations();
    virtual void WillRotateToInterfaceOrientation(int orientation, double duration);
    virtual void DidRotateFromInterfaceOrientation(int fromOrientation);

    // Modal presentation: the presented controller's view covers the window
    // this controller's view is in (its frame made the window's bounds)
    // until dismissed. A controller presents one at a time; another request
    // while one is up does nothing.
    void PresentModalViewController(UIViewController* controller, bool animated);
    // Dismisses what this controller presented (or, asked of the presented
    // controller, itself).
    void DismissModalViewController(bool animated);
    UIViewController* GetModalViewController() const { return m_Presented; }
    UIViewController* GetPresentingViewController() const { return m_Presenting; }

    // Rotates the key window's root controller to the device's orientation
    // when it allows it now (system 5.0 and later).
    static void AttemptRotationToDeviceOrientation();
    // Attempts asked so far, for tests.
    static int GetAttemptRotationCount();

private:
    friend struct UIKitRotation;
    UIView* m_View = nullptr;
    UIViewController* m_Presented = nullptr;
    UIViewController* m_Presenting = nullptr;
    bool m_WantsFullScreenLayout = false;
    int m_InterfaceOrientation;
};

// The duration UIKit gives its rotations. [Units: s]
extern const double kUIKitRotationDuration;
