// LOD groups in a scene with box renderers: the level chosen for a camera's
// parameters, the fade of a renderer while two levels cross-fade, the claim
// of renderers and the scene nodes' record indices and masks, and a camera's
// cull through them.

#include "RendererTestContext.h"
#include "Support/LogCapture.h"

#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/LODSelectionManager.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{
// The tests change the bias and maximum level of the shared selection manager. TearDown puts back
// 1 and 0 so that a test which stops at a failed ASSERT can't leave its settings to the next one.
class LODGroupTest : public RendererTest
{
protected:
    void TearDown() override
    {
        GetLODSelectionManager().SetLODBias(1.0f);
        GetLODSelectionManager().SetMaximumLODLevel(0);
        RendererTest::TearDown();
    }
    // A group at the origin with one renderer per level, each renderer
    // listed in the levels of its bit mask.
    LODGroup& NewGroup(const std::vector<float>& heights, float transition = 0.0f, bool enabled = true)
    {
        // Each group made here carries the same object name, "Group", and the text of the
        // duplicate-claim message below depends on it. The levels start without renderers: a test
        // adds them with List and then calls PostLoad, which registers the group.
        Orrex::GameObject& gameObject = NewGameObject("Group");
        LODGroup* group =
            static_cast<LODGroup*>(Object::CreateByClassID(ClassID::LODGroup, 0, kMemBaseObject, kCreateObjectDefault));
        gameObject.AddComponentInternal(group);
        group->Reset();
        for (float height : heights)
        {
            LOD lod;
            lod.screenRelativeHeight = height;
            // The heights become levels in the order given, so callers pass the largest threshold
            // first and level 0 is the finest.
            group->GetLODs().push_back(lod);
        }
        group->SetScreenRelativeTransitionHeight(transition);
        group->SetEnabled(enabled);
        return *group;
    }
    // The level indexes the group's LOD vector directly, so it must be one that NewGroup created.
    // Call this before PostLoad, which is where the group claims the renderers it lists. Listing
    // one renderer at two levels is allowed and gives it two mask bits.
    static void List(LODGroup& group, BoxRenderer& renderer, int level)
    {
        LODRenderer entry;
        entry.renderer = &renderer;
        group.GetLODs()[level].renderers.push_back(entry);
    }
    // A perspective camera of field of view 60 at distance d on the z axis.
    static CullingParameters Perspective(float distance)
    {
        CullingParameters parameters{};
        // The groups sit at the origin, so a camera moved back along z by this amount is exactly
        // that far from them.
        parameters.position = Vector3f(0, 0, -distance);
        parameters.fieldOfView = 60.0f;
        parameters.isOrthographic = false;
        return parameters;
    }
    // The distance at which a group of size 1 has that relative screen height.
    static float DistanceForHeight(float height) { return 1.0f / (height * 2.0f * std::tan(float(M_PI) / 6.0f)); }
};
} // namespace

// A mask has bit n set for level n: 1 is level 0, 2 is level 1, and 0 means that no level shows.
TEST_F(LODGroupTest, TheFinestLevelWhoseThresholdTheHeightExceedsIsSelected)
{
    LODGroup& group = NewGroup({0.6f, 0.3f, 0.1f});
    group.PostLoad(0);
    const int index = group.GetLODGroupIndex();
    // Index 0 is not a place for an enabled group. A disabled group reports it, and its mask is
    // checked to stay 0 in each case below.
    ASSERT_GE(index, 1);
    LODSelectionManager& manager = GetLODSelectionManager();
    struct Case
    {
        const char* name;
        CullingParameters parameters;
        // With maximum level 1, a height of 0.9 would pass the 0.6 threshold of level 0, but the
        // choice is held at level 1, so the mask is 2.
        int maximumLevel;
        // The bias acts on the height: 0.5 lies between 0.3 and 0.6 and gives level 1, while bias
        // 2 makes it count as 1.0, which passes 0.6 and gives level 0.
        float bias;
        int mask;
    } cases[] = {
        {"height 0.5", Perspective(DistanceForHeight(0.5f)), 0, 1.0f, 2},
        {"height 0.7", Perspective(DistanceForHeight(0.7f)), 0, 1.0f, 1},
        {"beyond the 0.1 level", Perspective(DistanceForHeight(0.09f)), 0, 1.0f, 0},
        {"maximum level 1, near", Perspective(DistanceForHeight(0.9f)), 1, 1.0f, 2},
        {"bias 2 keeps level 0", Perspective(DistanceForHeight(0.5f)), 0, 2.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both settings must be in place before ComputeLODMasks, which takes them from the manager
        // and not from the culling parameters.
        manager.SetMaximumLODLevel(c.maximumLevel);
        manager.SetLODBias(c.bias);
        const uint8_t* masks = manager.ComputeLODMasks(c.parameters);
        EXPECT_EQ(c.mask, masks[index]);
        EXPECT_EQ(0, masks[0]);
    }

    // Orthographic: only the size counts (2 x 0.5 = 1 is below 1/0.6 only).
    manager.SetMaximumLODLevel(0);
    manager.SetLODBias(1.0f);
    for (float distance : {1.0f, 1000.0f})
    {
        CullingParameters ortho = Perspective(distance);
        ortho.isOrthographic = true;
        ortho.orthographicSize = 0.5f;
        EXPECT_EQ(1, manager.ComputeLODMasks(ortho)[index]) << distance;
        // Size 1 gives 2 x 1 = 2, which is past 1/0.6 = 1.67 but within 1/0.3 = 3.33, so level 1
        // is chosen at distance 1 and at 1000 alike.
        ortho.orthographicSize = 1.0f;
        EXPECT_EQ(2, manager.ComputeLODMasks(ortho)[index]) << distance;
    }
}

TEST_F(LODGroupTest, InsideTheFadeBandTwoLevelsShowWithComplementaryFades)
{
    // The second argument is the transition height. With the default of 0 the levels switch
    // without a fade band.
    LODGroup& group = NewGroup({0.6f, 0.3f, 0.1f}, 0.1f);
    BoxRenderer& fine = NewBoxRenderer("fine");
    BoxRenderer& coarse = NewBoxRenderer("coarse");
    List(group, fine, 0);
    List(group, coarse, 1);
    group.PostLoad(0);
    const int index = group.GetLODGroupIndex();
    LODSelectionManager& manager = GetLODSelectionManager();
    // Band: 1 / (0.6 - 0.1) - 1 / 0.6; switch distance of level 0: 1 / 0.6.
    const float band = 2.0f - 1.0f / 0.6f;
    EXPECT_NEAR(band, manager.GetRecord(index).fadeDistance, 1e-5f);
    // 2 tan(30 degrees) is about 1.155. It turns a distance into the scaled distance that the
    // switch distances use, which for a group of size 1 is the reciprocal of its relative height.
    const float factor = 2.0f * std::tan(float(M_PI) / 6.0f);
    // This is 1.667 - 0.1 = 1.567, a point 0.1 short of the switch and so inside the band, which
    // is 0.333 wide.
    const float scaled = 1.0f / 0.6f - 0.1f;
    manager.ComputeLODMasks(Perspective(scaled / factor));
    // Bits 0 and 1 together: the finer level is still shown while the next one already appears.
    EXPECT_EQ(3, manager.GetSelectedMask(index));
    // The fade is the distance left to the switch as a share of the band, 0.1 / 0.333 = 0.3. A
    // renderer of the finer level gets 0.3 and one of the coarser level the remaining 0.7.
    const float fade = 0.1f / band;
    EXPECT_NEAR(fade, manager.GetFadeValue(index), 1e-4f);
    // The second argument is the renderer's own level mask, so 1 asks for "fine" and 2 for
    // "coarse".
    EXPECT_NEAR(fade, manager.GetLODFade(index, 1), 1e-4f);
    EXPECT_NEAR(1.0f - fade, manager.GetLODFade(index, 2), 1e-4f);
    // Listed in both, or in no group: not fading.
    EXPECT_FLOAT_EQ(0.999f, manager.GetLODFade(index, 3));
    // 0.999 is the value that stands for "not fading"; the camera test expects the same number on
    // its visible nodes.
    EXPECT_FLOAT_EQ(0.999f, manager.GetLODFade(index, 0));
    EXPECT_FLOAT_EQ(0.999f, manager.GetLODFade(0, 0));
}

TEST_F(LODGroupTest, ClaimsSetTheNodesAndACameraCullsTheLevelsNotSelected)
{
    LODGroup& group = NewGroup({0.6f, 0.3f, 0.1f});
    BoxRenderer& both = NewBoxRenderer("levels 0 and 2");
    BoxRenderer& middle = NewBoxRenderer("level 1");
    BoxRenderer& free = NewBoxRenderer("no group");
    List(group, both, 0);
    List(group, middle, 1);
    // "both" is listed at levels 0 and 2, so its mask is 1 + 4 = 5, while "middle" gets only bit
    // 1, which is 2.
    List(group, both, 2);
    // The renderers are brought up to date before PostLoad, so the claims meet renderers that are
    // already in the scene and their nodes can be read right after.
    Renderer::UpdateAllRenderers();
    group.PostLoad(0);
    const int index = group.GetLODGroupIndex();
    ASSERT_NE(nullptr, both.GetSceneNode());
    EXPECT_EQ(index, both.GetSceneNode()->lodGroup);
    EXPECT_EQ(5u, both.GetSceneNode()->lodMask);
    EXPECT_EQ(2u, middle.GetSceneNode()->lodMask);
    EXPECT_EQ(0u, free.GetSceneNode()->lodMask);
    // A refresh of the node asks the group again.
    both.RefreshSceneNode();
    EXPECT_EQ(5u, both.GetSceneNode()->lodMask);
    EXPECT_EQ(index, both.GetSceneNode()->lodGroup);

    Camera& camera = NewCamera("Camera");
    // This must match the 60 degrees built into DistanceForHeight, or the heights in the table
    // would select other levels.
    camera.SetFov(60);
    struct Case
    {
        const char* name;
        // Each height falls between two thresholds of 0.6, 0.3 and 0.1, or beyond them. The
        // renderer of levels 0 and 2 therefore disappears at 0.5 and comes back at 0.2.
        float height;
        std::vector<const char*> visible;
    } cases[] = {
        {"level 0", 0.9f, {"levels 0 and 2", "no group"}},
        {"level 1", 0.5f, {"level 1", "no group"}},
        {"level 2", 0.2f, {"levels 0 and 2", "no group"}},
        {"beyond", 0.01f, {"no group"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // For height 0.01 the camera stands about 87 units away. "no group" is still expected
        // there, so that distance has to stay within the camera's far plane.
        TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -DistanceForHeight(c.height)));
        camera.Cull();
        std::vector<std::string> names;
        for (const VisibleNode& node : camera.GetVisibleNodes())
        {
            names.push_back(static_cast<Renderer*>(node.renderer)->GetName());
            EXPECT_FLOAT_EQ(0.999f, node.lodFade);
        }
        // The order of the visible nodes is not part of the check, so both lists are sorted. A
        // renderer that was listed twice would still make them differ.
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected(c.visible.begin(), c.visible.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, names);
    }

    // Unregistering gives the renderers back; the record goes.
    const int records = GetLODSelectionManager().GetRecordCount();
    group.Deactivate(0);
    // -1 means not registered, as opposed to the 0 of a disabled group.
    EXPECT_EQ(-1, group.GetLODGroupIndex());
    EXPECT_EQ(0u, both.GetSceneNode()->lodMask);
    EXPECT_EQ(nullptr, both.GetLODGroup());
    EXPECT_EQ(records - 1, GetLODSelectionManager().GetRecordCount());
}

TEST_F(LODGroupTest, ADisabledGroupHidesItsRenderersAndADuplicateClaimIsRefused)
{
    LODGroup& disabled = NewGroup({0.5f}, 0.0f, false);
    BoxRenderer& hidden = NewBoxRenderer("hidden");
    // The disabled group still claims its renderer. That is what hides it: an unclaimed renderer
    // is drawn, whereas this one belongs to a group that shows no level.
    List(disabled, hidden, 0);
    Renderer::UpdateAllRenderers();
    disabled.PostLoad(0);
    EXPECT_EQ(0, disabled.GetLODGroupIndex());
    EXPECT_EQ(0, hidden.GetSceneNode()->lodGroup);

    LODGroup& other = NewGroup({0.5f});
    List(other, hidden, 0);
    // The capture starts after the first group's PostLoad, so it holds what the second claim logs.
    LogCapture log;
    other.PostLoad(0);
    EXPECT_EQ(1u, log.CountContaining("Renderer 'hidden' is registered with more than one LODGroup ('Group' and "
                                      "'Group')."));
    // The first claim stands. The refused renderer is also left out of the second group's cached
    // list, so that group does not hold a renderer it doesn't own.
    EXPECT_EQ(&disabled, hidden.GetLODGroup());
    EXPECT_TRUE(other.GetCachedRenderers().empty());

    Camera& camera = NewCamera("Camera");
    TransformOf(*camera.GetGameObjectPtr()).SetPosition(Vector3f(0, 0, -2));
    camera.Cull();
    EXPECT_TRUE(camera.GetVisibleNodes().empty());
}

TEST_F(LODGroupTest, RecordsStayDenseAndHoldAtMostEightLevels)
{
    LODGroup& first = NewGroup({0.5f});
    LODGroup& second = NewGroup({0.5f});
    BoxRenderer& renderer = NewBoxRenderer("second's");
    List(second, renderer, 0);
    Renderer::UpdateAllRenderers();
    // The order matters: "first" is registered ahead of "second", which makes the second record
    // the last one and the one to be moved when the first is freed.
    first.PostLoad(0);
    second.PostLoad(0);
    const int firstIndex = first.GetLODGroupIndex();
    const int count = GetLODSelectionManager().GetRecordCount();
    ASSERT_EQ(firstIndex + 1, second.GetLODGroupIndex());
    first.Unregister();
    // The last record moved into the freed place, and told its renderers.
    EXPECT_EQ(count - 1, GetLODSelectionManager().GetRecordCount());
    EXPECT_EQ(firstIndex, second.GetLODGroupIndex());
    EXPECT_EQ(firstIndex, renderer.GetSceneNode()->lodGroup);
    // The group and its record point at each other, so a move has to update the record's group,
    // the group's index and the index in the renderers' nodes.
    EXPECT_EQ(&second, GetLODSelectionManager().GetRecord(firstIndex).group);

    // Nine stored levels (no consistency check ran): the record uses eight.
    LODGroup& nine = NewGroup({0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f, 0.1f});
    nine.PostLoad(0);
    const LODGroupRecord& record = GetLODSelectionManager().GetRecord(nine.GetLODGroupIndex());
    EXPECT_EQ(8, record.lodCount);
    // Index 7 is the eighth level, with height 0.2 and so a switch distance of 5. The group's
    // limit is 5 squared = 25; the ninth level, at height 0.1, would have made it 100.
    EXPECT_FLOAT_EQ(1.0f / 0.2f, record.switchDistances[7]);
    EXPECT_FLOAT_EQ(25.0f, record.maxDistanceSqr);
    // The check cuts the stored list itself to eight, where before only the record was limited.
    nine.CheckConsistency();
    EXPECT_EQ(8, nine.GetLODCount());

    // Scale changes reach the record; the reset hook adds three levels.
    TransformOf(*nine.GetGameObjectPtr()).SetLocalScale(Vector3f(1, -3, 2));
    // The size follows the largest absolute scale, here 3 from the y axis, which gives 3 / 0.9. No
    // call comes between the scale change and this read, so setting the scale alone must update
    // the record.
    EXPECT_FLOAT_EQ(3.0f / 0.9f, GetLODSelectionManager().GetRecord(nine.GetLODGroupIndex()).switchDistances[0]);
    LODGroup& fresh = NewGroup({});
    fresh.ResetHook();
    ASSERT_EQ(3, fresh.GetLODCount());
    EXPECT_FLOAT_EQ(0.6f, fresh.GetLODs()[0].screenRelativeHeight);
    EXPECT_FLOAT_EQ(0.1f, fresh.GetLODs()[2].screenRelativeHeight);
}
