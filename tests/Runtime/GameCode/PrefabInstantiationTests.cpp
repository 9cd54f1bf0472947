/*
 * Clones an inactive prefab loaded from a JSON asset file and checks that the run-time copy is
 * active, that references inside the prefab follow the copy, and that references to other assets
 * stay shared. The fixture builds the file, the prefab is loaded from it, and InstantiateObject
 * places the clone. The checks then walk from the copy's root to its child and its holder, and end
 * at the prefab again to show that cloning left it unchanged.
 */
#include "ReferenceHolder.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Player/EngineTestContext.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/TextAssets/TextAsset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orrex::GameObject;

namespace
{
// Unit scale, which a transform's constructor leaves at zero, and identity rotation.
const std::string kUnitTransform = "\"m_LocalRotation\": {\"x\": 0, \"y\": 0, \"z\": 0, \"w\": 1}, "
                                   "\"m_LocalScale\": {\"x\": 1, \"y\": 1, \"z\": 1}";

class PrefabInstantiationTest : public EngineTest
{
};

// An inactive prefab in an asset file: "Prefab" with a holder that points at
// a text asset of the same file, at its own child and at that child's
// transform; the child "Wheel" sits one unit up.
TEST_F(PrefabInstantiationTest, APrefabFromAFileGivesAnActiveRunTimeCopyThatSharesTheFilesAssets)
{
    // IDs 1 to 3 are the prefab's object, transform and holder, 4 is the text asset, and 5 and 6
    // are the child's transform and object. The holder lists its targets as 4, 6, 5, and the ID
    // comparison further down depends on that order.
    Build({FileJSON(
        "sharedassets0.assets",
        {ObjectJSON("GameObject", 1,
                    "{\"m_Component\": [{\"first\": 4, \"second\": " + RefJSON(2) + "}, {\"first\": " +
                        std::to_string(ReferenceHolder::kClassID) + ", \"second\": " + RefJSON(3) +
                        "}], \"m_Name\": \"Prefab\", \"m_IsActive\": 0}"),
         ObjectJSON("Transform", 2,
                    "{" + kUnitTransform + ", \"m_GameObject\": " + RefJSON(1) + ", \"m_Children\": [" + RefJSON(5) +
                        "]}"),
         ObjectJSON("ReferenceHolder", 3,
                    "{\"m_GameObject\": " + RefJSON(1) + ", \"m_Enabled\": 1, \"m_Targets\": [" + RefJSON(4) + ", " +
                        RefJSON(6) + ", " + RefJSON(5) + "], \"m_Value\": 9}"),
         ObjectJSON("TextAsset", 4, "{\"m_Name\": \"Notes\", \"m_Script\": \"text\"}"),
         ObjectJSON("Transform", 5,
                    "{" + kUnitTransform + ", \"m_GameObject\": " + RefJSON(6) + ", \"m_Father\": " + RefJSON(2) +
                        ", \"m_LocalPosition\": {\"x\": 0, \"y\": 1, \"z\": 0}}"),
         ObjectJSON("GameObject", 6,
                    "{\"m_Component\": [{\"first\": 4, \"second\": " + RefJSON(5) +
                        "}], \"m_Name\": \"Wheel\", \"m_IsActive\": 0}")})});
    GameObject* prefab = DynamicObjectCast<GameObject>(Load("sharedassets0.assets", 1));
    ASSERT_NE(prefab, nullptr);
    ASSERT_TRUE(prefab->IsPersistent());
    const int notesID = ID("sharedassets0.assets", 4);

    // Capture starts after the load, so the final count covers instantiation and the checks, not
    // the building of the file.
    LogCapture log;
    Object* clone = InstantiateObject(prefab, Vector3f(3, 0, 0), Quaternionf::identity);

    ASSERT_NE(clone, nullptr);
    GameObject& copy = *static_cast<GameObject*>(clone);
    EXPECT_STREQ(copy.GetName(), "Prefab(Clone)");
    EXPECT_FALSE(copy.IsPersistent());
    EXPECT_LT(copy.GetInstanceID(), 0);
    EXPECT_TRUE(copy.IsActive());
    EXPECT_TRUE(copy.IsInActiveList());

    Transform& root = *copy.GetTransformComponent();
    ASSERT_EQ(root.GetChildrenCount(), 1);
    Transform& wheel = *root.GetChild(0);
    EXPECT_STREQ(wheel.GetName(), "Wheel");
    EXPECT_FALSE(wheel.IsPersistent());
    EXPECT_TRUE(wheel.GetGameObjectPtr()->IsActive());
    // The root is placed at (3, 0, 0) without rotation and at unit scale, so the child's local (0,
    // 1, 0) ends up at (3, 1, 0).
    EXPECT_EQ(wheel.GetPosition(), Vector3f(3, 1, 0));

    // The holder is at index 1 because the prefab lists its transform first; the unchecked cast
    // depends on that order.
    ReferenceHolder& holder = static_cast<ReferenceHolder&>(*copy.GetComponentAtIndex(1));
    EXPECT_FALSE(holder.IsPersistent());
    EXPECT_TRUE(holder.IsAddedToManager());
    EXPECT_EQ(holder.m_Value, 9);
    // The text asset keeps its file ID, while the two targets inside the prefab now name the
    // copy's own child.
    EXPECT_EQ(holder.TargetIDs(), (std::vector<int>{notesID, wheel.GetGameObjectPtr()->GetInstanceID(),
                                                    wheel.GetInstanceID()}));
    EXPECT_STREQ(Load("sharedassets0.assets", 4)->GetName(), "Notes");

    // The prefab itself stays an inactive asset.
    EXPECT_FALSE(prefab->IsActive());
    EXPECT_STREQ(prefab->GetName(), "Prefab");
    EXPECT_EQ(log.Count(), 0u);
}
} // namespace
