// The character controller and cloth bindings from managed loops against
// the same work done natively, in one run:
//   ControllerMove   10^3 frames of 100 controllers each moved by
//                    CharacterController.Move on a ground box; baseline:
//                    CharacterController::Move on the same controllers
//   ClothVertices    10^4 reads of Cloth.vertices on a 32 x 32 quad cloth
//                    (1,089 vertices); baseline: a new native copy of the
//                    simulated positions per read; beside them, as many
//                    new managed arrays of 1,089 Vector3 (the runtime's own
//                    share: arrays above 8,000 bytes are its large objects),
//                    and the runtime's floor (ClothVertices/floor): each new
//                    array filled with the simulated positions by a native
//                    copy in an internal call, which is all a binding that
//                    must return a new array can do (target: managed within
//                    1.3x of the floor)
// The managed loops report the garbage collections they caused; the
// vertices also the managed bytes one read allocates.
#include "ManagedBenchHost.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/CharacterController.h"
#include "Runtime/Dynamics/Cloth.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedArrays.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
const int kControllers = 100;
const int kFrames = 1000;
const int kVertexReads = 10000;
const int kClothQuads = 32;
const int kBytesSampleReads = 16;
// A managed array's object header, bounds and length on 64-bit hosts.
const int kArrayHeaderBytes = 32;

const char* const kTransformOnly[] = {"Transform", nullptr};

const InteractiveCloth* g_FloorCloth = nullptr;

// The floor's copy: the simulated positions into the managed array as they are.
void CopyVerticesBinding(MonoArray* vertices)
{
    const size_t count = g_FloorCloth->GetKitVertexCount();
    if (vertices == nullptr || GetMonoArrayLengthSafe(vertices) < count)
        abort();
    std::memcpy(GetMonoArrayElements(vertices, sizeof(Vector3f)), g_FloorCloth->GetVertices().data(),
                count * sizeof(Vector3f));
}

void RegisterCalls()
{
    RegisterInternalCall("OrrexBench.ControllerClothLoops::CopyVertices", BindingEntry<&CopyVerticesBinding>());
}

// A grid of quads x quads squares of size metres, normals up.
Mesh& NewGridMesh(int quads, float size)
{
    std::vector<Vector3f> positions, up;
    std::vector<uint32_t> indices;
    for (int j = 0; j <= quads; ++j)
        for (int i = 0; i <= quads; ++i)
        {
            positions.push_back(Vector3f(size * ((float)i / quads - 0.5f), 0.0f, size * ((float)j / quads - 0.5f)));
            up.push_back(Vector3f(0, 1, 0));
        }
    for (int j = 0; j < quads; ++j)
        for (int i = 0; i < quads; ++i)
        {
            const uint32_t a = j * (quads + 1) + i, b = a + 1, c = a + quads + 1, d = c + 1;
            indices.insert(indices.end(), {a, c, b, b, c, d});
        }
    Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->SetVertices(positions.data(), (uint32_t)positions.size());
    if (!mesh->ReplaceSubMeshIndices(indices.data(), (uint32_t)indices.size(), 0, 0))
        abort();
    mesh->SetNormals(up.data(), (uint32_t)up.size());
    return *mesh;
}

struct BenchHost
{
    std::vector<CharacterController*> controllers;
    InteractiveCloth* cloth = nullptr;
    MonoMethod* controllerMoves = nullptr;
    MonoMethod* vertexReads = nullptr;
    MonoMethod* arrayAllocations = nullptr;
    MonoMethod* floorVertexReads = nullptr;
    MonoArray* controllerArray = nullptr;
    MonoObject* clothWrapper = nullptr;
};

BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        SetManagerInTable(kTimeManagerIndex,
                          Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetTimeManager().SetFixedDeltaTime(0.02f);
        GetTimeManager().SetCaptureFramerate(50);
        GetTimeManager().Update();
        PhysicsManager* manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetManagerInTable(kPhysicsManagerIndex, manager);

        BenchHost started;
        // 10 x 10 controllers 3 m apart standing on one ground box.
        Orrex::GameObject& ground = CreateGameObject("Ground", kTransformOnly);
        ground.GetTransformComponent()->SetPosition(Vector3f(13.5f, -0.5f, 13.5f));
        static_cast<BoxCollider*>(AddComponent(ground, ClassID::BoxCollider, nullptr, nullptr))
            ->SetSize(Vector3f(40, 1, 40));
        for (int i = 0; i < kControllers; ++i)
        {
            Orrex::GameObject& walker = CreateGameObject("Walker", kTransformOnly);
            walker.GetTransformComponent()->SetPosition(Vector3f(float(i % 10) * 3.0f, 1.08f, float(i / 10) * 3.0f));
            CharacterController* controller = static_cast<CharacterController*>(
                AddComponent(walker, ClassID::CharacterController, nullptr, nullptr));
            controller->SetRadius(0.3f);
            if (controller->GetController() == nullptr)
                abort();
            started.controllers.push_back(controller);
        }
        MonoClass* controllerClass = GetMonoManager().FindEngineClassByName("CharacterController", false);
        started.controllerArray = mono_array_new(mono_domain_get(), controllerClass, kControllers);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(started.controllerArray), true);
        for (int i = 0; i < kControllers; ++i)
            mono_array_setref(started.controllerArray, i, GetOrCreateManagedWrapper(started.controllers[size_t(i)]));

        // The cloth far above, without gravity, so that it holds still.
        Orrex::GameObject& sheet = CreateGameObject("Sheet", kTransformOnly);
        sheet.GetTransformComponent()->SetPosition(Vector3f(0.0f, 100.0f, 0.0f));
        started.cloth =
            static_cast<InteractiveCloth*>(AddComponent(sheet, ClassID::InteractiveCloth, nullptr, nullptr));
        started.cloth->SetUseGravity(false);
        started.cloth->SetMesh(PPtr<Mesh>(&NewGridMesh(kClothQuads, 3.2f)));
        if (started.cloth->GetKitCloth() == nullptr || started.cloth->GetKitVertexCount() != 1089)
            abort();
        g_FloorCloth = started.cloth;
        started.clothWrapper = GetOrCreateManagedWrapper(started.cloth);
        mono_gchandle_new(started.clothWrapper, true);

        started.controllerMoves = BenchMethod("ControllerClothLoops", "ControllerMoves", 2);
        started.vertexReads = BenchMethod("ControllerClothLoops", "VertexReads", 2);
        started.arrayAllocations = BenchMethod("ControllerClothLoops", "ArrayAllocations", 2);
        started.floorVertexReads = BenchMethod("ControllerClothLoops", "FloorVertexReads", 2);
        return started;
    }();
    return host;
}

void ControllerMoveNative(benchmark::State& state)
{
    const std::vector<CharacterController*>& controllers = Host().controllers;
    const Vector3f forth(0.02f, -0.01f, 0.0f), back(-0.02f, -0.01f, 0.0f);
    for (auto _ : state)
        for (int frame = 0; frame < kFrames; ++frame)
        {
            const Vector3f& motion = (frame & 1) == 0 ? forth : back;
            for (CharacterController* controller : controllers)
                benchmark::DoNotOptimize(controller->Move(motion));
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void ControllerMoveManaged(benchmark::State& state)
{
    int frames = kFrames;
    void* arguments[2] = {Host().controllerArray, &frames};
    RunCountedBenchLoop(state, Host().controllerMoves, arguments, kFrames);
}

void ClothVerticesNative(benchmark::State& state)
{
    const InteractiveCloth& cloth = *Host().cloth;
    for (auto _ : state)
        for (int i = 0; i < kVertexReads; ++i)
        {
            const Vector3f* positions = cloth.GetVertices().data();
            std::vector<Vector3f> copy(positions, positions + cloth.GetKitVertexCount());
            benchmark::DoNotOptimize(copy.data());
        }
    state.SetItemsProcessed(state.iterations() * kVertexReads);
}

void ClothVerticesManaged(benchmark::State& state)
{
    // A few reads with no collection in between: what one read allocates.
    int sample = kBytesSampleReads;
    void* sampleArguments[2] = {Host().clothWrapper, &sample};
    const int collectionsBefore = mono_gc_collection_count(0);
    const int64_t usedBefore = mono_gc_get_used_size();
    MonoObject* exception = nullptr;
    mono_runtime_invoke(Host().vertexReads, nullptr, sampleArguments, &exception);
    const int64_t usedAfter = mono_gc_get_used_size();
    state.counters["bytesPerRead"] = mono_gc_collection_count(0) == collectionsBefore
                                         ? double(usedAfter - usedBefore) / kBytesSampleReads
                                         : -1.0;
    state.counters["arrayBytes"] = double(kArrayHeaderBytes + 1089 * sizeof(Vector3f));

    int count = kVertexReads;
    void* arguments[2] = {Host().clothWrapper, &count};
    RunCountedBenchLoop(state, Host().vertexReads, arguments, kVertexReads);
}

void ManagedArrayAllocations(benchmark::State& state)
{
    int length = 1089;
    int count = kVertexReads;
    void* arguments[2] = {&length, &count};
    RunCountedBenchLoop(state, Host().arrayAllocations, arguments, kVertexReads);
}

void FloorVertexReads(benchmark::State& state)
{
    int length = 1089;
    int count = kVertexReads;
    void* arguments[2] = {&length, &count};
    RunCountedBenchLoop(state, Host().floorVertexReads, arguments, kVertexReads);
}
} // namespace

BENCHMARK(ControllerMoveNative)->Name("ControllerMove/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ControllerMoveManaged)->Name("ControllerMove/managed")->Unit(benchmark::kMillisecond);
BENCHMARK(ClothVerticesNative)->Name("ClothVertices/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ClothVerticesManaged)->Name("ClothVertices/managed")->Unit(benchmark::kMillisecond);
BENCHMARK(ManagedArrayAllocations)->Name("ClothVertices/allocation")->Unit(benchmark::kMillisecond);
BENCHMARK(FloorVertexReads)->Name("ClothVertices/floor")->Unit(benchmark::kMillisecond);
