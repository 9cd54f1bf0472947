/*
 * Finds the light probe cell around a position and blends the SH coefficients of its probes. A
 * query picks a start cell, walks from neighbour to neighbour guided by the signs of the weights,
 * then sums the corner coefficients with the final weights. Inner cells get their weights from a
 * stored matrix, outer cells by solving for how far the hull triangle must be swept to reach the
 * position. Loading and replacing the baked arrays both run the validation whose flag makes the
 * cell count 0, so a query must read that count before it touches a cell.
 */
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/BaseClasses/ClassRegistration.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Camera/LightmapSettings.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <cmath>
#include <cstring>

IMPLEMENT_CLASS(LightProbes)
IMPLEMENT_OBJECT_SERIALIZE(LightProbes)

namespace
{
bool IsInRange(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

// Twice the signed area of (a, b, c) in the plane without axis `dropped`,
// its axes taken in cyclic order so that the triangle (Q0, Q1, Q2) gives the
// dropped component of its normal.
float ProjectedArea(const Vector3f& a, const Vector3f& b, const Vector3f& c, int dropped)
{
    // Dropping z (2) gives u = 0 and v = 1, so (0,0), (1,0), (0,1) yields 1, twice the area of
    // 0.5.
    const int u = (dropped + 1) % 3;
    const int v = (dropped + 2) % 3;
    return (b[u] - a[u]) * (c[v] - a[v]) - (b[v] - a[v]) * (c[u] - a[u]);
}

// Ties go to the lower axis. The sign is ignored, so (0, -3, 1) gives 1.
int LargestAxis(const Vector3f& n)
{
    const float x = std::fabs(n.x), y = std::fabs(n.y), z = std::fabs(n.z);
    if (x >= y && x >= z)
        return 0;
    if (y >= x && y >= z)
        return 1;
    return 2;
}
} // namespace

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_BakedPositions(label), m_BakedCoefficients(label), m_Tetrahedra(label),
      m_HullRays(label), m_IllFormed(false)
{
}

LightProbes::~LightProbes()
{
}

void LightProbes::PostLoad(int)
{
    Validate();
}

// Counts are compared first because cell corners index positions, coefficients and hull rays
// alike. Neighbour indices are not checked here; the walk tests each one as it follows it. Empty
// arrays pass and simply leave no cells.
const char* LightProbes::Validate()
{
    const size_t probeCount = m_BakedPositions.size();
    const char* problem = nullptr;
    if (m_BakedCoefficients.size() != probeCount)
        problem = "not one coefficient set per probe";
    else if (m_HullRays.size() != probeCount)
        problem = "not one hull ray per probe";
    for (size_t i = 0; problem == nullptr && i < m_Tetrahedra.size(); ++i)
    {
        const Tetrahedron& cell = m_Tetrahedra[i];
        const int corners = cell.indices[3] < 0 ? 3 : 4;
        for (int corner = 0; corner < corners; ++corner)
            if (!IsInRange(cell.indices[corner], probeCount))
                problem = "a cell corner is not a probe";
    }
    // Written on success too, so good data clears the mark left by an earlier bad set.
    m_IllFormed = problem != nullptr;
    if (m_IllFormed)
        ErrorStringWithInstanceID(
            FormatString("Light probes '%s' are ill-formed (%s); they are ignored", GetName(), problem),
            GetInstanceID());
    return problem;
}

void LightProbes::SetBakedData(const dynamic_array<Vector3f>& positions,
                               const dynamic_array<LightProbeCoefficients>& coefficients,
                               const dynamic_array<Tetrahedron>& tetrahedra, const dynamic_array<Vector3f>& hullRays)
{
    m_BakedPositions.assign(positions.begin(), positions.end());
    m_BakedCoefficients.assign(coefficients.begin(), coefficients.end());
    m_Tetrahedra.assign(tetrahedra.begin(), tetrahedra.end());
    m_HullRays.assign(hullRays.begin(), hullRays.end());
    // Runs only after all four arrays are in place, since it compares them with each other.
    Validate();
}

void LightProbes::GetInterpolatedLightProbe(const Vector3f& position, Renderer* renderer, float* out,
                                            int& cellIndex, Vector4f& weights) const
{
    std::memset(out, 0, sizeof(float) * kLightProbeCoefficientCount);
    const int cellCount = GetCellCount();
    if (cellCount == 0)
    {
        cellIndex = -1;
        weights = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    // The caller's own valid cell takes precedence over the renderer's cache.
    if (!IsInRange(cellIndex, cellCount) && renderer != nullptr)
        cellIndex = renderer->GetLastLightProbeTetIndex();
    FindTetrahedron(position, cellIndex, weights);
    // The walk left the array: out stays all zero and the renderer keeps its previous cached cell.
    if (!IsInRange(cellIndex, cellCount))
        return;
    if (renderer != nullptr)
        renderer->SetLastLightProbeTetIndex(cellIndex);
    InterpolateCoefficients(cellIndex, weights, out);
}

void LightProbes::FindTetrahedron(const Vector3f& position, int& cellIndex, Vector4f& weights) const
{
    const int cellCount = GetCellCount();
    if (!IsInRange(cellIndex, cellCount))
        cellIndex = 0;
    // The step limit ends a walk that would otherwise circle among the same cells.
    for (int step = 0; step < cellCount; ++step)
    {
        GetTetrahedronWeights(cellIndex, position, weights);
        const float w0 = weights.x, w1 = weights.y, w2 = weights.z, w3 = weights.w;
        if (w0 >= 0.0f && w1 >= 0.0f && w2 >= 0.0f && w3 >= 0.0f)
            return;
        const Tetrahedron& cell = m_Tetrahedra[cellIndex];
        // Crosses the face opposite the most negative weight. Weights (0.5, -0.3, 0.6, 0.2) lead
        // to neighbors[1]. The comparisons are strict, so a tie for the smallest goes to the later
        // corner.
        if (w0 < w1 && w0 < w2 && w0 < w3)
            cellIndex = cell.neighbors[0];
        else if (w1 < w2 && w1 < w3)
            cellIndex = cell.neighbors[1];
        else if (w2 < w3)
            cellIndex = cell.neighbors[2];
        else
            cellIndex = cell.neighbors[3];
        // A neighbour outside the array ends the walk there rather than
        // reading past the cells.
        if (!IsInRange(cellIndex, cellCount))
            return;
    }
}

void LightProbes::GetTetrahedronWeights(int cellIndex, const Vector3f& position, Vector4f& weights) const
{
    const Tetrahedron& cell = m_Tetrahedra[cellIndex];
    if (cell.indices[3] >= 0)
        InnerCellWeights(cell, position, weights);
    else
        OuterCellWeights(cell, position, weights);
}

// The barycentric weights sum to 1 because the fourth is the remainder. At corner 3 itself d is
// zero, which gives (0, 0, 0, 1). The matrix's fourth column plays no part for inner cells.
void LightProbes::InnerCellWeights(const Tetrahedron& cell, const Vector3f& position, Vector4f& weights) const
{
    const Vector3f d = position - m_BakedPositions[cell.indices[3]];
    const Matrix3x4f& m = cell.matrix;
    weights.x = m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    weights.y = m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    weights.z = m.Get(2, 0) * d.x + m.Get(2, 1) * d.y + m.Get(2, 2) * d.z;
    weights.w = 1.0f - weights.x - weights.y - weights.z;
}

// Solves t^3 + a t^2 + b t + c = 0. Substituting t = s - a/3 leaves s^3 + 3f s + 2g = 0, and the
// sign of h tells one real root from three. For (0, 0, -8), g is -4, h is 16 and i is 2, so the
// result is 2.
double SolveSweepCubic(double a, double b, double c)
{
    const double e = a / 3.0;
    const double f = b / 3.0 - e * e;
    const double g = e * e * e - b * e / 2.0 + c / 2.0;
    const double h = f * f * f + g * g;
    if (h >= 0.0)
    {
        const double i = std::cbrt(std::sqrt(h) - g);
        return -e - f / i + i;
    }
    // Three real roots: the cosine form returns the largest. For (-6, 11, -6), with roots 1, 2 and
    // 3, it gives 3.
    const double bb = std::sqrt(-f * f * f);
    const double i = std::cbrt(bb);
    return std::cos(std::acos(-g / bb) / 3.0) * (i - f / i) - e;
}

// Solves a t^2 + b t + c = 0, treating a tiny a as linear. With a positive a the larger root is
// returned: (1, -3, 2) gives 2. Without a real root, or when a and b both vanish, the result is 0,
// which leaves the triangle unswept.
float SolveSweepQuadratic(float a, float b, float c)
{
    if (std::fabs(a) < 1e-5f)
        return std::fabs(b) > 1e-5f ? -c / b : 0.0f;
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f)
        return 0.0f;
    return (std::sqrt(d) - b) / (2.0f * a);
}

void LightProbes::OuterCellWeights(const Tetrahedron& cell, const Vector3f& position, Vector4f& weights) const
{
    const Vector3f& p0 = m_BakedPositions[cell.indices[0]];
    const Vector3f& p1 = m_BakedPositions[cell.indices[1]];
    const Vector3f& p2 = m_BakedPositions[cell.indices[2]];
    const Vector3f hullNormal = Cross(p2 - p0, p1 - p0);
    // The position is on the inner side of the hull face. The weight of -1 is a signal, not a
    // blend: as the smallest it sends the walk through neighbors[3], back into the hull.
    if (Dot(position - p0, hullNormal) < 0.0f)
    {
        weights = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
        return;
    }

    const Matrix3x4f& m = cell.matrix;
    float coefficient[3];
    for (int row = 0; row < 3; ++row)
        coefficient[row] = m.Get(row, 0) * position.x + m.Get(row, 1) * position.y + m.Get(row, 2) * position.z +
                           m.Get(row, 3);
    // t is the distance along the hull rays, in units of their length, at which the swept
    // triangle's plane contains the position.
    float t;
    if (cell.indices[3] == -1)
        t = static_cast<float>(SolveSweepCubic(coefficient[0], coefficient[1], coefficient[2]));
    else
        t = SolveSweepQuadratic(coefficient[0], coefficient[1], coefficient[2]);

    const Vector3f q0 = p0 + t * m_HullRays[cell.indices[0]];
    const Vector3f q1 = p1 + t * m_HullRays[cell.indices[1]];
    const Vector3f q2 = p2 + t * m_HullRays[cell.indices[2]];
    // Projecting along the normal's largest component keeps the triangle from collapsing to a
    // line. Its orientation does not matter, because the sign cancels in the ratios below.
    const int dropped = LargestAxis(Cross(q1 - q0, q2 - q0));
    const float area = ProjectedArea(q0, q1, q2, dropped);
    const float u = ProjectedArea(position, q1, q2, dropped) / area;
    const float v = ProjectedArea(position, q2, q0, dropped) / area;
    // The zero fourth weight never counts as outside, so only the three triangle edges decide
    // whether the walk moves on.
    weights = Vector4f(u, v, 1.0f - u - v, 0.0f);
}

void LightProbes::InterpolateCoefficients(int cellIndex, const Vector4f& weights, float* out) const
{
    const Tetrahedron& cell = m_Tetrahedra[cellIndex];
    const float w[4] = {weights.x, weights.y, weights.z, weights.w};
    // An outer cell's indices[3] is a negative marker, not a probe, and must not be used to index
    // the coefficients.
    const int corners = cell.indices[3] >= 0 ? 4 : 3;
    for (int corner = 0; corner < corners; ++corner)
    {
        const float* sh = m_BakedCoefficients[cell.indices[corner]].sh;
        for (int k = 0; k < kLightProbeCoefficientCount; ++k)
            out[k] += w[corner] * sh[k];
    }
}

void LightProbes::SetCoefficients(const float* data, int floatCount)
{
    const int probeCount = GetProbeCount();
    if (data == nullptr || floatCount != kLightProbeCoefficientCount * probeCount)
    {
        ErrorString(FormatString("Number of coefficient sets (%i) has to be equal to current light probe count (%i).",
                                 floatCount / kLightProbeCoefficientCount, probeCount));
        return;
    }
    // A fresh block: the old one may be borrowed from a resource image.
    dynamic_array<LightProbeCoefficients> coefficients(GetMemoryLabel());
    // The cast relies on LightProbeCoefficients being exactly 27 packed floats. The exact count
    // demanded above keeps one set per probe.
    coefficients.assign(reinterpret_cast<const LightProbeCoefficients*>(data),
                        reinterpret_cast<const LightProbeCoefficients*>(data) + probeCount);
    m_BakedCoefficients.swap(coefficients);
}

LightProbes* GetCurrentLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

void GetLightProbeCoefficients(const LightProbes& probes, const Vector3f& position, Renderer* renderer, float* out)
{
    // With -1 the search starts at the renderer's cached cell, or at cell 0 without a renderer.
    // The final cell and weights are discarded.
    int cellIndex = -1;
    Vector4f weights;
    probes.GetInterpolatedLightProbe(position, renderer, out, cellIndex, weights);
}
