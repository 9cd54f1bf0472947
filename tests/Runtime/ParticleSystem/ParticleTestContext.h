#pragma once
// Particle systems on game objects in a level with a scene, updated through
// the job scheduler (no workers, so jobs run as they are submitted) and
// drawn for a current camera at (0, 0, -10) over the recording device,
// which keeps every chunk's vertex and index bytes.

#include "RendererTestContext.h"

#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "tests/Runtime/GfxDevice/RecordedChunks.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/AnimationCurves/AnimationCurve.h"
#include "Runtime/ParticleSystem/ShapeModule.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/EngineHooks/EngineServices.h"
#include "Runtime/Core/Threads/JobScheduler.h"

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
    std::vector<std::string> ChunkCalls() const { return RecordedChunkCalls(m_Device); }
    std::vector<ParticleVertex> Chunk(size_t i = 0) const { return RecordedChunkVertices<ParticleVertex>(m_Device, i); }
    Camera& GetCamera() { return *m_Camera; }
    ChannelAssigns m_Channels;

private:
    RecordingGfxDevice m_Device;
    Camera* m_Camera = nullptr;
};

// With a time manager in its slot whose fixed step is 0.02 s.
class FixedStepParticleTest : public ParticleTest
{
protected:
    void SetUp() override
    {
        ParticleTest::SetUp();
        m_Time = Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
        m_Time->Reset();
        SetManagerInTable(kTimeManagerIndex, m_Time);
        GetTimeManager().SetFixedDeltaTime(0.02f);
    }
    void TearDown() override
    {
        ParticleTest::TearDown();
        SetManagerInTable(kTimeManagerIndex, nullptr);
        Object::DestroyLocked(m_Time);
    }
    Object* m_Time = nullptr;
};

// One particle as scripts write it: white, size 1, random value 0.5.
inline ParticleRecord MakeParticle(const Vector3f& position, const Vector3f& velocity, float lifetime = 10.0f,
                                   float remaining = -1.0f)
{
    ParticleRecord record = {};
    record.position = position;
    record.velocity = velocity;
    record.rotationAxis = Vector3f(0, 0, 1);
    record.size = 1.0f;
    record.color = ColorRGBA32(255, 255, 255, 255);
    record.randomValue = 0.5f;
    record.initialLifetime = lifetime;
    record.remainingLifetime = remaining >= 0.0f ? remaining : lifetime;
    return record;
}

// The system playing with exactly these particles.
inline void PlayWith(ParticleSystem& system, const std::vector<ParticleRecord>& records)
{
    system.Play();
    system.SetParticles(records.data(), static_cast<int>(records.size()));
}

inline AnimationCurve MakeCurve(const std::vector<Keyframe>& keys)
{
    AnimationCurve curve;
    curve.SetKeys(keys.data(), int(keys.size()));
    return curve;
}

// The straight curve from (0, from) to (1, to).
inline MinMaxCurve StraightCurve(float from, float to)
{
    Keyframe a(0.0f, from), b(1.0f, to);
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = to - from;
    MinMaxCurve curve;
    curve.minMaxState = kMMCCurve;
    curve.maxCurve = MakeCurve({a, b});
    curve.scalar = 1.0f;
    curve.BuildPolynomials();
    return curve;
}
