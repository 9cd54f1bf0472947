/*
 * Provides what screen elements share: a hit test against their screen rectangle, and registration
 * by instance ID when the behaviour is added or removed.
 */
#include "Runtime/RenderLayers/GUIElement.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/RenderLayers/GUILayer.h"
#include "Runtime/Camera/RenderManager.h"

IMPLEMENT_CLASS(GUIElement)

GUIElement::GUIElement(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}

GUIElement::~GUIElement() {}

bool GUIElement::HitTest(const Vector2f& point, const Rectf& cameraPixelRect)
{
    const Rectf r = GetScreenRect(cameraPixelRect);
    // Half-open, so two elements that share an edge do not both hit: with x 10 and width 20, 10
    // hits and 30 does not.
    return r.x <= point.x && point.x < r.x + r.width && r.y <= point.y && point.y < r.y + r.height;
}

void GUIElement::AddToManager()
{
    GetGUIElementRegistry().QueueChange(true, GetInstanceID());
}

void GUIElement::RemoveFromManager()
{
    GetGUIElementRegistry().QueueChange(false, GetInstanceID());
}

Rectf GetGUIElementCameraRect(const Camera* camera)
{
    return camera != nullptr ? camera->GetPixelRect() : GetRenderManager().GetWindowRect();
}
