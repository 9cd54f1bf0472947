#pragma once
// The kit's cookers: a triangle mesh or a point cloud described by the
// caller is checked and written into a stream in the kit's cooked form, which
// PhysicsSDK turns into a kit mesh. Cooked triangle meshes hold their points
// (3 floats each) and triangles as 16-bit index triples, windings reversed
// when the description asks to flip normals; cooked convex meshes hold their
// hull points; cooked cloth meshes hold their welded points, 16-bit triangles
// and whether they may tear. Any thread; no shared state.

#include <cstdint>

class PhysicsKitStream;
struct PhysicsKitClothMeshDesc;

enum MeshDescriptionFlags
{
    kMeshFlipNormals = 1 << 0,  // triangles: reverse every winding
    kMesh16BitIndices = 1 << 1, // triangles: indices are uint16, else uint32
};

enum ConvexDescriptionFlags
{
    kConvexComputeConvex = 1 << 0, // keep only the hull's points
};

struct TriangleMeshDescription
{
    uint32_t numVertices;
    uint32_t numTriangles;
    uint32_t pointStrideBytes;    // [Limit: >= 12]
    uint32_t triangleStrideBytes; // [Limit: >= 6 with 16-bit indices, else >= 12]
    const void* points;           // numVertices points of 3 floats
    const void* triangles;        // numTriangles index triples
    uint32_t flags;               // MeshDescriptionFlags

    // The kit's defaults: no points or triangles, strides 0, no flags.
    TriangleMeshDescription();
    bool IsValid() const;
};

struct ConvexMeshDescription
{
    uint32_t numVertices;
    uint32_t numTriangles;        // 0: the hull is made from the points
    uint32_t pointStrideBytes;    // [Limit: >= 12]
    uint32_t triangleStrideBytes; // 0
    const void* points;
    const void* triangles;
    uint32_t flags;               // ConvexDescriptionFlags

    ConvexMeshDescription();
    bool IsValid() const;
};

// False, with nothing written, for a description that is not valid: no
// points or triangles, too small a stride, an index past the points, more
// than 65,535 points.
bool CookTriangleMesh(const TriangleMeshDescription& description, PhysicsKitStream& stream);
// False, with nothing written, for an invalid description or points that
// give no hull.
bool CookConvexMesh(const ConvexMeshDescription& description, PhysicsKitStream& stream);
// Points at exactly the same place are welded into the first of them, in
// order of first appearance. False, with nothing written, for a description
// that is not valid, more than 65,536 welded points, or a tearable mesh of
// more than 32,768.
bool CookClothMesh(const PhysicsKitClothMeshDesc& description, PhysicsKitStream& stream);
