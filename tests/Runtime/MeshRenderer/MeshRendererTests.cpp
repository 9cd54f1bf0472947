// Mesh renderers: the mesh handed over by the filter, the pre-scaled copy
// under non-uniform scale, static batches, destroyed meshes and the local
// bounds.
#include "MeshRendererTestContext.h"

#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Binding positions alone keeps the draws independent of the other channels a mesh may carry.
const ChannelAssigns kPositionsOnly = [] {
    ChannelAssigns pass;
    pass.Bind(kShaderChannelVertex, kVertexCompVertex);
    return pass;
}();

// Copies the positions out, so a result stays as it was even if the mesh is refilled later.
std::vector<Vector3f> VerticesOf(const Mesh& mesh)
{
    std::vector<Vector3f> out(mesh.GetVertexCount());
    mesh.GetVertices(out.data());
    return out;
}
} // namespace

TEST_F(MeshRendererTest, TheFilterHandsItsMeshOverAndTheSingleDrawDrawsIt)
{
    Mesh& mesh = NewMesh();
    MeshRenderer& renderer = NewMeshRenderer(&mesh);
    EXPECT_EQ(PPtr<Mesh>(&mesh), renderer.GetSharedMesh());
    EXPECT_EQ(&mesh, renderer.GetMeshForRendering());
    // Building the objects may already have recorded calls; clearing them leaves just this draw to
    // compare.
    Device().ClearCalls();
    renderer.Render(0, kPositionsOnly);
    // firstByte, indexCount, list, triangles, first vertex, vertex count.
    EXPECT_EQ("VBO::DrawIndexed 0 6 0 2 0 4 0\n", DrawCalls());
}

// Follows one renderer through the life of its scaled copy: made on demand, reused while nothing
// changes, refilled when the shared mesh changes, and destroyed once the scale is uniform.
TEST_F(MeshRendererTest, ANonUniformScaleDrawsAPreScaledCopyAndAUniformOneDropsIt)
{
    Mesh& mesh = NewMesh();
    MeshRenderer& renderer = NewMeshRenderer(&mesh);
    Transform& transform = TransformOf(renderer);

    transform.SetLocalScale(Vector3f(2, 1, 1));
    Mesh* copy = renderer.GetMeshForRendering();
    ASSERT_NE(nullptr, copy);
    ASSERT_NE(&mesh, copy);
    EXPECT_EQ(copy, renderer.GetScaledMesh());
    EXPECT_EQ(13, copy->GetHideFlags());
    // Vertex 1 is (1, 1, 0) in the shared mesh, and the scale (2, 1, 1) turns it into (2, 1, 0).
    EXPECT_EQ(Vector3f(2, 1, 0), VerticesOf(*copy)[1]);
    // The ID is taken while the copy is alive, because the pointer can't be used to ask about it
    // after it is destroyed. The last check looks the ID up instead.
    const int copyID = copy->GetInstanceID();

    // Unchanged: the same copy, not refilled (no upload after the first).
    renderer.Render(0, kPositionsOnly);
    // The render before this one may upload the copy's vertices, so its calls are dropped. The
    // next two renders must then show two draws and no upload.
    Device().ClearCalls();
    renderer.Render(0, kPositionsOnly);
    renderer.Render(0, kPositionsOnly);
    EXPECT_EQ(copy, renderer.GetMeshForRendering());
    EXPECT_EQ(0, Device().CountCalls("VBO::SetVertexData"));
    EXPECT_EQ(2, Device().CountCalls("VBO::DrawIndexed"));

    // New vertices in the shared mesh refill the copy at the same scale.
    const Vector3f moved[4] = {{1, 0, 0}, {1, 1, 0}, {3, 0, 0}, {3, 1, 0}};
    mesh.SetVertices(moved, 4);
    EXPECT_EQ(copy, renderer.GetMeshForRendering());
    // Vertex 2 moved to (3, 0, 0), and x doubles to 6. The pointer is unchanged, so the copy was
    // refilled in place.
    EXPECT_EQ(Vector3f(6, 0, 0), VerticesOf(*copy)[2]);

    // A uniform scale destroys the copy and draws the shared mesh.
    transform.SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(&mesh, renderer.GetMeshForRendering());
    EXPECT_EQ(nullptr, renderer.GetScaledMesh());
    EXPECT_EQ(nullptr, Object::FindByInstanceIDLocked(copyID));
}

TEST_F(MeshRendererTest, AStaticallyBatchedRendererNeverMakesACopyAndAnswersItsCombinedMesh)
{
    // Two submeshes of three vertices each stand for two objects merged into one mesh.
    Mesh& combined = NewMesh(MeshSpec{6, kShaderChannelMaskVertex, {{0, 1, 2}, {3, 4, 5}}, false});
    MeshRenderer& renderer = NewMeshRenderer(&combined);
    EXPECT_EQ(0, renderer.GetStaticBatchIndex());
    renderer.SetMaterialCount(2);
    // Giving the renderer a subset index is what makes it statically batched: the batch index is 0
    // before and the combined mesh's instance ID after. The non-uniform scale set next would
    // otherwise call for a copy.
    renderer.SetSubsetIndex(0, 0);
    TransformOf(renderer).SetLocalScale(Vector3f(2, 1, 1));
    EXPECT_EQ(&combined, renderer.GetMeshForRendering());
    EXPECT_EQ(nullptr, renderer.GetScaledMesh());
    EXPECT_EQ(combined.GetInstanceID(), renderer.GetStaticBatchIndex());
}

TEST_F(MeshRendererTest, ADestroyedMeshDrawsNothingAndHasZeroBounds)
{
    Mesh& mesh = NewMesh();
    MeshRenderer& renderer = NewMeshRenderer(&mesh);
    // The subset index and the non-uniform scale are both set while the mesh is alive, so neither
    // the static batch path nor the scaled copy path may bring a destroyed mesh back.
    renderer.SetSubsetIndex(0, 0);
    TransformOf(renderer).SetLocalScale(Vector3f(2, 1, 1));
    Object::DestroyLocked(&mesh);
    Device().ClearCalls();
    renderer.Render(0, kPositionsOnly);
    EXPECT_EQ("", DrawCalls());
    EXPECT_EQ(nullptr, renderer.GetMeshForRendering());
    EXPECT_EQ(0, renderer.GetStaticBatchIndex());
    const AABB& bounds = renderer.GetTransformInfo().localAABB;
    EXPECT_EQ(Vector3f::zero, bounds.m_Center);
    EXPECT_EQ(Vector3f::zero, bounds.m_Extent);
}

TEST_F(MeshRendererTest, HandingOverTheSameMeshAgainDoesNotDirtyTheRenderer)
{
    Mesh& mesh = NewMesh();
    Mesh& other = NewMesh();
    MeshRenderer& renderer = NewMeshRenderer(&mesh);
    // Asking for the transform info brings it up to date and clears the dirty flag, which the
    // tests below need as their starting point.
    renderer.GetTransformInfo();
    ASSERT_FALSE(renderer.IsTransformOrBoundsDirty());
    renderer.SetSharedMesh(&mesh);
    EXPECT_FALSE(renderer.IsTransformOrBoundsDirty());
    renderer.SetSharedMesh(&other);
    EXPECT_TRUE(renderer.IsTransformOrBoundsDirty());
    // Only the current mesh's changes reach the renderer.
    renderer.GetTransformInfo();
    mesh.RecalculateBounds();
    EXPECT_FALSE(renderer.IsTransformOrBoundsDirty());
    other.RecalculateBounds();
    EXPECT_TRUE(renderer.IsTransformOrBoundsDirty());
}

TEST_F(MeshRendererTest, LocalBoundsOfAStaticBatchAreItsMaterialsSubmeshes)
{
    // Vertices (i, i % 2, 0): submesh 0 spans x 0..2, submesh 1 x 3..5 and
    // submesh 2 x 6..7.
    Mesh& combined =
        NewMesh(MeshSpec{8, kShaderChannelMaskVertex, {{0, 1, 2}, {3, 4, 5}, {5, 6, 7}}, false});
    MeshRenderer& renderer = NewMeshRenderer(&combined);
    struct Case
    {
        const char* name;
        std::vector<int> subsets;
        // The expected range of x. Subset 1 uses vertices 3 to 5, giving 3..5; subsets 2 and 0
        // join 5..7 with 0..2 into 0..7; subset 9 falls back to the last list, vertices 5 to 7.
        float minX, maxX;
    } const kCases[] = {
        {"not batched: the mesh's bounds", {}, 0, 7},
        {"one material", {1}, 3, 5},
        {"two materials: the union", {2, 0}, 0, 7},
        {"a subset past the last submesh takes the last", {9}, 5, 7},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        // Each batched case gets a renderer of its own, so subset indices set for one case do not
        // carry over to the next. The first renderer is never given one and stays unbatched.
        MeshRenderer& r = c.subsets.empty() ? renderer : NewMeshRenderer(&combined, c.name);
        // The unbatched case has no subsets but still keeps one material.
        r.SetMaterialCount(std::max<int>(1, (int)c.subsets.size()));
        for (size_t i = 0; i < c.subsets.size(); ++i)
            r.SetSubsetIndex((int)i, c.subsets[i]);
        // The bounds are recomputed by hand after the subsets are set, so the check does not
        // depend on the setters marking them stale.
        r.UpdateLocalAABB();
        const AABB& bounds = r.GetTransformInfo().localAABB;
        EXPECT_FLOAT_EQ(c.minX, bounds.GetMin().x);
        EXPECT_FLOAT_EQ(c.maxX, bounds.GetMax().x);
    }
}
