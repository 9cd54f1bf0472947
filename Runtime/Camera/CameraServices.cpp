#include "Runtime/Camera/CameraServices.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/GrabPassTextures.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Graphics/MeshDrawing.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Misc/FrameSubsystems.h"

namespace
{
bool GetCurrentCameraView(Matrix4x4f& worldToCamera)
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    if (camera == nullptr)
        return false;
    worldToCamera = camera->GetWorldToCameraMatrix();
    return true;
}

// A level without a scene has nothing registered to age.
void AgeSceneVisibility()
{
    if (Orrex::Scene* scene = Orrex::GetScenePtr())
        scene->NotifyInvisible();
}

void ClearSceneIntermediateRenderers()
{
    if (Orrex::Scene* scene = Orrex::GetScenePtr())
        scene->ClearIntermediateRenderers();
}

// A renderer class that is still a placeholder answers a renderer class ID
// without being one in C++, hence the C++ cast.
bool GetRendererLightmapIndex(Object& object, int* index)
{
    const Renderer* renderer = dynamic_cast<const Renderer*>(&object);
    if (renderer == nullptr)
        return false;
    *index = renderer->GetLightmapIndexByte();
    return true;
}

void SetRendererLightmapIndex(Object& object, int index)
{
    if (Renderer* renderer = dynamic_cast<Renderer*>(&object))
        renderer->SetLightmapIndex(index);
}
} // namespace

void InstallCameraServices(EngineServices& services, FrameSubsystems& frame)
{
    frame.ageSceneVisibility = &AgeSceneVisibility;
    frame.updateRenderers = &Renderer::UpdateAllRenderers;
    frame.renderCameras = &RenderAllCameras;
    frame.endSceneFrame = &ClearSceneIntermediateRenderers;
    frame.createSharedIdentityTransform = &InitRendererIdentityTransform;
    services.destroySharedIdentityTransform = &CleanupRendererIdentityTransform;
    services.flushCuller = &FlushAllCullers;
    services.getLightmapIndex = &GetRendererLightmapIndex;
    services.setLightmapIndex = &SetRendererLightmapIndex;
    MeshDrawing::SetCurrentCameraViewSource(&GetCurrentCameraView);
    InstallGrabPassTextures();
}
