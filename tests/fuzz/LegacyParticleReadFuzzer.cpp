// libFuzzer target: the legacy particle components read from bytes through
// their read transfers onto one game object: an emitter (the first byte
// picks the ellipsoid or the mesh kind; the mesh emitter gets a strip of
// one valid and one degenerate triangle), an animator, a world collider
// over a floor collider and a renderer. Four little-endian words after the
// first byte say where each component's bytes end; the bytes after the
// renderer's are a lens-flare asset. Then ten updates of 0.03 s and one
// draw of the particles and of the flare on the recording device. Built with clang,
// AddressSanitizer and UndefinedBehaviorSanitizer (tests/fuzz/README.md).

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Flare/Flare.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Particles/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/MeshParticleEmitter.h"
#include "Runtime/Particles/ParticleAnimator.h"
#include "Runtime/Particles/ParticleRenderer.h"
#include "Runtime/Particles/WorldParticleCollider.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Serialize/SerializationCopy.h"
#include "tests/Support/EngineStartup.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
Mesh* g_Mesh = nullptr;

template<class T>
T* ReadObject(int classID, const uint8_t* begin, const uint8_t* end)
{
    T* object = static_cast<T*>(Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault));
    object->Reset();
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(begin, end);
    ReadObjectFromVector(*object, bytes, 0);
    return object;
}

template<class T>
T* ReadComponent(int classID, const uint8_t* begin, const uint8_t* end, Orrex::GameObject& gameObject)
{
    T* component = ReadObject<T>(classID, begin, end);
    gameObject.AddComponentInternal(component);
    return component;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Every rejected input logs; the console would be the bottleneck.
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        return 1;
    StartEngineForTests();
    SetGfxDevice(new RecordingGfxDevice());
    Object* time = Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault);
    time->Reset();
    SetManagerInTable(kTimeManagerIndex, time);
    // An animator's autodestruct queues the game object's destruction; the
    // queue is never run here, and the calls go with their objects.
    Object* calls = Object::CreateByClassID(ClassID::DelayedCallManager, 0, kMemBaseObject, kCreateObjectDefault);
    SetManagerInTable(kDelayedCallManagerIndex, calls);
    PhysicsManager::InitializePhysics();
    Object* physics = Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault);
    physics->Reset();
    SetManagerInTable(kPhysicsManagerIndex, physics);
    const char* const floor[] = {"Transform", "BoxCollider", nullptr};
    CreateGameObject("floor", floor).GetTransformComponent()->SetPosition(Vector3f(0, -1, 0));
    g_Mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    g_Mesh->SetVertices(positions, 4);
    const uint32_t strip[6] = {0, 1, 2, 2, 2, 3};
    g_Mesh->ReplaceSubMeshIndices(strip, 6, 0, kIndicesAreStrip);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 17)
        return 0;
    const bool meshKind = (data[0] & 1) != 0;
    const uint8_t* body = data + 17;
    const size_t bodySize = size - 17;
    size_t ends[5];
    for (int i = 0; i < 4; ++i)
    {
        uint32_t end;
        std::memcpy(&end, data + 1 + 4 * i, 4);
        ends[i] = end % (bodySize + 1);
        if (i > 0 && ends[i] < ends[i - 1])
            ends[i] = ends[i - 1];
    }
    ends[4] = bodySize;

    const char* const components[] = {"Transform", nullptr};
    Orrex::GameObject& gameObject = CreateGameObject("fuzzed", components);
    ParticleEmitter* emitter;
    if (meshKind)
    {
        MeshParticleEmitter* mesh =
            ReadComponent<MeshParticleEmitter>(ClassID::MeshParticleEmitter, body, body + ends[0], gameObject);
        mesh->SetMesh(g_Mesh);
        emitter = mesh;
    }
    else
    {
        emitter = ReadComponent<EllipsoidParticleEmitter>(ClassID::EllipsoidParticleEmitter, body, body + ends[0],
                                                          gameObject);
    }
    ReadComponent<ParticleAnimator>(ClassID::ParticleAnimator, body + ends[0], body + ends[1], gameObject);
    ReadComponent<WorldParticleCollider>(ClassID::WorldParticleCollider, body + ends[1], body + ends[2],
                                         gameObject);
    ParticleRenderer* renderer =
        ReadComponent<ParticleRenderer>(ClassID::ParticleRenderer, body + ends[2], body + ends[3], gameObject);
    for (int i = 0; i < 10; ++i)
        emitter->UpdateParticles(0.03f);
    emitter->EmitNow(5);
    ChannelAssigns channels;
    renderer->Render(0, channels);
    DestroyGameObjectHierarchy(gameObject);

    Flare* flare = ReadObject<Flare>(ClassID::Flare, body + ends[3], body + bodySize);
    flare->PostLoad(0);
    flare->Draw(Vector3f(1, 2, -10), 0.75f, ColorRGBAf(1, 1, 1, 1), channels);
    Object::DestroyLocked(flare);
    return 0;
}
