#pragma once
// RenderManager (class 30, manager slot 6): the global manager that knows
// every camera, on-screen and off-screen, each list in depth order, with the
// window rectangle the host sets and the behaviours whose script has
// OnRenderObject. Changes asked for while a camera loop runs wait until it
// ends.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Mono/OnRenderObjectBehaviours.h"
#include "Runtime/Core/Utilities/LinkedList.h"

#include <map>
#include <vector>

class Camera;

// A custom drawer the render loops call at its render queue.
class Renderable
{
public:
    virtual ~Renderable() {}
    virtual void RenderRenderable(const Camera& camera) = 0;
};

class RenderManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(RenderManager, GlobalGameManager)

    RenderManager(MemLabelId label, ObjectCreationMode mode);

    // [Units: pixels]
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    // Cameras with an automatic aspect follow the new size.
    void SetWindowRect(const Rectf& rect);
    // [Units: pixels] The viewport of the camera drawing to the screen.
    const IntViewport& GetCurrentViewport() const { return m_CurrentViewport; }
    void SetCurrentViewport(const IntViewport& viewport) { m_CurrentViewport = viewport; }
    // [Units: pixels] (0, 0, window width, window height).
    Rectf GetWindowSizeRect() const { return Rectf(0.0f, 0.0f, m_WindowRect.width, m_WindowRect.height); }

    // Inserts before the first camera of greater depth, into the off-screen
    // list when the camera has a target texture; null is ignored.
    void AddCamera(Camera* camera);
    // Takes the camera out of every list.
    void RemoveCamera(Camera* camera);
    typedef std::vector<PPtr<Camera>> CameraList;
    const CameraList& GetOnscreenCameras() const { return m_Cameras; }
    const CameraList& GetOffscreenCameras() const { return m_OffScreenCameras; }
    Camera* GetCurrentCameraPtr() const { return m_CurrentCamera; }
    void SetCurrentCamera(Camera* camera) { m_CurrentCamera = camera; }

    // Culls and draws every enabled on-screen camera in order. Camera list
    // changes asked for meanwhile wait until the loop ends.
    void RenderCameras();
    // The same for the cameras that draw into render textures; the current
    // viewport is put back afterwards.
    void RenderOffscreenCameras();
    // Additions and removals asked for while a camera loop ran: removals
    // first, then additions, each in request order.
    void ApplyDeferredCameraChanges();

    // Ordered by queue; equal queues keep the order they were added in.
    typedef std::multimap<int, Renderable*> Renderables;
    void AddRenderable(int queue, Renderable* renderable);
    // Every entry of the renderable.
    void RemoveRenderable(Renderable* renderable);
    const Renderables& GetRenderables() const { return m_Renderables; }

    // The scripting host links a behaviour in while it is in its managers and
    // its script has OnRenderObject; emptied when the manager goes.
    RenderObjectCallbackList& GetOnRenderObjectCallbacks() { return GetOnRenderObjectBehaviours(); }
    // OnRenderObject of every linked behaviour that has its script
    // instance; a behaviour may unlink itself or others meanwhile.
    void InvokeOnRenderObjectCallbacks();

protected:
    ~RenderManager() override;

private:
    Camera* m_CurrentCamera;
    CameraList m_Cameras;
    CameraList m_OffScreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    void RenderCameraList(const CameraList& cameras, bool onscreen);

    bool m_InsideRendering;
    Rectf m_WindowRect;
    IntViewport m_CurrentViewport;
    Renderables m_Renderables;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();

// The frame's camera step: off-screen cameras, then on-screen ones; nothing
// without a render manager.
void RenderAllCameras();
