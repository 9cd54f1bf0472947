/*
 * Runs the on-screen keyboard around one delegate that owns both editors and their toolbars. An
 * open loads the delegate's text and the requested traits into one editor, adds its views to the
 * GL view and makes the editor first responder. The system's notifications then place and reveal
 * the toolbar and record the keyboard's area; a close takes the views away and sets done. The flag
 * active is set as soon as an open is requested, visible only when a notification reports the
 * keyboard.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneKeyboard.h"

#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"

namespace
{
// Kept across closes, so the text and both editors carry over to the next open; ResetKeyboard
// destroys it.
std::unique_ptr<KeyboardDelegate> g_Delegate;
// Read when a keyboard opens, so a change while one is up waits for the next open.
bool g_HideInput = false;
// Decided at each open: whether the toolbar (and with it the field) stays
// hidden above the keyboard.
bool g_HideToolbar = false;
// The keyboard's own rectangle, without toolbar or text view. It lives outside the delegate, so it
// can be read before one exists.
Rectf g_Area;
// Indexed by orientation, 1 to 4.
bool g_Autorotate[5] = {};

// [Units: points]
const float kToolbarHeight = 48.0f;

// Places a view through its bounds and centre: a frame at (0, 160) of 320 x 48 gives the centre
// (160, 184).
void SetFrame(UIView& view, const CGRect& frame)
{
    view.SetBounds(CGRectMake(0.0f, 0.0f, frame.size.width, frame.size.height));
    view.SetCenter(CGPoint{frame.origin.x + frame.size.width * 0.5f, frame.origin.y + frame.size.height * 0.5f});
}

CGRect GetFrame(const UIView& view)
{
    const CGRect& bounds = view.GetBounds();
    return CGRectMake(view.GetCenter().x - bounds.size.width * 0.5f, view.GetCenter().y - bounds.size.height * 0.5f,
                      bounds.size.width, bounds.size.height);
}

// The pads keep their toolbar: they have no return key to finish with.
bool TypeHidesToolbar(int type)
{
    return type != kUIKeyboardTypeNumberPad && type != kUIKeyboardTypePhonePad && type != kUIKeyboardTypeNamePhonePad;
}

// Writes all four traits at each open because the editors are reused: a password field must not
// leave the next open secure. Autocorrection on means the system's default, not forced on.
void ApplyTraits(UITextInputView& editor, int type, bool autocorrection, bool secure, bool alert)
{
    UITextInputTraits& traits = editor.GetTraits();
    traits.keyboardType = type;
    traits.autocorrectionType = autocorrection ? kUITextAutocorrectionTypeDefault : kUITextAutocorrectionTypeNo;
    traits.secureTextEntry = secure;
    traits.keyboardAppearance = alert ? kUIKeyboardAppearanceAlert : kUIKeyboardAppearanceDefault;
}

// The cast is unchecked, so pass only keyboard notifications, whose userInfo is a
// UIKeyboardUserInfo.
const UIKeyboardUserInfo* KeyboardInfo(const NSNotification* notification)
{
    return notification != nullptr ? static_cast<const UIKeyboardUserInfo*>(notification->userInfo) : nullptr;
}

// Observers and toolbar buttons take plain functions; the context pointer handed back is the
// delegate that the constructor registered.
void OnDidShow(const NSNotification& notification, void* delegate)
{
    static_cast<KeyboardDelegate*>(delegate)->KeyboardDidShow(&notification);
}

void OnWillHide(const NSNotification& notification, void* delegate)
{
    static_cast<KeyboardDelegate*>(delegate)->KeyboardWillHide(&notification);
}

void OnDidChangeFrame(const NSNotification& notification, void* delegate)
{
    static_cast<KeyboardDelegate*>(delegate)->KeyboardDidChangeFrame(notification);
}

void TextFieldDoneAction(void* delegate)
{
    static_cast<KeyboardDelegate*>(delegate)->TextFieldDone();
}

void TextViewDoneAction(void* delegate)
{
    static_cast<KeyboardDelegate*>(delegate)->TextViewDone();
}
} // namespace

// The frames given here are provisional: PlaceToolbar later sets those of the toolbars and the
// text view, and the width of the field.
KeyboardDelegate::KeyboardDelegate()
{
    textView.reset(new UITextView(CGRectMake(0.0f, 480.0f, 480.0f, 30.0f)));
    textView->SetFontSize(18.0f);
    textView->SetHidden(true);
    viewToolbar.reset(new UIToolbar(CGRectMake(0.0f, 160.0f, 320.0f, 64.0f)));
    viewToolbar->SetHidden(true);
    viewToolbar->SetItems({UIBarButtonItem::SystemItem(kUIBarButtonSystemItemDone, &TextViewDoneAction, this)});

    textField.reset(new UITextField(CGRectMake(0.0f, 0.0f, 480.0f, 30.0f)));
    textField->SetDelegate(this);
    textField->SetBorderStyle(kUITextBorderStyleRoundedRect);
    textField->SetFontSize(20.0f);
    textField->SetClearButtonMode(kUITextFieldViewModeWhileEditing);
    fieldToolbar.reset(new UIToolbar(CGRectMake(0.0f, 160.0f, 320.0f, 64.0f)));
    fieldToolbar->SetHidden(true);
    // The field is an item inside its toolbar, so hiding the bar hides the field with it. The text
    // view stands beside its toolbar and has to be placed, shown and removed separately.
    fieldToolbar->SetItems({UIBarButtonItem::CustomView(textField.get()),
                            UIBarButtonItem::SystemItem(kUIBarButtonSystemItemDone, &TextFieldDoneAction, this)});

    NSNotificationCenter& center = NSNotificationCenter::DefaultCenter();
    m_Observers[0] = center.AddObserver(UIKeyboardDidShowNotification, &OnDidShow, this);
    m_Observers[1] = center.AddObserver(UIKeyboardWillHideNotification, &OnWillHide, this);
    m_Observers[2] = center.AddObserver(UIKeyboardDidChangeFrameNotification, &OnDidChangeFrame, this);
}

KeyboardDelegate::~KeyboardDelegate()
{
    // The centre holds a raw pointer to this delegate as context; a notification after destruction
    // would reach a dead object.
    for (NSNotificationCenter::ObserverID id : m_Observers)
        NSNotificationCenter::DefaultCenter().RemoveObserver(id);
}

void KeyboardDelegate::TextFieldDone()
{
    // CloseKeyboard does not read the editors, so the text is taken first. It is what the next
    // open puts back into the editor.
    text = textField->GetText();
    CloseKeyboard();
}

void KeyboardDelegate::TextViewDone()
{
    text = textView->GetText();
    CloseKeyboard();
}

bool KeyboardDelegate::TextFieldShouldReturn(UITextField&)
{
    TextFieldDone();
    return true;
}

// (x, y) is the keyboard's top-left corner; of the rectangle only the size is used.
void KeyboardDelegate::PlaceToolbar(const CGRect& keyboard, float x, float y)
{
    float top = y - kToolbarHeight;
    if (multiline)
    {
        SetFrame(*toolbar, CGRectMake(0.0f, top, keyboard.size.width, kToolbarHeight));
        // With the keyboard's top at 264 the bar starts at 216, and the text view spans 141 to 216
        // above 300 DPI, otherwise 116 to 216.
        const float height = GetScreenDPI() > 300.0f ? 75.0f : 100.0f;
        SetFrame(*textView, CGRectMake(0.0f, top - height, keyboard.size.width, height));
        textView->SetHidden(false);
    }
    else
    {
        // Below a status bar the application frame is smaller than the screen.
        const CGRect application = UIScreen::MainScreen().GetApplicationFrame();
        const CGRect screen = UIScreen::MainScreen().GetBounds();
        const int device = UIDevice::CurrentDevice().GetOrientation();
        if (device == kUIDeviceOrientationPortrait || device == kUIDeviceOrientationPortraitUpsideDown)
            top -= application.size.width - screen.size.width;
        else
            top -= application.size.height - screen.size.height;
        SetFrame(*toolbar, CGRectMake(0.0f, top, keyboard.size.width, kToolbarHeight));
        // Position and height within the bar stay as they were; only the width follows the
        // keyboard: 320 points wide gives a field of 234.
        CGRect field = GetFrame(*textField);
        field.size.width = keyboard.size.width - 36.0f - 50.0f;
        SetFrame(*textField, field);
    }
    g_Area = Rectf(x, y, keyboard.size.width, keyboard.size.height);
}

void KeyboardDelegate::KeyboardDidShow(const NSNotification* notification)
{
    const UIKeyboardUserInfo* info = KeyboardInfo(notification);
    if (info == nullptr || inputView == nullptr)
        return;
    // The notification gives the final centre, so the corner is half the size back from it: centre
    // (160, 372) with 320 x 216 gives (0, 264).
    const float x = info->centerEnd.x - info->bounds.size.width * 0.5f;
    const float y = info->centerEnd.y - info->bounds.size.height * 0.5f;
    // Placed while still hidden on a first show, so that the bar does not appear at its old
    // position. OpenKeyboard sets toolbar together with inputView, so the check above covers both.
    PlaceToolbar(info->bounds, x, y);
    toolbar->SetHidden(g_HideToolbar);
    active = true;
    visible = true;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const NSNotification& notification)
{
    const UIKeyboardUserInfo* info = KeyboardInfo(&notification);
    // Another editor's keyboard is none of ours.
    if (info == nullptr || inputView == nullptr)
        return;
    toolbar->SetHidden(g_HideToolbar);
    active = true;
    visible = true;
    const UIView* glView = FindGLView();
    // The end frame is in window coordinates, while the toolbar and text view are children of the
    // GL view and need its coordinates.
    const CGRect frame = glView != nullptr ? ConvertRectFromWindow(*glView, info->frameEnd) : info->frameEnd;
    const float bottom =
        glView != nullptr ? glView->GetBounds().size.height : UIScreen::MainScreen().GetBounds().size.height;
    // A keyboard whose top is at or below the bottom edge shows nothing: in a view 480 high, a top
    // of 480 counts as gone and 264 as shown.
    if (frame.origin.y >= bottom)
    {
        // Gone from the screen (a hardware keyboard took over).
        active = false;
        visible = false;
        toolbar->SetHidden(true);
        return;
    }
    PlaceToolbar(frame, frame.origin.x, frame.origin.y);
}

// Runs for the system's notification and, with null, from CloseKeyboard. It leaves done alone, so
// a keyboard hidden by the system is not reported as finished, and keeps inputView, which
// CloseKeyboard still needs.
void KeyboardDelegate::KeyboardWillHide(const NSNotification*)
{
    g_Area = Rectf();
    if (inputView == nullptr)
        return;
    toolbar->SetHidden(true);
    active = false;
    visible = false;
}

KeyboardDelegate* GetKeyboardDelegate()
{
    return g_Delegate.get();
}

void ResetKeyboard()
{
    g_Delegate.reset();
    g_HideInput = false;
    g_HideToolbar = false;
    g_Area = Rectf();
    for (bool& autorotate : g_Autorotate)
        autorotate = false;
}

void CreateKeyboard()
{
    if (g_Delegate == nullptr)
        g_Delegate.reset(new KeyboardDelegate());
}

void OpenKeyboard(int type, bool autocorrection, bool multiline, bool secure, bool alert,
                  const std::string& placeholder)
{
    CreateKeyboard();
    KeyboardDelegate& delegate = *g_Delegate;
    // Must come before the fields below change: CloseKeyboard uses multiline, inputView and
    // toolbar to find the views to remove. With multiline already overwritten, an open text view
    // would stay in the GL view.
    if (delegate.active)
        CloseKeyboard();

    delegate.multiline = multiline;
    // All three conditions are needed: with input hidden, a single-line default keyboard loses its
    // bar, but a number pad or a multiline editor keeps it.
    g_HideToolbar = g_HideInput && !multiline && TypeHidesToolbar(type);
    UIView* glView = FindGLView();
    if (!multiline)
    {
        UITextField& field = *delegate.textField;
        field.SetPlaceholder(placeholder);
        field.SetText(delegate.text);
        ApplyTraits(field, type, autocorrection, secure, alert);
        // Without the toolbar's Done button, the return key finishes.
        field.GetTraits().returnKeyType = g_HideToolbar ? kUIReturnKeyDone : kUIReturnKeyDefault;
        delegate.inputView = &field;
        delegate.toolbar = delegate.fieldToolbar.get();
        if (glView != nullptr)
            glView->AddSubview(delegate.toolbar);
    }
    else
    {
        UITextView& view = *delegate.textView;
        view.SetText(delegate.text);
        ApplyTraits(view, type, autocorrection, secure, alert);
        delegate.inputView = &view;
        delegate.toolbar = delegate.viewToolbar.get();
        if (glView != nullptr)
        {
            glView->AddSubview(&view);
            glView->AddSubview(delegate.toolbar);
        }
    }
    // Comes after text and traits, which the system reads as it brings the keyboard up. The
    // toolbar was added hidden and waits for the notification that gives the keyboard's position.
    delegate.inputView->BecomeFirstResponder();
    delegate.done = false;
    delegate.active = true;
}

void CloseKeyboard()
{
    if (g_Delegate == nullptr)
        return;
    KeyboardDelegate& delegate = *g_Delegate;
    // Clears the area and flags at once instead of waiting for the system's own notification, so
    // scripts see the keyboard inactive right after the call.
    delegate.KeyboardWillHide(nullptr);
    if (delegate.inputView != nullptr)
    {
        delegate.inputView->ResignFirstResponder();
        if (delegate.multiline)
            delegate.textView->RemoveFromSuperview();
        delegate.toolbar->RemoveFromSuperview();
    }
    delegate.done = true;
}

// Unlike CloseKeyboard, does nothing when no keyboard is active, so done keeps its value.
void CloseKeyboardIfOpen()
{
    if (g_Delegate != nullptr && g_Delegate->active)
        CloseKeyboard();
}

// Leaves visible true: ShowKeyboardAfterRotation relies on it to know that there is something to
// bring back.
void HideKeyboardForRotation()
{
    if (g_Delegate == nullptr || !g_Delegate->visible)
        return;
    if (g_Delegate->multiline)
        g_Delegate->textView->SetHidden(true);
    g_Delegate->toolbar->SetHidden(true);
}

void ShowKeyboardAfterRotation()
{
    // The handlers set visible only after finding an inputView, so a visible keyboard has both an
    // editor and a toolbar to use below.
    if (g_Delegate == nullptr || !g_Delegate->visible)
        return;
    if (g_Delegate->multiline)
        g_Delegate->textView->SetHidden(false);
    g_Delegate->toolbar->SetHidden(false);
    // Coming back up, the keyboard is laid out for the new orientation.
    g_Delegate->inputView->ResignFirstResponder();
    g_Delegate->inputView->BecomeFirstResponder();
}

void TouchScreenKeyboardConstruct(TouchScreenKeyboardParameters* keyboard, const std::string& text, int type,
                                  bool autocorrection, bool multiline, bool secure, bool alert,
                                  const std::string& placeholder)
{
    keyboard->type = type;
    keyboard->placeholder = placeholder;
    keyboard->autocorrection = autocorrection;
    keyboard->multiline = multiline;
    keyboard->secure = secure;
    keyboard->alert = alert;
    CreateKeyboard();
    // Has to be set before the open, which copies the delegate's text into the editor;
    // CreateKeyboard makes sure there is a delegate to hold it.
    g_Delegate->text = text;
    OpenKeyboard(type, autocorrection, multiline, secure, alert, placeholder);
}

// The text is not among the stored parameters: reopening starts from whatever the delegate's
// shared text holds then.
void TouchScreenKeyboardSetActive(const TouchScreenKeyboardParameters& keyboard, bool active)
{
    if (active)
        OpenKeyboard(keyboard.type, keyboard.autocorrection, keyboard.multiline, keyboard.secure, keyboard.alert,
                     keyboard.placeholder);
    else
        CloseKeyboard();
}

bool TouchScreenKeyboardGetActive()
{
    return g_Delegate != nullptr && g_Delegate->active;
}

// Stays true after a close until the next open clears it.
bool TouchScreenKeyboardGetDone()
{
    return g_Delegate != nullptr && g_Delegate->done;
}

bool TouchScreenKeyboardGetVisible()
{
    return g_Delegate != nullptr && g_Delegate->visible;
}

Rectf TouchScreenKeyboardGetArea()
{
    return g_Area;
}

// Writes the editor, so that an open keyboard shows the text, and the delegate's copy, so that the
// next open starts from it. The editor is chosen by the given parameters, not by the one in use.
void TouchScreenKeyboardSetText(const TouchScreenKeyboardParameters& keyboard, const std::string& text)
{
    if (g_Delegate == nullptr)
        return;
    if (keyboard.multiline)
        g_Delegate->textView->SetText(text);
    else
        g_Delegate->textField->SetText(text);
    g_Delegate->text = text;
}

std::string TouchScreenKeyboardGetText(const TouchScreenKeyboardParameters& keyboard)
{
    if (g_Delegate == nullptr)
        return std::string();
    const UITextInputView& editor = keyboard.multiline ? static_cast<const UITextInputView&>(*g_Delegate->textView)
                                                       : *g_Delegate->textField;
    if (!editor.GetText().empty())
        g_Delegate->text = editor.GetText();
    return g_Delegate->text;
}

void TouchScreenKeyboardSetHideInput(bool hide)
{
    g_HideInput = hide;
}

bool TouchScreenKeyboardGetHideInput()
{
    return g_HideInput;
}

void TouchScreenKeyboardSetAutorotate(int orientation, bool autorotate)
{
    // Slot 0 of the array is never used; 0 and 5 are both turned away here.
    if (orientation >= 1 && orientation <= 4)
        g_Autorotate[orientation] = autorotate;
}

bool TouchScreenKeyboardGetAutorotate(int orientation)
{
    return orientation >= 1 && orientation <= 4 && g_Autorotate[orientation];
}

void TouchScreenKeyboardDestroy(TouchScreenKeyboardParameters* keyboard)
{
    keyboard->placeholder.clear();
    // clear() alone may keep the buffer; this asks for its memory back. The parameters object
    // itself is not freed.
    keyboard->placeholder.shrink_to_fit();
}
