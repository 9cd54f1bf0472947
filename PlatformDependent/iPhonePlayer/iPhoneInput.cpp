#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"

#include "Platform/uikit/UIDevice.h"

namespace
{
int g_InputFrameCounter = 0;
bool g_AccelerometerSampleReceived = false;
} // namespace

int GetInputFrameCounter()
{
    return g_InputFrameCounter;
}

void SetInputFrameCounter(int frame)
{
    g_InputFrameCounter = frame;
}

void ResetTouches()
{
}

void EndTouchFrame()
{
    ++g_InputFrameCounter;
}

void ClearAcceleration()
{
}

void RegisterAccelerometer()
{
}

bool IsAccelerometerSampleReceived()
{
    return g_AccelerometerSampleReceived;
}

void NoteAccelerometerSampleReceived()
{
    g_AccelerometerSampleReceived = true;
}

void PollMotion()
{
}

void StopMotion()
{
}

void CreateKeyboard()
{
}

void HideKeyboardForRotation()
{
}

void ShowKeyboardAfterRotation()
{
}

void CloseKeyboardIfOpen()
{
}

int GetDeviceOrientation()
{
    UIDevice& device = UIDevice::CurrentDevice();
    if (!device.IsGeneratingDeviceOrientationNotifications())
        device.BeginGeneratingDeviceOrientationNotifications();
    return device.GetOrientation();
}

void StopDeviceOrientationNotifications()
{
    UIDevice& device = UIDevice::CurrentDevice();
    if (device.IsGeneratingDeviceOrientationNotifications())
        device.EndGeneratingDeviceOrientationNotifications();
}

void ShutdownInput()
{
    ResetTouches();
    ClearAcceleration();
    StopDeviceOrientationNotifications();
}
