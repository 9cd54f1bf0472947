#pragma once
// The index range of one submesh: a plain record of the device's, which
// meshes and renderers name too.

#include "Runtime/Geometry/AABB.h"

#include <cstdint>

// One submesh: a range of the mesh's 16-bit index buffer drawn as a triangle
// list or as one strip. Submeshes lie back to back in submesh order.
struct SubMesh
{
    uint32_t firstByte;     // offset of the first index in the index buffer
    uint32_t indexCount;
    uint32_t isTriStrip;    // non-zero: one triangle strip
    uint32_t triangleCount; // non-degenerate triangles
    uint32_t firstVertex;   // smallest index used
    uint32_t vertexCount;   // largest index used - smallest + 1; 0 without indices
    AABB localAABB;         // box of the vertices its indices use

    SubMesh() : firstByte(0), indexCount(0), isTriStrip(0), triangleCount(0), firstVertex(0), vertexCount(0) {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        transfer.Transfer(isTriStrip, "isTriStrip");
        transfer.Transfer(triangleCount, "triangleCount");
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(localAABB, "localAABB");
    }
    static const char* GetTypeString() { return "SubMesh"; }
};
