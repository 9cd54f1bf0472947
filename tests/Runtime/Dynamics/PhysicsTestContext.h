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
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Dynamics/CapsuleCollider.h"
#include "Runtime/Dynamics/RaycastCollider.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Transform/Transform.h"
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

    // The setting has no setter: through the manager's stream, where the
    // flag's byte follows the solver iteration count.
    void SetRaycastsHitTriggers(bool hit)
    {
        const int marker = 57;
        m_Manager->SetSolverIterationCount(marker);
        std::vector<uint8_t> bytes = WriteObjectBytes(*m_Manager);
        for (size_t i = 0; i + 4 < bytes.size(); ++i)
            if (bytes[i] == marker && bytes[i + 1] == 0 && bytes[i + 2] == 0 && bytes[i + 3] == 0)
            {
                bytes[i + 4] = hit ? 1 : 0;
                break;
            }
        ASSERT_TRUE(ReadObjectBytes(*m_Manager, bytes));
        ASSERT_EQ(hit, m_Manager->GetRaycastsHitTriggers());
    }

    // A cube of side `size` around the origin: four vertices per face (24),
    // 12 triangles; UV set 0 gives vertex v the coordinate (v, 0.5 v) when
    // withUVs.
    Mesh& NewCubeMesh(float size = 1.0f, bool withUVs = true)
    {
        std::vector<Vector3f> positions;
        std::vector<uint32_t> indices;
        const float h = 0.5f * size;
        for (int axis = 0; axis < 3; ++axis)
            for (float side : {-h, h})
            {
                const uint32_t first = (uint32_t)positions.size();
                for (int corner = 0; corner < 4; ++corner)
                {
                    float p[3];
                    p[axis] = side;
                    p[(axis + 1) % 3] = corner & 1 ? h : -h;
                    p[(axis + 2) % 3] = corner & 2 ? h : -h;
                    positions.push_back(Vector3f(p[0], p[1], p[2]));
                }
                for (uint32_t i : {0u, 1u, 2u, 2u, 1u, 3u})
                    indices.push_back(first + i);
            }
        Mesh* mesh = Keep(static_cast<Mesh*>(
            Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault)));
        mesh->SetVertices(positions.data(), (uint32_t)positions.size());
        EXPECT_TRUE(mesh->ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0, 0));
        if (withUVs)
        {
            std::vector<Vector2f> uvs;
            for (uint32_t v = 0; v < positions.size(); ++v)
                uvs.push_back(Vector2f((float)v, 0.5f * (float)v));
            mesh->SetUV(0, uvs.data(), (uint32_t)uvs.size());
        }
        return *mesh;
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
