// Eight skinned cloths of 1,000 vertices (a 40 x 25 grid, 2 x 1.2 m) on
// their skinned mesh renderers, each in a cloth scene of its own, for 10
// frames of 0.02 s (Skinned8): per frame each cloth gets its skinned
// vertices (the renderers' cloth pass, played here; the skin sways and each
// vertex may move 0.3 m from it), then the physics
// manager's cloth update steps every cloth scene and writes the results
// back. Variants:
//   baseline   the cloth-scene jobs run one after another on the calling
//              thread
//   workers1, workers2, workers4
//              the jobs on the job scheduler with that many workers
// The scene is built once per variant, outside the timing.
#include "PhysicsBenchStart.h"

#include "Platform/physicskit/PhysicsKitCloth.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/Dynamics/SkinnedCloth.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/SkinnedMesh/SkinnedMeshRenderer.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Core/Threads/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
const int kCloths = 8;
const int kColumns = 40, kRows = 25; // vertices
const int kFrames = 10;

struct SkinnedScene
{
    SkinnedScene()
    {
        StartPhysicsForBench(0.02f);
        GetTimeManager().SetCaptureFramerate(50);
        std::vector<Vector3f> positions, normals;
        std::vector<uint32_t> triangles;
        for (int j = 0; j < kRows; ++j)
            for (int i = 0; i < kColumns; ++i)
            {
                positions.push_back(Vector3f(2.0f * i / (kColumns - 1) - 1.0f, 0.0f, 1.2f * j / (kRows - 1)));
                normals.push_back(Vector3f(0, 1, 0));
            }
        for (int j = 0; j + 1 < kRows; ++j)
            for (int i = 0; i + 1 < kColumns; ++i)
            {
                const uint32_t a = j * kColumns + i, b = a + 1, c = a + kColumns, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->SetVertices(positions.data(), (uint32_t)positions.size());
        mesh->SetNormals(normals.data(), (uint32_t)normals.size());
        mesh->ReplaceSubMeshIndices(triangles.data(), (uint32_t)triangles.size(), 0, 0);

        // The skin as a renderer hands it over: position and normal, 24
        // bytes a vertex; the write-back lands in the same buffer.
        skin.assign((size_t)kColumns * kRows * 6, 0.0f);
        for (size_t v = 0; v < positions.size(); ++v)
        {
            std::memcpy(&skin[v * 6], &positions[v], sizeof(Vector3f));
            skin[v * 6 + 4] = 1.0f;
        }
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        for (int k = 0; k < kCloths; ++k)
        {
            std::vector<ClothConstrainCoefficients> coefficients((size_t)kColumns * kRows);
            for (ClothConstrainCoefficients& c : coefficients)
                c.maxDistance = 0.3f;
            Orrex::GameObject& object = CreateGameObject("Skin", kTransformOnly);
            object.GetTransformComponent()->SetPosition(Vector3f(3.0f * k, 0.0f, 0.0f));
            auto* renderer = static_cast<SkinnedMeshRenderer*>(
                AddComponent(object, ClassID::SkinnedMeshRenderer, nullptr, nullptr));
            renderer->SetMesh(mesh);
            cloths.push_back(
                static_cast<SkinnedCloth*>(AddComponent(object, ClassID::SkinnedCloth, nullptr, nullptr)));
            cloths.back()->SetCoefficients(coefficients.data(), coefficients.size());
            objects.push_back(&object);
            skins.push_back(skin);
        }
        ready = true;
        for (SkinnedCloth* cloth : cloths)
            ready = ready && cloth->GetKitCloth() != nullptr;
    }
    ~SkinnedScene()
    {
        for (Orrex::GameObject* object : objects)
            DestroyObjectImmediateChecked(object, true);
        Object::DestroyLocked(mesh);
        GetTimeManager().SetCaptureFramerate(0);
    }

    void Frame()
    {
        GetTimeManager().Update();
        GetLateBehaviourManager().Update();
        for (int k = 0; k < kCloths; ++k)
        {
            // The skin sways 10 cm up and down every 0.4 s, so that the
            // cloths never come to rest; the last write-back is replaced.
            std::vector<float>& buffer = skins[k];
            buffer = skin;
            const float lift = 0.1f * std::sin(0.3141593f * (float)frame);
            for (size_t v = 0; v < buffer.size(); v += 6)
                buffer[v + 1] += lift;
            cloths[k]->SetSkinnedVertices(buffer.data(), buffer.data() + 3, nullptr, 24);
        }
        GetPhysicsManager().UpdateCloth();
        ++frame;
    }

    int Sleeping() const
    {
        int count = 0;
        for (SkinnedCloth* cloth : cloths)
            count += cloth->GetKitCloth()->isSleeping() ? 1 : 0;
        return count;
    }

    Mesh* mesh = nullptr;
    std::vector<float> skin;
    std::vector<std::vector<float>> skins;
    std::vector<SkinnedCloth*> cloths;
    std::vector<Orrex::GameObject*> objects;
    bool ready = false;
    int frame = 0;
};

// workers < 0: inline.
void TimeFrames(benchmark::State& state, int workers)
{
    StartPhysicsForBench(0.02f);
    DestroyJobScheduler();
    CreateJobScheduler(workers < 0 ? 1 : workers + 1);
    SetClothJobsInline(workers < 0);
    {
        SkinnedScene scene;
        if (!scene.ready)
            state.SkipWithError("no kit cloth");
        else
            for (auto _ : state)
                for (int frame = 0; frame < kFrames; ++frame)
                    scene.Frame();
        state.counters["sleeping_at_end"] = scene.ready ? scene.Sleeping() : 0;
        std::set<const void*> scenes;
        for (SkinnedCloth* cloth : scene.cloths)
            scenes.insert(cloth->GetKitScene());
        state.counters["cloth_scenes"] = (double)scenes.size();
    }
    SetClothJobsInline(false);
    state.SetItemsProcessed(state.iterations() * kFrames * kCloths);
}

const bool g_Registered = [] {
    benchmark::RegisterBenchmark("Skinned8/baseline", [](benchmark::State& s) { TimeFrames(s, -1); })
        ->Unit(benchmark::kMillisecond);
    for (int workers : {1, 2, 4})
        benchmark::RegisterBenchmark(("Skinned8/workers" + std::to_string(workers)).c_str(),
                                     [workers](benchmark::State& s) { TimeFrames(s, workers); })
            ->Unit(benchmark::kMillisecond);
    return true;
}();
} // namespace
