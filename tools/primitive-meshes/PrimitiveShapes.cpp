#include "PrimitiveShapes.h"

#include <cmath>

namespace
{
const float kPi = 3.14159265358979f;
// Around y, and from pole to pole: fine enough for a round outline at the
// sizes a sample draws, few enough for 16-bit indices with room to spare.
const int kSegments = 24;
const int kRings = 16;

struct Vec3
{
    float x, y, z;
};

Vec3 Sub(const float* a, const float* b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 Cross(Vec3 a, Vec3 b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

uint16_t Add(PrimitiveShape& shape, Vec3 position, Vec3 normal, float u, float v)
{
    shape.vertices.push_back({{position.x, position.y, position.z}, {normal.x, normal.y, normal.z}, {u, v}});
    return (uint16_t)(shape.vertices.size() - 1);
}

// Wound so that it faces along its vertices' normals, whatever order the
// corners come in; a triangle without area is left out.
void Triangle(PrimitiveShape& shape, uint16_t a, uint16_t b, uint16_t c)
{
    const ShapeVertex& va = shape.vertices[a];
    const ShapeVertex& vb = shape.vertices[b];
    const ShapeVertex& vc = shape.vertices[c];
    const Vec3 facing = Cross(Sub(vb.position, va.position), Sub(vc.position, va.position));
    const float area = std::sqrt(facing.x * facing.x + facing.y * facing.y + facing.z * facing.z);
    if (area < 1e-7f)
        return;
    const float along = facing.x * (va.normal[0] + vb.normal[0] + vc.normal[0]) +
                        facing.y * (va.normal[1] + vb.normal[1] + vc.normal[1]) +
                        facing.z * (va.normal[2] + vb.normal[2] + vc.normal[2]);
    if (along < 0.0f)
        shape.indices.insert(shape.indices.end(), {a, c, b});
    else
        shape.indices.insert(shape.indices.end(), {a, b, c});
}

// a b
// c d
void Quad(PrimitiveShape& shape, uint16_t a, uint16_t b, uint16_t c, uint16_t d)
{
    Triangle(shape, a, b, c);
    Triangle(shape, b, d, c);
}

// A grid of (columns + 1) x (rows + 1) vertices, row by row; the place of
// each comes from its column and row fractions.
template<class Place>
void Grid(PrimitiveShape& shape, int columns, int rows, Place place)
{
    const uint16_t first = (uint16_t)shape.vertices.size();
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= columns; ++i)
        {
            Vec3 position, normal;
            const float u = (float)i / columns, v = (float)j / rows;
            place(u, v, position, normal);
            Add(shape, position, normal, u, v);
        }
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < columns; ++i)
        {
            const uint16_t a = (uint16_t)(first + j * (columns + 1) + i);
            const uint16_t c = (uint16_t)(a + columns + 1);
            Quad(shape, a, (uint16_t)(a + 1), c, (uint16_t)(c + 1));
        }
}

// The point of a unit sphere at longitude fraction u and latitude fraction v
// (0 the bottom pole, 1 the top).
Vec3 SphereDirection(float u, float v)
{
    const float longitude = 2.0f * kPi * u, latitude = kPi * (v - 0.5f);
    return {std::cos(latitude) * std::cos(longitude), std::sin(latitude), std::cos(latitude) * std::sin(longitude)};
}

// A disc of radius 0.5 at height y facing up or down.
void Cap(PrimitiveShape& shape, float y, float facing)
{
    const Vec3 normal = {0.0f, facing, 0.0f};
    const uint16_t centre = Add(shape, {0.0f, y, 0.0f}, normal, 0.5f, 0.5f);
    const uint16_t ring = (uint16_t)shape.vertices.size();
    for (int i = 0; i <= kSegments; ++i)
    {
        const float angle = 2.0f * kPi * i / kSegments;
        const float x = std::cos(angle), z = std::sin(angle);
        Add(shape, {0.5f * x, y, 0.5f * z}, normal, 0.5f + 0.5f * x, 0.5f + 0.5f * z);
    }
    for (int i = 0; i < kSegments; ++i)
        Triangle(shape, centre, (uint16_t)(ring + i), (uint16_t)(ring + i + 1));
}
} // namespace

PrimitiveShape MakeCube()
{
    PrimitiveShape shape;
    // Each face: its normal axis and the two axes across it.
    const int faces[6][3] = {{0, 1, 2}, {1, 2, 0}, {2, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float side : {-1.0f, 1.0f})
        {
            const int across = faces[axis][1], up = faces[axis][2];
            float normal[3] = {0, 0, 0};
            normal[axis] = side;
            Grid(shape, 1, 1, [&](float u, float v, Vec3& position, Vec3& n) {
                float p[3];
                p[axis] = 0.5f * side;
                p[across] = u - 0.5f;
                p[up] = v - 0.5f;
                position = {p[0], p[1], p[2]};
                n = {normal[0], normal[1], normal[2]};
            });
        }
    return shape;
}

PrimitiveShape MakeSphere()
{
    PrimitiveShape shape;
    Grid(shape, kSegments, kRings, [](float u, float v, Vec3& position, Vec3& normal) {
        normal = SphereDirection(u, v);
        position = {0.5f * normal.x, 0.5f * normal.y, 0.5f * normal.z};
    });
    return shape;
}

// Two half spheres of radius 0.5 whose centres are 1 apart, joined by the
// band between their equators.
PrimitiveShape MakeCapsule()
{
    PrimitiveShape shape;
    const int half = kRings / 2;
    Grid(shape, kSegments, kRings + 1, [half](float u, float v, Vec3& position, Vec3& normal) {
        const int row = (int)std::lround(v * (kRings + 1));
        const bool top = row > half;
        normal = SphereDirection(u, (float)(top ? row - 1 : row) / kRings);
        const float centre = top ? 0.5f : -0.5f;
        position = {0.5f * normal.x, centre + 0.5f * normal.y, 0.5f * normal.z};
    });
    // The uv runs from bottom to top of the whole height.
    for (ShapeVertex& vertex : shape.vertices)
        vertex.uv[1] = (vertex.position[1] + 1.0f) * 0.5f;
    return shape;
}

PrimitiveShape MakeCylinder()
{
    PrimitiveShape shape;
    Grid(shape, kSegments, 1, [](float u, float v, Vec3& position, Vec3& normal) {
        const float angle = 2.0f * kPi * u;
        normal = {std::cos(angle), 0.0f, std::sin(angle)};
        position = {0.5f * normal.x, 2.0f * v - 1.0f, 0.5f * normal.z};
    });
    Cap(shape, 1.0f, 1.0f);
    Cap(shape, -1.0f, -1.0f);
    return shape;
}

PrimitiveShape MakePlane()
{
    PrimitiveShape shape;
    Grid(shape, 10, 10, [](float u, float v, Vec3& position, Vec3& normal) {
        position = {10.0f * (u - 0.5f), 0.0f, 10.0f * (v - 0.5f)};
        normal = {0.0f, 1.0f, 0.0f};
    });
    return shape;
}
