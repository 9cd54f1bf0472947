/*
 * Runs the deformation described by a skin mesh record and manages the record's matrix buffer.
 * DeformSkinnedMesh, called directly or through the job entry, first offers the record to a
 * vectorised kernel and uses the generic loops only if that attempt returns false. The matrices
 * must be allocated and filled before deforming, and released afterwards.
 */
#include "Runtime/MeshSkinning/SkinMeshRecord.h"

#include "Runtime/Core/Allocator/MemoryManager.h"
#include "Runtime/Kernels/SkinningKernels.h"

#include <algorithm>
#include <cstring>

namespace
{
const size_t kSkinMatrixAlignment = 64;
const uint32_t kMatrixPrefetchLimit = 4096;
const uint32_t kVertexPrefetchLimit = 512;
const uint32_t kCacheLine = 32;

// One hint per 32 bytes from the start: 100 bytes give offsets 0, 32, 64 and 96.
void PrefetchRange(const void* start, uint32_t bytes)
{
    const uint8_t* p = static_cast<const uint8_t*>(start);
    for (uint32_t offset = 0; offset < bytes; offset += kCacheLine)
        __builtin_prefetch(p + offset);
}
} // namespace

void ClearSkinMeshRecord(SkinMeshRecord& record)
{
    std::memset(&record, 0, sizeof(record));
}

void AllocateSkinMatrices(SkinMeshRecord& record, int boneCount)
{
    if (boneCount <= 0)
    {
        record.skinMatrices = nullptr;
        return;
    }
    // The matrices are not filled in here; the caller writes them before the record is deformed.
    record.skinMatrices = static_cast<Matrix4x4f*>(
        ORREX_MALLOC_ALIGNED(kMemSkinning, (size_t)boneCount * sizeof(Matrix4x4f), kSkinMatrixAlignment));
}

void ReleaseSkinMatrices(SkinMeshRecord& record)
{
    if (record.skinMatrices != nullptr)
        ORREX_FREE(kMemSkinning, record.skinMatrices);
}

void DeformSkinnedMesh(const SkinMeshRecord& record)
{
    if (!DeformSkinnedMeshVectorized(record))
        DeformSkinnedMeshGeneric(record);
}

void* DeformSkinnedMeshJob(void* record)
{
    DeformSkinnedMesh(*static_cast<const SkinMeshRecord*>(record));
    return nullptr;
}

bool DeformSkinnedMeshVectorized(const SkinMeshRecord& record)
{
    const int words = record.passThroughSize / 4;
    // Counts whole words, so sizes of 8 to 11 bytes all pass as 2 words and are treated as 8.
    if (words != 2 && words != 4)
        return false;
    if (record.hasTangents && !record.hasNormals)
        return false;
    const SkinningChannels channels = !record.hasNormals   ? kSkinPosition
                                      : record.hasTangents ? kSkinPositionNormalTangent
                                                           : kSkinPositionNormal;
    const SkinningKernel kernel = GetSkinningKernel(record.bonesPerVertex, channels, words * 4);
    // True means the record is finished with, so DeformSkinnedMesh does not pass it on to the
    // generic loops either.
    if (kernel == nullptr)
        return true;
    // A kernel steps by its layout's stride; any other stride would make it
    // walk more or fewer vertices than the record holds.
    const int stride = SkinningKernelStride(channels, words * 4);
    if (record.sourceStride != stride || record.destinationStride != stride)
        return false;
    // The kernels' minimums, 0 included, go to the generic loops, which take
    // any count.
    if (record.vertexCount < SkinningKernelMinimumVertexCount(record.bonesPerVertex, channels))
        return false;

    // 20 bones prefetch 1280 bytes; 100 bones would need 6400 and are cut to 4096.
    PrefetchRange(record.skinMatrices, std::min((uint32_t)record.boneCount * 64u, kMatrixPrefetchLimit));
    const uint8_t* source = static_cast<const uint8_t*>(record.sourceVertices);
    // Starts at the second vertex and covers at most what remains: 10 vertices of 32 bytes leave
    // 288, below the limit of 512.
    PrefetchRange(source + record.sourceStride,
                  std::min((uint32_t)(record.vertexCount - 1) * (uint32_t)record.sourceStride, kVertexPrefetchLimit));

    kernel(record.skinMatrices, source, source + (size_t)record.sourceStride * (size_t)record.vertexCount,
           record.influences, record.destination);
    return true;
}
