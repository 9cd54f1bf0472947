/*
 * Turns a triangle list into a single strip with a greedy search. Init must succeed before
 * Compute, which sorts the faces by neighbour count and calls BuildBestStrip for each one not yet
 * tagged. That method tries its walks on copies of m_Tags and commits only the winner's faces, so
 * later strips avoid them. The chosen strips collect in two block lists, which ConnectAllStrips
 * then joins into the final result.
 */
#include "Runtime/Strips/StripBuilder.h"

#include "Runtime/Strips/RadixSorter.h"

#include <algorithm>
#include <cstring>

StripBuilder::StripBuilder()
    : m_HasAdjacency(false), m_Tags(kMemGeometry), m_Failed(false), m_ConnectedLength(0), m_Result{0, nullptr, nullptr}
{
    for (int j = 0; j < kDirections; ++j)
    {
        m_Strips[j].set_memory_label(kMemGeometry);
        m_Faces[j].set_memory_label(kMemGeometry);
        m_TagCopies[j].set_memory_label(kMemGeometry);
    }
}

bool StripBuilder::Init(const uint32_t* indices, uint32_t faceCount)
{
    m_HasAdjacency = m_Adjacency.Init(indices, faceCount);
    return m_HasAdjacency;
}

bool StripBuilder::Compute()
{
    if (!m_HasAdjacency)
        return false;
    uint32_t faceCount = m_Adjacency.GetFaceCount();
    m_Tags.resize_filled(faceCount, 0);
    dynamic_array<int32_t> connectivity(faceCount, kMemGeometry);
    for (int j = 0; j < kDirections; ++j)
    {
        // A strip over every face has faceCount + 2 indices, and BuildBestStrip may put one more
        // in front to correct the winding, so the buffer must stay larger than faceCount + 2.
        m_Strips[j].resize_uninitialized(faceCount + 5);
        m_Faces[j].resize_uninitialized(faceCount + 2);
        m_TagCopies[j].resize_uninitialized(faceCount);
        if (m_Strips[j].size() != faceCount + 5 || m_Faces[j].size() != faceCount + 2 ||
            m_TagCopies[j].size() != faceCount)
            return false;
    }
    if (m_Tags.size() != faceCount || connectivity.size() != faceCount)
        return false;
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const AdjacentTriangle& face = m_Adjacency.GetFace(f);
        int32_t links = 0;
        for (uint32_t link : face.link)
            links += link != TriangleAdjacency::kNoLink ? 1 : 0;
        connectivity[f] = links;
    }

    // Faces with fewer neighbours first: strips start at the borders.
    RadixSorter sorter;
    // The keys are 0 to 3, so only the lowest byte can differ and at most one pass moves anything.
    // Faces with equal counts keep their index order.
    if (!sorter.Sort(connectivity.data(), faceCount))
        return false;
    const uint32_t* order = sorter.GetRanks();

    uint32_t covered = 0;
    uint32_t strips = 0;
    for (uint32_t i = 0; i < faceCount && covered < faceCount; ++i)
    {
        if (m_Tags[order[i]])
            continue;
        covered += BuildBestStrip(order[i]);
        ++strips;
        if (m_Failed)
            return false;
    }

    m_Result.stripCount = strips;
    m_Result.lengths = m_StripLengths.Collapse();
    m_Result.indices = m_StripIndices.Collapse();
    if (m_Result.lengths == nullptr || m_Result.indices == nullptr || !ConnectAllStrips())
        return false;

    m_Tags.clear_and_free();
    for (int j = 0; j < kDirections; ++j)
    {
        m_Strips[j].clear_and_free();
        m_Faces[j].clear_and_free();
        m_TagCopies[j].clear_and_free();
    }
    return true;
}

uint32_t StripBuilder::BuildBestStrip(uint32_t start)
{
    const AdjacentTriangle& face = m_Adjacency.GetFace(start);
    // Each pair follows the face's own winding (r0 r1, r2 r0, r1 r2), so the first triangle of
    // every walk is wound like the face.
    const uint32_t starts[kDirections][2] = {
        {face.ref[0], face.ref[1]}, {face.ref[2], face.ref[0]}, {face.ref[1], face.ref[2]}};
    uint32_t lengths[kDirections];
    uint32_t firstLengths[kDirections];
    uint32_t faceCount = m_Adjacency.GetFaceCount();
    for (int j = 0; j < kDirections; ++j)
    {
        uint32_t* strip = m_Strips[j].data();
        uint32_t* faces = m_Faces[j].data();
        uint8_t* tags = m_TagCopies[j].data();
        std::fill(strip, strip + faceCount + 5, 0xFFFFFFFFu);
        std::fill(faces, faces + faceCount + 2, 0xFFFFFFFFu);
        std::memcpy(tags, m_Tags.data(), faceCount);

        uint32_t first = TrackStrip(start, starts[j][0], starts[j][1], strip, faces, tags, 0);
        // Reversing puts the start face last, so the second walk can extend the strip from its
        // other side. A first walk v0 v1 v2 v3 becomes v3 v2 v1 v0; the second starts at v2 v1,
        // writes v0 again and goes on across the edge v1 v0.
        std::reverse(strip, strip + first);
        std::reverse(faces, faces + (first - 2));
        // Back over the start face the other way.
        uint32_t second =
            TrackStrip(start, strip[first - 3], strip[first - 2], strip + (first - 3), faces + (first - 3), tags, 1);
        // The start face's three indices are in both walks: with 5 and 4 indices the strip has 5 +
        // 4 - 3 = 6, covering 4 faces.
        lengths[j] = first + second - 3;
        firstLengths[j] = first;
    }

    int best = 0;
    for (int j = 1; j < kDirections; ++j)
        if (lengths[j] > lengths[best])
            best = j;

    uint32_t length = lengths[best];
    uint32_t* strip = m_Strips[best].data();
    const uint32_t* faces = m_Faces[best].data();
    for (uint32_t f = 0; f + 2 < length; ++f)
        m_Tags[faces[f]] = 1;

    // An odd first walk leaves the strip starting with a triangle wound the
    // wrong way.
    if (firstLengths[best] & 1)
    {
        if (length == 3 || length == 4)
        {
            // Swapping the middle pair flips one or two triangles without adding an index: a b c d
            // becomes a c b d, which has the same two faces with the opposite winding.
            std::swap(strip[1], strip[2]);
        }
        else
        {
            std::reverse(strip, strip + length);
            // Reversal flips every triangle only when the length is odd. With an even length, such
            // as 6 after a first walk of 5, the first index is doubled instead, which moves each
            // triangle to a window of the other parity.
            if ((length - firstLengths[best]) & 1)
            {
                std::memmove(strip + 1, strip, length * sizeof(uint32_t));
                ++length;
            }
        }
    }

    for (uint32_t i = 0; i < length; ++i)
        m_Failed |= !m_StripIndices.Add(strip[i]);
    m_Failed |= !m_StripLengths.Add(length);
    // Counts faces, so the doubled index is left out; Compute adds this to covered.
    return lengths[best] - 2;
}

uint32_t StripBuilder::TrackStrip(uint32_t face, uint32_t oldest, uint32_t middle, uint32_t* strip, uint32_t* faces,
                                  uint8_t* tags, int parity)
{
    strip[0] = oldest;
    strip[1] = middle;
    uint32_t length = 2;
    uint32_t faceIndex = 0;
    for (;;)
    {
        uint32_t newest = m_Adjacency.OppositeVertex(face, oldest, middle);
        strip[length++] = newest;
        faces[faceIndex++] = face;
        tags[face] = 1;

        uint8_t edge = m_Adjacency.FindEdge(face, middle, newest);
        uint32_t link = edge != TriangleAdjacency::kNoEdge ? m_Adjacency.GetFace(face).link[edge]
                                                           : (uint32_t)TriangleAdjacency::kNoLink;
        if (link == TriangleAdjacency::kNoLink)
            break;
        // Winding alternates along a strip, so each step expects the shared edge to run the other
        // way in the neighbour.
        parity ^= 1;
        uint32_t neighbour = link & TriangleAdjacency::kFaceMask;
        // A neighbour wound the other way ends the strip.
        if (tags[neighbour] || m_Adjacency.FindWoundEdge(neighbour, middle, newest, parity) == TriangleAdjacency::kNoEdge)
            break;
        face = neighbour;
        oldest = middle;
        middle = newest;
    }
    return length;
}

bool StripBuilder::ConnectAllStrips()
{
    uint32_t total = 0;
    const uint32_t* strip = m_Result.indices;
    bool ok = true;
    for (uint32_t s = 0; s < m_Result.stripCount; ++s)
    {
        uint32_t length = m_Result.lengths[s];
        const uint32_t* indices = strip;
        if (s != 0)
        {
            // A degenerate join: the previous strip's last index, this one's first.
            ok &= m_ConnectedIndices.Add(strip[-1]);
            ok &= m_ConnectedIndices.Add(strip[0]);
            total += 2;
            // The strip must begin at an even position to keep its winding. After a b c, the join
            // c d makes 5 indices, so d is added once more and d e f starts at position 6.
            if (total & 1)
            {
                // Keep the winding: drop a doubled first index, or double it.
                if (length > 1 && indices[1] == indices[0])
                {
                    ++indices;
                    --length;
                }
                else
                {
                    ok &= m_ConnectedIndices.Add(indices[0]);
                    ++total;
                }
            }
        }
        for (uint32_t i = 0; i < length; ++i)
            ok &= m_ConnectedIndices.Add(indices[i]);
        total += length;
        // Advances by the stored length, since length may have been shortened by a dropped index.
        strip += m_Result.lengths[s];
    }
    const uint32_t* connected = m_ConnectedIndices.Collapse();
    if (!ok || connected == nullptr)
        return false;
    // Written only after the loop, which still reads the separate strips through m_Result.
    m_ConnectedLength = total;
    m_Result.stripCount = 1;
    m_Result.lengths = &m_ConnectedLength;
    m_Result.indices = connected;
    return true;
}
