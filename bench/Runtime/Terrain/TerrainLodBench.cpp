// The terrain patch renderer's three steps on a 513 x 513 terrain of seeded
// value noise (five levels, 1365 patches), on the recording device, each
// next to a plain loop measured in the same run:
// - Lod513Steady: a still camera, every patch mesh kept from the frame
//   before, against a plain walk over the same patch pyramid (distance and
//   split test, edge mask from the drawn levels, a copy of the mask's strip,
//   one intermediate renderer per drawn patch). Target: within 1.0 x.
// - Lod513Moving: the camera 1 unit further along x each frame (back and
//   forth over 64 units), with the patch meshes rebuilt per frame and the
//   frame time per rebuilt mesh as counters.
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Heightmap/PatchStripCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "tests/Support/EngineStartup.h"
#include "tools/heightmap-png/HeightmapPictures.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace
{
const int kSide = 513;
// Allowed screen error in pixels, given to the engine's SelectPatches and built into the plain
// walk's split factor, so both aim at the same detail.
const float kTolerance = 5.0f;
const float kBaseMapDistance = 1000.0f;
const Vector3f kStart(200.0f, 30.0f, 180.0f);

struct Scene
{
    TerrainData* data = nullptr;
    Camera* camera = nullptr;
};

// The one scene of all four benchmarks, built on first use and never freed. The camera's position
// is shared state, so each benchmark has to set it itself.
Scene& TheScene()
{
    static Scene* scene = [] {
        StartEngineForTests();
        SetGfxDevice(new RecordingGfxDevice());
        Object* manager = Object::CreateByClassID(ClassID::RenderManager, 0, kMemBaseObject, kCreateObjectDefault);
        // The manager has to be in the table before GetRenderManager on the next line can reach
        // it.
        SetManagerInTable(kRenderManagerIndex, manager);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 480, 320));
        Scene* made = new Scene();
        made->data = TerrainData::CreateForScript();
        Heightmap& heightmap = made->data->GetHeightmap();
        heightmap.SetResolution(kSide);
        heightmap.SetSize(Vector3f(512.0f, 60.0f, 512.0f));
        std::vector<float> noise((size_t)kSide * kSide);
        // Dividing by 512 spreads the samples from exactly 0 to exactly 1, and the fixed seed
        // gives the same terrain in each run.
        for (int j = 0; j < kSide; ++j)
            for (int i = 0; i < kSide; ++i)
                noise[(size_t)j * kSide + i] =
                    GreyHeightmapValue("noise", i / float(kSide - 1), j / float(kSide - 1), 7u);
        heightmap.SetHeights(0, 0, kSide, kSide, noise.data(), false);
        // A loaded terrain has its base map (without one the base-map
        // material is made anew every frame).
        made->data->GetSplatDatabase().RecalculateBasemap(false);
        made->data->GetSplatDatabase().UploadBasemap();
        static const char* const kTransformOnly[] = {"Transform", nullptr};
        Orrex::GameObject& gameObject = CreateGameObject("Camera", kTransformOnly);
        made->camera = static_cast<Camera*>(AddComponent(gameObject, ClassID::Camera, nullptr, nullptr));
        gameObject.GetTransformComponent()->SetPosition(kStart);
        return made;
    }();
    return *scene;
}

void MoveCamera(const Vector3f& position)
{
    TheScene().camera->GetGameObjectPtr()->GetTransformComponent()->SetPosition(position);
}

// One frame of a single terrain. Selection comes first, since restricting works on the selected
// patches and drawing on the restricted ones. The last frame's intermediate renderers are cleared
// before drawing, or the camera's list would grow with each frame.
void EngineFrame(TerrainRenderer& renderer, Camera& camera)
{
    renderer.SelectPatches(camera, 0, kTolerance, kBaseMapDistance);
    renderer.RestrictNeighbours();
    ClearIntermediateRenderers(camera.GetIntermediateRenderers());
    renderer.DrawPatches(camera, 0, false);
}

// The plain walk: the same pyramid in flat arrays, the drawn level of every
// finest cell for the edge masks, one mesh shared by every renderer.
class PlainLod
{
public:
    // Flattens the pyramid level by level, then row by row. Index computes positions from this
    // very order, so the two must change together.
    explicit PlainLod(const Heightmap& heightmap) : m_Levels(heightmap.GetLevels())
    {
        m_Cells = 1 << m_Levels;
        m_DrawnLevel.assign((size_t)m_Cells * m_Cells, -1);
        for (int level = 0; level <= m_Levels; ++level)
        {
            const int n = 1 << (m_Levels - level);
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x)
                    m_Patches.push_back(Patch{heightmap.PatchBounds(x, y, level), heightmap.PatchError(x, y, level),
                                              x, y, level});
        }
        // A single mesh stands in for all patches, so the walk has no vertex building to pay for.
        m_Mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        m_Mesh->Reset();
        m_Mesh->PostLoad(4);
        m_Material = Material::GetSharedPlainMaterial();
        // One index buffer per patch, kept between frames so that copying a strip of the same
        // length again needs no new allocation.
        m_Strips.resize(m_Patches.size());
    }

    // Selects the patches for the camera's current place, then adds a renderer for each and
    // returns their number. Masks are computed in a second loop because they read the drawn levels
    // of neighbours, which are complete only when Select has returned.
    int Frame(Camera& camera)
    {
        const float tanHalf = std::tan(camera.GetFov() * 3.14159265f / 360.0f);
        // An error e at distance d covers e * height / (2 * d * tanHalf) pixels, which equals the
        // tolerance at d = m_Factor * e. With a height of 320, a 60 degree view and tolerance 5
        // the factor is about 55, so an error of 2 is accepted beyond about 111 units.
        m_Factor = camera.GetPixelRect().height / (2.0f * kTolerance * tanHalf);
        m_Camera = camera.GetPosition();
        // m_DrawnLevel needs no reset: the drawn patches tile the terrain, so Select overwrites
        // every cell.
        m_Drawn.clear();
        Select(m_Levels, 0, 0);
        ClearIntermediateRenderers(camera.GetIntermediateRenderers());
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(0, 0, 0));
        for (int index : m_Drawn)
        {
            const Patch& patch = m_Patches[(size_t)index];
            int count = 0;
            const uint16_t* strip = PatchStripCache::GetStrip(Mask(patch), &count);
            std::vector<uint16_t>& copy = m_Strips[(size_t)index];
            copy.resize((size_t)count);
            std::memcpy(copy.data(), strip, sizeof(uint16_t) * (size_t)count);
            AddIntermediateRenderer(
                new IntermediateRenderer(matrix, m_Mesh, PPtr<Material>(m_Material), 0, false, true, 0), &camera);
        }
        return (int)m_Drawn.size();
    }

private:
    struct Patch
    {
        AABB bounds;
        float error;
        int x, y, level;
    };

    // Skips all finer levels, then counts rows within this one. With five levels, level 1 starts
    // at 1024, level 2 at 1280, and the single top patch is 1364, the last of 1365.
    int Index(int x, int y, int level) const
    {
        int index = 0;
        for (int l = 0; l < level; ++l)
            index += 1 << (2 * (m_Levels - l));
        return index + y * (1 << (m_Levels - level)) + x;
    }

    // Walks down from the top patch and stops where the error is small enough for the distance, or
    // at level 0, which cannot be split. A camera inside the bounds has distance 0, so the patch
    // splits down to the finest level.
    void Select(int level, int x, int y)
    {
        const int index = Index(x, y, level);
        const Patch& patch = m_Patches[(size_t)index];
        const float d = patch.bounds.SqrDistance(m_Camera);
        const float allowed = m_Factor * patch.error;
        // Compared as squares, which saves a square root per patch.
        if (d > allowed * allowed || level == 0)
        {
            m_Drawn.push_back(index);
            // Marks every finest cell under the patch: at level 2, x = 1 covers cells 4 to 7.
            const int size = 1 << level;
            for (int cy = y * size; cy < (y + 1) * size; ++cy)
                for (int cx = x * size; cx < (x + 1) * size; ++cx)
                    m_DrawnLevel[(size_t)cy * m_Cells + cx] = level;
            return;
        }
        // The low bit of i picks the child's column and the high bit its row: patch (1, 2) splits
        // into (2, 4), (3, 4), (2, 5) and (3, 5).
        for (int i = 0; i < 4; ++i)
            Select(level - 1, 2 * x + (i & 1), 2 * y + (i >> 1));
    }

    // A side bit clear where the drawn cell beyond it is coarser.
    int Mask(const Patch& patch) const
    {
        const int size = 1 << patch.level;
        const int x0 = patch.x * size, y0 = patch.y * size;
        // One cell just beyond each side, in bit order -x, +x, +y, -y. One probe per side is
        // enough: patches are aligned to their size, so a coarser neighbour spans the whole side.
        const int probes[4][2] = {{x0 - 1, y0}, {x0 + size, y0}, {x0, y0 + size}, {x0, y0 - 1}};
        int mask = 0;
        for (int side = 0; side < 4; ++side)
        {
            const int cx = probes[side][0], cy = probes[side][1];
            // The terrain's border counts as not coarser, and the test runs before the array read,
            // which would otherwise go out of range.
            const bool outside = cx < 0 || cy < 0 || cx >= m_Cells || cy >= m_Cells;
            if (outside || m_DrawnLevel[(size_t)cy * m_Cells + cx] <= patch.level)
                mask |= 1 << side;
        }
        return mask;
    }

    int m_Levels;
    int m_Cells;
    // Set with m_Camera by Frame before it calls Select, which reads both.
    float m_Factor = 0;
    Vector3f m_Camera;
    std::vector<Patch> m_Patches;
    std::vector<int> m_DrawnLevel;
    std::vector<int> m_Drawn;
    std::vector<std::vector<uint16_t>> m_Strips;
    Mesh* m_Mesh;
    Material* m_Material;
};

void Lod513Steady_baseline(benchmark::State& state)
{
    Scene& scene = TheScene();
    MoveCamera(kStart);
    PlainLod plain(scene.data->GetHeightmap());
    int drawn = 0;
    for (auto _ : state)
        drawn = plain.Frame(*scene.camera);
    state.counters["patches"] = drawn;
    // Leaves the camera's list empty for the next benchmark, which uses the same camera.
    ClearIntermediateRenderers(scene.camera->GetIntermediateRenderers());
}

void Lod513Steady_engine(benchmark::State& state)
{
    Scene& scene = TheScene();
    MoveCamera(kStart);
    TerrainRenderer* renderer = new TerrainRenderer(PPtr<TerrainData>(scene.data), Vector3f(0, 0, 0), -1);
    // An untimed first frame builds the patch meshes, so the loop measures only frames that find
    // them in place.
    EngineFrame(*renderer, *scene.camera);
    for (auto _ : state)
        EngineFrame(*renderer, *scene.camera);
    state.counters["patches"] = renderer->GetDrawnPatchCount();
    ClearIntermediateRenderers(scene.camera->GetIntermediateRenderers());
    TerrainRenderer::Dispose(renderer);
}

void Lod513Moving_engine(benchmark::State& state)
{
    Scene& scene = TheScene();
    TerrainRenderer* renderer = new TerrainRenderer(PPtr<TerrainData>(scene.data), Vector3f(0, 0, 0), -1);
    MoveCamera(kStart);
    EngineFrame(*renderer, *scene.camera);
    // Taken after the first frame, so its full set of meshes does not count as rebuilt.
    const int builtBefore = renderer->GetBuiltMeshCount();
    int frame = 0;
    double seconds = 0;
    for (auto _ : state)
    {
        // Back and forth over 64 units, one unit per frame.
        const int step = frame % 128;
        // A triangle wave with a period of 128 frames: frame 10 is 10 units out, frame 64 is 64,
        // frame 100 is back at 28, and frame 128 at 0.
        MoveCamera(kStart + Vector3f(float(step < 64 ? step : 128 - step), 0, 0));
        ++frame;
        // Timed separately so that moving the camera stays out of the per-mesh figure; the
        // benchmark's own time includes it.
        const auto start = std::chrono::steady_clock::now();
        EngineFrame(*renderer, *scene.camera);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const int rebuilt = renderer->GetBuiltMeshCount() - builtBefore;
    state.counters["rebuilt_per_frame"] = frame > 0 ? double(rebuilt) / frame : 0.0;
    // Whole frame time divided by rebuilt meshes, selection and drawing included: 0.5 s over 1,000
    // meshes gives 500. Zero when nothing was rebuilt, which avoids a division by zero.
    state.counters["us_per_rebuilt_mesh"] = rebuilt > 0 ? seconds * 1e6 / rebuilt : 0.0;
    ClearIntermediateRenderers(scene.camera->GetIntermediateRenderers());
    TerrainRenderer::Dispose(renderer);
}

void Lod513Moving_baseline(benchmark::State& state)
{
    Scene& scene = TheScene();
    PlainLod plain(scene.data->GetHeightmap());
    int frame = 0;
    for (auto _ : state)
    {
        const int step = frame % 128;
        // The same path as in the engine's benchmark, so both see the same camera positions frame
        // by frame.
        MoveCamera(kStart + Vector3f(float(step < 64 ? step : 128 - step), 0, 0));
        ++frame;
        benchmark::DoNotOptimize(plain.Frame(*scene.camera));
    }
    ClearIntermediateRenderers(scene.camera->GetIntermediateRenderers());
}
} // namespace

BENCHMARK(Lod513Steady_baseline)->Name("Lod513Steady/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Lod513Steady_engine)->Name("Lod513Steady/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(Lod513Moving_baseline)->Name("Lod513Moving/baseline")->Unit(benchmark::kMicrosecond);
BENCHMARK(Lod513Moving_engine)->Name("Lod513Moving/engine")->Unit(benchmark::kMicrosecond);
