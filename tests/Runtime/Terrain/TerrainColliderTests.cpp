// The terrain collider on a terrain data made in code, in a physics world.

#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitActor.h"
#include "Platform/physicskit/PhysicsKitShape.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Puts terrain colliders on terrain data made in code and reads the resulting shapes back from the
// physics kit. Setting the terrain data builds the shape and links the collider into the
// heightmap's list; through that list a height change rebuilds the colliders and the end of the
// data takes their shapes away. Tree capsules are built along with the shape, but only while
// playing, so tests set the play mode and the prototypes before they make a collider.
class TerrainColliderTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        // The world goes first, so that the colliders are gone before the terrain data they are
        // linked to.
        GameObjectTestContext::ResetWorld();
        for (TerrainData* data : m_Data)
            Object::DestroyLocked(data);
        m_Data.clear();
        // Play mode outlives a single test, and some tests here switch it on.
        SetIsPlaying(false);
        PhysicsTest::TearDown();
    }

    TerrainData& NewData()
    {
        TerrainData* data = TerrainData::CreateForScript();
        data->GetHeightmap().SetSize(Vector3f(32.0f, 10.0f, 32.0f));
        m_Data.push_back(data);
        return *data;
    }

    TerrainCollider& NewCollider(TerrainData* data, const char* name = "Terrain")
    {
        Orrex::GameObject& terrain = NewObject(name, Vector3f(0.0f, 0.0f, 0.0f));
        TerrainCollider& collider = AddTo<TerrainCollider>(terrain);
        collider.SetTerrainData(data);
        return collider;
    }

    // A prefab whose capsule has the radius and height (or none without).
    Orrex::GameObject& NewTreePrefab(float radius, float height, bool capsule = true)
    {
        // Far from the terrain, so that the prefab's own capsule does not stand among the trees.
        Orrex::GameObject& prefab = NewObject("Tree", Vector3f(-500.0f, 0.0f, -500.0f));
        if (capsule)
        {
            CapsuleCollider& c = AddTo<CapsuleCollider>(prefab);
            c.SetRadius(radius);
            c.SetHeight(height);
        }
        return prefab;
    }

    std::vector<TerrainData*> m_Data;
};

TreeInstance Tree(int index, float widthScale = 1.0f, float heightScale = 1.0f)
{
    TreeInstance tree;
    // The position is a fraction of the terrain, here its middle, whatever the size.
    tree.position = Vector3f(0.5f, 0.0f, 0.5f);
    tree.widthScale = widthScale;
    tree.heightScale = heightScale;
    tree.index = index;
    return tree;
}
} // namespace

TEST_F(TerrainColliderTest, WithoutTerrainDataThereIsNoShape)
{
    TerrainCollider& collider = NewCollider(nullptr);
    collider.Create(nullptr);
    EXPECT_EQ(collider.GetShape(), nullptr);
    // Without data there is no heightmap whose list it could join.
    EXPECT_FALSE(collider.GetHeightmapNode().IsInList());
}

TEST_F(TerrainColliderTest, HeightChangesRebuildEachColliderOnceAndTheSameAssetNothing)
{
    TerrainData& data = NewData();
    TerrainCollider& b = NewCollider(&data, "B");
    TerrainCollider& a = NewCollider(&data, "A");
    List<Collider>& list = data.GetHeightmap().GetColliders();
    ASSERT_EQ(list.size(), 2u);
    // Colliders join at the front, so the one made last comes first.
    EXPECT_EQ(list.front().GetData(), &a);
    EXPECT_EQ(list.back().GetData(), &b);

    PhysicsKitShape* shapeA = a.GetShape();
    a.SetTerrainData(&data);
    // Setting the same asset again returns early: the shape is not even rebuilt.
    EXPECT_EQ(a.GetShape(), shapeA);

    const float value[] = {0.5f};
    data.GetHeightmap().SetHeights(3, 3, 1, 1, value, false);
    // Each rebuilt once, in list order: A went to the front, then B.
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.front().GetData(), &b);
    EXPECT_EQ(list.back().GetData(), &a);
    // A rebuilt shape may land at the old address, so comparing pointers would prove nothing; the
    // swapped order above shows the rebuild.
    EXPECT_NE(a.GetShape(), nullptr);
    // Begins as a box so that the height field type below can only come from saveToDesc.
    PhysicsKitShapeDesc desc(kShapeBox);
    a.GetShape()->saveToDesc(desc);
    EXPECT_EQ(desc.type, kShapeHeightField);
    EXPECT_EQ(desc.heightField.materialIndexHighBits, 0u); // no material: index 0
    // The full height of 10 is spread over 32766 sample steps.
    EXPECT_FLOAT_EQ(desc.heightField.heightScale, 10.0f / 32766.0f);
    EXPECT_EQ(a.GetInverseTerrainSize(), Vector3f(1.0f / 32.0f, 1.0f / 10.0f, 1.0f / 32.0f));
}

TEST_F(TerrainColliderTest, DestroyingTheTerrainDataCleansUpEveryCollider)
{
    // A collider whose game object is no user still loses its shape: the
    // heightmap cleans up its list first.
    TerrainData& data = NewData();
    TerrainCollider& user = NewCollider(&data, "User");
    TerrainCollider& other = NewCollider(&data, "Other");
    // Only the first collider's object is a user; the other is reachable through the heightmap's
    // list alone.
    data.AddUser(user.GetGameObjectPtr());
    ASSERT_NE(other.GetShape(), nullptr);
    Object::DestroyLocked(&data);
    // The data is already destroyed, and TearDown would destroy it a second time.
    m_Data.clear();
    EXPECT_EQ(user.GetShape(), nullptr);
    EXPECT_EQ(other.GetShape(), nullptr);
    EXPECT_FALSE(other.GetHeightmapNode().IsInList());
}

TEST_F(TerrainColliderTest, TreeCapsulesFollowTheirPrototypes)
{
    // Has to come before the collider is made, as its tree capsules are built at that moment.
    SetIsPlaying(true);
    TerrainData& data = NewData();
    Orrex::GameObject& capsule = NewTreePrefab(0.5f, 6.0f);
    Orrex::GameObject& bare = NewTreePrefab(0.0f, 0.0f, false);
    std::vector<TreePrototype>& prototypes = data.GetTreeDatabase().GetTreePrototypes();
    prototypes.resize(2);
    prototypes[0].prefab = &capsule;
    prototypes[1].prefab = &bare;
    std::vector<TreeInstance>& trees = data.GetTreeDatabase().GetInstances();
    // Five trees for two shapes: the first and last have a capsule, the second a prefab without
    // one, and the indices -1 and 2 lie outside the two prototypes, which gives the two messages.
    trees = {Tree(0, -2.0f), Tree(1), Tree(-1), Tree(2), Tree(0, 1.0f, 0.1f)};

    LogCapture log;
    TerrainCollider& collider = NewCollider(&data);
    ASSERT_NE(collider.GetShape(), nullptr);
    EXPECT_EQ(log.CountContaining("Prototype for tree missing."), 2u);
    const std::vector<PhysicsKitShape*>& shapes = collider.GetTreeShapes();
    ASSERT_EQ(shapes.size(), 2u);
    // |0.5 x -2| = 1; height 6 - 2 x 1 = 4 between the cap centres.
    EXPECT_FLOAT_EQ(shapes[0]->getRadius(), 1.0f);
    EXPECT_FLOAT_EQ(shapes[0]->getHeight(), 4.0f);
    EXPECT_FALSE(shapes[0]->getActor().isDynamic());
    // Scaled height 0.6 is below twice the radius.
    EXPECT_FLOAT_EQ(shapes[1]->getHeight(), 0.00001f);
    // The tree shape points back to the terrain collider and not to the prefab's capsule.
    EXPECT_EQ(shapes[1]->userData, &collider);

    SetIsPlaying(false);
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
    SetIsPlaying(true);
    // Playing again, so that the flag alone keeps the trees away.
    collider.SetCreateTreeColliders(false);
    collider.Create(nullptr);
    EXPECT_TRUE(collider.GetTreeShapes().empty());
}

TEST_F(TerrainColliderTest, AKitMaterialIndexOf200SplitsIntoSamplesAndHighBits)
{
    // Indices are handed out in order: take every one below 200.
    PhysicsKitScene* scene = GetDynamicsScene();
    ASSERT_NE(scene, nullptr);
    PhysicsKitMaterialDesc plain;
    // Stops once 199 has been handed out, which leaves 200 for the next material.
    while (scene->createMaterial(plain)->getMaterialIndex() < 199)
    {
    }
    PhysicMaterial* material = NewMaterial("Index200");
    // The kit material, and with it the index, is there after this call.
    material->PostLoad(0);
    ASSERT_EQ(material->GetMaterialIndex(), 200);

    TerrainData& data = NewData();
    data.GetHeightmap().SetDefaultPhysicMaterial(PPtr<PhysicMaterial>(material));
    data.GetHeightmap().FinishLoading(); // as a load with the material would
    TerrainCollider& collider = NewCollider(&data);
    ASSERT_NE(collider.GetShape(), nullptr);
    PhysicsKitShapeDesc desc(kShapeBox);
    collider.GetShape()->saveToDesc(desc);
    // 200 = 128 + 72: the shape carries 128, every sample the low 72.
    EXPECT_EQ(desc.heightField.materialIndexHighBits, 128u);
    // The default material applies to the whole field, so any sample will do. Its two upper bytes
    // each hold seven bits of index: 200 & 0x7F = 72. The 0x80 in the lower of them is not part of
    // the index.
    const uint32_t sample = data.GetHeightmap().GetKitHeightField()->getSample(4, 5);
    EXPECT_EQ((sample >> 16) & 0xFF, 0x80u | 72u);
    EXPECT_EQ(sample >> 24, 72u);
}
