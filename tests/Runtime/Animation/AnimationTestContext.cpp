/*
 * Builds the surroundings the animation tests run in and the small clips they play. Set-up goes
 * from the base outwards: the engine context first, then the time manager and the clip callback,
 * then for play tests the animation manager and play mode. The clip builders and the receiver work
 * together through event names, which tests compare as strings.
 */
#include "tests/Runtime/Animation/AnimationTestContext.h"

#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Core/Utilities/StringOperations.h"

void AnimationTest::SetUp()
{
    EngineTest::SetUp();
    m_Time = static_cast<TimeManager*>(
        Object::CreateByClassID(ClassID::TimeManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kTimeManagerIndex, m_Time);
    m_Time->ResetTime();
    // Without this callback a changed clip would not reach the states that play it.
    AnimationClip::SetClipChangedCallback(AnimationState::OnClipChanged);
}

void AnimationTest::TearDown()
{
    // The slot is emptied before the manager is destroyed, so it never holds a dangling pointer.
    SetManagerInTable(kTimeManagerIndex, nullptr);
    Object::DestroyLocked(m_Time);
    EngineTest::TearDown();
}

void AnimationPlayTest::SetUp()
{
    AnimationTest::SetUp();
    m_Manager = static_cast<AnimationManager*>(
        Object::CreateByClassID(ClassID::AnimationManager, 0, kMemBaseObject, kCreateObjectDefault));
    SetManagerInTable(kAnimationManagerIndex, m_Manager);
    SetIsPlaying(true);
}

void AnimationPlayTest::TearDown()
{
    SetIsPlaying(false);
    AnimationTest::TearDown();
    SetManagerInTable(kAnimationManagerIndex, nullptr);
}

AnimationClip* AnimationTest::MakeClip(const char* name)
{
    AnimationClip* clip = static_cast<AnimationClip*>(
        Object::CreateByClassID(ClassID::AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
    clip->SetName(name);
    return clip;
}

AnimationClip* AnimationTest::MakeClip(float start, float end, std::initializer_list<float> eventTimes)
{
    AnimationClip* clip = MakeClip();
    AnimationCurve curve;
    curve.AddKey(Keyframe(start, 0.0f));
    curve.AddKey(Keyframe(end, 1.0f));
    clip->SetCurve("", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.x", &curve);
    // %g drops trailing zeros: 0.5 gives "e0.5", and 1.0 gives "e1".
    for (float time : eventTimes)
        clip->AddEvent(MakeEvent(time, FormatString("e%g", time)));
    return clip;
}

AnimationEvent MakeEvent(float time, const std::string& name, int intParameter)
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    event.intParameter = intParameter;
    return event;
}

bool RecordingEventReceiver::FireAnimationEvent(AnimationEvent& event, AnimationState& state)
{
    // The name is stored before the handler runs, because a handler may destroy the clip.
    fired.push_back(event.functionName);
    if (onFire)
        onFire(event, state);
    return true;
}
