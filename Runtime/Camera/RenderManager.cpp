/*
 * Keeps the camera lists sorted by depth and runs the per-frame camera loops over them. AddCamera
 * and RemoveCamera edit the lists at once when no loop runs; while m_InsideRendering is set they
 * only queue the request, because RenderCameraList walks the live list by reference. Each loop
 * clears the flag and then calls ApplyDeferredCameraChanges, in that order. The same object also
 * holds the custom renderables by queue and calls the linked OnRenderObject behaviours.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Scene.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Texture/BackBufferWindowRect.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <algorithm>

IMPLEMENT_CLASS(RenderManager)

RenderManager::RenderManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_CurrentCamera(nullptr)
    , m_InsideRendering(false)
    , m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
    , m_CurrentViewport{0, 0, 128, 128}
{
    // Hands out the address of a member, so the destructor has to withdraw it before the object
    // goes away.
    LendBackBufferWindowRect(this, &m_WindowRect);
}

// The new rectangle is stored before the cameras are told, so one that reads it back gets the new
// size. Only the on-screen list is notified; references that resolve to null are skipped.
void RenderManager::SetWindowRect(const Rectf& rect)
{
    m_WindowRect = rect;
    for (const PPtr<Camera>& id : m_Cameras)
        if (Camera* camera = id)
            camera->WindowSizeHasChanged();
}

void RenderManager::RenderCameraList(const CameraList& cameras, bool onscreen)
{
    // The list may not change while it is walked: changes wait in the
    // deferred lists, so a copy is not needed.
    for (size_t i = 0; i < cameras.size(); ++i)
    {
        Camera* camera = cameras[i];
        Orrex::Scene* scene = onscreen ? Orrex::GetScenePtr() : nullptr;
        if (scene != nullptr)
            scene->PrepareCameraRender();
        // Set before culling, so code reached from Cull or Render can ask for the current camera.
        // It is also set for a disabled or missing camera, and keeps its last value after the
        // loop.
        m_CurrentCamera = camera;
        if (camera != nullptr && camera->GetEnabled())
        {
            camera->Cull();
            // Tested a second time because code run during Cull may have disabled the camera.
            if (camera->GetEnabled())
                camera->Render(kRenderFlagSetRenderTarget, nullptr, std::string());
        }
        // Removals asked for by this camera's scripts are applied before the
        // next camera culls.
        if (scene != nullptr)
            scene->ApplyPendingRemovals();
    }
}

void RenderManager::RenderCameras()
{
    m_InsideRendering = true;
    RenderCameraList(m_Cameras, true);
    m_InsideRendering = false;
    ApplyDeferredCameraChanges();
}

void RenderManager::RenderOffscreenCameras()
{
    m_InsideRendering = true;
    // Cameras drawing into textures may overwrite the viewport, which is meant to describe the
    // screen.
    const IntViewport saved = m_CurrentViewport;
    RenderCameraList(m_OffScreenCameras, false);
    m_CurrentViewport = saved;
    m_InsideRendering = false;
    ApplyDeferredCameraChanges();
}

// Must run with m_InsideRendering false, or both calls below would just queue the requests again.
// The lists are swapped into locals first because AddCamera and RemoveCamera erase from the member
// lists, which would invalidate the iteration.
void RenderManager::ApplyDeferredCameraChanges()
{
    CameraList removals;
    removals.swap(m_CamerasToRemove);
    for (const PPtr<Camera>& id : removals)
        RemoveCamera(id);
    CameraList additions;
    additions.swap(m_CamerasToAdd);
    for (const PPtr<Camera>& id : additions)
        AddCamera(id);
}

void RenderManager::AddRenderable(int queue, Renderable* renderable)
{
    // upper_bound keeps equal queues in the order they were added.
    m_Renderables.insert(m_Renderables.upper_bound(queue), Renderables::value_type(queue, renderable));
}

void RenderManager::RemoveRenderable(Renderable* renderable)
{
    // The map is keyed by queue, so finding a pointer takes a full walk. Entries are not owned: a
    // renderable has to be removed here before it is deleted.
    for (Renderables::iterator it = m_Renderables.begin(); it != m_Renderables.end();)
    {
        if (it->second == renderable)
            it = m_Renderables.erase(it);
        else
            ++it;
    }
}

void RenderManager::InvokeOnRenderObjectCallbacks()
{
    RenderObjectCallbackList& callbacks = GetOnRenderObjectBehaviours();
    if (callbacks.empty())
        return;
    // The behaviours move to a list of their own and back one by one before
    // each call, so one that unlinks itself or another is never skipped or
    // walked past.
    RenderObjectCallbackList pending;
    // Takes the nodes over, leaving callbacks empty. A behaviour linked in during a call lands in
    // callbacks and so waits for the next invocation.
    pending.append(callbacks);
    while (!pending.empty())
    {
        ListNode<MonoBehaviour>& node = pending.front();
        // Linking the node here takes it off pending, which is what lets the loop end. Neither
        // node nor behaviour is touched after the script call.
        callbacks.push_back(node);
        MonoBehaviour* behaviour = node.GetData();
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr)
            behaviour->CallOnRenderObject();
    }
}

namespace
{
// The reference is taken by value because remove shifts elements, and a reference into the same
// list could change midway.
void RemoveAll(RenderManager::CameraList& list, PPtr<Camera> camera)
{
    list.erase(std::remove(list.begin(), list.end(), camera), list.end());
}
} // namespace

void RenderManager::AddCamera(Camera* camera)
{
    const PPtr<Camera> id(camera);
    if (m_InsideRendering)
    {
        // Cancels an earlier queued removal, so the last request wins. Adding twice may queue two
        // entries, but the second one merely reinserts the camera when applied.
        RemoveAll(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    RemoveAll(m_CamerasToAdd, id);
    RemoveAll(m_CamerasToRemove, id);
    // Taking the camera out first makes a repeated add a re-sort, and moves it between lists when
    // its target texture has changed.
    RemoveAll(m_Cameras, id);
    RemoveAll(m_OffScreenCameras, id);
    if (camera == nullptr)
        return;
    CameraList& list = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    CameraList::iterator place = list.begin();
    for (; place != list.end(); ++place)
    {
        const Camera* listed = *place;
        // Strictly greater, so equal depths keep the order of adding: a camera of depth 1 added to
        // depths 0, 1, 5 goes between 1 and 5.
        if (listed != nullptr && listed->GetDepth() > camera->GetDepth())
            break;
    }
    list.insert(place, id);
}

void RenderManager::RemoveCamera(Camera* camera)
{
    const PPtr<Camera> id(camera);
    RemoveAll(m_CamerasToAdd, id);
    RemoveAll(m_CamerasToRemove, id);
    if (m_InsideRendering)
        m_CamerasToRemove.push_back(id);
    else
    {
        RemoveAll(m_Cameras, id);
        RemoveAll(m_OffScreenCameras, id);
    }
    if (camera != nullptr && camera == m_CurrentCamera)
        m_CurrentCamera = m_Cameras.empty() ? nullptr : static_cast<Camera*>(m_Cameras.front());
}

RenderManager::~RenderManager()
{
    LendBackBufferWindowRect(this, nullptr);
    GetOnRenderObjectBehaviours().clear();
    m_Renderables.clear();
    m_Cameras.clear();
    m_OffScreenCameras.clear();
    m_CamerasToAdd.clear();
    m_CamerasToRemove.clear();
}

// Dereferences without a test, so it is only for callers that know the manager exists; others take
// the pointer version.
RenderManager& GetRenderManager()
{
    return *GetRenderManagerPtr();
}

RenderManager* GetRenderManagerPtr()
{
    return DynamicObjectCast<RenderManager>(GetManagerPtrFromTable(kRenderManagerIndex));
}

void RenderAllCameras()
{
    RenderManager* manager = GetRenderManagerPtr();
    if (manager == nullptr)
        return;
    // Off-screen cameras go first so that on-screen ones can sample textures drawn in the same
    // frame.
    manager->RenderOffscreenCameras();
    manager->RenderCameras();
}
