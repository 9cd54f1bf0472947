/*
 * Accumulates the unnormalised face normals on the corners of each triangle, then normalises the
 * sums; the output is zeroed first because the middle pass only adds.
 */
#include "Runtime/Mesh/NormalCalculation.h"

void CalculateNormals(StrideIterator<Vector3f> positions, const uint32_t* indices, int vertexCount, int triangleCount,
                      StrideIterator<Vector3f> normals)
{
    for (int v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f(0.0f, 0.0f, 0.0f);
    for (int t = 0; t < triangleCount; ++t)
    {
        const uint32_t i0 = indices[t * 3], i1 = indices[t * 3 + 1], i2 = indices[t * 3 + 2];
        const Vector3f a = positions[i0], b = positions[i1], c = positions[i2];
        Vector3f n;
        // For (0, 0, 0), (1, 0, 0), (0, 1, 0) this gives (0, 0, 1), twice the area in length.
        n.x = (b.y - a.y) * (c.z - a.z) - (b.z - a.z) * (c.y - a.y);
        n.y = (b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z);
        n.z = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        normals[i0] += n;
        normals[i1] += n;
        normals[i2] += n;
    }
    for (int v = 0; v < vertexCount; ++v)
        normals[v] = NormalizeFast(normals[v]);
}
