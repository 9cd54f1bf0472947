// Animation states: wrap arithmetic, fades and the automatic fade-out, the
// event cursor under handlers, mixing transforms and the clip notification.
#include "Support/LogCapture.h"
#include "tests/Runtime/Animation/AnimationTestContext.h"

#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/Transform.h"

#include <cmath>
#include <memory>

namespace
{
// A test drives one state with a hand-moved clock: Play makes the state and sets the clock back to
// 0, and each Step adds to the clock and passes the absolute time on to Update. Fired events
// gather in one receiver for the whole test, and Play does not empty it, so a test that loops over
// modes has to clear the list itself.
class AnimationStateTest : public AnimationTest
{
protected:
    // An enabled state of clip at engine time 0, weight 1.
    std::unique_ptr<AnimationState> Play(AnimationClip* clip, int wrapMode)
    {
        std::unique_ptr<AnimationState> state(new AnimationState());
        state->Init(clip->GetName(), clip, 0.0, wrapMode, false);
        state->SetEnabled(true);
        state->SetWeight(1.0f);
        // The state was initialised at time 0, so a clock left over from an earlier Play in the
        // same test would make its first delta too long.
        m_Now = 0.0;
        return state;
    }
    // Advances the engine clock; as in a component, only enabled states update.
    bool Step(AnimationState& state, double dt)
    {
        m_Now += dt;
        // A state that has stopped gives false here, so the true that Update returns for a stop is
        // seen once, on the step that caused it.
        if (!state.GetEnabled())
            return false;
        return state.Update(m_Now, &m_Receiver);
    }

    double m_Now = 0.0;
    RecordingEventReceiver m_Receiver;
};

TEST_F(AnimationStateTest, WrapTimeFoldsOutsideTheRangeByMode)
{
    struct Case
    {
        const char* name;
        int wrapMode;
        float start, end;
        double time;
        float wrapped;
    };
    // With the range [0, 2], 5.0 loops to 1 and 2.0 itself loops to 0, so a loop never rests on
    // its end. Below a range that starts at 1, 0.5 lies 0.5 before the start and comes back 0.5
    // before the end, at 2.5. Ping-pong has a period of 4, so 3.5 is on the way back at 4 - 3.5 =
    // 0.5. A range of zero length must give its start and not divide by the length.
    const Case cases[] = {
        {"inside stays", kWrapLoop, 0.0f, 2.0f, 1.5, 1.5f},
        {"loop past end", kWrapLoop, 0.0f, 2.0f, 5.0, 1.0f},
        {"loop at end", kWrapLoop, 0.0f, 2.0f, 2.0, 0.0f},
        {"loop below start", kWrapLoop, 1.0f, 3.0f, 0.5, 2.5f},
        {"once clamps to end", kWrapOnce, 0.0f, 2.0f, 3.0, 2.0f},
        {"clamp forever below start", kWrapClampForever, 1.0f, 3.0f, -4.0, 1.0f},
        {"ping-pong on the way back", kWrapPingPong, 0.0f, 2.0f, 3.5, 0.5f},
        {"default passes through", kWrapDefault, 0.0f, 2.0f, 7.0, 7.0f},
        {"unknown mode passes through", 3, 0.0f, 2.0f, 7.0, 7.0f},
        {"one instant loops to its start", kWrapLoop, 1.0f, 1.0f, 5.0, 1.0f},
        {"one instant ping-pongs to its start", kWrapPingPong, 1.0f, 1.0f, -5.0, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::unique_ptr<AnimationState> state = Play(MakeClip(c.start, c.end, {}), c.wrapMode);
        EXPECT_FLOAT_EQ(c.wrapped, state->WrapTime(c.time));
        // The same folding has to come out of the setter, which leaves the wrapped time stored in
        // the state.
        state->SetTime(static_cast<float>(c.time));
        EXPECT_FLOAT_EQ(c.wrapped, state->GetWrappedTime());
    }
}

TEST_F(AnimationStateTest, StopTimeFollowsWrapModeAndDirection)
{
    // The range starts at 0.5 and not at 0, so the backwards stop time can be told apart from a
    // plain zero.
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.5f, 2.0f, {}), kWrapOnce);
    EXPECT_EQ(2.0f, state->GetStopTime());
    state->SetSpeed(-1.0f);
    EXPECT_EQ(0.5f, state->GetStopTime());
    state->SetWrapMode(kWrapLoop);
    // A loop has no stop, and the sign of the infinity follows the sign of the speed.
    EXPECT_EQ(-INFINITY, state->GetStopTime());
    state->SetSpeed(2.0f);
    EXPECT_EQ(INFINITY, state->GetStopTime());
}

TEST_F(AnimationStateTest, NormalizedTimeAndSpeedScaleByTheRangeEnd)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 4.0f, {}), kWrapLoop);
    // Normalized values are multiplied by the range end of 4: time 0.25 becomes 1 s, and speed 0.5
    // becomes 2.
    state->SetNormalizedTime(0.25f);
    EXPECT_DOUBLE_EQ(1.0, state->GetTime());
    EXPECT_FLOAT_EQ(0.25f, state->GetNormalizedTime());
    state->SetNormalizedSpeed(0.5f);
    EXPECT_EQ(2.0f, state->GetSpeed());
    EXPECT_EQ(2.0f, state->GetEffectiveSpeed());
    EXPECT_FLOAT_EQ(0.5f, state->GetNormalizedSpeed());
    EXPECT_EQ(4.0f, state->GetLength());
}

TEST_F(AnimationStateTest, NonLoopingStateWithoutFadeOutStopsWhenItPassesTheEnd)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 1.0f, {}), kWrapOnce);
    EXPECT_FALSE(Step(*state, 0.6));
    EXPECT_FLOAT_EQ(0.6f, state->GetWrappedTime());
    // The clock reaches 1.2, past the end at 1. The update that crosses the end disables the
    // state, clears its weight and rewinds its time, and it alone returns true.
    EXPECT_TRUE(Step(*state, 0.6));
    EXPECT_FALSE(state->GetEnabled());
    EXPECT_EQ(0.0f, state->GetWeight());
    EXPECT_EQ(0.0, state->GetTime());
    // The pose it ended on is kept for the last-frame sample.
    state->BeginLastFrameSample();
    // Between Begin and End the stopped state looks enabled at its final time, with a tiny weight
    // that is not zero, so the end pose can still be sampled. End puts the stopped values back, so
    // the two calls belong together.
    EXPECT_FLOAT_EQ(1.0f, state->GetWrappedTime());
    EXPECT_FLOAT_EQ(1.001e-4f, state->GetWeight());
    EXPECT_TRUE(state->GetEnabled());
    state->EndLastFrameSample();
    EXPECT_EQ(0.0f, state->GetWrappedTime());
    EXPECT_FALSE(state->GetEnabled());
}

TEST_F(AnimationStateTest, FadeOutBeforeTheEndRampsTheWeightDown)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {}), kWrapDefault);
    // The end is at 2 and the fade-out lasts 1 s, so the fade starts by itself when the time
    // passes 1.
    state->SetFadeOutLength(1.0f);
    EXPECT_FALSE(Step(*state, 0.5));
    EXPECT_EQ(1.0f, state->GetWeight());
    // 0.25 s into the 1 s fade-out: the frame counts once.
    EXPECT_FALSE(Step(*state, 0.75));
    EXPECT_FLOAT_EQ(0.75f, state->GetWeight());
    EXPECT_TRUE(state->IsFading());
    // Time 1.75 is 0.75 s into the fade, which leaves 0.25 of the weight. The next step reaches
    // 2.25, past the end, and stops the state.
    EXPECT_FALSE(Step(*state, 0.5));
    EXPECT_FLOAT_EQ(0.25f, state->GetWeight());
    EXPECT_TRUE(Step(*state, 0.5));
    EXPECT_EQ(0.0f, state->GetWeight());
    EXPECT_FALSE(state->GetEnabled());
}

TEST_F(AnimationStateTest, FadesKeepTheFasterRateAndShortFadesCompleteAtOnce)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 10.0f, {}), kWrapLoop);
    state->SetWeight(0.0f);
    // The first fade rises by 2 per second, the second asks for only 0.5 per second. After 0.25 s
    // the faster rate gives 0.5, the slower one would give 0.125.
    state->Fade(1.0f, 0.5f, false);
    state->Fade(1.0f, 2.0f, false);
    Step(*state, 0.25);
    EXPECT_FLOAT_EQ(0.5f, state->GetWeight()) << "the 0.5 s fade's rate stays";

    // The step is a twenty-fifth of this fade's length, so a proportional ramp would barely move
    // the weight. Reaching 0 shows that so short a fade is finished in a single update.
    state->Fade(0.0f, 0.0005f, false);
    Step(*state, 0.00002);
    EXPECT_EQ(0.0f, state->GetWeight());
    EXPECT_FALSE(state->IsFading());

    // A stopping fade stops the state and reports it.
    state->SetWeight(1.0f);
    state->Fade(0.0f, 0.1f, true);
    // Halfway through the 0.1 s fade the state still runs. The next step brings the total to 0.11
    // s, which ends the fade and with it the state.
    EXPECT_FALSE(Step(*state, 0.05));
    EXPECT_TRUE(Step(*state, 0.06));
    EXPECT_FALSE(state->GetEnabled());
}

TEST_F(AnimationStateTest, ZeroSpeedOrZeroDeltaMovesNoTimeButFadesGoOn)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {0.0f, 0.5f}), kWrapLoop);
    state->SetSpeed(0.0f);
    state->SetWeight(0.0f);
    state->Fade(1.0f, 1.0f, false);
    // The half second reaches the fade although the speed is 0; the zero step after it adds
    // nothing. The event at 0 lies exactly at the current time and still does not fire, because
    // the time has not moved.
    Step(*state, 0.5);
    Step(*state, 0.0);
    EXPECT_EQ(0.0, state->GetTime());
    EXPECT_TRUE(m_Receiver.fired.empty());
    EXPECT_FLOAT_EQ(0.5f, state->GetWeight());
}

TEST_F(AnimationStateTest, EventsFireInOrderAcrossTheLoopEnd)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {0.0f, 1.0f, 2.0f}), kWrapLoop);
    // An event at the starting time fires on the first step that moves, although the state never
    // passes it from outside.
    Step(*state, 0.5);
    EXPECT_EQ((std::vector<std::string>{"e0"}), m_Receiver.fired);
    Step(*state, 1.0);
    EXPECT_EQ((std::vector<std::string>{"e0", "e1"}), m_Receiver.fired);
    // Going from 1.5 to 2.5 crosses the loop point. The end event and the start event share that
    // instant, and both fire, the end one first.
    Step(*state, 1.0);
    EXPECT_EQ((std::vector<std::string>{"e0", "e1", "e2", "e0"}), m_Receiver.fired);
    EXPECT_FLOAT_EQ(0.5f, state->GetWrappedTime());
    // The plain time keeps growing over loops; only the wrapped time folds back to 0.5.
    EXPECT_DOUBLE_EQ(2.5, state->GetTime());
}

TEST_F(AnimationStateTest, EventsFireBackwardsAcrossTheLoopStart)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {0.5f, 1.5f}), kWrapLoop);
    state->SetTime(1.0f);
    state->SetSpeed(-1.0f);
    // From 1.0 back to 0.25, which passes 0.5. The next step goes on to -0.5, folds to 1.5 and
    // lands right on the second event, so the point of arrival counts as reached.
    Step(*state, 0.75);
    EXPECT_EQ((std::vector<std::string>{"e0.5"}), m_Receiver.fired);
    Step(*state, 0.75);
    EXPECT_EQ((std::vector<std::string>{"e0.5", "e1.5"}), m_Receiver.fired);
    EXPECT_FLOAT_EQ(1.5f, state->GetWrappedTime());
}

TEST_F(AnimationStateTest, PingPongFiresATurningPointEventOncePerTurn)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 1.0f, {0.0f, 1.0f}), kWrapPingPong);
    // The tenth step ends at about 3.0, right at a turn. The event there must not fire both on
    // arriving and on leaving.
    for (int i = 0; i < 11; ++i)
        Step(*state, 0.3); // up to 3.3 s: turns at 1, 2 and 3 s
    EXPECT_EQ((std::vector<std::string>{"e0", "e1", "e0", "e1"}), m_Receiver.fired);
}

TEST_F(AnimationStateTest, OnceAndClampForeverFireUpToTheEndOnce)
{
    for (int mode : {kWrapOnce, kWrapClampForever})
    {
        SCOPED_TRACE(mode);
        // The receiver outlives the state of the previous mode, whose events would otherwise be
        // counted again.
        m_Receiver.fired.clear();
        std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 1.0f, {0.5f, 1.0f}), mode);
        Step(*state, 0.7);
        Step(*state, 0.7);
        // The second step, to 1.4, has already passed the end and fired "e1"; this one must add
        // nothing in either mode.
        Step(*state, 0.7);
        EXPECT_EQ((std::vector<std::string>{"e0.5", "e1"}), m_Receiver.fired);
    }
}

TEST_F(AnimationStateTest, SettingTheTimeSearchesTheEventsAgain)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {1.0f}), kWrapLoop);
    Step(*state, 1.5);
    // Setting the time drops the cursor's memory of what has fired, so an event exactly at the new
    // time fires again, even though it fired in the step before.
    state->SetTime(1.0f);
    Step(*state, 0.1);
    EXPECT_EQ((std::vector<std::string>{"e1", "e1"}), m_Receiver.fired);
}

TEST_F(AnimationStateTest, HandlerStoppingTheSpeedParksTheCursorUntilItMovesAgain)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {0.5f, 0.6f, 1.5f}), kWrapLoop);
    m_Receiver.onFire = [](AnimationEvent& event, AnimationState& firing) {
        if (event.functionName == "e0.5")
            firing.SetSpeed(0.0f);
    };
    // The step would reach 1.0, past 0.6 as well. The handler sets the speed to 0 at 0.5, so the
    // time is left at that event and the remainder of the step is dropped.
    Step(*state, 1.0);
    EXPECT_EQ((std::vector<std::string>{"e0.5"}), m_Receiver.fired) << "the handler's stop ends the firing";
    EXPECT_FLOAT_EQ(0.5f, state->GetWrappedTime());
    EXPECT_DOUBLE_EQ(0.5, state->GetTime());
    EXPECT_EQ(AnimationState::kCursorParked, state->GetCursorState());
    Step(*state, 1.0);
    EXPECT_EQ(1u, m_Receiver.fired.size());

    m_Receiver.onFire = nullptr;
    state->SetSpeed(1.0f);
    // The parked cursor remembers that "e0.5" has been handled: from 0.5 to 0.7 only "e0.6" fires.
    // SetTime, in contrast, would fire the event at the current time again.
    Step(*state, 0.2);
    EXPECT_EQ((std::vector<std::string>{"e0.5", "e0.6"}), m_Receiver.fired);
}

TEST_F(AnimationStateTest, HandlerReversingThePlaybackTurnsAtItsEvent)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {0.25f, 1.0f, 1.2f}), kWrapLoop);
    m_Receiver.onFire = [](AnimationEvent& event, AnimationState& firing) {
        if (event.functionName == "e1")
            firing.SetSpeed(-1.0f);
    };
    // Playback halts at the turning event, at 1.0. The unused 0.5 s is not played backwards in the
    // same step, and 1.2 is never reached.
    Step(*state, 1.5);
    EXPECT_EQ((std::vector<std::string>{"e0.25", "e1"}), m_Receiver.fired);
    EXPECT_FLOAT_EQ(1.0f, state->GetWrappedTime());
    m_Receiver.onFire = nullptr;
    Step(*state, 1.0);
    EXPECT_EQ((std::vector<std::string>{"e0.25", "e1", "e0.25"}), m_Receiver.fired)
        << "going back, the turning event does not fire again";
    EXPECT_FLOAT_EQ(0.0f, state->GetWrappedTime());
}

TEST_F(AnimationStateTest, HandlerSettingTheTimeKeepsItsTime)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 2.0f, {0.5f, 0.7f}), kWrapLoop);
    m_Receiver.onFire = [](AnimationEvent& event, AnimationState& firing) {
        if (event.functionName == "e0.5")
            firing.SetTime(1.5f);
    };
    Step(*state, 1.0);
    EXPECT_EQ((std::vector<std::string>{"e0.5"}), m_Receiver.fired);
    // Half of the step is still unused when the handler jumps to 1.5. Adding it would give 2.0,
    // which loops to 0, so a result of 1.5 shows that the handler's time stands.
    EXPECT_FLOAT_EQ(1.5f, state->GetWrappedTime());
}

TEST_F(AnimationStateTest, HandlerDestroyingTheClipEndsTheFiring)
{
    AnimationClip* clip = MakeClip(0.0f, 2.0f, {0.2f, 0.4f});
    std::unique_ptr<AnimationState> state = Play(clip, kWrapLoop);
    // The clip and its events go away while the state is still firing them, so after each handler
    // the state has to check its clip before it reads the next event.
    m_Receiver.onFire = [&](AnimationEvent&, AnimationState&) { Object::DestroyLocked(clip); };
    Step(*state, 1.0);
    EXPECT_EQ((std::vector<std::string>{"e0.2"}), m_Receiver.fired);
    EXPECT_EQ(nullptr, state->GetClip());
    // A state without a clip can still be updated; it simply has nothing to fire.
    Step(*state, 1.0);
    EXPECT_EQ(1u, m_Receiver.fired.size());
}

TEST_F(AnimationStateTest, OneInstantClipFiresItsEventsOncePerEntry)
{
    for (int mode : {kWrapLoop, kWrapPingPong, kWrapOnce, kWrapDefault})
    {
        SCOPED_TRACE(mode);
        m_Receiver.fired.clear();
        AnimationClip* clip = MakeClip();
        // The clip has no curves, so this one event at 0 makes the whole range [0, 0].
        clip->AddEvent(MakeEvent(0.0f, "at"));
        std::unique_ptr<AnimationState> state = Play(clip, mode);
        ASSERT_EQ(0.0f, state->GetLength());
        Step(*state, 0.1);
        // The second step stays on the same instant, and the event must not repeat, whether the
        // mode loops or stops.
        Step(*state, 0.1);
        EXPECT_EQ(1u, m_Receiver.fired.size());
        EXPECT_EQ(0.0f, state->GetWrappedTime());
        // Setting the time counts as a new entry. The state is enabled again because a mode that
        // ends has switched it off by now, and Step would skip it.
        state->SetTime(0.0f);
        state->SetEnabled(true);
        Step(*state, 0.1);
        EXPECT_EQ(2u, m_Receiver.fired.size());
    }
}

TEST_F(AnimationStateTest, UnknownWrapModeLogsAndPlaysWithoutEvents)
{
    // The capture exists before the state does, so a message logged while the state is set up is
    // counted too. Exactly one is expected over set-up and playback together.
    LogCapture log;
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 1.0f, {0.1f}), 3);
    Step(*state, 0.5);
    EXPECT_EQ(1u, log.CountContaining("Unknown wrapMode"));
    EXPECT_FLOAT_EQ(0.5f, state->GetWrappedTime());
    EXPECT_TRUE(m_Receiver.fired.empty());
}

TEST_F(AnimationStateTest, StopMarksOnlyAPlayingQueuedClone)
{
    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 1.0f, {}), kWrapLoop);
    Step(*state, 0.5);
    // Stop rewinds the time and leaves the weight alone. An ordinary state is not marked for
    // removal.
    state->Stop();
    EXPECT_FALSE(state->IsMarkedForRemoval());
    EXPECT_EQ(0.0, state->GetTime());
    EXPECT_EQ(1.0f, state->GetWeight());

    std::unique_ptr<AnimationState> clone(new AnimationState());
    clone->Init("clip - Queued Clone", state->GetClip(), 0.0, kWrapLoop, true);
    clone->SetFlag(AnimationState::kQueuedClone, true);
    clone->Stop();
    // The flag alone is not enough: the clone must also be enabled when Stop is called.
    EXPECT_FALSE(clone->IsMarkedForRemoval()) << "not playing";
    clone->SetEnabled(true);
    clone->Stop();
    EXPECT_TRUE(clone->IsMarkedForRemoval());
    EXPECT_TRUE(clone->IsClone());
}

TEST_F(AnimationStateTest, ClipChangesReachTheirStates)
{
    AnimationClip* clip = MakeClip(0.0f, 1.0f, {});
    std::unique_ptr<AnimationState> a = Play(clip, kWrapLoop);
    std::unique_ptr<AnimationState> b = Play(clip, kWrapLoop);
    // The bits set during set-up are cleared, so the exact comparison below sees only what the
    // clip change adds.
    a->ClearDirtyBits();
    b->ClearDirtyBits();
    clip->AddEvent(MakeEvent(3.0f, "late"));
    clip->MarkChanged();
    for (AnimationState* state : {a.get(), b.get()})
    {
        // An event beyond the last key stretches the range, here from 1 to 3.
        EXPECT_EQ(3.0f, state->GetRangeEnd());
        EXPECT_TRUE(state->GetFlags() & AnimationState::kHasEvents);
        EXPECT_EQ(AnimationState::kRebind, state->GetDirtyBits());
    }
    // One state goes before the clip does. Destroying the clip afterwards must reach only the
    // state that is left.
    b.reset();
    Object::DestroyLocked(clip);
    EXPECT_EQ(nullptr, a->GetClip());
    EXPECT_FALSE(a->GetFlags() & AnimationState::kHasEvents);
    Step(*a, 0.5);
    EXPECT_TRUE(m_Receiver.fired.empty());
}

TEST_F(AnimationStateTest, MixingTransformsMatchThemselvesAndRecursivelyTheirChildren)
{
    const char* const components[] = {"Transform", nullptr};
    auto make = [&](const char* name) {
        return static_cast<Transform*>(CreateGameObject(name, components).QueryComponent(ClassID::Transform));
    };
    Transform* root = make("root");
    Transform* arm = make("arm");
    Transform* hand = make("hand");
    Transform* leg = make("leg");
    arm->SetParent(root);
    hand->SetParent(arm);
    leg->SetParent(root);

    std::unique_ptr<AnimationState> state = Play(MakeClip(0.0f, 1.0f, {}), kWrapLoop);
    EXPECT_TRUE(state->ShouldMixTransform(leg)) << "no entries mix everything";
    // The arm entry is recursive and so covers the hand below it. The leg entry covers only the
    // leg, and neither reaches up to the root.
    state->AddMixingTransform(arm, true);
    state->AddMixingTransform(leg, false);
    state->AddMixingTransform(arm, false);
    EXPECT_TRUE(state->GetMixingTransforms().at(arm->GetInstanceID())) << "an entry keeps its flag";
    EXPECT_TRUE(state->ShouldMixTransform(hand));
    EXPECT_TRUE(state->ShouldMixTransform(arm));
    EXPECT_TRUE(state->ShouldMixTransform(leg));
    EXPECT_FALSE(state->ShouldMixTransform(root));

    LogCapture log;
    state->ClearDirtyBits();
    // The hand is mixed only through its parent and has no entry of its own, so there is nothing
    // to remove. The call logs that, yet still asks for a rebind.
    state->RemoveMixingTransform(hand);
    EXPECT_TRUE(log.Contains("RemoveMixingTransform couldn't find transform 'hand'"));
    EXPECT_EQ(AnimationState::kRebind, state->GetDirtyBits());
    state->RemoveMixingTransform(arm);
    // The leg entry is still there. Had the table become empty, the hand would be mixed again,
    // since no entries mean everything.
    EXPECT_FALSE(state->ShouldMixTransform(hand));
}
} // namespace
