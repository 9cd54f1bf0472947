// Bindings of OrrexEngine.Application for the player's state, its folders,
// versions and system facts, and the scripts' permission requests. The
// answers of other kinds of player (web pages, the editor) are fixed here.
#include "Platform/uikit/Application.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Export/core/AsyncOperationExport.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PlayerState.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Utilities/ApplicationPaths.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/VersionNumber.h"

#include <cstdlib>
#include <string>

namespace
{
const int kIPhonePlayerPlatform = 8;
} // namespace

MonoBoolean OrrexEngine_Application_get_isPlaying()
{
    return IsPlaying();
}

MonoBoolean OrrexEngine_Application_get_isEditor()
{
    return false;
}

MonoBoolean OrrexEngine_Application_get_isWebPlayer()
{
    return false;
}

int OrrexEngine_Application_get_platform()
{
    return kIPhonePlayerPlatform;
}

// The player's quit procedure acts on the flag after the frame.
void OrrexEngine_Application_Quit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(true);
}

void OrrexEngine_Application_CancelQuit()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetQuitRequested(false);
}

void OrrexEngine_Application_set_targetFrameRate(int framesPerSecond)
{
    SetTargetFrameRate(framesPerSecond);
}

int OrrexEngine_Application_get_targetFrameRate()
{
    return GetTargetFrameRate();
}

void OrrexEngine_Application_set_runInBackground(MonoBoolean run)
{
    SetRunInBackground(run != 0);
}

MonoBoolean OrrexEngine_Application_get_runInBackground()
{
    return GetRunInBackground();
}

// Test hook: mode 1 logs a fatal error; 0 and 2 end the process abnormally
// (without undefined behaviour); any other mode does nothing.
void OrrexEngine_Application_CommitSuicide(int mode)
{
    if (mode == 1)
    {
        LogMessage("Intentionally caused fatal error", 0, __FILE__, __LINE__, kFatalMode, 0, 0);
        return;
    }
    if (mode == 0)
        ConsolePrintf("Committing suicide -- Intentionally Dereferencing NULL pointer\n");
    else if (mode == 2)
        ConsolePrintf("Committing suicide -- Intentionally aborting\n");
    else
        return;
    std::abort();
}

MonoString* OrrexEngine_Application_get_dataPath()
{
    return ManagedStringFromStdString(GetDataFolder());
}

MonoString* OrrexEngine_Application_get_streamingAssetsPath()
{
    return ManagedStringFromStdString(GetStreamingAssetsPath());
}

MonoString* OrrexEngine_Application_get_persistentDataPath()
{
    return ManagedStringFromStdString(GetPersistentDataPath());
}

MonoString* OrrexEngine_Application_get_temporaryCachePath()
{
    return ManagedStringFromStdString(GetTemporaryCachePath());
}

MonoString* OrrexEngine_Application_get_absoluteURL()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return ManagedStringFromStdString(settings != nullptr ? settings->absoluteURL : std::string());
}

MonoString* OrrexEngine_Application_get_srcValue()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return ManagedStringFromStdString(settings != nullptr ? settings->srcValue : std::string());
}

MonoBoolean OrrexEngine_Application_get_webSecurityEnabled()
{
    return false;
}

MonoString* OrrexEngine_Application_get_webSecurityHostUrl()
{
    return ManagedStringFromCString("");
}

MonoString* OrrexEngine_Application_get_orrexVersion()
{
    return ManagedStringFromCString(kEngineVersionString);
}

int OrrexEngine_Application_GetNumericOrrexVersion(MonoString* version)
{
    return int(PackVersionNumber(ManagedStringToUtf8(version).c_str()));
}

int OrrexEngine_Application_GetBuildOrrexVersion()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? int(settings->GetNumericVersion()) : 0;
}

int OrrexEngine_Application_get_systemLanguage()
{
    return GetSystemLanguage();
}

int OrrexEngine_Application_get_internetReachability()
{
    return GetInternetReachability();
}

void OrrexEngine_Application_OpenURL(MonoString* url)
{
    UIApplication::SharedApplication().OpenURL(ManagedStringToUtf8(url));
}

void OrrexEngine_Application_CaptureScreenshot(MonoString* fileName, int superSize)
{
    RequestScreenshot(ManagedStringToUtf8(fileName), superSize);
}

MonoObject* OrrexEngine_Application_RequestUserAuthorization(int mode)
{
    return NewManagedAsyncOperation(GetUserAuthorizationManager().RequestUserAuthorization(mode));
}

MonoBoolean OrrexEngine_Application_HasUserAuthorization(int mode)
{
    return GetUserAuthorizationManager().HasAuthorization(mode);
}

int OrrexEngine_Application_GetUserAuthorizationRequestMode_Internal()
{
    return GetUserAuthorizationManager().GetRequestedModes();
}

// remember has no effect: nothing of the permission state is saved.
void OrrexEngine_Application_ReplyToUserAuthorizationRequest(MonoBoolean reply, MonoBoolean)
{
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, false);
}
