// The tree partition and its billboard batches: splits, insertion, the quad
// of one tree, the back-to-front order for the viewing directions, and
// batches of more trees than one 16-bit mesh holds.

#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreePartition.h"
#include "Support/LogCapture.h"
#include "TreeRendererTestContext.h"

namespace
{
// Tree positions are fractions of this size, so 0.5 lies at 64 and 0.25 at 32. With powers of two
// these products are exact in floats, which lets the tests compare boxes and positions with
// EXPECT_EQ.
const Vector3f kSize(128.0f, 16.0f, 128.0f);

class TreePartitionTest : public TreeRendererTest
{
protected:
    void SetUp() override
    {
        TreeRendererTest::SetUp();
        // The shaders have to be there before a test calls NewBoxTree, whose material is made from
        // the tree shader.
        LoadTreeShaders();
    }
    // The prototypes are pointed to, not copied: data has to outlive the space, and its prototype
    // list must not be replaced while the space is in use.
    TreeSpace SpaceOf(TerrainData& data)
    {
        TreeSpace space;
        space.prototypes = &data.GetTreeDatabase().GetPrototypes();
        space.position = Vector3f(0, 0, 0);
        space.size = data.GetHeightmap().GetSize();
        return space;
    }
    // Collects depth first, left child before right. After a single split leaves[0] is therefore
    // the root's left side and leaves[1] its right; a null node adds nothing.
    static std::vector<const TreePartitionNode*> Leaves(const TreePartitionNode* node)
    {
        if (node == nullptr)
            return {};
        if (node->IsLeaf())
            return {node};
        std::vector<const TreePartitionNode*> leaves = Leaves(node->left), right = Leaves(node->right);
        leaves.insert(leaves.end(), right.begin(), right.end());
        return leaves;
    }
    // Copies the indices out, so a list taken before a render can still be compared after the mesh
    // has changed.
    static std::vector<uint16_t> Indices(const Mesh& mesh)
    {
        const uint16_t* first = mesh.GetSubMeshIndices(0);
        return std::vector<uint16_t>(first, first + mesh.GetSubMesh(0).indexCount);
    }
    // The index list expected when the quads are drawn in the given order. Quad q owns vertices 4q
    // to 4q + 3 and makes two triangles sharing the edge 1-2: quad 2 gives 8, 9, 10, 10, 9, 11.
    static std::vector<uint16_t> QuadIndices(const std::vector<int>& quads)
    {
        std::vector<uint16_t> indices;
        for (int q : quads)
            for (int k : {0, 1, 2, 2, 1, 3})
                indices.push_back((uint16_t)(4 * q + k));
        return indices;
    }
    // Looking straight down from high above (x, z) over the whole terrain.
    Camera& NewTopCamera(float x, float z)
    {
        Camera& camera = NewCameraAt(Vector3f(x, 500, z), Vector3f(90, 0, 0));
        camera.SetOrthographic(true);
        // Half the view's height, so z reaches 400 units to either side. Even from z = 300 the
        // view goes down to -100 and holds the whole terrain: moving the camera changes the
        // distance and the direction of a leaf, not whether it is in view.
        camera.SetOrthographicSize(400);
        return camera;
    }
};
} // namespace

TEST_F(TreePartitionTest, LeavesSplitAtTheCentreOfTheWiderRangeAboveTheLimit)
{
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, {});
    const TreeSpace space = SpaceOf(data);
    // The limit is 500 trees a leaf; the two counts lie on either side of it.
    for (int count : {500, 501})
    {
        SCOPED_TRACE(count);
        std::vector<TreeInstance> trees;
        // x runs from 0.25 to 0.75, 32 to 96 units, while z stays at 64. The x range is the wider
        // one, so a split has to cut along x.
        for (int i = 0; i < count; ++i)
            trees.push_back(Tree(0.25f + 0.5f * i / (count - 1), 0.5f));
        TreePartitionNode* root = TreePartitionNode::Build(trees, space);
        const std::vector<const TreePartitionNode*> leaves = Leaves(root);
        if (count == 500)
        {
            ASSERT_EQ(leaves.size(), 1u);
            EXPECT_EQ(leaves[0]->instances.size(), 500u);
            // The tree boxes: x from 32 - 1 to 96 + 1, y 0 to 6.
            EXPECT_EQ(root->bounds.GetMin(), Vector3f(31, 0, 63));
            EXPECT_EQ(root->bounds.GetMax(), Vector3f(97, 6, 65));
        }
        else
        {
            // The centre of 32 to 96 is 64, which gives normal (1, 0, 0) and distance -64. The
            // left child takes the side the normal points to. Tree 250 of the 501 stands at x =
            // 64, right on the plane, which is why the check of the right leaf admits a distance
            // of zero.
            ASSERT_EQ(leaves.size(), 2u);
            EXPECT_EQ(root->plane.normal, Vector3f(1, 0, 0));
            EXPECT_NEAR(root->plane.distance, -64.0f, 1e-3f);
            EXPECT_TRUE(root->instances.empty());
            EXPECT_EQ(leaves[0]->instances.size() + leaves[1]->instances.size(), 501u);
            for (const TreeInstance& tree : leaves[0]->instances)
                EXPECT_GT(root->plane.GetDistanceToPoint(space.WorldPosition(tree)), 0.0f);
            for (const TreeInstance& tree : leaves[1]->instances)
                EXPECT_LE(root->plane.GetDistanceToPoint(space.WorldPosition(tree)), 0.0f);
        }
        TreePartitionNode::Destroy(root);
    }

    // All at one spot: no plane separates them.
    TreePartitionNode* root = TreePartitionNode::Build(std::vector<TreeInstance>(600, Tree(0.5f, 0.5f)), space);
    // The leaf stays whole at 600 trees, above the limit: a range of zero width has no centre that
    // would put trees on both sides, and splitting on would never end.
    EXPECT_TRUE(root->IsLeaf());
    EXPECT_EQ(root->instances.size(), 600u);
    TreePartitionNode::Destroy(root);
}

TEST_F(TreePartitionTest, ALeafTakesInsertionsUpToTwiceTheLimit)
{
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, {});
    const TreeSpace space = SpaceOf(data);
    // One tree short of the 1000 that a leaf may grow to by insertion, so the first insertion fits
    // and the second is refused.
    TreePartitionNode* root = TreePartitionNode::Build(std::vector<TreeInstance>(999, Tree(0.5f, 0.5f)), space);
    // Set by hand to make the reset visible: an added tree makes the stored order stale, and -1
    // stands for no direction sorted.
    root->sortedDirection = 3;
    EXPECT_TRUE(TreePartitionNode::Insert(root, Tree(0.75f, 0.5f), space));
    EXPECT_EQ(root->instances.size(), 1000u);
    EXPECT_EQ(root->sortedDirection, -1);
    // The new tree stands at 96 and its box reaches 1 further, so the leaf's box has grown to 97.
    EXPECT_EQ(root->bounds.GetMax().x, 97.0f);
    EXPECT_FALSE(TreePartitionNode::Insert(root, Tree(0.5f, 0.5f), space));
    EXPECT_EQ(root->instances.size(), 1000u);
    TreePartitionNode::Destroy(root);

    // The renderer rebuilds from the database when a leaf refuses.
    data.GetTreeDatabase().GetInstances() = std::vector<TreeInstance>(1000, Tree(0.5f, 0.5f));
    TreeRenderer& renderer = NewRenderer(data);
    // The leaf is full, so the injection ends in a rebuild. The injected tree is not in the
    // database, and the new root holds just the database's 1000 trees, still in one leaf as they
    // share a spot.
    renderer.InjectTree(Tree(0.25f, 0.5f));
    ASSERT_EQ(Leaves(renderer.GetRoot()).size(), 1u);
    EXPECT_EQ(Leaves(renderer.GetRoot())[0]->instances.size(), 1000u);
    // 63 is 64 - 1, the edge of the trees at the middle. Had the injected tree at 32 been taken
    // in, the edge would be 31, as it is further down.
    EXPECT_EQ(renderer.GetRoot()->bounds.GetMin().x, 63.0f);
    // A leaf with room takes the tree.
    data.GetTreeDatabase().GetInstances().resize(10);
    // Changing the database alone does not touch the partition; the reload builds it again from
    // the ten trees left.
    renderer.ReloadTrees();
    renderer.InjectTree(Tree(0.25f, 0.5f));
    EXPECT_EQ(renderer.GetRoot()->instances.size(), 11u);
    EXPECT_EQ(renderer.GetRoot()->bounds.GetMin().x, 31.0f);
}

TEST_F(TreePartitionTest, AQuadStandsOnItsRootWithTheTreesSizeAndImposterArea)
{
    // Different scales for width and height, so that a mix-up of the two would show in the
    // expected corners.
    TreeInstance tree = Tree(0.5f, 0.25f, 0, 2.0f, 0.5f);
    tree.color = ColorRGBA32(200, 100, 50, 255);
    tree.lightmapColor = ColorRGBA32(128, 255, 255, 255);
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, {tree});
    TreeRenderer& renderer = NewRenderer(data);
    ASSERT_TRUE(renderer.AreBillboardsOn());
    Mesh& mesh = NewBoxMesh(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    renderer.BuildBillboardMesh(mesh, &tree, 1, true);

    ASSERT_EQ(mesh.GetVertexCount(), 4u);
    EXPECT_EQ(mesh.GetAvailableChannels(), 29u);
    std::vector<Vector3f> positions(4);
    std::vector<Vector2f> uv(4), corner(4);
    std::vector<ColorRGBA32> colors(4);
    mesh.GetVertices(positions.data());
    mesh.GetUV(0, uv.data());
    mesh.GetUV(1, corner.data());
    mesh.GetColors32(colors.data());
    const Rectf area = renderer.GetImposterTexture()->GetAreas()[0];
    // Width 1.9 x 2, height 6 x 0.5, the quad's half size 2 x 6 / 2.
    const Vector2f uvs[4] = {Vector2f(area.x, -6), Vector2f(area.x + area.width, -6), Vector2f(area.x, 6),
                             Vector2f(area.x + area.width, 6)};
    const Vector2f corners[4] = {Vector2f(-1.9f, 0), Vector2f(1.9f, 0), Vector2f(-1.9f, 3), Vector2f(1.9f, 3)};
    // All four vertices lie at the tree's root, and only the second UV set tells them apart as
    // corners of the quad.
    for (int k = 0; k < 4; ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(positions[k], Vector3f(64, 0, 32));
        // The tree's colour times its lightmap colour, channel by channel: red is 200 x 128 / 255,
        // about 100, while green and blue are multiplied by 255 / 255 and stay.
        EXPECT_EQ(colors[k], ColorRGBA32(100, 100, 50, 255));
        EXPECT_FLOAT_EQ(uv[k].x, uvs[k].x);
        EXPECT_FLOAT_EQ(uv[k].y, uvs[k].y);
        EXPECT_NEAR(corner[k].x, corners[k].x, 1e-5f);
        EXPECT_NEAR(corner[k].y, corners[k].y, 1e-5f);
    }
    EXPECT_EQ(Indices(mesh), QuadIndices({0}));
    // The bounds have to come from the corner offsets, since the positions alone span a single
    // point. Heights 0 to 3 give centre 1.5 and extent 1.5.
    EXPECT_NEAR(mesh.GetBounds().m_Center.y, 1.5f, 1e-5f);
    EXPECT_NEAR(mesh.GetBounds().m_Extent.x, 1.9f, 1e-5f);
    EXPECT_NEAR(mesh.GetBounds().m_Extent.y, 1.5f, 1e-5f);

    // Twice as wide as high: padded into a square.
    Orrex::GameObject& wide = NewPrefab(&NewBoxMesh(Vector3f(-2 / 1.9f, 0, -0.5f), Vector3f(2 / 1.9f, 1, 0.5f)),
                                        {NewTreeMaterial(ColorRGBAf(1, 1, 1, 1))});
    TerrainData& wideData = NewForest(kSize, {&wide}, {Tree(0.5f, 0.5f)});
    TreeRenderer& wideRenderer = NewRenderer(wideData);
    wideRenderer.BuildBillboardMesh(mesh, &wideData.GetTreeDatabase().GetInstances()[0], 1, false);
    mesh.GetUV(1, corner.data());
    // A prototype's width counts as 0.95 of its box: 4 / 1.9 x 0.95 = 2, against a height of 1.
    // The missing unit of height is shared out, half below the root and half above the top, so y
    // runs from -0.5 to 1.5.
    const Vector2f square[4] = {Vector2f(-1, -0.5f), Vector2f(1, -0.5f), Vector2f(-1, 1.5f), Vector2f(1, 1.5f)};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_NEAR(corner[k].x, square[k].x, 1e-5f) << k;
        EXPECT_NEAR(corner[k].y, square[k].y, 1e-5f) << k;
    }
}

TEST_F(TreePartitionTest, QuadsAreOrderedBackToFrontOnlyWhenTheDirectionChanges)
{
    // Stored order x = 0.2, 0.3, 0.1.
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, {Tree(0.2f, 0.5f), Tree(0.3f, 0.5f), Tree(0.1f, 0.5f)});
    TreeRenderer& renderer = NewRenderer(data);
    TreeRenderSettings settings;
    // With mesh trees only within 1 unit and no fade, the whole leaf is drawn as billboards from
    // the positions used here.
    settings.meshDistance = 1;
    settings.crossFadeLength = 0;
    // From the +x side (direction 5): the farthest, lowest x first.
    renderer.Render(NewTopCamera(100, 64), {}, settings);
    ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1u);
    TreePartitionNode& leaf = *renderer.GetVisibleLeaves()[0];
    EXPECT_EQ(leaf.currentDirection, 5);
    ASSERT_EQ(leaf.billboardMeshes.size(), 1u);
    Mesh& batch = *leaf.billboardMeshes[0];
    // The trees stand at x = 25.6, 38.4 and 12.8. Seen from x = 100 the farthest is the third
    // stored, then the first, then the second: quads 2, 0, 1.
    EXPECT_EQ(Indices(batch), QuadIndices({2, 0, 1}));
    EXPECT_EQ(renderer.GetBillboardTreeCount(), 3);
    EXPECT_EQ(renderer.GetMeshTreeCount(), 0);

    // The same direction again keeps the batch and its indices as they are.
    const std::vector<uint16_t> marked = QuadIndices({1, 1, 1});
    // An order no sort can give, quad 1 three times over. If the next render sorted or refilled
    // the batch, the mark would be gone.
    batch.ReplaceSubMeshIndices(marked.data(), (uint32_t)marked.size(), 0, kIndicesAre16Bit | kIndicesUseWholeMeshRange);
    // Another camera at another place, but z = 64.5 is still within the leaf's box, 63 to 65, so
    // the direction stays 5. What counts is the direction, not the camera.
    renderer.Render(NewTopCamera(110, 64.5f), {}, settings);
    ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1u);
    EXPECT_EQ(leaf.billboardMeshes[0], &batch);
    EXPECT_EQ(Indices(batch), marked);

    // From -x (direction 3) highest x first; from above the footprint
    // (direction 4, where the leaf's trees are near ones) the stored order.
    renderer.Render(NewTopCamera(-20, 64), {}, settings);
    EXPECT_EQ(leaf.currentDirection, 3);
    EXPECT_EQ(leaf.sortedDirection, 3);
    EXPECT_EQ(Indices(batch), QuadIndices({1, 0, 2}));
    // Called directly, because a render from above the leaf would treat its trees as near ones and
    // not use the leaf's batch.
    renderer.SortBillboards(leaf, 4);
    EXPECT_EQ(Indices(batch), QuadIndices({0, 1, 2}));
    // North-east (direction 2) of a leaf.
    renderer.Render(NewTopCamera(100, 100), {}, settings);
    EXPECT_EQ(leaf.currentDirection, 2);

    // A leaf that leaves the billboard range gives its batch back.
    settings.billboardDistance = 10;
    // The leaf's box ends at x = 39.4, some 80 units from the camera and far beyond the distance
    // of 10. The node itself lives on in the tree, so the reference to it can still be read.
    renderer.Render(NewTopCamera(120, 64), {}, settings);
    EXPECT_TRUE(renderer.GetVisibleLeaves().empty());
    EXPECT_TRUE(leaf.billboardMeshes.empty());
    EXPECT_EQ(leaf.inUse, 0);
}

TEST_F(TreePartitionTest, BatchesOfMoreThan16384TreesAreSplitIntoMeshesOf16BitIndices)
{
    const int count = 20000;
    // All at one spot, so the partition cannot split them and a single leaf holds all 20000.
    TerrainData& data = NewForest(kSize, {&NewBoxTree()}, std::vector<TreeInstance>(count, Tree(0.5f, 0.5f)));
    TreeRenderer& renderer = NewRenderer(data);
    TreeRenderSettings settings;
    settings.meshDistance = 10;
    settings.crossFadeLength = 0;
    const auto expectSplit = [&](const std::vector<Mesh*>& meshes) {
        ASSERT_EQ(meshes.size(), 2u);
        // 16384 quads have 65536 vertices, numbered 0 to 65535, the highest a 16-bit index can
        // reach. The other 3616 trees go into a second mesh whose numbering starts at 0 again.
        const uint32_t trees[2] = {16384, count - 16384};
        for (int m = 0; m < 2; ++m)
        {
            SCOPED_TRACE(m);
            EXPECT_EQ(meshes[m]->GetVertexCount(), 4 * trees[m]);
            const std::vector<uint16_t> indices = Indices(*meshes[m]);
            ASSERT_EQ(indices.size(), 6 * trees[m]);
            EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 4 * trees[m] - 1);
        }
    };

    // A far leaf: one batch of two meshes.
    renderer.Render(NewTopCamera(64, 200), {}, settings);
    ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1u);
    expectSplit(renderer.GetVisibleLeaves()[0]->billboardMeshes);
    EXPECT_EQ(renderer.GetBillboardTreeCount(), count);
    EXPECT_EQ(renderer.GetDrawCount(), 2);

    // Near trees beyond the mesh-tree limit: the extra batch.
    settings.maximumMeshTrees = 0;
    // Only 2 units from the trees across the ground, so they are near ones although the camera is
    // 500 up. With no mesh trees allowed they all become billboards outside any leaf's batch.
    renderer.Render(NewTopCamera(66, 64), {}, settings);
    EXPECT_TRUE(renderer.GetVisibleLeaves().empty());
    expectSplit(renderer.GetExtraBillboardMeshes());
    EXPECT_EQ(renderer.GetBillboardTreeCount(), count);
    EXPECT_EQ(renderer.GetMeshTreeCount(), 0);
}

TEST_F(TreePartitionTest, TreesWithoutAUsablePrototypeAreLeftOutOfBoxesBatchesAndMeshes)
{
    // Has to be in place before NewForest, which sets the prototypes and so brings up the message
    // looked for below.
    LogCapture log;
    Orrex::GameObject& meshless = NewPrefab(nullptr, {NewTreeMaterial(ColorRGBAf(1, 1, 1, 1))}, "Meshless");
    // Tree 0 is fine; tree 1's prefab has no mesh; tree 2's index is past the list.
    TerrainData& data =
        NewForest(kSize, {&NewBoxTree(), &meshless}, {Tree(0.5f, 0.5f, 0), Tree(0.25f, 0.5f, 1), Tree(0.75f, 0.5f, 7)});
    EXPECT_TRUE(log.Contains("couldn't be instanced because the prefab contains no valid mesh renderer"));
    TreeRenderer& renderer = NewRenderer(data);
    ASSERT_TRUE(renderer.GetRoot()->IsLeaf());
    // Only tree 0's box; the others add only nothing.
    EXPECT_EQ(renderer.GetRoot()->bounds.GetMin(), Vector3f(63, 0, 63));
    EXPECT_EQ(renderer.GetRoot()->bounds.GetMax(), Vector3f(65, 6, 65));

    TreeRenderSettings settings;
    // Trees 1 and 2 stand 32 units from the camera, within the default mesh distance. Distance
    // cannot be what leaves them out, only their prototypes.
    renderer.Render(NewTopCamera(64, 64), {}, settings);
    EXPECT_EQ(renderer.GetMeshTreeCount(), 1);
    EXPECT_EQ(renderer.GetDrawCount(), 1);

    settings.meshDistance = 1;
    settings.crossFadeLength = 0;
    renderer.Render(NewTopCamera(64, 300), {}, settings);
    ASSERT_EQ(renderer.GetVisibleLeaves().size(), 1u);
    EXPECT_EQ(renderer.GetBillboardTreeCount(), 1);
    // The skipped trees leave no empty quads behind: the indices are those of one quad, numbered
    // from 0.
    EXPECT_EQ(Indices(*renderer.GetVisibleLeaves()[0]->billboardMeshes[0]), QuadIndices({0}));
}
