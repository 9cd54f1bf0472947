#include "LightProbeFixtures.h"

#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <map>

namespace
{
float Determinant(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return Dot(a, Cross(b, c));
}

// The face of an inner cell opposite one corner, as sorted probe indices.
std::array<int, 3> SortedFace(const std::array<int, 4>& cell, int opposite)
{
    std::array<int, 3> face{};
    int n = 0;
    for (int i = 0; i < 4; ++i)
        if (i != opposite)
            face[n++] = cell[i];
    std::sort(face.begin(), face.end());
    return face;
}

// The sweep of hull triangle (P0, P1, P2), each corner moving along P - G:
// Q_i = G + (1 + t)(P_i - G). X lies on the moved plane where
// (1 + t)^2 (D(X) - t E) = 0, D(X) = det(P1 - P0, P2 - P0, X - P0),
// E = det(P1 - P0, P2 - P0, P0 - G). Both forms keep the root t = D / E.
Matrix3x4f SweepMatrix(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& centroid,
                       SweepKind sweep)
{
    const Vector3f a = p1 - p0, b = p2 - p0;
    const Vector3f dGradient = Cross(a, b); // D(X) = dGradient . X - dGradient . P0
    const float dConstant = -Dot(dGradient, p0);
    const float e = Determinant(a, b, p0 - centroid);
    Matrix3x4f m{};
    auto setRow = [&m](int row, const Vector3f& gradient, float constant) {
        m.Get(row, 0) = gradient.x;
        m.Get(row, 1) = gradient.y;
        m.Get(row, 2) = gradient.z;
        m.Get(row, 3) = constant;
    };
    if (sweep == SweepKind::kCubic)
    {
        // t^3 + (2 - s) t^2 + (1 - 2s) t - s with s = D / E.
        const Vector3f s = dGradient / e;
        const float s0 = dConstant / e;
        setRow(0, -s, 2.0f - s0);
        setRow(1, -2.0f * s, 1.0f - 2.0f * s0);
        setRow(2, -s, -s0);
    }
    else
    {
        // sign(E) (E t^2 + (E - D) t - D): the larger root is D / E.
        const float sign = e < 0.0f ? -1.0f : 1.0f;
        setRow(0, Vector3f(0, 0, 0), sign * e);
        setRow(1, -sign * dGradient, sign * (e - dConstant));
        setRow(2, -sign * dGradient, -sign * dConstant);
    }
    return m;
}
} // namespace

LightProbeFixture MakeLightProbeFixture(const std::vector<Vector3f>& positions,
                                        const std::vector<std::array<int, 4>>& cells, SweepKind sweep)
{
    LightProbeFixture fixture;
    Vector3f centroid(0, 0, 0);
    for (const Vector3f& p : positions)
    {
        fixture.positions.push_back(p);
        centroid += p;
    }
    centroid /= static_cast<float>(positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        LightProbeCoefficients sh;
        for (int k = 0; k < kLightProbeCoefficientCount; ++k)
            sh.sh[k] = static_cast<float>(i * 100 + k);
        fixture.coefficients.push_back(sh);
        fixture.hullRays.push_back(positions[i] - centroid);
    }

    // Inner cells, and which cell owns each face.
    std::map<std::array<int, 3>, std::vector<std::pair<int, int>>> faces; // face -> (cell, opposite corner)
    for (size_t c = 0; c < cells.size(); ++c)
    {
        Tetrahedron cell{};
        const Vector3f& p3 = positions[cells[c][3]];
        Matrix3x3f edges;
        edges.SetBasis(positions[cells[c][0]] - p3, positions[cells[c][1]] - p3, positions[cells[c][2]] - p3);
        edges.Invert();
        for (int i = 0; i < 4; ++i)
        {
            cell.indices[i] = cells[c][i];
            cell.neighbors[i] = -1;
        }
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                cell.matrix.Get(row, column) = edges.Get(row, column);
        fixture.tetrahedra.push_back(cell);
        for (int i = 0; i < 4; ++i)
            faces[SortedFace(cells[c], i)].push_back({static_cast<int>(c), i});
    }
    fixture.innerCellCount = static_cast<int>(cells.size());

    // Shared faces link inner cells; the others get an outer cell each, in
    // the order of their cells and corners.
    std::map<std::pair<int, int>, std::vector<std::pair<int, int>>> hullEdges; // edge -> (outer cell, corner)
    for (size_t c = 0; c < cells.size(); ++c)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            const std::array<int, 3> face = SortedFace(cells[c], corner);
            const std::vector<std::pair<int, int>>& owners = faces[face];
            if (owners.size() == 2)
            {
                if (owners[0].first != static_cast<int>(c))
                    continue;
                fixture.tetrahedra[owners[0].first].neighbors[owners[0].second] = owners[1].first;
                fixture.tetrahedra[owners[1].first].neighbors[owners[1].second] = owners[0].first;
                continue;
            }
            const auto [innerCell, opposite] = owners[0];
            std::array<int, 3> corners = face;
            const Vector3f& p0 = positions[corners[0]];
            // (P2 - P0) x (P1 - P0) must point away from the cell.
            const Vector3f inside = positions[cells[innerCell][opposite]];
            if (Dot(inside - p0, Cross(positions[corners[2]] - p0, positions[corners[1]] - p0)) > 0.0f)
                std::swap(corners[1], corners[2]);
            Tetrahedron outer{};
            const int outerIndex = static_cast<int>(fixture.tetrahedra.size());
            for (int i = 0; i < 3; ++i)
                outer.indices[i] = corners[i];
            outer.indices[3] = sweep == SweepKind::kCubic ? -1 : -2;
            outer.neighbors[3] = innerCell;
            outer.matrix = SweepMatrix(positions[corners[0]], positions[corners[1]], positions[corners[2]], centroid,
                                       sweep);
            fixture.tetrahedra.push_back(outer);
            fixture.tetrahedra[innerCell].neighbors[opposite] = outerIndex;
            for (int i = 0; i < 3; ++i)
            {
                const int a = corners[(i + 1) % 3], b = corners[(i + 2) % 3];
                hullEdges[{std::min(a, b), std::max(a, b)}].push_back({outerIndex, i});
            }
        }
    }
    for (const auto& [edge, owners] : hullEdges)
    {
        if (owners.size() != 2)
            continue;
        fixture.tetrahedra[owners[0].first].neighbors[owners[0].second] = owners[1].first;
        fixture.tetrahedra[owners[1].first].neighbors[owners[1].second] = owners[0].first;
    }
    return fixture;
}

LightProbeFixture MakeTetrahedronFixture(SweepKind sweep)
{
    return MakeLightProbeFixture({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)},
                                 {{0, 1, 2, 3}}, sweep);
}

LightProbeFixture MakeGridFixture(int n)
{
    std::vector<Vector3f> positions;
    auto index = [n](int x, int y, int z) { return (z * (n + 1) + y) * (n + 1) + x; };
    for (int z = 0; z <= n; ++z)
        for (int y = 0; y <= n; ++y)
            for (int x = 0; x <= n; ++x)
                positions.push_back(Vector3f(float(x), float(y), float(z)));
    // Each cube splits along its main diagonal into the six paths that step
    // once along every axis; neighbouring cubes then share their faces' cuts.
    static const int kAxisOrders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    std::vector<std::array<int, 4>> cells;
    for (int z = 0; z < n; ++z)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
                for (const auto& order : kAxisOrders)
                {
                    int corner[3] = {x, y, z};
                    std::array<int, 4> cell{};
                    cell[0] = index(corner[0], corner[1], corner[2]);
                    for (int step = 0; step < 3; ++step)
                    {
                        ++corner[order[step]];
                        cell[step + 1] = index(corner[0], corner[1], corner[2]);
                    }
                    cells.push_back(cell);
                }
    return MakeLightProbeFixture(positions, cells, SweepKind::kCubic);
}

LightProbes& NewLightProbes(const LightProbeFixture& fixture, const char* name)
{
    LightProbes* probes =
        static_cast<LightProbes*>(Object::CreateByClassID(ClassID::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    probes->SetName(name);
    probes->SetBakedData(fixture.positions, fixture.coefficients, fixture.tetrahedra, fixture.hullRays);
    return *probes;
}
