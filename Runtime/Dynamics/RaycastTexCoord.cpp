/*
 * Answers a texture coordinate query in two stages. The registered terrain branch is asked first
 * and its answer wins; otherwise a mesh collider with a mesh gets the UVs of the hit triangle's
 * corners, blended by the barycentric weights. The branch pointer is shared by all queries and is
 * null until it is set, which skips that stage.
 */
#include "Runtime/Dynamics/RaycastTexCoord.h"

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/GfxDevice/VertexChannels.h"
#include "Runtime/Core/Utilities/dynamic_array.h"

namespace
{
TerrainRaycastTexCoord g_TerrainBranch = nullptr;

Vector2f MeshTexCoord(const Mesh& mesh, const Vector2f& barycentric, uint32_t face, int uvSet)
{
    dynamic_array<uint32_t> indices;
    mesh.GetTriangles(indices);
    // In 64 bits: a large face index would wrap 3 * face + 3 past zero.
    if (3ull * face + 3ull > (uint64_t)indices.size())
        return Vector2f(0.0f, 0.0f);
    const uint32_t channels = mesh.GetAvailableChannels();
    int set;
    if (uvSet == 1 && (channels & kShaderChannelMaskTexCoord1) != 0)
        set = 1;
    else if ((channels & kShaderChannelMaskTexCoord0) != 0)
        set = 0;
    else
        return Vector2f(0.0f, 0.0f);
    dynamic_array<Vector2f> uvs(mesh.GetVertexCount(), kMemDynamicArray);
    mesh.GetUV(set, uvs.data());
    // Three consecutive indices make a triangle, so face 2 reads entries 6, 7 and 8 and needs a
    // list of at least 9.
    const uint32_t i0 = indices[3 * face], i1 = indices[3 * face + 1], i2 = indices[3 * face + 2];
    if (i0 >= uvs.size() || i1 >= uvs.size() || i2 >= uvs.size())
        return Vector2f(0.0f, 0.0f);
    const float u = barycentric.x, v = barycentric.y;
    // The weights add up to 1, with u on the second corner, v on the third and the rest on the
    // first: (0.25, 0.5) weighs i1 by 0.25, i2 by 0.5 and i0 by 0.25.
    return uvs[i1] * u + uvs[i2] * v + uvs[i0] * (1.0f - u - v);
}
} // namespace

void SetTerrainRaycastTexCoord(TerrainRaycastTexCoord branch)
{
    g_TerrainBranch = branch;
}

Vector2f CalculateRaycastTexCoord(const Collider* collider, const Vector2f& barycentric, const Vector3f& point,
                                  uint32_t face, int uvSet)
{
    Vector2f terrain;
    if (collider != nullptr && g_TerrainBranch != nullptr && g_TerrainBranch(*collider, point, &terrain))
        return terrain;
    if (collider == nullptr || !collider->IsDerivedFrom(ClassID::MeshCollider))
        return Vector2f(0.0f, 0.0f);
    const MeshCollider& meshCollider = *static_cast<const MeshCollider*>(collider);
    const Mesh* mesh = meshCollider.GetSharedMesh().Dereference();
    if (mesh == nullptr)
        return Vector2f(0.0f, 0.0f);
    // The kit's (u, v) follow its own winding.
    const Vector2f uv = meshCollider.UsesMirroredMesh() ? Vector2f(barycentric.y, barycentric.x) : barycentric;
    return MeshTexCoord(*mesh, uv, face, uvSet);
}
