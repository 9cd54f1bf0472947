// Whole player processes with and without the native images of the managed
// assemblies (the build's `mono --aot` outputs). Each scenario plays one
// bundle twice: `baseline` over a Managed folder that holds only the
// assemblies, so every method is compiled at run time, and `aot` over one
// that also holds their images and the class libraries' (mono/aot-cache).
//   EmptySceneFirstFrame: start-up and the first frame of a scene with the
//     sample's settings and no game object.
//   GameFrame22, GameFrame83: one frame of the game bundle, from the save
//     of frame N - 1 to the save of frame N (--screenshot); these are the
//     frames in which a level arrives, and they spend most of their time
//     waiting for the loading thread's polls.
//   PlayThrough: the game's reference play-through, 1,200 frames.
// The counter cpu_ms of the whole-process rows is the player's processor
// time (its user and system time).
#include "Support/BenchBundle.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

const char kFrameTime[] = "0.05";

struct ProcessTimes
{
    double wall = -1.0;
    double cpu = 0.0;
};

double ChildrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A fresh data folder for each run, so that the game always starts as on
// its first run. Wall time is negative when the player fails.
ProcessTimes PlayerTimes(const fs::path& bundle, int frames, const std::string& extra = std::string())
{
    const fs::path home = bundle.parent_path() / (bundle.filename().string() + "-home");
    fs::remove_all(home);
    fs::create_directories(home);
    const std::string command = "XDG_DATA_HOME='" + home.string() + "' '" + TestPath(ORREX_PLAYER_PATH) +
                                "' --bundle '" + bundle.string() + "' --frames " + std::to_string(frames) +
                                " --frame-time " + kFrameTime + " --seed 7 " + extra + " >/dev/null 2>&1 </dev/null";
    ProcessTimes times;
    const double cpuBefore = ChildrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const auto end = std::chrono::steady_clock::now();
    times.cpu = ChildrenCpuSeconds() - cpuBefore;
    if (status == 0)
        times.wall = std::chrono::duration<double>(end - start).count();
    return times;
}

// A copy of the bundle whose Managed folder links the build's assemblies,
// with their images or without; every other entry of Data is linked.
fs::path BundleVariant(const fs::path& source, const std::string& name, bool images)
{
    const fs::path folder = fs::temp_directory_path() / ("orrex-startup-bench-" + name + (images ? "-aot" : "-jit"));
    fs::remove_all(folder);
    fs::create_directories(folder / "Data/Managed");
    for (const fs::directory_entry& entry : fs::directory_iterator(source))
    {
        if (entry.path().filename() != "Data")
            fs::create_symlink(fs::absolute(entry.path()), folder / entry.path().filename());
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(source / "Data"))
    {
        if (entry.path().filename() != "Managed")
            fs::create_symlink(fs::absolute(entry.path()), folder / "Data" / entry.path().filename());
    }
    const fs::path managed = TestPath(ORREX_MANAGED_DIR);
    for (const fs::directory_entry& entry : fs::directory_iterator(managed))
    {
        const std::string file = entry.path().filename().string();
        const bool assembly = file.size() > 4 && file.compare(file.size() - 4, 4, ".dll") == 0;
        if (assembly || (images && (file == "mono" || entry.path().extension() == ".so")))
            fs::create_symlink(entry.path(), folder / "Data/Managed" / file);
    }
    return folder;
}

// The sample's description with its settings and scripts and no game object.
fs::path EmptySceneBundle(std::string* error)
{
    json description = json::parse(ReadBenchFile(fs::path(TestPath(ORREX_CONTENT_DIR)) / "SampleGame.json"));
    json& objects = description["files"][0]["objects"];
    json kept = json::array();
    for (const json& object : objects)
    {
        if (int(object["localID"]) < 100)
            kept.push_back(object);
    }
    objects = kept;
    const BenchBundlePaths paths = {TestPath(ORREX_DATA_TOOL_PATH), TestPath(ORREX_CONTENT_DIR),
                                    TestPath(ORREX_MANAGED_DIR), TestPath(ORREX_SAMPLE_BUNDLE_DIR)};
    const fs::path folder = fs::temp_directory_path() / "orrex-startup-bench-empty-scene";
    if (!BuildBenchBundle(description, folder, paths, error))
        return fs::path();
    return folder;
}

// Whole processes of frames frames each, timed as they run.
void TimeWholeProcesses(benchmark::State& state, const fs::path& bundle, int frames, const std::string& extra)
{
    double cpu = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const ProcessTimes run = PlayerTimes(bundle, frames, extra);
        if (run.wall < 0)
        {
            state.SkipWithError("the player failed");
            break;
        }
        state.SetIterationTime(run.wall);
        cpu += run.cpu;
        ++runs;
    }
    state.counters["cpu_ms"] = benchmark::Counter(1000.0 * cpu / (runs > 0 ? runs : 1));
}

void FirstFrame(benchmark::State& state, bool images)
{
    std::string error;
    const fs::path source = EmptySceneBundle(&error);
    if (source.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path bundle = BundleVariant(source, "empty-scene", images);
    TimeWholeProcesses(state, bundle, 1, std::string());
    fs::remove_all(bundle);
    fs::remove_all(source);
}

// The frame's time: between the saves of the frames before it and of it
// (each saved as its frame finishes), in one process.
double FrameSeconds(const fs::path& bundle, int frame)
{
    const fs::path shots = bundle.parent_path() / (bundle.filename().string() + "-shots");
    fs::remove_all(shots);
    fs::create_directories(shots);
    const fs::path before = shots / "before.png";
    const fs::path after = shots / "after.png";
    const std::string extra = "--screenshot " + std::to_string(frame - 1) + ":'" + before.string() + "' --screenshot " +
                              std::to_string(frame) + ":'" + after.string() + "'";
    if (PlayerTimes(bundle, frame, extra).wall < 0 || !fs::exists(before) || !fs::exists(after))
        return -1.0;
    const double seconds = std::chrono::duration<double>(fs::last_write_time(after) - fs::last_write_time(before)).count();
    fs::remove_all(shots);
    return seconds;
}

void GameFrame(benchmark::State& state, int frame, bool images)
{
    const fs::path bundle = BundleVariant(TestPath(ORREX_GAME_BUNDLE_DIR), "game", images);
    for (auto _ : state)
    {
        const double seconds = FrameSeconds(bundle, frame);
        if (seconds < 0)
        {
            state.SkipWithError("the player failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    fs::remove_all(bundle);
}

void PlayThrough(benchmark::State& state, bool images)
{
    const fs::path bundle = BundleVariant(TestPath(ORREX_GAME_BUNDLE_DIR), "play-through", images);
    TimeWholeProcesses(state, bundle, 1200, std::string("--input '") + TestPath(ORREX_PLAY_THROUGH_INPUT) + "'");
    fs::remove_all(bundle);
}

const bool g_Registered = [] {
    for (bool images : {false, true})
    {
        const std::string variant = images ? "aot" : "baseline";
        benchmark::RegisterBenchmark(("EmptySceneFirstFrame/" + variant).c_str(),
                                     [images](benchmark::State& s) { FirstFrame(s, images); })
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
        for (int frame : {22, 83})
            benchmark::RegisterBenchmark(("GameFrame" + std::to_string(frame) + "/" + variant).c_str(),
                                         [frame, images](benchmark::State& s) { GameFrame(s, frame, images); })
                ->UseManualTime()
                ->Iterations(5)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PlayThrough/" + variant).c_str(),
                                     [images](benchmark::State& s) { PlayThrough(s, images); })
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
