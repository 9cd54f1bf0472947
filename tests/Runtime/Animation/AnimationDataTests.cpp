// An Animation and its clip built by the data builder from a description,
// loaded through the engine, and played onto the loaded transform.
#include "Support/LogCapture.h"
#include "tests/Runtime/Animation/AnimationTestContext.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

namespace
{
// JSON text for a clip, a game object, its Transform and its Animation is assembled from small
// helpers, built into a level, and loaded back by object id. The four objects refer to each other
// by ids 1 to 4, so the numbers in the references must match those given to the objects. After the
// loaded values are checked, the clip is played by moving the clock and updating the manager frame
// by frame. The resulting pose is read from the Transform on the same game object.
std::string Vector(float x, float y, float z)
{
    return "{\"x\": " + std::to_string(x) + ", \"y\": " + std::to_string(y) + ", \"z\": " + std::to_string(z) + "}";
}

// Only y varies between keys. Zero slopes on both sides make the curve level at each key, so a key
// at a peak is the highest point of the curve around it.
std::string Key(float time, float y)
{
    return "{\"time\": " + std::to_string(time) + ", \"value\": " + Vector(0, y, 0) +
           ", \"inSlope\": " + Vector(0, 0, 0) + ", \"outSlope\": " + Vector(0, 0, 0) + "}";
}

class AnimationDataTest : public AnimationPlayTest
{
};

TEST_F(AnimationDataTest, DescribedAnimationLoadsAndPlaysItsClip)
{
    // The height goes from 0 to 1 at half a second and back to 0 at one second. The empty path
    // addresses the object that carries the Animation, so no child is needed.
    const std::string clip =
        "{\"m_Name\": \"Bob\", \"m_Compressed\": false, \"m_RotationCurves\": [], \"m_CompressedRotationCurves\": [], "
        "\"m_PositionCurves\": [{\"curve\": {\"m_Curve\": [" +
        Key(0.0f, 0.0f) + ", " + Key(0.5f, 1.0f) + ", " + Key(1.0f, 0.0f) +
        "], \"m_PreInfinity\": 2, \"m_PostInfinity\": 2}, \"path\": \"\"}], \"m_ScaleCurves\": [], "
        "\"m_FloatCurves\": [], \"m_SampleRate\": 60, \"m_WrapMode\": 2, "
        "\"m_Bounds\": {\"m_Center\": " + Vector(0, 0, 0) + ", \"m_Extent\": " + Vector(0, 0, 0) + "}, "
        "\"m_Events\": []}";
    Build({FileJSON(
        "level0",
        {ObjectJSON("GameObject", 1,
                    "{\"m_Component\": [{\"first\": 4, \"second\": " + RefJSON(2) + "}, {\"first\": 111, \"second\": " +
                        RefJSON(3) + "}], \"m_Name\": \"Bobber\", \"m_IsActive\": 1}"),
         ObjectJSON("Transform", 2,
                    "{\"m_GameObject\": " + RefJSON(1) +
                        ", \"m_LocalRotation\": {\"x\": 0, \"y\": 0, \"z\": 0, \"w\": 1}, \"m_LocalScale\": " +
                        Vector(1, 1, 1) + "}"),
         ObjectJSON("Animation", 3,
                    "{\"m_GameObject\": " + RefJSON(1) + ", \"m_Enabled\": 1, \"m_Animation\": " + RefJSON(4) +
                        ", \"m_Animations\": [" + RefJSON(4) +
                        "], \"m_WrapMode\": 0, \"m_PlayAutomatically\": true, \"m_AnimatePhysics\": false, "
                        "\"m_CullingType\": 3, \"m_UserAABB\": {\"m_Center\": " +
                        Vector(1, 2, 3) + ", \"m_Extent\": " + Vector(4, 5, 6) + "}}"),
         ObjectJSON("AnimationClip", 4, clip)})});

    // Only the Animation is asked for by id; its clip and game object are reached through the
    // references it stores.
    Animation* animation = DynamicObjectCast<Animation>(Load("level0", 3));
    ASSERT_NE(nullptr, animation);
    EXPECT_TRUE(animation->GetPlayAutomatically());
    // The stored number 3 reads back as kCullByUserBounds, and the stored m_UserAABB comes back as
    // the local bounds.
    EXPECT_EQ(kCullByUserBounds, animation->GetCullingType());
    EXPECT_EQ(Vector3f(4, 5, 6), animation->GetLocalBounds().m_Extent);
    ASSERT_EQ(1, animation->GetClipCount());
    AnimationClip* loaded = animation->GetClip();
    ASSERT_NE(nullptr, loaded);
    EXPECT_STREQ("Bob", loaded->GetName());

    // Bounds culling waits for a camera; without culling the next
    // registration links it.
    ASSERT_TRUE(animation->PlayDefault(kPlayStopAll));
    // Playing succeeds, yet the component stays out of the update list because no camera has seen
    // its bounds.
    EXPECT_FALSE(animation->IsInManagerList());
    animation->SetCullingType(kCullAlways);
    animation->AddToManager();
    Transform& transform = *animation->GetGameObjectPtr()->GetTransformComponent();
    // Twenty-five frames of 0.02 s end at 0.5 s, exactly on the middle key, where y is 1. The
    // curve is level there, so a tiny error in the time hardly changes the height.
    for (int frame = 1; frame <= 25; ++frame)
    {
        // The clock is moved before the manager runs, so the update works with this frame's time.
        m_Time->SetTime(frame * 0.02);
        m_Manager->Update();
    }
    EXPECT_NEAR(1.0f, transform.GetLocalPosition().y, 1e-4f);
}
} // namespace
