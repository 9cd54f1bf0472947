// The navigation and camera texture bindings from managed loops against
// native loops and empty calls, in one run:
//   Raycast     10^5 NavMesh.Raycast over the TwoAgents floor; baseline:
//               NavMeshScripts::Raycast, natively, with the same rays
//   Velocity    10^6 agent.velocity reads and writes over 100 placed agents;
//               baseline: as many empty internal calls taking a Vector3 by
//               reference
//   Corners     10^4 paths planned along the zigzag strip and their corners
//               read (20 corners); baseline: the native plan, corners and a
//               copy
//   Pixels32    10^2 GetPixels32(array) of a 640 x 480 camera frame into a
//               reused array; baseline: ImageView::Blit of the same buffer
// Each reports the garbage collections its loop caused.
#include "ManagedBenchHost.h"

#include "PlatformDependent/iPhoneVideoTexture/VideoTexture.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Image/Image.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Mono/BindingFrame.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/InternalCallRegistration.h"
#include "Runtime/Mono/ManagedWrappers.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshAgent.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshScriptQueries.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Core/Utilities/dynamic_array.h"
#include "tools/navmesh-soup-builder/NavMeshSoupBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
const int kRays = 100000;
const int kVelocityTurns = 1000000;
const int kAgents = 100;
const int kPaths = 10000;
const int kFrames = 100;
const int kFrameWidth = 640;
const int kFrameHeight = 480;

// Component class names for CreateGameObject, ended by a null pointer.
const char* const kTransformOnly[] = {"Transform", nullptr};

// The TwoAgents floor: 12 x 12 with a 3 x 3 hole at (6, 6); beside it a
// zigzag strip of 19 polygons (x = i to i + 1, edges alternately at z
// 20..20.5 and 22..22.5), so a path along it turns at every edge.
const char kFloorSoup[] = R"({"origin": [0, 0, 0], "tileSize": [6, 6], "agent": {"height": 2, "radius": 0.5, "climb": 0.4},
 "polygons": [
  {"vertices": [[0, 0, 0], [4.5, 0, 0], [4.5, 0, 4.5], [0, 0, 4.5]]},
  {"vertices": [[4.5, 0, 0], [6, 0, 0], [6, 0, 4.5], [4.5, 0, 4.5]]},
  {"vertices": [[0, 0, 4.5], [4.5, 0, 4.5], [4.5, 0, 6], [0, 0, 6]]},
  {"vertices": [[6, 0, 0], [7.5, 0, 0], [7.5, 0, 4.5], [6, 0, 4.5]]},
  {"vertices": [[7.5, 0, 0], [12, 0, 0], [12, 0, 4.5], [7.5, 0, 4.5]]},
  {"vertices": [[7.5, 0, 4.5], [12, 0, 4.5], [12, 0, 6], [7.5, 0, 6]]},
  {"vertices": [[0, 0, 6], [4.5, 0, 6], [4.5, 0, 7.5], [0, 0, 7.5]]},
  {"vertices": [[0, 0, 7.5], [4.5, 0, 7.5], [4.5, 0, 12], [0, 0, 12]]},
  {"vertices": [[4.5, 0, 7.5], [6, 0, 7.5], [6, 0, 12], [4.5, 0, 12]]},
  {"vertices": [[7.5, 0, 6], [12, 0, 6], [12, 0, 7.5], [7.5, 0, 7.5]]},
  {"vertices": [[6, 0, 7.5], [7.5, 0, 7.5], [7.5, 0, 12], [6, 0, 12]]},
  {"vertices": [[7.5, 0, 7.5], [12, 0, 7.5], [12, 0, 12], [7.5, 0, 12]]},
  {"vertices": [[0, 0, 20], [1, 0, 22], [1, 0, 22.5], [0, 0, 20.5]]},
  {"vertices": [[1, 0, 22], [2, 0, 20], [2, 0, 20.5], [1, 0, 22.5]]},
  {"vertices": [[2, 0, 20], [3, 0, 22], [3, 0, 22.5], [2, 0, 20.5]]},
  {"vertices": [[3, 0, 22], [4, 0, 20], [4, 0, 20.5], [3, 0, 22.5]]},
  {"vertices": [[4, 0, 20], [5, 0, 22], [5, 0, 22.5], [4, 0, 20.5]]},
  {"vertices": [[5, 0, 22], [6, 0, 20], [6, 0, 20.5], [5, 0, 22.5]]},
  {"vertices": [[6, 0, 20], [7, 0, 22], [7, 0, 22.5], [6, 0, 20.5]]},
  {"vertices": [[7, 0, 22], [8, 0, 20], [8, 0, 20.5], [7, 0, 22.5]]},
  {"vertices": [[8, 0, 20], [9, 0, 22], [9, 0, 22.5], [8, 0, 20.5]]},
  {"vertices": [[9, 0, 22], [10, 0, 20], [10, 0, 20.5], [9, 0, 22.5]]},
  {"vertices": [[10, 0, 20], [11, 0, 22], [11, 0, 22.5], [10, 0, 20.5]]},
  {"vertices": [[11, 0, 22], [12, 0, 20], [12, 0, 20.5], [11, 0, 22.5]]},
  {"vertices": [[12, 0, 20], [13, 0, 22], [13, 0, 22.5], [12, 0, 20.5]]},
  {"vertices": [[13, 0, 22], [14, 0, 20], [14, 0, 20.5], [13, 0, 22.5]]},
  {"vertices": [[14, 0, 20], [15, 0, 22], [15, 0, 22.5], [14, 0, 20.5]]},
  {"vertices": [[15, 0, 22], [16, 0, 20], [16, 0, 20.5], [15, 0, 22.5]]},
  {"vertices": [[16, 0, 20], [17, 0, 22], [17, 0, 22.5], [16, 0, 20.5]]},
  {"vertices": [[17, 0, 22], [18, 0, 20], [18, 0, 20.5], [17, 0, 22.5]]},
  {"vertices": [[18, 0, 20], [19, 0, 22], [19, 0, 22.5], [18, 0, 20.5]]}]})";

// Ends the process rather than the one benchmark, since a broken scene would make the other
// figures meaningless too. Being noreturn, it lets callers go on without a return path after the
// check.
[[noreturn]] void Fail(const std::string& why)
{
    std::fprintf(stderr, "NavigationBindingsBench: %s\n", why.c_str());
    std::abort();
}

void EmptyVectorBinding(Vector3f*)
{
}

void RegisterCalls()
{
    // The string has to match the namespace, class and method of the managed declaration, or the
    // call stays unbound. StartBenchHost runs this callback before it loads the assemblies.
    RegisterInternalCall("OrrexBench.NavigationLoops::EmptyVectorCall", BindingEntry<&EmptyVectorBinding>());
}

struct BenchHost
{
    MonoMethod* raycasts = nullptr;
    MonoMethod* velocities = nullptr;
    MonoMethod* emptyVectorCalls = nullptr;
    MonoMethod* corners = nullptr;
    MonoMethod* pixels = nullptr;
    // The managed pointers in this struct are kept raw. They stay valid because Host pins each of
    // the four objects with a handle that is never freed.
    MonoArray* agents = nullptr;
    MonoObject* path = nullptr;
    MonoObject* camera = nullptr;
    MonoArray* frame = nullptr;
    // The native object behind the camera wrapper. Pixels32Native reads its buffer directly, so
    // both pixel benchmarks copy from the same frame.
    WebCamTexture* texture = nullptr;
};

Object* NewObject(int classID)
{
    return Object::CreateByClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
}

// Hands the argument back so that an object can be created and pinned in one expression, leaving
// no allocation between the two steps.
MonoObject* Pinned(MonoObject* object)
{
    mono_gchandle_new(object, true);
    return object;
}

BenchHost& Host()
{
    // The static local builds the scene once, on the first call, and every benchmark here shares
    // it. Each benchmark calls Host before its timed loop starts, so the set-up is never part of a
    // measurement.
    static BenchHost host = [] {
        // The camera texture uploads its frames to the recording device.
        SetGfxDevice(new RecordingGfxDevice());
        StartBenchHost(&RegisterCalls);
        TimeManager* time = static_cast<TimeManager*>(NewObject(ClassID::TimeManager));
        SetManagerInTable(kTimeManagerIndex, time);
        NavMeshLayers* layers = static_cast<NavMeshLayers*>(NewObject(ClassID::NavMeshLayers));
        layers->Reset();
        SetManagerInTable(kNavMeshLayersIndex, layers);
        std::vector<uint8_t> blob;
        std::string error;
        // The polygon text is turned into the binary form that SetMeshData takes. On failure the
        // builder's own message is printed.
        if (!BuildNavMeshBlobFromText(kFloorSoup, "floor", &blob, &error))
            Fail(error);
        NavMesh* mesh = static_cast<NavMesh*>(NewObject(ClassID::NavMesh));
        mesh->SetMeshData(blob.data(), blob.size());
        mesh->PostLoad(1);
        NavMeshSettings* settings = static_cast<NavMeshSettings*>(NewObject(ClassID::NavMeshSettings));
        settings->SetNavMesh(mesh);
        SetManagerInTable(kNavMeshSettingsIndex, settings);
        // The order matters here: the mesh gets its data and its PostLoad first, then the settings
        // refer to it and enter the manager table, and only then does their PostLoad run. Agents
        // are added further down, once the navigation mesh is in place.
        settings->PostLoad(1);
        SetIsPlaying(true);

        BenchHost started;
        MonoClass* agentClass = mono_class_from_name(GetMonoManager().GetEngineImage(), "OrrexEngine", "NavMeshAgent");
        started.agents = mono_array_new(mono_domain_get(), agentClass, kAgents);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(started.agents), true);
        for (int i = 0; i < kAgents; ++i)
        {
            Orrex::GameObject& go = CreateGameObject("Agent", kTransformOnly);
            // A 10 x 10 grid with 0.4 between neighbours: i % 10 gives the column and i / 10 the
            // row. Agent 37 stands at x = 0.5 + 7 * 0.4 = 3.3 and z = 0.5 + 3 * 0.4 = 1.7. The
            // last one is at (4.1, 4.1), still inside the first floor polygon, which ends at 4.5.
            go.GetTransformComponent()->SetPosition(Vector3f(0.5f + float(i % 10) * 0.4f, 0.0f, 0.5f + float(i / 10) * 0.4f));
            NavMeshAgent* agent = static_cast<NavMeshAgent*>(AddComponent(go, ClassID::NavMeshAgent, nullptr, nullptr));
            // A negative crowd handle counts as not placed. One such agent would make the velocity
            // loop measure something else, so set-up stops.
            if (agent == nullptr || agent->GetCrowdHandle() < 0)
                Fail("an agent was not placed");
            // Stored through mono_array_setref because writing a reference into a managed array
            // needs the collector's write barrier.
            mono_array_setref(started.agents, i, GetOrCreateManagedWrapper(agent));
        }

        MonoClass* pathClass = mono_class_from_name(GetMonoManager().GetEngineImage(), "OrrexEngine", "NavMeshPath");
        started.path = Pinned(mono_object_new(mono_domain_get(), pathClass));
        // mono_object_new only allocates; this call runs the parameterless constructor. The object
        // is pinned before that, as the constructor may allocate and so start a collection.
        mono_runtime_object_init(started.path);

        started.texture = static_cast<WebCamTexture*>(NewObject(ClassID::WebCamTexture));
        started.texture->Reset();
        started.texture->InitVideoMemory(kFrameWidth, kFrameHeight);
        started.camera = Pinned(GetOrCreateManagedWrapper(started.texture));
        // One element per pixel, 640 * 480 = 307,200, allocated once so that the managed loop can
        // fill the same array on each pass.
        started.frame = mono_array_new(mono_domain_get(), GetMonoManager().GetCommonClasses().color32,
                                       size_t(kFrameWidth) * kFrameHeight);
        mono_gchandle_new(reinterpret_cast<MonoObject*>(started.frame), true);

        // The last argument is the parameter count used for the lookup. It has to equal the length
        // of the argument array the benchmark passes, for example 4 for Corners: path, start, end
        // and count.
        started.raycasts = BenchMethod("NavigationLoops", "Raycasts", 1);
        started.velocities = BenchMethod("NavigationLoops", "VelocityReadsAndWrites", 2);
        started.emptyVectorCalls = BenchMethod("NavigationLoops", "EmptyVectorCalls", 1);
        started.corners = BenchMethod("NavigationLoops", "Corners", 4);
        started.pixels = BenchMethod("NavigationLoops", "Pixels", 3);
        return started;
    }();
    return host;
}

// Along the strip, from its first polygon to its last.
const Vector3f kPathStart(0.5f, 0.0f, 21.25f);
// At x = 18.5 the last polygon spans z = 21 to 21.5, so 21.25 lies midway between its edges. The
// start point sits the same way in the first polygon.
const Vector3f kPathEnd(18.5f, 0.0f, 21.25f);
// The 19 polygons share 18 edges, at x = 1 to 18. With one turn at each, plus the start and the
// end, the path has 18 + 2 = 20 corners.
const size_t kPathCorners = 20;

void RaycastNative(benchmark::State& state)
{
    // Called for its set-up alone: the query below works on the navigation mesh that Host
    // installed.
    Host();
    for (auto _ : state)
        for (int i = 0; i < kRays; ++i)
        {
            // Ten rows from z = 0.5 to 10.4. Those at 4.9, 6.0 and 7.1 run into the hole, which
            // spans 4.5 to 7.5, and the other seven cross the floor freely, so the loop mixes
            // blocked and clear rays.
            const float z = 0.5f + float(i % 10) * 1.1f;
            NavMeshHit hit = {};
            benchmark::DoNotOptimize(NavMeshScripts::Raycast(Vector3f(1, 0, z), Vector3f(11, 0, z), hit, ~0u));
        }
    state.SetItemsProcessed(state.iterations() * kRays);
}

void RaycastManaged(benchmark::State& state)
{
    int count = kRays;
    // mono_runtime_invoke takes a value-type argument by address, so count must outlive the loop.
    void* arguments[1] = {&count};
    RunCountedBenchLoop(state, Host().raycasts, arguments, kRays);
}

void EmptyVectorCalls(benchmark::State& state)
{
    // The same count as VelocityReadsAndWrites, which makes the two times directly comparable.
    int count = kVelocityTurns;
    void* arguments[1] = {&count};
    RunCountedBenchLoop(state, Host().emptyVectorCalls, arguments, kVelocityTurns);
}

void VelocityReadsAndWrites(benchmark::State& state)
{
    int count = kVelocityTurns;
    // Reference arguments go in as the object pointer itself, while the int goes in by address.
    void* arguments[2] = {Host().agents, &count};
    RunCountedBenchLoop(state, Host().velocities, arguments, kVelocityTurns);
}

void CornersNative(benchmark::State& state)
{
    Host();
    // One native path is reused for every plan and destroyed after the loop, so its creation is
    // not timed.
    NavMeshPath* path = NavMeshScripts::CreateNavMeshPath();
    MonoClass* vector3 = GetMonoManager().GetCommonClasses().vector3;
    size_t total = 0;
    for (auto _ : state)
        for (int i = 0; i < kPaths; ++i)
        {
            NavMeshScripts::CalculatePathInternal(kPathStart, kPathEnd, ~0u, *path);
            // Declared inside the loop so that each pass starts with an empty list and pays for
            // filling it.
            dynamic_array<Vector3f> corners;
            NavMeshScripts::CalculateCornersInternal(*path, corners);
            // The copy goes into a new managed array, so this baseline includes a managed
            // allocation for each path.
            MonoArray* copy = mono_array_new(mono_domain_get(), vector3, corners.size());
            std::memcpy(mono_array_addr_with_size(copy, sizeof(Vector3f), 0), corners.data(), corners.size() * sizeof(Vector3f));
            // Checked on every pass, inside the timing. A path of any other length aborts, because
            // the figures would then describe different work.
            if (corners.size() != kPathCorners)
                Fail("the strip's path has " + std::to_string(corners.size()) + " corners");
            total += corners.size();
            benchmark::DoNotOptimize(copy);
        }
    // The average per path. Two iterations give 2 * 10,000 * 20 = 400,000 corners over 20,000
    // paths, which is 20.
    state.counters["corners"] = double(total) / double(state.iterations() * kPaths);
    state.SetItemsProcessed(state.iterations() * kPaths);
    NavMeshScripts::DestroyNavMeshPath(path);
}

void CornersManaged(benchmark::State& state)
{
    int count = kPaths;
    // Local copies, because the argument array holds void pointers and the constants cannot be
    // passed through those without a cast.
    Vector3f start = kPathStart, end = kPathEnd;
    void* arguments[4] = {Host().path, &start, &end, &count};
    RunCountedBenchLoop(state, Host().corners, arguments, kPaths);
}

void Pixels32Native(benchmark::State& state)
{
    const BenchHost& host = Host();
    const WebCamTexture& texture = *host.texture;
    // The source stride comes from the texture's own row length, so it may differ from the tightly
    // packed 640 * 4 = 2,560 bytes per row of the target.
    const ImageView source(kFrameWidth, kFrameHeight, texture.GetBufferRowLength() * 4, texture.BufferFormat(),
                           texture.GetImageBuffer());
    // Allocated once before the timing, matching the reused array on the managed side.
    std::vector<ColorRGBA32> into(size_t(kFrameWidth) * kFrameHeight);
    for (auto _ : state)
        for (int i = 0; i < kFrames; ++i)
        {
            // The view only wraps the vector's memory, so building it on each pass copies no
            // pixels.
            ImageView(kFrameWidth, kFrameHeight, kFrameWidth * 4, kTexFormatRGBA32, into.data()).Blit(source, kImageBlitCopy);
            benchmark::DoNotOptimize(into.data());
        }
    state.SetItemsProcessed(state.iterations() * kFrames);
}

void Pixels32Managed(benchmark::State& state)
{
    int count = kFrames;
    // The camera wrapper and the pixel array are both references, so only count is passed by
    // address.
    void* arguments[3] = {Host().camera, Host().frame, &count};
    RunCountedBenchLoop(state, Host().pixels, arguments, kFrames);
}

// Without a Name call each benchmark is reported under its function name. Each native or
// empty-call baseline is registered just before the managed loop it is compared with, so their
// results appear next to each other.
BENCHMARK(RaycastNative)->Unit(benchmark::kMillisecond);
BENCHMARK(RaycastManaged)->Unit(benchmark::kMillisecond);
BENCHMARK(EmptyVectorCalls)->Unit(benchmark::kMillisecond);
BENCHMARK(VelocityReadsAndWrites)->Unit(benchmark::kMillisecond);
BENCHMARK(CornersNative)->Unit(benchmark::kMillisecond);
BENCHMARK(CornersManaged)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixels32Native)->Unit(benchmark::kMillisecond);
BENCHMARK(Pixels32Managed)->Unit(benchmark::kMillisecond);
} // namespace
