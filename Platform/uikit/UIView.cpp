/*
 * Keeps the view tree, its geometry and the list of windows, and finds the view under a touch.
 * Parent and child links are raw pointers changed in pairs, and destructors undo them, so views
 * can be destroyed in either order. The order of a view's subviews is their stacking order, back
 * to front, which HitTest walks in reverse. Windows enter a global list when constructed and leave
 * it when destroyed.
 */
#include "Platform/uikit/UIView.h"

#include "Platform/uikit/CATransaction.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/VersionCompare.h"

#include <algorithm>

namespace
{
bool g_AnimationsEnabled = true;
UIWindow* g_KeyWindow = nullptr;

bool SystemAtLeast40()
{
    return CompareVersionNumbers(GetSimulatedDevice().systemVersion.c_str(), "4.0") >= 0;
}
} // namespace

UIView::UIView(const CGRect& frame, std::unique_ptr<CALayer> layer)
    : m_Bounds(CGRectMake(0.0f, 0.0f, frame.size.width, frame.size.height)),
      m_Transform(CGAffineTransformIdentity()),
      m_Layer(layer != nullptr ? std::move(layer) : std::unique_ptr<CALayer>(new CALayer()))
{
    // The centre is in the superview's coordinates, while the bounds start at zero: a frame at
    // (10, 20) sized 100 by 40 gives the centre (60, 40).
    m_Center.x = frame.origin.x + frame.size.width * 0.5f;
    m_Center.y = frame.origin.y + frame.size.height * 0.5f;
    m_Layer->bounds = m_Bounds;
}

UIView::~UIView()
{
    RemoveFromSuperview();
    // Subviews aren't owned, so they are only unlinked; otherwise their own destructors would
    // later reach into this view's freed list.
    for (UIView* view : m_Subviews)
        view->m_Superview = nullptr;
}

void UIView::SetBounds(const CGRect& bounds)
{
    m_Bounds = bounds;
    m_Layer->bounds = bounds;
    // Records which transaction the change belongs to, so code reading the geometry later can tell
    // changes made together.
    m_GeometryTransaction = CATransaction::GetCurrent();
}

void UIView::SetTransform(const CGAffineTransform& transform)
{
    m_Transform = transform;
    m_GeometryTransaction = CATransaction::GetCurrent();
}

bool UIView::RespondsToContentScaleFactor()
{
    return SystemAtLeast40();
}

void UIView::SetContentScaleFactor(float scale)
{
    m_ContentScale = scale;
    m_Layer->contentsScale = scale;
}

void UIView::AddSubview(UIView* view)
{
    if (view == nullptr || view == this)
        return;
    // Leaving the old parent first keeps a view in one list at a time. Adding a view again to the
    // same parent therefore moves it to the front.
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void UIView::RemoveFromSuperview()
{
    if (m_Superview == nullptr)
        return;
    std::vector<UIView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}

void UIView::BringSubviewToFront(UIView* view)
{
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found == m_Subviews.end())
        return;
    m_Subviews.erase(found);
    m_Subviews.push_back(view);
}

void UIView::SetAnimationsEnabled(bool enabled)
{
    g_AnimationsEnabled = enabled;
}

bool UIView::AreAnimationsEnabled()
{
    return g_AnimationsEnabled;
}

UIActivityIndicatorView::UIActivityIndicatorView(int style) : UIView(CGRectMake(0.0f, 0.0f, 20.0f, 20.0f)), m_Style(style)
{
    // Resizing leaves the centre at (10, 10), where the 20-point frame put it, so the large
    // indicator reaches from -8.5 to 28.5 on both axes.
    if (style == 0) // the large white indicator
        SetBounds(CGRectMake(0.0f, 0.0f, 37.0f, 37.0f));
}

UIView* UIView::HitTest(const CGPoint& point)
{
    // The right and bottom edges are outside, so adjoining views never both claim a point. Failing
    // here also rules out the whole subtree, even subviews that extend past these bounds.
    if (m_Hidden || point.x < m_Bounds.origin.x || point.y < m_Bounds.origin.y ||
        point.x >= m_Bounds.origin.x + m_Bounds.size.width || point.y >= m_Bounds.origin.y + m_Bounds.size.height)
        return nullptr;
    for (auto it = m_Subviews.rbegin(); it != m_Subviews.rend(); ++it)
    {
        UIView* subview = *it;
        const CGRect& bounds = subview->GetBounds();
        // Subtracts the subview's top left corner, then adds its bounds' origin. With centre (50,
        // 40) and bounds (0, 0, 20, 10) the corner is (40, 35), so the point (45, 38) becomes (5,
        // 3).
        const CGPoint inside = {point.x - (subview->GetCenter().x - bounds.size.width / 2) + bounds.origin.x,
                                point.y - (subview->GetCenter().y - bounds.size.height / 2) + bounds.origin.y};
        if (UIView* hit = subview->HitTest(inside))
            return hit;
    }
    return TakesTouches() ? this : nullptr;
}

namespace
{
std::vector<UIWindow*>& Windows()
{
    // Never destroyed: a UIWindow held by another static leaves it at exit.
    static std::vector<UIWindow*>* windows = new std::vector<UIWindow*>();
    return *windows;
}
} // namespace

UIWindow::UIWindow(const CGRect& frame) : UIView(frame)
{
    Windows().push_back(this);
}

const std::vector<UIWindow*>& UIWindow::GetWindows()
{
    // A reference to the live list: constructing or destroying a window while iterating over it
    // invalidates the iterators.
    return Windows();
}

UIWindow::~UIWindow()
{
    Windows().erase(std::remove(Windows().begin(), Windows().end(), this), Windows().end());
    // No other window takes over as key; GetKeyWindow gives null until the next MakeKeyAndVisible.
    if (g_KeyWindow == this)
        g_KeyWindow = nullptr;
}

bool UIWindow::RespondsToRootViewController()
{
    return SystemAtLeast40();
}

void UIWindow::MakeKeyAndVisible()
{
    g_KeyWindow = this;
    m_Visible = true;
}

UIWindow* UIWindow::GetKeyWindow()
{
    return g_KeyWindow;
}

void UIView::TouchesBegan(const UITouchSet&, const UIEvent&)
{
}

void UIView::TouchesMoved(const UITouchSet&, const UIEvent&)
{
}

void UIView::TouchesEnded(const UITouchSet&, const UIEvent&)
{
}

void UIView::TouchesCancelled(const UITouchSet&, const UIEvent&)
{
}
