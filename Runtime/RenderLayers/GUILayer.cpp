/*
 * Draws the registered screen elements for one camera and finds the one under a screen point.
 * InitializeClass puts RenderLayer into the camera's layer entries; through it RenderElements
 * applies the queued registry changes, sorts the elements by local z and draws those the culling
 * mask lets through. HitTest walks the same registry without applying the queue, so a change still
 * waiting does not count yet. Both treat a greater z as nearer the front: it is drawn later and
 * preferred for a hit.
 */
#include "Runtime/RenderLayers/GUILayer.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderLayers.h"
#include "Runtime/RenderLayers/GUIElement.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <limits>

IMPLEMENT_CLASS_WITH_CALLBACKS(GUILayer, &GUILayer::InitializeClass, &GUILayer::CleanupClass)
IMPLEMENT_OBJECT_SERIALIZE(GUILayer)

namespace
{
GUIElementRegistry* g_Registry = nullptr;

float LocalZ(GUIElement& element)
{
    Orrex::GameObject* gameObject = element.GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    return transform != nullptr ? transform->GetLocalPosition().z : 0.0f;
}

// The bit to test against a culling mask: layer 5 gives 32. Without a game object it is 0, which
// matches no mask, so such an element is neither drawn nor hit. The & 31 keeps the shift below the
// 32-bit width.
uint32_t LayerBit(GUIElement& element)
{
    Orrex::GameObject* gameObject = element.GetGameObjectPtr();
    return gameObject != nullptr ? 1u << (gameObject->GetLayer() & 31) : 0u;
}

void RenderLayer(Behaviour& layer)
{
    static_cast<GUILayer&>(layer).RenderElements();
}
} // namespace

void GUIElementRegistry::ApplyPendingChanges()
{
    // Replayed in queue order, so an add followed by a remove of the same ID leaves it out.
    for (const Change& change : m_Pending)
    {
        if (change.add)
            m_Elements.insert(change.instanceID);
        else
            m_Elements.erase(change.instanceID);
    }
    m_Pending.clear();
}

GUIElementRegistry& GetGUIElementRegistry()
{
    if (g_Registry == nullptr)
        g_Registry = ORREX_NEW(GUIElementRegistry, kMemRenderer)();
    return *g_Registry;
}

GUILayer::GUILayer(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUILayer::~GUILayer() {}

void GUILayer::InitializeClass()
{
    GetGUIElementRegistry();
    GetCameraRenderLayerEntries().renderGUILayer = &RenderLayer;
}

void GUILayer::CleanupClass()
{
    // The entry is cleared before the registry is deleted, so that no render comes in through it
    // afterwards and creates a new one.
    GetCameraRenderLayerEntries().renderGUILayer = nullptr;
    ORREX_DELETE(g_Registry, kMemRenderer);
    g_Registry = nullptr;
}

Camera* GUILayer::GetCamera() const
{
    Orrex::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Camera*>(gameObject->QueryComponent(ClassID::Camera)) : nullptr;
}

void GUILayer::RenderElements()
{
    GUIElementRegistry& registry = GetGUIElementRegistry();
    // Runs ahead of the early returns, so the queue is emptied even when there is nothing to draw
    // or no camera.
    registry.ApplyPendingChanges();
    if (registry.GetElements().empty())
        return;

    std::vector<GUIElement*> elements;
    elements.reserve(registry.GetElements().size());
    for (int instanceID : registry.GetElements())
        if (GUIElement* element = PPtr<GUIElement>(instanceID).Dereference())
            elements.push_back(element);
    // Equal z has no defined order.
    std::sort(elements.begin(), elements.end(),
              [](GUIElement* a, GUIElement* b) { return LocalZ(*a) < LocalZ(*b); });

    Camera* camera = GetCamera();
    if (camera == nullptr)
        return;
    const uint32_t mask = camera->GetCullingMask();
    const Rectf cameraPixelRect = camera->GetPixelRect();
    for (GUIElement* element : elements)
        if ((mask & LayerBit(*element)) != 0)
            element->RenderGUIElement(cameraPixelRect);
}

GUIElement* GUILayer::HitTest(const Vector2f& screenPosition)
{
    Camera* camera = GetCamera();
    if (camera == nullptr)
        return nullptr;
    const Vector3f v = camera->ScreenToViewportPoint(Vector3f(screenPosition.x, screenPosition.y, 0.0f));
    // Negated as a whole so that a NaN coordinate fails too.
    if (!(v.x >= 0.0f && v.x < 1.0f && v.y >= 0.0f && v.y < 1.0f))
        return nullptr;
    const Rectf cameraPixelRect = camera->GetPixelRect();
    const Rectf window = GetRenderManager().GetWindowRect();
    // The viewport point is scaled by the window, while elements measure
    // themselves in the camera's pixels.
    const Vector2f point(v.x * window.width, v.y * window.height);
    // Takes out layer 2: its elements can be drawn but not hit.
    const uint32_t mask = camera->GetCullingMask() & ~(1u << 2);

    GUIElement* best = nullptr;
    float bestZ = -std::numeric_limits<float>::infinity();
    for (int instanceID : GetGUIElementRegistry().GetElements())
    {
        GUIElement* element = PPtr<GUIElement>(instanceID).Dereference();
        if (element == nullptr || (mask & LayerBit(*element)) == 0 || !element->HitTest(point, cameraPixelRect))
            continue;
        const float z = LocalZ(*element);
        // Strict, so at equal z the element met first in the registry stays.
        if (z > bestZ)
        {
            best = element;
            bestZ = z;
        }
    }
    return best;
}
