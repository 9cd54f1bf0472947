#pragma once
// Scripts as the player runs them, once per test executable: the managed
// runtime over a data folder whose "Managed" folder holds OrrexEngine.dll and
// the fixture scripts (OrrexScriptFixtures.dll, namespace ScriptFixtures),
// the engine initialised on a recording device, and a MonoManager in slot 5
// with both assemblies loaded. The fixtures' native calls
// (ScriptFixtures.Native) are bound over the engine functions they stand
// for, and so are the engine API's construction and finaliser calls that
// managed objects make by themselves (ScriptableObject's constructor, the
// Coroutine and AsyncOperation finalisers).
//
// Each ScriptTest gets a playing engine with fresh time (a manual clock),
// delayed-call, notification and render managers, an empty trace, and ends
// with every game object, script and scriptable object destroyed.

#include "FrameRecorder.h"
#include "Runtime/Input/ManualTimeSource.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

class AsyncOperation;

namespace ScriptTestContext
{
// Where the fixture scripts' Native.Trace entries go, with the frame recorders'.
Trace& Entries();
// Run by Native.Hook(behaviour) when set.
std::function<void(MonoBehaviour&)>& Hook();
// What Native.PendingOperation wraps (null gives a null operation).
AsyncOperation*& PendingOperation();

// ScriptFixtures.<name>; fails the test when missing.
MonoClass* FixtureClass(const char* name);
// A run-time script of the fixture class, made once per test.
MonoScript& ScriptFor(const char* className);
// A script asset naming a class of the fixture assembly, not post-loaded
// (its class unresolved); destroyed with the test.
MonoScript& NewUnresolvedScript(const char* scriptName, const char* nameSpace, const char* className);
// An active (or inactive) game object with a Transform.
Orrex::GameObject& NewGameObject(const char* name, bool active = true);
// AddComponent of the fixture script; a refusal fails the test.
MonoBehaviour& AddScript(Orrex::GameObject& gameObject, const char* className);
// A public method of the behaviour's instance; fails the test when missing.
MonoMethod* MethodOf(MonoBehaviour& behaviour, const char* name);

ManualTimeSource& Clock();
// The source file of a fixture, for source-line checks.
std::string FixtureSource(const char* fileName);
} // namespace ScriptTestContext

class ScriptTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the clock by one fixed frame time (0.02 s) and runs PlayerLoop.
    void Frame();
    // Delayed-call passes without a whole frame.
    void RunDelayedCalls(int mask);
};
