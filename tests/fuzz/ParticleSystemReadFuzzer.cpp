// libFuzzer target: a particle system and its renderer read from bytes
// through their read transfers (the first four bytes say where the
// renderer's bytes start) onto one game object, every module switched on
// (a plane at its own transform, a plain second system in every
// sub-emitter slot), then ten updates of 0.03 s and one draw on the
// recording device. Built with clang,
// AddressSanitizer and UndefinedBehaviorSanitizer (tests/fuzz/README.md).

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/VelocityModules.h"
#include "Runtime/ParticleSystem/CollisionModule.h"
#include "Runtime/ParticleSystem/SubModule.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "Runtime/Core/Threads/JobScheduler.h"
#include "tests/Support/EngineStartup.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every rejected input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    StartEngineForTests();
    CreateJobScheduler(1);
    SetGfxDevice(new RecordingGfxDevice());
    // Prewarm and simulating ahead step by the player's fixed time step.
    Object* time = Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    time->Reset();
    SetManagerInTable(kTimeManagerIndex, time);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    uint32_t split;
    std::memcpy(&split, data, 4);
    const size_t body = size - 4;
    split = uint32_t(split % (body + 1));
    dynamic_array<uint8_t> systemBytes(kMemDefault), rendererBytes(kMemDefault);
    systemBytes.assign(data + 4, data + 4 + split);
    rendererBytes.assign(data + 4 + split, data + size);

    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("fuzzed", components);
    ParticleSystemRenderer* renderer = static_cast<ParticleSystemRenderer*>(
        Object::CreateByClassID(ClassID::ParticleSystemRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    renderer->Reset();
    ReadObjectFromVector(*renderer, rendererBytes, 0);
    gameObject.AddComponentInternal(renderer);
    ParticleSystem* system = static_cast<ParticleSystem*>(
        Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    system->Reset();
    ReadObjectFromVector(*system, systemBytes, 0);
    // A stored limit of millions of particles is valid data whose updates
    // are slow but linear (1.6 million new particles an update took minutes
    // under the sanitizers); bounded here so that the time goes on inputs.
    int32_t& limit = system->GetInitialModule().maxNumParticles;
    limit = std::min(limit, int32_t(10000));
    gameObject.AddComponentInternal(system);
    Orrex::GameObject& subObject = CreateGameObject("sub", components);
    ParticleSystem* sub = static_cast<ParticleSystem*>(
        Object::CreateByClassID(ClassID::ParticleSystem, 0, kMemBaseObject, kCreateObjectDefault));
    sub->Reset();
    subObject.AddComponentInternal(sub);
    for (ParticleSystemModule* module :
         std::initializer_list<ParticleSystemModule*>{&system->GetSizeModule(), &system->GetRotationModule(),
                                                       &system->GetColorModule(), &system->GetUVModule(),
                                                       &system->GetVelocityModule(), &system->GetForceModule(),
                                                       &system->GetClampVelocityModule(),
                                                       &system->GetSizeBySpeedModule(),
                                                       &system->GetRotationBySpeedModule(),
                                                       &system->GetColorBySpeedModule(),
                                                       &system->GetCollisionModule(), &system->GetSubModule()})
        module->enabled = true;
    system->GetCollisionModule().planes[0] = gameObject.GetTransformComponent();
    SubModule& slots = system->GetSubModule();
    slots.subEmitterBirth = sub;
    slots.subEmitterDeath = sub;
    slots.subEmitterCollision = sub;
    system->Play();
    system->Emit(7);
    for (int i = 0; i < 10; ++i)
        ParticleSystem::UpdateSystems(GetParticleSystemUpdateList(), 0.03f, false);
    ChannelAssigns channels;
    renderer->Render(0, channels);
    DestroyGameObjectHierarchy(gameObject);
    DestroyGameObjectHierarchy(subObject);
    return 0;
}
