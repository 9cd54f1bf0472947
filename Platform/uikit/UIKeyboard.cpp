/*
 * Simulates the system keyboard: which editor has the focus, where the keyboard stands, and the
 * notifications that tell of its moves. The editors' responder calls all end in the single
 * UIKeyboard, whose m_FirstResponder is the one record of focus; TypeText and PressReturn act on
 * that editor. Frames are in the portrait screen's coordinates, and the two ConvertRect functions
 * carry rects between a window and a view inside it. Toolbars list themselves on construction, so
 * that TapVisibleDoneItem can find one that is on screen.
 */
#include "Platform/uikit/UIKeyboard.h"

#include "Platform/uikit/Application.h"
#include "Platform/uikit/NSNotificationCenter.h"
#include "Platform/uikit/UIScreen.h"
#include "Platform/uikit/UIViewController.h"

#include <algorithm>
#include <cmath>

const char* const UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
const char* const UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
const char* const UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";

namespace
{
// [Units: points]
const float kPortraitKeyboardHeight = 216.0f;
const float kLandscapeKeyboardHeight = 162.0f;

// Rotations leave float noise (cos 90° is not 0): snap it away, so that a
// frame converted there and back compares equal to the view's edges.
float Snap(float value)
{
    // Steps of 1/1024 point, which a float holds exactly: 319.99997 becomes 320.
    return std::round(value * 1024.0f) / 1024.0f;
}

// The point a view's transform turns and scales about, and the one its center places in the
// superview.
CGPoint BoundsMiddle(const UIView& view)
{
    const CGRect& bounds = view.GetBounds();
    return CGPoint{bounds.origin.x + bounds.size.width * 0.5f, bounds.origin.y + bounds.size.height * 0.5f};
}

CGPoint ToSuperview(const UIView& view, const CGPoint& p)
{
    const CGPoint middle = BoundsMiddle(view);
    const CGAffineTransform& t = view.GetTransform();
    const float x = p.x - middle.x;
    const float y = p.y - middle.y;
    // With a quarter turn (a 0, b 1, c -1, d 0) and the center at (160, 240), a point 10 to the
    // right of the middle lands at (160, 250).
    return CGPoint{view.GetCenter().x + t.a * x + t.c * y + t.tx, view.GetCenter().y + t.b * x + t.d * y + t.ty};
}

CGPoint FromSuperview(const UIView& view, const CGPoint& p)
{
    const CGPoint middle = BoundsMiddle(view);
    const CGAffineTransform& t = view.GetTransform();
    const float det = t.a * t.d - t.b * t.c;
    // A view scaled to nothing has no inverse; its middle stands for every point, and the division
    // below never meets a zero.
    if (det == 0.0f)
        return middle;
    const float x = p.x - view.GetCenter().x - t.tx;
    const float y = p.y - view.GetCenter().y - t.ty;
    // The inverse of ToSuperview: (160, 250) from the example there has x 0 and y 10, det is 1,
    // and the result is 10 to the right of the middle again.
    return CGPoint{middle.x + (t.d * x - t.c * y) / det, middle.y + (t.a * y - t.b * x) / det};
}

// The views between the window (excluded) and the view, the view first.
std::vector<const UIView*> PathToWindow(const UIView& view)
{
    // A view without a superview gives an empty path, so converting its rects only snaps them.
    std::vector<const UIView*> path;
    for (const UIView* v = &view; v->GetSuperview() != nullptr; v = v->GetSuperview())
        path.push_back(v);
    return path;
}

// A rotated rect need not stay upright, so all four corners are converted and the upright box
// around them is returned. After quarter turns that box is the rect itself; at other angles it is
// larger.
template <typename Convert>
CGRect ConvertCorners(const CGRect& rect, Convert convert)
{
    const float xs[2] = {rect.origin.x, rect.origin.x + rect.size.width};
    const float ys[2] = {rect.origin.y, rect.origin.y + rect.size.height};
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (float x : xs)
    {
        for (float y : ys)
        {
            const CGPoint p = convert(CGPoint{x, y});
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
    }
    return CGRectMake(Snap(minX), Snap(minY), Snap(maxX - minX), Snap(maxY - minY));
}

std::vector<UIToolbar*>& Toolbars()
{
    // Never destroyed: a UIToolbar held by another static leaves it at exit.
    static std::vector<UIToolbar*>* toolbars = new std::vector<UIToolbar*>();
    return *toolbars;
}

bool IsOnScreen(const UIView& view)
{
    // A view outside any superview is not on screen, whatever its hidden flag says.
    if (view.GetSuperview() == nullptr)
        return false;
    // One hidden superview is enough to hide the view.
    for (const UIView* v = &view; v != nullptr; v = v->GetSuperview())
    {
        if (v->IsHidden())
            return false;
    }
    return true;
}
} // namespace

CGRect ConvertRectToWindow(const UIView& view, const CGRect& rect)
{
    const std::vector<const UIView*> path = PathToWindow(view);
    return ConvertCorners(rect, [&path](CGPoint p) {
        for (const UIView* v : path)
            p = ToSuperview(*v, p);
        return p;
    });
}

CGRect ConvertRectFromWindow(const UIView& view, const CGRect& rect)
{
    const std::vector<const UIView*> path = PathToWindow(view);
    return ConvertCorners(rect, [&path](CGPoint p) {
        // Outermost view first, the reverse of ConvertRectToWindow, because each step needs the
        // point in the superview's coordinates.
        for (auto v = path.rbegin(); v != path.rend(); ++v)
            p = FromSuperview(**v, p);
        return p;
    });
}

UITextInputView::~UITextInputView()
{
    // The keyboard keeps a plain pointer to the focused editor, which has to be cleared before the
    // editor is gone.
    ResignFirstResponder();
}

bool UITextInputView::BecomeFirstResponder()
{
    UIKeyboard::SystemKeyboard().Show(*this);
    return true;
}

bool UITextInputView::ResignFirstResponder()
{
    // Only the focused editor may hide the keyboard; otherwise an editor destroyed in the
    // background would take it from the one in use.
    if (IsFirstResponder())
        UIKeyboard::SystemKeyboard().Hide();
    return true;
}

bool UITextInputView::IsFirstResponder() const
{
    return GetFirstResponder() == this;
}

UITextInputView* UITextInputView::GetFirstResponder()
{
    return UIKeyboard::SystemKeyboard().m_FirstResponder;
}

void UITextField::ReturnKeyPressed()
{
    // The text stays as it is: a field leaves Return to its delegate, whose answer is not used.
    if (m_Delegate != nullptr)
        m_Delegate->TextFieldShouldReturn(*this);
}

void UITextView::ReturnKeyPressed()
{
    SetText(GetText() + "\n");
}

UIBarButtonItem UIBarButtonItem::SystemItem(int systemItem, Action action, void* target)
{
    UIBarButtonItem item;
    item.systemItem = systemItem;
    item.action = action;
    item.target = target;
    return item;
}

UIBarButtonItem UIBarButtonItem::CustomView(UIView* view)
{
    UIBarButtonItem item;
    item.customView = view;
    return item;
}

UIToolbar::UIToolbar(const CGRect& frame) : UIView(frame)
{
    Toolbars().push_back(this);
}

UIToolbar::~UIToolbar()
{
    std::vector<UIToolbar*>& toolbars = Toolbars();
    toolbars.erase(std::remove(toolbars.begin(), toolbars.end(), this), toolbars.end());
}

void UIToolbar::SetItems(const std::vector<UIBarButtonItem>& items)
{
    for (const UIBarButtonItem& item : m_Items)
    {
        // A view that has since moved to another superview is left where it is.
        if (item.customView != nullptr && item.customView->GetSuperview() == this)
            item.customView->RemoveFromSuperview();
    }
    // Replaced only after the loop above, which needs the old items. A view in both lists is taken
    // off and added again.
    m_Items = items;
    for (const UIBarButtonItem& item : m_Items)
    {
        if (item.customView != nullptr)
            AddSubview(item.customView);
    }
}

bool UIToolbar::TapVisibleDoneItem()
{
    for (UIToolbar* toolbar : Toolbars())
    {
        if (!IsOnScreen(*toolbar))
            continue;
        for (const UIBarButtonItem& item : toolbar->m_Items)
        {
            // A Done item without an action is passed over and the search goes on.
            if (item.systemItem != kUIBarButtonSystemItemDone || item.action == nullptr)
                continue;
            // A copy: the action may change the toolbar.
            const UIBarButtonItem tapped = item;
            tapped.action(tapped.target);
            // Leaves both loops at once, since the action may have changed the lists they walk.
            return true;
        }
    }
    return false;
}

UIKeyboard& UIKeyboard::SystemKeyboard()
{
    static UIKeyboard keyboard;
    return keyboard;
}

bool UIKeyboard::TypeText(const std::string& text)
{
    if (m_FirstResponder == nullptr)
        return false;
    m_FirstResponder->SetText(m_FirstResponder->GetText() + text);
    return true;
}

bool UIKeyboard::PressReturn()
{
    if (m_FirstResponder == nullptr)
        return false;
    m_FirstResponder->ReturnKeyPressed();
    return true;
}

bool UIKeyboard::MoveOffScreen()
{
    if (m_FirstResponder == nullptr)
        return false;
    // The focus and m_Shown stay as they are, so typing still reaches the editor, and a later Hide
    // starts from the off-screen frame.
    const CGRect begin = m_Frame;
    m_Frame = FrameFor(true, &m_Size);
    Post(UIKeyboardDidChangeFrameNotification, begin, m_Frame, m_Size);
    return true;
}

void UIKeyboard::Show(UITextInputView& editor)
{
    if (m_Shown)
    {
        // The keyboard is already up: the focus passes to the new editor without a notification.
        m_FirstResponder = &editor;
        return;
    }
    const CGRect begin = FrameFor(true);
    // All state is set before the posts, so observers that ask for the first responder find the
    // new editor.
    m_Shown = true;
    m_FirstResponder = &editor;
    m_Frame = FrameFor(false, &m_Size);
    Post(UIKeyboardDidShowNotification, begin, m_Frame, m_Size);
    Post(UIKeyboardDidChangeFrameNotification, begin, m_Frame, m_Size);
}

void UIKeyboard::Hide()
{
    if (!m_Shown)
        return;
    const CGRect begin = m_Frame;
    CGSize size;
    const CGRect end = FrameFor(true, &size);
    // Cleared before the posts, so observers find no first responder and a Hide called from one
    // returns at once. The old frame and the size are kept in locals for the notifications.
    m_Shown = false;
    m_FirstResponder = nullptr;
    m_Frame = CGRect();
    m_Size = CGSize();
    Post(UIKeyboardWillHideNotification, begin, end, size);
    Post(UIKeyboardDidChangeFrameNotification, begin, end, size);
}

CGRect UIKeyboard::FrameFor(bool offScreen, CGSize* size) const
{
    // The keyboard stands along the interface's bottom edge, wherever the
    // status bar's orientation puts it on the portrait screen.
    const int orientation = UIApplication::SharedApplication().GetStatusBarOrientation();
    const bool landscape =
        orientation == kUIInterfaceOrientationLandscapeRight || orientation == kUIInterfaceOrientationLandscapeLeft;
    const float height = landscape ? kLandscapeKeyboardHeight : kPortraitKeyboardHeight;
    const CGRect screen = UIScreen::MainScreen().GetBounds();
    const float w = screen.size.width;
    const float h = screen.size.height;
    // The size is as the interface sees it, the frame as the portrait screen does. On a 320 by 480
    // screen in landscape the size is 480 by 162, while the frame is 162 wide and 480 high.
    if (size != nullptr)
        *size = CGSize{landscape ? h : w, height};
    switch (orientation)
    {
    case kUIInterfaceOrientationPortraitUpsideDown: // the portrait screen's top
        return CGRectMake(0.0f, offScreen ? -height : 0.0f, w, height);
    case kUIInterfaceOrientationLandscapeRight: // the home button right: its left side
        return CGRectMake(offScreen ? -height : 0.0f, 0.0f, height, h);
    case kUIInterfaceOrientationLandscapeLeft: // its right side
        // On a screen 320 wide x is 320 - 162 = 158 when shown and 320, just past the edge, when
        // off.
        return CGRectMake(offScreen ? w : w - height, 0.0f, height, h);
    default:
        // Upright, and for orientations not named above: on a screen 480 high y is 480 - 216 = 264
        // when shown and 480 when off.
        return CGRectMake(0.0f, offScreen ? h : h - height, w, height);
    }
}

void UIKeyboard::Post(const char* name, const CGRect& begin, const CGRect& end, const CGSize& size)
{
    // Lives only for the length of the post; an observer must copy what it wants to keep.
    UIKeyboardUserInfo info;
    info.centerEnd = CGPoint{end.origin.x + end.size.width * 0.5f, end.origin.y + end.size.height * 0.5f};
    info.bounds = CGRectMake(0.0f, 0.0f, size.width, size.height);
    info.frameBegin = begin;
    info.frameEnd = end;
    NSNotificationCenter::DefaultCenter().PostNotification(name, this, &info);
}
