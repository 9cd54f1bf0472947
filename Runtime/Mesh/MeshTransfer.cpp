// The stored form of a mesh, and the checks a mesh read from a file passes.

#include "Runtime/Mesh/CompressedMesh.h"
#include "Runtime/MeshSkinning/DeviceColorOrder.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/SerializeTransfer/CachedBlockReader.h"
#include "Runtime/SerializeTransfer/TransferKinds.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringOperations.h"

#include <type_traits>

IMPLEMENT_OBJECT_SERIALIZE(Mesh)

namespace
{
// The arrays of a mesh. Reading takes the index buffer and the skin as raw
// bytes and the bind poses element by element, into storage sized once for
// the count (which must fit the bytes left); the other kinds go through the
// transfer as they are.
template<class TransferFunction, class T>
void TransferMeshArray(TransferFunction& transfer, dynamic_array<T>& array, const char* name)
{
    transfer.Transfer(array, name);
}

// Overload resolution prefers this more specialised template for a BinaryReadTransfer, so
// TransferMeshArray is called the same way for every kind of transfer.
template<class T>
void TransferMeshArray(BinaryReadTransfer& transfer, dynamic_array<T>& array, const char*)
{
    CachedBlockReader& reader = transfer.GetCachedReader();
    if (reader.GetActiveResourceImage() != nullptr)
    {
        // Stored in a resource image: the two numbers are read and the image
        // asked for, the array is left as it was.
        uint32_t count = 0;
        uint32_t offset = 0;
        reader.Read(&count, sizeof(count));
        reader.Read(&offset, sizeof(offset));
        reader.ReadResourceImage(offset, (size_t)count * sizeof(T));
        // Deselects the image once this array has asked for its bytes, so the choice does not
        // carry over to the next array.
        reader.SetActiveResourceImage(kResourceImageNone);
        return;
    }
    int32_t count = 0;
    transfer.TransferArraySize(count);
    // Dividing the bytes left, instead of multiplying the count, cannot overflow. With 100 bytes
    // left and elements of 32 bytes, 3 are accepted and 4 are not. The test comes before the
    // resize, so a corrupt count never causes a huge allocation.
    if (count < 0 || (size_t)count > reader.GetBytesLeft() / sizeof(T))
    {
        reader.MarkCorrupted();
        array.clear();
        return;
    }
    array.resize_uninitialized((size_t)count);
    if constexpr (std::is_same<T, Matrix4x4f>::value)
    {
        for (Matrix4x4f& matrix : array)
            transfer.Transfer(matrix, "data");
    }
    else if (count != 0)
    {
        transfer.ReadDirect(array.data(), (size_t)count * sizeof(T));
    }
    // One-byte elements can end at any offset, so the stream is realigned after them; the index
    // buffer is such an array.
    if (sizeof(T) == 1)
        transfer.Align();
}
} // namespace

template<class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    // Colours are stored in standard order, so a swizzled block is turned back first. Before a
    // read this also clears the flag, which would otherwise describe the old colours and be
    // applied to the new ones.
    RestoreStandardColorOrder();
    Super::Transfer(transfer);
    // A mesh holds no references.
    if constexpr (std::is_same<TransferFunction, PPtrRemapTransfer>::value)
        return;
    else
    {
        transfer.SetVersion(6);
        transfer.Transfer(m_SubMeshes, "m_SubMeshes");
        // Has to precede TransferArrays, which branches on it: when reading, the value just read
        // decides which arrays hold the mesh.
        transfer.Transfer(m_MeshCompression, "m_MeshCompression");
        transfer.Align();
        TransferArrays(transfer);
        transfer.Transfer(m_LocalAABB, "m_LocalAABB");
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags");
        if (transfer.IsReading())
        {
            // The check may drop triangles or the skin, so it runs once all the arrays are in
            // place.
            CheckReadData();
            SetChangedAfterRead();
        }
    }
}

// All three branches pass the same names in the same order, so the stored layout does not depend
// on compression; only which arrays carry content does. The bind poses are stored plain in each
// case.
template<class TransferFunction>
void Mesh::TransferArrays(TransferFunction& transfer)
{
    const bool compressed = m_MeshCompression != 0;
    if (transfer.IsReading() && compressed)
    {
        // The plain arrays of a compressed mesh are read and dropped.
        dynamic_array<uint8_t> indices(kMemVertexData);
        dynamic_array<BoneInfluence> skin(kMemGeometry);
        VertexData vertices;
        TransferMeshArray(transfer, indices, "m_IndexBuffer");
        TransferMeshArray(transfer, skin, "m_Skin");
        TransferMeshArray(transfer, m_BindPose, "m_BindPose");
        transfer.Transfer(vertices, "m_VertexData");
        transfer.Align();
        CompressedMesh compressedMesh;
        transfer.Transfer(compressedMesh, "m_CompressedMesh");
        // Unpacks into this mesh, after the plain copies have gone into locals and been passed
        // over.
        compressedMesh.Decompress(*this);
    }
    else if (transfer.IsWriting() && compressed)
    {
        dynamic_array<uint8_t> noIndices(kMemVertexData);
        dynamic_array<BoneInfluence> noSkin(kMemGeometry);
        VertexData noVertices;
        transfer.Transfer(noIndices, "m_IndexBuffer");
        transfer.Transfer(noSkin, "m_Skin");
        TransferMeshArray(transfer, m_BindPose, "m_BindPose");
        transfer.Transfer(noVertices, "m_VertexData");
        transfer.Align();
        CompressedMesh compressedMesh;
        compressedMesh.Compress(*this, m_MeshCompression);
        transfer.Transfer(compressedMesh, "m_CompressedMesh");
    }
    else
    {
        TransferMeshArray(transfer, m_IndexBuffer, "m_IndexBuffer");
        TransferMeshArray(transfer, m_Skin, "m_Skin");
        TransferMeshArray(transfer, m_BindPose, "m_BindPose");
        transfer.Transfer(m_VertexData, "m_VertexData");
        transfer.Align();
        // Read and dropped, or written empty.
        CompressedMesh noCompressedMesh;
        transfer.Transfer(noCompressedMesh, "m_CompressedMesh");
    }
}

// Submeshes must follow one another from byte 0 without gaps: if the first has 6 indices of 2
// bytes, the second must start at byte 12. A bad index range costs the mesh its triangles and a
// bad skin only its skin; the vertices stay.
void Mesh::CheckReadData()
{
    const uint32_t vertexCount = GetVertexCount();
    bool indicesFit = true;
    uint64_t end = 0;
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        // The sum is done in 64 bits, so a large indexCount cannot wrap around and appear to fit.
        if (subMesh.firstByte != end || end + 2ull * subMesh.indexCount > m_IndexBuffer.size())
        {
            indicesFit = false;
            break;
        }
        end += 2ull * subMesh.indexCount;
    }
    // Index values are looked at only after the submesh ranges have proved to lie inside the
    // buffer.
    if (!indicesFit || !ValidateIndices(vertexCount, nullptr, 0, true))
    {
        // The message is built before the buffer is freed because it reports the index count as
        // read.
        ErrorString(FormatString("Mesh '%s' was read with submeshes outside its %u indices or indices past its %u "
                                 "vertices; its triangles are dropped",
                                 GetName(), GetIndexCount(), vertexCount));
        m_IndexBuffer.clear_and_free();
        m_SubMeshes.clear_and_free();
        // One empty submesh remains, the same state that Clear leaves.
        m_SubMeshes.push_back(SubMesh());
    }
    if (!m_Skin.empty() && m_Skin.size() != vertexCount)
    {
        ErrorString(FormatString("Mesh '%s' was read with %u bone weights for %u vertices; its skin is dropped",
                                 GetName(), (unsigned)m_Skin.size(), vertexCount));
        m_Skin.clear_and_free();
    }
}

void Mesh::SetChangedAfterRead()
{
    // Both flags are set so that the next GetSharedVBO uploads vertices and indices again.
    m_VerticesDirty = true;
    m_IndicesDirty = true;
}

void Mesh::RestoreStandardColorOrder()
{
    // The flag guards against converting twice, which would scramble colours already in standard
    // order.
    if (!m_ColorsInDeviceOrder)
        return;
    StrideIterator<ColorRGBA32> colors = m_VertexData.GetColors();
    for (uint32_t v = 0; !colors.IsNull() && v < GetVertexCount(); ++v)
        colors[v] = FromDeviceColorOrder(colors[v]);
    m_ColorsInDeviceOrder = false;
}
