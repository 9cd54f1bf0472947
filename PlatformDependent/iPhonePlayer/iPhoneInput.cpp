/*
 * Joins the host's input calls to the touch table, the mouse emulation and the device, supplying
 * the frame counter and screen measures they need. Touch handlers write through UpdateTouches
 * under the current counter; EndTouchFrame closes that frame and advances the counter, and only
 * then do GetTouchCount and GetTouch show what was written.
 */
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"

#include "Platform/uikit/UIDevice.h"
#include "Platform/uikit/UIView.h"
#include "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMouseEmulation.h"
#include "Runtime/GUI/GUIEventQueue.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ScreenManager.h"

#include <atomic>

namespace
{
// Read by the motion queue's thread when it queues a sample.
std::atomic<int> g_InputFrameCounter{0};
// Goes from false to true once; ShutdownInput leaves it set.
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

namespace
{
float GetScreenHeightPixels()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}
} // namespace

void ResetTouches()
{
    GetTouchTable().Reset();
}

void UpdateTouches(const UITouchSet& changed, const UITouchSet& all)
{
    // The table turns points into bottom-left pixels with these two values: at scale 2 and height
    // 960, the point (10, 20) becomes (20, 920).
    TouchTable::ScreenTransform screen;
    UIView* view = FindGLView();
    screen.contentScale = view != nullptr ? view->GetContentScaleFactor() : 1.0f;
    screen.screenHeight = GetScreenHeightPixels();
    GetTouchTable().Update(changed, all, unsigned(g_InputFrameCounter), screen);
}

void EndTouchFrame()
{
    // The order matters. With the counter at 7, EndFrame stamps held touches 7; the counter then
    // becomes 8, and slots stamped 7 are the visible ones. The mouse emulation gets the 8, so it
    // works from the same frame as scripts.
    GetTouchTable().EndFrame(unsigned(g_InputFrameCounter));
    ++g_InputFrameCounter;
    if (InputManager* input = GetInputManagerPtr())
        GetMouseEmulation().Update(GetTouchTable(), unsigned(g_InputFrameCounter), GetScreenHeightPixels(), *input,
                                   GetGUIEventQueue());
}

int GetTouchCount()
{
    return GetTouchTable().GetVisibleCount(unsigned(g_InputFrameCounter));
}

bool GetTouch(int index, Touch* touch)
{
    return GetTouchTable().GetVisible(unsigned(g_InputFrameCounter), index, touch);
}

int GetActiveTouchCount()
{
    return GetTouchTable().GetActiveCount();
}

void SetMultiTouchEnabled(bool enabled)
{
    if (UIView* view = FindGLView())
        view->SetMultipleTouchEnabled(enabled);
}

bool GetMultiTouchEnabled()
{
    UIView* view = FindGLView();
    return view != nullptr && view->IsMultipleTouchEnabled();
}

void ResetInput()
{
}

void RegisterAccelerometer()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without player settings the frequency is 0, which registers nothing.
    RegisterAccelerometerAt(settings != nullptr ? settings->accelerometerFrequency : 0);
}

bool IsAccelerometerSampleReceived()
{
    return g_AccelerometerSampleReceived;
}

void NoteAccelerometerSampleReceived()
{
    g_AccelerometerSampleReceived = true;
}

int GetDeviceOrientation()
{
    UIDevice& device = UIDevice::CurrentDevice();
    // UIKit counts begin and end calls, so beginning only when off lets the single end in
    // StopDeviceOrientationNotifications balance it.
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
