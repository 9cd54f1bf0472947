#include "Platform/physicskit/PhysicsKitMeshes.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <utility>

PhysicsKitMesh::~PhysicsKitMesh() {}

PhysicsKitTriangleMesh::PhysicsKitTriangleMesh(std::vector<float> points, std::vector<uint16_t> indices)
    : m_Points(std::move(points)), m_Indices(std::move(indices)), m_MeshInterface(nullptr), m_Shape(nullptr)
{
    btIndexedMesh part;
    part.m_numTriangles = (int)GetTriangleCount();
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Indices.data());
    part.m_triangleIndexStride = 3 * (int)sizeof(uint16_t);
    part.m_numVertices = (int)GetPointCount();
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Points.data());
    part.m_vertexStride = 3 * (int)sizeof(float);
    part.m_vertexType = PHY_FLOAT;
    m_MeshInterface = new btTriangleIndexVertexArray();
    m_MeshInterface->addIndexedMesh(part, PHY_SHORT);
    m_Shape = new btBvhTriangleMeshShape(m_MeshInterface, true);
}

PhysicsKitTriangleMesh::~PhysicsKitTriangleMesh()
{
    delete m_Shape;
    delete m_MeshInterface;
}

PhysicsKitConvexMesh::PhysicsKitConvexMesh(std::vector<float> points) : m_Points(std::move(points)), m_Shape(nullptr)
{
    m_Shape = new btConvexHullShape(m_Points.data(), (int)GetPointCount(), 3 * (int)sizeof(float));
}

PhysicsKitConvexMesh::~PhysicsKitConvexMesh()
{
    delete m_Shape;
}
