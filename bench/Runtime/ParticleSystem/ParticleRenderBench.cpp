// Billboard vertices of 10,000 and 100,000 particles built on one thread,
// next to a plain loop writing the same 52-byte quads, measured in the same
// run; the same through vertex jobs, and SortParticles by distance against
// std::sort of the same (index, key) pairs plus the permutation (reported);
// and colour and size over life applied before the vertices (reported).
#include "Runtime/ParticleSystem/LifetimeModules.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Math/Rand.h"
#include "Runtime/Core/Threads/JobScheduler.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Times the building of four vertices per particle, and the sorting of particles, on scenes that
// the benchmarks share. SceneOf fills one scene per particle count and returns the same one
// afterwards. The vertex jobs read positions and rotations from particles, but colours and sizes
// through arrays, which points into the colors and sizes vectors. Those vectors may be rewritten
// in place but must not reallocate. The particles themselves stay untouched, as the sort
// benchmarks work on copies.
struct Scene
{
    ParticleArrays particles;
    std::vector<ColorRGBA32> colors;
    std::vector<float> sizes;
    std::vector<ParticleVertex> vertices;
    ParticleRenderData data;
    ParticleRenderArrays arrays;
};

Scene& SceneOf(int count)
{
    static std::vector<Scene*> scenes(2, nullptr);
    // Any count other than 10000 uses the second slot, which the first such call fills for good,
    // so a third size would need a slot of its own. Scenes are never freed, which keeps pointers
    // into them valid between benchmarks.
    Scene*& scene = scenes[count == 10000 ? 0 : 1];
    if (scene != nullptr)
        return *scene;
    scene = new Scene;
    Rand rand(3);
    scene->particles.Resize(size_t(count));
    scene->colors.assign(size_t(count), ColorRGBA32(255, 160, 0, 255));
    scene->sizes.assign(size_t(count), 0.25f);
    for (int i = 0; i < count; ++i)
    {
        // With GetFloat between 0 and 1, z runs from 0 to 10. The view matrix below shifts it by
        // -10, so the centres lie at view z from -10 to 0, in front of a camera looking down
        // negative z.
        scene->particles.position[i] = Vector3f(rand.GetFloat() * 10 - 5, rand.GetFloat() * 10 - 5, rand.GetFloat() * 10);
        scene->particles.rotation[i] = rand.GetFloat() * 6.28f;
        scene->particles.size[i] = 0.25f;
        scene->particles.color[i] = ColorRGBA32(255, 160, 0, 255);
        scene->particles.randomValue[i] = rand.GetFloat();
        // With a full life of 1, the remaining lifetime is also the fraction of life left.
        scene->particles.initialLifetime[i] = 1.0f;
        scene->particles.remainingLifetime[i] = rand.GetFloat();
    }
    scene->vertices.resize(size_t(count) * 4);
    ParticleRenderData& data = scene->data;
    data.viewMatrix.SetIdentity();
    data.viewMatrix.Get(2, 3) = -10.0f;
    data.localToWorld.SetIdentity();
    data.cameraVelocity = Vector3f(0, 0, 0);
    data.mesh = nullptr;
    data.indices = nullptr;
    data.indexCount = 0;
    data.renderMode = kParticleRenderBillboard;
    data.tilesX = data.tilesY = 1;
    data.maxParticleSize = 0.5f;
    data.cameraVelocityScale = data.lengthScale = data.velocityScale = 0.0f;
    data.farPlaneWidth = 1000.0f;
    data.farClip = 1000.0f;
    data.orthographic = false;
    scene->arrays = {scene->colors.data(), scene->sizes.data(), nullptr};
    return *scene;
}

void BM_Billboards(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    const ParticleVertexJob job = {&scene.data, &scene.particles, &scene.arrays, 0, int(state.range(0)),
                                   scene.vertices.data()};
    for (auto _ : state)
    {
        GenerateParticleVertices(job);
        benchmark::DoNotOptimize(scene.vertices.data());
    }
}

// Colour over life on a two-key gradient and size over life on a straight
// curve, written into the draw's copies, then the billboards.
void BM_BillboardsWithLifetimeModules(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    ColorModule color;
    color.gradient.minMaxState = kMMGGradient;
    Gradient& fade = color.gradient.maxGradient;
    fade.m_NumColorKeys = fade.m_NumAlphaKeys = 2;
    fade.m_Keys[0] = ColorRGBA32(255, 255, 255, 255);
    fade.m_Keys[1] = ColorRGBA32(255, 0, 0, 0);
    fade.m_ColorTimes[0] = fade.m_AlphaTimes[0] = 0;
    fade.m_ColorTimes[1] = fade.m_AlphaTimes[1] = 65535;
    SizeModule size;
    Keyframe a(0.0f, 1.0f), b(1.0f, 0.0f);
    // The slope between the keys is (0 - 1) / (1 - 0) = -1, so giving every tangent that value
    // makes the curve a straight line: at time 0.25 it yields 0.75.
    a.inSlope = a.outSlope = b.inSlope = b.outSlope = -1.0f;
    const Keyframe keys[2] = {a, b};
    size.curve.minMaxState = kMMCCurve;
    size.curve.maxCurve.SetKeys(keys, 2);
    size.curve.BuildPolynomials();
    const ParticleVertexJob job = {&scene.data, &scene.particles, &scene.arrays, 0, int(state.range(0)),
                                   scene.vertices.data()};
    const ParticleArrays& p = scene.particles;
    for (auto _ : state)
    {
        // The modules write into these buffers, so they are refilled each time; otherwise one
        // iteration's output would be the next one's input. Copying in place also keeps the
        // addresses held by scene.arrays valid.
        std::copy(p.color.begin(), p.color.end(), scene.colors.begin());
        std::copy(p.size.begin(), p.size.end(), scene.sizes.begin());
        color.Apply(p, scene.colors.data());
        size.Apply(p, scene.sizes.data());
        GenerateParticleVertices(job);
        benchmark::DoNotOptimize(scene.vertices.data());
    }
}

// The same corners, colours and texture coordinates without the generator.
void BM_PlainQuads(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    const int count = int(state.range(0));
    const float offsets[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        ParticleVertex* out = scene.vertices.data();
        for (int i = 0; i < count; ++i)
        {
            const Vector3f centre = scene.data.viewMatrix.MultiplyPoint3(scene.particles.position[i]);
            // The size is capped at half the view depth, the same 0.5 as maxParticleSize, then
            // halved to a half extent. At depth 5 the cap is 2.5, so 0.25 stands and h is 0.125;
            // at depth 0.2 the cap is 0.1 and h is 0.05.
            const float h = std::min(scene.sizes[i], -centre.z * 0.5f) * 0.5f;
            const float c = std::cos(scene.particles.rotation[i]), s = std::sin(scene.particles.rotation[i]);
            for (int k = 0; k < 4; ++k, ++out)
            {
                const float cx = offsets[k][0], cy = offsets[k][1];
                // This turns the corners clockwise: for a quarter turn c is 0 and s is 1, so the
                // top left corner (-1, 1) goes to (1, 1), the top right.
                out->position = centre + h * Vector3f(cx * c + cy * s, -cx * s + cy * c, 0.0f);
                out->normal = Vector3f(0, 0, 1);
                out->color = scene.colors[i];
                out->uv[0] = uvs[k][0];
                out->uv[1] = uvs[k][1];
                out->tangent[0] = uvs[k][0];
                out->tangent[1] = uvs[k][1] - 1.0f;
                out->tangent[2] = out->tangent[3] = 0.0f;
            }
        }
        benchmark::DoNotOptimize(scene.vertices.data());
    }
}

void* VertexJob(void* job)
{
    GenerateParticleVertices(*static_cast<const ParticleVertexJob*>(job));
    return nullptr;
}

void BM_BillboardJobs(benchmark::State& state)
{
    // The library may enter this function many times, and for both counts, so the flag keeps the
    // scheduler to a single creation.
    static bool started = false;
    if (!started)
    {
        CreateJobScheduler();
        started = true;
    }
    Scene& scene = SceneOf(int(state.range(0)));
    const int count = int(state.range(0));
    std::vector<ParticleVertexJob> jobs;
    // The last slice takes the remainder: slices of 4,000, for example, would cut 10,000 into
    // 4,000, 4,000 and 2,000. Output starts four vertices along for each particle skipped, so the
    // jobs write separate ranges and need no lock. The list is complete before any submit because
    // jobs are passed by address.
    for (int first = 0; first < count; first += kParticlesPerVertexJob)
        jobs.push_back({&scene.data, &scene.particles, &scene.arrays, first,
                        std::min(kParticlesPerVertexJob, count - first), scene.vertices.data() + first * 4});
    for (auto _ : state)
    {
        // Jobs go out in batches of at most kMaxParticleVertexJobs, and each batch is waited for
        // before the next begins.
        for (size_t start = 0; start < jobs.size(); start += kMaxParticleVertexJobs)
        {
            const int group = GetJobScheduler()->BeginGroup(kMaxParticleVertexJobs);
            for (size_t j = start; j < std::min(jobs.size(), start + kMaxParticleVertexJobs); ++j)
                GetJobScheduler()->SubmitJob(group, &VertexJob, &jobs[j], nullptr);
            GetJobScheduler()->WaitForGroup(group);
        }
        benchmark::DoNotOptimize(scene.vertices.data());
    }
}

void BM_SortParticles(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        // The sort reorders its input, so each iteration needs a fresh unsorted copy, made while
        // the clock is paused.
        ParticleArrays copy = scene.particles;
        state.ResumeTiming();
        SortParticles(scene.data.viewMatrix, copy, kParticleSortByDistance);
        benchmark::DoNotOptimize(copy.position.data());
    }
}

void BM_StdSortPairs(benchmark::State& state)
{
    Scene& scene = SceneOf(int(state.range(0)));
    const int count = int(state.range(0));
    for (auto _ : state)
    {
        state.PauseTiming();
        ParticleArrays copy = scene.particles;
        state.ResumeTiming();
        std::vector<std::pair<int32_t, int32_t>> pairs(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            pairs[i] = {int32_t(copy.position[i].z * 40000.0f), i};
        std::sort(pairs.begin(), pairs.end());
        ParticleArrays sorted = copy;
        for (int k = 0; k < count; ++k)
            sorted.MoveParticle(size_t(k), size_t(pairs[k].second));
        benchmark::DoNotOptimize(sorted.position.data());
    }
}
} // namespace

BENCHMARK(BM_PlainQuads)->Name("Billboards10k/baseline")->Arg(10000);
BENCHMARK(BM_Billboards)->Name("Billboards10k/generator")->Arg(10000);
BENCHMARK(BM_BillboardJobs)->Name("Billboards10k/jobs")->Arg(10000);
// Keep this after the other benchmarks of its count, since it leaves its faded colours and reduced
// sizes in the shared arrays.
BENCHMARK(BM_BillboardsWithLifetimeModules)->Name("Billboards10k/colourAndSizeOverLife")->Arg(10000);
BENCHMARK(BM_PlainQuads)->Name("Billboards100k/baseline")->Arg(100000);
BENCHMARK(BM_Billboards)->Name("Billboards100k/generator")->Arg(100000);
BENCHMARK(BM_BillboardJobs)->Name("Billboards100k/jobs")->Arg(100000);
BENCHMARK(BM_BillboardsWithLifetimeModules)->Name("Billboards100k/colourAndSizeOverLife")->Arg(100000);
BENCHMARK(BM_StdSortPairs)->Name("Sort10k/baseline")->Arg(10000);
BENCHMARK(BM_SortParticles)->Name("Sort10k/SortParticles")->Arg(10000);
