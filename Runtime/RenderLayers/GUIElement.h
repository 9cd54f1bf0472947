#pragma once
// GUIElement (class 133): base of the screen-space pictures and labels that
// every camera with a GUILayer draws over its frame. An element joins and
// leaves the GUI element registry (GUILayer.h) only through queued changes,
// which the next GUI layer render applies. Positions are viewport fractions
// of the camera; rectangles are camera pixels, origin lower left, y up. Main
// thread only.

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class Camera;

class GUIElement : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(GUIElement, Behaviour)

    GUIElement(MemLabelId label, ObjectCreationMode mode);

    virtual void RenderGUIElement(const Rectf& cameraPixelRect) = 0;
    virtual Rectf GetScreenRect(const Rectf& cameraPixelRect) = 0;
    // Left and bottom edges hit; right and top edges do not.
    bool HitTest(const Vector2f& point, const Rectf& cameraPixelRect);

protected:
    ~GUIElement() override;
    // Queue an add or a remove of this element.
    void AddToManager() override;
    void RemoveFromManager() override;
};

// What a script's hit test and screen rect of an element measure against:
// the camera's pixel rect, or the render manager's window rect without one.
Rectf GetGUIElementCameraRect(const Camera* camera);
