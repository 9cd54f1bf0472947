/*
 * Gives newly emitted particles their start position and direction from a shape, and for meshes
 * also tints their colour. Prepare must run first: it resolves the mesh, builds the area table and
 * seeds the generator that the later draws share. Start then sends mesh shapes to StartOnMesh,
 * cones in groups of four to StartConeInLanes, and the remaining particles through a scalar loop.
 * The scalar and mesh paths end in PlaceParticle, which reads the speed already stored in the
 * velocity and adds to the position already there, so both must be filled in beforehand. The order
 * of random draws is part of the result: changing it changes what a given seed produces.
 */
#include "Runtime/ParticleSystem/ShapeModule.h"

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Strips/TriangleStrips.h"
#include "Runtime/Geometry/Triangle.h"
#include "Runtime/ParticleSystem/ParticleArrays.h"
#include "Runtime/ParticleSystem/ParticleLanes.h"
#include "Runtime/Math/RandomSampling.h"

#include <algorithm>
#include <cmath>

uint32_t& ShapeModuleSeedCounter()
{
    static uint32_t counter = 4919;
    return counter;
}

// The generator's seed of 0 and the null mesh hold only until Prepare replaces them.
ShapeModule::ShapeModule()
    : ParticleSystemModule(true), type(kShapeCone), radius(1.0f), angle(25.0f), boxX(1.0f), boxY(1.0f), boxZ(1.0f),
      placementMode(0), randomDirection(false), m_Random(0), m_ResolvedMesh(nullptr), m_Triangles(kMemParticles),
      m_TotalArea(0.0f)
{
}

// Clamps only the fields the current type uses; the others keep their values. The type comes first
// because the later tests depend on it.
void ShapeModule::CheckConsistency()
{
    type = std::min(std::max(type, int32_t(kShapeSphere)), int32_t(kShapeMesh));
    if (type == kShapeMesh)
        placementMode = std::min(std::max(placementMode, 0), 2);
    // Relies on the enum order: values 0 to 3 are the spheres and hemispheres. Written as a
    // comparison, it also turns a radius that is no number into 0.01.
    if (type <= kShapeHemisphereShell)
        radius = radius > 0.01f ? radius : 0.01f;
    // A cone may have radius 0, unlike a sphere: the particles then share one start point and
    // differ in direction.
    if (type == kShapeCone)
    {
        angle = std::min(std::max(angle, 0.0f), 90.0f);
        radius = radius > 0.0f ? radius : 0.0f;
    }
    if (type == kShapeBox)
    {
        boxX = boxX > 0.0f ? boxX : 0.0f;
        boxY = boxY > 0.0f ? boxY : 0.0f;
        boxZ = boxZ > 0.0f ? boxZ : 0.0f;
    }
}

void ShapeModule::SetMesh(Object& owner)
{
    // The node must leave the old mesh's list before it joins another. With no new mesh it stays
    // unlinked.
    m_MeshUser.RemoveFromList();
    m_MeshUser.SetData(&owner);
    m_ResolvedMesh = m_Mesh.Dereference();
    if (m_ResolvedMesh != nullptr)
        m_ResolvedMesh->AddObjectUser(m_MeshUser);
    RebuildTriangles();
}

void ShapeModule::RebuildTriangles()
{
    const Mesh* mesh = m_ResolvedMesh;
    // Leaves the old table in place; StartOnMesh tests the mesh before it reads the table.
    if (mesh == nullptr)
        return;
    m_Triangles.clear();
    m_TotalArea = 0.0f;
    const StrideIterator<Vector3f> positions = mesh->GetVertexData().GetPositions();
    // Comes after the clearing, so a mesh without submeshes or positions ends with an empty table
    // and zero area.
    if (mesh->GetSubMeshCount() == 0 || positions.IsNull())
        return;
    const SubMesh& subMesh = mesh->GetSubMesh(0);
    const uint16_t* indices = mesh->GetSubMeshIndices(0);
    // Declared outside the strip branch because indices may point into it until the loop below is
    // done.
    dynamic_array<uint16_t> list(kMemGeometryTemp);
    int count = static_cast<int>(subMesh.triangleCount);
    if (subMesh.isTriStrip != 0)
    {
        count = CountTrianglesInStrip(indices, static_cast<int>(subMesh.indexCount));
        list.resize_uninitialized(static_cast<size_t>(count) * 3);
        if (count > 0)
            ConvertStripToTriangles(indices, static_cast<int>(subMesh.indexCount), list.data());
        indices = list.data();
    }
    // The entries start uninitialized; the loop fills in the indices and area of each.
    m_Triangles.resize_uninitialized(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
    {
        ShapeTriangle& triangle = m_Triangles[i];
        for (int k = 0; k < 3; ++k)
            triangle.indices[k] = indices[i * 3 + k];
        triangle.area = TriangleArea(positions[triangle.indices[0]], positions[triangle.indices[1]],
                                     positions[triangle.indices[2]]);
        m_TotalArea += triangle.area;
    }
    // Most draws land on the large triangles at the front.
    std::sort(m_Triangles.begin(), m_Triangles.end(),
              [](const ShapeTriangle& a, const ShapeTriangle& b) { return a.area > b.area; });
}

void ShapeModule::Prepare(Object& owner, int32_t randomSeed)
{
    SetMesh(owner);
    // Negative seeds wrap to large unsigned values and stay distinct.
    uint32_t seed = static_cast<uint32_t>(randomSeed);
    if (randomSeed == 0)
        seed = ++ShapeModuleSeedCounter();
    // Start does not seed again, so successive emissions continue one sequence.
    m_Random.SetSeed(seed);
}

// Inline: the shapes' loops call it per particle.
inline void ShapeModule::PlaceParticle(ParticleArrays& particles, size_t i, const Matrix4x4f& matrix, const Vector3f& p,
                                Vector3f d)
{
    // These draws come after the shape's own, so turning the option on shifts the sequence for the
    // particles that follow.
    if (randomDirection)
        d = RandomPointOnUnitSphere(m_Random);
    // A zero direction, as from a mesh without normals, stays zero and stops the particle.
    d = NormalizeSafe(d);
    // Must be read before the next line overwrites the velocity; of the old velocity only this
    // length survives.
    const float speed = Magnitude(particles.velocity[i]);
    particles.velocity[i] = matrix.MultiplyVector3(d * speed);
    const Vector3f placed = matrix.MultiplyVector3(p);
    particles.position[i] += placed;
    if (particles.usesRotationAxis)
    {
        // An axis at right angles to the direction and to z: direction (1, 0, 0) gives (0, 1, 0).
        // It vanishes when the direction is within about 6 degrees of z, as for a box, so the
        // start point is tried next, and then plain up.
        Vector3f axis = Cross(-d, Vector3f(0, 0, 1));
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Cross(-placed, Vector3f(0, 0, 1));
        if (SqrMagnitude(axis) <= 0.01f)
            axis = Vector3f(0, 1, 0);
        particles.rotationAxis[i] = Normalize(axis);
    }
}

void ShapeModule::Start(ParticleArrays& particles, const Matrix4x4f& matrix, size_t first)
{
    if (type == kShapeMesh)
    {
        StartOnMesh(particles, matrix, first);
        return;
    }
    const float radians = angle * 0.017453292f;
    const float sinAngle = std::sin(radians);
    const float cosAngle = std::cos(radians);
    const size_t count = particles.array_size();
    // Lanes take whole groups of four and the loop below the rest: with first 5 and 15 particles,
    // 5 to 12 go in lanes, and 13 and 14 follow here.
    const size_t placed = type == kShapeCone ? StartConeInLanes(particles, matrix, first, sinAngle, cosAngle) : first;
    for (size_t i = placed; i < count; ++i)
    {
        Vector3f p, d;
        switch (type)
        {
        case kShapeSphere:
        case kShapeHemisphere:
            p = radius * RandomPointInsideUnitSphere(m_Random);
            // Mirroring the lower half upwards needs no second draw and keeps the distribution
            // even.
            if (type == kShapeHemisphere)
                p.z = std::fabs(p.z);
            // Outwards from the centre; the length does not matter, since PlaceParticle normalizes
            // it.
            d = p;
            break;
        case kShapeSphereShell:
        case kShapeHemisphereShell:
            p = radius * RandomPointOnUnitSphere(m_Random);
            if (type == kShapeHemisphereShell)
                p.z = std::fabs(p.z);
            d = p;
            break;
        case kShapeCone:
        {
            // Position first, then direction: StartConeInLanes draws in the same order, and the
            // two must stay in step.
            const Vector2f c = RandomPointInsideUnitCircle(m_Random);
            const Vector2f e = RandomPointInsideUnitCircle(m_Random);
            p = Vector3f(radius * c.x, radius * c.y, 0.0f);
            // The rim of the circle gives the full angle, points inside it less. At 30 degrees, e
            // = (1, 0) leans 30 degrees from the axis and e = (0.5, 0) about 16.
            d = Vector3f(sinAngle * e.x, sinAngle * e.y, cosAngle);
            break;
        }
        default:
            p = RandomVectorInRange(m_Random, Vector3f(boxX * 0.5f, boxY * 0.5f, boxZ * 0.5f));
            d = Vector3f(0, 0, 1);
            break;
        }
        PlaceParticle(particles, i, matrix, p, d);
    }
}

// The cone's placement four particles at a time, where each particle's
// direction is its own: the draws, sines and cosines one particle after
// another in the scalar order, the rest lane for lane the operations of
// RandomPointInsideUnitCircle and PlaceParticle. Returns the end of the
// placed ones.
size_t ShapeModule::StartConeInLanes(ParticleArrays& particles, const Matrix4x4f& matrix, size_t first,
                                     float sinAngle, float cosAngle)
{
    // Random directions and rotation axes are handled only by PlaceParticle; returning first
    // leaves all particles to the scalar loop.
    if (randomDirection || particles.usesRotationAxis)
        return first;
    const size_t end = first + (particles.array_size() - first) / 4 * 4;
    const FourLanes one = Broadcast(1.0f), zero = Broadcast(0.0f), spread = Broadcast(sinAngle);
    const FourLanes height = Broadcast(cosAngle), scale = Broadcast(radius), epsilon = Broadcast(Vector3f::epsilon);
    for (size_t i = first; i < end; i += 4)
    {
        float cosines[2][4], sines[2][4], draws[2][4];
        // Particle by particle, circle by circle, angle before radius. Filling one array at a time
        // would hand the same random numbers to different particles.
        for (int k = 0; k < 4; ++k)
            for (int circle = 0; circle < 2; ++circle)
            {
                const float a = RandomInRange(m_Random, 0.0f, 6.2831855f);
                cosines[circle][k] = std::cos(a);
                sines[circle][k] = std::sin(a);
                draws[circle][k] = m_Random.GetFloat();
            }
        // The square root spreads points evenly over the disc's area: a draw of 0.75 gives radius
        // 0.5, and a quarter of the area lies within that.
        const FourLanes inner = SquareRoot(one - LoadLanes(draws[0])), outer = SquareRoot(one - LoadLanes(draws[1]));
        const LaneVectors p{scale * (LoadLanes(cosines[0]) * inner), scale * (LoadLanes(sines[0]) * inner), zero};
        const LaneVectors d{spread * (LoadLanes(cosines[1]) * outer), spread * (LoadLanes(sines[1]) * outer), height};
        // NormalizeSafe: a length of epsilon or less gives zero.
        const FourLanes length = SquareRoot(d.x * d.x + d.y * d.y + d.z * d.z);
        // The divisions run in all four lanes; Select then drops the results of those too short to
        // divide by.
        const FourMasks longEnough = length > epsilon;
        const LaneVectors unit{Select(longEnough, d.x / length, zero), Select(longEnough, d.y / length, zero),
                               Select(longEnough, d.z / length, zero)};
        const LaneVectors v = LoadVectors(particles.velocity.data() + i);
        const FourLanes speed = SquareRoot(v.x * v.x + v.y * v.y + v.z * v.z);
        StoreVectors(particles.velocity.data() + i,
                     MultiplyVectors(matrix, LaneVectors{unit.x * speed, unit.y * speed, unit.z * speed}));
        StoreVectors(particles.position.data() + i,
                     LoadVectors(particles.position.data() + i) + MultiplyVectors(matrix, p));
    }
    return end;
}

namespace
{
ColorRGBA32 BlendColors(const ColorRGBA32 c[3], const Vector3f& w)
{
    auto channel = [&](int k) {
        const float value = ((&c[0].r)[k] * w.x + (&c[1].r)[k] * w.y + (&c[2].r)[k] * w.z) / 255.0f;
        return static_cast<uint8_t>(std::min(std::max(value, 0.0f), 1.0f) * 255.0f + 0.5f);
    };
    return ColorRGBA32(channel(0), channel(1), channel(2), channel(3));
}
} // namespace

void ShapeModule::StartOnMesh(ParticleArrays& particles, const Matrix4x4f& matrix, size_t first)
{
    const Mesh* mesh = m_ResolvedMesh;
    // The particles then keep the position, velocity and colour they came with.
    if (mesh == nullptr || mesh->GetVertexCount() == 0)
        return;
    const VertexData& vertices = mesh->GetVertexData();
    const StrideIterator<Vector3f> positions = vertices.GetPositions();
    const StrideIterator<Vector3f> normals = vertices.GetNormals();
    const StrideIterator<ColorRGBA32> colors = vertices.GetColors();
    const ColorRGBA32 white(255, 255, 255, 255);
    const int vertexCount = static_cast<int>(mesh->GetVertexCount());
    const size_t count = particles.array_size();
    for (size_t i = first; i < count; ++i)
    {
        Vector3f p, normal(0, 0, 0);
        ColorRGBA32 color = white;
        if (placementMode == 0 || m_Triangles.empty())
        {
            // An empty table counts as a missing mesh for edges and triangles.
            if (placementMode != 0)
                return;
            const int k = RandomRangeInt(m_Random, 0, vertexCount);
            p = positions[k];
            if (!normals.IsNull())
                normal = normals[k];
            if (!colors.IsNull())
                color = colors[k];
        }
        else
        {
            // Picks a triangle in proportion to its area. With areas 6, 3 and 1, a draw of 0.25
            // gives the target 7.5; the running sums are 6, then 9, so the second is chosen.
            const float target = (1.0f - Rand::GetFloatFromInt(m_Random.Get())) * m_TotalArea;
            // The total was summed before sorting, so rounding can leave the running sum just
            // below the target; the largest triangle then stands.
            const ShapeTriangle* chosen = &m_Triangles[0];
            float sum = 0.0f;
            for (const ShapeTriangle& triangle : m_Triangles)
            {
                sum += triangle.area;
                if (sum >= target)
                {
                    chosen = &triangle;
                    break;
                }
            }
            // In edge mode too the triangle is picked by area, not by the length of its edges.
            const Vector3f w = placementMode == 1 ? RandomBarycentricOnEdge(m_Random) : RandomBarycentric(m_Random);
            const uint16_t* v = chosen->indices;
            p = w.x * positions[v[0]] + w.y * positions[v[1]] + w.z * positions[v[2]];
            // The blend can be shorter than 1; PlaceParticle restores the length.
            if (!normals.IsNull())
                normal = w.x * normals[v[0]] + w.y * normals[v[1]] + w.z * normals[v[2]];
            if (!colors.IsNull())
            {
                const ColorRGBA32 corners[3] = {colors[v[0]], colors[v[1]], colors[v[2]]};
                color = BlendColors(corners, w);
            }
        }
        PlaceParticle(particles, i, matrix, p, normal);
        // Tints the existing colour: 200 times 128 / 255 gives 100, rounded down. The products are
        // computed as int, so they do not overflow, and white changes nothing.
        const ColorRGBA32 start = particles.color[i];
        particles.color[i] = ColorRGBA32(uint8_t(start.r * color.r / 255), uint8_t(start.g * color.g / 255),
                                         uint8_t(start.b * color.b / 255), uint8_t(start.a * color.a / 255));
    }
}
