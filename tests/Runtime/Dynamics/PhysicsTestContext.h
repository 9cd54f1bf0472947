#pragma once
// A physics world for the manager's and materials' tests: the engine's
// classes as they start, physics made anew for each test (the SDK, its
// scenes), and a PhysicsManager in slot 10 made like the project settings'.

#include "GameObjectTestContext.h"

#include "Platform/physicskit/PhysicsKitMaterial.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ManagerTable.h"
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
    }

    void TearDown() override
    {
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

    PhysicsKitMaterialDesc KitMaterial(int index) const
    {
        PhysicsKitMaterialDesc desc;
        GetDynamicsScene()->getMaterialFromIndex(index)->saveToDesc(desc);
        return desc;
    }

    PhysicsManager* m_Manager = nullptr;
    std::vector<Object*> m_Objects;
};
