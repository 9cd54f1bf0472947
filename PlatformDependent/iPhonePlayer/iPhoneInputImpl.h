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

#include <algorithm>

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
        // A slot is 64 bytes, so that finding one is a shift.
        char padding[64 - sizeof(Touch) - sizeof(const UITouch*) - 3 * sizeof(int)];
    };
    static_assert(sizeof(Slot) == 64, "a slot is 64 bytes");

    static bool IsFinishedPhase(int phase) { return unsigned(phase - kUITouchPhaseEnded) <= 1u; }
    static bool IsActive(const Slot& slot) { return slot.touch != nullptr && !IsFinishedPhase(slot.record.phase); }
    // Slots the stale check looks at.
    static bool IsChecked(const Slot& slot) { return IsActive(slot) && slot.deferredEnd == 0; }
    static bool IsVisible(const Slot& slot, unsigned frame) { return slot.touch != nullptr && slot.frame + 1 == frame; }
    // Whether a slot holding a touch takes the touch's update in `frame`: a
    // slot that finished in the frame stays as it is, to be seen ended.
    static bool CanTake(const Slot& slot, unsigned frame)
    {
        return slot.deferredEnd == 0 && (slot.frame < frame || (slot.frame == frame && IsActive(slot)));
    }
    // Moved again in the frame it was written in, the most usual update:
    // that needs only the phase made moved (from moved or stationary; a
    // deferred end only waits on a began phase) and the move added.
    static bool IsMovedAgain(const Slot& slot, const UITouch& touch, unsigned frame)
    {
        return touch.phase == kUITouchPhaseMoved && slot.frame == frame &&
               unsigned(slot.record.phase - kUITouchPhaseMoved) <= 1u;
    }
    // std::max(0.0f, x), NaN to 0 as well; one maximum instruction where the
    // compiler would compare and branch.
    static float NonNegative(float x)
    {
#if defined(__SSE__)
        // Written out: the intrinsics' zeroed upper lanes cost two moves.
        asm("maxss %1, %0" : "+x"(x) : "x"(0.0f));
        return x;
#else
        return x > 0.0f ? x : 0.0f;
#endif
    }
    static Vector2f ToScreen(const CGPoint& point, const ScreenTransform& screen)
    {
        return Vector2f(point.x * screen.contentScale, screen.screenHeight - point.y * screen.contentScale);
    }
    Slot* FindSlot(const UITouch* touch, unsigned frame);
    void UpdateSlot(Slot& slot, const UITouch& touch, unsigned frame, const ScreenTransform& screen);
    // What every update adds: position, movement, taps and time.
    void AddMove(Slot& slot, const UITouch& touch, const ScreenTransform& screen);
    void ReleaseFinishedSlots(unsigned frame);
    void CancelStaleSlots(const UITouchSet& all, unsigned frame);

    Slot m_Slots[kMaxTouches];

    // Fingers report in the same order event after event, so the search for
    // a touch's slot starts after the slot found last. Where it starts does
    // not change what it finds: two slots may hold one touch (one finished,
    // its touch object began again), but only one of them can take it.
    unsigned m_SearchStart;

    // Handlers run many times a frame with the same event touches, so the
    // two walks over every slot are skipped when they cannot change
    // anything. Finished slots are released once a frame: nothing finishes
    // in a frame without being stamped with it.
    unsigned m_ReleasedFrame;
    // The stamp of the event touches the last stale check found every
    // checked slot among, while no slot has joined the checked ones since;
    // else kNoStamp, which no set has.
    uint64_t m_CheckedStamp;
    static const uint64_t kNoStamp = 0;
};

// Handlers run many times a frame: what each runs is here, inline; the walks
// over the slots are in the source file. Forced inline: called, the handler
// saves and restores six registers around the work, some 50 instructions
// for a touch moved again (TouchFrameBench, one-touch events: 120 a call
// before).
inline __attribute__((always_inline)) void TouchTable::Update(const UITouchSet& changed, const UITouchSet& all,
                                                              unsigned frame, const ScreenTransform& screen)
{
    if (frame != m_ReleasedFrame)
        ReleaseFinishedSlots(frame);
    for (const UITouch* touch : changed)
    {
        // Usually the slot after the last one found holds the touch.
        Slot* slot = &m_Slots[m_SearchStart];
        // Laid out straight through: the other paths jump.
        if (__builtin_expect(slot->touch == touch && IsMovedAgain(*slot, *touch, frame), 1))
        {
            m_SearchStart = (m_SearchStart + 1) & (kMaxTouches - 1);
            slot->record.phase = kUITouchPhaseMoved;
            AddMove(*slot, *touch, screen);
            continue;
        }
        // Enough for CanTake; the search decides the rest.
        if (slot->touch == touch && slot->deferredEnd == 0 && !IsFinishedPhase(slot->record.phase))
            m_SearchStart = (m_SearchStart + 1) & (kMaxTouches - 1);
        else if ((slot = FindSlot(touch, frame)) == nullptr)
            continue;
        UpdateSlot(*slot, *touch, frame, screen);
    }
    if (all.Stamp() != m_CheckedStamp)
        CancelStaleSlots(all, frame);
}

inline __attribute__((always_inline)) void TouchTable::UpdateSlot(Slot& slot, const UITouch& touch, unsigned frame,
                                                                  const ScreenTransform& screen)
{
    Touch& record = slot.record;
    const int phase = touch.phase;
    if (phase == kUITouchPhaseBegan)
    {
        slot.lastTimestamp = float(touch.timestamp);
        record.deltaPos = Vector2f(0.0f, 0.0f);
        record.deltaTime = 0.0f;
        record.tapCount = 0;
        record.phase = kUITouchPhaseBegan;
        slot.deferredEnd = 0;
    }
    else if (slot.frame < frame)
    {
        record.deltaPos = Vector2f(0.0f, 0.0f);
        record.deltaTime = 0.0f;
        record.tapCount = 0;
        record.phase = phase;
        slot.deferredEnd = 0;
    }
    else if (phase == kUITouchPhaseMoved)
    {
        if (record.phase == kUITouchPhaseStationary)
            record.phase = kUITouchPhaseMoved;
    }
    else if (IsFinishedPhase(phase))
    {
        if (record.phase == kUITouchPhaseBegan)
            slot.deferredEnd = phase;
        else
            record.phase = phase;
    }
    slot.frame = frame;
    AddMove(slot, touch, screen);
}

inline __attribute__((always_inline)) void TouchTable::AddMove(Slot& slot, const UITouch& touch,
                                                               const ScreenTransform& screen)
{
    // Everything read before anything is written: the compiler cannot tell
    // the touch from the slot, and would read the touch and the position
    // back after each store.
    const Vector2f pos = ToScreen(touch.location, screen);
    const Vector2f previous = ToScreen(touch.previousLocation, screen);
    const int tapCount = touch.tapCount;
    const double timestamp = touch.timestamp;
    Touch& record = slot.record;
    const Vector2f deltaPos = record.deltaPos + pos - previous;
    const float dt = NonNegative(float(timestamp - slot.lastTimestamp));
    const float deltaTime = NonNegative(record.deltaTime + dt);

    record.pos = pos;
    record.deltaPos = deltaPos;
    record.tapCount = tapCount;
    record.deltaTime = deltaTime;
    slot.lastTimestamp = NonNegative(float(timestamp));
}

// The host's table (iPhoneInput.h reaches it through its entries).
TouchTable& GetTouchTable();
