// Bindings of OrrexEngine.Screen over the one screen manager. Resolution and
// full-screen requests take effect at the end of the frame. Before a screen
// manager exists reads give 0 and writes are dropped.
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "Runtime/Export/core/ScreenExport.h"
#include "Runtime/Export/core/ScriptingResolution.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"

#include <vector>

namespace
{
ScriptingResolution ToScripting(const Resolution& resolution)
{
    return ScriptingResolution{resolution.width, resolution.height, resolution.refreshRate, 0};
}
} // namespace

bool IsAutorotationAllowed(uint32_t bit)
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && (screen->GetAllowedAutorotation() & bit) != 0;
}

// The platform's manager also asks the host to check the orientation again.
void SetAutorotationAllowed(uint32_t bit, bool allowed)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen == nullptr)
        return;
    if (ScreenManagerIPhone* iPhone = dynamic_cast<ScreenManagerIPhone*>(screen))
        iPhone->SetAllowedOrientation(bit, allowed);
    else
        screen->SetAllowedOrientationBit(bit, allowed);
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

void OrrexEngine_Screen_set_fullScreen(MonoBoolean value)
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->IsFullscreen() != (value != 0))
        screen->RequestSetFullscreen(value != 0);
}
