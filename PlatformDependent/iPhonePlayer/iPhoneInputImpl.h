#pragma once
// The touch table: 16 slots filled from the GL view's touch handlers, read by
// scripts frame by frame. Positions are pixels with the origin at the bottom
// left of the screen; movement and time add up between frames; a touch that
// began and ended between two frames shows as began in one frame and as
// ended in the next; unchanged touches turn stationary; ended and cancelled
// touches are seen for one frame and then freed; a touch the system dropped
// without an event is cancelled. Main thread only.

#include "Platform/uikit/UITouch.h"
#include "Runtime/Math/Vector2.h"

// What scripts get for one touch.
struct Touch
{
    int id;
    // [Units: pixels] x from the left, y from the bottom.
    Vector2f pos;
    Vector2f deltaPos;
    // [Units: seconds] never negative.
    float deltaTime;
    int tapCount;
    // A UITouchPhase.
    int phase;
};

class TouchTable
{
public:
    enum { kMaxTouches = 16 };

    // How a view's points become screen pixels.
    struct ScreenTransform
    {
        // Pixels per point of the GL view.
        float contentScale;
        // [Units: pixels]
        float screenHeight;
    };

    TouchTable() { Reset(); }

    // Every slot cancelled and free.
    void Reset();
    // One touch handler's event: the changed touches and all of the event's.
    // frame is the input frame counter.
    void Update(const UITouchSet& changed, const UITouchSet& all, unsigned frame, const ScreenTransform& screen);
    // Ends the touch frame `frame` (the counter before it advances): deferred
    // ends take effect, untouched slots turn stationary.
    void EndFrame(unsigned frame);

    // The slots written in frame - 1, where frame is the counter now.
    int GetVisibleCount(unsigned frame) const;
    // The index-th visible slot in slot order; false when there are fewer.
    bool GetVisible(unsigned frame, int index, Touch* touch) const;
    // Every visible slot's record in slot order, in one pass; returns how
    // many. The pointers hold until the table next changes.
    int GetVisibleTouches(unsigned frame, const Touch* touches[kMaxTouches]) const;
    // Slots holding a touch that has neither ended nor been cancelled.
    int GetActiveCount() const;
    // The active slots' positions in slot order, at most kMaxTouches.
    int GetActivePositions(Vector2f* positions) const;

private:
    struct Slot
    {
        Touch record;
        const UITouch* touch;
        unsigned frame;
        float lastTimestamp;
        // 0, or the ended or cancelled phase of a touch that began in the
        // same frame.
        int deferredEnd;
    };

    static bool IsActive(const Slot& slot)
    {
        return slot.touch != nullptr && slot.record.phase != kUITouchPhaseEnded &&
               slot.record.phase != kUITouchPhaseCancelled;
    }
    // Slots the stale check looks at.
    static bool IsChecked(const Slot& slot) { return IsActive(slot) && slot.deferredEnd == 0; }
    static bool IsVisible(const Slot& slot, unsigned frame) { return slot.touch != nullptr && slot.frame + 1 == frame; }
    // Whether a slot holding a touch takes the touch's update in `frame`: a
    // slot that finished in the frame stays as it is, to be seen ended.
    static bool CanTake(const Slot& slot, unsigned frame)
    {
        return slot.deferredEnd == 0 && (slot.frame < frame || (slot.frame == frame && IsActive(slot)));
    }
    Slot* FindSlot(const UITouch* touch, unsigned frame);
    void UpdateSlot(Slot& slot, const UITouch& touch, unsigned frame, const ScreenTransform& screen);
    void ReleaseFinishedSlots(unsigned frame);
    bool HoldsATouchTwice() const;
    // Whether `all` holds the touches of the last stale check, in order.
    bool IsLastCheckedEvent(const UITouchSet& all) const;
    void CancelStaleSlots(const UITouchSet& all, unsigned frame);

    Slot m_Slots[kMaxTouches];

    // Fingers report in the same order event after event, so the search for
    // a touch's slot starts after the slot found last. That finds the same
    // slot as a search from the first while no two slots hold one touch.
    int m_SearchStart;
    // Two slots may hold one touch (one finished in this frame, its touch
    // object began again); the search then starts from the first slot.
    bool m_SharedTouch;

    // Handlers run many times a frame with the same event touches, so the
    // two walks over every slot are skipped when they cannot change
    // anything. Finished slots are released once a frame: nothing finishes
    // in a frame without being stamped with it.
    unsigned m_ReleasedFrame;
    // The event touches the last stale check found every checked slot
    // among; valid while no slot has joined the checked ones since.
    const UITouch* m_CheckedTouches[kMaxTouches];
    size_t m_CheckedCount;
    bool m_CheckHolds;
};

// The host's table (iPhoneInput.h reaches it through its entries).
TouchTable& GetTouchTable();
