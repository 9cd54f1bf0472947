/*
 * Keeps the target frame rate, its listener and the pause state in file-level variables without
 * locks, and works out the rate a frame is held to. SetPlayerPause is the full route for a pause
 * change: it filters the request, tells audio and the time manager, stores the state and then
 * messages the scripts. SetRunInBackground resumes through that route, while the quit sequence
 * only stores the state.
 */
#include "Runtime/Player/PlayerState.h"

#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/GameCode/GameObjectBroadcast.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Player/PreloadManager.h"
#include "Runtime/Settings/QualitySettings.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <algorithm>

namespace
{
// Serves both as the answer for no limit and as the cap, so GetEffectiveTargetFrameRate returns 1
// to 1000 and its result can be divided by.
const int kNoFrameRateLimit = 1000;
const int kDefaultRefreshRate = 60;

int g_TargetFrameRate = -1;
int g_PlayerPause = kPlayerRunning;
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
        // The scripts' target is dropped while vSync is on. The division is whole: 60 Hz with a
        // count of 2 gives 30, 75 Hz with 2 gives 37.
        fps = refresh / quality->GetCurrent().vSyncCount;
    }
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
    if (state < kPlayerRunning || state > kPlayerPaused)
    {
        ErrorString(FormatString("Unknown player pause state %d; ignored", state));
        return;
    }
    // Going from kPlayerPausedQuietly to kPlayerPaused does pass, so the scripts get their pause
    // message then.
    if (state == g_PlayerPause || (g_PlayerPause == kPlayerPaused && state == kPlayerPausedQuietly))
        return;
    // Not initialised yet: nothing to pause.
    if (GetBuildSettingsPtr() == nullptr)
        return;

    EngineServices& services = GetEngineServices();
    if (services.setAudioPaused != nullptr)
        services.setAudioPaused(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetFirstFrameAfterPause();

    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
        // Stored before the message, so a receiver reads the new state and its repeated request
        // for the same state ends at the test above.
        g_PlayerPause = kPlayerPaused;
        SendMessageToAllActiveGameObjects(kOnApplicationPause, MessagePayload::Bool(true));
    }
    else if (state == kPlayerPausedQuietly)
    {
        // Scripts hear nothing here, yet a later resume still sends them false.
        g_PlayerPause = kPlayerPausedQuietly;
    }
    else
    {
        g_PlayerPause = kPlayerRunning;
        SendMessageToAllActiveGameObjects(kOnApplicationPause, MessagePayload::Bool(false));
    }
}

void SetPlayerPauseStateOnly(int state)
{
    g_PlayerPause = state;
}

bool GetRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void SetRunInBackground(bool run)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    // An unchanged value ends here, so setting true twice does not resume a player paused in
    // between.
    if (settings == nullptr || settings->runInBackground == run)
        return;
    settings->runInBackground = run;
    if (run)
        SetPlayerPause(kPlayerRunning);
}

bool IsLoadingLevel()
{
    PreloadManager* preload = GetPreloadManagerPtr();
    return preload != nullptr && preload->IsLoading();
}
