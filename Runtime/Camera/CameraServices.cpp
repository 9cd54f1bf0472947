/*
 * Connects the camera code to the rest of the engine through tables of function pointers and
 * registered objects. InstallCameraServices fills the two tables it is given and registers the
 * camera view source, the grab pass textures and the quality targets. The functions in this file
 * behind those pointers look up the scene, render manager or renderer at the time of the call. If
 * it isn't there, they do nothing or answer false.
 */
#include "Runtime/Camera/CameraServices.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culler.h"
#include "Runtime/Camera/GrabPassTextures.h"
#include "Runtime/Camera/LODSelectionManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/MeshDrawing/MeshDrawing.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/EngineHooks/FrameSubsystems.h"
#include "Runtime/Settings/QualityTargets.h"
#include "Runtime/Texture/Texture.h"

namespace
{
// Both halves of a quality level: the global texture settings and the LOD
// selection.
class RenderingQualityTargets : public QualityTargets
{
public:
    void SetAnisotropicFiltering(int mode) override { Texture::SetAnisotropicFiltering(mode); }
    void SetMasterTextureLimit(int limit, bool reload) override { Texture::SetMasterTextureLimit(limit, reload); }
    // The two LOD setters below use the manager without a check of their own, so this has to be
    // true before either is called.
    bool HasLODSelectionManager() const override { return GetLODSelectionManagerPtr() != nullptr; }
    void SetLODBias(float bias) override { GetLODSelectionManager().SetLODBias(bias); }
    void SetMaximumLODLevel(int level) override { GetLODSelectionManager().SetMaximumLODLevel(level); }
};

// Registered by address, so it has static storage and outlives the install call.
RenderingQualityTargets g_RenderingQualityTargets;

bool GetCurrentCameraView(Matrix4x4f& worldToCamera)
{
    const RenderManager* manager = GetRenderManagerPtr();
    const Camera* camera = manager != nullptr ? manager->GetCurrentCameraPtr() : nullptr;
    // On false the caller's matrix is left untouched, so it must not be read then.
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
    // An object that is no renderer is passed over silently; a caller that needs to know can ask
    // GetRendererLightmapIndex, which returns false for it.
    if (Renderer* renderer = dynamic_cast<Renderer*>(&object))
        renderer->SetLightmapIndex(index);
}
} // namespace

// Nothing in the tables runs at this point: the pointers are stored for later calls, so neither a
// scene nor a camera has to exist yet.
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
    SetQualityTargets(&g_RenderingQualityTargets);
}
