#pragma once
// Builds triangle strips over a triangle adjacency: from the least connected
// untagged face it tries three starting edges, keeps the longest strip,
// tags its faces and goes on until every face is covered; then joins all
// strips into one with degenerate triangles.

#include "Runtime/Strips/BlockList.h"
#include "Runtime/Strips/TriangleAdjacency.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

#include <cstdint>

class StripBuilder
{
public:
    struct Result
    {
        uint32_t stripCount;
        const uint32_t* lengths; // stripCount entries
        const uint32_t* indices; // the strips one after another
    };

    StripBuilder();

    // The adjacency of faceCount triangles; false when it cannot be built.
    bool Init(const uint32_t* indices, uint32_t faceCount);
    // False without an adjacency or memory. On success the result is one
    // strip; it stays valid while the builder lives.
    bool Compute();
    const Result& GetResult() const { return m_Result; }

private:
    enum
    {
        kDirections = 3
    };

    // Covers faces from start in three directions, keeps the longest and
    // returns the number of faces it covers.
    uint32_t BuildBestStrip(uint32_t start);
    // Walks from face across the edge after (oldest, middle), writing the
    // strip from strip[0] and the faces from faces[0]; returns the strip
    // length.
    uint32_t TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                        uint8_t* tags, int parity);
    // One strip from all strips, joined by degenerate triangles.
    bool ConnectAllStrips();

    TriangleAdjacency m_Adjacency;
    bool m_HasAdjacency;
    dynamic_array<uint8_t> m_Tags;
    BlockList m_StripLengths;
    BlockList m_StripIndices;
    BlockList m_ConnectedIndices;
    dynamic_array<uint32_t> m_Strips[kDirections];
    dynamic_array<uint32_t> m_Faces[kDirections];
    dynamic_array<uint8_t> m_TagCopies[kDirections];
    bool m_Failed;
    uint32_t m_ConnectedLength;
    Result m_Result;
};
