// Bindings of OrrexEngine.Camera. Settings forward to the camera; the
// static calls read the render manager and the screen. The INTERNAL_CALL_
// forms are static with the camera first.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Export/BindingConversions.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/ScreenManager.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"

#include <string>
#include <vector>

namespace
{
// One entry for each bit of the 32-bit culling mask; the layer distance array must have exactly
// this length.
const int kLayerCount = 32;

// Raises the missing-object failure for a null, destroyed or wrongly typed self, so the callers
// below use the reference without a test of their own.
Camera& ResolveCamera(MonoObject* self)
{
    return ResolveInstance<Camera>(self);
}

// A list entry is a PPtr that may no longer resolve to a camera; such entries are left out, so the
// result can be shorter than the list.
void AppendCameras(const RenderManager::CameraList& list, std::vector<Object*>& out)
{
    for (const PPtr<Camera>& camera : list)
        if (Camera* resolved = camera)
            out.push_back(resolved);
}
} // namespace

// --- Static --------------------------------------------------------------------

MonoObject* OrrexEngine_Camera_get_main()
{
    return GetOrCreateManagedWrapper(FindMainCamera());
}

// Gives null when there is no render manager, so a script may ask before rendering is set up.
MonoObject* OrrexEngine_Camera_get_current()
{
    RenderManager* manager = GetRenderManagerPtr();
    return manager != nullptr ? GetOrCreateManagedWrapper(manager->GetCurrentCameraPtr()) : nullptr;
}

// The on-screen cameras come first, then the off-screen ones, each group in the order of its list.
// Without a render manager the vector stays empty and the array is made from zero elements.
MonoArray* OrrexEngine_Camera_get_allCameras()
{
    std::vector<Object*> cameras;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        AppendCameras(manager->GetOnscreenCameras(), cameras);
        AppendCameras(manager->GetOffscreenCameras(), cameras);
    }
    return NewWrapperArray(ClassID::Camera, cameras.data(), cameras.size());
}

// Answers 0 without a screen manager, as GetScreenHeight does, so a caller that divides by the
// size must allow for 0.
float OrrexEngine_Camera_GetScreenWidth()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetWidth()) : 0.0f;
}

float OrrexEngine_Camera_GetScreenHeight()
{
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? float(screen->GetHeight()) : 0.0f;
}

// A usable camera is prepared for rendering at once. Null, a destroyed camera or an object of
// another class instead means no camera: ConvertWrapper turns all three into null, and nothing is
// raised.
void OrrexEngine_Camera_SetupCurrent(MonoObject* cur)
{
    if (Camera* camera = ConvertWrapper<Camera>(cur))
    {
        camera->PrepareOnRequest();
        return;
    }
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    // Done even without a render manager: with no current camera, no render texture stays active
    // either.
    RenderTexture::SetActive(nullptr);
}

// --- Settings ------------------------------------------------------------------

float OrrexEngine_Camera_get_fieldOfView(MonoObject* self)
{
    return ResolveCamera(self).GetFov();
}

void OrrexEngine_Camera_set_fieldOfView(MonoObject* self, float value)
{
    ResolveCamera(self).SetFov(value);
}

float OrrexEngine_Camera_get_nearClipPlane(MonoObject* self)
{
    return ResolveCamera(self).GetNear();
}

void OrrexEngine_Camera_set_nearClipPlane(MonoObject* self, float value)
{
    ResolveCamera(self).SetNear(value);
}

float OrrexEngine_Camera_get_farClipPlane(MonoObject* self)
{
    return ResolveCamera(self).GetFar();
}

void OrrexEngine_Camera_set_farClipPlane(MonoObject* self, float value)
{
    ResolveCamera(self).SetFar(value);
}

MonoBoolean OrrexEngine_Camera_get_orthographic(MonoObject* self)
{
    return ResolveCamera(self).GetOrthographic();
}

void OrrexEngine_Camera_set_orthographic(MonoObject* self, MonoBoolean value)
{
    // The managed boolean arrives as an integer type; comparing with 0 makes any non-zero value
    // true. The other boolean setters here do the same.
    ResolveCamera(self).SetOrthographic(value != 0);
}

float OrrexEngine_Camera_get_orthographicSize(MonoObject* self)
{
    return ResolveCamera(self).GetOrthographicSize();
}

void OrrexEngine_Camera_set_orthographicSize(MonoObject* self, float value)
{
    ResolveCamera(self).SetOrthographicSize(value);
}

float OrrexEngine_Camera_get_aspect(MonoObject* self)
{
    return ResolveCamera(self).GetAspect();
}

void OrrexEngine_Camera_set_aspect(MonoObject* self, float value)
{
    ResolveCamera(self).SetAspect(value);
}

void OrrexEngine_Camera_INTERNAL_CALL_ResetAspect(MonoObject* self)
{
    ResolveCamera(self).ResetAspect();
}

float OrrexEngine_Camera_get_depth(MonoObject* self)
{
    return ResolveCamera(self).GetDepth();
}

void OrrexEngine_Camera_set_depth(MonoObject* self, float value)
{
    ResolveCamera(self).SetDepth(value);
}

int OrrexEngine_Camera_get_cullingMask(MonoObject* self)
{
    // Managed code sees the mask as a signed int with the same 32 bits: a mask with every layer
    // set, 0xFFFFFFFF, reads as -1.
    return int(ResolveCamera(self).GetCullingMask());
}

void OrrexEngine_Camera_set_cullingMask(MonoObject* self, int value)
{
    // The reverse of the getter: -1 becomes 0xFFFFFFFF, every layer, and 1 << 31, negative as an
    // int, selects layer 31 alone.
    ResolveCamera(self).SetCullingMask(uint32_t(value));
}

int OrrexEngine_Camera_get_clearFlags(MonoObject* self)
{
    return ResolveCamera(self).GetClearFlags();
}

// The number is handed on as it comes, with no range test here; the rendering path, transparency
// sort and depth texture modes are passed in the same way.
void OrrexEngine_Camera_set_clearFlags(MonoObject* self, int value)
{
    ResolveCamera(self).SetClearFlags(value);
}

// Structs cross by address instead of by return value: the getter fills the caller's storage and
// the matching setter reads from it, so value must point to a live struct.
void OrrexEngine_Camera_INTERNAL_get_backgroundColor(MonoObject* self, ColorRGBAf* value)
{
    *value = ResolveCamera(self).GetBackgroundColor();
}

void OrrexEngine_Camera_INTERNAL_set_backgroundColor(MonoObject* self, ColorRGBAf* value)
{
    ResolveCamera(self).SetBackgroundColor(*value);
}

void OrrexEngine_Camera_INTERNAL_get_rect(MonoObject* self, Rectf* value)
{
    *value = ResolveCamera(self).GetNormalizedViewportRect();
}

void OrrexEngine_Camera_INTERNAL_set_rect(MonoObject* self, Rectf* value)
{
    ResolveCamera(self).SetNormalizedViewportRect(*value);
}

void OrrexEngine_Camera_INTERNAL_get_pixelRect(MonoObject* self, Rectf* value)
{
    *value = ResolveCamera(self).GetPixelRect();
}

void OrrexEngine_Camera_INTERNAL_set_pixelRect(MonoObject* self, Rectf* value)
{
    ResolveCamera(self).SetPixelRect(*value);
}

float OrrexEngine_Camera_get_pixelWidth(MonoObject* self)
{
    // Taken from the same rectangle as pixelRect, so the two agree. The width is a float and is
    // not rounded here.
    return ResolveCamera(self).GetPixelRect().width;
}

float OrrexEngine_Camera_get_pixelHeight(MonoObject* self)
{
    return ResolveCamera(self).GetPixelRect().height;
}

int OrrexEngine_Camera_get_renderingPath(MonoObject* self)
{
    return ResolveCamera(self).GetRenderingPath();
}

void OrrexEngine_Camera_set_renderingPath(MonoObject* self, int value)
{
    ResolveCamera(self).SetRenderingPath(value);
}

// The path the camera really uses, which may differ from the one asked for through renderingPath;
// it has no setter.
int OrrexEngine_Camera_get_actualRenderingPath(MonoObject* self)
{
    return ResolveCamera(self).GetActualRenderingPath();
}

int OrrexEngine_Camera_get_transparencySortMode(MonoObject* self)
{
    return ResolveCamera(self).GetTransparencySortMode();
}

void OrrexEngine_Camera_set_transparencySortMode(MonoObject* self, int value)
{
    ResolveCamera(self).SetTransparencySortMode(value);
}

MonoBoolean OrrexEngine_Camera_get_useOcclusionCulling(MonoObject* self)
{
    return ResolveCamera(self).GetUseOcclusionCulling();
}

void OrrexEngine_Camera_set_useOcclusionCulling(MonoObject* self, MonoBoolean value)
{
    ResolveCamera(self).SetUseOcclusionCulling(value != 0);
}

// Asked for is not enough: the last render set-up must have found HDR usable.
MonoBoolean OrrexEngine_Camera_get_hdr(MonoObject* self)
{
    const Camera& camera = ResolveCamera(self);
    return camera.GetHDR() && camera.GetHDRUsable();
}

// Stores the request only. Since the getter also needs GetHDRUsable, a script that sets true may
// still read false.
void OrrexEngine_Camera_set_hdr(MonoObject* self, MonoBoolean value)
{
    ResolveCamera(self).SetHDR(value != 0);
}

int OrrexEngine_Camera_get_depthTextureMode(MonoObject* self)
{
    return ResolveCamera(self).GetDepthTextureMode();
}

void OrrexEngine_Camera_set_depthTextureMode(MonoObject* self, int value)
{
    ResolveCamera(self).SetDepthTextureMode(value);
}

MonoBoolean OrrexEngine_Camera_get_layerCullSpherical(MonoObject* self)
{
    return ResolveCamera(self).GetLayerCullSpherical();
}

void OrrexEngine_Camera_set_layerCullSpherical(MonoObject* self, MonoBoolean value)
{
    ResolveCamera(self).SetLayerCullSpherical(value != 0);
}

MonoArray* OrrexEngine_Camera_get_layerCullDistances(MonoObject* self)
{
    const Camera& camera = ResolveCamera(self);
    // The distances are gathered on the stack and copied into a new managed array. A script that
    // changes an element of it changes nothing in the camera until it assigns the whole array
    // back.
    float distances[kLayerCount];
    for (int i = 0; i < kLayerCount; ++i)
        distances[i] = camera.GetLayerCullDistance(i);
    return NewValueArray(GetMonoManager().GetCommonClasses().single, distances, kLayerCount, sizeof(float));
}

// The array is checked before the camera, so a bad one raises even for a
// destroyed camera.
void OrrexEngine_Camera_set_layerCullDistances(MonoObject* self, MonoArray* value)
{
    // Both raises must leave the function: the length test needs a non-null array, and the setter
    // below takes a bare pointer with no length.
    if (value == nullptr)
        RaiseNullException("(null)");
    // Checked for equality, so 31 and 33 elements are refused alike; a longer array is not cut
    // short.
    if (GetMonoArrayLength(value) != size_t(kLayerCount))
        RaiseOrrexException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    // The address of element 0 goes straight to the camera, which can read 32 consecutive floats
    // from there because of the length test above.
    ResolveCamera(self).SetLayerCullDistances(
        reinterpret_cast<const float*>(mono_array_addr_with_size(value, sizeof(float), 0)));
}

void OrrexEngine_Camera_INTERNAL_get_velocity(MonoObject* self, Vector3f* value)
{
    *value = ResolveCamera(self).GetVelocity();
}

void OrrexEngine_Camera_INTERNAL_CALL_ResetReplacementShader(MonoObject* self)
{
    ResolveCamera(self).ResetReplacementShader();
}

// The source is looked at first: a null, destroyed or wrongly typed one logs an error and returns,
// even when self is missing too. Only with a usable source does a missing self raise.
void OrrexEngine_Camera_CopyFrom(MonoObject* self, MonoObject* other)
{
    const Camera* source = ConvertWrapper<Camera>(other);
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    ResolveCamera(self).CopyFrom(*source);
}

// --- Matrices --------------------------------------------------------------------

void OrrexEngine_Camera_INTERNAL_get_projectionMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveCamera(self).GetProjectionMatrix();
}

// Sets a matrix of the script's own; INTERNAL_CALL_ResetProjectionMatrix is the call that gives it
// up again. The world-to-camera matrix has the same pair, while cameraToWorldMatrix can only be
// read.
void OrrexEngine_Camera_INTERNAL_set_projectionMatrix(MonoObject* self, Matrix4x4f* value)
{
    ResolveCamera(self).SetProjectionMatrix(*value);
}

void OrrexEngine_Camera_INTERNAL_CALL_ResetProjectionMatrix(MonoObject* self)
{
    ResolveCamera(self).ResetProjectionMatrix();
}

void OrrexEngine_Camera_INTERNAL_get_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveCamera(self).GetWorldToCameraMatrix();
}

void OrrexEngine_Camera_INTERNAL_set_worldToCameraMatrix(MonoObject* self, Matrix4x4f* value)
{
    ResolveCamera(self).SetWorldToCameraMatrix(*value);
}

void OrrexEngine_Camera_INTERNAL_CALL_ResetWorldToCameraMatrix(MonoObject* self)
{
    ResolveCamera(self).ResetWorldToCameraMatrix();
}

void OrrexEngine_Camera_INTERNAL_get_cameraToWorldMatrix(MonoObject* self, Matrix4x4f* value)
{
    *value = ResolveCamera(self).GetCameraToWorldMatrix();
}

// --- Conversions -----------------------------------------------------------------

Vector3f OrrexEngine_Camera_INTERNAL_CALL_WorldToScreenPoint(MonoObject* self, Vector3f* position)
{
    // The point is read through the pointer and the result returned by value, unlike the property
    // getters, which write to an address. The five conversions after this one follow the same
    // form.
    return ResolveCamera(self).WorldToScreenPoint(*position);
}

Vector3f OrrexEngine_Camera_INTERNAL_CALL_WorldToViewportPoint(MonoObject* self, Vector3f* position)
{
    return ResolveCamera(self).WorldToViewportPoint(*position);
}

Vector3f OrrexEngine_Camera_INTERNAL_CALL_ViewportToWorldPoint(MonoObject* self, Vector3f* position)
{
    return ResolveCamera(self).ViewportToWorldPoint(*position);
}

Vector3f OrrexEngine_Camera_INTERNAL_CALL_ScreenToWorldPoint(MonoObject* self, Vector3f* position)
{
    return ResolveCamera(self).ScreenToWorldPoint(*position);
}

Vector3f OrrexEngine_Camera_INTERNAL_CALL_ScreenToViewportPoint(MonoObject* self, Vector3f* position)
{
    return ResolveCamera(self).ScreenToViewportPoint(*position);
}

Vector3f OrrexEngine_Camera_INTERNAL_CALL_ViewportToScreenPoint(MonoObject* self, Vector3f* position)
{
    return ResolveCamera(self).ViewportToScreenPoint(*position);
}

Ray OrrexEngine_Camera_INTERNAL_CALL_ScreenPointToRay(MonoObject* self, Vector3f* position)
{
    // The z of the script's vector is replaced by 0 here, so (100, 50, 7) and (100, 50, 0) give
    // the same ray.
    return ResolveCamera(self).ScreenPointToRay(Vector3f(position->x, position->y, 0.0f));
}

// Only x and y reach the camera: the ray does not depend on z.
Ray OrrexEngine_Camera_INTERNAL_CALL_ViewportPointToRay(MonoObject* self, Vector3f* position)
{
    return ResolveCamera(self).ViewportPointToRay(Vector3f(position->x, position->y, 0.0f));
}

// --- Rendering -------------------------------------------------------------------

void OrrexEngine_Camera_Render(MonoObject* self)
{
    // Asks for the render target to be set but not for the render state to be left as it is; that
    // second flag is all that separates this call from RenderDontRestore.
    ResolveCamera(self).RenderOnRequest(kRenderFlagSetRenderTarget, nullptr, std::string());
}

void OrrexEngine_Camera_RenderDontRestore(MonoObject* self)
{
    // With the extra flag the state set up for this camera is not put back, so a caller that draws
    // afterwards has to set what it needs.
    ResolveCamera(self).RenderOnRequest(kRenderFlagSetRenderTarget | kRenderFlagDontRestoreRenderState, nullptr,
                                        std::string());
}

void OrrexEngine_Camera_DoClear(MonoObject* self)
{
    ResolveCamera(self).DoClear();
}

MonoBoolean OrrexEngine_Camera_IsFiltered(MonoObject* /*self*/, MonoObject* /*go*/)
{
    return true;
}
