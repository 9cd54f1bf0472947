// The native kit's views (NativeKit.h): the root view controller's view and
// the views scripts make, reached by handle. A handle of a view the kit did
// not make is only used while the view is still in the tree of the root view
// or of a view the kit made, so a view its owner destroyed is never touched.
#include "PlatformDependent/NativeKit/NativeKit.h"
#include "PlatformDependent/NativeKit/NativeKitEntryPoints.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"

#include "Platform/uikit/SimulatedDevice.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/UIViewController.h"
#include "Platform/uikit/UIWebView.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>
#include <map>
#include <memory>

namespace
{
struct ViewTable
{
    std::map<int, UIView*> views;
    std::map<const UIView*, int> handles;
    // The views scripts made: they live as long as the run.
    std::map<int, std::unique_ptr<UIView>> owned;
    // The root view of a host without a window: the screen's size.
    std::unique_ptr<UIView> standIn;
    int next = 0;
};

ViewTable& Table()
{
    static ViewTable table;
    return table;
}

int HandleOf(UIView* view)
{
    if (view == nullptr)
        return 0;
    ViewTable& table = Table();
    auto found = table.handles.find(view);
    if (found != table.handles.end())
        return found->second;
    const int handle = ++table.next;
    table.views[handle] = view;
    table.handles[view] = handle;
    return handle;
}

UIView* RootView()
{
    UIWindow* window = UIWindow::GetKeyWindow();
    if (window != nullptr && window->GetRootViewController() != nullptr && window->GetRootViewController()->GetView())
        return window->GetRootViewController()->GetView();
    if (UIView* glView = FindGLView())
        return glView;
    ViewTable& table = Table();
    if (table.standIn == nullptr)
    {
        const SimulatedDevice& device = GetSimulatedDevice();
        CGRect frame;
        frame.size.width = device.screenWidth;
        frame.size.height = device.screenHeight;
        table.standIn.reset(new UIView(frame));
    }
    return table.standIn.get();
}

bool Contains(const UIView* tree, const UIView* view)
{
    if (tree == view)
        return true;
    for (const UIView* child : tree->GetSubviews())
    {
        if (Contains(child, view))
            return true;
    }
    return false;
}

// The live view of a handle; null (logged) for one that is unknown or gone.
UIView* Resolve(int handle, const char* call)
{
    ViewTable& table = Table();
    auto found = table.views.find(handle);
    UIView* view = found != table.views.end() ? found->second : nullptr;
    if (view != nullptr && table.owned.count(handle) == 0)
    {
        bool live = Contains(RootView(), view);
        for (auto made = table.owned.begin(); !live && made != table.owned.end(); ++made)
            live = Contains(made->second.get(), view);
        if (!live)
        {
            // Forget it: the address may be reused by another view.
            table.handles.erase(view);
            table.views.erase(found);
            view = nullptr;
        }
    }
    if (view == nullptr)
        ErrorString(FormatString("%s: the view is gone", call));
    return view;
}

UIWebView* ResolveWebView(int handle, const char* call)
{
    UIWebView* web = dynamic_cast<UIWebView*>(Resolve(handle, call));
    if (web == nullptr && Table().views.count(handle) != 0)
        ErrorString(FormatString("%s: the view is not a web view", call));
    return web;
}

CGRect FrameOf(const UIView& view)
{
    const CGRect& bounds = view.GetBounds();
    CGRect frame;
    frame.size = bounds.size;
    frame.origin.x = view.GetCenter().x - bounds.size.width * 0.5f;
    frame.origin.y = view.GetCenter().y - bounds.size.height * 0.5f;
    return frame;
}
} // namespace

void ClearNativeKitViews()
{
    ViewTable& table = Table();
    table.views.clear();
    table.handles.clear();
    table.owned.clear();
    table.standIn.reset();
}

extern "C" {

int OrrexNativeKitRootView()
{
    return HandleOf(RootView());
}

// kind 0 a plain view, 1 a web view; frame in points.
int OrrexNativeKitCreateView(int kind, float x, float y, float width, float height)
{
    CGRect frame;
    frame.origin.x = x;
    frame.origin.y = y;
    frame.size.width = width;
    frame.size.height = height;
    std::unique_ptr<UIView> view(kind == 1 ? new UIWebView(frame) : new UIView(frame));
    const int handle = HandleOf(view.get());
    Table().owned[handle] = std::move(view);
    return handle;
}

// rect: x, y, width, height of the frame (which 0) or the bounds (1); 0
// when the view is gone.
int OrrexNativeKitGetViewRect(int handle, int which, float* rect)
{
    const UIView* view = Resolve(handle, which == 0 ? "NativeView.frame" : "NativeView.bounds");
    if (view == nullptr)
        return 0;
    const CGRect area = which == 0 ? FrameOf(*view) : view->GetBounds();
    rect[0] = area.origin.x;
    rect[1] = area.origin.y;
    rect[2] = area.size.width;
    rect[3] = area.size.height;
    return 1;
}

void OrrexNativeKitSetViewFrame(int handle, float x, float y, float width, float height)
{
    UIView* view = Resolve(handle, "NativeView.frame");
    if (view == nullptr)
        return;
    CGRect bounds = view->GetBounds();
    bounds.size.width = width;
    bounds.size.height = height;
    view->SetBounds(bounds);
    CGPoint center;
    center.x = x + width * 0.5f;
    center.y = y + height * 0.5f;
    view->SetCenter(center);
}

int OrrexNativeKitGetSuperview(int handle)
{
    const UIView* view = Resolve(handle, "NativeView.superview");
    return view != nullptr ? HandleOf(view->GetSuperview()) : 0;
}

int OrrexNativeKitGetSubviewCount(int handle)
{
    const UIView* view = Resolve(handle, "NativeView.subviews");
    return view != nullptr ? int(view->GetSubviews().size()) : 0;
}

int OrrexNativeKitGetSubview(int handle, int index)
{
    const UIView* view = Resolve(handle, "NativeView.subviews");
    if (view == nullptr || index < 0 || index >= int(view->GetSubviews().size()))
        return 0;
    return HandleOf(view->GetSubviews()[index]);
}

// 0 (logged) for a view that would hold itself.
int OrrexNativeKitAddSubview(int parent, int child)
{
    UIView* into = Resolve(parent, "NativeView.AddSubview");
    UIView* view = into != nullptr ? Resolve(child, "NativeView.AddSubview") : nullptr;
    if (view == nullptr)
        return 0;
    if (Contains(view, into))
    {
        ErrorString("NativeView.AddSubview: a view cannot be added inside itself");
        return 0;
    }
    into->AddSubview(view);
    return 1;
}

void OrrexNativeKitRemoveFromSuperview(int handle)
{
    if (UIView* view = Resolve(handle, "NativeView.RemoveFromSuperview"))
        view->RemoveFromSuperview();
}

int OrrexNativeKitGetHidden(int handle)
{
    const UIView* view = Resolve(handle, "NativeView.hidden");
    return view != nullptr && view->IsHidden() ? 1 : 0;
}

void OrrexNativeKitSetHidden(int handle, int hidden)
{
    if (UIView* view = Resolve(handle, "NativeView.hidden"))
        view->SetHidden(hidden != 0);
}

void OrrexNativeKitWebViewLoad(int handle, const char* url)
{
    if (UIWebView* web = ResolveWebView(handle, "WebView.LoadRequest"))
        web->LoadRequest(url != nullptr ? url : "");
}

// step -1 back, 1 forward.
void OrrexNativeKitWebViewGo(int handle, int step)
{
    UIWebView* web = ResolveWebView(handle, step < 0 ? "WebView.GoBack" : "WebView.GoForward");
    if (web == nullptr)
        return;
    if (step < 0)
        web->GoBack();
    else
        web->GoForward();
}

// what: 0 can go back, 1 can go forward.
int OrrexNativeKitWebViewCan(int handle, int what)
{
    const UIWebView* web = ResolveWebView(handle, "WebView");
    return web != nullptr && (what == 0 ? web->CanGoBack() : web->CanGoForward()) ? 1 : 0;
}

// The address into buffer (UTF-8, cut to capacity - 1 bytes and ended);
// its full length in bytes, or -1 before the first load or when the view
// is gone.
int OrrexNativeKitWebViewUrl(int handle, char* buffer, int capacity)
{
    const UIWebView* web = ResolveWebView(handle, "WebView.url");
    if (web == nullptr || web->GetURL().empty())
        return -1;
    const std::string url = web->GetURL();
    if (capacity > 0)
    {
        const size_t count = std::min(url.size(), size_t(capacity - 1));
        url.copy(buffer, count);
        buffer[count] = '\0';
    }
    return int(url.size());
}
}
