/*
 * Finds the neighbours of each triangle by sorting edges instead of searching for them. Init
 * stores every face with three edge records whose vertices are put in ascending order, so both
 * faces on an edge produce the same pair. BuildLinks sorts the records until equal pairs are
 * adjacent, and LinkFaces writes the link into both faces. The query methods then work on m_Faces
 * alone.
 */
#include "Runtime/Strips/TriangleAdjacency.h"

#include "Runtime/Strips/RadixSorter.h"

TriangleAdjacency::TriangleAdjacency() : m_Faces(kMemGeometry), m_Edges(kMemGeometry)
{
}

bool TriangleAdjacency::Init(const uint32_t* indices, uint32_t faceCount)
{
    m_Faces.resize_uninitialized(faceCount);
    m_Edges.resize_uninitialized((size_t)faceCount * 3);
    if (m_Faces.size() != faceCount || m_Edges.size() != (size_t)faceCount * 3)
        return false;
    for (uint32_t f = 0; f < faceCount; ++f)
        AddTriangle(f, indices[f * 3], indices[f * 3 + 1], indices[f * 3 + 2]);
    return BuildLinks();
}

void TriangleAdjacency::AddTriangle(uint32_t face, uint32_t r0, uint32_t r1, uint32_t r2)
{
    AdjacentTriangle& t = m_Faces[face];
    t.ref[0] = r0;
    t.ref[1] = r1;
    t.ref[2] = r2;
    t.link[0] = t.link[1] = t.link[2] = kNoLink;
    const uint32_t pairs[3][2] = {{r0, r1}, {r0, r2}, {r1, r2}};
    for (int e = 0; e < 3; ++e)
    {
        Edge& edge = m_Edges[face * 3 + e];
        edge.smaller = pairs[e][0] < pairs[e][1] ? pairs[e][0] : pairs[e][1];
        edge.larger = pairs[e][0] < pairs[e][1] ? pairs[e][1] : pairs[e][0];
        edge.face = face;
    }
}

bool TriangleAdjacency::BuildLinks()
{
    uint32_t count = (uint32_t)m_Edges.size();
    dynamic_array<int32_t> keys(count, kMemGeometry);
    if (keys.size() != count)
        return false;

    // Three stable sorts leave the edges ordered by (larger, smaller, face).
    RadixSorter sorter;
    // The least significant field goes first, and the same sorter must be used throughout because
    // each sort starts from the order the last one left. The cast makes references from 2^31 up
    // sort as negative, which moves their groups but still keeps equal pairs together.
    for (int field = 0; field < 3; ++field)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            const Edge& edge = m_Edges[i];
            keys[i] = (int32_t)(field == 0 ? edge.face : field == 1 ? edge.smaller : edge.larger);
        }
        if (!sorter.Sort(keys.data(), count))
            return false;
    }
    const uint32_t* order = sorter.GetRanks();

    bool linked = true;
    uint32_t faces[2] = {0, 0};
    int faceCount = 0;
    uint32_t smaller = 0, larger = 0;
    for (uint32_t i = 0; i < count && linked; ++i)
    {
        const Edge& edge = m_Edges[order[i]];
        if (faceCount != 0 && edge.smaller == smaller && edge.larger == larger)
        {
            // A third face on one edge: the surface is not a manifold.
            if (faceCount == 2)
                linked = false;
            else
                faces[faceCount++] = edge.face;
            continue;
        }
        // A group is linked once the next pair shows that it has ended. For records (1,2) face 0,
        // (1,2) face 3, (1,4) face 0, the third one links faces 0 and 3; a group with a single
        // face is a border and keeps kNoLink.
        if (faceCount == 2)
            linked = LinkFaces(faces[0], faces[1], smaller, larger);
        smaller = edge.smaller;
        larger = edge.larger;
        faces[0] = edge.face;
        faceCount = 1;
    }
    // The last group has no following record to close it.
    if (linked && faceCount == 2)
        linked = LinkFaces(faces[0], faces[1], smaller, larger);
    m_Edges.clear_and_free();
    return linked;
}

bool TriangleAdjacency::LinkFaces(uint32_t f0, uint32_t f1, uint32_t a, uint32_t b)
{
    uint8_t e0 = FindEdge(f0, a, b);
    uint8_t e1 = FindEdge(f1, a, b);
    if (e0 == kNoEdge || e1 == kNoEdge)
        return false;
    // Each side stores the other's edge number as well: neighbour 5 across its edge 2 gives 5 | 2
    // << 30 = 0x80000005. Face indices therefore have to fit in 30 bits.
    m_Faces[f0].link[e0] = f1 | ((uint32_t)e1 << 30);
    m_Faces[f1].link[e1] = f0 | ((uint32_t)e0 << 30);
    return true;
}

uint8_t TriangleAdjacency::FindEdge(uint32_t face, uint32_t a, uint32_t b) const
{
    const uint32_t* r = m_Faces[face].ref;
    if ((r[0] == a && r[1] == b) || (r[0] == b && r[1] == a))
        return 0;
    if ((r[0] == a && r[2] == b) || (r[0] == b && r[2] == a))
        return 1;
    if ((r[1] == a && r[2] == b) || (r[1] == b && r[2] == a))
        return 2;
    return kNoEdge;
}

uint32_t TriangleAdjacency::OppositeVertex(uint32_t face, uint32_t a, uint32_t b) const
{
    // Edge 0 {r0, r1} faces r2, edge 1 {r0, r2} faces r1, edge 2 faces r0.
    uint8_t edge = FindEdge(face, a, b);
    return edge == kNoEdge ? (uint32_t)kNoLink : m_Faces[face].ref[2 - edge];
}

uint8_t TriangleAdjacency::FindWoundEdge(uint32_t face, uint32_t a, uint32_t b, int parity) const
{
    // Odd strip windows are drawn with their first two vertices swapped, so for a = 7, b = 9 the
    // edge looked for is 9 -> 7.
    if (parity == 1)
    {
        uint32_t swap = a;
        a = b;
        b = swap;
    }
    const uint32_t* r = m_Faces[face].ref;
    if (r[0] == a && r[1] == b)
        return 0;
    if (r[2] == a && r[0] == b)
        return 1;
    if (r[1] == a && r[2] == b)
        return 2;
    return kNoEdge;
}
