// Bindings of OrrexEngine.GL that do more than forward: the primitive
// modes, the scripts' three matrix stacks, clears and the pixel matrix.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/MatrixStack.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingRaise.h"

namespace
{
// Saved by PushMatrix, main thread only.
DeviceMatrixStacks g_ScriptMatrices;
} // namespace

void OrrexEngine_GL_Begin(int mode)
{
    GfxPrimitiveType primitive;
    switch (mode)
    {
    case 4: primitive = kPrimitiveTriangles; break;
    case 5: primitive = kPrimitiveTriangleStripDeprecated; break;
    case 7: primitive = kPrimitiveQuads; break;
    case 1: primitive = kPrimitiveLines; break;
    default: RaiseOrrexException("Invalid mode for GL.Begin");
    }
    GetGfxDevice().ImmediateBegin(primitive);
}

void OrrexEngine_GL_PushMatrix()
{
    g_ScriptMatrices.Push(GetGfxDevice());
}

// An underflowing pop still loads the bottom entries.
void OrrexEngine_GL_PopMatrix()
{
    g_ScriptMatrices.Pop(GetGfxDevice());
}

void OrrexEngine_GL_INTERNAL_CALL_Clear(MonoBoolean clearDepth, MonoBoolean clearColor, ColorRGBAf* backgroundColor)
{
    const uint32_t flags = (clearColor != 0 ? uint32_t(kGfxClearColor) : 0u) |
                           (clearDepth != 0 ? uint32_t(kGfxClearDepth | kGfxClearStencil) : 0u);
    GetGfxDevice().Clear(flags, &backgroundColor->r, 1.0f, 0);
}

// Nothing for a null camera or one without a skybox material.
void OrrexEngine_GL_ClearWithSkybox(MonoBoolean clearDepth, MonoObject* managedCamera)
{
    Camera* camera = ConvertWrapper<Camera>(managedCamera);
    if (camera == nullptr)
        return;
    Orrex::Material* skybox = GetCameraSkyboxMaterial(*camera);
    if (skybox == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(camera->GetProjectionMatrix());
    device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    if (clearDepth != 0)
    {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearDepth | kGfxClearStencil, black, 1.0f, 0);
    }
    RenderSkybox(skybox, *camera);
}

// Outside a camera's rendering there is no pixel rectangle: nothing changes.
void OrrexEngine_GL_LoadPixelMatrix()
{
    RenderManager* manager = GetRenderManagerPtr();
    Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return;
    LoadPixelMatrix(camera->GetPixelRect(), GetGfxDevice(), true, true);
}

// The device reset forgets the matrices too; the scripts' stay.
void OrrexEngine_GL_InvalidateState()
{
    GfxDevice& device = GetGfxDevice();
    g_ScriptMatrices.Push(device);
    device.InvalidateState();
    g_ScriptMatrices.Pop(device);
}

void OrrexEngine_GL_INTERNAL_get_modelview(Matrix4x4f* value)
{
    GetGfxDevice().GetWorldViewMatrix(*value);
}
