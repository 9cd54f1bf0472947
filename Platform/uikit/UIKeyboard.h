#pragma once
// Text editing in our UIKit layer: text fields, text views, toolbars with
// their bar button items, the first responder, and the simulated system
// keyboard. An editor that becomes first responder brings the keyboard up
// along the bottom of the interface, as the status bar's orientation has it
// (216 points high in portrait, 162 in landscape); the last one resigning
// takes it down. The keyboard has no
// animation: its notifications are posted synchronously, with a
// UIKeyboardUserInfo as their user info, in window coordinates. The scripted
// input's `keyboard` lines type into it. Main thread only.

#include "Platform/uikit/UIView.h"

#include <string>
#include <vector>

extern const char* const UIKeyboardDidShowNotification;
extern const char* const UIKeyboardWillHideNotification;
extern const char* const UIKeyboardDidChangeFrameNotification;

// The user info of the keyboard notifications: UIKeyboardCenterEndUserInfoKey,
// UIKeyboardBoundsUserInfoKey, UIKeyboardFrameBeginUserInfoKey and
// UIKeyboardFrameEndUserInfoKey. The frames and the centre are in window
// coordinates; the bounds are the keyboard's own, unrotated.
struct UIKeyboardUserInfo
{
    CGPoint centerEnd;
    CGRect bounds;
    CGRect frameBegin;
    CGRect frameEnd;
};

// A rectangle in a view's coordinates given in its window's, and back,
// through the centres, bounds and transforms of the view and its superviews.
CGRect ConvertRectToWindow(const UIView& view, const CGRect& rect);
CGRect ConvertRectFromWindow(const UIView& view, const CGRect& rect);

enum UIKeyboardType
{
    kUIKeyboardTypeDefault = 0,
    kUIKeyboardTypeASCIICapable = 1,
    kUIKeyboardTypeNumbersAndPunctuation = 2,
    kUIKeyboardTypeURL = 3,
    kUIKeyboardTypeNumberPad = 4,
    kUIKeyboardTypePhonePad = 5,
    kUIKeyboardTypeNamePhonePad = 6,
    kUIKeyboardTypeEmailAddress = 7,
};

enum UITextAutocorrectionType
{
    kUITextAutocorrectionTypeDefault = 0,
    kUITextAutocorrectionTypeNo = 1,
    kUITextAutocorrectionTypeYes = 2,
};

enum UIKeyboardAppearance
{
    kUIKeyboardAppearanceDefault = 0,
    kUIKeyboardAppearanceAlert = 1,
};

enum UIReturnKeyType
{
    kUIReturnKeyDefault = 0,
    kUIReturnKeyDone = 9,
};

enum UITextBorderStyle
{
    kUITextBorderStyleNone = 0,
    kUITextBorderStyleRoundedRect = 3,
};

enum UITextFieldViewMode
{
    kUITextFieldViewModeNever = 0,
    kUITextFieldViewModeWhileEditing = 1,
};

// What the keyboard offers for an editor. The keyboard type is kept as
// given, known or not.
struct UITextInputTraits
{
    int keyboardType = kUIKeyboardTypeDefault;
    int autocorrectionType = kUITextAutocorrectionTypeDefault;
    int keyboardAppearance = kUIKeyboardAppearanceDefault;
    int returnKeyType = kUIReturnKeyDefault;
    bool secureTextEntry = false;
};

// An editor: the only kind of view that can be first responder.
class UITextInputView : public UIView
{
public:
    explicit UITextInputView(const CGRect& frame) : UIView(frame) {}
    ~UITextInputView() override;

    const std::string& GetText() const { return m_Text; }
    void SetText(const std::string& text) { m_Text = text; }
    UITextInputTraits& GetTraits() { return m_Traits; }
    const UITextInputTraits& GetTraits() const { return m_Traits; }
    // [Units: points] The system font's size.
    float GetFontSize() const { return m_FontSize; }
    void SetFontSize(float size) { m_FontSize = size; }

    // Brings the keyboard up for this editor, or keeps it up when another
    // editor had it. Always true.
    bool BecomeFirstResponder();
    // The keyboard goes down when this editor had it. Always true.
    bool ResignFirstResponder();
    bool IsFirstResponder() const;
    static UITextInputView* GetFirstResponder();

    // The return key: a text field asks its delegate, a text view starts a
    // new line.
    virtual void ReturnKeyPressed() = 0;

private:
    std::string m_Text;
    UITextInputTraits m_Traits;
    float m_FontSize = 17.0f;
};

class UITextFieldDelegate
{
public:
    virtual ~UITextFieldDelegate() {}
    // Whether the return key does its default (nothing more for a field).
    virtual bool TextFieldShouldReturn(class UITextField& field) = 0;
};

class UITextField : public UITextInputView
{
public:
    explicit UITextField(const CGRect& frame) : UITextInputView(frame) {}

    const std::string& GetPlaceholder() const { return m_Placeholder; }
    void SetPlaceholder(const std::string& placeholder) { m_Placeholder = placeholder; }
    int GetBorderStyle() const { return m_BorderStyle; }
    void SetBorderStyle(int style) { m_BorderStyle = style; }
    int GetClearButtonMode() const { return m_ClearButtonMode; }
    void SetClearButtonMode(int mode) { m_ClearButtonMode = mode; }
    UITextFieldDelegate* GetDelegate() const { return m_Delegate; }
    void SetDelegate(UITextFieldDelegate* delegate) { m_Delegate = delegate; }

    void ReturnKeyPressed() override;

private:
    std::string m_Placeholder;
    int m_BorderStyle = kUITextBorderStyleNone;
    int m_ClearButtonMode = kUITextFieldViewModeNever;
    UITextFieldDelegate* m_Delegate = nullptr;
};

class UITextView : public UITextInputView
{
public:
    explicit UITextView(const CGRect& frame) : UITextInputView(frame) {}
    void ReturnKeyPressed() override;
};

enum UIBarButtonSystemItem
{
    kUIBarButtonSystemItemDone = 0,
};

// A toolbar item: a system button with a target and action, or a view of
// one's own.
struct UIBarButtonItem
{
    typedef void (*Action)(void* target);

    static UIBarButtonItem SystemItem(int systemItem, Action action, void* target);
    static UIBarButtonItem CustomView(UIView* view);

    int systemItem = -1; // -1 for a custom view
    Action action = nullptr;
    void* target = nullptr;
    UIView* customView = nullptr; // not owned
};

class UIToolbar : public UIView
{
public:
    explicit UIToolbar(const CGRect& frame);
    ~UIToolbar() override;

    // Custom views become the toolbar's subviews.
    void SetItems(const std::vector<UIBarButtonItem>& items);
    const std::vector<UIBarButtonItem>& GetItems() const { return m_Items; }

    // Taps the Done item of the toolbar the user can see (shown, in a view
    // tree, no ancestor hidden); false when no toolbar on screen has one.
    static bool TapVisibleDoneItem();

private:
    std::vector<UIBarButtonItem> m_Items;
};

// The simulated system keyboard.
class UIKeyboard
{
public:
    static UIKeyboard& SystemKeyboard();

    bool IsShown() const { return m_Shown; }
    // [Units: points] In window coordinates; empty while hidden.
    const CGRect& GetFrame() const { return m_Frame; }

    // What the user does, through the first responder; false (nothing done)
    // without one. Typing appends to its text.
    bool TypeText(const std::string& text);
    bool PressReturn();
    // The keyboard leaves the screen (a hardware keyboard took over): the
    // frame moves below its top view and the frame change is posted; the
    // editor stays first responder.
    bool MoveOffScreen();

private:
    friend class UITextInputView;
    void Show(UITextInputView& editor);
    void Hide();
    // The frame along the interface's bottom, or just beyond it, in window
    // coordinates; its size before the interface's rotation.
    CGRect FrameFor(bool offScreen, CGSize* size = nullptr) const;
    void Post(const char* name, const CGRect& begin, const CGRect& end, const CGSize& size);

    bool m_Shown = false;
    CGRect m_Frame;
    CGSize m_Size;
    UITextInputView* m_FirstResponder = nullptr;
};
