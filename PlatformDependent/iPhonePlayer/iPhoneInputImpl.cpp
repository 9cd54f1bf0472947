#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
Vector2f ToScreen(const CGPoint& point, const TouchTable::ScreenTransform& screen)
{
    return Vector2f(point.x * screen.contentScale, screen.screenHeight - point.y * screen.contentScale);
}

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
        slot.record.id = i;
        slot.record.phase = kUITouchPhaseCancelled;
        slot.touch = nullptr;
        slot.frame = 0;
        slot.lastTimestamp = 0.0f;
        slot.deferredEnd = 0;
    }
    m_ReleasedFrame = 0;
    m_SearchStart = 0;
    m_SharedTouch = false;
    m_CheckedCount = 0;
    m_CheckHolds = false;
}

TouchTable::Slot* TouchTable::FindSlot(const UITouch* touch, unsigned frame)
{
    bool held = false;
    int at = m_SharedTouch ? 0 : m_SearchStart;
    for (int step = 0; step < kMaxTouches; ++step, at = (at + 1) % kMaxTouches)
    {
        Slot& slot = m_Slots[at];
        if (slot.touch != touch)
            continue;
        held = true;
        if (CanTake(slot, frame))
        {
            m_SearchStart = (at + 1) % kMaxTouches;
            return &slot;
        }
    }
    for (int i = 0; i < kMaxTouches; ++i)
    {
        Slot& slot = m_Slots[i];
        if (slot.touch == nullptr)
        {
            slot.touch = touch;
            m_CheckHolds = false;
            m_SharedTouch = m_SharedTouch || held;
            m_SearchStart = (i + 1) % kMaxTouches;
            return &slot;
        }
    }
    return nullptr;
}

void TouchTable::Update(const UITouchSet& changed, const UITouchSet& all, unsigned frame,
                        const ScreenTransform& screen)
{
    if (frame != m_ReleasedFrame)
        ReleaseFinishedSlots(frame);
    for (const UITouch* touch : changed)
    {
        // Usually the slot after the last one found holds the touch.
        Slot* slot = &m_Slots[m_SearchStart];
        if (!m_SharedTouch && slot->touch == touch && CanTake(*slot, frame))
            m_SearchStart = (m_SearchStart + 1) % kMaxTouches;
        else if ((slot = FindSlot(touch, frame)) == nullptr)
            continue;
        const bool wasChecked = IsChecked(*slot);
        UpdateSlot(*slot, *touch, frame, screen);
        if (!wasChecked && IsChecked(*slot))
            m_CheckHolds = false;
    }
    if (!m_CheckHolds || !IsLastCheckedEvent(all))
        CancelStaleSlots(all, frame);
}

inline bool TouchTable::IsLastCheckedEvent(const UITouchSet& all) const
{
    const size_t count = all.size();
    if (count != m_CheckedCount)
        return false;
    const UITouch* const* touches = all.data();
    size_t i = 0;
#if defined(__SSE2__)
    // Two touches a compare, no early exit.
    __m128i differ = _mm_setzero_si128();
#pragma GCC unroll 8
    for (; i + 2 <= count; i += 2)
    {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(touches + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m_CheckedTouches + i));
        differ = _mm_or_si128(differ, _mm_xor_si128(a, b));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(differ, _mm_setzero_si128())) != 0xFFFF)
        return false;
#endif
    for (; i < count; ++i)
    {
        if (touches[i] != m_CheckedTouches[i])
            return false;
    }
    return true;
}

void TouchTable::ReleaseFinishedSlots(unsigned frame)
{
    m_ReleasedFrame = frame;
    for (Slot& slot : m_Slots)
    {
        if (slot.frame < frame && (slot.touch == nullptr || !IsActive(slot)))
            slot.touch = nullptr;
    }
    if (m_SharedTouch)
        m_SharedTouch = HoldsATouchTwice();
}

bool TouchTable::HoldsATouchTwice() const
{
    for (int i = 0; i < kMaxTouches; ++i)
    {
        for (int j = i + 1; j < kMaxTouches; ++j)
        {
            if (m_Slots[i].touch != nullptr && m_Slots[i].touch == m_Slots[j].touch)
                return true;
        }
    }
    return false;
}

void TouchTable::CancelStaleSlots(const UITouchSet& all, unsigned frame)
{
    EventTouchCursor inEvent(all);
    for (Slot& slot : m_Slots)
    {
        if (!IsChecked(slot) || inEvent.Contains(slot.touch))
            continue;
        // Seen cancelled for one frame, as an ended touch is.
        slot.record.phase = kUITouchPhaseCancelled;
        slot.record.deltaPos = Vector2f(0.0f, 0.0f);
        slot.frame = frame;
        ErrorString("Stale touch detected!");
    }

    m_CheckHolds = all.size() <= kMaxTouches;
    if (m_CheckHolds)
    {
        std::copy(all.begin(), all.end(), m_CheckedTouches);
        m_CheckedCount = all.size();
    }
}

inline void TouchTable::UpdateSlot(Slot& slot, const UITouch& touch, unsigned frame, const ScreenTransform& screen)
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
    else if (phase == kUITouchPhaseEnded || phase == kUITouchPhaseCancelled)
    {
        if (record.phase == kUITouchPhaseBegan)
            slot.deferredEnd = phase;
        else
            record.phase = phase;
    }
    else if (phase == kUITouchPhaseMoved && record.phase == kUITouchPhaseStationary)
    {
        record.phase = kUITouchPhaseMoved;
    }

    const Vector2f previous = ToScreen(touch.previousLocation, screen);
    record.pos = ToScreen(touch.location, screen);
    record.deltaPos += record.pos;
    record.deltaPos -= previous;
    record.tapCount = touch.tapCount;

    const float dt = std::max(0.0f, float(touch.timestamp - slot.lastTimestamp));
    record.deltaTime = std::max(0.0f, record.deltaTime + dt);
    slot.frame = frame;
    slot.lastTimestamp = std::max(0.0f, float(touch.timestamp));
}

void TouchTable::EndFrame(unsigned frame)
{
    for (Slot& slot : m_Slots)
    {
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

int TouchTable::GetActiveCount() const
{
    int count = 0;
    for (const Slot& slot : m_Slots)
        count += IsActive(slot) ? 1 : 0;
    return count;
}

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
