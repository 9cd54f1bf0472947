#pragma once
// Touches as UIKit hands them to a view: one object per finger for as long
// as it is down, updated in place, and the event's sets of touches. Whoever
// delivers touches owns the objects; a view's handlers only read them while
// they run. Main thread only.

#include "Platform/uikit/CGGeometry.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class UIView;

enum UITouchPhase
{
    kUITouchPhaseBegan = 0,
    kUITouchPhaseMoved = 1,
    kUITouchPhaseStationary = 2,
    kUITouchPhaseEnded = 3,
    kUITouchPhaseCancelled = 4,
};

struct UITouch
{
    UITouchPhase phase = kUITouchPhaseBegan;
    // In the view's coordinates: points, origin at the top left.
    CGPoint location;
    CGPoint previousLocation;
    int tapCount = 1;
    // [Units: seconds] since the system started.
    double timestamp = 0.0;
    UIView* view = nullptr;
};

// An NSSet of touches, in enumeration order. Its stamp changes whenever its
// contents do, so that a handler called again and again with one event's
// touches can tell in one compare that they are the same.
class UITouchSet
{
public:
    typedef std::vector<const UITouch*>::const_iterator const_iterator;

    UITouchSet() : m_Stamp(NextStamp()) {}
    UITouchSet(std::initializer_list<const UITouch*> touches) : m_Touches(touches), m_Stamp(NextStamp()) {}
    // A copy holds the same touches under the same stamp.
    UITouchSet(const UITouchSet&) = default;
    UITouchSet& operator=(const UITouchSet&) = default;
    // What is moved from is left empty, under a stamp of its own.
    UITouchSet(UITouchSet&& other) noexcept : m_Touches(std::move(other.m_Touches)), m_Stamp(other.m_Stamp)
    {
        other.Changed();
    }
    UITouchSet& operator=(UITouchSet&& other) noexcept
    {
        m_Touches = std::move(other.m_Touches);
        m_Stamp = other.m_Stamp;
        other.m_Touches.clear();
        other.Changed();
        return *this;
    }

    void push_back(const UITouch* touch)
    {
        m_Touches.push_back(touch);
        Changed();
    }
    void clear()
    {
        m_Touches.clear();
        Changed();
    }

    size_t size() const { return m_Touches.size(); }
    bool empty() const { return m_Touches.empty(); }
    const UITouch* operator[](size_t i) const { return m_Touches[i]; }
    const UITouch* const* data() const { return m_Touches.data(); }
    const_iterator begin() const { return m_Touches.begin(); }
    const_iterator end() const { return m_Touches.end(); }

    // Equal stamps mean equal contents; never 0, never reused within the
    // process.
    uint64_t Stamp() const { return m_Stamp; }

private:
    static uint64_t NextStamp();
    void Changed() { m_Stamp = NextStamp(); }

    std::vector<const UITouch*> m_Touches;
    uint64_t m_Stamp;
};

struct UIEvent
{
    // Every touch the event knows of, the changed ones included.
    UITouchSet allTouches;
};
