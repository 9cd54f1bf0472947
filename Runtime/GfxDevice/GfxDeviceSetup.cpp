/*
 * Chooses where the graphics device comes from and tears it down again. InitializeGfxDevice uses
 * the host's creator when there is one; otherwise a GL context is made and its level selects a
 * factory from a shared table. A replacement factory must be registered before creation, as
 * existing devices stay unchanged.
 */
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "Platform/gles/GLESContext.h"
#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

namespace
{
// Indexed by API level, so the initializers must stay in level order; slot 0 has no factory.
GfxDeviceFactory g_Factories[kGLESAPI2 + 1] = {nullptr, CreateGfxDeviceGLES, CreateGfxDeviceGLES20};
} // namespace

void RegisterGfxDeviceFactory(int apiLevel, GfxDeviceFactory factory)
{
    if (apiLevel < kGLESAPI1 || apiLevel > kGLESAPI2)
    {
        ErrorString(FormatString("No OpenGL ES API level %d to register a graphics device for", apiLevel));
        return;
    }
    g_Factories[apiLevel] = factory;
}

GfxDevice* CreateGfxDeviceForPlatform()
{
    GLESAPILevel level = CreateGLESContext();
    if (level == kGLESAPINone)
    {
        ErrorString(FormatString("Could not create an OpenGL ES context: %s", GetGLESContextError()));
        return nullptr;
    }
    GfxDevice* device = CreateGfxDeviceForAPI(level);
    if (device == nullptr)
        DestroyGLESContext();
    return device;
}

GfxDevice* CreateGfxDeviceForAPI(int apiLevel)
{
    // The range test guards the lookup: a level outside the table gives a null factory.
    GfxDeviceFactory factory = apiLevel >= kGLESAPI1 && apiLevel <= kGLESAPI2 ? g_Factories[apiLevel] : nullptr;
    GfxDevice* device = factory != nullptr ? factory() : nullptr;
    if (device == nullptr)
        ErrorString(FormatString("No graphics device for the OpenGL ES %s context", apiLevel == kGLESAPI2 ? "2.0" : "1.1"));
    return device;
}

bool InitializeGfxDevice()
{
    const GfxDeviceHost* host = GetGfxDeviceHost();
    GfxDevice* device = host != nullptr && host->createDevice != nullptr ? host->createDevice()
                                                                         : CreateGfxDeviceForPlatform();
    // Stored even when null, so a failed start leaves no device set.
    SetGfxDevice(device);
    return device != nullptr;
}

void CleanupGfxDevice()
{
    GfxDevice* device = GetGfxDevicePtr();
    // Unset before the delete, so the global pointer no longer refers to the device while its
    // destructor runs.
    SetGfxDevice(nullptr);
    if (device != nullptr)
        ORREX_DELETE(device, kMemRenderer);
}
