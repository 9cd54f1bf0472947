#pragma once
// The shapes of the built-in primitive meshes, in the sizes of
// tools/README.md: a unit cube centred on the origin, a sphere of diameter 1,
// a capsule and a cylinder of height 2 and diameter 1 along y, and a
// 10 x 10 plane in x-z facing +y.

#include <cstdint>
#include <vector>

struct ShapeVertex
{
    float position[3];
    float normal[3];
    float uv[2];
};

// One triangle list. A triangle faces where (b - a) x (c - a) points, as the
// engine's normals are computed; every triangle faces out along its normals.
struct PrimitiveShape
{
    std::vector<ShapeVertex> vertices;
    std::vector<uint16_t> indices;
};

PrimitiveShape MakeCube();
PrimitiveShape MakeSphere();
PrimitiveShape MakeCapsule();
PrimitiveShape MakeCylinder();
PrimitiveShape MakePlane();
