// Bindings of OrrexEngine.SystemInfo: the device's facts and the graphics
// capability record filled at graphics start-up. Nothing here changes state.
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneGyroscope.h"
#include "PlatformDependent/iPhonePlayer/iPhoneSystemInfo.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/ManagedStrings.h"

#include <string>

namespace
{
const int kDepthRenderTextureFormat = 1;
const int kHandheldDeviceType = 1;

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

MonoString* OrrexEngine_SystemInfo_get_processorType()
{
    return ManagedStringFromStdString(GetProcessorType());
}

int OrrexEngine_SystemInfo_get_processorCount()
{
    return GetProcessorCount();
}

int OrrexEngine_SystemInfo_get_systemMemorySize()
{
    return GetPhysicalMemoryMB();
}

int OrrexEngine_SystemInfo_get_graphicsMemorySize()
{
    return int(gGraphicsCaps.videoMemoryMB);
}

MonoString* OrrexEngine_SystemInfo_get_graphicsDeviceName()
{
    return ManagedStringFromStdString(gGraphicsCaps.rendererString);
}

MonoString* OrrexEngine_SystemInfo_get_graphicsDeviceVendor()
{
    return ManagedStringFromStdString(gGraphicsCaps.vendorString);
}

MonoString* OrrexEngine_SystemInfo_get_graphicsDeviceVersion()
{
    return ManagedStringFromStdString(gGraphicsCaps.fixedVersionString);
}

int OrrexEngine_SystemInfo_get_graphicsDeviceID()
{
    return gGraphicsCaps.rendererID;
}

int OrrexEngine_SystemInfo_get_graphicsDeviceVendorID()
{
    return gGraphicsCaps.vendorID;
}

int OrrexEngine_SystemInfo_get_graphicsShaderLevel()
{
    return gGraphicsCaps.shaderCaps;
}

int OrrexEngine_SystemInfo_get_graphicsPixelFillrate()
{
    return -1;
}

MonoBoolean OrrexEngine_SystemInfo_get_supportsVertexPrograms()
{
    return gGraphicsCaps.hasVertexPrograms;
}

MonoBoolean OrrexEngine_SystemInfo_get_supportsRenderTextures()
{
    return RenderTexture::IsEnabled();
}

// Image effects need render textures the size of the screen: some
// non-power-of-two support.
MonoBoolean OrrexEngine_SystemInfo_get_supportsImageEffects()
{
    return RenderTexture::IsEnabled() && gGraphicsCaps.npot > kNPOTNone;
}

// Shadows are a build switch and need depth render textures.
MonoBoolean OrrexEngine_SystemInfo_get_supportsShadows()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->HasShadows() && RenderTextureFormatSupported(kDepthRenderTextureFormat);
}

int OrrexEngine_SystemInfo_get_supportedRenderTargetCount()
{
    return RenderTexture::IsEnabled() ? gGraphicsCaps.maxMRTs : 0;
}

MonoBoolean OrrexEngine_SystemInfo_SupportsRenderTextureFormat(int format)
{
    return RenderTextureFormatSupported(format);
}

MonoBoolean OrrexEngine_SystemInfo_get_supportsGyroscope()
{
    return IsGyroAvailable();
}

MonoBoolean OrrexEngine_SystemInfo_get_supportsAccelerometer()
{
    return true;
}

MonoBoolean OrrexEngine_SystemInfo_get_supportsLocationService()
{
    return true;
}

MonoBoolean OrrexEngine_SystemInfo_get_supportsVibration()
{
    return true;
}

int OrrexEngine_SystemInfo_get_deviceType()
{
    return kHandheldDeviceType;
}

MonoString* OrrexEngine_SystemInfo_get_deviceModel()
{
    return NewManagedString(GetDeviceModel());
}

MonoString* OrrexEngine_SystemInfo_get_deviceName()
{
    return NewManagedString(GetDeviceName());
}

MonoString* OrrexEngine_SystemInfo_get_deviceUniqueIdentifier()
{
    return NewManagedString(GetDeviceUniqueIdentifier());
}
