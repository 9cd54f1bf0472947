#pragma once
// RenderManager (class 30, manager slot 6): the global manager that knows
// every camera, on-screen and off-screen, each list in depth order, with the
// window rectangle the host sets and the behaviours whose script has
// OnRenderObject. Changes asked for while a camera loop runs wait until it
// ends.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/LinkedList.h"

#include <vector>

class Camera;
class MonoBehaviour;
typedef List<MonoBehaviour> RenderObjectCallbackList;

class RenderManager : public GlobalGameManager
{
public:
    DECLARE_OBJECT_CLASS(RenderManager, GlobalGameManager)

    RenderManager(MemLabelId label, ObjectCreationMode mode);

    // [Units: pixels]
    const Rectf& GetWindowRect() const { return m_WindowRect; }
    void SetWindowRect(const Rectf& rect) { m_WindowRect = rect; }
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

    // The scripting host links a behaviour in while it is in its managers and
    // its script has OnRenderObject; emptied when the manager goes.
    RenderObjectCallbackList& GetOnRenderObjectCallbacks() { return m_OnRenderObjectCallbacks; }

protected:
    ~RenderManager() override;

private:
    Camera* m_CurrentCamera;
    CameraList m_Cameras;
    CameraList m_OffScreenCameras;
    CameraList m_CamerasToAdd;
    CameraList m_CamerasToRemove;
    bool m_InsideRendering;
    Rectf m_WindowRect;
    RenderObjectCallbackList m_OnRenderObjectCallbacks;
};

RenderManager& GetRenderManager();
RenderManager* GetRenderManagerPtr();
