/*
 * Gives the view an EAGL layer and sends the four touch phases through the same call,
 * UpdateTouches. It gets the changed touches and the event's full set, but not which of the four
 * methods ran.
 */
#include "Classes/EAGLView.h"

#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"

EAGLView::EAGLView(const CGRect& frame) : UIView(frame, std::unique_ptr<CALayer>(new EAGLLayer()))
{
    SetMultipleTouchEnabled(true);
    SetExclusiveTouch(true);
}

void EAGLView::TouchesBegan(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void EAGLView::TouchesMoved(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void EAGLView::TouchesEnded(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}

void EAGLView::TouchesCancelled(const UITouchSet& touches, const UIEvent& event)
{
    UpdateTouches(touches, event.allTouches);
}
