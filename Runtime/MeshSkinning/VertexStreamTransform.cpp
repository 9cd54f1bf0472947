/*
 * Transforms vertices by one matrix and writes them tightly packed in channel order.
 * TransformVertexStream takes an interleaved stream, asks SelectVertexStreamKernel for a table
 * entry and runs that kernel; channel sets without one go through TransformVertexStreamGeneric to
 * TransformVertexChannels, which handles each channel on its own and also accepts separate
 * strides. Positions are transformed as points, normals and tangents as directions, and colours
 * and texture coordinates are copied.
 */
#include "Runtime/MeshSkinning/VertexStreamTransform.h"

#include "Runtime/Kernels/Float4.h"

#include <cstdint>
#include <cstring>

namespace
{
const int kPrefetchAhead = 512;

// The signature is shared by all kernels, so copied and tangent may be null for a kernel that does
// not read them.
typedef void (*StreamKernel)(const uint8_t* position, const uint8_t* positionEnd, const uint8_t* copied,
                             const Matrix4x4f& matrix, uint8_t* destination, int stride, const uint8_t* tangent);

// Leaves out column 3, the translation, since moving an object must not change its directions. The
// result is not normalised.
inline Float4 TransformDirection(const Columns4& m, const uint8_t* v)
{
    return (m.c0 * Splat(LoadFloat(v)) + m.c1 * Splat(LoadFloat(v + 4))) + m.c2 * Splat(LoadFloat(v + 8));
}

// Group 0 position only, 1 with the normal (at position + 12), 2 with normal
// and tangent; kExtraWords words copied from `copied`.
template<int kGroup, int kExtraWords>
void TransformStream(const uint8_t* position, const uint8_t* positionEnd, const uint8_t* copied,
                     const Matrix4x4f& matrix, uint8_t* destination, int stride, const uint8_t* tangent)
{
    const Columns4 m = LoadColumns(matrix.m_Data);
    // The end is exclusive and tested before each vertex, so an empty range writes nothing.
    for (; position < positionEnd; position += stride)
    {
        __builtin_prefetch(position + kPrefetchAhead);
        // Column 3 adds the translation: with no rotation or scale and a translation of (10, 0,
        // 0), the point (1, 2, 3) becomes (11, 2, 3).
        const Float4 p = ((m.c3 + m.c0 * Splat(LoadFloat(position))) + m.c1 * Splat(LoadFloat(position + 4))) +
                         m.c2 * Splat(LoadFloat(position + 8));
        Store3(reinterpret_cast<float*>(destination), p);
        destination += 12;
        if constexpr (kGroup >= 1)
        {
            Store3(reinterpret_cast<float*>(destination), TransformDirection(m, position + 12));
            destination += 12;
        }
        if constexpr (kExtraWords > 0)
        {
            std::memcpy(destination, copied, kExtraWords * 4);
            destination += kExtraWords * 4;
            // The source moves by the full stride while the destination moved only by the bytes
            // written, which is what packs the output.
            copied += stride;
        }
        if constexpr (kGroup == 2)
        {
            Store3(reinterpret_cast<float*>(destination), TransformDirection(m, tangent));
            std::memcpy(destination + 12, tangent + 12, 4);
            destination += 16;
            tangent += stride;
        }
    }
}

// Six entries per group, ordered by copied words. The order has to match the index
// SelectVertexStreamKernel computes, or a stream would run through a kernel for other channels.
const StreamKernel kStreamKernels[18] = {
    TransformStream<0, 0>, TransformStream<0, 1>, TransformStream<0, 2>, TransformStream<0, 3>,
    TransformStream<0, 4>, TransformStream<0, 5>, TransformStream<1, 0>, TransformStream<1, 1>,
    TransformStream<1, 2>, TransformStream<1, 3>, TransformStream<1, 4>, TransformStream<1, 5>,
    TransformStream<2, 0>, TransformStream<2, 1>, TransformStream<2, 2>, TransformStream<2, 3>,
    TransformStream<2, 4>, TransformStream<2, 5>,
};

// Bytes per channel in the order position, normal, colour, uv0, uv1, tangent; the channel arrays
// below use the same order.
const int kChannelSizes[6] = {12, 12, 4, 8, 8, 16};
} // namespace

// Returns an index into kStreamKernels, or -1 when no kernel fits. Normal, colour and uv0 give
// group 1 and 1 + 2 = 3 words, so entry 1 * 6 + 3 = 9, which is TransformStream<1, 3>.
int SelectVertexStreamKernel(bool normal, bool color, bool uv0, bool uv1, bool tangent)
{
    // The copied block must be contiguous, and the tangent kernels read the
    // normal too.
    if (color && uv1 && !uv0)
        return -1;
    if (tangent && !normal)
        return -1;
    const int extraWords = (color ? 1 : 0) + (uv0 ? 2 : 0) + (uv1 ? 2 : 0);
    const int group = normal && tangent ? 2 : normal ? 1 : 0;
    return group * 6 + extraWords;
}

// The kernel is chosen only by which pointers are null. The caller must therefore pass a stream
// whose normal follows 12 bytes after the position and whose colour, uv0 and uv1 lie back to back;
// channels laid out otherwise belong in TransformVertexChannels.
void TransformVertexStream(const void* position, const void* normal, const void* color, const void* uv0,
                           const void* uv1, const void* tangent, void* destination, const Matrix4x4f& matrix,
                           int vertexCount, int stride)
{
    if (vertexCount <= 0)
        return;
    const int entry = SelectVertexStreamKernel(normal != nullptr, color != nullptr, uv0 != nullptr, uv1 != nullptr,
                                               tangent != nullptr);
    if (entry < 0)
    {
        TransformVertexStreamGeneric(position, normal, color, uv0, uv1, tangent, destination, matrix, vertexCount,
                                     stride);
        return;
    }
    // The copied block begins at its first present channel. If all three are absent this is null,
    // and the chosen kernel copies no words and never touches it.
    const void* copied = color != nullptr ? color : uv0 != nullptr ? uv0 : uv1;
    const uint8_t* begin = static_cast<const uint8_t*>(position);
    kStreamKernels[entry](begin, begin + (size_t)vertexCount * (size_t)stride, static_cast<const uint8_t*>(copied),
                          matrix, static_cast<uint8_t*>(destination), stride, static_cast<const uint8_t*>(tangent));
}

void TransformVertexStreamGeneric(const void* position, const void* normal, const void* color, const void* uv0,
                                  const void* uv1, const void* tangent, void* destination, const Matrix4x4f& matrix,
                                  int vertexCount, int stride)
{
    const void* const channels[6] = {position, normal, color, uv0, uv1, tangent};
    const int strides[6] = {stride, stride, stride, stride, stride, stride};
    TransformVertexChannels(channels, strides, destination, matrix, vertexCount);
}

// Absent channels are null and take no room in the output: position, normal and uv0 give 12 + 12 +
// 8 = 32 bytes per vertex. The caller sizes the destination to match.
void TransformVertexChannels(const void* const channels[6], const int strides[6], void* destination,
                             const Matrix4x4f& matrix, int vertexCount)
{
    const uint8_t* sources[6];
    for (int c = 0; c < 6; ++c)
        sources[c] = static_cast<const uint8_t*>(channels[c]);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    for (int i = 0; i < vertexCount; ++i)
    {
        for (int c = 0; c < 6; ++c)
        {
            const uint8_t* src = sources[c];
            if (src == nullptr)
                continue;
            // Channels 0, 1 and 5 are the position, normal and tangent; only the position is
            // affected by translation.
            if (c == 0 || c == 1 || c == 5)
            {
                Vector3f v;
                std::memcpy(&v, src, sizeof(v));
                v = c == 0 ? matrix.MultiplyPoint3(v) : matrix.MultiplyVector3(v);
                std::memcpy(dst, &v, sizeof(v));
                if (c == 5)
                    std::memcpy(dst + 12, src + 12, 4);
            }
            else
            {
                std::memcpy(dst, src, kChannelSizes[c]);
            }
            // Reached only for a present channel, so the output stays gapless and each source
            // advances by its own stride.
            dst += kChannelSizes[c];
            sources[c] += strides[c];
        }
    }
}
