// Bindings of OrrexEngine.Graphics that do more than forward: queued and
// immediate mesh drawing, screen textures, blits with a material and the
// render targets scripts select by buffer.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/RenderLayers/GUITexture.h"
#include "Runtime/Export/graphics/DrawingRecords.h"
#include "Runtime/Export/graphics/RenderTextureScripting.h"
#include "Runtime/Export/graphics/ScriptPropertyBlock.h"
#include "Runtime/Export/graphics/ScriptSetPass.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/BindingForwards.h"
#include "Runtime/Mono/ManagedObjectLayout.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <vector>

namespace
{
// A null or destroyed mesh queues nothing: the renderer would draw nothing.
void QueueMesh(const Matrix4x4f& matrix, MonoObject* managedMesh, MonoObject* managedMaterial,
               MonoObject* managedCamera, MonoObject* properties, int layer, int submeshIndex, bool castShadows,
               bool receiveShadows)
{
    Mesh* mesh = ConvertWrapper<Mesh>(managedMesh);
    if (mesh == nullptr)
        return;
    // A null or destroyed camera does not end the call as a missing mesh does: the null is handed
    // on to AddIntermediateRenderer.
    Camera* camera = ConvertWrapper<Camera>(managedCamera);
    // The material travels as an instance ID and is not resolved here. A null reference becomes ID
    // 0, so a missing material does not keep the mesh from being queued.
    const PPtr<Orrex::Material> material(managedMaterial != nullptr ? GetInstanceIDOfWrapper(managedMaterial) : 0);
    // The cast turns a negative layer into a large unsigned one, -1 into 4294967295; no range is
    // checked here.
    IntermediateRenderer* renderer = new IntermediateRenderer(matrix, mesh, material, uint32_t(layer), castShadows,
                                                              receiveShadows, submeshIndex);
    // A copy: the script may change or release its block afterwards.
    if (ScriptPropertyBlock* holder = ScriptPropertyBlockOf(properties))
    {
        // The lock covers just the copy out of the script's block and is released at the end of
        // this scope, before the renderer is queued.
        MutexAutoLock lock(holder->mutex);
        renderer->SetPropertyBlock(holder->block);
    }
    // Queued last, with its properties already set. This function neither deletes the renderer nor
    // touches it again after handing it over.
    AddIntermediateRenderer(renderer, camera);
}

// The shader of the last Material.SetPass, or the logged error.
const ChannelAssigns* RecordedPassChannels()
{
    // The recorded shader, not the channels, tells whether a pass was set, because a pass can be
    // recorded with null channels.
    if (GetScriptSetPassShader() == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return nullptr;
    }
    // Stands in for a recorded pass without channels, so that a null result means one thing to
    // callers: no pass was set, and the error is already logged. Being static, it outlives the
    // call that returns its address.
    static const ChannelAssigns kNoChannels;
    const ChannelAssigns* channels = GetScriptSetPassChannels();
    return channels != nullptr ? channels : &kNoChannels;
}

// What a script's buffer handle names, once it is checked against the
// surfaces the engine has: the render texture (null for the screen) and its
// surface. Scripts can write any value into a handle, so its pointer is only
// compared, never followed.
struct CheckedBuffer
{
    // Null together with surface for the screen, and also after a refused handle; the result of
    // CheckBuffer tells the two apart.
    RenderTexture* texture;
    // Set once the handle's pointer has been found equal to one of the texture's own surfaces.
    RenderSurfaceBase* surface;
};

// Two kinds of handle pass: ID 0 with a null pointer, which is the screen, and the ID of a live
// render texture with a pointer equal to its colour or depth surface. ID 0 with a non-null pointer
// is refused.
bool CheckBuffer(const ScriptingRenderBuffer& handle, CheckedBuffer& checked)
{
    // Cleared before the first return, so the screen and every refusal leave both fields null.
    checked.texture = nullptr;
    checked.surface = nullptr;
    if (handle.m_RenderTextureInstanceID == 0)
        return handle.m_BufferPtr == nullptr;
    // The lookup goes by ID, so a texture destroyed since the script got its handle comes back
    // null and the handle is refused.
    RenderTexture* texture = PPtr<RenderTexture>(handle.m_RenderTextureInstanceID);
    if (texture == nullptr || handle.m_BufferPtr == nullptr)
        return false;
    // Null pointers were turned away above, so a texture whose surface handle is itself null
    // cannot match one here.
    if (handle.m_BufferPtr != texture->GetColorSurfaceHandle() && handle.m_BufferPtr != texture->GetDepthSurfaceHandle())
        return false;
    checked.texture = texture;
    checked.surface = handle.m_BufferPtr;
    return true;
}

// Everything is checked before the active target changes: a bad count, a bad handle or a mix of
// screen and texture logs an error and leaves the current target in place.
void SetRenderBuffers(const ScriptingRenderBuffer* colors, int count, const ScriptingRenderBuffer& depth)
{
    // The upper bound is the size of the two local arrays below, so raising it means enlarging
    // both. The lower bound guarantees that entry 0, read further down, has been filled; an empty
    // script array arrives as 0 and is refused.
    if (count < 1 || count > 4)
    {
        ErrorString("Invalid color buffer count for SetRenderTarget");
        return;
    }
    CheckedBuffer colorBuffers[4];
    CheckedBuffer depthBuffer;
    // Depth is checked first, and the loop stops at the first bad handle. Later entries of
    // colorBuffers then stay unset, which is why nothing may read them before the return on
    // invalid handles.
    bool valid = CheckBuffer(depth, depthBuffer);
    for (int i = 0; i < count && valid; ++i)
        valid = CheckBuffer(colors[i], colorBuffers[i]);
    if (!valid)
    {
        ErrorString("SetRenderTarget: invalid buffer handle");
        return;
    }
    // The first colour buffer decides between screen and texture, and later supplies the size.
    RenderTexture* colorTexture = colorBuffers[0].texture;
    if (colorTexture != nullptr && depthBuffer.texture == nullptr)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set "
                    "depth buffer from the screen.");
        return;
    }
    if (colorTexture == nullptr && depthBuffer.texture != nullptr)
    {
        ErrorString("SetRenderTarget can only mix color & depth buffers from RenderTextures. You're trying to set "
                    "color buffer from the screen.");
        return;
    }
    // Both mixed cases have returned by now, so a null colour texture means that the depth buffer
    // is the screen's as well.
    if (colorTexture == nullptr)
    {
        RenderTexture::SetActive(nullptr);
        return;
    }
    // Collects the checked surfaces in script order; with a count of 2, slots 2 and 3 stay unset
    // and the count passed on keeps them out of use.
    RenderSurfaceBase* surfaces[4];
    for (int i = 0; i < count; ++i)
        surfaces[i] = colorBuffers[i].surface;
    RenderTexture::SetActiveSurfaces(count, surfaces, depthBuffer.surface, colorTexture, colorTexture->GetWidth(),
                                     colorTexture->GetHeight(), 0, 0);
}

// The device's active render texture and, with one active, its surface.
void ActiveBuffer(ScriptingRenderBuffer* result, bool depth)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture* active = device.GetActiveRenderTexture();
    // With no active texture the result is ID 0 and a null pointer, the very pair CheckBuffer
    // accepts as the screen, so a script can store it and later pass it back to select the screen
    // again.
    result->m_RenderTextureInstanceID = active != nullptr ? active->GetInstanceID() : 0;
    result->m_BufferPtr = nullptr;
    if (active != nullptr)
        result->m_BufferPtr = depth ? device.GetActiveRenderDepthSurface() : device.GetActiveRenderColorSurface(0);
}
} // namespace

// Position and rotation are turned into a matrix without scale, and from there the mesh takes the
// same path as one drawn by matrix.
void OrrexEngine_Graphics_Internal_DrawMeshTR(ScriptingDrawMeshPose* arguments, MonoBoolean castShadows,
                                              MonoBoolean receiveShadows)
{
    Matrix4x4f matrix;
    matrix.SetTR(arguments->position, arguments->rotation);
    QueueMesh(matrix, arguments->mesh, arguments->material, arguments->camera, arguments->properties,
              arguments->layer, arguments->submeshIndex, castShadows != 0, receiveShadows != 0);
}

void OrrexEngine_Graphics_Internal_DrawMeshMatrix(ScriptingDrawMeshMatrix* arguments, MonoBoolean castShadows,
                                                  MonoBoolean receiveShadows)
{
    QueueMesh(arguments->matrix, arguments->mesh, arguments->material, arguments->camera, arguments->properties,
              arguments->layer, arguments->submeshIndex, castShadows != 0, receiveShadows != 0);
}

// Draws at once instead of queueing, with the channels of the last recorded pass. Without such a
// pass the error is logged and the mesh is not even resolved.
void OrrexEngine_Graphics_INTERNAL_CALL_Internal_DrawMeshNow1(MonoObject* mesh, Vector3f* position,
                                                              Quaternionf* rotation, int materialIndex)
{
    const ChannelAssigns* channels = RecordedPassChannels();
    if (channels == nullptr)
        return;
    MeshDrawing::DrawAtPositionRotation(*channels, ResolveInstance<Mesh>(mesh), *position, *rotation, materialIndex);
}

void OrrexEngine_Graphics_INTERNAL_CALL_Internal_DrawMeshNow2(MonoObject* mesh, Matrix4x4f* matrix, int materialIndex)
{
    const ChannelAssigns* channels = RecordedPassChannels();
    if (channels == nullptr)
        return;
    MeshDrawing::DrawAtMatrix(*channels, ResolveInstance<Mesh>(mesh), *matrix, materialIndex);
}

// Resolves the two managed references and copies the other values unchanged; a null texture or
// material is passed on as null.
void OrrexEngine_Graphics_DrawTexture(ScriptingDrawTexture* arguments)
{
    DrawTextureArguments resolved;
    resolved.screenRect = arguments->screenRect;
    resolved.texture = ConvertWrapper<Texture>(arguments->texture);
    resolved.sourceRect = arguments->sourceRect;
    resolved.leftBorder = arguments->leftBorder;
    resolved.rightBorder = arguments->rightBorder;
    resolved.topBorder = arguments->topBorder;
    resolved.bottomBorder = arguments->bottomBorder;
    resolved.color = arguments->color;
    resolved.material = ConvertWrapper<Orrex::Material>(arguments->mat);
    DrawTexture(resolved);
}

// The material alone is required. A null source or destination goes on to Blit as null.
void OrrexEngine_Graphics_Internal_BlitMaterial(MonoObject* source, MonoObject* dest, MonoObject* mat, int pass,
                                                MonoBoolean setRT)
{
    Orrex::Material* material = ConvertWrapper<Orrex::Material>(mat);
    if (material == nullptr)
    {
        ErrorString("Graphics.Blit: material is null");
        return;
    }
    Blit(ConvertWrapper<Texture>(source), ConvertWrapper<RenderTexture>(dest), material, pass, setRT != 0);
}

// Follows the same rule for the material; the length of the offsets array sets the number of taps,
// and its elements are read in place.
void OrrexEngine_Graphics_Internal_BlitMultiTap(MonoObject* source, MonoObject* dest, MonoObject* mat,
                                                MonoArray* offsets)
{
    Orrex::Material* material = ConvertWrapper<Orrex::Material>(mat);
    if (material == nullptr)
    {
        ErrorString("Graphics.BlitMultiTap: material is null");
        return;
    }
    BlitMultiTap(ConvertWrapper<Texture>(source), ConvertWrapper<RenderTexture>(dest), material,
                 ArrayLength(offsets), ArrayElements<Vector2f>(offsets));
}

// A null or destroyed texture becomes a null target, the same value SetRenderBuffers uses to
// select the screen.
void OrrexEngine_Graphics_Internal_SetRT(MonoObject* rt)
{
    RenderTexture::SetActive(ConvertWrapper<RenderTexture>(rt), 0, 0);
}

// The single colour record is treated as an array of one, so it passes through the same checks as
// a list.
void OrrexEngine_Graphics_Internal_SetRTBuffer(ScriptingRenderBuffer* colorBuffer, ScriptingRenderBuffer* depthBuffer)
{
    SetRenderBuffers(colorBuffer, 1, *depthBuffer);
}

void OrrexEngine_Graphics_Internal_SetRTBuffers(MonoArray* colorBuffers, ScriptingRenderBuffer* depthBuffer)
{
    SetRenderBuffers(ArrayElements<ScriptingRenderBuffer>(colorBuffers), ArrayLength(colorBuffers), *depthBuffer);
}

void OrrexEngine_Graphics_GetActiveColorBuffer(ScriptingRenderBuffer* res)
{
    ActiveBuffer(res, false);
}

void OrrexEngine_Graphics_GetActiveDepthBuffer(ScriptingRenderBuffer* res)
{
    ActiveBuffer(res, true);
}

// Null elements, destroyed lights among them, are kept as nulls.
void OrrexEngine_Graphics_SetupVertexLights(MonoArray* lights)
{
    const int count = ArrayLength(lights);
    MonoObject** elements = ArrayElements<MonoObject*>(lights);
    // One slot for each script element, so positions and count stay those of the script's array.
    std::vector<Light*> resolved(size_t(count), nullptr);
    for (int i = 0; i < count; ++i)
        resolved[size_t(i)] = ConvertWrapper<Light>(elements[i]);
    // The vector is freed when this function returns, so the pointer handed over is good for the
    // length of this call.
    SetupVertexLightsWithAmbient(resolved.data(), count);
}
