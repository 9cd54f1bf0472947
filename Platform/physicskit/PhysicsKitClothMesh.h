#pragma once
// A cooked cloth mesh, made by PhysicsSDK::createClothMesh from a stream the
// cloth-mesh cooker wrote and released through releaseClothMesh: welded
// points (x, y, z each), 16-bit index triples and whether cloths made from it
// may tear. Cloths keep a reference to it while they live. Main thread.

#include <cstdint>
#include <utility>
#include <vector>

class PhysicsKitClothMesh
{
public:
    PhysicsKitClothMesh(std::vector<float> points, std::vector<uint16_t> indices, bool tearable)
        : m_Points(std::move(points)), m_Indices(std::move(indices)), m_Tearable(tearable), m_ReferenceCount(0)
    {
    }
    uint32_t GetPointCount() const { return (uint32_t)(m_Points.size() / 3); }
    uint32_t GetTriangleCount() const { return (uint32_t)(m_Indices.size() / 3); }
    const float* GetPoints() const { return m_Points.data(); }
    const uint16_t* GetTriangles() const { return m_Indices.data(); }
    bool IsTearable() const { return m_Tearable; }
    // Cloths made from the mesh and not yet released.
    int getReferenceCount() const { return m_ReferenceCount; }
    void AddReference() { ++m_ReferenceCount; }
    void RemoveReference() { --m_ReferenceCount; }

private:
    std::vector<float> m_Points;
    std::vector<uint16_t> m_Indices;
    bool m_Tearable;
    int m_ReferenceCount;
};
