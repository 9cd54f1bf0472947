// Where a whole frame goes. The player starts in this process over a bundle
// of the sample's managers and camera, on Mesa's OpenGL ES 2.0 device, its
// clock stepping a fixed 1/60 s per frame; the benchmark then makes the
// scene: N sprites (the sample's quad, material and renderer) each with a
// managed behaviour whose Update moves its transform, as the sample's Mover,
// and 200 rigid boxes falling onto a ground box and settling. 30 frames of
// warm-up come before the timed frames of each variant. Presenting a frame
// waits for the GPU, in both variants.
//   FrameNk/baseline    the same work done raw: the quads drawn straight
//                       through the device with the pass set once, bare
//                       runtime invokes of the same N Update methods, and a
//                       bare Bullet world of the same boxes stepped as often
//                       as the loop's fixed steps
//   FrameNk/PlayerLoop  the frame as the host plays it (its run-loop slice
//                       and input, then PlayerLoop), with the share of each
//                       loop stage in percent (stage_<Name>; stage_Other is
//                       what no stage of the loop names), stage_Host for the
//                       host's part of the frame outside PlayerLoop, and
//                       their sum (shares_sum)
// N is 1,000 and 10,000; the 10k figures show the growth per object.
#include "Runtime/Dynamics/PhysicsBenchLoops.h"

#include "PlayerBundleHost.h"
#include "Platform/gles/GLESContext.h"
#include "Platform/physicskit/PhysicsSDK.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/MeshRenderer/MeshRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceHost.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Player/FrameStageTimer.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Support/BenchBundle.h"
#include "Support/GLES20BenchDevice.h"
#include "Support/SampleSprite.h"
#include "Support/StraightQuadDraws.h"
#include "Support/TestPaths.h"

#include <GLES2/gl2.h>
#include <unistd.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

const double kFrameTime = 1.0 / 60.0;
// The sample's TimeManager "Fixed Timestep".
const double kFixedStep = 0.02;
const int kWarmUpFrames = 30;
const int kBodies = 200;
// The boxes fall beside the camera's view, out of sight.
const float kBodiesX = 40.0f;

// The sample's managers (its MonoScripts and scene left out) and its camera.
json FrameBundleDescription()
{
    json sample = json::parse(ReadBenchFile(fs::path(TestPath(ORREX_CONTENT_DIR)) / "SampleGame.json"));
    json objects = json::array();
    for (json& object : sample["files"][0]["objects"])
    {
        const int id = object["localID"];
        const bool manager = id < 100 && object["class"] != "MonoScript";
        if (!manager && !(id >= 120 && id <= 122))
            continue;
        if (object["class"] == "MonoManager")
        {
            object["fields"]["m_Scripts"] = json::array();
            object["fields"]["m_AssemblyNames"] = {"OrrexEngine.dll", "OrrexFrameBench.dll"};
        }
        objects.push_back(object);
    }
    return json{{"files", json::array({json{{"name", "mainData"}, {"objects", objects}}})}};
}

void PresentAndFinish()
{
    PresentRenderbuffer();
    glFinish();
}

GfxDevice* CreateDevice()
{
    return CreateBenchDeviceGLES20();
}

// The player over the bundle, the sprite's material and quad, the script.
struct Engine
{
    bool started = false;
    SampleSprite sprite;
    MonoScript* mover = nullptr;
    MonoMethod* update = nullptr;

    // The bundle, one per process so that runs side by side keep their own;
    // removed at exit.
    fs::path folder;

    ~Engine()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }

    Engine()
    {
        const BenchBundlePaths paths = {TestPath(ORREX_DATA_TOOL_PATH), TestPath(ORREX_CONTENT_DIR), TestPath(ORREX_MANAGED_DIR),
                                        TestPath(ORREX_SAMPLE_BUNDLE_DIR)};
        folder = fs::temp_directory_path() / ("orrex-frame-stages-bench-" + std::to_string(getpid()));
        std::string error;
        if (!BuildBenchBundle(FrameBundleDescription(), folder, paths, &error))
        {
            std::fprintf(stderr, "FrameStagesBench: %s\n", error.c_str());
            return;
        }
        static const GfxDeviceHost host = {nullptr, &PresentAndFinish, nullptr, nullptr};
        SetGfxDeviceHost(&host);
        PlayerBundleSettings settings;
        settings.bundleFolder = folder.string();
        settings.assemblyNames.push_back("OrrexFrameBench.dll");
        settings.frameTime = kFrameTime;
        settings.createDevice = &CreateDevice;
        if (!StartPlayerBundle(settings))
            return;
        sprite = MakeSampleSprite(TestPath(ORREX_CONTENT_DIR));
        MonoClass* klass = GetMonoManager().FindClassInImages("OrrexFrameBench", "FrameStagesMover");
        if (klass == nullptr || sprite.material == nullptr)
            return;
        mover = CreateScriptForClass(klass);
        update = mono_class_get_method_from_name(klass, "Update", 0);
        started = mover != nullptr && update != nullptr;
    }
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

// Sprite i of count on a grid over the sample camera's view (10 units high,
// 15 wide), with room to move one unit right.
Vector3f SpritePosition(int i, int count)
{
    const int columns = int(std::ceil(std::sqrt(count * 1.5)));
    const int rows = (count + columns - 1) / columns;
    return Vector3f(-7.0f + 13.0f * float(i % columns) / float(columns),
                    -4.5f + 9.0f * float(i / columns) / float(rows), 0.0f);
}

// Box i: 10 x 10 per layer, 1.5 apart, the layers 1.5 apart from y = 1.
Vector3f BoxPosition(int i)
{
    return Vector3f(kBodiesX + 1.5f * float(i % 10), 1.0f + 1.5f * float(i / 100), 1.5f * float((i / 10) % 10));
}
const Vector3f kGroundPosition(kBodiesX + 7.0f, -0.5f, 7.0f);
const Vector3f kGroundSize(40.0f, 1.0f, 40.0f);

// The scene of one size; made when a variant of another size starts, the
// previous one destroyed.
struct Scene
{
    int size = 0;
    std::vector<Orrex::GameObject*> objects;
    std::vector<MonoBehaviour*> behaviours;
    std::vector<Matrix4x4f> worlds;
};

void DestroyScene(Scene& scene)
{
    for (Orrex::GameObject* object : scene.objects)
        DestroyObjectImmediateChecked(object, true);
    scene = Scene();
}

Scene& SceneOf(int size)
{
    static Scene scene;
    if (scene.size == size)
        return scene;
    DestroyScene(scene);
    Engine& engine = GetEngine();
    scene.size = size;
    static const char* const kSprite[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
    for (int i = 0; i < size; ++i)
    {
        Orrex::GameObject& sprite = CreateGameObject("Sprite", kSprite);
        const Vector3f position = SpritePosition(i, size);
        sprite.GetTransformComponent()->SetPosition(position);
        static_cast<MeshFilter*>(sprite.QueryComponent(ClassID::MeshFilter))->SetSharedMesh(engine.sprite.quad);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(sprite.QueryComponent(ClassID::MeshRenderer));
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, engine.sprite.material);
        MonoBehaviour* behaviour =
            static_cast<MonoBehaviour*>(AddComponent(sprite, ClassID::MonoBehaviour, engine.mover, nullptr));
        if (behaviour == nullptr || behaviour->GetInstance() == nullptr)
            std::abort();
        Matrix4x4f world;
        world.SetTranslate(position);
        scene.worlds.push_back(world);
        scene.objects.push_back(&sprite);
        scene.behaviours.push_back(behaviour);
    }
    static const char* const kTransformOnly[] = {"Transform", nullptr};
    Orrex::GameObject& ground = CreateGameObject("Ground", kTransformOnly);
    ground.GetTransformComponent()->SetPosition(kGroundPosition);
    static_cast<BoxCollider*>(AddComponent(ground, ClassID::BoxCollider, nullptr, nullptr))->SetSize(kGroundSize);
    scene.objects.push_back(&ground);
    for (int i = 0; i < kBodies; ++i)
    {
        Orrex::GameObject& box = CreateGameObject("Box", kTransformOnly);
        box.GetTransformComponent()->SetPosition(BoxPosition(i));
        AddComponent(box, ClassID::Rigidbody, nullptr, nullptr);
        AddComponent(box, ClassID::BoxCollider, nullptr, nullptr);
        scene.objects.push_back(&box);
    }
    return scene;
}

// The bare Bullet world of the baseline: the same boxes and ground, set up
// as the kit sets up a scene.
struct BareBoxes : BulletJointWorld
{
    btBoxShape groundShape{btVector3(kGroundSize.x / 2, kGroundSize.y / 2, kGroundSize.z / 2)};
    btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};

    BareBoxes()
    {
        const PhysicsSDK& sdk = *GetPhysicsSDK();
        world.getSolverInfo().m_restitutionVelocityThreshold = -sdk.getParameter(kParamBounceThreshold);
        AddBody(groundShape, 0.0f, btVector3(kGroundPosition.x, kGroundPosition.y, kGroundPosition.z));
        const float sleepLinear = std::sqrt(sdk.getParameter(kParamSleepLinearVelocitySq));
        const float sleepAngular = std::sqrt(sdk.getParameter(kParamSleepAngularVelocitySq));
        for (int i = 0; i < kBodies; ++i)
        {
            const Vector3f p = BoxPosition(i);
            AddBody(boxShape, 1.0f, btVector3(p.x, p.y, p.z)).setSleepingThresholds(sleepLinear, sleepAngular);
        }
    }

    // One fixed step, every body's pose read back as the write-back does.
    void Step()
    {
        world.stepSimulation(float(kFixedStep), 0);
        btScalar sum = 0;
        for (const auto& body : bodies)
        {
            btTransform transform;
            body->getMotionState()->getWorldTransform(transform);
            sum += transform.getOrigin().y() + transform.getRotation().w();
        }
        benchmark::DoNotOptimize(sum);
    }
};

void Baseline(benchmark::State& state, int size)
{
    Engine& engine = GetEngine();
    if (!engine.started)
    {
        state.SkipWithError("the player did not start");
        return;
    }
    Scene& scene = SceneOf(size);
    BareBoxes boxes;
    GfxDevice& device = GetGfxDevice();
    Matrix4x4f projection;
    projection.SetOrtho(-7.5f, 7.5f, -5.0f, 5.0f, 0.3f, 1000.0f);
    const float clear[4] = {0.15f, 0.2f, 0.3f, 1};
    double fixedDue = 0.0;
    auto frame = [&] {
        // The loop's count of fixed steps: 1/60 s frames over 0.02 s steps.
        for (fixedDue += kFrameTime; fixedDue >= kFixedStep; fixedDue -= kFixedStep)
            boxes.Step();
        for (MonoBehaviour* behaviour : scene.behaviours)
        {
            MonoObject* exception = nullptr;
            mono_runtime_invoke(engine.update, behaviour->GetInstance(), nullptr, &exception);
        }
        DrawMeshesStraight(device, *engine.sprite.material, *engine.sprite.quad, projection, clear, scene.worlds);
        PresentAndFinish();
    };
    for (int i = 0; i < kWarmUpFrames; ++i)
        frame();
    for (auto _ : state)
        frame();
}

class StageTotals : public FrameStageTimer
{
public:
    void RecordStage(FrameStage stage, double seconds) override
    {
        this->seconds[stage] += seconds;
        ++records[stage];
    }
    double seconds[kFrameStageCount] = {};
    int64_t records[kFrameStageCount] = {};
};

void Loop(benchmark::State& state, int size)
{
    if (!GetEngine().started)
    {
        state.SkipWithError("the player did not start");
        return;
    }
    SceneOf(size);
    PlayBundleFrames(kWarmUpFrames);
    StageTotals totals;
    SetFrameStageTimer(&totals);
    double frameSeconds = 0.0, loopSeconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        PlayBundleFrames(1, &loopSeconds);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        frameSeconds += seconds;
    }
    SetFrameStageTimer(nullptr);
    double sum = 0.0;
    std::vector<std::pair<double, const char*>> shares;
    for (int stage = 0; stage < kFrameStageCount; ++stage)
    {
        if (totals.records[stage] != int64_t(state.iterations()))
        {
            state.SkipWithError((std::string("stage ") + GetFrameStageName(FrameStage(stage)) +
                                 " was not recorded once per frame")
                                    .c_str());
            return;
        }
        const double share = frameSeconds > 0.0 ? 100.0 * totals.seconds[stage] / frameSeconds : 0.0;
        state.counters[std::string("stage_") + GetFrameStageName(FrameStage(stage))] = share;
        shares.push_back(std::make_pair(share, GetFrameStageName(FrameStage(stage))));
        sum += share;
    }
    const double host = frameSeconds > 0.0 ? 100.0 * (frameSeconds - loopSeconds) / frameSeconds : 0.0;
    state.counters["stage_Host"] = host;
    shares.push_back(std::make_pair(host, "Host"));
    sum += host;
    state.counters["shares_sum"] = sum;
    // The counters come in name order; the label lists the shares of 0.1% and
    // more, largest first.
    std::sort(shares.rbegin(), shares.rend());
    std::string label;
    char share[64];
    for (const auto& entry : shares)
    {
        if (entry.first < 0.1)
            break;
        std::snprintf(share, sizeof(share), "%s%s %.1f", label.empty() ? "" : ", ", entry.second, entry.first);
        label += share;
    }
    state.SetLabel(label);
}

const bool g_Registered = [] {
    for (int size : {1000, 10000})
    {
        const std::string name = "Frame" + std::to_string(size / 1000) + "k";
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), [size](benchmark::State& s) { Baseline(s, size); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/PlayerLoop").c_str(), [size](benchmark::State& s) { Loop(s, size); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
