#pragma once
// Animation tests: the engine test context with a TimeManager in its slot,
// and small clip builders.

#include "tests/Runtime/Player/EngineTestContext.h"

#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationState.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class AnimationManager;
class TimeManager;

class AnimationTest : public EngineTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    AnimationClip* MakeClip(const char* name = "clip");
    // A clip whose range is [start, end] through one float curve, with an
    // event named after its time ("e0.5") at each of the times.
    AnimationClip* MakeClip(float start, float end, std::initializer_list<float> eventTimes);

    TimeManager* m_Time = nullptr;
};

// In play mode, with an AnimationManager in its slot.
class AnimationPlayTest : public AnimationTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    AnimationManager* m_Manager = nullptr;
};

AnimationEvent MakeEvent(float time, const std::string& name, int intParameter = 0);

// Records the events fired, by function name; OnFire, when set, runs inside
// each firing (a handler).
class RecordingEventReceiver : public AnimationEventReceiver
{
public:
    bool FireAnimationEvent(AnimationEvent& event, AnimationState& state) override;

    std::vector<std::string> fired;
    std::function<void(AnimationEvent&, AnimationState&)> onFire;
};
