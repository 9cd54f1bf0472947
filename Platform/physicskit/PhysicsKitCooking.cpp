/*
 * Turns a caller's loose, strided mesh arrays into the packed binary layout of
 * PhysicsKitCookedForm and writes it to a stream. Each cooker runs the same path: validate the
 * description, copy points and indices into its own vectors with the helpers, do every check that
 * can fail, and then write magic, version, counts and data in the order the layout gives. Because
 * writing starts after the last failure exit, a false result leaves the stream untouched. The
 * caller's arrays are read, not changed, and no state is kept between calls.
 */
#include "Platform/physicskit/PhysicsKitCooking.h"

#include "Platform/physicskit/PhysicsKitClothDescriptions.h"
#include "Platform/physicskit/PhysicsKitCookedForm.h"
#include "Platform/physicskit/PhysicsKitStream.h"

#include <LinearMath/btConvexHullComputer.h>

#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace
{
// Steps to the triangle by the caller's stride and widens 16-bit indices, so both forms compare
// alike with the point count. The copy by memcpy matters: an arbitrary stride may leave an index
// unaligned, where a direct load through a cast pointer would be undefined.
uint32_t ReadIndex(const TriangleMeshDescription& d, uint32_t triangle, int corner)
{
    const uint8_t* t = static_cast<const uint8_t*>(d.triangles) + (size_t)triangle * d.triangleStrideBytes;
    if (d.flags & kMesh16BitIndices)
    {
        uint16_t index;
        std::memcpy(&index, t + corner * 2, sizeof(index));
        return index;
    }
    uint32_t index;
    std::memcpy(&index, t + corner * 4, sizeof(index));
    return index;
}

// Drops whatever lies between the points: with a stride of 32, bytes 0 to 11 of each 32 are kept.
// The result is the tight 12-byte spacing the cooked form and the hull computer below expect.
void GatherPoints(const void* points, uint32_t count, uint32_t stride, std::vector<float>& out)
{
    out.resize((size_t)count * 3);
    const uint8_t* p = static_cast<const uint8_t*>(points);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(&out[(size_t)i * 3], p + (size_t)i * stride, 3 * sizeof(float));
}

void WriteUInt32(PhysicsKitStream& stream, uint32_t value)
{
    stream.Write(&value, sizeof(value));
}
} // namespace

TriangleMeshDescription::TriangleMeshDescription()
    : numVertices(0), numTriangles(0), pointStrideBytes(0), triangleStrideBytes(0), points(nullptr),
      triangles(nullptr), flags(0)
{
}

bool TriangleMeshDescription::IsValid() const
{
    if (numVertices == 0 || numTriangles == 0 || points == nullptr || triangles == nullptr)
        return false;
    if (numVertices > PhysicsKitCookedForm::kMaxPoints || pointStrideBytes < 12)
        return false;
    // The least stride is one whole triangle: three 2-byte indices make 6 bytes, three 4-byte ones
    // 12.
    return triangleStrideBytes >= ((flags & kMesh16BitIndices) ? 6u : 12u);
}

ConvexMeshDescription::ConvexMeshDescription()
    : numVertices(0), numTriangles(0), pointStrideBytes(0), triangleStrideBytes(0), points(nullptr),
      triangles(nullptr), flags(0)
{
}

bool ConvexMeshDescription::IsValid() const
{
    return numVertices > 0 && numVertices <= PhysicsKitCookedForm::kMaxPoints && points != nullptr &&
           pointStrideBytes >= 12;
}

bool CookTriangleMesh(const TriangleMeshDescription& description, PhysicsKitStream& stream)
{
    if (!description.IsValid())
        return false;
    std::vector<uint16_t> indices((size_t)description.numTriangles * 3);
    const bool flip = (description.flags & kMeshFlipNormals) != 0;
    for (uint32_t t = 0; t < description.numTriangles; ++t)
        for (int corner = 0; corner < 3; ++corner)
        {
            const uint32_t index = ReadIndex(description, t, corner);
            if (index >= description.numVertices)
                return false;
            // Flipping swaps the second and third corner: the same triangle,
            // wound the other way.
            const int stored = flip && corner > 0 ? 3 - corner : corner;
            // The narrowing loses nothing: IsValid caps the points at 65,535, so an index that
            // passed the test above is at most 65,534.
            indices[(size_t)t * 3 + stored] = (uint16_t)index;
        }
    std::vector<float> points;
    GatherPoints(description.points, description.numVertices, description.pointStrideBytes, points);

    stream.Write(PhysicsKitCookedForm::kTriangleMagic, 4);
    WriteUInt32(stream, PhysicsKitCookedForm::kVersion);
    WriteUInt32(stream, description.numVertices);
    WriteUInt32(stream, description.numTriangles);
    stream.Write(points.data(), points.size() * sizeof(float));
    stream.Write(indices.data(), indices.size() * sizeof(uint16_t));
    return true;
}

bool CookConvexMesh(const ConvexMeshDescription& description, PhysicsKitStream& stream)
{
    if (!description.IsValid())
        return false;
    std::vector<float> points;
    GatherPoints(description.points, description.numVertices, description.pointStrideBytes, points);
    if (description.flags & kConvexComputeConvex)
    {
        btConvexHullComputer hull;
        // The two zeros ask for no shrinking of the hull. A negative result or an empty vertex
        // list means no hull, and returning here keeps the stream empty of a half-written mesh.
        if (hull.compute(points.data(), 3 * (int)sizeof(float), (int)description.numVertices, 0.0f, 0.0f) < 0.0f ||
            hull.vertices.size() == 0)
            return false;
        // The hull's vertices replace the input, so the count written below comes from points and
        // not from numVertices; a cube with a point inside it goes from 9 points to 8.
        points.resize((size_t)hull.vertices.size() * 3);
        for (int i = 0; i < hull.vertices.size(); ++i)
            for (int k = 0; k < 3; ++k)
                points[(size_t)i * 3 + k] = hull.vertices[i][k];
    }

    stream.Write(PhysicsKitCookedForm::kConvexMagic, 4);
    WriteUInt32(stream, PhysicsKitCookedForm::kVersion);
    WriteUInt32(stream, (uint32_t)(points.size() / 3));
    stream.Write(points.data(), points.size() * sizeof(float));
    return true;
}

bool CookClothMesh(const PhysicsKitClothMeshDesc& description, PhysicsKitStream& stream)
{
    if (!description.IsValid())
        return false;
    // Serves just to let ReadIndex walk the cloth's triangles. Its points stay null, so its own
    // IsValid would refuse it; the cloth description has been checked instead.
    TriangleMeshDescription triangles;
    triangles.numVertices = description.numVertices;
    triangles.triangles = description.triangles;
    triangles.triangleStrideBytes = description.triangleStrideBytes;
    triangles.flags = (description.flags & kClothMesh16BitIndices) ? kMesh16BitIndices : 0;
    std::vector<float> input;
    GatherPoints(description.points, description.numVertices, description.pointStrideBytes, input);

    std::map<std::tuple<float, float, float>, uint32_t> welded;
    std::vector<uint32_t> remap(description.numVertices);
    std::vector<float> points;
    for (uint32_t i = 0; i < description.numVertices; ++i)
    {
        const std::tuple<float, float, float> key(input[(size_t)i * 3], input[(size_t)i * 3 + 1], input[(size_t)i * 3 + 2]);
        // The candidate index is the next free one, and emplace keeps the older entry when the
        // place is already known. Points A, B, A give remap 0, 1, 0 and two stored points.
        auto found = welded.emplace(key, (uint32_t)(points.size() / 3));
        if (found.second)
            points.insert(points.end(), input.begin() + (long)i * 3, input.begin() + (long)i * 3 + 3);
        remap[i] = found.first->second;
    }
    const uint32_t pointCount = (uint32_t)(points.size() / 3);
    const bool tearable = (description.flags & kClothMeshTearable) != 0;
    // The limits apply after welding, so a larger input may still pass. 65,536 points fit 16 bits
    // because the highest index is 65,535.
    if (pointCount > PhysicsKitCookedForm::kMaxClothPoints ||
        (tearable && pointCount > PhysicsKitCookedForm::kMaxTearableClothPoints))
        return false;
    std::vector<uint16_t> indices((size_t)description.numTriangles * 3);
    for (uint32_t t = 0; t < description.numTriangles; ++t)
        for (int corner = 0; corner < 3; ++corner)
        {
            const uint32_t index = ReadIndex(triangles, t, corner);
            // Checked against the input count, since the index still refers to the caller's points
            // and is about to subscript remap, which has that many entries.
            if (index >= description.numVertices)
                return false;
            indices[(size_t)t * 3 + corner] = (uint16_t)remap[index];
        }

    stream.Write(PhysicsKitCookedForm::kClothMagic, 4);
    WriteUInt32(stream, PhysicsKitCookedForm::kVersion);
    WriteUInt32(stream, pointCount);
    WriteUInt32(stream, description.numTriangles);
    WriteUInt32(stream, tearable ? (uint32_t)kClothMeshTearable : 0u);
    stream.Write(points.data(), points.size() * sizeof(float));
    stream.Write(indices.data(), indices.size() * sizeof(uint16_t));
    return true;
}
