// An Animation and the scripts on its game object: float curves writing
// script fields through the script's type tree, events calling script
// methods with their arguments, and event handlers adding and removing clips
// while the component updates.
#include "ScriptTestContext.h"
#include "Support/LogCapture.h"
#include "tests/Runtime/Animation/LinearCurve.h"

#include "Runtime/Animation/Animation.h"
#include "Runtime/Animation/AnimationBinding.h"
#include "Runtime/Animation/AnimationClip.h"
#include "Runtime/Animation/AnimationManager.h"
#include "Runtime/Animation/FloatCurve.h"
#include "Runtime/BaseClasses/ComponentAdding.h"
#include "Runtime/BaseClasses/ImmediateDestruction.h"
#include "Runtime/BaseClasses/ManagerTable.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoScript.h"

#include <algorithm>
#include <functional>

using namespace ScriptTestContext;
using Orrex::GameObject;

namespace
{
// A script object with an Animation is driven by clips whose curves name a script class and field
// and whose events name script methods. A test adds a clip, plays it and updates the component at
// times counted from m_Start, which is taken in SetUp. Curve results are read out of the managed
// object with FieldOf. Event calls are read from the Entries trace, and Hook lets a test run its
// own code inside an event. Within an update the events come before the blend, so a handler sees
// the fields as the previous update left them.
AnimationEvent Event(float time, const char* name, int intParameter = 0, const char* data = "")
{
    AnimationEvent event;
    event.time = time;
    event.functionName = name;
    event.intParameter = intParameter;
    event.data = data;
    return event;
}

template<class T>
T FieldOf(MonoBehaviour& behaviour, const char* name)
{
    // The runtime copies the field's raw bytes into the value, so T must have the field's size,
    // such as uint8_t for a byte. A name that is not found gives the zero value of T instead of an
    // error.
    MonoClassField* field = mono_class_get_field_from_name(behaviour.GetClass(), name);
    T value{};
    if (field != nullptr)
        mono_field_get_value(behaviour.GetInstance(), field, &value);
    return value;
}

class AnimationScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        m_Object = &NewGameObject("bobber");
        std::string error;
        m_Animation = static_cast<Animation*>(AddComponent(*m_Object, ClassID::Animation, nullptr, &error));
        ASSERT_NE(nullptr, m_Animation) << error;
        m_Script = &AddScript(*m_Object, "AnimatedFields");
        // States begin at the manager's current time, so update times are counted from here and
        // not from zero.
        m_Start = GetTimeManager().GetCurTime();
    }
    void TearDown() override
    {
        // The clips made by NewClip belong to the fixture and are destroyed while the base class's
        // set-up is still in place.
        for (AnimationClip* clip : m_Clips)
            Object::DestroyLocked(clip);
        ScriptTest::TearDown();
    }

    AnimationClip* NewClip(const char* name, float length = 1.0f)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateByClassID(ClassID::AnimationClip, 0, kMemAnimation, kCreateObjectDefault));
        clip->SetName(name);
        // A clip made here always moves the object's y from 0 to 1 over its length. That is one
        // target besides any script curves, and the target counts in the tests include it.
        AnimationCurve y = LinearCurve(0.0f, 0.0f, length, 1.0f);
        clip->SetCurve("", ClassID::Transform, PPtr<MonoScript>(), "m_LocalPosition.y", &y);
        // Looping lets a test run past the clip's length and see its events again.
        clip->SetWrapMode(kWrapLoop);
        m_Clips.push_back(clip);
        return clip;
    }
    void ScriptCurve(AnimationClip& clip, const char* script, const char* field, const AnimationCurve& curve)
    {
        // SetCurve is handed a pointer to a curve that is not const, so it gets a local copy.
        AnimationCurve copy = curve;
        clip.SetCurve("", ClassID::MonoBehaviour, PPtr<MonoScript>(&ScriptFor(script)), field, &copy);
    }

    // The component's update at t seconds after the test's start, when the
    // states began.
    void UpdateAt(double t) { m_Animation->UpdateAnimation(m_Start + t); }

    double m_Start = 0.0;
    GameObject* m_Object = nullptr;
    Animation* m_Animation = nullptr;
    MonoBehaviour* m_Script = nullptr;
    std::vector<AnimationClip*> m_Clips;
};

TEST_F(AnimationScriptTest, FloatCurvesWriteFloatAndBoolScriptFieldsOnly)
{
    AnimationClip* clip = NewClip("bob");
    ScriptCurve(*clip, "AnimatedFields", "pulse", LinearCurve(0.0f, 0.0f, 1.0f, 1.0f));
    ScriptCurve(*clip, "AnimatedFields", "lit", LinearCurve(0.0f, 0.0f, 1.0f, 1.0f));
    // The curve reaches 9 on purpose: at 0.25 s it gives 2.25, so a stored 1 shows a conversion to
    // true, where a plain cut to a whole number would have stored 2.
    ScriptCurve(*clip, "AnimatedFields", "raw", LinearCurve(0.0f, 0.0f, 1.0f, 9.0f));
    ScriptCurve(*clip, "AnimatedFields", "mode", LinearCurve(0.0f, 0.0f, 1.0f, 9.0f));
    ScriptCurve(*clip, "AnimatedFields", "count", LinearCurve(0.0f, 0.0f, 1.0f, 9.0f));
    ScriptCurve(*clip, "AnimatedFields", "missing", LinearCurve(0.0f, 0.0f, 1.0f, 9.0f));
    m_Animation->AddClip(clip, "bob");
    ASSERT_TRUE(m_Animation->Play("bob", kPlayStopAll));

    UpdateAt(0.0);
    EXPECT_FALSE(FieldOf<bool>(*m_Script, "lit")) << "0 is false";
    UpdateAt(0.25);
    EXPECT_FLOAT_EQ(0.25f, FieldOf<float>(*m_Script, "pulse"));
    EXPECT_TRUE(FieldOf<bool>(*m_Script, "lit"));
    EXPECT_EQ(1, FieldOf<uint8_t>(*m_Script, "raw")) << "a script's byte is stored like a bool";
    EXPECT_EQ(0, FieldOf<uint8_t>(*m_Script, "mode")) << "a byte enum is not";
    EXPECT_EQ(0, FieldOf<int>(*m_Script, "count"));
    // The position, pulse, lit and raw; mode, count and missing bind nothing.
    EXPECT_EQ(4u, m_Animation->GetBoundTargets().size());
}

TEST_F(AnimationScriptTest, AScriptCurveDrivesASubclassOfItsScriptButNotAnotherScript)
{
    GameObject& other = NewGameObject("other");
    std::string error;
    Animation* animation = static_cast<Animation*>(AddComponent(other, ClassID::Animation, nullptr, &error));
    ASSERT_NE(nullptr, animation) << error;
    // An unrelated script is added first, so the binding has to pass over it to find the one that
    // derives from AnimatedFields.
    AddScript(other, "Recorder");
    MonoBehaviour& child = AddScript(other, "AnimatedFieldsChild");
    AnimationClip* clip = NewClip("pulse");
    // Starting at 2 keeps the result apart from an untouched field: halfway gives 3, while a field
    // that is not driven stays 0.
    ScriptCurve(*clip, "AnimatedFields", "pulse", LinearCurve(0.0f, 2.0f, 1.0f, 4.0f));
    animation->AddClip(clip, "pulse");
    animation->Play("pulse", kPlayStopAll);
    animation->UpdateAnimation(m_Start + 0.5);
    EXPECT_FLOAT_EQ(3.0f, FieldOf<float>(child, "pulse"));

    // Now the other way round: the curve names the subclass, but the object carries only the base
    // class. Just the position curve binds.
    AnimationClip* childOnly = NewClip("child");
    ScriptCurve(*childOnly, "AnimatedFieldsChild", "pulse", LinearCurve(0.0f, 2.0f, 1.0f, 4.0f));
    m_Animation->AddClip(childOnly, "child");
    m_Animation->Play("child", kPlayStopAll);
    UpdateAt(0.5);
    EXPECT_EQ(0.0f, FieldOf<float>(*m_Script, "pulse")) << "the base class is not the subclass's script";
    EXPECT_EQ(1u, m_Animation->GetBoundTargets().size());
}

TEST_F(AnimationScriptTest, DestroyingAnAnimatedScriptDropsItsTargetBeforeTheNextBlend)
{
    AnimationClip* clip = NewClip("bob");
    ScriptCurve(*clip, "AnimatedFields", "pulse", LinearCurve(0.0f, 0.0f, 1.0f, 1.0f));
    m_Animation->AddClip(clip, "bob");
    m_Animation->Play("bob", kPlayStopAll);
    UpdateAt(0.1);
    // One target is the position's y, the other the script's pulse.
    ASSERT_EQ(2u, m_Animation->GetBoundTargets().size());
    DestroyObjectImmediateChecked(m_Script, true);
    m_Script = nullptr;
    // The whole list is dropped, the position target included, and the dirty bit asks for a new
    // binding. The next update binds before it blends, finds only the position and writes 0.2 at
    // 0.2 s.
    EXPECT_TRUE(m_Animation->GetBoundTargets().empty()) << "the destruction notice clears the bindings";
    EXPECT_NE(0, m_Animation->GetDirtyBits() & Animation::kRebindDirty);
    UpdateAt(0.2);
    EXPECT_EQ(1u, m_Animation->GetBoundTargets().size());
    EXPECT_NEAR(0.2f, m_Object->GetTransformComponent()->GetLocalPosition().y, 1e-5f);
}

TEST_F(AnimationScriptTest, EventsCallScriptMethodsWithTheirArguments)
{
    AnimationClip* clip = NewClip("bob");
    ScriptCurve(*clip, "AnimatedFields", "pulse", LinearCurve(0.0f, 0.0f, 1.0f, 1.0f));
    // The events cover an int argument, a string argument and none. OnTwo exists but cannot be
    // called with an event, and the last name has no method at all.
    clip->AddEvent(Event(0.5f, "OnHit", 7));
    clip->AddEvent(Event(0.52f, "OnNamed", 0, "top"));
    clip->AddEvent(Event(0.6f, "OnPlain"));
    clip->AddEvent(Event(0.7f, "OnTwo"));
    clip->AddEvent(Event(0.7f, "NoSuchMethod"));
    m_Animation->AddClip(clip, "bob");
    m_Animation->Play("bob", kPlayStopAll);
    // Whatever the scripts traced while being set up is discarded, so the comparison sees event
    // calls only.
    Entries().clear();

    LogCapture log;
    // The updates fall at 0.05, 0.15 and so on up to 0.85 s, halfway between tenths, so no event
    // lies on an update time. Those at 0.5 and 0.52 s both fire in the step from 0.45 to 0.55 s,
    // in order of time.
    for (int step = 0; step <= 8; ++step)
        UpdateAt(0.05 + 0.1 * step);
    // Events fire as the state advances, before its blend: pulse is the
    // previous update's value.
    EXPECT_EQ(Entries(), (Trace{"OnHit 7 pulse=0.45", "OnNamed top", "OnPlain"}));
    EXPECT_TRUE(log.Contains("Failed to call AnimationEvent OnTwo of class AnimatedFields."));
    // One message for two events that reach no method: a name the script lacks is passed over
    // silently, and only the method that exists but cannot be called is logged.
    EXPECT_EQ(1u, log.CountContaining("Failed to call AnimationEvent"));

    Entries().clear();
    // These steps run from 0.95 to 1.65 s, so the second round's events at 1.5, 1.52 and 1.6 s are
    // passed, but not those at 1.7 s.
    for (int step = 9; step <= 16; ++step)
        UpdateAt(0.05 + 0.1 * step);
    EXPECT_EQ(Entries(), (Trace{"OnHit 7 pulse=0.45", "OnNamed top", "OnPlain"})) << "again after the loop";
}

TEST_F(AnimationScriptTest, EventHandlersMayAddAndRemoveClipsDuringTheUpdate)
{
    AnimationClip* hooked = NewClip("hooked");
    // This event reaches the function stored in Hook, which changes the clips while the update is
    // going through the states.
    hooked->AddEvent(Event(0.5f, "OnHook"));
    AnimationClip* doomed = NewClip("doomed");
    AnimationClip* late = NewClip("late");
    m_Animation->AddClip(hooked, "hooked");
    m_Animation->AddClip(doomed, "doomed");
    m_Animation->Play("hooked", kPlayStopAll);
    m_Animation->Blend("doomed", 1.0f, 0.0f);

    struct Case
    {
        const char* name;
        std::function<void()> handler;
        std::vector<std::string> statesAfter;
    };
    // The expected names are in alphabetical order, to match the sorted list they are compared
    // with. An empty list stands for the last case, where hooked, doomed and forty new states make
    // 42.
    const Case cases[] = {
        {"remove another clip", [&] { m_Animation->RemoveClip("doomed"); }, {"hooked"}},
        {"add a clip", [&] { m_Animation->AddClip(late, "late"); }, {"doomed", "hooked", "late"}},
        {"remove the firing clip", [&] { m_Animation->RemoveClip("hooked"); }, {"doomed"}},
        {"add many clips", [&] {
             // Forty additions make the list of states grow well beyond its size at the start of
             // the update, while that update is still using it.
             for (int i = 0; i < 40; ++i)
                 m_Animation->AddClip(late, "late" + std::to_string(i));
         }, {}},
    };
    double base = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets its own stretch of time, ten seconds after the one before.
        base += 10.0;
        m_Animation->RemoveClip("late");
        // States left by earlier cases are removed by name; on the first rounds none of these
        // exist, and removing an unknown name does nothing.
        for (int i = 0; i < 40; ++i)
            m_Animation->RemoveClip("late" + std::to_string(i));
        // An earlier case may have removed either clip, so each is added back only if its state is
        // gone.
        if (m_Animation->GetState("hooked") == nullptr)
            m_Animation->AddClip(hooked, "hooked");
        if (m_Animation->GetState("doomed") == nullptr)
            m_Animation->AddClip(doomed, "doomed");
        // The clock moves before Play, so the states begin at base and the first update finds no
        // time gone by.
        GetTimeManager().SetTime(m_Start + base);
        m_Animation->Stop();
        m_Animation->Play("hooked", kPlayStopAll);
        m_Animation->Blend("doomed", 1.0f, 0.0f);
        // The handler refers to the loop's case by reference, so Hook is emptied again before the
        // round ends.
        Hook() = [&](MonoBehaviour&) { c.handler(); };
        Entries().clear();

        UpdateAt(base);
        // The step from 0 to 0.6 s passes the event at 0.5 s once, so the trace must hold exactly
        // one call, even if the handler removed the firing clip.
        UpdateAt(base + 0.6);
        EXPECT_EQ(Entries(), (Trace{"OnHook"}));
        std::vector<std::string> names;
        for (AnimationState* state : m_Animation->GetStates())
            names.push_back(state->GetName());
        std::sort(names.begin(), names.end());
        if (!c.statesAfter.empty())
            EXPECT_EQ(c.statesAfter, names);
        else
            EXPECT_EQ(42u, names.size());
        // The next update and blend run on the states as they now are.
        UpdateAt(base + 0.7);
        // After the handler's changes the count and the list must still agree.
        EXPECT_EQ(m_Animation->GetStateCount(), static_cast<int>(m_Animation->GetStates().size()));
        Hook() = nullptr;
    }
}
} // namespace
