#pragma once
// The system screens in touch delivery: the view that takes a touch for
// them, in front of every view of the application. While a modal screen is
// up it takes every touch, and a touch that is lifted on the control it
// went down on answers the top modal screen with that control (a tap
// elsewhere does nothing); a banner takes only the touches on itself.
// Main thread.

#include "Platform/uikit/CGGeometry.h"

class UIView;

// The view for a touch going down at point (points of a view of area's
// size, as SystemScreenArea gives), or null when no system screen takes it.
UIView* SystemScreenTouchView(const CGPoint& point, const CGSize& area);
