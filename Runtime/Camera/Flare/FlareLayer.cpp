#include "Runtime/Camera/Flare/FlareLayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Flare/FlareManager.h"
#include "Runtime/Serialize/TransferKinds.h"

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

FlareLayer::FlareLayer(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
}

FlareLayer::~FlareLayer() = default;

void FlareLayer::AddToManager()
{
    if (const Camera* camera = CameraOf(*this))
        GetFlareManager().AddCamera(*camera);
}

void FlareLayer::RemoveFromManager()
{
    if (const Camera* camera = CameraOf(*this))
        GetFlareManager().RemoveCamera(*camera);
}
