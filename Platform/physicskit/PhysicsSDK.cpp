#include "Platform/physicskit/PhysicsSDK.h"

#include "Platform/physicskit/PhysicsKitCookedForm.h"
#include "Platform/physicskit/PhysicsKitMeshes.h"
#include "Platform/physicskit/PhysicsKitStream.h"

#include <cstring>
#include <utility>
#include <vector>

namespace
{
bool ReadHeader(PhysicsKitStream& stream, const char magic[4], uint32_t* pointCount)
{
    char readMagic[4];
    uint32_t version = 0;
    if (!stream.Read(readMagic, 4) || std::memcmp(readMagic, magic, 4) != 0)
        return false;
    if (!stream.Read(&version, sizeof(version)) || version != PhysicsKitCookedForm::kVersion)
        return false;
    return stream.Read(pointCount, sizeof(*pointCount)) && *pointCount > 0 &&
           *pointCount <= PhysicsKitCookedForm::kMaxPoints;
}

bool ReadPoints(PhysicsKitStream& stream, uint32_t count, std::vector<float>& points)
{
    points.resize((size_t)count * 3);
    return stream.Read(points.data(), points.size() * sizeof(float));
}
} // namespace

PhysicsSDK::PhysicsSDK() : m_TriangleMeshCount(0), m_ConvexMeshCount(0) {}

PhysicsSDK::~PhysicsSDK() {}

PhysicsKitTriangleMesh* PhysicsSDK::CreateTriangleMesh(PhysicsKitStream& stream)
{
    uint32_t pointCount = 0, triangleCount = 0;
    if (!ReadHeader(stream, PhysicsKitCookedForm::kTriangleMagic, &pointCount))
        return nullptr;
    if (!stream.Read(&triangleCount, sizeof(triangleCount)) || triangleCount == 0)
        return nullptr;
    std::vector<float> points;
    if (!ReadPoints(stream, pointCount, points))
        return nullptr;
    // Triangle by triangle, so a count the stream cannot hold fails on its
    // first missing triangle rather than allocating for the count.
    std::vector<uint16_t> indices;
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        uint16_t triangle[3];
        if (!stream.Read(triangle, sizeof(triangle)))
            return nullptr;
        for (uint16_t index : triangle)
        {
            if (index >= pointCount)
                return nullptr;
            indices.push_back(index);
        }
    }
    ++m_TriangleMeshCount;
    return new PhysicsKitTriangleMesh(std::move(points), std::move(indices));
}

void PhysicsSDK::ReleaseTriangleMesh(PhysicsKitTriangleMesh& mesh)
{
    --m_TriangleMeshCount;
    delete &mesh;
}

PhysicsKitConvexMesh* PhysicsSDK::CreateConvexMesh(PhysicsKitStream& stream)
{
    uint32_t pointCount = 0;
    if (!ReadHeader(stream, PhysicsKitCookedForm::kConvexMagic, &pointCount))
        return nullptr;
    std::vector<float> points;
    if (!ReadPoints(stream, pointCount, points))
        return nullptr;
    ++m_ConvexMeshCount;
    return new PhysicsKitConvexMesh(std::move(points));
}

void PhysicsSDK::ReleaseConvexMesh(PhysicsKitConvexMesh& mesh)
{
    --m_ConvexMeshCount;
    delete &mesh;
}

PhysicsSDK* GetPhysicsSDK()
{
    static PhysicsSDK sdk;
    return &sdk;
}
