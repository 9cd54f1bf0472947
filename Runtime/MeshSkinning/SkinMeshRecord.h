#pragma once
// CPU skinning: the record that describes one skinned mesh's deformation, its
// skin-matrix buffer, and the deformation itself (the vectorised kernels of
// Runtime/Kernels where the layout fits, the generic loops
// otherwise). The skinned mesh renderer fills records; the graphics device
// runs each as a job between BeginSkinning and EndSkinning.
//
// The record describes one interleaved vertex stream in channel order,
// position at offset 0: position (12 bytes), normal (12), colour (4), uv0 (8),
// uv1 (8), tangent (16: direction, then w). The pass-through block is what
// lies between the normal (or the position) and the tangent: the colour, uv0
// and uv1 that are present, copied unchanged. The destination has the
// source's layout.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

class VertexData;

struct SkinMeshRecord
{
    int32_t bonesPerVertex;   // 1, 2 or 4
    const void* influences;   // int32 bone index, BoneInfluence2 or BoneInfluence per vertex
    int32_t boneCount;        // also the number of skin matrices
    const void* sourceVertices;
    void* destination;        // the locked vertex buffer, or the renderer's own copy
    int32_t sourceStride;
    int32_t destinationStride;
    int32_t passThroughOffset;
    int32_t passThroughSize;  // copied as passThroughSize / 4 words
    int32_t normalOffset;
    int32_t tangentOffset;
    uint8_t hasNormals;
    uint8_t hasTangents;      // skinned only together with normals
    int32_t vertexCount;
    const VertexData* vertexData; // the mesh's vertex data; only the renderer reads it
    Matrix4x4f* skinMatrices;     // boneCount matrices, 64-byte aligned
};

// Every byte zero.
void ClearSkinMeshRecord(SkinMeshRecord& record);
// boneCount x 64 bytes at 64-byte alignment into skinMatrices (label
// "Skinning"); null for 0. Does not set boneCount.
void AllocateSkinMatrices(SkinMeshRecord& record, int boneCount);
// Frees skinMatrices when set; the pointer itself is left as it was.
void ReleaseSkinMatrices(SkinMeshRecord& record);

// DeformSkinnedMeshVectorized, or DeformSkinnedMeshGeneric when it declines.
// Reads only the record, its vertices, influences and matrices, and writes
// only its destination: jobs on one batch run in parallel.
void DeformSkinnedMesh(const SkinMeshRecord& record);
// The job-scheduler entry: DeformSkinnedMesh on the record; returns null.
void* DeformSkinnedMeshJob(void* record);
// False, having written nothing, when the record does not fit a kernel: a
// pass-through block other than 8 or 16 bytes, tangents without normals,
// fewer vertices than the kernel takes, or strides other than the kernel
// layout's (12, + 12 normals, + pass-through, + 16 tangents). True for any
// other bone count too, with nothing written.
bool DeformSkinnedMeshVectorized(const SkinMeshRecord& record);
// One loop per bone count (1, 2, 4) and channel set; any other bone count
// writes nothing. Tangents without normals skin positions and copy the
// pass-through block but leave the destination's tangent bytes alone.
void DeformSkinnedMeshGeneric(const SkinMeshRecord& record);
