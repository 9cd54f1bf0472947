// The GUI kit's input dispatch in a frame. The player starts in this process
// over the GuiKitChecks bundle on the recording graphics device, its clock
// stepping a fixed 1/60 s per frame, its touches from an input file written
// here: ten fingers at once, each in its own row of a 10 x 10 grid of box
// colliders, in cycles of four frames (began over a cell, moved within it,
// moved onto the next cell, ended). 40 frames of warm-up come before the
// 2,000 timed frames of each variant.
//   GuiKit10x100/baseline  no controls: one behaviour casts the ray of every
//                          touch of the frame itself (Physics.Raycast)
//   GuiKit10x100/GuiKit    a kit control on each of the 100 colliders: the
//                          driver's hit tests of the touches that begin,
//                          its follow-up of every pressed touch and the
//                          records to the controls' delegates
// Both are whole frames, timed as the main thread's CPU time: the host's run
// loop waits up to 1 ms after a frame's touch events for more, the same in
// both variants, and wall time would bury the frames' work under that wait.
// Their ratio is the frame time ratio. GuiKit also
// reports managed_bytes_per_frame_touches, the managed bytes the main thread
// allocated per frame over the timed frames (new records), and
// managed_bytes_per_frame_idle, the same over 1,000 frames after the input
// has ended, with the controls still there (System.GC's own counter, less
// the cost of reading it).
//   GuiKitList200/GuiKit    a kit scroll list of 200 entries (collider,
//                           renderer, control), the viewport the screen's
//                           height, scrolled by one finger's drag that moves
//                           10 pixels up or down every frame: the driver's
//                           follow-up of the press on an entry, the record
//                           passed on to the list and its layout of all 200
//   GuiKitList200/baseline  the same 200 entries moved the same way by one
//                           behaviour, after the drag has ended
// Both are whole frames as above. The list variant runs once per process
// with up to 5 repetitions (the drag's input is that long), before the
// list baseline.
#include "PlayerBundleHost.h"
#include "Runtime/Mono/ManagedReflection.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <time.h>
#include <unistd.h>

namespace
{
const int kColumns = 10;
const int kRows = 10;
const int kFingers = 10;
const int kCycleFrames = 4;
const int kWarmUpFrames = 40;
const int kTimedFrames = 2000;
const int kIdleFrames = 1000;
// Touches for both variants, each run once.
const int kTouchFrames = 2 * (kWarmUpFrames + kTimedFrames);
const int kListEntries = 200;
// The list's drag, after the grid's touches and idle frames.
const int kDragStart = kTouchFrames + kIdleFrames + 100;
const int kDragMoves = 5 * (kWarmUpFrames + kTimedFrames) + 1;
const int kDragEnd = kDragStart + kDragMoves + 1;

// As GuiKitBenchScene.DragOffset: the finger 10 pixels up a frame from 468
// (the middle of entry 19) to 8, then back down.
int DragOffset(int moves)
{
    const int phase = moves % 92;
    return 10 * (phase <= 46 ? phase : 92 - phase);
}

std::string g_InputFile;

double MainThreadSeconds()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void RemoveInputFile()
{
    std::remove(g_InputFile.c_str());
}

// Points from the top left of the 320 x 480 screen, at the cells' centres.
std::string WriteInputFile()
{
    const std::string path =
        (std::filesystem::temp_directory_path() / ("orrex-guikit-bench-" + std::to_string(getpid()) + ".txt")).string();
    std::ofstream out(path);
    const float width = 320.0f / kColumns;
    const float height = 480.0f / kRows;
    for (int cycle = 0; cycle < kTouchFrames / kCycleFrames; ++cycle)
    {
        const int frame = cycle * kCycleFrames;
        std::string began, within, onward, ended;
        for (int finger = 0; finger < kFingers; ++finger)
        {
            const int row = finger % kRows;
            const int column = (cycle * 3 + finger) % kColumns;
            const float x = width * (column + 0.5f);
            const float y = 480.0f - height * (row + 0.5f);
            const float next = column + 1 < kColumns ? x + width : x - width;
            const std::string id = "touch " + std::to_string(finger + 1);
            began += id + " began " + std::to_string(x) + " " + std::to_string(y) + "\n";
            within += id + " moved " + std::to_string(x + 3.0f) + " " + std::to_string(y + 3.0f) + "\n";
            onward += id + " moved " + std::to_string(next) + " " + std::to_string(y) + "\n";
            ended += id + " ended\n";
        }
        out << "frame " << frame << "\n" << began << "frame " << frame + 1 << "\n" << within << "frame " << frame + 2
            << "\n" << onward << "frame " << frame + 3 << "\n" << ended;
    }
    out << "frame " << kDragStart << "\ntouch 1 began 160 468\n";
    for (int move = 1; move <= kDragMoves; ++move)
        out << "frame " << kDragStart + move << "\ntouch 1 moved 160 " << 468 - DragOffset(move) << "\n";
    out << "frame " << kDragEnd - 1 << "\ntouch 1 ended\n";
    return out ? path : std::string();
}

struct Bench
{
    bool started = false;
    MonoMethod* make = nullptr;
    MonoMethod* records = nullptr;
    MonoMethod* hits = nullptr;
    MonoMethod* allocatedBytes = nullptr;
    MonoMethod* makeList = nullptr;
    MonoMethod* listMade = nullptr;
    MonoMethod* listRecords = nullptr;
    MonoMethod* listPosition = nullptr;

    Bench()
    {
        g_InputFile = WriteInputFile();
        if (g_InputFile.empty())
            return;
        atexit(&RemoveInputFile);
        PlayerBundleSettings settings;
        settings.bundleFolder = TestPath(ORREX_GUI_KIT_BENCH_BUNDLE);
        settings.assemblyNames = {"OrrexGuiKit.dll", "OrrexTweens.dll", "OrrexGame.dll", "OrrexChecks.dll", "OrrexGameChecks.dll",
                                  "OrrexGuiKitBench.dll"};
        settings.inputFile = g_InputFile;
        settings.frameTime = 1.0 / 60.0;
        if (!StartPlayerBundle(settings))
            return;
        MonoClass* scene = GetMonoManager().FindClassInImages("OrrexGuiKitBench", "GuiKitBenchScene");
        MonoClass* gc = FindCoreLibraryClass("System", "GC");
        if (scene == nullptr || gc == nullptr)
            return;
        make = mono_class_get_method_from_name(scene, "Make", 3);
        records = mono_class_get_method_from_name(scene, "Records", 0);
        hits = mono_class_get_method_from_name(scene, "Hits", 0);
        allocatedBytes = mono_class_get_method_from_name(gc, "GetAllocatedBytesForCurrentThread", 0);
        makeList = mono_class_get_method_from_name(scene, "MakeList", 3);
        listMade = mono_class_get_method_from_name(scene, "ListMade", 0);
        listRecords = mono_class_get_method_from_name(scene, "ListRecords", 0);
        listPosition = mono_class_get_method_from_name(scene, "ListPosition", 0);
        started = make != nullptr && records != nullptr && hits != nullptr && allocatedBytes != nullptr &&
                  makeList != nullptr && listMade != nullptr && listRecords != nullptr && listPosition != nullptr;
    }

    // The boxed result (null for none or when the call threw).
    MonoObject* Call(MonoMethod* method, void** arguments) const
    {
        MonoObject* exception = nullptr;
        MonoObject* result = mono_runtime_invoke(method, nullptr, arguments, &exception);
        return exception == nullptr ? result : nullptr;
    }

    bool MakeScene(bool kit) const
    {
        int32_t columns = kColumns;
        int32_t rows = kRows;
        mono_bool useKit = kit;
        void* arguments[3] = {&columns, &rows, &useKit};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(make, nullptr, arguments, &exception);
        return exception == nullptr;
    }

    bool MakeList(bool kit) const
    {
        int32_t count = kListEntries;
        mono_bool useKit = kit;
        int32_t firstFrame = GetPlayedBundleFrames();
        void* arguments[3] = {&count, &useKit, &firstFrame};
        MonoObject* exception = nullptr;
        mono_runtime_invoke(makeList, nullptr, arguments, &exception);
        return exception == nullptr;
    }

    bool ListMade() const
    {
        MonoObject* result = Call(listMade, nullptr);
        return result != nullptr && *static_cast<mono_bool*>(mono_object_unbox(result));
    }

    float ListPosition() const
    {
        MonoObject* result = Call(listPosition, nullptr);
        return result != nullptr ? *static_cast<float*>(mono_object_unbox(result)) : -1.0f;
    }

    int Count(MonoMethod* method) const
    {
        MonoObject* result = Call(method, nullptr);
        return result != nullptr ? *static_cast<int32_t*>(mono_object_unbox(result)) : -1;
    }

    int64_t AllocatedBytes() const
    {
        return *static_cast<int64_t*>(mono_object_unbox(Call(allocatedBytes, nullptr)));
    }

    // Managed bytes per frame over that many frames.
    double BytesPerFrame(int frames) const
    {
        const int64_t first = AllocatedBytes();
        const int64_t readCost = AllocatedBytes() - first;
        const int64_t before = AllocatedBytes();
        PlayBundleFrames(frames);
        return double(AllocatedBytes() - before - readCost) / frames;
    }
};

Bench& GetBench()
{
    static Bench bench;
    return bench;
}

void Frames(benchmark::State& state, bool kit)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the GuiKitChecks bundle");
        return;
    }
    if (!bench.MakeScene(kit))
    {
        state.SkipWithError("the scene could not be made");
        return;
    }
    PlayBundleFrames(kWarmUpFrames);
    const int recordsBefore = bench.Count(bench.records);
    const int hitsBefore = bench.Count(bench.hits);
    const int64_t bytesBefore = bench.AllocatedBytes();
    for (auto _ : state)
    {
        const double start = MainThreadSeconds();
        PlayBundleFrames(1);
        state.SetIterationTime(MainThreadSeconds() - start);
    }
    const int64_t bytes = bench.AllocatedBytes() - bytesBefore;
    state.SetItemsProcessed(state.iterations() * kFingers);
    if (!kit)
    {
        if (bench.Count(bench.hits) - hitsBefore < kTimedFrames * kFingers)
            state.SkipWithError("a touch's ray hit no collider");
        return;
    }
    // 1, 7, 4, 7 and 2 for every finger of every cycle.
    const int records = bench.Count(bench.records) - recordsBefore;
    if (records != kTimedFrames / kCycleFrames * kFingers * 5)
        state.SkipWithError(("the controls got " + std::to_string(records) + " records").c_str());
    state.counters["managed_bytes_per_frame_touches"] = double(bytes) / kTimedFrames;
    // Past the input's last frame: no touch, no press.
    const int left = kTouchFrames - GetPlayedBundleFrames();
    if (left > 0)
        PlayBundleFrames(left);
    state.counters["managed_bytes_per_frame_idle"] = bench.BytesPerFrame(kIdleFrames);
}
void TimedFrames(benchmark::State& state)
{
    for (auto _ : state)
    {
        const double start = MainThreadSeconds();
        PlayBundleFrames(1);
        state.SetIterationTime(MainThreadSeconds() - start);
    }
}

void ListFrames(benchmark::State& state, bool kit)
{
    Bench& bench = GetBench();
    if (!bench.started)
    {
        state.SkipWithError("the player did not start over the GuiKitChecks bundle");
        return;
    }
    if (kit && !bench.ListMade())
    {
        // The list must be there when the drag's touch begins.
        const int before = kDragStart - GetPlayedBundleFrames();
        if (before < 0)
        {
            state.SkipWithError("the drag has begun: run the list variant once per process, before its baseline");
            return;
        }
        PlayBundleFrames(before);
        if (!bench.MakeList(true))
        {
            state.SkipWithError("the list could not be made");
            return;
        }
    }
    if (!kit)
    {
        const int left = kDragEnd - GetPlayedBundleFrames();
        if (left > 0)
            PlayBundleFrames(left);
        if (!bench.MakeList(false))
        {
            state.SkipWithError("the entries could not be made");
            return;
        }
    }
    PlayBundleFrames(kWarmUpFrames);
    if (kit && GetPlayedBundleFrames() + kTimedFrames >= kDragEnd)
    {
        state.SkipWithError("past the drag's input: at most 5 repetitions");
        return;
    }
    const int recordsBefore = bench.Count(bench.listRecords);
    const int64_t bytesBefore = bench.AllocatedBytes();
    TimedFrames(state);
    const int64_t bytes = bench.AllocatedBytes() - bytesBefore;
    state.SetItemsProcessed(state.iterations() * kListEntries);
    if (!kit)
        return;
    // One move record a frame, passed on by the pressed entry's control.
    const int records = bench.Count(bench.listRecords) - recordsBefore;
    if (records != kTimedFrames)
        state.SkipWithError(("the list got " + std::to_string(records) + " records").c_str());
    state.counters["managed_bytes_per_frame"] = double(bytes) / kTimedFrames;
    state.counters["scroll_position"] = bench.ListPosition();
}
} // namespace

BENCHMARK_CAPTURE(Frames, baseline, false)
    ->Name("GuiKit10x100/baseline")
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frames, GuiKit, true)
    ->Name("GuiKit10x100/GuiKit")
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ListFrames, GuiKit, true)
    ->Name("GuiKitList200/GuiKit")
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ListFrames, baseline, false)
    ->Name("GuiKitList200/baseline")
    ->Iterations(kTimedFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
