// Curves beyond Transform channels: float and bool fields of components
// found through their class's type tree, material properties of a
// renderer's materials, the blend-state cache against the general blend,
// and a clip sampled onto a game object without states.
#include "tests/Runtime/Animation/AnimationTestContext.h"
#include "tests/Runtime/Animation/LinearCurve.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/Animation/SampleAnimation.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/BaseClasses/NotificationManager.h"
#include "Runtime/Camera/Renderer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/ShaderAssets/Material.h"

#include <cmath>

namespace
{
// Clips are played on a root object's Animation and drive fields on the root and on its child
// "arm". Curves are added either raw, through AddFloatCurve, or through the clip's SetCurve; Play
// then adds the clip and starts it, and two updates follow, one at time zero and one at the time
// to be checked. The binding tests compare the number of bound targets with the number of curves,
// since a curve that finds no suitable field is dropped without failing the rest. The last two
// tests check that different routes, the cached blend, the general blend and direct sampling, give
// the expected pose.
class AnimationFieldBindingTest : public AnimationPlayTest
{
protected:
    void SetUp() override
    {
        AnimationPlayTest::SetUp();
        m_Notifications = static_cast<NotificationManager*>(
            Object::CreateByClassID(ClassID::NotificationManager, 0, kMemBaseObject, kCreateObjectDefault));
        // The manager is in the table before the game objects are created, and TearDown takes it
        // out before destroying it, so the table never holds a dead pointer.
        SetManagerInTable(kNotificationManagerIndex, m_Notifications);
        const char* const rootComponents[] = {"Transform", "Animation", nullptr};
        // The arm's Animation is there to be animated: its m_Enabled is a bool target and its
        // m_WrapMode an int. Only the root's Animation is played.
        const char* const armComponents[] = {"Transform", "Animation", "MeshRenderer", nullptr};
        m_Root = &CreateGameObject("root", rootComponents);
        m_Arm = &CreateGameObject("arm", armComponents);
        m_Arm->GetTransformComponent()->SetParent(m_Root->GetTransformComponent(), 0);
        m_Animation = static_cast<Animation*>(m_Root->QueryComponent(ClassID::Animation));
    }
    void TearDown() override
    {
        SetManagerInTable(kNotificationManagerIndex, nullptr);
        Object::DestroyLocked(m_Notifications);
        AnimationPlayTest::TearDown();
    }

    // A float curve as stored, without the clip folding Transform channels
    // into vector curves.
    static void AddFloatCurve(AnimationClip& clip, const char* path, int classID, const char* attribute,
                              const AnimationCurve& curve)
    {
        FloatCurve entry;
        entry.path = path;
        entry.classID = classID;
        entry.attribute = attribute;
        entry.curve = curve;
        clip.GetFloatCurves().push_back(entry);
        // The entry was pushed straight into the clip's list, so the clip has to be told of the
        // change by hand.
        clip.MarkChanged();
    }
    AnimationClip* Play(AnimationClip* clip, const char* name)
    {
        // ClampForever holds the last key after the end, so a clip neither loops nor stops if it
        // is updated past its length.
        clip->SetWrapMode(kWrapClampForever);
        m_Animation->AddClip(clip, name);
        EXPECT_TRUE(m_Animation->Play(name, kPlayStopAll));
        return clip;
    }

    NotificationManager* m_Notifications = nullptr;
    Orrex::GameObject* m_Root = nullptr;
    Orrex::GameObject* m_Arm = nullptr;
    Animation* m_Animation = nullptr;
};

TEST_F(AnimationFieldBindingTest, FloatAndBoolFieldsBindThroughTheTypeTreeOfTheirClass)
{
    AnimationClip* clip = MakeClip("fields");
    // LinearCurve takes time, value, time, value. This one runs from 0 at 0 s to 4 at 1 s, so at
    // 0.25 s it gives 1; the next one, ending at 8, gives 2.
    AddFloatCurve(*clip, "", ClassID::Transform, "m_LocalPosition.x", LinearCurve(0, 0, 1, 4));
    AddFloatCurve(*clip, "arm", ClassID::Transform, "m_LocalPosition.z", LinearCurve(0, 0, 1, 8));
    AddFloatCurve(*clip, "arm", ClassID::Animation, "m_Enabled", LinearCurve(0, 0, 1, 1));
    AddFloatCurve(*clip, "arm", ClassID::Animation, "m_WrapMode", LinearCurve(0, 0, 1, 1)); // an int
    // A position has no w, so the class is found but the field is not, and the curve binds
    // nothing.
    AddFloatCurve(*clip, "arm", ClassID::Transform, "m_LocalPosition.w", LinearCurve(0, 0, 1, 1));
    AddFloatCurve(*clip, "nobody", ClassID::Transform, "m_LocalPosition.x", LinearCurve(0, 0, 1, 1));
    AddFloatCurve(*clip, "", ClassID::Renderer, "m_Enabled", LinearCurve(0, 0, 1, 1)); // no renderer on the root
    Play(clip, "fields");
    Animation* armAnimation = static_cast<Animation*>(m_Arm->QueryComponent(ClassID::Animation));

    // The update at time zero writes the first key of each bound curve, and a value of 0 turns the
    // bool off. It also gives the next update a starting point, so 0.25 s then pass.
    m_Animation->UpdateAnimation(0.0);
    EXPECT_FALSE(armAnimation->GetEnabled());
    m_Animation->UpdateAnimation(0.25);
    // The cached tree of the first Transform locates the field in the second.
    EXPECT_FLOAT_EQ(1.0f, m_Root->GetTransformComponent()->GetLocalPosition().x);
    EXPECT_FLOAT_EQ(2.0f, m_Arm->GetTransformComponent()->GetLocalPosition().z);
    // The curve for x on "nobody" must not end up on another object, so the arm keeps its x of 0.
    EXPECT_EQ(0.0f, m_Arm->GetTransformComponent()->GetLocalPosition().x);
    EXPECT_TRUE(armAnimation->GetEnabled()) << "0.25 is true, and PostLoad took the change";
    // An int field is not bound, so the wrap mode keeps its default even though its curve is above
    // zero by now.
    EXPECT_EQ(kWrapDefault, armAnimation->GetWrapMode());

    const std::vector<BoundTarget>& targets = m_Animation->GetBoundTargets();
    // Seven curves give three targets. The int, the unknown field, the unknown path and the
    // missing renderer drop out. This is an assertion because the next lines index the list, whose
    // order follows the curves.
    ASSERT_EQ(3u, targets.size());
    EXPECT_EQ(static_cast<uint32_t>(kBoundFloat), targets[0].kind);
    EXPECT_EQ(static_cast<uint32_t>(kBoundBool), targets[2].kind);
    EXPECT_EQ(1, m_Animation->GetChannelMask()) << "a Transform field counts as its channel";
}

TEST_F(AnimationFieldBindingTest, MaterialCurvesDriveTheRenderersOwnCopies)
{
    Renderer* renderer = static_cast<Renderer*>(m_Arm->QueryComponent(ClassID::Renderer));
    // The slots have to exist before SetMaterial can fill them by index.
    renderer->SetMaterialCount(2);
    Material* shared[2];
    for (int i = 0; i < 2; ++i)
    {
        shared[i] = static_cast<Material*>(
            Object::CreateByClassID(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
        renderer->SetMaterial(i, PPtr<Material>(shared[i]));
    }
    AnimationClip* clip = MakeClip("materials");
    struct Case
    {
        const char* attribute;
        bool binds;
    };
    // A leading [n] picks the material, and without it the first one is meant. Colour channels are
    // picked by a letter, texture properties by offset, scale or rotation. An index beyond the
    // materials still binds, since the renderer's materials are not consulted for that. A negative
    // index, a non-digit in the brackets, a missing dot after them or an unknown channel letter
    // stops the binding.
    const Case cases[] = {
        {"[1]._Color.a", true},        {"_Glow", true},           {"_MainTex.offset.y", true},
        {"_MainTex.scale.x", true},    {"_MainTex.rotation", true}, {"[5]._Color.r", true},
        {"[-1]._Color.a", false},      {"[1x]._Color.a", false},  {"[1]_Color", false},
        {"_Color.q", false},
    };
    // The curves are identical, rising from 0 to 1 over a second, so at 0.5 s each driven value is
    // 0.5.
    for (const Case& c : cases)
        AddFloatCurve(*clip, "arm", ClassID::Material, c.attribute, LinearCurve(0, 0, 1, 1));
    Play(clip, "materials");
    m_Animation->UpdateAnimation(0.0);
    m_Animation->UpdateAnimation(0.5);

    size_t bound = 0;
    for (const Case& c : cases)
        bound += c.binds ? 1 : 0;
    EXPECT_EQ(bound, m_Animation->GetBoundTargets().size());
    // Targets share a binding when renderer and index agree: the four attributes without brackets
    // use index 0, and [1] and [5] add one each. Six targets thus need three bindings.
    EXPECT_EQ(3u, m_Animation->GetMaterialBindings().size()) << "indices 0, 1 and 5 of one renderer";

    // The materials are fetched again after the updates, because animating them has replaced the
    // shared ones in the renderer with copies of its own.
    Material* first = static_cast<Material*>(renderer->GetMaterial(0));
    Material* second = static_cast<Material*>(renderer->GetMaterial(1));
    ASSERT_NE(shared[0], first);
    ASSERT_NE(shared[1], second);
    EXPECT_EQ(2, renderer->GetMaterialCount()) << "index 5 lies past the materials and is skipped";
    EXPECT_FLOAT_EQ(0.5f, second->GetColor(FastPropertyName("_Color")).a);
    EXPECT_FLOAT_EQ(0.5f, first->GetFloat(FastPropertyName("_Glow")));
    EXPECT_FLOAT_EQ(0.5f, first->GetTextureOffset(FastPropertyName("_MainTex")).y);
    EXPECT_FLOAT_EQ(0.5f, first->GetTextureScale(FastPropertyName("_MainTex")).x);
    EXPECT_EQ(0.0f, shared[1]->GetColor(FastPropertyName("_Color")).a) << "the shared material is untouched";
    for (Material* material : shared)
        Object::DestroyLocked(material);
}

TEST_F(AnimationFieldBindingTest, ThirtyTwoStatesUseTheCacheAndAThirtyThirdGivesTheSamePose)
{
    std::vector<AnimationClip*> clips;
    // Counting from 100 keeps the names the same length; the last, clip132, is the one held back.
    for (int i = 0; i < 33; ++i)
    {
        AnimationClip* clip = MakeClip();
        // The curves differ from clip to clip, so a state that is skipped or mixed up shows in the
        // pose. Clip 3, for instance, holds x at 3 and takes the root's y from 9 to 3; even
        // numbers drive the arm's y instead.
        AnimationCurve x = LinearCurve(0, static_cast<float>(i), 1, static_cast<float>(i));
        AnimationCurve y = LinearCurve(0, static_cast<float>(i * i), 1, static_cast<float>(i));
        clip->SetCurve("", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.x", &x);
        clip->SetCurve(i % 2 == 0 ? "arm" : "", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.y", &y);
        m_Animation->AddClip(clip, "clip" + std::to_string(100 + i));
        clips.push_back(clip);
    }
    for (int i = 0; i < 32; ++i)
    {
        AnimationState* state = m_Animation->GetState("clip" + std::to_string(100 + i));
        // The states are spread over layers 0 to 2, with weights from 0.01 to 0.072. The weights
        // of a layer add up to less than 1, so lower layers still contribute and the layering
        // itself is part of the comparison.
        state->SetLayer(i % 3);
        m_Animation->BlendState(*state, 0.01f + 0.002f * i, 0.0f);
    }
    m_Animation->UpdateAnimation(0.0);
    m_Animation->UpdateAnimation(0.3);
    // The pose read next is the reference for the general blend, so it must be certain that it
    // came from the cache.
    ASSERT_TRUE(m_Animation->UsedBlendCache());
    const Vector3f root = m_Root->GetTransformComponent()->GetLocalPosition();
    const Vector3f arm = m_Arm->GetTransformComponent()->GetLocalPosition();

    // A 33rd state after the 32 plays too, weighing nothing: the general
    // blend runs.
    m_Animation->GetState("clip132")->SetLayer(-1);
    m_Animation->GetState("clip132")->SetEnabled(true);
    m_Animation->GetState("clip132")->SetWeight(0.0f);
    // The positions are cleared so that the comparison can only succeed if the general blend
    // writes them again; otherwise the old pose would still be standing there.
    m_Root->GetTransformComponent()->SetLocalPosition(Vector3f(0, 0, 0));
    m_Arm->GetTransformComponent()->SetLocalPosition(Vector3f(0, 0, 0));
    // Sample blends at the states' present times without moving the clock, so both poses belong to
    // the same moment.
    m_Animation->Sample();
    EXPECT_FALSE(m_Animation->UsedBlendCache());
    EXPECT_EQ(root, m_Root->GetTransformComponent()->GetLocalPosition());
    EXPECT_EQ(arm, m_Arm->GetTransformComponent()->GetLocalPosition());

    // Disabled, it still stands after the 32; removed, the cache returns.
    m_Animation->GetState("clip132")->SetEnabled(false);
    m_Animation->Sample();
    EXPECT_FALSE(m_Animation->UsedBlendCache());
    m_Animation->RemoveClip("clip132");
    m_Animation->Sample();
    EXPECT_TRUE(m_Animation->UsedBlendCache());
    EXPECT_EQ(root, m_Root->GetTransformComponent()->GetLocalPosition());
}

TEST_F(AnimationFieldBindingTest, SampleAnimationPosesEveryCurveAtTheWrappedTime)
{
    AnimationClip* clip = MakeClip("sampled");
    // The value grows by 2 a second, from 0 to 4 over 2 s. The same curve goes to the arm's
    // position and to the root's scale, which checks that both paths are sampled.
    AnimationCurve y = LinearCurve(0, 0, 2, 4);
    AnimationCurve single;
    single.AddKey(Keyframe(0, 9));
    clip->SetCurve("arm", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.y", &y);
    clip->SetCurve("", ClassID::Transform, PPtr<MonoScript>(), "m_LocalScale.x", &y);
    clip->SetCurve("", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.x", &single);
    // The curve is 0 throughout, so the arm's Animation must go from enabled to disabled; that it
    // starts enabled is asserted below.
    AddFloatCurve(*clip, "arm", ClassID::Animation, "m_Enabled", LinearCurve(0, 0, 2, 0));
    // With looping over 2 s, a time of 2.5 s becomes 0.5 s, where the curve gives 2 * 0.5 = 1.
    // Clamping would give 4.
    clip->SetWrapMode(kWrapLoop);
    Animation* armAnimation = static_cast<Animation*>(m_Arm->QueryComponent(ClassID::Animation));
    ASSERT_TRUE(armAnimation->GetEnabled());

    SampleAnimation(*m_Root, *clip, 2.5f); // loops to 0.5 s
    EXPECT_FLOAT_EQ(1.0f, m_Arm->GetTransformComponent()->GetLocalPosition().y);
    EXPECT_FLOAT_EQ(1.0f, m_Root->GetTransformComponent()->GetLocalScale().x);
    EXPECT_EQ(0.0f, m_Root->GetTransformComponent()->GetLocalPosition().x) << "one key animates nothing";
    EXPECT_FALSE(armAnimation->GetEnabled());
    EXPECT_TRUE(m_Animation->GetStates().empty()) << "no state takes part";
}
} // namespace
