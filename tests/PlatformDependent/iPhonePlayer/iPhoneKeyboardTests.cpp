/*
 * Drives the on-screen keyboard that scripts open through the TouchScreenKeyboard functions and
 * checks its layout, its text and its active, visible and done states. The fixture puts a GL view
 * into a 320 by 480 window; a test opens a keyboard with Open, feeds the user's actions as script
 * lines through Play, then reads the state functions and the delegate's views. Keyboard, root
 * view, simulated device and status bar orientation are global, so TearDown puts them back for the
 * next test. Expected frames are in the GL view's points, y running down from its top.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"

#include "Platform/gles/EAGLLayer.h"
#include "Platform/uikit/Application.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/ScriptedInput.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// A window holding a GL view, as the host sets them up; the keyboard's user
// comes from scripted input lines served by the main run loop.
class KeyboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The fixture owns both views; the window is handed a raw pointer, so both must outlive
        // the keyboard that is laid out in them.
        m_Window.reset(new UIWindow(CGRectMake(0.0f, 0.0f, 320.0f, 480.0f)));
        m_GLView.reset(new UIView(CGRectMake(0.0f, 0.0f, 320.0f, 480.0f), std::unique_ptr<CALayer>(new EAGLLayer())));
        m_Window->AddSubview(m_GLView.get());
        SetRootView(m_Window.get());
    }
    void TearDown() override
    {
        // The keyboard goes first, while the GL view still exists: several tests end with an open
        // keyboard whose toolbar and editor sit in that view.
        ResetKeyboard();
        SetRootView(nullptr);
        // A default profile undoes the models and scales a test installed; the device would
        // otherwise carry into the next test's layout.
        SetSimulatedDevice(SimulatedDevice());
        // 1 is the portrait orientation; the rotation test leaves it at 3.
        UIApplication::SharedApplication().SetStatusBarOrientation(1);
    }

    // Opens a single-line keyboard of that type, as a script constructs one.
    void Open(int type = kUIKeyboardTypeDefault, bool multiline = false, const std::string& text = "")
    {
        // Starts from empty parameters, so that a second Open in one test takes over nothing from
        // the first.
        m_Parameters = TouchScreenKeyboardParameters();
        // The flags after the type are autocorrection, multiline, secure entry and the alert
        // appearance, so this keyboard autocorrects and has neither of the last two.
        TouchScreenKeyboardConstruct(&m_Parameters, text, type, true, multiline, false, false, "name");
    }
    // The frame's keyboard lines, served as the host serves them.
    void Play(const std::string& script)
    {
        // Parsing, posting and serving are separate steps: the posted lines take effect only when
        // the main run loop runs. The zero time keeps the loop from waiting for more, and one call
        // serves several lines.
        ScriptedInputFile file;
        file.Parse(script, "keys.txt");
        ScriptedInput feed(std::move(file));
        feed.PostSystemEvents(0);
        GetMainRunLoop().RunInMode(0.0, false);
    }
    // Dereferences without a check, so it may be called only once CreateKeyboard or Open has made
    // the delegate; before that GetKeyboardDelegate returns null.
    KeyboardDelegate& Delegate() { return *GetKeyboardDelegate(); }
    // True only for a direct child of the GL view; a closed keyboard's views have no superview and
    // give false.
    bool InGLView(const UIView* view) const { return view->GetSuperview() == m_GLView.get(); }

    std::unique_ptr<UIWindow> m_Window;
    std::unique_ptr<UIView> m_GLView;
    TouchScreenKeyboardParameters m_Parameters;
};

// Works the frame out from centre and size: a view centred at 160, 240 and sized 320 by 48 starts
// at 0, 216. The view's own transform is not applied, so this suits views that are not turned
// within their parent.
CGRect FrameOf(const UIView& view)
{
    const CGRect& b = view.GetBounds();
    return CGRectMake(view.GetCenter().x - b.size.width / 2, view.GetCenter().y - b.size.height / 2, b.size.width,
                      b.size.height);
}

// The small tolerance absorbs the rounding left by a quarter turn computed in floats.
void ExpectRect(const CGRect& expected, const CGRect& actual)
{
    EXPECT_NEAR(expected.origin.x, actual.origin.x, 1e-3);
    EXPECT_NEAR(expected.origin.y, actual.origin.y, 1e-3);
    EXPECT_NEAR(expected.size.width, actual.size.width, 1e-3);
    EXPECT_NEAR(expected.size.height, actual.size.height, 1e-3);
}

// Walks through the states in order: no delegate at all, a delegate with nothing shown, an open
// keyboard, a closed one. The area must be empty in each state but the open one.
TEST_F(KeyboardTest, NothingIsVisibleOrCoveredUntilAKeyboardIsUp)
{
    EXPECT_FALSE(TouchScreenKeyboardGetVisible());
    EXPECT_FALSE(TouchScreenKeyboardGetActive());
    EXPECT_EQ(nullptr, GetKeyboardDelegate());
    // The level load's close makes no keyboard.
    CloseKeyboardIfOpen();
    EXPECT_EQ(nullptr, GetKeyboardDelegate());

    // Makes the delegate and its views without bringing a keyboard up, so the area stays empty.
    CreateKeyboard();
    EXPECT_FALSE(TouchScreenKeyboardGetVisible());
    EXPECT_EQ(Rectf(), TouchScreenKeyboardGetArea());

    Open();
    EXPECT_TRUE(TouchScreenKeyboardGetVisible());
    EXPECT_TRUE(TouchScreenKeyboardGetActive());
    EXPECT_FALSE(TouchScreenKeyboardGetDone());
    // The bottom 216 points of the portrait screen.
    EXPECT_EQ(Rectf(0.0f, 264.0f, 320.0f, 216.0f), TouchScreenKeyboardGetArea());
    // The 48 point toolbar stands directly on the keyboard: 264 - 48 = 216.
    ExpectRect(CGRectMake(0.0f, 216.0f, 320.0f, 48.0f), FrameOf(*Delegate().fieldToolbar));
    // Leaves 234 points for the field. Whole numbers of this size are exact in a float, so no
    // tolerance is needed.
    EXPECT_EQ(320.0f - 36.0f - 50.0f, Delegate().textField->GetBounds().size.width);
    EXPECT_TRUE(Delegate().textField->IsFirstResponder());
    EXPECT_TRUE(InGLView(Delegate().fieldToolbar.get()));

    CloseKeyboardIfOpen();
    EXPECT_EQ(Rectf(), TouchScreenKeyboardGetArea());
    EXPECT_FALSE(TouchScreenKeyboardGetVisible());
    EXPECT_FALSE(TouchScreenKeyboardGetActive());
    // A close from code counts as done too, though the user pressed nothing.
    EXPECT_TRUE(TouchScreenKeyboardGetDone());
    EXPECT_EQ(nullptr, UITextInputView::GetFirstResponder());
    EXPECT_FALSE(UIKeyboard::SystemKeyboard().IsShown());
    // Closing takes the toolbar out of the GL view but keeps the delegate, which is why it can
    // still be asked here.
    EXPECT_EQ(nullptr, Delegate().fieldToolbar->GetSuperview());
}

// The toolbar carries the Done button, so hiding it is honoured only where the return key can end
// the edit instead. The three pad types keep their toolbar even with hideInput set, while the
// default and e-mail types lose it and get a Done return key.
TEST_F(KeyboardTest, HideInputHidesTheToolbarOnlyWhereReturnCanFinish)
{
    const struct
    {
        int type;
        bool hideInput;
        bool multiline;
        bool toolbarHidden;
        int returnKey;
    } cases[] = {
        {kUIKeyboardTypeNumberPad, true, false, false, kUIReturnKeyDefault},
        {kUIKeyboardTypePhonePad, true, false, false, kUIReturnKeyDefault},
        {kUIKeyboardTypeNamePhonePad, true, false, false, kUIReturnKeyDefault},
        {kUIKeyboardTypeEmailAddress, true, false, true, kUIReturnKeyDone},
        {kUIKeyboardTypeDefault, true, false, true, kUIReturnKeyDone},
        {kUIKeyboardTypeEmailAddress, false, false, false, kUIReturnKeyDefault},
        // A text view has no return key to finish with.
        {kUIKeyboardTypeEmailAddress, true, true, false, kUIReturnKeyDefault},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " hide " << c.hideInput << " multi " << c.multiline);
        // The flag outlives a keyboard, so each row sets it, the false one included, before
        // opening.
        TouchScreenKeyboardSetHideInput(c.hideInput);
        Open(c.type, c.multiline);
        const KeyboardDelegate& delegate = Delegate();
        EXPECT_EQ(c.toolbarHidden, delegate.toolbar->IsHidden());
        EXPECT_EQ(c.type, delegate.inputView->GetTraits().keyboardType);
        // A multiline keyboard edits in the text view, so the field's traits would be those of an
        // earlier row.
        if (!c.multiline)
        {
            EXPECT_EQ(c.returnKey, delegate.textField->GetTraits().returnKeyType);
        }
        EXPECT_TRUE(TouchScreenKeyboardGetVisible());
        // Each row opens from a closed keyboard, so what is checked comes from its own Open.
        CloseKeyboard();
    }
}

// At 160 and 260 dpi the text view is 100 points high, at 320 dpi 75. The last two rows share the
// scale 2, so the scale alone does not decide the height; the model counts as well.
TEST_F(KeyboardTest, TheTextViewIsShorterOnDenseScreens)
{
    const struct
    {
        const char* model;
        float scale;
        float height;
    } cases[] = {
        {"iPhone2,1", 1.0f, 100.0f}, // 160 dpi
        {"iPhone3,1", 2.0f, 75.0f},  // 320 dpi
        {"iPad1,1", 2.0f, 100.0f},   // 260 dpi
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.model);
        SimulatedDevice device;
        device.model = c.model;
        device.screenScale = c.scale;
        // The profile must be in place before Open, which lays out the text view for it.
        SetSimulatedDevice(device);
        // The window stays 320 by 480 for each model, so only the height moves the text view: its
        // top is 216 - 75 = 141 in the second row and 116 in the others.
        Open(kUIKeyboardTypeDefault, true);
        // Just above the toolbar, which is just above the keyboard.
        ExpectRect(CGRectMake(0.0f, 216.0f - c.height, 320.0f, c.height), FrameOf(*Delegate().textView));
        EXPECT_FALSE(Delegate().textView->IsHidden());
        ExpectRect(CGRectMake(0.0f, 216.0f, 320.0f, 48.0f), FrameOf(*Delegate().viewToolbar));
        CloseKeyboard();
        EXPECT_EQ(nullptr, Delegate().textView->GetSuperview());
    }
}

// Covers the ways a user finishes an edit. In the multiline row the return key adds a line break
// and leaves the keyboard up, so the following "c" still arrives and the text becomes two lines.
TEST_F(KeyboardTest, TypedTextIsTakenByDoneOrReturn)
{
    const struct
    {
        bool multiline;
        const char* script;
        const char* text;
    } cases[] = {
        {false, "keyboard text abc\nkeyboard done\n", "abc"},
        {false, "keyboard text a b\nkeyboard return\n", "a b"},
        // A text view's return starts a line; only Done finishes.
        {true, "keyboard text ab\nkeyboard return\nkeyboard text c\nkeyboard done\n", "ab\nc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.script);
        Open(kUIKeyboardTypeDefault, c.multiline);
        // Empties the editor, so the expected text is just what the row's script types.
        TouchScreenKeyboardSetText(m_Parameters, "");
        Play(std::string("frame 0\n") + c.script);
        // Read after the keyboard has closed: the text has to survive the close, since a script
        // usually fetches it once it sees done.
        EXPECT_EQ(c.text, TouchScreenKeyboardGetText(m_Parameters));
        EXPECT_TRUE(TouchScreenKeyboardGetDone());
        EXPECT_FALSE(TouchScreenKeyboardGetActive());
        EXPECT_FALSE(TouchScreenKeyboardGetVisible());
    }
}

// Text travels both ways: the script's text fills the editor, typing is appended to it, and a
// later set replaces the whole.
TEST_F(KeyboardTest, ScriptTextReachesTheEditorAndComesBackWithTyping)
{
    Open(kUIKeyboardTypeDefault, false, "hi");
    EXPECT_EQ("hi", Delegate().textField->GetText());
    EXPECT_EQ("name", Delegate().textField->GetPlaceholder());
    Play("frame 0\nkeyboard text !\n");
    EXPECT_EQ("hi!", TouchScreenKeyboardGetText(m_Parameters));
    // Set while the keyboard is up, so it must reach the open editor at once and not wait for the
    // next opening.
    TouchScreenKeyboardSetText(m_Parameters, "new");
    EXPECT_EQ("new", Delegate().textField->GetText());

    // Closed by the script, then opened again with the stored parameters.
    TouchScreenKeyboardSetActive(m_Parameters, false);
    EXPECT_TRUE(TouchScreenKeyboardGetDone());
    // Reopening has to show "new", the text set last, and not the "hi" the keyboard was
    // constructed with; the placeholder comes from the stored parameters.
    TouchScreenKeyboardSetActive(m_Parameters, true);
    EXPECT_TRUE(TouchScreenKeyboardGetActive());
    EXPECT_EQ("new", TouchScreenKeyboardGetText(m_Parameters));
    EXPECT_EQ("name", Delegate().textField->GetPlaceholder());

    // Destroy empties the contents in place; the struct itself is a member of the fixture and is
    // not freed.
    TouchScreenKeyboardDestroy(&m_Parameters);
    EXPECT_TRUE(m_Parameters.placeholder.empty());
}

// Opening while another keyboard is up must first close that one completely. The notification
// order and the done flag, sampled at the moment the second keyboard appears, show it.
TEST_F(KeyboardTest, ASecondOpenClosesTheFirst)
{
    Open(kUIKeyboardTypeDefault, false, "first");
    bool doneWhenShown = false;
    // Samples the done flag while the second Construct is still running. The callback cannot
    // capture, so the result goes out through the context pointer; the variable starts false, so a
    // callback that never ran would fail the test.
    const NSNotificationCenter::ObserverID observer = NSNotificationCenter::DefaultCenter().AddObserver(
        UIKeyboardDidShowNotification,
        [](const NSNotification&, void* done) { *static_cast<bool*>(done) = TouchScreenKeyboardGetDone(); },
        &doneWhenShown);
    // Drops what the first opening posted, so the front of the list is the first thing the second
    // opening caused.
    NSNotificationCenter::DefaultCenter().ClearPosted();

    TouchScreenKeyboardParameters second;
    // The type and each flag differ from the first keyboard's, so a value carried over would show
    // in the traits below.
    TouchScreenKeyboardConstruct(&second, "second", kUIKeyboardTypeEmailAddress, false, true, true, true, "");
    // Must go before doneWhenShown leaves scope, because the observer holds its address.
    NSNotificationCenter::DefaultCenter().RemoveObserver(observer);

    // The first was closed (the keyboard went down) before the second came up.
    EXPECT_TRUE(doneWhenShown);
    const std::vector<NSNotification>& posted = NSNotificationCenter::DefaultCenter().GetPosted();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(UIKeyboardWillHideNotification, posted.front().name);
    // The first keyboard used the field and the second uses the text view, so the field's toolbar
    // has to be gone and its focus given up.
    EXPECT_EQ(nullptr, Delegate().fieldToolbar->GetSuperview());
    EXPECT_FALSE(Delegate().textField->IsFirstResponder());

    const UITextView& view = *Delegate().textView;
    EXPECT_TRUE(view.IsFirstResponder());
    EXPECT_EQ("second", view.GetText());
    EXPECT_EQ(kUIKeyboardTypeEmailAddress, view.GetTraits().keyboardType);
    EXPECT_EQ(kUITextAutocorrectionTypeNo, view.GetTraits().autocorrectionType);
    EXPECT_TRUE(view.GetTraits().secureTextEntry);
    EXPECT_EQ(kUIKeyboardAppearanceAlert, view.GetTraits().keyboardAppearance);
    EXPECT_TRUE(TouchScreenKeyboardGetActive());
    // The same flag read true when the keyboard came up, so it is cleared only after the shown
    // notification.
    EXPECT_FALSE(TouchScreenKeyboardGetDone());
    EXPECT_TRUE(InGLView(&view));
}

// A keyboard that leaves the screen without being closed, as with a hardware keyboard, is neither
// active nor done.
TEST_F(KeyboardTest, AKeyboardOffTheScreenIsInactiveAndInvisible)
{
    Open();
    LogCapture log;
    // The off-screen line is served first and hides the toolbar, so the Done line after it finds
    // no button to press.
    Play("frame 0\nkeyboard off-screen\nkeyboard done\n");
    EXPECT_FALSE(TouchScreenKeyboardGetActive());
    EXPECT_FALSE(TouchScreenKeyboardGetVisible());
    EXPECT_TRUE(Delegate().fieldToolbar->IsHidden());
    // The field still has the (hardware) keyboard; its Done button is gone
    // from the screen.
    EXPECT_TRUE(Delegate().textField->IsFirstResponder());
    EXPECT_EQ(1u, log.CountContaining("keyboard done ignored: no Done button on screen"));
    EXPECT_FALSE(TouchScreenKeyboardGetDone());

    CloseKeyboard();
    // Only the two lines of the next script are to be counted, one message for each.
    log.Clear();
    Play("frame 0\nkeyboard text x\nkeyboard return\n");
    EXPECT_EQ(2u, log.CountContaining("ignored: no keyboard is up"));
}

// The host hides the keyboard, turns the GL view, then shows the keyboard again. The frames must
// be those of the landscape view, while the system keyboard's own frame stays in the coordinates
// of the unturned window.
TEST_F(KeyboardTest, RotationLaysTheKeyboardOutForTheNewOrientation)
{
    // Nothing to hide or show while no keyboard is up.
    CreateKeyboard();
    // Without an open keyboard the pair must do nothing; above all the show must not bring one up.
    HideKeyboardForRotation();
    ShowKeyboardAfterRotation();
    EXPECT_FALSE(TouchScreenKeyboardGetVisible());
    EXPECT_FALSE(UIKeyboard::SystemKeyboard().IsShown());

    Open(kUIKeyboardTypeDefault, true);
    HideKeyboardForRotation();
    EXPECT_TRUE(Delegate().textView->IsHidden());
    EXPECT_TRUE(Delegate().viewToolbar->IsHidden());

    // The host turns the GL view a quarter to landscape, as rotation does
    // (the interface's landscape right).
    UIApplication::SharedApplication().SetStatusBarOrientation(3);
    m_GLView->SetTransform(CGAffineTransformMakeRotation(float(M_PI_2)));
    // Swapped bounds around an unchanged centre make the turned view cover the same 320 by 480
    // window.
    m_GLView->SetBounds(CGRectMake(0.0f, 0.0f, 480.0f, 320.0f));
    // Comes last, since the layout is made for the orientation, transform and bounds the view has
    // now.
    ShowKeyboardAfterRotation();

    EXPECT_TRUE(TouchScreenKeyboardGetVisible());
    // 162 points high along the bottom of the landscape view.
    const Rectf area = TouchScreenKeyboardGetArea();
    // The area is the window frame carried into the view: the quarter turn puts view y 320 at
    // window x 0 and view y 158 at x 162, so 320 - 162 = 158 is the top.
    EXPECT_NEAR(0.0f, area.x, 1e-3);
    EXPECT_NEAR(158.0f, area.y, 1e-3);
    EXPECT_NEAR(480.0f, area.width, 1e-3);
    EXPECT_NEAR(162.0f, area.height, 1e-3);
    // The stack goes up from 158: the toolbar starts at 158 - 48 = 110 and the text view at 110 -
    // 100 = 10.
    ExpectRect(CGRectMake(0.0f, 110.0f, 480.0f, 48.0f), FrameOf(*Delegate().viewToolbar));
    ExpectRect(CGRectMake(0.0f, 10.0f, 480.0f, 100.0f), FrameOf(*Delegate().textView));
    EXPECT_FALSE(Delegate().textView->IsHidden());
    EXPECT_FALSE(Delegate().viewToolbar->IsHidden());
    // In the window the keyboard stands along the portrait screen's left side.
    ExpectRect(CGRectMake(0.0f, 0.0f, 162.0f, 480.0f), UIKeyboard::SystemKeyboard().GetFrame());

    // Off the screen beyond that side, and so below the landscape view.
    Play("frame 0\nkeyboard off-screen\n");
    EXPECT_FALSE(TouchScreenKeyboardGetVisible());
    EXPECT_TRUE(Delegate().viewToolbar->IsHidden());
}

// These settings are only stored and read back here; no keyboard is opened.
TEST_F(KeyboardTest, AutorotationFlagsAndHideInputAreKeptForScripts)
{
    // Another test leaves this flag on, so the reset in TearDown has to clear it.
    EXPECT_FALSE(TouchScreenKeyboardGetHideInput());
    TouchScreenKeyboardSetHideInput(true);
    EXPECT_TRUE(TouchScreenKeyboardGetHideInput());
    for (int orientation = 1; orientation <= 4; ++orientation)
        EXPECT_FALSE(TouchScreenKeyboardGetAutorotate(orientation));
    TouchScreenKeyboardSetAutorotate(3, true);
    // 7 lies outside the orientations 1 to 4: setting it is ignored and reading it gives false.
    TouchScreenKeyboardSetAutorotate(7, true);
    EXPECT_TRUE(TouchScreenKeyboardGetAutorotate(3));
    EXPECT_FALSE(TouchScreenKeyboardGetAutorotate(4));
    EXPECT_FALSE(TouchScreenKeyboardGetAutorotate(7));
}
} // namespace
