// Peak memory of the same 2D scene drawn on the OpenGL ES 1.1 device and on
// the OpenGL ES 2.0 device (the baseline), each a DeviceMemoryScene process
// of its own, both in each iteration. A present that let frames queue up
// behind llvmpipe grew the process by the binned geometry of every frame it
// queued; bounded, both devices stay flat after their first frames.
//   Phone320x480, Tall600x1000: 600 frames at that drawable size.
// Counters: peak_mib and baseline_peak_mib, the two processes' peaks; ratio,
// the 1.1 device's over the 2.0 device's (target at most 1.2); growth_mib
// and baseline_growth_mib, each process's peak at its end less its peak
// after the first 100 frames (near 0 when nothing piles up). The time is
// the 1.1 process's.
#include "Support/TestPaths.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

namespace
{
const int kFrames = 600;

struct ScenePeaks
{
    bool ran = false;
    double seconds = 0;
    long earlyKiB = -1; // after the first sixth of the frames
    long endKiB = -1;
};

ScenePeaks RunScene(const char* api, int width, int height)
{
    ScenePeaks peaks;
    const std::string command = std::string("'") + TestPath(ORREX_DEVICE_MEMORY_SCENE_PATH) + "' " + api + " " +
                                std::to_string(kFrames) + " " + std::to_string(width) + " " +
                                std::to_string(height) + " 2>/dev/null </dev/null";
    const auto start = std::chrono::steady_clock::now();
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr)
        return peaks;
    // The device's own lines (the renderer, the extensions) come first.
    char line[8192];
    while (std::fgets(line, sizeof(line), output) != nullptr)
    {
        int frame = 0;
        long kib = 0;
        if (std::sscanf(line, "peak_kib %d %ld", &frame, &kib) != 2)
            continue;
        if (frame == kFrames)
            peaks.endKiB = kib;
        else
            peaks.earlyKiB = kib;
    }
    const int status = pclose(output);
    peaks.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    peaks.ran = status == 0 && peaks.earlyKiB > 0 && peaks.endKiB > 0;
    return peaks;
}

void ScenePeak(benchmark::State& state, int width, int height)
{
    double peak = 0, baselinePeak = 0, growth = 0, baselineGrowth = 0;
    int runs = 0;
    for (auto _ : state)
    {
        const ScenePeaks baseline = RunScene("gles2", width, height);
        const ScenePeaks gles1 = RunScene("gles1", width, height);
        if (!baseline.ran || !gles1.ran)
        {
            state.SkipWithError("a scene process failed (no GL context?)");
            break;
        }
        state.SetIterationTime(gles1.seconds);
        peak += gles1.endKiB / 1024.0;
        baselinePeak += baseline.endKiB / 1024.0;
        growth += (gles1.endKiB - gles1.earlyKiB) / 1024.0;
        baselineGrowth += (baseline.endKiB - baseline.earlyKiB) / 1024.0;
        ++runs;
    }
    if (runs == 0)
        return;
    state.counters["peak_mib"] = peak / runs;
    state.counters["baseline_peak_mib"] = baselinePeak / runs;
    state.counters["ratio"] = peak / baselinePeak;
    state.counters["growth_mib"] = growth / runs;
    state.counters["baseline_growth_mib"] = baselineGrowth / runs;
}

const bool g_Registered = [] {
    struct Screen
    {
        const char* name;
        int width, height;
    };
    for (const Screen& screen : {Screen{"Phone320x480", 320, 480}, Screen{"Tall600x1000", 600, 1000}})
    {
        const int width = screen.width, height = screen.height;
        benchmark::RegisterBenchmark((std::string(screen.name) + "/GfxDeviceGLES").c_str(),
                                     [width, height](benchmark::State& s) { ScenePeak(s, width, height); })
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(3)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace
