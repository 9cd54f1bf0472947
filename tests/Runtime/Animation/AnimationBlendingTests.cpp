// Animated transforms end to end: clips bound to a small hierarchy, played
// through the manager at a fixed frame time, blended by weight and layer,
// masked by mixing transforms, added on top, and held on their last frame.
#include "tests/Runtime/Animation/AnimationTestContext.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"

#include <cmath>

namespace
{
// Plays clips on a root object and its child arm and checks the local positions and rotations that
// result. The fixture builds both objects and keeps the root's Animation; Moving makes a clip with
// one position curve and attaches it under a name, by which tests then fetch its state. A test
// either starts states with Play and steps the clock through Frames, or sets enabled, weight and
// time by hand and calls Sample once. Layers, blend modes and mixing transforms are set before
// that step, because the results are read back from the transforms.
AnimationCurve Curve(std::initializer_list<std::pair<float, float>> keys)
{
    AnimationCurve curve;
    for (const auto& key : keys)
        curve.AddKey(Keyframe(key.first, key.second));
    return curve;
}

class AnimationBlendingTest : public AnimationPlayTest
{
protected:
    // The base class supplies the m_Manager and m_Time that Frames uses, so its SetUp comes first.
    // The arm is parented to the root so that the clip path "arm" resolves from the root's
    // Animation.
    void SetUp() override
    {
        AnimationPlayTest::SetUp();
        const char* const rootComponents[] = {"Transform", "Animation", nullptr};
        const char* const armComponents[] = {"Transform", nullptr};
        m_Root = &CreateGameObject("bob", rootComponents);
        m_Arm = &CreateGameObject("arm", armComponents);
        Arm().SetParent(&Root(), 0);
        m_Animation = static_cast<Animation*>(m_Root->QueryComponent(ClassID::Animation));
    }
    Transform& Root() { return *m_Root->GetTransformComponent(); }
    Transform& Arm() { return *m_Arm->GetTransformComponent(); }

    // A clip moving the path's local position along one axis.
    AnimationClip* Moving(const char* name, const char* path, const char* axis,
                          std::initializer_list<std::pair<float, float>> keys, int wrapMode = kWrapLoop)
    {
        AnimationClip* clip = MakeClip(name);
        AnimationCurve curve = Curve(keys);
        // The suffix picks one component: "y" gives m_LocalPosition.y and leaves the other two
        // axes without a curve. An empty path addresses the object that holds the Animation.
        clip->SetCurve(path, ClassID::Transform, PPtr<MonoScript>(), std::string("m_LocalPosition.") + axis, &curve);
        clip->SetWrapMode(wrapMode);
        m_Animation->AddClip(clip, name);
        return clip;
    }
    // m_Now carries over between calls, so Frames(25) followed by Frames(35) ends at 60 * 0.02 =
    // 1.2 s.
    void Frames(int count, double frameTime = 0.02)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Now += frameTime;
            m_Time->SetTime(m_Now);
            m_Manager->Update();
        }
    }

    Orrex::GameObject* m_Root = nullptr;
    // Null once a test has destroyed the arm; Arm() dereferences it and must not be called after
    // that.
    Orrex::GameObject* m_Arm = nullptr;
    Animation* m_Animation = nullptr;
    double m_Now = 0.0;
};

TEST_F(AnimationBlendingTest, LoopingClipMovesTheTransformFrameByFrame)
{
    Moving("bob", "", "y", {{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    AnimationClip* swing = MakeClip("swing");
    AnimationCurve z = Curve({{0.0f, 0.0f}, {1.0f, std::sin(0.25f)}});
    AnimationCurve w = Curve({{0.0f, 1.0f}, {1.0f, std::cos(0.25f)}});
    swing->SetCurve("arm", ClassID::Transform, PPtr<MonoScript>(), "m_LocalRotation.z", &z);
    swing->SetCurve("arm", ClassID::Transform, PPtr<MonoScript>(), "m_LocalRotation.w", &w);
    swing->SetWrapMode(kWrapLoop);
    m_Animation->AddClip(swing, "swing");
    ASSERT_TRUE(m_Animation->Play("bob", kPlayStopSameLayer));
    // On its own layer, swing can start with kPlayStopSameLayer without stopping bob on layer 0.
    m_Animation->GetState("swing")->SetLayer(1);
    m_Animation->Play("swing", kPlayStopSameLayer);

    AnimationCurve expected = Curve({{0.0f, 0.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}});
    Frames(25);
    EXPECT_NEAR(1.0f, Root().GetLocalPosition().y, 1e-4f);
    Frames(35); // 1.2 s: the loop has wrapped to 0.2 s
    EXPECT_NEAR(expected.Evaluate(0.2f), Root().GetLocalPosition().y, 1e-4f);
    EXPECT_EQ(0.0f, Root().GetLocalPosition().x);
    const Quaternionf rotation = Arm().GetLocalRotation();
    const float zAt = z.Evaluate(0.2f), wAt = w.Evaluate(0.2f);
    // z and w are interpolated as separate curves, so their pair drifts off unit length between
    // the keys. The expected z is therefore divided by the pair's length, matching a pose that is
    // normalised on write.
    EXPECT_NEAR(zAt / std::sqrt(zAt * zAt + wAt * wAt), rotation.z, 1e-4f);
    EXPECT_NEAR(1.0f, SqrMagnitude(rotation), 1e-5f);

    EXPECT_EQ(1 | 2, m_Animation->GetChannelMask());
    ASSERT_EQ(1u, m_Animation->GetAnimatedRoots().size()) << "the arm lies below the animated root";
    EXPECT_EQ(&Root(), m_Animation->GetAnimatedRoots()[0]);
}

TEST_F(AnimationBlendingTest, WeightsBlendWithinALayerAndHigherLayersTakeTheirShare)
{
    Moving("low", "", "x", {{0.0f, 10.0f}, {1.0f, 10.0f}});
    Moving("high", "", "x", {{0.0f, 20.0f}, {1.0f, 20.0f}});
    Moving("other", "", "x", {{0.0f, 30.0f}, {1.0f, 30.0f}});
    struct Case
    {
        const char* name;
        float lowWeight, highWeight, otherWeight;
        int highLayer;
        float x;
    };
    // Within a layer, weights summing above 1 are divided by their sum: 1 and 1 give (10 + 20) / 2
    // = 15. A higher layer takes its weight first and the layer below divides what is left, so in
    // the last row high takes 0.5 and low and other get 0.25 each.
    const Case cases[] = {
        {"one state drives fully whatever its weight", 0.3f, 0.0f, 0.0f, 0, 10.0f},
        {"same layer by weight", 0.75f, 0.25f, 0.0f, 0, 12.5f},
        {"same layer over-weighted is normalised", 1.0f, 1.0f, 0.0f, 0, 15.0f},
        {"higher layer takes its weight", 1.0f, 0.6f, 0.0f, 1, 0.4f * 10.0f + 0.6f * 20.0f},
        {"full higher layer hides the lower", 1.0f, 1.0f, 1.0f, 1, 20.0f},
        {"lower layer shares the rest", 0.5f, 0.5f, 0.5f, 1, 0.5f * 20.0f + 0.25f * 10.0f + 0.25f * 30.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Animation->GetState("high")->SetLayer(c.highLayer);
        const std::pair<const char*, float> weights[] = {
            {"low", c.lowWeight}, {"high", c.highWeight}, {"other", c.otherWeight}};
        // States live on from case to case, so every row sets all three; a weight of 0 also
        // disables the state.
        for (const auto& entry : weights)
        {
            AnimationState* state = m_Animation->GetState(entry.first);
            state->SetEnabled(entry.second > 0.0f);
            state->SetWeight(entry.second);
        }
        // Sample poses the object without moving the clock. The curves are constant, so the state
        // times have no influence on x.
        m_Animation->Sample();
        EXPECT_NEAR(c.x, Root().GetLocalPosition().x, 1e-4f);
    }
}

TEST_F(AnimationBlendingTest, MixingTransformsLimitWhatAStateDrives)
{
    Moving("both", "", "x", {{0.0f, 1.0f}, {1.0f, 1.0f}});
    AnimationClip* both = m_Animation->GetState("both")->GetClip();
    AnimationCurve armCurve = Curve({{0.0f, 5.0f}, {1.0f, 5.0f}});
    both->SetCurve("arm", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.x", &armCurve);
    AnimationState* state = m_Animation->GetState("both");
    // The clip drives both objects, but with the arm as mixing transform the root's curve is left
    // out and its x stays 0.
    state->AddMixingTransform(&Arm(), true);
    m_Animation->Play("both", kPlayStopAll);
    Frames(1);
    EXPECT_EQ(0.0f, Root().GetLocalPosition().x);
    EXPECT_EQ(5.0f, Arm().GetLocalPosition().x);
}

TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirChangeFromTheFirstKey)
{
    Moving("base", "", "y", {{0.0f, 2.0f}, {1.0f, 2.0f}});
    Moving("nod", "", "y", {{0.0f, 1.0f}, {1.0f, 3.0f}});
    AnimationState* nod = m_Animation->GetState("nod");
    nod->SetBlendMode(kBlendModeAdditive);
    nod->SetLayer(1);
    m_Animation->Play("base", kPlayStopSameLayer);
    // nod is enabled by hand at half weight. At 0.5 s its curve is midway between 1 and 3, and its
    // first key, 1, is the reference.
    nod->SetEnabled(true);
    nod->SetWeight(0.5f);
    nod->SetTime(0.5f);
    m_Animation->Sample();
    // base 2, plus half of (2 - 1).
    EXPECT_NEAR(2.5f, Root().GetLocalPosition().y, 1e-4f);
}

TEST_F(AnimationBlendingTest, FinishedClipHoldsItsLastFrame)
{
    Moving("rise", "", "y", {{0.0f, 0.0f}, {1.0f, 4.0f}}, kWrapOnce);
    m_Animation->Play("rise", kPlayStopAll);
    // 60 frames make 1.2 s, past the 1 s clip, so the state has stopped and the last pose must
    // survive the stop.
    Frames(60);
    EXPECT_FALSE(m_Animation->IsPlaying());
    EXPECT_NEAR(4.0f, Root().GetLocalPosition().y, 1e-4f);
    Frames(5);
    EXPECT_NEAR(4.0f, Root().GetLocalPosition().y, 1e-4f);
}

TEST_F(AnimationBlendingTest, DestroyedTargetIsDroppedBeforeTheNextWrite)
{
    AnimationClip* clip = Moving("arm", "arm", "x", {{0.0f, 1.0f}, {1.0f, 2.0f}});
    AnimationCurve rootCurve = Curve({{0.0f, 7.0f}, {1.0f, 7.0f}});
    clip->SetCurve("", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.z", &rootCurve);
    m_Animation->Play("arm", kPlayStopAll);
    Frames(2);
    ASSERT_EQ(2u, m_Animation->GetBoundTargets().size());
    DestroyObjectImmediateChecked(m_Arm, true);
    // Clears the pointer to the destroyed object; the checks below touch the root alone.
    m_Arm = nullptr;
    Frames(2);
    EXPECT_EQ(1u, m_Animation->GetBoundTargets().size());
    // The root's curve in the same clip keeps being written after the arm's binding is gone.
    EXPECT_EQ(7.0f, Root().GetLocalPosition().z);
}
} // namespace
