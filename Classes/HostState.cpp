/*
 * Turns the system version into the facts the host branches on, holds the process's one HostState
 * and reads single player settings, with a fallback while none are loaded. The settings are looked
 * up anew on each call, so the answers can change once they load.
 */
#include "Classes/HostState.h"

#include "Classes/EAGLView.h"
#include "Classes/OrrexViewController.h"
#include "Platform/gles/EAGLContext.h"
#include "Platform/uikit/UIView.h"
#include "Platform/uikit/VersionCompare.h"
#include "Runtime/Settings/PlayerSettings.h"

HostStartupFacts StartupFactsForSystemVersion(const char* version)
{
    // Version 5.1 sets the first three facts and leaves osAtLeast60 false; runLoopPrepared and
    // playerStarted keep their false defaults.
    HostStartupFacts facts;
    facts.osAtLeast30 = CompareVersionNumbers(version, "3.0") >= 0;
    facts.osAtLeast31 = CompareVersionNumbers(version, "3.1") >= 0;
    facts.osAtLeast50 = CompareVersionNumbers(version, "5.0") >= 0;
    facts.osAtLeast60 = CompareVersionNumbers(version, "6.0") >= 0;
    return facts;
}

HostState& GetHostState()
{
    static HostState state;
    return state;
}

bool Use32BitDisplayBuffer()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->use32BitDisplayBuffer;
}

int GetTargetResolution()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->targetResolution : 0;
}

int GetLoadingIndicatorStyle()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->iosShowActivityIndicatorOnLoading : -1;
}

int GetAccelerometerFrequency()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr ? settings->accelerometerFrequency : 0;
}

bool UseOSAutorotation()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Without settings this one answers true, not zero or false.
    return settings == nullptr || settings->useOSAutorotation;
}
