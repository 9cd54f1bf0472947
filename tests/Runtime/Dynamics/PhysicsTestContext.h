#pragma once
// A physics world for the physics tests: the engine's classes as they start,
// physics made anew for each test (the SDK, its scenes), a PhysicsManager in
// slot 10 made like the project settings', and a time manager with a 0.02 s
// fixed step. Bodies and colliders are added to game objects as the engine
// adds components.

#include "GameObjectTestContext.h"

#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Support/LogCapture.h"
#include "Support/ObjectBytes.h"

#include <gtest/gtest.h>

#include <vector>

class PhysicsTest : public WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        PhysicsManager::CleanupPhysics();
        PhysicsManager::InitializePhysics();
        m_Manager = NewManager();
        if (GetManagerPtrFromTable(kTimeManagerIndex) == nullptr)
            SetManagerInTable(kTimeManagerIndex, Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject,
                                                                         kCreateObjectDefault));
        GetTimeManager().SetFixedDeltaTime(0.02f);
        GetTimeManager().SetTimeScale(1.0f);
    }

    void TearDown() override
    {
        // Bodies and colliders go while their scenes and manager live.
        GameObjectTestContext::ResetWorld();
        SetManagerInTable(kPhysicsManagerIndex, nullptr);
        for (Object* object : m_Objects)
            Object::DestroyLocked(object);
        m_Objects.clear();
        PhysicsManager::CleanupPhysics();
        SetPhysicsSDKFactory(nullptr);
        PhysicsManager::InitializePhysics();
        WorldTest::TearDown();
    }

    PhysicsManager* NewManager()
    {
        PhysicsManager* manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetManagerInTable(kPhysicsManagerIndex, manager);
        m_Objects.push_back(manager);
        return manager;
    }

    PhysicMaterial* NewMaterial(const char* name)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(
            Object::CreateByClassID(ClassID::PhysicMaterial, 0, kMemBaseObject, kCreateObjectDefault));
        material->Reset();
        material->SetName(name);
        m_Objects.push_back(material);
        return material;
    }

    // Destroyed with the test.
    template<class T>
    T* Keep(T* object)
    {
        m_Objects.push_back(object);
        return object;
    }

    // A game object at the position (world values), optionally under a parent.
    static Orrex::GameObject& NewObject(const char* name, const Vector3f& position,
                                        Orrex::GameObject* parent = nullptr)
    {
        Orrex::GameObject& gameObject = parent != nullptr ? GameObjectTestContext::NewChild(name, *parent)
                                                          : GameObjectTestContext::NewGameObject(name);
        GameObjectTestContext::TransformOf(gameObject).SetPosition(position);
        return gameObject;
    }

    template<class T>
    static T& AddTo(Orrex::GameObject& gameObject)
    {
        return static_cast<T&>(GameObjectTestContext::Add(gameObject, T::kClassID));
    }

    // Simulates one fixed step through the manager.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            m_Manager->FixedUpdate();
    }

    PhysicsKitMaterialDesc KitMaterial(int index) const
    {
        PhysicsKitMaterialDesc desc;
        GetDynamicsScene()->getMaterialFromIndex(index)->saveToDesc(desc);
        return desc;
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
};
