// The device bindings' effects that scripts cannot read back: the keyboard's
// editor traits, the orientation requested and the last-location console
// line.
#include "PlayerBindingTestContext.h"

#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocationService.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Mono/MonoIncludes.h"

#include <string>

namespace
{
class DeviceBindingsTest : public PlayerBindingTest
{
protected:
    // The keyboard and the location service keep their state between tests, so both are reset
    // before the base class tears down the player context.
    void TearDown() override
    {
        ResetKeyboard();
        ResetLocationService();
        PlayerBindingTest::TearDown();
    }

    // Goes through inputView, so the traits are those of the view in use, be it the single-line
    // field or the multiline text view.
    static const UITextInputTraits& EditorTraits() { return GetKeyboardDelegate()->inputView->GetTraits(); }
};

TEST_F(DeviceBindingsTest, OpenKeyboardWithOnlyATextIsADefaultAutocorrectingSingleLineKeyboard)
{
    MonoString* text = String("q");
    // Only the text is passed; the values checked below are what the shorter overload fills in.
    const CallOutcome opened = CallEngine("iPhoneKeyboard", "OpenKeyboard", nullptr, {text});
    ASSERT_EQ("", opened.raised);
    const KeyboardDelegate* keyboard = GetKeyboardDelegate();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(keyboard->inputView, keyboard->textField.get()) << "single-line";
    EXPECT_EQ(kUIKeyboardTypeDefault, EditorTraits().keyboardType);
    EXPECT_EQ(kUITextAutocorrectionTypeDefault, EditorTraits().autocorrectionType) << "on: the system's default";
    EXPECT_FALSE(EditorTraits().secureTextEntry);
    EXPECT_EQ(kUIKeyboardAppearanceDefault, EditorTraits().keyboardAppearance);
    EXPECT_EQ("", keyboard->textField->GetPlaceholder());
    EXPECT_EQ("q", keyboard->text);
}

TEST_F(DeviceBindingsTest, TheConstructorHandsEveryArgumentToTheKeyboard)
{
    MonoString* text = String("mail");
    MonoString* placeholder = String("you@there");
    int type = 7;
    MonoBoolean off = 0, on = 1;
    // Of the four flags after the type, the first two are autocorrection and multiline, the last
    // two secure entry and the alert look. The second call below reverses all four.
    const CallOutcome opened =
        CallEngine("TouchScreenKeyboard", "Open", nullptr, {text, &type, &off, &off, &on, &on, placeholder});
    ASSERT_EQ("", opened.raised);
    EXPECT_EQ(7, EditorTraits().keyboardType);
    EXPECT_EQ(kUITextAutocorrectionTypeNo, EditorTraits().autocorrectionType);
    EXPECT_TRUE(EditorTraits().secureTextEntry);
    EXPECT_EQ(kUIKeyboardAppearanceAlert, EditorTraits().keyboardAppearance);
    EXPECT_EQ("you@there", GetKeyboardDelegate()->textField->GetPlaceholder());

    // A null text and placeholder are taken as "", multiline picks the view.
    const CallOutcome multiline =
        CallEngine("TouchScreenKeyboard", "Open", nullptr, {nullptr, &type, &on, &on, &off, &off, nullptr});
    ASSERT_EQ("", multiline.raised);
    // The multiline flag moves inputView from the text field to the text view.
    EXPECT_EQ(GetKeyboardDelegate()->inputView, GetKeyboardDelegate()->textView.get());
    EXPECT_EQ("", GetKeyboardDelegate()->text);
    EXPECT_EQ(kUITextAutocorrectionTypeDefault, EditorTraits().autocorrectionType) << "on: the system's default";
}

// The boolean property can only ask for two of the orientations: 0 gives landscape left and 1
// gives portrait.
TEST_F(DeviceBindingsTest, VerticalOrientationRequestsPortraitOrLandscapeLeft)
{
    ScreenManager& screen = *GetScreenManagerPtr();
    MonoBoolean vertical = 0;
    ASSERT_EQ("", CallEngine("iPhoneSettings", "set_verticalOrientation", nullptr, {&vertical}).raised);
    EXPECT_EQ(kLandscapeLeft, screen.GetRequestedOrientation());
    vertical = 1;
    ASSERT_EQ("", CallEngine("iPhoneSettings", "set_verticalOrientation", nullptr, {&vertical}).raised);
    EXPECT_EQ(kPortrait, screen.GetRequestedOrientation());
    // Landscape right is out of the boolean's reach, so it goes through set_screenOrientation,
    // which takes the orientation value itself.
    int right = kLandscapeRight;
    ASSERT_EQ("", CallEngine("iPhoneSettings", "set_screenOrientation", nullptr, {&right}).raised);
    EXPECT_EQ(kLandscapeRight, screen.GetRequestedOrientation());
    // Withdraws the request, which would otherwise stay with the screen manager after this test.
    screen.RequestOrientation(kScreenOrientationUnknown);
}

TEST_F(DeviceBindingsTest, LastLocationWarnsWhileTheServiceIsNotRunning)
{
    testing::internal::CaptureStdout();
    const CallOutcome outcome = CallEngine("iPhoneInput", "get_lastLocation", nullptr);
    // Reading the captured text also ends the capture. It comes before the ASSERT below, which
    // could return early and leave standard output redirected.
    EXPECT_EQ("Location service updates are not enabled. Check Handheld.locationServiceStatus before querying "
              "last location.\n",
              testing::internal::GetCapturedStdout());
    ASSERT_EQ("", outcome.raised);
    // The location is a struct, so the call returns it boxed, and unboxing gives the address of
    // its fields. With no location received, the record's timestamp is zero: the warning does not
    // replace the result.
    EXPECT_EQ(0.0, static_cast<LocationInfo*>(mono_object_unbox(outcome.result))->timestamp) << "the last record";
}

} // namespace
