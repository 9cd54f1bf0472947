// Bindings of OrrexEngine.iPhone, Handheld, iPhoneSettings, iPhoneInput and
// iPhoneUtils that do more than forward: the movies' colour and path, the
// player setting, the orientation requests, the bounds-checked reads and the
// location warning.
#include "PlatformDependent/iPhonePlayer/iPhoneAcceleration.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneLocationService.h"
#include "PlatformDependent/iPhonePlayer/iPhoneVideo.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ScreenManager.h"
#include "Runtime/Mono/BindingRaise.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <string>

namespace
{
// The movie view takes a path holding "://" as a URL, anything else as a
// file of the bundle's raw data.
bool PlayMovie(MonoString* path, const ColorRGBAf& background, int controlMode, int scalingMode)
{
    // The movie call takes bytes, so the float colour is converted first. The array then spells
    // out the order red, green, blue, alpha, which keeps the call independent of how ColorRGBA32
    // lays out its members.
    const ColorRGBA32 bytes(background);
    const unsigned char rgba[4] = {bytes.r, bytes.g, bytes.b, bytes.a};
    return PlayFullScreenMovie(ManagedStringToUtf8(path), rgba, controlMode, scalingMode);
}
} // namespace

MonoBoolean OrrexEngine_Handheld_INTERNAL_CALL_PlayFullScreenMovie(MonoString* path, ColorRGBAf* background,
                                                                   int controlMode, int scalingMode)
{
    // Hands the player's result back to the script; the two iPhoneUtils calls below return void
    // and drop it.
    return PlayMovie(path, *background, controlMode, scalingMode);
}

void OrrexEngine_iPhoneUtils_INTERNAL_CALL_PlayMovie(MonoString* path, ColorRGBAf* background, int controlMode,
                                                    int scalingMode)
{
    PlayMovie(path, *background, controlMode, scalingMode);
}

void OrrexEngine_iPhoneUtils_INTERNAL_CALL_PlayMovieURL(MonoString* url, ColorRGBAf* background, int controlMode,
                                                       int scalingMode)
{
    // Does the same as PlayMovie above. The text itself decides between URL and file, so a string
    // without "://" is treated as a bundle file even here.
    PlayMovie(url, *background, controlMode, scalingMode);
}

// Only stored: the display buffer is chosen when the view is made.
MonoBoolean OrrexEngine_Handheld_get_use32BitDisplayBuffer()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    // Reads false when there are no player settings yet, and the setter below then drops its
    // value.
    return settings != nullptr && settings->use32BitDisplayBuffer;
}

void OrrexEngine_Handheld_set_use32BitDisplayBuffer(MonoBoolean value)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->use32BitDisplayBuffer = value != 0;
}

MonoBoolean OrrexEngine_iPhoneSettings_get_verticalOrientation()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    // True just for kPortrait itself; any other orientation, or no screen manager, reads false.
    return screen != nullptr && screen->GetScreenOrientation() == kPortrait;
}

// Not vertical is landscape left.
void OrrexEngine_iPhoneSettings_set_verticalOrientation(MonoBoolean value)
{
    // A request to the screen manager, not a direct write, so the getter need not show the new
    // value at once.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestOrientation(value != 0 ? kPortrait : kLandscapeLeft);
}

void OrrexEngine_iPhoneSettings_StartLocationServiceUpdates(float desiredAccuracy, float distanceFilter)
{
    // Accuracy and filter go in before the start, so the service begins with the requested values
    // and not with earlier ones.
    SetLocationDesiredAccuracy(desiredAccuracy);
    SetLocationDistanceFilter(distanceFilter);
    StartLocationService();
}

Touch OrrexEngine_iPhoneInput_GetTouch(int index)
{
    // With two touches, 0 and 1 pass while 2 and -1 raise.
    if (index < 0 || index >= GetTouchCount())
        RaiseOrrexException("Index out of bounds.");
    Touch touch;
    // The range test does not cover everything, as GetTouch can still fail. Raising here keeps a
    // touch that was not filled in from reaching the script.
    if (!GetTouch(index, &touch))
        RaiseOrrexException("Internal error.");
    return touch;
}

Acceleration OrrexEngine_iPhoneInput_GetAccelerationEvent(int index)
{
    // Tested here because the read below has no result to report a bad index with, unlike
    // GetTouch.
    if (index < 0 || index >= GetAccelerationEventCount())
        RaiseOrrexException("Index out of bounds.");
    return GetAccelerationEvent(index);
}

LocationInfo OrrexEngine_iPhoneInput_get_lastLocation()
{
    // This only warns. The last location is returned whatever the status, so a script may receive
    // an old position while the service is stopped or still starting.
    if (GetLocationServiceStatus() != kLocationServiceRunning)
        ConsolePrintf("Location service updates are not enabled. Check Handheld.locationServiceStatus before "
                      "querying last location.\n");
    return GetLastLocation();
}
