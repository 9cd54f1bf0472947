#include "GraphicsFixtures.h"

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Export/graphics/ScreenReadPermission.h"
#include "Runtime/Export/graphics/ScriptPropertyBlock.h"
#include "Runtime/Export/graphics/ScriptSetPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedStrings.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

#include <cstdint>
#include <string>

namespace
{
RecordingGfxDevice& Recorder()
{
    RecordingGfxDevice* device = dynamic_cast<RecordingGfxDevice*>(GetGfxDevicePtr());
    if (device == nullptr)
        RaiseOrrexException("GraphicsFixtures need the recording device: run the tests with --bundle");
    return *device;
}

int DeviceCallCount(MonoString* name)
{
    return Recorder().CountCalls(ManagedStringToUtf8(name).c_str());
}

// The arguments of the operation's last recorded call; "" when there was none.
MonoString* LastDeviceCall(MonoString* name)
{
    const std::string wanted = ManagedStringToUtf8(name);
    const std::vector<RecordedGfxCall>& calls = Recorder().GetCalls();
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
        if (call->name == wanted)
            return NewManagedString(call->arguments.c_str());
    return NewManagedString("");
}

void ClearDeviceCalls()
{
    Recorder().ClearCalls();
}

// What the OpenGL ES 2.0 device reports for render textures and cube maps;
// the recording device's surfaces are records.
void EnableRenderTextures()
{
    Recorder();
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.hasCubeMapTextures = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
}

int MinAnisotropy()
{
    return GetUserMinAniso();
}

int MaxAnisotropy()
{
    return GetUserMaxAniso();
}

void SetScreenRead(MonoBoolean allowed)
{
    SetScreenReadAllowed(allowed != 0);
}

void SetDeviceMatrices(Matrix4x4f* world, Matrix4x4f* view)
{
    // Setting the view resets the world matrix, as on the GL devices.
    GfxDevice& device = Recorder();
    device.SetViewMatrix(*view);
    device.SetWorldMatrix(*world);
}

void GetDeviceMatrices(Matrix4x4f* world, Matrix4x4f* view)
{
    const GfxDevice& device = Recorder();
    *world = device.GetWorldMatrix();
    *view = device.GetViewMatrix();
}

int64_t ShaderKeywordMask()
{
    return int64_t(GetShaderKeywordSet());
}

MonoObject* ScriptSetPassShader()
{
    return ManagedWrapperOf(GetScriptSetPassShader());
}

void ForgetScriptSetPass()
{
    RecordScriptSetPass(PPtr<Shader>(), nullptr);
}

int LivePropertyBlocks()
{
    return CountLiveScriptPropertyBlocks();
}

// Scripts only set the subset a material draws; -1 past the materials.
int SubsetIndex(MonoObject* renderer, int index)
{
    Renderer& target = ResolveInstance<Renderer>(renderer);
    if (index < 0 || index >= target.GetMaterialCount())
        return -1;
    return target.GetSubsetIndex(index);
}
} // namespace

void RegisterGraphicsFixtureBindings()
{
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::DeviceCallCount", BindingEntry<&DeviceCallCount>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::LastDeviceCall", BindingEntry<&LastDeviceCall>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ClearDeviceCalls", BindingEntry<&ClearDeviceCalls>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::EnableRenderTextures", BindingEntry<&EnableRenderTextures>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::MinAnisotropy", BindingEntry<&MinAnisotropy>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::MaxAnisotropy", BindingEntry<&MaxAnisotropy>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::SetScreenReadAllowed", BindingEntry<&SetScreenRead>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::SetDeviceMatrices", BindingEntry<&SetDeviceMatrices>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::GetDeviceMatrices", BindingEntry<&GetDeviceMatrices>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ShaderKeywordMask", BindingEntry<&ShaderKeywordMask>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ScriptSetPassShader", BindingEntry<&ScriptSetPassShader>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::ForgetScriptSetPass", BindingEntry<&ForgetScriptSetPass>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::LivePropertyBlocks", BindingEntry<&LivePropertyBlocks>());
    RegisterInternalCall("OrrexTesting.GraphicsFixtures::SubsetIndex", BindingEntry<&SubsetIndex>());
}
