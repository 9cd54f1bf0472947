// The sample scene played by the player with 1,000 and 10,000 moving sprites
// (the sample's "Mover" repeated on a grid: quad, material, renderer and
// SampleMover script each) for 300 frames at a fixed frame time. The time
// per frame is (time of 301 frames - time of 1 frame) / 300 of two player
// processes on the same bundle, so start-up and loading cancel out.
//   spritesN/baseline: the raw device draw cost of the same quads in this
//   process (the sprite's pass set once, then each quad at its matrix);
//   spritesN/Player: the scene as it plays;
//   spritesN/PlayerScriptsDisabled: the same bundle with every script
//   component stored disabled.
#include "Support/BenchBundle.h"
#include "Support/GLES20BenchDevice.h"
#include "Support/SampleSprite.h"
#include "Support/StraightQuadDraws.h"
#include "tests/Support/EngineStartup.h"
#include "Support/TestPaths.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

const int kFrames = 300;
const char kFrameTime[] = "0.0333333";

// Grid positions of count sprites over the sample camera's view (10 units
// high, 15 wide).
std::vector<Vector3f> GridPositions(int count)
{
    const int columns = count <= 1000 ? 40 : 125;
    const int rows = (count + columns - 1) / columns;
    std::vector<Vector3f> positions;
    for (int i = 0; i < count; ++i)
        positions.push_back(Vector3f(-7.0f + 14.0f * (i % columns) / columns, -4.5f + 9.0f * (i / columns) / rows, 0));
    return positions;
}

// The sample description with its Mover (game object 110 and components
// 111..114) repeated at each position.
json SceneWithSprites(int count, bool scriptsEnabled)
{
    json description = json::parse(ReadBenchFile(fs::path(TestPath(ORREX_CONTENT_DIR)) / "SampleGame.json"));
    json& objects = description["files"][0]["objects"];
    std::map<int, json> mover;
    json others = json::array();
    for (const json& object : objects)
    {
        const int id = object["localID"];
        if (id >= 110 && id <= 114)
            mover[id] = object;
        else
            others.push_back(object);
    }
    const std::vector<Vector3f> positions = GridPositions(count);
    for (int i = 0; i < count; ++i)
    {
        const int base = 100000 + 10 * i;
        auto remap = [&](json& reference) { reference["localID"] = base + (int(reference["localID"]) - 110); };
        for (int id = 110; id <= 114; ++id)
        {
            json copy = mover[id];
            copy["localID"] = base + (id - 110);
            json& fields = copy["fields"];
            if (id == 110)
                for (json& component : fields["m_Component"])
                    remap(component["second"]);
            else
                remap(fields["m_GameObject"]);
            if (id == 111)
                fields["m_LocalPosition"] = {{"x", positions[i].x}, {"y", positions[i].y}, {"z", 0}};
            if (id == 112)
                fields["m_Enabled"] = scriptsEnabled ? 1 : 0;
            others.push_back(copy);
        }
    }
    objects = others;
    return description;
}

const BenchBundlePaths kBundlePaths = {TestPath(ORREX_DATA_TOOL_PATH), TestPath(ORREX_CONTENT_DIR), TestPath(ORREX_MANAGED_DIR),
                                      TestPath(ORREX_SAMPLE_BUNDLE_DIR)};

// A bundle folder with the scene; empty on failure, with the data tool's
// message in error.
std::string BuildBundle(int count, bool scriptsEnabled, std::string* error)
{
    const fs::path folder = fs::temp_directory_path() /
                            ("orrex-scene-bench-" + std::to_string(count) + (scriptsEnabled ? "-scripts" : "-still"));
    return BuildBenchBundle(SceneWithSprites(count, scriptsEnabled), folder, kBundlePaths, error) ? folder.string()
                                                                                                 : std::string();
}

// Seconds the player takes for frames frames of the bundle; negative when it fails.
double PlayerSeconds(const std::string& bundle, int frames)
{
    const std::string command = std::string("'") + TestPath(ORREX_PLAYER_PATH) + "' --bundle '" + bundle + "' --frames " +
                                std::to_string(frames) + " --frame-time " + kFrameTime + " >/dev/null 2>&1 </dev/null";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    return status == 0 ? std::chrono::duration<double>(end - start).count() : -1.0;
}

void Player(benchmark::State& state, int count, bool scriptsEnabled)
{
    std::string error;
    const std::string bundle = BuildBundle(count, scriptsEnabled, &error);
    if (bundle.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state)
    {
        const double one = PlayerSeconds(bundle, 1);
        const double many = PlayerSeconds(bundle, kFrames + 1);
        if (one < 0 || many < 0)
        {
            state.SkipWithError("the player failed");
            break;
        }
        state.SetIterationTime((many - one) / kFrames);
    }
    fs::remove_all(bundle);
}

// The raw draws: the sample's sprite shader and texture, its quad mesh, the
// pass set once, each quad drawn at its matrix.
struct RawDraws
{
    GfxDeviceGLES20* device = nullptr;
    Orrex::Material* material = nullptr;
    Mesh* quad = nullptr;

    RawDraws()
    {
        StartEngineForTests();
        device = CreateBenchDeviceGLES20();
        if (device == nullptr)
            return;
        const SampleSprite sprite = MakeSampleSprite(TestPath(ORREX_CONTENT_DIR));
        material = sprite.material;
        quad = sprite.quad;
    }

    void Frame(const std::vector<Matrix4x4f>& worlds) const
    {
        const float clear[4] = {0.15f, 0.2f, 0.3f, 1};
        Matrix4x4f projection;
        projection.SetOrtho(-7.5f, 7.5f, -5.0f, 5.0f, 0.3f, 1000.0f);
        DrawMeshesStraight(*device, *material, *quad, projection, clear, worlds);
        glFinish();
    }
};

void Raw(benchmark::State& state, int count)
{
    static RawDraws draws;
    if (draws.device == nullptr || draws.material == nullptr)
    {
        state.SkipWithError("no OpenGL ES 2.0 context");
        return;
    }
    std::vector<Matrix4x4f> worlds;
    for (const Vector3f& position : GridPositions(count))
    {
        Matrix4x4f world;
        world.SetTranslate(position);
        worlds.push_back(world);
    }
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        draws.Frame(worlds);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

const bool g_Registered = [] {
    for (int count : {1000, 10000})
    {
        const std::string name = "sprites" + std::to_string(count);
        benchmark::RegisterBenchmark((name + "/baseline").c_str(), [count](benchmark::State& s) { Raw(s, count); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/Player").c_str(),
                                     [count](benchmark::State& s) { Player(s, count, true); })
            ->UseManualTime()
            ->Iterations(2)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/PlayerScriptsDisabled").c_str(),
                                     [count](benchmark::State& s) { Player(s, count, false); })
            ->UseManualTime()
            ->Iterations(2)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
