// Box-against-frustum tests per second, next to a corner-by-corner test of the
// same boxes measured in the same run.
#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Rand.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Culls the same boxes in two ways, once with a plain corner test and once with the engine's
// IntersectAABBFrustum. Each benchmark builds its own scene before timing, and the fixed random
// seed makes the two scenes equal. Both report the visible count, so a difference between the
// tests shows up beside their speeds.
const size_t kBoxCount = 4096;

struct Scene
{
    Plane planes[kPlaneFrustumNum];
    std::vector<AABB> boxes;
};

// A camera at the origin looking down -z; boxes scattered so that about half
// are visible.
Scene MakeScene()
{
    Scene scene;
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.5f, 0.3f, 200.0f);
    FrustumPlanesFromMatrix(projection, scene.planes);
    Rand rand(17);
    scene.boxes.resize(kBoxCount);
    for (AABB& box : scene.boxes)
    {
        box.m_Center = RandomVectorInRange(rand, Vector3f(150, 100, 150)) - Vector3f(0, 0, 60);
        box.m_Extent = Vector3f(RandomInRange(rand, 0.5f, 5), RandomInRange(rand, 0.5f, 5), RandomInRange(rand, 0.5f, 5));
    }
    return scene;
}

// Outside only when all eight corners are behind one plane.
bool CornersBehindAnyPlane(const AABB& box, const Plane* planes)
{
    // A box beyond the frustum but not wholly behind any single plane still counts as visible.
    for (int p = 0; p < kPlaneFrustumNum; ++p)
    {
        int behind = 0;
        for (int corner = 0; corner < 8; ++corner)
        {
            // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 is (+x,
            // -y, +z).
            Vector3f c(corner & 1 ? box.m_Extent.x : -box.m_Extent.x, corner & 2 ? box.m_Extent.y : -box.m_Extent.y,
                       corner & 4 ? box.m_Extent.z : -box.m_Extent.z);
            // A corner exactly on the plane is not behind it, so a touching box is kept.
            if (planes[p].GetDistanceToPoint(box.m_Center + c) < 0.0f)
                ++behind;
        }
        if (behind == 8)
            return true;
    }
    return false;
}

void BM_FrustumCulling_Baseline_EightCorners(benchmark::State& state)
{
    const Scene scene = MakeScene();
    size_t visible = 0;
    for (auto _ : state)
    {
        // Reset in each iteration, so the counter reports one pass and not the sum of all passes.
        visible = 0;
        for (const AABB& box : scene.boxes)
            visible += CornersBehindAnyPlane(box, scene.planes) ? 0 : 1;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
    state.counters["visible"] = double(visible);
}
BENCHMARK(BM_FrustumCulling_Baseline_EightCorners);

void BM_FrustumCulling_IntersectAABBFrustum(benchmark::State& state)
{
    const Scene scene = MakeScene();
    size_t visible = 0;
    for (auto _ : state)
    {
        visible = 0;
        // The sense is opposite to the baseline's: here true means visible, there true means
        // outside.
        for (const AABB& box : scene.boxes)
            visible += IntersectAABBFrustum(box, scene.planes) ? 1 : 0;
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(state.iterations() * kBoxCount);
    state.counters["visible"] = double(visible);
}
BENCHMARK(BM_FrustumCulling_IntersectAABBFrustum);
}
