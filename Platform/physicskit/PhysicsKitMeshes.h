#pragma once
// The kit's collision meshes, made by PhysicsSDK from cooked streams and
// released through it: a triangle mesh (Bullet's bounding-volume tree over
// the cooked triangles) and a convex mesh (Bullet's hull of the cooked
// points). Each owns its data. A CCD skeleton is the small closed mesh a
// body's shape sweeps with; the kit keeps its points and triangles. Main
// thread.

#include <cstdint>
#include <utility>
#include <vector>

class btBvhTriangleMeshShape;
class btConvexHullShape;
class btTriangleIndexVertexArray;

// What both kinds share, so a caller can hold either.
class PhysicsKitMesh
{
public:
    virtual ~PhysicsKitMesh();
    virtual bool IsConvex() const = 0;
};

class PhysicsKitTriangleMesh : public PhysicsKitMesh
{
public:
    // Takes the cooked points (x, y, z each) and index triples.
    PhysicsKitTriangleMesh(std::vector<float> points, std::vector<uint16_t> indices);
    ~PhysicsKitTriangleMesh() override;
    PhysicsKitTriangleMesh(const PhysicsKitTriangleMesh&) = delete;
    PhysicsKitTriangleMesh& operator=(const PhysicsKitTriangleMesh&) = delete;
    bool IsConvex() const override { return false; }

    uint32_t GetPointCount() const { return (uint32_t)(m_Points.size() / 3); }
    uint32_t GetTriangleCount() const { return (uint32_t)(m_Indices.size() / 3); }
    const float* GetPoints() const { return m_Points.data(); }
    const uint16_t* GetTriangles() const { return m_Indices.data(); }
    // The shape to place in a collision world; each kit shape on the mesh
    // makes its own that shares the mesh's points and tree.
    btBvhTriangleMeshShape* GetShape() const { return m_Shape; }
    btBvhTriangleMeshShape* MakeShapeSharingTree() const;

private:
    std::vector<float> m_Points;
    std::vector<uint16_t> m_Indices;
    btTriangleIndexVertexArray* m_MeshInterface;
    btBvhTriangleMeshShape* m_Shape;
};

class PhysicsKitConvexMesh : public PhysicsKitMesh
{
public:
    explicit PhysicsKitConvexMesh(std::vector<float> points);
    ~PhysicsKitConvexMesh() override;
    PhysicsKitConvexMesh(const PhysicsKitConvexMesh&) = delete;
    PhysicsKitConvexMesh& operator=(const PhysicsKitConvexMesh&) = delete;
    bool IsConvex() const override { return true; }

    uint32_t GetPointCount() const { return (uint32_t)(m_Points.size() / 3); }
    const float* GetPoints() const { return m_Points.data(); }
    btConvexHullShape* GetShape() const { return m_Shape; }
    // The hull's volume (0 for a flat hull). [Units: m^3]
    float GetVolume() const { return m_Volume; }

private:
    std::vector<float> m_Points;
    btConvexHullShape* m_Shape;
    float m_Volume;
};

class PhysicsKitCCDSkeleton
{
public:
    PhysicsKitCCDSkeleton(std::vector<float> points, std::vector<uint32_t> triangles)
        : m_Points(std::move(points)), m_Triangles(std::move(triangles))
    {
    }
    uint32_t GetPointCount() const { return (uint32_t)(m_Points.size() / 3); }
    uint32_t GetTriangleCount() const { return (uint32_t)(m_Triangles.size() / 3); }
    const float* GetPoints() const { return m_Points.data(); }
    const uint32_t* GetTriangles() const { return m_Triangles.data(); }

private:
    std::vector<float> m_Points;
    std::vector<uint32_t> m_Triangles;
};
