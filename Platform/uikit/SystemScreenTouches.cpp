/*
 * Routes touches to the system screens through one view that serves them all.
 * SystemScreenTouchView picks the screen for a new touch and leaves its id and the area in the
 * view; TouchesBegan turns these into a Press for the touch, which the later calls look up. A
 * Press holds an id and each step finds the screen again, so a screen taken down in mid-touch is
 * passed over. A lift on the pressed control ends in AnswerSystemScreen, a drag in the photo
 * picker in UpdateSystemScreen.
 */
#include "Platform/uikit/SystemScreenTouches.h"

#include "Platform/uikit/SystemScreenLayout.h"
#include "Platform/uikit/SystemScreenStack.h"
#include "Platform/uikit/UIView.h"

#include <cmath>
#include <map>

namespace
{
// How far a touch moves before it drags rather than taps. [Units: points]
const float kScrollSlop = 10.0f;

bool Contains(const CGRect& rect, const CGPoint& point)
{
    // The left and top edges count as inside, the right and bottom ones do not, so controls that
    // share an edge never both claim a point on it.
    return point.x >= rect.origin.x && point.y >= rect.origin.y && point.x < rect.origin.x + rect.size.width &&
           point.y < rect.origin.y + rect.size.height;
}

// The screen a touch at point goes to: a banner under it, else the top
// modal screen; 0 for none.
int ScreenAt(const CGPoint& point, const CGSize& area)
{
    const std::vector<SystemScreen>& screens = SystemScreensUp();
    // The whole stack is searched for banners first, so a banner takes its touches even when a
    // modal screen went up after it. The search runs backwards because the last screen is the top
    // one.
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
    {
        if (screen->content.kind == kSystemScreenNotificationBanner &&
            Contains(LayoutSystemScreen(screen->content, area).touchArea, point))
            return screen->id;
    }
    for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen)
    {
        // The point does not matter here: a modal screen also takes the touches that miss its
        // controls.
        if (screen->content.kind != kSystemScreenNotificationBanner)
            return screen->id;
    }
    return 0;
}

// The pointer leads into the stack's own vector, so use it only until a screen goes up or down.
const SystemScreen* Find(int id)
{
    for (const SystemScreen& screen : SystemScreensUp())
    {
        if (screen.id == id)
            return &screen;
    }
    return nullptr;
}

// The index of the control at point, -1 for none.
int ControlAt(const SystemScreenLayout& layout, const CGPoint& point)
{
    for (size_t i = 0; i < layout.controls.size(); ++i)
    {
        if (Contains(layout.controls[i].frame, point))
            return int(i);
    }
    return -1;
}

class SystemScreensView : public UIView
{
public:
    SystemScreensView() : UIView(CGRect()) {}
    bool TakesTouches() const override { return true; }

    void Begin(const CGPoint& point, const CGSize& area)
    {
        // Has to run before TouchesBegan for the same touch, which takes the screen and the area
        // from here.
        m_PendingScreen = ScreenAt(point, area);
        m_PendingArea = area;
    }

    void TouchesBegan(const UITouchSet& touches, const UIEvent&) override
    {
        for (const UITouch* touch : touches)
        {
            Press press;
            press.screen = m_PendingScreen;
            press.area = m_PendingArea;
            press.start = touch->location;
            // When the screen is already gone the control stays -1, and the lift does nothing.
            if (const SystemScreen* screen = Find(press.screen))
            {
                press.control = ControlAt(LayoutSystemScreen(screen->content, press.area), touch->location);
                press.startScroll = screen->content.scroll;
            }
            m_Presses[touch] = press;
        }
    }
    void TouchesMoved(const UITouchSet& touches, const UIEvent&) override
    {
        for (const UITouch* touch : touches)
        {
            auto found = m_Presses.find(touch);
            const SystemScreen* screen = found != m_Presses.end() ? Find(found->second.screen) : nullptr;
            if (screen == nullptr || screen->content.kind != kSystemScreenPhotoPicker)
                continue;
            Press& press = found->second;
            const float moved = touch->location.y - press.start.y;
            // A drag on the grid scrolls it, and is no tap.
            if (!press.scrolling && std::fabs(moved) < kScrollSlop)
                continue;
            // Stays set until the touch ends: coming back within the slop goes on scrolling and
            // does not make it a tap again.
            press.scrolling = true;
            press.control = -1;
            SystemScreenContent content = screen->content;
            const float limit = SystemScreenScrollLimit(content, press.area);
            // Counted from where the touch began, not from the last move. From a scroll of 40, a
            // finger 30 points up gives 40 + 30 = 70, and one 60 points down gives -20, held at 0.
            content.scroll = std::min(std::max(press.startScroll - moved, 0.0f), limit);
            UpdateSystemScreen(press.screen, content);
        }
    }
    void TouchesEnded(const UITouchSet& touches, const UIEvent&) override
    {
        for (const UITouch* touch : touches)
        {
            auto found = m_Presses.find(touch);
            if (found == m_Presses.end())
                continue;
            // Copied out before the erase, which ends the map's entry.
            const Press press = found->second;
            m_Presses.erase(found);
            const SystemScreen* screen = Find(press.screen);
            if (screen == nullptr || press.control < 0)
                continue;
            // Lifted on the control it went down on, as UIKit's buttons fire.
            const SystemScreenLayout layout = LayoutSystemScreen(screen->content, press.area);
            if (ControlAt(layout, touch->location) != press.control)
                continue;
            AnswerSystemScreen(press.screen, layout.controls[size_t(press.control)].tap);
        }
    }
    void TouchesCancelled(const UITouchSet& touches, const UIEvent&) override
    {
        for (const UITouch* touch : touches)
            m_Presses.erase(touch);
    }

private:
    struct Press
    {
        int screen = 0;
        int control = -1;
        CGSize area;
        CGPoint start;
        float startScroll = 0.0f;
        bool scrolling = false;
    };
    std::map<const UITouch*, Press> m_Presses;
    int m_PendingScreen = 0;
    CGSize m_PendingArea;
};

SystemScreensView& TheView()
{
    // Never deleted, so the pointer SystemScreenTouchView hands out stays good until the process
    // ends.
    static SystemScreensView* view = new SystemScreensView();
    return *view;
}
} // namespace

UIView* SystemScreenTouchView(const CGPoint& point, const CGSize& area)
{
    if (ScreenAt(point, area) == 0)
        return nullptr;
    TheView().Begin(point, area);
    return &TheView();
}
