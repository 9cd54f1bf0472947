#pragma once
// Renderers in a level with a scene registry: a box renderer (a renderer
// whose local bounds are a given box) on game objects, the scene in its
// level manager slot and the update pass to run between "frames".

#include "CameraTestContext.h"

#include "Runtime/Camera/Renderer.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Camera/Scene.h"

class BoxRenderer : public Renderer
{
public:
    BoxRenderer() : Renderer(kRendererLine, kMemBaseObject, kCreateObjectDefault) {}
    // A renderer class of its own that keeps every Renderer message.
    int GetClassID() const override { return ClassID::LineRenderer; }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateLocalAABB() override
    {
        ++localBoundsUpdates;
        m_TransformInfo.localAABB = box;
    }
    AABB box = AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    int localBoundsUpdates = 0;
};

class RendererTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        m_Scene = static_cast<Orrex::Scene*>(Object::CreateByClassID(ClassID::Scene, 0, kMemBaseObject, kCreateObjectDefault));
        SetManagerInTable(kSceneIndex, m_Scene);
    }
    void TearDown() override
    {
        CameraTest::TearDown();
        SetManagerInTable(kSceneIndex, nullptr);
        Object::DestroyLocked(m_Scene);
    }
    Orrex::Scene& GetScene() { return *m_Scene; }
    // Added as the engine adds a component, loaded (mode 0).
    BoxRenderer& NewBoxRenderer(Orrex::GameObject& gameObject)
    {
        BoxRenderer* renderer = ORREX_NEW(BoxRenderer, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(renderer);
        gameObject.AddComponentInternal(renderer);
        renderer->Reset();
        renderer->PostLoad(0);
        return *renderer;
    }
    BoxRenderer& NewBoxRenderer(const char* name) { return NewBoxRenderer(NewGameObject(name)); }
    // On no game object, for the stored form.
    BoxRenderer& NewLooseBoxRenderer()
    {
        BoxRenderer* renderer = ORREX_NEW(BoxRenderer, kMemBaseObject)();
        Object::AssignRuntimeInstanceID(renderer);
        renderer->Reset();
        return *renderer;
    }

private:
    Orrex::Scene* m_Scene = nullptr;
};
