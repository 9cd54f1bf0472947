#pragma once
// The on-screen keyboard scripts open: a text field or text view above the GL
// view, each in a toolbar with a Done button just above the system keyboard.
// One KeyboardDelegate serves the process; it follows the keyboard's
// notifications. The host's entries (CreateKeyboard, CloseKeyboardIfOpen and
// the rotation pair) are declared in iPhoneInput.h. Main thread only.

#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/UIKeyboard.h"
#include "Runtime/Math/Rect.h"

#include <memory>
#include <string>

class KeyboardDelegate : public UITextFieldDelegate
{
public:
    KeyboardDelegate();
    ~KeyboardDelegate() override;

    // The editors' Done buttons and the field's return key: the editor's
    // text is taken and the keyboard closed.
    void TextFieldDone();
    void TextViewDone();
    bool TextFieldShouldReturn(UITextField& field) override;

    // Null for a notification of the delegate's own making.
    void KeyboardDidShow(const NSNotification* notification);
    void KeyboardWillHide(const NSNotification* notification);
    void KeyboardDidChangeFrame(const NSNotification& notification);

    // The keyboard's text as scripts see it.
    std::string text;
    std::unique_ptr<UITextView> textView;
    std::unique_ptr<UITextField> textField;
    UITextInputView* inputView = nullptr; // the editor in use
    std::unique_ptr<UIToolbar> viewToolbar;
    std::unique_ptr<UIToolbar> fieldToolbar;
    UIToolbar* toolbar = nullptr; // the toolbar in use
    bool multiline = false;
    bool active = false;
    bool done = false;
    bool visible = false;

private:
    // Toolbar and editor above a keyboard at (x, y) of that rectangle, in the
    // GL view's points.
    void PlaceToolbar(const CGRect& keyboard, float x, float y);

    NSNotificationCenter::ObserverID m_Observers[3] = {};
};

// Null until the keyboard is created.
KeyboardDelegate* GetKeyboardDelegate();
// For tests: the delegate, its views and every flag gone, as at start-up.
void ResetKeyboard();

// The editor and its traits as the open parameters give them; an open
// keyboard is closed first.
void OpenKeyboard(int type, bool autocorrection, bool multiline, bool secure, bool alert,
                  const std::string& placeholder);
void CloseKeyboard();

// The native object behind a script's TouchScreenKeyboard: the open
// parameters, kept to reopen it.
struct TouchScreenKeyboardParameters
{
    int type = 0; // a UIKeyboardType, passed on unchanged
    std::string placeholder;
    bool autocorrection = true;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
};

// What the script classes call; their bindings only forward.
// Stores the parameters, sets the text and opens the keyboard.
void TouchScreenKeyboardConstruct(TouchScreenKeyboardParameters* keyboard, const std::string& text, int type,
                                  bool autocorrection, bool multiline, bool secure, bool alert,
                                  const std::string& placeholder);
// True opens again with the stored parameters, false closes.
void TouchScreenKeyboardSetActive(const TouchScreenKeyboardParameters& keyboard, bool active);
// False without a keyboard.
bool TouchScreenKeyboardGetActive();
bool TouchScreenKeyboardGetDone();
bool TouchScreenKeyboardGetVisible();
// [Units: GL view points] All 0 while the keyboard is hidden.
Rectf TouchScreenKeyboardGetArea();
void TouchScreenKeyboardSetText(const TouchScreenKeyboardParameters& keyboard, const std::string& text);
std::string TouchScreenKeyboardGetText(const TouchScreenKeyboardParameters& keyboard);
void TouchScreenKeyboardSetHideInput(bool hide);
bool TouchScreenKeyboardGetHideInput();
// orientation: 1 portrait, 2 upside down, 3 landscape left, 4 landscape
// right; others are ignored (false). Kept for scripts only.
void TouchScreenKeyboardSetAutorotate(int orientation, bool autorotate);
bool TouchScreenKeyboardGetAutorotate(int orientation);
void TouchScreenKeyboardDestroy(TouchScreenKeyboardParameters* keyboard);
