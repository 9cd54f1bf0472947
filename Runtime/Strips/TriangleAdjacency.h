#pragma once
// Which triangle of a list borders which: per face its three vertex
// references and, per edge, the neighbouring face across it. Edge e of a face
// is 0 = {r0, r1}, 1 = {r0, r2}, 2 = {r1, r2}. A link holds the neighbour's
// face index in its low 30 bits and the neighbour's own number for the
// shared edge in its top 2 bits; kNoLink means no neighbour.

#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

struct AdjacentTriangle
{
    uint32_t ref[3];
    uint32_t link[3];
};

class TriangleAdjacency
{
public:
    enum : uint32_t
    {
        kNoLink = 0xFFFFFFFFu,
        kFaceMask = 0x3FFFFFFFu,
    };
    enum : uint8_t
    {
        kNoEdge = 255
    };

    TriangleAdjacency();

    // Builds the faces of faceCount triangles (three indices each) and links
    // them. False for an edge shared by three or more faces, or no memory.
    bool Init(const uint32_t* indices, uint32_t faceCount);

    uint32_t GetFaceCount() const { return (uint32_t)m_Faces.size(); }
    const AdjacentTriangle& GetFace(uint32_t face) const { return m_Faces[face]; }

    // The face's third vertex beside the pair (either order); kNoLink when
    // the face does not hold both.
    uint32_t OppositeVertex(uint32_t face, uint32_t a, uint32_t b) const;
    // The face's edge numbered as in its links that runs a -> b (b -> a with
    // parity 1): 0 for r0 -> r1, 1 for r2 -> r0, 2 for r1 -> r2; kNoEdge
    // when the face does not hold that directed edge.
    uint8_t FindWoundEdge(uint32_t face, uint32_t a, uint32_t b, int parity) const;
    // The face's edge between a and b in either direction, or kNoEdge.
    uint8_t FindEdge(uint32_t face, uint32_t a, uint32_t b) const;

private:
    struct Edge
    {
        uint32_t smaller;
        uint32_t larger;
        uint32_t face;
    };

    void AddTriangle(uint32_t face, uint32_t r0, uint32_t r1, uint32_t r2);
    bool BuildLinks();
    bool LinkFaces(uint32_t f0, uint32_t f1, uint32_t a, uint32_t b);

    dynamic_array<AdjacentTriangle> m_Faces;
    dynamic_array<Edge> m_Edges;
};
