// Bindings of OrrexEngine.SystemInfo: the device's facts and the graphics
// capability record filled at graphics start-up. Nothing here changes state.
#include "PlatformDependent/iPhonePlayer/iPhoneSystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>

namespace
{
const int kDepthRenderTextureFormat = 1;

// The system's answers are read once and kept for the process.
const std::string& CachedOperatingSystem()
{
    static const std::string text = GetOperatingSystem();
    return text;
}

bool RenderTextureFormatSupported(int format)
{
    if (!RenderTexture::IsEnabled() || format < 0 || format >= kGraphicsCapsRenderTextureFormatCount)
        return false;
    return gGraphicsCaps.supportsRenderTextureFormat[format];
}
} // namespace

MonoString* OrrexEngine_SystemInfo_get_operatingSystem()
{
    return ManagedStringFromStdString(CachedOperatingSystem());
}

// Shadows are a build switch and need depth render textures.
MonoBoolean OrrexEngine_SystemInfo_get_supportsShadows()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->HasShadows() && RenderTextureFormatSupported(kDepthRenderTextureFormat);
}

MonoBoolean OrrexEngine_SystemInfo_SupportsRenderTextureFormat(int format)
{
    return RenderTextureFormatSupported(format);
}
