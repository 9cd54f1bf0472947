// UIKit's rotation protocol as our layer plays it: the device turns, the key
// window's root controller is asked by the family of its system version, and
// an allowed rotation turns the status bar and the controller's view.
#include "Platform/uikit/Application.h"
#include "Platform/uikit/CATransaction.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/UIViewController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Keeps a text log of the callbacks in the order they arrive, so a test can compare a whole
// rotation in one go. What it answers is set through the public fields before the device is
// turned.
class RecordingController : public UIViewController
{
public:
    std::vector<std::string> calls;
    bool autorotate = true;
    uint32_t supported = kUIInterfaceOrientationMaskAll;
    // Orientation numbers the pre-6 question says yes to. With 1 and 3 listed, portrait and
    // landscape right are accepted, while 2 and 4 are refused.
    std::vector<int> allowedBeforeSix = {1, 3};

    bool ShouldAutorotateToInterfaceOrientation(int o) override
    {
        calls.push_back("should " + std::to_string(o));
        for (int allowed : allowedBeforeSix)
            if (allowed == o)
                return true;
        return false;
    }
    bool ShouldAutorotate() override
    {
        calls.push_back("shouldAutorotate");
        return autorotate;
    }
    // Not logged, so a logged "shouldAutorotate" with nothing after it says nothing about whether
    // the mask was read.
    uint32_t SupportedInterfaceOrientations() override { return supported; }
    void WillRotateToInterfaceOrientation(int o, double) override
    {
        // The status bar orientation is read during the call, which pins the order of steps: "will
        // 3 status 1" means the bar had not turned yet.
        calls.push_back("will " + std::to_string(o) + " status " +
                        std::to_string(UIApplication::SharedApplication().GetStatusBarOrientation()));
    }
    void DidRotateFromInterfaceOrientation(int from) override
    {
        calls.push_back("did from " + std::to_string(from) + " status " +
                        std::to_string(UIApplication::SharedApplication().GetStatusBarOrientation()));
    }
};

class LandscapeOnlyDelegate : public ApplicationDelegate
{
public:
    bool DidFinishLaunching(int, char**, const ApplicationLaunchOptions&) override { return false; }
    uint32_t SupportedInterfaceOrientationsForWindow(UIWindow*) override
    {
        // Holds neither portrait nor upside down, so it can refuse a turn that a controller
        // supporting every orientation would accept.
        return kUIInterfaceOrientationMaskLandscapeLeft | kUIInterfaceOrientationMaskLandscapeRight;
    }
};

class UIKitRotationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The application and the device are shared by all tests, so each test sets its starting
        // state itself. The device is put upright before this fixture turns notifications on, and
        // again after it turns them off.
        UIApplication::SharedApplication().SetStatusBarOrientation(kUIInterfaceOrientationPortrait);
        UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortrait);
        UIDevice::CurrentDevice().BeginGeneratingDeviceOrientationNotifications();
        controller.reset(new RecordingController());
        controller->SetView(&view);
        window.SetRootViewController(controller.get());
        window.MakeKeyAndVisible();
    }
    void TearDown() override
    {
        UIDevice::CurrentDevice().EndGeneratingDeviceOrientationNotifications();
        UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortrait);
        UIApplication::SharedApplication().SetDelegate(nullptr);
        // Puts back a default device, so that the version chosen by UseSystem does not reach tests
        // that run later.
        SetSimulatedDevice(SimulatedDevice());
    }
    // Has to come before the turn under test, because the system version decides which questions
    // the controller is asked.
    void UseSystem(const char* version)
    {
        SimulatedDevice device;
        device.systemVersion = version;
        SetSimulatedDevice(device);
    }

    UIWindow window{CGRectMake(0, 0, 320, 480)};
    UIView view{CGRectMake(0, 0, 320, 480)};
    std::unique_ptr<RecordingController> controller;
};

TEST_F(UIKitRotationTest, BeforeSixTheControllerIsAskedPerOrientationAndAnAllowedTurnRotatesItsView)
{
    UseSystem("5.1");
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortraitUpsideDown);
    EXPECT_EQ((std::vector<std::string>{"should 2"}), controller->calls) << "refused: nothing turns";
    EXPECT_EQ(kUIInterfaceOrientationPortrait, controller->GetInterfaceOrientation());

    controller->calls.clear();
    // Device and interface name opposite sides: a device in landscape left gives interface
    // landscape right, number 3. The log then shows the question, the notice while the bar is
    // still at 1, and the completion once it is at 3.
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationLandscapeLeft);
    EXPECT_EQ((std::vector<std::string>{"should 3", "will 3 status 1", "did from 1 status 3"}), controller->calls);
    EXPECT_EQ(kUIInterfaceOrientationLandscapeRight, controller->GetInterfaceOrientation());
    EXPECT_EQ(3, UIApplication::SharedApplication().GetStatusBarOrientation());
    // The bounds swap from 320x480 to 480x320 and the transform supplies the turn. For a quarter
    // turn a is cos(pi/2) = 0 and b is sin(pi/2) = 1, compared with a tolerance because float
    // results are not exact.
    EXPECT_EQ(CGRectMake(0, 0, 480, 320), view.GetBounds());
    EXPECT_NEAR(0.0f, view.GetTransform().a, 1e-6f);
    EXPECT_NEAR(1.0f, view.GetTransform().b, 1e-6f) << "+pi/2";

    controller->calls.clear();
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationFaceUp);
    EXPECT_TRUE(controller->calls.empty()) << "face up is no interface orientation";
}

TEST_F(UIKitRotationTest, FromSixTheControllerAndTheApplicationMaskDecide)
{
    UseSystem("6.0");
    LandscapeOnlyDelegate delegate;
    UIApplication::SharedApplication().SetDelegate(&delegate);

    controller->supported = kUIInterfaceOrientationMaskAll;
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortraitUpsideDown);
    EXPECT_EQ((std::vector<std::string>{"shouldAutorotate"}), controller->calls) << "the application's mask refuses";

    controller->calls.clear();
    controller->autorotate = false;
    // Both masks allow this landscape, so only the controller's own refusal stops the turn. The
    // device stays in landscape right while the interface stays in portrait, which the next step
    // relies on.
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationLandscapeRight);
    EXPECT_EQ((std::vector<std::string>{"shouldAutorotate"}), controller->calls);

    controller->calls.clear();
    controller->autorotate = true;
    // Asks again for the orientation the device already has, without a new turn. With autorotate
    // back on, the rotation held back above now runs from 1 to 4.
    UIViewController::AttemptRotationToDeviceOrientation();
    EXPECT_EQ((std::vector<std::string>{"shouldAutorotate", "will 4 status 1", "did from 1 status 4"}),
              controller->calls);
    EXPECT_NEAR(-1.0f, view.GetTransform().b, 1e-6f) << "-pi/2";
}

TEST_F(UIKitRotationTest, TransactionsAreNumberedAndViewsNoteTheOneTheirGeometryChangedIn)
{
    const uint32_t before = CATransaction::GetCommittedCount();
    view.SetBounds(CGRectMake(0, 0, 10, 10));
    // A geometry change made outside any transaction leaves the number at 0.
    EXPECT_EQ(0u, view.GetGeometryTransaction());
    CATransaction::Begin();
    const uint32_t current = CATransaction::GetCurrent();
    CATransaction::Begin();
    view.SetTransform(CGAffineTransformMakeRotation(1.0f));
    CATransaction::Commit();
    EXPECT_EQ(current, CATransaction::GetCurrent()) << "nested transactions join the outermost";
    CATransaction::Commit();
    CATransaction::Commit(); // without a Begin: ignored
    EXPECT_EQ(current, view.GetGeometryTransaction());
    // Of the three Commit calls only the one closing the outermost Begin counts. The count is
    // compared with the value read at the start, since it is not reset for the test.
    EXPECT_EQ(before + 1, CATransaction::GetCommittedCount());
    EXPECT_EQ(0, CATransaction::GetDepth());
}

TEST(UIViewTreeTest, ViewsLinkWithoutOwningAndLeaveTheTreeWhenDestroyed)
{
    UIView parent(CGRectMake(0, 0, 100, 100));
    UIView sibling(CGRectMake(10, 20, 30, 40));
    // The frame (10, 20, 30, 40) splits into bounds at the origin with size 30x40 and a centre at
    // x = 10 + 30 / 2 = 25.
    EXPECT_EQ(CGRectMake(0, 0, 30, 40), sibling.GetBounds());
    EXPECT_EQ(25.0f, sibling.GetCenter().x);
    {
        UIView child(CGRectMake(0, 0, 1, 1));
        parent.AddSubview(&child);
        parent.AddSubview(&sibling);
        // Children are listed back to front, so moving child to the front puts it last, after
        // sibling.
        parent.BringSubviewToFront(&child);
        EXPECT_EQ((std::vector<UIView*>{&sibling, &child}), parent.GetSubviews());
        EXPECT_EQ(&parent, child.GetSuperview());
    }
    EXPECT_EQ((std::vector<UIView*>{&sibling}), parent.GetSubviews());
    sibling.SetContentScaleFactor(2.0f);
    EXPECT_EQ(2.0f, sibling.GetLayer().contentsScale);
    // The scale reaches the layer's contentsScale only; its bounds stay 30 wide and are not
    // multiplied to 60.
    EXPECT_EQ(30.0f, sibling.GetLayer().bounds.size.width);
}
} // namespace
