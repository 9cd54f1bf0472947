// Indices, submeshes and bounds.

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Strips/TriangleStrips.h"
#include "Runtime/Core/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{
const char* const kSubMeshOutOfBoundsForGet = "Failed getting triangles. Submesh index is out of bounds.";

// Eight at a time with SSE2: unsigned maxima through the signed compare,
// every unit shifted by 0x8000.
uint32_t LargestIndex16(const uint16_t* indices, uint32_t count)
{
    uint32_t i = 0;
    uint32_t largest = 0;
#if defined(__SSE2__)
    const __m128i bias = _mm_set1_epi16(short(0x8000));
    // The lowest signed value, which is 0 after the bias. Flipping the top bit keeps unsigned
    // order under a signed compare: 1 becomes -32767 and 0xFFFF becomes 32767. The same flip
    // undoes it before the lanes are read.
    __m128i maxima = _mm_set1_epi16(short(0x8000));
    for (; i + 8 <= count; i += 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(indices + i));
        maxima = _mm_max_epi16(maxima, _mm_xor_si128(units, bias));
    }
    alignas(16) uint16_t lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), _mm_xor_si128(maxima, bias));
    for (uint16_t lane : lanes)
        largest = std::max<uint32_t>(largest, lane);
#endif
    // Takes the up to seven indices left over, or all of them without SSE2.
    for (; i < count; ++i)
        largest = std::max<uint32_t>(largest, indices[i]);
    return largest;
}

uint32_t ReadIndex(const void* indices, uint32_t i, bool is16Bit)
{
    return is16Bit ? ((const uint16_t*)indices)[i] : ((const uint32_t*)indices)[i];
}

// Triangles of one submesh appended to out: a list as it is, a strip
// converted.
void AppendSubMeshTriangles(const uint16_t* indices, const SubMesh& subMesh, dynamic_array<uint32_t>& out)
{
    if (subMesh.isTriStrip)
    {
        AppendStripAsTriangles(indices, (int)subMesh.indexCount, out);
        return;
    }
    // out may already hold the triangles of earlier submeshes, so writing starts behind them.
    size_t start = out.size();
    out.resize_uninitialized(start + subMesh.indexCount, true);
    for (uint32_t i = 0; i < subMesh.indexCount; ++i)
        out[start + i] = indices[i];
}
} // namespace

// firstByte is an offset in bytes, not in indices. The index is not checked here, and the pointer
// goes stale once the index buffer is resized.
const uint16_t* Mesh::GetSubMeshIndices(int index) const
{
    return (const uint16_t*)(m_IndexBuffer.data() + m_SubMeshes[index].firstByte);
}

int Mesh::GetMaxIndex() const
{
    const uint16_t* indices = (const uint16_t*)m_IndexBuffer.data();
    // Stays -1 for a mesh without indices, which lets ValidateIndices accept it even with no
    // vertices.
    int largest = -1;
    for (uint32_t i = 0; i < GetIndexCount(); ++i)
        largest = indices[i] > largest ? indices[i] : largest;
    return largest;
}

bool Mesh::ValidateIndices(uint32_t vertexCount, const void* indices, uint32_t count, bool is16Bit) const
{
    // Null means testing the indices already stored, across all submeshes. The signed 64-bit
    // comparison matters: as unsigned 32-bit, the -1 of an empty buffer would become 4294967295
    // and fail.
    if (indices == nullptr)
        return GetMaxIndex() < (int64_t)vertexCount;
    // The largest index decides.
    uint32_t largest = 0;
    if (is16Bit)
        largest = LargestIndex16(static_cast<const uint16_t*>(indices), count);
    else
    {
        const uint32_t* wide = static_cast<const uint32_t*>(indices);
        for (uint32_t i = 0; i < count; ++i)
            largest = std::max(largest, wide[i]);
    }
    // Without the count test an empty list on a mesh without vertices would fail, as 0 < 0 is
    // false.
    return count == 0 || largest < vertexCount;
}

// All checks come before the first write, so a refused call leaves the mesh as it was. Submesh
// ranges lie back to back in submesh order, and the resizing below keeps them so. indices must not
// point into this mesh's own index buffer, which is resized and shifted before the copy.
bool Mesh::ReplaceSubMeshIndices(const void* indices, uint32_t count, int subMesh, int flags)
{
    const bool onlyResize = (flags & kIndicesOnlyResize) != 0;
    const bool strip = (flags & kIndicesAreStrip) != 0;
    const bool is16Bit = (flags & kIndicesAre16Bit) != 0;
    if (count > 0 && indices == nullptr && !onlyResize)
    {
        ErrorString("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorString("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (!strip && count % 3 != 0)
    {
        ErrorString("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    if (!onlyResize && !ValidateIndices(GetVertexCount(), indices, count, is16Bit))
    {
        ErrorString("Failed setting triangles. Some indices are referencing out of bounds vertices.");
        return false;
    }

    ReleaseSkinningToken();
    SubMesh& target = m_SubMeshes[subMesh];
    const size_t oldBytes = (size_t)target.indexCount * 2;
    const size_t newBytes = (size_t)count * 2;
    // One insert at the range's end or one erase at its start: only the
    // bytes after the submesh move.
    if (newBytes > oldBytes)
    {
        // Growing from 6 to 9 indices at byte 24 gives insertAt 36 and grow 6, so the bytes from
        // 36 on move to 42. The tail is measured before the resize changes the buffer's size.
        const size_t insertAt = target.firstByte + oldBytes;
        const size_t grow = newBytes - oldBytes;
        const size_t tail = m_IndexBuffer.size() - insertAt;
        m_IndexBuffer.resize_uninitialized(m_IndexBuffer.size() + grow);
        std::memmove(m_IndexBuffer.data() + insertAt + grow, m_IndexBuffer.data() + insertAt, tail);
        // A resize-only call copies nothing afterwards, so the new indices read as 0 instead of
        // uninitialised bytes.
        std::memset(m_IndexBuffer.data() + insertAt, 0, grow);
    }
    else if (newBytes < oldBytes)
    {
        uint8_t* start = m_IndexBuffer.data() + target.firstByte;
        m_IndexBuffer.erase(start, start + (oldBytes - newBytes));
    }

    target.indexCount = count;
    target.isTriStrip = strip ? 1 : 0;
    // Ascending order is needed, as each start builds on the one before: 9 indices at byte 0 put
    // the next submesh at 18.
    for (int s = subMesh + 1; s < GetSubMeshCount(); ++s)
        m_SubMeshes[s].firstByte = m_SubMeshes[s - 1].firstByte + 2 * m_SubMeshes[s - 1].indexCount;

    // Taken only after the resize, which may have moved the buffer.
    uint16_t* stored = (uint16_t*)(m_IndexBuffer.data() + target.firstByte);
    if (!onlyResize && is16Bit)
        std::memcpy(stored, indices, newBytes);
    else if (!onlyResize)
        for (uint32_t i = 0; i < count; ++i)
            stored[i] = (uint16_t)ReadIndex(indices, i, is16Bit);
    // Counted from the stored indices, so it also works for a resize-only call that passed none.
    target.triangleCount = strip ? (uint32_t)CountTrianglesInStrip(stored, (int)count) : count / 3;

    if (flags & kIndicesUseWholeMeshRange)
    {
        // Skips both scans of the indices and relies on m_LocalAABB being current.
        target.firstVertex = 0;
        target.vertexCount = GetVertexCount();
        target.localAABB = m_LocalAABB;
    }
    else
    {
        UpdateSubMeshVertexRange(subMesh);
        RecalculateSubMeshBounds(subMesh);
    }
    // Without the flag colliders keep the data cooked from the old indices.
    MarkChannelsChanged(0, true, (flags & kIndicesRebuildCollision) != 0);
    return true;
}

void Mesh::UpdateSubMeshVertexRange(int subMesh)
{
    SubMesh& target = m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    // Returns before indices[0] is read, which an empty submesh does not have.
    if (target.indexCount == 0)
    {
        target.firstVertex = 0;
        target.vertexCount = 0;
        return;
    }
    uint32_t smallest = indices[0], largest = indices[0];
    for (uint32_t i = 1; i < target.indexCount; ++i)
    {
        smallest = indices[i] < smallest ? indices[i] : smallest;
        largest = indices[i] > largest ? indices[i] : largest;
    }
    target.firstVertex = smallest;
    // Both ends count: indices 4, 7, 5 give firstVertex 4 and vertexCount 4, including the unused
    // vertex 6.
    target.vertexCount = largest - smallest + 1;
}

void Mesh::SetSubMeshCount(int count)
{
    ReleaseSkinningToken();
    if (count <= 0)
    {
        m_IndexBuffer.clear_and_free();
        m_SubMeshes.clear_and_free();
        return;
    }
    const int current = GetSubMeshCount();
    if (count < current)
    {
        // Everything from the first dropped submesh on is cut off, which works because the ranges
        // are back to back. Its entry must be read before the array shrinks.
        m_IndexBuffer.resize_uninitialized(m_SubMeshes[count].firstByte);
        m_SubMeshes.resize_uninitialized((size_t)count);
    }
    else if (count > current)
    {
        SubMesh added;
        // All added submeshes start at the buffer's end. With 12 bytes stored they share byte 12,
        // and giving the first of them 3 indices moves the next to 18.
        added.firstByte = (uint32_t)m_IndexBuffer.size();
        m_SubMeshes.resize_filled((size_t)count, added);
        // Also recomputes the mesh's own box, replacing one given through SetBounds.
        RecalculateBounds();
    }
}

int Mesh::GetTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (int s = 0; s < GetSubMeshCount(); ++s)
        AppendSubMeshTriangles(GetSubMeshIndices(s), m_SubMeshes[s], out);
    // The number of submeshes, not of triangles.
    return GetSubMeshCount();
}

void Mesh::GetSubMeshTriangles(dynamic_array<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorString(kSubMeshOutOfBoundsForGet);
        return;
    }
    AppendSubMeshTriangles(GetSubMeshIndices(subMesh), m_SubMeshes[subMesh], out);
}

void Mesh::GetSubMeshStripIndices(dynamic_array<uint32_t>& out, int subMesh) const
{
    out.clear();
    if (subMesh < 0 || subMesh >= GetSubMeshCount())
    {
        ErrorString(kSubMeshOutOfBoundsForGet);
        return;
    }
    const SubMesh& source = m_SubMeshes[subMesh];
    // A list submesh leaves out empty without an error.
    if (!source.isTriStrip)
        return;
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    out.resize_uninitialized(source.indexCount);
    for (uint32_t i = 0; i < source.indexCount; ++i)
        out[i] = indices[i];
}

bool Mesh::GetTriangle(uint32_t n, uint32_t out[3]) const
{
    dynamic_array<uint32_t> triangles(kMemGeometryTemp);
    GetTriangles(triangles);
    // n counts through all submeshes, strips converted: n = 2 needs 9 entries. On failure the
    // caller's out is untouched. Each call builds the whole list, which is costly in a loop.
    if (triangles.size() < 3 * (size_t)n + 3)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = triangles[3 * (size_t)n + i];
    return true;
}

uint32_t Mesh::GetTriangleCount() const
{
    uint32_t count = 0;
    // Sums the stored counts, so code that changes indices has to keep triangleCount in step.
    for (const SubMesh& subMesh : m_SubMeshes)
        count += subMesh.triangleCount;
    return count;
}

AABB Mesh::ComputeSubMeshBounds(int subMesh) const
{
    BoundsMinMax bounds;
    StrideIterator<Vector3f> positions = m_VertexData.GetPositions();
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    for (uint32_t i = 0; !positions.IsNull() && i < m_SubMeshes[subMesh].indexCount; ++i)
        bounds.Encapsulate(positions[indices[i]]);
    // Without positions or indices nothing was encapsulated, and a zero box is returned instead of
    // an invalid one.
    return bounds.IsValid() ? bounds.ToAABB() : AABB::zero;
}

void Mesh::RecalculateSubMeshBounds(int subMesh)
{
    m_SubMeshes[subMesh].localAABB = ComputeSubMeshBounds(subMesh);
    SendBoundsChanged();
}

// Covers every vertex, even those no index uses, while each submesh box covers only its referenced
// ones. Sends no notification; RecalculateBounds adds it.
void Mesh::ComputeBounds()
{
    BoundsMinMax bounds;
    StrideIterator<Vector3f> positions = m_VertexData.GetPositions();
    for (uint32_t v = 0; !positions.IsNull() && v < GetVertexCount(); ++v)
        bounds.Encapsulate(positions[v]);
    m_LocalAABB = bounds.IsValid() ? bounds.ToAABB() : AABB::zero;
    for (int s = 0; s < GetSubMeshCount(); ++s)
        m_SubMeshes[s].localAABB = ComputeSubMeshBounds(s);
}

void Mesh::RecalculateBounds()
{
    ComputeBounds();
    SendBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    // The submesh boxes keep their values.
    m_LocalAABB = bounds;
    SendBoundsChanged();
}

void Mesh::Optimize()
{
    ReleaseSkinningToken();
    RecalculateBounds();
    dynamic_array<uint32_t> triangles(kMemGeometryTemp);
    dynamic_array<uint32_t> strip(kMemGeometryTemp);
    for (int s = 0; s < GetSubMeshCount(); ++s)
    {
        // Strips are already in the target form, and empty submeshes have nothing to convert.
        if (m_SubMeshes[s].isTriStrip || m_SubMeshes[s].indexCount == 0)
            continue;
        GetSubMeshTriangles(triangles, s);
        // If Stripify fails the submesh stays a list. Otherwise colliders must be rebuilt, since
        // the indices they were cooked from are replaced.
        if (Stripify(triangles.data(), (int)triangles.size(), strip))
            ReplaceSubMeshIndices(strip.data(), (uint32_t)strip.size(), s, kIndicesAreStrip | kIndicesRebuildCollision);
    }
    // Runs even when no submesh was converted.
    MarkChannelsChanged(0, true);
}
