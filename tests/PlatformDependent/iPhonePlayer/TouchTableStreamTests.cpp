// The touch table against a plain table that walks every slot for every
// touch, on random touch streams: the table's shortcuts (the search cursor,
// the release once a frame, the stale check skipped for unchanged event
// touches) must give the same touches, phases, positions, deltas and stale
// errors, bit for bit.
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

namespace
{
// The table's rules written out directly, each a walk over the slots.
class PlainTouchTable
{
public:
    PlainTouchTable()
    {
        for (int i = 0; i < TouchTable::kMaxTouches; ++i)
        {
            m_Slots[i] = Slot();
            m_Slots[i].record.id = i;
            m_Slots[i].record.phase = kUITouchPhaseCancelled;
        }
    }

    void Update(const UITouchSet& changed, const UITouchSet& all, unsigned frame,
                const TouchTable::ScreenTransform& screen)
    {
        for (Slot& slot : m_Slots)
        {
            if (slot.frame < frame && (slot.touch == nullptr || !IsActive(slot)))
                slot.touch = nullptr;
        }
        for (const UITouch* touch : changed)
        {
            Slot* found = nullptr;
            for (Slot& slot : m_Slots)
            {
                if (slot.touch == touch && slot.deferredEnd == 0 &&
                    (slot.frame < frame || (slot.frame == frame && IsActive(slot))))
                {
                    found = &slot;
                    break;
                }
            }
            for (int i = 0; found == nullptr && i < TouchTable::kMaxTouches; ++i)
            {
                if (m_Slots[i].touch == nullptr)
                {
                    found = &m_Slots[i];
                    found->touch = touch;
                }
            }
            if (found != nullptr)
                Write(*found, *touch, frame, screen);
        }
        for (Slot& slot : m_Slots)
        {
            if (!IsActive(slot) || slot.deferredEnd != 0 ||
                std::find(all.begin(), all.end(), slot.touch) != all.end())
                continue;
            slot.record.phase = kUITouchPhaseCancelled;
            slot.record.deltaPos = Vector2f(0.0f, 0.0f);
            slot.frame = frame;
            ++staleErrors;
        }
    }

    void EndFrame(unsigned frame)
    {
        for (Slot& slot : m_Slots)
        {
            if (!IsActive(slot) || slot.frame >= frame)
                continue;
            slot.record.phase = slot.deferredEnd != 0 ? slot.deferredEnd : int(kUITouchPhaseStationary);
            slot.deferredEnd = 0;
            slot.frame = frame;
            slot.record.deltaPos = Vector2f(0.0f, 0.0f);
        }
    }

    std::vector<Touch> Visible(unsigned frame) const
    {
        std::vector<Touch> touches;
        for (const Slot& slot : m_Slots)
        {
            if (slot.touch != nullptr && slot.frame + 1 == frame)
                touches.push_back(slot.record);
        }
        return touches;
    }

    std::vector<Vector2f> ActivePositions() const
    {
        std::vector<Vector2f> positions;
        for (const Slot& slot : m_Slots)
        {
            if (IsActive(slot))
                positions.push_back(slot.record.pos);
        }
        return positions;
    }

    size_t staleErrors = 0;

private:
    struct Slot
    {
        Touch record = Touch();
        const UITouch* touch = nullptr;
        unsigned frame = 0;
        float lastTimestamp = 0.0f;
        int deferredEnd = 0;
    };

    static bool IsActive(const Slot& slot)
    {
        return slot.touch != nullptr && slot.record.phase != kUITouchPhaseEnded &&
               slot.record.phase != kUITouchPhaseCancelled;
    }

    static Vector2f ToScreen(const CGPoint& point, const TouchTable::ScreenTransform& screen)
    {
        return Vector2f(point.x * screen.contentScale, screen.screenHeight - point.y * screen.contentScale);
    }

    static void Write(Slot& slot, const UITouch& touch, unsigned frame, const TouchTable::ScreenTransform& screen)
    {
        Touch& record = slot.record;
        const int phase = touch.phase;
        if (phase == kUITouchPhaseBegan || slot.frame < frame)
        {
            if (phase == kUITouchPhaseBegan)
                slot.lastTimestamp = float(touch.timestamp);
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

    Slot m_Slots[TouchTable::kMaxTouches];
};

bool SameBits(const Touch& a, const Touch& b)
{
    return std::memcmp(&a, &b, sizeof(Touch)) == 0;
}

// Fingers on a screen: touch objects are reused once their finger is up (or
// lost), sometimes within the same frame; events change one finger or
// several; the event's touches stay one set while the same fingers are down,
// and now and then come in another order, miss a finger without an event,
// miss a changed touch, fall behind the fingers, or hold more than 16.
class RandomStream
{
public:
    explicit RandomStream(unsigned seed) : m_Random(seed) {}

    // One handler call; false when the stream chose to end the frame.
    bool Next(UITouchSet* changed, UITouchSet* all)
    {
        if (Chance(12))
            return false;
        if (!m_Down.empty() && Chance(40))
        {
            // Gone without an event of its own.
            const size_t lost = Pick(m_Down.size());
            m_Free.push_back(m_Down[lost]);
            m_Down.erase(m_Down.begin() + long(lost));
        }
        if (Chance(20))
            std::shuffle(m_Down.begin(), m_Down.end(), m_Random);

        std::vector<UITouch*> finishing;
        *changed = UITouchSet();
        const size_t count = m_Down.empty() || Chance(4) ? 1 : 1 + Pick(std::min<size_t>(m_Down.size(), 4));
        for (size_t n = 0; n < count; ++n)
        {
            if (m_Down.size() < 18 && (m_Down.empty() || Chance(6)))
            {
                UITouch* touch = NewTouch();
                touch->phase = kUITouchPhaseBegan;
                touch->location = CGPoint{float(Pick(320)), float(Pick(480))};
                touch->previousLocation = touch->location;
                touch->tapCount = 1 + int(Pick(3));
                Stamp(touch);
                m_Down.push_back(touch);
                changed->push_back(touch);
                continue;
            }
            UITouch* touch = m_Down[Pick(m_Down.size())];
            if (std::find(changed->begin(), changed->end(), touch) != changed->end())
                continue;
            const size_t kind = Pick(10);
            touch->previousLocation = touch->location;
            if (kind < 6)
            {
                touch->phase = kUITouchPhaseMoved;
                touch->location.x += float(int(Pick(21)) - 10) * 0.37f;
                touch->location.y += float(int(Pick(21)) - 10) * 0.53f;
            }
            else if (kind < 7)
            {
                touch->phase = kUITouchPhaseStationary;
            }
            else
            {
                touch->phase = kind < 9 ? kUITouchPhaseEnded : kUITouchPhaseCancelled;
                finishing.push_back(touch);
            }
            Stamp(touch);
            changed->push_back(touch);
        }
        // The event's touches stay one set while the fingers down do, as a
        // host hands the same set to handler after handler.
        // Now and then the set falls behind the fingers for an event.
        const bool changedDown = m_Down != m_LastDown;
        if ((changedDown && !Chance(8)) || Chance(30))
        {
            *all = UITouchSet();
            for (const UITouch* touch : m_Down)
                all->push_back(touch);
            m_LastDown = m_Down;
        }
        if (Chance(25))
        {
            // A changed touch missing from the event's touches.
            const UITouch* missing = (*changed)[Pick(changed->size())];
            UITouchSet without;
            for (const UITouch* touch : *all)
            {
                if (touch != missing)
                    without.push_back(touch);
            }
            *all = without;
            m_LastDown.clear();
        }
        for (UITouch* touch : finishing)
        {
            m_Down.erase(std::find(m_Down.begin(), m_Down.end(), touch));
            m_Free.push_back(touch);
        }
        return true;
    }

private:
    bool Chance(unsigned oneIn) { return m_Random() % oneIn == 0; }
    size_t Pick(size_t count) { return size_t(m_Random() % count); }

    UITouch* NewTouch()
    {
        if (!m_Free.empty() && Chance(2))
        {
            UITouch* touch = m_Free.front();
            m_Free.pop_front();
            return touch;
        }
        m_Objects.emplace_back();
        return &m_Objects.back();
    }

    // Mostly forward, sometimes back or below zero.
    void Stamp(UITouch* touch)
    {
        m_Time += Chance(10) ? -0.05 : 0.001 * double(Pick(40));
        touch->timestamp = Chance(50) ? -m_Time : m_Time;
    }

    std::mt19937 m_Random;
    std::deque<UITouch> m_Objects;
    std::deque<UITouch*> m_Free;
    std::vector<UITouch*> m_Down;
    // The fingers the last set of event touches was made of.
    std::vector<UITouch*> m_LastDown;
    double m_Time = 1.0;
};

TEST(TouchTableTest, RandomStreamsMatchTheSlotBySlotRules)
{
    LogCapture log;
    const TouchTable::ScreenTransform screen = {2.0f, 960.0f};
    for (unsigned seed = 1; seed <= 300; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        RandomStream stream(seed);
        TouchTable table;
        PlainTouchTable plain;
        log.Clear();
        unsigned frame = 1;
        UITouchSet changed;
        UITouchSet all;
        for (int call = 0; call < 600; ++call)
        {
            if (stream.Next(&changed, &all))
            {
                table.Update(changed, all, frame, screen);
                plain.Update(changed, all, frame, screen);
            }
            else
            {
                table.EndFrame(frame);
                plain.EndFrame(frame);
                ++frame;
            }
            // What scripts see now, and what they will see of this frame.
            for (unsigned seen = frame; seen <= frame + 1; ++seen)
            {
                const std::vector<Touch> expected = plain.Visible(seen);
                ASSERT_EQ(int(expected.size()), table.GetVisibleCount(seen)) << "call " << call;
                for (size_t i = 0; i < expected.size(); ++i)
                {
                    Touch touch;
                    ASSERT_TRUE(table.GetVisible(seen, int(i), &touch));
                    ASSERT_TRUE(SameBits(expected[i], touch)) << "call " << call << ", touch " << i;
                }
            }
            const std::vector<Vector2f> positions = plain.ActivePositions();
            Vector2f actual[TouchTable::kMaxTouches];
            ASSERT_EQ(int(positions.size()), table.GetActivePositions(actual)) << "call " << call;
            ASSERT_TRUE(std::equal(positions.begin(), positions.end(), actual)) << "call " << call;
            ASSERT_EQ(plain.staleErrors, log.CountContaining("Stale touch detected!")) << "call " << call;
        }
    }
}
} // namespace
