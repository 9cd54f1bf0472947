// Bindings of OrrexEngine.Screen over the one screen manager. Resolution and
// full-screen requests take effect at the end of the frame. Before a screen
// manager exists reads give 0 and writes are dropped.
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Export/core/ScriptingResolution.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"

#include <vector>

namespace
{
template<class T, class Read>
T ReadScreen(Read read)
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? static_cast<T>(read(*screen)) : T();
}

template<class Write>
void WriteScreen(Write write)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        write(*screen);
}

ScriptingResolution ToScripting(const Resolution& resolution)
{
    return ScriptingResolution{resolution.width, resolution.height, resolution.refreshRate, 0};
}

bool IsAllowed(uint32_t bit)
{
    return ReadScreen<bool>([bit](ScreenManager& s) { return (s.GetAllowedAutorotation() & bit) != 0; });
}

// The platform's manager also asks the host to check the orientation again.
void SetAllowed(uint32_t bit, MonoBoolean allowed)
{
    WriteScreen([bit, allowed](ScreenManager& s) {
        if (ScreenManagerIPhone* iPhone = dynamic_cast<ScreenManagerIPhone*>(&s))
            iPhone->SetAllowedOrientation(bit, allowed != 0);
        else
            s.SetAllowedOrientationBit(bit, allowed != 0);
    });
}
} // namespace

int OrrexEngine_Screen_get_width()
{
    return ReadScreen<int>([](ScreenManager& s) { return s.GetWidth(); });
}

int OrrexEngine_Screen_get_height()
{
    return ReadScreen<int>([](ScreenManager& s) { return s.GetHeight(); });
}

float OrrexEngine_Screen_get_dpi()
{
    return ReadScreen<float>([](ScreenManager& s) { return s.GetDPI(); });
}

ScriptingResolution OrrexEngine_Screen_get_currentResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? ToScripting(screen->GetCurrentResolution()) : ScriptingResolution{0, 0, 0, 0};
}

MonoArray* OrrexEngine_Screen_get_resolutions()
{
    std::vector<ScriptingResolution> resolutions;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        for (const Resolution& resolution : screen->GetResolutions())
            resolutions.push_back(ToScripting(resolution));
    }
    MonoClass* klass = GetMonoManager().GetCommonClasses().resolution;
    return NewValueArray(klass, resolutions.data(), resolutions.size(), sizeof(ScriptingResolution));
}

void OrrexEngine_Screen_SetResolution(int width, int height, MonoBoolean fullscreen, int preferredRefreshRate)
{
    WriteScreen([=](ScreenManager& s) { s.RequestResolution(width, height, fullscreen != 0, preferredRefreshRate); });
}

MonoBoolean OrrexEngine_Screen_get_fullScreen()
{
    return ReadScreen<bool>([](ScreenManager& s) { return s.IsFullscreen(); });
}

void OrrexEngine_Screen_set_fullScreen(MonoBoolean value)
{
    WriteScreen([value](ScreenManager& s) {
        if (s.IsFullscreen() != (value != 0))
            s.RequestSetFullscreen(value != 0);
    });
}

int OrrexEngine_Screen_get_orientation()
{
    return ReadScreen<int>([](ScreenManager& s) { return s.GetScreenOrientation(); });
}

// Not checked here: the host applies the request and ignores what it cannot.
void OrrexEngine_Screen_set_orientation(int orientation)
{
    WriteScreen([orientation](ScreenManager& s) { s.RequestOrientation(orientation); });
}

MonoBoolean OrrexEngine_Screen_get_autorotateToPortrait()
{
    return IsAllowed(kAutorotateToPortrait);
}

void OrrexEngine_Screen_set_autorotateToPortrait(MonoBoolean value)
{
    SetAllowed(kAutorotateToPortrait, value);
}

MonoBoolean OrrexEngine_Screen_get_autorotateToPortraitUpsideDown()
{
    return IsAllowed(kAutorotateToPortraitUpsideDown);
}

void OrrexEngine_Screen_set_autorotateToPortraitUpsideDown(MonoBoolean value)
{
    SetAllowed(kAutorotateToPortraitUpsideDown, value);
}

MonoBoolean OrrexEngine_Screen_get_autorotateToLandscapeLeft()
{
    return IsAllowed(kAutorotateToLandscapeLeft);
}

void OrrexEngine_Screen_set_autorotateToLandscapeLeft(MonoBoolean value)
{
    SetAllowed(kAutorotateToLandscapeLeft, value);
}

MonoBoolean OrrexEngine_Screen_get_autorotateToLandscapeRight()
{
    return IsAllowed(kAutorotateToLandscapeRight);
}

void OrrexEngine_Screen_set_autorotateToLandscapeRight(MonoBoolean value)
{
    SetAllowed(kAutorotateToLandscapeRight, value);
}

int OrrexEngine_Screen_get_sleepTimeout()
{
    return ReadScreen<int>([](ScreenManager& s) { return s.GetSleepTimeout(); });
}

void OrrexEngine_Screen_set_sleepTimeout(int timeout)
{
    WriteScreen([timeout](ScreenManager& s) { s.SetSleepTimeout(timeout); });
}

MonoBoolean OrrexEngine_Screen_get_showCursor()
{
    return ReadScreen<bool>([](ScreenManager& s) { return s.GetShowCursor(); });
}

void OrrexEngine_Screen_set_showCursor(MonoBoolean value)
{
    WriteScreen([value](ScreenManager& s) { s.SetShowCursor(value != 0); });
}

MonoBoolean OrrexEngine_Screen_get_lockCursor()
{
    return ReadScreen<bool>([](ScreenManager& s) { return s.GetLockCursor(); });
}

void OrrexEngine_Screen_set_lockCursor(MonoBoolean value)
{
    WriteScreen([value](ScreenManager& s) { s.SetLockCursor(value != 0); });
}
