/*
 * Gives camera tests an empty world with a render manager in it. SetUp builds the base world, then
 * puts a new manager into the manager table and sets the window that cameras without a target
 * texture are measured against; TearDown undoes this in the opposite order. Tests get cameras
 * either with a game object, and so a transform, or bare.
 */
#pragma once
// Cameras in an empty world with a render manager whose window is
// 1024 x 768; cameras on game objects or loose (no game object).

#include "GameObjectTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"

#include <gtest/gtest.h>

using GameObjectTestContext::Add;
using GameObjectTestContext::NewGameObject;
using GameObjectTestContext::TransformOf;

class CameraTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Object* manager = Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault);
        SetManagerInTable(kRenderManagerIndex, manager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 1024, 768));
    }
    void TearDown() override
    {
        // The world goes first, so its cameras are destroyed while the manager they are registered
        // with still exists.
        WorldTest::TearDown();
        Object::DestroyLocked(GetManagerPtrFromTable(kRenderManagerIndex));
        SetManagerInTable(kRenderManagerIndex, nullptr);
    }
    Camera& NewCamera(const char* name) { return static_cast<Camera&>(Add(NewGameObject(name), ClassID::Camera)); }
    Camera& NewLooseCamera()
    {
        Camera* camera = static_cast<Camera*>(Object::CreateByClassID(ClassID::Camera, 0, kMemBaseObject, kCreateObjectDefault));
        // Gives the bare camera its default settings, which the tests rely on for values they do
        // not set.
        camera->Reset();
        return *camera;
    }
};

