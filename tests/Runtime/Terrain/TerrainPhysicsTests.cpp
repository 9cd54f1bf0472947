// A terrain built by the data tool and loaded as the player loads assets,
// hit by rays through the physics manager while playing.

#include "PhysicsTestContext.h"

#include "Platform/physicskit/PhysicsKitHeightField.h"
#include "Platform/physicskit/PhysicsKitScene.h"
#include "Runtime/Dynamics/RaycastTexCoord.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Core/Utilities/PathNames.h"
#include "tests/Runtime/Core/Utilities/TemporaryFolder.h"
#include "tools/heightmap-png/HeightmapPictures.h"
#include "tools/data-builder/DataBuilder.h"

#include <memory>

namespace
{
// 129 x 129 "hills" over (128, 16, 128); one tree at (0.25, 0.75) standing
// on the ground there (0.25 - 0.125 = 0.125 of the height) whose prefab has a
// capsule of radius 1 and height 6 around (0, 3, 0); the terrain at (10, 5, -20).
std::string Description(const std::string& picture, bool treeColliders)
{
    // Objects refer to each other by localID: the terrain data (1) names the prefab (10) as its
    // tree prototype, and the collider (22) names the terrain data. The prefab itself stands at
    // (-1000, 0, -1000), far from the terrain, so a capsule hit above the tree's place comes from
    // the tree instance and not from the prefab's own collider.
    return R"({"files": [{"name": "sharedassets0.assets", "objects": [
  {"class": "TerrainData", "localID": 1, "heightmap": ")" +
           picture + R"(",
   "fields": {"m_Name": "Hills", "m_Heightmap": {"m_Scale": {"x": 1.0, "y": 16.0, "z": 1.0}},
     "m_DetailDatabase": {"m_TreePrototypes": [{"prefab": {"localID": 10}, "bendFactor": 1}],
       "m_TreeInstances": [{"position": {"x": 0.25, "y": 0.125, "z": 0.75}, "widthScale": 1, "heightScale": 1,
                            "color": {"rgba": 4294967295}, "lightmapColor": {"rgba": 4294967295}, "index": 0}]}}},
  {"class": "GameObject", "localID": 10, "fields": {"m_Component": [{"first": 4, "second": {"localID": 11}},
    {"first": 136, "second": {"localID": 12}}], "m_Layer": 0, "m_Name": "Tree", "m_IsActive": 1}},
  {"class": "Transform", "localID": 11, "fields": {"m_GameObject": {"localID": 10},
    "m_LocalPosition": {"x": -1000, "y": 0, "z": -1000}, "m_LocalScale": {"x": 1, "y": 1, "z": 1},
    "m_Children": [], "m_Father": null}},
  {"class": "CapsuleCollider", "localID": 12, "fields": {"m_GameObject": {"localID": 10}, "m_Radius": 1,
    "m_Height": 6, "m_Direction": 1, "m_Center": {"x": 0, "y": 3, "z": 0}}},
  {"class": "GameObject", "localID": 20, "fields": {"m_Component": [{"first": 4, "second": {"localID": 21}},
    {"first": 154, "second": {"localID": 22}}], "m_Layer": 0, "m_Name": "Terrain", "m_IsActive": 1}},
  {"class": "Transform", "localID": 21, "fields": {"m_GameObject": {"localID": 20},
    "m_LocalPosition": {"x": 10, "y": 5, "z": -20}, "m_LocalScale": {"x": 1, "y": 1, "z": 1},
    "m_Children": [], "m_Father": null}},
  {"class": "TerrainCollider", "localID": 22, "fields": {"m_GameObject": {"localID": 20},
    "m_TerrainData": {"localID": 1}, "m_CreateTreeColliders": )" +
           (treeColliders ? "true" : "false") + R"(}}]}]})";
}

// Builds the terrain file in a temporary folder, loads it through a persistent manager and
// compares downward rays with the heightmap's own heights. A test calls Load once, after setting
// any refusal switch it needs, and then uses CastDown or ExpectGroundHits.
class TerrainPhysicsTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        SetIsPlaying(true);
        // The base directory outlives the test, so the old one is kept for TearDown. Load needs
        // the new one because it asks for the file by its bare name.
        m_PreviousBase = GetBaseDirectory();
        SetBaseDirectory(m_Folder.Path());
        ASSERT_TRUE(WriteGreyHeightmapPng(m_Folder.Path() + "/hills129.png", "hills", 129, 16));
    }

    // Takes the terrain down first, since its collider uses the terrain data, and releases the
    // manager after the objects it loaded. The null checks cover a Load that stopped early and a
    // test that destroyed an object itself.
    void TearDown() override
    {
        if (m_Terrain != nullptr)
            Object::DestroyLocked(m_Terrain);
        if (m_Prefab != nullptr)
            Object::DestroyLocked(m_Prefab);
        if (m_Data != nullptr)
            Object::DestroyLocked(m_Data);
        m_Manager.reset();
        SetBaseDirectory(m_PreviousBase);
        SetIsPlaying(false);
        // Both refusal switches are cleared here too, because a failed ASSERT can leave a test
        // before its own reset and the next test would then get no shapes.
        SetHeightFieldRefusal(false);
        SetStaticCapsuleActorRefusal(false);
        PhysicsTest::TearDown();
    }

    // Builds the file, then turns each localID into an instance ID and loads that object. The
    // ASSERTs return from this method only, not from the calling test.
    void Load(bool treeColliders)
    {
        std::string error;
        ASSERT_TRUE(BuildDataFilesFromText(Description(m_Folder.Path() + "/hills129.png", treeColliders), "terrain",
                                           m_Folder.Path(), &error))
            << error;
        m_Manager.reset(new PathNamePersistentManager(2));
        auto load = [&](int localID) {
            return m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("sharedassets0.assets", localID));
        };
        m_Data = DynamicObjectCast<TerrainData>(load(1));
        m_Prefab = DynamicObjectCast<Orrex::GameObject>(load(10));
        m_Terrain = DynamicObjectCast<Orrex::GameObject>(load(20));
        ASSERT_NE(m_Data, nullptr);
        ASSERT_NE(m_Terrain, nullptr);
        m_Collider = static_cast<TerrainCollider*>(m_Terrain->QueryComponent(ClassID::TerrainCollider));
        ASSERT_NE(m_Collider, nullptr);
    }

    // Read from the transform on each call, so rays and expected heights follow the terrain after
    // a test moves it.
    Vector3f TerrainPosition() const { return GameObjectTestContext::TransformOf(*m_Terrain).GetPosition(); }

    // A ray straight down onto normalised (u, v) of the terrain.
    bool CastDown(float u, float v, RaycastHit& hit)
    {
        const Vector3f p = TerrainPosition();
        // 128 is the terrain's width and depth, so u = 0.25 is 32 units from its corner. The
        // terrain's rotation is left out on purpose; see the "turned" step. Starting at y 100 is
        // above the ground and the tree at the positions used here, and 500 units reach well below
        // them.
        const Ray ray(Vector3f(p.x + u * 128.0f, 100.0f, p.z + v * 128.0f), Vector3f(0.0f, -1.0f, 0.0f));
        return m_Manager_Physics()->Raycast(ray, 500.0f, hit, 0xFFFFFFFFu);
    }
    PhysicsManager* m_Manager_Physics() { return static_cast<PhysicsManager*>(GetManagerPtrFromTable(kPhysicsManagerIndex)); }

    // Casts at a set of points and checks the collider hit, the height and the texture coordinate.
    // It reads m_Data and m_Collider, so both must still be alive.
    void ExpectGroundHits(const char* when)
    {
        SCOPED_TRACE(when);
        // Besides points inside cells, the list has grid corners (0.125 * 128 = 16, 0.875 * 128 =
        // 112), the last cell (0.999 * 128 = 127.87) and the far edge, where 1.0 * 128 is the last
        // of the 129 samples. The tree at (0.25, 0.75) is well away from all of them.
        const struct
        {
            float u, v;
        } points[] = {
            {0.3f + 0.7f / 128.0f, 0.3f + 0.2f / 128.0f}, // below a cell's diagonal
            {0.3f + 0.2f / 128.0f, 0.3f + 0.7f / 128.0f}, // above it
            {0.6f + 0.9f / 128.0f, 0.1f + 0.05f / 128.0f},
            {0.6f + 0.05f / 128.0f, 0.1f + 0.9f / 128.0f},
            {0.5f, 0.5f},                                 // a grid corner
            {0.125f, 0.875f},
            {0.999f, 0.999f},
            {1.0f, 1.0f},
        };
        for (const auto& point : points)
        {
            SCOPED_TRACE(std::to_string(point.u) + ", " + std::to_string(point.v));
            RaycastHit hit;
            ASSERT_TRUE(CastDown(point.u, point.v, hit));
            EXPECT_EQ(hit.collider, m_Collider);
            // GetInterpolatedHeight is relative to the terrain, so its own y is added to compare
            // with the world-space hit.
            const float expected = TerrainPosition().y + m_Data->GetHeightmap().GetInterpolatedHeight(point.u, point.v);
            EXPECT_NEAR(hit.point.y, expected, 1e-3f);
            // On a terrain the texture coordinate is the normalised position, so the ray must give
            // back the u and v it was aimed at, wherever the terrain stands.
            const Vector2f uv = CalculateRaycastTexCoord(hit.collider, hit.barycentricCoordinate, hit.point, hit.faceID, 0);
            EXPECT_NEAR(uv.x, point.u, 1e-4f);
            EXPECT_NEAR(uv.y, point.v, 1e-4f);
        }
    }

    TemporaryFolder m_Folder;
    std::string m_PreviousBase;
    std::unique_ptr<PathNamePersistentManager> m_Manager;
    // The raw pointers below are destroyed by TearDown when not null, so a test that destroys one
    // of these objects has to set its pointer to null.
    TerrainData* m_Data = nullptr;
    Orrex::GameObject* m_Prefab = nullptr;
    Orrex::GameObject* m_Terrain = nullptr;
    // A component of m_Terrain that goes with it, so TearDown does not destroy it separately.
    TerrainCollider* m_Collider = nullptr;
};
} // namespace

TEST_F(TerrainPhysicsTest, RaysHitTheLoadedTerrainWhereItsHeightsAre)
{
    Load(true);
    ASSERT_NE(m_Collider->GetShape(), nullptr);
    // The collider has to be listed with the heightmap for later height changes to reach its
    // shape.
    EXPECT_EQ(m_Data->GetHeightmap().GetColliders().size(), 1u);
    ExpectGroundHits("as loaded");

    // Above the tree: its capsule top, 6 above the ground it stands on.
    RaycastHit hit;
    ASSERT_EQ(m_Collider->GetTreeShapes().size(), 1u);
    ASSERT_TRUE(CastDown(0.25f, 0.75f, hit));
    // The ground is 0.125 * 16 = 2 above the terrain's base and the capsule, centred at 3 with
    // height 6, spans 0 to 6 above that: 5 + 2 + 6 = 13.
    EXPECT_NEAR(hit.point.y, TerrainPosition().y + 0.125f * 16.0f + 6.0f, 1e-3f);

    GameObjectTestContext::TransformOf(*m_Terrain).SetPosition(Vector3f(-30.0f, -2.0f, 40.0f));
    ExpectGroundHits("moved");
    // Terrains ignore rotation: the same unrotated world points must still give the same heights.
    GameObjectTestContext::TransformOf(*m_Terrain).SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
    ExpectGroundHits("turned");

    std::vector<float> raised(129 * 129);
    // Values run from 0.5 to 0.5 + 0.25 * 6 / 7 = 0.71, or 8 to 11.4 units, and differ between
    // neighbours, so a shape still holding the old heights would miss the tolerance.
    for (int i = 0; i < 129 * 129; ++i)
        raised[i] = 0.5f + 0.25f * ((i % 7) / 7.0f);
    m_Data->GetHeightmap().SetHeights(0, 0, 129, 129, raised.data(), false);
    ExpectGroundHits("after SetHeights");

    Object::DestroyLocked(m_Data);
    // Keeps TearDown from destroying the data again. From here ExpectGroundHits cannot be used, as
    // it reads m_Data.
    m_Data = nullptr;
    EXPECT_EQ(m_Collider->GetShape(), nullptr);
    EXPECT_FALSE(CastDown(0.5f, 0.5f, hit));
    // The second ray is aimed at the tree: its capsule must disappear together with the ground.
    EXPECT_FALSE(CastDown(0.25f, 0.75f, hit));
}

TEST_F(TerrainPhysicsTest, WithoutTreeCollidersTheTreeIsNotThere)
{
    Load(false);
    EXPECT_TRUE(m_Collider->GetTreeShapes().empty());
    RaycastHit hit;
    // The same ray that meets the capsule top when tree colliders are on must now pass through to
    // the ground.
    ASSERT_TRUE(CastDown(0.25f, 0.75f, hit));
    EXPECT_NEAR(hit.point.y, TerrainPosition().y + m_Data->GetHeightmap().GetInterpolatedHeight(0.25f, 0.75f), 1e-3f);
}

TEST_F(TerrainPhysicsTest, ARefusedHeightFieldLeavesNoShapeUntilTheNextTry)
{
    // Set before Load, because loading the terrain is what first creates the shape.
    SetHeightFieldRefusal(true);
    Load(true);
    EXPECT_EQ(m_Collider->GetShape(), nullptr);
    // Without the ground shape no tree shapes are made either, and the collider is not listed with
    // the heightmap.
    EXPECT_TRUE(m_Collider->GetTreeShapes().empty());
    EXPECT_TRUE(m_Data->GetHeightmap().GetColliders().empty());
    SetHeightFieldRefusal(false);
    // Nothing retries by itself once the refusal ends; an explicit Create builds the shape.
    m_Collider->Create(nullptr);
    ASSERT_NE(m_Collider->GetShape(), nullptr);
    ExpectGroundHits("after the retry");
}

TEST_F(TerrainPhysicsTest, RefusedTreeActorsLeaveTheGroundAndAnError)
{
    SetStaticCapsuleActorRefusal(true);
    // Starts before Load, since the error is logged while the terrain is being loaded.
    LogCapture log;
    Load(true);
    SetStaticCapsuleActorRefusal(false);
    EXPECT_TRUE(log.Contains("Could not create tree colliders. Maybe there are more Trees then PhysX can handle?"));
    // Losing the trees must not cost the ground: its shape stays, and the ray at the tree's place
    // reaches it.
    ASSERT_NE(m_Collider->GetShape(), nullptr);
    EXPECT_TRUE(m_Collider->GetTreeShapes().empty());
    RaycastHit hit;
    ASSERT_TRUE(CastDown(0.25f, 0.75f, hit));
    EXPECT_NEAR(hit.point.y, TerrainPosition().y + m_Data->GetHeightmap().GetInterpolatedHeight(0.25f, 0.75f), 1e-3f);
    // The next rebuild gets the tree back.
    m_Collider->Create(nullptr);
    EXPECT_EQ(m_Collider->GetTreeShapes().size(), 1u);
}
