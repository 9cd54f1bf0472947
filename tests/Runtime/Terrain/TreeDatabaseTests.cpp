// The tree database: instance validation, placement and removal, and the
// prototypes built from prefabs.

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshFilter.h"
#include "Runtime/ShaderAssets/Material.h"
#include "Runtime/ShaderAssets/Shader.h"
#include "Support/LogCapture.h"
#include "TerrainDataTestContext.h"

using namespace GameObjectTestContext;

namespace
{
// Checks a terrain's tree instances and the prototypes they refer to by index. Instance positions
// are fractions of the terrain's size, not world units. A listening game object records the change
// flags the terrain sends, so the tests can compare the exact messages and their order as well as
// the result. Source prototypes name a prefab, and setting or refreshing them builds a second list
// with material copies and measured sizes.
class TreeDatabaseTest : public TerrainDataTest
{
protected:
    void TearDown() override
    {
        // The prefabs' renderers use the materials, so the world goes first. Each shader is then
        // fetched before its material is destroyed, since the material is the way to reach it.
        ResetWorld();
        for (Material* material : m_Materials)
        {
            Shader* shader = material->GetShader();
            Object::DestroyLocked(material);
            Object::DestroyLocked(shader);
        }
        m_Materials.clear();
        TerrainDataTest::TearDown();
    }
    // The height stays 0 here, and AddTree puts the tree on the ground.
    TreeInstance Tree(float x, float z, int index)
    {
        TreeInstance tree;
        tree.position = Vector3f(x, 0.0f, z);
        tree.index = index;
        return tree;
    }
    // Keeps the order of delivery. In these tests 2 follows a change of trees, 8 a change of
    // prototypes, 4 a delayed height write and 1 an undelayed one.
    std::vector<int> HeardFlags() const
    {
        std::vector<int> flags;
        for (const Received& r : Deliveries())
            if (r.message == "OnTerrainChanged")
                flags.push_back(int(r.payload.data));
        return flags;
    }
    // A user that hears the terrain's changes.
    void ListenTo(TerrainData& data)
    {
        Orrex::GameObject& user = NewGameObject("user");
        ProduceComponent(user, ClassID::MonoBehaviour, nullptr, nullptr);
        data.AddUser(&user);
        // Drops whatever was recorded during setup, so the flags begin with the test's own action.
        Deliveries().clear();
    }
    Material* NewMaterial(bool billboardTag)
    {
        // The prototype test reads the colour and the cutoff back from the copies. Only the tag
        // varies, and leaving it out brings the Soft Occlusion message.
        const std::string text =
            std::string("Shader \"Test/Tree\" { Properties { _Color (\"Main\", Color) = (0.5,0.25,1,1) "
                        "_Cutoff (\"Cut\", Float) = 0.25 } SubShader { Tags { ") +
            (billboardTag ? "\"BillboardShader\" = \"Test/Billboard\" " : "") + "} Pass { Color (1,1,1,1) } } }";
        Material* material = Material::CreateFromShaderText(text, 0);
        EXPECT_NE(material, nullptr);
        m_Materials.push_back(material);
        return material;
    }
    // A prefab with a mesh reaching from min to max, drawn with the materials.
    Orrex::GameObject& NewPrefab(const std::vector<Material*>& materials, Vector3f min, Vector3f max)
    {
        Orrex::GameObject& prefab = NewGameObject("Oak");
        Mesh* mesh = static_cast<Mesh*>(Object::CreateByClassID(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        // Two opposite corners are enough to give the mesh its bounds, so it needs no triangles.
        const Vector3f corners[] = {min, max};
        mesh->SetVertices(corners, 2);
        m_Objects.push_back(mesh);
        Renderer& renderer = static_cast<Renderer&>(Add(prefab, ClassID::MeshRenderer));
        MeshFilter& filter = static_cast<MeshFilter&>(Add(prefab, ClassID::MeshFilter));
        filter.SetSharedMesh(PPtr<Mesh>(mesh));
        renderer.SetMaterialCount((int)materials.size());
        // A null entry leaves its slot empty, which is how a test makes a prefab with a missing
        // material.
        for (size_t i = 0; i < materials.size(); ++i)
            renderer.SetMaterial((int)i, PPtr<Material>(materials[i]));
        return prefab;
    }
    std::vector<Material*> m_Materials;
};

TEST_F(TreeDatabaseTest, ValidationClampsPositionsAndIndices)
{
    TreeDatabase& trees = NewData().GetTreeDatabase();
    trees.GetTreePrototypes().resize(3);
    // Three prototypes allow the indices 0 to 2, so 7 becomes 2 and -4 becomes 0. Positions are
    // held to 0 to 1: 1.3 becomes 1 and -0.2 becomes 0.
    trees.GetInstances() = {Tree(1.3f, -0.2f, 7), Tree(0.5f, 0.5f, -4), Tree(0.25f, 0.75f, 1)};
    EXPECT_EQ(trees.ValidateTrees(), 3);
    EXPECT_EQ(trees.GetInstances()[0].position, Vector3f(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(trees.GetInstances()[0].index, 2);
    EXPECT_EQ(trees.GetInstances()[1].index, 0);
    EXPECT_EQ(trees.GetInstances()[2].index, 1);
    trees.GetTreePrototypes().clear();
    EXPECT_EQ(trees.ValidateTrees(), 0);
    // Without prototypes the highest index is 0 - 1 = -1, and that limit wins over the lower one
    // of 0. PrototypeOf answers null for such a tree.
    EXPECT_EQ(trees.GetInstances()[2].index, -1); // missing everywhere after
    EXPECT_EQ(trees.PrototypeOf(trees.GetInstances()[2]), nullptr);
}

TEST_F(TreeDatabaseTest, TreesStandOnTheGroundAndFollowIt)
{
    TerrainData& data = NewData();
    data.GetHeightmap().SetSize(Vector3f(32.0f, 8.0f, 32.0f));
    std::vector<float> half(33 * 33, 0.5f);
    // Written before anyone listens, so this change is not among the flags checked below.
    ASSERT_TRUE(data.SetHeightsChecked(0, 0, 33, 33, half.data(), half.size(), false));
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetTreePrototypes().resize(1);
    ListenTo(data);
    trees.AddTree(Tree(0.5f, 0.5f, 0));
    ASSERT_EQ(trees.GetInstances().size(), 1u);
    // The height is a fraction as well: 0.5 and not 0.5 * 8 = 4 units.
    EXPECT_NEAR(trees.GetInstances()[0].position.y, 0.5f, 1e-4f);
    EXPECT_EQ(HeardFlags(), std::vector<int>{2});

    // An undelayed script write re-places the trees; a delayed one leaves them.
    std::vector<float> quarter(33 * 33, 0.25f);
    ASSERT_TRUE(data.SetHeightsChecked(0, 0, 33, 33, quarter.data(), quarter.size(), true));
    EXPECT_NEAR(trees.GetInstances()[0].position.y, 0.5f, 1e-4f);
    ASSERT_TRUE(data.SetHeightsChecked(0, 0, 33, 33, quarter.data(), quarter.size(), false));
    EXPECT_NEAR(trees.GetInstances()[0].position.y, 0.25f, 1e-4f);
    // The 2 comes from AddTree and the 4 from the delayed write. The undelayed write sends 1 for
    // the heights and then 2 for the trees it moved.
    EXPECT_EQ(HeardFlags(), (std::vector<int>{2, 4, 1, 2}));
}

TEST_F(TreeDatabaseTest, RemovesTreesWithinTheRadiusOfAPrototype)
{
    TerrainData& data = NewData();
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetTreePrototypes().resize(3);
    // From (0.5, 0.5) the trees are 0, 0.25, 0.125 and about 0.57 away. The first three distances
    // are exact in binary, so rounding cannot blur the test at the radius itself.
    const std::vector<TreeInstance> planted = {Tree(0.5f, 0.5f, 0), Tree(0.5f, 0.75f, 2), Tree(0.5f, 0.625f, 1),
                                               Tree(0.9f, 0.9f, 2)};
    // A prototype of -1 matches any tree. In the last case the tree at the centre is within reach
    // but has prototype 0, so asking for prototype 1 spares it.
    const struct
    {
        const char* name;
        float radius;
        int prototype;
        int removed;
        size_t left;
    } cases[] = {
        {"any prototype, exactly at the radius too", 0.25f, -1, 3, 1},
        {"only prototype 2", 0.25f, 2, 1, 3},
        {"nothing in reach", 0.01f, 1, 0, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        trees.GetInstances() = planted;
        ListenTo(data);
        EXPECT_EQ(trees.RemoveTrees(Vector2f(0.5f, 0.5f), c.radius, c.prototype), c.removed);
        EXPECT_EQ(trees.GetInstances().size(), c.left);
        // One message covers the whole removal however many trees went, and removing none sends
        // nothing.
        EXPECT_EQ(HeardFlags(), c.removed != 0 ? std::vector<int>{2} : std::vector<int>{});
        // Takes this round's listener away, so the next round hears each change once.
        ResetWorld();
    }
}

TEST_F(TreeDatabaseTest, PrototypesComeFromThePrefabsMeshAndMaterials)
{
    TerrainData& data = NewData();
    TreeDatabase& trees = data.GetTreeDatabase();
    Material* tagged = NewMaterial(true);
    Material* untagged = NewMaterial(false);
    Orrex::GameObject& prefab = NewPrefab({tagged, untagged}, Vector3f(-2.0f, -1.0f, -0.5f), Vector3f(1.0f, 5.0f, 3.0f));
    TreePrototype source;
    source.prefab = PPtr<Orrex::GameObject>(&prefab);
    source.bendFactor = 0.75f;
    LogCapture log;
    ListenTo(data);
    trees.SetTreePrototypes({source});
    EXPECT_EQ(HeardFlags(), std::vector<int>{8});
    // Just one of the two materials lacks the tag, hence one message. The untagged material still
    // gets both of its copies below.
    EXPECT_EQ(log.CountContaining("The tree Oak must use the Nature/Soft Occlusion shader."), 1u);

    ASSERT_EQ(trees.GetPrototypes().size(), 1u);
    const TreeDatabase::Prototype& p = *trees.GetPrototypes()[0];
    EXPECT_NE(p.mesh.Dereference(), nullptr);
    ASSERT_EQ(p.materials.size(), 2u);
    ASSERT_EQ(p.imposterMaterials.size(), 2u);
    for (int j = 0; j < 2; ++j)
    {
        ASSERT_NE(p.materials[j], nullptr);
        ASSERT_NE(p.imposterMaterials[j], nullptr);
        EXPECT_NE(p.materials[j], p.imposterMaterials[j]);
        EXPECT_EQ(p.materials[j]->GetHideFlags(), 13);
        EXPECT_EQ(p.originalMaterialColors[j], ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f));
        // The cutoff of 0.25 gives 2, which is 0.5 / 0.25 and not the reciprocal 4.
        EXPECT_FLOAT_EQ(p.inverseAlphaCutoff[j], 2.0f);
    }
    EXPECT_FLOAT_EQ(p.treeWidth, 5.7f);
    // The full height runs from -1 to 5, while the visible height counts only the 5 units above
    // the root at y = 0.
    EXPECT_FLOAT_EQ(p.treeHeight, 6.0f);
    EXPECT_FLOAT_EQ(p.treeVisibleHeight, 5.0f);
    EXPECT_FLOAT_EQ(p.treeAspectRatio, 5.7f / 6.0f);
    EXPECT_FLOAT_EQ(p.bendFactor, 0.75f);

    // A refresh destroys the old copies.
    const int copyID = p.materials[0]->GetInstanceID();
    data.RefreshPrototypes();
    EXPECT_EQ(Object::FindByInstanceIDNoLock(copyID), nullptr);
}

TEST_F(TreeDatabaseTest, PrefabsThatCannotBeTreesAreLogged)
{
    TreeDatabase& trees = NewData().GetTreeDatabase();
    Orrex::GameObject& bare = NewGameObject("Bare");
    Orrex::GameObject& holed = NewPrefab({NewMaterial(true), nullptr}, Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // NewPrefab names its prefabs Oak, so this one is renamed to be told apart in the log.
    holed.SetName("Holed");
    // The first source keeps its empty prefab, which is the missing one in the log.
    std::vector<TreePrototype> sources(3);
    sources[1].prefab = PPtr<Orrex::GameObject>(&bare);
    sources[2].prefab = PPtr<Orrex::GameObject>(&holed);
    LogCapture log;
    trees.SetTreePrototypes(sources);
    EXPECT_TRUE(log.Contains("A tree couldn't be loaded because the prefab is missing"));
    EXPECT_TRUE(log.Contains("The tree Bare couldn't be instanced because the prefab contains no valid mesh renderer"));
    EXPECT_TRUE(log.Contains("The tree Holed couldn't be instanced because one of the materials is missing"));
    for (const CapturedLogEntry& entry : log.Entries())
        EXPECT_EQ(entry.mode, kLogMode) << entry.message;
    // A prefab that fails still takes up its place in the list, so the indices of later prototypes
    // do not shift. The holed one keeps no materials, not even its valid first one.
    ASSERT_EQ(trees.GetPrototypes().size(), 3u);
    EXPECT_TRUE(trees.GetPrototypes()[2]->materials.empty());
    log.Clear();
    trees.RemoveTreePrototype(0);
    EXPECT_TRUE(log.Contains("only implemented in editor"));
}
} // namespace
