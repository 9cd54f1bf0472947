#pragma once
// The index and vertex helpers of the device's batching brackets
// (GfxDevice::BeginStaticBatching and BeginDynamicBatching and their meshes):
// gathering 16-bit indices from several meshes into one list or strip, and
// writing a mesh's vertices transformed into a shared buffer. Main thread.

#include "Runtime/Math/Matrix4x4.h"

#include <cstdint>

struct VertexBufferData;

// 16-bit indices the static batch index buffer holds (98,304 bytes); the
// mesh renderers end a static batch before the gathered indices, counting
// three more per mesh, would exceed it.
int GetStaticBatchIndexCapacity();

// Appends n indices to destination, which holds count; count grows by what
// was written. Lists copy the n indices. Strips join: when destination holds
// indices already, its last index and the first new one are repeated (two
// degenerate triangles), and after an odd n the last index is repeated once
// more, so the next strip starts with the same winding. n of 0 appends
// nothing.
void AppendIndices(uint16_t* destination, int& count, const uint16_t* source, int n, bool strips);
// Appends n indices read at sourceBase + byteOffset, each rebased to
// index - firstVertex + baseVertex (16-bit). Strips with baseVertex above 0
// join on the index just before destination (the previous mesh's last),
// and odd n repeat the last index, as AppendIndices does. Returns the
// indices written.
int AppendIndicesRebased(uint16_t* destination, const uint8_t* sourceBase, uint32_t byteOffset, int n,
                         uint32_t firstVertex, uint32_t baseVertex, bool strips);
// The indices either append writes for n indices after `existing` indices
// (for AppendIndicesRebased, existing stands for baseVertex).
int AppendedIndexCount(int existing, int n, bool strips);

// Writes vertexCount vertices from firstVertex on, transformed by matrix,
// into destination, packed in channel order as a dynamic chunk holds them:
// positions as points, normals and tangent directions by the upper 3x3 (not
// renormalised), colour, uv0, uv1 and the tangent's w copied; only the
// channels the record holds. Each channel advances by its own stride, else
// the record's vertex size, else its own size. A single interleaved stream
// goes through the vertex-stream transform's kernels. Returns vertexCount.
uint32_t TransformVerticesToWorld(uint8_t* destination, const Matrix4x4f& matrix, const VertexBufferData& channels,
                                  uint32_t firstVertex, uint32_t vertexCount);
