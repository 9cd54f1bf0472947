/*
 * Keeps the screen's size in step with its orientation and passes it to the render manager and the
 * preferences. A new orientation is stored and then applied by setting the resolution again, so
 * both kinds of change take one path. Allowed orientations instead raise a flag that stays set
 * until it is cleared.
 */
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Platform/uikit/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderManager.h"

#include <algorithm>

namespace
{
bool g_RotationCheckRequested = false;
} // namespace

ScreenManagerIPhone::ScreenManagerIPhone()
{
}

bool ScreenManagerIPhone::SetResolutionImmediate(int width, int height, bool fullscreen, int)
{
    const int orientation = GetScreenOrientation();
    if (orientation == kPortrait || orientation == kPortraitUpsideDown)
    {
        // In portrait 1024 by 768 becomes 768 by 1024; the landscape branch turns it back. The
        // order of the arguments does not matter in either.
        m_Width = std::min(width, height);
        m_Height = std::max(width, height);
    }
    else if (orientation == kLandscapeLeft || orientation == kLandscapeRight)
    {
        m_Width = std::max(width, height);
        m_Height = std::min(width, height);
    }
    else
    {
        m_Width = width;
        m_Height = height;
    }
    // Without a render manager the size is still stored and saved.
    if (RenderManager* render = GetRenderManagerPtr())
        render->SetWindowRect(Rectf(0.0f, 0.0f, float(m_Width), float(m_Height)));
    PlayerPrefs::SetInt("Screenmanager Resolution Width", m_Width);
    PlayerPrefs::SetInt("Screenmanager Resolution Height", m_Height);
    PlayerPrefs::SetInt("Screenmanager Is Fullscreen mode", fullscreen ? 1 : 0);
    return true;
}

Resolution ScreenManagerIPhone::GetCurrentResolution() const
{
    return Resolution{GetWidth(), GetHeight(), 60};
}

int ScreenManagerIPhone::GetSleepTimeout() const
{
    return GetScreenCanDarken() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int timeout)
{
    // Only the comparison with -1 counts: 30 allows darkening, but the number is not kept and
    // GetSleepTimeout then gives 15.
    SetScreenCanDarken(timeout != -1);
}

float ScreenManagerIPhone::GetDPI() const
{
    return GetScreenDPI();
}

void ScreenManagerIPhone::SetScreenOrientation(int orientation)
{
    // Negative values are no orientation either: storing one would make the
    // rotation code index its tables out of range.
    if (orientation == GetScreenOrientation() || orientation < kScreenOrientationUnknown || orientation > kAutoRotation)
        return;
    // Stored before the call below, which orders width and height by the current orientation.
    m_ScreenOrientation = orientation;
    SetResolutionImmediate(GetWidth(), GetHeight(), true, 60);
}

void ScreenManagerIPhone::SetAllowedOrientation(uint32_t bit, bool allowed)
{
    // Requested even if the bit already has this value.
    RequestRotationCheck();
    SetAllowedOrientationBit(bit, allowed);
}

ScreenManager* CreateScreenManagerIPhone()
{
    return ORREX_NEW(ScreenManagerIPhone, kMemDefault)();
}

void RequestRotationCheck()
{
    g_RotationCheckRequested = true;
}

bool IsRotationCheckRequested()
{
    return g_RotationCheckRequested;
}

void ClearRotationCheckRequest()
{
    g_RotationCheckRequested = false;
}
