// Bindings of OrrexEngine.Input's touches, acceleration, device orientation
// and joysticks over the platform's input services.
#include "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h"
#include "PlatformDependent/iPhonePlayer/iPhoneGyroscope.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedStrings.h"

MonoArray* OrrexEngine_Input_GetJoystickNames()
{
    // No joysticks on this device.
    return NewManagedStringArray(vector_labeled<std::string>());
}

void OrrexEngine_Input_ResetInputAxes()
{
    ResetInput();
}

int OrrexEngine_Input_get_touchCount()
{
    return GetTouchCount();
}

Touch OrrexEngine_Input_GetTouch(int index)
{
    if (index < 0 || index >= GetTouchCount())
        RaiseOrrexException("Index out of bounds.");
    Touch touch;
    if (!GetTouch(index, &touch))
        RaiseOrrexException("Internal error.");
    return touch;
}

MonoBoolean OrrexEngine_Input_get_multiTouchEnabled()
{
    return GetMultiTouchEnabled();
}

void OrrexEngine_Input_set_multiTouchEnabled(MonoBoolean enabled)
{
    SetMultiTouchEnabled(enabled != 0);
}

Vector3f OrrexEngine_Input_get_acceleration()
{
    return GetAcceleration();
}

int OrrexEngine_Input_get_accelerationEventCount()
{
    return GetAccelerationEventCount();
}

Acceleration OrrexEngine_Input_GetAccelerationEvent(int index)
{
    if (index < 0 || index >= GetAccelerationEventCount())
        RaiseOrrexException("Index out of bounds.");
    return GetAccelerationEvent(index);
}

int OrrexEngine_Input_get_deviceOrientation()
{
    return GetDeviceOrientation();
}

MonoBoolean OrrexEngine_Input_get_isGyroAvailable()
{
    return IsGyroAvailable();
}

// One gyroscope on this device.
int OrrexEngine_Input_mainGyroIndex_Internal()
{
    return 0;
}
