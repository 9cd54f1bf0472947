/*
 * Keeps the target frame rate and the pause state in globals and works out the rate that frames
 * are held to. A new target is stored before the listener hears of it, so a listener that reads it
 * back gets the new value.
 */
#include "Runtime/Misc/PlayerState.h"

#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ScreenManager.h"

#include <algorithm>

namespace
{
const int kNoFrameRateLimit = 1000;
const int kDefaultRefreshRate = 60;

int g_TargetFrameRate = -1;
int g_PlayerPause = 0;
void (*g_TargetFrameRateListener)(int) = nullptr;
} // namespace

int GetTargetFrameRate()
{
    return g_TargetFrameRate;
}

void SetTargetFrameRate(int framesPerSecond)
{
    g_TargetFrameRate = framesPerSecond;
    if (g_TargetFrameRateListener != nullptr)
        g_TargetFrameRateListener(framesPerSecond);
}

void SetTargetFrameRateListener(void (*listener)(int framesPerSecond))
{
    g_TargetFrameRateListener = listener;
}

int GetEffectiveTargetFrameRate()
{
    int fps = g_TargetFrameRate;
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality != nullptr && quality->GetCurrent().vSyncCount > 0)
    {
        ScreenManager* screen = GetScreenManagerPtr();
        int refresh = screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
        if (refresh <= 0)
            refresh = kDefaultRefreshRate;
        // Whole-number division: 60 Hz with a count of 2 gives 30, and 75 Hz gives 37. The
        // scripts' target is ignored in this case.
        fps = refresh / quality->GetCurrent().vSyncCount;
    }
    // The starting target of -1 ends here and gives 1000.
    if (fps <= 0)
        return kNoFrameRateLimit;
    return std::min(fps, kNoFrameRateLimit);
}

int GetPlayerPause()
{
    return g_PlayerPause;
}

void SetPlayerPause(int state)
{
    g_PlayerPause = state;
}
