/*
 * Holds the touch table's walks over its slots: finding, freeing and cancelling them for the
 * inline Update, closing a frame, and reading the result. A slot's touch pointer, phase and frame
 * stamp together decide whether it is free, active or visible. A touch that ended in frame 7 is
 * seen while the counter is 8, until the first Update of frame 8 frees its slot.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>

namespace
{
// Slots usually hold the event's touches in the event's own order, so each
// search starts where the previous one ended: the stale check then costs one
// compare per slot instead of a walk over the event.
class EventTouchCursor
{
public:
    explicit EventTouchCursor(const UITouchSet& touches)
        : m_Touches(touches)
    {
    }

    // The walk wraps around: with three touches and m_Next at 2 it tries 2, 0, 1. A miss leaves
    // m_Next alone, and an empty set answers false.
    bool Contains(const UITouch* touch)
    {
        const size_t count = m_Touches.size();
        for (size_t step = 0, at = m_Next; step < count; ++step, at = at + 1 == count ? 0 : at + 1)
        {
            if (m_Touches[at] == touch)
            {
                m_Next = at + 1 == count ? 0 : at + 1;
                return true;
            }
        }
        return false;
    }

private:
    const UITouchSet& m_Touches;
    size_t m_Next = 0;
};
} // namespace

void TouchTable::Reset()
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_Slots[i];
        slot.record = Touch();
        // Nothing later writes the id, so a touch's id is its slot's index, 0 to 15.
        slot.record.id = i;
        slot.record.phase = kUITouchPhaseCancelled;
        slot.touch = nullptr;
        slot.frame = 0;
        slot.lastTimestamp = 0.0f;
        slot.deferredEnd = 0;
    }
    m_ReleasedFrame = 0;
    m_SearchStart = 0;
    m_CheckedStamp = kNoStamp;
}

// Looks first for a slot already holding the touch that can take the update, then for a free one.
// A touch object reused in the frame it ended thus gets a second slot, and the ended one stays to
// be seen. With all 16 slots taken the answer is null and Update drops the touch. The index mask
// needs kMaxTouches to be a power of two.
TouchTable::Slot* TouchTable::FindSlot(const UITouch* touch, unsigned frame)
{
    for (unsigned step = 0, at = m_SearchStart; step < kMaxTouches; ++step, at = (at + 1) & (kMaxTouches - 1))
    {
        Slot& slot = m_Slots[at];
        if (slot.touch == touch && CanTake(slot, frame))
        {
            m_SearchStart = (at + 1) & (kMaxTouches - 1);
            return &slot;
        }
    }
    for (int i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.touch == nullptr)
        {
            slot.touch = touch;
            // The only way a slot joins the checked ones: a slot that can
            // take a touch is active without a deferred end already.
            m_CheckedStamp = kNoStamp;
            m_SearchStart = (i + 1) & (kMaxTouches - 1);
            return &slot;
        }
    }
    return nullptr;
}

void TouchTable::ReleaseFinishedSlots(unsigned frame)
{
    m_ReleasedFrame = frame;
    for (Slot& slot : m_Slots)
    {
        // Slots finished in this very frame keep their touch, since scripts have yet to see them.
        if (slot.frame < frame && (slot.touch == nullptr || !IsActive(slot)))
            slot.touch = nullptr;
    }
}

void TouchTable::CancelStaleSlots(const UITouchSet& all, unsigned frame)
{
    EventTouchCursor inEvent(all);
    for (Slot& slot : m_Slots)
    {
        // A slot with a deferred end is passed over: its touch may rightly be gone from the event,
        // and EndFrame will finish it.
        if (!IsChecked(slot) || inEvent.Contains(slot.touch))
            continue;
        // Seen cancelled for one frame, as an ended touch is.
        slot.record.phase = kUITouchPhaseCancelled;
        slot.record.deltaPos = Vector2f(0.0f, 0.0f);
        slot.frame = frame;
        ErrorString("Stale touch detected!");
    }

    m_CheckedStamp = all.Stamp();
}

// A touch that began and ended in frame 7 is stamped 7, so EndFrame(7) skips it and scripts see it
// begin. EndFrame(8) then applies the deferred end and stamps it 8, to be seen ended next.
void TouchTable::EndFrame(unsigned frame)
{
    for (Slot& slot : m_Slots)
    {
        // Restamping a finished slot would show its end for a second frame.
        if (!IsActive(slot) || slot.frame >= frame)
            continue;
        if (slot.deferredEnd != 0)
        {
            slot.record.phase = slot.deferredEnd;
            slot.deferredEnd = 0;
        }
        else
        {
            slot.record.phase = kUITouchPhaseStationary;
        }
        slot.frame = frame;
        slot.record.deltaPos = Vector2f(0.0f, 0.0f);
    }
}

int TouchTable::GetVisibleCount(unsigned frame) const
{
    int count = 0;
    for (const Slot& slot : m_Slots)
        count += IsVisible(slot, frame) ? 1 : 0;
    return count;
}

bool TouchTable::GetVisible(unsigned frame, int index, Touch* touch) const
{
    if (index < 0)
        return false;
    for (const Slot& slot : m_Slots)
    {
        if (!IsVisible(slot, frame))
            continue;
        // The index counts visible slots, not slot numbers: with slots 0 and 3 visible, index 1
        // gives slot 3. The output is written only on success.
        if (index-- == 0)
        {
            *touch = slot.record;
            return true;
        }
    }
    return false;
}

int TouchTable::GetVisibleTouches(unsigned frame, const Touch* touches[kMaxTouches]) const
{
    int count = 0;
    for (const Slot& slot : m_Slots)
    {
        if (IsVisible(slot, frame))
            touches[count++] = &slot.record;
    }
    return count;
}

// No frame test here, so the count changes as soon as a handler runs, ahead of GetVisibleCount.
int TouchTable::GetActiveCount() const
{
    int count = 0;
    for (const Slot& slot : m_Slots)
        count += IsActive(slot) ? 1 : 0;
    return count;
}

// Writes without a bound check; the caller's array needs room for kMaxTouches positions.
int TouchTable::GetActivePositions(Vector2f* positions) const
{
    int count = 0;
    for (const Slot& slot : m_Slots)
    {
        if (IsActive(slot))
            positions[count++] = slot.record.pos;
    }
    return count;
}

TouchTable& GetTouchTable()
{
    static TouchTable table;
    return table;
}
