#pragma once
// Particle systems on game objects in a level with a scene, updated through
// the job scheduler (no workers, so jobs run as they are submitted) and
// drawn for a current camera at (0, 0, -10) over the recording device. The
// capturing dynamic buffer keeps every chunk's vertex bytes and can refuse
// the next lock.

#include "RendererTestContext.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Threads/JobScheduler.h"

#include <string>
#include <vector>

class ParticleChunkVBO : public DynamicVBO
{
public:
    bool LockChunk(uint32_t channels, uint32_t maxVertices, uint32_t maxIndices, ChunkTopology topology, void** outVB,
                   void** outIB) override
    {
        calls.push_back("Lock " + std::to_string(channels) + " " + std::to_string(maxVertices) + " " +
                        std::to_string(maxIndices) + " " + std::to_string(int(topology)));
        if (refuseNext)
        {
            refuseNext = false;
            return false;
        }
        chunks.emplace_back();
        chunks.back().assign(maxVertices, ParticleVertex());
        indices.assign(maxIndices, 0);
        *outVB = chunks.back().data();
        if (outIB != nullptr)
            *outIB = indices.data();
        return true;
    }
    void UnlockChunk(uint32_t actualVertices, uint32_t actualIndices) override
    {
        calls.push_back("Unlock " + std::to_string(actualVertices) + " " + std::to_string(actualIndices));
    }
    void DrawChunk(const ChannelAssigns&, uint32_t triangleCount) override
    {
        calls.push_back("Draw " + std::to_string(triangleCount));
    }
    std::vector<std::string> calls;
    std::vector<std::vector<ParticleVertex>> chunks;
    std::vector<uint16_t> indices;
    bool refuseNext = false;
};

class ParticleCapturingDevice : public RecordingGfxDevice
{
public:
    DynamicVBO& GetDynamicVBO() override { return vbo; }
    ParticleChunkVBO vbo;
};

class ParticleTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateJobScheduler(1);
        SetGfxDevice(&m_Device);
        m_Camera = &NewCamera("camera");
        TransformOf(*m_Camera->GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -10));
        GetRenderManager().SetCurrentCamera(m_Camera);
        GetEngineServices().getGravity = nullptr;
    }
    void TearDown() override
    {
        GetEngineServices().getGravity = nullptr;
        GetRenderManager().SetCurrentCamera(nullptr);
        RendererTest::TearDown();
        SetGfxDevice(nullptr);
        DestroyJobScheduler();
    }
    // Made the same way with the stored defaults.
    ParticleSystem& NewLoadedSystem(const char* name)
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        ParticleSystem& system = *static_cast<ParticleSystem*>(
            Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
        system.Reset();
        gameObject.AddComponentInternal(&system); // loads it (PostLoad)
        return system;
    }
    // A stopped system (not playing on load) with an explicit seed, a point emitter (shape off) and
    // no emission, in local space.
    ParticleSystem& NewSystem(const char* name = "system", bool withRenderer = false)
    {
        Orrex::GameObject& gameObject = NewGameObject(name);
        if (withRenderer)
            Add(gameObject, ClassID::ParticleSystemRenderer);
        // Made as loading makes it, without the reset hook's renderer.
        ParticleSystem& system = *static_cast<ParticleSystem*>(
            Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
        system.Reset();
        system.GetSettings().randomSeed = 1;
        system.GetSettings().playOnAwake = false;
        system.GetShapeModule().enabled = false;
        system.GetEmissionModule().rate.SetScalar(0.0f);
        gameObject.AddComponentInternal(&system); // loads it (PostLoad)
        return system;
    }
    ParticleSystemRenderer& RendererOf(ParticleSystem& system) { return *system.GetRenderer(); }
    // Every system of the update list by dt.
    void Update(float dt) { ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), dt, false); }
    ParticleCapturingDevice& Device() { return m_Device; }
    Camera& GetCamera() { return *m_Camera; }
    ChannelAssigns m_Channels;

private:
    ParticleCapturingDevice m_Device;
    Camera* m_Camera = nullptr;
};
