// 4x4 products and point transforms per second, each next to a textbook
// scalar loop measured in the same run.
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rand.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
// Measures matrix products and point transforms, with a plain scalar loop beside the engine's
// routines. Inputs come from generators with fixed seeds, so the variants of one operation work on
// identical data, built before timing starts. Each iteration processes a whole array, and the
// reported items are single products or single points, which makes the rates directly comparable.
// DoNotOptimize and ClobberMemory after each pass force the results to be written, as otherwise
// the compiler could drop the work.
const size_t kMatrixCount = 1024;
const size_t kPointCount = 4096;

// The seed alone decides the contents: seeds 1 and 2 give the two operand arrays, and seed 4 the
// matrix for the point transforms. All 16 elements are random, the bottom row included.
std::vector<Matrix4x4f> RandomMatrices(size_t count, uint32_t seed)
{
    Rand rand(seed);
    std::vector<Matrix4x4f> matrices(count);
    for (Matrix4x4f& m : matrices)
        for (int i = 0; i < 16; ++i)
            m[i] = RandomInRange(rand, -2.0f, 2.0f);
    return matrices;
}

std::vector<Vector3f> RandomPoints(size_t count)
{
    Rand rand(3);
    std::vector<Vector3f> points(count);
    for (Vector3f& p : points)
        p = RandomVectorInRange(rand, Vector3f(100, 100, 100));
    return points;
}

// Element (row, column) is the dot product of a's row and b's column. r is written while a and b
// are still being read, so it must not be the same matrix as either.
void NaiveMultiply(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& r)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.Get(row, k) * b.Get(k, column);
            r.Get(row, column) = sum;
        }
}

void NaiveTransformPoints(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // The fourth component of 1 brings in the matrix's last column, the translation. The
        // bottom row is not evaluated and there is no divide by w. The point is copied before out
        // is written, so in and out may be the same array.
        const float p[4] = {in[i].x, in[i].y, in[i].z, 1.0f};
        for (int row = 0; row < 3; ++row)
        {
            float sum = 0.0f;
            for (int column = 0; column < 4; ++column)
                sum += m.Get(row, column) * p[column];
            out[i][row] = sum;
        }
    }
}

void BM_MatrixProduct_Baseline_NaiveLoop(benchmark::State& state)
{
    const std::vector<Matrix4x4f> lhs = RandomMatrices(kMatrixCount, 1);
    const std::vector<Matrix4x4f> rhs = RandomMatrices(kMatrixCount, 2);
    std::vector<Matrix4x4f> result(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            NaiveMultiply(lhs[i], rhs[i], result[i]);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    // One iteration is 1024 products, so the rate counts products and not passes over the array.
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixProduct_Baseline_NaiveLoop);

void BM_MatrixProduct_MultiplyMatrices4x4(benchmark::State& state)
{
    const std::vector<Matrix4x4f> lhs = RandomMatrices(kMatrixCount, 1);
    const std::vector<Matrix4x4f> rhs = RandomMatrices(kMatrixCount, 2);
    std::vector<Matrix4x4f> result(kMatrixCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kMatrixCount; ++i)
            MultiplyMatrices4x4(&lhs[i], &rhs[i], &result[i]);
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kMatrixCount);
}
BENCHMARK(BM_MatrixProduct_MultiplyMatrices4x4);

void BM_PointTransform_Baseline_NaiveLoop(benchmark::State& state)
{
    const Matrix4x4f m = RandomMatrices(1, 4)[0];
    const std::vector<Vector3f> points = RandomPoints(kPointCount);
    std::vector<Vector3f> out(kPointCount);
    for (auto _ : state)
    {
        NaiveTransformPoints(m, points.data(), out.data(), kPointCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_PointTransform_Baseline_NaiveLoop);

// Hands the whole array to one call, while BM_PointTransform_MultiplyPoint3 makes one call per
// point.
void BM_PointTransform_TransformPoints3x4(benchmark::State& state)
{
    const Matrix4x4f m = RandomMatrices(1, 4)[0];
    const std::vector<Vector3f> points = RandomPoints(kPointCount);
    std::vector<Vector3f> out(kPointCount);
    for (auto _ : state)
    {
        TransformPoints3x4(m, points.data(), out.data(), kPointCount);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_PointTransform_TransformPoints3x4);

// The same matrix and points as the other two transforms, which separates the cost of the
// per-point form from that of the array form.
void BM_PointTransform_MultiplyPoint3(benchmark::State& state)
{
    const Matrix4x4f m = RandomMatrices(1, 4)[0];
    const std::vector<Vector3f> points = RandomPoints(kPointCount);
    std::vector<Vector3f> out(kPointCount);
    for (auto _ : state)
    {
        for (size_t i = 0; i < kPointCount; ++i)
            out[i] = m.MultiplyPoint3(points[i]);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPointCount);
}
BENCHMARK(BM_PointTransform_MultiplyPoint3);
}
