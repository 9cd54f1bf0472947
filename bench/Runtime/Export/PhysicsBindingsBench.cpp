// The physics bindings from managed loops against native loops and empty
// calls, in one run:
//   Raycast          10^6 Physics.Raycast(origin, direction, out hit) at 100
//                    boxes; baseline: PhysicsManager::Raycast, natively, on
//                    the same rays
//   RaycastAll       10^5 Physics.RaycastAll finding 8 boxes; baseline: the
//                    native RaycastAll and a copy of its hits
//   Velocity         10^6 rigidbody.velocity reads and writes; baseline: as
//                    many empty internal calls taking a Vector3 by reference
//   CollisionStay    one fixed step of 100 boxes resting on a ground box,
//                    each with a script taking OnCollisionStay(Collision);
//                    baseline: the same with parameterless handlers
// Each reports the garbage collections its loop caused; the steps also the
// managed bytes allocated a step and the messages a step delivered.
#include "ManagedBenchHost.h"

#include "Platform/physicskit/PhysicsKitScene.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"

#include <benchmark/benchmark.h>

#include <limits>
#include <string>
#include <vector>

namespace
{
// Measures physics queries, velocity access and collision messages in one scene that Host builds
// on first use and the whole run shares. The ray benchmarks aim at fixed rows of boxes, and the
// velocity loop works on one pinned body. CollisionStay adds its own boxes high above the others
// and removes them afterwards, so the queries find the same scene whatever ran before. A benchmark
// must call Host before it asks for the physics manager or a managed method.
const int kRays = 1000000;
const int kRaycastAlls = 100000;
const int kVelocityTurns = 1000000;
const int kRestingBoxes = 100;

const char* const kTransformOnly[] = {"Transform", nullptr};

// Takes the vector's address, as a managed by-reference argument arrives, and never reads it, so
// its loop costs only the crossing into native code.
void EmptyVectorBinding(Vector3f*)
{
}

// The step's message dispatch needs the messages numbered and the handler
// tables, which the scripting host alone does not make.
void RegisterCalls()
{
    // The name must match the managed declaration, namespace and class included, or Mono cannot
    // resolve the call when the loop first makes it.
    RegisterInternalCall("OrrexBench.PhysicsLoops::EmptyVectorCall", BindingEntry<&EmptyVectorBinding>());
    AssignMessageIDs();
    RegisterDefaultTagsAndLayers();
    BuildMessageHandler();
}

// Builds a box that has a collider but no Rigidbody; a caller that wants it to move adds one to
// the returned object.
Orrex::GameObject& NewBox(const Vector3f& position, const Vector3f& size)
{
    Orrex::GameObject& box = CreateGameObject("Box", kTransformOnly);
    box.GetTransformComponent()->SetPosition(position);
    static_cast<BoxCollider*>(AddComponent(box, ClassID::BoxCollider, nullptr, nullptr))->SetSize(size);
    return box;
}

struct BenchHost
{
    MonoMethod* raycasts = nullptr;
    MonoMethod* raycastAlls = nullptr;
    MonoMethod* velocities = nullptr;
    MonoMethod* emptyVectorCalls = nullptr;
    // The managed wrapper of the body, passed as the instance for the velocity loop. The collector
    // does not track this native field, so the handle made in Host is what keeps the pointer
    // valid.
    MonoObject* body = nullptr;
};

BenchHost& Host()
{
    static BenchHost host = [] {
        StartBenchHost(&RegisterCalls);
        SetManagerInTable(kTimeManagerIndex,
                          Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
        GetTimeManager().SetFixedDeltaTime(0.02f);
        PhysicsManager* manager = static_cast<PhysicsManager*>(
            Object::CreateByClassID(ClassID::PhysicsManager, 0, kMemBaseObject, kCreateObjectDefault));
        manager->Reset();
        SetManagerInTable(kPhysicsManagerIndex, manager);

        // 10 x 10 unit boxes 2 apart at z = 0 for the rays, 8 in a row at
        // y = 100 for RaycastAll, a body without gravity far below.
        for (int i = 0; i < 100; ++i)
            NewBox(Vector3f(float(i % 10) * 2.0f, float(i / 10) * 2.0f, 0.0f), Vector3f(1, 1, 1));
        // Centres run from x = 2 to x = 16, so a ray from x = 0 along x starts outside the first
        // box and meets near faces at 1.5, 3.5 and so on up to 15.5.
        for (int i = 0; i < 8; ++i)
            NewBox(Vector3f(2.0f + float(i) * 2.0f, 100.0f, 0.0f), Vector3f(1, 1, 1));
        Orrex::GameObject& bodyObject = NewBox(Vector3f(0.0f, -100.0f, 0.0f), Vector3f(1, 1, 1));
        Rigidbody* body = static_cast<Rigidbody*>(AddComponent(bodyObject, ClassID::Rigidbody, nullptr, nullptr));
        // CollisionStay steps the whole scene, this body included; under gravity it would fall
        // further with each step.
        body->SetUseGravity(false);
        // A step of zero seconds advances no time, and its results are fetched before any query or
        // later step uses the scene.
        GetDynamicsScene()->simulate(0.0f);
        GetDynamicsScene()->fetchResults();

        BenchHost started;
        started.raycasts = BenchMethod("PhysicsLoops", "Raycasts", 1);
        started.raycastAlls = BenchMethod("PhysicsLoops", "RaycastAlls", 2);
        started.velocities = BenchMethod("PhysicsLoops", "VelocityReadsAndWrites", 2);
        started.emptyVectorCalls = BenchMethod("PhysicsLoops", "EmptyVectorCalls", 1);
        started.body = GetOrCreateManagedWrapper(body);
        // Pinned, so the object is neither collected nor moved. The handle is not kept, which
        // holds the wrapper until the process ends.
        mono_gchandle_new(started.body, true);
        return started;
    }();
    return host;
}

// The rays of PhysicsLoops.Raycasts.
std::vector<Ray> BoxRays()
{
    std::vector<Ray> rays;
    // Each ray starts 5 in front of its box and points at its centre. Box 37 stands at x = 14, y =
    // 6, so its ray starts at (14, 6, -5) and meets the face at z = -0.5 after 4.5.
    for (int box = 0; box < 100; ++box)
        rays.push_back(Ray(Vector3f(float(box % 10) * 2.0f, float(box / 10) * 2.0f, -5.0f), Vector3f(0, 0, 1)));
    return rays;
}

void RaycastNative(benchmark::State& state)
{
    // Called for its effect: it creates the scene and puts the manager in the table that
    // GetPhysicsManager reads below.
    Host();
    const std::vector<Ray> rays = BoxRays();
    PhysicsManager& manager = GetPhysicsManager();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            RaycastHit hit;
            // The 100 rays are taken in turn, 10,000 times each per iteration. DoNotOptimize keeps
            // the result in use, so the call cannot be dropped.
            benchmark::DoNotOptimize(manager.Raycast(rays[i % 100], std::numeric_limits<float>::infinity(), hit, 0xFFFFFFFBu));
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void RaycastManaged(benchmark::State& state)
{
    int count = kRays;
    void* arguments[1] = {&count};
    RunCountedBenchLoop(state, Host().raycasts, arguments, kRays);
}

void RaycastAllNative(benchmark::State& state)
{
    Host();
    PhysicsManager& manager = GetPhysicsManager();
    const Ray ray(Vector3f(0.0f, 100.0f, 0.0f), Vector3f(1, 0, 0));
    for (auto _ : state)
        for (int i = 0; i < kRaycastAlls; ++i)
        {
            std::vector<RaycastHit> hits = manager.RaycastAll(ray, std::numeric_limits<float>::infinity(), 0xFFFFFFFBu);
            benchmark::DoNotOptimize(hits.data());
        }
    state.SetItemsProcessed(state.iterations() * kRaycastAlls);
}

void RaycastAllManaged(benchmark::State& state)
{
    int count = kRaycastAlls;
    Vector3f origin(0.0f, 100.0f, 0.0f);
    // Both arguments are value types and go by address. The origin equals the native ray's, so
    // both sides search the same row.
    void* arguments[2] = {&count, &origin};
    RunCountedBenchLoop(state, Host().raycastAlls, arguments, kRaycastAlls);
}

void EmptyVectorCalls(benchmark::State& state)
{
    int count = kVelocityTurns;
    void* arguments[1] = {&count};
    RunCountedBenchLoop(state, Host().emptyVectorCalls, arguments, kVelocityTurns);
}

void VelocityReadsAndWrites(benchmark::State& state)
{
    int count = kVelocityTurns;
    // The first argument is an object reference and is passed as it is, while the count, a value
    // type, is passed by address.
    void* arguments[2] = {Host().body, &count};
    RunCountedBenchLoop(state, Host().velocities, arguments, kVelocityTurns);
}

// A ground box under 100 boxes that never sleep, each with the script.
struct RestingBoxes
{
    std::vector<Orrex::GameObject*> objects;

    explicit RestingBoxes(const char* scriptClass)
    {
        MonoClass* klass = GetMonoManager().FindClassInImages("OrrexBench", scriptClass);
        MonoScript* script = klass != nullptr ? CreateScriptForClass(klass) : nullptr;
        if (script == nullptr)
            abort();
        // The ground comes first in the list. Its top is at 199.5 + 0.5 = 200, and the box centres
        // at 200.5 leave the half unit that a resting unit box needs.
        objects.push_back(&NewBox(Vector3f(0.0f, 199.5f, 0.0f), Vector3f(40, 1, 40)));
        for (int i = 0; i < kRestingBoxes; ++i)
        {
            Orrex::GameObject& box = CreateGameObject("Box", kTransformOnly);
            // Box centres run from -9 to 9 in x and z, well inside the ground's -20 to 20. At 2
            // apart, unit boxes leave gaps of 1, so each touches the ground and not its
            // neighbours.
            box.GetTransformComponent()->SetPosition(
                Vector3f(float(i % 10) * 2.0f - 9.0f, 200.5f, float(i / 10) * 2.0f - 9.0f));
            Rigidbody* body = static_cast<Rigidbody*>(AddComponent(box, ClassID::Rigidbody, nullptr, nullptr));
            AddComponent(box, ClassID::BoxCollider, nullptr, nullptr);
            // A sleeping body gets no stay messages, so zero thresholds keep every measured step
            // at full work.
            body->SetSleepVelocity(0.0f);
            body->SetSleepAngularVelocity(0.0f);
            std::string error;
            if (AddComponent(box, ClassID::MonoBehaviour, script, &error) == nullptr)
                abort();
            objects.push_back(&box);
        }
        // Lets the boxes settle before anything is measured: 50 steps at the fixed delta of 0.02
        // make one second.
        for (int i = 0; i < 50; ++i)
            GetPhysicsManager().FixedUpdate();
    }

    // The library may call a benchmark several times while it looks for an iteration count.
    // Without this clean-up each call would stack another 100 boxes in the same places.
    ~RestingBoxes()
    {
        for (Orrex::GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
    }
};

// Reads the script class's static counter, which must be a 32-bit int to fit calls. It keeps
// growing across runs, so callers use differences. The class is known to exist, since the
// RestingBoxes constructor has already found it.
int StaticCalls(const char* scriptClass)
{
    MonoClass* klass = GetMonoManager().FindClassInImages("OrrexBench", scriptClass);
    MonoClassField* field = mono_class_get_field_from_name(klass, "calls");
    int calls = 0;
    mono_field_static_get_value(mono_class_vtable(mono_domain_get(), klass), field, &calls);
    return calls;
}

void CollisionStay(benchmark::State& state, const char* scriptClass)
{
    Host();
    RestingBoxes boxes(scriptClass);
    // Taken after the boxes have settled, so the messages of the warm-up steps are left out.
    const int callsBefore = StaticCalls(scriptClass);
    const int collectionsBefore = mono_gc_collection_count(0);
    const int64_t usedBefore = mono_gc_get_used_size();
    for (auto _ : state)
        GetPhysicsManager().FixedUpdate();
    // Read straight after the loop, before the counters are filled in. Growth of 64,000 bytes over
    // 10 steps gives 6,400 a step; after a collection the difference says nothing, and -1 is
    // reported.
    const int64_t usedAfter = mono_gc_get_used_size();
    const int collections = mono_gc_collection_count(0) - collectionsBefore;
    state.counters["collections"] = collections;
    // Only meaningful without a collection in between.
    state.counters["bytesPerStep"] = collections == 0 ? double(usedAfter - usedBefore) / double(state.iterations()) : -1.0;
    // If each of the 100 boxes gets one message a step, this is 100; a lower figure means that
    // some contacts were not reported.
    state.counters["messagesPerStep"] = double(StaticCalls(scriptClass) - callsBefore) / double(state.iterations());
}
} // namespace

BENCHMARK(RaycastNative)->Name("Raycast/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(RaycastManaged)->Name("Raycast/managed")->Unit(benchmark::kMillisecond);
BENCHMARK(RaycastAllNative)->Name("RaycastAll/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(RaycastAllManaged)->Name("RaycastAll/managed")->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyVectorCalls)->Name("Velocity/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(VelocityReadsAndWrites)->Name("Velocity/managed")->Unit(benchmark::kMillisecond);
// Both captures run the same function and differ only in the script class, so the gap between them
// is the cost of the Collision argument.
BENCHMARK_CAPTURE(CollisionStay, parameterless, "StayWithoutParameter")
    ->Name("CollisionStay/baseline")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CollisionStay, collision, "StayWithCollision")
    ->Name("CollisionStay/Collision")
    ->Unit(benchmark::kMicrosecond);
