#include "Runtime/Camera/RenderManager.h"

#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/ManagerTable.h"

#include <algorithm>

IMPLEMENT_CLASS(RenderManager)

RenderManager::RenderManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_CurrentCamera(nullptr)
    , m_InsideRendering(false)
    , m_WindowRect(0.0f, 0.0f, 128.0f, 128.0f)
{
}

namespace
{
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
        RemoveAll(m_CamerasToRemove, id);
        m_CamerasToAdd.push_back(id);
        return;
    }
    RemoveAll(m_CamerasToAdd, id);
    RemoveAll(m_CamerasToRemove, id);
    RemoveAll(m_Cameras, id);
    RemoveAll(m_OffScreenCameras, id);
    if (camera == nullptr)
        return;
    CameraList& list = camera->GetTargetTexture() != nullptr ? m_OffScreenCameras : m_Cameras;
    CameraList::iterator place = list.begin();
    for (; place != list.end(); ++place)
    {
        const Camera* listed = *place;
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
}

RenderManager& GetRenderManager()
{
    return *GetRenderManagerPtr();
}

RenderManager* GetRenderManagerPtr()
{
    return DynamicObjectCast<RenderManager>(GetManagerPtrFromTable(kRenderManagerIndex));
}
