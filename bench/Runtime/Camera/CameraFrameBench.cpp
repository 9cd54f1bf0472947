// A camera frame over many small mesh renderers on game objects (one quad
// mesh, one material with a "ForwardBase" pass, one directional light), drawn
// by the camera's cull and forward loop on Mesa's OpenGL ES 2.0 device,
// against the same quads drawn straight through the device with the pass set
// once (the baseline), in one run. Every quad is visible, so the figures are
// time per visible object:
//   quadsN/CameraFrame: dynamic batching off (target: 1.5x the baseline);
//   quadsN/CameraFrameBatched: dynamic batching on (reported);
//   recordingN/CullAndLoop: cull plus loop on the recording device, which
//   draws nothing but records every call, next to the same baseline loop on
//   that device; it also checks that the camera draws every quad.
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/MeshRenderer/MeshRenderer.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Support/GLES20BenchDevice.h"
#include "Support/StraightQuadDraws.h"
#include "tests/Support/EngineStartup.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace
{
const int kWidth = 480, kHeight = 320;

const char kQuadShader[] = "Shader \"Bench/Quad\" { SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } "
                           "Cull Off Color (1, 0.5, 0.25, 1) } } }";

// The managers a camera frame reads, made once.
struct Engine
{
    GfxDeviceGLES20* gles = nullptr;
    RecordingGfxDevice recording;
    BuildSettings* buildSettings = nullptr;

    Engine()
    {
        StartEngineForTests();
        gles = CreateBenchDeviceGLES20();
        SetIsPlaying(true);
        for (auto slot : {std::make_pair(kRenderManagerIndex, ClassID::RenderManager),
                          std::make_pair(kSceneIndex, ClassID::Scene),
                          std::make_pair(kBuildSettingsIndex, ClassID::BuildSettings),
                          std::make_pair(kNotificationManagerIndex, ClassID::NotificationManager)})
            SetManagerInTable(slot.first,
                              Object::CreateByClassID(slot.second, 0, kMemBaseObject, kCreateObjectDefault));
        RenderSettings* settings = static_cast<RenderSettings*>(
            Object::CreateByClassID(ClassID::RenderSettings, 0, kMemBaseObject, kCreateObjectDefault));
        settings->Reset();
        SetManagerInTable(kRenderSettingsIndex, settings);
        buildSettings = static_cast<BuildSettings*>(GetManagerPtrFromTable(kBuildSettingsIndex));
        GetRenderManager().SetWindowRect(Rectf(0, 0, kWidth, kHeight));
    }
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

// count quads of 2 x 2 units on a grid over the screen, with a camera that
// shows one unit per pixel and a directional light. Made on the device
// current at the time; the other device's world is switched off.
struct World
{
    GfxDevice* device = nullptr;
    std::vector<Orrex::GameObject*> objects;
    std::vector<Matrix4x4f> worlds;
    Mesh* quad = nullptr;
    Orrex::Material* material = nullptr;

    World(GfxDevice* onDevice, int count) : device(onDevice)
    {
        SetGfxDevice(device);
        quad = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        quad->PostLoad(4);
        const Vector3f corners[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
        const uint32_t triangles[6] = {0, 1, 2, 2, 1, 3};
        quad->SetVertices(corners, 4);
        quad->ReplaceSubMeshIndices(triangles, 6, 0, 0);
        material = Orrex::Material::CreateFromShaderText(kQuadShader, 0);

        static const char* const kCamera[] = {"Transform", "Camera", nullptr};
        Orrex::GameObject& cameraObject = CreateGameObject("Camera", kCamera);
        cameraObject.GetTransformComponent()->SetPosition(Vector3f(kWidth / 2.0f, kHeight / 2.0f, -10));
        Camera* camera = static_cast<Camera*>(cameraObject.QueryComponent(ClassID::Camera));
        camera->SetOrthographic(true);
        camera->SetOrthographicSize(kHeight / 2.0f);
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetRenderingPath(1);
        objects.push_back(&cameraObject);

        static const char* const kLight[] = {"Transform", "Light", nullptr};
        Orrex::GameObject& lightObject = CreateGameObject("Sun", kLight);
        Light* light = static_cast<Light*>(lightObject.QueryComponent(ClassID::Light));
        light->SetType(kLightKindDirectional);
        light->SetColor(ColorRGBAf(1, 1, 1, 1));
        objects.push_back(&lightObject);

        static const char* const kQuad[] = {"Transform", "MeshFilter", "MeshRenderer", nullptr};
        const int columns = count <= 1000 ? 40 : 100;
        const float stepX = float(kWidth) / columns, stepY = float(kHeight) / ((count + columns - 1) / columns);
        for (int i = 0; i < count; ++i)
        {
            Orrex::GameObject& quadObject = CreateGameObject("Quad", kQuad);
            static_cast<MeshFilter*>(quadObject.QueryComponent(ClassID::MeshFilter))->SetSharedMesh(quad);
            MeshRenderer* renderer = static_cast<MeshRenderer*>(quadObject.QueryComponent(ClassID::MeshRenderer));
            renderer->SetMaterialCount(1);
            renderer->SetMaterial(0, material);
            const Vector3f position((i % columns) * stepX, (i / columns) * stepY, 0);
            quadObject.GetTransformComponent()->SetPosition(position);
            Matrix4x4f world;
            world.SetTranslate(position);
            worlds.push_back(world);
            objects.push_back(&quadObject);
        }
        Activate(false);
    }

    void Activate(bool active)
    {
        for (Orrex::GameObject* object : objects)
        {
            if (active && !object->IsActive())
                object->Activate();
            else if (!active && object->IsActive())
                object->Deactivate(0);
        }
        if (active)
            SetGfxDevice(device);
    }

    void Finish() const
    {
        if (device != &GetEngine().recording)
            glFinish();
    }

    // The player's rendering step: renderers moved into the scene, then the
    // cameras.
    void CameraFrame() const
    {
        Renderer::UpdateAllRenderers();
        RenderAllCameras();
        Finish();
    }

    // The baseline: the pass once, then every quad at its matrix.
    void DrawStraight() const
    {
        const float clear[4] = {0, 0, 0, 1};
        Matrix4x4f projection;
        projection.SetOrtho(0.0f, float(kWidth), 0.0f, float(kHeight), 0.3f, 1000.0f);
        DrawMeshesStraight(*device, *material, *quad, projection, clear, worlds);
        Finish();
    }
};

// One world per device and count; only the one asked for is active.
World& GetWorld(bool recording, int count)
{
    static std::map<std::pair<bool, int>, World*> worlds;
    static World* active = nullptr;
    Engine& engine = GetEngine();
    World*& world = worlds[std::make_pair(recording, count)];
    if (world == nullptr)
        world = new World(recording ? static_cast<GfxDevice*>(&engine.recording) : engine.gles, count);
    if (active != world)
    {
        if (active != nullptr)
            active->Activate(false);
        world->Activate(true);
        active = world;
    }
    return *world;
}

void Run(benchmark::State& state, bool recording, int count, bool batching, bool camera)
{
    if (!recording && GetEngine().gles == nullptr)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    World& world = GetWorld(recording, count);
    GetEngine().buildSettings->enableDynamicBatching = batching;
    // Every quad must be drawn; a frame that culls them all measures nothing.
    if (recording)
    {
        GetEngine().recording.ClearCalls();
        world.CameraFrame();
        const int draws = GetEngine().recording.CountCalls("VBO::DrawIndexed") +
                          GetEngine().recording.CountCalls("VBO::DrawWithIndices");
        if (draws != count)
        {
            state.SkipWithError(("the camera drew " + std::to_string(draws) + " quads").c_str());
            return;
        }
    }
    for (auto _ : state)
    {
        if (camera)
            world.CameraFrame();
        else
            world.DrawStraight();
        if (recording)
            GetEngine().recording.ClearCalls();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

struct Scenario
{
    const char* device; // "quads" on the ES 2.0 device, "recording" on the recording one
    const char* variant;
    bool recording, batching, camera;
};

const Scenario kScenarios[] = {
    {"quads", "baseline", false, false, false},       {"quads", "CameraFrame", false, false, true},
    {"quads", "CameraFrameBatched", false, true, true}, {"recording", "baseline", true, false, false},
    {"recording", "CullAndLoop", true, false, true},
};

const bool g_Registered = [] {
    for (const Scenario& scenario : kScenarios)
        for (int count : {1000, 10000})
        {
            const std::string name = scenario.device + std::to_string(count) + "/" + scenario.variant;
            benchmark::RegisterBenchmark(name.c_str(), [scenario, count](benchmark::State& s) {
                Run(s, scenario.recording, count, scenario.batching, scenario.camera);
            })->Unit(benchmark::kMillisecond);
        }
    return true;
}();
} // namespace
