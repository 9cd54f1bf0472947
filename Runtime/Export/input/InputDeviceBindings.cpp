// Bindings of OrrexEngine.Input's touch and acceleration events: the index is
// checked against the platform's count.
#include "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Mono/BindingRaise.h"

Touch OrrexEngine_Input_GetTouch(int index)
{
    if (index < 0 || index >= GetTouchCount())
        RaiseOrrexException("Index out of bounds.");
    Touch touch;
    if (!GetTouch(index, &touch))
        RaiseOrrexException("Internal error.");
    return touch;
}

Acceleration OrrexEngine_Input_GetAccelerationEvent(int index)
{
    if (index < 0 || index >= GetAccelerationEventCount())
        RaiseOrrexException("Index out of bounds.");
    return GetAccelerationEvent(index);
}
