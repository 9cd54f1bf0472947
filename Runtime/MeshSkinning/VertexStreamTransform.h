#pragma once
// Transforms one interleaved vertex stream into a densely packed copy: the
// positions by a matrix, normals and tangent directions by its upper 3x3
// (not renormalised), colour, uv0, uv1 and the tangent's w copied. Dynamic
// batching writes meshes into its shared buffer with it. Output per vertex:
// the present channels in the order position, normal, colour, uv0, uv1,
// tangent, without gaps (12, + 12, + 4, + 8, + 8, + 16 bytes). Nothing here
// allocates. Any thread.

#include "Runtime/Math/Matrix4x4.h"

// Channel pointers point at vertex 0 of each channel, null when absent; every
// channel advances by stride. The position is required. A table of 18 kernels
// (group x 6 + extra words; group 0 position, 1 with the normal, 2 with normal
// and tangent; extra words 0 to 5 for colour 1, uv0 2, uv1 2) serves streams
// whose normal follows the position directly and whose colour, uv0 and uv1
// lie back to back in that order, as a mesh's single interleaved stream does;
// colour with uv1 but no uv0, or a tangent without a normal, take the generic
// loop. The kernels add the translation first, ((col3 + col0 x) + col1 y) +
// col2 z; the generic loop adds it last (MultiplyPoint3), so positions may
// differ in the last bit. A vertex count of 0 writes nothing.
void TransformVertexStream(const void* position, const void* normal, const void* color, const void* uv0,
                           const void* uv1, const void* tangent, void* destination, const Matrix4x4f& matrix,
                           int vertexCount, int stride);
// The same job with one loop for any combination of channels.
void TransformVertexStreamGeneric(const void* position, const void* normal, const void* color, const void* uv0,
                                  const void* uv1, const void* tangent, void* destination, const Matrix4x4f& matrix,
                                  int vertexCount, int stride);
// The generic loop over channels that each advance by their own stride, any
// of them absent (position included): channel order as in ShaderChannel.
void TransformVertexChannels(const void* const channels[6], const int strides[6], void* destination,
                             const Matrix4x4f& matrix, int vertexCount);
// The table entry TransformVertexStream takes for a channel set, -1 for the
// generic loop.
int SelectVertexStreamKernel(bool normal, bool color, bool uv0, bool uv1, bool tangent);
