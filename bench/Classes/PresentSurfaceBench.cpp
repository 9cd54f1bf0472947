// One present of the host's drawing surface on Mesa (its resolve, discard and
// settings checks, then the layer's copy and swap) against the EAGL layer's
// bare copy and swap of the same renderbuffer (the baseline), at a phone's
// 960 x 640 and a tablet's 2048 x 1536 drawable. The GL calls each present
// makes, as the GL-call recorder counts them, should not grow with the size.
// Each timed present ends with glFinish in both variants, so a figure holds
// the copy the present queued and not a share of some later one; a fresh
// surface is presented a few times untimed first. The "ratio" counter of
// PresentSurface pairs each of its presents with a bare one (see below).
#include "Classes/CreateWindowAndContext.h"
#include "Classes/HostState.h"
#include "Classes/iPhone_GlesSupport.h"
#include "Platform/gles/EAGLContext.h"
#include "Platform/uikit/SimulatedDevice.h"
#include "tests/Runtime/GfxDevice/opengles20/Support/GLCallRecorder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace
{
const int kWarmUpPresents = 10;

// The host's window, context and surface for a screen of that many points at
// scale 2; false when Mesa gives no context.
bool MakeSurface(float widthPoints, float heightPoints)
{
    ReleaseWindowAndContext();
    SimulatedDevice device;
    device.screenWidth = widthPoints;
    device.screenHeight = heightPoints;
    device.screenScale = 2.0f;
    SetSimulatedDevice(device);
    GetHostState().facts = StartupFactsForSystemVersion(device.systemVersion.c_str());
    UIWindow* window = nullptr;
    int width = 0, height = 0, api = 0;
    if (!CreateWindowAndContext(&window, &width, &height, &api))
    {
        std::fprintf(stderr, "no window and context on Mesa\n");
        return false;
    }
    GetHostState().facts.playerStarted = true;
    ProbeSurfaceExtensions();
    return true;
}

void ReportGLCallsPerPresent(benchmark::State& state, void (*present)())
{
    GLCallRecorder recorder;
    present();
    state.counters["glCalls"] = double(recorder.Calls().size());
}

void PresentBare()
{
    EAGLSurfaceDesc& surface = GetHostState().surface;
    glBindRenderbuffer(GL_RENDERBUFFER, surface.renderbuffer);
    GetHostState().context->PresentRenderbuffer(GL_RENDERBUFFER);
}

void PresentHost()
{
    PresentSurface(&GetHostState().surface);
}

double TimedPresent(void (*present)())
{
    const auto start = std::chrono::steady_clock::now();
    present();
    glFinish();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The PresentSurface variant also makes a bare present next to each of its
// own, in alternating order, so that its "ratio" counter (host over bare)
// compares presents made under the same load.
void RunPresents(benchmark::State& state, float widthPoints, float heightPoints, void (*present)())
{
    if (!MakeSurface(widthPoints, heightPoints))
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    for (int i = 0; i < kWarmUpPresents; ++i)
        present();
    glFinish();
    const bool paired = present != &PresentBare;
    double ours = 0, bare = 0;
    bool bareFirst = true;
    for (auto _ : state)
    {
        if (paired && bareFirst)
            bare += TimedPresent(&PresentBare);
        const double seconds = TimedPresent(present);
        if (paired && !bareFirst)
            bare += TimedPresent(&PresentBare);
        bareFirst = !bareFirst;
        ours += seconds;
        state.SetIterationTime(seconds);
    }
    if (paired && bare > 0)
        state.counters["ratio"] = ours / bare;
    ReportGLCallsPerPresent(state, present);
}

void Phone_baseline(benchmark::State& state)
{
    RunPresents(state, 480.0f, 320.0f, &PresentBare);
}
void Phone_PresentSurface(benchmark::State& state)
{
    RunPresents(state, 480.0f, 320.0f, &PresentHost);
}
void Tablet_baseline(benchmark::State& state)
{
    RunPresents(state, 1024.0f, 768.0f, &PresentBare);
}
void Tablet_PresentSurface(benchmark::State& state)
{
    RunPresents(state, 1024.0f, 768.0f, &PresentHost);
}
} // namespace

BENCHMARK(Phone_baseline)->Name("Present960x640/baseline")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Phone_PresentSurface)->Name("Present960x640/PresentSurface")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Tablet_baseline)->Name("Present2048x1536/baseline")->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(Tablet_PresentSurface)->Name("Present2048x1536/PresentSurface")->UseManualTime()->Unit(benchmark::kMicrosecond);
