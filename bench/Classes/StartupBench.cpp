// Whole player processes over bundles with their compiled images, in the
// player's two modes. Each scenario plays one bundle twice: `baseline` with
// --jit, where the runtime uses the images and the modules linked into the
// player and compiles at run time what they lack, and `aot` ahead of time
// only, where it compiles nothing.
//   EmptySceneFirstFrame: start-up and the first frame of a scene with the
//     sample's settings and no game object, the whole process. Its `floor`
//     is StartupFloor: a process that makes the same kind of GL context,
//     draws one quad and exits, timed in the same run. The player adds to
//     it the 0.1 s it shows its launch image before the first level.
//   GameFrame22, GameFrame83: one frame of the game bundle, as the player's
//     --frame-times file gives it (its Repaint); these are the frames in
//     which a level arrives, while the loading thread reads it.
//   PlayThrough: the game's reference play-through, 1,200 frames.
// Each row is a median of repetitions, one process each. Counters: cpu_ms
// is the whole process's processor time (user and system); main_cpu_ms is
// the main thread's processor time in the measured frame (for the first
// frame, from the process's start to the end of that frame), process_cpu_ms
// the whole process's in the measured game frame (all its threads) and
// frame_ms the first frame's own Repaint. The reporter sets each against
// the baseline's.
#include "Support/BenchBundle.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
namespace fs = std::filesystem;
using nlohmann::json;

const char kFrameTime[] = "0.05";

// This run's own folder, so that runs side by side keep apart; removed at
// the end of the run.
fs::path BenchFolder()
{
    return fs::temp_directory_path() / ("orrex-startup-bench-" + std::to_string(getpid()));
}

struct BenchFolderRemoval
{
    ~BenchFolderRemoval()
    {
        std::error_code ignored;
        fs::remove_all(BenchFolder(), ignored);
    }
} g_BenchFolderRemoval;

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

// One line of the player's --frame-times file (Classes/FrameTimesLog.h).
struct FrameTimes
{
    int frame = -1;
    double wallMs = 0;
    double mainCpuMs = 0;
    double mainCpuTotalMs = 0;
    double processCpuTotalMs = 0;
    // The whole process's in this frame (from the previous line).
    double processCpuMs = 0;
};

// The line of frame `frame`; frame -1 when the file has none.
FrameTimes ReadFrameTimes(const fs::path& file, int frame)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line); // the heading
    FrameTimes times;
    double previousProcessCpuTotalMs = 0;
    while (in >> times.frame >> times.wallMs >> times.mainCpuMs >> times.mainCpuTotalMs >> times.processCpuTotalMs)
    {
        times.processCpuMs = times.processCpuTotalMs - previousProcessCpuTotalMs;
        if (times.frame == frame)
            return times;
        previousProcessCpuTotalMs = times.processCpuTotalMs;
    }
    return FrameTimes();
}

// Wall and processor time of one run of a command, its output discarded;
// wall time is negative when it fails.
ProcessTimes CommandTimes(const std::string& command)
{
    ProcessTimes times;
    const double cpuBefore = ChildrenCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system((command + " >/dev/null 2>&1 </dev/null").c_str());
    const auto end = std::chrono::steady_clock::now();
    times.cpu = ChildrenCpuSeconds() - cpuBefore;
    if (status == 0)
        times.wall = std::chrono::duration<double>(end - start).count();
    return times;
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
                                " --frame-time " + kFrameTime + " --seed 7 " + extra;
    const ProcessTimes times = CommandTimes(command);
    fs::remove_all(home);
    return times;
}

// The player's option of the variant.
const char* ModeOption(bool compiledOnly)
{
    return compiledOnly ? "" : " --jit";
}

// A copy of the bundle whose Managed folder links the build's assemblies
// that the bundle records, with their images; every other entry of Data is
// linked.
fs::path BundleVariant(const fs::path& source, const std::string& name, bool compiledOnly)
{
    const fs::path folder = BenchFolder() / (name + (compiledOnly ? "-aot" : "-jit"));
    fs::remove_all(folder);
    fs::create_directories(folder / "Data");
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
    LinkBenchBundleAssemblies(folder / "Data", TestPath(ORREX_MANAGED_DIR), true);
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
    const fs::path folder = BenchFolder() / "empty-scene";
    if (!BuildBenchBundle(description, folder, paths, error))
        return fs::path();
    return folder;
}

// Whole processes of frames frames each, timed as they run; with
// firstFrame, also the first frame's times from the player's own file.
void TimeWholeProcesses(benchmark::State& state, const fs::path& bundle, int frames, const std::string& extra,
                        bool firstFrame)
{
    const fs::path timesFile = bundle.parent_path() / (bundle.filename().string() + "-frame-times.txt");
    const std::string options = firstFrame ? extra + " --frame-times '" + timesFile.string() + "'" : extra;
    double cpu = 0, mainCpu = 0, frame = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const ProcessTimes run = PlayerTimes(bundle, frames, options);
        const FrameTimes first = firstFrame ? ReadFrameTimes(timesFile, 1) : FrameTimes();
        if (run.wall < 0 || (firstFrame && first.frame != 1))
        {
            state.SkipWithError("the player failed");
            break;
        }
        state.SetIterationTime(run.wall);
        cpu += run.cpu;
        mainCpu += first.mainCpuTotalMs;
        frame += first.wallMs;
        ++runs;
    }
    fs::remove(timesFile);
    const double count = runs > 0 ? runs : 1;
    state.counters["cpu_ms"] = benchmark::Counter(1000.0 * cpu / count);
    if (firstFrame)
    {
        state.counters["main_cpu_ms"] = benchmark::Counter(mainCpu / count);
        state.counters["frame_ms"] = benchmark::Counter(frame / count);
    }
}

void FirstFrame(benchmark::State& state, bool compiledOnly)
{
    std::string error;
    const fs::path source = EmptySceneBundle(&error);
    if (source.empty())
    {
        state.SkipWithError(error.c_str());
        return;
    }
    const fs::path bundle = BundleVariant(source, "empty-scene", compiledOnly);
    TimeWholeProcesses(state, bundle, 1, ModeOption(compiledOnly), true);
    fs::remove_all(bundle);
    fs::remove_all(source);
}

void StartupFloor(benchmark::State& state)
{
    double cpu = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const ProcessTimes run = CommandTimes(std::string("'") + TestPath(ORREX_STARTUP_FLOOR_PATH) + "'");
        if (run.wall < 0)
        {
            state.SkipWithError("the floor program failed");
            break;
        }
        state.SetIterationTime(run.wall);
        cpu += run.cpu;
        ++runs;
    }
    state.counters["cpu_ms"] = benchmark::Counter(1000.0 * cpu / (runs > 0 ? runs : 1));
}

// The frame's own time and its main thread's processor time, from the
// player's --frame-times file of a run that ends with that frame.
void GameFrame(benchmark::State& state, int frame, bool compiledOnly)
{
    const fs::path bundle = BundleVariant(TestPath(ORREX_GAME_BUNDLE_DIR), "game", compiledOnly);
    const fs::path timesFile = BenchFolder() / "game-frame-times.txt";
    double mainCpu = 0, processCpu = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const bool played =
            PlayerTimes(bundle, frame, "--frame-times '" + timesFile.string() + "'" + ModeOption(compiledOnly)).wall >= 0;
        const FrameTimes times = ReadFrameTimes(timesFile, frame);
        const FrameTimes before = ReadFrameTimes(timesFile, frame - 1);
        if (!played || times.frame != frame || before.frame != frame - 1)
        {
            state.SkipWithError("the player failed");
            break;
        }
        state.SetIterationTime(times.wallMs / 1000.0);
        mainCpu += times.mainCpuMs;
        processCpu += times.processCpuTotalMs - before.processCpuTotalMs;
        ++runs;
    }
    state.counters["main_cpu_ms"] = benchmark::Counter(mainCpu / (runs > 0 ? runs : 1));
    state.counters["process_cpu_ms"] = benchmark::Counter(processCpu / (runs > 0 ? runs : 1));
    fs::remove(timesFile);
    fs::remove_all(bundle);
}

void PlayThrough(benchmark::State& state, bool compiledOnly)
{
    const fs::path bundle = BundleVariant(TestPath(ORREX_GAME_BUNDLE_DIR), "play-through", compiledOnly);
    TimeWholeProcesses(state, bundle, 1200,
                       std::string("--input '") + TestPath(ORREX_PLAY_THROUGH_INPUT) + "'" + ModeOption(compiledOnly),
                       false);
    fs::remove_all(bundle);
}

// Each repetition is one process; the medians stand for the rows.
const bool g_Registered = [] {
    benchmark::RegisterBenchmark("EmptySceneFirstFrame/floor", StartupFloor)
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond);
    for (bool compiledOnly : {false, true})
    {
        const std::string variant = compiledOnly ? "aot" : "baseline";
        benchmark::RegisterBenchmark(("EmptySceneFirstFrame/" + variant).c_str(),
                                     [compiledOnly](benchmark::State& s) { FirstFrame(s, compiledOnly); })
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(5)
            ->Unit(benchmark::kMillisecond);
        for (int frame : {22, 83})
            benchmark::RegisterBenchmark(("GameFrame" + std::to_string(frame) + "/" + variant).c_str(),
                                         [frame, compiledOnly](benchmark::State& s) { GameFrame(s, frame, compiledOnly); })
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(5)
                ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("PlayThrough/" + variant).c_str(),
                                     [compiledOnly](benchmark::State& s) { PlayThrough(s, compiledOnly); })
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
