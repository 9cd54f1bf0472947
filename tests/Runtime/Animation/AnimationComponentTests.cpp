// The Animation component and its manager: lazy states, the clip list,
// registration in the manager's lists, the update pass and playback
// commands.
#include "Support/LogCapture.h"
#include "tests/Runtime/Animation/AnimationTestContext.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Input/TimeManager.h"

#include <algorithm>

namespace
{
// Exercises the Animation component together with its manager: when states come into being, which
// manager list the component is linked in, and what playing, fading and queueing do to the states.
// NewAnimation builds an object with a clip list, and asking for states then creates them and
// links the component. Frame sets the clock and runs one manager update, in which state times and
// fades advance, queued clones start and dropped ones disappear. Many checks therefore come after
// a Frame call, and the times passed to it have to rise within a test.
class AnimationComponentTest : public AnimationPlayTest
{
protected:
    // A game object with an Animation holding the clips, the first as its
    // default clip.
    Animation& NewAnimation(std::initializer_list<AnimationClip*> clips, const char* name = "animated")
    {
        const char* const components[] = {"Transform", "Animation", nullptr};
        Orrex::GameObject& gameObject = CreateGameObject(name, components);
        Animation& animation = *static_cast<Animation*>(gameObject.QueryComponent(ClassID::Animation));
        // Null clips are kept as empty entries, which lets a test show that they count as clips
        // but get no state.
        Animation::Clips list;
        for (AnimationClip* clip : clips)
            list.push_back(PPtr<AnimationClip>(clip));
        animation.SetClips(list);
        if (clips.size() != 0)
            animation.SetClip(*clips.begin());
        return animation;
    }
    // Hands the clip back so that naming fits inside the list passed to NewAnimation. The name has
    // to be set before the states are created, as they are looked up by it.
    AnimationClip* Named(AnimationClip* clip, const char* name)
    {
        clip->SetName(name);
        return clip;
    }
    // One frame of the player loop at time t.
    void Frame(double t)
    {
        m_Time->SetTime(t);
        m_Manager->Update();
    }
    // Copies the per-frame list in link order, so that two snapshots can be compared.
    std::vector<Animation*> FrameList()
    {
        std::vector<Animation*> list;
        for (auto it = m_Manager->GetFrameList().begin(); it != m_Manager->GetFrameList().end(); ++it)
            list.push_back(it->GetData());
        return list;
    }

};

TEST_F(AnimationComponentTest, StatesAppearOnFirstUseAndLinkTheComponent)
{
    Animation& empty = NewAnimation({});
    EXPECT_EQ(0, empty.GetStateCount());
    empty.AddToManager();
    EXPECT_FALSE(empty.IsInManagerList()) << "nothing to play";

    AnimationClip* walk = Named(MakeClip(0.0f, 1.0f, {}), "walk");
    AnimationClip* run = Named(MakeClip(0.0f, 2.0f, {}), "run");
    run->SetWrapMode(kWrapLoop);
    Animation& animation = NewAnimation({walk, nullptr, run});
    animation.SetWrapMode(kWrapPingPong);
    // Has to come before GetStateCount: GetStates merely returns what exists, whereas counting
    // creates the states and links the component.
    EXPECT_TRUE(animation.GetStates().empty());
    EXPECT_EQ(3, animation.GetClipCount());
    ASSERT_EQ(2, animation.GetStateCount()) << "a null entry makes no state";
    EXPECT_TRUE(animation.IsInManagerList());
    EXPECT_EQ(animation.GetState("run"), animation.FindStateForClip(run));
    // walk has no wrap mode of its own and takes the component's, while the mode set on run wins
    // over it.
    EXPECT_EQ(kWrapPingPong, animation.GetState("walk")->GetWrapMode()) << "the component's mode for mode 0";
    EXPECT_EQ(kWrapLoop, animation.GetState("run")->GetWrapMode());
    EXPECT_EQ(nullptr, animation.GetState("jump"));
    // A state the component doesn't own must give null, not a match by content.
    AnimationState stranger;
    EXPECT_EQ(nullptr, animation.FindState(&stranger));
}

TEST_F(AnimationComponentTest, AddingUnderAnExistingNameReplacesClipAndState)
{
    AnimationClip* walk = Named(MakeClip(0.0f, 1.0f, {}), "walk");
    AnimationClip* other = Named(MakeClip(0.0f, 3.0f, {}), "walk");
    Animation& animation = NewAnimation({walk});
    AnimationState* old = animation.GetState("walk");
    ASSERT_NE(nullptr, old);
    animation.AddClip(other, "walk");
    EXPECT_EQ(1, animation.GetClipCount());
    ASSERT_EQ(1, animation.GetStateCount());
    EXPECT_EQ(other, animation.GetState("walk")->GetClip());
    EXPECT_EQ(3.0f, animation.GetState("walk")->GetLength());

    // A part of a clip is a renamed copy cut to its frames.
    AnimationClip* long_ = Named(MakeClip(0.0f, 4.0f, {}), "long");
    long_->SetSampleRate(10.0f);
    // Frames 10 to 20 at 10 frames per second span 1 s to 2 s, hence the length of 1 s checked
    // below. The long clip itself is not shortened, since the cut is made on a copy.
    animation.AddClip(long_, "part", 10, 20);
    AnimationState* part = animation.GetState("part");
    ASSERT_NE(nullptr, part);
    EXPECT_NE(long_, part->GetClip());
    EXPECT_STREQ("part", part->GetClip()->GetName());
    EXPECT_FLOAT_EQ(1.0f, part->GetLength());
}

TEST_F(AnimationComponentTest, RemovingClipsByReferenceOrName)
{
    AnimationClip* walk = Named(MakeClip(0.0f, 1.0f, {}), "walk");
    AnimationClip* run = Named(MakeClip(0.0f, 1.0f, {}), "run");
    // walk is listed twice and gets a state for each entry, so removing it has to clear both.
    Animation& animation = NewAnimation({walk, run, walk});
    ASSERT_EQ(3, animation.GetStateCount());
    animation.BlendAll();
    // The dirty bits are read after BlendAll, so a difference later on can come only from the two
    // removals that find nothing.
    const int dirtyBefore = animation.GetDirtyBits();
    animation.RemoveClip(Named(MakeClip(), "stranger"));
    animation.RemoveClip(std::string("jump"));
    EXPECT_EQ(dirtyBefore, animation.GetDirtyBits()) << "removing what is not attached changes nothing";
    EXPECT_EQ(3, animation.GetStateCount());

    animation.RemoveClip(walk);
    // One call took out both walk entries and their states; run is what remains.
    EXPECT_EQ(1, animation.GetClipCount());
    ASSERT_EQ(1, animation.GetStateCount());
    EXPECT_EQ("run", animation.GetStateAtIndex(0)->GetName());
    animation.RemoveClip(std::string("run"));
    EXPECT_EQ(0, animation.GetClipCount());
    EXPECT_EQ(0, animation.GetStateCount());
}

TEST_F(AnimationComponentTest, ManagerUpdatesInLinkOrderAndAnimatePhysicsMovesLists)
{
    Animation& a = NewAnimation({Named(MakeClip(0.0f, 1.0f, {}), "a")}, "a");
    Animation& b = NewAnimation({Named(MakeClip(0.0f, 1.0f, {}), "b")}, "b");
    // Creating the states links each component, so the order of these two calls is the order in
    // the list.
    a.CreateStatesForClips();
    b.CreateStatesForClips();
    EXPECT_EQ((std::vector<Animation*>{&a, &b}), FrameList());
    a.AddToManager();
    EXPECT_EQ((std::vector<Animation*>{&b, &a}), FrameList()) << "re-linking moves to the end";

    // Switching moves a linked component from the per-frame list to the fixed-step one; it is
    // never in both.
    b.SetAnimatePhysics(true);
    EXPECT_EQ((std::vector<Animation*>{&a}), FrameList());
    ASSERT_FALSE(m_Manager->GetFixedList().empty());
    EXPECT_EQ(&b, m_Manager->GetFixedList().front().GetData());

    // The per-frame pass leaves the fixed-step component alone.
    a.Play("a", kPlayStopAll);
    b.Play("b", kPlayStopAll);
    Frame(0.25);
    EXPECT_FLOAT_EQ(0.25f, a.GetState("a")->GetWrappedTime());
    EXPECT_EQ(0.0f, b.GetState("b")->GetWrappedTime());

    // Unlinked first, so that the switch back has no list to move it from and must not add it on
    // its own.
    b.RemoveFromManager();
    b.SetAnimatePhysics(false);
    EXPECT_FALSE(b.IsInManagerList()) << "an unlinked component stays unlinked";
}

TEST_F(AnimationComponentTest, CullingComponentsWaitUntilVisible)
{
    Animation& animation = NewAnimation({Named(MakeClip(0.0f, 1.0f, {}), "a")});
    // Setting the bounds also switches the culling type, as the next check shows, and a component
    // culled that way is linked only while visible.
    animation.SetLocalBounds(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 1.0f, 1.0f)));
    EXPECT_EQ(kCullByUserBounds, animation.GetCullingType());
    animation.CreateStatesForClips();
    EXPECT_FALSE(animation.IsInManagerList());
    animation.Play("a", kPlayStopAll);
    // Play marks the state as playing but doesn't link the hidden component, so the manager would
    // pass over it.
    EXPECT_FALSE(animation.IsInManagerList());

    // Becoming visible links it and catches the pose up at once.
    m_Time->SetTime(0.3);
    // No manager update runs here; SetVisible itself brings the state from 0 to 0.3 s.
    animation.SetVisible(true);
    EXPECT_TRUE(animation.IsInManagerList());
    EXPECT_NEAR(0.3f, animation.GetState("a")->GetWrappedTime(), 1e-4f);

    // Go by the behaviour, not the name: under kCullAlways a component stays linked even when it
    // turns invisible.
    animation.SetCullingType(kCullAlways);
    animation.SetVisible(false);
    EXPECT_TRUE(animation.IsInManagerList()) << "culling off ignores visibility";
}

TEST_F(AnimationComponentTest, PlayingAOnceClipRunsToItsEndAndStops)
{
    Animation& animation = NewAnimation({Named(MakeClip(0.0f, 1.0f, {}), "wave")});
    // Set on the clip before the state exists, so the state picks it up when PlayDefault creates
    // it.
    animation.GetClip()->SetWrapMode(kWrapOnce);
    m_Time->SetTime(0.0);
    ASSERT_TRUE(animation.PlayDefault(kPlayStopAll));
    AnimationState* state = animation.GetState("wave");
    EXPECT_TRUE(animation.IsPlaying("wave"));
    EXPECT_EQ(1.0f, state->GetWeight());
    for (int frame = 1; frame <= 40; ++frame)
        Frame(frame * 0.02);
    // 40 frames of 0.02 s give 0.8 s, still inside the 1 s clip.
    EXPECT_NEAR(0.8f, state->GetWrappedTime(), 1e-4f);
    for (int frame = 41; frame <= 60; ++frame)
        Frame(frame * 0.02);
    EXPECT_FALSE(animation.IsPlaying());
    // The 60 frames reach 1.2 s, and passing the end of a once clip both stops the state and
    // rewinds it to 0.
    EXPECT_EQ(0.0, state->GetTime());
    EXPECT_TRUE(animation.IsInManagerList()) << "a finished component stays linked";
}

TEST_F(AnimationComponentTest, CrossFadeActsOnTheLayerOrOnAllLayers)
{
    Animation& animation = NewAnimation({Named(MakeClip(0.0f, 10.0f, {}), "idle"),
                                         Named(MakeClip(0.0f, 10.0f, {}), "walk"),
                                         Named(MakeClip(0.0f, 10.0f, {}), "wave")});
    // Keeps wave out of reach of calls that act on one layer; idle and walk share the other.
    animation.GetState("wave")->SetLayer(1);
    animation.Play("idle", kPlayStopSameLayer);
    animation.Play("wave", kPlayStopSameLayer);
    m_Time->SetTime(0.0);
    animation.CrossFade("walk", 0.5f, kPlayStopSameLayer);
    EXPECT_TRUE(animation.GetState("wave")->GetEnabled()) << "another layer is left alone";
    // Halfway through the 0.5 s fade, walk has risen to 0.5 and idle has dropped to 0.5.
    Frame(0.25);
    EXPECT_FLOAT_EQ(0.5f, animation.GetState("walk")->GetWeight());
    EXPECT_FLOAT_EQ(0.5f, animation.GetState("idle")->GetWeight());
    Frame(0.6);
    EXPECT_FALSE(animation.GetState("idle")->GetEnabled()) << "the faded-out state stops";
    EXPECT_EQ(1.0f, animation.GetState("walk")->GetWeight());

    // Unlike the fade, this reaches across layers: wave and walk stop at once, and walk's weight
    // goes back to 0 without a fade.
    animation.Play("idle", kPlayStopAll);
    EXPECT_FALSE(animation.GetState("wave")->GetEnabled());
    EXPECT_FALSE(animation.GetState("walk")->GetEnabled());
    EXPECT_EQ(0.0f, animation.GetState("walk")->GetWeight());

    LogCapture log;
    animation.Play("jump", kPlayStopAll);
    EXPECT_TRUE(log.Contains("The animation state jump could not be played because it couldn't be found!"));
    EXPECT_TRUE(animation.PlayDefault(kPlayStopAll)) << "the default clip is attached";
}

TEST_F(AnimationComponentTest, StatesSortByLayerThenName)
{
    Animation& animation = NewAnimation({Named(MakeClip(0.0f, 1.0f, {}), "b"), Named(MakeClip(0.0f, 1.0f, {}), "a"),
                                         Named(MakeClip(0.0f, 1.0f, {}), "c")});
    animation.GetState("a")->SetLayer(2);
    animation.GetState("b")->SetLayer(0);
    animation.GetState("c")->SetLayer(0);
    animation.Play("a", kPlayStopSameLayer);
    Frame(0.1);
    std::vector<std::string> order;
    for (AnimationState* state : animation.GetStates())
        order.push_back(state->GetName());
    // Higher layers come first, so a on layer 2 leads. Within layer 0, c precedes b although b was
    // added first.
    EXPECT_EQ((std::vector<std::string>{"a", "c", "b"}), order);
}

TEST_F(AnimationComponentTest, PlayDefaultWithoutItsClipLogs)
{
    Animation& animation = NewAnimation({Named(MakeClip(0.0f, 1.0f, {}), "a")});
    // The default clip is replaced by one that isn't in the clip list; PlayDefault looks for it
    // there and doesn't add it.
    animation.SetClip(Named(MakeClip(0.0f, 1.0f, {}), "loose"));
    LogCapture log;
    EXPECT_FALSE(animation.PlayDefault(kPlayStopAll));
    EXPECT_TRUE(log.Contains("Default clip could not be found in attached animations list."));
    animation.SetClip(nullptr);
    log.Clear();
    // With no default clip there is nothing to report, so the call fails silently, in contrast to
    // the case above.
    EXPECT_FALSE(animation.PlayDefault(kPlayStopAll));
    EXPECT_EQ(0u, log.Count());
}

TEST_F(AnimationComponentTest, QueuedCrossFadeStartsWhenThePlayingClipHasItsFadeLeft)
{
    Animation& animation = NewAnimation({Named(MakeClip(0.0f, 2.0f, {}), "walk"),
                                         Named(MakeClip(0.0f, 1.0f, {}), "wave")});
    animation.GetState("walk")->SetWrapMode(kWrapOnce);
    m_Time->SetTime(0.0);
    animation.Play("walk", kPlayStopSameLayer);
    // CrossFadeQueued works on a clone and leaves the wave state alone. The 0 makes it wait for
    // the playing clip; the next test passes 2 to start at once.
    AnimationState* clone = animation.CrossFadeQueued("wave", 0.3f, 0, kPlayStopSameLayer);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("wave - Queued Clone", clone->GetName());
    EXPECT_EQ("wave", clone->GetParentName());
    EXPECT_TRUE(clone->IsClone());
    int startFrame = 0;
    // Stops at the first frame that finds the clone enabled; startFrame stays 0 if that never
    // happens, which fails the check below.
    for (int frame = 1; frame <= 100 && startFrame == 0; ++frame)
    {
        Frame(frame * 0.05);
        if (clone->GetEnabled())
            startFrame = frame;
    }
    // walk lasts 2 s and the fade takes 0.3 s, so the start is due at 1.7 s, which is frame 34 at
    // 0.05 s each.
    EXPECT_EQ(34, startFrame) << "walk's time passes 1.7 s in the update at 1.7 s";
    EXPECT_TRUE(animation.GetQueue().empty());
    EXPECT_TRUE(animation.IsPlaying("wave")) << "the clone plays under its parent's name";
    EXPECT_FALSE(animation.GetState("wave")->GetEnabled());
}

TEST_F(AnimationComponentTest, QueuedPlayWaitsBehindALoopAndStopLeavesNoClone)
{
    Animation& animation = NewAnimation({Named(MakeClip(0.0f, 1.0f, {}), "idle"),
                                         Named(MakeClip(0.0f, 1.0f, {}), "wave")});
    animation.SetWrapMode(kWrapLoop);
    m_Time->SetTime(0.0);
    animation.Play("idle", kPlayStopSameLayer);
    AnimationState* clone = animation.PlayQueued("wave", 0, kPlayStopSameLayer);
    for (int frame = 1; frame <= 100; ++frame)
        Frame(frame * 0.05);
    // idle loops and so never comes to an end for the clone to follow; after 5 s it is still
    // waiting.
    EXPECT_FALSE(clone->GetEnabled());
    // idle, wave and the waiting clone.
    EXPECT_EQ(3, animation.GetStateCount());

    // Stop empties the queue at once, but the clone's state goes with the next update. The clone
    // pointer must not be used after that.
    animation.Stop();
    EXPECT_TRUE(animation.GetQueue().empty());
    Frame(5.1);
    EXPECT_EQ(2, animation.GetStateCount()) << "the dropped clone is gone after the next update";

    // Playing now drops what waits in the layer.
    animation.Play("idle", kPlayStopSameLayer);
    animation.PlayQueued("wave", 0, kPlayStopSameLayer);
    // The 2 starts a clone of idle immediately, clearing the queue and stopping the original idle
    // state in the same layer.
    AnimationState* now = animation.PlayQueued("idle", 2, kPlayStopSameLayer);
    EXPECT_TRUE(now->GetEnabled());
    EXPECT_TRUE(animation.GetQueue().empty());
    EXPECT_FALSE(animation.GetState("idle")->GetEnabled());
    Frame(5.2);
    // idle, wave and the new idle clone; the dropped wave clone was removed by the update.
    EXPECT_EQ(3, animation.GetStateCount());
}
} // namespace
