#pragma once
// GUILayer (class 92): on a camera's game object, draws every registered GUI
// element on a layer the camera sees, last in the camera's frame, in
// ascending local z; and finds the top-most element under a screen point.
// The elements belong to one global registry, not to a layer. Main thread
// only.

#include "Runtime/GUI/GUIMemoryPool.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"

#include <functional>
#include <set>
#include <vector>

class Camera;
class GUIElement;

// Element instance IDs, changed only by ApplyPendingChanges.
class GUIElementRegistry
{
public:
    typedef std::set<int, std::less<int>, GUIPoolAllocator<int>> Elements;

    void QueueChange(bool add, int instanceID) { m_Pending.push_back(Change{add, instanceID}); }
    void ApplyPendingChanges();
    const Elements& GetElements() const { return m_Elements; }
    size_t GetPendingCount() const { return m_Pending.size(); }

private:
    struct Change
    {
        bool add;
        int instanceID;
    };
    Elements m_Elements;
    std::vector<Change> m_Pending;
};

// Made on first use; the layer's class clean-up destroys it.
GUIElementRegistry& GetGUIElementRegistry();

class GUILayer : public Behaviour
{
public:
    DECLARE_OBJECT_CLASS(GUILayer, Behaviour)
    DECLARE_OBJECT_SERIALIZE()

    GUILayer(MemLabelId label, ObjectCreationMode mode);

    // Make the registry and hook the layer into the cameras' frames.
    static void InitializeClass();
    static void CleanupClass();

    void RenderElements();
    // screenPosition in window pixels, origin lower left; null for none.
    GUIElement* HitTest(const Vector2f& screenPosition);

protected:
    ~GUILayer() override;
    // Whether a layer draws is the camera's choice.
    void AddToManager() override {}
    void RemoveFromManager() override {}

private:
    Camera* GetCamera() const;
};

template<class TransferFunction>
void GUILayer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
