#pragma once
// Vertex skinning kernels: each deforms packed interleaved vertices with one,
// two or four bone influences per vertex. 18 members, one per bone count
// (1, 2, 4), channel set (P position; PN with the normal; PNT with normal and
// tangent) and pass-through size (8 or 16 bytes: uv0, uv1 or both, copied
// unchanged). Vertex layouts, byte offsets within one vertex (the destination
// has the source's layout):
//
//   layout  stride  position  normal  pass-through  tangent (xyz, w)
//   P8      20      0-11      -       12-19         -
//   P16     28      0-11      -       12-27         -
//   PN8     32      0-11      12-23   24-31         -
//   PN16    40      0-11      12-23   24-39         -
//   PNT8    48      0-11      12-23   24-31         32-47
//   PNT16   56      0-11      12-23   24-39         40-55
//
// Influences, one element per vertex: an int32 bone index (1 bone),
// BoneInfluence2 (2 bones) or BoneInfluence (4 bones), BoneInfluence.h.
//
// Per vertex: with 2 or 4 bones each column of the blended matrix B is
// M[i0].col * w0 + M[i1].col * w1 (+ M[i2].col * w2 + M[i3].col * w3), summed
// in bone order (weights as stored, nothing renormalised); with 1 bone B is
// the bone's matrix. Position ((B.col0 x + B.col1 y) + B.col2 z) + B.col3,
// except the one-bone P8 and P16 kernels, which add (B.col0 x + B.col1 y) +
// (B.col2 z + B.col3); normal and tangent xyz (B.col0 x + B.col1 y) +
// B.col2 z, not renormalised; tangent w and the pass-through block copied
// byte for byte. Every vertex from source up to sourceEnd is written to the
// destination, one stride each; nothing else is written.
//
// Bone indices must be below the palette's size. No alignment is required of
// any pointer (the palette is 16-byte aligned by its allocator anyway); a
// vertex count of at least 1 is, and 2 for the kernels whose four-lane
// original looked one vertex ahead (SkinningKernelMinimumVertexCount). No
// kernel allocates, locks or logs. Any thread.

#include "Runtime/Math/Matrix4x4.h"

typedef void (*SkinningKernel)(const Matrix4x4f* skinMatrices, const void* source, const void* sourceEnd,
                               const void* influences, void* destination);

// The channel sets of the kernels.
enum SkinningChannels
{
    kSkinPosition = 0,
    kSkinPositionNormal = 1,
    kSkinPositionNormalTangent = 2,
};

void SkinVertices1BoneP8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices1BoneP16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices1BonePN8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices1BonePN16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices1BonePNT8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices1BonePNT16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices2BonesP8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices2BonesP16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices2BonesPN8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices2BonesPN16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices2BonesPNT8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices2BonesPNT16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices4BonesP8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices4BonesP16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices4BonesPN8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices4BonesPN16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices4BonesPNT8NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);
void SkinVertices4BonesPNT16NEON(const Matrix4x4f*, const void*, const void*, const void*, void*);

// The member for a bone count (1, 2 or 4), channel set and pass-through size
// (8 or 16); null for anything else.
SkinningKernel GetSkinningKernel(int bonesPerVertex, SkinningChannels channels, int passThroughSize);
// The fewest vertices that member accepts: 2 for the one-bone P8, P16, PN8
// and PN16 and the two-bone members, 1 for the others.
int SkinningKernelMinimumVertexCount(int bonesPerVertex, SkinningChannels channels);
// Bytes per vertex of a layout: 12, + 12 with normals, + the pass-through
// size, + 16 with tangents.
int SkinningKernelStride(SkinningChannels channels, int passThroughSize);
