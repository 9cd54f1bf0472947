#pragma once
// Light-probe assets made the way a bake would: inner cells from a list of
// corner quadruples, neighbours found by shared faces, and one outer cell
// per hull face swept outwards along hull rays that point away from the
// probes' centroid (so the sweep scales each hull triangle about it).

#include "Runtime/Camera/LightProbes.h"

#include <array>
#include <vector>

struct LightProbeFixture
{
    dynamic_array<Vector3f> positions;
    dynamic_array<LightProbeCoefficients> coefficients;
    dynamic_array<Tetrahedron> tetrahedra;
    dynamic_array<Vector3f> hullRays;
    int innerCellCount = 0;
};

// Outer cells solve a cubic, or a quadratic (indices[3] = -2).
enum class SweepKind
{
    kCubic,
    kQuadratic
};

// Probe i's coefficient k is i * 100 + k.
LightProbeFixture MakeLightProbeFixture(const std::vector<Vector3f>& positions,
                                        const std::vector<std::array<int, 4>>& cells, SweepKind sweep);
// The unit-corner tetrahedron (0,0,0), (1,0,0), (0,1,0), (0,0,1): cell 0 and
// its four outer cells; outer cell 1 + i lies across the face opposite
// probe i.
LightProbeFixture MakeTetrahedronFixture(SweepKind sweep);
// An n x n x n grid of unit cubes, six cells each, and its hull cells.
LightProbeFixture MakeGridFixture(int n);

// A registered asset holding the fixture (checked as a load checks it);
// destroy it with Object::DestroyLocked.
LightProbes& NewLightProbes(const LightProbeFixture& fixture, const char* name = "Probes");
