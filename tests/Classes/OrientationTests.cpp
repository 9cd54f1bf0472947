// Orientation on the real surface: the host's own rotation of the GL view for
// a fixed orientation, UIKit's for auto-rotation, the view controllers'
// answers, the launch image and the initial orientation.
#include "HostTestContext.h"

#include "Classes/EAGLView.h"
#include "Classes/LaunchImage.h"
#include "Classes/OrientationSupport.h"
#include "Classes/OrrexViewController.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/CATransaction.h"
#include "Platform/uikit/NSBundle.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "tests/Runtime/GfxDevice/opengles20/Support/GLCallRecorder.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <fstream>

namespace
{
using HostTestContext::Screen;

// Compares only the four linear terms with a counter-clockwise rotation matrix and leaves the
// translation unchecked. A quarter turn should give 0, 1, -1, 0. The tolerance is needed because
// the float nearest to pi / 2 has a cosine of about -4e-8, not exactly 0.
void ExpectRotation(const CGAffineTransform& transform, float angle)
{
    EXPECT_NEAR(std::cos(angle), transform.a, 1e-6f);
    EXPECT_NEAR(std::sin(angle), transform.b, 1e-6f);
    EXPECT_NEAR(-std::sin(angle), transform.c, 1e-6f);
    EXPECT_NEAR(std::cos(angle), transform.d, 1e-6f);
}

// Walks the whole list of posted notifications, so a test that wants the count for one turn has to
// clear the list just before it.
int PosedCount(const char* name)
{
    int count = 0;
    for (const NSNotification& posted : NSNotificationCenter::DefaultCenter().GetPosted())
        count += posted.name == name ? 1 : 0;
    return count;
}

class OrientationTest : public HostTest
{
protected:
    // Both accessors read the host state anew at each call, so after a remake Surface() gives the
    // new renderbuffer. View() dereferences the pointer unchecked and may be used only after
    // StartHost.
    EAGLView& View() { return *GetHostState().glView; }
    EAGLSurfaceDesc& Surface() { return GetHostState().surface; }
};

TEST_F(OrientationTest, ARequestedLandscapeInPortraitTurnsTheViewAndRemakesTheSurfaceOnce)
{
    StartHost();
    PrepareRunLoop();
    ASSERT_EQ(kPortrait, GetHostState().currentOrientation);
    ASSERT_EQ(320, width);
    Screen().RequestOrientation(kLandscapeLeft);
    // Read before the check, so that the difference below counts only the transactions the check
    // itself commits.
    const uint32_t committed = CATransaction::GetCommittedCount();

    // Made after start-up, so that the counts below belong to the turn alone.
    GLCallRecorder gl;
    CheckOrientationRequest();
    ExpectRotation(View().GetTransform(), float(M_PI_2));
    EXPECT_EQ(CGRectMake(0, 0, 480, 320), View().GetBounds());
    EXPECT_NE(0u, View().GetGeometryTransaction()) << "turned inside a transaction";
    EXPECT_EQ(committed + 2, CATransaction::GetCommittedCount()) << "the turn, then the keyboard's return";
    // The host's and UIKit's landscape names are crossed: kLandscapeLeft goes with UIKit's
    // LandscapeRight, and kLandscapeRight with its LandscapeLeft.
    EXPECT_EQ(kUIInterfaceOrientationLandscapeRight, UIApplication::SharedApplication().GetStatusBarOrientation());
    EXPECT_EQ(kLandscapeLeft, Screen().GetScreenOrientation());
    EXPECT_EQ(480, Screen().GetWidth());
    EXPECT_EQ(320, Screen().GetHeight());
    EXPECT_EQ(kLandscapeLeft, GetHostState().currentOrientation);

    // Asked of GL, not of the host's record, so this shows that the storage itself changed from
    // 320 x 480 to 480 x 320.
    EXPECT_EQ(480, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_WIDTH));
    EXPECT_EQ(320, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_HEIGHT));
    EXPECT_EQ(2, s_FramesRun);
    EXPECT_EQ(2, s_FramesWhileRecreating) << "both frames fill the new surface";
    // Each frame from the runner presents first, so two frames and the final present would make
    // three swaps. A count of one means the frames' own presents are held back while the surface
    // is being refilled, and no half-filled surface is shown.
    EXPECT_EQ(1u, gl.Count("eglSwapBuffers")) << "one present, after the two frames";
    EXPECT_FALSE(GetHostState().surfaceRecreating);

    // Landscape to landscape: the view turns, the surface stays.
    const GLuint renderbuffer = Surface().renderbuffer;
    // The recorder and the frame count start again from zero, since the expectations for the
    // second turn are that nothing is added.
    gl.Clear();
    s_FramesRun = 0;
    Screen().RequestOrientation(kLandscapeRight);
    CheckOrientationRequest();
    ExpectRotation(View().GetTransform(), -float(M_PI_2));
    // An unchanged name is not proof enough, because storage can be allocated again under the same
    // name; the count of glRenderbufferStorage calls covers that case.
    EXPECT_EQ(renderbuffer, Surface().renderbuffer);
    EXPECT_EQ(0u, gl.Count("glRenderbufferStorage"));
    EXPECT_EQ(0, s_FramesRun);
    EXPECT_EQ(kUIInterfaceOrientationLandscapeLeft, UIApplication::SharedApplication().GetStatusBarOrientation());

    gl.Clear();
    CheckOrientationRequest();
    EXPECT_EQ(0u, gl.Calls().size()) << "nothing to do once the request is met";
}

TEST_F(OrientationTest, AnOpenKeyboardIsLaidOutAgainAlongTheTurnedView)
{
    StartHost();
    // As device creation does: the keyboard finds the GL view in the window.
    SetRootView(GetHostState().window.get());
    PrepareRunLoop();
    CreateKeyboard();
    OpenKeyboard(0, true, true, false, false, "");
    // 264 + 216 = 480: the keyboard sits on the bottom edge of the portrait view.
    EXPECT_EQ(Rectf(0.0f, 264.0f, 320.0f, 216.0f), TouchScreenKeyboardGetArea());

    Screen().RequestOrientation(kLandscapeLeft);
    CheckOrientationRequest();
    EXPECT_TRUE(TouchScreenKeyboardGetVisible());
    const Rectf area = TouchScreenKeyboardGetArea();
    // Measured in the turned view, whose height is 320: 158 + 162 = 320, so the keyboard is again
    // on the bottom edge, now 480 wide.
    EXPECT_NEAR(158.0f, area.y, 1e-3f);
    EXPECT_NEAR(480.0f, area.width, 1e-3f);
    EXPECT_NEAR(162.0f, area.height, 1e-3f);
    const KeyboardDelegate& keyboard = *GetKeyboardDelegate();
    EXPECT_FALSE(keyboard.textView->IsHidden());
    EXPECT_FALSE(keyboard.viewToolbar->IsHidden());
    // The toolbar rests on the keyboard: from 110 to the keyboard's top at 158 is 48 points, and
    // half of that puts the centre at 134.
    EXPECT_NEAR(110.0f + 24.0f, keyboard.viewToolbar->GetCenter().y, 1e-3f);
    ResetKeyboard();
}

TEST_F(OrientationTest, RequestsThatAreNoFixedOrientationRotateNothing)
{
    StartHost();
    PrepareRunLoop();
    // The host is started once for the three values, so each pass also relies on the one before it
    // having left the view in portrait.
    for (int requested : {0, 6, -3})
    {
        SCOPED_TRACE(requested);
        Screen().RequestOrientation(requested);
        GLCallRecorder gl;
        CheckOrientationRequest();
        ExpectRotation(View().GetTransform(), 0.0f);
        EXPECT_EQ(CGRectMake(0, 0, 320, 480), View().GetBounds());
        EXPECT_EQ(kPortrait, GetHostState().currentOrientation);
        EXPECT_EQ(0u, gl.Calls().size());
    }
    // The tables keep their shape for the values outside 1 to 4.
    EXPECT_EQ(0.0f, RotationTransformForOrientation(0).a);
    // An identity transform would have a = 1. These entries are zero instead and would flatten a
    // view to nothing, so a caller must rule out such values before applying them.
    EXPECT_EQ(0.0f, ViewBoundsForOrientation(0).size.width);
}

// System 6 asks for a yes or no and a mask, while earlier systems ask about one orientation at a
// time. The two controllers have to give answers that agree, both drawn from the screen manager.
TEST_F(OrientationTest, TheControllersAnswerUIKitFromTheRequestedOrientationAndTheAllowedMask)
{
    StartHost();
    OrrexViewController_IOS6 six;
    OrrexViewController_preIOS6 five;
    Screen().RequestOrientation(kAutoRotation);
    Screen().SetAllowedOrientation(kAutorotateToPortrait, true);
    Screen().SetAllowedOrientation(kAutorotateToLandscapeLeft, true);
    Screen().SetAllowedOrientation(kAutorotateToLandscapeRight, true);
    EXPECT_TRUE(six.ShouldAutorotate());
    // In UIKit's bits this is 2 + 8 + 16 = 26, which is the full mask of 30 without upside-down's
    // 4.
    EXPECT_EQ(uint32_t(kUIInterfaceOrientationMaskPortrait | kUIInterfaceOrientationMaskLandscapeRight |
                       kUIInterfaceOrientationMaskLandscapeLeft),
              six.SupportedInterfaceOrientations())
        << "no upside-down mask (4)";
    EXPECT_FALSE(five.ShouldAutorotateToInterfaceOrientation(kUIInterfaceOrientationPortraitUpsideDown));
    EXPECT_TRUE(five.ShouldAutorotateToInterfaceOrientation(kUIInterfaceOrientationLandscapeRight));

    Screen().RequestOrientation(kLandscapeLeft);
    // Under a fixed request the newer controller refuses to autorotate at all, while the older one
    // still has to accept the single orientation that matches the request.
    EXPECT_FALSE(six.ShouldAutorotate());
    EXPECT_TRUE(five.ShouldAutorotateToInterfaceOrientation(kUIInterfaceOrientationLandscapeRight));
    EXPECT_FALSE(five.ShouldAutorotateToInterfaceOrientation(kUIInterfaceOrientationLandscapeLeft));

    // Each row holds UIKit's value, the host's orientation and the host's allowed bit. The bit is
    // 1 << (orientation - 1), so 3 gives 4, unlike UIKit's own mask, where 3 gives 8. Values
    // outside 1 to 4, here 0 and 7, fall back to portrait with bit 1.
    const int mapped[][3] = {{3, 3, 4}, {4, 4, 8}, {2, 2, 2}, {1, 1, 1}, {0, 1, 1}, {7, 1, 1}};
    for (const auto& c : mapped)
    {
        uint32_t bit = 0;
        EXPECT_EQ(c[1], OrientationFromInterface(c[0], &bit)) << c[0];
        EXPECT_EQ(uint32_t(c[2]), bit) << c[0];
    }
    EXPECT_EQ(30u, uint32_t(kUIInterfaceOrientationMaskAll));
}

TEST_F(OrientationTest, AnAllowedBitChangeUnderAutoRotationMakesOneRotationAttemptFromSystem50)
{
    for (const char* version : {"5.0", "4.3"})
    {
        SCOPED_TRACE(version);
        SimulatedDevice device;
        device.systemVersion = version;
        UseDevice(device);
        StartHost();
        Screen().RequestOrientation(kAutoRotation);
        // Drops any check already asked for during the set-up, so that only the change of the
        // allowed bit can cause an attempt.
        ClearRotationCheckRequest();
        Screen().SetAllowedOrientation(kAutorotateToPortraitUpsideDown, true);
        // The counter is static and carries over from one version to the next, so only its growth
        // is compared.
        const int before = UIViewController::GetAttemptRotationCount();
        // The first check uses up the request; the second must not make another attempt.
        CheckOrientationRequest();
        CheckOrientationRequest();
        EXPECT_EQ(version[0] == '5' ? 1 : 0, UIViewController::GetAttemptRotationCount() - before);
        // The device must be chosen before StartHost, so the host is released and set up afresh
        // for the next version. The last SetUp leaves a complete fixture for the framework's own
        // TearDown.
        TearDown();
        SetUp();
    }
}

TEST_F(OrientationTest, UnderAutoRotationUIKitTurnsTheViewAndTheControllerRemakesTheSurface)
{
    StartHost();
    PrepareRunLoop();
    Screen().RequestOrientation(kAutoRotation);
    // Upside-down is left out on purpose, for the refused turn further down.
    for (uint32_t bit : {kAutorotateToPortrait, kAutorotateToLandscapeLeft, kAutorotateToLandscapeRight})
        Screen().SetAllowedOrientation(bit, true);
    HostTestContext::Player().useOSAutorotation = false;
    // UIDevice reports orientation changes only between this call and its matching end.
    UIDevice::CurrentDevice().BeginGeneratingDeviceOrientationNotifications();
    NSNotificationCenter::DefaultCenter().ClearPosted();

    GLCallRecorder gl;
    // No CheckOrientationRequest follows: the device's change alone has to take the turn through
    // UIKit and the controller to the remade surface.
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationLandscapeLeft);
    EXPECT_EQ(kLandscapeLeft, GetHostState().currentOrientation);
    EXPECT_EQ(1, PosedCount(kOrrexViewWillRotate));
    EXPECT_EQ(1, PosedCount(kOrrexViewDidRotate));
    EXPECT_TRUE(UIView::AreAnimationsEnabled()) << "off for the turn, on again after it";
    EXPECT_EQ(480, Screen().GetWidth());
    ExpectRotation(View().GetTransform(), float(M_PI_2));
    EXPECT_EQ(480, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_WIDTH));
    EXPECT_EQ(2, s_FramesRun);
    EXPECT_EQ(1u, gl.Count("eglSwapBuffers"));

    // Upside down is not allowed: nothing turns.
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortraitUpsideDown);
    EXPECT_EQ(kLandscapeLeft, GetHostState().currentOrientation);
    UIDevice::CurrentDevice().SetOrientation(kUIDeviceOrientationPortrait);
    EXPECT_EQ(kPortrait, GetHostState().currentOrientation);
    EXPECT_EQ(320, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_WIDTH));
    UIDevice::CurrentDevice().EndGeneratingDeviceOrientationNotifications();
}

TEST_F(OrientationTest, AMoviesRotationReachesTheGLViewAtTheNextCheck)
{
    StartHost();
    PrepareRunLoop();
    Screen().RequestOrientation(kAutoRotation);
    OrrexVideoViewController_IOS6 movie("");
    // The callbacks come in UIKit's order. The second is told only the orientation being left, so
    // the new one has to be remembered from the first.
    movie.WillRotateToInterfaceOrientation(kUIInterfaceOrientationLandscapeLeft, 0.3);
    EXPECT_EQ(0, GetHostState().pendingMovieOrientation) << "pending only once it has turned";
    movie.DidRotateFromInterfaceOrientation(kUIInterfaceOrientationPortrait);
    EXPECT_EQ(kLandscapeRight, GetHostState().pendingMovieOrientation);
    CheckOrientationRequest();
    EXPECT_EQ(kLandscapeRight, GetHostState().currentOrientation);
    // Zero means nothing is pending; without this reset a later check would find the movie's turn
    // waiting again.
    EXPECT_EQ(0, GetHostState().pendingMovieOrientation);
    EXPECT_EQ(480, RenderbufferParameter(Surface().renderbuffer, GL_RENDERBUFFER_WIDTH));
}

TEST_F(OrientationTest, TheInformationDictionaryGivesTheInitialOrientationAndTheLaunchImageTurnsWithIt)
{
    std::ofstream(sandbox / "Info.json") << R"({"UIInterfaceOrientation": "UIInterfaceOrientationLandscapeRight"})";
    // The bundle path and the player setting must be in place before StartHost, which takes the
    // first orientation and the loading indicator from them.
    NSBundle::MainBundle().SetBundlePath(sandbox.Path());
    HostTestContext::Player().iosShowActivityIndicatorOnLoading = 1;
    StartHost();
    EXPECT_EQ(kLandscapeLeft, GetHostState().currentOrientation);
    EXPECT_EQ(480, width) << "the surface is made at the turned size";
    EXPECT_EQ(320, height);
    EXPECT_EQ(kLandscapeLeft, Screen().GetScreenOrientation());
    UIImageView& launch = *GetHostState().launchImageView;
    EXPECT_EQ("Default", launch.GetImageName());
    // The image is a child of the GL view, which is itself turned by +pi / 2, so the two turns
    // cancel and the picture stands upright in the portrait window.
    ExpectRotation(launch.GetTransform(), -float(M_PI_2)); // the other landscape's turn
    // The middle of the view's turned bounds: 480 / 2 and 320 / 2.
    EXPECT_EQ(240.0f, launch.GetCenter().x);
    EXPECT_EQ(160.0f, launch.GetCenter().y);
    ASSERT_NE(nullptr, GetHostState().loadingIndicator);
    EXPECT_EQ(&launch, GetHostState().loadingIndicator->GetSuperview());
    EXPECT_EQ(&View(), launch.GetSuperview());
    EXPECT_EQ(GetHostState().viewController.get(), GetHostState().window->GetRootViewController());
    EXPECT_EQ(&View(), GetHostState().viewController->GetView());
    EXPECT_TRUE(GetHostState().viewController->GetWantsFullScreenLayout());
    EXPECT_TRUE(GetHostState().window->IsVisible());
}

TEST_F(OrientationTest, LaunchImageNamesFollowTheScreenTheIdiomAndTheSupportedOrientations)
{
    // The supported field is the JSON array as text; an empty one leaves the key out of the
    // dictionary.
    struct Case
    {
        const char* name;
        float height;
        float scale;
        UIUserInterfaceIdiom idiom;
        const char* version;
        const char* supported;
        int orientation;
        const char* image;
    };
    // A pad that supports both kinds picks its suffix from the orientation, so 3 gives Landscape.
    // A pad that supports one kind keeps it whatever the orientation, so 1 still gives Landscape
    // on the last row. The phone rows get no orientation suffix.
    const Case cases[] = {
        {"phone", 480, 1, kUIUserInterfaceIdiomPhone, "6.1", "", 1, "Default"},
        {"tall phone at scale 2", 568, 2, kUIUserInterfaceIdiomPhone, "6.1", "", 3, "Default-568h@2x"},
        {"scale 2 before 4.0", 480, 2, kUIUserInterfaceIdiomPhone, "3.1", "", 1, "Default"},
        {"pad in landscape", 1024, 1, kUIUserInterfaceIdiomPad, "6.1",
         R"(["UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"])", 3, "Default-Landscape"},
        {"pad in portrait", 1024, 2, kUIUserInterfaceIdiomPad, "6.1",
         R"(["UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"])", 1, "Default-Portrait@2x"},
        {"portrait-only pad", 1024, 1, kUIUserInterfaceIdiomPad, "6.1", R"(["UIInterfaceOrientationPortraitUpsideDown"])",
         4, "Default-Portrait"},
        {"landscape-only pad", 1024, 1, kUIUserInterfaceIdiomPad, "6.1", R"(["UIInterfaceOrientationLandscapeRight"])",
         1, "Default-Landscape"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SimulatedDevice device;
        device.screenHeight = c.height;
        device.screenScale = c.scale;
        device.idiom = c.idiom;
        device.systemVersion = c.version;
        // The device is set directly and the host is not started, since the name depends only on
        // the device, the dictionary and the orientation passed in.
        SetSimulatedDevice(device);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the bundle is pointed at it.
        std::ofstream(sandbox / "Info.json")
            << (c.supported[0] != '\0' ? std::string("{\"UISupportedInterfaceOrientations\": ") + c.supported + "}"
                                       : std::string("{}"));
        NSBundle::MainBundle().SetBundlePath(sandbox.Path());
        EXPECT_EQ(c.image, LaunchImageName(c.orientation));
    }
}
} // namespace
