/*
 * Expands strips into triangle lists and builds a strip from a list. All expansions go through
 * WriteStripTriangles, which skips the same windows that CountTrianglesInStrip leaves out, so the
 * count gives the exact output size. Stripify hands the work to a local StripBuilder.
 */
#include "Runtime/Strips/TriangleStrips.h"

#include "Runtime/Strips/StripBuilder.h"

namespace
{
inline bool IsDegenerate(uint32_t a, uint32_t b, uint32_t c)
{
    return a == b || b == c || a == c;
}

template<class Index>
void WriteStripTriangles(const uint16_t* strip, int count, Index* out)
{
    for (int i = 0; i + 2 < count; ++i)
    {
        uint16_t a = strip[i], b = strip[i + 1], c = strip[i + 2];
        if (IsDegenerate(a, b, c))
            continue;
        // Parity follows the window's position, not the number of triangles written, so skipped
        // windows still count. The strip 0 1 2 3 gives 0 1 2 and 2 1 3.
        if (i & 1)
        {
            *out++ = b;
            *out++ = a;
        }
        else
        {
            *out++ = a;
            *out++ = b;
        }
        *out++ = c;
    }
}
} // namespace

int CountTrianglesInStrip(const uint16_t* strip, int count)
{
    int triangles = 0;
    for (int i = 0; i + 2 < count; ++i)
        if (!IsDegenerate(strip[i], strip[i + 1], strip[i + 2]))
            ++triangles;
    return triangles;
}

void ConvertStripToTriangles(const uint16_t* strip, int count, uint16_t* out)
{
    WriteStripTriangles(strip, count, out);
}

void ConvertStripToTriangles32(const uint16_t* strip, int count, uint32_t* out)
{
    WriteStripTriangles(strip, count, out);
}

void AppendStripAsTriangles(const uint16_t* strip, int count, dynamic_array<uint32_t>& triangles)
{
    size_t start = triangles.size();
    triangles.resize_uninitialized(start + 3 * (size_t)CountTrianglesInStrip(strip, count), true);
    WriteStripTriangles(strip, count, triangles.data() + start);
}

bool Stripify(const uint32_t* indices, int indexCount, dynamic_array<uint32_t>& out)
{
    int faceCount = indexCount / 3;
    // The builder walks from a first face; an empty list has none.
    if (faceCount <= 0)
        return false;
    StripBuilder builder;
    if (!builder.Init(indices, (uint32_t)faceCount) || !builder.Compute())
        return false;
    const StripBuilder::Result& result = builder.GetResult();
    // The result points into the builder, which dies on return, so it is copied. Compute leaves
    // exactly one strip, hence lengths[0].
    out.assign(result.indices, result.indices + result.lengths[0]);
    return true;
}
