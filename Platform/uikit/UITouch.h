#pragma once
// Touches as UIKit hands them to a view: one object per finger for as long
// as it is down, updated in place, and the event's sets of touches. Whoever
// delivers touches owns the objects; a view's handlers only read them while
// they run. Main thread only.

#include "Platform/uikit/CGGeometry.h"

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

// An NSSet of touches, in enumeration order.
typedef std::vector<const UITouch*> UITouchSet;

struct UIEvent
{
    // Every touch the event knows of, the changed ones included.
    UITouchSet allTouches;
};
