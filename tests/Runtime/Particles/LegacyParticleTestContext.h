#pragma once
// Legacy particle components on game objects in a level with a scene, a
// time manager stepping a fixed frame time (capture frame rate), the
// engine's generators reseeded for each test, and a current camera at
// (0, 0, -10) over the recording device, which keeps every chunk's bytes.

#include "RendererTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "tests/Runtime/GfxDevice/RecordedChunks.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/EngineHooks/EngineServices.h"

#include <cstring>
#include <string>
#include <vector>

class LegacyParticleTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        m_Device.SetKeepChunks(true);
        SetGfxDevice(&m_Device);
        m_Camera = &NewCamera("camera");
        TransformOf(*m_Camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Time = Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
        m_Time->Reset();
        SetManagerInTable(kTimeManagerIndex, m_Time);
        ReseedLevelGenerators();
    }
    void TearDown() override
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
        SetManagerInTable(kTimeManagerIndex, nullptr);
        Object::DestroyLocked(m_Time);
    }
    // The time manager's next frame lasts 1 / rate seconds.
    void StepTime(int rate)
    {
        GetTimeManager().SetCaptureFramerate(rate);
        GetTimeManager().Update();
    }
    template<class T>
    T& AddTo(Orrex::GameObject& gameObject)
    {
        return static_cast<T&>(Add(gameObject, T::kClassID));
    }
    // An ellipsoid emitter of a point (ellipsoid 0) at the origin, energy 10,
    // no emission until set.
    EllipsoidParticleEmitter& NewEmitter(const char* name = "emitter")
    {
        EllipsoidParticleEmitter& emitter = AddTo<EllipsoidParticleEmitter>(NewGameObject(name));
        emitter.SetEllipsoid(Vector3f(0, 0, 0));
        emitter.SetMinEnergy(10.0f);
        emitter.SetMaxEnergy(10.0f);
        emitter.SetMinEmission(0.0f);
        emitter.SetMaxEmission(0.0f);
        return emitter;
    }
    static Orrex::GameObject& GameObjectOf(Orrex::Component& component) { return *component.GetGameObjectPtr(); }

    // A mesh of the given positions, one submesh of the indices (a strip
    // when asked).
    Mesh& NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices, bool strip = false)
    {
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Meshes.push_back(mesh);
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        EXPECT_TRUE(mesh->ReplaceSubMeshIndices(indices.data(), uint32_t(indices.size()), 0,
                                                strip ? kIndicesAreStrip : 0));
        return *mesh;
    }

    RecordingGfxDevice& Device() { return m_Device; }
    Camera& GetCamera() { return *m_Camera; }
    std::vector<std::string> ChunkCalls() const { return RecordedChunkCalls(m_Device); }
    std::vector<LegacyParticleVertex> Chunk(size_t i = 0) const
    {
        return RecordedChunkVertices<LegacyParticleVertex>(m_Device, i);
    }
    ChannelAssigns m_Channels;

    ~LegacyParticleTest() override
    {
        for (Mesh* mesh : m_Meshes)
            Object::DestroyLocked(mesh);
    }

private:
    RecordingGfxDevice m_Device;
    Camera* m_Camera = nullptr;
    Object* m_Time = nullptr;
    std::vector<Mesh*> m_Meshes;
};

// A script-side particle record.
inline ScriptParticle MakeScriptParticle(const Vector3f& position, float energy, float startEnergy = 0.0f,
                                         float size = 1.0f)
{
    ScriptParticle record = {};
    record.position = position;
    record.size = size;
    record.energy = energy;
    record.startEnergy = startEnergy;
    record.color = ColorRGBAf(1, 1, 1, 1);
    return record;
}
