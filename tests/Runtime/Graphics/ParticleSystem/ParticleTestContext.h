#pragma once
// Particle systems on game objects in a level with a scene, updated through
// the job scheduler (no workers, so jobs run as they are submitted) and
// drawn for a current camera at (0, 0, -10) over the recording device,
// which keeps every chunk's vertex and index bytes.

#include "RendererTestContext.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/EngineServices.h"
#include "Runtime/Threads/JobScheduler.h"

#include <cstring>
#include <string>
#include <vector>

class ParticleTest : public RendererTest
{
protected:
    void SetUp() override
    {
        RendererTest::SetUp();
        CreateJobScheduler(1);
        m_Device.SetKeepChunks(true);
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
    RecordingGfxDevice& Device() { return m_Device; }
    // The dynamic buffer's calls as "Lock channels vertices indices topology",
    // "Unlock vertices indices" and "Draw triangles".
    std::vector<std::string> ChunkCalls() const
    {
        std::vector<std::string> calls;
        for (const RecordedGfxCall& call : m_Device.GetCalls())
        {
            const char* shortName = call.name == "DynamicVBO::LockChunk"     ? "Lock"
                                    : call.name == "DynamicVBO::UnlockChunk" ? "Unlock"
                                    : call.name == "DynamicVBO::DrawChunk"   ? "Draw"
                                                                             : nullptr;
            if (shortName != nullptr)
                calls.push_back(std::string(shortName) + " " + call.arguments);
        }
        return calls;
    }
    // The quads of released chunk i.
    std::vector<ParticleVertex> Chunk(size_t i = 0) const
    {
        const std::vector<uint8_t>& bytes = m_Device.GetChunks().at(i).vertices;
        std::vector<ParticleVertex> vertices(bytes.size() / sizeof(ParticleVertex));
        if (!vertices.empty())
            std::memcpy(static_cast<void*>(vertices.data()), bytes.data(), vertices.size() * sizeof(ParticleVertex));
        return vertices;
    }
    Camera& GetCamera() { return *m_Camera; }
    ChannelAssigns m_Channels;

private:
    RecordingGfxDevice m_Device;
    Camera* m_Camera = nullptr;
};
