#pragma once
// Our view tree in place of UIKit's: views with bounds, centre, transform and
// content scale, each backed by a layer that mirrors its bounds and scale;
// windows, image views and activity indicators as state. Whoever makes a
// view owns it; the tree only links them, and a view being destroyed leaves
// its superview and lets its subviews go. Main thread only.

#include "Platform/uikit/CGGeometry.h"
#include "Platform/uikit/UITouch.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class UIViewController;

// The layer behind a view; the GL view's layer is the EAGL layer.
class CALayer
{
public:
    virtual ~CALayer() {}
    // [Units: points]
    CGRect bounds;
    // Pixels per point of the layer's backing.
    float contentsScale = 1.0f;
};

enum UIViewAutoresizing
{
    kUIViewAutoresizingNone = 0,
    kUIViewAutoresizingFlexibleWidth = 1 << 1,
    kUIViewAutoresizingFlexibleHeight = 1 << 4,
};

class UIView
{
public:
    // The frame gives the bounds' size and the centre. A null layer gives a
    // plain CALayer.
    explicit UIView(const CGRect& frame, std::unique_ptr<CALayer> layer = nullptr);
    virtual ~UIView();
    UIView(const UIView&) = delete;
    UIView& operator=(const UIView&) = delete;

    const CGRect& GetBounds() const { return m_Bounds; }
    void SetBounds(const CGRect& bounds);
    const CGPoint& GetCenter() const { return m_Center; }
    void SetCenter(const CGPoint& center) { m_Center = center; }
    const CGAffineTransform& GetTransform() const { return m_Transform; }
    void SetTransform(const CGAffineTransform& transform);
    // The CATransaction open when the bounds or transform last changed; 0
    // for a change outside any.
    uint32_t GetGeometryTransaction() const { return m_GeometryTransaction; }

    // Whether views answer setContentScaleFactor: (system 4.0 and later).
    static bool RespondsToContentScaleFactor();
    float GetContentScaleFactor() const { return m_ContentScale; }
    void SetContentScaleFactor(float scale);

    bool IsMultipleTouchEnabled() const { return m_MultipleTouch; }
    void SetMultipleTouchEnabled(bool enabled) { m_MultipleTouch = enabled; }
    bool IsExclusiveTouch() const { return m_ExclusiveTouch; }
    void SetExclusiveTouch(bool exclusive) { m_ExclusiveTouch = exclusive; }
    uint32_t GetAutoresizingMask() const { return m_AutoresizingMask; }
    void SetAutoresizingMask(uint32_t mask) { m_AutoresizingMask = mask; }
    bool GetAutoresizesSubviews() const { return m_AutoresizesSubviews; }
    void SetAutoresizesSubviews(bool autoresizes) { m_AutoresizesSubviews = autoresizes; }
    bool IsHidden() const { return m_Hidden; }
    void SetHidden(bool hidden) { m_Hidden = hidden; }

    // Adds on top; a view that has a superview leaves it first.
    void AddSubview(UIView* view);
    void RemoveFromSuperview();
    void BringSubviewToFront(UIView* view);
    UIView* GetSuperview() const { return m_Superview; }
    const std::vector<UIView*>& GetSubviews() const { return m_Subviews; }

    CALayer& GetLayer() { return *m_Layer; }
    const CALayer& GetLayer() const { return *m_Layer; }

    // The touch handlers: the touches that changed, and the event with all
    // of its touches. A plain view ignores them.
    virtual void TouchesBegan(const UITouchSet& touches, const UIEvent& event);
    virtual void TouchesMoved(const UITouchSet& touches, const UIEvent& event);
    virtual void TouchesEnded(const UITouchSet& touches, const UIEvent& event);
    virtual void TouchesCancelled(const UITouchSet& touches, const UIEvent& event);

    // Whether the view handles touches itself (the GL view, a movie's
    // cancel view); plain views let them through to what lies below.
    virtual bool TakesTouches() const { return false; }
    // The frontmost visible view at a point of this view (its bounds'
    // coordinates) that takes touches: subviews before their superview, the
    // last added first; null when none. Transforms are not applied.
    UIView* HitTest(const CGPoint& point);

    // UIView animations; off while the host rotates without them.
    static void SetAnimationsEnabled(bool enabled);
    static bool AreAnimationsEnabled();

private:
    CGRect m_Bounds;
    CGPoint m_Center;
    CGAffineTransform m_Transform;
    uint32_t m_GeometryTransaction = 0;
    float m_ContentScale = 1.0f;
    bool m_MultipleTouch = false;
    bool m_ExclusiveTouch = false;
    uint32_t m_AutoresizingMask = kUIViewAutoresizingNone;
    bool m_AutoresizesSubviews = true;
    bool m_Hidden = false;
    UIView* m_Superview = nullptr;
    std::vector<UIView*> m_Subviews;
    std::unique_ptr<CALayer> m_Layer;
};

class UIImageView : public UIView
{
public:
    explicit UIImageView(const CGRect& frame) : UIView(frame) {}
    // The launch image's name; the image itself is not loaded.
    const std::string& GetImageName() const { return m_ImageName; }
    void SetImageName(const std::string& name) { m_ImageName = name; }

private:
    std::string m_ImageName;
};

class UIActivityIndicatorView : public UIView
{
public:
    // UIKit's indicator style number.
    explicit UIActivityIndicatorView(int style);
    int GetStyle() const { return m_Style; }
    void StartAnimating() { m_Animating = true; }
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }

private:
    int m_Style;
    bool m_Animating = false;
};

class UIWindow : public UIView
{
public:
    explicit UIWindow(const CGRect& frame);
    ~UIWindow() override;
    // The application's windows, oldest first.
    static const std::vector<UIWindow*>& GetWindows();

    // Whether windows answer rootViewController (system 4.0 and later).
    static bool RespondsToRootViewController();
    UIViewController* GetRootViewController() const { return m_RootViewController; }
    void SetRootViewController(UIViewController* controller) { m_RootViewController = controller; }

    void MakeKeyAndVisible();
    bool IsVisible() const { return m_Visible; }
    // The key window, or null.
    static UIWindow* GetKeyWindow();

private:
    UIViewController* m_RootViewController = nullptr;
    bool m_Visible = false;
};
