// The bindings of OrrexEngine.Camera that do more than forward (the
// forwards are rows of InternalCalls.tsv): the camera lists, set-up of the
// current camera, the layer cull distances and copying.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GameCode/GameObjectLookups.h"
#include "Runtime/Texture/RenderTexture.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <vector>

namespace
{
// Sizes the getter's buffer and result and is the length the setter demands. The setter's error
// text spells out 32 by hand and must change with it.
const int kLayerCount = 32;

Camera& ResolveCamera(MonoObject* self)
{
    return ResolveInstance<Camera>(self);
}

// Entries whose pointer resolves to no camera are skipped, so the result can be shorter than the
// list.
void AppendCameras(const RenderManager::CameraList& list, std::vector<Object*>& out)
{
    for (const PPtr<Camera>& camera : list)
        if (Camera* resolved = camera)
            out.push_back(resolved);
}
} // namespace

// Onscreen cameras come first, then offscreen ones, each in its list's order. Without a render
// manager the array is built from no entries.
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

void OrrexEngine_Camera_SetupCurrent(MonoObject* cur)
{
    // A wrapper that converts to no camera does not raise here; it selects the reset below, which
    // clears both the current camera and the active render texture.
    if (Camera* camera = ConvertWrapper<Camera>(cur))
    {
        camera->PrepareOnRequest();
        return;
    }
    if (RenderManager* manager = GetRenderManagerPtr())
        manager->SetCurrentCamera(nullptr);
    RenderTexture::SetActive(nullptr);
}

MonoArray* OrrexEngine_Camera_get_layerCullDistances(MonoObject* self)
{
    const Camera& camera = ResolveCamera(self);
    float distances[kLayerCount];
    for (int i = 0; i < kLayerCount; ++i)
        distances[i] = camera.GetLayerCullDistance(i);
    return NewValueArray(GetMonoManager().GetCommonClasses().single, distances, kLayerCount, sizeof(float));
}

// The array is checked before the camera, so a bad one raises even for a
// destroyed camera.
void OrrexEngine_Camera_set_layerCullDistances(MonoObject* self, MonoArray* value)
{
    if (value == nullptr)
        RaiseNullException("(null)");
    // The length has to be settled here because the pointer passed on below carries no count: an
    // array of 31 floats would look the same to the callee as one of 32.
    if (GetMonoArrayLength(value) != size_t(kLayerCount))
        RaiseOrrexException(" Array needs to contain exactly 32 floats for layerCullDistances.");
    ResolveCamera(self).SetLayerCullDistances(
        reinterpret_cast<const float*>(mono_array_addr_with_size(value, sizeof(float), 0)));
}

void OrrexEngine_Camera_CopyFrom(MonoObject* self, MonoObject* other)
{
    // The source is checked before the receiver, so a missing source is logged and returns without
    // resolving self.
    const Camera* source = ConvertWrapper<Camera>(other);
    if (source == nullptr)
    {
        ErrorString("Camera to copy from must not be null");
        return;
    }
    ResolveCamera(self).CopyFrom(*source);
}
