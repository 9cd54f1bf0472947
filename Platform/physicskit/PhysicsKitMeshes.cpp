/*
 * Builds the Bullet shapes behind the cooked meshes. A triangle mesh points Bullet at its own
 * vectors, so the vectors, the interface and every shape made from them depend on the mesh staying
 * alive. A convex mesh makes a hull shape and measures its volume once, at construction.
 */
#include "Platform/physicskit/PhysicsKitMeshes.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <cmath>
#include <utility>

PhysicsKitMesh::~PhysicsKitMesh() {}

PhysicsKitTriangleMesh::PhysicsKitTriangleMesh(std::vector<float> points, std::vector<uint16_t> indices)
    : m_Points(std::move(points)), m_Indices(std::move(indices)), m_MeshInterface(nullptr), m_Shape(nullptr)
{
    btIndexedMesh part;
    part.m_numTriangles = (int)GetTriangleCount();
    // Bullet keeps this address and the vertex address below instead of copying, so neither vector
    // may be resized afterwards.
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Indices.data());
    part.m_triangleIndexStride = 3 * (int)sizeof(uint16_t);
    part.m_numVertices = (int)GetPointCount();
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Points.data());
    part.m_vertexStride = 3 * (int)sizeof(float);
    part.m_vertexType = PHY_FLOAT;
    m_MeshInterface = new btTriangleIndexVertexArray();
    // The index type has to match the 16-bit indices; Bullet would otherwise read them as 32-bit
    // integers.
    m_MeshInterface->addIndexedMesh(part, PHY_SHORT);
    m_Shape = new btBvhTriangleMeshShape(m_MeshInterface, true);
}

PhysicsKitTriangleMesh::~PhysicsKitTriangleMesh()
{
    // The shape refers to the interface, so it goes first.
    delete m_Shape;
    delete m_MeshInterface;
}

btBvhTriangleMeshShape* PhysicsKitTriangleMesh::MakeShapeSharingTree() const
{
    // The last argument skips building a tree. The shape borrows this mesh's tree and does not
    // free it; the caller owns the shape and must delete it before the mesh.
    btBvhTriangleMeshShape* shape = new btBvhTriangleMeshShape(m_MeshInterface, true, false);
    shape->setOptimizedBvh(m_Shape->getOptimizedBvh());
    return shape;
}

namespace
{
// Tetrahedra from the first point over every face of the hull.
float HullVolume(const float* points, int count)
{
    btConvexHullComputer hull;
    if (hull.compute(points, 3 * (int)sizeof(float), count, 0.0f, 0.0f) < 0.0f)
        return 0.0f;
    if (hull.vertices.size() < 4)
        return 0.0f;
    const btVector3 apex = hull.vertices[0];
    btScalar volume = 0.0f;
    for (int f = 0; f < hull.faces.size(); ++f)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btVector3 a = hull.vertices[first->getSourceVertex()];
        const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
        btVector3 b = hull.vertices[edge->getSourceVertex()];
        for (edge = edge->getNextEdgeOfFace(); edge != first; edge = edge->getNextEdgeOfFace())
        {
            const btVector3 c = hull.vertices[edge->getSourceVertex()];
            // Each face is cut into a fan of triangles from a. For a unit cube, the three faces at
            // the apex add 0 and the other three add two tetrahedra of 1/6 each, giving 1.
            volume += (a - apex).dot((b - apex).cross(c - apex)) / 6.0f;
            b = c;
        }
    }
    // The sign depends only on which way the faces wind.
    return std::fabs((float)volume);
}
} // namespace

PhysicsKitConvexMesh::PhysicsKitConvexMesh(std::vector<float> points)
    : m_Points(std::move(points)), m_Shape(nullptr), m_Volume(0.0f)
{
    m_Shape = new btConvexHullShape(m_Points.data(), (int)GetPointCount(), 3 * (int)sizeof(float));
    m_Volume = HullVolume(m_Points.data(), (int)GetPointCount());
}

PhysicsKitConvexMesh::~PhysicsKitConvexMesh()
{
    delete m_Shape;
}
