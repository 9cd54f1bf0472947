/*
 * Registers the camera on the same game object with the flare manager and takes it out again.
 * AddToManager stores the camera's instance ID, and both RemoveFromManager and the destructor work
 * from that ID, so removal needs no lookup of the camera component.
 */
#include "Runtime/Camera/Flare/FlareLayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"

IMPLEMENT_CLASS(FlareLayer)
IMPLEMENT_OBJECT_SERIALIZE(FlareLayer)

namespace
{
const Camera* CameraOf(const FlareLayer& layer)
{
    const Orrex::GameObject* gameObject = layer.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<const Camera*>(gameObject->QueryComponent(ClassID::Camera)) : nullptr;
}
} // namespace

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode), m_CameraInstanceID(0)
{
}

FlareLayer::~FlareLayer()
{
    // Covers a layer destroyed while still registered; after RemoveFromManager the ID is 0 and
    // nothing is removed twice.
    if (m_CameraInstanceID != 0)
        GetFlareManager().RemoveCamera(m_CameraInstanceID);
}

void FlareLayer::AddToManager()
{
    // Without a camera on the game object nothing is registered.
    if (const Camera* camera = CameraOf(*this))
    {
        GetFlareManager().AddCamera(*camera);
        m_CameraInstanceID = camera->GetInstanceID();
    }
}

void FlareLayer::RemoveFromManager()
{
    if (m_CameraInstanceID != 0)
        GetFlareManager().RemoveCamera(m_CameraInstanceID);
    m_CameraInstanceID = 0;
}
