// Detail patch meshes: instance counts, the dither, the vertex cap, bounds
// and the combinations the builder leaves out.

#include "Runtime/Mesh/Mesh.h"
#include "TerrainDataTestContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Builds meshes from painted detail patches and checks their counts, placement, thinning, bounds
// and the cases that give no mesh. A test makes a terrain with NewDetails, paints counts with
// Paint and then calls Build, in that order, since a patch with nothing painted gives null. The
// fixture keeps the meshes it builds in a list and destroys them in TearDown. This table is the
// expected threshold for each cell, indexed by x * 8 + y, against which the density test compares
// what was built.
const int kDitherTable[64] = {
    1,  49, 13, 61, 4,  52, 16, 64, 33, 17, 45, 29, 36, 20, 48, 32, 9,  57, 5,  53, 12, 60,
    8,  56, 41, 25, 37, 21, 44, 28, 40, 24, 3,  51, 15, 63, 2,  50, 14, 62, 35, 19, 47, 31,
    34, 18, 46, 30, 11, 59, 7,  55, 10, 58, 6,  54, 43, 27, 39, 23, 42, 26, 38, 22,
};

class DetailPatchMeshTest : public TerrainDataTest
{
protected:
    // GoogleTest runs this even after a failed ASSERT, so meshes built before the failure are
    // destroyed too.
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            Object::DestroyLocked(mesh);
        m_Meshes.clear();
        TerrainDataTest::TearDown();
    }
    // A 64 x 64 x 64 terrain of "hills" with 2 x 2 patches of `samples`
    // cells and one grass-quad prototype of the render mode.
    DetailDatabase& NewDetails(int renderMode, int samples = 8)
    {
        TerrainData& data = NewData();
        // Asking for 51 yields 65 samples a side, which is 64 intervals over 64 units.
        data.GetHeightmap().SetResolution(51);
        EXPECT_EQ(data.GetHeightmap().GetWidth(), 65);
        data.GetHeightmap().SetSize(Vector3f(64.0f, 64.0f, 64.0f));
        // The values vary between 0.125 and 0.375, so the ground is uneven and an instance placed
        // with the height of another spot would be noticed.
        std::vector<float> hills(65 * 65);
        for (int j = 0; j < 65; ++j)
            for (int i = 0; i < 65; ++i)
                hills[j * 65 + i] = 0.25f + 0.125f * std::sin(6.2831853f * i / 64) * std::sin(6.2831853f * j / 64);
        data.GetHeightmap().SetHeights(0, 0, 65, 65, hills.data(), false);
        DetailDatabase& details = data.GetDetailDatabase();
        // Twice the samples per patch gives 2 patches a side, so patch (0, 0) covers 0 to 0.5 of
        // the terrain in each direction.
        details.SetDetailResolution(2 * samples, samples);
        Texture2D& grass = NewTexture(4, 4, ColorRGBA32(0, 200, 0, 255));
        std::vector<DetailPrototype> list(1);
        list[0].prototypeTexture = PPtr<Texture2D>(&grass);
        list[0].renderMode = renderMode;
        details.SetDetailPrototypes(list);
        return details;
    }
    Mesh* Build(DetailDatabase& details, int renderMode, float density, int px = 0, int py = 0)
    {
        Mesh* mesh = details.CreatePatchMesh(px, py, Vector3f(64.0f, 64.0f, 64.0f), -1, renderMode, density);
        // Null is a valid result that several tests expect; only real meshes are kept for
        // TearDown.
        if (mesh != nullptr)
            m_Meshes.push_back(mesh);
        return mesh;
    }
    static void Paint(DetailDatabase& details, int x, int y, int width, int height, int value)
    {
        const std::vector<int> values((size_t)width * height, value);
        EXPECT_TRUE(details.SetDetailLayer(x, y, width, height, 0, values.data(), values.size()));
    }
    // The second UV set gives an instance's place on the whole terrain from 0 to 1, from which a
    // test can work out its cell.
    static std::vector<Vector2f> SecondUVs(const Mesh& mesh)
    {
        std::vector<Vector2f> uvs(mesh.GetVertexCount());
        mesh.GetUV(1, uvs.data());
        return uvs;
    }
    std::vector<Mesh*> m_Meshes;
};

// The result must depend on the patch alone, down to the bytes of the vertex data.
TEST_F(DetailPatchMeshTest, TheSamePatchBuildsTheSameMeshEveryTime)
{
    DetailDatabase& details = NewDetails(kDetailGrass);
    Paint(details, 0, 0, 8, 8, 3);
    Paint(details, 8, 8, 8, 8, 2);
    Mesh* first = Build(details, kDetailGrass, 1.0f);
    // If placement drew on state carried from one build to the next, this build would shift the
    // values of the one after it.
    Build(details, kDetailGrass, 1.0f, 1, 1); // another patch between
    Mesh* second = Build(details, kDetailGrass, 1.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetHideFlags(), 13);
    EXPECT_EQ(first->GetAvailableChannels(), 31u);
    // 64 cells x 3 instances x 4 corners make 768 vertices; with 6 indices per quad there are 1152
    // indices.
    ASSERT_EQ(first->GetVertexCount(), 64u * 3 * 4);
    ASSERT_EQ(first->GetVertexData().GetDataSize(), second->GetVertexData().GetDataSize());
    EXPECT_EQ(std::memcmp(first->GetVertexData().GetDataPtr(), second->GetVertexData().GetDataPtr(),
                          first->GetVertexData().GetDataSize()),
              0);
    ASSERT_EQ(first->GetIndexBuffer().size(), second->GetIndexBuffer().size());
    EXPECT_TRUE(std::equal(first->GetIndexBuffer().begin(), first->GetIndexBuffer().end(),
                           second->GetIndexBuffer().begin()));
    EXPECT_EQ(first->GetIndexCount(), 64u * 3 * 6);

    // Each instance stands on the terrain inside its own cell.
    const std::vector<Vector2f> uv2 = SecondUVs(*first);
    std::vector<Vector3f> positions(first->GetVertexCount());
    first->GetVertices(positions.data());
    const Heightmap& heightmap = m_Data.back()->GetHeightmap();
    for (size_t v = 0; v < positions.size(); v += 4)
    {
        // Patch (0, 0) ends at cell 8 of 16, hence 0.5; the small margin allows for rounding at
        // that edge.
        ASSERT_LT(uv2[v].x, 0.5f + 1e-6f);
        ASSERT_LT(uv2[v].y, 0.5f + 1e-6f);
        // Vertex 0 of a grass quad is its root, scaled by nothing in y.
        ASSERT_NEAR(positions[v].y, heightmap.GetInterpolatedHeight(uv2[v].x, uv2[v].y), 1e-3f);
    }
}

// With one instance painted in each cell, a cell is either built or left out, so the pattern can
// be read from the mesh.
TEST_F(DetailPatchMeshTest, DensityThinsCellsInTheDitherPattern)
{
    DetailDatabase& details = NewDetails(kDetailGrass);
    Paint(details, 0, 0, 8, 8, 1);
    Mesh* full = Build(details, kDetailGrass, 1.0f);
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->GetVertexCount(), 64u * 4);

    Mesh* half = Build(details, kDetailGrass, 0.5f);
    ASSERT_NE(half, nullptr);
    std::vector<int> built(64, 0);
    const std::vector<Vector2f> uv2 = SecondUVs(*half);
    for (size_t v = 0; v < uv2.size(); v += 4)
    {
        // 16 cells span the terrain, so UV x 16 is the cell number. An instance exactly on the
        // patch's edge gives 0.5 x 16 = 8 and is counted in cell 7.
        const int x = std::min(int(uv2[v].x * 16.0f), 7), y = std::min(int(uv2[v].y * 16.0f), 7);
        ++built[x * 8 + y];
    }
    // Density 0.5 corresponds to the threshold 32 of 64. Cell (0, 0) has 1 and is left out; cell
    // (0, 1) has 49 and is built.
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 8; ++y)
            EXPECT_EQ(built[x * 8 + y], kDitherTable[x * 8 + y] > 32 ? 1 : 0) << x << ", " << y;

    for (int mode : {kDetailBillboard, kDetailMeshLit, kDetailGrass})
        EXPECT_EQ(Build(details, mode, 0.0f), nullptr) << mode;
    EXPECT_EQ(Build(details, kDetailGrass, 1.0f, 1, 0), nullptr); // an empty patch
}

// The counting function and the builder have to apply the same cap, or the mesh would not match
// the sizes computed for it.
TEST_F(DetailPatchMeshTest, CountsAreCappedAtFiftyThousandVertices)
{
    DetailDatabase& details = NewDetails(kDetailGrass, 16);
    Paint(details, 0, 0, 1, 1, 255);
    Mesh* one = Build(details, kDetailGrass, 1.0f);
    ASSERT_NE(one, nullptr);
    // A single cell holds up to 255 quads: 255 x 4 = 1020 vertices, well below the cap.
    EXPECT_EQ(one->GetVertexCount(), 1020u);

    Paint(details, 0, 0, 16, 16, 255); // 261,120 vertices asked for
    int vertices = 0, indices = 0;
    // The last output is a number of indices, not triangles: 50000 / 4 = 12500 quads, and 12500 x
    // 6 = 75000.
    details.ComputeVertexAndTriangleCount(details.GetPatches()[0], kDetailGrass, 1.0f, &vertices, &indices);
    EXPECT_EQ(vertices, 50000);
    EXPECT_EQ(indices, 75000);
    Mesh* capped = Build(details, kDetailGrass, 1.0f);
    ASSERT_NE(capped, nullptr);
    EXPECT_EQ(capped->GetVertexCount(), 50000u);
    EXPECT_EQ(capped->GetIndexCount(), 75000u);
}

// Billboard vertices all lie at their root, so bounds taken from the positions alone would miss
// the quads; the expected box is worked out here from roots and sizes.
TEST_F(DetailPatchMeshTest, BillboardBoundsHoldEveryQuad)
{
    DetailDatabase& details = NewDetails(kDetailBillboard);
    Paint(details, 0, 0, 8, 8, 2);
    Mesh* mesh = Build(details, kDetailBillboard, 1.0f);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->GetAvailableChannels(), 63u);
    std::vector<Vector3f> roots(mesh->GetVertexCount());
    mesh->GetVertices(roots.data());
    Vector3f low = roots[0], high = roots[0];
    float halfWidth = 0.0f, height = 0.0f;
    StrideIterator<Vector4f> tangents = mesh->GetVertexData().GetTangents();
    for (size_t v = 0; v < roots.size(); ++v)
    {
        for (int a = 0; a < 3; ++a)
        {
            low[a] = std::min(low[a], roots[v][a]);
            high[a] = std::max(high[a], roots[v][a]);
        }
        // The tangent's x is a corner's signed sideways offset, so its absolute value gives the
        // half width; y is the corner's height.
        halfWidth = std::max(halfWidth, std::fabs(tangents[v].x));
        height = std::max(height, tangents[v].y);
        if (v % 4 == 0)
        {
            ASSERT_EQ(roots[v], roots[v + 3]); // every corner at the root
        }
    }
    // Without a real height the bounds checks below would pass for a box that had not grown.
    ASSERT_GT(height, 1.0f);
    // Sideways the box grows by the larger of half width and height. Upwards it grows by the
    // height only, and its bottom stays at the lowest root.
    const float grow = std::max(halfWidth, height);
    const AABB& bounds = mesh->GetBounds();
    EXPECT_NEAR(bounds.GetMin().x, low.x - grow, 1e-4f);
    EXPECT_NEAR(bounds.GetMax().z, high.z + grow, 1e-4f);
    EXPECT_NEAR(bounds.GetMin().y, low.y, 1e-4f);
    EXPECT_NEAR(bounds.GetMax().y, high.y + height, 1e-4f);
}

// Each case paints real counts first, so the null result comes from the prototype or the layer and
// not from an empty patch.
TEST_F(DetailPatchMeshTest, CombinationsWithoutMeaningContributeNothing)
{
    // A grass quad has no normals to turn: not a lit mesh detail.
    DetailDatabase& lit = NewDetails(kDetailMeshLit);
    Paint(lit, 0, 0, 8, 8, 4);
    EXPECT_EQ(Build(lit, kDetailMeshLit, 1.0f), nullptr);

    // A billboard has four corners only.
    DetailDatabase& billboard = NewDetails(kDetailBillboard);
    Paint(billboard, 0, 0, 8, 8, 4);
    std::vector<DetailPrototype>& prototypes = const_cast<std::vector<DetailPrototype>&>(billboard.GetDetailPrototypes());
    // Position, UV and colour are added together, so the arrays stay equally long and only the
    // fifth corner is out of place.
    prototypes[0].vertices.push_back(Vector3f(0.0f, 2.0f, 0.0f));
    prototypes[0].uvs.push_back(Vector2f(0.5f, 1.0f));
    prototypes[0].colors.push_back(ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(Build(billboard, kDetailBillboard, 1.0f), nullptr);

    // A stored layer naming no prototype is skipped everywhere.
    DetailDatabase& grass = NewDetails(kDetailGrass);
    Paint(grass, 0, 0, 2, 2, 4);
    // Only the index changes, to 9 with a single prototype in the list; the counts behind it stay,
    // so the index alone must cause the skip.
    const_cast<std::vector<DetailPatch>&>(grass.GetPatches())[0].layerIndices[0] = 9;
    EXPECT_EQ(Build(grass, kDetailGrass, 1.0f), nullptr);
    // The layer query leaves out the same index, so a caller is not handed a prototype that does
    // not exist.
    EXPECT_EQ(grass.GetSupportedLayers(0, 0, 8, 8, nullptr, 0), 0);
}
} // namespace
